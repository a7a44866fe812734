/*
 * Fixes the byte layout of the stored records by one-byte packing and pins it with size and offset
 * checks, so that a shifted field stops the build. The records keep their modes as plain int32_t
 * instead of the enumeration types, and the mode tests take int32_t too, so a number outside an
 * enumeration can be passed and simply fails them. TTransitionInfo and TWShiftParam stand after
 * the packing ends and carry default initialisers, from which their Clear methods restore them.
 */
#pragma once
// Records and constants of the railway design data: the rail information
// record of a track, the item records of the per-curve lists (cant, slack,
// clearance and platform widening), the station-range and formation-level
// records, the enumerations shared by the railway code, the table of
// calculation modes and the mode tests.
//
// Every record here is stored byte for byte in the rail file and the masters,
// so each is packed and its size checked. Never bind a reference to one of
// their members; copy values in and out.
#include <cstddef>
#include <cstdint>

namespace kel {

// The values serve as row numbers of the calculation-mode table and are stored in
// TRailInfo_Rec::CalcMode, so renumbering would change what existing records select. A new value
// needs a table row and a higher kRailCalcModeCount.
enum TRailCalcMode : int32_t {
    RCM_Zim = 0,
    RCM_SubG = 1,
    RCM_SubM = 2,
    RCM_SubH = 3,
    RCM_SubZN = 4,
    RCM_SubO = 5,
    RCM_SubH20 = 6,
};

enum TWideCantMode : int32_t {
    WIDE_MODE1 = 0,
    WIDE_MODE2 = 1,
    WIDE_MODE2ex = 2,
    WIDE_NONE_W = 3,
    WIDE_NONE_C = 4,
};

enum TTransitionLenType : int32_t { tlmNone = 0, tlmJust = 1, tlmOverflow = 2 };

// The values are bit positions for RDT, so they must stay below 32.
enum TResetDataType : int32_t {
    rtForceUpdate_L = 0,
    rtAutoUpdate_L = 1,
    rtForceUpdate_C = 2,
    rtAutoUpdate_C = 3,
    rtForceUpdate_W = 4,
    rtAutoUpdate_W = 5,
    rtCalc = 6,
};
// A set of TResetDataType values, one bit per value.
using TResetDataTypes = uint32_t;
// Turns a value into its mask: rtForceUpdate_C is 2 and gives 4. Sets are built by joining masks
// with the bitwise or.
constexpr TResetDataTypes RDT(TResetDataType t) {
    return 1u << static_cast<int>(t);
}
// With the set 5, made of rtForceUpdate_L and rtForceUpdate_C, the test for rtAutoUpdate_L
// computes 5 & 2 and gives false.
constexpr bool InSet(TResetDataTypes s, TResetDataType t) {
    return (s & RDT(t)) != 0;
}

enum TTransitionMode : int32_t { cmNone = 0, cmOut = 1, cmIn = 2, cmRtoR2 = 3 };

inline bool IsCalcModeZim(int32_t m) {
    return m == RCM_Zim;
}
inline bool IsCalcModeSubway(int32_t m) {
    // A range test, so it holds only while the subway modes stay next to each other, from 1 to 6.
    return m >= RCM_SubG && m <= RCM_SubH20;
}
inline bool IsWideCantMode2(int32_t m) {
    // WIDE_NONE_C passes this test and IsWideCantNone as well, so the two are not opposites and
    // the order of checking them can matter.
    return m == WIDE_MODE2 || m == WIDE_MODE2ex || m == WIDE_NONE_C;
}
inline bool IsWideCantNone(int32_t m) {
    return m == WIDE_NONE_W || m == WIDE_NONE_C;
}

// One row of the calculation-mode table.
struct TRailCalcModeRow {
    const char* DispName;
    const char* AltName;
    int32_t Gauge;
    int32_t HenKit, HenKot, HenKib, HenKob;
    int32_t WideLen;
    double CarLen, CarL1, CarB;
};
// Sizes the table and bounds the lookup. Raising it without adding a row would leave a zero-filled
// row with null names.
inline constexpr int kRailCalcModeCount = 7;
// The row of mode m; a mode outside the table gives the row of RCM_Zim.
const TRailCalcModeRow& CalcModeRow(int32_t m);

#pragma pack(push, 1)

// Field order and widths are the stored format. A new field has to be taken out of Fill, with Fill
// shortened by the same number of bytes, to keep both the total and the earlier offsets.
struct TRailInfo_Rec {
    int32_t RailType;
    int32_t GaugeType;
    int32_t Gauge;
    int32_t CantType;
    int32_t MaxDesignSpeed;
    double CantA;
    int32_t Hen_Kib;
    int32_t Hen_Kit;
    int32_t Hen_Kob;
    int32_t Hen_Kot;
    int32_t Ken_HB;
    int32_t Ken_HT;
    int32_t RoadClass;
    int32_t RailKg;
    double RailH;
    int32_t SleeperType;
    int32_t SleeperH;
    int32_t SleeperW;
    int32_t PF_H;
    int32_t PF_D;
    int32_t PF_R;
    int32_t PF_AboveWi;
    int32_t PF_UnderWi;
    double PF_UnderZi;
    double PF_Pit;
    int32_t KimenH;
    int32_t HeiPit;
    // A bit set: InitData turns on the low 16 bits, while Clear leaves none on.
    uint32_t InitFieldFlg;
    double TouchDist;
    uint8_t AutoCalcL;
    uint8_t AutoCalcC;
    uint8_t AutoCalcW;
    int32_t CalcMode;
    int32_t Ken_HF;
    double Ken_WA;
    double Ken_WB;
    double TouchCant;
    double Ken_HPH;
    double Ken_WPB;
    double CantPer;
    int32_t HenCalcMode;
    double TrainL0;
    double TrainL1;
    double TrainL2;
    double TrainB;
    uint8_t WideOutCant_;
    uint8_t WideOutMinus;
    double WideLenStd;
    int32_t WideCantMode_;
    int32_t CantTani;
    int32_t CantRound;
    double KimenA;
    int32_t KimenTani;
    int32_t KimenRound;
    uint8_t DesignTractionWeightMode;
    int32_t DesignTractionWeight[2];
    float SlopeGeneral;
    float SlopePlatform;
    float SlopeTurn;
    uint8_t DesignPassingWeightMode;
    int32_t DesignPassingWeight[2];
    double WideShiftStd;
    uint8_t CantPrcMode;
    uint8_t CeMode;
    uint8_t K3DPlotFlg;
    uint8_t WideInCant_;
    uint8_t WLenMode;
    uint8_t WideCantFormula;
    uint8_t CantHoldCenter;
    int32_t MaxTrainSpeed;
    uint8_t PF_ExtendedCHGLen_;
    double PF_ExtendCHGLenStd;
    uint8_t PF_WideOutMinus;
    int32_t PF_AboveWo;
    int32_t PF_UnderWo;
    double PF_UnderZo;
    int32_t WideCantModeI;
    int32_t WideCantModeO;
    int32_t PF_WideCantModeI;
    int32_t PF_WideCantModeO;
    double WideCantCoef;
    double KimenStdL;
    double KimenDuctStdL;
    int32_t KimenDistMode;
    char KimenRefAra[260];
    uint8_t Tro3DPlotFlg;
    uint8_t Fill[483];

    void Clear();
    void InitData();
};
static_assert(sizeof(TRailInfo_Rec) == 1132);
static_assert(offsetof(TRailInfo_Rec, InitFieldFlg) == 124);
// Follows from 124 + 4 + 8 and the three AutoCalc bytes. From here on, fields sit at odd
// addresses, which is why references to them are ruled out.
static_assert(offsetof(TRailInfo_Rec, CalcMode) == 139);
static_assert(offsetof(TRailInfo_Rec, CantPer) == 187);
static_assert(offsetof(TRailInfo_Rec, WideLenStd) == 233);
static_assert(offsetof(TRailInfo_Rec, DesignPassingWeight) == 291);
static_assert(offsetof(TRailInfo_Rec, MaxTrainSpeed) == 314);
static_assert(offsetof(TRailInfo_Rec, WideCantModeI) == 344);
static_assert(offsetof(TRailInfo_Rec, KimenRefAra) == 388);
// The 260 characters of KimenRefAra end at 648, one flag byte follows, and 649 + 483 gives the
// full 1132.
static_assert(offsetof(TRailInfo_Rec, Fill) == 649);

// The fields ending in 1 and 2 describe the two ends of the curve in the same order, so code for
// one end can be mirrored for the other.
struct TRailCurve_Rec {
    int32_t no;
    double sta1;
    double sta2;
    int32_t CvType;
    double rr;
    double len;
    int32_t mode1;
    int32_t curve1;
    double rs1;
    double tcl1;
    double re1;
    double len1;
    int32_t mode2;
    int32_t curve2;
    double rs2;
    double tcl2;
    double re2;
    double len2;
    double pl;
    uint8_t fill[256];

    // The sign of the radius; a radius of zero counts as positive, so the result can be used as a
    // factor without a zero case.
    int RSgn() const { return rr < 0 ? -1 : 1; }
    // Wider than InLength1: mode 3 passes here but fails there, and negative modes fail both.
    bool IsLength1() const { return mode1 >= 0; }
    bool IsLength2() const { return mode2 >= 0; }
    bool InLength1() const;
    bool InLength2() const;
    TTransitionLenType DefLenType1() const;
    TTransitionLenType DefLenType2() const;
};
static_assert(sizeof(TRailCurve_Rec) == 384);
static_assert(offsetof(TRailCurve_Rec, pl) == 120);

bool IsLengthMode(int32_t mode);
bool InLengthMode(int32_t mode);
TTransitionLenType DefLenTypeOfMode(int32_t mode);

struct TRailCant_Rec {
    int32_t Cant;
    double CLen1;
    double CLen2;
    int32_t CMode1;
    int32_t CMode2;
    int32_t Speed;
    uint8_t HasInsCant;
    double InsCantSta;
    int32_t InsCant;
    double InsCLen;
    int32_t InsCMode;
    int32_t qe;
    int32_t qc;
    int32_t h;
    int32_t qcx;
    int32_t qex;
    int32_t qcy;
    int32_t qey;
    uint8_t SpFlg;
    int32_t ce;
    uint8_t fill[70];
};
static_assert(sizeof(TRailCant_Rec) == 160);
// The single byte HasInsCant shifts the fields behind it: 32 + 1 + 8 + 4 + 8 + 4 makes 57.
static_assert(offsetof(TRailCant_Rec, qe) == 57);
static_assert(offsetof(TRailCant_Rec, fill) == 90);

struct TRailSlack_Rec {
    int32_t Slack;
    double SLen1;
    double SLen2;
    int32_t SMode1;
    int32_t SMode2;
    uint8_t JuncFlg;
    uint8_t fill[127];
};
static_assert(sizeof(TRailSlack_Rec) == 156);

struct TRailKaku_Rec {
    int32_t Wib;
    int32_t Wob;
    int32_t Wit;
    int32_t Wot;
    int32_t Wip;
    int32_t Wop;
    double WLen1;
    double WLen2;
    int32_t WMode1;
    int32_t WMode2;
    int32_t Dib;
    int32_t Dob;
    int32_t Dip;
    int32_t Dop;
    int32_t Dit;
    int32_t Dot;
    int32_t Index;
    double WShift1;
    double WShift2;
    uint8_t fill[84];
};
static_assert(sizeof(TRailKaku_Rec) == 176);
// Thirteen dimensions and numbers, two lengths and two modes come before it: 24 + 16 + 8 + 28
// makes 76.
static_assert(offsetof(TRailKaku_Rec, WShift1) == 76);

struct TRailFormKaku_Rec {
    int32_t K1;
    int32_t K2;
    double KLen1;
    double KLen2;
    int32_t KMode1;
    int32_t KMode2;
    int32_t Kd1;
    int32_t Kd2;
    double KShift1;
    double KShift2;
    int32_t Index;
    uint8_t fill[100];
};
static_assert(sizeof(TRailFormKaku_Rec) == 160);

struct TRailKenRange_Rec {
    double Sta1;
    double Sta2;
    uint8_t fill[128];
};
static_assert(sizeof(TRailKenRange_Rec) == 144);

// Two bytes longer than TRailKenRange_Rec because of the flags, so the two range records cannot be
// read with one stride.
struct TRailFormRange_Rec {
    double Sta1;
    double Sta2;
    uint8_t Umu1;
    uint8_t Umu2;
    uint8_t fill[128];
};
static_assert(sizeof(TRailFormRange_Rec) == 146);

struct TRailKimen_Rec {
    char Name[80];
    double SSta;
    double ESta;
    double Width;
    uint8_t WideFlg;
    double Width2;
    double TrackW1;
    double TrackW2;
    int32_t TrackType;
    double DuctWidth1;
    double DuctWidth2;
    uint8_t fill[31];

    void FlipLR();
};
static_assert(sizeof(TRailKimen_Rec) == 180);
// WideFlg is one byte among doubles, so the fields after it are unaligned; 141 + 8 + 31 gives the
// 180 bytes.
static_assert(offsetof(TRailKimen_Rec, DuctWidth2) == 141);

#pragma pack(pop)

// The default transition of one side of one curve.
struct TTransitionInfo {
    bool IsLengthOld = false;
    double LenOld = 0;
    bool IsLength = false;
    int32_t LenType = tlmNone;
    double AorTcl = 0;
    double Len = 0;
    double CLen = 0;
    double SLen = 0;
    double WLen = 0;
    double KLen = 0;
    double WShift = 0;
    double KShift = 0;
    // Assigns a fresh value, so a field added with an initialiser is reset without a change here.
    void Clear() { *this = TTransitionInfo{}; }
};

// A declaration is enough, since ConvertBaseLen takes the class by reference only.
class TRailCalcBaseSta;

// The shift parameters of one curve's widening run-offs.
struct TWShiftParam {
    // After either update, A equals B + Len - Tcl on each side.
    double Sta1 = 0, Sta2 = 0, Tcl1 = 0, Tcl2 = 0, Len1 = 0, Len2 = 0, A1 = 0, A2 = 0, B1 = 0, B2 = 0;
    void Clear() { *this = TWShiftParam{}; }
    // Needs Len and Tcl filled in beforehand: AShift1 5, Len1 20 and Tcl1 18 give B1 5 and A1 7.
    void UpdateAlpha(double AShift1, double AShift2);
    // Overwrites Len1 and Len2 from the outside shifts, so only Tcl1 and Tcl2 have to be set
    // before the call.
    void UpdateAlpha_Outside(double AShift1, double AShift2, double AShiftOut1, double AShiftOut2);
    bool ConvertBaseLen(TRailCalcBaseSta& ACalcBaseSta);
};

} // namespace kel
