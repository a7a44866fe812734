/*
 * Turns the data of one route into clearance envelope stretches. MakeCLM3DList narrows the route's
 * station range to the build's stations, collects the break stations in it and passes the stretch
 * builder a callback into CalcStation. For one station, CalcStation gets the width polylines from
 * the cross-section cache, has CLMSideFromFkList reduce each side of the first one to three key
 * points, and then adds the slopes. All of this reads the references given to Init; the route
 * object owns none of them, so they must outlive its use.
 */
#include "viewer/structures/ClmRoute.h"

#include "alignment/Sorvan.h"
#include "core/values/StaList.h"
#include "engine/section/OfkData.h"
#include "viewer/earthwork/AOOdnFkPoly.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/structures/ClmData.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// A width point in the section plane: its first offset and the lower of its
// two heights.
TPointX SectionPoint(const TAOOdnFkPnt_Rec& p) {
    return {p.dx[0], std::min(p.dy[0], p.dy[1]), 0};
}

// Type 18 is not a lane here, so the test lists its values instead of checking a range.
bool IsLane(std::int32_t t) {
    return t == 16 || t == 17 || t == 19;
}

} // namespace

void TCLMRouteData::Clear() {
    FFileName.clear();
    FSyuData = nullptr;
    FJsfData = nullptr;
    FOfkData = nullptr;
    FCLMData = nullptr;
    FCacheData = nullptr;
    FJsfIdx = FOfkIdx = -1;
    FbNorimenFlg = 0;
}

void TCLMRouteData::Init(const std::string& AFileName, TTeskSYU* ASyuData, TJsfData* AJsfData,
                         TOfkData* AOfkData, TCLMData* ACLMData, TTeskOdnNrCache* ACacheData, int AJsfIdx,
                         int AOfkIdx, int ANorimenFlg) {
    Clear();
    FFileName = AFileName;
    FSyuData = ASyuData;
    FJsfData = AJsfData;
    FOfkData = AOfkData;
    FCLMData = ACLMData;
    FCacheData = ACacheData;
    FJsfIdx = AJsfIdx;
    FOfkIdx = AOfkIdx;
    FbNorimenFlg = ANorimenFlg;
}

TTeskOFK_BLOCK* TCLMRouteData::OfkBlock() const {
    // After Clear the index is -1, so the result is null; the callers then work without width
    // areas and with zero cross slopes.
    if (!FOfkData || FOfkIdx < 0 || FOfkIdx >= FOfkData->BlockCount())
        return nullptr;
    return FOfkData->GetBlock(FOfkIdx);
}

bool TCLMRouteData::GetRangeSta(double& dSta1, double& dSta2) const {
    const int kind = bNorimenFlg();
    // With kind 1 or 2 the cache's answer is final: if it returns false, the alignment's range is
    // not tried instead.
    if ((kind == 1 || kind == 2) && FCacheData)
        return FCacheData->GetSyuSta(dSta1, dSta2);
    if (!FSyuData)
        return false;
    dSta1 = FSyuData->ssta;
    dSta2 = FSyuData->esta;
    return true;
}

std::vector<double> TCLMRouteData::MakeCLMDivSta(double First, double Last) const {
    std::vector<double> s;
    // Starts at 1 because the start of the first area separates no two areas.
    if (const TTeskOFK_BLOCK* b = OfkBlock())
        for (int i = 1; i < b->nn; ++i) {
            const double sta = b->AREA[i].sta; // a packed record: copied, not bound
            s.push_back(sta);
        }
    if (FCacheData) {
        // Must run before the attribute lists of either side are read below. With an owner of
        // another type the cast gives null and the lists are read as they stand.
        if (auto* list = dynamic_cast<TTeskRampCacheList*>(FCacheData->Owner()))
            list->updateRampAttr();
        for (int lr = 0; lr < 2; ++lr) {
            const TTeskRampAttrList& a = FCacheData->GetAttrList(lr);
            for (int i = 0; i < a.Count(); ++i) {
                const TTeskRampAttrData& d = *a.Items(i);
                s.insert(s.end(), {d.CSta1(), d.CSta2(), d.NpSta(), d.TpSta()});
                if (d.IsOre())
                    s.push_back(d.COreSta());
            }
        }
    }
    // The stations come in unsorted, and some may repeat or lie outside the range, so the
    // collected vector is not usable before this call.
    return CopyStaRange(s, First, Last);
}

void CLMSideFromFkList(TAOOdnFkPolyLine& Line, int lr, TCLMSide& Side) {
    Side = TCLMSide{};
    const TAOOdnFkPntList& pts = Line.GetFkList(lr);
    const int n = static_cast<int>(pts.size());
    int m = -1, l = -1, r = -1;
    for (int i = 0; i < n; ++i) {
        const TAOOdnFkPnt_Rec& p = *pts[static_cast<std::size_t>(i)];
        if (m < 0 && p.nAttr == 0 && p.nType == 1)
            m = i;
        if (l < 0 && IsLane(p.nType))
            l = i;
        if (r < 0 && p.nType == 32)
            r = i;
    }
    Side.Median = m >= 0;
    // With a median the carriageway run stops there; otherwise it goes on to the innermost list
    // point and then the centre point.
    const int last = Side.Median ? m : n - 1;
    const TPointX fc = Line.GetFCPnt();
    std::vector<TPointX> sha, ro;
    if (l >= 0) {
        for (int i = l; i <= last; ++i)
            sha.push_back(SectionPoint(*pts[static_cast<std::size_t>(i)]));
        if (!Side.Median)
            sha.push_back(fc);
    }
    if (r >= 0) {
        // The shoulder run includes the first lane point, so both runs share it. Without lanes it
        // reaches the inner end itself and takes over the centre point.
        const int to = l >= 0 ? l : last;
        for (int i = r; i <= to; ++i)
            ro.push_back(SectionPoint(*pts[static_cast<std::size_t>(i)]));
        if (!Side.Median && l < 0)
            ro.push_back(fc);
    }
    // The runs were collected from the outside in, while the key points are read from the centre
    // outward.
    std::reverse(sha.begin(), sha.end());
    std::reverse(ro.begin(), ro.end());
    std::vector<TPointX> fk = sha;
    fk.insert(fk.end(), ro.begin(), ro.end());
    TPointX brk{};
    // The search starts at the outer edge, so the outermost break point wins.
    for (const TAOOdnFkPnt_Rec* p : pts)
        if (p->GetIsOre()) {
            Side.Breaking = true;
            brk = SectionPoint(*p);
            break;
        }
    Side.HasSha = !sha.empty();
    Side.HasFk = !fk.empty();
    if (Side.HasFk) {
        // For example, with types 32, 16, 16 from the outside in and no median or break, fk is
        // centre, point 2, point 1, point 1, point 0. R[0] is then the centre, R[1] point 1, the
        // carriageway edge, and R[2] point 0. Without carriageway points or a break, R[1] falls
        // back to the inner end.
        Side.R[0] = fk.front();
        Side.R[2] = fk.back();
        Side.R[1] = Side.Breaking ? brk : Side.HasSha ? sha.back() : fk.front();
    }
}

bool TCLMRouteData::CalcStation(double Sta, TCLMStation& St) const {
    St = TCLMStation{};
    if (!FCacheData || !FSyuData)
        return false;
    TAOCalcFk_Rec rec;
    rec.SetAraCache3D(dynamic_cast<TTeskRampCacheList*>(FCacheData->Owner()), FCacheData, true);
    TAOOdnFkPolyLineList lines;
    lines.CalcOdnPoly(rec, Sta);
    if (lines.Count() == 0)
        return false;
    TAOOdnFkPolyLine& line = *lines.GetItems(0);
    TTeskXYD x{};
    orvSyuXYD1(FSyuData, nullptr, Sta, &x);
    St.X = x.xc;
    St.Y = x.yc;
    St.Dir = x.sc;
    // The area of the last own point, the left side first, each outward in.
    for (int lr = 0; lr < 2; ++lr)
        for (const TAOOdnFkPnt_Rec* p : line.GetFkList(lr))
            if (p->nAttr == 0)
                St.Area = p->nArea;
    // Stays zero when there is no width block, which makes both sides level.
    double k[6] = {0, 0, 0, 0, 0, 0};
    if (TTeskOFK_BLOCK* b = OfkBlock())
        orvSyuXYD4(FSyuData, b, Sta, k);
    for (int lr = 0; lr < 2; ++lr) {
        TCLMSide& s = St.Surface.Side[static_cast<std::size_t>(lr)];
        CLMSideFromFkList(line, lr, s);
        // Positive where the surface rises away from the centre line.
        s.SlopeS = s.SlopeR = lr == 0 ? -k[2] : k[3];
        // The shoulder beyond a break: from the break to the outer edge.
        const double dx = std::fabs(s.R[2].dX - s.R[1].dX);
        // The absolute distance gives both sides the same sign rule: a break at offset 5, height
        // 10.00 and an outer edge at 7, 9.92 give -0.08 * 100 / 2 = -4 percent, falling outward.
        // If the two points share an offset, the carriageway slope is kept, which also avoids a
        // division by zero.
        if (s.Breaking && s.HasFk && dx > 0)
            s.SlopeR = (s.R[2].dY - s.R[1].dY) * 100 / dx;
    }
    return true;
}

void MakeCLM3DList(const TStaList& StaList, const TCLMRouteData& Route, TCLM3DList& List) {
    List.Clear();
    const TCLMData* data = Route.CLMData();
    double s1 = 0, s2 = 0;
    if (!data || data->DIMList().Count() == 0 || !Route.GetRangeSta(s1, s2))
        return;
    std::vector<double> stations;
    stations.reserve(static_cast<std::size_t>(StaList.Count()));
    for (int i = 0; i < StaList.Count(); ++i)
        stations.push_back(StaList[i]);
    // Taking the first and last entries as limits relies on an ascending list. An empty list
    // leaves the route's range as it is.
    if (!stations.empty()) {
        s1 = std::max(s1, stations.front());
        s2 = std::min(s2, stations.back());
    }
    // The ranges do not meet: a route over 0 to 500 and a list over 600 to 700 give s1 = 600 and
    // s2 = 500, and List stays empty.
    if (s1 > s2)
        return;
    const std::vector<double> breaks = Route.MakeCLMDivSta(s1, s2);
    // Holds Route by reference, so the callback must not be used after Route is gone.
    const TCLMStationProc proc = [&Route](double sta, TCLMStation& st) { return Route.CalcStation(sta, st); };
    MakeCLM3DList(stations, breaks, *data, proc, List);
}

} // namespace kel
