/*
 * Converts stations between a railway route and its base route, and reads the base profile's
 * height and gradient at a converted station. The forms without an index pass a null index to the
 * full ones, which hand both alignments to a TRailCalcBaseSta made for that one call. Results
 * leave through reference parameters that get their fallback values first and get them again when
 * an exception is caught. Once InstallRailLineStations has run, the road design data's restoration
 * takes the same path.
 */
#include "engine/rail/RailLineStations.h"

#include "alignment/Sorvan.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/RailBaseSta.h"

namespace kel {

namespace {

// Height and gradient come from one plot call, and both stay 0 unless it succeeds. The selected
// block number is checked before it indexes the block array: with three blocks, -1 and 3 are both
// refused.
bool ProfileAt(TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ABaseSta, double& Z, double& G) {
    Z = G = 0;
    if (ABaseSyu == nullptr || ABaseJsf == nullptr || ABaseJsf->Block() == nullptr)
        return false;
    const int sel = ABaseJsf->Select();
    if (sel < 0 || sel >= ABaseJsf->BlockCount())
        return false;
    double gh = 0, ph = 0, g = 0;
    // Zero means success here. The plot writes to locals, so a failed call cannot leave half a
    // result in Z and G.
    if (orvSyuXYD3_Plot(ABaseSyu, &ABaseJsf->Block()[sel], ABaseSta, &gh, &ph, &g) != 0)
        return false;
    Z = ph;
    G = g;
    return true;
}

} // namespace

// Being noexcept, the method must catch here, since an escaping exception would end the program.
bool TRailLineStations::CalcBaseZ(TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ABaseSta,
                                  double& BaseZ) noexcept {
    double g = 0;
    try {
        return ProfileAt(ABaseSyu, ABaseJsf, ABaseSta, BaseZ, g);
    } catch (...) {
        BaseZ = 0;
        return false;
    }
}

bool TRailLineStations::CalcBaseSZ(TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ABaseSta,
                                   double& BaseSZ) noexcept {
    double z = 0;
    try {
        return ProfileAt(ABaseSyu, ABaseJsf, ABaseSta, z, BaseSZ);
    } catch (...) {
        BaseSZ = 0;
        return false;
    }
}

bool TRailLineStations::CalcBaseStaSZ_Core(bool ASkipConvSta, TTeskSYU* ASyu, TTeskSYU* ABaseSyu,
                                           TJsfData* ABaseJsf, double ASta, double& BaseSta, double& BaseZ,
                                           double& BaseSZ, int32_t& ConvertedFlg) noexcept {
    return CalcBaseStaSZ_Core(nullptr, ASkipConvSta, ASyu, ABaseSyu, ABaseJsf, ASta, BaseSta, BaseZ, BaseSZ,
                              ConvertedFlg);
}

bool TRailLineStations::RestoreBaseSta_Core(bool ASkipConvSta, TTeskSYU* ASyu, TTeskSYU* ABaseSyu,
                                            double ABaseSta, double& AResSta) noexcept {
    return RestoreBaseSta_Core(nullptr, ASkipConvSta, ASyu, ABaseSyu, ABaseSta, AResSta);
}

bool TRailLineStations::CalcBaseStaSZ_Core(TRailBaseStaIndex* AIndex, bool ASkipConvSta, TTeskSYU* ASyu,
                                           TTeskSYU* ABaseSyu, TJsfData* ABaseJsf, double ASta,
                                           double& BaseSta, double& BaseZ, double& BaseSZ,
                                           int32_t& ConvertedFlg) noexcept {
    BaseSta = ASta;
    BaseZ = BaseSZ = 0;
    ConvertedFlg = 0;
    // This exit answers true with ConvertedFlg still 0, so the flag and not the result tells a
    // caller whether a conversion took place.
    if (ASkipConvSta || ABaseSyu == nullptr || ABaseSyu == ASyu)
        return true;
    try {
        TRailCalcBaseSta conv;
        conv.SetSyu(ASyu, ABaseSyu);
        if (AIndex)
            conv.SetSearchIndexes(&AIndex->Syu, &AIndex->Base);
        double b = ASta;
        if (!conv.CalcBaseSta(ASta, b)) {
            BaseSta = ASta;
            return false;
        }
        BaseSta = b;
        ConvertedFlg = 1;
        double z = 0, g = 0;
        if (CalcBaseZ(ABaseSyu, ABaseJsf, b, z)) {
            BaseZ = z;
            ConvertedFlg |= 2;
        }
        // Both lookups run ProfileAt with the same arguments, so the flag ends as 1 without a
        // usable profile and as 3 with one. A missing profile does not make the conversion fail.
        if (CalcBaseSZ(ABaseSyu, ABaseJsf, b, g)) {
            BaseSZ = g;
            ConvertedFlg |= 3;
        }
        return true;
    } catch (...) {
        // The exception may come after the station was already converted, so station, profile
        // values and flag are all taken back together.
        BaseSta = ASta;
        BaseZ = BaseSZ = 0;
        ConvertedFlg = 0;
        return false;
    }
}

// The way back needs no profile. Unlike the forward conversion it has no shortcut for a base that
// is the route itself; that case goes through the calculation.
bool TRailLineStations::RestoreBaseSta_Core(TRailBaseStaIndex* AIndex, bool ASkipConvSta, TTeskSYU* ASyu,
                                            TTeskSYU* ABaseSyu, double ABaseSta, double& AResSta) noexcept {
    AResSta = ABaseSta;
    if (ASkipConvSta || ABaseSyu == nullptr)
        return true;
    try {
        TRailCalcBaseSta conv;
        conv.SetSyu(ASyu, ABaseSyu);
        if (AIndex)
            conv.SetSearchIndexes(&AIndex->Syu, &AIndex->Base);
        double s = ABaseSta;
        if (!conv.RestoreBaseSta(ABaseSta, s)) {
            AResSta = ABaseSta;
            return false;
        }
        AResSta = s;
        return true;
    } catch (...) {
        AResSta = ABaseSta;
        return false;
    }
}

void InstallRailLineStations() {
    TRailLineDataBase::SetRestoreBaseStaProc(
        [](bool Skip, TTeskSYU* Syu, TTeskSYU* Base, double BaseSta, double& Result) {
            return TRailLineStations::RestoreBaseSta_Core(Skip, Syu, Base, BaseSta, Result);
        });
}

} // namespace kel
