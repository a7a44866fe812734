#pragma once
// Profile blocks for the profile tests, set point by point.
#include "engine/roaddata/JsfData.h"

#include <initializer_list>

namespace kel::test {

struct JsfPt {
    double sta, h, vcl = 0, vcr = 0, slope = 0;
};

// The block gets exactly these points (flags clear) and the curve mode.
inline void SetPoints(TJsfBlock& b, std::initializer_list<JsfPt> pts, int vflg = 1) {
    b.Setvflg(vflg);
    b.SetDataCount(int(pts.size()));
    int i = 0;
    for (const JsfPt& p : pts) {
        TTeskJSF_DATA& d = *b.GetData2(i++);
        d.sta = p.sta;
        d.hyoko = p.h;
        d.vcl = p.vcl;
        d.vcr = p.vcr;
        d.slope = p.slope;
        d.InpFlg = 0;
    }
}

} // namespace kel::test
