/*
 * Runs the two height commands, heights taken from nearby texts and heights from a calculator, on
 * an edit window over the base fixture's drawing. Tests add figures, select them, run a command
 * and then read the height from the figure's own record, along with the selection and the undo
 * list. Messages and calculators go through shared service tables, which the fixture resets before
 * and after each test so that no handler reaches the next one.
 */
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/HeightCommands.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace kel;
using kel::dovtest::NewRecord;

namespace {

class HeightCommandsTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Win = TEditWindow::Create(p_, false);
        EditDialogServices() = TEditDialogServices{};
        HeightCalcServices() = THeightCalcServices{};
        EditDialogServices().Inform = [this](void*, const std::string& s, TAskIcon) { Told.push_back(s); };
    }
    // The message handler captures this fixture, so the tables are emptied while it still exists.
    // The window goes before the base class tears down the drawing it was created on.
    void TearDown() override {
        EditDialogServices() = TEditDialogServices{};
        HeightCalcServices() = THeightCalcServices{};
        Win.reset();
        DrawingTestBase::TearDown();
    }
    // Takes the drawing's next free ID and advances the counter, so figures made in one test do
    // not share an ID.
    THeader* Numbered(THeader* h) {
        h->HeaderID = p_->ID_Current++;
        h->bPlot = true;
        return h;
    }
    THeader* Circle(double x, double y, double z) {
        auto* c = NewRecord<TCircle>();
        c->dX = x, c->dY = y, c->dZ = z, c->dR = 1;
        return Numbered(AddFigure(0, BREL_CIRCLE, c, 0));
    }
    THeader* Text(double x, double y, const char* s) {
        auto* t = NewRecord<TText>();
        t->dX = x, t->dY = y;
        t->lpStr = BrelStrAlloc(AnsiString(s));
        // The length is in bytes, not characters, and has to match the string stored in lpStr.
        t->nLen[0] = int16_t(std::strlen(s));
        return Numbered(AddFigure(0, BREL_TEXT, t, 0));
    }
    // The cast is unchecked, so this may be called only with a figure made by Circle.
    static double Z(THeader* h) { return static_cast<TCircle*>(h->lpData)->dZ; }
    std::shared_ptr<TEditWindow> Win;
    std::vector<std::string> Told;
};

} // namespace

// The whole text must be a number: blanks around it and a sign are accepted, but a trailing unit
// as in "12.5m" gives no value at all.
TEST(HeightCommandPieces, PlainNumbers) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5", 12.5},     {" -3 ", -3.0},          {"+4", 4.0},
        {"", std::nullopt}, {"12.5m", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(PlainTextNumber(text), value) << text;
}

TEST_F(HeightCommandsTest, GuardMessages) {
    EXPECT_FALSE(RefHeightFromTexts(*Win));
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], "選択図形がありません");
    EXPECT_EQ(Win->GetUndoList()->Count(), 0);
}

// The pair is the distance of the number text from the circle's centre and the height expected
// afterwards.
class CircleTextDistance : public HeightCommandsTest,
                           public ::testing::WithParamInterface<std::pair<double, double>> {};

// At 80 the circle gets 12.5, although the "0" at distance 0 and the word at 40 are both nearer.
// At 120 no text qualifies, so the height stays 0, yet the command still succeeds, marks the
// circle and empties the selection.
TEST_P(CircleTextDistance, NearestNumberWithin100) {
    const auto [distance, z] = GetParam();
    THeader* circle = Circle(1000, 1000, 0);
    Text(1000, 1000, "0"); // a zero at the centre does not count
    Text(1000 + distance, 1000, "12.5");
    Text(1000, 1000 + distance / 2, "道路"); // not a number
    Win->SelectHeader(circle, -1);
    ASSERT_TRUE(RefHeightFromTexts(*Win));
    EXPECT_EQ(Z(circle), z) << distance;
    // Only the low byte is compared; the higher bits of the field are left out of the check.
    EXPECT_EQ(circle->nAllowZ & 0xFF, 2);
    EXPECT_EQ(Win->SelectList().Count(), 0);
    EXPECT_TRUE(Win->Modified());
    ASSERT_TRUE(Win->UndoCommand());
    EXPECT_EQ(Z(circle), 0) << "one undo step";
}

INSTANTIATE_TEST_SUITE_P(HeightCommands, CircleTextDistance,
                         ::testing::Values(std::pair{80.0, 12.5}, std::pair{120.0, 0.0}));

// The text is only 1 away, well within reach, but a height other than zero is not replaced. The
// mark is set all the same.
TEST_F(HeightCommandsTest, CircleWithAHeightKeepsItAndIsMarked) {
    THeader* circle = Circle(0, 0, 3.2);
    Text(1, 0, "9");
    Win->SelectHeader(circle, -1);
    ASSERT_TRUE(RefHeightFromTexts(*Win));
    EXPECT_EQ(Z(circle), 3.2);
    EXPECT_EQ(circle->nAllowZ & 0xFF, 2);
}

TEST_F(HeightCommandsTest, AutomaticHeightsRunTheClassOnEverySelectedFigure) {
    // The command receives the calculator as a unique_ptr, so the list of figures seen lives in
    // the test and is held by reference.
    struct TCalc : IHeightCalc {
        std::vector<THeader*>& seen;
        explicit TCalc(std::vector<THeader*>& s) : seen(s) {}
        bool AutoCalc(THeader* h) override {
            seen.push_back(h);
            static_cast<TCircle*>(h->lpData)->dZ = 7;
            return true;
        }
    };
    std::vector<THeader*> seen;
    std::vector<THeightCalcKind> kinds;
    HeightCalcServices().MakeCalc = [&](THeightCalcKind k, IBrelInterface*) {
        kinds.push_back(k);
        return std::make_unique<TCalc>(seen);
    };
    THeader* a = Circle(0, 0, 0);
    THeader* b = Circle(5, 0, 9999);
    Win->SelectHeader(a, -1);
    Win->SelectHeader(b, -1);
    // Counted after selecting, so the difference below is the command's own step whatever the
    // selection added to the list.
    const int32_t selected = Win->GetUndoList()->Count();
    ASSERT_TRUE(CalcHeights(*Win, THeightCalcKind::Zero));
    // In the selection's order: by the figures' addresses.
    EXPECT_EQ(seen,
              std::less<THeader*>()(a, b) ? (std::vector<THeader*>{a, b}) : (std::vector<THeader*>{b, a}));
    EXPECT_EQ(Win->GetUndoList()->Count(), selected + 1);
    EXPECT_EQ(Win->SelectList().Count(), 0);
    // The calculator had set both heights to 7; one undo brings back the 9999.
    Win->UndoCommand();
    EXPECT_EQ(Z(b), 9999);
    // The first run emptied the selection, so a figure has to be selected again before the second.
    Win->SelectHeader(a, -1);
    const int32_t steps = Win->GetUndoList()->Count();
    ASSERT_TRUE(CalcHeights(*Win, THeightCalcKind::All, false));
    EXPECT_EQ(Win->GetUndoList()->Count(), steps) << "no undo item asked";
    EXPECT_EQ(kinds.back(), THeightCalcKind::All);
}
