// Automatic connection: the end pairing against a brute-force mutual
// nearest search, the distance rules, and whole runs of the tool on an edit
// window with their one undo step.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tools/AutoConnect.h"
#include "engine/tools/LuTools.h"

#include <map>
#include <random>
#include <set>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

// Settings window without a display: a test sets the distance limit L and the permission Self
// directly, while lines, arcs and polylines are permitted throughout.
class TFakeConnForm : public IConnForm {
public:
    double L = 0.5;
    bool Self = false;
    void Show() override {}
    void Hide() override {}
    void SetEnabled(bool) override {}
    void* Widget() override { return this; }
    double Limit() override { return L; }
    bool AllowLine() override { return true; }
    bool AllowArc() override { return true; }
    bool AllowPoly() override { return true; }
    bool EnablePolygon() override { return Self; }
    void SetDebug(bool) override {}
};

using TPair = std::pair<std::pair<int, int>, std::pair<int, int>>; // (record, end) both ways, ordered

// Reads the links the search left in the records as a set of pairs. Other must point into recs,
// since the partner's number comes from pointer subtraction.
std::set<TPair> PairsOf(std::vector<TConnInfo>& recs) {
    std::set<TPair> out;
    for (size_t i = 0; i < recs.size(); ++i)
        for (int j = 0; j < 2; ++j)
            if (TConnInfo* q = recs[i].Conn[j].Other) {
                std::pair<int, int> a{int(i), j}, b{int(q - recs.data()), recs[i].Conn[j].Index};
                // The smaller end goes first, so a link seen from both sides gives one entry: end
                // 1 of record 0 joined to end 0 of record 2 is {(0,1),(2,0)} either way.
                out.insert(a < b ? TPair{a, b} : TPair{b, a});
            }
    return out;
}

// Every end's nearest other end (other figure) within the limit; pairs that
// choose each other.
std::set<TPair> BruteForce(const std::vector<TConnInfo>& recs, double limit) {
    const size_t n = recs.size();
    // Slot i * 2 + j belongs to end j of record i; a first of -1 means that no end was found
    // within the limit.
    std::vector<std::pair<int, int>> best(n * 2, {-1, -1});
    std::vector<double> bestD(n * 2, 0);
    for (size_t i = 0; i < n; ++i)
        for (int j = 0; j < 2; ++j)
            for (size_t k = 0; k < n; ++k)
                for (int e = 0; e < 2; ++e) {
                    if (k == i)
                        continue;
                    const double dx = recs[i].TanPnt[j].dX - recs[k].TanPnt[e].dX;
                    const double dy = recs[i].TanPnt[j].dY - recs[k].TanPnt[e].dY;
                    const double d = dx * dx + dy * dy;
                    // Squares are compared, so no root is needed: a limit of 0.5 becomes 0.25. An
                    // end exactly at the limit is left out, as DistanceRules also expects.
                    if (d >= limit * limit)
                        continue;
                    if (best[i * 2 + j].first < 0 || d < bestD[i * 2 + j])
                        best[i * 2 + j] = {int(k), e}, bestD[i * 2 + j] = d;
                }
    std::set<TPair> out;
    for (size_t i = 0; i < n; ++i)
        for (int j = 0; j < 2; ++j) {
            const auto [k, e] = best[i * 2 + j];
            // Keeps a pair only if the choice is returned: when A's nearest end is B's but B's
            // nearest is C's, A gets no pair.
            if (k >= 0 && best[size_t(k) * 2 + size_t(e)] == std::pair<int, int>{int(i), j}) {
                std::pair<int, int> a{int(i), j}, b{k, e};
                out.insert(a < b ? TPair{a, b} : TPair{b, a});
            }
        }
    return out;
}

// Puts the real tool into a window over a fresh drawing, with the question and the settings window
// replaced, so that Run goes through without a user.
class AutoConnectTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        p_->ID_Current = 1;
        RegisterHeightTools();
        EditDialogServices() = TEditDialogServices{};
        // Answers yes to every question and keeps its text, so a run without a selection goes on
        // to the whole drawing.
        EditDialogServices().Ask = [this](void*, const std::string& s, TAskKind, TAskIcon) {
            Asked.push_back(s);
            return true;
        };
        Win = TEditWindow::Create(p_, false);
        // The tools must be registered by now, as the manager makes the tool from its id.
        Win->ToolMgr().SetToolFlg(kToolAutoConnect);
        Tool = dynamic_cast<TToolAutoConnect*>(Win->ToolMgr().CurTool());
        ASSERT_NE(Tool, nullptr);
        auto f = std::make_unique<TFakeConnForm>();
        // The tool takes ownership of the form in the next step; this pointer is for changing the
        // settings and is good only while the tool keeps the form.
        Form = f.get();
        Tool->SetForm(std::move(f));
    }
    // The window goes before the drawing it works on. The services are global and Ask holds this
    // fixture's address, so they are reset as well.
    void TearDown() override {
        Win.reset();
        EditDialogServices() = TEditDialogServices{};
        DrawingTestBase::TearDown();
    }
    THeader* Poly(const std::vector<TPointX>& pts, uint16_t allowZ = 1) {
        THeader* h = AddFigure(0, BREL_POLYLINE, NewPolyLine(pts), 0);
        h->nAllowZ = allowZ;
        h->bPlot = true;
        h->HeaderID = p_->ID_Current++;
        return h;
    }
    // Figures replaced by a join stay in the block's list with bPlot off, hence the test of the
    // flag.
    std::vector<THeader*> Shown(uint32_t type) {
        std::vector<THeader*> v;
        for (THeader* h = FindBlockByNo(p_, 0)->lpTop; h; h = h->lpNext)
            if (h->bPlot && h->nType == type)
                v.push_back(h);
        return v;
    }
    std::shared_ptr<TEditWindow> Win;
    TToolAutoConnect* Tool = nullptr;
    TFakeConnForm* Form = nullptr;
    std::vector<std::string> Asked;
};

} // namespace

TEST_F(AutoConnectTest, PairsEqualBruteForceOnRandomEnds) {
    // The fixed seed repeats the same figures from run to run; the generator stands outside the
    // loop, so the three rounds differ.
    std::mt19937 rng(7);
    // Two ends jittered around one junction are at most about 0.14 apart (0.1 in x and in y), well
    // inside the limit of 0.5.
    std::uniform_real_distribution<double> u(0, 1000), jitter(-0.05, 0.05);
    for (int round = 0; round < 3; ++round) {
        // Junctions far apart; two to three ends jittered around each.
        std::vector<TPointX> junctions;
        for (int i = 0; i < 300; ++i)
            junctions.emplace_back(u(rng), u(rng));
        std::vector<THeader*> figs;
        std::uniform_int_distribution<size_t> pick(0, junctions.size() - 1);
        // 400 figures have 800 ends for 300 junctions, about 2.7 at each, so many ends must choose
        // between several partners.
        for (int i = 0; i < 400; ++i) {
            // Both picks can hit the same junction. The figure's own ends are then close together,
            // and must still not be paired with each other.
            const TPointX a = junctions[pick(rng)], b = junctions[pick(rng)];
            figs.push_back(Poly(
                {{a.dX + jitter(rng), a.dY + jitter(rng), 0}, {b.dX + jitter(rng), b.dY + jitter(rng), 0}}));
        }
        // Sized before the search, because the links are pointers into this vector and growing it
        // would break them.
        std::vector<TConnInfo> recs(figs.size());
        for (size_t i = 0; i < figs.size(); ++i)
            ASSERT_TRUE(FillConnInfo(recs[i], figs[i]));
        TConnGrid grid;
        ASSERT_TRUE(grid.Build(recs));
        FindNearestEnds(grid, recs, 0.5, false);
        const std::set<TPair> got = PairsOf(recs);
        // Two empty sets would be equal too, so the comparison below needs at least one pair to
        // mean anything.
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(got, BruteForce(recs, 0.5)) << "round " << round;
    }
}

TEST_F(AutoConnectTest, DistanceRules) {
    struct TCase {
        double gap, limit;
        bool joined;
        const char* what;
    };
    // The gap lies between the end of a at x = 100 and the start of b. For the second case 100.5 -
    // 100 is exactly 0.5 in floating point, so it really tests the limit itself.
    const TCase cases[] = {
        {0.4, 0.5, true, "inside the limit"},
        {0.5, 0.5, false, "exactly at the limit is not joined"},
        {0.3, 0, true, "limit 0: no distance limit within the own cell"},
        {300, 0, false, "limit 0 searches only the end's own cell"},
    };
    for (const TCase& c : cases) {
        // Starts each case on an empty drawing; the framework's own SetUp and TearDown still
        // enclose the whole loop.
        TearDown();
        SetUp();
        THeader* a = Poly({{0, 0, 0}, {100, 0, 0}});
        THeader* b = Poly({{100 + c.gap, 0, 0}, {1000, 0, 0}});
        std::vector<TConnInfo> recs(2);
        FillConnInfo(recs[0], a);
        FillConnInfo(recs[1], b);
        TConnGrid grid;
        ASSERT_TRUE(grid.Build(recs));
        FindNearestEnds(grid, recs, c.limit, false);
        EXPECT_EQ(recs[0].Conn[1].Other == &recs[1], c.joined) << c.what;
    }
}

TEST_F(AutoConnectTest, OnlyMutualNearestEndsAreJoined) {
    // B's start is nearest to A's end; C's start is nearer to B's start than
    // to anything, but B's start prefers A.
    THeader* a = Poly({{0, 0, 0}, {10, 0, 0}});
    THeader* b = Poly({{10.1, 0, 0}, {20, 5, 0}});
    // Along x the ends are at 10, 10.1 and 10.3: A to B is 0.1, B to C 0.2, A to C 0.3. All are
    // inside 0.5, so the mutual choice decides and not the limit.
    THeader* c = Poly({{10.3, 0, 0}, {10.3, 30, 0}});
    std::vector<TConnInfo> recs(3);
    FillConnInfo(recs[0], a), FillConnInfo(recs[1], b), FillConnInfo(recs[2], c);
    TConnGrid grid;
    ASSERT_TRUE(grid.Build(recs));
    FindNearestEnds(grid, recs, 0.5, false);
    // Copies: the records are packed.
    const TConnInfo* a1 = recs[0].Conn[1].Other;
    const TConnInfo* b0 = recs[1].Conn[0].Other;
    const TConnInfo* c0 = recs[2].Conn[0].Other;
    EXPECT_EQ(a1, &recs[1]);
    EXPECT_EQ(b0, &recs[0]);
    EXPECT_EQ(c0, nullptr);
}

TEST_F(AutoConnectTest, RunJoinsChainsInOneUndoStepAndMarksTheDrawing) {
    THeader* a = Poly({{0, 0, 0}, {10, 0, 0}});
    THeader* b = Poly({{20, 0, 7}, {10.2, 0, 7}}, 2); // reversed, with one height entered
    THeader* c = Poly({{20.1, 0, 0}, {30, 0, 0}});
    // Its start is 0.2 from the end of c, inside the form's limit of 0.5, so only the suppression
    // keeps it out of the chain.
    THeader* suppressed = Poly({{30.2, 0, 0}, {40, 0, 0}}, 0x8001);
    ASSERT_EQ(Tool->Run(), 1);
    EXPECT_EQ(Asked.size(), 1u) << "nothing selected: the question for all figures";
    EXPECT_FALSE(a->bPlot || b->bPlot || c->bPlot);
    EXPECT_TRUE(suppressed->bPlot) << "a suppressed figure is never joined";
    const std::vector<THeader*> polys = Shown(BREL_POLYLINE);
    ASSERT_EQ(polys.size(), 2u);
    // The suppressed figure is still shown beside the joined one, and the order of the two is left
    // open.
    THeader* made = polys[1] == suppressed ? polys[0] : polys[1];
    const auto* pl = static_cast<TPolyLine*>(made->lpData);
    // Two points from each of the three figures: the gaps of 0.2 and 0.1 are bridged, and the
    // facing ends are not merged into one point.
    ASSERT_EQ(pl->nN, 6);
    EXPECT_EQ(pl->lpPoint[0].dX, 0);
    EXPECT_EQ(pl->lpPoint[5].dX, 30);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pl->lpPoint[i].dZ, 7) << "the constant height of the entered figure";
    EXPECT_EQ(int(made->nAllowZ), 2);
    EXPECT_TRUE(Win->Modified()) << "a join marks the drawing modified";
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_TRUE(a->bPlot && b->bPlot && c->bPlot);
    // Undo hides the joined figure and leaves it in the drawing, so this pointer can be read again
    // after the redo.
    EXPECT_FALSE(made->bPlot);
    ASSERT_TRUE(Win->RedoCommand());
    EXPECT_FALSE(a->bPlot);
    EXPECT_TRUE(made->bPlot);
}

TEST_F(AutoConnectTest, SelfConnectionClosesAFigureOnlyWhenAllowed) {
    for (bool self : {false, true}) {
        TearDown();
        SetUp();
        // Set after SetUp, which makes a new form and points Form at it.
        Form->Self = self;
        // The last point is 0.2 from the first, inside the limit of 0.5, so the permission alone
        // decides whether the figure closes.
        THeader* u = Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.2, 0}});
        Win->SelectHeader(u, -1);
        const int32_t undo0 = Win->GetUndoList()->Count();
        EXPECT_EQ(Tool->Run(), self ? 1 : 0);
        // Closing turns the polyline into a figure of another type, a polygon.
        EXPECT_EQ(Shown(BREL_POLYGON).size(), self ? 1u : 0u);
        EXPECT_EQ(Win->GetUndoList()->Count(), undo0 + (self ? 1 : 0)) << "no undo step without a join";
        EXPECT_EQ(Win->Modified(), self);
    }
}

// The progress window shows the end-point search, then the connection, and
// is hidden after the run.
TEST_F(AutoConnectTest, RunShowsBothStepsInItsProgressWindow) {
    // Writes labels, showing and hiding into one log in the order of the calls; bar movements and
    // repaints are left out.
    struct TRec : IConnProgressForm {
        std::vector<std::string>* Log;
        explicit TRec(std::vector<std::string>* l) : Log(l) {}
        void Show() override { Log->push_back("show"); }
        void Hide() override { Log->push_back("hide"); }
        void SetBar(int32_t, int32_t) override {}
        void SetLabel(const std::string& t) override { Log->push_back(t); }
        void Repaint(bool) override {}
    };
    std::vector<std::string> log;
    Tool->SetProgressForm(std::make_unique<TRec>(&log));
    Poly({{0, 0, 0}, {10, 0, 0}});
    Poly({{10.1, 0, 0}, {20, 0, 0}});
    Poly({{20.1, 0, 0}, {30, 0, 0}});
    ASSERT_EQ(Tool->Run(), 1);
    const std::vector<std::string> want{"STEP 1/2 : 端点検索処理 0/2",
                                        "show",
                                        "STEP 1/2 : 端点検索処理 2/2",
                                        "hide",
                                        "show",
                                        "STEP 2/2 : 接続処理 0/2",
                                        "STEP 2/2 : 接続処理 1/2",
                                        "hide"};
    // The first and last entries are fixed. The others are looked up anywhere in the log, so
    // further entries between them do no harm.
    ASSERT_GE(log.size(), want.size());
    EXPECT_EQ(log.front(), want.front());
    EXPECT_EQ(log.back(), "hide") << "hidden after the run";
    for (const std::string& w : want)
        EXPECT_NE(std::find(log.begin(), log.end(), w), log.end()) << w;
}
