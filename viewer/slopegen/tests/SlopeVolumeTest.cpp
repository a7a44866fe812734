#include "viewer/slopegen/MeshTinVolume.h"
#include "viewer/slopegen/tests/GeneratedSide.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// The formation (the road y -5 .. 5 at height 0 over x 0 .. 100) and the
// valid slope loops of both generated sides, as triangles.
void Formation(TOrvODNnorimenData& left, TOrvODNnorimenData& right, TPolylineList& tins) {
    for (int k = 0; k < 10; ++k) {
        const double a = 10.0 * k, b = a + 10;
        tins.Items(tins.Add()).Points() = {{a, -5, 0}, {b, -5, 0}, {b, 5, 0}};
        tins.Items(tins.Add()).Points() = {{a, -5, 0}, {b, 5, 0}, {a, 5, 0}};
    }
    for (TOrvODNnorimenData* s : {&left, &right})
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& L = s->GetEarthList(mk);
            for (int i = 0; i < L.Count(); ++i) {
                TaoVertexListList loops(false);
                const TaoStdEarthArea& a = L.Items(i).EarthFace();
                for (int j = 0; j < a.Count(); ++j)
                    a.Items(j).Face().DataCopyAddr(loops, false, amt_None);
                for (int k = 0; k < loops.Count(); ++k) {
                    if (!loops[k].IsEnabled)
                        continue;
                    TPolylineList t(true);
                    loops[k].ToPolyLineTriangle(t, false);
                    for (int q = 0; q < t.Count(); ++q)
                        tins.Items(tins.Add()).Points() = t.Items(q).Points();
                }
            }
        }
}

// Volumes of the generated earthworks against the ground (prismoidal,
// exact for planar pieces): the fixtures' closed forms.
TEST(SlopeVolumes, GeneratedSidesAgainstPlanarGrounds) {
    struct Case {
        const char* name;
        std::function<double(double, double)> ground;
        double cut, fill;
    } cases[] = {
        // Section 10 x 2 + 2 x (2 x 2 / 2) = 24 over 100 m.
        {"level cutting, ground +2", [](double, double) { return 2.0; }, 2400, 0},
        // Section 10 x 3 + 2 x (4.5 x 3 / 2) = 43.5.
        {"level embankment, ground -3", [](double, double) { return -3.0; }, 0, 4350},
        // Depth d = 1 + 0.02 x: section 10 d + d^2, integral 2000 + 26 / 0.06.
        {"cutting deepening from 1 to 3", [](double x, double) { return 1 + 0.02 * x; }, 2000 + 26 / 0.06, 0},
        // Ground 0.1 y: the road halves 125 each; the slopes add triangles
        // of depth 0.5 at the edge, 5 / 9 wide to the cut daylight 5.5556
        // and 15 / 17 wide to the fill daylight -5.8824: 138.89 / 147.06.
        {"ground rising 10 % to the right", [](double, double y) { return 0.1 * y; },
         100 * (1.25 + 0.5 * 0.5 * 5.0 / 9), 100 * (1.25 + 0.5 * 0.5 * 15.0 / 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDwaDelaunay g;
        GridGround(g, c.ground);
        TOrvODNnorimenData left, right;
        GeneratedSide(left, 0, -5, g);
        GeneratedSide(right, 1, 5, g);
        TPolylineList tins(true);
        Formation(left, right, tins);
        TCMVolumeMeshTin v;
        v.CalcPrismoidal(g, tins);
        EXPECT_NEAR(v.GetVolume(1), c.cut, 1e-3 * std::max(1.0, c.cut));
        EXPECT_NEAR(v.GetVolume(0), c.fill, 1e-3 * std::max(1.0, c.fill));
    }
}

} // namespace
} // namespace kel
