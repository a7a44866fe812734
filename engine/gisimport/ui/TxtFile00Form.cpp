#include "engine/gisimport/ui/TxtFile00Form.h"
#include "engine/gisimport/ui/ImportFormats.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/controls/ui/LabeledControls.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/editwin/EditSettings.h"
#include "engine/gis/ZoneAreaText.h"
#include "engine/gisimport/PointToDov.h"
#include "engine/gisimport/TxtFileData.h"
#include "platform/sys/KelError.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <strings.h>

namespace kel {

// Placement and check-box states (KelSHP03Place.cpp).
void LoadImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);
void SaveImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}
QString U(const std::string& s) {
    return QString::fromStdString(s);
}

bool HasExt(const std::string& f, const char* e) {
    const std::string x = std::filesystem::path(f).extension().string();
    return strcasecmp(x.c_str(), e) == 0;
}

TKelRadioGroup* Radio(QWidget* Parent, const char* Name, const char* Caption,
                      std::initializer_list<const char*> Items, int Columns = 1) {
    auto* g = new TKelRadioGroup(Parent);
    g->setObjectName(Name);
    g->SetCaption(U(Caption));
    QStringList l;
    for (const char* i : Items)
        l << U(i);
    g->SetItems(l);
    g->SetColumns(Columns);
    // Columns of equal width: the group's width below gives each the room
    // its widest button needs (columns from the texts alone are narrower
    // than the toolkit's buttons and cut the first column's texts).
    g->SetAutoButtonWidth(Columns == 1);
    g->SetItemIndex(0);
    g->AskRoomForItems();
    return g;
}

TLabeledComboBox* Combo(QWidget* Parent, const char* Name, const char* Caption,
                        std::initializer_list<const char*> Items) {
    auto* c = new TLabeledComboBox(Parent);
    c->setObjectName(Name);
    c->EditLabel()->setText(U(Caption));
    for (const char* i : Items)
        c->addItem(U(i));
    c->setCurrentIndex(0);
    return c;
}

QDoubleSpinBox* Size(QWidget* Parent, const char* Name) {
    auto* e = new QDoubleSpinBox(Parent);
    e->setObjectName(Name);
    e->setDecimals(3);
    e->setRange(0.001, 9999.9);
    e->setSingleStep(0.1);
    e->setValue(0.1);
    return e;
}

const std::initializer_list<const char*> kMethods = {"面データ作成用", "背景表示用(平均)",
                                                     "背景表示用(領域内で一点残す)"};
const std::initializer_list<const char*> kDatums = {"日本測地系(JGD2011)", "日本測地系(JGD2000)",
                                                    "日本測地系(TD)"};

// One thinning row: label, box, size with its unit and the method.
QGroupBox* ThinGroup(QWidget* Parent, const char* Name, const char* Caption, QLabel*& Label, QCheckBox*& Box,
                     QDoubleSpinBox*& Edit, TLabeledComboBox*& Method, const char* Prefix) {
    auto* g = new QGroupBox(U(Caption), Parent);
    g->setObjectName(Name);
    auto* l = new QGridLayout(g);
    const std::string p = Prefix;
    Label = new QLabel(U("格子サイズ"), g);
    Label->setObjectName(p.empty() ? "SizeLabel" : (p + "Label1").c_str());
    Box = new QCheckBox(U("簡易間引き"), g);
    Box->setObjectName(p.empty() ? "cbxPCDownSample" : ("cbk" + p + "PCDownSample").c_str());
    Edit = Size(g, (p + "PCDownSampleSize").c_str());
    Method = Combo(g, (p + "PCDownSampleComboBox").c_str(), "間引き方法", kMethods);
    l->addWidget(Box, 0, 0);
    l->addWidget(Label, 0, 1);
    l->addWidget(Edit, 0, 2);
    l->addWidget(new QLabel(QStringLiteral("[m]"), g), 0, 3);
    l->addWidget(Method->EditLabel(), 1, 0);
    l->addWidget(Method, 1, 1, 1, 3);
    return g;
}

} // namespace

TTxtFile00Form::TTxtFile00Form(QWidget* Owner, TTxtFileData& Data, TTxtFileInChoice& Choice)
    : QDialog(Owner), FTxtFileData(Data), FChoice(Choice) {
    setObjectName("TxtFile00Form");
    setProperty("KelClassName", QStringLiteral("TTxtFile00Form"));
    setWindowTitle(U("テキストファイル読み込み設定"));
    auto* top = new QVBoxLayout(this);
    lblMessage = new QLabel(U("X、Y座標、標高、色(RGB)を割り当てて下さい。"), this);
    lblMessage2 = new QLabel(U("画層を分ける場合は、分類クラスを割り当てて下さい。"), this);
    top->addWidget(lblMessage);
    top->addWidget(lblMessage2);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(U("ファイル名"), this));
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName("EditFileName");
    EditFileName->setReadOnly(true);
    fileRow->addWidget(EditFileName, 1);
    top->addLayout(fileRow);
    cbxFolder = new QCheckBox(U("図面ファイルの出力先を指示する"), this);
    cbxFolder->setObjectName("cbxFolder");
    top->addWidget(cbxFolder);

    XYZGrid = new TKelGrid(this);
    XYZGrid->setObjectName("XYZGrid");
    XYZGrid->SetFixedCols(0);
    XYZGrid->SetFixedRows(0);
    XYZGrid->SetRowHeights(0, XYZGrid->DefaultRowHeight() * 11 / 10);
    TGridStrings choices;
    for (int c = 0; c <= 7; ++c)
        choices.push_back(PointColumnText(c));
    XYZGrid->ValueList().OtherValues().SetOtherValue(0, choices);
    XYZGrid->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) {
        if (r == 0)
            XYZGridComboSelected(c, i);
    };
    // Row 0 (the column meanings): blue bold on the button face.
    XYZGrid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r != 0)
            return;
        P.fillRect(R, XYZGrid->palette().button());
        QFont f = P.font();
        f.setBold(true);
        P.setFont(f);
        P.setPen(Qt::blue);
        P.drawText(R.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, U(XYZGrid->GetCells(c, r)));
    };
    XYZGrid->setMinimumHeight(200);
    top->addWidget(XYZGrid, 1);

    // The unit beside the coordinate settings: the system, the two datums
    // of a conversion and, below them over the group's width, the zone,
    // whose long texts the drop-down list shows in full.
    auto* mid = new QHBoxLayout;
    rgUnitFlg = Radio(this, "rgUnitFlg", "読み込み単位", {"m単位", "mm単位"}, 2);
    mid->addWidget(rgUnitFlg, 0, Qt::AlignTop);
    grpAxisOption = new QGroupBox(U("座標設定"), this);
    grpAxisOption->setObjectName("grpAxisOption");
    auto* axis = new QGridLayout(grpAxisOption);
    rgpAxisType = Radio(grpAxisOption, "rgpAxisType", "座標系", {"X ，Y", "B ，L → X ，Y"});
    rgpAxisType->OnClick = [this](TKelRadioGroup*) { rgpAxisTypeClick(); };
    rgpAxisMode1 = Radio(grpAxisOption, "rgpAxisMode1", "変換元測地系", kDatums);
    Label1 = new QLabel(U("⇒"), grpAxisOption);
    rgpAxisMode2 = Radio(grpAxisOption, "rgpAxisMode2", "変換先測地系", kDatums);
    ComboAxisNo = Combo(grpAxisOption, "ComboAxisNo", "原点番号", {});
    for (int z = 1; z <= 19; ++z)
        ComboAxisNo->addItem(U(GetZoneAreaText(z)));
    ComboAxisNo->SetDropDownCount(19);
    ComboAxisNo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboAxisNo->setMinimumContentsLength(24);
    axis->addWidget(rgpAxisType, 0, 0, Qt::AlignTop);
    axis->addWidget(rgpAxisMode1, 0, 1, Qt::AlignTop);
    axis->addWidget(Label1, 0, 2, Qt::AlignCenter);
    axis->addWidget(rgpAxisMode2, 0, 3, Qt::AlignTop);
    auto* zone = new QHBoxLayout;
    zone->addWidget(ComboAxisNo->EditLabel());
    zone->addWidget(ComboAxisNo, 1);
    axis->addLayout(zone, 1, 0, 1, 4);
    axis->setColumnStretch(1, 1);
    axis->setColumnStretch(3, 1);
    mid->addWidget(grpAxisOption, 1);
    top->addLayout(mid);

    PCDownSampleGroupBox = ThinGroup(this, "PCDownSampleGroupBox", "点群間引き", SizeLabel, cbxPCDownSample,
                                     PCDownSampleSize, PCDownSampleComboBox, "");
    top->addWidget(PCDownSampleGroupBox);
    grpClassID = new QGroupBox(U("分類コード設定"), this);
    grpClassID->setObjectName("grpClassID");
    auto* cls = new QGridLayout(grpClassID);
    grpClass1 = ThinGroup(grpClassID, "grpClass1", "地表データ", Class1Label1, cbkClass1PCDownSample,
                          Class1PCDownSampleSize, Class1PCDownSampleComboBox, "Class1");
    GroupBox1 = ThinGroup(grpClassID, "GroupBox1", "地表以外のデータ", Class2Label1, cbkClass2PCDownSample,
                          Class2PCDownSampleSize, Class2PCDownSampleComboBox, "Class2");
    Class2PCDownSampleComboBox->setCurrentIndex(2);
    ComboClassSaveType = Combo(
        grpClassID, "ComboClassSaveType", "読み込み設定(地表データ=2)",
        {"すべて読み込む", "地表データのみ読み込む", "地表データ以外を読み込む", "Dovを分割して読み込む"});
    cls->addWidget(grpClass1, 0, 0);
    cls->addWidget(GroupBox1, 0, 1);
    cls->addWidget(ComboClassSaveType->EditLabel(), 1, 0);
    cls->addWidget(ComboClassSaveType, 1, 1);
    top->addWidget(grpClassID);

    auto* buttons = new QHBoxLayout;
    BtnOK = new QPushButton(U("変換"), this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(U("ｷｬﾝｾﾙ"), this);
    BtnCancel->setObjectName("BtnCancel");
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addSpacing(20);
    buttons->addWidget(BtnCancel);
    buttons->addStretch(1);
    top->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxPCDownSample, &QCheckBox::toggled, this,
            [this](bool on) { FTxtFileData.IsPCDownSample = on; });
    connect(PCDownSampleComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { FTxtFileData.PCDownSampleMode[0] = i; });
    connect(ComboClassSaveType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { EnableClassPCDownSample(ComboClassSaveType->isEnabled()); });

    cbxFolder->setChecked(ReadRegEqualFolder());
    LoadImportFormState(this, {});
    setMinimumSize(sizeHint());
    rgpAxisTypeClick();
}

TTxtFile00Form::~TTxtFile00Form() = default;

void TTxtFile00Form::done(int r) {
    SaveImportFormState(this, {});
    QDialog::done(r);
}

bool TTxtFile00Form::ShowForm(const std::string& szFile, bool IsFolder) {
    cbxFolder->setVisible(IsFolder);
    EditFileName->setText(U(szFile));
    if (HasExt(szFile, ".csv"))
        setWindowTitle(U("CSVファイル読み込み設定"));
    else if (FTxtFileData.IsLas)
        setWindowTitle(U("LASファイル読み込み設定"));
    else
        setWindowTitle(U("テキストファイル読み込み設定"));
    SetGridData();
    return exec() == QDialog::Accepted;
}

void TTxtFile00Form::SetGridData() {
    TTxtFileData& d = FTxtFileData;
    XYZGrid->SetRowCount(d.LineCount() + 1);
    XYZGrid->SetColCount(std::max(d.ColumnCount(), 1));
    for (int c = 0; c < d.ColumnCount(); ++c) {
        XYZGrid->SetColWidths(c, 150);
        XYZGrid->SetCtrlType(c, 0, ctOther1);
        XYZGrid->SetCellType(c, 0, ckInput | ckString);
        XYZGrid->SetCells(c, 0, PointColumnText(d.Column[size_t(c)]));
    }
    for (int r = 0; r < d.LineCount(); ++r) {
        const std::vector<std::string>& f = d.GetLineData(r);
        for (int c = 0; c < d.ColumnCount() && c < int(f.size()); ++c)
            XYZGrid->SetCells(c, r + 1, f[size_t(c)]);
    }
    for (int c = 0; c < d.ColumnCount(); ++c)
        if (d.Column[size_t(c)] == pctClass)
            SetClassCells(c);
    CheckAxisData();
    UpdateButtons();
}

void TTxtFile00Form::UpdateButtons() {
    BtnOK->setEnabled(FTxtFileData.IsX() && FTxtFileData.IsY());
    const bool cls = FTxtFileData.HasCode(pctClass);
    EnablePCDownSample(!cls);
    EnableClassPCDownSample(cls);
}

void TTxtFile00Form::XYZGridComboSelected(int ACol, int SelectIndex) {
    std::vector<int32_t>& col = FTxtFileData.Column;
    if (ACol < 0 || ACol >= int(col.size()) || SelectIndex < 0 || SelectIndex > 7)
        return;
    const int32_t old = col[size_t(ACol)];
    if (SelectIndex != 0)
        for (size_t c = 0; c < col.size(); ++c)
            if (int(c) != ACol && col[c] == SelectIndex) {
                col[c] = old;
                XYZGrid->SetCells(int32_t(c), 0, PointColumnText(old));
                if (old == pctClass || SelectIndex == pctClass)
                    SetClassCells(int(c));
            }
    col[size_t(ACol)] = SelectIndex;
    XYZGrid->SetCells(ACol, 0, PointColumnText(SelectIndex));
    UpdateButtons();
    if (old == pctClass || SelectIndex == pctClass)
        SetClassCells(ACol);
    CheckAxisData();
}

void TTxtFile00Form::SetClassCells(int ACol) {
    TTxtFileData& d = FTxtFileData;
    const bool cls = ACol >= 0 && ACol < d.ColumnCount() && d.Column[size_t(ACol)] == pctClass;
    int next = 64;
    for (int r = 0; r < d.LineCount(); ++r) {
        const std::vector<std::string>& f = d.GetLineData(r);
        if (ACol >= int(f.size()))
            continue;
        const std::string& s = f[size_t(ACol)];
        if (!cls) {
            XYZGrid->SetCells(ACol, r + 1, s);
            continue;
        }
        double v = 0;
        const int n = ParsePointFloat(s, v) && std::fabs(v) < 2147483647.0 ? int(std::trunc(v)) : -1;
        if (n >= 0 && n <= 18)
            XYZGrid->SetCells(ACol, r + 1, std::string(LasClassName(n)) + "(" + std::to_string(n) + ")");
        else
            XYZGrid->SetCells(ACol, r + 1, s + "(" + std::to_string(next++) + ")");
    }
}

void TTxtFile00Form::CheckAxisData() {
    FChoice.SwapFlg = false;
    ComboAxisNo->setCurrentIndex(8);
    const TTxtAxisGuess g = kel::CheckAxisData(FTxtFileData);
    if (FTxtFileData.LineCount() <= 1)
        return;
    FChoice.SwapFlg = g.Swap;
    FAxisNo = g.Zone - 1;
    ComboAxisNo->setCurrentIndex(g.Zone != 0 ? FAxisNo : 8);
    rgpAxisType->setEnabled(FAxisNo >= 0);
}

void TTxtFile00Form::rgpAxisTypeClick() {
    const bool bl = rgpAxisType->ItemIndex() == 1;
    rgpAxisMode1->setEnabled(bl);
    rgpAxisMode2->setEnabled(bl);
    Label1->setEnabled(bl);
    ComboAxisNo->setEnabled(bl);
    if (bl && FAxisNo >= 0)
        ComboAxisNo->setCurrentIndex(FAxisNo);
}

void TTxtFile00Form::EnablePCDownSample(bool On) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbxPCDownSample, SizeLabel, PCDownSampleSize, PCDownSampleComboBox,
                                         PCDownSampleComboBox->EditLabel()})
        w->setEnabled(On);
}

void TTxtFile00Form::EnableClassPCDownSample(bool On) {
    ComboClassSaveType->setEnabled(On);
    const int t = ComboClassSaveType->currentIndex();
    const bool g = On && t != int(TTxtClassSaveType::NonGround),
               o = On && t != int(TTxtClassSaveType::Ground);
    for (QWidget* w : std::initializer_list<QWidget*>{Class1Label1, cbkClass1PCDownSample,
                                                      Class1PCDownSampleSize, Class1PCDownSampleComboBox})
        w->setEnabled(g);
    for (QWidget* w : std::initializer_list<QWidget*>{Class2Label1, cbkClass2PCDownSample,
                                                      Class2PCDownSampleSize, Class2PCDownSampleComboBox})
        w->setEnabled(o);
}

void TTxtFile00Form::BtnOKClick() {
    const std::vector<int32_t>& col = FTxtFileData.Column;
    for (size_t c = 0; c < col.size(); ++c) {
        if (col[c] <= 0)
            continue;
        if (std::find(col.begin() + ptrdiff_t(c) + 1, col.end(), col[c]) != col.end()) {
            dwaMessageDlgOwned(this,
                               std::string("割り当てエラー\r\n列項目に「") + PointColumnText(col[c]) +
                                   "」が複数設定されています。",
                               mtError, {mbOK}, 0);
            return;
        }
    }
    if (rgpAxisType->ItemIndex() == 1 && FChoice.SwapFlg &&
        dwaMessageDlgOwned(
            this, "Ｘ座標とＹ座標が逆の可能性があるデータです。\r\nデータを入れ替えて、処理を行いますか？",
            mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        FChoice.SwapFlg = false;
    SetAxisOption();
    accept();
}

void TTxtFile00Form::SetAxisOption() {
    TTxtFileInChoice& c = FChoice;
    c.UnitIndex = rgUnitFlg->ItemIndex();
    c.AxisTypeIndex = rgpAxisType->ItemIndex();
    c.AxisMode1Index = rgpAxisMode1->ItemIndex();
    c.AxisMode2Index = rgpAxisMode2->ItemIndex();
    c.AxisNoIndex = ComboAxisNo->currentIndex();
    c.PCDownSample = cbxPCDownSample->isChecked();
    c.PCDownSampleSize = PCDownSampleSize->value();
    c.PCDownSampleMethod = PCDownSampleComboBox->currentIndex();
    c.ClassSaveTypeIndex = ComboClassSaveType->currentIndex();
    c.ClassPCDownSample[0] = cbkClass1PCDownSample->isChecked();
    c.ClassPCDownSample[1] = cbkClass2PCDownSample->isChecked();
    c.ClassPCDownSampleSize[0] = Class1PCDownSampleSize->value();
    c.ClassPCDownSampleSize[1] = Class2PCDownSampleSize->value();
    c.ClassPCDownSampleMethod[0] = Class1PCDownSampleComboBox->currentIndex();
    c.ClassPCDownSampleMethod[1] = Class2PCDownSampleComboBox->currentIndex();
    c.Folder = cbxFolder->isChecked();
}

namespace {

// The shared progress window as the conversions' progress.
class TSharedPointProgress final : public IPointProgress {
public:
    TSharedPointProgress() { ProgressCreate(QApplication::activeWindow()); }
    ~TSharedPointProgress() override { ProgressFree(); }
    void SetMax(int64_t Value) override { ProgressSetMax(Value); }
    void SetTitle(const std::string& Utf8) override { ProgressSetTitle(Utf8); }
    void Start() override { ProgressStart(); }
    void SetPosition(int64_t Value) override { ProgressSetPos(Value); }
};

} // namespace

void InstallTxtFileInForm() {
    SetPointProgressFactory([]() -> std::unique_ptr<IPointProgress> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        return std::make_unique<TSharedPointProgress>();
    });
    SetTxtFileInForm([](TTxtFileData& Data, TTxtFileInChoice& Choice) {
        TTxtFile00Form f(QApplication::activeWindow(), Data, Choice);
        const bool ok = f.ShowForm(Data.FileName(), Choice.HasDialog);
        if (ok && Choice.HasDialog)
            WriteRegEqualFolder(Choice.Folder);
        return ok;
    });
    // Text, CSV and point-cloud files of survey points.
    RegisterImportFormFormat(
        "Survey points", {".txt", ".xyz", ".csv", ".las", ".laz", ".pts"}, "テキストファイル",
        TDwaOpenFileType::mftTxt, 7600,
        [](const std::string& source, std::string& dov, bool saveDialog) {
            return saveDialog ? ExecTxtFileIn(source, dov, TTxtSaveDialogRun(AskDovDestination))
                              : ExecTxtFileIn(source, dov);
        },
        // LAS point clouds tell themselves; text files do not.
        [](std::string_view head) { return head.starts_with("LASF"); });
}

} // namespace kel
