// Linking across a route list: nose ranges of ramps and main lines, and the
// interchange stations at noses, at meeting ends and at ends on a side.
#include "viewer/roadmodel/RouteLinking.h"

#include "RouteListFixture.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RvinRoute.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

using test::TFakeProject;
using test::TListRoute;
using test::TRouteVec;

// A straight route from (x1, y1) to (x2, y2), stations from 0.
struct Line {
    std::unique_ptr<TListRoute> route = std::make_unique<TListRoute>();
    TDataFileCtl ctl{};
};

class RouteSet {
public:
    TRouteVec list;
    std::vector<std::unique_ptr<Line>> lines;

    TListRoute& Add(double x1, double y1, double x2, double y2, const std::string& name = "") {
        auto l = std::make_unique<Line>();
        auto* syu = new TTeskSYU{};
        MakeSyuFromElement(MakeSyuElement(x1, y1, x2, y2, 0), *syu);
        l->route->SetSyu(std::shared_ptr<TTeskSYU>(syu, [](TTeskSYU* s) {
            FreeSyuRows(*s);
            delete s;
        }));
        l->route->FPlotSSta = 0;
        l->route->FPlotESta = syu->esta;
        l->route->SetDataFileCtl(&l->ctl);
        l->route->SetName(name.empty() ? "R" + std::to_string(lines.size()) : name);
        l->route->List = &list;
        list.push_back(l->route.get());
        lines.push_back(std::move(l));
        return *list.back();
    }
    std::vector<TRDRouteData*> Routes() const { return {list.begin(), list.end()}; }
};

struct Entry {
    int Mode;
    double dSta;
    const TRDRouteData* Next;
    double NextCSta;
    int NextDirect;
    int Kinds;
    bool operator==(const Entry& o) const {
        return Mode == o.Mode && dSta == o.dSta && Next == o.Next && NextCSta == o.NextCSta &&
               NextDirect == o.NextDirect && Kinds == o.Kinds;
    }
};

std::vector<Entry> Entries(TRDRouteData& r, int dir) {
    std::vector<Entry> v;
    const TIcStaList& l = r.GetIcStaList(dir);
    for (int i = 0; i < l.Count(); ++i) {
        const TIcStaRec& e = l.GetIcStaRec(i);
        v.push_back({e.Mode, e.dSta, e.NextRoute, e.NextCSta, e.NextDirect, e.Kinds});
    }
    return v;
}

TEST(RouteLinking, StartsThatCoincideLinkBothWaysUnlessANoseHoldsTheEnd) {
    RouteSet s;
    TListRoute& a = s.Add(0, 0, 100, 0);
    TListRoute& b = s.Add(0, 0, 0, 100);
    LinkRouteEnds(s.Routes());
    EXPECT_EQ(Entries(a, 1), (std::vector<Entry>{{2, 0, &b, 0, 0, 0}}));
    EXPECT_EQ(Entries(b, 1), (std::vector<Entry>{{2, 0, &a, 0, 0, 0}}));
    EXPECT_TRUE(Entries(a, 0).empty());
    EXPECT_TRUE(Entries(b, 0).empty());

    RouteSet t;
    TListRoute& c = t.Add(0, 0, 100, 0);
    TListRoute& d = t.Add(0, 0, 0, 100);
    c.SetValidNose(0, true); // nose 0 holds c's start (no main line: no nose entries)
    LinkRouteEnds(t.Routes());
    EXPECT_TRUE(Entries(c, 1).empty());
    EXPECT_EQ(Entries(d, 1), (std::vector<Entry>{{2, 0, &c, 0, 0, 0}}));
}

// A build range far beyond the alignment (a damaged settings record) is
// sampled only along the alignment.
TEST(RouteLinking, ABuildRangeBeyondTheAlignmentIsSampledAlongItOnly) {
    RouteSet s;
    TListRoute& a = s.Add(0, 0, 100, 0);
    TListRoute& b = s.Add(0, 0, 0, 100);
    a.FPlotESta = 1.7e217;
    LinkRouteEnds(s.Routes());
    EXPECT_EQ(Entries(a, 1), (std::vector<Entry>{{2, 0, &b, 0, 0, 0}}));
}

TEST(RouteLinking, AStartBesideAnotherStartWithinTenMetresAndNoAlong) {
    struct Case {
        double along, side;
        bool linked;
    } cases[] = {{0, 5, true}, {0, -10, true}, {0, 10.5, false}, {-0.001, 5, false}, {-0.00009, 0, true}};
    // (Behind a's start, so that no foot on a's side links them instead.)
    for (const Case& c : cases) {
        RouteSet s;
        TListRoute& a = s.Add(0, 0, 100, 0);
        // b starts at (along, side) in a's frame and leaves at right angles.
        TListRoute& b = s.Add(c.along, c.side, c.along, c.side + (c.side >= 0 ? 100 : -100));
        LinkRouteEnds(s.Routes());
        EXPECT_EQ(Entries(a, 1).size(), c.linked ? 1u : 0u) << c.along << " " << c.side;
        EXPECT_EQ(Entries(b, 1).size(), c.linked ? 1u : 0u) << c.along << " " << c.side;
    }
}

TEST(RouteLinking, EndsMeetingInEveryCombination) {
    RouteSet s;
    TListRoute& a = s.Add(0, 0, 100, 0);
    TListRoute& b = s.Add(100, 0, 200, 0);  // b's start at a's end
    TListRoute& c = s.Add(300, 50, 200, 0); // c's end at b's end
    LinkRouteEnds(s.Routes());
    const double lc = std::hypot(100, 50);
    EXPECT_EQ(Entries(a, 0), (std::vector<Entry>{{2, 100, &b, 0, 0, 0}}));
    EXPECT_EQ(Entries(b, 1), (std::vector<Entry>{{2, 0, &a, 100, 1, 0}}));
    EXPECT_EQ(Entries(b, 0), (std::vector<Entry>{{2, 100, &c, lc, 1, 0}}));
    EXPECT_EQ(Entries(c, 0), (std::vector<Entry>{{2, lc, &b, 100, 1, 0}}));
    EXPECT_TRUE(Entries(a, 1).empty());
    EXPECT_TRUE(Entries(c, 1).empty());
}

TEST(RouteLinking, AnEndOnAnotherRoutesSide) {
    RouteSet s;
    TListRoute& main = s.Add(0, 0, 400, 0);
    TListRoute& ahead = s.Add(150, 3, 250, 200);  // starts 3 m beside station 150, heading on
    TListRoute& back = s.Add(300, -3, 200, -200); // starts beside station 300, heading back
    TListRoute& into = s.Add(350, 300, 350, -4);  // ends 4 m beside station 350
    LinkRouteEnds(s.Routes());
    struct Case {
        TListRoute* r;
        double csta;
        int direct;
    } starts[] = {{&ahead, 150, 1}, {&back, 300, 0}};
    for (const Case& c : starts) {
        ASSERT_EQ(Entries(*c.r, 1).size(), 1u);
        const Entry e = Entries(*c.r, 1)[0];
        EXPECT_EQ(e.Next, &main);
        EXPECT_NEAR(e.NextCSta, c.csta, 1e-6);
        EXPECT_EQ(e.NextDirect, c.direct);
        EXPECT_TRUE(Entries(*c.r, 0).empty());
    }
    // Both starting routes are entered in both of main's lists, at their feet.
    for (int dir = 0; dir < 2; ++dir) {
        const std::vector<Entry> m = Entries(main, dir);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].Next, &ahead);
        EXPECT_NEAR(m[0].dSta, 150, 1e-6);
        EXPECT_EQ(m[1].Next, &back);
        EXPECT_NEAR(m[1].dSta, 300, 1e-6);
    }
    // The route ending on the side is entered in none of main's lists; it
    // crosses main at a right angle, which is not the same way.
    ASSERT_EQ(Entries(into, 0).size(), 1u);
    EXPECT_EQ(Entries(into, 0)[0].Next, &main);
    EXPECT_NEAR(Entries(into, 0)[0].NextCSta, 350, 1e-6);
    EXPECT_EQ(Entries(into, 0)[0].NextDirect, 1);
}

TEST(RouteLinking, ASingleRouteOrAnRvinOrUnlistedRouteGetsNothing) {
    RouteSet s;
    TListRoute& a = s.Add(0, 0, 100, 0);
    LinkRouteEnds(s.Routes());
    EXPECT_TRUE(Entries(a, 0).empty() && Entries(a, 1).empty());
    TListRoute& b = s.Add(0, 0, 0, 100);
    b.SetIsRvinData(true);
    TListRoute& c = s.Add(0, 0, 0, -100);
    c.SetDataFileCtl(nullptr);
    LinkRouteEnds(s.Routes());
    for (TListRoute* r : {&a, &b, &c})
        EXPECT_TRUE(Entries(*r, 0).empty() && Entries(*r, 1).empty());
}

TEST(RouteLinking, PrunedPairsGiveTheEntriesOfTheAllPairsWalk) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        RouteSet pruned, all;
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> grid(0, 12), side(-12, 12), kind(0, 3);
        std::uniform_real_distribution<double> ang(0, 2 * M_PI);
        for (int i = 0; i < 80; ++i) {
            // Ends on a 100 m grid so that many meet; some start beside
            // another route's line.
            double x1 = grid(rng) * 100.0, y1 = grid(rng) * 100.0;
            if (kind(rng) == 0)
                y1 += side(rng);
            const double a = kind(rng) < 2 ? std::round(ang(rng) / (M_PI / 2)) * (M_PI / 2) : ang(rng);
            const double len = 100.0 * (1 + grid(rng) % 4);
            const double x2 = x1 + len * std::cos(a), y2 = y1 + len * std::sin(a);
            pruned.Add(x1, y1, x2, y2);
            all.Add(x1, y1, x2, y2);
        }
        LinkRouteEnds(pruned.Routes());
        LinkRouteEnds(all.Routes(), true);
        std::size_t total = 0;
        for (std::size_t i = 0; i < pruned.list.size(); ++i)
            for (int dir = 0; dir < 2; ++dir) {
                std::vector<Entry> p = Entries(*pruned.list[i], dir), q = Entries(*all.list[i], dir);
                ASSERT_EQ(p.size(), q.size()) << seed << " route " << i;
                for (std::size_t k = 0; k < p.size(); ++k) {
                    // The same route of the other set.
                    const auto idx = [](const RouteSet& set, const TRDRouteData* r) {
                        for (std::size_t j = 0; j < set.list.size(); ++j)
                            if (set.list[j] == r)
                                return static_cast<int>(j);
                        return -1;
                    };
                    EXPECT_EQ(idx(pruned, p[k].Next), idx(all, q[k].Next));
                    EXPECT_EQ(p[k].dSta, q[k].dSta);
                    EXPECT_EQ(p[k].NextCSta, q[k].NextCSta);
                    EXPECT_EQ(p[k].NextDirect, q[k].NextDirect);
                }
                total += p.size();
            }
        EXPECT_GT(total, 40u) << seed; // the fixture does link
    }
}

// ---- the whole list with a ramp and its main line

class TFakeNoses : public IRDNoseServices {
public:
    bool Ok = true;
    int Breaks = 0;
    bool SetupRouteNose(TRDRouteData& Route, int NoseIdx, TRDRouteData&) override {
        TCNoseData& n = Route.GetCNoseData(NoseIdx);
        n.OkFlg = Ok;
        // Begin point at main station 100 / ramp 0, nose point at 160 / 60,
        // the nose left of the main line.
        n.NoseOUT.dBpStaC = 100, n.NoseOUT.dNpStaC = 160;
        n.NoseOUT.dBpStaR = 0, n.NoseOUT.dNpStaR = 60;
        n.NoseOUT.FNpDistC = -8, n.NoseOUT.FNpDistR = 2;
        n.HeiData.Mode = Route.Nose()->NoseHei[NoseIdx].Mode;
        n.HeiData.TEP = Route.Nose()->NoseHei[NoseIdx].TEP;
        n.DAT.IndexCS = 3;
        n.DAT.HeiIdxC[0] = 1, n.DAT.HeiIdxC[1] = 4;
        return Ok;
    }
    void AddNoseBreakStations(TRDRouteData&, int, TRDRouteData& Main) override {
        ++Breaks;
        Main.AddStaList().Add(130, 0, TStaKinds(2048u));
    }
};

class TFakeStructures : public IRDStructureServices {
public:
    const TRDRouteData* Main = nullptr;
    std::vector<std::pair<double, double>> Bridges;
    void BridgeTunnelRanges(const TRDRouteData& Route, TStaRange& Out) override {
        if (&Route == Main)
            for (const auto& b : Bridges)
                Out.Add(b.first, b.second);
    }
};

struct RampList {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("r39b_link_" + std::to_string(::getpid()));
    RouteSet set;
    TFakeProject project;
    TFakeNoses noses;
    TFakeStructures structures;
    TRDRouteServices services;
    TListRoute* main;
    TListRoute* ramp;
    explicit RampList(int heightMode = 1) {
        std::filesystem::create_directories(dir);
        const std::string mainFile = (dir / "MAIN.ARA").string();
        std::ofstream(mainFile) << "x";
        services.ProjectFiles = &project;
        services.Noses = &noses;
        services.Structures = &structures;
        main = &set.Add(0, 0, 1000, 0, "Main");
        structures.Main = main;
        ramp = &set.Add(100, 6, 400, 60, "Ramp");
        main->SetDataFileCtl(project.Add("main.ara", mainFile));
        for (TListRoute* r : set.list)
            r->SetServices(&services);
        auto ar1 = std::make_unique<TTeskAR1>();
        ar1->Nose[0].NoseData.TypeK = 1;
        ar1->NoseHei[0].Mode = heightMode;
        ar1->NoseHei[0].TEP = 90;
        std::strcpy(ar1->Nose[0].SyuFile, "MAIN.ARA");
        ramp->SetNose(std::move(ar1));
    }
    ~RampList() { std::filesystem::remove_all(dir); }
};

TEST(CheckNoseList, RampAndMainLineRangesPointsAndOffRampEntry) {
    RampList l;
    l.main->AddStaList().Add(130, 0, TStaKinds(2048u)); // left from an earlier run
    CheckNoseDataList(l.set.Routes());
    ASSERT_TRUE(l.ramp->GetValidNose(0));
    EXPECT_EQ(l.noses.Breaks, 1);
    EXPECT_EQ(l.main->AddStaList().Count(), 1); // the old break station went first
    const TNoseStaRange& r = l.ramp->GetNoseStaRange(0);
    EXPECT_EQ(r.stCL, 100);
    EXPECT_EQ(r.edCL, 160);
    EXPECT_EQ(r.stRmp, 0);
    EXPECT_EQ(r.edRmp, 60);
    // The ramp's own piece on both sides.
    for (int lr = 0; lr < 2; ++lr) {
        ASSERT_EQ(l.ramp->GetNoseRange(lr).Count(), 1);
        const TNoseStaRangeItem& it = l.ramp->GetNoseRange(lr).GetItems(0);
        EXPECT_TRUE(it.IsSelf());
        EXPECT_EQ(it.GetRamp(lr), l.ramp);
        EXPECT_EQ(it.Attr1(), -1);
    }
    EXPECT_EQ(l.ramp->NoseRangeAll().Count(), 1);
    // The main line's piece on the left (FNpDistC < 0): blocks from
    // IndexCS + 0 to HeiC's last (none here: -1) in the high halves.
    ASSERT_EQ(l.main->GetNoseRange(0).Count(), 1);
    EXPECT_EQ(l.main->GetNoseRange(1).Count(), 0);
    const TNoseStaRangeItem& m = l.main->GetNoseRange(0).GetItems(0);
    EXPECT_TRUE(m.IsLeft());
    EXPECT_EQ(m.GetRamp(0), l.ramp);
    EXPECT_EQ(m.GetFB(0), 0);
    EXPECT_EQ(m.Attr1() & 0xFFFF, 1);
    EXPECT_EQ(m.Attr1() >> 16, 3);
    EXPECT_EQ(m.Attr2() & 0xFFFF, 4);
    EXPECT_EQ(m.Attr2() >> 16, -1);
    // Nose point ahead of the begin point.
    ASSERT_EQ(l.main->GetNpStaList(0).Count(), 1);
    EXPECT_EQ(l.main->GetNpStaList(0).Items(0), 160);
    EXPECT_TRUE(l.main->GetNpStaList(0).Kinds(0).Has(25));
    // Off-ramp on the main line ahead at the begin station; on-ramp back.
    const std::vector<Entry> m0 = Entries(*l.main, 0);
    ASSERT_FALSE(m0.empty());
    EXPECT_EQ(m0[0].Mode, 0);
    EXPECT_EQ(m0[0].dSta, 100);
    EXPECT_EQ(m0[0].Next, l.ramp);
    EXPECT_EQ(m0[0].Kinds, icOffRamp);
}

TEST(CheckNoseList, RampStationsAcrossAMainLineBridge) {
    {
        RampList l;
        CheckNoseDataList(l.set.Routes());
        EXPECT_EQ(l.ramp->ClCESRange().Count(), 0); // no bridge, no tunnel
    }
    RampList l;
    l.structures.Bridges = {{120, 140}, {700, 800}};
    CheckNoseDataList(l.set.Routes());
    // The main line's nose stretch [100, 160] less the bridge leaves
    // [100, 120] and [140, 160]; their ends across on the ramp (the begin
    // and nose points by their stations, 120 and 140 by the normals of the
    // main line meeting the ramp, which runs at a slope of 54 / 300) are cut
    // from the ramp's nose stretch [0, 60].
    const double k = std::hypot(1.0, 54.0 / 300.0);
    ASSERT_EQ(l.ramp->ClCESRange().Count(), 1);
    EXPECT_NEAR(l.ramp->ClCESRange()[0].ssta(), 20 * k, 1e-6);
    EXPECT_NEAR(l.ramp->ClCESRange()[0].esta(), 40 * k, 1e-6);
    // A second run adds the same range again (merged).
    CheckNoseDataList(l.set.Routes());
    EXPECT_EQ(l.ramp->ClCESRange().Count(), 1);
}

TEST(CheckNoseList, RampRowsTakeTheNoseTypeAndZebraLengthTheyLeaveOpen) {
    // Zebra direction 0 is automatic: outwards in height mode 1, inwards in 2.
    struct Case {
        int heightMode, zebraDir;
        std::int32_t type;
        double len;
        std::int32_t wantType;
        double wantLen;
    } cases[] = {
        {1, 0, -1, 0, 0, 35},   // automatic outwards
        {2, 0, -1, -2, 1, 35},  // automatic inwards
        {1, 2, -1, 0, 1, 35},   // inwards as set
        {2, 1, -5, 0, 0, 35},   // outwards as set
        {1, 0, 2, 12, 2, 12},   // filled in: kept
        {1, 0, 0, 0.5, 0, 0.5}, // type 0 and a positive length are set values
    };
    for (const Case& c : cases) {
        RampList l(c.heightMode);
        l.ramp->Nose()->Zebra[0].nDir = c.zebraDir;
        l.ramp->Nose()->Zebra[0].dLen = 35;
        l.ramp->Nose()->Zebra[1].dLen = 99;
        l.ramp->RampData().Add();
        l.ramp->RampData().Add();
        TRampInfoRec& row = *l.ramp->RampData().GetNoseInfo(0);
        row.NoseType = c.type;
        row.Zebra_Len = c.len;
        CheckNoseDataList(l.set.Routes());
        ASSERT_TRUE(l.ramp->GetValidNose(0));
        EXPECT_EQ(row.NoseType, c.wantType) << c.heightMode << " " << c.zebraDir;
        EXPECT_EQ(row.Zebra_Len, c.wantLen) << c.heightMode << " " << c.zebraDir;
        // The row of nose 1, which is not valid, is left as it was.
        EXPECT_EQ(l.ramp->RampData().GetNoseInfo(1)->NoseType, -1);
        EXPECT_EQ(l.ramp->RampData().GetNoseInfo(1)->Zebra_Len, 0);
    }
    // A ramp without rows is left without rows.
    RampList l;
    CheckNoseDataList(l.set.Routes());
    EXPECT_TRUE(l.ramp->GetValidNose(0));
    EXPECT_EQ(l.ramp->RampData().Count(), 0);
}

TEST(CheckNoseList, HeightModeTwoUsesTheTaperEndAndAFailedNoseIsDropped) {
    {
        RampList l(2);
        CheckNoseDataList(l.set.Routes());
        const TNoseStaRange& r = l.ramp->GetNoseStaRange(0);
        EXPECT_EQ(r.stCL, 90);
        EXPECT_EQ(r.edCL, 160);
        EXPECT_EQ(Entries(*l.main, 0).at(0).dSta, 90);
    }
    {
        RampList l;
        l.noses.Ok = false;
        CheckNoseDataList(l.set.Routes());
        EXPECT_FALSE(l.ramp->GetValidNose(0));
        EXPECT_EQ(l.main->GetNoseRange(0).Count(), 0);
        EXPECT_EQ(l.noses.Breaks, 0);
        for (const Entry& e : Entries(*l.main, 0))
            EXPECT_NE(e.Kinds, icOffRamp);
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST(RouteLinking, RvinRoutesByDistanceAndByTheirEntryAndExitAlignments) {
    RouteSet s;
    TListRoute& main = s.Add(0, 0, 1000, 0, "Main");
    TListRoute& exit = s.Add(600, 200, 600, -200, "Exit");
    TListRoute& a = s.Add(200, 2, 600, 150, "A");   // starts beside Main's station 200
    TListRoute& b = s.Add(605, 150, 900, 300, "B"); // starts 5 m from A's end
    a.SetIsRvinData(true);
    b.SetIsRvinData(true);
    TDriveRoute ra, rb;
    ra.Name = "A";
    ra.InSyuName = "Main";
    ra.InSyuSkhk = 1;
    ra.OutSyuName = "Exit";
    rb.Name = "B";
    a.SetRvinRouteData(ra);
    b.SetRvinRouteData(rb);
    LinkRouteEnds(s.Routes());
    const double la = std::hypot(400, 148);
    const std::vector<Entry> a0 = Entries(a, 0);
    ASSERT_EQ(a0.size(), 2u);
    // B starts within 10 m of A's end.
    EXPECT_EQ(a0[0].Next, &b);
    EXPECT_NEAR(a0[0].dSta, la, 1e-9);
    EXPECT_EQ(a0[0].NextCSta, 0);
    // A ends 0 m beside Exit's station 50 (Exit runs from y 200 down to
    // -200; A's end is at y 150); A heads away from Exit's direction by more
    // than a right angle.
    EXPECT_EQ(a0[1].Next, &exit);
    EXPECT_NEAR(a0[1].NextCSta, 50, 1e-6);
    EXPECT_EQ(a0[1].NextDirect, 1);
    // Main gets A in its list 1 (entry attribute 1) one metre past the foot.
    const std::vector<Entry> m1 = Entries(main, 1);
    ASSERT_EQ(m1.size(), 1u);
    EXPECT_EQ(m1[0].Next, &a);
    EXPECT_NEAR(m1[0].dSta, 201, 1e-6);
    EXPECT_TRUE(Entries(main, 0).empty());
    // The whole list's run enters the same.
    CheckNoseDataList(s.Routes());
    EXPECT_EQ(Entries(a, 0).size(), 2u);
    EXPECT_EQ(Entries(main, 1).size(), 1u);
    // An Rvin route whose Rvin data names no entry alignment is entered in
    // no list of the route it starts beside (that is not a plain route's
    // start on a side either).
    RouteSet t;
    t.Add(0, 0, 1000, 0, "Main");
    TListRoute& c = t.Add(200, 2, 600, 150, "A");
    c.SetIsRvinData(true);
    LinkRouteEnds(t.Routes());
    EXPECT_TRUE(Entries(*t.list[0], 1).empty());
    // Naming it, the route's own Rvin data links it.
    TDriveRoute rc;
    rc.Name = "A";
    rc.InSyuName = "Main";
    rc.InSyuSkhk = 0;
    c.SetRvinRouteData(rc);
    LinkRouteEnds(t.Routes());
    ASSERT_EQ(Entries(*t.list[0], 0).size(), 1u);
    EXPECT_NEAR(Entries(*t.list[0], 0)[0].dSta, 199, 1e-6); // one metre before the foot
}

} // namespace
} // namespace kel
