#include <gtest/gtest.h>

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/ui/DxfInForm2.h"
#include "engine/editentry/EditEntry.h"
#include "engine/editentry/PreviewWindow.h"
#include "engine/editwin/DrawingMeasures.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditGisServices.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/gis/KmlExport.h"
#include "engine/gis/ui/DMGridForm.h"
#include "engine/raster/KelDib.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/rasterdrawing/ui/PhotoDialogs.h"
#include "engine/rasterdrawing/ui/RasterPlacementForm.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/PlotSwitches.h"
#include "engine/sxfimport/ui/SxfColorForm.h"
#include "engine/tools/ui/InputForms.h"
#include "engine/tools/ui/KelAD92Form.h"
#include "platform/gdi/GdiColors.h"
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/sys/Codec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

// The model viewer's export as a loaded module offers it (the test program
// exports its symbols).
namespace {
struct TViewerCall {
    int Calls = 0;
    uintptr_t Owner = 0;
    const void* Bounds = nullptr;
    TPlotCtl* Plot = nullptr;
    int32_t HelpContext = -1;
    std::u16string FileName;
} gViewerCall;
} // namespace
extern "C" __attribute__((visibility("default"))) void
brel3DModelViewer3(uintptr_t, const void*, TPlotCtl*, const char*, int32_t, const char16_t*);
extern "C" void brel3DModelViewer3(uintptr_t Owner, const void* Bounds, TPlotCtl* Plot, const char*,
                                   int32_t HelpContext, const char16_t* FileName) {
    ++gViewerCall.Calls;
    gViewerCall.Owner = Owner;
    gViewerCall.Bounds = Bounds;
    gViewerCall.Plot = Plot;
    gViewerCall.HelpContext = HelpContext;
    gViewerCall.FileName = FileName ? FileName : u"";
}

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "editentry_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static const std::string settings = [] {
        const std::string d =
            (fs::temp_directory_path() / ("editentry_settings_" + std::to_string(::getpid()))).string();
        fs::create_directories(d);
        qputenv("KEL_CONFIG_HOME", d.c_str());
        return d;
    }();
    (void)settings;
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        return a;
    }();
    return *app;
}

using dovtest::FigureCount;

int32_t FileFigureCount(const std::string& file) {
    TPlotCtl* p = NewPlotCtl();
    const int32_t n = brelFileToMem_NoUpdate(file.c_str(), p) ? FigureCount(p) : -1;
    DeletePlotCtl(p);
    return n;
}

// Two page files (one line, then two) in a folder of the test.
class EntryFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        App();
        gdi::InstallQtDIBSections();
        DrawingTestBase::SetUp();
        Dir = fs::temp_directory_path() / ("kel-entry-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        for (int page = 0; page < 2; ++page) {
            AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, double(page), 0}, {10, double(page), 0}}), 1);
            Files[page] = (Dir / ("page" + std::to_string(page) + ".dov")).string();
            ASSERT_TRUE(brelMemToFile(Files[page].c_str(), p_));
        }
        List[0].SetData(AnsiString(Files[0]), ToAnsi("平面図"));
        List[1].SetData(AnsiString(Files[1]), ToAnsi("縦断図"));
        Answers.clear();
        TKelAD00Form::QuestionHook() = [this](QWidget*, const QString&) {
            ++Asked;
            const int32_t a = Answers.empty() ? 2 : Answers.front();
            if (!Answers.empty())
                Answers.erase(Answers.begin());
            return a;
        };
        // A window opened on a drawing another window has tells so in a
        // box (on a screen): answered with OK, its text kept.
        Held.clear();
        QObject::connect(&HeldAnswer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->text().contains(QStringLiteral("別のウィンドウで開かれています"))) {
                Held.push_back(box->text().toStdString());
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        HeldAnswer.start(50);
    }
    QTimer HeldAnswer;
    std::vector<std::string> Held;
    void TearDown() override {
        for (TKelAD00Form* f : std::vector<TKelAD00Form*>(TKelAD00Form::LiveForms()))
            brelDestroyEditWindow(f->Handle());
        fs::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    TKelAD00Form* OpenList() {
        uint64_t wnd = 0;
        brelOpenEditWindowList(2, List, 7, 0, nullptr, &wnd);
        TKelAD00Form* f = TKelAD00Form::FromHandle(wnd);
        if (f)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }
    fs::path Dir;
    std::string Files[2];
    TDovFileList List[2];
    std::vector<int32_t> Answers;
    int32_t Asked = 0;
};

TEST_F(EntryFixture, ListOpensOnThePagesAndTheButtonsSwitchThem) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Model().ZuIdx(), 0);
    EXPECT_EQ(FigureCount(f->Model().GetPlotCtl()), 1);
    ASSERT_TRUE(f->tbPageBar->isVisible());
    EXPECT_FALSE(f->sbnPrev->isEnabled());
    EXPECT_TRUE(f->sbnNext->isEnabled());
    EXPECT_EQ(f->cbxZuIdx->count(), 2);
    EXPECT_EQ(f->cbxZuIdx->itemText(1), QStringLiteral("縦断図"));
    QTest::mouseClick(f->sbnNext, Qt::LeftButton);
    EXPECT_EQ(f->Model().ZuIdx(), 1);
    EXPECT_EQ(FigureCount(f->Model().GetPlotCtl()), 2);
    EXPECT_EQ(f->cbxZuIdx->currentIndex(), 1);
    EXPECT_TRUE(f->sbnPrev->isEnabled());
    EXPECT_FALSE(f->sbnNext->isEnabled());
    EXPECT_TRUE(f->windowTitle().endsWith(QString::fromStdString(Files[1])));
    QTest::mouseClick(f->sbnPrev, Qt::LeftButton);
    EXPECT_EQ(f->Model().ZuIdx(), 0);
    EXPECT_EQ(Asked, 0);
}

TEST_F(EntryFixture, SamePagesBringTheOpenWindowBack) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    uint64_t again = 0;
    brelOpenEditWindowList(2, List, 7, 0, nullptr, &again);
    EXPECT_EQ(again, f->Handle());
    EXPECT_EQ(TKelAD00Form::LiveForms().size(), 1u);
    // A comment differing in case is another window, on the drawing the
    // first one holds: it is told so (a box, answered with OK) and does not
    // hold it.
    TDovFileList other[2] = {List[0], List[1]};
    other[1].SetData(AnsiString(Files[1]), AnsiString("B"));
    uint64_t second = 0;
    brelOpenEditWindowList(2, other, 7, 0, nullptr, &second);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, f->Handle());
    for (TKelAD00Form* w : TKelAD00Form::LiveForms())
        EXPECT_EQ(w->Model().HoldsShownFile(), w == f);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        ASSERT_EQ(Held.size(), 1u);
        EXPECT_NE(Held[0].find("このプログラムの別のウィンドウで開かれています。"), std::string::npos)
            << Held[0];
    }
    // No pages: the caller's handle stays as it was.
    uint64_t untouched = 12345;
    brelOpenEditWindowList(0, List, 7, 0, nullptr, &untouched);
    EXPECT_EQ(untouched, 12345u);
}

TEST_F(EntryFixture, MissingFileOpensNothing) {
    uint64_t wnd = 99;
    const std::string missing = (Dir / "none.dov").string();
    brelOpenEditWindow(missing.c_str(), 0, 0, nullptr, &wnd);
    EXPECT_EQ(wnd, 0u);
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
}

// Ctrl+S saves the shown page; the close button with the question
// answered Cancel keeps the window, No closes it.
TEST_F(EntryFixture, KeysAndCloseQuestionOnTheRealWindow) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    TPlotCtl* p = f->Model().GetPlotCtl();
    THeader* h = AppendNewFigure(FindBlockByNo(p, 0));
    h->nType = BREL_POLYLINE;
    h->lpData = NewPolyLine({{0, 5, 0}, {1, 5, 0}});
    f->Model().SetModified(true);
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(f->Model().Modified());
    EXPECT_EQ(FileFigureCount(Files[0]), 2);

    f->Model().SetModified(true);
    const uint64_t handle = f->Handle();
    Answers = {2};
    EXPECT_FALSE(brelCloseEditWindow(handle));
    EXPECT_EQ(TKelAD00Form::FromHandle(handle), f);
    Answers = {7};
    std::vector<std::pair<uint32_t, uintptr_t>> sent;
    int32_t closedWidth = 0;
    f->HostSink = [&](uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
        sent.emplace_back(msg, w);
        if (msg == EWM_HOST_CLOSED && l)
            std::memcpy(&closedWidth, reinterpret_cast<const char*>(l) + 8, 4);
        return 0;
    };
    const int32_t width = f->normalGeometry().width();
    QTest::mouseClick(f->Button("btnClose"), Qt::LeftButton);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TKelAD00Form::FromHandle(handle), nullptr);
    EXPECT_EQ(Asked, 2);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (std::pair<uint32_t, uintptr_t>{EWM_HOST_CLOSED, uintptr_t(handle)}));
    EXPECT_EQ(closedWidth, width);
    // The closed window's handle: nil interface, True from the close.
    IBrelInterface* itf = reinterpret_cast<IBrelInterface*>(1);
    brelGetInterface(&itf, handle);
    EXPECT_EQ(itf, nullptr);
    EXPECT_TRUE(brelCloseEditWindow(handle));
    EXPECT_TRUE(brelDestroyEditWindow(handle));
}

// A host's close message: refused while the question is cancelled, without
// asking when told to discard, and a second question never follows the
// first on the close itself.
TEST_F(EntryFixture, HostsCloseMessageAsksOnceOrDiscards) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    const uint64_t handle = f->Handle();
    f->Model().SetModified(true);
    Asked = 0;
    Answers = {2};
    EXPECT_EQ(f->Model().Dispatch(EWM_CLOSE, 0, 0), 1) << "refused";
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(f->CloseRequested());
    EXPECT_TRUE(f->Model().Modified());
    EXPECT_EQ(TKelAD00Form::FromHandle(handle), f);

    Answers = {7};
    EXPECT_EQ(f->Model().Dispatch(EWM_CLOSE, 0, 0), 0);
    EXPECT_EQ(Asked, 2) << "one question for the whole close";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TKelAD00Form::FromHandle(handle), nullptr);

    TKelAD00Form* g = OpenList();
    ASSERT_NE(g, nullptr);
    const uint64_t second = g->Handle();
    g->Model().SetModified(true);
    EXPECT_EQ(g->Model().Dispatch(EWM_CLOSE, 1, 0), 0);
    EXPECT_EQ(Asked, 2) << "discarded without asking";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TKelAD00Form::FromHandle(second), nullptr);
}

// A dialog that changed the drawing marks the edit window it belongs to.
TEST_F(EntryFixture, DialogsMarkTheirEditWindowModified) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    f->Model().SetModified(false);
    auto* panel = new QWidget(f);
    auto* inner = new QWidget(panel);
    EXPECT_TRUE(NotifyCadModified(inner));
    EXPECT_TRUE(f->Model().Modified());
    QWidget alone;
    EXPECT_FALSE(NotifyCadModified(&alone));
    EXPECT_FALSE(NotifyCadModified(nullptr));
}

// Storing the host interface applies the style again, so host-dependent
// parts follow it.
TEST_F(EntryFixture, HostInterfaceReappliesTheStyle) {
    struct TCountingForm : TKelAD00Form {
        using TKelAD00Form::TKelAD00Form;
        int Styles = 0;
        void SetStyle(const TBrelStyle& s) override {
            ++Styles;
            TKelAD00Form::SetStyle(s);
        }
    };
    auto form = std::make_unique<TCountingForm>(NewPlotCtl(), true);
    TBrelStyle style;
    style.set(size_t(csPages));
    form->SetStyle(style);
    const int before = form->Styles;
    form->Model().SetLuInterface(std::make_shared<ILuInterface>());
    EXPECT_EQ(form->Styles, before + 1);
    EXPECT_EQ(form->Style() & style, style) << "the window's style stays, host-dependent parts join it";
}

TEST_F(EntryFixture, InterfaceOfALiveWindowAndCloseAll) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    IBrelInterface* itf = nullptr;
    brelGetInterface(&itf, f->Handle());
    ASSERT_EQ(itf, static_cast<IBrelInterface*>(&f->Model()));
    EXPECT_EQ(itf->GetPlotCtl(), f->Model().GetPlotCtl());
    f->Model().SetModified(true);
    Answers = {2};
    EXPECT_FALSE(CloseDovForm());
    EXPECT_EQ(TKelAD00Form::LiveForms().size(), 1u);
    Answers = {7};
    EXPECT_TRUE(CloseDovForm());
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
}

// The library start registers the view tools and offers the DXF and SXF
// readers; SXF also reaches the conversion dialog through its record.
TEST_F(EntryFixture, LibraryStartFillsTheToolsAndTheDxfReader) {
    brelWindowInit(0, 0);
    EXPECT_FALSE(StartEditLibrary());
    for (const char* file : {"a.dxf", "a.sfc", "a.P21", "a.dwg"}) {
        const TExchangeFormat* f = FormatOfFile(file);
        EXPECT_TRUE(f && f->Read) << file;
    }
    EXPECT_TRUE(EditExchangeServices().SxfColorDialog);
    const TExchangeFormat* sxf = FindFormat("SXF");
    EXPECT_TRUE(sxf && sxf->Converts());
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    // Zoom all (tool 19) exists once the view tools are registered.
    f->Model().ToolMgr().SetToolFlg(19);
    EXPECT_EQ(f->Model().ToolMgr().ToolFlg(), 0); // ran and finished at once
}

// The window's DXF reader keeps the names as given: "café" (which code page
// 932 cannot spell) and "道路 案1" both become drawings of their own names.
TEST_F(EntryFixture, WindowDxfReaderKeepsTheNames) {
    StartEditLibrary();
    const TExchangeFormat* format = FindFormat("DXF");
    ASSERT_TRUE(format && format->Read);
    EXPECT_EQ(format->CodePage, TCodePageRule::Utf8Names);
    const auto read = [&](const std::string& source, const std::string& dest, int32_t unit, int32_t spDiv,
                          double tolerance) {
        TFormatReadArgs a;
        a.Source = source;
        a.Dest = dest;
        a.Unit = unit;
        a.SpDivCount = spDiv;
        a.Tolerance = tolerance;
        return ReadFormat(*format, a).Code;
    };
    const std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1\n 20\n2\n 30\n0\n"
                            " 11\n3\n 21\n4\n 31\n0\n  0\nENDSEC\n  0\nEOF\n";
    for (const std::string stem : {"café", "道路 案1"}) {
        SCOPED_TRACE(stem);
        std::ofstream(Dir / (stem + ".dxf"), std::ios::binary) << dxf;
        const fs::path dov = Dir / (stem + ".dov");
        EXPECT_EQ(read((Dir / (stem + ".dxf")).string(), dov.string(), 0, 20, 0.01), 0);
        EXPECT_TRUE(fs::is_regular_file(dov));
    }
    EXPECT_FALSE(fs::exists(Dir / "caf?.dov"));
}

// The library start fills the window's GIS services with the GIS module's
// dialogs, grid drawing and globe export (the export run through it).
TEST_F(EntryFixture, LibraryStartFillsTheGisServices) {
    StartEditLibrary();
    const TEditGisServices& gis = EditGisServices();
    EXPECT_TRUE(gis.ShowDMGridDialog);
    EXPECT_TRUE(gis.ShowTky2JGDSelectDialog);
    EXPECT_TRUE(gis.MakeDovDM);
    ASSERT_TRUE(gis.ExportKmlLines);
    std::string opened;
    const TOpenDocumentProc old = SetOpenDocumentProc([&](const std::string& f) { opened = f; });
    EXPECT_TRUE(gis.ExportKmlLines(2, 9, {{{0, 0, 0}, {10, 10, 0}}}));
    SetOpenDocumentProc(old);
    EXPECT_FALSE(opened.empty());
    std::remove(opened.c_str());
}

// The library start gives the window's services the model view: the
// viewer's export of a loaded module, owned by the owner's window.
TEST_F(EntryFixture, LibraryStartFillsTheModelView) {
    StartEditLibrary();
    const auto& view = EditDialogServices().ShowModelView;
    ASSERT_TRUE(view);
    QWidget top;
    auto* inner = new QWidget(&top);
    TPlotCtl* plot = NewPlotCtl();
    gViewerCall = {};
    view(inner, plot, "/w/測量/site.xml");
    EXPECT_EQ(gViewerCall.Calls, 1);
    EXPECT_EQ(gViewerCall.Owner, uintptr_t(top.winId()));
    EXPECT_EQ(gViewerCall.Bounds, nullptr);
    EXPECT_EQ(gViewerCall.Plot, plot);
    EXPECT_EQ(gViewerCall.HelpContext, 0);
    EXPECT_EQ(gViewerCall.FileName, u"/w/測量/site.xml");
    view(nullptr, plot, "");
    EXPECT_EQ(gViewerCall.Calls, 2);
    EXPECT_EQ(gViewerCall.Owner, 0u);
    DeletePlotCtl(plot);
}

// A host's round trips through the property exports, and what a closed
// handle answers.
TEST_F(EntryFixture, PropertiesByHandleAndClosedHandleResults) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    const uint64_t h = f->Handle();
    EXPECT_EQ(brelGetID(h), 7);
    EXPECT_EQ(brelGetZuIdx(h), 0);
    EXPECT_EQ(brelSetZuIdx(h, 1), 1);
    EXPECT_EQ(f->cbxZuIdx->currentIndex(), 1);
    EXPECT_EQ(FigureCount(f->Model().GetPlotCtl()), 2);
    const auto* entry = reinterpret_cast<const TDovFileList*>(brelGetFileName(h));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->lpFileName), Files[1]);
    brelSetMovePitch(h, 7);
    EXPECT_EQ(brelGetMovePitch(h), 5);
    // Text transparency per page: page 0 off, page 1 stays on.
    brelSetTextTransparentIdx(h, 0, 0);
    EXPECT_FALSE(brelGetTextTransparentIdx(h, 0));
    EXPECT_TRUE(brelGetTextTransparentIdx(h, 1));
    brelSetMainBlockNo(h, 1, 4);
    EXPECT_EQ(brelGetMainBlockNo(h, 1), 4);
    brelSetOutFileName(h, 0, "out.dxf");
    EXPECT_EQ(std::string(f->Model().GetOutFileName(0).view()), "out.dxf");
    brelDestroyEditWindow(h);
    EXPECT_EQ(brelGetZuIdx(h), -1);
    EXPECT_EQ(brelGetID(h), -1);
    EXPECT_EQ(brelSetZuIdx(h, 0), -1);
    EXPECT_EQ(brelGetMovePitch(h), 0);
    EXPECT_EQ(brelGetFileName(h), 0);
    EXPECT_EQ(brelGetMainBlockNo(h, 1), 0);
    EXPECT_FALSE(brelGetTextTransparentIdx(h, 0));
    brelDovReload(h); // nothing happens
}

// A host's window with its own style: the created callback first; a set-up
// failure and a modal style give 0 instead of raising into the host.
// Runs act once on the modal edit window as soon as it is shown.
static void WhenModalShown(std::function<void(TKelAD00Form*)> act) {
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, act = std::move(act)] {
        for (TKelAD00Form* f : TKelAD00Form::LiveForms())
            if (f->isModal() && f->isVisible()) {
                t->stop();
                t->deleteLater();
                act(f);
                return;
            }
    });
    t->start();
}

TEST_F(EntryFixture, OpenWindowWithTheHostsStyle) {
    struct Seen {
        std::vector<uint64_t> Handles;
    } seen;
    const TWindowCreatedProcRef created{
        [](void* data, uint64_t h) { static_cast<Seen*>(data)->Handles.push_back(h); }, &seen};
    const uint64_t style = (uint64_t(1) << csFileSave) | (uint64_t(1) << csPages);
    const int64_t h = brelOpenWindow(0, 2, List, 3, 0, style, nullptr, &created);
    ASSERT_NE(h, 0);
    EXPECT_EQ(seen.Handles, std::vector<uint64_t>{uint64_t(h)});
    EXPECT_EQ(brelGetID(uint64_t(h)), 3);
    // A second call opens a second window (no search).
    IBrelInterface* itf = nullptr;
    brelOpenWindow_Interface(&itf, 0, 2, List, 4, 0, style, nullptr, nullptr);
    ASSERT_NE(itf, nullptr);
    EXPECT_EQ(TKelAD00Form::LiveForms().size(), 2u);
    // The first page's file is gone: nothing is opened, nothing raised.
    TDovFileList gone[1];
    gone[0].SetData(AnsiString((Dir / "none.dov").string()), AnsiString("x"));
    EXPECT_EQ(brelOpenWindow(0, 1, gone, 0, 0, style, nullptr, &created), 0);
    EXPECT_EQ(seen.Handles.size(), 1u);
    // Modal: the call returns once the window closed, with 0 unless saved.
    size_t during = 0;
    WhenModalShown([&](TKelAD00Form* f) {
        during = TKelAD00Form::LiveForms().size();
        f->close();
    });
    EXPECT_EQ(brelOpenWindow(0, 2, List, 0, 0, style | (uint64_t(1) << csModal), nullptr, nullptr), 0);
    EXPECT_EQ(during, 3u);
    EXPECT_EQ(TKelAD00Form::LiveForms().size(), 2u);
}

// A host window: its widget hears the window's messages, places it ($8302,
// answered with bounds and a state) and hears the close ($8301). A host that
// answers 0, or is gone, leaves the window where it is.
class THostWidget : public QWidget {
public:
    std::vector<uint32_t> Seen;
    intptr_t Answer = 1;
    QRect Bounds{40, 30, 700, 500};
    uint8_t State = 0;
    bool event(QEvent* e) override {
        if (e->type() != TEditHostEvent::EventType())
            return QWidget::event(e);
        auto* m = static_cast<TEditHostEvent*>(e);
        Seen.push_back(m->Msg);
        if (m->Msg == EWM_HOST_PLACEMENT && m->LParam && Answer) {
            const int32_t rec[4] = {Bounds.x(), Bounds.y(), Bounds.width(), Bounds.height()};
            std::memcpy(reinterpret_cast<char*>(m->LParam), rec, 16);
            reinterpret_cast<char*>(m->LParam)[16] = char(State);
        }
        m->Result = m->Msg == EWM_HOST_PLACEMENT ? Answer : 0;
        return true;
    }
};

TEST_F(EntryFixture, HostWindowPlacesTheWindowAndHearsItClose) {
    THostWidget host;
    host.show();
    const uint64_t wnd = uint64_t(host.winId());
    const uint64_t style = uint64_t(1) << csPages;
    const int64_t h = brelOpenWindow(wnd, 2, List, 1, 0, style, nullptr, nullptr);
    TKelAD00Form* f = TKelAD00Form::FromHandle(uint64_t(h));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(host.Seen, std::vector<uint32_t>{EWM_HOST_PLACEMENT});
    EXPECT_EQ(f->geometry().size(), host.Bounds.size());
    EXPECT_FALSE(f->isMaximized());

    // Answered 0: the window keeps its own bounds.
    host.Answer = 0;
    host.Bounds = {10, 10, 321, 234};
    const int64_t h2 = brelOpenWindow(wnd, 1, List, 2, 0, style, nullptr, nullptr);
    TKelAD00Form* f2 = TKelAD00Form::FromHandle(uint64_t(h2));
    ASSERT_NE(f2, nullptr);
    EXPECT_NE(f2->geometry().size(), host.Bounds.size());

    host.Seen.clear();
    f->Model().SetModified(false);
    f->close();
    EXPECT_EQ(host.Seen, std::vector<uint32_t>{EWM_HOST_CLOSED});

    // The host gone: nothing is sent anywhere, nothing changes.
    auto gone = std::make_unique<THostWidget>();
    gone->show();
    const uint64_t goneWnd = uint64_t(gone->winId());
    gone.reset();
    const int64_t h3 = brelOpenWindow(goneWnd, 1, List, 3, 0, style, nullptr, nullptr);
    EXPECT_NE(TKelAD00Form::FromHandle(uint64_t(h3)), nullptr);
}

// An import form's preview: the window over its owner, modal, named by the
// first page's comment; the call returns only once the window has gone.
TEST_F(EntryFixture, ModalPreviewWindowReturnsAfterItClosed) {
    QWidget owner;
    owner.show();
    struct Seen {
        int Windows = 0;
        bool Modal = false, Owned = false, Visible = false;
        std::string Title, Out;
    } seen;
    QTimer::singleShot(0, [&] {
        seen.Windows = int(TKelAD00Form::LiveForms().size());
        if (seen.Windows != 1)
            return;
        TKelAD00Form* f = TKelAD00Form::LiveForms().front();
        seen.Modal = f->windowModality() == Qt::ApplicationModal;
        seen.Owned = f->parentWidget() == &owner;
        seen.Visible = f->isVisible();
        seen.Title = f->Model().TitleFormat();
        seen.Out = std::string(f->Model().GetOutFileName(0).view());
        f->close();
    });
    const uint64_t style = (uint64_t(1) << csPrint) | (uint64_t(1) << csModal);
    OpenModalPreviewWindow(&owner, {List[0]}, style);
    EXPECT_EQ(seen.Windows, 1);
    EXPECT_TRUE(seen.Modal);
    EXPECT_TRUE(seen.Owned);
    EXPECT_TRUE(seen.Visible);
    EXPECT_EQ(FromAnsi(seen.Title), "平面図");
    EXPECT_EQ(FromAnsi(seen.Out), "平面図");
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    // A page that cannot be opened: back at once, no window.
    TDovFileList gone{};
    gone.SetData(AnsiString((Dir / "none.dov").string()), AnsiString("x"));
    OpenModalPreviewWindow(&owner, {gone}, style);
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
}

// The page sizes of a PDF by pdfinfo, in points; empty without pdfinfo.
std::vector<std::pair<double, double>> PdfPageSizes(const std::string& pdf) {
    std::vector<std::pair<double, double>> out;
    const std::string cmd = "pdfinfo -f 1 -l 99 '" + pdf + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char line[512];
    const std::regex size(R"(^Page +\d+ size: +([0-9.]+) x ([0-9.]+) pts)");
    while (std::fgets(line, sizeof line, p)) {
        std::cmatch m;
        if (std::regex_search(line, m, size))
            out.emplace_back(std::stod(m[1].str()), std::stod(m[2].str()));
    }
    ::pclose(p);
    return out;
}

// A4 portrait, A3 landscape and A4 portrait in one job: each page on its
// own paper and orientation.
// A window on three pages: A4 portrait, A3 landscape, A4 portrait.
class MixedPaperFixture : public EntryFixture {
protected:
    TKelAD00Form* OpenMixed() {
        struct Paper {
            double W, H;
        };
        const Paper papers[3] = {{210, 297}, {420, 297}, {210, 297}};
        TDovFileList list[3];
        std::string files[3];
        // The file keeps the views from number 1; view 1 is the one shown.
        auto* view1 = dovtest::NewRecord<TSetViewAngle>();
        *view1 = *p_->lpViewAngle[0];
        view1->nNo = 1;
        p_->lpViewAngle[1] = view1;
        for (int i = 0; i < 3; ++i) {
            TDiskSetPaper& ps = p_->lpViewAngle[1]->PaperSize;
            ps = {};
            ps.nWidth = papers[i].W;
            ps.nHeight = papers[i].H;
            files[i] = (Dir / ("sheet" + std::to_string(i) + ".dov")).string();
            EXPECT_TRUE(brelMemToFile(files[i].c_str(), p_));
            list[i].SetData(AnsiString(files[i]), AnsiString("p" + std::to_string(i)));
        }
        uint64_t wnd = 0;
        brelOpenEditWindowList(3, list, 0, 0, nullptr, &wnd);
        return TKelAD00Form::FromHandle(wnd);
    }
    // Checks the PDF's three pages: A4 portrait, A3 landscape, A4 portrait.
    static void ExpectMixedPdf(const std::vector<std::pair<double, double>>& sizes) {
        ASSERT_EQ(sizes.size(), 3u);
        const double mm = 72 / 25.4;
        EXPECT_NEAR(sizes[0].first, 210 * mm, 1);
        EXPECT_NEAR(sizes[0].second, 297 * mm, 1);
        EXPECT_NEAR(sizes[1].first, 420 * mm, 1);
        EXPECT_NEAR(sizes[1].second, 297 * mm, 1);
        EXPECT_NEAR(sizes[2].first, 210 * mm, 1);
        EXPECT_NEAR(sizes[2].second, 297 * mm, 1);
    }
};

TEST_F(MixedPaperFixture, MixedPaperPrintsAsOneJob) {
    TKelAD00Form* f = OpenMixed();
    ASSERT_NE(f, nullptr);
    const std::string pdf = (Dir / "job.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setResolution(150);
    ASSERT_TRUE(f->PrintPages({0, 1, 2}, printer, true));
    EXPECT_TRUE(f->isEnabled());
    ASSERT_TRUE(fs::exists(pdf));
    const auto sizes = PdfPageSizes(pdf);
    const std::vector<TPagePaper> read = f->Model().MakePaperList();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[1].Landscape);
    EXPECT_EQ(read[1].Width, 297);
    EXPECT_EQ(read[1].Length, 420);
    EXPECT_FALSE(read[0].Landscape);
    if (sizes.empty())
        GTEST_SKIP() << "pdfinfo is not installed";
    ExpectMixedPdf(sizes);
}

// The print command on the real window: the host's range preselects
// "selected" with nothing checked, and Print then starts no job; with
// "all" and the automatic orientation switch the dialog's Print button
// prints every page on its own paper in one job once the automatic paper
// box is checked. The switches the run
// changes are back afterwards; without a printer only the error shows.
TEST_F(MixedPaperFixture, PrintCommandThroughTheDialog) {
    TKelAD00Form* f = OpenMixed();
    ASSERT_NE(f, nullptr);
    const std::string pdf = (Dir / "command.pdf").string();
    PrinterHook() = [&]() -> std::unique_ptr<QPrinter> {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf));
        p->setResolution(100);
        return p;
    };
    struct Seen {
        bool Selected = false, Def = false, AutoBox = false, AutoChecked = false;
        int Checked = -1, Rows = 0;
    } seen;
    auto press = [&](bool inspect) {
        QTimer::singleShot(0, [&, inspect] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            TBrelPrintDlg* dlg = PrintDialogOf(*f);
            if (!d || d != dlg)
                return;
            if (inspect) {
                seen.Selected = dlg->rbnSele->isChecked();
                seen.Def = dlg->rbnDef->isVisible();
                seen.Rows = dlg->lstZumen->count();
                seen.Checked = int(dlg->GetPrintIdx().size());
                seen.AutoBox = dlg->chkAutoPaper->isVisible();
                seen.AutoChecked = dlg->chkAutoPaper->isChecked();
                if (seen.AutoBox && !seen.AutoChecked)
                    QTest::mouseClick(dlg->chkAutoPaper, Qt::LeftButton, {},
                                      QPoint(6, dlg->chkAutoPaper->height() / 2));
            }
            dlg->DblEdit1->setValue(2);
            QTest::mouseClick(dlg->btnPrint, Qt::LeftButton);
        });
    };
    brelSetPrintDlgMode(f->Handle(), 3);
    press(true);
    f->Item("itmPrint")->trigger();
    EXPECT_TRUE(seen.Selected);
    EXPECT_TRUE(seen.Def);
    EXPECT_EQ(seen.Rows, 3);
    EXPECT_EQ(seen.Checked, 0);
    EXPECT_FALSE(seen.AutoBox);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(f->isEnabled());

    brelSetPrintDlgMode(f->Handle(), 2);
    brelSetAutoOrientation(true);
    brelSetGBLPrintTitle(u"host");
    press(true);
    f->Item("itmPrint")->trigger();
    brelSetAutoOrientation(false);
    // The box shows; only the dialog's first showing could have checked it.
    EXPECT_TRUE(seen.AutoBox);
    EXPECT_FALSE(seen.AutoChecked);
    EXPECT_EQ(seen.Checked, 3);
    EXPECT_FALSE(brelGetOffsetPrintArea());
    EXPECT_EQ(std::u16string(brelGetGBLPrintTitle()), u"host");
    brelSetGBLPrintTitle(u"");
    EXPECT_TRUE(f->isEnabled());
    ASSERT_TRUE(fs::exists(pdf));
    const auto sizes = PdfPageSizes(pdf);
    if (!sizes.empty())
        ExpectMixedPdf(sizes);

    QString error;
    PrinterHook() = [] { return std::unique_ptr<QPrinter>(); };
    PrintErrorHook() = [&](QWidget*, const QString& text) { error = text; };
    QTest::mouseClick(f->Button("sbnPrint"), Qt::LeftButton);
    if (error.isEmpty())
        f->Item("itmPrint")->trigger();
    EXPECT_EQ(error.toStdString(), "標準プリンタが存在しないか、設定に問題があります");
    PrinterHook() = nullptr;
}

} // namespace

// The process-wide switches start as the host expects; the raster colours
// land in the host's drawing record, a system colour resolved.
TEST(EditSwitchExports, StartValuesAndRoundTrips) {
    EXPECT_TRUE(brelGetEnableWheelConfig());
    EXPECT_TRUE(brelGetHelpItemVisible());
    EXPECT_TRUE(brelGetValidLineDim());
    EXPECT_FALSE(brelGetOffsetPrintArea());
    EXPECT_FALSE(brelGetAutoOrientation());
    EXPECT_FALSE(brelGetPaperSizeVisible());
    EXPECT_FALSE(brelGetValidZRestrain());
    EXPECT_FALSE(brelGetAllowDMGrid());
    EXPECT_EQ(std::u16string(brelGetGBLPrintTitle()), u"");
    struct Case {
        void (*Set)(bool);
        bool (*Get)();
    } cases[] = {{brelSetEnableWheelConfig, brelGetEnableWheelConfig},
                 {brelSetOffsetPrintArea, brelGetOffsetPrintArea},
                 {brelSetAutoOrientation, brelGetAutoOrientation},
                 {brelSetPaperSizeVisible, brelGetPaperSizeVisible},
                 {brelSetHelpItemVisible, brelGetHelpItemVisible},
                 {brelSetValidLineDim, brelGetValidLineDim},
                 {brelSetValidZRestrain, brelGetValidZRestrain},
                 {brelSetAllowDMGrid, brelGetAllowDMGrid}};
    for (const Case& c : cases) {
        const bool start = c.Get();
        c.Set(!start);
        EXPECT_EQ(c.Get(), !start);
        c.Set(start);
        EXPECT_EQ(c.Get(), start);
    }
    brelSetGBLPrintTitle(u"出力A");
    EXPECT_EQ(std::u16string(brelGetGBLPrintTitle()), u"出力A");
    brelSetGBLPrintTitle(nullptr);
    EXPECT_EQ(std::u16string(brelGetGBLPrintTitle()), u"図面出力");
    brelSetGBLPrintTitle(u"");
    // The draw order: the on/off form and the type read each other.
    brelSetDrawOrder(true);
    EXPECT_EQ(brelGetDrawOrderType(), 1);
    brelSetDrawOrderType(2);
    EXPECT_TRUE(brelGetDrawOrder());
    brelSetDrawOrderType(0);
    EXPECT_FALSE(brelGetDrawOrder());
    // DWG files need a DWG reader or writer in this build.
    RegisterDxfImportFormats();
    const TFormatReader reader = ReaderOf(*FindFormat("DWG"));
    SetFormatReader("DWG", nullptr);
    brelSetAllowDwgFile(true);
    EXPECT_FALSE(brelGetAllowDwgFile());
    SetFormatWriter("DWG", [](const TFormatWriteArgs&) { return true; });
    brelSetAllowDwgFile(true);
    EXPECT_TRUE(brelGetAllowDwgFile());
    SetFormatWriter("DWG", nullptr);
    SetFormatReader("DWG", reader);
    brelSetAllowDwgFile(true);
    EXPECT_TRUE(brelGetAllowDwgFile()) << "the reader alone allows them";
    brelSetAllowDwgFile(false);

    TPlotCtl* p = NewPlotCtl();
    brelSetRstBkColor(p, 12);
    EXPECT_EQ(p->nBkColor, 12);
    brelSetRstGrayScale(p, true);
    EXPECT_EQ(p->nGrayScale, 1);
    brelSetRstMonoColor(p, true, 0x00123456);
    EXPECT_EQ(p->nGrayScale, 2);
    // Packed fields are read through copies.
    uint32_t mono = p->MonoColor;
    EXPECT_EQ(mono, 0x00123456u);
    brelSetRstMonoColor(p, false, 0x80000000u | gdi::COLOR_WINDOWTEXT);
    EXPECT_EQ(p->nGrayScale, 0);
    mono = p->MonoColor;
    EXPECT_EQ(mono, uint32_t(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT)) & 0xFFFFFFu);
    brelSetRstBrightness(p, -3);
    const int32_t bright = p->nBrightIdx;
    EXPECT_EQ(bright, -3);
    DeletePlotCtl(p);
}

// The window operations by handle: the host's method pairs reach the
// window and call back with the host's object; a closed handle gives the
// "no window" results (True for the draw procedure, 1 for the axis mode).
TEST_F(EntryFixture, WindowOperationsByHandleAndCallbacks) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    const uint64_t h = f->Handle();
    struct Seen {
        int Draws = 0, Cursor = 0;
    } seen;
    const TDrawProcRef draw{[](void* d, TMgrCtrl*, const gdi::TGdiRect*) { ++static_cast<Seen*>(d)->Draws; },
                            &seen};
    EXPECT_TRUE(brelSetDrawProc(h, &draw));
    ASSERT_TRUE(bool(f->Model().DrawProc()));
    // The window's own plots call it too (its pages open on a sheet).
    const int plotted = seen.Draws;
    f->Model().DrawProc()(nullptr, nullptr);
    EXPECT_EQ(seen.Draws, plotted + 1);
    const TGetGuiCursorRef cursor{[](void* d, int32_t group) {
                                      static_cast<Seen*>(d)->Cursor = group;
                                      return group + 1;
                                  },
                                  &seen};
    brelSetGetGuiCursor(h, &cursor);
    // The host's button on the command bar, and the GUI button's help and hint.
    void* added = brelAddButton(h);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(brelSearchButton(h, 0), added);
    brelSetHelpGuiEdit(h, "gui.chm", 12, "GUI hint");
    EXPECT_EQ(f->Button("sbnGui")->toolTip(), QStringLiteral("GUI hint"));
    EXPECT_EQ(f->Model().GuiHelpContext(), 12);

    int32_t dcs = -5;
    brelSetDCS(h, 1);
    brelGetDCS(h, &dcs);
    EXPECT_EQ(dcs, 1);
    EXPECT_EQ(f->Model().GetPlotAxisMode(), 0);
    brelSetDCS(h, 0);
    brelGetDCS(h, &dcs);
    EXPECT_EQ(dcs, 0);
    EXPECT_EQ(f->Model().GetPlotAxisMode(), 1);
    brelSetRotatePitch(h, 15);
    EXPECT_EQ(brelGetRotatePitch(h), f->Model().GetRotatePitch());
    brelSetAutoScalePass(h, true);
    EXPECT_TRUE(brelGetAutoScalePass(h));
    brelSetAutoScalePass(h, false);
    EXPECT_FALSE(brelGetAutoScalePass(h));
    TSetViewAngle view{};
    view.nScale = 1000;
    view.PaperSize.nWidth = 297;
    view.PaperSize.nHeight = 210;
    if (!f->Model().GetPlotCtl()->lpViewAngle[0]) {
        ASSERT_GE(brelAddViewAngle(f->Model().GetPlotCtl(), 0, &view), 0);
        f->View().SetView(f->Model().GetPlotCtl()->lpViewAngle[0]);
    }
    ASSERT_TRUE(brelGetViewAngle(h, &view));
    view.dAngle = 0.5;
    brelSetViewAngle(h, &view);
    TSetViewAngle back{};
    ASSERT_TRUE(brelGetViewAngle(h, &back));
    EXPECT_DOUBLE_EQ(back.dAngle, 0.5);

    brelDestroyEditWindow(h);
    const int closed = seen.Draws;
    EXPECT_TRUE(brelSetDrawProc(h, &draw));
    dcs = -5;
    brelGetDCS(h, &dcs);
    EXPECT_EQ(dcs, 1);
    EXPECT_EQ(brelGetRotatePitch(h), 0);
    EXPECT_FALSE(brelGetAutoScalePass(h));
    EXPECT_FALSE(brelGetViewAngle(h, &back));
    EXPECT_EQ(brelSearchButton(h, 1), nullptr);
    EXPECT_EQ(brelAddButton(h), nullptr);
    brelSetViewAngle(h, &view); // nothing happens
    EXPECT_EQ(seen.Draws, closed);
}

// The importers' automatic-scale hook is the library's own once it started.
TEST(EditLibraryStart, FillsTheImportersAutoScale) {
    StartEditLibrary();
    EXPECT_EQ(GetDxfInAutoScale(), &brelAutoScale_Mem);
}

// The data-file openers: the single-file one shows a modal window on the
// file (the created callback first) and returns once it closed; without
// the project-file library the project opener opens nothing; the opener on
// a data file gives a window without pages, none for a modal style.
TEST_F(EntryFixture, DataFileOpenersModalAndWithoutTheProjectLibrary) {
    struct Seen {
        int Created = 0;
        uint64_t Handle = 0;
        bool Modal = false, Visible = false;
    } seen;
    const TWindowCreatedProcRef created{[](void* d, uint64_t h) {
                                            auto* s = static_cast<Seen*>(d);
                                            ++s->Created;
                                            s->Handle = h;
                                            s->Visible = TKelAD00Form::FromHandle(h)->isVisible();
                                        },
                                        &seen};
    QTimer::singleShot(0, [&] {
        if (TKelAD00Form::LiveForms().size() != 1)
            return;
        TKelAD00Form* f = TKelAD00Form::LiveForms().front();
        seen.Modal = f->windowModality() == Qt::ApplicationModal && f->isVisible();
        f->close();
    });
    EXPECT_TRUE(NoneTirp_OpenDovForm(Files[0].c_str(), &created));
    EXPECT_EQ(seen.Created, 1);
    EXPECT_NE(seen.Handle, 0u);
    EXPECT_FALSE(seen.Visible);
    EXPECT_TRUE(seen.Modal);
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    // A missing file runs the import dialog; closed without a product,
    // nothing opens.
    bool importShown = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<TDxfInForm2*>(QApplication::activeModalWidget());
        importShown = dlg && dlg->tirpMode;
        if (dlg)
            dlg->close();
    });
    EXPECT_FALSE(NoneTirp_OpenDovForm((Dir / "none.dov").string().c_str(), &created));
    EXPECT_TRUE(importShown);
    EXPECT_FALSE(NoneTirp_OpenDovForm(nullptr, nullptr));
    EXPECT_EQ(seen.Created, 1);

    std::u16string name = fs::path(Files[0]).u16string();
    TDataFileCtl d{};
    d.lpName = name.data();
    EXPECT_FALSE(OpenDovForm(&d));
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());

    const int64_t h = brelOpenWindowOnTirp(0, &d, 3, 0, uint64_t(8371428), nullptr);
    TKelAD00Form* f = TKelAD00Form::FromHandle(uint64_t(h));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Model().ListNN(), 0);
    EXPECT_EQ(brelGetID(f->Handle()), 3);
    WhenModalShown([](TKelAD00Form* w) { w->close(); });
    EXPECT_EQ(brelOpenWindowOnTirp(0, &d, 3, 0, uint64_t(1) << csModal, nullptr), 0);
    EXPECT_EQ(TKelAD00Form::LiveForms().size(), 1u) << "the modal one freed";
}

// A raster file (placed rasters only) opens in the raster placement window
// while raster input is on, refused without it; a second open brings the
// window back; the axis-mode exports reach it by its handle; closing all
// windows closes it too.
TEST_F(EntryFixture, RasterFileOpensInThePlacementWindow) {
    // The library's start sets the switches first.
    StartEditLibrary();
    TKelDib img;
    CreateDIB(img, 40, 30, 24);
    const std::string scan = (Dir / "scan.dov").string();
    WriteImageDrawing(img, scan, "");
    struct Seen {
        int Created = 0;
        uint64_t Handle = 0;
    } seen;
    const TWindowCreatedProcRef created{[](void* d, uint64_t h) {
                                            auto* s = static_cast<Seen*>(d);
                                            ++s->Created;
                                            s->Handle = h;
                                        },
                                        &seen};
    const bool bmpIn = GetBmpIn();
    brelSetBmpIn(false);
    EXPECT_FALSE(NoneTirp_OpenDovForm(scan.c_str(), &created));
    EXPECT_TRUE(OpenRasterPlacementWindows().empty());
    EXPECT_EQ(seen.Created, 0);
    brelSetBmpIn(true);
    EXPECT_TRUE(NoneTirp_OpenDovForm(scan.c_str(), &created));
    ASSERT_EQ(OpenRasterPlacementWindows().size(), 1u);
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty()) << "no edit window";
    TKelDib00Form* r = OpenRasterPlacementWindows().front();
    EXPECT_EQ(seen.Created, 1);
    EXPECT_EQ(seen.Handle, uint64_t(reinterpret_cast<uintptr_t>(r)));
    EXPECT_TRUE(NoneTirp_OpenDovForm(scan.c_str(), &created));
    EXPECT_EQ(OpenRasterPlacementWindows().size(), 1u) << "found, not opened twice";
    EXPECT_EQ(seen.Created, 1);

    // The axis mode passes unchanged to the raster window.
    brelSetDCS(seen.Handle, 0);
    int32_t mode = -1;
    brelGetDCS(seen.Handle, &mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(r->View.FAxisMode, 0);
    brelGetDCS(uint64_t(12345), &mode);
    EXPECT_EQ(mode, 1) << "neither window";

    EXPECT_TRUE(CloseDovForm());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(OpenRasterPlacementWindows().empty());
    brelSetBmpIn(bmpIn);
}

// The import dialog of hosts without a project: modal; True with the path
// of an existing produced file (cut to the entry's 259 bytes), False when
// closed without one.
TEST_F(EntryFixture, ImportDialogForHostsWithoutAProject) {
    auto closeWith = [](std::string produced) {
        QTimer::singleShot(0, [produced] {
            auto* f = dynamic_cast<TDxfInForm2*>(QApplication::activeModalWidget());
            if (!f)
                return;
            f->ConvFileName = produced;
            f->close();
        });
    };
    char buf[260];
    std::memset(buf, 'x', sizeof buf);
    closeWith(Files[1]);
    EXPECT_TRUE(NoneTirp_OpenDxfinForm(buf));
    EXPECT_EQ(std::string(buf), Files[1]);
    closeWith((Dir / "none.dov").string());
    EXPECT_FALSE(NoneTirp_OpenDxfinForm(buf));
    closeWith(Files[0]);
    EXPECT_TRUE(NoneTirp_OpenDxfinForm(nullptr));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TDxfInForm2*>(QApplication::activeModalWidget());
        shown = f && !f->tirpMode;
        if (f)
            f->close();
    });
    CreateDxfinForm();
    EXPECT_TRUE(shown);
}

namespace {

// A stand-in for the project-file library: records which data files it was
// told to close or to cancel.
struct TProjectCalls {
    std::vector<TDataFileCtl*> Closed, Cancelled;
    std::vector<std::pair<TDataFileCtl*, std::u16string>> NodeTexts;
};
TProjectCalls gProject;

class TFakeProjectModule : public TProjectModule {
public:
    void* Entry(const char* name) override {
        const std::string n = name;
        if (n == "tirpCloseDataFile")
            return reinterpret_cast<void*>(+[](TDataFileCtl* c) { gProject.Closed.push_back(c); });
        if (n == "tirpCancelDataFile")
            return reinterpret_cast<void*>(+[](TDataFileCtl* c) { gProject.Cancelled.push_back(c); });
        if (n == "tirpSetNodeText")
            return reinterpret_cast<void*>(+[](TDataFileCtl* c, const char16_t* t) {
                gProject.NodeTexts.push_back({c, t});
            });
        if (n == "tirpGetInitialDir")
            return reinterpret_cast<void*>(+[](char16_t* b, int32_t cap) {
                if (b && cap > 0)
                    b[0] = 0;
            });
        return nullptr;
    }
};

// Binds the stand-in for one test; the import dialog entry is restored too.
class ProjectFixture : public EntryFixture {
protected:
    void SetUp() override {
        EntryFixture::SetUp();
        StartEditLibrary();
        gProject = {};
        UnbindProjectLibEntries();
        OldLoader = SetProjectLibLoader([] { return std::make_unique<TFakeProjectModule>(); });
        OldImport = EditExchangeServices().ProjectImportDialog;
    }
    void TearDown() override {
        EditExchangeServices().ProjectImportDialog = OldImport;
        UnbindProjectLibEntries();
        SetProjectLibLoader(OldLoader);
        EntryFixture::TearDown();
    }
    TProjectLibLoader OldLoader;
    std::function<std::string(const std::string&)> OldImport;
};

} // namespace

// A modal window's close answers the host: Yes (saved) gives 1, No or an
// unchanged page 0; a cancelled question keeps the window until it is
// answered; the host's own close request takes its answer too.
TEST_F(EntryFixture, ModalWindowReturnsTheCloseAnswer) {
    struct Case {
        const char* Name;
        bool Modified, ByHost;
        std::vector<int32_t> Answers;
        int64_t Result;
        int32_t Figures; // in the page file afterwards
        int32_t Questions;
    };
    const Case cases[] = {
        {"saved", true, false, {6}, 1, 2, 1},
        {"not saved", true, false, {7}, 0, 1, 1},
        {"cancelled, then saved", true, false, {2, 6}, 1, 2, 2},
        {"unchanged", false, false, {}, 0, 1, 0},
        {"host's close, saved", true, true, {6}, 1, 2, 1},
    };
    const uint64_t style = (uint64_t(1) << csFileSave) | (uint64_t(1) << csModal);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = (Dir / ("modal" + std::to_string(n++) + ".dov")).string();
        fs::copy_file(Files[0], file);
        TDovFileList page[1];
        page[0].SetData(AnsiString(file), AnsiString("modal"));
        Answers = c.Answers;
        Asked = 0;
        bool stayedAfterCancel = true;
        WhenModalShown([&](TKelAD00Form* f) {
            if (c.Modified) {
                THeader* h = AppendNewFigure(FindBlockByNo(f->Model().GetPlotCtl(), 0));
                h->nType = BREL_POLYLINE;
                h->lpData = NewPolyLine({{0, 5, 0}, {1, 5, 0}});
                f->Model().SetModified(true);
            }
            if (c.ByHost) {
                f->Model().Dispatch(EWM_CLOSE, 0, 0);
                return;
            }
            QTest::mouseClick(f->Button("btnClose"), Qt::LeftButton);
            if (c.Answers.size() > 1) {
                stayedAfterCancel = TKelAD00Form::LiveForms().size() == 1 && f->isVisible();
                QTest::mouseClick(f->Button("btnClose"), Qt::LeftButton);
            }
        });
        EXPECT_EQ(brelOpenWindow(0, 1, page, 0, 0, style, nullptr, nullptr), c.Result);
        EXPECT_TRUE(stayedAfterCancel);
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty()) << "freed on return";
        EXPECT_EQ(Asked, c.Questions);
        EXPECT_EQ(FileFigureCount(file), c.Figures);
    }
    // The modal window's result is no window: no interface.
    IBrelInterface* itf = reinterpret_cast<IBrelInterface*>(1);
    WhenModalShown([](TKelAD00Form* f) { f->close(); });
    brelOpenWindow_Interface(&itf, 0, 1, List, 0, 0, style, nullptr, nullptr);
    EXPECT_EQ(itf, nullptr);
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
}

// A closed window's bounds are where the next one opens; a host that
// places its windows has the last word.
TEST_F(EntryFixture, NextWindowOpensWhereTheLastClosed) {
    TKelAD00Form* f = OpenList();
    ASSERT_NE(f, nullptr);
    const QRect placed(70, 50, 520, 380);
    f->setGeometry(placed);
    QTest::mouseClick(f->Button("btnClose"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(TKelAD00Form::LiveForms().empty());

    uint64_t wnd = 0;
    brelOpenEditWindow(Files[1].c_str(), 1, 0, nullptr, &wnd);
    TKelAD00Form* g = TKelAD00Form::FromHandle(wnd);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->geometry(), placed);

    THostWidget host;
    host.show();
    host.Bounds = {30, 20, 610, 430};
    const int64_t h = brelOpenWindow(uint64_t(host.winId()), 1, List, 1, 0, 0, nullptr, nullptr);
    ASSERT_NE(TKelAD00Form::FromHandle(uint64_t(h)), nullptr);
    EXPECT_EQ(TKelAD00Form::FromHandle(uint64_t(h))->geometry().size(), host.Bounds.size());
}

// The project's data file: closed when its edit or raster window goes,
// cancelled when the open fails; a file not yet made runs the import
// dialog, whose product is opened and names the entry.
TEST_F(ProjectFixture, DataFileClosedWithItsWindowAndCancelledOnFailure) {
    std::u16string name = fs::path(Files[0]).u16string();
    std::u16string text = u"平面図";
    TDataFileCtl d{};
    d.lpName = name.data();
    d.lpText = text.data();
    ASSERT_TRUE(OpenDovForm(&d));
    ASSERT_EQ(TKelAD00Form::LiveForms().size(), 1u);
    TKelAD00Form* f = TKelAD00Form::LiveForms().front();
    EXPECT_TRUE(gProject.Closed.empty());
    QTest::mouseClick(f->Button("btnClose"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gProject.Closed, std::vector<TDataFileCtl*>{&d});

    // A raster drawing's window closes it too.
    TKelDib img;
    CreateDIB(img, 40, 30, 24);
    const std::string scan = (Dir / "scan.dov").string();
    WriteImageDrawing(img, scan, "");
    const bool bmpIn = GetBmpIn();
    brelSetBmpIn(true);
    std::u16string scanName = fs::path(scan).u16string();
    TDataFileCtl r{};
    r.lpName = scanName.data();
    ASSERT_TRUE(OpenDovForm(&r));
    ASSERT_EQ(OpenRasterPlacementWindows().size(), 1u);
    EXPECT_EQ(gProject.Closed.size(), 1u);
    EXPECT_TRUE(CloseDovForm());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gProject.Closed, (std::vector<TDataFileCtl*>{&d, &r}));
    // A host without a project: the library's own record is never handed on.
    EXPECT_TRUE(NoneTirp_OpenDovForm(scan.c_str(), nullptr));
    EXPECT_TRUE(CloseDovForm());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gProject.Closed.size(), 2u);
    brelSetBmpIn(bmpIn);

    // Refused raster: cancelled.
    brelSetBmpIn(false);
    EXPECT_FALSE(OpenDovForm(&r));
    brelSetBmpIn(bmpIn);
    EXPECT_EQ(gProject.Cancelled, std::vector<TDataFileCtl*>{&r});
    EXPECT_TRUE(OpenRasterPlacementWindows().empty());
}

TEST_F(ProjectFixture, MissingDrawingRunsTheImportDialog) {
    const std::string planned = (Dir / "planned.dov").string();
    std::u16string name = fs::path(planned).u16string();
    std::u16string star = u"*";
    TDataFileCtl d{};
    d.lpName = name.data();
    d.lpText = star.data();

    // No import installed: as without one, the warning once, then cancelled.
    struct TWarnings final : IMessageDialogs {
        TMessageOwner MessageOwner() override { return nullptr; }
        int ShowMessage(const TMessageRequest& r) override {
            Shown.push_back(r);
            return mrOk;
        }
        std::vector<TMessageRequest> Shown;
    } warnings;
    IMessageDialogs* previous = SetMessageDialogs(&warnings);
    EditExchangeServices().ProjectImportDialog = nullptr;
    EXPECT_FALSE(OpenDovForm(&d));
    SetMessageDialogs(previous);
    ASSERT_EQ(warnings.Shown.size(), 1u);
    EXPECT_EQ(warnings.Shown[0].Msg, planned + " は開けませんでした");
    EXPECT_EQ(warnings.Shown[0].DlgType, mtWarning);
    EXPECT_EQ(gProject.Cancelled, std::vector<TDataFileCtl*>{&d});
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());

    // The import makes nothing: cancelled, the entry unchanged.
    std::vector<std::string> sources;
    std::string produce;
    EditExchangeServices().ProjectImportDialog = [&](const std::string& source) {
        sources.push_back(source);
        return produce;
    };
    EXPECT_FALSE(OpenDovForm(&d));
    produce = (Dir / "gone.dov").string();
    EXPECT_FALSE(OpenDovForm(&d));
    EXPECT_EQ(gProject.Cancelled.size(), 3u);
    EXPECT_EQ(d.lpName, name.data());
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());

    // A produced drawing: opened, and it names the entry.
    const std::string made = (Dir / "測量図.dov").string();
    fs::copy_file(Files[1], made);
    produce = made;
    EXPECT_TRUE(OpenDovForm(&d));
    EXPECT_EQ(sources, (std::vector<std::string>{"*", "*", "*"}));
    EXPECT_EQ(Utf16ToUtf8(d.lpName), made);
    EXPECT_EQ(Utf16ToUtf8(d.lpText), "測量図");
    // The project tree's node is renamed once, for this entry alone.
    using TNodeText = std::pair<TDataFileCtl*, std::u16string>;
    EXPECT_EQ(gProject.NodeTexts, std::vector<TNodeText>{TNodeText(&d, u"測量図")});
    ASSERT_EQ(TKelAD00Form::LiveForms().size(), 1u);
    TKelAD00Form* f = TKelAD00Form::LiveForms().front();
    EXPECT_EQ(FromAnsi(f->Model().CurFileName()), made);
    EXPECT_EQ(gProject.Cancelled.size(), 3u);
    // Opened again, the entry finds its window.
    EXPECT_TRUE(OpenDovForm(&d));
    EXPECT_EQ(TKelAD00Form::LiveForms().size(), 1u);
    EXPECT_EQ(sources.size(), 3u);
    brelDestroyEditWindow(f->Handle());
    EXPECT_EQ(gProject.Closed, std::vector<TDataFileCtl*>{&d});

    // An entry that has its name keeps its node's caption.
    std::u16string named = u"縦断図";
    std::u16string other = fs::path(Dir / "other.dov").u16string();
    TDataFileCtl e{};
    e.lpName = other.data();
    e.lpText = named.data();
    const std::string made2 = (Dir / "縦断.dov").string();
    fs::copy_file(Files[0], made2);
    produce = made2;
    EXPECT_TRUE(OpenDovForm(&e));
    EXPECT_EQ(Utf16ToUtf8(e.lpName), made2);
    EXPECT_EQ(Utf16ToUtf8(e.lpText), "縦断図");
    EXPECT_EQ(gProject.NodeTexts.size(), 1u);
    EXPECT_TRUE(CloseDovForm());
}

// ---------------------------------------------------------------------------
// The small forms' buttons that open another dialog of the library

namespace {

// Runs act on the first modal dialog of type T that shows, once.
template <class T> void WhenModal(std::function<void(T&)> act, bool* seen, int tries = 0) {
    QTimer::singleShot(tries == 0 ? 0 : 10, [act, seen, tries] {
        if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            *seen = true;
            act(*d);
        } else if (tries < 200) {
            WhenModal<T>(act, seen, tries + 1);
        }
    });
}

// Types the colour number into the colour dialog and presses OK.
std::function<void(TSXFCOLORForm&)> TypeColour(const char* number) {
    return [number](TSXFCOLORForm& d) {
        d.Edit1->selectAll();
        QTest::keyClicks(d.Edit1, QString::fromLatin1(number));
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    };
}

} // namespace

// "..." of 文字作成, of 文字列入力 and of 文字列編集 (and a double click on
// the latter's colour panel) open the line-or-text colour dialog; the
// number confirmed there becomes the form's colour.
TEST_F(EntryFixture, TextFormsPickTheirColourInTheColourDialog) {
    StartEditLibrary();
    bool seen = false;
    {
        TLuInputTextForm f;
        f.show();
        ASSERT_TRUE(f.btnRefColor->isEnabled());
        f.SetColorNo(1);
        WhenModal<TSXFCOLORForm>(TypeColour("5"), &seen);
        QTest::mouseClick(f.btnRefColor, Qt::LeftButton);
        EXPECT_TRUE(seen) << "文字作成";
        EXPECT_EQ(f.ColorNo(), 5);
    }
    {
        seen = false;
        TKelAD91Form f;
        f.show();
        ASSERT_TRUE(f.btnRefColor->isEnabled());
        WhenModal<TSXFCOLORForm>(TypeColour("3"), &seen);
        QTest::mouseClick(f.btnRefColor, Qt::LeftButton);
        EXPECT_TRUE(seen) << "文字列入力";
        EXPECT_EQ(f.ColorNo(), 3);
    }
    {
        seen = false;
        TKelAD92Form f(nullptr);
        f.show();
        WhenModal<TSXFCOLORForm>(TypeColour("4"), &seen);
        QTest::mouseClick(f.btnRefColor, Qt::LeftButton);
        EXPECT_TRUE(seen) << "文字列編集";
        EXPECT_EQ(f.ColorNo(), 4);
        seen = false;
        bool byLayerShown = false;
        WhenModal<TSXFCOLORForm>(
            [&](TSXFCOLORForm& d) {
                byLayerShown = d.btnBylayer->isVisible();
                TypeColour("6")(d);
            },
            &seen);
        QTest::mouseDClick(f.pnlColor, Qt::LeftButton);
        EXPECT_TRUE(seen) << "文字列編集's colour panel";
        EXPECT_TRUE(byLayerShown) << "the layer colour is offered";
        EXPECT_EQ(f.ColorNo(), 6);
        // Cancel keeps the colour.
        seen = false;
        WhenModal<TSXFCOLORForm>([](TSXFCOLORForm& d) { QTest::mouseClick(d.BitBtn2, Qt::LeftButton); },
                                 &seen);
        QTest::mouseClick(f.btnRefColor, Qt::LeftButton);
        EXPECT_TRUE(seen);
        EXPECT_EQ(f.ColorNo(), 6);
    }
}

// 図郭表示設定's "変更..." opens the coordinate-system dialog; its OK
// changes the caption shown, its Cancel nothing.
TEST_F(EntryFixture, MapSheetFormChangesTheCoordinateSystemInItsDialog) {
    StartEditLibrary();
    TKelDMZ01Form f;
    TLuCSInfo cs;
    f.SetCSInfo(cs);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Every choice and caption shows whole; the caution needs no scrolling.
    for (TKelRadioGroup* g : {f.rgpAreaMesh, f.rgpDMLevel}) {
        EXPECT_GE(g->width(), g->fontMetrics().horizontalAdvance(g->Caption()))
            << g->objectName().toStdString();
        for (int i = 0; i < g->ButtonCount(); ++i) {
            const QWidget* b = g->GetButtons(i);
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->property("text").toString().toStdString();
            EXPECT_TRUE(g->rect().contains(b->geometry())) << b->property("text").toString().toStdString();
        }
    }
    EXPECT_EQ(f.MemoCaution->verticalScrollBar()->maximum(), 0);
    const QString before = f.edtStateText->text();
    bool seen = false;
    int chosen = -1;
    WhenModal<TLuCSInfoForm>(
        [&](TLuCSInfoForm& d) {
            QAbstractButton* other = nullptr;
            for (QAbstractButton* b : d.FAxisButtons->buttons())
                if (!b->isChecked() && b->isEnabled() && !other)
                    other = b;
            ASSERT_TRUE(other);
            chosen = d.FAxisButtons->id(other);
            QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(6, other->height() / 2));
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(f.btnCSInfo, Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_NE(f.edtStateText->text(), before) << "axis choice " << chosen;
    EXPECT_EQ(f.edtStateText->text().toStdString(), f.CSInfo.GetCaption());
    const QString after = f.edtStateText->text();
    seen = false;
    WhenModal<TLuCSInfoForm>([](TLuCSInfoForm& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); }, &seen);
    QTest::mouseClick(f.btnCSInfo, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(f.edtStateText->text(), after);
}
