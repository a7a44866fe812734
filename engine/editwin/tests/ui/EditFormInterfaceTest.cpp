// The window interface on the real form: buttons a tool adds to the command
// bar, their help (also by the help key) and the GUI button's, the floating
// hint and the guide text, owning other windows and lending the bars and the
// drawing area to a host, snapping where the window has no snap button, the
// inverted cursor shapes, the centred message over a resize and the selected
// point of a grip.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/controls/HelpFile.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/MapSheetCommands.h"
#include "platform/sys/Codec.h"

#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kel::formtest {
namespace {

// A tool that puts a button of its own on the command bar when it starts
// (once), shows the hint and guide of the moment and records its points.
constexpr int32_t kButtonTool = 931, kButtonTag = 777;
int gButtonClicks = 0;
std::string gHint, gGuide;
std::vector<THitXYD> gPoints;

struct TButtonTool : TOnePointTool {
    using TOnePointTool::TOnePointTool;
    void InitTool() override {
        TOnePointTool::InitTool();
        if (!mIF()->SearchButton(kButtonTag)) {
            auto* b = static_cast<TBrelSpeedButton*>(mIF()->AddButton(kButtonTag, "ツールのボタン"));
            b->OnClick = [] { ++gButtonClicks; };
        }
    }
    bool CursorSnaps() override { return true; }
    bool IsRedraw() override { return false; }
    std::string GetHintMessage() override { return gHint; }
    std::string GetGuideMessage(uint32_t) override { return gGuide; }
    void Execute() override { gPoints.push_back(GetHitInfo(0)->HitXYD); }
};

class InterfaceFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        static const bool once = [] {
            RegisterToolClass(kButtonTool, &MakeToolOf<TButtonTool>);
            return true;
        }();
        (void)once;
        gButtonClicks = 0;
        gHint.clear();
        gGuide.clear();
        gPoints.clear();
    }
    IBrelInterface& W() { return Form->Model(); }
    // The bar's actions that show, in order.
    static std::vector<QAction*> Shown(QToolBar* bar) {
        std::vector<QAction*> r;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                r.push_back(a);
        return r;
    }
    static QAction* LastSeparator(QToolBar* bar) {
        const QList<QAction*> all = bar->actions();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if ((*it)->isSeparator())
                return *it;
        return nullptr;
    }
};

TEST_F(InterfaceFixture, AToolsButtonAppearsAtTheBarsEndAndRuns) {
    QToolBar* bar = Form->tbShortCutBar;
    QAction* lastSep = LastSeparator(bar);
    ASSERT_NE(lastSep, nullptr);
    EXPECT_FALSE(lastSep->isVisible()) << "no shown button follows the bar's last separator";
    const size_t actions = size_t(bar->actions().size());

    Form->Model().ToolMgr().SetToolFlg(kButtonTool);
    QApplication::processEvents();
    auto* b = static_cast<TBrelSpeedButton*>(W().SearchButton(kButtonTag));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(W().SearchButton(kButtonTag + 1), nullptr);
    EXPECT_EQ(b->parentWidget(), bar);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->toolTip(), QStringLiteral("ツールのボタン"));
    EXPECT_EQ(bar->widgetForAction(bar->actions().last()), b) << "appended after the bar's own buttons";
    EXPECT_TRUE(lastSep->isVisible()) << "the button now follows the separator";
    // Neither two separators in a row nor one at the end.
    const std::vector<QAction*> shown = Shown(bar);
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown.back()->isSeparator());
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_FALSE(shown[i]->isSeparator() && shown[i - 1]->isSeparator()) << i;

    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(gButtonClicks, 1);
    // Starting the tool again finds the button and adds none.
    Form->Model().ToolMgr().AllCancel();
    Form->Model().ToolMgr().SetToolFlg(kButtonTool);
    EXPECT_EQ(Form->AddedButtons().size(), 1u);

    W().SetHelp_AddBtn(kButtonTag, AnsiString("tool.chm"), 4711);
    EXPECT_EQ(b->HelpFile, "tool.chm");
    EXPECT_EQ(b->HelpContext, 4711);
    W().SetHelp_AddBtn(kButtonTag + 1, AnsiString("other.chm"), 1); // no such button: nothing
    EXPECT_EQ(b->HelpContext, 4711);

    // A deleted button leaves the list and, at the next lay-out, the bar.
    delete b;
    EXPECT_EQ(W().SearchButton(kButtonTag), nullptr);
    EXPECT_TRUE(Form->AddedButtons().empty());
    W().InitToolBar();
    EXPECT_EQ(size_t(bar->actions().size()), actions);
    EXPECT_FALSE(lastSep->isVisible());
    Form->Model().ToolMgr().AllCancel();
}

TEST_F(InterfaceFixture, TheGuiButtonTakesItsHelpAndHint) {
    W().SetHelp_GuiBtn(AnsiString("gui.chm"), 4321, ToAnsi("GUI設定の説明"));
    EXPECT_EQ(Form->Button("sbnGui")->toolTip(), QStringLiteral("GUI設定の説明"));
    EXPECT_EQ(Form->Model().GuiHelpFile(), AnsiString("gui.chm"));
    EXPECT_EQ(Form->Model().GuiHelpContext(), 4321);
}

TEST_F(InterfaceFixture, TheHintFollowsTheToolAndTheGuideKeepsTheSelectionSummary) {
    Form->Model().SelectHeader(Horz, -1);
    W().UpdateSelectShapeInfo();
    const QString summary = Form->StatusPanel[3]->text();
    ASSERT_TRUE(summary.startsWith(QStringLiteral("画層名："))) << summary.toStdString();

    gHint = "始点を指示";
    gGuide = "始点";
    Form->Model().ToolMgr().SetToolFlg(kButtonTool);
    Form->ShowGuideMes(0);
    EXPECT_EQ(Form->StatusPanel[2]->text(), QStringLiteral("始点"));
    EXPECT_EQ(Form->StatusPanel[3]->text(), summary) << "the guide has a panel of its own";
    EXPECT_TRUE(Form->pnlHint->isVisible());
    EXPECT_EQ(Form->pnlHint->text(), QStringLiteral("始点を指示"));
    const QSize text = Form->pnlHint->fontMetrics().size(0, QStringLiteral("始点を指示"));
    EXPECT_EQ(Form->pnlHint->size(), text + QSize(8, 8));

    // A tool whose hint changed asks the window to show it again.
    gHint = "終点を指示";
    W().ShowHintMes();
    EXPECT_EQ(Form->pnlHint->text(), QStringLiteral("終点を指示"));
    gHint.clear();
    W().ShowHintMes();
    EXPECT_FALSE(Form->pnlHint->isVisible());
    gHint = "終点を指示";
    W().ShowHintMes();
    Form->Model().ToolMgr().AllCancel();
    W().ShowHintMes();
    EXPECT_FALSE(Form->pnlHint->isVisible()) << "no tool, no hint";
}

TEST_F(InterfaceFixture, SetParentToMakesTheWindowTheOwner) {
    // By address and by native window id; anything else is ignored.
    QPointer<QDialog> byAddress = new QDialog;
    W().SetParentTo(static_cast<QWidget*>(byAddress.data()));
    EXPECT_EQ(byAddress->parentWidget(), Form.get());
    EXPECT_TRUE(byAddress->isWindow()) << "still a window of its own, owned by the edit window";

    QPointer<QWidget> byId = new QWidget;
    const WId id = byId->winId();
    W().SetParentTo(reinterpret_cast<void*>(id));
    EXPECT_EQ(byId->parentWidget(), Form.get());
    EXPECT_TRUE(byId->isWindow());

    int notAWidget = 0;
    W().SetParentTo(&notAWidget);
    W().SetParentTo(nullptr);
    // A child control is not a top-level window; the window is not its own.
    W().SetParentTo(static_cast<QWidget*>(Form->PaintBox));
    EXPECT_EQ(Form->PaintBox->parentWidget(), Form->pnlAll());
    W().SetParentTo(static_cast<QWidget*>(Form.get()));
    EXPECT_EQ(Form->parentWidget(), nullptr);

    // Owned windows go with the edit window.
    Form.reset();
    EXPECT_TRUE(byAddress.isNull());
    EXPECT_TRUE(byId.isNull());
}

TEST_F(InterfaceFixture, MoveParentLendsTheBarsAndTheDrawingAreaAndTakesThemBack) {
    QWidget* area = Form->pnlAll();
    QToolBar* bars[] = {Form->tbToolBar, Form->tbShortCutBar};
    ASSERT_EQ(Form->centralWidget(), area);
    TBrelSpeedButton* added = Form->AddSpeedButton(kButtonTag, QStringLiteral("ホストのボタン"));
    added->OnClick = [] { ++gButtonClicks; };
    // The window's layout follows the window system's answers (the window
    // shown, its size): wait until the window is exposed at its size and
    // the bars, the area and the status bar keep their places over five
    // rounds of events.
    QStatusBar* status = Form->statusBar();
    const QSize formSize = Form->size();
    auto settle = [&] {
        if (!QTest::qWaitForWindowExposed(Form.get(), 20000))
            return false;
        QRect last[4];
        int still = 0;
        return QTest::qWaitFor(
            [&] {
                const QRect now[4] = {bars[0]->geometry(), bars[1]->geometry(), area->geometry(),
                                      status->geometry()};
                still = Form->size() == formSize && std::equal(now, now + 4, last) ? still + 1 : 0;
                std::copy(now, now + 4, last);
                return still >= 5;
            },
            20000);
    };
    ASSERT_TRUE(settle());
    // Where the window shows them: the bars stacked above the area, the
    // area down to the status bar.
    const QRect homeTool = bars[0]->geometry(), homeShort = bars[1]->geometry(), homeArea = area->geometry();
    ASSERT_LT(homeTool.bottom(), homeShort.top());
    ASSERT_LT(homeShort.bottom(), homeArea.top());
    ASSERT_EQ(homeArea.bottom() + 1, status->geometry().top());
    auto backHome = [&](const char* when) {
        EXPECT_EQ(Form->centralWidget(), area) << when;
        for (QToolBar* b : bars) {
            EXPECT_EQ(b->parentWidget(), Form.get()) << when;
            EXPECT_EQ(Form->toolBarArea(b), Qt::TopToolBarArea) << when;
        }
        EXPECT_EQ(Form->tbPageBar->parentWidget(), Form.get()) << when;
        EXPECT_TRUE(Form->tbPageBar->isHidden()) << when << ": hidden as it was";
        EXPECT_TRUE(Form->tbLuDummy->isHidden()) << when;
        Form->show();
        ASSERT_TRUE(settle()) << when;
        EXPECT_EQ(bars[0]->geometry(), homeTool) << when;
        EXPECT_EQ(bars[1]->geometry(), homeShort) << when;
        // The area in its place, down to the status bar as the window lays
        // it out now.
        EXPECT_EQ(area->geometry().topLeft(), homeArea.topLeft()) << when;
        EXPECT_EQ(area->width(), homeArea.width()) << when;
        EXPECT_EQ(area->geometry().bottom() + 1, status->geometry().top()) << when;
    };
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        host.resize(700, 500);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        W().MoveParent(static_cast<QWidget*>(&host));
        QWidget* panel = area->parentWidget();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parentWidget(), &host);
        EXPECT_EQ(Form->centralWidget(), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(panel->size(), host.size()) << "laid out in the host";
        // The bars go along, in their order above the area, as wide as it.
        for (QToolBar* b : bars) {
            EXPECT_EQ(b->parentWidget(), panel);
            EXPECT_TRUE(b->isVisible());
            EXPECT_EQ(b->width(), host.width());
        }
        EXPECT_EQ(Form->tbPageBar->parentWidget(), panel);
        EXPECT_FALSE(Form->tbPageBar->isVisible()) << "a hidden bar stays hidden";
        EXPECT_EQ(Form->tbLuDummy->parentWidget(), Form.get()) << "the reduced bar is the window's own";
        EXPECT_LT(bars[0]->geometry().bottom(), bars[1]->geometry().top());
        EXPECT_LT(bars[1]->geometry().bottom(), area->geometry().top());
        EXPECT_EQ(area->width(), host.width());
        EXPECT_EQ(area->geometry().bottom(), host.height() - 1);
        // The area and the bars still work: the cursor's coordinates reach
        // the status bar, a button on the bar runs (the window hidden, as a
        // host that embeds it keeps it).
        Form->hide();
        Form->StatusPanel[0]->clear();
        QTest::mouseMove(Form->PaintBox, At(1000, 2000) + QPoint(3, 3));
        QTest::mouseMove(Form->PaintBox, At(1000, 2000));
        EXPECT_FALSE(Form->StatusPanel[0]->text().isEmpty());
        QTest::mouseClick(added, Qt::LeftButton);
        EXPECT_EQ(gButtonClicks, 1);
        // Nothing inside the lent panel can hold it.
        for (QWidget* inside : {static_cast<QWidget*>(Form->PaintBox), static_cast<QWidget*>(bars[1]),
                                static_cast<QWidget*>(added), panel}) {
            W().MoveParent(inside);
            EXPECT_EQ(area->parentWidget(), panel);
            EXPECT_EQ(panel->parentWidget(), &host);
        }

        Form->show();
        W().MoveParent(nullptr);
        EXPECT_FALSE(Form->isVisible()) << "the window hides as it takes its panel back";
        EXPECT_TRUE(area->isVisibleTo(Form.get()));
        EXPECT_TRUE(host.findChildren<QWidget*>().isEmpty());
        backHome("taken back");

        // A host that goes first hands the panel back.
        W().MoveParent(static_cast<QWidget*>(&host));
        EXPECT_EQ(bars[1]->parentWidget()->parentWidget(), &host);
    }
    backHome("host gone");

    // Moved on to a second host, the panel stays there when the first goes.
    {
        auto first = std::make_unique<QWidget>();
        QWidget second;
        W().MoveParent(static_cast<QWidget*>(first.get()));
        W().MoveParent(static_cast<QWidget*>(&second));
        EXPECT_TRUE(first->findChildren<QWidget*>().isEmpty());
        first.reset();
        ASSERT_NE(area->parentWidget(), Form.get());
        EXPECT_EQ(area->parentWidget()->parentWidget(), &second);
        EXPECT_EQ(bars[0]->parentWidget(), area->parentWidget());
        W().MoveParent(nullptr);
    }
    backHome("from the second host");

    // A window that goes first takes its panel with it.
    auto host = std::make_unique<QWidget>();
    W().MoveParent(static_cast<QWidget*>(host.get()));
    ASSERT_EQ(area->parentWidget()->parentWidget(), host.get());
    Form.reset();
    EXPECT_TRUE(host->findChildren<QWidget*>().isEmpty());
}

TEST_F(InterfaceFixture, TheHelpKeyOverAnAddedButtonOpensItsHelp) {
    // Two help folders: the tool's "tool" and the window's tools' (the
    // engine help) with a page each, and a contents page.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("addbtn_help_" + std::to_string(QCoreApplication::applicationPid()));
    auto write = [](const std::filesystem::path& f, const char* text) {
        std::filesystem::create_directories(f.parent_path());
        std::FILE* out = std::fopen(f.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(text, out);
        std::fclose(out);
    };
    const std::string engine = std::filesystem::path(Form->Model().ToolMgr().HelpFile()).stem().string();
    write(root / "tool" / "context.map", "4711=tool_page\n");
    write(root / "tool" / "tool_page.htm", "");
    write(root / "tool" / "目次.htm", "");
    write(root / engine / "context.map", "4712=engine_page\n");
    write(root / engine / "engine_page.htm", "");
    const std::string oldRoot = HelpRoot();
    SetHelpRoot(root.string() + "/");
    TRecordingOpener opener;
    IHelpOpener* oldOpener = SetHelpOpener(&opener);

    TBrelSpeedButton* b = Form->AddSpeedButton(kButtonTag, QStringLiteral("ツールのボタン"));
    QApplication::processEvents();
    const QPoint off = At(1000, 2000);
    struct TCase {
        const char* What;
        std::string File;
        int32_t Context;
        bool Over;
        Qt::KeyboardModifiers Mods;
        const char* Page; // nullptr: nothing opened
    } cases[] = {
        {"its context", "tool.chm", 4711, true, Qt::NoModifier, "tool_page.htm"},
        {"-1 the contents", "tool.chm", -1, true, Qt::NoModifier, "目次.htm"},
        {"no file: the tools' help", "", 4712, true, Qt::NoModifier, "engine_page.htm"},
        {"the mouse elsewhere", "tool.chm", 4711, false, Qt::NoModifier, nullptr},
        {"with Shift", "tool.chm", 4711, true, Qt::ShiftModifier, nullptr},
        {"no context", "tool.chm", 0, true, Qt::NoModifier, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        W().SetHelp_AddBtn(kButtonTag, AnsiString(c.File), c.Context);
        ASSERT_TRUE(c.Over ? PointTo(b, QPoint(5, 5)) : PointTo(Form->PaintBox, off));
        ASSERT_EQ(b->underMouse(), c.Over);
        opener.Urls.clear();
        QTest::keyClick(Form.get(), Qt::Key_F1, c.Mods);
        if (!c.Page) {
            EXPECT_TRUE(opener.Urls.empty()) << opener.Urls.front();
            continue;
        }
        ASSERT_EQ(opener.Urls.size(), 1u);
        const std::string url =
            QUrl::fromPercentEncoding(QByteArray::fromStdString(opener.Urls[0])).toStdString();
        EXPECT_NE(url.find(c.Page), std::string::npos) << url;
    }
    // A hidden button has no help.
    W().SetHelp_AddBtn(kButtonTag, AnsiString("tool.chm"), 4711);
    ASSERT_TRUE(PointTo(b, QPoint(5, 5)));
    b->hide();
    opener.Urls.clear();
    QTest::keyClick(Form.get(), Qt::Key_F1);
    EXPECT_TRUE(opener.Urls.empty());

    SetHelpOpener(oldOpener);
    SetHelpRoot(oldRoot);
    std::filesystem::remove_all(root);
}

TEST_F(InterfaceFixture, WithoutItsPanelTheWindowShowsTheReducedBar) {
    ASSERT_NE(Form->tbLuDummy, nullptr);
    EXPECT_FALSE(Form->tbLuDummy->isVisible());
    Form->EnablePanel(false);
    EXPECT_FALSE(Form->pnlAll()->isVisible());
    EXPECT_FALSE(Form->tbToolBar->isVisible());
    EXPECT_FALSE(Form->tbShortCutBar->isVisible());
    EXPECT_TRUE(Form->tbLuDummy->isVisible());
    EXPECT_TRUE(Form->acceptDrops()) << "files may be dropped while the panel is hidden";
    // Its buttons act as their twins on the main bar.
    QApplication::processEvents();
    ASSERT_TRUE(Form->Button("sbnOpen2")->isVisible());
    // (the open command itself stays out of this test: only the spy listens)
    QObject::disconnect(Form->Button("sbnOpen"), &QToolButton::clicked, nullptr, nullptr);
    QSignalSpy open(Form->Button("sbnOpen"), &QToolButton::clicked);
    EXPECT_EQ(Form->Button("sbnOpen2")->isEnabled(), Form->Button("sbnOpen")->isEnabled());
    QTest::mouseClick(Form->Button("sbnOpen2"), Qt::LeftButton);
    EXPECT_EQ(open.count(), Form->Button("sbnOpen")->isEnabled() ? 1 : 0);
    Form->Button("sbnOpen")->setEnabled(true);
    Form->EnablePanel(false);
    QTest::mouseClick(Form->Button("sbnOpen2"), Qt::LeftButton);
    EXPECT_EQ(open.count(), 1) << "an enabled twin runs";
    Form->EnablePanel(true);
    EXPECT_TRUE(Form->pnlAll()->isVisible());
    EXPECT_TRUE(Form->tbShortCutBar->isVisible());
    EXPECT_FALSE(Form->tbLuDummy->isVisible());
    EXPECT_FALSE(Form->acceptDrops());
    Form->EnablePanel(false);
    QApplication::processEvents();
    QTest::mouseClick(Form->Button("sbnClose2"), Qt::LeftButton);
    EXPECT_FALSE(Form->isVisible()) << "the close button closes the window";
}

TEST_F(InterfaceFixture, SnappingReadsOffWhereTheSnapButtonIsHidden) {
    Form->SetStyle(StyleOf({csLuFunctions}));
    TSnapRec snap = EmptySnapRec();
    snap.bSnap = true;
    snap.bTanten = true;
    W().SetSnapData(snap);
    ASSERT_TRUE(W().GetSnapData().bSnap);

    const QPoint end = At(960, 2000);
    const QPoint off = end + QPoint(-2, 2);
    struct TCase {
        TBrelStyle Style;
        bool Snaps;
    } cases[] = {{StyleOf({}), false}, {StyleOf({csLuFunctions}), true}};
    for (const TCase& c : cases) {
        Form->SetStyle(c.Style);
        EXPECT_EQ(Form->sbnSnap->isVisible(), c.Snaps);
        EXPECT_EQ(W().GetSnapData().bSnap, c.Snaps);
        gPoints.clear();
        Form->Model().ToolMgr().SetToolFlg(kButtonTool);
        QTest::mouseMove(Form->PaintBox, off);
        QTest::mouseClick(Form->PaintBox, Qt::LeftButton, {}, off);
        ASSERT_EQ(gPoints.size(), 1u) << c.Snaps;
        EXPECT_EQ(gPoints[0].dX == 960 && gPoints[0].dY == 2000, c.Snaps);
        EXPECT_EQ((gPoints[0].SnapFlg & 0xFF) == kSnapEndPoint, c.Snaps);
        Form->Model().ToolMgr().AllCancel();
    }
    // Without the button the window takes no settings; the earlier ones
    // come back with it.
    Form->SetStyle(StyleOf({}));
    W().SetSnapData(EmptySnapRec());
    Form->SetStyle(StyleOf({csLuFunctions}));
    EXPECT_TRUE(W().GetSnapData().bSnap);
    EXPECT_TRUE(W().GetSnapData().bTanten);
}

TEST_F(InterfaceFixture, CursorShapesInvertThePictureBelow) {
    // The cursor off every figure; the cross-hair's horizontal line crosses
    // the vertical line, its vertical line the horizontal one.
    const QPoint cur = At(1020, 2010);
    QTest::mouseMove(Form->PaintBox, cur);
    QApplication::processEvents();
    ASSERT_TRUE(Form->CrossVisible());
    const QImage back = Form->BackImage();
    const QImage shown = Form->GrabPaper();
    const int32_t s = Form->Model().HitBoxSize();
    const int row = cur.y() - s / 2 + s / 2, col = cur.x() - s / 2 + s / 2;
    // Where the picture is white the lines are black, over ink they are white.
    EXPECT_FALSE(IsWhite(shown.pixel(col + 40, row)));
    EXPECT_FALSE(IsWhite(shown.pixel(col, row - 40)));
    int crossings = 0;
    for (int x = 0; x < back.width(); ++x)
        if (IsInk(back.pixel(x, row)) && x != col) {
            const QRgb b = back.pixel(x, row), g = shown.pixel(x, row);
            EXPECT_EQ(qRed(g), 255 - qRed(b)) << x;
            EXPECT_EQ(qGreen(g), 255 - qGreen(b)) << x;
            ++crossings;
        }
    EXPECT_GE(crossings, 1) << "the horizontal line crosses a figure";
    // The hit box's corner on white paper is black; the lines' crossing is
    // inverted twice, so it shows the picture.
    EXPECT_FALSE(IsWhite(shown.pixel(cur.x() - s / 2, cur.y() - s / 2)));
    EXPECT_EQ(shown.pixel(col, row), back.pixel(col, row));

    // On a black background the same lines are white.
    Form->SetBackColor(true);
    QTest::mouseMove(Form->PaintBox, cur + QPoint(1, 0));
    QApplication::processEvents();
    const QImage dark = Form->GrabPaper();
    EXPECT_TRUE(IsWhite(dark.pixel(col + 41, row)));
    EXPECT_TRUE(IsWhite(dark.pixel(col + 1, row - 40)));
    Form->SetBackColor(false);
}

TEST_F(InterfaceFixture, AResizeKeepsThePictureWhileTheMessageShows) {
    // A window smaller than the sheet, so that growing it shows more.
    Form->resize(520, 420);
    QApplication::processEvents();
    Form->MessagePlot(QStringLiteral("クリップボードへ転送中..."));
    const int32_t plots = Form->PlotCount();
    const QSize before = Form->BackImage().size();
    Form->resize(Form->width() + 60, Form->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(Form->PlotCount(), plots) << "no plot behind the message";
    const QRect m = Form->pnlMessage->geometry();
    EXPECT_LE(std::abs(m.center().x() - Form->pnlWorld->width() / 2), 1) << "centred again";
    EXPECT_LE(std::abs(m.center().y() - Form->pnlWorld->height() / 2), 1);

    Form->MessagePlot({});
    Form->resize(Form->width() + 60, Form->height() + 40);
    QApplication::processEvents();
    EXPECT_GT(Form->PlotCount(), plots) << "without the message the window plots again";
    EXPECT_NE(Form->BackImage().size(), before);
}

TEST_F(InterfaceFixture, TheClipboardCopyRunsUnderTheCentredMessage) {
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    bool shownWhileSet = false;
    QString textWhileSet;
    const auto c = QObject::connect(cb, &QClipboard::dataChanged, [&] {
        if (!cb->mimeData() || !cb->mimeData()->hasFormat(TKelAD00Form::ClipboardMetafileMime()))
            return;
        shownWhileSet = Form->pnlMessage->isVisible();
        textWhileSet = Form->pnlMessage->text();
    });
    Form->Item("itmClipOut")->trigger();
    QObject::disconnect(c);
    const QMimeData* data = cb->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data(TKelAD00Form::ClipboardMetafileMime());
    ASSERT_GE(bytes.size(), 22 + 18);
    // A placeable metafile: its key, then the picture's records.
    EXPECT_EQ(uint8_t(bytes[0]), 0xD7);
    EXPECT_EQ(uint8_t(bytes[1]), 0xCD);
    EXPECT_EQ(uint8_t(bytes[2]), 0xC6);
    EXPECT_EQ(uint8_t(bytes[3]), 0x9A);
    EXPECT_GT(bytes.size(), 200) << "the figures are in it";
    EXPECT_TRUE(shownWhileSet);
    EXPECT_EQ(textWhileSet, QStringLiteral("クリップボードへ転送中..."));
    EXPECT_FALSE(Form->pnlMessage->isVisible()) << "removed afterwards";
}

TEST_F(InterfaceFixture, ThePhotoProgressShowsOverTheViewWithTheHourglass) {
    const auto& progress = WindowViewServices().Progress;
    ASSERT_TRUE(bool(progress)) << "installed with the window";
    for (const char* text : {"航空写真追加中...", "航空写真追加中(1/2)", "航空写真追加中(2/2)"}) {
        progress(Form->Model(), text);
        EXPECT_TRUE(Form->pnlMessage->isVisible()) << text;
        EXPECT_EQ(Form->pnlMessage->text(), QString::fromUtf8(text));
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    progress(Form->Model(), "");
    EXPECT_FALSE(Form->pnlMessage->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back, once";
}

TEST_F(InterfaceFixture, ThePointOfACloudEntryIsMarkedInTheSelectionColour) {
    auto* pc = dovtest::NewRecord<TBrelPointCloud>();
    pc->nN = 3;
    pc->lpPoint = static_cast<TPointXColor*>(BrelAllocMem(3 * sizeof(TPointXColor)));
    for (int i = 0; i < 3; ++i) {
        pc->lpPoint[i] = TPointXColor{};
        pc->lpPoint[i].Pnt = TPointX(980 + 20 * i, 2012, 0);
        pc->lpPoint[i].bPlot = true;
    }
    THeader* cloud = AddFigure(0, BREL_POINTCLOUD, pc, 0);
    cloud->HeaderID = p_->ID_Current++;
    auto isRedAt = [](const QImage& img, QPoint c) {
        // A corner of the 7 x 7 square about the point.
        return Near(img, c.x() - 3, c.y() - 3, IsRed, 0) && Near(img, c.x() + 3, c.y() + 3, IsRed, 0);
    };
    Form->Model().SelectList().Add2(cloud, 1);
    Form->DovPlotMode(0);
    const QImage img = Form->GrabPaper();
    EXPECT_TRUE(isRedAt(img, At(1000, 2012))) << "the selected point";
    EXPECT_FALSE(isRedAt(img, At(980, 2012))) << "a point not selected has no mark";
}

} // namespace
} // namespace kel::formtest
