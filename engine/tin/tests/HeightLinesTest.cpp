#include <gtest/gtest.h>

#include <fstream>

#include "engine/tin/LuLines.h"
#include "engine/tin/tests/LuxTestUtil.h"
#include "platform/sys/Codec.h"

using namespace kel;
using namespace kel::luxtest;

TEST(HeightLines, DefaultsWithoutTheSettingsFileAndFromIt) {
    const std::string dir = TestDir();
    std::filesystem::remove(dir + "/TeskLu.ini");
    TLuLineDrawInfo d;
    ReadDefaultDrawInfo(d);
    EXPECT_EQ(d.nColor, 3);
    EXPECT_EQ(d.nStyle, 0);
    EXPECT_EQ(double(d.dWidth), 0);
    EXPECT_EQ(double(d.dFontSize), 3.5);
    EXPECT_EQ(FromAnsi(DrawInfoFontName(d)), "ＭＳ ゴシック");
    {
        std::ofstream f(dir + "/TeskLu.ini");
        f << "[OTHER]\nColorNo=9\n[DRAWINFO_DEFAULT]\nColorNo=7\nWidth=0.25\nFontSize=bad\n";
    }
    ReadDefaultDrawInfo(d);
    EXPECT_EQ(d.nColor, 7);
    EXPECT_EQ(double(d.dWidth), 0.25);
    EXPECT_EQ(double(d.dFontSize), 3.5);
    d.nStyle = 4;
    WriteDefaultDrawInfo(d);
    TLuLineDrawInfo e;
    ReadDefaultDrawInfo(e);
    EXPECT_EQ(e.nStyle, 4);
    EXPECT_EQ(e.nColor, 7);
    std::filesystem::remove(dir + "/TeskLu.ini");
}

TEST(HeightLines, OlderFormatsKeepLinesOfTwoPointsAndMore) {
    TestDir();
    TLuLineList L;
    L.AddNewData(AnsiString("one"));
    L.GetItems(0).AddPoint(1, 1, 1);
    L.Add(0, 0, 10, 0, AnsiString("two"));
    L.GetItems(1).AddPoint(20, 5, 3);
    L.GetItems(1).Points[0].dZ = 8;
    for (int fmt = 1; fmt <= 2; ++fmt) {
        TMemoryStream m;
        fmt == 1 ? L.SaveToStream_old(m) : L.SaveToStream_old2(m);
        m.SetPosition(0);
        TLuLineList R;
        fmt == 1 ? R.LoadFromStream_old(m) : R.LoadFromStream_old2(m);
        ASSERT_EQ(R.Count(), 1) << fmt;
        ASSERT_EQ(R.GetItems(0).PntCount(), 2);
        EXPECT_EQ(double(R.GetItems(0).Points[0].dZ), 0);
        EXPECT_EQ(double(R.GetItems(0).Points[1].dX), 10);
        EXPECT_EQ(R.GetItems(0).Comment, AnsiString("two"));
        EXPECT_EQ(m.Position(), 0);
    }
    TMemoryStream m;
    L.SaveToStream(m);
    // Without the trailing byte the calculation modes are the defaults.
    m.SetSize(m.Size() - 1);
    m.SetPosition(0);
    TLuLineList R;
    R.SetJO_CalcModes(0);
    R.LoadFromStream(m);
    EXPECT_EQ(R.Count(), 2);
    EXPECT_EQ(R.JO_CalcModes(), kDefaultJOCalcModes);
    EXPECT_TRUE(R.Equal(L));
}

TEST(HeightLines, InsertTakesThePreviousLinesDrawingAndFontNamesAreBounded) {
    TestDir();
    TLuLineList L;
    L.AddNewData(AnsiString("a"));
    L.GetItems(0).DrawInfo.nColor = 12;
    L.InsertNewData(1, AnsiString("b"));
    L.InsertNewData(0, AnsiString("c"));
    EXPECT_EQ(L.GetItems(2).DrawInfo.nColor, 12);
    EXPECT_EQ(L.GetItems(0).DrawInfo.nColor, L.DefDrawInfo().nColor);
    TLuPoints p;
    p.SetSzFontName(AnsiString("  " + std::string(70, 'F') + " \t"));
    EXPECT_EQ(p.szFontName().size(), 63u);
    EXPECT_EQ(p.DrawInfo.szFontName[63], 0);
}

TEST(HeightLines, CountsBeyondTheBytesAreRefused) {
    TestDir();
    struct TCase {
        int32_t Lines, Comment, Points;
    } cases[] = {{1000, 0, 0}, {1, 1 << 30, 0}, {1, 0, 1 << 28}, {-1, 0, 0}, {1, -5, 0}};
    for (const auto& c : cases) {
        TMemoryStream m;
        WriteValue(m, c.Lines);
        TLuLineDrawInfo d;
        m.WriteBuffer(&d, sizeof d);
        WriteValue(m, c.Comment);
        WriteValue(m, c.Points);
        m.SetPosition(0);
        TLuLineList L;
        L.Add(0, 0, 1, 1, AnsiString("kept"));
        EXPECT_THROW(L.LoadFromStream(m), EReadError) << c.Lines << " " << c.Comment << " " << c.Points;
        EXPECT_EQ(L.Count(), 1);
    }
}

namespace {

// A profile layer from (distance, height) pairs.
std::vector<TInterXYD> Profile(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<TInterXYD> v;
    for (const auto& [s, h] : pts) {
        v.push_back(TInterXYD{TPointX(100 + s, 200, h), s, 0});
    }
    return v;
}

void SetLayer(TLuPoints& l, int layer, const std::vector<TInterXYD>& v) {
    l.SetAnsBuf(layer, int(v.size()), v.data());
}

} // namespace

TEST(HeightLines, AnswerBuffersFilterVerticesAndLayerOneEnds) {
    TLuPoints l;
    auto v = Profile({{0, 1}, {2, 2}, {4, 3}, {6, 4}});
    TInterLinesAnsRec rec;
    rec.AnsCount = 4;
    rec.AnsXyd = v.data();
    rec.IsVertex = {true, false, false, true};
    l.SetAnsBuf(0, 1, rec);
    ASSERT_EQ(l.GetAnsNn(0), 2);
    const double k0 = l.GetAnsBuf(0)[0].Key, k1 = l.GetAnsBuf(0)[1].Key;
    EXPECT_EQ(k0, 0.0);
    EXPECT_EQ(k1, 6.0);
    l.SetAnsBuf(1, 0, rec);
    ASSERT_EQ(l.GetAnsNn(1), 4);
    EXPECT_EQ(l.GetAnsIsVertex(1), (std::vector<bool>{true, false, false, true}));
    // (distance, height); layer 1 answers its ends outside its answers.
    EXPECT_EQ(l.GetAnsPoint(0, 1), TPointX(6, 4, 0));
    EXPECT_EQ(l.GetAnsPoint(1, -1), TPointX(0, 0, 0));
    EXPECT_EQ(l.GetAnsPoint(1, 4), TPointX(0, 0, 0));
    EXPECT_THROW(l.GetAnsNn(2), EListError);
    l.FreeAnsbuf(1);
    EXPECT_EQ(l.GetAnsNn(1), 0);
    EXPECT_TRUE(l.GetAnsIsVertex(1).empty());
}

// Ground (layer 0) level at 0 from 0 to 10; the design (layer 1) dips to -1
// (or rises to +1) at 5 and crosses the ground at 2.5 and 7.5. Its ends are
// carried vertically past the ground at 0 and 10, which closes two end
// wedges (area 1.25 each) beside the middle triangle (base 5, height 1): a
// cut where the design is below the ground, a fill where it is above.
TEST(HeightLines, CrossingsAndTheCarriedEndsCloseCutAndFillAreas) {
    for (double dip : {-1.0, 1.0}) {
        TLuPoints l;
        SetLayer(l, 0, Profile({{0, 0}, {5, 0}, {10, 0}}));
        SetLayer(l, 1, Profile({{0, -dip}, {5, dip}, {10, -dip}}));
        l.AnalyzePolygon();
        ASSERT_EQ(l.PolyNN(), 3) << dip;
        const bool middleCut = dip < 0;
        EXPECT_EQ(l.GetKiriFlg(0), !middleCut);
        EXPECT_EQ(l.GetKiriFlg(1), middleCut);
        EXPECT_EQ(l.GetKiriFlg(2), !middleCut);
        EXPECT_NEAR(l.GetPolyArea(0), 1.25, 1e-9);
        EXPECT_NEAR(l.GetPolyArea(2), 1.25, 1e-9);
        // The middle area: the crossing, the ground's corner, the next
        // crossing, the design's corner.
        const auto& g = l.GetPolygons(1);
        ASSERT_EQ(g.size(), 4u);
        EXPECT_NEAR(g[0].dX, 2.5, 1e-12);
        EXPECT_EQ(g[1], TPointX(5, 0, 0));
        EXPECT_NEAR(g[2].dX, 7.5, 1e-12);
        EXPECT_EQ(g[3], TPointX(5, dip, 0));
        EXPECT_NEAR(l.GetPolyArea(1), 2.5, 1e-9);
        EXPECT_NEAR(l.Area(1).gp.dX, 5, 1e-9);
        EXPECT_NEAR(l.Area(1).gp.dY, dip / 3, 1e-9);
        EXPECT_EQ(l.GetTxtPnt(1), TPointX(5, dip, 0));
        // Text at the design's corner: both neighbours equally steep, the
        // one after it (2.5) lies left of it.
        EXPECT_EQ(l.GetStrBase(1), 30);
        // The end wedges: the carried end point closes the first one.
        EXPECT_EQ(l.GetTxtPnt(0), TPointX(0, -dip, 0));
        EXPECT_TRUE(l.GetFirstFlg(1));
        EXPECT_TRUE(l.GetLastFlg(1));
        EXPECT_NEAR(l.GetFirstPnt(1).dX, 0, 1e-12);
        EXPECT_NEAR(l.GetFirstPnt(1).dY, 0, 1e-12);
        EXPECT_NEAR(l.GetLastPnt(1).dX, 10, 1e-12);
        // The carried ends lie beyond the ground, 10 past its range.
        EXPECT_EQ(l.GetAnsPoint(1, -1), TPointX(0, dip * 10, 0));
        EXPECT_EQ(l.GetAnsPoint(1, 3), TPointX(10, dip * 10, 0));
    }
}

TEST(HeightLines, EveryFurtherCrossingClosesOneMoreAreaAndShortLayersNone) {
    TLuPoints l;
    SetLayer(l, 0, Profile({{0, 0}, {20, 0}}));
    SetLayer(l, 1, Profile({{0, 1}, {5, -1}, {10, 1}, {15, -1}, {20, 1}}));
    l.AnalyzePolygon();
    // Crossings at the carried start, 2.5, 7.5, 12.5, 17.5 and the carried
    // end: five areas, fill and cut in turn.
    ASSERT_EQ(l.PolyNN(), 5);
    const double area[5] = {1.25, 2.5, 2.5, 2.5, 1.25};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.GetKiriFlg(i), i % 2 == 1) << i;
        EXPECT_NEAR(l.GetPolyArea(i), area[i], 1e-9) << i;
    }

    // Copies take the answers, not the areas; a layer of one answer gives none.
    TLuPoints c;
    c.Assign(l);
    EXPECT_EQ(c.GetAnsNn(1), 5);
    EXPECT_EQ(c.PolyNN(), 0);
    SetLayer(c, 0, Profile({{3, 0}}));
    c.AnalyzePolygon();
    EXPECT_EQ(c.PolyNN(), 0);
    l.Clear();
    EXPECT_EQ(l.PolyNN(), 0);
    EXPECT_EQ(l.GetAnsNn(0), 0);
}

TEST(HeightLines, PointAndListOperations) {
    TLuPoints p;
    p.Insert(5, 1, 2, 3); // without points: the only one
    p.Insert(0, 0, 0, 0);
    p.Insert(2, 9, 9, 9);
    ASSERT_EQ(p.PntCount(), 3);
    EXPECT_EQ(*p.FirstPoint(), TPointX(0, 0, 0));
    EXPECT_EQ(*p.LastPoint(), TPointX(9, 9, 9));
    EXPECT_THROW(p.Insert(7, 0, 0, 0), EListError);
    p.Exchange(0, 2);
    EXPECT_EQ(p.Points[0], TPointX(9, 9, 9));
    p.Delete(10);
    p.Delete(1);
    EXPECT_EQ(p.PntCount(), 2);
    p.SetPntCount(0);
    EXPECT_EQ(p.FirstPoint(), nullptr);

    TestDir();
    TLuLineList L;
    L.Add(0, 0, 1, 1, AnsiString("a"));
    L.SetCount(3);
    ASSERT_EQ(L.Count(), 3);
    EXPECT_EQ(L.GetItems(2).PntCount(), 2);
    L.GetItems(1).SetPntCount(1);
    std::vector<int> idx;
    L.GetValidIdxList_old(idx);
    EXPECT_EQ(idx, (std::vector<int>{0, 2}));
    L.Insert(1, 5, 6, 7, 8, AnsiString("b"));
    EXPECT_EQ(L.GetItems(1).Points[1], TPointX(7, 8, 0));
    L.Exchange(0, 1);
    EXPECT_EQ(L.GetItems(0).Comment, AnsiString("b"));
    TLuLineList M;
    M.AddLines(L);
    M.AddLines(M);
    ASSERT_EQ(M.Count(), 8);
    EXPECT_EQ(M.GetItems(4).Comment, AnsiString("b"));
    EXPECT_EQ(M.GetItems(4).Points, L.GetItems(0).Points);
    L.SetCount(-1);
    EXPECT_EQ(L.Count(), 0);
}
