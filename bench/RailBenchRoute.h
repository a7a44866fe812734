#pragma once
// A long railway route for the railway benchmarks: a 50 km alignment of 120
// curves (clothoid-arc-clothoid, compound, reverse and egg-shaped runs) with
// four tracks, slack on every third curve. The main points carry their
// coordinates, directions and arc centres, as an alignment file holds them.
#include "alignment/tests/SorvanTestSupport.h"
#include "core/records/TeskSyu.h"
#include "engine/rail/RailList.h"

#include <cstring>
#include <vector>

namespace kel::railbench {

struct TRow {
    int32_t curve;
    double len, sr, para, er;
};

// The route: units of a straight and one of four curve runs, 120 curves.
class TBenchRoute {
public:
    TBenchRoute() {
        std::vector<TRow> rows;
        int curves = 0;
        for (int k = 0; curves < 120; ++k) {
            const double R = 300 + 50 * (k % 7);
            const double A = 150;
            const double L = A * A / R;
            rows.push_back({1, 150, 0, 0, 0});
            rows.push_back({3, L, 0, A, R});
            rows.push_back({2, 120, R, 0, R});
            switch (k % 4) {
            case 0: // clothoid-arc-clothoid
                rows.push_back({3, L, R, A, 0});
                curves += 1;
                break;
            case 1: // compound: a sharper arc joined directly
                rows.push_back({2, 80, R / 2, 0, R / 2});
                rows.push_back({3, 2 * L, R / 2, A, 0});
                curves += 2;
                break;
            case 2: // reverse: an S-shaped clothoid to the opposite arc
                rows.push_back({3, 2 * L, R, A, -R});
                rows.push_back({2, 120, -R, 0, -R});
                rows.push_back({3, L, -R, A, 0});
                curves += 2;
                break;
            default: // egg: a clothoid between two arcs of one direction
                rows.push_back({3, L, R, A, R / 2});
                rows.push_back({2, 100, R / 2, 0, R / 2});
                rows.push_back({3, 2 * L, R / 2, A, 0});
                curves += 2;
                break;
            }
        }
        double sta = 0;
        for (const TRow& r : rows) {
            TTeskSYU_DATA d;
            std::memset(&d, 0, sizeof(d));
            d.sta = sta;
            d.curve = r.curve;
            d.len = r.len;
            d.sr = r.sr;
            d.para = r.para;
            d.er = r.er;
            Data.push_back(d);
            sta += r.len;
        }
        // Stretch the last straight to 50 km and close with the end point.
        const double tail = 50000 - sta;
        TTeskSYU_DATA s;
        std::memset(&s, 0, sizeof(s));
        s.sta = sta;
        s.curve = 1;
        s.len = tail > 0 ? tail : 0;
        Data.push_back(s);
        TTeskSYU_DATA e;
        std::memset(&e, 0, sizeof(e));
        e.sta = sta + s.len;
        e.curve = 65535;
        Data.push_back(e);
        // Main-point coordinates, directions and arc centres along the route.
        testing::Pose p{0, 0, 0.3};
        for (TTeskSYU_DATA& d : Data) {
            if (d.curve == 65535) {
                d.x1 = d.x2 = p.x;
                d.y1 = d.y2 = p.y;
                d.s1 = d.s2 = p.s;
                break;
            }
            const testing::Elem e{d.curve, d.len, d.sr, d.er, d.para};
            const testing::Pose q = testing::PoseAt(p, e, e.len);
            d.x1 = p.x, d.y1 = p.y, d.s1 = p.s;
            d.x2 = q.x, d.y2 = q.y, d.s2 = q.s;
            if (d.sr != 0) {
                const testing::Pose c = testing::Offset(p, d.sr);
                d.xm1 = c.x, d.ym1 = c.y;
            }
            if (d.er != 0) {
                const testing::Pose c = testing::Offset(q, d.er);
                d.xm2 = c.x, d.ym2 = c.y;
            }
            p = q;
        }
        std::memset(&Syu, 0, sizeof(Syu));
        Syu.curve = 3;
        Syu.nn = static_cast<int32_t>(Data.size());
        Syu.data = Data.data();
        Syu.ssta = 0;
        Syu.esta = e.sta;
        List.SetSYU(&Syu);
        for (int t = 0; t < 4; ++t) {
            List.Add(true);
            List.GetItem(t).RailSlack().SetCount(List.RailCurve().Count());
            for (int c = 0; c < List.RailCurve().Count(); c += 3)
                List.GetItem(t).RailSlack().GetItem(c).Slack = 5 + t;
        }
        List.ResetData();
    }
    TTeskSYU Syu;
    std::vector<TTeskSYU_DATA> Data;
    TRailList List{false};
};

// The route the benchmarks of one program share, built on first use.
inline TBenchRoute& Route() {
    static TBenchRoute r;
    return r;
}

} // namespace kel::railbench
