// Transition-curve quantities: clothoid parameter and length, end values,
// origin, points in the origin frame, inflection, abscissa conversions,
// centre distances and convex transition pairs.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/mathul/Mathul.h"
#include "platform/mathul/TransitionPoints.h"
#include "platform/mathul/internal/Curve.h"
#include "platform/sys/CBoundary.h"

using namespace kel;
using namespace kel::mathul;

namespace {

// What an entry with a number for its result gives when it fails.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

template <class T> void Put(T* p, T v) {
    if (p)
        *p = v;
}

bool TransitionKind(int32_t k) {
    return k >= 3 && k <= 14;
}

// Kinds 7, 8, 11 and 12 measure a transition along its length, 9, 10, 13
// and 14 the same shapes along the tangent (two above). Kind in the length
// measure or, with AlongTangent, the tangent measure; 0 for any other kind.
int32_t MeasuredKind(int32_t Kind, bool AlongTangent) {
    const bool byLength = Kind == 7 || Kind == 8 || Kind == 11 || Kind == 12;
    const bool byTangent = Kind == 9 || Kind == 10 || Kind == 13 || Kind == 14;
    if (AlongTangent)
        return byTangent ? Kind : byLength ? Kind + 2 : 0;
    return byLength ? Kind : byTangent ? Kind - 2 : 0;
}

// One conversion along a transition (Kind in the measure AlongTangent
// asks for, or the other) of Extent in that measure: Straight for the kinds
// 1 to 6 that have no transition, Degenerate for a zero extent, otherwise
// what Convert gives on the shape; 0 and kNubBadKind for an unknown kind.
template <class F>
int32_t ConvertOnTransition(int32_t Kind, bool AlongTangent, double R1, double Extent, double R2,
                            double Straight, double Degenerate, double* Out, F Convert) {
    if (Kind >= 1 && Kind <= 6) {
        Put(Out, Straight);
        return kNubOk;
    }
    const int32_t k = MeasuredKind(Kind, AlongTangent);
    if (!k) {
        Put(Out, 0.0);
        return kNubBadKind;
    }
    if (Extent == 0.0) {
        Put(Out, Degenerate);
        return kNubOk;
    }
    Shape sh;
    sh.Init(k, R1, Extent, R2);
    Put(Out, Convert(sh));
    return kNubOk;
}

// Full extent of a transition in its own position measure.
double Extent(const Shape& sh, int32_t kind, double para) {
    return kind == 3 ? sh.ext : std::fabs(para);
}

// Position of zero law curvature; false when the law has none.
bool ZeroCurvaturePos(const Shape& sh, double& t) {
    if (sh.k1 == 0.0) {
        t = 0.0;
        return true;
    }
    const double dk = sh.k2 - sh.k1;
    switch (sh.law) {
    case Law::Linear:
        t = -sh.k1 / sh.kp;
        return true;
    case Law::CubicX: {
        if (dk == 0.0)
            return false;
        const double x = -sh.k1 * sh.ext / dk;
        t = sh.abscissaPos ? x : sh.LenOfX(x);
        return true;
    }
    case Law::SineLen:
    case Law::SineX: {
        if (dk == 0.0)
            return false;
        const double q = -sh.k1 / dk;
        if (!(q >= 0.0 && q <= 1.0))
            return false;
        const double p = 2.0 * sh.ext / kPi * std::asin(std::sqrt(q));
        t = (sh.law == Law::SineX && !sh.abscissaPos) ? sh.LenOfX(p) : p;
        return true;
    }
    default:
        return false;
    }
}

// End values of a transition in the frame of its start.
int32_t EndValues(int32_t Kind, double R1, double A, double R2, double& X, double& Y, double& Tau) {
    X = Y = Tau = 0.0;
    if (!TransitionKind(Kind))
        return kNubBadKind;
    if (A == 0.0)
        return kNubZeroParameter;
    Shape sh;
    const int32_t rc = sh.Init(Kind, R1, A, R2);
    if (rc)
        return rc;
    if (Kind == 3 && sh.law != Law::Linear)
        return kNubEqualCurvature;
    const Local l = sh.At(Extent(sh, Kind, A), false);
    X = l.u;
    Y = l.v;
    Tau = l.phi;
    return kNubOk;
}

} // namespace

namespace kel::mathul {

// The shape, the zero-curvature position t0 and what depends only on them.
struct TransitionPoints::State {
    Shape sh;
    double t0 = 0.0;
    bool direct = false; // a clothoid evaluated in its origin frame
    Local l0{};          // the frame point otherwise
    double c0 = 1.0, s0 = 0.0;
};

TransitionPoints::TransitionPoints() = default;
TransitionPoints::~TransitionPoints() = default;

int32_t TransitionPoints::Init(int32_t Kind, double R1, double Para, double R2) {
    s_.reset();
    if (!TransitionKind(Kind))
        return kNubBadKind;
    if (Para == 0.0)
        return kNubZeroParameter;
    auto st = std::make_unique<State>();
    const int32_t rc = st->sh.Init(Kind, R1, Para, R2);
    if (rc)
        return rc;
    // The frame is that of the zero-curvature point. A law without one (equal
    // end curvatures, a same-sign sine half-wave) is placed in the frame of
    // its start, which is what nubCurveOrigind hands back for it, so that the
    // two entries together still place every point of the element.
    const Shape& sh = st->sh;
    double t0 = 0.0;
    if (sh.law == Law::Arc || sh.law == Law::Straight || !ZeroCurvaturePos(sh, t0))
        t0 = 0.0;
    st->t0 = t0;
    st->direct = sh.law == Law::Linear && t0 != 0.0;
    st->l0 = sh.At(t0, false);
    st->c0 = std::cos(st->l0.phi);
    st->s0 = std::sin(st->l0.phi);
    s_ = std::move(st);
    return kNubOk;
}

void TransitionPoints::At(double X, double* U, double* V, double* A, double* XM, double* YM,
                          double* R) const {
    if (!s_)
        return;
    const Shape& sh = s_->sh;
    double u = 0, v = 0, a = 0, k = 0;
    bool rotate = !s_->direct;
    if (s_->direct) {
        const double sig = sh.sig0 + X;
        ClothoidUV(sh.kp, sig, u, v);
        a = 0.5 * sh.kp * sig * sig;
        k = sh.kp * sig;
        // Beyond the series: rotate the start-frame result.
        rotate = !sh.originSeriesOk || 0.5 * std::fabs(sh.kp) * sig * sig > 3.0;
    }
    if (rotate) {
        const Local& l0 = s_->l0;
        const Local l = sh.At(X, false);
        const double c = s_->c0, s = s_->s0;
        const double du = l.u - l0.u, dv = l.v - l0.v;
        u = du * c + dv * s;
        v = -du * s + dv * c;
        a = l.phi - l0.phi;
        if (!s_->direct)
            k = l.kLaw;
    }
    Put(U, u);
    Put(V, v);
    Put(A, a);
    if (k == 0.0) {
        Put(XM, 0.0);
        Put(YM, 0.0);
        Put(R, 0.0);
        return;
    }
    if (XM || YM) { // the centre costs a sine and cosine: only when asked
        Put(XM, u - std::sin(a) / k);
        Put(YM, v + std::cos(a) / k);
    }
    Put(R, 1.0 / std::fabs(k));
}

} // namespace kel::mathul
extern "C" {

double nubCloAtoLd(double A, double R1, double R2) {
    return kel::CBoundary(std::numeric_limits<double>::quiet_NaN(),
                          [&] { return A * A * std::fabs(Recip(R2) - Recip(R1)); });
}

double nubCloLtoAd(double L, double R1, double R2) {
    return kel::CBoundary(kNoValue, [&]() -> double {
        const double dk = std::fabs(Recip(R2) - Recip(R1));
        if (!(dk > 0.0))
            return 0.0;
        return std::sqrt(std::fabs(L) / dk);
    });
}

int32_t nubCurvesd(int32_t Kind, double /*Eps*/, double R1, double A, double R2, double* X, double* Y,
                   double* Tau, double* Xm, double* DR) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        double x, y, tau;
        const int32_t rc = EndValues(Kind, R1, A, R2, x, y, tau);
        Put(X, x);
        Put(Y, y);
        Put(Tau, tau);
        if (rc) {
            Put(Xm, 0.0);
            Put(DR, 0.0);
            return rc;
        }
        const double xm = x - R2 * std::sin(tau);
        const double ym = y + R2 * std::cos(tau);
        Put(Xm, xm);
        Put(DR, std::fabs(ym) - std::fabs(R2));
        return kNubOk;
    });
}

int32_t nubCurveOrigind(int32_t Mode, int32_t Kind, double /*Eps*/, double X, double Y, double Dir, double R1,
                        double Para, double R2, double* X0, double* Y0, double* S0) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        const ModeConv mc(Mode);
        Curve c;
        const Vec p = mc.Pt(X, Y);
        const auto start = [&]() {
            Put(X0, X);
            Put(Y0, Y);
            Put(S0, NormRad(Dir));
        };
        if (!TransitionKind(Kind)) {
            start();
            return kNubBadKind;
        }
        if (Recip(R1) == Recip(R2)) {
            start();
            return kNubEqualCurvature;
        }
        if (Para == 0.0) {
            start();
            return kNubZeroParameter;
        }
        const int32_t rc = c.InitInline(Kind, p.x, p.y, mc.Ang(Dir), R1, Para, R2, 0.0);
        if (rc) {
            start();
            return rc;
        }
        double t;
        if (!ZeroCurvaturePos(c.sh, t)) {
            start();
            return kNubNoSolution;
        }
        double x, y, d;
        c.Point(t, x, y, d);
        mc.PtOut(Vec{x, y}, X0, Y0);
        Put(S0, mc.AngOut(d));
        return kNubOk;
    });
}

int32_t nubKanwad(int32_t Kind, double /*Eps*/, double R1, double Para, double R2, double X, double* U,
                  double* V, double* A, double* XM, double* YM, double* R) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        TransitionPoints tp;
        const int32_t rc = tp.Init(Kind, R1, Para, R2);
        if (rc) {
            Put(U, 0.0);
            Put(V, 0.0);
            Put(A, 0.0);
            Put(XM, 0.0);
            Put(YM, 0.0);
            Put(R, 0.0);
            return rc;
        }
        tp.At(X, U, V, A, XM, YM, R);
        return kNubOk;
    });
}

int32_t nubTetuK0d(int32_t Kind, double R1, double Para, double R2, double /*Z*/, double* K0) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(K0, 0.0);
        if (Kind < 0 || Kind > 14)
            return kNubBadKind;
        const double k1 = Recip(R1), k2 = Recip(R2);
        if (!(k1 * k2 < 0.0) || !TransitionKind(Kind) || Para == 0.0)
            return kNubNoSolution;
        if (Kind == 3) {
            Put(K0, Para * Para * std::fabs(k1));
            return kNubOk;
        }
        if (Kind == 4 || Kind == 5) {
            Put(K0, std::fabs(Para) * std::fabs(k1) / (std::fabs(k1) + std::fabs(k2)));
            return kNubOk;
        }
        Shape sh;
        if (sh.Init(Kind, R1, Para, R2))
            return kNubBadKind;
        double t;
        if (!ZeroCurvaturePos(sh, t))
            return kNubNoSolution;
        Put(K0, t);
        return kNubOk;
    });
}

int32_t nubTcltoXd(int32_t Kind, double R1, double L, double R2, double* X) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return ConvertOnTransition(Kind, false, R1, L, R2, L, 0.0, X,
                                   [&](const Shape& sh) { return std::copysign(sh.ext, L); });
    });
}

int32_t nubTcltoX2d(int32_t Kind, double R1, double L, double R2, double S, double* X) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return ConvertOnTransition(Kind, false, R1, L, R2, S, S, X,
                                   [&](const Shape& sh) { return sh.XOfLen(S); });
    });
}

int32_t nubXtoTcl2d(int32_t Kind, double R1, double R2, double XExt, double X, double* S) {
    return kel::CBoundary(kNubErrorTooLarge, [&] {
        return ConvertOnTransition(Kind, true, R1, XExt, R2, X, X, S,
                                   [&](const Shape& sh) { return sh.LenOfX(X); });
    });
}

int32_t nubEnsinMLd(int32_t Kind, double R1, double A1, double A2, double R2, double TL, double* M) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(M, 0.0);
        if (!(std::fabs(R1) > kRecipEps) || !(std::fabs(R2) > kRecipEps))
            return kNubZeroRadius;
        if (A1 < 0.0) {
            double x, y, tau;
            const int32_t rc = EndValues(Kind, R1, -A1, R2, x, y, tau);
            if (rc)
                return rc;
            const double cx = x - R2 * std::sin(tau), cy = y + R2 * std::cos(tau);
            Put(M, std::hypot(cx, cy - R1));
            return kNubOk;
        }
        double xm1 = 0, dr1 = 0, xm2 = 0, dr2 = 0;
        if (A1 != 0.0) {
            const int32_t rc =
                nubCurvesd(Kind, 0.0, 0.0, A1, std::fabs(R1), nullptr, nullptr, nullptr, &xm1, &dr1);
            if (rc)
                return rc;
        }
        if (A2 != 0.0) {
            const int32_t rc =
                nubCurvesd(Kind, 0.0, 0.0, A2, std::fabs(R2), nullptr, nullptr, nullptr, &xm2, &dr2);
            if (rc)
                return rc;
        }
        const double along = xm1 + TL + xm2;
        const double across = (R2 + Sgn(R2) * dr2) - (R1 + Sgn(R1) * dr1);
        Put(M, std::hypot(along, across));
        return kNubOk;
    });
}

int32_t nubTotu3d(int32_t Kind, double A1, double A2, double E, double* R) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(R, 0.0);
        if (!TransitionKind(Kind))
            return kNubBadKind;
        if (!(E > 0.0))
            return kNubNoSolution;
        if (A1 == 0.0 && A2 == 0.0)
            return kNubZeroParameter;
        if (Kind == 3)
            Put(R, std::sqrt((A1 * A1 + A2 * A2) / (2.0 * E)));
        else
            Put(R, (std::fabs(A1) + std::fabs(A2)) / (2.0 * E));
        return kNubOk;
    });
}

int32_t nubTotu1d(int32_t Kind, double R, double E, double* A) {
    return kel::CBoundary(kNubErrorTooLarge, [&]() -> int32_t {
        Put(A, 0.0);
        if (!TransitionKind(Kind))
            return kNubBadKind;
        if (!(E > 0.0))
            return kNubNoSolution;
        if (!(std::fabs(R) > kRecipEps))
            return kNubZeroRadius;
        Put(A, Kind == 3 ? std::fabs(R) * std::sqrt(E) : std::fabs(R) * E);
        return kNubOk;
    });
}

} // extern "C"
