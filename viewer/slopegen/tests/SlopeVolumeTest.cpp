#include "viewer/slopegen/MeshTinVolume.h"

#include "core/base/Stream.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "viewer/slopegen/tests/GeneratedSide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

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
        // Ground 0.04 (x - 50): fill to x = 50, cut after; depth d = 0.04 |x - 50|,
        // sections 10 d + 1.5 d^2 and 10 d + d^2, integrals 25 (20 + 4) and 25 (20 + 8 / 3).
        {"ground passing from below to above the road", [](double x, double) { return 0.04 * (x - 50); },
         25 * (20 + 8.0 / 3), 600},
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

// A level cutting 2 deep on an arc of radius 200 over 100 m of centre line,
// turning to +y (turn = 1) or mirrored (turn = -1): the section (24 m2) is
// symmetric about the centre line, so the volume is 24 x 100 whatever the
// curve (Pappus); the edge lines are chords every 5 m.
double CurvedCuttingVolume(double turn) {
    const double R = 200;
    auto edge = [&](double s, double offset) {
        const double t = s / R, r = R - turn * offset;
        return TPointX(r * std::sin(t), turn * (R - r * std::cos(t)), 0);
    };
    TDwaDelaunay g;
    for (int i = 0; i <= 60; ++i)
        for (int k = 0; k <= 70; ++k)
            g.AddPoint(-20 + 2.0 * k, -60 + 2.0 * i, 2.0);
    EXPECT_GT(g.Mesh(nullptr), 0);
    TOrvODNnorimenData sides[2];
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& side = sides[lr];
        side.MstNorimen().Clear();
        FixtureStyle(side.MstNorimen().GetItems(side.MstNorimen().Add()));
        TAOExPoints* S = side.RefPoint().NewPoints();
        for (double sta = 0; sta <= 100 + 1e-9; sta += 5) {
            auto* p = new TAOExPoint(S);
            // Left is -y of the heading, as in the straight fixtures; the
            // point's direction is the road's heading there.
            p->SetData(edge(sta, lr == 0 ? -5 : 5), sta, turn * sta / R, 0);
            S->Add(p);
        }
        S->SetData(0, 100, 0);
        side.GetEarthList(0).InitData(lr, 0);
        side.GetEarthList(1).InitData(lr, 1);
        side.MakeEarthAuto({&g}, -1);
    }
    TPolylineList tins(true);
    Formation(sides[0], sides[1], tins);
    // Formation() lays the straight road; the curved one replaces it.
    TPolylineList band(true);
    for (double a = 0; a < 100 - 1e-9; a += 5) {
        const double b = a + 5;
        band.Items(band.Add()).Points() = {edge(a, -5), edge(b, -5), edge(b, 5)};
        band.Items(band.Add()).Points() = {edge(a, -5), edge(b, 5), edge(a, 5)};
    }
    for (int i = 20; i < tins.Count(); ++i)
        band.Items(band.Add()).Points() = tins.Items(i).Points();
    TCMVolumeMeshTin v;
    v.CalcPrismoidal(g, band);
    EXPECT_NEAR(v.GetVolume(0), 0, 1e-6);
    return v.GetVolume(1);
}

TEST(SlopeVolumes, CuttingOnACurveAndItsMirror) {
    const double left = CurvedCuttingVolume(1), right = CurvedCuttingVolume(-1);
    // Chords of 5 m on R 200 shorten the road by about 5e-5.
    EXPECT_NEAR(left, 2400, 2400 * 1e-3);
    EXPECT_NEAR(right, left, 1e-6 * left);
}

// A route's sides configured with the fixture's style and edge lines
// (left along y = -5, right along y = 5), a visible and a hidden reference.
void ConfigureRoute(TOrvODNnorimenList& L, const std::string& AVisible, const std::string& AHidden) {
    L.InitData();
    L.ConfigRef().AddFile(AVisible, TOrvODNnorimenList::kGrdMeshDataType, true);
    L.ConfigRef().AddFile(AHidden, TOrvODNnorimenList::kGrdMeshDataType, false);
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& side = L.Items(lr);
        side.ConfigMstNorimen().Clear();
        FixtureStyle(side.ConfigMstNorimen().GetItems(side.ConfigMstNorimen().Add()));
        TAOExPoints* S = side.RefPoint().NewPoints();
        for (double x = 0; x <= 100 + 1e-9; x += 10) {
            auto* p = new TAOExPoint(S);
            p->SetData(TPointX(x, lr == 0 ? -5 : 5, 0), x, 0, 0);
            S->Add(p);
        }
        S->SetData(0, 100, 0);
    }
}

double FillVolume(TOrvODNnorimenList& L, TDwaDelaunay& g) {
    TPolylineList tins(true);
    Formation(L.Items(0), L.Items(1), tins);
    TCMVolumeMeshTin v;
    v.CalcPrismoidal(g, tins);
    return v.GetVolume(0);
}

struct TLuxSource {
    std::vector<std::uint8_t> Data;
    static void Proc(void* ctx, TStream& S) {
        auto* self = static_cast<TLuxSource*>(ctx);
        S.WriteBuffer(self->Data.data(), static_cast<std::int64_t>(self->Data.size()));
    }
};

// The route's run: the configuration converted, the meshes of the visible
// references loaded (through the host's loader or the route's own), both
// sides generated, the meshes released. The level embankment on ground -3
// gives 4350 m3 over both sides.
TEST(SlopeVolumes, RouteRunLoadsTheVisibleGroundsAndGeneratesTheSelectedSides) {
    TDwaDelaunayList grounds;
    LevelGround(grounds.GetItems(grounds.Emplace()), -3.0);
    TOrvODNnorimenList L;
    ConfigureRoute(L, "/data/ground.lux", "/data/hidden.lux");
    std::vector<std::string> asked;
    const TGrdLoadFromFileMethod host = [&](std::int32_t t, const std::string& n, TDwaDelaunayList*& out) {
        asked.push_back(n);
        out = t == TOrvODNnorimenList::kGrdMeshDataType ? &grounds : nullptr;
        return out != nullptr;
    };

    // Only the right side, fill only: the left side stays empty.
    L.MakeEarthAuto(host, 1, 0);
    EXPECT_EQ(asked, std::vector<std::string>{"/data/ground.lux"});
    EXPECT_EQ(L.Items(0).GetEarthList(0).Count(), 0);
    ASSERT_GT(L.Items(1).GetEarthList(0).Count(), 0);
    EXPECT_NEAR(FillVolume(L, grounds.GetItems(0)), 4350 / 2.0 + 1500, 1.0);

    L.MakeEarthAuto(host);
    EXPECT_NEAR(FillVolume(L, grounds.GetItems(0)), 4350, 1.0);
    EXPECT_EQ(L.CacheGrdCount(), 0);

    // The route's own loader reads the mesh file and frees it after the run.
    const auto dir = std::filesystem::temp_directory_path() / ("route_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string lux = (dir / "ground.lux").string();
    TLuxSource src;
    TMemoryStream m;
    grounds.SaveToStream(m);
    src.Data = m.Bytes();
    ASSERT_TRUE(MeshList_SaveToLux(lux.c_str(), &src, &TLuxSource::Proc));
    TOrvODNnorimenList own;
    ConfigureRoute(own, lux, (dir / "none.lux").string());
    own.MakeEarthAuto(TGrdLoadFromFileMethod());
    EXPECT_EQ(own.CacheGrdCount(), 0);
    EXPECT_NEAR(FillVolume(own, grounds.GetItems(0)), 4350, 1.0);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
