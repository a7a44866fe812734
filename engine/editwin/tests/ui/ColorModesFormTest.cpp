// The window's colour modes driven from its menus: the Debug menu's single
// colour and eight colours, the three shape colour modes of "色表示モード"
// with the stored choice, the text-transparency switch and its check, and
// the master-file captions of the setup menu.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/drawing/BrelColor.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/MapSheetCommands.h"

#include <QAction>
#include <QMenu>

using namespace kel;
using namespace kel::formtest;

namespace {

class ColorModesFormTest : public FormFixture {
protected:
    void TearDown() override {
        WindowViewServices() = TWindowViewServices{};
        FormFixture::TearDown();
    }
    // Whether the red line (y = 1970) is drawn red.
    bool RedLineRed() {
        Form->DovPlot();
        return Near(Form->BackImage(), Pixel(1000, 1970).x(), Pixel(1000, 1970).y(), IsRed);
    }
    bool RedLineInked() {
        return Near(Form->BackImage(), Pixel(1000, 1970).x(), Pixel(1000, 1970).y(), IsInk);
    }
    void Style(std::initializer_list<TBrelStyleItem> items) {
        TBrelStyle s;
        for (TBrelStyleItem i : items)
            s.set(size_t(i));
        Form->SetStyle(s);
    }
};

} // namespace

TEST_F(ColorModesFormTest, SingleColourAndEightColoursOfTheDebugMenu) {
    ASSERT_TRUE(RedLineRed()) << "a plain window draws figure colours";
    const int plots = Form->PlotCount();
    Form->Item("N21")->trigger();
    EXPECT_EQ(Form->ColorMode, 17);
    EXPECT_GT(Form->PlotCount(), plots) << "redrawn";
    EXPECT_FALSE(RedLineRed()) << "one colour: black";
    EXPECT_TRUE(RedLineInked());
    Form->Item("N22")->trigger();
    EXPECT_EQ(Form->ColorMode, 64);
    EXPECT_TRUE(RedLineRed());
    EXPECT_FALSE(Form->Item("N21")->isCheckable()) << "no check marks";
    int32_t mode = 0;
    uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    EXPECT_EQ(mode, 64) << "the engine's mode comes back after each plot";
}

TEST_F(ColorModesFormTest, ShapeColourModesAreChosenStoredAndRestored) {
    Style({csLuFunctions});
    QAction* norm = Form->Item("itmColorNorm");
    QAction* ele = Form->Item("itmColorEle");
    QAction* shape = Form->Item("itmColorShape");
    ASSERT_TRUE(norm && ele && shape);
    EXPECT_TRUE(norm->isChecked()) << "levels without a stored choice";
    EXPECT_EQ(Form->GetShapeColorMode(), 0);
    EXPECT_FALSE(RedLineRed()) << "the height tools colour by level";
    shape->trigger();
    EXPECT_TRUE(shape->isChecked());
    EXPECT_FALSE(norm->isChecked()) << "one at a time";
    EXPECT_EQ(Form->GetShapeColorMode(), 1);
    EXPECT_TRUE(RedLineRed());
    EXPECT_EQ(ReadRegInteger("ZUROZADUZ", "ShapeColorMode", -1), 1);
    ele->trigger();
    EXPECT_EQ(Form->GetShapeColorMode(), 3);
    EXPECT_EQ(ReadRegInteger("ZUROZADUZ", "ShapeColorMode", -1), 3);

    // A new window starts with the stored choice.
    Form.reset();
    Form = std::make_unique<TKelAD00Form>(p_, false);
    EXPECT_TRUE(Form->Item("itmColorEle")->isChecked());
    // A plain window draws figure colours whatever is chosen.
    EXPECT_EQ(Form->GetShapeColorMode(), 1);
}

TEST_F(ColorModesFormTest, TextTransparencyCheckFollowsTheWindow) {
    Style({csDebug});
    std::vector<TDovFileList> pages(2);
    Form->Model().SetDovList(2, pages.data());
    QMenu* debug = Form->Menu("itmDebug");
    QAction* item = Form->Item("itmTextTransparent");
    ASSERT_TRUE(debug && item);
    Form->Model().Dispatch(EWM_SETPARAM, 207, 0);
    emit debug->aboutToShow();
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(Form->Model().TextTransparent(0));
    EXPECT_TRUE(Form->Model().TextTransparent(1)) << "every page";
    Form->Model().Dispatch(EWM_SETPARAM, 207, 0);
    emit debug->aboutToShow();
    EXPECT_FALSE(item->isChecked()) << "read again when the menu opens";
    Form->Model().Dispatch(EWM_SETPARAM, 207, 0xFF);
    emit debug->aboutToShow();
    EXPECT_TRUE(item->isChecked());
}

TEST_F(ColorModesFormTest, SetupCaptionsNameTheMasterFilesInTheDebugStyle) {
    WindowViewServices().FrameMasterFile = [] { return std::string("/m/frame.mst"); };
    WindowViewServices().RasterMasterFile = [] { return std::string("/m/raster.mst"); };
    QMenu* setup = Form->Menu("itmSetup");
    ASSERT_TRUE(setup);
    emit setup->aboutToShow();
    EXPECT_EQ(Form->Item("itmFrameMst")->text(), "図枠登録(&Z)...") << "outside the debug style";
    EXPECT_EQ(Form->Item("itmRasterSetup")->text(), "ラスタ図形登録(&R)...");
    Style({csDebug});
    emit setup->aboutToShow();
    EXPECT_EQ(Form->Item("itmFrameMst")->text(), "図枠登録[/m/frame.mst](&Z)...");
    EXPECT_EQ(Form->Item("itmRasterSetup")->text(), "ラスタ図形登録[/m/raster.mst](&R)...");
}
