// Sign data of a route: new records from the road master, comparison,
// sorting, the nested lists and the stream.
#include "viewer/scene3d/SignInfo.h"

#include "core/base/Stream.h"
#include "viewer/scene3d/RDMST.h"

#include "viewer/scene3d/tests/StreamRobustness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

// The first sign-post type of the master that tests install, and how often
// the master was loaded.
struct MasterFixture : ::testing::Test {
    TRDSign sign;
    bool emptyList = false;
    int loads = 0;
    TSignMasterLoader old;

    MasterFixture() {
        sign.stype = 0;
        sign.ds = 0.25;
        sign.nn = 2;
        for (int i = 0; i < 10; ++i) {
            sign.skh[i] = 2.0 + i;
            for (int j = 0; j < 2; ++j) {
                sign.sflg[i][j] = j == 0 ? 1 : 0;
                sign.sww[i][j] = 1.0 + i + 0.5 * j;
                sign.shh[i][j] = 0.5 + i + 0.25 * j;
            }
        }
        old = SetSignMasterLoader([this](TRDMST& m) {
            ++loads;
            if (emptyList) {
                m.SignList().Clear();
                return;
            }
            *m.SignList().GetItem(0) = sign;
        });
    }
    ~MasterFixture() override { SetSignMasterLoader(old); }
};

using SignInfo = MasterFixture;

TEST_F(SignInfo, NewRecordsTakeTheFirstSignPostType) {
    struct Case {
        std::int32_t stype, st, nn;
        std::vector<double> hoffset;
    } cases[] = {
        {3, 0, 3, {2, 0, 0}},
        {1, 0, 3, {2, 3, 4}},
        {2, 1, 3, {2, 0, 0}},
        {0, 5, 2, {2, 3}},
    };
    for (const Case& c : cases) {
        sign.stype = c.stype;
        sign.st = c.st;
        sign.nn = c.nn;
        sign.sflg[1][1] = 1;
        TSignInfo s;
        ASSERT_EQ(s.Add(), 0);
        const TSignInfoRec& r = *s.GetItem(0);
        EXPECT_TRUE(r.chk);
        EXPECT_EQ(r.Angle, 0.25);
        EXPECT_EQ(r.nn, c.nn);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(r.HOffset[i], i < c.nn ? c.hoffset[static_cast<std::size_t>(i)] : 0.0) << i;
            // Boards with their flag set take the master's sizes; beyond nn nothing.
            EXPECT_EQ(r.Width[i][0], i < c.nn ? 1.0 + i : 0.0);
            EXPECT_EQ(r.Height[i][0], i < c.nn ? 0.5 + i : 0.0);
            EXPECT_EQ(r.Width[i][1], i == 1 && c.nn > 1 ? 2.5 : 0.0);
        }
        EXPECT_EQ(r.Sta, 0.0);
        EXPECT_EQ(r.men, 0);
        EXPECT_TRUE(r.TexFileName[0][0].empty());
    }
    // A master's board count beyond ten boards is cut to them.
    sign.nn = 12;
    TSignInfo s;
    s.Add();
    EXPECT_EQ(s.GetItem(0)->nn, 10);
}

TEST_F(SignInfo, TheMasterIsLoadedOncePerOperation) {
    TSignInfo s;
    s.SetCount(5);
    EXPECT_EQ(loads, 1);
    s.SetCount(5);
    s.SetCount(2);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(s.Count(), 2);
    s.Insert(0);
    s.Add();
    EXPECT_EQ(loads, 3);
    TMemoryStream m;
    s.SaveToStream(m);
    m.SetPosition(0);
    TSignInfo back, copy;
    back.LoadFromStream(m);
    s.AssignTo(copy);
    EXPECT_EQ(loads, 3);
    EXPECT_TRUE(back.Equal(s));
    EXPECT_TRUE(copy.Equal(s));
    s.SetCount(0);
    EXPECT_EQ(s.Count(), 0);
}

TEST_F(SignInfo, AnEmptyMasterListAddsNothing) {
    emptyList = true;
    TSignInfo s;
    EXPECT_THROW(s.Add(), EListError);
    EXPECT_THROW(s.Insert(0), EListError);
    EXPECT_THROW(s.SetCount(3), EListError);
    EXPECT_EQ(s.Count(), 0);
}

TEST_F(SignInfo, SortKeepsTheOrderOfStationsWithinTheTolerance) {
    TSignInfo s;
    const double sta[] = {100.0000004, 50, 100.0, 100.5, 10};
    for (double v : sta)
        s.GetItem(s.Add())->Sta = v;
    for (int i = 0; i < s.Count(); ++i)
        s.GetItem(i)->Shicyu = i;
    s.SORT_DATA();
    std::vector<std::int32_t> order;
    for (int i = 0; i < s.Count(); ++i)
        order.push_back(s.GetItem(i)->Shicyu);
    EXPECT_EQ(order, (std::vector<std::int32_t>{4, 1, 0, 2, 3}));
}

TEST_F(SignInfo, EqualLooksAtTheBoardsInUse) {
    TSignInfo a, b;
    a.Add();
    b.Add();
    a.GetItem(0)->TexFileName[1][0] = AnsiString("Tex\\Sign.BMP");
    b.GetItem(0)->TexFileName[1][0] = AnsiString("TEX\\sign.bmp");
    b.GetItem(0)->Reserved[3] = 1;
    b.GetItem(0)->HOffset[5] = 9;
    b.GetItem(0)->TexFileName[4][1] = AnsiString("other.bmp");
    EXPECT_TRUE(a.Equal(b));
    struct Change {
        const char* what;
        void (*apply)(TSignInfoRec&);
    } changes[] = {
        {"chk", [](TSignInfoRec& r) { r.chk = false; }},
        {"Sta", [](TSignInfoRec& r) { r.Sta = 1e-12; }},
        {"fkIdx", [](TSignInfoRec& r) { r.fkIdx[1] = 2; }},
        {"Dist", [](TSignInfoRec& r) { r.Dist[0] = 0.5; }},
        {"men", [](TSignInfoRec& r) { r.men = 1; }},
        {"nn", [](TSignInfoRec& r) { r.nn = 1; }},
        {"Height", [](TSignInfoRec& r) { r.Height[1][1] = 3; }},
        {"file", [](TSignInfoRec& r) { r.TexFileName[0][1] = AnsiString("a.bmp"); }},
        {"NaN", [](TSignInfoRec& r) { r.Angle = std::nan(""); }},
    };
    for (const Change& c : changes) {
        TSignInfo d;
        b.AssignTo(d);
        c.apply(*d.GetItem(0));
        EXPECT_FALSE(a.Equal(d)) << c.what;
    }
    TSignInfo nan;
    a.AssignTo(nan);
    nan.GetItem(0)->Angle = std::nan("");
    EXPECT_FALSE(nan.Equal(nan));
    b.Add();
    EXPECT_FALSE(a.Equal(b));
}

std::vector<std::uint8_t> Save(const TSignData& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

// Two blocks, the first with two areas; records with names and reserved bytes.
void FillRoute(TSignData& d) {
    d.Clear();
    for (int b = 0; b < 2; ++b) {
        TSignBlock& blk = d.GetItems(d.Add());
        for (int a = 0; a < 2 - b; ++a) {
            TSignInfo& info = blk.GetItems(blk.Add());
            info.SetCount(2);
            TSignInfoRec& r = *info.GetItem(1);
            r.Sta = 120.5 + a;
            r.fkIdx[0] = 3;
            r.Dist[1] = -1.25;
            r.TexFileName[0][0] = AnsiString("TEXTURE\\\x95\x57\x8E\xAF.bmp");
            r.TexFileName[1][1] = AnsiString("b.png");
            r.Reserved[127] = 0x77;
        }
    }
}

TEST_F(SignInfo, StreamLayout) {
    TSignInfo s;
    s.Add();
    TSignInfoRec& r = *s.GetItem(0);
    r.Sta = 12.5;
    r.Shicyu = 4;
    r.nn = 3;
    r.Width[1][1] = 7.5;
    r.Reserved[0] = 0xAB;
    TMemoryStream m;
    s.SaveToStream(m);
    // Count, then a record of 661 bytes when every file name is empty.
    ASSERT_EQ(m.Size(), 4 + 661);
    const std::uint8_t* p = m.Memory() + 4;
    EXPECT_EQ(p[0], 1);
    double sta = 0;
    std::memcpy(&sta, p + 1, 8);
    EXPECT_EQ(sta, 12.5);
    std::int32_t i32 = 0;
    std::memcpy(&i32, p + 9, 4);
    EXPECT_EQ(i32, 4);
    std::memcpy(&i32, p + 1 + 8 + 4 + 8 + 16 + 8 + 4, 4);
    EXPECT_EQ(i32, 3);
    // Width board-major after HOffset: [1][1] is the fourth Double.
    double w = 0;
    std::memcpy(&w, p + 53 + 80 + 3 * 8, 8);
    EXPECT_EQ(w, 7.5);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(std::memcmp(p + 453 + 4 * k, "\0\0\0\0", 4), 0);
    EXPECT_EQ(p[533], 0xAB);

    // Names add their bytes; everything reads back byte for byte.
    TSignData d;
    FillRoute(d);
    const auto bytes = Save(d);
    // An area: its count, a record without names and one with 16 + 5 name bytes.
    const std::size_t info = 4 + 661 + (661 + 16 + 5);
    EXPECT_EQ(bytes.size(), 4 + (4 + 2 * info) + (4 + info));
    TMemoryStream in(bytes);
    TSignData back;
    back.LoadFromStream(in);
    EXPECT_TRUE(back.Equal(d));
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.GetItems(0).GetItems(1).GetItem(1)->TexFileName[0][0].bytes(),
              "TEXTURE\\\x95\x57\x8E\xAF.bmp");
    EXPECT_EQ(back.GetItems(0).GetItems(1).GetItem(1)->Reserved[127], 0x77);
}

TEST_F(SignInfo, BoardCountsOutsideTenAreRefused) {
    for (std::int32_t nn : {-1, 11, 0x7FFFFFFF}) {
        TSignInfo s;
        s.Add();
        TMemoryStream m;
        s.SaveToStream(m);
        std::memcpy(m.Memory() + 4 + 49, &nn, 4);
        m.SetPosition(0);
        TSignInfo held;
        held.SetCount(3);
        EXPECT_THROW(held.LoadFromStream(m), EReadError) << nn;
        EXPECT_EQ(held.Count(), 3);
    }
}

TEST_F(SignInfo, FileRoundTrip) {
    const auto dir = std::filesystem::temp_directory_path() / ("sign_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "signs.dat").string();
    TSignData d;
    FillRoute(d);
    const TSignInfo& s = d.GetItems(0).GetItems(0);
    s.SaveToFile(file);
    TSignInfo back;
    back.LoadFromFile(file);
    EXPECT_TRUE(back.Equal(s));
    EXPECT_EQ(std::filesystem::file_size(file), 4u + 2 * 661 + 16 + 5);
    EXPECT_THROW(back.LoadFromFile((dir / "missing").string()), EKelError);
    EXPECT_TRUE(back.Equal(s));
    std::filesystem::remove_all(dir);
}

TEST_F(SignInfo, TruncationAndMutation) {
    TSignData src;
    FillRoute(src);
    const auto bytes = Save(src);
    TSignData held;
    FillRoute(held);
    held.GetItems(0).Delete(0);
    const int before = loads;
    test::CheckTruncationAndMutation<TSignData, EReadError>(bytes, held, 99);
    EXPECT_EQ(loads, before);
}

TEST_F(SignInfo, ListOperations) {
    TSignInfo s;
    s.SetCount(3);
    for (int i = 0; i < 3; ++i)
        s.GetItem(i)->Shicyu = i;
    s.Exchange(0, 2);
    EXPECT_EQ(s.GetItem(0)->Shicyu, 2);
    s.Delete(1);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Last()->Shicyu, 0);
    EXPECT_THROW(s.GetItem(2), EListError);
    EXPECT_THROW(s.Delete(-1), EListError);
    TSignData d;
    EXPECT_THROW(d.GetItems(0), EListError);
    d.Add();
    d.GetItems(0).Add();
    d.GetItems(0).GetItems(0).SetCount(1);
    TSignData c;
    d.AssignTo(c);
    EXPECT_TRUE(c.Equal(d));
    c.GetItems(0).GetItems(0).GetItem(0)->Sta = 5;
    EXPECT_FALSE(c.Equal(d));
    d.Delete(0);
    EXPECT_EQ(d.Count(), 0);
}

} // namespace
} // namespace kel
