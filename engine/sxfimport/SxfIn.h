#pragma once
// The SXF import: one SXF file (SFC or P21 form) read through the SXF
// library into composite figures, then written as a drawing file through
// the drawing canvas (one view for the sheet, the SXF layers, text styles
// for the SXF fonts, line styles for each pair of line type and width met,
// one block per composite figure) and post-processed on the written file
// (spline settings, scaling, real-world placement of a sub-drawing).
//
// Everything for the user is gathered in a log shown by the progress
// target at the end. Codes read from the file index the tables only after
// a range check; an exception inside an export becomes -1 and a log line.
#include "core/base/Vectord.h"
#include "engine/controls/TextMetric.h"
#include "engine/dxfimport/BrelProgress.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfImportTables.h"
#include "engine/sxf/SxfLibrary.h"
#include "platform/sys/KelExport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TDovCanvas;

// A sub-drawing placed on the sheet: a candidate for the coordinate
// adjustment.
struct TTempSfigLocParam {
    int32_t Index = 0;
    bool IsCivil = false; // surveying coordinates (figure flag 2)
    std::string SFigName; // UTF-8
    double x0 = 0, y0 = 0, s0 = 0, fx = 1, fy = 1;

    void SetLocParam(const TSFigShapes& figure, const TSfigloc_Struct& loc);
    int32_t IsCivilKey() const noexcept { return IsCivil ? 0 : 1; }
    int32_t ScaleKey() const noexcept;
    bool ValidScale() const noexcept { return fx != 1 || fy != 1; }
    bool ValidParam() const noexcept { return IsCivil; }
    // The move into real-world coordinates: matrix, angle (radians), scale.
    void GetMat(TMatrixd& m, double& angle, double& scale) const;
};

class TTempSfigLocParamList {
public:
    void Clear() { FList.clear(); }
    void Add(const TSFigShapes& figure, const TSfigloc_Struct& loc);
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    const TTempSfigLocParam& GetItems(int32_t i) const { return FList.at(size_t(i)); }
    // By coordinate kind (surveying first), then scale (below 1, above 1,
    // exactly 1), then the order of adding.
    void Sort();

private:
    std::vector<TTempSfigLocParam> FList;
};

// The installed fonts the import matches SXF font names against; without
// a source no font is known. The user-interface layer installs the
// system's font list.
using TSxfFontSource = std::function<std::vector<TFontFamilyNames>()>;
void SetSxfFontSource(TSxfFontSource source);

inline constexpr const char* kSxfDefaultFont = "ＭＳ ゴシック";

class TSxfIn {
public:
    TSxfIn();
    ~TSxfIn();
    TSxfIn(const TSxfIn&) = delete;
    TSxfIn& operator=(const TSxfIn&) = delete;

    void SetProgress(IBrelProgress* p) noexcept { FProgress = p; }
    const std::vector<std::string>& Log() const noexcept { return FLogBuf; }
    std::vector<std::string>& Log() noexcept { return FLogBuf; }
    void AddLog(const std::string& line) { FLogBuf.push_back(line); }

    void ResetTables();
    // Reads the file (UTF-8 path) into the figures; false on failure, with
    // the reason in the log.
    bool SxfIn(const std::string& sxfFile, int32_t unitFlg, int32_t spDivCount, uint8_t sxfMode,
               bool adjustCoord, double simplyCapa);
    // Writes and post-processes the drawing; nothing is left behind when it
    // raises.
    void SaveToDovFile(const std::string& dovFile);

    void SetUserColor(int32_t code, int32_t red, int32_t green, int32_t blue);
    int32_t LayerNo(int32_t code) const noexcept;
    int32_t ColorNo(int32_t code) const noexcept;
    int32_t FontNo(int32_t flag, int32_t code) const noexcept;

    // State the tests look at.
    const TSheet_Struct& PaperInfo() const noexcept { return FPaperInfo; }
    int32_t PaperIndex() const noexcept { return FPaperIndex; }
    const TSFigShapesList& Figures() const noexcept { return FSFigList; }
    bool InitLocParam() const noexcept { return FInitLocParam; }
    const TTempSfigLocParam& LocParam() const noexcept { return FLocParam; }
    const std::vector<std::pair<std::string, int32_t>>& FontList() const noexcept { return FFontList; }

private:
    void Section(const std::string& text);
    void Poll();
    void ReadTables();
    void ReadCurves();
    void ReadSfigs(const std::string& sxfFolder);
    void ReadSheets(TTempSfigLocParamList& candidates);
    void ReadFeatures(TSFigShapes* figure, TTempSfigLocParamList* candidates);
    void MakeRaster(TSFigShapes& figure, const std::string& sxfFolder);
    void ApplyCurveAttributes(TSFigShapes& figure);
    void TranslateShapeCodes(TDovCanvas& canvas, TSFigShapes& figure);
    void WriteFigures(TDovCanvas& canvas, int32_t sheetIndex);
    void WriteDrawing(const std::string& fileName, bool& huge);
    void PostProcess(const std::string& fileName, bool huge);
    void WriteLibraryLog();
    std::string FaceName(const std::string& font) const;

    std::vector<std::string> FLogBuf;
    IBrelProgress* FProgress = nullptr;
    TSheet_Struct FPaperInfo{};
    int32_t FPaperIndex = -1;
    int32_t FUnitFlg = 0;
    int32_t FSpDivCount = 20;
    double FSpSimplyCap = 0;
    bool FInitLocParam = false;
    TTempSfigLocParam FLocParam;
    TSxfLayerList FLayerList;
    TSFigShapesList FSFigList;
    std::vector<std::pair<std::string, int32_t>> FFontList; // code-page name, SXF code
    TSFigLocateList FLocateTbl;
    std::array<int32_t, 257> LayerTbl{};
    std::array<int32_t, 257> ColorTbl{};
    std::array<int32_t, 1025> FontTbl{};
    TSXFLineManager FSXFLine;
    TEnumFont2 FontNames;
};

// The drawing colours of the sixteen predefined SXF colours.
inline constexpr std::array<int32_t, 16> kSxfPreColourNumbers = {7,   1,  3,  5,  2,   6,   4,   7,
                                                                 222, 33, 30, 73, 150, 171, 254, 253};

// brelSxfIn4 on UTF-8 paths: 0 when a drawing was written, else -1.
int32_t SxfImport(const std::string& sxfFile, const std::string& dovFile, int32_t unitFlg, int32_t spDivCount,
                  uint8_t sxfMode, bool adjustCoord, IBrelProgress* progress, double simplyCapa);

// The record's reader: the P21 or SFC form by the extension, reporting to
// the progress given (the user interface's log window, or the caller's).
struct TFormatReadArgs;
struct TFormatReadResult;
TFormatReadResult ImportSxf(const TFormatReadArgs& args, IBrelProgress* progress);
// Registers SXF's record with its reader (no log window); the user
// interface adds the log window and the conversion dialog's offer (with the
// SXF switch on). May run again.
void RegisterSxfImportFormat();

} // namespace kel

extern "C" {
// File names are code-page bytes; 0 on success, -1 on failure.
KEL_EXPORT std::int32_t brelSxfIn4(const char* SxfFileName, const char* DovFileName, std::int32_t UnitFlg,
                                   std::int32_t SpDivCount, std::uint8_t SxfMode, bool AdjustCoord,
                                   kel::IBrelProgress* Progress, double SimplyCapa);
KEL_EXPORT std::int32_t brelSxfIn3(const char* SxfFileName, const char* DovFileName, std::int32_t UnitFlg,
                                   std::int32_t SpDivCount, std::uint8_t SxfMode, bool AdjustCoord,
                                   kel::IBrelProgress* Progress);
KEL_EXPORT std::int32_t brelSxfIn2(const char* SxfFileName, const char* DovFileName, std::int32_t UnitFlg,
                                   std::int32_t SpDivCount, std::uint8_t SxfMode,
                                   kel::IBrelProgress* Progress);
KEL_EXPORT std::int32_t brelSxfIn(const char* SxfFileName, const char* DovFileName, std::int32_t SpDivCount,
                                  std::uint8_t SxfMode, kel::IBrelProgress* Progress);
}
