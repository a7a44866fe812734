// The aerial-photo insert form's widgets.
#include "engine/rasterdrawing/ui/PhotoInsertForm.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/rasterdrawing/AerialPhoto.h"
#include "engine/rasterdrawing/RasterAdjust.h"
#include "engine/rasterdrawing/ui/PhotoDialogs.h"
#include "engine/rasterdrawing/ui/RasterFileDialogs.h"
#include "engine/rasterdrawing/ui/RasterPlacementForm.h"
#include "engine/rasterdrawing/ui/RasterPreviewWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include <filesystem>

namespace kel {

TLuPhotoForm::TLuPhotoForm(QWidget* owner, ILuGetDMArea* area)
    : QDialog(owner), CoordSystemDialog(ShowCoordSystemDialog), FArea(area) {
    setObjectName("TLuPhotoForm");
    ReferRasterFile = [this](std::string& file, bool& placed) { return DoReferRasterFile(file, placed); };
    OpenDialog = [](QWidget* owner, std::string& file) {
        return RunRasterOpenDialog(owner, RasterOpenFilter(), {}, file);
    };
    MakeTileImgDov = [this] { return DoMakeTileImgDov(); };
    setWindowTitle(QStringLiteral("航空写真を挿入"));
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);
    PageControl1->addTab(CreateFilePage(), QStringLiteral("ファイル参照"));
    PageControl1->addTab(CreateTilePage(), QStringLiteral("地理院タイル参照"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);

    ConnectControls();
    setMinimumSize(sizeHint());
    LoadFormPosition(this);
}

// The page "ファイル参照": the settings, the raster file and its preview.
QWidget* TLuPhotoForm::CreateFilePage() {
    auto* rst = new QWidget;
    auto* rg = new QGridLayout(rst);
    rg->addWidget(new QLabel(QStringLiteral("設定内容"), rst), 0, 0);
    edtStateText = new QLineEdit(rst);
    edtStateText->setReadOnly(true);
    rg->addWidget(edtStateText, 0, 1);
    btnPhotoConfig = new QPushButton(QStringLiteral("変更..."), rst);
    rg->addWidget(btnPhotoConfig, 0, 2);
    rg->addWidget(new QLabel(QStringLiteral("ファイル名"), rst), 1, 0);
    edtFileName = new QLineEdit(rst);
    edtFileName->setReadOnly(true);
    rg->addWidget(edtFileName, 1, 1);
    btnChange = new QPushButton(QStringLiteral("参照"), rst);
    rg->addWidget(btnChange, 1, 2);
    btnAdjust = new QPushButton(QStringLiteral("座標調整"), rst);
    btnAdjust->setEnabled(false);
    rg->addWidget(btnAdjust, 2, 2);
    Image = new TRasterPreviewWidget(rst);
    Image->setMinimumSize(240, 180);
    rg->addWidget(Image, 3, 0, 1, 3);
    rg->setRowStretch(3, 1);
    return rst;
}

// The page "地理院タイル参照": the tiles, their zoom level and the notes.
QWidget* TLuPhotoForm::CreateTilePage() {
    auto* tile = new QWidget;
    auto* tg = new QGridLayout(tile);
    tg->addWidget(new QLabel(QStringLiteral("表示タイル"), tile), 0, 0);
    cbxTileImg = new QComboBox(tile);
    cbxTileImg->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tg->addWidget(cbxTileImg, 0, 1, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("ズームレベル"), tile), 1, 0);
    EditZoomLv = new QSpinBox(tile);
    EditZoomLv->setRange(0, 21);
    EditZoomLv->setValue(15);
    EditZoomLv->setToolTip(
        QStringLiteral("タイルのズームレベルを指定する（数値が大きいほど、鮮明になります）"));
    tg->addWidget(EditZoomLv, 1, 1);
    LabelResolution = new QLabel(QStringLiteral("解像度"), tile);
    // As wide as the widest resolution (that of zoom level 1).
    LabelResolution->setMinimumWidth(
        LabelResolution->fontMetrics().horizontalAdvance(QString::fromStdString(TileResolutionText(1))) +
        2 * LabelResolution->margin() + 2);
    tg->addWidget(LabelResolution, 1, 2);
    chkClearPhoto = new QCheckBox(QStringLiteral("現図面の航空写真削除"), tile);
    tg->addWidget(chkClearPhoto, 2, 0, 1, 3);
    chkQuantColor = new QCheckBox(QStringLiteral("256色に減色"), tile);
    tg->addWidget(chkQuantColor, 3, 0, 1, 3);
    tg->addWidget(new QLabel(QStringLiteral("図面の座標系"), tile), 4, 0);
    edtStateText2 = new QLineEdit(tile);
    edtStateText2->setReadOnly(true);
    tg->addWidget(edtStateText2, 4, 1);
    btnCSInfo = new QPushButton(QStringLiteral("変更..."), tile);
    tg->addWidget(btnCSInfo, 4, 2);
    BtnMapGsiGo = new QToolButton(tile);
    BtnMapGsiGo->setObjectName("BtnMapGsiGo");
    BtnMapGsiGo->setText(QStringLiteral("地理院タイル一覧ページ"));
    BtnMapGsiGo->setEnabled(!TileListPageUrl().empty());
    tg->addWidget(BtnMapGsiGo, 5, 0, 1, 3);
    MemoCaution = new QPlainTextEdit(tile);
    MemoCaution->setReadOnly(true);
    MemoCaution->setPlainText(QStringLiteral("地理院タイル参照には、イン\nターネット接続が必要です。"));
    MemoCaution->setMaximumHeight(48);
    tg->addWidget(MemoCaution, 6, 0, 1, 3);
    RichEdit1 = new QPlainTextEdit(tile);
    RichEdit1->setReadOnly(true);
    QStringList notes;
    for (const std::string& l : TileNotes())
        notes << QString::fromStdString(l);
    RichEdit1->setPlainText(notes.join(QLatin1Char('\n')));
    tg->addWidget(RichEdit1, 7, 0, 1, 3);
    return tile;
}

// The handlers of the pages, the buttons, the tile choice and the zoom.
void TLuPhotoForm::ConnectControls() {
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        Logic.TilePage = i == 1;
        UpdateOKButton();
    });
    connect(btnPhotoConfig, &QPushButton::clicked, this, [this] {
        TLuPhotoConfig c = Logic.FPhotoConfig;
        TLuCSInfo cs = Logic.FCSInfo;
        if (ShowPhotoSetDialog(this, c, cs, 16102)) {
            Logic.FPhotoConfig = c;
            Logic.FCSInfo = cs;
            DispStateTexts();
        }
    });
    connect(btnChange, &QPushButton::clicked, this, [this] {
        std::string msg;
        if (!Logic.CanReferFile(msg)) {
            dwaMessageDlgOwned(this, msg, mtError, {mbOK}, 0);
            return;
        }
        std::string file;
        bool placed = false;
        if (!ReferRasterFile || !ReferRasterFile(file, placed))
            return;
        Logic.FPosFlg = placed;
        Logic.FRstFileName = file;
        edtFileName->setText(QString::fromStdString(file));
        btnPhotoConfig->setEnabled(file.empty());
        btnAdjust->setEnabled(!file.empty());
        UpdateOKButton();
        DispRaster();
    });
    connect(btnAdjust, &QPushButton::clicked, this, [this] {
        Logic.FPosFlg = OpenDibFile(FDovFileName);
        DispRaster();
    });
    connect(cbxTileImg, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (FShowing)
            return;
        Logic.TileSelected = i;
        ReadTileConfig();
        Logic.UpdateZoomRange();
        ShowTileConfig();
    });
    connect(EditZoomLv, &QSpinBox::valueChanged, this, [this](int z) {
        const std::string t = TileResolutionText(z);
        if (!t.empty())
            LabelResolution->setText(QString::fromStdString(t));
    });
    connect(btnCSInfo, &QPushButton::clicked, this, [this] {
        TLuCSInfo cs = Logic.FCSInfo;
        if (CoordSystemDialog && CoordSystemDialog(this, cs)) {
            Logic.FCSInfo = cs;
            DispStateTexts();
        }
    });
    connect(BtnMapGsiGo, &QToolButton::clicked, this, [this] {
        const std::string url = TileListPageUrl();
        if (url.empty())
            return;
        if (dwaMessageDlgOwned(this, "「地理院タイル一覧」ページをWEBブラウザで開きます\r\n(" + url + ")",
                               mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
            return;
        if (IHelpOpener* o = HelpOpener())
            o->OpenUrl(url);
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLuPhotoForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        HelpFileCommand(HelpFile, HELP_CONTEXT, PhotoFormHelpContext(Logic.TilePage));
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TLuPhotoForm::DoReferRasterFile(std::string& file, bool& placed) {
    file.clear();
    placed = false;
    std::string chosen;
    if (!OpenDialog || !OpenDialog(this, chosen))
        return false;
    bool positioned = false;
    try {
        if (!ConvertPhotoToDrawing(this, Logic.FPhotoConfig, Logic.FCSInfo, chosen, FDovFileName, positioned))
            return true;
    } catch (const std::exception& e) {
        dwaMessageDlgOwned(this, e.what(), mtError, {mbOK}, 0);
        return true;
    }
    placed = positioned || OpenDibFile(FDovFileName);
    std::error_code ec;
    if (std::filesystem::exists(chosen, ec))
        file = chosen;
    return true;
}

bool TLuPhotoForm::OpenDibFile(const std::string& file) {
    TKelDib00Form w(this, RasterRegStore());
    w.LoadDovFile(file);
    w.exec();
    // A registration the user declined to save is not in the file.
    return w.View.MDibz.PosFlg() && !w.View.Modified;
}

bool TLuPhotoForm::DoMakeTileImgDov() {
    dwaPushCursor(Qt::WaitCursor);
    bool placed = false;
    try {
        placed = kel::MakeTileImgDov(Logic, FArea, this, FDovFileName, TileServices);
    } catch (const std::exception& e) {
        dwaPopCursor();
        dwaMessageDlgOwned(this, e.what(), mtError, {mbOK}, 0);
        return false;
    }
    dwaPopCursor();
    return placed;
}

void TLuPhotoForm::DispRaster() {
    dwaPushCursor(Qt::WaitCursor);
    Image->LoadDrawing(FDovFileName);
    dwaPopCursor();
}

void TLuPhotoForm::DispStateTexts() {
    // The settings are read, not typed: each box as wide as its text.
    for (auto [edit, text] : {std::pair{edtStateText, Logic.FPhotoConfig.StateText(Logic.FCSInfo)},
                              std::pair{edtStateText2, Logic.FCSInfo.GetCaption()}}) {
        edit->setText(QString::fromStdString(text));
        const QMargins m = edit->textMargins();
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + m.left() + m.right() +
                              2 * frame + 8);
    }
}

void TLuPhotoForm::UpdateOKButton() {
    btnOK->setEnabled(Logic.OkEnabled());
}

void TLuPhotoForm::ShowTileConfig() {
    FShowing = true;
    cbxTileImg->clear();
    for (int i : Logic.TileItems)
        cbxTileImg->addItem(QString::fromUtf8(TileSources()[static_cast<size_t>(i)].Name), i + 1);
    cbxTileImg->setCurrentIndex(Logic.TileSelected);
    cbxTileImg->setEnabled(Logic.TileListEnabled);
    // The tile kinds' names whole.
    cbxTileImg->setMinimumWidth(cbxTileImg->sizeHint().width());
    EditZoomLv->setRange(Logic.ZoomMin, Logic.ZoomMax);
    EditZoomLv->setEnabled(Logic.ZoomEnabled);
    EditZoomLv->setValue(Logic.FTileImgConfig.ZoomLv);
    LabelResolution->setText(QString::fromStdString(TileResolutionText(EditZoomLv->value())));
    chkClearPhoto->setChecked(Logic.FTileImgConfig.ClearPhoto);
    chkQuantColor->setChecked(Logic.FTileImgConfig.IsDecreaseColor);
    FShowing = false;
}

void TLuPhotoForm::ReadTileConfig() {
    Logic.FTileImgConfig.ClearPhoto = chkClearPhoto->isChecked();
    Logic.FTileImgConfig.IsDecreaseColor = chkQuantColor->isChecked();
    Logic.FTileImgConfig.ZoomLv = EditZoomLv->value();
    Logic.FTileImgConfig.TileType = Logic.GetSelectedTileType();
}

void TLuPhotoForm::DispData() {
    DispStateTexts();
    ShowTileConfig();
    PageControl1->setCurrentIndex(Logic.TilePage ? 1 : 0);
    UpdateOKButton();
}

void TLuPhotoForm::done(int r) {
    if (r == QDialog::Accepted) {
        std::string msg;
        if (!Logic.TilePage) {
            if (!Logic.CanAcceptFile(msg)) {
                dwaMessageDlg(msg, mtInformation, {mbOK}, 0);
                return;
            }
        } else {
            ReadTileConfig();
            if (!Logic.CanAcceptTiles(FArea, this, msg)) {
                dwaMessageDlgOwned(this, msg, mtError, {mbOK}, 0);
                return;
            }
            if (MakeTileImgDov && !MakeTileImgDov())
                return;
        }
    }
    SaveFormPosition(this);
    QDialog::done(r);
}

bool ShowPhotoForm(QWidget* owner, IValueCache& cache, TLuCSInfo& csInfo, const std::string& drawingFile,
                   std::string& folder, bool& clearPhoto, ILuGetDMArea* area, bool debugMode) {
    TLuPhotoForm f(owner, area);
    f.FDovFileName = drawingFile;
    f.Logic.FCSInfo = csInfo;
    f.Logic.FDebugMode = debugMode;
    f.Logic.LoadValueCache(cache);
    f.DispData();
    if (f.exec() != QDialog::Accepted)
        return false;
    csInfo = f.Logic.FCSInfo;
    f.Logic.SaveValueCache(cache);
    if (f.Logic.TilePage) {
        folder.clear();
        clearPhoto = f.Logic.FTileImgConfig.ClearPhoto;
    } else {
        folder = std::filesystem::path(f.Logic.FRstFileName).parent_path().string();
        clearPhoto = false;
    }
    return true;
}

} // namespace kel
