/*
 * Checks how a route is loaded from disk, tied to its base route, and turned into station lists,
 * curve tables, stream records and CSV rows. The fixture writes two small alignments into a
 * temporary folder and keeps a data-file record for each; the objects it makes find those records
 * through a callback keyed by file name. A test that needs the base route or turnouts must write
 * the settings file before SetData, which reads it from disk. The curve-table and station-number
 * tests work on alignments held in memory and need no route object.
 */
#include "engine/rail/RailLineData.h"

#include "core/base/Stream.h"
#include "core/values/StaText.h"
#include "engine/rail/MeasureCsv.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailList.h"
#include "engine/rail/RailSettings.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/Codec.h"

#include "alignment/tests/SorvanTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;
using testing::Straight;
using testing::TestAlignment;

// A project data-file record of a file, as the project library gives it.
struct TCtl {
    // The control record points into the two strings of the same object, so a copy or move could
    // leave its pointers aimed at the old strings. The fixture therefore holds these objects by
    // unique_ptr. The record is zeroed first, and the strings are already built because members
    // initialise before the body runs.
    explicit TCtl(const std::string& file, const std::string& text)
        : name(Utf8ToUtf16(file)), comment(Utf8ToUtf16(text)) {
        std::memset(&ctl, 0, sizeof ctl);
        ctl.lpName = name.data();
        ctl.lpText = comment.data();
        ctl.nType = -1;
    }
    std::u16string name, comment;
    TDataFileCtl ctl;
};

// A folder with a route "線路" on the X axis from x = -50 at station 0 to
// x = 250 and its base route "基準" on the same line from (0, 0) at station
// 100 to station 300, the route's settings naming the base route.
class RailLineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("raillinedata-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        routeFile = (dir / "線路.ARA").string();
        baseFile = (dir / "基準.ARA").string();
        // Two straights rather than one of 300 m give the route a main point at station 100. Row 1
        // is that point, and it gets the name that the station-list, station-name and CSV tests
        // look for.
        route.Build({-50, 0, 0}, 0, {Straight(100), Straight(200)});
        std::strcpy(route.rows[1].sokmei, "BC1");
        base.Build({0, 0, 0}, 100, {Straight(200)});
        ASSERT_TRUE(TeskSYU_WriteFile(routeFile, route.syu));
        ASSERT_TRUE(TeskSYU_WriteFile(baseFile, base.syu));
        routeCtl = std::make_unique<TCtl>(routeFile, "線路");
        baseCtl = std::make_unique<TCtl>(baseFile, "基準");
        // The map holds plain pointers into the unique_ptr objects, so those must live as long as
        // any route that uses the lookup.
        ctls[routeFile] = &routeCtl->ctl;
        ctls[baseFile] = &baseCtl->ctl;
    }
    void TearDown() override {
        // The error code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes the settings beside the route under the same stem, 線路.RWB for 線路.ARA, which is how
    // SetData finds them. The base file is named in every case, so a test without a base route
    // simply skips this call. Turnout stations are given in the route's own stationing.
    void WriteSettings(int32_t upDown, const std::vector<std::pair<double, std::string>>& turns = {}) {
        TRWBData rwb;
        rwb.SetUpDownType(upDown);
        rwb.SetBaseFile(baseFile);
        for (const auto& [sta, text] : turns) {
            // Add returns the index of the new station, and the text is attached through that
            // index rather than by counting.
            const int k = rwb.TurnStaList().Add(sta, 0, TStaKinds{0}, 0);
            rwb.TurnStaList().StaRec(k).Text = text;
        }
        rwb.SaveToFile((dir / "線路.RWB").string());
    }
    std::unique_ptr<TRailLineData> Make(TRldRwMode mode) {
        TRailLineData::TDefaultSet d;
        d.Clear(mode);
        auto r = std::make_unique<TRailLineData>(d, mode);
        // The callback captures the fixture, which outlives the routes made inside a test body. A
        // file that is not in the map gives null.
        r->SetOnGetFileToDataDtl([this](const std::string& f) -> TDataFileCtl* {
            auto it = ctls.find(f);
            return it == ctls.end() ? nullptr : it->second;
        });
        return r;
    }

    fs::path dir;
    std::string routeFile, baseFile;
    TestAlignment route, base;
    std::unique_ptr<TCtl> routeCtl, baseCtl;
    std::map<std::string, TDataFileCtl*> ctls;
};

TEST_F(RailLineFixture, DisabledModeReadsNoSettingsAndConvertsNothing) {
    // The settings are written on purpose, with type 0 and a base file. The results below then
    // show that the disabled mode ignores them: type 0 would otherwise read 下り.
    WriteSettings(0);
    auto r = Make(rldDisabled);
    EXPECT_EQ(r->CalcPitch(), 20);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    EXPECT_EQ(r->FileName(), routeFile);
    EXPECT_EQ(r->Comment(), "線路");
    EXPECT_EQ(r->UpDownStr(), "その他");
    EXPECT_EQ(r->UpDownStrRpt(), "");
    EXPECT_EQ(r->BaseSyu(), nullptr);
    EXPECT_TRUE(r->BaseFile().empty());
    EXPECT_FALSE(r->CanConvBase());
    double b = 0, s = 0;
    // With no base route a station converts to itself and still reports success, so callers need
    // no special case.
    EXPECT_TRUE(r->CalcBaseSta(r->Syu(), 20, b));
    EXPECT_EQ(b, 20);
    EXPECT_TRUE(r->RestoreBaseSta(70, s));
    EXPECT_EQ(s, 70);
    EXPECT_EQ(r->CalcSSta(), 0);
    EXPECT_EQ(r->CalcESta(), 300);
}

TEST_F(RailLineFixture, EnabledModeLoadsTheBaseRouteAndConverts) {
    WriteSettings(0);
    auto r = Make(rldEnabled);
    EXPECT_EQ(r->CalcPitch(), 10);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    EXPECT_EQ(r->UpDownStr(), "下り");
    EXPECT_EQ(r->UpDownStrRpt(), "下り");
    ASSERT_NE(r->BaseSyu(), nullptr);
    EXPECT_EQ(r->BaseFile(), baseFile);
    EXPECT_EQ(r->BaseComment(), "基準");
    EXPECT_TRUE(r->CanConvBase());
    // Route station 20 lies at x = -30, 30 m before the base start (100).
    struct Case {
        double sta, baseSta;
    };
    // A route station lies at x = station - 50 and a base station at x = station - 100, so the
    // base value is the route value plus 50. Stations 20 and 290 fall before and after the base
    // route, at 70 and 340, and must still convert both ways.
    for (const Case c : {Case{20, 70}, Case{50, 100}, Case{150, 200}, Case{290, 340}}) {
        EXPECT_NEAR(r->CalcBaseSta(c.sta), c.baseSta, 1e-6) << c.sta;
        EXPECT_NEAR(r->RestoreBaseSta(c.baseSta), c.sta, 1e-6) << c.sta;
    }
    // The base route has no profile: no height, only the station converted.
    double b = 0, z = 0, sz = 0;
    // The outputs start at values other than the expected ones, so a call that leaves one of them
    // unset fails here.
    int32_t flg = -1;
    bool bs = false, bz = true, bsz = true;
    EXPECT_TRUE(r->CalcBaseStaSZ(150, b, z, sz, flg, bs, bz, bsz));
    EXPECT_EQ(flg, 1);
    EXPECT_TRUE(bs);
    EXPECT_FALSE(bz);
    EXPECT_FALSE(bsz);
}

TEST_F(RailLineFixture, UpDownTextsOfTheSettings) {
    const struct {
        // Type 7 is outside the known values and must read like type 2: a text for the screen and
        // an empty one for reports.
        int32_t type;
        const char *str, *rpt;
    } cases[] = {{0, "下り", "下り"}, {1, "上り", "上り"}, {2, "その他", ""}, {7, "その他", ""}};
    for (const auto& c : cases) {
        WriteSettings(c.type);
        auto r = Make(rldEnabled);
        ASSERT_TRUE(r->SetData(&routeCtl->ctl));
        EXPECT_EQ(r->UpDownStr(), c.str) << c.type;
        EXPECT_EQ(r->UpDownStrRpt(), c.rpt) << c.type;
    }
}

TEST_F(RailLineFixture, ARouteWithoutItsAlignmentFailsCleared) {
    auto r = Make(rldEnabled);
    EXPECT_FALSE(r->SetData(nullptr));
    // The control record is valid but no such file was written to the folder, so SetData fails at
    // the alignment. The object must then be empty rather than half filled with the new name.
    TCtl missing((dir / "無い.ARA").string(), "無い");
    EXPECT_FALSE(r->SetData(&missing.ctl));
    EXPECT_TRUE(r->IsEmpty());
    EXPECT_TRUE(r->FileName().empty());
    EXPECT_EQ(r->DataCtl(), nullptr);
}

TEST_F(RailLineFixture, WithoutTrackTheTrackQueriesAnswerNothing) {
    auto r = Make(rldEnabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    EXPECT_EQ(r->CurRail(), nullptr);
    TRailD_Rec d;
    // Cant and gauge are filled beforehand so that the zeros show GetRailD clears the record when
    // there is no track, instead of returning early.
    d.Cant = 5;
    d.Gauge = 1067;
    r->GetRailD(10, d, true, true);
    EXPECT_EQ(d.Cant, 0);
    EXPECT_EQ(d.Gauge, 0);
    EXPECT_FALSE(r->InRailCurve(10));
    EXPECT_EQ(r->IndexOfPlatform(0, 300), -1);
    EXPECT_EQ(r->IndexOfTurnR(0, 300), -1);
    // All six start at 1, so an output that is not written shows up in the sum.
    int32_t w1 = 1, w2 = 1, w3 = 1, h1 = 1, h2 = 1, h3 = 1;
    r->GetRefValueFoot(w1, w2, w3, h1, h2, h3);
    EXPECT_EQ(w1 + w2 + w3 + h1 + h2 + h3, 0);
}

TEST_F(RailLineFixture, StreamRecordRoundTripAndOlderRecords) {
    WriteSettings(1);
    auto r = Make(rldEnabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    // The options are set away from what a new object or a short record would give, so a field
    // lost in the stream cannot pass by its default.
    r->SetAlpha(2.5);
    r->SetCalcSSta(20);
    r->SetCalcESta(280);
    r->SetCalcPitch(5);
    r->SetPitMode(2);
    r->SetIncludeMain(false);
    r->SetIncludeNin(false);
    r->SetStartNo(7);
    r->SetRevOrder(true);
    r->SetIncludeJsf(true);
    r->SetExcludeVCL(true);
    TMemoryStream m;
    r->SaveToStream(m);
    // 4 + name, 8, 4, 4, 16, 8 + 4, 2, 4, 4, 1, 2.
    const std::string name = routeFile;
    // The name counts in its ANSI bytes, not in the UTF-8 bytes held in memory. The remaining
    // parts add up to 61 bytes, including the 4 for the name's length.
    EXPECT_EQ(m.Size(),
              static_cast<int64_t>(4 + ToAnsi(name).size() + 8 + 4 + 4 + 16 + 12 + 2 + 4 + 4 + 1 + 2));

    auto back = Make(rldEnabled);
    m.SetPosition(0);
    back->LoadFromStream(m);
    EXPECT_EQ(back->FileName(), routeFile);
    // The name is stored but not the base route, so loading has to open the route and its settings
    // again.
    EXPECT_NE(back->BaseSyu(), nullptr);
    EXPECT_EQ(back->Alpha(), 2.5);
    EXPECT_EQ(back->CalcSSta(), 20);
    EXPECT_EQ(back->CalcESta(), 280);
    EXPECT_EQ(back->CalcPitch(), 5);
    EXPECT_EQ(back->PitMode(), 2);
    EXPECT_FALSE(back->IncludeMain());
    EXPECT_FALSE(back->IncludeNin());
    EXPECT_EQ(back->NinIndex(), -1);
    EXPECT_EQ(back->StartNo(), 7);
    EXPECT_TRUE(back->RevOrder());
    EXPECT_TRUE(back->IncludeJsf());
    EXPECT_TRUE(back->ExcludeVCL());

    // A record ending after the named-station block: the later options
    // take their old defaults.
    const std::vector<uint8_t>& bytes = m.Bytes();
    TMemoryStream shortRec;
    // The last 7 bytes are the start number (4), the reverse flag (1) and the two include and
    // exclude flags (2). Cutting them leaves the record ending right after the named-station
    // block, and the pitch, stored earlier, must survive.
    shortRec.Write(bytes.data(), static_cast<int64_t>(bytes.size()) - 7);
    shortRec.SetPosition(0);
    auto old = Make(rldEnabled);
    old->LoadFromStream(shortRec);
    EXPECT_EQ(old->StartNo(), 1);
    EXPECT_FALSE(old->RevOrder());
    EXPECT_FALSE(old->IncludeJsf());
    EXPECT_FALSE(old->ExcludeVCL());
    EXPECT_EQ(old->CalcPitch(), 5);
}

TEST_F(RailLineFixture, StreamRecordLimitsTheRangeToTheAlignment) {
    auto r = Make(rldEnabled);
    TMemoryStream m;
    // The fields are written by hand in the order of SaveToStream, so a change of the record
    // layout has to be made here too. The range of -100 to 900 goes past both ends of the route
    // and must come back as 0 to 300.
    WriteString(m, routeFile);
    WriteValue(m, 0.0);
    WriteValue(m, int32_t(5)); // no such track
    WriteValue(m, int32_t(3)); // no such block
    WriteValue(m, -100.0);
    WriteValue(m, 900.0);
    WriteValue(m, 25.0);
    WriteValue(m, int32_t(1));
    WriteValue(m, uint8_t(1));
    WriteValue(m, uint8_t(1));
    WriteValue(m, int32_t(4)); // no such named-station block
    m.SetPosition(0);
    r->LoadFromStream(m);
    EXPECT_EQ(r->CalcSSta(), 0);
    EXPECT_EQ(r->CalcESta(), 300);
    EXPECT_EQ(r->NinIndex(), -1);
    EXPECT_EQ(r->RailList().CurIndex(), -1);
    // The record stops after the named-station block, so the start number takes its default.
    EXPECT_EQ(r->StartNo(), 1);
    // A record cut inside its fixed part raises and changes nothing.
    r->SetCalcPitch(7);
    TMemoryStream cut;
    // Twenty bytes cover the 4-byte name length and the next 16 bytes. The pitch of 7 set just
    // before differs from the record's 25, so a partial load would be noticed.
    cut.Write(m.Bytes().data(), 20);
    cut.SetPosition(0);
    EXPECT_THROW(r->LoadFromStream(cut), EReadError);
    EXPECT_EQ(r->CalcPitch(), 7);
    EXPECT_EQ(r->FileName(), routeFile);
}

TEST_F(RailLineFixture, StationListsOfTheRange) {
    // The two turnouts differ in their text, which decides whether they enter the lists. They are
    // route stations, so 120 comes back as 120 and not as base station 170.
    WriteSettings(0, {{120, "No.1(P交)"}, {130, "No.2"}});
    auto r = Make(rldEnabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    r->SetCalcSSta(50);
    r->SetCalcESta(250);
    TStaList sub;
    r->GetRoundStaSub(sub);
    // Range ends, the main point at 100 inside the range, the "(P交)"
    // turnout; the other turnout stays out.
    ASSERT_EQ(sub.Count(), 4);
    EXPECT_EQ(sub.Items(0), 50);
    EXPECT_EQ(sub.Items(1), 100);
    EXPECT_EQ(sub.Items(2), 120);
    // The attribute sets the turnout station apart from the range ends and main points around it.
    EXPECT_EQ(sub.Attr(2), 1);
    EXPECT_EQ(sub.Items(3), 250);

    // Pitch mode 3 without main points: only the turnout station (no range
    // ends, no pitch stations).
    r->SetPitMode(3);
    r->SetIncludeMain(false);
    TStaList main;
    r->GetRoundStaMain(main);
    ASSERT_EQ(main.Count(), 1);
    EXPECT_EQ(main.Items(0), 120);

    // Whole-multiple pitch of 50 with the main points, then in reverse.
    r->SetPitMode(0);
    r->SetCalcPitch(50);
    r->SetIncludeMain(true);
    r->GetRoundStaMain(main);
    std::vector<double> got;
    for (int i = 0; i < main.Count(); ++i)
        got.push_back(main.Items(i));
    EXPECT_EQ(got, (std::vector<double>{50, 100, 120, 150, 200, 250}));
    // Station 100 is both a multiple of the pitch and a main point. It appears once in the list,
    // and that entry must carry the main point's name.
    const int bc = main.IndexOf(100);
    ASSERT_GE(bc, 0);
    EXPECT_EQ(main.StaRec(bc).Text, "BC1");
    r->SetRevOrder(true);
    // Reversing turns round the finished list, so the same stations are expected from 250 down to
    // 50.
    r->GetRoundStaMain(main);
    std::vector<double> rev;
    for (int i = 0; i < main.Count(); ++i)
        rev.push_back(main.Items(i));
    EXPECT_EQ(rev, (std::vector<double>{250, 200, 150, 120, 100, 50}));
}

TEST_F(RailLineFixture, StationNumbersAndCurveFlags) {
    TestAlignment a;
    // The arc covers stations 40 to 100, so of the three listed stations only 50 lies on it.
    a.Build({0, 0, 0}, 0, {Straight(40), testing::Arc(300, 60), Straight(100)});
    TStaList l;
    for (double s : {0.0, 20.0, 50.0})
        l.Add(s);
    std::vector<TRailLineData::TStaInfo> no;
    TRailLineData::GetStaNoList(&a.syu, no, l, 1);
    ASSERT_EQ(no.size(), 3u);
    EXPECT_EQ(no[0].No, 1);
    EXPECT_EQ(no[2].No, 3);
    // Len is the distance to the next station of the list: 20 - 0 = 20 and 50 - 20 = 30. The last
    // station has no successor and gets 0.
    EXPECT_EQ(no[0].Len, 20);
    EXPECT_EQ(no[1].Len, 30);
    EXPECT_EQ(no[2].Len, 0);
    EXPECT_FALSE(no[1].IsCurve);
    EXPECT_TRUE(no[2].IsCurve);
    // A station on the main point where the arc begins is on the arc.
    TNRGetCurveFlg f;
    f.Init(&a.syu);
    // The arc includes its start and excludes its end: 40 is on it, 39.999 and 100 are not.
    // Stations before the alignment are not on a curve either.
    EXPECT_TRUE(f.GetFlg(40));
    EXPECT_FALSE(f.GetFlg(39.999));
    EXPECT_FALSE(f.GetFlg(100));
    EXPECT_FALSE(f.GetFlg(-5));
}

// The curves of an IP table: a clothoid-arc-clothoid curve to the right, a
// plain arc to the left and a compound curve split at its circles, each with
// the cant and slack of the rail curve over it.
TEST(RailLineCurves, CurvesOfTheIpTable) {
    using testing::Arc;
    using testing::Clothoid;
    // Clothoid takes the parameter A, from which the length follows as A squared over R. 120
    // squared is 14400, and over 400 that is 36 m; 118.32 squared is 14000, giving 28 m at R 500
    // and 56 m at R 250. The stations below rest on these lengths.
    TestAlignment a;
    // Stations: clothoid 100-136, arc 136-236, clothoid 236-272; arc
    // 372-452; clothoid 552-580 (to R 500), arcs 580-640 (500) and 640-700
    // (250), clothoid 700-756.
    a.Build({0, 0, 0}, 0,
            {Straight(100), Clothoid(120, 0, 400), Arc(400, 100), Clothoid(120, 400, 0), Straight(100),
             Arc(-300, 80), Straight(100), Clothoid(118.32159566199232, 0, 500), Arc(500, 60), Arc(250, 60),
             Clothoid(118.32159566199232, 250, 0), Straight(100)});
    TRailList rails(false);
    // The alignment has to be set before ResetData, which makes the rail curves and the track's
    // cant and slack entries that are filled in by index below.
    rails.SetSYU(&a.syu);
    rails.Add(true);
    rails.ResetData();
    TRailData& track = rails.GetItem(0);
    // One rail curve per circle.
    ASSERT_EQ(rails.RailCurve().Count(), 4);
    ASSERT_EQ(track.RailCant().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        // Cant and slack get a different value for each curve, so a value taken from a
        // neighbouring curve would show.
        track.RailCant().GetItem(i).Cant = 100 + i;
        track.RailSlack().GetItem(i).Slack = 10 + i;
    }

    // The list starts with one stale entry, so the count of 4 also shows that MakeCurveList
    // replaces what it is given.
    std::vector<TRailLineCurve> got(1);
    TRailLineData::MakeCurveList(&a.syu, &rails.RailCurve(), &track, got);
    ASSERT_EQ(got.size(), 4u);
    struct Want {
        double s1, a1, a2, s2, r, prev;
        int32_t dir, cant, slack;
    };
    // Radii are positive and the side is in the direction, so the arc of -300 is expected as 300
    // with -1. The compound curve splits at 640: the first part ends there without a clothoid, and
    // the second begins there with no straight before it. For the others the previous length is
    // the gap to the curve before, such as 372 - 272 = 100.
    const Want want[] = {{100, 136, 236, 272, 400, 100, 1, 100, 10},
                         {372, 372, 452, 452, 300, 100, -1, 101, 11},
                         {552, 580, 640, 640, 500, 100, 1, 102, 12},
                         {640, 640, 700, 756, 250, 0, 1, 103, 13}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const TRailLineCurve c = got[i];
        EXPECT_NEAR(c.Sta1, want[i].s1, 1e-6);
        EXPECT_NEAR(c.ArcSta1, want[i].a1, 1e-6);
        EXPECT_NEAR(c.ArcSta2, want[i].a2, 1e-6);
        EXPECT_NEAR(c.Sta2, want[i].s2, 1e-6);
        EXPECT_NEAR(c.R, want[i].r, 1e-6);
        EXPECT_NEAR(c.PrevLen, want[i].prev, 1e-6);
        EXPECT_EQ(c.Dir, want[i].dir);
        EXPECT_EQ(c.Flag, 1);
        EXPECT_EQ(c.Cant, want[i].cant);
        EXPECT_EQ(c.Slack, want[i].slack);
        EXPECT_GT(c.TL1, 0);
        EXPECT_GT(c.TL2, 0);
    }
    // The whole curve's angle and length for the single curves.
    EXPECT_NEAR(got[0].CL, 172, 1e-6);
    EXPECT_NEAR(got[1].CL, 80, 1e-6);
    // With no clothoids the angle is arc length over radius, 80 / 300 or about 0.267 radians.
    EXPECT_NEAR(got[1].IA, 80.0 / 300, 1e-9);

    // A reverse curve: each half ends at the inflection point of the
    // shared clothoid (station 272), the second measured from it.
    TestAlignment rev;
    // The middle clothoid runs from R 400 to R -400 and is 36 + 36 = 72 m long, from 236 to 308.
    // Its curvature is zero halfway, at 272, where the first curve ends and the second starts.
    rev.Build({0, 0, 0}, 0,
              {Straight(100), Clothoid(120, 0, 400), Arc(400, 100), Clothoid(120, 400, -400), Arc(-400, 100),
               Clothoid(120, -400, 0), Straight(100)});
    // Passing neither rail curves nor a track is allowed: the geometry is still worked out, and
    // the flag stays 0 to say that no rail values were found.
    TRailLineData::MakeCurveList(&rev.syu, nullptr, nullptr, got);
    ASSERT_EQ(got.size(), 2u);
    const Want halves[] = {{100, 136, 236, 272, 400, 100, 1, 0, 0}, {272, 308, 408, 444, 400, 0, -1, 0, 0}};
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const TRailLineCurve c = got[i];
        EXPECT_NEAR(c.Sta1, halves[i].s1, 1e-6);
        EXPECT_NEAR(c.ArcSta1, halves[i].a1, 1e-6);
        EXPECT_NEAR(c.ArcSta2, halves[i].a2, 1e-6);
        EXPECT_NEAR(c.Sta2, halves[i].s2, 1e-6);
        EXPECT_NEAR(c.R, halves[i].r, 1e-6);
        EXPECT_NEAR(c.PrevLen, halves[i].prev, 1e-6);
        EXPECT_EQ(c.Dir, halves[i].dir);
        EXPECT_EQ(c.Flag, 0);
    }

    // Without a track the curves keep no rail values; without points there
    // are no curves.
    TRailLineData::MakeCurveList(&a.syu, &rails.RailCurve(), nullptr, got);
    // The rail curves alone are not enough, since cant and slack come from the track. The curves
    // themselves are still listed.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].Flag, 0);
    EXPECT_EQ(got[0].Cant, 0);
    TTeskSYU empty{};
    TRailLineData::MakeCurveList(&empty, nullptr, nullptr, got);
    EXPECT_TRUE(got.empty());
}

TEST_F(RailLineFixture, StationTextsInTheBaseNotation) {
    // SetUp has already written both files without these notation settings, so they are changed in
    // memory and written again before SetData reads them.
    route.syu.soksyu1 = esKM;
    route.syu.sokpit = 20;
    base.syu.soksyu1 = esKM;
    base.syu.sokpit = 20;
    ASSERT_TRUE(TeskSYU_WriteFile(routeFile, route.syu));
    ASSERT_TRUE(TeskSYU_WriteFile(baseFile, base.syu));
    WriteSettings(0);
    auto r = Make(rldEnabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    // Route station 150 is base station 200.
    EXPECT_EQ(r->GetText_StaKM(150, 3), "0k200m000");
    // One decimal is asked for here, so the metres end in a single digit. The unit letters are
    // capitals unless the last argument is true.
    EXPECT_EQ(r->GetText_Sta(150, 1), "0K200M0");
    EXPECT_EQ(r->GetText_Sta(150, 1, true), "0k200m0");
    // Names are looked up by route station, not by the converted one: the main point is 100 here
    // although its base station is 150. Half a metre beside it there is no name.
    EXPECT_EQ(r->GetStaName(100), "BC1");
    EXPECT_EQ(r->GetStaName(100.5), "");
}

TEST_F(RailLineFixture, SectionLineCrossingTheRoute) {
    auto r = Make(rldEnabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    // A line from (30, -20) upwards crosses the route at x = 30, station 80,
    // 20 m along the line.
    const double up = testing::kPi / 2;
    double len = 0;
    TTeskXYD xyd{};
    // The angle goes in together with its sine and cosine, here 1 and 0, so the line rises from y
    // = -20 to the route at y = 0. The point x = 30 is 80 m from the route's start at x = -50.
    ASSERT_TRUE(r->InterDanmen(30, -20, up, std::sin(up), std::cos(up), len, xyd));
    EXPECT_NEAR(xyd.sta, 80, 1e-6);
    EXPECT_NEAR(len, 20, 1e-6);
    // Outside the calculation range there is no crossing.
    r->SetCalcESta(60);
    // The crossing at station 80 is now past the range end of 60 and is rejected, although the
    // geometry has not changed.
    EXPECT_FALSE(r->InterDanmen(30, -20, up, std::sin(up), std::cos(up), len, xyd));
}

TEST_F(RailLineFixture, MeasurementCsvSections) {
    WriteSettings(0);
    auto r = Make(rldDisabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    const std::string file = (dir / "計測.csv").string();
    {
        TERCsvFile csv;
        csv.BeginWrite(file);
        csv.WriteCsvHead("乗降場-離れ・高さ", 9);
        TStaList pits;
        pits.Add(10);
        // The skipped station still uses up its row number, so station 60 reaches the callbacks as
        // row 2 and not as row 1.
        pits.Add(400); // off the route: no row
        pits.Add(60);
        r->WriteCsvPit(
            csv, "M", pits,
            [](int row, TTeskXYD& p) {
                // The point callback runs before the row is written, so the changed coordinate
                // appears in the file as 5.0 for station 60.
                if (row == 2)
                    p.yc = 5;
            },
            [](std::vector<std::string>& f, int row) { f.push_back("ext" + std::to_string(row)); });
        csv.EndWrite();
    }
    TERCsvFile in;
    in.BeginRead(file);
    std::string id;
    int32_t axis = 0;
    ASSERT_TRUE(in.ReadCsvHead(id, axis));
    EXPECT_EQ(id, "乗降場-離れ・高さ");
    // The head was written with 9 and is read back as 6677, so the axis value does not return in
    // the form it was given.
    EXPECT_EQ(axis, 6677);
    EXPECT_EQ(in.ReadLine(), (std::vector<std::string>{"**計測位置"}));
    // Station 10 lies at x = -40. The text added by the second callback comes before the closing
    // mark M.
    EXPECT_EQ(in.ReadLine(),
              (std::vector<std::string>{"", "10.000", "-40.0", "0.0", "0.0", "1.0", "0.0", "ext0", "M"}));
    EXPECT_EQ(in.ReadLine(),
              (std::vector<std::string>{"", "60.000", "10.0", "5.0", "0.0", "1.0", "0.0", "ext2", "M"}));
    EXPECT_TRUE(in.IsEof());
}

TEST_F(RailLineFixture, TrackSectionOfTheCsvEveryMetre) {
    auto r = Make(rldDisabled);
    ASSERT_TRUE(r->SetData(&routeCtl->ctl));
    const std::string file = (dir / "軌道.csv").string();
    {
        TERCsvFile csv;
        csv.BeginWrite(file);
        r->WriteCsvSyu(csv);
        csv.EndWrite();
    }
    TERCsvFile in;
    in.BeginRead(file);
    EXPECT_EQ(in.ReadLine(), (std::vector<std::string>{"**軌道", "線路"}));
    int rows = 0;
    std::vector<std::string> at100;
    // The rows are one metre apart from station 0, so the row index equals the station.
    while (!in.IsEof()) {
        auto f = in.ReadLine();
        ASSERT_EQ(f.size(), 5u);
        if (rows == 100)
            at100 = f;
        ++rows;
    }
    // Both ends of the 300 m route are written, which makes 301 rows. Row 100 falls on the main
    // point and carries its name and x = 50.
    EXPECT_EQ(rows, 301);
    EXPECT_EQ(at100, (std::vector<std::string>{"BC1", "100.000", "50.0", "0.0", "0.0"}));
}

} // namespace
} // namespace kel
