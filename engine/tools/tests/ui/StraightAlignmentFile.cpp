// A straight alignment written as an alignment file, apart from the window
// tests (whose edit window headers and the crossing types do not meet).
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/roaddata/AraFile.h"

#include <string>
#include <vector>

namespace kel::formtest {

bool WriteStraightAlignment(const std::string& file, double x0, double y0, double x1, double y1,
                            double& startSta) {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    if (!SyuFromPoints({{x0, y0}, {x1, y1}}, syu, rows))
        return false;
    startSta = syu.ssta;
    return TeskSYU_WriteFile(file, syu);
}

} // namespace kel::formtest
