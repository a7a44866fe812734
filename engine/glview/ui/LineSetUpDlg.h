#pragma once
// "線種設定ダイアログ": the modal dialog in which drawing tools pick the
// line kind and the colour number of their lines ("画層に従う" offered
// where the caller wants it), with the preview routines of line styles.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/drawing/EditRecords.h"
#include "platform/sys/AnsiString.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QImage;
class QRect;

namespace kel {

class TLineSetUpDlg : public QDialog {
public:
    explicit TLineSetUpDlg(QWidget* Parent = nullptr);

    // Title, page (mode 0 and 2 the eight-colour page, others the fifteen),
    // line kind, colour and the parts shown by nFlg.
    void InitDialog(int nMode, int nFlg, int nStyle, int nColor, const std::string& Title);
    // The choice (also after cancelling): by layer when its box is shown and
    // checked, else the checked line button's code and the colour item's
    // number.
    TLineStyle GetLineStyle() const;
    int Mode() const noexcept { return FMode; }
    void SetMode(int AMode);
    void UpdateDisp();

    // Asks for a colour number (the colour-number dialog); true when it was
    // confirmed with another number. Replaceable for tests.
    static std::function<bool(std::int32_t& AColorNo, bool AByLayer, QWidget* AOwner)>& ColorNoDialog();

    QLabel* pnlTitle = nullptr;
    QGroupBox* grpStyle = nullptr;
    QRadioButton* Line[5] = {}; // 実線, 破線, 点線, 一点鎖線, 二点鎖線
    QStackedWidget* Notebook1 = nullptr;
    QGroupBox* rgpColor = nullptr;   // page "C8"
    QGroupBox* rgpColor16 = nullptr; // page "C16"
    QButtonGroup* rgpColorItems = nullptr;
    QButtonGroup* rgpColor16Items = nullptr;
    QSpinBox* edtColorNo = nullptr;
    QPushButton* btnRefColor = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // ｷｬﾝｾﾙ
    QCheckBox* cbxByLayer_Line = nullptr;
    QCheckBox* cbxByLayer_Color = nullptr;

    // The colour radio group in use and its selected item (-1 when none).
    QButtonGroup* lpGrp() const;
    int SelectedColorItem() const;
    void SelectColorItem(int AItem);

private:
    void ColorChanged();
    void RefColorClick();
    int FMode = 1;
};

bool ShowLineSetUpDlgEx(int nMode, int nFlg, int nStyle, int nColor, const AnsiString& Title,
                        TLineStyle& Style, QWidget* ParentWnd);
bool ShowLineSetUpDlg(int nFlg, int nStyle, int nColor, const AnsiString& Title, TLineStyle& Style,
                      QWidget* ParentWnd);
bool ShowLineSetUpDlgW(int nFlg, int nStyle, int nColor, const std::u16string& Title, TLineStyle& Style,
                       QWidget* ParentWnd);

// Nothing for style or colour 256. Otherwise white brush, with Frame a
// rectangle one pixel outside R in the painter's pen, then two horizontal
// lines of the style in the colour across R at its middle.
void DrawLineStyleSample(QPainter& Canvas, const QRect& R, const TLineStyle& Style, bool Frame);
void DrawLineStyleOnImage(QImage& Image, const TLineStyle& Style);
void DrawByLayerOnImage(QImage& Image);
void DrawHatchOnImage(QImage& Image);

} // namespace kel
