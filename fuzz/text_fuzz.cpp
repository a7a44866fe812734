// Number, angle and station texts (core/values/StaText.h) and decimal
// digit records (core/base/DecimalDigits.h); the text splitter
// (core/base/TextHelpers.h). Properties: every text a formatter writes
// reads back to its value within the half unit of the last decimal shown;
// 17 significant digits bring any Double back exactly; a parser that accepts
// arbitrary text gives a finite value; text helpers never grow their text
// beyond a bound and keep valid UTF-8 valid.
#include "core/base/DecimalDigits.h"
#include "core/base/TextHelpers.h"
#include "core/values/StaText.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <numbers>

namespace {

using namespace kel;

double Unit(int n) {
    return std::pow(10.0, -n);
}

void Parsers(const std::string& text) {
    double v = 0;
    if (TextToFloatHalfWidth(text, v))
        KEL_FUZZ_CHECK(std::isfinite(v));
    for (TStaMinus m : {esStaBack, esStaFwd, esStaKyori})
        for (int pitch : {20, 100, 1000}) {
            v = 0;
            if (TextToSta(v, pitch, m, {}, text))
                KEL_FUZZ_CHECK(std::isfinite(v));
        }
    for (TDegStyle s : {esDMS, esDpMS, esDpDD, esKjDMS, esSymDMS}) {
        v = 0;
        if (AngleTextToRad(v, s, text))
            KEL_FUZZ_CHECK(std::isfinite(v));
    }
    std::int32_t i = 0;
    (void)TryTextToInt(text, i);
    int pos = 0;
    (void)TextToIntPos(text, pos);

    const std::string half = ToHalfWidth(text);
    // An invalid byte becomes U+FFFD (three bytes); nothing grows more.
    KEL_FUZZ_CHECK(half.size() <= 3 * text.size());
    if (fuzz::IsValidUtf8(text))
        KEL_FUZZ_CHECK(fuzz::IsValidUtf8(half));

    std::size_t fields = 0, bytes = 0;
    SplitDelimited(
        [&](const std::string& f) {
            ++fields;
            bytes += f.size();
        },
        text, ",;\t", '"');
    KEL_FUZZ_CHECK(fields <= text.size() + 1);
    KEL_FUZZ_CHECK(bytes <= text.size());
}

void Numbers(double value, int n, bool trim, bool separators) {
    // Seventeen digits are enough for every Double.
    const TDecimalRec exact = DoubleToDecimal(value, 17);
    if (std::isfinite(value)) {
        // (A zero record carries no sign: -0 comes back as 0.)
        KEL_FUZZ_CHECK(DecimalToDouble(exact) == value);
    }
    const TDecimalRec rec = DoubleToDecimal(value);
    KEL_FUZZ_CHECK(rec.Digits.size() <= 15);
    KEL_FUZZ_CHECK(rec.Digits.empty() || rec.Digits.back() != '0');
    for (char c : rec.Digits)
        KEL_FUZZ_CHECK(c >= '0' && c <= '9');
    if (!std::isfinite(value))
        return;
    const double tol = 0.5 * Unit(n) * (1 + 1e-9) + std::fabs(value) * 1e-14;
    const std::string t = FloatToStrDec(value, n, trim, separators);
    double back = 0;
    KEL_FUZZ_CHECK(TextToFloatHalfWidth(t, back));
    KEL_FUZZ_CHECK(std::fabs(back - value) <= tol);
    const std::string r = RoundedText(0, value, n);
    KEL_FUZZ_CHECK(TextToFloatHalfWidth(r, back));
    KEL_FUZZ_CHECK(std::fabs(back - value) <= tol);
}

void Stations(double value, int n, int pitch, TStaStyle style, TStaMinus minus) {
    if (!std::isfinite(value))
        return;
    const std::string t = StaToText(n, 0, pitch, style, minus, {}, value);
    double back = 0;
    KEL_FUZZ_CHECK(TextToSta(back, pitch, minus, {}, t));
    // The kilometre post shows kilometres with n + 3 decimals, so every
    // style shows the metre to n decimals.
    KEL_FUZZ_CHECK(std::fabs(back - value) <= 0.5 * Unit(n) * (1 + 1e-9) + std::fabs(value) * 1e-14);
}

void Angles(double degrees, int n, TDegStyle style) {
    if (!std::isfinite(degrees))
        return;
    const std::string t = RadToAngleStr(degrees * std::numbers::pi / 180, n, 0, style, ndZeroToFull);
    double rad = 0;
    KEL_FUZZ_CHECK(AngleTextToRad(rad, style, t));
    // Half a unit of the last decimal: of degrees, or of seconds.
    const double unitDeg = style == esDpDD ? Unit(n) : Unit(n) / 3600;
    double diff = std::fmod(std::fabs(rad * 180 / std::numbers::pi - degrees), 360.0);
    diff = std::min(diff, 360 - diff);
    KEL_FUZZ_CHECK(diff <= 0.5 * unitDeg * (1 + 1e-6) + 1e-9);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.Byte();
    switch (mode % 4) {
    case 0:
        Parsers(in.Rest());
        break;
    case 1: {
        const double v = in.Take<double>();
        const int n = static_cast<int>(in.Range(0, 12));
        const std::uint8_t flags = in.Byte();
        Numbers(v, n, flags & 1, flags & 2);
        break;
    }
    case 2: {
        // Stations of up to a million kilometres.
        double v = in.Take<double>();
        if (std::isfinite(v))
            v = std::fmod(v, 1e9);
        const int n = static_cast<int>(in.Range(0, 4));
        static const int pitches[] = {20, 100, 1000};
        const int pitch = pitches[in.Byte() % 3];
        const auto style = static_cast<TStaStyle>(in.Byte() % 6);
        const auto minus = static_cast<TStaMinus>(in.Byte() % 3);
        Stations(v, n, pitch, style, minus);
        break;
    }
    default: {
        double d = in.Take<double>();
        if (std::isfinite(d))
            d = std::fmod(std::fabs(d), 360.0);
        const int n = static_cast<int>(in.Range(0, 6));
        Angles(d, n, static_cast<TDegStyle>(in.Byte() % 5));
        break;
    }
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // Texts the formatters write, fed to the parsers.
    std::string texts[] = {FloatToStrDec(1234567.891, 3, false, true),
                           FloatText(2, 1, false, -0.5),
                           StaToText(2, 0, 20, esDouro, esStaFwd, {}, -5.25),
                           StaToText(2, 0, 20, esKM, esStaBack, {}, 1234.56),
                           StaToText(0, 0, 20, esKP, esStaBack, {}, -1500.0),
                           RadToAngleStr(1.0, 3, 0, esKjDMS, ndZeroToFull),
                           RadToAngleStr(2.5, 2, 0, esSymDMS, ndZeroToFull),
                           RadToAngleStr(0.3, 4, 0, esDpDD, ndZeroToFull),
                           "１２３．４５",
                           "  -12,345.6e-3 ",
                           "\"a,b\",c;;d\t"};
    for (const std::string& t : texts)
        out.push_back(std::string(1, '\0') + t);
    // Values for the round trips.
    for (double v : {0.0, -0.0, 0.1, 1234.5678, -1e-7, 9.999999999999999e22, 1e300, 5e-324}) {
        SeedWriter w;
        w.Byte(1).Put(v).Put<std::uint32_t>(3).Byte(3);
        out.push_back(w.Str());
        SeedWriter s;
        s.Byte(2).Put(v).Put<std::uint32_t>(2).Byte(0).Byte(0).Byte(1);
        out.push_back(s.Str());
        SeedWriter a;
        a.Byte(3).Put(v).Put<std::uint32_t>(4).Byte(0);
        out.push_back(a.Str());
    }
}

} // namespace kel::fuzz
