#pragma once
// The engine's draw origin, Plotan's clip rectangle and colour entries 7 and
// 8 (white on a black background, black otherwise) for one drawing pass of
// the edit window, put back on every way out.
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "platform/gdi/GdiObjects.h"
#include "plot/Plotan.h"

#include <cstdint>

namespace kel {

struct TDrawPassScope {
    int32_t OrgX = 0, OrgY = 0;
    gdi::TGdiRect Clip{};
    TDrawPassScope(int32_t orgX, int32_t orgY, const gdi::TGdiRect& clip, bool black) {
        brelGetDrawOrg(&OrgX, &OrgY);
        mgrGetClipRect(&Clip);
        const uint32_t c = black ? 0xFFFFFF : 0;
        brelSetColorTable(7, c);
        brelSetColorTable(8, c);
        brelSetDrawOrg(orgX, orgY);
        mgrSetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    ~TDrawPassScope() {
        brelSetDrawOrg(OrgX, OrgY);
        mgrSetClipRect(Clip.left, Clip.top, Clip.right, Clip.bottom);
        brelSetColorTable(7, 0);
        brelSetColorTable(8, 0);
    }
    TDrawPassScope(const TDrawPassScope&) = delete;
    TDrawPassScope& operator=(const TDrawPassScope&) = delete;
};

// Puts the engine's colour mode and colour back when a plot ends.
struct TColorModeRestore {
    int32_t Mode = 0;
    uint32_t Colour = 0;
    ~TColorModeRestore() { brelSetColorMode(Mode, Colour); }
};

} // namespace kel
