#pragma once
// A drawing with the default tables and helpers that add 3D figures and TIN
// triangles to block 0, and alignments made from points by the library's
// point method.
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/dov/DovFile.h"
#include "engine/render/AreaIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

namespace kel::dctest {

template <class T>
T* NewRecord() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// An alignment through points (straight elements), rows owned here.
struct TTestSyu {
    TTeskSYU Syu{};
    std::vector<TTeskSYU_DATA> Rows;
    bool Ok = false;
    explicit TTestSyu(const std::vector<std::pair<double, double>>& pts) {
        std::vector<TPointD> p;
        for (auto [x, y] : pts)
            p.push_back({x, y});
        Ok = SyuFromPoints(p, Syu, Rows);
    }
    TTestSyu(const TTestSyu&) = delete;
    TTeskSYU* Get() { return &Syu; }
};

class DrawingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        p_ = NewPlotCtl();
        InitDrawingDefaults(p_);
        auto* v = NewRecord<TSetViewAngle>();
        v->nScale = 500;
        v->PaperSize.nWidth = 297;
        v->PaperSize.nHeight = 210;
        p_->lpViewAngle[0] = v;
        for (int32_t l : {1, 2, 4093, 4094})
            AddLayer(l);
    }
    void TearDown() override { DeletePlotCtl(p_); }

    void AddLayer(int32_t no) {
        if (IsTableRecord(p_->lpLayer[no]))
            return;
        auto* l = NewRecord<TSetLayer>();
        l->nNo = no;
        l->nColor = 7;
        l->bVisible = -1;
        p_->lpLayer[no] = l;
    }
    THeader* Add(uint32_t type, void* data, uint16_t layer = 0, uint16_t allowZ = 1) {
        THeader* h = AppendNewFigure(FindBlockByNo(p_, 0));
        h->nType = type;
        h->lpData = data;
        h->nLayer = layer;
        h->nColor = 3;
        h->nAllowZ = allowZ;
        h->bPlot = true;
        return h;
    }
    THeader* AddLine(TPointX a, TPointX b, uint16_t layer = 0, uint16_t allowZ = 1) {
        auto* l = NewRecord<TLine>();
        l->dX1 = a.dX;
        l->dY1 = a.dY;
        l->dZ1 = a.dZ;
        l->dX2 = b.dX;
        l->dY2 = b.dY;
        l->dZ2 = b.dZ;
        return Add(BREL_LINE, l, layer, allowZ);
    }
    THeader* AddPoly(const std::vector<TPointX>& pts, bool polygon = false, uint16_t layer = 0) {
        auto* pl = NewRecord<TPolyLine>();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        return Add(polygon ? BREL_POLYGON : BREL_POLYLINE, pl, layer);
    }
    THeader* AddTri(TPointX a, TPointX b, TPointX c) { return AddPoly({a, b, c}, true, LU_TIN); }
    // Rectangles and the area index.
    void Index() { brelUpdateDRect(p_, 500); }

    TPlotCtl* p_ = nullptr;
};

} // namespace kel::dctest
