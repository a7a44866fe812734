/*
 * Copies, indexes and resets the worksheet's pictures, drawn shapes, text formats and page set-up.
 * The lists own their items through unique_ptr and so cannot be copied by plain assignment; each
 * list's Assign turns away itself as source, clears, then appends fresh copies. A drawn shape and
 * its member list call each other to copy and to shift rows, which carries both operations down
 * through nested groups. The page set-up holds plain values plus two flags that tell settings
 * given by a caller from the defaults of Clear.
 */
#include "engine/controls/GdShapes.h"

#include "platform/sys/KelError.h"

#include <algorithm>

namespace kel {

namespace {

[[noreturn]] void IndexError(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace

template <class T> T& TGdOwnedList<T>::GetItems(int Index) const {
    // The range test has to come before the cast to size_t, where -1 would turn into a huge index.
    // On an empty list Count() is 0, so index 0 fails as well.
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return *FItems[size_t(Index)];
}

template <class T> void TGdOwnedList<T>::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    // Erasing the unique_ptr destroys the item, so references to it end here. Later items move
    // down one place but keep their addresses: after Delete(1) on three items, the former item 2
    // answers to index 1.
    FItems.erase(FItems.begin() + Index);
}

// The bodies of GetItems and Delete stand in this source file, so other sources link to these
// instantiations. They must come after the bodies, and a list of a new element type needs its own
// line here or its calls will not link.
template class TGdOwnedList<TGdCharacterInfo>;
template class TGdOwnedList<TGdParagraphInfo>;
template class TGdOwnedList<TGdShapeNode>;
template class TGdOwnedList<TGdShape>;
template class TGdOwnedList<TGdShape2>;
template class TGdOwnedList<TGdHFInfo>;

TGdCharacterInfo& TGdCharacters::Add() {
    return Append(std::make_unique<TGdCharacterInfo>(TGdCharacterInfo{}));
}

void TGdCharacters::Assign(const TGdCharacters& Source) {
    if (&Source == this)
        return;
    // With the list as its own source, this would empty it before the loop could read it, hence
    // the test above. References into the old items end here.
    Clear();
    for (const auto& c : Source.List())
        Append(std::make_unique<TGdCharacterInfo>(*c));
}

TGdParagraphInfo& TGdParagraphs::Add() {
    return Append(std::make_unique<TGdParagraphInfo>(TGdParagraphInfo{}));
}

void TGdParagraphs::Assign(const TGdParagraphs& Source) {
    if (&Source == this)
        return;
    Clear();
    for (const auto& p : Source.List())
        Append(std::make_unique<TGdParagraphInfo>(*p));
}

// Goes field by field because the two format lists own their records and cannot be assigned with
// =. A field added to the class must be added here too, or copies silently keep the target's old
// value.
void TGdTextFrame::Assign(const TGdTextFrame& Source) {
    if (&Source == this)
        return;
    HasText = Source.HasText;
    OrgText = Source.OrgText;
    Text = Source.Text;
    FontName = Source.FontName;
    FontSize = Source.FontSize;
    FontColor = Source.FontColor;
    FontUnderLine = Source.FontUnderLine;
    AutoSize = Source.AutoSize;
    HorizontalOverflow = Source.HorizontalOverflow;
    VerticalOverflow = Source.VerticalOverflow;
    WordWrap = Source.WordWrap;
    MarginLeft = Source.MarginLeft;
    MarginTop = Source.MarginTop;
    MarginRight = Source.MarginRight;
    MarginBottom = Source.MarginBottom;
    Orientation = Source.Orientation;
    ParaAlign = Source.ParaAlign;
    VAnchor = Source.VAnchor;
    Characters.Assign(Source.Characters);
    Paragraphs.Assign(Source.Paragraphs);
}

int TGdShapeNodeList::Add() {
    Append(std::make_unique<TGdShapeNode>());
    return Count() - 1;
}

void TGdShapeNodeList::Assign(const TGdShapeNodeList& Source) {
    if (&Source == this)
        return;
    Clear();
    for (const auto& n : Source.List())
        Append(std::make_unique<TGdShapeNode>(*n));
}

// FSheet is left out on purpose of ownership: a picture copied from another sheet still points to
// the sheet it was created for. The remaining members are plain values, so copying a picture onto
// itself changes nothing and needs no test.
void TGdShape::Assign(const TGdShape& Source) {
    FileName = Source.FileName;
    LinkToFile = Source.LinkToFile;
    RelativeToOriginalSize = Source.RelativeToOriginalSize;
    IsBackColorWhite = Source.IsBackColorWhite;
    ShiftX = Source.ShiftX;
    ShiftY = Source.ShiftY;
    FFact = Source.FFact;
    FCol = Source.FCol;
    FRow = Source.FRow;
}

int TGdShapeList::Add() {
    Append(std::make_unique<TGdShape>(FSheet));
    return Count() - 1;
}

void TGdShapeList::Assign(const TGdShapeList& Source) {
    if (&Source == this)
        return;
    Clear();
    // Each copy is first bound to this list's sheet and then filled, so no picture here points to
    // the source's sheet.
    for (const auto& s : Source.List())
        Append(std::make_unique<TGdShape>(FSheet)).Assign(*s);
}

// Constructor and destructor are defined where TGdShape2List is complete, which unique_ptr needs
// to create and destroy it. The list is made at once, so FList is not null even for a shape
// without members and Count() then gives 0.
TGdShape2::TGdShape2() : FList(std::make_unique<TGdShape2List>()) {}
TGdShape2::~TGdShape2() = default;

int TGdShape2::Count() const {
    return FList->Count();
}

TGdShape2& TGdShape2::GetItems(int Index) const {
    return FList->GetItems(Index);
}

void TGdShape2::OffsetRow(int Key, int Offset) {
    // Each row is compared on its own. With Key 5 and Offset 2, a group on row 5 goes to 7, its
    // member on row 3 stays and its member on row 7 goes to 9. A group above Key can therefore
    // stay put while members move.
    if (Row >= Key)
        Row += Offset;
    FList->OffsetRow(Key, Offset);
}

void TGdShape2::Assign(const TGdShape2& Source) {
    if (&Source == this)
        return;
    ShapeType = Source.ShapeType;
    AutoShapeType = Source.AutoShapeType;
    Col = Source.Col;
    Row = Source.Row;
    ShiftX = Source.ShiftX;
    ShiftY = Source.ShiftY;
    Width = Source.Width;
    Height = Source.Height;
    Rotation = Source.Rotation;
    HFlip = Source.HFlip;
    VFlip = Source.VFlip;
    TextFrame.Assign(Source.TextFrame);
    Line.Assign(Source.Line);
    Fill.Assign(Source.Fill);
    ShapeNodes.Assign(Source.ShapeNodes);
    Adjustments = Source.Adjustments;
    // The recursive step: the list's Assign calls AddRange, which calls this method for each
    // member. It ends at shapes whose list is empty.
    FList->Assign(*Source.FList);
}

int TGdShape2List::Add() {
    NewItem();
    return Count() - 1;
}

TGdShape2& TGdShape2List::NewItem() {
    return Append(std::make_unique<TGdShape2>());
}

void TGdShape2List::AddRange(const TGdShape2List& Other) {
    const int n = Other.Count(); // the same list may be appended to itself
    for (int i = 0; i < n; ++i) {
        auto copy = std::make_unique<TGdShape2>();
        // The source is fetched by index in each round because Append may move the vector's
        // storage when both lists are the same. With n fixed beforehand, a list of three appended
        // to itself ends with six. The copy is complete before it joins the list.
        copy->Assign(Other.GetItems(i));
        Append(std::move(copy));
    }
}

void TGdShape2List::OffsetRow(int Key, int Offset) {
    for (auto& s : FItems)
        s->OffsetRow(Key, Offset);
}

void TGdShape2List::Assign(const TGdShape2List& Source) {
    if (&Source == this)
        return;
    Clear();
    AddRange(Source);
}

TGdHFInfo& TGdHFInformations::Add() {
    return Append(std::make_unique<TGdHFInfo>());
}

void TGdHFInformations::Assign(const TGdHFInformations& Source) {
    if (&Source == this)
        return;
    Clear();
    for (const auto& h : Source.List())
        Append(std::make_unique<TGdHFInfo>(*h));
}

void TGdPrintPageSetup::Clear() {
    // Lowers both flags along with the values, so the defaults can be read but do not count as
    // given by a caller.
    FValideMargin = false;
    FHeader = FFooter = 0.8;
    FLeft = FRight = 1.8;
    FTop = FBottom = 1.9;
    FValidePageSize = false;
    FPaperSize = psA4;
    FOrientation = poPortrait;
    FZoom = 100;
    FFitToPagesTall = FFitToPagesWide = 0;
    FPageFit = pfNone;
    FTitleSt = FTitleEd = -1;
    FHPageBreaks.clear();
    FHF.Clear();
}

void TGdPrintPageSetup::SetMargin(double Header, double Footer, double Left, double Top, double Right,
                                  double Bottom) {
    FHeader = Header;
    FFooter = Footer;
    FLeft = Left;
    FTop = Top;
    FRight = Right;
    FBottom = Bottom;
    FValideMargin = true;
}

void TGdPrintPageSetup::GetMargin_mm(double& Header, double& Footer, double& Left, double& Top, double& Right,
                                     double& Bottom) const {
    Header = FHeader;
    Footer = FFooter;
    Left = FLeft;
    Top = FTop;
    Right = FRight;
    Bottom = FBottom;
}

void TGdPrintPageSetup::GetMargin_Point(double& Header, double& Footer, double& Left, double& Top,
                                        double& Right, double& Bottom) const {
    constexpr double k = 2.8346456692913384;
    // The millimetre values land in the caller's variables first and are scaled there; k is 72 /
    // 25.4, so 25.4 mm gives 72 points. The six arguments must be separate variables, since one
    // passed twice would be scaled twice.
    GetMargin_mm(Header, Footer, Left, Top, Right, Bottom);
    for (double* v : {&Header, &Footer, &Left, &Top, &Right, &Bottom})
        *v *= k;
}

void TGdPrintPageSetup::GetMargin_Inch(double& Header, double& Footer, double& Left, double& Top,
                                       double& Right, double& Bottom) const {
    // One inch is 25.4 mm, so k is 1 / 25.4 and a margin of 50.8 mm gives 2.
    constexpr double k = 0.03937007874015748;
    GetMargin_mm(Header, Footer, Left, Top, Right, Bottom);
    for (double* v : {&Header, &Footer, &Left, &Top, &Right, &Bottom})
        *v *= k;
}

// One flag serves paper, orientation, fitting mode, zoom and both page counts: setting a single
// one of them marks the whole group as given, the others still at their defaults. Setting the
// default value again raises it too.
void TGdPrintPageSetup::SetPaperSize(TGdPageSize v) {
    FPaperSize = v;
    FValidePageSize = true;
}
void TGdPrintPageSetup::SetOrientation(TGdPageOrient v) {
    FOrientation = v;
    FValidePageSize = true;
}
void TGdPrintPageSetup::SetPageFit(TGdPageFit v) {
    FPageFit = v;
    FValidePageSize = true;
}
void TGdPrintPageSetup::SetZoom(std::uint32_t v) {
    FZoom = v;
    FValidePageSize = true;
}
void TGdPrintPageSetup::SetFitToPagesTall(std::uint32_t v) {
    FFitToPagesTall = v;
    FValidePageSize = true;
}
void TGdPrintPageSetup::SetFitToPagesWide(std::uint32_t v) {
    FFitToPagesWide = v;
    FValidePageSize = true;
}

// Stores the rows as given, without checking their order or range, and leaves the validity flags
// alone.
void TGdPrintPageSetup::SetPrintTitleRow(int First, int Last) {
    FTitleSt = First;
    FTitleEd = Last;
}

void TGdPrintPageSetup::DeleteHPageBreak(int Row) {
    const auto it = std::find(FHPageBreaks.begin(), FHPageBreaks.end(), Row);
    // A row that is not in the list is reported as index -1, so the exception text shows -1 and
    // not the row asked for.
    if (it == FHPageBreaks.end())
        IndexError(-1);
    FHPageBreaks.erase(it);
}

int TGdPrintPageSetup::GetHPageBreak(int Index) const {
    if (Index < 0 || Index >= HPageBreakCount())
        IndexError(Index);
    return FHPageBreaks[size_t(Index)];
}

void TGdPrintPageSetup::Assign(const TGdPrintPageSetup& Source) {
    if (&Source == this)
        return;
    // Fields are copied directly, not through the setters, which would raise the flags. A source
    // still at its defaults thus gives a copy whose flags are false.
    FValideMargin = Source.FValideMargin;
    FLeft = Source.FLeft;
    FRight = Source.FRight;
    FTop = Source.FTop;
    FBottom = Source.FBottom;
    FHeader = Source.FHeader;
    FFooter = Source.FFooter;
    FValidePageSize = Source.FValidePageSize;
    FPaperSize = Source.FPaperSize;
    FOrientation = Source.FOrientation;
    FPageFit = Source.FPageFit;
    FZoom = Source.FZoom;
    FFitToPagesTall = Source.FFitToPagesTall;
    FFitToPagesWide = Source.FFitToPagesWide;
    FTitleSt = Source.FTitleSt;
    FTitleEd = Source.FTitleEd;
    FHPageBreaks = Source.FHPageBreaks;
    FHF.Assign(Source.FHF);
}

} // namespace kel
