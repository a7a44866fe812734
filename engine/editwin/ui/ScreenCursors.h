#pragma once
// The screen cursor table of the edit windows: the system's standard
// cursor numbers (0 the default, -1 none, -2 the arrow ... -22 size-all)
// mapped to the toolkit's shapes, and cursors entered under numbers of
// their own. The nine direction cursors of hand scrolling are entered once
// under 256 plus direction bits (1 up, 2 down, 4 left, 8 right):
// "NEUTRAL" 256, "UP" 257, "DOWN" 258, "LEFT" 260, "UPLEFT" 261,
// "DOWNLEFT" 262, "RIGHT" 264, "UPRIGHT" 265, "DOWNRIGHT" 266.
#include <QCursor>

#include <cstdint>

namespace kel {

inline constexpr int32_t kDirectionCursorBase = 256;
inline constexpr int32_t kCursorUp = 1, kCursorDown = 2, kCursorLeft = 4, kCursorRight = 8;

// The cursor of a number: an entered one, else a standard one, else the
// arrow.
QCursor ScreenCursor(int32_t number);
// Enters (or replaces) a cursor under a number.
void SetScreenCursor(int32_t number, const QCursor& cursor);
bool HasScreenCursor(int32_t number);
// The nine direction cursors (once; later calls do nothing).
void InstallDirectionCursors();

} // namespace kel
