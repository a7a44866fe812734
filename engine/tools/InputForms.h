#pragma once
// The logic of the small input forms of the edit window, without widgets:
// the new-text form's check, layer choice and kept settings, the two-line
// strings of the route-dimension form, and the preview steps of the
// text-size factor form.
#include "engine/drawing/BrelInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kel {

// Whether a text holds only blanks (ASCII and ideographic spaces, tabs) or
// nothing.
bool IsBlankText(const std::string& utf8);
// The entry to choose for a layer number: the first entry with it, else 0
// (-1 for an empty list).
int32_t LayerEntryOf(const TNamedNumbers& layers, int32_t layerNo);
// The layer number of entry index, -1 when none is chosen.
int32_t LayerNoOfEntry(const TNamedNumbers& layers, int32_t index);

// The new-text form's settings kept between uses (section "TeskLu").
struct TInputTextSettings {
    int32_t ColorNo = 0;
    double Height = 3.5;
    double AngleDeg = 0;
};
TInputTextSettings ReadInputTextSettings();
void WriteInputTextSettings(const TInputTextSettings& s);

// The route-dimension form: a text's line breaks made CR LF and split at the
// first one; the two edits joined again with CR LF (written also after an
// empty second edit).
std::pair<std::string, std::string> SplitTwoLines(const std::string& text);
std::string JoinTwoLines(const std::string& first, const std::string& second);

// The factor form's preview: the plotting's text-size factor it should
// take now (none when it stays); percent is the edit's value.
std::optional<double> PreviewFactorStep(bool preview, double percent, double current);
// "ZUROZADUZ"/"FontPreview" (default on).
bool ReadFontPreview();
void WriteFontPreview(bool on);

} // namespace kel
