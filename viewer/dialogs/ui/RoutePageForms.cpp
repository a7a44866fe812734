/*
 * Builds the settings pages of the display data dialog and moves values between the routes'
 * working copies and the grids. The base page owns the sheet that is lifted into the dialog's tab
 * widget, plus the notes, the image operations and FItmNo, a list of master references kept beside
 * the grid. A reference of 0 or more is an index into the global master; a negative one means an
 * entry found in the scene master alone, coded as -(index + 1). A display call (_DispData,
 * _DispAreaData) fills the drop-down lists first and then the cells, and the matching get call
 * writes the cells back. Stored records hold scene indexes, so writing back can append global
 * entries to the scene master.
 */
#include "viewer/dialogs/ui/RoutePageForms.h"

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
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace kel {

namespace {

// Cell control types of the grid's own drop-down lists. kList1 belongs to ValueListOf(G, 1),
// kList2 to ValueListOf(G, 2) and kList3 to ValueListOf(G, 3); a cell and its list must be changed
// together.
constexpr int32_t kList1 = ctOther1, kList2 = ctOther1 + 1, kList3 = ctOther1 + 2;
// The trailing 1 picks station style 1, which SetAreaStations sets up through SetGridStaColumn.
// The ramp page uses style 2 as well, for its second alignment.
constexpr uint16_t kStaCell = ckInput | ckStation | 1;
constexpr uint16_t kLenCell = ckInput | ckLength;

// p counts from 1 like the kList constants, while the grid's lists count from 0. The result is a
// reference, so assigning to it replaces the list in the grid.
TGridStrings& ValueListOf(TKelGrid& G, int p) {
    return G.ValueList().OtherValues().GetOtherValue(p - 1);
}

// Writes the low 24 bits as a dollar sign and six hex digits: 0x0000FF gives "$0000FF". The lowest
// byte is red, as the colour cell's drawing code unpacks it. ParseColorText reads this form back.
std::string ColorText(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%06X", c & 0xFFFFFFu);
    return buf;
}

// Leaves c untouched when the text is not a colour, so callers put their default (white) into it
// before the call. Fewer than six digits are accepted: "$FF" gives 0xFF.
bool ParseColorText(const std::string& t, int32_t& c) {
    if (t.size() < 2 || t[0] != '$')
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
    // The digits must reach the end of the text; "$12G" stops at the G and is refused.
    if (!end || *end)
        return false;
    // Longer numbers are cut to the 24 bits that ColorText can write.
    c = static_cast<int32_t>(v & 0xFFFFFFu);
    return true;
}

std::string ProgramFolder() {
    return ExeFolder();
}

// A path inside the program's folder made relative to it; others unchanged.
std::string RelativeToProgram(const std::string& Path) {
    const std::string prog = ProgramFolder();
    // With no known program folder, or a path that does not start with it, the path is returned as
    // it came, so a texture elsewhere keeps its full name.
    if (prog.empty() || Path.compare(0, prog.size(), prog) != 0)
        return Path;
    std::string rel = Path.substr(prog.size());
    // The folder may come with or without a closing slash. Either way the result starts with a
    // name: "/app/tex/a.bmp" below "/app" becomes "tex/a.bmp".
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    return rel;
}

// A stored texture name that neither the image list holds nor names a file is dropped.
std::string KeptTexName(const std::string& Name, TRDIMGList* Img) {
    if (Name.empty())
        return Name;
    // The image list is asked before the disk, so an image that is registered but has no file at
    // that place keeps its name.
    if (Img && Img->IndexOf(Name) >= 0)
        return Name;
    // A relative name is looked up from the program's folder, not from the current directory,
    // which a file dialog may have changed.
    if (win::FileExists(ExpandFileNameIn(ProgramFolder(), Name)))
        return Name;
    return {};
}

// The panel takes ownership of Lay, so the layout must be newly made and not yet set on another
// widget. Pages later reach it through layout() to insert their buttons.
QWidget* NewPanel(QWidget* Parent, QLayout* Lay) {
    auto* w = new QWidget(Parent);
    w->setLayout(Lay);
    Lay->setContentsMargins(0, 0, 0, 0);
    return w;
}

// The flags are added to the grid's present options, so whatever else is switched on stays on.
void SetStyleAndSel(TKelGrid& G) {
    G.SetOptions(G.Options() | goRangeSelect | goEditing);
}

// An editing grid with its size, fixed lines, title row and column widths.
TKelGrid* NewGrid(QWidget* Parent, const char* Name, int Cols, int Rows, int FixedCols, int FixedRows,
                  std::initializer_list<const char*> Titles = {}, std::initializer_list<int> Widths = {}) {
    // Titles and Widths may be shorter than Cols or left out, as for the length grid of the
    // embankment dialog; the remaining columns keep the grid's defaults. More titles than columns
    // would write outside the grid's width.
    auto* g = new TKelGrid(Parent);
    g->Name = Name;
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    g->SetFixedCols(FixedCols);
    g->SetFixedRows(FixedRows);
    g->SetOptions(g->Options() | goEditing);
    int c = 0;
    for (const char* t : Titles)
        g->SetStoredText(c++, 0, t);
    c = 0;
    for (int w : Widths)
        g->SetColWidths(c++, w);
    return g;
}

// A drop-down cell of value list List (ctOther1 ..).
void SetListCell(TKelGrid& G, int Col, int Row, int32_t List) {
    // Such a cell is read and written by the position in its list (GetItemIndex, SetItemIndex). A
    // negative position means that no list entry is selected.
    G.SetCtrlType(Col, Row, List);
    G.SetCellType(Col, Row, ckInput);
}

} // namespace

// ======================================================================
// Base page

TTeskRD1ZForm::TTeskRD1ZForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode, bool OfkSupport,
                             const char* TabCaption, std::int32_t HelpContext)
    : QDialog(nullptr), FOwner(AOwner), FCommonProcs(ACommonProcs), FGBLMst(amstdata), FLCLMst(bmstdata),
      FRoadMode(ARoadMode), FOfkSupport(OfkSupport), FTabCaption(Q(TabCaption)), FHelpContext(HelpContext) {
    // Builds both sheets, then puts the shared panel with the grid area and the notes on the one
    // this page uses. Derived pages add their controls to Pnl110 or to the layout of TabRoute
    // afterwards, so both must exist when this constructor ends.
    setObjectName("TTeskRD1ZForm");
    auto* lay = new QVBoxLayout(this);
    PageCtl = new QTabWidget(this);
    lay->addWidget(PageCtl);
    // The sheets are made without a parent because addTab takes them over. Ownership moves again
    // when the sheet is lifted into another tab widget.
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
    // Pnl110 is the stretching part of the page and the notes panel below it has a fixed height,
    // so showing or hiding a note resizes the grid rather than the page.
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
        // Adding the panel to this layout also makes TabRoute its parent. The area selector in
        // pnl900 stays behind on the other sheet, so a per-route page does not show it.
        rl->addWidget(Pnl100, 1);
    }
    // No note is shown before the first data arrive; ShowNotes makes the panel and its lines
    // visible again.
    PnlMes->setVisible(false);
    PnlMesMst1->clear();
    PnlMesMst2->clear();
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the dialog
    // can set the area in this box without starting another area change.
    QObject::connect(cbxArea, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (FOwner)
            FOwner->AreaChange(i);
    });
    // A context of 0 later makes the help button do nothing.
    FColorHelpContext = GetHelpContextId(9200);
    // The actions call the virtual DoCommand when triggered, so one menu made here serves the
    // derived pages, which hang it on their own grids.
    PopupMenu = new QMenu(this);
    PopupMenu->addAction(Q("行削除(&D)"), this, [this] { DoCommand(tmDeleteLine); });
    PopupMenu->addAction(Q("行挿入(&I)"), this, [this] { DoCommand(tmInsertLine); });
    PopupMenu->addSeparator();
    PopupMenu->addAction(Q("測点順にソート(&S)"), this, [this] { DoCommand(tmSort); });
}

TTeskRD1ZForm::~TTeskRD1ZForm() {
    // While lifted, the sheet is a child of the dialog's tab widget. Taking it back makes it part
    // of this form again, so it is destroyed with the form whose members the sheet's handlers use.
    RestorePageCtl();
}

// Returns the same dialog on each call; the form is its parent and deletes it. Preset colours and
// help button are set up once, on creation.
QColorDialog* TTeskRD1ZForm::ColorDialog() {
    if (FColorDialog)
        return FColorDialog;
    // Made on first use: most pages never show it.
    FColorDialog = new QColorDialog(this);
    FColorDialog->setObjectName("ColorDialog");
    // Our own dialog, so that it can carry the help button.
    FColorDialog->setOption(QColorDialog::DontUseNativeDialog);
    // The bytes run blue, green, red from the top: 0x00B2FF is red 0xFF, green 0xB2, blue 0x00.
    // The line that calls setCustomColor takes them apart in that order.
    const uint32_t preset[6] = {0x505050, 0xFFFFFF, 0xB2B2B2, 0xBEBEBE, 0x00B2FF, 0x64C800};
    // Slots after the six presets are made white. Qt keeps custom colours for the whole
    // application, so these calls affect other colour dialogs of the program too.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const uint32_t v = i < 6 ? preset[i] : 0xFFFFFF;
        QColorDialog::setCustomColor(i, QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
    }
    // Only the road help set has a page for the colour dialog.
    if (!IsRoadHelp())
        return FColorDialog;
    // The button box belongs to the dialog that Qt draws itself, which is why the native one is
    // switched off before this search.
    if (auto* box = FColorDialog->findChild<QDialogButtonBox*>()) {
        box->addButton(QDialogButtonBox::Help)->setText(Q("ヘルプ(&H)"));
        // The context is read when the button is pressed, not when the handler is connected.
        QObject::connect(box, &QDialogButtonBox::helpRequested, this, [this] {
            // HELP_CONTEXT of the road help file.
            if (FColorHelpContext != 0)
                HelpFileCommand(GetRoadHelpFile(), 1, FColorHelpContext);
        });
    }
    return FColorDialog;
}

// Creates the dialog if it does not exist yet. The result is null unless the road help set is
// active, because the button is added for that set alone.
QAbstractButton* TTeskRD1ZForm::ColorHelpButton() {
    auto* box = ColorDialog()->findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Help) : nullptr;
}

// The one sheet that is lifted into the dialog; the other stays unused in PageCtl. SetPageCtl and
// RestorePageCtl both go through here, so they work on the same sheet.
QWidget* TTeskRD1ZForm::GetTabSheet() const {
    return FOfkSupport ? TabOfk : TabRoute;
}

// Lifts the sheet into the dialog's tab widget under the page's caption and remembers that widget
// for RestorePageCtl. A null widget changes nothing.
void TTeskRD1ZForm::SetPageCtl(QTabWidget* APageCtl) {
    if (!APageCtl)
        return;
    QWidget* sheet = GetTabSheet();
    const int i = PageCtl->indexOf(sheet);
    // removeTab takes the page out without deleting it, so the sheet lives on to be added below.
    if (i >= 0)
        PageCtl->removeTab(i);
    APageCtl->addTab(sheet, FTabCaption);
    FHostPageCtl = APageCtl;
}

// Undoes SetPageCtl. It may be called repeatedly, and the destructor calls it once more: a sheet
// already back in PageCtl is not added a second time.
void TTeskRD1ZForm::RestorePageCtl() {
    QWidget* sheet = GetTabSheet();
    if (FHostPageCtl) {
        const int i = FHostPageCtl->indexOf(sheet);
        if (i >= 0)
            FHostPageCtl->removeTab(i);
    }
    // The host is forgotten before the sheet returns, so a further call skips the removal.
    FHostPageCtl = nullptr;
    if (PageCtl->indexOf(sheet) < 0)
        PageCtl->addTab(sheet, FTabCaption);
}

// Gives null when the page has no host or the host returns none. The display and store methods
// test for that and leave the data alone.
TRDRouteData* TTeskRD1ZForm::GetRouteInfo(std::int32_t nRsnIdx) const {
    return FOwner ? FOwner->GetRoute(nRsnIdx) : nullptr;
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

// Turns a scene index, as stored in a record, into a page reference: the global index of the same
// entry, or a negative value when the global master lacks it.
std::int32_t TTeskRD1ZForm::GblIndexOf(std::int32_t nID, std::int32_t Local) const {
    // The kel:: prefix is needed; without it the name would find this member function instead of
    // the free one.
    return kel::GblIndexOf(*FGBLMst, *FLCLMst, nID, Local);
}

std::int32_t TTeskRD1ZForm::LclIndexOf(std::int32_t nID, std::int32_t Global) const {
    return kel::LclIndexOf(*FGBLMst, *FLCLMst, nID, Global);
}

// Used when rows are written back. It may therefore lengthen the scene master, so storing a page
// is not a pure copy of cell values.
std::int32_t TTeskRD1ZForm::SceneIndexOf(std::int32_t nID, std::int32_t Global) {
    const std::int32_t l = LclIndexOf(nID, Global);
    if (l >= 0)
        return l;
    const std::int32_t added = FLCLMst->add_SrcIndex(*FGBLMst, nID, Global, false);
    // If the entry could not be appended, index 0 is stored, which keeps the promise that a row
    // holds no negative index.
    return added >= 0 ? added : 0;
}

// Returns the member FOfkItems, which the next call overwrites; callers copy it into their grid
// lists. The pages also read FOfkItems afterwards to know how many width items the area has.
const std::vector<std::string>& TTeskRD1ZForm::GetFukuStrings(std::int32_t nRsnIdx, std::int32_t nOfkIdx,
                                                              std::int32_t nAreaIdx) {
    // Cleared first, so an unknown route, block or area gives an empty list and not the names of
    // the area shown before.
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
    // Name 0 is left out: {A, B, C} gives {B, C}, so position 0 of the width drop-down is item 1.
    // With no names or one, the list stays empty, and the test also keeps begin() + 1 valid.
    if (names.size() > 1)
        FOfkItems.assign(names.begin() + 1, names.end());
    return FOfkItems;
}

// The returned reference is to one shared buffer that the next call refills, whatever master it
// asks for. Copy the result before asking for another list.
const std::vector<std::string>& TTeskRD1ZForm::GetComboBoxItem(std::int32_t nID) {
    FComboBoxItems = MstComboItems(*FGBLMst, nID);
    return FComboBoxItems;
}

// An index outside the list reads as 0, which is also the reference of the first global entry.
// Where that difference matters, compare with ItmCount() first, as PostEntry does.
std::int32_t TTeskRD1ZForm::GetItmNo(std::int32_t i) const {
    return i >= 0 && i < ItmCount() ? FItmNo[static_cast<std::size_t>(i)] : 0;
}
void TTeskRD1ZForm::SetItmNo(std::int32_t i, std::int32_t v) {
    // Writes outside the list are dropped. SetArySelectindex relies on this when a selection
    // includes the title row, whose index is negative.
    if (i >= 0 && i < ItmCount())
        FItmNo[static_cast<std::size_t>(i)] = v;
}
void TTeskRD1ZForm::SetItmCount(std::int32_t n) {
    // Added entries start as 0 and a negative count empties the list.
    FItmNo.resize(static_cast<std::size_t>(std::max(0, n)), 0);
}
void TTeskRD1ZForm::InsItmNo(std::int32_t ix) {
    // A position beyond the end appends and a negative one inserts at the front, so the iterator
    // stays valid.
    ix = std::clamp(ix, 0, ItmCount());
    FItmNo.insert(FItmNo.begin() + ix, 0);
}
void TTeskRD1ZForm::DelItmNo(std::int32_t ix) {
    if (ix >= 0 && ix < ItmCount())
        FItmNo.erase(FItmNo.begin() + ix);
}

void TTeskRD1ZForm::SetArySelectindex(TKelGrid& Grid, std::int32_t nIndex) {
    // The corners of a selection may come in either order, so the smaller row is taken as the
    // start. Selecting from row 5 up to row 2 covers rows 2 to 5.
    const TGridRect s = Grid.Selection();
    for (int32_t r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
        SetItmNo(r - Grid.FixedRows(), nIndex);
}

// Sorting moves cells of the grid but knows nothing of FItmNo. The references therefore travel as
// text in an extra last column, and EndGridSort reads them back. The two calls must come as a pair
// around the sort.
void TTeskRD1ZForm::BeginGridSort(TKelGrid& Grid) {
    const int32_t c = Grid.ColCount();
    Grid.SetColCount(c + 1);
    // Width 0 keeps the extra column out of sight.
    Grid.SetColWidths(c, 0);
    for (int32_t r = Grid.FixedRows(); r < Grid.RowCount(); ++r)
        Grid.SetStoredText(c, r, std::to_string(GetItmNo(r - Grid.FixedRows())));
}

// Expects the column added by BeginGridSort to be still the last one. With references {3, -2} and
// the two rows swapped by the sort, FItmNo becomes {-2, 3}; then the column is removed.
void TTeskRD1ZForm::EndGridSort(TKelGrid& Grid) {
    const int32_t c = Grid.ColCount() - 1;
    for (int32_t r = Grid.FixedRows(); r < Grid.RowCount(); ++r)
        SetItmNo(r - Grid.FixedRows(), std::atoi(Grid.StoredText(c, r).c_str()));
    Grid.SetColCount(c);
}

bool TTeskRD1ZForm::_DrawMstCell(TKelGrid& Grid, QPainter& P, std::int32_t Col, std::int32_t Row,
                                 const QRect& R, std::int32_t nIndex, std::int32_t nCtrlType,
                                 std::int32_t nID) {
    // A reference of 0 or more is in the drop-down list and needs no special drawing. A negative
    // one has no list position, so its name has to come from the scene master here.
    if (Grid.GetCtrlType(Col, Row) != nCtrlType || nIndex >= 0)
        return false;
    const int mark = MstRefMark(*FGBLMst, *FLCLMst, nID, nIndex);
    // Painter state is saved and restored so that the pen set here does not colour the cells drawn
    // after this one.
    P.save();
    // The fill stays one pixel inside the cell and so leaves its border lines standing.
    P.fillRect(R.adjusted(1, 1, -1, -1),
               Grid.CellDrawState(Col, Row) == 2 ? QColor(0, 0, 128) : QColor(Qt::white));
    P.setPen(mark == 1 ? QColor(Qt::blue) : QColor(Qt::red));
    P.drawText(R.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
               Q(LocalEntryName(*FLCLMst, nID, nIndex)));
    P.restore();
    return true;
}

namespace {
// Pixels of a 96 dpi design at the screen's resolution.
int ScaledPx(const QWidget* W, int Px) {
    const int dpi = W ? W->logicalDpiY() : 96;
    // Adding 48, half of 96, rounds to the nearest pixel: 18 at 120 dpi gives (2160 + 48) / 96 =
    // 23.
    return (Px * dpi + 48) / 96;
}
} // namespace

void TTeskRD1ZForm::ShowNotes(int Marks, const char* BlueText, const char* RedText, int OneLineHeight) {
    // With no marks the whole panel is hidden, and its height goes to the grid area.
    if (Marks == 0) {
        PnlMes->setVisible(false);
        return;
    }
    // Makes its label visible too, since an earlier single note may have hidden the second one.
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
        // A single note uses the first line, whether it is blue or red, so that no gap is left
        // above it.
        setLine(PnlMesMst1, Marks == 1 ? BlueText : RedText, Marks == 1 ? "blue" : "red");
        PnlMesMst2->setVisible(false);
        PnlMes->setFixedHeight(ScaledPx(this, OneLineHeight));
    }
    PnlMes->setVisible(true);
}

// Works out the notes from FItmNo, so callers bring the references up to date before they call it.
// With no rows there is nothing to explain and the panel is hidden.
void TTeskRD1ZForm::_ShowMesPnl(std::int32_t nID) {
    if (FItmNo.empty()) {
        PnlMes->setVisible(false);
        return;
    }
    ShowNotes(MstNoteMarks(*FGBLMst, *FLCLMst, nID, FItmNo), sMstNoteBlue, sMstNoteRed);
}

// Spreads a click on a check box in column 0. The title box sets the rows below it, a box within
// the selection sets the selected rows, and one outside the selection affects no other row. An
// exception ends the spreading without leaving the handler.
void TTeskRD1ZForm::_CtrlMouseDown(TKelGrid& Grid, std::int32_t Col, std::int32_t Row) {
    try {
        if (Col != 0)
            return;
        if (Row == 0) {
            const bool on = Grid.GetChecked(0, 0);
            // Cells that are not check boxes are passed over, such as the blank row kept in an
            // empty grid.
            for (int32_t r = Grid.FixedRows(); r < Grid.RowCount(); ++r)
                if (Grid.GetCtrlType(0, r) == ctCheck)
                    Grid.SetChecked(0, r, on);
            return;
        }
        const TGridRect s = Grid.Selection();
        const int32_t top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
        if (Row < top || Row > bottom)
            return;
        // The state of the clicked box is copied to the rest of the selection; the other boxes are
        // not toggled one by one, so a mixed selection becomes uniform.
        const bool on = Grid.GetChecked(0, Row);
        for (int32_t r = top; r <= bottom; ++r)
            if (Grid.GetCtrlType(0, r) == ctCheck)
                Grid.SetChecked(0, r, on);
    } catch (...) {
    }
}

// Called with the reference a cell had before the user picked something else. If that was a
// scene-only entry, the user is asked whether to add it to the global master, so that other rows
// using it can be switched to the new global index. Returns -1 if the reference is not negative,
// the user declines or there is no host.
std::int32_t TTeskRD1ZForm::AddGblMst(std::int32_t nID, std::int32_t nIndex, bool UpMstflag) {
    if (nIndex >= 0)
        return -1;
    if (!AskYesNo(sAddToMasterAsk, "確認"))
        return -1;
    if (!FOwner)
        return -1;
    // Decodes the negative reference into a scene index: -1 becomes 0 and -4 becomes 3.
    const std::int32_t g = FOwner->AddMstItem(nID, std::abs(nIndex + 1));
    // The drop-down lists are refilled before ReSetItmNo, which selects the new entry by its
    // position in them.
    if (UpMstflag)
        _UpdateMstData();
    ReSetItmNo(nIndex, g, nID);
    return g;
}

// Asks for an image file in one of three ways: the installed handler, the texture picker, or a
// plain file dialog outside road mode. An empty result means nothing was chosen.
std::string TTeskRD1ZForm::BmpFile_Dialog(const std::string& FileName, double& Width, double& Height,
                                          bool flg) {
    // A size of 0 means unknown. The plain file dialog leaves it so, and callers then keep the
    // width and height already in the row.
    Width = Height = 0;
    if (PickTextureHandler)
        return PickTextureHandler(FileName, flg, Width, Height);
    // Without ICommonProcs the page behaves as in road mode.
    if (!FCommonProcs || FCommonProcs->IsRoadMode()) {
        TTexturePickResult r = ShowTexturePicker(this, FileName, flg);
        Width = r.Width;
        Height = r.Height;
        return r.FileName;
    }
    std::string folder = FileName;
    const auto p = folder.find_last_of('/');
    // Keeps the part before the last slash; a bare file name gives an empty folder, and the dialog
    // then starts in the default texture folder.
    folder = p == std::string::npos ? std::string() : folder.substr(0, p);
    const bool exists = !folder.empty() && win::DirectoryExists(folder);
    const QString start = exists ? Q(folder) : Q(TextureDefaultFolder(flg) + "/" + FileName);
    return U(QFileDialog::getOpenFileName(this, QString(), start, Q("ビットマップ (*.bmp)")));
}

// Saves a registered image to a file the user names and returns that name, relative to the
// program's folder where possible. Empty means nothing was saved: no name, no image data, a
// cancelled dialog or a failed write.
std::string TTeskRD1ZForm::ImgDataExport(const std::string& szPath, bool flg) {
    if (szPath.empty())
        return {};
    TRDIMGList* img = RDIMG();
    const int idx = img ? img->IndexOf(szPath) : -1;
    // The index is tested first, because it is -1 without an image list and the later calls need
    // both a list and a valid entry.
    if (idx < 0 || img->GetItem(idx)->nTexMode < 0 || !img->GetItemIMG(idx)) {
        ShowInformation(sNoImageData, "情報");
        return {};
    }
    const std::string full = ExpandFileNameIn(ProgramFolder(), szPath);
    const auto p = full.find_last_of('/');
    std::string folder = p == std::string::npos ? std::string() : full.substr(0, p);
    const std::string name = p == std::string::npos ? full : full.substr(p + 1);
    // The suggested folder may not exist on this machine, for instance when the name came with the
    // data; the default texture folder is then offered.
    if (!win::DirectoryExists(folder))
        folder = TextureDefaultFolder(flg);
    std::string chosen = SaveFileHandler
                             ? SaveFileHandler(folder, name)
                             : U(QFileDialog::getSaveFileName(this, QString(), Q(folder + "/" + name),
                                                              Q("ビットマップ(*.bmp)")));
    if (chosen.empty())
        return {};
    try {
        // The bytes are held in a local variable because the string_view passed on merely points
        // at them.
        const auto bytes = img->GetItemIMG(idx)->SaveToBytes();
        win::SaveFileSafely(chosen,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (...) {
        ShowError(chosen + " に保存できませんでした");
        return {};
    }
    const std::string rel = RelativeToProgram(chosen);
    // The new file is registered and loaded under its relative name, the same text the caller puts
    // in the cell, so a later look-up by the cell's name finds it.
    const int ni = img->Add(rel, false);
    img->LoadImageFile(ni);
    return rel;
}

std::string TTeskRD1ZForm::ChooseTexture(const std::string& Current, bool flg, double& Width,
                                         double& Height) {
    // An empty name is passed on as it is; expanding it would turn it into a folder path.
    std::string file = BmpFile_Dialog(Current.empty() ? Current : ExpandFileNameIn(ProgramFolder(), Current),
                                      Width, Height, flg);
    if (file.empty())
        return {};
    // Made relative before the look-ups below, since the image list and the cells use that form of
    // the name.
    file = RelativeToProgram(file);
    if (TRDIMGList* img = RDIMG()) {
        // The question is asked only for a registered name with texture mode 2. A reply other than
        // 1 drops the choice, and the empty result makes the caller leave its cell unchanged.
        if (img->IndexOf(file) >= 0 && img->TexModeOf(file) == 2 &&
            dwaMessageBox("選択された画像ファイルは既に登録されています\r\n登録データを選択した画像ファイルに"
                          "置き換えますか？",
                          "確認", 0x01 | kMbIconQuestion, 0) != 1)
            return {};
        // Loading through the index that Add returns refreshes the registered data from the chosen
        // file. That is why callers then set the state of rows with this name to 0.
        img->LoadImageFile(img->Add(file, false));
    }
    return file;
}

void TTeskRD1ZForm::ImgDataPreview(const std::string& szPath) {
    // Nothing happens until the page's image button has switched the preview on, so callers may
    // call this on every row change.
    if (!FImgMode)
        return;
    TTeskRDIMGForm* f = IMGFORM();
    if (!f)
        return;
    TRDIMGList* img = RDIMG();
    const int idx = img && !szPath.empty() ? img->IndexOf(szPath) : -1;
    // Image data held in the list are drawn from memory; otherwise the form gets a file path to
    // draw. An empty name goes through unexpanded.
    if (idx >= 0 && img->GetItem(idx)->nTexMode >= 0 && img->GetItemIMG(idx))
        f->Draw(szPath, img->GetItemIMG(idx));
    else
        f->DrawFile(szPath.empty() ? szPath : ExpandFileNameIn(ProgramFolder(), szPath));
    // Shown after drawing, so the form opens with the right picture, and left alone if it is
    // already open.
    if (!f->isVisible())
        f->show();
}

void TTeskRD1ZForm::AreaStaRange(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx,
                                 double Range[2]) const {
    // The range is {0, 0} without a route. With one it is first the whole route and is then
    // narrowed to the area if block and alignment are known, so a missing block leaves the whole
    // route.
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

// Limits the station drop-down to the area. For the range 100 to 200 and the stations 80, 120, 180
// and 220 the list becomes 100, 120, 180, 200. New rows take the first and the last value as start
// and end.
void TTeskRD1ZForm::SetAreaStations(TKelGrid& Grid, std::int32_t nRsnIdx, const double Range[2]) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r || !r->Syu())
        return;
    SetGridStaColumn(r->Syu(), 1, Grid, true);
    TValueList& v = Grid.ValueList().StationValues().GetStaValue(0);
    // The stations to keep are copied out first, because the list they come from is cleared and
    // rebuilt below.
    std::vector<double> keep;
    // The tolerance keeps a station that differs from a limit merely by rounding.
    for (int i = 0; i < v.Count(); ++i)
        if (v[i] >= Range[0] - kStaRangeEps && v[i] <= Range[1] + kStaRangeEps)
            keep.push_back(v[i]);
    v.Clear();
    v.Add(Range[0]);
    // Skipping values already in the list prevents the area's start, added above, from appearing
    // twice when it is itself a station.
    for (double s : keep)
        if (v.IndexOf(s) < 0)
            v.Add(s);
    if (v.IndexOf(Range[1]) < 0)
        v.Add(Range[1]);
}

// ======================================================================
// Lane lines

TTeskRD1AForm::TTeskRD1AForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true, "ライン", 3200) {
    // Starts with the title row alone; _DispAreaData adds the rows. Unlike the other area pages
    // this one has no count box, since its rows follow the width items of the area.
    setObjectName("TTeskRD1AForm");
    GridWLine = NewGrid(Pnl110, "GridWLine", 3, 1, 0, 1, {"幅員線", "ライン", "配置"}, {120, 120, 80});
    Pnl110->layout()->addWidget(GridWLine);
    SetStyleAndSel(*GridWLine);
    ValueListOf(*GridWLine, 2) = {"内側", "中央", "外側"};
    // A virtual call in a constructor runs this class's own version, so the grid has to be made
    // before it. Calling it from the base constructor would not fill this list.
    _UpdateMstData();
    GridWLine->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { GridWLineComboSelected(c, r, i); };
    GridWLine->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        // Row r of the grid belongs to reference r - 1, because row 0 holds the titles.
        if (r >= 1 && c == 1)
            _DrawMstCell(*GridWLine, P, c, r, R, GetItmNo(r - 1), kList1, kMstWLine);
    };
}

// Position in this list equals the page's reference: the fixed line kinds come first and the
// global line entries follow.
void TTeskRD1AForm::_UpdateMstData() {
    ValueListOf(*GridWLine, 1) = GetComboBoxItem(kMstWLine);
}

// Shows one row per width item, item 0 left out. An area with 4 items gives grid rows 1 to 3 and
// references 0 to 2; without an area just the title row remains.
void TTeskRD1AForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    TFukuData& fd = r->FukuData();
    TFukuInfo* area = nullptr;
    if (nOfkIdx >= 0 && nOfkIdx < fd.Count() && nAreaIdx >= 0 && nAreaIdx < fd.GetItems(nOfkIdx).Count())
        area = &fd.GetItems(nOfkIdx).GetItems(nAreaIdx);
    const int32_t n = area ? area->Count() : 1;
    GridWLine->SetRowCount(std::max<int32_t>(1, n));
    SetItmCount(std::max<int32_t>(0, n - 1));
    for (int32_t i = 1; i < n; ++i) {
        const TFukuInfoRec* rec = area->GetItem(i);
        // References on this page are shifted: values below kFixedLineKindCount are fixed kinds,
        // and global entry g is kFixedLineKindCount + g. Scene-only entries stay negative.
        const int32_t ref = LStyleToRef(*FGBLMst, *FLCLMst, rec->LStyle);
        SetItmNo(i - 1, ref);
        GridWLine->SetCtrlType(0, i, ctNone);
        GridWLine->SetCellType(0, i, ckString);
        SetListCell(*GridWLine, 1, i, kList1);
        SetListCell(*GridWLine, 2, i, kList2);
        GridWLine->SetCells(0, i, area->Names()[static_cast<std::size_t>(i)]);
        // A negative reference leaves the drop-down without a selection, and the drawing handler
        // writes the name instead. _GetAreaData recognises such a row by its negative position.
        GridWLine->SetItemIndex(1, i, ref);
        GridWLine->SetItemIndex(2, i, rec->LPos);
    }
    _ShowMesPnl(kMstWLine);
    FitColumn();
}

void TTeskRD1AForm::_GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    TFukuData& fd = r->FukuData();
    if (nOfkIdx < 0 || nOfkIdx >= fd.Count() || nAreaIdx < 0 || nAreaIdx >= fd.GetItems(nOfkIdx).Count())
        return;
    TFukuInfo& area = fd.GetItems(nOfkIdx).GetItems(nAreaIdx);
    // Bounded by the area and by the grid, so a grid that was filled for fewer items does not get
    // read past its last row.
    for (int32_t i = 1; i < area.Count() && i < GridWLine->RowCount(); ++i) {
        TFukuInfoRec* rec = area.GetItem(i);
        // The list position wins if there is one. Otherwise the row still shows a scene-only entry
        // and its negative reference is used.
        const int32_t k =
            GridWLine->GetItemIndex(1, i) >= 0 ? GridWLine->GetItemIndex(1, i) : GetItmNo(i - 1);
        // LStyle holds a scene index plus one for a master entry: if global entry 2 is scene entry
        // 5, the stored value is 6. Fixed kinds and scene-only references are converted by
        // RefToLStyle, which also receives the old value.
        rec->LStyle = k >= kFixedLineKindCount ? SceneIndexOf(kMstWLine, k - kFixedLineKindCount) + 1
                                               : RefToLStyle(*FGBLMst, *FLCLMst, k, rec->LStyle);
        rec->LPos = std::max(0, GridWLine->GetItemIndex(2, i));
    }
}

// AddGblMst comes first because it needs the old reference and may change this very row through
// ReSetItmNo. Setting Index afterwards makes the user's choice the final one. Added entries go to
// the end of the master, so Index still means the same entry.
void TTeskRD1AForm::GridWLineComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index) {
    if (ACol != 1 || ARow < 1)
        return;
    AddGblMst(kMstWLine, GetItmNo(ARow - 1), true);
    GridWLine->SetItemIndex(1, ARow, Index);
    SetItmNo(ARow - 1, Index);
    _ShowMesPnl(kMstWLine);
    FitColumn();
}

// Moves every row that used the scene-only entry nOld to its new global entry. nNew is a plain
// master index, so the number of fixed kinds is added to get this page's reference.
void TTeskRD1AForm::ReSetItmNo(std::int32_t nOld, std::int32_t nNew, std::int32_t) {
    for (int32_t i = 0; i < ItmCount(); ++i)
        if (GetItmNo(i) == nOld) {
            SetItmNo(i, nNew + kFixedLineKindCount);
            GridWLine->SetItemIndex(1, i + 1, nNew + kFixedLineKindCount);
        }
}

void TTeskRD1AForm::FitColumn() {
    // Names of scene-only entries are not in the drop-down list, so they are added to the texts
    // that are measured; otherwise they could be cut off.
    std::vector<std::string> extra = ValueListOf(*GridWLine, 1);
    for (int32_t v : FItmNo)
        if (v < 0)
            extra.push_back(LocalEntryName(*FLCLMst, kMstWLine, v));
    GridWLine->AdjustColWidthEx(1, 40, 300, &extra, true, true, true);
}

// ======================================================================
// Row pages

TTeskRDRowsPage::TTeskRDRowsPage(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                                 TRDMST* bmstdata, std::uint8_t ARoadMode, const char* TabCaption,
                                 std::int32_t HelpContext, int Columns, int SortColumn)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true, TabCaption, HelpContext) {
    // The column that the sort command compares, given by the derived page.
    FSortCol = SortColumn;
    auto* top = new QHBoxLayout;
    TopPanel = NewPanel(Pnl110, top);
    top->addStretch();
    top->addWidget(new QLabel(Q("設置数"), TopPanel));
    edtNum = new QSpinBox(TopPanel);
    edtNum->setRange(0, 999);
    edtNum->setSingleStep(1);
    top->addWidget(edtNum);
    Pnl110->layout()->addWidget(TopPanel);
    Grid = new TKelGrid(Pnl110);
    Pnl110->layout()->addWidget(Grid);
    Grid->SetColCount(Columns);
    // One row stays below the titles even when there is no data. An empty list is expressed by
    // disabling the grid, which is what Count() looks at.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    SetStyleAndSel(*Grid);
    Grid->SetPopupMenu(PopupMenu);
    Grid->SetCtrlType(0, 0, ctCheck);
    Grid->SetChecked(0, 0, true);
    // valueChanged also fires when the program sets the box. FInCount tells such changes from the
    // user's, so loading data does not add or reset rows.
    QObject::connect(edtNum, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (FInCount)
            return;
        const int old = Count();
        CountChanged(v, old);
    });
    Grid->OnCtrlMouseDown = [this](int32_t c, int32_t r) { _CtrlMouseDown(*Grid, c, r); };
}

// A disabled grid counts as empty although it still has its blank row. Row loops in the derived
// pages depend on this and must not use RowCount() - 1 directly.
int TTeskRDRowsPage::Count() const {
    return Grid->isEnabled() ? Grid->RowCount() - 1 : 0;
}

// With RunHandler the grid follows the number; without it just the box is updated, for callers
// that have changed the grid themselves.
void TTeskRDRowsPage::SetCount(int n, bool RunHandler) {
    if (RunHandler) {
        edtNum->setValue(n);
        // Setting the box has normally run CountChanged already, and then nothing is left to do.
        // If the box held n before, no signal came, and the change is made directly below.
        if (n == Count())
            return;
        CountChanged(n, Count());
        return;
    }
    FInCount = true;
    edtNum->setValue(n);
    FInCount = false;
}

// Turns the grid into its empty state: no references and one blank row without controls. The
// titles and the column layout are kept.
void TTeskRDRowsPage::DisableGrid() {
    SetItmCount(0);
    Grid->SetRowCount(2);
    for (int32_t c = 0; c < Grid->ColCount(); ++c) {
        Grid->SetCtrlType(c, 1, ctNone);
        Grid->SetCellType(c, 1, ckString);
        Grid->SetCells(c, 1, "");
    }
    Grid->setEnabled(false);
}

// Brings the grid to NewCount rows. Existing rows keep their contents, and rows cut off at the end
// are lost.
void TTeskRDRowsPage::CountChanged(int NewCount, int OldCount) {
    if (NewCount <= 0) {
        DisableGrid();
        AfterRowsChanged();
        return;
    }
    // Enabled before the rows are set up, since Count() stays 0 until then and AfterRowsChanged in
    // derived pages asks for it.
    Grid->setEnabled(true);
    Grid->SetRowCount(NewCount + 1);
    // Only the added rows get controls and default values: going from 2 to 4 prepares rows 3 and
    // 4. From 0 the loop starts at row 1 and reuses the blank row.
    for (int32_t r = std::max(1, OldCount + 1); r <= NewCount; ++r) {
        SetRowCtrls(r);
        InitNewRow(r);
    }
    SetItmCount(NewCount);
    AfterRowsChanged();
}

void TTeskRDRowsPage::DoCommand(TMenuCommand ACommand) {
    const int32_t row = Grid->Row();
    const int n = Count();
    switch (ACommand) {
    case tmDeleteLine:
        if (n <= 0 || row < 1)
            break;
        // Deleting the last remaining row goes through CountChanged, which disables the grid
        // rather than removing its one row.
        if (n > 1) {
            Grid->DeleteRow(row, 1);
            // The reference list loses the same entry, with the title row taken off the index.
            DelItmNo(row - 1);
            SetCount(n - 1, false);
        } else {
            SetCount(0, false);
            CountChanged(0, 1);
        }
        break;
    case tmInsertLine:
        // The first row is made through CountChanged as well, because an empty grid already has a
        // blank row that just needs to be enabled and filled.
        if (n <= 0) {
            SetCount(1, false);
            CountChanged(1, 0);
        } else if (row >= 1) {
            Grid->InsertRow(row, 1);
            SetRowCtrls(row);
            InitNewRow(row);
            InsItmNo(row - 1);
            // The grid has already grown, so just the box follows; running the handler would treat
            // the last row as new and reset it.
            SetCount(n + 1, false);
        }
        break;
    case tmSort:
        if (n > 1) {
            // The references are parked in the grid during the sort, so every row keeps its own
            // entry.
            BeginGridSort(*Grid);
            const int col = FSortCol;
            Grid->CustomRowSortEx(
                [col](TKelGridModel& G, TGridPos a, TGridPos b, bool asc) {
                    // Compares the cells as numbers, not as text, so 900 comes before 1000. Equal
                    // values return 0.
                    const double x = G.GetValue(col, a.Row), y = G.GetValue(col, b.Row);
                    const int c = x < y ? -1 : (x > y ? 1 : 0);
                    return asc ? c : -c;
                },
                col, true);
            EndGridSort(*Grid);
        }
        break;
    }
    // Matches the number of references to the rows after any of the commands, before the derived
    // page updates its notes.
    SetItmCount(Count());
    AfterRowsChanged();
}

// ======================================================================
// Guardrails and noise barriers

TTeskRD1BForm::TTeskRD1BForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode, bool Barrier)
    : TTeskRDRowsPage(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode,
                      Barrier ? "遮音壁" : "ガードレール", Barrier ? 3400 : 3300, Barrier ? 6 : 7, 4),
      FBarrier(Barrier) {
    // One class serves two pages, told apart by FBarrier: guardrails have a seventh column for the
    // facing and the embankment button, and noise barriers have neither.
    setObjectName(Barrier ? "TTeskRD1CForm" : "TTeskRD1BForm");
    Grid->Name = Barrier ? "GridBarrier" : "GridGuard";
    edtNum->setObjectName(Barrier ? "edtBarrierNum" : "edtGuardNum");
    if (!Barrier) {
        btnAutoGuardRail = new QPushButton(Q("盛土区間に設置"), TopPanel);
        static_cast<QHBoxLayout*>(TopPanel->layout())->insertWidget(0, btnAutoGuardRail);
        QObject::connect(btnAutoGuardRail, &QPushButton::clicked, this, [this] { btnAutoGuardRailClick(); });
    }
    const char* titles[7] = {"選", "種類", "設置幅員", "離れ", "開始", "終了", "配置"};
    const int widths[7] = {20, 120, 80, 80, 100, 100, 64};
    // The loop runs over the grid's own columns, so the barrier page leaves out the seventh title
    // and width.
    for (int c = 0; c < Grid->ColCount(); ++c) {
        // Column 0 of the title row holds the check box that sets the whole column, so no text is
        // written there.
        if (c > 0)
            Grid->SetCells(c, 0, titles[c]);
        Grid->SetColWidths(c, widths[c]);
    }
    ValueListOf(*Grid, 3) = {"内向き", "外向き"};
    _UpdateMstData();
    Grid->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { GridComboSelected(c, r, i); };
    Grid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        // The blank row of an empty grid has no reference; GetItmNo would return 0 for it, so it
        // is left out here.
        if (r >= 1 && c == 1 && Count() > 0)
            _DrawMstCell(*Grid, P, c, r, R, GetItmNo(r - 1), kList1, MstId());
    };
    DisableGrid();
}

// The master this page's kinds come from. Going through here keeps list, references and notes on
// the same master for both pages.
std::int32_t TTeskRD1BForm::MstId() const {
    return FBarrier ? kMstBarrier : kMstGuard;
}

void TTeskRD1BForm::_UpdateMstData() {
    ValueListOf(*Grid, 1) = GetComboBoxItem(MstId());
}

// Prepares the cell types of one row. It must run before values are set, as InitNewRow and
// ShowRowsOf do after it.
void TTeskRD1BForm::SetRowCtrls(std::int32_t r) {
    Grid->SetCtrlType(0, r, ctCheck);
    SetListCell(*Grid, 1, r, kList1);
    SetListCell(*Grid, 2, r, kList2);
    Grid->SetCtrlType(3, r, ctNone);
    Grid->SetCellType(3, r, kLenCell);
    Grid->SetCtrlType(4, r, ctNone);
    Grid->SetCellType(4, r, kStaCell);
    Grid->SetCtrlType(5, r, ctNone);
    Grid->SetCellType(5, r, kStaCell);
    if (!FBarrier) {
        SetListCell(*Grid, 6, r, kList3);
    }
}

// Defaults of a new row: switched on, first entries of the lists, no offset, and the full length
// of the area.
void TTeskRD1BForm::InitNewRow(std::int32_t r) {
    Grid->SetChecked(0, r, true);
    Grid->SetItemIndex(1, r, 0);
    Grid->SetItemIndex(2, r, 0);
    Grid->SetValue(3, r, 0);
    const TValueList& v = Grid->ValueList().StationValues().GetStaValue(0);
    // The station list built by SetAreaStations starts and ends with the area's limits. If it is
    // empty, for instance on a route without an alignment, the stored range is used.
    Grid->SetValue(4, r, v.Count() ? v[0] : FCurStaArea[0]);
    Grid->SetValue(5, r, v.Count() ? v[v.Count() - 1] : FCurStaArea[1]);
    if (!FBarrier)
        Grid->SetItemIndex(6, r, 0);
}

void TTeskRD1BForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    if (btnAutoGuardRail)
        btnAutoGuardRail->setVisible(true);
    // Remembered for ShowRows and for the embankment button, which work on the area shown last.
    FRsnIdx = nRsnIdx;
    FOfkIdx = nOfkIdx;
    FAreaIdx = nAreaIdx;
    // Old references are dropped before the route is looked up, so none of the former area's
    // remain if there is no route.
    SetItmCount(0);
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    // The range comes before the station list and the rows, since both are built from it.
    AreaStaRange(nRsnIdx, nOfkIdx, nAreaIdx, FCurStaArea);
    if (btnAutoGuardRail)
        btnAutoGuardRail->setEnabled(r->GetACOperation() != TACOperation::acoPlan3D);
    SetAreaStations(*Grid, nRsnIdx, FCurStaArea);
    // Set before ShowRows, which limits each width index by the length of this list.
    ValueListOf(*Grid, 2) = GetFukuStrings(nRsnIdx, nOfkIdx, nAreaIdx);
    ShowRows();
    if (!FBarrier) {
        // Another area starts with fresh embankment settings, because width positions chosen for
        // the previous area may not exist here.
        FAutoGuardInfo = TAutoGuardInfo{};
        // The right side starts at the area's last width item: with 5 items its position is 4. The
        // left side keeps its default.
        FAutoGuardInfo.GuardInfo[1].FkIndex =
            std::max<int32_t>(0, static_cast<int32_t>(FOfkItems.size()) - 1);
    }
}

namespace {

// The two row records differ in the name of their kind field and in the
// guardrail's facing.
std::int32_t RowKind(const TGuardInfoRec& r) {
    // The overloads let the shared row templates read and write the kind without knowing which of
    // the two records they have.
    return r.GStyle;
}
std::int32_t RowKind(const TBarrierInfoRec& r) {
    return r.BStyle;
}
void SetRowKind(TGuardInfoRec& r, std::int32_t v) {
    r.GStyle = v;
}
void SetRowKind(TBarrierInfoRec& r, std::int32_t v) {
    r.BStyle = v;
}

// Info must be named by the caller, as it cannot be deduced from the arguments. The result points
// into the route's working copy and is null for an unknown block or area.
template <class Info, class Data> Info* AreaRowsOf(Data& d, std::int32_t Block, std::int32_t Area) {
    if (Block < 0 || Block >= d.Count() || Area < 0 || Area >= d.GetItems(Block).Count())
        return nullptr;
    return &d.GetItems(Block).GetItems(Area);
}

} // namespace

// Shows guardrail or barrier rows, whichever type Info is. A null pointer counts as an empty list.
template <class Info> void TTeskRD1BForm::ShowRowsOf(Info* rows) {
    const int32_t items = static_cast<int32_t>(ValueListOf(*Grid, 2).size());
    const int32_t n = rows ? rows->Count() : 0;
    // Just the box is set here; the handler would create rows with default values that are then
    // overwritten.
    SetCount(n, false);
    if (n <= 0) {
        DisableGrid();
        _ShowMesPnl(MstId());
        return;
    }
    Grid->setEnabled(true);
    Grid->SetRowCount(n + 1);
    SetItmCount(n);
    for (int32_t i = 0; i < n; ++i) {
        auto* rec = rows->GetItem(i);
        const int32_t row = i + 1;
        SetRowCtrls(row);
        // Records hold scene indexes while the drop-down lists global entries. An entry that the
        // global master lacks gives a negative reference, which the drawing handler shows by name.
        const int32_t ref = GblIndexOf(MstId(), RowKind(*rec));
        SetItmNo(i, ref);
        // The check box means that the row is in use, the opposite of the stored flag; StoreRowsOf
        // turns it round again.
        Grid->SetChecked(0, row, !rec->bErase);
        Grid->SetItemIndex(1, row, ref);
        // The stored index may exceed the area's present number of width items, so it is brought
        // into the list's range.
        Grid->SetItemIndex(2, row, ClampWidthItem(rec->FkIndex, items));
        Grid->SetValue(3, row, rec->Dist);
        Grid->SetValue(4, row, rec->SSta);
        Grid->SetValue(5, row, rec->ESta);
        // Decided at compile time, because barrier records have no facing field and the barrier
        // grid has no seventh column.
        if constexpr (std::is_same_v<Info, TGuardInfo>) {
            // An unknown facing is set to the first choice in the record itself, so displaying an
            // area can change its working copy.
            if (rec->GPos > 1)
                rec->GPos = 0;
            Grid->SetItemIndex(6, row, rec->GPos);
        }
    }
    _ShowMesPnl(MstId());
    FitColumns();
}

// The list is emptied and rebuilt from the grid, so order and number of the records follow the
// rows. With an empty grid it stays empty.
template <class Info> void TTeskRD1BForm::StoreRowsOf(Info& rows) {
    rows.Clear();
    const int n = Count();
    for (int32_t row = 1; row <= n; ++row) {
        auto* rec = rows.GetItem(rows.Add());
        rec->bErase = !Grid->GetChecked(0, row);
        // The list position decides if there is one. For a row without a position, a reference of
        // -3 is stored as scene index |-3 + 1| = 2.
        const int32_t pos = Grid->GetItemIndex(1, row);
        const int32_t ref = GetItmNo(row - 1);
        // A row still showing a scene-only entry keeps that entry.
        SetRowKind(*rec, pos >= 0 ? SceneIndexOf(MstId(), pos) : (ref < 0 ? std::abs(ref + 1) : 0));
        // A cell without a selection reads as negative and is stored as the first item.
        rec->FkIndex = std::max(0, Grid->GetItemIndex(2, row));
        rec->Dist = Grid->GetValue(3, row);
        rec->SSta = Grid->GetValue(4, row);
        rec->ESta = Grid->GetValue(5, row);
        if constexpr (std::is_same_v<Info, TGuardInfo>)
            rec->GPos = static_cast<uint8_t>(std::max(0, Grid->GetItemIndex(6, row)));
    }
}

// Uses the area remembered by _DispAreaData, so it can be called again after the rows were changed
// behind the grid.
void TTeskRD1BForm::ShowRows() {
    TRDRouteData* r = GetRouteInfo(FRsnIdx);
    if (!r)
        return;
    if (FBarrier)
        ShowRowsOf(AreaRowsOf<TBarrierInfo>(r->BarrierData(), FOfkIdx, FAreaIdx));
    else
        ShowRowsOf(AreaRowsOf<TGuardInfo>(r->GuardData(), FOfkIdx, FAreaIdx));
}

// Writes the grid into the area named by the arguments, not the remembered one; the caller has to
// pass the area whose rows the grid shows.
void TTeskRD1BForm::_GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    if (FBarrier) {
        if (auto* rows = AreaRowsOf<TBarrierInfo>(r->BarrierData(), nOfkIdx, nAreaIdx))
            StoreRowsOf(*rows);
    } else if (auto* rows = AreaRowsOf<TGuardInfo>(r->GuardData(), nOfkIdx, nAreaIdx)) {
        StoreRowsOf(*rows);
    }
}

// A choice made in one cell is applied to the same column of all selected rows, the title row
// excepted.
void TTeskRD1BForm::GridComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index) {
    if (ARow < 1)
        return;
    if (ACol == 1) {
        // Asked before the references are overwritten, as the old one tells whether a scene-only
        // entry is being replaced.
        AddGblMst(MstId(), GetItmNo(ARow - 1), true);
        SetArySelectindex(*Grid, Index);
        _ShowMesPnl(MstId());
    }
    const TGridRect s = Grid->Selection();
    for (int32_t r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
        if (r >= 1)
            Grid->SetItemIndex(ACol, r, Index);
    // The edited row is set as well, in case it lies outside the selection.
    Grid->SetItemIndex(ACol, ARow, Index);
    if (ACol == 1)
        FitColumns();
}

// On this page the new global index is itself the reference, with no shift as for lane lines. Row
// i + 1 of the grid belongs to reference i.
void TTeskRD1BForm::ReSetItmNo(std::int32_t nOld, std::int32_t nNew, std::int32_t) {
    for (int32_t i = 0; i < ItmCount(); ++i)
        if (GetItmNo(i) == nOld) {
            SetItmNo(i, nNew);
            Grid->SetItemIndex(1, i + 1, nNew);
        }
}

void TTeskRD1BForm::FitColumns() {
    // Includes the names of scene-only entries, which are drawn in the cells but missing from the
    // drop-down.
    std::vector<std::string> extra = ValueListOf(*Grid, 1);
    for (int32_t v : FItmNo)
        if (v < 0)
            extra.push_back(LocalEntryName(*FLCLMst, MstId(), v));
    Grid->AdjustColWidthEx(1, 40, 300, &extra, true, true, true);
    std::vector<std::string> items = ValueListOf(*Grid, 2);
    Grid->AdjustColWidthEx(2, 40, 300, &items, true, true, true);
}

// Places guardrails along the embankment sections of the area shown. The dialog fills
// FAutoGuardInfo, the sections are found for both sides, and the records are changed directly; the
// grid is then filled from them again.
void TTeskRD1BForm::btnAutoGuardRailClick() {
    if (FBarrier)
        return;
    TRDRouteData* r = GetRouteInfo(FRsnIdx);
    if (!r)
        return;
    TGuardInfo* rows = AreaRowsOf<TGuardInfo>(r->GuardData(), FOfkIdx, FAreaIdx);
    if (!rows)
        return;
    const bool ok = RunAutoGuardDialog ? RunAutoGuardDialog(FAutoGuardInfo)
                                       : RunAutoGuardForm(window(), *Grid, FAutoGuardInfo);
    if (!ok)
        return;
    r->ConvNoriHei(); // the slope heights as the route's slope data stand now
    // Index 0 is the left side and 1 the right, the same order as the two rows of the dialog and
    // the two GuardInfo entries.
    TStaRanges ranges[2];
    for (int lr = 0; lr < 2; ++lr)
        ranges[lr] = EmbankmentSource ? EmbankmentSource(lr, FCurStaArea[0], FCurStaArea[1])
                                      : EmbankmentRanges(*r, lr, FCurStaArea[0], FCurStaArea[1]);
    // The dialog returns positions in the global list, but rows store scene indexes, so both kinds
    // are converted first. This may append entries to the scene master.
    const int32_t kind[2] = {SceneIndexOf(kMstGuard, FAutoGuardInfo.GuardInfo[0].GStyle),
                             SceneIndexOf(kMstGuard, FAutoGuardInfo.GuardInfo[1].GStyle)};
    PlaceEmbankmentGuards(*rows, FAutoGuardInfo, ranges, kind);
    ShowRows();
}

// ---- embankment dialog

TTeskRD1B_00Form::TTeskRD1B_00Form(QWidget* Owner, TKelGrid& PageGrid, TAutoGuardInfo& Info)
    : QDialog(Owner), FInfo(Info) {
    setObjectName("TTeskRD1B_00Form");
    setWindowTitle(Q("ガードレールを盛土区間に設置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // RunAutoGuardForm makes this dialog on the stack, so closing it must not delete it; GetData
    // also reads its controls after it has closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QVBoxLayout(this);
    GridGuard = NewGrid(this, "GridGuard", 5, 3, 1, 1, {"", "種類", "設置幅員", "離れ", "配置"},
                        {24, 120, 80, 80, 64});
    GridGuard->SetCells(0, 1, "左");
    GridGuard->SetCells(0, 2, "右");
    // The lists are copied from the page's grid, so a position picked here means the same entry
    // there.
    for (int p = 1; p <= 3; ++p)
        ValueListOf(*GridGuard, p) = ValueListOf(PageGrid, p);
    GridGuard->EditStyle().Assign(PageGrid.EditStyle());
    for (int r = 1; r <= 2; ++r) {
        SetListCell(*GridGuard, 1, r, kList1);
        SetListCell(*GridGuard, 2, r, kList2);
        GridGuard->SetCellType(3, r, kLenCell);
        SetListCell(*GridGuard, 4, r, kList3);
    }
    lay->addWidget(GridGuard);
    auto* radios = new QHBoxLayout;
    auto* g1 = new QGroupBox(Q("設置"), this);
    auto* g1l = new QVBoxLayout(g1);
    const char* vt[3] = {"両側", "左側のみ", "右側のみ"};
    // Radio buttons with the same parent exclude one another, so the two questions need a group
    // box each.
    for (int i = 0; i < 3; ++i)
        g1l->addWidget(rgpValidFlg[i] = new QRadioButton(Q(vt[i]), g1));
    auto* g2 = new QGroupBox(Q("登録方法"), this);
    auto* g2l = new QVBoxLayout(g2);
    const char* ot[2] = {"追加", "上書き"};
    for (int i = 0; i < 2; ++i)
        g2l->addWidget(rgpOverwrite[i] = new QRadioButton(Q(ot[i]), g2));
    radios->addWidget(g1);
    radios->addWidget(g2);
    lay->addLayout(radios);
    GridLen = NewGrid(this, "GridLen", 3, 2, 1, 1, {"", "接続距離", "スキップ距離"});
    GridLen->SetCells(0, 1, "制限距離");
    GridLen->SetCellType(1, 1, kLenCell);
    GridLen->SetCellType(2, 1, kLenCell);
    lay->addWidget(GridLen);
    AddOkCancel(this, lay, btnOK, btnCancel, "設置(&S)", "ｷｬﾝｾﾙ(&C)", true);
    UseDesignSizeAsMinimum(this);
}

// Fills the controls from FInfo and must run before the dialog is shown. Values outside the lists
// fall back to the first entry, and an unknown facing is corrected in FInfo as well.
void TTeskRD1B_00Form::Disp() {
    const int32_t kinds = static_cast<int32_t>(ValueListOf(*GridGuard, 1).size());
    const int32_t items = static_cast<int32_t>(ValueListOf(*GridGuard, 2).size());
    for (int i = 0; i < 2; ++i) {
        TGuardInfoRec& g = FInfo.GuardInfo[i];
        if (g.GPos > 1)
            g.GPos = 0;
        GridGuard->SetItemIndex(1, i + 1, g.GStyle >= 0 && g.GStyle < kinds ? g.GStyle : 0);
        GridGuard->SetItemIndex(2, i + 1, ClampWidthItem(g.FkIndex, items));
        GridGuard->SetValue(3, i + 1, g.Dist);
        GridGuard->SetItemIndex(4, i + 1, g.GPos);
    }
    rgpOverwrite[FInfo.Overwrite ? 1 : 0]->setChecked(true);
    // Turns the two side flags into one choice: {true, false} is 1, left only, and {false, true}
    // is 2, right only. Both set or neither set gives 0, both sides.
    const int v =
        FInfo.ValidFlg[0] && !FInfo.ValidFlg[1] ? 1 : (!FInfo.ValidFlg[0] && FInfo.ValidFlg[1] ? 2 : 0);
    rgpValidFlg[v]->setChecked(true);
    GridLen->SetValue(1, 1, FInfo.ConnectLen);
    GridLen->SetValue(2, 1, FInfo.SkipLen);
}

// The reverse of Disp, called after the dialog was accepted. It writes straight into the caller's
// settings, which FInfo refers to.
void TTeskRD1B_00Form::GetData() {
    for (int i = 0; i < 2; ++i) {
        TGuardInfoRec& g = FInfo.GuardInfo[i];
        g.GStyle = std::max(0, GridGuard->GetItemIndex(1, i + 1));
        g.FkIndex = std::max(0, GridGuard->GetItemIndex(2, i + 1));
        g.Dist = GridGuard->GetValue(3, i + 1);
        g.GPos = static_cast<uint8_t>(std::max(0, GridGuard->GetItemIndex(4, i + 1)));
    }
    const int v = rgpValidFlg[1]->isChecked() ? 1 : (rgpValidFlg[2]->isChecked() ? 2 : 0);
    // Choice 0 sets both flags, 1 sets just the left and 2 just the right, so the result has at
    // least one side.
    FInfo.ValidFlg[0] = v != 2;
    FInfo.ValidFlg[1] = v != 1;
    FInfo.Overwrite = rgpOverwrite[1]->isChecked();
    FInfo.ConnectLen = GridLen->GetValue(1, 1);
    FInfo.SkipLen = GridLen->GetValue(2, 1);
}

bool RunAutoGuardForm(QWidget* Owner, TKelGrid& PageGrid, TAutoGuardInfo& Info) {
    TTeskRD1B_00Form f(Owner, PageGrid, Info);
    f.Disp();
    if (f.exec() == QDialog::Accepted) {
        f.GetData();
        return true;
    }
    // Cancelling puts the settings back to their defaults, so values from an earlier accepted run
    // are not offered again.
    Info = TAutoGuardInfo{};
    return false;
}

// ======================================================================
// Installed objects

namespace {
// Column numbers of the object grid. Their order must match the title and width tables in the
// constructor, which are indexed by column, and the column count of 16 given to the base.
enum : int {
    scChk,
    scColor,
    scFk,
    scDist,
    scSta,
    scHOff,
    scModel,
    scW,
    scH,
    scD,
    scHPos,
    scAng,
    scDown,
    scCount,
    scPitch,
    scFile
};
}

TTeskRD1DForm::TTeskRD1DForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRDRowsPage(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, "固定設置物", 3500, 16, scSta) {
    setObjectName("TTeskRD1DForm");
    Grid->Name = "GridSecchi";
    edtNum->setObjectName("edtSecchiNum");
    TexShowBtn = new QPushButton(Q("画像確認"), TopPanel);
    TexExBtn = new QPushButton(Q("画像保存"), TopPanel);
    auto* top = static_cast<QHBoxLayout*>(TopPanel->layout());
    // Both buttons are inserted at position 0, so the one inserted last, TexShowBtn, ends up in
    // front.
    top->insertWidget(0, TexExBtn);
    top->insertWidget(0, TexShowBtn);
    QObject::connect(TexShowBtn, &QPushButton::clicked, this, [this] { TexShowBtnClick(); });
    QObject::connect(TexExBtn, &QPushButton::clicked, this, [this] { TexExBtnClick(); });
    // The backslash and n in some titles reach the grid as two characters: the stored text form
    // writes a line break that way. The title row is made higher below to hold two lines.
    const char* titles[16] = {"選",
                              "色",
                              "設置幅員",
                              "離れ",
                              "測点",
                              "路面から\\nの高さ",
                              "形状",
                              "幅",
                              "高さ",
                              "奥行き",
                              "配置",
                              "配置シフト角",
                              "倒す角度",
                              "連続数",
                              "連続配置\\nピッチ",
                              "画像ファイル名"};
    const int widths[16] = {20, 80, 80, 60, 100, 60, 60, 60, 60, 60, 60, 100, 100, 60, 60, 300};
    for (int c = 0; c < 16; ++c) {
        if (c > 0)
            Grid->SetStoredText(c, 0, titles[c]);
        Grid->SetColWidths(c, widths[c]);
    }
    Grid->SetRowHeights(0, 30);
    // List 2, the width items, is missing here because it depends on the area; _DispAreaData fills
    // it.
    ValueListOf(*Grid, 1) = {"内側", "中央", "外側"};
    ValueListOf(*Grid, 3) = {"平面", "十字", "直方体"};
    Grid->OnCheckCellEvent = [this](int32_t c, int32_t r) { GridSecchiCheckCellEvent(c, r); };
    Grid->OnGridButtonClick = [this](int32_t c, int32_t r) { GridSecchiGridButtonClick(c, r); };
    Grid->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) { return GridSecchiKeyDown(Key); };
    // The chosen entry goes to the same column of every selected row below the titles.
    Grid->OnComboSelected = [this](int32_t c, int32_t, int32_t i) {
        const TGridRect s = Grid->Selection();
        for (int32_t r = std::min(s.Top, s.Bottom); r <= std::max(s.Top, s.Bottom); ++r)
            if (r >= 1)
                Grid->SetItemIndex(c, r, i);
    };
    Grid->OnColRowChanged = [this](int32_t, int32_t OldRow) {
        // The preview follows the current row once it was switched on; moving within a row does
        // not reload the picture.
        if (FImgMode && Grid->Row() != OldRow && Count() > 0)
            ImgDataPreview(RowFile(Grid->Row()));
    };
    Grid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        if (r < 1 || Count() <= 0)
            return;
        if (c == scColor) {
            int32_t col = 0xFFFFFF;
            if (!ParseColorText(Grid->GetCells(c, r), col))
                col = 0xFFFFFF;
            P.save();
            P.setPen(Qt::black);
            // The lowest byte is red, so "$0000FF" is drawn as red.
            P.setBrush(QColor(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF));
            P.drawRect(R.adjusted(4, 4, -4, -4));
            P.restore();
        } else if (c == scFile) {
            // The reference list has another use on this page: it holds the texture state of each
            // row, not a master reference. 0 and -2 are drawn black, 2 blue and the others red.
            const int st = GetItmNo(r - 1);
            // The cell stores a relative name but shows the full path. An empty name stays empty
            // instead of showing the program's folder.
            const QString full =
                Q(RowFile(r).empty() ? std::string() : ExpandFileNameIn(ProgramFolder(), RowFile(r)));
            P.save();
            P.fillRect(R.adjusted(1, 1, -1, -1), Qt::white);
            P.setPen(st == 0 || st == -2 ? QColor(Qt::black)
                                         : (st == 2 ? QColor(Qt::blue) : QColor(Qt::red)));
            // Shortened in the middle, so the drive or root and the file name at the end both stay
            // readable.
            P.drawText(R.adjusted(2, 2, -4, 0), Qt::AlignLeft | Qt::AlignTop,
                       P.fontMetrics().elidedText(full, Qt::ElideMiddle, R.width() - 4));
            P.restore();
        }
    };
    DisableGrid();
    // Virtual calls made during the base constructor do not reach this class, so the buttons and
    // the note get their first state here.
    AfterRowsChanged();
}

// File names are kept escaped in the grid, since a backslash followed by n would otherwise count
// as a line break. Code that writes the file column has to use EscapeCellText to match.
std::string TTeskRD1DForm::RowFile(std::int32_t Row) const {
    return UnescapeCellText(Grid->StoredText(scFile, Row));
}

// The colour and file cells are buttons holding plain text: they are filled by dialogs, not by
// typing. GridSecchiKeyDown and the image buttons recognise a real row by the button in its file
// column.
void TTeskRD1DForm::SetRowCtrls(std::int32_t r) {
    Grid->SetCtrlType(scChk, r, ctCheck);
    Grid->SetCtrlType(scColor, r, ctButton);
    Grid->SetCellType(scColor, r, ckString);
    SetListCell(*Grid, scFk, r, kList2);
    for (int c : {scDist, scHOff, scW, scH, scD, scPitch})
        Grid->SetCellType(c, r, kLenCell);
    Grid->SetCellType(scSta, r, kStaCell);
    SetListCell(*Grid, scModel, r, kList3);
    SetListCell(*Grid, scHPos, r, kList1);
    Grid->SetCellType(scAng, r, ckInput | ckDeg);
    Grid->SetCellType(scDown, r, ckInput | ckDeg);
    Grid->SetCellType(scCount, r, ckInput | ckInteger);
    Grid->SetCtrlType(scFile, r, ctButton);
    Grid->SetCellType(scFile, r, ckString);
}

void TTeskRD1DForm::InitNewRow(std::int32_t r) {
    Grid->SetChecked(scChk, r, true);
    Grid->SetStoredText(scColor, r, "$FFFFFF");
    Grid->SetItemIndex(scFk, r, 0);
    for (int c : {scDist, scSta, scHOff, scW, scH, scD, scAng, scDown, scPitch})
        Grid->SetValue(c, r, 0);
    Grid->SetItemIndex(scModel, r, 0);
    // Position 1 of the placement list is the middle one, and a new object is placed once.
    Grid->SetItemIndex(scHPos, r, 1);
    Grid->SetValue(scCount, r, 1);
    Grid->SetStoredText(scFile, r, "");
    SetItmNo(r - 1, -2);
}

// Enables the image buttons and updates preview and note after the number of rows changed.
void TTeskRD1DForm::AfterRowsChanged() {
    const bool on = Count() != 0;
    // The former state is read before it is overwritten. The preview is drawn only when the grid
    // goes from empty to filled, not on each added row.
    const bool was = TexShowBtn->isEnabled();
    TexShowBtn->setEnabled(on);
    TexExBtn->setEnabled(on);
    if (on && !was && FImgMode)
        ImgDataPreview(RowFile(Grid->Row()));
    // With no rows left there is no image to check, so the image form is closed.
    if (!on && IMGFORM())
        IMGFORM()->hide();
    ShowImgNotes();
}

void TTeskRD1DForm::ShowImgNotes() {
    // An empty grid passes 0, which hides the note.
    ShowNotes(Count() > 0 ? ImgNoteMarks(FItmNo) : 0, sImgNoteBlue, sImgNoteRed);
}

void TTeskRD1DForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    FRsnIdx = nRsnIdx;
    FOfkIdx = nOfkIdx;
    FAreaIdx = nAreaIdx;
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    // Titles follow the route's own mode: a railway measures from lines and from the rail level, a
    // road from width items and the surface.
    const bool road = r->RoadMode();
    Grid->SetStoredText(scFk, 0, road ? "設置幅員" : "設置ライン");
    Grid->SetStoredText(scHOff, 0, road ? "路面から\\nの高さ" : "R.Lから\\nの高さ");
    AreaStaRange(nRsnIdx, nOfkIdx, nAreaIdx, FCurStaArea);
    // Station list and width items are set up before the rows, which refer to both.
    SetAreaStations(*Grid, nRsnIdx, FCurStaArea);
    ValueListOf(*Grid, 2) = GetFukuStrings(nRsnIdx, nOfkIdx, nAreaIdx);
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    TSecchiInfo* rows = AreaRowsOf<TSecchiInfo>(r->SecchiRows(), nOfkIdx, nAreaIdx);
    const int32_t n = rows ? rows->Count() : 0;
    SetCount(n, false);
    if (n <= 0) {
        DisableGrid();
    } else {
        Grid->setEnabled(true);
        Grid->SetRowCount(n + 1);
        SetItmCount(n);
        TRDIMGList* img = RDIMG();
        for (int32_t i = 0; i < n; ++i) {
            const TSecchiInfoRec* rec = rows->GetItem(i);
            const int32_t row = i + 1;
            SetRowCtrls(row);
            Grid->SetChecked(scChk, row, !rec->bErase);
            Grid->SetStoredText(scColor, row, ColorText(static_cast<uint32_t>(rec->Color)));
            Grid->SetItemIndex(scFk, row, ClampWidthItem(rec->fkIdx, items));
            Grid->SetValue(scDist, row, rec->Dist);
            Grid->SetValue(scSta, row, rec->Sta);
            Grid->SetValue(scHOff, row, rec->HOffset);
            Grid->SetItemIndex(scModel, row, rec->ModelType);
            Grid->SetValue(scW, row, rec->Width);
            Grid->SetValue(scH, row, rec->Height);
            Grid->SetValue(scD, row, rec->Depth);
            Grid->SetItemIndex(scHPos, row, rec->HPosi);
            Grid->SetValue(scAng, row, rec->Angle);
            Grid->SetValue(scDown, row, rec->DownAngle);
            Grid->SetValue(scCount, row, rec->Count);
            Grid->SetValue(scPitch, row, rec->Pitch);
            // Escaped on the way in; RowFile undoes it when the row is stored or previewed.
            Grid->SetStoredText(scFile, row, EscapeCellText(rec->TexFileName));
            // The state of the texture as the image list knows it, or -2 without a list. It
            // decides the text colour and the note.
            SetItmNo(i, img ? img->TexModeOf(rec->TexFileName) : -2);
        }
    }
    std::vector<std::string> fk = FOfkItems;
    Grid->AdjustColWidthEx(scFk, 40, 300, &fk, true, true, true);
    // Called after the rows and their states are in place, as the note is worked out from them.
    AfterRowsChanged();
}

void TTeskRD1DForm::_GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    TSecchiInfo* area = AreaRowsOf<TSecchiInfo>(r->SecchiRows(), nOfkIdx, nAreaIdx);
    if (!area)
        return;
    TSecchiInfo& rows = *area;
    // The records are rebuilt from the rows, so deleted, inserted and sorted rows need no further
    // handling.
    rows.Clear();
    const int n = Count();
    for (int32_t row = 1; row <= n; ++row) {
        TSecchiInfoRec* rec = rows.GetItem(rows.Add());
        rec->bErase = !Grid->GetChecked(scChk, row);
        // White is kept if the cell text cannot be read as a colour.
        int32_t col = 0xFFFFFF;
        ParseColorText(Grid->GetCells(scColor, row), col);
        rec->Color = col;
        rec->fkIdx = std::max(0, Grid->GetItemIndex(scFk, row));
        rec->Dist = Grid->GetValue(scDist, row);
        rec->Sta = Grid->GetValue(scSta, row);
        rec->HOffset = Grid->GetValue(scHOff, row);
        rec->ModelType = std::max(0, Grid->GetItemIndex(scModel, row));
        rec->Width = Grid->GetValue(scW, row);
        rec->Height = Grid->GetValue(scH, row);
        rec->Depth = Grid->GetValue(scD, row);
        rec->HPosi = std::max(0, Grid->GetItemIndex(scHPos, row));
        rec->Angle = Grid->GetValue(scAng, row);
        rec->DownAngle = Grid->GetValue(scDown, row);
        // The number is rounded before it is limited: 2.6 becomes 3. The same rule is applied in
        // GridSecchiCheckCellEvent.
        rec->Count = ClampRepeatCount(static_cast<int32_t>(std::lround(Grid->GetValue(scCount, row))));
        rec->Pitch = std::fabs(Grid->GetValue(scPitch, row));
        // A name that leads to no image is stored as empty, although the cell goes on showing it.
        rec->TexFileName = KeptTexName(RowFile(row), RDIMG());
    }
}

// Corrects the repeat count and the pitch as soon as a cell was edited, so the user sees the
// values that _GetAreaData would store. A pitch of -2 turns into 2.
void TTeskRD1DForm::GridSecchiCheckCellEvent(std::int32_t ACol, std::int32_t ARow) {
    if (Count() <= 0 || ARow < 1 || ARow >= Grid->RowCount())
        return;
    if (ACol == scCount)
        Grid->SetValue(scCount, ARow,
                       ClampRepeatCount(static_cast<int32_t>(std::lround(Grid->GetValue(scCount, ARow)))));
    else if (ACol == scPitch)
        Grid->SetValue(scPitch, ARow, std::fabs(Grid->GetValue(scPitch, ARow)));
}

void TTeskRD1DForm::GridSecchiGridButtonClick(std::int32_t ACol, std::int32_t ARow) {
    if (ARow < 1 || Count() <= 0)
        return;
    if (ACol == scColor) {
        int32_t cur = 0xFFFFFF;
        ParseColorText(Grid->GetCells(scColor, ARow), cur);
        // -1 stands for no choice. A colour uses 24 bits and so cannot be negative, which lets
        // black, 0, count as a choice.
        int chosen = PickColorHandler ? PickColorHandler(cur) : -1;
        if (!PickColorHandler) {
            QColorDialog* d = ColorDialog();
            d->setCurrentColor(QColor(cur & 0xFF, (cur >> 8) & 0xFF, (cur >> 16) & 0xFF));
            if (d->exec() == QDialog::Accepted) {
                const QColor c = d->selectedColor();
                // Packs red into the lowest byte, the reverse of the line above: red 255, green
                // 178, blue 0 gives 0x00B2FF.
                chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
            }
        }
        if (chosen >= 0)
            Grid->SetStoredText(scColor, ARow, ColorText(static_cast<uint32_t>(chosen)));
        return;
    }
    if (ACol != scFile)
        return;
    double w = 0, h = 0;
    const std::string file = ChooseTexture(RowFile(ARow), true, w, h);
    if (file.empty())
        return;
    Grid->SetStoredText(scFile, ARow, EscapeCellText(file));
    // A size is taken over only if it is known; otherwise the row keeps the one it has.
    if (w > 0)
        Grid->SetValue(scW, ARow, w);
    if (h > 0)
        Grid->SetValue(scH, ARow, h);
    // The image was registered again, so every row with this file, not just the clicked one, gets
    // state 0 and loses its coloured text.
    for (int32_t r = 1; r <= Count(); ++r)
        if (CompareFileNames(RowFile(r), file) == 0)
            SetItmNo(r - 1, 0);
    ShowImgNotes();
    // The state is not part of the cell contents, so the grid has to be told to repaint.
    Grid->viewport()->update();
    ImgDataPreview(file);
}

// Delete clears the file name of the current row. The result true tells the grid that the key was
// used; for other keys and cells it is false.
bool TTeskRD1DForm::GridSecchiKeyDown(int Key) {
    const int32_t row = Grid->Row();
    if (Key != Qt::Key_Delete || Grid->Col() != scFile || row < 1 || Count() <= 0 ||
        Grid->GetCtrlType(scFile, row) != ctButton)
        return false;
    Grid->SetStoredText(scFile, row, "");
    // An empty name is not in the image list.
    SetItmNo(row - 1, -2);
    ShowImgNotes();
    Grid->viewport()->update();
    ImgDataPreview({});
    return true;
}

// From this click on the preview stays switched on and follows the current row. The test on the
// cell leaves out the blank row of an empty grid.
void TTeskRD1DForm::TexShowBtnClick() {
    FImgMode = 1;
    if (Grid->GetCtrlType(scFile, Grid->Row()) == ctButton)
        ImgDataPreview(RowFile(Grid->Row()));
}

void TTeskRD1DForm::TexExBtnClick() {
    const int32_t row = Grid->Row();
    if (Grid->GetCtrlType(scFile, row) != ctButton)
        return;
    // An empty result covers cancelling and failure; the row then keeps its old file name.
    const std::string name = ImgDataExport(RowFile(row), true);
    if (name.empty())
        return;
    Grid->SetStoredText(scFile, row, EscapeCellText(name));
    for (int32_t r = 1; r <= Count(); ++r)
        if (CompareFileNames(RowFile(r), name) == 0)
            SetItmNo(r - 1, 0);
    ShowImgNotes();
    Grid->viewport()->update();
}

// ======================================================================
// Signs

namespace {

// Tells whether board i has a height of its own. Type 0 allows it for every board, types 1 and 2
// for every board if St is 0, and in the remaining cases just the first board has one.
// StoreDetails gives the others the height of the first.
bool BoardHeightEditable(int Type, int St, int i) {
    if (Type == 0)
        return true;
    if (Type == 1 || Type == 2)
        return St == 0 || i == 0;
    return i == 0;
}

// Gives null for an index outside the list, which callers must test before using the entry.
const TRDSign* SignEntry(TRDMST& M, int32_t i) {
    auto& l = M.SignList();
    return i >= 0 && i < l.Count() ? l.GetItem(i) : nullptr;
}

} // namespace

TTeskRD1EForm::TTeskRD1EForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true, "標識", 3700) {
    setObjectName("TTeskRD1EForm");
    auto* top = new QHBoxLayout;
    auto* topPanel = NewPanel(Pnl110, top);
    TexExBtn = new QPushButton(Q("画像保存"), topPanel);
    TexShowBtn = new QPushButton(Q("画像確認"), topPanel);
    top->addWidget(TexExBtn);
    top->addWidget(TexShowBtn);
    // Columns 2 to 4 of the board grid belong to side 0 and 5 to 7 to side 1, so a column above 4
    // means the second board.
    QObject::connect(TexShowBtn, &QPushButton::clicked, this, [this] {
        FImgMode = 1;
        ImgDataPreview(BoardFile(KelGrid4->Row(), KelGrid4->Col() > 4 ? 1 : 0));
    });
    QObject::connect(TexExBtn, &QPushButton::clicked, this, [this] {
        const int32_t row = KelGrid4->Row();
        // The first two columns have no image, and rows 0 and 1 are titles.
        if (KelGrid4->Col() <= 1 || row < 2)
            return;
        const int side = KelGrid4->Col() > 4 ? 1 : 0;
        const std::string name = ImgDataExport(BoardFile(row, side), side == 0);
        if (name.empty())
            return;
        // The file column is 4 for side 0 and 4 + 3 = 7 for side 1.
        KelGrid4->SetStoredText(4 + side * 3, row, EscapeCellText(name));
        MarkBoardFile(name);
    });
    top->addStretch();
    top->addWidget(new QLabel(Q("設置数"), topPanel));
    edtSignNum = new QSpinBox(topPanel);
    edtSignNum->setObjectName("edtSignNum");
    edtSignNum->setRange(0, 999);
    top->addWidget(edtSignNum);
    Pnl110->layout()->addWidget(topPanel);
    auto* body = new QHBoxLayout;
    auto* bodyPanel = NewPanel(Pnl110, body);
    Pnl110->layout()->addWidget(bodyPanel);
    KelGrid1 = new TKelGrid(bodyPanel);
    KelGrid1->Name = "KelGrid1";
    KelGrid1->SetColCount(2);
    KelGrid1->SetRowCount(2);
    KelGrid1->SetFixedRows(1);
    KelGrid1->SetFixedCols(0);
    SetStyleAndSel(*KelGrid1);
    KelGrid1->SetCells(1, 0, "測点");
    KelGrid1->SetCtrlType(0, 0, ctCheck);
    KelGrid1->SetPopupMenu(PopupMenu);
    body->addWidget(KelGrid1);
    auto* right = new QVBoxLayout;
    auto* post = new QGroupBox(Q("支柱"), bodyPanel);
    auto* postLay = new QVBoxLayout(post);
    KelGrid2 = new TKelGrid(post);
    KelGrid2->Name = "KelGrid2";
    KelGrid3 = new TKelGrid(post);
    KelGrid3->Name = "KelGrid3";
    postLay->addWidget(KelGrid2);
    postLay->addWidget(KelGrid3);
    MesLabelMst = new QLabel(post);
    postLay->addWidget(MesLabelMst);
    right->addWidget(post);
    auto* boards = new QGroupBox(Q("標識"), bodyPanel);
    auto* boardLay = new QVBoxLayout(boards);
    KelGrid4 = new TKelGrid(boards);
    KelGrid4->Name = "KelGrid4";
    boardLay->addWidget(KelGrid4);
    right->addWidget(boards, 1);
    body->addLayout(right, 1);
    // Both post grids get the same lists, since just one of them is shown at a time, depending on
    // the sign's type.
    for (TKelGrid* g : {KelGrid2, KelGrid3}) {
        g->SetOptions(g->Options() | goEditing);
        ValueListOf(*g, 1) = {"表面", "裏面"};
    }
    KelGrid4->SetOptions(KelGrid4->Options() | goEditing | goRangeSelect);
    KelGrid4->SetColCount(8);
    KelGrid4->SetFixedRows(2);
    KelGrid4->SetFixedCols(1);
    // Two title rows and at least one board row. Board i is in row i + 2 throughout this page.
    KelGrid4->SetRowCount(3);
    const char* t4[8] = {"NO", "路面から\\nの高さ", "標識", "", "", "補助標識", "", ""};
    for (int c = 0; c < 8; ++c)
        KelGrid4->SetStoredText(c, 0, t4[c]);
    const char* t4b[3] = {"幅", "高さ", "画像ファイル名"};
    for (int c = 0; c < 3; ++c) {
        KelGrid4->SetCells(2 + c, 1, t4b[c]);
        KelGrid4->SetCells(5 + c, 1, t4b[c]);
    }
    KelGrid4->OnCheckCellEvent = [this](int32_t c, int32_t r) { KelGrid4CheckCell(c, r); };
    // Pasting and the other changes through the clipboard go past the cell check, so it is run for
    // the whole range afterwards. Copying changes nothing.
    KelGrid4->OnGridClipboardEvent = [this](TMGClipboardAction a, const TGridRect& R) {
        if (a == maCopy)
            return;
        for (int32_t r = R.Top; r <= R.Bottom; ++r)
            for (int32_t c = R.Left; c <= R.Right; ++c)
                KelGrid4CheckCell(c, r);
    };
    KelGrid4->OnGridButtonClick = [this](int32_t c, int32_t r) { KelGrid4GridButtonClick(c, r); };
    KelGrid4->OnKeyDown = [this](int Key, Qt::KeyboardModifiers) { return KelGrid4KeyDown(Key); };
    KelGrid1->OnCtrlMouseDown = [this](int32_t c, int32_t r) { _CtrlMouseDown(*KelGrid1, c, r); };
    // Moving between columns keeps the sign; only a new row means another sign whose details must
    // be swapped.
    KelGrid1->OnColRowChanged = [this](int32_t, int32_t OldRow) {
        if (KelGrid1->Row() != OldRow)
            KelGrid1RowChanged(OldRow);
    };
    KelGrid2->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) {
        KelGrid2ComboSelected(*KelGrid2, c, r, i);
    };
    KelGrid3->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) {
        KelGrid2ComboSelected(*KelGrid3, c, r, i);
    };
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        g->OnDrawCell = [this, g](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
            // The page keeps a single reference, number 0, for the post of the sign shown,
            // whichever post grid is visible.
            if (c == 0 && r >= g->FixedRows() && ItmCount() > 0)
                _DrawMstCell(*g, P, c, r, R, GetItmNo(0), kList3, kMstSign);
        };
    QObject::connect(edtSignNum, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (!FInCount)
            SetCount(v);
    });
    // The grids get a layout before any sign is known, so they have cells when _DispAreaData and
    // ShowList first use them.
    SetupPostGrid(0);
    _UpdateMstData();
}

TTeskRD1EForm::~TTeskRD1EForm() = default;

void TTeskRD1EForm::_UpdateMstData() {
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        ValueListOf(*g, 3) = GetComboBoxItem(kMstSign);
}

// The master entry of the post shown: from the global master for a reference of 0 or more, else
// from the scene master, where -1 means entry 0. Null if no sign is shown or the index is unknown.
const TRDSign* TTeskRD1EForm::PostEntry() const {
    if (ItmCount() == 0)
        return nullptr;
    const int32_t ref = GetItmNo(0);
    return ref >= 0 ? SignEntry(*FGBLMst, ref) : SignEntry(*FLCLMst, std::abs(ref + 1));
}

// Type 3 has a left and a right post and uses KelGrid3. Other types use KelGrid2, with four
// columns for type 0 and five otherwise. The extra face column moves the angle from column 3 to 4,
// which ShowPost and StoreDetails must follow.
void TTeskRD1EForm::SetupPostGrid(int Type) {
    const bool two = Type == 3;
    KelGrid2->setVisible(!two);
    KelGrid3->setVisible(two);
    if (two) {
        KelGrid3->SetColCount(6);
        KelGrid3->SetFixedRows(2);
        KelGrid3->SetFixedCols(0);
        KelGrid3->SetRowCount(3);
        const char* t0[6] = {"支柱データ", "左側", "", "右側", "", "配置面"};
        const char* t1[6] = {"", "設置幅員", "離れ", "設置幅員", "離れ", ""};
        for (int c = 0; c < 6; ++c) {
            KelGrid3->SetCells(c, 0, t0[c]);
            // On a railway the posts stand by a line, so columns 1 and 3 get another title than on
            // a road.
            KelGrid3->SetCells(c, 1, FRoadMode || (c != 1 && c != 3) ? t1[c] : "設置ライン");
        }
        const int32_t ct[6] = {kList3, kList2, ctNone, kList2, ctNone, kList1};
        for (int c = 0; c < 6; ++c) {
            KelGrid3->SetCtrlType(c, 2, ct[c]);
            KelGrid3->SetCellType(c, 2, ct[c] == ctNone ? kLenCell : ckInput);
        }
    } else {
        const int cols = Type == 0 ? 4 : 5;
        KelGrid2->SetColCount(cols);
        KelGrid2->SetFixedRows(1);
        KelGrid2->SetFixedCols(0);
        KelGrid2->SetRowCount(2);
        KelGrid2->SetCells(0, 0, "支柱データ");
        KelGrid2->SetCells(1, 0, FRoadMode ? "設置幅員" : "設置ライン");
        KelGrid2->SetCells(2, 0, "離れ");
        SetListCell(*KelGrid2, 0, 1, kList3);
        SetListCell(*KelGrid2, 1, 1, kList2);
        KelGrid2->SetCellType(2, 1, kLenCell);
        if (Type == 0) {
            KelGrid2->SetCells(3, 0, "配置シフト角");
            KelGrid2->SetCtrlType(3, 1, ctNone);
            KelGrid2->SetCellType(3, 1, ckInput | ckDeg);
        } else {
            KelGrid2->SetCells(3, 0, "配置面");
            SetListCell(*KelGrid2, 3, 1, kList1);
            KelGrid2->SetColWidths(3, 60);
            KelGrid2->SetCells(4, 0, "配置シフト角");
            KelGrid2->SetCellType(4, 1, ckInput | ckDeg);
            KelGrid2->SetColWidths(4, 120);
        }
    }
}

void TTeskRD1EForm::_DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) {
    FRsnIdx = nRsnIdx;
    FOfkIdx = nOfkIdx;
    FAreaIdx = nAreaIdx;
    // Cleared before the route is looked up. Without signs the store and command methods return at
    // once, so nothing is written to the area shown before.
    FSigns = nullptr;
    TRDRouteData* r = GetRouteInfo(nRsnIdx);
    if (!r)
        return;
    AreaStaRange(nRsnIdx, nOfkIdx, nAreaIdx, FArea);
    SetAreaStations(*KelGrid1, nRsnIdx, FArea);
    for (TKelGrid* g : {KelGrid2, KelGrid3})
        ValueListOf(*g, 2) = GetFukuStrings(nRsnIdx, nOfkIdx, nAreaIdx);
    _UpdateMstData();
    // Points straight into the route's working copy; the page edits the records in place instead
    // of rebuilding the list as the row pages do.
    FSigns = AreaRowsOf<TSignInfo>(r->SignRows(), nOfkIdx, nAreaIdx);
    ShowList();
}

// Fills the sign list from the records and shows the details of the current sign. The records are
// taken as they are, so pending edits must be stored before this call.
void TTeskRD1EForm::ShowList() {
    const int32_t n = FSigns ? FSigns->Count() : 0;
    // Setting the box would otherwise call SetCount, which ends in this method again.
    FInCount = true;
    edtSignNum->setValue(n);
    FInCount = false;
    if (n <= 0) {
        SetItmCount(0);
        FTexMode.clear();
        if (FSigns)
            FSigns->Clear();
        KelGrid1->SetRowCount(2);
        KelGrid1->SetCtrlType(0, 1, ctNone);
        KelGrid1->SetCellType(1, 1, ckString);
        KelGrid1->SetCells(1, 1, "");
        KelGrid4->SetRowCount(3);
        for (int c = 1; c < 8; ++c) {
            KelGrid4->SetCells(c, 2, "");
            KelGrid4->SetCellType(c, 2, ckSpecial);
        }
        for (TKelGrid* g : {KelGrid1, KelGrid2, KelGrid3, KelGrid4})
            g->setEnabled(false);
        // -1 means no sign is shown; StoreDetails then ignores the blank grids.
        FCur = -1;
        ShowPostNote();
        ShowNotes(0, sImgNoteBlue, sImgNoteRed, 18);
        return;
    }
    for (TKelGrid* g : {KelGrid1, KelGrid2, KelGrid3, KelGrid4})
        g->setEnabled(true);
    KelGrid1->SetRowCount(n + 1);
    for (int32_t i = 0; i < n; ++i) {
        const TSignInfoRec* s = FSigns->GetItem(i);
        KelGrid1->SetCtrlType(0, i + 1, ctCheck);
        KelGrid1->SetCellType(1, i + 1, kStaCell);
        KelGrid1->SetChecked(0, i + 1, s->chk);
        KelGrid1->SetValue(1, i + 1, s->Sta);
    }
    // The grid's current row may lie beyond a shortened list, so it is limited: row 5 with 3 signs
    // gives index 2.
    FCur = std::clamp(KelGrid1->Row() - 1, 0, n - 1);
    ShowDetails(FCur);
}

void TTeskRD1EForm::ShowPost(const TRDSign& e, const TSignInfoRec& s, std::int32_t Ref) {
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    // The layout is set first, because it decides which grid and which columns the values go to.
    SetupPostGrid(e.stype);
    if (e.stype == 3) {
        KelGrid3->SetItemIndex(0, 2, Ref);
        KelGrid3->SetItemIndex(1, 2, ClampWidthItem(s.fkIdx[0], items));
        KelGrid3->SetValue(2, 2, s.Dist[0]);
        KelGrid3->SetItemIndex(3, 2, ClampWidthItem(s.fkIdx[1], items));
        KelGrid3->SetValue(4, 2, s.Dist[1]);
        KelGrid3->SetItemIndex(5, 2, s.men);
        return;
    }
    KelGrid2->SetItemIndex(0, 1, Ref);
    KelGrid2->SetItemIndex(1, 1, ClampWidthItem(s.fkIdx[0], items));
    KelGrid2->SetValue(2, 1, s.Dist[0]);
    if (e.stype == 0) {
        KelGrid2->SetValue(3, 1, s.Angle);
    } else {
        // With the face column present the angle is one column further right than for type 0.
        KelGrid2->SetItemIndex(3, 1, s.men);
        KelGrid2->SetValue(4, 1, s.Angle);
    }
}

// Shows one sign: reference of its post, post grid, boards, note. The reference is set first
// because PostEntry reads it to find the sign's layout.
void TTeskRD1EForm::ShowDetails(std::int32_t n) {
    if (!FSigns || n < 0 || n >= FSigns->Count())
        return;
    const TSignInfoRec* s = FSigns->GetItem(n);
    SetItmCount(1);
    SetItmNo(0, GblIndexOf(kMstSign, s->Shicyu));
    const TRDSign* e = PostEntry();
    if (!e)
        return;
    ShowPost(*e, *s, GetItmNo(0));
    LayoutBoards(*e, s);
    ShowPostNote();
}

// Lays out the boards as the master entry describes them, with values from Rec where it has that
// board and from the master otherwise. Rec may be null.
void TTeskRD1EForm::LayoutBoards(const TRDSign& e, const TSignInfoRec* Rec) {
    const int nn = std::clamp(e.nn, 0, kSignBoardMax);
    KelGrid4->SetRowCount(std::max(3, nn + 2));
    // Two states per board, at index i * 2 + side: the second side of the third board is 2 * 2 + 1
    // = 5. -2 is the state of a board without an image.
    FTexMode.assign(static_cast<std::size_t>(std::max(1, nn) * 2), -2);
    TRDIMGList* img = RDIMG();
    for (int i = 0; i < nn; ++i) {
        const int row = i + 2;
        KelGrid4->SetCells(0, row, std::to_string(i + 1));
        if (BoardHeightEditable(e.stype, e.st, i)) {
            KelGrid4->SetCellType(1, row, kLenCell);
            // A record made for fewer boards has no value for the new ones, so the height then
            // comes from the master entry.
            KelGrid4->SetValue(1, row, Rec && i < Rec->nn ? Rec->HOffset[i] : e.skh[i]);
        } else {
            KelGrid4->SetCells(1, row, "");
            KelGrid4->SetCellType(1, row, ckSpecial);
        }
        for (int side = 0; side < 2; ++side) {
            const int c0 = 2 + side * 3;
            if (e.sflg[i][side] == 1) {
                // The index test comes before the array access, since Rec may describe fewer
                // boards than the entry.
                const bool hasFile = Rec && i < Rec->nn && !Rec->TexFileName[i][side].empty();
                KelGrid4->SetCellType(c0, row, kLenCell);
                KelGrid4->SetCellType(c0 + 1, row, kLenCell);
                KelGrid4->SetCellType(c0 + 2, row, ckString);
                KelGrid4->SetCtrlType(c0 + 2, row, ctButton);
                KelGrid4->SetValue(c0, row,
                                   hasFile || (Rec && i < Rec->nn) ? Rec->Width[i][side] : e.sww[i][side]);
                KelGrid4->SetValue(c0 + 1, row,
                                   hasFile || (Rec && i < Rec->nn) ? Rec->Height[i][side] : e.shh[i][side]);
                // Records hold file names in the ANSI code page and the cells do not; StoreDetails
                // converts back with ToAnsi.
                const std::string name = hasFile ? FromAnsi(Rec->TexFileName[i][side]) : std::string();
                KelGrid4->SetStoredText(c0 + 2, row, EscapeCellText(name));
                FTexMode[static_cast<std::size_t>(i * 2 + side)] =
                    img && !name.empty() ? img->TexModeOf(name) : -2;
            } else {
                // A side that the entry lacks is blanked and loses its button. BoardFile then
                // returns an empty name for it, so it is neither previewed nor exported.
                for (int c = c0; c < c0 + 3; ++c) {
                    KelGrid4->SetCtrlType(c, row, ctNone);
                    KelGrid4->SetCells(c, row, "");
                    KelGrid4->SetCellType(c, row, ckSpecial);
                }
            }
        }
    }
    ShowImgNotes();
}

// The post's note has its own label beside the post grids; the shared notes panel is used for the
// images on this page.
void TTeskRD1EForm::ShowPostNote() {
    const int32_t ref = ItmCount() ? GetItmNo(0) : 0;
    if (ItmCount() == 0 || ref >= 0) {
        MesLabelMst->setVisible(false);
        return;
    }
    const int mark = MstRefMark(*FGBLMst, *FLCLMst, kMstSign, ref);
    MesLabelMst->setText(Q(mark == 2 ? sMstNoteRed : sMstNoteBlue));
    MesLabelMst->setStyleSheet(mark == 2 ? "color: red" : "color: blue");
    MesLabelMst->setVisible(true);
}

// Writes the details on screen into sign n. It must run before another sign is shown, the list is
// changed or the grids are refilled. An index of -1 or an empty list does nothing.
void TTeskRD1EForm::StoreDetails(std::int32_t n) {
    if (!FSigns || n < 0 || n >= FSigns->Count() || edtSignNum->value() <= 0)
        return;
    TSignInfoRec* s = FSigns->GetItem(n);
    s->chk = KelGrid1->GetChecked(0, n + 1);
    s->Sta = KelGrid1->GetValue(1, n + 1);
    const int32_t ref = ItmCount() ? GetItmNo(0) : 0;
    // isVisible() is false as well while the whole page is hidden behind another tab. In that case
    // the two-post layout is recognised by its six columns and the type of the entry.
    if (KelGrid3->isVisible() ||
        (!KelGrid2->isVisible() && KelGrid3->ColCount() == 6 && PostEntry() && PostEntry()->stype == 3)) {
        // With a negative reference the post is an entry of the scene master alone, and the record
        // already holds its index, so it is left as it is.
        if (ref >= 0)
            s->Shicyu = SceneIndexOf(kMstSign, std::max(0, KelGrid3->GetItemIndex(0, 2)));
        s->fkIdx[0] = std::max(0, KelGrid3->GetItemIndex(1, 2));
        s->Dist[0] = KelGrid3->GetValue(2, 2);
        s->fkIdx[1] = std::max(0, KelGrid3->GetItemIndex(3, 2));
        s->Dist[1] = KelGrid3->GetValue(4, 2);
        s->men = std::max(0, KelGrid3->GetItemIndex(5, 2));
    } else {
        if (ref >= 0)
            s->Shicyu = SceneIndexOf(kMstSign, std::max(0, KelGrid2->GetItemIndex(0, 1)));
        s->fkIdx[0] = std::max(0, KelGrid2->GetItemIndex(1, 1));
        s->Dist[0] = KelGrid2->GetValue(2, 1);
        // The type decides which column holds the angle: column 3 for type 0, or column 4 after
        // the face.
        const TRDSign* le = SignEntry(*FLCLMst, s->Shicyu);
        if (le && le->stype != 0) {
            s->men = std::max(0, KelGrid2->GetItemIndex(3, 1));
            s->Angle = KelGrid2->GetValue(4, 1);
        } else {
            s->Angle = KelGrid2->GetValue(3, 1);
        }
    }
    const TRDSign* e = PostEntry();
    if (!e)
        return;
    const int nn = std::clamp(e->nn, 0, kSignBoardMax);
    s->nn = nn;
    SetItmNo(0, GblIndexOf(kMstSign, s->Shicyu));
    for (int i = 0; i < nn; ++i) {
        const int row = i + 2;
        // Boards without a height of their own take the value of row 2, the first board.
        s->HOffset[i] = KelGrid4->GetValue(1, BoardHeightEditable(e->stype, e->st, i) ? row : 2);
        for (int side = 0; side < 2; ++side) {
            // Values of a side that this entry lacks stay in the record untouched.
            if (e->sflg[i][side] != 1)
                continue;
            const int c0 = 2 + side * 3;
            s->Width[i][side] = KelGrid4->GetValue(c0, row);
            s->Height[i][side] = KelGrid4->GetValue(c0 + 1, row);
            s->TexFileName[i][side] =
                ToAnsi(KeptTexName(UnescapeCellText(KelGrid4->StoredText(c0 + 2, row)), RDIMG()));
        }
    }
}

// The arguments are not used: FSigns already points at the area shown. Check boxes and stations
// are read for the listed signs, while details are needed for the current one alone, since the
// others were stored when their row was left.
void TTeskRD1EForm::_GetAreaData(std::int32_t, std::int32_t, std::int32_t) {
    if (!FSigns || edtSignNum->value() <= 0)
        return;
    for (int32_t i = 0; i < FSigns->Count() && i + 1 < KelGrid1->RowCount(); ++i) {
        FSigns->GetItem(i)->chk = KelGrid1->GetChecked(0, i + 1);
        FSigns->GetItem(i)->Sta = KelGrid1->GetValue(1, i + 1);
    }
    StoreDetails(FCur);
}

// Reached from the count box. The sign on screen is stored first, because ShowList fills the grids
// from the records again.
void TTeskRD1EForm::SetCount(int n) {
    if (!FSigns)
        return;
    const int old = FSigns->Count();
    if (n <= 0) {
        FSigns->Clear();
        ShowList();
        return;
    }
    StoreDetails(FCur);
    if (n != old) {
        // If the list cannot be resized, the page is left as it is shown.
        try {
            FSigns->SetCount(n);
        } catch (...) {
            return;
        }
    }
    ShowList();
}

void TTeskRD1EForm::KelGrid1RowChanged(std::int32_t) {
    if (!FSigns || !KelGrid1->isEnabled())
        return;
    // The grid has already moved on, so the edits belong to FCur, the former row. They are stored
    // before FCur changes.
    StoreDetails(FCur);
    FCur = KelGrid1->Row() - 1;
    ShowDetails(FCur);
}

// Switches the current sign to another post entry. Column 0 is the one that matters; other lists
// are read when the details are stored.
void TTeskRD1EForm::KelGrid2ComboSelected(TKelGrid& G, std::int32_t ACol, std::int32_t, std::int32_t Index) {
    if (ACol != 0 || !FSigns || FCur < 0)
        return;
    // Offers to add the old scene-only post to the global master while its reference is still
    // known.
    AddGblMst(kMstSign, GetItmNo(0), false);
    StoreDetails(FCur);
    const TRDSign* e = SignEntry(*FGBLMst, Index);
    if (!e)
        return;
    TSignInfoRec* s = FSigns->GetItem(FCur);
    // Carry the single post into the left side and back.
    const bool wasTwo = &G == KelGrid3;
    const int32_t items = static_cast<int32_t>(FOfkItems.size());
    s->Shicyu = SceneIndexOf(kMstSign, Index);
    SetItmNo(0, Index);
    // A change from one post to two keeps the first post's values as the left side. The right one
    // starts at the last width item with no offset: with 5 items that is position 4.
    if (e->stype == 3 && !wasTwo) {
        s->fkIdx[1] = std::max(0, items - 1);
        s->Dist[1] = 0;
        s->men = 0;
    } else if (e->stype != 3) {
        // The angle preset comes from the new entry, so one entered for the old post is not
        // carried over.
        s->Angle = e->ds;
        if (e->stype != 0)
            s->men = 0;
    }
    ShowPost(*e, *s, Index);
    // Board sides that exist in both layouts keep files and sizes; others take the master's.
    TSignInfoRec keep = *s;
    // The changes go to a copy meant for display; the record takes the sizes when StoreDetails
    // next reads the grid. A side without a file has no image whose size is worth keeping.
    for (int i = 0; i < kSignBoardMax; ++i)
        for (int side = 0; side < 2; ++side)
            if (i >= e->nn || e->sflg[i][side] != 1 || keep.TexFileName[i][side].empty()) {
                keep.Width[i][side] = e->sww[i][side];
                keep.Height[i][side] = e->shh[i][side];
            }
    // With the new board count set, LayoutBoards treats each board as present in the record and so
    // uses the sizes prepared here.
    keep.nn = e->nn;
    LayoutBoards(*e, &keep);
    ShowPostNote();
}

// Gives the unescaped file name of a board side, or an empty one if the row is a title or the side
// has no button.
std::string TTeskRD1EForm::BoardFile(std::int32_t Row, int Side) const {
    const int c = 4 + Side * 3;
    if (Row < 2 || KelGrid4->GetCtrlType(c, Row) != ctButton)
        return {};
    return UnescapeCellText(KelGrid4->StoredText(c, Row));
}

// Sets the state to 0 for every board side that uses this file, after it was loaded or saved. Row
// 4, side 1 is state (4 - 2) * 2 + 1 = 5.
void TTeskRD1EForm::MarkBoardFile(const std::string& Name) {
    for (int32_t r = 2; r < KelGrid4->RowCount(); ++r)
        for (int side = 0; side < 2; ++side) {
            const std::size_t k = static_cast<std::size_t>((r - 2) * 2 + side);
            // The blank grid has a row but may have no states, so the index is checked before use.
            if (k < FTexMode.size() && CompareFileNames(BoardFile(r, side), Name) == 0)
                FTexMode[k] = 0;
        }
    ShowImgNotes();
    KelGrid4->viewport()->update();
}

void TTeskRD1EForm::KelGrid4GridButtonClick(std::int32_t ACol, std::int32_t ARow) {
    if ((ACol != 4 && ACol != 7) || ARow < 2)
        return;
    double w = 0, h = 0;
    // Column 4 holds the sign's own image and 7 that of the supplementary board; the flag passed
    // on tells them apart.
    const std::string file = ChooseTexture(BoardFile(ARow, ACol == 7 ? 1 : 0), ACol == 4, w, h);
    if (file.empty())
        return;
    KelGrid4->SetStoredText(ACol, ARow, EscapeCellText(file));
    // Width and height stand two columns and one column left of the file name on either side.
    if (w > 0)
        KelGrid4->SetValue(ACol - 2, ARow, w);
    if (h > 0)
        KelGrid4->SetValue(ACol - 1, ARow, h);
    MarkBoardFile(file);
    ImgDataPreview(file);
}

// Delete removes the image name of the current board side and reports the key as used. Its state
// goes to -2, so the note no longer counts it.
bool TTeskRD1EForm::KelGrid4KeyDown(int Key) {
    const int32_t c = KelGrid4->Col(), row = KelGrid4->Row();
    if (Key != Qt::Key_Delete || (c != 4 && c != 7) || row < 2 || KelGrid4->GetCtrlType(c, row) != ctButton)
        return false;
    KelGrid4->SetStoredText(c, row, "");
    const std::size_t k = static_cast<std::size_t>((row - 2) * 2 + (c == 7 ? 1 : 0));
    if (k < FTexMode.size())
        FTexMode[k] = -2;
    ShowImgNotes();
    KelGrid4->viewport()->update();
    ImgDataPreview({});
    return true;
}

void TTeskRD1EForm::ShowImgNotes() {
    ShowNotes(ImgNoteMarks(FTexMode), sImgNoteBlue, sImgNoteRed, 18);
}

// Makes negative sizes and heights positive after typing or pasting: -2.5 becomes 2.5. Titles, the
// number column and the file columns are skipped.
void TTeskRD1EForm::KelGrid4CheckCell(std::int32_t ACol, std::int32_t ARow) {
    if (ACol == 4 || ACol == 7 || ARow < 2 || ACol < 1)
        return;
    // Blanked cells hold no number, and reading one would write a 0 into it.
    if (!IsValueKind(CellKind(KelGrid4->GetCellType(ACol, ARow))))
        return;
    const double v = KelGrid4->GetValue(ACol, ARow);
    if (v < 1e-8)
        KelGrid4->SetValue(ACol, ARow, std::fabs(v));
}

void TTeskRD1EForm::DoCommand(TMenuCommand ACommand) {
    if (!FSigns)
        return;
    // These commands work on the records, not on the grid, so edits on screen have to be stored
    // before records are moved or removed.
    StoreDetails(FCur);
    const int32_t cur = KelGrid1->Row() - 1;
    switch (ACommand) {
    case tmDeleteLine:
        if (FSigns->Count() > 0 && cur >= 0 && cur < FSigns->Count())
            FSigns->Delete(cur);
        break;
    case tmInsertLine:
        try {
            // In an empty list the position is limited to 0, which makes the new sign the first
            // one.
            FSigns->Insert(std::clamp(cur, 0, FSigns->Count()));
        } catch (...) {
        }
        break;
    case tmSort:
        FSigns->SORT_DATA();
        break;
    }
    // The grids still show the former sign, whose index may now belong to another record. With
    // FCur at -1 a StoreDetails set off while the list is refilled writes nothing.
    FCur = -1;
    ShowList();
}

// ======================================================================
// Ramp merge/diverge

TTeskRD1FForm::TTeskRD1FForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                             TRDMST* bmstdata, std::uint8_t ARoadMode)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, false, "ランプ分合流", 3800) {
    setObjectName("TTeskRD1FForm");
    // As a per-route page, its TabRoute was given this layout by the base constructor. The ramp
    // controls are inserted above the shared panel at fixed positions 0 to 5.
    auto* lay = static_cast<QVBoxLayout*>(TabRoute->layout());
    Label3 = new QLabel(Q("※ランプ設計機能で作成された線形のみ設定できます"), TabRoute);
    lay->insertWidget(0, Label3);
    TabControl1 = new QTabBar(TabRoute);
    TabControl1->addTab(Q("起点側"));
    TabControl1->addTab(Q("終点側"));
    lay->insertWidget(1, TabControl1);
    Label4 = new QLabel(Q("※引き出し勾配はランプ設計機能で設定されている必要があります"), TabRoute);
    lay->insertWidget(2, Label4);
    GroupBox1 = new QGroupBox(Q("ノーズ情報"), TabRoute);
    auto* g1 = new QVBoxLayout(GroupBox1);
    NoseGrid = NewGrid(GroupBox1, "NoseGrid", 3, 3, 1, 1, {"", "ランプ端部", "ノーズ"}, {336, 100, 100});
    // The nose stations are for information, so editing is switched off again after NewGrid
    // switched it on.
    NoseGrid->SetOptions(NoseGrid->Options() & ~goEditing);
    NoseGrid->SetCells(0, 1, "本線");
    NoseGrid->SetCells(0, 2, "ランプ");
    g1->addWidget(NoseGrid);
    lay->insertWidget(3, GroupBox1);
    GroupBox2 = new QGroupBox(Q("路面標示"), TabRoute);
    auto* g2 = new QVBoxLayout(GroupBox2);
    MesLabel1 = new QLabel(GroupBox2);
    MesLabel2 = new QLabel(GroupBox2);
    ZebraGrid = NewGrid(GroupBox2, "ZebraGrid", 5, 2, 1, 1, {"", "種別", "ゼブラ", "区間長", "車線境界線"},
                        {64, 80, 80, 80, 80});
    ZebraGrid->SetCells(0, 1, "設定値");
    SetListCell(*ZebraGrid, 1, 1, kList3);
    SetListCell(*ZebraGrid, 2, 1, kList1);
    ZebraGrid->SetCellType(3, 1, kLenCell);
    SetListCell(*ZebraGrid, 4, 1, kList2);
    ValueListOf(*ZebraGrid, 3) = {"減速車線", "加速車線"};
    g2->addWidget(MesLabel1);
    g2->addWidget(MesLabel2);
    g2->addWidget(ZebraGrid);
    lay->insertWidget(4, GroupBox2);
    GroupBox3 = new QGroupBox(Q("延長区間表示の有無（幅員設定方式が平行式の場合）"), TabRoute);
    auto* g3 = new QHBoxLayout(GroupBox3);
    g3->addWidget(CheckBox1 = new QCheckBox(Q("ライン"), GroupBox3));
    g3->addWidget(CheckBox2 = new QCheckBox(Q("ガードレール"), GroupBox3));
    g3->addWidget(CheckBox3 = new QCheckBox(Q("遮音壁"), GroupBox3));
    lay->insertWidget(5, GroupBox3);
    MesLabel1->setText(Q(sMstNoteBlue));
    MesLabel2->setText(Q(sMstNoteRed));
    _UpdateMstData();
    ZebraGrid->OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { ZebraGridComboSelected(c, r, i); };
    ZebraGrid->OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        // Reference 0 is the zebra entry in column 2 and reference 1 the line entry in column 4.
        // Until _DispData has set both there is nothing to draw.
        if (r != 1 || ItmCount() < 2)
            return;
        if (c == 2)
            _DrawMstCell(*ZebraGrid, P, c, r, R, GetItmNo(0), kList1, kMstRamp);
        if (c == 4)
            _DrawMstCell(*ZebraGrid, P, c, r, R, GetItmNo(1), kList2, kMstWLine);
    };
    // On a change of end the edits are stored first and the other end is shown after that.
    // _GetData uses FShownSide, which still names the former end.
    QObject::connect(TabControl1, &QTabBar::currentChanged, this, [this](int) {
        if (FSwitching)
            return;
        _GetData(rIdx);
        _DispData(rIdx);
    });
    FSwitching = true;
    TabControl1->setCurrentIndex(0);
    FSwitching = false;
    // Hidden until _DispData finds a route with a nose.
    for (QWidget* w : {static_cast<QWidget*>(TabControl1), static_cast<QWidget*>(GroupBox1),
                       static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3)})
        w->setVisible(false);
}

void TTeskRD1FForm::_UpdateMstData() {
    ValueListOf(*ZebraGrid, 1) = GetComboBoxItem(kMstRamp);
    auto lines = GetComboBoxItem(kMstWLine);
    // The fixed line kinds are dropped, so a position here is the global index itself, unlike on
    // the lane line page. The limit by size() covers a list shorter than that.
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(kFixedLineKindCount, lines.size()));
    ValueListOf(*ZebraGrid, 2) = lines;
}

// Starts from the hidden state and shows the groups once all checks have passed, so every early
// return leaves a page without stale values.
void TTeskRD1FForm::_DispData(std::int32_t nIdx) {
    rIdx = nIdx;
    for (QWidget* w : {static_cast<QWidget*>(TabControl1), static_cast<QWidget*>(GroupBox1),
                       static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(GroupBox3)})
        w->setVisible(false);
    Label3->setVisible(true);
    rRoute = nIdx < 0 ? nullptr : GetRouteInfo(nIdx);
    if (!rRoute)
        return;
    if (!rRoute->GetValidNose(0) && !rRoute->GetValidNose(1))
        return;
    TabControl1->setVisible(true);
    const int side = TabControl1->currentIndex();
    // Recorded for _GetData, which must store to the end shown here even after the tab has
    // changed.
    FShownSide = side;
    if (!rRoute->GetValidNose(side))
        return;
    TRDRouteData* main = rRoute->GetNoseCL(side);
    if (!main)
        return;
    TCNoseData& nose = rRoute->GetCNoseData(side);
    // Two alignments need two station styles: 1 for the main line in row 1 and 2 for the ramp in
    // row 2. The cell types set below refer to these numbers.
    if (main->Syu())
        SetGridStaColumn(main->Syu(), 1, *NoseGrid, false);
    if (rRoute->Syu())
        SetGridStaColumn(rRoute->Syu(), 2, *NoseGrid, false);
    NoseGrid->SetCells(0, 1, main->Name() + "(本線)");
    NoseGrid->SetCells(0, 2, rRoute->Name() + "(ランプ)");
    NoseGrid->SetCellType(1, 1, ckStation | 1);
    NoseGrid->SetCellType(2, 1, ckStation | 1);
    NoseGrid->SetCellType(1, 2, ckStation | 2);
    NoseGrid->SetCellType(2, 2, ckStation | 2);
    NoseGrid->SetValue(1, 1, nose.BpStaC());
    NoseGrid->SetValue(2, 1, nose.NpStaC());
    NoseGrid->SetValue(1, 2, nose.BpStaR());
    NoseGrid->SetValue(2, 2, nose.NpStaR());
    NoseGrid->AdjustColWidthEx(0, 40, 336, nullptr, true, true, true);
    TRampData& rd = rRoute->RampData();
    // There has to be one record for each end before GetNoseInfo is asked for either.
    while (rd.Count() < 2)
        rd.Add();
    TRampInfoRec* rec = rd.GetNoseInfo(side);
    SetItmCount(2);
    SetItmNo(0, GblIndexOf(kMstRamp, rec->Zebra_Idx));
    SetItmNo(1, GblIndexOf(kMstWLine, rec->Hojo_Idx));
    // The length passes through ZebraLengthOf with the nose data and type, and the result is
    // written back to the record. Showing a route can therefore change its working copy.
    double len = rec->Zebra_Len;
    ZebraLengthOf(nose, rec->NoseType, len);
    rec->Zebra_Len = len;
    ZebraGrid->SetItemIndex(1, 1, rec->NoseType);
    ZebraGrid->SetItemIndex(2, 1, GetItmNo(0));
    // Shown without its sign; _GetData takes the absolute value too.
    ZebraGrid->SetValue(3, 1, std::fabs(rec->Zebra_Len));
    ZebraGrid->SetItemIndex(4, 1, GetItmNo(1));
    CheckBox1->setChecked(rec->LineFlg);
    CheckBox2->setChecked(rec->GuardFlg);
    CheckBox3->setChecked(rec->KabeFlg);
    ShowNotesAndFit();
    GroupBox1->setVisible(true);
    // The road marking group is shown just for an end where IsNoseHiki holds, while the other two
    // groups appear for any valid nose.
    GroupBox2->setVisible(rRoute->IsNoseHiki(side));
    GroupBox3->setVisible(true);
    Label4->setVisible(false);
}

void TTeskRD1FForm::_GetData(std::int32_t nIdx) {
    if (nIdx < 0)
        return;
    TRDRouteData* r = GetRouteInfo(nIdx);
    if (!r)
        return;
    // Not the tab's current index: when called for a tab change, that already names the new end.
    // The validity tests are repeated because the route may not be the one shown with this side.
    const int side = FShownSide;
    if (side < 0 || !r->GetValidNose(side) || !r->GetNoseCL(side))
        return;
    TRampData& rd = r->RampData();
    while (rd.Count() < 2)
        rd.Add();
    TRampInfoRec* rec = rd.GetNoseInfo(side);
    // Stored before the length, as ZebraLengthOf depends on the type.
    rec->NoseType = std::max(0, ZebraGrid->GetItemIndex(1, 1));
    double len = std::fabs(ZebraGrid->GetValue(3, 1));
    ZebraLengthOf(r->GetCNoseData(side), rec->NoseType, len);
    rec->Zebra_Len = len;
    // Puts the length actually stored back into the cell.
    ZebraGrid->SetValue(3, 1, len);
    const int32_t z = ZebraGrid->GetItemIndex(2, 1);
    // A negative position means the cell still shows a scene-only entry. The record already holds
    // its index, so it is left alone.
    if (z >= 0)
        rec->Zebra_Idx = SceneIndexOf(kMstRamp, z);
    const int32_t h = ZebraGrid->GetItemIndex(4, 1);
    if (h >= 0)
        rec->Hojo_Idx = SceneIndexOf(kMstWLine, h);
    rec->LineFlg = CheckBox1->isChecked();
    rec->GuardFlg = CheckBox2->isChecked();
    rec->KabeFlg = CheckBox3->isChecked();
}

// The old entry may first be added to the global master; then reference and cell take the new one.
// Both must change together, since drawing and note use the reference and storing uses the cell.
void TTeskRD1FForm::ZebraGridComboSelected(std::int32_t ACol, std::int32_t, std::int32_t Index) {
    if (ACol == 2) {
        AddGblMst(kMstRamp, GetItmNo(0), true);
        SetItmNo(0, Index);
        ZebraGrid->SetItemIndex(2, 1, Index);
    } else if (ACol == 4) {
        AddGblMst(kMstWLine, GetItmNo(1), true);
        SetItmNo(1, Index);
        ZebraGrid->SetItemIndex(4, 1, Index);
    } else {
        return;
    }
    ShowNotesAndFit();
}

// Shows the notes for both entries in the group's own labels and widens the two columns for the
// names.
void TTeskRD1FForm::ShowNotesAndFit() {
    const int a = MstRefMark(*FGBLMst, *FLCLMst, kMstRamp, GetItmNo(0));
    const int b = MstRefMark(*FGBLMst, *FLCLMst, kMstWLine, GetItmNo(1));
    // The marks are bits, 1 for blue and 2 for red. One entry of each kind gives 1 | 2 = 3 and
    // both lines; two of the same kind give a single line.
    const int c = a | b;
    MesLabel1->setVisible(c != 0);
    MesLabel2->setVisible(c == 3);
    if (c == 3) {
        MesLabel1->setText(Q(sMstNoteBlue));
        MesLabel1->setStyleSheet("color: blue");
        MesLabel2->setText(Q(sMstNoteRed));
        MesLabel2->setStyleSheet("color: red");
    } else if (c != 0) {
        // A single note goes to the first label in its own colour, and the second label stays
        // hidden.
        MesLabel1->setText(Q(c == 1 ? sMstNoteBlue : sMstNoteRed));
        MesLabel1->setStyleSheet(c == 1 ? "color: blue" : "color: red");
    }
    std::vector<std::string> z = ValueListOf(*ZebraGrid, 1);
    // The scene entry's name is measured with the list, because it can be drawn in the cell
    // without being one of the choices.
    z.push_back(LocalEntryName(*FLCLMst, kMstRamp, GetItmNo(0)));
    ZebraGrid->AdjustColWidthEx(2, 40, 300, &z, true, true, true);
    std::vector<std::string> l = ValueListOf(*ZebraGrid, 2);
    l.push_back(LocalEntryName(*FLCLMst, kMstWLine, GetItmNo(1)));
    ZebraGrid->AdjustColWidthEx(4, 40, 300, &l, true, true, true);
}

} // namespace kel
