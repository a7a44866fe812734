// DWG files of the releases before R13 (R2.10, R9, R11) that a CAD program
// saved, each beside the DXF file the program saved of the same drawing:
// the DWG import gives the figures the DXF file gives (every figure with
// its kind, layer, coordinates and text; the blocks placed by inserts and
// dimensions among them), and the DXF import proper agrees on the kinds
// both conversions make alike. Damaged copies end with the import's code
// and a message, never with a crash, a hang or a drawing left behind.
#include "ImportedFigures.h"
#include "LoadedDrawing.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace kel {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings";

using dxftest::Described;
using dxftest::Figures;
using dxftest::Kinds;
using dxftest::Listed;
using dxftest::TEndProgress;
using dxftest::TFigure;
using dxftest::Unmatched;

struct DwgOldImport : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kel_dwgoldimport_" + std::to_string(::getpid()));
    void SetUp() override {
        if (!fs::exists(kData / "r11"))
            GTEST_SKIP() << "no test drawings: " << (kData / "r2.10").string()
                         << ", r9, r11 (../shared/data)";
        brelUseSXF();
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int32_t Convert(const fs::path& in, const fs::path& out, TEndProgress* p) {
        return brelDwgIn(Utf8ToUtf16(in.string()).c_str(), Utf8ToUtf16(out.string()).c_str(), 0, 10, p, 0);
    }
};

// The four drawings and the figures each gives at least (the rest is
// whatever its DXF file gives): lines, arcs and circles, solids (traces
// and solids), texts, polylines, the points as a point cloud per layer.
struct TOldCase {
    const char* Name;
    std::map<std::string, int> AtLeast;
    size_t DimensionLines = 0; // the lines of its dimension's block
};
const TOldCase kCases[] = {
    // Two blocks, no insert: nothing to draw but the layers.
    {"r2.10/block", {}},
    {"r2.10/entities",
     {{"BREL_LINE", 2},
      {"BREL_CIRCLE", 2},
      {"BREL_HATCHSOLID", 2},
      {"BREL_POLYLINE", 1},
      {"BREL_POINTCLOUD", 1}}},
    // A dimension drawn by its block: four lines (three in R11) and two
    // arrows on layer 0, its points on DEFPOINTS.
    {"r9/entities",
     {{"BREL_LINE", 6},
      {"BREL_CIRCLE", 2},
      {"BREL_HATCHSOLID", 4},
      {"BREL_POLYLINE", 1},
      {"BREL_POLYGON", 1}},
     4},
    {"r11/entities-2d",
     {{"BREL_LINE", 5},
      {"BREL_CIRCLE", 2},
      {"BREL_HATCHSOLID", 4},
      {"BREL_POLYLINE", 1},
      {"BREL_POINTCLOUD", 1}},
     3},
};

TEST_F(DwgOldImport, DwgGivesTheFiguresOfItsDxf) {
    for (const TOldCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const fs::path dwg = kData / (std::string(c.Name) + ".dwg"),
                       dxf = kData / (std::string(c.Name) + ".dxf");
        TEndProgress a, b;
        ASSERT_EQ(Convert(dwg, dir / "dwg.dov", &a), kDxfInOk)
            << a.EndText << testing::PrintToString(a.EndLog);
        EXPECT_EQ(a.EndText, "正常に読み込まれました");
        ASSERT_EQ(Convert(dxf, dir / "dxf.dov", &b), kDxfInOk)
            << b.EndText << testing::PrintToString(b.EndLog);
        // Every figure alike: kind, layer, colour, text and every number (the
        // DXF file gives six decimals).
        const std::vector<TFigure> got = Described((dir / "dwg.dov").string()),
                                   want = Described((dir / "dxf.dov").string());
        const auto [dwgOnly, dxfOnly] = Unmatched(got, want, 1e-6);
        EXPECT_TRUE(dwgOnly.empty() && dxfOnly.empty()) << "DWG only:\n"
                                                        << Listed(dwgOnly) << "DXF only:\n"
                                                        << Listed(dxfOnly);
        EXPECT_EQ(got.size(), want.size());
        const std::map<std::string, int> kinds = Kinds(Figures((dir / "dwg.dov").string()));
        for (const auto& [kind, n] : c.AtLeast) {
            const auto it = kinds.find(kind);
            EXPECT_GE(it == kinds.end() ? 0 : it->second, n) << kind;
        }
        // The DXF import proper draws arcs, circles and polylines as the DWG
        // path does, and the same lines but those of a dimension's block,
        // which the DWG path draws as the DWG library explodes a dimension.
        TDxfInParams p;
        p.DxfFile = dxf.string();
        p.DovFile = (dir / "proper.dov").string();
        p.SPDivCount = 10;
        ASSERT_EQ(DxfImport(p), kDxfInOk);
        const std::multiset<std::string> proper = Figures((dir / "proper.dov").string()),
                                         plain = Figures((dir / "dwg.dov").string());
        for (const char* kind : {"BREL_LINE ", "BREL_CIRCLE ", "BREL_POLYLINE ", "BREL_POLYGON "}) {
            SCOPED_TRACE(kind);
            std::multiset<std::string> x, y;
            std::copy_if(plain.begin(), plain.end(), std::inserter(x, x.end()),
                         [&](const std::string& s) { return s.rfind(kind, 0) == 0; });
            std::copy_if(proper.begin(), proper.end(), std::inserter(y, y.end()),
                         [&](const std::string& s) { return s.rfind(kind, 0) == 0; });
            if (std::string(kind) == "BREL_LINE ") {
                EXPECT_TRUE(std::includes(x.begin(), x.end(), y.begin(), y.end()));
                EXPECT_EQ(x.size() - y.size(), c.DimensionLines);
            } else {
                EXPECT_EQ(x, y);
            }
        }
        // The texts of the DXF import proper, whichever figure each conversion
        // writes them as; the DWG path draws also the insert's attribute and
        // the tag of the attribute definition outside a block, as the DWG
        // library explodes them.
        auto texts = [](const fs::path& dov) {
            dxftest::TLoaded l;
            std::multiset<std::string> t;
            EXPECT_TRUE(LoadDrawingFileChecked(dov.string(), l.Plot, nullptr, TBrelReadSkipRec()));
            for (THeader* h : l.Of(BREL_TEXT))
                t.insert(static_cast<TText*>(h->lpData)->lpStr ? static_cast<TText*>(h->lpData)->lpStr : "");
            for (THeader* h : l.Of(BREL_SXFTEXT))
                t.insert(static_cast<TText_Struct*>(h->lpData)->str);
            return t;
        };
        const std::multiset<std::string> ours = texts(dir / "dwg.dov"), theirs = texts(dir / "proper.dov");
        EXPECT_TRUE(std::includes(ours.begin(), ours.end(), theirs.begin(), theirs.end()));
        if (!c.AtLeast.empty())
            EXPECT_EQ(ours, (std::multiset<std::string>{"4", "ATTR1", "FOO"}));
    }
}

// The drawing of R1.4 (no DXF file of it): its line and its block's line
// through the insert, its arc and circle, its trace and solid, its text,
// its two points as one cloud on their layer; the shape file's load is
// told as an entity not converted.
TEST_F(DwgOldImport, TheOldestReleaseConverts) {
    const fs::path dwg = kData / "r1.4/entities.dwg";
    if (!fs::exists(dwg))
        GTEST_SKIP() << "no test drawing: " << dwg.string();
    TEndProgress p;
    ASSERT_EQ(Convert(dwg, dir / "r1.dov", &p), kDxfInOk) << p.EndText << testing::PrintToString(p.EndLog);
    const std::map<std::string, int> kinds = Kinds(Figures((dir / "r1.dov").string()));
    const std::map<std::string, int> least = {
        {"BREL_LINE", 2}, {"BREL_CIRCLE", 2}, {"BREL_HATCHSOLID", 2}, {"BREL_POINTCLOUD", 1}};
    for (const auto& [kind, n] : least) {
        const auto it = kinds.find(kind);
        EXPECT_GE(it == kinds.end() ? 0 : it->second, n) << kind;
    }
    bool text = false;
    for (const TFigure& f : Described((dir / "r1.dov").string()))
        text = text || Listed({f}).find("FOO") != std::string::npos;
    EXPECT_TRUE(text);
    bool load = false;
    for (const std::string& l : p.EndLog)
        load = load || (l.find("LOAD") != std::string::npos && l.find("未対応の図形") != std::string::npos);
    EXPECT_TRUE(load) << testing::PrintToString(p.EndLog);
}

// An R11 drawing whose first block entry is erased converts without that
// block; the log says so, and says which inserts went with it.
TEST_F(DwgOldImport, AnErasedBlockEntryIsLeftOutAndTold) {
    std::ifstream in(kData / "r11/entities-2d.dwg", std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t table = 0; // the block table's address
    for (int k = 3; k >= 0; --k)
        table = table << 8 | uint8_t(b[0x32 + size_t(k)]);
    b[table] = char(uint8_t(b[table]) | 0x80);
    std::ofstream(dir / "erased.dwg", std::ios::binary | std::ios::trunc) << b;
    TEndProgress p;
    ASSERT_EQ(Convert(dir / "erased.dwg", dir / "erased.dov", &p), kDxfInOk) << p.EndText;
    bool told = false;
    for (const std::string& l : p.EndLog)
        told = told || l.find("削除済みのブロック BLOCK1 を読み飛ばしました") != std::string::npos;
    EXPECT_TRUE(told) << testing::PrintToString(p.EndLog);
}

// Cut short or with bytes changed, the old drawings end with the import's
// code: read (perhaps in part) and written, or refused with the reader's
// message in the log and no drawing left.
TEST_F(DwgOldImport, DamagedCopiesEndWithACodeAndAMessage) {
    std::mt19937 rng(7);
    int refused = 0, read = 0;
    for (const TOldCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        std::ifstream in(kData / (std::string(c.Name) + ".dwg"), std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int round = 0; round < 12; ++round) {
            std::string b = good;
            if (round < 4)
                b.resize(std::max<size_t>(8, b.size() * size_t(round + 1) / 5));
            else
                for (int k = 0; k < round; ++k)
                    b[8 + rng() % (b.size() - 8)] = char(rng());
            std::ofstream(dir / "bad.dwg", std::ios::binary | std::ios::trunc) << b;
            fs::remove(dir / "bad.dov");
            TEndProgress p;
            const int32_t r = Convert(dir / "bad.dwg", dir / "bad.dov", &p);
            if (r == kDxfInOk) {
                ++read;
                Figures((dir / "bad.dov").string()); // loads
                continue;
            }
            ++refused;
            EXPECT_EQ(r, kDxfInOther) << p.EndText;
            bool said = false;
            for (const std::string& l : p.EndLog)
                said = said || l.find("DWG: ") != std::string::npos;
            EXPECT_TRUE(said) << testing::PrintToString(p.EndLog);
            EXPECT_FALSE(fs::exists(dir / "bad.dov"));
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

} // namespace
} // namespace kel
