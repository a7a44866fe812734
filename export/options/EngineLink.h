#pragma once
// The engine's switches that the export library shares with the drawing
// engine: the font-size adjustment of text output and the cap-height mode
// (output switches 3 and 8), and the screen's millimetres per pixel. The
// engine holds them; the library reaches them through these cells, which
// the deliverable binds to the engine library's exports when it is loaded
// and a program linking both statically binds to the engine's functions.
// Unbound cells keep a value of their own, so the library also works alone.
// The expansion of a drawing's composite figures is the engine's too; unbound
// there is nothing to expand.
#include <cstdint>

namespace kel {

struct TPlotCtl;
struct TBlock;
struct THeader;

struct TEngineLink {
    void (*SetAdjustFontSize)(bool) = nullptr;
    bool (*GetAdjustFontSize)() = nullptr;
    void (*SetCapHeightMode)(bool) = nullptr;
    bool (*GetCapHeightMode)() = nullptr;
    double (*ScreenMMPerPixel)() = nullptr;
    void (*ExpandSolidHatch)(TPlotCtl*, TBlock*) = nullptr;
    void (*FreePlotHeader)(THeader*) = nullptr;
};

// Installs the cells (null entries fall back to the library's own value).
void SetEngineLink(const TEngineLink& link) noexcept;
const TEngineLink& EngineLink() noexcept;

void EngineSetAdjustFontSize(bool on) noexcept;
bool EngineGetAdjustFontSize() noexcept;
void EngineSetCapHeightMode(bool on) noexcept;
bool EngineGetCapHeightMode() noexcept;
double EngineScreenMMPerPixel() noexcept;
// The composite figures of a drawing expanded into a zeroed block (left
// zeroed without the engine); each figure freed with EngineFreePlotHeader
// and then its memory.
void EngineExpandSolidHatch(TPlotCtl* plot, TBlock* block);
void EngineFreePlotHeader(THeader* h);
// Frees every figure of a block EngineExpandSolidHatch filled.
void EngineFreeExpandedBlock(TBlock& block) noexcept;

} // namespace kel
