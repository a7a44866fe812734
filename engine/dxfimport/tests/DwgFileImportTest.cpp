// DWG drawings converted by the DWG import through our DWG reader: a
// drawing written as DWG and as DXF from one source converts to the same
// figures, the CAD program's drawings convert (the DWG and the DXF of one
// drawing alike), kinds not read are reported with their counts, damaged
// files are refused with the import's code and a message.
#include "DxfTestWriter.h"
#include "ImportedFigures.h"
#include "cmake/KelTestTools.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/BrelProgress.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/DxfRecords.h"
#include "engine/dxfimport/ImportCommon.h"
#include "engine/render/PlotSwitches.h"
#include "platform/dwgfile/DwgFile.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dxftest::Described;
using dxftest::Figures;
using dxftest::Kinds;
using dxftest::Listed;
using dxftest::TEndProgress;
using dxftest::TFigure;
using dxftest::TTags;
using dxftest::Unmatched;

struct DwgFileImport : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_dwgfileimport_" + std::to_string(::getpid()));
    void SetUp() override {
        brelUseSXF();
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int32_t Convert(const fs::path& in, const fs::path& out, TEndProgress* p = nullptr) {
        return brelDwgIn(Utf8ToUtf16(in.string()).c_str(), Utf8ToUtf16(out.string()).c_str(), 0, 10, p, 0);
    }
};

std::string N(double v) {
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}
void Pt(std::vector<dwgfile::TGroup>& g, int code, double x, double y, double z = 0) {
    g.push_back({code, N(x)});
    g.push_back({code + 10, N(y)});
    g.push_back({code + 20, N(z)});
}
dwgfile::TEntity Ent(const std::string& type, std::vector<dwgfile::TGroup> body,
                     const std::string& layer = "0") {
    dwgfile::TEntity e;
    e.type = type;
    e.layer = layer;
    e.body = std::move(body);
    return e;
}

// One source drawing: every kind both files hold, on Japanese layers, with
// a block inserted twice and a dimension drawn by its block.
dwgfile::TDrawing Source() {
    dwgfile::TDrawing d;
    d.styles = {{"Standard", "txt", "", 0, 0, 1}};
    d.layers = {{"0", "Continuous", 7, false},
                {"道路中心", "Continuous", 1, false},
                {"測点", "Continuous", 3, false}};
    std::vector<dwgfile::TGroup> g;
    Pt(g, 10, 1.5, -2.25, 0);
    Pt(g, 11, 1000.125, 350, 12.5);
    d.model.push_back(Ent("LINE", g, "道路中心"));
    g.clear();
    Pt(g, 10, 100, 200);
    g.push_back({40, "12.75"});
    d.model.push_back(Ent("CIRCLE", g));
    g.push_back({50, "30"});
    g.push_back({51, "300"});
    d.model.push_back(Ent("ARC", g, "測点"));
    g.clear();
    Pt(g, 10, -5, 5);
    Pt(g, 11, 3, 4);
    g.push_back({40, "0.5"});
    g.push_back({41, "0"});
    g.push_back({42, N(2 * 3.14159265358979323846)});
    d.model.push_back(Ent("ELLIPSE", g));
    g.clear();
    Pt(g, 10, 10, 20);
    g.push_back({40, "3.5"});
    g.push_back({1, "測点 No.1 ＋ 20.000"});
    d.model.push_back(Ent("TEXT", g, "測点"));
    d.model.push_back(
        Ent("LWPOLYLINE",
            {{90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "5.5"}},
            "道路中心"));
    dwgfile::TEntity pl = Ent("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "8"}});
    for (int i = 0; i < 3; ++i) {
        std::vector<dwgfile::TGroup> v;
        Pt(v, 10, i, i * 2.0, i * 3.0);
        v.push_back({70, "32"});
        pl.children.push_back(Ent("VERTEX", v));
    }
    d.model.push_back(pl);
    g.clear();
    Pt(g, 10, 0, 0, 1);
    Pt(g, 11, 1, 0, 1);
    Pt(g, 12, 1, 1, 2);
    Pt(g, 13, 0, 1, 2);
    d.model.push_back(Ent("3DFACE", g));
    g.clear();
    for (int i = 0; i < 4; ++i)
        Pt(g, 10 + i, i & 1, i >> 1, 0);
    d.model.push_back(Ent("SOLID", g));
    g.clear();
    Pt(g, 10, 7, 8);
    Pt(g, 11, 1, 0);
    d.model.push_back(Ent("XLINE", g));
    d.model.push_back(Ent("RAY", g));
    dwgfile::TBlock b;
    b.name = "標識";
    g.clear();
    Pt(g, 10, 0, 0);
    Pt(g, 11, 0, 5);
    b.entities.push_back(Ent("LINE", g));
    g.clear();
    Pt(g, 10, 0, 6);
    g.push_back({40, "1"});
    b.entities.push_back(Ent("CIRCLE", g, "測点"));
    // A filled triangle of the symbol.
    b.entities.push_back(
        Ent("HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                      {92, "3"}, {72, "0"}, {73, "1"}, {93, "3"},    {10, "0"}, {20, "0"}, {10, "1"},
                      {20, "0"}, {10, "0"}, {20, "2"}, {97, "0"},    {75, "1"}, {76, "1"}, {98, "0"}}));
    d.blocks.push_back(b);
    for (int i = 0; i < 2; ++i) {
        g = {{2, "標識"}};
        Pt(g, 10, 50 + i, 60);
        g.push_back({41, i ? "2" : "1"});
        g.push_back({42, i ? "2" : "1"});
        g.push_back({50, "90"});
        d.model.push_back(Ent("INSERT", g, "道路中心"));
    }
    dwgfile::TBlock parts;
    parts.name = "*D1";
    g.clear();
    Pt(g, 10, 0, -3);
    Pt(g, 11, 10, -3);
    parts.entities.push_back(Ent("LINE", g));
    d.blocks.push_back(parts);
    g = {{2, "*D1"}, {3, "Standard"}};
    Pt(g, 10, 10, -3);
    Pt(g, 11, 5, -2);
    Pt(g, 13, 0, 0);
    Pt(g, 14, 10, 0);
    g.push_back({50, "0"});
    d.model.push_back(Ent("DIMENSION", g));
    d.model.push_back(
        Ent("HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                      {92, "3"}, {72, "0"}, {73, "1"}, {93, "3"},    {10, "0"}, {20, "0"}, {10, "4"},
                      {20, "0"}, {10, "4"}, {20, "3"}, {97, "0"},    {75, "1"}, {76, "1"}, {98, "0"}}));
    return d;
}

void AddEntity(TTags& t, const dwgfile::TEntity& e) {
    t.push_back({0, e.type});
    t.push_back({8, e.layer});
    for (const dwgfile::TGroup& g : e.body)
        t.push_back({g.code, g.Text()});
    for (const dwgfile::TEntity& v : e.children)
        AddEntity(t, v);
    if (!e.children.empty())
        t.insert(t.end(), {{0, "SEQEND"}, {8, e.layer}});
}

// The same drawing as DXF groups (texts in the code page, as release AC1015 keeps them).
std::string AsDxf(const dwgfile::TDrawing& d) {
    dxftest::TDrawing x;
    x.Tables = {{0, "TABLE"}, {2, "LAYER"}};
    for (const dwgfile::TLayer& l : d.layers)
        x.Tables.insert(x.Tables.end(),
                        {{0, "LAYER"}, {2, l.name}, {62, std::to_string(l.color)}, {6, l.ltype}});
    x.Tables.push_back({0, "ENDTAB"});
    x.Tables.insert(x.Tables.end(), {{0, "TABLE"}, {2, "STYLE"}});
    for (const dwgfile::TStyle& st : d.styles)
        x.Tables.insert(x.Tables.end(), {{0, "STYLE"}, {2, st.name}, {3, st.font}, {41, "1"}});
    x.Tables.push_back({0, "ENDTAB"});
    for (const dwgfile::TBlock& b : d.blocks) {
        x.Blocks.insert(
            x.Blocks.end(),
            {{0, "BLOCK"}, {8, "0"}, {2, b.name}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, b.name}});
        for (const dwgfile::TEntity& e : b.entities)
            AddEntity(x.Blocks, e);
        x.Blocks.insert(x.Blocks.end(), {{0, "ENDBLK"}, {8, "0"}});
    }
    for (const dwgfile::TEntity& e : d.model)
        AddEntity(x.Entities, e);
    TTags t = x.Tags();
    for (auto& [c, v] : t)
        v = std::string(ToAnsi(v).view());
    return dxftest::Ascii(t);
}

// The releases our DWG encoder writes.
const char* const kReleases[] = {"AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};

// Written by our DWG encoder in every release and as DXF from one source,
// the drawing converts to the same figures either way.
TEST_F(DwgFileImport, DwgAndDxfOfOneSourceConvertAlike) {
    const dwgfile::TDrawing src = Source();
    std::ofstream(dir / "plan.dxf", std::ios::binary) << AsDxf(src);
    ASSERT_EQ(Convert(dir / "plan.dxf", dir / "viaDxf.dov"), kDxfInOk);
    const std::multiset<std::string> b = Figures((dir / "viaDxf.dov").string());
    for (const char* release : kReleases) {
        SCOPED_TRACE(release);
        std::ofstream(dir / "plan.dwg", std::ios::binary | std::ios::trunc)
            << dwgfile::WriteDwg(src, release);
        TEndProgress p;
        ASSERT_EQ(Convert(dir / "plan.dwg", dir / "viaDwg.dov", &p), kDxfInOk) << p.EndText;
        EXPECT_EQ(Figures((dir / "viaDwg.dov").string()), b);
    }
    const std::multiset<std::string> a = b;
    EXPECT_EQ(a, b);
    // Every kind arrived: the line on its layer with the axes exchanged, the
    // Japanese text, the block placed twice (a line and a circle each), the
    // dimension's line.
    EXPECT_EQ(a.count("BREL_LINE 道路中心 -2250000 1500000 350000000 1000125000"), 1u);
    bool text = false;
    for (const std::string& s : a)
        text = text ||
               (s.rfind("BREL_SXFTEXT 測点", 0) == 0 && s.find("測点 No.1 ＋ 20.000") != std::string::npos);
    EXPECT_TRUE(text);
    const auto k = Kinds(a);
    // The line, the block's two placed lines, the dimension's line; the
    // face drawn as lines only when it has hidden edges.
    EXPECT_EQ(k.at("BREL_LINE"), 4);
    EXPECT_EQ(k.at("BREL_CIRCLE"), 4);     // circle, arc, the block's two circles
    EXPECT_EQ(k.at("BREL_HATCHSOLID"), 4); // solid, hatch and the block's hatch twice
    EXPECT_EQ(k.at("BREL_LINE2"), 2);      // construction line and ray
}

const fs::path kData = fs::path(KEL_SHARED_DATA_DIR) / "dwg";

// The CAD program's drawings of releases 2000 to 2018 (2007 too) convert, each to the
// figure of its one entity (a paragraph text to a text, a point to a point
// cloud).
TEST_F(DwgFileImport, CadProgramDrawingsConvert) {
    KEL_NEED_SHARED(kData);
    const std::map<std::string, std::string> kinds = {
        {"Arc", "BREL_CIRCLE"},       {"circle", "BREL_CIRCLE"}, {"Line", "BREL_LINE"},
        {"Ellipse", "BREL_ELLIPSE"},  {"Text", "BREL_TEXT"},     {"Point", "BREL_POINTCLOUD"},
        {"Polyline", "BREL_POLYLINE"}};
    for (const char* release : {"2000", "2004", "2007", "2010", "2013", "2018"})
        for (const auto& [name, kind] : kinds) {
            SCOPED_TRACE(std::string(release) + "/" + name);
            const fs::path out = dir / (name + ".dov");
            TEndProgress p;
            ASSERT_EQ(Convert(kData / release / (name + ".dwg"), out, &p), kDxfInOk) << p.EndText;
            EXPECT_EQ(p.EndText, "正常に読み込まれました");
            std::map<std::string, int> got = Kinds(Figures(out.string()));
            got.erase("BREL_SET_LAYER");
            EXPECT_EQ(got[kind], 1);
        }
}

// A TrueType style of the CAD program's drawing names its font file only
// ("arial.ttf", no face in extended data): the face is looked up by the
// file's name among the installed fonts and kept, not reported missing.
TEST_F(DwgFileImport, TrueTypeStylesOfOtherProgramsFindTheirFace) {
    KEL_NEED_SHARED(kData);
    SetDwgFontSource([] {
        TFontFamilyNames f;
        f.Name = f.English = f.Japanese = "Arial";
        return std::vector<TFontFamilyNames>{f};
    });
    TEndProgress p;
    const fs::path out = dir / "text.dov";
    const auto done = Convert(kData / "2010" / "Text.dwg", out, &p);
    SetDwgFontSource({});
    ASSERT_EQ(done, kDxfInOk) << p.EndText;
    for (const std::string& l : p.EndLog)
        EXPECT_EQ(l.find("見つかりません"), std::string::npos) << l;
    TPlotCtl* plot = NewPlotCtl();
    ASSERT_TRUE(LoadDrawingFileChecked(out.string(), plot, nullptr, TBrelReadSkipRec()));
    std::vector<std::string> faces;
    for (int i = 10; i < kStyleCount; ++i)
        if (IsTableRecord(plot->lpText[i]))
            faces.push_back(
                FromAnsi(std::string_view(plot->lpText[i]->szName, strnlen(plot->lpText[i]->szName, 32))));
    DeletePlotCtl(plot);
    EXPECT_EQ(faces, std::vector<std::string>{"Arial"});
}

// The DWG and the DXF the CAD program saved of one drawing (a leader, a
// paragraph text, a line, a polyline, images and a multileader) convert to
// the same figures; the DWG's multileader, a kind not read, is reported.
TEST_F(DwgFileImport, DwgAndDxfOfTheCadProgramConvertAlike) {
    KEL_NEED_SHARED(kData);
    TEndProgress p, q;
    ASSERT_EQ(Convert(kData / "r14" / "Leader.dwg", dir / "a.dov", &p), kDxfInOk) << p.EndText;
    ASSERT_EQ(Convert(kData / "r14" / "Leader.dxf", dir / "b.dov", &q), kDxfInOk) << q.EndText;
    const auto a = Figures((dir / "a.dov").string()), b = Figures((dir / "b.dov").string());
    EXPECT_EQ(a, b);
    EXPECT_GE(Kinds(a)["BREL_LINE"], 3); // the line and the leader's two
    bool told = false;
    for (const std::string& l : p.EndLog)
        told = told || (l.rfind("[MULTILEADER] ", 0) == 0 && l.find(" 未対応の図形") != std::string::npos);
    EXPECT_TRUE(told) << testing::PrintToString(p.EndLog);
    // The drawings of release 2007 saved both ways.
    int pairs = 0;
    for (const auto& f : fs::directory_iterator(kData / "2007")) {
        const fs::path dxf = fs::path(f.path()).replace_extension(".dxf");
        if (f.path().extension() != ".dwg" || !fs::exists(dxf))
            continue;
        SCOPED_TRACE(f.path().string());
        ++pairs;
        TEndProgress r, s;
        ASSERT_EQ(Convert(f.path(), dir / "c.dov", &r), kDxfInOk) << r.EndText;
        ASSERT_EQ(Convert(dxf, dir / "d.dov", &s), kDxfInOk) << s.EndText;
        EXPECT_EQ(Figures((dir / "c.dov").string()), Figures((dir / "d.dov").string()));
    }
    EXPECT_EQ(pairs, 6);
}

// A damaged DWG file of every release is refused with the import's code
// and the reader's message; no drawing is left.
TEST_F(DwgFileImport, DamagedDwgIsRefusedWithAMessage) {
    for (const char* release : kReleases) {
        SCOPED_TRACE(release);
        std::string bytes = dwgfile::WriteDwg(Source(), release);
        bytes.resize(bytes.size() * 2 / 3);
        std::ofstream(dir / "cut.dwg", std::ios::binary | std::ios::trunc) << bytes;
        TEndProgress p;
        EXPECT_EQ(Convert(dir / "cut.dwg", dir / "cut.dov", &p), kDxfInOther);
        // The reader's cause ends the conversion and is in the list.
        EXPECT_EQ(p.EndText.rfind("ERROR:DWG: ", 0), 0u) << p.EndText;
        bool said = false;
        for (const std::string& l : p.EndLog)
            said = said || l.find(p.EndText.substr(6)) != std::string::npos;
        EXPECT_TRUE(said) << testing::PrintToString(p.EndLog);
        EXPECT_FALSE(fs::exists(dir / "cut.dov"));
        // The format's reader hands the cause to the window that opens the
        // file, which leads its warning with it.
        RegisterDxfImportFormats();
        TFormatReadArgs args;
        args.Source = (dir / "cut.dwg").string();
        args.Dest = (dir / "cut.dov").string();
        const TFormatReadResult read = ReadFormat(*FindFormat("DWG"), args);
        EXPECT_EQ(read.Code, kDxfInOther);
        EXPECT_EQ("ERROR:" + read.Reason, p.EndText);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

const fs::path kDrawings = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";

// The CAD program's larger drawing (named and anonymous blocks, nine
// dimensions in blocks of their own, splines stored by their fit points, a
// hatch, a paragraph text) saved as DWG of four releases and as DXF:
// each DWG converts to the figures of its DXF: the same kinds in the same
// numbers, on the same layers in the same colours, the same texts, the
// same coordinates (the dimensions' and the other blocks' contents
// placed). The splines, which the DWG keeps by their fit points and the
// DXF by the program's curve of them (one of them within a fit tolerance
// of a drawing unit), match to the six digits the DXF gives at least.
TEST_F(DwgFileImport, CadDrawingsConvertAsTheirDxf) {
    struct TCase {
        const char* Name;
        int Figures; // about, for a check that the drawing is whole
    };
    const TCase kCases[] = {{"r13/example_r13", 3700},
                            {"r14/example_r14", 3700},
                            {"2004/example_2004", 3700},
                            {"2013/example_2013", 3700}};
    if (!fs::exists(kDrawings))
        GTEST_SKIP() << "no drawings of other programs: " << kDrawings;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const fs::path dwg = kDrawings / (std::string(c.Name) + ".dwg");
        const fs::path dxf = kDrawings / (std::string(c.Name) + ".dxf");
        TEndProgress p, q;
        ASSERT_EQ(Convert(dwg, dir / "a.dov", &p), kDxfInOk) << p.EndText << testing::PrintToString(p.EndLog);
        ASSERT_EQ(Convert(dxf, dir / "b.dov", &q), kDxfInOk) << q.EndText;
        const std::vector<TFigure> a = Described((dir / "a.dov").string());
        const std::vector<TFigure> b = Described((dir / "b.dov").string());
        std::map<std::string, int> ka, kb;
        for (const TFigure& f : a)
            ++ka[f.Key.substr(0, f.Key.find(' '))];
        for (const TFigure& f : b)
            ++kb[f.Key.substr(0, f.Key.find(' '))];
        EXPECT_EQ(ka, kb);
        EXPECT_GT(int(a.size()), c.Figures) << testing::PrintToString(ka);
        const auto [exact, exactRest] = Unmatched(a, b, 1e-9);
        // What is left: the splines' polylines, the same curves.
        const auto [near, nearRest] = Unmatched(exact, exactRest, 1e-6);
        EXPECT_TRUE(near.empty() && nearRest.empty()) << "DWG only:\n"
                                                      << Listed(near) << "DXF only:\n"
                                                      << Listed(nearRest);
        for (const TFigure& f : exact)
            EXPECT_EQ(f.Key.rfind("BREL_POLYLINE", 0), 0u) << f.Key;
        EXPECT_LE(exact.size(), 2u);
    }
}

// The same drawings' DXF through the DXF import proper (the path of
// brelDxfIn2), which converts fewer kinds (no dimensions, hatches, solids
// or attributes) and some otherwise (texts as plain texts, points one by
// one, curves divided by its own steps): what it makes, the DWG import
// makes alike of the DWG: every line, circle, arc and construction line at
// the same coordinates, every polyline and polygon but those of curves
// divided otherwise, every point among the DWG's point clouds, every text
// with its layer and colour among the DWG's texts, and no layer of its own.
// The single-line texts an outside reader makes of a drawing's paragraph
// texts, and its other single-line texts: each one's start on its base line,
// in the file's axes.
struct TExploded {
    std::string Text;
    double X = 0, Y = 0;
};
std::vector<TExploded> ExplodedByOutsideReader(const std::string& py, const fs::path& dxf,
                                               const fs::path& work) {
    std::vector<TExploded> r;
    const fs::path script = work / "explode.py";
    std::ofstream(script) << "import sys, ezdxf\n"
                             "from ezdxf.addons import MTextExplode\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "msp = doc.modelspace()\n"
                             "with MTextExplode(msp) as x:\n"
                             "    for m in msp.query('MTEXT'):\n"
                             "        x.explode(m)\n"
                             "for t in msp.query('TEXT'):\n"
                             "    print(repr(t.dxf.insert.x), repr(t.dxf.insert.y), t.dxf.text)\n";
    FILE* f = ::popen((py + " '" + script.string() + "' '" + dxf.string() + "' 2>/dev/null").c_str(), "r");
    if (!f)
        return r;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        TExploded e;
        int used = 0;
        if (std::sscanf(line, "%lf %lf %n", &e.X, &e.Y, &used) < 2)
            continue;
        e.Text = line + used;
        while (!e.Text.empty() && (e.Text.back() == '\n' || e.Text.back() == '\r'))
            e.Text.pop_back();
        r.push_back(std::move(e));
    }
    ::pclose(f);
    return r;
}

// The starts of a drawing's left-set texts on their base lines: moved up by
// the font's offset of the base line from the box bottom, as the single-line
// text named (whose start the outside reader gives) shows it.
std::vector<dxftest::TTextStart> OnBaseLines(const fs::path& dov, const std::vector<TExploded>& reference,
                                             const std::string& calibrate) {
    std::vector<dxftest::TTextStart> r = dxftest::LeftTextStarts(dov.string());
    const auto c = std::find_if(r.begin(), r.end(), [&](const auto& t) { return t.Text == calibrate; });
    const auto e =
        std::find_if(reference.begin(), reference.end(), [&](const auto& t) { return t.Text == calibrate; });
    if (c == r.end() || e == reference.end()) {
        ADD_FAILURE() << "no text " << calibrate << " in " << dov;
        return {};
    }
    // The drawing's axes are the file's turned: north first.
    const double d = ((e->Y - c->X) * std::sin(c->Angle) - (e->X - c->Y) * std::cos(c->Angle)) / c->Height;
    for (dxftest::TTextStart& t : r)
        t.MoveUp(d * t.Height);
    return r;
}

TEST_F(DwgFileImport, CadDrawingsAgreeWithTheDxfImportOnWhatItConverts) {
    if (!fs::exists(kDrawings))
        GTEST_SKIP() << "no drawings of other programs: " << kDrawings;
    auto kind = [](const TFigure& f) { return f.Key.substr(0, f.Key.find(' ')); };
    // The key without its kind and its count of numbers: layer, colour, text.
    auto rest = [](const TFigure& f) {
        const size_t from = f.Key.find(' ') + 1;
        return f.Key.substr(from, f.Key.rfind(" #") - from);
    };
    for (const char* name :
         {"r13/example_r13", "r14/example_r14", "2004/example_2004", "2013/example_2013"}) {
        SCOPED_TRACE(name);
        TEndProgress p;
        ASSERT_EQ(Convert(kDrawings / (std::string(name) + ".dwg"), dir / "a.dov", &p), kDxfInOk)
            << p.EndText;
        TDxfInParams q;
        q.DxfFile = (kDrawings / (std::string(name) + ".dxf")).string();
        q.DovFile = (dir / "b.dov").string();
        ASSERT_EQ(DxfImport(q), kDxfInOk);
        const std::vector<TFigure> a = Described((dir / "a.dov").string());
        const std::vector<TFigure> b = Described((dir / "b.dov").string());
        auto of = [&](const std::vector<TFigure>& f, std::initializer_list<const char*> kinds) {
            std::vector<TFigure> r;
            for (const TFigure& x : f)
                if (std::find(kinds.begin(), kinds.end(), kind(x)) != kinds.end())
                    r.push_back(x);
            return r;
        };
        const auto plain = {"BREL_LINE", "BREL_CIRCLE", "BREL_LINE2"};
        const auto [lost, unused] = Unmatched(of(b, plain), of(a, plain), 1e-9);
        EXPECT_TRUE(lost.empty()) << "DXF import only:\n" << Listed(lost);
        EXPECT_GE(of(b, plain).size(), 3600u);
        const auto polys = {"BREL_POLYLINE", "BREL_POLYGON"};
        const auto [divided, others] = Unmatched(of(b, polys), of(a, polys), 1e-9);
        EXPECT_LE(divided.size(), 3u) << Listed(divided); // two splines and the ellipse
        // Points.
        std::multiset<std::vector<long long>> dwgPoints, dxfPoints;
        auto add = [](std::multiset<std::vector<long long>>& to, const TFigure& f) {
            for (size_t i = 0; i + 2 < f.Values.size(); i += 3)
                to.insert({std::llround(f.Values[i] * 1e6), std::llround(f.Values[i + 1] * 1e6),
                           std::llround(f.Values[i + 2] * 1e6)});
        };
        for (const TFigure& f : of(a, {"BREL_POINTCLOUD", "BREL_POINTZ"}))
            add(dwgPoints, f);
        for (const TFigure& f : of(b, {"BREL_POINTCLOUD", "BREL_POINTZ"}))
            add(dxfPoints, f);
        EXPECT_GT(dxfPoints.size(), 90u);
        EXPECT_TRUE(std::includes(dwgPoints.begin(), dwgPoints.end(), dxfPoints.begin(), dxfPoints.end()));
        // Texts by layer, colour and string.
        std::multiset<std::string> dwgTexts, dxfTexts;
        for (const TFigure& f : of(a, {"BREL_TEXT", "BREL_SXFTEXT"}))
            dwgTexts.insert(rest(f));
        for (const TFigure& f : of(b, {"BREL_TEXT", "BREL_SXFTEXT"}))
            dxfTexts.insert(rest(f));
        EXPECT_GE(dxfTexts.size(), 5u);
        EXPECT_TRUE(std::includes(dwgTexts.begin(), dwgTexts.end(), dxfTexts.begin(), dxfTexts.end()))
            << testing::PrintToString(dxfTexts) << testing::PrintToString(dwgTexts);
        // The paragraph text's lines start where the outside reader's
        // explosion starts their first words, on both paths.
        if (const std::string py = kel::testtools::PythonWith("ezdxf"); !py.empty()) {
            const std::vector<TExploded> reference = ExplodedByOutsideReader(py, q.DxfFile, dir);
            for (const char* dov : {"a.dov", "b.dov"}) {
                SCOPED_TRACE(dov);
                size_t lines = 0;
                for (const dxftest::TTextStart& t : OnBaseLines(dir / dov, reference, "teksto simpla")) {
                    if (t.Text != "Teksto granda nur por testi." && t.Text != "Alia linio." &&
                        t.Text != "Alia pli.")
                        continue;
                    ++lines;
                    const std::string word = t.Text.substr(0, t.Text.find(' '));
                    const bool found =
                        std::any_of(reference.begin(), reference.end(), [&](const TExploded& e) {
                            return e.Text == word && std::fabs(e.Y - t.X) < 0.1 && std::fabs(e.X - t.Y) < 0.1;
                        });
                    EXPECT_TRUE(found) << t.Text << " starts at " << t.X << " " << t.Y;
                }
                EXPECT_GE(lines, 3u);
            }
        }
        // Layers.
        std::set<std::string> dwgLayers, dxfLayers;
        auto layerOf = [&](const TFigure& f) {
            const std::string r = rest(f);
            return r.substr(0, r.find(' '));
        };
        for (const TFigure& f : a)
            dwgLayers.insert(layerOf(f));
        for (const TFigure& f : b)
            dxfLayers.insert(layerOf(f));
        EXPECT_TRUE(std::includes(dwgLayers.begin(), dwgLayers.end(), dxfLayers.begin(), dxfLayers.end()))
            << testing::PrintToString(dxfLayers) << testing::PrintToString(dwgLayers);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A DXF file of an old program ends with a DOS end-of-file byte after its
// EOF record: both the DXF import and the DWG path read it to EOF.
TEST_F(DwgFileImport, EndOfFileByteAfterTheEofRecord) {
    const fs::path dxf = kDrawings / "r2.10" / "entities.dxf";
    if (!fs::exists(dxf))
        GTEST_SKIP() << "no drawing of an old program: " << dxf;
    TDxfInParams p;
    p.DxfFile = dxf.string();
    p.DovFile = (dir / "viaDxf.dov").string();
    std::vector<std::string> log;
    ASSERT_EQ(DxfImport(p, &log), kDxfInOk) << testing::PrintToString(log);
    TEndProgress q;
    ASSERT_EQ(Convert(dxf, dir / "viaDwg.dov", &q), kDxfInOk)
        << q.EndText << testing::PrintToString(q.EndLog);
    const auto a = Kinds(Figures((dir / "viaDxf.dov").string()));
    const auto b = Kinds(Figures((dir / "viaDwg.dov").string()));
    EXPECT_GE(a.count("BREL_LINE") ? a.at("BREL_LINE") : 0, 1) << testing::PrintToString(a);
    EXPECT_GE(b.count("BREL_LINE") ? b.at("BREL_LINE") : 0, 1) << testing::PrintToString(b);
}

// The CAD program's drawings saved without a DXF open, each with the
// figures its entities make.
TEST_F(DwgFileImport, CadDrawingsWithoutDxfOpen) {
    // The figures of each: a leader's lines, the texts, the dimensions'
    // lines and texts, the solids and traces, the arcs of bulged polylines,
    // points.
    const std::map<std::string, std::map<std::string, int>> kAtLeast = {
        {"2000/Leader.dwg", {{"BREL_LINE", 3}, {"BREL_POLYGON", 1}, {"BREL_TEXT", 1}}},
        {"2000/entities-2d.dwg",
         {{"BREL_CIRCLE", 2},
          {"BREL_HATCHSOLID", 4},
          {"BREL_LINE", 5},
          {"BREL_POINTCLOUD", 2},
          {"BREL_POLYLINE", 1},
          {"BREL_SXFTEXT", 3}}},
        {"2000/entities-3d.dwg",
         {{"BREL_CIRCLE", 2},
          {"BREL_HATCHSOLID", 4},
          {"BREL_LINE", 5},
          {"BREL_POINTCLOUD", 2},
          {"BREL_POLYGON", 1},
          {"BREL_POLYLINE", 1},
          {"BREL_SXFTEXT", 3}}},
        {"2004/HatchG.dwg", {{"BREL_CIRCLE", 50}, {"BREL_HATCHSOLID", 1}, {"BREL_POLYGON", 1}}},
        {"2010/gh209_1.dwg",
         {{"BREL_CIRCLE", 3},
          {"BREL_POLYGON", 1},
          {"BREL_POLYLINE", 1},
          {"BREL_SXFTEXT", 3},
          {"BREL_TEXT", 2}}},
        {"2013/gh109_1.dwg",
         {{"BREL_HATCHSOLID", 1}, {"BREL_LINE", 47}, {"BREL_POLYLINE", 28}, {"BREL_SXFTEXT", 18}}}};
    if (!fs::exists(kDrawings))
        GTEST_SKIP() << "no drawings of other programs: " << kDrawings;
    for (const auto& [name, least] : kAtLeast) {
        SCOPED_TRACE(name);
        TEndProgress p;
        ASSERT_EQ(Convert(kDrawings / name, dir / "a.dov", &p), kDxfInOk) << p.EndText;
        const auto k = Kinds(Figures((dir / "a.dov").string()));
        for (const auto& [kind, n] : least)
            EXPECT_GE(k.count(kind) ? k.at(kind) : 0, n) << kind;
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The SPLINE entities of a DXF file: their groups in order.
std::vector<std::vector<std::pair<int32_t, double>>> DxfSplines(const fs::path& file) {
    TDxfStream s(file.string());
    TDxfInRec r;
    std::vector<std::vector<std::pair<int32_t, double>>> out;
    bool in = false;
    while (!s.Eof() && s.ReadOneRecord(r)) {
        if (r.GrpCode == 0) {
            in = r.lpData == "SPLINE";
            if (in)
                out.emplace_back();
            continue;
        }
        if (in && ((r.GrpCode >= 10 && r.GrpCode <= 44) || r.GrpCode == 70))
            out.back().push_back({r.GrpCode, s.StrToFloat(r)});
    }
    return out;
}

// A point of the cubic B-spline of ctrl and knots (de Boor's evaluation).
TPointX CubicAt(const std::vector<TPointX>& ctrl, const std::vector<double>& knots, double u) {
    size_t span = 3;
    while (span + 1 < ctrl.size() && knots[span + 1] <= u)
        ++span;
    std::vector<TPointX> d(ctrl.begin() + long(span) - 3, ctrl.begin() + long(span) + 1);
    for (size_t r = 1; r <= 3; ++r)
        for (size_t j = 3; j >= r; --j) {
            const size_t i = span - 3 + j;
            const double den = knots[i + 4 - r] - knots[i];
            const double a = den > 0 ? (u - knots[i]) / den : 0;
            d[j] = TPointX((1 - a) * d[j - 1].dX + a * d[j].dX, (1 - a) * d[j - 1].dY + a * d[j].dY,
                           (1 - a) * d[j - 1].dZ + a * d[j].dZ);
        }
    return d[3];
}

// A spline the CAD program stores by its fit points (the DWG keeps only
// those, the end tangents and the fit tolerance) is the curve the program
// draws through them: the control points and knots it writes to the DXF of
// the same drawing. One spline with both end tangents and a fit tolerance
// of 0 (the curve passes through each fit point), one with a free start and
// a fit tolerance of 1 (the curve passes a unit from its inner fit points).
TEST(FitPointSplines, AreTheCurvesTheCadProgramDraws) {
    int checked = 0;
    for (const char* name :
         {"r13/example_r13.dxf", "r14/example_r14.dxf", "2004/example_2004.dxf", "2013/example_2013.dxf"}) {
        const fs::path f = kDrawings / name;
        if (!fs::exists(f))
            GTEST_SKIP() << "no drawing of another program: " << f;
        SCOPED_TRACE(name);
        for (const auto& g : DxfSplines(f)) {
            std::vector<TPointX> fit, ctrl;
            std::vector<double> knots;
            TPointX start, end;
            double tolerance = 0;
            for (size_t i = 0; i < g.size(); ++i) {
                // Plain names: clang before 16 cannot capture a structured binding.
                const auto c = g[i].first;
                const auto v = g[i].second;
                auto y = [&] { return i + 1 < g.size() && g[i + 1].first == c + 10 ? g[i + 1].second : 0.0; };
                if (c == 10)
                    ctrl.push_back(TPointX(v, y(), 0));
                else if (c == 11)
                    fit.push_back(TPointX(v, y(), 0));
                else if (c == 12)
                    start = TPointX(v, y(), 0);
                else if (c == 13)
                    end = TPointX(v, y(), 0);
                else if (c == 40)
                    knots.push_back(v);
                else if (c == 44)
                    tolerance = v;
            }
            if (fit.size() < 2)
                continue;
            ++checked;
            std::vector<TPointX> got;
            std::vector<double> gotKnots;
            ASSERT_TRUE(FitPointSpline(fit, start, end, got, gotKnots, TKnotSpacing::Chord, tolerance));
            ASSERT_EQ(got.size(), ctrl.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].dX, ctrl[k].dX, 1e-6) << k;
                EXPECT_NEAR(got[k].dY, ctrl[k].dY, 1e-6) << k;
            }
            ASSERT_EQ(gotKnots.size(), knots.size());
            for (size_t k = 0; k < knots.size(); ++k)
                EXPECT_NEAR(gotKnots[k], knots[k], 1e-6) << k;
        }
    }
    EXPECT_EQ(checked, 8);
    // Two points make a straight span; repeated points count once; one
    // point or a point not finite gives no curve.
    std::vector<TPointX> c;
    std::vector<double> k;
    ASSERT_TRUE(FitPointSpline({TPointX(0, 0, 0), TPointX(3, 0, 0), TPointX(3, 0, 0)}, {}, {}, c, k));
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[1].dX, 1, 1e-12);
    EXPECT_NEAR(c[2].dX, 2, 1e-12);
    EXPECT_FALSE(FitPointSpline({TPointX(1, 1, 0), TPointX(1, 1, 0)}, {}, {}, c, k));
    EXPECT_TRUE(c.empty() && k.empty());
    EXPECT_FALSE(FitPointSpline({TPointX(0, 0, 0), TPointX(std::nan(""), 0, 0)}, {}, {}, c, k));
}

// The knots of a spline through fit points follow the spacing asked for
// (chord lengths, their square roots, one apart; the ends fourfold); the
// curve passes through every fit point at its knot, and leaves a given end
// tangent along it at the speed of the end chord over its knot span.
TEST(FitPointSplines, KnotsFollowTheSpacing) {
    const std::vector<TPointX> fit = {TPointX(0, 0, 0), TPointX(3, 4, 0), TPointX(3, 13, 0),
                                      TPointX(4, 13, 1)};
    const double chords[] = {5, 9, std::sqrt(2.0)};
    for (const TKnotSpacing spacing : {TKnotSpacing::Chord, TKnotSpacing::SqrtChord, TKnotSpacing::Uniform}) {
        SCOPED_TRACE(int(spacing));
        std::vector<TPointX> ctrl;
        std::vector<double> knots;
        ASSERT_TRUE(FitPointSpline(fit, TPointX(0, 2, 0), TPointX(), ctrl, knots, spacing));
        std::vector<double> t = {0};
        for (const double c : chords)
            t.push_back(t.back() + (spacing == TKnotSpacing::Chord       ? c
                                    : spacing == TKnotSpacing::SqrtChord ? std::sqrt(c)
                                                                         : 1.0));
        const std::vector<double> want = {0, 0, 0, 0, t[1], t[2], t[3], t[3], t[3], t[3]};
        ASSERT_EQ(knots.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(knots[k], want[k], 1e-12) << k;
        ASSERT_EQ(ctrl.size(), fit.size() + 2);
        // The curve at each fit point's knot.
        auto at = [&](double u) { return CubicAt(ctrl, knots, u); };
        for (size_t k = 0; k < fit.size(); ++k) {
            const TPointX p = at(k + 1 < fit.size() ? t[k] : t[k] * (1 - 1e-15));
            EXPECT_NEAR(p.dX, fit[k].dX, 1e-9) << k;
            EXPECT_NEAR(p.dY, fit[k].dY, 1e-9) << k;
            EXPECT_NEAR(p.dZ, fit[k].dZ, 1e-9) << k;
        }
        // C'(0) = 3 (P1 - P0) / t1: along +Y at 5 / t1.
        EXPECT_NEAR(3 * (ctrl[1].dX - ctrl[0].dX) / t[1], 0, 1e-12);
        EXPECT_NEAR(3 * (ctrl[1].dY - ctrl[0].dY) / t[1], 5 / t[1], 1e-12);
    }
}

// With a fit tolerance the curve keeps its ends and end tangent and passes
// each inner fit point at the tolerance where the single span between the
// end points, with the same end derivatives, passes farther, and at that
// span where it passes nearer: the fit points (0, 0), (5, 5), (10, 0) about
// the straight span along (1, 0) pull it up to 4 below (5, 5); with a
// tolerance of 6 the span itself is the curve.
TEST(FitPointSplines, AFitTolerancePullsTheEndSpanToEachPoint) {
    const std::vector<TPointX> fit = {TPointX(0, 0, 0), TPointX(5, 5, 0), TPointX(10, 0, 0)};
    const double chord = std::sqrt(50.0);
    struct TCase {
        double tolerance, middleY; // where the curve passes the middle fit point
    } cases[] = {{0, 5}, {1, 4}, {6, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.tolerance);
        std::vector<TPointX> ctrl;
        std::vector<double> knots;
        ASSERT_TRUE(FitPointSpline(fit, TPointX(1, 0, 0), TPointX(2, 0, 0), ctrl, knots, TKnotSpacing::Chord,
                                   c.tolerance));
        ASSERT_EQ(ctrl.size(), 5u);
        ASSERT_EQ(knots.size(), 9u);
        const TPointX mid = CubicAt(ctrl, knots, knots[4]);
        EXPECT_NEAR(mid.dX, 5, 1e-9);
        EXPECT_NEAR(mid.dY, c.middleY, 1e-9);
        // The knots are the chords between the points it passes.
        const double half = std::hypot(5.0, c.middleY);
        EXPECT_NEAR(knots[4], c.tolerance == 0 ? chord : half, 1e-9);
        EXPECT_NEAR(knots[8], 2 * knots[4], 1e-9);
        // Ends on the end points, leaving along (1, 0) at unit speed.
        EXPECT_NEAR(ctrl[0].dX, 0, 1e-12);
        EXPECT_NEAR(ctrl[4].dX, 10, 1e-12);
        EXPECT_NEAR(3 * (ctrl[1].dX - ctrl[0].dX) / knots[4], 1, 1e-9);
        EXPECT_NEAR(ctrl[1].dY, 0, 1e-12);
        EXPECT_NEAR(3 * (ctrl[4].dX - ctrl[3].dX) / (knots[8] - knots[4]), 1, 1e-9);
    }
}

// Damaged copies of the CAD program's drawings (cut short, bytes flipped
// through the file): refused with the reader's cause as the final message,
// or converted with the objects that could not be read left out and
// counted in the log; never a crash or a hang. Bytes flipped in the
// objects of an unpaged file leave out those objects only, in a page of
// the objects of a paged file the objects of that page.
TEST_F(DwgFileImport, DamagedCadDrawingsAreRefusedOrPartlyRead) {
    if (!fs::exists(kDrawings))
        GTEST_SKIP() << "no drawings of other programs: " << kDrawings;
    int partly = 0;
    std::vector<fs::path> files;
    for (const char* release : {"r13", "r14", "2000", "2004", "2010", "2013"})
        for (const auto& d : fs::directory_iterator(kDrawings / release))
            if (d.path().extension() == ".dwg")
                files.push_back(d.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 10u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> copies = {good.substr(0, good.size() / 2), good.substr(0, 100)};
        for (int k = 1; k < 8; ++k) {
            std::string b = good;
            const size_t at = b.size() * size_t(k) / 8;
            for (size_t i = at; i < at + 3 && i < b.size(); ++i)
                b[i] = char(b[i] ^ 0xA5);
            copies.push_back(std::move(b));
        }
        ASSERT_EQ(Convert(f, dir / "good.dov"), kDxfInOk);
        const size_t full = Figures((dir / "good.dov").string()).size();
        for (size_t c = 0; c < copies.size(); ++c) {
            SCOPED_TRACE(c);
            std::ofstream(dir / "bad.dwg", std::ios::binary | std::ios::trunc) << copies[c];
            // No earlier drawing: a failed import would put that back.
            fs::remove(dir / "bad.dov");
            TEndProgress p;
            const int32_t r = Convert(dir / "bad.dwg", dir / "bad.dov", &p);
            if (r == kDxfInOk) {
                bool counted = false, lostPage = false;
                for (const std::string& l : p.EndLog) {
                    counted = counted || l.find("読み取れないオブジェクト") != std::string::npos;
                    lostPage = lostPage || l.find("壊れたページ") != std::string::npos;
                }
                partly += counted || lostPage;
                // What could be read is converted (one object lost may be
                // a polyline of thousands of arcs; a damaged page may have
                // held every entity); what was not damaged converts whole.
                const size_t got = Figures((dir / "bad.dov").string()).size();
                EXPECT_LE(got, full);
                if (!lostPage)
                    EXPECT_GT(got, counted ? 0 : full - 1);
            } else {
                EXPECT_EQ(r, kDxfInOther);
                EXPECT_EQ(p.EndText.rfind("ERROR:DWG: ", 0), 0u) << p.EndText;
                EXPECT_FALSE(fs::exists(dir / "bad.dov"));
            }
        }
    }
    EXPECT_GT(partly, 5);
}

// The data pages of a file of the paged layout (2004 to 2018): the place
// of each page's header (masked by its place, as the format keeps it).
std::vector<size_t> DataPages(const std::string& b) {
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | uint8_t(b[at + size_t(i)]);
        return v;
    };
    std::vector<size_t> out;
    for (size_t at = 0x100; at + 0x20 <= b.size();) {
        const uint32_t mask = 0x4164536Bu ^ uint32_t(at);
        if ((le32(at) ^ mask) == 0x4163043B) {
            out.push_back(at);
            at += 0x20 + ((((le32(at + 8) ^ mask) + 0x1F)) & ~size_t(0x1F));
        } else if (le32(at) == 0x41630E3B || le32(at) == 0x4163003B) {
            at += 0x20 + ((le32(at + 8) + 0x1F) & ~size_t(0x1F));
        } else {
            break;
        }
    }
    return out;
}

// A byte flipped in one data page of the CAD program's paged drawings: a
// page of the objects costs only its objects ("[OPEN] 壊れたページ 1 個の
// オブジェクト n 個を読み飛ばしました (…)" in the log, the rest converted);
// a page of the header, classes or object map refuses the file with the
// reader's cause; a page of a section not read changes nothing.
TEST_F(DwgFileImport, DamagedObjectPagesOfCadDrawingsLoseOnlyTheirObjects) {
    if (!fs::exists(kDrawings))
        GTEST_SKIP() << "no drawings of other programs: " << kDrawings;
    int partly = 0, fewer = 0;
    for (const char* name : {"2004/example_2004.dwg", "2004/HatchG.dwg", "2010/gh209_1.dwg",
                             "2013/example_2013.dwg", "2013/gh109_1.dwg"}) {
        const fs::path f = kDrawings / name;
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(Convert(f, dir / "good.dov"), kDxfInOk);
        const size_t full = Figures((dir / "good.dov").string()).size();
        const std::vector<size_t> pages = DataPages(good);
        ASSERT_GE(pages.size(), 4u);
        int here = 0;
        for (const size_t at : pages) {
            SCOPED_TRACE("page at " + std::to_string(at));
            std::string bad = good;
            bad[at + 0x40] = char(bad[at + 0x40] ^ 0x21); // in the page's data
            std::ofstream(dir / "bad.dwg", std::ios::binary | std::ios::trunc) << bad;
            TEndProgress p;
            const int32_t r = Convert(dir / "bad.dwg", dir / "bad.dov", &p);
            if (r != kDxfInOk) {
                EXPECT_EQ(r, kDxfInOther);
                EXPECT_EQ(p.EndText.rfind("ERROR:DWG: ", 0), 0u) << p.EndText;
                continue;
            }
            bool lost = false;
            for (const std::string& l : p.EndLog)
                lost = lost || (l.rfind("[OPEN] ", 0) == 0 &&
                                l.find(" 壊れたページ 1 個のオブジェクト ") != std::string::npos);
            const size_t got = Figures((dir / "bad.dov").string()).size();
            if (lost) {
                ++here;
                EXPECT_LE(got, full);
                fewer += got < full;
            } else {
                EXPECT_EQ(got, full) << testing::PrintToString(p.EndLog);
            }
        }
        // The objects of these drawings fill more than one page.
        EXPECT_GE(here, 1);
        partly += here;
    }
    EXPECT_GE(partly, 5);
    EXPECT_GE(fewer, 3);
}

// A single-line text holding a line break (a binary DXF's value, a DWG's
// text) is one line without it on every path: the DXF import, the DXF and
// the DWG through the DWG import.
TEST_F(DwgFileImport, LineBreaksOfSingleLineTextsAreLeftOut) {
    dxftest::TDrawing d;
    d.Entities = {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2"}, {1, "AB\r\nCD"}};
    std::ofstream(dir / "b.dxf", std::ios::binary) << dxftest::Binary(d.Tags());
    dwgfile::TDrawing w;
    w.layers = {{"0", "Continuous", 7, false}};
    std::vector<dwgfile::TGroup> g;
    Pt(g, 10, 0, 0);
    g.push_back({40, "2"});
    g.push_back({1, "AB\r\nCD"});
    w.model.push_back(Ent("TEXT", g));
    std::ofstream(dir / "b.dwg", std::ios::binary) << dwgfile::WriteDwg(w, "AC1015");
    TDxfInParams p;
    p.DxfFile = (dir / "b.dxf").string();
    p.DovFile = (dir / "a.dov").string();
    ASSERT_EQ(DxfImport(p), kDxfInOk);
    ASSERT_EQ(Convert(dir / "b.dxf", dir / "b.dov"), kDxfInOk);
    ASSERT_EQ(Convert(dir / "b.dwg", dir / "c.dov"), kDxfInOk);
    for (const char* dov : {"a.dov", "b.dov", "c.dov"}) {
        SCOPED_TRACE(dov);
        int texts = 0;
        for (const std::string& f : Figures((dir / dov).string()))
            if (f.rfind("BREL_TEXT", 0) == 0 || f.rfind("BREL_SXFTEXT", 0) == 0) {
                ++texts;
                EXPECT_EQ(f.substr(f.rfind(' ') + 1), "ABCD") << f;
            }
        EXPECT_EQ(texts, 1);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Paragraph texts set by their top, middle and bottom left corners (one of
// them turned a quarter, one with its lines half as far again apart), converted by the DXF import and by the
// DWG path, come out line by line where an outside reader lays them out.
TEST_F(DwgFileImport, ParagraphTextLinesWhereAnOutsideReaderLaysThemOut) {
    const std::string py = kel::testtools::PythonWith("ezdxf");
    if (py.empty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path dxf = dir / "mtext.dxf";
    std::ofstream(dir / "make.py")
        << "import sys, ezdxf\n"
           "doc = ezdxf.new('R2000')\n"
           "msp = doc.modelspace()\n"
           "for a, p, tag, rot, f in ((1, (100, 200), 'T', 0, 1), (4, (300, 200), 'M', 0, 1),\n"
           "                          (7, (500, 200), 'B', 0, 1), (1, (700, 200), 'R', 90, 1),\n"
           "                          (4, (1100, 200), 'S', 0, 1.5)):\n"
           "    m = msp.add_mtext('\\\\P'.join(tag + str(i) for i in (1, 2, 3)),\n"
           "                      dxfattribs={'insert': p, 'char_height': 10,\n"
           "                                  'attachment_point': a, 'line_spacing_factor': f})\n"
           "    m.dxf.rotation = rot\n"
           "msp.add_text('P1', dxfattribs={'insert': (900, 200), 'height': 10})\n"
           "doc.saveas(sys.argv[1])\n";
    ASSERT_EQ(std::system((py + " '" + (dir / "make.py").string() + "' '" + dxf.string() + "'").c_str()), 0);
    const std::vector<TExploded> expected = ExplodedByOutsideReader(py, dxf, dir);
    ASSERT_EQ(expected.size(), 16u);
    // With the font size adjusted too (texts one height high above their
    // base lines written larger, reaching below them).
    for (const bool adjust : {false, true}) {
        SCOPED_TRACE(adjust);
        SetAdjustFontSize(adjust);
        TDxfInParams q;
        q.DxfFile = dxf.string();
        q.DovFile = (dir / "viaDxf.dov").string();
        const int32_t viaDxf = DxfImport(q);
        TEndProgress p;
        const int32_t viaDwg = Convert(dxf, dir / "viaDwg.dov", &p);
        SetAdjustFontSize(false);
        ASSERT_EQ(viaDxf, kDxfInOk);
        ASSERT_EQ(viaDwg, kDxfInOk) << p.EndText;
        for (const char* dov : {"viaDxf.dov", "viaDwg.dov"}) {
            SCOPED_TRACE(dov);
            const auto starts = OnBaseLines(dir / dov, expected, "P1");
            EXPECT_EQ(starts.size(), expected.size());
            for (const dxftest::TTextStart& s : starts) {
                SCOPED_TRACE(s.Text);
                const auto e = std::find_if(expected.begin(), expected.end(),
                                            [&](const auto& t) { return t.Text == s.Text; });
                ASSERT_NE(e, expected.end());
                EXPECT_NEAR(s.X, e->Y, 0.05);
                EXPECT_NEAR(s.Y, e->X, 0.05);
            }
        }
    }
}

} // namespace
} // namespace kel
