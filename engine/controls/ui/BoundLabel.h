#pragma once
// Caption labels bound to a control: the label keeps its own size, stays
// beside the control at the chosen position and spacing, and follows the
// control's parent, visibility and enabled state. One link serves edits,
// combo boxes and mask edits.
#include "engine/controls/WndGeometry.h"

#include <QLabel>
#include <QPointer>

namespace kel {

class TKelBoundLabel : public QLabel {
public:
    explicit TKelBoundLabel(QWidget* Control);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);

private:
    bool FTransparent = false;
};

class TBoundLabelLink : public QObject {
public:
    // The label is created for Control; it is placed on Control's parent.
    explicit TBoundLabelLink(QWidget* Control);
    TKelBoundLabel* Label() const { return FLabel; }
    TLabelPosition Position() const { return FPosition; }
    void SetPosition(TLabelPosition p);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int s);
    // Whether the label is shown at all (edits show it only on request).
    bool Enabled() const { return FShown; }
    void SetShown(bool v);
    void Place();
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Follow();
    QWidget* FControl;
    QPointer<TKelBoundLabel> FLabel;
    TLabelPosition FPosition = lpLeft;
    int FSpacing = 3;
    bool FShown = true;
};

// The background of a control with the automatic enabled colour: the
// button-face colour while disabled with the flag on, the window colour otherwise.
void ApplyEnabledColor(QWidget* Control, bool AutoEnabledColor);

} // namespace kel
