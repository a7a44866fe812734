// The stream record of a route's railway line data (engine/rail
// RailLineData.h), with no project file behind its name: only read errors;
// a record cut short leaves the data as they were; a taken one saves, and
// that loads and saves to the same bytes.
#include "core/base/Stream.h"
#include "engine/rail/RailLineData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::unique_ptr<TRailLineData> NewData() {
    auto d = std::make_unique<TRailLineData>(1, 25.0, rldEnabled);
    d->SetOnGetFileToDataDtl([](const std::string&) -> TDataFileCtl* { return nullptr; });
    return d;
}

std::vector<uint8_t> Saved(TRailLineData& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TRailLineData> d = NewData();
    const std::vector<uint8_t> before = Saved(*d);
    TMemoryStream in;
    in.Write(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    try {
        d->LoadFromStream(in);
    } catch (const EReadError&) {
        KEL_FUZZ_CHECK(Saved(*d) == before);
        return 0;
    }
    const std::vector<uint8_t> once = Saved(*d);
    std::unique_ptr<TRailLineData> again = NewData();
    TMemoryStream m;
    m.Write(once.data(), static_cast<int64_t>(once.size()));
    m.SetPosition(0);
    again->LoadFromStream(m);
    KEL_FUZZ_CHECK(Saved(*again) == once);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    std::unique_ptr<TRailLineData> d = NewData();
    d->SetAlpha(2.5);
    d->SetCalcSSta(10);
    d->SetCalcESta(90);
    d->SetStartNo(3);
    d->SetRevOrder(true);
    const std::vector<uint8_t> full = Saved(*d);
    out.emplace_back(full.begin(), full.end());
    // The older record without its last four fields.
    out.emplace_back(full.begin(), full.end() - 7);
    out.emplace_back(full.begin(), full.begin() + 9);
}

} // namespace kel::fuzz
