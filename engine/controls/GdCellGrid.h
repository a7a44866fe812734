#pragma once
// A worksheet held in memory: a grid of cells with values, number and font
// formats, alignment, colours and border lines kept in agreement with the
// facing lines of the neighbouring cells, merged ranges, ranges centred
// across their columns, pictures and drawn shapes anchored to cells and a
// print page set-up. Table builders fill a sheet; nothing here writes one
// anywhere. Coordinates are cell indices from 0 (column, row); widths and
// heights are in the caller's unit, -1 for the sheet's default.
#include "engine/controls/GdShapes.h"
#include "platform/sys/AnsiString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kel {

enum TGdCellType : std::uint8_t { gtText, gtNumber };
enum TGdHAlign : std::uint8_t { gaLeft, gaCenter, gaRight, gaFit };
enum TGdVAlign : std::uint8_t { gaTop, gaVCenter, gaBottom };
enum TGdKeisenType : std::uint8_t {
    ktLeft,
    ktTop,
    ktRight,
    ktBottom,
    ktDiagonalDown,
    ktDiagonalUp,
    ktInsideHorizontal,
    ktInsideVertical
};
// A set of TGdKeisenType (bit 0 left, 1 top, 2 right, 3 bottom, ...).
using TGdKeisenTypes = std::uint8_t;
constexpr TGdKeisenTypes Ks(TGdKeisenType t) {
    return TGdKeisenTypes(1u << t);
}
constexpr TGdKeisenTypes kGdOuterKeisen = Ks(ktLeft) | Ks(ktTop) | Ks(ktRight) | Ks(ktBottom);
enum TGdKeisenWeight : std::uint8_t { kwThin, kwThick, kwHairline, kwMedium };
enum TGdKeisenLineStyle : std::uint8_t {
    klLineStyleNone,
    klContinuous,
    klDash,
    klDashDot,
    klDashDotDot,
    klDot,
    klDouble,
    klSlantDashDot
};
enum TGdChkBoxType : std::uint8_t { gcNone, gcFalse, gcTrue };

// A cell rectangle, both ends included; -1 everywhere for none.
struct TGdRect {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;
    bool Empty() const { return Left < 0; }
    bool Contains(int c, int r) const { return c >= Left && c <= Right && r >= Top && r <= Bottom; }
    TGdRect Normalized() const;
    friend bool operator==(const TGdRect&, const TGdRect&) = default;
};

class TGdCellGrid;
class TGdRowCellList;

class TGdCell {
public:
    TGdCell(TGdCellGrid* Sheet, TGdRowCellList* RowList, int Col);
    virtual ~TGdCell() = default;
    TGdCell(const TGdCell&) = delete;
    TGdCell& operator=(const TGdCell&) = delete;

    int Col() const { return FCol; }
    int Row() const;
    const TGdRect& MergeRect() const { return FMerge; }
    void SetMergeRect(const TGdRect& r) { FMerge = r; }
    bool HasMergeRect() const { return !FMerge.Empty(); }

    std::vector<std::string> Mark; // caller's tags, compared without case
    bool HasMark(const std::string& Tag) const;
    TGdCharacters Characters;

    TGdKeisenTypes Keisen() const { return FKeisen; }
    // Lines newly on join OrgKeisen; lines off leave it (the inside-vertical
    // line excepted); the facing lines of the neighbours follow.
    void SetKeisen(TGdKeisenTypes Value);
    TGdKeisenTypes OrgKeisen() const { return FOrgKeisen; }
    void SetOrgKeisen(TGdKeisenTypes Value) { FOrgKeisen = Value; }
    bool KeisenLeft() const { return FKeisen & Ks(ktLeft); }
    bool KeisenTop() const { return FKeisen & Ks(ktTop); }
    bool KeisenRight() const { return FKeisen & Ks(ktRight); }
    bool KeisenBottom() const { return FKeisen & Ks(ktBottom); }
    // Whatever value is given, the line is added.
    void SetKeisenLeft(bool) { SetKeisen(FKeisen | Ks(ktLeft)); }
    void SetKeisenTop(bool) { SetKeisen(FKeisen | Ks(ktTop)); }
    void SetKeisenRight(bool) { SetKeisen(FKeisen | Ks(ktRight)); }
    void SetKeisenBottom(bool) { SetKeisen(FKeisen | Ks(ktBottom)); }
    TGdKeisenWeight GetKeisenWeight(TGdKeisenType t) const { return FWeight[t]; }
    void SetKeisenWeight(TGdKeisenType t, TGdKeisenWeight w);
    TGdKeisenLineStyle GetKeisenLineStyle(TGdKeisenType t) const { return FStyle[t]; }
    void SetKeisenLineStyle(TGdKeisenType t, TGdKeisenLineStyle s);
    void AddKeisen(TGdKeisenTypes Lines, TGdKeisenLineStyle Style, TGdKeisenWeight Weight);
    void SetFmtKeisen(TGdKeisenTypes Lines);

    const std::string& StrValue() const { return FStrValue; }
    // A number cell reads the text as a number (EConvertError otherwise).
    void SetStrValue(const std::string& s);
    double Value() const { return FValue; }
    void SetValue(double v);
    std::int64_t IntValue() const;
    void SetIntValue(std::int64_t n);
    int SKeta() const { return FSKeta; }
    void SetSKeta(int n) { FSKeta = n < 0 ? 0 : (n > 8 ? 8 : n); }
    TGdCellType EditType = gtText;

    std::string CellFormat, Formula;
    bool FormulaArray = false, Kamma = false;
    double FontSize = 0;
    bool FontBold = false, FontItalic = false;
    std::uint32_t FontULine = 0;
    TGdColor FontColor = 0, BackColor = 0;
    TGdHAlign HAlign = gaLeft;
    TGdVAlign VAlign = gaVCenter;
    std::string FontName;
    bool WrapText = false, ShrinkToFit = false;
    TGdChkBoxType CheckBox = gcNone;
    bool Vertical = false;

    double CellWidth() const;
    double CellHeight() const;

    void ClearContents();
    // Formats and contents; not the place or the merge reference.
    virtual void Assign(const TGdCell& Source);

    // The text without "^...^" (superscript) and "!...!" (subscript)
    // markers; the runs are recorded in Characters. A double-byte character
    // counts as one; a marker without its partner is dropped.
    AnsiString CharecterSubs(const AnsiString& Text);

private:
    friend class TGdCellGrid;
    friend class TGdRowCellList;
    friend class TGdMergeRectList;
    // The neighbour beyond each side of this cell's (merged) extent.
    TGdCell* Neighbour(TGdKeisenType Side) const;

    TGdCellGrid* FSheet;
    TGdRowCellList* FRowList;
    int FCol;
    TGdRect FMerge;
    TGdKeisenTypes FKeisen = kGdOuterKeisen, FOrgKeisen = kGdOuterKeisen;
    std::array<TGdKeisenWeight, 8> FWeight{};
    std::array<TGdKeisenLineStyle, 8> FStyle{};
    std::string FStrValue;
    double FValue = 0;
    int FSKeta = 0;
};

class TGdRowCellList {
public:
    TGdRowCellList(TGdCellGrid* Sheet, int Row, double Height)
        : FSheet(Sheet), FRow(Row), RowHeight(Height) {}
    int Count() const { return int(FCells.size()); }
    // A positive count adds or removes cells at the end; 0 or less changes nothing.
    void SetCount(int n);
    TGdCell& GetItems(int Index) const;
    int Row() const { return FRow; }
    void Assign(const TGdRowCellList& Source);

private:
    friend class TGdCellGrid;
    void Resize(int n);
    TGdCellGrid* FSheet;
    int FRow;
    std::vector<std::unique_ptr<TGdCell>> FCells;

public:
    double RowHeight;
};

class TGdMergeRectList {
public:
    explicit TGdMergeRectList(TGdCellGrid* Sheet) : FSheet(Sheet) {}
    int Count() const { return int(FRects.size()); }
    const TGdRect& GetRects(int Index) const;
    bool Enabled = true;

    // Removes every range overlapping the rectangle, then appends it; the
    // cells of a bound list get it as their merge reference.
    void AddRect(const TGdRect& Rect);
    void AddRects(const TGdMergeRectList& List);
    void DeleteRect(int c, int r);
    void Delete(int Index);
    void Clear();
    const TGdRect* CellToMRect(int c, int r) const;
    void OffsetRow(int Key, int Offset);
    void Assign(const TGdMergeRectList& Source);

private:
    friend class TGdCellGrid;
    void Mark(const TGdRect& r, const TGdRect& ref);
    TGdCellGrid* FSheet;
    std::vector<TGdRect> FRects;
};

using TGdVariant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

class TGdCellGrid {
public:
    TGdCellGrid();
    ~TGdCellGrid();
    TGdCellGrid(const TGdCellGrid&) = delete;
    TGdCellGrid& operator=(const TGdCellGrid&) = delete;

    void Clear();
    void ClearContents();
    TGdRowCellList& AddRow(bool WithBorders = true);
    void InsertRow(int Row);
    void DeleteRow(int Row);
    void DeleteCol(int Col);
    void DeleteColEx(int Col);
    void InsertCellGrid(int Col, int Row, const TGdCellGrid& Other);
    void NewPage();
    void BeginMultiPage();
    void EndMultiPage();

    void CellColorSet(TGdColor Color, const TGdRect& Rect);
    void CellBoldLine(TGdKeisenWeight Weight, const TGdRect& Rect);
    void CellInnerKeisen(bool On, const TGdRect& Rect);
    void CellOuterKeisen(bool On, const TGdRect& Rect);

    int ColCount() const { return FColCount; }
    void SetColCount(int n);
    int RowCount() const { return int(FRows.size()); }
    void SetRowCount(int n);
    double GetColWidth(int Col) const;
    void SetColWidth(int Col, double Width);
    double GetRowHeight(int Row) const;
    void SetRowHeight(int Row, double Height);
    double DefColWidth() const { return FDefColWidth; }
    void SetDefColWidth(double v) { FDefColWidth = v; }
    double DefRowHeight() const { return FDefRowHeight; }
    void SetDefRowHeight(double v) { FDefRowHeight = v; }

    // EListError outside the sheet.
    TGdCell& GetOrgCells(int Col, int Row) const;
    // The origin of the cell's merged range when merging is enabled.
    TGdCell& GetCells(int Col, int Row) const;
    TGdRowCellList& GetRows(int Row) const;
    bool InSheet(int Col, int Row) const {
        return Col >= 0 && Row >= 0 && Row < RowCount() && Col < FColCount;
    }

    int TempValueCount() const { return int(FTemp.size()); }
    int GetTempValue(int Index) const;
    void SetTempValue(int Index, int Value);
    void ClearTempValue() { FTemp.clear(); }

    TGdPrintPageSetup& PageSetup() { return FPageSetup; }
    const TGdPrintPageSetup& PageSetup() const { return FPageSetup; }
    TGdMergeRectList& MRects() { return FMRects; }
    const TGdMergeRectList& MRects() const { return FMRects; }
    TGdMergeRectList& RngCenter() { return FRngCenter; }
    const TGdMergeRectList& RngCenter() const { return FRngCenter; }
    TGdShapeList& Shapes() { return FShapes; }
    const TGdShapeList& Shapes() const { return FShapes; }
    TGdShape2List& Shape2() { return FShape2; }
    const TGdShape2List& Shape2() const { return FShape2; }

    std::string SheetName, StdFontName;
    double StdFontSize = 0;
    std::function<void(TGdShape2&, const TGdVariant&)> OnSentShape;
    void DoSentShape(TGdShape2& Shape, const TGdVariant& Value) {
        if (OnSentShape)
            OnSentShape(Shape, Value);
    }
    std::intptr_t Tag = 0;

    void Assign(const TGdCellGrid& Source);

private:
    void Renumber(int From);
    void ForEachCell(const std::function<void(TGdCell&)>& f);
    void ApplyKeisen(bool On, TGdCell& Cell, TGdKeisenTypes Lines);

    std::vector<std::unique_ptr<TGdRowCellList>> FRows;
    std::unique_ptr<TGdCellGrid> FBase;
    std::vector<int> FTemp;
    TGdPrintPageSetup FPageSetup;
    double FDefColWidth = -1, FDefRowHeight = -1;
    std::vector<double> FColWidths;
    TGdMergeRectList FMRects{this};
    TGdMergeRectList FRngCenter{nullptr};
    int FColCount = 0;
    TGdShapeList FShapes{this};
    TGdShape2List FShape2;
};

} // namespace kel
