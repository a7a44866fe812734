/*
 * Shows the distance between two measured points in a small tool window and lets the user choose
 * which part of it is displayed. The tool hands both points and the view angle to SetData; they
 * are kept, so a change of mode or decimals only recomputes the text in DispData without a new
 * pick. The mode lives in the tool manager, and the decimals come from the Decimals callback, with
 * FKeta standing in when none is set.
 */
#include "engine/subeditors/ui/MeasureForm.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kel {

namespace {
constexpr const char* kLabels[3] = {"距離(m)", "水平(m)", "垂直(m)"};
constexpr const char* kPlaceId = "TLuMeasureForm";
// Preset into both coordinates before ReadWindowPos; if both still hold it afterwards, no position
// was supplied and the window is not moved.
constexpr int32_t kNoPlace = -99999;
} // namespace

TLuMeasureForm::TLuMeasureForm(IBrelInterface* edit, TBrelToolManager* mgr, QWidget* owner)
    : QWidget(owner, Qt::Tool), FEdit(edit), FToolMgr(mgr) {
    setObjectName(QStringLiteral("LuMeasureForm"));
    setWindowTitle(QStringLiteral("計測ツール"));
    auto* layout = new QVBoxLayout(this);
    auto* mode = new QGroupBox(QStringLiteral("計測モード"), this);
    auto* modeLayout = new QHBoxLayout(mode);
    const char* items[3] = {"距離", "水平", "垂直"};
    for (int i = 0; i < 3; ++i) {
        RGRP1[i] = new QRadioButton(QString::fromUtf8(items[i]), mode);
        modeLayout->addWidget(RGRP1[i]);
        connect(RGRP1[i], &QRadioButton::clicked, this, [this, i] { RGRP1Click(i); });
    }
    auto* result = new QGroupBox(QStringLiteral("計測結果"), this);
    auto* resultLayout = new QHBoxLayout(result);
    EditLenLabel = new QLabel(QString::fromUtf8(kLabels[0]), result);
    EditLenLabel->installEventFilter(this);
    EditLen = new QLineEdit(QStringLiteral("0.000"), result);
    EditLen->setReadOnly(true);
    resultLayout->addWidget(EditLenLabel);
    resultLayout->addWidget(EditLen);
    layout->addWidget(mode);
    layout->addWidget(result);
    // A stored mode outside 0 to 2 falls back to 0, so 5 selects the first button. setChecked does
    // not emit clicked, so RGRP1Click does not run here and the label has to be set separately.
    const int32_t m = mgr ? mgr->MeasureType() : 0;
    RGRP1[m >= 0 && m < 3 ? m : 0]->setChecked(true);
    EditLenLabel->setText(QString::fromUtf8(kLabels[m >= 0 && m < 3 ? m : 0]));
    setMinimumSize(sizeHint());
    // The position the tool manager keeps for the edit window's life; the
    // first time the window's right-top corner.
    if (FToolMgr) {
        TToolFormPlace place;
        place.ClassName = kPlaceId;
        place.Form = this;
        place.Left = place.Top = kNoPlace;
        FToolMgr->ReadWindowPos(place, wpRightTop);
        if (place.Left != kNoPlace || place.Top != kNoPlace)
            move(place.Left, place.Top);
    }
}

// Stores the last position under the key the constructor reads. The manager is used here, so it
// must outlive the window.
TLuMeasureForm::~TLuMeasureForm() {
    if (!FToolMgr)
        return;
    TToolFormPlace place;
    place.ClassName = kPlaceId;
    place.Form = this;
    place.Left = x();
    place.Top = y();
    FToolMgr->WriteWindowPos(place);
}

void TLuMeasureForm::SetData(const THitXYD& p1, const THitXYD& p2, double viewAngle) {
    FXyd1 = p1, FXyd2 = p2, FAngle = viewAngle;
    FIsData = true;
    DispData();
}

// Only the flag is dropped: the old points stay in the fields, but DispData ignores them until the
// next SetData.
void TLuMeasureForm::DispClear() {
    FIsData = false;
    EditLen->setText(QString::fromStdString(MeasureText(0, Decimals ? Decimals() : FKeta)));
}

void TLuMeasureForm::DispData() {
    if (!FIsData)
        return;
    double d, h, v;
    MeasureParts(FXyd1.dX, FXyd1.dY, FXyd2.dX, FXyd2.dY, FAngle, d, h, v);
    const int32_t mode = FToolMgr ? FToolMgr->MeasureType() : 0;
    EditLen->setText(
        QString::fromStdString(MeasureText(MeasureValue(mode, d, h, v), Decimals ? Decimals() : FKeta)));
}

// The mode must reach the manager before DispData, which reads it back from there to pick the
// value.
void TLuMeasureForm::RGRP1Click(int32_t index) {
    if (index < 0 || index > 2)
        return;
    EditLenLabel->setText(QString::fromUtf8(kLabels[index]));
    if (FToolMgr)
        FToolMgr->SetMeasureType(index);
    DispData();
    if (FEdit)
        FEdit->WorkRedraw();
}

void TLuMeasureForm::EditLenSubLabelDblClick() {
    // The running tool keeps the decimals; the window follows it.
    if (auto* tool = FToolMgr ? FToolMgr->CurTool() : nullptr; tool && tool->ToolFlg() == kToolMeasure) {
        const int32_t now = Decimals ? Decimals() : FKeta;
        // The cycle is 3, 6, 8 and back to 3; a value outside it, such as 4, also goes to 3.
        const int32_t next = now == 3 ? 6 : now == 6 ? 8 : 3;
        SetMeasureDecimals(*tool, next);
    }
    DispData();
}

// QLabel has no double-click signal, so the filter installed in the constructor catches the event;
// true stops it from going further.
bool TLuMeasureForm::eventFilter(QObject* o, QEvent* e) {
    if (o == EditLenLabel && e->type() == QEvent::MouseButtonDblClick) {
        EditLenSubLabelDblClick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TLuMeasureForm::closeEvent(QCloseEvent* e) {
    // The window stays; the tool ends (and releases it).
    e->ignore();
    // The callback may destroy this window, so no member may be touched after it.
    if (OnClose)
        OnClose();
}

// A maker that is already set is kept. The form is made without a Qt parent, so the returned
// pointer is its only owner.
void InstallMeasureForm() {
    if (MeasureFormMaker())
        return;
    MeasureFormMaker() = [](IBrelInterface* w, TBrelToolManager* mgr) -> std::unique_ptr<IMeasureForm> {
        auto form = std::make_unique<TLuMeasureForm>(w, mgr, nullptr);
        form->show();
        return form;
    };
}

} // namespace kel
