// The railway services answer from a route's rail file and railway settings
// file, written here through the rail list and by hand.
#include "viewer/railmodel/RailwayServices.h"

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "core/base/Stream.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailList.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

// Straight 0-100, arc R 400 to 300, straight to 500: enough for a curve.
struct Alignment {
    Alignment() {
        std::memset(&Syu, 0, sizeof(Syu));
        const double rows[4][3] = {{0, 1, 0}, {100, 2, 400}, {300, 1, 0}, {500, 65535, 0}};
        Data.resize(4);
        for (int i = 0; i < 4; ++i) {
            std::memset(&Data[i], 0, sizeof(TTeskSYU_DATA));
            Data[i].sta = rows[i][0];
            Data[i].curve = static_cast<int32_t>(rows[i][1]);
            Data[i].sr = Data[i].er = rows[i][2];
            Data[i].len = i < 3 ? rows[i + 1][0] - rows[i][0] : 0;
        }
        Syu.curve = 3;
        Syu.nn = 4;
        Syu.data = Data.data();
        Syu.ssta = 0;
        Syu.esta = 500;
    }
    TTeskSYU Syu;
    std::vector<TTeskSYU_DATA> Data;
};

class RailwayServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("railsv-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(dir / "master");
        // A private, empty master folder: the masters keep their defaults.
        TRegistryIniFile s(Key());
        had = s.ValueExists("SYSCONFIG", "MstPath11");
        old = s.ReadString("SYSCONFIG", "MstPath11", "");
        s.WriteString("SYSCONFIG", "MstPath11", (dir / "master").string() + "/");
        s.UpdateFile();
        route.SetSyu(std::shared_ptr<TTeskSYU>(&align.Syu, [](TTeskSYU*) {}));
    }
    void TearDown() override {
        TRegistryIniFile s(Key());
        if (had)
            s.WriteString("SYSCONFIG", "MstPath11", old);
        else
            s.DeleteKey("SYSCONFIG", "MstPath11");
        s.UpdateFile();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string Key() {
        return std::string(kSettingsRoot) +
               win::ExtractFileName(dwaGetAppFileName(true, kRailwayProgramName));
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }

    // Two tracks "上り線" (120 km/h) and "下り線" (95 km/h), current index 1.
    void WriteRailFile(const std::string& name) {
        TRailList list(false);
        list.SetSYU(&align.Syu);
        list.Add(true);
        list.Add(true);
        list.SetName(0, "上り線");
        list.SetName(1, "下り線");
        list.GetItem(0).RailInfo().SetMaxTrainSpeed(120);
        list.GetItem(1).RailInfo().SetMaxTrainSpeed(95);
        list.SetCurIndex(1);
        ASSERT_TRUE(list.SaveToFile(File(name)));
    }
    static void WriteBytes(const std::string& name, const std::vector<uint8_t>& b) {
        TMemoryStream m(b);
        m.SaveToFile(name);
    }

    Alignment align;
    TRDRouteData route;
    TRDRailwayServices sv;
    std::filesystem::path dir;
    bool had = false;
    std::string old;
};

TEST_F(RailwayServicesTest, TracksOfTheRailFileAnswerCountAndSpeed) {
    WriteRailFile("R1.ARA");
    EXPECT_TRUE(sv.RailFilesExist(File("R1.ARA")));
    sv.LoadRailData(route, File("R1.ARA"));
    ASSERT_NE(route.Rail(), nullptr);
    EXPECT_EQ(sv.RailCount(route), 2);
    EXPECT_EQ(route.Rail()->GetName(0), "上り線");
    EXPECT_EQ(route.Rail()->SYU(), &align.Syu);
    // The route's own current item decides the speed, not the file's index.
    const struct {
        int32_t idx;
        bool ok;
        double kmh;
    } cases[] = {{0, true, 120}, {1, true, 95}, {2, false, -1}, {-1, false, -1}};
    for (const auto& c : cases) {
        route.SetRailIdx(c.idx);
        double kmh = -1;
        EXPECT_EQ(sv.MaxTrainSpeed(route, kmh), c.ok) << c.idx;
        EXPECT_EQ(kmh, c.kmh) << c.idx;
    }
}

TEST_F(RailwayServicesTest, RoutesWithoutReadableRailFileHaveNoTracks) {
    EXPECT_EQ(sv.RailCount(route), 0); // no list at all
    double kmh = -1;
    EXPECT_FALSE(sv.MaxTrainSpeed(route, kmh));

    EXPECT_FALSE(sv.RailFilesExist(File("NONE.ARA")));
    EXPECT_FALSE(sv.RailFilesExist(""));
    sv.LoadRailData(route, File("NONE.ARA"));
    ASSERT_NE(route.Rail(), nullptr);
    EXPECT_EQ(sv.RailCount(route), 0);

    // A rail file cut short: the load gives up, the route keeps no tracks
    // and nothing is raised to the route loader.
    WriteRailFile("R2.ARA");
    TMemoryStream m;
    m.LoadFromFile(File("R2.RWR"));
    std::vector<uint8_t> b = m.Bytes();
    b.resize(b.size() - 10);
    WriteBytes(File("R2.RWR"), b);
    EXPECT_TRUE(sv.RailFilesExist(File("R2.ARA")));
    sv.LoadRailData(route, File("R2.ARA"));
    ASSERT_NE(route.Rail(), nullptr);
    EXPECT_EQ(sv.RailCount(route), 0);
}

TEST_F(RailwayServicesTest, TrackNamesOfTheRouteAndOfItsSelectionEntry) {
    TRDTrackNames names;
    std::vector<std::string> list{"old"};
    EXPECT_EQ(names.TrackCount(route), 0);
    EXPECT_FALSE(names.TrackNames(route, list));
    EXPECT_TRUE(list.empty());

    WriteRailFile("R1.ARA");
    sv.LoadRailData(route, File("R1.ARA"));
    EXPECT_EQ(names.TrackCount(route), 2);
    ASSERT_TRUE(names.TrackNames(route, list));
    EXPECT_EQ(list, (std::vector<std::string>{"上り線", "下り線"}));

    // The display-data dialog lists the tracks of the selection entry: it
    // shares the route's tracks, and they outlive the route's clearing.
    TRDRouteInfo info;
    route.SaveToRouteInfo(info);
    EXPECT_EQ(info.Rail(), route.Rail());
    // Clearing the route forgets its tracks and its base alignment.
    route.SetBaseSyu(std::make_shared<TTeskSYU>());
    route.Clear();
    EXPECT_EQ(names.TrackCount(route), 0);
    EXPECT_EQ(route.BaseSyu(), nullptr);
    ASSERT_TRUE(names.TrackNames(info, list));
    EXPECT_EQ(list.size(), 2u);
    // Empty list of tracks.
    sv.LoadRailData(route, File("NONE.ARA"));
    EXPECT_FALSE(names.TrackNames(route, list));
}

// A straight alignment from (x0, y) to (x1, y) along X, stations from s0.
struct Straight {
    Straight(double s0, double x0, double x1, double y) {
        a.Build({x0, y, 0}, s0, {testing::Straight(x1 - x0)});
    }
    TTeskSYU* Syu() { return &a.syu; }
    testing::TestAlignment a;
};

// The base route: 0 to 200 along X, its profile rising 2 % from 10 m; the
// route's profile is the base route's.
TEST_F(RailwayServicesTest, BaseStationHeightIsTheBaseProfileAtTheBaseStation) {
    test::RoadFixture profile(200, 10, 2);
    Straight base(0, 0, 200, 0);
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    test::TakeRoadData(route, base.Syu(), nullptr, profile.Jsf(), ofkRoot, jsfRoot);
    // Route 5 m beside the base from X 50 to 150, and one running on past
    // the base's end (X 150 to 300).
    Straight beside(0, 50, 150, 5), past(0, 150, 300, 5);
    const struct {
        const char* what;
        TTeskSYU* syu;
        bool withBase;
        double sta;
        bool ok;
        double h;
    } cases[] = {
        {"beside, start", beside.Syu(), true, 0, true, 10 + 50 * 0.02},
        {"beside, 30 m", beside.Syu(), true, 30, true, 10 + 80 * 0.02},
        {"beside, end", beside.Syu(), true, 100, true, 10 + 150 * 0.02},
        // Beyond the base's end the base station runs on (200 + 30) where
        // the base profile has no height: the route's own height is used.
        {"past the base's end", past.Syu(), true, 80, false, 0},
        {"past, still on the base", past.Syu(), true, 20, true, 10 + 170 * 0.02},
        {"no base alignment", beside.Syu(), false, 30, false, 0},
        {"base is the route", base.Syu(), true, 30, false, 0},
    };
    for (const auto& c : cases) {
        route.SetSyu(test::BorrowSyu(c.syu));
        route.SetBaseSyu(c.withBase ? test::BorrowSyu(base.Syu()) : nullptr);
        double h = -1;
        EXPECT_EQ(sv.BaseStationHeight(route, c.sta, h), c.ok) << c.what;
        if (c.ok)
            EXPECT_NEAR(h, c.h, 1e-9) << c.what;
        else
            EXPECT_EQ(h, -1) << c.what;
    }
    // Without a profile block nothing is converted.
    route.SetSyu(test::BorrowSyu(beside.Syu()));
    route.SetBaseSyu(test::BorrowSyu(base.Syu()));
    route.Jsf().SetBlockCount(0);
    double h = -1;
    EXPECT_FALSE(sv.BaseStationHeight(route, 30, h));
}

// A railway settings file: header, block 1, and the rest left out (the base
// file reader never reads beyond block 1).
std::vector<uint8_t> Rwb(const char* tag, uint32_t ver, const std::string& base, bool cut = false) {
    TMemoryStream m;
    m.Write(tag, 8);
    WriteValue(m, ver);
    WriteBlock(m, [&](TStream& S) {
        WriteValue(S, int32_t{0});
        WriteValue(S, int32_t{1});
        WriteString(S, base);
        WriteString16(S, std::string("定数.ARA"));
    });
    std::vector<uint8_t> b = m.Bytes();
    if (cut)
        b.resize(12 + 4 + 8 + 2); // inside the base file's length
    return b;
}

// Base stations as route stations: the base's normal crossed with the route,
// the base extended straight beyond its ends.
TEST_F(RailwayServicesTest, BaseStationsAsRouteStations) {
    Straight base(0, 0, 200, 0), beside(0, 50, 150, 5), past(0, 150, 300, 5);
    route.SetSyu(test::BorrowSyu(beside.Syu()));
    double s = -1;
    EXPECT_FALSE(sv.BaseToRouteSta(route, 80, s)); // no base alignment
    EXPECT_EQ(s, 80);
    route.SetBaseSyu(test::BorrowSyu(base.Syu()));
    const struct {
        TTeskSYU* syu;
        double baseSta;
        bool ok;
        double sta;
    } cases[] = {
        {beside.Syu(), 50, true, 0},
        {beside.Syu(), 80, true, 30},
        {beside.Syu(), 150, true, 100},
        // The normal misses the route: the base station back.
        {beside.Syu(), 10, false, 10},
        // Beyond the base's end it runs on straight.
        {past.Syu(), 230, true, 80},
    };
    for (const auto& c : cases) {
        route.SetSyu(test::BorrowSyu(c.syu));
        EXPECT_EQ(sv.BaseToRouteSta(route, c.baseSta, s), c.ok) << c.baseSta;
        EXPECT_NEAR(s, c.sta, 1e-6) << c.baseSta;
    }
}

TEST_F(RailwayServicesTest, BaseFileOfTheRailwaySettings) {
    const char tag[8] = {'R', 'W', 'B', 'D', 'A', 'T', 'A', '\0'};
    const char bad[8] = {'R', 'W', 'B', 'D', 'A', 'T', 'A', 'X'};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        std::string base;
    } cases[] = {
        {"version 2", Rwb(tag, 2, "基準線.ARA"), true, "基準線.ARA"},
        {"version 0", Rwb(tag, 0, "B.ARA"), true, "B.ARA"},
        {"version 65535", Rwb(tag, 65535, "B.ARA"), true, "B.ARA"},
        {"version 65536", Rwb(tag, 65536, "B.ARA"), false, ""},
        {"bad tag", Rwb(bad, 2, "B.ARA"), false, ""},
        {"no base route", Rwb(tag, 2, ""), false, ""},
        {"cut in block 1", Rwb(tag, 2, "B.ARA", true), false, ""},
        {"header only", std::vector<uint8_t>(tag, tag + 8), false, ""},
    };
    for (const auto& c : cases) {
        WriteBytes(File("R1.RWB"), c.bytes);
        std::string base = "kept";
        EXPECT_EQ(sv.RailBaseFile(File("R1.ARA"), base), c.ok) << c.what;
        EXPECT_EQ(base, c.ok ? c.base : "kept") << c.what;
    }
    std::string base = "kept";
    EXPECT_FALSE(sv.RailBaseFile(File("MISSING.ARA"), base));
    EXPECT_FALSE(sv.RailBaseFile("", base));
    EXPECT_EQ(base, "kept");
}

// The clearance outline of the current track, placed across the route at
// the station: the scene's plane axes are the survey axes exchanged, the
// section's x to the right of the direction of travel.
TEST_F(RailwayServicesTest, TrainClearanceOfTheCurrentTrack) {
    TMakePolyline top, base;
    top.Points().push_back(TPointX(1, 2, 3));
    route.GetTrainClearance(50, top, base); // no rail list
    EXPECT_TRUE(top.Points().empty());
    EXPECT_TRUE(base.Points().empty());

    WriteRailFile("R1.ARA");
    sv.LoadRailData(route, File("R1.ARA"));
    route.SetRailIdx(0);
    ASSERT_EQ(route.CurRailData()->RailLim().RailType(), 0);
    for (double sta : {50.0, 220.0}) {
        SCOPED_TRACE(sta);
        route.GetTrainClearance(sta, top, base);
        ASSERT_GT(base.Count(), 20);
        ASSERT_GT(top.Count(), 5);
        double x = 0, y = 0, z = 0, hss = 0, vss = 0;
        route.RouteXyd(sta, x, y, z, hss, vss);
        double minOff = 1e9, maxOff = -1e9, minH = 1e9, maxH = -1e9;
        for (const TPointX& p : base.Points()) {
            const double ex = p.dX - y, ey = p.dY - x;
            // Along the track: nothing; across it: the offset to the right.
            EXPECT_NEAR(ex * std::sin(hss) + ey * std::cos(hss), 0, 1e-9);
            const double off = ex * std::cos(hss) - ey * std::sin(hss);
            minOff = std::min(minOff, off), maxOff = std::max(maxOff, off);
            minH = std::min(minH, p.dZ - z), maxH = std::max(maxH, p.dZ - z);
        }
        if (sta == 50.0) {
            // Straight, no cant: the default ordinary DC outline, 3800 mm
            // wide, from 25 mm to 4300 mm above rail level.
            EXPECT_NEAR(minOff, -1.9, 1e-9);
            EXPECT_NEAR(maxOff, 1.9, 1e-9);
            EXPECT_NEAR(minH, 0.025, 1e-9);
            EXPECT_NEAR(maxH, 4.3, 1e-9);
        } else {
            // In the curve the outline is widened on the inner side.
            EXPECT_GT(maxOff - minOff, 3.8 + 0.01);
        }
    }
    // A current item outside the list: no outline.
    route.SetRailIdx(5);
    route.GetTrainClearance(50, top, base);
    EXPECT_TRUE(base.Points().empty());
    EXPECT_TRUE(top.Points().empty());
}

TEST(ReadRWBBaseFile, RefusalsRaiseTheirMessages) {
    auto raise = [](std::vector<uint8_t> b) -> std::string {
        TMemoryStream m(std::move(b));
        try {
            ReadRWBBaseFile(m);
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "";
    };
    const char tag[8] = {'R', 'W', 'B', 'D', 'A', 'T', 'A', '\0'};
    EXPECT_EQ(raise(std::vector<uint8_t>(tag, tag + 8)), "*.RWBファイルではありません");
    EXPECT_EQ(raise(Rwb("RWBDATA?", 2, "B")), "*.RWBファイルではありません");
    EXPECT_EQ(raise(Rwb(tag, 0x00010000u, "B")), "このバージョンの鉄道設定ファイルは開けません");
    TMemoryStream cut(Rwb(tag, 2, "B.ARA", true));
    EXPECT_THROW(ReadRWBBaseFile(cut), EReadError);
}

} // namespace
} // namespace kel
