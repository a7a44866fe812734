#include "engine/rail/RailCalc.h"

#include "core/values/ToleranceMath.h"
#include "engine/rail/RailInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kel {

namespace {
// Half away from zero at 6 decimals.
double Round6(double v) {
    if (!(std::fabs(v) < 1e12))
        return RoundDigits(v, 6);
    const double t = std::floor(std::fabs(v) * 1e6 + 0.5) / 1e6;
    return v < 0 ? -t : t;
}
} // namespace

int32_t RoundRailValue(double Value, int32_t Kind, int32_t Mode) {
    // Shortcuts giving exactly what the full rounding below gives: values
    // that round to 0 at 6 decimals, and rounding to whole units.
    const double a = std::fabs(Value);
    if (a < 4e-7)
        return 0;
    if (Kind != 1 && Kind != 2 && Kind != 3 && a < 1e9) {
        // With N the magnitude in millionths rounded half up, the quotient
        // and remainder of N / 10^6 decide the unit step as the
        // floating-point quotient does below 1e9, without its divisions.
        const int64_t N = static_cast<int64_t>(a * 1e6 + 0.5);
        const int64_t k = N / 1000000, rem = N % 1000000;
        const int64_t r = Mode == 0 ? k + (rem != 0) : Mode == 1 ? k : k + (rem >= 500000);
        return static_cast<int32_t>(Value < 0 ? -r : r);
    }
    double v = Round6(Value);
    if (!std::isfinite(v) || std::fabs(v) < 1e-8)
        return 0;
    double u = 1;
    switch (Kind) {
    case 1:
        u = 5;
        break;
    case 2:
        u = 10;
        break;
    case 3:
        u = 50;
        break;
    default:
        u = 1;
        break;
    }
    const double sgn = v < 0 ? -1.0 : 1.0;
    const double q = std::fabs(v) / u;
    double f = std::floor(q);
    if (Mode == 0) {
        if (q - f >= 1e-8)
            f += 1;
    } else if (Mode != 1) {
        if (q - f >= 0.5)
            f += 1;
    }
    return FloorToInt32(sgn * f * u);
}

double RoundUpRailValue3(double Value) {
    return RoundRailValue(Value * 1000.0, 0, 0) / 1000.0;
}

double RoundHalfUp2(double Value) {
    if (std::fabs(Value) < 1e-8)
        return 0;
    return std::trunc(Value * 100.0 + 0.500000001) / 100.0;
}

double RoundHalfUp3(double Value) {
    if (std::fabs(Value) < 1e-8)
        return 0;
    return std::trunc(Value * 1000.0 + 0.500000001) / 1000.0;
}

double CalcCantShift(int32_t Formula, double C, double H, double G, double Coef) {
    switch (Formula) {
    case 1:
        return C;
    case 2:
        return RoundUpRailValue(C * Coef);
    default:
        if (std::fabs(G) < 1e-8)
            return 0;
        return RoundUpRailValue(RoundUpRailValue(C) * H / G);
    }
}

void CalcTrainHenni(TRailInfo& Info, double R, double& Inner, double& Outer) {
    Inner = Outer = 0;
    R = std::fabs(R);
    if (R < 1e-8)
        return;
    const double L0 = Info.TrainL0(), L1 = Info.TrainL1(), L2 = Info.TrainL2(), B = Info.TrainB();
    const double f = std::sqrt(std::max(0.0, R * R - (L0 / 2) * (L0 / 2)));
    const double l = std::sqrt(std::max(0.0, f * f - (L1 / 2) * (L1 / 2)));
    const double inner = R - l;
    const double outer = std::sqrt((l + B / 2) * (l + B / 2) + (L2 / 2) * (L2 / 2)) - R - B / 2;
    Inner = RoundUpRailValue(inner * 1000.0);
    Outer = RoundUpRailValue(outer * 1000.0);
}

void CalcHenniValues(TRailInfo& Info, double R, double& Dib, double& Dob, double& Dit, double& Dot) {
    Dib = Dob = Dit = Dot = 0;
    R = std::fabs(R);
    if (R < 1e-8)
        return;
    Dib = RoundUpRailValue(Info.Hen_Kib() / R);
    Dob = RoundUpRailValue(Info.Hen_Kob() / R);
    Dit = RoundUpRailValue(Info.Hen_Kit() / R);
    Dot = RoundUpRailValue(Info.Hen_Kot() / R);
    if (Info.HenCalcMode() == 1) {
        double i = 0, o = 0;
        CalcTrainHenni(Info, R, i, o);
        Dib = Dit = i;
        Dob = Dot = o;
    }
}

void CalcHenniTopValues(TRailInfo& Info, double R, double& Dit, double& Dot) {
    Dit = Dot = 0;
    R = std::fabs(R);
    if (R < 1e-8)
        return;
    if (Info.HenCalcMode() == 1) {
        double i = 0, o = 0;
        CalcTrainHenni(Info, R, i, o);
        Dit = i;
        Dot = o;
        return;
    }
    Dit = RoundUpRailValue(Info.Hen_Kit() / R);
    Dot = RoundUpRailValue(Info.Hen_Kot() / R);
}

void CalcKakuValues(TRailInfo& Info, double C, double S, double R, TKakuValues& V) {
    V = TKakuValues{};
    if (std::fabs(R) < 1e-8)
        return;
    CalcHenniValues(Info, std::fabs(R), V.Dib, V.Dob, V.Dit, V.Dot);
    const int32_t formula = Info.WideCantFormula();
    const double coef = Info.WideCantCoef();
    const double g = Info.Gauge();
    const double sB = CalcCantShift(formula, C, Info.Ken_HB(), g, coef);
    const double sT = CalcCantShift(formula, C, Info.Ken_HT(), g, coef);
    if (IsWideCantNone(Info.WideCantModeI())) {
        V.Wib = V.Dib + S;
        V.Wit = V.Dit + S;
    } else {
        V.Wib = V.Dib + S + sB;
        V.Wit = V.Dit + S + sT;
    }
    if (IsWideCantNone(Info.WideCantModeO())) {
        V.Wob = V.Dob;
        V.Wot = V.Dot;
        return;
    }
    V.Wob = V.Dob - sB;
    V.Wot = V.Dot - sT;
    if (!Info.WideOutMinus()) {
        if (V.Wob < 1e-8)
            V.Wob = 0;
        if (V.Wot < 1e-8)
            V.Wot = 0;
    }
}

void CalcPFHenniValues(TRailInfo& Info, double R, double& Dip, double& Dop) {
    Dip = Dop = 0;
    R = std::fabs(R);
    if (R < 1e-8)
        return;
    double i = 0, o = 0;
    if (Info.HenCalcMode() != 0) {
        CalcTrainHenni(Info, R, i, o);
    } else if (R >= Info.PF_R() - 1e-8) {
        i = Info.PF_AboveWi() / R;
        o = Info.PF_AboveWo() / R;
    } else {
        i = Info.PF_UnderWi() / R - Info.PF_UnderZi();
        o = Info.PF_UnderWo() / R - Info.PF_UnderZo();
    }
    Dip = RoundUpRailValue(i);
    Dop = RoundUpRailValue(o);
}

void CalcPFKakuValues(TRailInfo& Info, double C, double S, double R, bool OutMinus, TPFKakuValues& V) {
    V = TPFKakuValues{};
    CalcPFHenniValues(Info, std::fabs(R), V.Dip, V.Dop);
    const double h = CalcCantShift(Info.WideCantFormula(), C, Info.PF_H(), Info.Gauge(), Info.WideCantCoef());
    V.Wip = V.Dip + S;
    if (!IsWideCantNone(Info.PF_WideCantModeI()))
        V.Wip += h;
    V.Wop = V.Dop;
    if (!IsWideCantNone(Info.PF_WideCantModeO()))
        V.Wop -= h;
    if (!OutMinus && V.Wop <= 1e-8)
        V.Wop = 0;
}

int32_t CalcCantMetro(int32_t G, double V, double R) {
    if (std::fabs(R) < 1e-8)
        return 0;
    const double c = std::fabs(G * V * V / (127.0 * R));
    if (!std::isfinite(c) || c > 2147483647.0)
        return 0;
    return static_cast<int32_t>(std::trunc(c + 0.500000001));
}

void CalcMetoroParam(TRailInfo& Info, double C, double S, TMetroParam& P) {
    P = TMetroParam{};
    const double G = Info.Gauge();
    const double den = G + std::fabs(S);
    if (den < 1e-8)
        return;
    const double u = std::fabs(C) / den;
    // A cant at or beyond the effective gauge tilts the car body fully over;
    // the formulas have no value there.
    if (u >= 1.0)
        return;
    const double v = std::sqrt(1.0 - u * u);
    const double t = u / v;
    const double HB = Info.Ken_HB(), HF = Info.Ken_HF(), HT = Info.Ken_HT();
    const double WA = Info.Ken_WA(), WB = Info.Ken_WB(), HPH = Info.Ken_HPH(), WPB = Info.Ken_WPB();
    P.qc = RoundUpRailValue(HB * u - (1 - v) * WB);
    P.qe = RoundUpRailValue(HF * u + (1 - v) * (WB + G));
    P.h = RoundUpRailValue(HT / v + ((WB + G) - (WA + HT * t)) * u - HT);
    P.qcx = RoundUpRailValue(HPH * u - (1 - v) * WPB);
    P.qex = RoundUpRailValue(HPH * u + (1 - v) * (WPB + G));
    P.qcy = RoundUpRailValue(HPH - (HPH * v - WB * u));
    P.qey = RoundUpRailValue(HPH * v + (WPB + G) * u - HPH);
}

int32_t CalcCantZeroSta(double L, double V1, double V2, int32_t Form, double& X) {
    X = 0;
    if (std::fabs(V1) < 1e-8 || std::fabs(V2) < 1e-8 || (Form != 0 && Form != 1))
        return 1;
    if (Form == 0) {
        X = L * V1 / (V1 + V2);
    } else {
        double c = (V2 - V1) / (V1 + V2);
        c = std::clamp(c, -1.0, 1.0);
        X = (L / std::numbers::pi) * std::acos(c);
    }
    return 0;
}

} // namespace kel
