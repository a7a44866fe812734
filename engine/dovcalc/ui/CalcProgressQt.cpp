#include "engine/dovcalc/ui/CalcProgressQt.h"

#include "engine/controls/ui/ProgressForm.h"
#include "engine/dovcalc/DovCalc.h"

#include <QApplication>

namespace kel {
namespace {

// The shared progress window behind the calculations' interface.
class TSharedProgressWindow final : public ICalcProgressWindow {
public:
    TSharedProgressWindow() { ProgressCreate(nullptr); }
    ~TSharedProgressWindow() override { ProgressFree(); }
    void SetPosition(int64_t value) override { ProgressSetPos(value); }
    bool IsCancel() override { return ProgressIsCancel(); }
    void SetMax(int64_t value) override { ProgressSetMax(value); }
    void SetTitle(const std::string& utf8) override { ProgressSetTitle(utf8); }
    void ShowCancel() override { ProgressShowCancel(); }
    void Start() override { ProgressStart(); }
};

} // namespace

void InstallQtCalcProgress() {
    SetCalcProgressFactory([]() -> std::unique_ptr<ICalcProgressWindow> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        return std::make_unique<TSharedProgressWindow>();
    });
}

} // namespace kel
