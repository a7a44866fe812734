#pragma once
// The text of the SXF feature an imported text figure came from: a TEXT,
// dimension, label or balloon feature keeps its own copy of the text, its
// colour and its placement (height, width, angle, base point), which the
// window's text edits change together with the figure and its text undo
// brings back with it.
#include "engine/sxf/SxfFeature.h"

#include <array>
#include <cstdint>

namespace kel {

struct THeader;

struct TSxfFeatureText {
    int32_t Color = 0;
    std::array<char, kSxfTextSize> Str{};
    TSxfTextPart Part{};
};

// False when the figure carries no feature of a kind with a text.
bool ReadSxfFeatureText(const THeader* h, TSxfFeatureText& out);
// Nothing when the figure carries no feature of a kind with a text.
void WriteSxfFeatureText(THeader* h, const TSxfFeatureText& in);

} // namespace kel
