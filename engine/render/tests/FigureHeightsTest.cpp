// Figure heights, surface heights through a fake surface, offsets and
// section labels.
#include "engine/render/FigureHeights.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"

#include "RenderFixture.h"

namespace kel::rtest {
namespace {

// A plane z = x + 2y over the square 0..100.
class TPlane final : public IBrelSurface {
public:
    void BeginCalc() override { ++begun; }
    void EndCalc() override { ++ended; }
    // Both edges count as on the surface, so 0 and 100 succeed. Off the square z is left as the
    // caller passed it.
    bool CalcHeight(double x, double y, double& z) override {
        if (x < 0 || y < 0 || x > 100 || y > 100)
            return false;
        z = x + 2 * y;
        return true;
    }
    // Ignores both flags and the result of CalcHeight, so a point off the square keeps the height
    // it came with.
    std::vector<TPointX> CalcPolyLineHeight(const std::vector<TPointX>& pts, bool, bool) override {
        std::vector<TPointX> out = pts;
        for (TPointX& p : out)
            CalcHeight(p.dX, p.dY, p.dZ);
        return out;
    }
    void CalcInterpHeight(THeader*) override {}
    int begun = 0, ended = 0;
};

// Answers with the same plane whatever the index, so the test can read that plane's counters after
// the call.
class TOneSurface final : public IBrelSurfaces {
public:
    int32_t SurfaceCount() override { return 1; }
    IBrelSurface* Surface(int32_t) override { return &plane; }
    TPlane plane;
};

class FigureHeights : public RenderFixture {};

TEST_F(FigureHeights, ReadAndWriteByKind) {
    THeader* line = AddLine(0, 0, 10, 0);
    SetHeaderHeight(line, 12.5, -1);
    // This is a copy of the record, so it won't show later changes; the check after
    // ApplyHeightOperation has to read lpData again.
    const TLine l = *static_cast<TLine*>(line->lpData);
    EXPECT_EQ(l.dZ1, 12.5);
    EXPECT_EQ(l.dZ2, 12.5);
    EXPECT_EQ(GetHeightMode(line, -1), 2);
    EXPECT_EQ(GetHeaderHeight(line, -1), 12.5);
    THeader* text = AddText("A", 0, 0, 2);
    SetHeaderHeight(text, 3, -1);
    // A text doesn't take the height: dZ stays 0 after a set of 3.
    EXPECT_EQ(Val(static_cast<TText*>(text->lpData)->dZ), 0);
    EXPECT_NE(GetHeightMode(text, -1), 2);
    THeader* empty = AddPolyline({});
    // An empty polyline has no point to read a height from, and the answer is 0.
    EXPECT_EQ(GetHeaderHeight(empty, -1), 0);
    struct TAdd final : THeightOperationProc {
        double Apply(double z) override { return z + 1; }
    } add;
    // Apply gets the present height and returns the new one: 12.5 becomes 13.5.
    ApplyHeightOperation(line, add, -1);
    EXPECT_EQ(Val(static_cast<TLine*>(line->lpData)->dZ2), 13.5);
}

TEST_F(FigureHeights, SurfaceHeights) {
    TOneSurface intf;
    auto* p1 = NewRecord<TPointX>();
    *p1 = TPointX(10, 10, 12.5);
    auto* p2 = NewRecord<TPointX>();
    *p2 = TPointX(10, 10, 0);
    auto* p3 = NewRecord<TPointX>();
    *p3 = TPointX(500, 10, 4);
    std::vector<THeader*> list = {Add(BREL_POINTZ, p1), Add(BREL_POINTZ, p2), Add(BREL_POINTZ, p3)};
    ApplyTinHeightsToList(intf, p_, list, TTinHeightSetting{1});
    EXPECT_EQ(Val(p1->dZ), 12.5) << "only heights at or below 0 are replaced";
    // The plane at (10, 10) gives 10 + 2 * 10 = 30. The first point lies at the same place, so
    // only its own height of 12.5 keeps it from changing.
    EXPECT_EQ(Val(p2->dZ), 30);
    EXPECT_EQ(Val(p3->dZ), 4) << "off the surface";
    // One begin and one end serve the whole list of three figures, not one pair for each figure.
    EXPECT_EQ(intf.plane.begun, 1);
    EXPECT_EQ(intf.plane.ended, 1);
    // Circles: without byte 1 the centre's height everywhere; with it a
    // polyline with its own heights.
    THeader* c1 = AddCircle(20, 20, 5);
    ApplyTinHeights(TTinHeightSetting{0}, p_, c1, intf.plane);
    EXPECT_EQ(Val(c1->nType), BREL_CIRCLE);
    // The centre (20, 20) gives 20 + 2 * 20 = 60.
    EXPECT_EQ(Val(static_cast<TCircle*>(c1->lpData)->dZ), 60);
    THeader* c2 = AddCircle(20, 20, 5);
    ApplyTinHeights(TTinHeightSetting{0x100}, p_, c2, intf.plane);
    // Must stop here on failure: the cast below would otherwise read a circle's record as a
    // polyline. The header stays the same while its type changes, so lpData is fetched after the
    // call.
    ASSERT_EQ(Val(c2->nType), BREL_POLYLINE);
    const auto* pl = static_cast<TPolyLine*>(c2->lpData);
    ASSERT_GT(pl->nN, 8);
    for (int32_t i = 0; i < pl->nN; ++i)
        EXPECT_NEAR(pl->lpPoint[i].dZ, pl->lpPoint[i].dX + 2 * pl->lpPoint[i].dY, 1e-9);
    EXPECT_EQ(GetHeaderAllowZ(c2) & 0xFF, 2);
}

TEST_F(FigureHeights, Offsets) {
    THeader* c = AddCircle(0, 0, 10);
    EXPECT_TRUE(OffsetHeader(c, 2));
    // A positive offset shrinks the circle, from 10 to 8.
    EXPECT_EQ(Val(static_cast<TCircle*>(c->lpData)->dR), 8);
    THeader* l = AddLine(0, 0, 10, 0);
    EXPECT_TRUE(OffsetHeader(l, 3));
    EXPECT_NEAR(Val(static_cast<TLine*>(l->lpData)->dY1), 3, 1e-12) << "positive to the left";
    EXPECT_NEAR(Val(static_cast<TLine*>(l->lpData)->dY2), 3, 1e-12);
    THeader* pl = AddPolyline({TPointX(0, 0), TPointX(10, 0), TPointX(10, 10)});
    EXPECT_TRUE(OffsetHeader(pl, 1));
    const auto* p = static_cast<TPolyLine*>(pl->lpData);
    // The path runs right and then up, so its left is the inside of the corner. The moved lines y
    // = 1 and x = 9 meet at (9, 1), the new middle point.
    EXPECT_NEAR(Val(p->lpPoint[0].dY), 1, 1e-9);
    EXPECT_NEAR(Val(p->lpPoint[1].dX), 9, 1e-9);
    EXPECT_NEAR(Val(p->lpPoint[1].dY), 1, 1e-9);
    EXPECT_FALSE(OffsetHeader(AddText("A", 0, 0, 2), 1));
}

TEST_F(FigureHeights, SectionTextsInSectionBlocksOnly) {
    TBlock src{};
    ASSERT_GE(brelAddSetBlock(p_, 301, &src), 0);
    ASSERT_GE(brelAddSetBlock(p_, 500, &src), 0);
    TBlock* b301 = FindBlockByNo(p_, 301);
    TBlock* b500 = FindBlockByNo(p_, 500);
    ASSERT_TRUE(b301 && b500);
    // Leaves nLen alone, so the length checked below has to come from the replacement.
    const auto text = [&](TBlock* b, const char* s) {
        THeader* h = AppendNewFigure(b);
        auto* t = NewRecord<TText>();
        t->lpStr = BrelStrAlloc(AnsiString(s));
        h->nType = BREL_TEXT;
        h->lpData = t;
        return t;
    };
    // Holds the name twice, to show that each occurrence is replaced. The new name is longer, so
    // the text grows from 21 to 25 characters.
    TText* in = text(b301, "No.1-No.1 / No.1-No.1");
    TText* out = text(b500, "No.1-No.1");
    ReplaceSectionTexts(p_, AnsiString("No.1-No.1"), AnsiString("No.12-No.12"));
    EXPECT_STREQ(in->lpStr, "No.12-No.12 / No.12-No.12");
    EXPECT_EQ(Val(in->nLen[0]), int16_t(std::strlen(in->lpStr)));
    EXPECT_STREQ(out->lpStr, "No.1-No.1");
    // False even though "No.1" still begins the name "No.12" in block 301 and stands in the
    // untouched text of block 500.
    EXPECT_FALSE(SectionNameExists(p_, AnsiString("No.1")));
}

} // namespace
} // namespace kel::rtest
