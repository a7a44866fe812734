#pragma once
// The road viewer in hosted mode without a hosting design program: the
// settings file gets a data-file record of its own, and the design data
// files it names are the project (the project stand-in gives every existing
// file its record), so that the routes are built from their design data,
// ramps with the noses where they meet their main lines, slope definitions,
// railway tracks, the cross-section slope model of a route's plan and the
// route's 3D slope settings included. The first host installs the hooks
// of that build (the ramps' nose stations, the structure slopes' data),
// once; the engine and the viewer library are started before it by their
// own lists (engine/editentry/start/DraftonStart.h).
#include "viewer/earthwork/EarthworkSettings.h"
#include "viewer/earthwork/OdnDataReaders.h"
#include "viewer/railmodel/RailwayServices.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/scene/NoseBlocks.h"
#include "viewer/slope/SlopeServices.h"
#include "viewer/slopegen/Norimen3DReaders.h"
#include "viewer/structures/ClmDataReaders.h"
#include "viewer/structures/CstServices.h"

#include <string>

namespace kel {

class TStandAloneHost {
public:
    TStandAloneHost();
    ~TStandAloneHost();
    TStandAloneHost(const TStandAloneHost&) = delete;
    TStandAloneHost& operator=(const TStandAloneHost&) = delete;

    // Gives the window the project's services and runs its hosted entry
    // over the settings file (made absolute); false as InitForm answers.
    // The host outlives the window.
    bool Open(TTeskRD00Form& Form, const std::string& SettingsFile, TRDCloseProc CloseProc);
    const TRDRouteServices& Services() const noexcept { return FServices; }

private:
    // The project's files; a design file missing at its stored path (the
    // project folder was moved or copied, or the settings were written on
    // another machine) is looked for by its name beside the settings file.
    class TFiles : public IRDProjectFiles {
    public:
        TDataFileCtl* GetProjectFileDataCtl(const std::string& FileName) override;
        // A file not found is sought last beside the settings file.
        std::string SoughtFileName(const std::string& FileName) override;
        std::string Folder; // of the settings file
    };
    TFiles FFiles;
    TClmDataReaders FClmReaders;
    TCstSlopeServices FSlopes{FClmReaders};
    TRDNoseSetup FNoses;
    TRDRailwayServices FRailway;
    TCstStructureServices FStructures{FClmReaders};
    TNorimen3DReaders FNorimen3D{&FClmReaders};
    TOdnDataReaders FReaders{&FNorimen3D};
    TEarthworkSettings FEarthwork;
    TRDRouteServices FServices;
    TRDDmyDataFileCtl FRecords;
};

} // namespace kel
