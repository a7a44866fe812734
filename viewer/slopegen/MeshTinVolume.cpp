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

constexpr double kTiny = 1e-10;

TPoint3 P3(const TPointX& p) {
    return {p.dX, p.dY, p.dZ};
}

double PlaneZ(const TMakePolyline& T, double x, double y) {
    return TriangleInterpolateZ(x, y, P3(T[0]), P3(T[1]), P3(T[2]));
}

// Twice the signed plan area of a, b, c.
double Cross2(const TPointX& a, const TPointX& b, const TPointX& c) {
    return (b.dX - a.dX) * (c.dY - a.dY) - (b.dY - a.dY) * (c.dX - a.dX);
}

void CheckFinite(const TPolylineList& L, const char* AWhat) {
    for (int i = 0; i < L.Count(); ++i)
        for (const TPointX& p : L[i].Points())
            if (!std::isfinite(p.dX) || !std::isfinite(p.dY) || !std::isfinite(p.dZ))
                throw EConvertError(std::string("earth volume: ") + AWhat + " triangle " + std::to_string(i) +
                                    " has a coordinate that is not a finite number");
}

// The plan part of the triangle G inside the triangle T (both three
// points), as a convex polygon whose points keep G's plane heights.
void ClipTriangle(const TMakePolyline& G, const TMakePolyline& T, std::vector<TPointX>& AOut) {
    TPointX t[3] = {T[0], T[1], T[2]};
    if (Cross2(t[0], t[1], t[2]) < 0)
        std::swap(t[1], t[2]);
    AOut.assign(G.Points().begin(), G.Points().begin() + 3);
    std::vector<TPointX> next;
    for (int e = 0; e < 3 && !AOut.empty(); ++e) {
        const TPointX& a = t[e];
        const TPointX& b = t[(e + 1) % 3];
        next.clear();
        const size_t n = AOut.size();
        for (size_t i = 0; i < n; ++i) {
            const TPointX& p = AOut[i];
            const TPointX& q = AOut[(i + 1) % n];
            const double sp = Cross2(a, b, p), sq = Cross2(a, b, q);
            if (sp >= 0)
                next.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double f = sp / (sp - sq);
                next.push_back(
                    TPointX(p.dX + (q.dX - p.dX) * f, p.dY + (q.dY - p.dY) * f, p.dZ + (q.dZ - p.dZ) * f));
            }
        }
        AOut.swap(next);
    }
}

double PolyArea(const std::vector<TPointX>& P) {
    double s = 0;
    for (size_t i = 1; i + 1 < P.size(); ++i)
        s += Cross2(P[0], P[i], P[i + 1]);
    return std::fabs(s) / 2;
}

// Every point of T lies in G (within a relative tolerance).
bool Holds(const TMakePolyline& G, const TMakePolyline& T) {
    const double a = Cross2(G[0], G[1], G[2]);
    if (a == 0)
        return false;
    const double tol = 1e-12 * std::fabs(a);
    for (int k = 0; k < 3; ++k)
        for (int e = 0; e < 3; ++e)
            if (Cross2(G[e], G[(e + 1) % 3], T[k]) * (a > 0 ? 1 : -1) < -tol)
                return false;
    return true;
}

// Ground height at P from the bucket index: the first triangle holding P,
// else the first on whose boundary P lies (a point on an edge that two
// triangles share is inside neither by the crossing count).
bool BuketHeight(TAOBuketBlocks& AGrd, const TPointX& P, double& AHeight,
                 std::vector<PAOBuketData_Rec>& ARecs) {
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
    const double s = n > 0 ? 2 * sum / n : 0;
    return s > 1e-3 && std::isfinite(s) ? s : 10.0;
}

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

void TCMVolumeData::SwapVolume() noexcept {
    std::swap(Area[0], Area[1]);
    std::swap(Volume[0], Volume[1]);
}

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
        if (std::fabs(d[i]) < kTiny)
            d[i] = 0;
        pos = pos || d[i] > 0;
        neg = neg || d[i] < 0;
    }
    if (!(std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) >= kTiny))
        return false;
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
        tin.EndCalcHeight();
        throw;
    }
    tin.EndCalcHeight();
}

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
    CalcByBuket(AGrdList, ATinList, [this](TAOBuketBlocks& G, TAOBuketBlocks& D) { CalcPrismoidal(G, D); });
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
    // This call's sums, cut first: the ground pieces are the base and the
    // design plane their top.
    double area[2] = {0, 0}, volume[2] = {0, 0};
    std::unordered_set<const void*> done;
    std::vector<PAOBuketData_Rec> recs;
    std::vector<TPointX> clip;
    std::vector<const TMakePolyline*> inside, holding, crossing;
    TMakePolyline piece;
    piece.Points().resize(3);
    std::vector<const TAOBuketData_Rec*> todo;
    for (const auto& [key, block] : ATinBuket.Blocks()) {
        // The cell's designed triangles not yet handled, and one ground
        // query around all of them: it holds every ground triangle meeting
        // any of them, each then tested by its rectangle.
        todo.clear();
        TRectX all{};
        for (const TAOBuketData_Rec& r : block->List()) {
            if (!done.insert(r.PtData).second)
                continue;
            const TRectX& q = *r.PtRect;
            if (todo.empty())
                all = q;
            all.dX1 = std::min(all.dX1, q.dX1), all.dY1 = std::min(all.dY1, q.dY1);
            all.dX2 = std::max(all.dX2, q.dX2), all.dY2 = std::max(all.dY2, q.dY2);
            todo.push_back(&r);
        }
        if (todo.empty())
            continue;
        AGrdBuket.GetRectToListBuket(all, recs, false);
        for (const TAOBuketData_Rec* rp : todo) {
            const TAOBuketData_Rec& r = *rp;
            const TMakePolyline& T = *r.Poly();
            if (T.Count() != 3)
                continue;
            const double aT = std::fabs(Cross2(T[0], T[1], T[2])) / 2;
            const TRectX tr = *r.PtRect;
            inside.clear();
            holding.clear();
            crossing.clear();
            for (PAOBuketData_Rec g : recs) {
                const TRectX& b = *g->PtRect;
                if (b.dX2 < tr.dX1 || b.dX1 > tr.dX2 || b.dY2 < tr.dY1 || b.dY1 > tr.dY2)
                    continue;
                const TMakePolyline& G = *g->Poly();
                if (G.Count() != 3)
                    continue;
                if (Holds(T, G))
                    inside.push_back(&G);
                else if (Holds(G, T))
                    holding.push_back(&G);
                else
                    crossing.push_back(&G);
            }
            if (PSummary)
                PSummary->TopPoly().Items(PSummary->TopPoly().Add()).Assign(T);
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
                    if (clip.size() < 3)
                        continue;
                    covered += PolyArea(clip);
                    for (size_t i = 1; i + 1 < clip.size(); ++i) {
                        piece.Points()[0] = clip[0];
                        piece.Points()[1] = clip[i];
                        piece.Points()[2] = clip[i + 1];
                        double h[3];
                        for (int k = 0; k < 3; ++k)
                            h[k] = PlaneZ(T, piece[k].dX, piece[k].dY);
                        AddPiece(piece, h, false, area, volume);
                    }
                }
            const double open = aT - covered;
            if (open > 1e-9 * std::max(1.0, aT))
                FUncovered += open;
        }
    }
    FArea[0] += area[1];
    FArea[1] += area[0];
    FVolume[0] += volume[1];
    FVolume[1] += volume[0];
}

} // namespace kel
