#include "engine/drawing/KelClip.h"

#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace kel {

namespace {
namespace CL = ClipperLib;

double FactorOf(int keta) {
    return static_cast<double>(std::pow(10.0f, static_cast<float>(keta)));
}

// Floor of (v - origin) * f onto the grid; false when it is not finite or
// beyond the grid range.
bool ToGrid(double v, int64_t origin, double f, int64_t& out) {
    const double g = std::floor((v - static_cast<double>(origin)) * f);
    if (!std::isfinite(g) || std::fabs(g) > static_cast<double>(kClipMaxCoord))
        return false;
    out = static_cast<int64_t>(g);
    return true;
}

// A whole-number origin coordinate; false when v cannot be one.
bool WholeOrigin(double v, int64_t& out) {
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kClipMaxCoord))
        return false;
    out = std::llround(v);
    return true;
}

struct TGrid {
    int64_t ox = 0, oy = 0, oz = 0;
    double f = 1e6;
};

bool Encode(const std::vector<const TMakePolyline*>& src, const TGrid& g, bool zfill, TPaths64& dst) {
    dst.clear();
    dst.reserve(src.size());
    for (const TMakePolyline* p : src) {
        TPath64 path;
        path.reserve(static_cast<size_t>(p->Count()));
        for (const TPointX& q : p->Points()) {
            TPoint64 v;
            if (!ToGrid(q.dX, g.ox, g.f, v.X) || !ToGrid(q.dY, g.oy, g.f, v.Y))
                return false;
            if (zfill && !ToGrid(std::isnan(q.dZ) ? 0.0 : q.dZ, g.oz, g.f, v.Z))
                return false;
            path.push_back(v);
        }
        dst.push_back(std::move(path));
    }
    return true;
}

CL::Paths ToClipper(const TPaths64& paths) {
    CL::Paths out(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        out[i].reserve(paths[i].size());
        for (const auto& p : paths[i])
            out[i].emplace_back(p.X, p.Y);
    }
    return out;
}

CL::PolyFillType FillOf(TFillRule r) {
    switch (r) {
    case frEvenOdd:
        return CL::pftEvenOdd;
    case frPositive:
        return CL::pftPositive;
    case frNegative:
        return CL::pftNegative;
    default:
        return CL::pftNonZero;
    }
}

CL::ClipType TypeOf(TClipType t) {
    switch (t) {
    case ctUnion:
        return CL::ctUnion;
    case ctDifference:
        return CL::ctDifference;
    case ctXor:
        return CL::ctXor;
    default:
        return CL::ctIntersection;
    }
}

// Heights of the result vertices: an input vertex keeps its own; a new
// vertex takes it from the subject and clip edges through it.
class TZFiller {
public:
    TZFiller(const TPaths64& subj, bool subjClosed, const TPaths64& clip, TCalcZFill mode)
        : FSubj(subj), FClip(clip), FSubjClosed(subjClosed), FMode(mode) {
        if (mode == czNone)
            return; // no heights: the vertex table is never read
        for (const auto& path : clip)
            for (const auto& p : path)
                FVertexZ[{p.X, p.Y}] = p.Z;
        for (const auto& path : subj) // the subject's height wins at shared places
            for (const auto& p : path)
                FVertexZ[{p.X, p.Y}] = p.Z;
    }

    TPaths64 Fill(const CL::Paths& sol) const {
        TPaths64 out(sol.size());
        for (size_t i = 0; i < sol.size(); ++i) {
            out[i].reserve(sol[i].size());
            for (const auto& q : sol[i])
                out[i].push_back(FMode == czNone ? TPoint64{q.X, q.Y, 0} : ZAt(q.X, q.Y));
        }
        return out;
    }

private:
    struct Edge {
        TPoint64 a, b;
    };

    static bool OnEdge(const TPoint64& a, const TPoint64& b, int64_t x, int64_t y) {
        // Result vertices are rounded to the grid: one unit of slack.
        const double minx = static_cast<double>(std::min(a.X, b.X)) - 1,
                     maxx = static_cast<double>(std::max(a.X, b.X)) + 1;
        const double miny = static_cast<double>(std::min(a.Y, b.Y)) - 1,
                     maxy = static_cast<double>(std::max(a.Y, b.Y)) + 1;
        const double px = static_cast<double>(x), py = static_cast<double>(y);
        if (px < minx || px > maxx || py < miny || py > maxy)
            return false;
        const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
        const double len = std::hypot(dx, dy);
        if (len == 0)
            return std::hypot(px - static_cast<double>(a.X), py - static_cast<double>(a.Y)) <= 1.0;
        const double cross = dx * (py - static_cast<double>(a.Y)) - dy * (px - static_cast<double>(a.X));
        return std::fabs(cross) / len <= 1.0;
    }

    static bool FindEdge(const TPaths64& paths, bool closed, int64_t x, int64_t y, Edge& e,
                         const Edge* other) {
        for (const auto& path : paths) {
            const size_t n = path.size();
            const size_t edges = closed ? n : (n > 0 ? n - 1 : 0);
            for (size_t i = 0; i < edges; ++i) {
                const TPoint64& a = path[i];
                const TPoint64& b = path[(i + 1) % n];
                if (other && other->a == a && other->b == b)
                    continue;
                if (OnEdge(a, b, x, y)) {
                    e = {a, b};
                    return true;
                }
            }
        }
        return false;
    }

    TPoint64 ZAt(int64_t x, int64_t y) const {
        auto it = FVertexZ.find({x, y});
        if (it != FVertexZ.end())
            return {x, y, it->second};
        const TPoint64 p{x, y, 0};
        Edge e1{}, e2{};
        bool has1 = FindEdge(FSubj, FSubjClosed, x, y, e1, nullptr);
        bool has2 = FindEdge(FClip, true, x, y, e2, nullptr);
        if (has1 && !has2)
            has2 = FindEdge(FSubj, FSubjClosed, x, y, e2, &e1);
        if (!has1 && has2) {
            e1 = e2;
            has1 = true;
            has2 = FindEdge(FClip, true, x, y, e2, &e1);
        }
        if (!has1)
            return p;
        const int64_t z1 = TCKelClip::InterpolateZ(e1.a, e1.b, p);
        if (FMode == czPoly) {
            if (e1.a.Z == 0 && e1.b.Z == 0 && has2)
                return {x, y, TCKelClip::InterpolateZ(e2.a, e2.b, p)};
            return {x, y, z1};
        }
        if (!has2)
            return {x, y, z1};
        const int64_t z2 = TCKelClip::InterpolateZ(e2.a, e2.b, p);
        return {x, y,
                static_cast<int64_t>(
                    std::trunc(static_cast<double>(z1) + (static_cast<double>(z2 - z1)) / 2 + 0.5))};
    }

    const TPaths64& FSubj;
    const TPaths64& FClip;
    bool FSubjClosed;
    TCalcZFill FMode;
    std::map<std::pair<int64_t, int64_t>, int64_t> FVertexZ;
};

int64_t ZOf(const TPoint64& p) {
    return p.Z;
}
int64_t ZOf(const CL::IntPoint&) {
    return 0;
}

void DecodeOne(const TPath64& path, const TGrid& g, bool withZ, TMakePolyline& out) {
    out.Clear();
    out.SetCount(static_cast<int>(path.size()));
    for (size_t i = 0; i < path.size(); ++i) {
        const auto& p = path[i];
        out.Points()[i] = {static_cast<double>(p.X) / g.f + static_cast<double>(g.ox),
                           static_cast<double>(p.Y) / g.f + static_cast<double>(g.oy),
                           withZ ? static_cast<double>(p.Z) / g.f + static_cast<double>(g.oz) : 0.0};
    }
}

// The simple pieces of the path's even-odd union with itself.
bool SplitPath(const TPath64& path, TPaths64& pieces) {
    try {
        CL::Clipper c(CL::ioPreserveCollinear);
        TPaths64 one{path};
        c.AddPaths(ToClipper(one), CL::ptSubject, true);
        CL::Paths sol;
        if (!c.Execute(CL::ctUnion, sol, CL::pftEvenOdd, CL::pftEvenOdd))
            return false;
        pieces = TZFiller(one, true, {}, czPoly).Fill(sol);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Each path of two points or more decoded straight into its place in dst;
// a self-crossing one (when split) is replaced by its simple pieces.
template <class Paths, class ToPath64>
void DecodeInto(const Paths& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst,
                ToPath64 toPath64) {
    dst.Clear();
    for (const auto& path : src) {
        if (path.size() < 2)
            continue;
        const int at = dst.Add();
        TMakePolyline& poly = dst[at];
        poly.SetCount(static_cast<int>(path.size()));
        for (size_t i = 0; i < path.size(); ++i) {
            const auto& p = path[i];
            poly.Points()[i] = {static_cast<double>(p.X) / g.f + static_cast<double>(g.ox),
                                static_cast<double>(p.Y) / g.f + static_cast<double>(g.oy),
                                withZ ? static_cast<double>(ZOf(p)) / g.f + static_cast<double>(g.oz) : 0.0};
        }
        TPaths64 pieces;
        if (split && poly.Count() > 2 && IsSelfCrossingPolygon(poly) && SplitPath(toPath64(path), pieces)) {
            dst.Delete(at);
            for (const auto& piece : pieces) {
                if (piece.size() < 2)
                    continue;
                DecodeOne(piece, g, withZ, dst[dst.Add()]);
            }
        }
    }
}

void Decode(const TPaths64& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst) {
    DecodeInto(src, g, split, withZ, dst, [](const TPath64& p) -> const TPath64& { return p; });
}

// Without heights: the result of the clipping library decoded directly.
void Decode(const CL::Paths& src, const TGrid& g, bool split, TPolylineList& dst) {
    DecodeInto(src, g, split, false, dst, [](const CL::Path& p) {
        TPath64 out;
        out.reserve(p.size());
        for (const auto& q : p)
            out.push_back({q.X, q.Y, 0});
        return out;
    });
}

// Onto the grid straight into the library's paths (no heights).
bool EncodeFlat(const std::vector<const TMakePolyline*>& src, const TGrid& g, CL::Paths& dst) {
    dst.clear();
    dst.resize(src.size());
    for (size_t k = 0; k < src.size(); ++k) {
        CL::Path& path = dst[k];
        path.reserve(static_cast<size_t>(src[k]->Count()));
        for (const TPointX& q : src[k]->Points()) {
            int64_t x, y;
            if (!ToGrid(q.dX, g.ox, g.f, x) || !ToGrid(q.dY, g.oy, g.f, y))
                return false;
            path.emplace_back(x, y);
        }
    }
    return true;
}
// One run of the library: closed or open subjects against closed clips;
// false when it fails or throws.
bool RunLibrary(const CL::Paths& subj, bool subjClosed, const CL::Paths& clip, TClipType type, TFillRule fill,
                CL::Paths& sol) {
    sol.clear();
    try {
        CL::Clipper c(CL::ioPreserveCollinear);
        for (const auto& path : subj)
            c.AddPath(path, CL::ptSubject, subjClosed);
        for (const auto& path : clip)
            c.AddPath(path, CL::ptClip, true);
        if (subjClosed)
            return c.Execute(TypeOf(type), sol, FillOf(fill), FillOf(fill));
        CL::PolyTree tree;
        if (!c.Execute(TypeOf(type), tree, FillOf(fill), FillOf(fill)))
            return false;
        CL::OpenPathsFromPolyTree(tree, sol);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
// One overlay of a subject ring and a clip ring on the grid through GEOS
// (OverlayNG), its rings rounded back onto the grid: outer rings
// counter-clockwise, holes clockwise, as the clipping library hands them
// out. False (sol empty) when GEOS cannot take the rings or fails.
bool RunOverlay(const CL::Path& subj, const CL::Path& clip, TClipType type, CL::Paths& sol) {
    sol.clear();
    struct TContext {
        GEOSContextHandle_t h = GEOS_init_r();
        std::vector<GEOSGeometry*> owned;
        ~TContext() {
            for (GEOSGeometry* g : owned)
                GEOSGeom_destroy_r(h, g);
            GEOS_finish_r(h);
        }
        GEOSGeometry* Own(GEOSGeometry* g) {
            if (g)
                owned.push_back(g);
            return g;
        }
        GEOSGeometry* Polygon(const CL::Path& p) {
            const unsigned n = static_cast<unsigned>(p.size());
            GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, n + 1, 2);
            if (!s)
                return nullptr;
            for (unsigned k = 0; k <= n; ++k)
                GEOSCoordSeq_setXY_r(h, s, k, static_cast<double>(p[k % n].X),
                                     static_cast<double>(p[k % n].Y));
            GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, s);
            return ring ? Own(GEOSGeom_createPolygon_r(h, ring, nullptr, 0)) : nullptr;
        }
    } c;
    if (!c.h)
        return false;
    GEOSGeometry* a = c.Polygon(subj);
    GEOSGeometry* b = c.Polygon(clip);
    if (!a || !b || GEOSisSimple_r(c.h, GEOSGetExteriorRing_r(c.h, a)) != 1 ||
        GEOSisSimple_r(c.h, GEOSGetExteriorRing_r(c.h, b)) != 1)
        return false;
    GEOSGeometry* r = c.Own(type == ctIntersection ? GEOSIntersection_r(c.h, a, b)
                            : type == ctUnion      ? GEOSUnion_r(c.h, a, b)
                                                   : GEOSDifference_r(c.h, a, b));
    if (!r)
        return false;
    auto addRing = [&](const GEOSGeometry* ring, bool outer) {
        const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(c.h, ring);
        unsigned n = 0;
        if (!s || !GEOSCoordSeq_getSize_r(c.h, s, &n) || n < 4)
            return;
        CL::Path path;
        path.reserve(n - 1);
        for (unsigned k = 0; k + 1 < n; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(c.h, s, k, &x, &y);
            const CL::IntPoint q(static_cast<CL::cInt>(std::llround(x)),
                                 static_cast<CL::cInt>(std::llround(y)));
            if (path.empty() || !(path.back() == q))
                path.push_back(q);
        }
        while (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() < 3)
            return;
        if (CL::Orientation(path) != outer)
            std::reverse(path.begin(), path.end());
        sol.push_back(std::move(path));
    };
    const int parts = GEOSGetNumGeometries_r(c.h, r);
    for (int i = 0; i < parts; ++i) {
        const GEOSGeometry* g = GEOSGetGeometryN_r(c.h, r, i);
        if (GEOSGeomTypeId_r(c.h, g) != GEOS_POLYGON)
            continue;
        addRing(GEOSGetExteriorRing_r(c.h, g), true);
        const int holes = GEOSGetNumInteriorRings_r(c.h, g);
        for (int k = 0; k < holes; ++k)
            addRing(GEOSGetInteriorRingN_r(c.h, g, k), false);
    }
    return true;
}
} // namespace

// --- encoder -------------------------------------------------------------------

void TCMClipEncod::SetKeta(int keta) {
    FKeta = keta;
    Fact = FactorOf(keta);
}

void TCMClipEncod::SetOrg(int64_t mvX, int64_t mvY, int64_t mvZ) {
    MvX = mvX;
    MvY = mvY;
    MvZ = mvZ;
    FIsOrg = true;
}

bool TCMClipEncod::Poly2Path(const std::vector<const TMakePolyline*>& src, TPaths64& dst, bool isZFill) {
    dst.clear();
    if (!FIsOrg) {
        const TMakePolyline* first = src.empty() ? nullptr : src.front();
        if (first && first->Count() > 0) {
            const TPointX& p = first->First();
            int64_t x, y, z = 0;
            if (!WholeOrigin(p.dX, x) || !WholeOrigin(p.dY, y))
                return false;
            if (!std::isnan(p.dZ) && !WholeOrigin(p.dZ, z))
                return false;
            SetOrg(x, y, z);
        }
    }
    if (!Encode(src, {MvX, MvY, MvZ, Fact}, isZFill, dst)) {
        dst.clear();
        return false;
    }
    return true;
}

bool TCMClipEncod::Poly2Path(const TMakePolyline& src, TPaths64& dst, bool isZFill) {
    return Poly2Path(std::vector<const TMakePolyline*>{&src}, dst, isZFill);
}

void TCMClipEncod::Path2Poly(const TPaths64& src, TPolylineList& dst, bool withZ) const {
    Decode(src, {MvX, MvY, MvZ, Fact}, IsCrossSplit, withZ, dst);
}

bool IsSelfCrossingPolygon(const TMakePolyline& poly) {
    if (poly.Count() < 3)
        return false;
    TMakePolyline ring(poly);
    ring.CheckMode = mdpNone;
    ring.AddPoint(ring.First());
    return ring.HasCrossPoint();
}

bool SplitCrossPolygon(TCMClipEncod& encode, const TMakePolyline& poly, TPolylineList& list) {
    TPaths64 paths, pieces;
    if (!encode.Poly2Path(poly, paths, false) || paths.empty())
        return false;
    if (!SplitPath(paths[0], pieces))
        return false;
    TPolylineList tmp;
    Decode(pieces, {encode.MvX, encode.MvY, encode.MvZ, encode.Fact}, false, false, tmp);
    list.AddLines(&tmp);
    return true;
}

// --- facade --------------------------------------------------------------------

TCKelClip::TCKelClip(bool ownsObjects) : FOwnsObjects(ownsObjects) {}

TCKelClip TCKelClip::CreatePoly(bool ownsObjects, bool) {
    TCKelClip c(ownsObjects);
    c.FIsPolygon = false;
    return c;
}

TCKelClip::TCKelClip(TCKelClip&& o) noexcept
    : Keta(o.Keta), ClipType(o.ClipType), FillType(o.FillType), CalcZFill(o.CalcZFill),
      FOwnsObjects(o.FOwnsObjects), FIsPolygon(o.FIsPolygon), FIsCrossSplit(o.FIsCrossSplit), FFact(o.FFact),
      FPolyList(std::move(o.FPolyList)), FClipList(std::move(o.FClipList)) {
    o.FPolyList.clear();
    o.FClipList.clear();
}

TCKelClip::~TCKelClip() {
    Clear();
}

void TCKelClip::ClearList(std::vector<const TMakePolyline*>& list) {
    if (FOwnsObjects)
        for (auto* p : list)
            delete p;
    list.clear();
}

void TCKelClip::Clear() {
    ClearPoly();
    ClearClip();
}
void TCKelClip::ClearPoly() {
    ClearList(FPolyList);
}
void TCKelClip::ClearClip() {
    ClearList(FClipList);
}

void TCKelClip::Add(std::vector<const TMakePolyline*>& list, const TMakePolyline& poly) {
    if (!FOwnsObjects) {
        list.push_back(&poly);
        return;
    }
    auto c = std::make_unique<TMakePolyline>();
    c->Assign(poly);
    list.push_back(c.get());
    c.release();
}

void TCKelClip::AddPoly(const TMakePolyline& poly) {
    Add(FPolyList, poly);
}
void TCKelClip::AddPoly(const TPolylineList& list) {
    for (int i = 0; i < list.Count(); ++i)
        Add(FPolyList, list[i]);
}
void TCKelClip::AddClip(const TMakePolyline& poly) {
    Add(FClipList, poly);
}
void TCKelClip::AddClip(const TPolylineList& list) {
    for (int i = 0; i < list.Count(); ++i)
        Add(FClipList, list[i]);
}

int64_t TCKelClip::InterpolateZ(const TPoint64& a, const TPoint64& b, const TPoint64& p) {
    const double az = static_cast<double>(a.Z), bz = static_cast<double>(b.Z);
    const double dab = std::fabs(static_cast<double>(a.X - b.X)) + std::fabs(static_cast<double>(a.Y - b.Y));
    const double dap = std::fabs(static_cast<double>(a.X - p.X)) + std::fabs(static_cast<double>(a.Y - p.Y));
    if (dab == 0)
        return static_cast<int64_t>(std::trunc(az + (bz - az) / 2 + 0.5));
    if (dap == 0)
        return a.Z;
    if (dap == dab)
        return b.Z;
    return static_cast<int64_t>(std::trunc(az + (bz - az) / dab * dap + 0.5));
}

bool TCKelClip::Execute(TCMClipEncod* encode, TPolylineList& list) {
    if (FPolyList.empty())
        return true;
    std::vector<const TMakePolyline*> subjects;
    for (auto* p : FPolyList)
        if (p->Count() > 0)
            subjects.push_back(p);
    list.Clear();
    if (subjects.empty() || ClipType == ctNoClip)
        return true;
    const bool zSubj = CalcZFill == czPoly || CalcZFill == czDiv, zClip = CalcZFill == czDiv;
    TPaths64 subj, clip;
    TGrid grid;
    if (encode) {
        if (!encode->Poly2Path(subjects, subj, zSubj) || !encode->Poly2Path(FClipList, clip, zClip))
            return false;
    } else {
        FFact = FactorOf(Keta);
        grid.f = FFact;
        const TPointX& o = subjects.front()->First();
        if (!WholeOrigin(o.dX, grid.ox) || !WholeOrigin(o.dY, grid.oy))
            return false;
        if (CalcZFill != czNone &&
            (!Encode(subjects, grid, zSubj, subj) || !Encode(FClipList, grid, zClip, clip)))
            return false;
    }
    // Without heights the grid paths go to the library and back untouched.
    const bool flat = !encode && CalcZFill == czNone;
    CL::Paths csubj, cclip, sol;
    if (flat) {
        if (!EncodeFlat(subjects, grid, csubj) || !EncodeFlat(FClipList, grid, cclip))
            return false;
    } else {
        csubj = ToClipper(subj);
        cclip = ToClipper(clip);
    }
    const bool overlay = flat && !KeepCollinear && FIsPolygon && csubj.size() == 1 && cclip.size() == 1 &&
                         csubj[0].size() >= 3 && cclip[0].size() >= 3 &&
                         (ClipType == ctIntersection || ClipType == ctUnion || ClipType == ctDifference) &&
                         (FillType == frNonZero || FillType == frEvenOdd);
    if (!(overlay && RunOverlay(csubj[0], cclip[0], ClipType, sol)) &&
        !RunLibrary(csubj, FIsPolygon, cclip, ClipType, FillType, sol))
        return false;
    if (flat) {
        Decode(sol, grid, IsCrossSplit(), list);
        return true;
    }
    TPaths64 result;
    try {
        result = TZFiller(subj, FIsPolygon, clip, CalcZFill).Fill(sol);
    } catch (const std::exception&) {
        return false;
    }
    const bool withZ = CalcZFill != czNone;
    if (encode)
        encode->Path2Poly(result, list, withZ);
    else
        Decode(result, grid, IsCrossSplit(), withZ, list);
    return true;
}

bool TCKelClip::OffsetMiter(TPolylineList& dst, const TMakePolyline& src, double aOffset, bool isClosed,
                            double miterLimit) {
    dst.Clear();
    if (src.Count() == 0)
        return true;
    FFact = FactorOf(Keta);
    TGrid grid;
    grid.f = FFact;
    if (!WholeOrigin(src.First().dX, grid.ox) || !WholeOrigin(src.First().dY, grid.oy))
        return false;
    TPaths64 paths;
    if (!Encode({&src}, grid, false, paths))
        return false;
    const double delta = aOffset * FFact;
    if (!std::isfinite(delta))
        return false;
    TPaths64 result;
    try {
        CL::ClipperOffset co(miterLimit, 0);
        co.AddPaths(ToClipper(paths), CL::jtMiter, isClosed ? CL::etClosedPolygon : CL::etOpenButt);
        CL::Paths sol;
        co.Execute(sol, delta);
        result = TZFiller(paths, isClosed, {}, czNone).Fill(sol);
    } catch (const std::exception&) {
        return false;
    }
    Decode(result, grid, IsCrossSplit(), false, dst);
    return true;
}

} // namespace kel
