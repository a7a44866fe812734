#pragma once
// Raster drawings: the drawing written for an image (one placed raster on
// an A0 sheet, 1189 x 841 mm without margins, view 1 at scale 1:1000 with
// paper point (594, 420) showing drawing point (0, 0), block 0, layer 1,
// the given title). InstallDibDrawingWriters puts ConvertToDrawing and
// WriteDibDrawing into the image format registry (DibFormats.h), so that
// callers below this module reach them.
#include "engine/canvas/DovCanvas.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/KelDibz.h"

#include <string>

namespace kel {

// Writes the raster as a raster figure of the canvas (its block form).
void PlotDibz(TDovCanvas& canvas, const TKelDibz& raster);
// Decodes the image file with the format's reader, places it by its world
// file (true) or its map-sheet name (true when recognised), and writes the
// raster drawing. The reader's and the canvas's errors reach the caller;
// no drawing file is written then.
bool ConvertImageToDrawing(const TKelDibFileformat& format, const std::string& imageFile,
                           const std::string& drawingFile, const std::string& title);
// The same, placed by a world file only: for working copies whose names are
// made up and must never be read as map-sheet names.
bool ConvertImageToDrawingByWorldFile(const TKelDibFileformat& format, const std::string& imageFile,
                                      const std::string& drawingFile, const std::string& title);
// The raster drawing of an image in memory, unplaced.
void WriteImageDrawing(const TKelDib& image, const std::string& drawingFile, const std::string& title);
// The raster drawing of a paper page rendered at dpi: the page keeps its
// paper size on the sheet (a pixel is 25.4 / dpi mm there, north up) with
// its centre on the sheet's centre. A dpi of 0 or less writes it unplaced.
void WritePageDrawing(const TKelDib& image, double dpi, const std::string& drawingFile,
                      const std::string& title);
// The drawing the raster placement window saves: the raster on an A4 sheet
// (297 x 210 mm, 10 mm margins), view 1 at 1:1000 with paper point
// (138, 95) showing drawing point (0, 0), block 0, layer 1.
void WritePlacementDrawing(const TKelDibz& raster, const std::string& drawingFile, const std::string& title);
// Installs the two entries above into the registry.
void InstallDibDrawingWriters();

} // namespace kel
