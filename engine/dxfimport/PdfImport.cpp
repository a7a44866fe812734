#include "engine/dxfimport/PdfImport.h"

#include "engine/dxfimport/ImportLog.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/KelDib.h"
#include "engine/raster/KelDibMedianCut.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <filesystem>

namespace kel {

std::string PdfErrorText(int32_t code) {
    switch (code) {
    case kPdfOk:
        return {};
    case kPdfCannotOpen:
        return "ファイルが開けませんでした";
    case kPdfNotPdf:
        return "未対応のPDFファイル形式です";
    case kPdfPassword:
        return "パスワードが間違っています";
    case kPdfSecurity:
        return "対応していないセキュリティスキームです";
    case kPdfPage:
        return "指定ページが見つかりません";
    default:
        return "未知のエラー";
    }
}

void PdfBitmapToDib(IDwgate& gate, TPdfBitmap bitmap, gdi::TBitmap& dib) {
    const int32_t w = gate.pdfBitmap_GetWidth(bitmap), h = gate.pdfBitmap_GetHeight(bitmap);
    const int32_t stride = gate.pdfBitmap_GetStride(bitmap);
    const std::uint8_t* buf = gate.pdfBitmap_GetBuffer(bitmap);
    if (w <= 0 || h <= 0 || !buf || stride < 4 * int64_t(w))
        throw EKelError("PDFページの画像を作成できませんでした");
    CreateDIB(dib, w, h, 24, false);
    for (int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = buf + int64_t(y) * stride;
        std::uint8_t* d = dib.ScanLine(y);
        for (int32_t x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

namespace {

// Frees the document on every way out.
struct TDocGuard {
    IDwgate& Gate;
    TPdfDoc Doc = 0;
    ~TDocGuard() {
        if (Doc)
            Gate.pdfFreeDoc(Doc);
    }
};

struct TBitmapGuard {
    IDwgate& Gate;
    TPdfBitmap Bitmap = 0;
    ~TBitmapGuard() {
        if (Bitmap)
            Gate.pdfBitmap_Destroy(Bitmap);
    }
};

void ShowError(const TPdfImportUi& ui, const std::string& text) {
    ImportDebugLog(text);
    if (ui.Error)
        ui.Error(text);
}

} // namespace

bool PdfPageToDib(IDwgate& gate, const TPdfImportUi& ui, const std::string& pdfFile, gdi::TBitmap& target,
                  int32_t& pageIndex, int32_t* dpi) {
    pageIndex = -1;
    TDocGuard doc{gate};
    std::string prompt = kPdfPasswordPrompt;
    int32_t code = gate.pdfCreateDoc(doc.Doc, pdfFile, std::nullopt);
    while (code == kPdfPassword) {
        if (!ui.AskPassword)
            return false;
        const std::optional<std::string> typed = ui.AskPassword(prompt);
        if (!typed)
            return false;
        prompt = kPdfPasswordAgainPrompt;
        code = gate.pdfCreateDoc(doc.Doc, pdfFile, std::string(ToAnsi(*typed).bytes()));
    }
    if (code != kPdfOk) {
        doc.Doc = 0; // nothing was opened
        ShowError(ui, "PDFファイルが開けませんでした。\r\n(" + PdfErrorText(code) + ")");
        return false;
    }
    TPdfPageChoice choice;
    if (!ui.SelectPage || !ui.SelectPage(gate, doc.Doc, choice))
        return false;
    code = gate.pdfOpenPage(doc.Doc, choice.Page);
    if (code != kPdfOk) {
        ShowError(ui, PdfErrorText(code));
        return false;
    }
    pageIndex = gate.pdfGetPageCount(doc.Doc) >= 2 ? choice.Page : -1;
    gdi::TBitmap page;
    {
        TBitmapGuard bmp{gate};
        code = gate.pdfRenderBitmap_dpi(doc.Doc, bmp.Bitmap, choice.Dpi, 1);
        if (code != kPdfOk || !bmp.Bitmap) {
            ShowError(ui, PdfErrorText(code == kPdfOk ? kPdfUnknown : code));
            return false;
        }
        PdfBitmapToDib(gate, bmp.Bitmap, page);
    }
    if (choice.Reduce)
        QuantizeMedianCut(target, page, 8);
    else
        target = std::move(page);
    if (dpi)
        *dpi = choice.Dpi;
    return true;
}

std::string PdfOutputName(const std::string& dovFile, int32_t pageIndex) {
    if (pageIndex == -1)
        return dovFile;
    std::filesystem::path p(dovFile);
    const std::string ext = p.extension().string();
    p.replace_extension();
    return p.string() + "-p" + std::to_string(pageIndex + 1) + ext;
}

bool PdfToDrawing(IDwgate& gate, const TPdfImportUi& ui, const std::string& pdfFile,
                  const std::string& dovFile, std::string& outName,
                  const std::function<bool(const std::string&)>& nameFits) {
    gdi::TBitmap image;
    int32_t pageIndex = -1, dpi = 0;
    if (!PdfPageToDib(gate, ui, pdfFile, image, pageIndex, &dpi))
        return false;
    const std::string out = PdfOutputName(dovFile, pageIndex);
    if (nameFits && !nameFits(out))
        return false;
    std::error_code ec;
    if (std::filesystem::exists(out, ec)) {
        if (!ui.AskOverwrite || !ui.AskOverwrite("[" + out + "] は既に存在します。\r\n上書きしますか？"))
            return false;
    }
    WritePageDrawing(image, dpi, out, "");
    outName = out;
    return true;
}

} // namespace kel
