/*
 * Drives a progress window through its bar and label and drops updates that follow the last
 * painted one too closely. SetMode and SetMax have to come before SetPosition, which uses both for
 * the label and FMax to tell the end positions. Without a form these calls leave the screen alone.
 */
#include "engine/tools/ConnProgress.h"

#include <chrono>

namespace kel {

std::function<std::unique_ptr<IConnProgressForm>(void* owner)>& ConnProgressFormFactory() {
    static std::function<std::unique_ptr<IConnProgressForm>(void*)> f;
    return f;
}

namespace {

uint32_t SteadyTick() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// "#,##0".
std::string Grouped(int32_t v) {
    const bool negative = v < 0;
    // Widened before negating, since the lowest int32_t has no positive counterpart in 32 bits.
    std::string digits = std::to_string(negative ? -int64_t(v) : int64_t(v));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234 has three left at i =
        // 1.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

} // namespace

TConnProgress::TConnProgress(IConnProgressForm* form, std::function<uint32_t()> tick)
    : FForm(form), FTick(tick ? std::move(tick) : std::function<uint32_t()>(&SteadyTick)) {}

std::string TConnProgress::LabelText(int32_t mode, int32_t position, int32_t maximum) {
    return std::string(mode == 0 ? "STEP 1/2 : 端点検索処理 " : "STEP 2/2 : 接続処理 ") + Grouped(position) +
           "/" + Grouped(maximum);
}

void TConnProgress::SetMax(int32_t value) {
    FMax = value;
    if (FForm)
        FForm->SetBar(0, value);
}

void TConnProgress::SetPosition(int32_t value) {
    if (!FForm)
        return;
    const uint32_t now = FTick();
    const bool inner = value > 0 && value < FMax - 1;
    // The unsigned difference stays right when the tick wraps. FEver lets the first update through
    // whatever the clock reads.
    if (inner && FEver && now - FLast < 200)
        return;
    FForm->SetBar(value, FMax);
    FForm->SetLabel(LabelText(FMode, value, FMax));
    FLast = now;
    FEver = true;
    FForm->Repaint(!inner);
}

void TConnProgress::Show() {
    if (FForm)
        FForm->Show();
}

void TConnProgress::Hide() {
    if (FForm)
        FForm->Hide();
}

} // namespace kel
