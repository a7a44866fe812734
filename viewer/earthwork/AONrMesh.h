#pragma once
// Slope meshes: the section of one side at one station rebuilt from the
// fixed slope lines (strip, curb line, tiers with their slope and berm
// points), in the cross-section plane and in world coordinates; the
// sections of consecutive stations of one group with the triangles, the
// outline and the triangulated mesh between them; and a list of such sets.
#include "core/records/TeskSyu.h"
#include "engine/drawing/MakePolyline.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TAONrFixLineList;
class TAOHogoWidth;
class TPolylineList;
class TAOMesh;
class TAOMakeMeshVertexClass;

// The tag of a mesh triangle or area: steep mark, tier number, direction
// and kind (0 strip, 1 slope face, 2 berm).
constexpr std::int32_t EncodeMeshTag(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t e) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(a) << 28) |
                                     (static_cast<std::uint32_t>(b) << 8) |
                                     (static_cast<std::uint32_t>(c) << 4) | static_cast<std::uint32_t>(e));
}
constexpr std::int32_t MeshTagNo(std::int32_t tag) {
    return (tag >> 8) & 0xFF;
}
constexpr std::int32_t MeshTagDir(std::int32_t tag) {
    return (tag >> 4) & 0xF;
}
constexpr std::int32_t MeshTagKind(std::int32_t tag) {
    return tag & 0xF;
}

class TAONrMeshLine {
public:
    bool IsNr() const noexcept { return FIsNr; }
    const TPointX& NrPnt1() const noexcept { return FNrPnt1; }
    const TPointX& NrPnt2() const noexcept { return FNrPnt2; }
    bool IsKdn() const noexcept { return FIsKdn; }
    const TPointX& KdnPnt1() const noexcept { return FKdnPnt1; }
    const TPointX& KdnPnt2() const noexcept { return FKdnPnt2; }
    std::int32_t NrDir() const noexcept { return FNrDir; }
    std::int32_t NrType() const noexcept { return FNrType; }

private:
    friend class TAONrMeshLineList;
    bool FIsNr = false;
    TPointX FNrPnt1{0, 0, 0}, FNrPnt2{0, 0, 0};
    bool FIsKdn = false;
    TPointX FKdnPnt1{0, 0, 0}, FKdnPnt2{0, 0, 0};
    std::int32_t FNrDir = 0;
    std::int32_t FNrType = 0;
};

class TAONrMeshLineList {
public:
    TAONrMeshLineList();
    ~TAONrMeshLineList();
    TAONrMeshLineList(const TAONrMeshLineList&) = delete;
    TAONrMeshLineList& operator=(const TAONrMeshLineList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    const TAONrMeshLine& GetItems(int idx) const { return *FList.at(static_cast<std::size_t>(idx)); }
    bool IsHogo() const noexcept { return FIsHogo; }
    const TPointX& Hogo1() const noexcept { return FHogo1; }
    const TPointX& Hogo2() const noexcept { return FHogo2; }
    bool IsRohai() const noexcept { return FIsRohai; }
    const TPointX& Rohai1() const noexcept { return FRohai1; }
    const TPointX& Rohai2() const noexcept { return FRohai2; }
    const TTeskXYD& DegXyd() const noexcept { return FDegXyd; }
    std::int32_t ASCType() const noexcept { return FASCType; }
    const TMakePolyline& ASCPoly() const noexcept { return FASCPoly; }
    bool IsHogoSub() const noexcept { return FIsHogoSub; }
    const TPointX& HogoSub1() const noexcept { return FHogoSub1; }
    const TPointX& HogoSub2() const noexcept { return FHogoSub2; }

    // No tiers (their objects kept for the next ones), flags off, no curb;
    // the points keep their values.
    void Clear();
    void MakeData(int lr, TAONrFixLineList& lpLineList, const TPointX& dFk, double dSlp, double dDir);
    void MakeDataMid(int lr, TAONrFixLineList& lpLine1, TAONrFixLineList& lpLine2, const TPointX& dFk,
                     double dSlp, double dDir, double dMid);
    void MakeDataXyz(int lr, TAONrFixLineList& lpLineList, const TPointX& dFk, double dSlp, double dDir,
                     const TTeskXYD& dXyd, bool ASlide);
    void MakeDataMidXyz(int lr, TAONrFixLineList& lpLine1, TAONrFixLineList& lpLine2, const TPointX& dFk,
                        double dSlp, double dDir, double dMid, const TTeskXYD& dXyd, bool ASlide);
    void CalcXyToXyz(int lr, const TTeskXYD& dXyd, bool ASlide);
    void MakeLine(TMakePolyline& lpPoly, bool IsEdge) const;
    // The same into a plain polyline emptied of its points only (its block
    // kept for the next line).
    void MakeLineInto(TMakePolyline& lpPoly, bool IsEdge) const;
    // The strip line and curb line of a station into lpHogo and lpAsc (each
    // may be nil), or interpolated at dMid between two fixed-line lists;
    // the section's own fields are not touched, nor is lpRohai.
    void CalcHogoLine(int lr, TAOHogoWidth& lpHogoWidth, const TPointX& dFk, double dSlp, double dDir,
                      TMakePolyline* lpHogo, TMakePolyline* lpAsc, TMakePolyline* lpRohai) const;
    void CalcHogoLineMid(int lr, TAONrFixLineList& lpLine1, TAONrFixLineList& lpLine2, const TPointX& dFk,
                         double dSlp, double dDir, double dMid, TMakePolyline* lpHogo, TMakePolyline* lpAsc,
                         TMakePolyline* lpRohai) const;
    void ReverseDegXyd();

private:
    TAONrMeshLine& NewTier();

    bool FIsHogo = false;
    TPointX FHogo1{0, 0, 0}, FHogo2{0, 0, 0};
    bool FIsRohai = false;
    TPointX FRohai1{0, 0, 0}, FRohai2{0, 0, 0};
    std::vector<std::unique_ptr<TAONrMeshLine>> FList;
    // Tiers given up by Clear, made anew by NewTier.
    std::vector<std::unique_ptr<TAONrMeshLine>> FSpare;
    TTeskXYD FDegXyd{};
    std::int32_t FASCType = -1;
    TMakePolyline FASCPoly;
    bool FIsHogoSub = false;
    TPointX FHogoSub1{0, 0, 0}, FHogoSub2{0, 0, 0};
};

class TAONrMeshs {
public:
    TAONrMeshs();
    ~TAONrMeshs();
    TAONrMeshs(const TAONrMeshs&) = delete;
    TAONrMeshs& operator=(const TAONrMeshs&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAONrMeshLineList& GetItems(int idx) const { return *FList.at(static_cast<std::size_t>(idx)); }
    TAOMesh* Mesh() const noexcept { return FMesh.get(); }
    double KSSThreshold() const noexcept { return FKSSThreshold; }
    void SetKSSThreshold(double v) noexcept { FKSSThreshold = v; }
    double MSSThreshold() const noexcept { return FMSSThreshold; }
    void SetMSSThreshold(double v) noexcept { FMSSThreshold = v; }
    std::int32_t Tag() const noexcept { return FTag; }
    void SetTag(std::int32_t v) noexcept { FTag = v; }

    void Clear();
    int Add();
    TAONrMeshLineList& last() const { return GetItems(Count() - 1); }
    bool MakeOutline(TMakePolyline* AOuter) const;
    bool MakeEdgeLine(TMakePolyline* AEdge) const;
    bool MakeTin(TPolylineList* ATin1, TPolylineList* ATin2, TPolylineList* ATin3, bool bAddCheck) const;
    bool MakeTin(TPolylineList* ATin, bool bAddCheck) const;
    // The constrained triangulation of the band with one area per strip,
    // tier face and berm band; false (an empty mesh) when the outline has
    // no area.
    bool Triangulate();

private:
    void MakeAreaEdges(TAOMakeMeshVertexClass& AVertex);
    std::vector<std::unique_ptr<TAONrMeshLineList>> FList;
    std::unique_ptr<TAOMesh> FMesh;
    double FKSSThreshold = 0, FMSSThreshold = 0;
    std::int32_t FTag = 0;
};

class TAONrMeshList {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAONrMeshs& GetItems(int idx) const { return *FList.at(static_cast<std::size_t>(idx)); }
    void Clear() { FList.clear(); }
    int Add();
    TAONrMeshs& last() const { return GetItems(Count() - 1); }
    bool MakeOutline(TPolylineList* AOuter) const;
    bool MakeTin(TPolylineList* ATin1, TPolylineList* ATin2, TPolylineList* ATin3, bool bAddCheck) const;
    bool MakeTin(TPolylineList* ATin, bool bAddCheck) const;

private:
    std::vector<std::unique_ptr<TAONrMeshs>> FList;
};

} // namespace kel
