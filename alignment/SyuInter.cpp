// The element record, and the crossings of the alignment (or one of its
// offset lines) with a straight line, a circle and another alignment.
#include <cmath>

#include "alignment/Sorvan.h"
#include "alignment/internal/SyuWalk.h"
#include "platform/sys/CBoundary.h"

namespace kel::sorvan {

namespace {

// Slack at both ends of a piece in orvSyuLine and orvInter. Without it, rounding could push a
// crossing at a joint just outside both neighbours: on a piece from 0 to 50, a result of
// 50.0000000005 still counts.
constexpr double kPosTol = 1e-9;

// Compares exactly, without tolerance, so a difference in the last digit makes two alignments
// distinct. The stations of the rows are not compared: alignments that differ in stationing alone
// count as the same.
bool SameAlignment(const SyuView& a, const SyuView& b) {
    if (a.Curve() != b.Curve() || a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        TTeskSYU_DATA p = a.RawRow(i), q = b.RawRow(i);
        if (p.len != q.len || p.curve != q.curve || p.sr != q.sr || p.para != q.para || p.er != q.er ||
            p.x1 != q.x1 || p.y1 != q.y1 || p.s1 != q.s1)
            return false;
    }
    return true;
}

// Two absent blocks are the same. An absent and a present one differ, even if the present one
// holds zero offsets.
bool SameOffsetBlock(const HeiView& a, const HeiView& b) {
    if (!a.Present() || !b.Present())
        return !a.Present() && !b.Present();
    if (a.Flg() != b.Flg() || a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        HeiItem p = a.Item(i), q = b.Item(i);
        if (p.mode != q.mode || p.lsta1 != q.lsta1 || p.d1 != q.d1 || p.lsta2 != q.lsta2 || p.d2 != q.d2)
            return false;
    }
    return true;
}

// Compares limits and offsets exactly. It says nothing about the element underneath, so orvInter
// compares that separately.
bool SamePiece(const THEIKOUd& a, const THEIKOUd& b) {
    return a.l1 == b.l1 && a.d1 == b.d1 && a.l2 == b.l2 && a.d2 == b.d2;
}

// A disc around the element start that holds every point of the piece: no
// point of an element lies farther from its start than its length, and an
// offset point no farther from its centre-line point than the largest
// offset (the offset is constant outside the piece).
double Reach(const WalkPiece& w) {
    // An element of length 100 with offsets 2 and -3 reaches 103 from its start point.
    return std::fabs(w.elem.len) + std::max(std::fabs(w.piece.d1), std::fabs(w.piece.d2));
}

// Rejects a pair of pieces before the costly crossing calculation when their discs cannot touch.
// It may answer false for pieces that do not cross, but must not answer true for pieces that do,
// since those crossings would be lost.
bool FarApart(const WalkPiece& a, const WalkPiece& b) {
    double dx = a.elem.x1 - b.elem.x1, dy = a.elem.y1 - b.elem.y1;
    double r = Reach(a) + Reach(b);
    // Slack for rounding, partly absolute and partly relative: reaches of 103 and 57 give r = 160,
    // widened by 0.000161.
    r += 1e-6 * (1.0 + r);
    // A value that is not finite answers false and leaves the decision to the solver. Squares
    // avoid the root: starts 200 apart compare 40000 with about 25600 and are rejected.
    return !(std::isfinite(dx) && std::isfinite(dy) && std::isfinite(r)) ? false : dx * dx + dy * dy > r * r;
}

} // namespace

} // namespace kel::sorvan

using namespace kel;
using namespace kel::sorvan;

extern "C" {

// Index is 0-based. The element is copied out without an axis exchange, unlike the record of
// orvGeo1x.
KEL_EXPORT std::int32_t orvSyuToSen(TTeskSYU* Syu, std::int32_t Index, TSENKEId* Element) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Element || a.Count() <= 0 || Index < 0 || Index >= a.Count())
            return kNoData;
        TSENKEId e = SyuView::ElementOf(a.RawRow(Index));
        std::memcpy(Element, &e, sizeof e);
        return kOk;
    });
}

// Line holds X, Y and direction in surveying order. The solver sees each element as a whole with
// its offset piece, so results beyond the walked part of the piece are filtered out here.
KEL_EXPORT std::int32_t orvSyuLine(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double* Range, double* Line,
                                   std::int32_t* Count, double* Stations) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Line || !Count || !Stations)
            return kNoData;
        HeiView h(Block);
        double lo, hi;
        WorkingRange(a, h, Range, lo, hi);
        // The line's point in the exchanged frame.
        double lx = LoadAt<double>(Line, 1), ly = LoadAt<double>(Line, 0), dir = LoadAt<double>(Line, 2);
        std::vector<double> found;
        WalkPieces(a, h, lo, hi, [&](const WalkPiece& w) {
            std::int32_t n = 0;
            double t[kNubMaxCross] = {};
            if (nubLineCurved(kMathAxis, lx, ly, dir, &w.elem, &w.mathPiece, &n, t) != kOk)
                return true;
            // Keeps the loops inside t whatever count the solver reports.
            n = std::clamp(n, 0, kNubMaxCross);
            // Magnitudes are taken before sorting because they can reverse the order: -3 and 1
            // become 3 and 1, then 1 and 3.
            for (int i = 0; i < n; ++i)
                t[i] = std::fabs(t[i]);
            for (int i = 1; i < n; ++i) // ascending, as the merge expects
                for (int j = i; j > 0 && t[j - 1] > t[j]; --j)
                    std::swap(t[j - 1], t[j]);
            for (int i = 0; i < n; ++i)
                if (w.piece.l1 - kPosTol <= t[i] && t[i] <= w.piece.l2 + kPosTol)
                    found.push_back(w.x + t[i]);
            return true;
        });
        // There is no sort over the whole list. The merge gets ascending input only because each
        // piece's results are sorted above and the pieces are visited by rising station.
        MergeStations(found);
        return CopyStations(found, StationRoom(Syu, Block, 6), Count, Stations);
    });
}

// Circle holds X, Y and radius in surveying order. Results of one piece are not ordered as they
// are found, so the full list is sorted before the merge.
KEL_EXPORT std::int32_t orvSyuArc(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double* Range, double* Circle,
                                  std::int32_t* Count, double* Stations) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        SyuView a(Syu);
        if (!a.HasData() || !Circle || !Count || !Stations)
            return kNoData;
        HeiView h(Block);
        double lo, hi;
        WorkingRange(a, h, Range, lo, hi);
        double cx = LoadAt<double>(Circle, 1), cy = LoadAt<double>(Circle, 0), r = LoadAt<double>(Circle, 2);
        std::vector<double> found;
        WalkPieces(a, h, lo, hi, [&](const WalkPiece& w) {
            std::int32_t n = 0;
            double t[kNubMaxCross] = {};
            if (nubArcCurved(kMathAxis, cx, cy, r, &w.elem, &w.mathPiece, &n, t) != kOk)
                return true;
            n = std::clamp(n, 0, kNubMaxCross);
            for (int i = 0; i < n; ++i) {
                double p = std::fabs(t[i]);
                // Both ends of the piece are inclusive, so a crossing exactly at a joint can
                // arrive twice and is reduced by the merge.
                if (w.piece.l1 <= p && p <= w.piece.l2)
                    found.push_back(w.x + p);
            }
            return true;
        });
        SortStations(found);
        MergeStations(found);
        return CopyStations(found, StationRoom(Syu, Block, 6), Count, Stations);
    });
}

// Crosses the pieces of A with those of B and returns matching stations: entry i of StationsA and
// entry i of StationsB are the same crossing. Sorting, merging and truncation therefore work on
// pairs and never on one list alone.
KEL_EXPORT std::int32_t orvInter(TTeskSYU* SyuA, TTeskHEI_BLOCK* BlockA, double* RangeA, TTeskSYU* SyuB,
                                 TTeskHEI_BLOCK* BlockB, double* RangeB, std::int32_t* Count,
                                 double* StationsA, double* StationsB) {
    return kel::CBoundary(kNoData, [&]() -> std::int32_t {
        if (!Count)
            return kNoData;
        // Set to 0 before the other checks, so each later return without crossings leaves a valid
        // count.
        StoreAt<std::int32_t>(Count, 0, 0);
        SyuView a(SyuA), b(SyuB);
        if (!a.HasData() || !b.HasData() || !StationsA || !StationsB)
            return kNoData;
        HeiView ha(BlockA), hb(BlockB);
        // Identical lines coincide along their length and have no separate crossing points; the
        // call ends with Count 0 and the station arrays unwritten.
        if (SameAlignment(a, b) && SameOffsetBlock(ha, hb))
            return kNoData;
        double loA, hiA, loB, hiB;
        WorkingRange(a, ha, RangeA, loA, hiA);
        WorkingRange(b, hb, RangeB, loB, hiB);
        std::vector<std::pair<double, double>> pairs;
        WalkPieces(a, ha, loA, hiA, [&](const WalkPiece& pa) {
            WalkPieces(b, hb, loB, hiB, [&](const WalkPiece& pb) {
                // Alignments that differ elsewhere can share an element. The byte comparison
                // demands identical records, and the solver is spared two coinciding curves.
                if (std::memcmp(&pa.elem, &pb.elem, sizeof(TSENKEId)) == 0 &&
                    SamePiece(pa.mathPiece, pb.mathPiece))
                    return true; // the same piece on both sides
                if (FarApart(pa, pb))
                    return true; // cannot cross
                std::int32_t n = 0;
                double ta[kNubMaxCross] = {}, tb[kNubMaxCross] = {};
                if (nubInter2d(kMathAxis, &pa.elem, &pa.mathPiece, &pb.elem, &pb.mathPiece, &n, ta, tb) !=
                    kOk)
                    return true;
                n = std::clamp(n, 0, kNubMaxCross);
                for (int i = 0; i < n; ++i) {
                    double p = std::fabs(ta[i]), q = std::fabs(tb[i]);
                    // Both distances must lie on their own pieces; a crossing on the extension of
                    // either element is dropped.
                    if (pa.piece.l1 - kPosTol <= p && p <= pa.piece.l2 + kPosTol &&
                        pb.piece.l1 - kPosTol <= q && q <= pb.piece.l2 + kPosTol)
                        pairs.emplace_back(pa.x + p, pb.x + q);
                }
                return true;
            });
            return true;
        });
        // Exchange sort that swaps two pairs only when both orders agree.
        for (std::size_t i = 0; i < pairs.size(); ++i)
            for (std::size_t j = i + 1; j < pairs.size(); ++j)
                if (pairs[i].first > pairs[j].first && pairs[i].second > pairs[j].second)
                    std::swap(pairs[i], pairs[j]);
        // A pair is a duplicate only if both stations are within 1e-5 of the last kept pair. (120,
        // 40) and (120.000002, 40.000003) become one, but (120, 40) and (120, 95) both stay, as
        // when B passes the same point of A twice.
        std::vector<std::pair<double, double>> kept;
        for (const auto& p : pairs)
            if (kept.empty() || !(std::fabs(p.first - kept.back().first) < 1e-5 &&
                                  std::fabs(p.second - kept.back().second) < 1e-5))
                kept.push_back(p);
        // The first entry of each array is set to 0 although Count is 0, so both arrays need room
        // for at least one value.
        if (kept.empty()) {
            StoreAt<double>(StationsA, 0, 0.0);
            StoreAt<double>(StationsB, 0, 0.0);
            return kNoData;
        }
        // Pairs beyond the room worked out for the two inputs are left out, and Count gives the
        // number really written.
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(kept.size(), InterRoom(SyuA, BlockA, SyuB, BlockB)));
        StoreAt<std::int32_t>(Count, 0, static_cast<std::int32_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            StoreAt<double>(StationsA, std::ptrdiff_t(i), kept[i].first);
            StoreAt<double>(StationsB, std::ptrdiff_t(i), kept[i].second);
        }
        return kOk;
    });
}

} // extern "C"
