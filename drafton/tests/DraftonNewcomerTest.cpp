// The drawing editor as a newcomer drives it: the open dialog's listing of
// a folder of mixed files, the sample ground drawing and a drawing without
// a sheet opened fitted, a PDF page opened as a drawing, the LandXML output
// with its header dialog, the toolkit's texts in Japanese in the save
// question, the page left with "No" showing the next page's picture, the
// polyline tool's Esc and form, an imported drawing whose sheet covers it
// (construction lines left out), the SXF header naming the saved file and
// the paper frame written once, and the small things met on the way.
#include "DraftonTestKit.h"

#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/editwin/DrawingMeasures.h"
#include "engine/render/DrawParam.h"
#include "engine/render/RasterFigure.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/TinFigures.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QTableWidget>

#include <memory>
#include <set>

using namespace kel::drafton_test;

namespace {

// The dialog's listing as a user sees it: the names of the enabled rows of
// the folder shown.
std::set<std::string> Listed(QFileDialog& d) {
    std::set<std::string> names;
    auto* list = d.findChild<QListView*>(QStringLiteral("listView"));
    if (!list || !list->model())
        return names;
    const QAbstractItemModel* m = list->model();
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r) {
        const QModelIndex i = m->index(r, 0, root);
        if (m->flags(i) & Qt::ItemIsEnabled)
            names.insert(m->data(i).toString().toStdString());
    }
    return names;
}

// The shown top-level window of the caption.
QWidget* ShownWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

QPushButton* ButtonOf(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The drawing's current sheet covers every figure's device rectangle, and
// the sheet is neither empty nor the engine's fallback scale.
void ExpectSheetCovers(TKelAD00Form& form) {
    TPlotCtl* p = form.Model().GetPlotCtl();
    ASSERT_NE(p, nullptr);
    const TSetViewAngle* v = p->lpViewAngle[0];
    ASSERT_TRUE(v) << "no sheet";
    EXPECT_GT(v->nScale, 0);
    TPointX lo, hi;
    ASSERT_TRUE(DrawingBoundingBox(p, lo, hi));
    TVvSize vv{};
    ViewAngleToVvSize(*v, vv);
    // The sheet's extent in metres around the view's centre (no rotation).
    const double w = vv.dSizeW * v->nScale / 1000.0, h = vv.dSizeH * v->nScale / 1000.0;
    const double cx = v->dX, cy = v->dY;
    // The drawing's axes may be the surveying ones: X north, Y east.
    const bool fitsPlain = lo.dX >= cx - w / 2 - 1e-6 && hi.dX <= cx + w / 2 + 1e-6 &&
                           lo.dY >= cy - h / 2 - 1e-6 && hi.dY <= cy + h / 2 + 1e-6;
    const bool fitsSurvey = lo.dY >= cy - w / 2 - 1e-6 && hi.dY <= cy + w / 2 + 1e-6 &&
                            lo.dX >= cx - h / 2 - 1e-6 && hi.dX <= cx + h / 2 + 1e-6;
    EXPECT_TRUE(fitsPlain || fitsSurvey)
        << "figures " << lo.dX << "," << lo.dY << " .. " << hi.dX << "," << hi.dY << "; sheet 1/" << v->nScale
        << " " << w << " x " << h << " m at " << cx << "," << cy;
}

// Ctrl+E (the whole drawing) changes nothing: the window opened fitted.
void ExpectOpenedFitted(TKelAD00Form& form) {
    ASSERT_TRUE(ActivateWindowOf(&form));
    const int32_t opened = form.Model().View().vZoom();
    EXPECT_GT(opened, 1);
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(form.Model().View().vZoom(), opened);
}

class DraftonNewcomerTest : public DraftonWindowTest {
protected:
    // The drawing of a DXF text written here, converted by the reader.
    std::string ImportDxfText(const std::string& name, const std::string& body) {
        const std::string dxf = (Dir / (name + ".dxf")).string(), dov = (Dir / (name + ".dov")).string();
        std::ofstream(dxf) << body;
        const TExchangeFormat* f = FindFormat("DXF");
        TFormatReadArgs args;
        args.Source = dxf;
        args.Dest = dov;
        EXPECT_EQ(ReadFormat(*f, args).Code, kReaderOk);
        return dov;
    }
};

// A DXF entity list in model space.
std::string DxfOf(const std::string& entities) {
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}
std::string DxfLine(double x1, double y1, double x2, double y2) {
    char b[256];
    std::snprintf(b, sizeof b, "0\nLINE\n8\nL\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x1, y1, x2,
                  y2);
    return b;
}

} // namespace

// 開く with its default filter lists, of a folder of mixed files, the
// drawings and every kind the program reads, and nothing else; each kind's
// own entry lists its files.
TEST_F(DraftonNewcomerTest, TheOpenDialogListsTheFilesItReads) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const fs::path mixed = Dir / "mixed";
    fs::create_directories(mixed);
    for (const char* name : {"a.dov", "b.dxf", "c.p21", "d.sfc", "e.pdf", "notes.doc", "readme.md", "f.xml"})
        std::ofstream(mixed / name) << "x";
    std::set<std::string> all, sxf;
    TDialogScript script;
    script.Then(FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) {
        QLineEdit* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // The folder typed into the name box and entered, as a user goes there.
        edit->setText(QString::fromStdString(mixed.string()));
        QTest::keyClick(edit, Qt::Key_Return);
        WaitFor([&] { return Listed(d).contains("a.dov"); });
        all = Listed(d);
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (combo)
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).startsWith(QStringLiteral("SXF"))) {
                    d.selectNameFilter(combo->itemText(i));
                    WaitFor([&] { return !Listed(d).contains("a.dov"); });
                    sxf = Listed(d);
                }
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    MenuKeys(*form, Qt::Key_F, Qt::Key_O);
    EXPECT_TRUE(script.Done());
    for (const char* shown : {"a.dov", "b.dxf", "c.p21", "d.sfc", "e.pdf", "f.xml"})
        EXPECT_TRUE(all.contains(shown)) << shown;
    for (const char* hidden : {"notes.doc", "readme.md"})
        EXPECT_FALSE(all.contains(hidden)) << hidden;
    EXPECT_EQ(sxf, (std::set<std::string>{"c.p21", "d.sfc"}));
}

// The sample project's ground drawing opens on a sheet that holds its
// surface, fitted into the window; a drawing written without any sheet
// opens fitted to its figures too.
TEST_F(DraftonNewcomerTest, TheSampleGroundAndADrawingWithoutASheetOpenFitted) {
    const std::string ground = SampleCopy("現況地形.dov");
    if (ground.empty())
        GTEST_SKIP() << "the sample project is not built";
    TKelAD00Form* form = Open({ground});
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(FigureKinds(form->Model().GetPlotCtl()).empty());
    ExpectSheetCovers(*form);
    ExpectOpenedFitted(*form);

    // Figures only: the sheet of the start drawing taken away.
    const std::string bare = (Dir / "白紙なし.dov").string();
    {
        std::unique_ptr<TPlotCtl, void (*)(TPlotCtl*)> p(NewPlotCtl(), [](TPlotCtl* x) { DeletePlotCtl(x); });
        InitDrawingDefaults(p.get());
        // A surface's triangles as figures, as the surface commands make them.
        TDwaDelaunay mesh;
        for (auto [x, y] :
             {std::pair{-5000.0, 20000.0}, {-4200.0, 20500.0}, {-3900.0, 19800.0}, {-4600.0, 19500.0}})
            mesh.AddPoint(x, y, 10);
        ASSERT_GT(mesh.Mesh2(nullptr), 0);
        std::vector<THeader*> figures;
        MakeTinShapes(mesh, figures);
        ASSERT_TRUE(AppendHeadersToBlock0(*p, figures));
        ASSERT_FALSE(p->lpViewAngle[0]);
        ASSERT_TRUE(SaveDrawingToFile(bare, p.get()));
    }
    TKelAD00Form* noSheet = Open({bare});
    ASSERT_NE(noSheet, nullptr);
    ExpectSheetCovers(*noSheet);
    ExpectOpenedFitted(*noSheet);
}

// A PDF page opens as a drawing: the start file and 開く alike convert it
// through the page dialog into a drawing beside it that holds the page as
// a picture, paper-sized on the sheet (an A4 page is 210 x 297 mm of the
// 1:1000 sheet: 210 x 297 m of the drawing) and shown in the window: the
// page's black box is black on the screen where it lies, the page around
// it white.
TEST_F(DraftonNewcomerTest, APdfPageOpensAsADrawing) {
    const std::string pdf = (Dir / "仕様書.pdf").string();
    {
        QPdfWriter w(QString::fromStdString(pdf));
        w.setResolution(72);
        QPainter p(&w);
        p.fillRect(QRect(50, 50, 300, 200), Qt::black);
    }
    ASSERT_EQ(ClassifyDraftonFile(pdf), TDraftonFile::dfImport);
    TDialogScript script;
    script.Then(FileDialog(QStringLiteral("図面ファイル保存先"), [](QFileDialog& d) {
        QTest::qWait(300);
        QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    }));
    script.Then({[](QWidget* w) { return w->objectName() == QStringLiteral("TPdfIn00Form"); },
                 [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); }});
    TKelAD00Form* form = Open({pdf});
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Messages.empty()) << script.Messages.front();
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), (Dir / "仕様書.dov").string());
    // One figure: the page's picture (the placed-raster figure type).
    int figures = 0, rasters = 0;
    std::unique_ptr<TKelDibz> page;
    for (TBlock* b = form->Model().GetPlotCtl()->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            ++figures;
            if (uint32_t(h->nType) == 0xF0000u) {
                ++rasters;
                page = FigureDibz(h);
            }
        }
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(rasters, 1);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->PosFlg()) << "the page is placed";
    // The page's corners (X north, Y east; the centres of the corner
    // pixels, half a pixel inside): portrait, centred on the sheet.
    TPointX lo, hi;
    page->OrgPixToXy(0, 0, hi.dX, lo.dY);
    page->OrgPixToXy(page->OrgWidth() - 1, page->OrgHeight() - 1, lo.dX, hi.dY);
    EXPECT_NEAR(hi.dY - lo.dY, 210, 1.5);
    EXPECT_NEAR(hi.dX - lo.dX, 297, 1.5);
    EXPECT_NEAR((hi.dY + lo.dY) / 2, 0, 1);
    EXPECT_NEAR((hi.dX + lo.dX) / 2, 0, 1);

    // The box, 300 x 200 points from (50, 50) of the page's top left, in
    // metres of the drawing: east from the page's left, north from its top.
    const double pt = 25.4 / 72;
    const double west = lo.dY + 50 * pt, east = lo.dY + 350 * pt;
    const double north = hi.dX - 50 * pt, south = hi.dX - 250 * pt;
    form->activateWindow();
    QTest::qWait(200);
    const QImage shown = form->GrabPaper();
    int32_t sx = 0, sy = 0;
    form->Model().View().ScrollOffset(sx, sy);
    auto pixel = [&](double X, double Y) {
        double px = 0, py = 0;
        form->Model().ConvAxis1(X, Y, px, py);
        return QPointF(px - sx, py - sy);
    };
    const QRectF box = QRectF(pixel(north, west), pixel(south, east)).normalized();
    ASSERT_GT(box.width(), 20) << "the box is seen on the screen, not a dot";
    EXPECT_NEAR(box.width() / box.height(), 1.5, 0.1);
    // Inside the box (a pixel in from its edges) dark; below it on the
    // page light.
    int inside = 0, dark = 0, around = 0, light = 0;
    for (int y = int(box.top()) + 2; y < int(box.bottom()) - 1; ++y)
        for (int x = int(box.left()) + 2; x < int(box.right()) - 1; ++x) {
            ++inside;
            dark += qGray(shown.pixel(x, y)) < 80 ? 1 : 0;
        }
    const QRectF below = box.translated(0, box.height() * 1.2).adjusted(2, 2, -2, -box.height() * 0.4);
    for (int y = int(below.top()); y < int(below.bottom()); ++y)
        for (int x = int(below.left()); x < int(below.right()); ++x)
            if (shown.rect().contains(x, y)) {
                ++around;
                light += qGray(shown.pixel(x, y)) > 200 ? 1 : 0;
            }
    ASSERT_GT(inside, 0);
    EXPECT_GT(dark, inside * 9 / 10) << dark << " of " << inside << " pixels of the box dark";
    ASSERT_GT(around, 0);
    EXPECT_GT(light, around * 9 / 10) << light << " of " << around << " pixels below the box light";
}

// A drawing whose name the system code page spells opens; one it cannot
// spell is refused with that reason, not as a drawing that failed to load.
TEST_F(DraftonNewcomerTest, ANameOutsideTheCodePageIsToldAsSuch) {
    const std::string made = ImportDxfText("made", DxfOf(DxfLine(0, 0, 10, 5)));
    const std::string kanji = (Dir / "平面図.dov").string(), accent = (Dir / "café.dov").string();
    std::filesystem::copy_file(made, kanji);
    std::filesystem::copy_file(made, accent);
    TKelAD00Form* form = Open({kanji});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), kanji);
    std::string problem;
    EXPECT_EQ(OpenDraftonWindow({accent}, problem), nullptr);
    EXPECT_EQ(problem, "ファイル名、フォルダー名に環境依存文字が含まれています : " + accent);
}

// The surface written as LandXML through ファイルに書き出し: the header dialog
// "LandXML出力情報設定" comes up with the drawing's name as the project name;
// what the user enters there (a project name, the datum JGD2011 in zone 9)
// reaches the file, which an outside reader finds valid.
TEST_F(DraftonNewcomerTest, TheLandXmlOutputAsksItsHeader) {
    const std::string copy = SampleCopy("現況地形.dov");
    if (copy.empty())
        GTEST_SKIP() << "the sample project is not built";
    TKelAD00Form* form = Open({copy});
    ASSERT_NE(form, nullptr);
    const std::string xml = (Dir / "現況 out.xml").string();
    QString proposedProject;
    bool asked = false;
    TDialogScript save;
    save.Then(ExportDialog(QStringLiteral("LandXMLファイル (*.xml)"), xml.substr(0, xml.size() - 4)));
    save.Then({[](QWidget* w) { return w->objectName() == QStringLiteral("LandXML01Form"); },
               [&](QWidget* w) {
                   asked = true;
                   auto* name = w->findChild<QLineEdit*>(QStringLiteral("LeProjectName1"));
                   ASSERT_NE(name, nullptr);
                   proposedProject = name->text();
                   name->selectAll();
                   // Typed through the input method: committed text, no key codes.
                   for (QChar c : QStringLiteral("試験道路")) {
                       QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                       QApplication::sendEvent(name, &press);
                   }
                   QRadioButton* datum = nullptr;
                   for (QRadioButton* b : w->findChildren<QRadioButton*>())
                       if (b->text() == QStringLiteral("JGD2011"))
                           datum = b;
                   ASSERT_NE(datum, nullptr);
                   QTest::mouseClick(datum, Qt::LeftButton, {}, QPoint(6, datum->height() / 2));
                   w->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
               }});
    MenuKeys(*form, Qt::Key_F, Qt::Key_A);
    EXPECT_TRUE(save.Done());
    EXPECT_TRUE(asked);
    EXPECT_EQ(proposedProject, QStringLiteral("現況地形"));
    ASSERT_TRUE(fs::exists(xml));
    std::ifstream in(xml);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("試験道路"), std::string::npos);
    EXPECT_NE(text.find("JGD2011"), std::string::npos);
    EXPECT_NE(text.find("MlitLandXmlVer.1."), std::string::npos);
    EXPECT_EQ(Shell("xmllint --noout '" + xml + "' && echo ok"), "ok\n");
}

// Two pages; the first changed (a figure deleted with the keys), Alt+Right
// asks 変更を保存しますか？ with Japanese buttons; "No" shows the second
// page, with its own picture: the same as the redraw a user asks for, and
// not the first page's.
TEST_F(DraftonNewcomerTest, LeavingAChangedPageWithNoShowsTheNextPage) {
    const std::string second = SampleCopy("平面図.dov");
    if (second.empty())
        GTEST_SKIP() << "the sample project is not built";
    // The question as the window asks it on a display.
    auto& hook = TKelAD00Form::QuestionHook();
    const auto kept = hook;
    QStringList buttons;
    hook = [&](QWidget* owner, const QString& text) {
        QMessageBox box(QMessageBox::Question, owner ? owner->windowTitle() : QString(), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
        QTimer::singleShot(200, &box, [&] {
            for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                buttons << box.button(b)->text();
            box.button(QMessageBox::No)->click();
        });
        return box.exec() == QMessageBox::No ? int32_t(7) : int32_t(2);
    };
    TKelAD00Form* form = Open({Start, second});
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ActivateWindowOf(form));
    const QImage first = form->GrabPaper();
    // Everything selected and deleted: the page is changed.
    QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form, Qt::Key_Delete);
    QTest::qWait(50);
    ASSERT_TRUE(form->Model().Modified());
    QTest::keyClick(form, Qt::Key_Right, Qt::AltModifier);
    QTest::qWait(100);
    hook = kept;
    EXPECT_EQ(form->Model().ZuIdx(), 1);
    ASSERT_EQ(buttons.size(), 3);
    for (const QString& b : buttons)
        EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](QChar c) { return c.unicode() > 0x3000; }))
            << b.toStdString() << ": the toolkit's texts in Japanese";
    // What the window shows, before and after the redraw.
    const QImage shown = form->GrabPaper();
    form->Button("sbnRedraw")->click();
    QTest::qWait(50);
    EXPECT_TRUE(shown == form->GrabPaper()) << "the second page's own picture";
    EXPECT_FALSE(shown == first);
}

// The polyline tool: two clicks and 折れ線確定 make a polyline and restart
// the tool with its form shown; Esc at its first step ends it; a point
// picked and Esc restarts it (the form stays); closing the form ends it.
TEST_F(DraftonNewcomerTest, ThePolylineToolEndsWithEscAndWithItsForm) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ActivateWindowOf(form));
    TBrelToolManager& mgr = form->Model().ToolMgr();
    auto start = [&] {
        QToolButton* b = form->Button("sbnMakePoly");
        ASSERT_NE(b, nullptr);
        b->click();
        QTest::qWait(50);
    };
    auto click = [&](int x, int y) {
        QTest::mouseClick(form->PaintBox, Qt::LeftButton, {}, QPoint(x, y));
        QTest::qWait(30);
    };
    const QString title = QStringLiteral("折れ線作成/編集");
    start();
    ASSERT_NE(mgr.CurTool(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return ShownWindow(title) != nullptr; })) << "the tool shows its form";
    const auto before = FigureKinds(form->Model().GetPlotCtl());
    click(100, 100);
    click(200, 150);
    QWidget* tool = ShownWindow(title);
    ASSERT_NE(tool, nullptr);
    QPushButton* apply = ButtonOf(tool, QStringLiteral("折れ線確定"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    QTest::qWait(50);
    auto after = FigureKinds(form->Model().GetPlotCtl());
    EXPECT_EQ(after["BREL_POLYLINE"], before.count("BREL_POLYLINE") ? before.at("BREL_POLYLINE") + 1 : 1);
    ASSERT_NE(mgr.CurTool(), nullptr) << "the tool starts over";
    EXPECT_NE(ShownWindow(title), nullptr) << "with its form";
    // Esc where the focus is after the button: in the tool's form (the
    // button itself is disabled now, with no polyline to confirm).
    QWidget* focus = tool->focusWidget();
    QTest::keyClick(focus && focus->isEnabled() ? focus : tool, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(mgr.CurTool(), nullptr) << "Esc at the first step ends the tool";
    EXPECT_TRUE(WaitFor([&] { return ShownWindow(title) == nullptr; }));

    // A point, then Esc: the tool starts over, its form shown.
    start();
    click(120, 120);
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::qWait(50);
    ASSERT_NE(mgr.CurTool(), nullptr) << "Esc after a point restarts the tool";
    EXPECT_NE(ShownWindow(title), nullptr);
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(mgr.CurTool(), nullptr);

    // Closing the tool's form ends the tool; the next click draws nothing.
    start();
    ASSERT_TRUE(WaitFor([&] { return ShownWindow(title) != nullptr; }));
    ShownWindow(title)->close();
    EXPECT_TRUE(WaitFor([&] { return mgr.CurTool() == nullptr; })) << "closing the form ends the tool";
    click(150, 150);
    // On the empty paper the click may start an area selection, a tool of
    // its own; the polyline tool stays gone.
    EXPECT_TRUE(mgr.CurTool() == nullptr || mgr.ToolFlg() == kAreaSelectTool) << mgr.ToolFlg();
    EXPECT_EQ(ShownWindow(title), nullptr);
}

// A DXF drawing whose figures reach far apart, with a construction line
// and a ray: the sheet the import chooses covers every figure but the two
// infinite ones, at a scale of the figures' size; the window opens fitted.
TEST_F(DraftonNewcomerTest, AnImportedDrawingsSheetCoversItsFigures) {
    const std::string lines = DxfLine(-120000, -45000, -119000, -44000) +
                              DxfLine(-118000, -43800, -117500, -43000) +
                              DxfLine(-121500, -44200, -121000, -44300);
    const std::string xline = "0\nXLINE\n8\nL\n10\n-119000\n20\n-44000\n30\n0\n11\n1\n21\n1\n31\n0\n";
    const std::string ray = "0\nRAY\n8\nL\n10\n-118000\n20\n-43000\n30\n0\n11\n0\n21\n1\n31\n0\n";
    const std::string plain = ImportDxfText("広域", DxfOf(lines));
    const std::string infinite = ImportDxfText("作図線", DxfOf(lines + xline + ray));
    int32_t plainScale = 0;
    for (const std::string& dov : {plain, infinite}) {
        SCOPED_TRACE(dov);
        TKelAD00Form* form = Open({dov});
        ASSERT_NE(form, nullptr);
        const TSetViewAngle* v = form->Model().GetPlotCtl()->lpViewAngle[0];
        ASSERT_TRUE(v);
        if (plainScale == 0)
            plainScale = v->nScale;
        // The construction lines do not count: the same sheet as without them.
        EXPECT_EQ(v->nScale, plainScale);
        EXPECT_LT(v->nScale, 100000);
        ExpectOpenedFitted(*form);
        // Every figure drawn: the picture holds ink at the figures' ends.
        EXPECT_GT(form->PlotCount(), 0);
        // Closed again: a second window on the drawing would be told that
        // this one has it.
        delete form;
    }
    TKelAD00Form* form = Open({plain});
    ASSERT_NE(form, nullptr);
    ExpectSheetCovers(*form);
}

// A page written as SXF names the saved file in its header, never the
// temporary one; a DXF written from an imported drawing holds its paper
// frame once.
TEST_F(DraftonNewcomerTest, SxfNamesTheSavedFileAndDxfHoldsOneFrame) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const std::string p21 = (Dir / "出力 header.p21").string(), dxf = (Dir / "枠 frame.dxf").string();
    ExportThroughMenu(*form, QStringLiteral("SXFファイル(STEP/AP202) (*.p21)"), p21);
    ExportThroughMenu(*form, QStringLiteral("AutoCAD DXFファイル (*.dxf)"), dxf);
    std::ifstream in(p21, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("FILE_NAME(");
    ASSERT_NE(at, std::string::npos);
    const std::string header = text.substr(at, text.find(';', at) - at);
    EXPECT_EQ(header.find("~kw"), std::string::npos) << header;
    // The saved name, in the STEP encoding of its Japanese part.
    EXPECT_NE(header.find(" header.p21'"), std::string::npos) << header;
    // The closed four-cornered polylines of the system layer, by ezdxf.
    const std::string script = (Dir / "frames.py").string();
    std::ofstream(script) << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
seen = {}
for e in doc.modelspace():
    if e.dxf.layer != "SYSLAYER" or e.dxftype() not in ("POLYLINE", "LWPOLYLINE"):
        continue
    pts = tuple((round(p[0], 6), round(p[1], 6)) for p in (e.points() if e.dxftype() == "LWPOLYLINE" else [v.dxf.location for v in e.vertices]))
    seen[pts] = seen.get(pts, 0) + 1
print(max(seen.values()) if seen else 0)
)";
    EXPECT_EQ(Shell("/usr/bin/python3 '" + script + "' '" + dxf + "'"), "1\n") << "each frame once";
    // A DWG written too; the exports changed nothing: opening another
    // drawing asks nothing.
    if (const TExchangeFormat* dwg = FindFormat("DWG"); dwg && dwg->Write)
        ExportThroughMenu(*form, QStringLiteral("AutoCAD DWGファイル (*.dwg)"),
                          (Dir / "枠 frame.dwg").string());
    EXPECT_FALSE(form->Model().Modified());
    EXPECT_EQ(form->Model().CloseCheck(), TEditWindow::TCloseAnswer::DontSave) << "no question";
}

// The menus show only what they hold: the in-house menu, whose commands
// all belong to the debugging style, is not in the program's menu bar, and
// no menu ends with a separator or shows two in a row.
TEST_F(DraftonNewcomerTest, TheMenusHoldNoEmptyMenuAndNoStraySeparator) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    for (QAction* top : form->menuBar()->actions()) {
        QMenu* m = top->menu();
        if (!m)
            continue;
        SCOPED_TRACE(top->text().toStdString());
        if (top->text() == QStringLiteral("社内特殊機能(&G)"))
            EXPECT_FALSE(top->isVisible()) << "an empty menu shown";
        if (!top->isVisible())
            continue;
        std::vector<QAction*> shown;
        for (QAction* a : m->actions())
            if (a->isVisible())
                shown.push_back(a);
        ASSERT_FALSE(shown.empty()) << "an empty menu";
        EXPECT_FALSE(shown.front()->isSeparator());
        EXPECT_FALSE(shown.back()->isSeparator());
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_FALSE(shown[i]->isSeparator() && shown[i - 1]->isSeparator());
    }
}

// "d1.dwg" typed while the drawing kind is chosen in the export dialog is
// written as DWG under that name, not as "d1.dwg.dov".
TEST_F(DraftonNewcomerTest, ANameTypedWithAnotherKindsExtensionIsOfThatKind) {
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    const TExchangeFormat* dwg = FindFormat("DWG");
    if (!dwg || !dwg->Write)
        GTEST_SKIP() << "no DWG writer in this build";
    const std::string out = (Dir / "d1.dwg").string();
    TDialogScript save;
    save.Then(ExportDialog(QStringLiteral("Kel 図面ファイル (*.dov)"), out));
    MenuKeys(*form, Qt::Key_F, Qt::Key_A);
    EXPECT_TRUE(save.Done());
    EXPECT_TRUE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".dov"));
    char magic[5] = {};
    std::ifstream(out, std::ios::binary).read(magic, 4);
    EXPECT_STREQ(magic, "AC10");
}

// After 名前を付けて保存 the page list names the new file.
TEST_F(DraftonNewcomerTest, SaveAsRenamesThePageInThePageList) {
    const std::string second = (Dir / "二枚目.dov").string();
    fs::copy_file(Start, second);
    TKelAD00Form* form = Open({Start, second});
    ASSERT_NE(form, nullptr);
    const std::string renamed = (Dir / "改名 renamed.dov").string();
    TDialogScript save;
    save.Then({[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
               [&](QWidget* w) { EnterName(*qobject_cast<QFileDialog*>(w), renamed); }});
    MenuKeys(*form, Qt::Key_F, Qt::Key_H);
    EXPECT_TRUE(save.Done());
    ASSERT_TRUE(fs::exists(renamed));
    EXPECT_EQ(form->cbxZuIdx->itemText(0).toStdString(), renamed);
    EXPECT_EQ(FromAnsi(form->Model().CurFileName()), renamed);
}

// Figures beyond their sheet are cut at its edge, and reached again by the
// fit a user asks for: a double click on the scale box chooses the scale
// and centre that hold every figure.
TEST_F(DraftonNewcomerTest, FiguresBeyondTheSheetAreReachedByTheFit) {
    const std::string wide = (Dir / "はみ出し.dov").string();
    {
        std::unique_ptr<TPlotCtl, void (*)(TPlotCtl*)> p(NewPlotCtl(), [](TPlotCtl* x) { DeletePlotCtl(x); });
        InitDrawingDefaults(p.get());
        TDovCanvas cv;
        cv.BeginAppendDataMem(p.get());
        const TDiskSetPaper a0{1189, 841, 0, 0, 0, 0, 1};
        cv.addViewAngle(1, 1000, "A0横", 594.5, 420.5, 0, 0, 0, &a0);
        cv.BlockNo = 0;
        // 6 km across on a sheet of 1.2 km.
        const TPointX points[] = {{-3000, -1000, 0}, {0, 500, 0}, {3000, -200, 0}};
        cv.PlotPolyLine(3, points);
        cv.EndWriteData();
        ASSERT_TRUE(SaveDrawingToFile(wide, p.get()));
    }
    TKelAD00Form* form = Open({wide});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Model().GetPlotCtl()->lpViewAngle[0]->nScale, 1000);
    QWidget* scale = nullptr;
    for (QWidget* w : form->findChildren<QWidget*>(QStringLiteral("ScaleLabel")))
        scale = w;
    ASSERT_NE(scale, nullptr);
    QTest::mouseDClick(scale, Qt::LeftButton);
    QTest::qWait(100);
    ExpectSheetCovers(*form);
}
