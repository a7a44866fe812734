#pragma once
// Raster tiles of the 3D views. A placed raster (an aerial photo or a
// scanned map) is cut into power-of-two tiles no larger than the caller's
// texture limit: each tile keeps its pixel rectangle, its world geometry
// (surveying axes, X north, Y east), its outline clipped to a rotated
// raster, the texture coordinates of its raster part, and one BMP image of
// the raster as currently shown. World points convert to texture
// coordinates of a tile.
//
// Tile images are written into a directory private to the process (mode
// 0700, made once with a random name, removed at exit), each file created
// exclusively with a random name.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

namespace kel {

class TKelDibz;

// One tile. Corner order of every 4-corner array: [0] north-west, [1]
// south-west, [2] south-east, [3] north-east.
struct TVMBMP_Rec {
    // Tile image files: level 0 full size; levels 1 and 2 (half and quarter
    // size) are reserved and stay empty.
    std::array<std::string, 3> FileName;
    // The part of the tile that lies on the raster.
    std::int32_t RstPixX = 0, RstPixY = 0; // first pixel within the raster
    double RstX0 = 0, RstY0 = 0;           // world position of that pixel's centre
    double RstX1 = 0, RstY1 = 0;           // outer north-west corner (half a pixel out)
    std::int32_t RstPixWidth = 0, RstPixHeight = 0;
    double RstWidth0 = 0, RstHeight0 = 0;              // first to last pixel centre
    double RstWidth1 = 0, RstHeight1 = 0;              // outer extent (one pixel more)
    std::array<TPointX, 4> RstPnt0{}, RstPnt1{};       // pixel-centre and outer corners
    std::int32_t RstPntCount = 0;                      // points in RstPnt; 0 unless rotated
    std::array<TPointX, 16> RstPnt{};                  // outer rectangle clipped to the raster outline
    std::array<TPointX, 4> RstTexPnt0{}, RstTexPnt1{}; // texture coordinates (u in X, v in Y)
    // The same for the whole tile image.
    std::int32_t BmpPixX = 0, BmpPixY = 0;
    double BmpX0 = 0, BmpY0 = 0, BmpX1 = 0, BmpY1 = 0;
    std::int32_t BmpPixWidth = 0, BmpPixHeight = 0;
    double BmpWidth0 = 0, BmpHeight0 = 0, BmpWidth1 = 0, BmpHeight1 = 0;
    std::array<TPointX, 4> BmpPnt0{}, BmpPnt1{};
    // Working outline during draping (closed), otherwise null.
    std::unique_ptr<TMakePolyline> lpQuad;
    TRectX wkRect;
    std::intptr_t Tag = 0;
};

// The process's private directory of tile images, with a trailing '/';
// made on the first call (EInOutError when it cannot be made).
std::string RstTileFolder();

class TVMBMPList {
public:
    TVMBMPList() = default;
    ~TVMBMPList() { Clear(); }
    TVMBMPList(const TVMBMPList&) = delete;
    TVMBMPList& operator=(const TVMBMPList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // A new zero-filled record whose level-0 file name is a new file made
    // exclusively in the tile folder ("Kel<random>.bmp"); its index.
    int Add();
    // Deletes the record's files (each name and its ".Tmp" sibling).
    void Delete(int nIndex);
    void Clear();
    // EListError outside the list.
    TVMBMP_Rec& Getitems(int nIndex) const;
    // By the bounding rectangle of the tile outline: greater northern edge
    // (maximum X) first, then greater eastern edge (maximum Y).
    void SortRectX2();

private:
    static void DeleteFiles(TVMBMP_Rec& r);
    std::vector<std::unique_ptr<TVMBMP_Rec>> FList;
};

// The tile side for a raster side of n pixels under the limit m: the
// smallest power of two greater than n (at least 2), at most m and 4096.
std::int32_t RstTileSide(std::int32_t n, std::int32_t m);

class TVMRstData {
public:
    // Takes ADibz; AOrgPnt: the raster's four outline corners in world
    // coordinates (north-west, south-west, south-east, north-east of the
    // unrotated image). Tiles, tile images (background colour 1) and one
    // empty cache per tile exist afterwards.
    TVMRstData(std::unique_ptr<TKelDibz> ADibz, const std::array<TPointX, 4>& AOrgPnt, std::int32_t AMaxSize);
    virtual ~TVMRstData();
    TVMRstData(const TVMRstData&) = delete;
    TVMRstData& operator=(const TVMRstData&) = delete;

    int Count() const noexcept { return FList.Count(); }
    TVMBMP_Rec& GetItems(int nIndex) const { return FList.Getitems(nIndex); }
    TKelDibz& Dibz() const noexcept { return *FDibz; }
    std::int32_t MaxTexSize() const noexcept { return FMAX_TEX_SIZE; }
    const std::array<TPointX, 4>& OrgPnt() const noexcept { return FOrgPnt; }
    TVMBMPList& Tiles() noexcept { return FList; }

    // Draped triangles and their texture coordinates, one list per tile.
    std::vector<std::unique_ptr<TPolylineList>>& XYZList() noexcept { return FCacheXYZList; }
    std::vector<std::unique_ptr<TPolylineList>>& TexList() noexcept { return FCacheTexList; }

    // The tile records of the raster (tiles missing a rotated raster and
    // tiles without a raster part are dropped).
    void MakeBmpData();
    // Writes every tile's level-0 image with the given background colour
    // (the raster's background code: 0 black, otherwise white).
    void MakeBmpFile(std::int32_t BackColor);

    // Closed outlines: the clipped outline (or the outer rectangle) of the
    // raster part, its pixel-centre rectangle, the tile image's pixel-centre
    // and outer rectangles. XyChnge exchanges X and Y.
    void MakeRstOutLine(int nIndex, TMakePolyline& lpPoly, bool XyChnge) const;
    void MakeRstPoly(int nIndex, TMakePolyline& lpPoly) const { MakeRstOutLine(nIndex, lpPoly, false); }
    void MakeRstCenterLine(int nIndex, TMakePolyline& lpPoly) const;
    void MakeBmpCenterLine(int nIndex, TMakePolyline& lpPoly) const;
    void MakeBmpOutLine(int nIndex, TMakePolyline& lpPoly) const;

    // Texture coordinates of a world point on tile nIndex, clamped to the
    // pixel centres of the tile's raster part.
    void XyToTex(int nIndex, double dX, double dY, double& TexX, double& TexY) const;
    // Whether the triangle lies wholly on the tile (the working outline
    // lpQuad for a clipped tile, else the outer rectangle).
    bool ChkTinIn(int nIndex, const TMakePolyline& TinPoly) const;
    // Whether no point of the triangle lies on the tile (always true for a
    // clipped tile).
    bool ChkTinOut(int nIndex, const TMakePolyline& TinPoly) const;
    void PixToXy(std::int32_t ix, std::int32_t iy, double& dx, double& dy) const;
    void XyToPix(double dx, double dy, std::int32_t& ix, std::int32_t& iy) const;

    // Drapes the triangles of AXYZList onto tile nTile into this raster's
    // caches (MakeTextureData) or into ATexItem (MakeTextureData2); see
    // TVMRstList.
    void MakeTextureData(TPolylineList& AXYZList, int nTile, bool bQuiet,
                         const struct TDrapeProgress* Progress = nullptr);
    void MakeTextureData2(class TVMTexSortedItem& ATexItem, TPolylineList& AXYZList, int nTile, bool bQuiet,
                          const struct TDrapeProgress* Progress = nullptr);

private:
    std::unique_ptr<TKelDibz> FDibz;
    TVMBMPList FList;
    std::int32_t FMAX_TEX_SIZE = 0;
    std::vector<std::unique_ptr<TPolylineList>> FCacheXYZList, FCacheTexList;
    std::array<TPointX, 4> FOrgPnt{};
};

} // namespace kel
