#include "engine/controls/Progress.h"

#include <algorithm>
#include <chrono>

namespace kel {

namespace {
// value * 100 / total without overflow, rounded toward zero.
int64_t PercentOf(int64_t value, int64_t total) {
    return static_cast<int64_t>(static_cast<__int128>(value) * 100 / total);
}
} // namespace

uint32_t SteadyTickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string FormatThousands(int64_t Value) {
    uint64_t v = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    std::string digits = std::to_string(v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return Value < 0 ? "-" + out : out;
}

bool TProgressModel::SetPosition(int64_t Value) {
    uint32_t now = FClock();
    bool edge = Value == 0 || Value >= FMax - 1;
    if (!edge) {
        uint32_t d = now >= FTickCount ? now - FTickCount : FTickCount - now;
        if (d < kThrottleMs)
            return false;
    }
    FPercent = static_cast<int>(FMax > 0 ? std::clamp<int64_t>(PercentOf(Value, FMax), 0, 100) : 100);
    int64_t shown = std::min(std::max<int64_t>(Value, 1), FMax);
    FTitle = FCaption + "(" + FormatThousands(shown) + "/" + FormatThousands(FMax) + ")";
    FTickCount = now;
    return true;
}

void TProgress2Model::InitProgress(const std::vector<int64_t>& MaxAry) {
    FMaxAry = MaxAry;
    FMaxSum = 0;
    for (int64_t m : FMaxAry)
        FMaxSum += m;
    FProgIdx = 0;
    FPos[0] = FPos[1] = -1;
    SetPosition(0);
}

int64_t TProgress2Model::GetMax(int nIdx) const {
    return nIdx >= 0 && nIdx < Count() ? FMaxAry[nIdx] : 0;
}

int TProgress2Model::SetPosition(int64_t Value) {
    FValue = Value;
    int64_t step = 100, all = 100;
    if (FProgIdx < Count()) {
        int64_t size = FMaxAry[FProgIdx];
        int64_t before = 0;
        for (int i = 0; i < FProgIdx; ++i)
            before += FMaxAry[i];
        step = size > 0 ? std::clamp<int64_t>(PercentOf(Value, size), 0, 100) : 100;
        all = FMaxSum > 0 ? std::clamp<int64_t>(PercentOf(Value + before, FMaxSum), 0, 100) : 100;
    }
    int changed = 0;
    if (step != FPos[0]) {
        FPos[0] = step;
        changed |= 1;
    }
    if (all != FPos[1]) {
        FPos[1] = all;
        changed |= 2;
    }
    return changed;
}

int TProgress2Model::NextStep() {
    ++FProgIdx;
    FPos[0] = FPos[1] = -1;
    return SetPosition(0);
}

} // namespace kel
