/*
 * Keeps rows of station ranges per side and lets callers look them up, trim, merge, mirror, shift,
 * sort and stream them. A pair holds one list for each side, a list owns its rows, and calls on
 * the pair are passed down to both lists. Copying goes through the stream form: Assign saves the
 * source to memory and reads it back with the target's own virtual reader. The station list at the
 * end stays sorted because Add2 asks IndexOfSta for the place before it inserts.
 */
#include "viewer/earthwork/AOPtn.h"

#include "core/base/Stream.h"
#include "core/values/StaRange.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kel {

namespace {

// Marked noreturn, so GetItems can dereference straight after its check.
[[noreturn]] void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// The stream methods of the base classes raise at run time instead of being pure virtual, because
// NewItem and the pair's constructor create plain base objects.
[[noreturn]] void AbstractError() {
    throw EKelError("Abstract Error");
}

} // namespace

// --- row ---

TAOPtnDataBase::TAOPtnDataBase(TAOPtnListBase* AOwner) : FOwner(AOwner) {}

TAOPtnDataBase::~TAOPtnDataBase() {
    FOwner = nullptr;
}

// The edge modes belong to the smaller and larger station, whatever order the two are stored in.
// For a row 10..20 with an excluded start, t1 is -1e-8, so 10 itself gives -1 and 10.001 gives 0.
int TAOPtnDataBase::IsRange(double ASta) const noexcept {
    const double t1 = FStaEdge1 == semInclude ? 1e-8 : -1e-8;
    const double t2 = FStaEdge2 == semInclude ? 1e-8 : -1e-8;
    int r = 0;
    if (Sta1() - t1 > ASta)
        r = -1;
    // Tested last, so 1 wins where both tests hold, as in a zero-length row with two excluded
    // ends.
    if (ASta > Sta2() + t2)
        r = 1;
    return r;
}

// Compares the ends in ascending order and stores them that way, so a row held as 20, 10 becomes
// 10, 20 even if neither end moves.
void TAOPtnDataBase::SetMgData(double dSta1, double dSta2) noexcept {
    if (dSta1 > dSta2)
        std::swap(dSta1, dSta2);
    double a = Sta1(), b = Sta2();
    if (std::fabs(a - dSta1) > 5e-7)
        a = dSta1;
    if (std::fabs(b - dSta2) > 5e-7)
        b = dSta2;
    FSta1 = a;
    FSta2 = b;
}

void TAOPtnDataBase::SaveToStream(TStream&) const {
    AbstractError();
}

void TAOPtnDataBase::LoadFromStream(TStream&) {
    AbstractError();
}

void TAOPtnDataBase::Assign(const TAOPtnDataBase& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    // Saving leaves the position at the end of the data; without the rewind the reader would find
    // nothing.
    m.SetPosition(0);
    LoadFromStream(m);
}

// Writes the stations as stored rather than through Sta1 and Sta2, so a descending pair survives a
// round trip. LoadRange32 must read the same four fields in this order.
void TAOPtnDataBase::SaveRange32(TStream& S) const {
    WriteValue(S, FSta1);
    WriteValue(S, FSta2);
    WriteValue(S, StaEdgeIndex1());
    WriteValue(S, StaEdgeIndex2());
}

void TAOPtnDataBase::LoadRange32(TStream& S) {
    std::int32_t e1 = 0, e2 = 0;
    ReadValue(S, FSta1);
    ReadValue(S, FSta2);
    ReadValue(S, e1);
    ReadValue(S, e2);
    SetStaEdgeIndex1(e1);
    SetStaEdgeIndex2(e2);
}

// --- list ---

TAOPtnListBase::~TAOPtnListBase() = default;

std::unique_ptr<TAOPtnDataBase> TAOPtnListBase::NewItem() {
    return std::make_unique<TAOPtnDataBase>(this);
}

// Appends without sorting or checking for overlap, gives both ends the same mode and returns the
// new row's index.
int TAOPtnListBase::Add(double dSta1, double dSta2, TStaEdgeMode StaEdge) {
    auto row = NewItem();
    row->FSta1 = dSta1;
    row->FSta2 = dSta2;
    row->FStaEdge1 = StaEdge;
    row->FStaEdge2 = StaEdge;
    FList.push_back(std::move(row));
    return Count() - 1;
}

void TAOPtnListBase::Insert(int nIndex) {
    if (nIndex < 0 || nIndex > Count())
        ListIndexError(nIndex);
    FList.insert(FList.begin() + nIndex, NewItem());
}

void TAOPtnListBase::Delete(int nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        return;
    FList.erase(FList.begin() + nIdx);
}

void TAOPtnListBase::Exchange(int idx1, int idx2) {
    if (idx1 < 0 || idx1 >= Count() || idx2 < 0 || idx2 >= Count())
        return;
    std::swap(FList[static_cast<std::size_t>(idx1)], FList[static_cast<std::size_t>(idx2)]);
}

// On an empty list the index becomes -1, which GetItems turns into EListError.
TAOPtnDataBase& TAOPtnListBase::Last() const {
    return GetItems(Count() - 1);
}

TAOPtnDataBase& TAOPtnListBase::GetItems(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        ListIndexError(nIdx);
    return *FList[static_cast<std::size_t>(nIdx)];
}

// Linear search, so the list need not be sorted; where rows overlap, the first in list order wins.
// -1 means no row holds the station.
int TAOPtnListBase::FindSta(double ASta) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<std::size_t>(i)]->IsRange(ASta) == 0)
            return i;
    return -1;
}

int TAOPtnListBase::IncludeItems(double ASta1, double ASta2) const {
    for (int i = 0; i < Count(); ++i) {
        const auto& r = *FList[static_cast<std::size_t>(i)];
        if (r.IsRange(ASta1) < 0 && r.IsRange(ASta2) > 0)
            return i;
    }
    return -1;
}

// Both ends of each row go through Add2, so an end shared by two adjoining rows is entered once.
void TAOPtnListBase::MakeSta(TAOStaList& StaList) const {
    for (const auto& r : FList)
        for (double s : {r->Sta1(), r->Sta2()})
            StaList.Add2(s, TStaKinds(1u));
}

// Earlier rows take precedence: ri stays as it is while later rows are changed against it. With ri
// 0..10, a later 5..20 becomes 10..20, and a later 2..8 collapses to 10..10 and is removed at the
// end.
bool TAOPtnListBase::DeleteOverlap() {
    for (int i = 0; i < Count(); ++i) {
        auto& ri = *FList[static_cast<std::size_t>(i)];
        if (ri.Sta1() == ri.Sta2())
            continue;
        for (int j = i + 1; j < Count(); ++j) {
            auto& rj = *FList[static_cast<std::size_t>(j)];
            if (rj.Sta1() == rj.Sta2())
                continue;
            const double s1 = rj.Sta1(), s2 = rj.Sta2();
            const int a = ri.IsRange(s1), b = ri.IsRange(s2);
            // Sta1 and Sta2 name the smaller and larger station: set them
            // through the stored field that holds each.
            double n1 = s1, n2 = s2;
            if (a == 0)
                n1 = ri.Sta2();
            if (b == 0)
                n2 = ri.Sta2();
            const bool ordered = rj.FSta1 <= rj.FSta2;
            rj.FSta1 = ordered ? n1 : n2;
            rj.FSta2 = ordered ? n2 : n1;
        }
    }
    // The result reports removed rows only; trimming a row does not make it true.
    return DeleteZeroLen();
}

bool TAOPtnListBase::DeleteZeroLen() {
    bool any = false;
    // Runs backwards so that an erase does not shift the rows still to be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        const auto& r = *FList[static_cast<std::size_t>(i)];
        if (std::fabs(r.Sta1() - r.Sta2()) < 1e-8) {
            FList.erase(FList.begin() + i);
            any = true;
        }
    }
    return any;
}

bool TAOPtnListBase::MergeOverlap() {
    TStaRange rng;
    for (const auto& r : FList)
        rng.Add(r->Sta1(), r->Sta2());
    // An equal count is taken as nothing merged, and the rows stay untouched with their data and
    // edge modes.
    if (rng.Count() == Count())
        return false;
    std::vector<std::pair<double, double>> merged;
    for (int i = 0; i < rng.Count(); ++i)
        merged.emplace_back(rng.Items(i).ssta(), rng.Items(i).esta());
    // The old rows are dropped here. Their replacements come from NewItem with included ends, so
    // only the station ranges carry over.
    Clear();
    for (const auto& [a, b] : merged)
        Add(a, b);
    return true;
}

// Mirrors each station about the middle of ssta..esta. Over 0..100, a row 10..30 is first swapped
// to 30, 10 and then mirrored to 70, 90, so an ascending pair stays ascending. The edge modes swap
// along with the ends, and reversing the list keeps rows in ascending order if they were so
// before.
void TAOPtnListBase::ReverseSta(double ssta, double esta) {
    FLR = 1 - FLR;
    const double m = (ssta + esta) / 2;
    std::reverse(FList.begin(), FList.end());
    for (auto& r : FList) {
        std::swap(r->FSta1, r->FSta2);
        r->FSta1 = m + (m - r->FSta1);
        r->FSta2 = m + (m - r->FSta2);
        std::swap(r->FStaEdge1, r->FStaEdge2);
        r->ReverseData(ssta, esta);
    }
}

void TAOPtnListBase::ShiftSta(double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    for (auto& r : FList) {
        r->FSta1 += d;
        r->FSta2 += d;
    }
}

// Moves only the owning pointers, so references to rows stay valid. Less must be a strict
// ordering; rows it treats as equal may end up in either order.
void TAOPtnListBase::SortBy(const std::function<bool(const TAOPtnDataBase&, const TAOPtnDataBase&)>& Less) {
    std::sort(FList.begin(), FList.end(),
              [&](const std::unique_ptr<TAOPtnDataBase>& a, const std::unique_ptr<TAOPtnDataBase>& b) {
                  return Less(*a, *b);
              });
}

void TAOPtnListBase::Sort() {
    // Rows whose starts lie within 1e-8 compare equal.
    SortBy([](const TAOPtnDataBase& a, const TAOPtnDataBase& b) { return a.Sta1() < b.Sta1() - 1e-8; });
}

void TAOPtnListBase::ChangeFileName(const std::vector<std::string>& AOldName,
                                    const std::vector<std::string>& ANewName) {
    for (auto& r : FList)
        r->ChangeFileName(AOldName, ANewName);
}

void TAOPtnListBase::ComSaveToStream(TStream& AStream) const {
    WriteValue(AStream, static_cast<std::int32_t>(Count()));
    for (const auto& r : FList)
        WriteBlock(AStream, [&](TStream& S) { r->SaveToStream(S); });
}

// Appends to the rows already present, so a caller that wants a replacement must clear first.
void TAOPtnListBase::ComLoadFromStream(TStream& AStream) {
    std::int32_t n = 0;
    ReadValue(AStream, n);
    // Every row takes at least its four-byte block length.
    if (n < 0 || n > BytesLeft(AStream) / 4)
        throw EReadError("pattern row count " + std::to_string(n) + " beyond the data");
    for (std::int32_t i = 0; i < n; ++i) {
        auto row = NewItem();
        ReadBlock(AStream, [&](TStream& S) { row->LoadFromStream(S); });
        // Added only after its block was read, so an exception leaves no half-read row in the
        // list, though earlier rows remain.
        FList.push_back(std::move(row));
    }
}

void TAOPtnListBase::SaveToStream(TStream&) const {
    AbstractError();
}

void TAOPtnListBase::LoadFromStream(TStream&) {
    AbstractError();
}

void TAOPtnListBase::Assign(const TAOPtnListBase& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// --- pair ---

TAOPtnListLRBase::TAOPtnListLRBase(const TListFactory& AListClass) {
    // An empty factory, or one that returns null, falls back to the plain base list, so both sides
    // exist from here on.
    for (int lr = 0; lr < 2; ++lr) {
        FList[static_cast<std::size_t>(lr)] = AListClass ? AListClass() : nullptr;
        if (!FList[static_cast<std::size_t>(lr)])
            FList[static_cast<std::size_t>(lr)] = std::make_unique<TAOPtnListBase>();
        FList[static_cast<std::size_t>(lr)]->SetOwner(this, lr);
    }
}

TAOPtnListLRBase::~TAOPtnListLRBase() {
    for (auto& l : FList)
        if (l)
            l->Clear();
}

void TAOPtnListLRBase::Clear() {
    for (auto& l : FList)
        l->Clear();
}

// Swapping the lists matches the flip of FLR inside each list's ReverseSta: afterwards the list at
// index 0 again reports side 0.
void TAOPtnListLRBase::ReverseSta(double ssta, double esta) {
    std::swap(FList[0], FList[1]);
    FList[0]->ReverseSta(ssta, esta);
    FList[1]->ReverseSta(ssta, esta);
}

void TAOPtnListLRBase::ShiftSta(double OldSta, double NewSta) {
    for (auto& l : FList)
        l->ShiftSta(OldSta, NewSta);
}

// One block per side, left first; ComLoadFromStream relies on the same order.
void TAOPtnListLRBase::ComSaveToStream(TStream& AStream) const {
    for (const auto& l : FList)
        WriteBlock(AStream, [&](TStream& S) { l->SaveToStream(S); });
}

void TAOPtnListLRBase::ComLoadFromStream(TStream& AStream) {
    Clear();
    for (auto& l : FList)
        ReadBlock(AStream, [&](TStream& S) { l->LoadFromStream(S); });
}

void TAOPtnListLRBase::SaveToStream(TStream&) const {
    AbstractError();
}

void TAOPtnListLRBase::LoadFromStream(TStream&) {
    AbstractError();
}

void TAOPtnListLRBase::Assign(const TAOPtnListLRBase& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    m.SetPosition(0);
    LoadFromStream(m);
}

// --- station list ---

void TAOStaData::Assign(const TCustomStaListItem& Source) {
    TCustomStaListItem::Assign(Source);
    // The extra fields are copied only from another TAOStaData; with a different item type they
    // keep their present values.
    if (const auto* s = dynamic_cast<const TAOStaData*>(&Source)) {
        FIdx = s->FIdx;
        FFkEdge = s->FFkEdge;
        FSlp = s->FSlp;
        FDir = s->FDir;
    }
}

int TAOStaList::CompareSta(double A, double B) const {
    if (std::fabs(A - B) < 5e-9)
        return 0;
    return A < B ? -1 : 1;
}

bool TAOStaList::IsInRange(double StSta, double EdSta, double Sta) const {
    return Sta > StSta - 5e-9 && Sta < EdSta + 5e-9;
}

// Binary search that stops at an equal station or at the gap holding dSta. With 0, 10, 20 and dSta
// 15, mid is 1, 10 lies below and 20 above, so the answer is 2 with bFind false. A station past
// the last gives Count.
int TAOStaList::IndexOfSta(double dSta, bool& bFind) const {
    bFind = false;
    const int n = Count();
    if (n == 0)
        return 0;
    if (Sta(0) > dSta)
        return 0;
    if (Sta(n - 1) < dSta)
        return n;
    int lo = 0, hi = n - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const double s = Sta(mid);
        if (std::fabs(dSta - s) < 1e-8) {
            bFind = true;
            return mid;
        }
        if (mid + 1 < n && s < dSta && Sta(mid + 1) > dSta) {
            bFind = std::fabs(dSta - Sta(mid + 1)) < 1e-8;
            return mid + 1;
        }
        if (s > dSta)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Count, the answer of IndexOfSta for a station past the end, is no valid insert position here and
// goes to Add instead.
void TAOStaList::InsertSta(int Idx, double dSta, TStaKinds Kinds) {
    if (Idx < 0 || Idx >= Count())
        Add(dSta, 0, Kinds);
    else
        Insert(Idx, dSta, 0, Kinds);
}

// A station already listed gets AKinds instead of a second entry. Returns the index found by the
// search, which for 15 in 0, 10, 20 is 2.
int TAOStaList::Add2(double ASta, TStaKinds AKinds) {
    bool f = false;
    int idx = IndexOfSta(ASta, f);
    if (f) {
        SetKinds(idx, AKinds);
        return idx;
    }
    InsertSta(idx, ASta, AKinds);
    return idx;
}

// Overwrites the previous contents of StaList and keeps the list's order.
void TAOStaList::GetStaList(std::vector<double>& StaList) const {
    StaList.resize(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        StaList[static_cast<std::size_t>(i)] = Sta(i);
}

} // namespace kel
