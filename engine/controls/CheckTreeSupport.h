#pragma once
// The click and drag bookkeeping of trees whose items carry check boxes: a
// click on a box only toggles it, a quick second click does not fold the
// branch, and dragging starts only after a real move.
#include "engine/controls/Progress.h"
#include "engine/controls/WndGeometry.h"

#include <cstdint>
#include <functional>

namespace kel {

// The clock tick in milliseconds from the system time increment (100 ns
// units), rounded; 100 when the system reports none.
uint32_t TickEpsFromTimeIncrement(uint32_t Increment100ns);

class TCheckTvSupCore {
public:
    TCheckTvSupCore(TMsClock Clock, uint32_t DoubleClickMs, int CxDrag, int CyDrag,
                    uint32_t TimeIncrement100ns);
    uint32_t Eps() const { return FEps; }
    int CXDRAG() const { return FCXDRAG; }
    int CYDRAG() const { return FCYDRAG; }
    void UpdateTime() { FPrevLButtonDownTime = FClock(); }
    bool InDoubleClickTime() const;
    void Clear() {
        FPrevLButtonDownTime = 0;
        FMouseDown = false;
    }
    void UpdateMouseDownPos(TWndPoint P) {
        FMouseDown = true;
        FMouseDownPos = P;
    }
    void ClearMouseDown() { FMouseDown = false; }
    bool CanDrag(bool LeftButtonDown, TWndPoint Cursor) const;
    std::function<bool(TWndPoint BasePos, TWndPoint CurPos)> OnCanDrag;

private:
    TMsClock FClock;
    uint32_t FDoubleClickMs;
    uint32_t FEps;
    uint32_t FPrevLButtonDownTime = 0;
    int FCXDRAG, FCYDRAG;
    bool FMouseDown = false;
    TWndPoint FMouseDownPos;
};

} // namespace kel
