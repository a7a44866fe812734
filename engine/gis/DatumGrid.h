#pragma once
// Transformations between the Tokyo datum, JGD2000 and JGD2011: the regional
// correction grid (Tokyo -> JGD2000) with bilinear interpolation on the
// third-level regional mesh and a three-parameter fallback, the
// post-earthquake correction grid (JGD2000 -> JGD2011), and the plane <->
// geographic conversions of the importers built on them. Angles in radians;
// results 0 done by the grid, 2 done by the three-parameter shift, -1 not
// done (the output is then the input).
#include "engine/gis/Geodesy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel {

enum TParMode : std::int32_t { pmTKY2JGD = 0, pmJGD2011 = 1 };

struct TMeshItem {
    std::int32_t MC = 0; // 8-digit third-level mesh code of the node (south-west corner)
    double dB1 = 0;      // latitude correction, arc seconds
    double dL1 = 0;      // longitude correction, arc seconds
};

// Third-level regional mesh of a position (JIS X 0410).
struct MeshCode {
    std::int32_t MC1 = 0, MC2 = 0, MC3 = 0, MC123 = 0;
    std::string MCs; // "%.4d-%.2d-%.2d"
    double ModLat = 0, ModLon = 0;
};
// B, L in degrees; false for positions outside 0..90 N, 100..200 E.
bool GetMeshCode(double Bdeg, double Ldeg, MeshCode& out);

class TMeshData {
public:
    TParMode FMode = pmTKY2JGD;
    std::string FileHeder;
    bool FSorted = false;

    void Clear();
    // A missing or unrecognised file, or one without the "MeshCode" line,
    // leaves the grid empty and answers false.
    bool LoadFromFile(const std::string& fileName);
    // The same over the file's bytes (Shift-JIS text; numbers locale-free).
    bool LoadFromText(std::string_view text);
    // The binary copy beside the file name, extension ".PAB" (safe saver).
    bool SaveToBinFile(const std::string& fileName) const;

    std::int32_t Search(std::int32_t stix, std::int32_t MC123) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(FList.size()); }
    const TMeshItem& Items(std::int32_t i) const { return FList.at(static_cast<std::size_t>(i)); }
    // Appends a node (the grid is unsorted until Sort).
    void Add(const TMeshItem& item);
    void Sort();

    // Corrections in arc seconds at (B, L) in radians; false when one of the
    // four corner nodes is missing (nothing written).
    bool Interpolate(double B, double L, double& dB, double& dL) const;

private:
    // A node's corrections in the direct index; a missing node holds a
    // marker NaN.
    struct TCell {
        double dB, dL;
    };
    // The corrections of the corner at third-level row R, column C counted
    // from the regional mesh origin (R = 80 lat1 + 10 lat2 + lat3), or null.
    const TCell* CornerAt(std::int32_t R, std::int32_t C) const;
    std::vector<TMeshItem> FList;
    std::vector<std::int32_t> FCodes; // the codes of a sorted grid, in order
    // Where each first-level mesh (code / 10000) starts in FCodes, in order.
    std::vector<std::pair<std::int32_t, std::int32_t>> FFirst;
    // A sorted grid's direct index: per first-level mesh (lat1 * 100 + lon1)
    // its block or -1, and per block the 80 x 80 third-level meshes' first
    // nodes' corrections (row-major from the south-west). Empty when a node
    // holds the marker itself.
    std::vector<std::int32_t> FBlockOf;
    std::vector<TCell> FCells;
};

// The shared grids, loaded once from the program's folder (or the folder
// named by KEL_DATUM_GRID_DIR) on first use and read-only afterwards.
const TMeshData& GetTky2JgdMesh();
const TMeshData& GetPatchJgdMesh();
// Replaces a shared grid (a host that keeps its grids elsewhere, tests);
// null makes it empty. A replaced grid stays allocated until the process
// ends, so conversions running meanwhile finish on the grid they took.
void SetMeshData(TParMode mode, std::shared_ptr<const TMeshData> grid);
// Receives the message of a grid that could not be loaded, once per load.
void SetDatumGridMessageHandler(std::function<void(const std::string&)> handler);

bool TokyoToJGD2000By3Param(double B, double L, double& B2, double& L2);
bool JGD2000ToTokyoBy3Param(double B, double L, double& B2, double& L2);
// Mode 0 grid with the three-parameter fallback, 1 grid only, other shift only.
std::int32_t TokyoToJGD2000(std::int32_t mode, double B, double L, double& B2, double& L2);
std::int32_t JGD2000ToTokyo(std::int32_t mode, double B, double L, double& B2, double& L2);
std::int32_t JGD2000ToJGD2011(double B, double L, double& B2, double& L2);
// Outside the grid's area the point passes through with -1.
std::int32_t JGD2011ToJGD2000(double B, double L, double& B2, double& L2);

void PlaneToJGD2000BL(std::int32_t datum, std::int32_t zone, const TXYBL& xy, TXYBL& bl);
void PlaneToJGD2000BLList(std::int32_t datum, std::int32_t zone, const TXYBLList& in, TXYBLList& out);
void PlaneToJGD2000BLLists(std::int32_t datum, std::int32_t zone, const TXYBLLists& in, TXYBLLists& out);
void BLToPlaneOfDatum(std::int32_t source, std::int32_t target, std::int32_t zone, const TXYBL& bl,
                      TXYBL& xy);
void BLToPlaneOfDatumList(std::int32_t source, std::int32_t target, std::int32_t zone, const TXYBLList& in,
                          TXYBLList& out);

} // namespace kel
