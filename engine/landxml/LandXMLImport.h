#pragma once
// The LandXML import: a LandXML file into a drawing file and, for TIN
// surfaces, a mesh file beside it. Silent imports choose the surfaces by
// their alignment reference and send every message to the document's log;
// interactive imports go through the settings dialog the user interface
// installs.
#include "engine/landxml/LandXMLDov.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kel::landxml {

inline constexpr int32_t kLandXMLImportHelpContext = 8300;
inline constexpr const char* kMsgLoadFailed = "ファイルの読み込みに失敗しました";
inline constexpr const char* kMsgNoSurfaceData = "サーフェスデータを変換出来ませんでした";
inline constexpr const char* kMsgNoImportDialog = "LandXMLファイル読み込み設定を表示できません";

// The settings dialog: shows the loaded document, lets the user choose the
// surfaces (their Checked flags) and the options; may replace the drawing
// name. False when cancelled. Vertex8 asks for vertices at 8 decimals.
struct TLandXMLImportChoice {
    TLandXMLToDovOptions Options;
    bool Vertex8 = false;
    bool NoMergePoint = false;
};
using TLandXMLImportDialog =
    std::function<bool(TLandXMLData& Data, const std::string& XmlFile, std::string& DovFile,
                       int32_t HelpContext, TLandXMLImportChoice& Choice)>;
// Process-wide; empty until the user interface module installs it.
TLandXMLImportDialog& LandXMLImportDialog();

struct TLandXMLImportArgs {
    std::string XmlFile, DovFile; // UTF-8 paths
    bool Silent = true;
    std::string SurfAlignRef;
    int32_t HelpContext = kLandXMLImportHelpContext;
    // Messages meant for the user (interactive imports); silent imports only
    // log them.
    std::function<void(const std::string&)> OnMessage;
};

// True when a drawing was written (DovFile then holds its name); on false
// nothing was written. Never throws.
bool LandXMLInEx(TLandXMLImportArgs& Args, TLogList* Log = nullptr);

// Whether the document's application is the one whose colours the reader
// takes over ("GeoForm", any case).
bool IsGeoFormApplication(const TLandXMLData& Data);

// Fills the conversion dialog's and the edit window's LandXML import
// entries (idempotent).
void InstallLandXMLImportEntries();

} // namespace kel::landxml
