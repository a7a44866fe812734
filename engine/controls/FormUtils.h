#pragma once
// Small services of forms and controls that need no toolkit: DPI scaling,
// the shift state and short-cut codes of keys, the stack of busy cursors.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kel {

// a * b / c with a 64-bit product, rounded half away from zero; -1 for c = 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The DPI pair of a control: design = its design pixels per inch (96 below
// 1); current = its pixels per inch when it is scalable and that is above 0,
// else design.
void GetControlDpi(bool Scalable, int ControlPpi, int DesignPpi, int& Current, int& Design);
// value * current / design, rounded.
int ScaleForDpi(int Value, int Current, int Design);

enum TShiftStateFlag : uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32
};
using TShiftState = uint8_t;
// From a 256-byte key-state table (an entry is down when its high bit is set).
TShiftState KeyboardStateToShiftState(const uint8_t (&KeyState)[256]);

// Short-cut code: the key code's low byte, 0x2000 shift, 0x4000 control,
// 0x8000 alt.
uint16_t ShortCut(uint16_t Key, TShiftState Shift);
// From a key message: the key, the shift and control keys as they are down
// now, alt from bit 29 of the key data.
uint16_t ShortCutFromKeyMsg(uint16_t Key, uint32_t KeyData, bool ShiftDown, bool CtrlDown);

// A stack of screen cursors for nested busy states. The screen's cursor is
// read and set through the two functions given.
class TCursorStack {
public:
    TCursorStack(std::function<int()> GetCursor, std::function<void(int)> SetCursor)
        : FGet(std::move(GetCursor)), FSet(std::move(SetCursor)) {}
    // Pushes the screen's cursor and sets Cursor when it differs.
    void Push(int Cursor);
    // Restores the cursor of the matching push; an unbalanced pop is ignored.
    void Pop();
    int Depth() const { return static_cast<int>(FStack.size()); }

private:
    std::function<int()> FGet;
    std::function<void(int)> FSet;
    std::vector<int> FStack;
};

// Counts nested pinning of a control so that only the outermost release
// restores it: Pin returns true when it is the first pin, Release when it
// was the last.
template <class Key> class TNestCounter {
public:
    bool Pin(const Key& k) { return ++FCounts[k] == 1; }
    bool Release(const Key& k) {
        auto it = FCounts.find(k);
        if (it == FCounts.end())
            return false;
        if (--it->second > 0)
            return false;
        FCounts.erase(it);
        return true;
    }
    bool Contains(const Key& k) const { return FCounts.count(k) != 0; }

private:
    std::map<Key, int> FCounts;
};

} // namespace kel
