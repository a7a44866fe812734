/*
 * Answers the road viewer's questions about a route's rail data, taking the route as an argument
 * and keeping no state between calls. LoadRailData builds a rail list and hands it to the route;
 * the count, name and formation calls read that list back and treat a route without one as having
 * no tracks. The height and station calls work on the route's own and base alignments instead.
 * Ordinary absence is reported as false or 0, not as an exception.
 */
#include "viewer/railmodel/RailwayServices.h"

#include "engine/section/OfkData.h"
#include "viewer/railmodel/FormationWiden.h"

#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "engine/rail/RailLineStations.h"
#include "engine/rail/RailList.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/roaddata/JsfData.h"
#include "platform/sys/KelError.h"
#include "viewer/roadmodel/RDRouteData.h"

#include <cstring>
#include <exception>
#include <filesystem>

namespace kel {

namespace {

constexpr char kRwbTag[8] = {'R', 'W', 'B', 'D', 'A', 'T', 'A', '\0'};

// The second construction lies outside the try, so an exception from it reaches the caller;
// LoadRailData calls this before it changes the route.
std::unique_ptr<TRailList> NewRailList() {
    try {
        return std::make_unique<TRailList>(true);
    } catch (const std::exception&) {
        // A master that cannot be read: the tracks still load with the
        // built-in masters.
        return std::make_unique<TRailList>(false);
    }
}

} // namespace

std::string ReadRWBBaseFile(TStream& S) {
    char tag[8];
    uint32_t ver = 0;
    // The length is tested first, so memcmp sees a full 8 bytes and not the unset tail of a short
    // read.
    if (S.Read(tag, sizeof(tag)) != sizeof(tag) || std::memcmp(tag, kRwbTag, sizeof(tag)) != 0 ||
        S.Read(&ver, sizeof(ver)) != sizeof(ver))
        throw EInOutError("*.RWBファイルではありません");
    // Just the upper 16 bits decide: 0x00000105 passes, 0x00010000 is refused.
    if ((ver >> 16) != 0)
        throw EInOutError("このバージョンの鉄道設定ファイルは開けません");
    std::string base;
    ReadBlock(S, [&](TStream& B) {
        int32_t trackType = 0, upDown = 0;
        ReadValue(B, trackType);
        ReadValue(B, upDown);
        base = ReadString(B);
    });
    return base;
}

bool TRDRailwayServices::BaseStationHeight(const TRDRouteData& Route, double Sta, double& Height) {
    TTeskSYU* syu = Route.Syu();
    TTeskSYU* base = Route.BaseSyu();
    if (!syu || !base || base == syu)
        return false;
    TRailCalcBaseSta conv;
    conv.SetSyu(syu, base);
    double baseSta = Sta;
    if (!conv.CalcBaseSta(Sta, baseSta))
        return false;
    // The route's profile is the base route's: its selected block at the
    // base station. A station converted without a height there keeps the
    // route's own planned height rather than taking 0.
    TJsfData& jsf = Route.Jsf();
    if (jsf.BlockCount() <= 0 || !jsf.Block())
        return false;
    double gh = 0, ph = 0, g = 0;
    // The plot call reports success with 0. Of its three results just ph is handed on, and Height
    // stays untouched on a false return.
    if (orvSyuXYD3_Plot(base, &jsf.Block()[jsf.Select()], baseSta, &gh, &ph, &g) != 0)
        return false;
    Height = ph;
    return true;
}

bool TRDRailwayServices::BaseToRouteSta(const TRDRouteData& Route, double BaseSta, double& Sta) {
    // Set before the tests, so a route without both alignments still hands back BaseSta.
    Sta = BaseSta;
    TTeskSYU* syu = Route.Syu();
    TTeskSYU* base = Route.BaseSyu();
    if (!syu || !base)
        return false;
    return TRailLineStations::RestoreBaseSta_Core(false, syu, base, BaseSta, Sta);
}

bool TRDRailwayServices::MakeRailOfkBlock(const TRDRouteData& Route, TOfkData& Ofk) {
    TRailList* rails = Route.Rail();
    if (!rails || rails->Count() == 0)
        return false;
    Ofk.SetBlockCount(1);
    return MakeKimenBlock(Ofk, 0, *rails) == 1;
}

std::int32_t TRDRailwayServices::RailCount(const TRDRouteData& Route) {
    return Route.Rail() ? Route.Rail()->Count() : 0;
}

bool TRDRailwayServices::MaxTrainSpeed(const TRDRouteData& Route, double& Kmh) {
    TRailData* rail = Route.CurRailData();
    if (!rail)
        return false;
    Kmh = rail->RailInfo().MaxTrainSpeed();
    return true;
}

bool TRDRailwayServices::RailBaseFile(const std::string& FileName, std::string& BaseFile) {
    if (FileName.empty())
        return false;
    const std::string name = std::filesystem::path(FileName).replace_extension(".RWB").string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec))
        return false;
    try {
        TMemoryStream m;
        m.LoadFromFile(name);
        std::string base = ReadRWBBaseFile(m);
        if (base.empty())
            return false;
        // BaseFile is written after the head was read and found to name a file, so a false return
        // leaves the caller's value.
        BaseFile = std::move(base);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TRDRailwayServices::RailFilesExist(const std::string& FileName) {
    return TRailList::Exists(FileName);
}

void TRDRailwayServices::LoadRailData(TRDRouteData& Route, const std::string& FileName) {
    std::unique_ptr<TRailList> rail = NewRailList();
    rail->SetSYU(Route.Syu(), Route.BaseSyu());
    try {
        if (!rail->LoadFromFile(FileName))
            rail->Clear();
    } catch (const std::exception&) {
        rail->Clear();
    }
    // Reached after a failed load as well: the route's former list is replaced by an emptied one,
    // so tracks of another file do not linger.
    Route.SetRail(std::move(rail));
}

std::int32_t TRDTrackNames::TrackCount(const TRDRouteData& Route) {
    return Route.Rail() ? Route.Rail()->Count() : 0;
}

bool TRDTrackNames::TrackNames(const TRDRouteData& Route, std::vector<std::string>& List) {
    // Cleared first, so a false return comes with an empty List, not old names.
    List.clear();
    if (!Route.Rail() || Route.Rail()->Count() == 0)
        return false;
    List = Route.Rail()->Names();
    return true;
}

} // namespace kel
