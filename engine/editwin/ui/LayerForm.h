#pragma once
// The layer dialog "画層設定" over a working copy of the window's layer
// table, applied in one undo step, and the make-layer form "画層編集".
#include "engine/drawing/EditRecords.h"
#include "engine/editwin/LayerTable.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QWidget;

namespace kel {

class TEditWindow;

class TMakeLayerForm : public QDialog {
public:
    TMakeLayerForm(QWidget* owner, const TPlotCtl* plot, bool nameCheck);
    // The name check; refusals go to ShowErrorMsg.
    bool CheckLayerName();
    void accept() override;
    std::function<void(const QString&)> ShowErrorMsg;
    // The layer's line style and colour number; writing either redraws the
    // sample.
    int32_t LineStyle() const noexcept { return FLStyle.nStyle; }
    int32_t ColorNo() const noexcept { return FLStyle.nColor; }
    void SetLineStyle(int32_t style);
    void SetColorNo(int32_t color);
    // "...": the line-style and colour dialog over the current values.
    void LineSetupClick();
    // The line-style sample of the current values.
    void Draw();

    QLineEdit* edtLayerName = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* sbnLineSetup = nullptr;
    QPushButton* sbnOK = nullptr;
    QPushButton* sbnCancel = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const TPlotCtl* FPlot;
    bool FNameCheck;
    TLineStyle FLStyle{0, 7};
};

class TKelAD01Form : public QDialog {
public:
    enum TLayerMode { lmNorm, lmEdit };
    TKelAD01Form(TEditWindow& window, QWidget* owner, std::function<void()> refresh);

    void SetMode(TLayerMode mode);
    // Reloads the working copy from the drawing and refills the list.
    void UpdateInsideLayer();
    void UpdateLayerList();
    // Applies the working copy (one undo step) and runs the refresh.
    void Apply();
    bool Modified() const;
    void SetModified(bool on);
    TLayerWorkCopy& Work() noexcept { return FWork; }

    // The make-layer form (name, line style, colour in and out); true on OK.
    std::function<bool(QString& name, int32_t& style, int32_t& color, bool nameCheck)> MakeLayer;
    // Questions (true for OK or Yes), errors and the filter's input box.
    std::function<bool(const QString&)> Ask;
    std::function<void(const QString&)> ShowError;
    std::function<bool(QString& text)> AskFilter;

    QLabel* Label1 = nullptr;
    QListWidget* LayerList = nullptr;
    QWidget* pnlEdit = nullptr;
    QPushButton* btnMake = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* bbtnModified = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void LayerListClick();
    void ItemChecked(QListWidgetItem* item);
    void CheckItems(int tag);
    void MakeClick();
    void DeleteClick();
    void EditClick();
    QString NameOfNo(int32_t no) const;

    TEditWindow& FWindow;
    std::function<void()> FRefresh;
    TLayerWorkCopy FWork;
    QString FFilterText;
    TLayerMode FMode = lmNorm;
    bool FFilling = false;
};

} // namespace kel
