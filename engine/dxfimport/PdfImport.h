#pragma once
// PDF import: one page of a PDF file into a raster drawing. The document
// is opened through Dwgate (asking for a password while it is protected),
// the user picks the page, the resolution and the colour reduction, the
// page is rendered once and written by the raster drawing writer. The user
// interface comes in as callbacks so that the conversion runs the same
// under the Qt dialogs and under tests.
#include "platform/dwgate/Dwgate.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kel {

namespace gdi {
class TBitmap;
}

// The texts of Dwgate's PDF codes ("" for 0, "未知のエラー" for unknown codes).
std::string PdfErrorText(int32_t code);

struct TPdfPageChoice {
    int32_t Page = 0; // from 0
    int32_t Dpi = 150;
    bool Reduce = true; // 256 colours
};

struct TPdfImportUi {
    // The password box (prompt as shown, masked input): the typed text
    // (UTF-8), none when cancelled.
    std::function<std::optional<std::string>(const std::string& prompt)> AskPassword;
    // The page dialog over the open document: false when cancelled.
    std::function<bool(IDwgate& gate, TPdfDoc doc, TPdfPageChoice& choice)> SelectPage;
    std::function<void(const std::string& message)> Error;
    // Yes to overwrite the existing output file.
    std::function<bool(const std::string& question)> AskOverwrite;
};

inline constexpr const char* kPdfPasswordPrompt =
    "PDFファイルは保護されています。\r\nパスワードを入力してください。";
inline constexpr const char* kPdfPasswordAgainPrompt =
    "PDFファイルが開けませんでした。\r\nパスワードを再入力してください。";

// Opens, asks and renders: target receives the page (24 bits, or 8 bits
// of 256 colours by median cut when chosen). pageIndex is -1 for a PDF of
// one page, else the chosen page from 0; dpi, when given, receives the
// resolution the page was rendered at. False when cancelled or failed (the
// failure was shown through ui.Error).
bool PdfPageToDib(IDwgate& gate, const TPdfImportUi& ui, const std::string& pdfFile, gdi::TBitmap& target,
                  int32_t& pageIndex, int32_t* dpi = nullptr);

// The output name: the drawing name for -1, else "-p<n>" before its
// extension with n the page index + 1.
std::string PdfOutputName(const std::string& dovFile, int32_t pageIndex);

// The whole conversion: the page placed paper-sized on the raster
// drawing's sheet at the resolution it was rendered at; outName receives
// the file written. nameFits, when
// given, is asked with the output name before anything is written: false
// ends the conversion with false.
bool PdfToDrawing(IDwgate& gate, const TPdfImportUi& ui, const std::string& pdfFile,
                  const std::string& dovFile, std::string& outName,
                  const std::function<bool(const std::string&)>& nameFits = nullptr);

// Rows of blue-green-red-alpha into a 24-bit image of the same size.
void PdfBitmapToDib(IDwgate& gate, TPdfBitmap bitmap, gdi::TBitmap& dib);

} // namespace kel
