/*
 * Supplies the dimension rows of the calculation modes, the starting values of a rail information
 * record, the tests on transition mode numbers and the arithmetic of run-off shifts. InitData
 * draws its two widening lengths from the mode table, so changing a row also changes new records.
 * Both ends of a curve pass their mode number to the same free functions and so follow one rule.
 */
#include "engine/rail/ZimConst.h"

#include <cstring>

namespace kel {

namespace {
// A row is found by its position, so the order must follow TRailCalcMode: RCM_SubZN is 4 and
// reaches the fifth row.
const TRailCalcModeRow kCalcModeTable[kRailCalcModeCount] = {
    {"Zim、私鉄T", "Zim、私鉄T", 1067, 11550, 11500, 23100, 23100, 17, 20.0, 13.4, 2.8},
    {"地下鉄G", "地下鉄G(車両長16m)", 1435, 0, 0, 17000, 17000, 13, 16.0, 10.5, 2.5},
    {"地下鉄M", "地下鉄M(車両長18m)", 1435, 0, 0, 20000, 20000, 15, 18.0, 12.0, 2.75},
    {"地下鉄H(車両長18m)", "地下鉄H(車両長18m、狭軌)", 1067, 0, 0, 20000, 20000, 15, 18.0, 12.0, 2.75},
    {"地下鉄Z,N", "地下鉄Z,N(車両長20m)", 1067, 0, 0, 24000, 24000, 17, 20.0, 13.8, 2.85},
    {"地下鉄O", "地下鉄O(車両長20m)", 1067, 0, 0, 24000, 24000, 17, 20.0, 13.8, 2.85},
    {"地下鉄H(車両長20m)", "地下鉄H(車両長20m、狭軌)", 1067, 0, 0, 24000, 24000, 17, 20.0, 13.8, 2.85},
};
} // namespace

const TRailCalcModeRow& CalcModeRow(int32_t m) {
    // Negative modes and modes from 7 up fall back to row 0, so a bad stored mode still yields a
    // usable reference into static data.
    if (m < 0 || m >= kRailCalcModeCount)
        return kCalcModeTable[0];
    return kCalcModeTable[m];
}

void TRailInfo_Rec::Clear() {
    std::memset(this, 0, sizeof(*this));
}

void TRailInfo_Rec::InitData() {
    // Zeroes the record first, because the fields not set below, such as CantTani, rely on it.
    Clear();
    Gauge = 1067;
    MaxDesignSpeed = 70;
    CantA = 8.4;
    Hen_Kib = 23100;
    Hen_Kit = 11550;
    Hen_Kob = 23100;
    Hen_Kot = 11500;
    Ken_HB = 3156;
    Ken_HT = 5191;
    RoadClass = 2;
    RailKg = 2;
    RailH = 153.0;
    SleeperH = 140;
    PF_H = 1100;
    PF_D = 1485;
    PF_R = 300;
    PF_AboveWi = 23100;
    PF_UnderWi = 33450;
    PF_UnderZi = 34.5;
    KimenH = 500;
    HeiPit = 5;
    InitFieldFlg = 0xFFFF;
    TouchDist = 3.6;
    AutoCalcL = 1;
    CalcMode = RCM_Zim;
    TouchCant = 2.95;
    CantPer = 100.0;
    TrainL0 = 2.1;
    TrainL1 = 13.4;
    TrainL2 = 19.0;
    TrainB = 3.0;
    // CalcMode has to be set before this lookup. RCM_Zim gives 17, widened to double.
    WideLenStd = CalcModeRow(CalcMode).WideLen;
    WideCantMode_ = WIDE_MODE1;
    KimenA = 3.35;
    WideInCant_ = 1;
    MaxTrainSpeed = 70;
    PF_ExtendCHGLenStd = CalcModeRow(CalcMode).WideLen;
    PF_AboveWo = 23100;
    PF_UnderWo = 33450;
    PF_UnderZo = 34.5;
    WideCantModeI = WIDE_MODE1;
    WideCantModeO = WIDE_NONE_W;
    PF_WideCantModeI = WIDE_MODE1;
    PF_WideCantModeO = WIDE_MODE1;
    WideCantCoef = 2.95;
}

bool IsLengthMode(int32_t mode) {
    return mode >= 0;
}
bool InLengthMode(int32_t mode) {
    return mode == 0 || mode == 1 || mode == 2 || mode == 4;
}
TTransitionLenType DefLenTypeOfMode(int32_t mode) {
    // Mode 2 and modes outside the list, negative ones included, come out as tlmJust; tlmNone is
    // not returned.
    return (mode == 0 || mode == 1 || mode == 4) ? tlmOverflow : tlmJust;
}

bool TRailCurve_Rec::InLength1() const {
    return InLengthMode(mode1);
}
bool TRailCurve_Rec::InLength2() const {
    return InLengthMode(mode2);
}
TTransitionLenType TRailCurve_Rec::DefLenType1() const {
    return DefLenTypeOfMode(mode1);
}
TTransitionLenType TRailCurve_Rec::DefLenType2() const {
    return DefLenTypeOfMode(mode2);
}

// Swaps three pairs through a local double, since std::swap would bind references to packed
// members. A second call restores the record.
void TRailKimen_Rec::FlipLR() {
    double t = Width;
    Width = Width2;
    Width2 = t;
    t = TrackW1;
    TrackW1 = TrackW2;
    TrackW2 = t;
    t = DuctWidth1;
    DuctWidth1 = DuctWidth2;
    DuctWidth2 = t;
}

void TWShiftParam::UpdateAlpha(double AShift1, double AShift2) {
    B1 = AShift1;
    B2 = AShift2;
    A1 = B1 + Len1 - Tcl1;
    A2 = B2 + Len2 - Tcl2;
}

// The outside lengths are derived, not given: with Tcl1 18 and AShiftOut1 3, B1 is -3 and Len1 is
// 21, so B1 + Len1 - Tcl1 is 0, the value stored in A1.
void TWShiftParam::UpdateAlpha_Outside(double AShift1, double AShift2, double AShiftOut1, double AShiftOut2) {
    UpdateAlpha(AShift1, AShift2);
    B1 = -AShiftOut1;
    Len1 = AShiftOut1 + Tcl1;
    A1 = 0;
    B2 = -AShiftOut2;
    Len2 = AShiftOut2 + Tcl2;
    A2 = 0;
}

} // namespace kel
