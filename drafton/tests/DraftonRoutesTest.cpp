// One file, one drawing: a DXF file written by ezdxf opens to the same
// drawing, figure by figure, from the command line, through 開く and
// through 現況読み込み (DWG files allowed, as in the program, every way
// reads it through the DWG reader). A damaged DWG file of another program
// is refused with its cause named; one read with an object page lost opens,
// its progress window listing what was left out.
#include "DraftonTestKit.h"

#include "cmake/KelTestTools.h"
#include "engine/dxfimport/tests/ImportedFigures.h"

#include <cstdlib>

using namespace kel;
using namespace kel::drafton_test;

namespace {

// The figures of a drawing file, each as its kind, layer, colour, text and
// every number, in the order the file keeps them.
std::vector<std::string> FigureDump(const std::string& dov) {
    std::vector<std::string> out;
    for (const dxftest::TFigure& f : dxftest::Described(dov)) {
        std::string s = f.Key;
        for (const double v : f.Values) {
            char b[32];
            std::snprintf(b, sizeof b, " %.9g", v);
            s += b;
        }
        out.push_back(std::move(s));
    }
    return out;
}

int Count(const std::vector<std::string>& dump, const std::string& start) {
    return int(std::count_if(dump.begin(), dump.end(),
                             [&](const std::string& s) { return s.rfind(start, 0) == 0; }));
}

} // namespace

// The drawing: splines by fit points and by control points, a solid and a
// patterned hatch, a dimension, forty-one symbols of two fills each inside
// nested blocks, nine texts and nine paragraph texts of every alignment.
TEST_F(DraftonWindowTest, OneDxfGivesOneDrawingWhicheverWayItIsOpened) {
    const std::string py = testtools::PythonWith("ezdxf");
    if (py.empty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string source = (Dir / "経路 routes.dxf").string();
    ASSERT_EQ(std::system((py + " '" + KEL_DRAFTON_TEST_DATA + "/make-routes.py' '" + source + "'").c_str()),
              0);
    const std::string viaMenu = (Dir / "開く menu.dxf").string(),
                      viaDialog = (Dir / "変換 dialog.dxf").string();
    fs::copy_file(source, viaMenu);
    fs::copy_file(source, viaDialog);

    // drafton FILE
    const TCommandLineImport opened = ImportFromCommandLine(source);
    TKelAD00Form* form = opened.Form;
    ASSERT_NE(form, nullptr);
    const std::vector<std::string>& commandLine = opened.Reports;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // 開く
    const std::vector<std::string> menu = ImportThroughMenu(*form, viaMenu);
    ASSERT_EQ(FromAnsi(form->Model().CurFileName()), (Dir / "開く menu.dov").string());
    // 現況読み込み
    const std::string dialogDov = (Dir / "変換 dialog.dov").string();
    const TDialogConversion dialog = ConvertThroughDialog(*form, viaDialog, dialogDov);
    ASSERT_TRUE(dialog.Pressed);
    ASSERT_TRUE(fs::exists(dialogDov));

    const std::vector<std::string> a = FigureDump((Dir / "経路 routes.dov").string());
    const std::vector<std::string> b = FigureDump((Dir / "開く menu.dov").string());
    const std::vector<std::string> c = FigureDump(dialogDov);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // The same report each time: nothing refused, no spline rejected.
    for (const std::vector<std::string>* reports :
         std::initializer_list<const std::vector<std::string>*>{&commandLine, &menu, &dialog.Reports}) {
        ASSERT_EQ(reports->size(), 1u);
        const std::string& r = reports->front();
        EXPECT_EQ(r.rfind("正常に読み込まれました", 0), 0u) << r;
        EXPECT_EQ(r.find("未対応の図形"), std::string::npos) << r;
        EXPECT_EQ(r.find("制御点数とノット数が不整合です"), std::string::npos) << r;
        EXPECT_EQ(r.find("がないため"), std::string::npos) << r;
        EXPECT_EQ(r.substr(r.find('\n')), commandLine.front().substr(commandLine.front().find('\n')));
    }
    // What the drawing holds: the two splines as polylines, the two hatches,
    // the triangle of each of the 41 symbols and the dimension's arrows as
    // filled areas, each symbol's disc as a filled circle, every text.
    EXPECT_EQ(Count(a, "BREL_POLYLINE "), 2) << ::testing::PrintToString(a);
    EXPECT_GE(Count(a, "BREL_HATCHSOLID "), 2 + 41);
    EXPECT_EQ(Count(a, "BREL_CIRCLE "), 41);
    EXPECT_EQ(Count(a, "BREL_SXFTEXT ") + Count(a, "BREL_TEXT "), 9 + 9 * 2 + 1);
    // The symbols' lines and the dimension's (its line and two extension lines).
    EXPECT_GE(Count(a, "BREL_LINE "), 41 + 3);
}

namespace {

// A copy of a file of the shared drawings with its bytes changed.
std::string DamagedCopy(const fs::path& from, const fs::path& to,
                        const std::function<void(std::string&)>& damage) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    damage(bytes);
    std::ofstream(to, std::ios::binary) << bytes;
    return to.string();
}

} // namespace

// Damaged copies of another program's DWG drawing opened from the command
// line and through 開く: one cut short is refused with the reader's cause
// leading the warning (never "原因不明のエラー"), and no window is left by
// the command line; one whose objects' page is damaged opens, its progress
// window listing the objects left out.
TEST_F(DraftonWindowTest, ADamagedDwgSaysWhyOrOpensWithWhatWasLeftOut) {
    const fs::path good = fs::path(KEL_SHARED_DATA_DIR) / "dwg-drawings" / "2013" / "example_2013.dwg";
    KEL_NEED_SHARED(good);
    const std::string cut =
        DamagedCopy(good, Dir / "途中 cut.dwg", [](std::string& b) { b.resize(b.size() / 2); });
    const std::string failedRead = "[" + cut + "] の読み込みに失敗しました";
    {
        TDialogScript script;
        script.Then(AcceptDestination());
        std::string problem;
        EXPECT_EQ(OpenDraftonWindow({cut}, problem), nullptr);
        EXPECT_TRUE(script.Done());
        ASSERT_EQ(script.Reports.size(), 1u);
        EXPECT_EQ(script.Reports[0].rfind("ERROR:DWG: ", 0), 0u) << script.Reports[0];
        const std::string cause = script.Reports[0].substr(6, script.Reports[0].find('\n') - 6);
        EXPECT_EQ(problem.rfind(cause + "\r\n", 0), 0u) << problem;
        EXPECT_EQ(problem.find("原因不明のエラー"), std::string::npos) << problem;
        EXPECT_NE(problem.find(failedRead), std::string::npos) << problem;
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            ASSERT_EQ(script.Messages.size(), 1u) << ::testing::PrintToString(script.Messages);
            EXPECT_EQ(script.Messages[0], problem);
        }
        EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    }
    TKelAD00Form* form = OpenStartWindow();
    ASSERT_NE(form, nullptr);
    {
        TDialogScript script;
        script.Then(FileDialog(QStringLiteral("図面を開く"), [&](QFileDialog& d) { EnterName(d, cut); }));
        script.Then(AcceptDestination());
        MenuKeys(*form, Qt::Key_F, Qt::Key_O);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(form->Model().OpenProblem().rfind("DWG: ", 0), 0u) << form->Model().OpenProblem();
        EXPECT_EQ(FromAnsi(form->Model().CurFileName()), Start) << "the shown page stays";
    }
    // Bytes flipped through the file until a copy loses a page of its
    // objects, which the import reports.
    bool opened = false;
    for (size_t k = 1; k < 8 && !opened; ++k) {
        const std::string flipped =
            DamagedCopy(good, Dir / ("反転 flip" + std::to_string(k) + ".dwg"), [&](std::string& b) {
                const size_t at = b.size() * k / 8;
                for (size_t i = at; i < at + 3; ++i)
                    b[i] = char(b[i] ^ 0xA5);
            });
        const std::vector<std::string> reports = ImportThroughMenu(*form, flipped);
        ASSERT_EQ(reports.size(), 1u);
        if (reports[0].rfind("正常に読み込まれました", 0) != 0 ||
            reports[0].find("[OPEN]       壊れたページ") == std::string::npos)
            continue;
        opened = true;
        EXPECT_EQ(FromAnsi(form->Model().CurFileName()),
                  fs::path(flipped).replace_extension(".dov").string());
        EXPECT_FALSE(FigureKinds(form->Model().GetPlotCtl()).empty());
    }
    EXPECT_TRUE(opened) << "no damaged copy opened with a page left out";
}

namespace {

// The string of a text figure, plain or SXF.
std::string TextOf(const THeader* h) {
    if (h->nType == BREL_TEXT)
        return FromAnsi(std::string_view(
            static_cast<const TText*>(h->lpData)->lpStr ? static_cast<const TText*>(h->lpData)->lpStr : ""));
    const auto* t = static_cast<const TText_Struct*>(h->lpData);
    return FromAnsi(std::string_view(t->str, strnlen(t->str, sizeof t->str)));
}

} // namespace

// What a user does with a text, done on the plain text of the start drawing
// and on the SXF text the program's open makes of the same DXF file alike:
// a click selects it and a second click lets it go; 文字列編集 and a click on
// it opens the edit dialog, whose new string the text takes (Ctrl+Z gives
// the old one back, Ctrl+Shift+Z the new one again) and the DXF output
// carries (read by ezdxf); 図形削除 removes it once selected (Ctrl+Z
// brings it back).
TEST_F(DraftonWindowTest, TextsOfEitherKindAreSelectedEditedAndDeleted) {
    for (const bool sxf : {false, true}) {
        SCOPED_TRACE(sxf ? "SXF text" : "plain text");
        TKelAD00Form* form = OpenTextWindow(sxf, "文字 texts.dxf");
        ASSERT_NE(form, nullptr);
        TEditWindow& m = form->Model();
        THeader* text = nullptr;
        for (TBlock* b = m.GetPlotCtl()->lpTopBlock; b && !text; b = b->lpNext)
            for (THeader* h = b->lpTop; h && !text; h = h->lpNext)
                if (h->nType == (sxf ? BREL_SXFTEXT : BREL_TEXT))
                    text = h;
        ASSERT_NE(text, nullptr);
        const std::string before = TextOf(text);
        double X = 0, Y = 0;
        ASSERT_TRUE(TextPlace(text, X, Y));
        const double height = sxf ? static_cast<TText_Struct*>(text->lpData)->height
                                  : static_cast<TText*>(text->lpData)->dHeight;
        double px = 0, py = 0;
        m.ConvAxis1(X + height / 2, Y + height / 2, px, py);
        int32_t sx = 0, sy = 0;
        m.View().ScrollOffset(sx, sy);
        const QPoint on(int(std::lround(px - sx)), int(std::lround(py - sy)));
        auto click = [&] {
            QTest::mouseMove(form->PaintBox, on);
            QTest::mouseClick(form->PaintBox, Qt::LeftButton, {}, on);
            QTest::qWait(50);
        };

        // Selected by a click, let go by another.
        click();
        ASSERT_EQ(m.SelectList().Count(), 1);
        EXPECT_EQ(m.SelectList().Headers(0), text);
        click();
        EXPECT_EQ(m.SelectList().Count(), 0);

        // 文字列編集: the dialog with the text's string, a new one confirmed.
        std::string shown;
        {
            TDialogScript script;
            script.Then({[](QWidget* w) { return w->windowTitle() == QStringLiteral("文字列編集"); },
                         [&](QWidget* w) {
                             auto* edit = w->findChild<QLineEdit*>(QStringLiteral("edtText"));
                             QPushButton* ok = nullptr;
                             for (QPushButton* b : w->findChildren<QPushButton*>())
                                 if (b->text() == QStringLiteral("OK"))
                                     ok = b;
                             if (!edit || !ok) {
                                 ADD_FAILURE() << "the dialog lacks its text or its OK button";
                                 static_cast<QDialog*>(w)->reject();
                                 return;
                             }
                             shown = edit->text().toStdString();
                             edit->setText(QStringLiteral("編集後 No.2"));
                             QTest::mouseClick(ok, Qt::LeftButton);
                         }});
            form->Button("sbnEditText")->click();
            click();
            EXPECT_TRUE(WaitFor([&] { return script.Done(); }));
        }
        // The window active again once the dialog is gone.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        EXPECT_EQ(shown, before);
        EXPECT_EQ(TextOf(text), "編集後 No.2");
        QTest::keyClick(form, Qt::Key_Escape);
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QTest::qWait(50);
        EXPECT_EQ(TextOf(text), before);
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(50);
        EXPECT_EQ(TextOf(text), "編集後 No.2");
        const std::string dxf =
            (Dir / (std::string("編集後 edited ") + (sxf ? "sxf" : "plain") + ".dxf")).string();
        ExportThroughMenu(*form, QStringLiteral("AutoCAD DXFファイル (*.dxf)"), dxf);
        EXPECT_NE(ReadDxf(dxf).find("TEXT BORDER 編集後 No.2"), std::string::npos) << ReadDxf(dxf);

        // Selected by a click and removed with 図形削除 (the program's way: it
        // has no 文字列削除); Ctrl+Z: back.
        click();
        ASSERT_EQ(m.SelectList().Count(), 1);
        EXPECT_EQ(m.SelectList().Headers(0), text);
        QToolButton* remove = form->Button("sbnDelete");
        ASSERT_NE(remove, nullptr);
        ASSERT_TRUE(remove->isVisible() && remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_FALSE(text->bPlot);
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QTest::qWait(50);
        EXPECT_TRUE(text->bPlot);
        delete form;
    }
}
