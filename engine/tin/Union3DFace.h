#pragma once
// Joins loose three- and four-cornered 3D faces into one connected TIN:
// corners on the same rounded point (plan and height) share one vertex.
#include <memory>
#include <vector>

#include "core/base/Precision.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/tin/HalfEdgeTIN.h"

namespace kel {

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
    int* Find(const TKey& k);
    void Insert(const TKey& k, int index);
    void Grow();
    int FUnitFlg = 0;
    TOrvPrec FPrec;
    std::unique_ptr<TVertexList> FOwnVertexList;
    std::unique_ptr<THalfEdgeTIN> FOwnTin;
    THalfEdgeTIN* FTin;
    TVertexList* FVertexList;
    std::vector<TSlot> FVertexDic;
    size_t FDicCount = 0;
};

} // namespace kel
