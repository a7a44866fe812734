// Selected blocks, slope-edge tables and the slope mode of a route.
#include "viewer/roadmodel/RouteBlocks.h"
#include "viewer/roadmodel/RDRouteData.h"

#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

class TTestRoute : public TRDRouteData {
public:
    TACOperation Op = TACOperation::acoNone;
    TACOperation GetACOperation() const override { return Op; }
    void SetKiri(int lr, std::unique_ptr<THeiData> h, std::unique_ptr<TJsfData> j) {
        FNoriHei_Kiri[lr] = std::move(h);
        FNoriJsf_Kiri[lr] = std::move(j);
    }
    void SetMori(int lr, std::unique_ptr<THeiData> h, std::unique_ptr<TJsfData> j) {
        FNoriHei_Mori[lr] = std::move(h);
        FNoriJsf_Mori[lr] = std::move(j);
    }
    void SetOfkIdx(int i) { FOfkIdx = i; }
};

void SetAreas(TOfkData& d, int blocks, const char* prefix) {
    d.SetBlockCount(blocks);
    for (int b = 0; b < blocks; ++b) {
        d.SetAreaCounts(b, 2);
        for (int a = 0; a < 2; ++a)
            std::snprintf(d.GetBlocks(b)->AREA[a].Comment, 40, "%s%d.%d", prefix, b, a);
    }
}

TEST(RouteBlocks, CurrentWidthBlockFollowsTheNoseAdjustedSwitchAndIndex) {
    TTestRoute r;
    EXPECT_EQ(r.CurOfkBlock(), nullptr);
    EXPECT_EQ(r.CurOfkYoyuuBlock(), nullptr);
    SetAreas(r.Ofk(), 2, "W");
    SetAreas(r.OfkYoyuu(), 2, "Y");
    r.InitOffsetOfk();
    EXPECT_FALSE(r.IsAdjustNoseBlkOffset());
    ASSERT_EQ(r.OfkOffset().BlockCount(), 2);
    // The copies are independent: renaming the adjusted copy leaves the widths.
    std::strcpy(r.OfkOffset().GetBlocks(1)->AREA[0].Comment, "N1.0");
    std::strcpy(r.OfkOffsetYoyuu().GetBlocks(1)->AREA[0].Comment, "M1.0");

    r.SetOfkIdx(1);
    EXPECT_EQ(r.CurOfkBlock(), r.Ofk().GetBlocks(1));
    EXPECT_EQ(r.CurOfkYoyuuBlock(), r.OfkYoyuu().GetBlocks(1));
    EXPECT_EQ(r.GetAreaName(0), "W1.0");
    r.SetIsAdjustNoseBlkOffset(true);
    EXPECT_EQ(r.CurOfkBlock(), r.OfkOffset().GetBlocks(1));
    EXPECT_EQ(r.CurOfkYoyuuBlock(), r.OfkOffsetYoyuu().GetBlocks(1));
    EXPECT_EQ(r.GetAreaName(0), "N1.0");
    EXPECT_EQ(r.GetAreaName(1), "W1.1");
    EXPECT_EQ(r.GetAreaName(2), "");
    r.InitOffsetOfk();
    EXPECT_FALSE(r.IsAdjustNoseBlkOffset());
    EXPECT_EQ(r.GetAreaName(0), "W1.0");

    for (int bad : {-1, 2}) {
        r.SetOfkIdx(bad);
        EXPECT_EQ(r.CurOfkBlock(), nullptr) << bad;
        EXPECT_EQ(r.CurOfkYoyuuBlock(), nullptr) << bad;
        EXPECT_EQ(r.CurFukuData(), nullptr) << bad;
        EXPECT_EQ(r.GetAreaName(0), "") << bad;
    }
}

TEST(RouteBlocks, AreaNameOfAFullFortyCharacterCommentStopsAtItsEnd) {
    TTestRoute r;
    r.Ofk().SetBlockCount(1);
    r.Ofk().SetAreaCounts(0, 1);
    std::memset(r.Ofk().GetBlocks(0)->AREA[0].Comment, 'A', 40);
    EXPECT_EQ(r.GetAreaName(0), std::string(40, 'A'));
}

TEST(RouteBlocks, AreaNamesAreStoredInTheCodePageAndReadAsUtf8) {
    TTestRoute r;
    r.Ofk().SetBlockCount(1);
    r.Ofk().SetAreaCounts(0, 1);
    // "右折" in code page 932: 89 45 90 DC.
    std::strcpy(r.Ofk().GetBlocks(0)->AREA[0].Comment, "\x89\x45\x90\xDC");
    EXPECT_EQ(r.GetAreaName(0), "右折");
}

TEST(RouteBlocks, ProfileAndCompositionBlocksInsideTheirLists) {
    TTestRoute r;
    EXPECT_EQ(r.CurJsfBlock(), nullptr);
    r.Jsf().SetBlockCount(2);
    r.SetJsfIdx(1);
    EXPECT_EQ(r.CurJsfBlock(), r.Jsf().Block() + 1);
    r.SetJsfIdx(2);
    EXPECT_EQ(r.CurJsfBlock(), nullptr);
    r.SetJsfIdx(-1);
    EXPECT_EQ(r.CurJsfBlock(), nullptr);

    r.FukuData().Add();
    r.FukuData().Add();
    r.SetOfkIdx(1);
    EXPECT_EQ(r.CurFukuData(), &r.FukuData().GetItems(1));
}

TEST(RouteBlocks, WidthLineIndexesOfACompositionWithTwoLeftLines) {
    TTestRoute r;
    r.FukuData().Add();
    TFukuBlock& b = r.FukuData().GetItems(0);
    b.Add();
    b.GetItems(0).SetLnn(2);
    const int expect[] = {1, 2, 0, 3};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.FukuIdxToOfkIdx(0, 0, k), expect[k]) << k;
    // A list that is not there has no left lines.
    EXPECT_EQ(r.FukuIdxToOfkIdx(0, 1, 0), 0);
    EXPECT_EQ(r.FukuIdxToOfkIdx(3, 0, 1), 1);
}

TEST(RouteBlocks, GenLimitAndIndexesAndClear) {
    TTestRoute r;
    r.SetGenLimit(1, 12.5);
    EXPECT_EQ(r.GetGenLimit(0), 40.0);
    EXPECT_EQ(r.GetGenLimit(1), 12.5);
    EXPECT_THROW(r.GetGenLimit(2), EListError);
    EXPECT_THROW(r.SetGenLimit(-1, 1.0), EListError);
    r.SetRailIdx(3);
    r.SetJsfIdx(2);
    r.SetOfkIdx(1);
    r.Ofk().SetBlockCount(2);
    r.Jsf().SetBlockCount(1);
    r.SetKiri(0, std::make_unique<THeiData>(), nullptr);
    r.Clear();
    EXPECT_EQ(r.RailIdx(), 0);
    EXPECT_EQ(r.JsfIdx(), 0);
    EXPECT_EQ(r.OfkIdx(), 0);
    EXPECT_EQ(r.Ofk().BlockCount(), 0);
    EXPECT_EQ(r.Jsf().BlockCount(), 0);
    EXPECT_EQ(r.GetNoriHei_Kiri(0), nullptr);
    EXPECT_EQ(r.GetGenLimit(1), 12.5); // settings stay
}

std::unique_ptr<THeiData> Hei(int blocks, int points, double d = 0) {
    auto h = std::make_unique<THeiData>();
    h->SetBlockCount(blocks);
    if (blocks > 0) {
        h->SetDataCounts(0, points);
        if (points > 0)
            h->GetBlocks(0)->DATA[0].d1 = d;
    }
    return h;
}

std::unique_ptr<TJsfData> Jsf(int blocks, int points) {
    auto j = std::make_unique<TJsfData>();
    j->SetBlockCount(blocks);
    if (blocks > 0 && points > 0) // a new block has no points; the editor keeps at least two
        j->SetDataCount(0, points);
    return j;
}

TEST(NoriEdge, ValidityNeedsABlockWithAPointOnBothSides) {
    struct Case {
        int hb, hp, jb, jp;
        bool hasH, hasJ;
        bool vh, vj;
    } cases[] = {
        {0, 0, 0, 0, false, false, false, false}, // nothing set
        {0, 0, 0, 0, true, true, false, false},   // no blocks
        {1, 0, 1, 0, true, true, false, false},   // a block without points
        {1, 1, 1, 0, true, true, true, false},    // only the offset lines
        {1, 0, 1, 1, true, true, false, true},    // only the profile
        {2, 3, 1, 2, true, true, true, true},
    };
    for (const Case& c : cases) {
        auto h = Hei(c.hb, c.hp);
        auto j = Jsf(c.jb, c.jp);
        TRDNoriEdgeItem it;
        it.SetData(c.hasH ? h.get() : nullptr, c.hasJ ? j.get() : nullptr);
        EXPECT_EQ(it.IsValidHei(), c.vh);
        EXPECT_EQ(it.IsValidJsf(), c.vj);
        EXPECT_EQ(it.IsValid(), c.vh && c.vj);
        THeiData dh;
        EXPECT_EQ(it.GetData(&dh, nullptr), c.vh && c.vj);
        EXPECT_EQ(dh.BlockCount(), c.vh && c.vj ? c.hb : 0);
    }
}

TEST(NoriEdge, GetDataCopiesIntoEitherTarget) {
    auto h = Hei(1, 2, 7.5);
    auto j = Jsf(1, 3);
    TRDNoriEdgeItem it;
    it.SetData(h.get(), j.get());
    THeiData dh;
    TJsfData dj;
    ASSERT_TRUE(it.GetData(&dh, &dj));
    EXPECT_EQ(dh.GetDataCounts(0), 2);
    double d1 = dh.GetBlocks(0)->DATA[0].d1;
    EXPECT_EQ(d1, 7.5);
    EXPECT_EQ(dj.GetDataCount(0), 3);
    h->GetBlocks(0)->DATA[0].d1 = 1.0; // a copy, not a reference
    d1 = dh.GetBlocks(0)->DATA[0].d1;
    EXPECT_EQ(d1, 7.5);
    EXPECT_TRUE(it.GetData(nullptr, &dj));
    EXPECT_TRUE(it.GetData(nullptr, nullptr));
}

TEST(NoriEdge, TableTakesTheRoutesCutAndFillEdgesBySide) {
    TTestRoute r;
    r.SetKiri(0, Hei(1, 1), Jsf(1, 1));
    r.SetKiri(1, Hei(1, 1), Jsf(1, 1));
    r.SetMori(0, Hei(1, 1), Jsf(1, 1));
    TRDNoriEdgeTbl t;
    r.FillNoriEdgeTbl(t);
    for (int lr = 0; lr < 2; ++lr) {
        EXPECT_EQ(t.GetItems(0, lr).Hei(), r.GetNoriHei_Kiri(lr));
        EXPECT_EQ(t.GetItems(0, lr).Jsf(), r.GetNoriJsf_Kiri(lr));
        EXPECT_EQ(t.GetItems(1, lr).Hei(), r.GetNoriHei_Mori(lr));
        EXPECT_EQ(t.GetItems(1, lr).Jsf(), r.GetNoriJsf_Mori(lr));
    }
    EXPECT_TRUE(t.GetItems(1, 0).IsValid());
    EXPECT_FALSE(t.GetItems(1, 1).IsValid()); // the right fill edge was never built
    EXPECT_THROW(t.GetItems(2, 0), EListError);
    EXPECT_THROW(t.GetItems(0, -1), EListError);
    EXPECT_THROW(r.GetNoriEdge(2), EListError);
}

class TFakeEarthwork : public IRDEarthworkSettings {
public:
    bool Include = true;
    bool IsHogoInclude(const TRDRouteData&) override { return Include; }
};

TEST(SlopeMode, ModeGenSwitchAndProtectionByOperation) {
    struct Case {
        TACOperation op;
        const char* pln;
        TAONoriMode mode;
        int idx;
    } cases[] = {
        {TACOperation::acoNone, "", TAONoriMode::onmNori, 0},
        {TACOperation::acoNormal, "p", TAONoriMode::onmNori, 0},
        {TACOperation::acoPlan, "", TAONoriMode::onmNori, 0},
        {TACOperation::acoPlan, "p", TAONoriMode::onmOdnNr, 1},
        {TACOperation::acoPlan3D, "", TAONoriMode::onmPlan3D, 2},
    };
    TFakeEarthwork ew;
    TRDRouteServices sv;
    sv.Earthwork = &ew;
    for (const Case& c : cases) {
        TTestRoute r;
        r.Op = c.op;
        r.SetPlnName(c.pln);
        EXPECT_EQ(r.NoriMode(), c.mode);
        EXPECT_EQ(r.NoriModeIdx(), c.idx);
        for (bool stored : {false, true}) {
            r.FPlotGen = stored;
            EXPECT_EQ(r.PlotGen(), c.mode == TAONoriMode::onmNori && stored);
        }
        EXPECT_FALSE(r.IsHogoExclude()); // no settings: protection included
        r.SetServices(&sv);
        ew.Include = false;
        EXPECT_EQ(r.IsHogoExclude(), c.mode == TAONoriMode::onmOdnNr);
        ew.Include = true;
        EXPECT_FALSE(r.IsHogoExclude());
        EXPECT_EQ(r.GetCacheData(), nullptr);
    }
}

} // namespace
} // namespace kel
