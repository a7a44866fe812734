#include "viewer/scene3d/FukuInfo.h"

#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "core/records/TeskOfk.h"
#include "platform/sys/Codec.h"

#include <cstring>

namespace kel {

namespace {

// A name list entry and its record in the stream: UInt32 byte count, the
// ANSI bytes, then the 152 record bytes.
constexpr std::int64_t kMinRecordBytes = 4 + static_cast<std::int64_t>(sizeof(TFukuInfoRec));
// An area's fixed part: five Int32 (four with a version-0 header).
constexpr std::int64_t kMinAreaBytes = 4 * 4;

std::unique_ptr<TFukuInfoRec> ZeroRec() {
    auto r = std::make_unique<TFukuInfoRec>();
    std::memset(r.get(), 0, sizeof(TFukuInfoRec));
    return r;
}

bool IsLane(const TFukuInfoRec& r) {
    return r.MstAttr == kFukuLaneKind;
}

// The nl names of one side of a width master block, each at most 20 bytes
// ending at the first NUL, as text.
std::vector<std::string> SideNames(const TTeskOFK_MST_DATA& side, std::int32_t nl) {
    std::vector<std::string> names(static_cast<std::size_t>(nl));
    const char* base = side.Name;
    if (!base)
        return names;
    for (std::int32_t k = 0; k < nl; ++k) {
        const char* p = base + static_cast<std::ptrdiff_t>(k) * 20;
        std::size_t n = 0;
        while (n < 20 && p[n] != '\0')
            ++n;
        names[static_cast<std::size_t>(k)] = FromAnsi(std::string_view(p, n));
    }
    return names;
}

void SetLine(TFukuInfoRec& r, std::int32_t fkIdx, std::int32_t attr, std::int32_t lr, std::int32_t idx,
             double dd) {
    r.fkIdx = fkIdx;
    r.MstAttr = attr;
    r.MstLR = lr;
    r.MstIdx = idx;
    r.MstDD = dd;
    r.LStyle = 0;
    r.LPos = 1;
}

void SetStyle(TFukuInfoRec& r, std::int32_t style, std::int32_t pos) {
    r.LStyle = style;
    r.LPos = pos;
}

// A count read from the stream: refused when negative or when its items
// could not fit in the bytes left.
std::int32_t ReadCount(TStream& S, const char* what, std::int64_t minBytesEach) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / minBytesEach)
        throw EReadError(std::string("ReadError:") + what + ": count " + std::to_string(n));
    return n;
}

} // namespace

void NumberDuplicateNames(std::vector<std::string>& Names) {
    const std::vector<std::string> orig = Names;
    for (std::size_t i = 0; i < orig.size(); ++i) {
        int before = 0, after = 0;
        for (std::size_t k = 0; k < orig.size(); ++k)
            if (k != i && orig[k] == orig[i])
                (k < i ? before : after)++;
        if (before + after > 0)
            Names[i] = orig[i] + " (" + std::to_string(before + 1) + ")";
    }
}

namespace {
[[noreturn]] void ThrowFukuIndexError(std::int32_t i) {
    throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}
} // namespace

// ---- TFukuInfo

void TFukuInfo::CheckIndex(std::int32_t i) const {
    if (i < 0 || i >= Count())
        ThrowFukuIndexError(i);
}

std::int32_t TFukuInfo::Add(const std::string& S) {
    FNames.push_back(S);
    FRecs.push_back(ZeroRec());
    return Count() - 1;
}

void TFukuInfo::Insert(const std::string& S, std::int32_t nIndex) {
    if (nIndex < 0 || nIndex > Count())
        ThrowFukuIndexError(nIndex);
    FNames.insert(FNames.begin() + nIndex, S);
    FRecs.insert(FRecs.begin() + nIndex, ZeroRec());
}

void TFukuInfo::Delete(std::int32_t nIndex) {
    CheckIndex(nIndex);
    FNames.erase(FNames.begin() + nIndex);
    FRecs.erase(FRecs.begin() + nIndex);
}

void TFukuInfo::Exchange(std::int32_t nIndex1, std::int32_t nIndex2) {
    CheckIndex(nIndex1);
    CheckIndex(nIndex2);
    std::swap(FNames[static_cast<std::size_t>(nIndex1)], FNames[static_cast<std::size_t>(nIndex2)]);
    std::swap(FRecs[static_cast<std::size_t>(nIndex1)], FRecs[static_cast<std::size_t>(nIndex2)]);
}

void TFukuInfo::Clear() {
    FNames.clear();
    FRecs.clear();
}

PFukuInfoRec TFukuInfo::GetItem(std::int32_t nIndex) {
    CheckIndex(nIndex);
    return FRecs[static_cast<std::size_t>(nIndex)].get();
}

const TFukuInfoRec* TFukuInfo::GetItem(std::int32_t nIndex) const {
    CheckIndex(nIndex);
    return FRecs[static_cast<std::size_t>(nIndex)].get();
}

void TFukuInfo::SetName(std::int32_t nIndex, const std::string& S) {
    CheckIndex(nIndex);
    FNames[static_cast<std::size_t>(nIndex)] = S;
}

void TFukuInfo::SetCount(std::int32_t Value) {
    if (Value < 0)
        throw EListError("リストの項目数が不正です (" + std::to_string(Value) + ")");
    while (Count() > Value)
        Delete(Count() - 1);
    while (Count() < Value)
        Add("");
}

std::int32_t TFukuInfo::IndexOfFkIdx(std::int32_t AFkIdx) const {
    for (std::int32_t i = 0; i < Count(); ++i)
        if (FRecs[static_cast<std::size_t>(i)]->fkIdx == AFkIdx)
            return i;
    return -1;
}

void TFukuInfo::InitLStyle() {
    const std::int32_t n = Count();
    auto rec = [&](std::int32_t i) -> TFukuInfoRec& { return *FRecs[static_cast<std::size_t>(i)]; };
    for (std::int32_t i = 1; i < n; ++i) {
        const std::int32_t prev = i - 1, next = i + 1;
        const bool hasNext = next < n;
        TFukuInfoRec& r = rec(i);
        // A centre between lanes totalling 5.5 m or more gets the solid yellow line.
        if (r.MstIdx == -1 && hasNext && IsLane(rec(next)) && prev >= 1 && IsLane(rec(prev))) {
            double sum = 0;
            for (std::int32_t k = prev; k >= 0 && IsLane(rec(k)); --k)
                sum += rec(k).MstDD;
            for (std::int32_t k = next; k < n && IsLane(rec(k)); ++k)
                sum += rec(k).MstDD;
            if (sum >= 5.5)
                SetStyle(r, -2, 1);
        }
        if (!IsLane(r))
            continue;
        if (r.MstLR == 0) {
            if (prev >= 1 && !IsLane(rec(prev)))
                SetStyle(r, -4, 2);
            if (hasNext && rec(next).MstAttr != -1 && rec(next).MstAttr != kFukuLaneKind)
                SetStyle(rec(next), -4, 0);
            if (hasNext && IsLane(rec(next)))
                SetStyle(rec(next), -3, 1);
        } else {
            if (prev >= 1 && rec(prev).MstAttr != -1 && rec(prev).MstAttr != kFukuLaneKind)
                SetStyle(rec(prev), -4, 0);
            if (hasNext && !IsLane(rec(next)))
                SetStyle(r, -4, 2);
            if (hasNext && IsLane(rec(next)))
                SetStyle(r, -3, 1);
        }
    }
}

void TFukuInfo::GetInitRunIdx(bool ARoadMode, std::int32_t& ARunIdx, std::int32_t& ARunIdxRev) const {
    double sum = 0;
    std::int32_t first = -1, last = -1;
    for (std::int32_t i = 0; i < Count(); ++i) {
        const TFukuInfoRec& r = *FRecs[static_cast<std::size_t>(i)];
        if (!IsLane(r))
            continue;
        sum += r.MstDD;
        if (first < 0)
            first = i;
        last = i;
    }
    ARunIdx = ARunIdxRev = FLnn + 1;
    if (ARoadMode && sum >= 5.5) {
        ARunIdx = first;
        ARunIdxRev = last;
    }
}

void TFukuInfo::InitRunIdx(bool ARoadMode) {
    GetInitRunIdx(ARoadMode, FRunIdx, FRunIdxrev);
}

bool TFukuInfo::SameWith(const TFukuInfo& o, bool full) const {
    if (Count() != o.Count() || FLnn != o.FLnn || FRnn != o.FRnn)
        return false;
    if (full && (FRunIdx != o.FRunIdx || FRunIdxrev != o.FRunIdxrev))
        return false;
    for (std::size_t i = 0; i < FRecs.size(); ++i) {
        const TFukuInfoRec &a = *FRecs[i], &b = *o.FRecs[i];
        if (FNames[i] != o.FNames[i] || a.fkIdx != b.fkIdx || a.MstAttr != b.MstAttr || a.MstLR != b.MstLR ||
            a.MstIdx != b.MstIdx || !(a.MstDD == b.MstDD))
            return false;
        if (full && (a.LStyle != b.LStyle || a.LPos != b.LPos))
            return false;
    }
    return true;
}

bool TFukuInfo::Equal(const TFukuInfo& Obj) const {
    return SameWith(Obj, true);
}

bool TFukuInfo::Equal_Struct(const TFukuInfo& Obj) const {
    return SameWith(Obj, false);
}

void TFukuInfo::AssignTo(TFukuInfo& Dest) const {
    if (&Dest == this)
        return;
    Dest.Clear();
    Dest.FLnn = FLnn;
    Dest.FRnn = FRnn;
    Dest.FRunIdx = FRunIdx;
    Dest.FRunIdxrev = FRunIdxrev;
    for (std::size_t i = 0; i < FRecs.size(); ++i) {
        Dest.FNames.push_back(FNames[i]);
        Dest.FRecs.push_back(std::make_unique<TFukuInfoRec>(*FRecs[i]));
    }
}

void TFukuInfo::Swap(TFukuInfo& o) noexcept {
    std::swap(FHEAD, o.FHEAD);
    FNames.swap(o.FNames);
    FRecs.swap(o.FRecs);
    std::swap(FLnn, o.FLnn);
    std::swap(FRnn, o.FRnn);
    std::swap(FRunIdx, o.FRunIdx);
    std::swap(FRunIdxrev, o.FRunIdxrev);
}

void TFukuInfo::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, FLnn);
    WriteValue(Stream, FRnn);
    WriteValue(Stream, FRunIdx);
    WriteValue(Stream, FRunIdxrev);
    WriteValue(Stream, Count());
    for (std::size_t i = 0; i < FRecs.size(); ++i) {
        WriteString(Stream, FNames[i]);
        Stream.WriteBuffer(FRecs[i].get(), sizeof(TFukuInfoRec));
    }
}

void TFukuInfo::LoadFromStream(TStream& Stream) {
    TFKHEAD current{kFukuBlockMagic, kFukuBlockVerLo, kFukuBlockVerHi};
    const TFKHEAD keep = FHEAD;
    LoadFromStream(Stream, current);
    FHEAD = keep;
}

void TFukuInfo::LoadFromStream(TStream& Stream, const TFKHEAD& Head) {
    TFukuInfo fresh;
    fresh.FHEAD = Head;
    ReadValue(Stream, fresh.FLnn);
    ReadValue(Stream, fresh.FRnn);
    ReadValue(Stream, fresh.FRunIdx);
    if (Head.Hi >= 1)
        ReadValue(Stream, fresh.FRunIdxrev);
    else
        fresh.FRunIdxrev = fresh.FRunIdx;
    const std::int32_t n = ReadCount(Stream, "TFukuInfo", kMinRecordBytes);
    fresh.FNames.reserve(static_cast<std::size_t>(n));
    fresh.FRecs.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        std::string name = ReadString(Stream);
        auto rec = ZeroRec();
        Stream.ReadBuffer(rec.get(), sizeof(TFukuInfoRec));
        fresh.FNames.push_back(std::move(name));
        fresh.FRecs.push_back(std::move(rec));
    }
    Swap(fresh);
}

void TFukuInfo::SaveToFile(const std::string& FileName) const {
    SaveStreamToFile(FileName, [this](TCacheStream& S) { SaveToStream(S); });
}

void TFukuInfo::LoadFromFile(const std::string& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadFromStream(m);
}

// ---- TFukuBlock

void TFukuBlock::MakeFkList(const TTeskOFK_BLOCK* Ofk, bool RoadMode) {
    Clear();
    const std::int32_t nn = Ofk ? Ofk->nn : 0;
    const TTeskOFK_AREA* areas = Ofk ? Ofk->AREA : nullptr;
    for (std::int32_t i = 0; areas && i < nn; ++i) {
        auto info = std::make_unique<TFukuInfo>();
        const TTeskOFK_MST_BLOCK* mst = areas[i].FK.MstBlk;
        SetLine(*info->GetItem(info->Add(sFukuCenterLine)), -1, -1, -1, -1, 0);
        TTeskOFK_MST_DATA side[2]{};
        if (mst)
            std::memcpy(side, reinterpret_cast<const char*>(mst) + offsetof(TTeskOFK_MST_BLOCK, DATA),
                        sizeof side);
        const std::int32_t nl[2] = {side[0].nl > 0 ? side[0].nl : 0, side[1].nl > 0 ? side[1].nl : 0};
        auto kind = [&](int lr, std::int32_t k) {
            std::int32_t a = 0;
            if (side[lr].AWRTP)
                std::memcpy(&a, side[lr].AWRTP + k, sizeof a);
            return a;
        };
        auto width = [&](int lr, std::int32_t k) {
            double d = 0;
            if (side[lr].dd)
                std::memcpy(&d, side[lr].dd + k, sizeof d);
            return d;
        };
        info->SetLnn(nl[0]);
        info->SetRnn(nl[1]);
        std::vector<std::string> left = SideNames(side[0], nl[0]);
        NumberDuplicateNames(left);
        for (std::int32_t k = nl[0] - 1; k >= 0; --k)
            SetLine(*info->GetItem(info->Add(sFukuLeftPrefix + left[static_cast<std::size_t>(k)])), nl[0] - k,
                    kind(0, k), 0, k, width(0, k));
        SetLine(*info->GetItem(info->Add(RoadMode ? sFukuWidthCenter : sFukuTrackCenter)), 0, -1, -1, -1, 0);
        std::vector<std::string> right = SideNames(side[1], nl[1]);
        NumberDuplicateNames(right);
        for (std::int32_t k = 0; k < nl[1]; ++k)
            SetLine(*info->GetItem(info->Add(sFukuRightPrefix + right[static_cast<std::size_t>(k)])),
                    nl[0] + 1 + k, kind(1, k), 1, k, width(1, k));
        FList.push_back(std::move(info));
    }
    InitLStyle();
}

void TFukuBlock::InitLStyle() {
    for (auto& a : FList)
        a->InitLStyle();
}

void TFukuBlock::InitRunIdx(bool ARoadMode) {
    for (auto& a : FList)
        a->InitRunIdx(ARoadMode);
}

void TFukuBlock::SaveToStream(TStream& Stream) const {
    const TFKHEAD head{kFukuBlockMagic, kFukuBlockVerLo, kFukuBlockVerHi};
    Stream.WriteBuffer(&head, sizeof head);
    WriteValue(Stream, Count());
    for (const auto& a : FList)
        a->SaveToStream(Stream);
}

void TFukuBlock::LoadFromStream(TStream& Stream) {
    TFKHEAD head{};
    Stream.ReadBuffer(&head, sizeof head);
    if (head.MagicNumber != kFukuBlockMagic)
        throw EKelError(sFukuReadError);
    if (head.Hi > kFukuBlockVerHi)
        throw EKelError(sFukuUnknownVersion);
    const std::int32_t n = ReadCount(Stream, "TFukuBlock", kMinAreaBytes);
    std::vector<std::unique_ptr<TFukuInfo>> fresh;
    fresh.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto a = std::make_unique<TFukuInfo>();
        a->LoadFromStream(Stream, head);
        fresh.push_back(std::move(a));
    }
    FList.swap(fresh);
}

// ---- TFukuData

void TFukuData::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, Count());
    for (const auto& b : FList)
        b->SaveToStream(Stream);
}

void TFukuData::LoadFromStream(TStream& Stream) {
    // A block is at least its header and its area count.
    const std::int32_t n = ReadCount(Stream, "TFukuData", static_cast<std::int64_t>(sizeof(TFKHEAD)) + 4);
    std::vector<std::unique_ptr<TFukuBlock>> fresh;
    fresh.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto b = std::make_unique<TFukuBlock>();
        b->LoadFromStream(Stream);
        fresh.push_back(std::move(b));
    }
    FList.swap(fresh);
}

} // namespace kel
