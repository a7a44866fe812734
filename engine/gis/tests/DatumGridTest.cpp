// Datum transformations over small correction grids written here (the
// survey authority's grids are not available), the regional mesh codes of
// JIS X 0410, the three-parameter shift against cs2cs, and the plane
// conversions built on them.
#include "engine/gis/DatumGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

using namespace kel;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kSec = kDeg / 3600.0;

// Corrections of the synthetic grids: linear in latitude and longitude, so a
// bilinear interpolation reproduces them exactly anywhere inside.
double CorrB(double latDeg, double lonDeg) {
    return 11.0 + 2.0 * (latDeg - 35.0) - 0.5 * (lonDeg - 139.0);
}
double CorrL(double latDeg, double lonDeg) {
    return -11.5 + 0.75 * (latDeg - 35.0) + 1.5 * (lonDeg - 139.0);
}

// Mesh code of the node at third-level row i, column j counted from the
// mesh of (35 N, 139 E): 35 N is 52.5 first-level rows, i.e. 5235-40-00.
std::int32_t NodeCode(int i, int j) {
    int lat2 = 4 + i / 10, lat3 = i % 10, lat1 = 52 + lat2 / 8;
    lat2 %= 8;
    int lon2 = j / 10, lon3 = j % 10, lon1 = 39 + lon2 / 8;
    lon2 %= 8;
    return (lat1 * 100 + lon1) * 10000 + (lat2 * 10 + lon2) * 100 + lat3 * 10 + lon3;
}
double NodeLat(int i) {
    return 35.0 + i / 120.0;
}
double NodeLon(int j) {
    return 139.0 + j / 80.0;
}

// A .PAR text of rows x cols nodes from (35 N, 139 E), scale multiplies the
// corrections (a second grid kind gets small ones).
std::string ParText(const char* heading, int rows, int cols, double scale, int skipI = -1, int skipJ = -1) {
    std::string s = std::string(heading) + "\r\nsome note\r\nMeshCode   dB(sec)   dL(sec)\r\n";
    char buf[80];
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            if (i == skipI && j == skipJ)
                continue;
            std::snprintf(buf, sizeof buf, "%8d %9.5f %9.5f\r\n", NodeCode(i, j),
                          scale * CorrB(NodeLat(i), NodeLon(j)), scale * CorrL(NodeLat(i), NodeLon(j)));
            s += buf;
        }
    return s;
}

std::shared_ptr<TMeshData> Grid(const std::string& text) {
    auto g = std::make_shared<TMeshData>();
    EXPECT_TRUE(g->LoadFromText(text));
    return g;
}

const char* kTkyHead = "JGD2000-TokyoDatum Ver.2.1.2";
const char* kPatchHead = "Tohoku 2011 correction parameters for PatchJGD";

} // namespace

// Runs first: the grid files are looked up once, and their absence is
// reported once.
TEST(DatumGridShared, MissingGridIsReportedOnceAndModeZeroShifts) {
    const auto dir = std::filesystem::temp_directory_path() / "kel_gis_nogrid";
    std::filesystem::create_directories(dir);
    setenv("KEL_DATUM_GRID_DIR", dir.c_str(), 1);
    std::vector<std::string> messages;
    SetDatumGridMessageHandler([&](const std::string& m) { messages.push_back(m); });
    double b, l;
    EXPECT_EQ(TokyoToJGD2000(0, 35.6 * kDeg, 139.7 * kDeg, b, l), 2);
    EXPECT_EQ(TokyoToJGD2000(0, 35.7 * kDeg, 139.7 * kDeg, b, l), 2);
    EXPECT_EQ(TokyoToJGD2000(1, 35.7 * kDeg, 139.7 * kDeg, b, l), -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "\"TKY2JGD.PAR\"が見つからないので『地域毎のﾊﾟﾗﾒｰﾀ』では変換できません");
    SetDatumGridMessageHandler(nullptr);
    unsetenv("KEL_DATUM_GRID_DIR");
}

TEST(MeshCodes, JisX0410CodesAndCarry) {
    struct {
        double lat, lon;
        std::int32_t code;
        const char* text;
    } const cases[] = {
        {35.6812, 139.7671, 53394611, "5339-46-11"},               // Tokyo station
        {35.0, 139.0, 52394000, "5239-40-00"},                     // 52.5 first-level rows
        {35.75 - 1e-10 / 120.0, 139.7671, 53394691, "5339-46-91"}, // 1e-10 below 10: stays 9
        {35.75 - 1e-12 / 120.0, 139.7671, 53395601, "5339-56-01"}, // below 1e-11: carries
        {35.0 + 1.0 / 120 * 9.5, 139.0 + 7.99 / 8, 52394799, "5239-47-99"},
    };
    for (const auto& c : cases) {
        MeshCode m;
        ASSERT_TRUE(GetMeshCode(c.lat, c.lon, m));
        EXPECT_EQ(m.MC123, c.code) << c.lat;
        EXPECT_EQ(m.MCs, c.text);
    }
    MeshCode m;
    ASSERT_TRUE(GetMeshCode(35.0 + 0.25 / 120, 139.0 + 0.5 / 80, m));
    EXPECT_NEAR(m.ModLat, 0.25, 1e-9);
    EXPECT_NEAR(m.ModLon, 0.5, 1e-9);
    EXPECT_FALSE(GetMeshCode(-1, 139, m));
    EXPECT_FALSE(GetMeshCode(35, 99, m));
    EXPECT_FALSE(GetMeshCode(std::nan(""), 139, m));
}

TEST(MeshData, LoadsFixedColumnsAndRefusesBadFiles) {
    TMeshData g;
    EXPECT_FALSE(g.LoadFromText("some other heading\nMeshCode\n52394000   1.00000   2.00000\n"));
    EXPECT_EQ(g.Count(), 0);
    EXPECT_FALSE(g.LoadFromText(std::string(kTkyHead) + "\n52394000   1.00000   2.00000\n"));
    EXPECT_EQ(g.Count(), 0);
    EXPECT_FALSE(g.LoadFromText(""));
    ASSERT_TRUE(g.LoadFromText(std::string(kPatchHead) +
                               "\nMeshCode dB dL\n52394001   1.25000  -2.50000 extra\n52394000 1,50000    x\n"
                               "5239400x   3.00000   4.00000\n"));
    EXPECT_EQ(g.FMode, pmJGD2011);
    EXPECT_EQ(g.FileHeder, kPatchHead);
    ASSERT_EQ(g.Count(), 3);
    EXPECT_TRUE(g.FSorted);
    // Sorted by code: the malformed code reads 0, the malformed numbers 0.
    EXPECT_EQ(g.Items(0).MC, 0);
    EXPECT_EQ(g.Items(1).MC, 52394000);
    EXPECT_EQ(g.Items(1).dB1, 0.0);
    EXPECT_EQ(g.Items(1).dL1, 0.0);
    EXPECT_EQ(g.Items(2).dB1, 1.25);
    EXPECT_EQ(g.Items(2).dL1, -2.5);
    EXPECT_EQ(g.Search(0, 52394001), 2);
    EXPECT_EQ(g.Search(0, 52394002), -1);
}

TEST(MeshData, UnsortedSearchWrapsFromTheStart) {
    TMeshData g;
    g.Add({30, 0, 0});
    g.Add({10, 0, 0});
    g.Add({20, 0, 0});
    EXPECT_EQ(g.Search(2, 10), 1);
    EXPECT_EQ(g.Search(1, 30), 0);
    EXPECT_EQ(g.Search(0, 40), -1);
}

TEST(MeshData, InterpolatesBilinearlyAndFailsAtTheEdge) {
    auto g = Grid(ParText(kTkyHead, 30, 30, 1.0));
    struct {
        double lat, lon;
    } const pts[] = {
        {NodeLat(3), NodeLon(4)}, {35.1234, 139.2345}, {35.08, 139.1}, {NodeLat(12) + 1e-7, 139.3}};
    for (const auto& p : pts) {
        double dB, dL;
        ASSERT_TRUE(g->Interpolate(p.lat * kDeg, p.lon * kDeg, dB, dL)) << p.lat;
        EXPECT_NEAR(dB, CorrB(p.lat, p.lon), 1e-5) << p.lat;
        EXPECT_NEAR(dL, CorrL(p.lat, p.lon), 1e-5) << p.lat;
    }
    // The last column has nodes but no east neighbours.
    double dB = 7, dL = 7;
    EXPECT_FALSE(g->Interpolate(NodeLat(5) * kDeg, (NodeLon(29) + 0.001) * kDeg, dB, dL));
    EXPECT_EQ(dB, 7);
    EXPECT_FALSE(g->Interpolate(34.9 * kDeg, 139.1 * kDeg, dB, dL));
    // A hole: the four meshes that use the missing node fail.
    auto h = Grid(ParText(kTkyHead, 10, 10, 1.0, 5, 5));
    EXPECT_FALSE(h->Interpolate((NodeLat(4) + 0.001) * kDeg, (NodeLon(4) + 0.001) * kDeg, dB, dL));
    EXPECT_FALSE(h->Interpolate((NodeLat(5) + 0.001) * kDeg, (NodeLon(5) + 0.001) * kDeg, dB, dL));
    EXPECT_TRUE(h->Interpolate((NodeLat(6) + 0.001) * kDeg, (NodeLon(6) + 0.001) * kDeg, dB, dL));
}

// The sorted grid's neighbour search answers as the plain scan of an
// unsorted copy, across first- and second-level carries and next to holes.
TEST(MeshData, SortedNeighbourSearchAgreesWithTheScan) {
    TMeshData sorted, scanned;
    std::vector<TMeshItem> items;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 25; ++j) {
            if ((i * 7 + j * 3) % 11 == 0)
                continue; // holes
            MeshCode m;
            // Around 40 N 140 E: rows and columns cross second and first meshes.
            ASSERT_TRUE(GetMeshCode(39.9 + (i + 0.5) / 120.0, 139.85 + (j + 0.5) / 80.0, m));
            items.push_back({m.MC123, 1.0 + i * 0.01 + j * 0.001, -2.0 + j * 0.01});
        }
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        sorted.Add(*it);
        scanned.Add(*it);
    }
    sorted.Sort();
    ASSERT_TRUE(sorted.FSorted);
    ASSERT_FALSE(scanned.FSorted);
    constexpr double kDeg = std::numbers::pi / 180.0;
    int inside = 0;
    for (int i = 0; i < 400; ++i)
        for (int j = 0; j < 300; j += 7) {
            const double B = (39.9 + i / 1600.0) * kDeg, L = (139.85 + j / 960.0) * kDeg;
            double b1 = 0, l1 = 0, b2 = 0, l2 = 0;
            const bool a = sorted.Interpolate(B, L, b1, l1);
            ASSERT_EQ(a, scanned.Interpolate(B, L, b2, l2)) << i << " " << j;
            if (a) {
                ++inside;
                EXPECT_DOUBLE_EQ(b1, b2);
                EXPECT_DOUBLE_EQ(l1, l2);
            }
        }
    EXPECT_GT(inside, 1000);
}

namespace {

// The corner search by halving over the sorted codes, kept to check the
// direct index: each corner's code from the position's digits with the
// carries, the first node of that code, and the same bilinear form.
bool InterpolateBySearch(const TMeshData& g, double B, double L, double& dB, double& dL) {
    MeshCode m;
    if (!GetMeshCode(B * 180.0 / std::numbers::pi, L * 180.0 / std::numbers::pi, m))
        return false;
    const int lat1 = m.MC1 / 100, lon1 = m.MC1 % 100, lat2 = m.MC2 / 10, lon2 = m.MC2 % 10, lat3 = m.MC3 / 10,
              lon3 = m.MC3 % 10;
    auto code = [](int a1, int o1, int a2, int o2, int a3, int o3) {
        return (a1 * 100 + o1) * 10000 + (a2 * 10 + o2) * 100 + a3 * 10 + o3;
    };
    auto step = [](int& d1, int& d2, int& d3) {
        if (++d3 > 9) {
            d3 = 0;
            if (++d2 > 7) {
                d2 = 0;
                ++d1;
            }
        }
    };
    int nLat1 = lat1, nLat2 = lat2, nLat3 = lat3, eLon1 = lon1, eLon2 = lon2, eLon3 = lon3;
    step(nLat1, nLat2, nLat3);
    step(eLon1, eLon2, eLon3);
    const std::int32_t codes[4] = {
        code(lat1, lon1, lat2, lon2, lat3, lon3), code(lat1, eLon1, lat2, eLon2, lat3, eLon3),
        code(nLat1, lon1, nLat2, lon2, nLat3, lon3), code(nLat1, eLon1, nLat2, eLon2, nLat3, eLon3)};
    const TMeshItem* v[4];
    for (int k = 0; k < 4; ++k) {
        int lo = 0, hi = g.Count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (g.Items(mid).MC < codes[k])
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == g.Count() || g.Items(lo).MC != codes[k])
            return false;
        v[k] = &g.Items(lo);
    }
    const double x = m.ModLon, y = m.ModLat;
    dB = v[0]->dB1 + (v[1]->dB1 - v[0]->dB1) * x + (v[2]->dB1 - v[0]->dB1) * y +
         (v[3]->dB1 - v[1]->dB1 - v[2]->dB1 + v[0]->dB1) * x * y;
    dL = v[0]->dL1 + (v[1]->dL1 - v[0]->dL1) * x + (v[2]->dL1 - v[0]->dL1) * y +
         (v[3]->dL1 - v[1]->dL1 - v[2]->dL1 + v[0]->dL1) * x * y;
    return true;
}

} // namespace

// The direct corner index answers exactly as the search by halving: across
// first- and second-level carries, next to holes, with repeated codes (the
// first in the file wins), codes no position names, and at the east end of
// the mesh numbering, where a longitude part of 100 names the next row's 0.
TEST(MeshData, DirectIndexAgreesWithTheCodeSearch) {
    struct Area {
        double lat, lon;
        int rows, cols;
    } const areas[] = {{39.9, 139.85, 30, 25}, {60.55, 199.9, 12, 8}, {60.55 + 2.0 / 3.0, 100.0, 12, 6}};
    TMeshData g;
    int n = 0;
    for (const Area& a : areas)
        for (int i = 0; i < a.rows; ++i)
            for (int j = 0; j < a.cols; ++j) {
                if ((i * 7 + j * 3) % 11 == 0)
                    continue; // holes
                MeshCode m;
                ASSERT_TRUE(GetMeshCode(a.lat + (i + 0.5) / 120.0, a.lon + (j + 0.5) / 80.0, m));
                g.Add({m.MC123, 1.0 + i * 0.01 + j * 0.001, -2.0 + j * 0.01});
                if (++n % 5 == 0) // a repeated node, later in the file: never used
                    g.Add({m.MC123, 99.0, 99.0});
            }
    for (std::int32_t odd : {0, -52394000, 52394890, 52398000, 135000000, 99999999})
        g.Add({odd, 5.0, 5.0});
    g.Sort();
    ASSERT_TRUE(g.FSorted);
    int inside = 0;
    for (const Area& a : areas)
        for (int i = -8; i < a.rows * 8 + 8; ++i)
            for (int j = -8; j < a.cols * 8 + 8; j += 3) {
                const double lat = a.lat + i / 960.0, lon = std::min(a.lon + j / 640.0, 199.99999);
                double b1 = 0, l1 = 0, b2 = 0, l2 = 0;
                const bool found = g.Interpolate(lat * kDeg, lon * kDeg, b1, l1);
                ASSERT_EQ(found, InterpolateBySearch(g, lat * kDeg, lon * kDeg, b2, l2)) << lat << " " << lon;
                if (found) {
                    ++inside;
                    EXPECT_EQ(b1, b2) << lat << " " << lon;
                    EXPECT_EQ(l1, l2) << lat << " " << lon;
                    EXPECT_LT(b1, 50.0);
                }
            }
    EXPECT_GT(inside, 5000);
    // Nodes holding NaNs, of any payload, answer as the search does.
    for (std::uint64_t bits : {0x7FF8000000000000ull, 0x7FF4DEAD00000001ull}) {
        TMeshData h;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                MeshCode m;
                ASSERT_TRUE(GetMeshCode(39.9 + (i + 0.5) / 120.0, 139.95 + (j + 0.5) / 80.0, m));
                h.Add({m.MC123, i == 2 && j == 2 ? std::bit_cast<double>(bits) : 1.0 + i, 2.0 + j});
            }
        h.Sort();
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                const double B = (39.9 + i / 200.0) * kDeg, L = (139.95 + j / 133.0) * kDeg;
                double b1 = 0, l1 = 0, b2 = 0, l2 = 0;
                const bool found = h.Interpolate(B, L, b1, l1);
                ASSERT_EQ(found, InterpolateBySearch(h, B, L, b2, l2)) << i << " " << j;
                if (found) {
                    EXPECT_EQ(std::isnan(b1), std::isnan(b2)) << i << " " << j;
                    if (!std::isnan(b1))
                        EXPECT_EQ(b1, b2);
                    EXPECT_EQ(l1, l2);
                }
            }
    }
}

TEST(MeshData, CarryAcrossSecondAndFirstLevel) {
    // 90 rows span the second-level row boundary at row 40 (lat2 7 -> first level 53).
    auto g = Grid(ParText(kTkyHead, 50, 90, 1.0));
    double dB, dL;
    const double lat = NodeLat(39) + 0.004, lon = NodeLon(79) + 0.006;
    ASSERT_TRUE(g->Interpolate(lat * kDeg, lon * kDeg, dB, dL));
    EXPECT_NEAR(dB, CorrB(lat, lon), 1e-5);
    EXPECT_NEAR(dL, CorrL(lat, lon), 1e-5);
}

TEST(MeshData, BinaryCopyIsByteExact) {
    auto g = Grid(ParText(kTkyHead, 2, 1, 1.0));
    const auto dir = std::filesystem::temp_directory_path() / "kel_gis_pab";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(g->SaveToBinFile((dir / "grid.par").string()));
    std::ifstream f(dir / "grid.PAB", std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), {});
    const std::string head = kTkyHead;
    ASSERT_EQ(b.size(), 4 + head.size() + 4 + 2 * 20);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), head.size());
    EXPECT_EQ(b.substr(4, head.size()), head);
    std::int32_t n, mc;
    double d;
    std::memcpy(&n, b.data() + 4 + head.size(), 4);
    EXPECT_EQ(n, 2);
    std::memcpy(&mc, b.data() + 8 + head.size(), 4);
    EXPECT_EQ(mc, NodeCode(0, 0));
    std::memcpy(&d, b.data() + 12 + head.size(), 8);
    EXPECT_NEAR(d, CorrB(35, 139), 1e-5);
    std::memcpy(&mc, b.data() + 28 + head.size(), 4);
    EXPECT_EQ(mc, NodeCode(1, 0));
    std::filesystem::remove_all(dir);
}

TEST(ThreeParam, MatchesCs2csAndInverts) {
    const double lat = 35.681, lon = 139.767;
    double b, l;
    ASSERT_TRUE(TokyoToJGD2000By3Param(lat * kDeg, lon * kDeg, b, l));
    if (std::system("command -v cs2cs >/dev/null 2>&1") == 0) {
        FILE* p = popen("echo '35.681 139.767' | cs2cs -f %.10f EPSG:4301 EPSG:4612", "r");
        double rb = 0, rl = 0;
        ASSERT_EQ(std::fscanf(p, "%lf %lf", &rb, &rl), 2);
        pclose(p);
        EXPECT_NEAR(b / kDeg, rb, 1e-8);
        EXPECT_NEAR(l / kDeg, rl, 1e-8);
    }
    double b2, l2;
    ASSERT_TRUE(JGD2000ToTokyoBy3Param(b, l, b2, l2));
    EXPECT_NEAR(b2, lat * kDeg, 2e-10);
    EXPECT_NEAR(l2, lon * kDeg, 2e-10);
}

TEST(Transform, TokyoGridModesAndInverse) {
    SetMeshData(pmTKY2JGD, Grid(ParText(kTkyHead, 40, 40, 1.0)));
    const double lat = 35.1, lon = 139.2;
    double b, l;
    EXPECT_EQ(TokyoToJGD2000(0, lat * kDeg, lon * kDeg, b, l), 0);
    EXPECT_NEAR(b, lat * kDeg + CorrB(lat, lon) * kSec, 1e-12);
    EXPECT_NEAR(l, lon * kDeg + CorrL(lat, lon) * kSec, 1e-12);
    double t, u;
    EXPECT_EQ(JGD2000ToTokyo(0, b, l, t, u), 0);
    EXPECT_NEAR(t, lat * kDeg, 1e-11);
    EXPECT_NEAR(u, lon * kDeg, 1e-11);
    // Outside: mode 1 passes through with -1, mode 0 shifts with 2, mode 5 always shifts.
    EXPECT_EQ(TokyoToJGD2000(1, 40 * kDeg, 140 * kDeg, b, l), -1);
    EXPECT_EQ(b, 40 * kDeg);
    EXPECT_EQ(l, 140 * kDeg);
    EXPECT_EQ(TokyoToJGD2000(0, 40 * kDeg, 140 * kDeg, b, l), 2);
    double sb, sl;
    TokyoToJGD2000By3Param(40 * kDeg, 140 * kDeg, sb, sl);
    EXPECT_EQ(b, sb);
    EXPECT_EQ(TokyoToJGD2000(5, lat * kDeg, lon * kDeg, b, l), 2);
    EXPECT_EQ(JGD2000ToTokyo(1, 40 * kDeg, 140 * kDeg, b, l), -1);
    EXPECT_EQ(JGD2000ToTokyo(0, 40 * kDeg, 140 * kDeg, b, l), 2);
    SetMeshData(pmTKY2JGD, nullptr);
}

TEST(Transform, PatchGridBothWaysAndPassThroughOutside) {
    SetMeshData(pmJGD2011, Grid(ParText(kPatchHead, 40, 40, 0.1)));
    const double lat = 35.15, lon = 139.25;
    double b, l;
    EXPECT_EQ(JGD2000ToJGD2011(lat * kDeg, lon * kDeg, b, l), 0);
    EXPECT_NEAR(b, lat * kDeg + 0.1 * CorrB(lat, lon) * kSec, 1e-12);
    double b0, l0;
    EXPECT_EQ(JGD2011ToJGD2000(b, l, b0, l0), 0);
    EXPECT_NEAR(b0, lat * kDeg, 1e-12);
    EXPECT_NEAR(l0, lon * kDeg, 1e-12);
    // Far outside: no corrections anywhere, the point passes through.
    EXPECT_EQ(JGD2000ToJGD2011(43 * kDeg, 141 * kDeg, b, l), -1);
    EXPECT_EQ(b, 43 * kDeg);
    EXPECT_EQ(JGD2011ToJGD2000(43 * kDeg, 141 * kDeg, b, l), -1);
    EXPECT_EQ(b, 43 * kDeg);
    EXPECT_EQ(l, 141 * kDeg);
    // Just outside the east edge after a successful interpolation elsewhere:
    // no corrections of another point are reused.
    EXPECT_EQ(JGD2011ToJGD2000(lat * kDeg, lon * kDeg, b, l), 0);
    const double edgeLon = NodeLon(39) + 0.001;
    EXPECT_EQ(JGD2011ToJGD2000(lat * kDeg, edgeLon * kDeg, b, l), -1);
    EXPECT_EQ(l, edgeLon * kDeg);
    SetMeshData(pmJGD2011, nullptr);
}

TEST(Transform, PlaneToGeographicCacheKeepsEachZ) {
    SetMeshData(pmTKY2JGD, nullptr);
    TXYBL a, b;
    PlaneToJGD2000BL(JGD2000, 9, {1000, 2000, 5}, a);
    PlaneToJGD2000BL(JGD2000, 9, {1000, 2000, 7}, b);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.Z, 5);
    EXPECT_EQ(b.Z, 7);
    double B, L, c, s;
    PlaneToBL(epGRS80, 9, 1000, 2000, B, L, c, s);
    EXPECT_EQ(a.X, B);
    // A grid installed afterwards is seen by the next call with the same point.
    TXYBL t1, t2;
    PlaneToJGD2000BL(TokyoDatum, 9, {-70000, -20000, 0}, t1);
    auto g = std::make_shared<TMeshData>();
    for (int i = 0; i < 400; ++i)
        for (int j = 0; j < 200; ++j) {
            MeshCode m;
            GetMeshCode(35.2 + i / 120.0 + 1e-9, 139.3 + j / 80.0 + 1e-9, m);
            g->Add({m.MC123, 1.0, 2.0});
        }
    g->Sort();
    SetMeshData(pmTKY2JGD, g);
    PlaneToJGD2000BL(TokyoDatum, 9, {-70000, -20000, 0}, t2);
    PlaneToBL(epBessel, 9, -70000, -20000, B, L, c, s);
    EXPECT_NEAR(t2.X, B + 1.0 * kSec, 1e-12);
    EXPECT_NEAR(t2.Y, L + 2.0 * kSec, 1e-12);
    EXPECT_NE(t1.X, t2.X);
    // And back to the plane of the Tokyo datum.
    TXYBL xy;
    BLToPlaneOfDatum(JGD2000, TokyoDatum, 9, t2, xy);
    EXPECT_NEAR(xy.X, -70000, 1e-3);
    EXPECT_NEAR(xy.Y, -20000, 1e-3);
    // Lists keep their shape.
    TXYBLLists in{{{0, 0, 1}, {10, 10, 2}}, {}, {{5, 5, 3}}}, out;
    PlaneToJGD2000BLLists(JGD2000, 9, in, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].size(), 2u);
    EXPECT_EQ(out[1].size(), 0u);
    EXPECT_EQ(out[2][0].Z, 3);
    SetMeshData(pmTKY2JGD, nullptr);
}

TEST(Transform, BLToPlaneUnknownTargetLeavesOutput) {
    TXYBL out{1, 2, 3};
    BLToPlaneOfDatum(JGD2000, 7, 9, {0.6, 2.4, 0}, out);
    EXPECT_EQ(out.X, 1);
    EXPECT_EQ(out.Z, 3);
    BLToPlaneOfDatum(JGD2000, JGD2000, 9, {36 * kDeg, (139 + 50.0 / 60) * kDeg, 4}, out);
    EXPECT_NEAR(out.X, 0, 1e-6);
    EXPECT_EQ(out.Z, 4);
}

// A user's own grid file, when one is named.
TEST(RealGrid, LoadsWhenNamed) {
    const char* path = std::getenv("KEL_TKY2JGD_PAR");
    if (!path || !*path)
        GTEST_SKIP() << "KEL_TKY2JGD_PAR not set";
    TMeshData g;
    ASSERT_TRUE(g.LoadFromFile(path));
    EXPECT_EQ(g.FMode, pmTKY2JGD);
    EXPECT_GT(g.Count(), 300000);
    double dB, dL;
    ASSERT_TRUE(g.Interpolate(35.6812 * kDeg, 139.7671 * kDeg, dB, dL));
    // Tokyo: about +11.6" northwards and -11.8" westwards.
    EXPECT_NEAR(dB, 11.6, 0.5);
    EXPECT_NEAR(dL, -11.8, 0.5);
}
