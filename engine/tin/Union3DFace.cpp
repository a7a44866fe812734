#include "engine/tin/Union3DFace.h"

#include <cstring>

#include "platform/sys/KelError.h"

namespace kel {

size_t TDwaUnion3DFace::TKeyHash::operator()(const TKey& k) const noexcept {
    // Exact values: -0 and +0 compare equal, so they hash alike.
    auto bits = [](double d) {
        if (d == 0)
            d = 0;
        uint64_t u;
        std::memcpy(&u, &d, 8);
        return u;
    };
    uint64_t h = bits(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= bits(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= bits(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return size_t(h ^ (h >> 31));
}

TDwaUnion3DFace::TDwaUnion3DFace()
    : FOwnVertexList(std::make_unique<TVertexList>(true)),
      FOwnTin(std::make_unique<THalfEdgeTIN>(FOwnVertexList.get())), FTin(FOwnTin.get()),
      FVertexList(FOwnVertexList.get()) {
    FPrec.SetFineMode(false);
    SetUnitFlg(0);
}

TDwaUnion3DFace::TDwaUnion3DFace(THalfEdgeTIN& ATin, TVertexList& AVertexList)
    : FTin(&ATin), FVertexList(&AVertexList) {
    FPrec.SetFineMode(false);
    SetUnitFlg(0);
}

void TDwaUnion3DFace::SetUnitFlg(int v) {
    FUnitFlg = v;
    FPrec.PrecXY().SetPrecision(v == 0 ? 6 : 3);
    FPrec.PrecPara().SetPrecision(v == 0 ? 3 : 0);
}

int TDwaUnion3DFace::Add3DFace(int ACount, const TPointX* APoly) {
    if (ACount != 3 && ACount != 4)
        throw EKelError("3DFaceは3点or4点のみ対応");
    int c[4];
    for (int i = 0; i < ACount; ++i) {
        const TPointX& p = APoly[i];
        const TKey key{FPrec.PrecXY().Round(p.dX), FPrec.PrecXY().Round(p.dY), FPrec.PrecPara().Round(p.dZ)};
        auto it = FVertexDic.find(key);
        if (it != FVertexDic.end()) {
            c[i] = it->second;
            dVertex& v = FVertexList->GetVertexRec(c[i])->Vertex;
            if (p.dZ > v.z)
                v.z = p.dZ;
        } else {
            c[i] = FVertexList->Count();
            FVertexList->Add(p.dX, p.dY, p.dZ, true, c[i]);
            FVertexDic.emplace(key, c[i]);
        }
    }
    FTin->AddTriangle(c[0], c[1], c[2], true, 0, false);
    if (ACount == 4)
        FTin->AddTriangle(c[0], c[2], c[3], true, 0, false);
    return 0;
}

void TDwaUnion3DFace::Clear() {
    FTin->Clear();
    FVertexList->Clear();
    FVertexDic.clear();
}

} // namespace kel
