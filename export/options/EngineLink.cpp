#include "export/options/EngineLink.h"

#include "engine/drawing/BrelBuild.h"

namespace kel {

namespace {
TEngineLink gLink;
bool gAdjustFontSize = false;
bool gCapHeightMode = false;
} // namespace

void SetEngineLink(const TEngineLink& link) noexcept {
    gLink = link;
}

const TEngineLink& EngineLink() noexcept {
    return gLink;
}

void EngineSetAdjustFontSize(bool on) noexcept {
    if (gLink.SetAdjustFontSize)
        gLink.SetAdjustFontSize(on);
    else
        gAdjustFontSize = on;
}

bool EngineGetAdjustFontSize() noexcept {
    return gLink.GetAdjustFontSize ? gLink.GetAdjustFontSize() : gAdjustFontSize;
}

void EngineSetCapHeightMode(bool on) noexcept {
    if (gLink.SetCapHeightMode)
        gLink.SetCapHeightMode(on);
    else
        gCapHeightMode = on;
}

bool EngineGetCapHeightMode() noexcept {
    return gLink.GetCapHeightMode ? gLink.GetCapHeightMode() : gCapHeightMode;
}

double EngineScreenMMPerPixel() noexcept {
    // 96 pixels per inch until the engine answers.
    return gLink.ScreenMMPerPixel ? gLink.ScreenMMPerPixel() : 25.4 / 96.0;
}

void EngineExpandSolidHatch(TPlotCtl* plot, TBlock* block) {
    if (gLink.ExpandSolidHatch)
        gLink.ExpandSolidHatch(plot, block);
}

void EngineFreePlotHeader(THeader* h) {
    if (gLink.FreePlotHeader)
        gLink.FreePlotHeader(h);
}

void EngineFreeExpandedBlock(TBlock& block) noexcept {
    for (THeader* h = block.lpTop; h;) {
        THeader* next = h->lpNext;
        EngineFreePlotHeader(h);
        void* mem = h;
        brelFreeMem(&mem);
        h = next;
    }
    block.lpTop = nullptr;
}

} // namespace kel
