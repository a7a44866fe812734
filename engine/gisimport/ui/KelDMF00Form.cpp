#include "engine/gisimport/ui/KelDMF00Form.h"
#include "engine/gisimport/ui/ImportFormats.h"

#include "core/base/AppPaths.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/editwin/EditSettings.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace kel {

void LoadImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);
void SaveImportFormState(QWidget* Form, std::initializer_list<QObject*> Controls);

namespace {

QString U(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}
// Texts of the DM files are Shift_JIS.
QString A(const std::string& s) {
    return QString::fromUtf8(FromAnsi(s).c_str());
}

// The two-bar progress window over the active window.
class TDmProgress2 final : public IDmConvertProgress {
public:
    TDmProgress2() : FForm(QApplication::activeWindow()) {}
    void Init(const std::vector<int64_t>& Steps) override {
        FForm.InitProgress(Steps);
        FForm.ShowProgress();
    }
    void Captions(const std::string& All, const std::string& Step) override {
        FForm.SetBarAllCaption(U(All));
        FForm.SetBarCaption(U(Step));
    }
    void Position(int64_t Lines) override { FForm.SetPosition(Lines); }
    void Next() override { FForm.NextStep(); }
    void Done() override { FForm.HideProgress(); }

private:
    TProgress2Form FForm;
};

const char* UnitName(int item) {
    return item == 0 ? "[mm単位]" : item == 1 ? "[cm単位]" : "[m単位]";
}

} // namespace

std::string DmSheetList(const std::vector<TDmMRecord*>& List) {
    std::string s;
    for (size_t i = 0; i < List.size(); ++i) {
        if (i > 0)
            s += i % 5 == 0 ? "\n\r" : ",";
        s += "[" + FromAnsi(List[i]->MapNum) + "]";
    }
    return s;
}

std::string DmAutoFailText(const std::vector<TDmMRecord*>& List, int Atr1Item, int Atr2Item) {
    return DmSheetList(List) + "\r\n" + "上記の図郭データは属性数値の単位の自動判定に失敗しました。" +
           "\r\n" + "\r\n" + "自動判定に失敗した図郭データの属性数値の単位は下記の設定で読み込みます。" +
           "\r\n" + "線,面,円,円弧(等高線等)=" + UnitName(Atr1Item) + "\r\n" +
           "点(基準点等)=" + UnitName(Atr2Item) + "\r\n" + "変換処理を続行しますか？";
}

std::string DmSelfDiffText(const std::vector<TDmMRecord*>& List) {
    return DmSheetList(List) + "\r\n" + "上記の図郭データはファイル別に属性数値の単位が異なるため。" +
           "\r\n" + "標高値を正しく読み込めない可能性があります。" + "\r\n" + "変換処理を続行しますか？";
}

TKelDMF01Form::TKelDMF01Form(QWidget* Owner, const QString& Text) : QDialog(Owner) {
    setObjectName("TKelDMF01Form");
    setWindowTitle(U("確認"));
    auto* v = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(Text);
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    v->addWidget(Memo1);
    auto* h = new QHBoxLayout;
    BtnYes = new QPushButton(U("変換する"), this);
    BtnNo = new QPushButton(U("キャンセル"), this);
    h->addWidget(BtnYes);
    h->addWidget(BtnNo);
    v->addLayout(h);
    connect(BtnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnNo, &QPushButton::clicked, this, &QDialog::reject);
}

int ShowDmConfirm(QWidget* Owner, const std::string& Text) {
    TKelDMF01Form f(Owner, U(Text));
    return f.exec();
}

TKelDM00Form::TKelDM00Form(QWidget* Owner, TDmHeadCtrl& Ctrl, TDmInChoice& Choice)
    : QDialog(Owner), FHeadCtrl(Ctrl), FChoice(Choice) {
    setObjectName("TKelDM00Form");
    setWindowTitle(U("DMデータファイル読み込み設定"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QGroupBox(U("ファイル情報"), this);
    auto* fl = new QFormLayout(head);
    auto edit = [&](QLineEdit*& e, const char* caption) {
        e = new QLineEdit(head);
        e->setReadOnly(true);
        fl->addRow(U(caption), e);
    };
    edit(EditMapNum, "図郭名称");
    edit(EditMapLevel, "地図情報レベル");
    edit(EditMapName, "タイトル名");
    edit(EditInputName, "入力機器名");
    edit(EditApproveNum, "公共測量承認番号");
    edit(EditFacilityName, "作業機関名");
    edit(EditFileName, "ファイル名");
    top->addWidget(head);

    auto* opt = new QGroupBox(U("読み込み設定"), this);
    auto* ol = new QVBoxLayout(opt);
    auto radio = [&](TKelRadioGroup*& g, const char* caption, const QStringList& items, QWidget* parent,
                     QBoxLayout* l) {
        g = new TKelRadioGroup(parent);
        g->SetCaption(U(caption));
        g->SetItems(items);
        g->SetItemIndex(0);
        l->addWidget(g);
    };
    radio(RGrpFact, "座標値の単位", {U("地図情報レベルに依存"), U("mm単位"), U("cm単位"), U("m単位")}, opt,
          ol);
    radio(RGrpLayer, "出力レイヤ", {U("CALS形式"), U("DM形式")}, opt, ol);
    cbxFolder = new QCheckBox(U("図面ファイルの出力先を指示する"), opt);
    ol->addWidget(cbxFolder);
    auto* attr = new QGroupBox(U("属性数値の単位"), opt);
    auto* al = new QVBoxLayout(attr);
    CbkAutoAttr = new QCheckBox(U("自動"), attr);
    CbkAutoAttr->setChecked(true);
    al->addWidget(CbkAutoAttr);
    const QStringList units = {U("mm単位"), U("cm単位"), U("m単位")};
    radio(RGrpAtr1, "線、面、円、円弧", units, attr, al);
    radio(RGrpAtr2, "点", units, attr, al);
    ol->addWidget(attr);
    cbxPlotFrame = new QCheckBox(U("図郭情報を出力"), opt);
    ol->addWidget(cbxPlotFrame);
    top->addWidget(opt);

    auto* grid = new QGroupBox(U("図郭割り情報"), this);
    auto* gl = new QVBoxLayout(grid);
    KelGrid1 = new QTableWidget(grid);
    gl->addWidget(KelGrid1);
    BtnAllSelect = new QPushButton(U("全て選択"), grid);
    gl->addWidget(BtnAllSelect);
    top->addWidget(grid);

    pnlBottom1 = new QWidget(this);
    auto* bottom = new QHBoxLayout(pnlBottom1);
    btnCheck = new QPushButton(U("確認"), pnlBottom1);
    btnCheck->setVisible(false);
    bottom->addWidget(btnCheck);
    bottom->addStretch();
    // The two buttons are placed by FormResize around the panel's centre.
    BtnOK = new QPushButton(U("変換"), pnlBottom1);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(U("キャンセル"), pnlBottom1);
    const QSize ok = BtnOK->sizeHint(), cancel = BtnCancel->sizeHint();
    pnlBottom1->setMinimumSize(2 * (std::max(ok.width(), cancel.width()) + 10) + 8,
                               std::max(ok.height(), cancel.height()) + 12);
    top->addWidget(pnlBottom1);
    pnlBottom1->installEventFilter(this);
    connect(btnCheck, &QPushButton::clicked, this, [this] { Preview(); });

    connect(CbkAutoAttr, &QCheckBox::toggled, this, [this] { EnableAttr(); });
    connect(BtnAllSelect, &QPushButton::clicked, this, [this] { SelectAll(); });
    mniAllSerect = new QAction(U("全て選択"), KelGrid1);
    mniNotAll = new QAction(U("全て選択解除"), KelGrid1);
    KelGrid1->addAction(mniAllSerect);
    KelGrid1->addAction(mniNotAll);
    KelGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(mniAllSerect, &QAction::triggered, this, [this] { SelectAll(); });
    connect(mniNotAll, &QAction::triggered, this, [this] { SelectNone(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(KelGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!FIsNodeChg)
            return;
        // The top-left box of a selected range of cells ticks or unticks
        // every sheet of the range with it.
        for (const QTableWidgetSelectionRange& r : KelGrid1->selectedRanges()) {
            if (!it || r.topRow() != it->row() || r.leftColumn() != it->column())
                continue;
            FIsNodeChg = false;
            for (int row = r.topRow(); row <= r.bottomRow(); ++row)
                for (int col = r.leftColumn(); col <= r.rightColumn(); ++col)
                    if (QTableWidgetItem* c = KelGrid1->item(row, col);
                        c && (c->flags() & Qt::ItemIsUserCheckable))
                        c->setCheckState(it->checkState());
            FIsNodeChg = true;
            break;
        }
        TakeTicks();
    });
    connect(KelGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int c) {
        FIsNodeChg = false;
        for (int r = 0; r < KelGrid1->rowCount(); ++r)
            if (QTableWidgetItem* it = KelGrid1->item(r, c); it && (it->flags() & Qt::ItemIsUserCheckable))
                it->setCheckState(Qt::Checked);
        FIsNodeChg = true;
        TakeTicks();
    });
    connect(KelGrid1->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int r) {
        FIsNodeChg = false;
        for (int c = 0; c < KelGrid1->columnCount(); ++c)
            if (QTableWidgetItem* it = KelGrid1->item(r, c); it && (it->flags() & Qt::ItemIsUserCheckable))
                it->setCheckState(Qt::Checked);
        FIsNodeChg = true;
        TakeTicks();
    });

    RGrpFact->SetItemIndex(std::clamp(ReadRegInteger("DMIO", "DmUnitFact", 0), 0, 3));
    RGrpLayer->SetItemIndex(std::clamp(ReadRegInteger("DMIO", "DmLayerMode", 0), 0, 1));
    cbxPlotFrame->setChecked(ReadRegBool("DMIO", "IsPlotFrame", false));
    cbxFolder->setChecked(ReadRegEqualFolder());
    LoadImportFormState(this, {});
    EnableAttr();
}

TKelDM00Form::~TKelDM00Form() = default;

void TKelDM00Form::EnableAttr() {
    RGrpAtr1->setEnabled(!CbkAutoAttr->isChecked());
    RGrpAtr2->setEnabled(!CbkAutoAttr->isChecked());
}

void TKelDM00Form::FillHeader() {
    const TDmHeadData* h = FHeadCtrl.ReserveHead();
    if (!h)
        return;
    EditFileName->setText(U(h->FileName()));
    EditMapNum->setText(A(h->MapNum()));
    EditMapLevel->setText(U(h->MapLevel()));
    EditMapName->setText(A(h->MapName()));
    EditInputName->setText(A(h->InputName()));
    EditApproveNum->setText(A(h->ApproveNum()));
    EditFacilityName->setText(A(h->FacilityName()));
    const int32_t u = h->UnitFact();
    if (u == 1 || u == 10 || u == 999) {
        QStringList items = RGrpFact->Items();
        items[0] = U(std::string("地図情報レベルに依存(") + (u == 1 ? "mm" : u == 10 ? "cm" : "m") + ")");
        const int keep = RGrpFact->ItemIndex();
        RGrpFact->SetItems(items);
        RGrpFact->SetItemIndex(keep);
    }
    if (h->AutoAttrFact1() > 0)
        RGrpAtr1->SetItemIndex(h->AutoAttrFact1() - 1);
    if (h->AutoAttrFact2() > 0)
        RGrpAtr2->SetItemIndex(h->AutoAttrFact2() - 1);
    if (h->AutoAttrFact1() == -1 || h->AutoAttrFact2() == -1)
        CbkAutoAttr->setChecked(false);
    EnableAttr();
}

void TKelDM00Form::FillGrid() {
    const bool was = FIsNodeChg;
    FIsNodeChg = false;
    KelGrid1->clear();
    KelGrid1->setColumnCount(FHeadCtrl.ColCount());
    KelGrid1->setRowCount(FHeadCtrl.RowCount());
    QStringList cols, rows;
    for (int c = 0; c < FHeadCtrl.ColCount(); ++c)
        cols << QString::asprintf("%.3d", c + 1);
    for (int r = 0; r < FHeadCtrl.RowCount(); ++r)
        rows << QString::asprintf("%.3d", r + 1);
    KelGrid1->setHorizontalHeaderLabels(cols);
    KelGrid1->setVerticalHeaderLabels(rows);
    for (int c = 0; c < FHeadCtrl.ColCount(); ++c)
        for (int r = 0; r < FHeadCtrl.RowCount(); ++r) {
            auto* it = new QTableWidgetItem;
            if (TDmMRecord* m = FHeadCtrl.Items(c, r)) {
                it->setText(A(m->MapNum));
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                it->setCheckState(m->IsCheck ? Qt::Checked : Qt::Unchecked);
                if (m->IsReserve)
                    it->setBackground(Qt::yellow);
                else if (m->IsCheck)
                    it->setBackground(Qt::cyan);
            } else {
                it->setFlags(Qt::ItemIsEnabled);
            }
            KelGrid1->setItem(r, c, it);
        }
    KelGrid1->resizeColumnsToContents();
    for (int c = 0; c < KelGrid1->columnCount(); ++c)
        KelGrid1->setColumnWidth(c, std::max(KelGrid1->columnWidth(c), 70));
    FIsNodeChg = was;
}

void TKelDM00Form::TakeTicks() {
    bool changed = false;
    for (int c = 0; c < FHeadCtrl.ColCount(); ++c)
        for (int r = 0; r < FHeadCtrl.RowCount(); ++r) {
            TDmMRecord* m = FHeadCtrl.Items(c, r);
            const QTableWidgetItem* it = KelGrid1->item(r, c);
            if (!m || !it)
                continue;
            const bool on = it->checkState() == Qt::Checked;
            changed = changed || on != m->IsCheck;
            m->IsCheck = on;
        }
    if (changed) {
        FHeadCtrl.RenewAdjoinMap();
        FHeadCtrl.IsCheckNone();
        FillGrid();
    }
}

void TKelDM00Form::SelectAll() {
    auto all = [this] {
        for (int c = 0; c < FHeadCtrl.ColCount(); ++c)
            for (int r = 0; r < FHeadCtrl.RowCount(); ++r)
                if (TDmMRecord* m = FHeadCtrl.Items(c, r))
                    m->IsCheck = true;
    };
    all();
    while (FHeadCtrl.RenewAdjoinMap())
        all();
    FillGrid();
}

void TKelDM00Form::SelectNone() {
    for (int c = 0; c < FHeadCtrl.ColCount(); ++c)
        for (int r = 0; r < FHeadCtrl.RowCount(); ++r)
            if (TDmMRecord* m = FHeadCtrl.Items(c, r))
                m->IsCheck = false;
    FHeadCtrl.IsCheckNone();
    FillGrid();
}

void TKelDM00Form::BtnOKClick() {
    std::vector<TDmMRecord*> list;
    std::string text;
    if (CbkAutoAttr->isChecked()) {
        FHeadCtrl.AttrFactAuto(list);
        if (!list.empty())
            text = DmAutoFailText(list, RGrpAtr1->ItemIndex(), RGrpAtr2->ItemIndex());
    } else {
        FHeadCtrl.AttrFactSelf(RGrpAtr1->ItemIndex() + 1, RGrpAtr2->ItemIndex() + 1, list);
        if (!list.empty())
            text = DmSelfDiffText(list);
    }
    if (!text.empty() && ShowDmConfirm(this, text) != QDialog::Accepted)
        return;
    FChoice.Opt = FormOptions();
    FChoice.Folder = cbxFolder->isChecked();
    accept();
}

void TKelDM00Form::FormResize() {
    const int centre = pnlBottom1->width() / 2;
    const QSize ok = BtnOK->sizeHint(), cancel = BtnCancel->sizeHint();
    BtnOK->setGeometry(centre - 10 - ok.width(), (pnlBottom1->height() - ok.height()) / 2, ok.width(),
                       ok.height());
    BtnCancel->setGeometry(centre + 10, (pnlBottom1->height() - cancel.height()) / 2, cancel.width(),
                           cancel.height());
}

bool TKelDM00Form::eventFilter(QObject* o, QEvent* e) {
    if (o == pnlBottom1 && e->type() == QEvent::Resize)
        FormResize();
    // Three double clicks on the bottom panel show "確認".
    if (o == pnlBottom1 && e->type() == QEvent::MouseButtonDblClick && ++FBottomClicks >= 3)
        btnCheck->setVisible(true);
    return QDialog::eventFilter(o, e);
}

void TKelDM00Form::Preview() {
    std::string dov;
    try {
        dov = GetTempFileNameEx("ZDM", ".dov");
    } catch (const std::exception& e) {
        dwaMessageDlg(e.what(), mtError, {mbOK}, 0);
        return;
    }
    struct TRemove {
        std::string F;
        ~TRemove() {
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(F).replace_extension(".lux"), ec);
            DeleteTempFile(F);
        }
    } remove{dov};
    const TDMOption o = FormOptions();
    try {
        ConvertDmFiles(FHeadCtrl.HeadList(), dov, &o);
    } catch (const std::exception& e) {
        dwaMessageDlg(e.what(), mtError, {mbOK}, 0);
        return;
    }
    TDovFileList page{};
    page.SetData(ToAnsi(dov), ToAnsi("確認図面"));
    if (const TShpPreviewWindow& window = ShpPreviewWindow())
        window(this, {page}, kDmPreviewStyle);
}

TDMOption TKelDM00Form::FormOptions() const {
    TDMOption o;
    o.Init();
    o.UnitFact = RGrpFact->ItemIndex();
    o.IsAutoAttr = CbkAutoAttr->isChecked();
    o.Atr1Fact = RGrpAtr1->ItemIndex() + 1;
    o.Atr2Fact = RGrpAtr2->ItemIndex() + 1;
    o.LAYERMode = RGrpLayer->ItemIndex();
    o.IsSpRead = true;
    o.IsPlotFrame = cbxPlotFrame->isChecked();
    o.IsNotMergin = true;
    return o;
}

bool TKelDM00Form::ShowForm(bool IsFolder) {
    cbxFolder->setVisible(IsFolder);
    FillHeader();
    FillGrid();
    FIsNodeChg = true;
    return exec() == QDialog::Accepted;
}

void TKelDM00Form::done(int r) {
    {
        // The dialog's choices and state reach the settings file in one write.
        TRegWriteBatch batch;
        WriteRegInteger("DMIO", "DmUnitFact", RGrpFact->ItemIndex());
        WriteRegInteger("DMIO", "DmLayerMode", RGrpLayer->ItemIndex());
        WriteRegBool("DMIO", "IsPlotFrame", cbxPlotFrame->isChecked());
        SaveImportFormState(this, {});
    }
    QDialog::done(r);
}

namespace {

// The shared progress form while the folder is searched: no parent, one
// bar up to the number of files.
class TDmSearchProgress final : public IDmSearchProgress {
public:
    TDmSearchProgress(int64_t Max, const std::string& Title) : FForm(nullptr) {
        FForm.SetMax(Max);
        FForm.SetTitle(U(Title));
        FForm.Start();
    }
    ~TDmSearchProgress() override { FForm.Finish(); }
    void Position(int64_t Index) override { FForm.SetPosition(Index); }

private:
    TProgressForm FForm;
};

} // namespace

void InstallDmInForm() {
    SetDmSearchProgressFactory(
        [](int64_t Max, const std::string& Title) -> std::unique_ptr<IDmSearchProgress> {
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                return nullptr;
            return std::make_unique<TDmSearchProgress>(Max, Title);
        });
    SetDmProgressFactory([]() -> std::unique_ptr<IDmConvertProgress> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        return std::make_unique<TDmProgress2>();
    });
    SetDmSettings(
        {[](const std::string& s, const std::string& n, int32_t d) { return ReadRegInteger(s, n, d); },
         [](const std::string& s, const std::string& n, bool d) { return ReadRegBool(s, n, d); }});
    SetDmInForm([](TDmHeadCtrl& Ctrl, TDmInChoice& Choice) {
        TKelDM00Form f(QApplication::activeWindow(), Ctrl, Choice);
        const bool ok = f.ShowForm(Choice.HasDialog);
        if (ok && Choice.HasDialog)
            WriteRegEqualFolder(Choice.Folder);
        return ok;
    });
    // The edit window's import of ".dm" files, with its save dialog.
    RegisterImportFormFormat("DM", {".dm"}, "DMファイル", TDwaOpenFileType::mftDm, 7200,
                             [](const std::string& source, std::string& dov, bool saveDialog) {
                                 const TDmSaveDialogRun dialog(AskDovDestination);
                                 return RunDmInForm(source, dov, saveDialog ? &dialog : nullptr);
                             });
    // The conversion dialog offers it with the digital-map features on.
    RegisterImportFormConversion("DM", FormatSwitches({fsDm}), 8100);
}

} // namespace kel
