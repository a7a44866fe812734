// A readable drawing file for the window tests: the section drawing of one
// cut line without crossings (kept apart from the exchange headers).
#include "engine/tools/HeightView.h"
#include "platform/sys/Codec.h"

#include <string>

namespace kel::testing {

void WriteSampleSectionDrawing(const std::string& file) {
    TLuLineList lines;
    lines.Add(0, 0, 60, 0, ToAnsi("枠"));
    TLuMstFile mst;
    int32_t W, H;
    SectionScales(lines, mst, W, H);
    MakeSectionDrawing(lines, 0, mst, W, H, file);
}

} // namespace kel::testing
