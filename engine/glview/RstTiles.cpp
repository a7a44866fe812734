/*
 * Cuts a raster into texture tiles, stores each tile as an image file and maps world positions to
 * texture coordinates. The TVMRstData constructor fixes the order: MakeBmpData lays out the tiles
 * and trims them to the image, MakeBmpFile writes the pictures, and then the tiles are sorted and
 * given their cache lists. The geometry in each TVMBMP_Rec is the shared state that the outline,
 * texture and triangle tests read afterwards. World X runs north and Y east, so east is a heading
 * of a quarter turn.
 */
#include "engine/glview/RstTiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "core/base/ScopedSetter.h"
#include "engine/drawing/FigureClip.h"
#include "engine/drawing/KelClip.h"
#include "engine/raster/KelDibz.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

namespace kel {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

// The private folder, removed with everything in it at exit.
struct TTileFolder {
    // mkdtemp fills in the X's of tmpl in place, so the path is taken from it only after the call
    // succeeded.
    std::string Path;
    TTileFolder() {
        std::string tmpl = win::TempFolder() + "KelTiles-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr)
            throw EInOutError("一時フォルダを作成できません: " + tmpl, errno);
        Path = tmpl + "/";
    }
    ~TTileFolder() {
        std::error_code ec;
        // The overload with an error code is used because a destructor at exit must not throw; a
        // failed removal is ignored.
        std::filesystem::remove_all(Path, ec);
    }
};

// Local coordinates of (x, y) in the frame at (x0, y0) with direction dir:
// u along it, v to its right.
void ToLocal(double x0, double y0, double dir, double x, double y, double& u, double& v) {
    nubXY2Lcld(2, x0, y0, dir, x, y, &u, &v);
}
// The inverse of ToLocal: a point given along dir and to its right becomes a world point with
// height 0.
TPointX ToGlobal(double x0, double y0, double dir, double u, double v) {
    double x = 0, y = 0;
    nubXY2Gbld(2, x0, y0, dir, u, v, &x, &y);
    return {x, y, 0};
}

// Corners of a rectangle from its north-west corner S, width w (east) and
// height h (south).
std::array<TPointX, 4> Corners(double sx, double sy, double w, double h) {
    // Heading 0 is north, so -h leads south and w leads east. The order is north-west, south-west,
    // south-east, north-east, and code below relies on it when it takes corner 1 as the south-west
    // one.
    return {TPointX{sx, sy, 0}, ToGlobal(sx, sy, 0, -h, 0), ToGlobal(sx, sy, 0, -h, w),
            ToGlobal(sx, sy, 0, 0, w)};
}

double ClampTex(double t) {
    // Keeps a coordinate off exact zero and snaps the last bit below 1 to 1: 0 gives 1e-8, 0.25
    // stays, 1.2 gives 1.
    return t < 1e-8 ? 1e-8 : t > 0.99999999 ? 1.0 : t;
}

// Repeats the first point at the end to close the ring; without points the result is empty. With
// xy set, X and Y change places.
void ClosedOutline(const TPointX* p, int n, TMakePolyline& out, bool xy) {
    out.Clear();
    for (int i = 0; i < n; ++i)
        out.AddPoint(xy ? TPointX{p[i].dY, p[i].dX, p[i].dZ} : p[i]);
    if (n > 0)
        out.AddPoint(out.First());
}

void RstOutline(const TVMBMP_Rec& r, TMakePolyline& out, bool xy) {
    // A count of 0 means that the tile was not trimmed, and its outer rectangle is the outline.
    if (r.RstPntCount != 0)
        ClosedOutline(r.RstPnt.data(), r.RstPntCount, out, xy);
    else
        ClosedOutline(r.RstPnt1.data(), 4, out, xy);
}

} // namespace

std::string RstTileFolder() {
    // Made at the first call and shared by all rasters until the program ends. If making the
    // folder throws, the next call tries again.
    static const TTileFolder folder;
    return folder.Path;
}

// ---------------------------------------------------------------------------

int TVMBMPList::Add() {
    auto r = std::make_unique<TVMBMP_Rec>();
    // The file is created at once, which reserves the name; MakeBmpFile fills it later. The record
    // joins the list only after that succeeded.
    const std::optional<std::string> name = win::CreateUniqueFile(RstTileFolder(), "Kel", ".bmp");
    if (!name)
        throw EInOutError("一時ファイルを作成できません", errno);
    r->FileName[0] = *name;
    FList.push_back(std::move(r));
    return Count() - 1;
}

// Also removes a file of the same name with the extension .Tmp. Errors are ignored, and the
// cleared name keeps a second call from trying again.
void TVMBMPList::DeleteFiles(TVMBMP_Rec& r) {
    for (std::string& n : r.FileName) {
        if (n.empty())
            continue;
        std::error_code ec;
        std::filesystem::remove(n, ec);
        std::filesystem::remove(std::filesystem::path(n).replace_extension(".Tmp"), ec);
        n.clear();
    }
}

void TVMBMPList::Delete(int nIndex) {
    // The index is checked here, before anything is removed.
    TVMBMP_Rec& r = Getitems(nIndex);
    DeleteFiles(r);
    FList.erase(FList.begin() + nIndex);
}

void TVMBMPList::Clear() {
    for (auto& r : FList)
        DeleteFiles(*r);
    FList.clear();
}

TVMBMP_Rec& TVMBMPList::Getitems(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    return *FList[static_cast<size_t>(nIndex)];
}

// Orders tiles by the largest X of their outline, then the largest Y, both descending, so northern
// tiles come first. Tiles equal in both keep their order. This changes tile indexes, so it has to
// run before anything is stored by index.
void TVMBMPList::SortRectX2() {
    std::vector<std::pair<TRectX, std::unique_ptr<TVMBMP_Rec>>> keyed;
    TMakePolyline outline;
    for (auto& r : FList) {
        RstOutline(*r, outline, false);
        keyed.emplace_back(outline.Rect(), std::move(r));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.dX2 != b.first.dX2)
            return a.first.dX2 > b.first.dX2;
        return a.first.dY2 > b.first.dY2;
    });
    // The records were moved out of FList to be sorted, and its slots are null until this loop
    // puts them back.
    for (size_t i = 0; i < keyed.size(); ++i)
        FList[i] = std::move(keyed[i].second);
}

std::int32_t RstTileSide(std::int32_t n, std::int32_t m) {
    // Finds the first power of two above n, then caps it by m and 4096: with m = 8192, 1000 gives
    // 1024, 1024 gives 2048 and 5000 gives 4096. The 64-bit type and the stop at 2^30 keep the
    // doubling from overflowing.
    std::int64_t p = 2;
    while (p <= n && p < (std::int64_t(1) << 30))
        p *= 2;
    std::int64_t side = std::min<std::int64_t>({p, m, 4096});
    // A side below 2 would leave no pixel size to measure.
    return static_cast<std::int32_t>(std::max<std::int64_t>(side, 2));
}

// ---------------------------------------------------------------------------

TVMRstData::TVMRstData(std::unique_ptr<TKelDibz> ADibz, const std::array<TPointX, 4>& AOrgPnt,
                       std::int32_t AMaxSize)
    : FDibz(std::move(ADibz)), FMAX_TEX_SIZE(AMaxSize), FOrgPnt(AOrgPnt) {
    if (!FDibz)
        throw EKelError("TVMRstData : no raster");
    // MakeBmpData may delete tiles, and sorting renumbers them. The cache lists come last, so that
    // their count and indexes match the final tiles.
    MakeBmpData();
    MakeBmpFile(1);
    FList.SortRectX2();
    for (int i = 0; i < Count(); ++i) {
        FCacheXYZList.push_back(std::make_unique<TPolylineList>());
        FCacheTexList.push_back(std::make_unique<TPolylineList>());
    }
}

TVMRstData::~TVMRstData() = default;

void TVMRstData::PixToXy(std::int32_t ix, std::int32_t iy, double& dx, double& dy) const {
    FDibz->PixToXy(ix, iy, dx, dy);
}
void TVMRstData::XyToPix(double dx, double dy, std::int32_t& ix, std::int32_t& iy) const {
    FDibz->XyToPix(dx, dy, ix, iy);
}

// Builds the grid of tiles from pixel positions and works out each tile's geometry. An empty
// raster leaves the list empty.
void TVMRstData::MakeBmpData() {
    FList.Clear();
    const gdi::TGdiSize box = FDibz->GetBoundRect();
    const std::int32_t W = box.cx, H = box.cy;
    if (W <= 0 || H <= 0)
        return;
    const std::int32_t tw = RstTileSide(W, FMAX_TEX_SIZE), th = RstTileSide(H, FMAX_TEX_SIZE);

    double p0x = 0, p0y = 0;
    PixToXy(0, 0, p0x, p0y);
    // |local extent| from P0 to pixel (ix, iy) in the frame heading east.
    auto extent = [&](std::int32_t ix, std::int32_t iy, double& w, double& h) {
        double qx = 0, qy = 0, lx = 0, ly = 0;
        PixToXy(ix, iy, qx, qy);
        ToLocal(p0x, p0y, kHalfPi, qx, qy, lx, ly);
        w = std::fabs(lx);
        h = std::fabs(ly);
    };
    double pw = 0, ph = 0;
    // The extent runs between pixel centres, so tw pixels span tw - 1 steps: 511.5 over 1023 steps
    // gives a pixel of 0.5. RstTileSide returns at least 2, which keeps the divisor above zero.
    extent(tw - 1, th - 1, pw, ph);
    pw /= (tw - 1);
    ph /= (th - 1);

    // The bound includes one more column for the remainder. A width of 5000 with tiles of 4096
    // gives columns of 4096 and 904 pixels.
    for (std::int32_t c = 0; c <= W / tw; ++c) {
        const std::int32_t px = c * tw;
        for (std::int32_t r = 0; r <= H / th; ++r) {
            const std::int32_t py = r * th;
            // A raster side that is a multiple of the tile side would leave
            // a last column or row without raster part: no tile for it.
            if (W - px <= 0 || H - py <= 0)
                continue;
            // The list holds pointers to the records, so t stays valid while further tiles are
            // added.
            TVMBMP_Rec& t = FList.Getitems(FList.Add());
            t.BmpPixX = px;
            t.BmpPixY = py;
            PixToXy(px, py, t.BmpX0, t.BmpY0);
            t.BmpPixWidth = tw;
            t.BmpPixHeight = th;
            extent(tw - 1, th - 1, t.BmpWidth0, t.BmpHeight0);
            // Positions ending in 0 lie on pixel centres, those ending in 1 on the outer pixel
            // edge: half a pixel north and west of the corner, and one pixel larger in each
            // direction.
            const TPointX b1 = ToGlobal(t.BmpX0, t.BmpY0, 0, ph / 2, -pw / 2);
            t.BmpX1 = b1.dX;
            t.BmpY1 = b1.dY;
            t.BmpWidth1 = t.BmpWidth0 + pw;
            t.BmpHeight1 = t.BmpHeight0 + ph;

            t.RstPixX = px;
            t.RstPixY = py;
            PixToXy(px, py, t.RstX0, t.RstY0);
            // The Bmp fields describe the full texture, the Rst fields only the part the raster
            // covers. In the last column of the example above that is 904 of 4096 pixels.
            t.RstPixWidth = std::min(tw, W - px);
            t.RstPixHeight = std::min(th, H - py);
            extent(t.RstPixWidth - 1, t.RstPixHeight - 1, t.RstWidth0, t.RstHeight0);
            const TPointX r1 = ToGlobal(t.RstX0, t.RstY0, 0, ph / 2, -pw / 2);
            t.RstX1 = r1.dX;
            t.RstY1 = r1.dY;
            t.RstWidth1 = t.RstWidth0 + pw;
            t.RstHeight1 = t.RstHeight0 + ph;

            t.BmpPnt0 = Corners(t.BmpX0, t.BmpY0, t.BmpWidth0, t.BmpHeight0);
            t.BmpPnt1 = Corners(t.BmpX1, t.BmpY1, t.BmpWidth1, t.BmpHeight1);
            t.RstPnt0 = Corners(t.RstX0, t.RstY0, t.RstWidth0, t.RstHeight0);
            t.RstPnt1 = Corners(t.RstX1, t.RstY1, t.RstWidth1, t.RstHeight1);
            // Texture coordinates count from the outer south-west corner of the full texture, u to
            // the east and v to the north. A covered part of 904 of 4096 pixels therefore ends at
            // u of about 0.2207.
            const TPointX& sw = t.BmpPnt1[1];
            for (int k = 0; k < 4; ++k) {
                for (auto [src, dst] :
                     {std::pair{&t.RstPnt0, &t.RstTexPnt0}, std::pair{&t.RstPnt1, &t.RstTexPnt1}}) {
                    double lx = 0, ly = 0;
                    ToLocal(sw.dX, sw.dY, nubNormRadd(kHalfPi), (*src)[size_t(k)].dX, (*src)[size_t(k)].dY,
                            lx, ly);
                    (*dst)[size_t(k)] = {ClampTex(std::fabs(lx) / t.BmpWidth1),
                                         ClampTex(std::fabs(ly) / t.BmpHeight1), 0};
                }
            }
        }
    }

    const double ba = FDibz->Data().BAngle;
    // Turned by a multiple of a quarter turn, the image fills its bounding rectangle, and the
    // tiles need no trimming.
    if (std::fabs(std::sin(ba)) < 1e-6 || std::fabs(std::cos(ba)) < 1e-6)
        return; // RstPntCount stays 0
    TMakePolyline outline;
    ClosedOutline(FOrgPnt.data(), 4, outline, false);
    // Goes from the end, because deleting a tile moves the ones after it. A tile that shares no
    // usable area with the turned image is deleted together with its file.
    for (int i = Count() - 1; i >= 0; --i) {
        TVMBMP_Rec& t = FList.Getitems(i);
        TMakePolyline rect;
        ClosedOutline(t.RstPnt1.data(), 4, rect, false);
        TCKelClip clip;
        clip.ClipType = ctIntersection;
        // Two plan rings whose cut needs no points on straight runs: the
        // outline's corners are all the tile keeps.
        clip.KeepCollinear = false;
        clip.AddPoly(rect);
        clip.AddClip(outline);
        TPolylineList pieces;
        bool kept = false;
        if (clip.Execute(pieces) && pieces.Count() > 0) {
            TMakePolyline piece = pieces.Items(0);
            piece.CheckMode = mdpPlan;
            TMakePolyline trimmed;
            trimmed.CheckMode = mdpPlan;
            for (const TPointX& p : piece.Points())
                trimmed.AddPoint(p); // drops repeated points
            // The ring's closing point is dropped, since ClosedOutline adds it again whenever an
            // outline is built.
            if (trimmed.Count() > 1 && trimmed.Equal_PointX(0, trimmed.Count() - 1))
                trimmed.DeleteLast();
            // A quadrilateral cut by a rectangle has at most 8 corners; a
            // longer answer is not a usable outline.
            if (trimmed.Count() > 2 && trimmed.Count() <= 16) {
                t.RstPntCount = trimmed.Count();
                for (int k = 0; k < trimmed.Count(); ++k)
                    t.RstPnt[size_t(k)] = trimmed[k];
                kept = true;
            }
        }
        if (!kept)
            FList.Delete(i);
    }
}

void TVMRstData::MakeBmpFile(std::int32_t BackColor) {
    TKelDibzData& d = FDibz->MutableData();
    // Both values are copied before ChangeParam is called, as the restoring step needs the old
    // ones.
    const double magni = d.Magni;
    const double bangle = d.BAngle;
    FDibz->ChangeParam(0, bangle, magni * 1.0, 1, 0);
    const TScopeRestore restore([&z = *FDibz, bangle, magni] {
        z.ChangeParam(0, bangle, magni, 1, 0);
        z.MutableData().Dpi = z.Data().BmpDpi;
    });
    for (int i = 0; i < Count(); ++i) {
        const TVMBMP_Rec& t = GetItems(i);
        const gdi::TGdiRect rc{t.BmpPixX, t.BmpPixY, t.BmpPixX + t.BmpPixWidth, t.BmpPixY + t.BmpPixHeight};
        // Each tile starts from an empty image: the area of a tile wholly
        // outside the raster leaves the image as it is, and must not write
        // the tile before it again.
        TKelDib img;
        const std::uint16_t bk = FDibz->BkColor();
        // The fill colour is swapped only for this one call and put back on both ways out, so that
        // the raster keeps its own background even when reading the area throws.
        FDibz->SetBkColor(static_cast<std::uint16_t>(BackColor));
        try {
            FDibz->GetBmpArea(img, rc);
        } catch (...) {
            FDibz->SetBkColor(bk);
            throw;
        }
        FDibz->SetBkColor(bk);
        const std::vector<std::uint8_t> bytes = img.SaveToBytes();
        // The view points into bytes, which must live until the write is done. Mode 0600 lets only
        // the owner read and write the file.
        win::SaveFileSafely(
            t.FileName[0], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600);
    }
}

// The trimmed outline if the tile has one, otherwise the outer rectangle; a bad index throws in
// GetItems.
void TVMRstData::MakeRstOutLine(int nIndex, TMakePolyline& lpPoly, bool XyChnge) const {
    RstOutline(GetItems(nIndex), lpPoly, XyChnge);
}
// Runs through the centres of the border pixels of the covered part, not along their outer edges,
// and ignores trimming.
void TVMRstData::MakeRstCenterLine(int nIndex, TMakePolyline& lpPoly) const {
    ClosedOutline(GetItems(nIndex).RstPnt0.data(), 4, lpPoly, false);
}
void TVMRstData::MakeBmpCenterLine(int nIndex, TMakePolyline& lpPoly) const {
    ClosedOutline(GetItems(nIndex).BmpPnt0.data(), 4, lpPoly, false);
}
void TVMRstData::MakeBmpOutLine(int nIndex, TMakePolyline& lpPoly) const {
    ClosedOutline(GetItems(nIndex).BmpPnt1.data(), 4, lpPoly, false);
}

void TVMRstData::XyToTex(int nIndex, double dX, double dY, double& TexX, double& TexY) const {
    const TVMBMP_Rec& t = GetItems(nIndex);
    const TPointX& sw = t.BmpPnt1[1];
    double lx = 0, ly = 0;
    // The frame heads east from the south-west corner, so lx grows to the east and ly to the
    // south; ly is negated below to count north.
    ToLocal(sw.dX, sw.dY, nubNormRadd(kHalfPi), dX, dY, lx, ly);
    // Copies: the points are packed records.
    const double u0 = t.RstTexPnt0[0].dX, u1 = t.RstTexPnt0[2].dX, v0 = t.RstTexPnt0[1].dY,
                 v1 = t.RstTexPnt0[3].dY;
    // Signed distances east and north of the corner: a point west or south
    // of the tile clamps to its edge instead of mirroring into it.
    TexX = std::clamp(lx / t.BmpWidth1, u0, u1);
    TexY = std::clamp(-ly / t.BmpHeight1, v0, v1);
}

namespace {
bool OnRect(const TVMBMP_Rec& t, const TPointX& p) {
    double lx = 0, ly = 0;
    // The frame starts at the outer north-west corner, so inside means both distances run from 0
    // to the full size. Points on the edge count as inside.
    ToLocal(t.RstX1, t.RstY1, kHalfPi, p.dX, p.dY, lx, ly);
    return lx >= 0 && lx <= t.RstWidth1 && ly >= 0 && ly <= t.RstHeight1;
}
} // namespace

bool TVMRstData::ChkTinIn(int nIndex, const TMakePolyline& TinPoly) const {
    const TVMBMP_Rec& t = GetItems(nIndex);
    // A trimmed tile is tested as a polygon, with the prepared outline during a draping run and a
    // freshly built one otherwise.
    if (t.RstPntCount != 0) {
        TMakePolyline tri(TinPoly);
        // The copy is closed for the polygon test; the caller's triangle stays as it is.
        if (tri.Count() > 0 && !tri.Equal_PointX(0, tri.Count() - 1))
            tri.AddPoint(tri.First());
        if (t.lpQuad)
            return PolygonInPolygon(*t.lpQuad, tri);
        TMakePolyline quad;
        RstOutline(t, quad, false);
        return PolygonInPolygon(quad, tri);
    }
    // A rectangle is convex, so a triangle lies within it as soon as all its corners do.
    for (const TPointX& p : TinPoly.Points())
        if (!OnRect(t, p))
            return false;
    return true;
}

bool TVMRstData::ChkTinOut(int nIndex, const TMakePolyline& TinPoly) const {
    const TVMBMP_Rec& t = GetItems(nIndex);
    // A trimmed tile is not tested and reports true for any triangle. For the others only the
    // corners count, not edges that cross the tile.
    if (t.RstPntCount != 0)
        return true;
    for (const TPointX& p : TinPoly.Points())
        if (OnRect(t, p))
            return false;
    return true;
}

} // namespace kel
