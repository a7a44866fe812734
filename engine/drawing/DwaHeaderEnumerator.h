#pragma once
// The shared walker over every figure of a drawing, block by block,
// optionally only over figures a test accepts (by default the drawing's
// visibility test), and the records that hit tests, the figure-move dialog
// and the block operations pass around.
#include "engine/drawing/MoveFigMode.h"
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace kel {

using TDwaHeaderEnumeratorVisibilityProc = std::function<bool(TPlotCtl*, TBlock*, THeader*, void*)>;

class TDwaHeaderEnumerator {
public:
    // Set before Init; empty: the drawing's visibility test.
    TDwaHeaderEnumeratorVisibilityProc FVisibilityProc;

    // Positions on the first figure to report.
    void Init(TPlotCtl* plot, bool onlyVisible, void* data);
    void NextHeader();
    // The current figure, null when the walk is over.
    THeader* Header() const noexcept { return FHeader; }
    TBlock* Block() const noexcept { return FBlock; }

private:
    void Step();
    bool Accepted();
    void Advance();

    TPlotCtl* FPlotCtl = nullptr;
    TBlock* FBlock = nullptr;
    THeader* FHeader = nullptr;
    void* FData = nullptr;
    bool FEnumVisibility = false;
};

// One hit of a collecting hit test or an area selection: Cord -1 for a
// whole figure, a point index for one point of a point cloud, else the hit
// part (the request records are the rendering's).
struct THitTestRec {
    THeader* HitHead = nullptr;
    int32_t Cord = -1;
    friend bool operator==(const THitTestRec&, const THitTestRec&) = default;
};
using THitTestRecAry = std::vector<THitTestRec>;
using THitTestRecList = std::vector<THitTestRec>;

#pragma pack(push, 1)
struct TFigInfo {
    int32_t nNo;
    char szName[256];
    bool bVisible;
    double dMoveX, dMoveY, dMoveW, dMoveH;
    double dWidth, dHeight;
    int32_t ParentBlock;
    bool isEmpty;
};
#pragma pack(pop)
static_assert(sizeof(TFigInfo) == 314);
using TFigInfoArray = TFigInfo[];

// Block number to its figure-move entry.
class TFigInfoBucketList {
public:
    void Add(int32_t no, TFigInfo* info) { FMap[no] = info; }
    TFigInfo* Find(int32_t no) const;
    void Clear() { FMap.clear(); }
    size_t Count() const noexcept { return FMap.size(); }

private:
    std::unordered_map<int32_t, TFigInfo*> FMap;
};

#pragma pack(push, 1)
struct TMoveFigInfo {
    int32_t nVersion;
    int32_t nScale;
    double dAngle, dOrgX, dOrgY;
    int32_t nFigNum;
    TFigInfo* lpFigInfo;
    int32_t nZoom, nHorizPos, nVertiPos;
    bool bAutoScale;
    TFigInfoBucketList* FindList; // owned by the caller (FreeFindList)

    // Creates FindList when empty, clears it and adds entries 0..nFigNum-1.
    void MakeFindList();
    void FreeFindList() noexcept;
};
#pragma pack(pop)

struct TOperateParamRec {
    bool opMainParam = false;
    int32_t opBlkNo = 0;
};

} // namespace kel
