/*
 * Compares points with a tolerance, edits point lists, divides arcs into chords and reads and
 * writes points, lists and arc records. Both arc methods take their turn from Sweep and their step
 * count from ArcSteps, then replace the list's points. Every stored point count is checked against
 * the bytes left before it is used to allocate or skip.
 */
#include "viewer/scene3d/Geom3D.h"

#include "engine/base/Stream.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <numbers>

namespace kel {

namespace {

// An arc is divided into steps of at most 5 degrees, at least 2 steps.
int ArcSteps(double sweep) {
    const double step = 5.0 * std::numbers::pi / 180.0;
    // The small slack keeps a rounding error from adding a step: a quarter turn gives 90 / 5 = 18,
    // and a quotient a hair above 18 still rounds up to 18, not 19.
    return std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / step - 1e-9)));
}

// Brings the turn into the range above 0 up to a full turn, so equal angles mean a whole circle.
// From 270 to 90 degrees the difference of -180 becomes 180.
double Sweep(double s1, double s2) {
    double sweep = s2 - s1;
    while (sweep <= 0.0)
        sweep += 2.0 * std::numbers::pi;
    // The slack leaves a full turn with rounding error whole; without it such a turn would shrink
    // to almost nothing.
    while (sweep > 2.0 * std::numbers::pi + 1e-12)
        sweep -= 2.0 * std::numbers::pi;
    return sweep;
}

void SkipPointList(TStream& S) {
    int32_t n = 0;
    ReadValue(S, n);
    // Dividing the bytes left by the 24 bytes of a point avoids multiplying an unchecked count.
    if (n < 0 || BytesLeft(S) / 24 < n)
        throw EReadError("point list: count beyond the data");
    ReadSkip(S, static_cast<int64_t>(n) * 24);
}

} // namespace

bool TPointX::operator==(const TPointX& o) const noexcept {
    const double dx = dX - o.dX, dy = dY - o.dY;
    // A NaN in the sum would make the comparison false, so Z has to be left out here. The limit
    // 1e-16 is a squared distance, that is 1e-8 in length.
    if (std::isnan(dZ) || std::isnan(o.dZ))
        return dx * dx + dy * dy < 1e-16;
    const double dz = dZ - o.dZ;
    return dx * dx + dy * dy + dz * dz < 1e-16;
}

void TPointX::WriteStm(TStream& S) const {
    WriteValue(S, dX);
    WriteValue(S, dY);
    WriteValue(S, dZ);
}

void TPointX::ReadStm(TStream& S) {
    ReadValue(S, dX);
    ReadValue(S, dY);
    ReadValue(S, dZ);
}

void TMakePolyline::AddPoint(const TPointX& p) {
    if (!FPoints.empty()) {
        const TPointX& last = FPoints.back();
        if (CheckMode == mdpCube && last == p)
            return;
        // NaN heights force the plan comparison in operator==, so points above one another count
        // as equal.
        if (CheckMode == mdpPlan && TPointX{last.dX, last.dY, NAN} == TPointX{p.dX, p.dY, NAN})
            return;
    }
    FPoints.push_back(p);
}

void TMakePolyline::InsPoint(int index, const TPointX& p) {
    index = std::clamp(index, 0, Count());
    FPoints.insert(FPoints.begin() + index, p);
}

const TPointX& TMakePolyline::GetPoint(int index) const {
    // Lets a caller walk the edges of a closed outline as points i and i + 1 without wrapping the
    // index. An empty list still raises.
    if (index == Count() && !FPoints.empty())
        return FPoints[0];
    if (index < 0 || index >= Count())
        throw ERangeError("GetPointの範囲エラー");
    return FPoints[static_cast<std::size_t>(index)];
}

void TMakePolyline::SetPoint(int index, const TPointX& p) {
    if (index < 0 || index >= Count())
        throw ERangeError("GetPointの範囲エラー");
    FPoints[static_cast<std::size_t>(index)] = p;
}

void TMakePolyline::Reverse() {
    std::reverse(FPoints.begin(), FPoints.end());
}

void TMakePolyline::ExchangeXY() {
    for (TPointX& p : FPoints)
        std::swap(p.dX, p.dY);
}

void TMakePolyline::ArcToPolyLine(double dX, double dY, double dR, double dS1, double dS2) {
    FPoints.clear();
    const double sweep = Sweep(dS1, dS2);
    const int n = ArcSteps(sweep);
    // Both ends are included, so n steps give n + 1 points: a quarter turn has 19, and a full
    // circle ends on its starting position again.
    for (int i = 0; i <= n; ++i) {
        const double a = dS1 + sweep * i / n;
        FPoints.push_back({dX + dR * std::cos(a), dY + dR * std::sin(a), 0.0});
    }
}

void TMakePolyline::EllipseToPolyLine(double dX, double dY, double dR1, double dR2, double dRad, double dS1,
                                      double dS2) {
    FPoints.clear();
    const double sweep = Sweep(dS1, dS2);
    const int n = ArcSteps(sweep);
    const double c = std::cos(dRad), s = std::sin(dRad);
    for (int i = 0; i <= n; ++i) {
        const double a = dS1 + sweep * i / n;
        // The angle is the ellipse's parameter, applied on its own axes before the rotation by
        // dRad and the shift to the centre.
        const double u = dR1 * std::cos(a), v = dR2 * std::sin(a);
        FPoints.push_back({dX + u * c - v * s, dY + u * s + v * c, 0.0});
    }
}

void TMakePolyline::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(FPoints.size()));
    for (const TPointX& p : FPoints)
        p.WriteStm(S);
}

void TMakePolyline::LoadFromStream(TStream& S) {
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || BytesLeft(S) / 24 < n)
        throw EReadError("TMakePolyline: point count beyond the data");
    std::vector<TPointX> pts(static_cast<std::size_t>(n));
    for (TPointX& p : pts)
        p.ReadStm(S);
    FPoints = std::move(pts);
}

void TCircle::Road3DSaveToStream(TStream& S) const {
    for (double v : {dX, dY, dZ, dS1, dS2})
        WriteValue(S, v);
    WriteValue(S, nMode);
    // A zero count is the whole empty list; SkipPointList reads it back and skips nothing.
    WriteValue(S, int32_t{0});
}

void TCircle::Road3DLoadFromStream(TStream& S) {
    for (double* v : {&dX, &dY, &dZ, &dS1, &dS2})
        ReadValue(S, *v);
    ReadValue(S, nMode);
    SkipPointList(S);
}

void TEllipse::Road3DSaveToStream(TStream& S) const {
    for (double v : {dX, dY, dZ, dR1, dR2, dRad, dS1, dS2})
        WriteValue(S, v);
    WriteValue(S, nMode);
    WriteValue(S, int32_t{0});
}

void TEllipse::Road3DLoadFromStream(TStream& S) {
    for (double* v : {&dX, &dY, &dZ, &dR1, &dR2, &dRad, &dS1, &dS2})
        ReadValue(S, *v);
    ReadValue(S, nMode);
    SkipPointList(S);
}

} // namespace kel
