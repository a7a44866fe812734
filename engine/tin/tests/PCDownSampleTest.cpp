#include "engine/tin/PCDownSample.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "core/base/AppPaths.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

TEST(RoundPos, HalvesGoUpAndBadSizesAreRefused) {
    struct Case {
        double pos, size;
        int32_t cell;
    } cases[] = {{0.49, 1, 0},  {-0.5, 1, 0},   {0.5, 1, 1},     {-0.51, 1, -1},
                 {-0.6, 1, -1}, {7.4, 0.5, 15}, {-7.4, 0.5, -15}};
    for (const auto& c : cases)
        EXPECT_EQ(TCoordData::RoundPos(c.pos, c.size), c.cell) << c.pos;
    for (double size : {0.0, -1.0, std::nan("")})
        EXPECT_THROW(TCoordData::RoundPos(1, size), ERangeError);
    EXPECT_THROW(TCoordData::RoundPos(1e12, 0.5), ERangeError);
    EXPECT_THROW(TCoordData::RoundPos(-1e12, 1), ERangeError);
    EXPECT_THROW(TCoordData::RoundPos(std::nan(""), 1), ERangeError);
    EXPECT_EQ(TCoordData::RoundPos(2147483646.0, 1), 2147483646);
}

TEST(PCDownSample, ColumnsAndCubes) {
    TPCDownSample ds("cloud.las");
    ds.SetSize(0, 1.0);
    ds.SetMode(0, 0);
    ds.Process(0.1, 0.1, 0, 1, 2, 3, "", false, true, nullptr, 0);
    ds.Process(0.2, 0.2, 5, 1, 2, 3, "", false, true, nullptr, 0);
    EXPECT_EQ(ds.CellCount(), 1);
    ds.SetMode(1, 1);
    ds.SetSize(1, 1.0);
    std::vector<TCoordDataList*> made;
    ds.Process(0.1, 0.1, 0, 1, 2, 3, "", false, true, &made, 1);
    ds.Process(0.2, 0.2, 5, 1, 2, 3, "", false, true, &made, 1);
    ds.Process(0.3, 0.3, 5.2, 1, 2, 3, "", false, true, &made, 1);
    EXPECT_EQ(ds.CellCount(), 3);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(ds.Count(), 5);
    EXPECT_EQ(ds.CellKey(2).Z, 5);
}

TEST(PCDownSample, ColourRangeDecidesTheFlagInFileMode) {
    TPCDownSample ds("c");
    ds.Process(0, 0, 0, 256, 0, 0, "", true, true, nullptr, 0);
    ds.Process(0, 0, 0, 10, 20, 30, "", true, false, nullptr, 0);
    ds.Process(0, 0, 0, 256, 0, 0, "", false, true, nullptr, 0);
    const auto& l = ds.Cell(0).List();
    EXPECT_EQ(l[0].HasColor, 0);
    EXPECT_EQ(l[0].R, 0);
    EXPECT_EQ(l[1].HasColor, 1);
    EXPECT_EQ(l[1].B, 30);
    EXPECT_EQ(l[2].HasColor, 1); // outside file mode the caller's flag holds
    EXPECT_EQ(l[2].R, 0);
}

TCoordData Pt(double x, double y, double z, int r = 0, int g = 0, int b = 0, bool c = false,
              const std::string& cls = "") {
    TCoordData d;
    d.PosX = x;
    d.PosY = y;
    d.PosZ = z;
    d.Red = static_cast<uint8_t>(r);
    d.Green = static_cast<uint8_t>(g);
    d.Blue = static_cast<uint8_t>(b);
    d.ExistColorData = c;
    d.ClassID = cls;
    return d;
}

TEST(CoordDataList, TotalizeModes) {
    TCoordDataList cell;
    cell.Add(Pt(0, 0, 1, 0, 0, 0, false, "2"));
    cell.Add(Pt(3, 0, 7, 10, 20, 31, true, "6"));
    cell.Add(Pt(6, 3, 4, 0, 0, 0, false, "6"));
    cell.Totalize(0);
    EXPECT_EQ(cell.CoordData().PosZ, 7);
    EXPECT_EQ(cell.CoordData().ClassID, "6");
    TCoordDataList avg;
    for (int i = 0; i < 3; ++i)
        avg.Add(cell.Item(i));
    avg.Totalize(1);
    EXPECT_DOUBLE_EQ(avg.CoordData().PosX, 3);
    EXPECT_DOUBLE_EQ(avg.CoordData().PosY, 1);
    EXPECT_DOUBLE_EQ(avg.CoordData().PosZ, 4);
    EXPECT_EQ(avg.CoordData().Red, 10);
    EXPECT_EQ(avg.CoordData().Green, 20);
    EXPECT_EQ(avg.CoordData().Blue, 31);
    EXPECT_EQ(avg.CoordData().ClassID, "6");
    TCoordDataList two;
    two.Add(Pt(0, 0, 0, 0, 0, 0, true));
    two.Add(Pt(0, 0, 0, 1, 1, 1, true));
    two.Totalize(1);
    EXPECT_EQ(two.CoordData().Red, 1); // 0.5 rounds up
    // Mode 2: fewer than 32 points keep the first; 100 points keep index
    // floor(100 * 134775814 / 2^32) = 3.
    TCoordDataList few, many;
    for (int i = 0; i < 31; ++i)
        few.Add(Pt(i, 0, 0));
    for (int i = 0; i < 100; ++i)
        many.Add(Pt(i, 0, 0));
    few.Totalize(2);
    many.Totalize(2);
    EXPECT_EQ(few.CoordData().PosX, 0);
    EXPECT_EQ(many.CoordData().PosX, 3);
    // A cell without points is left as it is in every mode.
    TCoordDataList empty;
    for (int m : {0, 1, 2, 7}) {
        empty.Totalize(m);
        EXPECT_EQ(empty.CoordData().PosX, 0);
    }
}

TEST(CoordDataList, AppendFiveToSevenGivesTwelveInPlace) {
    TCoordDataList seven, five;
    for (int i = 0; i < 7; ++i)
        seven.Add(Pt(i, 0, 0, 0, 0, 0, false, "a"));
    for (int i = 0; i < 5; ++i)
        five.Add(Pt(100 + i, 0, 0, 0, 0, 0, false, "bb"));
    TMemoryStream s;
    seven.AppendToStream(s);
    const auto before = s.Bytes();
    five.AppendToStream(s);
    int32_t n = 0;
    std::memcpy(&n, s.Bytes().data(), 4);
    EXPECT_EQ(n, 12);
    // The old records stay where they were.
    EXPECT_TRUE(std::equal(before.begin() + 4, before.end(), s.Bytes().begin() + 4));
    TCoordDataList back;
    back.LoadFromStream(s);
    ASSERT_EQ(back.Count(), 12);
    EXPECT_EQ(back.Item(6).PosX, 6);
    EXPECT_EQ(back.Item(7).PosX, 100);
    EXPECT_EQ(back.Item(11).ClassID, "bb");
}

TEST(CoordDataList, TruncatedAndMutatedWorkFilesAreReadErrors) {
    TCoordDataList src;
    for (int i = 0; i < 4; ++i)
        src.Add(Pt(i, i, i, i, 0, 0, i % 2 == 0, i == 3 ? "last" : "c"));
    TMemoryStream full;
    src.AppendToStream(full);
    const auto bytes = full.Bytes();
    // Cut inside the class code field of the last record or earlier: error;
    // only a cut right after the last colour flag is a valid record end.
    const size_t lastFlagEnd = bytes.size() - 4 - 4;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<int64_t>(cut));
        TCoordDataList dst;
        dst.Add(Pt(9, 9, 9));
        if (cut == lastFlagEnd) {
            dst.LoadFromStream(s);
            EXPECT_EQ(dst.Count(), 4);
            EXPECT_EQ(dst.Item(3).ClassID, "");
            continue;
        }
        EXPECT_THROW(dst.LoadFromStream(s), EReadError) << cut;
        ASSERT_EQ(dst.Count(), 1) << "a failed read keeps the old points";
    }
    std::mt19937 rng(7);
    for (int t = 0; t < 2000; ++t) {
        auto m = bytes;
        for (int k = 0; k < 3; ++k)
            m[rng() % m.size()] = static_cast<uint8_t>(rng());
        TMemoryStream s;
        s.WriteBuffer(m.data(), static_cast<int64_t>(m.size()));
        TCoordDataList dst;
        try {
            dst.LoadFromStream(s);
            EXPECT_LE(dst.Count(), static_cast<int>((m.size() - 4) / 28));
        } catch (const EReadError&) {
        }
    }
}

TEST(PCDownSample, FileModeGivesTheSameTotalsAsMemory) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 20);
    struct P {
        double x, y, z;
    };
    std::vector<P> pts;
    for (int i = 0; i < 3000; ++i)
        pts.push_back({u(rng), u(rng), u(rng)});
    for (int mode : {0, 1, 2}) {
        TPCDownSample mem("m.las");
        mem.SetSize(0, 2.5);
        for (const auto& p : pts)
            mem.Process(p.x, p.y, p.z, 1, 2, 3, "2", false, true, nullptr, 0);
        mem.Totalize(mode);

        TPCDownSample file("f.las");
        file.SetSize(0, 2.5);
        file.SetMemoryLimit(10);
        for (const auto& p : pts)
            file.Process(p.x, p.y, p.z, 1, 2, 3, "2", true, true, nullptr, 0);
        EXPECT_LT(file.Count(), 10);
        file.Flush();
        EXPECT_EQ(file.Count(), 0);
        file.Totalize(mode); // every cell is empty in memory: nothing to total, no error
        ASSERT_EQ(file.CellCount(), mem.CellCount());
        for (int i = 0; i < mem.CellCount(); ++i) {
            const TRoundPos& key = mem.CellKey(i);
            TCoordDataList* fc = file.Find(key);
            ASSERT_NE(fc, nullptr);
            fc->LoadFromFile(key, file.Path());
            fc->Totalize(mode);
            const TCoordData& a = mem.Cell(i).CoordData();
            const TCoordData& b = fc->CoordData();
            EXPECT_EQ(a.PosX, b.PosX);
            EXPECT_EQ(a.PosY, b.PosY);
            EXPECT_EQ(a.PosZ, b.PosZ);
            EXPECT_EQ(a.ClassID, b.ClassID);
        }
    }
}

// The cells of a cloud as plain lists: every point of a key in arrival order.
struct TRefPoint {
    double x, y, z;
    uint8_t r, g, b;
    bool color;
    std::string cls;
};
using TRefCells = std::map<std::tuple<int, int, int, int>, std::vector<TRefPoint>>;

std::tuple<int, int, int, int> RefKey(const TRoundPos& k) {
    return {k.ID, k.X, k.Y, k.Z};
}

// The representative a mode gives, straight from the definition.
TCoordData RefTotal(const std::vector<TRefPoint>& p, int mode) {
    TCoordData d;
    auto take = [&](const TRefPoint& q) {
        d.PosX = q.x, d.PosY = q.y, d.PosZ = q.z, d.Red = q.r, d.Green = q.g, d.Blue = q.b, d.ClassID = q.cls;
    };
    const size_t n = p.size();
    if (mode == 0) {
        size_t best = 0;
        for (size_t i = 0; i < n; ++i)
            if (p[i].z > p[best].z)
                best = i;
        take(p[best]);
    } else if (mode == 1) {
        double sx = 0, sy = 0, sz = 0;
        uint64_t s[3] = {0, 0, 0}, nc = 0;
        std::vector<std::pair<std::string, int>> freq; // in the order first met
        for (const auto& q : p) {
            sx += q.x, sy += q.y, sz += q.z;
            if (q.color)
                s[0] += q.r, s[1] += q.g, s[2] += q.b, ++nc;
            auto it = std::find_if(freq.begin(), freq.end(), [&](const auto& f) { return f.first == q.cls; });
            if (it == freq.end())
                freq.emplace_back(q.cls, 1);
            else
                ++it->second;
        }
        d.PosX = sx / static_cast<double>(n), d.PosY = sy / static_cast<double>(n),
        d.PosZ = sz / static_cast<double>(n);
        if (nc) {
            uint8_t* c[3] = {&d.Red, &d.Green, &d.Blue};
            for (int k = 0; k < 3; ++k)
                *c[k] = static_cast<uint8_t>(std::floor(double(s[k]) / double(nc) + 0.5));
        }
        size_t best = 0;
        for (size_t i = 1; i < freq.size(); ++i)
            if (freq[i].second > freq[best].second)
                best = i;
        d.ClassID = freq[best].first;
    } else {
        take(p[n < 32 ? 0 : static_cast<size_t>((uint64_t(134775814) * n) >> 32)]);
    }
    return d;
}

// Bit for bit: signed zeros and NaN heights count.
void ExpectSame(const TCoordData& a, const TCoordData& b, const std::string& what) {
    EXPECT_EQ(std::bit_cast<uint64_t>(a.PosX), std::bit_cast<uint64_t>(b.PosX)) << what;
    EXPECT_EQ(std::bit_cast<uint64_t>(a.PosY), std::bit_cast<uint64_t>(b.PosY)) << what;
    EXPECT_EQ(std::bit_cast<uint64_t>(a.PosZ), std::bit_cast<uint64_t>(b.PosZ)) << what;
    EXPECT_EQ(a.Red, b.Red) << what;
    EXPECT_EQ(a.Green, b.Green) << what;
    EXPECT_EQ(a.Blue, b.Blue) << what;
    EXPECT_EQ(a.ExistColorData, b.ExistColorData) << what;
    EXPECT_EQ(a.ClassID, b.ClassID) << what;
}

// The second stage of a two-stage thinning takes the first stage's cells
// from memory when it wrote no work file, and from the files when it did:
// the representatives are the same, cell for cell in the same order, for
// every told mode, two groups of classes, points with and without colour.
TEST(PCDownSample, SecondStageFromMemoryEqualsTheOneThroughWorkFiles) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 12);
    struct P {
        double x, y, z;
        int r;
        std::string cls;
        bool color;
    };
    std::vector<P> pts;
    // A point without colour has none in range either (file mode reads the
    // flag from the range, memory takes the caller's).
    for (int i = 0; i < 4000; ++i)
        pts.push_back({u(rng), u(rng), u(rng), i % 5 != 0 ? int(rng() % 256) : 256,
                       i % 7 == 0 ? "6" : (i % 3 ? "2" : "9"), i % 5 != 0});
    auto group = [](const std::string& c) { return c == "6" ? 1 : 0; };
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        auto thin = [&](bool spill, TPCDownSample& second, int64_t& files) {
            TPCDownSample first(spill ? "f.las" : "m.las");
            for (int g = 0; g < 2; ++g) {
                first.SetSize(g, 2);
                second.SetSize(g, 0.5);
                second.SetTotalMode(g, mode);
            }
            if (spill)
                first.SetMemoryLimit(50);
            for (const P& p : pts)
                first.Process(p.x, p.y, p.z, p.r, 255 - p.r, 7, p.cls, spill, p.color, nullptr, group(p.cls));
            first.ThinCellsInto(second, group);
            files = first.FilesWritten();
            for (int i = 0; i < first.CellCount(); ++i)
                EXPECT_EQ(first.Cell(i).Count(), 0);
            EXPECT_EQ(first.Count(), 0);
        };
        TPCDownSample fromMemory("m2.las"), fromFiles("f2.las");
        int64_t memoryFiles = -1, workFiles = -1;
        thin(false, fromMemory, memoryFiles);
        thin(true, fromFiles, workFiles);
        EXPECT_EQ(memoryFiles, 0);
        EXPECT_GT(workFiles, 0);
        ASSERT_GT(fromMemory.CellCount(), 100);
        ASSERT_EQ(fromMemory.CellCount(), fromFiles.CellCount());
        for (int i = 0; i < fromMemory.CellCount(); ++i) {
            ASSERT_EQ(fromMemory.CellKey(i), fromFiles.CellKey(i)) << i;
            ExpectSame(fromMemory.Cell(i).CoordData(), fromFiles.Cell(i).CoordData(), std::to_string(i));
        }
    }
}

// The two-stage thinning as the definition gives it: each cell of the
// second stage totalled from its points in the order of the first stage's
// tiles (setting, X, Y, Z) and, within a tile, in the order they came; the
// cells made in the order their first points come so. Bit for bit, for each
// told mode, plan tiles and cubes, two groups of classes, points in scan
// lines forth, in scan lines back (a cell's later tiles met first) and
// scattered, with and without colour.
TEST(PCDownSample, TwoStagesTotalTheCellsInTheTilesOrder) {
    struct TCase {
        const char* Name;
        int Order; // 0 scan lines, 1 scan lines backwards, 2 scattered
        int Cubes; // the first stage's mode
        int Run;   // points a colour, flag and class go on for
    } cases[] = {{"scan lines, cubes", 0, 1, 1},
                 {"scan lines backwards, cubes", 1, 1, 1},
                 {"scattered, cubes", 2, 1, 1},
                 {"scan lines, plan tiles", 0, 0, 1},
                 {"scattered, plan tiles", 2, 0, 1},
                 {"scan lines, cubes, colours in runs", 0, 1, 517},
                 {"scattered, plan tiles, colours in runs", 2, 0, 4001},
                 {"scan lines backwards, cubes, one colour", 1, 1, 1 << 30}};
    const char* codes[] = {"2", "6", "9"};
    auto group = [](const std::string& c) { return c == "6" ? 1 : 0; };
    for (const TCase& c : cases)
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << c.Name << ", mode " << mode);
            std::mt19937_64 rng(5);
            std::uniform_real_distribution<double> u(0, 1);
            std::vector<TRefPoint> pts;
            const int n = 24000;
            for (int i = 0; i < n; ++i) {
                TRefPoint q;
                const int k = c.Order == 1 ? n - 1 - i : i;
                if (c.Order == 2) {
                    q.x = -7 + 14 * u(rng), q.y = -7 + 14 * u(rng);
                } else {
                    q.x = -7 + (k / 120) * 0.07 + 0.07 * u(rng);
                    q.y = -7 + (k % 120) * 0.12 + 0.12 * u(rng);
                }
                q.z = 3 * std::sin(q.x) + 2 * u(rng); // cells across the cubes' floors
                q.r = static_cast<uint8_t>(rng()), q.g = static_cast<uint8_t>(rng()),
                q.b = static_cast<uint8_t>(rng());
                q.color = rng() % 4 != 0;
                q.cls = codes[rng() % 3];
                if (i % c.Run != 0) {
                    const TRefPoint& last = pts.back();
                    q.r = last.r, q.g = last.g, q.b = last.b, q.color = last.color, q.cls = last.cls;
                }
                pts.push_back(q);
            }
            TPCDownSample first("o.las"), second("o2.las");
            for (int g = 0; g < 2; ++g) {
                first.SetSize(g, 2);
                first.SetMode(g, c.Cubes);
                second.SetSize(g, 0.5);
                second.SetTotalMode(g, mode);
            }
            for (const TRefPoint& q : pts)
                first.Process(q.x, q.y, q.z, q.r, q.g, q.b, q.cls, false, q.color, nullptr, group(q.cls));
            first.ThinCellsInto(second, group);
            // The points in the tiles' order, stable, then gathered by cell.
            std::vector<std::pair<std::tuple<int, int, int, int>, size_t>> order;
            for (size_t i = 0; i < pts.size(); ++i)
                order.emplace_back(RefKey(first.Key(pts[i].x, pts[i].y, pts[i].z, group(pts[i].cls))), i);
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            TRefCells cells;
            std::vector<std::tuple<int, int, int, int>> made;
            for (const auto& [tile, i] : order) {
                const TRefPoint& q = pts[i];
                auto& in = cells[RefKey(second.Key(q.x, q.y, q.z, group(q.cls)))];
                if (in.empty())
                    made.push_back(RefKey(second.Key(q.x, q.y, q.z, group(q.cls))));
                in.push_back(q);
            }
            ASSERT_EQ(second.CellCount(), static_cast<int>(made.size()));
            int shared = 0;
            for (int i = 0; i < second.CellCount(); ++i) {
                ASSERT_EQ(RefKey(second.CellKey(i)), made[static_cast<size_t>(i)]) << i;
                const std::vector<TRefPoint>& in = cells[made[static_cast<size_t>(i)]];
                TCoordData want = RefTotal(in, mode);
                // The colour flag: for the average whether any point had a
                // colour, else that of the first point equal to the chosen one.
                want.ExistColorData = false;
                for (const TRefPoint& q : in)
                    if (mode == 1 ? q.color
                                  : q.x == want.PosX && q.y == want.PosY && q.z == want.PosZ &&
                                        q.r == want.Red && q.g == want.Green && q.b == want.Blue) {
                        want.ExistColorData = q.color;
                        break;
                    }
                ExpectSame(second.Cell(i).CoordData(), want, std::to_string(i));
                std::set<std::tuple<int, int, int, int>> tiles;
                for (const TRefPoint& q : in)
                    tiles.insert(RefKey(first.Key(q.x, q.y, q.z, group(q.cls))));
                shared += tiles.size() > 1;
            }
            EXPECT_GT(shared, second.CellCount() / 4); // the order matters for many
        }
}

// A cell of the second stage that two tiles of the first share (0.5 m
// cells [0.75, 1.25) and [-1.25, -0.75) across the 2 m tiles' edges at
// x = 1 and x = -1, and one across y = 1) is totalled with the points of
// both tiles, in memory and through work files: the average of all its
// points, the highest of them, the kept point drawn from all of them.
TEST(PCDownSample, CellsSharedByTilesAreTotalledWithAllTheirPoints) {
    struct TCase {
        int Mode;
        double X, Y, Z; // of the cell's representative
    } cases[] = {{1, 1.0, 0.0, 2.0}, {0, 1.1, 0.0, 3.0}};
    for (bool files : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << files << " " << c.Mode);
            TPCDownSample first("s.las"), second("s2.las");
            first.SetSize(0, 2);
            second.SetSize(0, 0.5);
            second.SetTotalMode(0, c.Mode);
            if (files)
                first.SetMemoryLimit(1);
            // Each pair: one point each side of a tile edge, in one cell.
            const double pairs[3][2][3] = {
                {{0.9, 0, 1}, {1.1, 0, 3}}, {{-0.9, 0.1, 1}, {-1.1, 0.1, 3}}, {{0.1, 0.9, 1}, {0.1, 1.1, 3}}};
            for (const auto& pair : pairs)
                for (const auto& p : pair)
                    first.Process(p[0], p[1], p[2], 1, 2, 3, "2", files, true, nullptr, 0);
            first.ThinCellsInto(second, [](const std::string&) { return 0; });
            EXPECT_EQ(first.FilesWritten() > 0, files);
            ASSERT_EQ(second.CellCount(), 3);
            const TCoordDataList* cell = second.Find(TRoundPos{0, 2, 0, 0});
            ASSERT_NE(cell, nullptr);
            EXPECT_DOUBLE_EQ(cell->CoordData().PosX, c.X);
            EXPECT_DOUBLE_EQ(cell->CoordData().PosY, c.Y);
            EXPECT_DOUBLE_EQ(cell->CoordData().PosZ, c.Z);
            for (const TRoundPos& k : {TRoundPos{0, -2, 0, 0}, TRoundPos{0, 0, 2, 0}}) {
                const TCoordDataList* other = second.Find(k);
                ASSERT_NE(other, nullptr);
                EXPECT_DOUBLE_EQ(other->CoordData().PosZ, c.Z) << k.X << " " << k.Y;
            }
        }
    // The kept point is drawn by the count of all the cell's points: 40 in
    // one tile and 40 in the next give the draw of 80, as one tile would.
    for (bool files : {false, true}) {
        SCOPED_TRACE(files);
        auto kept = [files](bool split) {
            TPCDownSample first("k.las"), second("k2.las");
            first.SetSize(0, split ? 2 : 8);
            second.SetSize(0, 0.5);
            second.SetTotalMode(0, 2);
            if (files)
                first.SetMemoryLimit(1);
            for (int i = 0; i < 80; ++i)
                first.Process(i < 40 ? 0.8 + i * 0.001 : 1.01 + i * 0.001, 0, i, 1, 2, 3, "2", files, true,
                              nullptr, 0);
            first.ThinCellsInto(second, [](const std::string&) { return 0; });
            EXPECT_EQ(second.CellCount(), 1);
            return second.CellCount() == 1 ? second.Cell(0).CoordData().PosZ : -1.0;
        };
        EXPECT_EQ(kept(true), kept(false));
    }
    // A first stage told its mode keeps tallies, no tiles to hand over.
    TPCDownSample told("t.las"), second("t2.las");
    told.SetTotalMode(0, 1);
    told.Process(0.5, 0.5, 1, 1, 2, 3, "2", false, true, nullptr, 0);
    EXPECT_THROW(told.ThinCellsInto(second, [](const std::string&) { return 0; }), std::logic_error);
}

// Clouds in scan lines and scattered, plan columns and cubes, negative
// coordinates, cells from 1 to several hundred points (so that a cell's
// points span blocks of every size): each cell's points in order, and each
// mode's representative on a pool of 4, are those of the plain lists; in
// file mode with a small limit the work files and what stays in memory
// give the same points in the same order.
TEST(PCDownSample, CellsAndTotalsMatchPlainListsOfTheSamePoints) {
    struct Case {
        const char* name;
        int cubes;
        double size;
        bool scan;
        int run; // points a colour, flag and class go on for
    } cases[] = {{"scan lines, columns", 0, 0.75, true, 1},
                 {"scattered, columns", 0, 3.0, false, 1},
                 {"scattered, cubes", 1, 2.0, false, 1},
                 {"scan lines, cubes", 1, 1.5, true, 1},
                 // Cells whose points share all but their coordinates for a
                 // while (every count of them up to hundreds), then differ.
                 {"scan lines, columns, colours in runs", 0, 0.75, true, 733},
                 {"scattered, cubes, colours in runs", 1, 2.0, false, 2999},
                 {"scan lines, cubes, one colour", 1, 1.5, true, 1 << 30}};
    const char* codes[] = {"", "2", "6", "long class code beyond the short string"};
    TThreadPool pool(4);
    for (const Case& c : cases) {
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> u(-40, 40);
        std::vector<TRefPoint> pts;
        for (int i = 0; i < 20000; ++i) {
            TRefPoint q;
            if (c.scan) {
                q.x = -30 + (i / 300) * 0.05 + u(rng) * 0.001;
                q.y = -7 + (i % 300) * 0.05 + u(rng) * 0.001;
            } else {
                q.x = u(rng) * (i % 7 == 0 ? 1.0 : 0.1); // dense in the middle, sparse around
                q.y = u(rng) * (i % 5 == 0 ? 1.0 : 0.1);
            }
            q.z = u(rng) * 0.1;
            q.r = static_cast<uint8_t>(rng()), q.g = static_cast<uint8_t>(rng()),
            q.b = static_cast<uint8_t>(rng());
            q.color = rng() % 3 != 0;
            q.cls = codes[rng() % 4];
            if (i % c.run != 0) {
                const TRefPoint& last = pts.back();
                q.r = last.r, q.g = last.g, q.b = last.b, q.color = last.color, q.cls = last.cls;
            }
            pts.push_back(q);
        }
        TRefCells ref;
        std::vector<std::tuple<int, int, int, int>> order;
        auto fill = [&](TPCDownSample& ds, int64_t fileFrom) {
            ds.SetMode(0, c.cubes);
            ds.SetSize(0, c.size);
            for (size_t i = 0; i < pts.size(); ++i) {
                const TRefPoint& q = pts[i];
                ds.Process(q.x, q.y, q.z, q.r, q.g, q.b, q.cls, static_cast<int64_t>(i) >= fileFrom, q.color,
                           nullptr, 0);
            }
        };
        {
            TPCDownSample mem("eq.las");
            fill(mem, std::numeric_limits<int64_t>::max());
            for (int i = 0; i < mem.CellCount(); ++i)
                order.push_back(RefKey(mem.CellKey(i)));
            for (const auto& q : pts)
                ref[RefKey(mem.Key(q.x, q.y, q.z, 0))].push_back(q);
            ASSERT_EQ(static_cast<size_t>(mem.CellCount()), ref.size()) << c.name;
            size_t big = 0;
            for (int i = 0; i < mem.CellCount(); ++i) {
                const auto& want = ref[RefKey(mem.CellKey(i))];
                const std::vector<TCoordRec> got = mem.Cell(i).List();
                ASSERT_EQ(got.size(), want.size()) << c.name;
                big = std::max(big, got.size());
                for (size_t k = 0; k < got.size(); ++k) {
                    ASSERT_EQ(got[k].X, want[k].x) << c.name;
                    ASSERT_EQ(got[k].Z, want[k].z) << c.name;
                    ASSERT_EQ(got[k].HasColor, want[k].color ? 1 : 0) << c.name;
                    ASSERT_EQ(mem.Codes()->Code(got[k].ClassIdx), want[k].cls) << c.name;
                }
                if (!want.empty()) {
                    EXPECT_EQ(mem.Cell(i).Item(static_cast<int>(want.size()) - 1).PosY, want.back().y);
                }
            }
            if (c.scan) {
                EXPECT_GT(big, 124u) << c.name; // past the fifth block
            }
        }
        // Cells are made in the order their first point came.
        std::vector<std::tuple<int, int, int, int>> firstMet;
        for (const auto& q : pts) {
            TPCDownSample probe("k.las");
            probe.SetMode(0, c.cubes);
            probe.SetSize(0, c.size);
            const auto k = RefKey(probe.Key(q.x, q.y, q.z, 0));
            if (std::find(firstMet.begin(), firstMet.end(), k) == firstMet.end())
                firstMet.push_back(k);
            if (firstMet.size() > 50)
                break;
        }
        EXPECT_TRUE(std::equal(firstMet.begin(), firstMet.end(), order.begin())) << c.name;
        for (int mode : {0, 1, 2}) {
            TPCDownSample mem("eq.las");
            fill(mem, std::numeric_limits<int64_t>::max());
            ParallelFor(1, 1, &pool, [&](int64_t) { mem.Totalize(mode); });
            EXPECT_EQ(mem.Count(), 0);
            for (int i = 0; i < mem.CellCount(); ++i) {
                EXPECT_EQ(mem.Cell(i).Count(), 0);
                ExpectSame(mem.Cell(i).CoordData(), RefTotal(ref[RefKey(mem.CellKey(i))], mode),
                           std::string(c.name) + " mode " + std::to_string(mode));
            }
        }
        // File mode from the middle on, with a limit that spills often.
        TPCDownSample file("eqf.las");
        file.SetMemoryLimit(700);
        fill(file, static_cast<int64_t>(pts.size() / 2));
        EXPECT_LT(file.Count(), 700);
        EXPECT_GT(file.FilesWritten(), 0);
        for (int i = 0; i < file.CellCount(); ++i) {
            const TRoundPos& key = file.CellKey(i);
            std::vector<TCoordRec> all;
            if (fs::exists(key.FileName(file.Path()))) {
                TCoordDataList disk;
                disk.LoadFromFile(key, file.Path());
                for (int k = 0; k < disk.Count(); ++k) {
                    const TCoordData d = disk.Item(k);
                    all.push_back({d.PosX, d.PosY, d.PosZ, d.Red, d.Green, d.Blue, 0, 0});
                }
            }
            for (const TCoordRec& r : file.Cell(i).List())
                all.push_back(r);
            const auto& want = ref[RefKey(key)];
            ASSERT_EQ(all.size(), want.size()) << c.name;
            for (size_t k = 0; k < all.size(); ++k) {
                ASSERT_EQ(all[k].X, want[k].x) << c.name << " point " << k;
                ASSERT_EQ(all[k].Y, want[k].y) << c.name << " point " << k;
            }
        }
    }
}

// The colour flag the point plot gave a cell from its kept points: for the
// average whether any point had a colour, for a chosen point whether the
// first point equal to the representative had one.
bool RefColourFlag(const std::vector<TCoordRec>& recs, const TCoordData& rep, int mode) {
    if (mode == 1)
        return std::any_of(recs.begin(), recs.end(), [](const TCoordRec& r) { return r.HasColor != 0; });
    for (const TCoordRec& r : recs)
        if (r.X == rep.PosX && r.Y == rep.PosY && r.Z == rep.PosZ && r.R == rep.Red && r.G == rep.Green &&
            r.B == rep.Blue)
            return r.HasColor != 0;
    return false;
}

// The point plot's second stage with each group's mode told ahead (cells
// keep tallies) gives the representatives and colour flags that totalling
// the kept points of the same cells gave: points come in batches (the
// tiles), the new cells of each batch are totalled and emptied, and later
// points of a cell so totalled leave it as it was. The clouds mix cells of
// one class with cells of several (ties too), coloured and colourless
// points, repeated points whose flags differ, NaN heights, signed zeros and
// cells from one point to hundreds.
TEST(PCDownSample, ToldModesGiveTheTotalsOfTheKeptPoints) {
    struct Case {
        const char* name;
        int mode;
        bool scan;   // scan lines, else scattered
        int classes; // codes drawn from the first n
    } cases[] = {{"average, scan lines, one class", 1, true, 1},
                 {"average, scattered, four classes", 1, false, 4},
                 {"average, scan lines, two classes", 1, true, 2},
                 {"highest, scan lines, one class", 0, true, 1},
                 {"highest, scattered, four classes", 0, false, 4},
                 {"kept point, scattered, four classes", 2, false, 4}};
    const char* codes[] = {"2", "6", "", "long class code beyond the short string"};
    for (const Case& c : cases) {
        std::mt19937_64 rng(23);
        std::uniform_real_distribution<double> u(-30, 30);
        std::vector<TRefPoint> pts;
        for (int i = 0; i < 30000; ++i) {
            TRefPoint q;
            if (c.scan) {
                q.x = -20 + (i / 400) * 0.05 + u(rng) * 0.001;
                q.y = -10 + (i % 400) * 0.05 + u(rng) * 0.001;
            } else {
                q.x = u(rng) * (i % 7 == 0 ? 1.0 : 0.1);
                q.y = u(rng) * (i % 5 == 0 ? 1.0 : 0.1);
            }
            q.z = std::floor(u(rng) * 4) / 4; // repeated heights: ties for the highest
            q.r = static_cast<uint8_t>(rng()), q.g = static_cast<uint8_t>(rng()),
            q.b = static_cast<uint8_t>(rng());
            q.color = rng() % 3 != 0;
            q.cls = codes[rng() % static_cast<uint64_t>(c.classes)];
            if (i % 997 == 0)
                q.z = std::nan("");
            if (i % 1009 == 0)
                q.x = -0.0, q.y = -0.0, q.z = -0.0;
            if (i % 13 == 0 && i > 0) { // the point before once more, its colour flag turned
                q = pts.back();
                q.color = !q.color;
            }
            if (q.y < -8) // cells without a coloured point
                q.color = false;
            pts.push_back(q);
        }
        auto run = [&](bool told) {
            auto ds = std::make_unique<TPCDownSample>("told.las");
            for (int g = 0; g < 2; ++g) {
                ds->SetSize(g, g ? 0.75 : 1.5);
                if (told)
                    ds->SetTotalMode(g, c.mode);
            }
            EXPECT_EQ(ds->TotalMode(0), told ? c.mode : -1);
            std::vector<TCoordDataList*> fresh;
            for (size_t i = 0; i < pts.size(); ++i) {
                const TRefPoint& q = pts[i];
                ds->Process(q.x, q.y, q.z, q.r, q.g, q.b, q.cls, false, q.color, &fresh,
                            q.cls == "2" ? 0 : 1);
                if (i % 4000 != 3999 && i + 1 != pts.size())
                    continue;
                if (told) {
                    for (const TCoordDataList* f : fresh)
                        EXPECT_EQ(f->Told(), c.mode != 2) << c.name;
                    ds->TotalizeCells(fresh);
                } else {
                    for (TCoordDataList* f : fresh) { // as the point plot did
                        const std::vector<TCoordRec> recs = f->List();
                        f->Totalize(c.mode);
                        f->CoordData().ExistColorData = RefColourFlag(recs, f->CoordData(), c.mode);
                        f->FreePoints();
                    }
                }
                fresh.clear();
            }
            return ds;
        };
        const auto told = run(true), kept = run(false);
        ASSERT_EQ(told->CellCount(), kept->CellCount()) << c.name;
        int coloured = 0, several = 0;
        for (int i = 0; i < told->CellCount(); ++i) {
            ASSERT_EQ(told->CellKey(i), kept->CellKey(i)) << c.name;
            ExpectSame(told->Cell(i).CoordData(), kept->Cell(i).CoordData(),
                       std::string(c.name) + " cell " + std::to_string(i));
            coloured += told->Cell(i).CoordData().ExistColorData;
        }
        // Every part of the fixture is met.
        std::map<std::tuple<int, int, int, int>, std::set<std::string>> classesOf;
        for (const auto& q : pts)
            classesOf[RefKey(told->Key(q.x, q.y, q.z, q.cls == "2" ? 0 : 1))].insert(q.cls);
        for (const auto& [k, cls] : classesOf)
            several += cls.size() > 1;
        EXPECT_GT(coloured, 0) << c.name;
        EXPECT_LT(coloured, told->CellCount()) << c.name;
        if (c.classes > 2) {
            EXPECT_GT(several, 10) << c.name;
        }
    }
}

// A tile's points in one call are those of Process point by point with each
// point's own colour flag and its class's group: the same cells in the same
// order, the same new cells, the same points in each (so the same class
// codes) and, totalled, the same representatives; for plan cells by a
// factor and by a division, cubes, cell indices at the end of Int32, and
// a point beyond it, which raises as it does in Process.
TEST(PCDownSample, ListedPointsAreThoseProcessedOneByOne) {
    struct Case {
        const char* name;
        double size;
        int cubes;
        int told; // -1: points kept
    } cases[] = {{"factor, columns, kept", 0.5, 0, -1},
                 {"division, columns, kept", 0.3, 0, -1},
                 {"division, cubes, kept", 1.7, 1, -1},
                 {"factor, columns, average", 0.5, 0, 1},
                 {"division, cubes, highest", 0.3, 1, 0}};
    const char* codes[] = {"2", "6", "", "5"};
    auto group = [](const std::string& c) { return c == "2" ? 0 : 1; };
    for (const Case& c : cases) {
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> u(-3, 3);
        TCoordDataList tile;
        for (int i = 0; i < 6000; ++i) {
            TCoordData d =
                Pt(u(rng) * (i % 9 == 0 ? 10 : 1), (i / 60) * 0.02 + u(rng) * 0.01, u(rng),
                   static_cast<int>(rng() % 256), 7, 9, rng() % 4 != 0, codes[(i / 50 + rng() % 2) % 4]);
            if (i == 100 || i == 101) { // the lowest cell index of Int32 (a truncation to -2^31)
                d.PosX = (-2147483648.0 + 0.25) * c.size;
                d.ClassID = "2";
            }
            tile.Add(d);
        }
        auto setUp = [&](TPCDownSample& ds) {
            for (int g = 0; g < 2; ++g) {
                ds.SetSize(g, c.size * (g + 1));
                ds.SetMode(g, c.cubes);
                ds.SetTotalMode(g, c.told);
            }
        };
        TPCDownSample listed("listed.las"), single("single.las");
        setUp(listed);
        setUp(single);
        std::vector<TCoordDataList*> freshL, freshS;
        listed.ProcessList(tile, group, &freshL);
        for (int j = 0; j < tile.Count(); ++j) {
            const TCoordData d = tile.Item(j);
            single.Process(d.PosX, d.PosY, d.PosZ, d.Red, d.Green, d.Blue, d.ClassID, false, d.ExistColorData,
                           &freshS, group(d.ClassID));
        }
        ASSERT_EQ(listed.CellCount(), single.CellCount()) << c.name;
        EXPECT_EQ(listed.Count(), single.Count()) << c.name;
        ASSERT_EQ(freshL.size(), freshS.size()) << c.name;
        bool edge = false;
        for (int i = 0; i < listed.CellCount(); ++i) {
            ASSERT_EQ(listed.CellKey(i), single.CellKey(i)) << c.name << " cell " << i;
            EXPECT_EQ(freshL[static_cast<size_t>(i)], &listed.Cell(i)) << c.name;
            edge |= listed.CellKey(i).X == std::numeric_limits<int32_t>::min();
            EXPECT_EQ(listed.Cell(i).Count(), single.Cell(i).Count()) << c.name;
            if (c.told >= 0)
                continue;
            const std::vector<TCoordRec> a = listed.Cell(i).List(), b = single.Cell(i).List();
            ASSERT_EQ(a.size(), b.size()) << c.name;
            for (size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(std::memcmp(&a[k], &b[k], offsetof(TCoordRec, ClassIdx)), 0) << c.name;
                EXPECT_EQ(listed.Codes()->Code(a[k].ClassIdx), single.Codes()->Code(b[k].ClassIdx)) << c.name;
            }
        }
        EXPECT_TRUE(edge) << c.name;
        if (c.told >= 0) {
            listed.TotalizeCells(freshL);
            single.TotalizeCells(freshS);
            for (int i = 0; i < listed.CellCount(); ++i)
                ExpectSame(listed.Cell(i).CoordData(), single.Cell(i).CoordData(), c.name);
        }
        // A point whose cell index lies beyond Int32: the error of Process.
        TCoordDataList far;
        far.Add(Pt(1e12, 0, 0, 0, 0, 0, false, "2"));
        TPCDownSample bad("bad.las");
        setUp(bad);
        EXPECT_THROW(bad.ProcessList(far, group, nullptr), ERangeError) << c.name;
        EXPECT_THROW(bad.Process(1e12, 0, 0, 0, 0, 0, "2", false, false, nullptr, 0), ERangeError) << c.name;
    }
}

// Scan lines cross each cell in several points one after another, with the
// class and the colour flag changing within such runs, cells first met with
// another class of their setting, cells met again by a later line and
// again after their totalling; coordinates far from the origin, so that
// every sum rounds: the cells' counts and averages of ProcessList are bit
// for bit those of Process point by point.
TEST(PCDownSample, ListedScanLinesThroughToldCellsAreThosePointByPoint) {
    struct Case {
        const char* name;
        double size;
        int cubes;
        int told[2];
    } cases[] = {{"factor, columns, average", 0.5, 0, {1, 1}},
                 {"division, cubes, average", 0.3, 1, {1, 1}},
                 {"division, columns, average and highest", 0.7, 0, {1, 0}}};
    const char* codes[] = {"2", "5", "6"};
    auto group = [](const std::string& c) { return c == "6" ? 1 : 0; };
    for (const Case& c : cases) {
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> u(0, 1);
        // A line along Y, points 0.05 apart: a few points to a cell.
        auto line = [&](TCoordDataList& tile, double x0, int n) {
            for (int i = 0; i < n; ++i) {
                const int k = static_cast<int>(rng() % 16);
                tile.Add(Pt(1e6 + x0 + u(rng) * 0.01, 3e6 + i * 0.05 + u(rng) * 0.01,
                            100 + i * 0.004 + u(rng) * 0.01, k * 16, 255 - k, k, k % 3 != 0,
                            codes[k < 12   ? 0
                                  : k < 15 ? 1
                                           : 2]));
            }
        };
        TCoordDataList first, again;
        for (int j = 0; j < 8; ++j)
            line(first, j * 0.11, 300);
        line(again, 0.3, 300);
        TPCDownSample listed("listed.las"), single("single.las");
        for (TPCDownSample* ds : {&listed, &single})
            for (int g = 0; g < 2; ++g) {
                ds->SetSize(g, c.size * (g + 1));
                ds->SetMode(g, c.cubes);
                ds->SetTotalMode(g, c.told[g]);
            }
        auto feed = [&](const TCoordDataList& tile) {
            std::vector<TCoordDataList*> freshL, freshS;
            listed.ProcessList(tile, group, &freshL);
            for (int j = 0; j < tile.Count(); ++j) {
                const TCoordData d = tile.Item(j);
                single.Process(d.PosX, d.PosY, d.PosZ, d.Red, d.Green, d.Blue, d.ClassID, false,
                               d.ExistColorData, &freshS, group(d.ClassID));
            }
            ASSERT_EQ(freshL.size(), freshS.size()) << c.name;
        };
        auto compare = [&](const std::string& what) {
            ASSERT_EQ(listed.CellCount(), single.CellCount()) << what;
            std::vector<TCoordDataList*> allL, allS;
            for (int i = 0; i < listed.CellCount(); ++i) {
                ASSERT_EQ(listed.CellKey(i), single.CellKey(i)) << what << " cell " << i;
                ASSERT_EQ(listed.Cell(i).Count(), single.Cell(i).Count()) << what << " cell " << i;
                allL.push_back(&listed.Cell(i));
                allS.push_back(&single.Cell(i));
            }
            listed.TotalizeCells(allL);
            single.TotalizeCells(allS);
            for (int i = 0; i < listed.CellCount(); ++i)
                ExpectSame(listed.Cell(i).CoordData(), single.Cell(i).CoordData(),
                           what + " cell " + std::to_string(i));
        };
        feed(first);
        feed(again);
        int runs = 0; // cells met by the same setting in consecutive points
        for (int j = 1; j < first.Count(); ++j) {
            const TCoordData p = first.Item(j - 1), q = first.Item(j);
            runs += group(p.ClassID) == group(q.ClassID) &&
                    listed.Key(p.PosX, p.PosY, p.PosZ, group(p.ClassID)) ==
                        listed.Key(q.PosX, q.PosY, q.PosZ, group(q.ClassID));
        }
        EXPECT_GT(runs, first.Count() / 2) << c.name;
        compare(std::string(c.name) + ", two lines over the same cells");
        feed(first); // the totalled cells take new tallies
        compare(std::string(c.name) + ", after the totalling");
    }
}

// Scan lines whose points step over cell edges by a few units of the last
// place, in X and in Y, at negative, small and large indices and at the
// lowest index of Int32, so that consecutive points lie just inside and
// just outside a cell: ProcessList puts each in the cell Process does (the
// same counts and averages, bit for bit), for sizes whose scale is a factor
// and sizes divided by.
TEST(PCDownSample, ListedPointsAtCellEdgesGoWhereProcessPutsThem) {
    const double sizes[] = {0.5, 0.125, 0.3, 0.7};
    const double edges[] = {-3, 0, 1, 7, 40000, -2147483648.0 + 1};
    for (const double size : sizes) {
        const std::string name = "size " + std::to_string(size);
        TCoordDataList tile;
        int k = 0;
        auto add = [&](double x, double y) {
            tile.Add(Pt(x, y, k * 0.01, k % 256, 3, 5, k % 5 != 0, "2"));
            ++k;
        };
        for (const double e : edges) {
            const double at = (e - 0.5) * size; // floor(at / size + 0.5) changes near here
            const double inside = (e + 0.25) * size;
            for (int across = 0; across < 2; ++across) {
                // Up to the edge and over it, then back and forth over it.
                double v = at;
                for (int j = 0; j < 6; ++j)
                    v = std::nextafter(v, -INFINITY);
                std::vector<double> steps;
                for (int j = 0; j < 12; ++j, v = std::nextafter(v, INFINITY))
                    steps.push_back(v);
                for (int j = 0; j < 12; ++j)
                    steps.push_back(steps[static_cast<size_t>(j % 2 == 0 ? 4 + j / 2 : 7 - j / 2)]);
                for (const double w : steps)
                    across == 0 ? add(w, inside) : add(inside, w);
            }
        }
        TPCDownSample listed("listed.las"), single("single.las");
        for (TPCDownSample* ds : {&listed, &single}) {
            ds->SetSize(0, size);
            ds->SetTotalMode(0, 1);
        }
        std::vector<TCoordDataList*> freshL, freshS;
        listed.ProcessList(
            tile, [](const std::string&) { return 0; }, &freshL);
        for (int j = 0; j < tile.Count(); ++j) {
            const TCoordData d = tile.Item(j);
            single.Process(d.PosX, d.PosY, d.PosZ, d.Red, d.Green, d.Blue, d.ClassID, false, d.ExistColorData,
                           &freshS, 0);
        }
        ASSERT_EQ(listed.CellCount(), single.CellCount()) << name;
        ASSERT_EQ(freshL.size(), freshS.size()) << name;
        // Each edge splits its points between two cells in X and two in Y.
        EXPECT_GE(listed.CellCount(), 3 * static_cast<int>(std::size(edges))) << name;
        for (int i = 0; i < listed.CellCount(); ++i) {
            ASSERT_EQ(listed.CellKey(i), single.CellKey(i)) << name << " cell " << i;
            ASSERT_EQ(listed.Cell(i).Count(), single.Cell(i).Count()) << name << " cell " << i;
        }
        listed.TotalizeCells(freshL);
        single.TotalizeCells(freshS);
        for (int i = 0; i < listed.CellCount(); ++i)
            ExpectSame(listed.Cell(i).CoordData(), single.Cell(i).CoordData(),
                       name + " cell " + std::to_string(i));
    }
}

// A mode is told before the setting's first point; cells told it keep no
// points to list, spill or total in another mode; mode 2 keeps them.
TEST(PCDownSample, ToldCellsKeepNoPoints) {
    TPCDownSample ds("told.las");
    ds.SetTotalMode(0, 1);
    ds.SetTotalMode(1, 2);
    ds.Process(0.1, 0.1, 1, 1, 2, 3, "2", false, true, nullptr, 0);
    ds.Process(0.2, 0.1, 3, 1, 2, 3, "2", false, true, nullptr, 0);
    ds.Process(0.1, 0.1, 1, 1, 2, 3, "2", false, true, nullptr, 1);
    EXPECT_THROW(ds.SetTotalMode(0, 0), ERangeError);
    EXPECT_THROW(ds.SetTotalMode(1, 1), ERangeError);
    ds.SetTotalMode(0, 1); // the same mode again is no change
    EXPECT_THROW(ds.Process(0.1, 0.1, 1, 1, 2, 3, "2", true, true, nullptr, 0), ERangeError);
    ds.Process(0.1, 0.1, 1, 1, 2, 3, "2", true, true, nullptr, 1); // the other setting may spill
    ASSERT_EQ(ds.CellCount(), 2);
    TCoordDataList& avg = ds.Cell(0);
    EXPECT_TRUE(avg.Told());
    EXPECT_FALSE(ds.Cell(1).Told());
    EXPECT_EQ(avg.Count(), 2);
    EXPECT_EQ(ds.Count(), 2); // the kept points only
    EXPECT_THROW(avg.List(), std::logic_error);
    EXPECT_THROW(avg.Item(0), std::logic_error);
    EXPECT_THROW(avg.Totalize(0), std::logic_error);
    avg.Totalize(7); // an unknown mode leaves it as it was
    ds.Flush();      // the kept cell goes to its file, the tally stays
    EXPECT_EQ(ds.Cell(1).Count(), 0);
    EXPECT_EQ(avg.Count(), 2);
    ds.Totalize(1);
    EXPECT_EQ(avg.CoordData().PosZ, 2);
    EXPECT_EQ(avg.Count(), 0);
}

// The point memory of a finished down-sampler is kept for the next one,
// while another is alive and after the last one went, and still holds the
// old points: a cloud grouped on it gives exactly the cells of the same
// cloud on fresh memory; the memory kept is bounded and given back on
// request.
TEST(PCDownSample, SparePointMemoryIsReusedAndGivenBack) {
    TPCDownSample::ReleaseSpareMemory();
    EXPECT_EQ(TPCDownSample::SpareMemoryBytes(), 0);
    {
        TPCDownSample alone("alone.las");
        alone.SetSize(0, 0.5);
        for (int i = 0; i < 300000; ++i)
            alone.Process(i * 1e-4, 0, 0, 1, 2, 3, "2", false, true, nullptr, 0);
    }
    EXPECT_GT(TPCDownSample::SpareMemoryBytes(), 0)
        << "the last down-sampler keeps its points' memory for the next thinning";
    TPCDownSample::ReleaseSpareMemory();
    EXPECT_EQ(TPCDownSample::SpareMemoryBytes(), 0);
    auto holder = std::make_unique<TPCDownSample>("holder.las");
    auto group = [](uint64_t seed, int n) {
        auto ds = std::make_unique<TPCDownSample>("spare.las");
        ds->SetSize(0, 0.5);
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(0, 60);
        for (int i = 0; i < n; ++i) {
            const double x = u(rng), y = u(rng) * 0.3;
            ds->Process(x, y, u(rng), static_cast<int64_t>(rng() % 256), 7, 9, i % 3 ? "2" : "5", false, true,
                        nullptr, 0);
        }
        std::vector<std::vector<TCoordRec>> cells;
        for (int i = 0; i < ds->CellCount(); ++i)
            cells.push_back(ds->Cell(i).List());
        return std::make_pair(std::move(ds), std::move(cells));
    };
    auto same = [](const std::vector<std::vector<TCoordRec>>& a,
                   const std::vector<std::vector<TCoordRec>>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].size() != b[i].size())
                return false;
            for (size_t k = 0; k < a[i].size(); ++k)
                if (std::memcmp(&a[i][k], &b[i][k], sizeof(TCoordRec)) != 0)
                    return false;
        }
        return true;
    };
    auto fresh = group(1, 400000); // about 6 slabs of 2 MiB
    fresh.first.reset();
    const int64_t kept = TPCDownSample::SpareMemoryBytes();
    EXPECT_GE(kept, int64_t(400000) * static_cast<int64_t>(sizeof(TCoordRec)));
    group(2, 500000).first.reset(); // other points over the same memory
    EXPECT_LE(TPCDownSample::SpareMemoryBytes(), int64_t(512) << 20);
    auto again = group(1, 400000);
    EXPECT_TRUE(same(fresh.second, again.second));
    // Totalling empties the pool into the spares; points after it take them back.
    again.first->Totalize(0);
    for (int i = 0; i < 1000; ++i)
        again.first->Process(1.0 + i * 0.001, 0.1, i, 1, 2, 3, "2", false, true, nullptr, 0);
    int64_t total = 0;
    double zsum = 0;
    for (int i = 0; i < again.first->CellCount(); ++i)
        for (const TCoordRec& r : again.first->Cell(i).List())
            ++total, zsum += r.Z;
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(zsum, 999.0 * 1000 / 2);
    again.first.reset();
    EXPECT_GT(TPCDownSample::SpareMemoryBytes(), 0);
    holder.reset();
    const int64_t left = TPCDownSample::SpareMemoryBytes();
    EXPECT_GT(left, 0);
    EXPECT_LE(left, int64_t(1024) << 20);
    // A grouping after the last down-sampler went, on what it left.
    auto later = group(1, 400000);
    EXPECT_TRUE(same(fresh.second, later.second));
    later.first.reset();
    TPCDownSample::ReleaseSpareMemory();
    EXPECT_EQ(TPCDownSample::SpareMemoryBytes(), 0);
}

// The cell store and the representatives of a finished thinning to the
// averages are kept for the next one, while another down-sampler is alive
// and after the last one went: the same points thinned on them give bit for
// bit the cells and averages they gave on fresh memory, also after other
// points went over it; the blocks go back on request.
TEST(PCDownSample, KeptCellAndRepresentativeBlocksGiveTheSameAverages) {
    TPCDownSample::ReleaseSpareMemory();
    auto holder = std::make_unique<TPCDownSample>("holder.las");
    auto thin = [](uint64_t seed) {
        TCoordDataList tile;
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < 120000; ++i) // 40000 cells: chunks and arrays of megabytes
            tile.Add(Pt((i / 3 % 200) + u(rng), (i / 600) + u(rng), u(rng) * 9, static_cast<int>(rng() % 256),
                        3, 4, i % 5 != 0, i % 7 ? "2" : "9"));
        auto ds = std::make_unique<TPCDownSample>("blocks.las");
        ds->SetSize(0, 1.0);
        ds->SetTotalMode(0, 1);
        std::vector<TCoordDataList*> fresh;
        ds->ProcessList(
            tile, [](const std::string&) { return 0; }, &fresh);
        ds->TotalizeCells(fresh);
        std::vector<std::pair<TRoundPos, TCoordData>> cells;
        for (int i = 0; i < ds->CellCount(); ++i)
            cells.emplace_back(ds->CellKey(i), ds->Cell(i).CoordData());
        return cells;
    };
    const auto fresh = thin(1);
    ASSERT_GT(fresh.size(), 30000u);
    const int64_t kept = TPCDownSample::SpareMemoryBytes();
    EXPECT_GE(kept, static_cast<int64_t>(fresh.size() * (sizeof(TCoordDataList) + sizeof(TCoordData))));
    thin(2); // other points over the same memory
    EXPECT_EQ(TPCDownSample::SpareMemoryBytes(), kept) << "the blocks are taken and given back";
    const auto again = thin(1);
    ASSERT_EQ(again.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(again[i].first, fresh[i].first) << i;
        ExpectSame(again[i].second, fresh[i].second, "cell " + std::to_string(i));
    }
    TPCDownSample::ReleaseSpareMemory();
    EXPECT_EQ(TPCDownSample::SpareMemoryBytes(), 0);
    thin(3);
    EXPECT_GT(TPCDownSample::SpareMemoryBytes(), 0);
    holder.reset();
    EXPECT_GT(TPCDownSample::SpareMemoryBytes(), 0)
        << "the last down-sampler keeps them for the next thinning";
    const auto later = thin(1);
    ASSERT_EQ(later.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ(later[i].first, fresh[i].first) << i;
        ExpectSame(later[i].second, fresh[i].second, "cell " + std::to_string(i));
    }
    TPCDownSample::ReleaseSpareMemory();
    EXPECT_EQ(TPCDownSample::SpareMemoryBytes(), 0);
}

// A cell's representative, read before any totalling (from many threads at
// once), is one object that the totalling then fills; cells spread over
// many chunks of the cell store are all found under their keys.
TEST(PCDownSample, RepresentativesAndCellsStayWhereTheyWereFirstMet) {
    TPCDownSample ds("reps.las");
    ds.SetSize(0, 1.0);
    const int kCells = 20000; // several chunks of cells
    for (int i = 0; i < kCells; ++i)
        for (int k = 0; k < 3; ++k)
            ds.Process(i, 0, k * 10 + (i % 7), 1, 2, 3, "2", false, true, nullptr, 0);
    ASSERT_EQ(ds.CellCount(), kCells);
    for (int i = 0; i < kCells; ++i) {
        ASSERT_EQ(ds.Find(ds.CellKey(i)), &ds.Cell(i)) << i;
        ASSERT_EQ(ds.CellKey(i).X, i);
        ASSERT_EQ(ds.Cell(i).Count(), 3);
    }
    const TCoordDataList& first = ds.Cell(5);
    std::vector<const TCoordData*> seen(64);
    TThreadPool pool(4);
    ParallelFor(64, 1, &pool, [&](int64_t i) { seen[static_cast<size_t>(i)] = &first.CoordData(); });
    for (const TCoordData* p : seen)
        ASSERT_EQ(p, seen[0]);
    EXPECT_EQ(seen[0]->PosZ, 0);
    ds.Totalize(0);
    EXPECT_EQ(seen[0]->PosZ, 25); // the same object now holds the highest point
    EXPECT_EQ(&ds.Cell(5).CoordData(), seen[0]);
    EXPECT_EQ(ds.Cell(kCells - 1).CoordData().PosZ, 20 + (kCells - 1) % 7);
    // Points after the totalling go to the same cells; totalled again, the
    // representatives follow them.
    ds.Process(5, 0, 99, 1, 2, 3, "2", false, true, nullptr, 0);
    ds.Process(kCells - 1, 0, 98, 1, 2, 3, "2", false, true, nullptr, 0);
    ds.Totalize(0);
    EXPECT_EQ(seen[0]->PosZ, 99);
    EXPECT_EQ(ds.Cell(kCells - 1).CoordData().PosZ, 98);
    EXPECT_EQ(ds.Cell(0).CoordData().PosZ, 20); // not met again: kept
}

TEST(PCDownSample, TheFullestCellSpillsAtTheLimit) {
    // Cells 0, 1, 2 get 5, 3 and 2 points; the tenth point reaches the limit.
    // The first points come outside file mode, so the counts kept for
    // finding the fullest cell must take them in when file mode starts.
    for (int fileFrom : {0, 4, 9}) {
        TPCDownSample ds("full.las");
        ds.SetMemoryLimit(10);
        const double xs[] = {0, 1, 0, 2, 1, 0, 2, 1, 0, 0};
        for (int i = 0; i < 10; ++i)
            ds.Process(xs[i], 0, 0, 1, 1, 1, "", i >= fileFrom, true, nullptr, 0);
        ASSERT_EQ(ds.CellCount(), 3);
        EXPECT_EQ(ds.FilesWritten(), 1) << fileFrom;
        EXPECT_TRUE(fs::exists(ds.CellKey(0).FileName(ds.Path()))) << fileFrom;
        EXPECT_EQ(ds.Cell(0).Count(), 0);
        EXPECT_EQ(ds.Cell(1).Count(), 3);
        EXPECT_EQ(ds.Count(), 5);
        // Five more in cell 2 reach the limit again with cell 2 the fullest (7).
        for (int i = 0; i < 5; ++i)
            ds.Process(2, 0, 0, 1, 1, 1, "", true, true, nullptr, 0);
        EXPECT_EQ(ds.FilesWritten(), 2);
        EXPECT_TRUE(fs::exists(ds.CellKey(2).FileName(ds.Path())));
        EXPECT_FALSE(fs::exists(ds.CellKey(1).FileName(ds.Path())));
    }
}

// Process finds cells with a multiplication where the size is a power of
// two: the cells must be those of the division at every position,
// especially at the halves where the rounding decides.
TEST(PCDownSample, CellsOfPowerOfTwoSizesAreThoseOfTheDivision) {
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    for (double size : {0.5, 0.25, 1.0, 2.0, 0.125, 1024.0, 0.3, 0.1, 3.0}) {
        std::vector<double> pos = {0.0, -0.0, 5e-324, -5e-324, 1e-310};
        for (int k = -50; k <= 50; ++k) {
            const double half = (k + 0.5) * size;
            pos.insert(pos.end(),
                       {half, std::nextafter(half, 1e300), std::nextafter(half, -1e300), k * size});
        }
        for (int i = 0; i < 2000; ++i)
            pos.push_back(u(rng) * (i % 2 ? 1 : 1e-3));
        TPCDownSample ds("pow2.las");
        ds.SetSize(0, size);
        ds.SetMode(0, 1);
        for (double p : pos) {
            ds.Process(p, -p, p * 0.5, 0, 0, 0, "", false, false, nullptr, 0);
            const TRoundPos want{0, TCoordData::RoundPos(p, size), TCoordData::RoundPos(-p, size),
                                 TCoordData::RoundPos(p * 0.5, size)};
            EXPECT_EQ(ds.Key(p, -p, p * 0.5, 0), want) << size << " " << p;
            ASSERT_NE(ds.Find(want), nullptr) << size << " " << p;
        }
        EXPECT_THROW(ds.Process(1e15, 0, 0, 0, 0, 0, "", false, false, nullptr, 0), ERangeError);
    }
    // At the ends of Int32 Process accepts what RoundPos accepts.
    for (double size : {1.0, 0.5, 0.3}) {
        TPCDownSample edge("edge.las");
        edge.SetSize(0, size);
        for (double c :
             {2147483647.4, 2147483647.5, 2147483646.5, -2147483648.5, -2147483648.6, -2147483647.5}) {
            const double p = c * size;
            bool valid = true;
            try {
                TCoordData::RoundPos(p, size);
            } catch (const ERangeError&) {
                valid = false;
            }
            if (valid) {
                edge.Process(p, 0, 0, 0, 0, 0, "", false, false, nullptr, 0);
                EXPECT_NE(edge.Find({0, TCoordData::RoundPos(p, size), 0, 0}), nullptr) << size << " " << c;
            } else {
                EXPECT_THROW(edge.Process(p, 0, 0, 0, 0, 0, "", false, false, nullptr, 0), ERangeError)
                    << size << " " << c;
            }
        }
    }
    TPCDownSample ds("pow2.las");
    ds.Process(1, 1, 1, 0, 0, 0, "", false, false, nullptr, 0);
    ds.SetSize(0, 0); // a size changed between points is checked again
    EXPECT_THROW(ds.Process(1, 1, 1, 0, 0, 0, "", false, false, nullptr, 0), ERangeError);
    ds.SetSize(0, std::nan(""));
    EXPECT_THROW(ds.Process(1, 1, 1, 0, 0, 0, "", false, false, nullptr, 0), ERangeError);
    EXPECT_THROW(ds.Process(1, 1, 1, 0, 0, 0, "", false, false, nullptr, 2), ERangeError);
}

TEST(PCDownSample, WorkFoldersStayInsideTheTemporaryFolder) {
    const std::string root = GetAppTempDir();
    std::string p1, p2;
    {
        TPCDownSample a("/some/where/../cloud.las");
        TPCDownSample b("..\\..\\cloud.las");
        p1 = a.Path();
        p2 = b.Path();
        EXPECT_NE(p1, p2);
        for (const std::string& p : {p1, p2}) {
            EXPECT_EQ(p.compare(0, root.size(), root), 0) << p;
            EXPECT_EQ(p.substr(root.size()).find('/'), std::string::npos) << p;
            EXPECT_EQ(p.substr(p.size() - 7), ".folder");
        }
        EXPECT_NE(a.KelTempPath().find("cloud"), std::string::npos);
        a.Process(1, 1, 1, 0, 0, 0, "", true, false, nullptr, 0);
        a.Flush();
        EXPECT_TRUE(fs::exists(a.CellKey(0).FileName(a.Path())));
    }
    EXPECT_FALSE(fs::exists(p1));
    EXPECT_FALSE(fs::exists(p2));
    EXPECT_THROW(TPCDownSample(std::string("bad\nname")), EInOutError);
}

TEST(PCDownSample, DestroyRemovesOnlyItsOwnFolder) {
    auto keep = std::make_unique<TPCDownSample>("same.las");
    keep->Process(0, 0, 0, 0, 0, 0, "", true, false, nullptr, 0);
    keep->Flush();
    const std::string kept = keep->CellKey(0).FileName(keep->Path());
    { TPCDownSample other("same.las"); }
    EXPECT_TRUE(fs::exists(kept));
    keep.reset();
    EXPECT_FALSE(fs::exists(kept));
}

} // namespace
} // namespace kel
