#pragma once
// Draping ground surfaces with raster textures. TVMRstList holds the
// rasters of one view (each cut into tiles, RstTiles.h) and the surface
// triangles (3-point polylines, X north, Y east, Z); draping gives every
// triangle that lies on a tile the texture coordinates of that tile, cuts
// triangles that cross a tile's outline along it (heights on the plane of
// the uncut triangle) and leaves what lies on no raster in the triangle
// list. The result goes into per-tile caches of each raster
// (MakeTextureData) or into a separate TVMTexData (MakeTextureData2).
//
// Draped output per tile: the triangle with X and Y exchanged (X east,
// Y north, Z height; counter-clockwise seen from above) and a polyline of
// its texture coordinates (u, v, 0) in the same order.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/glview/RstTiles.h"

namespace kel {

// The draped triangles of one raster, one list per tile.
class TVMTexSortedItem {
public:
    // Empties both lists, then one empty polyline list per tile.
    void SetTexCount(int ATexCount);
    void AdjustCapacity();
    std::vector<std::unique_ptr<TPolylineList>>& XYZList() noexcept { return FXYZList; }
    std::vector<std::unique_ptr<TPolylineList>>& UVList() noexcept { return FUVList; }

private:
    std::vector<std::unique_ptr<TPolylineList>> FXYZList, FUVList;
};

class TVMTexData {
public:
    using TSortedItem = TVMTexSortedItem;
    TVMTexData() { Clear(); }
    // Empties the triangle list and the dictionary; Cached false.
    void Clear();
    // The item of raster AKey, made with ATexCount tile lists when absent.
    TSortedItem& GetItem(int AKey, int ATexCount);
    // Null when absent.
    TSortedItem* GetItems(int AKey) const;
    TPolylineList& XYZList() noexcept { return FXYZList; }
    std::map<int, std::unique_ptr<TSortedItem>>& CachedDic() noexcept { return FCachedDic; }
    bool Cached() const noexcept { return FCached; }
    void SetCached(bool v) noexcept { FCached = v; }

private:
    TPolylineList FXYZList;
    std::map<int, std::unique_ptr<TSortedItem>> FCachedDic;
    bool FCached = false;
};

// Progress reports of a draping run: the maximum, then positions.
struct TDrapeProgress {
    std::function<void(int AMax)> SetMax;
    std::function<void(int APos)> SetPosition;
};

class TVMRstList {
public:
    TVMRstList() = default;
    ~TVMRstList() { Clear(); }
    TVMRstList(const TVMRstList&) = delete;
    TVMRstList& operator=(const TVMRstList&) = delete;

    // Sets the raster's background to BackColor (its low 16 bits), makes
    // its tiles and takes it; the new index. AOrgPnt: the world positions
    // of the four corner pixels of the unrotated image, north-west,
    // south-west, south-east, north-east; AMaxSize: the texture side limit.
    int Add(std::unique_ptr<TKelDibz> ADib, const std::array<TPointX, 4>& AOrgPnt, std::int32_t AMaxSize);
    // Frees every raster (tile files included), empties the triangle list;
    // Enabled and IsCache false, RstMagni -1.
    void Clear();
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // EListError outside the list.
    TVMRstData& GetItems(int nIndex) const;

    std::int32_t BackColor() const noexcept { return FBackColor; }
    // Stores the colour without repainting.
    void SetBackColorField(std::int32_t c) noexcept { FBackColor = c; }
    // Repaints every raster's tile images when the colour changes.
    void SetBackColor(std::int32_t AColor);
    std::intptr_t RstMagni() const noexcept { return FRstMagni; }
    void SetRstMagni(std::intptr_t v) noexcept { FRstMagni = v; }
    bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool v) noexcept { FEnabled = v; }
    bool IsCache() const noexcept { return FIsCache; }
    // The triangles to drape; afterwards those on no raster.
    TPolylineList& XYZList() noexcept { return FXYZList; }

    // Drapes XYZList into the rasters' per-tile caches; IsCache afterwards.
    void MakeTextureData();
    // Drapes ATexData.XYZList into ATexData's items; Cached afterwards.
    void MakeTextureData2(TVMTexData& ATexData);
    using TMakeTexProc = std::function<void(int ARaster, TPolylineList& AXYZList, int ATile, bool AQuiet)>;
    // The common driver: outlines of every tile, AInitProc, every tile of
    // every raster in order through AMakeTexProc, AFinalProc. Nothing
    // unless all three are given.
    void MakeTextureDataCore(TPolylineList& AXYZList, const std::function<void()>& AInitProc,
                             const std::function<void()>& AFinalProc, const TMakeTexProc& AMakeTexProc);
    // True when no triangle point lies on any unclipped tile.
    bool ChkTinOut(const TMakePolyline& TinPoly) const;

    // Where progress goes (none by default).
    TDrapeProgress Progress;

private:
    std::vector<std::unique_ptr<TVMRstData>> FList;
    std::int32_t FBackColor = 0;
    std::intptr_t FRstMagni = -1;
    TPolylineList FXYZList;
    bool FEnabled = false;
    bool FIsCache = false;
};

// The textured pieces of a draping run on one tile, in the order of the
// walk over the triangle list (from its end): each XYZ polyline (X and Y
// exchanged) with its UV polyline, for the caller to take.
struct TDrapedPieces {
    std::vector<std::unique_ptr<TMakePolyline>> Xyz, Uv;
};
// Drapes the triangles of L onto tile t of R into Out. Removes from L what
// it textured, the entries that are not triangles and the cut triangles;
// appends the pieces outside the tile. Runs on parts of PartSize entries
// (0: a size of its own) in parallel on the current thread pool; the result
// is the one a single walk from the end of L gives. Progress is reported
// from the calling thread.
void DrapeTile(const TVMRstData& R, int t, TPolylineList& L, bool bQuiet, TDrapedPieces& Out,
               const TDrapeProgress* Progress = nullptr, int PartSize = 0);

} // namespace kel
