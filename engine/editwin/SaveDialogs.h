#pragma once
// What the file dialogs with output options decide without widgets: the
// table of save kinds and the kinds offered, the dialog filter and its
// pattern extensions, the output-kind mode a window's style gives, the
// per-user defaults of the output options, the last folders, the save
// driver's naming rules, and the layout of the output options panel.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/DxfOption.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kel {

// One row of the save kinds: the kind, its caption and its extension (with
// the dot), from the save rows of the registered formats
// (engine/formats/ExchangeFormats.h).
struct TSaveFileType {
    TDwaSelectType Kind = stDov;
    std::string Caption;
    std::string Ext;
};
// The row of a kind; empty caption and extension for a kind no format has.
TSaveFileType SaveFileTypeOf(TDwaSelectType kind);

// Whether DWG files are allowed. The switch lives in the import library,
// which installs its reader when the library starts (none: not allowed).
void SetDwgFilesAllowedQuery(bool (*query)());
bool DwgFilesAllowed();

// The kinds offered: those whose rows' gates the switches open (debug,
// height editing, the engine's SXF switch, DWG files allowed).
TDwaSelectTypes EnumSaveFileTypes(bool debug, bool isLu);
// The offered kinds in the rows' listing order.
std::vector<TDwaSelectType> ListedSaveFileTypes(TDwaSelectTypes kinds);
// "caption|*ext" for each kind, joined with "|".
std::string SaveDialogFilter(const std::vector<TDwaSelectType>& kinds);
// The extension (with the dot) of the pattern of the nIdx-th entry
// (1-based) of a filter; empty when the pattern lists several masks or
// there is no such entry.
std::string GetFilterExt(const std::string& filter, int32_t nIdx);

// The options the save dialogs offer for a window's style; the host's
// version (major in the high byte) adds the height-check line and the frame
// choice.
TDxfDialogMode OutputKindMode(const TBrelStyle& style, uint32_t luVersion, bool dwgAllowed);

// The output options' per-user defaults.
void LoadDxfOptDefaults(IDxfOpt& opt);
// Writes only what a dialog of this mode and these kinds showed.
void SaveDxfOptDefaults(const TDxfDialogMode& mode, TDwaSelectTypes kinds, const IDxfOpt& opt);

// Folder values of "ZUROZADUZ" ("SAVEPATH", "OPENPATH", "DXFINPATH2"):
// written with one trailing delimiter, read back with exactly one (empty
// when unset or nothing but a delimiter). Paths keep their case: the file
// systems here tell cases apart.
void WriteRegFolder(const std::string& folder, const std::string& name);
std::string ReadRegFolder(const std::string& name);
// The stored save folder when it names an existing folder, else the folder
// of fileName with its trailing delimiter (empty for an empty name).
std::string GetSaveInitialDir(const std::string& fileName);

// The save driver's name rule: the chosen name given the kind's extension
// when its own differs (case does not count). Extensions are replaced with
// ChangeFileExt and read with ExtractFileExt (platform/win/FileSystem.h).
std::string NameWithKindExt(const std::string& name, const std::string& ext);
// File-name comparison of extensions: case does not count.
bool SameExt(const std::string& a, const std::string& b);
// The kind an extension names when none of the kinds listed has it but
// another kind does ("d1.dwg" in a dialog that lists drawings only);
// nothing for an extension of a listed kind or of no kind.
std::optional<TDwaSelectType> UnlistedKindOf(const std::string& ext,
                                             const std::vector<TDwaSelectType>& listed);

// ---- the batch save dialog

// The characters no output name may hold.
inline constexpr const char* kBadFileNameChars = "\\/:,;*?\"<>|";
bool HasBadFileNameChar(const std::string& name);
// The folder history (newest first, at most 10): a folder already present
// (with a trailing delimiter) moves to the top, a new one is inserted there
// after the oldest entries beyond nine are dropped.
void AddDirRecord(std::vector<std::string>& list, const std::string& dir);
// The history and the overwrite switch of "ZUROZADUZ" ("OutDir0".. with 0
// the newest, "OverWrite").
void LoadBatchSaveHistory(std::vector<std::string>& list, bool& overWrite);
void SaveBatchSaveHistory(const std::vector<std::string>& list, bool overWrite);

// ---- the output options panel

// The panel's controls in the order the layout names them.
enum TDxfOptControl {
    ocUnit,
    ocXRotate,
    ocOutAxis,
    ocWmfFine,
    ocTinMode,
    ocContourMode,
    ocNShapeMode,
    ocWriteHVLine,
    ocNoPlotFrame,
    ocAdjustFont,
    ocExtFont2,
    ocHatchSolid,
    ocDisconnectARA,
    ocArcMode,
    ocConv3DFace,
    ocUnion3DFace,
    kDxfOptControlCount
};

struct TOptRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    int32_t Right() const { return Left + Width; }
    int32_t Bottom() const { return Top + Height; }
    bool operator==(const TOptRect&) const = default;
};

// What one layout pass reads: the designed places and sizes of the
// controls, the dialog mode and the switches of the chosen kind.
struct TDxfOptLayoutInput {
    std::array<TOptRect, kDxfOptControlCount> Design{};
    TDxfDialogMode Mode;
    bool ControlEnabled = false, SxfControlEnabled = false, SelWmf = false;
    TDwaAdjustFontSizeTypes AdjustFontSizeTypes;
    bool DwgAllowed = false;
};

struct TDxfOptLayout {
    std::array<bool, kDxfOptControlCount> Enabled{}, Visible{};
    std::array<TOptRect, kDxfOptControlCount> Place{};
    int32_t Height = 0;
};

// One layout pass of the panel.
TDxfOptLayout LayoutDxfOptPanel(const TDxfOptLayoutInput& in);
// The greatest height over every combination of the three kind switches,
// so that the dialog keeps its size when the kind changes.
int32_t MaxDxfOptPanelHeight(TDxfOptLayoutInput in);

} // namespace kel
