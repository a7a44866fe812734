// PDF files under 1 KB that declare enormous pages: a page of 14400 by
// 14400 points, pages a billion points long and one point high, images of
// 10^6 x 10^6 pixels on a small page. Opening,
// rendering the page at the import's resolutions and asking for the page
// image's resolution end within a second and the memory budget, the
// bitmap bounded by pixels rather than by the page's size.
#include "platform/dwgate/Dwgate.h"
#include "platform/sys/tests/BoundedRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kel {
namespace {

constexpr std::uint64_t kBudget = 256u << 20;

// A one-page PDF with a correct cross-reference table: the page's media
// box, content and resources; the objects given are numbered from 5 on.
std::string PagePdf(const std::string& box, const std::string& content, const std::string& resources = "",
                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents 4 0 R" +
            (resources.empty() ? std::string() : " /Resources << " + resources + " >>") + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    objs.insert(objs.end(), more.begin(), more.end());
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (size_t i = 0; i < objs.size(); ++i) {
        at.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t a : at) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", a);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// An image XObject of the given size entries, four bytes of gray pixels.
std::string Image(const std::string& size, const std::string& extra = "") {
    return "<< /Type /XObject /Subtype /Image " + size + extra +
           " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 4 >>\nstream\n" + std::string(4, '\0') +
           "\nendstream";
}

// A page of the box, and an image of the given size over 100 x 100 pt.
std::string Pdf(const std::string& box, const std::string& image = "") {
    if (image.empty())
        return PagePdf(box, "0 0 m 10 10 l S");
    return PagePdf(box, "q 100 0 0 100 0 0 cm /Im Do Q", "/XObject << /Im 5 0 R >>", {Image(image)});
}

// Opens the file, renders its page at dpi and asks for its image's
// resolution; true when a bitmap came out.
bool Render(const std::string& bytes, int dpi) {
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "pdf_declared_size";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "in.pdf").string();
    std::ofstream(file, std::ios::binary) << bytes;
    std::unique_ptr<IDwgate> g = NewSystemDwgate();
    TPdfDoc doc = 0;
    if (g->pdfCreateDoc(doc, file, std::nullopt) != kPdfOk)
        return false;
    bool made = false;
    if (g->pdfOpenPage(doc, 0) == kPdfOk) {
        (void)g->pdfGetPageImageDpi(doc);
        TPdfBitmap b = 0;
        if (g->pdfRenderBitmap_dpi(doc, b, dpi, 1) == kPdfOk) {
            made = g->pdfBitmap_GetWidth(b) > 0;
            g->pdfBitmap_Destroy(b);
        }
    }
    g->pdfFreeDoc(doc);
    return made;
}

TEST(DeclaredSize, PdfPagesDeclaringEnormousSizesStayWithinBudget) {
    const struct {
        const char* What;
        std::string File;
        int Dpi;
    } cases[] = {
        {"page of 14400 x 14400 pt at 1200 dpi", Pdf("0 0 14400 14400"), 1200},
        {"page of 14400 x 14400 pt at 300 dpi", Pdf("0 0 14400 14400"), 300},
        {"page of 10^9 x 1 pt at 300 dpi", Pdf("0 0 1000000000 1"), 300},
        {"page of 1 x 10^9 pt at 300 dpi", Pdf("0 0 1 1000000000"), 300},
        {"image of 1000 x 1000 pixels", Pdf("0 0 100 100", "/Width 1000 /Height 1000"), 72},
        {"image of 10^6 x 10^6 pixels", Pdf("0 0 100 100", "/Width 1000000 /Height 1000000"), 72},
        {"image of 10^9 x 1 pixels", Pdf("0 0 100 100", "/Width 1000000000 /Height 1"), 72},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_LT(c.File.size(), 1024u);
        const test::TBoundedResult r = test::RunBounded(
            index++, [&] { return Render(c.File, c.Dpi); }, kBudget);
        if (r.Skipped)
            continue;
        test::ExpectWithinBounds(r, kBudget, false);
    }
}

// The longest side asked is the bitmap's whatever the page's length: a
// thumbnail of 48 pixels of a page 20001 points long (and none high) or a
// billion points long is 48 pixels long (49 rounded up), not the 278 or
// more of 1 dpi.
TEST(DeclaredSize, PdfThumbnailsOfLongPagesHaveTheAskedSide) {
    const struct {
        const char* Box;
        int32_t W, H;
    } cases[] = {{"0 0 20001 0", 48, 1},
                 {"0 0 14400 14400", 48, 48},
                 {"0 0 1000000000 1", 48, 1},
                 {"0 0 1 1000000000", 1, 48},
                 {"0 0 200 100", 48, 24}};
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "pdf_thumbnails";
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        const std::string file = (dir / "in.pdf").string();
        std::ofstream(file, std::ios::binary) << Pdf(c.Box);
        std::unique_ptr<IDwgate> g = NewSystemDwgate();
        TPdfDoc doc = 0;
        ASSERT_EQ(g->pdfCreateDoc(doc, file, std::nullopt), kPdfOk);
        ASSERT_EQ(g->pdfOpenPage(doc, 0), kPdfOk);
        TPdfBitmap b = 0;
        ASSERT_EQ(g->pdfRenderBitmap_size(doc, b, 48, 1), kPdfOk);
        // Each side rounded up: at most one pixel over.
        EXPECT_GE(g->pdfBitmap_GetWidth(b), c.W);
        EXPECT_LE(g->pdfBitmap_GetWidth(b), c.W + 1);
        EXPECT_GE(g->pdfBitmap_GetHeight(b), c.H);
        EXPECT_LE(g->pdfBitmap_GetHeight(b), c.H + 1);
        g->pdfBitmap_Destroy(b);
        g->pdfFreeDoc(doc);
    }
}

// Images declaring more pixels than the renderer may go through, however
// they reach the page: directly, through a form, inline in the content,
// with a soft mask, or drawn twice. The page is refused without decoding
// them, and the image question answers from their declared width (10^6
// pixels over 100 pt: 720,000 dpi). Within the budget the page renders.
TEST(DeclaredSize, PdfPageImagesAreCountedFromTheirDeclarations) {
    const std::string huge = "/Width 1000000 /Height 1000000", draw = "q 100 0 0 100 0 0 cm /Im Do Q";
    const struct {
        const char* What;
        std::string File;
        int32_t Dpi, Code;
    } cases[] = {
        {"image", PagePdf("0 0 100 100", draw, "/XObject << /Im 5 0 R >>", {Image(huge)}), 720000,
         kPdfUnknown},
        {"image in a form",
         PagePdf(
             "0 0 100 100", "/Fm Do", "/XObject << /Fm 5 0 R >>",
             {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im 6 0 R >> >>"
              " /Length " +
                  std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream",
              Image(huge)}),
         720000, kPdfUnknown},
        {"inline image",
         PagePdf("0 0 100 100", "q 100 0 0 100 0 0 cm BI /W 1000000 /H 1000000 /CS /G /BPC 8 ID " +
                                    std::string(4, '\0') + " EI Q"),
         720000, kPdfUnknown},
        {"soft-masked image of 30000 x 20000 pixels",
         PagePdf("0 0 100 100", draw, "/XObject << /Im 5 0 R >>",
                 {Image("/Width 30000 /Height 20000", " /SMask 6 0 R"), Image("/Width 30000 /Height 20000")}),
         21600, kPdfUnknown},
        {"image of 30000 x 20000 pixels drawn twice",
         PagePdf("0 0 100 100", draw + " " + draw, "/XObject << /Im 5 0 R >>",
                 {Image("/Width 30000 /Height 20000")}),
         21600, kPdfUnknown},
        {"image of 1000 x 1000 pixels", Pdf("0 0 100 100", "/Width 1000 /Height 1000"), 720, kPdfOk},
    };
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "pdf_declared_images";
    std::filesystem::create_directories(dir);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_LT(c.File.size(), 1024u);
        const std::string file = (dir / (std::to_string(index) + ".pdf")).string();
        std::ofstream(file, std::ios::binary) << c.File;
        int32_t dpi = -1, code = -1;
        auto read = [&] {
            std::unique_ptr<IDwgate> g = NewSystemDwgate();
            TPdfDoc doc = 0;
            if (g->pdfCreateDoc(doc, file, std::nullopt) != kPdfOk || g->pdfOpenPage(doc, 0) != kPdfOk)
                return false;
            dpi = g->pdfGetPageImageDpi(doc);
            TPdfBitmap b = 0;
            code = g->pdfRenderBitmap_dpi(doc, b, 72, 1);
            if (code == kPdfOk)
                g->pdfBitmap_Destroy(b);
            g->pdfFreeDoc(doc);
            return true;
        };
        const test::TBoundedResult r = test::RunBounded(index++, read, kBudget);
        if (r.Skipped)
            continue;
        test::ExpectWithinBounds(r, kBudget, false);
        // Within bounds: the answers, read again in this process.
        if (!r.Finished || r.OverBudget || r.Seconds >= 1.0)
            continue;
        ASSERT_TRUE(read());
        EXPECT_EQ(dpi, c.Dpi);
        EXPECT_EQ(code, c.Code);
    }
}

} // namespace
} // namespace kel
