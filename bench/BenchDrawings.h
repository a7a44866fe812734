#pragma once
// Two bench drawings of 10^6 figures over 10 x 10 km beside the uniform one
// of BigDrawing.h, of another character each, made through a sink so that
// the rendering benchmarks build them as a drawing and the export clipping
// benchmark as a figure chain (in drawing order, each feature's figures
// one after the other, as an editor or a converter leaves them):
//  - a road plan, long polylines and texts: contour lines over a hilly
//    ground (5 m steps, about 50 vertices each, two height labels along
//    each), 60 road centre lines of several km with their edges, a tick and
//    a turned station label every 20 m, and spot heights (a mark and its
//    height); 6 layers, solid and dashed;
//  - a built-up site, short lines, circles and areas: houses (four sides,
//    half of them with a filled roof or a hatched yard), trees and manholes
//    (full circles), kerb arcs, fences (short polylines) and lot numbers, in
//    the five line types on 1,000 layers, three quarters of them clustered
//    in eight towns (the first round the middle of the 1 % window at 4 km,
//    4 km) over the lower-left 7 x 7 km, the rest spread over the extent.
// A sink takes Line(s, x1, y1, x2, y2), Poly(s, xy, n), Polygon(s, xy, n)
// (hatched outline), Fill(s, xy, n) (solid area), Circle(s, x, y, r, s1, s2)
// and Text(s, x, y, height, angle, label), xy holding n (x, y) pairs, s the
// figure's layer, colour and line type; the labels are the ones
// Labels() gives.
#include "platform/sys/Codec.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace kel::bench {

struct TBenchStyle {
    uint16_t Layer = 0;
    int32_t Color = 0;
    int16_t Attr = 0; // line type: SOLID, DASH, DASHDOT, DASHDOTDOT, DOT
};

enum class TBenchDrawing { Uniform, RoadPlan, Site };

inline const char* BenchDrawingName(TBenchDrawing d) {
    switch (d) {
    case TBenchDrawing::RoadPlan:
        return "road plan";
    case TBenchDrawing::Site:
        return "clustered site";
    default:
        return "uniform";
    }
}

// The labels the drawings' texts print, in the system code page: station
// labels, heights and lot numbers.
inline const std::vector<AnsiString>& BenchLabels() {
    static const std::vector<AnsiString> labels = [] {
        std::vector<AnsiString> l;
        for (int i = 0; i < 50; ++i)
            l.push_back(ToAnsi("No." + std::to_string(i * 7 % 50)));
        for (int i = 0; i < 50; ++i)
            l.push_back(ToAnsi(std::to_string(100 + i * 3) + "." + std::to_string(i % 10)));
        for (int i = 0; i < 50; ++i)
            l.push_back(ToAnsi("測点" + std::to_string(i) + "+5.0"));
        return l;
    }();
    return labels;
}

inline constexpr int kStationLabels = 0, kHeightLabels = 50, kLotLabels = 100;

namespace drawings_detail {

// A hilly ground: its height and the direction along its level line.
inline double Ground(double x, double y) {
    return 40 * std::sin(x / 900) * std::cos(y / 1300) + 25 * std::sin((x + 2 * y) / 2100) +
           8 * std::cos((3 * x - y) / 500);
}
inline void LevelDirection(double x, double y, double& dx, double& dy) {
    const double e = 0.5;
    const double gx = Ground(x + e, y) - Ground(x - e, y), gy = Ground(x, y + e) - Ground(x, y - e);
    const double n = std::hypot(gx, gy);
    if (n < 1e-12) {
        dx = 1, dy = 0;
        return;
    }
    dx = -gy / n, dy = gx / n;
}

inline double Clamp(double v, double extent) {
    return std::min(std::max(v, 0.0), extent);
}

} // namespace drawings_detail

// The road plan: total figures over extent x extent.
template <class TSink> void MakeRoadPlan(TSink& sink, int64_t total, double extent = 10000) {
    using namespace drawings_detail;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, extent), unit(0, 1);
    std::vector<double> xy;
    int64_t made = 0;
    auto colour = [](int64_t i) { return int32_t(0x3000000 | (i * 2654435761u % 0xFFFFFF)); };
    // Roads first: 60 centre lines wandering across the extent, 2 m
    // vertices, their edges 5 m off, a tick and a label every 20 m.
    std::vector<double> left, right;
    for (int r = 0; r < 60 && made < total; ++r) {
        double x = pos(rng), y = pos(rng), dir = unit(rng) * 2 * std::numbers::pi;
        const double bend = (unit(rng) - 0.5) * 0.002;
        const int steps = 2000 + int(unit(rng) * 2000);
        xy.clear(), left.clear(), right.clear();
        for (int k = 0; k <= steps; ++k) {
            xy.push_back(x), xy.push_back(y);
            const double nx = -std::sin(dir), ny = std::cos(dir);
            left.push_back(x + 5 * nx), left.push_back(y + 5 * ny);
            right.push_back(x - 5 * nx), right.push_back(y - 5 * ny);
            if (k % 10 == 0 && made + 2 < total) {
                const TBenchStyle tick{3, colour(made), 0};
                sink.Line(tick, x + 5 * nx, y + 5 * ny, x + 10 * nx, y + 10 * ny);
                sink.Text(TBenchStyle{4, colour(made), 0}, x + 12 * nx, y + 12 * ny, 2.5, dir,
                          BenchLabels()[kStationLabels + k / 10 % 50]);
                made += 2;
            }
            dir += bend + 0.0005 * std::sin(k / 150.0);
            x += 2 * std::cos(dir), y += 2 * std::sin(dir);
            if (x < 0 || y < 0 || x > extent || y > extent)
                break;
        }
        const int n = int(xy.size() / 2);
        sink.Poly(TBenchStyle{2, colour(made), 2}, xy.data(), n);
        sink.Poly(TBenchStyle{2, colour(made + 1), 0}, left.data(), n);
        sink.Poly(TBenchStyle{2, colour(made + 2), 0}, right.data(), n);
        made += 3;
    }
    // Contours and spot heights, one after the other: a contour of 20 to
    // 80 steps of 5 m along its level line with two height labels, or a
    // spot height's mark and height.
    std::uniform_int_distribution<int> steps(20, 80);
    for (int64_t i = 0; made < total; ++i) {
        const double x0 = pos(rng), y0 = pos(rng);
        if (i % 3 == 2 || made + 3 > total) {
            sink.Line(TBenchStyle{7, colour(made), 0}, x0 - 1, y0, x0 + 1, y0);
            ++made;
            if (made < total) {
                sink.Text(TBenchStyle{7, colour(made), 0}, x0 + 1.5, y0, 2.5, std::numbers::pi / 2,
                          BenchLabels()[kHeightLabels + int(i % 50)]);
                ++made;
            }
            continue;
        }
        xy.clear();
        double x = x0, y = y0;
        const int n = steps(rng);
        for (int k = 0; k <= n; ++k) {
            xy.push_back(x), xy.push_back(y);
            double dx, dy;
            LevelDirection(x, y, dx, dy);
            x = Clamp(x + 5 * dx, extent), y = Clamp(y + 5 * dy, extent);
        }
        const int16_t attr = i % 5 == 0 ? 0 : 1; // index contours solid
        sink.Poly(TBenchStyle{uint16_t(5 + (i % 5 == 0)), colour(made), attr}, xy.data(), n + 1);
        for (int k : {n / 4, 3 * n / 4}) {
            const double ax = xy[2 * k], ay = xy[2 * k + 1];
            const double angle = std::atan2(xy[2 * k + 3] - ay, xy[2 * k + 2] - ax);
            sink.Text(TBenchStyle{6, colour(made), 0}, ax, ay, 2.5, angle,
                      BenchLabels()[kHeightLabels + int((i + k) % 50)]);
        }
        made += 3;
    }
}

// The built-up site: total figures over extent x extent.
template <class TSink> void MakeSite(TSink& sink, int64_t total, double extent = 10000) {
    using namespace drawings_detail;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, extent), unit(0, 1), town(0, 0.7 * extent);
    std::normal_distribution<double> gauss(0, 1);
    struct TTown {
        double x, y, sigma;
    };
    std::vector<TTown> towns{{4500, 4500, 350}};
    for (int t = 1; t < 8; ++t)
        towns.push_back({town(rng), town(rng), 250 + 450 * unit(rng)});
    std::uniform_int_distribution<int> pickTown(0, 7), layer(2, 1001), type(0, 4);
    int64_t made = 0;
    auto style = [&] {
        return TBenchStyle{uint16_t(layer(rng)), int32_t(0x3000000 | (made * 2654435761u % 0xFFFFFF)),
                           int16_t(type(rng))};
    };
    double xy[16];
    for (int64_t i = 0; made < total; ++i) {
        double x, y;
        if (i % 4 != 3) {
            const TTown& t = towns[size_t(pickTown(rng))];
            x = Clamp(t.x + t.sigma * gauss(rng), extent), y = Clamp(t.y + t.sigma * gauss(rng), extent);
        } else {
            x = pos(rng), y = pos(rng);
        }
        const double a = unit(rng) * std::numbers::pi, ca = std::cos(a), sa = std::sin(a);
        const int kind = int(i % 10);
        if (kind < 4 && made + 6 <= total) {
            // A house: four sides, then its roof filled or its yard hatched.
            const double w = 8 + 12 * unit(rng), d = 6 + 8 * unit(rng);
            const double c[4][2] = {{0, 0}, {w, 0}, {w, d}, {0, d}};
            for (int k = 0; k < 4; ++k) {
                xy[2 * k] = x + c[k][0] * ca - c[k][1] * sa;
                xy[2 * k + 1] = y + c[k][0] * sa + c[k][1] * ca;
            }
            const TBenchStyle s = style();
            for (int k = 0; k < 4; ++k)
                sink.Line(s, xy[2 * k], xy[2 * k + 1], xy[(2 * k + 2) % 8], xy[(2 * k + 3) % 8]);
            made += 4;
            if (kind < 2) {
                sink.Fill(style(), xy, 4);
                ++made;
            } else if (kind == 2) {
                for (int k = 0; k < 4; ++k) {
                    const double u = c[k][0] * 1.5 - w * 0.25, v = c[k][1] * 1.5 - d * 0.25;
                    xy[2 * k] = x + u * ca - v * sa;
                    xy[2 * k + 1] = y + u * sa + v * ca;
                }
                sink.Polygon(style(), xy, 4);
                ++made;
            }
        } else if (kind < 7) {
            // Trees and manholes.
            sink.Circle(style(), x, y, 0.3 + 2.7 * unit(rng), 0, 2 * std::numbers::pi);
            ++made;
        } else if (kind == 7) {
            const double s1 = unit(rng) * 2 * std::numbers::pi;
            sink.Circle(style(), x, y, 1 + 6 * unit(rng), s1, s1 + std::numbers::pi / 2);
            ++made;
        } else if (kind == 8) {
            // A fence of three to six posts.
            const int n = 3 + int(i / 10 % 4);
            for (int k = 0; k < n; ++k) {
                xy[2 * k] = x + 3 * k * ca + (unit(rng) - 0.5);
                xy[2 * k + 1] = y + 3 * k * sa + (unit(rng) - 0.5);
            }
            sink.Poly(style(), xy, n);
            ++made;
        } else {
            sink.Text(style(), x, y, 2.0, i % 3 == 0 ? a : std::numbers::pi / 2,
                      BenchLabels()[kLotLabels + int(i % 50)]);
            ++made;
        }
    }
}

} // namespace kel::bench
