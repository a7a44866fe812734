/*
 * Rounds and compares doubles at a chosen number of decimals. The comparisons and range tests go
 * through the virtual Round, so a subclass that overrides it changes them as well. Separate from
 * this, the tolerance helpers compare plain differences with one process-wide atomic value.
 */
#include "core/base/Precision.h"

#include "core/base/DecimalDigits.h"
#include "platform/sys/KelError.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace kel {

namespace {

constexpr double kEpsTable[10] = {1, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

std::atomic<double> gDefaultTolerance{1e-6};

// Value rounded on its decimal digits at n decimals by mode.
double RoundOnDigits(double value, int mode, int n) {
    TDecimalRec r;
    DecimalFromDouble(r, mode, value, n);
    return DecimalToDouble(r);
}

// The bound is strict: a difference of exactly tol counts as different. With a NaN both tests fail
// and the result is 1, so MinValueTol then returns b and MaxValueTol returns a.
int CompareTol(double a, double b, double tol) {
    if (std::fabs(a - b) < tol)
        return 0;
    return a < b ? -1 : 1;
}

} // namespace

double EPS(int n) {
    if (n < 0)
        throw EConvertError("マイナス値は設定できません");
    if (n <= 9)
        return kEpsTable[n];
    return std::pow(10.0, -n);
}

void TPrecision::SetPrecision(int32_t n) {
    double e = EPS(n); // raises before anything changes
    FPrecision = n;
    FEPS = e;
}

double TPrecision::Round(double value) const {
    double r;
    if (RoundHalfAwayExact(value, FPrecision, r))
        return r;
    return RoundOnDigits(value, 0, FPrecision);
}
double TPrecision::Ceil(double value) const {
    return RoundOnDigits(value, 1, FPrecision);
}
double TPrecision::Floor(double value) const {
    return RoundOnDigits(value, 2, FPrecision);
}
double TPrecision::Trunc(double value) const {
    return RoundOnDigits(value, 3, FPrecision);
}

int32_t TPrecision::Sign(double value) const {
    double r = Round(value);
    // EPS underflows to 0 beyond about 323 decimals; a zero is still zero.
    if (r == 0 || std::fabs(r) < FEPS / 2)
        return 0;
    return r < 0 ? -1 : 1;
}

int32_t TPrecision::Compare(double value1, double value2) const {
    double d = value1 - value2;
    if (std::fabs(d) > 1)
        return d < 0 ? -1 : 1;
    return Sign(Round(value1) - Round(value2));
}

bool TPrecision::Equal(double value1, double value2) const {
    if (FPrecision >= 1 && std::fabs(value1 - value2) >= 1)
        return false;
    const double r1 = Round(value1), r2 = Round(value2);
    return r1 == r2 || std::fabs(r1 - r2) < FEPS / 2;
}

bool TPrecision::InRange(double st, double ed, double value) const {
    if (st > ed)
        std::swap(st, ed);
    return Compare(value, st) >= 0 && Compare(value, ed) <= 0;
}

// Touching counts as crossing: 0 to 1 and 1 to 2 give true, since neither interval compares wholly
// beyond the other.
bool TPrecision::IsCross(double st1, double ed1, double st2, double ed2) const {
    if (st1 > ed1)
        std::swap(st1, ed1);
    if (st2 > ed2)
        std::swap(st2, ed2);
    if (Compare(st2, st1) < 0 && Compare(ed2, st1) < 0)
        return false;
    if (Compare(st2, ed1) > 0 && Compare(ed2, ed1) > 0)
        return false;
    return true;
}

// A NaN value fails the first test and gives the lower end; with st above ed the result is ed
// whatever the value.
double TPrecision::Trim(double st, double ed, double value) {
    if (value > st)
        return value < ed ? value : ed;
    return ed > st ? st : ed;
}

void TOrvPrec::SetFineMode(bool fine) {
    FFineMode = fine;
    const int n = fine ? 8 : 6;
    FPrecSta.SetPrecision(n);
    FPrecXY.SetPrecision(n);
    FPrecPara.SetPrecision(n);
}

TInternalPrec& GetInternalPrec() {
    static TInternalPrec instance;
    return instance;
}

std::string RoundFloatToStr(int mode, double value, int n) {
    if (n < 0)
        n = 0;
    TDecimalRec r;
    DecimalFromDouble(r, mode, value, n);
    return DecimalToText(r, n, false);
}

double DefaultTolerance() noexcept {
    return gDefaultTolerance.load(std::memory_order_relaxed);
}
void SetDefaultTolerance(double tol) noexcept {
    gDefaultTolerance.store(tol, std::memory_order_relaxed);
}

double MinValueTol(double a, double b) {
    return CompareTol(a, b, DefaultTolerance()) > 0 ? b : a;
}
double MaxValueTol(double a, double b) {
    return CompareTol(a, b, DefaultTolerance()) < 0 ? b : a;
}

int32_t RoundInt(double x) {
    // Adding 0.5 and truncating takes -2.6 to -2, not -3. The NaN and range tests must come before
    // the cast, which is undefined for values int32_t cannot hold.
    double t = std::trunc(x + 0.5);
    if (std::isnan(t))
        return 0;
    if (t >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

} // namespace kel
