// Platform documents (.JFM, viewer/railmodel JpmData.h) with no project
// file behind their line names: only read errors; a refused file leaves the
// document as it was; a taken one saves, and that loads and saves to the
// same bytes.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StreamRoundTrip.h"
#include "platform/sys/KelError.h"
#include "viewer/railmodel/JpmData.h"

namespace {

using namespace kel;

std::unique_ptr<TJpmData> NewDoc() {
    auto d = std::make_unique<TJpmData>();
    d->SetResolver([](const std::string&) -> TDataFileCtl* { return nullptr; });
    d->init();
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kel::fuzz::CheckStreamRoundTrip<kel::EKelError>(data, size, NewDoc);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    std::unique_ptr<TJpmData> d = NewDoc();
    d->SetPF_TYPE(1);
    d->ALine().init();
    d->BLine().init();
    d->BLine().SetPF_Posi(1);
    auto item = std::make_unique<TPlatERValueItem>();
    item->Sta = "0k100.000";
    item->A_ERValue.D_PreValue = 1485;
    item->Comment = "測定";
    d->InputValueList().Add(std::move(item));
    const std::vector<uint8_t> full = kel::fuzz::SavedBytes(*d);
    out.emplace_back(full.begin(), full.end());
    d->SetPF_TYPE(0);
    const std::vector<uint8_t> one = kel::fuzz::SavedBytes(*d);
    out.emplace_back(one.begin(), one.end());
    out.emplace_back(one.begin(), one.begin() + 600);
}

} // namespace kel::fuzz
