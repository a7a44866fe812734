// Clearance envelope files (.CLM, viewer/structures ClmData.h). A refused
// input raises only the engine's errors and never holds more dimension sets
// than its bytes carry; a taken one saves, and that loads and saves to the
// same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"
#include "viewer/structures/ClmData.h"

namespace {

using namespace kel;

std::vector<uint8_t> Saved(const TCLMData& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s(data, size);
    TCLMData d;
    try {
        d.LoadFromStream(s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(static_cast<std::size_t>(d.DIMList().Count()) * 432 <= size);
        return 0;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<int64_t>(size));
    const std::vector<uint8_t> a = Saved(d);
    KEL_FUZZ_CHECK(a.size() == 267u + 432u * static_cast<std::size_t>(d.DIMList().Count()));
    TMemoryStream again(a);
    TCLMData e;
    e.LoadFromStream(again);
    KEL_FUZZ_CHECK(Saved(e) == a);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    TCLMData d;
    auto add = [&] {
        const auto b = Saved(d);
        out.emplace_back(b.begin(), b.end());
    };
    add();
    d.ResetData(3, 1, 2);
    d.SetEnabled(true);
    add();
    d.ResetData(17, 0, 5);
    add();
    std::string cut = out.back();
    cut.resize(cut.size() - 100);
    out.push_back(cut);
}

} // namespace kel::fuzz
