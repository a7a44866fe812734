#pragma once
// A 200 m straight road along +X (north) from the origin in a scene's route
// list: two areas (from 0 and 100), one lane of 3.5 m each side, so width
// edge 0 is the left edge (offset -3.5), 1 the centre line, 2 the right edge
// (offset +3.5). The right lane's cross-fall is a parameter (the left falls
// 2 %), so the two edges can stand at different heights. The route has the
// scene's road master and image list; one image "board.bmp" is listed.
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene/tests/StepRouteFixture.h"

#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "engine/roaddata/HeiData.h"
#include "platform/gdi/Bitmap.h"
#include "viewer/scene/SceneMath.h"
#include "viewer/scene3d/Kel3DModel.h"
#include "viewer/scene3d/RDIMGList.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kel::test {

struct RoadsideScene {
    RoadFixture road{200, 10, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TTeskAPE ape;
    TRDRoute* route = nullptr;
    static constexpr const char* kBoard = "board.bmp";
    static constexpr std::uint32_t kBoardColor = 0x0000FF; // red, as a colour value

    explicit RoadsideScene(double RightSlope = -2) {
        road.AddArea(0, {{1, 3.5, -2, 0}}, {{1, 3.5, RightSlope, 0}});
        road.AddArea(100, {{1, 3.5, -2, 0}}, {{1, 3.5, RightSlope, 0}});
        auto r = std::make_unique<TRDRoute>(ape.RouteList(), nullptr, "");
        TakeRoadData(*r, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
        r->MakeFukuList();
        r->FDivPitch = 20;
        r->FPlotSSta = 0;
        r->FPlotESta = 200;
        route = r.get();
        ape.RouteList()->Add(std::move(r));
        route->SetRDMST(ape.RDMST());
        route->SetRDIMG(ape.RDIMG());
        route->AllocStaList();
        TRDIMGList& img = *ape.RDIMG();
        const int i = img.Add(kBoard, false);
        gdi::TBitmap& b = *img.GetItemIMG(i);
        b = gdi::TBitmap(8, 8, 24);
        b.Fill(kBoardColor);
        img.GetItem(i)->nTexMode = 1;
    }
    THeiData& Hei(int Area) { return const_cast<THeiData&>(*route->GetOfkHei(Area)); }
    // The plan point at station s and signed offset off, through the
    // alignment library's offset-line evaluation.
    scenemath::TPlanPt Plan(double s, double off) const {
        scenemath::TPlanPt p;
        OffsetPlanPoint(const_cast<RoadFixture&>(road).Syu(), s, off, p.x, p.y);
        return p;
    }
    // A model point as station, offset and height (the road is straight).
    struct SOZ {
        double s, o, z;
    };
    SOZ Local(const TPointX& v) const {
        const auto p0 = Plan(0, 0), pa = Plan(1, 0), pc = Plan(0, 1);
        const double dx = v.dX - p0.x, dy = v.dY - p0.y;
        return {dx * (pa.x - p0.x) + dy * (pa.y - p0.y), dx * (pc.x - p0.x) + dy * (pc.y - p0.y), v.dZ};
    }
    // A model vertex (the model may keep X and Y exchanged).
    SOZ Local(const TKel3DModel& m, const TDrawFace& f, int k) const {
        const TPointX v = *m.GetVertex(f.VertexIdx[static_cast<std::size_t>(k)]);
        return Local(m.ReverseXY() ? TPointX{v.dY, v.dX, v.dZ} : v);
    }
    // The road height at station s and offset d, through the route's height rule.
    double RoadZ(double s, double d) const {
        return route->RouteCalcH(route->MakeCalcHeightRec_Sta(s), s, d);
    }
};

// Every face of a model with its colour and whether it is culled from behind.
struct FaceRef {
    int Color;
    bool Culled;
    const TDrawFace* Face;
};
inline std::vector<FaceRef> AllFaces(const TKel3DModel& m) {
    std::vector<FaceRef> out;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c) {
        for (const auto& f : m.FaceList(c))
            out.push_back({c, false, f.get()});
        for (const auto& f : m.FaceListCull(c))
            out.push_back({c, true, f.get()});
    }
    return out;
}
inline TPointX FaceVertex(const TKel3DModel& m, const TDrawFace& f, int k) {
    return *m.GetVertex(f.VertexIdx[static_cast<std::size_t>(k)]);
}
// Writes a picture file of one colour (a file no scene list holds).
inline void WriteBmpFile(const std::string& Path, std::uint32_t Color) {
    gdi::TBitmap b(4, 4, 24);
    b.Fill(Color);
    const auto bytes = b.SaveToBytes();
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline int PolylineCount(const TKel3DModel& m) {
    int n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += static_cast<int>(m.PolyList(c).size());
    return n;
}

} // namespace kel::test
