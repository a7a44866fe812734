// A drawing of the simple figure kinds written as DXF and read back through
// the engine's DXF import: the same geometry comes back.
#include "export/dxf/DxfExport.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/ImportCommon.h"
#include "export/options/OutSwitches.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/tests/DwgTestDrawings.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kel {
namespace {

template <class T> T* NewRec() {
    T* t = static_cast<T*>(brelAllocMem(sizeof(T)));
    new (t) T();
    return t;
}

THeader* Add(TPlotCtl* p, uint32_t type, void* data) {
    THeader* h = brelAddHeader_mem(p, 0);
    h->nType = type;
    h->nLayer = 1;
    h->nColor = 3;
    h->lpData = data;
    h->bPlot = true;
    return h;
}

TEST(DxfRoundTripTest, SimpleFiguresComeBack) {
    ResetOutFlags();
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dxf" / "roundtrip";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "all.dxf";
    TPlotCtl* p = NewPlotCtl();
    brelAddBlock_mem(p, 0, "b", 0);
    TSetViewAngle v{};
    v.nScale = 1000;
    brelAddViewAngle(p, 0, &v);
    brelAddLayer_mem(p, 1, ToAnsi("中心線").bytes().c_str(), 3, 0);
    brelAddTextStyle_mem(p, 1, "std", 2.5f, 2.5f, 0);
    p->PaperLine.InPaperLine.nFlg = 0;
    p->PaperLine.OutPaperLine.nFlg = 0;
    auto* l = NewRec<TLine>();
    *l = TLine{0, 0, 0, 10, 5, 0};
    Add(p, BREL_LINE, l);
    auto* c = NewRec<TCircle>();
    c->dX = 5;
    c->dY = 5;
    c->dR = 2;
    c->dS2 = 2 * M_PI;
    Add(p, BREL_CIRCLE, c);
    auto* a = NewRec<TCircle>();
    a->dX = 1;
    a->dY = 2;
    a->dR = 3;
    a->dS2 = M_PI / 2;
    Add(p, BREL_CIRCLE, a);
    auto* pl = NewRec<TPolyLine>();
    AllocPolyLine(*pl, 3);
    pl->lpPoint[0] = {0, 0, 0};
    pl->lpPoint[1] = {4, 0, 0};
    pl->lpPoint[2] = {4, 3, 0};
    Add(p, BREL_POLYLINE, pl);
    auto* t = NewRec<TText>();
    const std::string s = ToAnsi("測点").bytes();
    t->nBase = 10;
    t->dX = 3;
    t->dY = 4;
    t->dHeight = 2.5;
    t->lpStr = static_cast<char*>(brelAllocMem(int32_t(s.size() + 1)));
    std::memcpy(t->lpStr, s.c_str(), s.size() + 1);
    Add(p, BREL_TEXT, t)->nAttr = 1;
    // Surveying axes, as the hosts export: the import exchanges X and Y
    // back, so the drawing's own coordinates return.
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.bSurvey = 2;
    ASSERT_EQ(DovToDxf(p, &f, ToAnsi(file.string()).bytes().c_str()), -1);
    DeletePlotCtl(p);

    std::map<uint32_t, int> kinds;
    bool line = false, circle = false, arc = false, poly = false, text = false, layer = false;
    TDxfInParams params;
    params.DxfFile = file.string();
    params.DovFile = (dir / "all.dov").string();
    params.SkipSave = true;
    params.Inspect = [&](const TPlotCtl& d) {
        for (int i = 0; i < kLayerCount; ++i)
            if (d.lpLayer[i] && std::string(d.lpLayer[i]->szName) == ToAnsi("中心線").bytes())
                layer = true;
        for (TBlock* b = d.lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                ++kinds[h->nType];
                if (h->nType == BREL_LINE) {
                    const TLine& q = *static_cast<const TLine*>(h->lpData);
                    line =
                        line || (std::fabs(q.dX2 - 10) < 1e-9 && std::fabs(q.dY2 - 5) < 1e-9 && q.dX1 == 0);
                } else if (h->nType == BREL_CIRCLE) {
                    const TCircle& q = *static_cast<const TCircle*>(h->lpData);
                    if (std::fabs(q.dR - 2) < 1e-9 && std::fabs(q.dX - 5) < 1e-9)
                        circle = true;
                    if (std::fabs(q.dR - 3) < 1e-9 && std::fabs(q.dX - 1) < 1e-9 &&
                        std::fabs(std::fmod(q.dS2 - q.dS1 + 4 * M_PI, 2 * M_PI) - M_PI / 2) < 1e-9)
                        arc = true;
                } else if (h->nType == BREL_POLYLINE) {
                    const TPolyLine& q = *static_cast<const TPolyLine*>(h->lpData);
                    poly = q.nN == 3 && std::fabs(q.lpPoint[2].dY - 3) < 1e-9;
                } else if (h->nType == BREL_TEXT) {
                    const TText& q = *static_cast<const TText*>(h->lpData);
                    text = q.lpStr && std::string(q.lpStr) == s && std::fabs(q.dX - 3) < 1e-9;
                }
            }
    };
    std::vector<std::string> log;
    ASSERT_EQ(DxfImport(params, &log), kDxfInOk) << (log.empty() ? "" : log.back());
    EXPECT_TRUE(layer);
    EXPECT_TRUE(line);
    EXPECT_TRUE(circle);
    EXPECT_TRUE(arc);
    EXPECT_TRUE(poly);
    EXPECT_TRUE(text);
    EXPECT_EQ(kinds[BREL_LINE], 1);
    EXPECT_EQ(kinds[BREL_CIRCLE], 2);
    EXPECT_EQ(kinds[BREL_POLYLINE], 1);
    EXPECT_EQ(kinds[BREL_TEXT], 1);
}

// The rings of a drawing's polygons, each as "x y z" points.
std::vector<std::vector<TPointX>> Rings(const std::string& dov) {
    std::vector<std::vector<TPointX>> r;
    TPlotCtl* p = NewPlotCtl();
    if (brelFileToMem_NoUpdate(ToAnsi(dov).bytes().c_str(), p))
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->nType == BREL_POLYGON) {
                    const TPolyLine& q = *static_cast<const TPolyLine*>(h->lpData);
                    const TPointX* pts = q.lpPoint; // a packed record's member
                    r.emplace_back(pts, pts + q.nN);
                }
    DeletePlotCtl(p);
    return r;
}

std::string Exported(const std::string& dov, const std::string& dxf) {
    TPlotCtl* p = NewPlotCtl();
    std::string bytes;
    if (brelFileToMem_NoUpdate(ToAnsi(dov).bytes().c_str(), p)) {
        TDxfOutInfo f = ZeroDxfOutInfo();
        f.bSurvey = 2;
        if (DovToDxf(p, &f, ToAnsi(dxf).bytes().c_str()) == -1) {
            std::ifstream in(dxf, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    DeletePlotCtl(p);
    return bytes;
}

// Closed 3D polylines whose vertices lie one above the other are rings of
// their own: each import (the DXF import and the DWG import's path over
// the same file) keeps them, the writer writes them with every vertex, and
// import, export, import gives the same rings (and export the same bytes).
TEST(DxfRoundTripTest, RingsOfVerticesOneAboveTheOtherComeBack) {
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dxf" / "vertical_rings";
    std::filesystem::create_directories(dir);
    const auto vertex = [](const char* z) {
        return "0\nVERTEX\n10\n0\n20\n0\n30\n" + std::string(z) + "\n70\n32\n";
    };
    const struct {
        const char* What;
        std::string Vertices;
        size_t Points; // of the ring the writer keeps
    } cases[] = {
        {"two vertices at heights 2 and 0", vertex("2") + vertex("0"), 2},
        {"three, the last on the first", vertex("2") + vertex("0") + vertex("2"), 2},
        {"three at heights 2, 0 and 1", vertex("2") + vertex("0") + vertex("1"), 3},
    };
    for (const auto& c : cases)
        for (bool dwgPath : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (dwgPath ? ", DWG path" : ""));
            const std::string in = (dir / "in.dxf").string(), first = (dir / "first.dov").string(),
                              second = (dir / "second.dov").string();
            std::ofstream(in, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n66\n1\n70\n9\n" +
                                                       c.Vertices + "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
            if (dwgPath)
                ASSERT_EQ(brelDwgIn(Utf8ToUtf16(in).c_str(), Utf8ToUtf16(first).c_str(), 0, 10, nullptr, 0),
                          kDxfInOk);
            else {
                TDxfInParams p;
                p.DxfFile = in;
                p.DovFile = first;
                ASSERT_EQ(DxfImport(p), kDxfInOk);
            }
            const auto a = Rings(first);
            ASSERT_EQ(a.size(), 1u);
            const std::string once = Exported(first, (dir / "once.dxf").string());
            TDxfInParams q;
            q.DxfFile = (dir / "once.dxf").string();
            q.DovFile = second;
            ASSERT_EQ(DxfImport(q), kDxfInOk);
            const auto b = Rings(second);
            ASSERT_EQ(b.size(), 1u);
            ASSERT_EQ(b[0].size(), c.Points);
            for (size_t i = 0; i < c.Points; ++i) {
                EXPECT_EQ(b[0][i].dX, a[0][i].dX) << i;
                EXPECT_EQ(b[0][i].dY, a[0][i].dY) << i;
                EXPECT_EQ(b[0][i].dZ, a[0][i].dZ) << i;
            }
            EXPECT_EQ(Exported(second, (dir / "twice.dxf").string()), once);
        }
}

// Figures of one type in a drawing file.
size_t CountOf(const std::string& dov, uint32_t type) {
    size_t n = 0;
    TPlotCtl* p = NewPlotCtl();
    if (brelFileToMem_NoUpdate(ToAnsi(dov).bytes().c_str(), p))
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                n += h->nType == type ? 1 : 0;
    DeletePlotCtl(p);
    return n;
}

// A TEXT without a string (or with blanks only) is left out by both imports
// (the DXF import and the DWG import's path over the same file) with a
// message, and export, import, export writes the same bytes.
TEST(DxfRoundTripTest, TextsWithoutAStringAreLeftOutOnEveryPath) {
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dxf" / "empty_text";
    std::filesystem::create_directories(dir);
    const char* entities[] = {
        "0\nTEXT\n",
        "0\nTEXT\n7\nSTANDARD\n10\n1\n20\n2\n40\n2.5\n1\n   \n",
        "0\nTEXT\n10\n1\n20\n2\n40\n2.5\n1\n\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n5\n",
    };
    for (const char* e : entities)
        for (bool dwgPath : {false, true}) {
            SCOPED_TRACE(testing::Message() << (dwgPath ? "DWG path: " : "DXF import: ") << e);
            const std::string in = (dir / "in.dxf").string(), first = (dir / "first.dov").string(),
                              second = (dir / "second.dov").string();
            auto import = [&](const std::string& dxf, const std::string& dov, std::vector<std::string>* log) {
                if (dwgPath)
                    return brelDwgIn(Utf8ToUtf16(dxf).c_str(), Utf8ToUtf16(dov).c_str(), 0, 10, nullptr, 0);
                TDxfInParams p;
                p.DxfFile = dxf;
                p.DovFile = dov;
                return DxfImport(p, log);
            };
            std::ofstream(in, std::ios::binary)
                << "0\nSECTION\n2\nENTITIES\n" + std::string(e) + "0\nENDSEC\n0\nEOF\n";
            std::vector<std::string> log;
            ASSERT_EQ(import(in, first, &log), kDxfInOk);
            EXPECT_EQ(CountOf(first, BREL_TEXT), 0u);
            EXPECT_EQ(CountOf(first, BREL_SXFTEXT), 0u);
            if (!dwgPath) {
                bool told = false;
                for (const std::string& l : log)
                    told = told || l.find(kTextWithoutString) != std::string::npos;
                EXPECT_TRUE(told);
            }
            const std::string once = Exported(first, (dir / "once.dxf").string());
            ASSERT_FALSE(once.empty());
            ASSERT_EQ(import((dir / "once.dxf").string(), second, nullptr), kDxfInOk);
            EXPECT_EQ(CountOf(second, BREL_LINE), CountOf(first, BREL_LINE));
            EXPECT_EQ(Exported(second, (dir / "twice.dxf").string()), once);
        }
}

// Drawings of releases before R13 that other programs wrote, saved as DWG
// 2000, 2007 and 2018, read back and saved again, then converted into a
// drawing and exported as DXF: ezdxf reads the DXF (its audit without
// errors), every name of its line type table once and each layer's line
// type one of them.
TEST(DxfRoundTripTest, OldDwgSavedTwiceExportsEachLineTypeOnce) {
    const std::string py = kel::testtools::PythonWith("ezdxf");
    if (py.empty())
        GTEST_SKIP() << "ezdxf not installed";
    const std::filesystem::path data = std::filesystem::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";
    KEL_NEED_SHARED(data);
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dxf" / "old_dwg_twice";
    std::filesystem::create_directories(dir);
    const std::filesystem::path script = dir / "ltypes.py";
    std::ofstream(script) << "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "names = [lt.dxf.name.upper() for lt in doc.linetypes]\n"
                             "print('audit', len(doc.audit().errors))\n"
                             "for n in sorted(set(names)):\n"
                             "    print('ltype', n, names.count(n))\n"
                             "for l in doc.layers:\n"
                             "    print('layer', l.dxf.name, names.count(l.dxf.linetype.upper()))\n";
    int exported = 0;
    for (const char* old : {"r2.10/entities.dwg", "r9/entities.dwg", "r11/entities-2d.dwg"})
        for (const char* release : {"AC1015", "AC1021", "AC1032"}) {
            SCOPED_TRACE(std::string(old) + " as " + release);
            std::ifstream in(data / old, std::ios::binary);
            const std::string original((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            dwgfile::TDrawing d = dwgfile::ReadDwg(original).drawing;
            dwgfile::drawtest::KeepKindsWritten(d);
            d = dwgfile::ReadDwg(dwgfile::WriteDwg(d, release)).drawing;
            const std::string base =
                (dir / (std::filesystem::path(old).parent_path().string() + "-" + release)).string();
            std::ofstream(base + ".dwg", std::ios::binary) << dwgfile::WriteDwg(d, release);
            ASSERT_EQ(brelDwgIn(Utf8ToUtf16(base + ".dwg").c_str(), Utf8ToUtf16(base + ".dov").c_str(), 0, 10,
                                nullptr, 0),
                      kDxfInOk);
            ASSERT_FALSE(Exported(base + ".dov", base + ".dxf").empty());
            std::istringstream out(
                kel::testtools::Shell(py + " " + script.string() + " " + base + ".dxf 2>&1"));
            int layers = 0, ltypes = 0;
            for (std::string line; std::getline(out, line);) {
                std::istringstream l(line);
                std::string what, name;
                int n = -1;
                l >> what >> name >> n;
                if (what == "audit")
                    EXPECT_EQ(name, "0") << line;
                else if (what == "ltype" || what == "layer") {
                    EXPECT_EQ(n, 1) << line;
                    ++(what == "ltype" ? ltypes : layers);
                } else
                    ADD_FAILURE() << line;
            }
            EXPECT_GE(ltypes, 3);
            EXPECT_GE(layers, 1);
            ++exported;
        }
    EXPECT_EQ(exported, 9);
}

} // namespace
} // namespace kel
