// libvistrel.so's start list and the one step the library takes when it is
// loaded (it runs the list, for hosts that call its C exports without a
// start of their own).
#include "viewer/main/VistrelStart.h"

#include "viewer/autocad/SceneGenkyo.h"
#include "viewer/modelview/ui/KelVM00Form.h"
#include "viewer/routecache/EditWindowLink.h"
#include "viewer/util/HostVersion.h"

#include "engine/editentry/start/DraftonStart.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/roaddata/HostProduct.h"

#include <mutex>

namespace kel {

void StartVistrelLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine it stands on, its load list only: the viewer opens no
        // edit window at its start, and the edit windows' lists (the user's
        // settings, SXF's file version of drawings) run only with the first
        // edit window a host opens through the engine's exports.
        // (libquillon.so's writers fill the edit window's save rows from
        // that library's own list when it is loaded:
        // export/sxf/start/QuillonStart.cpp.)
        StartDraftonEngine(TDraftonStart::Loaded);
        // The host program's product number, found from its file name,
        // which the engine's design data and dialogs ask.
        roaddata::SetHostProductCodeSource(&GetHostProductCode);
        // Image-to-drawing conversion of the engine's raster input.
        InstallDibDrawingWriters();
        // The scenes' existing-ground objects of a CAD host.
        InstallSceneGenkyo();
        // The station-line texts' view scale of the engine's edit windows.
        InstallEngineEditWindowResolver();
        // The model viewer as the 3D view of the engine's edit windows.
        RegisterEditWindowModelView();
    });
}

} // namespace kel

namespace {
// The library's one step when it is loaded.
[[gnu::constructor]] void StartWhenLoaded() {
    kel::StartVistrelLibrary();
}
} // namespace
