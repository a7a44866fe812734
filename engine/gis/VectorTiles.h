#pragma once
// The survey authority's experimental vector and elevation tiles drawn as
// figures: per layer of a fixed table the GeoJSON tiles of the area come
// through the tile cache and their points and lines are drawn on a layer of
// their own, with heights where the layer carries them.
#include "engine/gis/DMCalc.h"
#include "engine/gis/TileMap.h"
#include "engine/gis/WebTiles.h"

#include <array>
#include <functional>
#include <string>

namespace kel {

class TDovCanvas;

struct TGsiExperimental_Rec {
    bool bPlot;
    const char* Key;
    std::int32_t ZoomLv;
    bool bAlti;
};
extern const std::array<TGsiExperimental_Rec, 11> kGsiExperimental;

// The HTTPS address of a layer's GeoJSON tile; empty without a host.
std::string VectorTileUrl(const char* key, int z, int x, int y, const TTileHosts& hosts);

// One GeoJSON document; a plain one draws without heights, a height one
// (heights) takes each feature's "alti".
class TGeoJSON {
public:
    explicit TGeoJSON(bool heights = false) : FHeights(heights) {}
    // Text that does not parse as a JSON object leaves no document.
    void LoadFromText(const std::string& text);
    void LoadFromFile(const std::string& fileName);
    bool HasDocument() const noexcept { return FHasDocument; }
    // Draws the points and lines of "features" in the plane coordinates of
    // rec's zone and datum; true when a figure was drawn.
    bool Plot(TDovCanvas& canvas, const TDMCalc_Rec& rec) const;

private:
    struct TDoc;
    std::shared_ptr<TDoc> FDoc;
    bool FHeights;
    bool FHasDocument = false;
};

// The services of a run are those of the tile map.
using TVectorTileServices = TTileMapServices;

// The tiles of the grid for table row index drawn on the canvas; true when
// a figure was drawn. More than 200 tiles are asked for first.
bool PlotExperimental(const TDMCalc_Rec& rec, TDovCanvas& canvas, const TMeshGridCells& grid, int index,
                      const TVectorTileServices& services);
// Every layer of the table that is switched on, each on its layer
// "experimental_<key>"; true when any drew.
bool PlotExperimentalLayers(const TDMCalc_Rec& rec, TDovCanvas& canvas, const TPointX& xy1,
                            const TPointX& xy2, const TVectorTileServices& services);

} // namespace kel
