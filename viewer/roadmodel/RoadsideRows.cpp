#include "viewer/roadmodel/RoadsideRows.h"

#include "viewer/roadmodel/RoadStream.h"

#include "core/base/Stream.h"

#include <cstring>
#include <utility>

namespace kel {

namespace {

// File names compared with ASCII letters folded (UTF-8 multi-byte
// sequences never contain ASCII bytes, so they compare exactly).
bool SameFileNameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Raw rows stream as their bytes.
template <class Rec> constexpr bool IsRawRow = !std::is_same_v<Rec, TSecchiInfoRec>;

template <class Rec> void WriteRow(TStream& S, const Rec& r) {
    S.WriteBuffer(&r, sizeof(Rec));
}
template <class Rec> void ReadRow(TStream& S, Rec& r) {
    S.ReadBuffer(&r, sizeof(Rec));
}

template <> void WriteRow(TStream& S, const TSecchiInfoRec& r) {
    WriteValue(S, r.Color);
    WriteValue(S, r.Sta);
    WriteValue(S, r.fkIdx);
    for (double v : {r.Dist, r.HOffset, r.Width, r.Height})
        WriteValue(S, v);
    WriteValue(S, r.HPosi);
    WriteValue(S, r.Angle);
    WriteString(S, r.TexFileName);
    WriteValue(S, r.ModelType);
    WriteValue(S, r.Depth);
    WriteValue(S, r.Pitch);
    WriteValue(S, r.Count);
    WriteBoolean(S, r.bErase);
    WriteValue(S, r.DownAngle);
    S.WriteBuffer(r.Reserved, sizeof r.Reserved);
}
template <> void ReadRow(TStream& S, TSecchiInfoRec& r) {
    ReadValue(S, r.Color);
    ReadValue(S, r.Sta);
    ReadValue(S, r.fkIdx);
    for (double* v : {&r.Dist, &r.HOffset, &r.Width, &r.Height})
        ReadValue(S, *v);
    ReadValue(S, r.HPosi);
    ReadValue(S, r.Angle);
    ReadString(S, r.TexFileName);
    ReadValue(S, r.ModelType);
    ReadValue(S, r.Depth);
    ReadValue(S, r.Pitch);
    ReadValue(S, r.Count);
    ReadBoolean(S, r.bErase);
    ReadValue(S, r.DownAngle);
    S.ReadBuffer(r.Reserved, sizeof r.Reserved);
}

template <class Rec> constexpr std::int64_t MinRowSize() {
    if constexpr (IsRawRow<Rec>)
        return sizeof(Rec);
    else
        return SecchiRowFixedSize;
}

} // namespace

bool TGuardInfoRec::Equal(const TGuardInfoRec& o) const {
    return bErase == o.bErase && GStyle == o.GStyle && FkIndex == o.FkIndex && Dist == o.Dist &&
           SSta == o.SSta && ESta == o.ESta && GPos == o.GPos;
}

bool TBarrierInfoRec::Equal(const TBarrierInfoRec& o) const {
    return bErase == o.bErase && BStyle == o.BStyle && FkIndex == o.FkIndex && Dist == o.Dist &&
           SSta == o.SSta && ESta == o.ESta;
}

bool TRampInfoRec::Equal(const TRampInfoRec& o) const {
    return Zebra_Idx == o.Zebra_Idx && Hojo_Idx == o.Hojo_Idx && Zebra_Len == o.Zebra_Len &&
           NoseType == o.NoseType && LineFlg == o.LineFlg && GuardFlg == o.GuardFlg && KabeFlg == o.KabeFlg;
}

bool TSecchiInfoRec::Equal(const TSecchiInfoRec& o) const {
    return DownAngle == o.DownAngle && bErase == o.bErase && Color == o.Color && Sta == o.Sta &&
           fkIdx == o.fkIdx && Dist == o.Dist && HOffset == o.HOffset && Width == o.Width &&
           Height == o.Height && HPosi == o.HPosi && Angle == o.Angle && ModelType == o.ModelType &&
           Depth == o.Depth && Pitch == o.Pitch && Count == o.Count &&
           SameFileNameText(TexFileName, o.TexFileName);
}

template <class Rec> void TRowList<Rec>::CheckIndex(std::int32_t nIdx, bool AllowEnd) const {
    if (nIdx < 0 || nIdx > Count() || (!AllowEnd && nIdx == Count()))
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
}

template <class Rec> std::int32_t TRowList<Rec>::Add() {
    FList.push_back(std::make_unique<Rec>());
    return Count() - 1;
}

template <class Rec> void TRowList<Rec>::Insert(std::int32_t nIdx) {
    CheckIndex(nIdx, true);
    FList.insert(FList.begin() + nIdx, std::make_unique<Rec>());
}

template <class Rec> void TRowList<Rec>::Delete(std::int32_t nIdx) {
    CheckIndex(nIdx);
    FList.erase(FList.begin() + nIdx);
}

template <class Rec> void TRowList<Rec>::Exchange(std::int32_t a, std::int32_t b) {
    CheckIndex(a);
    CheckIndex(b);
    std::swap(FList[static_cast<std::size_t>(a)], FList[static_cast<std::size_t>(b)]);
}

template <class Rec> void TRowList<Rec>::SetCount(std::int32_t n) {
    if (n < 0)
        throw EListError("リストの要素数が不正です (" + std::to_string(n) + ")");
    if (n < Count())
        FList.resize(static_cast<std::size_t>(n));
    while (Count() < n)
        Add();
}

template <class Rec> Rec* TRowList<Rec>::GetItem(std::int32_t nIdx) {
    CheckIndex(nIdx);
    return FList[static_cast<std::size_t>(nIdx)].get();
}

template <class Rec> bool TRowList<Rec>::Equal(const TRowList& o) const {
    if (Count() != o.Count())
        return false;
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (!FList[i]->Equal(*o.FList[i]))
            return false;
    return true;
}

template <class Rec> void TRowList<Rec>::AssignTo(TRowList& Dest) const {
    if (&Dest == this)
        return;
    std::vector<std::unique_ptr<Rec>> copy;
    copy.reserve(FList.size());
    for (const auto& r : FList)
        copy.push_back(std::make_unique<Rec>(*r));
    Dest.FList.swap(copy);
}

template <class Rec> void TRowList<Rec>::SaveToStream(TStream& S) const {
    WriteValue(S, Count());
    for (const auto& r : FList)
        WriteRow(S, *r);
}

template <class Rec> void TRowList<Rec>::LoadFromStream(TStream& S) {
    const std::int32_t n = ReadCount32(S, MinRowSize<Rec>(), "row list");
    std::vector<std::unique_ptr<Rec>> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<Rec>();
        ReadRow(S, *r);
        rows.push_back(std::move(r));
    }
    FList.swap(rows);
}

template <class Rec> void TRowList<Rec>::SaveToFile(const std::string& FileName) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(FileName);
}

template <class Rec> void TRowList<Rec>::LoadFromFile(const std::string& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadFromStream(m);
}

template class TRowList<TGuardInfoRec>;
template class TRowList<TBarrierInfoRec>;
template class TRowList<TSecchiInfoRec>;
template class TRowList<TRampInfoRec>;

template <class Child> void TRowLevel<Child>::SaveToStream(TStream& S) const {
    WriteValue(S, this->Count());
    for (const auto& c : this->FList)
        c->SaveToStream(S);
}

template <class Child> void TRowLevel<Child>::LoadFromStream(TStream& S) {
    // Every child holds at least its own 4-byte count.
    const std::int32_t n = ReadCount32(S, 4, "row data");
    TRowLevel fresh;
    for (std::int32_t i = 0; i < n; ++i)
        fresh.GetItems(fresh.Add()).LoadFromStream(S);
    this->Swap(fresh);
}

template class TRowLevel<TGuardInfo>;
template class TRowLevel<TBarrierInfo>;
template class TRowLevel<TSecchiInfo>;
template class TRowLevel<TGuardBlock>;
template class TRowLevel<TBarrierBlock>;
template class TRowLevel<TSecchiBlock>;

} // namespace kel
