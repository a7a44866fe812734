#pragma once
// Alignments and a notice catcher for the transition tests.
#include "alignment/Sorvan.h"
#include "engine/roaddata/AraData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"

#include <cmath>
#include <string>
#include <vector>

namespace kel::test {

// One alignment element: length, kind (1 straight, 2 arc, 3 clothoid), start
// and end radius.
struct El {
    double len;
    int curve;
    double sr, er;
};

// Main points at the element starts, from station 0, and the end point.
inline void MakeAlignment(TARAData& a, const std::vector<El>& els) {
    a.Setnn(static_cast<int>(els.size()) + 1);
    double sta = 0;
    for (size_t i = 0; i < els.size(); ++i) {
        TTeskSYU_DATA* d = a.GetData(static_cast<int>(i));
        d->sta = sta;
        d->len = els[i].len;
        d->curve = els[i].curve;
        d->sr = els[i].sr;
        d->er = els[i].er;
        d->para = els[i].curve == 3 ? 100 : 0;
        sta += els[i].len;
    }
    TTeskSYU_DATA* e = a.GetData(static_cast<int>(els.size()));
    e->sta = sta;
    e->curve = 65535;
    a.Memory().ssta = 0;
    a.Memory().esta = sta;
}

class NoticeCatcher {
public:
    NoticeCatcher() {
        old = SetOfkNoticeHandler([this](const std::string& t) { texts.push_back(t); });
    }
    ~NoticeCatcher() { SetOfkNoticeHandler(old); }
    std::vector<std::string> texts;

private:
    TOfkNotice old;
};

// Evaluated by the alignment library: the width of component k of a side
// and its slope.
inline double CompWidth(TOfkData& d, int side, int k, double sta) {
    double off[64] = {};
    orvOfk_f(side, d.GetBlocks(0), sta, off);
    return std::fabs(off[k]) - (k > 0 ? std::fabs(off[k - 1]) : 0.0);
}
inline double LaneWidth(TOfkData& d, int side, double sta) {
    return CompWidth(d, side, 0, sta);
}
inline double Slope(TOfkData& d, int side, double sta, int k = 0) {
    double v[64] = {};
    orvOfk_k(side, d.GetBlocks(0), sta, v);
    return v[k];
}
inline double Shift(TOfkData& d, double sta) {
    double s = 0;
    orvOfk_shift(d.GetBlocks(0), sta, &s);
    return s;
}

} // namespace kel::test
