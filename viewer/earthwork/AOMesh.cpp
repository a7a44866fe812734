#include "viewer/earthwork/AOMesh.h"

#include "core/base/DebugOutput.h"
#include "core/values/ToleranceMath.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/PolylineList.h"
#include "engine/drawing/SurfaceClip.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdge.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/TinDovCanvas.h"
#include "engine/tin/TinOutput.h"
#include "engine/tin/VertexIndex.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace kel {

namespace {

constexpr std::uint32_t kAssigned = 1u << 31;
constexpr std::uint32_t kHeld = 1u << 30;
constexpr std::uint32_t kStampMask = kHeld - 1;

std::uint32_t Word(const TFaceLoop* F) {
    return static_cast<std::uint32_t>(F->FAttr);
}
void SetWord(TFaceLoop* F, std::uint32_t w) {
    F->FAttr = static_cast<std::int32_t>(w);
}
std::uint32_t Stamp(const TFaceLoop* F) {
    return Word(F) & kStampMask;
}
void SetStamp(TFaceLoop* F, std::uint32_t s) {
    SetWord(F, (Word(F) & ~kStampMask) | (s & kStampMask));
}

} // namespace

// ---- area polylines ------------------------------------------------------------

void TAOMeshPolyline::Clear() {
    TMakePolyline::Clear();
    FVertexList.clear();
    FBucketStart.clear();
    FBucketEdges.clear();
    FBucketXY.clear();
}

bool TAOMeshPolyline::AddNewPoint(const TPointX& P) {
    if (Count() > 0 && Last() == P)
        return false;
    Points().push_back(P);
    return true;
}

bool TAOMeshPolyline::InsNewPoint(int nIdx, const TPointX& P) {
    if (Count() == 0)
        return AddNewPoint(P);
    if (nIdx >= 0 && nIdx < Count() && GetPoint(nIdx) == P)
        return false;
    InsPoint(nIdx, P);
    return true;
}

namespace {
// Bytes of a polyline's stream form after its points up to MtupMode.
constexpr std::int64_t kFixedTail = 4 + 1 + 1 + 4 + 8 + 4;
} // namespace

void TAOMeshPolyline::SaveToStream(TStream& S) const {
    TMakePolyline::SaveToStream(S);
    WriteValue(S, Color1);
    WriteBoolean(S, RaiseZ);
    WriteBoolean(S, MtupFlg);
    WriteValue(S, MtupRoadNo);
    WriteValue(S, Mtup);
    WriteValue(S, MtupMode);
    WriteValue(S, LayerNo);
    WriteValue(S, LineNo);
    WriteValue(S, Color2);
}

void TAOMeshPolyline::LoadFromStream(TStream& S) {
    std::int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > (BytesLeft(S) - kFixedTail) / 24)
        throw EReadError("mesh polyline point count " + std::to_string(n) + " beyond the data");
    std::vector<TPointX> pts(static_cast<std::size_t>(n));
    for (TPointX& p : pts) {
        ReadValue(S, p.dX);
        ReadValue(S, p.dY);
        ReadValue(S, p.dZ);
    }
    std::int32_t c1 = 0, road = 0, mode = 0;
    std::uint8_t raise = 0, flg = 0;
    double mtup = 0;
    ReadValue(S, c1);
    ReadValue(S, raise);
    ReadValue(S, flg);
    ReadValue(S, road);
    ReadValue(S, mtup);
    ReadValue(S, mode);
    std::int32_t layer = LayerNo, line = LineNo, c2 = Color2;
    if (!IsStreamEnd(S)) {
        ReadValue(S, layer);
        ReadValue(S, line);
        ReadValue(S, c2);
    }
    Clear();
    Points() = std::move(pts);
    Color1 = c1;
    RaiseZ = raise != 0;
    MtupFlg = flg != 0;
    MtupRoadNo = road;
    Mtup = mtup;
    MtupMode = mode;
    LayerNo = layer;
    LineNo = line;
    Color2 = c2;
}

void TAOMeshPolyline::AssignTo(TMakePolyline& Dest) const {
    if (&Dest == this)
        return;
    auto* d = dynamic_cast<TAOMeshPolyline*>(&Dest);
    if (!d) {
        Dest.Assign(*this);
        return;
    }
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    d->LoadFromStream(m);
    d->Lv = Lv;
    d->Inner = Inner;
    d->SetVertexItems(FVertexList);
    d->MtupCalcData = MtupCalcData;
    d->MtupCalcProc = MtupCalcProc;
    d->MtupParamProc = MtupParamProc;
}

bool TAOMeshPolyline::PolyInPolygon(const TMakePolyline* APoly) const {
    if (Count() < 3 || !APoly || APoly->Count() == 0)
        return false;
    for (const TPointX& p : APoly->Points())
        if (!PtInPolygon(p) && !OnlineCheck(p))
            return false;
    return true;
}

void TAOMeshPolyline::CalcBoundsRect() {
    if (FVertexList.empty())
        return;
    FRect[0] = FRect[2] = FVertexList[0]->Vertex.x;
    FRect[1] = FRect[3] = FVertexList[0]->Vertex.y;
    for (const TVertexItem* v : FVertexList) {
        FRect[0] = std::min(FRect[0], v->Vertex.x);
        FRect[1] = std::min(FRect[1], v->Vertex.y);
        FRect[2] = std::max(FRect[2], v->Vertex.x);
        FRect[3] = std::max(FRect[3], v->Vertex.y);
    }
    MakeXIndex();
}

namespace {
constexpr double kIndexEps = 2e-8; // wider than the crossing test's 1e-8
}

void TAOMeshPolyline::MakeXIndex() {
    FBucketStart.clear();
    FBucketEdges.clear();
    FBucketXY.clear();
    const int n = VertexCount();
    if (n < 16)
        return; // a short ring is tested edge by edge
    double x0 = FVertexList[0]->Vertex.x, x1 = x0;
    for (const TVertexItem* v : FVertexList) {
        x0 = std::min(x0, v->Vertex.x);
        x1 = std::max(x1, v->Vertex.x);
    }
    x0 -= kIndexEps;
    x1 += kIndexEps;
    const int nb = n;
    FBucketX0 = x0;
    FBucketW = (x1 - x0) / nb;
    if (!(FBucketW > 0))
        return;
    FBucketXY.resize(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const dVertex& p = FVertexList[static_cast<std::size_t>(i)]->Vertex;
        FBucketXY[2 * static_cast<std::size_t>(i)] = p.x;
        FBucketXY[2 * static_cast<std::size_t>(i) + 1] = p.y;
    }
    auto bucket = [&](double x) { return std::clamp(static_cast<int>((x - x0) / FBucketW), 0, nb - 1); };
    std::vector<int> count(static_cast<std::size_t>(nb) + 1, 0);
    auto span = [&](int i, int& b0, int& b1) {
        const dVertex& a = FVertexList[static_cast<std::size_t>(i)]->Vertex;
        const dVertex& b = FVertexList[static_cast<std::size_t>(i + 1 == n ? 0 : i + 1)]->Vertex;
        b0 = bucket(std::min(a.x, b.x) - kIndexEps);
        b1 = bucket(std::max(a.x, b.x) + kIndexEps);
    };
    for (int i = 0; i < n; ++i) {
        int b0 = 0, b1 = 0;
        span(i, b0, b1);
        for (int b = b0; b <= b1; ++b)
            ++count[static_cast<std::size_t>(b) + 1];
    }
    for (int b = 0; b < nb; ++b)
        count[static_cast<std::size_t>(b) + 1] += count[static_cast<std::size_t>(b)];
    FBucketStart = count;
    FBucketEdges.resize(static_cast<std::size_t>(count.back()));
    for (int i = 0; i < n; ++i) {
        int b0 = 0, b1 = 0;
        span(i, b0, b1);
        for (int b = b0; b <= b1; ++b)
            FBucketEdges[static_cast<std::size_t>(count[static_cast<std::size_t>(b)]++)] = i;
    }
}

bool TAOMeshPolyline::PtInVertexPolygon(double x, double y, double AEPS) const {
    const int n = VertexCount();
    int count = 0;
    auto cross = [&](double ax, double ay, double bx, double by) {
        double d1 = x - ax, d2 = x - bx;
        if (std::fabs(d1) < AEPS)
            d1 = 0;
        if (std::fabs(d2) < AEPS)
            d2 = 0;
        if ((d1 < 0 && d2 >= 0) || (d1 >= 0 && d2 < 0))
            count += (y - ay) * (bx - ax) > d1 * (by - ay) ? 1 : -1;
    };
    // An edge that straddles x has x within its X span widened by AEPS: the
    // bucket of x holds every such edge. The ring's coordinates are read
    // from the index's own copy of them, side by side, not through each
    // vertex.
    if (!FBucketStart.empty() && AEPS <= kIndexEps / 2 && static_cast<int>(FBucketStart.size()) == n + 1) {
        const double q = (x - FBucketX0) / FBucketW;
        if (q < 0 || q >= n)
            return false;
        const int b = std::min(static_cast<int>(q), n - 1);
        const double* xy = FBucketXY.data();
        for (int k = FBucketStart[static_cast<std::size_t>(b)];
             k < FBucketStart[static_cast<std::size_t>(b) + 1]; ++k) {
            const int i = FBucketEdges[static_cast<std::size_t>(k)];
            const std::size_t ia = 2 * static_cast<std::size_t>(i),
                              ib = 2 * static_cast<std::size_t>(i + 1 == n ? 0 : i + 1);
            cross(xy[ia], xy[ia + 1], xy[ib], xy[ib + 1]);
        }
        return count != 0;
    }
    for (int i = 0; i < n; ++i) {
        const dVertex& a = FVertexList[static_cast<std::size_t>(i)]->Vertex;
        const dVertex& b = FVertexList[static_cast<std::size_t>(i + 1 == n ? 0 : i + 1)]->Vertex;
        cross(a.x, a.y, b.x, b.y);
    }
    return count != 0;
}

bool TAOMeshPolyline::VertexOnlineCheck(double x, double y) const {
    for (int i = 0; i + 1 < VertexCount(); ++i) {
        const TVertexItem* a = FVertexList[static_cast<std::size_t>(i)];
        const TVertexItem* b = FVertexList[static_cast<std::size_t>(i + 1)];
        if (a == b)
            continue;
        TFloatPoint f, o;
        const double t =
            PerpendicularFoot({a->Vertex.x, a->Vertex.y}, {b->Vertex.x, b->Vertex.y}, {x, y}, f, o);
        if (std::hypot(x - f.x, y - f.y) < 1e-8 && t >= -1e-8 && t <= 1 + 1e-8)
            return true;
    }
    return false;
}

TAOMeshPolyline* TAOMeshPolylineList::Make() {
    if (FBlocks.empty() || FUsed == FBlocks.back().second) {
        // Blocks of 8 slots at first, doubling up to 1024.
        const std::size_t n = FBlocks.empty() ? 8 : std::min<std::size_t>(2 * FBlocks.back().second, 1024);
        FBlocks.reserve(FBlocks.size() + 1);
        FBlocks.emplace_back(std::allocator<TAOMeshPolyline>().allocate(n), n);
        FUsed = 0;
    }
    TAOMeshPolyline* p = new (FBlocks.back().first + FUsed) TAOMeshPolyline();
    ++FUsed;
    return p;
}

void TAOMeshPolylineList::Swap(TAOMeshPolylineList& Other) noexcept {
    FList.swap(Other.FList);
    FBlocks.swap(Other.FBlocks);
    std::swap(FUsed, Other.FUsed);
}

int TAOMeshPolylineList::Add() {
    FList.push_back(nullptr);
    try {
        FList.back() = Make();
    } catch (...) {
        FList.pop_back();
        throw;
    }
    return Count() - 1;
}

void TAOMeshPolylineList::Delete(int idx) {
    TAOMeshPolyline* p = &Items(idx);
    FList.erase(FList.begin() + idx);
    p->~TAOMeshPolyline();
}

void TAOMeshPolylineList::Clear() noexcept {
    // The blocks of the areas' points and vertex lists lie apart on the
    // heap, and freeing one writes at its head: those of the area eight on
    // are fetched ahead (a fetch changes nothing).
    const std::size_t n = FList.size();
    auto head = [](const void* p) { __builtin_prefetch(static_cast<const char*>(p) - 16, 1); };
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 8 < n) {
            const TAOMeshPolyline& q = *FList[i + 8];
            if (q.Points().capacity() > 0)
                head(q.Points().data());
            if (q.VertexItems().capacity() > 0)
                head(q.VertexItems().data());
        }
        FList[i]->~TAOMeshPolyline();
    }
    FList.clear();
    for (const auto& [b, n] : FBlocks)
        std::allocator<TAOMeshPolyline>().deallocate(b, n);
    FBlocks.clear();
    FUsed = 0;
}

int TAOMeshPolylineList::Find(std::int32_t nTag, bool FromEnd) const {
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        const int i = FromEnd ? n - 1 - k : k;
        if (FList[static_cast<std::size_t>(i)]->Tag == nTag)
            return i;
    }
    return -1;
}

TAOMeshPolyline& TAOMeshPolylineList::FindOrAddTag(std::int32_t nTag, bool Force) {
    if (!Force) {
        const int i = Find(nTag, true);
        if (i >= 0)
            return Items(i);
    }
    TAOMeshPolyline& p = AddItem();
    p.Tag = nTag;
    return p;
}

void TAOMeshPolylineList::CalcBoundsRect() {
    for (auto& p : FList)
        p->CalcBoundsRect();
}

int TAOMeshPolylineList::Add(const TAOMeshPolyline* APoly) {
    if (!APoly)
        return -1;
    for (const auto& p : FList)
        if (p->IsEqual(*APoly))
            return -1;
    const int i = Add();
    APoly->AssignTo(Items(i));
    return i;
}

int TAOMeshPolylineList::Add(const TMakePolyline* APoly) {
    if (!APoly)
        return -1;
    if (const auto* m = dynamic_cast<const TAOMeshPolyline*>(APoly)) {
        const int i = Add();
        m->AssignTo(Items(i));
        return i;
    }
    const int i = Add();
    Items(i).Assign(*APoly);
    return i;
}

void TAOMeshPolylineList::AddLines(const TAOMeshPolylineList* aLines) {
    if (!aLines || aLines == this)
        return;
    for (const TAOMeshPolyline* p : aLines->FList)
        Add(p);
}

void TAOMeshPolylineList::AddLines(const TPolylineList* aLines) {
    if (!aLines)
        return;
    for (int i = 0; i < aLines->Count(); ++i)
        Add(&aLines->Items(i));
}

void TAOMeshPolylineList::SortA() {
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        if (a->Lv != b->Lv)
            return a->Lv > b->Lv;
        return CompareExact(a->Menseki(), b->Menseki()) < 0;
    });
}

void TAOMeshPolylineList::AssignTo(TAOMeshPolylineList& Dest) const {
    if (&Dest == this)
        return;
    Dest.Clear();
    for (const auto& p : FList)
        p->AssignTo(Dest.AddItem());
}

void TAOMeshPolylineList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<std::int32_t>(Count()));
    for (const auto& p : FList)
        WriteBlock(S, [&](TStream& B) { p->SaveToStream(B); });
}

void TAOMeshPolylineList::LoadFromStream(TStream& S) {
    std::int32_t n = 0;
    ReadValue(S, n);
    // A block holds its length and at least the count and fixed fields.
    if (n < 0 || n > BytesLeft(S) / (4 + 4 + kFixedTail))
        throw EReadError("mesh polyline count " + std::to_string(n) + " beyond the data");
    TAOMeshPolylineList list;
    list.FList.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        TAOMeshPolyline& p = list.AddItem();
        ReadBlock(S, [&](TStream& B) { p.LoadFromStream(B); });
    }
    Swap(list);
}

void TAOMeshPolylineList::SaveDebugText(const std::string& AFile) const {
    TPolylineList l;
    for (const auto& p : FList)
        l.Items(l.Add()).Assign(*p);
    SavePolylineListText(AFile, "yellow", l, true, false, false);
}

int TAOMeshPolylineList::PolyInPolygonAllPnt(const TMakePolyline* APoly, bool FromFirst) const {
    if (!APoly || APoly->Count() == 0)
        return -1;
    TMakePolyline W(*APoly);
    W.Optimization(1e-8);
    const TPointX& a = APoly->GetPoint(0);
    const TPointX& b = APoly->GetPoint(APoly->Count() / 2);
    TPointX S((a.dX + b.dX) / 2, (a.dY + b.dY) / 2, 0);
    if (W.Count() >= 20) {
        TPolylineList tri;
        if (TriangulatePolygonEars(W, tri, true) && tri.Count() > 0) {
            const TMakePolyline& T = tri.Items(tri.Count() / 2);
            if (T.Count() >= 3)
                S = TPointX(((T[0].dX + T[1].dX) / 2 + T[2].dX) / 2, ((T[0].dY + T[1].dY) / 2 + T[2].dY) / 2,
                            0);
        }
    } else {
        TPointX c;
        if (W.Centroid(c))
            S = TPointX(c.dX, c.dY, 0);
    }
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        const int i = FromFirst ? k : n - 1 - k;
        if (FList[static_cast<std::size_t>(i)]->PtInPolygon(S))
            return i;
    }
    return -1;
}

namespace {
// |r| of the circle through the first point, the point at n / 2 and the
// point at 2n / 3; false when the polyline is not a closed ring of more
// than two points or the three points give no circle.
bool RingRadius(const TMakePolyline& P, double& r) {
    const int n = P.Count();
    if (n <= 2 || !(P.First() == P.Last()))
        return false;
    double cx = 0, cy = 0, dr = 0;
    if (!TMakePolyline::CalcArcCenter(P[0], P[static_cast<int>(n * 0.5)], P[static_cast<int>(n * 2.0 / 3.0)],
                                      cx, cy, dr))
        return false;
    r = std::fabs(dr);
    return true;
}
} // namespace

int TAOMeshPolylineList::PolyInPolygonRadius(const TMakePolyline* APoly) const {
    double r0 = 0;
    if (!APoly || !RingRadius(*APoly, r0))
        return -1;
    for (int i = Count() - 1; i >= 0; --i) {
        double r = 0;
        if (RingRadius(*FList[static_cast<std::size_t>(i)], r) && std::fabs(r - r0) <= 3.0)
            return i;
    }
    return -1;
}

// ---- vertex collector ---------------------------------------------------------

TAOMakeMeshVertexClass::TAOMakeMeshVertexClass(const TMakePolyline* AOuterPoly)
    : FVertexTree(std::make_unique<TVertexAVLTree>()), FEdgeList(std::make_unique<TConstEdgeList>()),
      FSoftEdgeList(std::make_unique<TConstEdgeList>()), FOuterPoly(AOuterPoly) {}

TAOMakeMeshVertexClass::~TAOMakeMeshVertexClass() {
    // The index does not own its vertices; those of an index never handed
    // to a triangulation are freed here, through a list that owns them.
    if (FVertexTree) {
        TVertexList owner;
        FVertexTree->MakeVertexListFromTree(owner);
    }
}

namespace {

std::size_t PointHash(double x, double y, double z) noexcept {
    // +0.0 folds -0.0 into 0.0, which compare equal.
    auto bits = [](double d) {
        d += 0.0;
        std::uint64_t u = 0;
        std::memcpy(&u, &d, sizeof u);
        return u;
    };
    std::uint64_t h = bits(x) * 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 29) ^ bits(y)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 31) ^ bits(z)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

} // namespace

TVertexItem* TAOMakeMeshVertexClass::FindSeen(double x, double y, double z) const noexcept {
    if (FSeen.empty())
        return nullptr;
    const std::size_t h = PointHash(x, y, z);
    TSeen& r = FRecent[h & (kRecent - 1)];
    if (r.v && r.x == x && r.y == y && r.z == z)
        return r.v;
    const std::size_t mask = FSeen.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const TSeen& e = FSeen[i];
        if (!e.v)
            return nullptr;
        if (e.x == x && e.y == y && e.z == z) {
            r = e;
            return e.v;
        }
    }
}

void TAOMakeMeshVertexClass::FetchAhead(const TPointX& P) const noexcept {
    if (!FSeen.empty())
        __builtin_prefetch(&FSeen[PointHash(P.dX, P.dY, P.dZ) & (FSeen.size() - 1)]);
}

void TAOMakeMeshVertexClass::RehashSeen(std::size_t Size) {
    largeblock::TBlockVector<TSeen> old(Size);
    old.swap(FSeen);
    FSeenCount = 0;
    for (const TSeen& e : old)
        if (e.v)
            AddSeen(e.x, e.y, e.z, e.v);
}

void TAOMakeMeshVertexClass::ReserveSeen(std::size_t Points) {
    std::size_t size = 1024;
    while (size < 2 * Points + 2)
        size *= 2;
    if (size > FSeen.size())
        RehashSeen(size);
}

void TAOMakeMeshVertexClass::AddSeen(double x, double y, double z, TVertexItem* v) {
    if ((FSeenCount + 1) * 2 > FSeen.size())
        RehashSeen(std::max<std::size_t>(1024, FSeen.size() * 2));
    const std::size_t h = PointHash(x, y, z), mask = FSeen.size() - 1;
    std::size_t i = h & mask;
    while (FSeen[i].v)
        i = (i + 1) & mask;
    FSeen[i] = {x, y, z, v};
    FRecent[h & (kRecent - 1)] = FSeen[i];
    ++FSeenCount;
}

void TAOMakeMeshVertexClass::Collect(const TMakePolyline& Poly, TConstEdgeList* Edges,
                                     const TVertexItem* const* Known, TAOMeshPolyline* Area) {
    FVertexList.clear();
    FExact.clear();
    FPreVertex = nullptr;
    const std::vector<TPointX>& pts = Poly.Points();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const TPointX& p = pts[i];
        // A known vertex is what the search would find: the table holds
        // every vertex met exactly at its point. Both are exact.
        TVertexItem* v = Known ? const_cast<TVertexItem*>(Known[i]) : nullptr;
        if (!v)
            v = FindSeen(p.dX, p.dY, p.dZ);
        bool exact = true;
        if (!v) {
            FVertexTree->AddVertex(p.dX, p.dY, p.dZ, v);
            exact = v && v->Vertex.x == p.dX && v->Vertex.y == p.dY && v->Vertex.z == p.dZ;
            if (exact)
                AddSeen(p.dX, p.dY, p.dZ, v);
        }
        FExact.push_back(exact ? v : nullptr);
        if (!Edges || !v)
            continue;
        if (FPreVertex && v != FPreVertex)
            Edges->Add(FPreVertex, v);
        FPreVertex = v;
        FVertexList.push_back(v);
    }
    if (Area)
        Area->SetVertexItems(FVertexList);
}

void TAOMakeMeshVertexClass::AddPolyline(TMakePolyline& Poly) {
    auto* m = dynamic_cast<TAOMeshPolyline*>(&Poly);
    Collect(Poly, nullptr, nullptr, m);
    FVertexList.clear();
    if (m)
        m->SetVertexItems(FVertexList);
}

void TAOMakeMeshVertexClass::AddEdgePolyline(TMakePolyline& Poly, bool HardEdge) {
    Collect(Poly, HardEdge ? FEdgeList.get() : FSoftEdgeList.get(), nullptr,
            dynamic_cast<TAOMeshPolyline*>(&Poly));
}

void TAOMakeMeshVertexClass::AddEdgePolyline(TAOMeshPolyline& Poly, bool HardEdge,
                                             const TVertexItem* const* Known) {
    Collect(Poly, HardEdge ? FEdgeList.get() : FSoftEdgeList.get(), Known, &Poly);
}

void TAOMakeMeshVertexClass::AddEdgeLine(const TMakePolyline& Line, bool HardEdge) {
    Collect(Line, HardEdge ? FEdgeList.get() : FSoftEdgeList.get(), nullptr, nullptr);
}

// ---- mesh -------------------------------------------------------------------------

TAOMesh::TAOMesh() : FMesh(std::make_unique<TDwaDelaunay>()) {}
TAOMesh::~TAOMesh() {
    Clear();
}

void TAOMesh::Clear() {
    FAssigned = false;
    FAssignment.clear();
    FCorners.clear();
    FByTag.clear();
    FAreaList.Clear(); // the areas refer to the vertices of the triangulation
    // Vertices the triangulation's list owns go with it: their half-edge
    // lists emptied first, freeing the faces takes no half-edge off them.
    TVertexList& vertices = FMesh->VertexList();
    if (vertices.OwnsObjects())
        for (TVertexItem* v : vertices.Items())
            if (v)
                v->FEdgeList.clear();
    FMesh->Clear();
    FVertexTree.reset();
    FEdgeline.Clear();
}

void TAOMesh::KeepVertexTree(std::unique_ptr<TVertexAVLTree> ATree) {
    FVertexTree = std::move(ATree);
}

void TAOMesh::ReleasePass() {
    for (TFaceLoop* F : FMesh->Tin().Faces())
        if ((Word(F) & (kAssigned | kHeld)) == (kAssigned | kHeld))
            SetWord(F, Word(F) & ~(kAssigned | kHeld));
}

namespace {
// Whether area Area takes the triangle A, B, C: a point inside it near each
// corner in turn (the mean of the other two and the corner, then halfway to
// the corner) within its outline; a flat triangle only when not SkipFlat
// and the first point is on the outline.
bool TriangleInArea(const TAOMeshPolyline& Area, const dVertex& A, const dVertex& B, const dVertex& C,
                    bool SkipFlat) {
    auto sample = [](const dVertex& p, const dVertex& q, const dVertex& r, double& x, double& y) {
        x = ((p.x + q.x) / 2 + r.x) / 2;
        y = ((p.y + q.y) / 2 + r.y) / 2;
    };
    double x = 0, y = 0;
    sample(A, B, C, x, y);
    const double* R = Area.BoundsRect();
    if (x < R[0] || x > R[2] || y < R[1] || y > R[3])
        return false;
    if (PointSide(A.x, A.y, B.x, B.y, C.x, C.y) != 0) {
        if (!Area.PtInVertexPolygon(x, y)) {
            sample(B, C, A, x, y);
            if (!Area.PtInVertexPolygon(x, y)) {
                sample(C, A, B, x, y);
                if (!Area.PtInVertexPolygon(x, y))
                    return false;
            }
        }
        return true;
    }
    return !SkipFlat && Area.VertexOnlineCheck(x, y);
}
} // namespace

bool TAOMesh::AssignFaceToArea(TFaceLoop* F, int k, bool SkipFlat, TOnFace OnFace, void* Ctx) {
    TAOMeshPolyline& Area = FAreaList.Items(k);
    if (Word(F) & kAssigned)
        return false;
    TFLTrianglePoint t;
    if (!F->GetTri(t) || !TriangleInArea(Area, t[0].Pnt, t[1].Pnt, t[2].Pnt, SkipFlat))
        return false;
    SetWord(F, Word(F) | kAssigned);
    if (Area.Lv > 0 && Area.Inner) {
        SetWord(F, Word(F) | kHeld);
    } else {
        SetWord(F, Word(F) & ~kHeld);
        if (OnFace)
            OnFace(Ctx, F, k, t);
    }
    return true;
}

void TAOMesh::FloodArea(TFaceLoop* F, int k, TOnFace OnFace, void* Ctx) {
    const std::uint32_t stamp = static_cast<std::uint32_t>(FTempCounter) & kStampMask;
    FQueue.clear();
    auto queueMates = [&](TFaceLoop* G) {
        for (int i = 0; i < G->EdgeCount(); ++i) {
            TFaceLoop* M = G->Edge(i)->MateLoop();
            if (M && Stamp(M) < stamp) {
                SetStamp(M, stamp);
                FQueue.push_back(M);
            }
        }
    };
    queueMates(F);
    while (!FQueue.empty()) {
        const std::size_t n = FQueue.size();
        for (std::size_t i = 0; i < n; ++i) {
            TFaceLoop* G = FQueue[i];
            FQueue[i] = nullptr;
            if (AssignFaceToArea(G, k, false, OnFace, Ctx))
                queueMates(G);
        }
        FQueue.erase(std::remove(FQueue.begin(), FQueue.end(), nullptr), FQueue.end());
    }
}

void TAOMesh::AssignAreas(TOnFace OnFace, void* Ctx) {
    if (FAreaList.Count() == 0)
        return;
    FAreaList.CalcBoundsRect();
    std::int32_t lv = FAreaList.Items(0).Lv;
    for (int k = 0; k < FAreaList.Count(); ++k) {
        TAOMeshPolyline& A = FAreaList.Items(k);
        if (A.Lv != lv) {
            ReleasePass();
            lv = A.Lv;
        }
        for (int v = 0; v < A.VertexCount(); ++v) {
            ++FTempCounter;
            if (A.VertexCount() <= 2)
                continue;
            const std::uint32_t stamp = static_cast<std::uint32_t>(FTempCounter) & kStampMask;
            for (THalfEdge* e : A.GetVertexItems(v)->FEdgeList) {
                TFaceLoop* F = e->FLoop;
                if (!F || Stamp(F) >= stamp)
                    continue;
                SetStamp(F, stamp);
                if (AssignFaceToArea(F, k, true, OnFace, Ctx))
                    FloodArea(F, k, OnFace, Ctx);
            }
        }
    }
    ReleasePass();
}

namespace {

// What the area pass reads of a triangulation, by the places of the faces
// in the store and of the vertices in the list: the faces' corners (none
// for a face that is no triangle), mates and marks, the vertices'
// coordinates and the faces of their half-edges in their order. The pass
// walks the long areas' rings and floods again and again; over the records
// themselves (scattered faces of 160 bytes, vertices with their edge lists)
// it reaches far beyond the caches on a long mesh.
struct TCompactTin {
    // A face's corners, mates and mark word on one half of a cache line: a
    // step of the pass reads them together.
    struct alignas(32) TFace {
        std::int32_t Corner[3]; // Corner[0] < 0: no triangle
        std::int32_t Mate[3];   // -1: no mate
        std::uint32_t Word;
        std::uint32_t Tri; // while made: every half-edge has a start
    };
    largeblock::TBlockVector<TFace> Faces;
    largeblock::TBlockVector<dVertex> Points;
    largeblock::TBlockVector<std::uint32_t> EdgeStart; // CSR of the vertices' faces
    largeblock::TBlockVector<std::int32_t> EdgeFaces;

    // False when a face is not at its place in the store, a vertex or a
    // corner not at its place in the list, or a half-edge's face or a mate
    // not in the store. Clears the half-edges' marks as ZeroClearAttr does
    // on its way through the faces, writing only those not clear (a record
    // written back costs as much again as one read); the faces' own marks
    // are left to the pass, which writes every one (the copy's start
    // cleared). On false, some half-edges' marks may be cleared.
    bool Make(THalfEdgeTIN& Tin) {
        const std::vector<TFaceLoop*>& faces = Tin.Faces();
        TVertexList* list = Tin.VertexList();
        if (!list || faces.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return false;
        const TVertexRow& verts = list->Items();
        auto faceAt = [&](const TFaceLoop* F) -> std::int32_t {
            if (!F)
                return -1;
            const int i = F->FStoreIndex;
            return i >= 0 && static_cast<std::size_t>(i) < faces.size() &&
                           faces[static_cast<std::size_t>(i)] == F
                       ? i
                       : -2;
        };
        // The faces, last first: their marks cleared, mates, and whether a
        // triangle.
        Faces.resize(faces.size());
        for (std::size_t f = faces.size(); f-- > 0;) {
            TFaceLoop* F = faces[f];
            if (!F || F->FStoreIndex != static_cast<int>(f))
                return false;
            TFace& r = Faces[f];
            for (int k = 0; k < F->EdgeCount(); ++k)
                if (THalfEdge* h = F->Edge(k); h->FAttr != 0)
                    h->FAttr = 0;
            r.Word = 0;
            r.Tri = 0;
            r.Corner[0] = r.Corner[1] = r.Corner[2] = -1;
            r.Mate[0] = r.Mate[1] = r.Mate[2] = -1;
            if (F->EdgeCount() != 3)
                continue;
            r.Tri = 1;
            for (int k = 0; k < 3; ++k) {
                const THalfEdge* h = F->Edge(k);
                const std::int32_t m = faceAt(h->MateLoop());
                if (m == -2)
                    return false;
                r.Mate[k] = m;
                if (!h->FStart)
                    r.Tri = 0;
            }
        }
        // The vertices in list order: coordinates, faces, and the corners
        // their half-edges start (so no corner is read through its vertex).
        Points.resize(verts.size());
        EdgeStart.resize(verts.size() + 1);
        EdgeFaces.clear();
        EdgeFaces.reserve(3 * faces.size()); // a triangle's three half-edges
        EdgeStart[0] = 0;
        for (std::size_t i = 0; i < verts.size(); ++i) {
            const TVertexItem* v = verts[i];
            if (!v || v->Attr != static_cast<int>(i))
                return false;
            Points[i] = v->Vertex;
            for (const THalfEdge* e : v->FEdgeList) {
                const std::int32_t f = faceAt(e->FLoop);
                if (f == -2 || e->FStart != v)
                    return false;
                if (f < 0)
                    continue;
                EdgeFaces.push_back(f);
                if (Faces[static_cast<std::size_t>(f)].Tri)
                    for (int k = 0; k < 3; ++k)
                        if (e->FLoop->TriEdge(k) == e)
                            Faces[static_cast<std::size_t>(f)].Corner[k] = static_cast<std::int32_t>(i);
            }
            EdgeStart[i + 1] = static_cast<std::uint32_t>(EdgeFaces.size());
        }
        // Every corner of a triangle found at its vertex; Corner[0] < 0 for
        // the other faces.
        for (std::size_t f = 0; f < faces.size(); ++f) {
            TFace& r = Faces[f];
            if (!r.Tri)
                r.Corner[0] = -1;
            else if (r.Corner[0] < 0 || r.Corner[1] < 0 || r.Corner[2] < 0)
                return false;
        }
        return true;
    }
    // The place of V in the list, or -1.
    static std::int32_t VertexAt(const TVertexRow& Verts, const TVertexItem* V) {
        const int a = V ? V->Attr : -1;
        return a >= 0 && static_cast<std::size_t>(a) < Verts.size() && Verts[static_cast<std::size_t>(a)] == V
                   ? a
                   : -1;
    }
};

} // namespace

bool TAOMesh::AssignCompact() {
    THalfEdgeTIN& tin = FMesh->Tin();
    TCompactTin c;
    if (!c.Make(tin))
        return false;
    const TVertexRow& verts = tin.VertexList()->Items();
    const std::vector<TFaceLoop*>& faces = tin.Faces();
    largeblock::TBlockVector<TCompactTin::TFace>& Fc = c.Faces;
    auto stampOf = [&](std::int32_t f) { return Fc[static_cast<std::size_t>(f)].Word & kStampMask; };
    auto setStamp = [&](std::int32_t f, std::uint32_t st) {
        std::uint32_t& w = Fc[static_cast<std::size_t>(f)].Word;
        w = (w & ~kStampMask) | (st & kStampMask);
    };
    // On a mesh beyond the caches the reads of the steps to come are
    // fetched ahead (a fetch changes nothing; on a smaller one it only
    // costs).
    const bool ahead = faces.size() > (1u << 15);
    auto fetchCorners = [&](std::int32_t f) {
        for (const std::int32_t v : Fc[static_cast<std::size_t>(f)].Corner)
            if (v >= 0)
                __builtin_prefetch(&c.Points[static_cast<std::size_t>(v)]);
    };
    // The places in the copy of the faces of FAssignment.
    largeblock::TBlockVector<std::int32_t> taken;
    taken.reserve(faces.size());
    // AssignFaceToArea over the copy, recording as Assign does.
    auto assignFace = [&](std::int32_t f, int k, const TAOMeshPolyline& Area, bool SkipFlat) {
        TCompactTin::TFace& r = Fc[static_cast<std::size_t>(f)];
        std::uint32_t& w = r.Word;
        if (w & kAssigned)
            return false;
        if (r.Corner[0] < 0)
            return false;
        const dVertex &A = c.Points[static_cast<std::size_t>(r.Corner[0])],
                      &B = c.Points[static_cast<std::size_t>(r.Corner[1])],
                      &C = c.Points[static_cast<std::size_t>(r.Corner[2])];
        if (!TriangleInArea(Area, A, B, C, SkipFlat))
            return false;
        w |= kAssigned;
        if (Area.Lv > 0 && Area.Inner) {
            w |= kHeld;
        } else {
            w &= ~kHeld;
            FAssignment.emplace_back(faces[static_cast<std::size_t>(f)], k);
            taken.push_back(f);
        }
        return true;
    };
    std::vector<std::int32_t> queue;
    // FloodArea's levels taken in turn are one queue in order.
    auto flood = [&](std::int32_t f, int k, const TAOMeshPolyline& Area) {
        const std::uint32_t stamp = static_cast<std::uint32_t>(FTempCounter) & kStampMask;
        queue.clear();
        auto queueMates = [&](std::int32_t g) {
            for (const std::int32_t m : Fc[static_cast<std::size_t>(g)].Mate)
                if (m >= 0 && stampOf(m) < stamp) {
                    setStamp(m, stamp);
                    queue.push_back(m);
                }
        };
        queueMates(f);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (ahead && i + 2 < queue.size())
                fetchCorners(queue[i + 2]);
            if (assignFace(queue[i], k, Area, false))
                queueMates(queue[i]);
        }
    };
    auto release = [&] {
        for (TCompactTin::TFace& r : Fc)
            if ((r.Word & (kAssigned | kHeld)) == (kAssigned | kHeld))
                r.Word &= ~(kAssigned | kHeld);
    };
    // The place in the list of a vertex of an area, or -1.
    auto placeOf = [&](const TVertexItem* v) -> std::int32_t {
        const int a = v->Attr;
        return a >= 0 && static_cast<std::size_t>(a) < verts.size() ? a : -1;
    };
    // The steps of the fetches ahead for the vertex at place a: its faces'
    // list, their entries, the faces.
    auto fetchFaceList = [&](std::int32_t a) {
        if (a >= 0)
            __builtin_prefetch(&c.EdgeStart[static_cast<std::size_t>(a)]);
    };
    auto fetchEntries = [&](std::int32_t a) {
        if (a >= 0)
            __builtin_prefetch(c.EdgeFaces.data() + c.EdgeStart[static_cast<std::size_t>(a)]);
    };
    auto fetchFaces = [&](std::int32_t a) {
        if (a < 0)
            return;
        const std::size_t i = static_cast<std::size_t>(a);
        for (std::uint32_t e = c.EdgeStart[i]; e < c.EdgeStart[i + 1]; ++e)
            __builtin_prefetch(&Fc[static_cast<std::size_t>(c.EdgeFaces[e])]);
    };
    // The areas' own tags, read while each area is at hand.
    std::vector<std::int32_t> tags(static_cast<std::size_t>(FAreaList.Count()));
    const std::int32_t counter = FTempCounter;
    std::int32_t lv = FAreaList.Items(0).Lv;
    const int areas = FAreaList.Count();
    // Only the steps of areas of up to this many vertices are fetched
    // ahead by place: those of a long ring are read in turn.
    constexpr int kShort = 32;
    for (int k = 0; k < areas; ++k) {
        // The areas' vertex lists and their vertices lie apart on the
        // heap, and a long mesh has far more of them than the caches hold:
        // the area some on, the vertex list of the next, its vertices, and
        // (on a long mesh) their places in the copy, the entries there and
        // the faces of the nearer ones are fetched ahead.
        const int d = ahead ? 3 : 0;
        if (k + 4 + d < areas) {
            const TAOMeshPolyline& a = FAreaList.Items(k + 4 + d);
            __builtin_prefetch(&a.Lv);
            __builtin_prefetch(&a.VertexItems());
        }
        if (k + 3 + d < areas && FAreaList.Items(k + 3 + d).VertexCount() > 0)
            __builtin_prefetch(FAreaList.Items(k + 3 + d).VertexItems().data());
        if (k + 2 + d < areas)
            for (const TVertexItem* v : FAreaList.Items(k + 2 + d).VertexItems()) {
                __builtin_prefetch(&v->Vertex);
                __builtin_prefetch(&v->Attr);
            }
        if (ahead) {
            auto shortArea = [&](int j) -> const TAOMeshPolyline* {
                if (j >= areas)
                    return nullptr;
                const TAOMeshPolyline& a = FAreaList.Items(j);
                return a.VertexCount() <= kShort ? &a : nullptr;
            };
            if (const TAOMeshPolyline* a = shortArea(k + 4))
                for (const TVertexItem* v : a->VertexItems())
                    fetchFaceList(placeOf(v));
            if (const TAOMeshPolyline* a = shortArea(k + 2))
                for (const TVertexItem* v : a->VertexItems())
                    fetchEntries(placeOf(v));
            if (const TAOMeshPolyline* a = shortArea(k + 1))
                for (const TVertexItem* v : a->VertexItems())
                    fetchFaces(placeOf(v));
        } else if (k + 1 < areas) {
            for (const TVertexItem* v : FAreaList.Items(k + 1).VertexItems())
                fetchFaceList(placeOf(v));
        }
        TAOMeshPolyline& A = FAreaList.Items(k);
        tags[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(A.Tag);
        // Each area's bounds are made as its turn comes, while its vertices
        // are at hand (only its own faces' tests read them); a pass that
        // gives up leaves the rest to the pass over the records, which
        // makes them all.
        A.CalcBoundsRect();
        if (A.Lv != lv) {
            release();
            lv = A.Lv;
        }
        const int n = A.VertexCount();
        for (int v = 0; v < n; ++v) {
            ++FTempCounter;
            if (n <= 2)
                continue;
            const std::int32_t at = TCompactTin::VertexAt(verts, A.GetVertexItems(v));
            if (at < 0) {
                // A vertex of another list: nothing of the faces changed yet.
                FAssignment.clear();
                FTempCounter = counter;
                return false;
            }
            const std::uint32_t stamp = static_cast<std::uint32_t>(FTempCounter) & kStampMask;
            const std::size_t i = static_cast<std::size_t>(at);
            for (std::uint32_t e = c.EdgeStart[i]; e < c.EdgeStart[i + 1]; ++e) {
                const std::int32_t f = c.EdgeFaces[e];
                if (stampOf(f) >= stamp)
                    continue;
                setStamp(f, stamp);
                if (assignFace(f, k, A, true))
                    flood(f, k, A);
            }
        }
    }
    release();
    for (std::size_t f = 0; f < faces.size(); ++f)
        SetWord(faces[f], Fc[f].Word);
    // Each face given to an area is a triangle at its place in the copy.
    GroupCorners(
        [&](std::uint32_t i, largeblock::TBlockVector<TPointX>& Out) {
            const TCompactTin::TFace& r = Fc[static_cast<std::size_t>(taken[i])];
            for (const std::int32_t v : r.Corner) {
                const dVertex& p = c.Points[static_cast<std::size_t>(v)];
                Out.emplace_back(p.x, p.y, p.z);
            }
        },
        tags.data(),
        [&](std::uint32_t i, bool Corners) {
            if (!ahead)
                return;
            if (Corners)
                fetchCorners(taken[i]);
            else
                __builtin_prefetch(&Fc[static_cast<std::size_t>(taken[i])]);
        });
    return true;
}

int TAOMesh::FaceCount() const {
    return FMesh->Tin().FaceCount();
}

template <class TCornersOf, class TFetch>
void TAOMesh::GroupCorners(TCornersOf CornersOf, const std::int32_t* AreaTags, TFetch Fetch) {
    // The tag of each area looked up once, not through the area of each
    // face; the faces of each tag in assignment order (a counting sort of
    // their places), then their corners written out in that order.
    FByTag.clear();
    std::vector<std::uint32_t> slot(static_cast<std::size_t>(FAreaList.Count()));
    std::vector<std::size_t> at;
    std::vector<std::int32_t> tags;
    for (int k = 0; k < FAreaList.Count(); ++k) {
        const auto tag = AreaTags ? AreaTags[k] : static_cast<std::int32_t>(FAreaList.Items(k).Tag);
        const auto [it, added] = FByTag.try_emplace(tag, static_cast<std::size_t>(tags.size()), 0);
        if (added)
            tags.push_back(tag);
        slot[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(it->second.first);
    }
    at.assign(tags.size() + 1, 0);
    for (const auto& [F, k] : FAssignment)
        ++at[slot[static_cast<std::size_t>(k)] + 1];
    for (std::size_t t = 0; t < tags.size(); ++t)
        at[t + 1] += at[t];
    for (std::size_t t = 0; t < tags.size(); ++t)
        FByTag[tags[t]] = {3 * at[t], 3 * at[t + 1]};
    std::vector<std::uint32_t> order(FAssignment.size());
    for (std::size_t i = 0; i < FAssignment.size(); ++i)
        order[at[slot[static_cast<std::size_t>(FAssignment[i].second)]]++] = static_cast<std::uint32_t>(i);
    FCorners.clear();
    FCorners.reserve(3 * FAssignment.size());
    // Read in tag order, the faces lie apart: each is announced sixteen
    // faces on and its corners eight on.
    const std::size_t n = order.size();
    for (std::size_t j = 0; j < n; ++j) {
        if (j + 16 < n)
            Fetch(order[j + 16], false);
        if (j + 8 < n)
            Fetch(order[j + 8], true);
        CornersOf(order[j], FCorners);
    }
}

void TAOMesh::Assign() {
    FAssignment.clear();
    // Grown once: repeated growth of large blocks amid the many small
    // blocks of the triangulation costs more than the rest.
    FAssignment.reserve(static_cast<std::size_t>(FaceCount()));
    FCorners.clear();
    FTempCounter = 0;
    // The compact pass clears the marks itself as it copies the faces, and
    // groups the corners by tag from its copy.
    FLastPassCompact = FCompactPass && FAreaList.Count() > 0 && AssignCompact();
    if (!FLastPassCompact) {
        FMesh->Tin().ZeroClearAttr();
        largeblock::TBlockVector<TPointX> corners;
        corners.reserve(3 * static_cast<std::size_t>(FaceCount()));
        struct Ctx {
            TAOMesh* M;
            largeblock::TBlockVector<TPointX>* Corners;
        } ctx{this, &corners};
        AssignAreas(
            [](void* c, TFaceLoop* F, int k, const TFLTrianglePointRec* T) {
                Ctx& x = *static_cast<Ctx*>(c);
                x.M->FAssignment.emplace_back(F, k);
                for (int i = 0; i < 3; ++i)
                    x.Corners->emplace_back(T[i].Pnt.x, T[i].Pnt.y, T[i].Pnt.z);
            },
            &ctx);
        GroupCorners(
            [&](std::uint32_t i, largeblock::TBlockVector<TPointX>& Out) {
                Out.insert(Out.end(), corners.begin() + 3 * static_cast<std::ptrdiff_t>(i),
                           corners.begin() + 3 * static_cast<std::ptrdiff_t>(i) + 3);
            },
            nullptr, [](std::uint32_t, bool) {});
    }
    FAssigned = true;
}

std::span<const TPointX> TAOMesh::TinCorners(std::int32_t nAttr) {
    // The assignment does not depend on the tag asked for: it is made once
    // and read for each tag until the mesh or its areas are handed out.
    if (!FAssigned)
        Assign();
    const auto tagged = FByTag.find(nAttr);
    if (tagged == FByTag.end())
        return {};
    // Every face assigned had three corners (the assignment takes no other).
    return {FCorners.data() + tagged->second.first, tagged->second.second - tagged->second.first};
}

bool TAOMesh::GetTin(TPolylineList& AList, std::int32_t nAttr) {
    AList.Clear();
    const std::span<const TPointX> c = TinCorners(nAttr);
    // One block of three points a triangle (pushing them one by one grows
    // it three times).
    for (std::size_t i = 0; i + 3 <= c.size(); i += 3)
        AList.Items(AList.Add()).Points().assign(c.data() + i, c.data() + i + 3);
    return AList.Count() > 0;
}

void TAOMesh::PlotDovMesh(TDovCanvas* Canvas) {
    if (!Canvas)
        return;
    FTinRecs.clear();
    DebugTimerStart();
    if (!FColoring || FAreaList.Count() == 0) {
        FAssigned = false;
        FTempCounter = 0;
        FMesh->Tin().ZeroClearAttr();
        TTinDovCanvas c(*Canvas);
        PlotDovTin(*FMesh, c);
        DebugTimeEnd("メッシュ色設定:");
        return;
    }
    // Always assigned anew: the face words tell the faces no area took.
    Assign();
    FTinRecs.reserve(static_cast<std::size_t>(FaceCount()));
    for (const auto& [F, k] : FAssignment) {
        const TAOMeshPolyline& A = FAreaList.Items(k);
        FTinRecs.push_back({F, A.LayerNo, A.Color1, A.Color2, A.LineNo, false});
    }
    for (TFaceLoop* F : FMesh->Tin().Faces())
        if (!(Word(F) & kAssigned))
            FTinRecs.push_back({F, 0, 7, 7, 0, false});
    std::vector<TPointX> tri(3);
    for (const TAOTinRec& r : FTinRecs) {
        TFLTrianglePoint t;
        if (!r.Loop->GetTri(t))
            continue;
        for (int i = 0; i < 3; ++i)
            tri[static_cast<std::size_t>(i)] = TPointX(t[i].Pnt.x, t[i].Pnt.y, t[i].Pnt.z);
        if (r.LayerNo >= 0)
            Canvas->SetLayerNo(r.LayerNo);
        if (r.LineNo >= 0)
            Canvas->LineNo = r.LineNo;
        Canvas->Color = r.ColorLow;
        Canvas->PlotPolygonZ(3, tri.data());
    }
    DebugTimeEnd("メッシュ色設定:");
}

void TAOMesh::UpdateAreaColor(std::int32_t clHogo, std::int32_t clMori1, std::int32_t clMori2,
                              std::int32_t clKiri1, std::int32_t clKiri2, std::int32_t clMKdn1,
                              std::int32_t clMKdn2, std::int32_t clKKdn1, std::int32_t clKKdn2) {
    for (int i = 0; i < FAreaList.Count(); ++i) {
        TAOMeshPolyline& A = FAreaList.Items(i);
        const std::int32_t tag = static_cast<std::int32_t>(A.Tag);
        const int kind = tag & 0xF, dir = (tag >> 4) & 0xF, no = (tag >> 8) & 0xFF;
        std::int32_t c = -1;
        if (kind == 0)
            c = clHogo;
        else if (kind == 1)
            c = dir == 0 ? (no > 1 ? clMori2 : clMori1) : dir == 2 ? clHogo : (no > 1 ? clKiri2 : clKiri1);
        else if (kind == 2)
            c = dir == 0 ? (no > 1 ? clMKdn2 : clMKdn1) : dir == 2 ? clHogo : (no > 1 ? clKKdn2 : clKKdn1);
        if (c >= 0)
            A.Color1 = A.Color2 = c;
    }
}

} // namespace kel
