// What a user does most in the edit window, sent as the user sends it: the
// page keys, a click while a tool asks for a reload, the height menu item
// by its mnemonics, Enter in a tool's own window, the debug chords, the
// wheel of fine notches, the caption, the click that activates the window
// and the cursor coordinates.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "core/base/DebugOutput.h"
#include "engine/dov/DovFile.h"
#include "engine/editwin/HeightCommands.h"
#include "platform/sys/Codec.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::formtest;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kReloadTool = 903, kSubFormTool = 904, kPointTool = 905;

// A one-point tool whose run asks the window to read its page again, as a
// host's notification during the tool's work does.
struct TReloadingTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    bool IsRedraw() override { return false; }
    void Execute() override { mIF()->DovReload(); }
};

// A tool with a window of its own that records the keys it receives.
struct TKeyRecorder : QWidget {
    std::vector<int> Keys;
    void keyPressEvent(QKeyEvent* e) override { Keys.push_back(e->key()); }
};
TKeyRecorder* gSubForm = nullptr;
struct TSubFormTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    void* SubForm() override { return static_cast<QWidget*>(gSubForm); }
};

// A one-point tool that counts its points.
int gPoints = 0;
struct TCountingTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    bool IsRedraw() override { return false; }
    void Execute() override { ++gPoints; }
};

void RegisterInputTools() {
    static const bool once = [] {
        RegisterToolClass(kReloadTool, &MakeToolOf<TReloadingTool>);
        RegisterToolClass(kSubFormTool, &MakeToolOf<TSubFormTool>);
        RegisterToolClass(kPointTool, &MakeToolOf<TCountingTool>);
        return true;
    }();
    (void)once;
}

using dovtest::FigureCount;

// The window over three page files: page i holds the fixture's four lines
// and i more.
class PagedForm : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        RegisterInputTools();
        Dir = fs::temp_directory_path() / ("kel-editinput-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        TDovFileList list[3];
        const char* comments[3] = {"一", "二", "三"};
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                Line(900, 1990 + page, 920, 1990 + page, kBlackNo);
            Files[page] = (Dir / ("page" + std::to_string(page) + ".dov")).string();
            ASSERT_TRUE(brelMemToFile(Files[page].c_str(), p_));
            list[page].SetData(AnsiString(Files[page]), ToAnsi(comments[page]));
        }
        Form->Model().SetDovList(3, list);
        Form->Model().SetZuIdx(0);
        Form->SetStyle(StyleOf({csPages}));
        Form->RefreshPages();
    }
    void TearDown() override {
        FormFixture::TearDown();
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    fs::path Dir;
    std::string Files[3];
};

void Wheel(QWidget* w, const QPoint& at, int angle) {
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(PagedForm, AltArrowsGoToTheNeighbouringPages) {
    ASSERT_EQ(Form->Model().ZuIdx(), 0);
    const int figures0 = FigureCount(p_);
    QTest::keyClick(Form.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Form->Model().ZuIdx(), 1);
    EXPECT_EQ(FigureCount(p_), figures0 + 1) << "the second page's file is shown";
    QTest::keyClick(Form.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Form->Model().ZuIdx(), 2);
    QTest::keyClick(Form.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Form->Model().ZuIdx(), 2) << "no page after the last";
    QTest::keyClick(Form.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Form->Model().ZuIdx(), 1);
    // Ctrl+Alt is not exactly Alt: the page stays.
    QTest::keyClick(Form.get(), Qt::Key_Left, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(Form->Model().ZuIdx(), 1);
}

TEST_F(PagedForm, AReloadAskedDuringAToolIsCarriedOutAfterTheClick) {
    const int onFile = FigureCount(p_);
    Line(1000, 1900, 1010, 1900, kBlackNo); // only in memory
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    mgr.SetToolFlg(kReloadTool);
    ASSERT_NE(mgr.CurTool(), nullptr);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, At(1020, 2015));
    EXPECT_FALSE(Form->Model().DovReloadPending());
    EXPECT_EQ(FigureCount(p_), onFile) << "the page was read again from its file";
    ASSERT_NE(mgr.CurTool(), nullptr) << "the tool is chosen anew";
    EXPECT_EQ(mgr.ToolFlg(), kReloadTool);
}

TEST_F(PagedForm, HeightInterpolationRunsFromItsMenuMnemonics) {
    Form->SetStyle(StyleOf({csDebug, csPages}));
    ASSERT_TRUE(Form->Item("itmSelCalcHeight")->isVisible());
    std::vector<THeader*> calculated;
    struct TRecordingCalc : IHeightCalc {
        std::vector<THeader*>* Out;
        bool AutoCalc(THeader* h) override {
            Out->push_back(h);
            return true;
        }
    };
    THeightCalcKind kind{};
    auto saved = HeightCalcServices().MakeCalc;
    HeightCalcServices().MakeCalc = [&](THeightCalcKind k, IBrelInterface*) {
        kind = k;
        auto c = std::make_unique<TRecordingCalc>();
        c->Out = &calculated;
        return c;
    };
    THeader* first = nullptr; // of the page as read from its file
    for (TBlock* b = p_->lpTopBlock; b && !first; b = b->lpNext)
        first = b->lpTop;
    ASSERT_NE(first, nullptr);
    Form->Model().SelectHeader(first, -1);
    const int32_t undo = Form->Model().GetUndoList()->Count();
    // Alt+M opens "修正(&M)", K chooses "高さ補間計算(&K)".
    QTest::keyClick(Form.get(), Qt::Key_M, Qt::AltModifier);
    QMenu* modify = Form->Menu("itmModify");
    ASSERT_NE(modify, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return modify->isVisible(); }, 2000));
    QTest::keyClick(modify, Qt::Key_K);
    HeightCalcServices().MakeCalc = saved;
    EXPECT_EQ(kind, THeightCalcKind::All);
    EXPECT_EQ(calculated, std::vector<THeader*>{first});
    EXPECT_EQ(Form->Model().GetUndoList()->Count(), undo + 1) << "one undo item for the heights";
}

TEST_F(FormFixture, EnterGoesToTheToolsOwnWindow) {
    RegisterInputTools();
    TKeyRecorder sub;
    gSubForm = &sub;
    Form->Model().ToolMgr().SetToolFlg(kSubFormTool);
    ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr);
    QTest::keyClick(Form.get(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sub.Keys, std::vector<int>{Qt::Key_Return});
    // Without the tool Enter stays in the edit window.
    Form->Model().ToolMgr().AllCancel();
    QTest::keyClick(Form.get(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sub.Keys.size(), 1u);
    gSubForm = nullptr;
}

TEST_F(FormFixture, DebugChordsReportTheFigureUnderTheClick) {
    std::vector<std::string> debug;
    auto savedSink = SetDebugSink([&](const std::string& t) { debug.push_back(t); });
    int popups = 0;
    auto savedPopup = TKelAD00Form::PopupHook();
    TKelAD00Form::PopupHook() = [&](QMenu*, const QPoint&) { ++popups; };
    const QPoint onLine = At(1020, 2000);
    // Outside the debug style neither chord reports, and no menu opens.
    Form->SetStyle(StyleOf({}));
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, Qt::ControlModifier, onLine);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, Qt::ShiftModifier, onLine);
    EXPECT_TRUE(debug.empty());
    EXPECT_EQ(popups, 0);
    EXPECT_TRUE(Form->StatusPanel[3]->text().isEmpty());

    Form->SetStyle(StyleOf({csDebug}));
    QTest::mouseMove(Form->PaintBox, onLine);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, Qt::ControlModifier, onLine);
    ASSERT_FALSE(debug.empty());
    const std::string head = "(" + std::to_string(onLine.x()) + "," + std::to_string(onLine.y()) + ") Hit=";
    EXPECT_NE(debug[0].find(head), std::string::npos) << debug[0];
    EXPECT_NE(debug[0].find("(" + std::to_string(Horz->HeaderID) + ")/"), std::string::npos) << debug[0];
    EXPECT_NE(debug[0].find("[m]ブロック/0"), std::string::npos) << debug[0];
    // The line's two points follow.
    ASSERT_GE(debug.size(), 3u);
    EXPECT_NE(debug[1].find("960.00000,2000.00000,0.00000"), std::string::npos) << debug[1];
    EXPECT_NE(Horz->nAlign, 0) << "the reported figure is selected";

    // Shift: the end point nearest the click goes to the status bar.
    const QPoint end = At(1040, 2000);
    QTest::mouseMove(Form->PaintBox, end);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, Qt::ShiftModifier, end);
    EXPECT_TRUE(Form->StatusPanel[3]->text().startsWith("Click(1040.000, 2000.000) Hit="))
        << Form->StatusPanel[3]->text().toStdString();
    // On nothing: "NoItem".
    const QPoint empty = At(1020, 2015);
    QTest::mouseClick(Form->PaintBox, Qt::RightButton, Qt::ShiftModifier, empty);
    EXPECT_EQ(Form->StatusPanel[3]->text(),
              QStringLiteral("Click(%1,%2) NoItem").arg(empty.x()).arg(empty.y()));
    EXPECT_EQ(popups, 0);
    SetDebugSink(savedSink);
    TKelAD00Form::PopupHook() = savedPopup;
}

TEST_F(FormFixture, FineWheelNotchesAddUpToOneStep) {
    TEditView& v = Form->Model().View();
    v.SetZoomDirect(400);
    v.ScrollTo(v.VvSize().iSizeZW / 2, v.VvSize().iSizeZH / 2);
    Form->DovPlot();
    ASSERT_TRUE(v.ScrollBarV().Enabled);
    const QPoint at(200, 150);
    const int32_t start = v.ScrollBarV().Position;
    Wheel(Form->PaintBox, at, -120);
    const int32_t oneNotch = v.ScrollBarV().Position - start;
    ASSERT_GT(oneNotch, 0);
    for (int i = 0; i < 8; ++i)
        Wheel(Form->PaintBox, at, -15);
    EXPECT_EQ(v.ScrollBarV().Position - start, 2 * oneNotch) << "eight eighths are one notch";
    for (int i = 0; i < 7; ++i)
        Wheel(Form->PaintBox, at, -15);
    EXPECT_EQ(v.ScrollBarV().Position - start, 2 * oneNotch) << "seven eighths are none yet";
}

TEST_F(PagedForm, CaptionFollowsTheHostFormatAndTheHelpMode) {
    EXPECT_EQ(Form->windowTitle().toStdString(), "図面出力 - " + Files[0]);
    const std::string format = "Plan %%f [%%C] %%F";
    Form->Model().Dispatch(EWM_SETPARAM, 2, reinterpret_cast<intptr_t>(format.c_str()));
    EXPECT_EQ(Form->windowTitle().toStdString(), "Plan page0.dov [一] " + Files[0]);
    QTest::keyClick(Form.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Form->windowTitle().toStdString(), "Plan page1.dov [二] " + Files[1]);
    // Shift+Ctrl with H and M held: the help modes, shown in the caption.
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    auto chord = [&] {
        QTest::keyPress(Form.get(), Qt::Key_H, both);
        QTest::keyPress(Form.get(), Qt::Key_M, both);
        QTest::keyRelease(Form.get(), Qt::Key_M, both);
        QTest::keyRelease(Form.get(), Qt::Key_H, both);
    };
    const std::string base = "Plan page1.dov [二] " + Files[1];
    chord();
    EXPECT_EQ(Form->windowTitle().toStdString(), base + " *CAD*");
    chord();
    EXPECT_EQ(Form->windowTitle().toStdString(), base + " *Lu*");
    chord();
    EXPECT_EQ(Form->windowTitle().toStdString(), base);
    // A format without placeholders stands as it is.
    Form->Model().Dispatch(EWM_SETPARAM, 2, reinterpret_cast<intptr_t>("図面"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("図面"));
}

TEST_F(PagedForm, TheClickThatActivatesTheWindowDoesNothingElse) {
    gPoints = 0;
    Form->Model().ToolMgr().SetToolFlg(kPointTool);
    ASSERT_NE(Form->Model().ToolMgr().CurTool(), nullptr);
    QWidget other;
    other.resize(100, 100);
    ASSERT_TRUE(ActivateWindow(&other));
    const QPoint at = At(1020, 2015);
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, at);
    EXPECT_EQ(gPoints, 0) << "the activating click is swallowed";
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, at);
    EXPECT_EQ(gPoints, 1);
}

TEST_F(FormFixture, CursorCoordinatesCarryThousandsSeparators) {
    const QRegularExpression shape(QStringLiteral("^\\(\\d,\\d{3}\\.\\d{8}, \\d,\\d{3}\\.\\d{8}\\)$"));
    // Under X the pointer moves on the server and the move event follows.
    QTest::mouseMove(Form->PaintBox, At(1010, 2010));
    (void)QTest::qWaitFor([&] { return shape.match(Form->StatusPanel[0]->text()).hasMatch(); }, 2000);
    const QString text = Form->StatusPanel[0]->text();
    EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
}
