// libdrafton.so's start: the one call of DraftonStart.h, its load list
// (every hook the library fills in its own modules, in the order it fills
// them) and the one step the library takes when it is loaded (it runs the
// load list, for hosts that call its C exports without a start of their
// own). The units listed are those of the modules the library holds whole:
// kel_engine_section, kel_engine_dovcalc, kel_engine_sxfexpand,
// kel_engine_rail, kel_engine_gis, kel_engine_landxml,
// kel_engine_rasterdrawing, and with the Qt output kel_platform_gdi's image
// device, the import forms (kel_engine_gisimport), the edit window's
// preview and the height tools' services (kel_engine_editentry).
//
// Not in the load list: the mesh object's and the composite figures'
// procedures install with their first object (TLuxFile, TSFigShapes), which
// every use of them has; a few units still fill a lower module's hook when
// they are linked (the drawing file's figure-data and file procedures, one
// list in engine/dov; the route areas of plotting; the plot texts' print
// entries; the area index's pool size), since programs that link modules
// one by one (the tests, the fuzz replay, the benchmarks) get them from
// there.
#include "engine/editentry/start/DraftonStart.h"

#include "engine/dovcalc/DosouDrawing.h"
#include "engine/gis/LuxChunks.h"
#include "engine/gis/TileAccount.h"
#include "engine/landxml/LandXMLExport.h"
#include "engine/landxml/LandXMLImport.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/rail/RailLineStations.h"
#include "engine/rasterdrawing/TileImages.h"
#include "engine/section/SakuMst.h"
#include "engine/sxfexpand/SxfExpand.h"

#if KEL_DRAFTON_QT
#include "engine/dovcalc/ui/CalcProgressQt.h"
#include "engine/editentry/EditEntry.h"
#include "engine/editentry/PreviewWindow.h"
#include "engine/editentry/start/HeightToolServices.h"
#include "engine/gis/ui/GridProgressQt.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "engine/gisimport/ui/start/ShpSimaForms.h"
#include "engine/landxml/ui/LandXMLImportForm.h"
#include "engine/landxml/ui/LandXMLOptionsForm.h"
#include "engine/rasterdrawing/ui/QtPhotoUi.h"
#include "platform/gdi/qt/QtDIBSection.h"
#endif

#include <mutex>

namespace kel {

namespace {

// The load list: no settings read (DraftonStart.h).
void StartDraftonLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The master choice form reads the section module's master.
        RegisterSakuMstAccess();
        // The soil-layer calculation opens its drawings (and their mesh
        // files' soil layers) through the cross-section intersection.
        InstallDosouDrawingLoader();
        // Drawings expand their SXF composite figures when they are loaded.
        InstallSFigExpansion();
        // The station builders restore base-route stations through the
        // railway line stations.
        InstallRailLineStations();
        // The aerial-photo form's tile interface; the coordinate system and
        // base-map grid records of mesh files.
        InstallGisTileService();
        InstallGisLuxChunks();
        // The LandXML header record of mesh files (with the coordinate
        // system it gives a file without its own), the edit window's LandXML
        // output, and the LandXML import entries of the edit window and the
        // conversion dialog.
        InstallLandXMLLuxChunks();
        landxml::InstallLandXMLExchange();
        landxml::InstallLandXMLImportEntries();
        // Map tiles placed under drawings are converted by the raster
        // drawings.
        InstallTileImageConversion();
#if KEL_DRAFTON_QT
        // Hit-test bitmaps through the QPainter image device.
        if (!gdi::HasDIBSectionFactory())
            gdi::InstallQtDIBSections();
        // The LandXML import's settings dialog and the output's header
        // dialog.
        InstallLandXMLImportForm();
        InstallLandXMLOptionsForm();
        InstallShpSimaForms();
        // The shapefile import form's preview opens its drawing window
        // through the edit window's entry.
        ShpPreviewWindow() = &OpenModalPreviewWindow;
        InstallHeightToolServices();
        // The progress window of the alignment and section calculations (a
        // run without a widget application still opens none).
        InstallQtCalcProgress();
        // The aerial-photo conversion's messages, progress window and busy
        // cursor.
        InstallQtPhotoUi();
        // The grid drawings report on the shared progress window, and
        // exported documents open with the desktop's program.
        InstallQtGridProgress();
        InstallQtDocumentOpener();
#endif
    });
}

} // namespace

void StartDraftonEngine(TDraftonStart through) {
    StartDraftonLibrary();
    if (through == TDraftonStart::Loaded)
        return;
#if KEL_DRAFTON_QT
    // The settings start and the edit windows' lists (EditEntry.cpp), the
    // first reads of the user's settings.
    StartEditLibrary();
#endif
}

} // namespace kel

namespace {
// The library's one step when it is loaded.
[[gnu::constructor]] void StartWhenLoaded() {
    kel::StartDraftonEngine(kel::TDraftonStart::Loaded);
}
} // namespace
