// The road surface of one side of a station from a width polyline: which
// points make the carriageway and the shoulder, the median and break
// rules, and the key points the envelope stands on.
#include "viewer/structures/ClmRoute.h"

#include "core/values/StaList.h"
#include "viewer/earthwork/AOOdnFkPoly.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel {
namespace {

struct Pnt {
    double x, y0, y1;
    int type, lr, attr;
};

// A width polyline of the points in order (left to right).
void MakeLine(TAOOdnFkPolyLine& line, const std::vector<Pnt>& pts) {
    for (const Pnt& p : pts) {
        TAOOdnFkPnt_Rec r;
        r.nType = p.type;
        r.lr = p.lr;
        r.nAttr = p.attr;
        r.nFk = p.type == 0 ? -1 : 1;
        r.dx[0] = r.dx[1] = p.x;
        r.dy[0] = p.y0;
        r.dy[1] = p.y1;
        line.Add(r);
    }
}

TEST(ClmRoute, SideSurfaceFromTheWidthPoints) {
    const Pnt fc{0, 10, 10, 0, -1, 0};
    const struct Case {
        const char* name;
        std::vector<Pnt> pts;
        int lr;
        bool sha, fk, median, breaking;
        double R[3][2]; // offset, height
    } cases[] = {
        // Lane and shoulder; the lower of a point's two heights counts.
        {"plain left",
         {{-4.25, 9.9, 9.8, 32, 0, 0}, {-3.5, 9.93, 9.95, 16, 0, 0}, fc, {3.5, 9.93, 9.93, 16, 1, 0}},
         0,
         true,
         true,
         false,
         false,
         {{0, 10}, {-3.5, 9.93}, {-4.25, 9.8}}},
        // The break between lane and shoulder stands for the lane edge.
        {"break left",
         {{-4.25, 9.8, 9.8, 32, 0, 0}, {-3.9, 9.9, 9.9, 0, 0, 2}, {-3.5, 9.93, 9.93, 16, 0, 0}, fc},
         0,
         true,
         true,
         false,
         true,
         {{0, 10}, {-3.9, 9.9}, {-4.25, 9.8}}},
        // The other side's break is not this side's.
        {"right beside a left break",
         {{-3.9, 9.9, 9.9, 0, 0, 2},
          {-3.5, 9.93, 9.93, 16, 0, 0},
          fc,
          {3.5, 9.93, 9.93, 16, 1, 0},
          {4.25, 9.8, 9.8, 32, 1, 0}},
         1,
         true,
         true,
         false,
         false,
         {{0, 10}, {3.5, 9.93}, {4.25, 9.8}}},
        // A median: the carriageway starts at its edge, the centre is left out.
        {"median right",
         {fc, {1, 10, 10, 1, 1, 0}, {4.5, 9.93, 9.93, 16, 1, 0}, {5.25, 9.8, 9.8, 32, 1, 0}},
         1,
         true,
         true,
         true,
         false,
         {{1, 10}, {4.5, 9.93}, {5.25, 9.8}}},
        // A shoulder alone: road-surface points from the centre, no carriageway.
        {"shoulder only",
         {fc, {0.75, 9.97, 9.97, 32, 1, 0}},
         1,
         false,
         true,
         false,
         false,
         {{0, 10}, {0, 10}, {0.75, 9.97}}},
        {"nothing", {fc}, 1, false, false, false, false, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        TAOOdnFkPolyLine line;
        MakeLine(line, c.pts);
        TCLMSide s;
        s.SlopeS = 5; // left to the caller: cleared
        CLMSideFromFkList(line, c.lr, s);
        EXPECT_EQ(s.HasSha, c.sha) << c.name;
        EXPECT_EQ(s.HasFk, c.fk) << c.name;
        EXPECT_EQ(s.Median, c.median) << c.name;
        EXPECT_EQ(s.Breaking, c.breaking) << c.name;
        EXPECT_EQ(s.SlopeS, 0) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(s.R[static_cast<std::size_t>(k)].dX, c.R[k][0]) << c.name << " R" << k;
            EXPECT_DOUBLE_EQ(s.R[static_cast<std::size_t>(k)].dY, c.R[k][1]) << c.name << " R" << k;
        }
    }
}

TEST(ClmRoute, EmptyContextBuildsNothing) {
    TCLMRouteData d;
    double s1 = 0, s2 = 0;
    EXPECT_FALSE(d.GetRangeSta(s1, s2)) << "no alignment";
    TCLMStation st;
    EXPECT_FALSE(d.CalcStation(10, st)) << "no cache";
    EXPECT_EQ(d.MakeCLMDivSta(5, 25), (std::vector<double>{5, 25})) << "both ends only";
    EXPECT_EQ(d.JsfIdx(), -1);
    EXPECT_EQ(d.bNorimenFlg(), 0);
    TStaList sta;
    TCLM3DList list;
    list.Add();
    MakeCLM3DList(sta, d, list);
    EXPECT_EQ(list.Count(), 0) << "cleared without clearance data";
}

} // namespace
} // namespace kel
