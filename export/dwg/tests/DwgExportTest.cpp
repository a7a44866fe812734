// The DWG writer's run: the refused DWG save type, the choice of file type
// and version, failures reported with their section and the previous file
// kept, the operations passed for the figures (recording backend), and the
// DXF files of every release read back by ezdxf with its audit.
#include "export/dwg/DwgExport.h"
#include "export/dwg/tests/DwgTestPage.h"

#include "cmake/KelTestTools.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/TextMetric.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/MakePolyline2.h"
#include "engine/formats/ExportFormats.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/RasterFigure.h"
#include "export/common/tests/RecordWrite.h"
#include "export/dxf/DxfExport.h"
#include "export/options/EngineLink.h"
#include "export/options/OutSwitches.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kel {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
std::string RunCommand(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}
bool HavePython() {
    return !kel::testtools::PythonWith("ezdxf").empty();
}

class DwgExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(KEL_TEST_OUTPUT_DIR) / "dwg" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ResetOutFlags();
        SetDefaultDwgVer(27);
        SetDwgMessageSink(
            [this](const std::string& t, const std::string& c) { messages.push_back(c + "|" + t); });
        rec = std::make_shared<TRecordingDwgateWriter>();
        SetDwgateWriter(rec);
        p = dwgtest::NewDwgTestPage(std::string(ToAnsi("道路").view()).c_str());
        field = ZeroDxfOutInfo();
        field.lScale = 1000;
    }
    void TearDown() override {
        SetDwgMessageSink(nullptr);
        ResetDwgateWriter();
        ResetOutFlags();
        DeletePlotCtl(p);
    }
    THeader* Add(uint32_t type, void* data, uint16_t layer = 1, int32_t color = 3, int32_t block = 0) {
        return dwgtest::AddDwgTestFigure(p, type, data, layer, color, block);
    }
    template <class T> T* New() {
        T* t = static_cast<T*>(brelAllocMem(sizeof(T)));
        new (t) T();
        return t;
    }
    THeader* AddLine(double x1, double y1, double x2, double y2, int32_t block = 0, int32_t color = 3) {
        TLine* l = New<TLine>();
        *l = TLine{x1, y1, 0, x2, y2, 0};
        return Add(BREL_LINE, l, 1, color, block);
    }
    TBlock* Block(int32_t no) {
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            if (b->nBlock == no)
                return b;
        return nullptr;
    }
    void AddCircle(double x, double y, double r, double s1, double s2, int32_t mode = 0) {
        TCircle* c = New<TCircle>();
        c->dX = x;
        c->dY = y;
        c->dR = r;
        c->dS1 = s1;
        c->dS2 = s2;
        c->nMode = mode;
        Add(BREL_CIRCLE, c);
    }
    void AddPoly(uint32_t type, std::vector<TPointX> pts, uint16_t layer = 1, int32_t color = 3) {
        TPolyLine* pl = New<TPolyLine>();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        Add(type, pl, layer, color);
    }
    int32_t Export(const fs::path& f, int8_t type, uint16_t ver) {
        return DovToDwg(p, &field, Utf8ToUtf16(f.string()).c_str(), type, ver);
    }

    // Runs a Python script over a file with ezdxf; the script's output.
    std::string Ezdxf(const std::string& script, const fs::path& f) {
        const fs::path py = dir / "check.py";
        std::ofstream(py) << "import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\na = d.audit()\n"
                             "print('AUDIT', len(a.errors), len(a.fixes))\n"
                          << script;
        return RunCommand(kel::testtools::PythonWith("ezdxf") + " " + py.string() + " " + f.string() +
                          " 2>&1");
    }

    fs::path dir;
    TPlotCtl* p = nullptr;
    TDxfOutInfo field{};
    std::vector<std::string> messages;
    std::shared_ptr<TRecordingDwgateWriter> rec;
};

TEST_F(DwgExportTest, SaveTypeAndVersion) {
    AddLine(0, 0, 10, 0);
    // DWG (save type 0, or 255 without ".dxf") and DXF go to the writer alike.
    const struct {
        int8_t type;
        uint16_t ver;
        const char* name;
        const char* save;
    } cases[] = {{0, 27, "plan.dwg", "27, 0"}, {-1, 27, "plan2.dwg", "27, 0"}, {-1, 27, "a.DXF", "27, 1"},
                 {1, 32766, "b.dxf", "31, 1"}, {1, 22, "c.dxf", "22, 1"},      {7, 25, "d.x", "25, 7"}};
    dovSetDefaultDwgVer(31);
    for (const auto& c : cases) {
        rec->Calls.clear();
        EXPECT_EQ(Export(dir / c.name, c.type, c.ver), -1) << c.name;
        const auto saves = rec->CallsOf("odaSaveFile");
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_NE(saves[0].find(std::string(c.name) + "\", " + c.save + ")"), std::string::npos) << saves[0];
        EXPECT_EQ(rec->Calls.back(), "odaDestroyDWG(" + std::to_string(rec->Created()) + ")");
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    dovSetDefaultDwgVer(65563);
    EXPECT_EQ(dovGetDefaultDwgVer(), 27);
    // Nothing to write: no message, no call.
    rec->Calls.clear();
    messages.clear();
    TDovList_p empty{0, nullptr};
    EXPECT_EQ(DovToDwg2(p, &empty, &field, u"x.dxf", 1, 27), 0);
    EXPECT_TRUE(rec->Calls.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DwgExportTest, FailureNamesItsSectionAndKeepsThePreviousFile) {
    AddLine(0, 0, 10, 0);
    rec->FailAt("odaAddLayer", u"画層の表が壊れています");
    EXPECT_EQ(Export(dir / "x.dxf", 1, 27), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "ファイル出力(TablesSection)|ファイルの書き込みに失敗しました\r\n画層の表が壊れています");
    EXPECT_EQ(rec->Destroyed(), 1);
    EXPECT_TRUE(rec->CallsOf("odaSaveFile").empty());

    // The DXF backend: a save that fails leaves the older file.
    ResetDwgateWriter();
    const fs::path keep = dir / "keep.dxf";
    std::ofstream(keep) << "previous";
    messages.clear();
    EXPECT_EQ(Export(keep, 1, 22), 0); // a version the backend does not know
    EXPECT_EQ(ReadAll(keep), "previous");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("EntitiesSection"), std::string::npos);
    // No backend at all: reported, nothing thrown.
    SetDwgateWriter(nullptr);
    messages.clear();
    EXPECT_EQ(Export(keep, 1, 27), 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(DwgExportTest, OperationsOfTheFigures) {
    AddLine(0, 0, 10, 0);
    AddCircle(5, 5, 2, 0, 2 * kPi - 5e-9); // a full circle
    AddCircle(5, 5, 2, 0, 2 * kPi - 2e-8); // an arc
    TBrelLine2* ray = New<TBrelLine2>();
    *ray = TBrelLine2{1, 1, 0, 0, 0};
    Add(BREL_LINE2, ray);
    TBrelLine2* xl = New<TBrelLine2>();
    *xl = TBrelLine2{1, 1, 0, kPi / 2, 1};
    Add(BREL_LINE2, xl);
    // A curve figure is written through its drawn points.
    TBrelNurbs* n = New<TBrelNurbs>();
    std::memset(static_cast<void*>(n), 0, sizeof *n);
    n->nPoint = 3;
    n->lpPoint = static_cast<TPointX*>(brelAllocMem(3 * sizeof(TPointX)));
    n->lpPoint[0] = TPointX(0, 0, 0);
    n->lpPoint[1] = TPointX(1, 1, 0);
    n->lpPoint[2] = TPointX(2, 0, 0);
    Add(BREL_NURBS, n);
    AddPoly(BREL_POLYGON, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}, {0, 0.5, 1}});
    ASSERT_EQ(Export(dir / "ops.dxf", 1, 27), -1);
    const auto has = [&](const std::string& c) {
        for (const auto& s : rec->Calls)
            if (s == c)
                return true;
        return false;
    };
    EXPECT_TRUE(has("odaAddLine(1, (0,0,0), (10,0,0))"));
    EXPECT_TRUE(has("odaAddCircle(1, (5,5,0), 2, 0)"));
    EXPECT_EQ(rec->CallsOf("odaAddArc").size(), 1u);
    EXPECT_TRUE(has("odaAddRay(1, (1,1,0), (1,0,0))"));
    EXPECT_EQ(rec->CallsOf("odaAddXLine").size(), 1u);
    EXPECT_TRUE(has("odaAddPolyline2d(1, 3, [(0,0,0) (1,1,0) (2,0,0)], 0, 0, 0)"));
    // Five points: never a face; a closed 3D polyline.
    EXPECT_TRUE(has("odaAddPolyline(1, 5, [(0,0,0) (1,0,0) (1,1,1) (0,1,1) (0,0.5,1)], -1, 0)"));
    EXPECT_TRUE(has("odaAddLayer(1, \"道路\", 0)"));
    EXPECT_TRUE(has("odaAddBlock(1, \"Kel_ARROW_NONE\", (0,0,0))"));
    // Every entity follows its attributes.
    const auto& c = rec->Calls;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].rfind("odaAddLine(1, (0,0,0), (10", 0) == 0) {
            EXPECT_EQ(c[i - 1], "odaSetBackColorNo(1, 0, 3)");
        }
}

TEST_F(DwgExportTest, FilledCirclesAndFaces) {
    dovSetFlag(6, true);
    AddCircle(0, 0, 3, 0, 2 * kPi, 0x10000);
    AddPoly(BREL_POLYGON, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}}, 1);
    ASSERT_EQ(Export(dir / "a.dxf", 1, 27), -1);
    EXPECT_EQ(rec->CallsOf("odaAddCircle"), (std::vector<std::string>{"odaAddCircle(1, (0,0,0), 3, 1)"}));
    EXPECT_TRUE(rec->CallsOf("odaAdd3dFace").empty()); // no fill attribute, no switch: a polyline
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    dovSetFlag(10, true);
    dovSetFlag(1, true);
    ASSERT_EQ(Export(dir / "b.dxf", 1, 27), -1);
    EXPECT_EQ(rec->CallsOf("odaAddCircle"),
              (std::vector<std::string>{"odaAddCircle(1, (0,0,0), 3, 0)", "odaAddCircle(1, (0,0,0), 2, 0)",
                                        "odaAddCircle(1, (0,0,0), 1, 0)"}));
    EXPECT_EQ(rec->CallsOf("odaAdd3dFace"),
              (std::vector<std::string>{"odaAdd3dFace(1, 4, [(0,0,0) (1,0,0) (1,1,1) (1,1,1)])"}));
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    dovSetFlag(9, true);
    ASSERT_EQ(Export(dir / "c.dxf", 1, 27), -1);
    EXPECT_TRUE(rec->CallsOf("odaAdd3dFace").empty());
    EXPECT_EQ(rec->CallsOf("odaAddPolyFaceMesh").size(), 1u);
}

TEST_F(DwgExportTest, EveryReleaseThroughTheDxfBackend) {
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    ResetDwgateWriter();
    dovSetFlag(9, true);
    dovSetFlag(1, true);
    AddLine(0, 0, 10, 0);
    AddCircle(5, 5, 2, 0, 2 * kPi);
    AddCircle(5, 5, 3, 0, kPi / 2);
    for (int i = 0; i < 2; ++i) {
        const double x = i;
        AddPoly(BREL_POLYGON, {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 1}});
        AddPoly(BREL_POLYGON, {{x + 1, 0, 0}, {x + 1, 1, 1}, {x, 1, 1}});
    }
    const std::string script = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT", len(a.errors), len(a.fixes))
print("VER", doc.header["$ACADVER"])
for e in doc.modelspace():
    if e.dxftype() == "POLYLINE" and e.is_poly_face_mesh:
        print("MESH", e.dxf.layer, len(list(e.faces())))
    else:
        print(e.dxftype(), e.dxf.layer)
)PY";
    std::ofstream(dir / "dump.py") << script;
    for (uint16_t ver : {21, 23, 25, 27, 29, 31, 33}) {
        const fs::path f = dir / ("r" + std::to_string(ver) + ".dxf");
        ASSERT_EQ(Export(f, 1, ver), -1) << ver;
        const std::string out = RunCommand(kel::testtools::PythonWith("ezdxf") + " " +
                                           (dir / "dump.py").string() + " " + f.string());
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        EXPECT_NE(out.find("VER " + OdaAcadVer(ver == 21 ? 23 : ver)), std::string::npos) << out;
        EXPECT_NE(out.find("LINE 道路"), std::string::npos) << out;
        EXPECT_NE(out.find("CIRCLE 道路"), std::string::npos) << out;
        EXPECT_NE(out.find("ARC 道路"), std::string::npos) << out;
        EXPECT_NE(out.find("MESH 道路 4"), std::string::npos) << out;
    }
}

TEST_F(DwgExportTest, EllipsesAndOffsetLines) {
    // Radii given minor first: the longer one becomes the major axis.
    TEllipse* e = New<TEllipse>();
    e->dX = 10;
    e->dR1 = 1;
    e->dR2 = 2;
    e->dS1 = 0;
    e->dS2 = 2 * kPi;
    Add(BREL_ELLIPSE, e);
    TBrelLineOffset* o = New<TBrelLineOffset>();
    o->nFlg[0] = 1; // a paper length: x 0.5 at 1:500
    o->Line = TLine{0, 0, 0, 10, 0, 10};
    o->dLen1 = 2;
    o->dLen2 = 3;
    Add(BREL_LINEOFFSET, o);
    p->lpViewAngle[0]->nScale = 500;
    ASSERT_EQ(Export(dir / "e.dxf", 1, 27), -1);
    EXPECT_EQ(rec->CallsOf("odaAddEllipse"),
              (std::vector<std::string>{
                  "odaAddEllipse(1, (10,0,0), (1.224646799e-16,2,0), 0.5, 0, 6.283185307, 0)"}));
    // After the arrow block's line: the shortened line, heights along it.
    EXPECT_EQ(rec->CallsOf("odaAddLine").back(), "odaAddLine(1, (1,0,1), (7,0,7))");
    EXPECT_GT(e->PlotPoly.nN, 0); // the approximation kept in the drawing
}

TEST_F(DwgExportTest, SolidHatches) {
    THatchSolid* hs = New<THatchSolid>();
    AllocPolyLine(hs->Outer, 4);
    const TPointX sq[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    for (int i = 0; i < 4; ++i)
        hs->Outer.lpPoint[i] = sq[i];
    Add(BREL_HATCHSOLID, hs);
    dovSetFlag(6, true);
    ASSERT_EQ(Export(dir / "h.dxf", 1, 27), -1);
    const auto filled = rec->CallsOf("odaAddPolyline");
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_NE(filled[0].find(", -1, -1)"), std::string::npos) << filled[0];
    // Without switch 6: the outline as a closed polygon.
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    dovSetFlag(6, false);
    ASSERT_EQ(Export(dir / "h2.dxf", 1, 27), -1);
    const auto outline = rec->CallsOf("odaAddPolyline2d");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_NE(outline[0].find(", 0, -1, 0)"), std::string::npos) << outline[0];
}

TEST_F(DwgExportTest, LinearDimensions) {
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    auto* ds = New<TSetDStyle>();
    ds->nNo = 1;
    ds->nArrowNo1 = 4;
    ds->nArrowNo2 = 4;
    ds->dBlank = 1;
    ds->dExtLen = 2;
    ds->nTextNo = 1;
    p->lpDStyle[1] = ds;
    auto* a = New<TSetArrow>();
    a->Arrow.lFlg = 1; // both wings, open, 3 long at 30 degrees
    a->Arrow.FdWidth = 3;
    a->Arrow.FdAngle = 30;
    p->lpArrow[4] = a;
    auto* dim = New<TBrelLineDim>();
    dim->nDimStyle = 1;
    dim->Line = TLine{0, 0, 0, 10, 0, 0};
    dim->dDimDist = 5;
    dim->dHeight = 2.5;
    dim->nStyles[0] = 2;
    dim->nStyles[1] = 2;
    dim->lpStr = static_cast<char*>(brelAllocMem(3));
    std::memcpy(dim->lpStr, "10", 3);
    Add(BREL_LINEDIM, dim);
    ASSERT_EQ(Export(dir / "d.dxf", 1, 27), -1);
    const auto dims = rec->CallsOf("odaAddAlignedDimension");
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_NE(dims[0].find("odaAddAlignedDimension(1, (0,0,0), (10,0,0), "), std::string::npos) << dims[0];
    EXPECT_NE(dims[0].find("\"10\", \"Kel_ARROW0\", \"Kel_ARROW0\""), std::string::npos) << dims[0];
    EXPECT_EQ(rec->CallsOf("odaAddDimStyle").size(), 1u);
    // The arrow's three blocks and the colour of the dimension itself.
    EXPECT_EQ(rec->CallsOf("odaAddBlock").size(), 4u);
    bool colour = false;
    for (const auto& c : rec->Calls)
        colour = colour || c == "odaSetColorNo(1, 1, 3)";
    EXPECT_TRUE(colour);
    // Switch 256: the measured text.
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    dovSetFlag(256, true);
    ASSERT_EQ(Export(dir / "d2.dxf", 1, 27), -1);
    EXPECT_NE(rec->CallsOf("odaAddAlignedDimension")[0].find("\"<>\""), std::string::npos);
    // Through the DXF backend: a dimension entity with its block, read clean.
    if (HavePython()) {
        ResetDwgateWriter();
        ASSERT_EQ(Export(dir / "d3.dxf", 1, 33), -1) << (messages.empty() ? "" : messages.back());
        const std::string out =
            RunCommand(kel::testtools::PythonWith("ezdxf") +
                       " -c \"import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n"
                       "a = d.audit()\nprint('AUDIT', len(a.errors), len(a.fixes))\n"
                       "for e in d.modelspace().query('DIMENSION'):\n"
                       "    print('DIM', round(e.get_measurement(), 6), e.dxf.dimstyle)\" " +
                       (dir / "d3.dxf").string());
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        EXPECT_NE(out.find("DIM 10.0"), std::string::npos) << out;
    }
}

TEST_F(DwgExportTest, PaperFrameUnclipped) {
    p->PaperLine.InPaperLine.nFlg = 1;
    p->PaperLine.InPaperLine.nLayer = 1;
    p->PaperLine.InPaperLine.nColorNo = 5;
    const TPointX r[4] = {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    std::memcpy(static_cast<void*>(field.ClipRect), r, sizeof r);
    field.ClipFlg = 1;
    ASSERT_EQ(Export(dir / "f.dxf", 1, 27), -1);
    const auto frames = rec->CallsOf("odaAddPolyline2d");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "odaAddPolyline2d(1, 4, [(0,0,0) (40,0,0) (40,30,0) (0,30,0)], 0, -1, 0)");
}

TEST_F(DwgExportTest, UserCoordinateSystemOfTheListEntry) {
    AddLine(0, 0, 1, 0);
    TBrelUCS u;
    u.SetXAxis(TPointX(1, 0, 0));
    u.SetYAxis(TPointX(0, 1, 0));
    u.SetZAxis(TPointX(0, 0, 1));
    u.SetInsPnt(TPointX(10, 20, 0));
    u.SetEnabled(true);
    TDovList2_p list;
    list.AddDov(p, TPointX(1, 2, 0), &u);
    ASSERT_EQ(DovToDwg3(p, &list, &field, Utf8ToUtf16((dir / "u.dxf").string()).c_str(), 1, 27), -1);
    // Survey axes: the insertion point (10 north, 20 east) is (20, 10) out,
    // moved back by the entry's origin along the turned axes; the turned Y
    // axis (east, out X) is passed first.
    EXPECT_EQ(rec->CallsOf("odaSetUCS"),
              (std::vector<std::string>{"odaSetUCS(1, (18,9,0), (1,0,0), (0,1,0))"}));
    // Without a system: the world system.
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    u.SetEnabled(false);
    ASSERT_EQ(DovToDwg3(p, &list, &field, Utf8ToUtf16((dir / "w.dxf").string()).c_str(), 1, 27), -1);
    EXPECT_TRUE(rec->CallsOf("odaSetUCS").empty());
    EXPECT_EQ(rec->CallsOf("odaClearUCS").size(), 2u);
}

// A line with arrows and texts comes back through the cells: polylines
// joined where style and colour agree, and its text.
TEST_F(DwgExportTest, ComposedFiguresThroughTheDecompositions) {
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    TMakePolyline2 m;
    m.LineLayer = 1;
    m.TextLayer = 1;
    m.TextNo = 1;
    m.ColorNo = 1;
    m.MoveTo(0, 0, 0);
    m.LineTo(10, 0);
    m.LineTo(10, 5);
    m.ColorNo = 5;
    m.LineTo(0, 5);
    m.TextOut(1, 0, 0, 0, "AB", 2.5);
    TPolyline2* poly = nullptr;
    m.CopyData(poly);
    Add(BREL_POLYLINE2, poly);
    ASSERT_EQ(Export(dir / "p2.dxf", 1, 27), -1);
    size_t lines = rec->CallsOf("odaAddPolyline2d").size() + rec->CallsOf("odaAddLine").size() -
                   1; // less the arrow block's
    EXPECT_GE(lines, 2u);
    const auto texts = rec->CallsOf("odaAddText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"AB\""), std::string::npos) << texts[0];
}

TEST_F(DwgExportTest, TextsPlaceholderAlignmentAndStyle) {
    p->lpViewAngle[0]->nScale = 500;
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    auto text = [&](const std::string& str, int32_t base, double x, double y) {
        TText* t = New<TText>();
        t->nBase = base;
        t->dX = x;
        t->dY = y;
        t->dHeight = 2;
        t->lpStr = static_cast<char*>(brelAllocMem(int32_t(str.size() + 1)));
        std::memcpy(t->lpStr, str.c_str(), str.size() + 1);
        t->nLen[0] = int16_t(str.size());
        THeader* h = Add(BREL_TEXT, t);
        h->nAttr = 1;
    };
    text("1:%%s a^b", 10, 0, 0);
    text("C", 22, 100, 0);
    text("   ", 10, 0, 0); // blank: nothing
    ASSERT_EQ(Export(dir / "t.dxf", 1, 27), -1);
    const auto texts = rec->CallsOf("odaAddText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"1:500 a^ b\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(", 10, "), std::string::npos) << texts[0];
    // Centre top: code 20, moved down by its height (2 x 0.5).
    EXPECT_NE(texts[1].find("odaAddText(1, (100,-1,0), 0, "), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find(", 20, \"C\")"), std::string::npos) << texts[1];
    // The style named by its font's face (code page 932 in the style table).
    const auto styles = rec->CallsOf("odaAddTextStyle");
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_NE(styles[0].find("ゴシック"), std::string::npos) << styles[0];
    EXPECT_EQ(rec->CallsOf("odaSetTextStyle").size(), 2u);
}

// Texts aligned by their top, middle and baseline, in a TrueType face
// whose cell is 1.36 of its capital height, placed alike by the DXF export
// and the DWG export: the baseline start ezdxf finds from the DXF's
// alignment point is the point both DWG readers give of the DWG's text, at
// the same height.
TEST_F(DwgExportTest, AlignedTextsSitWhereTheDxfExportPutsThem) {
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    if (!dwgtest::ReadersInstalled())
        GTEST_SKIP() << "the DWG readers are not installed";
    ResetDwgateWriter();
    struct TTall : IGlyphMeasurer {
        TGlyphInk Measure(const std::string&, TFontStyles, const std::string&) override {
            return {200, 56, 12, 56}; // capital height 188 of the cell's 256
        }
        bool Extent(const std::string&, TFontStyles, const std::string& t, double& w, double& h) override {
            w = 256.0 * double(t.size());
            h = 256;
            return true;
        }
    } tall;
    SetTextMetricMeasurer(&tall);
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    const struct {
        const char* text;
        int32_t base;
    } cases[] = {{"TOP", 12}, {"MID", 11}, {"LOW", 10}};
    for (const auto& c : cases) {
        TText* t = New<TText>();
        t->nBase = c.base;
        t->dX = 10;
        t->dY = 20.0 * double(&c - cases);
        t->dHeight = 4;
        const size_t n = std::strlen(c.text);
        t->lpStr = static_cast<char*>(brelAllocMem(int32_t(n + 1)));
        std::memcpy(t->lpStr, c.text, n + 1);
        t->nLen[0] = int16_t(n);
        Add(BREL_TEXT, t)->nAttr = 1;
    }
    const fs::path dwg = dir / "texts.dwg", dxf = dir / "texts.dxf";
    ASSERT_EQ(Export(dwg, 0, 27), -1) << (messages.empty() ? "" : messages.back());
    ASSERT_EQ(DovToDxf(p, &field, dxf.string().c_str()), -1);
    SetTextMetricMeasurer(nullptr);
    // The baseline start of each text as a reader places it: from the
    // alignment point when the text is aligned, its height (half of it)
    // below it for top (middle).
    const std::string out = Ezdxf(R"PY(
import math
for e in d.modelspace().query('TEXT'):
    h, r = e.dxf.height, math.radians(e.dxf.rotation)
    ha, va = e.dxf.get('halign', 0), e.dxf.get('valign', 0)
    p = e.dxf.align_point if (ha or va) else e.dxf.insert
    down = {3: 1.0, 2: 0.5}.get(va, 0.0) * h
    print('TEXT', e.dxf.text, repr(p.x + down * math.sin(r)), repr(p.y - down * math.cos(r)), repr(h), ha)
)PY",
                                  dxf);
    EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
    std::map<std::string, std::array<double, 3>> want;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string kind, text;
        double x, y, h;
        int ha;
        if (f >> kind >> text >> x >> y >> h >> ha && kind == "TEXT")
            want[text] = {x, y, h};
    }
    ASSERT_EQ(want.size(), 3u) << out;
    for (const char* reader : dwgtest::kReaders) {
        SCOPED_TRACE(reader);
        const auto listing = dwgtest::List(reader, dwg);
        ASSERT_EQ(listing["error"], 0) << listing.dump();
        int seen = 0;
        for (const auto& e : listing["entities"]) {
            if (e["type"] != "TEXT" || !want.count(e["text"]))
                continue;
            const auto& w = want[e["text"]];
            SCOPED_TRACE(std::string(e["text"]));
            EXPECT_NEAR(double(e["p"][0][0]), w[0], 1e-6);
            EXPECT_NEAR(double(e["p"][0][1]), w[1], 1e-6);
            EXPECT_NEAR(double(e["height"]), w[2], 1e-6);
            ++seen;
        }
        EXPECT_EQ(seen, 3) << listing.dump();
    }
}

// A raster of w x h pixels, pixel (0, 0) at north 2000, east 1000, 0.5 a pixel.
void Place(TKelDibz& d, int w, int h, int bits) {
    d.OrgDib() = TKelDib(w, h, bits);
    d.GetPixPos(0)->X = 0;
    d.GetPixPos(0)->Y = 0;
    d.GetPixPos(1)->X = w - 1;
    d.GetPixPos(1)->Y = h - 1;
    d.GetRealPos(0)->dX = 2000;
    d.GetRealPos(0)->dY = 1000;
    d.GetRealPos(1)->dX = 2000 - (h - 1) * 0.5;
    d.GetRealPos(1)->dY = 1000 + (w - 1) * 0.5;
    d.SetPosFlg(true);
    d.CalcParam();
}

TEST_F(DwgExportTest, RasterSideFiles) {
    ResetDwgateWriter();
    TKelDibz colour, mono;
    Place(colour, 4, 3, 24);
    Place(mono, 8, 2, 1);
    // Held as a drawing holds them: the stored bytes of each placed raster.
    SetFigureDibz(Add(BREL_DIBDATA, nullptr), colour);
    SetFigureDibz(Add(BREL_DIBDATA, nullptr), mono);
    const fs::path f = dir / "a.b.dxf";
    const int32_t r = Export(f, -1, 33);
    ASSERT_EQ(r, -1);
    ASSERT_EQ(dovGetLastRasterCount(), 2);
    EXPECT_EQ(Utf16ToUtf8(dovGetLastRasterFile(0)), (dir / "a.b(1).tif").string());
    EXPECT_EQ(Utf16ToUtf8(dovGetLastRasterFile(1)), (dir / "a.b(2).tif").string());
    EXPECT_EQ(dovGetLastRasterFile(2), nullptr);
    if (std::system("tiffinfo -h >/dev/null 2>&1") != 127) {
        const std::string t1 = RunCommand("tiffinfo '" + (dir / "a.b(1).tif").string() + "' 2>&1");
        const std::string t2 = RunCommand("tiffinfo '" + (dir / "a.b(2).tif").string() + "' 2>&1");
        EXPECT_NE(t1.find("Image Width: 4 Image Length: 3"), std::string::npos) << t1;
        EXPECT_NE(t1.find("Deflate"), std::string::npos) << t1;
        EXPECT_NE(t2.find("Image Width: 8 Image Length: 2"), std::string::npos) << t2;
        EXPECT_NE(t2.find("CCITT Group 4"), std::string::npos) << t2;
    }
    if (HavePython()) {
        const std::string out = RunCommand(
            kel::testtools::PythonWith("ezdxf") +
            " -c \"import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\na = d.audit()\n"
            "print('AUDIT', len(a.errors), len(a.fixes))\nfor e in d.modelspace().query('IMAGE'):\n"
            "    print(e.image_def.dxf.filename, int(e.dxf.image_size.x), int(e.dxf.image_size.y), "
            "round(e.dxf.u_pixel.magnitude, 6))\" " +
            f.string());
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        EXPECT_NE(out.find("a.b(1).tif 4 3 0.5"), std::string::npos) << out;
        EXPECT_NE(out.find("a.b(2).tif 8 2 0.5"), std::string::npos) << out;
    }
    dovClearLastRasterFile();
    EXPECT_EQ(dovGetLastRasterCount(), 0);
}

// Hatch-pattern blocks: a definition based at the centre of its figures,
// placed by one reference with its first figure's colour and layer; an
// empty one is defined but never placed.
TEST_F(DwgExportTest, HatchBlocksPlacedByOneReference) {
    AddLine(0, 0, 10, 0);
    brelAddBlock_mem(p, 1, "hatch", 0);
    brelAddBlock_mem(p, 2, "empty", 0);
    Block(1)->nStateFlg |= 0x10000;
    Block(2)->nStateFlg |= 0x10000;
    AddLine(2, 2, 6, 2, 1, 5);
    AddLine(6, 2, 6, 4, 1, 6);
    ASSERT_EQ(Export(dir / "hb.dxf", 1, 27), -1);
    const auto blocks = rec->CallsOf("odaAddBlock");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1], "odaAddBlock(1, \"HatchBlock1\", (4,3,0))");
    EXPECT_EQ(blocks[2], "odaAddBlock(1, \"HatchBlock2\", (0,0,0))");
    EXPECT_EQ(rec->CallsOf("odaInsertBlock"),
              (std::vector<std::string>{"odaInsertBlock(1, \"HatchBlock1\", (4,3,0), (1,1,1), 0)"}));
    // The block's lines inside the definition, before model space reopens;
    // the reference after the table and block sections, colour then layer.
    const auto& c = rec->Calls;
    size_t open = 0, line = 0, model = 0, insert = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i] == "odaOpenBlock(1, \"HatchBlock1\")")
            open = i;
        if (c[i] == "odaAddLine(1, (2,2,0), (6,2,0))")
            line = i;
        if (c[i] == "odaOpenModelSpace(1)" && open && !model)
            model = i;
        if (c[i].rfind("odaInsertBlock", 0) == 0)
            insert = i;
    }
    EXPECT_LT(open, line);
    EXPECT_LT(line, model);
    EXPECT_LT(model, insert);
    EXPECT_EQ(c[insert - 2], "odaSetColorNo(1, 0, 5)");
    EXPECT_EQ(c[insert - 1], "odaSetLayer(1, 0, \"道路\")");
    // Through the DXF backend: the reference draws the lines where they are.
    if (HavePython()) {
        ResetDwgateWriter();
        const fs::path f = dir / "hb33.dxf";
        ASSERT_EQ(Export(f, 1, 33), -1);
        const std::string out = Ezdxf(R"PY(
for e in d.modelspace().query('INSERT'):
    print('INSERT', e.dxf.name, e.dxf.layer, e.dxf.color)
    for v in e.virtual_entities():
        print('LINE', round(v.dxf.start.x, 6), round(v.dxf.start.y, 6), round(v.dxf.end.x, 6), round(v.dxf.end.y, 6))
print('EMPTY', len(d.blocks.get('HatchBlock2')))
)PY",
                                      f);
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        EXPECT_NE(out.find("INSERT HatchBlock1 道路 5"), std::string::npos) << out;
        EXPECT_NE(out.find("LINE 2.0 2.0 6.0 2.0"), std::string::npos) << out;
        EXPECT_NE(out.find("LINE 6.0 2.0 6.0 4.0"), std::string::npos) << out;
        EXPECT_NE(out.find("EMPTY 0"), std::string::npos) << out;
    }
}

THeader* gExpanded = nullptr;
int gFreed = 0;
void FakeExpand(TPlotCtl*, TBlock* block) {
    THeader* h = static_cast<THeader*>(brelAllocMem(sizeof(THeader)));
    new (h) THeader();
    TLine* l = static_cast<TLine*>(brelAllocMem(sizeof(TLine)));
    *l = TLine{1, 1, 0, 3, 1, 0};
    h->nType = BREL_LINE;
    h->nLayer = 1;
    h->nColor = 6;
    h->lpData = l;
    h->bPlot = true;
    h->lpParent = block;
    block->lpTop = block->lpLast = h;
    gExpanded = h;
}
void FakeFree(THeader* h) {
    if (h != gExpanded)
        return;
    brelFreeMem(&h->lpData);
    ++gFreed;
}

// The engine's expansion of the composite figures is written with the root
// options record and freed afterwards.
TEST_F(DwgExportTest, ExpandedCompositeFiguresWrittenAndFreed) {
    const TEngineLink keep = EngineLink();
    TEngineLink link = keep;
    link.ExpandSolidHatch = FakeExpand;
    link.FreePlotHeader = FakeFree;
    SetEngineLink(link);
    gFreed = 0;
    const int32_t r = Export(dir / "x.dxf", 1, 27);
    SetEngineLink(keep);
    ASSERT_EQ(r, -1);
    EXPECT_EQ(gFreed, 1);
    const auto lines = rec->CallsOf("odaAddLine");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "odaAddLine(1, (1,1,0), (3,1,0))");
}

// A drawing inserted into the first drawing of the list is written after
// the list, in the system of its inserting figure; one inserted into a later
// drawing of the list is not.
TEST_F(DwgExportTest, InsertedDrawingsInTheirOwnSystem) {
    AddLine(0, 0, 10, 0);
    TPlotCtl* q = NewPlotCtl();
    brelAddBlock_mem(q, 0, "b", 0);
    TSetViewAngle v{};
    v.nScale = 1000;
    brelAddViewAngle(q, 0, &v);
    brelAddLayer_mem(q, 1, "IN", 4, 0);
    TLine* l = static_cast<TLine*>(brelAllocMem(sizeof(TLine)));
    *l = TLine{0, 0, 0, 7, 0, 0};
    THeader* qh = brelAddHeader_mem(q, 0);
    qh->nType = BREL_LINE;
    qh->nLayer = 1;
    qh->lpData = l;
    qh->bPlot = true;
    // A text of the inserted drawing, which has no sheet: written as its
    // line is.
    auto* t = static_cast<TText*>(brelAllocMem(sizeof(TText)));
    t->nBase = 10;
    t->dX = 3;
    t->dHeight = 2;
    t->lpStr = static_cast<char*>(brelAllocMem(3));
    std::memcpy(t->lpStr, "IN", 3);
    t->nLen[0] = 2;
    THeader* qt = brelAddHeader_mem(q, 0);
    qt->nType = BREL_TEXT;
    qt->nLayer = 1;
    qt->lpData = t;
    qt->bPlot = true;
    auto* ins = new TBrelInsertFile();
    ins->SetlpPlot(q);
    ins->SetFileOrg(TPointX(1, 2, 0));
    ins->UCS().SetXAxis(TPointX(1, 0, 0));
    ins->UCS().SetYAxis(TPointX(0, 1, 0));
    ins->UCS().SetZAxis(TPointX(0, 0, 1));
    ins->UCS().SetInsPnt(TPointX(10, 20, 0));
    ins->UCS().SetEnabled(true);
    THeader* ih = Add(BREL_INSERTFILE, ins);
    const int32_t r = Export(dir / "i.dxf", 1, 27);
    const auto ucs = rec->CallsOf("odaSetUCS");
    const auto lines = rec->CallsOf("odaAddLine");
    const auto texts = rec->CallsOf("odaAddText");
    // A later drawing of the list inserting it adds nothing.
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    TPlotCtl* first = NewPlotCtl();
    brelAddBlock_mem(first, 0, "b", 0);
    brelAddViewAngle(first, 0, &v);
    TPlotCtl* two[2] = {first, p};
    TDovList_p list{2, two};
    const int32_t r2 = DovToDwg2(first, &list, &field, Utf8ToUtf16((dir / "j.dxf").string()).c_str(), 1, 27);
    ih->lpData = nullptr;
    delete ins;
    DeletePlotCtl(q);
    DeletePlotCtl(first);
    ASSERT_EQ(r, -1);
    // The system through the inserting block's record (the export's own,
    // plain axes): the insertion point moved back by the file's origin.
    EXPECT_EQ(ucs, (std::vector<std::string>{"odaSetUCS(1, (9,18,0), (0,1,0), (1,0,0))"}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "odaAddLine(1, (0,0,0), (10,0,0))");
    // The inserted drawing in a system of its own takes its own record
    // (survey axes: north is out Y).
    EXPECT_EQ(lines.back(), "odaAddLine(1, (0,0,0), (0,7,0))");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"IN\""), std::string::npos) << texts[0];
    EXPECT_EQ(r2, -1);
    EXPECT_TRUE(rec->CallsOf("odaSetUCS").empty());
    const auto lines2 = rec->CallsOf("odaAddLine");
    EXPECT_EQ(std::count(lines2.begin(), lines2.end(), "odaAddLine(1, (0,0,0), (0,7,0))"), 0);
}

// SXF texts: the whole line as one text whose width factor fits the measured
// characters into the figure's width, or one text per character down the
// column; the placeholder and caret replaced as in single-line texts.
TEST_F(DwgExportTest, SxfTextsWholeLineAndColumn) {
    p->lpViewAngle[0]->nScale = 500;
    auto sxf = [&](const std::string& str, int32_t mode, int32_t base, double x, double y, double h, double w,
                   double spc) {
        TText_Struct* t = New<TText_Struct>();
        const std::string a(ToAnsi(str).view());
        std::memcpy(t->str, a.c_str(), std::min(a.size() + 1, sizeof t->str));
        t->text_x = x;
        t->text_y = y;
        t->height = h;
        t->width = w;
        t->spc = spc;
        t->b_pnt = base;
        t->direct = mode;
        THeader* hd = Add(BREL_SXFTEXT, t);
        hd->nAttr = 7; // no such style: the default face
    };
    sxf("AB漢", 1, 5, 100, 50, 10, 40, 0);
    sxf("1:%%s^", 1, 1, 0, 0, 2, 10, 0);
    sxf("ABCD", 2, 1, 0, 100, 10, 1, 2);
    sxf("A", 3, 1, 0, 0, 1, 1, 0); // no such mode: nothing
    ASSERT_EQ(Export(dir / "s.dxf", 1, 27), -1);
    const auto texts = rec->CallsOf("odaAddText");
    ASSERT_EQ(texts.size(), 6u);
    // Two half-width characters and one full-width, measured 5 + 5 + 10 at
    // height 10: width factor 40 / 20; centre middle is code 21, at the
    // figure's position (its alignment point).
    EXPECT_EQ(texts[0], "odaAddText(1, (100,50,0), 0, 10, 2, 21, \"AB漢\")");
    EXPECT_EQ(texts[1], "odaAddText(1, (0,0,0), 0, 2, 1.428571429, 10, \"1:500^ \")");
    // Four characters of height (10 - 2 x 3) / 4 = 1, centred in the column
    // (0.5 across the line's direction), each moved 1 + 2 down from the top
    // of the column before it is written.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.end()),
              (std::vector<std::string>{"odaAddText(1, (0.5,107,0), 0, 1, 1, 20, \"A\")",
                                        "odaAddText(1, (0.5,104,0), 0, 1, 1, 20, \"B\")",
                                        "odaAddText(1, (0.5,101,0), 0, 1, 1, 20, \"C\")",
                                        "odaAddText(1, (0.5,98,0), 0, 1, 1, 20, \"D\")"}));
    EXPECT_EQ(rec->CallsOf("odaSetTextStyle")[0], "odaSetTextStyle(1, 0, \"ＭＳ ゴシック\")");
    // The engine's text metric, as the programs install it at start-up,
    // decides the width factor: here every character as wide as it is high.
    SetDwgateWriter(rec = std::make_shared<TRecordingDwgateWriter>());
    struct TSquare : IGlyphMeasurer {
        std::string measured;
        TGlyphInk Measure(const std::string&, TFontStyles, const std::string&) override { return {}; }
        bool Extent(const std::string& face, TFontStyles, const std::string& t, double& w,
                    double& h) override {
            measured = face;
            w = 256.0 * double(Utf8ToUtf16(t).size());
            h = 256;
            return true;
        }
    } square;
    SetTextMetricMeasurer(&square);
    ASSERT_EQ(Export(dir / "s2.dxf", 1, 27), -1);
    SetTextMetricMeasurer(nullptr);
    EXPECT_EQ(square.measured, "ＭＳ ゴシック");
    EXPECT_EQ(rec->CallsOf("odaAddText")[0], "odaAddText(1, (100,50,0), 0, 10, 1.333333333, 21, \"AB漢\")");
    if (HavePython()) {
        ResetDwgateWriter();
        const fs::path f = dir / "s3.dxf";
        ASSERT_EQ(Export(f, 1, 33), -1);
        const std::string out = Ezdxf(R"PY(
for e in d.modelspace().query('TEXT'):
    p = e.dxf.align_point if e.dxf.hasattr('align_point') else e.dxf.insert
    print('TEXT', e.dxf.text, round(p.x, 6), round(p.y, 6), round(e.dxf.height, 6), round(e.dxf.get('width', 1), 6), e.dxf.get('halign', 0), e.dxf.get('valign', 0))
)PY",
                                      f);
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        EXPECT_NE(out.find("TEXT AB漢 100.0 50.0 10.0 2.0 1 2"), std::string::npos) << out;
        EXPECT_NE(out.find("TEXT D "), std::string::npos) << out;
    }
}

// Double-line styles: a line as its two sides and two ends, a polyline as the
// outlines of its band (two sides and two caps open, two rings closed),
// drawn thin also while widths are written; the export no longer fails on
// the style's weight mode.
TEST_F(DwgExportTest, DoubleLinesAsTheirOutlines) {
    brelAddSXFLineStyle_mem(p, 3, "double", 0x200, 4, 0, nullptr);
    AddLine(0, 0, 10, 0)->nAttr = 3;
    AddPoly(BREL_POLYLINE, {{0, 10, 0}, {10, 10, 0}, {10, 20, 0}});
    AddPoly(BREL_POLYGON, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}});
    for (THeader* h = Block(0)->lpTop; h; h = h->lpNext)
        h->nAttr = 3;
    field.bWriteLW = 1;
    ASSERT_EQ(Export(dir / "dl.dxf", 1, 27), -1) << (messages.empty() ? "" : messages.back());
    auto lines = rec->CallsOf("odaAddLine");
    lines.erase(lines.begin()); // the arrow block's
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "odaAddLine(1, (0,-2,0), (10,-2,0))", "odaAddLine(1, (0,2,0), (0,-2,0))",
                         "odaAddLine(1, (0,2,0), (10,2,0))", "odaAddLine(1, (10,2,0), (10,-2,0))"}));
    const auto polys = rec->CallsOf("odaAddPolyline2d");
    ASSERT_EQ(polys.size(), 6u);
    size_t closed = 0;
    for (const auto& c : polys) {
        EXPECT_NE(c.find("], 0, "), std::string::npos) << c; // no width on an outline
        closed += c.find(", -1, 0)") != std::string::npos;
    }
    EXPECT_EQ(closed, 2u);
    // The open band's outer side runs 2 off the polyline.
    EXPECT_NE(std::find(polys.begin(), polys.end(),
                        "odaAddPolyline2d(1, 3, [(0,12,0) (8,12,0) (8,20,0)], 0, 0, 0)"),
              polys.end());
}

// A dimension's text turned across its line less the slant of its extension
// lines when both are set, and its position and placement codes.
TEST_F(DwgExportTest, DimensionTextRotationAndCodes) {
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    auto* ds = New<TSetDStyle>();
    ds->nNo = 1;
    ds->nTextNo = 1;
    p->lpDStyle[1] = ds;
    struct {
        double offset, slant;
        int32_t pos, place;
        const char* tail;
    } cases[] = {
        {5, 0.1, 3, 2, ", 3, 4, 0.5, 0, 4.61238898)"},   // -pi/2 - 0.1
        {-5, 0.1, 0, 1, ", 1, 2, 0.5, 0, 1.470796327)"}, // pi/2 - 0.1
        {5, 0, 2, 0, ", 0, 1, 0.5, 0, 0)"},              // no slant: not turned
    };
    for (const auto& c : cases) {
        auto* dim = New<TBrelLineDim>();
        dim->nDimStyle = 1;
        dim->Line = TLine{0, 0, 0, 10, 0, 0};
        dim->dDimDist = c.offset;
        dim->dStyle = c.slant;
        dim->dHeight = 2.5;
        dim->nStyles[0] = c.pos;
        dim->nStyles[3] = c.place;
        dim->lpStr = static_cast<char*>(brelAllocMem(3));
        std::memcpy(dim->lpStr, "10", 3);
        Add(BREL_LINEDIM, dim);
    }
    ASSERT_EQ(Export(dir / "r.dxf", 1, 27), -1);
    const auto dims = rec->CallsOf("odaAddAlignedDimension");
    ASSERT_EQ(dims.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string tail = cases[i].tail;
        ASSERT_GE(dims[i].size(), tail.size());
        EXPECT_EQ(dims[i].substr(dims[i].size() - tail.size()), tail) << dims[i];
    }
    if (HavePython()) {
        ResetDwgateWriter();
        const fs::path f = dir / "r33.dxf";
        ASSERT_EQ(Export(f, 1, 33), -1);
        const std::string out = Ezdxf(R"PY(
for e in d.modelspace().query('DIMENSION'):
    print('ROT', round(e.dxf.get('text_rotation', 0), 4))
)PY",
                                      f);
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        EXPECT_NE(out.find("ROT 264.2704"), std::string::npos) << out;
        EXPECT_NE(out.find("ROT 84.2704"), std::string::npos) << out;
    }
}

// The edit window's DWG entry: DXF of the default release by the file's
// extension, DWG refused with the target untouched, the switches of the
// options only for the call.
TEST_F(DwgExportTest, EditWindowEntry) {
    ResetDwgateWriter();
    AddPoly(BREL_POLYGON, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
    TDxfOption opt;
    opt.SetConv3DFace(true);
    dovSetFlag(1, false);
    TPlotCtl* one[1] = {p};
    const fs::path f = dir / "page.dxf";
    EXPECT_EQ(EditWindowDwgOut(one, 1, f.string().c_str(), &opt), 1)
        << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(dovGetFlag(1), 0);
    const std::string b = ReadAll(f);
    EXPECT_NE(b.find("$ACADVER\n  1\nAC1021\n"), std::string::npos);
    EXPECT_NE(b.find("\n3DFACE\n"), std::string::npos);
    // As DWG the page is written as release 2007 (the default release), its
    // face read back by an outside DWG reader.
    const fs::path g = dir / "page.dwg";
    std::ofstream(g) << "previous";
    messages.clear();
    EXPECT_EQ(EditWindowDwgOut(one, 1, g.string().c_str(), &opt), 1)
        << (messages.empty() ? "" : messages.back());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadAll(g).substr(0, 6), "AC1021");
    if (dwgtest::ReadersInstalled()) {
        const auto listing = dwgtest::List("libredwg", g);
        EXPECT_EQ(listing["error"], 0);
        std::vector<std::string> kinds;
        for (const auto& e : listing["entities"])
            if (e["owner"] == "*Model_Space")
                kinds.push_back(e["type"]);
        EXPECT_EQ(kinds, (std::vector<std::string>{"3DFACE"})) << listing.dump();
    }
    EXPECT_EQ(EditWindowDwgOut(one, 1, f.string().c_str(), nullptr), 0);
}

// The module's start in the export library declares the DWG record (no
// other module has here) and fills its writer, which writes the save's
// page in the default release; its end empties the writer again.
TEST_F(DwgExportTest, TheModulesStartFillsTheDwgRecord) {
    ResetDwgateWriter();
    AddPoly(BREL_POLYGON, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
    InstallDwgFormatWriter();
    const TExchangeFormat* format = FindFormat(kDwgFormat);
    ASSERT_TRUE(format && format->Write);
    EXPECT_EQ(FormatOfSaveFile("a.Dwg"), format);
    ASSERT_NE(SaveRowOf(stDWG), nullptr);
    const fs::path g = dir / "record.dwg";
    const bool written = test::WriteThroughRecord(*format, p, g, TDxfOption(), stDWG);
    RemoveDwgFormatWriter();
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadAll(g).substr(0, 6), "AC1021");
    EXPECT_FALSE(format->Write);
}

// Without a sink the failure is a modal box with an OK button and no icon.
class TDialogCatcher : public IMessageDialogs {
public:
    std::vector<TMessageRequest> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r);
        return mrOk;
    }
};

TEST_F(DwgExportTest, FailureBoxWithoutASink) {
    AddLine(0, 0, 10, 0);
    SetDwgMessageSink(nullptr);
    TDialogCatcher dialogs;
    IMessageDialogs* old = SetMessageDialogs(&dialogs);
    // A version code that names no DWG release: refused up front.
    const int32_t r = Export(dir / "x.dwg", 0, 22);
    SetMessageDialogs(old);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(rec->Calls.empty());
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Msg, "DWG形式は出力できません");
    EXPECT_EQ(dialogs.Shown[0].Caption, "ファイル出力");
    EXPECT_EQ(dialogs.Shown[0].DlgType, mtCustom);
    EXPECT_EQ(dialogs.Shown[0].Buttons, (TMsgDlgButtons{mbOK}));
}

} // namespace
} // namespace kel
