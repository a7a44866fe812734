#pragma once
// Point lists built from literal points for the point-list tests.
#include "engine/drawing/MakePolyline.h"

#include <initializer_list>

namespace kel::testing_util {

inline TMakePolyline Line(std::initializer_list<TPointX> pts, TMPCheckMode mode = mdpNone) {
    TMakePolyline p;
    p.CheckMode = mode;
    for (const auto& q : pts)
        p.AddPoint(q);
    return p;
}

} // namespace kel::testing_util
