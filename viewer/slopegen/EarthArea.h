#pragma once
// Free earthwork areas (site formation and levelling) that belong to no
// route, and the ground mesh they are merged into.
//
//   TOrv3DMergeGrdMesh       the areas of a plan, the existing-ground file
//    │                       they stand on, the grid spacing of the planned
//    │                       surfaces, and the merged ground mesh
//    └ TOrv3DMGAreaData      one area: a closed polygon with heights (from a
//                            control-point file or entered), a planned
//                            surface over it and the cut and fill slopes
//                            from its boundary to the ground, each held as
//                            route-side slope data (TAoMGNorimen), with the
//                            earthwork area and volume against the ground
//
// A host fills the areas and the ground file name, calls MakeMergeGrdMesh
// with a loader of the ground, reads MergeGrdMesh, calls CalcVolume and
// ClearMergeGrdMesh when the mesh is no longer needed (a newly built merge
// is then written to the cache). The cache is one file per input hash in a
// private folder of the user ($XDG_CACHE_HOME/kel/, mode 0700); the hash
// covers every area input and the ground file's name, size, modification
// time and content. A cache that cannot be read is deleted and rebuilt.
#include "engine/drawing/PolylineList.h"
#include "engine/tin/FaceLoops.h"
#include "viewer/slopegen/NorimenInfo.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TDwaDelaunay;
class TDwaDelaunayList;
class TAOBuketBlocks;
class TCMVolumeSummary;
class TOrv3DMergeGrdMesh;

enum TOrv3DAreaInputType : std::uint8_t { aitRefCP = 0, aitDirect = 1 };

// The slope data of an area's planned surface or slopes.
class TAoMGNorimen : public TOrvODNnorimenData {
public:
    TAoMGNorimen() : TOrvODNnorimenData(nullptr) {}
};

using TCMVolumeSummaryFunc = std::function<TCMVolumeSummary*()>;

// One earthwork area.
class TOrv3DMGAreaData {
public:
    explicit TOrv3DMGAreaData(TOrv3DMergeGrdMesh* AOwner = nullptr);
    ~TOrv3DMGAreaData();
    TOrv3DMGAreaData(const TOrv3DMGAreaData&) = delete;
    TOrv3DMGAreaData& operator=(const TOrv3DMGAreaData&) = delete;

    TOrv3DMergeGrdMesh* Owner() const noexcept { return FOwner; }
    std::string FName;
    bool FIsEnabled = true;
    const std::string& Name() const noexcept { return FName; }
    void SetName(const std::string& v) { FName = v; }
    TOrvODNnorimenRefData& CpFile() noexcept { return FCpFile; }
    std::string CpFileName() const { return FCpFile.FileName(); }
    TOrv3DAreaInputType AreaInputType() const noexcept { return FAreaInputType; }
    void SetAreaInputType(TOrv3DAreaInputType v) noexcept { FAreaInputType = v; }
    int AreaInputIndex() const noexcept { return FAreaInputType == aitDirect ? 1 : 0; }
    // 0 or 1 sets the type; other values are ignored.
    void SetAreaInputIndex(int v) noexcept;
    // The area polygon (X, Y, height), not closed.
    TMakePolyline& Poly() noexcept { return FPoly; }
    const TMakePolyline& Poly() const noexcept { return FPoly; }
    double NrHeight() const noexcept { return FNrHeight; }
    double NrSlope() const noexcept { return FNrSlope; }
    double KdnWidth() const noexcept { return FKdnWidth; }
    double KdnSlope() const noexcept { return FKdnSlope; }
    double Area(int mk) const noexcept { return FArea[mk != 0 ? 1 : 0]; }
    double Volume(int mk) const noexcept { return FVolume[mk != 0 ? 1 : 0]; }
    TAoMGNorimen& GrdPolyInnerTin() noexcept { return *FGrdPolyInnerTin; }
    TAoMGNorimen& GrdPolyOuterTin() noexcept { return *FGrdPolyOuterTin; }

    // Name; without one, for a control-point area, the reference's title.
    std::string Comment();
    // "CP " or "座 " before the comment.
    std::string ListName();
    // The owner's values; without owner 5.0, 0.5, 2.0 and 0.
    double TinDivLen() const;
    double TinMgnLen() const;
    double TinIdwFact() const;
    int TinRoundKeta() const;
    // 0 valid; 1 fewer than 3 points; 2 self-crossing; 3 disabled.
    int IsErrPolygon() const;
    // The faces of the planned surface and of the slopes (shared, not
    // copied), collected on first use after a generation.
    TaoVertexListList& DmyGrdTin();

    void ClearData();
    void ClearTin();
    void ClearVolume() noexcept;
    void AssignInput(TOrv3DMGAreaData& ASrc);
    void SetUniqNrKdn(double ANrHeight, double ANrSlope, double AKdnWidth, double AKdnSlope);
    // The polygon from a control-point file (empty name: the reference's);
    // false, the area unchanged, when it cannot be loaded.
    bool LoadControlPoint(const std::string& AName);
    // The planned surface: the polygon divided into a grid of triangles.
    bool MakeDmyGrdTinPolygon();
    // The slopes from the boundary to the ground meshes.
    bool MakeDmyGrdTinNrKdn(const std::vector<TDwaDelaunay*>& AGrdMesh);
    void CalcVolume(TDwaDelaunayList& AGrdList);
    void CalcVolume(TAOBuketBlocks& AGrdList, const TCMVolumeSummaryFunc& ASummaryFunc);
    // Continues the merge's cache hash with this area's inputs.
    std::uint32_t MakeCacheHash(std::uint32_t AHash) const;

    void SaveToStream(TStream& S);
    // EReadError on a short or damaged record.
    void LoadFromStream(TStream& S);

private:
    friend class TOrv3DMergeGrdMesh;
    TOrv3DMergeGrdMesh* FOwner;
    TOrvODNnorimenRefData FCpFile;
    TOrv3DAreaInputType FAreaInputType = aitRefCP;
    TMakePolyline FPoly;
    double FNrHeight = 7.0, FNrSlope = 1.5, FKdnWidth = 1.5, FKdnSlope = 0;
    std::array<double, 2> FArea{}, FVolume{};
    std::unique_ptr<TAoMGNorimen> FGrdPolyInnerTin;
    std::unique_ptr<TAoMGNorimen> FGrdPolyOuterTin;
    TaoVertexListList FGrdTinList{false};
};

// The areas of a plan and the ground mesh they are merged into.
class TOrv3DMergeGrdMesh {
public:
    static constexpr std::int32_t kVersion = 70;
    static constexpr std::int32_t kGrdDataType = 16384;

    TOrv3DMergeGrdMesh();
    virtual ~TOrv3DMergeGrdMesh();
    TOrv3DMergeGrdMesh(const TOrv3DMergeGrdMesh&) = delete;
    TOrv3DMergeGrdMesh& operator=(const TOrv3DMergeGrdMesh&) = delete;

    TOrvODNnorimenRefData& GrdFile() noexcept { return FGrdFile; }
    std::string GrdFileName() const { return FGrdFile.FileName(); }
    void SetGrdFileName(const std::string& v) { FGrdFile.SetFileName(v); }
    bool IsUsedCached() const noexcept { return FIsUsedCached; }
    void SetIsUsedCached(bool v) noexcept { FIsUsedCached = v; }
    double TinDivLen() const noexcept { return FTinDivLen; }
    void SetTinDivLen(double v) noexcept { FTinDivLen = v; }
    double TinMgnLen() const noexcept;
    double TinIdwFact() const noexcept { return 2.0; }
    int TinRoundKeta() const noexcept { return 0; }
    bool IsMergeGrdMesh() const noexcept { return FIsMergeGrdMesh; }
    // The current merged mesh came from the cache.
    bool UsedCabFile() const noexcept { return FUsedCabFile; }
    TDwaDelaunayList& MergeGrdMesh() noexcept { return *FMergeGrdMeshList; }

    int Count() const noexcept { return static_cast<int>(FPolyList.size()); }
    TOrv3DMGAreaData& Items(int idx) const;
    void ClearPoly() { FPolyList.clear(); }
    int AddPoly();
    // A new area named "任意領域（〇〇〇n）" after its index n.
    int AddData();
    void DeletePoly(int idx);
    void Assign(const TOrv3DMergeGrdMesh& ASource);
    void AssignInput(TOrv3DMergeGrdMesh& ASrc);

    // Builds the merged mesh, or reads it from the cache; 0 on failure,
    // else the cache hash of the inputs.
    std::uint32_t MakeMergeGrdMesh(const TGrdLoadFromFileMethod& ALoadGrdProc);
    // Writes a newly built merge to the cache, then drops it.
    void ClearMergeGrdMesh();
    void CalcVolume(TDwaDelaunayList& AGrdList, const TCMVolumeSummaryFunc& ASummaryFunc = {});
    // Appends the planned-surface and slope data of every valid area; true
    // when there is an area at all.
    bool MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList) const;
    std::uint32_t CalcCacheHash() const;
    // The cache file of a hash (empty when the cache folder is not usable).
    static std::string CacheFileName(std::uint32_t AHash);

    void SaveToStream(TStream& S);
    // Read into fresh areas swapped in on success; a newer version gives no
    // areas. EReadError on a short or damaged record (areas unchanged).
    void LoadFromStream(TStream& S);

private:
    bool MakeDmyGrdTin(const TGrdLoadFromFileMethod& ALoadGrdProc);
    bool MergeDmyGrdMesh(const TGrdLoadFromFileMethod& ALoadGrdProc);
    bool ReadCacheFile();
    bool WriteCacheFile();

    TOrvODNnorimenRefData FGrdFile;
    std::vector<std::unique_ptr<TOrv3DMGAreaData>> FPolyList;
    bool FIsUsedCached = true;
    double FTinDivLen = 5.0;
    bool FUsedCabFile = false;
    std::unique_ptr<TDwaDelaunayList> FMergeGrdMeshList;
    bool FIsMergeGrdMesh = false;
};

} // namespace kel
