// The installed tile service.
#include "engine/gis/TileService.h"

namespace kel {
namespace {
ITileService* gTileService = nullptr;
} // namespace

ITileService* SetTileService(ITileService* service) {
    ITileService* old = gTileService;
    gTileService = service;
    return old;
}

ITileService* TileService() {
    return gTileService;
}

} // namespace kel
