/*
 * Adds fill and cut areas and volumes between designed triangles and a reference surface to
 * running totals, which grow from call to call until Clear. Work is reduced to single triangles
 * with one opposing height per corner; AddPiece has CalcVolume split each one and adds the result
 * to a pair of sums. The simple route reads the reference at the designed corners, while the
 * prismoidal route finds ground triangles through TGroundGrid, clips them to the designed triangle
 * and uses the pieces as the base. Designed area without a reference goes to a separate total, and
 * an attached summary records the pieces that counted.
 */
#include "viewer/slopegen/MeshTinVolume.h"

#include "core/values/ToleranceMath.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/KelError.h"
#include "viewer/tinclip/KelClipRectBuket.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

namespace kel {

namespace {

// Serves both as the smallest plan area and as the smallest height difference that CalcVolume
// still counts.
constexpr double kTiny = 1e-10;

TPoint3 P3(const TPointX& p) {
    return {p.dX, p.dY, p.dZ};
}

double PlaneZ(const TMakePolyline& T, double x, double y) {
    const TPointX* p = T.PointAry();
    return TriangleInterpolateZ(x, y, P3(p[0]), P3(p[1]), P3(p[2]));
}

// Twice the signed plan area of a, b, c.
double Cross2(const TPointX& a, const TPointX& b, const TPointX& c) {
    // Positive when a, b, c run counterclockwise, zero when they are collinear. For (0,0), (4,0),
    // (0,3) it gives 4 * 3 - 0 = 12, so the area is 6.
    return (b.dX - a.dX) * (c.dY - a.dY) - (b.dY - a.dY) * (c.dX - a.dX);
}

// Runs before anything is summed, so a bad list throws with the totals unchanged. Without it a NaN
// height would make CalcVolume return false and the triangle would drop out of the totals without
// notice.
void CheckFinite(const TPolylineList& L, const char* AWhat) {
    for (int i = 0; i < L.Count(); ++i)
        for (const TPointX& p : L[i].Points())
            if (!std::isfinite(p.dX) || !std::isfinite(p.dY) || !std::isfinite(p.dZ))
                throw EConvertError(std::string("earth volume: ") + AWhat + " triangle " + std::to_string(i) +
                                    " has a coordinate that is not a finite number");
}

// The plan part of the triangle G inside the triangle T (both three
// points), as a convex polygon whose points keep G's plane heights; at most
// nine points, held in a fixed buffer.
struct TClipPoly {
    // Cutting a convex polygon by one line adds at most one corner, so three cuts of a triangle
    // fit easily; the n < 12 tests in ClipTriangle guard the bound all the same.
    TPointX P[12];
    int n = 0;
};

// Cuts G by the three edge lines of T in turn, each pass reading the polygon left by the one
// before. AOut may end with fewer than three points when the triangles are apart or merely touch,
// so callers must check n.
void ClipTriangle(const TMakePolyline& G, const TMakePolyline& T, TClipPoly& AOut) {
    const TPointX* tp = T.PointAry();
    TPointX t[3] = {tp[0], tp[1], tp[2]};
    // The inside test below expects T counterclockwise, so a clockwise T is turned round in the
    // local copy.
    if (Cross2(t[0], t[1], t[2]) < 0)
        std::swap(t[1], t[2]);
    TClipPoly a, b;
    const TPointX* gp = G.PointAry();
    a.P[0] = gp[0], a.P[1] = gp[1], a.P[2] = gp[2];
    a.n = 3;
    TClipPoly* cur = &a;
    TClipPoly* nxt = &b;
    for (int e = 0; e < 3 && cur->n > 0; ++e) {
        const TPointX& u = t[e];
        const TPointX& w = t[(e + 1) % 3];
        nxt->n = 0;
        const int n = cur->n;
        for (int i = 0; i < n; ++i) {
            const TPointX& p = cur->P[i];
            const TPointX& q = cur->P[(i + 1) % n];
            const double sp = Cross2(u, w, p), sq = Cross2(u, w, q);
            if (sp >= 0 && nxt->n < 12)
                nxt->P[nxt->n++] = p;
            // The edge p-q crosses the cutting line. The signs differ, so sp - sq cannot be zero;
            // with sp = 3 and sq = -1, f is 0.75. Height is interpolated by the same fraction,
            // which keeps the new point on G's plane. With sp = 0 and sq < 0 the point p is stored
            // twice, which yields a piece without area that CalcVolume rejects.
            if ((sp >= 0) != (sq >= 0) && nxt->n < 12) {
                const double f = sp / (sp - sq);
                nxt->P[nxt->n++] =
                    TPointX(p.dX + (q.dX - p.dX) * f, p.dY + (q.dY - p.dY) * f, p.dZ + (q.dZ - p.dZ) * f);
            }
        }
        std::swap(cur, nxt);
    }
    AOut = *cur;
}

double PolyArea(const TClipPoly& P) {
    double s = 0;
    for (int i = 1; i + 1 < P.n; ++i)
        s += Cross2(P.P[0], P.P[i], P.P[i + 1]);
    // The absolute value is taken after summing because the polygon keeps G's direction of
    // rotation, which may be either.
    return std::fabs(s) / 2;
}

// Every point of T lies in G (within a relative tolerance).
bool Holds(const TMakePolyline& G, const TMakePolyline& T) {
    const TPointX* g = G.PointAry();
    const TPointX* t = T.PointAry();
    const double a = Cross2(g[0], g[1], g[2]);
    // A ground triangle without plan area has no inside, and this also keeps BuketHeight from
    // interpolating on one as an edge match.
    if (a == 0)
        return false;
    // Scaled by twice G's area, the same unit as the cross products it is compared with. For G
    // with two perpendicular sides of 10, a is 100 and tol 1e-10, so a point may lie about 1e-11
    // outside a side of length 10.
    const double tol = 1e-12 * std::fabs(a);
    const double sg = a > 0 ? 1 : -1;
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 3; ++e)
            if (Cross2(g[e], g[(e + 1) % 3], t[k]) * sg < -tol)
                return false;
    return true;
}

// Ground height at P from the bucket index: the first triangle holding P,
// else the first on whose boundary P lies (a point on an edge that two
// triangles share is inside neither by the crossing count).
bool BuketHeight(TAOBuketBlocks& AGrd, const TPointX& P, double& AHeight,
                 std::vector<PAOBuketData_Rec>& ARecs) {
    // The query rectangle has no extent. It may return triangles that merely share a cell with P,
    // hence the rectangle test on each record below.
    AGrd.GetRectToListBuket(TRectX{P.dX, P.dY, P.dX, P.dY, 0}, ARecs, true);
    const TMakePolyline* edge = nullptr;
    for (PAOBuketData_Rec r : ARecs) {
        const TRectX& b = *r->PtRect;
        if (P.dX < b.dX1 || P.dX > b.dX2 || P.dY < b.dY1 || P.dY > b.dY2)
            continue;
        const TMakePolyline& G = *r->Poly();
        if (G.Count() != 3)
            continue;
        if (G.PtInPolygon(P, 1e-9)) {
            AHeight = PlaneZ(G, P.dX, P.dY);
            return true;
        }
        // Only the first edge match is remembered, and the loop goes on because a later triangle
        // may still hold P properly. P is repeated three times so that Holds can serve as a point
        // test.
        if (!edge) {
            TMakePolyline pt;
            pt.Points() = {P, P, P};
            if (Holds(G, pt))
                edge = &G;
        }
    }
    if (!edge)
        return false;
    AHeight = PlaneZ(*edge, P.dX, P.dY);
    return true;
}

// A cell size for a bucket index of the triangles: twice their mean plan
// extent, so that a query around one triangle meets a few cells of a few
// triangles each. The totals do not depend on it.
double BuketSizeFor(const TPolylineList& L) {
    double sum = 0;
    int n = 0;
    for (const TMakePolyline* t : L.List()) {
        if (t->Count() == 0)
            continue;
        const TRectX r = t->Rect();
        sum += std::max(r.dX2 - r.dX1, r.dY2 - r.dY1);
        ++n;
    }
    // Extents of 3 and 5 give 2 * 8 / 2 = 8. An empty list, or one whose mean is almost zero or
    // not finite, falls back to 10.
    const double s = n > 0 ? 2 * sum / n : 0;
    return s > 1e-3 && std::isfinite(s) ? s : 10.0;
}

// The ground triangles of an index, each once, in a flat grid keyed by the
// cell of their centroid: a triangle meets a rectangle only when its
// centroid lies within the rectangle widened by the largest extent, so a
// query reads a few cells and no triangle twice. Unusually large triangles
// are kept apart and tested by every query.
class TGroundGrid {
public:
    explicit TGroundGrid(const TAOBuketBlocks& AGrd) {
        std::unordered_set<const void*> seen;
        // The index can list one triangle in several blocks; PtData identifies it, so a repeat is
        // skipped. The grid keeps the Poly pointers, so the index and its triangles must outlive
        // it.
        for (const auto& [key, block] : AGrd.Blocks())
            for (const TAOBuketData_Rec& r : block->List())
                if (r.Poly()->Count() == 3 && seen.insert(r.PtData).second)
                    FAll.push_back({r.Poly(), *r.PtRect});
        Build();
    }
    explicit TGroundGrid(const TPolylineList& AGrd) {
        FAll.reserve(static_cast<size_t>(AGrd.Count()));
        for (const TMakePolyline* t : AGrd.List())
            if (t->Count() == 3)
                FAll.push_back({t, t->Rect()});
        Build();
    }

private:
    // Sorts the triangles into cells by a counting sort: count per cell, turn the counts into
    // start offsets, then place the indices. Called once, at the end of each constructor, after
    // FAll is complete; FAll must not change afterwards, since FLarge and FIdx hold positions in
    // it.
    void Build() {
        if (FAll.empty())
            return;
        std::vector<double> ext;
        ext.reserve(FAll.size());
        for (const TItem& it : FAll)
            ext.push_back(std::max(it.R.dX2 - it.R.dX1, it.R.dY2 - it.R.dY1));
        std::vector<double> sorted = ext;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                         sorted.end());
        const double median = sorted[sorted.size() / 2];
        // Extents 2, 3, 3 and 40 have the median 3 and the limit 12, so the 40 goes to FLarge and
        // the cell size becomes 3. Left among the others, it would set the cell size to 40 and put
        // nearly everything into a few cells.
        const double limit = 4 * std::max(median, 1e-6);
        FCell = 0;
        TRectX box{};
        bool first = true;
        for (size_t i = 0; i < FAll.size(); ++i) {
            if (ext[i] > limit) {
                FLarge.push_back(static_cast<int>(i));
                continue;
            }
            FCell = std::max(FCell, ext[i]);
            const TRectX& r = FAll[i].R;
            if (first)
                box = r, first = false;
            box.dX1 = std::min(box.dX1, r.dX1), box.dY1 = std::min(box.dY1, r.dY1);
            box.dX2 = std::max(box.dX2, r.dX2), box.dY2 = std::max(box.dY2, r.dY2);
        }
        if (first)
            return;
        FCell = std::max(FCell, 1e-6);
        FX0 = box.dX1, FY0 = box.dY1;
        FNx = static_cast<int64_t>((box.dX2 - box.dX1) / FCell) + 1;
        FNy = static_cast<int64_t>((box.dY2 - box.dY1) / FCell) + 1;
        // FLarge already holds the triangles above the limit, so just the others are added.
        // Setting FNx to 0 makes Query skip the cells and scan FLarge alone.
        if (FNx * FNy > 50'000'000) {
            // Too many cells for the spread: every triangle is tested.
            for (size_t i = 0; i < FAll.size(); ++i)
                if (ext[i] <= limit)
                    FLarge.push_back(static_cast<int>(i));
            FNx = FNy = 0;
            return;
        }
        std::vector<int64_t> cellOf(FAll.size(), -1);
        FStart.assign(static_cast<size_t>(FNx * FNy + 1), 0);
        for (size_t i = 0; i < FAll.size(); ++i) {
            if (ext[i] > limit)
                continue;
            const TRectX& r = FAll[i].R;
            const int64_t c = Cell((r.dX1 + r.dX2) / 2, (r.dY1 + r.dY2) / 2);
            cellOf[i] = c;
            // Counts are stored one place up so that the running sum turns them into starts. Cells
            // with 2, 0 and 1 triangles give 0, 2, 0, 1 and then 0, 2, 2, 3: cell k owns FIdx from
            // FStart[k] up to, but not including, FStart[k + 1].
            ++FStart[static_cast<size_t>(c) + 1];
        }
        for (size_t k = 1; k < FStart.size(); ++k)
            FStart[k] += FStart[k - 1];
        FIdx.resize(static_cast<size_t>(FStart.back()));
        // A working copy of the starts, advanced as each cell fills, so FStart itself stays usable
        // for Query.
        std::vector<int> fill(FStart.begin(), FStart.end() - 1);
        for (size_t i = 0; i < FAll.size(); ++i)
            if (cellOf[i] >= 0)
                FIdx[static_cast<size_t>(fill[static_cast<size_t>(cellOf[i])]++)] = static_cast<int>(i);
    }

public:
    // The ground triangles whose rectangle meets ARect, in grid order, then
    // the large ones.
    void Query(const TRectX& ARect, std::vector<const TMakePolyline*>& AOut) const {
        AOut.clear();
        auto Meets = [&](const TRectX& b) {
            // Rectangles that merely touch count as meeting; ClipTriangle or the area threshold
            // discards the pieces that turn out empty.
            return !(b.dX2 < ARect.dX1 || b.dX1 > ARect.dX2 || b.dY2 < ARect.dY1 || b.dY1 > ARect.dY2);
        };
        if (FNx > 0) {
            const double w = FCell;
            // FCell is at least the extent of every triangle in the cells, so widening by it
            // reaches the centre of each one that can meet ARect. With FCell 3, FX0 0 and enough
            // columns, a rectangle from 7 to 8 in x reads columns 1 to 3.
            const int64_t x1 = Clamp((ARect.dX1 - w - FX0) / FCell, FNx),
                          x2 = Clamp((ARect.dX2 + w - FX0) / FCell, FNx);
            const int64_t y1 = Clamp((ARect.dY1 - w - FY0) / FCell, FNy),
                          y2 = Clamp((ARect.dY2 + w - FY0) / FCell, FNy);
            for (int64_t y = y1; y <= y2; ++y)
                for (int64_t x = x1; x <= x2; ++x) {
                    const size_t c = static_cast<size_t>(y * FNx + x);
                    for (int k = FStart[c]; k < FStart[c + 1]; ++k) {
                        const TItem& it = FAll[static_cast<size_t>(FIdx[static_cast<size_t>(k)])];
                        if (Meets(it.R))
                            AOut.push_back(it.T);
                    }
                }
        }
        for (int i : FLarge)
            if (Meets(FAll[static_cast<size_t>(i)].R))
                AOut.push_back(FAll[static_cast<size_t>(i)].T);
    }

private:
    struct TItem {
        const TMakePolyline* T;
        TRectX R;
    };
    static int64_t Clamp(double v, int64_t n) {
        // Written as a negated comparison so that NaN also lands in cell 0. Positions beyond the
        // grid go to the border cells, where Meets still filters the result.
        if (!(v > 0))
            return 0;
        return std::min<int64_t>(static_cast<int64_t>(v), n - 1);
    }
    int64_t Cell(double x, double y) const {
        return Clamp((y - FY0) / FCell, FNy) * FNx + Clamp((x - FX0) / FCell, FNx);
    }

    // FAll owns the items but not the triangles they point to. FLarge and FIdx hold indices into
    // FAll, and FStart has one entry more than there are cells.
    std::vector<TItem> FAll;
    std::vector<int> FLarge;
    std::vector<int> FStart, FIdx;
    double FCell = 1, FX0 = 0, FY0 = 0;
    // Zero columns mean that there are no cells and that Query relies on FLarge alone.
    int64_t FNx = 0, FNy = 0;
};

} // namespace

// ---------------------------------------------------------------------------

void TCMVolumeData::Clear() noexcept {
    Area[0] = Area[1] = Volume[0] = Volume[1] = 0;
}

void TCMVolumeData::Assign(const TCMVolumeData& ASource) noexcept {
    Clear();
    for (int k = 0; k < 2; ++k) {
        Area[k] = ASource.Area[k];
        Volume[k] = ASource.Volume[k];
    }
}

// Turns a result round when base and top stood in the opposite roles.
void TCMVolumeData::SwapVolume() noexcept {
    std::swap(Area[0], Area[1]);
    std::swap(Volume[0], Volume[1]);
}

// Splits the triangle along the line where base and top meet. When all differences have one sign,
// just one index is written, so the object should be clear beforehand, as it is in AddPiece.
bool TCMVolumeData::CalcVolume(const TMakePolyline& ABase, const double* ATop) {
    if (ABase.Count() != 3)
        return false;
    // Plan area from differences: exact far from the survey origin too.
    const double a = std::fabs(Cross2(ABase[0], ABase[1], ABase[2])) / 2;
    if (!(a >= kTiny))
        return false;
    double d[3];
    bool pos = false, neg = false;
    for (int i = 0; i < 3; ++i) {
        d[i] = ABase[i].dZ - ATop[i];
        // Corners that practically touch count as touching, so rounding noise cannot produce a
        // false sign change.
        if (std::fabs(d[i]) < kTiny)
            d[i] = 0;
        pos = pos || d[i] > 0;
        neg = neg || d[i] < 0;
    }
    if (!(std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) >= kTiny))
        return false;
    // Both signs occur, so one corner can be isolated on its side of the zero line. A zero corner
    // cannot serve as that corner, which is why it is swapped away. Only the differences move,
    // since area and volume depend on no corner order.
    if (pos && neg) {
        // The corner whose sign differs from the other two goes first.
        if (d[0] == 0) {
            std::swap(d[0], d[1]);
        } else if (d[1] * d[2] < 0) {
            if (d[0] * d[2] < 0 && d[0] * d[1] >= 0)
                std::swap(d[0], d[2]);
            else if (d[0] * d[2] >= 0)
                std::swap(d[0], d[1]);
        }
        // The zero line cuts the two sides at the lone corner in the ratios d0 / (d0 - d1) and d0
        // / (d0 - d2), and their product scales the area. With a = 6 and d = 1, -1, -1: q = 4, t =
        // 1.5, u = 0.5 and n = -2, so fill is 0.5, cut is |-2 - 0.5| = 2.5, and the net is again
        // -2. Neither factor of q is zero, as the other corners are zero or of opposite sign.
        const double q = std::fabs((d[0] - d[1]) * (d[0] - d[2]));
        const double t = a * d[0] * d[0] / q;
        const double u = (a / 3) * std::fabs(d[0] * d[0] * d[0]) / q;
        const double n = a * (d[0] + d[1] + d[2]) / 3;
        if (d[0] > 0) {
            Area[0] = t;
            Volume[0] = u;
            Area[1] = a - t;
            Volume[1] = std::fabs(n - u);
        } else {
            Area[1] = t;
            Volume[1] = u;
            Area[0] = a - t;
            Volume[0] = std::fabs(n + u);
        }
    } else {
        // No sign change: the body is a prism with sloping ends, so its volume is the area times
        // the mean difference. Corners with a difference of zero count in that mean.
        const double g = a * (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2])) / 3;
        const int k = pos ? 0 : 1;
        Area[k] = a;
        Volume[k] = g;
    }
    return true;
}

// ---------------------------------------------------------------------------

TCMVolumeSummary::TCMVolumeSummary() = default;
TCMVolumeSummary::~TCMVolumeSummary() = default;

void TCMVolumeSummary::Clear() {
    FBasePoly.Clear();
    FTopheight.clear();
    FTopPoly.Clear();
    FVolume.clear();
}

// AVolume must already be in the orientation wanted, because AIsSwapVolume exchanges just the
// heights here. Base, heights and volume each gain one entry per call, which keeps their indices
// in step. ATop needs one height for each point of ABase.
void TCMVolumeSummary::Add(const TCMVolumeData& AVolume, const TMakePolyline& ABase, const double* ATop,
                           bool AIsSwapVolume) {
    TCMVolumeData v;
    v.Assign(AVolume);
    FVolume.push_back(v);
    TMakePolyline& B = FBasePoly.Items(FBasePoly.Add());
    std::vector<double> top;
    for (int i = 0; i < ABase.Count(); ++i) {
        const TPointX& p = ABase[i];
        if (AIsSwapVolume) {
            B.Points().push_back(TPointX(p.dX, p.dY, ATop[i]));
            top.push_back(p.dZ);
        } else {
            B.Points().push_back(p);
            top.push_back(ATop[i]);
        }
    }
    FTopheight.push_back(std::move(top));
}

// ---------------------------------------------------------------------------

void TCMVolumeMeshTin::Clear() noexcept {
    FArea[0] = FArea[1] = FVolume[0] = FVolume[1] = 0;
    FUncovered = 0;
}

// The caller chooses the sums: the members for the simple route, local arrays for the prismoidal
// one. A rejected piece leaves V at zero, so adding it changes nothing, and it is not recorded.
bool TCMVolumeMeshTin::AddPiece(const TMakePolyline& T, const double* h, bool ASwap, double* AArea,
                                double* AVolume) {
    TCMVolumeData V;
    const bool ok = V.CalcVolume(T, h);
    if (ASwap)
        V.SwapVolume();
    for (int k = 0; k < 2; ++k) {
        AArea[k] += V.Area[k];
        AVolume[k] += V.Volume[k];
    }
    if (ok && PSummary)
        PSummary->Add(V, T, h, ASwap);
    return ok;
}

bool TCMVolumeMeshTin::CalcTinVolume(const TMakePolyline& T, const TCMHeightFunc& AGetHeight, bool ASwap) {
    if (T.Count() != 3)
        return false;
    double h[3];
    // One corner without a height sends the whole plan area to the uncovered total, even if the
    // other two corners have heights.
    for (int i = 0; i < 3; ++i)
        if (!AGetHeight(T[i], h[i])) {
            FUncovered += std::fabs(Cross2(T[0], T[1], T[2])) / 2;
            return false;
        }
    return AddPiece(T, h, ASwap, FArea, FVolume);
}

void TCMVolumeMeshTin::CalcBaseTIN(const TPolylineList& ATinList, double ABaseHeight) {
    CheckFinite(ATinList, "designed");
    const TCMHeightFunc get = [ABaseHeight](const TPointX&, double& z) {
        z = ABaseHeight;
        return true;
    };
    for (const TMakePolyline* T : ATinList.List())
        CalcTinVolume(*T, get, false);
}

void TCMVolumeMeshTin::CalcSimple(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList) {
    CheckFinite(ATinList, "designed");
    THalfEdgeTIN& tin = AGrdMesh.Tin();
    tin.BeginCalcHeight();
    try {
        const TCMHeightFunc get = [&tin](const TPointX& p, double& z) { return tin.CalcHeight(p, z); };
        for (const TMakePolyline* T : ATinList.List())
            CalcTinVolume(*T, get, false);
    } catch (...) {
        // BeginCalcHeight must be paired with EndCalcHeight on the failing path too, so the call
        // is repeated before the exception goes on.
        tin.EndCalcHeight();
        throw;
    }
    tin.EndCalcHeight();
}

// Builds both indexes and runs AProc on them while the designed tags are zero. The caller's own
// triangles are changed for that time, so the list must keep its count and order until the tags
// are put back by index, on success or on an exception.
void TCMVolumeMeshTin::CalcByBuket(const TPolylineList& AGrdList, const TPolylineList& ATinList,
                                   const std::function<void(TAOBuketBlocks&, TAOBuketBlocks&)>& AProc) {
    CheckFinite(AGrdList, "ground");
    CheckFinite(ATinList, "designed");
    TAOBuketBlocks G, D;
    std::vector<int32_t> tags;
    tags.reserve(static_cast<size_t>(ATinList.Count()));
    for (TMakePolyline* T : ATinList.List()) {
        tags.push_back(static_cast<int32_t>(T->Tag));
        T->Tag = 0;
    }
    auto Restore = [&] {
        for (int i = 0; i < ATinList.Count(); ++i)
            ATinList[i].Tag = tags[static_cast<size_t>(i)];
    };
    try {
        G.SetBuketSize(BuketSizeFor(AGrdList));
        D.SetBuketSize(BuketSizeFor(ATinList));
        G.AddList(AGrdList);
        D.AddList(ATinList);
        AProc(G, D);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}

void TCMVolumeMeshTin::CalcSimple(const TPolylineList& AGrdList, const TPolylineList& ATinList) {
    CalcByBuket(AGrdList, ATinList, [this](TAOBuketBlocks& G, TAOBuketBlocks& D) { CalcSimple(G, D); });
}

void TCMVolumeMeshTin::CalcPrismoidal(const TPolylineList& AGrdList, const TPolylineList& ATinList) {
    // The ground is reached through its own grid: its triangles' tags are
    // left as they are.
    CheckFinite(AGrdList, "ground");
    CheckFinite(ATinList, "designed");
    // The grid stores pointers into AGrdList, which therefore has to stay unchanged until
    // PrismoidalOn returns.
    const TGroundGrid grid(AGrdList);
    TAOBuketBlocks D;
    D.SetBuketSize(BuketSizeFor(ATinList));
    std::vector<int32_t> tags;
    tags.reserve(static_cast<size_t>(ATinList.Count()));
    for (TMakePolyline* T : ATinList.List())
        tags.push_back(static_cast<int32_t>(T->Tag));
    auto Restore = [&] {
        for (int i = 0; i < ATinList.Count(); ++i)
            ATinList[i].Tag = tags[static_cast<size_t>(i)];
    };
    try {
        D.AddList(ATinList);
        PrismoidalOn(&grid, D);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}

void TCMVolumeMeshTin::CalcPrismoidal(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList) {
    TPolylineList grd(true);
    AGrdMesh.Tin().GetTinListA(grd);
    CalcPrismoidal(grd, ATinList);
}

void TCMVolumeMeshTin::CalcSimple(TAOBuketBlocks& AGrdBuket, TAOBuketBlocks& ATinBuket) {
    std::vector<PAOBuketData_Rec> recs;
    const TCMHeightFunc get = [&](const TPointX& p, double& z) { return BuketHeight(AGrdBuket, p, z, recs); };
    // Visited in this call only: a second run on the same indexes counts
    // every triangle again.
    std::unordered_set<const void*> done;
    for (const auto& [key, block] : ATinBuket.Blocks())
        for (const TAOBuketData_Rec& r : block->List())
            if (done.insert(r.PtData).second)
                CalcTinVolume(*r.Poly(), get, false);
}

void TCMVolumeMeshTin::CalcPrismoidal(TAOBuketBlocks& AGrdBuket, TAOBuketBlocks& ATinBuket) {
    const TGroundGrid grid(AGrdBuket);
    PrismoidalOn(&grid, ATinBuket);
}

// Takes the grid as a plain pointer because TGroundGrid is local to this file and the class
// declaration cannot name it. AGrid must point to a TGroundGrid.
void TCMVolumeMeshTin::PrismoidalOn(const void* AGrid, TAOBuketBlocks& ATinBuket) {
    const TGroundGrid& grid = *static_cast<const TGroundGrid*>(AGrid);
    // This call's sums, cut first: the ground pieces are the base and the
    // design plane their top.
    double area[2] = {0, 0}, volume[2] = {0, 0};
    std::unordered_set<const void*> done;
    TClipPoly clip;
    std::vector<const TMakePolyline*> inside, holding, crossing;
    TMakePolyline piece;
    piece.Points().resize(3);
    std::vector<const TMakePolyline*> cand;
    for (const auto& [key, block] : ATinBuket.Blocks()) {
        for (const TAOBuketData_Rec& r : block->List()) {
            if (!done.insert(r.PtData).second)
                continue;
            const TMakePolyline& T = *r.Poly();
            if (T.Count() != 3)
                continue;
            const double aT = std::fabs(Cross2(T[0], T[1], T[2])) / 2;
            const TRectX tr = *r.PtRect;
            grid.Query(tr, cand);
            inside.clear();
            holding.clear();
            crossing.clear();
            for (const TMakePolyline* g : cand) {
                const TMakePolyline& G = *g;
                // The order of the tests matters: a ground triangle with the same outline as T
                // passes both and is filed under inside, which rules out the shortcut below.
                if (Holds(T, G))
                    inside.push_back(&G);
                else if (Holds(G, T))
                    holding.push_back(&G);
                else
                    crossing.push_back(&G);
            }
            if (PSummary)
                PSummary->TopPoly().Items(PSummary->TopPoly().Add()).Assign(T);
            // T lies wholly on one ground plane, so it needs no cutting. T is the base here and
            // the ground its top, hence the swap that brings the result into line with the clipped
            // pieces. If ground triangles do not overlap in plan, the crossing ones can at most
            // touch T and may be left out.
            if (holding.size() == 1 && inside.empty()) {
                const TMakePolyline& G = *holding[0];
                double h[3];
                for (int i = 0; i < 3; ++i)
                    h[i] = PlaneZ(G, T[i].dX, T[i].dY);
                AddPiece(T, h, true, area, volume);
                continue;
            }
            double covered = 0;
            for (const auto* list : {&inside, &holding, &crossing})
                for (const TMakePolyline* G : *list) {
                    ClipTriangle(*G, T, clip);
                    if (clip.n < 3)
                        continue;
                    covered += PolyArea(clip);
                    // The polygon is convex, so a fan from its first point covers it once. The
                    // pieces carry ground heights, and h holds the design plane above or below
                    // them.
                    for (int i = 1; i + 1 < clip.n; ++i) {
                        piece.Points()[0] = clip.P[0];
                        piece.Points()[1] = clip.P[i];
                        piece.Points()[2] = clip.P[i + 1];
                        double h[3];
                        for (int k = 0; k < 3; ++k)
                            h[k] = PlaneZ(T, piece[k].dX, piece[k].dY);
                        AddPiece(piece, h, false, area, volume);
                    }
                }
            const double open = aT - covered;
            // The threshold absorbs rounding from the clipping: with aT = 50 it is 5e-8, so 49
            // covered adds 1 to the uncovered area. Overlapping ground can make open negative,
            // which adds nothing.
            if (open > 1e-9 * std::max(1.0, aT))
                FUncovered += open;
        }
    }
    // Index 0 of the local sums means ground above design, which is cut, so the indices cross
    // over. Ground lying 2 above the design over an area of 10 gives volume[0] = 20, which is
    // added to FVolume[1].
    FArea[0] += area[1];
    FArea[1] += area[0];
    FVolume[0] += volume[1];
    FVolume[1] += volume[0];
}

} // namespace kel
