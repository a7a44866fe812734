#pragma once
// Web map tiles of the spherical Mercator scheme under a drawing: the tile
// cells covering an area of plane coordinates, the tile addresses and the
// per-user cache. Downloads go through a fetcher interface (the network
// client is installed by the host); only HTTPS addresses of configured
// hosts are formed, bodies are capped and checked before they are cached,
// a cached tile is used for a month after it was written and a failed
// address is not asked again for some hours.
#include "engine/gis/DMCalc.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kel {

using TMeshGridCells = std::vector<std::vector<TDMPlot_Rec>>; // columns west to east, cells south to north

// The cells of the tiles at rec.ZoomLv covering the box xy1..xy2 (plane
// coordinates of rec.XYAXISMode in zone rec.AxisOrg).
void MakeTileMesh(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2, TMeshGridCells& grid);
// Whether the joined image (256 x 256 x 3 bytes a tile) stays below 2 GiB.
bool CheckMergeTileSize(const TDMCalc_Rec& rec, const TPointX& xy1, const TPointX& xy2);
bool TileCountFits(std::uint64_t tiles) noexcept;

struct TTileHosts {
    std::string Gsi; // host of the survey authority's tile service; empty: off
};

// The HTTPS address of a tile, empty when the kind is off (no host, the
// second service, vector tiles, elevation images at a zoom other than 15).
std::string TileUrl(TTileImg kind, int z, int x, int y, const TTileHosts& hosts);
// Subfolder and extension of a kind's cached files ("std", ".png").
bool TileCacheKind(TTileImg kind, std::string& subfolder, std::string& ext);
// $XDG_CACHE_HOME/kel/tiles (else ~/.cache/kel/tiles).
std::string TileCacheRoot();

// Downloads one address into memory; false on any failure. The body may be
// cut at maxBytes + 1 bytes.
class ITileFetcher {
public:
    virtual bool Fetch(const std::string& url, std::size_t maxBytes, std::string& body) = 0;

protected:
    ~ITileFetcher() = default;
};

class TTileCache {
public:
    static constexpr std::size_t kMaxTileBytes = 4u << 20;
    static constexpr std::size_t kMaxTilesPerRun = 1000;

    explicit TTileCache(std::string root = TileCacheRoot(),
                        std::chrono::hours failureMemory = std::chrono::hours(6));

    // Fills ImgFileName of every cell whose tile is cached or fetched;
    // false (nothing fetched) for more than 1000 cells, and when cancelled.
    // The number of cells with a file goes to *present.
    bool Download(TMeshGridCells& grid, TTileImg kind, const TTileHosts& hosts, ITileFetcher& fetcher,
                  const std::atomic<bool>* cancel = nullptr, int* present = nullptr);
    // The cached file of one tile, fetched when missing or older than a month.
    std::string Tile(TTileImg kind, int z, int x, int y, const TTileHosts& hosts, ITileFetcher& fetcher);
    // The cached file sub/name of an address: used when younger than a
    // month, else fetched (at most maxBytes, a body valid says is one) and
    // written in place; empty when there is none. A failed address is not
    // asked again for the failure memory's hours.
    std::string Fetched(const std::string& sub, const std::string& name, const std::string& url,
                        std::size_t maxBytes, const std::function<bool(const std::string&)>& valid,
                        ITileFetcher& fetcher);

    const std::string& Root() const { return FRoot; }

private:
    bool EnsureFolder(const std::string& sub);
    std::string FRoot;
    std::chrono::hours FFailureMemory;
    std::mutex FMutex;
    std::map<std::string, std::chrono::steady_clock::time_point> FFailed;
};

// PNG or JPEG signature.
bool IsTileImage(const std::string& body) noexcept;

} // namespace kel
