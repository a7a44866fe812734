#pragma once
// A drawing with the default tables (blocks 0 plain, 1 paper millimetres,
// 2; layers 0 and 1; line styles 0..4; text styles 0 and 1) and view 0 at a
// chosen scale, with helpers that add figures to block 0.
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/render/FigureRect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel::rtest {

// A copy of a value: fields of packed records are never bound to references.
template <class T> T Val(T v) {
    return v;
}

using dovtest::NewRecord;

class RenderFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->lpViewAngle[1] = nullptr;
        SetRectLineWeight(true);
    }

    TBlock* Block(int32_t no) { return FindBlockByNo(p_, no); }
    void AddLayer(int32_t no, bool visible) {
        auto* l = NewRecord<TSetLayer>();
        l->nNo = no;
        l->nColor = 7;
        l->bVisible = visible ? -1 : 0;
        BrelFreeMem(IsTableRecord(p_->lpLayer[no]) ? p_->lpLayer[no] : nullptr);
        p_->lpLayer[no] = l;
    }
    void SetScale(int32_t s) { p_->lpViewAngle[0]->nScale = s; }
    // Line weight of every default line style.
    void SetLineWeight(int32_t w, int32_t mode = 0) {
        for (int i = 0; i < 5; ++i) {
            p_->lpLine[i]->LineWeight = w;
            p_->lpLine[i]->LWMode = mode;
        }
    }
    THeader* Add(uint32_t type, void* data, int32_t block = 0, uint16_t layer = 0) {
        return AddFigure(block, type, data, layer);
    }
    THeader* AddLine(double x1, double y1, double x2, double y2, int32_t block = 0) {
        auto* l = NewRecord<TLine>();
        l->dX1 = x1;
        l->dY1 = y1;
        l->dX2 = x2;
        l->dY2 = y2;
        return Add(BREL_LINE, l, block);
    }
    THeader* AddPolyline(const std::vector<TPointX>& pts, int32_t block = 0) {
        return Add(BREL_POLYLINE, NewPolyLine(pts), block);
    }
    THeader* AddText(const char* ansi, double x, double y, double height, int32_t base = 10, double angle = 0,
                     int32_t block = 0) {
        auto* t = NewRecord<TText>();
        t->lpStr = BrelStrAlloc(AnsiString(ansi));
        t->nLen[0] = int16_t(std::strlen(ansi));
        t->dX = x;
        t->dY = y;
        t->dHeight = height;
        t->nBase = base;
        t->dS = angle;
        return Add(BREL_TEXT, t, block);
    }
    THeader* AddCircle(double x, double y, double r, int32_t mode = 0, double s1 = 0, double s2 = 0) {
        auto* c = NewRecord<TCircle>();
        c->dX = x;
        c->dY = y;
        c->dR = r;
        c->dS1 = s1;
        c->dS2 = s2 == 0 ? 2 * 3.141592653589793 : s2;
        c->nMode = mode;
        return Add(BREL_CIRCLE, c);
    }
};

inline void ExpectRect(const THeader* h, double x1, double y1, double x2, double y2, double tol = 1e-9) {
    TDRect r;
    std::memcpy(static_cast<void*>(r), h->dRect, sizeof(r));
    EXPECT_NEAR(r[0].dX, x1, tol);
    EXPECT_NEAR(r[0].dY, y1, tol);
    EXPECT_NEAR(r[1].dX, x2, tol);
    EXPECT_NEAR(r[1].dY, y2, tol);
}

} // namespace kel::rtest
