/*
 * Drives the tool manager through TFakeToolWindow, which answers snaps and hit tests from fields
 * set by the tests and counts what the manager asks for. Scripted tools are registered once per
 * process and log each Execute. A typical test selects tools with SetToolFlg, sends clicks through
 * SetHitXyd, and then compares the log, the step index, the button states and the tool waiting in
 * the background. Some tests hand a tool straight to the manager instead. The log is global, so
 * the fixture empties it before each test. The value cache is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/AreaSelectTool.h"
#include "engine/editwin/DwaTool.h"
#include "platform/sys/KelError.h"

#include <map>
#include <string>
#include <vector>

using namespace kel;

namespace {

// A window that answers the snaps and hit tests from tables and counts
// what the manager asks of it.
struct TFakeToolWindow : IBrelInterface {
    // Starts with snapping off, so clicks reach the tools as raw points unless a test turns
    // snapping on.
    TSnapRec Snap = EmptySnapRec();
    std::map<int32_t, TToolButtonState> Buttons;
    int AllRedraws = 0, WorkRedraws = 0, DRects = 0, Guides = 0, Adjusts = 0;
    TDwaWndPos LastAdjust = wpCenter;
    // Snap answers by kind (a point when the kind finds one).
    std::map<int, TPointX> SnapAnswers;
    std::vector<int> SnapAsked;
    THeader* HitFigure = nullptr;
    THeader* LastExcluded = nullptr;
    int32_t LastExcludedEnd = 0;

    TSnapRec GetSnapData() override { return Snap; }
    // Hands out the address of a map entry, made with default values on first use. Entries of a
    // std::map stay where they are when others are added, so the pointer remains good.
    void* GetShortCutButton(int32_t flag) override { return &Buttons[flag]; }
    void AllRedraw() override { ++AllRedraws; }
    void WorkRedraw() override { ++WorkRedraws; }
    void UpdateDRect() override { ++DRects; }
    void ShowGuideMes(unsigned) override { ++Guides; }
    void AdjustWindowPos(void*, TDwaWndPos p) override {
        ++Adjusts;
        LastAdjust = p;
    }
    // Shared by the four snap queries. The kind is noted before the lookup, so SnapAsked also
    // shows the kinds that were asked and found nothing, in the order of asking.
    bool Answer(int kind, THitInfo& info) {
        SnapAsked.push_back(kind);
        auto it = SnapAnswers.find(kind);
        if (it == SnapAnswers.end())
            return FailSnap(info);
        info.HitXYD.dX = it->second.dX;
        info.HitXYD.dY = it->second.dY;
        info.HitXYD.dZ = it->second.dZ;
        // A snapped point also names the figure it belongs to, which is null unless the test has
        // set HitFigure.
        info.HitShape = HitFigure;
        return true;
    }
    bool GetTanten(double, double, THeader* ex, int32_t exEnd, THitInfo& info) override {
        LastExcluded = ex;
        LastExcludedEnd = exEnd;
        return Answer(kSnapEndPoint, info);
    }
    bool GetInterPoint(double, double, THitInfo& info) override { return Answer(kSnapCross, info); }
    bool GetEnshin(double, double, THitInfo& info) override { return Answer(kSnapCentre, info); }
    bool GetPointZ(double, double, THitInfo& info) override { return Answer(kSnapHeight, info); }
    // The position plays no part: the figure set by the test is hit anywhere, provided that its
    // type is among those asked for.
    bool HitTest(double, double, THitTestEx& req) override {
        if (!HitFigure)
            return false;
        // Only the step's types are accepted; no list accepts all.
        bool ok = req.nn == 0;
        for (int i = 0; i < req.nn; ++i)
            ok = ok || uint32_t(req.nType[i]) == HitFigure->nType;
        if (!ok)
            return false;
        req.lpHeader = HitFigure;
        req.SetCord(3);
        return true;
    }
};

THitXYD At(double x, double y) {
    THitXYD h;
    h.dX = x;
    h.dY = y;
    return h;
}

TOneAction Step(TActionEvent e) {
    TOneAction a;
    a.Act = e;
    return a;
}

// Every test tool records into this log.
std::vector<std::string> Log;

// A tool whose steps, attribute and behaviour in Execute are chosen by the test. Script and Attr
// are kept as members because InitTool applies them, which happens after the constructor has run.
struct TScriptTool : TBrelTool {
    std::vector<TOneAction> Script;
    TToolAttr Attr;
    bool Cancels = false, Throws = false, EndsItself = false;
    int Executed = 0;
    TScriptTool(int32_t f, IBrelInterface* w, TBrelToolManager* m, std::vector<TOneAction> s, TToolAttr a)
        : TBrelTool(f, w, m), Script(std::move(s)), Attr(a) {}
    void InitTool() override {
        // The base goes first, so that its own set-up cannot overwrite the attribute and the steps
        // set here.
        TBrelTool::InitTool();
        SetToolAttr(Attr);
        SetActions(Script);
    }
    void Execute() override {
        // Counted and logged before anything can go wrong, so that a run which ends in an
        // exception is recorded too.
        ++Executed;
        Log.push_back("execute " + std::to_string(ToolFlg()));
        if (EndsItself)
            ToolMgr()->Cancel(); // the tool is gone after this line
        if (Throws)
            throw EKelError("execute failed");
    }
    bool EndCancel() override { return Cancels; }
    // Replaces the steps of a tool that is already current, for the test of the script's length
    // limit.
    void SetScript(std::vector<TOneAction> s) { SetActions(s); }
};

// The registry takes plain functions of flag, window and manager, with no room for more arguments.
// The number of steps, the attribute and the kind of step are therefore template arguments:
// MakeScripted<2, taToggle> makes a toggling tool that takes two points.
template <int Steps, TToolAttr A, TActionEvent E = evPoint>
std::unique_ptr<TBrelTool> MakeScripted(int32_t f, IBrelInterface* w, TBrelToolManager* m) {
    return std::make_unique<TScriptTool>(f, w, m, std::vector<TOneAction>(Steps, Step(E)), A);
}

std::unique_ptr<TBrelTool> MakeEndThenFigure(int32_t f, IBrelInterface* w, TBrelToolManager* m) {
    TOneAction hit = Step(evHit);
    // Narrows the second step to lines; a step without types would accept a figure of any type.
    hit.HitType[0] = BREL_LINE;
    return std::make_unique<TScriptTool>(f, w, m, std::vector<TOneAction>{Step(evTanten), hit}, taToggle);
}

std::unique_ptr<TBrelTool> MakeSelfEnding(int32_t f, IBrelInterface* w, TBrelToolManager* m) {
    auto t = std::make_unique<TScriptTool>(f, w, m, std::vector<TOneAction>{Step(evPoint)}, taToggle);
    t->EndsItself = true;
    return t;
}

std::unique_ptr<TBrelTool> MakeThrowing(int32_t f, IBrelInterface* w, TBrelToolManager* m) {
    auto t = std::make_unique<TScriptTool>(f, w, m, std::vector<TOneAction>{Step(evPoint)}, taToggle);
    t->Throws = true;
    return t;
}

// Test flags (the library's own start at 16 and end below 256).
enum : int32_t {
    // The values below follow from this one, and the tests compare the log with literal numbers
    // such as "execute 9005" for fPrompt. A new flag therefore belongs at the end, since one put
    // in the middle would shift those after it.
    fTwoPoints = 9001,
    fThreePoints,
    fEndThenFigure,
    fStop,
    fPrompt,
    fHalf,
    fHalf2,
    fNormal,
    fNormal2,
    fToggle2,
    fSelfEnding,
    fThrowing,
};

void RegisterTestTools() {
    // The registry lasts for the whole process and refuses a flag it already has, while this
    // function is called again for each test.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterToolClass(fTwoPoints, MakeScripted<2, taToggle>);
    RegisterToolClass(fThreePoints, MakeScripted<3, taToggle>);
    RegisterToolClass(fEndThenFigure, MakeEndThenFigure);
    RegisterToolClass(fStop, MakeScripted<1, taToggle, evStop>);
    RegisterToolClass(fPrompt, MakeScripted<1, taPrompt>);
    RegisterToolClass(fHalf, MakeScripted<1, taHalfToggle>);
    RegisterToolClass(fHalf2, MakeScripted<1, taHalfToggle>);
    RegisterToolClass(fNormal, MakeScripted<1, taNormal>);
    RegisterToolClass(fNormal2, MakeScripted<1, taNormal>);
    RegisterToolClass(fToggle2, MakeScripted<1, taToggle>);
    RegisterToolClass(fSelfEnding, MakeSelfEnding);
    RegisterToolClass(fThrowing, MakeThrowing);
}

struct ToolFixture : ::testing::Test {
    // Declared before the manager, which is given its address, so that it outlives the manager.
    TFakeToolWindow Win;
    TBrelToolManager Mgr{&Win};
    void SetUp() override {
        RegisterTestTools();
        Log.clear();
    }
    // For tests that do not look at the manager's answer about selecting figures, which is dropped
    // here.
    bool Click(double x = 0, double y = 0) {
        bool q;
        return Mgr.SetHitXyd(At(x, y), q);
    }
};

} // namespace

TEST(ToolRegistry, TwiceIsAnErrorAndUnknownFlagsDoNothing) {
    // Makes sure that the flag is already taken, even when this test is run alone.
    RegisterTestTools();
    try {
        RegisterToolClass(fTwoPoints, MakeScripted<2, taToggle>);
        FAIL() << "a second registration must raise";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "RegisterToolClass Error");
    }
    // An unknown flag gives null, with no exception. SetToolFlg below relies on the same lookup
    // and leaves the running tool in place.
    EXPECT_EQ(CreateTool(8999, nullptr, nullptr), nullptr);
    TFakeToolWindow w;
    TBrelToolManager m(&w);
    m.SetToolFlg(fTwoPoints);
    m.SetToolFlg(8999);
    EXPECT_EQ(m.ToolFlg(), fTwoPoints) << "an unregistered flag leaves the current tool";
}

// Which tool is current and which waits in the background after a second
// one is selected, by the attributes of both.
TEST_F(ToolFixture, SelectionByAttributes) {
    struct Case {
        int32_t first, second, current, background;
    } cases[] = {
        {fTwoPoints, fToggle2, fToggle2, 0},        // toggle replaces toggle
        {fTwoPoints, fHalf, fHalf, fTwoPoints},     // half-toggle suspends toggle
        {fTwoPoints, fNormal, fNormal, fTwoPoints}, // normal suspends toggle
        {fHalf, fHalf2, fHalf2, 0},                 // half-toggle replaces half-toggle
        {fNormal, fNormal2, fNormal2, 0},           // normal replaces normal
        {fNormal, fHalf, fHalf, 0},                 // half-toggle frees normal
        {fHalf, fNormal, fNormal, fHalf},           // normal suspends half-toggle
        {fHalf, fToggle2, fToggle2, 0},             // toggle frees everything
    };
    for (const Case& c : cases) {
        // Ends the current and the waiting tool of the row before; a tool left in the background
        // would falsify the next row.
        Mgr.AllCancel();
        Mgr.SetToolFlg(c.first);
        Mgr.SetToolFlg(c.second);
        EXPECT_EQ(Mgr.ToolFlg(), c.current) << c.first << " then " << c.second;
        // No tool has the flag 0, so it stands for an empty background.
        EXPECT_EQ(Mgr.BkTool() ? Mgr.BkTool()->ToolFlg() : 0, c.background)
            << c.first << " then " << c.second;
        EXPECT_TRUE(Win.Buttons[c.current].Down);
        if (c.background)
            EXPECT_FALSE(Win.Buttons[c.background].Down) << "a suspended tool's button is up";
    }
    // Half-toggle over half-toggle keeps the suspended toggle tool.
    Mgr.AllCancel();
    // Three selections in a row. The second half-toggling tool takes the place of the first, and
    // the toggling tool under them must not be lost with it.
    Mgr.SetToolFlg(fTwoPoints);
    Mgr.SetToolFlg(fHalf);
    Mgr.SetToolFlg(fHalf2);
    EXPECT_EQ(Mgr.ToolFlg(), fHalf2);
    ASSERT_TRUE(Mgr.BkTool());
    EXPECT_EQ(Mgr.BkTool()->ToolFlg(), fTwoPoints);
}

TEST_F(ToolFixture, SameFlagEndsUnlessKept) {
    Mgr.SetToolFlg(fTwoPoints);
    // With the keep bit, choosing the running tool again leaves it running; without it, the same
    // choice works as a switch and ends the tool.
    Mgr.SetToolFlg(fTwoPoints | kToolKeepBit); // from a menu item
    EXPECT_EQ(Mgr.ToolFlg(), fTwoPoints);
    Mgr.SetToolFlg(fTwoPoints); // from the tool's button
    EXPECT_EQ(Mgr.ToolFlg(), 0);
    EXPECT_FALSE(Win.Buttons[fTwoPoints].Down);
    // Earlier selections have shown guide texts too, so only the growth of the counter from here
    // on is checked.
    const int guides = Win.Guides;
    Mgr.SetToolFlg(0);
    EXPECT_EQ(Mgr.ToolFlg(), 0);
    EXPECT_GT(Win.Guides, guides) << "the guide text is cleared";
}

TEST_F(ToolFixture, PromptToolLeavesTheRunningToolAlone) {
    Mgr.SetToolFlg(fThreePoints);
    Click();
    Click();
    // Two of three steps are done. Any index but 0 would serve: it shows whether the prompt tool
    // restarts the tool under it.
    ASSERT_EQ(Mgr.CurTool()->ActionIndex(), 2);
    Mgr.SetToolFlg(fPrompt);
    // The prompt tool ran on being selected, without a click, although its script has a step.
    EXPECT_EQ(Log, std::vector<std::string>{"execute 9005"});
    EXPECT_EQ(Mgr.ToolFlg(), fThreePoints);
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 2);
    EXPECT_FALSE(Mgr.IsExecuting());
}

TEST_F(ToolFixture, SuspendedToolResumesWhereItStopped) {
    Mgr.SetToolFlg(fThreePoints);
    Click();
    Mgr.SetToolFlg(fHalf);
    Click(); // the half-toggle tool's single step: it executes and ends
    EXPECT_EQ(Log, std::vector<std::string>{"execute 9006"});
    ASSERT_EQ(Mgr.ToolFlg(), fThreePoints);
    // The half-toggling tool's click went to that tool alone: the resumed tool still stands at the
    // one point it had taken.
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 1);
    EXPECT_TRUE(Win.Buttons[fThreePoints].Down);
    EXPECT_EQ(Mgr.BkTool(), nullptr);
}

TEST_F(ToolFixture, EscRestartsOrEnds) {
    Mgr.SetToolFlg(fTwoPoints);
    Mgr.SetToolFlg(fHalf);
    // What Esc does depends on the step: at step 0 there is nothing to take back and the tool
    // ends, while later steps fall back to 0.
    Mgr.OneCancel(); // step 0: ends and resumes the suspended tool
    EXPECT_EQ(Mgr.ToolFlg(), fTwoPoints);
    Click();
    ASSERT_EQ(Mgr.CurTool()->ActionIndex(), 1);
    Mgr.OneCancel(); // step 1: starts over
    EXPECT_EQ(Mgr.ToolFlg(), fTwoPoints);
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 0);
}

TEST_F(ToolFixture, TwoPointsExecuteAndStartOver) {
    Mgr.SetToolFlg(fTwoPoints);
    Click(1, 2);
    Click(3, 4);
    EXPECT_EQ(Log, std::vector<std::string>{"execute 9001"});
    auto* t = static_cast<TScriptTool*>(Mgr.CurTool());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ActionIndex(), 0);
    // The points can still be read after the script has started over; the next clicks will
    // overwrite them.
    EXPECT_DOUBLE_EQ(t->GetHitXyd(0)->dX, 1);
    EXPECT_DOUBLE_EQ(t->GetHitXyd(1)->dY, 4);
    EXPECT_EQ(Win.AllRedraws, 1);
}

TEST_F(ToolFixture, StopScriptNeverExecutes) {
    Mgr.SetToolFlg(fStop);
    for (int i = 1; i <= 3; ++i) {
        Click(i, 0);
        // The step repeats: each click replaces the point stored for step 0, and the index does
        // not move on to an end that would run Execute.
        EXPECT_DOUBLE_EQ(Mgr.CurTool()->GetHitXyd(0)->dX, i);
        EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 0);
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(ToolFixture, EndPointThenFigure) {
    THeader line{};
    line.nType = BREL_LINE;
    Mgr.SetToolFlg(fEndThenFigure);
    EXPECT_FALSE(Click()) << "no end point near the cursor";
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 0);
    // The click comes at (0, 0), but the step stores the end point that was found, so the 7
    // checked below can only come from here.
    Win.SnapAnswers[kSnapEndPoint] = {5, 6, 7};
    Win.HitFigure = &line;
    EXPECT_TRUE(Click());
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 1);
    EXPECT_DOUBLE_EQ(Mgr.CurTool()->GetHitXyd(0)->dZ, 7);
    // The second step wants lines: a circle is refused.
    THeader circle{};
    circle.nType = BREL_CIRCLE;
    // The end point still answers, but this step asks for a figure. HitTest refuses the circle by
    // its type and the tool waits at step 1.
    Win.HitFigure = &circle;
    Click(10, 10);
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 1);
    Win.HitFigure = &line;
    Click(10, 10);
    // The one entry shows that the refused circle did not complete the script and that the line
    // did.
    EXPECT_EQ(Log, std::vector<std::string>{"execute 9003"});
}

TEST_F(ToolFixture, SnapOrderAndSnapOnly) {
    Mgr.SetToolFlg(fTwoPoints);
    // Snapping on with no kind enabled: the raw point, flag 0.
    Win.Snap.bSnap = true;
    THitInfo r;
    // Snapping is on, but no kind is enabled, so the point is accepted as it is; without
    // snap-only, a search that finds nothing is no failure.
    EXPECT_TRUE(Mgr.SnapPoint(At(1, 1), r));
    EXPECT_EQ(r.HitXYD.SnapFlg, 0);
    // Snap only, nothing to snap to: $8000 and refused.
    Win.Snap.bSnapOnly = true;
    EXPECT_FALSE(Mgr.SnapPoint(At(1, 1), r));
    EXPECT_EQ(r.HitXYD.SnapFlg, kSnapOnlyFlag);
    EXPECT_FALSE(Click(1, 1));
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 0) << "a refused click stores nothing";
    // All kinds on; the centre and the height point both answer: the centre
    // comes first, after end point and intersection failed.
    Win.Snap.bTanten = Win.Snap.bKouten = Win.Snap.bEnshin = Win.Snap.bPointZ = true;
    Win.SnapAnswers[kSnapCentre] = {10, 20, 0};
    Win.SnapAnswers[kSnapHeight] = {30, 40, 5};
    // Forgets the earlier queries, so that the order compared below is that of a single search.
    Win.SnapAsked.clear();
    EXPECT_TRUE(Mgr.SnapPoint(At(1, 1), r));
    // The search stops at the first kind that answers, so the height point is not even asked for,
    // although it has an answer.
    EXPECT_EQ(Win.SnapAsked, (std::vector<int>{kSnapEndPoint, kSnapCross, kSnapCentre}));
    // The flag joins the kind that was found with the snap-only bit, so code that wants the kind
    // has to mask that bit out.
    EXPECT_EQ(r.HitXYD.SnapFlg, kSnapCentre | kSnapOnlyFlag);
    EXPECT_DOUBLE_EQ(r.HitXYD.dX, 10);
    // A search mask of its own ignores snap-only.
    Mgr.SnapPointCore(At(1, 1), r, kSnapHeight);
    // Snap-only is still set in the window, yet the flag holds the bare kind: the search used the
    // mask it was given.
    EXPECT_EQ(r.HitXYD.SnapFlg, kSnapHeight);
    EXPECT_DOUBLE_EQ(r.HitXYD.dZ, 5);
}

namespace {
struct TFreeTool : TScriptTool {
    using TScriptTool::TScriptTool;
    // Tells the manager to leave this tool's points alone, whatever the window's snap settings
    // say.
    bool SnapFree() override { return true; }
};
} // namespace

TEST_F(ToolFixture, SnapFreeToolIsNeverSnapped) {
    Win.Snap.bSnap = Win.Snap.bTanten = true;
    Win.SnapAnswers[kSnapEndPoint] = {9, 9, 9};
    auto t = std::make_unique<TFreeTool>(77, &Win, &Mgr, std::vector<TOneAction>{Step(evPoint)}, taToggle);
    // The tool is built by hand and not through SetToolFlg, so Construct is called here, before
    // the manager takes it over.
    t->Construct();
    Mgr.SetCurTool(std::move(t));
    THitInfo r;
    EXPECT_TRUE(Mgr.SnapPoint(At(1, 2), r));
    EXPECT_DOUBLE_EQ(r.HitXYD.dX, 1);
    // The window was not even asked, although it had an end point to offer: the search is skipped,
    // not its result thrown away.
    EXPECT_TRUE(Win.SnapAsked.empty());
}

namespace {
// Records what the manager forwards to it.
struct TRecordingTool : TBrelTool {
    using TBrelTool::TBrelTool;
    std::vector<std::string> Heard;
    bool SetHitInfo(const THitInfo& h, bool& QuerySelect) override {
        Heard.push_back("click " + std::to_string(int(h.HitXYD.dX)));
        // The two answers are set to opposite values, so that the test can tell whether the
        // manager passes on both of them unchanged.
        QuerySelect = true;
        return false;
    }
    bool ShowToolPopup(int32_t X, int32_t) override {
        Heard.push_back("right " + std::to_string(X));
        return true;
    }
    void DoDblClick(const THitXYD&) override { Heard.push_back("double"); }
    void CursorMoved(const THitXYD& h) override { Heard.push_back("move " + std::to_string(int(h.dX))); }
};
} // namespace

// The window's input goes to the current tool, and with none running to the
// default tool, which gets the point as it is (a snap-only setting that
// finds nothing does not refuse it) and which no rule of the tools touches.
TEST_F(ToolFixture, InputGoesToTheDefaultToolWhileNoToolRuns) {
    auto owned = std::make_unique<TRecordingTool>(0, &Win, &Mgr);
    // Ownership goes to the manager in the next line; the plain pointer is kept to read what the
    // tool has heard.
    TRecordingTool* def = owned.get();
    Mgr.SetDefaultTool(std::move(owned));
    EXPECT_EQ(Mgr.CurTool(), nullptr) << "the default tool is never the current one";
    EXPECT_EQ(Mgr.InputTool(), def);
    // Snap-only with no answers in the window: a running tool would have its click refused. The
    // default tool still hears "click 5".
    Win.Snap.bSnap = Win.Snap.bSnapOnly = Win.Snap.bTanten = true;
    bool query = false;
    EXPECT_FALSE(Mgr.SetHitXyd(At(5, 0), query));
    EXPECT_TRUE(query);
    Mgr.MoveCursor(At(6, 0));
    Mgr.DoDblClick(At(6, 0));
    EXPECT_TRUE(Mgr.ShowPopup(3, 4));
    EXPECT_EQ(def->Heard, (std::vector<std::string>{"click 5", "move 6", "double", "right 3"}));

    // Back to no snapping, since otherwise the click for the running tool would be refused before
    // it reached it.
    Win.Snap = EmptySnapRec();
    Mgr.SetToolFlg(fTwoPoints);
    EXPECT_EQ(Mgr.InputTool(), Mgr.CurTool());
    Click(7);
    Mgr.MoveCursor(At(8, 0));
    EXPECT_FALSE(Mgr.ShowPopup(0, 0)) << "the running tool has no popup of its own";
    Mgr.OneCancel();
    Mgr.AllCancel();
    // The four entries from before. The click, the move, the popup and the cancels since then went
    // past the default tool.
    EXPECT_EQ(def->Heard.size(), 4u) << "a running tool takes the input";
    EXPECT_EQ(Mgr.DefaultTool(), def) << "the tools' cancels leave the default tool";
    EXPECT_EQ(Mgr.InputTool(), def);
}

// Area selection is a normal tool: it suspends a toggling tool and gives it
// back when the rectangle closes, when Esc or a right click ends it; a new
// toggling tool takes over from both.
TEST_F(ToolFixture, AreaSelectionPassesOverAToggleTool) {
    Mgr.SetToolFlg(fTwoPoints);
    Click(1);
    TBrelTool* under = Mgr.CurTool();
    // Starts the area at (10, 10). The cast gives null when the area tool did not become the
    // current one, and the callers check for that before using the result.
    auto begin = [&](TAreaSelectShape shape) {
        Mgr.SetToolFlg(kAreaSelectTool);
        auto* area = dynamic_cast<TAreaSelectTool*>(Mgr.CurTool());
        if (area)
            area->Begin({10, 10}, shape);
        return area;
    };
    TAreaSelectTool* area = begin(TAreaSelectShape::Rectangle);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Mgr.BkTool(), under) << "the toggling tool waits under the area";
    EXPECT_FALSE(Win.Buttons[fTwoPoints].Down);
    // Set to true beforehand, so that the false expected below must have been written by the
    // click.
    bool query = true;
    Mgr.MoveCursor(At(30, 5));
    EXPECT_EQ(area->Outline(true).size(), 4u);
    Mgr.SetHitXyd(At(30, 5), query);
    EXPECT_FALSE(query) << "the area's clicks pick no figures";
    // From here on area may point to a tool that is gone, so the test looks at the tool under it
    // until begin returns a new one.
    EXPECT_EQ(Mgr.CurTool(), under) << "the second corner closes the rectangle";
    EXPECT_EQ(under->ActionIndex(), 1) << "the tool goes on where it stopped";
    EXPECT_TRUE(Win.Buttons[fTwoPoints].Down);

    // Esc, and a right click on the polygon's only vertex.
    ASSERT_NE(begin(TAreaSelectShape::Polygon), nullptr);
    Mgr.OneCancel();
    EXPECT_EQ(Mgr.CurTool(), under);
    area = begin(TAreaSelectShape::Polygon);
    ASSERT_NE(area, nullptr);
    // Adds a second vertex. The right click below takes it back and leaves the starting one.
    Mgr.SetHitXyd(At(20, 10), query);
    EXPECT_TRUE(Mgr.ShowPopup(0, 0)) << "a vertex taken back";
    EXPECT_EQ(area->Points().size(), 1u);
    // With one vertex left, the right click may report that it did nothing. The tool is then ended
    // by a cancel, and in both cases the tool under it comes back.
    if (!Mgr.ShowPopup(0, 0))
        Mgr.OneCancel();
    EXPECT_EQ(Mgr.CurTool(), under) << "the last vertex ends the area";

    // A toggling tool chosen during the area ends both.
    ASSERT_NE(begin(TAreaSelectShape::Rectangle), nullptr);
    Mgr.SetToolFlg(fToggle2);
    // Selecting a toggling tool frees the area tool as well as the one waiting under it, so the
    // old one does not come back later.
    EXPECT_EQ(Mgr.ToolFlg(), fToggle2);
    EXPECT_EQ(Mgr.BkTool(), nullptr);
}

// Step indices and script lengths are checked (they were not).
TEST_F(ToolFixture, StepLimitsAreChecked) {
    Mgr.SetToolFlg(fTwoPoints);
    TBrelTool* t = Mgr.CurTool();
    // There are 32 places, 0 to 31. The same range holds for the steps, the hits and the hit
    // points, and an index outside it raises.
    EXPECT_NO_THROW(t->GetActions(31));
    EXPECT_THROW(t->GetActions(32), EKelError);
    EXPECT_THROW(t->GetHitInfo(-1), EKelError);
    EXPECT_THROW(t->GetHitXyd(32), EKelError);
    auto* s = static_cast<TScriptTool*>(t);
    EXPECT_NO_THROW(s->SetScript(std::vector<TOneAction>(31, Step(evPoint))));
    // The last place is kept for the end mark, so a script may have at most 31 steps; with 32
    // there would be no room for it.
    EXPECT_EQ(t->GetActions(31)->Act, evEnd);
    EXPECT_THROW(s->SetScript(std::vector<TOneAction>(32, Step(evPoint))), EKelError);
}

TEST_F(ToolFixture, ToolEndingItselfInExecute) {
    Mgr.SetToolFlg(fTwoPoints);
    Mgr.SetToolFlg(fHalf);
    // Leaves no tool in the background that could be resumed, so that flag 0 after the click shows
    // the tool's own end.
    Mgr.AllCancel();
    Mgr.SetToolFlg(fSelfEnding);
    Click(); // frees the tool inside its own Execute: no use after free
    EXPECT_EQ(Mgr.ToolFlg(), 0);
    EXPECT_EQ(Log, std::vector<std::string>{"execute 9011"});
}

TEST_F(ToolFixture, FailedExecuteStaysAtItsEnd) {
    Mgr.SetToolFlg(fThrowing);
    // The exception passes through the manager to the caller. The manager must still clear its
    // executing mark on the way, as the next line checks.
    EXPECT_THROW(Click(), EKelError);
    EXPECT_FALSE(Mgr.IsExecuting());
    ASSERT_EQ(Mgr.ToolFlg(), fThrowing);
    // The script stays at its end, not at step 0, so the points taken so far are not discarded by
    // the failure.
    EXPECT_TRUE(Mgr.CurTool()->EndOfTool());
    // The next click runs the completion: the tool starts over.
    Click();
    // Execute would throw again if this click ran it; reaching step 0 shows that the click only
    // finished the earlier run.
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 0);
}

TEST_F(ToolFixture, HelpRequestsByFlag) {
    // The answer while no tool is running.
    EXPECT_EQ(Mgr.GetDwaHelpGeneFlg(), mhContent);
    const std::pair<int32_t, TDwaHelpGene> cases[] = {
        {82, mhNone}, {16, mhZoomRect}, {97, mhGridSetVect}, {147, mhLuPolyOffset}, {113, mhLuHLInput}};
    for (auto [flag, help] : cases) {
        auto t =
            std::make_unique<TScriptTool>(flag, &Win, &Mgr, std::vector<TOneAction>{Step(evPoint)}, taToggle);
        t->Construct();
        Mgr.SetCurTool(std::move(t));
        EXPECT_EQ(Mgr.GetDwaHelpGeneFlg(), help) << flag;
    }
    EXPECT_EQ(Mgr.ContextID(), 1000);
    EXPECT_EQ(Mgr.HelpFile(), "Drafton.HLP");
    // The help mode changes the file while the same tool stays current.
    Mgr.SetHelpMode(hmLU);
    EXPECT_EQ(Mgr.HelpFile(), "TeskLu.HLP");
}

TEST_F(ToolFixture, ToolWindowPlaces) {
    TToolFormPlace f{"TLuSnapWndForm"};
    Mgr.ReadWindowPos(f, wpLeftBottom);
    // Nothing was stored under this name yet, so the window was asked to place the form at the
    // given default.
    EXPECT_EQ(Win.Adjusts, 1);
    EXPECT_EQ(Win.LastAdjust, wpLeftBottom);
    f.Left = 40, f.Top = 50;
    Mgr.WriteWindowPos(f);
    // The same name in small letters finds the stored place. The window is not asked again, so the
    // count stays at 1.
    TToolFormPlace g{"tlusnapwndform"};
    Mgr.ReadWindowPos(g, wpLeftBottom);
    EXPECT_EQ(Win.Adjusts, 1);
    EXPECT_EQ(g.Left, 40);
    EXPECT_EQ(g.Top, 50);
    TToolFormPlace h{"TOther"};
    Mgr.ReadWindowSize(h);
    // A size read for an unknown form falls back to the top right corner; this call takes no
    // default of its own.
    EXPECT_EQ(Win.LastAdjust, wpRightTop);
}

TEST(ValueCache, KeysIgnoreCaseAndKindsStayApart) {
    TBrelValueCache c;
    c.WriteDouble("Offset", 2.5);
    EXPECT_DOUBLE_EQ(c.ReadDouble("OFFSET", 0), 2.5);
    EXPECT_DOUBLE_EQ(c.ReadDouble("offset", 0), 2.5);
    EXPECT_EQ(c.ReadInteger("offset", 7), 7) << "read as another kind: the default";
    EXPECT_EQ(c.ReadBoolean("missing", true), true);
    // The combo box functions join both names into one key, so this plain integer is the value
    // they read below.
    c.WriteInteger("cmbKindcmbMode", 7);
    // The stored 7 does not fit a list of 5 entries and gives 0; in a list of 8 it is the last
    // valid index.
    EXPECT_EQ(c.ReadComboBoxIndex("cmbKind", "cmbMode", 5, 0), 0);
    EXPECT_EQ(c.ReadComboBoxIndex("CMBKIND", "cmbMode", 8, 0), 7);
    c.WriteComboBoxIndex("a", "b", -3);
    // A negative index gives 0 as well, and not the default 2 that was passed in.
    EXPECT_EQ(c.ReadComboBoxIndex("a", "b", 8, 2), 0);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}
