// The base of every route page: the page's tab and its place in the host's notebook, the master lists' names
// and indexes between the scene, the global and the local masters, grid sorting and the notes panel.
#include "viewer/dialogs/ui/RoutePageBase.h"

#include "viewer/dialogs/ui/RoutePageKit.h"

#include "viewer/dialogs/CommonProcs.h"
#include "viewer/dialogs/TextureList.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/ImageCheckForm.h"
#include "viewer/dialogs/ui/TexturePickerForm.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene/NoseBlocks.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"
#include "viewer/util/RoadHelp.h"

#include "core/base/AppPaths.h"
#include "core/records/TeskOfk.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/section/OfkRecords.h"
#include "platform/gdi/Bitmap.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"
#include "viewer/scene3d/RDTypes.h"
#include <QColorDialog>
#include <QDialogButtonBox>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kel {

using namespace routepages;

// ======================================================================
// Base page

TTeskRD1ZForm::TTeskRD1ZForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode, bool OfkSupport,
                             const char* TabCaption, std::int32_t HelpContext)
    : QDialog(nullptr), FOwner(AOwner), FCommonProcs(ACommonProcs), FGBLMst(amstdata), FLCLMst(bmstdata),
      FRoadMode(ARoadMode), FOfkSupport(OfkSupport), FTabCaption(Q(TabCaption)), FHelpContext(HelpContext) {
    // Both sheets are built for every page, but only the one GetTabSheet names is handed to the
    // host.
    setObjectName("TTeskRD1ZForm");
    auto* lay = new QVBoxLayout(this);
    PageCtl = new QTabWidget(this);
    lay->addWidget(PageCtl);
    // Created without a parent; addTab below makes the tab widget the owner.
    TabOfk = new QWidget;
    TabOfk->setObjectName("TabOfk");
    TabRoute = new QWidget;
    TabRoute->setObjectName("TabRoute");
    PageCtl->addTab(TabOfk, Q("横断面単位の設定用シート"));
    PageCtl->addTab(TabRoute, Q("線形単位の設定用シート"));
    auto* ofkLay = new QVBoxLayout(TabOfk);
    auto* topLay = new QHBoxLayout;
    pnl900 = NewPanel(TabOfk, topLay);
    topLay->addWidget(new QLabel(Q("横断面区間"), pnl900));
    cbxArea = new QComboBox(pnl900);
    cbxArea->setObjectName("cbxArea");
    topLay->addWidget(cbxArea);
    topLay->addStretch();
    ofkLay->addWidget(pnl900);
    auto* p100 = new QVBoxLayout;
    auto* Pnl100 = NewPanel(TabOfk, p100);
    auto* p110 = new QVBoxLayout;
    Pnl110 = NewPanel(Pnl100, p110);
    p100->addWidget(Pnl110, 1);
    auto* mesLay = new QVBoxLayout;
    PnlMes = NewPanel(Pnl100, mesLay);
    PnlMesMst1 = new QLabel(PnlMes);
    PnlMesMst2 = new QLabel(PnlMes);
    mesLay->addWidget(PnlMesMst1);
    mesLay->addWidget(PnlMesMst2);
    p100->addWidget(PnlMes);
    ofkLay->addWidget(Pnl100, 1);
    if (!OfkSupport) {
        // A per-route page works on its route sheet; the grid panel moves there.
        auto* rl = new QVBoxLayout(TabRoute);
        // Adding the panel to this layout makes Qt move it to the route sheet, together with its
        // grid and notes panel.
        rl->addWidget(Pnl100, 1);
    }
    PnlMes->setVisible(false);
    PnlMesMst1->clear();
    PnlMesMst2->clear();
    // The activated signal comes only from a user's choice, so filling the combo box or setting
    // its index in code doesn't trigger an area change.
    QObject::connect(cbxArea, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (FOwner)
            FOwner->AreaChange(i);
    });
    FColorHelpContext = GetHelpContextId(9200);
    PopupMenu = new QMenu(this);
    PopupMenu->addAction(Q("行削除(&D)"), this, [this] { DoCommand(tmDeleteLine); });
    PopupMenu->addAction(Q("行挿入(&I)"), this, [this] { DoCommand(tmInsertLine); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(Q("測点順にソート(&S)"), this, [this] { DoCommand(tmSort); });
}

// The sheet must come back first: while it sits in the host's notebook it belongs to that notebook
// and would stay behind as a tab whose handlers point at a destroyed page. PageCtl still exists
// here, since Qt deletes child widgets after this body.
TTeskRD1ZForm::~TTeskRD1ZForm() {
    RestorePageCtl();
}

QColorDialog* TTeskRD1ZForm::ColorDialog() {
    if (FColorDialog)
        return FColorDialog;
    // Made on first use: most pages never show it.
    FColorDialog = new QColorDialog(this);
    FColorDialog->setObjectName("ColorDialog");
    // Our own dialog, so that it can carry the help button.
    FColorDialog->setOption(QColorDialog::DontUseNativeDialog);
    // These values have red in the low byte: 0x00B2FF is red 255, green 178, blue 0. Custom slots
    // after the sixth are white.
    const uint32_t preset[6] = {0x505050, 0xFFFFFF, 0xB2B2B2, 0xBEBEBE, 0x00B2FF, 0x64C800};
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const uint32_t v = i < 6 ? preset[i] : 0xFFFFFF;
        // Custom colours are static in QColorDialog, so this sets them for the whole program, not
        // only for this dialog.
        QColorDialog::setCustomColor(i, QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
    }
    // Only the road help set has a page for the colour dialog.
    if (!IsRoadHelp())
        return FColorDialog;
    if (auto* box = FColorDialog->findChild<QDialogButtonBox*>()) {
        box->addButton(QDialogButtonBox::Help)->setText(Q("ヘルプ(&H)"));
        QObject::connect(box, &QDialogButtonBox::helpRequested, this, [this] {
            // HELP_CONTEXT of the road help file.
            if (FColorHelpContext != 0)
                HelpFileCommand(GetRoadHelpFile(), 1, FColorHelpContext);
        });
    }
    return FColorDialog;
}

// Creates the dialog if it doesn't exist yet. The result is null when no help button was added.
QAbstractButton* TTeskRD1ZForm::ColorHelpButton() {
    auto* box = ColorDialog()->findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Help) : nullptr;
}

QWidget* TTeskRD1ZForm::GetTabSheet() const {
    return FOfkSupport ? TabOfk : TabRoute;
}

// removeTab only detaches the sheet and doesn't delete it, so the same widget can be added to the
// host's notebook, which then owns it. A null notebook leaves the sheet where it is.
void TTeskRD1ZForm::SetPageCtl(QTabWidget* APageCtl) {
    if (!APageCtl)
        return;
    QWidget* sheet = GetTabSheet();
    const int i = PageCtl->indexOf(sheet);
    if (i >= 0)
        PageCtl->removeTab(i);
    APageCtl->addTab(sheet, FTabCaption);
    FHostPageCtl = APageCtl;
}

// May be called more than once: after the first call the host pointer is null and the sheet is
// already back, so nothing more happens.
void TTeskRD1ZForm::RestorePageCtl() {
    QWidget* sheet = GetTabSheet();
    if (FHostPageCtl) {
        const int i = FHostPageCtl->indexOf(sheet);
        if (i >= 0)
            FHostPageCtl->removeTab(i);
    }
    FHostPageCtl = nullptr;
    if (PageCtl->indexOf(sheet) < 0)
        PageCtl->addTab(sheet, FTabCaption);
}

TRDRouteData* TTeskRD1ZForm::GetRouteInfo(std::int32_t nRsnIdx) const {
    return FOwner ? FOwner->GetRoute(nRsnIdx) : nullptr;
}

// The three indices are stored before the lookup, so they describe the requested area even when
// null is returned.
TRDRouteData* TTeskRD1ZForm::KeepShownArea(std::int32_t nRsnIdx, std::int32_t nOfkIdx,
                                           std::int32_t nAreaIdx) {
    FRsnIdx = nRsnIdx;
    FOfkIdx = nOfkIdx;
    FAreaIdx = nAreaIdx;
    return GetRouteInfo(nRsnIdx);
}

TTeskOFK_BLOCK* TTeskRD1ZForm::GetOfkBlock(std::int32_t nRsnIdx, std::int32_t nOfkIdx) const {
    return FOwner ? FOwner->GetOfkBlock(nRsnIdx, nOfkIdx) : nullptr;
}

TRDIMGList* TTeskRD1ZForm::RDIMG() const {
    return FOwner ? FOwner->RDIMG() : nullptr;
}
TTeskRDIMGForm* TTeskRD1ZForm::IMGFORM() const {
    return FOwner ? FOwner->IMGFORM() : nullptr;
}

std::int32_t TTeskRD1ZForm::GblIndexOf(std::int32_t nID, std::int32_t Local) const {
    // The kel:: prefix is needed. Inside the class the plain name finds this member, which hides
    // the free function taking the two masters.
    return kel::GblIndexOf(*FGBLMst, *FLCLMst, nID, Local);
}

std::int32_t TTeskRD1ZForm::LclIndexOf(std::int32_t nID, std::int32_t Global) const {
    return kel::LclIndexOf(*FGBLMst, *FLCLMst, nID, Global);
}

// Not a pure lookup: a global entry missing from the local master is copied into it, so calling
// this can grow the scene's list. If the copy fails the result is 0, the first entry.
std::int32_t TTeskRD1ZForm::SceneIndexOf(std::int32_t nID, std::int32_t Global) {
    const std::int32_t l = LclIndexOf(nID, Global);
    if (l >= 0)
        return l;
    const std::int32_t added = FLCLMst->add_SrcIndex(*FGBLMst, nID, Global, false);
    return added >= 0 ? added : 0;
}

// Returns a reference to FOfkItems, which the next call overwrites. A missing route, block or area
// gives an empty list, never the previous area's names.
const std::vector<std::string>& TTeskRD1ZForm::GetFukuStrings(std::int32_t nRsnIdx, std::int32_t nOfkIdx,
                                                              std::int32_t nAreaIdx) {
    FOfkItems.clear();
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return FOfkItems;
    TFukuData& fd = r->FukuData();
    if (nOfkIdx < 0 || nOfkIdx >= fd.Count())
        return FOfkItems;
    TFukuBlock& b = fd.GetItems(nOfkIdx);
    if (nAreaIdx < 0 || nAreaIdx >= b.Count())
        return FOfkItems;
    const auto& names = b.GetItems(nAreaIdx).Names();
    // The first name is left out, so list index 0 is the area's name 1. Names a, b, c give the
    // list b, c.
    if (names.size() > 1)
        FOfkItems.assign(names.begin() + 1, names.end());
    return FOfkItems;
}

// The result lives in one buffer shared by all master ids; copy it if it has to outlast the next
// call.
const std::vector<std::string>& TTeskRD1ZForm::GetComboBoxItem(std::int32_t nID) {
    FComboBoxItems = MstComboItems(*FGBLMst, nID);
    return FComboBoxItems;
}

// Outside the list the answer is 0, which is also a valid reference, so callers can't use it to
// detect a bad index.
std::int32_t TTeskRD1ZForm::GetItmNo(std::int32_t i) const {
    return i >= 0 && i < ItmCount() ? FItmNo[static_cast<std::size_t>(i)] : 0;
}
// Writes outside the list are dropped. Callers count on this when a header row turns into a
// negative index.
void TTeskRD1ZForm::SetItmNo(std::int32_t i, std::int32_t v) {
    if (i >= 0 && i < ItmCount())
        FItmNo[static_cast<std::size_t>(i)] = v;
}
// Entries that remain keep their values and added ones start at 0. A negative count empties the
// list.
void TTeskRD1ZForm::SetItmCount(std::int32_t n) {
    FItmNo.resize(static_cast<std::size_t>(std::max(0, n)), 0);
}
// A place beyond the end is clamped and so appends. The new reference is 0 until the caller sets
// it.
void TTeskRD1ZForm::InsItmNo(std::int32_t ix) {
    ix = std::clamp(ix, 0, ItmCount());
    FItmNo.insert(FItmNo.begin() + ix, 0);
}
void TTeskRD1ZForm::DelItmNo(std::int32_t ix) {
    if (ix >= 0 && ix < ItmCount())
        FItmNo.erase(FItmNo.begin() + ix);
}

// Turns grid rows into reference indices by taking off the fixed rows. A selected header row gives
// a negative index, which SetItmNo ignores.
void TTeskRD1ZForm::SetArySelectindex(TKelGrid& Grid, std::int32_t nIndex) {
    const TGridRect s = Grid.Selection();
    for (int32_t r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
        SetItmNo(r - Grid.FixedRows(), nIndex);
}

// The references live outside the grid, so a sort would separate them from their rows. They are
// written as text into an extra column of width 0 that travels with the rows. With one fixed row,
// row 3 carries reference 2. EndGridSort must follow.
void TTeskRD1ZForm::BeginGridSort(TKelGrid& Grid) {
    const int32_t c = Grid.ColCount();
    Grid.SetColCount(c + 1);
    Grid.SetColWidths(c, 0);
    for (int32_t r = Grid.FixedRows(); r < Grid.RowCount(); ++r)
        Grid.SetStoredText(c, r, std::to_string(GetItmNo(r - Grid.FixedRows())));
}

// Reads the references back in the new row order and removes the extra column. That column must
// still be the last one, and the row count must not have changed in between, or references end up
// wrong.
void TTeskRD1ZForm::EndGridSort(TKelGrid& Grid) {
    const int32_t c = Grid.ColCount() - 1;
    for (int32_t r = Grid.FixedRows(); r < Grid.RowCount(); ++r)
        SetItmNo(r - Grid.FixedRows(), std::atoi(Grid.StoredText(c, r).c_str()));
    Grid.SetColCount(c);
}

// Handles only references below zero, whose names exist in the local master but not in the combo
// list. False means nothing was drawn and the cell's normal look stands.
bool TTeskRD1ZForm::_DrawMstCell(TKelGrid& Grid, QPainter& P, std::int32_t Col, std::int32_t Row,
                                 const QRect& R, std::int32_t nIndex, std::int32_t nCtrlType,
                                 std::int32_t nID) {
    if (Grid.GetCtrlType(Col, Row) != nCtrlType || nIndex >= 0)
        return false;
    const int mark = MstRefMark(*FGBLMst, *FLCLMst, nID, nIndex);
    P.save();
    P.fillRect(R.adjusted(1, 1, -1, -1),
               Grid.CellDrawState(Col, Row) == 2 ? QColor(0, 0, 128) : QColor(Qt::white));
    // Mark 1 is written in blue and other marks in red, matching the coloured lines in the notes
    // panel.
    P.setPen(mark == 1 ? QColor(Qt::blue) : QColor(Qt::red));
    P.drawText(R.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
               Q(LocalEntryName(*FLCLMst, nID, nIndex)));
    P.restore();
    return true;
}

// Marks works as two bits: 1 asks for the blue line, 2 for the red one and 3 for both, which needs
// the taller panel. 0 hides the panel.
void TTeskRD1ZForm::ShowNotes(int Marks, const char* BlueText, const char* RedText, int OneLineHeight) {
    if (Marks == 0) {
        PnlMes->setVisible(false);
        return;
    }
    auto setLine = [](QLabel* l, const char* text, const char* color) {
        l->setText(Q(text));
        l->setStyleSheet(QString("color: %1").arg(color));
        l->setVisible(true);
    };
    if (Marks == 3) {
        setLine(PnlMesMst1, BlueText, "blue");
        setLine(PnlMesMst2, RedText, "red");
        PnlMes->setFixedHeight(ScaledPx(this, 32));
    } else {
        setLine(PnlMesMst1, Marks == 1 ? BlueText : RedText, Marks == 1 ? "blue" : "red");
        // An earlier call with both marks may have left the second label visible, so it has to be
        // hidden here.
        PnlMesMst2->setVisible(false);
        PnlMes->setFixedHeight(ScaledPx(this, OneLineHeight));
    }
    PnlMes->setVisible(true);
}

// The marks are worked out from all current references, so call this after FItmNo has been
// updated.
void TTeskRD1ZForm::_ShowMesPnl(std::int32_t nID) {
    if (FItmNo.empty()) {
        PnlMes->setVisible(false);
        return;
    }
    ShowNotes(MstNoteMarks(*FGBLMst, *FLCLMst, nID, FItmNo), sMstNoteBlue, sMstNoteRed);
}

// Spreads a click in the check column. The header box sets every row that has a check box; a box
// inside the selection sets the selected ones; a click outside the selection affects no other row.
void TTeskRD1ZForm::_CtrlMouseDown(TKelGrid& Grid, std::int32_t Col, std::int32_t Row) {
    try {
        if (Col != 0)
            return;
        if (Row == 0) {
            const bool on = Grid.GetChecked(0, 0);
            // Rows without a check box, such as those not set up yet, are passed over.
            for (int32_t r = Grid.FixedRows(); r < Grid.RowCount(); ++r)
                if (Grid.GetCtrlType(0, r) == ctCheck)
                    Grid.SetChecked(0, r, on);
            return;
        }
        const TGridRect s = Grid.Selection();
        const int32_t top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
        if (Row < top || Row > bottom)
            return;
        const bool on = Grid.GetChecked(0, Row);
        for (int32_t r = top; r <= bottom; ++r)
            if (Grid.GetCtrlType(0, r) == ctCheck)
                Grid.SetChecked(0, r, on);
    } catch (...) {
    }
}

// Offers to copy a local-only entry into the global master. References from 0 up are already
// global, so they return -1 without a question, as does a refusal.
std::int32_t TTeskRD1ZForm::AddGblMst(std::int32_t nID, std::int32_t nIndex, bool UpMstflag) {
    if (nIndex >= 0)
        return -1;
    if (!AskYesNo(sAddToMasterAsk, "確認"))
        return -1;
    if (!FOwner)
        return -1;
    // Negative references count from -1, so the local index is found by adding one and dropping
    // the sign: -1 is entry 0, and -3 is entry 2.
    const std::int32_t g = FOwner->AddMstItem(nID, std::abs(nIndex + 1));
    // The combo lists must be refreshed before ReSetItmNo, because the rows are about to select an
    // entry that has only just been added.
    if (UpMstflag)
        _UpdateMstData();
    ReSetItmNo(nIndex, g, nID);
    return g;
}

// Three ways to pick a file: the replacement handler, the texture picker in road mode, and a plain
// file dialog. The plain dialog reports no size, so Width and Height stay 0 there. An empty result
// means nothing was chosen.
std::string TTeskRD1ZForm::BmpFile_Dialog(const std::string& FileName, double& Width, double& Height,
                                          bool flg) {
    Width = Height = 0;
    if (PickTextureHandler)
        return PickTextureHandler(FileName, flg, Width, Height);
    if (!FCommonProcs || FCommonProcs->IsRoadMode()) {
        TTexturePickResult r = ShowTexturePicker(this, FileName, flg);
        Width = r.Width;
        Height = r.Height;
        return r.FileName;
    }
    std::string folder = FileName;
    const auto p = folder.find_last_of('/');
    // Keeps the part before the last slash. A bare file name has no folder, so the dialog then
    // starts in the default texture folder.
    folder = p == std::string::npos ? std::string() : folder.substr(0, p);
    const bool exists = !folder.empty() && win::DirectoryExists(folder);
    const QString start = exists ? Q(folder) : Q(TextureDefaultFolder(flg) + "/" + FileName);
    return U(QFileDialog::getOpenFileName(this, QString(), start, Q("ビットマップ (*.bmp)")));
}

// Returns the saved file's path relative to the program folder, or an empty string on cancel, on a
// failed save or when no image is held. Callers must not change their row when it is empty.
std::string TTeskRD1ZForm::ImgDataExport(const std::string& szPath, bool flg) {
    if (szPath.empty())
        return {};
    TRDIMGList* img = RDIMG();
    const int idx = img ? img->IndexOf(szPath) : -1;
    // Only an image that is in the list with a state of 0 or more and actual picture data can be
    // exported.
    if (idx < 0 || img->GetItem(idx)->nTexMode < 0 || !img->GetItemIMG(idx)) {
        ShowInformation(sNoImageData, "情報");
        return {};
    }
    const std::string full = ExpandFileNameIn(ProgramFolder(), szPath);
    const auto p = full.find_last_of('/');
    std::string folder = p == std::string::npos ? std::string() : full.substr(0, p);
    const std::string name = p == std::string::npos ? full : full.substr(p + 1);
    // The folder named in the row may not exist on this machine, so the save dialog falls back to
    // the default one.
    if (!win::DirectoryExists(folder))
        folder = TextureDefaultFolder(flg);
    std::string chosen = SaveFileHandler
                             ? SaveFileHandler(folder, name)
                             : U(QFileDialog::getSaveFileName(this, QString(), Q(folder + "/" + name),
                                                              Q("ビットマップ(*.bmp)")));
    if (chosen.empty())
        return {};
    // Encoding and writing share one handler. Either failure shows the message and returns before
    // the image list is touched.
    try {
        const auto bytes = img->GetItemIMG(idx)->SaveToBytes();
        win::SaveFileSafely(chosen,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (...) {
        ShowError(chosen + " に保存できませんでした");
        return {};
    }
    const std::string rel = RelativeToProgram(chosen);
    // The saved copy is registered and loaded at once, so the name handed back already has an
    // image behind it.
    const int ni = img->Add(rel, false);
    img->LoadImageFile(ni);
    return rel;
}

// Picks a file and makes sure the image list has it loaded. Width and Height may be filled even
// when the result is empty, so test the name first.
std::string TTeskRD1ZForm::ChooseTexture(const std::string& Current, bool flg, double& Width,
                                         double& Height) {
    std::string file = BmpFile_Dialog(Current.empty() ? Current : ExpandFileNameIn(ProgramFolder(), Current),
                                      Width, Height, flg);
    if (file.empty())
        return {};
    // Paths are kept relative to the program folder, and this has to happen before the lookup,
    // which compares names in that form.
    file = RelativeToProgram(file);
    if (TRDIMGList* img = RDIMG()) {
        // The question comes up only for a file already listed with state 2. Any answer other than
        // 1 leaves the list as it is and returns an empty name.
        if (img->IndexOf(file) >= 0 && img->TexModeOf(file) == 2 &&
            dwaMessageBox("選択された画像ファイルは既に登録されています\r\n登録データを選択した画像ファイルに"
                          "置き換えますか？",
                          "確認", 0x01 | kMbIconQuestion, 0) != 1)
            return {};
        img->LoadImageFile(img->Add(file, false));
    }
    return file;
}

// Does nothing until image mode is on. An image held in the list is preferred to the file on disk,
// so the preview still works for a picture that is no longer there as a file.
void TTeskRD1ZForm::ImgDataPreview(const std::string& szPath) {
    if (!FImgMode)
        return;
    TTeskRDIMGForm* f = IMGFORM();
    if (!f)
        return;
    TRDIMGList* img = RDIMG();
    const int idx = img && !szPath.empty() ? img->IndexOf(szPath) : -1;
    if (idx >= 0 && img->GetItem(idx)->nTexMode >= 0 && img->GetItemIMG(idx))
        f->Draw(szPath, img->GetItemIMG(idx));
    else
        f->DrawFile(szPath.empty() ? szPath : ExpandFileNameIn(ProgramFolder(), szPath));
    if (!f->isVisible())
        f->show();
}

// Starts with the whole route from ssta to esta and narrows it to the area when both the block and
// the alignment data are present. An unknown route gives 0 to 0.
void TTeskRD1ZForm::AreaStaRange(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx,
                                 double Range[2]) const {
    Range[0] = Range[1] = 0;
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    Range[0] = r->ssta();
    Range[1] = r->esta();
    TTeskOFK_BLOCK* b = GetOfkBlock(nRsnIdx, nOfkIdx);
    if (b && r->Syu())
        OfkAreaStaRange(*r->Syu(), *b, nAreaIdx, Range);
}

void TTeskRD1ZForm::SetAreaStations(TKelGrid& Grid, std::int32_t nRsnIdx, const double Range[2]) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r || !r->Syu())
        return;
    // Loads the route's stations into the grid's list first; the rest of the method cuts that list
    // down.
    SetGridStaColumn(r->Syu(), 1, Grid, true);
    TValueList& v = Grid.ValueList().StationValues().GetStaValue(0);
    // The stations to keep are copied out because the same list is cleared and refilled below. The
    // small tolerance keeps a station lying on a range end despite rounding.
    std::vector<double> keep;
    for (int i = 0; i < v.Count(); ++i)
        if (v[i] >= Range[0] - kStaRangeEps && v[i] <= Range[1] + kStaRangeEps)
            keep.push_back(v[i]);
    v.Clear();
    // Both range ends are offered even if no station lies there: stations 0, 20, 40, 60, 80 with
    // the range 25 to 65 give 25, 40, 60, 65.
    v.Add(Range[0]);
    for (double s : keep)
        if (v.IndexOf(s) < 0)
            v.Add(s);
    // The lookup prevents a double entry. With the range 20 to 60 the end is already in the list,
    // and a range of zero length leaves a single value.
    if (v.IndexOf(Range[1]) < 0)
        v.Add(Range[1]);
}

} // namespace kel
