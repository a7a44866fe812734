#pragma once
// The transition item of a width block (extension item 2): the head with the
// route's template section, the widening part (widening of the lanes on
// curves) and the cross-fall part (superelevation run-offs), their stream
// form, the curve analyses of the alignment and their execution into the
// width and cross-fall rows of the block.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/roaddata/AraData.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/OfkMstBlock2.h"
#include "engine/section/SlpData.h"
#include "engine/section/WRExtData.h"

namespace kel {

class TStream;
class TOfkData;
class TTeskWR60DATA;

// Trace texts of the transitions (the debug output).
void TransitionDebugOut(const std::string& Text);

// Index of a road class code in the class list (0 when none matches).
int RoadClassIndex(int Code);
// Width-master kind of a builder attribute.
int SectKindToAwrtp(int nAttr);

class TTeskWR60Base {
public:
    virtual ~TTeskWR60Base() = default;
    virtual void Clear() = 0;
    virtual void SaveToStream(TStream& S) = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    void Assign(TTeskWR60Base& Source);
};

// Run-off length by widening amount.
struct TTeskWR33DATA {
    std::int32_t nn = 0;
    std::int32_t Rate = 0;
    std::vector<double> dKfk;
    std::vector<double> LenCalc;
    std::vector<double> Len;
    std::vector<double> LenRate;

    void InitData(int KmhIdx);
    // A negative index means every row.
    void CalcLenCalc(int i);
    void CalcLen(int i);
    void CalcRate(int i);
    double CalcDDtoLen(double dd) const;
    bool isSameData(const TTeskWR33DATA& Other) const;
    void Assign(const TTeskWR33DATA& Source);
    void SaveToStream(TStream& S) const;
    // The four arrays must hold nn rows each (EReadError otherwise).
    void LoadFromStream(TStream& S);
};

class TTeskWR61Head : public TTeskWR60Base {
public:
    TTeskWR61Head() { Clear(); }
    void Clear() override;
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;

    double DefSLP() const { return FDefSLP; }
    void SetDefSLP(double v);
    void InitData(int aRsFlg, int aRType, int aKmhIdx);
    void InitMstData();
    void SetRsFlgToMstData();
    bool execute(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkIdx);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

    double FDefSLP = 2;
    std::uint8_t FrsFlg = 0;
    std::uint8_t FrType = 0;
    std::int32_t FKmhIdx = 0;
    std::int32_t FOPT1 = 0;
    std::int32_t FOPT2 = 0;
    std::int32_t FOPT3 = 0;
    std::int32_t FOPT4 = 0;
    std::int32_t PageIndex = 1;
    TMASetupCustomInfo CustomInfo{};
    TOfkMstBlock2 MstData;
};

// Element and pattern kinds of the analyses (the alignment's TCurveX).
using TCurveX = TARAData::TCurveX;

struct TAnalysisFukuData2 {
    std::array<std::int32_t, 3> SyuNo{-1, -1, -1};
    std::array<std::uint8_t, 3> KKFlg{};
    double RR = 0;
    std::array<std::vector<double>, 2> RRx;
    std::array<std::vector<double>, 2> FDD;
    std::array<std::vector<bool>, 2> DDF;
    std::array<std::vector<double>, 2> DDIn;
    std::array<double, 2> FDDSum{};
    double FShift = 0;
    double FSSLL[2][2] = {};
    bool SSLLF[2][2] = {};
    double SSLLIn[2][2] = {};
    std::uint8_t KKFlgB = 0;
    std::array<std::int32_t, 3> isNose{};

    double DD(int s, int j) const;
    double SSLL(int s, int k) const { return SSLLF[s][k] ? SSLLIn[s][k] : FSSLL[s][k]; }
    std::string KKFlg_ToString() const;
};

struct TAnalysisFukuMain2 {
    std::array<std::int32_t, 2> FkCount{};
    std::array<std::vector<std::int32_t>, 2> FkNo;
    std::array<std::vector<std::string>, 2> Name;
    std::vector<TAnalysisFukuData2> Data;

    std::string Data_ToString() const;
    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
};

class TTeskWR62Data : public TTeskWR60Base {
public:
    TTeskWR62Data() { Clear(); }
    void Clear() override;
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;

    void InitData(const TTeskWR61Head& Head);
    bool CreateAnalysisFuku(TTeskWR61Head& Head, TARAData& AraData);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double, double) {}
    void RestrainNoseSectionFuku(TTeskWR60DATA& MainData);
    bool execute(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkNo);
    void ClearNoseSectionFuku(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkNo);
    // The run-off length for a change of widening d.
    double RunoffLength(double d) const;

    bool Enbled = true;
    TWidthData WidthData;
    std::int32_t LastSelectID = 0;
    std::string LastSelectText;
    std::int32_t Syasen1 = 0;
    bool ExOpt1 = false, ExOpt2 = false, ExOpt3 = false, ExOpt4 = false;
    std::int32_t FSFlg1 = 0;
    double FRinL1 = 8.0, FRinL2 = 2.0;
    bool FRinOpt1 = true, FRinOpt2 = true;
    std::int32_t FSFlg2 = 0;
    std::int32_t FSFlg3 = 1;
    double FSLen = 0;
    TTeskWR33DATA FSLenTabel;
    bool FRinOpt3 = false, FRinOpt4 = false;
    std::int32_t PageIndex = 0;
    TAnalysisFukuMain2 AnalysisFukuList2;
};

class TTeskWR63Data : public TTeskWR60Base {
public:
    enum TSlpFlgB : std::uint8_t { SlpYama = 0, SlpRUp = 1, SlpRDown = 2, SlpXXX = 3 };

    struct TAnalysisSlpData2 {
        std::array<std::int32_t, 3> SyuNo{-1, -1, -1};
        std::array<std::uint8_t, 3> KKFlg{};
        double RR = 0;
        std::uint8_t KKFlgB = 0;
        std::uint8_t FSlpFlgB = 0;
        std::uint8_t SlpFlgBIN = 0;
        double FSlp = 0;
        bool SlpF = false;
        double FSlpIn = 0;
        double FSlpLen[2] = {};
        bool SlpLenF[2] = {};
        double SlpLenIN[2] = {};
        double FSlpLs2[2] = {};
        std::array<std::int32_t, 3> isNose{};
        double SlpDef = 0;

        double Slp() const;
        int SlpFlgB() const;
        double SlpLen(int pos) const;
        std::array<double, 2> SlpLR() const;
        std::string GetSlpFlgText() const;
        double GetFlatLen(int pos) const;
    };

    TTeskWR63Data();
    void Clear() override;
    // One framed block.
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;

    // A class byte outside the class list keeps the table in use.
    void InitData(int rsFlg, int akmhIdx);
    bool CreateAnalysisList(TTeskWR60DATA& MainData, TARAData& AraData);
    void RestrainNoseSectionSlp(TTeskWR60DATA& MainData);
    bool execute(TTeskWR60DATA& MainData, TOfkData& OfkData, int BlkNo);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double, double) {}
    // The run-off length for a change of Delta percent.
    double RunoffLength(double Delta, const TTeskWR62Data& Fuku) const;

    bool FEnbled = true;
    std::int32_t FPageIndex = 0;
    TSlpData SlpData;
    std::int32_t LastSelectID = 0;
    std::string LastSelectText;
    std::int32_t SlpOpt1 = 0, SlpOpt2 = 1, SlpOpr3 = 0, SlpOPt3 = 0, SlpOpt4 = 0;
    bool SlpOPTAxA = true, SlpOPTRxR = true;
    std::int32_t FSFlg1 = 0;
    bool bSmooth3 = false, bSmooth4 = false;
    double dSmooth4 = 0;
    bool bSmooth7 = false, bSmooth8 = false, bSmooth9 = false;
    std::array<double, 2> dSmooth9{};
    std::int32_t FSFlg2 = 0;
    double bSmoothLen = 0;
    double bRate1 = 0;
    TTeskWR36DATA SLenTabel;
    std::vector<TAnalysisSlpData2> AnalysisSlpList2;
};

class TTeskWR60DATA : public TWRExtData {
public:
    TTeskWR60DATA();
    void Clear() override;
    std::uint32_t DataID() const override { return 2; }
    void SaveToStream(TStream& S) override;
    // A newer or damaged payload shows its message through the notice
    // handler and leaves the item marked as not loaded.
    void LoadFromStream(TStream& S) override;
    bool Loaded() const override { return FLoaded; }
    void ReverseSta(double ssta, double esta) override;
    void ShiftSta(double OldSta, double NewSta) override;

    void InitData(int aRsFlg, int aRType, int aKmhIdx);
    void Assign(TMAInputInfo& Source);
    using TWRExtData::Assign;
    // Never raises; always true.
    bool execute(TOfkData& OfkData, int BlkIdx);

    bool GetIsNose(int se) const { return FIsNose[se & 1]; }
    double GetNpSta(int se) const { return FNpSta[se & 1]; }
    double GetNpSlp(int se) const { return FNpSlp[se & 1]; }
    void SetNoseData(int se, bool IsNosePnt, double dSta, double dSlp);

    bool FEnbled = false;
    std::int32_t FPageIndex = 0;
    TTeskWR61Head FHead;
    TTeskWR62Data FFUKUData;
    TTeskWR63Data FSlpData;
    TARAData* FAraData = nullptr; // borrowed
    bool FIsNose[2] = {false, false};
    double FNpSta[2] = {0, 0};
    double FNpSlp[2] = {0, 0};

private:
    bool FLoaded = true;
};

} // namespace kel
