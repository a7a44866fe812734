#pragma once
// Device regions of a drawing's blocks: the drawing's frame region, each
// block's own clip region and the region it is drawn in, with the clip
// regions of higher blocks cut out of lower ones.
//
// Every region field holds its own reference: a block drawn in the whole
// frame shares the frame region with one more reference, so freeing releases
// each field once and a shared region goes when its last holder does.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace kel {

// The largest region extent in device units.
inline constexpr int32_t kRegionLimit = 1 << 26;

// Releases the frame region and every block's regions; all fields null.
void FreePlotCtlRegions(TPlotCtl* p) noexcept;
// The block's device clip rectangle, own region and drawing region.
void MakeBlockClipRegions(TMgrCtrl* ctl, TPlotCtl* p, TBlock* b);
// Calls cut(lower, higher) for every visible block and every block on a
// higher clipping level (level 2: cutting moving blocks, 1: other cutting
// blocks, 0: the rest); blocks on one level never cut each other.
void ClipOutBlocks(TPlotCtl* p, const std::function<void(TBlock& lower, TBlock& higher)>& cut);

// Holds a drawing's regions while they are taken out of it (for metafile
// output); the references pass to the backup and back.
class TBackupRgnClass {
public:
    TBackupRgnClass() = default;
    TBackupRgnClass(const TBackupRgnClass&) = delete;
    TBackupRgnClass& operator=(const TBackupRgnClass&) = delete;
    ~TBackupRgnClass();
    // Moves the block's two regions into the backup (fields null).
    void DisableRgn(TBlock* b);
    // Puts back what is stored for the block (null when nothing is).
    void EnableRgn(TBlock* b);

    gdi::TGdiRegion* FRgn = nullptr;

private:
    std::unordered_map<TBlock*, std::pair<gdi::TGdiRegion*, gdi::TGdiRegion*>> FSaved;
};
TBackupRgnClass* BackupPlotCtlRegions(TPlotCtl* p);
// Frees the drawing's present regions, puts the saved ones back and frees
// the backup.
void RestorePlotCtlRegions(TPlotCtl* p, TBackupRgnClass* backup);

} // namespace kel

extern "C" {

// Rebuilds every region of the drawing for the context's device; rect (may
// be null) is the frame in device units, else the device's clip region, else
// (0, 0, L, L). False for a null context or drawing.
KEL_EXPORT bool brelCalcClipRect(kel::TMgrCtrl* ctl, kel::TPlotCtl* p, const kel::gdi::TGdiRect* rect);

} // extern "C"
