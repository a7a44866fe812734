#include "engine/dxfimport/ui/DxfInForm2.h"

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "core/base/ScopedSetter.h"
#include "engine/controls/FormState.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/ui/BrelProgressForm.h"
#include "engine/dxfimport/ui/PdfInForm.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditExchange.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>

namespace kel {

namespace {

namespace fs = std::filesystem;

std::string Native(const QString& s) {
    return s.toStdString();
}

bool Exists(const std::string& f) {
    std::error_code ec;
    return !f.empty() && fs::is_regular_file(f, ec);
}

} // namespace

void RegisterPdfConversion() {
    RegisterDxfImportFormats();
    const TExchangeFormat* pdf = FindFormat("PDF");
    if (!pdf)
        return;
    // One reader for the conversion dialog and the edit window's open
    // command: the page chosen in the page dialog becomes the drawing
    // beside the destination (a page suffix for a file of several pages);
    // the dialog and its errors speak for themselves.
    if (!pdf->Read)
        SetFormatReader("PDF", [](const TFormatReadArgs& a) {
            QWidget* owner = a.Owner ? static_cast<QWidget*>(a.Owner) : QApplication::activeWindow();
            TFormatReadResult r;
            if (!PdfToDrawing(Dwgate(), QtPdfImportUi(owner, a.HelpContext), a.Source, a.Dest, r.Written))
                r = {kReaderCancelled, {}};
            return r;
        });
}

TDxfInForm2::TDxfInForm2(QWidget* owner, const TDxfInEnvironment& env)
    : QMainWindow(owner, Qt::Dialog), FEnv(env) {
    setObjectName("TDxfInForm2");
    setWindowTitle(QString::fromUtf8("現況読み込み（*.DXF,*.BMP → *.DOV変換）"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    RegisterPdfConversion();
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* top = new QVBoxLayout(central);

    auto* pnlFold = new QWidget(central);
    pnlFold->setObjectName("pnlFold");
    auto* fold = new QGridLayout(pnlFold);
    rgpUnit = new QGroupBox(QString::fromUtf8("DXFの読み込み単位"), pnlFold);
    auto* ul = new QHBoxLayout(rgpUnit);
    rbUnitM = new QRadioButton(QString::fromUtf8("ｍ単位"), rgpUnit);
    rbUnitMm = new QRadioButton(QString::fromUtf8("ｍｍ単位"), rgpUnit);
    ul->addWidget(rbUnitM);
    ul->addWidget(rbUnitMm);
    fold->addWidget(rgpUnit, 0, 0, 1, 3);
    fold->addWidget(new QLabel(QString::fromUtf8("スプライン分割数"), pnlFold), 1, 0);
    edtSpDivCount = new QSpinBox(pnlFold);
    edtSpDivCount->setRange(5, 20);
    edtSpDivCount->setValue(20);
    fold->addWidget(edtSpDivCount, 1, 1);
    Label1 = new QLabel("(5～20)", pnlFold);
    fold->addWidget(Label1, 1, 2);
    chkSplineOpt = new QCheckBox(QString::fromUtf8("スプライン頂点整理"), pnlFold);
    chkSplineOpt->setObjectName("chkSplineOpt");
    fold->addWidget(chkSplineOpt, 2, 0);
    fold->addWidget(new QLabel(QString::fromUtf8("許容量(m)"), pnlFold), 2, 1);
    edtSpSimplyCapa = new QDoubleSpinBox(pnlFold);
    edtSpSimplyCapa->setObjectName("edtSpSimplyCapa");
    edtSpSimplyCapa->setDecimals(6);
    edtSpSimplyCapa->setRange(0, 9999.999999);
    edtSpSimplyCapa->setValue(9999.999999);
    fold->addWidget(edtSpSimplyCapa, 2, 2);
    BtnConv = new QPushButton(QString::fromUtf8("変換実行"), pnlFold);
    BtnConv->setToolTip(QString::fromUtf8("ファイルを変換"));
    fold->addWidget(BtnConv, 0, 3);
    top->addWidget(pnlFold);

    GroupBox1 = new QGroupBox(QString::fromUtf8("変換元ファイル名"), central);
    auto* g1 = new QHBoxLayout(GroupBox1);
    edtIFileName = new QLineEdit(GroupBox1);
    BtnRef1 = new QPushButton(QString::fromUtf8("参照"), GroupBox1);
    g1->addWidget(edtIFileName, 1);
    g1->addWidget(BtnRef1);
    top->addWidget(GroupBox1);
    GroupBox2 = new QGroupBox(QString::fromUtf8("変換後ファイル名"), central);
    auto* g2 = new QGridLayout(GroupBox2);
    edtOFileName = new QLineEdit(GroupBox2);
    BtnRef2 = new QPushButton(QString::fromUtf8("参照"), GroupBox2);
    ChkTirp1 = new QCheckBox(QString::fromUtf8("業務管理フォルダに出力"), GroupBox2);
    ChkTirp1->setObjectName("ChkTirp1");
    chkMakeTIN = new QCheckBox(QString::fromUtf8("TIN作成"), GroupBox2);
    ChkTirp1->hide();
    chkMakeTIN->hide();
    g2->addWidget(edtOFileName, 0, 0, 1, 2);
    g2->addWidget(BtnRef2, 0, 2);
    g2->addWidget(ChkTirp1, 1, 0);
    g2->addWidget(chkMakeTIN, 1, 1);
    GroupBox2->installEventFilter(this);
    top->addWidget(GroupBox2);
    BtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), central);
    top->addWidget(BtnCancel, 0, Qt::AlignRight);
    statusBar();

    QMenu* help = menuBar()->addMenu(QString::fromUtf8("ヘルプ(&H)"));
    Contents1 = help->addAction(QString::fromUtf8("目次(&C)"));
    Help2 = help->addAction(QString::fromUtf8("ヘルプの表示(&O)"));
    Help2->setShortcut(QKeySequence(Qt::Key_F1));

    connect(BtnConv, &QPushButton::clicked, this, [this] { BtnConvClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnRef1, &QPushButton::clicked, this, [this] { BtnRef1Click(); });
    connect(BtnRef2, &QPushButton::clicked, this, [this] { BtnRef2Click(); });
    connect(edtIFileName, &QLineEdit::textChanged, this, [this] {
        if (Exists(Native(edtIFileName->text())))
            UpdateOutputName();
    });
    connect(ChkTirp1, &QCheckBox::clicked, this, [this] { UpdateOutputName(); });
    connect(chkMakeTIN, &QCheckBox::clicked, this, [this] { UpdateOutputName(); });
    connect(Contents1, &QAction::triggered, this,
            [] { HelpFileCommand(GetEngineHelpFile(), HELP_CONTEXT, ConvertHelpContext(1000)); });
    connect(Help2, &QAction::triggered, this,
            [] { HelpFileCommand(GetEngineHelpFile(), HELP_CONTEXT, ConvertHelpContext(5000)); });
    adjustSize();
    setMinimumSize(size());
    setMaximumHeight(height());
    LoadFormPosition(this);
}

TDxfInForm2::~TDxfInForm2() {
    WriteSettings();
}

void TDxfInForm2::FormInit(bool AAllowBmpIn, bool AAllowPdfIn) {
    tirpMode = FEnv.Projel;
    if (!tirpMode) {
        ChkTirp1->setChecked(false);
        ChkTirp1->hide();
        FInitialDir = QCoreApplication::applicationDirPath();
    }
    FAllowBmpIn = AAllowBmpIn;
    FAllowPdfIn = AAllowPdfIn;
    FExtList.Init("全ての現況図ファイル", OfferedKinds(FEnv, FAllowBmpIn, FAllowPdfIn));
    setWindowTitle(QString::fromUtf8("現況読み込み"));
    FOpenFilter = QString::fromStdString(FExtList.GetFilter());
    if (FEnv.AllowDwg)
        rgpUnit->setTitle(QString::fromUtf8("DWG/DXFの読み込み単位"));
    TFormStateSection dxf("DXFIN"), lu("TeskLu"), zz("ZUROZADUZ");
    (dxf.ReadInteger("UnitFlg", 0) == 1 ? rbUnitMm : rbUnitM)->setChecked(true);
    edtSpDivCount->setValue(lu.ReadInteger("SpLineDivCount", 20));
    chkSplineOpt->setChecked(lu.ReadBool("SpLineOptimization", true));
    edtSpSimplyCapa->setValue(lu.ReadFloat("SpLineOptimizationCapacity", 0.01));
    // With the project library the states of the output switch and the
    // spline clean-up are the form's own.
    if (tirpMode)
        for (QObject* c : ProjelStateControls())
            LoadControlState(this, c);
    const std::string path = zz.ReadText("DXFINPATH2", "");
    std::error_code ec;
    if (!path.empty() && fs::is_directory(path, ec))
        FInitialDir = QString::fromStdString(path);
}

void TDxfInForm2::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

bool TDxfInForm2::SplineOptUse() const {
    return chkSplineOpt->isChecked();
}

double TDxfInForm2::SplineOptCapa() const {
    const double v = edtSpSimplyCapa->value();
    return v > 0 ? v : 0;
}

int32_t TDxfInForm2::UnitIndex() const {
    return rbUnitMm->isChecked() ? 1 : 0;
}

void TDxfInForm2::UpdateOutputName() {
    const std::string in = Native(edtIFileName->text());
    if (!Exists(in))
        return;
    edtOFileName->setText(QString::fromStdString(DefaultOutputName(in)));
}

void TDxfInForm2::DropFiles(const QStringList& files) {
    for (const QString& f : files) {
        const std::string name = Native(f);
        if (FExtList.FindExt(fs::path(name).extension().string()) != TDwaOpenFileType::mftUnknown) {
            const QSignalBlocker block(edtIFileName);
            edtIFileName->setText(f);
            UpdateOutputName();
            return;
        }
    }
}

void TDxfInForm2::Warn(const std::string& text) {
    dwaMessageDlg(text, mtWarning, {mbOK}, 0);
}

void TDxfInForm2::BtnConvClick() {
    ConvFlg = 0;
    ConvFileName.clear();
    TFormatReadArgs a;
    // The names as the system code page holds them.
    a.Source = FromAnsi(ToAnsi(Native(edtIFileName->text())));
    a.Dest = FromAnsi(ToAnsi(Native(edtOFileName->text())));
    a.Unit = UnitIndex();
    a.MakeTin = chkMakeTIN->isVisible() && chkMakeTIN->isChecked();
    a.SpDivCount = edtSpDivCount->value();
    a.Tolerance = SplineOptUse() ? SplineOptCapa() : -1.0;
    a.Title = szComment;
    TDxfInConvertUi ui;
    ui.Warn = [this](const std::string& w) { Warn(w); };
    ui.AskOverwrite = [](const std::string& q) {
        return dwaMessageDlg(q, mtWarning, {mbYes, mbNo}, 0) == mrYes;
    };
    // The readers that ask for one report to a progress window of this
    // dialog, the SXF import to its log window; every reader's windows
    // belong to the dialog.
    a.Owner = static_cast<QWidget*>(this);
    a.LogWindow = true;
    ui.Run = [this](const TExchangeFormat& run, const TFormatReader& read, TFormatReadArgs& args) {
        if (!run.Has(foConvertProgress))
            return read(args);
        IBrelProgress* p = brelCreateProgress(this);
        const TScopeRestore freeProgress([p] { delete dynamic_cast<QObject*>(p); });
        args.Progress = p;
        return read(args);
    };
    BtnConv->setEnabled(false);
    centralWidget()->setEnabled(false);
    TDxfInConvertResult r;
    try {
        r = RunConversion(FExtList, ConversionSwitches(FEnv, FAllowBmpIn, FAllowPdfIn), a, ui);
    } catch (...) {
        BtnConv->setEnabled(true);
        centralWidget()->setEnabled(true);
        throw;
    }
    BtnConv->setEnabled(true);
    centralWidget()->setEnabled(true);
    if (!r.FinalOutput.empty())
        edtOFileName->setText(QString::fromStdString(r.FinalOutput));
    ConvFlg = r.ConvFlg;
    ConvFileName = r.ConvFileName;
    if (ConvFlg != 0) {
        std::string folder = fs::path(CleanFileName(a.Source)).parent_path().string();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        TFormStateSection zz("ZUROZADUZ");
        zz.WriteText("DXFINPATH2", folder);
        zz.Flush();
        if (tirpMode)
            close();
    }
}

void TDxfInForm2::BtnRef1Click() {
    for (;;) {
        const QString f = QFileDialog::getOpenFileName(
            this, {}, edtIFileName->text().isEmpty() ? FInitialDir : edtIFileName->text(), FOpenFilter);
        if (f.isEmpty())
            return;
        bool lossy = false;
        (void)ToAnsi(Native(f), &lossy);
        if (lossy) {
            Warn("ファイル名、フォルダー名に環境依存文字が含まれています。選択をやり直して下さい。");
            continue;
        }
        edtIFileName->setText(f);
        UpdateOutputName();
        return;
    }
}

void TDxfInForm2::BtnRef2Click() {
    if (!Exists(CleanFileName(Native(edtIFileName->text())))) {
        Warn(kMsgInputInvalid);
        return;
    }
    for (;;) {
        const QString f = QFileDialog::getSaveFileName(this, {}, edtOFileName->text(),
                                                       QString::fromUtf8("Kel 図面ファイル(*.dov)|*.dov"));
        if (f.isEmpty())
            return;
        bool lossy = false;
        (void)ToAnsi(Native(f), &lossy);
        if (lossy) {
            Warn("ファイル名、フォルダー名に環境依存文字が含まれています。選択をやり直して下さい。");
            continue;
        }
        edtOFileName->setText(f);
        return;
    }
}

void TDxfInForm2::keyPressEvent(QKeyEvent* e) {
    // Esc is the abort button's key, as in a dialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (BtnCancel->isEnabled())
            BtnCancel->click();
        e->accept();
        return;
    }
    if (!e->isAutoRepeat())
        FKeysDown.insert(e->key());
    const auto mods = e->modifiers();
    if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier) && FKeysDown.count(Qt::Key_D) &&
        FKeysDown.count(Qt::Key_E)) {
        ++FDebugCount;
        chkMakeTIN->setVisible(FDebugCount % 4 == 0);
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TDxfInForm2::keyReleaseEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat())
        FKeysDown.erase(e->key());
    QMainWindow::keyReleaseEvent(e);
}

void TDxfInForm2::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TDxfInForm2::dropEvent(QDropEvent* e) {
    QStringList files;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    DropFiles(files);
    e->acceptProposedAction();
}

bool TDxfInForm2::eventFilter(QObject* o, QEvent* e) {
    if (o == GroupBox2 && e->type() == QEvent::MouseButtonDblClick)
        ChkTirp1->setVisible(tirpMode);
    return QMainWindow::eventFilter(o, e);
}

void TDxfInForm2::closeEvent(QCloseEvent* e) {
    WriteSettings();
    QMainWindow::closeEvent(e);
}

std::array<QObject*, 3> TDxfInForm2::ProjelStateControls() const {
    return {ChkTirp1, chkSplineOpt, edtSpSimplyCapa};
}

void TDxfInForm2::WriteSettings() {
    if (FSaved)
        return;
    FSaved = true;
    SaveFormPosition(this);
    if (tirpMode)
        for (QObject* c : ProjelStateControls())
            SaveControlState(this, c);
    TFormStateSection dxf("DXFIN"), lu("TeskLu");
    dxf.WriteInteger("UnitFlg", UnitIndex());
    dxf.Flush();
    lu.WriteInteger("SpLineDivCount", edtSpDivCount->value());
    lu.WriteBool("SpLineOptimization", chkSplineOpt->isChecked());
    lu.Flush();
    // The capacity as the 8 bytes of the Double.
    const double capa = edtSpSimplyCapa->value();
    std::vector<uint8_t> raw(sizeof capa);
    std::memcpy(raw.data(), &capa, sizeof capa);
    TRegistry reg;
    if (reg.OpenKey("\\" + GetAppRegKeyPath() + "\\TeskLu", true)) {
        reg.WriteBinaryData("SpLineOptimizationCapacity", raw);
        reg.CloseKey();
    }
}

} // namespace kel
