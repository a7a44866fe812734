/*
 * Finds objects by plan position, through a grid of square cells for rectangles and a map of
 * rounded points for vertices. An object added to the grid gets a bounding rectangle and a record
 * in each cell it may touch, or in FLarge when that would take too many cells. A query widens and
 * snaps its rectangle, scans the cells or blocks it covers and reports an object once, as a
 * candidate rather than a proven hit. The cell size is set before objects are added, because
 * stored keys are not recomputed, and adding is finished before querying. The point map probes
 * around a point to find bins across a rounding border.
 */
#include "viewer/tinclip/KelClipRectBuket.h"

#include "core/values/StaText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace kel {

namespace {

// An object spanning more cells than this is not entered cell by cell (its
// rectangle would make an unbounded number of cells); every query whose
// cells meet its rectangle reports it after the cell walk.
constexpr double kMaxCellsPerObject = 1 << 20;

bool FiniteRect(const TRectX& r) {
    return std::isfinite(r.dX1) && std::isfinite(r.dY1) && std::isfinite(r.dX2) && std::isfinite(r.dY2);
}

} // namespace

// ---------------------------------------------------------------------------
// TAOBuketBlocks

TAOBuketBlocks::TAOBuketBlocks() {
    // The defaults cast the void pointer straight to TMakePolyline, so objects of another type
    // need all four functions replaced before the first AddData.
    FCountFunc = [](void* o) { return static_cast<TMakePolyline*>(o)->Count(); };
    FXyzFunc = [](void* o, int i) { return static_cast<TMakePolyline*>(o)->PointAry()[i]; };
    FAttrFunc = [](void* o) {
        return static_cast<int>(static_cast<int32_t>(static_cast<TMakePolyline*>(o)->Tag));
    };
    FAttrProc = [](void* o, int v) { static_cast<TMakePolyline*>(o)->Tag = static_cast<intptr_t>(v); };
}

TAOBuketBlocks::~TAOBuketBlocks() = default;

void TAOBuketBlocks::SetBuketSize(double AValue) {
    // A zero, negative or non-finite size is ignored and the former size stays, since the size is
    // used as a divisor.
    if (std::isfinite(AValue) && AValue > 0)
        FBuketSize = AValue;
}

// Gives the lower border of the cell holding v. The cast cuts toward zero, so negative values go
// one cell further down: with size 50, 120 gives 100 and -3 gives -50. An exact negative multiple
// also moves down, -50 to -100, which is one reason why callers snap cell middles when they build
// keys.
double TAOBuketBlocks::SnapBuket(double v) const {
    const double s = FBuketSize;
    const double q = v / s;
    // Beyond this limit the quotient could leave the range of int64_t, where the cast is
    // undefined; v then comes back unsnapped.
    if (!std::isfinite(q) || std::fabs(q) >= 4.0e18)
        return v;
    double r = static_cast<double>(static_cast<int64_t>(q)) * s;
    if (v < 0)
        r -= s;
    return r;
}

bool TAOBuketBlocks::GetDataRect(void* AData, TRectX& ARect) const {
    const int n = FCountFunc(AData);
    // An object without points has no rectangle, and AddData then leaves it out of the grid
    // altogether.
    if (n < 1)
        return false;
    const TPointX p0 = FXyzFunc(AData, 0);
    ARect = TRectX{};
    ARect.dX1 = ARect.dX2 = p0.dX;
    ARect.dY1 = ARect.dY2 = p0.dY;
    for (int i = 1; i < n; ++i) {
        const TPointX p = FXyzFunc(AData, i);
        if (p.dX < ARect.dX1)
            ARect.dX1 = p.dX;
        if (p.dX > ARect.dX2)
            ARect.dX2 = p.dX;
        if (p.dY < ARect.dY1)
            ARect.dY1 = p.dY;
        if (p.dY > ARect.dY2)
            ARect.dY2 = p.dY;
    }
    return true;
}

void TAOBuketBlocks::AddData(void* AData) {
    TRectX r;
    if (!AData || !GetDataRect(AData, r))
        return;
    // FbkRectList owns the rectangle; the records of all cells share this one pointer, so it must
    // live as long as they do.
    auto copy = std::make_unique<TRectX>(r);
    TRectX* pr = copy.get();
    FbkRectList.push_back(std::move(copy));
    // Entering an object resets its attribute; with the default functions this overwrites the
    // polyline's Tag.
    FAttrProc(AData, 0);
    AddDataRect(AData, pr);
}

void TAOBuketBlocks::AddDataRect(void* AData, TRectX* r) {
    // A rectangle with a coordinate that is not finite lies in no cell.
    if (!FiniteRect(*r))
        return;
    const double s = FBuketSize;
    // Half a cell of margin is added on each side. With size 50, X from 60 to 70 gives x0 = 0 and
    // x1 = 50, so the object is entered in two columns.
    const double x0 = SnapBuket(r->dX1 - s / 2), x1 = SnapBuket(r->dX2 + s / 2);
    const double y0 = SnapBuket(r->dY1 - s / 2), y1 = SnapBuket(r->dY2 + s / 2);
    const double nx = std::floor((x1 - x0) / s) + 1, ny = std::floor((y1 - y0) / s) + 1;
    // The negated comparison also catches NaN. The sums test for coordinates so large that adding
    // one cell changes nothing, where stepping from cell to cell would stand still.
    if (!(nx * ny <= kMaxCellsPerObject) || x0 + s == x0 || y0 + s == y0) {
        FLarge.push_back({AData, r});
        return;
    }
    // Every key is the snap of its cell's middle: keys summed from
    // different starting cells would differ in their last bits when the
    // cell size is not an exact binary fraction.
    const int64_t mx = std::llround((x1 - x0) / s) + 1, my = std::llround((y1 - y0) / s) + 1;
    // The counts are rounded rather than floored because x1 - x0 is nearly a whole number of
    // cells: a quotient of 0.9999 must still give two columns.
    for (int64_t i = 0; i < mx; ++i) {
        const double X = SnapBuket(x0 + (static_cast<double>(i) + 0.5) * s);
        for (int64_t j = 0; j < my; ++j) {
            const double Y = SnapBuket(y0 + (static_cast<double>(j) + 0.5) * s);
            auto& blk = FBlocks[TPointD(X, Y)];
            if (!blk)
                blk = std::make_unique<TAOBuketBlock>();
            blk->Add({AData, r});
        }
    }
}

void TAOBuketBlocks::AddList(const TPolylineList& AList) {
    for (TMakePolyline* p : AList.List())
        AddData(p);
}

TAOBuketBlock* TAOBuketBlocks::Find(const TPointD& AKey) const {
    auto it = FBlocks.find(AKey);
    return it == FBlocks.end() ? nullptr : it->second.get();
}

// Widens the query by a full cell on each side before snapping: with size 50, X from 60 to 70
// becomes 0 to 100. Nearby queries thus often share one key, which the caches compare byte by
// byte; dZ is fixed so that it cannot make keys differ.
void TAOBuketBlocks::SnapQuery(const TRectX& ARect, TRectX& q) const {
    const double s = FBuketSize;
    q = TRectX{};
    q.dX1 = SnapBuket(ARect.dX1 - s);
    q.dX2 = SnapBuket(ARect.dX2 + s);
    q.dY1 = SnapBuket(ARect.dY1 - s);
    q.dY2 = SnapBuket(ARect.dY2 + s);
    q.dZ = 0;
}

void TAOBuketBlocks::ScanBuket(const TRectX& q, const std::function<void(PAOBuketData_Rec)>& AProc) const {
    if (!FiniteRect(q))
        return;
    // Objects already reported: a short list searched in turn, a hash set
    // once it grows.
    std::vector<void*> few;
    std::unordered_set<void*> seen;
    auto first = [&](void* o) {
        // An empty set means the short list is still in use. The 49th object copies the whole list
        // into the set, which alone decides from then on.
        if (seen.empty()) {
            if (std::find(few.begin(), few.end(), o) != few.end())
                return false;
            few.push_back(o);
            if (few.size() > 48)
                seen.insert(few.begin(), few.end());
            return true;
        }
        return seen.insert(o).second;
    };
    auto visit = [&](TAOBuketBlock& blk) {
        for (int k = 0; k < blk.Count(); ++k) {
            PAOBuketData_Rec rec = blk.PItems(k);
            if (first(rec->PtData))
                AProc(rec);
        }
    };
    const double s = FBuketSize;
    const double nx = std::floor((q.dX2 - q.dX1) / s) + 1, ny = std::floor((q.dY2 - q.dY1) / s) + 1;
    // The cheaper walk is taken. The sums again guard against steps lost in rounding; the block
    // walk needs no steps and therefore works for such coordinates too.
    if (nx * ny <= static_cast<double>(FBlocks.size()) && q.dX1 + s != q.dX1 && q.dY1 + s != q.dY1) {
        // Cell by cell: X ascending, then Y ascending.
        const int64_t mx = std::llround((q.dX2 - q.dX1) / s) + 1, my = std::llround((q.dY2 - q.dY1) / s) + 1;
        for (int64_t i = 0; i < mx; ++i) {
            const double X = SnapBuket(q.dX1 + (static_cast<double>(i) + 0.5) * s);
            for (int64_t j = 0; j < my; ++j)
                if (TAOBuketBlock* blk =
                        Find(TPointD(X, SnapBuket(q.dY1 + (static_cast<double>(j) + 0.5) * s))))
                    visit(*blk);
        }
    } else {
        // More cells than blocks: walk the blocks in the range instead (the
        // same X-then-Y order).
        for (auto it = FBlocks.lower_bound(TPointD(q.dX1, -std::numeric_limits<double>::infinity()));
             it != FBlocks.end() && it->first.dX <= q.dX2; ++it)
            if (it->first.dY >= q.dY1 && it->first.dY <= q.dY2)
                visit(*it->second);
    }
    // Large objects are in no cell, so their true rectangles are tested against the widened query.
    // They come after all objects found in cells.
    for (const TAOBuketData_Rec& rec : FLarge)
        if (rec.PtRect->IntersectRect(q) && first(rec.PtData))
            AProc(const_cast<PAOBuketData_Rec>(&rec));
}

void TAOBuketBlocks::GetRectToList(const TRectX& ARect, std::vector<void*>& AFindList, bool AIsCache) {
    TRectX q;
    SnapQuery(ARect, q);
    if (!AIsCache) {
        AFindList.clear();
        ScanBuket(q, [&](PAOBuketData_Rec r) { AFindList.push_back(r->PtData); });
        return;
    }
    // bkFind serves both cached query forms, so the kind must match as well as the key; otherwise
    // records would be read as objects. An empty result is not remembered and is scanned again.
    if (bkFind.empty() || FCacheKind != TCacheKind::Objects ||
        std::memcmp(&bkBuket, &q, sizeof(TRectX)) != 0) {
        bkBuket = q;
        bkFind.clear();
        FCacheKind = TCacheKind::Objects;
        ++FScanCount;
        ScanBuket(q, [&](PAOBuketData_Rec r) { bkFind.push_back(r->PtData); });
    }
    AFindList.assign(bkFind.begin(), bkFind.end());
}

void TAOBuketBlocks::GetRectToListBuket(const TRectX& ARect, std::vector<PAOBuketData_Rec>& ABuket,
                                        bool AIsCache) {
    TRectX q;
    SnapQuery(ARect, q);
    ABuket.clear();
    if (!AIsCache) {
        ScanBuket(q, [&](PAOBuketData_Rec r) { ABuket.push_back(r); });
        return;
    }
    if (bkFind.empty() || FCacheKind != TCacheKind::Records ||
        std::memcmp(&bkBuket, &q, sizeof(TRectX)) != 0) {
        bkBuket = q;
        bkFind.clear();
        FCacheKind = TCacheKind::Records;
        ++FScanCount;
        ScanBuket(q, [&](PAOBuketData_Rec r) { bkFind.push_back(r); });
    }
    // The pointers lead into the grid's own storage, so they are to be used only while the grid
    // stays unchanged.
    for (void* p : bkFind)
        ABuket.push_back(static_cast<PAOBuketData_Rec>(p));
}

void TAOBuketBlocks::GetRectToListBuket(const TRectX& ARect, std::vector<PAOBuketData_Rec>& ABuket,
                                        TQueryCache& ACache) const {
    TRectX q;
    SnapQuery(ARect, q);
    // The cache belongs to the caller, so threads that each bring their own can query an
    // unchanging grid together. Unlike bkFind, the Valid flag lets an empty result count as
    // cached.
    if (!ACache.Valid || std::memcmp(&ACache.Key, &q, sizeof(TRectX)) != 0) {
        ACache.Valid = true;
        ACache.Key = q;
        ACache.Recs.clear();
        ScanBuket(q, [&](PAOBuketData_Rec r) { ACache.Recs.push_back(r); });
    }
    ABuket.assign(ACache.Recs.begin(), ACache.Recs.end());
}

// ---------------------------------------------------------------------------
// TAOPointMapObject

size_t TAOPointKeyHash::operator()(const TPointD& p) const noexcept {
    uint64_t a, b;
    std::memcpy(&a, &p.dX, 8);
    std::memcpy(&b, &p.dY, 8);
    uint64_t h = a * 0x9E3779B97F4A7C15ULL;
    h ^= b + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 31));
}

// Compares bits, in step with the hash: 0.0 and -0.0 are different keys, while a NaN equals one
// with the same bits.
bool TAOPointKeyEqual::operator()(const TPointD& a, const TPointD& b) const noexcept {
    return std::memcmp(&a, &b, sizeof(TPointD)) == 0;
}

TAOPointMapObject::TAOPointMapObject() {
    FCreateFunc = [] { return std::make_unique<TMakePolyline>(); };
    FAddProc = [](TMakePolyline& o, const void* d) { o.AddPoint(*static_cast<const TPointX*>(d)); };
    SetMapKeta(4);
}

TAOPointMapObject::~TAOPointMapObject() = default;

void TAOPointMapObject::SetMapKeta(int AValue) {
    FMapKeta = AValue;
    const float p = std::pow(10.0f, static_cast<float>(AValue));
    // A fifth of the rounding step: 4 decimals give 0.00002.
    FNearSize = (1.0 / static_cast<double>(p)) * 0.2;
}

TPointD TAOPointMapObject::GetMapKey(const TPointX& APoint) const {
    return TPointD(RoundDecText(APoint.dX, FMapKeta), RoundDecText(APoint.dY, FMapKeta));
}

void TAOPointMapObject::AddMapDataProc(const TPointX& APoint, const TAOPointMapAddDataProc& AddProc) {
    const TPointD key = GetMapKey(APoint);
    auto& obj = FMap[key];
    // A new key leaves a null slot, filled here; later points with the same key share that object,
    // which the map owns.
    if (!obj)
        obj = FCreateFunc();
    AddProc(*obj);
}

void TAOPointMapObject::AddMapData(const TPointX& APoint, const void* AData) {
    AddMapDataProc(APoint, [&](TMakePolyline& o) { FAddProc(o, AData); });
}

void TAOPointMapObject::GetPointToList(const TPointX& APoint, std::vector<TMakePolyline*>& AFindList,
                                       bool AIsCache) {
    AFindList.clear();
    // Probes the point and its eight neighbours at FNearSize. With 4 decimals, X = 0.00014 gives
    // 0.0001 at the lower and middle probes but 0.0002 at the upper one, so bins on both sides of
    // the border are found.
    TPointD keys[9];
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            keys[3 * (i + 1) + (j + 1)] =
                GetMapKey(TPointX(APoint.dX + i * FNearSize, APoint.dY + j * FNearSize, APoint.dZ));
    const TAOPointKeyEqual eq;
    // The two opposite corners are enough to recognise a repeated query: the probes span less than
    // one rounding step, so each axis has at most two values and the corners hold both.
    if (!AIsCache || !eq(bkKey[0], keys[0]) || !eq(bkKey[1], keys[8]))
        bkFind.clear();
    if (bkFind.empty()) {
        // Equal keys are marked so that a bin is listed once; at most four different keys remain.
        bool mark[9] = {};
        for (int a = 0; a < 9; ++a) {
            if (mark[a])
                continue;
            for (int b = a + 1; b < 9; ++b)
                if (!mark[b] && eq(keys[a], keys[b]))
                    mark[b] = true;
        }
        for (int a = 0; a < 9; ++a) {
            if (mark[a])
                continue;
            auto it = FMap.find(keys[a]);
            if (it != FMap.end())
                bkFind.push_back(it->second.get());
        }
        bkKey[0] = keys[0];
        bkKey[1] = keys[8];
    }
    AFindList.assign(bkFind.begin(), bkFind.end());
}

} // namespace kel
