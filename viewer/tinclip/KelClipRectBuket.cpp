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

double RoundDecText(double v, int AKeta) {
    if (!std::isfinite(v))
        return v;
    const std::string t = FloatToStrDec(v, AKeta);
    double r = v;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    while (b < e && *b == ' ')
        ++b;
    std::from_chars(b, e, r);
    return r;
}

double RoundDec(double v, int AKeta) {
    // The decimal text holds the value correctly rounded to 15 significant
    // digits, rounded again half away from zero to AKeta decimals, and is
    // read back as the nearest double. The same in integers: M, the 15
    // digits (found through the exact residual of |v| * 10^D - M, D the
    // decimals of the 15th digit), then M rounded to AKeta decimals, then one
    // correctly rounded division by an exact power of ten.
    static const double kPow[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double a = std::fabs(v);
    if (!std::isfinite(v) || AKeta < 0 || AKeta > 15 || !(a >= 1e-7) || !(a < 1e14))
        return RoundDecText(v, AKeta);
    int ex = 0;
    std::frexp(a, &ex); // a in [2^(ex-1), 2^ex): e10 is this estimate or one more
    int e10 = static_cast<int>(std::floor((ex - 1) * 0.30102999566398120));
    int D = 0;
    double m = 0;
    // The 15 digits of a: D is right when floor(a * 10^D) has 15 digits.
    for (int tries = 0;; ++tries) {
        D = 14 - e10;
        if (D < 0 || D > 22 || tries > 3)
            return RoundDecText(v, AKeta);
        const double f = std::floor(a * kPow[D]);
        if (f < 1e14 - 1) {
            --e10;
            continue;
        }
        if (f >= 1e15 + 1) {
            ++e10;
            continue;
        }
        break;
    }
    const double p = kPow[D];
    m = std::floor(a * p);
    double e = std::fma(a, p, -m);
    if (e < 0)
        m -= 1, e = std::fma(a, p, -m);
    if (e >= 1)
        m += 1, e = std::fma(a, p, -m);
    if (e > 0.5 || (e == 0.5 && std::fmod(m, 2.0) != 0))
        m += 1;
    if (m < 1e14 || m > 1e15)
        return RoundDecText(v, AKeta);
    double r;
    if (D <= AKeta) {
        r = m / p;
    } else {
        const int k = D - AKeta;
        int64_t q = 0;
        const int64_t M = static_cast<int64_t>(m);
        if (k <= 18) {
            int64_t d = 1;
            for (int i = 0; i < k; ++i)
                d *= 10;
            q = M / d;
            if ((M % d) * 2 >= d)
                ++q;
        }
        if (q == 0)
            return 0.0;
        r = static_cast<double>(q) / kPow[AKeta];
    }
    return v < 0 ? -r : r;
}

// ---------------------------------------------------------------------------
// TAOBuketBlocks

TAOBuketBlocks::TAOBuketBlocks() {
    FCountFunc = [](void* o) { return static_cast<TMakePolyline*>(o)->Count(); };
    FXyzFunc = [](void* o, int i) { return static_cast<TMakePolyline*>(o)->PointAry()[i]; };
    FAttrFunc = [](void* o) {
        return static_cast<int>(static_cast<int32_t>(static_cast<TMakePolyline*>(o)->Tag));
    };
    FAttrProc = [](void* o, int v) { static_cast<TMakePolyline*>(o)->Tag = static_cast<intptr_t>(v); };
}

TAOBuketBlocks::~TAOBuketBlocks() = default;

void TAOBuketBlocks::SetBuketSize(double AValue) {
    if (std::isfinite(AValue) && AValue > 0)
        FBuketSize = AValue;
}

double TAOBuketBlocks::SnapBuket(double v) const {
    const double s = FBuketSize;
    const double q = v / s;
    if (!std::isfinite(q) || std::fabs(q) >= 4.0e18)
        return v;
    double r = static_cast<double>(static_cast<int64_t>(q)) * s;
    if (v < 0)
        r -= s;
    return r;
}

bool TAOBuketBlocks::GetDataRect(void* AData, TRectX& ARect) const {
    const int n = FCountFunc(AData);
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
    auto copy = std::make_unique<TRectX>(r);
    TRectX* pr = copy.get();
    FbkRectList.push_back(std::move(copy));
    FAttrProc(AData, 0);
    AddDataRect(AData, pr);
}

void TAOBuketBlocks::AddDataRect(void* AData, TRectX* r) {
    // A rectangle with a coordinate that is not finite lies in no cell.
    if (!FiniteRect(*r))
        return;
    const double s = FBuketSize;
    const double x0 = SnapBuket(r->dX1 - s / 2), x1 = SnapBuket(r->dX2 + s / 2);
    const double y0 = SnapBuket(r->dY1 - s / 2), y1 = SnapBuket(r->dY2 + s / 2);
    const double nx = std::floor((x1 - x0) / s) + 1, ny = std::floor((y1 - y0) / s) + 1;
    if (!(nx * ny <= kMaxCellsPerObject) || x0 + s == x0 || y0 + s == y0) {
        FLarge.push_back({AData, r});
        return;
    }
    // Every key is the snap of its cell's middle: keys summed from
    // different starting cells would differ in their last bits when the
    // cell size is not an exact binary fraction.
    const int64_t mx = std::llround((x1 - x0) / s) + 1, my = std::llround((y1 - y0) / s) + 1;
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
    for (void* p : bkFind)
        ABuket.push_back(static_cast<PAOBuketData_Rec>(p));
}

void TAOBuketBlocks::GetRectToListBuket(const TRectX& ARect, std::vector<PAOBuketData_Rec>& ABuket,
                                        TQueryCache& ACache) const {
    TRectX q;
    SnapQuery(ARect, q);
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
    FNearSize = (1.0 / static_cast<double>(p)) * 0.2;
}

TPointD TAOPointMapObject::GetMapKey(const TPointX& APoint) const {
    return TPointD(RoundDec(APoint.dX, FMapKeta), RoundDec(APoint.dY, FMapKeta));
}

void TAOPointMapObject::AddMapDataProc(const TPointX& APoint, const TAOPointMapAddDataProc& AddProc) {
    const TPointD key = GetMapKey(APoint);
    auto& obj = FMap[key];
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
    TPointD keys[9];
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            keys[3 * (i + 1) + (j + 1)] =
                GetMapKey(TPointX(APoint.dX + i * FNearSize, APoint.dY + j * FNearSize, APoint.dZ));
    const TAOPointKeyEqual eq;
    if (!AIsCache || !eq(bkKey[0], keys[0]) || !eq(bkKey[1], keys[8]))
        bkFind.clear();
    if (bkFind.empty()) {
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
