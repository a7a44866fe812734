#pragma once
// The script of the line-weight step of the DXF export: its template (the
// default lines written when the template file is missing) and the
// expansion of the template for one drawing and one DXF file. Template
// lines starting with "'" are comments; the lines between ":LAYLOOP" and a
// later ":LAYLOOPEND" are written once for every layer of the drawing
// (numbers 0 to 4095, empty and comment lines dropped); every other line is
// written once, expanded with layer 0. "%DXFFILE%", "%LAYWEIGHT%" and
// "%LAYNAME%" are replaced in any case; a line of a layer the drawing lacks
// is written unchanged. Texts are UTF-8 here; the file is written in the
// system code page with CR LF line ends.
#include "engine/drawing/PlotCtl.h"

#include <string>
#include <vector>

namespace kel {

// The default template's lines.
std::vector<std::string> DefaultLineWeightTemplate();
// The weight text of a layer's line style: "Default" unless the style
// declares a weight (flags $100 or $400) w with 0 < w <= 211 hundredths of
// a millimetre, then w / 100 as "%.2f".
std::string LineWeightText(const TSetLine* style);
// The script's lines for the drawing (its layers and line styles) and the
// DXF file.
std::vector<std::string> ExpandLineWeightTemplate(const std::vector<std::string>& lines, const TPlotCtl* plot,
                                                  const std::string& dxfFile);
// The lines as the script file holds them: system code page, every line
// ended by CR LF.
std::string LineWeightScriptBytes(const std::vector<std::string>& lines);

} // namespace kel
