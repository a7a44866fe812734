#pragma once
// The number edit with up and down arrows at its right edge: each press
// adds or subtracts the step, with the limits, formatting and change event
// of the number edit.
#include "engine/controls/ui/KelEdit.h"

#include <QWidget>

class QToolButton;

namespace kel {

enum TUDBtnType : uint8_t { btNext, btPrev };

class TDblSpinEdit;

// The arrow pair; it holds no position of its own, so it can be pressed
// without end in either direction.
class TUpDownEx : public QWidget {
public:
    explicit TUpDownEx(TDblSpinEdit* Parent);
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    int Position() const { return 0; }

private:
    void resizeEvent(QResizeEvent* e) override;
    TDblSpinEdit* FParent;
    QToolButton* FUp;
    QToolButton* FDown;
};

class TDblSpinEdit : public TCustomDblEdit {
public:
    explicit TDblSpinEdit(QWidget* Parent = nullptr);
    TUpDownEx* UpDown() const { return FUpDown; }
    int UpDownWidth() const { return FUpDownWidth; }
    void SetUpDownWidth(int v);
    double Increment() const { return FIncrement; }
    void SetIncrement(double A);
    std::function<void(TDblSpinEdit*, TUDBtnType)> OnUpDownClick;
    // One press of an arrow.
    void Spin(TUDBtnType Button);

protected:
    int RightReserve() const override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void PlaceUpDown();
    TUpDownEx* FUpDown;
    int FUpDownWidth = 17;
    double FIncrement = 1.0;
};

} // namespace kel
