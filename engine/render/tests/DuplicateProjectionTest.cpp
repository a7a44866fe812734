// The lookup3 hash against its published values, duplicate hiding and the
// two drawing projections.
#include "engine/drawing/BrelBuild.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawingProjection.h"
#include "engine/render/DuplicateHide.h"
#include "engine/render/Lookup3.h"

#include "RenderFixture.h"

#include <cmath>
#include <cstring>

namespace kel::rtest {
namespace {

// The seed is part of the result: the same 30 characters give different hashes under seeds 0 and
// 1. DuplicateKey relies on this when it feeds one hash in as the seed of the next.
TEST(Lookup3, PublishedTestValues) {
    const char* text = "Four score and seven years ago";
    const struct {
        const char* key;
        size_t len;
        uint32_t seed, hash;
    } cases[] = {
        {"", 0, 0, 0xdeadbeefu},
        {"", 0, 0xdeadbeefu, 0xbd5b7ddeu},
        {text, 30, 0, 0x17770551u},
        {text, 30, 1, 0xcd628161u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashlittle(c.key, c.len, c.seed), c.hash) << c.len << " " << c.seed;
    // Any alignment of the key gives the same hash.
    char buf[64];
    // Offsets 0 to 7 cover each position within an 8-byte word. lookup3 reads a key in larger
    // units or by bytes depending on its alignment, and those ways must agree. The longest case
    // ends at byte 37 of the 64, and no terminator is copied because the length is passed.
    for (int off = 0; off < 8; ++off) {
        std::memcpy(buf + off, text, 30);
        EXPECT_EQ(hashlittle(buf + off, 30, 0), 0x17770551u) << off;
    }
}

class Duplicates : public RenderFixture {
protected:
    THeader* AddPoint(double x, double y) {
        auto* p = NewRecord<TPointX>();
        *p = TPointX(x, y);
        return Add(BREL_POINT, p);
    }
    // Call this after the last figure is added. The update of rectangles and area index comes
    // first, so that the hiding works on the figures as they now stand.
    void Hide() {
        brelUpdateDRect(p_, 500);
        HideDuplicateHeaders(nullptr, p_, nullptr);
    }
    static bool Shown(const THeader* h) { return Val(h->bPlot); }
};

// Coordinates are rounded to steps of 1e-6. 5.12345605 is 5123456.05 steps and adding 4e-7 makes
// 5123456.45, both rounding to 5123456, while adding 2e-6 gives 5123458. A text has the key 0, and
// equal texts are both left showing by the hiding.
TEST_F(Duplicates, KeysFollowThePointOrderAndTheRounding) {
    THeader* a = AddLine(10.3, 10.7, 20.1, 20.9);
    THeader* reversed = AddLine(20.1, 20.9, 10.3, 10.7);
    THeader* p1 = AddPoint(5.12345605, 7.25);
    THeader* nearP1 = AddPoint(5.12345605 + 4e-7, 7.25);
    THeader* farP1 = AddPoint(5.12345605 + 2e-6, 7.25);
    THeader* text = AddText("AB", 5.12345605, 7.25, 2);
    EXPECT_NE(DuplicateKey(a), DuplicateKey(reversed));
    EXPECT_EQ(DuplicateKey(p1), DuplicateKey(nearP1));
    EXPECT_NE(DuplicateKey(p1), DuplicateKey(farP1));
    EXPECT_EQ(DuplicateKey(text), 0u);
    // The key is the chain of hashes: type code with seed 0, then each
    // rounded value as 8 bytes.
    const uint32_t type = BREL_POINT;
    uint32_t k = hashlittle(&type, 4, 0);
    for (double v : {5.12345605, 7.25}) {
        // Repeats the rounding operation for operation, because the hash takes the bytes of the
        // double: a result differing in its last bit would give another key.
        const double r = std::trunc(v / 1e-6 + 0.5) * 1e-6;
        k = hashlittle(&r, 8, k);
    }
    EXPECT_EQ(DuplicateKey(p1), k);
}

TEST_F(Duplicates, HeightStateDecidesWhichOneStays) {
    THeader* c1 = AddCircle(100, 100, 5);
    THeader* c2 = AddCircle(100, 100, 5);
    // The height state outranks the order. Without it the later circle c2 would stay, as c4 does
    // over c3.
    c1->nAllowZ = 2;
    THeader* c3 = AddCircle(200, 100, 5);
    THeader* c4 = AddCircle(200, 100, 5); // both 0: the later stays
    // The arc matches the full circle although its angles differ, and the later of the two stays,
    // so c5 goes.
    THeader* c5 = AddCircle(300, 100, 5);
    THeader* arc = AddCircle(300, 100, 5, 0, 0.5, 1.5);
    THeader* t1 = AddText("AB", 400, 100, 2);
    THeader* t2 = AddText("AB", 400, 100, 2);
    Hide();
    EXPECT_TRUE(Shown(c1));
    EXPECT_FALSE(Shown(c2));
    EXPECT_FALSE(Shown(c3));
    EXPECT_TRUE(Shown(c4));
    EXPECT_FALSE(Shown(c5)) << "an arc of the same centre and radius is a duplicate";
    EXPECT_TRUE(Shown(arc));
    EXPECT_TRUE(Shown(t1));
    EXPECT_TRUE(Shown(t2));
}

TEST_F(Duplicates, PolylinesOfDifferentBlocksInOneCell) {
    THeader* a = AddPolyline({TPointX(10, 10), TPointX(20, 15), TPointX(30, 10)});
    TBlock src{};
    // Block 5 has to exist before a figure is put into it, so a failure here stops the test.
    ASSERT_GE(brelAddSetBlock(p_, 5, &src), 0);
    THeader* b = AddPolyline({TPointX(10, 10), TPointX(20, 15), TPointX(30, 10)}, 5);
    // Differs from the first polyline in one coordinate, 31 instead of 30, which is enough to keep
    // it showing. The other two are equal in their points, and the later one stays even though the
    // blocks differ.
    THeader* other = AddPolyline({TPointX(10, 10), TPointX(20, 15), TPointX(31, 10)});
    Hide();
    EXPECT_FALSE(Shown(a));
    EXPECT_TRUE(Shown(b));
    EXPECT_TRUE(Shown(other));
}

class Projection : public RenderFixture {};

TEST_F(Projection, IsometricExamplesAndFigureKinds) {
    auto* p = NewRecord<TPointX>();
    *p = TPointX(10, 0, 0);
    Add(BREL_POINTZ, p);
    THeader* line = AddLine(0, 10, 3, 4);
    static_cast<TLine*>(line->lpData)->dZ1 = 2;
    THeader* circle = AddCircle(0, 10, 4);
    auto* c = static_cast<TCircle*>(circle->lpData);
    c->dZ = 2;
    // Gives the circle a plot polyline of its own, to show that its points are projected along
    // with the centre: (10, 0, 0) goes to X -10.
    AllocPolyLine(c->PlotPoly, 1);
    c->PlotPoly.lpPoint[0] = TPointX(10, 0, 0);
    THeader* text = AddText("A", 10, 10, 2);
    THeader* placed = AddLine(10, 0, 10, 0, 1); // paper block
    IsometricView(p_);
    EXPECT_NEAR(Val(p->dX), -10, 1e-12);
    EXPECT_NEAR(Val(p->dY), 0, 1e-12);
    const TLine l = *static_cast<TLine*>(line->lpData);
    // From (0, 10) at height 2: X is 0.5 * 10 - 0 + 2 = 7 and Y is 0.866 * 10. The height is then
    // cleared, as it has gone into X.
    EXPECT_NEAR(l.dX1, 7, 1e-12);
    EXPECT_NEAR(l.dY1, 8.660254037844386, 1e-12);
    EXPECT_EQ(l.dZ1, 0);
    // new X = 0.5 Y - X + Z, new Y = 0.866 Y
    EXPECT_NEAR(l.dX2, 0.5 * 4 - 3, 1e-12);
    EXPECT_NEAR(l.dY2, 0.8660254037844386 * 4, 1e-12);
    EXPECT_NEAR(Val(c->dX), 7, 1e-12);
    EXPECT_EQ(Val(c->dR), 4);
    EXPECT_NEAR(Val(c->PlotPoly.lpPoint[0].dX), -10, 1e-12);
    // The text and the paper block's line stay. Projected, they would have X -5 and -10 instead of
    // 10.
    EXPECT_EQ(Val(static_cast<TText*>(text->lpData)->dX), 10);
    EXPECT_EQ(Val(static_cast<TLine*>(placed->lpData)->dX1), 10);
}

TEST_F(Projection, PerspectiveOfAFlatDrawing) {
    THeader* a = AddLine(100, 200, 300, 500);
    // Lies within the rectangle of the first line, so it leaves the drawing's corner, the origin
    // of the view, at (100, 200).
    AddLine(150, 250, 120, 220);
    brelUpdateDRect(p_, 500);
    // Rectangles are otherwise widened by the line weight, which would shift the corner away from
    // (100, 200). The second update is needed to work them out again without it.
    SetRectLineWeight(false);
    brelUpdateDRect(p_, 500);
    PerspectiveView(p_);
    // Origin (100, 200), zMax the smallest positive double: the start point
    // is the origin itself (w = 0, v = 0 at t = 0, u = 4 * 5e-324).
    const TLine l = *static_cast<TLine*>(a->lpData);
    // The tiny height keeps u above zero, so w / u is 0 / u = 0. With u at 0 it would be 0 / 0,
    // not a number.
    EXPECT_DOUBLE_EQ(l.dX1, 100);
    EXPECT_DOUBLE_EQ(l.dY1, 200);
    // The end point by the formula, computed here from the angles.
    const double a1 = 3.141592653589793 / 4, a2 = 1.3962634015954636;
    const double dy = 300, dx = 200;
    const double t = dy * std::sin(a1) + dx * std::cos(a1);
    const double u = t * std::sin(a2) + 4 * 5e-324, v = t * std::cos(a2);
    const double w = (dy * std::cos(a1) - dx * std::sin(a1)) * 256;
    EXPECT_NEAR(l.dY2, w / u + 200, 1e-9);
    EXPECT_NEAR(l.dX2, v * 256 / u + 100, 1e-9);
    // The switch is not tied to this drawing, so it is turned on again for the tests that follow.
    SetRectLineWeight(true);
}

} // namespace
} // namespace kel::rtest
