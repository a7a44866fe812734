#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/formats/ExchangeFormats.h"
#include "tools/make_big_dxf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// The benchmark's drawing, small: both forms convert to the same file, and
// every entity becomes its figures (an insert its block's line and circle).
TEST(GeneratedDrawing, BothFormsConvertAlikeWithEveryEntity) {
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/dxfgen-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    std::string a, b;
    const dxfbench::TBigDxfCounts n = dxfbench::MakeBigDxf(a, b, 3000, 7);
    EXPECT_EQ(n.Entities(), 3000);
    // The same name in two folders: the title carries the file name.
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    std::ofstream(dir / "a" / "x.dxf", std::ios::binary) << a;
    std::ofstream(dir / "b" / "x.dxf", std::ios::binary) << b;
    int64_t lines = 0, polys = 0, arcs = 0, texts = 0, points = 0;
    TDxfInParams p;
    p.DxfFile = (dir / "a" / "x.dxf").string();
    p.DovFile = (dir / "a" / "x.dov").string();
    p.Inspect = [&](const TPlotCtl& plot) {
        for (TBlock* bl = plot.lpTopBlock; bl; bl = bl->lpNext)
            for (THeader* h = bl->lpTop; h; h = h->lpNext) {
                lines += h->nType == BREL_LINE;
                polys += h->nType == BREL_POLYLINE;
                arcs += h->nType == BREL_CIRCLE;
                texts += h->nType == BREL_TEXT;
                points += h->nType == BREL_POINTZ;
            }
    };
    ASSERT_EQ(DxfImport(p), 0);
    EXPECT_EQ(lines, n.Lines + n.Inserts);
    EXPECT_EQ(polys, n.Polylines);
    EXPECT_EQ(arcs, n.Arcs + n.Circles + n.Inserts);
    EXPECT_EQ(texts, n.Texts);
    EXPECT_EQ(points, n.Points);
    TDxfInParams q;
    q.DxfFile = (dir / "b" / "x.dxf").string();
    q.DovFile = (dir / "b" / "x.dov").string();
    ASSERT_EQ(DxfImport(q), 0);
    auto bytes = [](const fs::path& f) {
        std::ifstream s(f, std::ios::binary);
        std::stringstream ss;
        ss << s.rdbuf();
        return ss.str();
    };
    EXPECT_TRUE(bytes(dir / "a" / "x.dov") == bytes(dir / "b" / "x.dov"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Memory running out in the import ends it with the code that says so (the
// program survives it), never as a file error; nothing is written.
TEST(GeneratedDrawing, MemoryRunningOutIsToldAsThat) {
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/dxfmem-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    std::string a, b;
    dxfbench::MakeBigDxf(a, b, 300, 7);
    std::ofstream(dir / "x.dxf", std::ios::binary) << a;
    TDxfInParams p;
    p.DxfFile = (dir / "x.dxf").string();
    p.DovFile = (dir / "x.dov").string();
    p.Inspect = [](const TPlotCtl&) { throw std::bad_alloc(); };
    const int32_t code = DxfImport(p);
    EXPECT_EQ(code, kReaderOutOfMemory);
    EXPECT_EQ(ReaderReason(code), "メモリが不足しました(図面がこのコンピューターで読み込むには大きすぎます)");
    EXPECT_FALSE(fs::exists(dir / "x.dov"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace kel
