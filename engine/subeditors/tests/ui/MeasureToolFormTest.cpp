// The measure tool driven through the edit window: two clicks measure, the
// window shows the distance or its screen parts by mode, a third click
// starts over, the decimals cycle on the label, and the text angle of the
// marking stays readable.
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/subeditors/ui/MeasureForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <numbers>

using namespace kel;
using namespace kel::formtest;

namespace {

class MeasureToolForm : public FormFixture {
protected:
    void SetUp() override {
        RegisterMeasureTools();
        InstallMeasureForm();
        FormFixture::SetUp();
        // Survey axes, as the sub-editors show drawings: X up the screen.
        Form->Model().SetPlotAxisMode(1);
        Form->Model().View().SetAxisMode(1);
        Form->DovPlot();
        Form->Model().ToolMgr().SetToolFlg(kToolMeasure);
        ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr);
        Window = static_cast<TLuMeasureForm*>(
            static_cast<IMeasureForm*>(Form->Model().ToolMgr().CurTool()->SubForm()));
        ASSERT_NE(Window, nullptr);
    }
    void TearDown() override {
        Form->Model().ToolMgr().SetMeasureType(0);
        FormFixture::TearDown();
    }
    double Shown() const { return Window->EditLen->text().toDouble(); }
    TLuMeasureForm* Window = nullptr;
};

TEST_F(MeasureToolForm, TwoClicksMeasureAndTheModeChoosesThePart) {
    EXPECT_EQ(Window->windowTitle().toStdString(), "計測ツール");
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "座標指示(1/2点目)");
    // 40 along X (up the screen) and 20 along Y (across it).
    const QPoint a = At(960, 2000), b = At(1000, 2020);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, a);
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "座標指示(2/2点目)");
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, b);
    // The clicked pixels' points lie within a pixel of the drawing points.
    const double d = std::hypot(40.0, 20.0);
    const double pixel =
        std::hypot(Pixel(961, 2000).x() - Pixel(960, 2000).x(), Pixel(961, 2000).y() - Pixel(960, 2000).y());
    const double tol = 1.5 / pixel;
    EXPECT_NEAR(Shown(), d, tol);
    EXPECT_EQ(Window->EditLen->text().toStdString().find('.') + 4, Window->EditLen->text().size())
        << "three decimals";
    QTest::mouseClick(Window->RGRP1[1], Qt::LeftButton);
    EXPECT_EQ(Window->EditLenLabel->text().toStdString(), "水平(m)");
    EXPECT_NEAR(Shown(), 20, tol) << "the horizontal part on the screen";
    QTest::mouseClick(Window->RGRP1[2], Qt::LeftButton);
    EXPECT_NEAR(Shown(), 40, tol);
    EXPECT_EQ(Form->Model().ToolMgr().MeasureType(), 2) << "the mode stays with the manager";
    QTest::mouseDClick(Window->EditLenLabel, Qt::LeftButton);
    EXPECT_EQ(Window->EditLen->text().toStdString().find('.') + 7, Window->EditLen->text().size())
        << "six decimals after a double click";
    // A third pick starts over.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, b);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(Form->Model().ToolMgr().GetHintMessage(), "座標指示(2/2点目)");
}

// The window reopens where it was left, as long as the edit window lives.
TEST_F(MeasureToolForm, ReopensWhereItWasLeft) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    const QPoint first = Window->pos();
    const QPoint moved = first + QPoint(37, 29);
    Window->move(moved);
    ASSERT_EQ(Window->pos(), moved);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(960, 2000));
    mgr.Cancel();
    mgr.SetToolFlg(kToolMeasure);
    ASSERT_NE(mgr.CurTool(), nullptr);
    Window = static_cast<TLuMeasureForm*>(static_cast<IMeasureForm*>(mgr.CurTool()->SubForm()));
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(Window->pos(), moved);
}

TEST_F(MeasureToolForm, AVerticalScreenLineHasNoHorizontalPart) {
    QTest::mouseClick(Window->RGRP1[1], Qt::LeftButton);
    // Along X: up the screen.
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(980, 2000));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2000));
    EXPECT_NEAR(Shown(), 0, 0.5);
}

TEST(MeasureText, DistanceTextStaysReadable) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        double x2, y2, view, angle;
    } cases[] = {
        // Drawing axes as the window's survey axes: X up the screen, Y right.
        {0, 10, 0, 0},               // to the right: the text lies flat
        {0, -10, 0, 0},              // to the left: turned by a half turn, flat again
        {10, 0, 0, pi / 2},          // upward
        {10, 10, 0, pi / 4},         // up and right
        {-10, -10, 0, pi / 4},       // down and left reads the same way
        {0, 10, pi / 2, 3 * pi / 2}, // a turned view: the text follows the screen
    };
    for (const Case& c : cases) {
        const double t = MeasureTextAngle(0, 0, c.x2, c.y2, c.view);
        EXPECT_NEAR(t, c.angle, 1e-9) << c.x2 << "," << c.y2 << " view " << c.view;
        EXPECT_FALSE(t > pi / 2 + 1.0 / 360000 && t < 1.5 * pi) << "never upside down";
    }
    for (int deg = 0; deg < 360; deg += 5) {
        const double r = deg * pi / 180, t = MeasureTextAngle(0, 0, std::cos(r), std::sin(r), 0);
        EXPECT_FALSE(t > pi / 2 + 1.0 / 360000 && t < 1.5 * pi) << deg;
    }
    EXPECT_EQ(MeasureText(1.23456, 3), "1.235");
    EXPECT_EQ(MeasureText(2, 8), "2.00000000");
    EXPECT_EQ(MeasureValue(kMeasureHorizontal, 5, -3, 4), 3);
    EXPECT_EQ(MeasureValue(kMeasureVertical, 5, -3, -4), 4);
}

} // namespace
