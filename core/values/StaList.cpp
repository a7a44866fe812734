/*
 * Holds stations with attributes and kind bits in two list classes, one storing records by value,
 * the other owning items made by a replaceable item class. Add and Insert check a station against
 * the list's range, but neither sorts. The position searches need ascending stations, so Sort or
 * DeleteDup has to run first. Both classes share the search templates below, which order stations
 * exactly, while CompareSta decides whether neighbours count as the same station.
 */
#include "core/values/StaList.h"

#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"

#include <algorithm>

namespace kel {

int CompareStaTol(double A, double B) {
    return CompareTol6(A, B);
}

bool IsStaInRange(double StSta, double EdSta, double Sta) {
    // The comparisons are strict, so a station exactly kStaTolHalf outside a limit is already out
    // of range.
    return Sta > StSta - kStaTolHalf && Sta < EdSta + kStaTolHalf;
}

namespace {
[[noreturn]] void IndexError(int i, int count) {
    throw EListError("リストのインデックスが範囲外です (" + std::to_string(i) + " / " +
                     std::to_string(count) + ")");
}

// Binary search with exact comparisons; the complement of the insertion point when absent.
template <class Get> int ExactSearch(int count, double dSta, Get get) {
    // With stations 0, 20, 40, a search for 30 ends at lo = 2 and returns ~2 = -3. The complement
    // is negative even for position 0, so it cannot be mistaken for a hit.
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const double s = get(mid);
        if (dSta > s)
            lo = mid + 1;
        else if (dSta < s)
            hi = mid - 1;
        else
            return mid;
    }
    return ~lo;
}

// The result runs from 0 to count, where count means behind the last station. An empty list gives
// -1, which Insert would reject as an index, so it needs its own handling.
template <class Get, class Cmp> int SortPos(int count, double dSta, bool bInsFornt, Get get, Cmp cmp) {
    if (count == 0)
        return -1;
    if (dSta < get(0))
        return 0;
    if (dSta > get(count - 1))
        return count;
    int i = ExactSearch(count, dSta, get);
    // An exact hit is moved to the first or last entry of its run of equal stations. For 10, 20,
    // 20, 30 and station 20 the result is 1 with bInsFornt and 2 without, the last equal entry
    // itself and not the place after it.
    if (i >= 0) {
        if (bInsFornt) {
            while (i > 0 && cmp(get(i - 1), dSta) == 0)
                --i;
        } else {
            while (i < count - 1 && cmp(get(i + 1), dSta) == 0)
                ++i;
        }
        return i;
    }
    // A station that is merely within tolerance of an entry also ends here, since the search is
    // exact, and its run is not walked.
    return ~i; // the first station above dSta
}
} // namespace

// ---------------------------------------------------------------------------
// TStaList

TStaRec& TStaList::At(int i) {
    // The reference points into the vector, so adding, deleting or sorting can invalidate it or
    // leave it on another record.
    if (i < 0 || i >= Count())
        IndexError(i, Count());
    return FList[static_cast<size_t>(i)];
}
const TStaRec& TStaList::At(int i) const {
    if (i < 0 || i >= Count())
        IndexError(i, Count());
    return FList[static_cast<size_t>(i)];
}

bool TStaList::Accepts(double dSta) const {
    // Equal limits switch the range check off.
    return FStSta == FEdSta || IsInRange(FStSta, FEdSta, dSta);
}

// Appends without regard to order and returns the new index, or -1 when the station is out of
// range.
int TStaList::Add(double dSta, int32_t Attr, TStaKinds Kinds, double dValue) {
    if (!Accepts(dSta))
        return -1;
    TStaRec r;
    r.dSta = dSta;
    r.Attr = Attr;
    r.Kinds = Kinds;
    r.dValue = dValue;
    FList.push_back(std::move(r));
    return Count() - 1;
}

bool TStaList::Insert(int Index, double dSta, int32_t Attr, TStaKinds Kinds, double dValue) {
    // Index may equal Count, which appends. This check comes first, so a bad index throws even for
    // a station that would be refused.
    if (Index < 0 || Index > Count())
        IndexError(Index, Count());
    if (!Accepts(dSta))
        return false;
    TStaRec r;
    r.dSta = dSta;
    r.Attr = Attr;
    r.Kinds = Kinds;
    r.dValue = dValue;
    FList.insert(FList.begin() + Index, std::move(r));
    return true;
}

void TStaList::AddStaList(const TStaList& AStaList) {
    // A vector must not insert a range of its own elements, because growing invalidates the source
    // iterators, so appending the list to itself goes through a copy. Neither path applies the
    // range check.
    if (&AStaList == this) {
        const std::vector<TStaRec> copy = FList;
        FList.insert(FList.end(), copy.begin(), copy.end());
        return;
    }
    FList.insert(FList.end(), AStaList.FList.begin(), AStaList.FList.end());
}

void TStaList::Delete(int nIdx) {
    // Called just for its bounds check, which throws before erase could get a bad iterator.
    At(nIdx);
    FList.erase(FList.begin() + nIdx);
}

void TStaList::DeleteKind(TStaKinds AKinds) {
    // Runs backwards so that an erase does not shift entries still to be visited. An entry goes
    // only when its last kind is removed; one that had none of AKinds stays, even with no kinds at
    // all.
    for (int i = Count() - 1; i >= 0; --i) {
        TStaRec& r = FList[static_cast<size_t>(i)];
        if (!r.Kinds.Intersects(AKinds))
            continue;
        r.Kinds.Remove(AKinds);
        if (r.Kinds.Empty())
            FList.erase(FList.begin() + i);
    }
}

void TStaList::Sort() {
    // Stable, so records with the same station keep their order of entry.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TStaRec& a, const TStaRec& b) { return a.dSta < b.dSta; });
}

void TStaList::CustomSort(int (*ACompare)(const TStaRec&, const TStaRec&)) {
    if (!ACompare)
        return;
    // A negative result puts a before b, and 0 keeps their present order. The function has to be a
    // consistent ordering, as std::stable_sort requires.
    std::stable_sort(FList.begin(), FList.end(),
                     [ACompare](const TStaRec& a, const TStaRec& b) { return ACompare(a, b) < 0; });
}

void TStaList::CustomSortList(const std::function<int(const TStaRec&, const TStaRec&)>& ACompare) {
    if (!ACompare)
        return;
    std::stable_sort(FList.begin(), FList.end(),
                     [&ACompare](const TStaRec& a, const TStaRec& b) { return ACompare(a, b) < 0; });
}

void TStaList::DeleteDup() {
    Sort();
    // Each record is merged into its lower neighbour, so the lowest station of a group survives
    // with its own dValue and the joined kinds and attribute bits. Since only neighbours are
    // compared, a chain of close stations collapses into one even if its ends are further apart
    // than the tolerance.
    for (int i = Count() - 1; i >= 1; --i) {
        TStaRec& hi = FList[static_cast<size_t>(i)];
        TStaRec& lo = FList[static_cast<size_t>(i - 1)];
        if (CompareSta(hi.dSta, lo.dSta) == 0) {
            lo.Kinds |= hi.Kinds;
            lo.Attr |= hi.Attr;
            FList.erase(FList.begin() + i);
        }
    }
    FList.shrink_to_fit();
}

int TStaList::IndexOf(double dSta) const {
    // A linear scan that works on an unsorted list and finds the first station CompareSta counts
    // as equal, unlike the exact BinarySearch.
    for (int i = 0; i < Count(); ++i)
        if (CompareSta(FList[static_cast<size_t>(i)].dSta, dSta) == 0)
            return i;
    return -1;
}

int TStaList::BinarySearch(double dSta) const {
    return ExactSearch(Count(), dSta, [this](int i) { return FList[static_cast<size_t>(i)].dSta; });
}

int TStaList::IndexOfSortPos(double dSta, bool bInsFornt) const {
    return SortPos(
        Count(), dSta, bInsFornt, [this](int i) { return FList[static_cast<size_t>(i)].dSta; },
        [this](double a, double b) { return CompareSta(a, b); });
}

void TStaList::Assign(const TStaList& Source) {
    if (&Source == this)
        return;
    // Only the records are copied. This list keeps its own range limits and does not check the new
    // stations against them.
    FList = Source.FList;
}

// ---------------------------------------------------------------------------
// TCustomStaListItem

void TCustomStaListItem::Assign(const TCustomStaListItem& Source) {
    FSta = Source.FSta;
    FAttr = Source.FAttr;
    FText = Source.FText;
    FKinds = Source.FKinds;
}

// The order of fields is the stream format, and LoadFromStream_DefParam has to read them in the
// same order.
void TCustomStaListItem::SaveToStream_DefParam(TStream& AStm) const {
    WriteValue(AStm, FSta);
    WriteValue(AStm, FAttr);
    WriteString(AStm, FText);
    // The byte count precedes the kind bits, which follow lowest byte first: bits 0x102 are
    // written as 02 01 00 00.
    WriteValue(AStm, uint8_t{4});
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(FKinds.Bits >> (8 * i));
    AStm.WriteBuffer(bytes, 4);
}

void TCustomStaListItem::LoadFromStream_DefParam(TStream& AStm) {
    // Read into locals first, so a short stream leaves the item unchanged.
    double sta = 0;
    int32_t attr = 0;
    ReadValue(AStm, sta);
    ReadValue(AStm, attr);
    std::string text = ReadString(AStm);
    uint8_t n = 0;
    ReadValue(AStm, n);
    // Checked before the loop, so a count larger than the rest of the stream is reported as a
    // kind-reading error.
    if (BytesLeft(AStm) < n)
        throw EReadError("測点種別の読み込み中にストリームが終わりました");
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t b = 0;
        ReadValue(AStm, b);
        // Bytes after the fourth are read but dropped, which leaves the stream at the end of the
        // field. With fewer than four, the upper bits stay 0.
        if (i < 4)
            bits |= static_cast<uint32_t>(b) << (8 * i);
    }
    FSta = sta;
    FAttr = attr;
    FText = std::move(text);
    FKinds = TStaKinds(bits);
}

// ---------------------------------------------------------------------------
// TCustomStaList

TCustomStaListItem& TCustomStaList::At(int i) {
    if (i < 0 || i >= Count())
        IndexError(i, Count());
    // Items live on the heap behind their pointers, so a reference stays valid through sorting and
    // growth until the item is deleted or the list reassigned.
    return *FItems[static_cast<size_t>(i)];
}
const TCustomStaListItem& TCustomStaList::At(int i) const {
    if (i < 0 || i >= Count())
        IndexError(i, Count());
    return *FItems[static_cast<size_t>(i)];
}

std::unique_ptr<TCustomStaListItem> TCustomStaList::NewItem() const {
    // The item class is taken from GetItemClass when first needed (a virtual
    // call is only meaningful once construction is over).
    if (!FItemClass) {
        // The factory is kept after the first call, so a later change in what GetItemClass returns
        // has no effect on this list.
        FItemClass = GetItemClass();
        if (!FItemClass)
            FItemClass = StaListItemClass<TCustomStaListItem>();
    }
    auto item = FItemClass();
    // A factory that yields nothing is replaced by the base item, so callers can use the result
    // without a null check.
    if (!item)
        item = std::make_unique<TCustomStaListItem>();
    return item;
}

bool TCustomStaList::Accepts(double dSta) const {
    return FStSta == FEdSta || IsInRange(FStSta, FEdSta, dSta);
}

int TCustomStaList::Add(double dSta, int32_t Attr, TStaKinds Kinds) {
    if (!Accepts(dSta))
        return -1;
    auto item = NewItem();
    item->SetSta(dSta);
    item->SetAttr(Attr);
    item->SetKinds(Kinds);
    item->SetText(std::string());
    // The item is complete before it enters the list, so an exception while filling it leaves the
    // list as it was.
    FItems.push_back(std::move(item));
    return Count() - 1;
}

bool TCustomStaList::Insert(int Index, double dSta, int32_t Attr, TStaKinds Kinds) {
    if (Index < 0 || Index > Count())
        IndexError(Index, Count());
    if (!Accepts(dSta))
        return false;
    auto item = NewItem();
    item->SetSta(dSta);
    item->SetAttr(Attr);
    item->SetKinds(Kinds);
    item->SetText(std::string());
    FItems.insert(FItems.begin() + Index, std::move(item));
    return true;
}

void TCustomStaList::AddStaList(const TCustomStaList& AStaList) {
    // The count is taken before the loop, so appending the list to itself doubles it and ends. The
    // copies are made by this list's item class, whatever class the source uses, and are not
    // range-checked.
    const int n = AStaList.Count();
    for (int i = 0; i < n; ++i) {
        auto item = NewItem();
        item->Assign(AStaList.At(i));
        FItems.push_back(std::move(item));
    }
}

void TCustomStaList::Delete(int nIdx) {
    At(nIdx);
    FItems.erase(FItems.begin() + nIdx);
}

void TCustomStaList::DeleteKind(TStaKinds AKinds) {
    // Backwards for the same reason as in TStaList::DeleteKind; erasing the pointer also destroys
    // the item.
    for (int i = Count() - 1; i >= 0; --i) {
        TCustomStaListItem& it = *FItems[static_cast<size_t>(i)];
        if (!it.Kinds().Intersects(AKinds))
            continue;
        it.RemoveKinds(AKinds);
        if (it.Kinds().Empty())
            FItems.erase(FItems.begin() + i);
    }
}

void TCustomStaList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return a->Sta() < b->Sta(); });
}

void TCustomStaList::CustomSort(int (*ACompare)(const TCustomStaListItem&, const TCustomStaListItem&)) {
    if (!ACompare)
        return;
    std::stable_sort(FItems.begin(), FItems.end(),
                     [ACompare](const auto& a, const auto& b) { return ACompare(*a, *b) < 0; });
}

void TCustomStaList::CustomSortList(
    const std::function<int(const TCustomStaListItem&, const TCustomStaListItem&)>& ACompare) {
    if (!ACompare)
        return;
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&ACompare](const auto& a, const auto& b) { return ACompare(*a, *b) < 0; });
}

void TCustomStaList::DeleteDup() {
    Sort();
    // The lower item of a pair survives and keeps its own station and text.
    for (int i = Count() - 1; i >= 1; --i) {
        TCustomStaListItem& hi = *FItems[static_cast<size_t>(i)];
        TCustomStaListItem& lo = *FItems[static_cast<size_t>(i - 1)];
        if (CompareSta(hi.Sta(), lo.Sta()) == 0) {
            lo.SetKinds(hi.Kinds());
            lo.SetAttr(lo.Attr() | hi.Attr());
            FItems.erase(FItems.begin() + i);
        }
    }
    FItems.shrink_to_fit();
}

int TCustomStaList::BinarySearch(double dSta) const {
    return ExactSearch(Count(), dSta, [this](int i) { return FItems[static_cast<size_t>(i)]->Sta(); });
}

int TCustomStaList::IndexOfSortPos(double dSta, bool bInsFornt) const {
    return SortPos(
        Count(), dSta, bInsFornt, [this](int i) { return FItems[static_cast<size_t>(i)]->Sta(); },
        [this](double a, double b) { return CompareSta(a, b); });
}

void TCustomStaList::Assign(const TCustomStaList& Source) {
    if (&Source == this)
        return;
    // The copies are built aside and moved in at the end, so a failure halfway leaves the present
    // items untouched. The range limits are not taken over.
    std::vector<std::unique_ptr<TCustomStaListItem>> copy;
    copy.reserve(Source.FItems.size());
    for (const auto& src : Source.FItems) {
        auto item = NewItem();
        item->Assign(*src);
        copy.push_back(std::move(item));
    }
    FItems = std::move(copy);
}

} // namespace kel
