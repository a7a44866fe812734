// Reloading a hosted scene from its design data: the master file's time
// stamp and the routes of a plan answered by a stand-in plan interface.
#include "viewer/scene/PlanReload.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene/tests/PlanStandIn.h"

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/values/StaRange.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "platform/sys/Codec.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDMasterLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kel {
namespace {

// Year 2000 with zeros in the other fields stands for "no file". MstFileUnchanged accepts that
// year against any scene time, so a missing master does not lead to a question.
TEST(PlanReload, AMissingMasterFileStandsAsTheYear2000AndCountsAsUnchanged) {
    const TSystemTime t = TRDMST::GetRoadMstTime("/nonexistent/kel/TeskROAD.MST");
    EXPECT_EQ(t.wYear, 2000);
    EXPECT_EQ(t.wMonth, 0);
    EXPECT_EQ(t.wDay, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_TRUE(MstFileUnchanged(t, TSystemTime{}));
}

// Each row changes one field of the file's time and leaves the rest equal to the scene's, so a
// failure names the field at fault. Milliseconds and the day of the week must not count.
TEST(PlanReload, MasterTimesCompareToTheSecond) {
    TSystemTime scene;
    scene.wYear = 2024, scene.wMonth = 5, scene.wDayOfWeek = 3, scene.wDay = 8, scene.wHour = 9,
    scene.wMinute = 30, scene.wSecond = 15, scene.wMilliseconds = 100;
    struct Case {
        const char* what;
        // A pointer to the member lets one loop set a different field for each row.
        std::uint16_t TSystemTime::*field;
        std::uint16_t value;
        bool unchanged;
    } cases[] = {
        {"milliseconds", &TSystemTime::wMilliseconds, 999, true},
        {"day of the week", &TSystemTime::wDayOfWeek, 6, true},
        {"second", &TSystemTime::wSecond, 16, false},
        {"minute", &TSystemTime::wMinute, 31, false},
        {"hour", &TSystemTime::wHour, 10, false},
        {"day", &TSystemTime::wDay, 9, false},
        {"month", &TSystemTime::wMonth, 6, false},
        {"year", &TSystemTime::wYear, 2025, false},
        {"year 2000 always", &TSystemTime::wYear, 2000, true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps the change of the row before out of this one.
        TSystemTime file = scene;
        file.*c.field = c.value;
        EXPECT_EQ(MstFileUnchanged(file, scene), c.unchanged) << c.what;
    }
}

class MasterFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number in the name keeps test processes that run at the same time out of
        // each other's folder.
        dir = std::filesystem::temp_directory_path() / ("kel_planreload_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Just the path is made here. No file exists until a test writes one, which the first
        // check of the next test relies on.
        file = (dir / "TeskROAD.MST").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string file;
};

TEST_F(MasterFile, AnUnchangedOrIdenticalMasterAsksNothing) {
    TTeskAPE doc;
    int asked = 0;
    // The answer would be yes, so a false result cannot come from a refusal: it means the question
    // was not put.
    auto ask = [&] { return ++asked, true; };
    EXPECT_FALSE(UpdateAPEMST(doc, ask, file)) << "missing file";
    // The scene's own master written out: changed time, same lists.
    doc.RDMST()->SaveToFile(file);
    EXPECT_FALSE(UpdateAPEMST(doc, ask, file));
    // The scene's time stamp equal to the file's to the second.
    doc.MSTtime() = TRDMST::GetRoadMstTime(file);
    EXPECT_FALSE(UpdateAPEMST(doc, ask, file));
    EXPECT_EQ(asked, 0);
}

// The same changed file is offered twice, first refused and then accepted, with the scene's first
// colour read after each answer.
TEST_F(MasterFile, AChangedEntryIsOfferedAndTakenOverOnlyOnYes) {
    TTeskAPE doc;
    ASSERT_GT(doc.RDMST()->ColorList().Count(), 0);
    const std::int32_t before = doc.RDMST()->ColorList().GetItem(0)->Color[0];
    TRDMST changed;
    // The copy runs from the scene's master into changed, so the edit below leaves the scene
    // alone.
    doc.RDMST()->AssignTo(changed);
    // Exclusive or with a value other than zero differs from the old colour whatever that was, so
    // the two masters are sure to differ.
    changed.ColorList().GetItem(0)->Color[0] = before ^ 0x123456;
    changed.SaveToFile(file);
    int asked = 0;
    EXPECT_FALSE(UpdateAPEMST(
        doc, [&] { return ++asked, false; }, file));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc.RDMST()->ColorList().GetItem(0)->Color[0], before) << "No keeps the scene's master";
    // A refusal is not remembered: the same file is offered again on the next call, which brings
    // the count to 2.
    EXPECT_TRUE(UpdateAPEMST(
        doc, [&] { return ++asked, true; }, file));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(doc.RDMST()->ColorList().GetItem(0)->Color[0], before ^ 0x123456);
}

// Damaged files must neither throw nor lead to a question, even though the answer would be yes.
TEST_F(MasterFile, AMasterFileThatCannotBeReadKeepsTheScenesMaster) {
    TTeskAPE doc;
    // The scene's master as bytes, the source of the shortened files below.
    const std::string head = [&] {
        TMemoryStream m;
        doc.RDMST()->SaveToStream(m);
        return std::string(reinterpret_cast<const char*>(m.Bytes().data()), m.Bytes().size());
    }();
    int asked = 0;
    // Every cut of the scene's own master, and a chunk claiming more bytes than follow.
    std::vector<std::string> bad;
    // The step is at least 1, so the loop also ends for a master under 40 bytes. With 4000 bytes
    // the step is 100 and the cuts are 1, 101 and so on to 3901, which makes 40. The whole master
    // is not among them.
    for (std::size_t n = 1; n < head.size(); n += std::max<std::size_t>(1, head.size() / 40))
        bad.push_back(head.substr(0, n));
    // The length has to be given: the literal starts with a zero byte, where a plain C string
    // would end.
    bad.push_back(std::string("\x00\x01\x00\x00\xff\xff\xff\x7f", 8));
    for (const std::string& bytes : bad) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_NO_THROW(EXPECT_FALSE(UpdateAPEMST(
            doc, [&] { return ++asked, true; }, file)))
            << bytes.size();
    }
    EXPECT_EQ(asked, 0);
}

using test::TPlan;
using test::TRefRoute;

// Scene routes and plan entries are matched through the data file name, so each test adds routes
// with a record for a file and then lists the same or other files in the plan.
class PlanScene : public ::testing::Test {
protected:
    TRDRoute& AddRoute(const std::string& name, const std::string& file) {
        TRDRoute* r = doc.RouteList()->Insert(doc.RouteList()->Count());
        r->SetName(name);
        r->SetDataFileCtl(records.AddDmyDataFileCtl(file));
        return *r;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (int i = 0; i < doc.RouteList()->Count(); ++i)
            n.push_back(doc.RouteList()->Items(i)->Name());
        return n;
    }
    // The host counts the requests to update the linked drawings. Its callback keeps a pointer to
    // the fixture, so a host must not outlive the test.
    TPlanReloadHost Host() {
        TPlanReloadHost h;
        h.UpdateLinkApt3D = [this] { ++linkUpdates; };
        return h;
    }
    // Declared before doc and therefore destroyed after it, because the routes in doc hold
    // pointers obtained from here.
    TRDDmyDataFileCtl records;
    TTeskAPE doc;
    TPlan plan;
    int linkUpdates = 0;
};

// False means that the scene was left as it is. A plan that hides all its routes does not empty
// the scene.
TEST_F(PlanScene, WithoutAnInterfaceOrWithAllRoutesHiddenNothingChanges) {
    AddRoute("A", "/p/a.syu");
    AddRoute("B", "/p/b.syu");
    EXPECT_FALSE(ReLoadPlanARAData(doc, nullptr, Host()));
    EXPECT_EQ(linkUpdates, 0);
    // An entry holds the file, whether it is shown, and the indexes of the Jsf and Ofk blocks.
    plan.routes = {{u"/p/a.syu", false, 0, 0}, {u"/p/b.syu", true, -1, 0}};
    EXPECT_FALSE(ReLoadPlanARAData(doc, &plan, Host()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(PlanScene, ARouteThePlanNoLongerShowsIsDeletedWithTheInterchangeListsThroughIt) {
    TRDRoute& a = AddRoute("A", "/p/a.syu");
    TRDRoute& b = AddRoute("B", "/p/b.syu");
    AddRoute("C", "/p/c.syu");
    a.FPlotESta = b.FPlotESta = 1000;
    TIcRouteInfo none;
    a.DriveIcList()->Add(&a, 0, 0, false, none);
    a.DriveIcList()->Add(&b, 0, 0, false, none);
    // Makes sure that B really is in the list first; otherwise the empty list further down would
    // prove nothing.
    ASSERT_GE(a.DriveIcList()->IndexOfRoute(&b), 0);
    // File names compare without regard to case.
    plan.routes = {{u"/P/A.SYU", true, 0, 0}, {u"/p/c.syu", true, 0, 0}};
    // B leaves the scene in this call, so the reference b must not be used after it.
    EXPECT_TRUE(ReLoadPlanARAData(doc, &plan, Host()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    // The list held A as well as B. It is emptied as a whole, not just relieved of the entry for
    // B.
    EXPECT_EQ(a.DriveIcList()->Count(), 0);
    EXPECT_EQ(linkUpdates, 2) << "linked drawings before and after";
    linkUpdates = 0;
    TPlanReloadHost railway = Host();
    railway.RailwayHost = true;
    // True does not mean that something changed: this plan is the same as before and the scene
    // already matches it.
    EXPECT_TRUE(ReLoadPlanARAData(doc, &plan, railway));
    EXPECT_EQ(linkUpdates, 0) << "the railway host has no linked drawings";
}

TEST_F(PlanScene, BlockIndexesBeyondTheRoutesDataSelectTheLastBlock) {
    TRDRoute& a = AddRoute("A", "/p/a.syu");
    // The two counts differ on purpose, so each index has to be limited by its own data: 5 of 3
    // blocks becomes 2, and 7 of 2 blocks becomes 1.
    a.Jsf().SetBlockCount(3);
    a.Ofk().SetBlockCount(2);
    plan.routes = {{u"/p/a.syu", true, 5, 7}};
    EXPECT_TRUE(ReLoadPlanARAData(doc, &plan, Host()));
    EXPECT_EQ(a.JsfIdx(), 2);
    EXPECT_EQ(a.OfkIdx(), 1);
    plan.routes = {{u"/p/a.syu", true, 0, -3}};
    EXPECT_TRUE(ReLoadPlanARAData(doc, &plan, Host()));
    EXPECT_EQ(a.JsfIdx(), 0) << "never below the first block";
}

TEST_F(PlanScene, ShownRoutesTheSceneLacksAreAddedUnlessTheirRecordIsMissing) {
    AddRoute("A", "/p/a.syu");
    TRDDmyDataFileCtl projectRecords;
    TPlanReloadHost h = Host();
    // The host looks up the record by file name. Null means there is none, and the route is then
    // left out without ending the reload.
    h.DataFileCtl = [&](const std::string& f) -> TDataFileCtl* {
        return f == "/p/missing.syu" ? nullptr : projectRecords.AddDmyDataFileCtl(f);
    };
    // The route gets its record and name before the answer, so a failed load leaves a filled route
    // behind. The reload has to take it out again, or the new name would stand in the list twice.
    h.LoadRoute = [](TRDRoute& r, TDataFileCtl* ctl) {
        r.SetDataFileCtl(ctl);
        r.SetName("新線");
        return Utf16ToUtf8(ctl->lpName) != "/p/broken.syu";
    };
    doc.SetPlnFileName("/work/計画.pln");
    plan.routes = {{u"/p/a.syu", true, 0, 0},
                   {u"/p/missing.syu", true, 0, 0},
                   {u"/p/broken.syu", true, 0, 0},
                   {u"/p/new.syu", true, 0, 0}};
    // One missing and one broken route do not turn the result to false, and the entry after them
    // is still added.
    EXPECT_TRUE(ReLoadPlanARAData(doc, &plan, h));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "新線"}));
    EXPECT_EQ(doc.RouteList()->Items(1)->plnName(), "計画");
}

// One intersection with one drive route through it.
class TRvin : public pln::IDriveRouteRvin {
public:
    void Name(std::u16string& Out) override { Out = u"交差点1"; }
    std::int32_t RouteCount() override { return 1; }
    void Route(pln::TPlnDriveRoute& Out, std::int32_t) override {
        Out.ID = 0;
        Out.Name = u"右折";
        // Ten values make the three points (0,0,0), (10,0,0) and (10,10,0); the single 5 left over
        // must not become a fourth.
        Out.Points = {0, 0, 0, 10, 0, 0, 10, 10, 0, 5};
    }
    void Centre(double& x, double& y, double& z) override { x = 5, y = 6, z = 7; }
};

class TRvinPlan : public TPlan {
public:
    TRvin rvin;
    // The list receives a pointer to the member rvin, so it is valid as long as this plan lives.
    bool RvinRoutes(std::u16string& File, std::vector<pln::IDriveRouteRvin*>& List) override {
        File = u"/p/rvin.dat";
        List = {&rvin};
        return true;
    }
};

TEST_F(PlanScene, IntersectionRoutesFollowThePlansIntersections) {
    AddRoute("A", "/p/a.syu");
    TRvinPlan rplan;
    rplan.routes = {{u"/p/a.syu", true, 0, 0}};
    TPlanReloadHost h = Host();
    int loads = 0;
    h.LoadRvinRoute = [&](TRDRoute& r, TDataFileCtl*, const TDriveRoute& d, const std::string& name) {
        ++loads;
        r.SetName(name + "/" + d.Name);
        r.SetIsRvinData(true);
        r.SetRvinRouteData(d);
        return true;
    };
    std::vector<TRvinInfo> rvins;
    EXPECT_TRUE(ReLoadPlanARAData(doc, &rplan, h, &rvins));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "交差点1/右折"}));
    // Items(1) relies on the order: the intersection route comes after the plan's ordinary route.
    ASSERT_EQ(doc.RouteList()->Items(1)->RvinRouteData().Points.size(), 3u) << "whole points only";
    ASSERT_EQ(rvins.size(), 1u);
    EXPECT_EQ(rvins[0].Name, "交差点1");
    EXPECT_DOUBLE_EQ(rvins[0].Center.dY, 6);
    // Found again: an ID below 1 reloads it, and it is kept.
    EXPECT_TRUE(ReLoadPlanARAData(doc, &rplan, h, &rvins));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "交差点1/右折"}));
    // One load for each reload, while the names show that the second load did not add the route
    // again.
    EXPECT_EQ(loads, 2);
    // The railway host has no intersections: the route goes.
    TPlanReloadHost railway = h;
    railway.RailwayHost = true;
    EXPECT_TRUE(ReLoadPlanARAData(doc, &rplan, railway, &rvins));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
    // The vector still held the intersection from the calls before, so the reload clears it even
    // when it has nothing to put in.
    EXPECT_TRUE(rvins.empty());
}

TEST(PlanReload, PlanNamesDropFolderAndExtension) {
    EXPECT_EQ(PlanBaseName("/a/b/計画.pln"), "計画");
    // Both kinds of separator end the folder part, and one extension is dropped, so "plan.x.pln"
    // keeps its inner point.
    EXPECT_EQ(PlanBaseName("C:\\data\\plan.x.pln"), "plan.x");
    EXPECT_EQ(PlanBaseName("plain"), "plain");
    TTeskAPE doc;
    doc.RouteList()->Insert(0);
    doc.SetPlnFileName("/x/ルート.pln");
    // The route was in the list before the plan file name was set; this call passes the name on to
    // routes already there.
    ReSetRoutePlanName(doc);
    EXPECT_EQ(doc.RouteList()->Items(0)->plnName(), "ルート");
}

} // namespace
} // namespace kel

namespace kel {
namespace {

class TLinkSource : public IPlanLinkSource {
public:
    void Prepare() override { ++prepared; }
    bool LinkedDrawings(std::vector<std::string>& Files, TPolylineList& Outer,
                        const TPlan3DInfo& I) override {
        info = I;
        brelGetColorMode(&modeDuring, nullptr);
        Files = {"/nonexistent/kel/link.dov"};
        TMakePolyline& p = Outer.Items(Outer.Add());
        p.AddPoint(TPointX{0, 0});
        p.AddPoint(TPointX{10, 0});
        p.AddPoint(TPointX{10, 10});
        // The failure comes after both output lists were filled, so the caller meets an exception
        // with results already half delivered.
        if (fail)
            throw std::runtime_error("plan library failed");
        return answer;
    }
    void ExcludeRange(const std::string& File, int Kind, TStaRange& Out) override {
        // One range, for one file and one kind. It must turn up in the ExcludeRangeNR list of
        // route A and nowhere else.
        if (File == "/p/a.syu" && Kind == 1)
            Out.Add(100, 200);
    }
    int prepared = 0;
    // Stays at -1 if LinkedDrawings was not called.
    std::int32_t modeDuring = -1;
    bool answer = true, fail = false;
    TPlan3DInfo info;
};

TEST_F(PlanScene, LinkedDrawingsTakeTheOutlineAndTheExclusionRangesInDirectColours) {
    TRDRoute& a = AddRoute("A", "/p/a.syu");
    TRDRoute& b = AddRoute("B", "/p/b.syu");
    // This range and the empty outline below are leftovers of an earlier update, which the new one
    // has to remove.
    b.ExcludeRangeRD().Add(5, 6);
    doc.PlnLinkOuter().Add();
    doc.SetPlnFileName("/work/計画.pln");
    doc.SetACOperation(TACOperation::acoPlan3D);
    TRDCrolor& c = *doc.RDMST()->ColorList().GetItem(0);
    // Each colour carries its own index, so the expected values below tell which entry was copied:
    // 1011 can only come from index 11.
    for (int i = 0; i < 30; ++i)
        c.Color[static_cast<std::size_t>(i)] = 1000 + i;
    c.dSlpKiri = 1.5;
    std::int32_t mode = 0;
    std::uint32_t fixed = 0;
    // Noted before the update, as the value that has to be in force again afterwards.
    brelGetColorMode(&mode, &fixed);
    TLinkSource src;
    TRDDmyDataFileCtl recs;
    UpdateLinkApt3D(doc, &src, recs);
    EXPECT_EQ(src.prepared, 1);
    EXPECT_EQ(src.modeDuring, 80);
    std::int32_t after = -1;
    brelGetColorMode(&after, nullptr);
    EXPECT_EQ(after, mode) << "the colour mode comes back";
    // The record: the plan without extension, colours 0-7, 11-18, 25 and 26.
    EXPECT_EQ(src.info.Path, "/work/計画");
    EXPECT_EQ(src.info.Bunri, 1000u);
    EXPECT_EQ(src.info.Other, 1007u);
    EXPECT_EQ(src.info.Kiri1, 1011u);
    EXPECT_EQ(src.info.KdnMori2, 1018u);
    EXPECT_EQ(src.info.SlpKiri, 1025u);
    EXPECT_EQ(src.info.SlpMori, 1026u);
    EXPECT_DOUBLE_EQ(src.info.dSlpKiri, 1.5);
    EXPECT_TRUE(src.info.Noriflg);
    EXPECT_EQ(src.info.MakeZuPlanMode, TMakeZuPlanMode::plnMakeZuMode3DPlan);
    // A missing drawing file is left out; the outline is copied.
    EXPECT_EQ(doc.PlnLinkList().Count(), 0);
    // One outline, not two: the empty one added before the call has been replaced by the
    // library's.
    ASSERT_EQ(doc.PlnLinkOuter().Count(), 1);
    EXPECT_EQ(doc.PlnLinkOuter().Items(0).Count(), 3);
    // The range given for kind 1 belongs to the NR list; the RD list of the same route stays
    // empty.
    EXPECT_EQ(a.ExcludeRangeNR().Count(), 1);
    EXPECT_EQ(a.ExcludeRangeRD().Count(), 0);
    EXPECT_EQ(b.ExcludeRangeRD().Count(), 0) << "old ranges are cleared";
    // A failing library: the colour mode is restored all the same.
    src.fail = true;
    // The exception reaches the caller, so the colour mode has to be put back on the way out as
    // well.
    EXPECT_THROW(UpdateLinkApt3D(doc, &src, recs), std::runtime_error);
    brelGetColorMode(&after, nullptr);
    EXPECT_EQ(after, mode);
    // Without a source the lists are only cleared.
    UpdateLinkApt3D(doc, nullptr, recs);
    EXPECT_EQ(doc.PlnLinkOuter().Count(), 0);
    EXPECT_EQ(a.ExcludeRangeNR().Count(), 0);
}

// The progress display records what it saw of the source and the colour mode.
class TLinkProgress : public ILinkProgress {
public:
    explicit TLinkProgress(const TLinkSource& S) : src(S) {}
    void Start() override {
        log.push_back("start, prepared " + std::to_string(src.prepared));
        brelGetColorMode(&modeAtStart, nullptr);
    }
    void Finish() override {
        std::int32_t m = -1;
        brelGetColorMode(&m, nullptr);
        // The mode is read at the moment of closing, so the text shows whether it was put back
        // before Finish.
        log.push_back("finish, mode " + std::to_string(m));
    }
    const TLinkSource& src;
    std::vector<std::string> log;
    std::int32_t modeAtStart = -1;
};

TEST_F(PlanScene, TheProgressDisplayFramesTheLibrarysWorkAlsoWhenItFails) {
    AddRoute("A", "/p/a.syu");
    std::int32_t mode = 0;
    std::uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    // If the mode were 80 from the start, the log could not tell a restored mode from one left
    // behind.
    ASSERT_NE(mode, 80);
    const std::string restored = "finish, mode " + std::to_string(mode);
    TLinkSource src;
    TRDDmyDataFileCtl recs;
    for (bool fail : {false, true}) {
        src.fail = fail;
        // The counter grows with each call on the same source. Without the reset the second round
        // would log "prepared 2".
        src.prepared = 0;
        TLinkProgress progress(src);
        if (fail)
            EXPECT_THROW(UpdateLinkApt3D(doc, &src, recs, &progress), std::runtime_error);
        else
            UpdateLinkApt3D(doc, &src, recs, &progress);
        // Shown after the library prepared, in the engine's own colours,
        // closed once the colour mode is back.
        const std::vector<std::string> expect = {"start, prepared 1", restored};
        // The same two entries are expected in both rounds: a failure changes neither the order
        // nor the restored mode.
        EXPECT_EQ(progress.log, expect) << fail;
        EXPECT_EQ(progress.modeAtStart, mode) << fail;
    }
    // The library's answer "none" still closes the display.
    src.fail = false;
    src.answer = false;
    TLinkProgress none(src);
    UpdateLinkApt3D(doc, &src, recs, &none);
    EXPECT_EQ(none.log.size(), 2u);
    // Without a source there is nothing to wait for.
    TLinkProgress idle(src);
    // idle is given a source merely to be built; the update itself gets null, so neither Start nor
    // Finish is called.
    UpdateLinkApt3D(doc, nullptr, recs, &idle);
    EXPECT_TRUE(idle.log.empty());
}

} // namespace
} // namespace kel
