// The line-object walk on a road of two areas: each row painted over its
// range clipped to the area and the build range, the 10 m cut-outs at nose
// points, the nose rows from the linked entry on, and the continuation on
// the main line only for rows that reach the nose's end.
#include "viewer/scene/LineObjects.h"

#include "viewer/scene/tests/BuildRouteFixture.h"

#include "core/values/StaList.h"
#include "platform/sys/KelError.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel {
namespace {

using test::BuildScene;

struct Paint {
    int row, line;
    bool reversed, mainSide;
    std::vector<std::pair<double, double>> ranges;
    const TTeskHEI_BLOCK* block;
};

// Rows 0 .. n-1 with their width index and range; the element list answers
// every row whose line index matches.
struct Rows {
    std::vector<int> width;
    std::vector<std::pair<double, double>> range;
    std::vector<Paint> paints;
    TRDRoute* route = nullptr;
    TWLineMakeParam Param(bool mainPainter = false) {
        TWLineMakeParam p;
        p.Count = static_cast<int>(width.size());
        p.ElementList = [this](std::vector<int>& out, int ofk, int area, int line) {
            for (int k = 0; k < static_cast<int>(width.size()); ++k)
                if (route->FukuIdxToOfkIdx(ofk, area, width[static_cast<std::size_t>(k)]) == line)
                    out.push_back(k);
        };
        p.ElementInfo = [this](int, int, int k, int& w, double& s, double& e) {
            w = width[static_cast<std::size_t>(k)];
            s = range[static_cast<std::size_t>(k)].first;
            e = range[static_cast<std::size_t>(k)].second;
        };
        auto painter = [this](bool mainSide) {
            return [this, mainSide](TKel3DModel&, TStaList&, TRDCalcHeightRec&, const TTeskHEI_BLOCK* b,
                                    int line, int, TStaRange& R, int row, bool rev) {
                Paint q{row, line, rev, mainSide, {}, b};
                for (int i = 0; i < R.Count(); ++i)
                    q.ranges.emplace_back(R[i].ssta(), R[i].esta());
                paints.push_back(q);
            };
        };
        p.Painter = painter(false);
        if (mainPainter)
            p.NosePainter[0] = p.NosePainter[1] = painter(true);
        return p;
    }
};

struct LineRoute {
    BuildScene s;
    TKel3DModel model;
    Rows rows;
    LineRoute() {
        s.route->FPlotSSta = 30;
        s.route->FPlotESta = 190;
        s.route->AllocStaList();
        rows.route = s.route;
    }
    void Run(
        int area, const TWLineMakeParam& p,
        const TLineNoseSource& noses = [](TRDRoute&, int) { return TLineNose{}; }) {
        MakeLineObjects(*s.route, model, *s.route->GetStaList(area), area,
                        const_cast<THeiData&>(*s.route->GetOfkHei(area)), p, noses);
    }
};

TEST(LineObjects, RowsArePaintedOverTheirRangeWithinAreaAndBuildRange) {
    LineRoute r;
    r.rows.width = {1, 2, 1};
    r.rows.range = {{0, 60}, {50, 150}, {120, 130}};
    r.s.route->ExcludeRangeRD().Add(40, 45);
    r.Run(0, r.rows.Param());
    ASSERT_EQ(r.rows.paints.size(), 3u);
    // Row 0 starts at the build start and loses the excluded range.
    EXPECT_EQ(r.rows.paints[0].ranges, (std::vector<std::pair<double, double>>{{30, 40}, {45, 60}}));
    // Row 1 ends with area 0.
    EXPECT_EQ(r.rows.paints[1].ranges, (std::vector<std::pair<double, double>>{{50, 100}}));
    // Row 2 lies in area 1 only: nothing is left in area 0.
    EXPECT_TRUE(r.rows.paints[2].ranges.empty());
    for (const Paint& p : r.rows.paints) {
        EXPECT_EQ(p.line, r.s.route->FukuIdxToOfkIdx(0, 0, r.rows.width[static_cast<std::size_t>(p.row)]));
        EXPECT_FALSE(p.reversed);
        EXPECT_EQ(p.block, r.s.route->GetOfkHei(0)->Count() > p.line
                               ? const_cast<THeiData*>(r.s.route->GetOfkHei(0))->GetBlocks(p.line)
                               : nullptr);
    }
    r.rows.paints.clear();
    r.Run(1, r.rows.Param());
    EXPECT_EQ(r.rows.paints[1].ranges, (std::vector<std::pair<double, double>>{{100, 150}}));
    EXPECT_EQ(r.rows.paints[2].ranges, (std::vector<std::pair<double, double>>{{120, 130}}));
}

TEST(LineObjects, TheRouteIndexMarksFacesWhileTheWalkLasts) {
    LineRoute r;
    r.rows.width = {1};
    r.rows.range = {{0, 200}};
    r.model.CurAttr()->Mode = 1;
    r.model.CurAttr()->ID = 77;
    TWLineMakeParam p = r.rows.Param();
    std::vector<int> seen;
    p.Painter = [&](TKel3DModel& m, TStaList&, TRDCalcHeightRec&, const TTeskHEI_BLOCK*, int, int, TStaRange&,
                    int, bool) {
        seen.push_back(m.CurAttr()->ID);
        throw EKelError("painter");
    };
    EXPECT_THROW(r.Run(0, p), EKelError);
    EXPECT_EQ(seen, std::vector<int>{r.s.route->IndexOnList()});
    EXPECT_EQ(r.model.CurAttr()->ID, 77);
}

TEST(LineObjects, IncompleteParametersMakeNothing) {
    LineRoute r;
    r.rows.width = {1};
    r.rows.range = {{0, 200}};
    TWLineMakeParam p = r.rows.Param();
    p.NoseFlag[1] = true; // no nose painter for it
    r.Run(0, p);
    p = r.rows.Param();
    p.ElementInfo = nullptr;
    r.Run(0, p);
    EXPECT_TRUE(r.rows.paints.empty());
}

TLineNose RampNose(double np, int rampRow) {
    TLineNose n;
    n.Valid = true;
    n.NpStaR = np;
    n.SgnLR = -1;
    n.RampRowPos = rampRow;
    n.RangeS = 20;
    n.RangeE = 80;
    return n;
}

TEST(LineObjects, NoseExclusionCutsTenMetresFromTheNamedRowOnly) {
    LineRoute r;
    r.rows.width = {1, 2};
    r.rows.range = {{0, 100}, {0, 100}};
    auto noses = [](TRDRoute&, int side) { return side == 1 ? RampNose(70, 1) : TLineNose{}; };
    TWLineMakeParam p = r.rows.Param();
    p.NoseExclusion = true;
    r.Run(0, p, noses);
    ASSERT_GE(r.rows.paints.size(), 2u);
    EXPECT_EQ(r.rows.paints[0].ranges, (std::vector<std::pair<double, double>>{{30, 100}}));
    // The nose runs backwards on the ramp: 60 .. 70 is cut.
    EXPECT_EQ(r.rows.paints[1].ranges, (std::vector<std::pair<double, double>>{{30, 60}, {70, 100}}));
    // Without the switch, or without ramps shown, nothing is cut.
    for (int pass = 0; pass < 2; ++pass) {
        r.rows.paints.clear();
        TWLineMakeParam q = r.rows.Param();
        q.NoseExclusion = pass == 1;
        r.s.route->FPlotRamp = pass == 0;
        r.Run(0, q, noses);
        EXPECT_EQ(r.rows.paints[1].ranges, (std::vector<std::pair<double, double>>{{30, 100}})) << pass;
    }
}

TEST(LineObjects, NoseRowsStartAtTheLastLinkedEntryOfTheNoseLine) {
    LineRoute r;
    THeiData heiR;
    heiR.SetBlockCount(4);
    r.rows.width = {1, 2};
    r.rows.range = {{0, 100}, {25, 100}};
    const int lnn = r.s.route->CurFukuData()->GetItems(0).Lnn();
    // Links: kind 1 at the nose line's position twice; painting starts at
    // the later one and takes the kind-1 entries after it.
    auto noses = [&](TRDRoute&, int side) {
        if (side != 0)
            return TLineNose{};
        TLineNose n = RampNose(50, 3);
        n.Links = {{1, 3}, {0, 0}, {1, 3}, {0, 1}, {1, 0}};
        n.HeiR = &heiR;
        return n;
    };
    r.Run(0, r.rows.Param(), noses);
    // The own rows first, then the nose rows of links (1,3) and (1,0).
    std::vector<int> noseRows;
    for (std::size_t i = 2; i < r.rows.paints.size(); ++i) {
        noseRows.push_back(r.rows.paints[i].row);
        EXPECT_EQ(r.rows.paints[i].block, heiR.GetBlocks(r.rows.paints[i].line));
        // Clipped to the nose's range and to the build range.
        ASSERT_EQ(r.rows.paints[i].ranges.size(), 1u);
        EXPECT_EQ(r.rows.paints[i].ranges[0].first, 30);
        EXPECT_EQ(r.rows.paints[i].ranges[0].second, 80);
    }
    std::vector<int> want;
    for (int pos : {3, 0})
        for (int k = 0; k < 2; ++k)
            if (r.s.route->FukuIdxToOfkIdx(0, 0, r.rows.width[static_cast<std::size_t>(k)]) ==
                NoseRowToLineIdx(pos, lnn))
                want.push_back(k);
    EXPECT_EQ(noseRows, want);

    // No kind-1 entry at the nose line's position: no nose rows.
    r.rows.paints.clear();
    auto unlinked = [&](TRDRoute& R, int side) {
        TLineNose n = noses(R, side);
        n.RampRowPos = 2;
        return n;
    };
    r.Run(0, r.rows.Param(), unlinked);
    EXPECT_EQ(r.rows.paints.size(), 2u);
}

TEST(LineObjects, MainLineContinuationOnlyForRowsReachingTheNoseEnd) {
    LineRoute r;
    r.rows.width = {1, 1};
    // The nose range starts at 40: row 0 reaches it, row 1 starts 1e-5 later.
    r.rows.range = {{0, 100}, {40.00001, 100}};
    const int lnn = r.s.route->CurFukuData()->GetItems(0).Lnn();
    int line1 = -1;
    for (int p = 0; p < 8 && line1 < 0; ++p)
        if (NoseRowToLineIdx(p, lnn) == r.s.route->FukuIdxToOfkIdx(0, 0, 1))
            line1 = p;
    ASSERT_GE(line1, 0);
    auto noses = [&](TRDRoute& R, int side) {
        if (side != 0)
            return TLineNose{};
        TLineNose n = RampNose(50, line1);
        n.RangeS = 40;
        n.Links = {{1, line1}};
        n.ContinuesOnMain = true;
        n.Main = &R;
        n.MainArea = 1;
        n.FNpDistC = 2;
        n.FNpDistR = -3;
        n.MainRange = [](int, double& s, double& e) {
            s = 110;
            e = 195;
            return true;
        };
        return n;
    };
    TWLineMakeParam p = r.rows.Param(true);
    p.NoseFlag[0] = true;
    r.Run(0, p, noses);
    std::vector<Paint> main;
    for (const Paint& q : r.rows.paints)
        if (q.mainSide)
            main.push_back(q);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].row, 0);
    // Clipped to the main line's build range; opposite signs: not reversed.
    EXPECT_EQ(main[0].ranges, (std::vector<std::pair<double, double>>{{110, 190}}));
    EXPECT_FALSE(main[0].reversed);

    // Without the side's flag nothing continues.
    r.rows.paints.clear();
    p.NoseFlag[0] = false;
    r.Run(0, p, noses);
    for (const Paint& q : r.rows.paints)
        EXPECT_FALSE(q.mainSide);
}

TEST(LineObjects, NoseRowPositionsBecomeLineIndexes) {
    EXPECT_EQ(NoseRowToLineIdx(0, 2), 1);
    EXPECT_EQ(NoseRowToLineIdx(1, 2), 2);
    EXPECT_EQ(NoseRowToLineIdx(2, 2), 0);
    EXPECT_EQ(NoseRowToLineIdx(3, 2), 3);
    EXPECT_EQ(NoseRowToLineIdx(-1, 2), -1);
}

} // namespace
} // namespace kel
