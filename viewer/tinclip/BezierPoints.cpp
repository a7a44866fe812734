#include "viewer/tinclip/BezierPoints.h"

#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <array>
#include <cmath>

namespace kel {

namespace {

constexpr int kBezierSteps = 50;

struct TWeights {
    std::array<std::array<double, 3>, kBezierSteps + 1> w{};
    TWeights() {
        for (int i = 0; i <= kBezierSteps; ++i) {
            const double t = static_cast<double>(i) / kBezierSteps;
            w[static_cast<size_t>(i)] = {(1 - t) * (1 - t), 2 * (1 - t) * t, t * t};
        }
    }
};

const TWeights& Weights() {
    static const TWeights w;
    return w;
}

void CheckPitch(double APitch) {
    if (!(APitch > 0) || !std::isfinite(APitch))
        throw ERangeError("division pitch must be a positive number");
}

double PlanLen(const TMakePolyline& p) {
    double L = 0;
    for (int i = 1; i < p.Count(); ++i)
        L += std::hypot(p[i].dX - p[i - 1].dX, p[i].dY - p[i - 1].dY);
    return L;
}

TPointX Lerp(const TPointX& a, const TPointX& b, double f) {
    return {a.dX + (b.dX - a.dX) * f, a.dY + (b.dY - a.dY) * f, a.dZ + (b.dZ - a.dZ) * f};
}

// Curve from S to E over the crossing of their direction lines into APoly;
// false when the lines do not cross.
bool CornerCurve(const TPointX& S, const TPointX& E, double AngS, double AngE, TMakePolyline& APoly,
                 double& cx, double& cy) {
    if (nubInterLined(0, S.dX, S.dY, AngS, 0, E.dX, E.dY, AngE, 0, &cx, &cy) != kNubOk)
        return false;
    aoBezierCurve(APoly, S.dX, S.dY, cx, cy, E.dX, E.dY);
    aoSetLenHeight(APoly, S.dZ, E.dZ);
    return true;
}

} // namespace

bool aoBezierCurve(TMakePolyline& APoly, double x0, double y0, double x1, double y1, double x2, double y2) {
    APoly.Clear();
    for (const auto& w : Weights().w)
        APoly.Points().push_back(
            TPointX(w[0] * x0 + w[1] * x1 + w[2] * x2, w[0] * y0 + w[1] * y1 + w[2] * y2, 0));
    return APoly.Count() > 1;
}

double aoBezierAngle(double t, double x0, double y0, double x1, double y1, double x2, double y2) {
    const double dx = 2 * (1 - t) * (x1 - x0) + 2 * t * (x2 - x1);
    const double dy = 2 * (1 - t) * (y1 - y0) + 2 * t * (y2 - y1);
    return std::atan2(dy, dx);
}

void aoSetLenHeight(TMakePolyline& APoly, double AZ1, double AZ2) {
    const double L = PlanLen(APoly);
    double s = 0;
    for (int i = 0; i < APoly.Count(); ++i) {
        if (i > 0)
            s += std::hypot(APoly[i].dX - APoly[i - 1].dX, APoly[i].dY - APoly[i - 1].dY);
        APoly.Points()[static_cast<size_t>(i)].dZ = L > 0 ? nubHDaiked(0, AZ1, L, AZ2, s) : AZ1;
    }
}

bool aoDivPolyPitch(const TMakePolyline& APoly, double APitch, TAOExPoints& APoints,
                    const TAOAngleFunc& AAngFunc) {
    CheckPitch(APitch);
    APoints.Clear();
    if (APoly.Count() < 2)
        return false;
    const double L = PlanLen(APoly);
    if (!(L > 0))
        return false;
    const double c = std::trunc(L / APitch);
    const double r = L - c * APitch;
    double e = (c > 0 && r < APitch / 2) ? (r + APitch) / 2 : r / 2;
    double s0 = 0;
    for (int i = 1; i < APoly.Count(); ++i) {
        const TPointX& a = APoly[i - 1];
        const TPointX& b = APoly[i];
        const double h = std::hypot(b.dX - a.dX, b.dY - a.dY);
        while (e < s0 + h) {
            const double m = e / L;
            auto* p = new TAOExPoint(&APoints);
            p->SetData(Lerp(a, b, (e - s0) / h), e, AAngFunc ? AAngFunc(m) : 0, 0);
            p->IsMid = true;
            p->MidFact = m;
            APoints.Add(p);
            e += APitch;
        }
        s0 += h;
    }
    return APoints.Count() > 0;
}

bool aoBezierPolyLine(const TPointX& P0, const TPointX& P2, double Ang0, double Ang2, double APitch,
                      TAOExPoints& APoints) {
    CheckPitch(APitch);
    APoints.Clear();
    TMakePolyline curve;
    double cx = 0, cy = 0;
    if (!CornerCurve(P0, P2, Ang0, Ang2, curve, cx, cy))
        return false;
    aoDivPolyPitch(curve, APitch, APoints,
                   [&](double t) { return aoBezierAngle(t, P0.dX, P0.dY, cx, cy, P2.dX, P2.dY); });
    return APoints.Count() > 0;
}

bool aoBezierPolyLine2(const TMakePolyline& ALine1, const TMakePolyline& ALine2, double Ang1, double Ang2,
                       double APitch, TAOExPoints& APoints, TPolylineList& APolyList) {
    CheckPitch(APitch);
    const int n1 = ALine1.Count(), n2 = ALine2.Count();
    if (n1 == 0 || n2 == 0)
        return false;
    APoints.Clear();
    APolyList.Clear();
    for (int i = 0; i < std::max(n1, n2); ++i) {
        const TPointX S = ALine1[std::min(i, n1 - 1)];
        const TPointX E = ALine2[std::min(i, n2 - 1)];
        TMakePolyline& poly = APolyList.Items(APolyList.Add());
        double cx = 0, cy = 0;
        if (!CornerCurve(S, E, Ang1, Ang2, poly, cx, cy)) {
            poly.Clear();
            poly.Points().push_back(S);
            continue;
        }
        aoDivPolyPitch(poly, APitch, APoints,
                       [&](double t) { return aoBezierAngle(t, S.dX, S.dY, cx, cy, E.dX, E.dY); });
    }
    return APoints.Count() > 0;
}

void aoGetLenPoints(const TMakePolyline& APoly, const std::vector<double>& ALens, TMakePolyline& AResult) {
    size_t k = 0;
    double s0 = 0;
    for (int i = 1; i < APoly.Count() && k < ALens.size(); ++i) {
        const TPointX& a = APoly[i - 1];
        const TPointX& b = APoly[i];
        const double h = std::hypot(b.dX - a.dX, b.dY - a.dY);
        while (k < ALens.size() && s0 + h > ALens[k]) {
            AResult.Points().push_back(Lerp(a, b, h > 0 ? (ALens[k] - s0) / h : 0));
            ++k;
        }
        s0 += h;
    }
}

void aoMakeMidLines(const TAOExPoints& APoints, const TPolylineList& APolyList, TPolylineList& AResultList) {
    AResultList.Clear();
    const int n = APoints.Count();
    for (int j = 0; j < n; ++j)
        AResultList.Add();
    for (const TMakePolyline* poly : APolyList.List()) {
        if (poly->Count() == 0)
            continue;
        const double L = PlanLen(*poly);
        TMakePolyline work;
        if (!(L > 0)) {
            for (int j = 0; j < n; ++j)
                work.Points().push_back(poly->First());
        } else {
            std::vector<double> lens;
            for (int j = 0; j < n; ++j)
                lens.push_back(L * APoints[j]->MidFact);
            aoGetLenPoints(*poly, lens, work);
        }
        for (int j = 0; j < work.Count() && j < n; ++j)
            AResultList[j].Points().push_back(work[j]);
    }
}

TPointX aoInterPoint(double A, double B, double C, const TPointX& P, const TPointX& Q) {
    return {nubHDaiked(A, P.dX, B, Q.dX, C), nubHDaiked(A, P.dY, B, Q.dY, C),
            nubHDaiked(A, P.dZ, B, Q.dZ, C)};
}

TPointX aoInterPointLimit(double A, double B, double C, const TPointX& P, const TPointX& Q) {
    if (C <= 0)
        return P;
    if (C >= B)
        return Q;
    return aoInterPoint(A, B, C, P, Q);
}

} // namespace kel
