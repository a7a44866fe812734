// The surface file of the view-command form tests, kept in a unit of its
// own: the surface headers and the option records of the form fixture
// declare the same names.
#include "engine/gis/LuxChunks.h"
#include "engine/tin/LuLines.h"
#include "engine/tin/LuxFile.h"

#include <vector>

namespace kel::formtest {

TLuxFile* NewTestLux() {
    InstallGisLuxChunks();
    return new TLuxFile();
}

void DeleteTestLux(TLuxFile* lux) {
    delete lux;
}

void AddCutLine(TLuxFile& lux, const TPointX& a, const TPointX& b, int32_t colour) {
    TLuPoints& l = lux.LuLines().GetItems(lux.LuLines().AddNewData(AnsiString("cut")));
    l.DrawInfo.nColor = colour;
    l.SetPointsData(std::vector<TPointX>{a, b}.data(), 2);
}

} // namespace kel::formtest
