#pragma once
// Sides generated from a level road edge along +x over 100 m (stations =
// x), one style, against grid grounds.
#include "engine/tin/DwaDelaunay.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <gtest/gtest.h>

#include <functional>

namespace kel {

// The fixtures' one style: fill 1 : 1.5, cut 1 : 1.0, tiers of 7, no shoulder.
inline void FixtureStyle(TAONoriMstData& st) {
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        auto* r = e.ERSlpList().GetItems(0).Data();
        r->nSlp = mk == 0 ? 1.5 : 1.0;
        r->nHeight = 7;
        r->InterMode = 0;
    }
}

// A side of the fixtures' style on side lr with its edge along y = y0,
// generated against g.
inline void GeneratedSide(TOrvODNnorimenData& side, int lr, double y0, TDwaDelaunay& g) {
    side.MstNorimen().Clear();
    FixtureStyle(side.MstNorimen().GetItems(side.MstNorimen().Add()));
    TAOExPoints* S = side.RefPoint().NewPoints();
    for (double x = 0; x <= 100 + 1e-9; x += 10) {
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(x, y0, 0), x, 0, 0);
        S->Add(p);
    }
    S->SetData(0, 100, 0);
    side.GetEarthList(0).InitData(lr, 0);
    side.GetEarthList(1).InitData(lr, 1);
    side.MakeEarthAuto({&g}, -1);
}

// A ground z = f(x, y) on a 2 m grid over x in [-20, 120], y in [-30, 30].
inline void GridGround(TDwaDelaunay& g, const std::function<double(double, double)>& f) {
    for (int i = 0; i <= 30; ++i)
        for (int k = 0; k <= 70; ++k)
            g.AddPoint(-20 + 2.0 * k, -30 + 2.0 * i, f(-20 + 2.0 * k, -30 + 2.0 * i));
    ASSERT_GT(g.Mesh(nullptr), 0);
}

inline void LevelGround(TDwaDelaunay& g, double z) {
    GridGround(g, [z](double, double) { return z; });
}

} // namespace kel
