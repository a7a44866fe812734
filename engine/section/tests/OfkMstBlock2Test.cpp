#include "engine/section/OfkMstBlock2.h"

#include "OfkTestSupport.h"
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkHeap.h"
#include "engine/section/OfkMst.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::test;

namespace {

std::vector<uint8_t> Bytes(const TOfkMstBlock2& b) {
    TMemoryStream ms;
    b.SaveToStream(ms);
    return ms.Bytes();
}

TEST(OfkMstBlock2, CountsSidesAndEdits) {
    TOfkMstBlock2 b;
    EXPECT_EQ(b.DanName(), "新自動生成マスタ");
    b.InitData();
    ASSERT_EQ(b.Count(), 6);
    EXPECT_EQ(b.LCount(), 3);
    EXPECT_EQ(b.GetLrData(0, 0).Name, "車線");
    EXPECT_EQ(b.GetData(0).Name, "歩道"); // the left edge
    EXPECT_EQ(b.GetLrData(1, 2).FAWRTP, AWRTP_EV);
    b.SetSyLCount(6);
    EXPECT_EQ(b.LCount(), 3);
    b.Insert(3);
    EXPECT_EQ(b.LCount(), 3);
    EXPECT_EQ(b.GetLrData(1, 0).dd, 3.25); // a cleared lane next to the centre
    b.Delete(3);
    b.SetSyLCount(2);
    EXPECT_EQ(b.LCount(), 2);
    EXPECT_THROW(b.GetData(2), EListError);
    // The kind setter renames only a name that is still its kind's.
    TOfkMstBlock2::TData c;
    c.SetAWRTP(AWRTP_RO);
    EXPECT_EQ(c.Name, "路肩部");
    c.Name = "自分の名前";
    c.FAWRTP = AWRTP_SY;
    c.SetAWRTP(AWRTP_RO);
    EXPECT_EQ(c.Name, "自分の名前");
}

TEST(OfkMstBlock2, SidesCopiedMirroredAndExchanged) {
    TOfkMstBlock2 b;
    b.InitData();
    b.GetLrData(0, 1).dd = 1.5;
    b.SetSyLCount(5); // the right side loses its outermost component
    b.ExchangeLR();
    EXPECT_EQ(b.LCount(), 2);
    EXPECT_EQ(b.GetLrCount(1), 3);
    EXPECT_EQ(b.GetLrData(1, 1).dd, 1.5);
    b.CopyRtoL();
    EXPECT_EQ(b.Count(), 6);
    EXPECT_EQ(b.GetLrData(0, 1).dd, 1.5);
    b.GetLrData(0, 2).dd = 9;
    b.CopyLtoR();
    EXPECT_EQ(b.GetLrData(1, 2).dd, 9);
    EXPECT_DOUBLE_EQ(b.GetLrDx(1, 0), 3.0 + 1.5 + 9);
    b.CopyBuffer(0);
    b.PasteBuffer(5);
    EXPECT_EQ(b.GetData(5).dd, 9);
    std::vector<int> lanes;
    EXPECT_EQ(b.GetSyList(0, lanes), 1);
    EXPECT_EQ(lanes, (std::vector<int>{0}));
}

TEST(OfkMstBlock2, MasterRecordRoundTrip) {
    TOfkMstBlock2 b;
    b.InitData();
    b.SetDanName(std::string(45, 'n'));
    b.GetLrData(0, 0).Name = "ながいながいなまえです"; // 22 bytes in the system code page
    b.GetLrData(1, 1).HatFlg = 0x1A5;
    b.GetLrData(1, 1).mh = 0.2;
    b.SetCLShift(0.5);
    TTeskOFK_MST_BLOCK* rec = OfkAlloc<TTeskOFK_MST_BLOCK>(1);
    b.AssigntTo(rec);
    EXPECT_EQ(BlockName(*rec).size(), 39u);
    EXPECT_EQ(V(rec->cl), 0.5);
    EXPECT_EQ(ComponentName(rec->DATA[0], 0), "ながいながいなまえ");
    EXPECT_EQ(static_cast<uint8_t>(rec->DATA[1].Name[20 + 19]), 0xA5);
    TOfkMstBlock2 back;
    back.Assign(rec);
    EXPECT_EQ(back.Count(), 6);
    EXPECT_EQ(back.GetLrData(1, 1).HatFlg, 0xA5);
    EXPECT_EQ(back.GetLrData(1, 1).mh, 0.2);
    EXPECT_EQ(back.GetLrData(0, 2).FAWRTP, AWRTP_EV);
    EXPECT_EQ(back.GetLrData(0, 0).KK, 2.0);
    EXPECT_EQ(back.GetLrData(0, 0).KKMax, 8.0);
    EXPECT_EQ(back.CLShift(), 0.0); // cl is not taken
    FreeOfkMstBlock(rec);
}

TEST(OfkMstBlock2, TurningWidthAndCurveSlope) {
    TOfkMstBlock2 b;
    b.InitData();
    const auto w = b.CalcSLPB(false);
    EXPECT_DOUBLE_EQ(w[0], 3.0);
    EXPECT_DOUBLE_EQ(w[1], 3.0);
    EXPECT_EQ(b.getSyaSlpMax(), 6.0);
    for (int i = 0; i < b.Count(); ++i)
        if (b.GetData(i).FAWRTP == AWRTP_SY)
            b.GetData(i).KKMax = 0;
    EXPECT_EQ(b.getSyaSlpMax(), 10.0);
    b.InitSlp(1, 0);
    EXPECT_EQ(b.GetLrData(0, 0).KK, 1.5);
    EXPECT_EQ(b.GetLrData(0, 2).KK, 2.0); // a walkway keeps its value
}

TEST(OfkMstBlock2, CrossFallsWrittenIntoWidthData) {
    TOfkMstBlock2 b;
    b.InitData();
    for (int i = 0; i < b.Count(); ++i)
        b.GetData(i).KKMax = 6.0;
    const struct {
        int lrflg, opt3, opt4;
        bool std;
        double lane[2], shoulder[2], walk[2];
    } cases[] = {
        {-1, 0, 0, true, {2, -2}, {2, -2}, {-2, 2}},  {-1, 1, 1, true, {2, 2}, {2, -2}, {-2, 2}},
        {0, 1, 1, true, {-2, -2}, {2, -2}, {-2, 2}},  {-1, 0, 0, false, {6, 6}, {6, 6}, {-2, 2}},
        {1, 0, 1, false, {-6, -6}, {6, -6}, {-2, 2}},
    };
    for (const auto& c : cases) {
        TOfkData d;
        b.MakeOfkData(d, 1, c.lrflg, c.opt3, c.opt4, c.std);
        ASSERT_EQ(d.BlockCount(), 2);
        ASSERT_EQ(d.GetAreaCounts(1), 1);
        for (int lr = 0; lr < 2; ++lr) {
            EXPECT_EQ(d.GetSlp_DATA(1, 0, 0, lr, 0), c.lane[lr]) << c.lrflg << c.opt3 << c.opt4 << c.std;
            EXPECT_EQ(d.GetSlp_DATA(1, 0, 0, lr, 1), c.shoulder[lr]) << c.lrflg << c.opt3 << c.opt4 << c.std;
            EXPECT_EQ(d.GetSlp_DATA(1, 0, 0, lr, 2), c.walk[lr]) << c.lrflg << c.opt3 << c.opt4 << c.std;
        }
        EXPECT_DOUBLE_EQ(d.GetFK_DD(1, 0, 0, 1, 2), 3.0);
    }
}

TEST(OfkMstBlock2, StreamsAndReversal) {
    TOfkMstBlock2 b;
    b.InitData();
    b.SetSyLCount(5);
    b.SetCLShift(0.3);
    b.PhData()->Mode[0] = 3 + 256;
    b.PhData()->DATA.dd[0] = 1.25;
    const std::vector<uint8_t> once = Bytes(b);
    TMemoryStream ms(once.data(), once.size());
    TOfkMstBlock2 back;
    back.LoadFromStream(ms);
    EXPECT_EQ(Bytes(back), once);
    back.ReverseSta(0, 100);
    EXPECT_EQ(back.LCount(), 2);
    EXPECT_EQ(back.CLShift(), -0.3);
    back.ReverseSta(0, 100);
    EXPECT_EQ(Bytes(back), once);
    // Without the planned-height record: a cleared one.
    std::vector<uint8_t> old(once.begin(), once.end() - 40);
    TMemoryStream s2(old.data(), old.size());
    TOfkMstBlock2 older;
    older.LoadFromStream(s2);
    EXPECT_EQ(Mode1(*older.PhData()), 3);
    EXPECT_EQ(Mode2(*older.PhData()), 0);
    // Damaged counts are refused; every prefix fails cleanly.
    for (size_t cut = 0; cut + 40 < once.size(); ++cut) {
        TMemoryStream s(once.data(), cut);
        TOfkMstBlock2 r;
        EXPECT_THROW(r.LoadFromStream(s), EKelError) << cut;
    }
    // A left count above the count, and counts beyond the bytes.
    for (auto [count, left] : {std::pair{1, 5}, std::pair{1000000, 0}, std::pair{-1, 0}}) {
        TMemoryStream h;
        WriteString(h, "TOfkMstBlock2");
        WriteString(h, "x");
        WriteValue(h, 0.0);
        WriteValue(h, static_cast<std::int32_t>(count));
        WriteValue(h, static_cast<std::int32_t>(left));
        h.SetPosition(0);
        TOfkMstBlock2 r;
        EXPECT_THROW(r.LoadFromStream(h), EReadError) << count << "/" << left;
    }
}

} // namespace
