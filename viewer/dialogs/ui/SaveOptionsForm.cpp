#include "viewer/dialogs/ui/SaveOptionsForm.h"

#include "core/base/AppPaths.h"
#include "engine/controls/FormState.h"
#include "engine/controls/ui/ControlState.h"
#include "platform/win/SettingsStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kel {

namespace {

QComboBox* Combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

TTeskRD01Form::TTeskRD01Form(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TeskRD01Form"));
    setProperty("KelClassName", QString::fromLatin1(kSaveOptionsSection));
    setWindowTitle(QStringLiteral("モデル、動画保存ダイアログへの埋め込み用のパネル"));
    auto* top = new QVBoxLayout(this);

    // ---- model
    pnlModel = new QWidget(this);
    pnlModel->setObjectName(QStringLiteral("pnlModel"));
    {
        auto* l = new QHBoxLayout(pnlModel);
        grpOutputType = new QGroupBox(QStringLiteral("保存方法"), pnlModel);
        grpOutputType->setObjectName(QStringLiteral("grpOutputType"));
        auto* g = new QVBoxLayout(grpOutputType);
        rbPolyline = new QRadioButton(QStringLiteral("ポリライン"), grpOutputType);
        rbPolyline->setObjectName(QStringLiteral("rbPolyline"));
        rbTriangle = new QRadioButton(QStringLiteral("三角形分割"), grpOutputType);
        rbTriangle->setObjectName(QStringLiteral("rbTriangle"));
        rbPolyline->setChecked(true);
        g->addWidget(rbPolyline);
        g->addWidget(rbTriangle);
        chkOutDriveLine = new QCheckBox(QStringLiteral("走行ラインをポリライン出力"), pnlModel);
        chkOutDriveLine->setObjectName(QStringLiteral("chkOutDriveLine"));
        l->addWidget(grpOutputType);
        l->addWidget(chkOutDriveLine);
    }
    // ---- movie
    pnlMovie = new QWidget(this);
    pnlMovie->setObjectName(QStringLiteral("pnlMovie"));
    {
        auto* l = new QGridLayout(pnlMovie);
        l->addWidget(new QLabel(QStringLiteral("※動画保存には時間が掛かる場合があります"), pnlMovie), 0, 0, 1,
                     4);
        l->addWidget(new QLabel(QStringLiteral("又、HDDの空き容量は十分に確保しておいて下さい"), pnlMovie), 1,
                     0, 1, 4);
        cbxFPS = Combo(pnlMovie, "cbxFPS");
        for (const auto& i : kFpsItems)
            cbxFPS->addItem(QString::fromUtf8(i.Text), i.Value);
        cbxFPS->setCurrentIndex(kDefaultFpsRow);
        cbxSize = Combo(pnlMovie, "cbxSize");
        for (const auto& i : kMovieSizeItems)
            cbxSize->addItem(QString::fromUtf8(i.Text));
        cbxSize->setCurrentIndex(kDefaultMovieSizeRow);
        cbxBitRate = Combo(pnlMovie, "cbxBitRate");
        for (const auto& i : kBitRateItems)
            cbxBitRate->addItem(QString::fromUtf8(i.Text), i.Factor);
        cbxBitRate->setCurrentIndex(kDefaultBitRateRow);
        cbxCodec = Combo(pnlMovie, "cbxCodec");
        for (const auto& n : FCodecList.Names())
            cbxCodec->addItem(QString::fromStdString(n));
        cbxCodec->setCurrentIndex(cbxCodec->count() - 1);
        barQuality = new QSlider(Qt::Horizontal, pnlMovie);
        barQuality->setObjectName(QStringLiteral("barQuality"));
        barQuality->setRange(0, 100);
        lblQualityTitle = new QLabel(QStringLiteral("圧縮品質"), pnlMovie);
        lblQuality = new QLabel(QStringLiteral("(0)"), pnlMovie);
        btnConfig = new QPushButton(QStringLiteral("設定"), pnlMovie);
        btnAbort = new QPushButton(QStringLiteral("バージョン情報"), pnlMovie);
        ChkDispPlane = new QCheckBox(QStringLiteral("簡易平面図を表示"), pnlMovie);
        ChkDispPlane->setObjectName(QStringLiteral("ChkDispPlane"));
        ChkDispRouteName = new QCheckBox(QStringLiteral("線形名と測点を表示"), pnlMovie);
        ChkDispRouteName->setObjectName(QStringLiteral("ChkDispRouteName"));
        l->addWidget(new QLabel(QStringLiteral("FPS"), pnlMovie), 2, 0);
        l->addWidget(cbxFPS, 2, 1);
        l->addWidget(new QLabel(QStringLiteral("解像度"), pnlMovie), 2, 2);
        l->addWidget(cbxSize, 2, 3);
        l->addWidget(new QLabel(QStringLiteral("CODEC"), pnlMovie), 3, 0);
        l->addWidget(cbxCodec, 3, 1);
        l->addWidget(new QLabel(QStringLiteral("ビットレート"), pnlMovie), 3, 2);
        l->addWidget(cbxBitRate, 3, 3);
        l->addWidget(lblQualityTitle, 4, 0);
        l->addWidget(barQuality, 4, 1);
        l->addWidget(lblQuality, 4, 2);
        l->addWidget(btnConfig, 5, 0);
        l->addWidget(btnAbort, 5, 1);
        l->addWidget(ChkDispPlane, 6, 0, 1, 2);
        l->addWidget(ChkDispRouteName, 6, 2, 1, 2);
        connect(barQuality, &QSlider::valueChanged, this, [this](int v) {
            lblQuality->setText(QStringLiteral("(%1)").arg(v));
            const int row = cbxCodec->currentIndex();
            if (row >= 0 && row < FCodecList.Count())
                FCodecList.GetItem(row).Quality = v * 100;
        });
        connect(cbxCodec, &QComboBox::currentIndexChanged, this, [this] { cbxCodecChange(); });
        cbxCodecChange();
    }
    // ---- picture
    pnlPicture = new QWidget(this);
    pnlPicture->setObjectName(QStringLiteral("pnlPicture"));
    {
        auto* l = new QGridLayout(pnlPicture);
        lblComment1 = new QLabel(pnlPicture);
        lblComment2 = new QLabel(pnlPicture);
        cbxPicSize = Combo(pnlPicture, "cbxPicSize");
        for (const char* t : kPicSizeItems)
            cbxPicSize->addItem(QString::fromUtf8(t));
        grpPicOpt = new QGroupBox(QStringLiteral("任意サイズ設定"), pnlPicture);
        auto* g = new QFormLayout(grpPicOpt);
        cbxPicUnit = Combo(grpPicOpt, "cbxPicUnit");
        for (const char* t : kPicUnitItems)
            cbxPicUnit->addItem(QString::fromUtf8(t));
        auto edit = [&](const char* name) {
            auto* e = new QDoubleSpinBox(grpPicOpt);
            e->setObjectName(QString::fromLatin1(name));
            e->setRange(0, kMaxPictureSide);
            return e;
        };
        edtPicXSize = edit("edtPicXSize");
        edtPicYSize = edit("edtPicYSize");
        edtPicDPI = edit("edtPicDPI");
        edtPicDPI->setRange(kMinPictureDPI, kMaxPictureDPI);
        edtPicDPI->setDecimals(0);
        g->addRow(QStringLiteral("単位"), cbxPicUnit);
        g->addRow(QStringLiteral("横サイズ"), edtPicXSize);
        g->addRow(QStringLiteral("縦サイズ"), edtPicYSize);
        g->addRow(QStringLiteral("DPI"), edtPicDPI);
        cbxPicLineWeight = Combo(pnlPicture, "cbxPicLineWeight");
        for (const char* t : kLineWeightItems)
            cbxPicLineWeight->addItem(QString::fromUtf8(t));
        l->addWidget(new QLabel(QStringLiteral("画像サイズ"), pnlPicture), 0, 0);
        l->addWidget(cbxPicSize, 0, 1);
        l->addWidget(grpPicOpt, 1, 0, 1, 2);
        l->addWidget(new QLabel(QStringLiteral("線幅"), pnlPicture), 2, 0);
        l->addWidget(cbxPicLineWeight, 2, 1);
        l->addWidget(lblComment1, 3, 0, 1, 2);
        l->addWidget(lblComment2, 4, 0, 1, 2);
        connect(cbxPicSize, &QComboBox::currentIndexChanged, this, [this] { UpdatePicControl(); });
        connect(cbxPicUnit, &QComboBox::currentIndexChanged, this, [this] { UpdatePicControl(); });
    }
    top->addWidget(pnlModel);
    top->addWidget(pnlMovie);
    top->addWidget(pnlPicture);
    SetRoadMode(true);
    SetPictureInfo(TSavePictureInfo{});
}

TTeskRD01Form::~TTeskRD01Form() = default;

void TTeskRD01Form::cbxCodecChange() {
    // No compressor is ever opened: the only entry is uncompressed, so the
    // quality and the compressor's dialogs stay off.
    const int row = cbxCodec->currentIndex();
    const bool q = row >= 0 && row < FCodecList.Count() && FCodecList.GetItem(row).IC != 0 &&
                   FCodecList.GetItem(row).EnableQuality;
    barQuality->setEnabled(q);
    lblQuality->setEnabled(q);
    lblQualityTitle->setEnabled(q);
    btnConfig->setEnabled(false);
    btnAbort->setEnabled(false);
    if (q)
        barQuality->setValue(FCodecList.GetItem(row).Quality / 100);
}

int TTeskRD01Form::FPS() const {
    return cbxFPS->currentData().toInt();
}
std::uint32_t TTeskRD01Form::BitRate() const {
    return cbxBitRate->currentData().toUInt();
}
void TTeskRD01Form::Size(int& w, int& h) const {
    const int row = std::max(cbxSize->currentIndex(), 0);
    w = kMovieSizeItems[static_cast<std::size_t>(row)].Width;
    h = kMovieSizeItems[static_cast<std::size_t>(row)].Height;
}
bool TTeskRD01Form::OutputTriangles() const {
    return rbTriangle->isChecked();
}
bool TTeskRD01Form::OutputDriveLine() const {
    return chkOutDriveLine->isChecked();
}
bool TTeskRD01Form::DispPlane() const {
    return ChkDispPlane->isChecked();
}
bool TTeskRD01Form::DispRouteName() const {
    return ChkDispRouteName->isChecked();
}

TSavePictureInfo TTeskRD01Form::PictureInfo() const {
    TSavePictureInfo i;
    i.SizeMode = cbxPicSize->currentIndex();
    i.UnitMode = cbxPicUnit->currentIndex();
    i.LineWeight = cbxPicLineWeight->currentIndex();
    i.DPI = static_cast<int>(edtPicDPI->value());
    i.Width = edtPicXSize->value();
    i.Height = edtPicYSize->value();
    return ClampPictureInfo(i);
}

void TTeskRD01Form::SetPictureInfo(const TSavePictureInfo& in) {
    const TSavePictureInfo i = ClampPictureInfo(in);
    cbxPicSize->setCurrentIndex(i.SizeMode);
    cbxPicUnit->setCurrentIndex(i.UnitMode);
    cbxPicLineWeight->setCurrentIndex(i.LineWeight);
    edtPicDPI->setValue(i.DPI);
    UpdatePicControl();
    edtPicXSize->setValue(i.Width);
    edtPicYSize->setValue(i.Height);
}

TVfwCodec TTeskRD01Form::SelectedCodec() {
    const int row = cbxCodec->currentIndex();
    return row >= 0 && row < FCodecList.Count() ? FCodecList.GetItem(row) : FCodecList.Last();
}

void TTeskRD01Form::SetEnabledCodec(bool on) {
    cbxCodec->setEnabled(on);
    barQuality->setEnabled(on && barQuality->isEnabled());
    cbxBitRate->setEnabled(!on);
}

void TTeskRD01Form::SaveDlgTypeChange(int filterIndex) {
    const bool on = ModelOptionsEnabled(filterIndex);
    grpOutputType->setEnabled(on);
    chkOutDriveLine->setEnabled(on);
}

void TTeskRD01Form::SetRoadMode(bool road) {
    // Two lines broken between words: the designed break fell inside
    // "ワイヤーフレーム".
    lblComment1->setText(road ? QStringLiteral("※線幅 ： 法面エッジ、又は、")
                              : QStringLiteral("※線幅 ： ワイヤーフレーム表示時の線幅"));
    lblComment2->setText(road ? QStringLiteral("ワイヤーフレーム表示時の線幅") : QString());
}

void TTeskRD01Form::UpdatePicControl() {
    const TPicControlStates s = PicControlStates(cbxPicSize->currentIndex(), cbxPicUnit->currentIndex());
    grpPicOpt->setEnabled(s.Group);
    cbxPicUnit->setEnabled(s.Unit);
    edtPicDPI->setEnabled(s.DPI);
    edtPicXSize->setEnabled(s.XSize);
    edtPicYSize->setEnabled(s.YSize);
    if (s.Unit) {
        edtPicXSize->setDecimals(s.Decimals);
        edtPicYSize->setDecimals(s.Decimals);
    }
}

void TTeskRD01Form::LoadReg_Picture() {
    SetPictureInfo(kel::LoadReg_Picture(win::SettingsStore::Default(), GetAppRegKeyPath()));
}

void TTeskRD01Form::SaveReg_Picture() {
    const TSavePictureInfo i = PictureInfo();
    kel::SaveReg_Picture(win::SettingsStore::Default(), GetAppRegKeyPath(), i);
    SetPictureInfo(i);
}

void TTeskRD01Form::SaveReg() {
    SaveControlState(this, pnlModel);
    SaveControlState(this, pnlMovie);
}

void TTeskRD01Form::LoadReg() {
    LoadControlState(this, pnlMovie);
    LoadControlState(this, pnlModel);
    if (cbxCodec->currentIndex() < 0)
        cbxCodec->setCurrentIndex(cbxCodec->count() - 1);
    cbxCodecChange();
}

namespace {

// The extension of a filter pattern such as "*.png" (the first of several);
// empty for a pattern without one ("*", "*.*").
QString PatternSuffix(const QString& pattern) {
    const QString first = pattern.split(QLatin1Char(';')).front().trimmed();
    const int dot = static_cast<int>(first.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return QString();
    const QString ext = first.mid(dot + 1);
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) ? QString() : ext;
}

// Rows of the file list that stay in view below which the lent panel may
// not squeeze it.
constexpr int kMinFileRows = 10;

} // namespace

namespace {

// F1 pressed on the dialog or any of its controls runs the help.
class TF1Help final : public QObject {
public:
    TF1Help(QWidget& Dialog, const std::function<void()>& Help) : FDialog(Dialog), FHelp(Help) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || (w != &FDialog && !FDialog.isAncestorOf(w)))
            return false;
        FHelp();
        return true;
    }

private:
    QWidget& FDialog;
    const std::function<void()>& FHelp;
};

// The file list's type column in the interface's language: "フォルダー" for a
// folder, the extension and "ファイル" for a file (the toolkit's own names
// are English whatever the translation loaded).
class TFileTypeNames : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir())
            return QStringLiteral("フォルダー");
        const QString ext = info.suffix().toUpper();
        return ext.isEmpty() ? QStringLiteral("ファイル") : ext + QStringLiteral(" ファイル");
    }
};

// The type, size and date columns as wide as their widest text, refreshed
// whenever the list has read a folder.
void FitFileListColumns(QFileDialog& dlg) {
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dlg.findChild<QFileSystemModel*>();
    if (!tree || !model)
        return;
    const auto fit = [tree] {
        for (int c = 1; c < tree->header()->count(); ++c)
            tree->resizeColumnToContents(c);
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [fit](const QString&) { fit(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, tree, fit);
}

} // namespace

namespace {
constexpr const char* kLastSaveFolder = "LastSaveFolder";
} // namespace

QString SaveDialogStart(const std::string& dataFile, const QString& name) {
    TFormStateSection sec(kSaveOptionsSection);
    QString folder = QString::fromStdString(sec.ReadText(kLastSaveFolder, ""));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = dataFile.empty() ? QString() : QFileInfo(QString::fromStdString(dataFile)).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return name;
    return QDir(folder).filePath(QFileInfo(name).fileName());
}

void RememberSaveFolder(const QString& savedFile) {
    if (savedFile.isEmpty())
        return;
    TFormStateSection sec(kSaveOptionsSection);
    sec.WriteText(kLastSaveFolder, QFileInfo(savedFile).absolutePath().toStdString());
    sec.Flush();
}

bool ExecuteSaveDialog(QWidget* owner, QWidget* panel, const QString& title, const QString& filters,
                       int& filterIndex, const QString& defaultExt, QString& fileName,
                       const std::function<void(int)>& typeChange, const std::function<void()>& help) {
    TFileTypeNames typeNames; // outlives the dialog that reads it
    QFileDialog dlg(owner, title);
    // F1 wherever the focus is in the dialog: the key reaches the dialog
    // when the control with the focus leaves it.
    TF1Help f1(dlg, help);
    if (help)
        qApp->installEventFilter(&f1);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setIconProvider(&typeNames);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    FitFileListColumns(dlg);
    const QStringList parts = filters.split(QLatin1Char('|'));
    QStringList names, suffixes;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        names << parts[i];
        suffixes << PatternSuffix(parts[i + 1]);
    }
    dlg.setNameFilters(names);
    auto current = [&] { return static_cast<int>(names.indexOf(dlg.selectedNameFilter())) + 1; };
    // A name typed without an extension takes that of the chosen file type,
    // so that the type chosen in the list is the type written.
    auto useSuffix = [&] {
        const int i = current();
        const QString ext = i >= 1 && i <= suffixes.size() ? suffixes[i - 1] : QString();
        dlg.setDefaultSuffix((ext.isEmpty() ? defaultExt : ext).toLower());
    };
    if (filterIndex >= 1 && filterIndex <= names.size())
        dlg.selectNameFilter(names[filterIndex - 1]);
    useSuffix();
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString&) { useSuffix(); });
    // A folder alone (data without a name of its own) opens the dialog there.
    if (!fileName.isEmpty() && QFileInfo(fileName).isDir())
        dlg.setDirectory(fileName);
    else if (!fileName.isEmpty())
        dlg.selectFile(fileName);
    QWidget* home = panel ? panel->parentWidget() : nullptr;
    QLayout* homeLayout = home ? home->layout() : nullptr;
    const int homeAt = homeLayout ? homeLayout->indexOf(panel) : -1;
    // The panel goes below the file list, across the dialog's width; the
    // list keeps room for its rows, and the dialog grows by the panel.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()); grid && panel) {
        for (const char* view : {"listView", "treeView"})
            if (auto* v = dlg.findChild<QAbstractItemView*>(QLatin1String(view))) {
                const int row = std::max(v->fontMetrics().height() + 6, v->sizeHintForRow(0));
                v->setMinimumHeight(row * (kMinFileRows + 1) + v->frameWidth() * 2);
            }
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
        panel->show();
        dlg.resize(std::max(dlg.width(), dlg.minimumSizeHint().width()),
                   std::max(dlg.height(), dlg.minimumSizeHint().height()));
    }
    if (typeChange) {
        typeChange(filterIndex);
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                         [&](const QString&) { typeChange(current()); });
    }
    const bool ok = dlg.exec() == QDialog::Accepted;
    qApp->removeEventFilter(&f1);
    filterIndex = current();
    if (panel && home) {
        panel->setParent(home);
        if (auto* box = qobject_cast<QBoxLayout*>(homeLayout); box && homeAt >= 0)
            box->insertWidget(homeAt, panel);
        panel->show();
    }
    if (ok && !dlg.selectedFiles().isEmpty())
        fileName = dlg.selectedFiles().front();
    return ok;
}

} // namespace kel
