/*
 * Keeps sign-post records in lists that own them, fills new ones from the first sign type of the
 * road master, and sorts, compares and streams them. Growing a list loads the master through a
 * replaceable loader guarded by a mutex; copying a list or loading it from a stream does not.
 * Loading checks counts against the bytes left and builds fresh content that is swapped in at the
 * end, so a failed read leaves the old list. Block and route lists nest the same form: a count,
 * then the children.
 */
#include "viewer/scene3d/SignInfo.h"

#include "core/base/AppPaths.h"
#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "core/values/ToleranceMath.h"
#include "viewer/scene3d/RDMST.h"

#include <algorithm>
#include <mutex>

namespace kel {

namespace {

std::mutex& LoaderMutex() {
    static std::mutex m;
    return m;
}
// The loader is a function-local static, so it is ready on first use even during the start-up of
// other units. Callers hold LoaderMutex for as long as they use the reference.
TSignMasterLoader& Loader() {
    static TSignMasterLoader l = [](TRDMST& m) { m.LoadFromFile(""); };
    return l;
}

// The first sign-post type of the road master, loaded once for the caller's
// whole operation.
TRDSign FirstMasterSign() {
    TSignMasterLoader load;
    {
        // The loader is copied under the lock and called after its release, so a slow load blocks
        // no one and a loader may itself call SetSignMasterLoader without deadlock. An empty
        // loader leaves the master as constructed.
        std::lock_guard<std::mutex> g(LoaderMutex());
        load = Loader();
    }
    TRDMST mst;
    if (load)
        load(mst);
    return *mst.SignList().GetItem(0);
}

[[noreturn]] void IndexError(std::int32_t i) {
    throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(i) + ")");
}

std::int32_t ReadCount(TStream& S, std::int64_t minBytesEach) {
    std::int32_t n = 0;
    ReadValue(S, n);
    // Dividing the bytes left avoids an overflowing product: with 100 bytes left and at least 4
    // each, a count of 25 passes and 26 throws before memory is reserved for it.
    if (n < 0 || n > BytesLeft(S) / minBytesEach)
        throw EReadError("標識データの件数が不正です (" + std::to_string(n) + ")");
    return n;
}

// All board slots are written, used or not, so only the file names vary the record's length. The
// stream has no field tags, so ReadRecord must mirror this order exactly.
void WriteRecord(TStream& S, const TSignInfoRec& r) {
    WriteValue(S, static_cast<std::uint8_t>(r.chk ? 1 : 0));
    WriteValue(S, r.Sta);
    WriteValue(S, r.Shicyu);
    for (std::int32_t v : r.fkIdx)
        WriteValue(S, v);
    for (double v : r.Dist)
        WriteValue(S, v);
    WriteValue(S, r.Angle);
    WriteValue(S, r.men);
    WriteValue(S, r.nn);
    for (double v : r.HOffset)
        WriteValue(S, v);
    for (const auto& b : r.Width)
        for (double v : b)
            WriteValue(S, v);
    for (const auto& b : r.Height)
        for (double v : b)
            WriteValue(S, v);
    for (const auto& b : r.TexFileName)
        for (const AnsiString& f : b)
            WriteString(S, f);
    S.WriteBuffer(r.Reserved, sizeof r.Reserved);
}

void ReadRecord(TStream& S, TSignInfoRec& r) {
    std::uint8_t chk = 0;
    ReadValue(S, chk);
    r.chk = chk != 0;
    ReadValue(S, r.Sta);
    ReadValue(S, r.Shicyu);
    for (std::int32_t& v : r.fkIdx)
        ReadValue(S, v);
    for (double& v : r.Dist)
        ReadValue(S, v);
    ReadValue(S, r.Angle);
    ReadValue(S, r.men);
    ReadValue(S, r.nn);
    // The board count drives every loop over the per-board arrays.
    if (r.nn < 0 || r.nn > kSignBoardMax)
        throw EReadError("標識の板数が不正です (" + std::to_string(r.nn) + ")");
    for (double& v : r.HOffset)
        ReadValue(S, v);
    for (auto& b : r.Width)
        for (double& v : b)
            ReadValue(S, v);
    for (auto& b : r.Height)
        for (double& v : b)
            ReadValue(S, v);
    for (auto& b : r.TexFileName)
        for (AnsiString& f : b)
            ReadString(S, f);
    S.ReadBuffer(r.Reserved, sizeof r.Reserved);
}

// Boards past nn and the Reserved bytes are not compared, so records that differ just there count
// as equal. Numbers must match exactly, without the tolerance that sorting uses.
bool SameRecord(const TSignInfoRec& a, const TSignInfoRec& b) {
    if (a.chk != b.chk || !(a.Sta == b.Sta) || a.Shicyu != b.Shicyu || a.fkIdx[0] != b.fkIdx[0] ||
        a.fkIdx[1] != b.fkIdx[1] || !(a.Dist[0] == b.Dist[0]) || !(a.Dist[1] == b.Dist[1]) ||
        !(a.Angle == b.Angle) || a.men != b.men || a.nn != b.nn)
        return false;
    // nn is a plain field that callers can change through GetItem, so it is bounded before it
    // indexes the arrays.
    const std::int32_t n = std::clamp(b.nn, 0, kSignBoardMax);
    for (std::int32_t i = 0; i < n; ++i) {
        if (!(a.HOffset[i] == b.HOffset[i]))
            return false;
        for (int j = 0; j < 2; ++j)
            if (!(a.Width[i][j] == b.Width[i][j]) || !(a.Height[i][j] == b.Height[i][j]) ||
                CompareFileNames(a.TexFileName[i][j].view(), b.TexFileName[i][j].view()) != 0)
                return false;
    }
    return true;
}

// -1, 0 or 1; stations closer than the shared tolerance are equal.
int CompareSta(const TSignInfoRec& a, const TSignInfoRec& b) {
    // With a tolerance e, stations 0, 0.6e and 1.2e are equal from neighbour to neighbour, yet the
    // first sorts before the third.
    const double d = a.Sta - b.Sta;
    if (std::abs(d) < Epsilon(-1))
        return 0;
    return d < 0 ? -1 : 1;
}

// Stable top-down merge sort; the tolerance comparison is not a strict weak
// order, so the library's sorts are not used with it.
void MergeSort(std::vector<std::unique_ptr<TSignInfoRec>>& v, std::vector<std::unique_ptr<TSignInfoRec>>& tmp,
               std::size_t lo, std::size_t hi) {
    // Sorts the half-open range lo to hi; tmp must be at least as long as v. Empty and
    // single-entry ranges are already in order.
    if (hi - lo < 2)
        return;
    const std::size_t mid = lo + (hi - lo) / 2;
    MergeSort(v, tmp, lo, mid);
    MergeSort(v, tmp, mid, hi);
    std::size_t i = lo, j = mid, k = lo;
    // The right half wins only when strictly less, so equal stations keep their order. Stations
    // 30, 10, 20 split into 30 and 10, 20, and merge as 10, 20, 30.
    while (i < mid && j < hi)
        tmp[k++] = std::move(CompareSta(*v[j], *v[i]) < 0 ? v[j++] : v[i++]);
    while (i < mid)
        tmp[k++] = std::move(v[i++]);
    while (j < hi)
        tmp[k++] = std::move(v[j++]);
    // The pointers must go back into v, because the level above merges from v and uses tmp only as
    // scratch space.
    for (k = lo; k < hi; ++k)
        v[k] = std::move(tmp[k]);
}

} // namespace

TSignMasterLoader SetSignMasterLoader(TSignMasterLoader loader) {
    std::lock_guard<std::mutex> g(LoaderMutex());
    TSignMasterLoader old = std::move(Loader());
    Loader() = std::move(loader);
    return old;
}

TSignInfoRec NewSignRecord(const TRDSign& S) {
    TSignInfoRec r;
    r.chk = true;
    r.Angle = S.ds;
    // A master's board count beyond the ten boards of a record is cut to them.
    r.nn = std::clamp<std::int32_t>(S.nn, 0, kSignBoardMax);
    const std::int32_t stype = S.stype, st = S.st;
    for (std::int32_t i = 0; i < r.nn; ++i) {
        // With stype 1 and st 1, board 0 keeps its offset and the others get 0; with st 0 every
        // used board keeps its own.
        r.HOffset[i] = (stype == 0 || ((stype == 1 || stype == 2) && st == 0) || i == 0) ? S.skh[i] : 0.0;
        for (int j = 0; j < 2; ++j) {
            // An entry whose flag is not exactly 1 gets size 0, whatever size the master holds for
            // it.
            const bool on = S.sflg[i][j] == 1;
            r.Width[i][j] = on ? S.sww[i][j] : 0.0;
            r.Height[i][j] = on ? S.shh[i][j] : 0.0;
        }
    }
    return r;
}

// ---- TSignInfo

void TSignInfo::CheckIndex(std::int32_t i) const {
    if (i < 0 || i >= Count())
        IndexError(i);
}

void TSignInfo::SetCount(std::int32_t Value) {
    if (Value < 0)
        IndexError(Value);
    if (Value == Count())
        return;
    if (Value < Count()) {
        FList.resize(static_cast<std::size_t>(Value));
        return;
    }
    // One master load serves all the new records, and it comes before the list changes, so a
    // loader that throws leaves the old count.
    const TRDSign s = FirstMasterSign();
    FList.reserve(static_cast<std::size_t>(Value));
    while (Count() < Value)
        FList.push_back(std::make_unique<TSignInfoRec>(NewSignRecord(s)));
}

std::int32_t TSignInfo::Add() {
    FList.push_back(std::make_unique<TSignInfoRec>(NewSignRecord(FirstMasterSign())));
    return Count() - 1;
}

// An nIndex equal to Count appends. The record is built before the list is touched.
void TSignInfo::Insert(std::int32_t nIndex) {
    if (nIndex < 0 || nIndex > Count())
        IndexError(nIndex);
    auto r = std::make_unique<TSignInfoRec>(NewSignRecord(FirstMasterSign()));
    FList.insert(FList.begin() + nIndex, std::move(r));
}

void TSignInfo::Delete(std::int32_t nIndex) {
    CheckIndex(nIndex);
    FList.erase(FList.begin() + nIndex);
}

void TSignInfo::Exchange(std::int32_t nIndex1, std::int32_t nIndex2) {
    CheckIndex(nIndex1);
    CheckIndex(nIndex2);
    std::swap(FList[static_cast<std::size_t>(nIndex1)], FList[static_cast<std::size_t>(nIndex2)]);
}

// The list keeps ownership. The pointer survives insertion, exchange and sorting, which move only
// the owning pointers, but ends with its record on Delete, a smaller SetCount, or a load or
// AssignTo into this list.
PSignInfoRec TSignInfo::GetItem(std::int32_t nIndex) {
    CheckIndex(nIndex);
    return FList[static_cast<std::size_t>(nIndex)].get();
}

const TSignInfoRec* TSignInfo::GetItem(std::int32_t nIndex) const {
    CheckIndex(nIndex);
    return FList[static_cast<std::size_t>(nIndex)].get();
}

bool TSignInfo::Equal(const TSignInfo& Obj) const {
    if (Count() != Obj.Count())
        return false;
    for (std::size_t i = 0; i < FList.size(); ++i)
        if (!SameRecord(*FList[i], *Obj.FList[i]))
            return false;
    return true;
}

void TSignInfo::SORT_DATA() {
    std::vector<std::unique_ptr<TSignInfoRec>> tmp(FList.size());
    MergeSort(FList, tmp, 0, FList.size());
}

// A full copy of every record replaces the master's defaults, so the copy
// does not read the master.
void TSignInfo::AssignTo(TSignInfo& Dest) const {
    if (&Dest == this)
        return;
    std::vector<std::unique_ptr<TSignInfoRec>> copy;
    copy.reserve(FList.size());
    for (const auto& r : FList)
        copy.push_back(std::make_unique<TSignInfoRec>(*r));
    Dest.FList.swap(copy);
}

void TSignInfo::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, Count());
    for (const auto& r : FList)
        WriteRecord(Stream, *r);
}

// Every field of a record comes from the stream, so loading needs no master.
void TSignInfo::LoadFromStream(TStream& Stream) {
    // kSignRecordFixedBytes must not exceed the smallest record WriteRecord can produce, or valid
    // streams would be refused.
    const std::int32_t n = ReadCount(Stream, kSignRecordFixedBytes);
    TSignInfo fresh;
    fresh.FList.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto r = std::make_unique<TSignInfoRec>();
        ReadRecord(Stream, *r);
        fresh.FList.push_back(std::move(r));
    }
    Swap(fresh);
}

void TSignInfo::SaveToFile(const std::string& FileName) const {
    SaveStreamToFile(FileName, [this](TCacheStream& S) { SaveToStream(S); });
}

void TSignInfo::LoadFromFile(const std::string& FileName) {
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadFromStream(m);
}

// ---- block and route lists

template <class Child> void TSignList<Child>::SaveToStream(TStream& Stream) const {
    // Children follow one another without stored lengths, so each must read exactly what it wrote
    // for the next to start at the right place.
    WriteValue(Stream, this->Count());
    for (const auto& c : this->FList)
        c->SaveToStream(Stream);
}

template <class Child> void TSignList<Child>::LoadFromStream(TStream& Stream) {
    // Every child is at least its Int32 count.
    const std::int32_t n = ReadCount(Stream, 4);
    std::vector<std::unique_ptr<Child>> fresh;
    fresh.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        auto c = std::make_unique<Child>();
        c->LoadFromStream(Stream);
        fresh.push_back(std::move(c));
    }
    this->FList.swap(fresh);
}

// The template bodies are in this file, so a list over another child type needs its own line here
// to link.
template class TSignList<TSignInfo>;
template class TSignList<TSignBlock>;

} // namespace kel
