#pragma once
// The aerial-photo textures of placed drawings: the rasters of a main
// drawing model cut into tiles (engine/glview RstTiles.h) at the chosen
// magnification, its surface faces draped over them, and the textured
// triangles of every tile drawn with the tile image as an OpenGL texture.
#include "viewer/roadmodel/RDDOVList.h"

#include "engine/glview/RstDrape.h"

namespace kel {

class TRDRasterTextures : public IRDRasterTextures {
public:
    // Tiles of copies of Model's rasters at Magni (each at its own rotation,
    // tile side at most MaxTextureEdge), the faces of FTinXYZList1 draped
    // over them on a black background; false when the model has no raster.
    bool Prepare(TKel3DModel_RDDOV& Model, double Magni, int MaxTextureEdge) override;
    // Every tile with draped triangles: its image as a texture (the name
    // appended to TexIDs, which the model deletes), the triangles shifted
    // by the model's offset. A current context is needed.
    void DrawTiles(TKel3DModel_RDDOV& Model, std::vector<unsigned>& TexIDs) override;

    TVMRstList& RstList() noexcept { return FRstList; }

private:
    TVMRstList FRstList;
};

} // namespace kel
