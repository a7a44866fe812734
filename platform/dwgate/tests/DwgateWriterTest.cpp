// The writing side of the DWG library: line weights, the raise procedure,
// the recording backend, and the DXF backend's files of every release read
// back by ezdxf (with its audit) and by GDAL's DXF driver.
#include "platform/dwgate/DwgateWriter.h"

#include "cmake/KelTestTools.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/tests/DwgReaders.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace kel {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

TEST(GetAcLineWeight, NearestStandardWeight) {
    const struct {
        int32_t width;
        int16_t weight;
    } cases[] = {{0, 0},     {3, 0},     {4, 5},     {8, 9},     {11, 9},    {12, 13},   {106, 106},
                 {113, 106}, {114, 120}, {179, 158}, {180, 200}, {206, 200}, {207, 211}, {500, 211}};
    for (const auto& c : cases)
        EXPECT_EQ(GetAcLineWeight(c.width), c.weight) << c.width;
    // Every boundary goes to the lower weight, the next width to the upper.
    const auto& w = StandardLineWeights();
    ASSERT_EQ(w.size(), 24u);
    for (size_t i = 1; i < w.size(); ++i) {
        const int32_t b = (w[i] + w[i - 1] + 1) / 2;
        EXPECT_EQ(GetAcLineWeight(b), w[i - 1]) << b;
        EXPECT_EQ(GetAcLineWeight(b + 1), w[i]) << b + 1;
    }
    try {
        GetAcLineWeight(-1);
        FAIL() << "no exception";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "GetAcLineWeight:LineWeightが不正");
    }
}

TEST(OdaRaise, RaisesAndReleases) {
    try {
        OdaRaiseError(u"壊れた図面");
        FAIL();
    } catch (const EOdaException& e) {
        EXPECT_STREQ(e.what(), "壊れた図面");
    }
    TRecordingDwgateWriter r;
    TOdaHandle h = 0;
    OdaReleaseHandle(r, h);
    EXPECT_TRUE(r.Calls.empty());
    EXPECT_EQ(h, 0u);
    h = r.odaCreateDWG();
    OdaReleaseHandle(r, h);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(r.Calls.back(), "odaDestroyDWG(1)");
    EXPECT_EQ(OdaAcadVer(21), "AC1014");
    EXPECT_EQ(OdaAcadVer(33), "AC1032");
    EXPECT_EQ(OdaAcadVer(22), "");
}

TEST(RecordingDwgateWriter, KeepsCallsAndFailsThroughTheRaiseProcedure) {
    TRecordingDwgateWriter r;
    r.odaSetRaiseProc(OdaRaiseError);
    const TOdaHandle h = r.odaCreateDWG();
    const TOdaPoint a{0, 0, 0}, b{1, 2.5, 0};
    r.odaAddLine(h, &a, &b);
    r.odaSetLineWeight(h, 0, -2);
    const int32_t faces[4] = {1, 2, 3, 0};
    const TOdaPoint tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    r.odaAddPolyFaceMesh(h, 3, tri, 1, faces);
    r.odaAddText(h, &a, 0, 2.5, 1, 20, u"道路");
    r.odaSaveFile(h, u"a.dxf", 27, 1);
    const std::vector<std::string> want{
        "odaSetRaiseProc(proc)",
        "odaCreateDWG()",
        "odaAddLine(1, (0,0,0), (1,2.5,0))",
        "odaSetLineWeight(1, 0, -2)",
        "odaAddPolyFaceMesh(1, 3, [(0,0,0) (1,0,0) (0,1,1)], 1, [(1,2,3,0)])",
        "odaAddText(1, (0,0,0), 0, 2.5, 1, 20, \"道路\")",
        "odaSaveFile(1, \"a.dxf\", 27, 1)",
    };
    EXPECT_EQ(r.Calls, want);

    // The second odaAddLayer fails with the backend's text, raised by the
    // writer's procedure.
    r.FailAt("odaAddLayer", u"画層を作れません", 1);
    r.odaAddLayer(h, u"A", 0);
    try {
        r.odaAddLayer(h, u"B", 0);
        FAIL();
    } catch (const EOdaException& e) {
        EXPECT_STREQ(e.what(), "画層を作れません");
    }
    EXPECT_EQ(r.CallsOf("odaAddLayer").size(), 2u);
    r.odaAddLayer(h, u"C", 0); // only once
    EXPECT_EQ(r.CallsOf("odaAddLayer").size(), 3u);
}

// ---- DXF backend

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
bool HaveOgr() {
    return std::system("ogrinfo --version >/dev/null 2>&1") == 0;
}
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// ezdxf reads the file, audits it and prints the header version and one
// line per entity of model space (block references with their blocks).
std::string EzdxfDump(const fs::path& file) {
    const std::string script = R"PY(
import sys, ezdxf, math
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT", len(a.errors), len(a.fixes))
for e in a.errors: print("ERR", e.message)
for e in a.fixes: print("FIX", e.message)
print("VER", doc.header["$ACADVER"], doc.encoding)
for l in doc.layers:
    print("LAYER", l.dxf.name, l.dxf.color, l.dxf.linetype)
def f(v): return "%.6f" % v
def p(v):
    v = Vec3(v)
    return f(v.x) + "," + f(v.y) + "," + f(v.z)
for e in doc.modelspace():
    t = e.dxftype()
    head = t + " " + e.dxf.layer
    if t == "LINE": print(head, p(e.dxf.start), p(e.dxf.end), e.dxf.lineweight, e.dxf.color)
    elif t == "POINT": print(head, p(e.dxf.location))
    elif t == "CIRCLE": print(head, p(e.ocs().to_wcs(e.dxf.center)), f(e.dxf.radius))
    elif t == "ARC":
        print(head, p(e.ocs().to_wcs(e.dxf.center)), f(e.dxf.radius), p(e.start_point), p(e.end_point))
    elif t == "ELLIPSE": print(head, p(e.dxf.center), p(e.dxf.major_axis), f(e.dxf.ratio), f(e.dxf.start_param), f(e.dxf.end_param))
    elif t == "TEXT": print(head, e.dxf.text, p(e.ocs().to_wcs(e.dxf.insert)), f(e.dxf.height), e.dxf.style, e.dxf.halign, e.dxf.valign)
    elif t == "POLYLINE":
        if e.is_poly_face_mesh:
            faces = list(e.faces())
            vs = [v for v in e.vertices if v.is_poly_face_mesh_vertex]
            print(head, "FACES", len(vs), len(faces), " ".join(p(v.dxf.location) for v in vs))
        else:
            print(head, int(e.is_closed), " ".join(p(v.dxf.location) for v in e.vertices))
    elif t == "LWPOLYLINE":
        print(head, int(e.closed), f(e.dxf.const_width), " ".join(p(e.ocs().to_wcs((x, y, e.dxf.elevation))) for x, y in e.vertices()))
    elif t == "HATCH": print(head, e.dxf.solid_fill, len(e.paths))
    elif t == "3DFACE": print(head, " ".join(p(v) for v in e.wcs_vertices()))
    elif t == "INSERT":
        print(head, e.dxf.name, p(e.dxf.insert), f(e.dxf.rotation), " ".join(x.dxftype() for x in e.block()))
    elif t in ("XLINE", "RAY"): print(head, p(e.dxf.start), p(e.dxf.unit_vector))
    elif t == "IMAGE": print(head, e.image_def.dxf.filename, int(e.dxf.image_size.x), int(e.dxf.image_size.y), p(e.dxf.insert))
    elif t == "DIMENSION":
        print(head, e.dimtype, e.dxf.dimstyle, f(e.get_measurement()), " ".join(x.dxftype() for x in e.get_geometry_block()))
    else: print(head)
)PY";
    const fs::path py = fs::path(file).replace_extension(".py");
    std::ofstream(py) << script;
    return RunCommand(kel::testtools::PythonWith("ezdxf") + " " + py.string() + " " + file.string() +
                      " 2>&1");
}

std::vector<std::string> Lines(const std::string& s, const std::string& prefix) {
    std::vector<std::string> r;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0)
            r.push_back(l);
    return r;
}

// A 2 x 3 grey TIFF (uncompressed, one strip).
void WriteTinyTiff(const fs::path& p) {
    std::string b = "II*";
    b += '\0';
    auto u16 = [&](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    auto u32 = [&](uint32_t v) {
        u16(uint16_t(v & 0xFFFF));
        u16(uint16_t(v >> 16));
    };
    u32(8);
    const uint16_t n = 8;
    u16(n);
    auto tag = [&](uint16_t t, uint16_t type, uint32_t v) {
        u16(t);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(uint16_t(v));
            u16(0);
        } else {
            u32(v);
        }
    };
    const uint32_t data = 8 + 2 + 12 * n + 4;
    tag(256, 3, 2);
    tag(257, 3, 3);
    tag(258, 3, 8);
    tag(259, 3, 1);
    tag(262, 3, 1);
    tag(273, 4, data);
    tag(278, 3, 3);
    tag(279, 4, 6);
    u32(0);
    b += std::string(6, '\x80');
    std::ofstream(p, std::ios::binary) << b;
}

class DxfBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(KEL_TEST_OUTPUT_DIR) / "dwgate_dxf" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        w = NewDxfDwgateWriter();
        w->odaSetRaiseProc(OdaRaiseError);
        h = w->odaCreateDWG();
    }
    void TearDown() override {
        if (h)
            w->odaDestroyDWG(h);
    }
    std::u16string File(const std::string& name) const { return Utf8ToUtf16((dir / name).string()); }

    // A drawing with one entity of each kind; without all: without the
    // raster image and the polyface mesh (neither outside DWG reader lists
    // the vertices of a polyface mesh).
    void Fill(bool all = true) {
        const double dash[2] = {2.0, -1.0};
        w->odaSetInsUnits(h, 6);
        w->odaSetDimScale(h, 1);
        w->odaAddLineType(h, u"破線", u"-- --", 2, dash);
        w->odaAddBlock(h, u"Kel_ARROW0", nullptr);
        w->odaOpenBlock(h, u"Kel_ARROW0");
        w->odaSetLayer(h, 0, u"ByBlock");
        w->odaSetColorNo(h, 0, 0);
        const TOdaPoint a0{0, 0, 0}, a1{-1, 0.25, 0}, a2{-1, -0.25, 0};
        w->odaAddLine(h, &a0, &a1);
        w->odaAddLine(h, &a0, &a2);
        w->odaOpenModelSpace(h);
        w->odaSetLineType(h, 0, u"破線");
        w->odaSetColorNo(h, 0, 3);
        w->odaAddLayer(h, u"道路", 0);
        w->odaSetLineType(h, 0, u"CONTINUOUS");
        w->odaSetColorNo(h, 0, 5);
        w->odaAddLayer(h, u"off", 1);
        w->odaAddTextStyle(h, u"ＭＳ ゴシック", u"ＭＳ ゴシック", nullptr, 0.0, 2.5, 1.0, 0);
        w->odaSetTextStyle(h, 0, u"ＭＳ ゴシック");
        w->odaAddDimStyle(h, u"D1", u"Kel_ARROW0", u"Kel_ARROW0", 2.5, 1.25, 0.625, 1);

        w->odaSetLayer(h, 0, u"道路");
        w->odaSetLineType(h, 0, u"ByLayer");
        w->odaSetLineWeight(h, 0, 50);
        w->odaSetColorNo(h, 0, 1);
        const TOdaPoint p1{1, 2, 0}, p2{11, 2, 0}, c{5, 5, 0};
        w->odaAddLine(h, &p1, &p2);
        w->odaSetLineWeight(h, 0, -1);
        w->odaSetColorNo(h, 0, 256);
        w->odaAddPoint(h, &c);
        w->odaAddCircle(h, &c, 2, 0);
        w->odaAddArc(h, &c, 3, 0, kPi / 2, 0);
        const TOdaPoint major{4, 0, 0};
        w->odaAddEllipse(h, &c, &major, 0.5, 0, 2 * kPi, 0);
        w->odaAddText(h, &c, 0, 2.5, 1, 21, u"測点 No.1");
        const TOdaPoint poly[3] = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}};
        w->odaAddPolyline(h, 3, poly, 0, 0);
        w->odaAddPolyline(h, 3, poly, -1, -1);
        w->odaAddPolyline2d(h, 3, poly, 0.5, -1, 0);
        w->odaAddCircle(h, &c, 1, 1);
        const TOdaPoint face[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {1, 1, 1}};
        w->odaAdd3dFace(h, 4, face);
        const TOdaPoint verts[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const int32_t faces[8] = {1, 2, 3, 0, 1, 3, 4, 0};
        if (all)
            w->odaAddPolyFaceMesh(h, 4, verts, 2, faces);
        const TOdaPoint ins{20, 20, 0}, sc{2, 2, 1};
        w->odaInsertBlock(h, u"Kel_ARROW0", &ins, &sc, kPi / 2);
        const TOdaPoint up{0, 1, 0};
        w->odaAddXLine(h, &c, &up);
        w->odaAddRay(h, &c, &up);
        w->odaSetDimStyle(h, 0, u"D1");
        const TOdaPoint d1{0, 0, 0}, d2{10, 0, 0}, dl{5, -3, 0};
        w->odaAddAlignedDimension(h, &d1, &d2, &dl, u"<>", u"Kel_ARROW0", u"Kel_ARROW0", 2.5, 1, 1, 0.5, 0,
                                  0);
        w->odaAddRotatedDimension(h, &d1, &p2, &dl, 0, u"", u"Kel_ARROW0", u"Kel_ARROW0", 2.5, 1, 1, 0.5, 0,
                                  0);
        if (!all) {
            w->odaZoomExtents(h);
            return;
        }
        WriteTinyTiff(dir / "a.b(1).tif");
        const TOdaPoint org{100, 100, 0}, u{0.5, 0, 0}, v{0, 0.5, 0};
        w->odaAddRaster(h, u"a.b(1).tif", &org, &u, &v, 0, 0);
        w->odaZoomExtents(h);
    }

    fs::path dir;
    std::unique_ptr<IDwgateWriter> w;
    TOdaHandle h = 0;
};

TEST_F(DxfBackendTest, EveryReleaseReadsBackClean) {
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    Fill();
    const struct {
        uint16_t code;
        const char* acadVer;
    } releases[] = {{21, "AC1014"}, {23, "AC1015"}, {25, "AC1018"}, {27, "AC1021"},
                    {29, "AC1024"}, {31, "AC1027"}, {33, "AC1032"}};
    for (const auto& r : releases) {
        SCOPED_TRACE(r.acadVer);
        const std::string name = std::string("d") + r.acadVer + ".dxf";
        w->odaSaveFile(h, File(name).c_str(), r.code, 1);
        const std::string out = EzdxfDump(dir / name);
        EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
        // R14 files are taken up as 2000 by the reader.
        const std::string ver = r.code == 21 ? "AC1015" : r.acadVer;
        EXPECT_NE(out.find("VER " + ver + " "), std::string::npos) << out;
        EXPECT_NE(ReadAll(dir / name).find(std::string("$ACADVER\n  1\n") + r.acadVer), std::string::npos);
        EXPECT_NE(out.find("LAYER 道路 3 破線"), std::string::npos) << out;
        EXPECT_NE(out.find("LAYER off -5 Continuous"), std::string::npos) << out;
        const std::string lw = r.code == 21 ? "-1" : "50";
        EXPECT_NE(out.find("LINE 道路 1.000000,2.000000,0.000000 11.000000,2.000000,0.000000 " + lw + " 1"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("POINT 道路 5.000000,5.000000,0.000000"), std::string::npos) << out;
        EXPECT_NE(out.find("CIRCLE 道路 5.000000,5.000000,0.000000 2.000000"), std::string::npos) << out;
        EXPECT_NE(out.find("ARC 道路 5.000000,5.000000,0.000000 3.000000 8.000000,5.000000,0.000000 "
                           "5.000000,8.000000,0.000000"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("ELLIPSE 道路 5.000000,5.000000,0.000000 4.000000,0.000000,0.000000 0.500000"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("TEXT 道路 測点 No.1 5.000000,5.000000,0.000000 2.500000 ＭＳ ゴシック 1 2"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("POLYLINE 道路 0 0.000000,0.000000,1.000000 10.000000,0.000000,2.000000 "
                           "10.000000,10.000000,3.000000"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("POLYLINE 道路 FACES 4 2"), std::string::npos) << out;
        EXPECT_NE(out.find("LWPOLYLINE 道路 1 0.500000"), std::string::npos) << out;
        EXPECT_EQ(Lines(out, "HATCH 道路 1 1").size(), 2u) << out;
        EXPECT_NE(out.find("3DFACE 道路"), std::string::npos) << out;
        EXPECT_NE(out.find("INSERT 道路 Kel_ARROW0 20.000000,20.000000,0.000000 90.000000 LINE LINE"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("XLINE 道路 5.000000,5.000000,0.000000 0.000000,1.000000,0.000000"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("RAY 道路 5.000000,5.000000,0.000000 0.000000,1.000000,0.000000"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("IMAGE 道路 a.b(1).tif 2 3 100.000000,100.000000,0.000000"), std::string::npos)
            << out;
        EXPECT_NE(out.find("DIMENSION 道路 1 D1 10.000000 LINE LINE LINE INSERT INSERT TEXT"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("DIMENSION 道路 0 D1 11.000000 LINE LINE LINE INSERT INSERT TEXT"),
                  std::string::npos)
            << out;
    }
}

TEST_F(DxfBackendTest, GdalReadsTheSameGeometry) {
    if (!HaveOgr())
        GTEST_SKIP() << "ogrinfo not installed";
    const TOdaPoint p1{1, 2, 0}, p2{11, 2, 0};
    w->odaSetLayer(h, 0, u"道路");
    w->odaAddLine(h, &p1, &p2);
    w->odaAddText(h, &p1, 0, 2.5, 1, 10, u"日本語");
    for (uint16_t code : {21, 23, 25, 27, 29, 31, 33}) {
        SCOPED_TRACE(code);
        const fs::path f = dir / ("g" + std::to_string(code) + ".dxf");
        w->odaSaveFile(h, Utf8ToUtf16(f.string()).c_str(), code, 1);
        const std::string cfg = code >= 27 ? "--config DXF_ENCODING UTF-8 " : "";
        const std::string out = RunCommand("ogrinfo -ro -al " + cfg + f.string() + " 2>&1");
        EXPECT_NE(out.find("Feature Count: 2"), std::string::npos) << out;
        EXPECT_NE(out.find("LINESTRING Z (1 2 0,11 2 0)"), std::string::npos) << out;
        EXPECT_NE(out.find("Layer (String) = 道路"), std::string::npos) << out;
        EXPECT_NE(out.find("Text (String) = 日本語"), std::string::npos) << out;
    }
}

TEST_F(DxfBackendTest, TextsAreCodePage932BeforeAC1021) {
    const TOdaPoint p{0, 0, 0};
    w->odaSetLayer(h, 0, u"測点");
    w->odaAddText(h, &p, 0, 1, 1, 10, u"橋\u00e9"); // é is not in code page 932
    w->odaSaveFile(h, File("old.dxf").c_str(), 25, 1);
    w->odaSaveFile(h, File("new.dxf").c_str(), 27, 1);
    const std::string old = ReadAll(dir / "old.dxf"), cur = ReadAll(dir / "new.dxf");
    EXPECT_NE(old.find(ToAnsi("測点").view()), std::string::npos);
    EXPECT_NE(old.find(std::string(ToAnsi("橋").view()) + "\\U+00E9"), std::string::npos);
    EXPECT_EQ(old.find("測点"), std::string::npos);
    EXPECT_NE(cur.find("測点"), std::string::npos);
    EXPECT_NE(cur.find("橋é"), std::string::npos);
    EXPECT_NE(cur.find("$DWGCODEPAGE\n  3\nANSI_932"), std::string::npos);
}

TEST_F(DxfBackendTest, RefusedSavesLeaveTheTarget) {
    const fs::path f = dir / "keep.dxf";
    std::ofstream(f) << "previous";
    const struct {
        uint16_t version;
        int8_t type;
        const char* message;
    } cases[] = {{22, 1, "odaSaveFile: DWGバージョンが不正です: 22"},
                 {22, 0, "odaSaveFile: DWGバージョンが不正です: 22"},
                 {27, 2, "odaSaveFile: 保存形式が不正です: 2"}};
    for (const auto& c : cases) {
        try {
            w->odaSaveFile(h, Utf8ToUtf16(f.string()).c_str(), c.version, c.type);
            FAIL() << c.message;
        } catch (const EOdaException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(ReadAll(f), "previous");
    }
    // A folder that does not exist fails as well, through the raise procedure.
    EXPECT_THROW(w->odaSaveFile(h, File("no/such/x.dxf").c_str(), 27, 1), EOdaException);
}

TEST_F(DxfBackendTest, BadArgumentsRaise) {
    const TOdaPoint p{0, 0, 0}, q{std::nan(""), 0, 0};
    EXPECT_THROW(w->odaAddLine(h, &p, &q), EOdaException);
    EXPECT_THROW(w->odaAddCircle(h, &p, -1, 0), EOdaException);
    EXPECT_THROW(w->odaOpenBlock(h, u"none"), EOdaException);
    EXPECT_THROW(w->odaInsertBlock(h, u"none", &p, nullptr, 0), EOdaException);
    EXPECT_THROW(w->odaSetLineWeight(h, 0, 17), EOdaException);
    EXPECT_THROW(w->odaAddPolyline(h, 0, &p, 0, 0), EOdaException);
    const int32_t bad[4] = {1, 2, 9, 0};
    EXPECT_THROW(w->odaAddPolyFaceMesh(h, 1, &p, 1, bad), EOdaException);
    EXPECT_THROW(w->odaSetColorNo(h, 2, 3), EOdaException); // no such target
    EXPECT_THROW(w->odaAddLine(h + 100, &p, &p), EOdaException);
    w->odaAddBlock(h, u"B", &p);
    EXPECT_THROW(w->odaAddBlock(h, u"b", &p), EOdaException);
}

TEST_F(DxfBackendTest, UserSystemPointsToWorldAndObjectSystem) {
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    // A system turned a quarter about Z and shifted, and one standing upright.
    const TOdaPoint o{10, 20, 0}, x{0, 1, 0}, y{-1, 0, 0};
    w->odaSetUCS(h, &o, &x, &y);
    const TOdaPoint a{1, 0, 0}, b{1, 2, 0};
    w->odaAddLine(h, &a, &b);
    w->odaAddArc(h, &a, 1, 0, kPi / 2, 0);
    const TOdaPoint o2{0, 0, 0}, x2{1, 0, 0}, y2{0, 0, 1};
    w->odaSetUCS(h, &o2, &x2, &y2);
    const TOdaPoint c{5, 5, 0};
    w->odaAddCircle(h, &c, 1, 0);
    w->odaAddText(h, &c, 0, 1, 1, 10, u"T");
    // Swapped radii: the minor axis longer than the major one.
    w->odaClearUCS(h);
    const TOdaPoint major{1, 0, 0};
    w->odaAddEllipse(h, &c, &major, 2, 0, 2 * kPi, 0);
    w->odaSaveFile(h, File("ucs.dxf").c_str(), 33, 1);
    const std::string out = EzdxfDump(dir / "ucs.dxf");
    EXPECT_NE(out.find("AUDIT 0 0"), std::string::npos) << out;
    EXPECT_NE(out.find("LINE 0 10.000000,21.000000,0.000000 8.000000,21.000000,0.000000"), std::string::npos)
        << out;
    EXPECT_NE(out.find("ARC 0 10.000000,21.000000,0.000000 1.000000 10.000000,22.000000,0.000000 "
                       "9.000000,21.000000,0.000000"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("CIRCLE 0 5.000000,0.000000,5.000000 1.000000"), std::string::npos) << out;
    EXPECT_NE(out.find("TEXT 0 T 5.000000,0.000000,5.000000"), std::string::npos) << out;
    EXPECT_NE(out.find("ELLIPSE 0 5.000000,5.000000,0.000000 0.000000,2.000000,0.000000 0.500000"),
              std::string::npos)
        << out;
}

TEST(DwgateWriterBinding, DefaultIsTheDxfBackendAndNoneRaises) {
    ResetDwgateWriter();
    IDwgateWriter& d = DwgateWriter();
    const TOdaHandle h = d.odaCreateDWG();
    EXPECT_NE(h, 0u);
    d.odaDestroyDWG(h);
    auto r = std::make_shared<TRecordingDwgateWriter>();
    SetDwgateWriter(r);
    EXPECT_EQ(&DwgateWriter(), r.get());
    SetDwgateWriter(nullptr);
    EXPECT_THROW(DwgateWriter(), EOdaException);
    ResetDwgateWriter();
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The DWG and the DXF saved from one drawing have one layer table: the
// layer of dimensions' definition points is in both, as the outside
// readers list them.
TEST_F(DxfBackendTest, DwgAndDxfHaveOneLayerTable) {
    using namespace dwgtest;
    NEED_READERS();
    Fill(false);
    w->odaSaveFile(h, File("layers.dwg").c_str(), kOdaVer2000, kOdaSaveDwg);
    w->odaSaveFile(h, File("layers.dxf").c_str(), kOdaVer2000, kOdaSaveDxf);
    auto names = [](const json& j) {
        std::set<std::string> s;
        for (const json& l : j["layers"]) {
            std::string n = l.get<std::string>();
            for (char& c : n)
                c = char(std::toupper((unsigned char)c));
            s.insert(n);
        }
        return s;
    };
    const json dxf = List("libdxfrw", dir / "layers.dxf");
    ASSERT_EQ(dxf["error"], 0) << dxf.dump().substr(0, 500);
    EXPECT_EQ(names(dxf).count("DEFPOINTS"), 1u) << dxf["layers"].dump();
    const json dwg = List("libredwg", dir / "layers.dwg");
    ASSERT_EQ(dwg["error"], 0) << dwg.dump().substr(0, 500);
    EXPECT_EQ(names(dwg), names(dxf)) << dwg["layers"].dump() << " " << dxf["layers"].dump();
}

// A text style named by its typeface (as the DWG export names its styles)
// is a TrueType style to outside readers: its font file has the face's name
// and ".ttf", and the DXF names the face in the style's extended data, as
// ezdxf reads them; the first DWG reader lists the same font file. A style
// of a shape font keeps its file, also a standard one named without it.
TEST_F(DxfBackendTest, TypefaceStylesAreTrueTypeStyles) {
    using namespace dwgtest;
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    Fill(false);
    w->odaAddTextStyle(h, u"形", u"romans.shx", nullptr, 0.0, 2.5, 1.0, 0);
    w->odaAddTextStyle(h, u"素", u"txt", nullptr, 0.0, 2.5, 1.0, 0);
    w->odaSaveFile(h, File("styles.dxf").c_str(), kOdaVer2000, kOdaSaveDxf);
    const fs::path py = dir / "styles.py";
    std::ofstream(py) << "import sys, ezdxf\n"
                         "doc = ezdxf.readfile(sys.argv[1])\n"
                         "for s in doc.styles:\n"
                         "    face = s.get_extended_font_data()[0] if s.has_extended_font_data else '-'\n"
                         "    print('STYLE', s.dxf.name, s.dxf.font, face)\n";
    const std::string out = RunCommand(kel::testtools::PythonWith("ezdxf") + " " + py.string() + " " +
                                       (dir / "styles.dxf").string() + " 2>&1");
    const std::vector<std::string> styles = Lines(out, "STYLE");
    auto has = [&](const std::string& line) {
        return std::find(styles.begin(), styles.end(), line) != styles.end();
    };
    EXPECT_TRUE(has("STYLE ＭＳ ゴシック ＭＳ ゴシック.ttf ＭＳ ゴシック")) << out;
    EXPECT_TRUE(has("STYLE 形 romans.shx -")) << out;
    EXPECT_TRUE(has("STYLE 素 txt -")) << out;
    if (!ReadersInstalled())
        GTEST_SKIP() << "the DWG readers are not installed in " << testtools::NpmFolder();
    w->odaSaveFile(h, File("styles.dwg").c_str(), kOdaVer2000, kOdaSaveDwg);
    const json dwg = List("libredwg", dir / "styles.dwg");
    ASSERT_EQ(dwg["error"], 0) << dwg.dump().substr(0, 500);
    std::map<std::string, std::string> fonts;
    for (const json& st : dwg["styles"])
        fonts[st["name"].get<std::string>()] = st["font"].get<std::string>();
    EXPECT_EQ(fonts["ＭＳ ゴシック"], "ＭＳ ゴシック.ttf") << dwg["styles"].dump();
    EXPECT_EQ(fonts["形"], "romans.shx") << dwg["styles"].dump();
    EXPECT_EQ(fonts["素"], "txt") << dwg["styles"].dump();
}

// Saved as DWG of release 2000, the drawing reads back through both outside
// DWG readers with the entities the same drawing saved as DXF reads back
// with (kinds, layers, owners and points in order, dimensions with their
// blocks of parts; handles are given anew by each format). The other
// releases are written as asked.
// An image goes in with its size in pixels read from its file (2 x 3).
TEST_F(DxfBackendTest, SavedAsDwgReadsLikeTheDxf) {
    using namespace dwgtest;
    NEED_READERS();
    Fill(false);
    w->odaSaveFile(h, File("drawing.dwg").c_str(), kOdaVer2000, kOdaSaveDwg);
    w->odaSaveFile(h, File("drawing.dxf").c_str(), kOdaVer2000, kOdaSaveDxf);
    const json dxf = List("libdxfrw", dir / "drawing.dxf");
    ASSERT_EQ(dxf["error"], 0) << dxf.dump();
    ASSERT_GE(dxf["entities"].size(), 15u) << dxf.dump();
    for (const char* reader : kReaders) {
        SCOPED_TRACE(reader);
        const json dwg = List(reader, dir / "drawing.dwg");
        ASSERT_EQ(dwg["error"], 0) << dwg.dump().substr(0, 2000);
        ASSERT_EQ(dwg["entities"].size(), dxf["entities"].size()) << dwg.dump().substr(0, 3000);
        const bool ansiOnly = std::string(reader) == "libdxfrw";
        for (size_t i = 0; i < dxf["entities"].size(); ++i) {
            const json &a = dxf["entities"][i], &b = dwg["entities"][i];
            SCOPED_TRACE(a.dump());
            EXPECT_EQ(a["type"], b["type"]);
            const std::string layer = a["layer"];
            if (!ansiOnly || std::all_of(layer.begin(), layer.end(), [](char c) { return c > 0; }))
                EXPECT_EQ(a["layer"], b["layer"]);
            if (a.contains("block") && (!ansiOnly || a["block"].get<std::string>()[0] == '*'))
                EXPECT_EQ(a["block"], b["block"]);
            if (!a.contains("p"))
                continue;
            // The first reader lists a 3D polyline but its last vertex.
            const size_t n = b["p"].size();
            EXPECT_TRUE(n == a["p"].size() ||
                        (!ansiOnly && a["type"] == "POLYLINE" && n + 1 == a["p"].size()))
                << b.dump();
            for (size_t k = 0; k < std::min(n, a["p"].size()); ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_TRUE(Near(a["p"][k][c].get<double>(), b["p"][k][c].get<double>(), 1e-9))
                        << b.dump();
            for (const char* v : {"r", "a0", "a1"})
                if (a.contains(v) && b.contains(v))
                    EXPECT_TRUE(Near(a[v].get<double>(), b[v].get<double>(), 1e-9)) << v;
        }
    }
    const std::pair<uint16_t, const char*> others[] = {{kOdaVerR14, "AC1014"},
                                                       {kOdaVer2004, "AC1018"},
                                                       {kOdaVer2007, "AC1021"},
                                                       {kOdaVer2010, "AC1024"},
                                                       {kOdaVer2018, "AC1032"}};
    for (const auto& [version, written] : others) {
        w->odaSaveFile(h, File("other.dwg").c_str(), version, kOdaSaveDwg);
        EXPECT_EQ(ReadAll(dir / "other.dwg").substr(0, 6), written) << version;
        const json j = List("libredwg", dir / "other.dwg");
        EXPECT_EQ(j["error"], 0) << version;
        EXPECT_EQ(j["entities"].size(), dxf["entities"].size()) << version;
    }
    WriteTinyTiff(dir / "a.tif");
    const TOdaPoint org{100, 100, 0}, u{0.5, 0, 0}, v{0, 0.5, 0};
    w->odaAddRaster(h, u"a.tif", &org, &u, &v, 0, 0);
    w->odaSaveFile(h, File("image.dwg").c_str(), kOdaVer2000, kOdaSaveDwg);
    for (const char* reader : kReaders) {
        const json j = List(reader, dir / "image.dwg");
        ASSERT_EQ(j["error"], 0) << reader;
        int images = 0;
        for (const auto& e : j["entities"])
            if (e["type"] == "IMAGE") {
                ++images;
                EXPECT_EQ(e["p"][0], json::parse("[100, 100, 0]")) << reader;
                EXPECT_EQ(e["size"], json::parse("[2, 3]")) << reader << " " << e.dump();
            }
        EXPECT_EQ(images, 1) << reader;
    }
}

// The model space of a DXF file as ezdxf reads it, in the form of the DWG
// readers' listings: kind, layer, the points they give and the block named.
nlohmann::json EzdxfListing(const fs::path& file) {
    const std::string script = R"PY(
import sys, json, ezdxf
from ezdxf.math import Vec3
doc = ezdxf.readfile(sys.argv[1])
def p(v):
    v = Vec3(v)
    return [v.x, v.y, v.z]
out = []
for e in doc.modelspace():
    t = e.dxftype()
    o = {"type": t, "layer": e.dxf.layer}
    if t == "LINE": o["p"] = [p(e.dxf.start), p(e.dxf.end)]
    elif t == "POINT": o["p"] = [p(e.dxf.location)]
    elif t in ("CIRCLE", "ARC"): o["p"] = [p(e.dxf.center)]; o["r"] = e.dxf.radius
    elif t == "ELLIPSE": o["p"] = [p(e.dxf.center), p(e.dxf.major_axis)]
    elif t == "LWPOLYLINE": o["p"] = [[x, y, e.dxf.elevation] for x, y in e.vertices()]
    elif t == "POLYLINE" and not e.is_poly_face_mesh: o["p"] = [p(v.dxf.location) for v in e.vertices]
    elif t in ("3DFACE", "SOLID"): o["p"] = [p(e.dxf.get(k)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
    elif t == "TEXT": o["p"] = [p(e.dxf.insert)]
    elif t == "INSERT": o["p"] = [p(e.dxf.insert)]; o["block"] = e.dxf.name
    elif t == "DIMENSION": o["p"] = [p(e.dxf.defpoint)]; o["block"] = e.dxf.geometry
    out.append(o)
print(json.dumps(out))
)PY";
    const fs::path py = fs::path(file).replace_extension(".list.py");
    std::ofstream(py) << script;
    return nlohmann::json::parse(
        RunCommand(kel::testtools::PythonWith("ezdxf") + " " + py.string() + " " + file.string()));
}

// R14 and 2007, the two releases the save settings offer beside the others,
// are written as themselves: both outside DWG readers and our own reader
// give the model space of each as ezdxf reads the same drawing saved as DXF
// (kinds, layers, points, blocks, in order).
TEST_F(DxfBackendTest, R14And2007ReadLikeTheirDxf) {
    using namespace dwgtest;
    NEED_READERS();
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    Fill(false);
    for (const auto& [version, release] : {std::pair<uint16_t, const char*>{kOdaVerR14, "AC1014"},
                                           std::pair<uint16_t, const char*>{kOdaVer2007, "AC1021"}}) {
        SCOPED_TRACE(release);
        const std::string base = std::string("like-dxf-") + release;
        w->odaSaveFile(h, File(base + ".dwg").c_str(), version, kOdaSaveDwg);
        w->odaSaveFile(h, File(base + ".dxf").c_str(), version, kOdaSaveDxf);
        const std::string bytes = ReadAll(dir / (base + ".dwg"));
        ASSERT_EQ(bytes.substr(0, 6), release);
        const json dxf = EzdxfListing(dir / (base + ".dxf"));
        ASSERT_GE(dxf.size(), 10u) << dxf.dump();
        for (const char* reader : kReaders) {
            SCOPED_TRACE(reader);
            const json dwg = List(reader, dir / (base + ".dwg"));
            ASSERT_EQ(dwg["error"], 0) << dwg.dump().substr(0, 2000);
            std::vector<json> model;
            for (const auto& e : dwg["entities"])
                if (e["owner"] == "*Model_Space")
                    model.push_back(e);
            ASSERT_EQ(model.size(), dxf.size()) << dwg.dump().substr(0, 3000);
            const bool ansiOnly = std::string(reader) == "libdxfrw";
            for (size_t i = 0; i < dxf.size(); ++i) {
                const json &a = dxf[i], &b = model[i];
                SCOPED_TRACE(a.dump());
                std::string type = b["type"];
                if (type == "DIMALIGNED" || type == "DIMLINEAR")
                    type = "DIMENSION";
                EXPECT_EQ(a["type"], type);
                const std::string layer = a["layer"];
                if (!ansiOnly || std::all_of(layer.begin(), layer.end(), [](char c) { return c > 0; }))
                    EXPECT_EQ(a["layer"], b["layer"]);
                if (a.contains("block") && b.contains("block") &&
                    (!ansiOnly || a["block"].get<std::string>()[0] == '*'))
                    EXPECT_EQ(a["block"], b["block"]);
                if (a.contains("r") && b.contains("r"))
                    EXPECT_TRUE(Near(a["r"].get<double>(), b["r"].get<double>(), 1e-9));
                if (!a.contains("p") || !b.contains("p"))
                    continue;
                // The first reader lists a 3D polyline but its last vertex.
                const size_t n = b["p"].size();
                EXPECT_TRUE(n == a["p"].size() || (!ansiOnly && type == "POLYLINE" && n + 1 == a["p"].size()))
                    << b.dump();
                for (size_t k = 0; k < std::min(n, a["p"].size()); ++k)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_TRUE(Near(a["p"][k][c].get<double>(), b["p"][k][c].get<double>(), 1e-9))
                            << b.dump();
            }
        }
        // Our own reader: the same kinds and layers in the same order.
        const dwgfile::TReadDrawing ours = dwgfile::ReadDwg(bytes);
        EXPECT_EQ(ours.release, release);
        ASSERT_EQ(ours.drawing.model.size(), dxf.size());
        for (size_t i = 0; i < dxf.size(); ++i) {
            EXPECT_EQ(ours.drawing.model[i].type, dxf[i]["type"].get<std::string>()) << i;
            EXPECT_EQ(ours.drawing.model[i].layer, dxf[i]["layer"].get<std::string>()) << i;
        }
    }
}

// ---- hatches, paragraph texts, attributes and text extents

// ezdxf reads the hatches, paragraph texts, attributes and the extents.
std::string EzdxfDetails(const fs::path& file) {
    const std::string script = R"PY(
import sys, ezdxf, math
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT", len(a.errors))
for e in a.errors: print("ERR", e.message)
def f(v): return "%.4f" % v
def p2(v): return f(v[0]) + "," + f(v[1])
print("EXT", p2(doc.header["$EXTMIN"]), p2(doc.header["$EXTMAX"]))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "HATCH":
        print("HATCH", e.dxf.pattern_name, e.dxf.solid_fill, len(e.paths))
        for path in e.paths:
            kind = type(path).__name__
            if kind == "PolylinePath":
                print(" PATH poly", path.path_type_flags & 1, " ".join(p2(v) for v in path.vertices))
            else:
                print(" PATH edges", path.path_type_flags & 1)
                for ed in path.edges:
                    et = type(ed).__name__
                    if et == "LineEdge": print("  LINE", p2(ed.start), p2(ed.end))
                    elif et == "ArcEdge": print("  ARC", p2(ed.center), f(ed.radius), f(ed.start_angle), f(ed.end_angle))
                    elif et == "SplineEdge":
                        print("  SPLINE", ed.degree, " ".join(p2(v) for v in ed.control_points), " ".join(f(k) for k in ed.knot_values), " ".join(f(w) for w in ed.weights))
        if not e.dxf.solid_fill:
            print(" PATTERN", f(e.dxf.pattern_angle), f(e.dxf.pattern_scale), e.dxf.pattern_type)
            for l in e.pattern.lines:
                print("  LINE", f(l.angle), p2(l.base_point), p2(l.offset), " ".join(f(d) for d in l.dash_length_items))
    elif t == "MTEXT":
        print("MTEXT", repr(e.text), repr(e.plain_text()), e.dxf.attachment_point, f(e.dxf.char_height), f(e.dxf.width), p2(e.dxf.insert), f(e.get_rotation()), e.dxf.style)
    elif t == "INSERT":
        print("INSERT", e.dxf.name, " ".join(a.dxf.tag + "=" + a.dxf.text + "@" + p2(a.dxf.insert) + "/" + str(a.dxf.flags) for a in e.attribs))
        for d in e.block().query("ATTDEF"):
            print(" ATTDEF", d.dxf.tag, d.dxf.prompt, d.dxf.text, d.dxf.flags)
        print(" BLOCKFLAGS", e.block().block.dxf.flags)
    elif t == "TEXT":
        print("TEXT", e.dxf.text)
)PY";
    const fs::path py = fs::path(file).replace_extension(".py");
    std::ofstream(py) << script;
    return RunCommand(kel::testtools::PythonWith("ezdxf") + " " + py.string() + " " + file.string() +
                      " 2>&1");
}

// A text measure of fixed advances: 0.8 of the height a character in
// "Wide", 0.5 in any other face.
void FixedMeasure(const std::string& face, const std::u16string& text, double height, double& w, double& th) {
    w = double(text.size()) * height * (face == "Wide" ? 0.8 : 0.5);
    th = height;
}

class DxfBackendKindsTest : public DxfBackendTest {
protected:
    // A pattern hatch, a solid hatch with a hole and a spline edge, a
    // paragraph text and a block reference with attributes.
    void FillKinds() {
        const TOdaPoint sq[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        TOdaHatchPath outer{1, 4, sq, 0, nullptr};
        w->odaAddHatch(h, u"ANSI31", kPi / 6, 2, 1, &outer, 0, nullptr);
        // Outer: a spline from (20,0) over (25,5) to (30,0), closed by a line;
        // the hole: a circle of radius 1 about (25,1.5) as one full arc.
        const TOdaPoint ctrl[3] = {{20, 0, 0}, {25, 5, 0}, {30, 0, 0}};
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        TOdaHatchEdge edges[2];
        edges[0].Type = 4;
        edges[0].Degree = 2;
        edges[0].ControlCount = 3;
        edges[0].Controls = ctrl;
        edges[0].KnotCount = 6;
        edges[0].Knots = knots;
        edges[1].Type = 1;
        edges[1].P1 = {30, 0, 0};
        edges[1].P2 = {20, 0, 0};
        TOdaHatchEdge hole;
        hole.Type = 2;
        hole.P1 = {25, 1.5, 0};
        hole.Radius = 1;
        hole.StartAngle = 0;
        hole.EndAngle = 2 * kPi;
        const TOdaHatchPath paths[2] = {{1, 0, nullptr, 2, edges}, {0, 0, nullptr, 1, &hole}};
        w->odaAddHatch(h, u"SOLID", 0, 1, 2, paths, 0, nullptr);
        w->odaAddTextStyle(h, u"W", u"Wide", nullptr, 0, 0, 1, 0);
        w->odaSetTextStyle(h, 0, u"W");
        const TOdaPoint m{40, 10, 0};
        w->odaAddMText(h, &m, kPi / 2, 2, 30, 1, u"一行目\n{二}\\行目");
        const TOdaPoint base{0, 0, 0};
        w->odaAddBlock(h, u"杭", &base);
        w->odaOpenBlock(h, u"杭");
        const TOdaPoint l0{-1, 0, 0}, l1{1, 0, 0};
        w->odaAddLine(h, &l0, &l1);
        const TOdaPoint at{0, 1, 0};
        w->odaAddAttributeDef(h, &at, 0, 1, 10, u"NO", u"番号", u"0", 0);
        w->odaOpenModelSpace(h);
        const TOdaPoint ins{50, 0, 0};
        w->odaInsertBlock(h, u"杭", &ins, nullptr, 0);
        const TOdaPoint ap{50, 1, 0};
        w->odaAddAttribute(h, &ap, 0, 1, 10, u"NO", u"No.5", 0);
        const TOdaPoint hp{50, 3, 0};
        w->odaAddAttribute(h, &hp, 0, 1, 10, u"MEMO", u"見えない", 1);
    }
};

TEST_F(DxfBackendKindsTest, HatchesParagraphsAndAttributesReadBack) {
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    FillKinds();
    for (const uint16_t version : {kOdaVer2000, kOdaVer2004, kOdaVer2010, kOdaVer2018}) {
        SCOPED_TRACE(version);
        const std::string name = "kinds" + std::to_string(version) + ".dxf";
        w->odaSaveFile(h, File(name).c_str(), version, kOdaSaveDxf);
        const std::string out = EzdxfDetails(dir / name);
        EXPECT_NE(out.find("AUDIT 0\n"), std::string::npos) << out;
        // The pattern: ANSI31's one family at 45 degrees, turned by 30 and
        // twice as wide apart (2 x 3.175 across the lines at 75 degrees).
        EXPECT_NE(out.find("HATCH ANSI31 0 1\n PATH poly 1 0.0000,0.0000 10.0000,0.0000 10.0000,10.0000 "
                           "0.0000,10.0000\n PATTERN 30.0000 2.0000 1\n  LINE 75.0000 0.0000,0.0000 "
                           "-6.1336,1.6435 \n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("HATCH SOLID 1 2\n PATH edges 1\n  SPLINE 2 20.0000,0.0000 25.0000,5.0000 "
                           "30.0000,0.0000 0.0000 0.0000 0.0000 1.0000 1.0000 1.0000 \n  LINE 30.0000,0.0000 "
                           "20.0000,0.0000\n PATH edges 0\n  ARC 25.0000,1.5000 1.0000 0.0000 360.0000\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(
            out.find("MTEXT '一行目\\\\P\\\\{二\\\\}\\\\\\\\行目' '一行目\\n{二}\\\\行目' 1 2.0000 30.0000 "
                     "40.0000,10.0000 90.0000 W\n"),
            std::string::npos)
            << out;
        EXPECT_NE(
            out.find("INSERT 杭 NO=No.5@50.0000,1.0000/0 MEMO=見えない@50.0000,3.0000/1\n ATTDEF NO 番号 0 "
                     "0\n BLOCKFLAGS 2\n"),
            std::string::npos)
            << out;
    }
}

TEST_F(DxfBackendKindsTest, TextBoxesWidenTheExtentsAsMeasured) {
    if (!HavePython())
        GTEST_SKIP() << "ezdxf not installed";
    SetOdaTextMeasure(FixedMeasure);
    struct TReset {
        ~TReset() { SetOdaTextMeasure(nullptr); }
    } reset;
    // Five characters of height 2 in the face "Wide": 8 long, right-aligned
    // at (100, 0) on the base line, so the box runs from x 92 to 100 and y 0 to 2.
    w->odaAddTextStyle(h, u"W", u"Wide", nullptr, 0, 0, 1, 0);
    w->odaSetTextStyle(h, 0, u"W");
    const TOdaPoint p{100, 0, 0}, q{96, -5, 0};
    w->odaAddText(h, &p, 0, 2, 1, 30, u"ABCDE");
    w->odaAddPoint(h, &q);
    // A paragraph of two lines attached top left at (0, 20), height 1:
    // 3 x 0.8 wide, 1 + 5/3 high, so it reaches down to y 20 - 8/3.
    const TOdaPoint m{0, 20, 0};
    w->odaAddMText(h, &m, 0, 1, 0, 1, u"abc\nd");
    w->odaSaveFile(h, File("ext.dxf").c_str(), kOdaVer2018, kOdaSaveDxf);
    std::string out = EzdxfDetails(dir / "ext.dxf");
    EXPECT_NE(out.find("EXT 0.0000,-5.0000 100.0000,20.0000\n"), std::string::npos) << out;
    // Without the measure a character takes half the height.
    SetOdaTextMeasure(nullptr);
    const TOdaHandle h2 = w->odaCreateDWG();
    w->odaAddText(h2, &p, 0, 2, 1, 10, u"ABCDE");
    w->odaSaveFile(h2, File("ext2.dxf").c_str(), kOdaVer2018, kOdaSaveDxf);
    w->odaDestroyDWG(h2);
    out = EzdxfDetails(dir / "ext2.dxf");
    EXPECT_NE(out.find("EXT 100.0000,0.0000 105.0000,2.0000\n"), std::string::npos) << out;
}

TEST_F(DxfBackendKindsTest, KindsTheDwgEncoderLacksGoAsWhatItTakes) {
    using namespace dwgtest;
    NEED_READERS();
    FillKinds();
    w->odaSaveFile(h, File("kinds.dwg").c_str(), kOdaVer2000, kOdaSaveDwg);
    const json j = List("libredwg", dir / "kinds.dwg");
    ASSERT_EQ(j["error"], 0) << j.dump();
    std::vector<std::string> types;
    for (const auto& e : j["entities"])
        if (e["owner"] == "*Model_Space")
            types.push_back(e["type"]);
        else
            EXPECT_EQ(e["type"], "LINE") << "the attribute definition stays out of the block";
    // The pattern hatch as its outline, the solid hatch, the two lines of
    // the paragraph, the block reference and its visible attribute.
    const std::vector<std::string> want{"POLYLINE", "HATCH", "TEXT", "TEXT", "INSERT", "TEXT"};
    EXPECT_EQ(types, want) << j.dump().substr(0, 3000);
}

TEST_F(DxfBackendKindsTest, BadHatchesAndAttributesRaise) {
    const TOdaPoint two[2] = {{0, 0, 0}, {1, 0, 0}};
    const TOdaPoint sq[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const TOdaHatchPath few{1, 2, two, 0, nullptr}, hole{0, 4, sq, 0, nullptr}, ok{1, 4, sq, 0, nullptr};
    const double knots[4] = {0, 0, 1, 1};
    TOdaHatchEdge spline;
    spline.Type = 4;
    spline.Degree = 2;
    spline.ControlCount = 2; // too few for degree 2
    spline.Controls = sq;
    spline.KnotCount = 4;
    spline.Knots = knots;
    const TOdaHatchPath bad{1, 0, nullptr, 1, &spline};
    const TOdaPoint p{0, 0, 0};
    const struct {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"境界の点の数", [&] { w->odaAddHatch(h, u"SOLID", 0, 1, 1, &few, 0, nullptr); }},
        {"外側の境界", [&] { w->odaAddHatch(h, u"SOLID", 0, 1, 1, &hole, 0, nullptr); }},
        {"パターンがありません", [&] { w->odaAddHatch(h, u"NOSUCH", 0, 1, 1, &ok, 0, nullptr); }},
        {"尺度", [&] { w->odaAddHatch(h, u"ANSI31", 0, 0, 1, &ok, 0, nullptr); }},
        {"スプライン", [&] { w->odaAddHatch(h, u"SOLID", 0, 1, 1, &bad, 0, nullptr); }},
        {"ブロックの中", [&] { w->odaAddAttributeDef(h, &p, 0, 1, 10, u"A", u"", u"", 0); }},
        {"ブロック参照がありません", [&] { w->odaAddAttribute(h, &p, 0, 1, 10, u"A", u"x", 0); }},
        {"配置", [&] { w->odaAddMText(h, &p, 0, 1, 0, 10, u"x"); }},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const EOdaException& e) {
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
    // Nothing of them was added: the drawing holds no entity.
    w->odaSaveFile(h, File("none.dxf").c_str(), kOdaVer2018, kOdaSaveDxf);
    EXPECT_EQ(ReadAll(dir / "none.dxf").find("\nHATCH\n"), std::string::npos);
    // The recording backend keeps the new calls; a backend without them raises.
    TRecordingDwgateWriter r;
    const TOdaHandle rh = r.odaCreateDWG();
    r.odaAddHatch(rh, u"ANSI31", 0, 2, 1, &ok, 0, nullptr);
    r.odaAddMText(rh, &p, 0, 2, 0, 7, u"a");
    EXPECT_EQ(
        r.CallsOf("odaAddHatch"),
        std::vector<std::string>{"odaAddHatch(1, \"ANSI31\", 0, 2, 1, [outer[(0,0,0) (10,0,0) (10,10,0) "
                                 "(0,10,0)]], 0)"});
    EXPECT_EQ(r.CallsOf("odaAddMText"),
              std::vector<std::string>{"odaAddMText(1, (0,0,0), 0, 2, 0, 7, \"a\")"});
    struct TBare : TRecordingDwgateWriter {
        void odaAddMText(TOdaHandle hh, const TOdaPoint* q, double a, double b, double c, int32_t d,
                         const char16_t* t) override {
            IDwgateWriter::odaAddMText(hh, q, a, b, c, d, t);
        }
    } bare;
    EXPECT_THROW(bare.odaAddMText(rh, &p, 0, 1, 0, 1, u"a"), EOdaException);
}

} // namespace
} // namespace kel
