#pragma once
// A spreadsheet target that writes the transferred grid as an .xlsx
// workbook: values (numbers where the cell has a number format), number
// formats, column widths, merged cells, font, borders, alignment and text
// colours. There is no running spreadsheet program here, so every transfer
// makes a new workbook; the UI opens the file with the desktop's program.
#include "engine/controls/GridExport.h"

#include <string>

namespace kel {

class TXlsxSpreadsheet : public TRecordingSpreadsheet {
public:
    explicit TXlsxSpreadsheet(std::string FileName);
    bool IsInstalled() override { return true; }
    void Open(TGetBookMode& Mode, int32_t& Col0, int32_t& Row0) override;
    // Writes the workbook (a temporary file beside the target, renamed over
    // it). A failed write raises EFCreateError when the transfer itself
    // succeeded and is recorded in WriteError otherwise.
    void EndTransfer() override;
    const std::string& FileName() const { return FFileName; }
    std::string WriteError;

private:
    void WriteWorkbook(const std::string& Path);
    std::string FFileName;
};

} // namespace kel
