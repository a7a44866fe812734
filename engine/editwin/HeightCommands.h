#pragma once
// The edit window's height commands over the selection: automatic heights
// by the height tools' calculation classes, circle heights from nearby
// numeric texts, the mark of height-entered figures and the hand-over to
// the polyline tidying tool. The calculation classes and the reading of a
// text's number come from the height tools through the table below.
#include "engine/drawing/BrelInterface.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kel {

class TEditWindow;

// One calculation class: fills the heights of the vertices it selects and
// sets the figure's Z mode to 2 when it succeeds.
class IHeightCalc {
public:
    virtual ~IHeightCalc() = default;
    virtual bool AutoCalc(THeader* h) = 0;
};

// The calculation kinds: vertices at 9999/-9999, at 0, at any of these.
enum class THeightCalcKind { Qmb, Zero, All };

struct THeightCalcServices {
    std::function<std::unique_ptr<IHeightCalc>(THeightCalcKind kind, IBrelInterface* window)> MakeCalc;
    // The number a text figure holds; none when it is not a number. Without
    // an entry a text is read as one decimal number with blanks around it.
    std::function<std::optional<double>(const THeader* text)> TextNumber;
};

THeightCalcServices& HeightCalcServices() noexcept;

// The command of the polyline tidying tool.
inline constexpr int32_t kPolyOptTool = 128;

// The guard of the selection commands: false (after its message) while a
// tool runs or when nothing is selected.
bool HeightCommandAllowed(TEditWindow& w);
// The automatic heights; false when nothing was done.
bool CalcHeights(TEditWindow& w, THeightCalcKind kind, bool recordUndo = true);
// Circles at Z 0 take the nearest non-zero number text within 100 units;
// every selected circle gets Z mode 2.
bool RefHeightFromTexts(TEditWindow& w);
bool PolyOptCommand(TEditWindow& w);
void MarkInputed(TEditWindow& w);
// A text's number read as one decimal number (blanks around allowed).
std::optional<double> PlainTextNumber(const std::string& text);

} // namespace kel
