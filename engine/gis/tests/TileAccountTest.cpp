// The second tile service stays off; the size test over this module.
#include "engine/gis/TileAccount.h"

#include "engine/gis/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kel;

TEST(TileAccount, NeverValidAndHoldsNoKey) {
    TNttCDS a;
    EXPECT_FALSE(a.GetIsEnable());
    a.SetIsKel(true);
    EXPECT_FALSE(a.GetIsEnable());
    EXPECT_EQ(a.UserName(), ""); // no built-in account
    EXPECT_EQ(a.AuthorizeKey(), "");
    a.SetIsKel(false);
    EXPECT_EQ(a.UserName(), "");
    EXPECT_FALSE(GisTileService().AccountEnabled());
}

TEST(TileAccount, ServiceMeasuresTheTileImage) {
    InstallGisTileService();
    ASSERT_EQ(TileService(), &GisTileService());
    TLuCSInfo cs;
    cs.SetCSType(csJGD2011);
    cs.SetZone(9);
    TDMTileRequest req;
    req.TileFlg = true;
    req.ZoomLv = 15;
    // About 2 km square: a few dozen tiles.
    EXPECT_TRUE(TileService()->TileImageFits(req, nullptr, cs, {-1000, -1000, 0}, {1000, 1000, 0}));
    // 300 km square at zoom 18: far more than 2 GiB.
    req.ZoomLv = 18;
    EXPECT_FALSE(TileService()->TileImageFits(req, nullptr, cs, {-150000, -150000, 0}, {150000, 150000, 0}));
    TLuCSInfo web;
    web.SetCSType(csWebMercator);
    EXPECT_TRUE(TileService()->TileImageFits(req, nullptr, web, {-150000, -150000, 0}, {150000, 150000, 0}));
    SetTileService(nullptr);
}
