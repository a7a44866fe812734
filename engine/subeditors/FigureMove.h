#pragma once
// The figure-move tool (42): figures (drawings or tables placed on the
// paper, each a block or a family of blocks) dragged on the paper by whole
// multiples of the window's move pitch, or placed by a typed reference
// position. Each figure's move modes restrict it to the horizontal or
// vertical direction; figures without modes of their own take the
// process-wide default (brelSetMoveFigMode).
//
// TFigMoveList is the tool window's content without widgets: the target
// list ("任意図表", "全図表同時", then the figures as a tree of families),
// the blocks the tool may pick and the reference position; the Qt window
// shows it.
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/editwin/DwaTool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

inline constexpr int32_t kToolMoveFig = 42;
// The move modes as one byte: bits of mmVert, mmHorz, mmVertBottom.
inline constexpr uint8_t kMoveVert = 1u << mmVert, kMoveHorz = 1u << mmHorz,
                         kMoveVertBottom = 1u << mmVertBottom;

uint8_t DefaultMoveFigModes() noexcept;
void SetDefaultMoveFigModes(uint8_t modes) noexcept;

class TFigTree;

class TFigNode {
public:
    TFigNode(TFigTree* owner, TFigNode* parent, TFigInfo* info, uint8_t modes);
    TFigNode* AddChild(TFigInfo* info, uint8_t modes);
    void Clear() { FChild.clear(); }
    TFigNode* GetChild(int32_t i) const { return FChild.at(size_t(i)).get(); }
    int32_t Count() const noexcept { return int32_t(FChild.size()); }
    bool IsChild() const noexcept;
    TFigNode* SearchNode(int32_t blockNo);
    // The node's block number, then its descendants' in child order.
    void CollectBlockNumbers(std::vector<int32_t>& list) const;
    TFigNode* Parent() const noexcept { return FParentNode; }
    TFigInfo* FigInfo() const noexcept { return FFigInfo; }
    uint8_t MoveModes() const noexcept { return FMoveModes; }
    int32_t Index() const noexcept { return FIndex; }

private:
    TFigTree* FOwnerTree;
    TFigNode* FParentNode;
    int32_t FIndex = 0;
    std::vector<std::unique_ptr<TFigNode>> FChild;
    TFigInfo* FFigInfo;
    uint8_t FMoveModes;
};

class TFigTree {
public:
    TFigTree() : FRoot(this, nullptr, nullptr, 0) {}
    TFigNode* Add(TFigInfo* info, uint8_t modes) { return FRoot.AddChild(info, modes); }
    void Clear() { FRoot.Clear(); }
    TFigNode* GetChild(int32_t i) const { return FRoot.GetChild(i); }
    int32_t Count() const noexcept { return FRoot.Count(); }
    TFigNode* SearchNode(int32_t blockNo) { return FRoot.SearchNode(blockNo); }
    TFigNode* Root() noexcept { return &FRoot; }

private:
    TFigNode FRoot;
};

// One entry of the target list: its text and its node (the two fixed
// entries carry the first top-level node).
struct TFigMoveEntry {
    std::string Text;
    TFigNode* Node = nullptr;
};

class TFigMoveList {
public:
    static constexpr int32_t kAnyFigure = 0, kAllFigures = 1;

    // Fills the list from the window's figure information; the previous
    // selection index is kept when it still exists.
    void InitMoveFig(TMoveFigInfo* info, TPlotCtl* plot, bool veld4FlagEdit);
    // The selected entry sets the blocks the tool may pick and the node
    // being edited.
    void MoveGrpChange(int32_t index);
    int32_t ItemIndex() const noexcept { return FItemIndex; }
    const std::vector<TFigMoveEntry>& Entries() const noexcept { return FEntries; }
    bool Enabled() const noexcept { return FEnabled; }
    const std::vector<int32_t>& HitBlockList() const noexcept { return FHitBlockList; }
    int32_t FigMin() const noexcept { return nFigMin; }
    int32_t FigMax() const noexcept { return nFigMax; }
    TFigNode* EditNode() const noexcept { return FEditNode; }
    void SetEditNode(TFigNode* n) noexcept { FEditNode = n; }
    TFigTree& Tree() noexcept { return FFigTree; }
    // The reference position of the edited figure (millimetres): its
    // placement, the bottom edge under mmVertBottom; 0, 0 without one.
    void Reference(double& x, double& y) const;
    // The target blocks of a drag: the picked block's family or the block
    // alone (by Ctrl against its single-move mark), the listed figure's
    // family, or every figure.
    std::vector<int32_t> TargetBlocks(TPlotCtl* plot, int32_t pickedBlock, uint32_t shift) const;
    // The blocks a typed reference position moves.
    std::vector<int32_t> TypedTargets() const;
    // The move modes of the node of a block (the default when it has none).
    uint8_t ModesOf(int32_t blockNo);

private:
    TMoveFigInfo* FInfo = nullptr;
    TFigTree FFigTree;
    std::vector<TFigMoveEntry> FEntries;
    int32_t FItemIndex = -1;
    bool FEnabled = false;
    std::vector<int32_t> FHitBlockList;
    int32_t nFigMin = 100, nFigMax = 4999;
    TFigNode* FEditNode = nullptr;
};

// The tool's window as the tool drives it: it shows the list and the
// reference position; a changed entry calls OnModeChange, a typed position
// OnTypedPosition, its close box OnClose.
class IFigMoveForm {
public:
    virtual ~IFigMoveForm() = default;
    // The list and the reference position shown again.
    virtual void Refresh() = 0;
    virtual void ShowReference() = 0;
    std::function<void()> OnModeChange;
    std::function<void(double x, double y)> OnTypedPosition;
    std::function<void()> OnClose;
};
using TFigMoveFormMaker = std::function<std::unique_ptr<IFigMoveForm>(IBrelInterface*, TFigMoveList&)>;
TFigMoveFormMaker& FigMoveFormMaker();

// A paper distance cut to whole multiples of the pitch (toward zero).
double PitchCut(double d, int32_t pitch) noexcept;

// Moves the blocks on the paper by (dx, dy) with each block's modes; the
// drawing's rectangles are recomputed when one moved. True when any moved.
bool MoveFigureBlocks(IBrelInterface* w, const std::vector<int32_t>& blocks, double dx, double dy,
                      TFigMoveList& list, bool useModes);

// Registers the figure-move tool; a second call does nothing.
void RegisterFigureMoveTool();

} // namespace kel

extern "C" {
// Stores the low byte as the default move modes and answers it.
KEL_EXPORT std::int32_t brelSetMoveFigMode(std::int32_t mode);
}
