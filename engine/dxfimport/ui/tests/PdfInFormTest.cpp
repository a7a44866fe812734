// The PDF page dialog driven on the real form over a scripted Dwgate:
// captions, preview sizes and their buttons, the resolution rule, OK
// without a page, double clicks, the settings of section "PDF", and the
// output buffer of brelPdfIn.
#include "engine/dxfimport/ui/PdfInForm.h"

#include "../../tests/FakeDwgate.h"
#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <filesystem>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dwgtest::TFakeDwgate;
using dwgtest::TFakePdf;

// Widgets need a QApplication, so the first call makes one and later calls return early. argc and
// argv are static because Qt keeps references to them, and the application is never deleted, so it
// outlives the tests' forms.
void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_pdfin_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Stands in for message boxes: each request is recorded in Shown and answered at once with Answer,
// so no test waits on a user.
struct TDialogs : IMessageDialogs {
    std::vector<std::string> Shown;
    int Answer = mrOk;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r.Msg);
        return Answer;
    }
};

// Each test starts with a two-page document open in the gate, its own message recorder and known
// settings. The gate and document are passed to the forms, so a form must be gone before TearDown
// frees the document.
struct PdfInForm : ::testing::Test {
    TFakeDwgate gate;
    TPdfDoc doc = 0;
    TDialogs dialogs;
    IMessageDialogs* before = nullptr;
    void SetUp() override {
        EnsureApp();
        before = SetMessageDialogs(&dialogs);
        // The page sizes are one landscape and one portrait; the last list is the image resolution
        // of each page. Page 1 has 40 dpi, and the 0 of page 2 stands for a page without an image.
        gate.Files["/two.pdf"] = TFakePdf{kPdfOk, "", {{144, 72}, {72, 144}}, {40, 0}};
        ASSERT_EQ(gate.pdfCreateDoc(doc, "/two.pdf", std::nullopt), kPdfOk);
        Settings(128, 0, 150, true);
    }
    void TearDown() override {
        gate.pdfFreeDoc(doc);
        // The recorder dies with the fixture, so the previous handler has to be back in place
        // before that.
        SetMessageDialogs(before);
    }
    // The form takes its settings when it is constructed, so a call counts only for forms made
    // after it. Flush stores the values before such a form reads them.
    static void Settings(int size, int mode, int dpi, bool quant) {
        TFormStateSection s("PDF");
        s.WriteInteger("PDF_THUMBNAIL_SIZE", size);
        s.WriteInteger("PDF_DPI_MODE", mode);
        s.WriteInteger("PDF_IMPORT_DPI", dpi);
        s.WriteBool("PDF_QUANTCOLOR", quant);
        s.Flush();
    }
};

TEST_F(PdfInForm, CaptionsAndPreviewSizes) {
    Settings(200, 0, 150, true);
    TPdfIn00Form form(nullptr, gate, doc);
    // 200 is no size of a button: the first at least as large, "大".
    EXPECT_TRUE(form.btnLarge->isChecked());
    EXPECT_FALSE(form.btnOversize->isChecked());
    form.PdfPreview(true);
    // The stored 200 is kept for the thumbnails even though the pressed button stands for 256.
    // Pages count from 0 here and from 1 in the captions.
    EXPECT_EQ(gate.Calls, (std::vector<std::string>{"thumb 0 200", "thumb 1 200"}));
    ASSERT_EQ(form.lsvPages->count(), 2);
    EXPECT_EQ(form.lsvPages->item(0)->text().toStdString(), "1ページ - 40[dpi]");
    EXPECT_EQ(form.lsvPages->item(1)->text().toStdString(), "2ページ - 画像なし");
    EXPECT_EQ(form.PageIndex(), 0);                        // the first page selected
    EXPECT_EQ(form.lsvPages->iconSize(), QSize(200, 200)); // 200 x 100 and 100 x 200
    EXPECT_TRUE(gate.Bitmaps.empty());
    // "特大": thumbnails again at 512, the same list items.
    QListWidgetItem* first = form.lsvPages->item(0);
    // Cleared so that the next comparison sees only the requests caused by the click.
    gate.Calls.clear();
    QTest::mouseClick(form.btnOversize, Qt::LeftButton);
    EXPECT_EQ(form.ThumbnailSize(), 512);
    EXPECT_EQ(gate.Calls, (std::vector<std::string>{"thumb 0 512", "thumb 1 512"}));
    EXPECT_EQ(form.lsvPages->item(0), first);
    EXPECT_EQ(form.lsvPages->iconSize(), QSize(512, 512));
}

TEST_F(PdfInForm, ThumbnailButtonOfEachSetting) {
    // Pairs of stored size and expected button index, with values on both sides of a limit: 128
    // still fits the first button, 129 needs the second. 4000 exceeds every button and falls to
    // the last.
    const std::pair<int, int> cases[] = {{50, 0},  {128, 0}, {129, 1}, {256, 1},
                                         {300, 2}, {512, 2}, {4000, 2}};
    for (const auto& [size, button] : cases) {
        Settings(size, 0, 150, true);
        TPdfIn00Form form(nullptr, gate, doc);
        QToolButton* buttons[] = {form.btnNorm, form.btnLarge, form.btnOversize};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), i == button) << size;
        EXPECT_TRUE(gate.Calls.empty()); // pressing it ran no preview
    }
}

// In mode 0 the selected page's image decides, and the number in edtDpi is used only when there is
// no image. In mode 1 the number decides alone.
TEST_F(PdfInForm, ResolutionOfThePageImageElseTheNumber) {
    Settings(128, 0, 150, true);
    TPdfIn00Form form(nullptr, gate, doc);
    form.PdfPreview(true);
    EXPECT_EQ(form.DpiMode(), 0);
    EXPECT_EQ(form.ImportDpi(), 40);
    form.lsvPages->setCurrentRow(1);
    EXPECT_EQ(form.ImportDpi(), 150); // no image on page 2
    // Back on the page with the 40 dpi image, so the 150 below can come only from the change of
    // mode.
    form.lsvPages->setCurrentRow(0);
    form.SetDpiMode(1);
    EXPECT_EQ(form.ImportDpi(), 150);
    form.edtDpi->setValue(300);
    EXPECT_EQ(form.ImportDpi(), 300);
}

TEST_F(PdfInForm, OkNeedsAPageAndClosingSavesTheSettings) {
    TPdfIn00Form form(nullptr, gate, doc);
    form.PdfPreview(true);
    form.show();
    // The preview has selected the first page, so the selection must be removed to reach the case
    // without a page.
    form.lsvPages->clearSelection();
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialogs.Shown, std::vector<std::string>{"変換ページを選択して下さい"});
    EXPECT_TRUE(form.isVisible());
    form.lsvPages->setCurrentRow(1);
    form.SetDpiMode(1);
    form.edtDpi->setValue(222);
    form.chkQuantColor->setChecked(false);
    QTest::mouseClick(form.btnLarge, Qt::LeftButton);
    QTest::mouseClick(form.btnOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PageIndex(), 1);
    // The defaults passed to the reads differ from the expected values, so a key that was not
    // saved fails the test.
    TFormStateSection s("PDF");
    EXPECT_EQ(s.ReadInteger("PDF_THUMBNAIL_SIZE", 0), 256);
    EXPECT_EQ(s.ReadInteger("PDF_DPI_MODE", 0), 1);
    EXPECT_EQ(s.ReadInteger("PDF_IMPORT_DPI", 0), 222);
    EXPECT_FALSE(s.ReadBool("PDF_QUANTCOLOR", true));
}

TEST_F(PdfInForm, DoubleClickOnAPageIsOk) {
    TPdfIn00Form form(nullptr, gate, doc);
    form.PdfPreview(true);
    form.show();
    // The item's rectangle and the mouse events need a laid-out, shown list.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The second page is clicked because the preview already selects the first; PageIndex 1 then
    // proves that the click chose the page.
    const QRect r = form.lsvPages->visualItemRect(form.lsvPages->item(1));
    ASSERT_TRUE(r.isValid());
    // A double click: press and release, then the second press as a double click.
    QTest::mouseClick(form.lsvPages->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(form.lsvPages->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PageIndex(), 1);
}

// Presses OK on the page dialog once it is shown.
void PressOkWhenShown() {
    // The dialog blocks its caller, so the press is queued beforehand and runs from the dialog's
    // own event loop. Call this right before the call that opens the dialog.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TPdfIn00Form*>(w); f && f->isVisible()) {
                f->btnOk->click();
                return;
            }
        // No visible dialog yet: queue another look for the next turn of the event loop.
        PressOkWhenShown();
    });
}

TEST_F(PdfInForm, BrelPdfInOutputBuffer) {
    // The process id keeps test runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("kel_pdfin_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gate.Files["/one.pdf"] = TFakePdf{kPdfOk, "", {{20, 10}}, {}};
    // brelPdfIn takes no gate argument and works with the one set here; it is unset below before
    // the fixture's gate is destroyed.
    SetDwgate(&gate);
    const std::u16string dov = (dir / "頁.dov").u16string();
    // Four units cannot hold the path. The x filling shows whether a refused call wrote to the
    // buffer, and no drawing may be left behind either.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    PressOkWhenShown();
    EXPECT_FALSE(brelPdfIn(u"/one.pdf", dov.c_str(), small, 4));
    EXPECT_EQ(small[0], u'x');
    EXPECT_FALSE(fs::exists(dir / "頁.dov"));
    // The smallest buffer that is enough: the path plus its terminating zero, counted in char16_t
    // units. With x in every place, the comparison below holds only if the terminator is written.
    std::vector<char16_t> buf(dov.size() + 1, u'x');
    PressOkWhenShown();
    EXPECT_TRUE(brelPdfIn(u"/one.pdf", dov.c_str(), buf.data(), int32_t(buf.size())));
    EXPECT_EQ(std::u16string(buf.data()), dov);
    EXPECT_TRUE(fs::exists(dir / "頁.dov"));
    SetDwgate(nullptr);
    fs::remove_all(dir);
}

} // namespace
} // namespace kel
