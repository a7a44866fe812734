#include "engine/gis/TileAccount.h"

#include "engine/gis/DMCalc.h"
#include "engine/gis/WebTiles.h"

namespace kel {

void TNttCDS::SetIsKel(bool value) {
    if (!value && FUserName == "Kel") {
        FUserName.clear();
        FAuthenticationKey.clear();
    }
    FEnableAccessTime.clear();
    FAuthorizeKey.clear();
}

namespace {

class TGisTileService final : public ITileService {
public:
    bool AccountEnabled() override { return TNttCDS().GetIsEnable(); }
    bool TileImageFits(const TDMTileRequest& req, void*, const TLuCSInfo& cs, const TTilePoint& lower,
                       const TTilePoint& upper) override {
        TDMCalc_Rec r;
        r.TileFlg = req.TileFlg;
        r.TileImg = req.TileImg;
        r.ZoomLv = req.ZoomLv;
        // Without a plane rectangular system nothing would be fetched.
        if (!r.SetNubAxisModeTile(cs))
            return true;
        return CheckMergeTileSize(r, {lower.X, lower.Y, lower.Z}, {upper.X, upper.Y, upper.Z});
    }
};

} // namespace

ITileService& GisTileService() {
    static TGisTileService service;
    return service;
}

void InstallGisTileService() {
    SetTileService(&GisTileService());
}

} // namespace kel
