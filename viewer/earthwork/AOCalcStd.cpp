#include "viewer/earthwork/AOCalcStd.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/section/OfkRecords.h"
#include "platform/mathul/Mathul.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/TeskRampCache.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The cross-section line of this route at a station.
struct TSecLine {
    double x = 0, y = 0, dir = 0;
    double Along(double px, double py) const {
        double u = 0, v = 0;
        nubXY2Lcld(2, x, y, dir, px, py, &u, &v);
        return u;
    }
};

std::vector<double> LineStations(TTeskSYU* syu, TTeskHEI_BLOCK* blk, const double range[2],
                                 const TSecLine& L) {
    const std::uint64_t room = std::max<std::uint64_t>(sorvan::StationRoom(syu, blk, 6), 1);
    std::vector<double> st(static_cast<std::size_t>(room));
    double rg[2] = {range[0], range[1]};
    double line[3] = {L.x, L.y, L.dir};
    std::int32_t n = 0;
    if (orvSyuLine(syu, blk, rg, line, &n, st.data()) != 0)
        return {};
    st.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(room))));
    return st;
}

// The edge of a nose station line (kind k, component c) at Sta.
bool NoseLine(TCNoseData& N, double Sta, int k, int c, int e, TPointX& dPnt, double& dSlp, double& dDir) {
    TPointX p;
    double ds = 0, cs = 0, h1 = 0, h2 = 0, dd = 0, ocC = 0, ocR = 0;
    if (!N.CalcStaLineCore2(Sta, true, k, c, p, ds, cs, h1, h2, dd, ocC, ocR, false, true))
        return false;
    dPnt = TPointX(dd, h1, 0);
    dDir = cs;
    const int ci = e == 0 ? c + 1 : c - 1;
    TPointX p2;
    double ds2 = 0, hh = 0, dd2 = 0;
    if (N.CalcStaLine(Sta, true, k, ci, p2, ds2, hh, dd2, false, false) && std::fabs(dd - dd2) >= 1e-6)
        dSlp = (h1 - hh) * 100 / (dd - dd2);
    else
        dSlp = ocC;
    return true;
}

// The edge given by a nose of the bound ramp; nearerBp when the station
// lies nearer a nose's beginning point than its nose point.
bool NoseEdge(TTeskRampCache& R, std::int32_t cCacheID, double dSta, bool IsHogoInclude, TPointX& dPnt,
              double& dSlp, double& dDir, bool& nearerBp) {
    nearerBp = false;
    if (!R.IsNose())
        return false;
    for (int se = 0; se < 2; ++se) {
        if (!IsQualifyingNoseEnd(R, se, cCacheID))
            continue;
        TCNoseData* N = R.GetCNoseData(se);
        if (!N)
            continue;
        int e = N->DAT.lrFlgC;
        if (N->DAT.lrFlgR == e)
            e = 1 - e;
        TTeskOFK_BLOCK* ofk = N->OfkR();
        int c = -1;
        if (ofk && ofk->nn > 0) {
            const int a = N->NpStaR() > N->BpStaR() ? 0 : ofk->nn - 1;
            c = MaxFkIndex(ofk->AREA[a].FK, e, IsHogoInclude);
        }
        int k = 0;
        if (c >= 0 && R.GetNpSta1(se) < dSta + 1e-8 && R.GetNpSta2(se) > dSta - 1e-8) {
            if (std::fabs(dSta - N->NpStaC()) < 0.5e-6)
                return false;
            k = 1;
        } else if (c >= 0 && N->HeiData.Mode == 2 && R.GetTpSta1(se) < dSta + 1e-8 &&
                   R.GetTpSta2(se) > dSta - 1e-8) {
            k = 3;
        }
        if (k != 0) {
            if (NoseLine(*N, dSta, k, c, e, dPnt, dSlp, dDir))
                return true;
            const double bp = N->NoseOUT.dBpStaC, np = N->NoseOUT.dNpStaC;
            if (std::fabs(dSta - bp) <= 2.0)
                for (const TNoseTrial& t : NoseTrialStations(dSta, bp, np, k, N->HeiData.Mode == 2))
                    if (NoseLine(*N, t.sta, t.kind, c, e, dPnt, dSlp, dDir))
                        return true;
        }
        if (std::fabs(N->NoseOUT.dNpStaC - dSta) > std::fabs(N->NoseOUT.dBpStaC - dSta))
            nearerBp = true;
    }
    return false;
}

} // namespace

std::vector<TNoseTrial> NoseTrialStations(double dSta, double bp, double np, int k, bool twoPasses) {
    std::vector<TNoseTrial> r;
    int kk = k;
    for (int pass = 0; pass < (twoPasses ? 2 : 1); ++pass) {
        const double s = ((kk == 1 && np > bp) || (kk == 3 && np <= bp)) ? 2e-5 : -2e-5;
        double t = dSta;
        for (int i = 0; i < 20; ++i) {
            t += i < 10 ? s : 10 * s;
            r.push_back({t, kk});
        }
        kk = kk == 1 ? 3 : 1;
    }
    return r;
}

bool TAOPtnFkEdgeData::CalcEdge(std::int32_t cCacheID, int lr, double dSta, const TTeskXYD* lpXyd,
                                bool IsHogoInclude, TPointX& dPnt, double& dSlp, double& dDir) {
    InitAraCache();
    if (!FAraCache || !lpXyd)
        return false;
    TTeskRampCache& R = *FAraCache;
    const TSecLine L{lpXyd->xx, lpXyd->yy, lpXyd->ss + kPi / 2};
    dDir = lpXyd->ss;
    bool nearerBp = false;
    if (NoseEdge(R, cCacheID, dSta, IsHogoInclude, dPnt, dSlp, dDir, nearerBp))
        return true;
    if (nearerBp)
        return false;

    // The crossing of the section line with the ramp's centre line nearest
    // this route, on this side.
    TTeskSYU* syu = R.GetSyuData();
    if (!syu)
        return false;
    const double range[2] = {FCacheSta[0], FCacheSta[1]};
    bool kept = false;
    double bestD = 0, bestQ = 0;
    TTeskXYD bestX{};
    for (double q : LineStations(syu, nullptr, range, L)) {
        TTeskXYD x{};
        if (orvSyuXYD1(syu, nullptr, q, &x) != 0)
            continue;
        const double d = L.Along(x.xc, x.yc);
        if ((lr == 0 && d > 0) || (lr != 0 && d < 0))
            continue;
        if (!kept || std::fabs(d) < std::fabs(bestD)) {
            kept = true;
            bestD = d;
            bestQ = q;
            bestX = x;
        }
    }
    // Without the ramp's profile block the crossing has no height: it
    // gives no edge.
    TTeskJSF_BLOCK* jsf = R.GetJsfBlock(FJsfIdx);
    if (!kept || !jsf)
        return false;
    double hs = 0, hk = 0, kk = 0;
    if (orvSyuXYD3(syu, jsf, bestQ, &hs, &hk, &kk) != 0)
        return false;
    dPnt = TPointX(lr == 0 ? -std::fabs(bestD) : std::fabs(bestD), hk, 0);
    dSlp = 0;
    const double sc = bestX.sc;
    int side = lr;
    if (std::fabs(nubNormShiftRadd(sc - lpXyd->ss)) <= kPi / 2) {
        dDir = sc;
    } else {
        dDir = nubNormRadd(sc + kPi);
        side = 1 - lr;
    }

    // The outermost width component of the ramp on that side.
    TTeskOFK_BLOCK* ofk = R.GetOfkBlock(FOfkIdx);
    if (!ofk)
        return true;
    const double c0 = std::fabs(std::sin(nubNormShiftRadd(sc - L.dir)));
    auto crossings = [&](int area, int c, bool lastOne, double& off, double& hei) {
        if (area >= FHeiList.Count())
            return false;
        THeiData& hd = FHeiList.GetHeiData(area);
        if (c < 0 || c >= hd.BlockCount())
            return false;
        TTeskHEI_BLOCK* blk = hd.GetBlocks(c);
        bool got = false;
        for (double h : LineStations(syu, blk, range, L)) {
            TTeskXYD p{};
            if (orvSyuXYD1(syu, blk, h, &p) != 0)
                continue;
            const double lim = std::max(std::fabs(p.dd), c0 > 0 ? std::fabs(p.dd / c0) : 0.0);
            if (!(std::fabs(h - bestQ) < lim))
                continue;
            double hh[2] = {0, 0};
            OfkHeightAtBreak(syu, jsf, ofk, h, c, hh);
            off = L.Along(p.xx, p.yy);
            hei = hh[0];
            got = true;
            if (!lastOne)
                break;
        }
        return got;
    };
    for (int a = 0; a < ofk->nn; ++a) {
        const int c = MaxFkIndex(ofk->AREA[a].FK, side, IsHogoInclude);
        double off = 0, hei = 0;
        if (!crossings(a, c, true, off, hei))
            continue;
        dPnt = TPointX(off, hei, 0);
        dSlp = 0;
        double off2 = 0, hei2 = 0;
        if (crossings(a, side == 0 ? c + 1 : c - 1, false, off2, hei2) && off != off2)
            dSlp = (hei - hei2) * 100 / (off - off2);
        return true;
    }
    return true;
}

// --- the context ---

TAOCalcStd_Rec::~TAOCalcStd_Rec() {
    delete FOwnFkEdge;
    delete FOwnEdgeList;
}

void TAOCalcStd_Rec::Init() {
    Clear();
    AraList = nullptr;
    AraCache = nullptr;
    Ofk = Jsf = 0;
    FkEdge = nullptr;
    EdgeList = nullptr;
    lr = 0;
    IsHogoInclude = false;
    bNorimenFlg = 1;
}

void TAOCalcStd_Rec::SetAraCache(TTeskRampCacheList* AList, TTeskRampCache* AData, bool AHogoInclude,
                                 std::int32_t AOfk, std::int32_t AJsf) {
    bNorimenFlg = 1;
    AraList = AList;
    AraCache = AData;
    IsHogoInclude = AHogoInclude;
    Ofk = AOfk < 0 && AData ? AData->GetOfkIdx() : AOfk;
    Jsf = AJsf < 0 && AData ? AData->GetJsfIdx() : AJsf;
}

void TAOCalcStd_Rec::SetHeadData(TAOPtnFkEdgeList* AFkEdge, TAOStaList* AEdgeList, int ALR) {
    FkEdge = AFkEdge;
    EdgeList = AEdgeList;
    lr = ALR;
}

void TAOCalcStd_Rec::SetHeadData3D(int ALR) {
    Clear();
    lr = ALR;
    bNorimenFlg = 2;
    FOwnFkEdge = new TAOPtnFkEdgeList;
    FOwnEdgeList = new TAOStaList;
    FkEdge = FOwnFkEdge;
    EdgeList = FOwnEdgeList;
    if (!AraCache)
        return;
    TTeskRampAttrList& attrs = AraCache->GetAttrList(ALR);
    for (int i = 0; i < attrs.Count(); ++i) {
        const TTeskRampAttrData& a = *attrs.Items(i);
        TAOPtnFkEdgeData& r = FkEdge->GetItems(FkEdge->Add(a.FCSta1, a.FCSta2));
        r.SetFileName(a.FFileName);
        r.SetID(a.FID);
        r.SetRmpDir(a.FRmpDir);
    }
}

void TAOCalcStd_Rec::Clear() {
    if (FkEdge) {
        FkEdge->ClearAra();
        if (EdgeList)
            EdgeList->Clear();
    }
    if (bNorimenFlg == 2) {
        delete FOwnFkEdge;
        delete FOwnEdgeList;
        FOwnFkEdge = nullptr;
        FOwnEdgeList = nullptr;
        FkEdge = nullptr;
        EdgeList = nullptr;
    }
}

bool TAOCalcStd_Rec::GetEdgeAtSta(double dSta, TPointX& dPnt, double& dSlp, double& dDir) {
    if (!EdgeList)
        return CalcEdgeAtSta(AraList, AraCache, Ofk, Jsf, FkEdge, dSta, lr, IsHogoInclude, dPnt, dSlp, dDir);
    bool found = false;
    int idx = EdgeList->IndexOfSta(dSta, found);
    // The search tests the two ends exactly; a station within 1e-8 beyond
    // the first or the last one is the same station.
    if (!found && EdgeList->Count() > 0) {
        if (idx >= EdgeList->Count() && std::fabs(EdgeList->Sta(EdgeList->Count() - 1) - dSta) < 1e-8) {
            idx = EdgeList->Count() - 1;
            found = true;
        } else if (idx == 0 && std::fabs(EdgeList->Sta(0) - dSta) < 1e-8) {
            found = true;
        }
    }
    if (found) {
        const TAOStaData& d = EdgeList->Data(idx);
        dPnt = d.FFkEdge;
        dSlp = d.FSlp;
        dDir = d.FDir;
        return d.Attr() == 1;
    }
    const bool r =
        CalcEdgeAtSta(AraList, AraCache, Ofk, Jsf, FkEdge, dSta, lr, IsHogoInclude, dPnt, dSlp, dDir);
    if (idx < 0 || idx > EdgeList->Count())
        idx = EdgeList->Count();
    const int before = EdgeList->Count();
    EdgeList->InsertSta(idx, dSta, {});
    if (EdgeList->Count() == before)
        return r; // outside the list's range: not kept
    if (idx >= EdgeList->Count())
        idx = EdgeList->Count() - 1;
    TAOStaData& d = EdgeList->Data(idx);
    d.FFkEdge = dPnt;
    d.FSlp = dSlp;
    d.FDir = dDir;
    d.SetAttr(r ? 1 : 0);
    return r;
}

bool TAOCalcStd_Rec::GetEdgeAtStaXY(double dSta, double& dd, double& dh, double& dSlp, double& dDir) {
    TPointX p;
    const bool r = GetEdgeAtSta(dSta, p, dSlp, dDir);
    dd = p.dX;
    dh = p.dY;
    return r;
}

bool CalcEdgeAtSta(TTeskRampCacheList* AList, TTeskRampCache* AData, std::int32_t nOfk, std::int32_t nJsf,
                   TAOPtnFkEdgeList* AFkEdge, double ASta, int lr, bool IsHogoInclude, TPointX& dPnt,
                   double& dSlp, double& dDir) {
    bool r = false;
    TTeskSYU* syu = AData ? AData->GetSyuData() : nullptr;
    const int i = AFkEdge ? AFkEdge->FindSta(ASta) : -1;
    if (i >= 0 && syu) {
        TAOPtnFkEdgeData& row = AFkEdge->GetItems(i);
        row.SetCacheList(AList);
        TTeskXYD x{};
        if (orvSyuXYD1(syu, nullptr, ASta, &x) == 0)
            r = row.CalcEdge(AData->CacheID(), lr, ASta, &x, IsHogoInclude, dPnt, dSlp, dDir);
    }
    if (!r) {
        TTeskOFK_BLOCK* ofk = AData ? AData->GetOfkBlock(nOfk) : nullptr;
        TTeskJSF_BLOCK* jsf = AData ? AData->GetJsfBlock(nJsf) : nullptr;
        // One record a thread, reused: a fill clears only what the last fill
        // wrote (a fresh record would clear its 10 kB at every call).
        thread_local TOfkSingleData scratch;
        TOfkSingleData& sec = scratch;
        if (syu)
            MakeOfkSingleData(sec, syu, jsf, ofk, ASta);
        else
            sec = TOfkSingleData{};
        dPnt = TPointX(0, sec.clJH, 0);
        dSlp = 0;
        const int s = lr != 0 ? 1 : 0;
        if (ofk && sec.MST) {
            int c = sec.MST->DATA[s].nl - 1;
            if (!IsHogoInclude)
                while (c >= 0 && (sec.MST->DATA[s].AWRTP[c] == 18 || sec.MST->DATA[s].AWRTP[c] == 64))
                    --c;
            if (c >= 0 && c < kOfkSingleMax) {
                dPnt = TPointX(sec.fuku[s][c] + sec.shift, sec.fukuh[s][c][1], 0);
                dSlp = sec.FukuK[s][c];
            }
        }
    }
    if (lr == 0)
        dSlp = -dSlp;
    return r;
}

// --- nose stations ---

void CollectNoseStaLists(TTeskRampCacheList* ACacheList, std::int32_t cCacheID,
                         const TAOPtnFkEdgeList* AFkEdge, const std::vector<TAOStaList*>& AStaLists,
                         bool bOffset, bool bWidthChange, double dOffset) {
    if (!AFkEdge || !ACacheList)
        return;
    auto add = [&](double s) {
        for (TAOStaList* l : AStaLists)
            if (l)
                l->Add2(s, TStaKinds(1u));
    };
    for (int i = 0; i < AFkEdge->Count(); ++i) {
        const TAOPtnFkEdgeData& row = AFkEdge->GetItems(i);
        const int ci = ACacheList->IndexOfName(row.FileName(), true);
        if (ci < 0)
            continue;
        TTeskRampCache* R = ACacheList->GetItems(ci);
        if (!R || !R->IsNose())
            continue;
        for (int se = 0; se < 2; ++se) {
            if (!IsQualifyingNoseEnd(*R, se, cCacheID))
                continue;
            TCNoseData* N = R->GetCNoseData(se);
            if (!N)
                continue;
            if (N->DAT.dNoseSta[0] > row.Sta2() - 1e-6 || row.Sta1() + 1e-6 > N->DAT.dNoseSta[1])
                continue;
            double off = bOffset ? dOffset : 0;
            double rl = 0, blk = 0;
            if (!N->NoseBlk.GetBlockLen(0, rl, blk))
                blk = 0;
            const double bp = N->NoseOUT.dBpStaC, np = N->NoseOUT.dNpStaC;
            if (bp > np) {
                off = -off;
                blk = -blk;
            }
            if (N->HeiData.Mode == 2) {
                add(N->HeiData.TEP - off);
                add(N->HeiData.TBP);
            } else {
                add(bp - off);
            }
            add(np + off);
            if (std::fabs(blk) > 1e-8)
                add(np + blk);
            if (bWidthChange) {
                TTeskOFK_BLOCK* ofk = R->POfkBlock();
                TTeskSYU* syuR = R->GetSyuData();
                if (ofk && ofk->nn > 0 && syuR && N->SyuC) {
                    const TTeskOFK_DATA_FK& fk = ofk->AREA[0].FK;
                    const double r1 = std::min(N->DAT.dNoseStaR[0], N->DAT.dNoseStaR[1]);
                    const double r2 = std::max(N->DAT.dNoseStaR[0], N->DAT.dNoseStaR[1]);
                    for (int k = 0; k < fk.nn && fk.sta; ++k) {
                        const double ws = fk.sta[k];
                        if (!(ws > r1 && ws < r2))
                            continue;
                        TTeskXYD x{};
                        if (orvSyuXYD1(syuR, nullptr, ws, &x) != 0)
                            continue;
                        double rg[2] = {N->DAT.dNoseSta[0], N->DAT.dNoseSta[1]};
                        double pt[2] = {x.xc, x.yc};
                        const std::uint64_t room =
                            std::max<std::uint64_t>(sorvan::StationRoom(N->SyuC, nullptr, 2), 1);
                        std::vector<double> st(static_cast<std::size_t>(room));
                        std::int32_t n = 0;
                        if (orvGeo1(0, N->SyuC, nullptr, rg, pt, &n, st.data()) != 0)
                            break;
                        for (std::int32_t j = 0; j < n && j < static_cast<std::int32_t>(room); ++j)
                            add(st[static_cast<std::size_t>(j)]);
                    }
                }
            }
            break;
        }
    }
}

void CollectNoseSta(TTeskRampCacheList* ACacheList, std::int32_t cCacheID, const TAOPtnFkEdgeList* AFkEdge,
                    TStaList& AStaList, bool bOffset, bool bWidthChange, double dOffset) {
    TAOStaList tmp;
    CollectNoseStaLists(ACacheList, cCacheID, AFkEdge, {&tmp}, bOffset, bWidthChange, dOffset);
    for (int i = 0; i < tmp.Count(); ++i)
        AStaList.Add(tmp.Sta(i), 0, TStaKinds(1u), 0);
}

namespace {

void CollectNoseStaHook(void* CacheList, int CacheID, void* FkEdge, TStaList& StaList, bool bOffset,
                        bool bWidthChange, double dOffset) {
    CollectNoseSta(static_cast<TTeskRampCacheList*>(CacheList), CacheID,
                   static_cast<const TAOPtnFkEdgeList*>(FkEdge), StaList, bOffset, bWidthChange, dOffset);
}

} // namespace

void InstallCollectNoseSta() {
    SetCollectNoseSta(&CollectNoseStaHook);
}

bool IsSteepSlope(const TPointX& A, const TPointX& B, const TPointX& C, const TPointX& D, double ARatio) {
    auto steep = [&](const TPointX& p, const TPointX& q) {
        const double h = std::hypot(q.dX - p.dX, q.dY - p.dY);
        const double dz = std::fabs(q.dZ - p.dZ);
        return dz > 1e-12 && h / dz < ARatio - 1e-4;
    };
    return steep(A, B) || steep(C, D);
}

} // namespace kel
