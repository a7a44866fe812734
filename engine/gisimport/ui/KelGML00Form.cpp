#include "engine/gisimport/ui/KelGML00Form.h"
#include "engine/gisimport/ui/ImportFormats.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/gis/ZoneAreaText.h"
#include "platform/sys/KelError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace kel {

void LoadImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);
void SaveImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The selection rectangle in order (a drag may run either way).
TGridRect Ordered(const TGridRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

QPushButton* Button(QWidget* Parent, const char* Name, const char* Caption) {
    auto* b = new QPushButton(U(Caption), Parent);
    b->setObjectName(Name);
    return b;
}

const char* const kAbout[9] = {
    "数値標高モデルの座標変換には、測量の公的機関が公開している",
    "座標変換の資料とパラメータファイルを使用しています。",
    "",
    "測地成果2011への変換:",
    "  座標補正パラメータファイル(PatchJGD)",
    "",
    "パラメータファイルの使用にあたっては、",
    "公開元の承認を得ています。",
    "(承認番号は製品の添付資料をご覧下さい)",
};

} // namespace

TKelGML00Form::TKelGML00Form(QWidget* Owner, TGmlDemSession& Session) : QDialog(Owner), FSession(Session) {
    setObjectName("KelGML00Form");
    setProperty("KelClassName", QStringLiteral("TKelGML00Form"));
    setWindowTitle(U("基盤地図情報（ 数値標高モデル）ファイル読み込み設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(530, 655);
    auto* top = new QVBoxLayout(this);
    gbZip = new QGroupBox(U("数値標高ファイル（ZIP）"), this);
    gbZip->setObjectName("gbZip");
    auto* zipRow = new QHBoxLayout(gbZip);
    zipRow->addWidget(new QLabel(U("ZIPファイル名"), gbZip));
    edZip = new QLineEdit(gbZip);
    edZip->setObjectName("edZip");
    edZip->setReadOnly(true);
    zipRow->addWidget(edZip, 1);
    top->addWidget(gbZip);

    gbData = new QGroupBox(U("出力設定"), this);
    gbData->setObjectName("gbData");
    auto* data = new QGridLayout(gbData);
    Label1 = new QLabel(U("変換対象メッシュ"), gbData);
    Label4 = new QLabel(U("※水色が選択状態"), gbData);
    Label4->setAutoFillBackground(true);
    Label4->setBackgroundRole(QPalette::Highlight);
    data->addWidget(Label1, 0, 0);
    data->addWidget(Label4, 0, 1);
    auto* buttons = new QVBoxLayout;
    BtnAllSel = Button(gbData, "BtnAllSel", "全選択");
    BtnFlipSel = Button(gbData, "BtnFlipSel", "全反転");
    BtnAllNoSel = Button(gbData, "BtnAllNoSel", "全解除");
    BtnSel = Button(gbData, "BtnSel", "選択");
    BtnNoSel = Button(gbData, "BtnNoSel", "解除");
    for (QPushButton* b : {BtnAllSel, BtnFlipSel, BtnAllNoSel, BtnSel, BtnNoSel})
        buttons->addWidget(b);
    buttons->addStretch(1);

    CreateMeshGrid();
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(GrdMeshNo);
    gridRow->addLayout(buttons);
    data->addLayout(gridRow, 1, 0, 1, 2);

    CreateXmlList();
    data->addWidget(XMLList, 2, 0, 1, 2);

    data->addLayout(CreateZoneRow(), 3, 0, 1, 2);
    cbDovFile = new QCheckBox(U("図面ファイルの出力先を指示する"), gbData);
    cbDovFile->setObjectName("cbDovFile");
    cbDovFile->setChecked(true);
    data->addWidget(cbDovFile, 4, 0, 1, 2);
    Label3 = new QLabel(U("このプログラムについて"), gbData);
    mePgmComm = new QPlainTextEdit(gbData);
    mePgmComm->setObjectName("mePgmComm");
    mePgmComm->setReadOnly(true);
    QStringList about;
    for (const char* l : kAbout)
        about << U(l);
    mePgmComm->setPlainText(about.join('\n'));
    data->addWidget(Label3, 5, 0, 1, 2);
    data->addWidget(mePgmComm, 6, 0, 1, 2);
    top->addWidget(gbData, 1);

    auto* bottom = new QHBoxLayout;
    BtnOK = Button(this, "BtnOK", "変換");
    BtnOK->setDefault(true);
    BitBtn1 = Button(this, "BitBtn1", "ｷｬﾝｾﾙ");
    bottom->addStretch(1);
    bottom->addWidget(BtnOK);
    bottom->addWidget(BitBtn1);
    top->addLayout(bottom);

    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAllSel, &QPushButton::clicked, this, [this] { SetAll(0); });
    connect(BtnFlipSel, &QPushButton::clicked, this, [this] { SetAll(1); });
    connect(BtnAllNoSel, &QPushButton::clicked, this, [this] { SetAll(2); });
    connect(BtnSel, &QPushButton::clicked, this, [this] { SetRange(gmsSelected); });
    connect(BtnNoSel, &QPushButton::clicked, this, [this] { SetRange(gmsUnselected); });
    setMinimumSize(530, 655);
    LoadImportFormState(this, {});
}

// The grid of the 11 by 11 meshes with their states.
void TKelGML00Form::CreateMeshGrid() {
    GrdMeshNo = new TKelGrid(gbData);
    GrdMeshNo->setObjectName("GrdMeshNo");
    GrdMeshNo->SetColCount(TGmlDemSession::kGrid);
    GrdMeshNo->SetRowCount(TGmlDemSession::kGrid);
    GrdMeshNo->SetFixedCols(1);
    GrdMeshNo->SetFixedRows(1);
    GrdMeshNo->SetOptions(GrdMeshNo->Options() | goRangeSelect);
    for (int i = 0; i < TGmlDemSession::kGrid; ++i) {
        GrdMeshNo->SetColWidths(i, 32);
        GrdMeshNo->SetRowHeights(i, 24);
    }
    for (int i = 1; i < TGmlDemSession::kGrid; ++i) {
        GrdMeshNo->SetCells(i, 0, std::to_string(i - 1));
        GrdMeshNo->SetCells(0, i, std::to_string(10 - i));
    }
    // All 121 cells in view: no scrolling.
    GrdMeshNo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdMeshNo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdMeshNo->setMinimumSize(33 * 11 + 8, 25 * 11 + 8);
    // Cells by state: grey without a file, aqua selected, the window colour
    // unselected, the highlight inside the selection rectangle.
    GrdMeshNo->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (c < 1 || r < 1)
            return;
        const TGMLMeshState s = FSession.GetSelectMode(c, r);
        const TGridRect sel = Ordered(GrdMeshNo->Selection());
        const bool inSel = c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
        QColor back = s == gmsEmpty      ? QColor(Qt::gray)
                      : s == gmsSelected ? QColor(Qt::cyan)
                                         : palette().base().color();
        if (inSel)
            back = palette().highlight().color();
        P.fillRect(R, back);
        P.setPen(s == gmsSelected ? palette().text().color() : QColor(192, 192, 192));
        P.drawText(R, Qt::AlignCenter, QString::fromStdString(TGmlDemSession::CellText(c, r)));
    };
    GrdMeshNo->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) {
        if (Key != Qt::Key_Space)
            return false;
        ToggleRange();
        return true;
    };
    GrdMeshNo->OnCheckCellEvent = [this](int32_t, int32_t) { SyncXMLList(); };
    GrdMeshNo->viewport()->installEventFilter(this);
}

// The list of the files of the meshes with its menu of check marks.
void TKelGML00Form::CreateXmlList() {
    XMLList = new QListWidget(gbData);
    XMLList->setObjectName("XMLList");
    XMLList->hide();
    pmList = new QMenu(XMLList);
    pmList->setObjectName("pmList");
    auto checkAll = [this](bool On) {
        for (int i = 0; i < XMLList->count(); ++i)
            XMLList->item(i)->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    };
    pmList->addAction(U("全て選択(&A)"), this, [checkAll] { checkAll(true); });
    pmList->addAction(U("全て選択解除(&R)"), this, [checkAll] { checkAll(false); });
    XMLList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(XMLList, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmList->popup(XMLList->mapToGlobal(p)); });
    connect(XMLList, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        const int i = XMLList->row(it);
        if (i >= 0 && i < int(FSession.XMLList.size()))
            FSession.XMLList[size_t(i)].Checked = it->checkState() == Qt::Checked;
    });
}

// The plane zone's number and the area it covers.
QHBoxLayout* TKelGML00Form::CreateZoneRow() {
    Label2 = new QLabel(U("原点番号"), gbData);
    cmbAxisNo = new QComboBox(gbData);
    cmbAxisNo->setObjectName("cmbAxisNo");
    for (int z = 1; z <= 19; ++z)
        cmbAxisNo->addItem(QString::number(z));
    meAxisName = new QPlainTextEdit(gbData);
    meAxisName->setObjectName("meAxisName");
    meAxisName->setReadOnly(true);
    meAxisName->setMaximumHeight(48);
    connect(cmbAxisNo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        FSession.AxisNo = i + 1;
        meAxisName->setPlainText(QString::fromStdString(GetZoneAreaText(i + 1)));
    });
    auto* zone = new QHBoxLayout;
    zone->addWidget(Label2);
    zone->addWidget(cmbAxisNo);
    zone->addWidget(meAxisName, 1);
    return zone;
}

TKelGML00Form::~TKelGML00Form() = default;

void TKelGML00Form::done(int r) {
    SaveImportFormState(this, {});
    QDialog::done(r);
}

void TKelGML00Form::ShowSession() {
    edZip->setText(QString::fromStdString(FSession.ZipFileName));
    const QSignalBlocker block(XMLList);
    XMLList->clear();
    for (const auto& x : FSession.XMLList) {
        auto* it = new QListWidgetItem(QString::fromStdString(x.Name), XMLList);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(x.Checked ? Qt::Checked : Qt::Unchecked);
    }
    const int zone = FSession.AxisNo;
    cmbAxisNo->setCurrentIndex(zone - 1);
    meAxisName->setPlainText(QString::fromStdString(GetZoneAreaText(zone)));
    GrdMeshNo->viewport()->update();
}

bool TKelGML00Form::ShowForm(bool IsSaveDlg) {
    cbDovFile->setVisible(IsSaveDlg);
    ShowSession();
    return exec() == QDialog::Accepted;
}

void TKelGML00Form::SyncXMLList() {
    FSession.SyncXMLList();
    const QSignalBlocker block(XMLList);
    for (int i = 0; i < XMLList->count() && i < int(FSession.XMLList.size()); ++i)
        XMLList->item(i)->setCheckState(FSession.XMLList[size_t(i)].Checked ? Qt::Checked : Qt::Unchecked);
    GrdMeshNo->viewport()->update();
}

void TKelGML00Form::SetAll(int How) {
    for (int c = 1; c < TGmlDemSession::kGrid; ++c)
        for (int r = 1; r < TGmlDemSession::kGrid; ++r) {
            if (How == 1)
                FSession.ToggleSelectMode(c, r);
            else
                FSession.SetSelectModeIfFile(c, r, How == 0 ? gmsSelected : gmsUnselected);
        }
    SyncXMLList();
}

void TKelGML00Form::SetRange(TGMLMeshState AState) {
    const TGridRect s = Ordered(GrdMeshNo->Selection());
    for (int c = s.Left; c <= s.Right; ++c)
        for (int r = s.Top; r <= s.Bottom; ++r)
            FSession.SetSelectModeIfFile(c, r, AState);
    SyncXMLList();
}

void TKelGML00Form::ToggleRange() {
    const TGridRect s = Ordered(GrdMeshNo->Selection());
    for (int c = s.Left; c <= s.Right; ++c)
        for (int r = s.Top; r <= s.Bottom; ++r)
            FSession.ToggleSelectMode(c, r);
    SyncXMLList();
}

void TKelGML00Form::BtnOKClick() {
    if (!FSession.AnyChecked()) {
        dwaMessageDlgOwned(this, "変換対象メッシュを選択して下さい", mtError, {mbOK}, 0);
        return;
    }
    accept();
}

bool TKelGML00Form::eventFilter(QObject* o, QEvent* e) {
    if (o == GrdMeshNo->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        FSession.ToggleSelectMode(GrdMeshNo->Col(), GrdMeshNo->Row());
        SyncXMLList();
        return false; // the grid finishes its own mouse handling
    }
    return QDialog::eventFilter(o, e);
}

void TKelGML00Form::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        BitBtn1->click();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void InstallGmlDemForm() {
    SetGmlDemForm([](TGmlDemSession& Session, bool IsSaveDlg, bool& Folder) {
        TKelGML00Form f(QApplication::activeWindow(), Session);
        const bool ok = f.ShowForm(IsSaveDlg);
        Folder = f.cbDovFile->isChecked();
        return ok;
    });
    // The elevation model's archives of the national base map.
    RegisterImportFormFormat(
        "Base map elevation model", {".zip"}, "基盤地図情報(数値標高モデル)", TDwaOpenFileType::mftZip, 7700,
        [](const std::string& source, std::string& dov, bool saveDialog) {
            return ExecGMLDemImport(source, dov, saveDialog ? TTxtSaveDialogRun(AskDovDestination) : nullptr);
        },
        [](std::string_view head) { return head.starts_with("PK\x03\x04"); });
}

} // namespace kel
