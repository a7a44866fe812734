#pragma once
// Progress reporting: the interface through which long operations report
// (ISetPosition), and the state of the two progress windows without the
// toolkit: the shared one-bar window, repainted at most every 200 ms in the
// middle of a run, and the two-bar window of a process of several steps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

class ISetPosition {
public:
    virtual ~ISetPosition() = default;
    virtual void SetPosition(int64_t Value) = 0;
    virtual bool IsCancel() = 0;
};

// Milliseconds of a monotonic clock (wrapping like a 32-bit tick count).
using TMsClock = std::function<uint32_t()>;
uint32_t SteadyTickCount();

// "1,234,567": the number format "0," (no decimals).
std::string FormatThousands(int64_t Value);

class TProgressModel {
public:
    explicit TProgressModel(TMsClock Clock = SteadyTickCount) : FClock(std::move(Clock)) {}
    void SetMax(int64_t Value) { FMax = Value; }
    int64_t Max() const { return FMax; }
    void SetCaption(const std::string& S) { FCaption = S; }
    const std::string& Caption() const { return FCaption; }
    // True when the bar and title are to be repainted: at the first and the
    // last positions always, in between when 200 ms have passed.
    bool SetPosition(int64_t Value);
    int Percent() const { return FPercent; }
    // The caption followed by "(shown/max)".
    const std::string& Title() const { return FTitle; }
    static constexpr uint32_t kThrottleMs = 200;

private:
    TMsClock FClock;
    int64_t FMax = 0;
    uint32_t FTickCount = 0;
    std::string FCaption;
    std::string FTitle;
    int FPercent = 0;
};

class TProgress2Model {
public:
    void InitProgress(const std::vector<int64_t>& MaxAry);
    int Count() const { return static_cast<int>(FMaxAry.size()); }
    int Step() const { return FProgIdx; }
    int64_t GetMax(int nIdx) const;
    // Returns which bars changed (bit 0 the step bar, bit 1 the overall bar).
    // Past the last step both show 100; a step or total of size 0 counts as done.
    int SetPosition(int64_t Value);
    int NextStep();
    int StepPercent() const { return static_cast<int>(FPos[0]); }
    int AllPercent() const { return static_cast<int>(FPos[1]); }
    int64_t Position() const { return FValue; }

private:
    int FProgIdx = 0;
    std::vector<int64_t> FMaxAry;
    int64_t FMaxSum = 0;
    int64_t FPos[2] = {-1, -1};
    int64_t FValue = 0;
};

} // namespace kel
