/*
 * Loads, saves, completes and serves one fixed record of rail settings, FDATA. Convert fills the
 * groups of fields whose init bit is clear. After that, many getters replace an unset value by a
 * default and store it back, so reading a value can change what SaveToStream later writes. Some
 * defaults follow from the gauge or the calculation mode, and others come from the clearance-limit
 * set of the owner, either a master entry or a track, so these need an owner to be set first.
 */
#include "engine/rail/RailInfo.h"

#include "core/base/TextHelpers.h"
#include "engine/rail/RailData.h"
#include "engine/rail/ZimDMst.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/ZimTcl.h"
#include "engine/rail/internal/RailIO.h"
#include "platform/sys/Codec.h"

#include <cstring>

namespace kel {

void TRailInfo::LoadFromStream(TStream& S) {
    // Reads into a local record, so an exception from ReadRec leaves FDATA as it was.
    TRailInfo_Rec rec;
    rail::ReadRec(S, rec);
    FDATA = rec;
}

void TRailInfo::SaveToStream(TStream& S) {
    // The filler is zeroed and the init field updated before the write, because the record goes
    // out as one block.
    std::memset(FDATA.Fill, 0, sizeof(FDATA.Fill));
    UpdateInitField();
    rail::WriteRec(S, FDATA);
}

// Copies the record only; Dest keeps its own owner pointers and its FIsMst flag.
void TRailInfo::AssignTo(TRailInfo& Dest) const {
    Dest.FDATA = FDATA;
}

// Matches exact gauges only: 1435 gives 3.06, while 1067 and every unlisted gauge take the default
// 3.35.
double TRailInfo::GaugeToKimenA(int32_t Value) {
    switch (Value) {
    case 762:
        return 3.26;
    case 1372:
        return 2.67;
    case 1435:
        return 3.06;
    default:
        return 3.35;
    }
}

// FIsMst alone decides which owner is asked. With the flag set and no master, this throws even if
// FParentData is set.
TZimLimData& TRailInfo::RailLim() const {
    if (FIsMst && FParentMST)
        return FParentMST->RailLim();
    if (!FIsMst && FParentData)
        return FParentData->RailLim();
    throw EKelError("TRailInfo: 所有者が設定されていません");
}

// Fills each group of fields whose init bit is clear and leaves the other groups alone. The order
// of the groups matters, since later ones read what earlier ones set: the calculation mode is
// settled before the widening length is looked up by it, and the platform and per-side widening
// fields are derived from the general ones.
void TRailInfo::Convert(TZimLimData& ALimData) {
    TRailInfo_Rec& d = FDATA;
    auto clear = [&](uint32_t bit) { return !CheckInitField(bit); };
    if (clear(0x0001)) {
        d.TouchDist = 3.6;
        d.AutoCalcL = 1;
        d.AutoCalcC = 0;
        d.AutoCalcW = 0;
    }
    if (clear(0x0004))
        d.TouchCant = 2.95;
    if (clear(0x0002)) {
        switch (ALimData.RailType()) {
        case 3:
            d.CalcMode = RCM_SubG;
            break;
        case 4:
            d.CalcMode = RCM_SubM;
            break;
        case 5:
            d.CalcMode = RCM_SubH;
            break;
        default:
            d.CalcMode = RCM_Zim;
            break;
        }
    }
    if (clear(0x0010)) {
        d.CantPer = 100;
        d.CantTani = 0;
        d.CantRound = 0;
        d.HenCalcMode = 0;
        d.TrainL0 = 2.1;
        d.TrainL1 = 13.4;
        d.TrainL2 = 19.0;
        d.TrainB = 3.0;
        d.WideOutCant_ = 0;
        d.WideOutMinus = 0;
        d.WideLenStd = CalcModeRow(d.CalcMode).WideLen;
        d.WideShiftStd = 0;
        d.WideCantMode_ = WIDE_MODE1;
    }
    if (clear(0x0020)) {
        d.KimenA = GaugeToKimenA(d.Gauge);
        d.KimenTani = 0;
        d.KimenRound = 0;
    }
    // Must follow the 0x0010 group, which sets WIDE_MODE1 for all calculation modes; here the
    // subway modes are moved to WIDE_MODE2.
    if (clear(0x0040) && IsCalcModeSubway(d.CalcMode))
        d.WideCantMode_ = WIDE_MODE2;
    if (clear(0x0080)) {
        d.CantPrcMode = 1;
        d.K3DPlotFlg = 1;
    }
    if (clear(0x0200)) {
        d.WideInCant_ = 1;
        d.WLenMode = 0;
        d.WideCantFormula = 0;
        if (d.PF_UnderZi <= 0)
            d.PF_UnderZi = 34.5;
    }
    if (clear(0x0400)) {
        d.PF_ExtendedCHGLen_ = 0;
        d.PF_WideOutMinus = d.WideOutMinus;
        d.PF_ExtendCHGLenStd = d.WideLenStd;
    }
    // Copies the raw inner values to the outer side, so an unset 0 stays 0 here; for the two
    // widths, the getters PF_AboveWo and PF_UnderWo put in their defaults on first use.
    if (clear(0x0800)) {
        d.PF_AboveWo = d.PF_AboveWi;
        d.PF_UnderWo = d.PF_UnderWi;
        d.PF_UnderZo = d.PF_UnderZi;
        d.PF_R = 300;
    }
    // Splits the single widening mode into one per side, using a "none" value that matches the
    // mode. With WIDE_MODE1, WideInCant_ = 1 and WideOutCant_ = 0, the inner side gets WIDE_MODE1
    // and the outer side WIDE_NONE_W.
    if (clear(0x1000)) {
        const int32_t m = d.WideCantMode_;
        const int32_t none = m == WIDE_MODE2 ? WIDE_NONE_C : WIDE_NONE_W;
        d.WideCantModeI = d.WideInCant_ ? m : none;
        d.WideCantModeO = d.WideOutCant_ ? m : none;
        d.PF_WideCantModeI = m;
        d.PF_WideCantModeO = d.PF_ExtendedCHGLen_ ? WIDE_MODE2ex : m;
    }
    if (clear(0x2000))
        d.WideCantCoef = 2.95;
    if (clear(0x4000)) {
        d.KimenStdL = 2.75;
        d.KimenDuctStdL = 2.4;
    }
    if (clear(0x8000)) {
        d.Tro3DPlotFlg = 0;
        // Changes the limit set passed in, not this record.
        ALimData.InitTrolley();
    }
}

// Runs the stored gauge through SetGauge again, so a change of GaugeType takes effect at the next
// read.
int32_t TRailInfo::Gauge() {
    SetGauge(FDATA.Gauge);
    return FDATA.Gauge;
}

// Types 0 and 1 ignore v and force 1067 or 1435. Any other type keeps a positive v, so 762 stays
// 762, and turns zero or less into 1067.
void TRailInfo::SetGauge(int32_t v) {
    if (FDATA.GaugeType == 0)
        v = 1067;
    else if (FDATA.GaugeType == 1)
        v = 1435;
    else if (v <= 0)
        v = 1067;
    FDATA.Gauge = v;
}

std::string TRailInfo::CantStr() const {
    switch (FDATA.CantType) {
    case 0:
        return "内軌側";
    case 1:
        return "軌道中心";
    default:
        return "";
    }
}

int32_t TRailInfo::MaxDesignSpeed() {
    if (FDATA.MaxDesignSpeed == 0)
        FDATA.MaxDesignSpeed = 70;
    return FDATA.MaxDesignSpeed;
}

int32_t TRailInfo::MaxTrainSpeed() {
    if (FDATA.MaxTrainSpeed == 0)
        FDATA.MaxTrainSpeed = 70;
    return FDATA.MaxTrainSpeed;
}

// The track's term setting picks the speed: termZimC uses the train speed, anything else the
// design speed. Needs an owning track, so it throws for a record that has only a master.
int32_t TRailInfo::TclVm() {
    if (FParentData == nullptr)
        throw EKelError("TRailInfo.TclVm: 所有する軌道がありません");
    return FParentData->RailTcl().TclTerm() != termZimC ? MaxDesignSpeed() : MaxTrainSpeed();
}

double TRailInfo::CantA() {
    SetCantA(FDATA.CantA);
    return FDATA.CantA;
}

// A value up to 0.001 counts as unset and is replaced by gauge type; for other types it is the
// gauge over 127, so 762 gives 6.0. Gauge() repairs the gauge first, so the quotient is never
// zero. Once stored, the value no longer follows a change of gauge until it is set to zero again.
void TRailInfo::SetCantA(double v) {
    if (v <= 0.001) {
        if (FDATA.GaugeType == 0)
            v = 8.4;
        else if (FDATA.GaugeType == 1)
            v = 11.8;
        else
            v = Gauge() / 127.0;
    }
    FDATA.CantA = v;
}

double TRailInfo::CantPer() {
    if (FDATA.CantPer <= 0.001)
        FDATA.CantPer = 100;
    return FDATA.CantPer;
}

namespace {
int32_t RepairInt(int32_t& field, int32_t def) {
    if (field <= 0)
        field = def;
    return field;
}
} // namespace

// The four Hen_ getters take their default from the table row of the current calculation mode and
// store it. A later change of CalcMode therefore does not alter a value already filled in; passing
// zero or less to the setter takes the default of the mode then in force.
int32_t TRailInfo::Hen_Kib() {
    int32_t v = FDATA.Hen_Kib;
    RepairInt(v, CalcModeRow(FDATA.CalcMode).HenKib);
    FDATA.Hen_Kib = v;
    return v;
}
int32_t TRailInfo::Hen_Kit() {
    int32_t v = FDATA.Hen_Kit;
    RepairInt(v, CalcModeRow(FDATA.CalcMode).HenKit);
    FDATA.Hen_Kit = v;
    return v;
}
int32_t TRailInfo::Hen_Kob() {
    int32_t v = FDATA.Hen_Kob;
    RepairInt(v, CalcModeRow(FDATA.CalcMode).HenKob);
    FDATA.Hen_Kob = v;
    return v;
}
int32_t TRailInfo::Hen_Kot() {
    int32_t v = FDATA.Hen_Kot;
    RepairInt(v, CalcModeRow(FDATA.CalcMode).HenKot);
    FDATA.Hen_Kot = v;
    return v;
}
void TRailInfo::SetHen_Kib(int32_t v) {
    FDATA.Hen_Kib = v <= 0 ? CalcModeRow(FDATA.CalcMode).HenKib : v;
}
void TRailInfo::SetHen_Kit(int32_t v) {
    FDATA.Hen_Kit = v <= 0 ? CalcModeRow(FDATA.CalcMode).HenKit : v;
}
void TRailInfo::SetHen_Kob(int32_t v) {
    FDATA.Hen_Kob = v <= 0 ? CalcModeRow(FDATA.CalcMode).HenKob : v;
}
void TRailInfo::SetHen_Kot(int32_t v) {
    FDATA.Hen_Kot = v <= 0 ? CalcModeRow(FDATA.CalcMode).HenKot : v;
}

// RCM_Zim uses a constant and so needs no owner; in the other modes an unset value is fetched
// through RailLim(), which throws without one. A positive stored value is returned without asking
// the owner.
int32_t TRailInfo::Ken_HB() {
    if (FDATA.Ken_HB <= 0)
        FDATA.Ken_HB = FDATA.CalcMode == RCM_Zim ? 3156 : RailLim().GetKenHB();
    return FDATA.Ken_HB;
}
void TRailInfo::SetKen_HB(int32_t v) {
    FDATA.Ken_HB = v <= 0 ? RailLim().GetKenHB() : v;
}
int32_t TRailInfo::Ken_HT() {
    if (FDATA.Ken_HT <= 0)
        FDATA.Ken_HT = FDATA.CalcMode == RCM_Zim ? 5191 : RailLim().GetKenH3();
    return FDATA.Ken_HT;
}
void TRailInfo::SetKen_HT(int32_t v) {
    if (v <= 0)
        v = FDATA.CalcMode == RCM_Zim ? RailLim().GetKenHT() : RailLim().GetKenH3();
    FDATA.Ken_HT = v;
}
int32_t TRailInfo::Ken_HF() {
    if (FDATA.Ken_HF <= 0)
        FDATA.Ken_HF = RailLim().GetKenHF();
    return FDATA.Ken_HF;
}
void TRailInfo::SetKen_HF(int32_t v) {
    FDATA.Ken_HF = v <= 0 ? RailLim().GetKenHF() : v;
}
double TRailInfo::Ken_HPH() {
    if (FDATA.Ken_HPH <= 0)
        FDATA.Ken_HPH = RailLim().GetKenHPH();
    return FDATA.Ken_HPH;
}
void TRailInfo::SetKen_HPH(double v) {
    FDATA.Ken_HPH = v <= 0 ? RailLim().GetKenHPH() : v;
}
double TRailInfo::Ken_WA() {
    if (FDATA.Ken_WA <= 0)
        FDATA.Ken_WA = RailLim().GetKenWA();
    return FDATA.Ken_WA;
}
double TRailInfo::Ken_WB() {
    // The default depends on the gauge at the time of the first read and is then kept, even if the
    // gauge changes later.
    if (FDATA.Ken_WB <= 0)
        FDATA.Ken_WB = RailLim().GetKenWB(Gauge());
    return FDATA.Ken_WB;
}
double TRailInfo::Ken_WPB() {
    if (FDATA.Ken_WPB <= 0)
        FDATA.Ken_WPB = RailLim().GetKenWPB(Gauge());
    return FDATA.Ken_WPB;
}
void TRailInfo::SetKen_WPB(double v) {
    FDATA.Ken_WPB = v <= 0 ? RailLim().GetKenWPB(Gauge()) : v;
}

std::string TRailInfo::RoadClassStr() const {
    switch (FDATA.RoadClass) {
    case 0:
        return "1級線";
    case 1:
        return "2級線";
    case 2:
        return "3級線";
    case 3:
        return "4級線";
    default:
        return "";
    }
}

std::string TRailInfo::RailStr() const {
    switch (FDATA.RailKg) {
    case 0:
        return "37";
    case 1:
        return "40N";
    case 2:
        return "50N";
    case 3:
        return "60";
    default:
        return "";
    }
}

namespace {
// Returns false and leaves h untouched for a kind outside 0 to 3, which lets callers fall back to
// a height of their own.
bool RailHOfKind(int32_t kind, double& h) {
    switch (kind) {
    case 0:
        h = 122.24;
        return true;
    case 1:
        h = 140;
        return true;
    case 2:
        h = 153;
        return true;
    case 3:
        h = 174;
        return true;
    default:
        return false;
    }
}
} // namespace

// For a known kind the table height overwrites the stored one, so kind 3 always yields 174; only
// for other kinds does the stored height count.
double TRailInfo::RailH() {
    double h = 0;
    if (RailHOfKind(FDATA.RailKg, h))
        FDATA.RailH = h;
    return FDATA.RailH;
}

void TRailInfo::SetRailH(double v) {
    double h = 0;
    FDATA.RailH = RailHOfKind(FDATA.RailKg, h) ? h : v;
}

std::string TRailInfo::SleeperStr() const {
    switch (FDATA.SleeperType) {
    case 0:
        return "木";
    case 1:
        return "PC";
    default:
        return "";
    }
}

int32_t TRailInfo::PF_H() {
    if (FDATA.PF_H <= 0)
        FDATA.PF_H = 1100;
    return FDATA.PF_H;
}
// The value is held in the field PF_D.
int32_t TRailInfo::PF_W() {
    if (FDATA.PF_D <= 0)
        FDATA.PF_D = 1485;
    return FDATA.PF_D;
}
int32_t TRailInfo::PF_R() {
    if (FDATA.PF_R <= 0)
        FDATA.PF_R = 300;
    return FDATA.PF_R;
}
int32_t TRailInfo::PF_AboveWi() {
    if (FDATA.PF_AboveWi <= 0)
        FDATA.PF_AboveWi = 23100;
    return FDATA.PF_AboveWi;
}
int32_t TRailInfo::PF_AboveWo() {
    if (FDATA.PF_AboveWo <= 0)
        FDATA.PF_AboveWo = 23100;
    return FDATA.PF_AboveWo;
}
int32_t TRailInfo::PF_UnderWi() {
    if (FDATA.PF_UnderWi <= 0)
        FDATA.PF_UnderWi = 33450;
    return FDATA.PF_UnderWi;
}
int32_t TRailInfo::PF_UnderWo() {
    if (FDATA.PF_UnderWo <= 0)
        FDATA.PF_UnderWo = 33450;
    return FDATA.PF_UnderWo;
}
int32_t TRailInfo::KimenH() {
    if (FDATA.KimenH <= 0)
        FDATA.KimenH = 500;
    return FDATA.KimenH;
}
// Never returns less than 1, so it can be used as a step along the alignment.
int32_t TRailInfo::HeiPit() {
    if (FDATA.HeiPit <= 0)
        FDATA.HeiPit = 5;
    return FDATA.HeiPit;
}

std::string TRailInfo::KimenRefAra() const {
    // The length is bounded by the array size, since a loaded record need not contain a
    // terminating zero.
    const size_t n = strnlen(FDATA.KimenRefAra, sizeof(FDATA.KimenRefAra));
    return FromAnsi(std::string_view(FDATA.KimenRefAra, n));
}

void TRailInfo::SetKimenRefAra(const std::string& v) {
    char buf[sizeof(FDATA.KimenRefAra)];
    // Clears the whole buffer so that the bytes after a short name are zero in the record that is
    // saved.
    std::memset(buf, 0, sizeof(buf));
    StrPLCopyAnsi(buf, sizeof(buf), v, 259);
    std::memcpy(FDATA.KimenRefAra, buf, sizeof(buf));
}

double TRailInfo::TrainL0() {
    if (FDATA.TrainL0 <= 0.001)
        FDATA.TrainL0 = 2.1;
    return FDATA.TrainL0;
}
double TRailInfo::TrainL1() {
    if (FDATA.TrainL1 <= 0.001)
        FDATA.TrainL1 = 13.4;
    return FDATA.TrainL1;
}
double TRailInfo::TrainL2() {
    if (FDATA.TrainL2 <= 0.001)
        FDATA.TrainL2 = 19.0;
    return FDATA.TrainL2;
}
double TRailInfo::TrainB() {
    if (FDATA.TrainB <= 0.001)
        FDATA.TrainB = 3.0;
    return FDATA.TrainB;
}

// Turns the three automatic-calculation switches into the flag set type that ResetData takes; 0
// when all are off.
TResetDataTypes TRailInfo::AutoCalcTypes() const {
    TResetDataTypes t = 0;
    if (AutoCalcL())
        t |= RDT(rtAutoUpdate_L);
    if (AutoCalcC())
        t |= RDT(rtAutoUpdate_C);
    if (AutoCalcW())
        t |= RDT(rtAutoUpdate_W);
    return t;
}

// Mode 0 shows the first weight, mode 2 the second as an upper bound, mode 1 both. Weights 10 and
// 20 with unit "トン" in mode 1 give "10トン以上 20トン未満". Mode 1 needs just one non-zero weight, so 0
// and 20 still print "0トン以上"; otherwise the text is empty.
std::string FormatWeightRange(int Mode, const int32_t (&Weights)[2], const std::string& Unit) {
    const std::string t0 = std::to_string(Weights[0]) + Unit;
    const std::string t1 = std::to_string(Weights[1]) + Unit;
    switch (Mode) {
    case 0:
        return Weights[0] != 0 ? t0 : std::string();
    case 1:
        return (Weights[0] != 0 || Weights[1] != 0) ? t0 + "以上 " + t1 + "未満" : std::string();
    case 2:
        return Weights[1] != 0 ? t1 + "未満" : std::string();
    default:
        return std::string();
    }
}

std::string TRailInfo::DesignTractionWeightText() const {
    int32_t w[2];
    // Copied into a plain two-element array because FormatWeightRange takes exactly that type by
    // reference.
    std::memcpy(w, FDATA.DesignTractionWeight, sizeof(w));
    return FormatWeightRange(FDATA.DesignTractionWeightMode, w, "トン");
}

std::string TRailInfo::DesignPassingWeightText() const {
    int32_t w[2];
    std::memcpy(w, FDATA.DesignPassingWeight, sizeof(w));
    return FormatWeightRange(FDATA.DesignPassingWeightMode, w, "百万トン/年");
}

} // namespace kel
