// The runs through the polygon library and GEOS (internal/ClipLibraries.h).
#include "engine/drawing/internal/ClipLibraries.h"
#include "engine/drawing/internal/SideSweep.h"

#include <geos_c.h>

#include <cmath>
#include <cstddef>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

namespace kel::clipping {
namespace CL = ClipperLib;

namespace {
// The library's fill rule and operation, by the facade's enum order; any
// other value is the non-zero rule, an intersection.
CL::PolyFillType FillOf(TFillRule r) {
    // The order of this table has to follow the values of TFillRule, since the value itself is the
    // index.
    constexpr CL::PolyFillType kFill[] = {CL::pftEvenOdd, CL::pftNonZero, CL::pftPositive, CL::pftNegative};
    // A negative value turns into a very large index here, so the one bound check below catches it
    // too.
    const auto k = static_cast<size_t>(r);
    return k < std::size(kFill) ? kFill[k] : CL::pftNonZero;
}
CL::ClipType TypeOf(TClipType t) {
    // Values 0 and 1 both give the intersection; 2 is the union, 3 the difference and 4 the xor.
    constexpr CL::ClipType kType[] = {CL::ctIntersection, CL::ctIntersection, CL::ctUnion, CL::ctDifference,
                                      CL::ctXor};
    const auto k = static_cast<size_t>(t);
    return k < std::size(kType) ? kType[k] : CL::ctIntersection;
}
} // namespace

// Clips with one Clipper kept per thread, so calls on different threads share no state. A
// std::exception from the library ends here as false. Clip paths are added as closed whatever
// subjClosed says.
bool RunLibrary(const CL::Paths& subj, bool subjClosed, const CL::Paths& clip, TClipType type, TFillRule fill,
                CL::Paths& sol) {
    thread_local std::unique_ptr<CL::Clipper> kept;
    sol.clear();
    try {
        if (!kept)
            kept = std::make_unique<CL::Clipper>(CL::ioPreserveCollinear);
        CL::Clipper& c = *kept;
        c.Clear();
        // Empties the clipper on each way out, so no paths are held between calls. On a throw it
        // runs before the handler below, while the clipper still exists.
        struct TEmpty {
            CL::Clipper& C;
            ~TEmpty() { C.Clear(); }
        } empty{c};
        for (const auto& path : subj)
            c.AddPath(path, CL::ptSubject, subjClosed);
        for (const auto& path : clip)
            c.AddPath(path, CL::ptClip, true);
        if (subjClosed)
            return c.Execute(TypeOf(type), sol, FillOf(fill), FillOf(fill));
        // Clipper accepts open subjects only with a PolyTree as the result; Execute into Paths
        // would throw for them.
        CL::PolyTree tree;
        if (!c.Execute(TypeOf(type), tree, FillOf(fill), FillOf(fill)))
            return false;
        CL::OpenPathsFromPolyTree(tree, sol);
        return true;
    } catch (const std::exception&) {
        // A throw may leave the clipper half filled, so it is dropped and the next call on this
        // thread builds a new one.
        kept.reset();
        return false;
    }
}

// Overlays two rings through GEOS. On false, sol is empty, because rings are added only once the
// overlay has succeeded.
bool RunOverlay(const CL::Path& subj, const CL::Path& clip, TClipType type, CL::Paths& sol) {
    sol.clear();
    struct TContext {
        GEOSContextHandle_t h = GEOS_init_r();
        std::vector<GEOSGeometry*> owned;
        // Geometries are destroyed through the handle, so the handle has to be finished last.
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
            // GEOS wants a closed ring: k % n comes back to point 0 at k = n, so 4 points give 5
            // coordinates.
            for (unsigned k = 0; k <= n; ++k)
                GEOSCoordSeq_setXY_r(h, s, k, static_cast<double>(p[k % n].X),
                                     static_cast<double>(p[k % n].Y));
            // The ring takes over the sequence and the polygon the ring, so only the polygon is
            // registered; registering the ring as well would free it twice.
            GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, s);
            return ring ? Own(GEOSGeom_createPolygon_r(h, ring, nullptr, 0)) : nullptr;
        }
    } c;
    if (!c.h)
        return false;
    // Rings that are not simple are left to the clipping library.
    if (!RingIsSimple(subj) || !RingIsSimple(clip))
        return false;
    GEOSGeometry* a = c.Polygon(subj);
    GEOSGeometry* b = c.Polygon(clip);
    if (!a || !b)
        return false;
    GEOSGeometry* r = c.Own(type == ctIntersection ? GEOSIntersection_r(c.h, a, b)
                            : type == ctUnion      ? GEOSUnion_r(c.h, a, b)
                                                   : GEOSDifference_r(c.h, a, b));
    if (!r)
        return false;
    auto addRing = [&](const GEOSGeometry* ring, bool outer) {
        const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(c.h, ring);
        unsigned n = 0;
        // A closed triangle already has 4 coordinates, the first one repeated, so a shorter ring
        // encloses nothing.
        if (!s || !GEOSCoordSeq_getSize_r(c.h, s, &n) || n < 4)
            return;
        CL::Path path;
        path.reserve(n - 1);
        for (unsigned k = 0; k + 1 < n; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(c.h, s, k, &x, &y);
            const CL::IntPoint q(static_cast<CL::cInt>(std::llround(x)),
                                 static_cast<CL::cInt>(std::llround(y)));
            // Rounding can make neighbours equal: (9.8, 5) and (10.2, 5) both become (10, 5), and
            // one is kept.
            if (path.empty() || !(path.back() == q))
                path.push_back(q);
        }
        // The same merging across the seam, where the last points may have rounded onto the first.
        while (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() < 3)
            return;
        // Clipper's convention: Orientation is true for outer rings and false for holes.
        if (CL::Orientation(path) != outer)
            std::reverse(path.begin(), path.end());
        sol.push_back(std::move(path));
    };
    const int parts = GEOSGetNumGeometries_r(c.h, r);
    for (int i = 0; i < parts; ++i) {
        const GEOSGeometry* g = GEOSGetGeometryN_r(c.h, r, i);
        // Squares that share just an edge intersect in a line; such parts have no area and add
        // nothing to sol.
        if (GEOSGeomTypeId_r(c.h, g) != GEOS_POLYGON)
            continue;
        addRing(GEOSGetExteriorRing_r(c.h, g), true);
        const int holes = GEOSGetNumInteriorRings_r(c.h, g);
        for (int k = 0; k < holes; ++k)
            addRing(GEOSGetInteriorRingN_r(c.h, g, k), false);
    }
    return true;
}

} // namespace kel::clipping
