#pragma once
// The calculation kernel of the railway curve data of one track: the
// rounding every railway value goes through, the lateral shift that cant
// causes at a height, the curve offsets (deviations) of a vehicle, the
// clearance and platform widening of a curve, the equilibrium cant and the
// clearance-shift parameters of the subway modes, and the zero point of a
// reverse cant run-off.
//
// Units: cant, slack, widening, offsets and heights in mm; radii in m; speeds
// in km/h. Every operation works on the absolute radius and reads the track's
// rail information through its properties (which supply the defaults).
// Results go to caller-owned variables that are first set to 0.
#include <cmath>
#include <cstdint>

namespace kel {

class TRailInfo;

// v rounded to 6 decimals, then to a multiple of 1, 5, 10 or 50 (kind 0..3,
// any other kind 1): mode 0 up (away from zero, with 1e-8 slack), mode 1 down
// (towards zero), any other mode half up. |v| < 1e-8 gives 0.
int32_t RoundRailValue(double Value, int32_t Kind, int32_t Mode);
// RoundRailValue(v, 0, 0): up to a whole unit. Magnitudes below 1e9 are
// answered here from the millionths rounded half up, as RoundRailValue
// answers them.
inline int32_t RoundUpRailValue(double Value) {
    const double a = Value < 0 ? -Value : Value;
    if (a < 4e-7)
        return 0;
    if (a < 1e9) {
        const int64_t N = static_cast<int64_t>(a * 1e6 + 0.5);
        const int64_t r = (N + 999999) / 1000000;
        return static_cast<int32_t>(Value < 0 ? -r : r);
    }
    return RoundRailValue(Value, 0, 0);
}
// floor(v) as a 32-bit value, held at the ends of its range (NaN gives 0):
// the values worked from a damaged file's dimensions may lie beyond it.
inline int32_t FloorToInt32(double Value) noexcept {
    if (!(Value == Value))
        return 0;
    const double f = std::floor(Value);
    if (f >= 2147483647.0)
        return INT32_MAX;
    if (f <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}
// Up to 0.001.
double RoundUpRailValue3(double Value);
// Half up to 0.01 and 0.001 (0 when |v| < 1e-8).
double RoundHalfUp2(double Value);
double RoundHalfUp3(double Value);

// The shift that cant C causes at height H over gauge G: formula 1 gives C,
// 2 C x Coef rounded up, any other (C rounded up) x H / G rounded up.
double CalcCantShift(int32_t Formula, double C, double H, double G, double Coef);
inline double CantWideAtHeight(int32_t Formula, double C, double H, double G, double Coef) {
    return CalcCantShift(Formula, C, H, G, Coef);
}

// Curve offsets of the vehicle: inner and outer, lower and upper.
void CalcHenniValues(TRailInfo& Info, double R, double& Dib, double& Dob, double& Dit, double& Dot);
// The upper pair alone, as CalcHenniValues gives it.
void CalcHenniTopValues(TRailInfo& Info, double R, double& Dit, double& Dot);
inline void HenDeviations(TRailInfo& Info, double R, double& Kib, double& Kob, double& Kit, double& Kot) {
    CalcHenniValues(Info, R, Kib, Kob, Kit, Kot);
}
// The offsets from the train dimensions. A radius the vehicle cannot take
// (a negative value under a root) is worked with the root taken as 0, so the
// results stay finite.
void CalcTrainHenni(TRailInfo& Info, double R, double& Inner, double& Outer);
// The clearance widening of a curve with cant C and slack S (magnitudes).
struct TKakuValues {
    double Wib = 0, Wob = 0, Wit = 0, Wot = 0, Dib = 0, Dob = 0, Dit = 0, Dot = 0;
};
void CalcKakuValues(TRailInfo& Info, double C, double S, double R, TKakuValues& V);
inline void CalcKenWide(TRailInfo& Info, double C, double S, double R, TKakuValues& V) {
    CalcKakuValues(Info, C, S, R, V);
}
// Platform offsets and widening.
void CalcPFHenniValues(TRailInfo& Info, double R, double& Dip, double& Dop);
inline void PlatformDeviations(TRailInfo& Info, double R, double& Inner, double& Outer) {
    CalcPFHenniValues(Info, R, Inner, Outer);
}
struct TPFKakuValues {
    double Wip = 0, Wop = 0, Dip = 0, Dop = 0;
};
void CalcPFKakuValues(TRailInfo& Info, double C, double S, double R, bool OutMinus, TPFKakuValues& V);
inline void CalcFormWide(TRailInfo& Info, double C, double S, double R, bool OutMinus, TPFKakuValues& V) {
    CalcPFKakuValues(Info, C, S, R, OutMinus, V);
}

// The equilibrium cant of the subway modes, half up to whole mm.
int32_t CalcCantMetro(int32_t G, double V, double R);
inline int32_t CalcMetroCant(int32_t G, double V, double R) {
    return CalcCantMetro(G, V, R);
}
// The seven clearance shifts of a canted vehicle in the subway modes.
struct TMetroParam {
    int32_t qc = 0, qe = 0, h = 0, qcx = 0, qex = 0, qcy = 0, qey = 0;
};
void CalcMetoroParam(TRailInfo& Info, double C, double S, TMetroParam& P);
inline void CalcMetroKen(TRailInfo& Info, double C, double S, TMetroParam& P) {
    CalcMetoroParam(Info, C, S, P);
}

// The distance from the start of a transition of length L whose end values
// V1, V2 (magnitudes) lie on opposite sides, at which the value passes zero:
// form 0 straight line, 1 half sine. 0 when found, 1 when there is none.
int32_t CalcCantZeroSta(double L, double V1, double V2, int32_t Form, double& X);

} // namespace kel
