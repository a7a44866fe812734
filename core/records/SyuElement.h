#pragma once
// The math library's element record of one alignment row, in the frame the
// row is given in (the centre is carried for arcs only).
#include "core/records/TeskSyu.h"
#include "platform/mathul/Mathul.h"

namespace kel {

inline TSENKEId SyuRowElement(const TTeskSYU_DATA& r) noexcept {
    TSENKEId e{};
    e.mode = r.curve;
    e.x1 = r.x1;
    e.y1 = r.y1;
    e.s1 = r.s1;
    e.rs = r.sr;
    e.para = r.para;
    e.re = r.er;
    e.len = r.len;
    e.x2 = r.x2;
    e.y2 = r.y2;
    e.s2 = r.s2;
    if (r.curve == kNubKindArc) {
        e.xm = r.xm1;
        e.ym = r.ym1;
    }
    return e;
}

} // namespace kel
