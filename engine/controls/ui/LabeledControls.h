#pragma once
// Controls with a bound caption label: the labelled combo box, which also
// widens its drop-down list to its longest item, and the mask edit, which
// never complains when it is left with input that does not fill its mask.
// Both can grey their background while disabled.
#include "engine/controls/ui/BoundLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace kel {

// A control of class Base with its caption label and the disabled colour.
template <class Base> class TWithBoundLabel : public Base {
public:
    explicit TWithBoundLabel(QWidget* Parent) : Base(Parent) { FLabel = new TBoundLabelLink(this); }
    TKelBoundLabel* EditLabel() const { return FLabel->Label(); }
    TLabelPosition LabelPosition() const { return FLabel->Position(); }
    void SetLabelPosition(TLabelPosition p) { FLabel->SetPosition(p); }
    int LabelSpacing() const { return FLabel->Spacing(); }
    void SetLabelSpacing(int s) { FLabel->SetSpacing(s); }
    // Whether the caption label is shown beside the control (a form that
    // lays its captions out itself hides it).
    bool LabelVisible() const { return FLabel->Enabled(); }
    void SetLabelVisible(bool v) { FLabel->SetShown(v); }
    bool AutoEnabledColor() const { return FAutoEnabledColor; }
    void SetAutoEnabledColor(bool v) {
        FAutoEnabledColor = v;
        ApplyEnabledColor(this, v);
    }

protected:
    void changeEvent(QEvent* e) override {
        Base::changeEvent(e);
        if (e->type() == QEvent::EnabledChange)
            ApplyEnabledColor(this, FAutoEnabledColor);
    }

private:
    TBoundLabelLink* FLabel;
    bool FAutoEnabledColor = false;
};

// The caption labels of the combo box and of the mask edit are the shared
// bound label, under the names their controls give them.
using TBoundLabelComboBox = TKelBoundLabel;
using TBoundLabelKelMaskEdit = TKelBoundLabel;

class TLabeledComboBox : public TWithBoundLabel<QComboBox> {
public:
    explicit TLabeledComboBox(QWidget* Parent = nullptr);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int v) { setMaxVisibleItems(v); }
    // The minimum width of the drop-down list: the widest item plus 20
    // pixels with more items than DropDownCount (the scroll bar), else plus 4.
    int DroppedWidth() const;
    void showPopup() override;
};

class TKelMaskEdit : public TWithBoundLabel<QLineEdit> {
public:
    explicit TKelMaskEdit(QWidget* Parent = nullptr);
    QString EditMask() const { return inputMask(); }
    void SetEditMask(const QString& m) { setInputMask(m); }
    // Checks the text against the mask and ignores the outcome: no error,
    // the focus, caret and text stay as the user left them.
    void ValidateEdit() {}

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

// One class serves the custom and the published forms of both controls.
using TCustomLabeledComboBox = TLabeledComboBox;
using TCustomKelMaskEdit = TKelMaskEdit;

} // namespace kel
