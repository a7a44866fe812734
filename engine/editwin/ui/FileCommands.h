#pragma once
// The window's save-as, export and save-all commands over the save dialogs,
// and the line-weight step that runs a configured drawing program with a
// generated script on every DXF file written.
#include "engine/drawing/DxfOption.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kel {

class TKelAD00Form;
class TDwaSaveDialogForm;
class TEditWindow;

// The options the window's save dialogs offer.
TDxfDialogMode WindowOutputMode(TEditWindow& m);
// The stored defaults, with TIN and contour output following the window's
// buttons when the mode does not offer them.
void ResetSaveOption(TKelAD00Form& f, IDxfOpt& opt, const TDxfDialogMode& mode);
// The help file and context of a save dialog: the host's context for the
// request when it has one, else the tool manager's file with luContext in
// height-editing mode or the engine's mapping of engineContext; no file
// when the host hides help items.
std::pair<std::string, int32_t> SaveDialogHelp(TEditWindow& m, int request, int32_t luContext,
                                               int32_t engineContext);

// The commands; true when something was written.
bool SaveAsCommand(TKelAD00Form& f);
bool ExportCommand(TKelAD00Form& f);
bool ExportAllCommand(TKelAD00Form& f);
// The merge command: the chosen drawing files (with their surfaces) merged
// into the shown page after the checks and the question; true when merged.
bool MergeCommand(TKelAD00Form& f);
// One drawing file with its surface merged into the window's drawing and
// surface; false when the file cannot be read or the merge fails.
bool MergeFileWithSurface(TEditWindow& m, const std::string& file);
// Rebuilds "開き直す(&R)" from the host's history: "&n file" in upper case
// (n from '0'), enabled for existing files other than the shown one; a
// click asks the save question and opens the file as stored (the upper
// case is only shown: file names here tell cases apart).
void RebuildReopenMenu(TKelAD00Form& f);
void ConnectFileCommands(TKelAD00Form& f);

// The program of the line-weight step: the configured path
// ("DXF"/"LineWeightProgram") when it names an existing file.
bool FindAutoCAD(std::string& program);
// For each pair the template expanded with the drawing's layers and the
// DXF file, written as a script into the temporary folder, and the program
// run on it ("/B" and the script as arguments) until it ends, the time
// limit ("DXF"/"LineWeightTimeout", seconds, default 600) passes or the
// user cancels. Names that would break the script's quoting are refused.
// Errors are shown through the window's message boxes.
void RunLineWeightStep(QWidget* owner, const std::vector<std::string>& dovFiles,
                       const std::vector<std::string>& dxfFiles);
// The template: beside the host program when there, else the user's own
// copy in the settings folder, made from the default lines when missing.
std::string LineWeightTemplatePath();

// Questions and dialogs the commands show; tests replace them.
struct TFileCommandHooks {
    std::function<int32_t(const std::string& text)> AskOverwriteAll;
    std::function<bool(TDwaSaveDialogForm& dlg)> RunBatchDialog;
    // The merge's file choice (the multi-select open dialog); empty on
    // cancel.
    std::function<std::vector<std::string>(TKelAD00Form& f)> ChooseMergeFiles;
};
TFileCommandHooks& FileCommandHooks();

} // namespace kel
