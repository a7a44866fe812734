#pragma once
// The layout of a radio group's buttons in up to 16 columns, with column
// widths that may follow the longest caption of each column; and the group
// box's client area. Pixels, integer division, coordinates inside the group.
#include "engine/controls/WndGeometry.h"

#include <vector>

namespace kel {

enum TCaptionPos : unsigned char { cpTop, cpLeft };

inline int ClampColumns(int v) {
    return v < 1 ? 1 : (v > 16 ? 16 : v);
}
inline int ClampItemIndex(int v, int count) {
    return v < -1 ? -1 : (v > count - 1 ? count - 1 : v);
}

struct TRadioLayoutParams {
    int Width = 0;
    int Height = 0;
    int Columns = 1;
    TCaptionPos CaptionPos = cpTop;
    int CaptionWidth = 0; // extent of the group's caption (0 x 0 without one)
    int CaptionHeight = 0;
    int LetterHeight = 0; // height of "A"
    bool AutoButtonWidth = true;
    bool VisualStyles = true;
    int ScreenPpi = 96;
    std::vector<int> TextWidths; // caption width of each button
};

std::vector<TWndRect> ArrangeRadioButtons(const TRadioLayoutParams& P);

// The group box's client rectangle: right of the caption (cpLeft) or below
// a text line (cpTop), then 1 pixel in on each side, 1 more with Ctl3D.
TWndRect GroupBoxClientRect(int Width, int Height, TCaptionPos Pos, int CaptionWidth, int TextHeight,
                            bool Ctl3D);

} // namespace kel
