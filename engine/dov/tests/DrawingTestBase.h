#pragma once
// A drawing with the default tables and view 0 at 1:500 on an A4 landscape
// sheet, and the helpers that put records and figures into it; the fixtures
// of the drawing tests build on it.
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kel::dovtest {

class DrawingTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        p_ = NewPlotCtl();
        InitDrawingDefaults(p_);
        auto* v = NewRecord<TSetViewAngle>();
        v->nScale = 500;
        v->PaperSize.nWidth = 297;
        v->PaperSize.nHeight = 210;
        p_->lpViewAngle[0] = v;
    }
    void TearDown() override { DeletePlotCtl(p_); }

    // A figure of colour 3 appended to a block.
    THeader* AddFigure(int32_t block, uint32_t type, void* data, uint16_t layer) {
        THeader* h = AppendNewFigure(FindBlockByNo(p_, block));
        h->nType = type;
        h->lpData = data;
        h->nLayer = layer;
        h->nColor = 3;
        return h;
    }
    static TPolyLine* NewPolyLine(const std::vector<TPointX>& pts) {
        auto* pl = NewRecord<TPolyLine>();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        return pl;
    }

    TPlotCtl* p_ = nullptr;
};

// The top-level figures of every block.
inline int32_t FigureCount(const TPlotCtl* p) {
    int32_t n = 0;
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            ++n;
    return n;
}

// Lays the figures out at the end of their block's chain from the highest
// address down, so that drawing order and address order disagree; answers
// the figures in their new drawing order.
inline std::vector<THeader*> ChainAgainstAddressOrder(const std::vector<THeader*>& figs) {
    if (figs.empty() || !figs[0]->lpParent)
        return figs;
    TBlock* b = figs[0]->lpParent;
    std::vector<THeader*> chain;
    for (THeader* h = b->lpTop; h; h = h->lpNext)
        if (std::find(figs.begin(), figs.end(), h) == figs.end())
            chain.push_back(h);
    std::vector<THeader*> ours = figs;
    std::sort(ours.begin(), ours.end(), std::greater<THeader*>());
    chain.insert(chain.end(), ours.begin(), ours.end());
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i]->lpNext = i + 1 < chain.size() ? chain[i + 1] : nullptr;
    b->lpTop = chain.front();
    b->lpLast = chain.back();
    NoteChainEdit();
    return ours;
}

} // namespace kel::dovtest
