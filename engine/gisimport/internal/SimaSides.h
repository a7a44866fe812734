// The survey data's sides as both its drawing and its conversion take them:
// points by number, directions, and a side drawn as an arc.
#pragma once

#include "engine/gisimport/TeskSIMA.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kel::sima {

inline constexpr double kPi = 3.14159265358979323846;

inline double Direction(double x1, double y1, double x2, double y2) {
    double d = 0, l = 0;
    nubDirectiond(2, x1, y1, x2, y2, &d, &l);
    return d;
}

// The point of number ano, or null when there is none.
inline const TSIMA_DATA_A00* PointAt(const TSimaData& s, int32_t ano) {
    return ano >= 0 && size_t(ano) < s.DATA_A00().size() ? &s.DATA_A00()[size_t(ano)] : nullptr;
}

// The arc of radius -rr from p to q (more than a half circle when Rflg is
// 1): radius, start direction and length.
struct TArc {
    double R, S, L;
};
inline TArc ArcOf(const TSIMA_DATA_A00& p, const TSIMA_DATA_A00& q, double rr, int32_t Rflg) {
    const double R = -rr;
    double d = 0, c = 0;
    nubDirectiond(2, p.xx, p.yy, q.xx, q.yy, &d, &c);
    double t = std::asin(std::clamp(c / 2 / std::fabs(R), -1.0, 1.0));
    if (Rflg == 1)
        t = kPi - t;
    return {R, d - t * nubSgnd(R), std::fabs(2 * t * R)};
}

} // namespace kel::sima
