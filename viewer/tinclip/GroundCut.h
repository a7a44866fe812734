#pragma once
// Cutting triangles along a ground mesh into fill and cut faces. Every
// triangle is cut along the lines where it crosses the ground triangles;
// the faces take the side of the ground surface they lie on: pa_Mori faces
// lie below the ground (the ground is above them), pa_Kiri faces above it.
// The face attributes come from the triangle's vertices first, then by
// alternation across the cut lines, and where that is not consistent from
// the ground itself.
#include "core/base/Precision.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kel {

class TDwaDelaunay;

// Where a point lies against the ground: no ground under it; on the ground
// within the tolerance; the ground above it; the ground below it.
enum TPointAttr : uint8_t { pa_None, pa_Flat, pa_Mori, pa_Kiri };

class TCMFaceData;
using TCMFaceList_Refs = std::vector<TCMFaceData*>;

// The attribute of one vertex of a triangle.
struct TPointAttr_Rec {
    TPointAttr Attr = pa_None;
    double dz = 0;                          // ground height minus the vertex's height
    const TCMFaceList_Refs* Face = nullptr; // the faces touching the vertex
};

// One face of a cut triangle: its points, the faces sharing a point with it
// and its attribute.
class TCMFaceData : public TMakePolyline {
public:
    const TCMFaceList_Refs& Pairs() const noexcept { return FPairs; }
    TCMFaceList_Refs& PairsRef() noexcept { return FPairs; }
    TPointAttr Attr = pa_None;

    // The attribute suggested by the neighbours: a decided neighbour's, else
    // the opposite of what the undecided neighbours' neighbours suggest.
    TPointAttr GetNearAttr(const TCMFaceData* ASender) const;
    // The attribute by the ground's height at a sample point inside the
    // face; pa_None when the sample is outside it or nearer the ground than
    // AEpsFixHeight.
    TPointAttr ChkAttrOfGrd(const TPolylineList& AGrd, double AEpsFixHeight) const;

private:
    TPointAttr NearAttr(const TCMFaceData* ASender, std::vector<const TCMFaceData*>& APath) const;
    TCMFaceList_Refs FPairs;
};

// Rounded points to the faces through them, in the order keys were made.
class TCMDicFaceList {
public:
    int Fketa = 12;
    TPointX PointRound(const TPointX& p) const;
    void Clear();
    // The list of the key, made when missing.
    TCMFaceList_Refs& Get(const TPointX& AKey);
    const TCMFaceList_Refs* Find(const TPointX& AKey) const;
    int Count() const noexcept { return static_cast<int>(FLists.size()); }
    const TCMFaceList_Refs& Items(int i) const { return *FLists.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TCMFaceList_Refs>> FLists;
    struct Hash {
        size_t operator()(const TPointX& p) const noexcept;
    };
    struct Eq {
        bool operator()(const TPointX& a, const TPointX& b) const noexcept;
    };
    std::unordered_map<TPointX, size_t, Hash, Eq> FIndex;
};

// The faces of one cut triangle.
class TCMFaceList {
public:
    TCMFaceList() = default;
    TCMFaceList(const TCMFaceList&) = delete;
    TCMFaceList& operator=(const TCMFaceList&) = delete;

    void DoClear();
    // Cuts ATin along ACutLines, links the faces that share points and gives
    // them their attributes; AAttr holds one record per vertex of ATin.
    bool Calc(const TPolylineList& AGrd, const TMakePolyline& ATin, const TPolylineList& ACutLines,
              const std::vector<TPointAttr_Rec>& AAttr, int ATinKeta, const TPrecision& APrecision);

    int Count() const noexcept { return static_cast<int>(FFaces.size()); }
    TCMFaceData& Items(int i) const { return *FFaces.at(static_cast<size_t>(i)); }
    const TCMDicFaceList& Dic() const noexcept { return FDicFaceList; }

private:
    void SetFaceAttr(const TPolylineList& AGrd, const TMakePolyline& ATin,
                     const std::vector<TPointAttr_Rec>& AAttr);

    std::vector<std::unique_ptr<TCMFaceData>> FFaces;
    TCMDicFaceList FDicFaceList;
    int FTinKeta = 8;
};

// Fills AList (emptied first) with copies of the ground triangles near
// ARect, at least every one overlapping it.
using TAOBuketRectToListProc = std::function<void(const TRectX& ARect, TPolylineList& AList)>;

class TCMClipMeshTin {
public:
    TCMClipMeshTin();
    ~TCMClipMeshTin();
    TCMClipMeshTin(const TCMClipMeshTin&) = delete;
    TCMClipMeshTin& operator=(const TCMClipMeshTin&) = delete;

    // Triangles reaching beyond the ground are processed too.
    bool IncludeNone = false;
    int TinKeta = 8;
    int ConnectNearKeta = 3;
    double ConnectLength = 1e-12;
    double CalcEps = 1e-9;
    double CrossTinEps = 1e-13;
    int OnLineKeta() const noexcept { return FOnLineKeta; }
    void SetOnLineKeta(int AValue);
    const TPrecision& Precision() const noexcept { return FPrecision; }

    void Clear();
    // One ground query per triangle, or one for all triangles. The mesh's
    // face grid is read only: when the caller has opened a height batch
    // (BeginCalcHeight) several instances may cut against one mesh at once;
    // otherwise the call opens and closes one itself.
    void Calc(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList);
    void Calc2(TDwaDelaunay& AGrdMesh, const TPolylineList& ATinList);
    void CalcProc(const TAOBuketRectToListProc& ARectToListProc, const TPolylineList& ATinList);
    void CalcProc2(const TAOBuketRectToListProc& ARectToListProc, const TPolylineList& ATinList);
    // Divides one triangle against the ground triangles AGrdTin; true when
    // faces were made.
    bool CalcDivTin(const TPolylineList& AGrdTin, const TMakePolyline& ATin, bool IsInRect);

    // Cut faces for mk != 0, fill faces for mk 0.
    const std::vector<TMakePolyline*>& GetTinList(int mk) const { return mk != 0 ? FMoriTin : FKiriTin; }
    const TPolylineList& TinListMem() const noexcept { return FTinListMem; }
    const std::vector<TMakePolyline*>& MoriTin() const noexcept { return FMoriTin; }
    const std::vector<TMakePolyline*>& KiriTin() const noexcept { return FKiriTin; }

    // Vertex attribute against one ground triangle.
    static void SetPointAttr(TPointAttr_Rec& rec, const TPointX& P, const TPointX& G0, const TPointX& G1,
                             const TPointX& G2, double eps);
    // Against the first ground triangle holding P (GrdPointAttr skips those
    // whose rectangle misses P +- eps first).
    static void FindGrdPointAttr(TPointAttr_Rec& rec, const TPointX& P, const TPolylineList& AGrdTin,
                                 double eps);
    static void GrdPointAttr(TPointAttr_Rec& rec, const TPointX& P, const TPolylineList& AGrdTin, double eps);
    // Fills in vertices outside the ground from where their edges cross the
    // ground triangles; true when any changed.
    static bool ChkTinAttr(const TMakePolyline& ATin, const TPolylineList& AGrdTin, double AEps,
                           std::vector<TPointAttr_Rec>& AAttr);
    static void RoundPoints(TPolylineList& AList, int AKeta);

private:
    TPrecision FPrecision;
    int FOnLineKeta = 0;
    TPolylineList FTinListMem{true};
    std::vector<TMakePolyline*> FMoriTin;
    std::vector<TMakePolyline*> FKiriTin;
};

// The ground query of a mesh: copies of the triangles of its face grid
// cells that meet ARect. Reads the grid only.
void MeshRectToList(TDwaDelaunay& AMesh, const TRectX& ARect, TPolylineList& AList);

} // namespace kel
