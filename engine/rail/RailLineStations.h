#pragma once
// Stations of a railway route and of its base route: a station of the route
// as the station of the base route at the foot of its point (with the base
// profile's planned height and gradient there), and a base station back as
// the station where the base route's normal crosses the route. Beyond the
// ends of the base route both extend its first and last elements straight.
//
// The conversions never raise: a failure answers false and hands back the
// station it was given.
#include "core/records/TeskSyu.h"
#include "engine/roaddata/SyuSearchIndex.h"

#include <cstdint>

namespace kel {

class TJsfData;

// The search indexes of a route and of its base route, for many conversions
// while neither alignment changes (Build again after a change). The answers
// are the same as without them.
struct TRailBaseStaIndex {
    void Build(TTeskSYU* ASyu, TTeskSYU* ABaseSyu) {
        Syu.Build(ASyu);
        Base.Build(ABaseSyu);
    }
    void Clear() {
        Syu.Clear();
        Base.Clear();
    }
    TSyuSearchIndex Syu, Base;
};

struct TRailLineStations {
    // ConvertedFlg: bit 0 the station was converted, bit 1 the base profile
    // gave its height; 3 when the gradient was found too. With ASkipConvSta,
    // without a base alignment or with the route's own alignment as base:
    // BaseSta = ASta and true.
    static bool CalcBaseStaSZ_Core(bool ASkipConvSta, TTeskSYU* ASyu, TTeskSYU* ABaseSyu, TJsfData* ABaseJsf,
                                   double ASta, double& BaseSta, double& BaseZ, double& BaseSZ,
                                   int32_t& ConvertedFlg) noexcept;
    // With ASkipConvSta or without a base alignment: AResSta = ABaseSta and
    // true.
    static bool RestoreBaseSta_Core(bool ASkipConvSta, TTeskSYU* ASyu, TTeskSYU* ABaseSyu, double ABaseSta,
                                    double& AResSta) noexcept;
    // The same through the caller's indexes of the two alignments.
    static bool CalcBaseStaSZ_Core(TRailBaseStaIndex* AIndex, bool ASkipConvSta, TTeskSYU* ASyu,
                                   TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ASta, double& BaseSta,
                                   double& BaseZ, double& BaseSZ, int32_t& ConvertedFlg) noexcept;
    static bool RestoreBaseSta_Core(TRailBaseStaIndex* AIndex, bool ASkipConvSta, TTeskSYU* ASyu,
                                    TTeskSYU* ABaseSyu, double ABaseSta, double& AResSta) noexcept;
    // Planned height and gradient (%) of the base profile's selected block at
    // a base station; false and 0 without an alignment, profile or valid
    // selected block.
    static bool CalcBaseZ(TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ABaseSta, double& BaseZ) noexcept;
    static bool CalcBaseSZ(TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ABaseSta, double& BaseSZ) noexcept;
};

// Makes the road design data's base-station restoration (engine/roaddata
// RailBaseSta.h) answer through the railway line stations; the deliverables
// call it when they are loaded.
void InstallRailLineStations();

} // namespace kel
