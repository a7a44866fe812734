// The scene's route list answers its routes' questions about the list, so
// that the noses of a ramp find their main line among the list's routes.
#include "viewer/scene/RDRouteList.h"

#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kel {
namespace {

// Builds the record of a single straight element. The custom deleter frees the rows while the
// record still exists and then the record itself, so the routes can share it without further
// clean-up.
std::shared_ptr<TTeskSYU> Straight(double x1, double y1, double x2, double y2) {
    auto* syu = new TTeskSYU{};
    MakeSyuFromElement(MakeSyuElement(x1, y1, x2, y2, 0), *syu);
    return std::shared_ptr<TTeskSYU>(syu, [](TTeskSYU* s) {
        FreeSyuRows(*s);
        delete s;
    });
}

// Answers with one file control for both the bare name held in the nose record and the full path,
// and with null for other names. The control is borrowed and must outlive the object.
class TProject : public IRDProjectFiles {
public:
    TDataFileCtl* ctl = nullptr;
    std::string name;
    TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override {
        return FileName == "MAIN.ARA" || FileName == name ? ctl : nullptr;
    }
};

// The nose left of the main line from main station 100 (ramp 0) to the
// nose point at 160 (ramp 60).
class TNoses : public IRDNoseServices {
public:
    // Stays null until a nose is set up, then shows which route the list chose as the main line.
    TRDRouteData* mainSeen = nullptr;
    // Fills in fixed values instead of computing a nose. Both spans are 60 long: 160 - 100 on the
    // main line and 60 - 0 on the ramp.
    bool SetupRouteNose(TRDRouteData& Route, int NoseIdx, TRDRouteData& Main) override {
        mainSeen = &Main;
        TCNoseData& n = Route.GetCNoseData(NoseIdx);
        n.OkFlg = true;
        n.NoseOUT.dBpStaC = 100, n.NoseOUT.dNpStaC = 160;
        n.NoseOUT.dBpStaR = 0, n.NoseOUT.dNpStaR = 60;
        n.NoseOUT.FNpDistC = -8, n.NoseOUT.FNpDistR = 2;
        n.HeiData.Mode = 1;
        return true;
    }
    void AddNoseBreakStations(TRDRouteData&, int, TRDRouteData&) override {}
};

TEST(RouteList, RoutesAnswerTheListsQuestionsAndRampsFindTheirMainLine) {
    // The process id in the directory name keeps test runs at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("r39d_list_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string mainFile = (dir / "MAIN.ARA").string();
    std::ofstream(mainFile) << "x";
    std::u16string mainName = Utf8ToUtf16(mainFile);
    // Both controls start zeroed. Only the main one gets a name, which points into mainName, so
    // that string must stay alive and unchanged; the ramp's control is told apart by its address.
    TDataFileCtl mainCtl{}, rampCtl{};
    mainCtl.lpName = mainName.data();

    TProject project;
    project.ctl = &mainCtl;
    project.name = mainFile;
    TNoses noses;
    TRDRouteServices services;
    services.ProjectFiles = &project;
    services.Noses = &noses;

    TRDRouteList list(nullptr, nullptr, nullptr);
    // Inserting at -1 appends, so the indexes are 0, 1 and 2. The main line comes after the ramp
    // and an unrelated route, so neither the first route nor the ramp itself is a right answer.
    TRDRoute* other = list.Insert(-1);
    TRDRoute* ramp = list.Insert(-1);
    TRDRoute* main = list.Insert(-1);
    other->SetSyu(Straight(0, 500, 100, 500));
    ramp->SetSyu(Straight(100, 6, 400, 60));
    main->SetSyu(Straight(0, 0, 1000, 0));
    main->SetDataFileCtl(&mainCtl);
    ramp->SetDataFileCtl(&rampCtl);
    for (TRDRoute* r : {other, ramp, main}) {
        r->SetServices(&services);
        r->FPlotSSta = 0;
        r->FPlotESta = r->esta();
    }
    // Only side 0 gets a nose. Its bare file name leads through TProject to mainCtl, and that
    // control identifies route 2. The record is filled first because SetNose takes it over.
    auto ar1 = std::make_unique<TTeskAR1>();
    ar1->Nose[0].NoseData.TypeK = 1;
    ar1->NoseHei[0].Mode = 1;
    std::strcpy(ar1->Nose[0].SyuFile, "MAIN.ARA");
    ramp->SetNose(std::move(ar1));

    // The list's answers through the route data's own questions.
    const TRDRouteData& asData = *ramp;
    EXPECT_EQ(asData.ParentIndexOfDataFile(&mainCtl), 2);
    EXPECT_EQ(asData.ParentIndexOfDataFile(&rampCtl), 1);
    EXPECT_EQ(asData.ParentIndexOfRoute(main), 2);
    EXPECT_EQ(asData.ParentItem(0), other);
    // An index one past the end gives null rather than an exception.
    EXPECT_EQ(asData.ParentItem(3), nullptr);
    EXPECT_EQ(ramp->IndexOnList(), 1);
    TRDRouteData stranger;
    EXPECT_EQ(asData.ParentIndexOfRoute(&stranger), -1);

    // Needs the services, file controls and nose record set above; it validates the nose and
    // enters the ramp on the main line.
    list.CheckNoseData();
    ASSERT_TRUE(ramp->GetValidNose(0));
    EXPECT_EQ(noses.mainSeen, main);
    EXPECT_EQ(ramp->GetNoseCL_Idx(0), 2);
    EXPECT_EQ(ramp->GetNoseCL(0), main);
    ASSERT_EQ(main->GetNoseRange(0).Count(), 1);
    EXPECT_EQ(main->GetNoseRange(0).GetItems(0).GetRamp(0), ramp);
    // Off-ramp entry on the main line at the nose's begin station.
    ASSERT_GE(main->GetIcStaList(0).Count(), 1);
    EXPECT_EQ(main->GetIcStaList(0).GetIcStaRec(0).NextRoute, ramp);
    // Station 100 is the dBpStaC value supplied by TNoses.
    EXPECT_EQ(main->GetIcStaList(0).GetIcStaRec(0).dSta, 100);

    // After the main line moves in the list the ramp finds it at its new place.
    list.Exchange(0, 2);
    // CheckNoseData is not run again: the index follows the swap from 2 to 0, while the route
    // found stays the same.
    EXPECT_EQ(ramp->GetNoseCL_Idx(0), 0);
    EXPECT_EQ(ramp->GetNoseCL(0), main);
    std::filesystem::remove_all(dir);
}

TEST(RouteList, ARouteOutsideAListAnswersNothingAndPlainRouteDataRaises) {
    // Without a list the questions give -1 or null, even when the route asks about itself.
    TRDRoute loose(nullptr, nullptr, "");
    const TRDRouteData& asData = loose;
    EXPECT_EQ(asData.ParentIndexOfDataFile(nullptr), -1);
    EXPECT_EQ(asData.ParentIndexOfRoute(&loose), -1);
    EXPECT_EQ(asData.ParentItem(0), nullptr);
    // The base class has no list to ask and raises instead of returning a value that could pass
    // for "not found".
    TRDRouteData plain;
    EXPECT_THROW(plain.ParentIndexOfRoute(&plain), EKelError);
    EXPECT_THROW(plain.ParentItem(0), EKelError);
    EXPECT_THROW(plain.IndexOnList(), EKelError);
}

} // namespace
} // namespace kel
