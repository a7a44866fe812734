// The window's edits of dimension texts and leaders: the dialogs' values in
// and out, one undo item per accepted edit and none for a cancelled one,
// and the points of a line with texts dragged by the mouse with and without
// Ctrl and Shift. Expected positions are worked out from the geometry of
// the drag (on the ray towards the mouse, square to the previous segment),
// not from the expansion's angle conventions.
#include <gtest/gtest.h>

#include "core/base/ScopedSetter.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/MakePolyline2.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

struct TPoint2 {
    double x, y;
};

class TextPartEditsTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Win = TEditWindow::Create(p_, false, &Host);
        // Starts without dialog handlers, so a test gets answers from the ones it installs itself
        // and from no earlier test.
        EditDialogServices() = TEditDialogServices{};
        Win->View().PrepareContext(Win->View().GrCtrl());
    }
    void TearDown() override {
        // The handlers may capture the fixture (OneLine captures this), so they are dropped before
        // it is destroyed.
        EditDialogServices() = TEditDialogServices{};
        Win.reset();
        DrawingTestBase::TearDown();
    }
    // From (100, 100) to (110, 100), then a step of the given modes: angle
    // 0 relative (straight on) and length 5, or for a two-part step 2 + 3.
    // Segment 1 (the step) may have its direction and length edited.
    THeader* Leader(int32_t angleMode, int32_t lengthMode, bool twoPart = false, double length = 5) {
        // The figure has three points: lpPnt[0] and lpPnt[1] are absolute, and lpPnt[2] holds the
        // step. Segment i therefore ends at point i + 1, which is why the tests edit segment 1 and
        // then look at point 2.
        TMakePolyline2 m;
        m.MoveTo(100, 100, 0);
        m.LineTo(110, 100);
        // Set after the first LineTo, so that it goes with the step. Bit 1 lets the direction be
        // dragged and bit 2 the length; a test that wants to drag point 1 sets its flag itself.
        m.EditFlg = 3;
        m.SMode = angleMode;
        m.LMode = lengthMode;
        if (twoPart)
            m.LineTo_SDL(0, 2, length - 2);
        else
            m.LineTo_SL(0, length);
        m.TextOut(1, 5000, 0, 0, "T", 2.5);
        TPolyline2* data = nullptr;
        m.CopyData(data);
        THeader* h = AddFigure(0, BREL_POLYLINE2, data, 0);
        // Taking the ID from the drawing's counter and moving the counter on keeps figures made in
        // a loop from sharing one.
        h->HeaderID = p_->ID_Current++;
        h->bPlot = true;
        Win->UpdateDRect();
        return h;
    }
    static TPolyline2* Poly(THeader* h) { return static_cast<TPolyline2*>(h->lpData); }
    // The expanded point i of the figure, as drawn.
    TPoint2 Point(THeader* h, int32_t i) {
        // The expansion fills PntBuf and TxtBuf. The buffers of an earlier expansion are freed and
        // the pointers nulled first, so that the point returned comes from the present data and
        // not from before the last edit or undo.
        TPolyline2* p = Poly(h);
        BrelFreeMem(p->PntBuf);
        BrelFreeMem(p->TxtBuf);
        p->PntBuf = nullptr, p->TxtBuf = nullptr;
        EXPECT_GE(brelPoly2ToPolyList(p_, Win->View().vScale(), h, &p->PntBuf, &p->TxtBuf), 0);
        return {p->PntBuf[i].Pnt.dX, p->PntBuf[i].Pnt.dY};
    }
    // A snapshot for comparing the figure before and after undo: the raw points, then for each
    // text its fields up to lpStr, then its characters. The copy stops in front of the pointer
    // because equal texts may lie at different addresses.
    static std::string Bytes(THeader* h) {
        const TPolyline2* p = Poly(h);
        std::string s(reinterpret_cast<const char*>(p->lpPnt), sizeof(TPolyPnt) * size_t(p->nn));
        for (int32_t i = 0; i < p->snn; ++i) {
            s.append(reinterpret_cast<const char*>(&p->lpText[i]), offsetof(TMText, lpStr));
            s.append(p->lpText[i].lpStr, size_t(p->lpText[i].nn));
        }
        return s;
    }
    TUndoManager& Undo() { return *Win->GetUndoList(); }
    // The one-line dialog answers with the given values; null text cancels.
    void OneLine(const char* text, double height, int32_t colour) {
        // Replaces the dialog for the edits that follow. The pointer text is captured, not its
        // characters, so it must live until the dialog is called; the tests pass literals.
        EditDialogServices().EditOneLineText = [=, this](void*, TOneLineTextArgs& a) {
            // Kept before the answer is given, so that a test can see what a cancelled dialog was
            // offered.
            Seen = a;
            if (!text)
                return false;
            a.Text = text;
            a.Height = height;
            a.ColorNo = colour;
            return true;
        };
    }

    // Declared ahead of the window that is given its address, so it is also destroyed after it.
    IEditWindowHost Host;
    std::shared_ptr<TEditWindow> Win;
    TOneLineTextArgs Seen;
};

void ExpectAt(TPoint2 p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
}

} // namespace

// The edited step from (110, 100) after segment 0 along +X.
TEST_F(TextPartEditsTest, DraggedStepFollowsTheMouseByKeys) {
    // The step starts at (110, 100), and segment 0 runs along +X, so "square" means along Y. The
    // mouse at (116, 108) is (6, 8) away, 10 long; scaled to the kept length 5 this is (3, 4).
    // With Ctrl the mouse at (112, 93) lies below the line, so the 5 go down to y = 95. With Ctrl
    // and Shift the mouse at (113, 93) is 7 below, and the length becomes 7.
    struct Case {
        const char* what;
        uint32_t shift;
        TPoint2 mouse;
        TPoint2 expected;
    } cases[] = {
        // Direction to the mouse, length 5 kept: 3-4-5 triangle.
        {"direction only", 0, {116, 108}, {113, 104}},
        {"Shift: the point lands on the mouse", kShiftShift, {116, 108}, {116, 108}},
        {"Ctrl: square to the segment, on the mouse's side", kShiftCtrl, {112, 93}, {110, 95}},
        {"Ctrl on the other side", kShiftCtrl, {108, 104}, {110, 105}},
        {"Ctrl and Shift: square, as far as the mouse reaches",
         kShiftCtrl | kShiftShift,
         {113, 93},
         {110, 93}},
    };
    for (const Case& c : cases) {
        // A new figure for each row, since an edit leaves the step turned and perhaps stretched,
        // and the expectations count from the straight step of length 5.
        THeader* h = Leader(1, 0);
        // The drag's start is passed as (0, 0), yet the expected points follow from the mouse's
        // position alone. The start matters when the whole figure is dragged, with segment -1.
        ASSERT_TRUE(Win->EditPolyline2Data(h, 1, c.shift, 0, 0, c.mouse.x, c.mouse.y)) << c.what;
        ExpectAt(Point(h, 2), c.expected.x, c.expected.y, c.what);
        ExpectAt(Point(h, 1), 110, 100, "the start of the step stays");
    }
}

TEST_F(TextPartEditsTest, HalfTurnFoldedAngleKeepsThePointTowardsTheMouse) {
    // Relative angles folded into a half turn: one of the two sides needs
    // the fold, and its lengths turn negative together.
    int folded = 0;
    // The two mice mirror each other across segment 0, at (3, 4) and (3, -4) from the step's
    // start. Both are 5 away, the step's own length of 2 + 3.
    for (const TPoint2 mouse : {TPoint2{113, 104}, TPoint2{113, 96}}) {
        THeader* h = Leader(3, 0, true);
        ASSERT_TRUE(Win->EditPolyline2Data(h, 1, 0, 0, 0, mouse.x, mouse.y));
        const TPolyPnt& q = Poly(h)->lpPnt[2];
        // The unary plus hands the macro the field's value instead of a reference to the field.
        EXPECT_LE(+q.Step2.SRec1.dAngle, M_PI + 1e-12);
        EXPECT_EQ(q.Step2.LRec1.dLength < 0, q.Step2.LRec2.dLength < 0) << "the signs go together";
        // Adds 1 when the lengths are negative. The check above ties both signs together, so
        // looking at the first part is enough.
        folded += q.Step2.LRec1.dLength < 0;
        ExpectAt(Point(h, 2), 110 + 3, mouse.y > 100 ? 104 : 96, "5 along the ray to the mouse");

        // Shift then stretches the second part: the mouse 10 out, the first
        // part 2 of them.
        ASSERT_TRUE(Win->EditPolyline2Data(h, 1, kShiftShift, 0, 0, 116, mouse.y > 100 ? 108 : 92));
        // The mouse is now (6, 8) or (6, -8) from the step's start, 10 away. The first part keeps
        // its 2 and the second takes the other 8, stored as -8 on the folded side, hence the
        // absolute value.
        EXPECT_NEAR(std::fabs(+Poly(h)->lpPnt[2].Step2.LRec2.dLength), 8, 1e-9);
        ExpectAt(Point(h, 2), 116, mouse.y > 100 ? 108 : 92, "on the mouse");
    }
    // Exactly one of the two mirrored sides may need the fold: 0 would mean that it was not
    // reached, and 2 that angles already in range were folded too.
    EXPECT_EQ(folded, 1);
}

TEST_F(TextPartEditsTest, PaperLengthsFollowTheScaleAndKeepAMillimetre) {
    const TMgrCtrl& ctx = Win->View().GrCtrl();
    ASSERT_GT(Win->View().vScale(), 0);
    // The context's factor turns drawing units into paper millimetres and unitsPerMm is its
    // inverse. At a scale of 500, for example, the factor is 2 and a millimetre is 0.5 units.
    ASSERT_NEAR(ctx.dscFact[0], 1000.0 / Win->View().vScale(), 1e-12);
    const double unitsPerMm = Win->View().vScale() / 1000.0;
    // Length mode 1 keeps the step's length in paper millimetres, while the points and the mouse
    // are in drawing units.
    THeader* h = Leader(1, 1, false, 5);
    ASSERT_TRUE(Win->EditPolyline2Data(h, 1, kShiftShift, 0, 0, 110 + 4 * unitsPerMm, 100));
    EXPECT_NEAR(+Poly(h)->lpPnt[2].Step.LRec.dLength, 4, 1e-9) << "paper millimetres";
    ExpectAt(Point(h, 2), 110 + 4 * unitsPerMm, 100, "on the mouse");
    // The mouse asks for 0.2 mm and the stored length stops at 1, so a step cannot be dragged down
    // to nothing.
    ASSERT_TRUE(Win->EditPolyline2Data(h, 1, kShiftShift, 0, 0, 110 + 0.2 * unitsPerMm, 100));
    EXPECT_NEAR(+Poly(h)->lpPnt[2].Step.LRec.dLength, 1, 1e-9) << "never below a millimetre";
}

TEST_F(TextPartEditsTest, AbsolutePointTurnsWithItsLengthAndTheStepFollows) {
    THeader* h = Leader(1, 0);
    // Leader sets the edit bits for the step, so point 1 is given its own here: the direction bit
    // without the length bit.
    Poly(h)->lpPnt[1].Edit.EditFlg = 1;
    // Segment 0 (from the first point) turned towards (106, 108): length 10.
    ASSERT_TRUE(Win->EditPolyline2Data(h, 0, kShiftShift, 0, 0, 106, 108));
    // The mouse is (6, 8) from the first point, exactly the segment's length of 10. The new
    // direction is (0.6, 0.8), so the step's 5 add (3, 4) and point 2 comes to (109, 112) although
    // its own data was not edited.
    ExpectAt(Point(h, 1), 106, 108, "length 10 kept; Shift ignored without its edit bit");
    // The relative step keeps going straight on.
    ExpectAt(Point(h, 2), 109, 112, "5 further along the same direction");
    // Segment 2 would need a point 3, and the figure ends at point 2.
    EXPECT_FALSE(Win->EditPolyline2Data(h, 2, 0, 0, 0, 1, 1)) << "no point after the last segment";
}

TEST_F(TextPartEditsTest, WholeFigureDraggedByItsGrip) {
    // Built without edit bits and without a text: the drag of the whole figure is accepted all the
    // same.
    TMakePolyline2 m;
    m.MoveTo(100, 100, 0);
    m.LineTo(110, 100);
    m.SMode = 1; // relative: straight on
    m.LineTo_SL(0, 5);
    TPolyline2* data = nullptr;
    m.CopyData(data);
    THeader* h = AddFigure(0, BREL_POLYLINE2, data, 0);
    h->HeaderID = p_->ID_Current++;
    // Segment -1 stands for the figure's grip. The drag counts from its start, (53 - 50, 46 - 50)
    // = (3, -4), which takes the first point from (100, 100) to (103, 96).
    ASSERT_TRUE(Win->EditPolyline2Data(h, -1, 0, 50, 50, 53, 46));
    ExpectAt(Point(h, 0), 103, 96, "the first point moved by the drag");
    ExpectAt(Point(h, 1), 110, 100, "an absolute point stays");
    // Segment 0 now runs from (103, 96) to (110, 100), that is (7, 4) with length sqrt(65). The
    // relative step lays its 5 along that direction from the point that stayed.
    ExpectAt(Point(h, 2), 110 + 5 * 7 / std::sqrt(65.0), 100 + 5 * 4 / std::sqrt(65.0),
             "a step goes straight on from its point in the new direction");
}

TEST_F(TextPartEditsTest, DragIsOneUndoStepAndTellsTheHostOfGroupedFigures) {
    THeader* h = Leader(1, 0);
    h->nGroupNo = 4;
    int told = 0;
    // The host is told with the group number and the edited data. The counter shows that one edit
    // makes one call.
    Win->SetChangedPoly2Event([&](void*, int32_t group, TPolyline2* p) {
        ++told;
        EXPECT_EQ(group, 4);
        EXPECT_EQ(p, Poly(h));
    });
    const std::string before = Bytes(h);
    // Cleared so that the flag found below comes from the drag and not from building the figure.
    Win->SetModified(false);
    ASSERT_TRUE(Win->EditPolyline2(h, 1, kShiftShift, 0, 0, 116, 108));
    EXPECT_TRUE(Win->Modified());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Undo().Count(), 1);
    const std::string after = Bytes(h);
    // Without this check an edit that changed nothing would also pass the comparisons after undo
    // and redo.
    ASSERT_NE(after, before);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Bytes(h), before);
    ExpectAt(Point(h, 2), 115, 100, "drawn where it was");
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_EQ(Bytes(h), after);
}

TEST_F(TextPartEditsTest, RouteDimensionLeaderIsOneUndoStep) {
    auto* r = NewRecord<TRouteDim>();
    r->dD = 10;
    r->dLen = 7;
    THeader* h = AddFigure(0, BREL_ROUTEDIM, r, 0);
    h->HeaderID = p_->ID_Current++;
    h->bPlot = true;
    // Set by hand, so that the expected length does not hang on the drawing's scale.
    Win->View().GrCtrl().dscFact[0] = 2;
    ASSERT_TRUE(Win->EditRouteDim(h, 0, kShiftShift, 0, 30));
    // Agrees with (30 - 10) * 2: the mouse's 30 less dD of 10, times the factor set above.
    EXPECT_NEAR(+r->dLen, 40, 1e-12);
    EXPECT_TRUE(Win->Modified());
    ASSERT_TRUE(Win->UndoCommand());
    // Read again from the header, because undo may have put another record there.
    r = static_cast<TRouteDim*>(h->lpData);
    EXPECT_EQ(+r->dLen, 7);
    EXPECT_EQ(+r->dAngle, 0);
    EXPECT_FALSE(Win->UndoCommand()) << "one step";
}

TEST_F(TextPartEditsTest, Polyline2TextTakesHundredthsAndCancelRecordsNothing) {
    THeader* h = Leader(1, 0);
    OneLine(nullptr, 0, 0);
    EXPECT_FALSE(Win->EditText_Polyline2(h, 0));
    // The dialog was opened and its values were read, but a cancelled edit must leave no empty
    // undo item behind.
    EXPECT_EQ(Undo().Count(), 0) << "cancelled";
    EXPECT_NEAR(Seen.Height, 2.5, 1e-12) << "the drawn height";
    EXPECT_EQ(Seen.Text, "T");
    EXPECT_FALSE(Seen.ShowUnit);
    EXPECT_FALSE(Seen.AllowAngleEdit);
    OneLine("長い文字", 1.234, 5);
    ASSERT_TRUE(Win->EditText_Polyline2(h, 0));
    const TMText& t = Poly(h)->lpText[0];
    // Heights are stored as whole hundredths: 1.234 becomes 123, and the 0.4 left over is lost.
    EXPECT_EQ(t.dHeight, 123);
    EXPECT_EQ(t.nColor, 5);
    // Four characters of two bytes each. The count is in bytes of the code page, not in
    // characters.
    EXPECT_EQ(t.nn, 8) << "code-page bytes";
    EXPECT_EQ(FromAnsi(std::string_view(t.lpStr, size_t(t.nn))), "長い文字");
    EXPECT_FALSE(Win->EditText_Polyline2(h, 1)) << "no such text";
    // One accepted edit, one item: neither the cancelled call nor the call for a missing text
    // added any.
    EXPECT_EQ(Undo().Count(), 1);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_STREQ(Poly(h)->lpText[0].lpStr, "T");
}

TEST_F(TextPartEditsTest, FlagTextsByPart) {
    // Raw memory from the drawing's allocator runs no constructor, so the record is constructed in
    // place before its fields are set.
    auto* r = static_cast<TBrelParaDim*>(BrelAllocMem(sizeof(TBrelParaDim)));
    new (r) TBrelParaDim();
    // The fixed fields are written and read back as a whole, through a TParaDimFixed copy.
    // Changing such a copy has no effect on the record until SetParaDimFixed is called.
    TParaDimFixed f{};
    f.dHeight1 = 3, f.nTextColor = 4, f.dHeightSta = 2, f.nTextColor3 = 6, f.nTextNo3 = 1;
    SetParaDimFixed(*r, f);
    // Slots 0 and 1 are the upper and lower text, edited together in one dialog; slots 2 and 3 are
    // the end labels, edited one at a time.
    const char* texts[4] = {"UP", "LO", "S1", "S2"};
    for (int i = 0; i < 4; ++i)
        r->lpStr[i] = BrelStrAlloc(AnsiString(std::string(texts[i])));
    THeader* h = AddFigure(0, BREL_PARADIM, r, 0);
    h->HeaderID = p_->ID_Current++;
    h->bPlot = true;

    EditDialogServices().EditParaDimTexts = [](void*, TParaDimTextArgs& a) {
        EXPECT_EQ(a.Text1, "UP");
        EXPECT_EQ(a.Text2, "LO");
        EXPECT_EQ(a.Height, 3);
        a.Text1 = "上", a.Text2 = "下", a.Height = 5, a.ColorNo = 9;
        return true;
    };
    ASSERT_TRUE(Win->EditText_ParaDim(h, 1));
    auto* now = static_cast<TBrelParaDim*>(h->lpData);
    EXPECT_EQ(FromAnsi(std::string_view(now->lpStr[0])), "上");
    EXPECT_EQ(FromAnsi(std::string_view(now->lpStr[1])), "下");
    TParaDimFixed g = ParaDimFixed(*now);
    EXPECT_EQ(+g.dHeight1, 5);
    // The dialog has one height and one colour, and the edit writes them to both texts, although
    // the record keeps a pair of each.
    EXPECT_EQ(+g.dHeight2, 5);
    EXPECT_EQ(+g.nTextColor, 9);
    EXPECT_EQ(+g.nTextColor2, 9);

    struct Case {
        int32_t flg;
        int32_t slot;
    } ends[] = {{17, 2}, {33, 3}};
    for (const Case& c : ends) {
        OneLine("", 4, 8);
        ASSERT_TRUE(Win->EditText_ParaDim(h, c.flg));
        EXPECT_TRUE(Seen.NullOk) << "an end label may be emptied";
        EXPECT_TRUE(Seen.ShowUnit);
        EXPECT_EQ(Seen.Text, texts[c.slot]);
        EXPECT_EQ(Seen.FontLine.substr(0, 3), "1: ");
        now = static_cast<TBrelParaDim*>(h->lpData);
        EXPECT_STREQ(now->lpStr[c.slot], "");
        // Both end labels share this height and the colour below, so editing either one changes
        // them for the other too.
        EXPECT_EQ(+ParaDimFixed(*now).dHeightSta, 4);
        EXPECT_EQ(+ParaDimFixed(*now).nTextColor3, 8);
    }
    EXPECT_FALSE(Win->EditText_ParaDim(h, 48)) << "no such part";
    // One item for the upper and lower text together and one for each end label; the refused part
    // adds none. Three undos therefore lead back to the first state.
    EXPECT_EQ(Undo().Count(), 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Win->UndoCommand());
    now = static_cast<TBrelParaDim*>(h->lpData);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(now->lpStr[i], texts[i]);
    EXPECT_EQ(+ParaDimFixed(*now).dHeight1, 3);
}

TEST_F(TextPartEditsTest, LineDimensionTextWithItsStyleFont) {
    auto* d = static_cast<TBrelLineDim*>(BrelAllocMem(sizeof(TBrelLineDim)));
    new (d) TBrelLineDim();
    d->Line = TLine{0, 0, 0, 10, 0, 0};
    d->dHeight = 2;
    d->nStyles[0] = 3;
    d->lpStr = BrelStrAlloc(AnsiString("10.00"));
    // The drawing may already have style 2, so it is made when missing. The text font is set below
    // in either case.
    if (!IsTableRecord(p_->lpDStyle[2])) {
        p_->lpDStyle[2] = NewRecord<TSetDStyle>();
        p_->lpDStyle[2]->nNo = 2;
    }
    p_->lpDStyle[2]->nTextNo = 1;
    d->nDimStyle = 2;
    THeader* h = AddFigure(0, BREL_LINEDIM, d, 0);
    h->HeaderID = p_->ID_Current++;
    h->bPlot = true;
    OneLine("12.50", 3.5, 1);
    ASSERT_TRUE(Win->EditText_LineDim(h, 0x10));
    EXPECT_EQ(Seen.Text, "10.00");
    EXPECT_EQ(Seen.Height, 2);
    EXPECT_EQ(Seen.ColorNo, 3);
    // The dimension carries no font number here: the line begins with the 1 given to the style as
    // nTextNo, found through nDimStyle.
    EXPECT_EQ(Seen.FontLine.substr(0, 3), "1: ") << "the style's text font";
    d = static_cast<TBrelLineDim*>(h->lpData);
    EXPECT_STREQ(d->lpStr, "12.50");
    EXPECT_EQ(d->dHeight, 3.5);
    EXPECT_EQ(d->nStyles[0], 1);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_STREQ(static_cast<TBrelLineDim*>(h->lpData)->lpStr, "10.00");
}

TEST_F(TextPartEditsTest, TextEditRecordsOnlyWhenConfirmed) {
    // An SXF text is recorded whole: undo brings its height and width back.
    auto* sxf = NewRecord<TText_Struct>();
    std::strcpy(sxf->str, "sxf");
    sxf->height = 2.5, sxf->width = 2;
    THeader* s = AddFigure(0, BREL_SXFTEXT, sxf, 0);
    s->HeaderID = p_->ID_Current++;
    s->bPlot = true;
    OneLine("sxf", 5, 3);
    ASSERT_TRUE(Win->EditText(s, 0));
    // The dialog offers no width, so the edit scales it with the height: 2 * 5 / 2.5 = 4.
    EXPECT_EQ(static_cast<TText_Struct*>(s->lpData)->width, 4);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(static_cast<TText_Struct*>(s->lpData)->width, 2);
    EXPECT_EQ(static_cast<TText_Struct*>(s->lpData)->height, 2.5);
    // Empties the history, so that the counts below start from 0.
    Undo().Clear(0);

    THeader* h = Win->MakeText(0, 0, 0, 2.5, 0, AnsiString("abc"), 11, 0, 0);
    h->HeaderID = p_->ID_Current++;
    OneLine(nullptr, 0, 0);
    EXPECT_FALSE(Win->EditText(h, 0));
    EXPECT_EQ(Undo().Count(), 0);
    OneLine("xyz", 5, 2);
    ASSERT_TRUE(Win->EditText(h, 0));
    EXPECT_EQ(Undo().Count(), 1);
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_STREQ(static_cast<TText*>(h->lpData)->lpStr, "abc");
    EXPECT_EQ(static_cast<TText*>(h->lpData)->dHeight, 2.5);
}

TEST_F(TextPartEditsTest, SectionRenameUndoesNameAndTextsInOneStep) {
    // The label is made with block number 300 and the section mark with 0, so the rename has to
    // reach texts beyond the mark's own block.
    ASSERT_TRUE(brelAddBlock_mem(p_, 300, "sec", 0));
    auto* d = NewRecord<TBrelDanmen>();
    std::strcpy(d->szName, "A");
    d->dHeight = 2;
    THeader* sec = AddFigure(0, BREL_DANMEN, d, 0);
    sec->HeaderID = p_->ID_Current++;
    sec->bPlot = true;
    THeader* label = Win->MakeText(0, 0, 0, 2.5, 0, AnsiString("A-A"), 11, 300, 0);
    label->HeaderID = p_->ID_Current++;
    OneLine("B", 2, 0);
    ASSERT_TRUE(Win->EditText_Danmen(sec, 0));
    // The name is replaced on both sides of the dash, which makes "A-A" into "B-B".
    EXPECT_STREQ(static_cast<TText*>(label->lpData)->lpStr, "B-B");
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_STREQ(static_cast<TBrelDanmen*>(sec->lpData)->szName, "A");
    EXPECT_STREQ(static_cast<TText*>(label->lpData)->lpStr, "A-A");
    // Mark and label came back with one undo, so nothing may be left to take back.
    EXPECT_FALSE(Win->UndoCommand());
}

// An SXF text keeps its imported feature's text in step: the edit doubles
// the feature's text height and width too, the reversal turns the feature's
// text, and one undo each brings the feature back with the figure.
TEST_F(TextPartEditsTest, SxfFeatureTextFollowsEditsAndUndo) {
    auto* sxf = NewRecord<TText_Struct>();
    std::strcpy(sxf->str, "abc");
    sxf->height = 2.5, sxf->width = 2, sxf->angle = 10, sxf->b_pnt = 1;
    THeader* h = AddFigure(0, BREL_SXFTEXT, sxf, 0);
    h->HeaderID = p_->ID_Current++;
    h->bPlot = true;
    // The feature starts as a copy of the figure's data and is linked through OrgSxfShape, so
    // later differences between the two come from the edits.
    TText_Struct feature = *sxf;
    TSFigShape shape;
    SxfFeatureTypeToName(shape.FeatureName, fnTEXT);
    shape.lpStruct = &feature;
    h->OrgSxfShape = &shape;
    // Shape and feature are locals, but the figure stays in the drawing until TearDown. The link
    // is cut when the test returns, also after a failed ASSERT, and before the shape is destroyed.
    const TScopeRestore detach([h] { h->OrgSxfShape = nullptr; });

    OneLine("xyz", 5, 4);
    ASSERT_TRUE(Win->EditText(h, 0));
    EXPECT_STREQ(feature.str, "xyz");
    EXPECT_EQ(+feature.height, 5);
    EXPECT_EQ(+feature.width, 4) << "the width scales with the height";
    EXPECT_EQ(+feature.color, 4);
    ASSERT_TRUE(Win->RevTextAngle(h, 0));
    // Turned by half a turn, 10 + 180. The base point goes to the opposite corner, 1 to 9, so the
    // text keeps its place.
    EXPECT_EQ(+feature.angle, 190);
    EXPECT_EQ(+feature.b_pnt, 9);
    ASSERT_TRUE(Win->UndoCommand()) << "the edit's undo item";
    // This single undo takes back the turn as well: the item holds the feature as it was before
    // the edit, with angle 10 and base point 1.
    EXPECT_STREQ(feature.str, "abc");
    EXPECT_EQ(+feature.height, 2.5);
    EXPECT_EQ(+feature.angle, 10);
    EXPECT_EQ(+feature.color, 0);
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_STREQ(feature.str, "xyz");
}
