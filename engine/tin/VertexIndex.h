#pragma once
// Building blocks of triangulation: the X-keyed vertex index that merges
// points closer than the vertex tolerance, the ordered answer list of
// polyline draping, and the circumcircle of a cached triangle.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/base/AVLTree.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/tin/HalfEdge.h"
#include "platform/sys/LargeBlock.h"

namespace kel {

// Vertices keyed by their X; a node holds the vertices of one exact X.
// The index never frees its vertices: they belong to the list they are
// handed to.
//
// The tree is built only when a merge needs its order: each vertex is also
// kept in a plan square (four tolerances a side, from the tolerance when the
// first vertex came), and while at most one vertex within the tolerance can
// match a new one the squares give the answer the tree's search would give,
// so the new vertex only joins a list. When two or more could match (the
// first in the tree's search order wins), or a vertex or the tolerance does
// not suit the squares, the listed vertices go into the tree in the order
// they came, which makes the very tree that adding them one by one makes,
// and the tree answers from then on. Vertices keep their plan position
// while they are indexed (the tree keys them by the X they came with).
class TVertexAVLTree : private TAVLTree {
public:
    TVertexAVLTree() { SetDoubleKeys(true); }
    ~TVertexAVLTree() override;

    bool IsMultiValue() const override { return true; }
    // A vertex of the node matching the probe vertex (the value): Y and Z
    // within the tolerance in 3D mode, Y strictly within it in plan mode.
    bool FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const override;
    int32_t Compare(void* id1, void* id2) const override;
    void Clear() override;

    // AVertex is the vertex standing for (x, y, z): a match within the
    // calling thread's tolerance (false) or a new vertex (true).
    bool AddVertex(double x, double y, double z, TVertexItem*& AVertex);
    // As AddVertex for each point in turn: ANew receives the new vertices in
    // the order they were made, ALast the vertex standing for the last
    // point (null for none). Into an empty index, points with no other
    // within the tolerance in plan (found by a sort into plan squares) are
    // new vertices without a search; the others go through an index of
    // their own in their order, which matches them as this one would (a
    // point can only match one near it); the squares of this index are
    // made when a later vertex needs them.
    void AddVertices(const TPointX* P, size_t n, std::vector<TVertexItem*>& ANew, TVertexItem*& ALast);
    // With FKeepEdge 1: the first call sets Z and Attr 1, later ones keep
    // the larger Z.
    void UpdateKeepZ(TVertexItem* AVertex, double AZ) const;
    // AList (emptied) receives every vertex in X order, within one X by Y,
    // marked sorted, Attr = index; AX and AY, when given, the vertices'
    // plan coordinates in that order (read as each vertex is listed).
    void MakeVertexListFromTree(TVertexList& AList, std::vector<double>* AX = nullptr,
                                std::vector<double>* AY = nullptr) const;
    int ItemCount() const { return FItemCount; }
    // Whether the vertices are in the tree yet (see above).
    bool TreeBuilt() const { return FTreeMode; }

    uint8_t FKeepEdge = 0;

private:
    struct TListed {
        double X; // the X it came with, its key in the tree
        TVertexItem* V;
        int32_t Next; // the one listed before it in its square, -1 none
    };
    struct TSquare {
        int64_t X, Y;
        int32_t Head; // the last listed vertex of the square; -1: a free slot
    };
    // The square of a point and its entry (null: none yet), when Known.
    struct TOwnSquare {
        bool Known = false;
        int64_t X = 0, Y = 0;
        const int32_t* Head = nullptr;
    };
    static bool Matches(const TVertexItem& AProbe, const TVertexItem& AVertex, double ATol);
    // 0 or 1: the vertices that can match (the one in AVertex); 2: two or
    // more, or the squares cannot tell. AOwn: the point's own square, known
    // whenever the squares tell.
    int ListedMatch(double x, double y, double tol, TVertexItem*& AVertex, TOwnSquare& AOwn) const;
    bool SquareOf(double x, double y, int64_t& sx, int64_t& sy) const;
    // A new entry for a square that has none.
    int32_t* NewSquare(int64_t sx, int64_t sy);
    const int32_t* FindSquare(int64_t sx, int64_t sy) const;
    void BuildTree();
    // The squares of the listed vertices, in the order they came.
    void BuildSquares();

    // In the kept large blocks, as the sort's keys (RadixSort.h).
    largeblock::TBlockVector<TListed> FListed;
    std::vector<TSquare> FSquares; // open addressing
    size_t FSquareCount = 0;
    double FSquareSide = 0;
    bool FTreeMode = false;
    bool FSquaresPending = false; // listed vertices not yet in their squares

    TVertexItem FTempVertex;
    std::vector<TAVLTreeNode*> FTempList;
    std::deque<double> FKeys; // key storage, one per node
    int FItemCount = 0;
};

// A point along a polyline with its sort key and whether its height was
// found on the TIN.
struct TAnsItem {
    int Idx = 0;
    double len = 0;
    TPointX Pnt;
    bool Flg = false;
};

class TAnsList {
public:
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    TAnsItem& GetItems(int idx) { return FList.at(static_cast<size_t>(idx)); }
    const TAnsItem& GetItems(int idx) const { return FList.at(static_cast<size_t>(idx)); }
    void Add(double ALen, const TPointX& APnt, bool AFlg);
    // By len; keys closer than 1e-6 keep the order in which they were added.
    void Sort();
    // Heights for the run stIdx..edIdx of items not found: interpolated
    // along the plan path between the found items around it, or copied from
    // the one found neighbour at an end of the list.
    void AdjustHeight(int stIdx, int edIdx);

private:
    std::vector<TAnsItem> FList;
};

// A triangle of the sweep with its circumcircle.
struct TCircleTri {
    int32_t v[3] = {0, 0, 0};
    double cx = 0, cy = 0, r = 0;
    double rOut2 = 0, rIn2 = 0; // (r + tol)^2, max(r - tol, 0)^2
    bool Computed = false;
    // Fills the circle from the vertices; three corners of one constant Y
    // clear the record and give radius -1.
    void CalcCircumcircle(const TVertexList& AList);
};

} // namespace kel
