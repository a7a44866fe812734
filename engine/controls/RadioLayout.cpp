#include "engine/controls/RadioLayout.h"

#include "engine/controls/FormUtils.h"

#include <algorithm>

namespace kel {

std::vector<TWndRect> ArrangeRadioButtons(const TRadioLayoutParams& P) {
    int n = static_cast<int>(P.TextWidths.size());
    std::vector<TWndRect> out;
    if (n == 0)
        return out;
    int cols = ClampColumns(P.Columns);
    int rows = (n + cols - 1) / cols;
    int w, I, topMargin, leftBase = 8;
    if (P.CaptionPos == cpLeft) {
        w = (P.Width - P.CaptionWidth - 14) / cols;
        I = P.Height - 5;
        topMargin = (I % rows) / 2 + 3;
        leftBase += P.CaptionWidth;
    } else {
        w = (P.Width - 10) / cols;
        int t = P.CaptionHeight > 0 ? P.CaptionHeight : P.LetterHeight;
        I = P.Height - t - 5;
        topMargin = (I % rows) / 2 + t + 1;
    }
    int h = I / rows;
    std::vector<int> starts(cols), widths(cols, w);
    if (P.AutoButtonWidth) {
        int box = MulDiv(P.VisualStyles ? 12 : 13, P.ScreenPpi, 96);
        int gap = P.VisualStyles ? 4 : 5;
        std::fill(widths.begin(), widths.end(), 0);
        for (int i = 0; i < n; ++i) {
            int c = std::min(i / rows, cols - 1);
            widths[c] = std::max(widths[c], P.TextWidths[i] + box + gap);
        }
        int x = leftBase;
        for (int c = 0; c < cols; ++c) {
            starts[c] = x;
            x += widths[c] + 8;
        }
    } else {
        for (int c = 0; c < cols; ++c)
            starts[c] = c * w + leftBase;
    }
    for (int i = 0; i < n; ++i) {
        int c = std::min(i / rows, cols - 1);
        out.push_back(TWndRect::FromSize(starts[c], (i % rows) * h + topMargin, widths[c], h));
    }
    return out;
}

TWndRect GroupBoxClientRect(int Width, int Height, TCaptionPos Pos, int CaptionWidth, int TextHeight,
                            bool Ctl3D) {
    TWndRect r{0, 0, Width, Height};
    if (Pos == cpLeft)
        r.Left += CaptionWidth + 4;
    else
        r.Top += TextHeight;
    int d = Ctl3D ? 2 : 1;
    return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

} // namespace kel
