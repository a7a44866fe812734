#pragma once
// The small input forms of the edit window on Qt Widgets: "文字作成" (a new
// text), "文字列入力" for a route dimension's two texts and for a parallel
// dimension's texts, height and colour, and "文字サイズの一括変更" with its
// live preview. RegisterToolForms puts them into the edit window's dialog
// table.
#include "engine/drawing/BrelInterface.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kel {

// The colour panel of the forms: the colour of the number, or the text for
// the layer colour (256).
void ShowColorNo(QLabel* panel, int32_t colorNo, const QString& layerText);

class TLuInputTextForm : public QDialog {
public:
    explicit TLuInputTextForm(QWidget* owner = nullptr);
    ~TLuInputTextForm() override;
    void SetLayers(const TNamedNumbers& layers);
    int32_t LayerNo() const;
    void SetLayerNo(int32_t no);
    int32_t ColorNo() const noexcept { return FColorNo; }
    void SetColorNo(int32_t no);
    void accept() override;
    // The warning of an empty text (a message box by default).
    std::function<void(const QString&)> Warn;

    QLineEdit* Edit1 = nullptr;
    QLabel* pnlColor = nullptr;
    QPushButton* btnRefColor = nullptr;
    QDoubleSpinBox* edtHeight = nullptr;
    QSpinBox* edtAngle = nullptr;
    QComboBox* cbxLayer = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TNamedNumbers FLayers;
    int32_t FColorNo = 0;
};

class TKelAD90Form : public QDialog {
public:
    explicit TKelAD90Form(QWidget* owner = nullptr);
    void SetTopString(const std::string& s);
    void SetBottomString(const std::string& s);
    std::string TopString() const;
    std::string BottomString() const;

    QLineEdit* edtTop1 = nullptr;
    QLineEdit* edtTop2 = nullptr;
    QLineEdit* edtBottom1 = nullptr;
    QLineEdit* edtBottom2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TKelAD91Form : public QDialog {
public:
    explicit TKelAD91Form(QWidget* owner = nullptr);
    int32_t ColorNo() const noexcept { return FCurColorNo; }
    void SetColorNo(int32_t no);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QDoubleSpinBox* edtHeight = nullptr;
    QLabel* pnlColor = nullptr;
    QPushButton* btnRefColor = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int32_t FCurColorNo = 0;
};

class TInputFactForm : public QDialog {
public:
    explicit TInputFactForm(QWidget* owner = nullptr);
    bool FontPreview() const;
    void SetFontPreview(bool on);
    // Sets the plotting's text-size factor for the preview and redraws
    // when it changed.
    void DrawPreview();
    void done(int r) override;
    std::function<void()> FOnDrawPreview;

    QDoubleSpinBox* edtFact = nullptr;
    QCheckBox* chkPreview = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The factor dialog run modally: true on OK with factor = percent / 100,
// else false with factor 0; the text-size factor is 1 again afterwards.
bool ShowInputFactForm(QWidget* parent, double& factor, const std::function<void()>& onDrawPreview,
                       int32_t helpContext);

// A colour-number chooser of the forms' "..." buttons (the SXF colour
// dialog when its module is there): true when a new number was chosen.
using TColorChooser = std::function<bool(QWidget* owner, int32_t& colorNo, bool offerLayerColor)>;
TColorChooser& ToolFormsColorChooser() noexcept;

// Fills the empty entries of the edit window's dialog table with these forms.
void RegisterToolForms();

} // namespace kel
