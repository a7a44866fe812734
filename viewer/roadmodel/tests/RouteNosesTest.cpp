// Noses of a route: validity through the project files and the route list,
// the main line of a nose, station tests against nose ranges, the dump of
// the interchange station lists.
#include "viewer/roadmodel/RDRouteData.h"

#include "RouteListFixture.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace kel {
namespace {

using test::TFakeProject;
using test::TListRoute;
using test::TRouteVec;

// The routes stand in the list as main 0, other 1 and ramp 2, and the tests count on these
// indexes. The list and the routes hold pointers to members of the fixture, so it must stay where
// it was built and not be copied.
struct NoseListFixture {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("r39b_noses_" + std::to_string(::getpid()));
    TFakeProject project;
    TRDRouteServices services;
    TRouteVec list;
    TListRoute main, other, ramp;
    TDataFileCtl* mainCtl;
    TDataFileCtl* goneCtl;

    NoseListFixture() {
        std::filesystem::create_directories(dir);
        const std::string mainFile = (dir / "MAIN.ARA").string();
        // The temporary stream closes at the end of the statement, so the file exists before any
        // route looks for it. GONE.ARA is never created.
        std::ofstream(mainFile) << "x";
        services.ProjectFiles = &project;
        // The records belong to the project, which is declared before the routes and so is
        // destroyed after them.
        mainCtl = project.Add("main.ara", mainFile);
        goneCtl = project.Add("gone.ara", (dir / "GONE.ARA").string());
        // This makes a second record for the same file. The short name finds the new record, which
        // no route holds, while the full name still finds mainCtl because the first entry is kept.
        project.Add("outside.ara", mainFile); // known to the project, in no route of the list
        main.SetDataFileCtl(mainCtl);
        other.SetDataFileCtl(goneCtl);
        for (TListRoute* r : {&main, &other, &ramp}) {
            r->List = &list;
            r->SetServices(&services);
            list.push_back(r);
        }
        main.SetName("Main");
        ramp.SetName("Ramp");
        // Both noses start out linked, with TypeK and Mode at 1, and a test switches off what it
        // needs. The other two routes get no record.
        auto ar1 = std::make_unique<TTeskAR1>();
        for (int i = 0; i < 2; ++i) {
            ar1->Nose[i].NoseData.TypeK = 1;
            ar1->NoseHei[i].Mode = 1;
        }
        ramp.SetNose(std::move(ar1));
    }
    ~NoseListFixture() { std::filesystem::remove_all(dir); }

    // Clearing all 256 bytes and copying at most 255 keeps the name terminated. A longer name is
    // cut.
    void SetMainName(int i, const char* name) {
        char* f = ramp.Nose()->Nose[i].SyuFile;
        std::memset(f, 0, 256);
        std::strncpy(f, name, 255);
    }
};

TEST(RouteNoses, ARouteWithoutARampRecordHasNoNoses) {
    NoseListFixture f;
    f.main.CheckNoseData();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(f.main.GetValidNose(i));
        EXPECT_EQ(f.main.GetNoseCL_Idx(i), -1);
        EXPECT_EQ(f.main.GetNoseCL(i), nullptr);
        EXPECT_FALSE(f.main.IsNoseLink(i));
    }
    for (double s : {-1.0, 0.0, 50.0})
        EXPECT_EQ(f.main.IsInsideNose(s), -1);
}

// Both noses get the same name, but Mode 0 keeps nose 1 invalid even when the name is good. The
// fixture is built anew for each case because CheckNoseData writes the full file name over
// SyuFile.
TEST(RouteNoses, ValidOnlyWithAKnownListedExistingMainLine) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"MAIN.ara", true},     // matched without regard to case
        {"unknown.ara", false}, // not known to the project
        {"gone.ara", false},    // a listed route whose file is gone
        {"outside.ara", false}, // known, but no route of the list has it
    };
    for (const Case& c : cases) {
        NoseListFixture f;
        f.SetMainName(0, c.name);
        f.SetMainName(1, c.name);
        f.ramp.Nose()->NoseHei[1].Mode = 0; // nose 1 not linked
        f.ramp.CheckNoseData();
        EXPECT_EQ(f.ramp.GetValidNose(0), c.valid) << c.name;
        EXPECT_FALSE(f.ramp.GetValidNose(1)) << c.name;
        EXPECT_EQ(f.ramp.GetNoseCL(0), c.valid ? &f.main : nullptr) << c.name;
        EXPECT_EQ(f.ramp.GetNoseCL_Idx(0), c.valid ? 0 : -1) << c.name;
        if (c.valid) // the full name of the main line's file
            EXPECT_EQ(std::string(f.ramp.Nose()->Nose[0].SyuFile), (f.dir / "MAIN.ARA").string());
    }
}

// The name is one that would be valid with the project at hand, so the missing services alone
// decide the result.
TEST(RouteNoses, WithoutProjectFilesNoNoseIsValid) {
    NoseListFixture f;
    f.SetMainName(0, "main.ara");
    f.ramp.SetServices(nullptr);
    f.ramp.CheckNoseData();
    EXPECT_FALSE(f.ramp.GetValidNose(0));
}

// Nose 0 has Mode 1 with mode1 2 and answers IsNoseHiki; nose 1 has Mode 3 and answers
// IsNoseMode3. Setting Mode to 0 ends the link and with it the first answer, although mode1 is
// still 2. Setting TypeK to 0 ends the second, although Mode is still 3.
TEST(RouteNoses, HeightModesOfTheNoses) {
    NoseListFixture f;
    TTeskAR1& a = *f.ramp.Nose();
    a.AR1HDATA.NOSEH[0].mode1 = 2;
    a.NoseHei[1].Mode = 3;
    EXPECT_TRUE(f.ramp.IsNoseHiki(0));
    EXPECT_FALSE(f.ramp.IsNoseHiki(1));
    EXPECT_FALSE(f.ramp.IsNoseMode3(0));
    EXPECT_TRUE(f.ramp.IsNoseMode3(1));
    a.NoseHei[0].Mode = 0;
    EXPECT_FALSE(f.ramp.IsNoseHiki(0));
    EXPECT_FALSE(f.ramp.IsNoseLink(0));
    a.Nose[1].NoseData.TypeK = 0;
    EXPECT_FALSE(f.ramp.IsNoseMode3(1));
    EXPECT_THROW(f.ramp.IsNoseLink(2), EListError);
}

TEST(RouteNoses, StationsInsideTheNoseRangesWithinTheTolerance) {
    NoseListFixture f;
    f.SetMainName(0, "main.ara");
    f.SetMainName(1, "main.ara");
    // Must run before the ranges are tested, since it sets the valid flags and IsInsideNose passes
    // over noses that are not valid.
    f.ramp.CheckNoseData();
    ASSERT_TRUE(f.ramp.GetValidNose(0));
    ASSERT_TRUE(f.ramp.GetValidNose(1));
    TNoseData& d0 = f.ramp.GetCNoseData(0).DAT;
    TNoseData& d1 = f.ramp.GetCNoseData(1).DAT;
    d0.dNoseStaR[0] = 10, d0.dNoseStaR[1] = 60;
    d1.dNoseStaR[0] = 50, d1.dNoseStaR[1] = 90;
    // The offsets 0.4e-6 and 0.6e-6 bracket a tolerance of half a micrometre at the range ends.
    EXPECT_EQ(f.ramp.IsInsideNose(60 + 0.4e-6), 0);
    EXPECT_EQ(f.ramp.IsInsideNose(55), 0); // the first valid nose wins
    EXPECT_EQ(f.ramp.IsInsideNose(90 + 0.4e-6), 1);
    EXPECT_EQ(f.ramp.IsInsideNose(90 + 0.6e-6), -1);
    EXPECT_EQ(f.ramp.IsInsideNose(10 - 0.6e-6), -1);
    // Station 20 lies in the range of nose 0 alone and now has no answer. Station 55 lies in both
    // ranges and falls to nose 1.
    f.ramp.SetValidNose(0, false);
    EXPECT_EQ(f.ramp.IsInsideNose(20), -1);
    EXPECT_EQ(f.ramp.IsInsideNose(55), 1);

    // dNoseSta is measured along the main line, dNoseStaR along the ramp. The route passed in must
    // be the main line of the nose, so the other route and a null pointer get -1.
    d1.dNoseSta[0] = 300, d1.dNoseSta[1] = 400;
    EXPECT_EQ(f.ramp.IsInsideNoseCL(&f.main, 350), 1);
    EXPECT_EQ(f.ramp.IsInsideNoseCL(&f.main, 400 + 0.6e-6), -1);
    EXPECT_EQ(f.ramp.IsInsideNoseCL(&f.other, 350), -1);
    EXPECT_EQ(f.ramp.IsInsideNoseCL(nullptr, 350), -1);
    d1.dNoseSta[1] = 300 + 0.4e-6; // an empty range never answers
    EXPECT_EQ(f.ramp.IsInsideNoseCL(&f.main, 300), -1);
    EXPECT_EQ(f.ramp.IndexOnList(), 2);
}

// The base class knows no list. A route class that is to be used in one must override these
// questions, as TListRoute does.
TEST(RouteNoses, APlainRouteOutsideAnyListRaisesTheAbstractError) {
    TRDRouteData r;
    EXPECT_THROW(r.IndexOnList(), EKelError);
    EXPECT_THROW(r.ParentItem(0), EKelError);
}

// Both headings are written even when the lists are empty. The record added to list 1 comes out
// under the second heading, with stations to three decimals.
TEST(RouteNoses, DumpOfTheInterchangeStationLists) {
    NoseListFixture f;
    std::vector<std::string> lines;
    f.ramp.SaveToStream_IcStaList(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"----------------------------", "From    = Ramp", "<順方向>",
                                               "<逆方向>"}));
    f.ramp.GetIcStaList(1).Add(2, 12.5, &f.main, 100.25, 0, 0);
    // The pass count is raised but does not show in the dump. It is there for ClearPassCount below
    // to reset.
    f.ramp.GetIcStaList(1).IncPassCount(0);
    lines.clear();
    f.ramp.SaveToStream_IcStaList(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"----------------------------", "From    = Ramp", "<順方向>",
                                               "<逆方向>", "Mode    = 2", "To      = Main",
                                               "FromSta = 12.500", "ToSta   = 100.250"}));
    f.ramp.ClearPassCount();
    EXPECT_EQ(f.ramp.GetIcStaList(1).GetIcStaRec(0).PassCount, 0);
}

} // namespace
} // namespace kel
