#pragma once
// The faces of drawing data placed in a road scene. With a linked mesh
// file the terrain is cut around the road and its faces are added in the
// data's colour; without one every visible polygon of the drawing becomes
// one face in its own colour (colour number 7 white), and the polygons are
// kept as the model's face polygons, each tagged with its colour number.
#include "viewer/roadmodel/RDDOVList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TDwaDelaunayList;
class TKel3DModel_RDDOV;
class TThreadPool;

// Reads the meshes of the mesh file beside FileName (its extension replaced
// by ".lux") into List; false, List empty, when the file is missing or its
// mesh part cannot be read.
bool LoadLuxMeshes(const std::string& FileName, TDwaDelaunayList& List);

// Drawing data with a mesh file: the placed rasters, then the terrain cut
// around the model's inner polygons, as faces in FRdDOVColor. False when
// the mesh file is missing or unreadable: the model then gets no terrain.
// Pool: the pool of the terrain cut (null: the module pool).
bool MakeRDDov1(TKel3DModel_RDDOV& Model, const std::string& FileName, IRDDovDrawing& Drawing,
                TThreadPool* Pool = nullptr);

// FileName is not used. The drawing engine's colour mode is 80 while the
// colours are resolved and restored afterwards, also on failure.
void MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& FileName, IRDDovDrawing& Drawing);

// Copies every placed raster of the drawing (hidden ones too) into the
// model's raster list.
void CollectDibz(TKel3DModel_RDDOV& Model, IRDDovDrawing& Drawing);

// What the scene's drawing lists are given: the two builders above, the
// mesh files through the engine's mesh loader, the TIN test of a drawing
// file, and drawings read through the drawing engine or a loader put in
// its place.
class TSceneDovServices : public IRDDovServices {
public:
    using TDrawingLoader = std::function<std::unique_ptr<IRDDovDrawing>(const std::string&)>;
    // Empty: drawing files are read through the drawing engine.
    TDrawingLoader DrawingLoader;
    // The pool of the terrain cut (null: the module pool).
    TThreadPool* Pool = nullptr;

    std::unique_ptr<IRDDovDrawing> LoadDrawing(const std::string& FileName) override;
    bool IncludeTin(const std::string& FileName) override;
    bool LoadMeshes(const std::string& LuxFile, TDwaDelaunayList& List) override;
    void MakeRDDov1(TKel3DModel_RDDOV& Model, const std::string& FileName, IRDDovDrawing& Drawing) override;
    void MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& FileName, IRDDovDrawing& Drawing) override;

    // One line per drawing whose mesh file could not be read since the
    // last ClearFailures.
    const std::vector<std::string>& Failures() const noexcept { return FFailures; }
    void ClearFailures() { FFailures.clear(); }

private:
    std::vector<std::string> FFailures;
};

} // namespace kel
