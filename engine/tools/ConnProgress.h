#pragma once
// The progress window of the automatic connection: two steps (the end-point
// search, then the connection), each with a bar and a label. TConnProgress
// keeps the step, the maximum and the time of the last update and repaints
// the label at most every 200 ms between the first and the last position;
// the window itself is an interface the Qt target makes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kel {

class IConnProgressForm {
public:
    virtual ~IConnProgressForm() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetBar(int32_t position, int32_t maximum) = 0;
    virtual void SetLabel(const std::string& text) = 0;
    // Paints now: the label, or the whole window.
    virtual void Repaint(bool whole) = 0;
};

// The window's factory (owner: the edit window's form), filled by the Qt
// target; without it the runs show no progress.
std::function<std::unique_ptr<IConnProgressForm>(void* owner)>& ConnProgressFormFactory();

class TConnProgress {
public:
    // tick: milliseconds of a steady clock; by default the system's.
    explicit TConnProgress(IConnProgressForm* form, std::function<uint32_t()> tick = {});
    // 0 the end-point search, 1 the connection.
    void SetMode(int32_t mode) noexcept { FMode = mode; }
    int32_t Mode() const noexcept { return FMode; }
    // Bar at 0 with this maximum.
    void SetMax(int32_t value);
    void SetPosition(int32_t value);
    void Show();
    void Hide();

    // "STEP 1/2 : 端点検索処理 1,234/5,678" or "STEP 2/2 : 接続処理 …".
    static std::string LabelText(int32_t mode, int32_t position, int32_t maximum);

private:
    IConnProgressForm* FForm;
    std::function<uint32_t()> FTick;
    int32_t FMode = 0, FMax = 0;
    uint32_t FLast = 0;
    bool FEver = false;
};

} // namespace kel
