// The services the library installs for the height tools, driven off
// screen: "..." of the cut-line and section drawing dialogs opens the line
// style dialog (style and colour for lines, colour only for texts) and its
// choice reaches the selected rows; the soil-layer dialog shows the
// change-rate column exactly when the LandXML criteria version is above
// 1.4; the section drawings' preview window carries the check's title,
// draws in order, names each page's output after the drawing and the line,
// carries the library's icon and the opener's help, and is replaced by
// the next drawings and destroyed with the window; module icons load or
// fail with a clear error.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/editentry/EditEntry.h"
#include "engine/editentry/ModuleIcon.h"
#include "engine/editentry/start/HeightToolServices.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/tools/SettingsDialogs.h"
#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/HeightDrawSetup.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "engine/tools/ui/MeshSettingsForm.h"
#include "engine/tools/ui/SoilLayerForm.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "editentry_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                        : new QApplication(argc, argv);
    return *app;
}

// Runs f on the modal dialog of type T once it is shown (retrying while
// an outer one is still in front).
template <class T, class F> void WhenShown(F f, int tries = 50) {
    QTimer::singleShot(20, [f, tries] {
        if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget()))
            f(d);
        else if (tries > 0)
            WhenShown<T>(f, tries - 1);
    });
}

struct TSeen {
    bool shown = false;
    QString title;
    bool styles = false, colours = false;
};

// On the line style dialog: note what it shows, pick the second line kind
// and the fourth colour, press OK.
void PickInLineDialog(TSeen& seen, TLineStyle& picked) {
    WhenShown<TLineSetUpDlg>([&seen, &picked](TLineSetUpDlg* d) {
        seen.shown = true;
        seen.title = d->pnlTitle->text();
        seen.styles = d->grpStyle->isVisible();
        seen.colours = d->Notebook1->isVisible();
        if (seen.styles)
            QTest::mouseClick(d->Line[1], Qt::LeftButton);
        d->SelectColorItem(3);
        picked = d->GetLineStyle();
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
}

class HeightToolServices : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        App();
        // The services as the engine library's start list installs them.
        InstallHeightToolServices();
        DrawingTestBase::SetUp();
        Root = fs::temp_directory_path() / ("kel-hts-" + std::to_string(::getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root / "kel/TeskLu");
        setenv("XDG_DATA_HOME", Root.c_str(), 1);
    }
    void TearDown() override {
        SetJLXMLVersion(kInitialJLXMLVersion);
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(Root);
        DrawingTestBase::TearDown();
    }
    fs::path Root;
};

} // namespace

TEST_F(HeightToolServices, CutLineDialogChoosesStyleAndColour) {
    ASSERT_TRUE(LineStyleDialogService());
    TLuLineList lines;
    for (int i = 0; i < 3; ++i)
        lines.Add(0, i, 10, i, AnsiString());
    TSeen seen;
    TLineStyle picked{};
    auto onApply = [&](QObject*, const TLuLineList& wk) { lines.Assign(wk); };
    const bool ok = ShowLuHLSetup(nullptr, lines, onApply, {}, [&](TLuHLSetupForm& f) {
        WhenShown<TLuHLSetupForm>([&](TLuHLSetupForm* form) {
            form->GridSetup->setCurrentCell(1, 1);
            form->GridSetup->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 4), true);
            PickInLineDialog(seen, picked);
            QTest::mouseClick(form->sbnRef, Qt::LeftButton);
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        });
        (void)f;
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("線種・色設定"));
    EXPECT_TRUE(seen.styles);
    EXPECT_TRUE(seen.colours);
    EXPECT_EQ(picked.nStyle, 1);
    const TLuLineDrawInfo first = lines.GetItems(0).DrawInfo;
    for (int r : {1, 2}) {
        EXPECT_EQ(lines.GetItems(r).DrawInfo.nStyle, picked.nStyle) << r;
        EXPECT_EQ(lines.GetItems(r).DrawInfo.nColor, picked.nColor) << r;
    }
    EXPECT_FALSE(first.nStyle == picked.nStyle && first.nColor == picked.nColor); // unselected row kept
}

TEST_F(HeightToolServices, SectionDrawingDialogLinesAndTexts) {
    ASSERT_TRUE(LineStyleDialogService());
    struct TCase {
        int row;
        const char16_t* title;
        bool styles;
    };
    for (const TCase c : {TCase{1, u"線種・色設定", true}, TCase{3, u"文字色設定", false}}) {
        TLuMstFile m;
        TSeen seen;
        TLineStyle picked{};
        QString shownStyle;
        ShowLuHDrawSetup(nullptr, m, true, [&](TLuHDrawSetup&) {
            WhenShown<TLuHDrawSetup>([&](TLuHDrawSetup* f) {
                f->GridDrawInfo->setCurrentCell(c.row, 1);
                PickInLineDialog(seen, picked);
                QTest::mouseClick(f->sbnRef, Qt::LeftButton);
                shownStyle = f->GridDrawInfo->item(c.row, 1)->text();
                f->reject();
            });
        });
        EXPECT_TRUE(seen.shown) << c.row;
        EXPECT_EQ(seen.title, QString::fromStdU16String(c.title)) << c.row;
        EXPECT_EQ(seen.styles, c.styles) << c.row;
        EXPECT_TRUE(seen.colours) << c.row;
        EXPECT_TRUE(shownStyle.contains(QString::number(picked.nColor))) << shownStyle.toStdString();
    }
}

TEST_F(HeightToolServices, SoilDialogChangeRateByCriteriaVersion) {
    ASSERT_TRUE(JLXMLVersionService());
    RegisterHeightSettingsForms();
    auto win = TEditWindow::Create(p_, false);
    ASSERT_TRUE(win);
    ASSERT_TRUE(SurfaceDialogServices().SoilSettings);
    struct TCase {
        int32_t version;
        const char* grid;
    };
    for (const TCase c :
         {TCase{0x10300, "gridListV14"}, TCase{0x104FF, "gridListV14"}, TCase{0x10500, "gridListV15"}}) {
        SetJLXMLVersion(c.version);
        EXPECT_EQ(JLXMLVersionService()(), c.version);
        QString grid;
        int columns = 0;
        WhenShown<TLUOffsetTinForm>([&](TLUOffsetTinForm* f) {
            grid = f->gridList->objectName();
            columns = f->gridList->columnCount();
            f->reject();
        });
        TLuSoilItemList list;
        SurfaceDialogServices().SoilSettings(*win, list, 0);
        EXPECT_EQ(grid.toStdString(), c.grid) << std::hex << c.version;
        EXPECT_EQ(columns, c.grid == std::string("gridListV15") ? 3 : 2) << std::hex << c.version;
    }
}

namespace {
// The drawing the height view window works on, by its file name only.
// The opening edit window's help: a file and an event that answers every
// request with 5000 plus its code.
struct THelp : IBrelHelpContext {
    TGetBrelHelpContextEvent Get_RequestHelpConText() override {
        return [](TDwaHelpGene r) { return 5000 + int32_t(r); };
    }
    AnsiString Get_HelpFile() override { return ToAnsi("/work/help/height.chm"); }
};
struct TNamedDrawing : IBrelInterface {
    THelp Help;
    AnsiString CurFileName() override { return ToAnsi("/work/site/road plan.dov"); }
    IBrelHelpContext* GetHelpInterface() override { return &Help; }
};
bool Live(std::uint64_t handle) {
    IBrelInterface* i = nullptr;
    brelGetInterface(&i, handle);
    return i != nullptr;
}
} // namespace

TEST(ModuleIcons, LoadedFromTheModuleOrAClearError) {
    App();
    const std::string self = fs::canonical("/proc/self/exe").string();
    struct TCase {
        std::string module, resource, error; // empty error: an icon
    } cases[] = {
        {self, "PREVIEW", ""},
        {self, "NOSUCH", "存在しないアイコンリソース"},
        {self, "", "存在しないアイコンリソース"},
        {"/nonexistent/libnone.so", "PREVIEW", "/nonexistent/libnone.soをロードできません"},
        // Never a search through the library path.
        {"libc.so.6", "PREVIEW", "libc.so.6をロードできません"},
        {"", "PREVIEW", "をロードできません"},
    };
    for (const TCase& c : cases) {
        try {
            const QIcon icon = LoadModuleIcon(c.module, c.resource);
            EXPECT_TRUE(c.error.empty()) << c.module << " " << c.resource;
            // The pixels outlive the module's unloading.
            EXPECT_FALSE(icon.pixmap(32, 32).isNull()) << c.resource;
        } catch (const EKelError& e) {
            EXPECT_EQ(e.what(), c.error) << c.module << " " << c.resource;
        }
    }
}

TEST(ModuleIcons, SetOnAWindowByItsHandle) {
    App();
    QWidget w;
    ASSERT_TRUE(w.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
    const QIcon icon = LoadModuleIcon(fs::canonical("/proc/self/exe").string(), "PREVIEW");
    SetWindowIcon(std::uint64_t(w.winId()), icon);
    EXPECT_EQ(w.windowIcon().cacheKey(), icon.cacheKey());
    SetWindowIcon(0, icon); // no window: nothing
    SetWindowIcon(0xdead0000u, icon);
}

TEST(SectionOutFileNames, FolderDrawingAndLine) {
    struct TCase {
        const char *folder, *drawing, *caption, *want;
    };
    for (const TCase& c : {TCase{"/lib", "/w/road.dov", "L3 - 本線", "/lib/DATA/road_L3"},
                           TCase{"/lib/", "C:\\old\\site.plan.dov", "L12 - x - y", "/lib/DATA/site.plan_L12"},
                           TCase{"/lib", "noext", "L1", "/lib/DATA/noext_L1"},
                           TCase{"/lib", "", "L2 - <コメント未設定>", "/lib/DATA/_L2"}})
        EXPECT_EQ(SectionOutFileName(c.folder, c.drawing, c.caption), c.want) << c.drawing;
}

TEST_F(HeightToolServices, SectionPreviewTitleOutputNamesAndReplacement) {
    ASSERT_TRUE(SectionPreviewServices().Open);
    TLuLineList lines;
    TLuHViewEditor editor(lines, [](const TLuLineList&) {});
    TNamedDrawing drawing;
    std::uint64_t first = 0, second = 0;
    {
        TLuHViewForm f(nullptr, editor, &drawing);
        f.Error = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        f.show();
        QTest::mouseClick(f.btnAdd_Poly, Qt::LeftButton);
        QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
        QTest::mouseClick(f.btnAdd_Pnt, Qt::LeftButton);
        f.gridPointList->item(1, 1)->setText(QStringLiteral("40"));
        f.PageControl1->setCurrentIndex(2);
        ASSERT_EQ(f.PageControl1->currentIndex(), 2);
        QTest::mouseClick(f.sbnDrawAll, Qt::LeftButton);
        first = f.PreviewHandle();
        ASSERT_NE(first, 0u);
        ASSERT_TRUE(Live(first));
        const char* title = reinterpret_cast<const char*>(brelGetTitleFormat(first));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(FromAnsi(std::string_view(title)), "地盤高確認 %%C");
        IBrelInterface* preview = nullptr;
        brelGetInterface(&preview, first);
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->GetDrawOrder());
        TKelAD00Form* form = TKelAD00Form::FromHandle(first);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->windowIcon().isNull()); // the library's "PREVIEW" icon
        // Help: the opener's file; of the requests only the save-all
        // dialog's reaches the opener's event.
        IBrelHelpContext* help = preview->GetHelpInterface();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(FromAnsi(help->Get_HelpFile()), "/work/help/height.chm");
        EXPECT_EQ(help->GetGeneHelpContext(mhSaveAllDlg), 5000 + int32_t(mhSaveAllDlg));
        for (TDwaHelpGene other : {mhContent, mhPrnDlg, mhSaveDlg, mhLayDlg})
            EXPECT_EQ(help->GetGeneHelpContext(other), -1) << int(other);
        ASSERT_NE(form->Item("itmExportAll"), nullptr);
        EXPECT_TRUE(form->Item("itmExportAll")->isVisible()); // the write-all items
        const std::string out = FromAnsi(preview->GetOutFileName(0));
        EXPECT_EQ(fs::path(out).filename().string(), "road plan_L1") << out;
        EXPECT_EQ(fs::path(out).parent_path().filename().string(), "DATA") << out;
        EXPECT_TRUE(fs::path(out).is_absolute()) << out;
        // Drawing again replaces the preview.
        QTest::mouseClick(f.sbnDrawAll, Qt::LeftButton);
        second = f.PreviewHandle();
        EXPECT_NE(second, 0u);
        EXPECT_FALSE(Live(first));
        EXPECT_TRUE(Live(second));
    }
    // The preview goes with the height view window.
    EXPECT_FALSE(Live(second));
}
