// The automatic connection's progress: label texts, the 200 ms limit on
// repaints between the first and the last position, and the two steps of a
// run shown and hidden again.
#include <gtest/gtest.h>

#include "engine/tools/ConnProgress.h"

#include <string>
#include <vector>

using namespace kel;

namespace {

// Records what the window was told, one line per call.
class TRecordingProgress : public IConnProgressForm {
public:
    std::vector<std::string> Calls;
    std::string Label;
    int32_t Position = -1, Maximum = -1;
    bool Visible = false;
    void Show() override {
        Visible = true;
        Calls.push_back("show");
    }
    void Hide() override {
        Visible = false;
        Calls.push_back("hide");
    }
    void SetBar(int32_t p, int32_t m) override { Position = p, Maximum = m; }
    void SetLabel(const std::string& t) override {
        Label = t;
        Calls.push_back(t);
    }
    void Repaint(bool whole) override { Calls.push_back(whole ? "paint all" : "paint label"); }
};

} // namespace

TEST(ConnProgress, LabelTexts) {
    EXPECT_EQ(TConnProgress::LabelText(0, 0, 99), "STEP 1/2 : 端点検索処理 0/99");
    EXPECT_EQ(TConnProgress::LabelText(0, 1234, 1234567), "STEP 1/2 : 端点検索処理 1,234/1,234,567");
    EXPECT_EQ(TConnProgress::LabelText(1, 999, 1000), "STEP 2/2 : 接続処理 999/1,000");
}

TEST(ConnProgress, InnerPositionsAtMostEvery200ms) {
    TRecordingProgress form;
    uint32_t now = 1000;
    TConnProgress p(&form, [&] { return now; });
    p.SetMode(1);
    p.SetMax(10);
    EXPECT_EQ(form.Position, 0);
    EXPECT_EQ(form.Maximum, 10);
    // (position, time) -> whether the label changes.
    struct Case {
        int32_t Pos;
        uint32_t At;
        bool Shown;
    } cases[] = {
        {0, 1000, true},                   // the first: always, the whole window
        {3, 1100, false},                  // 100 ms later
        {4, 1199, false}, {5, 1200, true}, // 200 ms after the last update
        {6, 1250, false}, {9, 1260, true}, // the last position (max - 1): always
    };
    for (const Case& c : cases) {
        now = c.At;
        const std::string before = form.Label;
        p.SetPosition(c.Pos);
        EXPECT_EQ(form.Label != before, c.Shown) << c.Pos;
        if (c.Shown)
            EXPECT_EQ(form.Label, TConnProgress::LabelText(1, c.Pos, 10));
    }
    EXPECT_EQ(form.Calls[1], "paint all") << "the first position repaints the window";
    TConnProgress none(nullptr);
    none.SetPosition(3); // no window: nothing to do
}
