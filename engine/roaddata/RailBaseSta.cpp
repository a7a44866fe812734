#include "engine/roaddata/RailBaseSta.h"

#include "engine/roaddata/SyuChukan.h"

namespace kel {

namespace {
TRailLineDataBase::TRestoreBaseStaProc gRestoreProc = nullptr;
} // namespace

void TRailLineDataBase::SetRestoreBaseStaProc(TRestoreBaseStaProc Proc) {
    gRestoreProc = Proc;
}

bool TRailLineDataBase::RestoreBaseSta_Core(bool SkipConvert, TTeskSYU* Syu, TTeskSYU* Base, double BaseSta,
                                            double& Result) {
    if (gRestoreProc != nullptr)
        return gRestoreProc(SkipConvert, Syu, Base, BaseSta, Result);
    Result = BaseSta;
    if (!Base || SkipConvert || Base == Syu)
        return true;
    if (!Syu)
        return false;
    // The point of the base station projected onto this alignment.
    return StaOnOtherSyu(Base, Syu, BaseSta, Result);
}

} // namespace kel
