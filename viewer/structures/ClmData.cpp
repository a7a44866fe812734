#include "viewer/structures/ClmData.h"
#include "viewer/structures/StructFiles.h"

#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace kel {

namespace {

constexpr int kDataReserve = 254;
constexpr int kDimReserve = 255;
constexpr std::int64_t kSetBytes = static_cast<std::int64_t>(sizeof(TCLMDim_Rec)) + kDimReserve;

void WriteZeros(TStream& S, int n) {
    static const std::uint8_t zeros[256] = {};
    S.WriteBuffer(zeros, n);
}

void SkipBytes(TStream& S, int n) {
    std::uint8_t buf[256];
    S.ReadBuffer(buf, n);
}

// Corner-cut defaults by road-class index: W1 left/right for sub-class 0,
// then for sub-class 1; H1, W2, H2 for sub-class 0 and 1.
struct TCornerDefaults {
    double W1[2][2];
    double H1[2], W2[2], H2[2];
};

const TCornerDefaults& CornerDefaults(int idx) {
    static const TCornerDefaults t01{{{1.0, 1.0}, {0.5, 0.5}}, {0.7, 0.2}, {1.0, 0.5}, {0.7, 0.2}};
    static const TCornerDefaults t25{{{0.75, 0.75}, {0.5, 0.5}}, {0.7, 0.2}, {0.75, 0.5}, {0.7, 0.2}};
    static const TCornerDefaults t614{{{0.5, 0.5}, {0.5, 0.5}}, {0.7, 0.2}, {0.5, 0.5}, {0.7, 0.2}};
    static const TCornerDefaults t15{{{1.0, 1.0}, {1.0, 1.0}}, {0.7, 0.7}, {0.75, 0.75}, {0.7, 0.2}};
    static const TCornerDefaults t1617{{{1.0, 0.75}, {1.0, 0.75}}, {0.7, 0.7}, {0.75, 0.75}, {0.7, 0.2}};
    static const TCornerDefaults t18{{{1.0, 0.5}, {1.0, 0.5}}, {0.7, 0.7}, {0.5, 0.5}, {0.7, 0.2}};
    if (idx <= 1)
        return t01;
    if (idx <= 5)
        return t25;
    if (idx <= 14)
        return t614;
    if (idx == 15)
        return t15;
    if (idx <= 17)
        return t1617;
    return t18;
}

} // namespace

// Dimension sets ---------------------------------------------------------

void TCLMDim::Clear() {
    std::memset(&FDATA, 0, sizeof FDATA);
}

double TCLMDim::Get(const void* pair, int i) {
    if (i != 0 && i != 1)
        return 0.0;
    double v;
    std::memcpy(&v, static_cast<const char*>(pair) + i * sizeof(double), sizeof v);
    return std::fabs(v);
}

void TCLMDim::Set(void* pair, int i, double v) {
    if (i != 0 && i != 1)
        return;
    const double a = std::fabs(v);
    std::memcpy(static_cast<char*>(pair) + i * sizeof(double), &a, sizeof a);
}

void TCLMDim::InitData(int ASyubetu, int ASyuSub) {
    Clear();
    const int sub = ASyuSub != 0 ? 1 : 0;
    const int idx = ASyubetu >= 0 && ASyubetu <= 18 ? ASyubetu : 0;
    const TCornerDefaults& d = CornerDefaults(idx);
    FDATA.dHeight = sub == 0 ? 4.8 : 3.0;
    FDATA.dSlope = 2.0;
    FDATA.bOverLay = 0;
    FDATA.dOverLayS = 0.2;
    FDATA.dOverLayR = 0.05;
    for (int s = 0; s < 2; ++s) {
        SetConerCutW1(s, d.W1[sub][s]);
        SetConerCutH1(s, d.H1[sub]);
        SetCurbW1(s, 0);
        SetCurbH1(s, 0);
        SetConerCutW2(s, d.W2[sub]);
        SetConerCutH2(s, d.H2[sub]);
        SetCurbW2(s, 0.25);
        SetCurbH2(s, 0.25);
    }
}

void TCLMDim::LoadFromStream(TStream& S) {
    TCLMDim_Rec r;
    S.ReadBuffer(&r, sizeof r);
    FDATA = r;
}

void TCLMDim::SaveToStream(TStream& S) const {
    S.WriteBuffer(&FDATA, sizeof FDATA);
}

// The list -----------------------------------------------------------------

TCLMDim& TCLMDimList::GetItems(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    return *FList[static_cast<std::size_t>(nIndex)];
}

int TCLMDimList::Add() {
    FList.push_back(std::make_unique<TCLMDim>());
    return Count() - 1;
}

void TCLMDimList::Insert(int nIndex) {
    if (nIndex < 0 || nIndex > Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    FList.insert(FList.begin() + nIndex, std::make_unique<TCLMDim>());
}

void TCLMDimList::Delete(int nIndex) {
    GetItems(nIndex);
    FList.erase(FList.begin() + nIndex);
}

void TCLMDimList::Copy(int DstIdx, int SrcIdx) {
    GetItems(DstIdx).Assign(GetItems(SrcIdx));
}

void TCLMDimList::Exchange(int nIndex1, int nIndex2) {
    GetItems(nIndex1);
    GetItems(nIndex2);
    std::swap(FList[static_cast<std::size_t>(nIndex1)], FList[static_cast<std::size_t>(nIndex2)]);
}

TCLMDim& TCLMDimList::Last() const {
    return GetItems(Count() - 1);
}

void TCLMDimList::Assign(const TCLMDimList& src) {
    if (&src == this)
        return;
    Clear();
    for (const auto& d : src.FList) {
        Add();
        FList.back()->Assign(*d);
    }
}

void TCLMDimList::LoadFromStream(TStream& S) {
    Clear();
    std::int32_t n = 0;
    S.ReadBuffer(&n, sizeof n);
    if (n < 0 || n > BytesLeft(S) / kSetBytes)
        throw EReadError("CLM: 寸法の数が不正です (" + std::to_string(n) + ")");
    FList.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        Add();
        FList.back()->LoadFromStream(S);
        SkipBytes(S, kDimReserve);
    }
}

void TCLMDimList::SaveToStream(TStream& S) const {
    const std::int32_t n = Count();
    S.WriteBuffer(&n, sizeof n);
    for (const auto& d : FList) {
        d->SaveToStream(S);
        WriteZeros(S, kDimReserve);
    }
}

// The route's data -------------------------------------------------------------

void TCLMData::Clear() {
    std::memset(&FDATA, 0, sizeof FDATA);
    FDIMList.Clear();
}

void TCLMData::Assign(const TCLMData& src) {
    if (&src == this)
        return;
    FDATA = src.FDATA;
    FDIMList.Assign(src.FDIMList);
}

std::string TCLMData::ClmFileName(const std::string& FileName) {
    return std::filesystem::path(FileName).replace_extension(".CLM").string();
}

bool TCLMData::SaveToStream(TStream& S) const {
    S.WriteBuffer(&FDATA, sizeof FDATA);
    WriteZeros(S, kDataReserve);
    FDIMList.SaveToStream(S);
    return true;
}

bool TCLMData::LoadFromStream(TStream& S) {
    Clear();
    TCLMData_Rec r;
    S.ReadBuffer(&r, sizeof r);
    FDATA = r;
    SkipBytes(S, kDataReserve);
    FDIMList.LoadFromStream(S);
    return true;
}

bool TCLMData::SaveToFile(const std::string& FileName) const {
    return structfile::Save(ClmFileName(FileName), [&](TStream& m) { SaveToStream(m); });
}

bool TCLMData::LoadFromFile(const std::string& FileName) {
    return structfile::Load(ClmFileName(FileName), [&](TStream& m) { return LoadFromStream(m); });
}

void TCLMData::ResetData(int SyubetuValue, int SyuSubValue, int AreaCount) {
    const int idx = SyubetuValue >= 0 && SyubetuValue <= 18 ? SyubetuValue : 0;
    const int sub = SyuSubValue > 0 ? 1 : 0;
    if (idx == FDATA.Syubetu && sub == FDATA.SyuSub && FDIMList.Count() == AreaCount)
        return;
    FDATA.Syubetu = idx;
    FDATA.SyuSub = sub;
    FDIMList.Clear();
    for (int i = 0; i < AreaCount; ++i)
        FDIMList.GetItems(FDIMList.Add()).InitData(idx, sub);
}

void TCLMData::ResetData(const TTeskSYU* SyuData, const TOfkData& OfkData, int OfkIndex) {
    const int syubetu = SyuData ? SyuData->syubetu : 0;
    const int syuSub = SyuData ? SyuData->SyuSub[0] : 0;
    ResetData(syubetu, syuSub, OfkData.GetAreaCounts(OfkIndex));
}

} // namespace kel
