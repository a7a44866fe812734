/*
 * Keeps boundary polylines and lists of them in memory and moves them to and from streams. Edits
 * by index check the index first, then change the point block and set the modified flag; the list
 * does the same with counted references to polylines it creates itself. Assigning and loading
 * build the new contents aside and swap them in at the end, so an exception halfway leaves the old
 * contents in place. Objects are created with one reference and delete themselves when the last is
 * released.
 */
#include "engine/subeditors/RvPolyline.h"

#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kel {

namespace {

[[noreturn]] void RangeError(int32_t nIdx) {
    throw EListError("Polyline範囲外(" + std::to_string(nIdx) + ")");
}

[[noreturn]] void LimitError() {
    throw EListError("確保数の限界を超えています");
}

int32_t QueryFor(IKelUnknown* self, const TKelGuid& own, const TKelGuid& iid, void** out) {
    // The identifier of COM's base interface IUnknown, which both classes answer beside their own.
    static constexpr TKelGuid kUnknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    if (!out)
        return kNoInterface;
    if (iid == own || iid == kUnknown) {
        // The reference is added before the pointer is handed out, so the caller owns one and has
        // to release it.
        self->AddRef();
        *out = self;
        return 0;
    }
    *out = nullptr;
    return kNoInterface;
}

// An Int32 count of records of recordSize bytes, checked against the bytes
// left before anything is allocated.
int32_t ReadCount(TStream& S, int64_t recordSize) {
    int32_t n = 0;
    S.ReadBuffer(&n, sizeof n);
    if (n < 0)
        throw EReadError("境界線データの件数が不正です(" + std::to_string(n) + ")");
    // The product is taken in 64 bits, so a huge count cannot wrap round and pass. With points of
    // 24 bytes, n = 1000 needs 24000 bytes left.
    if (int64_t(n) * recordSize > BytesLeft(S))
        throw EReadError("境界線データが途中で終わっています");
    return n;
}

void WriteInt32(TStream& S, int32_t v) {
    S.WriteBuffer(&v, sizeof v);
}

} // namespace

int32_t RvCapacityFor(int32_t n) noexcept {
    // Rounds up in 64 bits: 0 gives 0, 1 and 1024 give 1024, 1025 gives 2048. Close to the Int32
    // limit the product reaches 2147483648, which the next line cuts to INT32_MAX.
    const int64_t blocks = (int64_t(std::max(n, 0)) + kRvPointBlock - 1) / kRvPointBlock;
    return int32_t(std::min<int64_t>(blocks * kRvPointBlock, INT32_MAX));
}

// ---------------------------------------------------------------------------

TRvPolyline::TRvPolyline() : FPoints(size_t(kRvPointBlock)) {}

IRvPolyline* TRvPolyline::Create() {
    auto* p = new TRvPolyline();
    p->AddRef();
    return p;
}

int32_t TRvPolyline::QueryInterface(const TKelGuid& iid, void** out) {
    return QueryFor(this, IID_IRvPolyline, iid, out);
}

int32_t TRvPolyline::AddRef() {
    return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t TRvPolyline::Release() {
    // Acquire-release order lets the thread that drops the last reference see the other threads'
    // writes before it deletes the object.
    const int32_t n = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0)
        delete this;
    return n;
}

void TRvPolyline::CheckIndex(int32_t nIdx) const {
    if (nIdx < 0 || nIdx >= FCount)
        RangeError(nIdx);
}

// Fits the storage to count in whole blocks, so it shrinks as well as grows. A count of 0 leaves
// no slots at all, and Grow then makes the first block again.
void TRvPolyline::SetCapacityFor(int32_t count) {
    if (count > kRvMaxPoints)
        LimitError();
    FPoints.resize(size_t(RvCapacityFor(count)));
}

// Has to run before a point is written at FCount; a full block of 1024 slots becomes 2048. The
// resize may move the points, which ends the use of a pointer from GetPointData.
void TRvPolyline::Grow() {
    if (FCount < int32_t(FPoints.size()))
        return;
    const int64_t wanted = int64_t(FPoints.size()) + kRvPointBlock;
    if (FCount + 1 > kRvMaxPoints)
        LimitError();
    FPoints.resize(size_t(std::min<int64_t>(wanted, RvCapacityFor(kRvMaxPoints))));
}

TPointX* TRvPolyline::GetPointData() {
    return FCount > 0 ? FPoints.data() : nullptr;
}

TPointX TRvPolyline::GetPoints(int32_t nIdx) {
    CheckIndex(nIdx);
    return FPoints[size_t(nIdx)];
}

void TRvPolyline::SetPoints(int32_t nIdx, const TPointX& Value) {
    CheckIndex(nIdx);
    // Writing the value that is already there leaves the modified flag as it was.
    if (FPoints[size_t(nIdx)] == Value)
        return;
    FPoints[size_t(nIdx)] = Value;
    FModified = true;
}

void TRvPolyline::SetCount(int32_t Value) {
    if (Value == FCount)
        return;
    if (Value < 0)
        RangeError(Value);
    SetCapacityFor(Value);
    FCount = Value;
    FModified = true;
}

TPointX TRvPolyline::GetLast() {
    // An empty polyline asks for index -1 here and so raises the range error.
    CheckIndex(FCount - 1);
    return FPoints[size_t(FCount - 1)];
}

int32_t TRvPolyline::Add(double dX, double dY, double dZ) {
    Grow();
    FModified = true;
    FPoints[size_t(FCount)] = TPointX(dX, dY, dZ);
    return FCount++;
}

void TRvPolyline::Insert(int32_t nIdx, double dX, double dY, double dZ) {
    // The index has to name an existing point, so a position equal to the count raises; appending
    // is done with Add.
    CheckIndex(nIdx);
    Grow();
    FModified = true;
    // Copies from the back because the ranges overlap: inserting at 1 in A B C moves C, then B,
    // and frees slot 1.
    std::copy_backward(FPoints.begin() + nIdx, FPoints.begin() + FCount, FPoints.begin() + FCount + 1);
    FPoints[size_t(nIdx)] = TPointX(dX, dY, dZ);
    ++FCount;
}

void TRvPolyline::Delete(int32_t nIdx) {
    CheckIndex(nIdx);
    FModified = true;
    std::copy(FPoints.begin() + nIdx + 1, FPoints.begin() + FCount, FPoints.begin() + nIdx);
    --FCount;
    // The freed slot is blanked, so a later SetCount that grows over it does not bring the old
    // point back.
    FPoints[size_t(FCount)] = TPointX();
}

void TRvPolyline::Clear() {
    if (FCount != 0)
        FModified = true;
    FCount = 0;
    // Swapping in a fresh block gives back the memory of a long polyline, which clearing the
    // vector would keep.
    std::vector<TPointX>(size_t(kRvPointBlock)).swap(FPoints);
}

void TRvPolyline::Exchange(int32_t nIdx1, int32_t nIdx2) {
    CheckIndex(nIdx1);
    CheckIndex(nIdx2);
    FModified = true;
    std::swap(FPoints[size_t(nIdx1)], FPoints[size_t(nIdx2)]);
}

void TRvPolyline::Assign(IRvPolyline* Src) {
    if (!Src)
        throw EListError("境界線データがありません");
    const int32_t n = Src->GetCount();
    if (n < 0 || n > kRvMaxPoints)
        LimitError();
    // Through a copy, so that assigning a polyline to itself keeps it.
    std::vector<TPointX> points(size_t(RvCapacityFor(n)));
    if (n > 0)
        std::memcpy(static_cast<void*>(points.data()), Src->GetPointData(), size_t(n) * sizeof(TPointX));
    FPoints.swap(points);
    FCount = n;
    FModified = true;
}

void TRvPolyline::SaveToStream(TStream& Stream) {
    WriteInt32(Stream, FCount);
    if (FCount > 0)
        Stream.WriteBuffer(FPoints.data(), int64_t(FCount) * int64_t(sizeof(TPointX)));
}

void TRvPolyline::LoadFormStream(TStream& Stream) {
    const int32_t n = ReadCount(Stream, int64_t(sizeof(TPointX)));
    if (n > kRvMaxPoints)
        LimitError();
    std::vector<TPointX> points(size_t(RvCapacityFor(n)));
    if (n > 0)
        Stream.ReadBuffer(points.data(), int64_t(n) * int64_t(sizeof(TPointX)));
    FPoints.swap(points);
    FCount = n;
    // Loaded contents count as unchanged, whereas Assign counts as an edit.
    FModified = false;
}

void TRvPolyline::Reverse() {
    FModified = true;
    // Only the used part is turned; reversing the whole block would bring unused slots to the
    // front.
    std::reverse(FPoints.begin(), FPoints.begin() + FCount);
}

// ---------------------------------------------------------------------------

IRvPolylineList* TRvPolylineList::Create() {
    auto* p = new TRvPolylineList();
    p->AddRef();
    return p;
}

int32_t TRvPolylineList::QueryInterface(const TKelGuid& iid, void** out) {
    return QueryFor(this, IID_IRvPolylineList, iid, out);
}

int32_t TRvPolylineList::AddRef() {
    return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t TRvPolylineList::Release() {
    const int32_t n = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0)
        delete this;
    return n;
}

void TRvPolylineList::CheckIndex(int32_t nIdx) const {
    if (nIdx < 0 || nIdx >= int32_t(FList.size()))
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
}

IRvPolyline* TRvPolylineList::GetItems(int32_t nIdx) {
    CheckIndex(nIdx);
    return FList[size_t(nIdx)].get();
}

void TRvPolylineList::SetCount(int32_t Value) {
    if (Value == GetCount())
        return;
    if (Value < 0)
        throw EListError("List count out of bounds (" + std::to_string(Value) + ")");
    FModified = true;
    while (GetCount() > Value)
        FList.pop_back();
    FList.reserve(size_t(Value));
    // Adopt takes over the one reference that Create returns; adding another would keep the
    // polyline alive after the list drops it.
    while (GetCount() < Value)
        FList.push_back(TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create()));
}

bool TRvPolylineList::GetModified() {
    if (FModified)
        return true;
    // The list's own flag covers its order and number of polylines; points edited through a
    // borrowed polyline show only in that polyline's flag.
    return std::any_of(FList.begin(), FList.end(), [](const auto& p) { return p->GetModified(); });
}

void TRvPolylineList::SetModified(bool Value) {
    // Passed down as well, since one polyline still flagged would make GetModified return true
    // right after a reset.
    for (auto& p : FList)
        p->SetModified(Value);
    FModified = Value;
}

int32_t TRvPolylineList::Add() {
    FList.push_back(TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create()));
    FModified = true;
    return GetCount() - 1;
}

void TRvPolylineList::Insert(int32_t nIdx) {
    // Unlike the polyline's Insert, the position may equal the count, which appends.
    if (nIdx < 0 || nIdx > GetCount())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    FList.insert(FList.begin() + nIdx, TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create()));
    FModified = true;
}

void TRvPolylineList::Delete(int32_t nIdx) {
    CheckIndex(nIdx);
    // Erasing releases the list's reference; the polyline lives on only while someone else holds
    // one.
    FList.erase(FList.begin() + nIdx);
    FModified = true;
}

void TRvPolylineList::Clear() {
    FList.clear();
    FModified = true;
}

void TRvPolylineList::Exchange(int32_t nIdx1, int32_t nIdx2) {
    CheckIndex(nIdx1);
    CheckIndex(nIdx2);
    std::swap(FList[size_t(nIdx1)], FList[size_t(nIdx2)]);
    FModified = true;
}

void TRvPolylineList::Assign(IRvPolylineList* Src) {
    if (!Src)
        throw EListError("境界線データがありません");
    // The source's polylines are held first, so that a list assigned to
    // itself keeps its points.
    std::vector<TKelRef<IRvPolyline>> src;
    const int32_t n = Src->GetCount();
    src.reserve(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        src.emplace_back(Src->GetItems(i));
    const AnsiString tab = Src->GetTabName();
    std::vector<TKelRef<IRvPolyline>> fresh;
    fresh.reserve(src.size());
    for (auto& s : src) {
        fresh.push_back(TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create()));
        // The points are copied into new polylines, so later edits of the source do not reach this
        // list.
        fresh.back()->Assign(s.get());
    }
    FList.swap(fresh);
    FTabName = tab;
    FModified = true;
}

void TRvPolylineList::SaveToStream(TStream& Stream) {
    WriteInt32(Stream, GetCount());
    for (auto& p : FList)
        p->SaveToStream(Stream);
}

void TRvPolylineList::LoadFormStream(TStream& Stream) {
    // Each polyline takes at least its own 4-byte count, so 12 bytes left allow at most 3
    // polylines.
    const int32_t m = ReadCount(Stream, 4);
    std::vector<TKelRef<IRvPolyline>> fresh;
    fresh.reserve(size_t(m));
    for (int32_t i = 0; i < m; ++i) {
        fresh.push_back(TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create()));
        fresh.back()->LoadFormStream(Stream);
    }
    FList.swap(fresh);
    FModified = false;
}

} // namespace kel
