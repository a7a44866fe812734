#include "viewer/structures/CstRoute.h"

#include "alignment/Sorvan.h"
#include "core/values/StaText.h"
#include "engine/rail/RailList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JbdData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkData.h"
#include "platform/mathul/Mathul.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AOOdnCalc.h"
#include "viewer/earthwork/AOOdnFkPoly.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/structures/CesData.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kel {

namespace {

constexpr double kMinSkew = 2.777777777777778e-6;
constexpr double k40Deg = 0.6981317007977318;
constexpr std::size_t kMaxCross = 1000;
constexpr std::size_t kMaxShiftedKeys = 32;

// The nearest crossing taken so far.
struct TNearest {
    bool taken = false;
    double dist = 0;
    TTeskXYD xyd{};
};

std::vector<double> Crossings(TTeskSYU* syu, TTeskHEI_BLOCK* blk, double range[2], double shape[3],
                              bool arc) {
    const std::uint64_t room =
        std::min<std::uint64_t>(std::max<std::uint64_t>(sorvan::StationRoom(syu, blk, 6), 1), 6 * kMaxCross);
    std::vector<double> st(static_cast<std::size_t>(room));
    std::int32_t n = static_cast<std::int32_t>(room);
    const std::int32_t r = arc ? orvSyuArc(syu, blk, range, shape, &n, st.data())
                               : orvSyuLine(syu, blk, range, shape, &n, st.data());
    if (r != 0)
        return {};
    st.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(room))));
    if (st.size() > kMaxCross)
        st.resize(kMaxCross);
    return st;
}

void TakeNearest(TTeskSYU* syu, TTeskHEI_BLOCK* blk, const std::vector<double>& st, double s0,
                 TNearest& best) {
    for (double s : st) {
        const double d = std::fabs(s - s0);
        if (best.taken && !(d < best.dist))
            continue;
        TTeskXYD x{};
        if (orvSyuXYD1(syu, blk, s, &x) != 0)
            continue;
        best.taken = true;
        best.dist = d;
        best.xyd = x;
    }
}

// Crossings of a straight line with an edge line around s0, the window at
// least +-10 m and as wide as the line's offset over tan 40 degrees,
// clamped to the alignment.
void SearchLine(TTeskSYU* syu, THeiData& L, int blk, double s0, double line[3], TNearest& best) {
    int hit = 0;
    double d = 0;
    if (!L.CalcHanareEx(blk, s0, hit, d))
        d = 0;
    const double R = std::max(std::fabs(d / std::tan(k40Deg)), 10.0);
    double range[2] = {std::max(s0 - R, syu->ssta), std::min(s0 + R, syu->esta)};
    TakeNearest(syu, L.GetBlocks(blk), Crossings(syu, L.GetBlocks(blk), range, line, false), s0, best);
}

int EdgeIndex(THeiData& L, int lr) {
    return lr == 0 ? 0 : L.BlockCount() - 1;
}

} // namespace

TCSTRouteData::TCSTRouteData() {
    Clear();
}

TCSTRouteData::~TCSTRouteData() = default;

void TCSTRouteData::Clear() {
    FFileName.clear();
    FSyuData = nullptr;
    FJsfData = nullptr;
    FOfkData = nullptr;
    FRailList = nullptr;
    FJbdData = nullptr;
    FCacheData = nullptr;
    FCESData = nullptr;
    FICESData.reset();
    FJsfIdx = FOfkIdx = FRailIdx = -1;
    FIsHogoInclude = true;
    FbNorimenFlg = 0;
    FBase.reset();
    FShifted.clear();
}

void TCSTRouteData::Init(const std::string& AFileName, TTeskSYU* ASyuData, TJsfData* AJsfData,
                         TOfkData* AOfkData, const TRailList* ARailList, TCESData* ACESData, int AJsfIdx,
                         int AOfkIdx, int ARailIdx, bool AHogoInclude, int ANorimenFlg) {
    Clear();
    FFileName = AFileName;
    FSyuData = ASyuData;
    FJsfData = AJsfData;
    FOfkData = AOfkData;
    FRailList = ARailList;
    FJsfIdx = AJsfIdx;
    FOfkIdx = AOfkIdx;
    FRailIdx = ARailIdx;
    FIsHogoInclude = AHogoInclude;
    FbNorimenFlg = ANorimenFlg;
    if (ACESData) {
        FCESData = ACESData;
    } else {
        FICESData = std::make_unique<TCESData>();
        FICESData->InitAutoData();
        FCESData = FICESData.get();
    }
}

bool TCSTRouteData::IsHogoInclude() const {
    if (!IsRail() && FbNorimenFlg == 1 && FCacheData)
        if (auto* model = static_cast<TOrvODNNRData*>(FCacheData->GetOdnNrData()))
            return model->Config().IsHogoInclude();
    return FIsHogoInclude;
}

bool TCSTRouteData::CalcFkEdge(int lr, double dSta, double& dd, double& dh) {
    if ((FbNorimenFlg != 1 && FbNorimenFlg != 2) || !FCacheData)
        return false;
    auto* list = dynamic_cast<TTeskRampCacheList*>(FCacheData->Owner());
    auto* model = static_cast<TOrvODNNRData*>(FCacheData->GetOdnNrData());
    // Kind 1 measures from the earthwork model's slope head of the side;
    // without a model there is no head to measure from.
    if (FbNorimenFlg == 1 && !model)
        return false;
    TAOCalcStd_Rec rec;
    rec.Init();
    rec.SetAraCache(list, FCacheData, IsHogoInclude(), -1, -1);
    if (FbNorimenFlg == 1) {
        TAONrHead& head = model->GetItems(lr & 1);
        rec.SetHeadData(&head.FkEdge(), &head.EdgeList(), lr & 1);
    } else {
        rec.SetHeadData3D(lr & 1);
    }
    double slp = 0, dir = 0;
    bool ok = false;
    try {
        ok = rec.GetEdgeAtStaXY(dSta, dd, dh, slp, dir);
    } catch (...) {
        rec.Clear();
        throw;
    }
    rec.Clear();
    return ok;
}

bool TCSTRouteData::CalcFkLowest(int lr, double dSta, double& dh) {
    if ((FbNorimenFlg != 1 && FbNorimenFlg != 2) || !FCacheData)
        return false;
    auto* list = dynamic_cast<TTeskRampCacheList*>(FCacheData->Owner());
    auto* model = static_cast<TOrvODNNRData*>(FCacheData->GetOdnNrData());
    if (FbNorimenFlg == 1 && !model)
        return false;
    TAOCalcFk_Rec rec;
    if (FbNorimenFlg == 1)
        rec.SetAraCache(list, FCacheData, *model);
    else
        rec.SetAraCache3D(list, FCacheData, IsHogoInclude());
    TAOOdnFkPolyLineList lines;
    lines.CalcOdnPoly(rec, dSta);
    bool found = false;
    double low = 0;
    for (int i = 0; i < lines.Count(); ++i)
        for (const TAOOdnFkPnt_Rec* p : lines.GetItems(i)->GetFkList(lr & 1))
            for (double y : p->dy)
                if (!found || y < low) {
                    low = y;
                    found = true;
                }
    if (found)
        dh = low;
    return found;
}

bool TCSTRouteData::CalcMinDy(int /*lr*/, double dSta, double& /*dd*/, double& dh) {
    if (!FCacheData)
        return false;
    auto* list = dynamic_cast<TTeskOdnNrCacheList*>(FCacheData->Owner());
    if (!list)
        return false;
    TAOOdnCalc calc(list, false, IsHogoInclude());
    calc.SetAddHalfMode(ahmCLOnly);
    calc.SetIsSimpliMode(true);
    calc.AddCalcID(FCacheData->CacheID(), false);
    calc.BeginCalc();
    try {
        calc.CalcOdn(*FCacheData, dSta);
    } catch (...) {
        calc.EndCalc();
        throw;
    }
    const bool have = calc.Count() > 0 && calc.Items(0).Count() > 0;
    if (have)
        dh = calc.Items(0).GetOdnLineItems(0).FkPoly().GetMindY();
    calc.EndCalc();
    return have;
}

double TCSTRouteData::SupportFoot(double ASta, double AFoot) const {
    if (FJbdData && FJbdData->Count() > 0)
        return std::min(AFoot, FJbdData->mjwKeisan(ASta)) - 3;
    return AFoot - 10;
}

bool TCSTRouteData::IsRail() const {
    return FRailList && FRailList->Count() > 0 && FRailIdx >= 0;
}

TTeskOFK_BLOCK* TCSTRouteData::OfkBlock() const {
    if (!FOfkData || FOfkIdx < 0 || FOfkIdx >= FOfkData->BlockCount())
        return nullptr;
    return FOfkData->GetBlock(FOfkIdx);
}

TTeskJSF_BLOCK* TCSTRouteData::JsfBlock() const {
    if (!FJsfData || FJsfIdx < 0 || FJsfIdx >= FJsfData->BlockCount())
        return nullptr;
    TJsfBlock* b = FJsfData->GetData(FJsfIdx);
    return b ? b->Memory() : nullptr;
}

const THeiList& TCSTRouteData::BaseLines() const {
    if (!FBase) {
        FBase = std::make_unique<THeiList>();
        MakeOfkHeiList(FSyuData, OfkBlock(), *FBase);
    }
    return *FBase;
}

const THeiList& TCSTRouteData::ShiftedLines(int lr, double ADist) const {
    const auto key = std::make_pair(lr & 1, ADist);
    auto it = FShifted.find(key);
    if (it != FShifted.end())
        return *it->second;
    if (FShifted.size() >= kMaxShiftedKeys)
        FShifted.clear();
    auto l = std::make_unique<THeiList>();
    MakeHeiList(lr, ADist, *l);
    return *FShifted.emplace(key, std::move(l)).first->second;
}

void TCSTRouteData::MakeHeiList(int lr, double ADist, THeiList& AHeiList) const {
    AHeiList.Clear();
    const THeiList& base = BaseLines();
    for (int a = 0; a < base.Count(); ++a) {
        auto h = std::make_unique<THeiData>();
        h->Assign(base.GetHeiData(a));
        if (h->BlockCount() > 0)
            h->Shift(lr == 0 ? 0 : h->BlockCount() - 1, lr == 0 ? -ADist : ADist);
        AHeiList.Add(std::move(h));
    }
}

bool TCSTRouteData::SyuXyd(double ASta, TTeskXYD& AXyd) {
    if (!FSyuData)
        return false;
    TTeskXYD x{};
    if (orvSyuXYD1(FSyuData, nullptr, ASta, &x) != 0)
        return false;
    AXyd = x;
    return true;
}

int TCSTRouteData::CalcDirFkSta(double dSta, double dDir, double ASta[2]) {
    ASta[0] = ASta[1] = dSta;
    if (std::fabs(nubNormShiftRadd(dDir)) <= kMinSkew)
        return 1;
    TTeskXYD c{};
    if (!SyuXyd(dSta, c) || !OfkBlock())
        return 2;
    const THeiList& lines = BaseLines();
    double line[3] = {c.xc, c.yc, c.sc + dDir + std::numbers::pi / 2};
    bool found[2] = {false, false};
    for (int lr = 0; lr < 2; ++lr) {
        TNearest best;
        for (int a = 0; a < lines.Count(); ++a) {
            THeiData& L = lines.GetHeiData(a);
            if (L.BlockCount() <= 0)
                continue;
            SearchLine(FSyuData, L, EdgeIndex(L, lr), dSta, line, best);
        }
        if (best.taken) {
            double s = best.xyd.sta;
            RoundDecimal(s, 6, 17);
            ASta[lr] = s;
            found[lr] = true;
        }
    }
    return found[0] && found[1] ? 0 : 3;
}

bool TCSTRouteData::CalcFkXyd(int lr, const TTeskXYD& dXyd, double AShift, double ADist, TTeskXYD& AXyd) {
    if (!FSyuData)
        return false;
    const THeiList& lines = ShiftedLines(lr, ADist);
    double line[3] = {dXyd.xc, dXyd.yc, dXyd.sc + AShift + std::numbers::pi / 2};
    TNearest best;
    for (int a = 0; a < lines.Count(); ++a) {
        THeiData& L = lines.GetHeiData(a);
        if (L.BlockCount() > 0)
            SearchLine(FSyuData, L, EdgeIndex(L, lr), dXyd.sta, line, best);
    }
    if (!best.taken)
        return false;
    AXyd = best.xyd;
    return true;
}

bool TCSTRouteData::CalcCordXyd(int LR, double AX, double AY, double ASta, double ADist, double ALen,
                                TTeskXYD& AXyd) {
    if (!FSyuData)
        return false;
    const double t = ASta + ALen, r = std::fabs(ALen);
    const THeiList& lines = ShiftedLines(LR, ADist);
    double circle[3] = {AX, AY, r};
    TNearest best;
    for (int a = 0; a < lines.Count(); ++a) {
        THeiData& L = lines.GetHeiData(a);
        if (L.BlockCount() <= 0)
            continue;
        TTeskHEI_BLOCK* blk = L.GetBlocks(EdgeIndex(L, LR));
        double range[2] = {t - r, t + r};
        TakeNearest(FSyuData, blk, Crossings(FSyuData, blk, range, circle, true), t, best);
    }
    if (!best.taken)
        return false;
    AXyd = best.xyd;
    return true;
}

bool TCSTRouteData::NrKdnPoly(double ASta, TMakePolyline& APoly) const {
    return FCalcNrKdnPoly ? FCalcNrKdnPoly(ASta, APoly) : false;
}

} // namespace kel
