#include "engine/landxml/ui/LandXMLOptionsForm.h"

#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/BoundLabel.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/LabeledControls.h"
#include "engine/landxml/LandXMLSave.h"
#include "engine/tin/LuxFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

TKelMaskEdit* Edit(QWidget* parent, const char* name, const char* label, QFormLayout* lay) {
    auto* e = new TKelMaskEdit(parent);
    e->setObjectName(name);
    e->EditLabel()->setText(QString::fromUtf8(label));
    lay->addRow(QString::fromUtf8(label), e);
    // The form layout shows the caption; the edit's own label stays hidden.
    e->SetLabelVisible(false);
    return e;
}

TLabeledComboBox* Combo(QWidget* parent, const char* name, const char* label, QFormLayout* lay) {
    auto* c = new TLabeledComboBox(parent);
    c->setObjectName(name);
    c->EditLabel()->setText(QString::fromUtf8(label));
    lay->addRow(QString::fromUtf8(label), c);
    c->SetLabelVisible(false);
    return c;
}

int Rows(int items, int columns) {
    return columns > 0 ? (items + columns - 1) / columns : items;
}

} // namespace

TLandXML01Form::TLandXML01Form(QWidget* Owner) : QDialog(Owner) {
    setObjectName("LandXML01Form");
    setProperty("KelClassName", "TLandXML01Form");
    setWindowTitle(QString::fromUtf8("LandXML出力情報設定"));
    setFixedWidth(500);
    auto* top = new QVBoxLayout(this);

    auto* gbProject = new QGroupBox(QString::fromUtf8("プロジェクト情報"), this);
    gbProject->setObjectName("GbProject1");
    auto* lp = new QFormLayout(gbProject);
    LeProjectName1 = Edit(gbProject, "LeProjectName1", "プロジェクト名", lp);
    cbProjectPhase1 = Combo(gbProject, "cbProjectPhase1", "事業段階（道路）", lp);
    cbProjectPhase1->setEditable(true);
    for (const char* p : landxml::kProjectPhases)
        cbProjectPhase1->addItem(QString::fromUtf8(p));
    cbProjectPhase1->SetDropDownCount(11);
    cbProjectPhase1->setCurrentIndex(0);
    RgApplicationCriterion1 = new TKelRadioGroup(gbProject);
    RgApplicationCriterion1->setObjectName("RgApplicationCriterion1");
    RgApplicationCriterion1->SetCaption(QString::fromUtf8("適用基準"));
    FState.BuildCriteriaList();
    QStringList criteria;
    for (const auto& c : FState.Criteria)
        criteria << Q(c);
    RgApplicationCriterion1->SetItems(criteria);
    RgApplicationCriterion1->SetColumns(FState.CriteriaColumns);
    RgApplicationCriterion1->setMinimumHeight(24 + 22 * Rows(int(criteria.size()), FState.CriteriaColumns));
    lp->addRow(RgApplicationCriterion1);
    top->addWidget(gbProject);

    auto* gbAuthor = new QGroupBox(QString::fromUtf8("作成者情報"), this);
    gbAuthor->setObjectName("GbAuthor1");
    auto* la = new QFormLayout(gbAuthor);
    LeCreatedBy1 = Edit(gbAuthor, "LeCreatedBy1", "作成者名", la);
    LeCompany1 = Edit(gbAuthor, "LeCompany1", "会社名", la);
    top->addWidget(gbAuthor);

    auto* gbCs = new QGroupBox(QString::fromUtf8("参照座標系"), this);
    gbCs->setObjectName("GbCoordinateSystem1");
    auto* lc = new QFormLayout(gbCs);
    RgHorizontalDatum = new TKelRadioGroup(gbCs);
    RgHorizontalDatum->setObjectName("RgHorizontalDatum");
    RgHorizontalDatum->SetCaption(QString::fromUtf8("測地原子"));
    RgHorizontalDatum->setMinimumHeight(48);
    lc->addRow(RgHorizontalDatum);
    LcbHcSystemName1 = Combo(gbCs, "LcbHcSystemName1", "水平座標系", lc);
    for (int z = 1; z <= 19; ++z)
        LcbHcSystemName1->addItem(QString("%1(X,Y)").arg(z));
    LcbHcSystemName1->SetDropDownCount(19);
    LcbHcSystemName1->setCurrentIndex(8);
    LcbVerticalDatum1 = Combo(gbCs, "LcbVerticalDatum1", "鉛直原子", lc);
    for (const auto& v : landxml::kVerticalDatums)
        LcbVerticalDatum1->addItem(QString::fromUtf8(v.Caption));
    LcbVerticalDatum1->setCurrentIndex(0);
    top->addWidget(gbCs);

    GbOption1 = new QGroupBox(QString::fromUtf8("出力オプション"), this);
    GbOption1->setObjectName("GbOption1");
    auto* lo = new QVBoxLayout(GbOption1);
    cbxAreaPnts1 = new QCheckBox(QString::fromUtf8("AreaPntsの出力(Ver1.6以降)"), GbOption1);
    cbxAreaPnts1->setObjectName("cbxAreaPnts1");
    lo->addWidget(cbxAreaPnts1);
    top->addWidget(GbOption1);
    GbOption1->setVisible(FState.OptionVisible);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("PnlBottom1");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("BtnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("BtnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    LoadControlState(this, this);
    // The datums are filled afresh: a saved datum choice does not count.
    QStringList datums;
    for (const char* d : landxml::kHorizontalDatums)
        datums << QString::fromUtf8(d);
    RgHorizontalDatum->SetItems(datums);
    RgHorizontalDatum->SetColumns(5);
    RgHorizontalDatum->SetItemIndex(-1);
    RgApplicationCriterion1->OnClick = [this](TKelRadioGroup*) { UpdateEnabled(); };
    RgHorizontalDatum->OnClick = [this](TKelRadioGroup*) { UpdateEnabled(); };
    FState.BakCreatedBy.clear();
    FState.BakCompany.clear();
    ReadControls();
    UpdateEnabled();
}

void TLandXML01Form::ReadControls() {
    FState.ProjectName = LeProjectName1->text().toStdString();
    FState.ProjectPhase = cbProjectPhase1->currentText().toStdString();
    FState.ProjectPhaseIndex = cbProjectPhase1->findText(cbProjectPhase1->currentText());
    FState.CriterionIndex = RgApplicationCriterion1->ItemIndex();
    FState.CreatedBy = LeCreatedBy1->text().toStdString();
    FState.Company = LeCompany1->text().toStdString();
    FState.DatumIndex = RgHorizontalDatum->ItemIndex();
    FState.ZoneIndex = LcbHcSystemName1->currentIndex() < 0 ? 8 : LcbHcSystemName1->currentIndex();
    FState.VerticalIndex = LcbVerticalDatum1->currentIndex() < 0 ? 0 : LcbVerticalDatum1->currentIndex();
    FState.AreaPnts = cbxAreaPnts1->isChecked();
}

void TLandXML01Form::WriteControls() {
    LeProjectName1->setText(Q(FState.ProjectName));
    if (FState.ProjectPhaseIndex >= 0)
        cbProjectPhase1->setCurrentIndex(FState.ProjectPhaseIndex);
    else
        cbProjectPhase1->setEditText(Q(FState.ProjectPhase));
    RgApplicationCriterion1->SetItemIndex(FState.CriterionIndex);
    LeCreatedBy1->setText(Q(FState.CreatedBy));
    LeCompany1->setText(Q(FState.Company));
    RgHorizontalDatum->SetItemIndex(FState.DatumIndex);
    LcbHcSystemName1->setCurrentIndex(FState.ZoneIndex);
    LcbVerticalDatum1->setCurrentIndex(FState.VerticalIndex);
    cbxAreaPnts1->setChecked(FState.AreaPnts);
    UpdateEnabled();
}

void TLandXML01Form::UpdateEnabled() {
    FState.CriterionIndex = RgApplicationCriterion1->ItemIndex();
    FState.DatumIndex = RgHorizontalDatum->ItemIndex();
    cbxAreaPnts1->setEnabled(FState.AreaPntsEnabled());
    const bool cs = FState.DatumIndex != 4;
    LcbHcSystemName1->setEnabled(cs);
    LcbVerticalDatum1->setEnabled(cs);
}

void TLandXML01Form::LoadLandXMLInfo(TLandXMLInfo& R) {
    ReadControls();
    FState.LoadLandXMLInfo(R);
    WriteControls();
}

bool TLandXML01Form::StoreLandXMLInfo(TLandXMLInfo& R) {
    ReadControls();
    return FState.StoreLandXMLInfo(R);
}

int32_t TLandXML01Form::SelectedEpsgCode() {
    ReadControls();
    return FState.SelectedEpsgCode();
}

void TLandXML01Form::SaveState() {
    SaveControlState(this, this);
    const std::string form = FormClassName(this);
    if (!FState.BakCreatedBy.empty())
        WriteFormRegString(form, "LeCreatedBy1.Text", FState.BakCreatedBy);
    if (!FState.BakCompany.empty())
        WriteFormRegString(form, "LeCompany1.Text", FState.BakCompany);
}

void TLandXML01Form::accept() {
    ReadControls();
    std::string message;
    if (!FState.CanClose(message)) {
        dwaMessageDlg(message, mtError, {mbOK}, 0);
        return;
    }
    SaveState();
    QDialog::accept();
}

void TLandXML01Form::reject() {
    SaveState();
    QDialog::reject();
}

bool ShowLandXMLOptions(QWidget* Owner, TLuxFile& Lux, bool* Modified) {
    InstallLandXMLLuxChunks();
    TLandXMLInfo* r = LuxLandXMLInfo(Lux);
    if (!r)
        return false;
    TLandXML01Form form(Owner);
    form.LoadLandXMLInfo(*r);
    if (form.exec() != QDialog::Accepted)
        return false;
    const bool changed = form.StoreLandXMLInfo(*r);
    if (Modified)
        *Modified = changed;
    return true;
}

void InstallLandXMLOptionsForm() {
    landxml::LandXMLOptionsDialog() = [](TLuxFile& Lux) {
        return ShowLandXMLOptions(QApplication::activeWindow(), Lux);
    };
}

} // namespace kel
