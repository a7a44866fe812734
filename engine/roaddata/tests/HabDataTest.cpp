#include "engine/roaddata/HabData.h"

#include "LandXmlTestSupport.h"
#include "RoadDataTestSupport.h"
#include "alignment/SorvanSolve.h"
#include "core/base/XMLDocument.h"
#include "engine/controls/GdCellGrid.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kel {
namespace {

std::vector<uint8_t> Image(THabData& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

TINP Row(double sta, double dl, double dr) {
    TINP r;
    r.sta = sta;
    r.dl = dl;
    r.dr = dr;
    return r;
}

// A straight alignment through the given points (X north, Y east) by the
// IP method of the alignment library.
struct Straight {
    TTeskSYU syu{};
    explicit Straight(std::vector<std::pair<double, double>> pts) {
        std::vector<TTeskKAT_DATA> ips;
        for (auto [x, y] : pts) {
            TTeskKAT_DATA k{};
            k.curve = 1;
            k.xx = x;
            k.yy = y;
            ips.push_back(k);
        }
        TTeskKAT kat{};
        kat.nn = int32_t(ips.size());
        kat.data = ips.data();
        syu.data = static_cast<TTeskSYU_DATA*>(std::calloc(ips.size(), sizeof(TTeskSYU_DATA)));
        syu.nn = kat.nn;
        int32_t err = 0;
        EXPECT_EQ(orvSyu2(2, &kat, &syu, &err), 0);
    }
    ~Straight() { std::free(syu.data); }
};

struct NoticeCatcher {
    std::vector<std::string> notices;
    TDataNoticeHandler old;
    std::string confirmAsked;
    bool answer = false;
    TDataConfirmHandler oldConfirm;
    NoticeCatcher() {
        old = SetDataNoticeHandler([this](TDataNoticeKind, const std::string& t) { notices.push_back(t); });
        oldConfirm = SetDataConfirmHandler([this](const std::string& t) {
            confirmAsked = t;
            return answer;
        });
    }
    ~NoticeCatcher() {
        SetDataNoticeHandler(old);
        SetDataConfirmHandler(oldConfirm);
    }
};

TEST(HabData, OneBlockOfTwoRowsIs633Bytes) {
    THabData d;
    d.SetBlockCount(1);
    d.Block()[0].data = {Row(0, 5, 6), Row(20, 5, 6)};
    auto b = Image(d);
    ASSERT_EQ(b.size(), 633u);
    EXPECT_EQ(d.Version(), "Ver5.1");
    EXPECT_EQ(std::memcmp(b.data() + 8 + 82 + 256, "Ver5.1", 7), 0);
    double sta, copy;
    std::memcpy(&copy, b.data() + 8 + 82 + 128, 8);
    std::memcpy(&sta, b.data() + 8 + 82 + 128 + 8, 8);
    EXPECT_EQ(copy, 20);
    EXPECT_EQ(sta, 20);
    THabData r;
    TMemoryStream ms(b);
    r.LoadFromStream(ms);
    EXPECT_EQ(Image(r), b);
}

TEST(HabData, NamesRemarksAndOlderForms) {
    THabData d;
    d.SetBlockCount(1);
    d.SetBlockName(0, "本線");
    TINP r = Row(10, 3, 4);
    r.name[0] = std::string(25, 'L');
    r.name[1] = "右";
    r.teki[0] = std::string(60, 't');
    d.Block()[0].data = {r};
    d.SetRiverType(1);
    d.RefDOVFile = "x.dov";
    auto b = Image(d);
    THabData full;
    TMemoryStream ms(b);
    full.LoadFromStream(ms);
    EXPECT_EQ(full.Block()[0].data[0].name[0], std::string(25, 'L'));
    EXPECT_EQ(full.Block()[0].data[0].teki[0], std::string(60, 't'));
    EXPECT_EQ(full.RiverType(), 1);
    EXPECT_EQ(full.RefDOVFile, "x.dov");
    EXPECT_EQ(full.GetBlockName(0), "本線");

    const size_t part2 = 8 + 82 + 128, part3 = part2 + 50 + 100, part4 = part3 + 1;
    struct Case {
        size_t size;
        bool remarks;
        int river;
    } cases[] = {{part2, false, 0}, {part3, true, 0}, {part4, true, 1}};
    for (auto c : cases) {
        THabData o;
        TMemoryStream m(std::vector<uint8_t>(b.begin(), b.begin() + long(c.size)));
        o.LoadFromStream(m);
        const TINP& x = o.Block()[0].data[0];
        EXPECT_EQ(x.name[0], std::string(19, 'L')) << c.size;
        EXPECT_EQ(x.teki[0], c.remarks ? std::string(49, 't') : "") << c.size;
        EXPECT_EQ(o.RiverType(), c.river) << c.size;
        EXPECT_EQ(o.RefDOVFile, "") << c.size;
    }
}

TEST(HabData, FilesAndSelection) {
    test::TempFolder dir;
    NoticeCatcher n;
    THabData d;
    d.SetBlockCount(5);
    d.Memory().select = 5;
    d.Block()[0].data = {Row(0, 1, 1)};
    ASSERT_TRUE(d.SaveToFile(dir.File("r.alg")));
    THabData r;
    ASSERT_TRUE(r.LoadFromFile(dir.File("r")));
    EXPECT_FALSE(r.NeedSave(dir.File("r")));
    EXPECT_EQ(r.SelectNo(), 0);
    r.Memory().select = 4;
    EXPECT_EQ(r.SelectNo(), 4);
    EXPECT_TRUE(r.NeedSave(dir.File("r")));
    r.SetSelectNo(-2);
    EXPECT_EQ(r.SelectNo(), 0);

    THabData empty;
    ASSERT_TRUE(empty.SaveToFile(dir.File("e")));
    EXPECT_FALSE(win::FileExists(dir.File("e.AWP")));

    test::WriteBytes(dir.File("bad.AWP"), {0, 0, 0, 0, 9, 0, 0, 0, 1});
    EXPECT_FALSE(r.LoadFromFile(dir.File("bad")));
    EXPECT_EQ(r.BlockCount(), 0);
    ASSERT_EQ(n.notices.size(), 1u);
    EXPECT_EQ(n.notices[0], "巾杭データの読み込みに失敗しました");
}

TEST(HabData, SortShiftReverseRound) {
    THabData d;
    d.SetBlockCount(1);
    auto& rows = d.Block()[0].data;
    rows = {Row(20, 0, 0), Row(10, 1, 0), Row(10, 2, 0), Row(0, 0, 0)};
    EXPECT_TRUE(d.BlockSort(0));
    EXPECT_EQ(rows[0].sta, 0);
    EXPECT_EQ(rows[1].dl, 1);
    EXPECT_EQ(rows[2].dl, 2);
    EXPECT_EQ(rows[3].sta, 20);
    EXPECT_FALSE(d.BlockSort(0));

    THabData v;
    v.SetBlockCount(1);
    auto& b = v.Block()[0];
    b.ksta[0] = 10;
    b.ksta[1] = 30;
    b.data = {Row(10, 5, 7), Row(30, 5, 7)};
    b.data[0].ss = 0.5;
    b.data[0].name[0] = "L";
    v.ReverseSta(0, 100);
    EXPECT_EQ(b.data[0].sta, 70);
    EXPECT_EQ(b.data[1].sta, 90);
    EXPECT_EQ(b.data[0].dl, 7);
    EXPECT_EQ(b.data[0].dr, 5);
    EXPECT_EQ(b.data[1].name[1], "L");
    EXPECT_NEAR(b.data[1].ss, 0.5 + M_PI, 1e-12);
    EXPECT_EQ(b.ksta[0], 70);
    EXPECT_EQ(b.ksta[1], 90);
    v.ShiftSta(0, 5);
    EXPECT_EQ(b.data[0].sta, 75);
    EXPECT_EQ(b.ksta[1], 95);

    THabData h;
    h.SetBlockCount(1);
    h.Block()[0].data = {Row(0, 1.231, -1.231), Row(0, 1.2300000001, 1.235)};
    h.RoundHanare(0, 0, 2);
    EXPECT_DOUBLE_EQ(h.Block()[0].data[0].dl, 1.24);
    EXPECT_DOUBLE_EQ(h.Block()[0].data[0].dr, -1.24);
    EXPECT_DOUBLE_EQ(h.Block()[0].data[1].dl, 1.23); // a remainder below 1e-8 is dropped
    h.Block()[0].data = {Row(0, 1.239, 1.235)};
    h.RoundHanare(0, 1, 2);
    EXPECT_DOUBLE_EQ(h.Block()[0].data[0].dl, 1.23);
    h.Block()[0].data = {Row(0, 1.239, 1.235)};
    h.RoundHanare(0, 2, 2);
    EXPECT_DOUBLE_EQ(h.Block()[0].data[0].dr, 1.24);
}

TEST(HabData, CoordinatesOnAnAlignment) {
    // along +Y: the right side lies toward -X
    Straight s({{0, 0}, {0, 100}});
    THabData d;
    d.SetBlockCount(1);
    d.Block()[0].data = {Row(10, 5, 7), Row(40, 0, 3)};
    ASSERT_TRUE(d.BlockCalc(&s.syu, 0));
    const TINP& a = d.Block()[0].data[0];
    EXPECT_NEAR(a.xx, 0, 1e-9);
    EXPECT_NEAR(a.yy, 10, 1e-9);
    EXPECT_NEAR(a.dxl, 5, 1e-9);
    EXPECT_NEAR(a.dyl, 10, 1e-9);
    EXPECT_NEAR(a.dxr, -7, 1e-9);
    EXPECT_NEAR(a.dyr, 10, 1e-9);
    EXPECT_EQ(d.Block()[0].data[1].dxl, 0);

    TTeskSYU *L = nullptr, *R = nullptr;
    d.ConvHabToSyu(0, L, R);
    EXPECT_EQ(L, nullptr); // a single left stake makes no alignment
    ASSERT_NE(R, nullptr);
    ASSERT_GE(R->nn, 2);
    EXPECT_NEAR(R->data[0].x1, -7, 1e-9);
    EXPECT_EQ(R->data[0].sokmei[0], 0);
    EXPECT_EQ(R->data[1].sokmei[1], 1);
    int32_t row;
    std::memcpy(&row, R->data[1].sokmei + 2, 4);
    EXPECT_EQ(row, 1);
    TeskSYU_FreeHab(R);
    d.ConvHabToSyu(3, L, R);
    EXPECT_EQ(L, nullptr);
    EXPECT_EQ(R, nullptr);
}

TEST(HabData, RoundingStationsOnAnAlignment) {
    Straight s({{0, 0}, {0, 100}, {50, 150}}); // main points at 0, 100 and 170.71...
    THabData d;
    d.SetBlockCount(1);
    d.Block()[0].data = {Row(50.126, 0, 0), Row(99.996, 0, 0), Row(100.0000004, 0, 0)};
    d.RoundSta(&s.syu, false, 0, 2);
    EXPECT_DOUBLE_EQ(d.Block()[0].data[0].sta, 50.13);
    EXPECT_DOUBLE_EQ(d.Block()[0].data[1].sta, 100);
    d.Block()[0].data = {Row(50.126, 0, 0), Row(99.996, 0, 0)};
    const double mp = s.syu.data[1].sta;
    ASSERT_NEAR(mp, 100, 1e-9);
    d.RoundSta(&s.syu, true, 0, 2);
    EXPECT_DOUBLE_EQ(d.Block()[0].data[0].sta, 50.13);
    EXPECT_NEAR(d.Block()[0].data[1].sta, mp, 1e-8); // snapped to the main point
    EXPECT_EQ(SnapStaToMainPoint6(&s.syu, mp + 4e-7), mp);
    EXPECT_EQ(SnapStaToMainPoint6(&s.syu, mp + 6e-7), mp + 6e-7);
    EXPECT_EQ(SnapStaToMainPoint6(nullptr, 5), 5);
    d.RoundSta(nullptr, false, 0, 0); // nothing without an alignment
    EXPECT_NEAR(d.Block()[0].data[1].sta, mp, 1e-8);
}

TEST(HabData, OffsetLineFromOneSide) {
    THabData d;
    d.SetBlockCount(1);
    d.SetBlockName(0, "幅");
    d.Block()[0].data = {Row(0, 5, 0), Row(20, 0, 0), Row(40, 6, 0)};
    TTeskHEI_BLOCK h{};
    d.makeHeiData(h, 0, 0);
    ASSERT_EQ(test::V(h.NN), 1);
    EXPECT_EQ(test::V(h.DATA[0].mode), 2);
    EXPECT_EQ(test::V(h.DATA[0].lsta1), 0);
    EXPECT_EQ(test::V(h.DATA[0].d1), -5);
    EXPECT_EQ(test::V(h.DATA[0].lsta2), 40);
    EXPECT_EQ(test::V(h.DATA[0].d2), -6);
    EXPECT_EQ(test::V(h.Ssta), 0);
    EXPECT_EQ(test::V(h.Esta), 40);
    EXPECT_EQ(test::V(h.Flg), 1);
    std::free(h.DATA);
    TTeskHEI_BLOCK r{};
    d.Block()[0].data[2].dl = 0;
    d.makeHeiData(r, 0, 0);
    EXPECT_EQ(test::V(r.NN), 0);
    d.makeHeiData(r, 1, 0);
    EXPECT_EQ(test::V(r.NN), 0);
}

TEST(HabData, LandXmlGroups) {
    THabData d;
    d.SetBlockCount(1);
    TINP a = Row(0, 5, 6);
    a.name[0] = "L1";
    a.dxl = 1;
    a.dyl = 2;
    TINP b = Row(20, 4, 0);
    b.dxl = 3.5;
    d.Block()[0].data = {a, b};
    auto doc = TXMLDocument::Create();
    doc->SetActive(true);
    auto root = doc->AddChild("LandXML");
    d.Block()[0].ExportToLandXML(root, 3, "本線");
    std::string xml;
    doc->SaveToXML(xml);
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[1]/@name)"), "WidthStakePnts-3");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[2]/@desc)"), "本線-幅杭右");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[1]/CgPoint[2]/@name)"), "(2)");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[1]/CgPoint[2]/@desc)"), "20.00000000,D=-4.00000000");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[1]/CgPoint[1])"), "1.00000000 2.00000000");
    EXPECT_EQ(test::XmlLint(xml, "count(//CgPoints[2]/CgPoint)"), "1");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[2]/Feature[@name=\"WidthStakePnts\"]/Property/@value)"),
              "本線");
}

TEST(HabData, GridListings) {
    THabData d;
    d.SetBlockCount(1);
    d.SetBlockName(0, "B");
    TINP a = Row(0, 5, 6);
    a.name[1] = "R1";
    a.dxr = 1.25;
    a.dyr = -2;
    TINP b = Row(20, 4, 0);
    d.Block()[0].data = {a, b};
    TGdCellGrid g;
    ASSERT_TRUE(d.MakeHabGridR(g, 0, 3));
    EXPECT_EQ(g.ColCount(), 3);
    ASSERT_EQ(g.RowCount(), 3); // title, header, one stake (row b has no right width)
    EXPECT_EQ(g.GetCells(0, 0).StrValue(), "B巾杭座標(右側)");
    EXPECT_EQ(g.SheetName, "右側");
    EXPECT_EQ(g.GetCells(1, 1).StrValue(), "X座標");
    EXPECT_EQ(g.GetCells(0, 2).StrValue(), "R1");
    EXPECT_EQ(g.GetCells(1, 2).StrValue(), "1.250");
    EXPECT_EQ(g.GetCells(2, 2).Value(), -2);
    EXPECT_EQ(g.GetCells(2, 2).Keisen(), kGdOuterKeisen);
    ASSERT_NE(g.MRects().CellToMRect(2, 0), nullptr);

    d.SetRiverType(1);
    ASSERT_TRUE(d.MakeHabGridL(g, 0, 3)); // a river's left bank lists the right stakes
    EXPECT_EQ(g.SheetName, "左岸");
    EXPECT_EQ(g.GetCells(0, 0).StrValue(), "B巾杭座標(左岸)");
    EXPECT_EQ(g.RowCount(), 3);
    d.Block()[0].data[0].dr = 0;
    EXPECT_FALSE(d.MakeHabGridL(g, 0, 3));
    EXPECT_EQ(g.ColCount(), 0);
}

TEST(HabMerge, SimpleMerge) {
    THabData d;
    d.SetBlockCount(1);
    auto& rows = d.Block()[0].data;
    rows = {Row(10.0001, 1, 0), Row(20, 2, 0), Row(10.0004, 0, 3), Row(20, 0, 4)};
    rows[2].name[1] = "r";
    d.MergeSta(0, 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sta, 10.0001);
    EXPECT_EQ(rows[0].dr, 3);
    EXPECT_EQ(rows[0].name[1], "r");
    EXPECT_EQ(rows[1].dr, 4);

    THabData six;
    six.SetBlockCount(1);
    for (int i = 0; i < 6; ++i)
        six.Block()[0].data.push_back(Row(5, 1 + i, 0));
    for (int i = 0; i < 6; ++i)
        six.Block()[0].data.push_back(Row(5, 0, 1 + i));
    six.Block()[0].data.push_back(Row(5, 9, 9)); // both sides: never paired
    six.MergeSta(0, 3);
    EXPECT_EQ(six.Block()[0].data.size(), 13u - 5);
}

TEST(HabMerge, CarefulMerge) {
    NoticeCatcher n;
    THabData d;
    d.SetBlockCount(1);
    auto& rows = d.Block()[0].data;
    rows = {Row(0, 1, 0), Row(20, 2, 0), Row(40, 3, 0), Row(0, 0, 4), Row(20, 0, 5), Row(40, 0, 6)};
    d.MergeSta2(0, 3);
    EXPECT_EQ(n.confirmAsked, "");
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[size_t(i)].sta, 20.0 * i);
        EXPECT_EQ(rows[size_t(i)].dl, 1 + i);
        EXPECT_EQ(rows[size_t(i)].dr, 4 + i);
    }

    // left ascending, right descending: nothing pairs
    rows = {Row(0, 1, 0), Row(20, 2, 0), Row(20, 0, 5), Row(0, 0, 4)};
    d.MergeSta2(0, 3);
    EXPECT_EQ(rows.size(), 4u);

    // all left rows at one station: the question, refused
    rows = {Row(0, 1, 0), Row(0, 2, 0), Row(0, 0, 4), Row(20, 0, 5)};
    d.MergeSta2(0, 3);
    EXPECT_EQ(n.confirmAsked.rfind("左側の測点順の判定に失敗しました。", 0), 0u) << n.confirmAsked;
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].dr, 0);
    n.answer = true;
    d.MergeSta2(0, 3);
    EXPECT_EQ(rows.size(), 3u); // the first left row takes the right row at 0
}

TEST(HabData, TruncationAndMutation) {
    THabData d;
    d.SetBlockCount(2);
    TINP r = Row(1, 2, 3);
    r.name[0] = "左";
    r.teki[1] = "摘";
    d.Block()[0].data = {r, Row(5, 0, 1)};
    d.RefDOVFile = "a.dov";
    test::TruncateAndMutate(Image(d), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        THabData x;
        TMemoryStream ms(b);
        try {
            x.LoadFromStream(ms);
        } catch (const EKelError&) {
            EXPECT_EQ(x.BlockCount(), 0);
            return false;
        }
        out = Image(x);
        return true;
    });
}

} // namespace
} // namespace kel
