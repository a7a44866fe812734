// The head of railway settings files (.RWB) as the road viewer reads it for
// the base route (viewer/railmodel RailwayServices.h). A refused input raises
// only the engine's errors; a taken one gives the base file that a file
// written with it gives back.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"
#include "viewer/railmodel/RailwayServices.h"

namespace {

using namespace kel;

std::vector<uint8_t> Head(uint32_t Version, const std::string& Base) {
    TMemoryStream m;
    m.Write("RWBDATA", 8);
    WriteValue(m, Version);
    WriteBlock(m, [&](TStream& S) {
        WriteValue(S, int32_t{2});
        WriteValue(S, int32_t{0});
        WriteString(S, Base);
        WriteString16(S, std::string());
    });
    return m.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream s(data, size);
    std::string base;
    try {
        base = ReadRWBBaseFile(s);
    } catch (const EKelError&) {
        return 0;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<int64_t>(size));
    TMemoryStream again(Head(2, base));
    KEL_FUZZ_CHECK(ReadRWBBaseFile(again) == base);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    for (const auto& b : {Head(2, "基準線.ARA"), Head(0, ""), Head(65536, "B.ARA")})
        out.emplace_back(b.begin(), b.end());
}

} // namespace kel::fuzz
