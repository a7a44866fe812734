#pragma once
// A ramp route with one nose onto a main-line route, both in a list of
// the test's own: the nose geometry of the route-cache nose fixture (main
// line along X, ramp leaving to the right at station 100), station lists
// every 5 m, and a road master with two colour sets.
#include "viewer/scene/NoseSurface.h"

#include "viewer/roadmodel/tests/RouteListFixture.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/tests/NoseFixture.h"
#include "viewer/routecache/tests/NoseSetup.h"
#include "viewer/scene3d/RDMST.h"

#include "core/values/StaList.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkRecords.h"

#include <cstring>
#include <memory>

namespace kel::test {

// Faces of a model over all colours, culled or not.
inline std::size_t FaceCount(const TKel3DModel& m) {
    std::size_t n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += m.FaceList(c).size() + m.FaceListCull(c).size();
    return n;
}

struct NoseRouteFixture {
    NoseFixture f;
    TRouteVec list;
    TListRoute main, ramp;
    TFakeProject project;
    TRDRouteServices svc;
    TRDMST mst;
    TStaList mainSta, rampSta;
    TPolylineList romen, blk, paved;
    TRampBuildContext ctx;
    TTeskJSF jsfC{0, 1, nullptr}, jsfR{0, 1, nullptr};

    explicit NoseRouteFixture(int mode = 1) : f(mode) {
        list = {&main, &ramp};
        main.List = ramp.List = &list;
        main.SetDataFileCtl(project.Add("C.SYU", "c.syu"));
        svc.ProjectFiles = &project;
        main.SetServices(&svc);
        ramp.SetServices(&svc);
        auto a = std::make_unique<TTeskAR1>();
        std::strcpy(a->Nose[0].SyuFile, "C.SYU");
        ramp.SetNose(std::move(a));
        ramp.RampData().Add();
        ramp.RampData().Add();
        SetNoseBlockAndZebra(f.nose);
        mst.InitData();
        ctx.Mst = &mst;
        ctx.RomenAreas = &romen;
        ctx.NoseBlkAreas = &blk;
        ctx.PavedOutlines = &paved;
        for (double s = 0; s <= 400; s += 5)
            mainSta.Add(s);
        for (double s = 0; s <= 300; s += 5)
            rampSta.Add(s);
        ctx.StaList = [this](TRDRouteData& r, int) { return &r == &main ? &mainSta : &rampSta; };
        // The routes' own data: the fixture's alignments, widths and profiles.
        main.SetSyu(std::shared_ptr<TTeskSYU>(f.c.Syu(), [](TTeskSYU*) {}));
        ramp.SetSyu(std::shared_ptr<TTeskSYU>(&f.syuR, [](TTeskSYU*) {}));
        main.Ofk().SetBlockCount(1);
        Assign(*main.Ofk().GetBlocks(0), *f.c.Ofk());
        ramp.Ofk().SetBlockCount(1);
        Assign(*ramp.Ofk().GetBlocks(0), *f.r.Ofk());
        jsfC.BLOCK = f.c.Jsf();
        jsfR.BLOCK = f.r.Jsf();
        main.Jsf().Assign(&jsfC);
        ramp.Jsf().Assign(&jsfR);
    }

    // Links the fixture's nose as nose 0 of the ramp (its arrangement made).
    TCNoseData& LinkNose() {
        TCNoseData& n = ramp.GetCNoseData(0);
        f.nose.AssignTo(n);
        n.OkFlg = true;
        ramp.SetValidNose(0, true);
        ramp.SetIsAdjustNoseBlkOffset(true);
        return n;
    }
};

} // namespace kel::test
