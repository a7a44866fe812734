#pragma once
// A balanced k-d tree of one, two or three axes over points read by index
// through a callback: nearest, k-nearest and radius queries. The tree is
// built one level at a time; the ranges of a level are sorted in parallel.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/drawing/BrelPoint.h"
#include "platform/sys/ThreadPool.h"

namespace kel {

// The point source: the address of point AIdx (0 .. count - 1); the caller
// keeps the points alive and unchanged while the tree is built.
using TDwaGetPoints = std::function<const TPointX*(int AIdx)>;

class TDwaKDTree {
public:
#pragma pack(push, 1)
    struct TResult {
        int32_t Idx;
        double Dist;
    };
#pragma pack(pop)
    using TResults = std::vector<TResult>;

    class TDwaKdNode {
    public:
        int Idx() const { return FIdx; }
        int Axis() const { return FAxis; }
        // Child 0 (low side) or 1 (high side); null when absent.
        const TDwaKdNode* GetNext(int ASide) const;
        // The split point's coordinates as the tree copied them.
        const double* Coord() const { return FCoord; }

    private:
        friend class TDwaKDTree;
        double FCoord[3] = {0, 0, 0};
        int32_t FIdx = -1;
        // Children as offsets from this node in the tree's node store; 0
        // when absent.
        int32_t FNext[2] = {0, 0};
        int32_t FAxis = -1;
    };

    struct TIndices {
        int32_t OrgIdx = 0;
        int32_t SortIdx[3] = {0, 0, 0};
    };

    // Pairs ordered by distance, then by index; K <= 0 is unbounded.
    class TKnnQueue {
    public:
        explicit TKnnQueue(int AK) : FK(AK) {}
        void Push(double ADist, int AIdx);
        int K() const { return FK; }
        int Count() const { return static_cast<int>(FList.size()); }
        const std::pair<double, int>& Last() const { return FList.back(); }
        const std::pair<double, int>& GetItems(int AIdx) const { return FList.at(static_cast<size_t>(AIdx)); }

    private:
        std::vector<std::pair<double, int>> FList;
        int FK;
    };

    // APool null: the current pool of the calling thread.
    explicit TDwaKDTree(int AAxisCount, TThreadPool* APool = nullptr);

    void Build(int ACount, const TDwaGetPoints& AGetPoints);
    // Asks a running build to stop; any thread may call it.
    void CancelBuild() {
        FCancelBuild.exchange(true);
    }
    void Clear();
    const TDwaKdNode* Root() const {
        return FRoot < 0 ? nullptr : &FNodes[static_cast<size_t>(FRoot)];
    }
    int AxisCount() const {
        return FAxisCount;
    }
    int NodeCount() const {
        return static_cast<int>(FNodes.size());
    }

    void NnSearch(const TPointX& AQuery, TResults& ARes) const;
    void KnnSearch(const TPointX& AQuery, int k, TResults& ARes) const;
    void RadiusSearch(const TPointX& AQuery, double ARadius, TResults& ARes) const;

    // Checks the split order of every node with two children on the node's
    // own axis; raises EKelError "構造NG" when it is broken.
    void Validate() const;
    // Diagnostics: moves node ANode's copied coordinate on AAxis.
    void TestSetCoord(int ANode, int AAxis, double AValue) {
        FNodes.at(static_cast<size_t>(ANode)).FCoord[AAxis] = AValue;
    }

private:
    double Distance(const double* q, const double* p) const;
    void Relayout();
    double Coord(int APoint, int AAxis) const {
        return FCoords[static_cast<size_t>(APoint) * 3 + static_cast<size_t>(AAxis)];
    }
    void SortAndUpdateIdx(int ALeft, int ARight, int AAxis, bool AParallel);
    void SelectBySortIdx(int ALeft, int AMid, int ARight, int AAxis);
    // Walks on squared distances (the same order and pruning as distances).
    template <int AX> void NnRec(int ANode, const double* q, double& ABest2, int& ABestIdx) const;
    template <int AX> void KnnRec(int ANode, const double* q, TKnnQueue& AQueue) const;
    void AllRec(int ANode, const double* q, std::vector<std::pair<double, int>>& AOut, double& AFar) const;
    void RadiusRec(int ANode, const double* q, double ARadius,
                   std::vector<std::pair<double, int>>& AOut) const;

    std::vector<TDwaKdNode> FNodes;
    int32_t FRoot = -1;
    std::vector<TIndices> FIndices;
    std::vector<double> FCoords; // copy of the points while building
    int FAxisCount;
    TThreadPool* FPool;
    std::atomic<bool> FCancelBuild{false};
};

} // namespace kel
