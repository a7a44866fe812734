#pragma once
// Small containers used across the viewer and the engine: a pointer list
// with a custom comparison, a sorted insert and two stable sorts (TYList);
// lists of integers, doubles and double arrays; a growable bit set with a
// stream form (TYBits); and backups of overwritten values that can be put
// back (TYBackupColor).
#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kel {

// Comparison of two list items: negative, 0 or positive.
using TYListCompare = std::function<int(void* Item1, void* Item2)>;
// Key of an item for SortEx; must lie in 0..MaxKey.
using TYListGetKey = std::function<uint16_t(void* Item, uint32_t Param)>;

// A list of untyped pointers that it does not own.
class TYList {
public:
    virtual ~TYList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    void* Items(int Index) const;
    void SetItems(int Index, void* Item);
    int Add(void* Item);
    void Insert(int Index, void* Item);
    virtual void Delete(int Index);
    virtual void Clear() { FItems.clear(); }
    int IndexOf(void* Item) const;
    void Exchange(int Index1, int Index2);

    // Used by AddEx and IndexOfEx; unset: unsigned order of the pointers.
    TYListCompare CompareProc;

    // Inserts into a list kept sorted by the comparison; an item equal to
    // one present goes right after the equal item the search met.
    int AddEx(void* Item);
    // Binary search; the index of an item comparing equal, else -1.
    int IndexOfEx(void* Item) const;
    // Stable merge sort.
    void MergeSort(const TYListCompare& Compare);
    // Stable counting sort by a key in 0..MaxKey; nothing when MaxKey is 0
    // or no key function is given. A key above MaxKey raises EListError
    // and leaves the list as it was.
    void SortEx(const TYListGetKey& GetKeyProc, uint16_t MaxKey, uint32_t Param);

protected:
    void CheckIndex(int Index) const;
    int Compare(void* a, void* b) const;
    std::vector<void*> FItems;
};

// 32-bit integers.
class TIntList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(int32_t Value);
    int32_t Items(int Index) const;
    void SetItems(int Index, int32_t Value);
    int32_t operator[](int Index) const { return Items(Index); }
    // EListError when the list is empty.
    int32_t LastInt() const;
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    std::vector<int32_t> FItems;
};

// Doubles.
class TDoubleList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(double Value);
    double Items(int Index) const;
    void SetItems(int Index, double Value);
    double operator[](int Index) const { return Items(Index); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // Ascending by value.
    void Sort();

private:
    std::vector<double> FItems;
};

// Copies of arrays of doubles; the user of the list knows their lengths.
class TDoubleArrayList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(const std::vector<double>& Value);
    int Add(const double* Value, size_t Length);
    // Address of the first double of entry Index (nullptr for an empty entry).
    const double* Items(int Index) const;
    size_t Length(int Index) const;
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // Ascending by the first double of each entry (empty entries first).
    void Sort();

private:
    std::vector<std::vector<double>> FItems;
};

class EBitsError : public EListError {
public:
    EBitsError() : EListError("インデックスが範囲を超えました") {}
};

// A growable bit set; bit i lies in 32-bit word i / 32 at bit i % 32.
class TYBits {
public:
    int32_t Size() const { return FSize; }
    // Negative: EBitsError. Storage is whole 32-bit words; when the word
    // count does not change the stored bits are kept as they are.
    void SetSize(int32_t Value);
    bool GetBit(int32_t Index) const;
    // Grows the set to Index + 1 bits when needed.
    void SetBit(int32_t Index, bool Value);
    bool operator[](int32_t Index) const { return GetBit(Index); }
    // The lowest clear bit below Size, or Size when all are set.
    int32_t OpenBit() const;
    bool Equal(const TYBits& Obj) const;
    // Storage size in bytes: ((Size + 31) / 32) * 4.
    int32_t StorageSize() const { return static_cast<int32_t>(FWords.size() * 4); }

    // Int32 Size, Int32 storage size, then the storage words.
    void SaveToStream(TStream& Stream) const;
    // EReadError when the two counts disagree, a count is negative or the
    // storage runs past the stream; the set is unchanged then.
    void LoadFromStream(TStream& Stream);
    void Assign(const TYBits& Source);

private:
    static size_t WordsFor(int64_t bits) { return static_cast<size_t>((bits + 31) / 32); }
    int32_t FSize = 0;
    std::vector<uint32_t> FWords;
};

// A value of 1, 2 or 4 bytes that was overwritten, and where it lay.
class TYBackupColor {
public:
    // Records the address, the size and the value found there (a byte
    // zero-extended, a 16-bit value sign-extended; nothing for other sizes).
    void Backup(void* AAddr, int ASize);
    // Writes the saved value back.
    void Restore() const;

    int Size() const { return FSize; }
    void* Addr() const { return FAddr; }
    int32_t OrgColor() const { return FOrgColor; }

private:
    int FSize = 0;
    void* FAddr = nullptr;
    int32_t FOrgColor = 0;
};

using TYBackupList = std::vector<std::unique_ptr<TYBackupColor>>;

// Writes the low byte, the low 16 bits or all 32 bits of AValue for ASize
// 1, 2 or 4; nothing for any other size. AAddr need not be aligned.
void WriteSizedValue(void* AAddr, int ASize, int32_t AValue);
// Backs up the value at AAddr into List (when given), then writes AValue.
void SetValueWithBackup(TYBackupList* List, void* AAddr, int ASize, int32_t AValue);
// Restores the backups from the last to the first and empties the list, so
// a field changed twice gets its first value back.
void RestoreBackups(TYBackupList& List);

} // namespace kel
