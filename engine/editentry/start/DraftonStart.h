#pragma once
// The start of libdrafton.so: the one call a program makes once
// (StartDraftonEngine), and the lists it runs, in this order.
//
// 1. The load list (DraftonStart.cpp, a unit of the library only): the
//    hooks the library fills in the modules it holds whole (the section
//    master, the soil-layer drawings, SXF composite figures, railway line
//    stations, GIS tiles and mesh-file records, the LandXML records,
//    output and import entries, map tiles as raster drawings; with the Qt
//    output the hit tests' image device, the LandXML, shapefile and SIMA
//    forms, the shapefile preview, the height tools' services and the
//    progress windows). The library runs it when it is loaded, so that a
//    host calling its C exports without a start finds it done. It reads no
//    settings: a host's or a test's settings folder is set after the
//    library loads, and a read here would take the default folder's values.
// 2. The settings start (EnsureLibraryStarted, engine/editwin): the
//    engine's switches (raster input, SXF use and with it drawings of file
//    version 3.01, no PDF input), the export switch and the font-size
//    adjustment from the user's settings, the window model's own tool.
//    After the program has named itself and its settings folder is set.
// 3. The edit windows' start (StartEditLibrary, engine/editentry): list 2
//    first, then the sub-editors' and the lambda-network editor's tools,
//    the height tools' forms and the tool forms, the windows' services
//    (importers' scale, DWG offer, pages window, model view, project import
//    dialog, GIS dialogs), the exchange formats of the window, the DXF and
//    PDF imports and SXF, the colour and coordinate-system dialogs, and the
//    engine's questions, notices and stores answered on the toolkit. After
//    list 1: the LandXML, shapefile and SIMA records are in the exchange
//    table before the window's own formats.
//
// Each list runs once; a later call does nothing, so a hook a program set
// in between stays its own. Lists 2 and 3 also start lazily, for callers
// that make no start: the C entry points of EditEntry.cpp run list 3 on
// first use (external hosts call them without any start), and the windows
// run list 2 or their part of list 3 when they open (the edit window runs
// EnsureLibraryStarted, the sub-editors RegisterSubEditorTools, the
// lambda-network editor RegisterLambdaEditorTools), for programs that link
// the modules one by one (the tests, the benchmarks).
//
// Not in these lists: libquillon.so's writers fill the save rows when that
// library is loaded (export/sxf/start/QuillonStart.cpp); libvistrel.so's
// list (viewer/main/VistrelStart.cpp) runs list 1 through this call first;
// the road viewer's stand-alone host installs its route hooks with its
// first object (viewer/roadview/ui/StandAloneHost.cpp).

namespace kel {

// How far the engine is started: the load list alone, for a program that
// opens no edit window at its start (list 2 would switch the drawings to
// SXF's file version and read the export switches before any window asks),
// or every list, for a program whose windows are the edit windows.
enum class TDraftonStart { Loaded, EditWindows };

// Runs the lists through the given one, in order; once each (the library
// runs the load list itself when it is loaded). With the edit windows, once
// the application object exists and the program's name and settings folder
// are set; a program's own steps that change the engine's switches come
// after it.
void StartDraftonEngine(TDraftonStart through = TDraftonStart::EditWindows);

} // namespace kel
