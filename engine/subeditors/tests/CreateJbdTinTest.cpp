// The surface from boring rows: the ribbon's vertices and triangles worked
// out by hand on a straight alignment along +X, and both files read back by
// the drawing reader and the surface-file reader.
#include <gtest/gtest.h>

#include "engine/dov/DovFile.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/subeditors/CreateJbdTin.h"
#include "engine/subeditors/SubEditorExports.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// A straight alignment from (0, 0) to (100, 0): station s lies at (s, 0).
struct TStraight {
    TTeskSYU Syu{};
    std::vector<TTeskSYU_DATA> Rows;
    TStraight() { EXPECT_TRUE(SyuFromPoints({{0, 0}, {100, 0}}, Syu, Rows)); }
};

void AddRow(TJBDItem& j, double sta, double h) {
    TTeskJBD_DATA d{};
    std::strcpy(d.comment, "B");
    d.sta = sta;
    d.jh = h;
    j.Data.push_back(d);
}

struct TMade {
    int vertices = 0, triangles = 0;
    std::set<std::tuple<long, long, long>> points; // rounded x, y, z
};

TMade Make(TStraight& a, const std::vector<std::pair<double, double>>& rows, double wl, double wr) {
    TJBDItem j;
    for (auto [s, h] : rows)
        AddRow(j, s, h);
    TCreateJbdTin maker;
    maker.SetData(&a.Syu, j, wl, wr);
    std::unique_ptr<TDwaDelaunay> t = maker.MakeTin();
    TMade m;
    m.vertices = t->VertexCount();
    m.triangles = t->Tin().FaceCount();
    for (int i = 0; i < t->VertexCount(); ++i) {
        const PdVertex p = t->GetVertex(i);
        m.points.insert({std::lround(p->x), std::lround(p->y), std::lround(p->z)});
    }
    return m;
}

fs::path OutDir() {
    fs::path d = fs::path(KEL_TEST_OUTPUT_DIR) / "jbdtin";
    fs::create_directories(d);
    return d;
}

} // namespace

TEST(CreateJbdTin, RibbonByWidthsAndRows) {
    TStraight a;
    // Two rows, both widths 10: a rectangle 20 wide split along the centre.
    TMade both = Make(a, {{10, 1}, {30, 2}}, 10, 10);
    EXPECT_EQ(both.vertices, 6);
    EXPECT_EQ(both.triangles, 4);
    // The sides lie 10 off the centre line at the rows' heights (the left
    // side is the one the alignment's direction turns clockwise to).
    const std::set<std::tuple<long, long, long>> expected = {{10, 0, 1}, {10, -10, 1}, {10, 10, 1},
                                                             {30, 0, 2}, {30, -10, 2}, {30, 10, 2}};
    EXPECT_EQ(both.points, expected);

    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> rows;
        double wl, wr;
        int vertices, triangles;
    } cases[] = {
        {"right side only", {{10, 1}, {30, 2}}, 0, 5, 4, 2},
        {"left side only", {{10, 1}, {30, 2}, {50, 3}}, 5, 0, 6, 4},
        {"no width", {{10, 1}, {30, 2}}, 0, 1e-7, 2, 0},
        {"one row", {{10, 1}}, 10, 10, 0, 0},
        // The station beyond the alignment is left out; its neighbours join.
        {"skipped station", {{10, 1}, {500, 9}, {30, 2}}, 10, 10, 6, 4},
        {"before the start", {{-20, 1}, {10, 1}, {30, 2}, {60, 2}}, 10, 10, 9, 8},
    };
    for (const Case& c : cases) {
        TMade m = Make(a, c.rows, c.wl, c.wr);
        EXPECT_EQ(m.vertices, c.vertices) << c.what;
        EXPECT_EQ(m.triangles, c.triangles) << c.what;
    }
}

TEST(CreateJbdTin, ExportWritesBothFilesThatReadBack) {
    TStraight a;
    TJBDItem j;
    AddRow(j, 10, 1.25);
    AddRow(j, 30, 2.5);
    const double before = j.Data[0].jh;
    // 100 bytes of title: cut to 79 in the drawing.
    const std::string title(100, 'T');
    const fs::path base = OutDir() / "ribbon.dat";
    fs::remove(OutDir() / "ribbon.dov");
    fs::remove(OutDir() / "ribbon.lux");
    ASSERT_TRUE(
        brelCreateJbdTin(Utf8ToUtf16(base.string()).c_str(), Utf8ToUtf16(title).c_str(), &a.Syu, &j, 10, 10))
        << LastErrorMessage();
    EXPECT_EQ(j.Data[0].jh, before);

    TPlotCtl* p = NewPlotCtl();
    ASSERT_TRUE(dwaFileToMemW_NoUpdate(Utf8ToUtf16((OutDir() / "ribbon.dov").string()).c_str(), p));
    EXPECT_EQ(std::string(p->lpTitle), std::string(79, 'T'));
    const TSetViewAngle* v0 = p->lpViewAngle[0];
    ASSERT_NE(v0, nullptr);
    const TSetViewAngle v = *v0;
    EXPECT_EQ(v.nNo + 0, 1);
    EXPECT_EQ(FromAnsi(std::string(v.AngleName)), "A1横");
    const TDiskSetPaper paper = v.PaperSize;
    EXPECT_EQ(paper.nHeight + 0, 1189);
    EXPECT_EQ(paper.nWidth + 0, 841);
    EXPECT_EQ(paper.nTop + paper.nBottom + paper.nLeft + paper.nRight, 0);
    // Fitted: the 20 x 20 square at the centre (20, 0), the scale a
    // multiple of 100.
    EXPECT_DOUBLE_EQ(v.dX + 0, 20);
    EXPECT_DOUBLE_EQ(v.dY + 0, 0);
    EXPECT_EQ(v.nScale % 100, 0);
    const TSetLayer* tinLayer = p->lpLayer[LU_TIN];
    ASSERT_NE(tinLayer, nullptr);
    int polygons = 0;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_POLYGON) {
                ++polygons;
                EXPECT_EQ(int32_t(h->nLayer), LU_TIN);
                const auto* poly = static_cast<const TPolyLine*>(h->lpData);
                ASSERT_EQ(poly->nN, 3);
                for (int i = 0; i < 3; ++i) {
                    const TPointX q = poly->lpPoint[i];
                    EXPECT_EQ(q.dZ, q.dX < 20 ? 1.25 : 2.5);
                }
            }
    EXPECT_EQ(polygons, 4);
    DeletePlotCtl(p);

    TLuxFile lux;
    lux.LoadFromFile((OutDir() / "ribbon.lux").string());
    ASSERT_EQ(lux.MeshList().Count(), 1);
    EXPECT_EQ(lux.MeshList().GetItems(0).VertexCount(), 6);
    EXPECT_EQ(lux.MeshList().GetItems(0).Tin().FaceCount(), 4);
}

TEST(CreateJbdTin, FailuresAreReportedNotThrown) {
    TStraight a;
    TJBDItem j;
    AddRow(j, 10, 1);
    AddRow(j, 30, 2);
    // A folder that does not exist: neither file can be written.
    const std::u16string bad = Utf8ToUtf16((OutDir() / "missing-folder" / "x.dat").string());
    EXPECT_FALSE(brelCreateJbdTin(bad.c_str(), u"t", &a.Syu, &j, 10, 10));
    EXPECT_FALSE(LastErrorMessage().empty());
    EXPECT_FALSE(brelCreateJbdTin(nullptr, u"t", &a.Syu, &j, 10, 10));
    EXPECT_FALSE(brelCreateJbdTin(bad.c_str(), u"t", nullptr, &j, 10, 10));
}
