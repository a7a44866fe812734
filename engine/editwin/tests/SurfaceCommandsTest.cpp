#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/editwin/tests/SurfaceLayers.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/RasterFigure.h"
#include "engine/render/tests/PhotoFigure.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/MeshMaking.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/TinFigures.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <memory>

using namespace kel;

namespace {

// The drawing and its index as text (below).
std::string DrawingDump(TPlotCtl* p, bool numbers = true);

class SurfaceCommandsTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        kel::testing::AddSurfaceLayers(p_);
        Win = TEditWindow::Create(p_, false);
        Win->SetLux(&Lux);
        EditDialogServices() = TEditDialogServices{};
        SurfaceDialogServices() = TSurfaceDialogServices{};
        EditDialogServices().Ask = [this](void*, const std::string& s, TAskKind, TAskIcon) {
            Asked.push_back(s);
            return Answer;
        };
        EditDialogServices().Inform = [this](void*, const std::string& s, TAskIcon) { Told.push_back(s); };
        SurfaceDialogServices().TinSettings = [](TEditWindow&, TMakeMeshInfoRec& info, bool&, int32_t help) {
            EXPECT_EQ(help, 52000);
            TMakeMeshLayerInfo l;
            l.FLayerNo = 5;
            info.FLayerInfo = {l};
            return true;
        };
        // Height points over a 30 x 30 square on layer 5.
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j) {
                THeader* h = AddFigure(
                    0, BREL_POLYLINE,
                    NewPolyLine({{i * 10.0, j * 10.0, 5.0 + i}, {i * 10.0 + 0.5, j * 10.0 + 0.5, 5.0 + i}}),
                    5);
                h->bPlot = true;
                h->nAllowZ = 2;
                h->HeaderID = p_->ID_Current++;
            }
    }
    void TearDown() override {
        EditDialogServices() = TEditDialogServices{};
        SurfaceDialogServices() = TSurfaceDialogServices{};
        Win.reset();
        DrawingTestBase::TearDown();
    }
    int Faces() {
        int n = 0;
        for (THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext)
            n += h->nLayer == 4093 && h->bPlot;
        return n;
    }
    void ProtectedSoilLayer() {
        TDwaDelaunayList& layer = Lux.SoilList().GetItems(Lux.SoilList().Emplace());
        layer.Emplace();
        layer.GetAttr(0).IsLandXML = true;
        layer.GetAttr(0).Desc = "SoilLayer1";
    }
    TUndoManager& Undo() { return *Win->GetUndoList(); }
    // A point figure on the surface's source layer.
    void HeightPoint(const TPointX& at) {
        auto* q = dovtest::NewRecord<TPointX>();
        *q = at;
        THeader* h = AddFigure(0, BREL_POINTZ, q, 5);
        h->bPlot = true;
        h->nAllowZ = 2;
        h->HeaderID = p_->ID_Current++;
    }
    // A grid of ni x nj height points, unevenly placed and high, and the
    // points of the drawing's point figures in drawing order.
    std::vector<TPointX*> HeightPointGrid(int ni, int nj) {
        for (int i = 0; i < ni; ++i)
            for (int j = 0; j < nj; ++j)
                HeightPoint(
                    TPointX(40 + i * 7.5 + (i * j % 7) * 0.3, j * 9.0 + (i + j) % 5 * 0.4, 3 + (i * j) % 11));
        std::vector<TPointX*> points;
        for (THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_POINTZ)
                points.push_back(static_cast<TPointX*>(h->lpData));
        return points;
    }

    // The drawing is the one dumped as want, up to the first line that
    // differs. The device rectangles the plot keeps (in brackets) follow
    // what was drawn since, not the drawing: they are left out.
    void ExpectDrawing(const std::string& want) {
        const auto drawn = [](std::string l) {
            const size_t open = l.find(" ["), close = l.find(']', open);
            if (open != std::string::npos && close != std::string::npos)
                l.erase(open, close - open + 1);
            return l;
        };
        std::istringstream got(DrawingDump(p_, false)), wanted(want);
        std::string a, b;
        for (int line = 1;; ++line) {
            const bool moreA = bool(std::getline(got, a)), moreB = bool(std::getline(wanted, b));
            if (!moreA && !moreB)
                break;
            ASSERT_EQ(drawn(a), drawn(b)) << "line " << line;
        }
    }
    static std::vector<uint8_t> SurfaceBytes(const TDwaDelaunayList& l) {
        TMemoryStream s;
        l.SaveToStream(s);
        return s.Bytes();
    }

    TLuxFile Lux;
    std::shared_ptr<TEditWindow> Win;
    std::vector<std::string> Asked, Told;
    bool Answer = true;
};

} // namespace

TEST_F(SurfaceCommandsTest, RebuildKeepsTheNameAndIsOneUndoStep) {
    ASSERT_TRUE(MakeTinCommand(*Win));
    ASSERT_EQ(Lux.MeshList().Count(), 1);
    const int faces = Faces();
    ASSERT_GT(faces, 0);
    EXPECT_EQ(Undo().Count(), 1);
    EXPECT_TRUE(Asked.empty()) << "nothing to replace yet";
    Lux.MeshList().GetAttr(0).Name = "原地盤";

    Answer = false;
    EXPECT_FALSE(MakeTinCommand(*Win));
    EXPECT_EQ(Undo().Count(), 1) << "No changes nothing";
    Answer = true;
    ASSERT_TRUE(MakeTinCommand(*Win));
    ASSERT_EQ(Asked.back(), "現在の面データを破棄して、再作成を実行しますか？");
    EXPECT_EQ(Lux.MeshList().GetAttr(0).Name, "原地盤");
    EXPECT_EQ(Faces(), faces);
    EXPECT_EQ(Undo().Count(), 2) << "the rebuild is one step";
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Lux.MeshList().Count(), 1) << "one undo: the first TIN again";
    EXPECT_EQ(Faces(), faces);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Lux.MeshList().Count(), 0);
    EXPECT_EQ(Faces(), 0);
}

namespace {

// Every figure of the drawing (records, numbers unless left out,
// rectangles, points) and every list of its area index by figure, as text.
std::string DrawingDump(TPlotCtl* p, bool numbers) {
    std::ostringstream o;
    o << std::hexfloat;
    std::unordered_map<const THeader*, std::string> name;
    int n = 0;
    std::function<void(const THeader*, const std::string&)> figure = [&](const THeader* h,
                                                                         const std::string& id) {
        name[h] = id;
        o << id << " t" << h->nType << " l" << h->nLayer << " c" << h->nColor << " #"
          << (numbers ? h->HeaderID : 0) << " p" << h->PlotID << " " << int(h->bPlot) << " z" << h->nAllowZ;
        for (const TPointD& c : h->dRect)
            o << " " << c.dX << "," << c.dY;
        const gdi::TGdiRect r = TDeviceRectKeeper::Kept(*h);
        o << " [" << r.left << " " << r.top << " " << r.right << " " << r.bottom << "]";
        // Every byte of the record besides: its links as whether they are
        // set, its kept device rectangle as read above.
        uint8_t bytes[sizeof(THeader)];
        std::memcpy(bytes, h, sizeof(THeader));
        for (const size_t at :
             {offsetof(THeader, lpData), offsetof(THeader, lpNext), offsetof(THeader, lpParent),
              offsetof(THeader, lpSubHeader), offsetof(THeader, lpParentHeader),
              offsetof(THeader, OrgSxfShape), offsetof(THeader, SFigLocList)}) {
            uintptr_t link = 0;
            std::memcpy(&link, bytes + at, sizeof link);
            link = link != 0;
            std::memcpy(bytes + at, &link, sizeof link);
        }
        if (!numbers)
            std::memset(bytes + offsetof(THeader, HeaderID), 0, sizeof(uint32_t));
        std::memset(bytes + offsetof(THeader, iRect), 0, sizeof(TKeptDeviceRect));
        o << " h";
        for (const uint8_t b : bytes)
            o << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
        if (h->lpData && (h->nType == BREL_POLYGON || h->nType == BREL_POLYLINE)) {
            const auto* pl = static_cast<const TPolyLine*>(h->lpData);
            for (int32_t k = 0; k < pl->nN; ++k)
                o << " " << pl->lpPoint[k].dX << "," << pl->lpPoint[k].dY << "," << pl->lpPoint[k].dZ;
        } else if (h->lpData && h->nType == BREL_POINTZ) {
            const auto* q = static_cast<const TPointX*>(h->lpData);
            o << " " << q->dX << "," << q->dY << "," << q->dZ;
        }
        o << "\n";
        int k = 0;
        for (const THeader* sub = h->lpSubHeader; sub; sub = sub->lpNext)
            figure(sub, id + "." + std::to_string(k++));
    };
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            figure(h, std::to_string(n++));
    auto list = [&](const char* what, const THeaderArea& a) {
        o << what;
        for (const THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
            o << " " << (name.count(c->lpHead) ? name[c->lpHead] : std::string("freed"));
        o << "\n";
    };
    o << "range " << p->nRangeFlg << " grid " << AreaGridCount(p) << "\n";
    if (p->AreaHed)
        for (const auto& col : *p->AreaHed)
            for (const THeaderArea& cell : col) {
                o << cell.dRect[0].dX << "," << cell.dRect[0].dY << " ";
                list("cell", cell);
            }
    list("out", p->outHed);
    list("mm", p->mmHed);
    return o.str();
}

// The same, with the raster list by figure position.
std::string DrawingAndRastersDump(TPlotCtl* p) {
    std::string d = DrawingDump(p);
    std::unordered_map<const THeader*, int> at;
    int n = 0;
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            at[h] = n++;
    d += "rasters";
    if (const TDibDataList* rasters = p->DibDataList)
        for (const THeader* h : *rasters)
            d += at.count(h) ? " " + std::to_string(at[h]) : std::string(" freed");
    return d;
}

// Whether every figure the area index lists is a live one of the drawing.
bool IndexHoldsOnlyLiveFigures(TPlotCtl* p) {
    std::unordered_set<const THeader*> live;
    std::function<void(const THeader*)> add = [&](const THeader* h) {
        live.insert(h);
        for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
            add(s);
    };
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (const THeader* h = b->lpTop; h; h = h->lpNext)
            add(h);
    auto ok = [&](const THeaderArea& a) {
        for (const THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
            if (!live.count(c->lpHead))
                return false;
        return true;
    };
    if (p->AreaHed)
        for (const auto& col : *p->AreaHed)
            for (const THeaderArea& cell : col)
                if (!ok(cell))
                    return false;
    return ok(p->outHed) && ok(p->mmHed);
}

// What the rebuild stands for, from the drawing's next number as it was:
// the surfaces and their figures removed, a pass, the build from layer 5,
// the soil layers, the surface layers shown, a pass.
bool RemoveAndBuild(TEditWindow& w, TLuxFile& lux, uint32_t ids) {
    TPlotCtl* p = w.GetPlotCtl();
    p->ID_Current = ids;
    ClearTin(&w);
    w.UpdateDRect();
    TMakeMeshInfoRec info;
    TMakeMeshLayerInfo l;
    l.FLayerNo = 5;
    info.FLayerInfo = {l};
    if (!MakeTinFromDrawing(&w, true, info, {}))
        return false;
    TLuSoilItemList soils;
    soils.RebuildSoilLayers(lux.MeshList(), lux.SoilList());
    for (int no : {4093, 4090})
        p->lpLayer[no]->bVisible = -1;
    SetSurfaceShowBit(w, kShowSurface, true);
    w.UpdateDRect();
    return true;
}

} // namespace

// The rebuild makes one rectangle pass where it made four: the drawing it
// leaves (figures, numbers, rectangles, the area index) is the one the
// removal, its pass, a second pass, the build with its registration and a
// last pass leave. Enough height points for a registration that renews
// the whole drawing, and the surface's own figures in the index before.
TEST_F(SurfaceCommandsTest, RebuildLeavesTheDrawingOfAPassAfterEveryStep) {
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 45; ++j)
            HeightPoint(
                TPointX(40 + i * 7.5 + (i * j % 7) * 0.3, j * 9.0 + (i + j) % 5 * 0.4, 3 + (i * j) % 11));
    ASSERT_TRUE(MakeTinCommand(*Win));
    ASSERT_GT(Faces(), 4096);
    bool checked = false;
    SurfaceDialogServices().TinDeleted = [&](TEditWindow&) {
        checked = true;
        EXPECT_TRUE(IndexHoldsOnlyLiveFigures(p_)) << "freed figures wait in the index";
    };
    const uint32_t ids = p_->ID_Current;
    ASSERT_TRUE(MakeTinCommand(*Win));
    EXPECT_TRUE(checked);
    const std::string rebuilt = DrawingDump(p_);

    // The same from the same drawing, a pass after every step.
    SurfaceDialogServices().TinDeleted = nullptr;
    ASSERT_TRUE(RemoveAndBuild(*Win, Lux, ids));
    EXPECT_EQ(rebuilt, DrawingDump(p_));
}

// After the points move, the rebuild's surface figures take the new faces
// in place: the drawing it leaves (figures, numbers, rectangles, the area
// index) is that of removing the old figures and building afresh, with as
// many faces as before, fewer (points merged within the tolerance) or more
// (parted again), with a point past the drawing's edge, and with the
// block's current figure among the old ones (one a new face takes, or one
// beyond the new faces). The area index's entries take
// the new faces in place, or where the surface's extent shrinks within the
// drawing's (the grid changes) the index is refilled.
// Undo brings back the drawing before the rebuild, redo the rebuilt one
// (figure by figure; the figures they make again take new numbers).
TEST_F(SurfaceCommandsTest, RebuildAfterPointsMovedLeavesTheDrawingOfARemovalAndABuild) {
    const std::vector<TPointX*> points = HeightPointGrid(60, 45);
    ASSERT_TRUE(MakeTinCommand(*Win));
    ASSERT_GT(Faces(), 4096);
    const auto lastSurfaceFigure = [&] {
        THeader* last = nullptr;
        for (THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext)
            if (h->nLayer == 4093)
                last = h;
        return last;
    };
    // Where the block's current figure stands in it (-1: none).
    const auto currentAt = [&] {
        int n = 0;
        for (const THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext, ++n)
            if (h == p_->lpTopBlock->lpCurrent)
                return n;
        return -1;
    };
    struct TCase {
        const char* name;
        std::function<void()> move;
        int faces; // the face count against the last one: -1 fewer, 1 more, 0 either
        // Whether the area index is refilled (its grid changes with the
        // drawing's extent) rather than renewed in place.
        bool refill;
    };
    const std::vector<TCase> cases = {
        {"every point moved",
         [&] {
             for (size_t k = 0; k < points.size(); ++k) {
                 points[k]->dX += 0.05 + (k % 3) * 0.01;
                 points[k]->dY -= 0.02 * (k % 5);
             }
         },
         0, true},
        {"two points merge",
         [&] {
             *points[700] = *points[701];
             points[700]->dX += 0.0004;
             points[700]->dZ += 1;
         },
         -1, false},
        {"they part again", [&] { points[700]->dX += 2.5; }, 1, false},
        // The point's own figure widens the drawing before the rebuild.
        {"a point past the drawing's edge", [&] { points[0]->dX -= 75; }, 0, false},
        {"current figure on a surface figure",
         [&] {
             p_->lpTopBlock->lpCurrent = lastSurfaceFigure();
             for (TPointX* q : points)
                 q->dY += 0.125;
         },
         0, false},
        // The last old figure is one beyond the new faces.
        {"current figure on the last surface figure, fewer faces",
         [&] {
             p_->lpTopBlock->lpCurrent = lastSurfaceFigure();
             *points[900] = *points[901];
             points[900]->dX += 0.0004;
         },
         -1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int facesBefore = Faces();
        c.move();
        Win->UpdateDRect();
        const std::string before = DrawingDump(p_, false);
        const uint32_t ids = p_->ID_Current;
        const uint64_t edits = ChainEditCount();
        const uint64_t refills = GetRectPassStats().Refills;
        const bool hadCurrent = currentAt() >= 0;
        ASSERT_TRUE(MakeTinCommand(*Win));
        EXPECT_EQ(currentAt() >= 0, hadCurrent) << "the block's current figure lost or left on a freed one";
        EXPECT_GT(ChainEditCount(), edits) << "the relinked surface figures are not told to the next redraw";
        EXPECT_EQ(GetRectPassStats().Refills - refills, c.refill ? 1u : 0u) << "refills of the area index";
        if (c.faces != 0) {
            EXPECT_EQ((Faces() > facesBefore) - (Faces() < facesBefore), c.faces);
        }
        EXPECT_TRUE(IndexHoldsOnlyLiveFigures(p_));
        const std::string rebuilt = DrawingDump(p_), rebuiltFigures = DrawingDump(p_, false);
        const int current = currentAt();

        ASSERT_TRUE(Win->UndoCommand());
        EXPECT_EQ(before, DrawingDump(p_, false)) << "undo";
        ASSERT_TRUE(Win->RedoCommand());
        EXPECT_EQ(rebuiltFigures, DrawingDump(p_, false)) << "redo";

        // The same rebuild as a removal and a build, each with its pass.
        ASSERT_TRUE(Win->UndoCommand());
        ASSERT_TRUE(RemoveAndBuild(*Win, Lux, ids));
        EXPECT_EQ(rebuilt, DrawingDump(p_));
        EXPECT_EQ(currentAt(), current);
    }
}

// The rebuild's and the removal's passes renew from the last refill what a
// refill would change (the surface figures' rectangles and entries after
// the others'), keeping the rest of the index. Over a row of edits, made
// once as the commands leave them and once with a full pass after each, the
// drawing (figures, rectangles, the area index) and the raster list are the
// same; where the index can vouch for them no refill runs, and where it
// cannot (the grid changes, a later block holds figures) the full pass does.
TEST_F(SurfaceCommandsTest, EditedPassesLeaveTheDrawingOfAFullPass) {
    const auto dump = [&] { return DrawingAndRastersDump(p_); };
    const auto figure = [&](int32_t block, uint32_t type, void* data, uint16_t layer) {
        THeader* h = AddFigure(block, type, data, layer);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    };
    const auto line = [&](int32_t block, uint16_t layer, double x0, double y0, double x1, double y1) {
        figure(block, BREL_POLYLINE, NewPolyLine({{x0, y0, 0}, {x1, y1, 0}}), layer);
    };
    const auto others = [&] {
        auto* t = dovtest::NewRecord<TText>();
        t->lpStr = BrelStrAlloc(AnsiString("T"));
        t->nLen[0] = 1;
        t->dX = 100;
        t->dY = 200;
        t->dHeight = 3;
        figure(0, BREL_TEXT, t, 3);
        // A polyline across many cells, cut into pieces.
        figure(0, BREL_POLYLINE, NewPolyLine({{40, 0, 0}, {480, 20, 0}, {60, 400, 0}, {470, 390, 0}}), 3);
        THeader* r = figure(0, BREL_DIBDATA, nullptr, 3);
        TKelDibz d;
        d.SetZOrder(1);
        SetFigureDibz(r, d);
        Win->UpdateDRect();
    };
    // A height point in the middle of the block.
    const auto point = [&] {
        THeader* h = p_->lpTopBlock->lpTop;
        for (int n = 0; h && (n < 1000 || h->nType != BREL_POINTZ); h = h->lpNext)
            ++n;
        return h;
    };
    struct TStep {
        const char* name;
        std::function<bool()> run;
        bool mayRefill;
    };
    const std::vector<TStep> steps = {
        {"build", [&] { return MakeTinCommand(*Win); }, true},
        {"rebuild", [&] { return MakeTinCommand(*Win); }, false},
        {"undo", [&] { return Win->UndoCommand(); }, true},
        {"redo", [&] { return Win->RedoCommand(); }, true},
        {"rebuild after redo", [&] { return MakeTinCommand(*Win); }, false},
        {"other figures", [&] { return others(), true; }, true},
        {"rebuild with other figures", [&] { return MakeTinCommand(*Win); }, false},
        {"rebuild again", [&] { return MakeTinCommand(*Win); }, false},
        {"a height changes",
         [&] { return static_cast<TPointX*>(point()->lpData)->dZ += 2, Win->UpdateDRect(), true; }, true},
        {"rebuild, new heights", [&] { return MakeTinCommand(*Win); }, false},
        {"a point moves", [&] { return Win->MoveHeader(point(), 0.6, 0.3) && (Win->UpdateDRect(), true); },
         true},
        {"rebuild, new plan", [&] { return MakeTinCommand(*Win); }, false},
        {"removal", [&] { return DeleteTinCommand(*Win); }, false},
        {"build after removal", [&] { return MakeTinCommand(*Win); }, false},
        {"surface figure far out",
         [&] { return line(0, 4093, 5000, 6000, 5001, 6001), Win->UpdateDRect(), true; }, true},
        {"rebuild, grid shrinks", [&] { return MakeTinCommand(*Win); }, true},
        {"later block",
         [&] {
             if (!brelAddBlock_mem(p_, 7, "b", 0))
                 return false;
             line(7, 3, 10, 10, 20, 20);
             Win->UpdateDRect();
             return true;
         },
         true},
        {"rebuild before a later block's figure", [&] { return MakeTinCommand(*Win); }, true},
    };
    const auto drawing = [&] {
        TSetLayer l{};
        l.nNo = 3;
        l.bVisible = -1;
        brelAddSetLayer(p_, 3, &l);
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 45; ++j)
                HeightPoint(
                    TPointX(40 + i * 7.5 + (i * j % 7) * 0.3, j * 9.0 + (i + j) % 5 * 0.4, 3 + (i * j) % 11));
    };
    // As the commands leave it.
    drawing();
    std::vector<std::string> left;
    for (const TStep& st : steps) {
        const uint64_t refills = GetRectPassStats().Refills;
        ASSERT_TRUE(st.run()) << st.name;
        if (!st.mayRefill)
            EXPECT_EQ(GetRectPassStats().Refills, refills) << st.name;
        left.push_back(dump());
    }
    ASSERT_GT(Faces(), 4096) << "the surface figures are registered all at once";
    // The same drawing afresh, a full pass after every step.
    TearDown();
    SetUp();
    drawing();
    for (size_t k = 0; k < steps.size(); ++k) {
        ASSERT_TRUE(steps[k].run()) << steps[k].name;
        Win->UpdateDRect();
        EXPECT_EQ(left[k], dump()) << steps[k].name;
    }
}

// The removal empties the area index before it frees the surface figures
// and leaves the drawing that taking out only the surface figures (from the
// cells and the raster list) leaves after the pass. A raster on the surface
// layer and one beside it.
TEST_F(SurfaceCommandsTest, RemovalLeavesTheDrawingOfTakingOutOnlyTheSurfaceFigures) {
    for (int i = 0; i < 12; ++i)
        HeightPoint(TPointX(3 + i * 2.5, 4 + (i * 7 % 5) * 5.0, 2 + i % 3));
    auto raster = [&](uint16_t layer, uint8_t z) {
        THeader* h = brelAddHeader_mem(p_, 0);
        h->nType = BREL_DIBDATA;
        h->bPlot = true;
        h->nLayer = layer;
        h->HeaderID = p_->ID_Current++;
        TKelDibz d;
        d.SetZOrder(z);
        SetFigureDibz(h, d);
    };
    raster(5, 1);
    auto dump = [&] { return DrawingAndRastersDump(p_); };
    auto build = [&] {
        ASSERT_TRUE(MakeTinCommand(*Win));
        ASSERT_GT(Faces(), 0);
        raster(4093, 2);
        Win->UpdateDRect();
        const TDibDataList* rasters = p_->DibDataList;
        ASSERT_NE(rasters, nullptr);
        ASSERT_EQ(rasters->size(), 2u);
    };
    const uint32_t ids = p_->ID_Current;
    build();
    bool checked = false;
    SurfaceDialogServices().TinDeleted = [&](TEditWindow&) {
        checked = true;
        EXPECT_TRUE(IndexHoldsOnlyLiveFigures(p_)) << "freed figures wait in the index";
        const TDibDataList* rasters = p_->DibDataList;
        EXPECT_EQ(rasters->size(), 1u) << "a freed raster waits in the raster list";
    };
    ASSERT_TRUE(DeleteTinCommand(*Win));
    EXPECT_TRUE(checked);
    const std::string removed = dump();

    // The same drawing again, its surface figures taken out one by one.
    SurfaceDialogServices().TinDeleted = nullptr;
    p_->ID_Current = ids;
    build();
    Lux.MeshList().Clear();
    Lux.SoilList().Clear();
    RemoveLayerFiguresFromIndex(p_, {4093});
    ClearTinPlotHeaders(*p_);
    Win->UpdateDRect();
    EXPECT_EQ(removed, dump());
}

TEST_F(SurfaceCommandsTest, ProtectedSoilLayersBlockOutsideDebugAndAskInIt) {
    ASSERT_TRUE(MakeTinCommand(*Win));
    ProtectedSoilLayer();
    const int steps = Undo().Count();
    EXPECT_FALSE(MakeTinCommand(*Win));
    EXPECT_FALSE(DeleteTinCommand(*Win));
    EXPECT_FALSE(OffsetCopyTinCommand(*Win));
    const std::vector<std::string> told = {kLandXmlRebuildMsg, kLandXmlDeleteMsg, kLandXmlSoilMsg};
    EXPECT_EQ(Told, told);
    EXPECT_EQ(Undo().Count(), steps);
    EXPECT_EQ(Lux.SoilList().Count(), 1);

    TBrelStyle debug;
    debug.set(size_t(kStyleDebug));
    Win->SetStyle(debug);
    Answer = false;
    EXPECT_FALSE(DeleteTinCommand(*Win));
    EXPECT_EQ(Asked.back(), std::string(kLandXmlDeleteMsg) + "\r\rJ-LandXMLの地層境界面を削除しますか？");
    EXPECT_EQ(Lux.SoilList().Count(), 1) << "No keeps everything";
    EXPECT_EQ(Lux.MeshList().Count(), 1);
    Answer = true;
    EXPECT_TRUE(DeleteTinCommand(*Win));
    EXPECT_EQ(Lux.SoilList().Count(), 0);
    EXPECT_EQ(Lux.MeshList().Count(), 0);
    EXPECT_EQ(Faces(), 0);
}

TEST_F(SurfaceCommandsTest, ContoursNeedSurfacesAndRecordNoUndo) {
    SurfaceDialogServices().ContourSettings = [](TEditWindow&, TMakeContourInfo&, bool& applied,
                                                 int32_t help) {
        EXPECT_EQ(help, 55500);
        applied = true;
        return false;
    };
    EXPECT_FALSE(MakeContourCommand(*Win));
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], "等高線データを作成するには、予め面データの作成を実行して下さい");
    EXPECT_FALSE(Win->Modified());

    // Faces without a TIN pass the check.
    ASSERT_TRUE(MakeTinCommand(*Win));
    Lux.MeshList().Clear();
    Win->SetModified(false);
    EXPECT_FALSE(MakeContourCommand(*Win));
    EXPECT_TRUE(Win->Modified()) << "applied settings mark the window";
    EXPECT_EQ(Told.size(), 1u);

    const int steps = Undo().Count();
    auto* l = dovtest::NewRecord<TLine>();
    AddFigure(0, BREL_LINE, l, 4091)->bPlot = true;
    ASSERT_TRUE(WindowHasContours(*Win));
    ASSERT_TRUE(DeleteContourCommand(*Win));
    EXPECT_EQ(Asked.back(), "等高線データを削除してよろしいですか？");
    EXPECT_FALSE(WindowHasContours(*Win));
    EXPECT_EQ(Undo().Count(), steps) << "contours are not undone";
}

TEST_F(SurfaceCommandsTest, SystemLayersTakeTheLineStyleColours) {
    EXPECT_FALSE(ApplySystemLayerColours(*Win)) << "only in the debug and height-tool styles";
    TBrelStyle lu;
    lu.set(size_t(kStyleLuFunctions));
    Win->SetStyle(lu);
    for (int no : {4088, 4093})
        p_->lpLayer[no]->nColor = -5;
    EXPECT_TRUE(ApplySystemLayerColours(*Win));
    EXPECT_EQ(p_->lpLayer[4088]->nColor, GetHeightColorEntry(14).nColorNo);
    EXPECT_EQ(p_->lpLayer[4093]->nColor, GetHeightColorEntry(12).nColorNo);
    EXPECT_EQ(p_->lpLayer[4090]->nColor, GetHeightColorEntry(16).nColorNo);
    EXPECT_TRUE(Win->Modified());
    EXPECT_FALSE(ApplySystemLayerColours(*Win)) << "nothing left to change";
}

TEST_F(SurfaceCommandsTest, PhotosDeletedByNumberAfterTheQuestion) {
    THeader* a = test::AddPhotoFigure(p_, 1);
    THeader* b = test::AddPhotoFigure(p_, 2);
    THeader* c = test::AddPhotoFigure(p_, 3);
    (void)a, (void)c;
    std::vector<int32_t> offered;
    SurfaceDialogServices().ChoosePhotos = [&](TEditWindow&, int32_t count, int32_t help) {
        EXPECT_EQ(help, 16200);
        offered.push_back(count);
        return std::vector<int32_t>{2, 0};
    };
    int deletedNotices = 0;
    SurfaceDialogServices().RasterDeleted = [&](TEditWindow&) { ++deletedNotices; };
    Answer = false;
    EXPECT_FALSE(RemovePhotos(*Win));
    EXPECT_EQ(Asked.back(), "航空写真を削除してよろしいですか？");
    Answer = true;
    const int32_t steps = Undo().Count();
    ASSERT_TRUE(RemovePhotos(*Win));
    EXPECT_EQ(offered, (std::vector<int32_t>{3, 3}));
    std::vector<THeader*> left;
    for (THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext)
        if (h->nType == BREL_DIBDATA)
            left.push_back(h);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], b) << "photos 0 and 2 went, the middle one stays";
    EXPECT_EQ(deletedNotices, 1);
    EXPECT_EQ(Undo().Count(), steps) << "no undo item";
    EXPECT_TRUE(Win->Modified());

    // One photo outside the debug style: no choice dialog.
    offered.clear();
    ASSERT_TRUE(RemovePhotos(*Win));
    EXPECT_TRUE(offered.empty());
    EXPECT_FALSE(RemovePhotos(*Win)) << "none left";
}

TEST_F(SurfaceCommandsTest, RaisedPhotosLeaveTheFrontToNewOnes) {
    THeader* a = test::AddPhotoFigure(p_, 0);
    THeader* b = test::AddPhotoFigure(p_, 4);
    RaisePhotoZOrder(*Win);
    EXPECT_EQ(FigureDibz(a)->ZOrder(), 1);
    EXPECT_EQ(FigureDibz(b)->ZOrder(), 5);
}

// Undo, redo and undo again of a rebuild over moved points bring back each
// surface as it was, byte for byte, and the drawing that goes with it (the
// points themselves put where they stood at each build).
TEST_F(SurfaceCommandsTest, RebuildUndoRedoUndoRestoresEachSurfaceExactly) {
    const std::vector<TPointX*> points = HeightPointGrid(40, 30);
    std::vector<TPointX> before, after;
    for (const TPointX* q : points) {
        before.push_back(*q);
        after.push_back(TPointX(q->dX + 0.07, q->dY, q->dZ + 0.5));
    }
    const auto place = [&](const std::vector<TPointX>& at) {
        for (size_t k = 0; k < points.size(); ++k)
            *points[k] = at[k];
    };
    const auto surface = [&] { return SurfaceBytes(Lux.MeshList()); };
    ASSERT_TRUE(MakeTinCommand(*Win));
    const std::vector<uint8_t> first = surface();
    const std::string firstDrawing = DrawingDump(p_, false);
    ASSERT_GT(Faces(), 1000);
    place(after);
    ASSERT_TRUE(MakeTinCommand(*Win));
    const std::vector<uint8_t> second = surface();
    const std::string secondDrawing = DrawingDump(p_, false);
    ASSERT_NE(second, first);
    struct TStep {
        const char* name;
        bool undo;
        const std::vector<TPointX>& points;
        const std::vector<uint8_t>& surface;
        const std::string& drawing;
    };
    const TStep steps[] = {{"undo", true, before, first, firstDrawing},
                           {"redo", false, after, second, secondDrawing},
                           {"undo after the redo", true, before, first, firstDrawing}};
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.name);
        place(s.points);
        ASSERT_TRUE(s.undo ? Win->UndoCommand() : Win->RedoCommand());
        EXPECT_TRUE(surface() == s.surface);
        ExpectDrawing(s.drawing);
        if (HasFatalFailure())
            return;
    }
}

// Undo, redo and undo again of a removal bring back the surface byte for
// byte and the drawing with it.
TEST_F(SurfaceCommandsTest, RemovalUndoRedoUndoRestoresTheSurfaceExactly) {
    HeightPointGrid(30, 20);
    const auto bytes = SurfaceBytes;
    ASSERT_TRUE(MakeTinCommand(*Win));
    const std::vector<uint8_t> built = bytes(Lux.MeshList());
    const std::string builtDrawing = DrawingDump(p_, false);
    ASSERT_GT(Faces(), 500);
    ASSERT_TRUE(DeleteTinCommand(*Win));
    ASSERT_EQ(Lux.MeshList().Count(), 0);
    const std::vector<uint8_t> removed = bytes(Lux.MeshList());
    const std::string removedDrawing = DrawingDump(p_, false);
    struct TStep {
        const char* name;
        bool undo;
        const std::vector<uint8_t>& surface;
        const std::string& drawing;
    };
    const TStep steps[] = {{"undo", true, built, builtDrawing},
                           {"redo", false, removed, removedDrawing},
                           {"undo after the redo", true, built, builtDrawing}};
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.undo ? Win->UndoCommand() : Win->RedoCommand());
        EXPECT_TRUE(bytes(Lux.MeshList()) == s.surface);
        ExpectDrawing(s.drawing);
        if (HasFatalFailure())
            return;
    }
}

// With a history that keeps no item the surface commands still build,
// rebuild and remove (the item they record is dropped at once).
TEST_F(SurfaceCommandsTest, SurfaceCommandsRunWhenTheHistoryKeepsNoItem) {
    HeightPointGrid(12, 10);
    Undo().SetMaxCount(0);
    struct TStep {
        const char* name;
        std::function<bool()> run;
        int surfaces;
    };
    const TStep steps[] = {{"build", [&] { return MakeTinCommand(*Win); }, 1},
                           {"rebuild", [&] { return MakeTinCommand(*Win); }, 1},
                           {"removal", [&] { return DeleteTinCommand(*Win); }, 0},
                           {"build after removal", [&] { return MakeTinCommand(*Win); }, 1}};
    for (const TStep& s : steps) {
        ASSERT_TRUE(s.run()) << s.name;
        EXPECT_EQ(Lux.MeshList().Count(), s.surfaces) << s.name;
        EXPECT_EQ(Undo().Count(), 0) << s.name;
        EXPECT_EQ(Faces() > 0, s.surfaces > 0) << s.name;
    }
}

// Three builds over moved points, then undo and redo through all of them:
// each step brings back each state's surface byte for byte and its drawing.
TEST_F(SurfaceCommandsTest, SurfacesOfEveryStateComeBackThroughUndoAndRedo) {
    const std::vector<TPointX*> points = HeightPointGrid(25, 20);
    std::vector<std::vector<TPointX>> at(3);
    for (const TPointX* q : points)
        for (size_t k = 0; k < at.size(); ++k)
            at[k].push_back(TPointX(q->dX + 0.11 * double(k), q->dY - 0.05 * double(k), q->dZ + double(k)));
    const auto place = [&](size_t k) {
        for (size_t i = 0; i < points.size(); ++i)
            *points[i] = at[k][i];
    };
    const auto bytes = [&] { return SurfaceBytes(Lux.MeshList()); };
    std::vector<std::vector<uint8_t>> surface;
    std::vector<std::string> drawing;
    for (size_t k = 0; k < at.size(); ++k) {
        place(k);
        ASSERT_TRUE(MakeTinCommand(*Win));
        surface.push_back(bytes());
        drawing.push_back(DrawingDump(p_, false));
    }
    ASSERT_NE(surface[0], surface[1]);
    ASSERT_NE(surface[1], surface[2]);
    const struct {
        bool undo;
        size_t state;
    } steps[] = {{true, 1}, {true, 0}, {false, 1}, {false, 2}, {true, 1}, {true, 0}, {false, 1}};
    for (size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        place(steps[s].state);
        ASSERT_TRUE(steps[s].undo ? Win->UndoCommand() : Win->RedoCommand());
        EXPECT_TRUE(bytes() == surface[steps[s].state]);
        ExpectDrawing(drawing[steps[s].state]);
        if (HasFatalFailure())
            return;
    }
}
