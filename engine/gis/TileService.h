#pragma once
// The map-tile services as the aerial-photo insert form uses them: the
// account of the second tile service, the size test of a tile image over an
// area and the tile download into a drawing. One narrow interface, set by
// the module that implements the tile calls (none: no account, every area
// fits, no download).
#include "engine/gis/CSInfo.h"

#include <cstdint>

namespace kel {

enum class TTileImg : std::int32_t { GsiXYZ, GSIpale, GSIseamlessphoto, NTTRoad, NTTaerial, GSIDEM, GSITEST };

// The tile part of the base-map sheet record.
struct TDMTileRequest {
    bool TileFlg = false;
    TTileImg TileImg = TTileImg::GSIseamlessphoto;
    std::int32_t ZoomLv = 15;
};

struct TTilePoint {
    double X = 0, Y = 0, Z = 0;
};

class ITileService {
public:
    // Whether the second service's stored account is valid now.
    virtual bool AccountEnabled() = 0;
    // Whether the tile image of the area (256 x 256 x 3 bytes a tile) stays below 2 GiB.
    virtual bool TileImageFits(const TDMTileRequest& req, void* window, const TLuCSInfo& cs,
                               const TTilePoint& lower, const TTilePoint& upper) = 0;

protected:
    ~ITileService() = default;
};

// Returns the previous service.
ITileService* SetTileService(ITileService* service);
ITileService* TileService();

} // namespace kel
