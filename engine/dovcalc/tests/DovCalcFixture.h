#pragma once
// A drawing with the default tables and helpers that add 3D figures and TIN
// triangles to block 0, and alignments made from points by the library's
// point method.
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/render/AreaIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kel::dctest {

using dovtest::NewRecord;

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

class DrawingFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        for (int32_t l : {1, 2, 4093, 4094})
            AddLayer(l);
    }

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
        THeader* h = AddFigure(0, type, data, layer);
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
        return Add(polygon ? BREL_POLYGON : BREL_POLYLINE, NewPolyLine(pts), layer);
    }
    THeader* AddTri(TPointX a, TPointX b, TPointX c) { return AddPoly({a, b, c}, true, LU_TIN); }
    // Rectangles and the area index.
    void Index() { brelUpdateDRect(p_, 500); }
};

} // namespace kel::dctest
