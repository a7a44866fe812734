#pragma once
// Per-cell storage of the data grid, apart from the texts: the cell type
// words, the control records, the merged rectangles, the station-break
// tables, the title collections, the clipboard-text parser and the readers
// of the older cell-type forms. Matrices are row-major: cell (ACol, ARow)
// lies at ARow * ColCount + ACol; indices include the fixed lines.
#include "core/base/Stream.h"
#include "engine/controls/EditStyle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

struct TGridRect {
    int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
    bool operator==(const TGridRect&) const = default;
};
struct TGridCoord {
    int32_t X = 0, Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

// One 16-bit cell type word per cell.
class TCellTypeMem {
public:
    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }
    // New columns (when there were columns) repeat the old last column; new
    // rows (when there were rows) repeat the old last row; else they are 0.
    void SetColCount(int32_t Value);
    void SetRowCount(int32_t Value);
    int32_t LineSize() const { return 2 * FColCount; }
    int32_t BufferSize() const { return LineSize() * FRowCount; }

    // No index checks: callers check.
    uint16_t GetCellType(int32_t ACol, int32_t ARow) const { return FMem[Index(ACol, ARow)]; }
    void SetCellType(int32_t ACol, int32_t ARow, uint32_t Value) {
        FMem[Index(ACol, ARow)] = static_cast<uint16_t>(Value);
    }

    // Inserted lines carry the types of the line that stood at the insertion
    // point. A deletion that runs past the end is cut at the end.
    void InsertRow(int32_t ARow, int32_t nCount);
    void DeleteRow(int32_t ARow, int32_t nCount);
    void InsertCol(int32_t ACol, int32_t nCount);
    void DeleteCol(int32_t ACol, int32_t nCount);
    void ExchangeRow(int32_t nRow1, int32_t nRow2);
    void ExchangeCol(int32_t nCol1, int32_t nCol2);
    void MoveRow(int32_t FromIndex, int32_t ToIndex);
    void MoveCol(int32_t FromIndex, int32_t ToIndex);

    // The words as little-endian bytes (the counts must be set first).
    void LoadFromStreamDfm(TStream& AStm);
    void SaveToStreamDfm(TStream& AStm) const;
    void Assign(const TCellTypeMem& Src) { *this = Src; }
    bool operator==(const TCellTypeMem&) const = default;

private:
    size_t Index(int32_t c, int32_t r) const { return static_cast<size_t>(r) * FColCount + c; }
    std::vector<uint16_t> FMem;
    int32_t FColCount = 0, FRowCount = 0;
};

#pragma pack(push, 1)
struct TCtrlRec {
    int32_t nType = 0; // control type of the cell
    uint8_t data[8]{}; // control state; data[0] is the check state
    bool operator==(const TCtrlRec&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(TCtrlRec) == 12);

// One control record per cell.
class TCtrlMem {
public:
    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }
    // Growing: new cells of a row take the control type of the row's old
    // last cell with cleared state; new rows copy the old last row whole.
    void SetColCount(int32_t Value);
    void SetRowCount(int32_t Value);
    TCtrlRec& GetTypeData(int32_t ACol, int32_t ARow) { return FData[Index(ACol, ARow)]; }
    const TCtrlRec& GetTypeData(int32_t ACol, int32_t ARow) const { return FData[Index(ACol, ARow)]; }
    void SetTypeData(int32_t ACol, int32_t ARow, const TCtrlRec& Data) { FData[Index(ACol, ARow)] = Data; }
    const uint8_t* Memory() const {
        return FData.empty() ? nullptr : reinterpret_cast<const uint8_t*>(FData.data());
    }
    uint8_t* Memory() { return FData.empty() ? nullptr : reinterpret_cast<uint8_t*>(FData.data()); }
    size_t ByteSize() const { return FData.size() * sizeof(TCtrlRec); }

    // Inserted cells take the control type of the cell at the insertion
    // point with cleared state. Deletions past the end are cut at the end.
    void InsertRow(int32_t ARow, int32_t nCount);
    void DeleteRow(int32_t ARow, int32_t nCount);
    void InsertCol(int32_t ACol, int32_t nCount);
    void DeleteCol(int32_t ACol, int32_t nCount);
    void ExchangeRow(int32_t nRow1, int32_t nRow2);
    void ExchangeCol(int32_t nCol1, int32_t nCol2);
    void Assign(const TCtrlMem& Src) { *this = Src; }
    bool operator==(const TCtrlMem&) const = default;

private:
    size_t Index(int32_t c, int32_t r) const { return static_cast<size_t>(r) * FColCount + c; }
    std::vector<TCtrlRec> FData;
    int32_t FColCount = 0, FRowCount = 0;
};

// Merged rectangles in insertion order; a later one wins where they overlap.
class TMergeRects {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    // Ignored when a coordinate is negative.
    void AddRect(const TGridRect& R);
    // Removes every rectangle that holds the cell.
    void DeleteRect(int32_t Col, int32_t Row);
    void Clear() { FList.clear(); }
    // The rectangle holding the cell, the last added first; (-1,-1,-1,-1) when none.
    TGridRect CellToGridRect(int32_t Col, int32_t Row) const;
    // False when Src equals this list already; otherwise copies it.
    bool Assign(const TMergeRects& Src);
    bool Equals(const TMergeRects& Src) const { return FList == Src.FList; }
    const TGridRect& GetRects(int nIdx) const { return FList.at(nIdx); }
    // One inserted or deleted line; single-cell remnants of a deletion are removed.
    void InsertRow(int32_t ARow);
    void DeleteRow(int32_t ARow);
    void InsertCol(int32_t ACol);
    void DeleteCol(int32_t ACol);
    static bool Contains(const TGridRect& R, int32_t Col, int32_t Row);

private:
    std::vector<TGridRect> FList;
};

// The 256 station-break tables, one per station index.
class TBreakStaPack {
public:
    static constexpr int kCount = 256;
    TBreakStaPack();
    // ERangeError "RangeError [BreakAry]" outside 0..255.
    TBreakSta& GetBreakAry(int idx);
    const TBreakSta& GetBreakAry(int idx) const;
    void Assign(const TBreakStaPack& Src);

private:
    std::array<TBreakSta, kCount> FBreakSta;
};

// Title lines: item i holds the texts of title row (or column) i.
class TStringsCollection {
public:
    using TUpdateTitleProc = std::function<void(TStringsCollection& Sender, int Index)>;
    int Count() const { return static_cast<int>(FItems.size()); }
    std::vector<std::string>& Add();
    std::vector<std::string>& GetItem(int Index) { return FItems.at(Index); }
    const std::vector<std::string>& GetItem(int Index) const { return FItems.at(Index); }
    // Copies Value into item Index and reports the change of that item.
    void SetItem(int Index, const std::vector<std::string>& Value);
    void Clear();
    // Replaces all items and reports a change of the whole collection.
    void Assign(const TStringsCollection& Src);
    // An old form's single title list becomes title line 0.
    void LoadLegacyStrings(const std::vector<std::string>& List);
    void SetOnUpdateTitle(TUpdateTitleProc p) { FProc = std::move(p); }
    // Reports a change of item Index (-1: the whole collection).
    void Update(int Index);
    // Sets a string without reporting (used to keep title corners in step).
    void SetStringQuiet(int Item, int Index, const std::string& S);
    const std::vector<std::vector<std::string>>& Items() const { return FItems; }

private:
    std::vector<std::vector<std::string>> FItems;
    TUpdateTitleProc FProc;
};

// Clipboard text as a rectangular matrix of strings.
class TTabMatrix {
public:
    int ColCount() const { return FRows.empty() ? 0 : static_cast<int>(FRows[0].size()); }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    void Clear() { FRows.clear(); }
    // Tabs end cells, CR, LF and CR LF end rows; a quote that opens a cell
    // takes the text up to its closing quote literally ("" inside is one
    // quote); without a closing quote it is an ordinary character.
    void SetTabText(const std::string& S);
    bool InRange(int ACol, int ARow) const {
        return ACol >= 0 && ACol < ColCount() && ARow >= 0 && ARow < RowCount();
    }
    const std::string& GetCells(int ACol, int ARow) const { return FRows[ARow][ACol]; }

private:
    std::vector<std::vector<std::string>> FRows;
};

// Readers of the older cell-type forms: 5-bit codes (form 100) and 8-bit
// codes (form 101).
class TMGConvCellType {
public:
    TMGConvCellType(int32_t AColCount, int32_t ARowCount) : FColCount(AColCount), FRowCount(ARowCount) {}
    virtual ~TMGConvCellType() = default;
    // Reads BufferSize bytes; EReadError when the stream holds fewer.
    void Read(TStream& AStream);
    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }
    const std::vector<uint8_t>& Buf() const { return FBuf; }
    virtual int32_t BufferLineSize() const = 0;
    int64_t BufferSize() const { return int64_t(BufferLineSize()) * FRowCount; }
    virtual uint16_t CurCellType(int32_t ACol, int32_t ARow) const = 0;

protected:
    int32_t FColCount, FRowCount;
    std::vector<uint8_t> FBuf;
};

class TConvertCellType_V100 : public TMGConvCellType {
public:
    using TMGConvCellType::TMGConvCellType;
    int32_t BufferLineSize() const override;
    uint16_t CurCellType(int32_t ACol, int32_t ARow) const override;
    static uint16_t Upgrade(uint8_t OldType);
    static bool Downgrade(uint16_t ACellType, uint8_t& AOldCellType);
};

class TConvertCellType_V101 : public TMGConvCellType {
public:
    using TMGConvCellType::TMGConvCellType;
    int32_t BufferLineSize() const override { return FColCount; }
    uint16_t CurCellType(int32_t ACol, int32_t ARow) const override;
    static uint16_t Upgrade(uint8_t OldType);
    static bool Downgrade(uint16_t ACellType, uint8_t& AOldCellType);
};

// The stored cell-type matrix: "grid101" with one code byte per cell when
// every word has one, else "grid102" with the words.
void WriteCellTypeMatrix(TStream& S, const TCellTypeMem& Mem);
// Reads the matrix into Mem (sized by the caller to the grid). The two
// headed forms are used only when DimsMatch; data without a header is form
// 100 and is always read. EReadError on a short stream; Mem is then left
// as it was.
void ReadCellTypeMatrix(TStream& S, TCellTypeMem& Mem, bool DimsMatch);

} // namespace kel
