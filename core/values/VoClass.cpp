/*
 * Implements index-checked lists of pointers, integers, doubles and double arrays, a growable bit
 * set with a stream format, and a log of overwritten values that can be rolled back. The pointer
 * list can be kept in order through sorted insertion and binary search, which share one
 * comparison, or be reordered by a merge or counting sort. Bad list indexes raise EListError and
 * bad bit indexes EBitsError. The bit set copies itself through its own save and load code, so
 * that format must carry its whole state.
 */
#include "core/values/VoClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kel {

namespace {

[[noreturn]] void ListIndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Ascending with NaN last: a strict weak order even for NaN, which the
// sort needs to stay inside the array.
bool DoubleLess(double a, double b) {
    // Two NaNs are not less than each other either way, so they count as equal; any other value
    // sorts before them.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

} // namespace

// ---------------------------------------------------------------------------
// TYList

void TYList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
}

void* TYList::Items(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TYList::SetItems(int Index, void* Item) {
    CheckIndex(Index);
    FItems[static_cast<size_t>(Index)] = Item;
}

int TYList::Add(void* Item) {
    FItems.push_back(Item);
    return Count() - 1;
}

// Index may equal Count(), which appends; the other index checks stop one lower.
void TYList::Insert(int Index, void* Item) {
    if (Index < 0 || Index > Count())
        ListIndexError(Index);
    FItems.insert(FItems.begin() + Index, Item);
}

// Removes the pointer only; the object it points to is not freed. Later items move down by one
// index.
void TYList::Delete(int Index) {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

// Linear search by pointer identity that needs no ordering and gives the first match, or -1.
int TYList::IndexOf(void* Item) const {
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TYList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// Without a CompareProc, items are ordered by address. Sorted insertion and lookup both come
// through here, so changing CompareProc on a filled list invalidates the order they rely on.
int TYList::Compare(void* a, void* b) const {
    if (CompareProc)
        return CompareProc(a, b);
    const auto ua = reinterpret_cast<uintptr_t>(a);
    const auto ub = reinterpret_cast<uintptr_t>(b);
    return ua < ub ? -1 : ua > ub ? 1 : 0;
}

// Binary search for the insert position; the list must already be ordered by Compare. With 10, 20,
// 30 and a new 25, mid is 1, lo moves to 2, and 25 is below 30, so it goes in at index 2.
int TYList::AddEx(void* Item) {
    if (FItems.empty()) {
        FItems.push_back(Item);
        return 0;
    }
    int lo = 0, hi = Count() - 1, pos = 0;
    for (;;) {
        const int mid = lo + (hi - lo) / 2;
        const int rc = Compare(Item, FItems[static_cast<size_t>(mid)]);
        // An equal item ends the search at once and the new one goes directly after it. That need
        // not be the end of the run: a 7 added to 7, 7, 7 lands at index 2.
        if (lo == hi || rc == 0) {
            pos = rc < 0 ? mid : mid + 1;
            break;
        }
        if (rc < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        if (lo > hi) {
            pos = rc < 0 ? lo : hi + 1;
            break;
        }
    }
    FItems.insert(FItems.begin() + pos, Item);
    return pos;
}

// Needs the order that AddEx keeps. Among equal items it returns whichever the halving meets
// first, not necessarily the lowest index.
int TYList::IndexOfEx(void* Item) const {
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int rc = Compare(Item, FItems[static_cast<size_t>(mid)]);
        if (rc == 0)
            return mid;
        if (rc < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Stable top-down merge sort. The parameter hides the member Compare, so CompareProc plays no part
// here, and an empty function leaves the list as it is.
void TYList::MergeSort(const TYListCompare& Compare) {
    if (FItems.size() < 2 || !Compare)
        return;
    // Only the left half of a merge is copied out, and it holds at most half the items rounded up:
    // 5 items give a left half of 3, and 5 / 2 + 1 is 3.
    std::vector<void*> scratch(FItems.size() / 2 + 1);
    std::function<void(size_t, size_t)> sort = [&](size_t lo, size_t hi) {
        if (lo >= hi)
            return;
        const size_t mid = lo + (hi - lo) / 2;
        sort(lo, mid);
        sort(mid + 1, hi);
        const size_t leftLen = mid - lo + 1;
        std::copy(FItems.begin() + static_cast<std::ptrdiff_t>(lo),
                  FItems.begin() + static_cast<std::ptrdiff_t>(mid + 1), scratch.begin());
        size_t i = 0, j = mid + 1, k = lo;
        while (i < leftLen && j <= hi) {
            // The right item goes first only when strictly smaller, which keeps equal items in
            // their old order.
            if (Compare(scratch[i], FItems[j]) > 0)
                FItems[k++] = FItems[j++];
            else
                FItems[k++] = scratch[i++];
        }
        // Only left items need copying back; leftover right items already stand in their final
        // places.
        while (i < leftLen)
            FItems[k++] = scratch[i++];
    };
    sort(0, FItems.size() - 1);
}

// Stable counting sort on keys 0..MaxKey, the bound included. It asks for each key once and fills
// a separate array, so a key above the bound throws with the list unchanged.
void TYList::SortEx(const TYListGetKey& GetKeyProc, uint16_t MaxKey, uint32_t Param) {
    if (MaxKey == 0 || !GetKeyProc)
        return;
    std::vector<uint16_t> keys(FItems.size());
    std::vector<size_t> start(static_cast<size_t>(MaxKey) + 2, 0);
    for (size_t i = 0; i < FItems.size(); ++i) {
        keys[i] = GetKeyProc(FItems[i], Param);
        if (keys[i] > MaxKey)
            throw EListError("Sort key " + std::to_string(keys[i]) + " above its bound " +
                             std::to_string(MaxKey));
        // Counting one slot higher makes the running sum below give each key's first position.
        // Keys 2, 0, 2 with MaxKey 2 count as 0, 1, 0, 2 and sum to 0, 1, 1, 3: key 0 starts at 0
        // and key 2 at 1.
        ++start[static_cast<size_t>(keys[i]) + 1];
    }
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<void*> sorted(FItems.size());
    // Walking in list order and advancing the key's slot after each item is what keeps equal keys
    // in order.
    for (size_t i = 0; i < FItems.size(); ++i)
        sorted[start[keys[i]]++] = FItems[i];
    FItems.swap(sorted);
}

// ---------------------------------------------------------------------------
// TIntList, TDoubleList, TDoubleArrayList

int TIntList::Add(int32_t Value) {
    FItems.push_back(Value);
    return Count() - 1;
}
int32_t TIntList::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}
void TIntList::SetItems(int Index, int32_t Value) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FItems[static_cast<size_t>(Index)] = Value;
}
int32_t TIntList::LastInt() const {
    // An empty list has no last index, so the error reports -1.
    if (FItems.empty())
        ListIndexError(-1);
    return FItems.back();
}
void TIntList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
}

int TDoubleList::Add(double Value) {
    FItems.push_back(Value);
    return Count() - 1;
}
double TDoubleList::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}
void TDoubleList::SetItems(int Index, double Value) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FItems[static_cast<size_t>(Index)] = Value;
}
void TDoubleList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
}
void TDoubleList::Sort() {
    std::sort(FItems.begin(), FItems.end(), DoubleLess);
}

int TDoubleArrayList::Add(const std::vector<double>& Value) {
    FItems.push_back(Value);
    return Count() - 1;
}
int TDoubleArrayList::Add(const double* Value, size_t Length) {
    // A null pointer stores an empty array whatever Length says.
    FItems.emplace_back(Value, Value + (Value ? Length : 0));
    return Count() - 1;
}
// The pointer refers to the list's own storage and must not be used after that entry is deleted.
// An empty array gives nullptr, so pair this with Length.
const double* TDoubleArrayList::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    const auto& v = FItems[static_cast<size_t>(Index)];
    return v.empty() ? nullptr : v.data();
}
size_t TDoubleArrayList::Length(int Index) const {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)].size();
}
void TDoubleArrayList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
}
// Orders by first element only, with empty arrays in front and those starting with NaN last.
// Arrays with equal first elements may end up in any order.
void TDoubleArrayList::Sort() {
    std::sort(FItems.begin(), FItems.end(), [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.empty() || b.empty())
            return a.empty() && !b.empty();
        return DoubleLess(a.front(), b.front());
    });
}

// ---------------------------------------------------------------------------
// TYBits

void TYBits::SetSize(int32_t Value) {
    if (Value == FSize)
        return;
    if (Value < 0)
        throw EBitsError();
    const size_t words = WordsFor(Value);
    // FSize is set only after the resize, so a failed allocation leaves the old size in force.
    if (words != FWords.size())
        FWords.resize(words, 0u); // keeps the common leading words, new ones zero
    FSize = Value;
}

bool TYBits::GetBit(int32_t Index) const {
    if (Index < 0 || Index >= FSize)
        throw EBitsError();
    return (FWords[static_cast<size_t>(Index) / 32] >> (Index % 32)) & 1u;
}

// Writing past the end grows the set, even when Value is false, whereas GetBit throws there.
// INT32_MAX is refused because Index + 1 would overflow.
void TYBits::SetBit(int32_t Index, bool Value) {
    if (Index < 0 || Index == INT32_MAX)
        throw EBitsError();
    if (Index >= FSize)
        SetSize(Index + 1);
    uint32_t& w = FWords[static_cast<size_t>(Index) / 32];
    const uint32_t mask = 1u << (Index % 32);
    w = Value ? (w | mask) : (w & ~mask);
}

// Finds the lowest clear bit, or returns FSize when all are set, which is the index SetBit would
// grow into.
int32_t TYBits::OpenBit() const {
    for (size_t wi = 0; wi < FWords.size(); ++wi) {
        if (FWords[wi] == 0xFFFFFFFFu)
            continue;
        for (int b = 0; b < 32; ++b) {
            const int64_t i = static_cast<int64_t>(wi) * 32 + b;
            // The last word may extend beyond the set. With 3 bits all set, bit 3 of the word is
            // clear but outside, so the answer is 3.
            if (i >= FSize)
                return FSize;
            if (!((FWords[wi] >> b) & 1u))
                return static_cast<int32_t>(i);
        }
    }
    return FSize;
}

bool TYBits::Equal(const TYBits& Obj) const {
    return FSize == Obj.FSize && FWords == Obj.FWords;
}

// Writes the bit count, the storage size in bytes, then each word low byte first on any platform:
// bit 9 alone is stored as 00 02 00 00.
void TYBits::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, FSize);
    WriteValue(Stream, StorageSize());
    std::vector<uint8_t> raw(FWords.size() * 4);
    for (size_t i = 0; i < FWords.size(); ++i)
        for (int b = 0; b < 4; ++b)
            raw[i * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(FWords[i] >> (8 * b));
    Stream.WriteBuffer(raw.data(), static_cast<int64_t>(raw.size()));
}

void TYBits::LoadFromStream(TStream& Stream) {
    int32_t size = 0, storage = 0;
    ReadValue(Stream, size);
    ReadValue(Stream, storage);
    if (size < 0)
        throw EReadError("Bit set: negative size " + std::to_string(size));
    const int64_t expected = static_cast<int64_t>(WordsFor(size)) * 4;
    // The storage size must be the one the bit count gives; a stream that
    // says otherwise would read into storage of another size.
    if (storage != expected)
        throw EReadError("Bit set: storage of " + std::to_string(storage) + " bytes does not match " +
                         std::to_string(size) + " bits");
    // Checked before allocating, so a huge bit count in a short stream cannot request a huge
    // buffer.
    if (expected > BytesLeft(Stream))
        throw EReadError("Bit set: " + std::to_string(expected) + " bytes of storage exceed the stream");
    std::vector<uint8_t> raw(static_cast<size_t>(expected));
    Stream.ReadBuffer(raw.data(), expected);
    std::vector<uint32_t> words(raw.size() / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint32_t>(raw[i * 4]) | static_cast<uint32_t>(raw[i * 4 + 1]) << 8 |
                   static_cast<uint32_t>(raw[i * 4 + 2]) << 16 | static_cast<uint32_t>(raw[i * 4 + 3]) << 24;
    // The members change only here, after every read has succeeded; a failed load keeps the
    // previous bits.
    FWords.swap(words);
    FSize = size;
}

void TYBits::Assign(const TYBits& Source) {
    if (&Source == this)
        return;
    TMemoryStream m;
    Source.SaveToStream(m);
    // Saving leaves the position at the end, so it must be rewound before loading.
    m.SetPosition(0);
    LoadFromStream(m);
}

// ---------------------------------------------------------------------------
// Backups

void TYBackupColor::Backup(void* AAddr, int ASize) {
    // Keeps the address, not just the value, so the target must still exist when Restore runs. For
    // sizes other than 1, 2 and 4 nothing is read, and Restore writes nothing.
    FAddr = AAddr;
    FSize = ASize;
    FOrgColor = 0;
    if (!AAddr)
        return;
    switch (ASize) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, AAddr, 1);
        FOrgColor = v;
        break;
    }
    case 2: {
        // Sign extension does no harm, as the write masks to 16 bits: 0xFFFE is held as -2 and
        // goes back as 0xFFFE.
        int16_t v;
        std::memcpy(&v, AAddr, 2);
        FOrgColor = v;
        break;
    }
    case 4:
        std::memcpy(&FOrgColor, AAddr, 4);
        break;
    default:
        break;
    }
}

void TYBackupColor::Restore() const {
    WriteSizedValue(FAddr, FSize, FOrgColor);
}

void WriteSizedValue(void* AAddr, int ASize, int32_t AValue) {
    if (!AAddr)
        return;
    switch (ASize) {
    case 1: {
        const auto v = static_cast<uint8_t>(AValue & 0xFF);
        std::memcpy(AAddr, &v, 1);
        break;
    }
    case 2: {
        const auto v = static_cast<uint16_t>(AValue & 0xFFFF);
        std::memcpy(AAddr, &v, 2);
        break;
    }
    case 4:
        std::memcpy(AAddr, &AValue, 4);
        break;
    default:
        break;
    }
}

void SetValueWithBackup(TYBackupList* List, void* AAddr, int ASize, int32_t AValue) {
    // The old value is logged before the write; reversing the two would record the new one.
    // Without a list the write cannot be rolled back.
    if (List) {
        auto b = std::make_unique<TYBackupColor>();
        b->Backup(AAddr, ASize);
        List->push_back(std::move(b));
    }
    WriteSizedValue(AAddr, ASize, AValue);
}

void RestoreBackups(TYBackupList& List) {
    // Newest first, so an address written twice ends at its oldest value: after 1, 2, 3 the log
    // holds 1 and 2, and undoing 2 then 1 leaves 1.
    for (auto it = List.rbegin(); it != List.rend(); ++it)
        (*it)->Restore();
    List.clear();
}

} // namespace kel
