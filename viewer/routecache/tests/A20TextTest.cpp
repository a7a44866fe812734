// Station-line texts and group numbers, and their construction.
#include "viewer/routecache/A20Data.h"

#include "core/base/DebugOutput.h"
#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {

constexpr double kPi = 3.14159265358979323846;

TA20TextData Text(plMojiType1 kind, double x, double y, double ss, const std::string& s) {
    TA20TextData t;
    t.FType1 = kind;
    t.FBaseData.XX = x;
    t.FBaseData.YY = y;
    t.Fss = ss;
    t.FBaseData.Text = s;
    return t;
}

struct Line {
    TA20MAIN main;
    TA20Data data{&main};
    TA20StaLineData* l = data.FStaLineList.GetData(100);
    TA20TextLIST& texts() { return l->FTextList; }
};

TEST(GroupNumbers, NewNumbersKeptNumbersAndTakenNumbers) {
    Line f;
    for (int i = 0; i < 3; ++i)
        f.texts().Add(&f.main, Text(plmZ, i, 0, 0, "t"));
    std::vector<std::int32_t> g;
    f.texts().getGroupNo(g);
    EXPECT_EQ(g, (std::vector<std::int32_t>{10000, 10001, 10002}));
    TA20TextData kept = Text(plmZ, 9, 0, 0, "k");
    kept.FGroupNo = 10500;
    f.texts().Add(&f.main, kept);
    TA20TextData taken = Text(plmZ, 10, 0, 0, "k");
    taken.FGroupNo = 10001;
    f.texts().Add(&f.main, taken);
    f.texts().getGroupNo(g);
    EXPECT_EQ(g[3], 10500);
    EXPECT_NE(g[4], 10001);
    EXPECT_EQ(g[4], 10003); // counting on from the last number handed out
    TGroupNoList& reg = f.main.GroupNoList();
    ASSERT_EQ(reg.Count(), 5);
    for (int i = 1; i < reg.Count(); ++i)
        EXPECT_LT(reg.GetTextData(i - 1)->FGroupNo, reg.GetTextData(i)->FGroupNo);
    int idx = -1;
    EXPECT_TRUE(reg.Find(10500, idx));
    EXPECT_EQ(reg.GetTextData(idx)->FBaseData.Text, "k");
}

TEST(GroupNumbers, ThirdNewNumberAfterAKeptOneContinuesFromTheLastHandedOut) {
    TGroupNoList reg;
    TA20TextLIST list(static_cast<TA20StaLineData*>(nullptr));
    auto add = [&](std::int32_t g) {
        auto t = std::make_unique<TA20TextData>(&list);
        t->FGroupNo = g;
        reg.Add(t.get());
        list.Items().push_back(std::move(t));
        return list.Items().back()->FGroupNo;
    };
    EXPECT_EQ(add(0), 10000);
    EXPECT_EQ(add(0), 10001);
    EXPECT_EQ(add(0), 10002);
    EXPECT_EQ(add(10500), 10500);
    EXPECT_EQ(add(0), 10003);
}

TEST(GroupNumbers, RegistersNeverHoldFreedTexts) {
    Line f;
    f.texts().Add(&f.main, Text(plmZ, 0, 0, 0, "a"));
    f.texts().Add(&f.main, Text(plmZ, 1, 0, 0, "b"));
    EXPECT_EQ(f.main.GroupNoList().Count(), 2);
    f.texts().Delete(0);
    EXPECT_EQ(f.main.GroupNoList().Count(), 1);
    f.data.FStaLineList.Clear();
    EXPECT_EQ(f.main.GroupNoList().Count(), 0);
    EXPECT_FALSE(f.main.GroupNoList().DeleteNo(10001));
    // A register freed before its texts leaves them nothing to call.
    auto main = std::make_unique<TA20MAIN>();
    TA20Data d(main.get());
    d.FStaLineList.GetData(1)->FTextList.Add(main.get(), Text(plmZ, 0, 0, 0, "x"));
    main.reset();
    d.FStaLineList.Clear();
    // Ranges too.
    TExtBlockList ranges;
    auto ext = std::make_unique<TA20ExtList>();
    ext->SetCount(2);
    ranges.AddList(ext.get());
    EXPECT_EQ(ranges.Get(0)->FBlockNo, 9000);
    EXPECT_EQ(ranges.Get(1)->FBlockNo, 9001);
    ext->SetCount(1);
    EXPECT_EQ(ranges.Count(), 1);
    ext.reset();
    EXPECT_EQ(ranges.Count(), 0);
}

TEST(TextMerge, AddingOverAMovedTextKeepsTheMove) {
    Line f;
    const int i = f.texts().Add(&f.main, Text(plmF, 5, 5, 0.25, "3.000"));
    TA20TextData* t = f.texts().Get(i);
    const std::int32_t g = t->FGroupNo;
    t->FbMoveText = true;
    t->FMoveData.dMvX = 7;
    t->FMoveData.Text = "3.000";
    t->Hide();
    TA20TextData again = Text(plmF, 5 + 5e-7, 5, 0.25 + 5e-7, "3.500");
    again.FValue = 3.5;
    EXPECT_EQ(f.texts().Add(&f.main, again), i);
    EXPECT_EQ(f.texts().Count(), 1);
    EXPECT_EQ(t->FGroupNo, g);
    EXPECT_FALSE(t->FVisible);
    EXPECT_TRUE(t->FbMoveText);
    EXPECT_EQ(t->FMoveData.dMvX, 7);
    EXPECT_EQ(t->FMoveData.Text, "3.500");
    EXPECT_EQ(t->FValue, 3.5);
    // Another kind at the same place is a new text.
    f.texts().Add(&f.main, Text(plmZ, 5, 5, 0.25, "1"));
    EXPECT_EQ(f.texts().Count(), 2);
}

TEST(TextMerge, DeleteNoHidesAndOptimisationRemovesDuplicates) {
    Line f;
    f.texts().Add(&f.main, Text(plmZ, 0, 0, 0, "a"));
    EXPECT_TRUE(f.main.GroupNoList().DeleteNo(10000));
    EXPECT_FALSE(f.texts().Get(0)->FVisible);
    std::vector<std::int32_t> g;
    f.texts().getGroupNo(g);
    EXPECT_EQ(g, std::vector<std::int32_t>{10000});
    // Two equal texts differing only in size and number: the later goes.
    auto dup = std::make_unique<TA20TextData>(&f.texts());
    dup->Assign(f.texts().Get(0));
    dup->FMojiSize = 9;
    dup->FGroupNo = 4;
    f.texts().Items().push_back(std::move(dup));
    auto off = std::make_unique<TA20TextData>(&f.texts());
    f.texts().Items().push_back(std::move(off)); // disabled
    EXPECT_TRUE(f.texts().optimization());
    ASSERT_EQ(f.texts().Count(), 1);
    EXPECT_EQ(f.texts().Get(0)->FGroupNo, 10000);
    EXPECT_FALSE(f.texts().optimization());
}

class ScaleWindow : public IBrelEditInterface {
public:
    double ViewScaleFactor() const override { return -2.5; }
};

TEST(TextMove, FromATextFigureAndByAVector) {
    Line f;
    TA20TextData base = Text(plmF, 10, 20, 0, "1.000");
    base.FBaseData.SSM = 0.3;
    TA20TextData* t = f.texts().Get(f.texts().Add(&f.main, base));
    TText fig;
    fig.dS = 0.3;
    fig.dX = 10 + 2.0 * std::cos(0.3); // 2.0 along its own direction
    fig.dY = 20 + 2.0 * std::sin(0.3);
    char str[] = "1.000";
    fig.lpStr = str;
    EXPECT_TRUE(t->MoveText(0, &fig));
    EXPECT_NEAR(+(fig.dMvX), 10.0, 1e-9);
    EXPECT_NEAR(+(fig.dMvY), 0.0, 1e-9);
    EXPECT_EQ(+(fig.dX), 10);
    EXPECT_NEAR(t->FMoveData.dMvX, 10.0, 1e-9);
    // Moved back onto its base placement: not moved.
    fig.dMvX = 0;
    fig.dMvY = 0;
    fig.dX = 10;
    fig.dY = 20;
    EXPECT_FALSE(t->MoveText(0, &fig));
    // The edit window's scale factor, taken in absolute value.
    ScaleWindow w;
    TBrelGetInterface old = SetBrelGetInterface(
        [&](TBrelWindowHandle h) -> IBrelEditInterface* { return h == 42 ? &w : nullptr; });
    fig.dX = 10 + std::cos(0.3);
    fig.dY = 20 + std::sin(0.3);
    fig.dMvX = 0;
    t->MoveText(42, &fig);
    EXPECT_NEAR(+(fig.dMvX), 2.5, 1e-9);
    SetBrelGetInterface(old);
    EXPECT_TRUE(f.main.GroupNoList().MoveText(0, t->FGroupNo, &fig));
    EXPECT_FALSE(f.main.GroupNoList().MoveText(0, 99, &fig));
    // By a vector: a slope text moves its placement.
    TA20TextData* s = f.texts().Get(f.texts().Add(&f.main, Text(plmS, 0, 0, 0, "2%")));
    s->MoveText2(TFloatLine{1, 1, 4, 5});
    EXPECT_EQ(s->FMoveData.XX, 3);
    EXPECT_EQ(s->FMoveData.YY, 4);
    f.main.GroupNoList().ClearMoveTextFlg();
    EXPECT_FALSE(s->FbMoveText);
}

TEST(HideGroupNoTest, EmptyListZeroAndMatches) {
    TPlotCtl* p = NewPlotCtl();
    TBlock* b = NewBlock();
    p->lpTopBlock = b;
    THeader h[3] = {};
    const std::int32_t groups[3] = {5, 10000, 0};
    for (int i = 0; i < 3; ++i) {
        h[i].nGroupNo = groups[i];
        h[i].bPlot = true;
        h[i].lpNext = i < 2 ? &h[i + 1] : nullptr;
        h[i].bNotFree = true;
    }
    b->lpTop = &h[0];
    EXPECT_FALSE(HideGroupNo(p, {}));
    try {
        HideGroupNo(p, {10000, 0});
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "HideGroupNo:グループ番号＝０は処理できません");
    }
    EXPECT_TRUE(h[1].bPlot);
    EXPECT_TRUE(HideGroupNo(p, {10000, 7}));
    EXPECT_TRUE(h[0].bPlot);
    EXPECT_FALSE(h[1].bPlot);
    EXPECT_TRUE(h[2].bPlot);
    b->lpTop = nullptr;
    DeletePlotCtl(p);
}

// --- construction

TEST(Construction, WidthHeightAndSlopeTexts) {
    Line f;
    f.l->SetData(0, TPointD(0, 0), 0.0);
    struct Case {
        double dd;
        const char* text;
        bool isLong;
    } cases[] = {{-2.5, "2.500", true}, {1.25, "1.250", false}, {1.2504, "1.250", false}};
    int n = 0;
    for (const Case& c : cases) {
        TA20TextData* t = f.l->AddTextF(&f.main, 1, TPointX(0, n, 0), TPointX(0, n + 2.0, 0), c.dd, true);
        ++n;
        EXPECT_EQ(t->FBaseData.Text, c.text);
        EXPECT_EQ(t->FValue, c.dd);
        EXPECT_EQ(t->FBaseData.nBase, c.isLong ? 20 : 31);
        EXPECT_EQ(t->FBaseData.dMvX, c.isLong ? 0.0 : -0.5);
        EXPECT_TRUE(t->FbPlotLine);
    }
    // Height direction: a huge angle takes the line's, a reversed one turns.
    f.l->Fss = 0.2;
    EXPECT_DOUBLE_EQ(f.l->AddTextZ(&f.main, 1, TPointX(9, 9, 12.3456), 1e10)->Fss, 0.2);
    EXPECT_DOUBLE_EQ(f.l->AddTextZ(&f.main, 1, TPointX(8, 8, 1), 0.2 + 3)->Fss, 0.2 + 3 + kPi);
    EXPECT_EQ(f.l->FTextList.Get(f.l->FTextList.Count() - 2)->FBaseData.Text, "12.346");
    TA20TextData* s = f.l->AddTextSlp(&f.main, 1, TPointX(0, 0, 0), TPointX(2, 0, 0), 0.2, -2.0);
    EXPECT_EQ(s->FBaseData.Text, "2.000%");
    EXPECT_EQ(s->FValue, -2.0);
    EXPECT_EQ(s->FMojiSize, 2.5);
    EXPECT_EQ(s->FBaseData.dMvY, 7.0);
}

TEST(Construction, StationAndNameTexts) {
    Line f;
    f.l->FCaption = "No.5";
    f.l->SetData(0, TPointD(1, 2), 0.5);
    f.l->AddTextSta(&f.main, "", 0);
    f.l->AddTextNAME(&f.main, "本線");
    const TA20TextData* sta = f.l->FTextList.Get(0);
    EXPECT_EQ(sta->FBaseData.Text, "No.5");
    EXPECT_EQ(sta->FBaseData.dMvY, 10.0);
    EXPECT_EQ(sta->FLno, -1);
    EXPECT_DOUBLE_EQ(sta->FBaseData.SSM, 0.5 - kPi / 2);
    // Mode 1 takes the other size entry; same place and kind: merged.
    f.l->AddTextSta(&f.main, "X", 1);
    EXPECT_EQ(f.l->FTextList.Count(), 2);
    EXPECT_EQ(sta->FBaseData.dMvY, 1.0);
    EXPECT_EQ(f.l->FTextList.Get(1)->FType1, plmName);
    EXPECT_TRUE(f.l->FbEnabled);
}

TEST(Construction, MakeFukuinMeasuresFromThePreviousPointAndMergesOnASecondRun) {
    Line f;
    f.l->SetData(0, TPointD(0, 0), 0);
    f.l->SetClPoint(TPointX(0, 0, 10));
    f.l->FbClFlg = true;
    f.l->AddPoint(1, TPointX(0, 0.0005, 10), 0, 0.0005, 16, 1); // within 0.001 of the centre
    f.l->AddPoint(1, TPointX(0, 3.0, 9.94), 0, 3, 16, 2);
    f.l->AddPoint(1, TPointX(0, 3.5, 9.9), 0, 3.5, 64, 3); // no height text
    f.l->MakeFukuin(&f.main);
    int widths = 0, heights = 0;
    for (int i = 0; i < f.l->FTextList.Count(); ++i) {
        const TA20TextData* t = f.l->FTextList.Get(i);
        widths += t->FType1 == plmF;
        heights += t->FType1 == plmZ;
        if (t->FType1 == plmF && t->FLno == 502)
            EXPECT_EQ(t->FBaseData.Text, "2.999"); // from the point 0.0005 out
    }
    EXPECT_EQ(widths, 2);
    EXPECT_EQ(heights, 2); // the centre and the point 3.0 out
    const int count = f.l->FTextList.Count();
    f.l->MakeFukuin(&f.main);
    EXPECT_EQ(f.l->FTextList.Count(), count);
}

TEST(Construction, InsertSearchAndExtensionRays) {
    TA20StaLineData l;
    l.SetData(0, TPointD(0, 0), 0); // direction +X: side 1 lies towards +Y
    for (double d : {1.0, 2.0, 5.0})
        l.AddPoint(0, TPointX(0, -d, 0), 0, -d, 16, 0);
    l.InsertPoint(0, TPointX(0, -3, 0), 0, -3.0, 16, 9);
    EXPECT_EQ(l.FPointData.ReadPoint(0, 2)->FLno, 9);
    EXPECT_EQ(l.FPointData.ReadPoint(0, 3)->FDL, -5.0);
    l.InsertPoint(0, TPointX(0, -9, 0), 0, -9.0, 16, 9);
    EXPECT_EQ(l.FPointData.GetCount(0), 4);
    EXPECT_THROW(l.FPointData.ReadPoint(0, 4), EListError);
    double dd = 0;
    int lr = -1;
    l.SetClPoint(TPointX(0, 0, 0));
    TPointX near = l.SearchPoint(TPointX(0.1, 2.1, 0), dd, lr); // side 1 has no points
    EXPECT_EQ(lr, 1);
    EXPECT_EQ(near.dY, 0);
    near = l.SearchPoint(TPointX(0, -2.0005, 0), dd, lr); // the 2.0 point lies within 0.001
    EXPECT_EQ(lr, 0);
    EXPECT_EQ(near.dY, -3);
    TPointX a, b;
    l.SetData(2, TPointD(0, 2), 0);
    EXPECT_FALSE(l.GetExLine(1, a, b));
    l.SetData(-1, TPointD(0, -1), 0);
    ASSERT_TRUE(l.GetExLine(0, a, b));
    EXPECT_NEAR(std::hypot(b.dX - a.dX, b.dY - a.dY), 100.0, 1e-9);
    EXPECT_NEAR(b.dX - a.dX, 0.0, 1e-9); // at right angles to the line's direction
}

TEST(Construction, ExtensionLineTexts) {
    TA20MAIN main;
    TA20ExtLineDATA* e = main.A20ExtLineList().Add();
    e->FSS = 1.0;
    TMakePolyline p;
    p.AddPoint(0, 0, 5);
    p.AddPoint(3, 4, 6);
    p.AddPoint(3, 4.0005, 7);
    e->AddPXDATA(&main, p);
    int widths = 0, heights = 0;
    for (int i = 0; i < e->FTextList.Count(); ++i) {
        widths += e->FTextList.Get(i)->FType1 == plmF;
        heights += e->FTextList.Get(i)->FType1 == plmZ;
    }
    EXPECT_EQ(widths, 1);
    EXPECT_EQ(heights, 2);
    EXPECT_EQ(e->FTextList.Get(1)->FBaseData.Text, "5.000");
    // Optimisation drops hidden texts and then empty lines.
    e->FTextList.Hide();
    EXPECT_TRUE(main.A20ExtLineList().optimization());
    EXPECT_EQ(main.A20ExtLineList().Count(), 0);
    EXPECT_EQ(main.GroupNoList().Count(), 0);
}

// Collects what reaches the debug output while it lives.
struct DebugCapture {
    std::vector<std::string> lines;
    TDebugSink previous;
    DebugCapture() : previous(SetDebugSink([this](const std::string& s) { lines.push_back(s); })) {}
    ~DebugCapture() { SetDebugSink(previous); }
};

std::vector<std::uint8_t> Image(const TA20ExtLineList& l) {
    TMemoryStream ms;
    l.SaveToStream(ms);
    return ms.Bytes();
}

// An extension line with one text whose every field differs from its
// default and from the others, so a field left out or swapped shows.
TA20ExtLineDATA* ExtLineWithOneText(TA20MAIN& main) {
    TA20ExtLineDATA* e = main.A20ExtLineList().Add();
    e->FLineMode = 1;
    e->FLineData = TFloatLine{1.5, -2, 3.25, 4};
    e->FXY0Point = TPointX(10, 20, 0.5);
    e->_FPointList.AddPoint(0, 0, 5);
    e->_FPointList.AddPoint(3, 4, 6);
    e->FSS = 0.1;
    TA20TextData t;
    t.FGroupNo = 10042;
    t.FType1 = plmZ;
    t.FLno = 3;
    t.FMojiSize = 2.5;
    t.FValue = -1.75;
    t.Fss = 0.25;
    t.FBaseData = {10, 100.5, 200.25, 0.5, 1, -2, "12.345"};
    t.FMoveData = {12, 101, 202, 3.5, 4, 5.5, "moved"};
    t.FbPlotLine = true;
    t.FPlotLine = TFloatLine{7, 8, 9, 10.5};
    e->FTextList.Add(&main, t);
    // Add registers the copy enabled and visible; set the flags it keeps.
    TA20TextData* in = e->FTextList.Get(0);
    in->FVisible = false;
    in->FbMoveText = true;
    return e;
}

TEST(DebugListing, ExtensionLinesListEveryFieldOfTheirTexts) {
    TA20MAIN main;
    ExtLineWithOneText(main);
    main.A20ExtLineList().Add(); // an empty second line
    const std::string text =
        "GroupNo=10042 Type1=2 Lno=3 Enabled=1 Visible=0 bRevFlg=0 MojiSize=2.5 Value=-1.75 SS=0.25"
        " BaseData=(nBase=10 XX=100.5 YY=200.25 SSM=0.5 dMvX=1 dMvY=-2 Text=12.345) bMoveText=1"
        " MoveData=(nBase=12 XX=101 YY=202 SSM=3.5 dMvX=4 dMvY=5.5 Text=moved) bPlotLine=1"
        " PlotLine=(7,8)-(9,10.5)";
    EXPECT_EQ(main.A20ExtLineList().Get(0)->FTextList.Get(0)->DebugList(), text);

    DebugCapture cap;
    main.A20ExtLineList().DebugList();
    EXPECT_EQ(cap.lines,
              (std::vector<std::string>{
                  "TA20ExtLineList Count=2",
                  "TA20ExtLineDATA LineMode=1 LineData=(1.5,-2)-(3.25,4) XY0Point=(10,20,0.5) Points=2 "
                  "ss=0.1 Texts=1",
                  text,
                  "TA20ExtLineDATA LineMode=0 LineData=(0,0)-(0,0) XY0Point=(0,0,0) Points=0 ss=0 Texts=0",
              }));
}

TEST(DebugListing, ListingChangesNothingAndGoesNowhereWithoutASink) {
    TA20MAIN main;
    TA20ExtLineDATA* e = ExtLineWithOneText(main);
    // A text of a reversed station line reports the flag it is plotted with.
    Line f;
    f.data.SetbRevFlg(true);
    f.texts().Add(&f.main, Text(plmF, 1, 2, 0, "w"));
    EXPECT_NE(f.texts().Get(0)->DebugList().find(" bRevFlg=1 "), std::string::npos);

    const auto before = Image(main.A20ExtLineList());
    const TA20MojiBASE move = e->FTextList.Get(0)->FMoveData;
    const TDebugSink none = SetDebugSink(nullptr);
    main.A20ExtLineList().DebugList(); // no sink: nothing to receive it
    SetDebugSink(none);
    {
        DebugCapture cap;
        e->DebugList();
        EXPECT_EQ(cap.lines.size(), 2u);
    }
    EXPECT_EQ(Image(main.A20ExtLineList()), before);
    EXPECT_EQ(e->FTextList.Get(0)->FMoveData.Text, move.Text); // listing is not plotting
    EXPECT_EQ(e->FSS, 0.1);
    EXPECT_EQ(main.GroupNoList().Count(), 1);
}

} // namespace
