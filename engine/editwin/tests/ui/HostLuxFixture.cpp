// Surface files of the host-callback tests, in a unit of their own: the
// surface headers and the option records of the form fixture declare the
// same names.
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"

#include <string>
#include <vector>

namespace kel::formtest {

void WriteLuxWithLine(const std::string& path, int points) {
    TLuxFile lux;
    TLuPoints& l = lux.LuLines().GetItems(lux.LuLines().AddNewData(AnsiString("line")));
    for (int i = 0; i < points; ++i)
        l.AddPoint(10.0 * i, 5.0 * i, 0);
    lux.SaveToFile(path);
}

std::vector<int> HeightLinePoints(TLuxFile* lux) {
    std::vector<int> counts;
    if (lux)
        for (int i = 0; i < lux->LuLines().Count(); ++i)
            counts.push_back(lux->LuLines().GetItems(i).PntCount());
    return counts;
}

} // namespace kel::formtest
