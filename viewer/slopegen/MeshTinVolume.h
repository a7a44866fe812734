#pragma once
// Fill and cut between a designed surface (a list of triangles) and a
// reference surface: a horizontal plane, a ground mesh or a second list of
// triangles. The difference is split where it changes sign; plan areas and
// volumes of the fill part (design above the reference) and of the cut part
// (design below) are added to running totals. The simple method takes the
// reference at the designed corners only; the prismoidal method intersects
// every designed triangle in plan with the ground triangles below it, which
// is exact between two triangulated surfaces.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <functional>
#include <memory>
#include <vector>

namespace kel {

class TDwaDelaunay;
class TAOBuketBlocks;

// Areas and volumes of one piece; index 0 fill, 1 cut.
class TCMVolumeData {
public:
    double Area[2] = {0, 0};
    double Volume[2] = {0, 0};

    double MoriArea() const noexcept { return Area[0]; }
    double MoriVolume() const noexcept { return Volume[0]; }
    double KiriArea() const noexcept { return Area[1]; }
    double KiriVolume() const noexcept { return Volume[1]; }
    void Clear() noexcept;
    void Assign(const TCMVolumeData& ASource) noexcept;
    // ABase: a triangle with its heights; ATop: one height per point. The
    // triangle above its top counts as fill. False (nothing written) for a
    // non-triangle, a plan area below 1e-10 or differences all below 1e-10.
    bool CalcVolume(const TMakePolyline& ABase, const double* ATop);
    void SwapVolume() noexcept;
};

// Every computed piece: its reference-side triangle, the other side's
// heights and its areas and volumes, at one index; and a copy of every
// designed triangle the prismoidal method handled.
class TCMVolumeSummary {
public:
    TCMVolumeSummary();
    ~TCMVolumeSummary();
    TCMVolumeSummary(const TCMVolumeSummary&) = delete;
    TCMVolumeSummary& operator=(const TCMVolumeSummary&) = delete;

    void Clear();
    void Add(const TCMVolumeData& AVolume, const TMakePolyline& ABase, const double* ATop,
             bool AIsSwapVolume);

    TPolylineList& BasePoly() noexcept { return FBasePoly; }
    const std::vector<std::vector<double>>& Topheight() const noexcept { return FTopheight; }
    TPolylineList& TopPoly() noexcept { return FTopPoly; }
    const std::vector<TCMVolumeData>& Volume() const noexcept { return FVolume; }

private:
    TPolylineList FBasePoly{true};
    std::vector<std::vector<double>> FTopheight;
    TPolylineList FTopPoly{true};
    std::vector<TCMVolumeData> FVolume;
};

// Height of the reference at a point; false where it has none.
using TCMHeightFunc = std::function<bool(const TPointX& APoint, double& AHeight)>;

class TCMVolumeMeshTin {
public:
    TCMVolumeMeshTin() = default;

    // Optional recorder (not owned).
    TCMVolumeSummary* PSummary = nullptr;

    void Clear() noexcept;
    double GetArea(int mk) const { return FArea[mk != 0 ? 1 : 0]; }
    double GetVolume(int mk) const { return FVolume[mk != 0 ? 1 : 0]; }
    // Plan area of designed triangles, or of their parts, without reference
    // heights under them (not counted as fill or cut).
    double GetUncoveredArea() const noexcept { return FUncovered; }

    void CalcBaseTIN(const TPolylineList& ATinList, double ABaseHeight);
    void CalcSimple(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList);
    void CalcSimple(const TPolylineList& AGrdList, const TPolylineList& ATinList);
    void CalcSimple(TAOBuketBlocks& AGrdBuket, TAOBuketBlocks& ATinBuket);
    void CalcPrismoidal(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList);
    void CalcPrismoidal(const TPolylineList& AGrdList, const TPolylineList& ATinList);
    void CalcPrismoidal(TAOBuketBlocks& AGrdBuket, TAOBuketBlocks& ATinBuket);

    // One designed triangle against a height getter; false when a corner
    // has no height or the piece adds nothing.
    bool CalcTinVolume(const TMakePolyline& T, const TCMHeightFunc& AGetHeight, bool ASwap);

private:
    bool AddPiece(const TMakePolyline& T, const double* h, bool ASwap, double* AArea, double* AVolume);
    void PrismoidalOn(const void* AGrid, TAOBuketBlocks& ATinBuket);
    void CalcByBuket(const TPolylineList& AGrdList, const TPolylineList& ATinList,
                     const std::function<void(TAOBuketBlocks&, TAOBuketBlocks&)>& AProc);

    double FArea[2] = {0, 0};
    double FVolume[2] = {0, 0};
    double FUncovered = 0;
};

} // namespace kel
