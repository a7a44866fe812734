// Clipping the existing drawing to regions: the three keep modes checked
// with a point-in-polygon test of our own on the middle of every piece's
// segments, interpolated cut heights, lines staying lines, circles turned
// into polylines, cloud points and texts judged one point at a time, the
// system layers and hidden figures left alone, one undo step.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/ClipExisting.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/ShapeTools.h"

#include <cmath>
#include <cstring>
#include <set>

using namespace kel;

namespace {

struct Q {
    double x, y;
};

// Even-odd ray casting, strict: points on an edge are not asked here.
bool Inside(const std::vector<Q>& ring, double x, double y) {
    bool in = false;
    // j runs one behind i and starts at the last point, which supplies the closing edge.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Q &a = ring[i], &b = ring[j];
        // An edge counts when its ends lie on different sides of y and it crosses to the right of
        // x. For (5, 5) in kSquare only the edge at x = 10 counts, so the point is inside; for
        // (12, 5) none does. A horizontal edge fails the first test, so the division by b.y - a.y
        // cannot be by zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

const std::vector<Q> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Overlaps kSquare from x = 5 to 10; together they cover x = 0 to 15.
const std::vector<Q> kRight = {{5, 0}, {15, 0}, {15, 10}, {5, 10}};

class ClipTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterHeightTools();
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        Win.reset();
        DrawingTestBase::TearDown();
    }
    // The colour 6 set here is what the pieces are checked for later: they must take it over from
    // the figure they were cut from.
    THeader* Poly(std::vector<TPointX> pts, bool closed = false, uint16_t layer = 1) {
        TPolyLine p;
        p.nN = int32_t(pts.size());
        p.lpPoint = pts.data();
        THeader* h = Win->MakePolyline(p, 2, closed);
        h->nLayer = layer;
        h->nColor = 6;
        return h;
    }
    // Selecting the closed figure is what makes it a clip region; other figures of the drawing
    // stay unselected.
    THeader* Region(const std::vector<Q>& ring) {
        std::vector<TPointX> pts;
        for (const Q& q : ring)
            pts.emplace_back(q.x, q.y, 0);
        THeader* h = Poly(pts, true);
        Win->GetHeaderList()->Add(h, -1);
        return h;
    }
    THeader* Cloud(const std::vector<TPointX>& pts) {
        auto* pc = dovtest::NewRecord<TBrelPointCloud>();
        pc->nN = int32_t(pts.size());
        pc->lpPoint = static_cast<TPointXColor*>(BrelAllocMem(sizeof(TPointXColor) * pts.size()));
        for (size_t i = 0; i < pts.size(); ++i) {
            TPointXColor q;
            q.Pnt = pts[i];
            q.bPlot = true;
            // The memory from BrelAllocMem holds no constructed points, so each one is built on
            // the stack and copied over as bytes.
            std::memcpy(static_cast<void*>(&pc->lpPoint[i]), &q, sizeof q);
        }
        THeader* h = AddFigure(0, BREL_POINTCLOUD, pc, 1);
        h->HeaderID = p_->ID_Current++;
        h->bPlot = true;
        return h;
    }
    THeader* Text(double x, double y) {
        auto* t = dovtest::NewRecord<TText>();
        t->lpStr = BrelStrAlloc(AnsiString("A"));
        t->nLen[0] = 1;
        t->dHeight = 2.5;
        t->dX = x, t->dY = y;
        THeader* h = AddFigure(0, BREL_TEXT, t, 1);
        h->HeaderID = p_->ID_Current++;
        h->bPlot = true;
        return h;
    }
    // Visible figures of block 0 made after `before` figures existed.
    std::vector<THeader*> NewVisible(const std::set<THeader*>& before) {
        std::vector<THeader*> v;
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->bPlot && !before.count(h))
                    v.push_back(h);
        return v;
    }
    // Takes in hidden figures too, so that an old figure shown again later does not count as new.
    std::set<THeader*> All() {
        std::set<THeader*> s;
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                s.insert(h);
        return s;
    }
    // Gives lines and polylines the same form. Anything that is not a line is read as a TPolyLine,
    // so texts, clouds and circles must not be passed.
    static std::vector<TPointX> Pts(const THeader* h) {
        if (uint32_t(h->nType) == BREL_LINE) {
            const auto* l = static_cast<const TLine*>(h->lpData);
            return {{l->dX1, l->dY1, l->dZ1}, {l->dX2, l->dY2, l->dZ2}};
        }
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        return std::vector<TPointX>(p->lpPoint, p->lpPoint + p->nN);
    }
    // Runs the clipping without its tool or window. The result is false on a refusal, and msg then
    // holds the text the user would see.
    bool Run(int32_t mode, std::string* msg = nullptr) {
        TLUClipExistingToolForm clip;
        clip.ClipItemIndex = mode;
        clip.Message = [&](const std::string& m, bool) {
            if (msg)
                *msg = m;
        };
        return clip.DoClipExisting(Win.get());
    }
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST_F(ClipTest, KeepModesAgreeWithAPointInPolygonTest) {
    struct TCase {
        const char* what;
        int32_t mode;
        bool twoRegions;
        bool wantInside, wantOutside; // which kinds of pieces may remain
    } cases[] = {
        {"keep the inside", 0, false, true, false},
        {"keep the outside of two overlapping regions", 1, true, false, true},
        {"keep both sides", 2, false, true, true},
    };
    for (const TCase& c : cases) {
        Region(kSquare);
        std::vector<std::vector<Q>> rings{kSquare};
        if (c.twoRegions) {
            Region(kRight);
            rings.push_back(kRight);
        }
        // z = x along the crossing polyline, so cut heights can be checked.
        THeader* cross = Poly({{-5, 5, -5}, {5, 5, 5}, {20, 5, 20}, {20, 8, 20}});
        // Taken after the regions and the polyline are made and before the run, so that only the
        // pieces are new.
        const std::set<THeader*> before = All();
        // With kSquare the polyline is cut at x = 0 and 10, with both regions at x = 0 and 15. The
        // regions' edges at x = 5 and 10 lie inside the other region, so keeping the outside
        // leaves -5 to 0 and the part from 15 on.
        ASSERT_TRUE(Run(c.mode)) << c.what;
        EXPECT_FALSE(cross->bPlot) << c.what;
        const std::vector<THeader*> made = NewVisible(before);
        ASSERT_FALSE(made.empty()) << c.what;
        int inside = 0, outside = 0;
        for (THeader* h : made) {
            EXPECT_EQ(int(h->nColor), 6) << c.what;
            const auto pts = Pts(h);
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                // A segment's ends may be cut points, which lie on a region's edge where Inside
                // gives no firm answer; its middle lies clear of the edge.
                const double mx = (pts[i].dX + pts[i + 1].dX) / 2, my = (pts[i].dY + pts[i + 1].dY) / 2;
                bool in = false;
                for (const auto& r : rings)
                    in = in || Inside(r, mx, my);
                (in ? inside : outside)++;
            }
            for (const TPointX& p : pts)
                if (p.dY == 5)
                    EXPECT_NEAR(p.dZ, p.dX, 1e-9) << c.what << ": heights interpolated at the cuts";
        }
        // Compared as equal, so a wrong piece left over fails as surely as a missing one.
        EXPECT_EQ(inside > 0, c.wantInside) << c.what;
        EXPECT_EQ(outside > 0, c.wantOutside) << c.what;
        ASSERT_TRUE(Win->UndoCommand()) << c.what;
        EXPECT_TRUE(cross->bPlot) << c.what;
        // Undo hides the pieces and keeps them in the drawing, so the pointers can still be read.
        for (THeader* h : made)
            EXPECT_FALSE(h->bPlot) << c.what;
        TearDown(); // a fresh drawing for the next case
        SetUp();
    }
}

TEST_F(ClipTest, WholeFiguresLinesCirclesAndLayers) {
    THeader* r1 = Region(kSquare);
    Region({{30, 0}, {40, 0}, {40, 10}, {30, 10}});
    // Wholly inside the first region, crossing the second: untouched.
    THeader* within = Poly({{2, 2, 0}, {8, 8, 0}});
    TLine l;
    // Crosses the first region's edge at x = 0, so the part from 0 to 5 has to remain.
    l.dX1 = -5, l.dY1 = 2, l.dX2 = 5, l.dY2 = 2;
    THeader* line = Win->MakeLine(l, 1, 0);
    line->nLayer = 1;
    TCircle k;
    // The centre lies on the region's right edge and the radius is 2, so just the left half, x
    // from 8 to 10, is inside.
    k.dX = 10, k.dY = 5, k.dR = 2, k.dS2 = 6.283185307179586, k.dZ = 7;
    THeader* circle = Win->MakeCircle(k, 1, 0);
    // Layer 3 belongs to the circle alone, which is how its piece is recognised below.
    circle->nLayer = 3;
    THeader* contour = Poly({{-5, 7, 0}, {5, 7, 0}}, false, 4091);
    // Runs across the same edge as the contour, so that the layer number is what makes the
    // difference between them.
    THeader* surfaceClip = Poly({{-5, 8, 0}, {5, 8, 0}}, false, 4090);
    THeader* hidden = Poly({{-5, 9, 0}, {5, 9, 0}});
    hidden->bPlot = false;
    const std::set<THeader*> before = All();
    ASSERT_TRUE(Run(0));
    EXPECT_TRUE(within->bPlot);
    EXPECT_TRUE(r1->bPlot) << "regions are never clipped";
    EXPECT_TRUE(contour->bPlot) << "system layers stay";
    EXPECT_FALSE(surfaceClip->bPlot) << "layer 4090 is clipped";
    EXPECT_FALSE(hidden->bPlot);
    EXPECT_FALSE(line->bPlot);
    EXPECT_FALSE(circle->bPlot);
    int lines = 0, arcs = 0;
    for (THeader* h : NewVisible(before)) {
        if (int(h->nLayer) == 3) {
            ++arcs;
            EXPECT_EQ(uint32_t(h->nType), BREL_POLYLINE);
            for (const TPointX& p : Pts(h)) {
                EXPECT_EQ(p.dZ, 7) << "at the circle's height";
                // The small allowance is for rounding in the calculated cut points at x = 10.
                EXPECT_LE(p.dX, 10 + 1e-9);
            }
        } else if (uint32_t(h->nType) == BREL_LINE) {
            ++lines;
            const auto pts = Pts(h);
            // The piece keeps the line's direction: the cut comes first and the old end second.
            EXPECT_NEAR(pts[0].dX, 0, 1e-9);
            EXPECT_NEAR(pts[1].dX, 5, 1e-9);
        }
    }
    EXPECT_EQ(lines, 1) << "a cut line stays a line";
    EXPECT_EQ(arcs, 1);
}

TEST_F(ClipTest, CloudPointsAndTextsOneByOne) {
    Region(kSquare);
    // The first and third points are inside the square, the second lies to its right and the
    // fourth to its left.
    THeader* cloud = Cloud({{1, 1, 0}, {20, 1, 0}, {2, 2, 0}, {-3, 4, 0}});
    THeader* outText = Text(-1, 5);
    THeader* inText = Text(5, 5);
    ASSERT_TRUE(Run(0));
    auto* pc = static_cast<TBrelPointCloud*>(cloud->lpData);
    std::vector<bool> shown;
    for (int32_t i = 0; i < pc->nN; ++i)
        shown.push_back(pc->lpPoint[i].bPlot);
    // The cloud is not divided: its points keep their places in the array and the removed ones
    // just lose their flag.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(outText->bPlot) << "judged by its base point";
    EXPECT_TRUE(inText->bPlot);
    ASSERT_TRUE(Win->UndoCommand());
    // Reads the same record as before the undo, since the flags are put back in place.
    for (int32_t i = 0; i < pc->nN; ++i)
        EXPECT_TRUE(pc->lpPoint[i].bPlot) << "undo brings back exactly the removed points";
    EXPECT_TRUE(outText->bPlot);
}

TEST_F(ClipTest, RefusalsChangeNothing) {
    std::string msg;
    // Made but not selected, so the first run finds no region at all.
    THeader* p = Poly({{0, 0, 0}, {1, 1, 0}});
    EXPECT_FALSE(Run(0, &msg));
    EXPECT_EQ(msg, "切り抜き領域とする図形を選択してください。");
    TLine l;
    l.dX2 = 1;
    // An open line encloses nothing and is refused as a region.
    Win->GetHeaderList()->Add(Win->MakeLine(l, 1, 0), -1);
    EXPECT_FALSE(Run(0, &msg));
    EXPECT_EQ(msg, "切り抜き領域として使用出来ない図形が選択されています");
    EXPECT_TRUE(p->bPlot);
    EXPECT_FALSE(Win->UndoCommand()) << "no undo item";

    // The refused line would otherwise still be selected beside the new region.
    Win->GetHeaderList()->Clear();
    Region(kSquare);
    Win->ToolMgr().SetToolFlg(kToolClipExisting);
    auto* t = dynamic_cast<TToolClipExisting*>(Win->ToolMgr().CurTool());
    ASSERT_NE(t, nullptr);
    // Replaces the tool's own message handler, so that a refusal would reach msg.
    t->ClipTool().Message = [&](const std::string& m, bool) { msg = m; };
    t->ApplyClip(1);
    // p runs from the square's corner to (1, 1) with no part outside, so it goes as a whole.
    EXPECT_FALSE(p->bPlot) << "inside the region, removed when keeping the outside";
}
