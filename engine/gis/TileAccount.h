#pragma once
// The account of the second web map tile service. The service is not
// offered: the account is never valid, no shared key is built in, and
// nothing is read from or written to the user's settings, so no key or
// password is ever stored or shown.
#include "engine/gis/TileService.h"

#include <string>

namespace kel {

class TNttCDS {
public:
    TNttCDS() = default;
    bool GetIsEnable() const noexcept { return false; }
    // True asks for the built-in account, which does not exist: the account
    // stays empty. False removes a "Kel" account; the validity time and the
    // authorize key are emptied in both cases.
    void SetIsKel(bool value);
    const std::string& UserName() const noexcept { return FUserName; }
    // Empty while the account is not valid.
    std::string AuthorizeKey() const { return GetIsEnable() ? FAuthorizeKey : std::string(); }

private:
    std::string FUserName;
    std::string FAuthenticationKey;
    std::string FEnableAccessTime;
    std::string FAuthorizeKey;
};

// The tile interface of the aerial-photo form over this module: no valid
// account; the size test of the tile image of an area.
ITileService& GisTileService();
// Installs GisTileService as the process's tile service (library start).
void InstallGisTileService();

} // namespace kel
