#pragma once
// The layer dialog's logic without widgets: a working copy of the whole
// layer table (4096 records) that the dialog edits and writes back in one
// undo step, the name check of the make-layer form, and the undo item that
// keeps a layer deletion and the hiding of the layer's figures together.
#include "engine/editwin/DwaUndo.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TEditWindow;

// Layers 0, 1 and 4087..4095 are never deleted or edited by the dialog.
bool IsLayerDeletable(int32_t no) noexcept;
// Control characters, spaces (1..32) and the ideographic space trimmed at
// both ends.
std::string TrimLayerName(const std::string& utf8);
// The refusal of a new or edited name, empty when it is accepted: empty
// names, (with nameCheck) a name equal to a layer of the drawing ignoring
// letter case, and the twelve characters a layer name may not hold.
std::string CheckLayerName(const std::string& utf8, const TPlotCtl* plot, bool nameCheck);

class TLayerWorkCopy {
public:
    static constexpr int32_t kNoLayer = -2, kDeleted = -1;
    struct TEntry {
        std::string Name;
        int32_t No;
        bool Visible;
    };

    // The drawing's table copied; kNoLayer where it has no record.
    void Load(const TPlotCtl* plot);
    // The layers of the copy whose names contain filter (case-insensitive),
    // sorted by name.
    std::vector<TEntry> Entries(const std::string& filter = {}) const;
    const TSetLayer& Record(int32_t no) const { return FWork.at(size_t(no)); }
    void SetVisible(int32_t no, bool on);
    // The lowest position that never held a layer, -1 when none is left.
    int32_t FreePosition() const;
    // A new visible layer at FreePosition; its number, -1 when full.
    int32_t Create(const std::string& name, int32_t lineNo, int32_t colorNo);
    void Delete(int32_t no);
    void Edit(int32_t no, const std::string& name, int32_t lineNo, int32_t colorNo);
    bool Modified() const noexcept { return FModified; }
    void SetModified(bool on) noexcept { FModified = on; }
    // Writes the copy back into the window's drawing as one undo step; the
    // figures of layers deleted here are hidden in the same step. False when
    // nothing was to apply.
    bool Apply(TEditWindow& window);

private:
    std::vector<TSetLayer> FWork = std::vector<TSetLayer>(size_t(kLayerCount));
    bool FModified = false;
};

// A layer change together with the figures it deletes: one step for the
// undo history.
class TLayerDeleteUndo final : public TUndoItem {
public:
    explicit TLayerDeleteUndo(IBrelInterface* mIF);
    int32_t GetRedoCount() const override { return FLayers->RedoCount() + FFigures->RedoCount(); }
    int32_t GetUndoCount() const override { return FLayers->UndoCount() + FFigures->UndoCount(); }
    void Clear() override;
    // A layer record.
    void AddUndoHead(void* lpData, int32_t nIdx) override { FLayers->AddUndoHead(lpData, nIdx); }
    void AddFigureHead(THeader* h) { FFigures->AddUndoHead(static_cast<void*>(h), -1); }

protected:
    void DoUndo() override;
    void DoRedo() override;

private:
    std::unique_ptr<TLayerUndo> FLayers;
    std::unique_ptr<TDeleteUndo> FFigures;
};

} // namespace kel
