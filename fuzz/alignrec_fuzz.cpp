// Alignment record inputs: the fixed-element stream (the .FIX image,
// core/values TeskSyuOps.h) and the line-style text of the edit records
// (engine/drawing EditRecords.h). An accepted image saves back to its own
// bytes (the reference slot written as zero); a refused one leaves the held
// record as it was. A line-style text that parses formats and parses again
// to the same style.
#include "core/base/Stream.h"
#include "core/values/TeskSyuOps.h"
#include "engine/drawing/EditRecords.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace kel;

void CheckFix(const std::uint8_t* data, std::size_t size) {
    TTeskFIX held{};
    held.curve = 77;
    TMemoryStream s(data, size);
    try {
        TTeskFIX_LoadFromStream(held, s);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(held.curve == 77 && held.nn == 0 && held.data == nullptr);
        return;
    }
    KEL_FUZZ_CHECK(held.nn >= 0);
    const std::size_t used = 12 + std::size_t(held.nn) * sizeof(TTeskFIX_DATA);
    KEL_FUZZ_CHECK(used <= size);
    TMemoryStream out;
    TTeskFIX_SaveToStream(held, out);
    std::vector<std::uint8_t> want(data, data + used);
    std::memset(want.data() + 8, 0, 4);
    KEL_FUZZ_CHECK(out.Bytes() == want);
    TTeskFIX_Clear(held);
}

void CheckLineStyle(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TLuLineStyle s{};
    try {
        ParseLineStyleText(text, s);
    } catch (const EKelError&) {
        return;
    }
    if (!std::isfinite(s.dValue) || std::fabs(s.dValue) > 1e300)
        return;
    TLuLineStyle t{};
    ParseLineStyleText(LineStyleToText(s), t);
    KEL_FUZZ_CHECK(t.LStyle.nColor == s.LStyle.nColor && t.LStyle.nStyle == s.LStyle.nStyle);
    KEL_FUZZ_CHECK(std::fabs(t.dValue - s.dValue) <= 0.5e-5 * (1 + std::fabs(s.dValue)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] & 1)
        CheckLineStyle(data + 1, size - 1);
    else
        CheckFix(data + 1, size - 1);
    return 0;
}

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    using namespace kel;
    TTeskFIX f{};
    f.curve = 3;
    f.nn = 2;
    f.data = static_cast<TTeskFIX_DATA*>(std::calloc(2, sizeof(TTeskFIX_DATA)));
    f.data[0].rr = 250;
    f.data[1].mode1 = 5;
    TMemoryStream ms;
    TTeskFIX_SaveToStream(f, ms);
    TTeskFIX_Clear(f);
    out.push_back(std::string(1, '\0') + std::string(ms.Bytes().begin(), ms.Bytes().end()));
    TLuLineStyle s{};
    s.dValue = 0.25;
    s.LStyle.nColor = 2;
    s.LStyle.nStyle = 1;
    out.push_back("\x01" + LineStyleToText(s));
}
