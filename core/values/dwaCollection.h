#pragma once
// Stream-persistent objects and their owning list. A TDwaPersistent writes
// itself as blocks, beginning with one base block (an extension slot that
// readers skip), copies itself through a stream round trip and compares by
// its stream image. TDwaObjectList<T> stores its items each in a block of
// its own, so items written by a newer item class still load in step.
#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kel {

class TDwaPersistent {
public:
    TDwaPersistent() = default;
    virtual ~TDwaPersistent() = default;

    // Reads one block and ignores its content.
    virtual void LoadFromStream(TStream& AStream);
    // Writes one empty block.
    virtual void SaveToStream(TStream& AStream) const;
    // True when both stream images are byte for byte equal.
    virtual bool Same(const TDwaPersistent& AValue) const;
    // Saves Source to memory and loads this object from it; the target's
    // class decides how the image is read.
    virtual void Assign(const TDwaPersistent& Source);

    // The stream image of the object.
    std::vector<uint8_t> Image() const;
};

// Saves through a temporary file beside the target renamed over it, so a
// failed save keeps the previous file.
void SaveDwaPersistentToFile(const TDwaPersistent& Obj, const std::string& AFileName);
void LoadDwaPersistentFromFile(TDwaPersistent& Obj, const std::string& AFileName);

template <class T> class TDwaObjectList : public TDwaPersistent {
    static_assert(std::is_base_of_v<TDwaPersistent, T>, "items must be persistent objects");
    static_assert(std::is_default_constructible_v<T>, "items need a parameterless constructor");

    // Frees the item only when the list owns its items.
    struct ItemDeleter {
        bool owns = true;
        void operator()(T* p) const {
            if (owns)
                delete p;
        }
    };
    using Slot = std::unique_ptr<T, ItemDeleter>;

public:
    explicit TDwaObjectList(bool AOwnedObjs = true) : FOwnsObjects(AOwnedObjs) {}
    TDwaObjectList(const TDwaObjectList&) = delete;
    TDwaObjectList& operator=(const TDwaObjectList&) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }
    T* First() const {
        CheckIndex(0);
        return FItems.front().get();
    }
    T* Last() const {
        CheckIndex(0);
        return FItems.back().get();
    }
    // The entry at Idx (nullptr for an empty entry).
    T* Items(int Idx) const {
        CheckIndex(Idx);
        return FItems[static_cast<size_t>(Idx)].get();
    }
    T* operator[](int Idx) const { return Items(Idx); }
    // Replaces an entry of an owning list; the replaced item is freed.
    void SetItems(int Idx, std::unique_ptr<T> AItem) {
        CheckIndex(Idx);
        RequireOwning(true);
        FItems[static_cast<size_t>(Idx)] = MakeSlot(AItem.release());
    }
    // Replaces an entry of a non-owning list.
    void SetItemRef(int Idx, T* AItem) {
        CheckIndex(Idx);
        RequireOwning(false);
        FItems[static_cast<size_t>(Idx)] = MakeSlot(AItem);
    }
    std::vector<T*> List() const { return ToArray(); }
    std::vector<T*> ToArray() const {
        std::vector<T*> a;
        a.reserve(FItems.size());
        for (const auto& s : FItems)
            a.push_back(s.get());
        return a;
    }

    // A new T appended; returns its index. Items the list creates itself
    // (here and when loading) are freed by it even when it does not own the
    // items added by callers.
    int Emplace() { return DoAdd(MakeSlotOwned(new T())); }
    // Appends an item to an owning list.
    int Add(std::unique_ptr<T> AItem) {
        RequireOwning(true);
        return DoAdd(MakeSlot(AItem.release()));
    }
    // Appends an item that stays the caller's to a non-owning list.
    int Add(T& AItem) {
        RequireOwning(false);
        return DoAdd(MakeSlot(&AItem));
    }
    void Delete(int Idx) { DoDelete(Idx); }
    // Deletes each index, from the last array element to the first.
    void Delete(const std::vector<int>& Idx) {
        for (auto it = Idx.rbegin(); it != Idx.rend(); ++it)
            DoDelete(*it);
    }
    // Deletes the entries up to and including Idx.
    void TrimStart(int Idx) { DoDeleteRange(0, Idx); }
    // Deletes Idx and everything after it.
    void TrimEnd(int Idx) { DoDeleteRange(Idx, Count() - 1); }
    void Exchange(int Index1, int Index2) { DoExchange(Index1, Index2); }
    void Move(int CurIndex, int NewIndex) { DoMove(CurIndex, NewIndex); }
    void Clear() { FItems.clear(); }
    // Removes empty entries.
    void Pack() {
        FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [](const Slot& s) { return !s; }),
                     FItems.end());
    }
    void TrimExcess() { FItems.shrink_to_fit(); }

    // Iterates over the item pointers.
    class const_iterator {
    public:
        explicit const_iterator(typename std::vector<Slot>::const_iterator it) : FIt(it) {}
        T* operator*() const { return FIt->get(); }
        const_iterator& operator++() {
            ++FIt;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return FIt == o.FIt; }
        bool operator!=(const const_iterator& o) const { return FIt != o.FIt; }

    private:
        typename std::vector<Slot>::const_iterator FIt;
    };
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }

    // Base block, then a block holding the Int32 count and the items, each
    // in a block of its own. Empty entries are not written.
    void SaveToStream(TStream& AStream) const override {
        TDwaPersistent::SaveToStream(AStream);
        WriteBlock(AStream, [this](TStream& s) {
            int32_t n = 0;
            for (const auto& item : FItems)
                n += item ? 1 : 0;
            WriteValue(s, n);
            for (const auto& item : FItems) {
                if (!item)
                    continue;
                if (UseItemBlocks())
                    WriteBlock(s, [&](TStream& b) { item->SaveToStream(b); });
                else
                    item->SaveToStream(s);
            }
        });
    }

    // Clears the list first; an empty stream gives an empty list. Each item
    // is appended (Emplace) and then read from its block, so on a damaged
    // stream (EReadError) the items read before the damage stay in the list.
    void LoadFromStream(TStream& AStream) override {
        Clear();
        if (AStream.Size() == 0)
            return;
        TDwaPersistent::LoadFromStream(AStream);
        ReadBlock(AStream, [&](TStream& s) {
            int32_t n = 0;
            ReadValue(s, n);
            if (n < 0)
                throw EReadError("Object list: negative item count " + std::to_string(n));
            // Every item takes at least its 4-byte block length (or base block).
            if (static_cast<int64_t>(n) > BytesLeft(s) / 4)
                throw EReadError("Object list: " + std::to_string(n) + " items cannot fit into " +
                                 std::to_string(BytesLeft(s)) + " bytes");
            FItems.reserve(FItems.size() + static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) {
                T* item = Items(Emplace());
                if (UseItemBlocks())
                    ReadBlock(s, [&](TStream& b) { item->LoadFromStream(b); });
                else
                    item->LoadFromStream(s);
            }
        });
    }

    bool Same(const TDwaPersistent& AValue) const override { return TDwaPersistent::Same(AValue); }

    void LoadFromFile(const std::string& AFileName) { LoadDwaPersistentFromFile(*this, AFileName); }
    void SaveToFile(const std::string& AFileName) const { SaveDwaPersistentToFile(*this, AFileName); }

protected:
    virtual int DoAdd(Slot AItem) {
        FItems.push_back(std::move(AItem));
        return Count() - 1;
    }
    virtual void DoDelete(int Idx) {
        CheckIndex(Idx);
        FItems.erase(FItems.begin() + Idx);
    }
    // Empties every entry between the two indexes, then removes all empty
    // entries of the list.
    virtual void DoDeleteRange(int Idx1, int Idx2) {
        if (Idx1 > Idx2)
            std::swap(Idx1, Idx2);
        if (FItems.empty() || Idx2 < 0)
            return;
        CheckIndex(Idx1);
        CheckIndex(Idx2);
        for (int i = Idx1; i <= Idx2; ++i)
            FItems[static_cast<size_t>(i)].reset();
        Pack();
    }
    virtual void DoExchange(int Index1, int Index2) {
        CheckIndex(Index1);
        CheckIndex(Index2);
        std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
    }
    virtual void DoMove(int CurIndex, int NewIndex) {
        if (CurIndex == NewIndex)
            return;
        CheckIndex(CurIndex);
        CheckIndex(NewIndex);
        Slot s = std::move(FItems[static_cast<size_t>(CurIndex)]);
        FItems.erase(FItems.begin() + CurIndex);
        FItems.insert(FItems.begin() + NewIndex, std::move(s));
    }
    // Each item in a block of its own.
    virtual bool UseItemBlocks() const { return true; }

private:
    Slot MakeSlot(T* p) const { return Slot(p, ItemDeleter{FOwnsObjects}); }
    static Slot MakeSlotOwned(T* p) { return Slot(p, ItemDeleter{true}); }
    void CheckIndex(int Idx) const {
        if (Idx < 0 || Idx >= Count())
            throw EListError("List index out of bounds (" + std::to_string(Idx) + ")");
    }
    void RequireOwning(bool owning) const {
        if (owning != FOwnsObjects)
            throw EListError(owning ? "The list does not own its items: add a reference"
                                    : "The list owns its items: add a unique_ptr");
    }

    bool FOwnsObjects;
    std::vector<Slot> FItems;
};

} // namespace kel
