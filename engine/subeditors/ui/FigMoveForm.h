#pragma once
// The figure-move tool's window (TKelAD07Form, "図表の移動"): the target
// list "移動対象" and the reference position in millimetres ("横", "縦");
// leaving an edit with a changed value moves the edited figure there.
#include "engine/subeditors/FigureMove.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kel {

class TKelAD07Form final : public QWidget, public IFigMoveForm {
public:
    TKelAD07Form(TFigMoveList& list, QWidget* owner);
    void Refresh() override;
    void ShowReference() override;
    void MoveGrpChange(int index);
    void edtX0Exit();

    QComboBox* MoveGrp = nullptr;
    QLineEdit* edtX0 = nullptr;
    QLineEdit* edtY0 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TFigMoveList& FList;
    bool FFilling = false;
};

// Installs the window's maker for the figure-move tool (once).
void InstallFigMoveForm();

} // namespace kel
