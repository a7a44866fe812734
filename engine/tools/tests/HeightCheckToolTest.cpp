// The ground height check tool on an edit window with a mesh file: clicks
// by the window's mode and page, one undo item per change, the cancel rule
// while a point is picked, and the undo bringing the lines back.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tin/LuxFile.h"
#include "engine/tools/HeightCheckTool.h"

using namespace kel;

namespace {

struct TFakeForm : IHViewForm {
    int32_t Tab = 0;
    int Reads = 0;
    void Show() override {}
    void Hide() override {}
    void SetEnabled(bool) override {}
    void* Widget() override { return nullptr; }
    int32_t TabIndex() override { return Tab; }
    void ReadLuLines() override { ++Reads; }
    void PopupTool(int32_t, int32_t) override {}
};

class HeightCheckTool : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        RegisterHeightTools();
        Win = TEditWindow::Create(p_, false);
        Win->SetLux(&Lux);
        Tool = std::make_unique<TToolHPrev>(kToolHPrev, Win.get(), &Win->ToolMgr());
        Tool->Created();
        auto form = std::make_unique<TFakeForm>();
        Form = form.get();
        Tool->SetForm(std::move(form));
        Tool->InitTool();
    }
    void TearDown() override {
        Tool.reset();
        Win.reset();
        DrawingTestBase::TearDown();
    }
    void Click(double x, double y) {
        THitInfo hit{};
        hit.HitXYD.dX = x;
        hit.HitXYD.dY = y;
        bool query = false;
        Tool->SetHitInfo(hit, query);
    }
    TLuxFile Lux;
    std::shared_ptr<TEditWindow> Win;
    std::unique_ptr<TToolHPrev> Tool;
    TFakeForm* Form = nullptr;
};

} // namespace

TEST_F(HeightCheckTool, ClicksByModeAndPage) {
    ASSERT_NE(Tool->Editor(), nullptr);
    Click(1, 1); // mode 0: nothing
    EXPECT_EQ(Lux.LuLines().Count(), 0);
    Tool->Editor()->SetEditMode(hvmAdd);
    Click(1, 2);
    Click(3, 4);
    ASSERT_EQ(Lux.LuLines().Count(), 1);
    EXPECT_EQ(Lux.LuLines().GetItems(0).PntCount(), 2);
    EXPECT_EQ(Win->GetUndoList()->Count(), 2);
    EXPECT_TRUE(Win->Modified());
    EXPECT_GE(Form->Reads, 2);
    Form->Tab = 2; // the results page: clicks do nothing
    Click(5, 6);
    EXPECT_EQ(Lux.LuLines().GetItems(0).PntCount(), 2);
    // The straight-line page: every second click makes a line, one undo
    // item for it.
    Form->Tab = 1;
    Click(10, 20);
    EXPECT_EQ(Lux.LuLines().Count(), 1);
    Click(30, 40);
    ASSERT_EQ(Lux.LuLines().Count(), 2);
    EXPECT_EQ(Lux.LuLines().GetItems(1).Points[0].dX, 10);
    EXPECT_EQ(Lux.LuLines().GetItems(1).Points[1].dY, 40);
    EXPECT_EQ(Win->GetUndoList()->Count(), 3);
    Win->GetUndoList()->Undo();
    EXPECT_EQ(Lux.LuLines().Count(), 1);
    Form->Tab = 2;
    EXPECT_TRUE(Tool->CanCancel());
    Tool->Editor()->SetEditIndex(1); // a point picked for moving
    EXPECT_FALSE(Tool->CanCancel());
    Tool->InitTool(); // a cancel request drops the pick
    EXPECT_TRUE(Tool->CanCancel());
    // One undo takes back the last point.
    Win->GetUndoList()->Undo();
    EXPECT_EQ(Lux.LuLines().GetItems(0).PntCount(), 1);
}

#include "platform/gdi/RecordingDevice.h"

// The work line and the markers: none in mode 0, on the results page or
// into the backup image; adding draws the dotted band and a marker at each
// point but the cursor; deleting marks every point of every line.
TEST_F(HeightCheckTool, DrawsWorkLineAndMarkers) {
    Lux.LuLines().Add(0, 0, 10, 0, AnsiString());
    Lux.LuLines().Add(0, 5, 10, 5, AnsiString());
    Tool->Editor()->CurLine = 0;
    gdi::TRecordingDevice dev(200, 200);
    THitXYD at{};
    at.dX = 20;
    at.dY = 20;
    auto draw = [&](bool backup = false) {
        dev.Clear();
        Tool->DrawShape(&dev, at, backup);
    };
    draw();
    EXPECT_TRUE(dev.Records().empty() || dev.Count(gdi::EGdiOp::Rectangle) == 0);
    Tool->Editor()->SetEditMode(hvmAdd);
    draw();
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Polyline), 1u);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Rectangle), 1u); // the line's last point, not the cursor
    draw(true);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Rectangle), 0u);
    Form->Tab = 2;
    draw();
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Rectangle), 0u);
    Form->Tab = 0;
    Tool->Editor()->SetEditMode(hvmDelete);
    draw();
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Rectangle), 4u);
    EXPECT_EQ(dev.Count(gdi::EGdiOp::Polyline), 0u);
}
