// The clipping grid (internal/ClipGrid.h): encoding onto the grid and
// decoding back, the encoder that lets several runs share one grid, and the
// split of self-crossing rings into simple pieces.
#include "engine/drawing/internal/ClipGrid.h"
#include "engine/drawing/internal/LargeBlocks.h"
#include "engine/drawing/internal/SideSweep.h"
#include "engine/drawing/internal/ZFiller.h"

#include <cmath>
#include <exception>

namespace kel {
namespace clipping {
namespace CL = ClipperLib;

namespace {
// Floor of (v - origin) * f onto the grid; false when it is not finite or
// beyond the grid range.
bool ToGrid(double v, int64_t origin, double f, int64_t& out) {
    const double g = std::floor((v - static_cast<double>(origin)) * f);
    if (!std::isfinite(g) || std::fabs(g) > static_cast<double>(kClipMaxCoord))
        return false;
    out = static_cast<int64_t>(g);
    return true;
}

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
// a self-crossing one (when split) is replaced by its simple pieces. A ring
// that is simple on the grid is kept as it is, whatever the test in plan
// says: points a few grid units apart count as touching there (its
// tolerance is an area, so the shorter the sides the wider it reaches), and
// the even-odd union of a simple ring is that ring again. Paths marked in
// simple are known to be simple on the grid.
template <class Paths, class ToPath64>
void DecodeInto(const Paths& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst,
                ToPath64 toPath64, const std::vector<uint8_t>* simple) {
    dst.Clear();
    for (size_t r = 0; r < src.size(); ++r) {
        const auto& path = src[r];
        if (path.size() < 2)
            continue;
        const int at = dst.Add();
        TMakePolyline& poly = dst[at];
        // SetCount's room, in a block advised for huge pages.
        ReserveLarge(poly.Points(), (path.size() + 15) & ~size_t{15});
        poly.SetCount(static_cast<int>(path.size()));
        for (size_t i = 0; i < path.size(); ++i) {
            const auto& p = path[i];
            poly.Points()[i] = {static_cast<double>(p.X) / g.f + static_cast<double>(g.ox),
                                static_cast<double>(p.Y) / g.f + static_cast<double>(g.oy),
                                withZ ? static_cast<double>(ZOf(p)) / g.f + static_cast<double>(g.oz) : 0.0};
        }
        TPaths64 pieces;
        if (split && poly.Count() > 2 && !(simple && (*simple)[r]) && !RingIsSimple(path)) {
            if (!IsSelfCrossingPolygon(poly) || !SplitPath(toPath64(path), pieces))
                continue;
            dst.Delete(at);
            for (const auto& piece : pieces) {
                if (piece.size() < 2)
                    continue;
                DecodeOne(piece, g, withZ, dst[dst.Add()]);
            }
        }
    }
}

} // namespace

double FactorOf(int keta) {
    return static_cast<double>(std::pow(10.0f, static_cast<float>(keta)));
}

// A whole-number origin coordinate; false when v cannot be one.
bool WholeOrigin(double v, int64_t& out) {
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kClipMaxCoord))
        return false;
    out = std::llround(v);
    return true;
}

bool GridAt(const TPointX& o, double f, TGrid& g) {
    g = TGrid{};
    g.f = f;
    return WholeOrigin(o.dX, g.ox) && WholeOrigin(o.dY, g.oy);
}

// The paths of dst are refilled in place (a dst kept from call to call
// keeps their blocks); on failure dst holds the paths done.
bool Encode(const std::vector<const TMakePolyline*>& src, const TGrid& g, bool zfill, TPaths64& dst) {
    dst.resize(src.size());
    for (size_t k = 0; k < src.size(); ++k) {
        TPath64& path = dst[k];
        path.clear();
        ReserveLarge(path, static_cast<size_t>(src[k]->Count()));
        for (const TPointX& q : src[k]->Points()) {
            TPoint64 v;
            if (!ToGrid(q.dX, g.ox, g.f, v.X) || !ToGrid(q.dY, g.oy, g.f, v.Y) ||
                (zfill && !ToGrid(std::isnan(q.dZ) ? 0.0 : q.dZ, g.oz, g.f, v.Z))) {
                dst.resize(k);
                return false;
            }
            path.push_back(v);
        }
    }
    return true;
}

// Onto the grid straight into the library's paths (no heights).
bool EncodeFlat(const std::vector<const TMakePolyline*>& src, const TGrid& g, CL::Paths& dst) {
    dst.resize(src.size());
    for (size_t k = 0; k < src.size(); ++k) {
        CL::Path& path = dst[k];
        path.clear();
        ReserveLarge(path, static_cast<size_t>(src[k]->Count()));
        for (const TPointX& q : src[k]->Points()) {
            int64_t x, y;
            if (!ToGrid(q.dX, g.ox, g.f, x) || !ToGrid(q.dY, g.oy, g.f, y))
                return false;
            path.emplace_back(x, y);
        }
    }
    return true;
}

// The paths without heights, refilled in place as Encode's.
void ToClipperInto(const TPaths64& paths, CL::Paths& out) {
    out.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        out[i].clear();
        ReserveLarge(out[i], paths[i].size());
        for (const auto& p : paths[i])
            out[i].emplace_back(p.X, p.Y);
    }
}

CL::Paths ToClipper(const TPaths64& paths) {
    CL::Paths out;
    ToClipperInto(paths, out);
    return out;
}

void Decode(const TPaths64& src, const TGrid& g, bool split, bool withZ, TPolylineList& dst,
            const std::vector<uint8_t>* simple) {
    DecodeInto(
        src, g, split, withZ, dst, [](const TPath64& p) -> const TPath64& { return p; }, simple);
}

// Without heights: the result of the clipping library decoded directly.
void Decode(const CL::Paths& src, const TGrid& g, bool split, TPolylineList& dst,
            const std::vector<uint8_t>* simple) {
    DecodeInto(
        src, g, split, false, dst,
        [](const CL::Path& p) {
            TPath64 out;
            out.reserve(p.size());
            for (const auto& q : p)
                out.push_back({q.X, q.Y, 0});
            return out;
        },
        simple);
}

} // namespace clipping

using namespace clipping;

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
    if (!FIsOrg) {
        const TMakePolyline* first = src.empty() ? nullptr : src.front();
        if (first && first->Count() > 0) {
            const TPointX& p = first->First();
            int64_t x, y, z = 0;
            if (!WholeOrigin(p.dX, x) || !WholeOrigin(p.dY, y) ||
                (!std::isnan(p.dZ) && !WholeOrigin(p.dZ, z))) {
                dst.clear();
                return false;
            }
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
    // The closed ring's points in a polyline kept a thread (the crossing
    // test reads the points only); let go after a ring of many points.
    thread_local TMakePolyline ring;
    std::vector<TPointX>& pts = ring.Points();
    pts.reserve(poly.Points().size() + 1);
    pts.assign(poly.Points().begin(), poly.Points().end());
    pts.push_back(poly.First());
    const bool crosses = ring.HasCrossPoint();
    if (pts.size() > kKeptPathPoints)
        ring.Clear();
    return crosses;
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

} // namespace kel
