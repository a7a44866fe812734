// Line-with-texts figures: building them step by step, expanding the steps
// into coordinates, and the segment and text lists.
#include "engine/drawing/MakePolyline2.h"
#include "engine/drawing/Polyline2Expand.h"

#include "DrawingFixture.h"

#include <cmath>
#include <cstring>

namespace kel::test {
namespace {

constexpr double kEps = 1e-9;

TEST(MakePolyline2Test, StepsNeedAStartAndTakeTheCurrentAttributes) {
    TMakePolyline2 m;
    // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        try { m.LineTo(1, 1); } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), "1点目はMoveTo以外指定できません");
            throw;
        },
        EKelError);
    EXPECT_EQ(Val(m.Addr()->nn), Val(0));
    // A step copies the attributes set at the time it is added into its vertex, so they must be
    // set before the call. MoveTo gives a vertex flag of 0 and LineTo one of 1.
    m.LineNo = 7;
    m.ColorNo = 3;
    m.EditFlg = 2;
    m.MoveTo(0, 0, 0);
    m.LineTo(1, 0);
    TPolyline2* p = m.Addr();
    ASSERT_EQ(Val(p->nn), Val(2));
    EXPECT_EQ(Val(p->lpPnt[0].Flgs), Val(0));
    EXPECT_EQ(Val(p->lpPnt[1].Flgs), Val(1));
    EXPECT_EQ(Val(p->lpPnt[1].nAttr), Val(7));
    EXPECT_EQ(Val(p->lpPnt[1].nColor), Val(3));
    EXPECT_EQ(Val(p->lpPnt[1].Edit.EditFlg), Val(2));

    // The loop fills the vertices up to 64, exactly the room there is, and the next LineTo raises
    // it to 128. The address is fetched again afterwards because growing may move the array.
    for (int i = 2; i < 64; ++i)
        m.LineTo(i, 0);
    EXPECT_EQ(Val(m.PntCapacity()), Val(64));
    m.LineTo(64, 0);
    EXPECT_EQ(Val(m.PntCapacity()), Val(128));
    p = m.Addr();
    for (int i = 1; i < 65; ++i)
        ASSERT_EQ(Val(p->lpPnt[i].Pnt.dX), Val(i)) << i;
}

TEST(MakePolyline2Test, ShiftAnglesOfHalfATurnOrMoreAreRefusedInModeThree) {
    // Angles are first brought into 0 to 2pi, so -pi/2 counts as 3pi/2 and mode 3 refuses both.
    // Mode 1 accepts them and stores the reduced angle.
    struct Case {
        int32_t smode;
        double angle;
        bool throws;
    } cases[] = {{3, 3 * M_PI / 2, true},
                 {3, -M_PI / 2, true},
                 {3, M_PI / 4, false},
                 {1, 3 * M_PI / 2, false},
                 {1, -M_PI / 2, false}};
    for (const Case& c : cases) {
        TMakePolyline2 m;
        m.SMode = c.smode;
        m.MoveTo(0, 0, 0);
        if (c.throws) {
            try {
                m.LineTo_SL(c.angle, 1);
                ADD_FAILURE() << c.angle;
            } catch (const EKelError& e) {
                EXPECT_STREQ(e.what(), "SMode=2の場合、180度以上のシフト角は使用できません");
            }
        } else {
            EXPECT_NO_THROW(m.LineTo_SL(c.angle, 1));
            EXPECT_GE(Val(m.Addr()->lpPnt[1].Step.SRec.dAngle), Val(0.0));
            EXPECT_LT(Val(m.Addr()->lpPnt[1].Step.SRec.dAngle), Val(2 * M_PI));
        }
    }
}

TEST(MakePolyline2Test, TextsStoreScaledPositionsAndTurnWhenReversed) {
    TMakePolyline2 m;
    m.MoveTo(0, 0, 0);
    m.LineTo(10, 0);
    // The position along the section and the height are stored as integers a hundred times larger:
    // 50 as 5000 and 3.5 as 350. The empty text that follows is not stored, so the count stays at
    // 1.
    m.TextOut(0, 50, -2.5, 0.25, "abc", 3.5);
    m.TextOut(0, 0, 0, 0, "", 1);
    TPolyline2* p = m.Addr();
    ASSERT_EQ(Val(p->snn), Val(1));
    EXPECT_EQ(Val(p->lpText[0].HPos), Val(5000));
    EXPECT_EQ(Val(p->lpText[0].VPos), Val(-24));
    EXPECT_EQ(Val(p->lpText[0].dHeight), Val(350));
    EXPECT_EQ(Val(p->lpText[0].nn), Val(3));
    EXPECT_STREQ(p->lpText[0].lpStr, "abc");

    // Reversed text is turned by half a turn, and its base changes from 10 to 32 to go with that.
    m.RevText = true;
    m.StrBase = 10;
    m.TextOut(0, 0, 0, 0, "x", 1);
    EXPECT_EQ(Val(m.Addr()->lpText[1].nBase), Val(32));
    EXPECT_NEAR(m.Addr()->lpText[1].dS, M_PI, kEps);
}

TEST(MakePolyline2Test, CopiesAreIndependentOfTheBuilder) {
    TMakePolyline2 m;
    m.LineLayer = 5;
    m.MoveTo(0, 0, 0);
    m.LineTo(1, 1);
    // CopyData makes a new record that the caller frees with FreeFigureData. Without texts its
    // text pointer is null.
    TPolyline2* a = nullptr;
    m.CopyData(a);
    ASSERT_NE(Val(a), Val(nullptr));
    EXPECT_EQ(Val(a->snn), Val(0));
    EXPECT_EQ(Val(a->lpText), Val(nullptr));
    EXPECT_EQ(Val(a->nLineLayer), Val(5));
    ASSERT_EQ(Val(a->nn), Val(2));
    EXPECT_NE(Val(a->lpPnt), Val(m.Addr()->lpPnt));
    m.TextOut(0, 0, 0, 0, "t", 1);
    TPolyline2* b = nullptr;
    m.CopyData(b);
    // Freeing the first copy before looking at the second shows that they share no vertex or text
    // storage with each other; the builder still has its two vertices at the end.
    FreeFigureData(BREL_POLYLINE2, a);
    ASSERT_EQ(Val(b->snn), Val(1));
    EXPECT_STREQ(b->lpText[0].lpStr, "t");
    FreeFigureData(BREL_POLYLINE2, b);
    EXPECT_EQ(Val(m.Addr()->nn), Val(2));
    // InitPoly drops the vertices but keeps the settings, so LineLayer is still 5.
    m.InitPoly();
    EXPECT_EQ(Val(m.Addr()->nn), Val(0));
    EXPECT_EQ(Val(m.LineLayer), Val(5));
}

// Holds the two buffers that an expansion allocates. Each Expand frees the previous pair first, so
// a test must read its results before it expands again; TearDown frees the last pair.
class ExpandTest : public ::testing::Test {
protected:
    void TearDown() override { Free(); }
    int32_t Expand(TMakePolyline2& m, int32_t scale, double viewAngle) {
        Free();
        // The result is -1 for a figure that can't be expanded; in the tests below it otherwise
        // equals the number of texts.
        return brelPoly2ToPolyListCore(scale, viewAngle, &block_, m.Addr(), &pnt_, &txt_);
    }
    void Free() {
        BrelFreeMem(pnt_);
        BrelFreeMem(txt_);
        // Resetting the pointers keeps the next Free from releasing the same buffers twice, and
        // leaves null behind if the expansion fails.
        pnt_ = nullptr;
        txt_ = nullptr;
    }
    TBlock block_{};
    TPolyPnt* pnt_ = nullptr;
    TMText_buf* txt_ = nullptr;
};

TEST_F(ExpandTest, RelativeStepsInPaperUnitsFollowThePreviousDirection) {
    TMakePolyline2 m;
    m.SMode = 1;
    // Lengths are paper units here: 10 at a scale of 500 gives 10 * 500 / 1000 = 5. The first step
    // turns left from direction 0 and ends at (0,5), the second turns right again and ends at
    // (5,5).
    m.LMode = 1;
    m.MoveTo(0, 0, 0);
    m.LineTo_SL(M_PI / 2, 10);
    m.LineTo_SL(-M_PI / 2, 10);
    ASSERT_EQ(Val(Expand(m, 500, 0)), Val(0));
    EXPECT_NEAR(pnt_[1].Pnt.dX, 0, kEps);
    EXPECT_NEAR(pnt_[1].Pnt.dY, 5, kEps);
    EXPECT_NEAR(pnt_[1].Pnt.dS, M_PI / 2, kEps);
    EXPECT_NEAR(pnt_[1].Pnt.dL, 5, kEps);
    EXPECT_EQ(Val(pnt_[1].Mode), Val(0));
    // The second step turns back to the initial direction.
    EXPECT_NEAR(pnt_[2].Pnt.dX, 5, kEps);
    EXPECT_NEAR(pnt_[2].Pnt.dY, 5, kEps);
}

TEST_F(ExpandTest, PaperDirectionsAreTurnedByThePaperAngle) {
    TMakePolyline2 m;
    m.SMode = 2;
    m.MoveTo(0, 0, 0);
    m.LineTo_SL(M_PI / 2, 1);
    ASSERT_EQ(Val(Expand(m, 1000, M_PI / 6)), Val(0));
    // The paper angle is subtracted from the step's own direction: pi/2 - pi/6 = pi/3.
    EXPECT_NEAR(pnt_[1].Pnt.dS, M_PI / 3, kEps);
}

TEST_F(ExpandTest, AVerticalStepAfterADownwardSegmentRunsReversedAndFlipsItsTexts) {
    TMakePolyline2 m;
    m.MoveTo(0, 0, 0);
    m.LineTo(0, -10); // down on the paper
    m.SMode = 4;
    // The step's direction is upward, pi/2, but the segment before it runs down. The step
    // therefore gets a length of -3 and the reverse flag, and goes from y = -10 to -13. The text
    // on that section has its base changed from 10 to 30.
    m.LineTo_SL(0, 3);
    m.StrBase = 10;
    m.TextOut(1, 50, 0, 0, "t", 2);
    ASSERT_EQ(Val(Expand(m, 1000, 0)), Val(1));
    EXPECT_NEAR(pnt_[1].Pnt.dS, 3 * M_PI / 2, kEps);
    EXPECT_EQ(Val(pnt_[2].Edit.RevFlg), Val(1));
    EXPECT_NEAR(pnt_[2].Pnt.dL, -3, kEps);
    EXPECT_NEAR(pnt_[2].Pnt.dS, M_PI / 2, kEps);
    EXPECT_NEAR(pnt_[2].Pnt.dY, -13, kEps); // against the upward direction
    EXPECT_EQ(Val(txt_[0].StrBase), Val(30));
}

TEST_F(ExpandTest, TextsArePlacedAlongAndAcrossTheirSection) {
    TMakePolyline2 m;
    m.MoveTo(0, 0, 0);
    m.LineTo(20, 0);
    m.TextSFit = 0;
    // 50 is a percentage of the section, so x is half of 20. At scale 1000 the offset 2 and the
    // height 2.5 keep their values.
    m.TextOut(0, 50, 2, 0.1, "mid", 2.5);
    ASSERT_EQ(Val(Expand(m, 1000, 0)), Val(1));
    EXPECT_NEAR(txt_[0].dX, 10, kEps);
    EXPECT_NEAR(txt_[0].dY, 2, kEps);   // to the left of the section
    EXPECT_NEAR(txt_[0].dS, 0.1, kEps); // relative to the section direction 0
    EXPECT_NEAR(txt_[0].dHeight, 2.5, kEps);
}

TEST_F(ExpandTest, BrokenReferencesAreRejected) {
    TMakePolyline2 m;
    m.MoveTo(0, 0, 0);
    // The vertex being added is itself number 1, and a reference must point to a smaller number.
    // The failed expansion hands back no buffer.
    m.LineTo_Idx(1); // not an earlier vertex
    EXPECT_EQ(Val(Expand(m, 1000, 0)), Val(-1));
    EXPECT_EQ(Val(pnt_), Val(nullptr));
    TMakePolyline2 t;
    t.MoveTo(0, 0, 0);
    t.LineTo(1, 0);
    t.TextOut(1, 0, 0, 0, "x", 1); // section 1 needs a third vertex
    EXPECT_EQ(Val(Expand(t, 1000, 0)), Val(-1));
    TMakePolyline2 ok;
    ok.MoveTo(0, 0, 0);
    ok.LineTo(3, 4);
    // A reference to vertex 0 takes over its position and still draws a line there, as the flag of
    // 1 shows.
    ok.LineTo_Idx(0);
    ASSERT_EQ(Val(Expand(ok, 1000, 0)), Val(0));
    EXPECT_EQ(Val(pnt_[2].Pnt.dX), Val(0.0));
    EXPECT_EQ(Val(pnt_[2].Flgs), Val(1));
}

class ShapeListTest : public DrawingFixture {
protected:
    // Builds a complete figure: the copied record goes into a header in a block, is expanded at
    // scale 1000, and the two buffers are stored back in the record, where the shape functions
    // find them.
    THeader* Figure(TMakePolyline2& m) {
        TBlock* b = AddBlock(11);
        THeader* h = AddFigure(b, BREL_POLYLINE2, 0);
        TPolyline2* poly = nullptr;
        m.CopyData(poly);
        h->lpData = poly;
        TPolyPnt* pnt = nullptr;
        TMText_buf* txt = nullptr;
        // An ASSERT can't be used here because the function returns a value.
        EXPECT_GE(Val(brelPoly2ToPolyList(p_, 1000, h, &pnt, &txt)), Val(0));
        poly->PntBuf = pnt;
        poly->TxtBuf = txt;
        return h;
    }
};

TEST_F(ShapeListTest, OnlyDrawnStepsGiveSegmentsAndTextsTurnToReadUpright) {
    TMakePolyline2 m;
    m.MoveTo(0, 0, 0);
    // This step moves to (5,0) without drawing, so the one segment runs from there to (5,5). Its
    // Index is that of its end vertex, 2.
    m.MoveTo_SL(0, 5);
    m.LineTo(5, 5);
    m.TextAngle = 2;
    m.TextSFit = 1;
    m.StrBase = 10;
    m.TextOut(1, 0, 0, 3 * M_PI / 2, "up", 1);
    THeader* h = Figure(m);
    TBrelPtrList lines{}, texts{};
    ASSERT_TRUE(brelGetShape_PlotPolyLine2Core(0, static_cast<TPolyline2*>(h->lpData), &lines, &texts));
    ASSERT_EQ(Val(lines.Count), Val(1));
    auto* seg = static_cast<TPolyline2_Line*>(lines.Items[0]);
    EXPECT_EQ(Val(seg->Index), Val(2));
    EXPECT_NEAR(seg->StX, 5, kEps);
    EXPECT_NEAR(seg->EdY, 5, kEps);
    ASSERT_EQ(Val(texts.Count), Val(1));
    auto* text = static_cast<TPolyline2_Text*>(texts.Items[0]);
    // Text at 3pi/2 would read downward, so half a turn is added and the base goes from 10 to 32.
    // The sum 5pi/2 is not reduced to below a full turn.
    EXPECT_NEAR(text->ds, 5 * M_PI / 2, kEps);
    EXPECT_EQ(Val(text->StrBase), Val(32));
    EXPECT_STREQ(text->Text, "up");
    // Clearing frees the entries and resets the list to zero and null, so lines can be filled
    // again below.
    brelClearLineList(&lines);
    brelClearTextList(&texts);
    EXPECT_EQ(Val(lines.Count), Val(0));
    EXPECT_EQ(Val(lines.Items), Val(nullptr));

    TMakePolyline2 moves;
    moves.MoveTo(0, 0, 0);
    moves.MoveTo_SL(0, 1);
    THeader* hm = Figure(moves);
    // The text list is optional and may be null. A figure made only of moves succeeds with an
    // empty segment list.
    ASSERT_TRUE(brelGetShape_PlotPolyLine2(p_, hm, &lines, nullptr));
    EXPECT_EQ(Val(lines.Count), Val(0));
    ASSERT_TRUE(brelGetShape_PlotPolyLine2(p_, h, &lines, nullptr));
    EXPECT_EQ(Val(lines.Count), Val(1));
    brelClearLineList(&lines);
}

} // namespace
} // namespace kel::test
