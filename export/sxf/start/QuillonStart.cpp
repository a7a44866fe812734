// libquillon.so's start list, and the library's one step when it is loaded
// and unloaded: hosts load it on their own (the edit window's save through
// the export library) and call nothing before its writers are wanted.
// A unit of the quillon library target, in the last export module's folder
// so that it may name every export module.
#include "export/sxf/start/QuillonStart.h"

#include "export/dwg/DwgExport.h"
#include "export/dxf/DxfExport.h"
#include "export/sxf/SxfExport.h"

#include <mutex>

namespace kel {
namespace {

std::mutex gStartLock;
bool gStarted = false;

} // namespace

void StartQuillonLibrary() {
    const std::lock_guard<std::mutex> lock(gStartLock);
    if (gStarted)
        return;
    // Each declares its record when the engine has not yet, and fills its
    // writer.
    InstallDwgFormatWriter();
    InstallDxfFormatWriter();
    InstallSxfFormatWriter();
    gStarted = true;
}

void StopQuillonLibrary() {
    const std::lock_guard<std::mutex> lock(gStartLock);
    if (!gStarted)
        return;
    RemoveSxfFormatWriter();
    RemoveDxfFormatWriter();
    RemoveDwgFormatWriter();
    gStarted = false;
}

} // namespace kel

namespace {
// A static object, not a library constructor and destructor: its end is
// registered after the engine's format registry has been made (the start
// makes it), so at the program's exit it runs before the registry goes.
struct TLoaded {
    TLoaded() { kel::StartQuillonLibrary(); }
    ~TLoaded() { kel::StopQuillonLibrary(); }
};
const TLoaded gLoaded;
} // namespace
