// A route loaded from its data files, its settings record with the data
// file it names, the copies to and from a selection entry, Rvin routes, the
// slope lines and the station lists of a loaded route.
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/roadmodel/RouteLoader.h"

#include "core/base/Stream.h"
#include "core/base/TextHelpers.h"
#include "core/values/StaText.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/Genkyou.h"
#include "engine/section/OfkData.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace kel {
namespace {

namespace fs = std::filesystem;

// A data file of the project: the record and the strings it points to.
struct TestFile {
    std::u16string name, text;
    TDataFileCtl ctl{};
    TestFile(const std::string& path, const std::string& display) {
        name = Utf8ToUtf16(path);
        text = Utf8ToUtf16(display);
        ctl.lpName = name.data();
        ctl.lpText = text.data();
    }
};

// The project's files by upper-cased name.
class FakeProject : public IRDProjectFiles {
public:
    std::map<std::string, TDataFileCtl*> files;
    std::string asked;
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        asked = FileName;
        auto it = files.find(UpperCaseNarrow(FileName));
        return it == files.end() ? nullptr : it->second;
    }
};

// Creates one cut line on the left: 0..Esta at offset -5, heights of a
// grade from 10 to 20 over 1000 m.
class FakeSlopes : public IRDSlopeServices {
public:
    int calls = 0;
    bool ConvNoriToHei(const TRDRouteData& Route, int Kind, bool, std::unique_ptr<THeiData> (&Hei)[2],
                       std::unique_ptr<TJsfData> (&Jsf)[2]) override {
        ++calls;
        if (Kind != 1)
            return true;
        Hei[0] = std::make_unique<THeiData>();
        Hei[0]->SetBlockCount(1);
        Hei[0]->SetDataCounts(0, 1);
        TTeskHEI_DATA& d = Hei[0]->GetBlocks(0)->DATA[0];
        StrPLCopyAnsi(d.comment, sizeof d.comment, "切", 39);
        d.lsta1 = Route.ssta();
        d.lsta2 = Route.esta();
        d.d1 = d.d2 = -5;
        Jsf[0] = std::make_unique<TJsfData>();
        Jsf[0]->SetBlockCount(1);
        Jsf[0]->SetDataCount(0, 2);
        TTeskJSF_DATA* p = Jsf[0]->Block()[0].Data;
        p[0].sta = 0;
        p[0].hyoko = 10;
        p[1].sta = 1000;
        p[1].hyoko = 20;
        return true;
    }
};

// A straight alignment 0..Length written as the .ARA of Base.
void WriteStraight(const std::string& Base, double Length) {
    TTeskSYU* syu = TeskSYU_New();
    syu->nn = 2;
    syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(2, sizeof(TTeskSYU_DATA)));
    syu->data[0].sta = 0;
    syu->data[0].len = Length;
    syu->data[0].curve = 1;
    syu->data[0].s1 = syu->data[0].s2 = 0.5;
    syu->data[1].sta = Length;
    syu->data[1].curve = 65535;
    syu->data[1].x1 = Length * std::cos(0.5);
    syu->data[1].y1 = Length * std::sin(0.5);
    syu->ssta = 0;
    syu->esta = Length;
    ASSERT_TRUE(TeskSYU_WriteFile(Base + ".ARA", *syu));
    TeskSYU_Free(syu);
}

class RouteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(KEL_TEST_OUTPUT_DIR) /
              ("routefiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        base = (dir / "Route1").string();
        WriteStraight(base, 100);
        file = std::make_unique<TestFile>(base + ".ARA", "Route1");
        project.files[UpperCaseNarrow(base + ".ARA")] = &file->ctl;
        services.ProjectFiles = &project;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<TRDRouteData> NewRoute() {
        auto r = std::make_unique<TRDRouteData>();
        r->SetServices(&services);
        return r;
    }
    static std::vector<std::uint8_t> Bytes(const TRDRouteData& r) {
        TMemoryStream ms;
        r.SaveToStream(ms);
        return ms.Bytes();
    }
    fs::path dir;
    std::string base;
    std::unique_ptr<TestFile> file;
    FakeProject project;
    TRDRouteServices services;
};

TEST_F(RouteFiles, OnlyAnAlignmentGivesTheDefaultWidths) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(r->Name(), "Route1");
    EXPECT_EQ(r->DataFileCtl(), &file->ctl);
    EXPECT_TRUE(r->RoadMode());
    EXPECT_EQ(r->FPlotSSta, 0);
    EXPECT_EQ(r->FPlotESta, 100);
    for (TOfkData* o : {&r->Ofk(), &r->OfkYoyuu()}) {
        ASSERT_EQ(o->BlockCount(), 1);
        ASSERT_EQ(o->GetAreaCounts(0), 1);
        EXPECT_EQ(FromAnsi(std::string_view(o->GetAreaPtr(0, 0)->FK.MstBlk->DanName)), "全長");
    }
    EXPECT_EQ(r->Jsf().BlockCount(), 0);
    EXPECT_EQ(r->FukuData().Count(), 1);
    EXPECT_EQ(r->OfkOffset().BlockCount(), 1);
    EXPECT_EQ(r->AreaCount(), 1);

    const TRDMakeModelInfo info = r->GetMakeModelInfo(0);
    EXPECT_EQ(info.OfkCount, 1);
    ASSERT_NE(info.lpOfkArea, nullptr);
    EXPECT_EQ(info.StaArea[0], 0);
    EXPECT_EQ(info.StaArea[1], 100);
    EXPECT_NE(info.OfkHei, nullptr);
    EXPECT_EQ(info.lpJsf, nullptr);
}

TEST_F(RouteFiles, AMissingAlignmentClearsTheRoute) {
    auto r = NewRoute();
    EXPECT_FALSE(r->LoadFromDataFileCtl(nullptr));
    TestFile missing((dir / "Nothing.ARA").string(), "Nothing");
    r->LoadFromDataFileCtl(&file->ctl);
    EXPECT_FALSE(r->LoadFromDataFileCtl(&missing.ctl));
    EXPECT_EQ(r->DataFileCtl(), nullptr);
    EXPECT_EQ(r->Name(), "");
    EXPECT_EQ(r->Syu(), nullptr);
}

TEST_F(RouteFiles, GroundIsDensifiedOnLoadAndAHugeLineLeavesItEmpty) {
    {
        TGenkyou gen;
        TGenKyou_Data& s = gen.Add(50);
        s.Data(0).Add(-2, 100);
        s.Data(0).Add(12, 110);
        ASSERT_TRUE(gen.SaveToFile(base));
    }
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    ASSERT_EQ(r->Gen().Count(), 1);
    const auto& pts = r->Gen().Getdata(0).Data(0).Points();
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_DOUBLE_EQ(pts[1].Hanare, 0);
    EXPECT_DOUBLE_EQ(pts[2].Hanare, 5);
    EXPECT_DOUBLE_EQ(pts[3].Hanare, 10);
    EXPECT_NEAR(pts[2].Hyoukou, 100 + 10.0 * 7 / 14, 1e-9);
    // The fixture has no profile and no widths: those are named; the ground is not.
    const auto groundErrors = [&r] {
        std::size_t n = 0;
        for (const std::string& e : r->LoadErrors())
            n += e.find(".AHR") == std::string::npos && e.find(".AWR") == std::string::npos;
        return n;
    };
    EXPECT_EQ(groundErrors(), 0u);

    {
        TGenkyou gen;
        TGenKyou_Data& s = gen.Add(50);
        s.Data(0).Add(-1e9, 0);
        s.Data(0).Add(1e9, 0);
        ASSERT_TRUE(gen.SaveToFile(base));
    }
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(r->Gen().Count(), 0);
    EXPECT_EQ(groundErrors(), 1u);
}

// Each design file of the route that is needed and missing, or there and
// unreadable, is named with the system's reason; a file the route may do
// without is named only when it is there and does not read.
TEST_F(RouteFiles, TheDesignFilesThatDidNotReadAreNamed) {
    const std::string missing = "\" を開けません。指定されたパスが見つかりません。";
    const std::string damaged = "\" を読み取れません。内容が正しくありません。";
    const std::string folder = "\" を開けません。";
    const auto garbage = [](const std::string& f) {
        std::ofstream(f, std::ios::binary) << "not a design file";
    };
    const struct {
        const char* What;
        std::function<void(const std::string&)> Harm; // given the route's base name
        bool Loads;
        std::vector<std::pair<const char*, std::string>> Named; // extension, reason
    } cases[] = {
        {"only the alignment", [](const std::string&) {}, true, {{".AHR", missing}, {".AWR", missing}}},
        {"damaged ground sections",
         [&](const std::string& b) { garbage(b + ".AGN"); },
         true,
         {{".AHR", missing}, {".AWR", missing}, {".AGN", damaged}}},
        {"damaged profile and widths",
         [&](const std::string& b) {
             garbage(b + ".AHR");
             garbage(b + ".AWR");
         },
         true,
         {{".AHR", damaged}, {".AWR", damaged}}},
        {"a folder for the profile",
         [](const std::string& b) { fs::create_directory(b + ".AHR"); },
         true,
         {{".AHR", folder}, {".AWR", missing}}},
        {"no alignment", [](const std::string& b) { fs::remove(b + ".ARA"); }, false, {{".ARA", missing}}},
        {"a damaged alignment",
         [&](const std::string& b) { garbage(b + ".ARA"); },
         false,
         {{".ARA", damaged}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const char* ext : {".AHR", ".AWR", ".AGN"})
            fs::remove_all(base + ext);
        WriteStraight(base, 100);
        c.Harm(base);
        auto r = NewRoute();
        EXPECT_EQ(r->LoadFromDataFileCtl(&file->ctl), c.Loads);
        std::string all;
        for (const std::string& e : r->LoadErrors())
            all += e + "\n";
        EXPECT_EQ(r->LoadErrors().size(), c.Named.size()) << all;
        for (const auto& [ext, reason] : c.Named)
            EXPECT_NE(all.find("\"" + base + ext + reason), std::string::npos) << ext << "\n" << all;
    }
}

TEST_F(RouteFiles, SettingsRecordRoundTripAndBackToBack) {
    auto a = NewRoute();
    ASSERT_TRUE(a->LoadFromDataFileCtl(&file->ctl));
    a->InitData();
    a->FColorIdx = 3;
    a->FDivPitch = 2.5;
    a->FPlotGuard = false;
    a->SetPlotBit(pbTrolley, true);
    a->SetRailIdx(-1); // a road has no railway sections
    a->SetJsfIdx(-1);  // nor profile blocks
    a->DriveInfo()->Kmh = 77;
    a->AddPauseData(DefaultPauseInfo());
    a->GuardData().GetItems(0).GetItems(0).Add();
    const auto first = Bytes(*a);
    // The name is stored upper-cased and found again without regard to case.
    const std::string upper = UpperCaseNarrow(base + ".ARA");
    ASSERT_NE(std::search(first.begin(), first.end(), upper.begin(), upper.end()), first.end());

    TMemoryStream three;
    for (int i = 0; i < 3; ++i)
        a->SaveToStream(three);
    three.SetPosition(0);
    for (int i = 0; i < 3; ++i) {
        auto b = NewRoute();
        b->LoadFromStream(three);
        EXPECT_EQ(b->DataFileCtl(), &file->ctl);
        const auto again = Bytes(*b);
        ASSERT_EQ(again.size(), first.size()) << i;
        EXPECT_EQ(std::mismatch(again.begin(), again.end(), first.begin()).first - again.begin(),
                  static_cast<std::ptrdiff_t>(again.size()))
            << i;
        EXPECT_EQ(b->FColorIdx, 3);
        EXPECT_FALSE(b->FPlotGuard);
        EXPECT_TRUE(b->PlotTrolley());
        ASSERT_EQ(b->DriveInfo()->PauseInfoList.size(), 1u);
        EXPECT_EQ(b->GuardData().GetItems(0).GetItems(0).Count(), 1);
    }
    EXPECT_EQ(three.Position(), three.Size());
}

TEST_F(RouteFiles, AnUnknownDataFileClearsTheRouteAndKeepsTheStreamInStep) {
    auto a = NewRoute();
    ASSERT_TRUE(a->LoadFromDataFileCtl(&file->ctl));
    a->InitData();
    TMemoryStream ms;
    a->SaveToStream(ms);
    a->SaveToStream(ms);
    ms.SetPosition(0);
    TRDRouteServices none;
    FakeProject empty;
    none.ProjectFiles = &empty;
    TRDRouteData b;
    b.SetServices(&none);
    b.LoadFromStream(ms);
    EXPECT_EQ(b.DataFileCtl(), nullptr);
    EXPECT_EQ(b.Name(), "");
    EXPECT_EQ(empty.asked, UpperCaseNarrow(base + ".ARA"));
    auto c = NewRoute();
    c->LoadFromStream(ms);
    EXPECT_EQ(c->DataFileCtl(), &file->ctl);
    EXPECT_EQ(ms.Position(), ms.Size());
}

TEST_F(RouteFiles, WritingWithoutADataFileIsRefused) {
    TRDRouteData r;
    TMemoryStream ms;
    EXPECT_THROW(r.SaveToStream(ms), EWriteError);
    EXPECT_EQ(ms.Size(), 0);
}

TEST_F(RouteFiles, InitDataGivesOneBlockPerCrossSectionBlock) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    r->InitData();
    r->InitData();
    EXPECT_EQ(r->FukuData().Count(), 1);
    EXPECT_EQ(r->GuardData().Count(), 1);
    EXPECT_EQ(r->SignRows().Count(), 1);
    EXPECT_EQ(r->GuardData().GetItems(0).Count(), 1);
    EXPECT_EQ(r->RampData().Count(), 2);
    EXPECT_FALSE(r->FPlotOfkPitch);
    EXPECT_FALSE(r->FPlotGen); // no ground
    EXPECT_FALSE(r->PlotRail());
    EXPECT_DOUBLE_EQ(r->DriveInfo()->Kmh, 20); // speed class 0
    EXPECT_EQ(r->DriveInfo()->RESta, 100);
}

TEST_F(RouteFiles, SelectionEntrySharesDesignDataAndCopiesSettings) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    r->InitData();
    auto info = std::make_unique<TRDRouteInfo>();
    info->SetServices(&services);
    r->SaveToRouteInfo(*info);
    EXPECT_TRUE(info->ShareSyu());
    EXPECT_EQ(info->Syu(), r->Syu());
    EXPECT_EQ(&info->Ofk(), &r->Ofk());
    EXPECT_TRUE(r->EqualRouteInfo(*info));

    info->FPlotGuard = false;
    EXPECT_FALSE(r->EqualRouteInfo(*info));
    info->FPlotGuard = true;
    info->SetPlnName("");
    info->GuardData().GetItems(0).GetItems(0).Add();
    EXPECT_FALSE(r->EqualRouteInfo(*info));
    // Rows are deep copies: the route's are unchanged.
    EXPECT_EQ(r->GuardData().GetItems(0).GetItems(0).Count(), 0);

    r->LoadFromRouteInfo(*info);
    EXPECT_TRUE(r->EqualRouteInfo(*info));
    EXPECT_EQ(r->Name(), "Route1");

    // Whichever goes first, the other keeps its design data.
    r.reset();
    EXPECT_EQ(info->Syu()->esta, 100);
    EXPECT_EQ(info->Ofk().BlockCount(), 1);
}

// The drawing held for the route goes along with the design data to a
// selection entry and back, and a load of the route's files drops it.
TEST_F(RouteFiles, TheRoutesDrawingIsSharedWithItsEntryAndDroppedOnLoad) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    r->InitData();
    std::shared_ptr<TPlotCtl> plot(NewPlotCtl(), DeletePlotCtl);
    r->SetPlotCtl(plot);
    auto info = std::make_unique<TRDRouteInfo>();
    info->SetServices(&services);
    r->SaveToRouteInfo(*info);
    EXPECT_EQ(info->PlotCtl(), plot.get());
    r->SetPlotCtl(nullptr);
    r->LoadFromRouteInfo(*info);
    EXPECT_EQ(r->PlotCtl(), plot.get());
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(r->PlotCtl(), nullptr);
    EXPECT_EQ(info->PlotCtl(), plot.get());
}

TEST_F(RouteFiles, RvinRouteFromThreePoints) {
    TDriveRoute rv;
    rv.Name = "R-1";
    rv.Points = {TPointX(0, 0, 1), TPointX(30, 40, 2), TPointX(30, 100, 3)};
    auto r = NewRoute();
    r->FPlotSecchi = true;
    ASSERT_TRUE(r->LoadFromRvinData(&file->ctl, rv, "Rvin route"));
    EXPECT_TRUE(r->IsRvinData());
    EXPECT_EQ(r->Name(), "Rvin route");
    EXPECT_FALSE(r->FPlotSecchi);
    EXPECT_FALSE(r->FPlotSign);
    EXPECT_FALSE(r->FPlotOfkPitch);
    ASSERT_EQ(r->Jsf().BlockCount(), 1);
    const TTeskJSF_BLOCK& b = r->Jsf().Block()[0];
    ASSERT_EQ(b.nn, 3);
    EXPECT_DOUBLE_EQ(b.Data[1].sta, 50);
    EXPECT_DOUBLE_EQ(b.Data[2].sta, 110);
    EXPECT_DOUBLE_EQ(b.Data[2].hyoko, 3);
    EXPECT_EQ(FromAnsi(std::string_view(r->Ofk().GetAreaPtr(0, 0)->FK.MstBlk->DanName)), "R-1");
    EXPECT_EQ(FromAnsi(std::string_view(r->OfkYoyuu().GetAreaPtr(0, 0)->FK.MstBlk->DanName)), "全長");
    ASSERT_NE(r->Syu(), nullptr);
    EXPECT_NEAR(r->FPlotESta - r->FPlotSSta, 110, 1e-6);

    // Its settings record carries it and reads back into the same route
    // (rows shaped, indexes in range, the switches as the Rvin load sets them).
    r->InitData();
    r->FPlotSecchi = r->FPlotSign = r->FPlotOfkPitch = false;
    r->SetRailIdx(-1);
    const auto bytes = Bytes(*r);
    TMemoryStream ms(bytes);
    auto c = NewRoute();
    c->LoadFromStream(ms);
    EXPECT_TRUE(c->IsRvinData());
    EXPECT_EQ(c->Name(), "Rvin route");
    EXPECT_EQ(c->RvinRouteData().Points.size(), 3u);
    EXPECT_EQ(Bytes(*c), bytes);

    rv.Points.resize(1);
    EXPECT_FALSE(r->LoadFromRvinData(&file->ctl, rv, "x"));
}

TEST_F(RouteFiles, SlopeLinesThroughTheConversionService) {
    FakeSlopes slopes;
    services.Slopes = &slopes;
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(slopes.calls, 3);
    // The same block again converts nothing; another one converts.
    r->SetOfkIdx(0);
    EXPECT_EQ(slopes.calls, 3);
    r->SetOfkIdx(5);
    EXPECT_EQ(slopes.calls, 6);
    EXPECT_EQ(r->AreaCount(), 1); // reset to block 0 first
    EXPECT_EQ(r->OfkIdx(), 0);
    EXPECT_EQ(slopes.calls, 9);

    const double a = 0.3;
    const TRDXydCache c{true, 40, 1000, 2000, a, std::sin(a), std::cos(a)};
    TRDNoriXyd p;
    ASSERT_TRUE(r->NoriXydEx(c, 0, 0, p));
    EXPECT_DOUBLE_EQ(p.dd, -5);
    EXPECT_DOUBLE_EQ(p.xx, 1000 + 5 * std::sin(a));
    EXPECT_DOUBLE_EQ(p.yy, 2000 - 5 * std::cos(a));
    EXPECT_NEAR(p.zz, 10.4, 1e-9);
    EXPECT_EQ(p.km, 0);
    EXPECT_EQ(p.LR, 0);
    EXPECT_FALSE(r->NoriXydEx(c, 1, 0, p)); // no fill line
    EXPECT_FALSE(r->NoriXydEx(c, 0, 1, p)); // nothing on the right
    TRDNoriXyd q;
    EXPECT_FALSE(r->NoriXydEx(c, 3, 0, q));
    EXPECT_EQ(q.km, 3);
    EXPECT_EQ(q.xx, 0);
    // The edge: one item at offset 0 without slope heads.
    ASSERT_NE(r->GetNoriEdge(0), nullptr);
    EXPECT_EQ(r->GetNoriEdge(0)->GetBlocks(0)->NN, 1);

    // The cross-section slope model's mode leaves every line out.
    TRDRouteInfo plan;
    plan.SetServices(&services);
    plan.SetACOperation(TACOperation::acoPlan3D);
    ASSERT_TRUE(plan.LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(plan.GetNoriHei_Kiri(0), nullptr);
    EXPECT_EQ(plan.GetNoriEdge(0), nullptr);
    EXPECT_FALSE(plan.NoriXydEx(c, 0, 0, p));
}

TEST_F(RouteFiles, StationListsOfALoadedRoute) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    TStaList list;
    r->GetRoundSta(list, nullptr, nullptr, true, true, 10, 0, 100);
    ASSERT_EQ(list.Count(), 11);
    // No noses: station 0 carries the nose kind of the empty nose objects.
    EXPECT_TRUE(list.Kinds(0).Bits & skNose);
    EXPECT_EQ(list.Kinds(0).Bits & (skPitch | skElement | skRangeEnd), skPitch | skElement | skRangeEnd);
    // A nose range of the right side: its ends and pitch stations over it.
    TNoseStaRangeItem n;
    n.Setssta(42);
    n.Setesta(58);
    r->GetNoseRange(1).Append(n);
    r->GetRoundSta(list, nullptr, nullptr, true, false, 5, 0, 100);
    std::vector<double> nose;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Kinds(i).Bits & skNose)
            nose.push_back(list.Items(i));
    EXPECT_EQ(nose, (std::vector<double>{0, 42, 58}));
    EXPECT_TRUE(list.Kinds(list.IndexOf(45)).Bits & skPitch);
    // A division pitch read from settings that is far too small.
    r->FDivPitch = 1e-7;
    EXPECT_THROW(r->GetRoundSta(list, nullptr, nullptr, true, true, r->FDivPitch, 0, 100), EKelError);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RouteFiles, ExclusionRanges) {
    TRDRouteData r;
    TStaRange rg;
    rg.Add(10, 20);
    r.AddExcludeRange(2, &rg);
    r.AddExcludeRange(0, nullptr);
    TStaRange empty;
    r.AddExcludeRange(1, &empty);
    EXPECT_EQ(r.ExcludeRangeRD().Count() + r.ExcludeRangeNR().Count(), 0);
    r.AddExcludeRange(1, &rg);
    EXPECT_EQ(r.ExcludeRangeNR().Count(), 1);
    EXPECT_EQ(r.ExcludeRangeRD().Count(), 0);
    r.ClearExcludeRange();
    EXPECT_EQ(r.ExcludeRangeNR().Count(), 0);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A cut or damaged record: the read raises and the route keeps what it had.
TEST_F(RouteFiles, TruncatedAndMutatedRecordsLeaveTheRoute) {
    auto a = NewRoute();
    ASSERT_TRUE(a->LoadFromDataFileCtl(&file->ctl));
    a->InitData();
    a->AddPauseData(DefaultPauseInfo());
    TDriveRoute rv;
    rv.Name = "R";
    rv.Points = {TPointX(0, 0, 1), TPointX(30, 40, 2)};
    auto b = NewRoute();
    ASSERT_TRUE(b->LoadFromRvinData(&file->ctl, rv, "Rvin"));
    b->InitData();
    for (TRDRouteData* src : {a.get(), b.get()}) {
        const auto full = Bytes(*src);
        auto held = NewRoute();
        ASSERT_TRUE(held->LoadFromDataFileCtl(&file->ctl));
        held->InitData();
        held->FColorIdx = 9;
        const auto before = Bytes(*held);
        for (std::size_t n = 0; n < full.size(); ++n) {
            TMemoryStream ms(
                std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_THROW(held->LoadFromStream(ms), EKelError) << n;
            ASSERT_EQ(Bytes(*held), before) << n;
        }
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int round = 0; round < 300; ++round) {
            auto bytes = full;
            for (int k = 0; k < 4; ++k)
                bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next() >> 16);
            TMemoryStream ms(bytes);
            auto r = NewRoute();
            ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
            r->InitData();
            const auto mine = Bytes(*r);
            try {
                r->LoadFromStream(ms);
            } catch (const EKelError&) {
                EXPECT_EQ(Bytes(*r), mine) << round;
                continue;
            }
            EXPECT_LE(ms.Position(), ms.Size());
        }
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

class FakeReaders : public IRDDesignDataReaders {
public:
    int odn = 0;
    bool hogo = true;
    void LoadStructures(TRDRouteData&, const std::string&) override {}
    void LoadClearances(TRDRouteData&, const std::string&) override {}
    bool LoadOdnData(TRDRouteData&, const std::string&, const std::string&, bool& IsHogoInclude) override {
        ++odn;
        IsHogoInclude = hogo;
        return true;
    }
    void LoadNorimen3D(TRDRouteData&, const std::string&, bool) override {}
};

TEST_F(RouteFiles, PlanNameReloadsTheSlopeModelOnlyWhenItChanges) {
    FakeReaders readers;
    services.Readers = &readers;
    TRDRouteInfo r;
    r.SetServices(&services);
    r.SetACOperation(TACOperation::acoPlan);
    r.SetPlnName("Plan A");
    EXPECT_EQ(readers.odn, 0); // nothing loaded yet
    ASSERT_TRUE(r.LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(readers.odn, 1);
    r.SetPlnName("PLAN a");
    EXPECT_EQ(readers.odn, 1);
    EXPECT_EQ(r.plnName(), "Plan A");
    r.SetPlnName("Plan B");
    EXPECT_EQ(readers.odn, 2);
    // Outside the plan mode the model is not read.
    TRDRouteData plain;
    plain.SetServices(&services);
    ASSERT_TRUE(plain.LoadFromDataFileCtl(&file->ctl));
    EXPECT_EQ(readers.odn, 2);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Clearing or reloading a route while its entry shares the design data
// leaves the entry's data as it was.
TEST_F(RouteFiles, ClearingARouteLeavesTheSharedDataOfItsEntry) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    TRDRouteInfo info;
    info.SetServices(&services);
    r->SaveToRouteInfo(info);
    r->Clear();
    EXPECT_EQ(info.Ofk().BlockCount(), 1);
    EXPECT_EQ(r->Ofk().BlockCount(), 0);
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    EXPECT_NE(&r->Ofk(), &info.Ofk());
    EXPECT_EQ(info.Syu()->esta, 100);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The stations of a ramp across a main-line bridge go to the entry and back
// as copies of their own.
TEST_F(RouteFiles, StructureRangesTravelToTheEntryAndBackAsCopies) {
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    r->InitData();
    r->ClCESRange().Add(20, 40);
    TRDRouteInfo info;
    info.SetServices(&services);
    r->SaveToRouteInfo(info);
    ASSERT_EQ(info.ClCESRange().Count(), 1);
    EXPECT_EQ(info.ClCESRange()[0].ssta(), 20);
    EXPECT_EQ(info.ClCESRange()[0].esta(), 40);
    info.ClCESRange().Add(60, 70);
    EXPECT_EQ(r->ClCESRange().Count(), 1); // the route's own list
    r->LoadFromRouteInfo(info);
    ASSERT_EQ(r->ClCESRange().Count(), 2);
    EXPECT_EQ(r->ClCESRange()[1].ssta(), 60);
    info.ClCESRange().Clear();
    EXPECT_EQ(r->ClCESRange().Count(), 2);
}

TEST_F(RouteFiles, ModifiedAgainstTheBackupOfTheSettingsRecord) {
    TRDRouteData none;
    EXPECT_FALSE(none.Modified()); // no data file: no record, empty backup
    auto r = NewRoute();
    ASSERT_TRUE(r->LoadFromDataFileCtl(&file->ctl));
    r->InitData();
    EXPECT_TRUE(r->Modified()); // no backup yet
    r->StoreBackup();
    EXPECT_FALSE(r->Modified());
    TMemoryStream ms;
    r->SaveToStream(ms);
    EXPECT_EQ(r->BkStream().Bytes(), ms.Bytes());
    struct Change {
        const char* what;
        void (*apply)(TRDRouteData&);
    } changes[] = {
        {"a switch", [](TRDRouteData& x) { x.FPlotGuard = !x.FPlotGuard; }},
        {"a pitch", [](TRDRouteData& x) { x.FOfkPitch += 1; }},
        {"a pause", [](TRDRouteData& x) { x.AddPauseData(TDrivePauseInfo{}); }},
        {"a ramp row", [](TRDRouteData& x) { x.RampData().GetNoseInfo(0)->Zebra_Len = 7; }},
    };
    for (const Change& c : changes) {
        r->StoreBackup();
        c.apply(*r);
        EXPECT_TRUE(r->Modified()) << c.what;
    }
    std::vector<std::string> log;
    r->DebugLog(log);
    EXPECT_TRUE(log.empty());
}

TEST_F(RouteFiles, ARouteKnowsTheRvinRouteItWasMadeFrom) {
    TDriveRoute rv;
    rv.Name = "R-1";
    rv.InSyuName = "In";
    rv.OutSyuName = "Out";
    rv.InSyuSkhk = 1;
    rv.Points = {TPointX(0, 0, 1), TPointX(30, 40, 2), TPointX(30, 100, 3)};
    auto r = NewRoute();
    EXPECT_FALSE(r->IsEqualRvinData(rv)); // not an Rvin route
    ASSERT_TRUE(r->LoadFromRvinData(&file->ctl, rv, "Rvin route"));
    EXPECT_TRUE(r->IsEqualRvinData(rv));
    struct Case {
        const char* what;
        void (*apply)(TDriveRoute&);
        bool equal;
    } cases[] = {
        {"other name", [](TDriveRoute& d) { d.Name = "r-1"; }, false},
        {"other exit", [](TDriveRoute& d) { d.OutSyuName = "Out2"; }, false},
        {"other entry attribute", [](TDriveRoute& d) { d.InSyuSkhk = 0; }, false},
        {"other middle point, unknown ID", [](TDriveRoute& d) { d.Points[1].dX = 31; }, false},
        {"other height of a point", [](TDriveRoute& d) { d.Points[2].dZ = 9; }, false},
        {"a known ID on one side only", [](TDriveRoute& d) { d.ID = 5; }, true},
    };
    for (const Case& c : cases) {
        TDriveRoute d = rv;
        c.apply(d);
        EXPECT_EQ(r->IsEqualRvinData(d), c.equal) << c.what;
    }
    // With both IDs known only the ends count.
    rv.ID = 5;
    ASSERT_TRUE(r->LoadFromRvinData(&file->ctl, rv, "Rvin route"));
    TDriveRoute d = rv;
    d.Points[1].dX = 31;
    EXPECT_TRUE(r->IsEqualRvinData(d));
    d.ID = 6;
    EXPECT_FALSE(r->IsEqualRvinData(d));
}

} // namespace
} // namespace kel
