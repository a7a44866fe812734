#include "engine/rail/Turnout.h"

#include "platform/sys/KelError.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "core/base/PlotTextHelpers.h"
#include "core/values/ToleranceMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

std::vector<uint8_t> BytesOf(const std::function<void(TStream&)>& w) {
    TMemoryStream m;
    w(m);
    return m.Bytes();
}

void PutInt32(std::vector<uint8_t>& b, int32_t v) {
    uint8_t x[4];
    std::memcpy(x, &v, 4);
    b.insert(b.end(), x, x + 4);
}

// A list entry: kind code and the turnout's block.
void AppendEntry(std::vector<uint8_t>& b, int32_t code, TTurnoutBase& t) {
    PutInt32(b, code);
    const std::vector<uint8_t> blk = BytesOf([&](TStream& s) { t.DoSaveToStream(s); });
    b.insert(b.end(), blk.begin(), blk.end());
}

TTurnParamKind& Params(TTurnoutBase& t) {
    return dynamic_cast<TTurnParamKind&>(t);
}

TEST(Turnout, KindTable) {
    struct Case {
        uint8_t code;
        const char* name;
        int pnames, params;
    };
    const Case cases[] = {
        {0, "片開分岐器", 1, 8},
        {1, "両開分岐器", 1, 8},
        {2, "振分分岐器", 1, 8},
        {3, "シーサス クロッシング", 4, 7},
        {4, "ダイヤモンド クロッシング", 1, 5},
        {5, "シングル スリップ スイッチ", 1, 8},
        {6, "ダブル スリップ スイッチ", 1, 8},
        {7, "外方分岐器", 1, 12},
        {8, "内方分岐器", 1, 11},
        {9, "乗越分岐器", 1, 7},
        {10, "可動式横取装置", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        std::unique_ptr<TTurnoutBase> t = NewTurnout(c.code);
        EXPECT_FALSE(t->IsDummy());
        EXPECT_EQ(t->GetTurnType(), c.code);
        EXPECT_EQ(t->GetTurnName(), c.name);
        EXPECT_EQ(t->GetPNameCount(), c.pnames);
        EXPECT_EQ(Params(*t).ParamCount(), c.params);
        EXPECT_EQ(t->TurnKind(), tpGene);
        EXPECT_EQ(t->ShapeStyle().nColor, 2);
        // The movable device alone is not interlocked.
        EXPECT_EQ(t->Interlocking(), c.code != 10);
    }
    EXPECT_TRUE(NewTurnout(11)->IsDummy());
}

TEST(Turnout, ShapesOfTheBranchingKinds) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    t->SetCommaText("S,10-A,10,5-43-46.479,10,20,0,0,0,0,0"); // θ = 0.1 rad
    EXPECT_NEAR(Params(*t).Param(0), 0.1, 1e-7);
    Params(*t).SetParam(0, 0.1);
    t->ClearShape();
    t->MakeShapes();
    ASSERT_EQ(t->BasePoints().size(), 5u);
    EXPECT_EQ(t->BasePoints()[0].Name, "P先");
    EXPECT_EQ(t->BasePoints()[0].x, -10);
    const TTurnoutBasePoint& b = t->BasePoints()[4];
    EXPECT_NEAR(b.x, 19.90008, 5e-6);
    EXPECT_NEAR(b.y, -1.99667, 5e-6);
    EXPECT_EQ(b.XNorm, tdRev);
    ASSERT_EQ(t->Texts().size(), 1u);
    EXPECT_NEAR(t->Texts()[0].x, 19.95004, 5e-6);
    EXPECT_NEAR(t->Texts()[0].y, -0.99833, 5e-6);
    EXPECT_EQ(t->Texts()[0].Text, "%T");
    EXPECT_EQ(t->Tangents().size(), 3u);
    EXPECT_TRUE(t->Tangents()[2].IsEditDirect);
    const TTurnDispPoint& d = t->GetDispPoint(0);
    EXPECT_EQ(d[tdpPI], 0);
    EXPECT_EQ(d[tdpPT2], 3);
    EXPECT_EQ(d[tdpPT3], -1);
    EXPECT_EQ(t->GetDispPoint(1)[tdpPI], -1);
    EXPECT_EQ(t->IndexOfBasePoint("P尻"), 2);
    EXPECT_EQ(t->IndexOfBasePoint("P"), -1);

    // The symmetrical kind: both heels at l2 from the intersection, at ±θ/2.
    std::unique_ptr<TTurnoutBase> s = NewTurnout(ttSymmetrical);
    Params(*s).SetParam(0, 0.2);
    Params(*s).SetParam(2, 25);
    s->ClearShape();
    s->MakeShapes();
    const TPointX& h1 = s->Points()[2].Pnt;
    const TPointX& h2 = s->Points()[3].Pnt;
    EXPECT_NEAR(std::hypot(h1.dX, h1.dY), 25, 1e-12);
    EXPECT_NEAR(std::atan2(h1.dY, h1.dX), -0.1, 1e-12);
    EXPECT_NEAR(std::atan2(h2.dY, h2.dX), 0.1, 1e-12);

    // The movable device with g = 0: its cross line and first area point at
    // the origin.
    std::unique_ptr<TTurnoutBase> m = NewTurnout(ttMovable);
    Params(*m).SetParam(0, 0.1), Params(*m).SetParam(2, 10), Params(*m).SetParam(3, 12);
    m->ClearShape();
    m->MakeShapes();
    ASSERT_EQ(m->FillAreas().size(), 1u);
    EXPECT_EQ(m->FillAreas()[0].Pattern, thpAnsi31);
    EXPECT_EQ(m->FillAreas()[0].Count, 4);
    const double ax = m->FillAreas()[0].Pnt[0].dX; // packed points: copied out
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(m->Lines()[0].dX1, 0);
    EXPECT_EQ(m->Lines()[0].dY2, 0);
    std::unique_ptr<TTurnoutBase> r = NewTurnout(ttRunOver);
    EXPECT_EQ(r->FillAreas().size(), 1u);
    EXPECT_EQ(r->FillAreas()[0].Pattern, thpSolid);
}

TEST(Turnout, ShapesOfTheCrossings) {
    // A diamond crossing at a right angle with l2 = 5.
    std::unique_ptr<TTurnoutBase> d = NewTurnout(ttDiamond);
    Params(*d).SetParam(0, M_PI / 2);
    Params(*d).SetParam(2, 5);
    d->ClearShape();
    d->MakeShapes();
    const TTurnDispPoint& r = d->GetDispPoint(0);
    const TPointX p3 = d->Points()[r[tdpPT4]].Pnt, p4 = d->Points()[r[tdpPT2]].Pnt;
    EXPECT_NEAR(p3.dX, 0, 1e-12);
    EXPECT_NEAR(p3.dY, 5, 1e-12);
    EXPECT_NEAR(p4.dX, 0, 1e-12);
    EXPECT_NEAR(p4.dY, -5, 1e-12);
    EXPECT_NEAR(d->Texts()[0].x, -2.5, 1e-12);
    EXPECT_NEAR(d->Texts()[0].y, -2.5, 1e-12);
    EXPECT_EQ(d->Texts()[0].StrBase, 20);
    EXPECT_EQ(NewTurnout(ttSingle)->Lines().size(), 3u);
    EXPECT_EQ(NewTurnout(ttDouble)->Lines().size(), 4u);

    // The scissors crossing: D 4, l 30, l1 3, l2 10, ld 6.
    std::unique_ptr<TTurnoutBase> s = NewTurnout(ttScissors);
    EXPECT_FALSE(Params(*s).SetCommaList({"a", "b", "c", "4", "3", "10", "30", "0", "6"})); // 9 fields
    s->SetCommaText("SC,8-A,8,4,3,10,30,0,6,0-00-00.000");
    EXPECT_EQ(Params(*s).Param(3), 30);
    const TPointX v0 = s->Points()[s->GetDispPoint(0)[tdpPT2]].Pnt;
    EXPECT_NEAR(v0.dY, -1.32164, 5e-6); // e
    const std::vector<TLine>& L = s->Lines();
    ASSERT_EQ(L.size(), 10u);
    const TLine c1 = L[8], c2 = L[9];
    EXPECT_NEAR(c1.dX1, 12, 1e-12);
    EXPECT_NEAR(c1.dY1, -1.6, 1e-12);
    EXPECT_NEAR(c1.dY2, -2.4, 1e-12);
    EXPECT_NEAR(c2.dX1, 18, 1e-12);
    EXPECT_EQ(s->GetDispPoint(3)[tdpPI], 12);
    EXPECT_NEAR(s->Texts()[0].x, 15, 1e-12);
    EXPECT_NEAR(s->Texts()[0].y, -4, 1e-12);
    // Without width or length: no division.
    std::unique_ptr<TTurnoutBase> z = NewTurnout(ttScissors);
    const TPointX zv = z->Points()[z->GetDispPoint(0)[tdpPT2]].Pnt;
    EXPECT_EQ(zv.dY, 0);
}

TEST(Turnout, TurnoutsOnACurve) {
    struct Case {
        double R, a, H, c;
    };
    const Case cases[] = {{100, 20, 2.02041, 20.13579}, {10, 20, 0, 0}, {0, 20, 0, 0}, {-100, 20, 0, 0}};
    for (const Case& c : cases) {
        double H = -1, len = -1;
        TurnArcOffsets(c.R, c.a, H, len);
        EXPECT_NEAR(H, c.H, 5e-6) << c.R;
        EXPECT_NEAR(len, c.c, 5e-6) << c.R;
    }
    EXPECT_NEAR(100 * std::asin(0.2), 20.13579, 5e-6);
    // An unplaced opposite turnout: R 100, l2 20, the branch end at j 30
    // and β 0.1 outward; sgn -1 puts the heel at (20, -H1).
    std::unique_ptr<TTurnoutBase> o = NewTurnout(ttOpposite);
    EXPECT_FALSE(Params(*o).SetCommaList(std::vector<std::string>(14, "1")));
    o->SetCommaText("O,10-A,10,100,0,0,20,0,15,0,0,0,0,30,5-43-46.479");
    ASSERT_EQ(o->Points().size(), 4u);
    const TPointX heel = o->Points()[2].Pnt, toe = o->Points()[1].Pnt, end = o->Points()[3].Pnt;
    EXPECT_NEAR(heel.dX, 20, 1e-12);
    EXPECT_NEAR(heel.dY, -2.02041, 5e-6);
    EXPECT_NEAR(toe.dX, -15, 1e-12);
    EXPECT_NEAR(end.dY, 30 * std::sin(0.1), 1e-6); // -sgn·j·sin β
    ASSERT_EQ(o->Curves().size(), 2u);
    // The records are packed: their fields are copied out.
    const double fwdR = o->Curves()[0].dR1, backR = o->Curves()[1].dR1, fwdLen = o->Curves()[0].dPara;
    EXPECT_EQ(fwdR, -100);
    EXPECT_EQ(backR, 100);
    EXPECT_NEAR(fwdLen, 20.13579, 5e-6);
    // Placed on a curve of positive radius: the other side.
    o->TurnPnt().Valid = true;
    o->TurnPnt().r = 400;
    o->ClearShape();
    o->MakeShapes();
    const TPointX heel2 = o->Points()[2].Pnt;
    EXPECT_NEAR(heel2.dY, 2.02041, 5e-6);
    std::unique_ptr<TTurnoutBase> s = NewTurnout(ttSame);
    std::vector<std::string> fields(13, "1");
    fields.push_back("0-30-00.000");
    EXPECT_TRUE(Params(*s).SetCommaList(fields));
    EXPECT_NEAR(Params(*s).Param(10), M_PI / 360, 1e-12);
}

TEST(Turnout, TurnPointsNumberTheHeels) {
    // A simple turnout branching to the right: its branch heel is heel 1.
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    Params(*t).SetParam(0, 0.1), Params(*t).SetParam(1, 10), Params(*t).SetParam(2, 20);
    std::vector<TTurnoutControlPoint> pts;
    t->GetTurnPoints(pts);
    ASSERT_EQ(pts.size(), 4u);
    const TTurnDispPoint& d = t->GetDispPoint(0);
    EXPECT_EQ(pts[d[tdpPT1]].Name, "P尻1");
    const double y1 = pts[d[tdpPT1]].Pnt.dY, y2 = pts[d[tdpPT2]].Pnt.dY;
    EXPECT_LT(y1, y2);
    EXPECT_EQ(pts[d[tdpPT2]].Name, "P尻2");
    EXPECT_EQ(pts[d[tdpPI]].Name, "P交");
    // A diamond crossing names all four ends.
    std::unique_ptr<TTurnoutBase> c = NewTurnout(ttDiamond);
    Params(*c).SetParam(0, 0.3), Params(*c).SetParam(2, 5);
    c->GetTurnPoints(pts);
    int named = 0;
    for (const TTurnoutControlPoint& p : pts)
        for (const char* n : {"P尻1", "P尻2", "P尻3", "P尻4"})
            named += p.Name == n;
    EXPECT_EQ(named, 4);
}

TEST(Turnout, LabelsAndNames) {
    struct Case {
        TTurnType type;
        int fx;
        const char* label;
    };
    const Case cases[] = {
        {ttSimple, 1, "10"},       {ttSymmetrical, 1, "10 両"}, {ttSymmetrical, -1, "両 10"},
        {ttMovable, 1, "10横取"},  {ttScissors, 1, "SC 10"},    {ttDiamond, 1, "DC 10"},
        {ttSingle, 1, "SSS 10"},   {ttDouble, 1, "DSS 10"},     {ttOpposite, 1, "10 外"},
        {ttOpposite, -1, "外 10"}, {ttSame, -1, "内 10"},       {ttRunOver, 1, "10"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TTurnoutBase> t = NewTurnout(c.type);
        t->SetNo("10番");
        EXPECT_EQ(t->GetTurnLabel(c.fx, 1), c.label) << int(c.type);
    }
    // The asymmetrical kind: its side and ratio.
    std::unique_ptr<TTurnoutBase> a = NewTurnout(ttAsymmetrical);
    a->SetNo("8");
    Params(*a).SetParam(0, 0.05), Params(*a).SetParam(1, 0.1);
    Params(*a).SetRatio("3:5");
    EXPECT_EQ(a->GetTurnLabel(1, 1), "8 右振(5:3)");
    EXPECT_EQ(a->GetTurnLabel(-1, 1), "右振(5:3) 8");
    EXPECT_EQ(a->GetRatioText(), "5:3");
    a->SetXRev(true);
    EXPECT_EQ(a->GetTurnLabel(1, 1), "8 左振(5:3)");
    Params(*a).SetRatio("1:1");
    EXPECT_EQ(a->GetTurnLabel(1, 1), "8 両");
    EXPECT_EQ(a->GetRatioText(), "");
    Params(*a).SetRatio("1:0");
    EXPECT_EQ(a->GetTurnLabel(1, 1), "8");
    EXPECT_EQ(a->SubKeyTitle(), "比率");
    // Names: the kind right-aligned in six characters; the same-side kind
    // adds its radius.
    std::unique_ptr<TTurnoutBase> s = NewTurnout(ttSame);
    s->SetKind("10");
    Params(*s).SetParam(0, 300);
    EXPECT_EQ(s->GetName(), "    10 R=300");
    EXPECT_EQ(s->SubKey(), "300");
    EXPECT_EQ(s->SubKeyTitle(), "基準曲線半径");
}

TEST(Turnout, PlacementOnTheMainLine) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    Params(*t).SetParam(1, 10);
    TTurnPoint& p = t->TurnPnt();
    p.Valid = true, p.x = 100, p.y = 200, p.s = M_PI / 2;
    TTurnoutRefPoint b;
    t->GetBasePnt(b);
    EXPECT_EQ(b.bx, 100);
    EXPECT_EQ(b.bs, M_PI / 2);
    struct Case {
        bool xrev;
        double x, y;
    };
    for (const Case& c : {Case{false, 100, 210}, Case{true, 100, 190}}) {
        b.XRev = c.xrev;
        TPointX pi{0, 0, 0}; // the intersection point
        t->ConvPoint(b, pi);
        EXPECT_NEAR(pi.dX, c.x, 1e-9) << c.xrev;
        EXPECT_NEAR(pi.dY, c.y, 1e-9) << c.xrev;
        // And back into the turnout's frame.
        TTurnoutDirection td;
        TTurnoutBase::GetPlotParam(td, b);
        double x = 0, y = 0;
        t->ConvXYLcl(x, y, b, td, pi.dX, pi.dY);
        EXPECT_NEAR(x, 0, 1e-9);
        EXPECT_NEAR(y, 0, 1e-9);
    }
    // The opposite kind is never mirrored across the track.
    std::unique_ptr<TTurnoutBase> o = NewTurnout(ttOpposite);
    bool xr = false, yr = true;
    o->AdjustDirection(true, true, xr, yr);
    EXPECT_TRUE(xr);
    EXPECT_FALSE(yr);
}

TEST(Turnout, NumberTextAndPointNames) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    struct Case {
        const char *no, *kind, *num;
    };
    const Case cases[] = {{"10.5番", "", "10.5"}, {"", "12-A", "12"}, {"", "abc", "10"}, {"番", "8-A", "番"}};
    for (const Case& c : cases) {
        t->SetNo(c.no);
        t->SetKind(c.kind);
        EXPECT_EQ(t->NumText(), c.num) << c.no << c.kind;
    }
    EXPECT_EQ(t->GetPName(0), "P1"); // empty entry of ID 0
    t->SetPName(0, "分岐A");
    EXPECT_EQ(t->GetPName(0), "分岐A");
}

TEST(TurnoutList, AddNamesThePointsInOrder) {
    TTurnoutList l;
    l.Add(NewTurnout(ttSimple));
    l.Add(NewTurnout(ttScissors));
    EXPECT_EQ(l.GetItems(0).GetPName(0), "P1");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l.GetItems(1).GetPName(i), "P" + std::to_string(i + 2));
    EXPECT_EQ(l.NameCount(), 6);
    EXPECT_EQ(l.GetItems(0).ID(), 0);
    EXPECT_EQ(l.GetItems(1).ID(), 1);
    EXPECT_EQ(l.RefID(), 2);
    EXPECT_EQ(l.IndexOfID(1), 1);
    EXPECT_EQ(l.GetItemsID(7), nullptr);
}

TEST(Turnout, CommaTextRoundTripsAndRefusals) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    t->SetCommaText("A1, 12-A ,10番,5-43-46.494,10,20,30.5,1,600,2,x");
    TTurnParamKind& p = Params(*t);
    EXPECT_EQ(t->TurnID(), "A1");
    EXPECT_EQ(t->Kind(), "12-A");
    EXPECT_EQ(t->No(), "10番");
    const double theta = (5 + 43 / 60.0 + 46.494 / 3600) * M_PI / 180;
    EXPECT_NEAR(p.Param(0), theta, 1e-12);
    EXPECT_EQ(p.Param(1), 10);
    EXPECT_EQ(p.Param(3), 30.5);
    EXPECT_EQ(p.Param(7), 0); // no number
    EXPECT_EQ(t->GetCommaText(), "A1,12-A,10番,5-43-46.494,10.000,20.000,30.500,1.000,600.000,2.000,0.000");
    std::unique_ptr<TTurnoutBase> u = NewTurnout(ttSymmetrical);
    u->SetCommaText(t->GetCommaText());
    EXPECT_TRUE(u->Equal(*t)); // the class is not compared
    // A wrong field count changes nothing.
    EXPECT_FALSE(p.SetCommaList({"a", "b", "c"}));
    EXPECT_EQ(t->TurnID(), "A1");
    // An angle that is no degree-minute-second text.
    try {
        t->SetCommaText("B,K,N,abc,1,2,3,4,5,6,7");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "「abc」は度分秒の形式ではありません");
    }
    // The asymmetrical kind's third field is its ratio; its number text goes.
    std::unique_ptr<TTurnoutBase> a = NewTurnout(ttAsymmetrical);
    a->SetNo("8");
    a->SetCommaText("X,8-A,3:5,0-10-00.000,0-20-00.000,1,2,3,4,5,6");
    EXPECT_EQ(Params(*a).Ratio(), "3:5");
    EXPECT_EQ(a->No(), "");
    EXPECT_EQ(a->GetCommaText(), "X,8-A,3:5,0-10-00.000,0-20-00.000,1.000,2.000,3.000,4.000,5.000,6.000");
}

TEST(TurnoutList, StreamRoundTripAndRegistry) {
    TTurnoutList l;
    l.Add(NewTurnout(ttSimple));
    l.Add(NewTurnout(ttAsymmetrical));
    l.Add(NewTurnout(ttRunOver));
    l.GetItems(0).SetCommaText("S,10-A,10,0-30-00.000,10,20,0,0,0,0,0");
    l.GetItems(0).TurnPnt() = TTurnPoint{true, {0, 0, 0}, 150, 1, 2, 3, 0.5, -300};
    Params(l.GetItems(1)).SetRatio("1:1");
    Params(l.GetItems(2)).SetParam(6, 3.25);
    l.GetItems(2).SetXRev(true);
    const std::vector<uint8_t> b = BytesOf([&](TStream& s) { l.SaveToStream(s); });
    TTurnoutList r;
    TMemoryStream in(b);
    r.LoadFromStream(in);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.GetItems(0).GetCommaText(), l.GetItems(0).GetCommaText());
    EXPECT_TRUE(r.GetItems(0).TurnPnt().Valid);
    const double radius = r.GetItems(0).TurnPnt().r; // packed: copied out
    EXPECT_EQ(radius, -300);
    EXPECT_EQ(Params(r.GetItems(1)).Ratio(), "1:1");
    EXPECT_EQ(Params(r.GetItems(2)).Param(6), 3.25);
    EXPECT_TRUE(r.GetItems(2).XRev());
    EXPECT_EQ(r.RefID(), 3);
    EXPECT_EQ(BytesOf([&](TStream& s) { r.SaveToStream(s); }), b);
}

TEST(TurnoutList, LoadCountsDroppedKindsAndSkipsNewerBytes) {
    std::unique_ptr<TTurnoutBase> a = NewTurnout(ttSimple), b = NewTurnout(ttSimple),
                                  c = NewTurnout(ttSimple);
    a->SetID(3), b->SetID(7), c->SetID(5);
    Params(*c).SetParam(1, 42);
    std::vector<uint8_t> s;
    PutInt32(s, 4);
    AppendEntry(s, 0, *a);
    AppendEntry(s, 11, *b); // no class: read past, its ID still counts
    // A block of a newer writer: 8 more bytes after the parameters.
    std::vector<uint8_t> blk = BytesOf([&](TStream& m) { c->DoSaveToStream(m); });
    int32_t n = 0;
    std::memcpy(&n, blk.data(), 4);
    n += 8;
    std::memcpy(blk.data(), &n, 4);
    blk.insert(blk.end(), 8, 0xAB);
    PutInt32(s, 256); // the low byte picks the class: simple
    s.insert(s.end(), blk.begin(), blk.end());
    AppendEntry(s, 0, *a);
    TTurnoutList l;
    TMemoryStream in(s);
    l.LoadFromStream(in);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.GetItems(1).ID(), 5);
    EXPECT_EQ(l.GetItems(1).GetTurnType(), ttSimple);
    EXPECT_EQ(Params(l.GetItems(1)).Param(1), 42);
    EXPECT_EQ(l.GetItems(2).ID(), 3);
    EXPECT_EQ(l.RefID(), 8);
    EXPECT_EQ(l.NameCount(), 4); // P1..P3 given on load
    EXPECT_EQ(l.GetItems(2).GetPName(0), "P3");

    TTurnoutList e;
    std::vector<uint8_t> zero;
    PutInt32(zero, 0);
    TMemoryStream z(zero);
    e.LoadFromStream(z);
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.RefID(), 1);
    EXPECT_EQ(e.NameCount(), 1);
}

TEST(Turnout, RunOverPartOfOlderFilesTakesTheDefaultG) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttRunOver);
    std::vector<uint8_t> blk = BytesOf([&](TStream& m) { t->DoSaveToStream(m); });
    // Cut the last Double: a 48-byte kind part.
    blk.resize(blk.size() - 8);
    int32_t n = 0;
    std::memcpy(&n, blk.data(), 4);
    n -= 8;
    std::memcpy(blk.data(), &n, 4);
    std::unique_ptr<TTurnoutBase> r = NewTurnout(ttRunOver);
    TMemoryStream in(blk);
    r->DoLoadFromStream(in);
    EXPECT_EQ(Params(*r).Param(6), 4.55);
}

TEST(Turnout, LengthsAndCountsAreCheckedAgainstTheBytesLeft) {
    // A block length beyond the data, and a point-name count of two billion:
    // refused before anything is reserved.
    std::vector<uint8_t> s;
    PutInt32(s, 0x7FFFFFF0);
    s.resize(s.size() + 64, 0);
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    TMemoryStream a(s);
    EXPECT_THROW(t->DoLoadFromStream(a), EReadError);
    TMemoryStream b(s);
    EXPECT_THROW(t->LoadFromStream_PName(b), EReadError);
    std::vector<uint8_t> neg;
    PutInt32(neg, -5);
    TMemoryStream c(neg);
    EXPECT_THROW(t->DoLoadFromStream(c), EReadError);
    // A list count beyond what the bytes can hold.
    std::vector<uint8_t> cnt;
    PutInt32(cnt, 1000);
    PutInt32(cnt, 0);
    TTurnoutList l;
    TMemoryStream d(cnt);
    EXPECT_THROW(l.LoadFromStream(d), EReadError);
}

TEST(TurnoutList, TruncationAtEveryOffsetRaisesAReadError) {
    TTurnoutList l;
    l.Add(NewTurnout(ttScissors));
    l.Add(NewTurnout(ttSame));
    l.GetItems(1).SetTurnID("内方");
    const std::vector<uint8_t> b = BytesOf([&](TStream& s) { l.SaveToStream(s); });
    for (size_t cut = 0; cut < b.size(); ++cut) {
        TTurnoutList r;
        TMemoryStream in(b.data(), cut);
        EXPECT_THROW(r.LoadFromStream(in), EReadError) << cut;
    }
}

// Masters: identifier, kind and number texts and the parameters only, read
// with grade none; a kind without class is dropped, a newer writer's bytes
// skipped, a cut stream or an oversized block refused.
TEST(TurnoutList, MasterStream) {
    TTurnoutList l;
    l.Add(NewTurnout(ttSimple));
    l.Add(NewTurnout(ttScissors));
    l.GetItems(0).SetCommaText("S,10-A,10,0-30-00.000,10,20,0,0,0,0,0");
    l.GetItems(0).SetNo("12番");
    l.GetItems(1).SetTurnID("渡り");
    l.GetItems(0).TurnPnt() = TTurnPoint{true, {0, 0, 0}, 150, 1, 2, 3, 0.5, -300};
    const std::vector<uint8_t> b = BytesOf([&](TStream& s) { l.SaveToStream_Mst(s); });
    TTurnoutList r;
    r.SetNameCount(9);
    TMemoryStream in(b);
    r.LoadFromStream_Mst(in);
    ASSERT_EQ(r.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.GetItems(i).GetTurnType(), l.GetItems(i).GetTurnType());
        EXPECT_EQ(r.GetItems(i).TurnKind(), tpNone);
        EXPECT_EQ(r.GetItems(i).GetCommaText(), l.GetItems(i).GetCommaText());
        EXPECT_EQ(r.GetItems(i).TurnID(), l.GetItems(i).TurnID());
        EXPECT_EQ(r.GetItems(i).No(), l.GetItems(i).No());
        EXPECT_FALSE(r.GetItems(i).TurnPnt().Valid); // no placement in a master
    }
    EXPECT_EQ(r.RefID(), 0);
    EXPECT_EQ(r.NameCount(), 9);
    EXPECT_EQ(BytesOf([&](TStream& s) { r.SaveToStream_Mst(s); }), b);

    // Kind 11 dropped; a master block 4 bytes longer than its reader needs.
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple, tpNone);
    Params(*t).SetParam(1, 42);
    std::vector<uint8_t> blk = BytesOf([&](TStream& m) { t->DoSaveToStream_Mst(m); });
    int32_t n = 0;
    std::memcpy(&n, blk.data(), 4);
    n += 4;
    std::memcpy(blk.data(), &n, 4);
    blk.insert(blk.end(), 4, 0xCD);
    std::vector<uint8_t> s;
    PutInt32(s, 2);
    PutInt32(s, 11);
    s.insert(s.end(), blk.begin(), blk.end());
    PutInt32(s, 0);
    s.insert(s.end(), blk.begin(), blk.end());
    TMemoryStream two(s);
    r.LoadFromStream_Mst(two);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(Params(r.GetItems(0)).Param(1), 42);

    for (size_t cut = 0; cut < b.size(); ++cut) {
        TTurnoutList c;
        TMemoryStream part(b.data(), cut);
        EXPECT_THROW(c.LoadFromStream_Mst(part), EReadError) << cut;
    }
    std::vector<uint8_t> big;
    PutInt32(big, 0x7FFFFFF0);
    big.resize(64, 0);
    TMemoryStream bad(big);
    EXPECT_THROW(t->DoLoadFromStream_Mst(bad), EReadError);
}

// Copies between turnouts, masters and the list's change notices.
TEST(TurnoutList, CopiesMastersAndChangeNotices) {
    TTurnoutList l;
    int changes = 0;
    l.SetOnChanged([&](TTurnoutList& L) {
        EXPECT_EQ(&L, &l);
        ++changes;
    });
    l.Add(NewTurnout(ttSimple));
    l.Add(NewTurnout(ttScissors));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(l.MaxTurnPoints(), static_cast<int>(l.GetItems(1).Points().size()));
    EXPECT_GT(l.GetItems(1).Points().size(), l.GetItems(0).Points().size());

    TTurnoutBase& a = l.GetItems(0);
    a.SetCommaText("S,10-A,10,0-30-00.000,10,20,0,0,0,0,0");
    a.SetNo("8番");
    a.SetInterlocking(false);
    a.SetBasePos(1);
    a.ShapeStyle().nFont = 4;
    a.SetXRev(true);
    std::unique_ptr<TTurnoutBase> b = NewTurnout(ttSimple);
    b->SetID(77);
    b->SetPName(0, "P77");
    b->CopyFrom(a);
    EXPECT_EQ(b->GetCommaText(), a.GetCommaText());
    EXPECT_EQ(b->No(), "8番");
    EXPECT_FALSE(b->Interlocking());
    EXPECT_EQ(b->BasePos(), 1);
    EXPECT_EQ(b->ShapeStyle().nFont, 4);
    EXPECT_TRUE(b->XRev());
    EXPECT_EQ(b->ID(), 77);
    EXPECT_EQ(b->GetPName(0), "P77");
    EXPECT_TRUE(b->Equal(a));

    std::unique_ptr<TTurnoutBase> m = a.CloneMst();
    EXPECT_EQ(m->GetTurnType(), ttSimple);
    EXPECT_EQ(m->TurnKind(), tpNone);
    EXPECT_EQ(m->GetCommaText(), a.GetCommaText());
    EXPECT_EQ(m->No(), "8番");
    EXPECT_FALSE(m->Interlocking());
    EXPECT_FALSE(m->XRev());

    l.Delete(0);
    l.Refresh();
    EXPECT_EQ(changes, 4);
}

TEST(TurnoutList, PointNamesStream) {
    TTurnoutList l;
    l.Add(NewTurnout(ttSimple));
    l.Add(NewTurnout(ttScissors));
    l.GetItems(1).SetPName(2, "渡り");
    const std::vector<uint8_t> b = BytesOf([&](TStream& s) { l.SaveToStream_PName(s); });
    TTurnoutList r;
    r.Add(NewTurnout(ttSimple));
    r.Add(NewTurnout(ttScissors));
    TMemoryStream in(b);
    r.LoadFromStream_PName(in);
    EXPECT_EQ(r.NameCount(), 6);
    EXPECT_EQ(r.GetItems(1).GetPName(2), "渡り");
    EXPECT_EQ(r.GetItems(1).GetPName(3), "P5");
    // Names cut short leave the turnout's names as they were, one per point.
    for (size_t cut = 4; cut < b.size(); ++cut) {
        TTurnoutList c;
        c.Add(NewTurnout(ttSimple));
        c.Add(NewTurnout(ttScissors));
        TMemoryStream in2(b.data(), cut);
        EXPECT_THROW(c.LoadFromStream_PName(in2), EReadError);
        ASSERT_EQ(c.GetItems(1).PNameLength(), 4) << cut;
        EXPECT_FALSE(c.GetItems(1).GetPName(3).empty());
    }
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// A simple turnout (θ 0.1, l1 10, l2 20): tangents 0 toward the toe
// (direction π), 1 toward the main heel (0), 2 along the branch (-0.1).
std::unique_ptr<TTurnoutBase> SimpleTurnout() {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    auto& p = dynamic_cast<TTurnParamKind&>(*t);
    p.SetParam(0, 0.1), p.SetParam(1, 10), p.SetParam(2, 20);
    t->ClearShape();
    t->MakeShapes();
    return t;
}

TEST(TurnoutDrawing, CalculatedTangentsTakeTheLeastTurnedOther) {
    std::unique_ptr<TTurnoutBase> t = SimpleTurnout();
    ASSERT_EQ(t->Tangents().size(), 3u);
    TLine base, hit;
    // The branch against the main heel's tangent (0.1 apart; the toe's is
    // π - 0.1 apart, the zero line ties and comes last).
    t->GetCalcTangents(-1, 2, base, hit);
    EXPECT_EQ(hit.dX2, t->Tangents()[2].Line.dX2);
    EXPECT_EQ(base.dX2, 20);
    // The main heel: the toe is opposite and the zero line parallel, both
    // passed over; the branch remains.
    t->GetCalcTangents(-1, 1, base, hit);
    EXPECT_EQ(base.dX2, t->Tangents()[2].Line.dX2);
    // A kind with one tangent measures it from the zero line.
    std::unique_ptr<TTurnoutBase> c = NewTurnout(7);
    c->ClearShape();
    c->MakeShapes();
    ASSERT_EQ(c->Tangents().size(), 1u);
    c->GetCalcTangents(-1, 0, base, hit);
    EXPECT_EQ(base.dX1, 0);
    EXPECT_EQ(base.dX2, 0);
    EXPECT_EQ(base.dY2, 0);
}

TEST(TurnoutDrawing, ShapesInDrawingCoordinates) {
    std::unique_ptr<TTurnoutBase> t = SimpleTurnout();
    t->SetnLayerNo(3);
    t->SetnMojiLayerNo(4);
    TTurnoutRefPoint b;
    b.bx = 100, b.by = 200, b.bs = M_PI / 2;
    TTurnDrawInfo d;
    t->BeginDraw(d, nullptr, nullptr, 9, b);
    EXPECT_EQ(d.LineProp.nLayer, 3);
    EXPECT_EQ(d.TextProp.nLayer, 4);
    EXPECT_EQ(d.TextProp.StrBase, 11);
    EXPECT_EQ(d.TextProp.TextHeight, 5.0);
    // The toe (base point 0) at the placement, the intersection 10 on.
    TLine l;
    t->GetPlotTangentData(l, d, 0);
    EXPECT_NEAR(l.dX1, 100, 1e-9);
    EXPECT_NEAR(l.dY1, 210, 1e-9);
    EXPECT_NEAR(l.dX2, 100, 1e-9);
    EXPECT_NEAR(l.dY2, 200, 1e-9);
    bool visible = false;
    TPointX p;
    t->GetPlotPointData(visible, p, d, 0);
    EXPECT_NEAR(p.dX, 100, 1e-9);
    EXPECT_NEAR(p.dY, 210, 1e-9);
    // The label reads along the track; turned past upside down it is
    // turned back with its origin.
    TTurnPlotText tx;
    t->GetPlotTextData(tx, d, 0);
    EXPECT_NEAR(tx.Angle, M_PI / 2, 1e-12);
    EXPECT_EQ(tx.StrBase, 11);
    EXPECT_EQ(tx.Text, t->GetTurnLabel(1, 1));
    b.bs = 3 * M_PI / 2;
    t->BeginDraw(d, nullptr, nullptr, 0, b);
    t->GetPlotTextData(tx, d, 0);
    EXPECT_NEAR(tx.Angle, M_PI / 2, 1e-12);
    EXPECT_EQ(tx.StrBase, ReverseTextOrigin(11));
    EXPECT_EQ(tx.Text, t->GetTurnLabel(-1, -1));
}

// The drawing data of a turnout at its own placement: every tangent, only
// the visible control points, the lines, the hatched areas with more than
// two points, and texts unless the style has no font.
TEST(TurnoutDrawing, DrawingDataAtThePlacement) {
    std::unique_ptr<TTurnoutBase> t = SimpleTurnout();
    t->TurnPnt().Valid = true;
    t->TurnPnt().x = 100, t->TurnPnt().y = 200, t->TurnPnt().s = M_PI / 2;
    TTurnDovData dov;
    t->PlotDov(nullptr, nullptr, 0, dov);
    ASSERT_EQ(dov.Tangents.size(), 3u);
    EXPECT_NEAR(dov.Tangents[0].dY1, 210, 1e-9); // the intersection, 10 past the toe
    EXPECT_NEAR(dov.Tangents[0].dY2, 200, 1e-9);
    // P交 and P先 are shown; both heels are hidden.
    ASSERT_EQ(dov.Points.size(), 2u);
    EXPECT_NEAR(dov.Points[0].dY, 210, 1e-9);
    EXPECT_NEAR(dov.Points[1].dY, 200, 1e-9);
    ASSERT_EQ(dov.Lines.size(), 1u);
    EXPECT_NEAR(dov.Lines[0].dX1, 100, 1e-9); // the main heel 20 past the intersection
    EXPECT_NEAR(dov.Lines[0].dY1, 230, 1e-9);
    EXPECT_TRUE(dov.Areas.empty());
    ASSERT_EQ(dov.Texts.size(), 1u);
    EXPECT_EQ(dov.Texts[0].Text, t->GetTurnLabel(1, 1));
    // Without a font no text is drawn; a second call starts afresh.
    t->ShapeStyle().nFont = -1;
    t->PlotDov(nullptr, nullptr, 0, dov);
    EXPECT_TRUE(dov.Texts.empty());
    EXPECT_EQ(dov.Points.size(), 2u);

    // The run-over kind hatches its triangle, the movable kind its
    // quadrangle; an area of two points is not drawn.
    struct Case {
        int kind;
        TTurnHatchPattern pattern;
        size_t points;
    };
    for (const Case& c : {Case{ttRunOver, thpSolid, 3}, Case{ttMovable, thpAnsi31, 4}}) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TTurnoutBase> k = NewTurnout(c.kind);
        TTurnoutRefPoint b;
        b.bx = 5;
        k->AddDovHeader(nullptr, nullptr, 0, b, dov);
        ASSERT_EQ(dov.Areas.size(), 1u);
        EXPECT_EQ(dov.Areas[0].Pattern, c.pattern);
        ASSERT_EQ(dov.Areas[0].Pnts.size(), c.points);
        double x = 0, y = 0;
        k->ConvXY(x, y, dov.DrawInfo.BasePnt, dov.DrawInfo.TD, k->FillAreas()[0].Pnt[1].dX,
                  k->FillAreas()[0].Pnt[1].dY);
        EXPECT_EQ(dov.Areas[0].Pnts[1].dX, x);
        EXPECT_EQ(dov.Areas[0].Pnts[1].dY, y);
    }
}

// A line placed end by end as points are; the base lines' texts by index.
TEST(TurnoutDrawing, LinesPlacedAndBaseLineTexts) {
    std::unique_ptr<TTurnoutBase> t = SimpleTurnout();
    TTurnoutRefPoint b;
    b.bx = 100, b.by = 200, b.bs = M_PI / 2;
    TLine l{};
    l.dX1 = 0, l.dY1 = 0, l.dX2 = 20, l.dY2 = 0;
    t->ConvLine(b, l);
    EXPECT_NEAR(l.dX1, 100, 1e-9);
    EXPECT_NEAR(l.dY1, 210, 1e-9);
    EXPECT_NEAR(l.dX2, 100, 1e-9);
    EXPECT_NEAR(l.dY2, 230, 1e-9);
    const auto texts = t->GetBaseLinesStrings();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::pair<std::string, int>{"P先→P交", 0}));
    EXPECT_EQ(texts[1].second, 1);
}

TEST(TurnoutDrawing, MirroredArcsTurnAndChangeSides) {
    std::unique_ptr<TTurnoutBase> c = NewTurnout(7);
    TTurnoutRefPoint b;
    TTurnDrawInfo d;
    c->BeginDraw(d, nullptr, nullptr, 0, b);
    ASSERT_FALSE(c->Curves().empty());
    TOrvLine2R plain;
    c->GetPlotCurveData(plain, d, 0);
    d.TD.XFlg = -1;
    TOrvLine2R mirrored;
    c->GetPlotCurveData(mirrored, d, 0);
    // Packed records: the fields copied out.
    const double ms = mirrored.dS, ps = plain.dS, mr1 = mirrored.dR1, pr1 = plain.dR1, mr2 = mirrored.dR2,
                 pr2 = plain.dR2;
    EXPECT_NEAR(ms, NormalizeRad(M_PI + ps), 1e-12);
    EXPECT_EQ(mr1, -pr1);
    EXPECT_EQ(mr2, -pr2);
}

// Placed at x = 100 on a straight alignment along X from station 0: the toe,
// the intersection and the main heel lie on it, the branch heel 2 m off.
TEST(TurnoutDrawing, PointsOnTheMainLine) {
    std::unique_ptr<TTurnoutBase> t = SimpleTurnout();
    TTurnPoint& p = t->TurnPnt();
    p.Valid = true, p.x = 100, p.y = 0, p.s = 0;
    testing::TestAlignment a;
    a.Build({0, 0, 0}, 0, {testing::Straight(500)});
    TStaList l;
    t->GetTurnPointsOnSyuline(l, &a.syu);
    ASSERT_EQ(l.Count(), 3);
    l.Sort();
    EXPECT_NEAR(l.Items(0), 100, 1e-6);
    EXPECT_NEAR(l.Items(1), 110, 1e-6);
    EXPECT_NEAR(l.Items(2), 130, 1e-6);
    EXPECT_NE(l.StaRec(1).Text.find("(P交)"), std::string::npos);
    EXPECT_NEAR(l.StaRec(2).dX, 130, 1e-6);
    // Without main points nothing is added.
    TTeskSYU none{};
    t->GetTurnPointsOnSyuline(l, &none);
    t->GetTurnPointsOnSyuline(l, nullptr);
    EXPECT_EQ(l.Count(), 3);

    // Over a list: the turnout on the line is copied with its placement,
    // the one 50 m beside it adds nothing; asked twice, the stations stay
    // without duplicates.
    TTurnoutList list;
    list.Add(SimpleTurnout());
    list.Add(SimpleTurnout());
    list.GetItems(0).TurnPnt() = p;
    TTurnPoint off = p;
    off.y = 50;
    list.GetItems(1).TurnPnt() = off;
    EXPECT_EQ(list.IndexOf(&list.GetItems(1)), 1);
    EXPECT_EQ(list.IndexOf(t.get()), -1);
    TTurnoutList on(true);
    TStaList sl;
    list.GetTurnPointsOnSyuline(on, sl, &a.syu);
    list.GetTurnPointsOnSyuline(on, sl, &a.syu);
    EXPECT_EQ(sl.Count(), 3);
    ASSERT_EQ(on.Count(), 2);
    EXPECT_EQ(on.GetItems(0).ID(), list.GetItems(0).ID());
    const double x = on.GetItems(0).TurnPnt().x; // packed: copied out
    EXPECT_EQ(x, 100);
    EXPECT_TRUE(on.GetItems(0).TurnPnt().Valid);
}

} // namespace
} // namespace kel
