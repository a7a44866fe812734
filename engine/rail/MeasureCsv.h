#pragma once
// The measurement result CSV file exchanged with survey crews: UTF-8 with a
// byte-order mark, CR LF line ends, comma-separated fields quoted with
// double quotes where needed. Line 1 is the identification text, line 2 the
// EPSG code of the plane rectangular coordinate system (zone + 6668); then
// sections, each opened by a header line whose first field begins with
// "**": "**軌道" (track rows), "**計測位置" (measurement rows, in a result
// file with the measured values in fields 9 to 13) and others passed over.
// Numbers are written and read with "." whatever the locale.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

inline constexpr const char* kERCsvNotReadable = "の計測結果は読み込めません";
inline constexpr const char* kERCsvStructureError = "計測結果CSV構造エラー";
inline constexpr const char* kERCsvReadModeOnly = "Readモード中のみ使用可能";

// Track index, track name and the fields 1, 9, 10, 11, 12 and 13 (counted from 0) of a
// measurement row (empty for a field the row lacks).
using TReadCsvItemProc = std::function<void(
    int32_t TrackIdx, const std::string& TrackName, const std::string& F1, const std::string& F9,
    const std::string& F10, const std::string& F11, const std::string& F12, const std::string& F13)>;

// 15 significant digits in fixed notation, trailing zeros removed down to
// one decimal; NaN and infinity as 0.
std::string CsvNumberText(double v);
// Splits one line at its commas, a field in double quotes taking commas and
// doubled quotes as they are; an empty line gives no field.
std::vector<std::string> SplitCsvLine(const std::string& Line);
// Joins fields, quoting those that hold a comma, a quote, a line break or
// blanks at their ends, and a line of one empty field.
std::string JoinCsvLine(const std::vector<std::string>& Fields);

class TERCsvFile {
public:
    TERCsvFile() = default;
    ~TERCsvFile();
    TERCsvFile(const TERCsvFile&) = delete;
    TERCsvFile& operator=(const TERCsvFile&) = delete;

    // Ends any reading or writing first. A missing file raises EFOpenError.
    void BeginRead(const std::string& AFileName);
    // The text of a whole file (a leading byte-order mark is dropped).
    void BeginReadText(std::string AText);
    void EndRead();
    // Creates (replaces) the file; EFCreateError when it cannot.
    void BeginWrite(const std::string& AFileName);
    void EndWrite();

    // Raises EKelError "Readモード中のみ使用可能" without an open reader.
    bool IsEof() const;
    std::vector<std::string> ReadLine();
    void WriteLine(const std::vector<std::string>& ALine);
    void WriteCsvHead(const std::string& AIdText, int32_t AXISNO);
    bool ReadCsvHead(std::string& AIdText, int32_t& AXISNO);

    // Reads a result file's measurement rows. A file without its two head
    // lines is passed over silently; one of another identification text
    // (compared without case) gets the message "<text>の計測結果は読み込めま
    // せん" and is not read; a body that does not open with a header raises
    // EKelError "計測結果CSV構造エラー". False when nothing was read.
    static bool LoadERCSV(const std::string& AFileName, const std::string& AIdText,
                          const TReadCsvItemProc& AReadProc);
    static bool LoadERCSVText(std::string AText, const std::string& AIdText,
                              const TReadCsvItemProc& AReadProc);

private:
    static bool LoadOpened(TERCsvFile& F, const std::string& AIdText, const TReadCsvItemProc& AReadProc);

    bool FReading = false;
    std::string FText;
    size_t FPos = 0;
    std::unique_ptr<std::ofstream> FWriter;
};

} // namespace kel
