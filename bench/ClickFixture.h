#pragma once
// The large bench drawing shown whole on an image device, indexed and with
// its rectangles made, and 1000 random 7 x 7 pixel boxes to click or pick
// with; shared by the hit-test and point-pick benchmarks.
#include "BigDrawing.h"
#include "core/base/ScopedSetter.h"
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/gdi/qt/QtPainterDevice.h"

#include <random>
#include <vector>

namespace kel::bench {

struct TClickFixture {
    explicit TClickFixture(unsigned seed) : Dev(kW, kH) {
        App();
        gdi::InstallQtDIBSections();
        Plot = Big().plot;
        brelIDAttach(Plot);
        FitCtrl(Ctl, &Dev, 0, 0, 10000);
        brelCalcRect(&Ctl, Plot);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> x(3, kW - 4), y(3, kH - 4);
        for (int i = 0; i < 1000; ++i) {
            const int cx = x(rng), cy = y(rng);
            Boxes.push_back({cx - 3, cy - 3, cx + 3, cy + 3});
        }
    }
    gdi::TQtImageDevice Dev;
    TMgrCtrl Ctl{};
    TPlotCtl* Plot = nullptr;
    std::vector<gdi::TGdiRect> Boxes;
};

// Call runs with the drawing's area index taken away, so the figure chains
// are walked: the reference of the index walk.
template <class Call> auto WithoutAreaIndex(TPlotCtl* plot, Call call) {
    const TScopedSetter noIndex(plot->AreaHed, nullptr);
    return call();
}

} // namespace kel::bench
