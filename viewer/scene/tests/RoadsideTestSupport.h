#pragma once
// What the barrier and guardrail tests share: a straight 200 m route with
// an offset line at 5 m, a painting source whose height is 10 + 1 % of the
// station whatever the offset, and readers of a model's faces and outlines
// as plan points measured back along the alignment.
#include "viewer/scene/PlotRanges.h"
#include "viewer/scene/RoadsideLine.h"
#include "viewer/scene/tests/StepRouteFixture.h"

#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <vector>

namespace kel::test {

// A model vertex as station, signed offset and height.
struct SOZ {
    double s = 0, o = 0, z = 0;
};

struct RoadsideRoute {
    StepRoute r{false, {{16, 3.5, -2, 0}}, {{16, 3.5, -2, 0}}};
    TRoadsidePaintSource src;
    THeiData hei; // block 0: the line at 5 m over 0 .. 200
    TStaList sta; // every 5 m
    static double H(double s) { return 10 + 0.01 * s; }
    explicit RoadsideRoute(double From = 0, double To = 200) {
        src.Syu = r.route.Syu();
        src.Height = [](double s, double) { return H(s); };
        src.PlotSSta = 0;
        src.PlotESta = 200;
        TTeskHEI_DATA d{};
        d.lsta1 = From, d.d1 = 5, d.lsta2 = To, d.d2 = 5;
        TTeskHEI_BLOCK blk{};
        blk.NN = 1;
        blk.DATA = &d;
        hei.SetBlockCount(1);
        OffsetHei(hei, 0, blk, 0);
        for (double s = 0; s <= 200 + 1e-9; s += 5)
            sta.Add(s);
    }
    const TTeskHEI_BLOCK* Line() { return hei.GetBlocks(0); }
    SOZ At(const TKel3DModel& m, int idx) {
        const TPointX p = PlanVertex(m, idx);
        SOZ q;
        r.StaOffsetOf(p.dX, p.dY, q.s, q.o);
        q.z = p.dZ;
        return q;
    }
    // Points of every face of colour index c (both face lists).
    std::vector<std::vector<SOZ>> Faces(const TKel3DModel& m, int c) {
        std::vector<std::vector<SOZ>> out;
        for (const auto* list : {&m.FaceList(c), &m.FaceListCull(c)})
            for (const auto& f : *list) {
                std::vector<SOZ> q;
                for (std::int32_t v : f->VertexIdx)
                    q.push_back(At(m, v));
                out.push_back(q);
            }
        return out;
    }
    std::vector<std::vector<SOZ>> Lines(const TKel3DModel& m, int c) {
        std::vector<std::vector<SOZ>> out;
        for (const TM3DPolyline& pl : m.PolyList(c)) {
            std::vector<SOZ> q;
            for (int i = 0; i < pl.Count; ++i)
                q.push_back(At(m, pl.VertexIdx[static_cast<std::size_t>(i)]));
            out.push_back(q);
        }
        return out;
    }
};

} // namespace kel::test
