/*
 * Declares the tree of objects that a worksheet owns besides its cells. TGdOwnedList supplies
 * ownership and checked indexing; the lists derived from it create their own items, and their Add
 * returns either the new index or a reference for the caller to fill in. A drawn shape contains a
 * list of further shapes, so groups can nest, while a picture only points back to its sheet.
 * Margin and paper settings pass through setters that also raise a validity flag, which lets a
 * reader tell chosen values from defaults.
 */
#pragma once
// The parts of the in-memory worksheet that are not cells: pictures placed
// on the sheet, drawn shapes with text frames, line and fill formats and
// freeform nodes, the character and paragraph formats of texts, and the
// print page set-up with margins, paper, fitting, title rows, page breaks
// and header and footer texts. Every class copies with Assign.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TGdCellGrid;

using TGdColor = std::uint32_t;

// The unscoped enums put their names straight into namespace kel, so a new enumerator must differ
// from those of all the others; the short prefixes keep paNone, lsNone and dsNone apart.
enum TGdParaAlign : std::uint8_t {
    paLeft,
    paCenter,
    paRight,
    paJustify,
    paDistribute,
    paThaiDistribute,
    paJustifyLow,
    paNone
};
enum TGdVAnchor : std::uint8_t { vaTop, vaTopBaseline, vaMiddle, vaBottom, vaBottomBaseLine, msoNone };
enum TGdLineStyle : std::uint8_t {
    lsSingle,
    lsThinThin,
    lsThinThick,
    lsThickThin,
    lsThickBetweenThin,
    lsNone
};
enum TGdDashStyle : std::uint8_t {
    dsSolid,
    dsSquareDot,
    dsRoundDot,
    dsDash,
    dsDashDot,
    dsDashDotDot,
    dsLongDash,
    dsLongDashDot,
    dsLongDashDotDot,
    dsSysDash,
    dsSysDot,
    dsSysDashDot,
    dsNone
};
enum TGdFontUnderLine : std::uint8_t { fuNone, fuSingle, fuDouble };
enum TGdTextOrient : std::uint8_t {
    toHorizontal,
    toUpward,
    toDownward,
    toVerticalFarEast,
    toVertical,
    toHorizontalRotatedFarEast,
    toMixed
};
enum TGdAutoSize : std::uint8_t { asNone, asShapeToFitText, asTextToFitShape };
enum TGdHorizontalOverflow : std::uint8_t { hoOverflow, hoClip };
enum TGdVerticalOverflow : std::uint8_t { voOverflow, voClip, voEllipsis };
enum TGdFillType : std::uint8_t { flSolid, flPatterned };
enum TGdPatternType : std::uint8_t {
    ptn5Percent,
    ptn10Percent,
    ptn20Percent,
    ptn25Percent,
    ptn30Percent,
    ptn40Percent,
    ptn50Percent,
    ptn60Percent,
    ptn70Percent,
    ptn75Percent,
    ptn80Percent,
    ptn90Percent,
    ptnDarkHorizontal,
    ptnDarkVertical,
    ptnDarkDownwardDiagonal,
    ptnDarkUpwardDiagonal,
    ptnSmallCheckerBoard,
    ptnTrellis,
    ptnLightHorizontal,
    ptnLightVertical,
    ptnLightDownwardDiagonal,
    ptnLightUpwardDiagonal,
    ptnSmallGrid,
    ptnDottedDiamond,
    ptnWideDownwardDiagonal,
    ptnWideUpwardDiagonal,
    ptnDashedUpwardDiagonal,
    ptnDashedDownwardDiagonal,
    ptnNarrowVertical,
    ptnNarrowHorizontal,
    ptnDashedVertical,
    ptnDashedHorizontal,
    ptnLargeConfetti,
    ptnLargeGrid,
    ptnHorizontalBrick,
    ptnLargeCheckerBoard,
    ptnSmallConfetti,
    ptnZigZag,
    ptnSolidDiamond,
    ptnDiagonalBrick,
    ptnOutlinedDiamond,
    ptnPlaid,
    ptnSphere,
    ptnWeave,
    ptnDottedGrid,
    ptnDivot,
    ptnShingle,
    ptnWave,
    ptnHorizontal,
    ptnVertical,
    ptnCross,
    ptnDownwardDiagonal,
    ptnUpwardDiagonal,
    ptnDiagonalCross
};
// Counting from 0, the 54 patterns end at 53. Adding or removing a name in the middle shifts the
// numbers after it and stops the build here; swapping two names would go unnoticed.
static_assert(ptnDiagonalCross == 53);
enum TGdArrowheadStyle : std::uint8_t { ahsNone, ahsTriangle, ahsOpen, ahsStealth, ahsDiamond, ahsOval };
enum TGdArrowheadWidth : std::uint8_t { ahwNarrow, ahwWidthMedium, ahwWide };
enum TGdArrowheadLength : std::uint8_t { ahlShort, ahlLengthMedium, ahlLong };
// Scoped, unlike the enums above, so that plain names such as Line and Auto stay out of the
// namespace.
enum class TGdSegmentType : std::uint8_t { Line, Curve };
enum class TGdEditingType : std::uint8_t { Auto, Corner, Smooth, Symmetric };
enum TGdPageSize : std::uint8_t { psA3, psA4, psA5, psB4, psB5 };
// Landscape is the zero value, so zeroed memory would not mean the portrait default; FOrientation
// is set explicitly.
enum TGdPageOrient : std::uint8_t { poLandscape, poPortrait };
enum TGdPageFit : std::uint8_t { pfNone, pfWide, pfTail, pfAuto };
enum TGdHFPart : std::uint8_t {
    gpLeftHeader,
    gpCenterHeader,
    gpRightHeader,
    gpLeftFooter,
    gpCenterFooter,
    gpRightFooter
};

enum TGdCharacterType : std::uint8_t {
    ctSubscript,
    ctSuperScript,
    ctColor,
    ctBold,
    ctSize,
    ctUnderlineSingle,
    ctUnderlineDouble
};
// A set of TGdCharacterType, bit k for kind k.
using TGdCharacterTypes = std::uint8_t;
// ctBold is 3, so its bit is 1 << 3 = 8, and ctSubscript | ctBold as sets gives 1 | 8 = 9. The
// seven kinds use bits 0 to 6; the 8-bit set has room for one more before the cast would cut bits
// off.
constexpr TGdCharacterTypes GdCharType(TGdCharacterType t) {
    return TGdCharacterTypes(1u << t);
}

// An owning list whose index errors raise EListError.
template <class T> class TGdOwnedList {
public:
    int Count() const { return int(FItems.size()); }
    // The list being const does not make its items const: the reference returned can be used to
    // change the item.
    T& GetItems(int Index) const;
    // On an empty list this asks for index -1 and so raises EListError.
    T& Last() const { return GetItems(Count() - 1); }
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    // Gives loops direct access without index checks. The pointers cannot be replaced through it,
    // but the items they point to can be changed.
    const std::vector<std::unique_ptr<T>>& List() const { return FItems; }

protected:
    // Takes over ownership. Items live in their own heap blocks, so the returned reference
    // survives later growth of the vector and ends when the item is deleted or the list is cleared
    // or reassigned.
    T& Append(std::unique_ptr<T> Item) {
        FItems.push_back(std::move(Item));
        return *FItems.back();
    }
    std::vector<std::unique_ptr<T>> FItems;
};

#pragma pack(push, 1)
// There are no default initialisers, so a plain local variable of this type holds indeterminate
// values; Add value-initialises its record. As Start counts from 1, such a zeroed record names no
// character until it is filled in.
struct TGdCharacterInfo {
    std::int32_t Start;  // 1-based character position in the text
    std::int32_t Length; // characters
    TGdCharacterTypes FontTypes;
    TGdColor Color;
    double Size;
    double SpaceAfter;
    double SpaceBefore;
    double SpaceWithin;
};
static_assert(sizeof(TGdCharacterInfo) == 45);

struct TGdParagraphInfo {
    bool LineRuleAfter;
    bool LineRuleBefore;
    bool LineRuleWithin;
    double SpaceAfter;
    double SpaceBefore;
    double SpaceWithin;
};
// Three bools and three doubles without padding: 3 + 3 * 8 = 27.
static_assert(sizeof(TGdParagraphInfo) == 27);
#pragma pack(pop)

class TGdCharacters : public TGdOwnedList<TGdCharacterInfo> {
public:
    // Appends a zeroed record.
    TGdCharacterInfo& Add();
    void Assign(const TGdCharacters& Source);
};

class TGdParagraphs : public TGdOwnedList<TGdParagraphInfo> {
public:
    TGdParagraphInfo& Add();
    void Assign(const TGdParagraphs& Source);
};

class TGdTextFrame {
public:
    // HasText is a string like the other two, not a yes/no value. The three are stored and copied
    // independently; setting one does not update the others.
    std::string HasText, OrgText, Text;
    std::string FontName;
    double FontSize = 0;
    TGdColor FontColor = 0;
    TGdFontUnderLine FontUnderLine = fuNone;
    TGdAutoSize AutoSize = asNone;
    TGdHorizontalOverflow HorizontalOverflow = hoOverflow;
    TGdVerticalOverflow VerticalOverflow = voOverflow;
    bool WordWrap = false;
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    TGdTextOrient Orientation = toHorizontal;
    TGdParaAlign ParaAlign = paLeft;
    TGdVAnchor VAnchor = vaTop;
    // These two lists make the frame non-copyable with =, so copies go through Assign.
    TGdCharacters Characters;
    TGdParagraphs Paragraphs;

    void Assign(const TGdTextFrame& Source);
};

struct TGdLineFormat {
    bool Visible = false;
    TGdColor ForeColor = 0, BackColor = 0;
    TGdLineStyle LineStyle = lsSingle;
    TGdDashStyle DashStyle = dsSolid;
    double Weight = 0;
    TGdArrowheadStyle BeginArrowheadStyle = ahsNone;
    TGdArrowheadLength BeginArrowheadLength = ahlShort;
    TGdArrowheadWidth BeginArrowheadWidth = ahwNarrow;
    TGdArrowheadStyle EndArrowheadStyle = ahsNone;
    TGdArrowheadLength EndArrowheadLength = ahlShort;
    TGdArrowheadWidth EndArrowheadWidth = ahwNarrow;
    // Assigning the whole struct works because it holds plain values only; a field added here is
    // copied without touching this method.
    void Assign(const TGdLineFormat& Source) { *this = Source; }
};

struct TGdFillFormat {
    bool Visible = false;
    TGdFillType FillType = flSolid;
    TGdPatternType Pattern = ptn5Percent;
    TGdColor ForeColor = 0, BackColor = 0;
    void Assign(const TGdFillFormat& Source) { *this = Source; }
};

struct TGdShapeNode {
    TGdSegmentType SegType = TGdSegmentType::Line;
    TGdEditingType EditType = TGdEditingType::Auto;
    double X = 0, Y = 0;
};

class TGdShapeNodeList : public TGdOwnedList<TGdShapeNode> {
public:
    // Returns the index of the new node, unlike the Add of the character and paragraph lists,
    // which return the record itself.
    int Add();
    TGdShapeNode& GetItem(int Index) const { return GetItems(Index); }
    void Assign(const TGdShapeNodeList& Source);
};

// A picture from a file, anchored at a cell.
class TGdShape {
public:
    // The sheet is only referred to, not owned, and may be null when the picture is made without
    // one.
    explicit TGdShape(TGdCellGrid* Sheet = nullptr) : FSheet(Sheet) {}
    TGdCellGrid* Sheet() const { return FSheet; }
    std::string FileName;
    bool LinkToFile = false;
    bool RelativeToOriginalSize = true;
    bool IsBackColorWhite = false;
    double ShiftX = 0, ShiftY = 0;

    double Fact() const { return FFact; }
    void SetFact(double f) { FFact = f <= 0 ? 1 : f; } // stored 1 for f <= 0
    int Col() const { return FCol; }
    // A negative column is stored as 0, so SetCol(-3) gives Col() 0; there is no upper limit, as
    // the sheet's size is not consulted. SetRow does the same.
    void SetCol(int c) { FCol = c < 0 ? 0 : c; }
    int Row() const { return FRow; }
    void SetRow(int r) { FRow = r < 0 ? 0 : r; }
    void Assign(const TGdShape& Source);

private:
    TGdCellGrid* FSheet;
    double FFact = 1;
    // A new picture starts at column 1, row 1, which is not the lowest cell the setters accept; a
    // drawn shape starts at 0, 0.
    int FCol = 1, FRow = 1;
};

class TGdShapeList : public TGdOwnedList<TGdShape> {
public:
    explicit TGdShapeList(TGdCellGrid* Sheet = nullptr) : FSheet(Sheet) {}
    int Add();
    void Assign(const TGdShapeList& Source);

private:
    TGdCellGrid* FSheet;
};

class TGdShape2List;

// A drawn shape; a group holds its members in List.
class TGdShape2 {
public:
    TGdShape2();
    ~TGdShape2();
    // Copying is deleted because the member list is owned by exactly one shape. Assign makes a
    // deep copy instead, members included.
    TGdShape2(const TGdShape2&) = delete;
    TGdShape2& operator=(const TGdShape2&) = delete;

    std::int32_t ShapeType = 0, AutoShapeType = 0;
    // Public and unchecked, unlike the picture's anchor: negative values are kept, and OffsetRow
    // can bring Row below 0 with a negative offset.
    int Col = 0, Row = 0;
    double ShiftX = 0, ShiftY = 0, Width = 0, Height = 0, Rotation = 0;
    bool HFlip = false, VFlip = false;
    TGdTextFrame TextFrame;
    TGdLineFormat Line;
    TGdFillFormat Fill;
    TGdShapeNodeList ShapeNodes;
    std::vector<double> Adjustments;
    TGdShape2List& List() { return *FList; }
    const TGdShape2List& List() const { return *FList; }
    int Count() const;
    TGdShape2& GetItems(int Index) const;

    // Row += Offset when Row >= Key; each member likewise on its own row.
    void OffsetRow(int Key, int Offset);
    void Assign(const TGdShape2& Source);

private:
    // Held by pointer because TGdShape2List is still incomplete here, and it in turn holds shapes.
    // That is also why Count and GetItems are defined in the source file.
    std::unique_ptr<TGdShape2List> FList;
};

class TGdShape2List : public TGdOwnedList<TGdShape2> {
public:
    // Same effect as NewItem, but returns the index of the new shape where NewItem returns the
    // shape.
    int Add();
    TGdShape2& NewItem();
    // Appends copies of all shapes of the other list.
    void AddRange(const TGdShape2List& Other);
    // Passes the shift to each shape in the list, which hands it on to its own members.
    void OffsetRow(int Key, int Offset);
    void Assign(const TGdShape2List& Source);
};

struct TGdHFInfo {
    TGdHFPart HFPart = gpLeftHeader;
    std::string Text;
};

class TGdHFInformations : public TGdOwnedList<TGdHFInfo> {
public:
    // Appends an empty text for the left header; the caller sets part and text. Nothing stops two
    // entries from naming the same part.
    TGdHFInfo& Add();
    void Assign(const TGdHFInformations& Source);
};

class TGdPrintPageSetup {
public:
    // Clear is the one source of the defaults and overrides the zero margins of the member
    // initialisers below.
    TGdPrintPageSetup() { Clear(); }
    // Margins header and footer 0.8, left and right 1.8, top and bottom 1.9
    // (mm), A4 portrait at 100 %, no fitting, no title rows, no page breaks,
    // no header or footer texts; both validity flags false.
    void Clear();
    // The order is header, footer, left, top, right, bottom. All six are doubles, so the compiler
    // cannot catch a swap.
    void SetMargin(double Header, double Footer, double Left, double Top, double Right, double Bottom);
    void GetMargin_mm(double& Header, double& Footer, double& Left, double& Top, double& Right,
                      double& Bottom) const;
    void GetMargin_Point(double& Header, double& Footer, double& Left, double& Top, double& Right,
                         double& Bottom) const;
    void GetMargin_Inch(double& Header, double& Footer, double& Left, double& Top, double& Right,
                        double& Bottom) const;
    // False until SetMargin is called, and false again after Clear. The margin getters do not look
    // at it and return the defaults meanwhile.
    bool ValideMargin() const { return FValideMargin; }
    bool ValidePageSize() const { return FValidePageSize; }

    TGdPageSize PaperSize() const { return FPaperSize; }
    void SetPaperSize(TGdPageSize v);
    TGdPageOrient Orientation() const { return FOrientation; }
    void SetOrientation(TGdPageOrient v);
    TGdPageFit PageFit() const { return FPageFit; }
    void SetPageFit(TGdPageFit v);
    std::uint32_t Zoom() const { return FZoom; }
    void SetZoom(std::uint32_t v);
    std::uint32_t FitToPagesTall() const { return FFitToPagesTall; }
    void SetFitToPagesTall(std::uint32_t v);
    std::uint32_t FitToPagesWide() const { return FFitToPagesWide; }
    void SetFitToPagesWide(std::uint32_t v);

    // A single title row is a range whose first and last row are equal: SetPrintTitleRow(2) stores
    // 2 and 2.
    void SetPrintTitleRow(int Row) { SetPrintTitleRow(Row, Row); }
    void SetPrintTitleRow(int First, int Last);
    // Gives the first title row, the same value as PrintTitleRowSt; for a range of several rows
    // PrintTitleRowEd is needed too.
    int PrintTitleRow() const { return FTitleSt; }
    int PrintTitleRowSt() const { return FTitleSt; }
    int PrintTitleRowEd() const { return FTitleEd; }

    // Rows are kept in the order of the calls, neither sorted nor checked for duplicates. After
    // adding 10, 5 and 10, deleting 10 leaves 5 and 10.
    void AddHPageBreak(int Row) { FHPageBreaks.push_back(Row); }
    // Removes the first entry equal to Row; EListError when there is none.
    void DeleteHPageBreak(int Row);
    int HPageBreakCount() const { return int(FHPageBreaks.size()); }
    // Index is a position in that list, not a row, and raises EListError outside 0 to
    // HPageBreakCount() - 1.
    int GetHPageBreak(int Index) const;

    TGdHFInformations& HFInformations() { return FHF; }
    const TGdHFInformations& HFInformations() const { return FHF; }
    void Assign(const TGdPrintPageSetup& Source);

private:
    bool FValideMargin = false;
    double FLeft = 0, FRight = 0, FTop = 0, FBottom = 0, FHeader = 0, FFooter = 0;
    bool FValidePageSize = false;
    TGdPageSize FPaperSize = psA4;
    TGdPageOrient FOrientation = poPortrait;
    TGdPageFit FPageFit = pfNone;
    std::uint32_t FZoom = 100, FFitToPagesTall = 0, FFitToPagesWide = 0;
    // -1 in both stands for no title rows, so 0 remains usable as a row index.
    int FTitleSt = -1, FTitleEd = -1;
    std::vector<int> FHPageBreaks;
    // Its owned entries keep the whole set-up from being copied with =, which leaves Assign for
    // that.
    TGdHFInformations FHF;
};

} // namespace kel
