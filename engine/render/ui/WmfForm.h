#pragma once
// The block dialog of the metafile output (TWmfForm): a list of the
// drawing's blocks with a tick each; "出力" asks for a .wmf file name and
// writes the ticked blocks into it, "キャンセル" closes with result 2.
#include "engine/render/WmfBlockChoice.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kel {

class TWmfForm : public QDialog {
public:
    explicit TWmfForm(QWidget* AOwner);
    ~TWmfForm() override;

    // One item per block of FDov, sorted by block number, none ticked.
    void InitForm();
    void Button1Click(); // 出力
    void Button2Click(); // キャンセル
    TWmfBlockChoice* BlockList() const { return FBlockList.get(); }

    // The question for the output file name: false when the user cancels.
    // The default is the system's save dialog; tests replace it.
    // Escape and the close box close with result 2, as "キャンセル".
    void reject() override;

    static std::function<bool(QWidget* Parent, QString& FileName)> AskFileName;

    TPlotCtl* FDov = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    void ListView1Change(QTreeWidgetItem* Item, int Column);
    std::unique_ptr<TWmfBlockChoice> FBlockList;
};

// The block dialog over the drawing, modal, with the given window as owner;
// the dialog's result.
int ShowWmfBlockDialog(TPlotCtl* Dov, QWidget* Parent);

} // namespace kel
