#pragma once
// Rings of the input families the clipping facade is measured and tested
// on, in metres: smooth outlines of random waves (with random radii when
// asked), a long thin road with its vertices moved at random, and a
// serpentine road whose long straight legs cross it.
#include "engine/drawing/MakePolyline.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kel::clipfamilies {

// A star-shaped ring of n vertices round (cx, cy): six random waves of up
// to 8 m (from the seed outline) round 100 m, the radii moved at random (from
// the seed seed) by up to noise vertex spacings, the angles by up to 0.9 of
// one.
inline TMakePolyline RandomStar(int n, double cx, double cy, unsigned outline, unsigned seed,
                                double noise = 3) {
    std::mt19937_64 base(outline), g(seed);
    std::uniform_real_distribution<double> u(-1, 1), phase(0, 2 * M_PI);
    double amp[6], freq[6], ph[6];
    for (int j = 0; j < 6; ++j) {
        amp[j] = 8.0 / (j + 1) * (1 + u(base)) / 2;
        freq[j] = 3 + std::floor(57 * (1 + u(base)) / 2);
        ph[j] = phase(base);
    }
    const double spacing = 2 * M_PI * 100 / n;
    TMakePolyline p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * (k + 0.45 * (1 + u(g))) / n;
        double r = 100 + noise * spacing * u(g);
        for (int j = 0; j < 6; ++j)
            r += amp[j] * std::sin(freq[j] * t + ph[j]);
        p.AddPoint(cx + r * std::cos(t), cy + r * std::sin(t), 0);
    }
    return p;
}

// A road 900 m long and 10 m wide along y = 20 sin(3 pi x / 900): its two
// sides of n / 2 vertices each, every vertex moved at random by up to three
// vertex spacings (1 m at most) across the road and a quarter along it, the
// right side out and the left back; (x0, y0) moves the whole road.
inline TMakePolyline Road(int n, double x0, double y0, unsigned seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    const int side = n / 2;
    const double spacing = 900.0 / (side - 1);
    TMakePolyline p;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < side; ++k) {
            const double x = spacing * ((pass == 0 ? k : side - 1 - k) + 0.25 * u(g));
            const double y =
                20 * std::sin(3 * M_PI * x / 900) + (pass == 0 ? -5 : 5) + std::min(3 * spacing, 1.0) * u(g);
            p.AddPoint(x0 + x, y0 + y, 0);
        }
    return p;
}

// A serpentine road 8 m wide over the road above: 40 turns of 11.25 m
// radius (on its centre line) at y = +-100 drawn with all n vertices but
// the legs', which are single long sides, each crossing the road.
inline TMakePolyline Serpentine(int n, double x0, double y0) {
    constexpr int turns = 40;
    const int turn = std::max(2, n / (2 * turns)); // vertices a turn a side
    const double run = 900.0 / turns, rc = run / 2;
    TMakePolyline p;
    for (int pass = 0; pass < 2; ++pass) {
        const double off = pass == 0 ? 4 : -4;
        for (int t0 = 0; t0 < turns; ++t0) {
            // Turn t round (t + 1) * run, over the top for even t, the legs
            // between turns at x = (t + 1/2) * run +- 4.
            const int t = pass == 0 ? t0 : turns - 1 - t0;
            const double xe = (t + 1) * run, dir = t % 2 == 0 ? 1 : -1, ye = 100 * dir;
            const double rs = rc - dir * off;
            for (int k = 0; k < turn; ++k) {
                const double a = M_PI * (pass == 0 ? k : turn - 1 - k) / (turn - 1);
                p.AddPoint(x0 + xe - std::cos(a) * rs, y0 + ye + dir * std::sin(a) * rs, 0);
            }
        }
    }
    return p;
}

} // namespace kel::clipfamilies
