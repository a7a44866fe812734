#include "viewer/tinclip/GroundCut.h"

#include "core/values/ToleranceMath.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/TinOutput.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "viewer/tinclip/KelClipMeshTin.h"
#include "viewer/tinclip/MergePoly.h"
#include "viewer/tinclip/TinPurge.h"
#include "viewer/tinclip/TriangleCross.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace kel {

namespace {

TPoint3 P3(const TPointX& p) {
    return {p.dX, p.dY, p.dZ};
}

bool Has(const TCMFaceList_Refs& L, const TCMFaceData* f) {
    return std::find(L.begin(), L.end(), f) != L.end();
}

bool Decided(TPointAttr a) {
    return a == pa_Mori || a == pa_Kiri;
}

TPointAttr BySign(double dz) {
    return dz < 0 ? pa_Kiri : pa_Mori;
}

bool FinitePoly(const TMakePolyline& p) {
    for (const TPointX& q : p.Points())
        if (!std::isfinite(q.dX) || !std::isfinite(q.dY) || !std::isfinite(q.dZ))
            return false;
    return true;
}

// Squared plan distance from P to the segment a-b.
double SegDist2(const TPointX& P, const TPointX& a, const TPointX& b) {
    const double ex = b.dX - a.dX, ey = b.dY - a.dY;
    const double l2 = ex * ex + ey * ey;
    double t = l2 > 0 ? ((P.dX - a.dX) * ex + (P.dY - a.dY) * ey) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = a.dX + t * ex - P.dX, dy = a.dY + t * ey - P.dY;
    return dx * dx + dy * dy;
}

// P lies on the boundary of the triangle G within eps in plan. The crossing
// count of the point-in-polygon test leaves a point on an edge shared by
// two triangles outside both.
bool OnTriangleBoundary(const TPointX& P, const TMakePolyline& G, double eps) {
    for (int k = 0; k < 3; ++k)
        if (SegDist2(P, G.PointAry()[k], G.PointAry()[(k + 1) % 3]) <= eps * eps)
            return true;
    return false;
}

void CheckInput(const TPolylineList& ATinList) {
    for (int i = 0; i < ATinList.Count(); ++i)
        if (!FinitePoly(ATinList[i]))
            throw EConvertError("ground cut: triangle " + std::to_string(i) +
                                " has a coordinate that is not a finite number");
}

} // namespace

// ---------------------------------------------------------------------------
// Faces

TPointAttr TCMFaceData::GetNearAttr(const TCMFaceData* ASender) const {
    std::vector<const TCMFaceData*> path;
    return NearAttr(ASender, path);
}

TPointAttr TCMFaceData::NearAttr(const TCMFaceData* ASender, std::vector<const TCMFaceData*>& APath) const {
    for (const TCMFaceData* f : FPairs)
        if (Decided(f->Attr))
            return f->Attr;
    APath.push_back(this);
    TPointAttr result = pa_None;
    for (const TCMFaceData* f : FPairs) {
        if (f == ASender || std::find(APath.begin(), APath.end(), f) != APath.end())
            continue;
        const TPointAttr a = f->NearAttr(this, APath);
        if (a == pa_Mori) {
            result = pa_Kiri;
            break;
        }
        if (a == pa_Kiri) {
            result = pa_Mori;
            break;
        }
    }
    APath.pop_back();
    return result;
}

TPointAttr TCMFaceData::ChkAttrOfGrd(const TPolylineList& AGrd, double AEpsFixHeight) const {
    if (Count() < 3)
        return pa_None;
    const TPointX* p = PointAry();
    const TPointX S = ((p[0] + p[1]) / 2 + p[2]) / 2;
    if (!PtInPolygon(S))
        return pa_None;
    for (const TMakePolyline* G : AGrd.List()) {
        if (G->Count() < 3 || !G->PtInPolygon(S))
            continue;
        const double dz = TriangleInterpolateZ(S.dX, S.dY, P3(G->PointAry()[0]), P3(G->PointAry()[1]),
                                               P3(G->PointAry()[2])) -
                          S.dZ;
        if (std::fabs(dz) >= AEpsFixHeight)
            return BySign(dz);
    }
    return pa_None;
}

size_t TCMDicFaceList::Hash::operator()(const TPointX& p) const noexcept {
    return TPointXBitHash()(p);
}

bool TCMDicFaceList::Eq::operator()(const TPointX& a, const TPointX& b) const noexcept {
    return std::memcmp(&a, &b, sizeof(TPointX)) == 0;
}

TPointX TCMDicFaceList::PointRound(const TPointX& p) const {
    return RoundPointX(p, Fketa);
}

void TCMDicFaceList::Clear() {
    FLists.clear();
    FIndex.clear();
}

TCMFaceList_Refs& TCMDicFaceList::Get(const TPointX& AKey) {
    auto [it, added] = FIndex.try_emplace(AKey, FLists.size());
    if (added)
        FLists.push_back(std::make_unique<TCMFaceList_Refs>());
    return *FLists[it->second];
}

const TCMFaceList_Refs* TCMDicFaceList::Find(const TPointX& AKey) const {
    auto it = FIndex.find(AKey);
    return it == FIndex.end() ? nullptr : FLists[it->second].get();
}

void TCMFaceList::DoClear() {
    FDicFaceList.Clear();
    FFaces.clear();
}

bool TCMFaceList::Calc(const TPolylineList& AGrd, const TMakePolyline& ATin, const TPolylineList& ACutLines,
                       const std::vector<TPointAttr_Rec>& AAttr, int ATinKeta, const TPrecision& APrecision) {
    FTinKeta = ATinKeta;
    DoClear();
    TPolylineList polygons(true);
    TCMTinpurge purge;
    purge.Calc(ATin, ACutLines, polygons, FTinKeta, APrecision);
    for (const TMakePolyline* p : polygons.List()) {
        auto f = std::make_unique<TCMFaceData>();
        f->Points() = p->Points();
        FFaces.push_back(std::move(f));
    }
    for (const auto& f : FFaces)
        for (const TPointX& p : f->Points()) {
            TCMFaceList_Refs& L = FDicFaceList.Get(FDicFaceList.PointRound(p));
            if (!Has(L, f.get()))
                L.push_back(f.get());
        }
    for (int k = 0; k < FDicFaceList.Count(); ++k) {
        const TCMFaceList_Refs& L = FDicFaceList.Items(k);
        for (TCMFaceData* a : L)
            for (TCMFaceData* b : L)
                if (a != b && !Has(a->PairsRef(), b))
                    a->PairsRef().push_back(b);
    }
    SetFaceAttr(AGrd, ATin, AAttr);
    return !FFaces.empty();
}

void TCMFaceList::SetFaceAttr(const TPolylineList& AGrd, const TMakePolyline& ATin,
                              const std::vector<TPointAttr_Rec>& AAttr) {
    std::vector<TPointAttr_Rec> R;
    for (int i = 0; i < ATin.Count() && i < static_cast<int>(AAttr.size()); ++i) {
        const TCMFaceList_Refs* L = FDicFaceList.Find(FDicFaceList.PointRound(ATin.PointAry()[i]));
        if (!L)
            continue;
        TPointAttr_Rec r = AAttr[static_cast<size_t>(i)];
        r.Face = L;
        R.push_back(r);
    }
    std::stable_sort(R.begin(), R.end(), [](const TPointAttr_Rec& a, const TPointAttr_Rec& b) {
        return std::fabs(a.dz) < std::fabs(b.dz);
    });
    for (int k = static_cast<int>(R.size()) - 1; k >= 0; --k) {
        const TPointAttr_Rec& r = R[static_cast<size_t>(k)];
        if (k != static_cast<int>(R.size()) - 1 && !(std::fabs(r.dz) > 0.1))
            continue;
        for (TCMFaceData* f : *r.Face)
            if (f->Attr == pa_None)
                f->Attr = BySign(r.dz);
    }
    std::vector<TCMFaceData*> group;
    for (const auto& f : FFaces)
        if (f->Attr == pa_None)
            group.push_back(f.get());
    for (TCMFaceData* f : group)
        f->Attr = f->GetNearAttr(nullptr) == pa_Kiri ? pa_Mori : pa_Kiri;
    bool unreliable = false;
    for (TCMFaceData* f : group) {
        bool mori = false, kiri = false, other = false;
        for (const TCMFaceData* p : f->Pairs()) {
            mori = mori || p->Attr == pa_Mori;
            kiri = kiri || p->Attr == pa_Kiri;
            other = other || !Decided(p->Attr);
        }
        if (mori && kiri && !other) {
            unreliable = true;
            break;
        }
    }
    if (unreliable) {
        // Decided first, assigned afterwards: every face is judged on the
        // ground alone.
        std::vector<TPointAttr> a;
        for (TCMFaceData* f : group)
            a.push_back(f->ChkAttrOfGrd(AGrd, 0.1));
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->Attr = a[i];
    }
}

// ---------------------------------------------------------------------------
// Ground cut

TCMClipMeshTin::TCMClipMeshTin() = default;
TCMClipMeshTin::~TCMClipMeshTin() = default;

void TCMClipMeshTin::SetOnLineKeta(int AValue) {
    FOnLineKeta = AValue;
    FPrecision.SetPrecision(AValue);
}

void TCMClipMeshTin::Clear() {
    FMoriTin.clear();
    FKiriTin.clear();
    FTinListMem.Clear();
}

void TCMClipMeshTin::RoundPoints(TPolylineList& AList, int AKeta) {
    for (TMakePolyline* p : AList.List())
        for (TPointX& q : p->Points())
            q = RoundPointX(q, AKeta);
}

void TCMClipMeshTin::SetPointAttr(TPointAttr_Rec& rec, const TPointX& P, const TPointX& G0, const TPointX& G1,
                                  const TPointX& G2, double eps) {
    rec.dz = TriangleInterpolateZ(P.dX, P.dY, P3(G0), P3(G1), P3(G2)) - P.dZ;
    rec.Attr = std::fabs(rec.dz) < eps ? pa_Flat : BySign(rec.dz);
}

void TCMClipMeshTin::FindGrdPointAttr(TPointAttr_Rec& rec, const TPointX& P, const TPolylineList& AGrdTin,
                                      double eps) {
    rec = TPointAttr_Rec{};
    for (const TMakePolyline* G : AGrdTin.List()) {
        if (G->Count() < 3 || !G->PtInPolygon(P, eps))
            continue;
        SetPointAttr(rec, P, G->PointAry()[0], G->PointAry()[1], G->PointAry()[2], eps);
        return;
    }
    for (const TMakePolyline* G : AGrdTin.List()) {
        if (G->Count() < 3 || !OnTriangleBoundary(P, *G, eps))
            continue;
        SetPointAttr(rec, P, G->PointAry()[0], G->PointAry()[1], G->PointAry()[2], eps);
        return;
    }
}

void TCMClipMeshTin::GrdPointAttr(TPointAttr_Rec& rec, const TPointX& P, const TPolylineList& AGrdTin,
                                  double eps) {
    rec = TPointAttr_Rec{};
    for (const TMakePolyline* G : AGrdTin.List()) {
        if (G->Count() < 3)
            continue;
        const TRectX r = G->Rect();
        if (r.dX2 < P.dX - eps || r.dX1 > P.dX + eps || r.dY2 < P.dY - eps || r.dY1 > P.dY + eps)
            continue;
        if (!G->PtInPolygon(P, eps))
            continue;
        SetPointAttr(rec, P, G->PointAry()[0], G->PointAry()[1], G->PointAry()[2], eps);
        return;
    }
    // A point on an edge shared by two triangles: the first whose boundary
    // it lies on.
    FindGrdPointAttr(rec, P, AGrdTin, eps);
}

namespace {

// Where the plan line of edge i of ATin crosses the ground triangles: the
// records of its start (first crossing) and of its end (last crossing).
void ChkTinAttrCore(int i, const TMakePolyline& ATin, const TPolylineList& AGrdTin, double AEps,
                    TPointAttr_Rec& AStart, TPointAttr_Rec& AEnd) {
    AStart = TPointAttr_Rec{};
    AEnd = TPointAttr_Rec{};
    const int n = ATin.Count();
    const TPointX& A = ATin.PointAry()[i];
    const TPointX& B = ATin.PointAry()[(i + 1) % n];
    if (TPointX(A.dX, A.dY, 0) == TPointX(B.dX, B.dY, 0))
        return;
    double ang = 0, L = 0;
    nubDirectiond(2, A.dX, A.dY, B.dX, B.dY, &ang, &L);
    std::vector<std::pair<double, double>> hits; // (along, ground height)
    for (const TMakePolyline* G : AGrdTin.List()) {
        const int m = G->Count();
        if (m < 2)
            continue;
        std::vector<TPointX> ring(G->Points());
        if (!(ring.front() == ring.back()))
            ring.push_back(ring.front());
        std::vector<double> u(ring.size()), v(ring.size());
        for (size_t k = 0; k < ring.size(); ++k) {
            nubXY2Lcld(2, A.dX, A.dY, ang, ring[k].dX, ring[k].dY, &u[k], &v[k]);
            if (std::fabs(v[k]) < AEps)
                v[k] = 0;
        }
        for (size_t k = 1; k < ring.size(); ++k) {
            const double v0 = v[k - 1], v1 = v[k];
            if (!(v0 * v1 <= 0))
                continue;
            double along, h;
            if (v1 == 0) {
                along = u[k];
                h = ring[k].dZ;
            } else if (v0 == 0) {
                along = u[k - 1];
                h = ring[k - 1].dZ;
            } else {
                along = nubHDaiked(v0, u[k - 1], v1, u[k], 0);
                h = nubHDaiked(v0, ring[k - 1].dZ, v1, ring[k].dZ, 0);
            }
            if (along >= -AEps && along <= L + AEps)
                hits.emplace_back(along, h);
        }
    }
    if (hits.empty())
        return;
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto Set = [&](TPointAttr_Rec& rec, const std::pair<double, double>& hit) {
        const double edgeZ = nubHDaiked(0, A.dZ, L, B.dZ, hit.first);
        rec.dz = hit.second - edgeZ;
        rec.Attr = std::fabs(rec.dz) < AEps ? pa_Flat : BySign(rec.dz);
    };
    Set(AStart, hits.front());
    Set(AEnd, hits.back());
}

} // namespace

bool TCMClipMeshTin::ChkTinAttr(const TMakePolyline& ATin, const TPolylineList& AGrdTin, double AEps,
                                std::vector<TPointAttr_Rec>& AAttr) {
    const int n = ATin.Count();
    std::vector<TPointAttr_Rec> s(static_cast<size_t>(n)), e(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        ChkTinAttrCore(i, ATin, AGrdTin, AEps, s[static_cast<size_t>(i)], e[static_cast<size_t>(i)]);
    bool changed = false;
    for (int j = 0; j < n; ++j) {
        TPointAttr_Rec& a = AAttr[static_cast<size_t>(j)];
        if (Decided(a.Attr))
            continue;
        const TPointAttr_Rec* c[2] = {&s[static_cast<size_t>(j)], &e[static_cast<size_t>((j + n - 1) % n)]};
        std::vector<const TPointAttr_Rec*> left;
        for (const TPointAttr_Rec* r : c)
            if (r->Attr != pa_None)
                left.push_back(r);
        const TPointAttr_Rec* take = nullptr;
        if (left.size() == 1)
            take = left[0];
        else if (left.size() == 2 && left[0]->Attr == left[1]->Attr)
            take = std::fabs(left[1]->dz) > std::fabs(left[0]->dz) ? left[1] : left[0];
        if (take) {
            a.Attr = take->Attr;
            a.dz = take->dz;
            changed = true;
        }
    }
    return changed;
}

bool TCMClipMeshTin::CalcDivTin(const TPolylineList& AGrdTin, const TMakePolyline& ATin, bool IsInRect) {
    const int n = ATin.Count();
    std::vector<TPointAttr_Rec> attrs(static_cast<size_t>(n));
    auto Collect = [&] {
        unsigned set = 0;
        for (const TPointAttr_Rec& r : attrs)
            set |= 1u << r.Attr;
        return set;
    };
    for (int i = 0; i < n; ++i) {
        if (IsInRect)
            GrdPointAttr(attrs[static_cast<size_t>(i)], ATin.PointAry()[i], AGrdTin, CalcEps);
        else
            FindGrdPointAttr(attrs[static_cast<size_t>(i)], ATin.PointAry()[i], AGrdTin, CalcEps);
    }
    unsigned S = Collect();
    const unsigned none = 1u << pa_None, flat = 1u << pa_Flat;
    if (IncludeNone && (S == none || S == (none | flat))) {
        ChkTinAttr(ATin, AGrdTin, CalcEps, attrs);
        S |= Collect();
    }
    if (S == 0 || S == none || (!IncludeNone && (S & none)))
        return false;

    TPolylineList segments(true), lines(true);
    // Ground triangles whose rectangle misses the triangle's (widened by
    // the crossing tolerance) cannot meet it.
    TRectX tr = ATin.Rect();
    const double m = std::max(CrossTinEps, 0.0) * 2;
    tr.dX1 -= m, tr.dY1 -= m, tr.dX2 += m, tr.dY2 += m;
    for (const TMakePolyline* G : AGrdTin.List()) {
        if (G->Count() != 3)
            continue;
        const TPointX* g = G->PointAry();
        if (std::max({g[0].dX, g[1].dX, g[2].dX}) < tr.dX1 ||
            std::min({g[0].dX, g[1].dX, g[2].dX}) > tr.dX2 ||
            std::max({g[0].dY, g[1].dY, g[2].dY}) < tr.dY1 || std::min({g[0].dY, g[1].dY, g[2].dY}) > tr.dY2)
            continue;
        CrossTriangles(*G, ATin, segments, CrossTinEps);
    }
    MakeCutLines(segments, lines, ConnectNearKeta, TinKeta, ConnectLength);
    TCMFaceList faces;
    faces.Calc(AGrdTin, ATin, lines, attrs, TinKeta, FPrecision);
    for (int k = 0; k < faces.Count(); ++k) {
        const TCMFaceData& f = faces.Items(k);
        auto copy = std::make_unique<TMakePolyline>();
        copy->Points() = f.Points();
        copy->Tag = ATin.Tag;
        TMakePolyline* p = copy.get();
        FTinListMem.Add_NoCopy(copy.release());
        if (f.Attr == pa_Mori)
            FMoriTin.push_back(p);
        else if (f.Attr == pa_Kiri)
            FKiriTin.push_back(p);
    }
    return true;
}

void TCMClipMeshTin::CalcProc(const TAOBuketRectToListProc& ARectToListProc, const TPolylineList& ATinList) {
    CheckInput(ATinList);
    Clear();
    TPolylineList grd(true);
    for (const TMakePolyline* T : ATinList.List()) {
        ARectToListProc(T->Rect(), grd);
        RoundPoints(grd, TinKeta);
        CalcDivTin(grd, *T, false);
    }
}

void TCMClipMeshTin::CalcProc2(const TAOBuketRectToListProc& ARectToListProc, const TPolylineList& ATinList) {
    CheckInput(ATinList);
    Clear();
    if (ATinList.Count() == 0)
        return;
    TRectX r = ATinList[0].Rect();
    for (const TMakePolyline* T : ATinList.List()) {
        const TRectX t = T->Rect();
        r.dX1 = std::min(r.dX1, t.dX1);
        r.dY1 = std::min(r.dY1, t.dY1);
        r.dX2 = std::max(r.dX2, t.dX2);
        r.dY2 = std::max(r.dY2, t.dY2);
    }
    TPolylineList grd(true);
    ARectToListProc(r, grd);
    RoundPoints(grd, TinKeta);
    for (const TMakePolyline* T : ATinList.List())
        CalcDivTin(grd, *T, false);
}

void MeshRectToList(TDwaDelaunay& AMesh, const TRectX& ARect, TPolylineList& AList) {
    AList.Clear();
    TPointLists found;
    GetTinRectToList(AMesh, ARect, found);
    for (std::vector<TPointX>& pts : found)
        AList.Items(AList.Add()).Points() = std::move(pts);
}

namespace {

// Opens a height batch (the face grid) for the call unless the caller holds
// one already.
class TGridBatch {
public:
    explicit TGridBatch(TDwaDelaunay& AMesh) : FMesh(AMesh), FOwn(AMesh.Tin().BeginCalcHeightCount() == 0) {
        if (FOwn)
            FMesh.Tin().BeginCalcHeight();
    }
    ~TGridBatch() {
        if (FOwn)
            FMesh.Tin().EndCalcHeight();
    }
    TGridBatch(const TGridBatch&) = delete;
    TGridBatch& operator=(const TGridBatch&) = delete;

private:
    TDwaDelaunay& FMesh;
    bool FOwn;
};

} // namespace

void TCMClipMeshTin::Calc(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList) {
    TGridBatch batch(AGrdMesh);
    CalcProc([&](const TRectX& r, TPolylineList& l) { MeshRectToList(AGrdMesh, r, l); }, ATinList);
}

void TCMClipMeshTin::Calc2(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList) {
    TGridBatch batch(AGrdMesh);
    CalcProc2([&](const TRectX& r, TPolylineList& l) { MeshRectToList(AGrdMesh, r, l); }, ATinList);
}

} // namespace kel
