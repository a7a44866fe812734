#include "engine/glview/RstDrape.h"

#include <algorithm>
#include <cmath>

#include "engine/drawing/KelClip.h"
#include "engine/drawing/SurfaceClip.h"
#include "engine/raster/KelDibz.h"
#include "platform/sys/KelError.h"

namespace kel {

namespace {

bool SameValue(double a, double b) {
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= eps;
}

// The triangle's point order (counter-clockwise seen from above once X and
// Y are exchanged), its texture coordinates on tile t, its points with X
// and Y exchanged, handed to Deliver.
void TextureTriangle(const TVMRstData& R, int t, const TMakePolyline& tri, const TDrapeDeliver& Deliver) {
    TMakePolyline p(tri);
    const TPointX& a = p[0];
    const TPointX& b = p[1];
    const TPointX& c = p[2];
    if ((b.dX - a.dX) * (c.dY - a.dY) - (b.dY - a.dY) * (c.dX - a.dX) > 0) p.Reverse();
    TMakePolyline uv, xyz;
    for (const TPointX& q : p.Points()) {
        double u = 0, v = 0;
        R.XyToTex(t, q.dX, q.dY, u, v);
        uv.AddPoint(u, v, 0);
        xyz.AddPoint(q.dY, q.dX, q.dZ);
    }
    Deliver(t, xyz, uv);
}

TPointX Centroid3(const TMakePolyline& p) {
    return {(p[0].dX + p[1].dX + p[2].dX) / 3, (p[0].dY + p[1].dY + p[2].dY) / 3, 0};
}

} // namespace

void DrapeTile(const TVMRstData& R, int t, TPolylineList& L, bool bQuiet, const TDrapeDeliver& Deliver,
               const TDrapeProgress* Progress) {
    const TVMBMP_Rec& tile = R.GetItems(t);
    if (L.Count() == 0 || !tile.lpQuad) return;
    const TRectX& wk = tile.wkRect;
    if (SameValue(wk.dX1, wk.dX2) || SameValue(wk.dY1, wk.dY2)) return;
    const TMakePolyline& quad = *tile.lpQuad;
    const bool report = !bQuiet && Progress;
    if (report && Progress->SetMax) Progress->SetMax(L.Count());
    if (report && Progress->SetPosition) Progress->SetPosition(1);

    const int initial = L.Count();
    std::vector<char> removed(static_cast<size_t>(initial), 0);
    std::vector<TMakePolyline*> appended;
    int handled = 0;
    TPolylineList pieces, tris;
    for (int i = initial - 1; i >= 0; --i) {
        if (report && Progress->SetPosition && ++handled % 50 == 0) Progress->SetPosition(handled);
        const TMakePolyline& tri = L.Items(i);
        if (tri.Count() != 3) {
            removed[size_t(i)] = 1;
            continue;
        }
        if (!tri.Rect().IntersectRect(wk)) continue;
        if (R.ChkTinIn(t, tri)) {
            TextureTriangle(R, t, tri, Deliver);
            removed[size_t(i)] = 1;
            continue;
        }
        TMakePolyline closed(tri);
        closed.AddPoint(closed.First());
        for (const bool inside : {true, false}) {
            TCKelClip clip;
            clip.ClipType = inside ? ctIntersection : ctDifference;
            clip.AddPoly(closed);
            clip.AddClip(quad);
            pieces.Clear();
            if (!clip.Execute(pieces)) continue;
            for (TMakePolyline* piece : pieces.List()) {
                if (piece->Count() == 0) continue;
                if (piece->Count() > 1 && piece->Equal_PointX(0, piece->Count() - 1)) piece->DeleteLast();
                if (piece->Count() <= 2) continue;
                for (TPointX& q : piece->Points()) q.dZ = PlaneHeight(tri[0], tri[1], tri[2], q.dX, q.dY);
                tris.Clear();
                if (!TriangulatePolygonEars(*piece, tris, true)) continue;
                for (TMakePolyline* s : tris.List()) {
                    if (s->Count() > 3 && s->Equal_PointX(0, s->Count() - 1)) s->DeleteLast();
                    if (s->Count() != 3) continue;
                    if (inside || quad.PtInPolygon(Centroid3(*s))) {
                        TextureTriangle(R, t, *s, Deliver);
                    } else {
                        appended.push_back(new TMakePolyline(*s));
                    }
                }
            }
        }
        removed[size_t(i)] = 1;
    }
    // Taken out at the end, so that the walk saw every entry it started with.
    for (int i = initial - 1; i >= 0; --i)
        if (removed[size_t(i)]) L.Delete(i);
    for (TMakePolyline* p : appended) L.Add_NoCopy(p);
}

// ---------------------------------------------------------------------------

void TVMRstData::MakeTextureData(TPolylineList& AXYZList, int nTile, bool bQuiet, const TDrapeProgress* Progress) {
    DrapeTile(
        *this, nTile, AXYZList, bQuiet,
        [this](int t, const TMakePolyline& xyz, const TMakePolyline& uv) {
            TPolylineList& x = *FCacheXYZList[size_t(t)];
            x.Items(x.Add()).Assign(xyz);
            TPolylineList& u = *FCacheTexList[size_t(t)];
            u.Items(u.Add()).Assign(uv);
        },
        Progress);
}

void TVMRstData::MakeTextureData2(TVMTexSortedItem& ATexItem, TPolylineList& AXYZList, int nTile, bool bQuiet,
                                  const TDrapeProgress* Progress) {
    DrapeTile(
        *this, nTile, AXYZList, bQuiet,
        [&ATexItem](int t, const TMakePolyline& xyz, const TMakePolyline& uv) {
            TPolylineList& x = *ATexItem.XYZList()[size_t(t)];
            x.Items(x.Add()).Assign(xyz);
            TPolylineList& u = *ATexItem.UVList()[size_t(t)];
            u.Items(u.Add()).Assign(uv);
        },
        Progress);
}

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
        for (auto& l : *v) l->AdjustCapacity();
}

void TVMTexData::Clear() {
    FXYZList.Clear();
    FCachedDic.clear();
    FCached = false;
}

TVMTexSortedItem& TVMTexData::GetItem(int AKey, int ATexCount) {
    auto& slot = FCachedDic[AKey];
    if (!slot) {
        slot = std::make_unique<TVMTexSortedItem>();
        slot->SetTexCount(ATexCount);
    }
    return *slot;
}

TVMTexSortedItem* TVMTexData::GetItems(int AKey) const {
    const auto it = FCachedDic.find(AKey);
    return it == FCachedDic.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------

int TVMRstList::Add(std::unique_ptr<TKelDibz> ADib, const std::array<TPointX, 4>& AOrgPnt, std::int32_t AMaxSize) {
    if (!ADib) throw EKelError("TVMRstList.Add : no raster");
    ADib->SetBkColor(static_cast<std::uint16_t>(FBackColor & 0xFFFF));
    FList.push_back(std::make_unique<TVMRstData>(std::move(ADib), AOrgPnt, AMaxSize));
    return Count() - 1;
}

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
    if (AColor == FBackColor) return;
    FBackColor = AColor;
    for (auto& r : FList) r->MakeBmpFile(AColor);
}

void TVMRstList::MakeTextureDataCore(TPolylineList& AXYZList, const std::function<void()>& AInitProc,
                                     const std::function<void()>& AFinalProc, const TMakeTexProc& AMakeTexProc) {
    if (!AInitProc || !AFinalProc || !AMakeTexProc) return;
    for (auto& r : FList)
        for (int j = 0; j < r->Count(); ++j) {
            TVMBMP_Rec& t = r->GetItems(j);
            t.lpQuad = std::make_unique<TMakePolyline>();
            r->MakeRstPoly(j, *t.lpQuad);
            t.wkRect = t.lpQuad->Rect();
        }
    struct TFreeQuads {
        std::vector<std::unique_ptr<TVMRstData>>& l;
        ~TFreeQuads() {
            for (auto& r : l)
                for (int j = 0; j < r->Count(); ++j) r->GetItems(j).lpQuad.reset();
        }
    } freeQuads{FList};
    AInitProc();
    const int n = AXYZList.Count();
    if (Progress.SetMax) Progress.SetMax(n);
    for (int i = 0; i < Count(); ++i)
        for (int j = 0; j < FList[size_t(i)]->Count(); ++j) {
            if (Progress.SetPosition) Progress.SetPosition(n - AXYZList.Count());
            AMakeTexProc(i, AXYZList, j, false);
        }
    AXYZList.AdjustCapacity();
    AFinalProc();
}

void TVMRstList::MakeTextureData() {
    MakeTextureDataCore(
        FXYZList,
        [this] {
            for (auto& r : FList) {
                for (auto& l : r->XYZList()) l->Clear();
                for (auto& l : r->TexList()) l->Clear();
            }
        },
        [this] {
            for (auto& r : FList) {
                for (auto& l : r->XYZList()) l->AdjustCapacity();
                for (auto& l : r->TexList()) l->AdjustCapacity();
            }
            FIsCache = true;
        },
        [this](int i, TPolylineList& L, int j, bool quiet) { FList[size_t(i)]->MakeTextureData(L, j, quiet, &Progress); });
}

void TVMRstList::MakeTextureData2(TVMTexData& ATexData) {
    MakeTextureDataCore(
        ATexData.XYZList(),
        [&ATexData] {
            ATexData.CachedDic().clear();
            ATexData.SetCached(false);
        },
        [this, &ATexData] {
            for (int i = 0; i < Count(); ++i)
                if (TVMTexSortedItem* item = ATexData.GetItems(i)) item->AdjustCapacity();
            ATexData.SetCached(true);
        },
        [this, &ATexData](int i, TPolylineList& L, int j, bool quiet) {
            TVMRstData& r = *FList[size_t(i)];
            r.MakeTextureData2(ATexData.GetItem(i, r.Count()), L, j, quiet, &Progress);
        });
}

bool TVMRstList::ChkTinOut(const TMakePolyline& TinPoly) const {
    for (const auto& r : FList)
        for (int j = 0; j < r->Count(); ++j)
            if (!r->ChkTinOut(j, TinPoly)) return false;
    return true;
}

} // namespace kel
