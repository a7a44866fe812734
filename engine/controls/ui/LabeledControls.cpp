#include "engine/controls/ui/LabeledControls.h"

#include <QAbstractItemView>
#include <QEvent>

namespace kel {

TLabeledComboBox::TLabeledComboBox(QWidget* Parent) : QComboBox(Parent) {
    setEditable(false); // drop-down list style
    setMaxVisibleItems(16);
    FLabel = new TBoundLabelLink(this);
}

void TLabeledComboBox::SetAutoEnabledColor(bool v) {
    FAutoEnabledColor = v;
    ApplyEnabledColor(this, v);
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

void TLabeledComboBox::changeEvent(QEvent* e) {
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        ApplyEnabledColor(this, FAutoEnabledColor);
}

TKelMaskEdit::TKelMaskEdit(QWidget* Parent) : QLineEdit(Parent) {
    FLabel = new TBoundLabelLink(this);
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(9);
    setFont(f);
}

void TKelMaskEdit::SetAutoEnabledColor(bool v) {
    FAutoEnabledColor = v;
    ApplyEnabledColor(this, v);
}

void TKelMaskEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        ApplyEnabledColor(this, FAutoEnabledColor);
}

void TKelMaskEdit::focusOutEvent(QFocusEvent* e) {
    if (isModified() && !inputMask().isEmpty())
        ValidateEdit();
    QLineEdit::focusOutEvent(e);
}

} // namespace kel
