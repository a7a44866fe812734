#include "engine/rail/ZimTcl.h"

#include "core/base/FileCache.h"
#include "core/values/ToleranceMath.h"
#include "engine/rail/RailCalc.h"
#include "engine/rail/ZimLim.h"
#include "engine/rail/internal/RailIO.h"
#include "engine/rail/internal/ZimMstListImpl.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

const double kPresetA[3][6] = {
    {1.0, 0.8, 0.6, 0.6, 0.4, 0.4},
    {0.01, 0.01, 0.008, 0.008, 0.007, 0.007},
    {0.009, 0.009, 0.009, 0.009, 0.009, 0.007},
};
const double kPresetB[3][6] = {
    {1.0, 0.8, 0.6, 0.6, 0.4, 0.4},
    {0.01, 0.01, 0.008, 0.008, 0.007, 0.005},
    {0.009, 0.009, 0.009, 0.009, 0.009, 0.005},
};
const double kMode2Default[3][6] = {
    {800, 600, 400, 600, 400, 300},
    {6.0, 6.0, 5.25, 6.0, 5.25, 5.25},
    {6.75, 6.75, 6.75, 6.75, 6.75, 5.25},
};

// Display names of the two default rule sets.
const char* const kDefaultNames[2] = {"標準(在来線)", "標準(ゲージ係数付)"};

constexpr int64_t kEntryMinBytes = 4 + static_cast<int64_t>(sizeof(TZimTclData_Rec));

// Into a table of a packed record, which may not be aligned.
void CopyTable(void* dst, const double (&src)[3][6]) {
    std::memcpy(dst, src, sizeof(src));
}

// At most three decimals, trailing zeros removed, ".0" when no point is left.
std::string CoefText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), RoundDigits(v, 3), std::chars_format::fixed, 3);
    std::string s(buf, r.ptr);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s.find('.') == std::string::npos)
        s += ".0";
    return s;
}

} // namespace

TZimTclData::TZimTclData() {
    Clear();
}

void TZimTclData::Clear() {
    std::memset(&FDATA, 0, sizeof(FDATA));
}

void TZimTclData::InitData(const std::string& S, int nIndex) {
    Clear();
    FName = S.empty() ? std::string("新規") : S;
    FDATA.IsGateK = 0;
    FDATA.GaugeK[0] = 1.0;
    FDATA.GaugeK[1] = 0.75;
    FDATA.GaugeK[2] = 1.0;
    FDATA.TaniMode = 1;
    FDATA.RoundMode = 0;
    CopyTable(FDATA.TclK_Mode1, kPresetA);
    CopyTable(FDATA.TclK_Mode2, kMode2Default);
    switch (nIndex) {
    case 1:
        CopyTable(FDATA.TclK_Mode1, kPresetB);
        FDATA.IsGateK = 1;
        FDATA.TermIdx = 0;
        FDATA.TblMode = 0;
        FDATA.CantUnit = 0;
        break;
    case 2:
        FDATA.TermIdx = 1;
        FDATA.TblMode = 1;
        FDATA.CantUnit = 1;
        break;
    default:
        FDATA.TermIdx = 1;
        FDATA.TblMode = 0;
        FDATA.CantUnit = 0;
        break;
    }
}

void TZimTclData::Assign(const TZimTclData& Src) {
    FName = Src.FName;
    FDATA = Src.FDATA;
}

void TZimTclData::LoadFromStream(TStream& S) {
    std::string name = ReadString(S);
    TZimTclData_Rec rec;
    rail::ReadRec(S, rec);
    if ((rec.InitFlags & 1) == 0)
        rec.TermIdx = rec.IsGateK ? 0 : 1;
    if ((rec.InitFlags & 2) == 0) {
        rec.TblMode = 0;
        rec.CantUnit = 0;
        CopyTable(rec.TclK_Mode2, kMode2Default);
    }
    rec.InitFlags = 3;
    FName = std::move(name);
    FDATA = rec;
}

void TZimTclData::SaveToStream(TStream& S) {
    FDATA.InitFlags = 3;
    std::memset(FDATA.Reserved, 0, sizeof(FDATA.Reserved));
    WriteString(S, FName);
    rail::WriteRec(S, FDATA);
}

std::string TZimTclData::GetTclTermStr(int Idx) const {
    if (TclTerm() == termZimNC)
        return Idx == tiVm ? "設計最高速度" : "最高列車速度";
    return Idx == tiVm ? "最高列車速度" : "計画速度";
}

double TZimTclData::GetCalcTclK_Mode1(int nIndex, double V, bool Flg) const {
    int col = 3;
    if (Flg)
        col = 5;
    else if (V > 110)
        col = 0;
    else if (V > 90)
        col = 1;
    else if (V > 70)
        col = 2;
    return FDATA.TclK_Mode1[Row(nIndex)][col];
}

double TZimTclData::GetCalcTclK_Mode2(int nIndex, double V, bool Flg) const {
    int col = 2;
    if (V > 100)
        col = 0;
    else if (V >= 76)
        col = 1;
    if (Flg)
        col += 3;
    return FDATA.TclK_Mode2[Row(nIndex)][col];
}

double TZimTclData::GetCalcTclK(int nIndex, double V, bool Flg) const {
    return FDATA.TblMode == 1 ? GetCalcTclK_Mode2(nIndex, V, Flg) : GetCalcTclK_Mode1(nIndex, V, Flg);
}

double TZimTclData::GetCalcGaugeK(int32_t Gauge) const {
    if (Gauge == 1067)
        return FDATA.GaugeK[0];
    if (Gauge == 1435)
        return FDATA.GaugeK[1];
    return FDATA.GaugeK[2];
}

double TZimTclData::GetGaugeK(int nIndex) const {
    rail::CheckIndex(nIndex, 3);
    return std::fabs(FDATA.GaugeK[nIndex]);
}
void TZimTclData::SetGaugeK(int nIndex, double Value) {
    rail::CheckIndex(nIndex, 3);
    FDATA.GaugeK[nIndex] = std::fabs(Value);
}

double TZimTclData::GetHyoTclK(int nIndex1, int nIndex2) const {
    rail::CheckIndex(nIndex1, 3);
    rail::CheckIndex(nIndex2, 6);
    return std::fabs(FDATA.TblMode == 1 ? FDATA.TclK_Mode2[nIndex1][nIndex2]
                                        : FDATA.TclK_Mode1[nIndex1][nIndex2]);
}
void TZimTclData::SetHyoTclK(int nIndex1, int nIndex2, double Value) {
    rail::CheckIndex(nIndex1, 3);
    rail::CheckIndex(nIndex2, 6);
    if (FDATA.TblMode == 1)
        FDATA.TclK_Mode2[nIndex1][nIndex2] = std::fabs(Value);
    else
        FDATA.TclK_Mode1[nIndex1][nIndex2] = std::fabs(Value);
}

int32_t TZimTclData::GetTcl(int nIndex, int32_t LnSpd, int32_t C, int32_t Cd, int32_t V, int32_t Gauge,
                            bool Flg) const {
    int64_t p = 0;
    switch (nIndex) {
    case 0:
        p = C;
        break;
    case 1:
        p = static_cast<int64_t>(C) * V;
        break;
    default:
        p = static_cast<int64_t>(Cd) * V;
        break;
    }
    double a = static_cast<double>(p);
    if (FDATA.CantUnit == 1)
        a /= 1000.0;
    if (FDATA.IsGateK)
        a *= GetCalcGaugeK(Gauge);
    a *= GetCalcTclK(nIndex, LnSpd, Flg);
    a = RoundDigits(a, 1);
    return RoundRailValue(a, FDATA.TaniMode, FDATA.RoundMode);
}

std::string TZimTclData::GetNameTcl(int nIndex) {
    switch (nIndex) {
    case 0:
        return "L1";
    case 1:
        return "L2";
    default:
        return "L3";
    }
}

std::string TZimTclData::GetNameCalcTcl(int nIndex) const {
    const bool k = FDATA.IsGateK != 0;
    switch (nIndex) {
    case 0:
        return "C";
    case 1:
        return k ? "CKV" : "CV";
    default:
        return k ? "CdKV" : "CdV";
    }
}

std::string TZimTclData::GetNameHyo(int nIndex1, int nIndex2) const {
    std::string s = CoefText(GetHyoTclK(nIndex1, nIndex2)) + GetNameCalcTcl(nIndex1);
    if (FDATA.TblMode != 1 && nIndex2 == 4)
        s = "(" + s + ")";
    return s;
}

// ---------------------------------------------------------------------------

template class TZimMstList<TZimTclMst, TZimTclData, TZimTclMst_Rec>;

TZimTclMst::TZimTclMst() : TZimMstList(101) {
    DefMakeData();
}

void TZimTclMst::DefMakeData() {
    Clear();
    for (int i = 0; i < 2; ++i) {
        Add();
        Last().InitData(kDefaultNames[i], i);
    }
    FDATA.CurIndex = 1;
}

int TZimTclMst::Add() {
    FList.push_back(std::make_unique<TZimTclData>());
    return Count() - 1;
}

void TZimTclMst::Insert(int nIndex) {
    InsertItem(nIndex, [] { return std::make_unique<TZimTclData>(); });
}

std::string TZimTclMst::MstFileName() {
    return GetMasterFolder() + "KelRWL.MST";
}

void TZimTclMst::LoadFromStream(TStream& S) {
    uint32_t ver = 0;
    ReadValue(S, ver);
    if (ver / 100 > 1)
        throw EKelError(kZimMstVersionError);
    TZimTclMst_Rec rec;
    rail::ReadRec(S, rec);
    const int32_t n = rail::ReadCount(S, kEntryMinBytes);
    TakeOver(rec, ReadEntries(n, [&](TZimTclData& d) { d.LoadFromStream(S); }));
    FVER = 101;
}

void TZimTclMst::SaveToStream(TStream& S) {
    FVER = 101;
    WriteValue(S, FVER);
    WriteHead(S);
    for (auto& p : FList)
        p->SaveToStream(S);
}

} // namespace kel
