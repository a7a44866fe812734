#include "engine/gisimport/ui/KelSHP02Form.h"

#include "core/base/AppPaths.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/DxfOption.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/gis/ZoneAreaText.h"
#include "engine/gisimport/ui/KelSHP03Form.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace kel {

// Placement and check-box states (KelSHP03Place.cpp, apart from the grid's names).
void LoadImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);
void SaveImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);

TShpColourDialog& ShpColourDialog() {
    static TShpColourDialog d;
    return d;
}

TShpPreviewWindow& ShpPreviewWindow() {
    static TShpPreviewWindow w;
    return w;
}

uint64_t ShpPreviewStyle() {
    uint64_t s = 0;
    for (int item : {csPrint, csModal, csFontViewBtn, csArrangementBtn, csRedrawBtn, csLayerSetup, csScale,
                     csScaleEdit, csAngle, csAngleEdit, csCenterMove, csModelViewBtn})
        s |= uint64_t(1) << item;
    return s;
}

namespace {

struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// 2D and measured types: heights may come from the attribute table.
bool TakesDbfHeight(uint8_t t) {
    switch (t) {
    case 1:
    case 3:
    case 5:
    case 8:
    case 21:
    case 23:
    case 25:
    case 28:
        return true;
    default:
        return false;
    }
}

// The preview's temporary drawing, the mesh file written beside it and the
// placeholder of its name, deleted on every way out.
class TPreviewFiles {
public:
    explicit TPreviewFiles(std::string Dov) : FDov(std::move(Dov)) {}
    ~TPreviewFiles() {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(FDov).replace_extension(".lux"), ec);
        DeleteTempFile(FDov);
    }
    TPreviewFiles(const TPreviewFiles&) = delete;
    TPreviewFiles& operator=(const TPreviewFiles&) = delete;

private:
    std::string FDov;
};

bool HasTable(TEsriShapeFile& f) {
    return f.DBFExist() && f.DBFData().FieldDataCount() > 0 && f.DBFData().Count() > 0;
}

bool RunColourDialog(QWidget* Owner, int32_t& Colour, int32_t HelpContext) {
    const auto& d = ShpColourDialog();
    return d && d(Owner, Colour, HelpContext);
}

QColor ColorOf(int32_t no) {
    const gdi::TColorRef c = ColorNoToRGB(no);
    return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c));
}

int Checked(QRadioButton* const* r, int n) {
    for (int i = 0; i < n; ++i)
        if (r[i]->isChecked())
            return i;
    return 0;
}

constexpr const char* kTitles[10] = {
    "変換",     "ファイル名", "シェープタイプ",         "レコード数",   "座標数", "DBF有無",
    "レイヤ名", "線色",       "Z座標をDBFより読み込む", "DBFフィールド"};

} // namespace

int TShpAxisControls::AxisTypeIndex() const {
    return Checked(AxisType, 2);
}
int TShpAxisControls::Datum1Index() const {
    return Checked(Datum1, 3);
}
int TShpAxisControls::Datum2Index() const {
    return Checked(Datum2, 3);
}
void TShpAxisControls::Assign(const TShpAxisControls& Src) {
    AxisType[Src.AxisTypeIndex()]->setChecked(true);
    Datum1[Src.Datum1Index()]->setChecked(true);
    Datum2[Src.Datum2Index()]->setChecked(true);
    Zone->setCurrentIndex(Src.Zone->currentIndex());
    const bool on = AxisTypeIndex() == 1;
    for (int i = 0; i < 3; ++i) {
        Datum1[i]->setEnabled(on);
        Datum2[i]->setEnabled(on);
    }
    Zone->setEnabled(on);
    Arrow->setEnabled(on);
}

TKelSHP02Form::TKelSHP02Form(QWidget* Owner, TShpInSession& Session) : QDialog(Owner), FSession(Session) {
    setObjectName("KelSHP02Form");
    setProperty("KelClassName", QStringLiteral("TKelSHP02Form"));
    setWindowTitle(U("シェープファイル読み込み設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(650, 530);
    setMinimumSize(650, 530);
    auto* outer = new QVBoxLayout(this);
    auto* gFile = new QGroupBox(U("ファイル設定"), this);
    auto* lf = new QHBoxLayout(gFile);
    lf->addWidget(new QLabel(U("ファイル名"), gFile));
    EditFileName = new QLineEdit(gFile);
    EditFileName->setObjectName("EditFileName");
    EditFileName->setReadOnly(true);
    lf->addWidget(EditFileName, 1);
    outer->addWidget(gFile);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    TabFile = new QWidget;
    TabFile->setObjectName("TabFile");
    TabFolder = new QWidget;
    TabFolder->setObjectName("TabFolder");
    PageControl->addTab(TabFile, U("個別ファイル変換"));
    PageControl->addTab(TabFolder, U("フォルダ変換"));
    outer->addWidget(PageControl, 1);

    CreateFileTab();
    CreateFolderTab();
    CreateButtons(outer);
    ConnectControls();
    ConnectGrid();
    for (TShpAxisControls* a : {&FileAxis, &FolderAxis})
        for (int z = 1; z <= 19; ++z)
            a->Zone->addItem(QString::fromStdString(GetZoneAreaText(z)));
    FileAxis.Zone->setMaxVisibleItems(19);
    FolderAxis.Zone->setMaxVisibleItems(19);
    AxisTypeClick(FileAxis);
    LoadImportFormState(this, {CheckFile, CheckFolder, CheckPlotBox});
}

// The single-file page: the file's information and its reading settings.
void TKelSHP02Form::CreateFileTab() {
    auto* lp = new QVBoxLayout(TabFile);
    auto* gInfo = new QGroupBox(U("ファイル情報"), TabFile);
    auto* li = new QGridLayout(gInfo);
    li->addWidget(new QLabel(U("シェープタイプ"), gInfo), 0, 0);
    EditShapeType = new QLineEdit(gInfo);
    EditShapeType->setObjectName("EditShapeType");
    EditShapeType->setReadOnly(true);
    li->addWidget(EditShapeType, 0, 1);
    auto* gDbf = new QGroupBox(U("DBF情報"), gInfo);
    auto* ld = new QHBoxLayout(gDbf);
    LabelDbf = new QLabel(U("DBF有無"), gDbf);
    LabelDbf->setObjectName("LabelDbf");
    EditDbf = new QLineEdit(gDbf);
    EditDbf->setObjectName("EditDbf");
    EditDbf->setReadOnly(true);
    BtnDbf = new QPushButton(U("DBF確認"), gDbf);
    BtnDbf->setObjectName("BtnDbf");
    BtnDbf->setEnabled(false);
    ld->addWidget(LabelDbf);
    ld->addWidget(EditDbf);
    ld->addWidget(BtnDbf);
    li->addWidget(gDbf, 1, 0, 1, 4);
    li->addWidget(new QLabel(U("レコード数"), gInfo), 2, 0);
    EditRecords = new QLineEdit(gInfo);
    EditRecords->setObjectName("EditRecords");
    EditRecords->setReadOnly(true);
    li->addWidget(EditRecords, 2, 1);
    BtnRecord = new QPushButton(U("レコード確認"), gInfo);
    BtnRecord->setObjectName("BtnRecord");
    BtnRecord->setEnabled(false);
    li->addWidget(BtnRecord, 2, 2);
    LabelPoints = new QLabel(U("座標数"), gInfo);
    LabelPoints->setObjectName("LabelPoints");
    li->addWidget(LabelPoints, 3, 0);
    EditPoints = new QLineEdit(gInfo);
    EditPoints->setObjectName("EditPoints");
    EditPoints->setReadOnly(true);
    li->addWidget(EditPoints, 3, 1);
    lp->addWidget(gInfo);
    auto* gRead = new QGroupBox(U("読み込み設定"), TabFile);
    auto* lr = new QVBoxLayout(gRead);
    auto* gDraw = new QGroupBox(U("図面設定"), gRead);
    auto* lw = new QHBoxLayout(gDraw);
    ImgColor = new QLabel(gDraw);
    ImgColor->setObjectName("ImgColor");
    ImgColor->setFixedSize(40, 16);
    lw->addWidget(new QLabel(U("線色"), gDraw));
    lw->addWidget(ImgColor);
    BtnColor = new QPushButton(U("..."), gDraw);
    BtnColor->setObjectName("BtnColor");
    lw->addWidget(BtnColor);
    lw->addWidget(new QLabel(U("レイヤ名"), gDraw));
    EditLayer = new QLineEdit(gDraw);
    EditLayer->setObjectName("EditLayer");
    lw->addWidget(EditLayer, 1);
    lr->addWidget(gDraw);
    auto* gAxis = new QGroupBox(U("座標設定"), gRead);
    auto* la = new QVBoxLayout(gAxis);
    BuildAxisControls(gAxis, FileAxis);
    auto* lz = new QHBoxLayout;
    CbxZFromDbf = new QCheckBox(U("Z座標をDBFより読み込む"), gAxis);
    CbxZFromDbf->setObjectName("CbxZFromDbf");
    CbxZFromDbf->setEnabled(false);
    CmbDbfField = new QComboBox(gAxis);
    CmbDbfField->setObjectName("CmbDbfField");
    CmbDbfField->setEnabled(false);
    lz->addWidget(CbxZFromDbf);
    lz->addWidget(new QLabel(U("DBFフィールド"), gAxis));
    lz->addWidget(CmbDbfField, 1);
    la->addLayout(lz);
    lr->addWidget(gAxis);
    lp->addWidget(gRead);
    CheckFile = new QCheckBox(U("図面ファイルの出力先を指示する"), TabFile);
    CheckFile->setObjectName("CheckFile");
    lp->addWidget(CheckFile);
}

// The folder page: one grid row per file, the reading settings of all.
void TKelSHP02Form::CreateFolderTab() {
    auto* lg = new QVBoxLayout(TabFolder);
    KelGrid1 = new TKelGrid(TabFolder);
    KelGrid1->setObjectName("KelGrid1");
    KelGrid1->SetColCount(10);
    KelGrid1->SetRowCount(2);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetFixedCols(0);
    KelGrid1->SetOptions(KelGrid1->Options() | goEditing | goRangeSelect);
    for (int c = 0; c < 10; ++c)
        KelGrid1->SetCells(c, 0, kTitles[c]);
    lg->addWidget(KelGrid1, 1);
    auto* menu = new QMenu(KelGrid1);
    auto setAll = [this](bool on) {
        for (int r = 1; r < KelGrid1->RowCount(); ++r)
            KelGrid1->SetChecked(0, r, on);
        KelGrid1->viewport()->update();
    };
    menu->addAction(U("全てチェックON"), this, [setAll] { setAll(true); });
    menu->addAction(U("全てチェックOFF"), this, [setAll] { setAll(false); });
    KelGrid1->SetPopupMenu(menu);
    auto* gFRead = new QGroupBox(U("読み込み設定"), TabFolder);
    auto* lfr = new QVBoxLayout(gFRead);
    auto* gFAxis = new QGroupBox(U("座標設定"), gFRead);
    new QVBoxLayout(gFAxis);
    BuildAxisControls(gFAxis, FolderAxis);
    lfr->addWidget(gFAxis);
    lg->addWidget(gFRead);
    CheckFolder = new QCheckBox(U("図面ファイルの出力先を指示する"), TabFolder);
    CheckFolder->setObjectName("CheckFolder");
    lg->addWidget(CheckFolder);
}

// The progress line and the buttons below the pages.
void TKelSHP02Form::CreateButtons(QVBoxLayout* outer) {
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName("LabelProgress");
    LabelProgress->hide();
    outer->addWidget(LabelProgress);
    auto* lb = new QHBoxLayout;
    CheckPlotBox = new QCheckBox(U("図形を囲む最小の長方形を描画"), this);
    CheckPlotBox->setObjectName("CheckPlotBox");
    BtnPreview = new QPushButton(U("確認"), this);
    BtnPreview->setObjectName("BtnPreview");
    BtnOK = new QPushButton(U("変換"), this);
    BtnOK->setObjectName("BtnOK");
    BtnCancel = new QPushButton(U("キャンセル"), this);
    BtnCancel->setObjectName("BtnCancel");
    lb->addWidget(CheckPlotBox);
    lb->addStretch();
    lb->addWidget(BtnOK);
    lb->addWidget(BtnCancel);
    lb->addWidget(BtnPreview);
    outer->addLayout(lb);
}

void TKelSHP02Form::ConnectControls() {
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BtnRecord, &QPushButton::clicked, this, [this] {
        if (ShpClass())
            ShowRecordInfoForm(this, *ShpClass());
    });
    connect(BtnDbf, &QPushButton::clicked, this, [this] {
        if (ShpClass())
            ShowDbfInfoForm(this, ShpClass()->DBFData());
    });
    auto pickColour = [this] {
        TEsriShapeFile* f = ShpClass();
        if (!f)
            return;
        int32_t c = f->FLineColor;
        if (RunColourDialog(this, c, 0))
            f->FLineColor = c;
        SetImgColor();
    };
    connect(BtnColor, &QPushButton::clicked, this, pickColour);
    connect(CbxZFromDbf, &QCheckBox::toggled, this, [this](bool on) { CmbDbfField->setEnabled(on); });
    LabelDbf->installEventFilter(this);
    LabelPoints->installEventFilter(this);
    ImgColor->installEventFilter(this);
    KelGrid1->viewport()->installEventFilter(this);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int to) { PageChanging(to); });
}

// The folder grid's clicks, check boxes, lists, buttons and colour cells.
void TKelSHP02Form::ConnectGrid() {
    KelGrid1->OnClick = [this] { SetGridCombo(KelGrid1->Row()); };
    KelGrid1->OnCtrlMouseDown = [this](int32_t c, int32_t r) {
        if (c == 0 && InSelection(r)) {
            const TGridRect s = KelGrid1->Selection();
            for (int32_t i = s.Top; i <= s.Bottom; ++i)
                KelGrid1->SetChecked(0, i, KelGrid1->GetChecked(0, r));
        } else if (c == 8 && KelGrid1->GetCtrlType(8, r) == ctCheck) {
            const bool on = KelGrid1->GetChecked(8, r);
            KelGrid1->SetCells(8, r, on ? "読み込む" : "読み込まない");
            if (InSelection(r)) {
                const TGridRect s = KelGrid1->Selection();
                for (int32_t i = s.Top; i <= s.Bottom; ++i)
                    if (KelGrid1->GetCtrlType(8, i) == ctCheck) {
                        KelGrid1->SetChecked(8, i, on);
                        KelGrid1->SetCells(8, i, on ? "読み込む" : "読み込まない");
                    }
            }
        }
        KelGrid1->viewport()->update();
    };
    KelGrid1->OnComboSelected = [this](int32_t c, int32_t r, int32_t idx) {
        if (c != 9 || r < 1 || r - 1 >= FSession.List.Count())
            return;
        const auto& own = FSession.List.Items(r - 1).FShpData.DbfList();
        if (idx < 0 || idx >= int(own.size()) || !InSelection(r))
            return;
        const std::string name = own[size_t(idx)].first;
        const TGridRect s = KelGrid1->Selection();
        for (int32_t i = s.Top; i <= s.Bottom; ++i) {
            if (i < 1 || i - 1 >= FSession.List.Count())
                continue;
            for (const auto& d : FSession.List.Items(i - 1).FShpData.DbfList())
                if (d.first == name)
                    KelGrid1->SetCells(9, i, name);
        }
    };
    KelGrid1->OnGridButtonClick = [this](int32_t c, int32_t r) {
        GetGrid();
        if (r < 1 || r - 1 >= FSession.List.Count())
            return;
        TEsriShapeFile& f = FSession.List.Items(r - 1).FShpData;
        if (c == 3)
            ShowRecordInfoForm(this, f);
        else if (c == 5)
            ShowDbfInfoForm(this, f.DBFData());
        else if (c == 7) {
            int32_t colour = f.FLineColor;
            if (RunColourDialog(this, colour, 0) && colour != f.FLineColor) {
                KelGrid1->SetCells(7, r, std::to_string(colour));
                if (InSelection(r)) {
                    const TGridRect s = KelGrid1->Selection();
                    for (int32_t i = s.Top; i <= s.Bottom; ++i)
                        if (KelGrid1->GetCtrlType(7, i) == ctButton)
                            KelGrid1->SetCells(7, i, std::to_string(colour));
                }
            }
        }
    };
    KelGrid1->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (c != 7 || r < 1)
            return;
        P.fillRect(R, KelGrid1->palette().base());
        const int mid = R.center().y();
        P.fillRect(QRect(R.left(), mid - 2, R.width(), 5), Qt::white);
        P.fillRect(QRect(R.left(), mid - 1, R.width(), 3),
                   ColorOf(std::atoi(KelGrid1->GetCells(7, r).c_str())));
    };
}

TKelSHP02Form::~TKelSHP02Form() = default;

void TKelSHP02Form::BuildAxisControls(QWidget* Parent, TShpAxisControls& A) {
    auto* l = static_cast<QVBoxLayout*>(Parent->layout());
    auto* row = new QHBoxLayout;
    auto* gType = new QGroupBox(U("座標系"), Parent);
    auto* lt = new QVBoxLayout(gType);
    const char* types[2] = {"X , Y", "B , L → X , Y "};
    for (int i = 0; i < 2; ++i) {
        A.AxisType[i] = new QRadioButton(U(types[i]), gType);
        lt->addWidget(A.AxisType[i]);
    }
    A.AxisType[0]->setChecked(true);
    row->addWidget(gType);
    const char* datums[3] = {"日本測地系(JGD2011)", "日本測地系(JGD2000)", "日本測地系(TD)"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(U(g == 0 ? "変換元測地系" : "変換先測地系"), Parent);
        auto* lb = new QVBoxLayout(box);
        auto* grp = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            QRadioButton* b = new QRadioButton(U(datums[i]), box);
            grp->addButton(b);
            lb->addWidget(b);
            (g == 0 ? A.Datum1 : A.Datum2)[i] = b;
            b->setEnabled(false);
        }
        (g == 0 ? A.Datum1 : A.Datum2)[0]->setChecked(true);
        row->addWidget(box);
        if (g == 0) {
            A.Arrow = new QLabel(U("⇒"), Parent);
            A.Arrow->setEnabled(false);
            row->addWidget(A.Arrow);
        }
    }
    l->addLayout(row);
    auto* lz = new QHBoxLayout;
    lz->addWidget(new QLabel(U("原点番号"), Parent));
    A.Zone = new QComboBox(Parent);
    A.Zone->setEnabled(false);
    lz->addWidget(A.Zone, 1);
    l->addLayout(lz);
    const QString prefix = &A == &FileAxis ? "File" : "Folder";
    A.AxisType[0]->setObjectName("rgp" + prefix + "AxisType0");
    A.AxisType[1]->setObjectName("rgp" + prefix + "AxisType1");
    A.Zone->setObjectName("cmb" + prefix + "Zone");
    for (int i = 0; i < 3; ++i) {
        A.Datum1[i]->setObjectName("rgp" + prefix + "Datum1_" + QString::number(i));
        A.Datum2[i]->setObjectName("rgp" + prefix + "Datum2_" + QString::number(i));
    }
    for (int i = 0; i < 2; ++i)
        connect(A.AxisType[i], &QRadioButton::toggled, this, [this, &A](bool on) {
            if (on)
                AxisTypeClick(A);
        });
}

void TKelSHP02Form::AxisTypeClick(TShpAxisControls& A) {
    const bool on = A.AxisTypeIndex() == 1;
    for (int i = 0; i < 3; ++i) {
        A.Datum1[i]->setEnabled(on);
        A.Datum2[i]->setEnabled(on);
    }
    A.Zone->setEnabled(on);
    A.Arrow->setEnabled(on);
    if (on && FAxisNo >= 0)
        A.Zone->setCurrentIndex(FAxisNo);
}

TEsriShapeFile* TKelSHP02Form::ShpClass() const {
    const int i = FSession.List.IndexOf(FSession.ShpFile);
    if (FSession.OpenedIndex < 0 || i < 0)
        return nullptr;
    return &FSession.List.Items(i).FShpData;
}

bool TKelSHP02Form::FolderPage() const {
    return PageControl->currentWidget() == TabFolder;
}

bool TKelSHP02Form::Prepare() {
    EditFileName->setText(QString::fromStdString(FSession.ShpFile));
    CheckFile->setVisible(bool(FSession.SaveDialog));
    CheckFolder->setVisible(bool(FSession.SaveDialog));
    TEsriShapeFile* f = ShpClass();
    if (!f) {
        PageControl->setTabVisible(0, false);
        TabFile->setEnabled(false);
        // The folder is analysed at once: there is no single-file page to leave.
        const QSignalBlocker block(PageControl);
        PageControl->setCurrentWidget(TabFolder);
        FCurrentPage = 1;
        if (!makeGrid())
            return true;
        return true;
    }
    const int32_t z = ShpZonePreset(*f);
    if (z >= 0) {
        FAxisNo = z;
        FileAxis.Zone->setCurrentIndex(z);
        FolderAxis.Zone->setCurrentIndex(z);
    }
    SetData();
    return true;
}

void TKelSHP02Form::SetData() {
    TEsriShapeFile* f = ShpClass();
    if (!f)
        return;
    EditShapeType->setText(QString::fromUtf8(f->Header()->ShapeTypeText()));
    const bool table = HasTable(*f);
    EditDbf->setText(U(table ? "データあり" : "データなし"));
    BtnDbf->setEnabled(table);
    const bool zOk = TakesDbfHeight(f->Header()->Shapetype) && f->DBFExist() && !f->DbfList().empty();
    if (!zOk)
        f->FZvalueToDbf = false;
    CbxZFromDbf->setEnabled(zOk);
    EditRecords->setText(QLocale(QLocale::English).toString(f->Count()));
    BtnRecord->setEnabled(f->Count() != 0);
    EditPoints->setText(QLocale(QLocale::English).toString(qlonglong(f->GetAllPoint())));
    CmbDbfField->clear();
    for (const auto& d : f->DbfList())
        CmbDbfField->addItem(QString::fromStdString(d.first));
    if (!f->DbfList().empty())
        CmbDbfField->setCurrentIndex(f->DbfIdxToItemIdx(f->FDbfIndex));
    CbxZFromDbf->setChecked(f->FZvalueToDbf);
    CmbDbfField->setEnabled(zOk && f->FZvalueToDbf);
    EditLayer->setText(QString::fromStdString(f->FLayerName));
    SetImgColor();
    CheckPlotBox->setChecked(f->FPlotBox || CheckPlotBox->isChecked());
}

void TKelSHP02Form::GetData() {
    TEsriShapeFile* f = ShpClass();
    if (!f)
        return;
    f->FLayerName = EditLayer->text().toStdString();
    f->FAxisType = FileAxis.AxisTypeIndex();
    f->FAxisMode1 = 2 - FileAxis.Datum1Index();
    f->FAxisMode2 = 2 - FileAxis.Datum2Index();
    f->FAxisNo = FileAxis.Zone->currentIndex() + 1;
    f->FLimitAxis = false;
    f->FPlotBox = CheckPlotBox->isChecked();
    f->FZvalueToDbf = CbxZFromDbf->isEnabled() && CbxZFromDbf->isChecked();
    f->FDbfIndex = CmbDbfField->count() > 0 ? f->ItemIdxToDbfIdx(CmbDbfField->currentIndex()) : -1;
}

void TKelSHP02Form::SetImgColor() {
    QPixmap pm(ImgColor->size());
    pm.fill(palette().window().color());
    if (TEsriShapeFile* f = ShpClass()) {
        QPainter p(&pm);
        p.setPen(QPen(ColorOf(f->FLineColor), 1));
        const int h = pm.height() / 2;
        p.drawLine(0, h, pm.width(), h);
        p.drawLine(0, h - 1, pm.width(), h - 1);
    }
    ImgColor->setPixmap(pm);
}

bool TKelSHP02Form::makeGrid() {
    {
        TWaitCursor wait;
        LabelProgress->show();
        FSession.List.LoadFromFileAll([this](const std::string& t) {
            LabelProgress->setText(QString::fromStdString(t));
            LabelProgress->repaint();
        });
        LabelProgress->hide();
    }
    FSession.List.Pack();
    FSession.OpenedIndex = FSession.OpenedIndex >= 0 ? FSession.List.IndexOf(FSession.ShpFile) : -1;
    FGridMade = true;
    if (FSession.List.Count() == 0) {
        dwaMessageDlg("フォルダに読み込み可能なシェープファイルがありません", mtWarning, {mbOK}, 0);
        PageControl->hide();
        BtnPreview->setEnabled(false);
        CheckPlotBox->setEnabled(false);
        BtnOK->setEnabled(false);
        return false;
    }
    PageControl->show();
    CheckPlotBox->setEnabled(true);
    BtnOK->setEnabled(true);
    SetGrid();
    KelGrid1->AdjustColWidthAll(true, false);
    KelGrid1->SetColWidths(6, QFontMetrics(KelGrid1->font()).horizontalAdvance(QStringLiteral("1")) * 31 + 4);
    return true;
}

void TKelSHP02Form::SetGrid() {
    TKelGrid& G = *KelGrid1;
    G.setUpdatesEnabled(false);
    const int n = FSession.List.Count();
    G.SetRowCount(n + 1);
    for (int i = 0; i < n; ++i) {
        const int r = i + 1;
        TEsriShapeFile& f = FSession.List.Items(i).FShpData;
        G.SetCtrlType(0, r, ctCheck);
        G.SetChecked(0, r, f.FConvertFlg);
        G.SetCells(1, r, std::filesystem::path(FSession.List.Items(i).FFilename).stem().string());
        G.SetCells(2, r, f.Header()->ShapeTypeText());
        G.SetCellType(3, r, ckInteger);
        G.SetCells(3, r, std::to_string(f.Count()));
        G.SetCtrlType(3, r, f.Count() != 0 ? ctButton : ctNone);
        G.SetCellType(4, r, ckInteger);
        G.SetCells(4, r, std::to_string(f.GetAllPoint()));
        G.SetCells(5, r, f.DBFExist() ? "DBF有り" : "DBF無し");
        G.SetCtrlType(5, r, f.DBFExist() ? ctButton : ctNone);
        G.SetCellType(6, r, ckInput | ckString);
        G.SetCells(6, r, f.FLayerName);
        G.SetCellType(7, r, ckInput | ckInteger);
        G.SetCtrlType(7, r, ctButton);
        G.SetCells(7, r, std::to_string(f.FLineColor));
        G.SetCtrlType(8, r, ctNone);
        G.SetCtrlType(9, r, ctNone);
        G.SetCellType(9, r, ckString);
        if (f.DbfList().empty()) {
            G.SetCells(8, r, "設定不可");
            G.SetCells(9, r, "設定可能項目無し");
        } else {
            if (TakesDbfHeight(f.Header()->Shapetype) && f.DBFExist()) {
                G.SetCtrlType(8, r, ctCheck);
                G.SetChecked(8, r, f.FZvalueToDbf);
                G.SetCells(8, r, f.FZvalueToDbf ? "読み込む" : "読み込まない");
            } else
                G.SetCells(8, r,
                           f.DBFExist() || !TakesDbfHeight(f.Header()->Shapetype) ? "設定不可" : "DBF無し");
            G.SetCtrlType(9, r, ctOther1);
            G.SetCellType(9, r, ckInput | ckString);
            const int item = f.DbfIdxToItemIdx(f.FDbfIndex);
            G.SetCells(9, r, f.DbfList()[size_t(item >= 0 ? item : 0)].first);
        }
    }
    G.setUpdatesEnabled(true);
    G.viewport()->update();
    SetGridCombo(G.Row());
}

void TKelSHP02Form::SetGridCombo(int Row) {
    TGridStrings names;
    if (Row >= 1 && Row - 1 < FSession.List.Count())
        for (const auto& d : FSession.List.Items(Row - 1).FShpData.DbfList())
            names.push_back(d.first);
    KelGrid1->ValueList().OtherValues().SetOtherValue(0, names);
}

void TKelSHP02Form::GetGrid() {
    TKelGrid& G = *KelGrid1;
    for (int i = 0; i < FSession.List.Count() && i + 1 < G.RowCount(); ++i) {
        const int r = i + 1;
        TEsriShapeFile& f = FSession.List.Items(i).FShpData;
        f.FConvertFlg = G.GetChecked(0, r);
        f.FLayerName = G.GetCells(6, r);
        f.FLineColor = std::atoi(G.GetCells(7, r).c_str());
        f.FZvalueToDbf = G.GetCtrlType(8, r) == ctCheck && G.GetChecked(8, r);
        f.FDbfIndex = -1;
        const std::string field = G.GetCells(9, r);
        for (size_t k = 0; k < f.DbfList().size(); ++k)
            if (f.DbfList()[k].first == field)
                f.FDbfIndex = f.ItemIdxToDbfIdx(int(k));
        f.FPlotBox = CheckPlotBox->isChecked();
        f.FAxisType = FolderAxis.AxisTypeIndex();
        f.FAxisMode1 = 2 - FolderAxis.Datum1Index();
        f.FAxisMode2 = 2 - FolderAxis.Datum2Index();
        f.FAxisNo = FolderAxis.Zone->currentIndex() + 1;
        f.FLimitAxis = false;
    }
}

bool TKelSHP02Form::InSelection(int Row) const {
    const TGridRect s = KelGrid1->Selection();
    return Row >= s.Top && Row <= s.Bottom && s.Bottom > s.Top;
}

void TKelSHP02Form::PageChanging(int To) {
    if (To == FCurrentPage)
        return;
    if (FCurrentPage == 0) {
        GetData();
        if (!makeGrid()) {
            const QSignalBlocker block(PageControl);
            PageControl->setCurrentIndex(0);
            return;
        }
        FolderAxis.Assign(FileAxis);
    } else {
        GetGrid();
        FileAxis.Assign(FolderAxis);
        SetData();
    }
    FCurrentPage = To;
}

void TKelSHP02Form::SortByTitle(int ACol) {
    if (ACol == 0) {
        for (int r = 1; r < KelGrid1->RowCount(); ++r) {
            const std::string name = KelGrid1->GetCells(1, r);
            KelGrid1->SetChecked(
                0, r, name.find("標高") != std::string::npos || name.find("等高線") != std::string::npos);
        }
        KelGrid1->viewport()->update();
        return;
    }
    if (ACol != 1 && ACol != 2 && ACol != 3 && ACol != 4 && ACol != 8)
        return;
    int mode = ACol;
    if (FLastSortMode == mode)
        mode = -mode;
    FLastSortMode = mode;
    GetGrid();
    FSession.List.Sort(mode);
    FSession.OpenedIndex = FSession.OpenedIndex >= 0 ? FSession.List.IndexOf(FSession.ShpFile) : -1;
    SetGrid();
}

bool TKelSHP02Form::CheckLayerName() {
    if (!FolderPage()) {
        GetData();
        return ShpClass() && ShpClass()->CheckLayerName();
    }
    GetGrid();
    bool any = false;
    for (int i = 0; i < FSession.List.Count(); ++i) {
        TEsriShapeFile& f = FSession.List.Items(i).FShpData;
        if (!f.FConvertFlg)
            continue;
        any = true;
        if (!f.CheckLayerName())
            return false;
    }
    if (!any) {
        dwaMessageDlg("変換ファイルが選択されていません", mtInformation, {mbOK}, 0);
        return false;
    }
    return true;
}

bool TKelSHP02Form::ShpToDovFile() {
    if (FSession.SaveDialog) {
        const bool ask = FolderPage() ? CheckFolder->isChecked() : CheckFile->isChecked();
        if (ask) {
            std::string name = FSession.DovFile;
            if (!FSession.SaveDialog(name))
                return false;
            FSession.DovFile = name;
        } else {
            const std::string name =
                std::filesystem::path(FSession.ShpFile).replace_extension(".dov").string();
            if (!MayOverwrite(name)) {
                FSession.DovFile.clear();
                return false;
            }
            FSession.DovFile = name;
        }
    }
    TWaitCursor wait;
    return FSession.Convert(FolderPage());
}

void TKelSHP02Form::Preview() {
    if (FSession.ShpFile.find_first_not_of(' ') == std::string::npos) {
        dwaMessageDlg("データを設定してください", mtError, {mbOK}, 0);
        return;
    }
    if (!CheckLayerName())
        return;
    std::string dov;
    try {
        dov = GetTempFileNameEx("", ".DOV");
    } catch (const std::exception& e) {
        dwaMessageDlg(e.what(), mtError, {mbOK}, 0);
        return;
    }
    const TPreviewFiles files(dov);
    {
        TWaitCursor wait;
        // A failed conversion has shown its message: no window then.
        if (!FSession.ConvertInto(FolderPage(), dov))
            return;
    }
    FAFL.SetData(ToAnsi(dov), ToAnsi("確認図面"));
    if (const TShpPreviewWindow& window = ShpPreviewWindow())
        window(this, {FAFL}, ShpPreviewStyle());
}

void TKelSHP02Form::done(int r) {
    if (r == QDialog::Accepted && (!CheckLayerName() || !ShpToDovFile()))
        return;
    SaveImportFormState(this, {CheckFile, CheckFolder, CheckPlotBox});
    QDialog::done(r);
}

void TKelSHP02Form::LabelDbfDblClick() {
    TEsriShapeFile* f = ShpClass();
    if (!f || !f->DBFExist() || f->DBFData().FieldDataCount() == -1 || f->DBFData().Count() == -1)
        return;
    if (dwaMessageDlg("DBFをCSVで保存します。", mtInformation, {mbYes, mbNo}, 0) != mrYes)
        return;
    if (f->DBFData().SaveToCsvFile(f->FileName()))
        dwaMessageDlg("DBFをCSVで保存しました。\r\r" +
                          std::filesystem::path(f->FileName()).replace_extension(".DBF.CSV").string(),
                      mtInformation, {mbOK}, 0);
}

void TKelSHP02Form::LabelPointsDblClick() {
    TEsriShapeFile* f = ShpClass();
    if (!f || dwaMessageDlg("座標群をCSVで保存します。", mtInformation, {mbYes, mbNo}, 0) != mrYes)
        return;
    if (f->SaveToPointCSVFile(f->FileName()))
        dwaMessageDlg("座標群をCSVで保存しました。\r\r" +
                          std::filesystem::path(f->FileName()).replace_extension(".Point.CSV").string(),
                      mtInformation, {mbOK}, 0);
}

bool TKelSHP02Form::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (o == LabelDbf) {
            LabelDbfDblClick();
            return true;
        }
        if (o == LabelPoints) {
            LabelPointsDblClick();
            return true;
        }
        if (o == ImgColor) {
            BtnColor->click();
            return true;
        }
        if (o == KelGrid1->viewport() && me->button() == Qt::LeftButton) {
            int32_t c = -1, r = -1;
            if (KelGrid1->MouseToCell(me->position().toPoint(), c, r) && r == 0) {
                SortByTitle(c);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void InstallShpInForm() {
    SetShpInForm([](TShpInSession& s) {
        TKelSHP02Form f(QApplication::activeWindow(), s);
        if (!f.Prepare())
            return false;
        return f.exec() == QDialog::Accepted;
    });
}

} // namespace kel
