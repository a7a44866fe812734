/*
 * Checks that the slope bands of two routes are intersected when their saved models name each
 * other. The two models are written to a temporary folder first, since each route then loads its
 * own by path through the shared readers. The bands themselves are drawn by hand as squares, so
 * the expected overlap is known exactly. MakeInterArea combines both inputs, and its outlines are
 * measured by plan area.
 */
#include "viewer/scene/SceneDrawings.h"

#include "core/base/ProjectLib.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/Codec.h"
#include "viewer/earthwork/OdnDataReaders.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace kel {
namespace {

TDataFileCtl* NoFile(const char16_t*) {
    return nullptr;
}
class TNoFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        // One name is answered with the lookup that finds nothing; any other name gives null.
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&NoFile) : nullptr;
    }
};
TProjectModule* NoProjectFiles() {
    static TNoFiles m;
    return &m;
}

void Square(TPolylineList& L, double x1, double y1, double x2, double y2) {
    // The first corner is not repeated at the end; PlanArea closes the ring by wrapping its index.
    TMakePolyline& p = L.Items(L.Add());
    p.AddPoint(x1, y1, 0);
    p.AddPoint(x2, y1, 0);
    p.AddPoint(x2, y2, 0);
    p.AddPoint(x1, y2, 0);
}

double PlanArea(const TMakePolyline& p) {
    double a = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX &u = p[i], &v = p[(i + 1) % p.Count()];
        // Twice the signed area, summed edge by edge. The 10 x 10 square at the origin gives 200,
        // halved to 100; the absolute value makes the drawing direction irrelevant.
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return std::fabs(a) / 2;
}

// Routes A and B name each other in their models' slope intersection zones
// (A on its right, B on its left and once more on its right); their slope
// bands (10 x 10 squares) overlap in a 5 x 5 square, which is given once.
TEST(SceneInterArea, OverlapsOfTheSlopeBandsOfLinkedRoutes) {
    const TProjectLibProvider old = SetProjectLibProvider(&NoProjectFiles);
    // The process id keeps test processes running side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("interarea-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fa = (dir / "A.ARA").string(), fb = (dir / "B.ARA").string();
    {
        TOrvODNNRData m;
        m.Config().InitData();
        m.Items(1).NrInter().AddInter(0, 100, fb, nioMain);
        ASSERT_TRUE(m.SaveToFile(fa, "P1", nullptr));
        TOrvODNNRData n;
        n.Config().InitData();
        n.Items(0).NrInter().AddInter(0, 100, fa, nioSub);
        n.Items(1).NrInter().AddInter(0, 100, fa, nioSub);
        ASSERT_TRUE(n.SaveToFile(fb, "P1", nullptr));
    }
    TOdnDataReaders readers;
    TRDRouteServices sv;
    sv.Readers = &readers;
    {
        TTeskAPE doc;
        TRDRouteList& routes = *doc.RouteList();
        TRDRoute* a = routes.Insert(0);
        TRDRoute* b = routes.Insert(1);
        ASSERT_TRUE(a && b);
        std::u16string na = Utf8ToUtf16(fa), nb = Utf8ToUtf16(fb);
        TDataFileCtl ca{}, cb{};
        // lpName points into the buffers of na and nb, so neither string may be reallocated while
        // the records are in use.
        ca.lpName = na.data();
        cb.lpName = nb.data();
        a->SetDataFileCtl(&ca);
        b->SetDataFileCtl(&cb);
        bool hogo = false;
        for (TRDRoute* r : {a, b}) {
            r->SetServices(&sv);
            ASSERT_TRUE(readers.LoadOdnData(*r, r == a ? fa : fb, "P1", hogo));
        }
        Square(a->NoriInterLine, 0, 0, 10, 10);
        Square(b->NoriInterLine, 5, 5, 15, 15);
        Square(b->NoriInterLine, 50, 50, 60, 60); // apart: not clipped
        TPolylineList out;
        doc.Drawings().MakeInterArea(out);
        ASSERT_EQ(out.Count(), 1);
        // The common square runs from 5 to 10 on both axes.
        EXPECT_NEAR(PlanArea(out.Items(0)), 25, 1e-9);
        for (TRDRoute* r : {a, b})
            r->SetServices(nullptr);
    }
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing.
    std::filesystem::remove_all(dir, ec);
    SetProjectLibProvider(old);
}

} // namespace
} // namespace kel
