// The plotting context: its defaults, the process-wide settings and the
// number helpers every unit uses.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

#include <cstring>
#include <limits>

namespace kel::mgr {

// Constant-initialised: ready before any code of the process runs.
constinit TGlobals gGlobals;

double NormalizeRad(double a) noexcept {
    if (!std::isfinite(a))
        return 0.0;
    if (a >= 0.0 && a < kTwoPi)
        return a;
    double r = std::fmod(a, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

void DirectionDistance(double x1, double y1, double x2, double y2, double& dir, double& dist) noexcept {
    const double dx = x2 - x1, dy = y2 - y1;
    dist = std::hypot(dx, dy);
    if (dist == 0.0 || !std::isfinite(dist)) {
        dir = 0.0;
        return;
    }
    dir = std::atan2(dy, dx);
    if (dir < 0)
        dir += kTwoPi;
}

void SetDefaultTextStyle(TMgrCtrl* c) noexcept {
    // "ＭＳ ゴシック" in code page 932.
    static const unsigned char kGothic[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53,
                                            0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
    std::memset(c->szFontName, 0, sizeof(c->szFontName));
    std::memcpy(c->szFontName, kGothic, sizeof(kGothic));
    c->dFontHeight = 0;
    c->dFontPitch = 0;
    c->nStrBase = 12;
    c->nStrHeightMode = 0;
    c->dArrowWidth = 0;
    c->nArrowSeta = 0;
    c->nArrowVisible[0] = 0;
    c->nArrowVisible[1] = 0;
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" std::int32_t mgrInit(TMgrCtrl* ctl, HMGRDC dc) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        std::memset(static_cast<void*>(ctl), 0, sizeof(TMgrCtrl));
        ctl->vphDC = dc;
        ctl->lScale = 1000;
        ctl->nModeFlag = 0;
        ctl->dvvFact[0] = ctl->dvvFact[1] = 1.0;
        ctl->Zoom = 1.0;
        ctl->dvvAngle = 0;
        ctl->dAngleSin = 0;
        ctl->dAngleCos = 1;
        mgrSetPen(ctl, 1, 0);
        mgrSetTextColor(ctl, 0);
        mgrSetBkColor(ctl, 0xFFFFFF);
        mgrLineStyle(ctl, 0, 0, 0, 0);
        mgrSetAxis(ctl, 0);
        SetDefaultTextStyle(ctl);
        UpdateTextDirection(ctl);
        return -1;
    });
}
