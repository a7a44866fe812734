// Soil sections of a soil-layer list from a drawing file and the soil
// layers of its mesh file, written here with the drawing and mesh writers:
// ground and soil lines against the planes they were made from, the
// attribute seeding from the layers' materials and the area between two
// soil lines.
#include "DovCalcFixture.h"

#include "alignment/Sorvan.h"
#include "engine/dovcalc/DosouDrawing.h"
#include "engine/roaddata/AraData.h"
#include "engine/section/DosouList.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kel {
namespace {

using namespace dctest;
namespace fs = std::filesystem;

using TPlane = std::function<double(double, double)>;
const TPlane kGround = [](double x, double y) { return 10 + 0.05 * x + 0.1 * y; };
const TPlane kSoil[2] = {[](double x, double y) { return 6 + 0.02 * x - 0.05 * y; },
                         [](double x, double y) { return 2 + 0.01 * x + 0.08 * y; }};
const double kGridX[] = {-20, 40, 120}, kGridY[] = {-30, 0, 30};

struct TLayerDef {
    const char* Name;
    const char* Upper;
    const char* Lower;
    double L;
};
const TLayerDef kLayers[2] = {{"層1", "現況地形", "砂", 1.2}, {"層2", "砂", "粘土", 1.25}};

class DosouDrawingTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // One folder per test: ctest runs the cases in parallel processes.
        dir_ =
            fs::path(KEL_TEST_OUTPUT_DIR) /
            (std::string("dosou-drawing-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        dov_ = (dir_ / "ground.dov").string();
        // The ground as TIN faces of the drawing: two triangles per cell.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                auto p = [&](int a, int b) {
                    const double x = kGridX[a], y = kGridY[b];
                    return TPointX{x, y, kGround(x, y)};
                };
                AddTri(p(i, j), p(i + 1, j), p(i + 1, j + 1));
                AddTri(p(i, j), p(i + 1, j + 1), p(i, j + 1));
            }
        ASSERT_TRUE(brelMemToFile(dov_.c_str(), p_));
        TDwaSoilLayerList& soil = lux_.SoilList();
        for (int k = 0; k < 2; ++k) {
            TDwaDelaunayList& layer = soil.GetItems(soil.Emplace());
            const int m = layer.Emplace();
            TDwaDelaunay& mesh = layer.GetItems(m);
            for (double x : kGridX)
                for (double y : kGridY)
                    mesh.AddPoint(x, y, kSoil[k](x, y));
            ASSERT_GT(mesh.Mesh({}), 0);
            TDwaSurfAttr& a = layer.GetAttr(m);
            a.Name = kLayers[k].Name;
            a.Desc = "SoilLayer" + std::to_string(k + 1);
            a.MaterialUpper = kLayers[k].Upper;
            a.MaterialLower = kLayers[k].Lower;
            a.BulkingFactorL = kLayers[k].L;
        }
        ASSERT_TRUE(ara_.Ok);
        TARAData ara;
        ara.Assign(ara_.Get());
        araName_ = (dir_ / "route.ARA").string();
        ASSERT_TRUE(ara.SaveToFile(araName_));
        for (double s : kStations)
            list_.AddSta(s);
        list_.SetARAData(araName_);
        list_.SetDovName(dov_);
        list_.SetStDD(-20);
        list_.SetEdDD(20);
        list_.SetIsSkipZero(false);
        old_ = SetDosouDrawingLoader(nullptr);
        InstallDosouDrawingLoader();
    }
    void TearDown() override {
        SetDosouDrawingLoader(old_);
        DrawingFixture::TearDown();
    }
    void SaveLux() { lux_.SaveToFile((dir_ / "ground.lux").string()); }

    // Every point of the line (X elevation, Y offset) lies on the plane at
    // the point of the section line of station sta at that offset, the
    // offsets rise and run over the whole range.
    void ExpectOnPlane(const TMakePolyline& line, double sta, const TPlane& plane) {
        TTeskXYD x{};
        orvSyuXYD1(ara_.Get(), nullptr, sta, &x);
        const double dir = x.sc + std::acos(-1.0) / 2;
        ASSERT_GE(line.Count(), 3) << sta; // both range ends and the centre at least
        EXPECT_NEAR(line[0].dY, -20, 1e-9);
        EXPECT_NEAR(line[line.Count() - 1].dY, 20, 1e-9);
        for (int i = 0; i < line.Count(); ++i) {
            const double d = line[i].dY;
            EXPECT_NEAR(line[i].dX, plane(x.xc + d * std::cos(dir), x.yc + d * std::sin(dir)), 1e-6)
                << sta << " " << d;
            if (i > 0) {
                EXPECT_LE(line[i - 1].dY, d);
            }
        }
    }

    static constexpr double kStations[3] = {20, 50, 80};
    fs::path dir_;
    std::string dov_, araName_;
    TTestSyu ara_{{{0, 0}, {100, 0}}};
    TLuxFile lux_;
    TAowDosouList list_;
    TDosouDrawingLoader old_;
};

double ShoelaceArea(const TMakePolyline& p) {
    double a = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX& u = p[i];
        const TPointX& v = p[(i + 1) % p.Count()];
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return std::fabs(a) / 2;
}

TEST_F(DosouDrawingTest, SoilSectionsFromTheDrawingAndItsMeshFile) {
    SaveLux();
    ASSERT_TRUE(list_.CalcByDov());
    const TAowAttrList& attrs = list_.AttrList();
    // Seeded from the layers: a material keeps the factor of the first
    // surface that has it below; the ground name is removed.
    ASSERT_GE(attrs.SearchAttrName("砂"), 0);
    EXPECT_DOUBLE_EQ(1.2, attrs.Items(attrs.SearchAttrName("砂")).DosouKei);
    ASSERT_GE(attrs.SearchAttrName("粘土"), 0);
    EXPECT_DOUBLE_EQ(1.25, attrs.Items(attrs.SearchAttrName("粘土")).DosouKei);
    for (int32_t i = 0; i < 3; ++i) {
        const TAowDosouData& d = list_.Items(i);
        const double sta = kStations[i];
        EXPECT_TRUE(d.IsCalced);
        ExpectOnPlane(d.GenLine(), sta, kGround);
        ASSERT_EQ(2, d.SoilLines().Count());
        for (int32_t k = 0; k < 2; ++k) {
            const TAowDosouLine& l = d.SoilLines().Items(k);
            EXPECT_EQ(kLayers[k].Name, l.Name);
            EXPECT_EQ("SoilLayer" + std::to_string(k + 1), l.Desc);
            EXPECT_EQ(kLayers[k].Upper, l.Upper);
            EXPECT_EQ(kLayers[k].Lower, l.Lower);
            ExpectOnPlane(l.SoilLine(), sta, kSoil[k]);
        }
        // The sand lies between the two soil surfaces: its area is the
        // integral of their difference over the range (both linear).
        const double x = sta; // the alignment runs along the X axis
        const double sand = (kSoil[0](x, 0) - kSoil[1](x, 0)) * 40;
        bool found = false;
        for (int32_t a = 0; a < d.AttrArea().Count(); ++a) {
            const TAowAttrAreaData& area = d.AttrArea().Items(a);
            if (area.AttrName != "砂")
                continue;
            found = true;
            double total = 0;
            for (int p = 0; p < area.AttrAreaList().Count(); ++p)
                total += ShoelaceArea(area.AttrAreaList()[p]);
            EXPECT_NEAR(sand, total, 1e-6) << sta;
        }
        EXPECT_TRUE(found) << sta;
    }
    // Every station is calculated: a second run cuts nothing.
    EXPECT_FALSE(list_.CalcByDov());
}

TEST_F(DosouDrawingTest, WithoutUsableSoilLayersTheGroundLineOnly) {
    for (const char* lux : {"", "not a mesh file"}) {
        SCOPED_TRACE(lux);
        if (*lux) {
            std::ofstream(dir_ / "ground.lux") << lux;
        }
        list_.ClearCalcData();
        ASSERT_TRUE(list_.CalcByDov());
        for (int32_t i = 0; i < 3; ++i) {
            const TAowDosouData& d = list_.Items(i);
            ExpectOnPlane(d.GenLine(), kStations[i], kGround);
            EXPECT_EQ(0, d.SoilLines().Count());
            EXPECT_EQ(0, d.AttrArea().Count());
        }
        EXPECT_EQ(0, list_.AttrList().Count());
    }
}

TEST_F(DosouDrawingTest, ADrawingThatCannotBeLoadedChangesNothing) {
    {
        std::ofstream f(dov_, std::ios::binary | std::ios::trunc);
        f << "Kel_Dov_FILE but nothing after it";
    }
    EXPECT_FALSE(list_.CalcByDov());
    fs::remove(dov_);
    EXPECT_FALSE(list_.CalcByDov());
    EXPECT_EQ(nullptr, LoadDosouDrawing(dov_));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(list_.Items(i).IsCalced);
        EXPECT_EQ(0, list_.Items(i).GenLine().Count());
    }
    EXPECT_EQ(0, list_.AttrList().Count());
}

TEST_F(DosouDrawingTest, FromADrawingAndSoilLayersTheCallerHolds) {
    Index();
    ASSERT_TRUE(CalcByDov(list_, p_, &lux_.SoilList(), *ara_.Get(), -20, 20));
    EXPECT_TRUE(list_.DovName().empty());
    for (int32_t i = 0; i < 3; ++i) {
        const TAowDosouData& d = list_.Items(i);
        ExpectOnPlane(d.GenLine(), kStations[i], kGround);
        ASSERT_EQ(2, d.SoilLines().Count());
        ExpectOnPlane(d.SoilLines().Items(1).SoilLine(), kStations[i], kSoil[1]);
    }
    // No drawing: soil lines only.
    ASSERT_TRUE(CalcByDov(list_, nullptr, &lux_.SoilList(), *ara_.Get(), -20, 20));
    EXPECT_EQ(0, list_.Items(0).GenLine().Count());
    EXPECT_EQ(2, list_.Items(0).SoilLines().Count());
}

} // namespace
} // namespace kel
