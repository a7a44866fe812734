#include "viewer/tinclip/KelClipMeshTin.h"

#include "engine/drawing/SurfaceClip.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/Tessellate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace kel {

namespace {

// Margin of the rectangle pre-test of the categories: far above the
// tolerances of the crossing and inside tests, so that a polygon whose
// widened rectangle misses a triangle's can neither cross, hold nor contain it.
constexpr double kRectMargin = 1e-3;
constexpr double kAreaEps = 1e-8;
// Triangles the category loop hands out at a time: most take a few
// nanoseconds (no polygon near), so short runs would spend the loop on
// handing them out. The result does not depend on it.
constexpr int64_t kCategoryStride = 256;

TPoint3 P3(const TPointX& p) {
    return TPoint3{p.dX, p.dY, p.dZ};
}

bool Touch(const TRectX& a, const TRectX& b, double m) {
    return a.dX1 <= b.dX2 + m && b.dX1 <= a.dX2 + m && a.dY1 <= b.dY2 + m && b.dY1 <= a.dY2 + m;
}

TPointX TestPointOf(const TPointX& p0, const TPointX& p1, const TPointX& p2) {
    return TPointX(((p0.dX + p1.dX) / 2 + p2.dX) / 2, ((p0.dY + p1.dY) / 2 + p2.dY) / 2, 0);
}

// An interior test point of T (not the centroid).
TPointX TestPoint(const TMakePolyline& T) {
    const int n = T.Count();
    const TPointX* a = T.PointAry();
    if (n == 3)
        return TestPointOf(a[0], a[1], a[2]);
    TPointX P;
    for (int i = 0; i < n; ++i) {
        const TPointX &q0 = a[i], &q1 = a[(i + 1) % n], &q2 = a[(i + 2) % n];
        P = TestPointOf(q0, q1, q2);
        if (IsTriangle(q0, q1, q2, kAreaEps) && T.PtInPolygon(P))
            return P;
    }
    return P;
}

} // namespace

// The clip polygons with their rectangles and a coarse grid over them, so
// that a triangle meets only the polygons near it. Reset indexes other
// polygons in the same blocks.
class TClipPolyIndex {
public:
    TClipPolyIndex() = default;
    explicit TClipPolyIndex(const TPolylineList& APolys) { Reset(APolys); }

    void Reset(const TPolylineList& APolys) {
        // The same polygons with the same rectangles as last time (every
        // face of a side is clipped by the same outlines): the grid stands.
        if (SameAsIndexed(APolys))
            return;
        FPolys = &APolys;
        FIndexed.assign(APolys.List().begin(), APolys.List().end());
        FPoints.clear();
        FPointsAt.assign(1, 0);
        for (const TMakePolyline* p : FIndexed) {
            FPoints.insert(FPoints.end(), p->Points().begin(), p->Points().end());
            FPointsAt.push_back(FPoints.size());
        }
        FAll = TRectX();
        FGrid = 0;
        FCellW = FCellH = 1;
        for (std::vector<int>& c : FCells)
            c.clear();
        const int n = APolys.Count();
        FRects.resize(static_cast<size_t>(n));
        bool any = false;
        for (int i = 0; i < n; ++i) {
            FRects[i] = APolys[i].Rect();
            const TRectX& r = FRects[i];
            if (APolys[i].Count() == 0 || !std::isfinite(r.dX1 + r.dX2 + r.dY1 + r.dY2))
                continue;
            if (!any)
                FAll = r, any = true;
            FAll.dX1 = std::min(FAll.dX1, r.dX1);
            FAll.dX2 = std::max(FAll.dX2, r.dX2);
            FAll.dY1 = std::min(FAll.dY1, r.dY1);
            FAll.dY2 = std::max(FAll.dY2, r.dY2);
        }
        if (!any || n < 16) {
            FGrid = 0;
            return;
        }
        FGrid = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n)) * 2), 1, 256);
        FCellW = std::max((FAll.dX2 - FAll.dX1) / FGrid, 1e-9);
        FCellH = std::max((FAll.dY2 - FAll.dY1) / FGrid, 1e-9);
        if (FCells.size() < static_cast<size_t>(FGrid) * FGrid)
            FCells.resize(static_cast<size_t>(FGrid) * FGrid);
        for (int i = 0; i < n; ++i) {
            const TRectX& r = FRects[i];
            if (APolys[i].Count() == 0 || !std::isfinite(r.dX1 + r.dX2 + r.dY1 + r.dY2))
                continue;
            int x0, x1, y0, y1;
            CellRange(r, x0, x1, y0, y1);
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    FCells[static_cast<size_t>(x) * FGrid + y].push_back(i);
        }
    }

    // Indices (ascending) of the polygons whose widened rectangle meets r.
    void Candidates(const TRectX& r, std::vector<int>& out) const {
        out.clear();
        if (!std::isfinite(r.dX1 + r.dX2 + r.dY1 + r.dY2))
            return;
        if (FGrid == 0) {
            for (int i = 0; i < static_cast<int>(FRects.size()); ++i)
                if (Touch(FRects[i], r, kRectMargin))
                    out.push_back(i);
            return;
        }
        if (!Touch(FAll, r, kRectMargin))
            return;
        int x0, x1, y0, y1;
        CellRange(r, x0, x1, y0, y1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int i : FCells[static_cast<size_t>(x) * FGrid + y])
                    if (Touch(FRects[i], r, kRectMargin))
                        out.push_back(i);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    const TPolylineList& Polys() const { return *FPolys; }
    const TMakePolyline& Poly(int i) const { return (*FPolys)[i]; }
    const TRectX& Rect(int i) const { return FRects[static_cast<size_t>(i)]; }

private:
    // Whether APolys are the polygons indexed with the same points, bit for
    // bit (so the same rectangles): a comparison of the bytes, cheaper than
    // the rectangles themselves.
    bool SameAsIndexed(const TPolylineList& APolys) const {
        const int n = APolys.Count();
        if (FPolys != &APolys || FIndexed.size() != static_cast<size_t>(n) ||
            !std::equal(FIndexed.begin(), FIndexed.end(), APolys.List().begin()))
            return false;
        for (int i = 0; i < n; ++i) {
            const std::vector<TPointX>& p = APolys[i].Points();
            const size_t at = FPointsAt[static_cast<size_t>(i)];
            if (p.size() != FPointsAt[static_cast<size_t>(i) + 1] - at ||
                (!p.empty() && std::memcmp(p.data(), FPoints.data() + at, p.size() * sizeof(TPointX)) != 0))
                return false;
        }
        return true;
    }

    void CellRange(const TRectX& r, int& x0, int& x1, int& y0, int& y1) const {
        auto cell = [&](double v, double o, double w) {
            const double c = std::floor((v - o) / w);
            return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(FGrid - 1)));
        };
        x0 = cell(r.dX1 - kRectMargin, FAll.dX1, FCellW);
        x1 = cell(r.dX2 + kRectMargin, FAll.dX1, FCellW);
        y0 = cell(r.dY1 - kRectMargin, FAll.dY1, FCellH);
        y1 = cell(r.dY2 + kRectMargin, FAll.dY1, FCellH);
    }

    const TPolylineList* FPolys = nullptr;
    // The polygons indexed and their points (polygon i's from FPointsAt[i]
    // to FPointsAt[i + 1]).
    std::vector<TMakePolyline*> FIndexed;
    std::vector<TPointX> FPoints;
    std::vector<size_t> FPointsAt;
    std::vector<TRectX> FRects;
    TRectX FAll;
    int FGrid = 0;
    double FCellW = 1, FCellH = 1;
    std::vector<std::vector<int>> FCells;
};

namespace {

enum TCategory : uint8_t { catOut, catIn, catCross, catDiv };

TCategory CategoryOf(const TMakePolyline& T, const TClipPolyIndex& AIndex, std::vector<int>& cand) {
    AIndex.Candidates(T.Rect(), cand);
    if (cand.empty())
        return catOut;
    for (int i : cand)
        if (aoIsIncludePoly(T, AIndex.Poly(i)))
            return catDiv;
    const TPointX P = TestPoint(T);
    bool crossing = false;
    for (int i : cand) {
        const TMakePolyline& poly = AIndex.Poly(i);
        if (T.CrossTest(poly, true, true))
            crossing = true;
        else if (AIndex.Rect(i).PtInRect(P) && poly.PtInPolygon(P))
            return catIn;
    }
    return crossing ? catCross : catOut;
}

// A loop over n items: on the pool when there are enough of them to pay
// for it, else on the calling thread (the result is the same).
// The body is wrapped for the pool only when the loop goes there: a short
// loop costs no allocation.
template <class F> void RunLoop(int64_t n, int64_t stride, TThreadPool* pool, const F& body) {
    if (n <= 0)
        return;
    if (n < 64) {
        for (int64_t i = 0; i < n; ++i)
            body(i);
        return;
    }
    ParallelFor(n, stride, pool ? pool : &dwaGetThreadPool(), body);
}

// AIndex (may be null): an index of AOuter's polygons in order, made here
// without it.
void CategoryLoop(const std::vector<TMakePolyline*>& ATin, const TPolylineList& AOuter,
                  std::vector<TCategory>& cats, TThreadPool* APool, const TClipPolyIndex* AIndex = nullptr) {
    cats.assign(ATin.size(), catOut);
    if (ATin.empty() || AOuter.Count() == 0)
        return;
    std::unique_ptr<TClipPolyIndex> own;
    if (!AIndex)
        AIndex = (own = std::make_unique<TClipPolyIndex>(AOuter)).get();
    const TClipPolyIndex& index = *AIndex;
    RunLoop(static_cast<int64_t>(ATin.size()), kCategoryStride, APool, [&](int64_t i) {
        thread_local std::vector<int> cand;
        cats[static_cast<size_t>(i)] =
            ATin[static_cast<size_t>(i)] ? CategoryOf(*ATin[static_cast<size_t>(i)], index, cand) : catOut;
    });
}

void SplitByCategory(const std::vector<TMakePolyline*>& ATin, const std::vector<TCategory>& cats,
                     std::vector<TMakePolyline*>* lists[4]) {
    for (size_t i = 0; i < ATin.size(); ++i)
        if (ATin[i])
            lists[cats[i]]->push_back(ATin[i]);
}

// AOuterIndex and AInterIndex (of AInter) as CategoryLoop's AIndex. The
// working lists are kept for the thread's next call.
void CategoryRefs(const std::vector<TMakePolyline*>& ATin, const TPolylineList& AOuter,
                  const TPolylineList* AInter, std::vector<TMakePolyline*>& AInList,
                  std::vector<TMakePolyline*>& AOutList, std::vector<TMakePolyline*>& ACrossList,
                  std::vector<TMakePolyline*>& ADivList, TThreadPool* APool,
                  const TClipPolyIndex* AOuterIndex = nullptr, const TClipPolyIndex* AInterIndex = nullptr) {
    thread_local std::vector<TCategory> cats;
    CategoryLoop(ATin, AOuter, cats, APool, AOuterIndex);
    if (!AInter || AInter->Count() == 0) {
        std::vector<TMakePolyline*>* lists[4] = {&AOutList, &AInList, &ACrossList, &ADivList};
        SplitByCategory(ATin, cats, lists);
        return;
    }
    thread_local std::vector<TMakePolyline*> inside, hIn, hOut, hCross, hDiv;
    for (std::vector<TMakePolyline*>* l : {&inside, &hIn, &hOut, &hCross, &hDiv})
        l->clear();
    std::vector<TMakePolyline*>* lists[4] = {&AOutList, &inside, &ACrossList, &ADivList};
    SplitByCategory(ATin, cats, lists);
    // The inside ones again, against the holes: outside every hole stays
    // inside, inside a hole is outside.
    std::vector<TMakePolyline*>* hlists[4] = {&hOut, &hIn, &hCross, &hDiv};
    CategoryLoop(inside, *AInter, cats, APool, AInterIndex);
    SplitByCategory(inside, cats, hlists);
    AInList.insert(AInList.end(), hOut.begin(), hOut.end());
    AOutList.insert(AOutList.end(), hIn.begin(), hIn.end());
    ACrossList.insert(ACrossList.end(), hCross.begin(), hCross.end());
    ADivList.insert(ADivList.end(), hDiv.begin(), hDiv.end());
}

// True when no triangle of ATin has a candidate polygon in AIndex (each
// would be catOut).
bool FarFromAll(const TPolylineList& ATin, const TClipPolyIndex& AIndex) {
    thread_local std::vector<int> cand;
    for (const TMakePolyline* t : ATin.List())
        if (t) {
            AIndex.Candidates(t->Rect(), cand);
            if (!cand.empty())
                return false;
        }
    return true;
}

std::vector<TMakePolyline*> RefsOf(const TPolylineList& AList) {
    return std::vector<TMakePolyline*>(AList.List().begin(), AList.List().end());
}

// Moves the contents of a polyline into a new one the caller owns.
TMakePolyline* Detach(TMakePolyline& p) {
    auto* q = new TMakePolyline(std::move(p));
    q->Tag = p.Tag;
    return q;
}

// Whether all of a polygon's X and Y are finite.
bool FinitePlan(const TMakePolyline& p) {
    for (const TPointX& q : p.Points())
        if (!std::isfinite(q.dX) || !std::isfinite(q.dY))
            return false;
    return true;
}

// AList when all its polygons have finite X and Y, else AOk filled with
// those that have (a list that does not own them).
const TPolylineList& FiniteOf(const TPolylineList& AList, TPolylineList& AOk) {
    const auto& all = AList.List();
    if (std::all_of(all.begin(), all.end(), [](const TMakePolyline* p) { return FinitePlan(*p); }))
        return AList;
    for (TMakePolyline* p : all)
        if (FinitePlan(*p))
            AOk.Add_NoCopy(p);
    return AOk;
}

// The polygons of AOuter near r as clip polygons (all of them without an
// index of AOuter): polygons away from a subject change nothing of the
// clip's result.
void AddClipsNear(TCKelClip& AClip, const TPolylineList& AOuter, const TClipPolyIndex* AIndex,
                  const TRectX& r) {
    if (!AIndex || &AIndex->Polys() != &AOuter) {
        AClip.AddClip(AOuter);
        return;
    }
    std::vector<int> cand;
    AIndex->Candidates(r, cand);
    for (int i : cand)
        AClip.AddClip(AOuter[i]);
}

// Whether a clip result holds a hole: a clockwise ring (the clip gives
// outer rings counter-clockwise) lying inside another ring of the result.
bool HasHole(const TPolylineList& APieces) {
    for (TMakePolyline* p : APieces.List()) {
        if (p->Count() < 3 || !(p->MensekiRaw() > kAreaEps))
            continue;
        const TPointX& q = p->PointAry()[0];
        for (TMakePolyline* o : APieces.List())
            if (o != p && o->Count() >= 3 && o->PtInPolygon(q))
                return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared routines

bool IsTriangle(const TPointX& p, const TPointX& q, const TPointX& r, double eps) {
    if (p == q || q == r || p == r)
        return false;
    const TPointX a = p - q, b = r - q;
    const TPointX c(a.dY * b.dZ - a.dZ * b.dY, a.dZ * b.dX - a.dX * b.dZ, a.dX * b.dY - a.dY * b.dX);
    const double area = 0.5 * std::sqrt(c.dX * c.dX + c.dY * c.dY + c.dZ * c.dZ);
    return area >= eps;
}

TPointX RoundPointX(const TPointX& APoint, int AKeta) {
    return TPointX(RoundDecText(APoint.dX, AKeta), RoundDecText(APoint.dY, AKeta),
                   RoundDecText(APoint.dZ, AKeta));
}

bool aoIsIncludePoly(const TMakePolyline& T, const TMakePolyline& APoly) {
    if (T.Count() <= 2 || APoly.Count() < 1)
        return false;
    for (const TPointX& p : APoly.Points())
        if (!T.PtInPolygon(p))
            return false;
    return true;
}

bool FindTinVertex(const TPointX& APoint, const TMakePolyline& ATin, int& nIdx) {
    for (int k = 0; k < ATin.Count(); ++k) {
        const TPointX& v = ATin.PointAry()[k];
        if (std::fabs(v.dX - APoint.dX) < 1e-6 && std::fabs(v.dY - APoint.dY) < 1e-6) {
            nIdx = k;
            return true;
        }
    }
    nIdx = -1;
    return false;
}

double TinHeightAt(const TPointX& APoint, const TMakePolyline& ATin) {
    int k;
    if (FindTinVertex(APoint, ATin, k))
        return ATin.PointAry()[k].dZ;
    if (ATin.Count() < 3)
        return APoint.dZ;
    const TPointX* a = ATin.PointAry();
    return TriangleInterpolateZ(APoint.dX, APoint.dY, P3(a[0]), P3(a[1]), P3(a[2]));
}

void NormalizePieces(TPolylineList& AList) {
    for (int i = AList.Count() - 1; i >= 0; --i) {
        TMakePolyline& p = AList[i];
        if (p.Count() <= 2)
            AList.Delete(i);
        else if (p.MensekiRaw() < -kAreaEps)
            p.Reverse();
    }
}

void TriangulatePoly(const TMakePolyline& APoly, TPolylineList& AList, int AKeta) {
    AList.Clear();
    TessellatePolygon(APoly, AList);
    if (AList.Count() > 0)
        return;
    const int n = APoly.Count();
    for (int i = 0; i <= n - 2; ++i) {
        AList.Clear();
        TMakePolyline copy;
        for (int j = 0; j < n; ++j)
            copy.AddPoint(RoundPointX(APoly.PointAry()[(i + j) % n], AKeta));
        copy.OnlineFilter(true, std::pow(10.0, -(AKeta + 1)), AKeta);
        TriangulatePolygonEars(copy, AList, true);
        for (int k = AList.Count() - 1; k >= 0; --k)
            if (AList[k].Count() <= 2)
                AList.Delete(k);
        if (AList.Count() > 0)
            return;
    }
    AList.Clear();
}

// ---------------------------------------------------------------------------
// Categories and merging

void aoSetTinCategoryCore(const TPolylineList& ATin, const TPolylineList& AOuter,
                          std::vector<TMakePolyline*>& AInList, std::vector<TMakePolyline*>& AOutList,
                          std::vector<TMakePolyline*>& ACrossList, std::vector<TMakePolyline*>& AVertList,
                          std::vector<TMakePolyline*>& ADivList, TThreadPool* APool) {
    (void)AVertList;
    CategoryRefs(RefsOf(ATin), AOuter, nullptr, AInList, AOutList, ACrossList, ADivList, APool);
}

void aoSetTinCategory(const TPolylineList& ATin, const TPolylineList& AOuter, const TPolylineList* AInter,
                      std::vector<TMakePolyline*>& AInList, std::vector<TMakePolyline*>& AOutList,
                      std::vector<TMakePolyline*>& ACrossList, std::vector<TMakePolyline*>& AVertList,
                      std::vector<TMakePolyline*>& ADivList, TThreadPool* APool) {
    (void)AVertList;
    CategoryRefs(RefsOf(ATin), AOuter, AInter, AInList, AOutList, ACrossList, ADivList, APool);
}

void aoSetTinCategory(const std::vector<TMakePolyline*>& ATin, const TPolylineList& AOuter,
                      const TPolylineList* AInter, std::vector<TMakePolyline*>& AInList,
                      std::vector<TMakePolyline*>& AOutList, std::vector<TMakePolyline*>& ACrossList,
                      std::vector<TMakePolyline*>& AVertList, std::vector<TMakePolyline*>& ADivList,
                      TThreadPool* APool) {
    (void)AVertList;
    CategoryRefs(ATin, AOuter, AInter, AInList, AOutList, ACrossList, ADivList, APool);
}

void aoMergeOuterCategory(const TPolylineList& APolyList, TPolylineList& AMergeOuter,
                          TPolylineList& AMergeInter, int AKeta, TThreadPool* APool) {
    AMergeOuter.Clear();
    AMergeInter.Clear();
    if (APolyList.Count() == 0)
        return;
    TPolylineList uni(true);
    {
        TCKelClip clip(false);
        clip.ClipType = ctUnion;
        clip.FillType = frNonZero;
        clip.CalcZFill = czNone;
        TCMClipEncod enc;
        enc.SetKeta(AKeta);
        enc.IsCrossSplit = true;
        TPolylineList ok(false);
        clip.AddPoly(FiniteOf(APolyList, ok));
        clip.Execute(&enc, uni);
    }
    const int n = uni.Count();
    std::vector<TMakePolyline*> outer = RefsOf(uni), inter(static_cast<size_t>(n), nullptr);
    std::vector<double> area(static_cast<size_t>(n), 0.0);
    RunLoop(n, 1, APool, [&](int64_t i) {
        area[i] = outer[i]->MensekiRaw();
        if (area[i] > 0)
            inter[i] = outer[i], outer[i] = nullptr;
    });
    std::vector<uint8_t> marked(static_cast<size_t>(n), 0);
    RunLoop(n, 1, APool, [&](int64_t i) {
        const TMakePolyline* p = outer[i];
        if (!p || p->Count() == 0)
            return;
        const int c = p->Count();
        const TPointX &a = p->PointAry()[0], &b = p->PointAry()[c / 3], &d = p->PointAry()[2 * (c / 3)];
        for (int j = 0; j < n; ++j) {
            if (j == i || !outer[j])
                continue;
            if (outer[j]->PtInPolygon(a) && outer[j]->PtInPolygon(b) && outer[j]->PtInPolygon(d)) {
                marked[i] = 1;
                return;
            }
        }
    });
    // Marked outer boundaries lying inside another become holes.
    for (int i = 0; i < n; ++i)
        if (marked[i])
            inter[i] = outer[i], outer[i] = nullptr, inter[i]->Tag = 1;
    std::vector<uint8_t> sliver(static_cast<size_t>(n), 0);
    RunLoop(n, 1, APool, [&](int64_t i) {
        const TMakePolyline* p = inter[i];
        if (!p)
            return;
        double per = p->CalcLen();
        if (p->Count() > 0) {
            const TPointX &f = p->PointAry()[0], &l = p->PointAry()[p->Count() - 1];
            per += std::hypot(f.dX - l.dX, f.dY - l.dY);
        }
        const double a = std::fabs(p->MensekiRaw());
        if (!(per > 0) || !(a / per > 1e-4))
            sliver[i] = 1;
    });
    for (int i = 0; i < n; ++i) {
        TMakePolyline& src = uni[i];
        if (outer[i])
            AMergeOuter.Add_NoCopy(Detach(src));
        else if (inter[i] && !sliver[i])
            AMergeInter.Add_NoCopy(Detach(src));
    }
}

// ---------------------------------------------------------------------------
// Point maps

void TAOPointMapVertexs::AddVertexs(const TMakePolyline& APoly) {
    for (const TPointX& p : APoly.Points())
        AddMapData(p, &p);
}

bool TAOPointMapVertexs::SnapPoint(TPointX& APoint) {
    std::vector<TMakePolyline*> found;
    GetPointToList(APoint, found, true);
    if (found.empty())
        return false;
    double best = std::numeric_limits<double>::infinity();
    const TPointX* bp = nullptr;
    for (TMakePolyline* o : found)
        for (const TPointX& q : o->Points()) {
            const double dx = q.dX - APoint.dX, dy = q.dY - APoint.dY;
            const double d = dx * dx + dy * dy;
            if (!bp || d < best)
                best = d, bp = &q;
        }
    if (bp && FEps > best) {
        APoint = *bp;
        return true;
    }
    return false;
}

size_t TPointXBitHash::operator()(const TPointX& p) const noexcept {
    uint64_t v[3];
    std::memcpy(v, &p, sizeof(v));
    uint64_t h = 1469598103934665603ULL;
    for (uint64_t x : v)
        h = (h ^ x) * 0x100000001B3ULL, h ^= h >> 29;
    return static_cast<size_t>(h);
}

bool TPointXBitEqual::operator()(const TPointX& a, const TPointX& b) const noexcept {
    return std::memcmp(&a, &b, sizeof(TPointX)) == 0;
}

void TCDicPntArray::AddPoly(int Aketa, TMakePolyline& APoly) {
    for (int a = 0; a < APoly.Count(); ++a) {
        const TPointX key = RoundPointX(APoly.PointAry()[a], Aketa);
        auto it = FIndex.find(key);
        int idx;
        if (it == FIndex.end()) {
            idx = Count();
            FIndex.emplace(key, idx);
            FKeys.push_back(key);
            FLists.emplace_back();
        } else {
            idx = it->second;
        }
        FLists[static_cast<size_t>(idx)].push_back({&APoly, a});
    }
}

int TCDicPntArray::IndexOf(const TPointX& AKey) const {
    auto it = FIndex.find(AKey);
    return it == FIndex.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------
// Bucket-mode heights

namespace {

// Squared plan distance from p to the outline of t.
double OutlineDistance2(const TMakePolyline& t, const TPointX& p) {
    const int n = t.Count();
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const TPointX &a = t.PointAry()[i], &b = t.PointAry()[(i + 1) % n];
        const double ex = b.dX - a.dX, ey = b.dY - a.dY, l2 = ex * ex + ey * ey;
        double u = l2 > 0 ? ((p.dX - a.dX) * ex + (p.dY - a.dY) * ey) / l2 : 0;
        u = std::clamp(u, 0.0, 1.0);
        const double dx = a.dX + u * ex - p.dX, dy = a.dY + u * ey - p.dY;
        best = std::min(best, dx * dx + dy * dy);
    }
    return best;
}

const TMakePolyline* FindSrcTriangle(TAOBuketBlocks& ABlocks, TAOBuketBlock& ABlock, const TPointX& k,
                                     TAOBuketBlocks::TQueryCache* ACache) {
    for (const TAOBuketData_Rec& r : ABlock.List())
        if (r.PtRect->PtInRect(k) && r.Poly()->PtInPolygon(k))
            return r.Poly();
    TRectX q;
    q.dX1 = k.dX - 1e-4, q.dX2 = k.dX + 1e-4, q.dY1 = k.dY - 1e-4, q.dY2 = k.dY + 1e-4;
    std::vector<PAOBuketData_Rec> recs;
    if (ACache)
        ABlocks.GetRectToListBuket(q, recs, *ACache);
    else
        ABlocks.GetRectToListBuket(q, recs, true);
    std::vector<const TMakePolyline*> near;
    for (PAOBuketData_Rec r : recs) {
        if (!Touch(*r->PtRect, q, 0))
            continue;
        if (r->Poly()->PtInPolygon(k))
            return r->Poly();
        near.push_back(r->Poly());
    }
    if (near.empty())
        for (const TAOBuketData_Rec& r : ABlock.List())
            near.push_back(r.Poly());
    // A point on a triangle edge counts as inside none of the triangles
    // sharing that edge: the nearest triangle (by plan distance to its
    // outline, not to a vertex it shares with triangles that do not hold
    // the point) gives the height.
    const TMakePolyline* best = nullptr;
    double bd = 0;
    for (const TMakePolyline* t : near) {
        const double d = OutlineDistance2(*t, k);
        if (!best || d < bd)
            best = t, bd = d;
    }
    return best;
}

} // namespace

void SetBuketHeights(TAOBuketBlocks& ABlocks, TAOBuketBlock& ABlock, TPolylineList& AList, int AKeta,
                     bool AIsCache) {
    TAOBuketBlocks::TQueryCache cache;
    TCDicPntArray R, S;
    for (TMakePolyline* p : AList.List())
        R.AddPoly(AKeta, *p);
    for (const TAOBuketData_Rec& r : ABlock.List())
        S.AddPoly(AKeta, *r.Poly());
    for (int i = 0; i < R.Count(); ++i) {
        const TPointX& k = R.Key(i);
        double h;
        const int s = S.IndexOf(k);
        if (s >= 0) {
            const T2dClipPoint_Rec& f = S.Items(s).front();
            h = f.PtPoly->PointAry()[f.idx].dZ;
        } else {
            const TMakePolyline* t = FindSrcTriangle(ABlocks, ABlock, k, AIsCache ? nullptr : &cache);
            if (!t)
                continue; // no source triangle near: the point keeps its height
            h = TinHeightAt(k, *t);
        }
        for (const T2dClipPoint_Rec& r : R.Items(i))
            r.PtPoly->PointAry()[r.idx].dZ = h;
    }
}

// ---------------------------------------------------------------------------
// TClipout2DThread

TClipout2DThread::TClipout2DThread()
    : FClipEncod(std::make_unique<TCMClipEncod>()), FClip(std::make_unique<TCKelClip>(false)),
      FTin(std::make_unique<TPolylineList>(true)) {
    FKeta = FClipEncod->Keta();
}

TClipout2DThread::~TClipout2DThread() = default;

void TClipout2DThread::InitData(int AKeta, bool AIsClipOut, TCalcHeightProc AProc,
                                const TPolylineList* AMOuter, const TPolylineList* AMInter) {
    FKeta = AKeta;
    FClipEncod->SetKeta(AKeta);
    FClipEncod->IsCrossSplit = true;
    FClip->ClipType = AIsClipOut ? ctIntersection : ctDifference;
    FClip->FillType = frNonZero;
    FClip->CalcZFill = czNone;
    FCalcHeight = std::move(AProc);
    FIsClipOut = AIsClipOut;
    PtMOuter = AMOuter;
    PtMInter = AMInter;
}

void TClipout2DThread::SetData(const TMakePolyline& APoly, const TPolylineList& AOuter) {
    PtPoly = &APoly;
    PtOuter = &AOuter;
    FClip->Clear();
    FClip->AddPoly(APoly);
    AddClipsNear(*FClip, AOuter, FOuterIndex, APoly.Rect());
    int64_t ox = 0, oy = 0;
    if (APoly.Count() > 0) {
        const TPointX& p = APoly.PointAry()[0];
        if (std::isfinite(p.dX) && std::fabs(p.dX) < 1e15)
            ox = std::llround(p.dX);
        if (std::isfinite(p.dY) && std::fabs(p.dY) < 1e15)
            oy = std::llround(p.dY);
    }
    Encoder().SetOrg(ox, oy);
}

void TClipout2DThread::Calc() {
    FClip->Execute(&Encoder(), *FTin);
    for (TMakePolyline* p : FTin->List()) {
        if (p->Count() <= 2)
            continue;
        if (p->MensekiRaw() < -kAreaEps)
            p->Reverse();
        if (FCalcHeight && PtPoly)
            FCalcHeight(*PtPoly, *p);
    }
}

void TClipout2DThread::ChkValidTin() {
    if (!PtMOuter || FTin->Count() == 0)
        return;
    for (std::vector<TMakePolyline*>* l : {&FIn, &FOut, &FCross, &FDiv})
        l->clear();
    FRefs.assign(FTin->List().begin(), FTin->List().end());
    CategoryRefs(FRefs, *PtMOuter, PtMInter, FIn, FOut, FCross, FDiv, FPool, FMergeIndex, FMergeInterIndex);
    std::vector<TMakePolyline*>& drop = FIsClipOut ? FOut : FIn;
    std::sort(drop.begin(), drop.end());
    for (int i = FTin->Count() - 1; i >= 0; --i)
        if (std::binary_search(drop.begin(), drop.end(), &FTin->Items(i)))
            FTin->Delete(i);
}

void TClipout2DThread::GetTin(TPolylineList& ATinList, bool IsDivTri) {
    for (TMakePolyline* p : FTin->List()) {
        if (p->Count() <= 2)
            continue;
        if (IsDivTri && FSrcTin) {
            // A merged piece of the bucket mode may span several source
            // triangles even with three points: every piece is cut along
            // them, so that each result lies on one source triangle.
            SplitBySrcTin(*p, ATinList);
        } else if (IsDivTri && p->Count() > 3) {
            {
                TPolylineList tris(true);
                TriangulatePoly(*p, tris, FKeta);
                for (TMakePolyline* t : tris.List())
                    ATinList.Add_NoCopy(Detach(*t));
            }
        } else {
            ATinList.Add_NoCopy(Detach(*p));
        }
    }
    FTin->Clear();
}

void TClipout2DThread::SplitBySrcTin(const TMakePolyline& APoly, TPolylineList& ATinList) {
    TAOPointMapVertexs A, B;
    A.SetMapKeta(4);
    B.SetMapKeta(4);
    A.FEps = B.FEps = 5e-12;
    A.AddVertexs(APoly);
    B.AddVertexs(APoly);
    std::vector<const TMakePolyline*> src;
    if (FSrcTin)
        for (const TAOBuketData_Rec& r : FSrcTin->List()) {
            const TMakePolyline* t = r.Poly();
            const int attr = FBlocks ? FBlocks->GetAttr(r.PtData) : static_cast<int>(t->Tag);
            if (attr == FAttrNum)
                src.push_back(t);
        }
    // Snap targets of the piece's parts: the vertices of the triangles near
    // the piece (no other vertex lies within the snap distance of it).
    const TRectX pr = APoly.Rect();
    for (const TMakePolyline* t : src)
        if (Touch(t->Rect(), pr, kRectMargin))
            A.AddVertexs(*t);

    FClip->ClipType = ctIntersection;
    FClip->Clear();
    FClip->AddPoly(APoly);
    TPolylineList parts(true);
    for (const TMakePolyline* T : src) {
        // A triangle away from the piece has no part in it.
        if (!Touch(T->Rect(), pr, kRectMargin))
            continue;
        bool needs = T->Count() != 3;
        for (int v = 0; v < T->Count() && !needs; ++v) {
            TPointX q = T->PointAry()[v];
            if (!B.SnapPoint(q))
                needs = true;
        }
        // Three vertices on the piece's outline do not place the triangle
        // inside the piece (a notch of the outline may span it): its
        // interior point must lie in the piece too.
        if (!needs)
            needs = !APoly.PtInPolygon(TestPoint(*T));
        if (!needs) {
            const TRectX r = T->Rect();
            for (const TPointX& p : APoly.Points()) {
                bool vertex = false;
                for (const TPointX& tv : T->Points())
                    vertex = vertex || tv == p;
                if (!vertex && r.PtInRect(p) && T->PtInPolygon(p)) {
                    needs = true;
                    break;
                }
            }
        }
        if (!needs) {
            ATinList.Add_NoCopy(new TMakePolyline(*T));
            continue;
        }
        FClip->ClearClip();
        FClip->AddClip(*T);
        TPolylineList pieces(true);
        FClip->Execute(&Encoder(), pieces);
        for (TMakePolyline* piece : pieces.List()) {
            // Points take the vertex they lie on; the new crossing points of
            // the piece with the triangle's edges stay where they are.
            for (TPointX& q : piece->Points())
                A.SnapPoint(q);
            if (piece->Count() > 2 && piece->MensekiRaw() < -kAreaEps)
                piece->Reverse();
            parts.Add_NoCopy(Detach(*piece));
        }
    }
    for (TMakePolyline* part : parts.List()) {
        if (part->Count() <= 2)
            continue;
        if (part->Count() == 3) {
            ATinList.Add_NoCopy(new TMakePolyline(*part));
            continue;
        }
        for (TPointX& q : part->Points())
            q.dZ = 0;
        TPolylineList tris(true);
        TriangulatePoly(*part, tris, FKeta);
        for (TMakePolyline* t : tris.List()) {
            for (TPointX& q : t->Points())
                A.SnapPoint(q);
            if (t->Count() == 3 && IsTriangle(t->PointAry()[0], t->PointAry()[1], t->PointAry()[2], kAreaEps))
                ATinList.Add_NoCopy(Detach(*t));
        }
    }
}

// ---------------------------------------------------------------------------
// TTriangulateItem

TTriangulateItem::TTriangulateItem()
    : FAreas(std::make_unique<TPolylineList>(true)), FAnsList(std::make_unique<TPolylineList>(true)) {}

void TTriangulateItem::Clear() {
    FTri.Clear();
    FAreas->Clear();
    FAnsList->Clear();
}

void TTriangulateItem::Execute() {
    FAnsList->Clear();
    for (int i = FAreas->Count() - 1; i >= 0; --i)
        if (!aoIsIncludePoly(FTri, FAreas->Items(i)))
            FAreas->Delete(i);
    TPolylineList pieces(true);
    pieces.Add_NoCopy(new TMakePolyline(FTri));
    bool split = true;
    while (split && FAreas->Count() > 0) {
        split = false;
        for (int pi = pieces.Count() - 1; pi >= 0 && !split; --pi) {
            const TMakePolyline& q = pieces[pi];
            if (q.Count() < 3)
                continue;
            for (int ai = FAreas->Count() - 1; ai >= 0; --ai) {
                const TMakePolyline& area = FAreas->Items(ai);
                TPointX c;
                if (!aoIsIncludePoly(q, area) || !area.Centroid(c))
                    continue;
                const TPointX q0 = q.PointAry()[0], q1 = q.PointAry()[1], q2 = q.PointAry()[2];
                c.dZ = TriangleInterpolateZ(c.dX, c.dY, P3(q0), P3(q1), P3(q2));
                pieces.Delete(pi);
                const TPointX tri[3][3] = {{q0, q1, c}, {q1, q2, c}, {q2, q0, c}};
                for (const auto& t : tri) {
                    auto* p = new TMakePolyline();
                    pieces.Add_NoCopy(p);
                    for (const TPointX& v : t)
                        p->AddPoint(v);
                }
                FAreas->Delete(ai);
                split = true;
                break;
            }
        }
    }
    FAnsList->AddLines(&pieces);
}

// ---------------------------------------------------------------------------
// TCMClip2DPolyTin

TCMClip2DPolyTin::TCMClip2DPolyTin(bool AOwnsObjects)
    : FTinList(AOwnsObjects), FMergeOuter(std::make_unique<TPolylineList>(true)),
      FMergeInter(std::make_unique<TPolylineList>(true)) {}

TCMClip2DPolyTin::~TCMClip2DPolyTin() = default;

TThreadPool* TCMClip2DPolyTin::Pool() const {
    return FPool ? FPool : &dwaGetThreadPool();
}

void TCMClip2DPolyTin::CalcPieceHeight(const TMakePolyline& ATin, TMakePolyline& APoly) const {
    for (TPointX& p : APoly.Points()) {
        int k;
        if (FindTinVertex(p, ATin, k)) {
            p = ATin.PointAry()[k];
            continue;
        }
        double h;
        if (FMesh && FMesh->Tin().CalcHeight(p, h)) {
            p.dZ = h;
            continue;
        }
        const TMakePolyline* plane = FOrignal ? FOrignal : &ATin;
        if (plane->Count() >= 3) {
            const TPointX* a = plane->PointAry();
            p.dZ = TriangleInterpolateZ(p.dX, p.dY, P3(a[0]), P3(a[1]), P3(a[2]));
        }
    }
}

void TCMClip2DPolyTin::Calc(TDwaDelaunay& AMeshTin, const TPolylineList& AOuter) {
    CalcMesh(AMeshTin, nullptr, AOuter);
}

void TCMClip2DPolyTin::Calc(TDwaDelaunay& AMeshTin, const std::vector<TFaceLoop*>& AFaces,
                            const TPolylineList& AOuter, std::vector<std::uint8_t>& AKept) {
    CalcMesh(AMeshTin, &AFaces, AOuter);
    // The triangles taken over are kept ones when they are in the result.
    AKept.assign(AFaces.size(), 0);
    std::unordered_map<std::uintptr_t, size_t> at;
    at.reserve(FInput.size());
    for (size_t i = 0; i < FInput.size(); ++i)
        at.emplace(FInput[i], i);
    for (TMakePolyline* p : FTinList.List()) {
        auto it = at.find(reinterpret_cast<std::uintptr_t>(p));
        if (it == at.end())
            break;
        AKept[it->second] = 1;
    }
    FInput.clear();
}

void TCMClip2DPolyTin::CalcMesh(TDwaDelaunay& AMeshTin, const std::vector<TFaceLoop*>* AFaces,
                                const TPolylineList& AOuter) {
    THalfEdgeTIN& tin = AMeshTin.Tin();
    tin.BeginCalcHeight(Pool());
    FMode = cm2dPack;
    FMesh = &AMeshTin;
    TPolylineList tris(false);
    struct Guard {
        TCMClip2DPolyTin* self;
        THalfEdgeTIN& tin;
        TPolylineList& tris;
        ~Guard() {
            tin.EndCalcHeight();
            // Triangles the clipper did not take (a failure before it did).
            for (TMakePolyline* p : tris.List())
                delete p;
            tris.Clear();
            self->FMesh = nullptr;
        }
    } guard{this, tin, tris};
    if (AFaces) {
        THalfEdgeTIN::GetTinListA(*AFaces, tris);
        FInput.clear();
        for (TMakePolyline* p : tris.List())
            FInput.push_back(reinterpret_cast<std::uintptr_t>(p));
    } else {
        tin.GetTinListA(tris, Pool());
    }
    Calc(tris, AOuter, nullptr, false, nullptr);
}

void TCMClip2DPolyTin::Calc(TPolylineList& ATin, const TPolylineList& AOuter, bool AOwnsObjects) {
    Calc(ATin, AOuter, nullptr, AOwnsObjects, nullptr);
}

void TCMClip2DPolyTin::Calc(TPolylineList& ATin, const TPolylineList& AOuter, bool AOwnsObjects,
                            const TMakePolyline* AOrignal) {
    Calc(ATin, AOuter, nullptr, AOwnsObjects, AOrignal);
}

TClipOutlineIndex::TClipOutlineIndex(const TPolylineList& AOuter) {
    // The same outlines, and so the same index, as Calc's.
    FIndex = std::make_unique<TClipPolyIndex>(FiniteOf(AOuter, FFinite));
}

TClipOutlineIndex::~TClipOutlineIndex() = default;

bool TClipOutlineIndex::FarFromAll(const TPolylineList& ATin) const {
    return kel::FarFromAll(ATin, *FIndex);
}

void TCMClip2DPolyTin::Calc(TPolylineList& ATin, const TPolylineList& AOuterIn, const TPolylineList* AInterIn,
                            bool AOwnsObjects, const TMakePolyline* AOrignal) {
    // A polygon with a coordinate that is not finite cannot be put on the
    // clipping grid and would void the clip of every triangle it meets: it
    // takes no part.
    TPolylineList outerOk(false), interOk(false);
    const TPolylineList& AOuter = FiniteOf(AOuterIn, outerOk);
    const TPolylineList* AInter = AInterIn ? &FiniteOf(*AInterIn, interOk) : nullptr;
    // A list that owns its triangles keeps them: they are copied from.
    const bool copies = AOwnsObjects || ATin.OwnsObjects();
    FOrignal = AOrignal;
    FTinList.Clear();
    const TMClip2DType saveMode = FMode;
    const TMClip2DType mode = (AOrignal && FMode == cm2dPack) ? cm2dNormal : FMode;

    struct Guard {
        TCMClip2DPolyTin* self;
        TPolylineList& tin;
        bool copies;
        TMClip2DType mode;
        // After a whole run: the input triangles not kept.
        bool done = false;
        std::vector<TMakePolyline*> notKept;
        ~Guard() {
            if (!copies) {
                // Taken over: every input triangle not in the result is freed
                // (also after a failure) and the caller's list let go.
                std::unordered_set<TMakePolyline*> freed;
                if (done) {
                    for (TMakePolyline* p : notKept)
                        if (freed.insert(p).second)
                            delete p;
                } else {
                    std::unordered_set<TMakePolyline*> kept(self->FTinList.List().begin(),
                                                            self->FTinList.List().end());
                    for (TMakePolyline* p : tin.List())
                        if (p && !kept.count(p) && freed.insert(p).second)
                            delete p;
                }
                tin.Clear();
            }
            self->FOrignal = nullptr;
            self->FMode = mode;
        }
    } guard{this, ATin, copies, saveMode, false, {}};

    // The lists of the last call are emptied for this one when they own
    // their polylines as this one needs (a clipper used for many calls
    // keeps their blocks).
    const auto fresh = [](std::unique_ptr<TPolylineList>& AList, bool AOwns) {
        if (AList && AList->OwnsObjects() == AOwns)
            AList->Clear();
        else
            AList = std::make_unique<TPolylineList>(AOwns);
    };
    fresh(FMergeOuter, !AInter);
    fresh(FMergeInter, !AInter);
    FMergeIsOuter = AInter != nullptr;
    if (AInter) {
        for (TMakePolyline* p : AOuter.List())
            FMergeOuter->Add_NoCopy(p);
        for (TMakePolyline* p : AInter->List())
            FMergeInter->Add_NoCopy(p);
    } else {
        aoMergeOuterCategory(AOuter, *FMergeOuter, *FMergeInter, FKeta, Pool());
    }

    if (!FOuterIndex)
        FOuterIndex = std::make_unique<TClipPolyIndex>();
    FOuterIndex->Reset(AOuter);
    // With ready-made holes the outlines are AOuter itself: a triangle list
    // none of whose triangles has a polygon near lies wholly outside them
    // (the categories below would give every triangle catOut), so it is
    // kept or discarded whole without the categories, the division and the
    // clipping workers.
    if (AInter && FarFromAll(ATin, *FOuterIndex)) {
        if (FIsClipOut) {
            if (!copies)
                for (TMakePolyline* t : ATin.List())
                    if (t)
                        guard.notKept.push_back(t);
        } else {
            for (TMakePolyline* t : ATin.List())
                if (t)
                    FTinList.Add_NoCopy(copies ? new TMakePolyline(*t) : t);
        }
        if (mode != cm2dPara && FOnProgressMax)
            FOnProgressMax(0);
        guard.done = true;
        return;
    }
    // The lists of the categories, kept from call to call.
    std::vector<TMakePolyline*>&inList = FCats[0], &outList = FCats[1], &crossList = FCats[2],
    &divList = FCats[3], &crossInputs = FCats[4], &refs = FCats[5];
    for (std::vector<TMakePolyline*>& l : FCats)
        l.clear();
    refs.assign(ATin.List().begin(), ATin.List().end());
    // With ready-made holes the merged outlines are AOuter's, indexed above.
    if (FMergeIsOuter) {
        if (!FInterIndex)
            FInterIndex = std::make_unique<TClipPolyIndex>();
        FInterIndex->Reset(*FMergeInter);
    }
    CategoryRefs(refs, *FMergeOuter, FMergeInter.get(), inList, outList, crossList, divList, Pool(),
                 FMergeIsOuter ? FOuterIndex.get() : nullptr, FMergeIsOuter ? FInterIndex.get() : nullptr);
    std::vector<TMakePolyline*>& kept = FIsClipOut ? inList : outList;

    std::vector<TMakePolyline*>& discarded = FIsClipOut ? outList : inList;
    crossInputs.assign(crossList.begin(), crossList.end());
    TPolylineList divPieces(true);
    // Most lists have no triangle to divide: the divider's lists are made
    // only for one that has.
    if (!divList.empty()) {
        TTriangulateItem item;
        for (TMakePolyline* t : divList) {
            item.Clear();
            item.Tri().Assign(*t);
            item.Areas().AddLines(&AOuter);
            item.Execute();
            for (TMakePolyline* a : item.AnsList().List()) {
                auto* p = new TMakePolyline(*a);
                divPieces.Add_NoCopy(p);
                crossList.push_back(p);
            }
        }
    }

    for (TMakePolyline* t : kept)
        FTinList.Add_NoCopy(copies ? new TMakePolyline(*t) : t);

    switch (mode) {
    case cm2dNormal:
        ClipOuterTin(crossList, AOuter);
        break;
    case cm2dPara:
        ClipOuterTinPara(crossList, AOuter);
        break;
    case cm2dPack:
        ClipOuterTinPack(crossList, AOuter);
        break;
    }
    // The divided triangles are discarded with the others.
    if (!copies) {
        guard.notKept.reserve(discarded.size() + crossInputs.size() + divList.size());
        for (const std::vector<TMakePolyline*>* l : {&discarded, &crossInputs, &divList})
            guard.notKept.insert(guard.notKept.end(), l->begin(), l->end());
    }
    guard.done = true;
}

void TCMClip2DPolyTin::ClipOuterTin(const std::vector<TMakePolyline*>& ACross, const TPolylineList& AOuter) {
    if (FOnProgressMax)
        FOnProgressMax(static_cast<int64_t>(ACross.size()));
    // One worker for the clipper's life: its clip, encoder and lists keep
    // their blocks from call to call.
    if (!FWorker)
        FWorker = std::make_unique<TClipout2DThread>();
    TClipout2DThread& w = *FWorker;
    w.SetPool(Pool());
    w.SetOuterIndex(FOuterIndex.get());
    w.SetMergeIndex(FMergeIsOuter ? FOuterIndex.get() : nullptr, FMergeIsOuter ? FInterIndex.get() : nullptr);
    w.InitData(
        FKeta, FIsClipOut, [this](const TMakePolyline& t, TMakePolyline& p) { CalcPieceHeight(t, p); },
        FMergeOuter.get(), FMergeInter.get());
    for (size_t i = 0; i < ACross.size(); ++i) {
        w.SetData(*ACross[i], AOuter);
        w.Calc();
        if (FChkInValid)
            w.ChkValidTin();
        w.GetTin(FTinList, FIsDivTri);
        if (FOnProgressPos)
            FOnProgressPos(static_cast<int64_t>(i + 1));
    }
}

void TCMClip2DPolyTin::ClipOuterTinPara(const std::vector<TMakePolyline*>& ACross,
                                        const TPolylineList& AOuter) {
    const int64_t n = static_cast<int64_t>(ACross.size());
    if (n == 0)
        return;
    // Every item clips, checks and splits its own triangle into its own list
    // (the triangulation is re-entrant); the lists are gathered in order.
    std::vector<std::unique_ptr<TPolylineList>> out(static_cast<size_t>(n));
    TCalcHeightProc height = [this](const TMakePolyline& t, TMakePolyline& p) { CalcPieceHeight(t, p); };
    ParallelFor(n, 1, Pool(), [&](int64_t i) {
        TClipout2DThread w;
        w.SetPool(Pool());
        w.SetOuterIndex(FOuterIndex.get());
        w.InitData(FKeta, FIsClipOut, height, FMergeOuter.get(), FMergeInter.get());
        w.SetData(*ACross[static_cast<size_t>(i)], AOuter);
        w.Calc();
        if (FChkInValid)
            w.ChkValidTin();
        auto list = std::make_unique<TPolylineList>(true);
        w.GetTin(*list, FIsDivTri);
        out[static_cast<size_t>(i)] = std::move(list);
    });
    for (int64_t i = 0; i < n; ++i) {
        for (TMakePolyline* p : out[static_cast<size_t>(i)]->List())
            FTinList.Add_NoCopy(Detach(*p));
        out[static_cast<size_t>(i)].reset();
        if (FOnProgressPos)
            FOnProgressPos(i + 1);
    }
}

void TCMClip2DPolyTin::ClipOuterTinPack(const std::vector<TMakePolyline*>& ACross,
                                        const TPolylineList& AOuter) {
    if (FOnProgressMax)
        FOnProgressMax(static_cast<int64_t>(ACross.size()));
    if (ACross.empty())
        return;
    TAOBuketBlocks grid;
    grid.SetBuketSize(FBuketSize);
    for (TMakePolyline* t : ACross)
        grid.AddData(t);

    // Each triangle is clipped in the first cell (in key order) holding it:
    // the cells claim their triangles in order on this thread, then every
    // cell is clipped on its own (in parallel, each into its own list) and
    // the lists are gathered in cell order.
    struct Cell {
        TPointD key;
        TAOBuketBlock* blk = nullptr;
        int n = 0;
        std::vector<TMakePolyline*> taken;
        TRectX around;
        std::unique_ptr<TPolylineList> out;
    };
    std::vector<Cell> cells;
    std::vector<std::unique_ptr<TAOBuketBlock>> ownBlocks;
    std::vector<std::unique_ptr<TRectX>> ownRects;
    int64_t taken = 0;
    int n = 0;
    auto claim = [&](const TPointD& key, TAOBuketBlock& blk) {
        Cell c;
        c.key = key;
        c.blk = &blk;
        c.n = ++n;
        for (const TAOBuketData_Rec& r : blk.List()) {
            if (grid.GetAttr(r.PtData) != 0)
                continue;
            grid.SetAttr(r.PtData, c.n);
            const TRectX& tr = *r.PtRect;
            if (c.taken.empty())
                c.around = tr;
            else
                c.around.dX1 = std::min(c.around.dX1, tr.dX1), c.around.dY1 = std::min(c.around.dY1, tr.dY1),
                c.around.dX2 = std::max(c.around.dX2, tr.dX2), c.around.dY2 = std::max(c.around.dY2, tr.dY2);
            c.taken.push_back(r.Poly());
            if (FOnProgressPos)
                FOnProgressPos(++taken);
        }
        if (!c.taken.empty())
            cells.push_back(std::move(c));
    };
    for (const auto& [key, blk] : grid.Blocks())
        claim(key, *blk);
    // Triangles too large for the cells: each in a cell of its own.
    for (TMakePolyline* t : ACross)
        if (grid.GetAttr(t) == 0 && t->Count() > 0) {
            const TRectX r = t->Rect();
            if (!std::isfinite(r.dX1 + r.dX2 + r.dY1 + r.dY2))
                continue;
            ownRects.push_back(std::make_unique<TRectX>(r));
            ownBlocks.push_back(std::make_unique<TAOBuketBlock>());
            ownBlocks.back()->Add({t, ownRects.back().get()});
            claim(TPointD(grid.SnapBuket(r.dX1), grid.SnapBuket(r.dY1)), *ownBlocks.back());
        }

    // Heights of the one-by-one clip: the source triangle's plane.
    const TCalcHeightProc plane = [](const TMakePolyline& t, TMakePolyline& p) {
        for (TPointX& q : p.Points()) {
            int k;
            if (FindTinVertex(q, t, k))
                q = t.PointAry()[k];
            else
                q.dZ = TinHeightAt(q, t);
        }
    };
    ParallelFor(static_cast<int64_t>(cells.size()), 1, Pool(), [&](int64_t ci) {
        Cell& c = cells[static_cast<size_t>(ci)];
        c.out = std::make_unique<TPolylineList>(true);
        TCKelClip clip(false);
        clip.ClipType = FIsClipOut ? ctIntersection : ctDifference;
        clip.FillType = frNonZero;
        clip.CalcZFill = czNone;
        for (TMakePolyline* t : c.taken)
            clip.AddPoly(*t);
        AddClipsNear(clip, AOuter, FOuterIndex.get(), c.around);
        TCMClipEncod enc;
        enc.SetKeta(FKeta);
        enc.IsCrossSplit = true;
        const int64_t ox = std::isfinite(c.key.dX) && std::fabs(c.key.dX) < 1e15 ? std::llround(c.key.dX) : 0;
        const int64_t oy = std::isfinite(c.key.dY) && std::fabs(c.key.dY) < 1e15 ? std::llround(c.key.dY) : 0;
        enc.SetOrg(ox, oy);
        TClipout2DThread w;
        w.SetPool(Pool());
        w.InitData(FKeta, FIsClipOut, nullptr, FMergeOuter.get(), FMergeInter.get());
        w.LendEncoder(&enc);
        TPolylineList& pieces = w.Tin();
        clip.Execute(&enc, pieces);
        if (HasHole(pieces)) {
            // A polygon lies wholly inside the cell's merged triangles: the
            // merged result has a hole, which as a piece of its own would
            // cover the polygon. The cell's triangles are clipped one by one
            // instead (each is cut by the polygon's boundary, so none of its
            // results has a hole).
            pieces.Clear();
            TClipout2DThread single;
            single.SetPool(Pool());
            single.SetOuterIndex(FOuterIndex.get());
            single.InitData(FKeta, FIsClipOut, plane, FMergeOuter.get(), FMergeInter.get());
            for (TMakePolyline* t : c.taken) {
                single.SetData(*t, AOuter);
                single.Calc();
                if (FChkInValid)
                    single.ChkValidTin();
                single.GetTin(*c.out, FIsDivTri);
            }
            return;
        }
        NormalizePieces(pieces);
        if (FChkInValid)
            w.ChkValidTin();
        if (pieces.Count() == 0)
            return;
        w.SetSource(c.blk, c.n, &grid);
        w.GetTin(*c.out, FIsDivTri);
        SetBuketHeights(grid, *c.blk, *c.out, FKeta, false);
    });
    for (Cell& c : cells) {
        for (TMakePolyline* p : c.out->List())
            FTinList.Add_NoCopy(Detach(*p));
        c.out.reset();
    }
}

} // namespace kel
