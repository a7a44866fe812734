#pragma once
// Dialogs of the height tools on Qt Widgets: "等高線データ作成設定" (the
// contour settings, edited on a copy and compared byte for byte when it
// closes) and "切断線の平行複写" (evenly spaced copies of a cut line).
#include "engine/tin/LuxFile.h"
#include "engine/tools/SettingsDialogs.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace kel {

class TLuContour00Form : public QDialog {
public:
    explicit TLuContour00Form(QWidget* owner = nullptr);
    // Keeps the settings as they are now, edits a copy of them.
    void InitForm(const TMakeContourInfo& AInfo);
    const TMakeContourInfo& Data() const { return FData; }
    bool ApplyData() const { return FApplyData; }
    // Closing: an unchanged dialog closes; a changed one applies on OK and
    // asks "データ変更を保存しますか？" otherwise.
    void done(int r) override;
    // The question (a message box by default).
    std::function<TSaveAnswer()> AskSave;

    QDoubleSpinBox *edtPitS, *edtPitK, *edtMinZ, *edtMaxZ, *edtMojiSize;
    QCheckBox *chkZRange, *chkPlotZ;
    QPushButton *btnOk, *btnClose;

private:
    void ShowData();
    void UpdateEnabled();
    TMakeContourInfo FData;
    std::vector<uint8_t> FOrgData;
    bool FApplyData = false;
};

// True exactly when the dialog ended with OK; Changed when AInfo took the
// edited settings (OK, or Yes to the question).
bool ShowLuContourForm(QWidget* Owner, TMakeContourInfo& AInfo, bool& Changed,
                       const std::function<void(TLuContour00Form&)>& beforeShow = {});

class TLuCopyPolyForm : public QDialog {
public:
    explicit TLuCopyPolyForm(QWidget* owner = nullptr);
    void InitForm(const TLuLineList& lines);
    int SelectIndex() const;
    void SetSelectIndex(int i);
    double Pitch() const;
    void SetPitch(double v);
    int CopyCount() const;
    void SetCopyCount(double v);
    double CopyAngle() const;
    void SetCopyAngle(double v);

    QComboBox* cbxBaseLine;
    QDoubleSpinBox *edtPitch, *edtCopyCount, *edtCopyAngle;
    QPushButton *sbnApply, *btnCancel;
};

// "切断線の平行複写" of the height view: nothing without lines; the base
// line preset to currentRow - 1 with its direction; on OK the copies are
// made inside the undo frame, recorded calls with the lines as before.
// True when the lines changed.
bool RunCopyPolyDialog(QWidget* owner, TLuLineList& lines, int currentRow, int maxLines,
                       const std::function<void(const TLuLineList& before)>& recorded);

} // namespace kel
