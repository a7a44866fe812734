#pragma once
// The page dialog of the PDF import: a thumbnail of every page in one of
// three preview sizes, the resolution (the page image's own or a number)
// and the reduction to 256 colours, with its settings in section "PDF";
// and the Qt user interface of the import (password box, messages).
#include "engine/dxfimport/PdfImport.h"
#include "platform/sys/KelExport.h"

#include <QDialog>
#include <QImage>

#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace kel {

// One page's thumbnail and the resolution of its image (0 or less: none).
class TThumbnailItem {
public:
    TThumbnailItem(IDwgate& gate, TPdfBitmap APdfBmp, int32_t AImageDpi);
    void UpdatePdfBmp(IDwgate& gate, TPdfBitmap APdfBmp);
    // The thumbnail centred on a white bitmap, its rectangle framed in black.
    void DrawCenter(QImage& ABmp) const;
    const QImage& Image() const noexcept { return FImage; }
    int32_t ImageDpi() const noexcept { return FImageDpi; }

private:
    QImage FImage; // 24 bits
    int32_t FImageDpi = 0;
};

class TPdfIn00Form final : public QDialog {
public:
    TPdfIn00Form(QWidget* owner, IDwgate& gate, TPdfDoc doc);
    ~TPdfIn00Form() override;

    void PdfPreview(bool UpdateListView);
    int32_t PageIndex() const;
    int32_t ImportDpi() const;
    bool QuantColor() const;
    int32_t DpiMode() const;
    void SetDpiMode(int32_t v);
    void UpdateThumbnailButton();
    void UpdateThumbnailSize(QToolButton* button);
    int32_t ThumbnailSize() const noexcept { return FThumbnailSize; }

    QListWidget* lsvPages = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* btnNorm = nullptr;
    QToolButton* btnLarge = nullptr;
    QToolButton* btnOversize = nullptr;
    QGroupBox* rgpDpi = nullptr;
    QRadioButton* rbImageDpi = nullptr;
    QRadioButton* rbGivenDpi = nullptr;
    QWidget* pnlDpi = nullptr;
    QSpinBox* edtDpi = nullptr;
    QCheckBox* chkQuantColor = nullptr;
    const std::vector<std::unique_ptr<TThumbnailItem>>& ThumbnailList() const noexcept { return FThumbnails; }

protected:
    void done(int r) override;

private:
    void btnOkClick();
    void FormClose();

    IDwgate& FGate;
    TPdfDoc FDoc;
    int32_t FThumbnailSize = 128;
    std::vector<std::pair<QToolButton*, int32_t>> FButtons;
    std::vector<std::unique_ptr<TThumbnailItem>> FThumbnails;
    QButtonGroup* FSizeGroup = nullptr;
    bool FClosed = false;
};

// The modal page dialog; true for OK with the choice filled.
bool SelectPdfPage(QWidget* owner, IDwgate& gate, TPdfDoc doc, TPdfPageChoice& choice);

// The import's user interface on Qt: masked password box "パスワード入力",
// the page dialog, error and overwrite message dialogs.
TPdfImportUi QtPdfImportUi(QWidget* owner, int helpContext = 8500);

} // namespace kel

extern "C" {
// The page of a PDF file chosen in the dialog into a drawing file. Names
// are zero-terminated UTF-16. OutFileName receives the name of the file
// written, zero-terminated, in a buffer of OutFileNameSize char16_t; when
// the buffer is missing or too small for the name and its terminator,
// nothing is written and the result is false (decided before the drawing
// is written). True when a drawing was written.
KEL_EXPORT bool brelPdfIn(const char16_t* PdfFileName, const char16_t* DovFileName, char16_t* OutFileName,
                          std::int32_t OutFileNameSize);
}
