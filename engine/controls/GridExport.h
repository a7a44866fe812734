#pragma once
// Sending a whole grid to a spreadsheet: cell texts, number formats that
// follow the grid's styles, column widths, merged cells, font, borders,
// alignment and, on request, text colours. The spreadsheet program is
// reached through a narrow interface; TRecordingSpreadsheet keeps every call
// and the resulting sheet, TXlsxSpreadsheet (GridXlsx.h) writes a workbook.
#include "engine/controls/GridModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kel {

// Alignment numbers of the spreadsheet.
inline constexpr int xlLeft = -4131, xlCenter = -4108, xlRight = -4152;
inline constexpr int xlTop = -4160, xlVCenter = -4108, xlBottom = -4107;
inline constexpr int xlContinuous = 1;
int ExcelHAlign(TStrStyle s);
int ExcelVAlign(TStrVStyle s);

// A1 addresses: columns in bijective base 26 (1 = A, 27 = AA), rows from 1.
std::string ExcelColumnName(int32_t Col);
std::string ExcelCellName(int32_t Col, int32_t Row);
std::string ExcelRangeName(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2);
// "0" or "#,##0", then "." and Decimals zeros when Decimals > 0, then "_ ".
std::string ExcelNumberFormat(int Decimals, bool NoSeparators);
// Addresses joined with "," into groups shorter than 256 characters (a
// group always takes at least one address).
std::vector<std::string> JoinAddressGroups(const std::vector<std::string>& Addresses);

// The spreadsheet program as the transfer uses it. Columns and rows of the
// sheet count from 1; Ranges are address lists as above.
class ISpreadsheet {
public:
    virtual ~ISpreadsheet() = default;
    virtual bool IsInstalled() = 0;
    // Chooses workbook and sheet; Mode becomes bmNewBook when a workbook had
    // to be made. Col0, Row0: the active cell of the sheet.
    virtual void Open(TGetBookMode& Mode, int32_t& Col0, int32_t& Row0) = 0;
    // Width of "0" in the sheet's standard font, in pixels.
    virtual double DigitWidth() = 0;
    // Interactive use and alerts off for the transfer.
    virtual void BeginTransfer() = 0;
    virtual void SetNumberFormat(const std::string& Ranges, const std::string& Format) = 0;
    virtual double ColumnWidth(int32_t SheetCol) = 0;
    virtual void SetColumnWidth(int32_t SheetCol, double Width) = 0;
    virtual void SetValues(int32_t Col0, int32_t Row0,
                           const std::vector<std::vector<std::string>>& Values) = 0;
    virtual void SetFont(const std::string& Range, const std::string& Name, int Size) = 0;
    virtual void SetBorders(const std::string& Range, int LineStyle) = 0;
    // 0 leaves that direction as it is.
    virtual void SetAlignment(const std::string& Ranges, int Horizontal, int Vertical) = 0;
    virtual void SetFontColor(const std::string& Ranges, uint32_t Rgb) = 0;
    virtual void MergeCells(const std::string& Ranges) = 0;
    // Always called once the transfer began, also after a failure: the
    // program is interactive and visible again.
    virtual void EndTransfer() = 0;
};

// The grid's whole contents into the sheet (the transfer itself; the
// grid's SendExcel makes the entry checks first).
void SendGridToExcel(TKelGridModel& Grid, ISpreadsheet& Sheet, TGetBookMode Mode, TExcelOptions Options);

// The sheet that the calls built, cell by cell.
struct TSheetCell {
    std::string Value;
    std::string NumberFormat;
    uint32_t FontColor = 0;
    bool HasFontColor = false;
    int HAlign = 0, VAlign = 0;
    bool Border = false;
};
struct TSheetRect {
    int32_t Col1, Row1, Col2, Row2;
    bool operator==(const TSheetRect&) const = default;
};
// "A1:C2,B5" as rectangles; EConvertError for a malformed address.
std::vector<TSheetRect> ParseRanges(const std::string& Ranges);

class TRecordingSpreadsheet : public ISpreadsheet {
public:
    bool Installed = true;
    int OpenBooks = 0;                    // books open before the transfer
    int32_t ActiveCol = 1, ActiveRow = 1; // the selected cell of the current sheet
    double Digit = 7;

    bool IsInstalled() override { return Installed; }
    void Open(TGetBookMode& Mode, int32_t& Col0, int32_t& Row0) override;
    double DigitWidth() override { return Digit; }
    void BeginTransfer() override;
    void SetNumberFormat(const std::string& Ranges, const std::string& Format) override;
    double ColumnWidth(int32_t SheetCol) override;
    void SetColumnWidth(int32_t SheetCol, double Width) override;
    void SetValues(int32_t Col0, int32_t Row0, const std::vector<std::vector<std::string>>& Values) override;
    void SetFont(const std::string& Range, const std::string& Name, int Size) override;
    void SetBorders(const std::string& Range, int LineStyle) override;
    void SetAlignment(const std::string& Ranges, int Horizontal, int Vertical) override;
    void SetFontColor(const std::string& Ranges, uint32_t Rgb) override;
    void MergeCells(const std::string& Ranges) override;
    void EndTransfer() override;

    // One line per call: the member name and its arguments.
    std::vector<std::string> Calls;
    std::map<std::pair<int32_t, int32_t>, TSheetCell> Cells; // (col, row)
    std::map<int32_t, double> ColumnWidths;
    std::vector<TSheetRect> Merges;
    std::string FontName;
    int FontSize = 0;
    bool Interactive = true;

protected:
    template <class F> void ForCells(const std::string& Ranges, F f) {
        for (const auto& r : ParseRanges(Ranges))
            for (int32_t row = r.Row1; row <= r.Row2; ++row)
                for (int32_t col = r.Col1; col <= r.Col2; ++col)
                    f(Cells[{col, row}]);
    }
};

} // namespace kel
