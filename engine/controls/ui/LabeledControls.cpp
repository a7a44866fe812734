#include "engine/controls/ui/LabeledControls.h"

#include <QAbstractItemView>

namespace kel {

TLabeledComboBox::TLabeledComboBox(QWidget* Parent) : TWithBoundLabel<QComboBox>(Parent) {
    setEditable(false); // drop-down list style
    setMaxVisibleItems(16);
}

int TLabeledComboBox::DroppedWidth() const {
    int widest = 0;
    QFontMetrics fm(font());
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    return widest + (count() > maxVisibleItems() ? 20 : 4);
}

void TLabeledComboBox::showPopup() {
    view()->setMinimumWidth(std::max(DroppedWidth(), width()));
    QComboBox::showPopup();
}

TKelMaskEdit::TKelMaskEdit(QWidget* Parent) : TWithBoundLabel<QLineEdit>(Parent) {
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(9);
    setFont(f);
}

void TKelMaskEdit::focusOutEvent(QFocusEvent* e) {
    if (isModified() && !inputMask().isEmpty())
        ValidateEdit();
    QLineEdit::focusOutEvent(e);
}

} // namespace kel
