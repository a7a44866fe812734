/*
 * Keeps blends as pairs of line references and finds their lines again after the line list
 * changes. Each end carries an index for direct use and a hash for recovery: UpdateLineHash takes
 * the hash from the line the index points to now, and MoveToLines or DeleteLinesOfRoute later turn
 * that hash back into an index. The hashes therefore have to be refreshed while the indexes still
 * fit the list. The stream form also serves copying and comparing, so a field left out of
 * SaveToStream would be lost in copies and ignored by SameData.
 */
#include "viewer/slopegen/SlopeBlend.h"

#include "core/base/Stream.h"
#include "engine/render/Lookup3.h"
#include "viewer/slopegen/SlopeLine.h"

#include <algorithm>

namespace kel {

// --- one end ---

void TOrv3DBlendLineInfo::Clear() noexcept {
    FLineIdx = -1;
    FLineHash = 0;
    FbRange = false;
    FSta1 = FSta2 = 0;
    FIncludeGrd = true;
}

void TOrv3DBlendLineInfo::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, FLineIdx);
    WriteValue(AStream, FLineHash);
    WriteBoolean(AStream, FbRange);
    WriteValue(AStream, FSta1);
    WriteValue(AStream, FSta2);
    WriteBoolean(AStream, FIncludeGrd);
}

void TOrv3DBlendLineInfo::LoadFromStream(TStream& AStream) {
    // A read that raises leaves this end cleared instead of with its earlier values, because r is
    // taken over only after the last read.
    Clear();
    TOrv3DBlendLineInfo r;
    ReadValue(AStream, r.FLineIdx);
    ReadValue(AStream, r.FLineHash);
    r.FbRange = ReadBoolean(AStream);
    ReadValue(AStream, r.FSta1);
    ReadValue(AStream, r.FSta2);
    if (!IsStreamEnd(AStream))
        r.FIncludeGrd = ReadBoolean(AStream);
    *this = r;
}

// --- one blend ---

bool TOrv3DBlendData::IsRange() const noexcept {
    // Equal stations make no range even when the flag is set: 10 to 10 is false, 10 to 30 is true.
    // The stations of end 1 play no part.
    return FLineInfo[0].FbRange && FLineInfo[0].FSta1 != FLineInfo[0].FSta2;
}

double TOrv3DBlendData::Sta1() const noexcept {
    // The stations may be stored in either order: with 30 and 10 stored, Sta1 gives 10 and Sta2
    // gives 30.
    return std::min(FLineInfo[0].FSta1, FLineInfo[0].FSta2);
}

double TOrv3DBlendData::Sta2() const noexcept {
    return std::max(FLineInfo[0].FSta1, FLineInfo[0].FSta2);
}

void TOrv3DBlendData::Clear() noexcept {
    FLineInfo[0].Clear();
    FLineInfo[1].Clear();
    FIsAuto = false;
}

void TOrv3DBlendData::SaveToStream(TStream& AStream) const {
    // Each end has its own block, so that the test for its optional last flag sees where that end
    // stops and not the data behind it.
    WriteBlock(AStream, [this](TStream& S) { FLineInfo[0].SaveToStream(S); });
    WriteBlock(AStream, [this](TStream& S) { FLineInfo[1].SaveToStream(S); });
    WriteBoolean(AStream, FIsAuto);
}

void TOrv3DBlendData::LoadFromStream(TStream& AStream) {
    TOrv3DBlendData r;
    ReadBlock(AStream, [&r](TStream& S) { r.FLineInfo[0].LoadFromStream(S); });
    ReadBlock(AStream, [&r](TStream& S) { r.FLineInfo[1].LoadFromStream(S); });
    if (!IsStreamEnd(AStream))
        r.FIsAuto = ReadBoolean(AStream);
    *this = r;
}

void TOrv3DBlendData::AssignTo(TOrv3DBlendData& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

TOrv3DNorimenLineData* TOrv3DBlendData::GetLine(const TOrv3DNorimenLineList& ALineList, int AMs) const {
    const std::int32_t i = GetLineInfo(AMs).FLineIdx;
    if (i < 0 || i >= ALineList.Count())
        return nullptr;
    return &ALineList.Items(i);
}

void TOrv3DBlendData::UpdateLineHash(const TOrv3DNorimenLineList& ALineList) {
    for (int ms = 0; ms < 2; ++ms) {
        const TOrv3DNorimenLineData* l = GetLine(ALineList, ms);
        // An end whose index is outside the list loses its earlier hash and gets 0, which
        // DeleteLinesOfRoute takes as nothing to look for.
        GetLineInfo(ms).FLineHash = l ? l->AreaLine().MakeHashCode() : 0;
    }
}

bool TOrv3DBlendData::SameData(const TOrv3DBlendData& ASrc) const {
    TMemoryStream a, b;
    SaveToStream(a);
    ASrc.SaveToStream(b);
    // Hashes, the automatic flag and the stored order of stations all count: 10 to 30 and 30 to 10
    // differ here, although Sta1 and Sta2 agree.
    return a.Bytes() == b.Bytes();
}

// --- list ---

std::uint32_t BlendPairKey(std::int32_t a, std::int32_t b) noexcept {
    // Bytes go in lowest first, so the key does not depend on the machine's byte order: 258
    // becomes 2, 1, 0, 0.
    const auto le = [](std::int32_t v, std::uint8_t out[4]) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<std::uint8_t>(u >> (8 * i));
    };
    std::uint8_t ka[4], kb[4];
    le(a, ka);
    le(b, kb);
    return hashlittle(kb, 4, hashlittle(ka, 4, 0));
}

TOrv3DBlendData& TOrv3DBlendList::Items(int i) const {
    if (i < 0 || i >= Count())
        throw EListError("すり付けの番号が範囲外です: " + std::to_string(i));
    return *FList[static_cast<std::size_t>(i)];
}

void TOrv3DBlendList::Delete(int i) {
    // An index outside the list is ignored here, while Items raises. The blends behind the deleted
    // one move down by one.
    if (i >= 0 && i < Count())
        FList.erase(FList.begin() + i);
}

void TOrv3DBlendList::Assign(const TOrv3DBlendList& ASource) {
    if (&ASource == this)
        return;
    TMemoryStream m;
    ASource.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

void TOrv3DBlendList::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& b : FList)
        WriteBlock(AStream, [&b](TStream& S) { b->SaveToStream(S); });
}

void TOrv3DBlendList::LoadFromStream(TStream& AStream) {
    std::vector<std::unique_ptr<TOrv3DBlendData>> fresh;
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // Every blend takes at least the 4 bytes of its block length, so with 40 bytes left a count
    // above 10 cannot be right and is refused before the loop.
    if (n < 0 || n > BytesLeft(AStream) / 4)
        throw EReadError("すり付けの数が不正です: " + std::to_string(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto b = std::make_unique<TOrv3DBlendData>();
        ReadBlock(AStream, [&b](TStream& S) { b->LoadFromStream(S); });
        fresh.push_back(std::move(b));
    }
    FList.swap(fresh);
}

int TOrv3DBlendList::AddData(bool bAuto) {
    auto b = std::make_unique<TOrv3DBlendData>();
    b->FIsAuto = bAuto;
    FList.push_back(std::move(b));
    return Count() - 1;
}

int TOrv3DBlendList::IndexOfLine(std::int32_t ALine1, std::int32_t ALine2) const {
    const std::uint32_t k1 = BlendPairKey(ALine1, ALine2);
    // The key depends on the order of the pair, so both orders are made once and each blend is
    // compared with the two.
    const std::uint32_t k2 = BlendPairKey(ALine2, ALine1);
    for (int i = 0; i < Count(); ++i) {
        const TOrv3DBlendData& b = *FList[static_cast<std::size_t>(i)];
        const std::uint32_t k = BlendPairKey(b.FLineInfo[0].FLineIdx, b.FLineInfo[1].FLineIdx);
        if (k == k1 || k == k2)
            return i;
    }
    return -1;
}

int TOrv3DBlendList::AddAutoData(std::int32_t ALine1, std::int32_t ALine2) {
    int i = IndexOfLine(ALine1, ALine2);
    if (i < 0)
        i = AddData(true);
    TOrv3DBlendData& b = Items(i);
    // A blend made by the user is returned unchanged. An automatic one takes the order of this
    // call, so (5, 3) asked for as (3, 5) becomes (3, 5). The hashes are not set here;
    // UpdateLineHash has to run before the lines are looked up by hash.
    if (b.FIsAuto) {
        b.FLineInfo[0].FLineIdx = ALine1;
        b.FLineInfo[1].FLineIdx = ALine2;
    }
    return i;
}

void TOrv3DBlendList::DelAutoData(std::int32_t ALine1, std::int32_t ALine2) {
    const int i = IndexOfLine(ALine1, ALine2);
    if (i >= 0 && Items(i).FIsAuto)
        Delete(i);
}

void TOrv3DBlendList::UpdateLineHash(const TOrv3DNorimenLineList& ALineList) {
    for (auto& b : FList)
        b->UpdateLineHash(ALineList);
}

// Uses the stored hashes as they are, so UpdateLineHash must have run against AFrom beforehand.
void TOrv3DBlendList::MoveToLines(const TOrv3DNorimenLineList& AFrom, const TOrv3DNorimenLineList& ATo) {
    for (auto& b : FList)
        for (int ms = 0; ms < 2; ++ms) {
            TOrv3DBlendLineInfo& li = b->GetLineInfo(ms);
            if (li.FLineIdx < 0)
                continue;
            const TOrv3DNorimenLineData* old = b->GetLine(AFrom, ms);
            li.FLineIdx =
                old ? ATo.FindHashCode(li.FLineHash, old->Stretches()) : ATo.FindHashCode(li.FLineHash);
        }
}

bool DeleteLinesOfRoute(TOrv3DNorimenLineList& ALines, TOrv3DBlendList& ABlends, std::int32_t aid) {
    // Refreshing against an empty list would set every stored hash to 0, so the blends are left
    // untouched.
    if (ALines.Count() == 0)
        return false;
    // Must come before the deletions: they shift the indexes, and a hash taken afterwards could
    // belong to a different line.
    ABlends.UpdateLineHash(ALines);
    // The stations each end referred to, before lines go.
    std::vector<std::array<std::vector<TRoadStretch>, 2>> refs(static_cast<std::size_t>(ABlends.Count()));
    for (int i = 0; i < ABlends.Count(); ++i)
        for (int ms = 0; ms < 2; ++ms)
            if (const TOrv3DNorimenLineData* l = ABlends.Items(i).GetLine(ALines, ms))
                refs[static_cast<std::size_t>(i)][static_cast<std::size_t>(ms)] = l->Stretches();
    bool deleted = false;
    // Going downwards keeps the indexes of the lines still to be checked valid after a deletion.
    for (int i = ALines.Count() - 1; i >= 0; --i)
        if (ALines.Items(i).AreaLine().IsIncludeAraID(aid)) {
            ALines.Delete(i);
            deleted = true;
        }
    for (int i = 0; i < ABlends.Count(); ++i)
        for (int ms = 0; ms < 2; ++ms) {
            TOrv3DBlendLineInfo& li = ABlends.Items(i).GetLineInfo(ms);
            if (li.FLineHash != 0)
                li.FLineIdx = ALines.FindHashCode(
                    li.FLineHash, refs[static_cast<std::size_t>(i)][static_cast<std::size_t>(ms)]);
        }
    return deleted;
}

} // namespace kel
