#pragma once
// Joins loose three- and four-cornered 3D faces into one connected TIN:
// corners on the same rounded point (plan and height) share one vertex.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/Precision.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/tin/HalfEdgeTIN.h"

namespace kel {

// Value rounded half away from zero at N decimals (0 to 15; Pow10 = 10^N) as
// the precision objects round it, on its 15 significant decimal digits, in
// plain binary arithmetic: true with the result where the scaled value's
// fraction lies clear of one half by more than the digit rounding and the
// product's error can move it; false (the caller takes the precision
// object) for values below 1e-7 or whose scaled value reaches 1e13, and for
// fractions that close to one half.
inline bool RoundHalfAwayFast(double v, double Pow10, double& r) noexcept {
    const double a = v < 0 ? -v : v;
    if (!(a >= 1e-7))
        return false;
    const double t = a * Pow10;
    if (!(t < 1e13))
        return false;
    const double f = static_cast<double>(static_cast<int64_t>(t));
    const double fr = t - f;
    // The 15-digit value lies within 0.5e-14 t of t, the product within
    // 2^-53 t of the exact one.
    const double margin = 1e-14 * t + 1e-300;
    if (fr - 0.5 <= margin && 0.5 - fr <= margin)
        return false;
    const double q = fr > 0.5 ? f + 1 : f;
    const double res = q / Pow10;
    r = res == 0 ? 0.0 : (v < 0 ? -res : res);
    return true;
}

class TDwaUnion3DFace {
public:
    TDwaUnion3DFace();
    // Works on the caller's TIN over the caller's vertex list (normally empty).
    TDwaUnion3DFace(THalfEdgeTIN& ATin, TVertexList& AVertexList);

    int UnitFlg() const { return FUnitFlg; }
    // 0: plan at 6 decimals, heights at 3; otherwise plan at 3, heights at 0.
    void SetUnitFlg(int v);
    // "3DFaceは3点or4点のみ対応" for another corner count, before any change.
    int Add3DFace(int ACount, const TPointX* APoly);
    void Clear();

    THalfEdgeTIN& Tin() { return *FTin; }
    TVertexList& VertexList() { return *FVertexList; }

private:
    struct TKey {
        double x, y, z;
        bool operator==(const TKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    static size_t Hash(const TKey& k) noexcept;
    // Open addressing over (key, vertex index) slots, an empty slot's index
    // -1: a lookup per corner without the node walk of a standard map.
    struct TSlot {
        TKey Key;
        int Index;
    };
    int* Find(const TKey& k, size_t hash);
    void Insert(const TKey& k, int index);
    void Grow();
    double RoundXY(double v) const {
        double r;
        return RoundHalfAwayFast(v, FPowXY, r) ? r : FPrec.PrecXY().Round(v);
    }
    double RoundZ(double v) const {
        double r;
        return RoundHalfAwayFast(v, FPowZ, r) ? r : FPrec.PrecPara().Round(v);
    }
    int FUnitFlg = 0;
    TOrvPrec FPrec;
    double FPowXY = 1e6, FPowZ = 1e3;
    std::unique_ptr<TVertexList> FOwnVertexList;
    std::unique_ptr<THalfEdgeTIN> FOwnTin;
    THalfEdgeTIN* FTin;
    TVertexList* FVertexList;
    std::vector<TSlot> FVertexDic;
    size_t FDicCount = 0;
    // The corners met lately, direct-mapped by hash: neighbouring faces
    // share corners, so most lookups end here instead of in the large table.
    static constexpr size_t kRecent = 4096;
    std::vector<TSlot> FRecent;
};

} // namespace kel
