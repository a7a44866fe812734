// Roadside object rows, drive settings, transfer points and Rvin routes.
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/IcStaList.h"
#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/roadmodel/RvinRoute.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

template <class T> std::vector<std::uint8_t> Bytes(const T& obj) {
    TMemoryStream m;
    obj.SaveToStream(m);
    std::vector<std::uint8_t> v(static_cast<std::size_t>(m.Size()));
    m.SetPosition(0);
    if (!v.empty())
        m.ReadBuffer(v.data(), static_cast<std::int64_t>(v.size()));
    return v;
}

void Feed(TMemoryStream& m, const std::vector<std::uint8_t>& v) {
    m.SetSize(0);
    if (!v.empty())
        m.WriteBuffer(v.data(), static_cast<std::int64_t>(v.size()));
    m.SetPosition(0);
}

// Every proper prefix raises EReadError and leaves the target unchanged;
// seeded byte flips never crash (they may read or raise).
template <class T> void TruncateAndMutate(const std::vector<std::uint8_t>& full) {
    TMemoryStream m;
    for (std::size_t n = 0; n < full.size(); ++n) {
        T t;
        Feed(m, std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_THROW(t.LoadFromStream(m), EReadError) << n;
        EXPECT_EQ(t.Count(), 0) << n;
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        auto v = full;
        for (int k = 0; k < 3; ++k)
            v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
        T t;
        Feed(m, v);
        try {
            t.LoadFromStream(m);
        } catch (const EKelError&) {
        }
    }
}

TEST(RoadsideRows, StreamSizesOfEachLevel) {
    TGuardData empty;
    EXPECT_EQ(Bytes(empty), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    TGuardInfo g;
    g.SetCount(3);
    EXPECT_EQ(Bytes(g).size(), 4u + 3 * 160);

    TSecchiInfo s;
    s.Add();
    EXPECT_EQ(Bytes(s).size(), 4u + 180);
    s.GetItem(0)->TexFileName = "tree.bmp"; // eight ANSI bytes
    EXPECT_EQ(Bytes(s).size(), 4u + 180 + 8);

    TRampData r;
    r.SetCount(2);
    EXPECT_EQ(Bytes(r).size(), 4u + 2 * 276);
}

TEST(RoadsideRows, NewRowsAndCount) {
    TRampData r;
    r.Add();
    const TRampInfoRec& n = *r.GetNoseInfo(0);
    EXPECT_EQ(n.Zebra_Idx, 0);
    EXPECT_EQ(n.Hojo_Idx, 9);
    EXPECT_EQ(n.NoseType, -1);
    EXPECT_TRUE(n.LineFlg && n.GuardFlg && n.KabeFlg);
    // The stored form puts the flags at offsets 20..22.
    const auto b = Bytes(r);
    EXPECT_EQ(b[4 + 4], 9);
    EXPECT_EQ(b[4 + 20], 1);
    EXPECT_EQ(b[4 + 23], 0);

    TGuardInfo g;
    g.SetCount(5);
    for (int i = 0; i < 5; ++i)
        g.GetItem(i)->GStyle = i + 1;
    g.SetCount(2);
    ASSERT_EQ(g.Count(), 2);
    EXPECT_EQ(g.GetItem(1)->GStyle, 2);
    g.SetCount(5);
    EXPECT_EQ(g.GetItem(4)->GStyle, 0);
    EXPECT_THROW(g.GetItem(5), EListError);
    EXPECT_THROW(g.Delete(-1), EListError);
    g.Insert(0);
    EXPECT_EQ(g.GetItem(1)->GStyle, 1);
    g.Exchange(0, 1);
    EXPECT_EQ(g.GetItem(0)->GStyle, 1);
}

TEST(RoadsideRows, Equality) {
    TSecchiInfo a, b;
    a.Add();
    b.Add();
    a.GetItem(0)->TexFileName = "Tree.BMP";
    b.GetItem(0)->TexFileName = "tree.bmp";
    EXPECT_TRUE(a.Equal(b));
    b.GetItem(0)->Sta = std::numeric_limits<double>::quiet_NaN();
    a.GetItem(0)->Sta = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(a.Equal(b));

    TGuardInfo g1, g2;
    g1.Add();
    g2.Add();
    g2.GetItem(0)->Reserved[5] = 1;
    EXPECT_TRUE(g1.Equal(g2));
    g2.GetItem(0)->GPos = 1;
    EXPECT_FALSE(g1.Equal(g2));
    g2.SetCount(0);
    EXPECT_FALSE(g1.Equal(g2));

    TRampData r1, r2;
    r1.Add();
    r2.Add();
    r2.GetItem(0)->Filler[0] = 3;
    EXPECT_TRUE(r1.Equal(r2));
    r2.GetItem(0)->KabeFlg = 0;
    EXPECT_FALSE(r1.Equal(r2));
}

void FillSecchi(TSecchiData& d) {
    d.Add();
    d.Add();
    TSecchiBlock& b = d.GetItems(1);
    b.Add();
    b.Add();
    TSecchiInfo& l = b.GetItems(1);
    l.SetCount(2);
    l.GetItem(0)->TexFileName = "かんばん.bmp";
    l.GetItem(1)->Sta = 12.5;
    l.GetItem(1)->DownAngle = -3;
    l.GetItem(1)->Reserved[82] = 7;
}

TEST(RoadsideRows, NestedRoundTripAndDeepCopy) {
    TSecchiData d;
    FillSecchi(d);
    TMemoryStream m;
    Feed(m, Bytes(d));
    TSecchiData back;
    back.LoadFromStream(m);
    EXPECT_TRUE(back.Equal(d));
    EXPECT_EQ(Bytes(back), Bytes(d)); // reserved bytes travel too
    TSecchiData copy;
    copy.Assign(d);
    copy.GetItems(1).GetItems(1).GetItem(1)->Sta = 1;
    EXPECT_EQ(d.GetItems(1).GetItems(1).GetItem(1)->Sta, 12.5);
}

TEST(RoadsideRows, TruncatedOrCorruptStreams) {
    TSecchiData d;
    FillSecchi(d);
    TruncateAndMutate<TSecchiData>(Bytes(d));
    TGuardData g;
    g.GetItems(g.Add()).GetItems(g.GetItems(0).Add()).SetCount(2);
    TruncateAndMutate<TGuardData>(Bytes(g));
    TRampData r;
    r.SetCount(2);
    TruncateAndMutate<TRampData>(Bytes(r));
    // A count that the bytes left cannot hold is refused before allocating.
    TMemoryStream m;
    Feed(m, {0xff, 0xff, 0xff, 0x7f});
    TGuardInfo gi;
    EXPECT_THROW(gi.LoadFromStream(m), EReadError);
}

TEST(RoadsideRows, FilesHoldTheStreamForm) {
    const auto dir = std::filesystem::temp_directory_path() / ("roadrows_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string f = (dir / "ramp.dat").string();
    TRampData r;
    r.SetCount(3);
    r.GetItem(2)->Zebra_Len = 40;
    r.SaveToFile(f);
    EXPECT_EQ(std::filesystem::file_size(f), 4u + 3 * 276);
    TRampData back;
    back.LoadFromFile(f);
    EXPECT_TRUE(back.Equal(r));
    // Only the target remains: the temporary was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}),
              1);
    std::filesystem::remove_all(dir);
}

TEST(DriveInfo, FixedFormAndPauseBlocks) {
    TDriveInfo d;
    d.Kmh = 60;
    d.RevFlg = true;
    d.ChangeEyeHeight = 2.4;
    d.Reserved[96] = 5;
    d.PauseInfoList.push_back(DefaultPauseInfo());
    TMemoryStream m;
    WriteDriveInfoFixed(m, d);
    ASSERT_EQ(m.Size(), DriveInfoStoredSize);
    // RevFlg right after Kmh, RouteIdx and AreaIdx; ChangeEyeHeight just
    // before the 97 reserved bytes.
    const auto* p = static_cast<const std::uint8_t*>(m.Memory());
    EXPECT_EQ(p[16], 1);
    double ceh = 0;
    std::memcpy(&ceh, p + 218 - 97 - 8, 8);
    EXPECT_EQ(ceh, 2.4);
    m.SetPosition(0);
    TDriveInfo back;
    back.PauseInfoList.resize(3);
    ReadDriveInfoFixed(m, back);
    EXPECT_TRUE(back.PauseInfoList.empty());
    EXPECT_EQ(back.Kmh, 60);
    EXPECT_EQ(back.Reserved[96], 5);

    TDrivePauseInfo pz;
    pz.Name = "停止";
    pz.RouteIdx = 0x11111111;
    pz.Mode = 2;
    TMemoryStream pm;
    WritePauseInfo(pm, pz);
    const auto* q = static_cast<const std::uint8_t*>(pm.Memory());
    std::int32_t first = 0;
    // Name (4 + 4 ANSI bytes), EnableFlg, then RouteIdx before Mode.
    std::memcpy(&first, q + 4 + 4 + 1, 4);
    EXPECT_EQ(first, 0x11111111);

    std::vector<TDrivePauseInfo> list = {pz, DefaultPauseInfo()};
    TMemoryStream lm;
    WritePauseList(lm, list);
    lm.SetPosition(0);
    std::vector<TDrivePauseInfo> lb;
    ReadPauseList(lm, lb);
    EXPECT_EQ(lb, list);
    EXPECT_TRUE(IsStreamEnd(lm));
    const TDrivePauseInfo dp = DefaultPauseInfo();
    EXPECT_EQ(dp.Time, 3.0);
    EXPECT_EQ(dp.SwingAngleL, 30.0);
    EXPECT_EQ(dp.SwingAngleR, 30.0);
    TDrivePauseInfo nan = dp;
    nan.Sta = std::nan("");
    EXPECT_NE(nan, nan);
}

TEST(DriveInfo, OldFormSkipsTheDiscardedList) {
    for (std::int32_t k : {0, 3}) {
        TMemoryStream m;
        WriteValue(m, 40.0);
        WriteValue(m, std::int32_t{1});
        WriteValue(m, std::int32_t{2});
        WriteBoolean(m, true);
        WriteValue(m, k);
        for (std::int32_t i = 0; i < k; ++i)
            WriteValue(m, i);
        for (double v : {1.5, 0.1, 0.2})
            WriteValue(m, v);
        WriteBoolean(m, true);
        for (double v : {70.0, 0.1, 0.7, 1.2})
            WriteValue(m, v);
        WriteReserved(m, 97);
        m.SetPosition(0);
        TDriveInfo d;
        d.OffsetHorz = 9; // not in the old form: kept
        d.Reserved[0] = 1;
        ReadDriveInfoOld(m, d, true);
        EXPECT_TRUE(IsStreamEnd(m)) << k;
        EXPECT_EQ(d.EyeHeight, 1.5);
        EXPECT_EQ(d.SightHeight, 1.2);
        EXPECT_EQ(d.OffsetHorz, 9);
        EXPECT_EQ(d.Reserved[0], 0);
    }
}

TEST(IcStaList, SortRunsAndFinds) {
    TIcStaList l;
    l.Add(2, 50.0, nullptr, 0, 0, 0);
    l.Add(1, 10.0, nullptr, 0, 0, icOnRamp);
    l.Add(0, 50.0000001, nullptr, 0, 0, 0);
    l.Add(3, 80.0, nullptr, 0, 0, 0);
    l.Sort();
    EXPECT_EQ(l.GetIcStaRec(0).Mode, 1);
    EXPECT_EQ(l.GetIcStaRec(1).Mode, 0); // same station: by Mode
    EXPECT_EQ(l.GetIcStaRec(2).Mode, 2);
    std::int32_t a = 0, b = 0;
    ASSERT_TRUE(l.IndexAreaOf(50.0, a, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(l.IndexAreaOf(60.0, a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(l.FindIc(20.0), 1);
    l.IncPassCount(1);
    EXPECT_EQ(l.FindIc(20.0), 2);
    EXPECT_EQ(l.FindIc(90.0), 4);
    EXPECT_EQ(l.FindIcRev(79.0), 2);
    EXPECT_EQ(l.FindIcRev(5.0), -1);
    l.ClearPassCount();
    EXPECT_EQ(l.FindIc(20.0), 1);
    EXPECT_EQ(l.GetKinds(0), icOnRamp);
    TIcStaList c;
    l.AssignTo(c);
    c.AddStaList(l);
    EXPECT_EQ(c.Count(), 8);
    EXPECT_THROW(c.GetIcStaRec(8), EListError);
}

TDriveRoute SampleRvin() {
    TDriveRoute r;
    r.ID = 12;
    r.Name = "交差点A";
    r.InSyuName = "IN";
    r.OutSyuName = "OUT";
    r.InSyuSkhk = 3;
    r.Points = {{0, 0, 10}, {30, 40, 11}, {30, 100, 12}};
    r.StopSta = {5.5};
    return r;
}

TEST(RvinRoute, StreamFormAndMissingId) {
    const TDriveRoute r = SampleRvin();
    TMemoryStream m;
    SaveToStreamRvinData(m, r);
    // Names: 4 + 2 per unit; Int32 attribute; Int16 counts; 24 per point; ID.
    EXPECT_EQ(m.Size(), (4 + 8) + (4 + 4) + (4 + 6) + 4 + 2 + 72 + 2 + 8 + 4);
    m.SetPosition(0);
    TDriveRoute back;
    LoadFromStreamRvinData(m, back);
    EXPECT_EQ(back.ID, 12);
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.Points, r.Points);
    EXPECT_EQ(back.StopSta, r.StopSta);
    // Older data ends before the ID.
    m.SetSize(m.Size() - 4);
    m.SetPosition(0);
    LoadFromStreamRvinData(m, back);
    EXPECT_EQ(back.ID, -1);

    // Every shorter prefix that cuts into items 1 to 8 raises.
    m.SetPosition(0);
    const auto full = static_cast<std::size_t>(m.Size());
    for (std::size_t n = 0; n < full; ++n) {
        TMemoryStream t;
        t.WriteBuffer(m.Memory(), static_cast<std::int64_t>(n));
        t.SetPosition(0);
        TDriveRoute x = r;
        EXPECT_THROW(LoadFromStreamRvinData(t, x), EReadError) << n;
        EXPECT_EQ(x.ID, 12) << n;
    }
}

TEST(RvinRoute, NegativeCountAndTooManyPoints) {
    TMemoryStream m;
    for (int i = 0; i < 3; ++i)
        WriteUString(m, std::string("x"));
    WriteValue(m, std::int32_t{0});
    WriteValue(m, std::int16_t{-1});
    m.SetPosition(0);
    TDriveRoute r;
    EXPECT_THROW(LoadFromStreamRvinData(m, r), EReadError);

    TDriveRoute big;
    big.Points.resize(RvinMaxCount + 1);
    TMemoryStream w;
    EXPECT_THROW(SaveToStreamRvinData(w, big), EWriteError);
    EXPECT_EQ(w.Size(), 0);
    big.Points.resize(RvinMaxCount);
    SaveToStreamRvinData(w, big);
    w.SetPosition(0);
    TDriveRoute back;
    LoadFromStreamRvinData(w, back);
    EXPECT_EQ(back.Points.size(), RvinMaxCount);
}

TEST(RvinRoute, SameRouteRules) {
    const TDriveRoute a = SampleRvin();
    TDriveRoute b = a;
    b.Points[1] = {31, 41, 11}; // middle point differs
    EXPECT_TRUE(IsSameRvinRoute(a, b));
    b.ID = -1;
    EXPECT_FALSE(IsSameRvinRoute(a, b));
    b.Points = a.Points;
    EXPECT_TRUE(IsSameRvinRoute(a, b));
    b.Name = "交差点B";
    EXPECT_FALSE(IsSameRvinRoute(a, b));
    TDriveRoute e1, e2;
    EXPECT_TRUE(IsSameRvinRoute(e1, e2)); // unknown IDs, no points
    e1.ID = e2.ID = 4;
    EXPECT_FALSE(IsSameRvinRoute(e1, e2)); // known IDs need end points
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(DriveInfo, Defaults) {
    TDriveInfo d;
    d.PauseInfoList.resize(2);
    d.Kmh = 1;
    d.OffsetHorz = 4;
    const std::pair<int, double> speeds[] = {{-3, 20}, {0, 20}, {5, 80}, {8, 25}, {9, 35}, {12, 35}};
    for (auto [cls, kmh] : speeds) {
        InitDriveInfo(d, true, cls, false, 0, 10, 90);
        EXPECT_EQ(d.Kmh, kmh) << cls;
    }
    EXPECT_TRUE(d.PauseInfoList.empty());
    EXPECT_EQ(d.OffsetHorz, 0);
    EXPECT_EQ(d.RSSta, 10);
    EXPECT_EQ(d.RESta, 90);
    EXPECT_EQ(d.EyeHeight, 1.2);
    EXPECT_EQ(d.SightDistance, 70.0);
    EXPECT_FALSE(d.EyeAxis);
    InitDriveInfo(d, false, 5, false, 0, 0, 1);
    EXPECT_EQ(d.Kmh, 60);
    EXPECT_TRUE(d.EyeAxis && d.NoStopInterfere);
    EXPECT_EQ(d.SightDistance, 20.0);
    EXPECT_EQ(d.SightWidth, 0.7);
    InitDriveInfo(d, false, 5, true, 130, 0, 1);
    EXPECT_EQ(d.Kmh, 130);
}

} // namespace
} // namespace kel
