// The crossing calculation of the cut lines, apart from the height view's
// unit: the calculation's mode constants are bit values while the lines'
// are ordinals, so the two headers never meet in one unit.
#include "engine/dovcalc/DovCalc.h"
#include "engine/drawing/InterLinesXyd.h"

namespace kel {

void CalcLuLineHeights(TPlotCtl* plot, uint8_t modes, TInterLinesXyd& lines, bool showProgress);

void CalcLuLineHeights(TPlotCtl* plot, uint8_t modes, TInterLinesXyd& lines, bool showProgress) {
    CalcInterLinesHeight(plot, TJO_CalcModes(modes), lines, showProgress);
}

} // namespace kel
