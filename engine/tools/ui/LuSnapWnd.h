#pragma once
// "座標取得モードの設定": the edit window's small tool window with the
// switches of coordinate snapping. "座標取得を行う" enables the others;
// Ctrl+0 .. Ctrl+9 invert the box of that digit (0 snapping, 1 end points,
// 2 intersections, 5 circle centres, 6 points, 9 discard). Every change
// reports to OnChanged. The window is owned by the edit window and keeps
// its place in the tool manager's cache (left bottom of the window when
// none is kept).
#include "engine/controls/ui/OwnedForm.h"
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/EditRecords.h"

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;

namespace kel {

class TBrelToolManager;

class TLuSnapWndForm : public TOwnedForm {
public:
    explicit TLuSnapWndForm(QWidget* owner);

    QCheckBox* chkSnap = nullptr;
    QCheckBox* chkSnapOnly = nullptr;
    QGroupBox* GroupBox1 = nullptr; // "取得を行う座標の選択"
    QCheckBox* chkTanten = nullptr;
    QCheckBox* chkKouten = nullptr;
    QCheckBox* chkEnshin = nullptr;
    QCheckBox* chkPointZ = nullptr;

    // The manager is used only while window (when given) is alive, so a
    // window that goes first leaves nothing dangling here.
    void InitForm(TBrelToolManager* AToolMgr, TBrelInterfaceRef window = {}) {
        FToolMgr = AToolMgr;
        FWindow = std::move(window);
        FBound = FWindow.Alive();
    }
    // A switch counts only when its box is visible and checked; bCP and
    // bTouroku are always false, the reserved bytes zero.
    TSnapRec SnapData() const;
    void SetSnapData(const TSnapRec& value);
    std::function<void(QObject* Sender)> OnChanged;
    // The window's help (UTF-8 file name, context; 0: none), opened by F1.
    std::string HelpFile;
    int32_t HelpContext = 0;

    // The place kept by the tool manager, or the owner's left bottom.
    void ReadWindowPos();
    void WriteWindowPos();
    // Ctrl+digit: taken for a digit with a visible box (true), which is
    // inverted only while enabled.
    bool ShortCut(int key, Qt::KeyboardModifiers mods);
    QCheckBox* ChkBox(int digit) const noexcept {
        return digit >= 0 && digit < 10 ? FChkBox[size_t(digit)] : nullptr;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // Escape is the window's own key, not the edit window's shortcut.
    bool event(QEvent* e) override;

private:
    void UpdateEnabled();
    void Changed();

    TBrelToolManager* ToolMgr() const noexcept { return !FBound || FWindow.Alive() ? FToolMgr : nullptr; }

    TBrelToolManager* FToolMgr = nullptr;
    TBrelInterfaceRef FWindow;
    bool FBound = false;
    std::array<QCheckBox*, 10> FChkBox{};
};

} // namespace kel
