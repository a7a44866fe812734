/*
 * Cuts surface triangles along raster tiles and gives the parts on a tile their texture
 * coordinates. TVMRstList::MakeTextureDataCore prepares the tile outlines and then visits the
 * tiles one after another; each visit reaches DrapeTile, which shares the triangle list out to
 * parallel parts and joins their results. The triangle list is the shared state: a tile takes out
 * what it textured and puts back the pieces outside it, which later tiles then see. The outlines
 * exist only during such a run, and DrapeTile does nothing without them.
 */
#include "engine/glview/RstDrape.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/ScopedSetter.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/SurfaceClip.h"
#include "engine/raster/KelDibz.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

namespace kel {

namespace {

bool SameValue(double a, double b) {
    // The tolerance is relative to the smaller magnitude, with a floor of 1e-12. Near 100000 it is
    // 1e-7, so values 5e-8 apart count as the same.
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= eps;
}

// What one part of the triangle list gives: textured pieces and the
// pieces outside the tile, each in the order of the walk.
struct TDrapePart {
    TDrapedPieces Pieces;
    std::vector<std::unique_ptr<TMakePolyline>> Outside;
};

// The triangle's point order (counter-clockwise seen from above once X and
// Y are exchanged), its texture coordinates on tile t, its points with X
// and Y exchanged, into Out.
void TextureTriangle(const TVMRstData& R, int t, const TMakePolyline& tri, TDrapedPieces& Out) {
    TMakePolyline p(tri);
    const TPointX& a = p[0];
    const TPointX& b = p[1];
    const TPointX& c = p[2];
    // X points north and Y east here, so exchanging them flips the turning sense. A positive cross
    // product, as for (0,0), (1,0), (0,1), would come out clockwise after the exchange, hence the
    // reversal. The references a, b and c refer to slots of p and no longer mean the same corners
    // afterwards.
    if ((b.dX - a.dX) * (c.dY - a.dY) - (b.dY - a.dY) * (c.dX - a.dX) > 0)
        p.Reverse();
    // Storage of exactly three points: the lists keep millions of them.
    auto uv = std::make_unique<TMakePolyline>();
    auto xyz = std::make_unique<TMakePolyline>();
    std::array<TPointX, 3> u3{}, x3{};
    for (int k = 0; k < 3; ++k) {
        const TPointX& q = p[k];
        double u = 0, v = 0;
        // The texture lookup takes the unexchanged coordinates. Both arrays are filled from the
        // same q, so corner k of one belongs to corner k of the other.
        R.XyToTex(t, q.dX, q.dY, u, v);
        u3[size_t(k)] = {u, v, 0};
        x3[size_t(k)] = {q.dY, q.dX, q.dZ};
    }
    uv->Points().assign(u3.begin(), u3.end());
    xyz->Points().assign(x3.begin(), x3.end());
    Out.Xyz.push_back(std::move(xyz));
    Out.Uv.push_back(std::move(uv));
}

// The plan centroid of a triangle, used to tell on which side of an outline it lies; the height is
// left at 0.
TPointX Centroid3(const TMakePolyline& p) {
    return {(p[0].dX + p[1].dX + p[2].dX) / 3, (p[0].dY + p[1].dY + p[2].dY) / 3, 0};
}

// Entries [Lo, Hi) of L walked from the end: the flags of the entries to
// remove, the pieces into Part.
void DrapePartOf(const TVMRstData& R, int t, const TPolylineList& L, int Lo, int Hi,
                 std::vector<char>& Removed, TDrapePart& Part) {
    const TVMBMP_Rec& tile = R.GetItems(t);
    const TRectX& wk = tile.wkRect;
    const TMakePolyline& quad = *tile.lpQuad;
    TPolylineList pieces, tris;
    // The end-first order decides the order of the output, and DrapeTile joins the parts in the
    // same direction. L itself is not changed here, because other parts read it at the same time.
    for (int i = Hi - 1; i >= Lo; --i) {
        const TMakePolyline& tri = L.Items(i);
        if (tri.Count() != 3) {
            Removed[size_t(i)] = 1;
            continue;
        }
        // A triangle whose bounds miss the tile stays in the list unflagged, so that a later tile
        // can take it.
        if (!tri.Rect().IntersectRect(wk))
            continue;
        // The cheap case: a triangle wholly on the tile is textured whole and needs no clipping.
        if (R.ChkTinIn(t, tri)) {
            TextureTriangle(R, t, tri, Part.Pieces);
            Removed[size_t(i)] = 1;
            continue;
        }
        TMakePolyline closed(tri);
        closed.AddPoint(closed.First());
        // The first pass yields the part on the tile, the second the rest. Together they replace
        // the triangle, which is flagged for removal after both.
        for (const bool inside : {true, false}) {
            TCKelClip clip;
            clip.ClipType = inside ? ctIntersection : ctDifference;
            // A plan cut: the pieces take their heights from the triangle's
            // plane and are triangulated again, so points on straight runs
            // are not needed.
            clip.KeepCollinear = false;
            clip.AddPoly(closed);
            clip.AddClip(quad);
            pieces.Clear();
            if (!clip.Execute(pieces))
                continue;
            for (TMakePolyline* piece : pieces.List()) {
                if (piece->Count() == 0)
                    continue;
                // The clip result may repeat its first point at the end. It is dropped first, so
                // that the test for two points or fewer counts real corners.
                if (piece->Count() > 1 && piece->Equal_PointX(0, piece->Count() - 1))
                    piece->DeleteLast();
                if (piece->Count() <= 2)
                    continue;
                for (TPointX& q : piece->Points())
                    q.dZ = PlaneHeight(tri[0], tri[1], tri[2], q.dX, q.dY);
                tris.Clear();
                if (!TriangulatePolygonEars(*piece, tris, true))
                    continue;
                for (TMakePolyline* s : tris.List()) {
                    if (s->Count() > 3 && s->Equal_PointX(0, s->Count() - 1))
                        s->DeleteLast();
                    if (s->Count() != 3)
                        continue;
                    // Triangles of the intersection are textured without a test. Those of the
                    // difference are checked by centroid, and one that lies within the outline is
                    // textured too instead of going back to the list.
                    if (inside || quad.PtInPolygon(Centroid3(*s))) {
                        TextureTriangle(R, t, *s, Part.Pieces);
                    } else {
                        Part.Outside.push_back(std::make_unique<TMakePolyline>(*s));
                    }
                }
            }
        }
        Removed[size_t(i)] = 1;
    }
}

// Triangles a part of the list holds: enough to outweigh handing it out.
constexpr int kDrapePart = 8192;

} // namespace

void DrapeTile(const TVMRstData& R, int t, TPolylineList& L, bool bQuiet, TDrapedPieces& Out,
               const TDrapeProgress* Progress, int PartSize) {
    // An empty list, a tile without a prepared outline or a tile rectangle without width or height
    // ends the call before progress is reported or L is touched.
    const TVMBMP_Rec& tile = R.GetItems(t);
    if (L.Count() == 0 || !tile.lpQuad)
        return;
    const TRectX& wk = tile.wkRect;
    if (SameValue(wk.dX1, wk.dX2) || SameValue(wk.dY1, wk.dY2))
        return;
    const bool report = !bQuiet && Progress;
    const int initial = L.Count();
    if (report && Progress->SetMax)
        Progress->SetMax(initial);
    if (report && Progress->SetPosition)
        Progress->SetPosition(1);

    // One byte per entry, not vector<bool>: that packs several flags into a byte, and parts
    // running side by side would then write to the same memory.
    std::vector<char> removed(static_cast<size_t>(initial), 0);
    const int part = PartSize > 0 ? PartSize : kDrapePart;
    // Rounds up. With 20000 entries and a part size of 8192 there are 3 parts, of 8192, 8192 and
    // 3616 entries.
    const int parts = (initial + part - 1) / part;
    std::vector<TDrapePart> got(static_cast<size_t>(parts));
    // Each part writes only its own range of flags and its own slot of got, and L is only read, so
    // no lock is needed. The capture by reference relies on the loop being finished before the
    // results are joined below.
    ParallelFor(parts, 1, nullptr, [&](int64_t k) {
        const int lo = int(k) * part;
        DrapePartOf(R, t, L, lo, lo + std::min(initial - lo, part), removed, got[size_t(k)]);
    });
    // The single walk's order: from the last part to the first.
    size_t pieces = Out.Xyz.size();
    for (const TDrapePart& g : got)
        pieces += g.Pieces.Xyz.size();
    // Out may already hold pieces, so the count starts from its present size and new pieces are
    // appended.
    Out.Xyz.reserve(pieces);
    Out.Uv.reserve(pieces);
    for (int k = parts - 1; k >= 0; --k) {
        TDrapedPieces& p = got[size_t(k)].Pieces;
        for (auto& q : p.Xyz)
            Out.Xyz.push_back(std::move(q));
        for (auto& q : p.Uv)
            Out.Uv.push_back(std::move(q));
    }
    // Taken out at the end, so that the walk saw every entry it started with.
    L.DeleteFlagged(removed);
    // The flags cover just the initial entries, so the new pieces may join only after the
    // deletion. Their ownership passes to L, where the next tile finds them as ordinary triangles.
    for (int k = parts - 1; k >= 0; --k)
        for (auto& q : got[size_t(k)].Outside)
            L.Add_NoCopy(q.release());
    if (report && Progress->SetPosition)
        Progress->SetPosition(initial);
}

// ---------------------------------------------------------------------------

namespace {

// Hands ownership to the lists. P keeps its length but holds null pointers afterwards, so it must
// not be used again.
void TakePieces(TDrapedPieces& P, TPolylineList& Xyz, TPolylineList& Uv) {
    for (auto& q : P.Xyz)
        Xyz.Add_NoCopy(q.release());
    for (auto& q : P.Uv)
        Uv.Add_NoCopy(q.release());
}

} // namespace

// Appends to the tile's cache without emptying it; TVMRstList::MakeTextureData clears the caches
// before the first tile.
void TVMRstData::MakeTextureData(TPolylineList& AXYZList, int nTile, bool bQuiet,
                                 const TDrapeProgress* Progress) {
    TDrapedPieces p;
    DrapeTile(*this, nTile, AXYZList, bQuiet, p, Progress);
    TakePieces(p, *FCacheXYZList[size_t(nTile)], *FCacheTexList[size_t(nTile)]);
}

// Same draping as MakeTextureData, but into ATexItem, which must already have a list for nTile, as
// GetItem provides through SetTexCount.
void TVMRstData::MakeTextureData2(TVMTexSortedItem& ATexItem, TPolylineList& AXYZList, int nTile, bool bQuiet,
                                  const TDrapeProgress* Progress) {
    TDrapedPieces p;
    DrapeTile(*this, nTile, AXYZList, bQuiet, p, Progress);
    TakePieces(p, *ATexItem.XYZList()[size_t(nTile)], *ATexItem.UVList()[size_t(nTile)]);
}

// Both vectors get the same length, so one tile index is good for the coordinates and the texture
// points.
void TVMTexSortedItem::SetTexCount(int ATexCount) {
    FXYZList.clear();
    FUVList.clear();
    for (int i = 0; i < ATexCount; ++i) {
        FXYZList.push_back(std::make_unique<TPolylineList>());
        FUVList.push_back(std::make_unique<TPolylineList>());
    }
}

void TVMTexSortedItem::AdjustCapacity() {
    for (auto* v : {&FXYZList, &FUVList})
        for (auto& l : *v)
            l->AdjustCapacity();
}

void TVMTexData::Clear() {
    FXYZList.Clear();
    FCachedDic.clear();
    FCached = false;
}

// ATexCount counts only when the item is made; an existing item keeps the tile lists it has. The
// reference ends when the dictionary is cleared.
TVMTexSortedItem& TVMTexData::GetItem(int AKey, int ATexCount) {
    auto& slot = FCachedDic[AKey];
    if (!slot) {
        slot = std::make_unique<TVMTexSortedItem>();
        slot->SetTexCount(ATexCount);
    }
    return *slot;
}

// Looks up without creating an entry, unlike GetItem. The caller borrows the pointer and must not
// delete it.
TVMTexSortedItem* TVMTexData::GetItems(int AKey) const {
    const auto it = FCachedDic.find(AKey);
    return it == FCachedDic.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------

int TVMRstList::Add(std::unique_ptr<TKelDibz> ADib, const std::array<TPointX, 4>& AOrgPnt,
                    std::int32_t AMaxSize) {
    if (!ADib)
        throw EKelError("TVMRstList.Add : no raster");
    ADib->SetBkColor(static_cast<std::uint16_t>(FBackColor & 0xFFFF));
    FList.push_back(std::make_unique<TVMRstData>(std::move(ADib), AOrgPnt, AMaxSize));
    return Count() - 1;
}

// The background colour and the progress callbacks survive, so the emptied list can be filled
// again with the same settings.
void TVMRstList::Clear() {
    FList.clear();
    FXYZList.Clear();
    FEnabled = false;
    FIsCache = false;
    FRstMagni = -1;
}

TVMRstData& TVMRstList::GetItems(int nIndex) const {
    if (nIndex < 0 || nIndex >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
    return *FList[size_t(nIndex)];
}

void TVMRstList::SetBackColor(std::int32_t AColor) {
    // Repainting writes the image file of each tile again, so an unchanged colour returns at once.
    if (AColor == FBackColor)
        return;
    FBackColor = AColor;
    for (auto& r : FList)
        r->MakeBmpFile(AColor);
}

void TVMRstList::MakeTextureDataCore(TPolylineList& AXYZList, const std::function<void()>& AInitProc,
                                     const std::function<void()>& AFinalProc,
                                     const TMakeTexProc& AMakeTexProc) {
    if (!AInitProc || !AFinalProc || !AMakeTexProc)
        return;
    // The outlines are prepared once per run, because each tile is tested against many triangles.
    // DrapeTile needs lpQuad, and ChkTinIn uses it in place of building its own outline.
    for (auto& r : FList)
        for (int j = 0; j < r->Count(); ++j) {
            TVMBMP_Rec& t = r->GetItems(j);
            t.lpQuad = std::make_unique<TMakePolyline>();
            r->MakeRstPoly(j, *t.lpQuad);
            t.wkRect = t.lpQuad->Rect();
        }
    // Drops the outlines when the function is left, so that none remains on the tiles between
    // runs.
    const TScopeRestore freeQuads([&l = FList] {
        for (auto& r : l)
            for (int j = 0; j < r->Count(); ++j)
                r->GetItems(j).lpQuad.reset();
    });
    AInitProc();
    const int n = AXYZList.Count();
    if (Progress.SetMax)
        Progress.SetMax(n);
    // Order matters where rasters overlap: a triangle textured by an earlier raster or tile is out
    // of the list, so the lower index wins.
    for (int i = 0; i < Count(); ++i)
        for (int j = 0; j < FList[size_t(i)]->Count(); ++j) {
            if (Progress.SetPosition)
                Progress.SetPosition(n - AXYZList.Count());
            // Quiet is false, so DrapeTile also reports a maximum and positions for its own tile
            // through the same callbacks.
            AMakeTexProc(i, AXYZList, j, false);
        }
    AXYZList.AdjustCapacity();
    AFinalProc();
}

void TVMRstList::MakeTextureData() {
    MakeTextureDataCore(
        FXYZList,
        [this] {
            // The lists are emptied but kept, since the draping step addresses them by tile index.
            for (auto& r : FList) {
                for (auto& l : r->XYZList())
                    l->Clear();
                for (auto& l : r->TexList())
                    l->Clear();
            }
        },
        [this] {
            for (auto& r : FList) {
                for (auto& l : r->XYZList())
                    l->AdjustCapacity();
                for (auto& l : r->TexList())
                    l->AdjustCapacity();
            }
            // Set only once all tiles are through, so a first run cut short by an exception does
            // not count as cached.
            FIsCache = true;
        },
        [this](int i, TPolylineList& L, int j, bool quiet) {
            FList[size_t(i)]->MakeTextureData(L, j, quiet, &Progress);
        });
}

void TVMRstList::MakeTextureData2(TVMTexData& ATexData) {
    MakeTextureDataCore(
        ATexData.XYZList(),
        [&ATexData] {
            // The old items go entirely; the tile step makes new ones through GetItem at the first
            // tile of each raster.
            ATexData.CachedDic().clear();
            ATexData.SetCached(false);
        },
        [this, &ATexData] {
            for (int i = 0; i < Count(); ++i)
                if (TVMTexSortedItem* item = ATexData.GetItems(i))
                    item->AdjustCapacity();
            ATexData.SetCached(true);
        },
        [this, &ATexData](int i, TPolylineList& L, int j, bool quiet) {
            TVMRstData& r = *FList[size_t(i)];
            r.MakeTextureData2(ATexData.GetItem(i, r.Count()), L, j, quiet, &Progress);
        });
}

// Stops at the first tile that reports a point on it; with no rasters the answer is true.
bool TVMRstList::ChkTinOut(const TMakePolyline& TinPoly) const {
    for (const auto& r : FList)
        for (int j = 0; j < r->Count(); ++j)
            if (!r->ChkTinOut(j, TinPoly))
                return false;
    return true;
}

} // namespace kel
