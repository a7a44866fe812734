#pragma once
// Web map tiles placed under a drawing: the covering tiles of an area are
// downloaded into the cache, joined into one image, georeferenced by their
// corners in latitude and longitude, warped into the drawing's coordinate
// system with the service's credit written in, converted into a placed
// raster and merged into the drawing being written. The georeferencing and
// conversion belong to the raster-drawing module above this one, which
// installs them.
#include "engine/gis/CSInfo.h"
#include "engine/gis/DMCalc.h"
#include "engine/gis/WebTiles.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace kel {

class TDovCanvas;
struct TPlotCtl;

// The joined image of one run and what its conversion needs.
struct TTileImageJob {
    std::string JoinedPng; // the joined tiles, north at the top
    int Width = 0, Height = 0;
    // (longitude, latitude) in degrees of the image's south-west, south-east,
    // north-east and north-west corners.
    std::array<std::array<double, 2>, 4> Corners{};
    TLuCSInfo Cs;       // the drawing's coordinate system
    std::string Credit; // drawn into the image's lower right corner
    bool DecreaseColor = false;
    void* Window = nullptr;
};
// Makes a drawing file holding the image placed in the drawing's system;
// its name, or empty when nothing was made. Raises on failure.
using TTileImageToDrawing = std::function<std::string(const TTileImageJob&)>;
void SetTileImageToDrawing(TTileImageToDrawing convert);

// Deletes a run's temporary file with its side files (world files,
// sidecars, copies under the image extensions) where they exist.
void DeleteTileSideFiles(const std::string& fileName);

// The tile hosts of the user's settings (empty: tiles off).
TTileHosts TileHostsFromSettings();
// The credit drawn into the images of a kind.
std::string TileCredit(TTileImg kind);

// What a run talks to; the defaults are the process's (cache, network
// client, settings' hosts, a Yes/No question).
struct TTileMapServices {
    ITileFetcher* Fetcher = nullptr;
    TTileCache* Cache = nullptr;
    const TTileHosts* Hosts = nullptr;
    // Asked before a run of more than 200 tiles; true to go on.
    std::function<bool(std::size_t tiles)> AskMany;
    // Shows the failure message (the error dialog by default).
    std::function<void(const std::string&)> ShowError;
};

// A run of more than 200 tiles asks first (the services' question, else
// the warning dialog); true to go on.
bool ConfirmTileCount(std::size_t tiles, const TTileMapServices& services);
// What a run works with: the given services or the process's.
struct TTileRunParts {
    TTileHosts Hosts;
    ITileFetcher* Fetcher = nullptr;
    std::unique_ptr<TTileCache> OwnCache;
    TTileCache* Cache = nullptr;
};
TTileRunParts ResolveTileServices(const TTileMapServices& services);
// Tells the user that no tiles could be had: the services' ShowError, else
// the error dialog. Always false, for the failing caller to return.
bool ShowNoTiles(const TTileMapServices& services);

// The tiles of rec's kind and zoom under the box xy1..xy2, merged into the
// canvas's drawing in block 1003 "TileMesh"; true when something was
// placed. False with nothing done when the coordinate system is not a
// plane rectangular one or tiles are off; false after the error message
// when the area covers no tile, no tile could be had or a step failed.
bool MakeDovTile(TDMCalc_Rec& rec, void* parent, TDovCanvas& canvas, const TLuCSInfo& cs, bool decreaseColor,
                 const TPointX& xy1, const TPointX& xy2, TPlotCtl* plotCtl,
                 const TTileMapServices& services = {});

// Joins the cells' tiles (columns west to east, cells south to north) into
// one 24-bit image written as PNG; cells without a tile stay white. Its
// size goes to width and height.
void JoinTiles(const TMeshGridCells& grid, const std::string& target, int& width, int& height);

} // namespace kel
