#pragma once
// An owning list of child objects with index-checked access, member-wise
// comparison and deep copy: the shape of the nested route data lists (width
// composition and sign data), one level above their records.
#include "platform/sys/KelError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

template <class Child> class TOwnedChildList {
public:
    TOwnedChildList() = default;
    TOwnedChildList(const TOwnedChildList&) = delete;
    TOwnedChildList& operator=(const TOwnedChildList&) = delete;

    void Clear() { FList.clear(); }
    // A new empty child; its index.
    std::int32_t Add() {
        FList.push_back(std::make_unique<Child>());
        return Count() - 1;
    }
    void Delete(std::int32_t nIdx) {
        (void)GetItems(nIdx);
        FList.erase(FList.begin() + nIdx);
    }
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(FList.size()); }
    // Index errors raise EListError.
    Child& GetItems(std::int32_t nIdx) {
        if (nIdx < 0 || nIdx >= Count())
            throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
        return *FList[static_cast<std::size_t>(nIdx)];
    }
    const Child& GetItems(std::int32_t nIdx) const {
        return const_cast<TOwnedChildList*>(this)->GetItems(nIdx);
    }
    // The same count and every child pair equal, in order.
    bool Equal(const TOwnedChildList& Obj) const {
        return Same(Obj, [](const Child& a, const Child& b) { return a.Equal(b); });
    }
    // Dest receives a new child per child, assigned from it (deep copy).
    void AssignTo(TOwnedChildList& Dest) const {
        if (&Dest == this)
            return;
        std::vector<std::unique_ptr<Child>> copy;
        copy.reserve(FList.size());
        for (const auto& c : FList) {
            auto n = std::make_unique<Child>();
            c->AssignTo(*n);
            copy.push_back(std::move(n));
        }
        Dest.FList.swap(copy);
    }
    void Swap(TOwnedChildList& o) noexcept { FList.swap(o.FList); }

protected:
    template <class F> bool Same(const TOwnedChildList& Obj, F same) const {
        if (Count() != Obj.Count())
            return false;
        for (std::size_t i = 0; i < FList.size(); ++i)
            if (!same(*FList[i], *Obj.FList[i]))
                return false;
        return true;
    }
    std::vector<std::unique_ptr<Child>> FList;
};

} // namespace kel
