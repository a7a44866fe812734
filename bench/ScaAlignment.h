#pragma once
// The alignment the station benchmarks evaluate: straight - clothoid - arc -
// clothoid repeated, the arcs turning right and left in turn.
#include <cstddef>
#include <vector>

#include "alignment/tests/SorvanTestSupport.h"

namespace kelbench {

// n elements from (x0, y0) at heading s0.
inline void BuildSca(kel::testing::TestAlignment& a, int n, double x0 = 0, double y0 = 0, double s0 = 0) {
    using namespace kel::testing;
    std::vector<Elem> es;
    for (int i = 0; es.size() < std::size_t(n); ++i) {
        const double r = (i % 2 == 0) ? 300 : -300;
        es.push_back(Straight(40));
        if (es.size() < std::size_t(n))
            es.push_back(Clothoid(120, 0, r));
        if (es.size() < std::size_t(n))
            es.push_back(Arc(r, 30));
        if (es.size() < std::size_t(n))
            es.push_back(Clothoid(120, r, 0));
    }
    a.Build({x0, y0, s0}, 0, es);
}

} // namespace kelbench
