/*
 * Drives an edit window as its host and tools do: by numbered messages through Dispatch, by
 * interface calls and by the callbacks it fires. WindowFixture puts the window on the base class's
 * drawing with a sheet whose pixels can be worked by hand, and a recording host keeps what the
 * window sends back. Figures are added straight to the drawing, which the window shares, and then
 * searched, measured and selected through the window. The tests of table positions and of figure
 * filters need no window.
 */
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/HeaderServices.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/FigureFilters.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/TinFigures.h"

#include <cstring>
#include <numbers>
#include <tuple>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

// The table position of a virtual operation (the Itanium ABI keeps one
// plus the byte offset in the table in a member pointer).
template <class F> ptrdiff_t Position(F f) {
    // A member function pointer here is two words, and only the first is copied. For the operation
    // at byte offset 136 it holds 137, and (137 - 1) / 8 gives position 17.
    static_assert(sizeof(F) == 2 * sizeof(void*));
    uintptr_t raw;
    std::memcpy(&raw, &f, sizeof raw);
    return ptrdiff_t((raw - 1) / sizeof(void*));
}

struct TRecordingHost : IEditWindowHost {
    uint32_t Now = 0;
    std::vector<uint32_t> Sent;
    int Plots = 0;
    // Each reading moves the clock on by 100 ms, so time passes with the number of calls and no
    // test has to wait.
    uint32_t TickCount() override { return Now += 100; }
    void DovPlot() override { ++Plots; }
    intptr_t SendToHost(uint32_t msg, uintptr_t, intptr_t) override {
        Sent.push_back(msg);
        return 0;
    }
};

// A drawing on a sheet of 254 x 127 mm at 254 dpi (10 pixels a millimetre
// at 100 %), scale 1:1000 (10 pixels a metre), the world point (1000, 2000)
// at the sheet's centre pixel (1270, 634).
class WindowFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        TSetViewAngle* v = p_->lpViewAngle[0];
        v->PaperSize = {};
        v->PaperSize.nWidth = 254;
        v->PaperSize.nHeight = 127;
        v->nScale = 1000;
        v->dOrgX = 127;
        v->dOrgY = 63.5;
        v->dX = 1000;
        v->dY = 2000;
        Win = TEditWindow::Create(p_, false, &Host);
        Win->View().SetDpi(254);
        Win->View().SetAxisMode(0);
        Win->View().SetZoomDirect(100);
        TDovFileList a{}, b{}, c{};
        std::strcpy(a.lpFileName, "a.dov");
        std::strcpy(b.lpFileName, "b.dov");
        std::strcpy(c.lpFileName, "c.dov");
        // Page 0 becomes the current page; the test of code 300 relies on this to tell the current
        // page from another one.
        Win->SetPages({a, b, c}, 0);
    }
    void TearDown() override {
        // Closing the window sends EWM_HOST_DESTROYED to Host, which must still exist then, and
        // the drawing is torn down only afterwards. A test may already have reset Win; a second
        // reset does nothing.
        Win.reset();
        DrawingTestBase::TearDown();
    }
    intptr_t Set(uintptr_t code, intptr_t value) { return Win->Dispatch(EWM_SETPARAM, code, value); }
    // The value is an argument for some codes, such as the page for code 207, and the result may
    // be a number or a pointer, depending on the code.
    intptr_t Get(uintptr_t code, intptr_t value = 0) { return Win->Dispatch(EWM_GETPARAM, code, value); }
    THeader* Poly(const std::vector<TPointX>& pts, uint32_t kind = BREL_POLYLINE) {
        THeader* h = AddFigure(0, kind, NewPolyLine(pts), 0);
        // The figure takes the drawing's next id and moves the counter on, so figures made here
        // have different ids.
        h->HeaderID = p_->ID_Current++;
        return h;
    }

    TRecordingHost Host;
    std::shared_ptr<TEditWindow> Win;
};

} // namespace

TEST(EditWindowInterface, OperationsKeepTheirTablePositions) {
    // Virtual calls go by table position, so callers built against the interface reach the wrong
    // operation if the order changes. An operation inserted ahead of one listed here shifts its
    // number and fails the check.
    EXPECT_EQ(Position(&IBrelInterface::QueryInterface), 0);
    EXPECT_EQ(Position(&IBrelInterface::Release), 2);
    EXPECT_EQ(Position(&IBrelInterface::GetNotifyGuiEdit), 3);
    EXPECT_EQ(Position(&IBrelInterface::GetHeaderList), 17);
    EXPECT_EQ(Position(&IBrelInterface::GetHelpInterface), 47);
    EXPECT_EQ(Position(&IBrelInterface::GetHWND), 50);
    EXPECT_EQ(Position(&IBrelInterface::GetUndoList), 60);
    EXPECT_EQ(Position(&IBrelInterface::ConvAxis1), 62);
    EXPECT_EQ(Position(&IBrelInterface::GetViewAngle), 92);
    EXPECT_EQ(Position(&IBrelInterface::GetEnshin), 97);
    // The cast picks one of two overloads; each has its own place in the table, 100 and 101.
    EXPECT_EQ(Position(static_cast<void (IBrelInterface::*)()>(&IBrelInterface::UpdateHitBoxSize)), 100);
    EXPECT_EQ(
        Position(static_cast<void (IBrelInterface::*)(int32_t, int32_t)>(&IBrelInterface::UpdateHitBoxSize)),
        101);
    EXPECT_EQ(Position(&IBrelInterface::HitTestEx), 111);
    EXPECT_EQ(Position(&IBrelInterface::GetGeo1), 112);
    EXPECT_EQ(Position(&IBrelInterface::GetPolyArea), 129);
    EXPECT_EQ(Position(&IBrelInterface::MakeFigInfo), 133);
    EXPECT_EQ(Position(&IBrelInterface::MakeHViewDov), 139);
    EXPECT_EQ(Position(&IBrelInterface::GetSnapData), 155);
    EXPECT_EQ(Position(&IBrelInterface::InputText), 159);
    EXPECT_EQ(Position(&IBrelHelpContext::GetGeneHelpFile), 8);
    EXPECT_EQ(Position(&ILuInterface::GetApplicationObj), 12);
    EXPECT_EQ(Position(&IBrelNotifyEdit::GetAngleRev), 7);
}

TEST_F(WindowFixture, InterfacesAndTheHostsReference) {
    void* out = nullptr;
    // The window has no host interface of its own: until SetLuInterface it refuses the request,
    // afterwards it answers the very pointer it was given.
    EXPECT_EQ(Win->QueryInterface(IID_ILuInterface, &out), kNoInterface);
    struct THost : ILuInterface {
        uint32_t GetLuVersion() override { return 0x01060000; }
    };
    auto lu = std::make_shared<THost>();
    Win->SetLuInterface(lu);
    EXPECT_EQ(Win->QueryInterface(IID_ILuInterface, &out), 0);
    EXPECT_EQ(out, lu.get());
    EXPECT_EQ(Win->GetLuVersion(), 0x01060000u);
    // The answer is no count: the window lives by its shared_ptr, so an interface pointer obtained
    // here does not keep it alive.
    EXPECT_EQ(Win->AddRef(), -1);
    // The cast to the base comes before reinterpret_cast because the bases of one object can lie
    // at different addresses. Request 1 answers the help context, 0 and 2 the main interface.
    EXPECT_EQ(Win->Dispatch(EWM_GETINTERFACE, 1, 0),
              reinterpret_cast<intptr_t>(static_cast<IBrelHelpContext*>(Win.get())));
    for (uintptr_t w : {0u, 2u})
        EXPECT_EQ(Win->Dispatch(EWM_GETINTERFACE, w, 0),
                  reinterpret_cast<intptr_t>(static_cast<IBrelInterface*>(Win.get())));
}

// A reference held by a tool or host fails cleanly once the window closed
// (it pointed into freed memory before).
TEST_F(WindowFixture, HeldReferenceAfterCloseFails) {
    // Win is reset while this reference is held, so the reference does not own the window. The
    // first argument of Call is the answer to give once the window is gone: nullptr or -1 below.
    TBrelInterfaceRef ref = Win->Ref();
    EXPECT_EQ(ref.Call<TPlotCtl*>(nullptr, &IBrelInterface::GetPlotCtl), p_);
    Win.reset();
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(ref.Call<TPlotCtl*>(nullptr, &IBrelInterface::GetPlotCtl), nullptr);
    EXPECT_EQ(ref.Call<int32_t>(-1, &IBrelInterface::HitTest_Select, 1.0, 2.0), -1);
    ref.Do(&IBrelInterface::SetModified, true); // nothing to do, nothing touched
    ASSERT_FALSE(Host.Sent.empty());
    EXPECT_EQ(Host.Sent.back(), EWM_HOST_DESTROYED);
}

TEST_F(WindowFixture, SetParamMoveStep) {
    // A value drops to the nearest step of 1, 5 and 10 that is not above it: 3 gives 1, 9 gives 5
    // and 1000 gives 10.
    const std::pair<intptr_t, int32_t> cases[] = {{3, 1}, {5, 5}, {9, 5}, {10, 10}, {1000, 10}, {1, 1}};
    for (auto [value, step] : cases) {
        EXPECT_EQ(Set(100, value), 0);
        EXPECT_EQ(Get(100), step) << value;
    }
    // The loop leaves the step at 1, so 5 is set first; otherwise a fall back to 1 would go
    // unnoticed.
    Set(100, 5);
    Set(100, 0);
    Set(100, -1);
    EXPECT_EQ(Get(100), 5) << "0 and -1 change nothing";
}

TEST_F(WindowFixture, SetParamZoomWithinTheLimit) {
    // The limit is a setting outside the window, so it is switched off again at the end to keep it
    // from reaching other tests. A zoom of 900 is turned down here, not cut to the limit: the zoom
    // stays at 100.
    brelSetZoomLimit(true);
    Set(101, 900);
    EXPECT_EQ(Win->GetZoomValue(), 100u);
    Set(101, 100);
    // Asking for the zoom already in force leaves no entry in the history.
    EXPECT_EQ(Win->View().ZoomHistory().PositionDW(), 0);
    Set(101, 200);
    EXPECT_EQ(Win->GetZoomValue(), 200u);
    brelSetZoomLimit(false);
}

TEST_F(WindowFixture, TextTransparencyByPage) {
    EXPECT_EQ(Get(207, 0x0200), 1) << "pages start transparent";
    // The second byte is the page counted from 1, the lowest byte the switch. Page 0 sets all
    // pages, so 0x0000 turns the three off, and 0x0201 later turns on page 2 alone.
    Set(207, 0x0000);
    for (intptr_t page : {0x0100, 0x0200, 0x0300})
        EXPECT_EQ(Get(207, page), 0);
    Set(207, 0x0201);
    EXPECT_EQ(Get(207, 0x0200), 1);
    EXPECT_EQ(Get(207, 0x0100), 0);
    // Page 9 of 3 is neither stored nor turned into another page, as the reads after it show.
    Set(207, 0x0901); // beyond the page count
    EXPECT_EQ(Get(207, 0x0900), 0);
    EXPECT_EQ(Get(207, 0x0300), 0);
    EXPECT_EQ(Get(207, 0x0000), 0) << "0 means the first page";
}

TEST_F(WindowFixture, TitlesAndPages) {
    const char* title = "私の図面 %%f";
    Set(2, reinterpret_cast<intptr_t>(title));
    EXPECT_STREQ(reinterpret_cast<const char*>(Get(2)), title);
    // Null brings back the default title instead of an empty one.
    Set(2, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(Get(2)), "図面出力 - %%F");
    Set(3, 0);
    // Code 3 answers UTF-16 text while code 2 answers narrow text, so the cast must match the
    // code.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Get(3))), u"図面出力");
    EXPECT_EQ(Set(0, 0), 0);
    EXPECT_EQ(Set(0, reinterpret_cast<intptr_t>("new.dov")), 1);
    EXPECT_STREQ(reinterpret_cast<const TDovFileList*>(Get(0))->lpFileName, "new.dov");
    // Code 300: another page's entry is renamed; the current page's clears
    // the modified flag.
    struct {
        // Code 300 receives the address of this record, so the page index, counted from 0, has to
        // stay in front of the entry.
        int32_t index;
        TDovFileList entry;
    } rec{};
    rec.index = 2;
    std::strcpy(rec.entry.lpFileName, "z.dov");
    // The flag is set first so that renaming page 2 can be seen to leave it on and renaming the
    // current page to clear it.
    Win->SetModified(true);
    Set(300, reinterpret_cast<intptr_t>(&rec));
    EXPECT_EQ(std::string(Win->Pages()[2].lpFileName), "z.dov");
    EXPECT_TRUE(Win->Modified());
    rec.index = 0;
    Set(300, reinterpret_cast<intptr_t>(&rec));
    EXPECT_FALSE(Win->Modified());
    rec.index = 7;
    Set(300, reinterpret_cast<intptr_t>(&rec)); // ignored
    EXPECT_EQ(Get(999), 0) << "unknown codes answer 0";
    EXPECT_EQ(Win->Dispatch(0x1234, 0, 0), 0);
    // Until SetOutFileName is called, a page's output name is its file name; a page beyond the
    // last answers an empty string.
    EXPECT_EQ(Win->GetOutFileName(1), AnsiString("b.dov"));
    Win->SetOutFileName(1, AnsiString("out.dxf"));
    EXPECT_EQ(Win->GetOutFileName(1), AnsiString("out.dxf"));
    EXPECT_EQ(Win->GetOutFileName(5), AnsiString());
    Win->SetMainBlockNo(1, 12);
    EXPECT_EQ(Win->GetMainBlockNo(1), 12);
    // A page without a number and the index -1 both answer 0, so the result alone does not tell
    // them apart.
    EXPECT_EQ(Win->GetMainBlockNo(0), 0);
    EXPECT_EQ(Win->GetMainBlockNo(-1), 0);
}

TEST_F(WindowFixture, PitchSetters) {
    Win->SetRotatePitch(360);
    EXPECT_EQ(Win->GetRotatePitch(), 0);
    Win->SetRotatePitch(-5);
    EXPECT_EQ(Win->GetRotatePitch(), 0);
    Win->SetRotatePitch(15);
    EXPECT_EQ(Win->GetRotatePitch(), 15);
    // A scale pitch of 0 becomes 1, since a step of 0 would never move the scale.
    Win->SetScalePitch(0);
    EXPECT_EQ(Win->GetScalePitch(), 1);
    EXPECT_TRUE(HasStyle(Win->GetCadStyle(), kStyleScalePitch));
}

TEST_F(WindowFixture, HelpRequestsAndCursors) {
    EXPECT_EQ(Win->GetGeneHelpContext(mhLayDlg), -1) << "no callback";
    Win->Set_RequestHelpConText([](TDwaHelpGene r) { return int32_t(r) * 10; });
    Win->Set_HelpFile(AnsiString("host.chm"));
    // mhNone answers -1 even with a callback in place; its tenfold value is not what comes back.
    EXPECT_EQ(Win->GetGeneHelpContext(mhNone), -1);
    EXPECT_EQ(Win->GetGeneHelpContext(mhLayDlg), 80);
    int32_t ctx = 0;
    AnsiString file;
    QueryGeneHelp(Win.get(), mhLuFrame, ctx, file);
    EXPECT_EQ(ctx, 420);
    EXPECT_EQ(file, AnsiString("host.chm"));
    QueryGeneHelp(nullptr, mhLuFrame, ctx, file);
    // The context still held 420, so the 0 shows that the call writes it even without a window.
    EXPECT_EQ(ctx, 0);
    EXPECT_EQ(Win->CallGuiSetupCursor(3), -21);
    EXPECT_EQ(Win->CallGuiSetupCursor(0), -18);
    int32_t group = -1;
    Win->SetNotifyGuiEdit([&](void*, int32_t g) { group = g; });
    Win->CallGuiSetupEvent(7);
    EXPECT_EQ(group, 7);
}

TEST_F(WindowFixture, HostKinds) {
    // The kind comes from the bare program name: the folder, with either separator, the extension
    // and the letter case do not count. An unknown name gives 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"C:\\Kel\\teskroad.exe", 1}, {"/opt/TeskLu", 6}, {"teskhost3.EXE", 3}, {"other.exe", 0}};
    for (auto [name, kind] : cases) {
        Win->SetExeName(name);
        EXPECT_EQ(Win->GetExeType(), kind) << name;
    }
    TBrelStyle s;
    // This style bit outranks the program name: teskroad.exe gave 1 above and gives 6 with it.
    s.set(size_t(kStyleLuFunctions));
    Win->SetStyle(s);
    Win->SetExeName("teskroad.exe");
    EXPECT_EQ(Win->GetExeType(), 6);
}

TEST_F(WindowFixture, HitRectangleFollowsTheHitBox) {
    // World X 883 lies 117 m left of the centre: pixel 1270 - 1170 = 100.
    double px, py;
    Win->ConvAxis1(883, 2000, px, py);
    ASSERT_DOUBLE_EQ(px, 100);
    TSnapRec snap = EmptySnapRec();
    snap.bSnap = true;
    Win->SetSnapData(snap);
    // The box size is worked out again after every change of the snap record, before the rectangle
    // is read.
    Win->UpdateHitBoxSize(0, 0);
    EXPECT_EQ(Win->HitBoxSize(), 11);
    gdi::TGdiRect r = Win->GetHitRect(883, 2000);
    // The left side is 100 - 11/2 = 95 in whole numbers and the right is 95 + 11 = 106. With the
    // box of 7 the same sum gives 97 and 104.
    EXPECT_EQ(r.left, 95);
    EXPECT_EQ(r.right, 106);
    snap.bSnap = false;
    Win->SetSnapData(snap);
    Win->UpdateHitBoxSize();
    EXPECT_EQ(Win->HitBoxSize(), 7);
    r = Win->GetHitRect(883, 2000);
    EXPECT_EQ(r.left, 97);
    EXPECT_EQ(r.right, 104);
}

TEST_F(WindowFixture, NearestPointOfAFigure) {
    THeader* h = Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    int32_t no;
    double len, x, y, dir;
    // Foot point on the first element.
    ASSERT_TRUE(Win->GetGeo1(h, 5, 2, false, no, len, x, y, dir));
    // A foot point inside an element is reported as -1, a vertex by its index from 0.
    EXPECT_EQ(no, -1);
    EXPECT_DOUBLE_EQ(len, 5);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);
    // Foot point and vertex at the same distance: the foot point stays.
    ASSERT_TRUE(Win->GetGeo1(h, 10, -3, false, no, len, x, y, dir));
    EXPECT_EQ(no, -1);
    EXPECT_DOUBLE_EQ(len, 10);
    // Only vertices.
    ASSERT_TRUE(Win->GetGeo1(h, 10, -3, true, no, len, x, y, dir));
    EXPECT_EQ(no, 1);
    // A vertex answers length 0, though the same place as a foot point answered 10 just before.
    // The length therefore has to be read together with no.
    EXPECT_DOUBLE_EQ(len, 0);
    EXPECT_DOUBLE_EQ(x, 10);
    // No foot on any element: the vertex.
    ASSERT_TRUE(Win->GetGeo1(h, 12, -2, false, no, len, x, y, dir));
    // x = 12 lies past the end of the first element and y = -2 before the start of the second,
    // which leaves the corner (10, 0).
    EXPECT_EQ(no, 1);
    EXPECT_FALSE(Win->GetGeo1(nullptr, 0, 0, false, no, len, x, y, dir));
    EXPECT_EQ(no, -1);
}

// Arcs are searched through their alignment form: the foot of the radial
// line, its length along the arc and the tangent's direction.
TEST_F(WindowFixture, NearestPointOfAnArcAndDirectionsOfBothSteps) {
    auto* c = NewRecord<TCircle>();
    c->dR = 10;
    c->dS1 = 0;
    c->dS2 = std::numbers::pi / 2;
    THeader* arc = AddFigure(0, BREL_CIRCLE, c, 0);
    int32_t no;
    double len, x, y, dir;
    // The radial line through (20, 20) runs at 45 degrees, halfway along the quarter arc, so the
    // length is 10 times pi/4.
    ASSERT_TRUE(Win->GetGeo1(arc, 20, 20, false, no, len, x, y, dir));
    EXPECT_EQ(no, -1);
    const double r = 10 / std::sqrt(2.0);
    EXPECT_NEAR(x, r, 1e-9);
    EXPECT_NEAR(y, r, 1e-9);
    EXPECT_NEAR(len, 10 * std::numbers::pi / 4, 1e-9);
    // Without vertices an arc answers nothing for vertices only.
    EXPECT_FALSE(Win->GetGeo1(arc, 20, 20, true, no, len, x, y, dir));
    // A radial line meets the arc on either side of the centre; one whose
    // both ends miss the arc's angles finds no foot.
    ASSERT_TRUE(Win->GetGeo1(arc, -5, -5, false, no, len, x, y, dir));
    // (-5, -5) lies at 225 degrees, but the opposite end of its line, at 45, is on the arc. For
    // (-5, 3) the ends are at about 149 and 329 degrees, both outside 0 to 90.
    EXPECT_NEAR(x, r, 1e-9);
    EXPECT_FALSE(Win->GetGeo1(arc, -5, 3, false, no, len, x, y, dir));

    // A foot and a vertex of one straight element point the same way.
    THeader* h = Poly({{0, 0, 0}, {3, 4, 0}});
    // Only the equality of the two directions is checked, so the test does not fix from which axis
    // the angle is measured.
    double footDir = 0, vertexDir = 0;
    ASSERT_TRUE(Win->GetGeo1(h, 1.5, 2, false, no, len, x, y, footDir));
    EXPECT_EQ(no, -1);
    EXPECT_NEAR(len, 2.5, 1e-12);
    ASSERT_TRUE(Win->GetGeo1(h, 0, 0.1, true, no, len, x, y, vertexDir));
    EXPECT_EQ(no, 0);
    EXPECT_NEAR(footDir, vertexDir, 1e-12);
}

TEST_F(WindowFixture, AreaOfClosedFigures) {
    THeader* open = Poly({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
    double cx, cy, area = -1;
    EXPECT_FALSE(Win->GetPolyArea(open, false, cx, cy, area));
    EXPECT_EQ(area, -1) << "the area is left alone";
    // With the second argument true an open polyline is closed for the measurement: 4 x 3 gives
    // 12. With false it is refused.
    ASSERT_TRUE(Win->GetPolyArea(open, true, cx, cy, area));
    EXPECT_DOUBLE_EQ(area, 12);
    EXPECT_DOUBLE_EQ(cx, 2);
    EXPECT_DOUBLE_EQ(cy, 1.5);
    // A last point equal to the first makes a polyline closed, while a BREL_POLYGON is closed
    // without a repeated point: 6 x 6 / 2 = 18, with its centre at (0 + 6 + 0) / 3 = 2.
    THeader* closed = Poly({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}});
    ASSERT_TRUE(Win->GetPolyArea(closed, false, cx, cy, area));
    EXPECT_DOUBLE_EQ(area, 2);
    THeader* ring = Poly({{0, 0, 0}, {6, 0, 0}, {0, 6, 0}}, BREL_POLYGON);
    ASSERT_TRUE(Win->GetPolyArea(ring, false, cx, cy, area));
    EXPECT_DOUBLE_EQ(area, 18);
    EXPECT_DOUBLE_EQ(cx, 2);
}

TEST_F(WindowFixture, ViewNotificationsReachTheHost) {
    std::vector<TMoveFigInfo> got;
    Win->SetUId(42);
    int32_t uid = 0;
    Win->SetModifiedProc([&](int32_t id, TMoveFigInfo* info) {
        uid = id;
        // The record is copied, so the checks do not depend on the pointer after the callback
        // returns.
        got.push_back(*info);
    });
    Win->View().ScrollTo(1270, 634);
    Win->ParamNotify();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(uid, 42);
    EXPECT_EQ(got[0].nZoom, 100);
    EXPECT_EQ(got[0].nScale, 1000);
    // Positions are fractions of the sheet's size times 2^24, whatever the zoom: pixel 1270 of
    // 2540 is one half, 2^23.
    EXPECT_EQ(got[0].nHorizPos, 8388608) << "the centre of the sheet";
    Win->SetEnableParamNotify(false);
    Win->ParamNotify();
    EXPECT_EQ(got.size(), 1u);
}

// The surface tools' routines take the window as their edit window.
TEST_F(WindowFixture, SurfaceToolsTalkToTheWindow) {
    TLuxFile lux;
    Win->SetLux(&lux);
    IBrelInterface* mIF = Win.get();
    // An attached surface file without meshes does not count as TIN data; the polygon put on layer
    // LU_TIN below does.
    EXPECT_FALSE(HasTinData(mIF));
    THeader* face = Poly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, BREL_POLYGON);
    face->nLayer = LU_TIN;
    EXPECT_TRUE(HasTinData(mIF));
    ClearTinPlotHeaders(mIF);
    EXPECT_FALSE(HasTinData(mIF));
}

TEST_F(WindowFixture, SegmentSelectsInTheOrderItMeetsFigures) {
    // Layers 0 and 1 get a visible record where the slot is empty or holds kReservedSlot. That
    // marker is no layer and must not be read through; an existing layer stays as it is.
    for (int32_t i = 0; i < 2; ++i)
        if (!p_->lpLayer[i] || p_->lpLayer[i] == kReservedSlot) {
            auto* l = NewRecord<TSetLayer>();
            l->nNo = i;
            l->bVisible = -1;
            p_->lpLayer[i] = l;
        }
    // The figures are created in the order 1, 3, 2, so the drawing's own order cannot pass for the
    // order along the segment.
    THeader* x1 = Poly({{1, -1, 0}, {1, 1, 0}});
    THeader* x3 = Poly({{3, -1, 0}, {3, 1, 0}});
    THeader* x2 = Poly({{2, -1, 0}, {2, 1, 0}});
    Poly({{9, -1, 0}, {9, 1, 0}}); // beyond the segment's end
    Win->SelectInterLine(0, 0, 5, 0);
    THeaderList& s = Win->SelectList();
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Headers(0), x1);
    EXPECT_EQ(s.Headers(1), x2);
    EXPECT_EQ(s.Headers(2), x3);
    // The tag is the distance from the segment's start: 2 for x = 2 here, and 5 - 3 = 2 for x3
    // once the segment runs backwards. Each call replaces the earlier selection, so the count
    // stays at 3.
    EXPECT_DOUBLE_EQ(s.Tags(1), 2);
    Win->SelectInterLine(5, 0, 0, 0);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Headers(0), x3);
    EXPECT_DOUBLE_EQ(s.Tags(0), 2);
    // The TIN boundary layer takes no part.
    x2->nLayer = LU_TIN_OUTER;
    Win->SelectInterLine(0, 0, 5, 0);
    EXPECT_EQ(s.Count(), 2);
}

TEST(FigureServices, FiltersAndAppending) {
    THeader h{};
    h.nType = BREL_LINE;
    // layer, normal mode, other mode
    const std::tuple<int32_t, bool, bool> cases[] = {
        {0, true, true}, {LU_HICN_HTXT, false, true}, {LU_LWCN, false, true}, {LU_TIN_TRANS, true, true}};
    for (auto [layer, normal, other] : cases) {
        h.nLayer = uint16_t(layer);
        EXPECT_EQ(HitTestFigureFilter(&h, 0), normal) << layer;
        EXPECT_EQ(HitTestFigureFilter(&h, 1), other) << layer;
    }
    // Layer 0 passed in both modes for a line, so it is the type that rules the figure out here.
    h.nType = BREL_DIBDATA;
    h.nLayer = 0;
    EXPECT_FALSE(HitTestFigureFilter(&h, 1)) << "rasters never";
    EXPECT_TRUE(IsSystemLayerNo(4087));
    EXPECT_TRUE(IsSystemLayerNo(4095));
    EXPECT_FALSE(IsSystemLayerNo(4086));
    TPlotCtl* p = NewPlotCtl();
    TBlock* b = NewBlock();
    p->lpTopBlock = p->lpLastBlock = b;
    THeader* a = NewHeader();
    THeader* c = NewHeader();
    EXPECT_EQ(AppendHeaderToBlock(p, b, a), a);
    EXPECT_EQ(AppendHeaderToBlock(p, b, c), c);
    EXPECT_EQ(b->lpTop, a);
    EXPECT_EQ(a->lpNext, c);
    EXPECT_EQ(c->lpParent, b);
    EXPECT_EQ(c->HeaderID, a->HeaderID + 1);
    EXPECT_EQ(AppendHeaderToBlock(p, nullptr, a), nullptr);
    // The headers are linked into the block and the block into the drawing, so only the drawing is
    // deleted.
    DeletePlotCtl(p);
}

TEST_F(WindowFixture, AutomaticScaleFitsTheDrawing) {
    Win->SetClientSize(617, 417);
    Win->AutoScale();
    EXPECT_EQ(Win->View().vScale(), 1000) << "an empty drawing";
    // The scale stays, but the view's origin moves from 1000 to 0 even for an empty drawing.
    EXPECT_DOUBLE_EQ(Win->View().vX(), 0);
    auto* l = NewRecord<TLine>();
    l->dX1 = 100, l->dY1 = 200, l->dX2 = 300, l->dY2 = 250;
    AddFigure(0, BREL_LINE, l, 0)->HeaderID = p_->ID_Current++;
    for (int32_t i = 0; i < 2; ++i)
        if (!p_->lpLayer[i] || p_->lpLayer[i] == kReservedSlot) {
            auto* layer = NewRecord<TSetLayer>();
            layer->nNo = i;
            layer->bVisible = -1;
            p_->lpLayer[i] = layer;
        }
    // The line went straight into the drawing, so the extents are brought up to date before
    // AutoScale uses them.
    Win->UpdateDRect();
    Win->AutoScale();
    // The view is centred on the line's box, at ((100 + 300) / 2, (200 + 250) / 2). Its width
    // decides the scale: 50 m over 127 mm would need only about 1:394.
    EXPECT_DOUBLE_EQ(Win->View().vX(), 200);
    EXPECT_DOUBLE_EQ(Win->View().vY(), 225);
    // 200 m across 254 mm needs at least 1:787.
    EXPECT_GE(Win->View().vScale(), 788);
    EXPECT_TRUE(Win->Modified());
    EXPECT_GT(Win->View().vZoom(), 0) << "fitted again";
    // Both ends lie on the sheet.
    for (auto [x, y] : {std::pair{100.0, 200.0}, std::pair{300.0, 250.0}}) {
        // ConvAxis1 gives pixels of the sheet at the current zoom, so the bounds are the zoomed
        // sizes and not those at 100 %.
        double px, py;
        Win->ConvAxis1(x, y, px, py);
        EXPECT_GE(px, 0);
        EXPECT_LE(px, Win->View().VvSize().iSizeZW);
        EXPECT_GE(py, 0);
        EXPECT_LE(py, Win->View().VvSize().iSizeZH);
    }
}
