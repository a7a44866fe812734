// The edit window's import of .shp and .sim files through their forms,
// with the window's save dialog, as the formats' reading side.
#include "engine/gisimport/ShpSimaIn.h"
#include "engine/gisimport/ui/ImportFormats.h"
#include "engine/gisimport/ui/KelSHP02Form.h"

#include <QApplication>

#include <filesystem>

namespace kel {

TSaveDialogRun& ShpSimaSaveDialog() {
    static TSaveDialogRun d = AskDovDestination;
    return d;
}

void InstallShpSimaImportDialogs() {
    using enum TDwaOpenFileType;
    RegisterImportFormFormat(
        "Shapefile", {".shp"}, "シェープファイル", mftShp, 7300,
        [](const std::string& source, std::string& dov, bool saveDialog) {
            return RunShpInForm(source, dov, saveDialog ? ShpSimaSaveDialog() : nullptr);
        },
        // The main file's code 9994, big-endian.
        [](std::string_view head) { return head.starts_with(std::string_view("\0\0\x27\x0A", 4)); });
    RegisterImportFormFormat("SIMA", {".sim"}, "SIMAフォーマットファイル", mftSim, 7500,
                             [](const std::string& source, std::string& dov, bool saveDialog) {
                                 return RunSimaInForm(source, dov,
                                                      saveDialog ? ShpSimaSaveDialog() : nullptr);
                             });
    // The conversion dialog offers both with the project library.
    RegisterImportFormConversion("Shapefile", FormatSwitches({fsProjel}), 8200);
    RegisterImportFormConversion("SIMA", FormatSwitches({fsProjel}), 8400);
}

} // namespace kel
