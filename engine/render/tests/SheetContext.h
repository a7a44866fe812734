#pragma once
// The sheet context the rectangle-pass tests run with.
#include "plot/Plotan.h"

#include <cstdint>

namespace kel::rtest {

// A 4000 x 3000 pixel view of 400 x 300 mm at 1:scale in surveying axes
// with (x0, y0) at its origin.
inline void SheetContext(TMgrCtrl& ctl, std::int32_t scale, double x0, double y0) {
    mgrInit(&ctl, nullptr);
    mgrSetVVPort(&ctl, 4000, 3000);
    mgrSetVVSize(&ctl, 400, 300);
    mgrSetScale(&ctl, scale);
    mgrSetAxis(&ctl, 1);
    mgrSetV0Point(&ctl, 0, 0, x0, y0, 0);
}

} // namespace kel::rtest
