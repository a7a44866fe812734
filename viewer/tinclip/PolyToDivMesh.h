#pragma once
// A closed 3D outline turned into a triangle mesh whose vertices lie on a
// square grid: the outline's vertices, the points where the grid lines cross
// it, and the grid points inside it with heights weighted from the outline
// crossings around them; and the outline's edges divided at the grid lines.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kel {

class TDwaDelaunay;
class TVertexAVLTree;

// Points under keys of X and Y rounded to Fketa decimals, each key
// collecting every point added there, keys in the order they were made.
class TDMDupChecker {
public:
    TDMDupChecker();
    ~TDMDupChecker();
    TDMDupChecker(const TDMDupChecker&) = delete;
    TDMDupChecker& operator=(const TDMDupChecker&) = delete;

    void Init(double AMgn, int AKeta);
    void Clear();
    TMakePolyline& AddPoint(const TPointX& APoint);
    // A point of the key within AMgn * sqrt(2) in plan.
    bool IsChkDup(const TPointX& APoint) const;
    // A point of the key with |dX| + |dY| + |dZ| <= AEps.
    bool IsIncludePnt(const TPointX& APoint, double AEps) const;
    int Count() const noexcept { return static_cast<int>(FLists.size()); }
    const TMakePolyline& Items(int i) const { return *FLists.at(static_cast<size_t>(i)); }
    int Keta() const noexcept { return Fketa; }

private:
    TPointX Key(const TPointX& p) const;
    const TMakePolyline* Find(const TPointX& p) const;
    int Fketa = 0;
    double FMgn = 0;
    std::vector<std::unique_ptr<TMakePolyline>> FLists;
    struct Hash {
        size_t operator()(const TPointX& p) const noexcept;
    };
    struct Eq {
        bool operator()(const TPointX& a, const TPointX& b) const noexcept;
    };
    std::unordered_map<TPointX, size_t, Hash, Eq> FIndex;
};

// Receives the three points of one triangle.
using TGetTinProc = std::function<void(const TPointX* APoints, int ACount)>;

class TDMPolyToDivMesh {
public:
    TDMPolyToDivMesh();
    ~TDMPolyToDivMesh();
    TDMPolyToDivMesh(const TDMPolyToDivMesh&) = delete;
    TDMPolyToDivMesh& operator=(const TDMPolyToDivMesh&) = delete;

    // A spacing that is not a positive finite number, a margin of 0 or not
    // finite, or an exponent that is not finite raises ERangeError.
    void InitParam(double ADivLen, double AMgnLen, double AidwFact);
    int RoundKeta() const noexcept { return FRoundKeta; }
    void SetRoundKeta(int AValue) noexcept { FRoundKeta = AValue; }
    double DivLen() const noexcept { return FDivLen; }
    double MgnLen() const noexcept { return FMgnLen; }
    int MgnKeta() const noexcept { return FMgnKeta; }
    TDMDupChecker& DupChecker() noexcept { return FDupChecker; }
    TDwaDelaunay& Mesh() noexcept { return *FMesh; }

    void MakeDmyPnt(const TMakePolyline& APoly);
    void MakeMesh(const TMakePolyline& APoly);
    void GetTinList(const TGetTinProc& AProc);
    void MakeDivPolyList(const TMakePolyline& APoly, TPolylineList& APolyList);

    // Grid: start point, counts of intervals. A grid over 10^8 nodes raises
    // ERangeError.
    void GetDivRange(const TMakePolyline& APoly, TPointX& AStart, int& nx, int& ny) const;
    double GetIdwHeight(const TPointX& P, const TPointX* APoints) const;

private:
    void AddPolyPnts(const TMakePolyline& APoly);
    void AddCrossPnts(const TMakePolyline& APoly, double x, double y, double angle);
    void AddInnerPnt(const TMakePolyline& APoly, double x, double y);
    bool GetInnerCross(const TMakePolyline& APoly, double x, double y, double angle, TPointX& A,
                       TPointX& B) const;
    void AddGridCrossings(const TMakePolyline& APoly, const TPointX& AStart, int nx, int ny);

    double FDivLen = 2;
    double FMgnLen = 0.2;
    int FMgnKeta = 0;
    int FRoundKeta = 0;
    double FidwFact = 1;
    TDMDupChecker FDupChecker;
    std::unique_ptr<TDwaDelaunay> FMesh;
    std::unique_ptr<TVertexAVLTree> FVertexTree;
};

} // namespace kel
