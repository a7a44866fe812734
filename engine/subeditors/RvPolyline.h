#pragma once
// Boundary polylines as they travel between a host program and the
// boundary-line sub-editor: IRvPolyline, one polyline of 3D points, and
// IRvPolylineList, an ordered list of polylines with a tab name. Both are
// reference-counted on both sides of the library boundary (the query, add
// and release operations first, counts changed atomically); a host built
// with the same compiler calls them through their tables.
//
// TRvPolyline keeps its points in one contiguous block that grows 1024
// points at a time (never written slots are zero); TRvPolylineList holds one
// reference to each of its polylines. Every change sets the object's
// modified flag, so the editor can tell whether anything goes back.
//
// Stream form, little-endian, no header: a polyline is an Int32 count n and
// n points of three Doubles (4 + 24 n bytes); a list is an Int32 count m and
// m polylines one after another. Tab names and flags are not stored. A read
// checks every count against the bytes left before it allocates and takes
// the result over only when the whole record was read; a short or damaged
// stream raises EReadError and leaves the object as it was.
#include "core/base/Stream.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/KelUnknown.h"
#include "platform/sys/AnsiString.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace kel {

inline constexpr TKelGuid IID_IRvPolyline{
    0xBDB34927, 0x593E, 0x41CC, {0x90, 0xF1, 0xC6, 0xCB, 0x37, 0xDC, 0x8C, 0x6C}};
inline constexpr TKelGuid IID_IRvPolylineList{
    0xDA376A7F, 0xBA91, 0x46EB, {0xB7, 0x0B, 0x31, 0x4C, 0xB0, 0xF6, 0x7A, 0xC3}};

// Points are allocated in blocks of this many; at most kRvMaxPoints points.
inline constexpr int32_t kRvPointBlock = 1024;
inline constexpr int32_t kRvMaxPoints = 89478485;

class IRvPolyline : public IKelUnknown {
public:
    // First point of the contiguous storage, null without points; valid
    // until the next change.
    virtual TPointX* GetPointData() = 0;
    virtual TPointX GetPoints(int32_t nIdx) = 0;
    virtual void SetPoints(int32_t nIdx, const TPointX& Value) = 0;
    virtual int32_t GetCount() = 0;
    virtual void SetCount(int32_t Value) = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool Value) = 0;
    virtual TPointX GetLast() = 0;
    virtual int32_t Add(double dX, double dY, double dZ) = 0;
    virtual void Insert(int32_t nIdx, double dX, double dY, double dZ) = 0;
    virtual void Delete(int32_t nIdx) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int32_t nIdx1, int32_t nIdx2) = 0;
    virtual void Assign(IRvPolyline* Src) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual void LoadFormStream(TStream& Stream) = 0;
    virtual void Reverse() = 0;

protected:
    ~IRvPolyline() = default;
};

class IRvPolylineList : public IKelUnknown {
public:
    // The polyline at nIdx, borrowed: the list keeps its reference (AddRef
    // to keep it beyond the list's next change).
    virtual IRvPolyline* GetItems(int32_t nIdx) = 0;
    virtual int32_t GetCount() = 0;
    virtual void SetCount(int32_t Value) = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool Value) = 0;
    virtual AnsiString GetTabName() = 0;
    virtual void SetTabName(const AnsiString& Value) = 0;
    virtual int32_t Add() = 0;
    virtual void Insert(int32_t nIdx) = 0;
    virtual void Delete(int32_t nIdx) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int32_t nIdx1, int32_t nIdx2) = 0;
    virtual void Assign(IRvPolylineList* Src) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual void LoadFormStream(TStream& Stream) = 0;

protected:
    ~IRvPolylineList() = default;
};

// A counted reference: adds one on copy, releases on destruction.
template <class T> class TKelRef {
public:
    TKelRef() = default;
    // Takes over a reference the caller already holds.
    static TKelRef Adopt(T* p) noexcept {
        TKelRef r;
        r.FPtr = p;
        return r;
    }
    // Adds a reference of its own.
    explicit TKelRef(T* p) noexcept : FPtr(p) {
        if (FPtr)
            FPtr->AddRef();
    }
    TKelRef(const TKelRef& o) noexcept : TKelRef(o.FPtr) {}
    TKelRef(TKelRef&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    TKelRef& operator=(TKelRef o) noexcept {
        std::swap(FPtr, o.FPtr);
        return *this;
    }
    ~TKelRef() {
        if (FPtr)
            FPtr->Release();
    }
    T* get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }
    // Hands the reference to the caller.
    T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

private:
    T* FPtr = nullptr;
};

class TRvPolyline final : public IRvPolyline {
public:
    // A new polyline with one reference, held by the caller.
    static IRvPolyline* Create();

    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    TPointX* GetPointData() override;
    TPointX GetPoints(int32_t nIdx) override;
    void SetPoints(int32_t nIdx, const TPointX& Value) override;
    int32_t GetCount() override { return FCount; }
    void SetCount(int32_t Value) override;
    bool GetModified() override { return FModified; }
    void SetModified(bool Value) override { FModified = Value; }
    TPointX GetLast() override;
    int32_t Add(double dX, double dY, double dZ) override;
    void Insert(int32_t nIdx, double dX, double dY, double dZ) override;
    void Delete(int32_t nIdx) override;
    void Clear() override;
    void Exchange(int32_t nIdx1, int32_t nIdx2) override;
    void Assign(IRvPolyline* Src) override;
    void SaveToStream(TStream& Stream) override;
    void LoadFormStream(TStream& Stream) override;
    void Reverse() override;

    int32_t Capacity() const noexcept { return int32_t(FPoints.size()); }

private:
    TRvPolyline();
    ~TRvPolyline() = default;
    void CheckIndex(int32_t nIdx) const;
    void SetCapacityFor(int32_t count);
    void Grow();

    std::atomic<int32_t> FRefCount{0};
    std::vector<TPointX> FPoints; // FCapacity points
    int32_t FCount = 0;
    bool FModified = false;
};

class TRvPolylineList final : public IRvPolylineList {
public:
    // A new empty list with one reference, held by the caller.
    static IRvPolylineList* Create();

    int32_t QueryInterface(const TKelGuid& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    IRvPolyline* GetItems(int32_t nIdx) override;
    int32_t GetCount() override { return int32_t(FList.size()); }
    void SetCount(int32_t Value) override;
    bool GetModified() override;
    void SetModified(bool Value) override;
    AnsiString GetTabName() override { return FTabName; }
    void SetTabName(const AnsiString& Value) override { FTabName = Value; }
    int32_t Add() override;
    void Insert(int32_t nIdx) override;
    void Delete(int32_t nIdx) override;
    void Clear() override;
    void Exchange(int32_t nIdx1, int32_t nIdx2) override;
    void Assign(IRvPolylineList* Src) override;
    void SaveToStream(TStream& Stream) override;
    void LoadFormStream(TStream& Stream) override;

private:
    TRvPolylineList() = default;
    ~TRvPolylineList() = default;
    void CheckIndex(int32_t nIdx) const;

    std::atomic<int32_t> FRefCount{0};
    std::vector<TKelRef<IRvPolyline>> FList;
    bool FModified = false;
    AnsiString FTabName;
};

// The smallest multiple of the point block not below n (n >= 0).
int32_t RvCapacityFor(int32_t n) noexcept;

} // namespace kel
