#pragma once
// A drawing with the default tables (blocks 0 plain, 1 paper millimetres,
// 2; layers 0 and 1; line styles 0..4; text styles 0 and 1) and view 0 at a
// chosen scale, with helpers that add figures to block 0.
#include "engine/dov/DovFile.h"
#include "engine/render/FigureRect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace kel::rtest {

// A copy of a value: fields of packed records are never bound to references.
template <class T>
T Val(T v) {
    return v;
}

template <class T>
T* NewRecord() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        p_ = NewPlotCtl();
        InitDrawingDefaults(p_);
        auto* v = NewRecord<TSetViewAngle>();
        v->nScale = 500;
        v->PaperSize.nWidth = 297;
        v->PaperSize.nHeight = 210;
        p_->lpViewAngle[0] = v;
        p_->lpViewAngle[1] = nullptr;
        SetRectLineWeight(true);
    }
    void TearDown() override { DeletePlotCtl(p_); }

    TBlock* Block(int32_t no) { return FindBlockByNo(p_, no); }
    void SetScale(int32_t s) { p_->lpViewAngle[0]->nScale = s; }
    // Line weight of every default line style.
    void SetLineWeight(int32_t w, int32_t mode = 0) {
        for (int i = 0; i < 5; ++i) {
            p_->lpLine[i]->LineWeight = w;
            p_->lpLine[i]->LWMode = mode;
        }
    }
    THeader* Add(uint32_t type, void* data, int32_t block = 0, uint16_t layer = 0) {
        THeader* h = AppendNewFigure(Block(block));
        h->nType = type;
        h->lpData = data;
        h->nLayer = layer;
        h->nColor = 3;
        return h;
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
        auto* pl = NewRecord<TPolyLine>();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        return Add(BREL_POLYLINE, pl, block);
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

    TPlotCtl* p_ = nullptr;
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
