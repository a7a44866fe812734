/*
 * Turns the slope sections of a route into coloured faces, area outlines and toe lines.
 * MakeNoriOdn collects the route's data and calls MakeNoriOdnModel once for each earth direction.
 * That computes one mesh line per station for each side and group, and keeps them in station
 * order. TSideFaces spans neighbouring lines with faces, then AddEdgeLines walks the same lines to
 * trace the outlines. Both drop a pair of lines only when its two ends lie in the same excluded
 * range. Face colours are small numbers, so SetNoriColors has to fill the table that NoriFaceColor
 * and TSideFaces index.
 */
#include "viewer/scene/SlopeStep.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "core/values/StaRange.h"
#include "engine/drawing/PolylineList.h"
#include "platform/mathul/Mathul.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrMesh.h"
#include "viewer/earthwork/AOPtn.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/scene/RDCacheData.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDMasterLists.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kel {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

// The index is the colour number: 2 to 5 are cut, 6 to 9 fill, each as slope then berm, and 10 and
// 11 are the steep cut and fill slopes. NoriFaceColor computes these numbers, so the order must
// not change.
constexpr const char* kColorNames[13] = {"",
                                         "保護路肩",
                                         "法面１(切土)",
                                         "小段１(切土)",
                                         "法面２(切土)",
                                         "小段２(切土)",
                                         "法面１(盛土)",
                                         "小段１(盛土)",
                                         "法面２(盛土)",
                                         "小段２(盛土)",
                                         "法面(切土)(指定勾配未満)",
                                         "法面(盛土)(指定勾配未満)",
                                         ""};

} // namespace

// Entries 1 to 11 are looked up by name, while 0 and 12 are fixed. Without a set, or when a name
// is not in it, the model keeps the colour it already had for that number.
void SetNoriColors(TKel3DModel& M, const TRDCrolor* Set, bool EarthworkModel) {
    M.SetBaseTColor(0, 0);
    for (int i = 1; i <= 11; ++i)
        if (Set) {
            const char* name = i == 1 && !EarthworkModel ? "横断現況" : kColorNames[i];
            // The first matching name wins. Color is read at the same index as Name, so it must be
            // at least as long as the part scanned.
            for (int k = 0; k < Set->Count && k < static_cast<int>(Set->Name.size()); ++k)
                if (Set->Name[static_cast<std::size_t>(k)] == name) {
                    M.SetBaseTColor(i, static_cast<std::uint32_t>(Set->Color[static_cast<std::size_t>(k)]));
                    break;
                }
        }
    M.SetBaseTColor(12, 0x808080);
}

// An index outside the list falls back to the first set. Null comes back only when there is no
// master or its list is empty, and callers must accept that.
const TRDCrolor* NoriColorSet(const TRDRoute& Route) {
    const TRDMST* mst = Route.RDMST();
    if (!mst)
        return nullptr;
    const TMstColorList& L = const_cast<TRDMST*>(mst)->ColorList();
    if (L.Count() == 0)
        return nullptr;
    return L.GetItem(Route.FColorIdx >= 0 && Route.FColorIdx < L.Count() ? Route.FColorIdx : 0);
}

namespace {

// The index of the range holding Sta, -1 when none.
int RangeOf(const TStaRange* R, double Sta) {
    if (!R)
        return -1;
    // Both ends are widened by half a micrometre-sized step (0.5e-6), so a station rounded
    // slightly off a boundary still counts as inside. Where ranges touch, the lower index wins.
    for (int i = 0; i < R->Count(); ++i)
        if (Sta >= R->Items(i).ssta() - 0.5e-6 && Sta <= R->Items(i).esta() + 0.5e-6)
            return i;
    return -1;
}

TM3DPoint P3(const TPointX& p) {
    return M3DPoint(p.dX, p.dY, p.dZ);
}

struct TMeshAt {
    double Sta;
    std::unique_ptr<TAONrMeshLineList> Line;
};

// The faces of one side of one head group into Model.
class TSideFaces {
public:
    TSideFaces(TKel3DModel& Model, int Side, const TRDCrolor* Set) : FModel(Model), FSide(Side), FSet(Set) {
        Reset();
    }
    // Forgetting the handles makes the next Quad start new edge polylines, so no line is drawn
    // across a gap.
    void Reset() { FHandle.fill(-1); }

    // A1-A2 lies on one mesh line and B1-B2 on the next. s1 and s2 are the slots of the edge
    // polylines running through the 1 and 2 points; both must be within 0 to 255.
    void Quad(const TPointX& A1, const TPointX& A2, const TPointX& B1, const TPointX& B2, int s1, int s2,
              std::int32_t Color) {
        // A slot gets its polyline at first use and keeps it until Reset, so successive quads
        // extend the same edge.
        for (int s : {s1, s2})
            if (FHandle[static_cast<std::size_t>(s)] < 0)
                FHandle[static_cast<std::size_t>(s)] =
                    static_cast<std::int64_t>(FModel.AddPolyline(0, 0, 1).AsInt64());
        const TPolyHandle h1 =
            TPolyHandle::FromInt64(static_cast<std::uint64_t>(FHandle[static_cast<std::size_t>(s1)]));
        const TPolyHandle h2 =
            TPolyHandle::FromInt64(static_cast<std::uint64_t>(FHandle[static_cast<std::size_t>(s2)]));
        FModel.AddPolyPoint(h1, P3(A1));
        FModel.AddPolyPoint(h1, P3(B1));
        FModel.AddPolyPoint(h2, P3(A2));
        FModel.AddPolyPoint(h2, P3(B2));
        // The two sides mirror each other, so the corner order is reversed for side 1 to keep the
        // faces turned the same way.
        if (FSide == 1)
            FModel.AddFace(std::vector<TM3DPoint>{P3(A2), P3(B2), P3(B1), P3(A1)}, Color, -1);
        else
            FModel.AddFace(std::vector<TM3DPoint>{P3(A2), P3(A1), P3(B1), P3(B2)}, Color, -1);
    }

    void Pair(const TAONrMeshLineList& A, const TAONrMeshLineList& B) {
        if (A.IsHogo() || B.IsHogo()) {
            // These strips need the same non-negative type on both lines, otherwise their points
            // would not correspond. Slots 240 to 255 leave room for 15 strips.
            if (A.ASCType() >= 0 && A.ASCType() == B.ASCType()) {
                const TMakePolyline &a = A.ASCPoly(), &b = B.ASCPoly();
                for (int i = 0; i + 1 < a.Count() && i + 1 < b.Count() && 240 + i + 1 < 256; ++i)
                    Quad(a[i], a[i + 1], b[i], b[i + 1], 240 + i, 240 + i + 1, 12);
            }
            if (A.IsHogoSub() || B.IsHogoSub()) {
                Quad(A.Hogo1(), A.HogoSub1(), B.Hogo1(), B.HogoSub1(), 224, 225, 1);
                Quad(A.HogoSub2(), A.Hogo2(), B.HogoSub2(), B.Hogo2(), 224, 225, 1);
            } else {
                Quad(A.Hogo1(), A.Hogo2(), B.Hogo1(), B.Hogo2(), 0, 1, 1);
            }
        }
        // Each tier takes four slots from 4 upwards. The bound stops at tier index 54, which uses
        // 220 to 223, just below the slots from 224. A tier missing from either line gets no face.
        for (int p = 0; p < A.Count() && p < B.Count() && 4 + 4 * p + 3 < 224; ++p) {
            const TAONrMeshLine &a = A.GetItems(p), &b = B.GetItems(p);
            std::int32_t c = 1;
            // Type 2 keeps colour 1, and type 1 is coloured by tier but never tested for
            // steepness. The type and direction of the earlier line decide for the whole face.
            if (a.NrType() != 2) {
                const bool cut = a.NrDir() == 1;
                bool steep = false;
                if (a.NrType() != 1 && FSet) {
                    const double thr = cut ? FSet->dSlpKiri : FSet->dSlpMori;
                    steep = IsSteepSlope(a.NrPnt1(), a.NrPnt2(), b.NrPnt1(), b.NrPnt2(), thr);
                }
                c = NoriFaceColor(cut, false, p + 1, steep, FSet);
            }
            const int s = 4 + 4 * p;
            Quad(a.NrPnt1(), a.NrPnt2(), b.NrPnt1(), b.NrPnt2(), s, s + 1, c);
            if (a.IsKdn() && b.IsKdn()) {
                // A berm beside a colour 1 slope takes colour 1 too. NoriFaceColor never returns
                // 1, so the test singles out type 2.
                const std::int32_t cb = c == 1 ? 1 : NoriFaceColor(a.NrDir() == 1, true, p + 1, false, FSet);
                Quad(a.KdnPnt1(), a.KdnPnt2(), b.KdnPnt1(), b.KdnPnt2(), s + 2, s + 3, cb);
            }
        }
    }

private:
    TKel3DModel& FModel;
    int FSide;
    const TRDCrolor* FSet;
    // Polyline handle by slot, -1 for none: 0 and 1 the plain shoulder strip, 4 to 223 the tiers,
    // 224 and 225 the split shoulder strip, 240 and up the ASC strips.
    std::array<std::int64_t, 256> FHandle{};
};

// The slope areas along the mesh lines: each opened where slopes begin and
// closed where an excluded range begins or the lines end.
void AddEdgeLines(const std::vector<TMeshAt>& L, int Side, const TStaRange* Exclude,
                  const TAOPtnListBase* Inter, TPolylineList& Areas, TPolylineList& Toes,
                  TPolylineList* InterLines) {
    // T collects the outer edge and R the inner edge together with the two end sections. S is the
    // current line and Sp the previous one, both running from the inner point outwards.
    bool open = false;
    TMakePolyline T, R, S, Sp;
    // The band: its +v side in Band, its -v side gathered in reverse.
    bool bandOpen = false;
    std::vector<TPointX> bandFront, bandBack;
    auto bandClose = [&]() {
        if (bandOpen && InterLines && (!bandFront.empty() || !bandBack.empty())) {
            TMakePolyline& b = InterLines->Items(InterLines->Add());
            // One side reversed followed by the other side forwards gives a single ring around the
            // band.
            b.Points().assign(bandFront.rbegin(), bandFront.rend());
            b.Points().insert(b.Points().end(), bandBack.begin(), bandBack.end());
        }
        bandOpen = false;
        bandFront.clear();
        bandBack.clear();
    };
    // An offset of length 0.2 across the direction of the line, with its sign flipped for side 1.
    // Added and subtracted, it gives the band its two sides; heights stay unchanged.
    auto vOf = [&](const TAONrMeshLineList& M) {
        double vx = 0, vy = 0;
        nubXY2Gbld(0, 0, 0, M.DegXyd().sc + kHalfPi, Side == 1 ? -0.2 : 0.2, 0, &vx, &vy);
        return TPointX(vx, vy, 0);
    };
    auto plus = [](const TPointX& p, const TPointX& v, double k) {
        return TPointX(p.dX + k * v.dX, p.dY + k * v.dY, p.dZ);
    };
    int Zp = -1;
    // Only the inner points of the last line are added, since its first point already ends R and
    // its last already ends T. R and reversed T then form a ring; side 1 starts with T so that
    // both sides turn the same way.
    auto close = [&](const TMakePolyline& Last) {
        for (int i = 1; i <= Last.Count() - 2; ++i)
            R.Points().push_back(Last[i]);
        Toes.Items(Toes.Add()).Assign(T);
        TMakePolyline& o = Areas.Items(Areas.Add());
        const TMakePolyline& a = Side == 0 ? R : T;
        const TMakePolyline& b = Side == 0 ? T : R;
        o.Points() = a.Points();
        for (int i = b.Count() - 1; i >= 0; --i)
            o.Points().push_back(b[i]);
        open = false;
    };
    int Xp = -1;
    for (std::size_t i = 0; i < L.size(); ++i) {
        L[i].Line->MakeLine(S, false);
        const int X = RangeOf(Exclude, L[i].Sta);
        if (i > 0 && S.Count() > 0 && Sp.Count() > 0) {
            // A pair is left out only when both lines are in the same excluded range, so the
            // stretch leading up to a range boundary is still included.
            if (X < 0 || X != Xp) {
                if (!open) {
                    // The area opens with the previous line walked inwards: its outermost point
                    // starts T, and the rest go to R down to the inner point.
                    T.Clear();
                    R.Clear();
                    T.Points().push_back(Sp.Last());
                    for (int k = Sp.Count() - 2; k >= 0; --k)
                        R.Points().push_back(Sp[k]);
                    open = true;
                }
                R.Points().push_back(S.First());
                // Where the number of points changes, the outer edge follows the longer line
                // across. From 3 points to 5 it adds S[3] then S[4]; from 5 to 3 it adds Sp[3]
                // then S[2].
                if (Sp.Count() < S.Count())
                    for (int k = Sp.Count(); k <= S.Count() - 2; ++k)
                        T.Points().push_back(S[k]);
                if (S.Count() < Sp.Count())
                    for (int k = Sp.Count() - 2; k >= S.Count(); --k)
                        T.Points().push_back(Sp[k]);
                T.Points().push_back(S.Last());
            } else if (open) {
                // The previous line is the last one added, so the area ends there and not at the
                // current line.
                close(Sp);
            }
        }
        const int Z = Inter ? Inter->FindSta(L[i].Sta) : -1;
        if (i > 0 && S.Count() > 0 && Sp.Count() > 0) {
            // The band continues only while both lines share one entry of Inter and the pair is
            // not excluded.
            if (Z < 0 || Z != Zp || (X >= 0 && X == Xp)) {
                bandClose();
            } else {
                const TPointX v = vOf(*L[i].Line), vp = vOf(*L[i - 1].Line);
                if (!bandOpen) {
                    bandOpen = true;
                    bandBack.push_back(plus(Sp.Last(), vp, 1));
                    bandFront.push_back(plus(Sp.Last(), vp, -1));
                }
                // The same steps as for the outer edge, but each point is shifted by the offset of
                // the line it lies on.
                if (Sp.Count() < S.Count())
                    for (int k = Sp.Count(); k <= S.Count() - 2; ++k)
                        bandBack.push_back(plus(S[k], v, 1));
                if (S.Count() < Sp.Count())
                    for (int k = Sp.Count() - 2; k >= S.Count(); --k)
                        bandBack.push_back(plus(Sp[k], vp, 1));
                bandBack.push_back(plus(S.Last(), v, 1));
                bandFront.push_back(plus(S.Last(), v, -1));
            }
        }
        Sp = S;
        Xp = X;
        Zp = Z;
    }
    // An area or band still open at the last line is finished here.
    if (open)
        close(Sp);
    bandClose();
}

} // namespace

// Steep slopes ignore the tier. Otherwise a tier at or past the set's threshold moves to the
// second pair of colours: a cut berm at tier 3 with threshold 3 gives 2 + 1 + 2 = 5. A threshold
// of 0, or no set, turns this off.
std::int32_t NoriFaceColor(bool Cut, bool Berm, int Tier, bool Steep, const TRDCrolor* ColorSet) {
    if (Steep && !Berm)
        return Cut ? 10 : 11;
    std::int32_t c = (Cut ? 2 : 6) + (Berm ? 1 : 0);
    const int thr = ColorSet ? (Cut ? ColorSet->Nori2_Kiri : ColorSet->Nori2_Mori) : 0;
    if (thr != 0 && Tier >= thr)
        c += 2;
    return c;
}

// An empty station list leaves Pair as it was. Otherwise both models are replaced first, so
// missing source data yields coloured but empty models. StaList must ascend, because its ends
// serve as limits and the station loop stops early. Areas, Toes and InterLines are appended to.
void MakeNoriOdnModel(const TStaList& StaList, TNoriModelPair& Pair, std::int32_t EarthDir,
                      const TNoriOdnSource& Src, TPolylineList& Areas, TPolylineList& Toes,
                      TPolylineList* InterLines) {
    if (StaList.Count() == 0)
        return;
    for (auto& m : Pair) {
        m = std::make_unique<TKel3DModel_Nori>(Src.MstGetter);
        m->SetFillGap(false);
        SetNoriColors(*m, Src.ColorSet, true);
    }
    if (!Src.Model || !Src.Cache)
        return;
    TTeskSYU* syu = Src.Cache->GetSyuData();
    if (!syu)
        return;
    const double s0 = StaList.Items(0), s1 = StaList.Items(StaList.Count() - 1);
    for (int j = 0; j < 2; ++j) {
        TAONrHead& head = Src.Model->Items(j);
        TAOCalcStd_Rec rec;
        rec.SetAraCache(Src.Caches, Src.Cache, Src.Model->Config().IsHogoInclude(), Src.Cache->GetOfkIdx(),
                        Src.Cache->GetJsfIdx());
        rec.SetHeadData(&head.FkEdge(), &head.EdgeList(), j);
        TSideFaces faces(*Pair[static_cast<std::size_t>(j)], j, Src.ColorSet);
        TAONrFixHeadList& fix = head.NrFixHead();
        for (int g = 0; g < fix.Count(); ++g) {
            TAONrFixHeads& H = fix.GetItems(g);
            // The count is tested before First and Last are used. Skipping a group resets the edge
            // lines; between groups that pass, they run on.
            if (H.EarthDir() != EarthDir || H.IsNrNone() || H.Count() == 0 || H.Last().Sta() < s0 ||
                H.First().Sta() > s1) {
                faces.Reset();
                continue;
            }
            std::vector<TMeshAt> lines;
            double prev = 0;
            bool have = false;
            for (int k = 0; k < StaList.Count(); ++k) {
                const double s = StaList.Items(k);
                // A repeated station would give faces of no length.
                if (have && std::fabs(s - prev) < 1e-8)
                    continue;
                prev = s;
                have = true;
                int p = -1;
                bool found = false;
                // The group's ends are matched with a tolerance first, so a rounding error does
                // not push an end station outside the group.
                if (std::fabs(s - H.First().Sta()) <= 0.5e-6) {
                    p = 0;
                    found = true;
                } else if (std::fabs(s - H.Last().Sta()) <= 0.5e-6) {
                    p = H.Count() - 1;
                    found = true;
                } else if (s < H.First().Sta()) {
                    continue;
                } else if (s > H.Last().Sta()) {
                    break;
                } else {
                    p = H.IndexOfSta(s, found);
                }
                TTeskXYD xyd{};
                // A station that cannot be computed is left out, and its neighbours are then
                // joined directly.
                if (orvSyuXYD1(syu, nullptr, s, &xyd) != 0)
                    continue;
                TPointX edge;
                double slp = 0, dir = 0;
                rec.GetEdgeAtSta(s, edge, slp, dir);
                auto m = std::make_unique<TAONrMeshLineList>();
                // A station on a head uses that head alone; one in between is made from the heads
                // at p - 1 and p, so both must exist.
                if (found)
                    m->MakeDataXyz(j, H.GetItems(p), edge, slp, dir, xyd, true);
                else if (p > 0 && p < H.Count())
                    m->MakeDataMidXyz(j, H.GetItems(p - 1), H.GetItems(p), edge, slp, dir, s, xyd, true);
                else
                    continue;
                lines.push_back({s, std::move(m)});
            }
            for (std::size_t k = 1; k < lines.size(); ++k) {
                const int xa = RangeOf(Src.Exclude, lines[k - 1].Sta),
                          xb = RangeOf(Src.Exclude, lines[k].Sta);
                // With a range of 100 to 120 and lines at 90, 100, 110, 120 and 130, the pairs
                // 90-100 and 120-130 get faces and the two between do not. The reset keeps edge
                // lines from bridging the hole.
                if (xa >= 0 && xa == xb) {
                    faces.Reset();
                    continue;
                }
                faces.Pair(*lines[k - 1].Line, *lines[k].Line);
            }
            AddEdgeLines(lines, j, Src.Exclude, &head.NrInter(), Areas, Toes, InterLines);
        }
        rec.Clear();
    }
}

// Does nothing unless the route is in onmOdnNr mode, Area is not negative and cache data exists.
void MakeNoriOdn(TRDRoute& Route, int Area, const TStaList& StaList) {
    if (Route.NoriMode() != TAONoriMode::onmOdnNr || Area < 0)
        return;
    TTeskRDCacheData* cache = Route.GetCacheData();
    if (!cache)
        return;
    const TStaList* sta = &StaList;
    TNoriOdnSource src;
    src.Cache = cache;
    src.Caches = Route.ParentList() ? Route.ParentList()->CacheList() : nullptr;
    // The cast is unchecked, so the cache must hold a TOrvODNNRData here; null is handled later.
    src.Model = static_cast<TOrvODNNRData*>(cache->GetOdnNrData());
    src.Exclude = &Route.ExcludeRangeNR();
    src.MstGetter = Route.MstGetter();
    src.ColorSet = NoriColorSet(Route);
    // The arrays only grow, so models of other areas stay in place.
    for (TNoriModelAry* a : {&Route.NoriModel_Mori, &Route.NoriModel_Kiri})
        if (static_cast<int>(a->size()) <= Area)
            a->resize(static_cast<std::size_t>(Area) + 1);
    // Direction 0 goes to the Mori models and 1 to the Kiri models. Both calls add to the same
    // outline lists, which are not emptied here, so calling again for an area adds its outlines
    // again.
    MakeNoriOdnModel(*sta, Route.NoriModel_Mori[static_cast<std::size_t>(Area)], 0, src, Route.NoriAreas,
                     Route.NoriEdge3, &Route.NoriInterLine);
    MakeNoriOdnModel(*sta, Route.NoriModel_Kiri[static_cast<std::size_t>(Area)], 1, src, Route.NoriAreas,
                     Route.NoriEdge3, &Route.NoriInterLine);
}

} // namespace kel
