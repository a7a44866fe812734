/*
 * Checks the figures a drawing gets from surfaces, that is triangles and contours with height
 * labels, and the removal of photos from it. TDrawing links blocks and headers by hand, and
 * TRecordingWindow gives the figure code access to that drawing, placing texts in it and counting
 * registered figures. Surfaces go into a TLuxFile, a maker call turns them into headers in block
 * 0, and the tests then walk that block's chain. The last test adds the noted tail, which spares
 * the renewal a walk of its own while the chains are unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include <cstring>
#include <memory>
#include <new>

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/MeshMaking.h"
#include "engine/tin/TinFigures.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// Owns the plot control and the blocks and figures linked into it, so a figure taken out of a
// chain has to be freed by hand. Add and Figures need a block that exists, here 0 or 3.
struct TDrawing {
    TPlotCtl* P = NewPlotCtl();
    TDrawing() {
        for (int no : {0, 3}) {
            TBlock* b = NewBlock();
            b->nBlock = no;
            (P->lpLastBlock ? P->lpLastBlock->lpNext : P->lpTopBlock) = b;
            P->lpLastBlock = b;
        }
    }
    ~TDrawing() { DeletePlotCtl(P); }
    THeader* Add(int block, uint32_t type, uint16_t layer) {
        TBlock* b = FindBlockByNo(P, block);
        THeader* h = NewHeader();
        h->nType = type;
        h->nLayer = layer;
        h->HeaderID = P->ID_Current++;
        h->lpParent = b;
        (b->lpLast ? b->lpLast->lpNext : b->lpTop) = h;
        b->lpLast = h;
        return h;
    }
    std::vector<THeader*> Figures(int block) const {
        std::vector<THeader*> v;
        for (THeader* h = FindBlockByNo(P, block)->lpTop; h; h = h->lpNext)
            v.push_back(h);
        return v;
    }
};

// The edit window as a recorder: texts are placed in block 0 as the window
// would, and every call is noted.
struct TRecordingWindow : IBrelInterface {
    TDrawing* D;
    TLuxFile* Lux;
    std::vector<std::string> Calls;
    std::vector<std::string> Texts;
    size_t Registered = 0;
    TRecordingWindow(TDrawing* d, TLuxFile* l) : D(d), Lux(l) {}
    void ShowGuideMes(unsigned) override { Calls.push_back("ShowGuideMes"); }
    void UpdateDRect() override { Calls.push_back("UpdateDRect"); }
    void AllRedraw() override { Calls.push_back("AllRedraw"); }
    void* GetHWND() override { return nullptr; }
    TPlotCtl* GetPlotCtl() override { return D->P; }
    TLuxFile* GetLux() override { return Lux; }
    TMgrCtrl* GetGrCtl() override { return nullptr; }
    bool GetViewAngle(TSetViewAngle&) override { return false; }
    // The text gets layer 0 here. The contour test counts labels on LU_HICN_HTXT, so the contour
    // code has to set the layer on the header it gets back.
    THeader* MakeText(double, double, double, double, uint32_t, const AnsiString& AText, int32_t,
                      int32_t ABlock, int32_t) override {
        Texts.push_back(AText.bytes());
        return D->Add(ABlock, BREL_TEXT, 0);
    }
    void RegisterFigures(const std::vector<THeader*>& A) override { Registered += A.size(); }
};

} // namespace

TEST(TinFigures, TrianglesOfAllMeshesGoToBlockZeroInMeshOrder) {
    TestDir();
    TDrawing d;
    d.Add(0, BREL_LINE, 5);
    TLuxFile lux;
    Lattice(lux.MeshList().GetItems(lux.MeshList().Emplace()), 2, 10, [](double, double) { return 1.0; });
    Lattice(lux.MeshList().GetItems(lux.MeshList().Emplace()), 3, 10, [](double, double) { return 2.0; });
    TRecordingWindow w(&d, &lux);
    EXPECT_FALSE(HasTinData(nullptr));
    ASSERT_TRUE(MakeTinPlotHeaders(&w));
    const auto figs = d.Figures(0);
    // One line was there before, and lattices of 2 and 3 points a side give 2 and 8 faces. Figures
    // 1 and 2 are thus the first mesh at height 1.0, and 3 to 10 the second at 2.0.
    ASSERT_EQ(figs.size(), 1u + 2 + 8);
    EXPECT_EQ(w.Registered, 10u);
    // The surface figures are numbered like every other figure of the drawing.
    std::set<uint32_t> ids;
    for (THeader* f : figs)
        ids.insert(uint32_t(f->HeaderID));
    EXPECT_EQ(ids.size(), figs.size());
    for (size_t i = 1; i < figs.size(); ++i) {
        const THeader h = *figs[i]; // packed: compared by value
        EXPECT_EQ(uint32_t(h.nType), BREL_POLYGON);
        EXPECT_EQ(int(h.nLayer), LU_TIN);
        EXPECT_EQ(int(h.nColor), 256);
        EXPECT_EQ(int(h.nAllowZ), 2);
        const auto* pl = static_cast<const TPolyLine*>(figs[i]->lpData);
        ASSERT_EQ(pl->nN, 4);
        EXPECT_EQ(pl->lpPoint[0], pl->lpPoint[3]);
        EXPECT_EQ(double(pl->lpPoint[0].dZ), i <= 2 ? 1.0 : 2.0);
    }
    // HasTinData goes by the figures, not the meshes: with the mesh list empty it still says yes
    // until ClearTin takes the triangles out, which leaves the line in place.
    lux.MeshList().Clear();
    EXPECT_TRUE(HasTinData(&w));
    ClearTin(&w);
    EXPECT_FALSE(HasTinData(&w));
    EXPECT_EQ(d.Figures(0).size(), 1u);
}

// The triangles come in runs of figures: each is the figure a header and
// records of its own would be (as the figures were made one by one), in
// face order, over more faces than one run holds, and frees as one.
TEST(TinFigures, TrianglesAreTheFiguresMadeOneByOne) {
    TDwaDelaunay mesh;
    // 60 points a side give 59 * 59 * 2 = 6962 faces, past the 4096 checked at the end.
    Lattice(mesh, 60, 1.5, [](double x, double y) { return 10 + x * 0.25 - y * 0.125; });
    std::vector<THeader*> figs;
    MakeTinShapes(mesh, figs);
    size_t k = 0;
    for (TFaceLoop* F : mesh.Tin().Faces()) {
        if (F->EdgeCount() != 3)
            continue;
        ASSERT_LT(k, figs.size());
        THeader* ref = NewHeader();
        ref->nType = BREL_POLYGON;
        ref->nLayer = LU_TIN;
        ref->nColor = 256;
        ref->nAllowZ = 2;
        ref->bPlot = true;
        auto* pl = new (BrelAllocMem(sizeof(TPolyLine))) TPolyLine();
        AllocPolyLine(*pl, 4);
        for (int i = 0; i < 4; ++i) {
            const dVertex& v = F->Edge(i % 3)->FStart->Vertex;
            pl->lpPoint[i] = TPointX(v.x, v.y, v.z);
        }
        ref->lpData = pl;
        THeader a = *figs[k], b = *ref;
        // The data pointers differ by nature, so they are blanked before the headers are compared
        // byte by byte; the points they lead to are compared below.
        a.lpData = b.lpData = nullptr;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(THeader)), 0) << "face " << k;
        const auto* got = static_cast<const TPolyLine*>(figs[k]->lpData);
        ASSERT_EQ(got->nN, pl->nN);
        EXPECT_EQ(std::memcmp(got->lpPoint, pl->lpPoint, 4 * sizeof(TPointX)), 0) << "face " << k;
        FreeHeader(ref);
        ++k;
    }
    EXPECT_EQ(k, figs.size());
    EXPECT_GT(figs.size(), 4096u);
    // Read after the reference figures are gone, so that their frees do not count. A figure counts
    // as three frees, for the header, the polyline record and the point array: 6962 figures add
    // 20886.
    const uint64_t freed = BrelFreedCount();
    for (THeader* h : figs)
        FreeHeader(h);
    EXPECT_EQ(BrelFreedCount() - freed, 3 * figs.size());
}

TEST(TinFigures, ContoursSplitIntoMainAndSubByTheMainPitch) {
    TestDir();
    // The ramp crosses the heights 10 to 15, and multiples of the main pitch 5 go to Main. The
    // range 11 to 13 holds no such multiple, so Main is empty. A range from 12 to 12 counts as no
    // range and gives the same heights as the first case.
    struct TCase {
        bool Range;
        double MinZ, MaxZ;
        std::vector<double> Main, Sub;
    } cases[] = {
        {false, 0, 0, {10, 15}, {11, 12, 13, 14}},
        {true, 11, 13, {}, {11, 12, 13}},
        {true, 12, 12, {10, 15}, {11, 12, 13, 14}},
    };
    for (const auto& c : cases) {
        TDrawing d;
        TLuxFile lux;
        // A ramp starting at 9.5 keeps whole heights off the vertices at x = 0, 10, 20 and 30:
        // height 10 is crossed at x = 2.5 and 15 at 27.5.
        TDwaDelaunay& m = lux.MeshList().GetItems(lux.MeshList().Emplace());
        // A ramp from height 9.5 to 15.5 along X.
        Lattice(m, 4, 10, [](double x, double) { return 9.5 + x / 5; });
        TMakeContourInfo_Rec& r = lux.MakeContourInfo().Rec;
        r.PitK = 5;
        r.PitS = 1;
        r.RangeFlg = c.Range;
        r.MinZ = c.MinZ;
        r.MaxZ = c.MaxZ;
        r.IsPlotZ = 1;
        TRecordingWindow w(&d, &lux);
        MakeContourHeaders(&w);
        std::vector<double> mainZ, subZ;
        for (THeader* h : d.Figures(0)) {
            if (h->nType != BREL_POLYLINE)
                continue;
            const double z = static_cast<const TPolyLine*>(h->lpData)->lpPoint[0].dZ;
            (h->nLayer == LU_HICN ? mainZ : subZ).push_back(z);
        }
        std::sort(mainZ.begin(), mainZ.end());
        std::sort(subZ.begin(), subZ.end());
        EXPECT_EQ(mainZ, c.Main);
        EXPECT_EQ(subZ, c.Sub);
        EXPECT_EQ(w.Texts.size(), c.Main.size() + c.Sub.size());
        int mainLabels = 0;
        for (THeader* h : d.Figures(0))
            mainLabels += h->nLayer == LU_HICN_HTXT;
        EXPECT_EQ(size_t(mainLabels), c.Main.size());
        EXPECT_TRUE(HasContourHeaders(&w));
        ClearContourHeaders(&w);
        EXPECT_FALSE(HasContourHeaders(&w));
        EXPECT_TRUE(d.Figures(0).empty());
    }
}

TEST(TinFigures, PitchMultiplesInThousandths) {
    // Both values are taken in thousandths: 10.0004 becomes 10000 and is a multiple of 5000, and
    // 0.3 by 0.1 is 300 by 100. Pitches of 0.0004 and 1e-300 become 0, which has no multiples
    // here, just like a pitch of 0.
    struct TCase {
        double V, P;
        bool Want;
    } cases[] = {{10, 5, true},    {10.0004, 5, true},  {11, 5, false}, {-15, 5, true},
                 {0.3, 0.1, true}, {10, 0.0004, false}, {10, 0, false}, {7, 1e-300, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPitchMultiple(c.V, c.P), c.Want) << c.V << " " << c.P;
}

TEST(TinFigures, SecondPhotoOfTheWholeDrawingIsRemoved) {
    TDrawing d;
    THeader* a = d.Add(0, BREL_DIBDATA, 0);
    d.Add(3, BREL_LINE, 0);
    d.Add(3, BREL_DIBDATA, 0);
    THeader* c = d.Add(3, BREL_DIBDATA, 0);
    TLuxFile lux;
    TRecordingWindow w(&d, &lux);
    EXPECT_TRUE(HasPhotoHeader(&w));
    // The index counts from 0 through the blocks in order: 0 is the photo in block 0, and 1 is the
    // first of the two in block 3. So c stays and is still that block's last figure.
    DeletePhotoHeader(&w, 1);
    const auto b3 = d.Figures(3);
    ASSERT_EQ(b3.size(), 2u);
    EXPECT_EQ(b3[1], c);
    EXPECT_EQ(d.Figures(0)[0], a);
    EXPECT_EQ(FindBlockByNo(d.P, 3)->lpLast, c);
}

// The walk that reads the figures for a surface also notes where the
// surface figures lie; the figure renewal takes that for a walk of its own
// only while it still stands: after a chain edit or a freed figure it walks.
TEST(TinFigures, TheTailMetByTheReadingWalkStandsForANewWalkUntilTheChainsChange) {
    TestDir();
    struct TCase {
        const char* What;
        void (*Change)(TDrawing&);
        bool Stands, Renewed; // the heights taken in place
    };
    // Stands and Renewed differ in one case: a header freed elsewhere ends the note, but a new
    // walk finds the same eight triangles and the heights can still be taken in place.
    const TCase cases[] = {
        {"nothing changed", [](TDrawing&) {}, true, true},
        {"a surface figure linked into another block",
         [](TDrawing& d) {
             // Add links the header straight into the chain, so the edit has to be reported by
             // NoteChainEdit for the noted tail to stop standing.
             d.Add(3, BREL_POLYGON, LU_TIN);
             NoteChainEdit();
         },
         false, false},
        {"the first surface figure taken out and freed",
         [](TDrawing& d) {
             // Index 1 is the point added just before the triangles, so its successor is the first
             // triangle. That one is unlinked before it is freed, and seven triangles remain for
             // eight faces.
             THeader* line = d.Figures(0)[1];
             THeader* first = line->lpNext;
             line->lpNext = first->lpNext;
             NoteChainEdit();
             FreeHeader(first);
         },
         false, false},
        {"a figure freed elsewhere", [](TDrawing&) { FreeHeader(NewHeader()); }, false, true},
        {"the first surface figure moved to another layer, the chains as they were",
         [](TDrawing& d) { d.Figures(0)[2]->nLayer = 5; }, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TDrawing d;
        d.Add(0, BREL_LINE, 5);
        d.Add(3, BREL_LINE, 5);
        THeader* last = d.Add(0, BREL_POINTZ, 5);
        TLuxFile lux;
        Lattice(lux.MeshList().GetItems(lux.MeshList().Emplace()), 3, 10, [](double, double) { return 1.0; });
        TRecordingWindow w(&d, &lux);
        ASSERT_TRUE(MakeTinPlotHeaders(&w));
        const std::array<const TMakeMeshLayerInfo*, 4096> layers{};
        std::vector<std::vector<TPointX>> areas;
        std::vector<THeader*> read;
        TTinTail tail;
        CollectSurfaceSources(*d.P, layers, areas, read, &tail);
        ASSERT_TRUE(tail.Stands(*d.P));
        EXPECT_FALSE(tail.Elsewhere);
        EXPECT_EQ(tail.Before, last);
        EXPECT_EQ(tail.First, last->lpNext);
        c.Change(d);
        EXPECT_EQ(tail.Stands(*d.P), c.Stands);
        std::vector<THeader*> walked, told;
        THeader *walkedBefore = nullptr, *toldBefore = nullptr;
        const bool byWalk = CollectTinTail(&w, walked, walkedBefore);
        // A tail that no longer stands must not change the result: the call given the note has to
        // return the same list as the plain walk.
        EXPECT_EQ(CollectTinTail(&w, told, toldBefore, &tail), byWalk);
        EXPECT_EQ(told, walked);
        EXPECT_EQ(toldBefore, walkedBefore);
        // The heights taken from the faces in place, told or walked alike.
        const uint32_t next = uint32_t(d.P->ID_Current);
        const bool renewed = RenewTinPlotHeights(&w, &tail);
        EXPECT_EQ(renewed, c.Renewed);
        // A refused renewal must use up no figure IDs.
        if (!renewed)
            EXPECT_EQ(uint32_t(d.P->ID_Current), next); // packed: by value
    }
}
