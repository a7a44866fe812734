#include "engine/section/MASect.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/OfkMst.h"

#include "OfkTestSupport.h"
#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kel;
using namespace kel::test;

namespace {

TMAWidth W(const char* name, double width, int attr, double line = 2.0, double curve = 6.0) {
    TMAWidth w{};
    std::strncpy(w.szWName, name, sizeof w.szWName - 1);
    w.dWidth = width;
    w.nAttr = attr;
    w.dSlp_Line = line;
    w.dSlp_Curve = curve;
    return w;
}

// Left: shoulder, lane, lane (outer edge inwards); right: lane, lane, shoulder.
void Fill(TMASect& s) {
    s.Add(W("RoL", 1.0, 770));
    s.Add(W("ShaL2", 3.0, 512));
    s.Add(W("ShaL1", 3.5, 512));
    s.Add(W("ShaR1", 3.5, 512));
    s.Add(W("ShaR2", 3.0, 512));
    s.Add(W("RoR", 1.25, 770));
    s.SetLCount(3);
}

TEST(MASect, SidesSumsAndLanes) {
    TMASect s;
    Fill(s);
    EXPECT_EQ(V(s.LItems(0).dWidth), 3.5);
    EXPECT_EQ(V(s.RItems(2).dWidth), 1.25);
    EXPECT_EQ(s.GetSumDD(lfL, -1), 0.0);
    EXPECT_EQ(s.GetSumDD(lfL, 99), 7.5);
    EXPECT_EQ(s.GetRSumDD(1), 6.5);
    EXPECT_EQ(s.LOuterShaIdx(), 1);
    EXPECT_EQ(s.ShaCount(), 4);
    // Insert at LCount: first on the right; at 0: a left outer edge.
    s.Insert(3, W("new", 0.5, 768));
    EXPECT_EQ(s.LCount(), 3);
    EXPECT_EQ(V(s.RItems(0).dWidth), 0.5);
    s.Insert(0, W("edge", 0.25, 1280));
    EXPECT_EQ(s.LCount(), 4);
    s.Delete(0);
    s.Delete(3);
    TMASect t;
    t.Add(W("a", 1, 512));
    t.Add(W("b", 2, 512));
    t.Add(W("c", 3, 512));
    t.Add(W("d", 4, 512));
    t.SetLCount(1);
    t.Reversal();
    EXPECT_EQ(t.LCount(), 3);
    EXPECT_EQ(V(t.Items(0).dWidth), 4);
    EXPECT_THROW(t.Items(4), EListError);
}

TEST(MASect, PlannedHeightPoint) {
    TMASect s;
    Fill(s);
    s.SetPhMode(2);
    s.SetPhFkArea(lfR, 0, 0);
    s.SetPhFkArea(lfR, 1, 1);
    EXPECT_DOUBLE_EQ(s.GetCalcPhDD(lfR), 6.5 / 2);
    s.SetPhFkArea(lfR, 0, 2);
    s.SetPhFkArea(lfR, 1, 1);
    EXPECT_DOUBLE_EQ(s.GetCalcPhDD(lfR), (7.75 + 3.5) / 2);
    s.SetPhMode(1);
    s.SetPhFk(lfL, 1);
    EXPECT_DOUBLE_EQ(s.GetCalcPhDD(lfL), 6.5);
    s.SetPhMode(0);
    s.SetPhDD(lfL, 0.0);
    EXPECT_DOUBLE_EQ(s.GetCalcPhB(lfL), 6.5);
}

TEST(MASect, ModifiedOnlyOnChangeAndNames) {
    TMASect s;
    Fill(s);
    s.Modified = false;
    s.SetdWidth(0, 1.0);
    EXPECT_FALSE(s.Modified);
    s.SetdWidth(0, 1.5);
    EXPECT_TRUE(s.Modified);
    s.SetszWName(0, std::string(60, 'x'));
    EXPECT_EQ(s.GetszWName(0).size(), 39u);
    TMASect u;
    u.Assign(s);
    u.SetName("other");
    EXPECT_TRUE(u.Equal(s));
    u.SetdSlpLine(2, 2.5);
    EXPECT_FALSE(u.Equal(s));
}

TEST(MASect, StreamsAndSlopeGroups) {
    TMASect s;
    Fill(s);
    s.SetName(std::string(300, 'n'));
    TMemoryStream ms;
    s.SaveToStream(ms);
    EXPECT_EQ(ms.Size(), 4 + 256 + 40 + 4 + 6 * 76);
    ms.SetPosition(0);
    TMASect back;
    back.LoadFromStream(ms);
    EXPECT_TRUE(back.Equal(s));
    EXPECT_EQ(back.Name().size(), 255u);
    TMASlp g;
    g.SetWList(&back);
    TMASlpRec& lanes = g.AddGroup();
    lanes.nLRFlg = lfR;
    lanes.IdxList = {3, 4};
    lanes.szName = "車線(右)";
    g.SetRewite(true);
    g.SetSlp_Line(0, -2.5);
    EXPECT_EQ(V(back.Items(4).dSlp_Line), -2.5);
    EXPECT_EQ(g.IdxToSlpIdx(5), -1);
    EXPECT_EQ(g.GetRSlope(1), -2.5);
    EXPECT_EQ(g.GetLSlope(0), 0.0);
    EXPECT_THROW(g.GetSlopeSha(lfR, 3), EListError);
    TMemoryStream gs;
    g.SaveToStream(gs);
    gs.SetPosition(0);
    TMASlp g2;
    g2.LoadFromStream(gs);
    g2.SetWList(&back);
    EXPECT_TRUE(g2.Equal(g));
    // Every prefix fails cleanly; a left count beyond the count is refused.
    const std::vector<uint8_t> bytes = ms.Bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream p(bytes.data(), cut);
        TMASect r;
        EXPECT_THROW(r.LoadFromStream(p), EKelError) << cut;
    }
    std::vector<uint8_t> bad = bytes;
    const std::int32_t lc = 9;
    std::memcpy(bad.data(), &lc, 4);
    TMemoryStream p(bad.data(), bad.size());
    TMASect r;
    EXPECT_THROW(r.LoadFromStream(p), EReadError);
}

TEST(WidthTables, ExtentWidthsAndChecks) {
    TWidthList list;
    ASSERT_EQ(list.Count(), 25);
    const TWidthData* t = list.SercID(1001);
    const struct { double r, w; } cases[] = {{120, 0.5}, {300, 0}, {30, 1.0}, {-120, 0.5}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(t->GetExtentWidth(c.r), c.w) << c.r;
    EXPECT_DOUBLE_EQ(list.SercID(2104)->GetExtentWidth(15.5), 2.25);
    TWidthData d;
    d.DataS = {280, 150, 0, 70};
    EXPECT_TRUE(d.CHeckData());
    d.DataS = {0, 150};
    EXPECT_FALSE(d.CHeckData());
    d.DataS = {100, 150};
    EXPECT_FALSE(d.CHeckData());
    EXPECT_EQ(list.SercID(0x20, 0)->ID(), 1001);
    EXPECT_EQ(list.SercID(0x21, 0)->ID(), 1002);
    EXPECT_EQ(list.SercID(0x21, 1)->ID(), 1003);
    EXPECT_EQ(list.SercID(0xE1, 0)->ID(), 1002);
    EXPECT_EQ(list.SercID(3003)->Len1, 4.0);
    EXPECT_EQ(list.SercID(3003)->Len2, 2.0);
    EXPECT_EQ(list.SercID(1001)->Len2, 0.0);
}

TEST(WidthTables, ShortBlocksTakeDefaults) {
    for (int id : {3004, 3005}) {
        TMemoryStream ms;
        WriteBlock(ms, [id](TStream& b) {
            WriteString(b, "t");
            WriteValue(b, std::int32_t{1});
            WriteValue(b, std::int32_t{id});
            WriteValue(b, std::int32_t{2});
            WriteValue(b, std::int32_t{25});
            WriteValue(b, std::int32_t{19});
        });
        ms.SetPosition(0);
        TWidthData d;
        d.LoadFromStream(ms);
        EXPECT_EQ(d.Len1, id == 3004 ? 8.0 : 0.0);
        EXPECT_EQ(d.Len2, 2.0);
        EXPECT_EQ(d.DataS, (std::vector<std::int32_t>{25, 19}));
    }
}

TEST(InputInfo, PayloadRoundTripAndOptionalTail) {
    TMAInputInfo in;
    in.rsFlg = 0x21;
    Fill(in.OrgSect());
    in.bSmooth2 = false;
    in.bSpread7 = true;
    in.SetWidthFlg(tsAuto);
    EXPECT_EQ(in.GetWidthSel(), 1002);
    in.SetMaxR(500);
    in.SetdSmooth4(30);
    TMemoryStream ms;
    in.SaveToStream(ms);
    EXPECT_FALSE(in.bSmooth2);
    EXPECT_EQ(ms.Bytes()[4 + 17 + 1] & 2, 2); // bit 1 holds the negation
    ms.SetPosition(0);
    TMAInputInfo back;
    back.LoadFromStream(ms);
    EXPECT_FALSE(back.bSmooth2);
    EXPECT_TRUE(back.bSpread7);
    EXPECT_TRUE(back.OrgSect().Equal(in.OrgSect()));
    EXPECT_EQ(back.GetWidthSel(), 1002);
    EXPECT_EQ(back.WidthData().ID(), 1002);
    TMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), ms.Bytes());
    // A payload ending after the slope groups keeps the later fields.
    TMemoryStream head;
    {
        TMAInputInfo x;
        Fill(x.OrgSect());
        WriteValue(head, std::int32_t{0});
        head.WriteBuffer(&x.CustomInfo, sizeof x.CustomInfo);
        WriteValue(head, std::uint8_t{0});
        WriteValue(head, std::uint8_t{0});
        x.OrgSect().SaveToStream(head);
        x.OrgSlp().SaveToStream(head);
    }
    head.SetPosition(0);
    TMAInputInfo y;
    y.SetdSmooth4(7);
    y.LoadFromStream(head);
    EXPECT_EQ(y.GetdSmooth4(), 0.0);
    EXPECT_EQ(y.GetMaxR(), 0.0);
    EXPECT_FALSE(y.CheckLineLength(2.0));
    EXPECT_TRUE(y.CheckLineLength(2.5));
}

} // namespace

namespace {

struct Expect {
    const char* name;
    double width;
};

void ExpectSection(const TMASect& s, int lcount, std::initializer_list<Expect> items) {
    ASSERT_EQ(s.Count(), static_cast<int>(items.size()));
    EXPECT_EQ(s.LCount(), lcount);
    int i = 0;
    for (const Expect& e : items) {
        EXPECT_EQ(s.GetszWName(i), e.name) << i;
        EXPECT_DOUBLE_EQ(s.GetdWidth(i), e.width) << i;
        ++i;
    }
}

TEST(SectionBuilder, StandardSectionsOfRoadClasses) {
    TMASetupCustomInfo ci{};
    InitCustomInfo(ci, 0x02);
    TMASect s;
    BuildSectFromCustomInfo(&s, ci, 0, 0);
    ExpectSection(s, 7,
                  {{"路肩(側帯を除く)", 1.25},
                   {"サーフェイス", 0},
                   {"路肩側帯", 0.5},
                   {"車線", 3.5},
                   {"車線", 3.5},
                   {"中央帯側帯", 0.5},
                   {"中央分離帯", 1.0},
                   {"中央分離帯", 1.0},
                   {"中央帯側帯", 0.5},
                   {"車線", 3.5},
                   {"車線", 3.5},
                   {"路肩側帯", 0.5},
                   {"サーフェイス", 0},
                   {"路肩(側帯を除く)", 1.25}});
    EXPECT_EQ(s.GetdSlpCurve(3), 6.0);
    EXPECT_EQ(s.GetdSlpLine(1), 0.0);

    InitCustomInfo(ci, 0x20);
    TMASect t;
    BuildSectFromCustomInfo(&t, ci, 0, 0);
    ExpectSection(t, 3,
                  {{"自転車歩行者道", 3},
                   {"路肩", 1.25},
                   {"車線", 3.5},
                   {"車線", 3.5},
                   {"路肩", 1.25},
                   {"自転車歩行者道", 3}});
}

TEST(SectionBuilder, DirectionTypesAndRamps) {
    const struct {
        int code, dr, attr;
        TLRFlg side;
        double w;
    } cases[] = {
        {0x02, 2, 512, lfL, 1.75}, {0x02, 2, 770, lfL, 2.5},  {0x02, 2, 770, lfR, 0.75},
        {0x00, 2, 770, lfL, 2.5},  {0x00, 2, 770, lfR, 1.25}, {0xE2, 2, 512, lfL, 1.625},
        {0xE2, 2, 770, lfL, 1.25}, {0xE2, 2, 770, lfR, 0.75}, {0x15, 0, 512, lfL, -1},
        {0x04, 0, 512, lfL, -1},   {0x34, 0, 256, lfL, -1},   {0x45, 0, 512, lfL, -1},
        {0x24, 0, 770, lfL, 0.5},  {0x30, 0, 1028, lfR, 3.5}, {0xE0, 0, 1280, lfL, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StdWidth(c.code, 0, c.dr, c.attr, c.side), c.w)
            << std::hex << c.code << " " << c.attr;
    // With the strip beside it the shoulder is the rest of its width.
    TMASetupCustomInfo ci{};
    InitCustomInfo(ci, 0x02);
    TMASect s;
    BuildSectFromCustomInfo(&s, ci, 0, 2);
    EXPECT_DOUBLE_EQ(s.GetdWidth(0), 2.0);
    EXPECT_DOUBLE_EQ(s.GetdWidth(s.Count() - 1), 0.25);
    // No lanes when the count is 0; a missing section is refused.
    ci.NumSha[0] = ci.NumSha[1] = 0;
    TMASect u;
    BuildSectFromCustomInfo(&u, ci, 0, 0);
    EXPECT_EQ(u.ShaCount(), 0);
    EXPECT_THROW(BuildSectFromCustomInfo(nullptr, ci, 0, 0), ESetSectRaise);
    // Other codes leave the setup as it was.
    TMASetupCustomInfo keep = ci;
    InitCustomInfo(ci, 0x50);
    EXPECT_EQ(std::memcmp(&keep, &ci, sizeof ci), 0);
}

TEST(SectionBuilder, SlopeGroupsAndMasterBlock) {
    TMAInputInfo in;
    in.InitData(0x02, 0);
    TMASect& s = in.OrgSect();
    TMASlp& g = in.OrgSlp();
    // Left: shoulder, lanes; right: lanes, shoulder; surfaces in none.
    ASSERT_EQ(g.Count(), 4);
    EXPECT_EQ(g.GetSlpName(0), "路肩部");
    EXPECT_EQ(g.GetSlpName(1), "車線");
    EXPECT_EQ(g.IdxToSlpIdx(1), -1);
    EXPECT_EQ(g.ShaIdx[lfR], 2);
    EXPECT_EQ(g.RoIdx[lfR], 3);
    EXPECT_EQ(g.GetItems(1).IdxList, (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
    TTeskOFK_MST_BLOCK m{};
    bool sfd = false;
    double wl = 9, hl = 9, wr = 9, hr = 9;
    s.SetdWidth(s.Count() - 2, 0.3);
    s.SetdMountUp(s.Count() - 2, 0.02);
    s.ConvToOfkMst(m, "標準", sfd, wl, hl, wr, hr);
    EXPECT_TRUE(sfd);
    EXPECT_DOUBLE_EQ(wr, 0.3);
    EXPECT_DOUBLE_EQ(hr, 0.02);
    EXPECT_EQ(V(m.DATA[1].nl), 7);
    EXPECT_EQ(m.DATA[1].AWRTP[5], AWRTP_SF);
    EXPECT_EQ(m.DATA[1].dd[5], 0.0);
    EXPECT_EQ(m.DATA[0].AWRTP[0], AWRTP_CT);
    EXPECT_EQ(m.DATA[0].AWRTP[1], AWRTP_CT); // a median strip converts to the median's kind
    EXPECT_EQ(BlockName(m), "標準");
    FreeData(m);
    EXPECT_EQ(in.GetWidthSel(), 1001);
}

} // namespace
