#pragma once
// DXF import: a DXF file of any version, ASCII or binary, into a drawing
// file (.dov) with its layers, line types, text styles, figures, texts and
// expanded blocks; the entities read into their typed field records and
// made into figures by the converter the DWG path uses too
// (EntityFigures.h), with this route's options. One importer object holds
// the working state of one import; the 3D switch is a process-wide setting.
#include "engine/dxfimport/BrelProgress.h"
#include "platform/sys/AnsiString.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

struct TPlotCtl;
struct TEntityFigureOptions;

// Result codes.
inline constexpr int32_t kDxfInOk = 0;
inline constexpr int32_t kDxfInBadInput = 0x1000000;
inline constexpr int32_t kDxfInBadOutput = 0x2000000;
inline constexpr int32_t kDxfInReloadMemory = 0x4000001;
inline constexpr int32_t kDxfInFileError = 0x4000002;
inline constexpr int32_t kDxfInMemory = 0x4000003;
inline constexpr int32_t kDxfInStopped = 0x8000000;
inline constexpr int32_t kDxfInOther = -1;

// The text of a result code for the error end ("ERROR:" and the reason).
std::string DxfInCodeText(int32_t code);

struct TDxfInParams {
    std::string DxfFile; // native paths (UTF-8)
    std::string DovFile;
    int32_t UnitFlg = 0;
    int32_t SPDivCount = 20;
    int32_t FixedScale = 0;
    IBrelProgress* IProgress = nullptr;
    double SimplyCapa = 0.01;
    // Called with the finished drawing before it is saved; with SkipSave
    // nothing is written (measurements of the conversion alone).
    std::function<void(const TPlotCtl&)> Inspect;
    bool SkipSave = false;
    // Called with the options of the converter of entities before the
    // import starts (tests change what the route makes).
    std::function<void(TEntityFigureOptions&)> Converter;
};

// Runs one import; the messages of the import go to log when given.
int32_t DxfImport(const TDxfInParams& params, std::vector<std::string>* log = nullptr);

// Figures written for the arrays and nested blocks of one import at most;
// beyond it the import stops (0x8000000). Process-wide, for tests.
void SetDxfInFigureLimit(int64_t n) noexcept;
int64_t GetDxfInFigureLimit() noexcept;

// The automatic scale of the written drawing (force, pitch): the edit
// window's computation installs itself here; without one the view keeps
// the scale the import gives it.
using TDxfAutoScaleProc = bool (*)(TPlotCtl* plot, bool force, int32_t pitch);
void SetDxfInAutoScale(TDxfAutoScaleProc proc) noexcept;
TDxfAutoScaleProc GetDxfInAutoScale() noexcept;

void SetDxfIn3DSwitch(bool on) noexcept;
void GetDxfIn3DSwitch(bool& on) noexcept;
bool GetDxfIn3DSwitch() noexcept;

// The import as an object. Names keep their letter case.
class TKelDxfIn {
public:
    IBrelProgress* IProgress = nullptr;
    int32_t UnitFlg = 0;
    int32_t SPDivCount = 0;
    double SimplyCapa = 0;
    int32_t FixedScale = 0;

    const std::string& DxfFile() const noexcept { return FDxfFile; }
    // When DovFile is empty it becomes the same name with ".dov".
    void SetDxfFile(const std::string& name);
    const std::string& DovFile() const noexcept { return FDovFile; }
    void SetDovFile(const std::string& name) { FDovFile = name; }
    int32_t Extcute();

private:
    std::string FDxfFile, FDovFile;
};

} // namespace kel

extern "C" {
// File names are zero-terminated code-page-932 bytes.
KEL_EXPORT std::int32_t brelDxfIn(const char* DxfFile, const char* DovFile, std::int32_t UnitFlg,
                                  std::int32_t SPDivCount, kel::IBrelProgress* IProgress);
KEL_EXPORT std::int32_t brelDxfIn2(const char* DxfFile, const char* DovFile, std::int32_t UnitFlg,
                                   std::int32_t SPDivCount, kel::IBrelProgress* IProgress, double SimplyCapa);
}
