#pragma once
// Extension items of width data: per block any number of (identifier,
// payload) items that the list keeps without interpreting them, so items the
// running program does not know survive a load and save byte for byte.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/records/TeskOfk.h"

namespace kel {

class TStream;

// Base of every extension item class.
class TWRExtData {
public:
    TWRExtData() = default;
    virtual ~TWRExtData() = default;
    virtual void Clear() = 0;
    virtual std::uint32_t DataID() const = 0;
    virtual void SaveToStream(TStream& S) = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    // Station transforms of items that hold stations (none by default).
    virtual void ReverseSta(double /*ssta*/, double /*esta*/) {}
    virtual void ShiftSta(double /*OldSta*/, double /*NewSta*/) {}
    // False after a load that failed: such an item must not be stored back
    // over the payload it came from.
    virtual bool Loaded() const { return true; }
    void Assign(TWRExtData& Source);
};

// The items of one block (it owns the records and their payloads).
class TWRExtDataItems {
public:
    TWRExtDataItems() = default;
    ~TWRExtDataItems();
    TWRExtDataItems(const TWRExtDataItems&) = delete;
    TWRExtDataItems& operator=(const TWRExtDataItems&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    const TWRDataRec& GetItems(int index) const { return *FList.at(static_cast<size_t>(index)); }
    int IndexOf(std::uint32_t nID) const;
    void AddExtData(TWRExtData& Item);
    // Loads the stored payload of Item's identifier into Item: false when
    // there is none or the item reports that it did not load.
    bool WriteExtData(TWRExtData& Item) const;
    bool DeleteItem(std::uint32_t nID);
    void Clear();
    void Assign(const TWRExtDataItems& Source);
    // Appends a raw record (the list takes the payload copy).
    void AddRaw(std::uint32_t nID, const std::uint8_t* data, std::int32_t size);

private:
    std::vector<TWRDataRec*> FList;
};

// One entry of items per block of the owning width data.
class TWRExtDataList {
public:
    TWRExtDataList() = default;
    TWRExtDataList(const TWRExtDataList&) = delete;
    TWRExtDataList& operator=(const TWRExtDataList&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    void SetCount(int Value);
    TWRExtDataItems& GetItems(int index) { return *FList.at(static_cast<size_t>(index)); }
    const TWRExtDataItems& GetItems(int index) const { return *FList.at(static_cast<size_t>(index)); }
    void Clear() { FList.clear(); }
    void AddExtData(int index, TWRExtData& Item) { GetItems(index).AddExtData(Item); }
    bool WriteExtData(int index, TWRExtData& Item) const { return GetItems(index).WriteExtData(Item); }
    void DeleteItems(int index) { GetItems(index).Clear(); }
    void DuplicateData(int SrcIndex, int DstIndex);
    void Assign(const TWRExtDataList& Source);
    // The trailer: nothing for a list without entries.
    void SaveToStream(TStream& S) const;
    // EReadError "拡張情報を保持していません" for a bad magic or short data.
    void LoadFromStream(TStream& S);

    // Entry moves that follow the owning data's block edits.
    void Insert(int index);
    void Delete(int index);
    void Exchange(int a, int b);

private:
    std::vector<std::unique_ptr<TWRExtDataItems>> FList;
};

// "<_AWR_EXTDATA_>" and a NUL.
extern const char kAwrExtMagic[16];

} // namespace kel
