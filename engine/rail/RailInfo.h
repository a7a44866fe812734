#pragma once
// The rail information of a track (or of an entry of the dimension master):
// the raw 1132-byte record with properties that supply defaults for unset
// values (writing the repaired value back into the record), fetch the
// clearance dimensions from the owner's clearance-limit set, and the
// conversion that fills the field groups older data lacks (InitFieldFlg has
// one bit per group; every save sets all sixteen).
#include "core/base/Stream.h"
#include "engine/rail/ZimConst.h"

#include <string>

namespace kel {

class TRailData;
class TZimDMSTData;
class TZimLimData;

class TRailInfo {
public:
    TRailInfo() { InitData(); }

    void InitData() { FDATA.InitData(); }
    void Clear() { FDATA.Clear(); }
    void SetParent(TRailData* AParentData) {
        FParentData = AParentData;
        FParentMST = nullptr;
        FIsMst = false;
    }
    void SetParentMst(TZimDMSTData* AParentData) {
        FParentMST = AParentData;
        FParentData = nullptr;
        FIsMst = true;
    }
    // Clears, then reads exactly the record's bytes.
    void LoadFromStream(TStream& S);
    // Zeroes the reserved tail, sets every InitFieldFlg bit, writes the record.
    void SaveToStream(TStream& S);
    bool CheckInitField(uint32_t MaskData) const { return (FDATA.InitFieldFlg & MaskData) != 0; }
    void UpdateInitField() { FDATA.InitFieldFlg = 0xFFFF; }
    void Convert(TZimLimData& ALimData);
    // Copies the record; the owner link of Dest stays its own.
    void AssignTo(TRailInfo& Dest) const;

    static double GaugeToKimenA(int32_t Value);

    TRailInfo_Rec& Rec() { return FDATA; }
    const TRailInfo_Rec& Rec() const { return FDATA; }

    int32_t GaugeType() const { return FDATA.GaugeType; }
    void SetGaugeType(int32_t v) { FDATA.GaugeType = v; }
    int32_t Gauge();
    void SetGauge(int32_t v);
    int32_t CantType() const { return FDATA.CantType; }
    void SetCantType(int32_t v) { FDATA.CantType = v; }
    std::string CantStr() const;
    int32_t CalcMode() const { return FDATA.CalcMode; }
    void SetCalcMode(int32_t v) { FDATA.CalcMode = v; }
    int32_t MaxDesignSpeed();
    void SetMaxDesignSpeed(int32_t v) { FDATA.MaxDesignSpeed = v <= 0 ? 70 : v; }
    int32_t MaxTrainSpeed();
    void SetMaxTrainSpeed(int32_t v) { FDATA.MaxTrainSpeed = v <= 0 ? 70 : v; }
    int32_t TclVm();
    double CantA();
    void SetCantA(double v);
    double CantPer();
    void SetCantPer(double v) { FDATA.CantPer = v <= 0.001 ? 100 : v; }
    int32_t CantRound() const { return FDATA.CantRound; }
    void SetCantRound(int32_t v) { FDATA.CantRound = v; }
    int32_t CantTani() const { return FDATA.CantTani; }
    void SetCantTani(int32_t v) { FDATA.CantTani = v; }
    uint8_t CeMode() const { return FDATA.CeMode; }
    void SetCeMode(uint8_t v) { FDATA.CeMode = v; }
    uint8_t CantPrcMode() const { return FDATA.CantPrcMode; }
    void SetCantPrcMode(uint8_t v) { FDATA.CantPrcMode = v; }
    int32_t HenCalcMode() const { return FDATA.HenCalcMode; }
    void SetHenCalcMode(int32_t v) { FDATA.HenCalcMode = v; }
    bool CantHoldCenter() const { return FDATA.CantHoldCenter != 0; }
    void SetCantHoldCenter(bool v) { FDATA.CantHoldCenter = v ? 1 : 0; }

    int32_t Hen_Kib();
    int32_t Hen_Kit();
    int32_t Hen_Kob();
    int32_t Hen_Kot();
    void SetHen_Kib(int32_t v);
    void SetHen_Kit(int32_t v);
    void SetHen_Kob(int32_t v);
    void SetHen_Kot(int32_t v);
    int32_t Ken_HB();
    void SetKen_HB(int32_t v);
    int32_t Ken_HT();
    void SetKen_HT(int32_t v);
    int32_t Ken_HF();
    void SetKen_HF(int32_t v);
    double Ken_HPH();
    void SetKen_HPH(double v);
    double Ken_WA();
    void SetKen_WA(double v) { FDATA.Ken_WA = v < 0 ? 0 : v; }
    double Ken_WB();
    void SetKen_WB(double v) { FDATA.Ken_WB = v < 0 ? 0 : v; }
    double Ken_WPB();
    void SetKen_WPB(double v);

    int32_t RoadClass() const { return FDATA.RoadClass; }
    std::string RoadClassStr() const;
    int32_t RailKg() const { return FDATA.RailKg; }
    void SetRailKg(int32_t v) { FDATA.RailKg = v; }
    std::string RailStr() const;
    double RailH();
    void SetRailH(double v);
    std::string SleeperStr() const;
    int32_t SleeperH() const { return FDATA.SleeperH; }
    void SetSleeperH(int32_t v) { FDATA.SleeperH = v <= 0 ? 140 : v; }

    int32_t PF_H();
    void SetPF_H(int32_t v) { FDATA.PF_H = v <= 0 ? 1100 : v; }
    int32_t PF_W();
    void SetPF_W(int32_t v) { FDATA.PF_D = v <= 0 ? 1485 : v; }
    int32_t PF_R();
    void SetPF_R(int32_t v) { FDATA.PF_R = v <= 0 ? 300 : v; }
    int32_t PF_AboveWi();
    int32_t PF_AboveWo();
    int32_t PF_UnderWi();
    int32_t PF_UnderWo();
    void SetPF_AboveWi(int32_t v) { FDATA.PF_AboveWi = v <= 0 ? 23100 : v; }
    void SetPF_AboveWo(int32_t v) { FDATA.PF_AboveWo = v <= 0 ? 23100 : v; }
    void SetPF_UnderWi(int32_t v) { FDATA.PF_UnderWi = v <= 0 ? 33450 : v; }
    void SetPF_UnderWo(int32_t v) { FDATA.PF_UnderWo = v <= 0 ? 33450 : v; }
    double PF_UnderZi() const { return FDATA.PF_UnderZi; }
    double PF_UnderZo() const { return FDATA.PF_UnderZo; }
    void SetPF_UnderZi(double v) { FDATA.PF_UnderZi = v < 0 ? -v : v; }
    void SetPF_UnderZo(double v) { FDATA.PF_UnderZo = v < 0 ? -v : v; }
    double PF_Pit() const { return 5.0; }
    void SetPF_Pit(double) { FDATA.PF_Pit = 5.0; }
    double PF_ExtendCHGLenStd() const { return FDATA.PF_ExtendCHGLenStd; }
    void SetPF_ExtendCHGLenStd(double v) { FDATA.PF_ExtendCHGLenStd = v; }
    bool PF_WideOutMinus() const { return FDATA.PF_WideOutMinus != 0; }
    void SetPF_WideOutMinus(bool v) { FDATA.PF_WideOutMinus = v ? 1 : 0; }

    int32_t KimenH();
    void SetKimenH(int32_t v) { FDATA.KimenH = v <= 0 ? 500 : v; }
    int32_t HeiPit();
    void SetHeiPit(int32_t v) { FDATA.HeiPit = v <= 0 ? 5 : v; }
    double KimenA() const { return FDATA.KimenA; }
    void SetKimenA(double v) { FDATA.KimenA = v; }
    int32_t KimenTani() const { return FDATA.KimenTani; }
    void SetKimenTani(int32_t v) { FDATA.KimenTani = v; }
    int32_t KimenRound() const { return FDATA.KimenRound; }
    void SetKimenRound(int32_t v) { FDATA.KimenRound = v; }
    std::string KimenRefAra() const;
    void SetKimenRefAra(const std::string& v);

    double TrainL0();
    double TrainL1();
    double TrainL2();
    double TrainB();
    void SetTrainL0(double v) { FDATA.TrainL0 = v <= 0.001 ? 2.1 : v; }
    void SetTrainL1(double v) { FDATA.TrainL1 = v <= 0.001 ? 13.4 : v; }
    void SetTrainL2(double v) { FDATA.TrainL2 = v <= 0.001 ? 19.0 : v; }
    void SetTrainB(double v) { FDATA.TrainB = v <= 0.001 ? 3.0 : v; }

    double WideLenStd() const { return FDATA.WideLenStd; }
    void SetWideLenStd(double v) { FDATA.WideLenStd = v; }
    double WideShiftStd() const { return FDATA.WideShiftStd; }
    void SetWideShiftStd(double v) { FDATA.WideShiftStd = v; }
    bool WideOutMinus() const { return FDATA.WideOutMinus != 0; }
    void SetWideOutMinus(bool v) { FDATA.WideOutMinus = v ? 1 : 0; }
    bool WLenMode() const { return FDATA.WLenMode != 0; }
    void SetWLenMode(bool v) { FDATA.WLenMode = v ? 1 : 0; }
    int32_t WideCantFormula() const {
        return FDATA.WideCantFormula == 1 || FDATA.WideCantFormula == 2 ? FDATA.WideCantFormula : 0;
    }
    void SetWideCantFormula(int32_t v) {
        FDATA.WideCantFormula = (v == 1 || v == 2) ? static_cast<uint8_t>(v) : 0;
    }
    double WideCantCoef() const { return FDATA.WideCantCoef; }
    void SetWideCantCoef(double v) { FDATA.WideCantCoef = v < 0 ? 0 : v; }
    int32_t WideCantModeI() const { return FDATA.WideCantModeI; }
    int32_t WideCantModeO() const { return FDATA.WideCantModeO; }
    int32_t PF_WideCantModeI() const { return FDATA.PF_WideCantModeI; }
    int32_t PF_WideCantModeO() const { return FDATA.PF_WideCantModeO; }
    void SetWideCantModeI(int32_t v) { FDATA.WideCantModeI = v; }
    void SetWideCantModeO(int32_t v) { FDATA.WideCantModeO = v; }
    void SetPF_WideCantModeI(int32_t v) { FDATA.PF_WideCantModeI = v; }
    void SetPF_WideCantModeO(int32_t v) { FDATA.PF_WideCantModeO = v; }
    bool EnabledWideShift() const { return true; }

    double TouchDist() const { return FDATA.TouchDist; }
    bool AutoCalcL() const { return FDATA.AutoCalcL != 0; }
    bool AutoCalcC() const { return FDATA.AutoCalcC != 0; }
    bool AutoCalcW() const { return FDATA.AutoCalcW != 0; }
    void SetAutoCalcL(bool v) { FDATA.AutoCalcL = v ? 1 : 0; }
    void SetAutoCalcC(bool v) { FDATA.AutoCalcC = v ? 1 : 0; }
    void SetAutoCalcW(bool v) { FDATA.AutoCalcW = v ? 1 : 0; }
    TResetDataTypes AutoCalcTypes() const;

    std::string DesignTractionWeightText() const;
    std::string DesignPassingWeightText() const;
    bool K3DPlotFlg() const { return FDATA.K3DPlotFlg != 0; }
    bool Tro3DPlotFlg() const { return FDATA.Tro3DPlotFlg != 0; }
    uint32_t InitFieldFlg() const { return FDATA.InitFieldFlg; }

    // The owner's clearance-limit set; EKelError without an owner.
    TZimLimData& RailLim() const;

private:
    TRailInfo_Rec FDATA{};
    TRailData* FParentData = nullptr;
    TZimDMSTData* FParentMST = nullptr;
    bool FIsMst = false;
};

// "%d%s" texts of a weight range by its mode (0 single, 1 range, 2 upper bound).
std::string FormatWeightRange(int Mode, const int32_t (&Weights)[2], const std::string& Unit);

} // namespace kel
