#pragma once
// Precision objects: comparisons, rounding and range tests at a stored
// number of decimals, rounding on the value's decimal digits. Also the
// decimal epsilon table and a few tolerance helpers of the edit code.
#include <cstdint>
#include <string>

namespace kel {

// 10^-n; n < 0 raises EConvertError ("マイナス値は設定できません").
double EPS(int n);

class TPrecision {
public:
    TPrecision() = default;
    virtual ~TPrecision() = default;
    TPrecision(const TPrecision&) = default;
    TPrecision& operator=(const TPrecision&) = default;

    int32_t Precision() const noexcept { return FPrecision; }
    // A negative count raises and keeps the previous precision.
    void SetPrecision(int32_t n);
    double Eps() const noexcept { return FEPS; }

    // Value at Precision decimals: half away from zero, toward +inf, toward
    // -inf, toward zero. NaN and infinities give 0.
    virtual double Round(double value) const;
    virtual double Ceil(double value) const;
    virtual double Floor(double value) const;
    virtual double Trunc(double value) const;

    int32_t Sign(double value) const;
    bool IsZero(double value) const { return Sign(value) == 0; }
    int32_t Compare(double value1, double value2) const;
    bool Equal(double value1, double value2) const;
    bool InRange(double stValue, double edValue, double value) const;
    bool IsCross(double st1, double ed1, double st2, double ed2) const;
    // Clamp by the plain values (no precision involved).
    static double Trim(double stValue, double edValue, double value);

private:
    int32_t FPrecision = 6;
    double FEPS = 1e-6;
};

// Station, coordinate and parameter precision of the alignment data,
// switching together between 6 decimals (normal) and 8 (fine).
class TOrvPrec {
public:
    TOrvPrec() = default;
    virtual ~TOrvPrec() = default;
    TOrvPrec(const TOrvPrec& o) { Assign(o); }
    TOrvPrec& operator=(const TOrvPrec& o) {
        Assign(o);
        return *this;
    }
    void Assign(const TOrvPrec& o) {
        FPrecSta = o.FPrecSta;
        FPrecXY = o.FPrecXY;
        FPrecPara = o.FPrecPara;
        FFineMode = o.FFineMode;
    }

    TPrecision& PrecSta() noexcept { return FPrecSta; }
    TPrecision& PrecXY() noexcept { return FPrecXY; }
    TPrecision& PrecPara() noexcept { return FPrecPara; }
    const TPrecision& PrecSta() const noexcept { return FPrecSta; }
    const TPrecision& PrecXY() const noexcept { return FPrecXY; }
    const TPrecision& PrecPara() const noexcept { return FPrecPara; }

    bool FineMode() const noexcept { return FFineMode; }
    void SetFineMode(bool fine);

private:
    TPrecision FPrecSta, FPrecXY, FPrecPara;
    bool FFineMode = false;
};

class TInternalPrec;
// The process-wide precision instance (normal mode on creation). It lives
// until the process ends; it cannot be destroyed by callers.
TInternalPrec& GetInternalPrec();

class TInternalPrec final : public TOrvPrec {
    friend TInternalPrec& GetInternalPrec();
    TInternalPrec() = default;
    ~TInternalPrec() override = default;

public:
    TInternalPrec(const TInternalPrec&) = delete;
    TInternalPrec& operator=(const TInternalPrec&) = delete;
};

// Text of value rounded by mode (0 round, 1 ceil, 2 floor, 3 trunc) at n
// decimals, exactly n decimals, no plus sign. Locale-independent.
std::string RoundFloatToStr(int mode, double value, int n);

// The process-wide default tolerance, 1e-6 until changed (the viewer's
// SetDefaultEpsilon sets it and Epsilon(-1) reads it). Set from the user
// interface thread; reading it is safe from any thread.
double DefaultTolerance() noexcept;
void SetDefaultTolerance(double tol) noexcept;

// A, unless B is smaller (MinValueTol) or larger (MaxValueTol) beyond the
// default tolerance.
double MinValueTol(double a, double b);
double MaxValueTol(double a, double b);

// Trunc(x + 0.5), meant for non-negative values (-1.2 gives 0). Values
// outside the Int32 range saturate; NaN gives 0.
int32_t RoundInt(double x);

} // namespace kel
