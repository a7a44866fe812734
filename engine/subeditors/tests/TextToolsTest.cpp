// The text tools' calculations: the SXF feature's text position moved with
// its text (axes exchanged, placements turned back from the last), the
// figures a text move takes by mode and Shift, and the displacement scaled
// into a specially placed block.
#include "engine/subeditors/TextTools.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/dov/tests/FlagFixture.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/ParaDimFlag.h"
#include "engine/render/ParaDimShape.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kel;

namespace {

class TextToolsLogic : public dovtest::DrawingTestBase {
protected:
    // An SXF text carrying its feature of the kind.
    THeader* SxfText(TFeatureType kind, void* feature) {
        THeader* h = AddFigure(0, BREL_SXFTEXT, nullptr, 0);
        Shape = std::make_unique<TSFigShape>();
        SxfFeatureTypeToName(Shape->FeatureName, kind);
        Shape->lpStruct = feature;
        h->OrgSxfShape = Shape.get();
        return h;
    }
    void TearDown() override {
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                h->OrgSxfShape = nullptr;
                h->SFigLocList = nullptr;
                h->SFigLocCount = 0;
            }
        DrawingTestBase::TearDown();
    }
    std::unique_ptr<TSFigShape> Shape;
};

TEST_F(TextToolsLogic, SxfFeatureTextFollowsWithExchangedAxesAndPlacementsTurnedBack) {
    TText_Struct text{};
    text.text_x = 10, text.text_y = 20;
    THeader* h = SxfText(fnTEXT, &text);
    MoveSxfFeatureText(p_, h, 3, 1);
    EXPECT_DOUBLE_EQ(text.text_x, 11) << "the exchange's axes: the drawing's Y is the feature's X";
    EXPECT_DOUBLE_EQ(text.text_y, 23);
    // One placement turned a quarter turn and scaled 2: the displacement
    // (1, 3) turned by -90 degrees and halved.
    TSFigParam loc{};
    loc.angle = 90, loc.ratio_x = 2, loc.ratio_y = 2;
    int32_t index = RegisterSfigLocParam(p_, loc);
    h->SFigLocList = &index;
    h->SFigLocCount = 1;
    MoveSxfFeatureText(p_, h, 3, 1);
    EXPECT_NEAR(text.text_x, 11 + 1.5, 1e-12);
    EXPECT_NEAR(text.text_y, 23 - 0.5, 1e-12);
}

TEST_F(TextToolsLogic, FeaturesWithATextPartMoveItOthersStay) {
    TLabel_Struct label{};
    label.text.text_x = 1;
    MoveSxfFeatureText(p_, SxfText(fnLABEL, &label), 0, 2);
    EXPECT_DOUBLE_EQ(label.text.text_x, 3);
    TLine_Struct line{};
    line.start_x = 5;
    MoveSxfFeatureText(p_, SxfText(fnLINE, &line), 4, 4);
    EXPECT_EQ(line.start_x, 5) << "a line has no text position";
    // A plain text has no feature to move.
    MoveSxfFeatureText(p_, AddFigure(0, BREL_TEXT, nullptr, 0), 1, 1);
}

TEST_F(TextToolsLogic, TextMoveSetByModeAndShift) {
    THeader* a = AddFigure(0, BREL_TEXT, nullptr, 0);
    THeader* b = AddFigure(0, BREL_TEXT, nullptr, 0);
    THeader* c = AddFigure(0, BREL_LINE, nullptr, 0);
    THeader* d = AddFigure(0, BREL_TEXT, nullptr, 0);
    a->nGroupNo = b->nGroupNo = c->nGroupNo = 7;
    using V = std::vector<THeader*>;
    EXPECT_EQ(TextMoveSet(a, 0, 0), (V{a}));
    EXPECT_EQ(TextMoveSet(a, 1, 0), (V{a, b, c})) << "every figure of the group, texts or not";
    EXPECT_EQ(TextMoveSet(a, 1, kShiftShift), (V{a}));
    EXPECT_EQ(TextMoveSet(d, 1, 0), (V{d})) << "group 0 moves alone";
    EXPECT_TRUE(TextMoveSet(a, 2, 0).empty());
    b->bPlot = false;
    EXPECT_EQ(TextMoveSet(a, 1, 0), (V{a, c})) << "a deleted member stays";
}

TEST(TextBlockDisplacement, ScaledIntoTheBlock) {
    struct Case {
        int32_t spMode, plotMode, spScale, scale;
        double factor;
    } cases[] = {{1, 0, 500, 1000, 0.5}, {1, 1, 2000, 1000, 2}, {0, 1, 0, 500, 2}, {0, 0, 0, 1000, 1}};
    for (const Case& c : cases) {
        TBlock b{};
        b.nSpMode = c.spMode, b.nPlotMode = c.plotMode;
        TBlockSpInfo sp{};
        sp.SpScale = c.spScale, sp.dSpAngle = 0.3;
        b.SpInfo = sp;
        double dX = 3, dY = 4;
        BlockDisplacement(&b, 0.2, c.scale, dX, dY);
        EXPECT_NEAR(std::hypot(dX, dY), 5 * c.factor, 1e-9) << c.spMode << c.plotMode;
    }
}

// The fixture's route: 50 straight along +X from the origin, an arc of
// radius 200, 50 straight, an offset line 4 to the right (+Y); flag style
// 10 mm to the first level, 5 mm between levels; station-line gaps 1 mm.
TEST(FlagPartRatio, TextsTakeTheirShareOfTheFlagLine) {
    routetest::FlagDrawing d;
    THeader* h = d.AddFlag(2, 40, 10, 1, 3, "a", "b", "c", "d");
    TParaDimFlag flag;
    ASSERT_TRUE(PrepareParaDimFlag(h, d.p, flag));
    // At 1:1000 the flag line lies 4 + 10 = 14 out, from station 10 to 40.
    struct Case {
        int32_t part;
        double x, y;
        int32_t ratio;
        double px, py;
    } cases[] = {
        {1, 25, 17, 5000, 25, 14},  // the middle, 3 off the line
        {2, 16, 11, 2000, 16, 14},  // the lower text on the same line
        {1, 10, 14, 0, 10, 14},     // on the first end
        {1, -5, 14, 0, 10, 14},     // before the range: the nearer end
        {1, 45, 20, 10000, 40, 14}, // beyond it: the other end
        {2, 37.5, 14, 9167, 37.5, 14},
    };
    for (const Case& c : cases) {
        int32_t r = -1;
        double px = 0, py = 0;
        ASSERT_TRUE(FlagPartRatio(flag, c.part, 1, c.x, c.y, r, px, py)) << c.x;
        EXPECT_EQ(r, c.ratio) << c.x;
        EXPECT_NEAR(px, c.px, 1e-6) << c.x;
        EXPECT_NEAR(py, c.py, 1e-6) << c.x;
    }
    // Level 2 at 1:500: the line 4 + (10 + 5) x 0.5 = 11.5 out.
    TParaDimFixed f = ParaDimFixed(*static_cast<TBrelParaDim*>(h->lpData));
    f.nLevel = 2;
    SetParaDimFixed(*static_cast<TBrelParaDim*>(h->lpData), f);
    ASSERT_TRUE(PrepareParaDimFlag(h, d.p, flag));
    int32_t r = -1;
    double px = 0, py = 0;
    ASSERT_TRUE(FlagPartRatio(flag, 1, 0.5, 31, 11, r, px, py));
    EXPECT_EQ(r, 7000);
    EXPECT_NEAR(py, 11.5, 1e-6);
    // Any other part code gives nothing.
    EXPECT_FALSE(FlagPartRatio(flag, 3, 1, 25, 14, r, px, py));
    // Both stations beyond the alignment's end: the range cut to it has no
    // length, and no share of it is made (nothing is stored).
    f.dSta1 = 200, f.dSta2 = 300;
    SetParaDimFixed(*static_cast<TBrelParaDim*>(h->lpData), f);
    ASSERT_TRUE(PrepareParaDimFlag(h, d.p, flag));
    EXPECT_DOUBLE_EQ(flag.hSta, flag.eSta);
    r = -1;
    EXPECT_FALSE(FlagPartRatio(flag, 1, 1, 140, 14, r, px, py));
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(FlagPartRatio(flag, 16, 1, 25, 14, r, px, py));
    EXPECT_EQ(FlagPartPlacement(1), 0);
    EXPECT_EQ(FlagPartPlacement(2), 2);
    EXPECT_EQ(FlagPartPlacement(17), 4);
    EXPECT_EQ(FlagPartPlacement(33), 6);
    EXPECT_EQ(FlagPartPlacement(0), -1);
    EXPECT_EQ(FlagPartPlacement(16), -1);
}

TEST(FlagPartRatio, OnTheArcTheShareFollowsTheStations) {
    // On the arc (stations 50 to 100) a line of constant offset is as much
    // shorter or longer as its radius: the shares are those of stations.
    routetest::FlagDrawing d;
    THeader* h = d.AddFlag(2, 60, 90, 1, 3, "a", "b", "c", "d");
    TParaDimFlag flag;
    ASSERT_TRUE(PrepareParaDimFlag(h, d.p, flag));
    for (auto [sta, ratio] : {std::pair{75.0, 5000}, {67.5, 2500}, {87.0, 9000}}) {
        TTeskXYD p{};
        ASSERT_EQ(orvSyuXYD1(d.Syu(), nullptr, sta, &p), 0);
        // 20 out along the normal: the nearest point of the flag line (14
        // out) is at the same station.
        double x = 0, y = 0;
        AcrossPoint(p.xc, p.yc, p.sc, 20, x, y);
        int32_t r = -1;
        double px = 0, py = 0;
        ASSERT_TRUE(FlagPartRatio(flag, 1, 1, x, y, r, px, py));
        EXPECT_EQ(r, ratio) << sta;
    }
    // The plot puts the text at the share of the flag line's length: the
    // text placed at 3000 is found again at 3000.
    static_cast<TBrelParaDim*>(h->lpData)->nBlock8[0] = 3000;
    TBrelPtrList lines{}, texts{};
    TShapeListsGuard guard{lines, texts};
    ASSERT_TRUE(brelGetShape_ParaDim(d.p, h, 1000, &lines, &texts));
    const auto* t = static_cast<const TPolyline2_Text*>(texts.Items[0]);
    ASSERT_EQ(t->TextIndex, 1);
    int32_t r = -1;
    double px = 0, py = 0;
    ASSERT_TRUE(FlagPartRatio(flag, 1, 1, t->dx, t->dy, r, px, py));
    EXPECT_NEAR(r, 3000, 2);
}

TEST(FlagPartRatio, StationTextsTakeTheirShareOfTheStationLine) {
    routetest::FlagDrawing d;
    THeader* h = d.AddFlag(2, 10, 40, 1, 3, "a", "b", "c", "d");
    TParaDimFlag flag;
    ASSERT_TRUE(PrepareParaDimFlag(h, d.p, flag));
    // At 1:1000 both station lines run from 4 + 1 = 5 out to 14.5 out:
    // 9.5 long.
    struct Case {
        int32_t part;
        double q, x, y;
        int32_t ratio;
    } cases[] = {
        {17, 1, 10.3, 9.75, 5000}, // the middle, a little off the line
        {17, 1, 12, 5 + 0.25 * 9.5, 2500},
        {17, 1, 10, 20, 10000}, // beyond the outer end
        {17, 1, 10, 0, 0},      // inside the inner end
        {33, 1, 40, 5 + 0.8 * 9.5, 8000},
        {17, 0.5, 10, 4.5 + 0.4 * 4.75, 4000}, // 1:500: from 4.5 to 9.25
    };
    for (const Case& c : cases) {
        int32_t r = -1;
        double px = 0, py = 0;
        ASSERT_TRUE(FlagPartRatio(flag, c.part, c.q, c.x, c.y, r, px, py)) << c.y;
        EXPECT_EQ(r, c.ratio) << c.y;
        EXPECT_NEAR(px, c.part == 17 ? 10 : 40, 1e-9);
    }
    // The plot's second station line: its middle is the share 5000.
    TBrelPtrList lines{}, texts{};
    TShapeListsGuard guard{lines, texts};
    ASSERT_TRUE(brelGetShape_ParaDim(d.p, h, 1000, &lines, &texts));
    const auto* l = static_cast<const TPolyline2_Line*>(lines.Items[lines.Count - 1]);
    int32_t r = -1;
    double px = 0, py = 0;
    ASSERT_TRUE(FlagPartRatio(flag, 33, 1, (l->StX + l->EdX) / 2, (l->StY + l->EdY) / 2, r, px, py));
    EXPECT_EQ(r, 5000);
    // An end station the alignment cannot evaluate moves nothing.
    flag.Sta[0] = 500;
    EXPECT_FALSE(FlagPartRatio(flag, 17, 1, 10, 9, r, px, py));
    flag.lpSyu = nullptr;
    EXPECT_FALSE(FlagPartRatio(flag, 33, 1, 40, 9, r, px, py));
}

} // namespace
