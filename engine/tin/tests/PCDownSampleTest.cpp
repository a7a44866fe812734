#include "engine/tin/PCDownSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "engine/base/AppPaths.h"
#include "platform/sys/KelError.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

TEST(RoundPos, HalvesGoUpAndBadSizesAreRefused) {
    struct Case {
        double pos, size;
        int32_t cell;
    } cases[] = {{0.49, 1, 0}, {-0.5, 1, 0}, {0.5, 1, 1}, {-0.51, 1, -1}, {-0.6, 1, -1}, {7.4, 0.5, 15}, {-7.4, 0.5, -15}};
    for (const auto& c : cases) EXPECT_EQ(TCoordData::RoundPos(c.pos, c.size), c.cell) << c.pos;
    for (double size : {0.0, -1.0, std::nan("")}) EXPECT_THROW(TCoordData::RoundPos(1, size), ERangeError);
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
    EXPECT_EQ(l[2].HasColor, 1);  // outside file mode the caller's flag holds
    EXPECT_EQ(l[2].R, 0);
}

TCoordData Pt(double x, double y, double z, int r = 0, int g = 0, int b = 0, bool c = false, const std::string& cls = "") {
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
    for (int i = 0; i < 3; ++i) avg.Add(cell.Item(i));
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
    EXPECT_EQ(two.CoordData().Red, 1);  // 0.5 rounds up
    // Mode 2: fewer than 32 points keep the first; 100 points keep index
    // floor(100 * 134775814 / 2^32) = 3.
    TCoordDataList few, many;
    for (int i = 0; i < 31; ++i) few.Add(Pt(i, 0, 0));
    for (int i = 0; i < 100; ++i) many.Add(Pt(i, 0, 0));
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
    for (int i = 0; i < 7; ++i) seven.Add(Pt(i, 0, 0, 0, 0, 0, false, "a"));
    for (int i = 0; i < 5; ++i) five.Add(Pt(100 + i, 0, 0, 0, 0, 0, false, "bb"));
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
    for (int i = 0; i < 4; ++i) src.Add(Pt(i, i, i, i, 0, 0, i % 2 == 0, i == 3 ? "last" : "c"));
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
        for (int k = 0; k < 3; ++k) m[rng() % m.size()] = static_cast<uint8_t>(rng());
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
    for (int i = 0; i < 3000; ++i) pts.push_back({u(rng), u(rng), u(rng)});
    for (int mode : {0, 1, 2}) {
        TPCDownSample mem("m.las");
        mem.SetSize(0, 2.5);
        for (const auto& p : pts) mem.Process(p.x, p.y, p.z, 1, 2, 3, "2", false, true, nullptr, 0);
        mem.Totalize(mode);

        TPCDownSample file("f.las");
        file.SetSize(0, 2.5);
        file.SetMemoryLimit(10);
        for (const auto& p : pts) file.Process(p.x, p.y, p.z, 1, 2, 3, "2", true, true, nullptr, 0);
        EXPECT_LT(file.Count(), 10);
        file.Flush();
        EXPECT_EQ(file.Count(), 0);
        file.Totalize(mode);  // every cell is empty in memory: nothing to total, no error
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

}  // namespace
}  // namespace kel
