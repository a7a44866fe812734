#pragma once
// A drawing owned by a test, with helpers that add blocks, layers and figures.
#include "engine/drawing/PlotCtl.h"

#include <gtest/gtest.h>

namespace kel::test {

// A copy of a value: fields of the packed drawing records are compared by
// value, never bound to a reference at their unaligned offsets.
template <class T> T Val(T v) {
    return v;
}

class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override { p_ = NewPlotCtl(); }
    void TearDown() override { DeletePlotCtl(p_); }

    TBlock* AddBlock(int32_t no) {
        TBlock* b = NewBlock();
        b->nBlock = no;
        if (p_->lpLastBlock)
            p_->lpLastBlock->lpNext = b;
        else
            p_->lpTopBlock = b;
        p_->lpLastBlock = b;
        return b;
    }
    TSetLayer* AddLayer(int32_t no, int32_t color, int32_t lineNo, bool visible) {
        auto* l = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
        l->nNo = no;
        l->nColor = color;
        l->nLineNo = lineNo;
        l->bVisible = visible ? -1 : 0;
        p_->lpLayer[no] = l;
        return l;
    }
    // A figure of the kind with a zeroed data record of size bytes.
    THeader* AddFigure(TBlock* b, uint32_t kind, size_t size, uint16_t layer = 0) {
        THeader* h = NewHeader();
        h->nType = kind;
        h->bPlot = true;
        h->nLayer = layer;
        h->lpParent = b;
        if (size)
            h->lpData = BrelAllocMem(size);
        if (b->lpLast)
            b->lpLast->lpNext = h;
        else
            b->lpTop = h;
        b->lpLast = h;
        return h;
    }
    TPlotCtl* p_ = nullptr;
};

} // namespace kel::test
