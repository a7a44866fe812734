#pragma once
// Process-wide drawing settings and the small exports every drawing-handling
// part consults: the drawing file version, the numbering of SXF
// composite-figure blocks, block visibility and state bits, whether a figure
// is shown or exists, the by-layer line style, the zoom limit, the drawing
// origin, and the height state of figures.
//
// The settings are plain process-wide values, set and read on the UI thread.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

// The figure's parent when bNotFree is set and a parent exists; the figure
// itself otherwise; null for null.
THeader* GetOwnerHeader(THeader* h) noexcept;
uint8_t GetSelectFlag(THeader* h, int32_t index);
// Null outside 0..4095; otherwise the slot (null, the reserved value or the
// record); a record with a negative number counts as null unless hidden
// records are wanted.
TSetLayer* GetLayerRec(const TPlotCtl* p, int32_t layer, bool withHidden) noexcept;
// A record (not null, not the reserved value) whose visible field is not 0.
bool LayerVisible(const TSetLayer* layer) noexcept;

// brelHeaderVisible over many figures of a drawing whose blocks and layers
// stay as they are meanwhile: the visibility of the block met last and of
// each layer is looked up once.
class TFigureVisibility {
public:
    explicit TFigureVisibility(TPlotCtl* plot);
    bool operator()(THeader* header) {
        THeader* h = header && header->bNotFree && header->lpParentHeader ? header->lpParentHeader : header;
        if (!h || !h->bPlot)
            return false;
        if (h->lpParent != FBlock || !FBlock)
            MeetBlock(h->lpParent);
        if (!FBlockShown)
            return false;
        if (h->nType == BREL_LINEDIM || h->nType == BREL_POLYLINE2)
            return true;
        if (h->nLayer >= 4096)
            return false; // no layer record
        int8_t& shown = FLayerShown[h->nLayer];
        if (shown < 0)
            shown = LayerShown(h->nLayer);
        return shown == 1;
    }

private:
    void MeetBlock(TBlock* b);
    int8_t LayerShown(int32_t layer) const;
    TPlotCtl* FPlot;
    TBlock* FBlock = nullptr;
    bool FBlockShown = false;
    int8_t FLayerShown[4096]; // -1 not looked up yet
};
void SetWmfNumberMode(bool on) noexcept;
bool WmfNumberMode() noexcept;
// 800 with the zoom limit on, otherwise 99999.
int32_t GetZoomLimitValue() noexcept;

// Height state: the mode is the low byte of the AllowZ word, 0 while bit 15
// (height to be calculated) is set.
uint16_t GetHeightMode(THeader* h, int32_t index);
uint16_t GetHeaderAllowZ(THeader* h);
// value >= 256 replaces the word (ORed with it); smaller values replace the
// low byte. Mirrors "mode is 2" into bit 2 of the SXF shape's HState.
void SetHeightMode(THeader* h, uint16_t value, int32_t index);
void SetHeaderAllowZ(THeader* h, uint16_t value);
// Only mask 0x8000: sets or clears bit 15 and mirrors it into shape bit 1.
void SetAllowZFlag(THeader* h, bool on, uint16_t mask, int32_t index);
bool IsHeightValid(THeader* h, double z);
bool HasSxfShape(const THeader* h) noexcept;
// False for null, for texts unless wanted, and for figures whose SXF shape
// is not usable (HState bit 0 clear).
bool IsHeaderUsable(THeader* h, bool withTexts) noexcept;
// False for null and figures on the layers 4091..4094.
bool IsNotTinLayerFigure(const THeader* h) noexcept;
double FracOfRatio(double a, double b) noexcept;
bool IsMultipleOf(double a, double b) noexcept;
bool IsPositiveMultiple(double a, double b) noexcept;

// The stored version number of a file version (0 0x10030, 1 0x20002, 2
// 0x30001), 0 for other values.
uint32_t DovVersionNumber(int32_t fileVer) noexcept;

} // namespace kel

extern "C" {

KEL_EXPORT void brelSetDOVFileVer(std::int32_t ver);
KEL_EXPORT std::int32_t brelGetDOVFileVer();
KEL_EXPORT std::int32_t MFIG_MASK();
KEL_EXPORT void brelSetMFigMask(std::int32_t mask);
// A mask of 0 or less counts as 1.
KEL_EXPORT std::int32_t MFigParentBlock(std::int32_t blockNo);
KEL_EXPORT std::int32_t MFigChildBlock(std::int32_t blockNo);
KEL_EXPORT bool brelIsMoveBlock(kel::TBlock* block);
KEL_EXPORT bool brelBlockVisible(kel::TPlotCtl* plot, kel::TBlock* block);
KEL_EXPORT void brelSetBlockVisible(kel::TPlotCtl* plot, kel::TBlock* block, bool visible);
KEL_EXPORT std::int32_t brelBlockSxfState(kel::TBlock* block);
KEL_EXPORT std::int32_t brelBlockClipState(kel::TBlock* block);
KEL_EXPORT bool brelHeaderVisible(kel::TPlotCtl* plot, kel::THeader* header);
KEL_EXPORT bool brelExistHeader(kel::TPlotCtl* plot, kel::THeader* header);
KEL_EXPORT kel::THeader* brelGetSubHeader(kel::THeader* header);
KEL_EXPORT kel::TSetLayer* brelGetLayer(kel::TPlotCtl* plot, std::int32_t layer);
KEL_EXPORT std::int32_t brelGetAttr(kel::TPlotCtl* plot, std::int32_t attr, kel::THeader* header);
KEL_EXPORT void brelSetZoomLimit(bool on);
KEL_EXPORT bool brelGetZoomLimit();
KEL_EXPORT void brelSetDrawOrg(std::int32_t x, std::int32_t y);
KEL_EXPORT void brelGetDrawOrg(std::int32_t* x, std::int32_t* y);

} // extern "C"
