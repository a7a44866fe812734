#pragma once
// Two candidate indexes for mesh work: a uniform square grid of buckets over
// the XY plane (every object is entered, with its bounding rectangle, into
// the cells its rectangle touches after a margin of half a cell; a query
// returns each object near a rectangle once), and a map from XY points
// rounded to a number of decimals to an object collecting what was found at
// that point, with a neighbour query over slightly shifted keys. Neither
// index computes exact geometry: callers test the candidates.
#include "core/values/DecimalRound.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kel {

// Accessors of the indexed objects (any kind of object; the defaults take
// them as TMakePolyline).
using TAOBuketCountFunc = std::function<int(void* AObj)>;
using TAOBuketXyzFunc = std::function<TPointX(void* AObj, int AIdx)>;
using TAOBuketAttrFunc = std::function<int(void* AObj)>;
using TAOBuketAttrProc = std::function<void(void* AObj, int AValue)>;

// One entry of a cell: the object (not owned) and its bounding rectangle
// (owned by the index, shared by every cell holding the object).
struct TAOBuketData_Rec {
    void* PtData = nullptr;
    TRectX* PtRect = nullptr;
    TMakePolyline* Poly() const noexcept { return static_cast<TMakePolyline*>(PtData); }
};
using PAOBuketData_Rec = TAOBuketData_Rec*;

// The entries of one cell in insertion order.
class TAOBuketBlock {
public:
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    const TAOBuketData_Rec& Items(int idx) const { return FItems.at(static_cast<size_t>(idx)); }
    // Address of the record at idx, valid until the next record is added to
    // this cell.
    PAOBuketData_Rec PItems(int idx) { return &FItems.at(static_cast<size_t>(idx)); }
    void Add(const TAOBuketData_Rec& ARec) { FItems.push_back(ARec); }
    const std::vector<TAOBuketData_Rec>& List() const noexcept { return FItems; }

private:
    std::vector<TAOBuketData_Rec> FItems;
};

// Cell keys: the lower-left corner; ordered by X, then Y, compared exactly.
struct TAOBuketKeyLess {
    bool operator()(const TPointD& a, const TPointD& b) const noexcept {
        return a.dX < b.dX || (!(b.dX < a.dX) && a.dY < b.dY);
    }
};

class TAOBuketBlocks {
public:
    using TBlockMap = std::map<TPointD, std::unique_ptr<TAOBuketBlock>, TAOBuketKeyLess>;

    TAOBuketBlocks();
    ~TAOBuketBlocks();
    TAOBuketBlocks(const TAOBuketBlocks&) = delete;
    TAOBuketBlocks& operator=(const TAOBuketBlocks&) = delete;

    double BuketSize() const noexcept { return FBuketSize; }
    // Set before the first insertion; a size that is not a positive finite
    // number is refused (the size stays).
    void SetBuketSize(double AValue);

    // Enters one object; an object without vertices is not entered (its
    // attribute stays). Resets the object's attribute to 0.
    void AddData(void* AData);
    void AddData(TMakePolyline* AData) { AddData(static_cast<void*>(AData)); }
    void AddList(const TPolylineList& AList);

    // Objects entered near ARect, each once (X, then Y, then insertion order).
    void GetRectToList(const TRectX& ARect, std::vector<void*>& AFindList, bool AIsCache);
    // The cell records near ARect, one for each object.
    void GetRectToListBuket(const TRectX& ARect, std::vector<PAOBuketData_Rec>& ABuket, bool AIsCache);

    // The same with a cache of the caller's (the index's own cache is
    // neither read nor written): threads may query one built index at once,
    // each with its own cache.
    struct TQueryCache {
        bool Valid = false;
        TRectX Key;
        std::vector<PAOBuketData_Rec> Recs;
    };
    void GetRectToListBuket(const TRectX& ARect, std::vector<PAOBuketData_Rec>& ABuket,
                            TQueryCache& ACache) const;

    // Cell origin of a coordinate (floor, a negative exact multiple one cell
    // lower still).
    double SnapBuket(double v) const;
    // Bounding rectangle through the accessors; false without vertices.
    bool GetDataRect(void* AData, TRectX& ARect) const;

    // The cells, in key order (X, then Y).
    const TBlockMap& Blocks() const noexcept { return FBlocks; }
    TAOBuketBlock* Find(const TPointD& AKey) const;
    int Count() const noexcept { return static_cast<int>(FBlocks.size()); }

    // Attribute of an object through the accessors.
    int GetAttr(void* AObj) const { return FAttrFunc(AObj); }
    void SetAttr(void* AObj, int AValue) const { FAttrProc(AObj, AValue); }

    TAOBuketCountFunc FCountFunc;
    TAOBuketXyzFunc FXyzFunc;
    TAOBuketAttrFunc FAttrFunc;
    TAOBuketAttrProc FAttrProc;

    // How many cached queries walked the grid (tests).
    int ScanCount() const noexcept { return FScanCount; }

private:
    enum class TCacheKind : uint8_t { None, Objects, Records };
    void AddDataRect(void* AData, TRectX* ARect);
    void SnapQuery(const TRectX& ARect, TRectX& q) const;
    void ScanBuket(const TRectX& q, const std::function<void(PAOBuketData_Rec)>& AProc) const;

    TBlockMap FBlocks;
    double FBuketSize = 10.0;
    TRectX bkBuket;
    std::vector<void*> bkFind;
    TCacheKind FCacheKind = TCacheKind::None;
    std::vector<std::unique_ptr<TRectX>> FbkRectList;
    // Objects too large for a cell walk: reported by every query after the
    // walk, each with its own record.
    std::vector<TAOBuketData_Rec> FLarge;
    int FScanCount = 0;
};

// Objects of the point map: a polyline collecting what was added under a key.
using TAOPointMapCreateFunc = std::function<std::unique_ptr<TMakePolyline>()>;
using TAOPointMapAddProc = std::function<void(TMakePolyline& AObj, const void* AData)>;
using TAOPointMapAddDataProc = std::function<void(TMakePolyline& AObj)>;

struct TAOPointKeyHash {
    size_t operator()(const TPointD& p) const noexcept;
};
struct TAOPointKeyEqual {
    bool operator()(const TPointD& a, const TPointD& b) const noexcept;
};

class TAOPointMapObject {
public:
    TAOPointMapObject();
    virtual ~TAOPointMapObject();
    TAOPointMapObject(const TAOPointMapObject&) = delete;
    TAOPointMapObject& operator=(const TAOPointMapObject&) = delete;

    int MapKeta() const noexcept { return FMapKeta; }
    void SetMapKeta(int AValue);
    double NearSize() const noexcept { return FNearSize; }

    void AddMapDataProc(const TPointX& APoint, const TAOPointMapAddDataProc& AddProc);
    // With the defaults: appends the TPointX that AData addresses to the
    // polyline of APoint's key.
    void AddMapData(const TPointX& APoint, const void* AData);
    // The objects of the keys at and around APoint, each once.
    void GetPointToList(const TPointX& APoint, std::vector<TMakePolyline*>& AFindList, bool AIsCache);
    // X and Y rounded to MapKeta decimals through decimal text.
    TPointD GetMapKey(const TPointX& APoint) const;
    int Count() const noexcept { return static_cast<int>(FMap.size()); }

    TAOPointMapCreateFunc FCreateFunc;
    TAOPointMapAddProc FAddProc;

private:
    std::unordered_map<TPointD, std::unique_ptr<TMakePolyline>, TAOPointKeyHash, TAOPointKeyEqual> FMap;
    int FMapKeta = 4;
    double FNearSize = 0.00002;
    TPointD bkKey[2];
    std::vector<TMakePolyline*> bkFind;
};

} // namespace kel
