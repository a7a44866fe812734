#pragma once
// A scene of two routes (A, B) on one road with their data files, a third
// data file (C) to add, a loader that puts every file on that road, a user
// master file of the built-in master, a window that records what it is
// asked to do, and platform files on lines of a folder: for the display
// data dialog's tests.
#include "viewer/dialogs/DisplayDataEdit.h"

#include "viewer/railmodel/JpmData.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/RDMST.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "core/base/ProjectLib.h"
#include "platform/sys/Codec.h"
#include "viewer/scene/tests/PlanStandIn.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kel::test {

struct TFile {
    std::u16string name, text;
    TDataFileCtl ctl{};
    explicit TFile(const std::string& n) : name(Utf8ToUtf16("/data/" + n + ".ARA")), text(Utf8ToUtf16(n)) {
        std::memset(&ctl, 0, sizeof ctl);
        ctl.lpName = name.data();
        ctl.lpText = text.data();
    }
};

// Loads every file onto the road of the fixture.
class TLoader : public IRDRouteInfoLoader {
public:
    explicit TLoader(RoadFixture& Road) : FRoad(Road) {}
    bool LoadAlignment(TRDRouteInfo& r, TDataFileCtl*) override {
        TakeRoadData(r, FRoad.Syu(), FRoad.Ofk(), FRoad.Jsf(), FOfk, FJsf);
        return true;
    }
    void LoadDesignData(TRDRouteInfo&) override {}
    bool LoadFromRvinData(TRDRouteInfo&, TDataFileCtl*, const TDriveRoute&, const std::string&) override {
        return false;
    }

private:
    RoadFixture& FRoad;
    TTeskOFK FOfk{};
    TTeskJSF FJsf{};
};

struct TWindow : IDisplayDataWindow {
    int rebuilds = 0, repaints = 0, updates = 0, viewpoint = -1;
    std::vector<int> rebuilt;
    bool all = false;
    bool HasInterchangeOption() const override { return false; }
    void RecreateRoutes(const std::vector<int>& Routes, bool AllRoutes) override {
        ++rebuilds;
        rebuilt = Routes;
        all = AllRoutes;
    }
    void DoUpdateRouteList() override { ++updates; }
    void InitViewPoint(int Index) override { viewpoint = Index; }
    TViewPoint vp{};
    int vpSets = 0;
    TViewPoint GetVP() const override { return vp; }
    void SetVP(const TViewPoint& VP) override {
        vp = VP;
        ++vpSets;
    }
    void GLRepaint() override { ++repaints; }
};

// A one-edge platform on the line from station 10 to 60, saved as .JFM in
// the folder and known to its project records.
inline std::string SavePlatform(plattest::LineFolder& folder, const std::string& line,
                                const std::string& name, int posi) {
    TJpmData d;
    d.SetResolver(folder.Resolver());
    d.init();
    EXPECT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(line)));
    d.ALine().SetSSta(10);
    d.ALine().SetESta(60);
    d.ALine().SetdPit(10);
    d.ALine().SetPF_Posi(posi);
    const std::string file = (folder.dir / (name + ".JFM")).string();
    EXPECT_TRUE(d.SaveToFile(file));
    folder.ctls[file] = std::make_unique<plattest::TCtl>(file, name);
    return file;
}

struct DisplayDataScene {
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TTeskAPE ape;
    TFile a{"A"}, b{"B"}, c{"C"};
    TLoader loader{road};
    std::string master;

    explicit DisplayDataScene(const std::string& Name) {
        road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}});
        for (TFile* f : {&a, &b}) {
            auto r = std::make_unique<TRDRoute>(ape.RouteList(), nullptr, "");
            TakeRoadData(*r, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot);
            r->MakeFukuList();
            r->SetDataFileCtl(&f->ctl);
            r->FOfkPitch = 20;
            ape.RouteList()->Add(std::move(r));
        }
        master = (std::filesystem::temp_directory_path() /
                  ("ddedit_" + std::to_string(::getpid()) + "_" + Name + ".MST"))
                     .string();
        TRDMST m;
        m.InitData();
        m.SaveToFile(master);
    }
    ~DisplayDataScene() { std::filesystem::remove(master); }
    DisplayDataScene(const DisplayDataScene&) = delete;
    DisplayDataScene& operator=(const DisplayDataScene&) = delete;
    TRDRoute* Route(int i) { return ape.RouteList()->Items(i); }
};

} // namespace kel::test
