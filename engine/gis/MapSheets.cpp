#include "engine/gis/MapSheets.h"

#include "engine/gis/DatumGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kel {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// Largest grid built in one run.
constexpr std::size_t kMaxCells = 200000;

char Quarter(long rx, long ry, long halfX, long halfY) {
    const bool south = rx < halfX, west = ry < halfY;
    return static_cast<char>('0' + (south ? (west ? 3 : 4) : (west ? 1 : 2)));
}

} // namespace

void DMSheetSize(TDMLv level, double& h, double& w) {
    switch (level) {
    case DM50000:
        h = 30000;
        w = 40000;
        break;
    case DM5000:
        h = 3000;
        w = 4000;
        break;
    case DM2500:
        h = 1500;
        w = 2000;
        break;
    case DM1250:
        h = 750;
        w = 1000;
        break;
    case DM1000:
        h = 600;
        w = 800;
        break;
    default:
        h = 300;
        w = 400;
        break;
    }
}

std::string DMSheetCode(TDMLv level, double X, double Y) {
    const long x = static_cast<long>(X + 300000), y = static_cast<long>(Y + 160000);
    std::string s;
    s.push_back(static_cast<char>('T' - x / 30000));
    s.push_back(static_cast<char>('A' + y / 40000));
    if (level == DM50000)
        return s;
    long rx = x % 30000, ry = y % 40000;
    s.push_back(static_cast<char>('0' + (9 - rx / 3000)));
    s.push_back(static_cast<char>('0' + ry / 4000));
    rx %= 3000;
    ry %= 4000;
    switch (level) {
    case DM2500:
        s.push_back(Quarter(rx, ry, 1500, 2000));
        break;
    case DM1250:
        s.push_back(Quarter(rx, ry, 1500, 2000));
        s.push_back('-');
        s.push_back(Quarter(rx % 1500, ry % 2000, 750, 1000));
        break;
    case DM1000:
        s.push_back(static_cast<char>('0' + (4 - rx / 600)));
        s.push_back(static_cast<char>('A' + ry / 800));
        break;
    case DM500:
        s.push_back(static_cast<char>('0' + (9 - rx / 300)));
        s.push_back(static_cast<char>('0' + ry / 400));
        break;
    default:
        break;
    }
    return s;
}

bool MakeSheetGrid(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2, TMeshGridCells& grid) {
    grid.clear();
    if (rec.AxisOrg < 1 || rec.AxisOrg > 19)
        return false;
    double Xs = std::max(std::min(xy1.dX, xy2.dX), -299999.999999);
    double Yw = std::max(std::min(xy1.dY, xy2.dY), -159999.999999);
    double Xn = std::min(std::max(xy1.dX, xy2.dX), 300000.0);
    double Ye = std::min(std::max(xy1.dY, xy2.dY), 160000.0);
    if (!(Xs <= Xn && Yw <= Ye))
        return false;
    if (Xn != Xs)
        Xn -= 1e-6;
    if (Ye != Yw)
        Ye -= 1e-6;
    double h, w;
    DMSheetSize(rec.DMLv, h, w);
    // Sheets of every level are aligned on their own size from the zone's
    // south-west corner of the layout (-300000, -160000).
    const double s0 = std::floor((Xs + 300000) / h) * h - 300000,
                 w0 = std::floor((Yw + 160000) / w) * w - 160000;
    const double s1 = std::floor((Xn + 300000) / h) * h - 300000 + h,
                 w1 = std::floor((Ye + 160000) / w) * w - 160000 + w;
    const long nx = std::lround((s1 - s0) / h), ny = std::lround((Ye >= Yw ? w1 - w0 : 0) / w);
    if (nx <= 0 || ny <= 0 || static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) > kMaxCells)
        return false;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d", static_cast<int>(rec.AxisOrg));
    grid.resize(static_cast<std::size_t>(nx));
    for (long i = 0; i < nx; ++i)
        for (long j = 0; j < ny; ++j) {
            TDMPlot_Rec c;
            const double xs = s0 + i * h, yw = w0 + j * w;
            c.BottomLeft = {xs, yw, 0};
            c.BottomRight = {xs + h, yw, 0};
            c.TopRight = {xs + h, yw + w, 0};
            c.TopLeft = {xs, yw + w, 0};
            c.GetRect();
            c.Code = prefix + DMSheetCode(rec.DMLv, xs + h / 2, yw + w / 2);
            grid[static_cast<std::size_t>(i)].push_back(std::move(c));
        }
    return true;
}

bool MakeAreaMeshGrid(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2, TMeshGridCells& grid) {
    grid.clear();
    static const double kLat[4] = {1.0 / 1.5, 0.08333333333333333, 0.008333333333333333,
                                   0.041666666666666664};
    static const double kLon[4] = {1.0, 0.125, 0.0125, 0.0625};
    const int level = std::clamp(rec.ArMesh, 0, 3);
    TXYBL a, b;
    PlaneToJGD2000BL(rec.GeoMode, rec.AxisOrg, {xy1.dX, xy1.dY, 0}, a);
    PlaneToJGD2000BL(rec.GeoMode, rec.AxisOrg, {xy2.dX, xy2.dY, 0}, b);
    double latS = std::min(a.X, b.X) / kDeg, latN = std::max(a.X, b.X) / kDeg;
    double lonW = std::min(a.Y, b.Y) / kDeg, lonE = std::max(a.Y, b.Y) / kDeg;
    if (!(latS >= 0 && latN < 90 && lonW >= 100 && lonE < 200))
        return false;
    if (latN != latS)
        latN -= 1e-10;
    if (lonE != lonW)
        lonE -= 1e-10;
    const double dp = kLat[level], dl = kLon[level];
    const long r0 = static_cast<long>(std::floor(latS / dp + 1e-9)),
               r1 = static_cast<long>(std::floor(latN / dp + 1e-9));
    const long c0 = static_cast<long>(std::floor(lonW / dl + 1e-9)),
               c1 = static_cast<long>(std::floor(lonE / dl + 1e-9));
    const long nr = r1 - r0 + 1, nc = c1 - c0 + 1;
    if (nr <= 0 || nc <= 0 || static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc) > kMaxCells)
        return false;
    grid.resize(static_cast<std::size_t>(nr));
    for (long r = 0; r < nr; ++r)
        for (long c = 0; c < nc; ++c) {
            const double phi = (r0 + r) * dp, lam = (c0 + c) * dl;
            TDMPlot_Rec cell;
            // The code from the square's centre: no drift from summed steps.
            MeshCode m;
            const double cp = phi + dp / 2, cl = lam + dl / 2;
            if (!GetMeshCode(cp, cl, m))
                return grid.clear(), false;
            char code[32];
            if (level == 0)
                std::snprintf(code, sizeof code, "%d", static_cast<int>(m.MC1));
            else if (level == 1)
                std::snprintf(code, sizeof code, "%d%02d", static_cast<int>(m.MC1), static_cast<int>(m.MC2));
            else if (level == 2)
                std::snprintf(code, sizeof code, "%d", static_cast<int>(m.MC123));
            else {
                const bool north = m.MC3 / 10 >= 5, east = m.MC3 % 10 >= 5;
                std::snprintf(code, sizeof code, "%d%02d%d", static_cast<int>(m.MC1), static_cast<int>(m.MC2),
                              (north ? 3 : 1) + (east ? 1 : 0));
            }
            cell.Code = code;
            TXYBLList in = {{phi * kDeg, lam * kDeg, 0},
                            {(phi + dp) * kDeg, lam * kDeg, 0},
                            {(phi + dp) * kDeg, (lam + dl) * kDeg, 0},
                            {phi * kDeg, (lam + dl) * kDeg, 0}},
                      out;
            BLToPlaneOfDatumList(JGD2011, rec.GeoMode, rec.AxisOrg, in, out);
            cell.BottomLeft = {out[0].X, out[0].Y, 0};
            cell.BottomRight = {out[1].X, out[1].Y, 0};
            cell.TopRight = {out[2].X, out[2].Y, 0};
            cell.TopLeft = {out[3].X, out[3].Y, 0};
            cell.GetRect();
            grid[static_cast<std::size_t>(r)].push_back(std::move(cell));
        }
    return true;
}

} // namespace kel
