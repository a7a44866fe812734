#include "engine/controls/CheckTreeSupport.h"

#include <cstdlib>

namespace kel {

uint32_t TickEpsFromTimeIncrement(uint32_t Increment100ns) {
    if (Increment100ns == 0)
        return 100;
    return (Increment100ns + 5000) / 10000;
}

TCheckTvSupCore::TCheckTvSupCore(TMsClock Clock, uint32_t DoubleClickMs, int CxDrag, int CyDrag,
                                 uint32_t TimeIncrement100ns)
    : FClock(std::move(Clock)), FDoubleClickMs(DoubleClickMs),
      FEps(TickEpsFromTimeIncrement(TimeIncrement100ns)), FCXDRAG(CxDrag), FCYDRAG(CyDrag) {}

bool TCheckTvSupCore::InDoubleClickTime() const {
    return FClock() - FPrevLButtonDownTime < FDoubleClickMs + FEps;
}

bool TCheckTvSupCore::CanDrag(bool LeftButtonDown, TWndPoint Cursor) const {
    if (!FMouseDown || !LeftButtonDown)
        return false;
    if (OnCanDrag)
        return OnCanDrag(FMouseDownPos, Cursor);
    return std::abs(Cursor.X - FMouseDownPos.X) > FCXDRAG || std::abs(Cursor.Y - FMouseDownPos.Y) > FCYDRAG;
}

} // namespace kel
