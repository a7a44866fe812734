#pragma once
// The features of an SXF export: the write procedures of the common table
// (points, lines, circles, arcs, polylines, polygons, texts and the figure
// dispatcher), the writers the assembly step calls for filled hatches and
// the shapes of composite figures, and the state of the running export that
// they share (one export at a time). Coordinates go through the block's
// field and become millimetres (x 1000); table references are the SXF
// numbers of the output tables. A figure whose layer record (or, for drawn
// lines, line style record) is missing is skipped and logged.
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"
#include "export/clip/BlockField.h"
#include "export/clip/LineRuns.h"
#include "export/common/OutputTables.h"
#include "export/common/SxfTables.h"
#include "export/common/WriteProcs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

struct TSxfExportState {
    TTablesRec Tables;
    TBlockFieldList Fields;
    const TDxfOutInfo* Export = nullptr;
    std::vector<std::string> Log; // UTF-8
    // While solids and paper frames are written: an unclipped item in place
    // of the block's own.
    const TBlock* OverrideBlock = nullptr;
    TBlockFieldItem* OverrideItem = nullptr;
    // The target (UTF-8) and the folder the library writes into; side files
    // written there are moved beside the target when the export succeeds.
    std::string TargetFile, WorkFolder;
    std::vector<std::string> SideFiles; // names inside WorkFolder
};
// The running export's state (an empty one between exports).
TSxfExportState& SxfState() noexcept;
void SxfLog(const std::string& utf8);

// Writes the collected tables into the open file (layers, line types,
// fonts, colours, line widths) and records their SXF numbers; a failed entry
// is logged with the library's message and the export goes on.
void WriteSxfTables(TTablesRec& T);

// SXF numbers of a figure's attributes.
struct TSxfAttr {
    int32_t layer = 1, color = 1, type = 1, width = 1, font = 1;
};
// False (logged) when the layer record, or with needLine the line style
// record, is missing.
bool GetSxfAttributes(const TPlotCtl* P, const THeader* h, TSxfAttr& a, bool needLine);

// Installs the SXF write procedures into the eight cells.
void SetWriteProcs_SXF();
void WriteSxfFigure(const TOutParamRec& Param, THeader* h);
// Writes h, or the run of line figures from h on cut in one call (each as
// WriteSxfFigure writes it); the header after what was written.
THeader* WriteSxfFigures(const TOutParamRec& Param, THeader* h, TLineRunClip& run);

// Base point of a text alignment code (10 -> 1 ... 32 -> 9, other -> 1).
int32_t SxfBasePoint(int32_t nBase) noexcept;

// A filled hatch's loops as composite curves (switch 6): one entry per
// outer loop with the numbers of its curves.
struct TTempSolidInfo {
    THeader* PH = nullptr;
    int32_t OutCvId = 0;
    std::vector<int32_t> InCvId;
};
void CollectSxfSolids(const TOutParamRec& Param, THeader* h, std::vector<TTempSolidInfo>& Solids);
void WriteSxfFillArea(const TOutParamRec& Param, const TTempSolidInfo& S);
void WriteSxfSolidOutlines(const TOutParamRec& Param, THeader* h);

// The export's raster composite figure of the placed raster h: its image
// saved as a TIFF side file named like the target, the composite figure
// "$$RASTER$$<that name>" with the image's outline; the figure's name, empty
// when the raster has no image.
std::string WriteSxfRaster(const TOutParamRec& Param, THeader* h);
// The image as the export's TIFF side file (the target's name with ".tif");
// the file's name.
class TKelDibz;
std::string SaveRasterSideFile(TKelDibz& z);

// A placement of composite-figure shapes.
struct TSxfPlacement {
    double x = 0, y = 0, angle = 0, ratio = 1;
};
// Renumbers a copied shape record to the export's tables (sizes x q).
void RenumberSxfShape(const TPlotCtl* D, const TSXFCurveIDTable& Curves, TFeatureType kind, void* rec,
                      double q);
// Moves a copied shape record by P.
void TransformSxfShape(TFeatureType kind, void* rec, const TSxfPlacement& P);
void WriteSFigShapes(const TPlotCtl* D, const TDxfOutInfo* F, const TSXFCurveIDTable& Curves,
                     const TSFigShapes& S, const TSxfPlacement& P, bool Placed);

} // namespace kel
