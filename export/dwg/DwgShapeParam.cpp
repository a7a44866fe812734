#include "export/dwg/DwgShapeParam.h"

#include "engine/render/Lookup3.h"
#include "export/common/SimpleLower.h"

#include <cstring>

namespace kel {

std::string LineTypeKey(const TSetLine& S) {
    TSetLine c = S;
    c.nNo = 0;
    std::memset(c.szName, 0, sizeof c.szName);
    c.LWMode = 0;
    c.LineWeight = 0;
    // Only the pattern counts: the used lengths, not what lies beyond them.
    const int n = c.PtnCnt < 0 ? 0 : c.PtnCnt > 10 ? 10 : c.PtnCnt;
    for (int i = n; i < 10; ++i)
        c.PtnLen[i] = 0;
    return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

std::u16string ValidTableName(const std::u16string& name) {
    static const std::u16string bad = u"<>/\\\":;?*|,='";
    std::u16string r;
    r.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            r += u'_';
            ++i;
        } else if ((c < 32 && c != 0) || bad.find(c) != std::u16string::npos ||
                   (c >= 0xD800 && c <= 0xDFFF)) {
            r += u'_';
        } else if (c == 0) {
            break;
        } else {
            r += c;
        }
    }
    auto trimmable = [](char16_t c) { return c >= 1 && c <= 32; };
    size_t b = 0, e = r.size();
    while (b < e && trimmable(r[b]))
        ++b;
    while (e > b && trimmable(r[e - 1]))
        --e;
    r = r.substr(b, e - b);
    if (r.size() > 255)
        r.resize(255);
    while (!r.empty() && trimmable(r.back()))
        r.pop_back();
    return r;
}

int16_t StyleLineWeight(const TSetLine& S) {
    // The double-line mark (0x200) draws the width as two sides; the weight
    // of those sides follows the remaining bits.
    switch (S.LWMode & ~0x200) {
    case 0:
        return S.LineWeight > 1 ? 5 : 0;
    case 256:
        return GetAcLineWeight(S.LineWeight * 10);
    case 1024:
        return GetAcLineWeight(S.LineWeight);
    default:
        throw EKelError("GetLineWeight:LWModeが不正");
    }
}

void TOdaShapeHeadParam::GetShapeParam(const TDwgLineTypeDict& ALStyleList, const TDxfOutInfo* FieldAlign,
                                       const TBlock* lpBlock, const std::u16string& szLayer,
                                       const TSetLine& LStyle, int32_t nColor) {
    *this = TOdaShapeHeadParam();
    FEnables = eLayer;
    FLayer = ValidTableName(szLayer);
    if (LStyle.szName[0] != '\0') {
        const auto it = ALStyleList.find(LineTypeKey(LStyle));
        if (it != ALStyleList.end())
            FLineType = it->second;
        FEnables |= eLinetype;
        FLtScale = 1.0;
        if (lpBlock && FieldAlign) {
            FLtScale = FieldLength(FieldAlign, lpBlock, 1.0);
            if (FieldAlign->UnitFlg)
                FLtScale *= 1000;
        }
        FEnables |= eLtScale;
        FLineWeight = StyleLineWeight(LStyle);
        FEnables |= eLineWeight;
    }
    FColor = nColor;
    FBackColor = nColor;
    FEnables |= eColor | eBackColor;
}

namespace {
const char16_t* Ptr(const std::u16string& s) {
    return s.empty() ? nullptr : s.c_str();
}
template <class T> void Put(std::string& out, T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof v); // the host is little-endian, as the stream is
    out.append(reinterpret_cast<const char*>(b), sizeof b);
}
void PutU(std::string& out, const std::u16string& s) {
    Put<uint32_t>(out, static_cast<uint32_t>(s.size()));
    for (char16_t c : s)
        Put<uint16_t>(out, c);
}
} // namespace

void TOdaShapeHeadParam::odaSetShapeParam(IDwgateWriter& W, TOdaHandle h) const {
    if (FEnables & eLayer)
        W.odaSetLayer(h, 0, Ptr(FLayer));
    if (FEnables & eLinetype)
        W.odaSetLineType(h, 0, Ptr(FLineType));
    if (FEnables & eLtScale)
        W.odaSetLinetypeScale(h, FLtScale);
    if (FEnables & eLineWeight)
        W.odaSetLineWeight(h, 0, FLineWeight);
    if (FEnables & eColor)
        W.odaSetColorNo(h, 0, static_cast<uint32_t>(FColor));
    if (FEnables & eBackColor)
        W.odaSetBackColorNo(h, 0, static_cast<uint32_t>(FBackColor));
}

void TOdaShapeHeadParam::SaveToStream(std::string& out) const {
    Put<uint8_t>(out, FEnables);
    PutU(out, FLayer);
    PutU(out, FLineType);
    Put<double>(out, FLtScale);
    Put<int16_t>(out, FLineWeight);
    Put<int32_t>(out, FColor);
    Put<int32_t>(out, FBackColor);
}

TOdaShapeHeadParam TOdaShapeHeadParam::CaseFolded() const {
    TOdaShapeHeadParam c = *this;
    for (auto& ch : c.FLayer)
        ch = SimpleLower(ch);
    for (auto& ch : c.FLineType)
        ch = SimpleLower(ch);
    return c;
}

void TDwaPolyFaceMeshKey::Init(const TOdaShapeHeadParam& AParam, int32_t AGroupNo) {
    FParam = AParam;
    FGroupNo = AGroupNo;
    FBytes.clear();
    AParam.CaseFolded().SaveToStream(FBytes);
    Put<int32_t>(FBytes, AGroupNo);
    FHashCode = hashlittle(FBytes.data(), FBytes.size(), 0);
}

// ---- one polyface mesh

namespace {
constexpr uint32_t kVertDicSlots = 65536; // a power of two above twice the vertex limit
static_assert(kVertDicSlots >= 2 * kPolyFaceMaxVertices);
// Vertices made one after the other lie near each other in memory: their
// slots stay near each other too (the higher bits folded in).
uint32_t SlotOf(const TVertexItem* v) noexcept {
    const uint64_t a = reinterpret_cast<uintptr_t>(v);
    return uint32_t((a >> 6) ^ (a >> 22) ^ (a >> 38)) & (kVertDicSlots - 1);
}
} // namespace

int TDwaSplitTin::Find(const TVertexItem* v) const {
    if (FVertDic.empty())
        return -1;
    for (uint32_t i = SlotOf(v);; i = (i + 1) & (kVertDicSlots - 1)) {
        const TSlot& s = FVertDic[i];
        if (s.Vertex == v)
            return s.Index;
        if (!s.Vertex)
            return -1;
    }
}

void TDwaSplitTin::Enter(const TVertexItem* v, int index) {
    if (FVertDic.empty())
        FVertDic.resize(kVertDicSlots);
    uint32_t i = SlotOf(v);
    while (FVertDic[i].Vertex && FVertDic[i].Vertex != v)
        i = (i + 1) & (kVertDicSlots - 1);
    if (!FVertDic[i].Vertex)
        FUsed.push_back(i);
    FVertDic[i] = {v, index};
}

void TDwaSplitTin::Clear() {
    FVertex.clear();
    FFace.clear();
    for (uint32_t i : FUsed)
        FVertDic[i] = TSlot{};
    FUsed.clear();
}
void TDwaSplitTin::Init(TFaceLoop* AFace) {
    Clear();
    for (int k = 0; k < 3; ++k) {
        const TVertexItem* v = AFace->Edge(k)->FStart;
        Enter(v, k);
        FVertex.push_back({v->Vertex.x, v->Vertex.y, v->Vertex.z});
    }
    FFace.insert(FFace.end(), {1, 2, 3, 0});
}
int TDwaSplitTin::AddFaceLoop(IDwgateWriter& W, TOdaHandle h, TFaceLoop* AFace) {
    const TVertexItem* v[3];
    int idx[3];
    int fresh = 0;
    for (int k = 0; k < 3; ++k) {
        v[k] = AFace->Edge(k)->FStart;
        idx[k] = Find(v[k]);
        if (idx[k] < 0)
            ++fresh;
    }
    if (fresh == 3 || VertexCount() + fresh > kPolyFaceMaxVertices)
        return 0;
    for (int k = 0; k < 3; ++k) {
        if (idx[k] >= 0)
            continue;
        // A corner repeated within the face is entered once.
        idx[k] = Find(v[k]);
        if (idx[k] >= 0)
            continue;
        idx[k] = VertexCount();
        Enter(v[k], idx[k]);
        FVertex.push_back({v[k]->Vertex.x, v[k]->Vertex.y, v[k]->Vertex.z});
    }
    FFace.insert(FFace.end(), {idx[0] + 1, idx[1] + 1, idx[2] + 1, 0});
    if (FaceCount() >= kPolyFaceMaxFaces || VertexCount() >= kPolyFaceMaxVertices) {
        WritePolyFaceMesh(W, h);
        return 2;
    }
    return 1;
}
void TDwaSplitTin::WritePolyFaceMesh(IDwgateWriter& W, TOdaHandle h) const {
    if (FaceCount() > 0)
        W.odaAddPolyFaceMesh(h, VertexCount(), FVertex.data(), FaceCount(), FFace.data());
}

// ---- a surface as connected patches

void TDwaPolyFaceMesh::WritePolyFaceMesh(IDwgateWriter& W, TOdaHandle h) {
    std::vector<TFaceLoop*> list;
    for (TFaceLoop* f : Tin().Faces())
        if (f && !f->FDying && f->EdgeCount() == 3)
            list.push_back(f);
    if (list.empty())
        return;
    for (TFaceLoop* f : list)
        f->FAttr = 0;
    FKey.odaSetShapeParam(W, h);
    TDwaSplitTin split;
    // Faces taken stay in the list, skipped; start is the first one left.
    size_t start = 0;
    for (;;) {
        while (start < list.size() && list[start]->FAttr != 0)
            ++start;
        if (start == list.size())
            break;
        // Seed: a face on the border or beside a face already written. A
        // surface closed all round has none; its first face starts it.
        TFaceLoop* seed = nullptr;
        for (size_t i = start; i < list.size() && !seed; ++i) {
            TFaceLoop* f = list[i];
            if (f->FAttr != 0)
                continue;
            for (int k = 0; k < 3 && !seed; ++k) {
                const TFaceLoop* m = f->Edge(k)->MateLoop();
                if (!m || m->FAttr != 0)
                    seed = f;
            }
        }
        if (!seed)
            seed = list[start];
        seed->FAttr = 1;
        std::vector<TFaceLoop*> level{seed}, next;
        bool full = false;
        while (!level.empty() && !full) {
            next.clear();
            for (size_t i = 0; i < level.size(); ++i) {
                TFaceLoop* f = level[i];
                if (split.FaceCount() == 0) {
                    split.Init(f);
                } else {
                    const int r = split.AddFaceLoop(W, h, f);
                    if (r == 0)
                        throw EKelError("WritePolyFaceMesh: AddFaceLoop登録失敗");
                    if (r == 2) {
                        split.Clear();
                        for (size_t j = i + 1; j < level.size(); ++j)
                            level[j]->FAttr = 0;
                        for (TFaceLoop* n : next)
                            n->FAttr = 0;
                        full = true;
                        break;
                    }
                }
                for (int k = 0; k < 3; ++k) {
                    TFaceLoop* m = f->Edge(k)->MateLoop();
                    if (m && m->FAttr == 0) {
                        m->FAttr = 1;
                        next.push_back(m);
                    }
                }
            }
            if (!full)
                level.swap(next);
        }
        split.WritePolyFaceMesh(W, h);
        split.Clear();
    }
}

TDwaPolyFaceMesh& TDwaPolyFaceMeshDict::Get(const TDwaPolyFaceMeshKey& AKey) {
    const auto it = FIndex.find(AKey);
    if (it != FIndex.end())
        return *it->second;
    FMeshes.push_back(std::make_unique<TDwaPolyFaceMesh>(AKey));
    FIndex.emplace(AKey, FMeshes.back().get());
    return *FMeshes.back();
}

void TDwaPolyFaceMeshDict::WriteAll(IDwgateWriter& W, TOdaHandle h) {
    for (auto& m : FMeshes)
        m->WritePolyFaceMesh(W, h);
}

void TDwaPolyFaceMeshDict::Clear() {
    FIndex.clear();
    FMeshes.clear();
}

} // namespace kel
