#pragma once
// The shared walker over every figure of a drawing, block by block,
// optionally only over figures a test accepts (by default the drawing's
// visibility test), and the records that hit tests, the figure-move dialog
// and the block operations pass around.
#include "engine/drawing/PlotCtl.h"

#include <bitset>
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

// Hit tests.
struct THitTestRec {
    THeader* HitHead = nullptr;
    int32_t Cord = 0; // the hit part, such as a point index of a point cloud
};
using THitTestRecAry = std::vector<THitTestRec>;

enum TObjHitMode { hmVirtual = 0, hmRefHeight = 1 };
using TObjHitModes = std::bitset<2>;

struct THitTestEx {
    int32_t BlockNo = 0;
    TBlock* lpBlock = nullptr;
    THeader* lpHeader = nullptr;
    int32_t MinBlockNo = 0, MaxBlockNo = 0;
    int32_t nn = 0;
    int32_t nType[16] = {};
    TObjHitModes HitMode;
    std::function<bool(TBlock*)> CanHitProc;
    void* Data = nullptr;
};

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

enum TMoveFigMode { mmVert, mmHorz, mmVertBottom };
using TMoveFigModes = std::bitset<3>;

struct TOperateParamRec {
    bool opMainParam = false;
    int32_t opBlkNo = 0;
};

} // namespace kel
