// PDF import over a scripted Dwgate: the password loop and its prompts,
// error texts, page names, the overwrite question, the page image.
#include "engine/dxfimport/PdfImport.h"

#include "FakeDwgate.h"
#include "engine/dov/DovFile.h"
#include "engine/raster/KelDib.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace kel {
namespace {

namespace fs = std::filesystem;
using dwgtest::TFakeDwgate;
using dwgtest::TFakePdf;

struct TDir {
    fs::path P = fs::temp_directory_path() / ("kel_pdfimport_" + std::to_string(::getpid()));
    TDir() { fs::create_directories(P); }
    ~TDir() {
        std::error_code ec;
        fs::remove_all(P, ec);
    }
    std::string operator/(const std::string& n) const { return (P / n).string(); }
};

// A user: types the passwords in turn, picks a page, answers overwrite.
struct TUser {
    std::vector<std::optional<std::string>> Typed;
    std::vector<std::string> Prompts, Errors, Questions;
    TPdfPageChoice Choice{0, 72, false};
    bool PickOk = true, Overwrite = true;
    int Picks = 0;
    TPdfImportUi Ui() {
        TPdfImportUi ui;
        ui.AskPassword = [this](const std::string& p) -> std::optional<std::string> {
            Prompts.push_back(p);
            if (Prompts.size() > Typed.size())
                return std::nullopt;
            return Typed[Prompts.size() - 1];
        };
        ui.SelectPage = [this](IDwgate&, TPdfDoc, TPdfPageChoice& c) {
            ++Picks;
            c = Choice;
            return PickOk;
        };
        ui.Error = [this](const std::string& m) { Errors.push_back(m); };
        ui.AskOverwrite = [this](const std::string& q) {
            Questions.push_back(q);
            return Overwrite;
        };
        return ui;
    }
};

TEST(PdfImport, ErrorTexts) {
    const std::pair<int, const char*> cases[] = {{0, ""},
                                                 {2, "ファイルが開けませんでした"},
                                                 {3, "未対応のPDFファイル形式です"},
                                                 {4, "パスワードが間違っています"},
                                                 {5, "対応していないセキュリティスキームです"},
                                                 {6, "指定ページが見つかりません"},
                                                 {1, "未知のエラー"},
                                                 {99, "未知のエラー"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(PdfErrorText(code), text) << code;
}

TEST(PdfImport, OutputNames) {
    EXPECT_EQ(PdfOutputName("/a/B.dov", -1), "/a/B.dov");
    EXPECT_EQ(PdfOutputName("/a/B.dov", 0), "/a/B-p1.dov");
    EXPECT_EQ(PdfOutputName("/a/B.dov", 2), "/a/B-p3.dov");
    EXPECT_EQ(PdfOutputName("/a.x/B", 1), "/a.x/B-p2");
    EXPECT_EQ(PdfOutputName("/a/図面.DOV", 9), "/a/図面-p10.DOV");
}

TEST(PdfImport, PasswordLoopPrompts) {
    TFakeDwgate g;
    g.Files["/p.pdf"] = TFakePdf{kPdfOk, std::string(ToAnsi("合言葉").bytes()), {{10, 5}}, {}};
    struct TCase {
        std::vector<std::optional<std::string>> Typed;
        bool Ok;
        size_t Prompts;
    };
    const TCase cases[] = {
        {{std::string("合言葉")}, true, 1},
        {{std::string("x"), std::string("y"), std::string("合言葉")}, true, 3},
        {{std::string("x")}, false, 2}, // the second box is cancelled
        {{}, false, 1},
    };
    for (const TCase& c : cases) {
        TUser u;
        u.Typed = c.Typed;
        gdi::TBitmap dib;
        int32_t page = 7;
        EXPECT_EQ(PdfPageToDib(g, u.Ui(), "/p.pdf", dib, page), c.Ok);
        ASSERT_EQ(u.Prompts.size(), c.Prompts);
        EXPECT_EQ(u.Prompts[0], "PDFファイルは保護されています。\r\nパスワードを入力してください。");
        for (size_t i = 1; i < u.Prompts.size(); ++i)
            EXPECT_EQ(u.Prompts[i], "PDFファイルが開けませんでした。\r\nパスワードを再入力してください。");
        EXPECT_TRUE(u.Errors.empty()); // a cancel ends without a message
        EXPECT_EQ(page, -1);
        EXPECT_TRUE(g.Docs.empty());
        EXPECT_TRUE(g.Bitmaps.empty());
    }
}

TEST(PdfImport, OpenAndPageErrorsShowTheirTexts) {
    TFakeDwgate g;
    g.Files["/u.pdf"] = TFakePdf{kPdfUnknown, "", {{10, 5}}, {}};
    g.Files["/s.pdf"] = TFakePdf{kPdfSecurity, "", {{10, 5}}, {}};
    g.Files["/two.pdf"] = TFakePdf{kPdfOk, "", {{10, 5}, {5, 10}}, {}};
    struct TCase {
        const char* File;
        int Page;
        const char* Error;
    };
    const TCase cases[] = {
        {"/u.pdf", 0, "PDFファイルが開けませんでした。\r\n(未知のエラー)"},
        {"/s.pdf", 0, "PDFファイルが開けませんでした。\r\n(対応していないセキュリティスキームです)"},
        {"/none.pdf", 0, "PDFファイルが開けませんでした。\r\n(ファイルが開けませんでした)"},
        {"/two.pdf", 5, "指定ページが見つかりません"},
    };
    for (const TCase& c : cases) {
        TUser u;
        u.Choice.Page = c.Page;
        gdi::TBitmap dib;
        int32_t page = 0;
        EXPECT_FALSE(PdfPageToDib(g, u.Ui(), c.File, dib, page));
        ASSERT_EQ(u.Errors.size(), 1u);
        EXPECT_EQ(u.Errors[0], c.Error);
        EXPECT_TRUE(g.Docs.empty());
    }
    TUser u;
    u.PickOk = false;
    gdi::TBitmap dib;
    int32_t page = 0;
    EXPECT_FALSE(PdfPageToDib(g, u.Ui(), "/two.pdf", dib, page));
    EXPECT_TRUE(u.Errors.empty());
    EXPECT_TRUE(g.Docs.empty());
}

// The page's rows come over as blue, green, red; the padding of the rows
// and the alpha are dropped; the reduction gives an 8-bit image.
TEST(PdfImport, PageImageRenderedOnceAtTheChosenDpi) {
    TFakeDwgate g;
    g.Files["/one.pdf"] = TFakePdf{kPdfOk, "", {{36, 18}}, {}};
    TUser u;
    u.Choice = {0, 144, false};
    gdi::TBitmap dib;
    int32_t page = 0;
    ASSERT_TRUE(PdfPageToDib(g, u.Ui(), "/one.pdf", dib, page));
    EXPECT_EQ(page, -1); // one page
    EXPECT_EQ(g.Calls, std::vector<std::string>{"render 0 @144"});
    ASSERT_EQ(dib.Width(), 72);
    ASSERT_EQ(dib.Height(), 36);
    EXPECT_EQ(dib.BitCount(), 24);
    for (auto [x, y] : {std::pair{0, 0}, {71, 0}, {5, 35}, {71, 35}}) {
        const TRgbTriple c = GetPixel_RGBTriple24(dib, x, y);
        EXPECT_EQ(uint32_t(c.rgbtBlue) | uint32_t(c.rgbtGreen) << 8 | uint32_t(c.rgbtRed) << 16,
                  TFakeDwgate::PatternBgr(x, y))
            << x << "," << y;
    }
    u.Choice.Reduce = true;
    gdi::TBitmap reduced;
    ASSERT_TRUE(PdfPageToDib(g, u.Ui(), "/one.pdf", reduced, page));
    EXPECT_EQ(reduced.BitCount(), 8);
    EXPECT_EQ(reduced.Width(), 72);
    EXPECT_TRUE(g.Bitmaps.empty());
    EXPECT_TRUE(g.Docs.empty());
}

// The page lies on the drawing's sheet at its paper size (an A4 page of
// 595 x 842 points is 210 x 297 mm on the 1:1000 sheet), whichever
// resolution it was rendered at.
TEST(PdfImport, ThePageLiesPaperSizedOnTheSheet) {
    TDir dir;
    TFakeDwgate g;
    g.Files["/a4.pdf"] = TFakePdf{kPdfOk, "", {{595, 842}}, {}};
    for (const int dpi : {72, 150}) {
        SCOPED_TRACE(dpi);
        TUser u;
        u.Choice = {0, dpi, false};
        std::string out;
        fs::remove(dir / "a4.dov");
        ASSERT_TRUE(PdfToDrawing(g, u.Ui(), "/a4.pdf", dir / "a4.dov", out));
        TPlotCtl* plot = NewPlotCtl();
        ASSERT_TRUE(LoadDrawingFileChecked(out, plot, nullptr, TBrelReadSkipRec()));
        std::unique_ptr<TKelDibz> r;
        for (TBlock* b = plot->lpTopBlock; b && !r; b = b->lpNext)
            for (THeader* h = b->lpTop; h && !r; h = h->lpNext)
                if (h->nType == BREL_DIBDATA)
                    r = FigureDibz(h);
        DeletePlotCtl(plot);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->PosFlg());
        const int w = r->OrgDib().Width(), h = r->OrgDib().Height();
        EXPECT_EQ(w, 595 * dpi / 72);
        double n0 = 0, e0 = 0, n1 = 0, e1 = 0;
        r->OrgPixToXy(0, 0, n0, e0);
        r->OrgPixToXy(w - 1, h - 1, n1, e1);
        const double pitch = 25.4 / dpi;
        EXPECT_NEAR(e1 - e0 + pitch, 210, 1);
        EXPECT_NEAR(n0 - n1 + pitch, 297, 1);
    }
}

TEST(PdfImport, DrawingNamesAndTheOverwriteQuestion) {
    TDir dir;
    TFakeDwgate g;
    g.Files["/three.pdf"] = TFakePdf{kPdfOk, "", {{10, 5}, {10, 5}, {10, 5}}, {}};
    g.Files["/one.pdf"] = TFakePdf{kPdfOk, "", {{10, 5}}, {}};
    TUser u;
    std::string out;
    ASSERT_TRUE(PdfToDrawing(g, u.Ui(), "/three.pdf", dir / "B.dov", out));
    EXPECT_EQ(out, dir / "B-p1.dov");
    EXPECT_TRUE(fs::exists(out));
    EXPECT_TRUE(u.Questions.empty());
    // A second time: asked; No keeps the file as it was.
    const auto before = fs::last_write_time(out);
    u.Overwrite = false;
    out.clear();
    EXPECT_FALSE(PdfToDrawing(g, u.Ui(), "/three.pdf", dir / "B.dov", out));
    ASSERT_EQ(u.Questions.size(), 1u);
    EXPECT_EQ(u.Questions[0], "[" + dir / "B-p1.dov" + "] は既に存在します。\r\n上書きしますか？");
    EXPECT_EQ(fs::last_write_time(dir / "B-p1.dov"), before);
    EXPECT_TRUE(out.empty());
    // One page: the drawing name itself; it holds the page as one raster.
    u.Overwrite = true;
    ASSERT_TRUE(PdfToDrawing(g, u.Ui(), "/one.pdf", dir / "C.dov", out));
    EXPECT_EQ(out, dir / "C.dov");
    TPlotCtl* plot = NewPlotCtl();
    ASSERT_TRUE(LoadDrawingFileChecked(out, plot, nullptr, TBrelReadSkipRec()));
    int rasters = 0;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_DIBDATA) {
                ++rasters;
                auto r = FigureDibz(h);
                ASSERT_TRUE(r);
                EXPECT_EQ(r->OrgDib().Width(), 10);
                EXPECT_TRUE(r->PosFlg()) << "the page is placed on the sheet";
            }
    DeletePlotCtl(plot);
    EXPECT_EQ(rasters, 1);
    // A name the caller cannot take writes nothing.
    EXPECT_FALSE(
        PdfToDrawing(g, u.Ui(), "/three.pdf", dir / "D.dov", out, [](const std::string&) { return false; }));
    EXPECT_FALSE(fs::exists(dir / "D-p1.dov"));
}

} // namespace
} // namespace kel
