// The stream record of a route's railway line data (engine/rail
// RailLineData.h), with no project file behind its name: only read errors;
// a record cut short leaves the data as they were; a taken one saves, and
// that loads and saves to the same bytes.
#include "core/base/Stream.h"
#include "engine/rail/RailLineData.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamRoundTrip.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

std::unique_ptr<TRailLineData> NewData() {
    auto d = std::make_unique<TRailLineData>(1, 25.0, rldEnabled);
    d->SetOnGetFileToDataDtl([](const std::string&) -> TDataFileCtl* { return nullptr; });
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kel::fuzz::CheckStreamRoundTrip<kel::EReadError>(data, size, NewData);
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
    const std::vector<uint8_t> full = kel::fuzz::SavedBytes(*d);
    out.emplace_back(full.begin(), full.end());
    // The older record without its last four fields.
    out.emplace_back(full.begin(), full.end() - 7);
    out.emplace_back(full.begin(), full.begin() + 9);
}

} // namespace kel::fuzz
