#include "engine/controls/ui/DblSpinEdit.h"

#include "engine/controls/FormUtils.h"

#include <QToolButton>

namespace kel {

TUpDownEx::TUpDownEx(TDblSpinEdit* Parent) : QWidget(Parent), FParent(Parent) {
    FUp = new QToolButton(this);
    FUp->setArrowType(Qt::UpArrow);
    FDown = new QToolButton(this);
    FDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {FUp, FDown}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    connect(FUp, &QToolButton::clicked, this, [this] { FParent->Spin(btNext); });
    connect(FDown, &QToolButton::clicked, this, [this] { FParent->Spin(btPrev); });
    setCursor(Qt::ArrowCursor);
}

void TUpDownEx::resizeEvent(QResizeEvent*) {
    int h = height() / 2;
    FUp->setGeometry(0, 0, width(), h);
    FDown->setGeometry(0, h, width(), height() - h);
}

TDblSpinEdit::TDblSpinEdit(QWidget* Parent) : TCustomDblEdit(Parent) {
    FUpDown = new TUpDownEx(this);
    EditStyle().SetSKeta(0);
    // A change of decimals raises a step that became too small.
    EditStyle().SetOnParRefresh([this] {
        SetIncrement(FIncrement);
        Repaint();
    });
    PlaceUpDown();
}

int TDblSpinEdit::RightReserve() const {
    return MulDiv(FUpDownWidth, FScaleM, FScaleD);
}

void TDblSpinEdit::PlaceUpDown() {
    if (!FUpDown)
        return;
    int w = RightReserve();
    QRect c = contentsRect();
    FUpDown->setGeometry(c.right() - w + 1, c.top(), w, c.height());
    UpdateEditRect();
}

void TDblSpinEdit::SetUpDownWidth(int v) {
    if (v <= 0)
        v = 1;
    if (v == FUpDownWidth)
        return;
    FUpDownWidth = v;
    PlaceUpDown();
}

void TDblSpinEdit::SetIncrement(double A) {
    A = SpinIncrement(A, EditStyle().SKeta());
    if (A != FIncrement)
        FIncrement = A;
}

void TDblSpinEdit::Spin(TUDBtnType Button) {
    Commit();
    SetValue(Value() + (Button == btNext ? FIncrement : -FIncrement));
    if (OnUpDownClick)
        OnUpDownClick(this, Button);
}

void TDblSpinEdit::resizeEvent(QResizeEvent* e) {
    TCustomDblEdit::resizeEvent(e);
    PlaceUpDown();
}

} // namespace kel
