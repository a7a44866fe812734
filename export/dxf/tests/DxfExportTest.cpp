// The DXF writer: bytes of the file layout, the name conversion, the
// geometric entities read back by independent readers (ezdxf under Debian's
// python3, GDAL's ogrinfo), and failures that leave an older file as it was.
#include "export/dxf/DxfExport.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "cmake/KelTestTools.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/MakePolyline2.h"
#include "engine/formats/ExportFormats.h"
#include "engine/render/DrawingMove.h"
#include "export/common/tests/DxfNumberRule.h"
#include "export/common/tests/RecordWrite.h"
#include "export/options/EngineLink.h"
#include "export/options/OutSwitches.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <set>
#include <sstream>

#include <csignal>
#include <sys/resource.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const std::string& utf8) {
    return ToAnsi(utf8).bytes();
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The groups of a file as (code, value) pairs.
std::vector<std::pair<int, std::string>> Groups(const std::string& bytes) {
    std::vector<std::pair<int, std::string>> out;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t a = bytes.find("\r\n", i);
        if (a == std::string::npos)
            break;
        const size_t b = bytes.find("\r\n", a + 2);
        if (b == std::string::npos)
            break;
        out.emplace_back(std::atoi(bytes.substr(i, a - i).c_str()), bytes.substr(a + 2, b - a - 2));
        i = b + 2;
    }
    return out;
}

// The values of group `code` that follow entity `name` up to the next entity.
std::vector<std::vector<std::pair<int, std::string>>> Entities(const std::string& bytes,
                                                               const std::string& name) {
    std::vector<std::vector<std::pair<int, std::string>>> out;
    bool in = false;
    for (const auto& g : Groups(bytes)) {
        if (g.first == 0) {
            in = g.second == name;
            if (in)
                out.emplace_back();
            continue;
        }
        if (in)
            out.back().push_back(g);
    }
    return out;
}

std::string Value(const std::vector<std::pair<int, std::string>>& e, int code, int nth = 0) {
    for (const auto& g : e)
        if (g.first == code && nth-- == 0)
            return g.second;
    return "<none>";
}

bool HavePython() {
    return !kel::testtools::PythonWith("ezdxf").empty();
}
bool HaveOgr() {
    return std::system("ogrinfo --version >/dev/null 2>&1") == 0;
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

// ezdxf reads the file, audits it and prints one line per entity.
std::string EzdxfDump(const fs::path& file) {
    const std::string script = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("AUDIT", len(a.errors), len(a.fixes))
for l in doc.layers:
    print("LAYER", l.dxf.name, l.dxf.color)
def f(v): return "%.9f" % v
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LINE":
        print(t, e.dxf.layer, f(e.dxf.start.x), f(e.dxf.start.y), f(e.dxf.end.x), f(e.dxf.end.y))
    elif t == "CIRCLE":
        print(t, e.dxf.layer, f(e.dxf.center.x), f(e.dxf.center.y), f(e.dxf.radius))
    elif t == "ARC":
        print(t, e.dxf.layer, f(e.dxf.center.x), f(e.dxf.center.y), f(e.dxf.radius), f(e.dxf.start_angle), f(e.dxf.end_angle))
    elif t == "POLYLINE":
        print(t, e.dxf.layer, int(e.is_closed), " ".join(f(v.dxf.location.x) + "," + f(v.dxf.location.y) + "," + f(v.dxf.location.z) for v in e.vertices))
    elif t == "TEXT":
        print(t, e.dxf.layer, e.dxf.text, f(e.dxf.insert.x), f(e.dxf.insert.y), f(e.dxf.height))
    elif t == "POINT":
        print(t, e.dxf.layer, f(e.dxf.location.x), f(e.dxf.location.y), f(e.dxf.location.z))
    else:
        print(t, e.dxf.layer)
)PY";
    const fs::path py = fs::path(file).replace_extension(".py");
    std::ofstream(py) << script;
    return RunCommand(kel::testtools::PythonWith("ezdxf") + " " + py.string() + " " + file.string() +
                      " 2>&1");
}

int CountLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);)
        if (line.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

class DxfExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(KEL_TEST_OUTPUT_DIR) / "dxf" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ResetOutFlags();
        SetDxfQuestion(nullptr);
        SetDxfMessageSink(
            [this](const std::string& t, const std::string& c) { messages.push_back(c + "|" + t); });
        SetDxfSectionHook(nullptr);
        p = NewPlotCtl();
        brelAddBlock_mem(p, 0, "b", 0);
        TSetViewAngle v{};
        v.nScale = 1000;
        brelAddViewAngle(p, 0, &v);
        brelAddLayer_mem(p, 1, "L1", 3, 0);
        brelAddLineStyle_mem(p, 0, "solid", 1, 0.1f, 0, 0, 0);
        brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
        p->PaperLine.InPaperLine.nFlg = 0;
        p->PaperLine.OutPaperLine.nFlg = 0;
        field = ZeroDxfOutInfo();
        field.lScale = 1000;
    }
    void TearDown() override {
        SetDxfMessageSink(nullptr);
        SetDxfSectionHook(nullptr);
        ResetOutFlags();
        DeletePlotCtl(p);
    }
    THeader* Add(uint32_t type, void* data, uint16_t layer = 1, int32_t color = 3, int16_t attr = 0) {
        THeader* h = brelAddHeader_mem(p, 0);
        h->nType = type;
        h->nLayer = layer;
        h->nColor = color;
        h->nAttr = attr;
        h->lpData = data;
        h->bPlot = true;
        return h;
    }
    template <class T> T* New() {
        T* t = static_cast<T*>(brelAllocMem(sizeof(T)));
        new (t) T();
        return t;
    }
    THeader* AddLine(double x1, double y1, double x2, double y2, uint16_t layer = 1) {
        TLine* l = New<TLine>();
        *l = TLine{x1, y1, 0, x2, y2, 0};
        return Add(BREL_LINE, l, layer);
    }
    THeader* AddPoly(uint32_t type, std::vector<TPointX> pts) {
        TPolyLine* pl = New<TPolyLine>();
        AllocPolyLine(*pl, int32_t(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        return Add(type, pl);
    }
    THeader* AddText(const std::string& s, int32_t base, double x, double y, double height) {
        TText* t = New<TText>();
        t->nBase = base;
        t->dX = x;
        t->dY = y;
        t->dHeight = height;
        t->lpStr = static_cast<char*>(brelAllocMem(int32_t(s.size() + 1)));
        std::memcpy(t->lpStr, s.c_str(), s.size() + 1);
        t->nLen[0] = int16_t(s.size());
        return Add(BREL_TEXT, t, 1, 3, 1);
    }
    bool Export(const fs::path& file) { return DovToDxf(p, &field, Sjis(file.string()).c_str()) == -1; }
    // Another drawing of one block at 1:1000 with layer 1 named `layer` of
    // colour `colour`, no paper lines; the caller deletes it.
    static TPlotCtl* NewDrawing(const char* layer, int32_t colour) {
        TPlotCtl* q = NewPlotCtl();
        brelAddBlock_mem(q, 0, "b", 0);
        TSetViewAngle v{};
        v.nScale = 1000;
        brelAddViewAngle(q, 0, &v);
        brelAddLayer_mem(q, 1, layer, colour, 0);
        q->PaperLine.InPaperLine.nFlg = 0;
        q->PaperLine.OutPaperLine.nFlg = 0;
        return q;
    }
    // Block `block` of drawing d made a hatch-pattern block holding the line
    // (2, 2)-(6, 4) of layer 1 and colour 5.
    THeader* AddHatchLine(TPlotCtl* d, int32_t block) {
        for (TBlock* b = d->lpTopBlock; b; b = b->lpNext)
            if (b->nBlock == block)
                b->nStateFlg |= 0x10000;
        THeader* h = brelAddHeader_mem(d, block);
        h->nType = BREL_LINE;
        h->nLayer = 1;
        h->nColor = 5;
        h->bPlot = true;
        auto* l = New<TLine>();
        *l = TLine{2, 2, 0, 6, 4, 0};
        h->lpData = l;
        return h;
    }

    fs::path dir;
    TPlotCtl* p = nullptr;
    TDxfOutInfo field{};
    std::vector<std::string> messages;
};

// ---------------------------------------------------------------------------

TEST(DxfGroupTest, GroupBytes) {
    std::string s;
    AppendDxfGroup(s, 0, "SECTION");
    AppendDxfGroup(s, 100, "AcDbEntity");
    AppendDxfGroup(s, 3, "");
    EXPECT_EQ(s, " 0\r\nSECTION\r\n 100\r\nAcDbEntity\r\n 3\r\n\r\n");
}

// A drawing without figures: the whole layout, byte for byte where the
// format fixes it.
TEST_F(DxfExportTest, EmptyDrawingLayout) {
    const fs::path f = dir / "empty.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_EQ(b.rfind(" 0\r\nSECTION\r\n 2\r\nHEADER\r\n 9\r\n$ACADVER\r\n 1\r\nAC1009\r\n"
                      " 9\r\n$DWGCODEPAGE\r\n 3\r\nANSI_932\r\n",
                      0),
              0u);
    EXPECT_EQ(b.substr(b.size() - 9), " 0\r\nEOF\r\n");
    // Sections in order, no handles, no CLASSES or OBJECTS.
    std::vector<std::string> sections;
    const auto g = Groups(b);
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i] == std::pair<int, std::string>{0, "SECTION"})
            sections.push_back(g[i + 1].second);
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
    for (const auto& [code, v] : g)
        EXPECT_NE(code, 5) << v;
    // LTYPE: only CONTINUOUS; four tables.
    EXPECT_NE(
        b.find(" 0\r\nTABLE\r\n 2\r\nLTYPE\r\n 70\r\n1\r\n 0\r\nLTYPE\r\n 2\r\nCONTINUOUS\r\n 70\r\n0\r\n"
               " 3\r\nSolid line\r\n 72\r\n65\r\n 73\r\n0\r\n 40\r\n0.0\r\n 0\r\nENDTAB\r\n"),
        std::string::npos);
    for (const char* t : {"LAYER", "STYLE", "DIMSTYLE"})
        EXPECT_NE(b.find(std::string(" 0\r\nTABLE\r\n 2\r\n") + t + "\r\n"), std::string::npos) << t;
    // One arrow block, empty.
    EXPECT_NE(
        b.find(" 0\r\nBLOCK\r\n 8\r\n0\r\n 2\r\nKel_ARROW_NONE\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"
               " 30\r\n0.0\r\n 3\r\nKel_ARROW_NONE\r\n 0\r\nENDBLK\r\n 8\r\n0\r\n 0\r\nENDSEC\r\n"),
        std::string::npos);
    EXPECT_NE(b.find(" 0\r\nSECTION\r\n 2\r\nENTITIES\r\n 0\r\nENDSEC\r\n 0\r\nEOF\r\n"), std::string::npos);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DxfExportTest, NilOrEmptyListTouchesNothing) {
    const fs::path f = dir / "old.dxf";
    std::ofstream(f) << "old";
    TDovList_p empty{0, nullptr};
    EXPECT_EQ(DovToDxf2(p, nullptr, &field, f.c_str()), 0);
    EXPECT_EQ(DovToDxf2(p, &empty, &field, f.c_str()), 0);
    EXPECT_EQ(DovToDxf(p, &field, nullptr), 0);
    EXPECT_EQ(ReadAll(f), "old");
    EXPECT_TRUE(messages.empty());
}

// A failure in each section: its caption, no new file, an older one unchanged.
TEST_F(DxfExportTest, FailureInEachSectionKeepsOlderFile) {
    AddLine(0, 0, 1, 1);
    const fs::path f = dir / "keep.dxf";
    for (const std::string section : {"HeaderSection", "TablesSection", "BlocksSection", "EntitiesSection"}) {
        std::ofstream(f, std::ios::trunc) << "older";
        messages.clear();
        SetDxfSectionHook([&](const std::string& s) {
            if (s == section)
                throw EKelError("injected");
        });
        EXPECT_FALSE(Export(f)) << section;
        EXPECT_EQ(ReadAll(f), "older") << section;
        ASSERT_EQ(messages.size(), 1u) << section;
        EXPECT_EQ(messages[0], "DXF出力(" + section + ")|DXFの書き込みに失敗しました\r\ninjected");
        const fs::path nf = dir / "new.dxf";
        EXPECT_FALSE(Export(nf));
        EXPECT_FALSE(fs::exists(nf)) << section;
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1); // no temporary left behind
}

// A file of many write buffers: every figure in its place, in order, and the
// file whole to its end.
TEST_F(DxfExportTest, LargeFileKeepsEveryFigureInOrder) {
    constexpr int kLines = 400000;
    for (int i = 0; i < kLines; ++i)
        AddLine(i, 0.5, i + 0.25, 2);
    const fs::path f = dir / "large.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    ASSERT_GT(b.size(), size_t(40) << 20); // five buffers and more
    int lines = 0;
    size_t at = 0;
    const std::string entity = "\r\nLINE\r\n", x = "\r\n 10\r\n";
    while ((at = b.find(entity, at)) != std::string::npos) {
        const size_t v = b.find(x, at);
        ASSERT_NE(v, std::string::npos) << lines;
        const size_t e = b.find("\r\n", v + x.size());
        ASSERT_EQ(b.substr(v + x.size(), e - v - x.size()), std::to_string(lines) + ".0") << "LINE " << lines;
        ++lines;
        at = e;
    }
    EXPECT_EQ(lines, kLines);
    EXPECT_EQ(b.substr(b.size() - 11), "\r\n 0\r\nEOF\r\n");
}

// The file refused part-way through (here by the file-size limit, as a full
// disk would): the export fails with the writing's message, an older file
// stays as it was and no temporary is left behind.
TEST_F(DxfExportTest, WriteRefusedPartWayKeepsOlderFile) {
    for (int i = 0; i < 200000; ++i)
        AddLine(i, 0.5, i + 0.25, 2);
    const fs::path f = dir / "keep.dxf";
    std::ofstream(f, std::ios::trunc) << "older";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(12) << 20; // within the second buffer
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool done = Export(f);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(done);
    EXPECT_EQ(ReadAll(f), "older");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("DXF出力(EntitiesSection)|", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("keep.dxf"), std::string::npos) << messages[0];
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1);
}

// ---------------------------------------------------------------------------
// Names.

struct TNameCase {
    const char* In;
    const char* Out;
};

TEST(DxfNameTest, ReplaceCutAndCountOn) {
    SetDxfQuestion([](const std::string&, const std::string&) { return 6; }); // mrYes
    ResetDxfNames();
    const TNameCase cases[] = {
        {"road 1", "ROAD_1"},  // lower case, blank replaced
        {"ROAD+1", "ROAD_10"}, // its base is taken: counted on
        {"Road 1", "ROAD_1"},  // the same key gives the same name
        {"a-b_$9", "A-B_$9"},  // usable one-byte characters stay
        {"x  \t", "X"},        // trailing control characters and blanks go
        {"1234567890123456789012345678901234567890", "1234567890123456789012345678901"},
        {"123456789012345678901234567890123456789X",
         "1234567890123456789012345678900"}, // base taken: cut to 30 and counted
    };
    for (const TNameCase& c : cases)
        EXPECT_EQ(ConvertDxfTableName(c.In), c.Out) << c.In;
    // Byte 31 starting a double-byte character: cut to 30 bytes.
    const std::string kanji = Sjis("道");
    const std::string name = std::string(30, 'A') + kanji;
    EXPECT_EQ(ConvertDxfTableName(name), std::string(30, 'A'));
    // A double-byte letter stays, an ideographic space becomes one "_".
    EXPECT_EQ(ConvertDxfTableName(Sjis("道路　１")), Sjis("道路_１"));
    SetDxfQuestion(nullptr);
}

TEST(DxfNameTest, NoKeepsNamesAndAsksOnce) {
    int asked = 0;
    SetDxfQuestion([&](const std::string& text, const std::string& caption) {
        ++asked;
        EXPECT_EQ(caption, "警告");
        EXPECT_NE(text.find("画層/線種名称に使用不可能文字が含まれています。"), std::string::npos);
        return 7; // mrNo
    });
    ResetDxfNames();
    EXPECT_EQ(ConvertDxfTableName("road 1"), "ROAD 1");
    EXPECT_EQ(ConvertDxfTableName("a+b"), "A+B");
    EXPECT_EQ(asked, 1);
    SetDxfQuestion(nullptr);
}

TEST(DxfNameTest, WithoutUserInterfaceTheAnswerIsReplace) {
    SetDxfQuestion(nullptr);
    ResetDxfNames();
    EXPECT_EQ(ConvertDxfTableName("a b"), "A_B");
}

// Many keys that all convert to the same base: each gets a free name.
TEST(DxfNameTest, UniqueBeyondOneHundred) {
    SetDxfQuestion(nullptr);
    ResetDxfNames();
    std::set<std::string> got;
    for (int i = 0; i < 130; ++i) {
        std::string key = "X";
        for (int k = 0; k < 8; ++k)
            key += (i >> k) & 1 ? '+' : '*';
        got.insert(ConvertDxfTableName(key));
    }
    EXPECT_EQ(got.size(), 130u);
    EXPECT_TRUE(got.count("X________"));
    EXPECT_TRUE(got.count("X________0"));
    EXPECT_TRUE(got.count("X________99"));
    EXPECT_TRUE(got.count("X________128"));
}

// ---------------------------------------------------------------------------
// Entities.

TEST_F(DxfExportTest, LinesCirclesArcsPolylines) {
    AddLine(0, 0, 10, 5);
    AddLine(1, 1, 1, 1); // length 0: nothing
    TCircle* c = New<TCircle>();
    *c = TCircle{};
    c->dX = 5;
    c->dY = 5;
    c->dR = 2;
    c->dS1 = 0;
    c->dS2 = 2 * M_PI;
    Add(BREL_CIRCLE, c);
    TCircle* a = New<TCircle>();
    *a = TCircle{};
    a->dX = 1;
    a->dY = 2;
    a->dR = 3;
    a->dS1 = 0;
    a->dS2 = M_PI / 2;
    Add(BREL_CIRCLE, a);
    AddPoly(BREL_POLYLINE, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}});
    AddPoly(BREL_POLYLINE, {{0, 0, 5}, {1, 0, 6}});
    AddPoly(BREL_POLYGON, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    const fs::path f = dir / "geo.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const auto lines = Entities(b, "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], 8), "L1");
    EXPECT_EQ(Value(lines[0], 6), "CONTINUOUS");
    EXPECT_EQ(Value(lines[0], 62), "3");
    EXPECT_EQ(Value(lines[0], 11), "10.0");
    EXPECT_EQ(Value(lines[0], 21), "5.0");
    const auto circles = Entities(b, "CIRCLE");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(Value(circles[0], 40), "2.0");
    const auto arcs = Entities(b, "ARC");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(Value(arcs[0], 50), "0.0");
    EXPECT_EQ(Value(arcs[0], 51), "90.0");
    const auto polys = Entities(b, "POLYLINE");
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(Value(polys[0], 70), "128"); // 2D at elevation 5
    EXPECT_EQ(Value(polys[0], 30), "5.0");
    EXPECT_EQ(Value(polys[1], 70), "136"); // 3D
    EXPECT_EQ(Value(polys[2], 70), "129"); // closed polygon
    const auto vertices = Entities(b, "VERTEX");
    ASSERT_EQ(vertices.size(), 3u + 2u + 3u);
    EXPECT_EQ(Value(vertices[3], 70), "32");
    EXPECT_EQ(Value(vertices[4], 30), "6.0");

    if (!HavePython())
        GTEST_SKIP() << "python3-ezdxf missing";
    const std::string dump = EzdxfDump(f);
    EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("LINE L1 0.000000000 0.000000000 10.000000000 5.000000000"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("CIRCLE L1 5.000000000 5.000000000 2.000000000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ARC L1 1.000000000 2.000000000 3.000000000 0.000000000 90.000000000"),
              std::string::npos)
        << dump;
    EXPECT_NE(
        dump.find("POLYLINE L1 1 0.000000000,0.000000000,0.000000000 4.000000000,0.000000000,0.000000000 "
                  "4.000000000,3.000000000,0.000000000"),
        std::string::npos)
        << dump;
    EXPECT_EQ(CountLines(dump, "POLYLINE "), 3);
}

// Every coordinate of a drawing's lines goes into the file as the number
// rule gives its text, over the rule's cases (ties of the rounding, the
// ends of the short notation, neighbouring doubles, negative ones): the
// writer's own formatting changes no byte of it.
TEST_F(DxfExportTest, CoordinatesAreWrittenByTheNumberRule) {
    const std::vector<double> v = testing::DxfNumberCases();
    std::vector<std::array<double, 4>> ends;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        ends.push_back({v[i], v[i + 1], v[i] + 1, v[i + 1] - 1});
        AddLine(ends.back()[0], ends.back()[1], ends.back()[2], ends.back()[3]);
    }
    const fs::path f = dir / "numbers.dxf";
    ASSERT_TRUE(Export(f));
    const auto lines = Entities(ReadAll(f), "LINE");
    ASSERT_EQ(lines.size(), ends.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int codes[4] = {10, 20, 11, 21};
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(Value(lines[i], codes[k]), testing::DxfNumberByTheRule(ends[i][size_t(k)]))
                << i << " " << codes[k] << " " << std::setprecision(17) << ends[i][size_t(k)];
        ASSERT_EQ(Value(lines[i], 30), "0.0");
    }
}

// A filled circle: three rings with switch 5 off, one wide polyline with it on.
// A point cloud keeps each point's colour (the figure's own colour is 3).
TEST_F(DxfExportTest, PointCloudKeepsEachPointsColour) {
    TBrelPointCloud* pc = New<TBrelPointCloud>();
    const int32_t colours[3] = {1, 5, 7};
    pc->nN = 3;
    pc->lpPoint = static_cast<TPointXColor*>(brelAllocMem(3 * sizeof(TPointXColor)));
    for (int i = 0; i < 3; ++i) {
        new (&pc->lpPoint[i]) TPointXColor();
        pc->lpPoint[i].Pnt = TPointX(1 + i, 2, 0);
        pc->lpPoint[i].nColor = colours[i];
        pc->lpPoint[i].bPlot = true;
    }
    Add(BREL_POINTCLOUD, pc);
    const fs::path f = dir / "cloud.dxf";
    ASSERT_TRUE(Export(f));
    const auto points = Entities(ReadAll(f), "POINT");
    ASSERT_EQ(points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Value(points[i], 10), std::to_string(1 + i) + ".0");
        EXPECT_EQ(Value(points[i], 62), std::to_string(colours[i]));
    }
}

TEST_F(DxfExportTest, FilledCircle) {
    TCircle* c = New<TCircle>();
    *c = TCircle{};
    c->dR = 3;
    c->dS2 = 2 * M_PI;
    c->nMode = 0x10000;
    Add(BREL_CIRCLE, c);
    const fs::path f = dir / "fill.dxf";
    ASSERT_TRUE(Export(f));
    auto circles = Entities(ReadAll(f), "CIRCLE");
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(Value(circles[0], 40), "3.0");
    EXPECT_EQ(Value(circles[1], 40), "2.0");
    EXPECT_EQ(Value(circles[2], 40), "1.0");
    dovSetFlag(5, true);
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_TRUE(Entities(b, "CIRCLE").empty());
    EXPECT_NE(b.find(" 999\r\n" + Sjis("---塗り潰し---") + "\r\n 0\r\nPOLYLINE\r\n"), std::string::npos);
    const auto polys = Entities(b, "POLYLINE");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(Value(polys[0], 70), "1");
    EXPECT_EQ(Value(polys[0], 40), "3.0");
    const auto v = Entities(b, "VERTEX");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(Value(v[0], 10), "1.5");
    EXPECT_EQ(Value(v[0], 42), "1.0");
    EXPECT_EQ(Value(v[1], 10), "-1.5");
}

// A sheet clip cuts lines to the clip rectangle.
TEST_F(DxfExportTest, ClippedToTheSheet) {
    AddLine(-5, 1, 5, 1);
    AddLine(20, 20, 30, 30); // outside
    field.ClipFlg = 1;
    const TPointX rect[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), rect, sizeof rect);
    const fs::path f = dir / "clip.dxf";
    ASSERT_TRUE(Export(f));
    const auto lines = Entities(ReadAll(f), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], 10), "0.0");
    EXPECT_EQ(Value(lines[0], 11), "4.0");
}

// Edits of a block's figures after an export are clipped as they stand in
// the next one: a figure moved across the field's edge (through the
// engine's move, which leaves the world rectangles alone), one added across
// it and one taken out. Nothing of the first export's view of the block may
// carry over.
TEST_F(DxfExportTest, EditsAfterAnExportAreClippedAsTheyStand) {
    THeader* a = AddLine(10, 10, 20, 20);
    THeader* b = AddLine(50, 50, 60, 50);
    AddLine(70, 80, 80, 90);
    field.ClipFlg = 1;
    const TPointX rect[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), rect, sizeof rect);
    const fs::path f = dir / "edit.dxf";
    using TEnds = std::array<double, 4>;
    auto ends = [&] {
        std::vector<TEnds> out;
        for (const auto& e : Entities(ReadAll(f), "LINE"))
            out.push_back({std::stod(Value(e, 10)), std::stod(Value(e, 20)), std::stod(Value(e, 11)),
                           std::stod(Value(e, 21))});
        return out;
    };
    auto expect = [&](const std::vector<TEnds>& want) {
        const std::vector<TEnds> got = ends();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[i][size_t(k)], want[i][size_t(k)], 1e-9) << i << " " << k;
    };
    ASSERT_TRUE(Export(f));
    expect({{10, 10, 20, 20}, {50, 50, 60, 50}, {70, 80, 80, 90}});
    ASSERT_TRUE(brelXYMove(p, a, 0, 0, 85, 0, 0, 1, 0, 1));
    AddLine(90, 60, 110, 60);
    TBlock* blk = p->lpTopBlock;
    ASSERT_EQ(blk->lpTop, a);
    a->lpNext = b->lpNext;
    FreeHeader(b);
    ASSERT_TRUE(Export(f));
    expect({{95, 10, 100, 15}, {70, 80, 80, 90}, {90, 60, 100, 60}});
    // Moved back inside, the whole line again.
    ASSERT_TRUE(brelXYMove(p, a, 0, 0, -85, 0, 0, 1, 0, 1));
    ASSERT_TRUE(Export(f));
    expect({{10, 10, 20, 20}, {70, 80, 80, 90}, {90, 60, 100, 60}});
}

// The sheet frame is written unclipped on the paper line's layer.
TEST_F(DxfExportTest, SheetFrame) {
    p->PaperLine.InPaperLine = {1, 1, 0, 5};
    field.ClipFlg = 1;
    const TPointX rect[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), rect, sizeof rect);
    const fs::path f = dir / "frame.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const auto polys = Entities(b, "POLYLINE");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(Value(polys[0], 70), "129");
    EXPECT_EQ(Value(polys[0], 62), "5");
    EXPECT_EQ(Entities(b, "VERTEX").size(), 4u);
    // The outer line is on too, but without a sheet its corners are one
    // point: no frame of zero size.
    p->PaperLine.OutPaperLine = {1, 1, 0, 6};
    ASSERT_TRUE(Export(f));
    EXPECT_EQ(Entities(ReadAll(f), "POLYLINE").size(), 1u);
}

// Japanese layer names and texts come back equal from both readers.
TEST_F(DxfExportTest, JapaneseNamesAndTexts) {
    brelAddLayer_mem(p, 2, Sjis("道路中心").c_str(), 1, 0);
    AddLine(0, 0, 1, 0, 2);
    AddText(Sjis("測点 No.1"), 10, 3, 4, 2.5);
    const fs::path f = dir / "jp.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const auto texts = Entities(b, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(texts[0], 1), Sjis("測点 No.1"));
    EXPECT_EQ(Value(texts[0], 10), "3.0");
    EXPECT_EQ(Value(texts[0], 20), "4.0");
    EXPECT_EQ(Value(texts[0], 40), "2.5");
    EXPECT_EQ(Value(texts[0], 72), "0");
    EXPECT_EQ(Value(texts[0], 73), "1");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_NE(dump.find("LAYER 道路中心 1"), std::string::npos) << dump;
        EXPECT_NE(dump.find("LINE 道路中心 "), std::string::npos) << dump;
        EXPECT_NE(dump.find("TEXT L1 測点 No.1 3.000000000 4.000000000 2.500000000"), std::string::npos)
            << dump;
    }
    if (HaveOgr()) {
        const std::string o = RunCommand("ogrinfo -ro -al -q " + f.string() + " 2>&1");
        EXPECT_NE(o.find("Layer (String) = 道路中心"), std::string::npos) << o;
        EXPECT_NE(o.find("Text (String) = 測点 No.1"), std::string::npos) << o;
        EXPECT_NE(o.find("LINESTRING Z (0 0 0,1 0 0)"), std::string::npos) << o;
    }
}

struct TTextCase {
    int32_t Base;
    int32_t Flags;
    double Angle;
    const char* H72;
    const char* V73;
    const char* Deg;
};

// Alignment codes and the turned text of flag 2.
TEST_F(DxfExportTest, TextAlignment) {
    const TTextCase cases[] = {
        {10, 0, 0, "0", "1", "0.0"},
        {22, 0, 0, "1", "3", "0.0"},
        {31, 0, 0, "2", "2", "0.0"},
        {22, 2, 4.0, "1", "1", "49.18311805"}, // shown angle above pi: turned by 180 degrees
    };
    for (const TTextCase& c : cases) {
        TText* t = static_cast<TText*>(AddText("AB", c.Base, 0, 0, 2)->lpData);
        t->dS = c.Angle;
        t->nLen[1] = int16_t(c.Flags);
    }
    const fs::path f = dir / "align.dxf";
    ASSERT_TRUE(Export(f));
    const auto texts = Entities(ReadAll(f), "TEXT");
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(Value(texts[i], 72), cases[i].H72) << i;
        EXPECT_EQ(Value(texts[i], 73), cases[i].V73) << i;
        EXPECT_EQ(Value(texts[i], 50).substr(0, std::strlen(cases[i].Deg)), cases[i].Deg) << i;
    }
}

TEST_F(DxfExportTest, TextScaleCaretAndBlank) {
    TSetViewAngle v{};
    v.nScale = 500;
    brelAddViewAngle(p, 0, &v);
    AddText("1:%%s ^x", 10, 0, 0, 2);
    AddText("   ", 10, 0, 0, 2);
    const fs::path f = dir / "scale.dxf";
    ASSERT_TRUE(Export(f));
    const auto texts = Entities(ReadAll(f), "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(texts[0], 1), "1:500 ^ x");
    EXPECT_EQ(Value(texts[0], 40), "1.0"); // 2 at 1:500
}

// A positive text height, however small, is never written as zero (a
// reader would take its default height instead).
// A text holding line breaks (a binary DXF's text may) is written on one
// line without them: the groups after it stay groups.
TEST_F(DxfExportTest, LineBreaksInATextAreLeftOut) {
    AddText("a\rb\nc\r\nd", 10, 0, 0, 2);
    AddText("next", 10, 5, 0, 2);
    const fs::path f = dir / "breaks.dxf";
    ASSERT_TRUE(Export(f));
    const auto texts = Entities(ReadAll(f), "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Value(texts[0], 1), "abcd");
    EXPECT_EQ(Value(texts[1], 1), "next");
}

TEST_F(DxfExportTest, TinyTextHeightIsNotWrittenAsZero) {
    for (double height : {7.3e-304, 1e-20, 2.0})
        AddText("AB", 10, 0, 0, height);
    const fs::path f = dir / "tiny.dxf";
    ASSERT_TRUE(Export(f));
    const auto texts = Entities(ReadAll(f), "TEXT");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(std::strtod(Value(texts[0], 40).c_str(), nullptr), 7.3e-304);
    EXPECT_EQ(std::strtod(Value(texts[1], 40).c_str(), nullptr), 1e-20);
    EXPECT_EQ(Value(texts[2], 40), "2.0");
}

TEST_F(DxfExportTest, Tables) {
    const double ptn[4] = {5, -2, 1, -2};
    brelAddSXFLineStyle_mem(p, 12, "dash", 0, 1, 4, ptn);
    brelAddLayerEx_mem(p, 3, "off", 3, 12, false, false);
    brelAddTextStyle_mem(p, 2, "@v", 2.5f, 0, 0);
    AddLine(0, 0, 1, 0, 3)->nAttr = 256;
    THeader* t = AddText("x", 10, 0, 0, 0);
    t->nAttr = 2;
    TSetViewAngle v{};
    v.nScale = 500;
    brelAddViewAngle(p, 0, &v);
    const fs::path f = dir / "tables.dxf";
    ASSERT_TRUE(Export(f));
    std::string b = ReadAll(f);
    EXPECT_NE(b.find(" 2\r\nLTYPE\r\n 70\r\n2\r\n"), std::string::npos);
    EXPECT_NE(
        b.find(
            " 0\r\nLTYPE\r\n 2\r\nDASH\r\n 70\r\n0\r\n 3\r\nDASH\r\n 72\r\n65\r\n 73\r\n4\r\n 40\r\n10.0\r\n"
            " 49\r\n5.0\r\n 49\r\n-2.0\r\n 49\r\n1.0\r\n 49\r\n-2.0\r\n"),
        std::string::npos);
    EXPECT_NE(b.find(" 0\r\nLAYER\r\n 2\r\nOFF\r\n 70\r\n0\r\n 62\r\n-3\r\n 6\r\nDASH\r\n"),
              std::string::npos);
    const auto lines = Entities(b, "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], 6), "DASH");
    // STYLE: 70 4 for a vertical font, 41 1.0 for width 0 (as the text
    // writer takes it, not a width factor of 0), 42 1.25 at 1:500;
    // the count is what is written (one used style of two).
    EXPECT_NE(b.find(" 2\r\nSTYLE\r\n 70\r\n1\r\n 0\r\nSTYLE\r\n"), std::string::npos);
    const auto styles = Entities(b, "STYLE");
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(Value(styles[0], 70), "4");
    EXPECT_EQ(Value(styles[0], 41), "1.0");
    EXPECT_EQ(Value(styles[0], 42), "1.25");
    dovSetFlag(3, true);
    ASSERT_TRUE(Export(f));
    b = ReadAll(f);
    EXPECT_EQ(Value(Entities(b, "STYLE")[0], 42), "1.075");
    field.UnitFlg = 1;
    ASSERT_TRUE(Export(f));
    b = ReadAll(f);
    EXPECT_NE(b.find(" 40\r\n10000.0\r\n 49\r\n5000.0\r\n 49\r\n-2000.0\r\n"), std::string::npos);
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
    }
}

// Entity headers of figures whose layer, colour, line style and kind change
// from figure to figure in runs and in turns of more combinations than the
// writer keeps, over more bytes than one output buffer: every entity names
// its own figure's layer, line type and colour.
TEST_F(DxfExportTest, EntityHeadersFollowEachFigure) {
    const double ptn[4] = {5, -2, 1, -2};
    brelAddSXFLineStyle_mem(p, 12, "dash", 0, 1, 4, ptn);
    brelAddLayer_mem(p, 2, "L2", 5, 0);
    brelAddLayer_mem(p, 3, "L3", 1, 0);
    struct TCombo {
        uint16_t Layer;
        int32_t Color;
        int16_t Attr;
        const char *LayerName, *LType;
    };
    const TCombo combos[] = {{1, 3, 0, "L1", "CONTINUOUS"}, {2, 3, 0, "L2", "CONTINUOUS"},
                             {2, 5, 0, "L2", "CONTINUOUS"}, {3, 5, 12, "L3", "DASH"},
                             {1, 1, 12, "L1", "DASH"},      {3, 7, 0, "L3", "CONTINUOUS"}};
    constexpr int kCombos = int(std::size(combos));
    std::vector<const TCombo*> expected; // per LINE and per POLYLINE, in order
    std::vector<const TCombo*> polyExpected;
    constexpr int kFigures = 120000;
    for (int i = 0; i < kFigures; ++i) {
        // Runs of 1 to 7 figures of one combination, in turns through all.
        const TCombo& c = combos[(i / (1 + i % 7)) % kCombos];
        THeader* h;
        if (i % 3 == 2) {
            h = AddPoly(BREL_POLYLINE, {{double(i), 0, 0}, {double(i) + 1, 1, 0}, {double(i) + 2, 0, 0}});
            polyExpected.push_back(&c);
        } else {
            h = AddLine(i, 0, i + 0.5, 2, c.Layer);
            expected.push_back(&c);
        }
        h->nLayer = c.Layer;
        h->nColor = c.Color;
        h->nAttr = c.Attr;
    }
    const fs::path f = dir / "headers.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    ASSERT_GT(b.size(), size_t(9) << 20);
    const auto check = [](const std::vector<std::vector<std::pair<int, std::string>>>& es,
                          const std::vector<const TCombo*>& want, size_t per) {
        ASSERT_EQ(es.size(), want.size() * per);
        for (size_t k = 0; k < es.size(); ++k) {
            const TCombo& c = *want[k / per];
            ASSERT_EQ(Value(es[k], 8), c.LayerName) << k;
            ASSERT_EQ(Value(es[k], 6), c.LType) << k;
            ASSERT_EQ(Value(es[k], 62), std::to_string(c.Color)) << k;
        }
    };
    check(Entities(b, "LINE"), expected, 1);
    check(Entities(b, "POLYLINE"), polyExpected, 1);
    check(Entities(b, "VERTEX"), polyExpected, 3);
}

// Neighbouring figures whose layer or line-type names differ in one byte
// only, at the start, the middle or the end, for every length to 20: each
// keeps its own names (the header check compares names word by word, the
// last word overlapping).
TEST_F(DxfExportTest, EntityHeadersTellNamesApartByEveryByte) {
    const double ptn[4] = {5, -2, 1, -2};
    brelAddSXFLineStyle_mem(p, 13, "DASHDOTLONG1", 0, 1, 4, ptn);
    brelAddSXFLineStyle_mem(p, 14, "DASHDOTLONG2", 0, 1, 4, ptn);
    const std::string letters = "ABCDEFGHIJKLMNOPQRST";
    std::vector<std::pair<std::string, std::string>> want; // layer, line type per LINE
    uint16_t layer = 10;
    int x = 0;
    for (size_t len = 1; len <= letters.size(); ++len)
        for (const size_t at : std::set<size_t>{0, len / 2, len - 1}) {
            const std::string a = letters.substr(0, len);
            std::string b = a;
            b[at] = '9';
            brelAddLayer_mem(p, layer, a.c_str(), 3, 0);
            brelAddLayer_mem(p, uint16_t(layer + 1), b.c_str(), 3, 0);
            for (const int k : {0, 1, 0, 0, 1}) {
                THeader* h = AddLine(x, 0, x + 1, 1, uint16_t(layer + k));
                h->nColor = 3;
                h->nAttr = int16_t(13 + (x % 2));
                want.emplace_back(k ? b : a, x % 2 ? "DASHDOTLONG2" : "DASHDOTLONG1");
                ++x;
            }
            layer = uint16_t(layer + 2);
        }
    const fs::path f = dir / "names.dxf";
    ASSERT_TRUE(Export(f));
    const auto lines = Entities(ReadAll(f), "LINE");
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(Value(lines[i], 8), want[i].first) << i;
        ASSERT_EQ(Value(lines[i], 6), want[i].second) << i;
    }
}

// Arrow blocks of an open head of width 3 and 30 degrees.
TEST_F(DxfExportTest, ArrowBlocks) {
    TSetArrow* a = New<TSetArrow>();
    a->Arrow.nPtn = 0;
    a->Arrow.lFlg = 1; // both wings
    a->Arrow.FdWidth = 3;
    a->Arrow.FdAngle = 30;
    p->lpArrow[4] = a;
    const fs::path f = dir / "arrow.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const std::string e = FloatToDxfStr(3 * std::tan(M_PI / 12));
    EXPECT_EQ(e.substr(0, 6), "0.8038");
    const std::string l1 = " 0\r\nLINE\r\n 8\r\n0\r\n 6\r\nBYBLOCK\r\n 62\r\n0\r\n 10\r\n-3.0\r\n 20\r\n" +
                           e + "\r\n 30\r\n0.0\r\n 11\r\n0.0\r\n 21\r\n0.0\r\n 31\r\n0.0\r\n";
    const std::string l3 =
        " 0\r\nLINE\r\n 8\r\n0\r\n 6\r\nBYBLOCK\r\n 62\r\n0\r\n 10\r\n-3.0\r\n 20\r\n0.0\r\n"
        " 30\r\n0.0\r\n 11\r\n0.0\r\n 21\r\n0.0\r\n 31\r\n0.0\r\n";
    EXPECT_NE(b.find(" 2\r\nKel_ARROW0_U\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n "
                     "3\r\nKel_ARROW0_U\r\n" +
                     l1 + l3 + " 0\r\nENDBLK\r\n"),
              std::string::npos);
    for (const char* n : {"Kel_ARROW0", "Kel_ARROW0_D", "Kel_ARROW_NONE"})
        EXPECT_NE(b.find(std::string(" 2\r\n") + n + "\r\n"), std::string::npos) << n;
    p->lpArrow[4] = nullptr;
    brelFreeMem(reinterpret_cast<void**>(&a));
}

// A curve: release 12 has no SPLINE; its drawn points go out as a polyline.
TEST_F(DxfExportTest, CurveAsPolyline) {
    TBrelNurbs* n = New<TBrelNurbs>();
    std::memset(n, 0, sizeof *n);
    n->nDegree = 3;
    n->nCtrl = 4;
    n->nPoint = 3;
    n->lpPoint = static_cast<TPointX*>(brelAllocMem(3 * sizeof(TPointX)));
    n->lpPoint[0] = {0, 0, 0};
    n->lpPoint[1] = {1, 1, 0};
    n->lpPoint[2] = {2, 0, 0};
    Add(BREL_NURBS, n);
    const fs::path f = dir / "curve.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_EQ(b.find("SPLINE"), std::string::npos);
    EXPECT_EQ(Entities(b, "POLYLINE").size(), 1u);
    EXPECT_EQ(Entities(b, "VERTEX").size(), 3u);
}

// A solid hatch of a drawing block is a hatch block, inserted at its
// extent's centre on the figure's layer and colour; its SOLID takes the
// insert's attributes.
TEST_F(DxfExportTest, SolidHatchBlockAndInsert) {
    THatchSolid* hs = New<THatchSolid>();
    AllocPolyLine(hs->Outer, 4);
    const TPointX q[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    std::copy(q, q + 4, hs->Outer.lpPoint);
    Add(BREL_HATCHSOLID, hs, 1, 4);
    dovSetFlag(6, true);
    const fs::path f = dir / "solid.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const size_t blocks = b.find("BLOCKS"), entities = b.find("ENTITIES");
    EXPECT_NE(b.find(" 2\r\nHatchBlock1\r\n 70\r\n0\r\n 10\r\n1.0\r\n 20\r\n0.5\r\n"), std::string::npos);
    const auto solids = Entities(b, "SOLID");
    ASSERT_EQ(solids.size(), 1u);
    const size_t solidAt = b.find("SOLID");
    EXPECT_TRUE(solidAt > blocks && solidAt < entities);
    EXPECT_EQ(Value(solids[0], 8), "0");
    EXPECT_EQ(Value(solids[0], 6), "BYBLOCK");
    EXPECT_EQ(Value(solids[0], 62), "0");
    // Corners p0, p1, p3, p2.
    EXPECT_EQ(Value(solids[0], 12), "0.0");
    EXPECT_EQ(Value(solids[0], 22), "1.0");
    EXPECT_EQ(Value(solids[0], 13), "2.0");
    EXPECT_EQ(Value(solids[0], 23), "1.0");
    const auto inserts = Entities(b, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(Value(inserts[0], 2), "HatchBlock1");
    EXPECT_EQ(Value(inserts[0], 8), "L1");
    EXPECT_EQ(Value(inserts[0], 62), "4");
    EXPECT_EQ(Value(inserts[0], 10), "1.0");
    EXPECT_EQ(Value(inserts[0], 20), "0.5");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_EQ(CountLines(dump, "INSERT L1"), 1) << dump;
    }
    if (HaveOgr()) {
        // GDAL places the block's solid where the insert puts it.
        const std::string o = RunCommand("ogrinfo -ro -al " + f.string() + " 2>&1");
        EXPECT_NE(o.find("Layer (String) = L1"), std::string::npos) << o;
        EXPECT_NE(o.find("POLYGON"), std::string::npos) << o;
    }
}

// Switch 6: an outline of more points is split into triangles, one SOLID
// each, covering the area; with a hole the outlines are written instead.
TEST_F(DxfExportTest, SolidHatchTriangles) {
    THatchSolid* hs = New<THatchSolid>();
    // An L of six corners, area 3.
    const TPointX q[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    AllocPolyLine(hs->Outer, 6);
    std::copy(q, q + 6, hs->Outer.lpPoint);
    Add(BREL_HATCHSOLID, hs, 1, 4);
    dovSetFlag(6, true);
    const fs::path f = dir / "tri.dxf";
    ASSERT_TRUE(Export(f));
    const auto solids = Entities(ReadAll(f), "SOLID");
    ASSERT_EQ(solids.size(), 4u);
    double area = 0;
    for (const auto& e : solids) {
        double x[3], y[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = std::stod(Value(e, 10 + i));
            y[i] = std::stod(Value(e, 20 + i));
        }
        EXPECT_EQ(Value(e, 13), Value(e, 12));
        area += std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
    }
    EXPECT_NEAR(area, 3, 1e-12);
    // A hole: outer and hole as closed polylines, no SOLID.
    hs->nHole = 1;
    hs->lpHole = static_cast<TPolyLine*>(brelAllocMem(sizeof(TPolyLine)));
    new (hs->lpHole) TPolyLine();
    const TPointX hole[3] = {{0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.2, 0.6, 0}};
    AllocPolyLine(hs->lpHole[0], 3);
    std::copy(hole, hole + 3, hs->lpHole[0].lpPoint);
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_TRUE(Entities(b, "SOLID").empty());
    const auto polys = Entities(b, "POLYLINE");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(Value(polys[0], 70), "129");
    EXPECT_EQ(Entities(b, "VERTEX").size(), 9u);
}

// Composite figures expanded by the engine: written into ENTITIES with the
// figure's own layer, line type and colour (nothing there supplies
// BYBLOCK), and freed afterwards.
THeader* gExpanded = nullptr;
int gFreed = 0;
void FakeExpand(TPlotCtl* plot, TBlock* block) {
    block->nBlock = 0;
    THeader* h = static_cast<THeader*>(brelAllocMem(sizeof(THeader)));
    new (h) THeader();
    THatchSolid* hs = static_cast<THatchSolid*>(brelAllocMem(sizeof(THatchSolid)));
    new (hs) THatchSolid();
    AllocPolyLine(hs->Outer, 3);
    const TPointX q[3] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
    std::copy(q, q + 3, hs->Outer.lpPoint);
    h->nType = BREL_HATCHSOLID;
    h->nLayer = 1;
    h->nColor = 6;
    h->lpData = hs;
    h->bPlot = true;
    h->lpParent = block;
    block->lpTop = h;
    gExpanded = h;
    (void)plot;
}
void FakeFree(THeader* h) {
    if (h == gExpanded) {
        THatchSolid* hs = static_cast<THatchSolid*>(h->lpData);
        FreePolyLine(hs->Outer);
        void* m = hs;
        brelFreeMem(&m);
        h->lpData = nullptr;
        ++gFreed;
    }
}

TEST_F(DxfExportTest, CompositeShapesTakeTheFiguresAttributes) {
    TEngineLink keep = EngineLink();
    TEngineLink link = keep;
    link.ExpandSolidHatch = FakeExpand;
    link.FreePlotHeader = FakeFree;
    SetEngineLink(link);
    gFreed = 0;
    dovSetFlag(6, true);
    const fs::path f = dir / "sfig.dxf";
    const bool ok = Export(f);
    SetEngineLink(keep);
    ASSERT_TRUE(ok);
    EXPECT_EQ(gFreed, 1);
    const std::string b = ReadAll(f);
    const auto solids = Entities(b, "SOLID");
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_GT(b.find("SOLID"), b.find("ENTITIES"));
    EXPECT_EQ(Value(solids[0], 8), "L1");
    EXPECT_EQ(Value(solids[0], 62), "6");
    EXPECT_EQ(Value(solids[0], 6), "CONTINUOUS");
    // p0, p1, p2, p2.
    EXPECT_EQ(Value(solids[0], 11), "4.0");
    EXPECT_EQ(Value(solids[0], 22), "3.0");
    EXPECT_EQ(Value(solids[0], 23), "3.0");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_EQ(CountLines(dump, "SOLID L1"), 1) << dump;
    }
}

// 3DFACE with switch 1: a triangle repeats its third corner.
TEST_F(DxfExportTest, ThreeDFace) {
    AddPoly(BREL_POLYGON, {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}});
    dovSetFlag(1, true);
    const fs::path f = dir / "face.dxf";
    ASSERT_TRUE(Export(f));
    const auto faces = Entities(ReadAll(f), "3DFACE");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(Value(faces[0], 32), "3.0");
    EXPECT_EQ(Value(faces[0], 33), "3.0");
    EXPECT_EQ(Value(faces[0], 13), "1.0");
}

// Units: millimetres multiply coordinates, not angles.
TEST_F(DxfExportTest, MillimetreUnits) {
    AddLine(0, 0, 1.5, 2);
    field.UnitFlg = 1;
    const fs::path f = dir / "mm.dxf";
    ASSERT_TRUE(Export(f));
    const auto lines = Entities(ReadAll(f), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], 11), "1500.0");
    EXPECT_EQ(Value(lines[0], 21), "2000.0");
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A coordinate grid reaches the file through the shared decomposition.
TEST_F(DxfExportTest, GridThroughTheDecomposition) {
    const TPointX r[4] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
    std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), r, sizeof r);
    auto* ax = New<TBrelAxisLine>();
    ax->dLen1 = 2;
    ax->dLen2 = 4;
    ax->dPitch = 30;
    ax->dHeight = 2.5;
    ax->nTxtAttr = 1;
    ax->Keta.StaKeta = 1; // crosses
    ax->Keta.LenKeta = 1; // labels
    Add(BREL_AXISLINE, ax);
    const fs::path f = dir / "grid.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_EQ(Entities(b, "LINE").size(), 16u);
    const auto texts = Entities(b, "TEXT");
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(Value(texts[0], 1), "X=0");
    EXPECT_EQ(Value(texts[0], 72), "1");
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A hatch-pattern block becomes a block of its own, inserted at the centre
// of its figures' extent; an empty one keeps its number but no insert.
TEST_F(DxfExportTest, HatchPatternBlocks) {
    brelAddBlock_mem(p, 1, "empty", 0);
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        if (b->nBlock == 1)
            b->nStateFlg |= 0x10000;
    brelAddBlock_mem(p, 2, "hatch", 0);
    AddHatchLine(p, 2);
    const fs::path f = dir / "hatchblock.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_NE(b.find(" 2\r\nHatchBlock1\r\n 70\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n"), std::string::npos);
    EXPECT_NE(
        b.find(
            " 2\r\nHatchBlock2\r\n 70\r\n0\r\n 10\r\n4.0\r\n 20\r\n3.0\r\n 30\r\n0.0\r\n 3\r\nHatchBlock2\r\n"
            " 0\r\nLINE\r\n 8\r\nL1\r\n"),
        std::string::npos);
    const auto inserts = Entities(b, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(Value(inserts[0], 2), "HatchBlock2");
    EXPECT_EQ(Value(inserts[0], 8), "L1");
    EXPECT_EQ(Value(inserts[0], 62), "5");
    EXPECT_EQ(Value(inserts[0], 10), "4.0");
    EXPECT_EQ(Value(inserts[0], 20), "3.0");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_NE(dump.find("INSERT L1"), std::string::npos) << dump;
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TText_Struct* SxfText(const std::string& s, int32_t bPnt, int32_t direct) {
    auto* t = static_cast<TText_Struct*>(brelAllocMem(sizeof(TText_Struct)));
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    std::memcpy(t->str, s.c_str(), std::min(s.size(), size_t(256)));
    t->text_x = 10;
    t->text_y = 20;
    t->height = 2;
    t->width = 4;
    t->b_pnt = bPnt;
    t->direct = direct;
    return t;
}

// Kept SXF texts: horizontal with its base point, vertical one TEXT per
// character.
TEST_F(DxfExportTest, KeptSxfTexts) {
    Add(BREL_SXFTEXT, SxfText("AB", 5, 1), 1, 3, 1); // middle centre
    Add(BREL_SXFTEXT, SxfText(Sjis("道路"), 1, 2), 1, 3, 1);
    Add(BREL_SXFTEXT, SxfText("   ", 1, 1), 1, 3, 1);
    const fs::path f = dir / "sxftext.dxf";
    ASSERT_TRUE(Export(f));
    const auto texts = Entities(ReadAll(f), "TEXT");
    ASSERT_EQ(texts.size(), 3u);
    // Middle centre: the point half the width back and half the height down;
    // width factor 4 / (1 + 1) / 2 = 1.
    EXPECT_EQ(Value(texts[0], 10), "8.0");
    EXPECT_EQ(Value(texts[0], 20), "19.0");
    EXPECT_EQ(Value(texts[0], 11), "10.0");
    EXPECT_EQ(Value(texts[0], 21), "20.0");
    EXPECT_EQ(Value(texts[0], 41), "1.0");
    EXPECT_EQ(Value(texts[0], 72), "1");
    EXPECT_EQ(Value(texts[0], 73), "2");
    // Vertical: two characters of height (2 - 0) / 2 = 1, from 2 - 1 = 1
    // above the base point downwards by 1.
    EXPECT_EQ(Value(texts[1], 1), Sjis("道"));
    EXPECT_EQ(Value(texts[2], 1), Sjis("路"));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(Value(texts[i], 40), "1.0");
        EXPECT_EQ(Value(texts[i], 72), "0");
        EXPECT_EQ(Value(texts[i], 73), "1");
        EXPECT_EQ(Value(texts[i], 10), "10.0");
    }
    EXPECT_EQ(Value(texts[1], 20), "21.0");
    EXPECT_EQ(Value(texts[2], 20), "20.0");
}

} // namespace
} // namespace kel

namespace kel {
namespace {

struct TWidthCase {
    int32_t LWMode;
    int32_t LineWeight;
    int32_t WriteLW;
    size_t Lines, Polylines;
    const char* Width; // group 40 of the polyline
};

// Line weights: a wide style makes a two-point polyline with its width, a
// band style four lines round the band; without bWriteLW a plain line.
TEST_F(DxfExportTest, WideAndBandLines) {
    const TWidthCase cases[] = {
        {0x100, 3, 1, 0, 1, "0.3"}, // 3 tenths of a millimetre at 1:1000
        {0x100, 3, 0, 1, 0, ""},    // weights not written
        {0x200, 2, 1, 4, 0, ""},    // band of width 2
        {0, 1, 1, 1, 0, ""},        // plain
    };
    for (const TWidthCase& c : cases) {
        DeletePlotCtl(p);
        SetUp();
        brelAddSXFLineStyle_mem(p, 5, "w", c.LWMode, c.LineWeight, 0, nullptr);
        AddLine(0, 0, 10, 0)->nAttr = 5;
        field.bWriteLW = c.WriteLW;
        const fs::path f = dir / "width.dxf";
        ASSERT_TRUE(Export(f));
        const std::string b = ReadAll(f);
        const auto lines = Entities(b, "LINE");
        const auto polys = Entities(b, "POLYLINE");
        EXPECT_EQ(lines.size(), c.Lines) << c.LWMode << " " << c.WriteLW;
        ASSERT_EQ(polys.size(), c.Polylines) << c.LWMode;
        if (c.Polylines) {
            EXPECT_EQ(Value(polys[0], 40), c.Width);
            EXPECT_EQ(Value(polys[0], 41), c.Width);
            EXPECT_EQ(Entities(b, "VERTEX").size(), 2u);
        }
        if (c.Lines == 4) {
            // Corners 1 away on each side; the ends joined across.
            std::multiset<std::string> ys;
            for (const auto& l : lines)
                ys.insert(Value(l, 20) + "/" + Value(l, 21));
            EXPECT_EQ(ys, (std::multiset<std::string>{"1.0/1.0", "-1.0/-1.0", "1.0/-1.0", "1.0/-1.0"}));
        }
    }
}

// Two drawings in one file: one LAYER entry for a name both use, taken from
// the first; the figures of both in order.
TEST_F(DxfExportTest, TwoDrawingsOneFile) {
    TPlotCtl* q = NewDrawing("l1", 6); // the same layer name in another case
    AddLine(0, 0, 1, 0);
    THeader* h = brelAddHeader_mem(q, 0);
    h->nType = BREL_LINE;
    h->nLayer = 1;
    h->nColor = 6;
    h->bPlot = true;
    auto* l = New<TLine>();
    *l = TLine{5, 5, 0, 6, 6, 0};
    h->lpData = l;
    TPlotCtl* both[2] = {p, q};
    TDovList_p list{2, both};
    const fs::path f = dir / "two.dxf";
    ASSERT_EQ(DovToDxf2(p, &list, &field, f.c_str()), -1);
    const std::string b = ReadAll(f);
    const auto layers = Entities(b, "LAYER");
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(Value(layers[0], 2), "L1");
    EXPECT_EQ(Value(layers[0], 62), "3");
    const auto lines = Entities(b, "LINE");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Value(lines[1], 8), "L1");
    EXPECT_EQ(Value(lines[1], 10), "5.0");
    DeletePlotCtl(q);
}

// A drawing listed twice (inserted twice into the sheet's drawing): its
// hatch-pattern block is defined once and both inserts place it.
TEST_F(DxfExportTest, DrawingListedTwiceDefinesItsBlocksOnce) {
    TPlotCtl* q = NewDrawing("L1", 3);
    brelAddBlock_mem(q, 1, "hatch", 0);
    AddHatchLine(q, 1);
    TPlotCtl* list3[3] = {p, q, q};
    TDovList_p list{3, list3};
    const fs::path f = dir / "twice.dxf";
    ASSERT_EQ(DovToDxf2(p, &list, &field, f.c_str()), -1);
    const std::string b = ReadAll(f);
    std::vector<std::string> defined;
    for (const auto& blk : Entities(b, "BLOCK"))
        if (Value(blk, 2).rfind("HatchBlock", 0) == 0)
            defined.push_back(Value(blk, 2));
    ASSERT_EQ(defined.size(), 1u);
    const auto inserts = Entities(b, "INSERT");
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(Value(inserts[0], 2), defined[0]);
    EXPECT_EQ(Value(inserts[1], 2), defined[0]);
    DeletePlotCtl(q);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Shortened lines: offsets in drawing units, or paper lengths when marked.
TEST_F(DxfExportTest, OffsetAndEndlessLines) {
    auto* o = static_cast<TBrelLineOffset*>(brelAllocMem(sizeof(TBrelLineOffset)));
    std::memset(static_cast<void*>(o), 0, sizeof *o);
    o->Line = TLine{0, 0, 0, 10, 0, 10};
    o->dLen1 = 1;
    o->dLen2 = 2;
    o->nFlg[1] = 1; // 2 mm at 1:500 is 1
    Add(BREL_LINEOFFSET, o);
    auto* x = New<TBrelLine2>();
    x->dX = 2;
    x->dY = 2;
    x->dS = 0;
    x->nMode = 1;
    Add(BREL_LINE2, x);
    TSetViewAngle v{};
    v.nScale = 500;
    brelAddViewAngle(p, 0, &v);
    const fs::path f = dir / "offset.dxf";
    ASSERT_TRUE(Export(f));
    auto lines = Entities(ReadAll(f), "LINE");
    // Without a field window the endless line writes nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], 10), "1.0");
    EXPECT_EQ(Value(lines[0], 11), "9.0");
    EXPECT_EQ(Value(lines[0], 30), "1.0"); // heights along the line
    EXPECT_EQ(Value(lines[0], 31), "9.0");
    field.ClipFlg = 1;
    const TPointX r[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), r, sizeof r);
    ASSERT_TRUE(Export(f));
    lines = Entities(ReadAll(f), "LINE");
    ASSERT_EQ(lines.size(), 2u);
    // The endless line through (2, 2) along X across the window.
    EXPECT_EQ(Value(lines[1], 20), "2.0");
    EXPECT_EQ(Value(lines[1], 21), "2.0");
    std::set<std::string> xs{Value(lines[1], 10), Value(lines[1], 11)};
    EXPECT_EQ(xs, (std::set<std::string>{"0.0", "4.0"}));
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A drawing with a linear dimension: DEFPOINTS first in the layer table and
// its dimension style in DIMSTYLE without a handle group; readers accept it.
TEST_F(DxfExportTest, DimensionStyleTable) {
    auto* ds = New<TSetDStyle>();
    ds->nNo = 1;
    ds->nArrowNo1 = 4;
    ds->nArrowNo2 = 4;
    ds->dBlank = 1;
    ds->dExtLen = 2;
    ds->nTextNo = 1;
    p->lpDStyle[1] = ds;
    auto* a = New<TSetArrow>();
    a->Arrow.lFlg = 0; // no head
    p->lpArrow[4] = a;
    auto* d = New<TBrelLineDim>();
    d->nDimStyle = 1;
    d->Line = TLine{0, 0, 0, 10, 0, 0};
    d->dDimDist = 5;
    Add(BREL_LINEDIM, d);
    const fs::path f = dir / "dimstyle.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const auto layers = Entities(b, "LAYER");
    ASSERT_GE(layers.size(), 2u);
    EXPECT_EQ(Value(layers[0], 2), "DEFPOINTS");
    EXPECT_EQ(Value(layers[0], 62), "7");
    const auto styles = Entities(b, "DIMSTYLE");
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(Value(styles[0], 6), "Kel_ARROW_NONE");
    EXPECT_EQ(Value(styles[0], 7), "Kel_ARROW_NONE");
    EXPECT_EQ(Value(styles[0], 42), "1.0");
    EXPECT_EQ(Value(styles[0], 44), "2.0");
    EXPECT_EQ(Value(styles[0], 340), "<none>");
    EXPECT_NE(b.find(" 9\r\n$TEXTSTYLE\r\n"), std::string::npos);
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
    }
}

// A linear dimension: its "*D1" block draws extension lines, the
// dimension line, both arrow inserts, the text and three DEFPOINTS points;
// the DIMENSION entity refers to it with its definition points and the
// dimension variables as extended data.
class DxfDimensionTest : public DxfExportTest {
protected:
    void SetUp() override {
        DxfExportTest::SetUp();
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
        dim = New<TBrelLineDim>();
        dim->nDimStyle = 1;
        dim->Line = TLine{0, 0, 0, 10, 0, 0};
        dim->dDimDist = 5;
        dim->dHeight = 2.5;
        dim->nStyles[0] = 2; // centred text
        dim->nStyles[1] = 2;
        dim->lpStr = static_cast<char*>(brelAllocMem(3));
        std::memcpy(dim->lpStr, "10", 3);
        Add(BREL_LINEDIM, dim);
    }
    TBrelLineDim* dim = nullptr;
};

TEST_F(DxfDimensionTest, BlockAndEntity) {
    const fs::path f = dir / "dim.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    EXPECT_NE(b.find(" 0\r\nBLOCK\r\n 8\r\n0\r\n 2\r\n*D1\r\n 70\r\n1\r\n"), std::string::npos);
    // Block lines: (0, 1)-(0, 7), (10, 1)-(10, 7) and the dimension line
    // (0, 5)-(10, 5); arrow lines of the arrow blocks come first.
    const auto lines = Entities(b, "LINE");
    std::vector<std::array<std::string, 4>> got;
    for (const auto& l : lines)
        got.push_back({Value(l, 10), Value(l, 20), Value(l, 11), Value(l, 21)});
    const std::vector<std::array<std::string, 4>> want = {
        {"0.0", "1.0", "0.0", "7.0"}, {"10.0", "1.0", "10.0", "7.0"}, {"0.0", "5.0", "10.0", "5.0"}};
    ASSERT_GE(got.size(), 3u);
    const std::vector<std::array<std::string, 4>> last(got.end() - 3, got.end());
    EXPECT_EQ(last, want);
    const auto inserts = Entities(b, "INSERT");
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(Value(inserts[0], 2), "Kel_ARROW0");
    EXPECT_EQ(Value(inserts[0], 10), "0.0");
    EXPECT_EQ(Value(inserts[0], 20), "5.0");
    EXPECT_EQ(Value(inserts[0], 50), "180.0");
    EXPECT_EQ(Value(inserts[1], 10), "10.0");
    EXPECT_EQ(Value(inserts[1], 50), "0.0");
    const auto texts = Entities(b, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(texts[0], 1), "10");
    EXPECT_EQ(Value(texts[0], 8), "0");
    EXPECT_EQ(Value(texts[0], 10), "5.0");
    EXPECT_EQ(Value(texts[0], 20), "5.0");
    EXPECT_EQ(Value(texts[0], 40), "2.5");
    EXPECT_EQ(Value(texts[0], 72), "1");
    EXPECT_EQ(Value(texts[0], 73), "3");
    const auto points = Entities(b, "POINT");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(Value(points[0], 8), "DEFPOINTS");
    EXPECT_EQ(Value(points[1], 10), "10.0");
    EXPECT_EQ(Value(points[2], 20), "5.0");
    const auto dims = Entities(b, "DIMENSION");
    ASSERT_EQ(dims.size(), 1u);
    const auto& d = dims[0];
    EXPECT_EQ(Value(d, 2), "*D1");
    EXPECT_EQ(Value(d, 70), "33");
    EXPECT_EQ(Value(d, 1), "10");
    EXPECT_EQ(Value(d, 3), "KelDIM1");
    EXPECT_EQ(Value(d, 10), "10.0");
    EXPECT_EQ(Value(d, 20), "5.0");
    EXPECT_EQ(Value(d, 11), "5.0");
    EXPECT_EQ(Value(d, 14), "10.0");
    EXPECT_EQ(Value(d, 1040), "2.5");
    EXPECT_EQ(Value(d, 1000, 1), "Kel_ARROW0");
    EXPECT_EQ(Value(d, 50), "<none>");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_EQ(CountLines(dump, "DIMENSION L1"), 1) << dump;
    }
    if (HaveOgr()) {
        // GDAL draws the dimension from its block.
        const std::string o = RunCommand("ogrinfo -ro -al -q " + f.string() + " 2>&1");
        EXPECT_NE(o.find("LINESTRING Z (0 5 0,10 5 0)"), std::string::npos) << o;
        EXPECT_NE(o.find("LINESTRING Z (0 1 0,0 7 0)"), std::string::npos) << o;
        EXPECT_EQ(o.find("ERROR"), std::string::npos) << o;
    }
}

struct TDimFlagCase {
    int32_t Flags;
    int BlockLines;    // extension and dimension lines of the block
    int Inserts;       // arrow inserts
    const char* Xdata; // suppression variables in the extended data
};

TEST_F(DxfDimensionTest, SuppressionFlags) {
    const TDimFlagCase cases[] = {
        {1, 2, 2, "75"},      {2, 2, 2, "76"}, {4, 3, 1, "281"}, // the second half from the text box to b3
        {8, 3, 1, "282"},                                        // the first half from a3 to the text box
        {4 + 8, 2, 0, "281"},                                    // neither dimension line nor arrows
    };
    for (const TDimFlagCase& c : cases) {
        dim->nStyle = c.Flags;
        const fs::path f = dir / ("flags" + std::to_string(c.Flags) + ".dxf");
        ASSERT_TRUE(Export(f));
        const std::string b = ReadAll(f);
        // The arrow blocks hold 7 lines (full 3, upper and lower 2 each).
        EXPECT_EQ(int(Entities(b, "LINE").size()) - 7, c.BlockLines) << c.Flags;
        EXPECT_EQ(int(Entities(b, "INSERT").size()), c.Inserts) << c.Flags;
        EXPECT_EQ(Entities(b, "POINT").size(), 3u) << c.Flags;
        EXPECT_EQ(Entities(b, "TEXT").size(), 1u) << c.Flags;
        const auto d = Entities(b, "DIMENSION");
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(Value(d[0], 1070, 0), c.Xdata) << c.Flags;
        if (c.Flags == 4) {
            // Text box of the centred text: 2.5 .. 7.5; the line from its left end.
            const auto lines = Entities(b, "LINE");
            EXPECT_EQ(Value(lines.back(), 10), "2.5");
            EXPECT_EQ(Value(lines.back(), 11), "10.0");
        }
        if (c.Flags == 8) {
            const auto lines = Entities(b, "LINE");
            EXPECT_EQ(Value(lines.back(), 10), "0.0");
            EXPECT_EQ(Value(lines.back(), 11), "7.5");
        }
        if (HavePython() && c.Flags == 12) {
            const std::string dump = EzdxfDump(f);
            EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        }
    }
}

// Switch 256: the reading program measures the dimension ("<>"); a
// horizontal kind is 32 with its angle; text at the first end is 280 1.
TEST_F(DxfDimensionTest, MeasuredTextKindAndPosition) {
    dovSetFlag(256, true);
    dim->nDirMode = 2;
    dim->nStyles[0] = 0;
    dim->nStyles[3] = 1;
    const fs::path f = dir / "measured.dxf";
    ASSERT_TRUE(Export(f));
    const auto d = Entities(ReadAll(f), "DIMENSION");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(Value(d[0], 1), "<>");
    EXPECT_EQ(Value(d[0], 70), "32");
    EXPECT_EQ(Value(d[0], 50), "0.0");
    std::vector<std::string> xd;
    for (const auto& g : d[0])
        if (g.first == 1070)
            xd.push_back(g.second);
    const std::vector<std::string> want = {"140", "6", "173", "1", "7", "280", "1", "77", "2"};
    EXPECT_EQ(xd, want);
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
    }
}

// A dimension the blocks section did not register fails the export in the
// entities section, leaving no file.
TEST_F(DxfDimensionTest, FigureOutsideTheBlocksIsReported) {
    // A block made visible only for the entities section.
    TBlock* b = p->lpTopBlock;
    SetDxfSectionHook([b](const std::string& s) {
        if (s == "BlocksSection")
            b->nStateFlg |= 1; // hidden while the blocks are written
        if (s == "EntitiesSection")
            b->nStateFlg &= ~1u;
    });
    const fs::path f = dir / "unregistered.dxf";
    EXPECT_FALSE(Export(f));
    EXPECT_FALSE(fs::exists(f));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("DXF出力(EntitiesSection)"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("未登録の直線旗上げ"), std::string::npos) << messages[0];
}

// A line with arrows and texts: pieces of one style and colour joined into
// a polyline, the rest single lines, the end arrow as a head, the text.
TEST_F(DxfExportTest, LineWithArrowsAndTexts) {
    auto* a = New<TSetArrow>();
    a->Arrow.lFlg = 1;
    a->Arrow.FdWidth = 3;
    a->Arrow.FdAngle = 90;
    p->lpArrow[4] = a;
    TMakePolyline2 m;
    m.LineLayer = 1;
    m.TextLayer = 1;
    m.TextNo = 1;
    m.ColorNo = 1;
    m.MoveTo(0, 0, 0);
    m.LineTo(10, 0);
    m.LineTo(10, 5);
    m.ColorNo = 5;
    m.edArrow = 4;
    m.LineTo(0, 5);
    m.TextOut(1, 0, 0, 0, "AB", 2.5);
    TPolyline2* poly = nullptr;
    m.CopyData(poly);
    Add(BREL_POLYLINE2, poly);
    const fs::path f = dir / "poly2.dxf";
    ASSERT_TRUE(Export(f));
    const std::string b = ReadAll(f);
    const auto polys = Entities(b, "POLYLINE");
    ASSERT_EQ(polys.size(), 2u);
    const auto vertices = Entities(b, "VERTEX");
    ASSERT_EQ(vertices.size(), 6u);
    // The joined run: (0, 0), (10, 0), (10, 5).
    EXPECT_EQ(Value(vertices[1], 10), "10.0");
    EXPECT_EQ(Value(vertices[2], 20), "5.0");
    EXPECT_EQ(Value(vertices[0], 62), "1");
    // The arrow head at (0, 5) pointing along -X: wings 3 back at 45 degrees.
    EXPECT_EQ(Value(vertices[3], 10), "3.0");
    EXPECT_EQ(Value(vertices[4], 10), "0.0");
    EXPECT_EQ(Value(vertices[4], 20), "5.0");
    EXPECT_EQ(Value(vertices[5], 10), "3.0");
    // After the 7 lines of the arrow blocks: the single piece.
    const auto lines = Entities(b, "LINE");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(Value(lines[7], 10), "10.0");
    EXPECT_EQ(Value(lines[7], 11), "0.0");
    EXPECT_EQ(Value(lines[7], 21), "5.0");
    EXPECT_EQ(Value(lines[7], 62), "5");
    const auto texts = Entities(b, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(texts[0], 1), "AB");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_EQ(CountLines(dump, "POLYLINE L1"), 2) << dump;
        EXPECT_EQ(CountLines(dump, "LINE L1"), 1) << dump;
    }
}

// A route figure through the writer: the arc's two radius lines, a mark of
// three rings at each main point, the straight as a polyline and the arc
// as an ARC of radius 200 (surveying output: X and Y exchanged).
TEST_F(DxfExportTest, RouteThroughTheDecomposition) {
    testing::TestAlignment align;
    align.Build({0, 0, 0}, 0, {testing::Straight(100), testing::Arc(200, 100)});
    TSetRoute* route = New<TSetRoute>();
    route->nNo = 3;
    route->Syu = &align.syu;
    p->lpRoute[3] = route;
    TBrelRoute* r = New<TBrelRoute>();
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->nKNo = 3;
    r->nColor[0] = 5;
    r->nColor[1] = 0;
    r->dSize[0] = 1.5;
    Add(BREL_ROUTE, r);
    field.bSurvey = 2;
    const fs::path f = dir / "route.dxf";
    const bool ok = Export(f);
    p->lpRoute[3] = nullptr;
    brelFreeMem(reinterpret_cast<void**>(&route));
    ASSERT_TRUE(ok);
    const std::string b = ReadAll(f);
    const auto lines = Entities(b, "LINE");
    ASSERT_EQ(lines.size(), 2u);
    // (100, 0) to the centre (100, 200), written with X and Y exchanged.
    EXPECT_EQ(Value(lines[0], 10), "0.0");
    EXPECT_EQ(Value(lines[0], 20), "100.0");
    EXPECT_EQ(Value(lines[0], 11), "200.0");
    EXPECT_EQ(Value(lines[0], 62), "5");
    EXPECT_EQ(Entities(b, "CIRCLE").size(), 9u);
    const auto arcs = Entities(b, "ARC");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(std::stod(Value(arcs[0], 40)), 200, 1e-9);
    EXPECT_EQ(Entities(b, "POLYLINE").size(), 1u);
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
        EXPECT_EQ(CountLines(dump, "ARC L1"), 1) << dump;
        EXPECT_EQ(CountLines(dump, "CIRCLE L1"), 9) << dump;
    }
    if (HaveOgr()) {
        const std::string o = RunCommand("ogrinfo -ro -al -q " + f.string() + " 2>&1");
        EXPECT_EQ(o.find("ERROR"), std::string::npos) << o;
        EXPECT_NE(o.find("LINESTRING Z (0 100 0,200 100 0)"), std::string::npos) << o;
    }
}

// A parallel dimension and a section mark on a straight of 200 along +X,
// surveying output (X and Y exchanged). The dimension: side flag set, no
// offsets, base 10 + pitch 5 x (level 2 - 1): its span at 15 from station
// 50 to 150 with an open head at the first end, leaders from 2 and 3 out to
// 15.5, four texts. The section mark at station 100 across offsets -4, 2
// and 5: two title marks of two lines each, the extension lines at -4 and
// 5, the total width 9, the widths 6 and 3 with one tick between them.
TEST_F(DxfExportTest, ParallelDimensionAndSectionMark) {
    testing::TestAlignment align;
    align.Build({0, 0, 0}, 0, {testing::Straight(200)});
    std::vector<TTeskHEI_DATA> items(4);
    std::vector<TTeskHEI_BLOCK> blocks(4);
    const double offsets[4] = {-4, 2, 5, 9};
    for (int i = 0; i < 4; ++i) {
        items[size_t(i)].lsta2 = 200;
        items[size_t(i)].d1 = items[size_t(i)].d2 = offsets[i];
        blocks[size_t(i)].Esta = 200;
        blocks[size_t(i)].NN = 1;
        blocks[size_t(i)].DATA = &items[size_t(i)];
    }
    TTeskHEI hei{};
    hei.hnn = 4;
    hei.Block = blocks.data();
    TSetRoute* route = New<TSetRoute>();
    route->nNo = 3;
    route->Syu = &align.syu;
    route->Hei = &hei;
    p->lpRoute[3] = route;
    auto* flags = static_cast<TSetHata*>(brelAllocMem(sizeof(TSetHata)));
    std::memset(static_cast<void*>(flags), 0, sizeof *flags);
    flags->dLen1 = 10;
    flags->dLen2 = 5;
    flags->nTextMode = flags->nStaMode = 2;
    p->lpHataInfo[1] = flags;
    auto* section = static_cast<TSetDan*>(brelAllocMem(sizeof(TSetDan)));
    std::memset(static_cast<void*>(section), 0, sizeof *section);
    section->dBlank = 1;
    section->dLen1 = 2;
    section->dLen2 = 3;
    p->lpDanInfo[1] = section;

    TBrelParaDim* pd = New<TBrelParaDim>();
    TParaDimFixed f{};
    f.nKind = 2;
    f.dBlank1 = 2;
    f.dBlank2 = 3;
    f.nKno = 3;
    f.nOfkNo = -1;
    f.nHataMode = 1;
    f.nLevel = 2;
    f.nTextNo = f.nTextNo2 = f.nTextNo3 = 1;
    f.dHeight1 = f.dHeight2 = f.dHeightSta = 2.5;
    f.nOutFlg = 3;
    f.stSta = f.dSta1 = 50;
    f.edSta = f.dSta2 = 150;
    SetParaDimFixed(*pd, f);
    const char* texts[4] = {"UP", "LO", "S1", "S2"};
    for (int i = 0; i < 4; ++i)
        pd->lpStr[i] = BrelStrAlloc(AnsiString(std::string(texts[i])));
    pd->Arrow[0].SetData(awBoth, 2, 30, apNormal, 0);
    pd->Arrow[1].SetData(awNone, 0, 0, apNormal, 0);
    Add(BREL_PARADIM, pd, 1, 3, 1);
    TBrelDanmen* dn = New<TBrelDanmen>();
    dn->nOne = 1;
    dn->nKno = 3;
    dn->dSta = 100;
    dn->nTextAttr2 = 1;
    dn->dDSize = 4;
    std::strcpy(dn->szName, "AB");
    dn->Arrow[0].SetData(awNone, 0, 0, apNormal, 0);
    dn->Arrow[1].SetData(awNone, 0, 0, apNormal, 0);
    Add(BREL_DANMEN, dn, 1, 3, 1);

    field.bSurvey = 2;
    const fs::path file = dir / "flags.dxf";
    const bool ok = Export(file);
    p->lpRoute[3] = nullptr;
    brelFreeMem(reinterpret_cast<void**>(&route));
    ASSERT_TRUE(ok);
    const std::string b = ReadAll(file);
    EXPECT_EQ(Entities(b, "LINE").size(), 12u);
    EXPECT_EQ(Entities(b, "POLYLINE").size(), 2u);
    EXPECT_EQ(Entities(b, "TEXT").size(), 9u);
    if (!HavePython())
        GTEST_SKIP() << "python3-ezdxf missing";
    const std::string dump = EzdxfDump(file);
    EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
    EXPECT_EQ(CountLines(dump, "LINE L1"), 12) << dump;
    EXPECT_EQ(CountLines(dump, "POLYLINE L1"), 2) << dump;
    EXPECT_EQ(CountLines(dump, "TEXT L1"), 9) << dump;
    auto has = [&](const std::string& line) {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    };
    char buf[256];
    const double t = 2 * std::tan(3.14159265358979323846 / 12);
    // The head: wing end, tip, wing end (Y, X, Z per vertex).
    std::snprintf(buf, sizeof buf,
                  "POLYLINE L1 0 %.9f,52.000000000,0.000000000 15.000000000,50.000000000,0.000000000 "
                  "%.9f,52.000000000,0.000000000",
                  15 - t, 15 + t);
    has(buf);
    has("15.000000000,150.000000000,0.000000000\n");
    has("LINE L1 15.500000000 50.000000000 2.000000000 50.000000000");
    has("LINE L1 15.500000000 150.000000000 3.000000000 150.000000000");
    // Title marks, extension lines, total width, tick, widths.
    has("LINE L1 -5.500000000 100.000000000 -9.500000000 100.000000000");
    has("LINE L1 -9.500000000 100.000000000 -9.500000000 105.800000000");
    has("LINE L1 6.500000000 100.000000000 10.500000000 100.000000000");
    has("LINE L1 -4.000000000 101.000000000 -4.000000000 106.500000000");
    has("LINE L1 5.000000000 101.000000000 5.000000000 106.500000000");
    has("LINE L1 -4.000000000 106.000000000 5.000000000 106.000000000");
    has("LINE L1 2.000000000 103.000000000 2.000000000 103.500000000");
    has("LINE L1 -4.000000000 103.000000000 2.000000000 103.000000000");
    has("LINE L1 2.000000000 103.000000000 5.000000000 103.000000000");
    for (const char* s : {"TEXT L1 UP ", "TEXT L1 LO ", "TEXT L1 S1 ", "TEXT L1 S2 ", "TEXT L1 AB ",
                          "TEXT L1 9 ", "TEXT L1 6 ", "TEXT L1 3 "})
        has(s);
}

// The edit window's DXF output in surveying axes: the unit option writes millimetres, the
// hatch option makes SOLIDs and the switches are as before afterwards; the
// paper-centre axis option puts the sheet's centre at the origin.
TEST_F(DxfExportTest, EditWindowOutput) {
    THatchSolid* hs = New<THatchSolid>();
    AllocPolyLine(hs->Outer, 3);
    const TPointX q[3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    std::copy(q, q + 3, hs->Outer.lpPoint);
    Add(BREL_HATCHSOLID, hs, 1, 4);
    AddLine(0, 0, 10, 0);
    TDxfOption opt;
    opt.SetUnitIndex(1);
    opt.SetHatchSolid(true);
    opt.SetTinMode(0);
    opt.SetNShapeMode(7);
    dovSetFlag(6, false);
    const fs::path f = dir / "editwin.dxf";
    const std::string name = f.string();
    TPlotCtl* drawings[1] = {p};
    ASSERT_EQ(EditWindowDxfOut(drawings, 1, name.c_str(), &opt), 1);
    EXPECT_EQ(dovGetFlag(6), 0);
    const std::string b = ReadAll(f);
    const auto lines = Entities(b, "LINE");
    ASSERT_EQ(lines.size(), 1u);
    // Surveying axes (X and Y exchanged), millimetres.
    EXPECT_EQ(Value(lines[0], 11), "0.0");
    EXPECT_EQ(Value(lines[0], 21), "10000.0");
    ASSERT_EQ(Entities(b, "SOLID").size(), 1u);
    EXPECT_EQ(Value(Entities(b, "SOLID")[0], 21), "2000.0");
    if (HavePython()) {
        const std::string dump = EzdxfDump(f);
        EXPECT_NE(dump.find("AUDIT 0 0"), std::string::npos) << dump;
    }
    // No drawing or no options: nothing written.
    EXPECT_EQ(EditWindowDxfOut(drawings, 0, name.c_str(), &opt), 0);
    EXPECT_EQ(EditWindowDxfOut(drawings, 1, name.c_str(), nullptr), 0);
}

// A drawing of many lines in the order a drawing holds them (chains of
// short segments, some crossing the sheet's slanted edge, some beyond it,
// a few long ones across it, points, a NaN end, band and wide styles,
// lines of a TIN layer the options leave out), with other figures
// between them, in the main block, a second block and a hatch-pattern
// block: the file has the bytes the writer gave when it cut and wrote
// each line alone (data/line_runs.dxf, written by that writer).
TEST_F(DxfExportTest, RunsOfLinesWriteWhatLineByLineWrote) {
    brelAddSXFLineStyle_mem(p, 5, "band", 0x200, 2, 0, nullptr);
    brelAddSXFLineStyle_mem(p, 6, "wide", 0x100, 3, 0, nullptr);
    brelAddBlock_mem(p, 1, "c", 0);
    brelAddBlock_mem(p, 2, "hatch", 0);
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        if (b->nBlock == 2)
            b->nStateFlg |= 0x10000;
    field.ClipFlg = 1;
    field.bWriteLW = 1;
    const TPointX rect[4] = {{20, 0, 0}, {400, 40, 0}, {380, 300, 0}, {0, 260, 0}};
    std::memcpy(reinterpret_cast<char*>(&field) + offsetof(TDxfOutInfo, ClipRect), rect, sizeof rect);
    // Only the generator's own integers, so that the drawing is the same
    // with every library.
    std::mt19937 rng(17);
    auto coord = [&](double lo, double hi) { return lo + (hi - lo) * double(rng() % 100000) / 100000.0; };
    auto line = [&](int32_t block, double x1, double y1, double x2, double y2, int k) {
        TLine* l = New<TLine>();
        *l = TLine{x1, y1, double(k % 3), x2, y2, double(k % 5)};
        THeader* h = brelAddHeader_mem(p, block);
        h->nType = BREL_LINE;
        h->nLayer = k % 29 == 0 ? uint16_t(LU_TIN) : 1;
        h->nColor = 1 + k % 7;
        h->nAttr = int16_t(k % 41 == 0 ? 5 : k % 43 == 0 ? 6 : 0);
        h->lpData = l;
        h->bPlot = true;
    };
    int k = 0;
    for (int chain = 0; chain < 120; ++chain) {
        const int32_t block = chain % 10 == 3 ? 1 : chain % 10 == 7 ? 2 : 0;
        double x = coord(-40, 440), y = coord(-30, 330);
        const int n = 5 + int(rng() % 30);
        for (int i = 0; i < n; ++i, ++k) {
            const double nx = x + coord(-15, 15), ny = y + coord(-15, 15);
            if (k % 97 == 0)
                line(block, x, y, x, y, k); // a point
            else if (k % 89 == 0)
                line(block, coord(0, 400), coord(0, 300), coord(0, 400), coord(0, 300), k);
            else
                line(block, x, y, nx, ny, k);
            x = nx, y = ny;
            if (block == 0 && k % 37 == 0) {
                TCircle* c = New<TCircle>();
                *c = TCircle{};
                c->dX = x, c->dY = y, c->dR = 1 + k % 9, c->dS1 = 0, c->dS2 = 2 * M_PI;
                Add(BREL_CIRCLE, c);
            }
            if (block == 0 && k % 53 == 0)
                AddPoly(BREL_POLYLINE, {{x, y, 0}, {x + 5, y, 0}, {x + 5, y + 5, 0}});
        }
    }
    line(0, 10, 10, std::nan(""), 20, 1);
    const fs::path f = dir / "line_runs.dxf";
    ASSERT_TRUE(Export(f));
    const std::string got = ReadAll(f);
    const std::string want = ReadAll(fs::path(KEL_TEST_DATA_DIR) / "line_runs.dxf");
    ASSERT_FALSE(want.empty());
    EXPECT_GT(Entities(got, "LINE").size(), 1000u);
    EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();
}

// The module's start in the export library declares the DXF record (no
// other module has here) and fills its writer, which writes the save's
// page; its end empties the writer again.
TEST_F(DxfExportTest, TheModulesStartFillsTheDxfRecord) {
    AddLine(0, 0, 10, 0);
    InstallDxfFormatWriter();
    const TExchangeFormat* format = FindFormat(kDxfFormat);
    ASSERT_TRUE(format && format->Write);
    EXPECT_EQ(FormatOfSaveFile("a.DXF"), format);
    ASSERT_NE(SaveRowOf(stDxf), nullptr);
    const fs::path f = dir / "record.dxf";
    const bool written = test::WriteThroughRecord(*format, p, f, TDxfOption(), stDxf);
    RemoveDxfFormatWriter();
    EXPECT_TRUE(written);
    EXPECT_EQ(Entities(ReadAll(f), "LINE").size(), 1u);
    EXPECT_FALSE(format->Write);
}

} // namespace
} // namespace kel
