#pragma once
// A document grid of cells for listings and tables that are laid out,
// sized and then drawn or exported: text or number cells with alignment,
// ruled lines and merged rectangles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

enum TGdEditType { gtText, gtNumber };
enum TGdHAlign { gaLeft, gaCenter, gaRight, gaFit };
enum TGdVAlign { gaTop, gaVCenter, gaBottom };
enum TGdKeisenType { ktLeft = 1, ktTop = 2, ktRight = 4, ktBottom = 8 };
using TGdKeisen = std::uint8_t;  // set of TGdKeisenType bits
inline constexpr TGdKeisen kGdKeisenAll = ktLeft | ktTop | ktRight | ktBottom;

class TGdCell {
public:
    TGdEditType EditType = gtText;
    TGdHAlign HAlign = gaLeft;
    TGdVAlign VAlign = gaVCenter;
    TGdKeisen Keisen = 0;
    int SKeta = 0;

    const std::string& StrValue() const { return FText; }
    // A text cell takes the text; a number cell reads it as a number and
    // stores it formatted (an unreadable text gives 0).
    void SetStrValue(const std::string& Value);
    double Value() const { return FValue; }
    // The number and its text with SKeta decimals.
    void SetValue(double Value);
    bool IsEmpty() const { return FText.empty(); }

private:
    std::string FText;
    double FValue = 0;
};

struct TGdRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TGdMergeRectList {
public:
    // Stores the rectangle with its corners ordered.
    void AddRect(const TGdRect& Rect);
    // The first stored rectangle holding the cell, or nullptr.
    const TGdRect* CellToMRect(int ACol, int ARow) const;
    bool Enabled = true;
    int Count() const { return int(FRects.size()); }
    const TGdRect& Items(int i) const { return FRects[size_t(i)]; }
    void Clear() { FRects.clear(); }
    // Moves the rectangles' columns after a deleted column.
    void ColumnDeleted(int ACol);

private:
    std::vector<TGdRect> FRects;
};

class TGdCellGrid;

class TGdRowCellList {
public:
    int Row() const { return FRow; }
    TGdCell& operator[](int ACol) { return *FCells[size_t(ACol)]; }
    int Count() const { return int(FCells.size()); }

private:
    friend class TGdCellGrid;
    int FRow = 0;
    std::vector<std::unique_ptr<TGdCell>> FCells;
};

class TGdCellGrid {
public:
    static constexpr double kDefaultColWidth = 20.0;

    void Clear();
    int ColCount() const { return FColCount; }
    // A negative value raises ERangeError.
    void SetColCount(int Value);
    int RowCount() const { return int(FRows.size()); }
    void SetRowCount(int Value);
    // A new row of ColCount cells; with KeisenOn the cells start with all
    // four ruled lines.
    TGdRowCellList& AddRow(bool KeisenOn);
    // The cell, or nullptr outside the grid.
    TGdCell* GetCells(int ACol, int ARow);
    const TGdCell* GetCells(int ACol, int ARow) const;
    void DeleteColEx(int ACol);
    double GetColWidth(int ACol) const;
    void SetColWidth(int ACol, double Value);
    TGdMergeRectList& MRects() { return FMRects; }
    const TGdMergeRectList& MRects() const { return FMRects; }
    std::string SheetName;
    // The ruled lines shown at a cell: its own and the facing sides of its
    // neighbours.
    TGdKeisen ShownKeisen(int ACol, int ARow) const;

private:
    void FillRow(TGdRowCellList& r, bool KeisenOn);

    int FColCount = 0;
    std::vector<std::unique_ptr<TGdRowCellList>> FRows;
    std::vector<double> FColWidths;
    TGdMergeRectList FMRects;
};

} // namespace kel
