#include "engine/controls/FormUtils.h"

#include <cstdlib>

namespace kel {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return -1;
    int64_t p = int64_t(a) * b;
    int64_t q = p / c, r = p % c;
    if (2 * std::llabs(r) >= std::llabs(int64_t(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int32_t>(q);
}

void GetControlDpi(bool Scalable, int ControlPpi, int DesignPpi, int& Current, int& Design) {
    Design = DesignPpi < 1 ? 96 : DesignPpi;
    Current = Scalable && ControlPpi > 0 ? ControlPpi : Design;
}

int ScaleForDpi(int Value, int Current, int Design) {
    return MulDiv(Value, Current, Design);
}

TShiftState KeyboardStateToShiftState(const uint8_t (&KeyState)[256]) {
    TShiftState s = 0;
    auto down = [&](int i) { return (KeyState[i] & 0x80) != 0; };
    if (down(0x10))
        s |= ssShift;
    if (down(0x12))
        s |= ssAlt;
    if (down(0x11))
        s |= ssCtrl;
    if (down(0x01))
        s |= ssLeft;
    if (down(0x02))
        s |= ssRight;
    if (down(0x04))
        s |= ssMiddle;
    return s;
}

uint16_t ShortCut(uint16_t Key, TShiftState Shift) {
    uint16_t code = Key & 0xFF;
    if (Shift & ssShift)
        code |= 0x2000;
    if (Shift & ssCtrl)
        code |= 0x4000;
    if (Shift & ssAlt)
        code |= 0x8000;
    return code;
}

uint16_t ShortCutFromKeyMsg(uint16_t Key, uint32_t KeyData, bool ShiftDown, bool CtrlDown) {
    TShiftState s = 0;
    if (ShiftDown)
        s |= ssShift;
    if (CtrlDown)
        s |= ssCtrl;
    if (KeyData & (1u << 29))
        s |= ssAlt;
    return ShortCut(Key, s);
}

void TCursorStack::Push(int Cursor) {
    int current = FGet();
    FStack.push_back(current);
    if (Cursor != current)
        FSet(Cursor);
}

void TCursorStack::Pop() {
    if (FStack.empty())
        return;
    if (FStack.back() != FGet())
        FSet(FStack.back());
    FStack.pop_back();
}

} // namespace kel
