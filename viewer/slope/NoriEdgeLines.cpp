/*
 * Reads edge offsets and heights out of slope heads, and gathers converted segments into rows that
 * become offset-line and profile records. GetNoriDHRow, the block names and the row count share
 * one numbering, row = tier * 7 + point. Road-edge lookups go through a per-thread cache pointer
 * that TRoadEdgeCacheScope sets and restores; with no scope alive each lookup builds its offset
 * line afresh. In TNoriEdgeLines the rows are filled first, Close may then add the end points, and
 * MakeHei and MakeJsf copy the rows out unchanged in number and order.
 */
#include "viewer/slope/NoriEdgeLines.h"

#include "core/values/ToleranceMath.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "platform/sys/Codec.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace kel {

namespace {

// The stored count can be negative or differ from the vector's length, which TNoriHead grows in
// steps of 16, so it is clamped before it serves as an index bound.
int TierCount(const TNoriHead& H, int lr) {
    const int n = H.Getdansuu(lr);
    return std::clamp<int>(n, 0, static_cast<int>(H.Getdata2(lr).size()));
}

// In the tier data the Y fields hold offsets and the X fields heights. Index 2 to 6 maps to KY[0]
// to KY[4]; the caller checks the range, as the default branch indexes without a test.
double PointOffset(const TNoriData& d, int Index) {
    switch (Index) {
    case 0:
        return d.noriY;
    case 1:
        return d.kodanY;
    default:
        return d.KY[Index - 2];
    }
}

double PointHeight(const TNoriData& d, int Index) {
    switch (Index) {
    case 0:
        return d.noriX;
    case 1:
        return d.kodanX;
    default:
        return d.KX[Index - 2];
    }
}

} // namespace

double GetNoriDD(const TNoriHead& Head, int Tier, int Index, int lr) {
    lr = lr == 0 ? 0 : 1;
    const int n = TierCount(Head, lr);
    if (n <= 0)
        return Head.GetOD(lr) + Head.Shift();
    const auto& t = Head.Getdata2(lr);
    // This test comes before the one on Index, so a tier outside the range gives the last slope
    // foot even when Index is invalid.
    if (Tier >= n || Tier < 0)
        return t[static_cast<std::size_t>(n - 1)].kodanY + Head.Shift();
    if (Index < 0 || Index > 6)
        throw ENoriDDError();
    return PointOffset(t[static_cast<std::size_t>(Tier)], Index) + Head.Shift();
}

double GetNoriDH(const TNoriHead& Head, int Tier, int Index, int lr, double& Base) {
    lr = lr == 0 ? 0 : 1;
    const int n = TierCount(Head, lr);
    Base = 0;
    if (n <= 0)
        return 0;
    const auto& t = Head.Getdata2(lr);
    Base = t[0].noriX;
    if (Tier >= n || Tier < 0)
        return t[static_cast<std::size_t>(n - 1)].kodanX;
    if (Index < 0 || Index > 6)
        throw ENoriDDError();
    return PointHeight(t[static_cast<std::size_t>(Tier)], Index);
}

double GetNoriDHRow(const TNoriHead& Head, int Row, int lr, double& Base) {
    return GetNoriDH(Head, Row / 7, Row % 7, lr, Base);
}

bool IsZeroNori(const TNoriHead& Head, int lr) {
    lr = lr == 0 ? 0 : 1;
    double h = 0, w = 0;
    const auto& t = Head.Getdata2(lr);
    for (int i = 0; i < TierCount(Head, lr); ++i) {
        h += t[static_cast<std::size_t>(i)].noriH + t[static_cast<std::size_t>(i)].kodanH;
        w += t[static_cast<std::size_t>(i)].noriW + t[static_cast<std::size_t>(i)].kodanW;
    }
    return std::fabs(h) < 1e-5 && std::fabs(w) < 1e-5;
}

bool IsNoriChange(const TNoriHead* Head, const TNoriHead* Other, int lr, bool bZero) {
    if ((lr != 0 && lr != 1) || !Head || !Other)
        return false;
    const int a = Head->GetPata(lr), b = Other->GetPata(lr);
    // Only kinds 0 and 1 are compared. Another kind, such as the 2 that SetNoriMst sets for a
    // negative master index, never counts as a change.
    if ((a != 0 && a != 1) || (b != 0 && b != 1))
        return false;
    if (a != b)
        return true;
    if (bZero)
        return IsZeroNori(*Head, lr) != IsZeroNori(*Other, lr);
    return false;
}

struct TRoadEdgeCacheScope::TCache {
    // A line depends on neither side nor station, so one entry serves all lookups in its area. The
    // keys are addresses: the data behind them has to stay alive and unchanged while the cache
    // lives, or old results are returned.
    std::map<std::tuple<const TTeskSYU*, const TTeskOFK_BLOCK*, int>, std::unique_ptr<THeiData>> Lines;
    // Answers by side and station: offset, height and whether a height was made.
    struct TEdge {
        double OD, OH;
        bool HasOH;
    };
    std::map<std::tuple<const TTeskSYU*, const TTeskJSF_BLOCK*, const TTeskOFK_BLOCK*, int, double>, TEdge>
        Edges;
};

namespace {
thread_local TRoadEdgeCacheScope::TCache* gRoadEdgeCache = nullptr;
} // namespace

// FPrev takes the old pointer before the body replaces it. A nested scope starts with an empty
// cache and does not consult the outer one.
TRoadEdgeCacheScope::TRoadEdgeCacheScope() : FCache(std::make_unique<TCache>()), FPrev(gRoadEdgeCache) {
    gRoadEdgeCache = FCache.get();
}

TRoadEdgeCacheScope::~TRoadEdgeCacheScope() {
    gRoadEdgeCache = FPrev;
}

namespace {
void GetRoadEdgeUncached(int lr, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock,
                         double Sta, double& OH, double& OD, TRoadEdgeCacheScope::TCache* Cache);
} // namespace

void GetRoadEdge(int lr, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, double Sta,
                 double& OH, double& OD) {
    if (!OfkBlock || !Syu)
        return;
    if (gRoadEdgeCache) {
        const auto key =
            std::make_tuple(static_cast<const TTeskSYU*>(Syu), static_cast<const TTeskJSF_BLOCK*>(JsfBlock),
                            static_cast<const TTeskOFK_BLOCK*>(OfkBlock), lr, Sta);
        auto it = gRoadEdgeCache->Edges.find(key);
        if (it == gRoadEdgeCache->Edges.end()) {
            // NaN marks a height that was not written. Without a profile block, or when the height
            // lookup fails, oh stays NaN and the entry records HasOH false, so later hits leave
            // the caller's OH alone too.
            double oh = std::nan(""), od = 0;
            TRoadEdgeCacheScope::TCache* c = gRoadEdgeCache;
            GetRoadEdgeUncached(lr, Syu, JsfBlock, OfkBlock, Sta, oh, od, c);
            it = c->Edges.emplace(key, TRoadEdgeCacheScope::TCache::TEdge{od, oh, !std::isnan(oh)}).first;
        }
        OD = it->second.OD;
        if (it->second.HasOH)
            OH = it->second.OH;
        return;
    }
    GetRoadEdgeUncached(lr, Syu, JsfBlock, OfkBlock, Sta, OH, OD, nullptr);
}

namespace {

void GetRoadEdgeUncached(int lr, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock,
                         double Sta, double& OH, double& OD, TRoadEdgeCacheScope::TCache* Cache) {
    const int na = OfkBlock->nn;
    const double ssta = Syu->ssta, esta = Syu->esta;
    int area = -1;
    if (na == 1) {
        if (CompareValueTol(ssta, Sta, -1) <= 0 && CompareValueTol(Sta, esta, -1) <= 0)
            area = 0;
    } else if (na > 1 && OfkBlock->AREA) {
        // Areas are half-open, except that the last includes its end. With ssta 0, a second area
        // from 50 and esta 100, stations 50 and 100 both fall in area 1. The first area starts at
        // ssta whatever its own sta says.
        for (int i = 0; i < na; ++i) {
            const double from = i == 0 ? ssta : double{OfkBlock->AREA[i].sta};
            const bool lastArea = i == na - 1;
            const double to = lastArea ? esta : double{OfkBlock->AREA[i + 1].sta};
            if (CompareValueTol(from, Sta, -1) <= 0 &&
                (lastArea ? CompareValueTol(Sta, to, -1) <= 0 : CompareValueTol(Sta, to, -1) < 0)) {
                area = i;
                break;
            }
        }
    }
    double s = Sta;
    double off = 0;
    if (area >= 0) {
        std::unique_ptr<THeiData> own;
        THeiData* hei = nullptr;
        if (Cache) {
            auto& slot = Cache->Lines[{Syu, OfkBlock, area}];
            if (!slot)
                slot = MakeHeiDataFromOfk(Syu, OfkBlock, area);
            hei = slot.get();
        } else {
            own = MakeHeiDataFromOfk(Syu, OfkBlock, area);
            hei = own.get();
        }
        const int nb = hei ? hei->BlockCount() : 0;
        if (nb > 0) {
            const TTeskHEI_BLOCK* b0 = hei->GetBlocks(0);
            const double bs = b0->Ssta, be = b0->Esta;
            // The block's range need not cover Sta, so the station is pulled to the nearer end.
            // min and max order the ends because std::clamp needs low <= high.
            s = std::clamp(Sta, std::min(bs, be), std::max(bs, be));
            double v = 0;
            // The right side reads the last block, the left side block 1, or block 0 when it is
            // the only one. The result stays on its own side of offset 0: a right value of -0.3
            // becomes 0. A failed lookup leaves 0.
            if (lr == 1) {
                if (HeiBlockOffsetAt(nullptr, hei->GetBlocks(nb - 1), s, v))
                    off = std::max(0.0, v);
            } else {
                if (HeiBlockOffsetAt(nullptr, hei->GetBlocks(nb > 1 ? 1 : 0), s, v))
                    off = std::min(0.0, v);
            }
        }
    }
    OD = off;
    // The height is taken at the clamped station and the offset just found, so OD has to be set
    // first. A nonzero return leaves OH as it was.
    if (JsfBlock) {
        double hh[2] = {0, 0};
        if (!OfkHeightAtOffset(Syu, JsfBlock, OfkBlock, s, OD, hh))
            OH = hh[0];
    }
}

} // namespace

// Passing the previous result plus one continues the walk. Both range ends are included and
// compared without tolerance; with Sta1 above Sta2 nothing is found.
int NextNoriHeadInRange(const TNorimen& Nori, double Sta1, double Sta2, int Start, bool bStrict) {
    for (int i = std::max(Start, 0); i < Nori.Count(); ++i) {
        const TNoriHead& h = Nori.GetNoriHead(i);
        if (!(bStrict ? h.ValidStaType2() : h.ValidStaType()))
            continue;
        if (Sta1 == Sta2 || (h.sta() >= Sta1 && h.sta() <= Sta2))
            return i;
    }
    return -1;
}

std::string NoriEdgeBlockName(int Tier1, int Line) {
    return (Line == 0 ? std::string("法面") : std::string("小段形状")) + std::to_string(Tier1);
}

std::string NoriKiriMoriName(int StartKind, int EndKind) {
    static const char* kNames[4] = {"切", "盛-切", "切-盛", "盛"};
    return kNames[(StartKind != 0 ? 1 : 0) + 2 * (EndKind != 0 ? 1 : 0)];
}

// --- output

TNoriEdgeLines::TNoriEdgeLines(int MaxTiers, double Sta1, double Sta2, bool WithProfiles)
    : FSta1(Sta1), FSta2(Sta2), FProfiles(WithProfiles) {
    const int rows = MaxTiers > 0 ? 7 * MaxTiers : 1;
    FItems.resize(static_cast<std::size_t>(rows));
    if (FProfiles)
        FPoints.resize(static_cast<std::size_t>(rows));
}

void TNoriEdgeLines::AddItem(int Row, double Sta1, double D1, double Sta2, double D2, int KindP, int KindC,
                             std::uint8_t Code) {
    if (Row < 0 || Row >= Rows())
        return;
    TTeskHEI_DATA it{};
    // Converted once for all calls. The order has to match the index below, where the start kind
    // counts 1 and the end kind 2.
    static const AnsiString kNames[4] = {ToAnsi(NoriKiriMoriName(0, 0)), ToAnsi(NoriKiriMoriName(1, 0)),
                                         ToAnsi(NoriKiriMoriName(0, 1)), ToAnsi(NoriKiriMoriName(1, 1))};
    const AnsiString& nm = kNames[(KindP != 0 ? 1 : 0) + 2 * (KindC != 0 ? 1 : 0)];
    // The zeroed record and the limit of 38 bytes leave byte 38 as a terminator between the name
    // and the code in byte 39.
    std::memcpy(it.comment, nm.c_str(), std::min<std::size_t>(nm.size(), 38));
    it.comment[39] = static_cast<char>(Code);
    it.lsta1 = Sta1;
    it.d1 = D1;
    it.lsta2 = Sta2;
    it.d2 = D2;
    it.mode = D1 != D2 ? 1 : 0;
    FItems[static_cast<std::size_t>(Row)].push_back(it);
}

// Has to run before Close, because a later point would land behind the end point. Vcl lives only
// in the gathered points; MakeJsf writes 0 in its place.
void TNoriEdgeLines::AddPoint(int Row, double Sta, double Hyoko, std::int32_t InpFlg, double Vcl) {
    if (!FProfiles || Row < 0 || Row >= static_cast<int>(FPoints.size()))
        return;
    TTeskJSF_DATA p{};
    p.sta = Sta;
    p.hyoko = Hyoko;
    p.vcl = Vcl;
    p.InpFlg = InpFlg;
    FPoints[static_cast<std::size_t>(Row)].push_back(p);
}

std::unique_ptr<THeiData> TNoriEdgeLines::MakeHei() const {
    auto h = std::make_unique<THeiData>();
    h->SetBlockCount(Rows());
    for (int r = 0; r < Rows(); ++r) {
        h->SetNames(r, NoriEdgeBlockName(r / 7 + 1, r % 7));
        const auto& items = FItems[static_cast<std::size_t>(r)];
        h->SetDataCounts(r, static_cast<std::int32_t>(items.size()));
        TTeskHEI_BLOCK* b = h->GetBlocks(r);
        b->Flg = 0;
        b->Ssta = FSta1;
        b->Esta = FSta2;
        if (!items.empty())
            std::memcpy(static_cast<void*>(b->DATA), items.data(), items.size() * sizeof(TTeskHEI_DATA));
    }
    return h;
}

void TNoriEdgeLines::Close(double Ssta, double Esta) {
    if (!FProfiles || FClosed)
        return;
    // Both heights are read before anything is inserted. A row with heights 5 and 7 becomes 5, 5,
    // 7, 7; an empty row gets two points of height 0.
    for (auto& pts : FPoints) {
        TTeskJSF_DATA a{}, b{};
        a.sta = Ssta;
        a.hyoko = pts.empty() ? 0.0 : double{pts.front().hyoko};
        b.sta = Esta;
        b.hyoko = pts.empty() ? 0.0 : double{pts.back().hyoko};
        pts.insert(pts.begin(), a);
        pts.push_back(b);
    }
    FClosed = true;
}

std::unique_ptr<TJsfData> TNoriEdgeLines::MakeJsf(double Ssta, double Esta) const {
    if (!FProfiles)
        return nullptr;
    // A closed row already has its end points, so Ssta and Esta are not used in this branch.
    if (FClosed) {
        auto j = std::make_unique<TJsfData>();
        const int rows = static_cast<int>(FPoints.size());
        j->SetBlockCount(rows);
        for (int r = 0; r < rows; ++r) {
            const auto& pts = FPoints[static_cast<std::size_t>(r)];
            const int n = static_cast<int>(pts.size());
            j->SetDataCount(r, n);
            TJsfBlock* blk = j->GetData(r);
            if (!blk)
                continue;
            blk->SetTitles(NoriEdgeBlockName(r / 7 + 1, r % 7));
            TTeskJSF_DATA* d = blk->Data();
            for (int i = 0; i < n && i < blk->DataCount(); ++i) {
                d[i] = pts[static_cast<std::size_t>(i)];
                d[i].vcl = d[i].vcr = d[i].slope = 0;
            }
        }
        return j;
    }
    auto j = std::make_unique<TJsfData>();
    const int rows = static_cast<int>(FPoints.size());
    j->SetBlockCount(rows);
    for (int r = 0; r < rows; ++r) {
        const auto& pts = FPoints[static_cast<std::size_t>(r)];
        const int n = static_cast<int>(pts.size()) + 2;
        j->SetDataCount(r, n);
        TJsfBlock* blk = j->GetData(r);
        if (!blk)
            continue;
        blk->SetTitles(NoriEdgeBlockName(r / 7 + 1, r % 7));
        TTeskJSF_DATA* d = blk->Data();
        std::memset(static_cast<void*>(d), 0, sizeof(TTeskJSF_DATA) * static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < pts.size(); ++i) {
            d[i + 1] = pts[i];
            d[i + 1].vcl = 0;
            d[i + 1].vcr = 0;
            d[i + 1].slope = 0;
        }
        // The end points copy their neighbours' heights, so this has to follow the loop that fills
        // d[1] to d[n - 2].
        d[0].sta = Ssta;
        d[0].hyoko = n > 2 ? double{d[1].hyoko} : 0.0;
        d[n - 1].sta = Esta;
        d[n - 1].hyoko = n > 2 ? double{d[n - 2].hyoko} : 0.0;
    }
    return j;
}

} // namespace kel
