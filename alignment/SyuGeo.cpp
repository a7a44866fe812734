// Constructions on the alignment: feet of perpendiculars, the second point
// construction, points of a given tangent direction, the closest approach
// of two alignments and the nearest foot as an evaluated station.
#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/SyuGeo.h"
#include "alignment/internal/SyuWalk.h"
#include "alignment/internal/SyuXyd.h"
#include "platform/sys/CBoundary.h"

namespace kel::sorvan {

// Collects the station of each perpendicular foot from (px, py), given in the exchanged frame,
// piece by piece over the working range. The solver returns distances from the start of a piece,
// so w.x turns them into stations. out is emptied first and ends ascending; kNoData goes with an
// empty list. The IP line list relies on that order when it takes the first entry as the lowest
// foot.
std::int32_t Feet(bool offsetMode, const SyuView& a, const HeiView& h, const double* range, double px,
                  double py, std::vector<double>& out) {
    out.clear();
    if (!a.HasData())
        return kNoData;
    double lo, hi;
    WorkingRange(a, h, range, lo, hi);
    WalkPieces(a, h, lo, hi, [&](const WalkPiece& w) {
        double t1 = 0, t2 = 0;
        double l1 = w.mathPiece.l1, l2 = w.mathPiece.l2;
        std::int32_t rc = offsetMode ? nubGeo1zd(kMathAxis, px, py, &w.elem, &w.mathPiece, l1, l2, &t1, &t2)
                                     : nubGeo1xd(kMathAxis, px, py, &w.elem, l1, l2, &t1, &t2);
        if (rc == kOk) {
            out.push_back(w.x + t1);
            // A second distance equal to the first, or exactly 0.0, counts as no second foot. With
            // w.x = 100, results 12 and 0 give the single station 112, while 12 and 30 give 112
            // and 130.
            if (!(t1 == t2 || t2 == 0.0))
                out.push_back(w.x + t2);
        }
        return true;
    });
    // The merge expects ascending stations, so the sort has to come first. Two neighbouring pieces
    // can both report a foot at their common joint, which is why duplicates have to be merged.
    SortStations(out);
    MergeStations(out);
    return out.empty() ? kNoData : kOk;
}

// Collects the stations where the tangent has direction dir, at most one from each piece. dir goes
// to the solver unchanged, so it must already be in the convention of kMathAxis. As in Feet,
// kNoData means that out is empty.
std::int32_t Directions(const SyuView& a, const HeiView& h, const double* range, double dir, bool offsetMode,
                        std::vector<double>& out) {
    out.clear();
    if (!a.HasData())
        return kNoData;
    double lo, hi;
    WorkingRange(a, h, range, lo, hi);
    WalkPieces(a, h, lo, hi, [&](const WalkPiece& w) {
        double t = 0;
        double l1 = w.mathPiece.l1, l2 = w.mathPiece.l2;
        std::int32_t rc = offsetMode ? nubGeo3zd(kMathAxis, dir, &w.elem, &w.mathPiece, l1, l2, &t)
                                     : nubGeo3xd(kMathAxis, dir, &w.elem, l1, l2, &t);
        // The sign of the solver's distance is dropped, so a result of -8 on a piece starting at
        // 100 gives station 108.
        if (rc == kOk)
            out.push_back(w.x + std::fabs(t));
        return true;
    });
    SortStations(out);
    MergeStations(out);
    return out.empty() ? kNoData : kOk;
}

} // namespace kel::sorvan

using namespace kel;
using namespace kel::sorvan;

extern "C" {

// Any Mode but 0 measures to the offset line described by Block, 0 to the centre line. The status
// of Feet is not used: an empty list reaches CopyStations, whose code is returned. The factor 2
// given to StationRoom matches the two feet that Feet can add for a piece.
KEL_EXPORT std::int32_t orvGeo1(std::int32_t Mode, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double* Range,
                                double* Point, std::int32_t* Count, double* Stations) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Point || !Count || !Stations)
            return kNoData;
        std::vector<double> v;
        // The caller's point is X, Y in surveying order and the solvers want the exchanged frame,
        // so element 1 is loaded first: (100, 200) becomes px = 200, py = 100.
        Feet(Mode != 0, a, HeiView(Block), Range, LoadAt<double>(Point, 1), LoadAt<double>(Point, 0), v);
        return CopyStations(v, StationRoom(Syu, Block, 2), Count, Stations);
    });
}

// Same walk and same argument checks as orvGeo1, but with the second point solver, whose two
// results are both taken by magnitude.
KEL_EXPORT std::int32_t orvGeo2(std::int32_t Mode, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double* Range,
                                double* Point, std::int32_t* Count, double* Stations) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Point || !Count || !Stations)
            return kNoData;
        HeiView h(Block);
        double px = LoadAt<double>(Point, 1), py = LoadAt<double>(Point, 0);
        double lo, hi;
        WorkingRange(a, h, Range, lo, hi);
        std::vector<double> v;
        WalkPieces(a, h, lo, hi, [&](const WalkPiece& w) {
            double t1 = 0, t2 = 0;
            double l1 = w.mathPiece.l1, l2 = w.mathPiece.l2;
            std::int32_t rc = Mode != 0
                                  ? nubGeo2zd(kMathAxis, px, py, &w.elem, &w.mathPiece, l1, l2, &t1, &t2)
                                  : nubGeo2xd(kMathAxis, px, py, &w.elem, &w.mathPiece, l1, l2, &t1, &t2);
            if (rc == kOk) {
                // Both solutions are stored even when they coincide; removing the duplicate is
                // left to the merge after the walk.
                v.push_back(w.x + std::fabs(t1));
                v.push_back(w.x + std::fabs(t2));
            }
            return true;
        });
        SortStations(v);
        MergeStations(v);
        return CopyStations(v, StationRoom(Syu, Block, 2), Count, Stations);
    });
}

// Wraps Directions for the caller. Direction is no coordinate pair, so nothing is exchanged here,
// and the room factor is 1 because a piece adds at most one station.
KEL_EXPORT std::int32_t orvGeo3(std::int32_t Mode, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double* Range,
                                double Direction, std::int32_t* Count, double* Stations) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Count || !Stations)
            return kNoData;
        std::vector<double> v;
        Directions(a, HeiView(Block), Range, Direction, Mode != 0, v);
        return CopyStations(v, StationRoom(Syu, Block, 1), Count, Stations);
    });
}

// Tries each piece of A against each piece of B and keeps the pair with the smallest distance, so
// the work grows with the product of the two piece counts. Pairs for which the solver or the
// evaluation of a point fails are passed over.
KEL_EXPORT std::int32_t orvGeo4(std::int32_t Mode, TTeskSYU* SyuA, TTeskHEI_BLOCK* BlockA, double* RangeA,
                                TTeskSYU* SyuB, TTeskHEI_BLOCK* BlockB, double* RangeB, double* StaA,
                                double* StaB, double* Distance) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(SyuA), b(SyuB);
        if (!a.HasData() || !b.HasData() || !StaA || !StaB || !Distance)
            return kNoData;
        // Cleared before the row count check and the search, so a kNoData from either leaves
        // zeros. A null argument returns earlier and leaves the outputs untouched.
        StoreAt<double>(StaA, 0, 0.0);
        StoreAt<double>(StaB, 0, 0.0);
        StoreAt<double>(Distance, 0, 0.0);
        if (a.Count() < 2)
            return kNoData;
        HeiView ha(BlockA), hb(BlockB);
        double loA, hiA, loB, hiB;
        WorkingRange(a, ha, RangeA, loA, hiA);
        WorkingRange(b, hb, RangeB, loB, hiB);
        bool have = false;
        double bestA = 0, bestB = 0, bestD = 0;
        WalkPieces(a, ha, loA, hiA, [&](const WalkPiece& pa) {
            WalkPieces(b, hb, loB, hiB, [&](const WalkPiece& pb) {
                double ta = 0, tb = 0;
                const THEIKOUd &qa = pa.mathPiece, &qb = pb.mathPiece;
                std::int32_t rc = Mode != 0 ? nubGeo4zd(kMathAxis, &pa.elem, &qa, qa.l1, qa.l2, &pb.elem, &qb,
                                                        qb.l1, qb.l2, &ta, &tb)
                                            : nubGeo4xd(kMathAxis, &pa.elem, &qa, qa.l1, qa.l2, &pb.elem, &qb,
                                                        qb.l1, qb.l2, &ta, &tb);
                if (rc != kOk)
                    return true;
                double xa, ya, sa, xb, yb, sb, dir, dist;
                // The points are evaluated at the distances as the solver returned them; the
                // magnitude is taken just for the stations stored below.
                if (nubSenkeiXYD2d(kMathAxis, &pa.elem, &pa.piece, ta, &xa, &ya, &sa) != kOk ||
                    nubSenkeiXYD2d(kMathAxis, &pb.elem, &pb.piece, tb, &xb, &yb, &sb) != kOk ||
                    nubDirectiond(kMathAxis, xa, ya, xb, yb, &dir, &dist) != kOk)
                    return true;
                // Strictly smaller, so the first pair found wins a tie: distances 5.0, 3.2 and 3.2
                // keep the second pair.
                if (!have || std::fabs(dist) < std::fabs(bestD)) {
                    have = true;
                    bestA = pa.x + std::fabs(ta);
                    bestB = pb.x + std::fabs(tb);
                    bestD = dist;
                }
                return true;
            });
            return true;
        });
        if (!have)
            return kNoData;
        StoreAt<double>(StaA, 0, bestA);
        StoreAt<double>(StaB, 0, bestB);
        StoreAt<double>(Distance, 0, bestD);
        return kOk;
    });
}

// Finds the feet on the centre line, picks the one nearest to the point and returns it as a fully
// evaluated station. The work is done in the exchanged frame, and the coordinates are turned back
// just before the record is copied out.
KEL_EXPORT std::int32_t orvGeo1x(TTeskSYU* Syu, double* Range, double* Point, TTeskXYD* Xyd) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Xyd)
            return kNoData;
        // Cleared ahead of the other checks, so a failed call leaves a zeroed record instead of
        // the caller's old values.
        std::memset(Xyd, 0, sizeof(TTeskXYD));
        SyuView a(Syu);
        if (!a.HasData() || !Point)
            return kNoData;
        // The point in the exchanged frame.
        double px = LoadAt<double>(Point, 1), py = LoadAt<double>(Point, 0);
        std::vector<double> feet; // every foot, however many
        std::int32_t rc = Feet(false, a, HeiView(nullptr), Range, px, py, feet);
        if (rc != kOk)
            return rc;
        int best = -1;
        double bestAcross = 0;
        for (std::size_t i = 0; i < feet.size(); ++i) {
            TTeskXYD r{};
            // A foot that cannot be evaluated is skipped and does not end the search.
            if (StationToXyd(a, nullptr, feet[i], r) != kOk)
                continue;
            double along = 0, across = 0;
            nubXY2Lcld(kMathAxis, r.xc, r.yc, r.sc, px, py, &along, &across);
            // At a foot the point lies square to the tangent, so the across value is its distance,
            // signed by side. Comparing magnitudes makes -4 win over 7.
            if (best < 0 || std::fabs(across) < std::fabs(bestAcross)) {
                best = int(i);
                bestAcross = across;
            }
        }
        if (best < 0)
            return kNoData;
        TTeskXYD r{};
        rc = StationToXyd(a, nullptr, feet[best], r);
        double along = 0, across = 0;
        nubXY2Lcld(kMathAxis, r.xx, r.yy, r.ss, px, py, &along, &across);
        // The signed distance of the point replaces the offset values of the record, so the caller
        // can tell the side as well as the distance.
        r.dd = across;
        r.dx = across;
        // The exchange must follow nubXY2Lcld, which needs the foot and the point in the same
        // frame.
        KEL_SWAP_FIELDS(r, TTeskXYD, xc, yc);
        KEL_SWAP_FIELDS(r, TTeskXYD, xx, yy);
        std::memcpy(Xyd, &r, sizeof r);
        return rc;
    });
}

} // extern "C"
