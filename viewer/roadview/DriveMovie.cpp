#include "viewer/roadview/DriveMovie.h"

namespace kel {

std::vector<TDriveLinePoint> DriveLinePoints(const TDriveRouteList& path) {
    std::vector<TDriveLineSection> sections;
    for (std::int32_t i = 0; i < path.Count(); ++i)
        sections.push_back({path.GetItems(i).FStLen, path.GetItems(i).FEdLen});
    return AddDriveLinePoints(sections, path.FEyeHeight, [&](std::size_t s, double l) {
        TRDXYD xyd;
        path.drvXyd_Idx(l, static_cast<std::int32_t>(s), xyd);
        return TDriveLinePoint{xyd.xx, xyd.yy, xyd.hh};
    });
}

} // namespace kel
