#include "viewer/dialogs/PlanRoutes.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"

#include <cmath>

namespace kel {

namespace {
// A bound on the points of one route: beyond it the pitch widens.
constexpr double kMaxPoints = 1.0e6;
} // namespace

std::vector<TPlanRoute> MakePlanRoutes(const TRDRouteList& Routes) {
    std::vector<TPlanRoute> out;
    for (int i = 0; i < Routes.Count(); ++i) {
        const TRDRoute* r = Routes.Items(i);
        if (!r || r->IsRvinData() || !r->Syu())
            continue;
        TPlanRoute pr;
        pr.Name = r->Name();
        const double s = r->ssta(), e = r->esta();
        if (std::isfinite(s) && std::isfinite(e) && e >= s) {
            double pitch = TPlanView::kPitch;
            if ((e - s) / pitch > kMaxPoints)
                pitch = (e - s) / kMaxPoints;
            double ax = 0, ay = 0, az = 0, hs = 0, vs = 0;
            const auto n = static_cast<std::size_t>((e - s) / pitch);
            pr.Points.reserve(n + 2);
            for (std::size_t k = 0; k <= n; ++k) {
                const double sta = s + static_cast<double>(k) * pitch;
                if (sta >= e)
                    break;
                r->RouteXyd(sta, ax, ay, az, hs, vs);
                pr.Points.emplace_back(ax, ay);
            }
            r->RouteXyd(e, ax, ay, az, hs, vs);
            pr.Points.emplace_back(ax, ay);
        }
        out.push_back(std::move(pr));
    }
    return out;
}

} // namespace kel
