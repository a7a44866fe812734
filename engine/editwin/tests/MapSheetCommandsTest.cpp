#include <gtest/gtest.h>

#include "engine/canvas/DovCanvas.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditGisServices.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/gis/LuxChunks.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class MapSheetCommandsTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        InstallGisLuxChunks();
        Lux = std::make_unique<TLuxFile>();
        Win = TEditWindow::Create(p_, false);
        Win->SetLux(Lux.get());
        EditDialogServices() = TEditDialogServices{};
        WindowViewServices() = TWindowViewServices{};
        EditGisServices() = TEditGisServices{};
        EditDialogServices().Ask = [this](void*, const std::string& s, TAskKind, TAskIcon) {
            Asked.push_back(s);
            return Answer;
        };
        EditDialogServices().Inform = [this](void*, const std::string& s, TAskIcon) { Told.push_back(s); };
        Line(0, 0, 100, 50);
    }
    void TearDown() override {
        EditDialogServices() = TEditDialogServices{};
        WindowViewServices() = TWindowViewServices{};
        EditGisServices() = TEditGisServices{};
        Win.reset();
        Lux.reset();
        DrawingTestBase::TearDown();
    }
    THeader* Line(double x1, double y1, double x2, double y2, uint16_t layer = 0) {
        auto* l = NewRecord<TLine>();
        *l = TLine{x1, y1, 0, x2, y2, 0};
        THeader* h = AddFigure(0, BREL_LINE, l, layer);
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    TSetViewAngle& View() { return *p_->lpViewAngle[0]; }
    TUndoManager& Undo() { return *Win->GetUndoList(); }
    void SetStyle(int item) {
        TBrelStyle s;
        s.set(size_t(item));
        Win->SetStyle(s);
    }
    TLuCSInfo& Cs() { return *WindowCsInfo(*Win); }
    TDMCalc_Rec& Grid() { return *WindowDMGridInfo(*Win); }

    std::unique_ptr<TLuxFile> Lux;
    std::shared_ptr<TEditWindow> Win;
    std::vector<std::string> Asked, Told;
    bool Answer = true;
};

// ---- placement

TEST_F(MapSheetCommandsTest, PlacementRecordsOneViewItemPerTickedValueAndUndoesThem) {
    const TSetViewAngle before = View();
    WindowViewServices().Placement = [&](void*, TPlacementArgs& a) {
        EXPECT_EQ(a.Scale, +before.nScale);
        EXPECT_NEAR(a.Angle, +before.dAngle * 180 / std::numbers::pi, 1e-9);
        a.Scale = 2500.4;
        a.Angle = 90;
        a.ChkScale = a.ChkAngle = true;
        return true;
    };
    ASSERT_TRUE(ZuSetupCommand(*Win, nullptr));
    EXPECT_EQ(Undo().Count(), 2);
    EXPECT_EQ(+View().nScale, 2500);
    EXPECT_NEAR(+View().dAngle, std::numbers::pi / 2, 1e-12);
    EXPECT_TRUE(Win->Modified());
    Undo().Undo();
    EXPECT_EQ(+View().nScale, 2500);
    EXPECT_EQ(+View().dAngle, +before.dAngle);
    Undo().Undo();
    EXPECT_EQ(+View().nScale, +before.nScale);
    Undo().Redo();
    Undo().Redo();
    EXPECT_EQ(+View().nScale, 2500);
    EXPECT_NEAR(+View().dAngle, std::numbers::pi / 2, 1e-12);
}

TEST_F(MapSheetCommandsTest, PlacementCentreFollowsTheSurveyingAxes) {
    // Table: plot axis mode, the dialog's X and Y, the view's X and Y after.
    struct Case {
        int32_t axis;
        double cx, cy, vx, vy;
    } cases[] = {{0, 10, 20, 10, 20}, {1, 10, 20, 20, 10}};
    for (const Case& c : cases) {
        Win->SetPlotAxisMode(c.axis);
        Undo().Clear(0);
        WindowViewServices().Placement = [&](void*, TPlacementArgs& a) {
            a.Cx = c.cx;
            a.Cy = c.cy;
            a.ChkCx = a.ChkCy = true;
            return true;
        };
        ASSERT_TRUE(ZuSetupCommand(*Win, nullptr));
        EXPECT_EQ(+View().dX, c.vx) << c.axis;
        EXPECT_EQ(+View().dY, c.vy) << c.axis;
        EXPECT_EQ(Undo().Count(), 2);
    }
}

TEST_F(MapSheetCommandsTest, PlacementCancelledChangesNothing) {
    const TSetViewAngle before = View();
    WindowViewServices().Placement = [](void*, TPlacementArgs& a) {
        a.ChkScale = true;
        a.Scale = 5;
        return false;
    };
    EXPECT_FALSE(ZuSetupCommand(*Win, nullptr));
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_EQ(+View().nScale, +before.nScale);
    EXPECT_FALSE(Win->Modified());
}

// ---- map-sheet grid

TEST_F(MapSheetCommandsTest, GridButtonAsksForSettingsAndStaysUpWhenTheyCannotDraw) {
    Cs().SetCSType(csJGD2000);
    int dialogs = 0;
    EditGisServices().ShowDMGridDialog = [&](void*, TDMCalc_Rec& g, TLuCSInfo&) {
        ++dialogs;
        g.DMFlg = true;
        return false;
    };
    EXPECT_FALSE(DMGridButtonCommand(*Win, true, nullptr));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(WindowOverlays(*Win).DMGridDown);
    EXPECT_EQ(WindowOverlays(*Win).DMGrid, nullptr);
}

TEST_F(MapSheetCommandsTest, GridIsBuiltOverTheDrawingsAreaWhenDrawable) {
    TPointX got1{}, got2{};
    int made = 0;
    EditGisServices().ShowDMGridDialog = [](void*, TDMCalc_Rec& g, TLuCSInfo& cs) {
        g.DMFlg = true;
        cs.SetCSType(csJGD2011);
        return true;
    };
    EditGisServices().MakeDovDM = [&](TDMCalc_Rec&, void*, TDovCanvas& canvas, const TLuCSInfo&,
                                      const TPointX& p1, const TPointX& p2, TPlotCtl* plot) {
        ++made;
        got1 = p1;
        got2 = p2;
        EXPECT_EQ(plot, p_);
        canvas.addBlock(0, "", 0);
        canvas.PlotLine(p1.dX, p1.dY, p2.dX, p2.dY);
    };
    ASSERT_TRUE(DMGridButtonCommand(*Win, true, nullptr));
    EXPECT_EQ(made, 1);
    ASSERT_NE(WindowOverlays(*Win).DMGrid, nullptr);
    EXPECT_TRUE(WindowOverlays(*Win).DMGrid->lpTopBlock != nullptr);
    // The line's extent pulled in by 1e-5 of its size.
    EXPECT_NEAR(got1.dX, 100 * 1e-5, 1e-6);
    EXPECT_NEAR(got2.dX, 100 * (1 - 1e-5), 1e-6);
    EXPECT_NEAR(got1.dY, 50 * 1e-5, 1e-6);
    // A second press keeps the built overlay; raising only redraws.
    EXPECT_TRUE(DMGridButtonCommand(*Win, true, nullptr));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(DMGridButtonCommand(*Win, false, nullptr));
    // A coordinate system that cannot carry the grid empties it.
    WindowViewServices().CoordSystem = [](void*, TLuCSInfo& cs) {
        cs.SetCSType(csJGD2000);
        return true;
    };
    WindowOverlays(*Win).DMGridDown = true;
    EXPECT_FALSE(CsInfoCommand(*Win, nullptr));
    EXPECT_EQ(WindowOverlays(*Win).DMGrid, nullptr);
    EXPECT_TRUE(Win->Modified());
}

TEST_F(MapSheetCommandsTest, AreaOfAnEmptyDrawingFailsAndPhotosStayShown) {
    p_->SetShowBit(kShowRaster, true);
    TPointX a, b;
    TPlotCtl* plot = nullptr;
    ASSERT_TRUE(GetDMAreaParam(*Win, a, b, plot));
    EXPECT_TRUE(p_->ShowBit(kShowRaster));
    p_->lpTopBlock->lpTop->bPlot = false;
    EXPECT_FALSE(GetDMAreaParam(*Win, a, b, plot));
    EXPECT_EQ(plot, nullptr);
    EXPECT_TRUE(p_->ShowBit(kShowRaster));
}

// ---- 3D model view

TEST_F(MapSheetCommandsTest, ModelViewOpensOnceAndComesForwardAfterwards) {
    SetStyle(kStyleLuFunctions);
    int opened = 0, raised = 0;
    std::function<void()> closed;
    int dummy = 0;
    WindowViewServices().OpenModelView = [&](void*, const gdi::TGdiRect&, IBrelInterface* w, int32_t mode,
                                             int32_t help, const std::string& caption,
                                             std::function<void()> c) {
        ++opened;
        EXPECT_EQ(w, Win.get());
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(help, 59000);
        EXPECT_EQ(caption, "a.dov");
        closed = std::move(c);
        return static_cast<void*>(&dummy);
    };
    WindowViewServices().RaiseModelView = [&](void* v) {
        EXPECT_EQ(v, &dummy);
        ++raised;
    };
    ModelViewCommand(*Win, nullptr, {}, false, "a.dov");
    ModelViewCommand(*Win, nullptr, {}, false, "a.dov");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(raised, 1);
    // The view closed: the next click opens a new one.
    closed();
    ModelViewCommand(*Win, nullptr, {}, false, "a.dov");
    EXPECT_EQ(opened, 2);
}

TEST_F(MapSheetCommandsTest, ModelViewOutsideTheToolStylesIsModalAndFailuresAreTold) {
    int32_t mode = -1, help = 0;
    WindowViewServices().OpenModelView = [&](void*, const gdi::TGdiRect&, IBrelInterface*, int32_t m,
                                             int32_t h, const std::string&, std::function<void()>) -> void* {
        mode = m;
        help = h;
        throw EKelError("no GL");
    };
    ModelViewCommand(*Win, nullptr, {}, false, "a.dov");
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(help, 51000);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], std::string(kModelViewFailed) + "no GL");
    EXPECT_EQ(WindowOverlays(*Win).ModelView, nullptr);
}

// ---- photos

// A drawing file holding one line, as the photo conversions leave them.
std::string LineDrawingFile() {
    std::string name = win::AppTempFolder() + "KelTestXXXXXX.dov";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    const int fd = ::mkstemps(buf.data(), 4);
    ::close(fd);
    name.assign(buf.data());
    TPlotCtl* p = NewPlotCtl();
    {
        TDovCanvas c;
        c.BeginWriteDataMem(p, "");
        c.addBlock(0, "", 0);
        c.PlotLine(5, 5, 7, 7);
        c.EndWriteData();
    }
    SaveDrawingFileW(Utf8ToUtf16(name).c_str(), p);
    DeletePlotCtl(p);
    return name;
}

int Figures(TPlotCtl* p) {
    int n = 0;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            ++n;
    return n;
}

TEST_F(MapSheetCommandsTest, PhotoInsertionAskedNoKeepsTheHistoryAndYesMergesAndEmptiesIt) {
    Undo().AddUndoData(ueViewPos)->AddUndoHead(p_->lpViewAngle[0], -1);
    ASSERT_EQ(Undo().Count(), 1);
    std::string written;
    WindowViewServices().PhotoInsert = [&](void*, TPhotoInsertArgs& a) {
        // The dialog writes its converted drawing over the output file.
        const std::string src = LineDrawingFile();
        EXPECT_EQ(std::rename(src.c_str(), a.OutputFile.c_str()), 0);
        EXPECT_NE(a.OutputFile.find("Kel"), std::string::npos);
        written = a.OutputFile;
        a.CsInfo.SetZone(9);
        return true;
    };
    const int before = Figures(p_);
    Answer = false;
    EXPECT_FALSE(InsertPhotoCommand(*Win, nullptr));
    EXPECT_EQ(Undo().Count(), 1);
    EXPECT_EQ(Figures(p_), before);
    EXPECT_NE(::access(written.c_str(), F_OK), 0) << "the temporary file is deleted";
    Answer = true;
    EXPECT_TRUE(InsertPhotoCommand(*Win, nullptr));
    EXPECT_EQ(Undo().Count(), 0);
    EXPECT_EQ(Figures(p_), before + 1);
    EXPECT_EQ(Cs().GetZone(), 9);
    EXPECT_TRUE(Win->Modified());
    EXPECT_NE(::access(written.c_str(), F_OK), 0);
    ASSERT_FALSE(Asked.empty());
    EXPECT_EQ(Asked.back(), kIrreversibleMsg);
}

TEST_F(MapSheetCommandsTest, GeoPhotosThatFailAreReportedOnceAndTheOthersAdded) {
    std::vector<std::string> progress;
    WindowViewServices().Progress = [&](TEditWindow&, const std::string& t) { progress.push_back(t); };
    WindowViewServices().ConvertGeoPhoto = [](void*, const std::string& image, const TLuCSInfo&,
                                              const TLuPhotoConfig&, std::string& out) {
        if (image == "bad.tif")
            return false;
        out = LineDrawingFile();
        return true;
    };
    const int before = Figures(p_);
    const std::vector<std::string> failed = AddGeoPhotos(*Win, {"a.tif", "bad.tif"}, TLuPhotoConfig{});
    ASSERT_EQ(failed, std::vector<std::string>{"bad.tif"});
    EXPECT_EQ(Figures(p_), before + 1);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], std::string(kNoWorldFileMsg) + "\r\nファイル名:bad.tif");
    EXPECT_EQ(progress, (std::vector<std::string>{"航空写真追加中...", "航空写真追加中(1/2)",
                                                  "航空写真追加中(2/2)", ""}));
}

TEST_F(MapSheetCommandsTest, BackgroundRasterWhoseFileIsGoneLeavesAnEmptyEntry) {
    const std::string file = LineDrawingFile();
    Lux->LuRstList() = {file, "/nonexistent/x.dov"};
    UpdateRasterDov(*Win);
    TWindowOverlays& o = WindowOverlays(*Win);
    ASSERT_EQ(o.Rasters.size(), 2u);
    EXPECT_NE(o.Rasters[0], nullptr);
    EXPECT_EQ(o.Rasters[1], nullptr);
    ASSERT_EQ(o.RasterPointers.size(), 1u);
    EXPECT_EQ(o.RasterPointers[0], o.Rasters[0]);
    ::unlink(file.c_str());
}

// ---- in-house commands

TEST_F(MapSheetCommandsTest, GlobeLinesFollowTheFigureKindsAndTheDisplaySwitches) {
    auto* poly = NewPolyLine({{0, 0, 3}, {1, 0, 3}, {1, 1, 3}});
    THeader* pg = AddFigure(0, BREL_POLYGON, poly, 0);
    pg->bPlot = true;
    Line(0, 0, 1, 1, 4093)->bPlot = true;
    Line(0, 0, 2, 2, 4091)->bPlot = true;
    Line(9, 9, 8, 8)->bPlot = false;
    // Table: skip faces, skip contours, the lists expected.
    struct Case {
        bool tin, contour;
        size_t lists;
    } cases[] = {{true, true, 2}, {false, true, 3}, {true, false, 3}, {false, false, 4}};
    for (const Case& c : cases) {
        const TXYBLLists l = CollectGlobeLines(p_, c.tin, c.contour);
        ASSERT_EQ(l.size(), c.lists) << c.tin << c.contour;
        ASSERT_EQ(l[1].size(), 4u) << "the polygon closes on its first point";
        EXPECT_EQ(l[1][3].X, 0);
        EXPECT_EQ(l[1][0].Z, 0) << "the third value is 0";
    }
}

// A circle gives the points of its division, whether the list is kept or
// still due (as the rectangle pass leaves circles sized in drawing units);
// a due one stays due.
TEST_F(MapSheetCommandsTest, GlobeLinesOfACircleAreItsDivisionKeptOrDue) {
    p_->lpTopBlock->lpTop->bPlot = false;
    auto* c = NewRecord<TCircle>();
    c->dX = 10;
    c->dY = 20;
    c->dR = 3;
    c->dS1 = 0.5;
    c->dS2 = 2;
    AddFigure(0, BREL_CIRCLE, c, 0)->bPlot = true;
    TCircle made = *c;
    ASSERT_TRUE(DivideCircleToPlotPoly(&made));
    for (const bool due : {true, false}) {
        if (due)
            MarkDivisionDue(c->PlotPoly);
        else
            ASSERT_TRUE(EnsureCircleDivision(c));
        const TXYBLLists l = CollectGlobeLines(p_, false, false);
        ASSERT_EQ(l.size(), 1u) << due;
        ASSERT_EQ(l[0].size(), size_t(made.PlotPoly.nN)) << due;
        for (int32_t i = 0; i < made.PlotPoly.nN; ++i) {
            EXPECT_EQ(l[0][size_t(i)].X, made.PlotPoly.lpPoint[i].dX) << due << " point " << i;
            EXPECT_EQ(l[0][size_t(i)].Y, made.PlotPoly.lpPoint[i].dY) << due << " point " << i;
        }
        EXPECT_EQ(DivisionDue(c->PlotPoly), due);
    }
    FreePolyLine(made.PlotPoly);
}

TEST_F(MapSheetCommandsTest, GlobeTestWithNothingVisibleAsksNothing) {
    p_->lpTopBlock->lpTop->bPlot = false;
    bool asked = false;
    EditGisServices().ShowTky2JGDSelectDialog = [&](void*, std::uint8_t&, std::uint8_t&) {
        return asked = true;
    };
    EditGisServices().ExportKmlLines = [](std::int32_t, std::int32_t, const TXYBLLists&) { return true; };
    EXPECT_FALSE(GoogleEarthTestCommand(*Win, nullptr, true, true));
    EXPECT_FALSE(asked);
}

TEST_F(MapSheetCommandsTest, VertexCopyListsEachSelectedFiguresVertices) {
    auto* poly = NewPolyLine({{1, 2, 3}, {4.5, 5.25, 6}});
    THeader* pl = AddFigure(0, BREL_POLYLINE, poly, 0);
    pl->bPlot = true;
    THeader* first = p_->lpTopBlock->lpTop;
    Win->SelectList().Add(first, -1);
    Win->SelectList().Add(pl, -1);
    // The selection lists its figures in the order of their addresses.
    const std::string line = "1\t0.00000\t0.00000\t0.00000\r\n@-2\t100.00000\t50.00000\t0.00000\r\n";
    const std::string poly2 = "1\t1.00000\t2.00000\t3.00000\r\n@-2\t4.50000\t5.25000\t6.00000\r\n";
    const auto numbered = [](std::string text, char n) {
        for (char& c : text)
            if (c == '@')
                c = n;
        return std::string(1, n) + "-" + text;
    };
    const bool lineFirst = std::less<const THeader*>()(first, pl);
    EXPECT_EQ(SelectionVertexText(*Win), lineFirst ? numbered(line, '1') + numbered(poly2, '2')
                                                   : numbered(poly2, '1') + numbered(line, '2'));
}

} // namespace

namespace {

TEST_F(MapSheetCommandsTest, TinBoundaryTestAddsEachOuterBoundaryWithTheAxesExchanged) {
    TDwaDelaunay& m = Lux->MeshList().GetItems(Lux->MeshList().Emplace());
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 20.0})
            m.AddPoint(x, y, 5);
    m.Mesh2(nullptr);
    const int before = Figures(p_);
    EXPECT_EQ(TinBoundaryTestCommand(*Win), 1);
    ASSERT_EQ(Told.size(), 1u) << "the count only: the boundary has points and an area";
    EXPECT_EQ(Told[0], "FLuxFile.MeshList[ix].GetOuter().count = 1");
    ASSERT_EQ(Figures(p_), before + 1);
    THeader* h = p_->lpTopBlock->lpLast;
    ASSERT_EQ(+h->nType, BREL_POLYGON);
    double maxX = 0, maxY = 0;
    const auto* pl = static_cast<const TPolyLine*>(h->lpData);
    for (int32_t i = 0; i < pl->nN; ++i) {
        maxX = std::max(maxX, +pl->lpPoint[i].dX);
        maxY = std::max(maxY, +pl->lpPoint[i].dY);
    }
    EXPECT_EQ(maxX, 20) << "X and Y exchanged";
    EXPECT_EQ(maxY, 10);
    EXPECT_TRUE(Win->Modified());
}

} // namespace
