#pragma once
// The settings of the reference grids drawn over a drawing or mesh (base-map
// sheet outlines, regional meshes, web map tiles) and one cell of such a
// grid. The settings stream is 22 bytes (21 in data written before the
// datum of the drawing's plane coordinates was added).
#include "core/base/Stream.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/gis/CSInfo.h"
#include "engine/gis/TileService.h"

#include <array>
#include <cstdint>
#include <string>

namespace kel {

enum TDMLv : std::uint8_t { DM50000, DM5000, DM2500, DM1250, DM1000, DM500 };

struct TDMCalc_Rec {
    std::int32_t AxisOrg = 9;
    TDMLv DMLv = DM2500;
    bool DMFlg = false;
    std::uint8_t GeoMode = 2; // 0 Tokyo, 1 JGD2000, 2 JGD2011
    std::int32_t ArMesh = 1;  // 0 first, 1 second, 2 third, 3 five-fold mesh
    bool ArFlg = false;
    std::int32_t ZoomLv = 15;
    TTileImg TileImg = TTileImg::GsiXYZ;
    bool TileFlg = false;
    std::uint8_t XYAXISMode = 2; // TAXISMode2
    void* FParentWND = nullptr;  // never stored
    bool bSaveDMZ = false;       // never stored

    void Clear() { *this = TDMCalc_Rec(); }
    // A short or damaged stream gives the defaults; values outside their
    // ranges read as the defaults too.
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;
    // A missing file leaves the record unchanged.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    bool isPlotDMflg(const TLuCSInfo& cs) const noexcept;
    bool SetNubAxisModeDM(const TLuCSInfo& cs) noexcept;
    bool SetNubAxisModeTile(const TLuCSInfo& cs) noexcept;
};

struct TRectXd {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// One cell: its code, its corners in plane coordinates (X north, Y east),
// for tiles the corners' latitude and longitude in degrees and the image.
struct TDMPlot_Rec {
    std::string Code;
    TPointX BottomLeft, BottomRight, TopRight, TopLeft;
    std::array<std::array<double, 3>, 4> BLS{};
    std::string ImgFileName;
    bool bNotVisible = false;
    TRectXd Rect;

    void GetRect() noexcept;
    // Whether the box from xy1 (lower) to xy2 (upper) meets Rect.
    bool Intersect(const TPointX& xy1, const TPointX& xy2) const noexcept;
};

} // namespace kel
