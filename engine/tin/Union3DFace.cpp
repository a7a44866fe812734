/*
 * Turns each corner of an incoming face into a vertex index and passes the indices to the TIN as
 * one or two triangles. A corner is rounded to a key, looked up in the small table of recent
 * corners, then in the full hash table, and only then added as a new vertex. The vertex list, the
 * hash table and the recent table must agree on the indices, so they grow together in Add3DFace
 * and are emptied together in Clear.
 */
#include "engine/tin/Union3DFace.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/KelError.h"

namespace kel {

size_t TDwaUnion3DFace::Hash(const TKey& k) noexcept {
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
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    return size_t(h ^ (h >> 33));
}

// The pointer returned leads into the table and holds only until the next Insert, which may move
// the slots.
int* TDwaUnion3DFace::Find(const TKey& k, size_t hash) {
    if (FVertexDic.empty())
        return nullptr;
    const size_t mask = FVertexDic.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        TSlot& s = FVertexDic[i];
        if (s.Index < 0)
            return nullptr;
        if (s.Key == k)
            return &s.Index;
    }
}

// Does not look for an equal key: the caller must have found it missing, or the key would take two
// slots.
void TDwaUnion3DFace::Insert(const TKey& k, int index) {
    if ((FDicCount + 1) * 2 > FVertexDic.size())
        Grow();
    const size_t mask = FVertexDic.size() - 1;
    size_t i = Hash(k) & mask;
    while (FVertexDic[i].Index >= 0)
        i = (i + 1) & mask;
    FVertexDic[i] = {k, index};
    ++FDicCount;
}

void TDwaUnion3DFace::Grow() {
    std::vector<TSlot> old(std::max<size_t>(1024, FVertexDic.size() * 2), TSlot{{0, 0, 0}, -1});
    old.swap(FVertexDic);
    FDicCount = 0;
    for (const TSlot& s : old)
        if (s.Index >= 0)
            Insert(s.Key, s.Index);
}

// The TIN is built on the owned list, which is declared before it and so is made first and
// destroyed last.
TDwaUnion3DFace::TDwaUnion3DFace()
    : FOwnVertexList(std::make_unique<TVertexList>(true)),
      FOwnTin(std::make_unique<THalfEdgeTIN>(FOwnVertexList.get())), FTin(FOwnTin.get()),
      FVertexList(FOwnVertexList.get()) {
    FPrec.SetFineMode(false);
    SetUnitFlg(0);
}

// Only the addresses are kept, so both objects must outlive this one; Clear empties them too.
TDwaUnion3DFace::TDwaUnion3DFace(THalfEdgeTIN& ATin, TVertexList& AVertexList)
    : FTin(&ATin), FVertexList(&AVertexList) {
    FPrec.SetFineMode(false);
    SetUnitFlg(0);
}

void TDwaUnion3DFace::SetUnitFlg(int v) {
    FUnitFlg = v;
    FPrec.PrecXY().SetPrecision(v == 0 ? 6 : 3);
    FPrec.PrecPara().SetPrecision(v == 0 ? 3 : 0);
    // The powers must match the decimals set above, since RoundXY and RoundZ switch between the
    // fast rounding and the precision objects from value to value.
    FPowXY = v == 0 ? 1e6 : 1e3;
    FPowZ = v == 0 ? 1e3 : 1e0;
}

int TDwaUnion3DFace::Add3DFace(int ACount, const TPointX* APoly) {
    if (ACount != 3 && ACount != 4)
        throw EKelError("3DFaceは3点or4点のみ対応");
    if (FRecent.empty())
        FRecent.assign(kRecent, TSlot{{0, 0, 0}, -1});
    // The corners' keys and hashes first: one hash per corner serves both
    // tables.
    TKey keys[4];
    size_t hashes[4];
    for (int i = 0; i < ACount; ++i) {
        const TPointX& p = APoly[i];
        keys[i] = {RoundXY(p.dX), RoundXY(p.dY), RoundZ(p.dZ)};
        hashes[i] = Hash(keys[i]);
    }
    int c[4];
    for (int i = 0; i < ACount; ++i) {
        const TPointX& p = APoly[i];
        const TKey& key = keys[i];
        TSlot& recent = FRecent[hashes[i] & (kRecent - 1)];
        const int* found = recent.Index >= 0 && recent.Key == key ? &recent.Index : Find(key, hashes[i]);
        if (found) {
            // The index is read before the recent slot is overwritten, because found may point
            // into that slot.
            c[i] = *found;
            recent = {key, c[i]};
            dVertex& v = FVertexList->GetVertexRec(c[i])->Vertex;
            // The vertex keeps the highest unrounded height of its corners: with flag 0, heights
            // 5.0001 and 5.0004 share the key 5.000 and leave 5.0004.
            if (p.dZ > v.z)
                v.z = p.dZ;
        } else {
            // The count before the addition is the new vertex's index. Vertices that the list held
            // beforehand are not in the table, so no corner joins them.
            c[i] = FVertexList->Count();
            FVertexList->Add(p.dX, p.dY, p.dZ, true, c[i]);
            Insert(key, c[i]);
            recent = {key, c[i]};
        }
    }
    FTin->AddTriangle(c[0], c[1], c[2], true, 0, false);
    // A quadrilateral is split along the diagonal from its first to its third corner.
    if (ACount == 4)
        FTin->AddTriangle(c[0], c[2], c[3], true, 0, false);
    return 0;
}

void TDwaUnion3DFace::Clear() {
    FTin->Clear();
    FVertexList->Clear();
    FVertexDic.clear();
    FDicCount = 0;
    // Entries kept here would hand out indices into the emptied list; Add3DFace makes the table
    // again when it finds it empty.
    FRecent.clear();
}

} // namespace kel
