#pragma once
// Saving a CAD output drawing where the user chooses and opening it with
// the desktop's default program for DXF files.
#include "viewer/autocad/AcadDxfDocument.h"

#include <functional>
#include <string>

class QWidget;

namespace kel {

struct TAcadDrawingFileProcs {
    // The file to save to; empty when cancelled. Default: a save dialog.
    std::function<std::string(QWidget* Parent)> ChooseFile;
    // Opens a saved file; false when it could not be. Default: the desktop.
    std::function<bool(const std::string& FileName)> OpenFile;
};

// Asks for the file (".dxf" is added to a name without it), saves the
// drawing and, with Open, opens it. Returns the file saved, empty when the
// user cancelled. EKelError when the file cannot be written, or was written
// and cannot be opened.
std::string SaveAcadDrawing(QWidget* Parent, TAcadDxfDocument& Doc, bool Open,
                            const TAcadDrawingFileProcs& Procs = {});

} // namespace kel
