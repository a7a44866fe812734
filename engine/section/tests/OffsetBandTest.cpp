// Bands between lines that are functions of offset: the merge against the
// clipping library on random lines (same pieces, areas to the library's
// grid), against exact piecewise-linear integrals, and the shapes that
// must be refused.
#include "engine/section/internal/OffsetBand.h"
#include "engine/drawing/KelClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kel {
namespace {

// Pairs come as (offset, elevation), but the engine's points keep elevation in dX and offset in
// dY, so the two are swapped here: {0, 5} becomes dX = 5, dY = 0.
TMakePolyline Poly(const std::vector<std::pair<double, double>>& yx) {
    TMakePolyline p;
    for (const auto& [y, x] : yx)
        p.AddPoint(TPointX{x, y, 0});
    return p;
}

// A random function of offset over [y0, y1]: n vertices at jittered,
// strictly rising offsets.
TOfsLine RandomLine(std::mt19937& rng, double y0, double y1, int n, double x0, double spread) {
    std::uniform_real_distribution<double> u(-1, 1);
    TOfsLine l;
    // Length of one of the n - 1 segments, so n must be at least 2 for the line to reach y1.
    const double step = (y1 - y0) / (n - 1);
    for (int i = 0; i < n; ++i) {
        // The end vertices take y0 and y1 exactly. An inner vertex moves by at most 0.4 of a step,
        // which leaves at least 0.2 of a step between neighbours (i + 0.4 against i + 1 - 0.4) and
        // keeps the offsets strictly rising.
        const double y = i == 0 ? y0 : (i == n - 1 ? y1 : y0 + step * (i + 0.4 * u(rng)));
        l.push_back(TOfsVertex{y, x0 + spread * u(rng)});
    }
    return l;
}

TMakePolyline ToPolyline(const TOfsLine& l) {
    TMakePolyline p;
    for (const TOfsVertex& v : l)
        p.AddPoint(TPointX{v.X, v.Y, 0});
    return p;
}

// The line closed at a level, as the library's subject or clip.
TMakePolyline ClosedAt(const TOfsLine& l, double level) {
    // The line runs forward, goes to the level at its last offset and returns along the level to
    // its first; the edge back to the first vertex is left implicit. Which way the ring turns
    // depends on the side of the line the level lies on.
    TMakePolyline p = ToPolyline(l);
    p.AddPoint(TPointX{level, l.back().Y, 0});
    p.AddPoint(TPointX{level, l.front().Y, 0});
    return p;
}

// Interpolates in the first segment whose closed range holds y. The offsets must rise strictly, or
// the division could be by zero. Outside the line the result is NAN, which fails the near and
// equal checks it reaches.
double Eval(const TOfsLine& l, double y) {
    for (size_t i = 0; i + 1 < l.size(); ++i)
        if (y >= l[i].Y && y <= l[i + 1].Y)
            return l[i].X + (y - l[i].Y) / (l[i + 1].Y - l[i].Y) * (l[i + 1].X - l[i].X);
    return NAN;
}

// The exact integral of max(0, a - b) over the common offsets, and the
// number of separate stretches where it is positive.
std::pair<double, int> PositiveBetween(const TOfsLine& a, const TOfsLine& b) {
    // Only the range both lines cover is integrated. Taking in the vertices of both lines inside
    // it makes a - b a single straight piece between neighbouring offsets.
    const double lo = std::max(a.front().Y, b.front().Y), hi = std::min(a.back().Y, b.back().Y);
    std::vector<double> ys{lo, hi};
    for (const auto* l : {&a, &b})
        for (const TOfsVertex& v : *l)
            if (v.Y > lo && v.Y < hi)
                ys.push_back(v.Y);
    std::sort(ys.begin(), ys.end());
    double s = 0;
    int runs = 0;
    bool in = false;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const double y0 = ys[i], y1 = ys[i + 1];
        // Vertices at the same offset in both lines appear twice in ys. The empty interval is
        // skipped without touching the run state, so a run goes on across it.
        if (y1 <= y0)
            continue;
        const double f0 = Eval(a, y0) - Eval(b, y0), f1 = Eval(a, y1) - Eval(b, y1);
        // Without a sign change the trapezoid is exact. A difference that falls to 0 at y1 ends
        // the run, so lines that just touch there start a new one: a - b of 2, 0, 2 at offsets -4,
        // 0, 4 gives area 4 + 4 and two runs.
        if (f0 >= 0 && f1 >= 0) {
            s += (f0 + f1) / 2 * (y1 - y0);
            if (!in && (f0 > 0 || f1 > 0))
                ++runs;
            in = f1 > 0;
        } else if (f0 > 0 || f1 > 0) {
            // The sign changes inside the interval, so just the triangle on the positive side
            // counts. With f0 = 1, f1 = -3 and a width of 4 the zero lies at y0 + 1 and 0.5 is
            // added.
            const double ym = y0 + f0 / (f0 - f1) * (y1 - y0);
            s += f0 > 0 ? f0 / 2 * (ym - y0) : f1 / 2 * (y1 - ym);
            // A falling difference belongs to the run it came from, unless this is the first
            // interval; a rising one opens a new run past the crossing.
            if ((f0 > 0 && !in) || f1 > 0)
                ++runs;
            in = f1 > 0;
        } else
            in = false;
    }
    return {s, runs};
}

// Serves as the sort key that pairs up pieces from two sources. An empty polyline gives INFINITY
// and sorts last.
double MinOffset(const TMakePolyline& p) {
    double m = INFINITY;
    for (const TPointX& q : p.Points())
        m = std::min(m, q.dY);
    return m;
}

double Perimeter(const TMakePolyline& p) {
    double s = 0;
    // The index wraps around, so the closing edge counts even when the ring does not repeat its
    // first point; a repeated point adds a zero length.
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX &a = p.GetPoint(i), &b = p.GetPoint((i + 1) % p.Count());
        s += std::hypot(a.dX - b.dX, a.dY - b.dY);
    }
    return s;
}

double Length(const TPolylineList& l) {
    // Unlike Perimeter, no closing edge is added, because these are open lines. A polyline with
    // fewer than two points adds 0.
    double s = 0;
    for (const TMakePolyline* p : l.List())
        for (int i = 0; i + 1 < p->Count(); ++i)
            s += std::hypot(p->GetPoint(i + 1).dX - p->GetPoint(i).dX,
                            p->GetPoint(i + 1).dY - p->GetPoint(i).dY);
    return s;
}

// The library's intersection of the subjects and clips.
void Library(const std::vector<TMakePolyline>& subjects, const std::vector<TMakePolyline>& clips,
             TPolylineList& out) {
    TCKelClip c(false);
    for (const TMakePolyline& p : subjects)
        c.AddPoly(p);
    for (const TMakePolyline& p : clips)
        c.AddClip(p);
    EXPECT_TRUE(c.Execute(out));
}

// Copies the rings, since Library takes vectors of polylines while a list hands out pointers.
std::vector<TMakePolyline> Rings(const TPolylineList& l) {
    std::vector<TMakePolyline> v;
    for (const TMakePolyline* p : l.List())
        v.push_back(*p);
    return v;
}

// Same pieces, in offset order, with areas and orientation to the
// library's 1e-6 grid.
void ExpectSameRegions(const TPolylineList& lib, const TPolylineList& ours, int round) {
    // The loop below indexes b by the size of a, so unequal counts must stop here. ASSERT leaves
    // just this function; the calling round goes on.
    ASSERT_EQ(lib.Count(), ours.Count()) << round;
    // Copies of the pointer vectors are sorted, which leaves both lists in their own order.
    std::vector<TMakePolyline*> a = lib.List(), b = ours.List();
    auto byOffset = [](const TMakePolyline* p, const TMakePolyline* q) {
        return MinOffset(*p) < MinOffset(*q);
    };
    std::sort(a.begin(), a.end(), byOffset);
    std::sort(b.begin(), b.end(), byOffset);
    for (size_t i = 0; i < a.size(); ++i) {
        // Shifting a boundary by some distance changes the area by about that distance times its
        // length, so the tolerance grows with the perimeter: a ring 100 long is allowed 4e-4.
        const double tol = 4e-6 * Perimeter(*a[i]) + 1e-9;
        // The raw area is signed, so a ring that turns the wrong way fails here even if its size
        // agrees.
        EXPECT_NEAR(a[i]->MensekiRaw(), b[i]->MensekiRaw(), tol) << round << " piece " << i;
        // A crossing on the grid moves along a shallow line by more.
        EXPECT_NEAR(MinOffset(*a[i]), MinOffset(*b[i]), 1e-4) << round << " piece " << i;
    }
}

TEST(OffsetBand, FillAndCutMatchTheLibraryAndExactIntegrals) {
    std::mt19937 rng(34);
    for (int round = 0; round < 300; ++round) {
        std::uniform_real_distribution<double> u(-1, 1);
        // G gets 5 to 64 vertices and D 3 to 11, over ranges that differ at both ends. In the
        // extreme case they still share offsets -20 to 20, so the common range is never empty.
        const TOfsLine G = RandomLine(rng, -30 + 5 * u(rng), 30 + 5 * u(rng), 5 + round % 60, 50, 4);
        const TOfsLine D = RandomLine(rng, -25 + 5 * u(rng), 25 + 5 * u(rng), 3 + round % 9, 50, 4);
        // Both levels lie far outside the 46 to 54 in which the lines run, so they close the
        // shapes without bounding a piece between the lines.
        const double high = 200, low = -100;
        std::vector<TOfsBand> fill, cut;
        // A band is its upper line, then its lower line. Below D and above G leaves the fill,
        // where D is the higher; the next call takes the other side of both lines and leaves the
        // cut, where G is the higher.
        IntersectBands(TOfsBand{D, LevelLine(low, D.front().Y, D.back().Y)},
                       TOfsBand{LevelLine(high, G.front().Y, G.back().Y), G}, fill);
        IntersectBands(TOfsBand{LevelLine(high, D.front().Y, D.back().Y), D},
                       TOfsBand{G, LevelLine(low, G.front().Y, G.back().Y)}, cut);
        TPolylineList fillRings, cutRings;
        BandRings(fill, fillRings);
        BandRings(cut, cutRings);
        TPolylineList libFill, libCut;
        Library({ClosedAt(D, low)}, {ClosedAt(G, high)}, libFill);
        Library({ClosedAt(D, high)}, {ClosedAt(G, low)}, libCut);
        ExpectSameRegions(libFill, fillRings, round);
        ExpectSameRegions(libCut, cutRings, round);
        const auto [fillArea, fillRuns] = PositiveBetween(D, G);
        const auto [cutArea, cutRuns] = PositiveBetween(G, D);
        double f = 0, c = 0;
        for (const TMakePolyline* p : fillRings.List())
            f += p->Menseki();
        for (const TMakePolyline* p : cutRings.List())
            c += p->Menseki();
        // The integrals do not depend on the library's grid, so the tolerance can be far tighter
        // than in the comparison above and shows errors the grid would hide.
        EXPECT_NEAR(fillArea, f, 1e-9 * std::max(1.0, fillArea)) << round;
        EXPECT_NEAR(cutArea, c, 1e-9 * std::max(1.0, cutArea)) << round;
        // One ring per positive stretch: a ring split within a stretch or joined across a touch
        // would change the count.
        EXPECT_EQ(fillRuns, fillRings.Count()) << round;
        EXPECT_EQ(cutRuns, cutRings.Count()) << round;
    }
}

TEST(OffsetBand, SoilPartsOfTheCutMatchTheLibrary) {
    // Soil polygons as the soil areas build them: a roof and a floor of
    // their own offsets joined by slanted ends, or a roof closed to a
    // bottom level; several of one soil side by side.
    std::mt19937 rng(3434);
    std::uniform_real_distribution<double> u(-1, 1), depth(0.5, 4);
    for (int round = 0; round < 200; ++round) {
        const TOfsLine G = RandomLine(rng, -30, 30, 40, 50, 3);
        const TOfsLine D = RandomLine(rng, -25, 25, 6, 50, 4);
        std::vector<TOfsBand> cut;
        IntersectBands(TOfsBand{LevelLine(200, -25, 25), D}, TOfsBand{G, LevelLine(-100, -30, 30)}, cut);
        TPolylineList soil;
        const int parts = 1 + round % 3;
        const double width = 60.0 / parts;
        for (int k = 0; k < parts; ++k) {
            // A part stays 0.5 to 1.5 inside its own cell, so neighbours never overlap in offset,
            // which OffsetBandsOf refuses. With three parts the middle one begins between -9.5 and
            // -8.5 and ends between 8.5 and 9.5.
            const double y0 = -30 + k * width + 1 + u(rng) * 0.5,
                         y1 = -30 + (k + 1) * width - 1 + u(rng) * 0.5;
            TOfsLine roof = RandomLine(rng, y0, y1, 8, 0, 1),
                     floor = RandomLine(rng, y0 + 0.5, y1 - 0.5, 6, 0, 1);
            // The roof's vertices are placed 0.5 to 4 below G. Between them the roof runs straight
            // while G bends, so it can rise above the ground, and there the cut has to bound the
            // piece.
            for (TOfsVertex& v : roof)
                v.X = Eval(G, v.Y) - depth(rng);
            double lowest = INFINITY;
            for (const TOfsVertex& v : roof)
                lowest = std::min(lowest, v.X);
            // Every floor vertex lies at least 0.5 under the lowest roof vertex, so the two chains
            // cannot cross.
            for (TOfsVertex& v : floor)
                v.X = lowest - depth(rng);
            TMakePolyline& p = soil.Items(soil.Add());
            p = ToPolyline(roof);
            if (k == 1) { // closed to a bottom level
                p.AddPoint(TPointX{-100, y1, 0});
                p.AddPoint(TPointX{-100, y0, 0});
            } else
                for (size_t i = floor.size(); i-- > 0;)
                    p.AddPoint(TPointX{floor[i].X, floor[i].Y, 0});
            // The ring repeats its first point here, a form that must be read just like the open
            // rings used further down.
            p.AddPoint(p.First());
        }
        std::vector<TOfsBand> soilBands, pieces;
        ASSERT_TRUE(OffsetBandsOf(soil, soilBands)) << round;
        IntersectBands(cut, soilBands, pieces);
        TPolylineList ours, cutRings;
        BandRings(pieces, ours);
        BandRings(cut, cutRings);
        TPolylineList lib;
        // The merge's own cut rings are the library's subjects, so this round tests the
        // intersection with the soil; the cut itself is compared in the test above.
        Library(Rings(cutRings), Rings(soil), lib);
        ExpectSameRegions(lib, ours, round);
    }
}

TEST(OffsetBand, LinePartsMatchTheLibrary) {
    // Slope-like lines, some turning back on themselves and some vertical,
    // against bands of random lines.
    std::mt19937 rng(343);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int round = 0; round < 300; ++round) {
        const TOfsLine G = RandomLine(rng, -30, 30, 30, 50, 3);
        std::vector<TOfsBand> bands{TOfsBand{LevelLine(200, -30, 30), G}};
        TPolylineList clip;
        clip.Insert(0, ClosedAt(G, 200));
        if (round % 2) { // a second band beside the first
            bands[0] = TOfsBand{G, LevelLine(-100, -30, 30)};
            // H begins at offset 30, where G ends, but at an elevation of its own. The two bands
            // therefore share an end offset with a step between their edges.
            const TOfsLine H = RandomLine(rng, 30, 45, 5, 50, 3);
            bands.push_back(TOfsBand{H, LevelLine(-100, 30, 45)});
            clip.Clear();
            clip.Insert(0, ClosedAt(G, -100));
            clip.Insert(1, ClosedAt(H, -100));
        }
        TMakePolyline line;
        TPointX p{50 + 4 * u(rng), 10 * u(rng), 0};
        line.AddPoint(p);
        for (int k = 0; k < 2 + round % 5; ++k) {
            // In these rounds the second step changes the elevation alone. Other steps move the
            // offset by up to 12 either way, which is how a line turns back on itself.
            if (round % 7 == 3 && k == 1)
                p.dX += 6 * u(rng); // vertical
            else
                p = TPointX{p.dX + 5 * u(rng), p.dY + 12 * u(rng), 0};
            line.AddPoint(p);
        }
        TPolylineList ours;
        ASSERT_TRUE(ClipLineToBands(line, bands, ours)) << round;
        TCKelClip c = TCKelClip::CreatePoly(false);
        c.AddPoly(line);
        c.AddClip(clip);
        TPolylineList lib;
        ASSERT_TRUE(c.Execute(lib));
        // Total lengths are compared, so the order of the parts and the places where a part is
        // split do not matter.
        EXPECT_NEAR(Length(lib), Length(ours), 1e-5) << round;
        // Each part lies inside, in the direction of the line.
        for (const TMakePolyline* q : ours.List()) {
            // Points 0 and 1 are read next. The midpoint of the first segment is tested because a
            // part's end can lie right on the edge of a band.
            ASSERT_GE(q->Count(), 2);
            const TPointX &a = q->GetPoint(0), &b = q->GetPoint(1);
            const TPointX m{(a.dX + b.dX) / 2, (a.dY + b.dY) / 2, 0};
            bool inside = false;
            for (const TMakePolyline* r : clip.List())
                inside = inside || r->PtInPolygon(m, 0);
            EXPECT_TRUE(inside) << round;
        }
    }
}

TEST(OffsetBand, RingsThatAreBandsAndRingsThatAreNot) {
    // For a refused ring the four numbers are fillers: the loop moves on before reading them.
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> yx; // offset, elevation
        bool band;
        double y0, y1, upperAtMid, lowerAtMid;
    };
    const Case cases[] = {
        {"rectangle counter-clockwise", {{0, 1}, {4, 1}, {4, 0}, {0, 0}}, true, 0, 4, 1, 0},
        {"rectangle clockwise, closed", {{0, 0}, {4, 0}, {4, 1}, {0, 1}, {0, 0}}, true, 0, 4, 1, 0},
        {"slanted ends", {{0, 5}, {2, 6}, {4, 5}, {3, 2}, {1, 2}}, true, 0, 4, 6, 2},
        {"closed to a bottom",
         {{-2, 10}, {0, 11}, {2, 10}, {2, -100}, {-2, -100}, {-2, 10}},
         true,
         -2,
         2,
         11,
         -100},
        {"a lens", {{0, 0}, {2, 1}, {4, 0}, {2, -1}}, true, 0, 4, 1, -1},
        {"vertical step inside a chain", {{0, 1}, {2, 1}, {2, 2}, {4, 2}, {4, 0}, {0, 0}}, false, 0, 0, 0, 0},
        {"turning back", {{0, 1}, {3, 1}, {2, 2}, {4, 2}, {4, 0}, {0, 0}}, false, 0, 0, 0, 0},
        {"chains crossing", {{0, 0}, {4, 2}, {4, 0}, {0, 2}}, false, 0, 0, 0, 0},
        {"two points", {{0, 0}, {4, 0}}, false, 0, 0, 0, 0},
        {"not finite", {{0, 0}, {4, NAN}, {2, 1}}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TOfsBand b;
        ASSERT_EQ(c.band, OffsetBandOf(Poly(c.yx), b)) << c.what;
        if (!c.band)
            continue;
        // The end offsets are taken from the ring's vertices unchanged, so they compare exactly.
        // Both lines must span the full range even when the ends slant: in that case the lower
        // line takes in the slanted edges and runs (0, 5), (1, 2), (3, 2), (4, 5).
        EXPECT_EQ(c.y0, b.Y0()) << c.what;
        EXPECT_EQ(c.y1, b.Y1()) << c.what;
        EXPECT_EQ(c.y0, b.Lower.front().Y) << c.what;
        EXPECT_EQ(c.y1, b.Lower.back().Y) << c.what;
        const double mid = (c.y0 + c.y1) / 2;
        EXPECT_DOUBLE_EQ(c.upperAtMid, Eval(b.Upper, mid)) << c.what;
        EXPECT_DOUBLE_EQ(c.lowerAtMid, Eval(b.Lower, mid)) << c.what;
        // The ring of the band encloses the same area, counter-clockwise.
        TMakePolyline ring;
        BandRing(b, ring);
        // The ring's raw area is expected to be negative whichever way the input turned, as the
        // clockwise and counter-clockwise rectangles show.
        EXPECT_NEAR(-Poly(c.yx).Menseki(), ring.MensekiRaw(), 1e-12) << c.what;
    }
    // Side by side, touching: both taken; overlapping in offset: refused.
    TPolylineList two;
    // The ring at the higher offsets goes in first, so bands[0] starting at 0 shows that the
    // result is sorted by offset.
    two.Insert(0, Poly({{4, 1}, {8, 1}, {8, 0}, {4, 0}}));
    two.Insert(1, Poly({{0, 1}, {4, 1}, {4, 0}, {0, 0}}));
    std::vector<TOfsBand> bands;
    ASSERT_TRUE(OffsetBandsOf(two, bands));
    EXPECT_EQ(0.0, bands[0].Y0());
    // This ring lies at offsets 1 to 2, within the 0 to 4 of another, but at elevations 4 to 5,
    // clear of it. Sharing offsets is enough to be refused.
    two.Insert(2, Poly({{1, 5}, {2, 5}, {2, 4}, {1, 4}}));
    EXPECT_FALSE(OffsetBandsOf(two, bands));
}

TEST(OffsetBand, MonotoneLinesAndTouchingBounds) {
    TOfsLine l;
    ASSERT_TRUE(OffsetLineOf(Poly({{3, 1}, {1, 2}, {0, 0}}), l)); // falling offsets: reversed
    ASSERT_EQ(3u, l.size());
    EXPECT_EQ(0.0, l[0].Y);
    EXPECT_EQ(3.0, l[2].Y);
    EXPECT_EQ(1.0, l[2].X);
    EXPECT_FALSE(OffsetLineOf(Poly({{0, 0}, {1, 1}, {1, 2}}), l)); // a vertical wall
    EXPECT_FALSE(OffsetLineOf(Poly({{0, 0}, {2, 1}, {1, 2}}), l)); // turning back
    EXPECT_FALSE(OffsetLineOf(Poly({{0, 0}}), l));
    // A design line touching the ground at one offset: two pieces, the
    // touching vertex in both; equal lines: nothing.
    const TOfsLine G = LevelLine(0, -4, 4);
    TOfsLine D;
    ASSERT_TRUE(OffsetLineOf(Poly({{-4, 2}, {0, 0}, {4, 2}}), D));
    std::vector<TOfsBand> fill;
    IntersectBands(TOfsBand{D, LevelLine(-100, -4, 4)}, TOfsBand{LevelLine(100, -4, 4), G}, fill);
    ASSERT_EQ(2u, fill.size());
    EXPECT_EQ(0.0, fill[0].Y1());
    EXPECT_EQ(0.0, fill[1].Y0());
    TPolylineList rings;
    BandRings(fill, rings);
    // The first piece is the triangle (-4, 2), (-4, 0), (0, 0) with area 4 * 2 / 2 = 4. Its upper
    // and lower lines meet at offset 0, and the ring holds that vertex once.
    EXPECT_EQ(3, rings.Items(0).Count());
    EXPECT_DOUBLE_EQ(4.0, rings.Items(0).Menseki());
    fill.clear();
    IntersectBands(TOfsBand{G, LevelLine(-100, -4, 4)}, TOfsBand{LevelLine(100, -4, 4), G}, fill);
    EXPECT_TRUE(fill.empty());
    // Crossing bounds keep the vertices where the bounding line changes.
    fill.clear();
    // D falls from 2 to 0 and rises again by 0.5 per unit of offset, so it passes the upper level
    // 1 at offsets -2 and 2 and bounds the piece between them. The lower level -1 is never reached
    // and keeps its two vertices.
    IntersectBands(TOfsBand{LevelLine(1, -4, 4), LevelLine(-1, -4, 4)}, TOfsBand{D, LevelLine(-100, -4, 4)},
                   fill);
    ASSERT_EQ(1u, fill.size());
    ASSERT_EQ(5u, fill[0].Upper.size()); // 1, 1 to the crossing, D's vertex, crossing, 1
    EXPECT_DOUBLE_EQ(-2.0, fill[0].Upper[1].Y);
    EXPECT_EQ(0.0, fill[0].Upper[2].X);
    EXPECT_EQ(2u, fill[0].Lower.size());
}

TEST(OffsetBand, LinesAlongAnEdgeAreLeftToTheLibrary) {
    const std::vector<TOfsBand> bands{TOfsBand{LevelLine(2, 0, 10), LevelLine(0, 0, 10)}};
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> yx;
        bool ours;
        int parts;
        double length;
    };
    // The line "out and in again" climbs 0.5 per unit of offset: it enters at offset 0, elevation
    // 1.5, and leaves through the roof at offset 1. The way back mirrors this, which gives two
    // parts of hypot(1, 0.5).
    const Case cases[] = {
        {"across", {{-1, 1}, {11, 1}}, true, 1, 10},
        {"out and in again", {{-1, 1}, {5, 4}, {11, 1}}, true, 2, 2 * std::hypot(1, 0.5)},
        {"vertical inside", {{5, -1}, {5, 3}}, true, 1, 2},
        {"ends inside, then back out", {{5, 1}, {5, 3}, {6, 3}}, true, 1, 1},
        {"along the floor", {{2, 0}, {4, 0}}, false, 0, 0},
        {"along the end edge", {{0, 0.5}, {0, 1.5}}, false, 0, 0},
        {"touching the roof", {{2, 3}, {4, 2}, {6, 3}}, true, 0, 0},
    };
    for (const Case& c : cases) {
        TPolylineList out;
        out.Add(); // kept: parts are appended
        ASSERT_EQ(c.ours, ClipLineToBands(Poly(c.yx), bands, out)) << c.what;
        if (!c.ours) {
            // A refused line must leave the list as it was, with just the entry added beforehand.
            EXPECT_EQ(1, out.Count()) << c.what;
            continue;
        }
        // The entry added beforehand is counted here, but being empty it adds nothing to the
        // length below.
        EXPECT_EQ(c.parts + 1, out.Count()) << c.what;
        EXPECT_NEAR(c.length, Length(out), 1e-12) << c.what;
    }
    // The direction of the line is kept.
    TPolylineList out;
    ASSERT_TRUE(ClipLineToBands(Poly({{11, 1}, {-1, 1}}), bands, out));
    ASSERT_EQ(1, out.Count());
    EXPECT_EQ(10.0, out.Items(0).First().dY);
    EXPECT_EQ(0.0, out.Items(0).Last().dY);
}

TEST(OffsetBand, LinesOnAGridWithSharedStretchesAndTouches) {
    // Whole-number vertices: the lines share vertices and whole stretches
    // and touch at single offsets. Areas still agree with the exact
    // integrals and the library, every piece has area, and lines the
    // merge takes have the library's lengths.
    std::mt19937 rng(1034);
    std::uniform_int_distribution<int> z(0, 3), step(1, 3);
    // Steps may overshoot y1, so the loop stops short of it and the last vertex is set there
    // separately. This keeps the offsets strictly rising.
    auto gridLine = [&](int y0, int y1) {
        TOfsLine l;
        for (int y = y0; y < y1; y += step(rng))
            l.push_back(TOfsVertex{double(y), double(z(rng))});
        l.push_back(TOfsVertex{double(y1), double(z(rng))});
        return l;
    };
    int taken = 0;
    for (int round = 0; round < 400; ++round) {
        const TOfsLine G = gridLine(0, 20), D = gridLine(2 + round % 3, 18);
        std::vector<TOfsBand> fill;
        IntersectBands(TOfsBand{D, LevelLine(-100, D.front().Y, D.back().Y)},
                       TOfsBand{LevelLine(100, 0, 20), G}, fill);
        TPolylineList rings, lib;
        BandRings(fill, rings);
        Library({ClosedAt(D, -100)}, {ClosedAt(G, 100)}, lib);
        double ours = 0, theirs = 0;
        for (const TMakePolyline* p : rings.List()) {
            // Touches and shared stretches must not yield empty rings, which the sums of areas
            // alone would not reveal.
            EXPECT_GT(p->Menseki(), 0.0) << round;
            ours += p->Menseki();
        }
        for (const TMakePolyline* p : lib.List())
            theirs += p->Menseki();
        EXPECT_NEAR(PositiveBetween(D, G).first, ours, 1e-9) << round;
        EXPECT_NEAR(theirs, ours, 1e-5) << round; // crossings on the library's grid
        // A slope line from a grid vertex.
        TMakePolyline line;
        // The offsets are 3, 6 or 9, then 5, 10 or 15, then 19, so the line can turn back, from 9
        // to 5 for instance, but is never vertical. Whole-number vertices let it touch G or run
        // along it.
        line.AddPoint(TPointX{double(z(rng)), double(step(rng) * 3), 0});
        line.AddPoint(TPointX{double(z(rng)), double(step(rng) * 5), 0});
        line.AddPoint(TPointX{double(z(rng)) - 1, 19, 0});
        const std::vector<TOfsBand> above{TOfsBand{LevelLine(100, 0, 20), G}};
        TPolylineList parts;
        if (!ClipLineToBands(line, above, parts))
            continue;
        ++taken;
        TCKelClip c = TCKelClip::CreatePoly(false);
        c.AddPoly(line);
        const TMakePolyline clip = ClosedAt(G, 100);
        c.AddClip(clip);
        TPolylineList libParts;
        ASSERT_TRUE(c.Execute(libParts));
        EXPECT_NEAR(Length(libParts), Length(parts), 1e-5) << round;
    }
    // Lines the merge declines are skipped above, so more than half of the 400 must be taken or
    // the comparison of lengths would prove little.
    EXPECT_GT(taken, 200);
}

} // namespace
} // namespace kel
