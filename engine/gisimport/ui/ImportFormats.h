#pragma once
// The reading side of the map and survey formats, which the edit window
// opens through their import forms and the conversion dialog converts with
// the same forms: one reader per record. Called without a drawing name
// (the open command), the form names the drawing it writes (proposed
// beside the source, through its save dialog) and an error of the import is
// shown to the user and opens nothing; called with one (the conversion
// dialog), the form writes that drawing and the caller tells the error.
#include "engine/formats/ExchangeFormats.h"

#include <functional>
#include <string>
#include <vector>

namespace kel {

// The save dialog in which an import form names the drawing it writes
// ("図面ファイル保存先", as the edit window's open command asks): FileName
// proposed in, chosen out; false when the user cancels.
bool AskDovDestination(std::string& FileName);

// The import run: the source, the drawing (proposed or named: in; written:
// out) and whether the form asks for the name with its save dialog; true
// when the drawing was written.
using TImportFormRun = std::function<bool(const std::string& source, std::string& dov, bool saveDialog)>;

// Registers the record with the import run, offered in the open dialog in
// the debug style or with the digital-map features on; the sniffer where
// the first bytes tell the format.
void RegisterImportFormFormat(const char* name, std::vector<std::string> extensions, const char* description,
                              TDwaOpenFileType kind, int32_t helpContext, TImportFormRun run,
                              TFormatSniffer sniff = nullptr);

// Has the conversion dialog offer the record (its reader without a save
// dialog, writing the drawing the dialog names) while a switch of the gate
// is on, with the dialog's help context.
void RegisterImportFormConversion(const char* name, TFormatSwitches gate, int32_t helpContext);

} // namespace kel
