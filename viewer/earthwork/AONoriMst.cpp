/*
 * Stores, edits and streams slope styles, each made of three earthwork definitions with a name and
 * a small record, and the ordered list that owns them. A list is filled from its master file or,
 * when that is missing or unreadable, from the entries of kBuiltIn. Copies of a style or a list go
 * through a memory stream, so whatever the stream methods leave out is not copied either. Saving
 * and loading nest, with one block per style and inside it one block per definition, so both
 * directions must keep the same order.
 */
#include "viewer/earthwork/AONoriMst.h"

#include "core/base/CacheStream.h"
#include "core/base/FileCache.h"
#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kel {

namespace {

[[noreturn]] void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

struct TBuiltIn {
    double fillSlp, fillHei, cutSlp, cutHei;
};
constexpr TBuiltIn kBuiltIn[7] = {{1.5, 5.0, 1.0, 7.0}, {1.5, 5.0, 1.2, 7.0}, {1.8, 5.0, 1.0, 7.0},
                                  {1.8, 5.0, 1.2, 7.0}, {0.7, 5.0, 0.7, 5.0}, {0.5, 5.0, 0.5, 5.0},
                                  {0.3, 5.0, 0.3, 5.0}};

// Overwrites tier 0 and leaves the further tiers alone. A definition without tiers is left as it
// is, so its defaults have to be set before this call.
void SetFirstTier(TAOEarth& E, double slp, double hei) {
    if (E.ERSlpList().Count() == 0)
        return;
    E.ERSlpList()[0].Data()->nSlp = slp;
    E.ERSlpList()[0].Data()->nHeight = hei;
}

} // namespace

// --- style ---

std::string TAONoriMstData::Name() const {
    if (!FName.empty())
        return FName;
    return FEarth[0].Name() + "／" + FEarth[1].Name();
}

void TAONoriMstData::InitData(int) {
    for (int k = 0; k < 3; ++k)
        FEarth[static_cast<std::size_t>(k)].InitData(k);
}

void TAONoriMstData::Force2Dto3DMst() {
    for (auto& e : FEarth)
        e.Force2Dto3DMst();
}

bool TAONoriMstData::SameData(const TAONoriMstData& AData) const {
    for (std::size_t k = 0; k < 3; ++k)
        if (!FEarth[k].SameData(AData.FEarth[k]))
            return false;
    return true;
}

void TAONoriMstData::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, std::uint8_t{0});
    WriteUString(AStream, FName);
    WriteValue(AStream, static_cast<std::int32_t>(sizeof(FData)));
    AStream.WriteBuffer(&FData, sizeof(FData));
    for (const auto& e : FEarth)
        WriteBlock(AStream, [&](TStream& S) { e.SaveToStream(S); });
}

void TAONoriMstData::LoadFromStream(TStream& AStream) {
    std::uint8_t ver = 0;
    ReadValue(AStream, ver);
    ReadUString(AStream, FName);
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // Checked before the buffer is allocated, so a damaged length raises EReadError and does not
    // become an allocation size.
    if (n < 0 || n > BytesLeft(AStream))
        throw EReadError("style record length " + std::to_string(n) + " beyond the data");
    std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
    if (n > 0)
        AStream.ReadBuffer(b.data(), n);
    // Resetting first gives a short record defaults for its missing tail: 8 stored bytes fill
    // HWidth and leave HSlope at 0. Of a longer record all n bytes are consumed but 16 are kept,
    // so the stream stands at the first definition either way.
    FData = TAONoriMstData_Rec{};
    if (!b.empty())
        std::memcpy(&FData, b.data(), std::min(b.size(), sizeof(FData)));
    for (auto& e : FEarth)
        ReadBlock(AStream, [&](TStream& S) { e.LoadFromStream(S); });
}

void TAONoriMstData::Assign(const TAONoriMstData& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// --- list ---

std::string TAONoriMstList::GetMstFileName() const {
    return GetMasterFolder() + "ODNSTYLE.MST";
}

std::string TOrvODNNorimenMstList::GetMstFileName() const {
    return GetMasterFolder() + "NORIMENSTYLE.MST";
}

TAONoriMstData& TAONoriMstList::GetItems(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        ListIndexError(nIdx);
    return *FList[static_cast<std::size_t>(nIdx)];
}

TAONoriMstData& TAONoriMstList::IndexOfData(int nIndex) const {
    // With 7 styles, 9 gives style 6 and -3 gives style 0. On an empty list the upper bound is -1,
    // the outer max turns that into 0, and GetItems(0) throws.
    return GetItems(std::max(0, std::min(nIndex, Count() - 1)));
}

// Name and record take no part in the match, so of two styles that differ only there the lower
// index is returned; -1 means no match.
int TAONoriMstList::SearchData(const TAONoriMstData& AData) const {
    for (int i = 0; i < Count(); ++i)
        if (AData.SameData(*FList[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

void TAONoriMstList::GetNameList(std::vector<std::string>& AList) const {
    AList.clear();
    for (int i = 0; i < Count(); ++i) {
        char num[16];
        // Numbers start at 1 and are padded to two digits: index 0 gives "01:" and index 99 gives
        // "100:".
        std::snprintf(num, sizeof num, "%.2d:", i + 1);
        AList.push_back(num + FList[static_cast<std::size_t>(i)]->Name());
    }
}

int TAONoriMstList::Add() {
    auto d = std::make_unique<TAONoriMstData>();
    d->InitData();
    FList.push_back(std::move(d));
    return Count() - 1;
}

void TAONoriMstList::Delete(int nidx) {
    if (nidx < 0 || nidx >= Count())
        ListIndexError(nidx);
    FList.erase(FList.begin() + nidx);
}

void TAONoriMstList::Exchange(int idx1, int idx2) {
    if (idx1 < 0 || idx1 >= Count())
        ListIndexError(idx1);
    if (idx2 < 0 || idx2 >= Count())
        ListIndexError(idx2);
    // Swaps the owning pointers, so references to both styles stay valid and now belong to the
    // other index.
    std::swap(FList[static_cast<std::size_t>(idx1)], FList[static_cast<std::size_t>(idx2)]);
}

void TAONoriMstList::InitData() {
    Clear();
    for (const TBuiltIn& b : kBuiltIn) {
        // Add supplies the defaults of all three definitions; the table then replaces the first
        // fill and cut tier, and the flat definition keeps its defaults.
        TAONoriMstData& d = GetItems(Add());
        SetFirstTier(d.GetEarth(mkMori), b.fillSlp, b.fillHei);
        SetFirstTier(d.GetEarth(mkKiri), b.cutSlp, b.cutHei);
    }
}

void TAONoriMstList::SaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& d : FList)
        WriteBlock(AStream, [&](TStream& S) { d->SaveToStream(S); });
}

void TAONoriMstList::LoadFromStream(TStream& AStream) {
    Clear();
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // Each style is a block of at least its four-byte length.
    if (n < 0 || n > BytesLeft(AStream) / 4)
        throw EReadError("style count " + std::to_string(n) + " beyond the data");
    for (std::int32_t i = 0; i < n; ++i) {
        TAONoriMstData& d = GetItems(Add());
        ReadBlock(AStream, [&](TStream& S) { d.LoadFromStream(S); });
    }
}

bool TAONoriMstList::LoadFromFile(const std::string& AFileName) {
    const std::string name = AFileName.empty() ? GetMstFileName() : AFileName;
    if (!win::FileExists(name)) {
        InitData();
        return false;
    }
    std::unique_ptr<TDwaFileStream> f;
    try {
        f = std::make_unique<TDwaFileStream>(name, fmOpenRead | fmShareDenyWrite);
    } catch (...) {
        InitData();
        throw;
    }
    try {
        LoadFromStream(*f);
    } catch (const EKelError&) {
        // Discards the styles read before the error, since InitData clears the list first.
        InitData();
        return false;
    }
    return true;
}

void TAONoriMstList::SaveToFile(const std::string& AFileName) const {
    const std::string name = AFileName.empty() ? GetMstFileName() : AFileName;
    SaveStreamToFile(name, [&](TCacheStream& S) { SaveToStream(S); });
}

void TAONoriMstList::Assign(const TAONoriMstList& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

} // namespace kel
