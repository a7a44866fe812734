#include "viewer/scene/SampleScene.h"

#include "viewer/scene/TeskAPE.h"

#include "viewer/scene3d/RDIMGList.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

struct TFrame {
    double x, y, z; // X north, Y east, height
    double nx, ny;  // unit normal to the left (plane axes)
};

// Centre line: straight, then a curve of radius 600 m to the right, then
// straight again; a 2 % climb with a crest.
TFrame CenterAt(const TSampleSceneParams& p, double s) {
    const double L = p.Length;
    const double c0 = L * 0.3, c1 = L * 0.7, R = 600.0;
    double heading = 0.35; // from north towards east
    double x = p.OriginX, y = p.OriginY;
    const double ds = 1.0;
    for (double t = 0; t < s; t += ds) {
        const double d = std::min(ds, s - t);
        const double mid = t + d / 2;
        double h = heading;
        if (mid > c0)
            h += (std::min(mid, c1) - c0) / R;
        x += d * std::cos(h);
        y += d * std::sin(h);
    }
    double h = heading + (std::clamp(s, c0, c1) - c0) / R;
    const double z = p.OriginZ + 0.02 * s - 0.02 * s * s / (2.0 * std::max(L, 1.0));
    // Left of a heading h (measured from north to east) is (cos(h-90), sin(h-90)) in (X, Y).
    return {x, y, z, -std::sin(h), std::cos(h)};
}

TM3DPoint Across(const TFrame& f, double v, double dz) {
    return M3DPoint(f.x + f.nx * v, f.y + f.ny * v, f.z + dz);
}

void Strip(TKel3DModel& m, const std::vector<TFrame>& fr, double v1, double v2, double dz1, double dz2,
           int color) {
    for (std::size_t i = 0; i + 1 < fr.size(); ++i) {
        const std::vector<TM3DPoint> q{Across(fr[i], v1, dz1), Across(fr[i], v2, dz2),
                                       Across(fr[i + 1], v2, dz2), Across(fr[i + 1], v1, dz1)};
        m.AddFace(q, color, -1);
    }
}

// A painted line of width w about offset v, dashed when dash > 0.
void Paint(TKel3DModel& m, const std::vector<TFrame>& fr, const std::vector<double>& sta, double v, double w,
           double dash, int color) {
    for (std::size_t i = 0; i + 1 < fr.size(); ++i) {
        if (dash > 0 && std::fmod(sta[i], 2 * dash) >= dash)
            continue;
        const std::vector<TM3DPoint> q{Across(fr[i], v - w / 2, 0.01), Across(fr[i], v + w / 2, 0.01),
                                       Across(fr[i + 1], v + w / 2, 0.01),
                                       Across(fr[i + 1], v - w / 2, 0.01)};
        m.AddFace(q, color, -1);
    }
}

} // namespace

void BuildSampleScene(TTeskAPE& doc, const TSampleSceneParams& params) {
    TRDRouteList& list = *doc.RouteList();
    list.Clear();
    doc.RDIMG()->Clear();

    TRDRoute* r = list.Insert(0);
    r->SetName("サンプル道路");
    const TRDGetMstProc mst = r->MstGetter();

    std::vector<TFrame> fr;
    std::vector<double> sta;
    const double step = params.Step > 0 ? params.Step : 5.0;
    for (double s = 0;; s += step) {
        const double t = std::min(s, params.Length);
        fr.push_back(CenterAt(params, t));
        sta.push_back(t);
        if (t >= params.Length)
            break;
    }

    const double lane = 3.5, shoulder = 0.75;
    auto romen = std::make_unique<TKel3DModel_Romen>(mst);
    Strip(*romen, fr, -lane, lane, 0, 0, 0);
    Strip(*romen, fr, lane, lane + shoulder, 0, -0.02, 1);
    Strip(*romen, fr, -lane - shoulder, -lane, -0.02, 0, 1);
    r->RomenModel.push_back(std::move(romen));

    auto lines = std::make_unique<TKel3DModel_WhiteLine>(mst);
    Paint(*lines, fr, sta, lane - 0.1, 0.15, 0, 0);
    Paint(*lines, fr, sta, -lane + 0.1, 0.15, 0, 0);
    Paint(*lines, fr, sta, 0.0, 0.15, 5.0, 0);
    r->WLineModel.push_back(std::move(lines));

    // Fill slopes 1:1.5, 2 m down, left and right.
    TNoriModelPair slopes;
    const double edge = lane + shoulder;
    for (int side = 0; side < 2; ++side) {
        auto n = std::make_unique<TKel3DModel_Nori>(mst);
        n->SetBaseColor(0, RGBTriple(0, 128, 0));
        const double sgn = side == 0 ? 1.0 : -1.0;
        Strip(*n, fr, sgn * edge, sgn * (edge + 3.0), -0.02, -2.0, 0);
        slopes[static_cast<std::size_t>(side)] = std::move(n);
    }
    r->NoriModel_Mori.push_back(std::move(slopes));

    // The existing ground: a triangulated surface on each side from the
    // toe of the slope out to 60 m beyond it, its points spaced unevenly
    // across and gently rolling, meeting the slope toe at its height.
    const double toe = edge + 3.0, reach = 60.0;
    const double across[] = {0.0, 4.0, 9.5, 17.0, 26.0, 37.5, 48.0, reach};
    for (int side = 0; side < 2; ++side) {
        const double sgn = side == 0 ? 1.0 : -1.0;
        auto g = std::make_unique<TKel3DModel_Romen>(mst);
        g->SetBaseColor(0, RGBTriple(118, 146, 84));
        auto point = [&](std::size_t i, std::size_t k) {
            const double d = across[k];
            const double wave = std::sin(sta[i] / 70.0 + side * 1.3 + d / 23.0);
            const double dz = -2.0 + (d / reach) * (1.2 * wave + 0.6 * sgn);
            return Across(fr[i], sgn * (toe + d), dz);
        };
        for (std::size_t i = 0; i + 1 < fr.size(); ++i)
            for (std::size_t k = 0; k + 1 < std::size(across); ++k) {
                // Alternate diagonals make the network irregular.
                const TM3DPoint a = point(i, k), b = point(i, k + 1), c = point(i + 1, k + 1),
                                d = point(i + 1, k);
                // Turned as the road's faces are: upwards on both sides.
                auto tri = [&](const TM3DPoint& p, const TM3DPoint& q, const TM3DPoint& t) {
                    g->AddFace(side == 0 ? std::vector<TM3DPoint>{p, q, t} : std::vector<TM3DPoint>{t, q, p},
                               0, -1);
                };
                if ((i + k) % 2 == 0) {
                    tri(a, b, c);
                    tri(a, c, d);
                } else {
                    tri(a, b, d);
                    tri(b, c, d);
                }
            }
        r->KimenModel.push_back(std::move(g));
    }

    // One texture held in the scene only (its file does not exist anywhere).
    TRDIMGList& img = *doc.RDIMG();
    const int t = img.Add("TEXTURE/sample_sign.bmp", false);
    gdi::TBitmap& bmp = *img.GetItemIMG(t);
    bmp = gdi::TBitmap(30, 20, 24);
    bmp.Fill(0x00B000);
    for (int x = 0; x < 30; ++x)
        bmp.SetPixel(x, 10, 0xFFFFFF);
    TRDIMGList::AlignWidth(bmp);
    img.GetItem(t)->nTexMode = 0;
}

} // namespace kel
