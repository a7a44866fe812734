#pragma once
// Element records for the tests of the element routines.
#include "platform/mathul/Mathul.h"

namespace kel::mathultest {

inline TSENKEId Elem(int kind, double x, double y, double s, double rs, double para, double re, double len) {
    TSENKEId e{};
    e.mode = kind;
    e.x1 = x;
    e.y1 = y;
    e.s1 = s;
    e.rs = rs;
    e.para = para;
    e.re = re;
    e.len = len;
    return e;
}

} // namespace kel::mathultest
