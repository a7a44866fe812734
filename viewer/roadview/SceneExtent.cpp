#include "viewer/roadview/SceneExtent.h"

#include <algorithm>
#include <cmath>

namespace kel {

void TSceneExtent::Reset() {
    FRect = TRectX{};
    FRect.dX1 = FRect.dY1 = 1e10;
    FRect.dX2 = FRect.dY2 = -1e10;
    FLowest = 1e10;
    FHighest = -1e10;
}

void TSceneExtent::Enlarge(const TRectX& r, double Lowest, double Highest) {
    // TRectX is a 4-byte packed record: compare by value, not by reference.
    const auto lo = [](double a, double b) { return b < a ? b : a; };
    const auto hi = [](double a, double b) { return a < b ? b : a; };
    FRect.dX1 = lo(FRect.dX1, r.dX1);
    FRect.dY1 = lo(FRect.dY1, r.dY1);
    FRect.dX2 = hi(FRect.dX2, r.dX2);
    FRect.dY2 = hi(FRect.dY2, r.dY2);
    FLowest = std::min(FLowest, Lowest);
    FHighest = std::max(FHighest, Highest);
}

TPointX TSceneExtent::Origin() const {
    if (Empty())
        return {};
    const double z = FLowest <= FHighest ? MiddleHeight() : 0.0;
    return {(FRect.dY1 + FRect.dY2) * 0.5, (FRect.dX1 + FRect.dX2) * 0.5, z};
}

TInitialFreeView TSceneExtent::SetupFreeView(TViewModelCtrl& Ctrl) const {
    // The models are drawn relative to the origin, so the view spans the
    // half extents about it (the raw coordinates of a scene far from the
    // plane origin would make the road a dot).
    double xr = 1.0, yr = 1.0, mid = 0.0;
    if (!Empty()) {
        const double cx = (FRect.dX1 + FRect.dX2) * 0.5, cy = (FRect.dY1 + FRect.dY2) * 0.5;
        xr = std::max(std::fabs(FRect.dX1 - cx), std::fabs(FRect.dX2 - cx));
        yr = std::max(std::fabs(FRect.dY1 - cy), std::fabs(FRect.dY2 - cy));
        if (FLowest <= FHighest)
            mid = MiddleHeight();
    }
    if (!(xr > 0.0))
        xr = 1.0;
    if (!(yr > 0.0))
        yr = 1.0;
    Ctrl.SetViewData(xr, yr, mid);
    Ctrl.ClearViewModel();
    TInitialFreeView v;
    v.VPoint = Ctrl.VPoint();
    Ctrl.SetZoomFact(v.ZoomFact);
    Ctrl.SetMRotate(v.MRotate);
    return v;
}

} // namespace kel
