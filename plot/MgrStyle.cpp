// Pen width, colours and line styles of the context, and the working line
// pattern filled from them.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

namespace kel::mgr {

bool FillLinePattern(const TMgrCtrl* c, TLINEPTN& p, double& total) noexcept {
    total = 0;
    p.nCnt = c->nLinePtnCnt;
    p.nIdx = -1;
    p.dBlank = 0;
    if (p.nCnt <= 1)
        return false;
    if (p.nCnt > 10)
        p.nCnt = 10;
    bool visible = false, finite = true;
    for (int i = 0; i < p.nCnt; ++i) {
        // Magnitudes: a negative entry would walk backwards and never end.
        const double mm = std::fabs(c->nLineActLen[i]);
        p.dLen[i] = std::fabs(mm / c->dscFact[0]);
        if (!std::isfinite(p.dLen[i]))
            finite = false;
        total += p.dLen[i];
        if ((i & 1) && std::fabs(mm * c->dvvFact[0]) >= 1.0)
            visible = true;
    }
    // A pattern without length cannot be walked: it is drawn solid.
    if (!finite || !(total > 0) || !std::isfinite(total))
        visible = false;
    if (!visible)
        p.nCnt = 1;
    return visible;
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrSetPen(TMgrCtrl* ctl, std::int32_t width, std::uint32_t color) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || width < 0)
            return 0;
        ctl->nLineWidth = width;
        ctl->lColor = color;
        return -1;
    });
}

std::int32_t mgrSetColor(TMgrCtrl* ctl, std::uint32_t color) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->lColor = color;
        return -1;
    });
}

std::int32_t mgrSetTextColor(TMgrCtrl* ctl, std::uint32_t color) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->lTextColor = color;
        return -1;
    });
}

std::int32_t mgrSetBkColor(TMgrCtrl* ctl, std::uint32_t color) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ctl->lBkColor = color;
        return -1;
    });
}

std::int32_t mgrLineStyle(TMgrCtrl* ctl, std::int32_t kind, double len1, double len2, double len3) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        int count = 0;
        switch (PenStyleOfKind(kind)) {
        case gdi::PS_DASH:
        case gdi::PS_DOT:
            count = 2;
            break;
        case gdi::PS_DASHDOT:
            count = 4;
            break;
        case gdi::PS_DASHDOTDOT:
            count = 6;
            break;
        default:
            count = 0;
            break;
        }
        ctl->nLinePtnCnt = count;
        ctl->nLineType = static_cast<std::int32_t>(static_cast<std::uint32_t>(kind) & ~0xFFu);
        const double d1 = std::fabs(len1), d2 = std::fabs(len2), d3 = std::fabs(len3);
        const double v[6] = {d1, d2, d3, d2, d3, d2};
        for (int i = 0; i < 6; ++i)
            ctl->nLineActLen[i] = v[i];
        if (ctl->nLineActLen[0] == 0)
            ctl->nLinePtnCnt = 0;
        return -1;
    });
}

std::int32_t mgrSXFLineStyle(TMgrCtrl* ctl, std::int32_t kind, std::int32_t count, const double* lengths) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || count < 0 || count > 10)
            return 0;
        ctl->nLineActLen[0] = 0;
        ctl->nLineType = static_cast<std::int32_t>(static_cast<std::uint32_t>(kind) & ~0xFFu);
        if (!lengths) {
            ctl->nLinePtnCnt = 0;
            return -1;
        }
        ctl->nLinePtnCnt = count;
        // The lengths are kept as given. The pattern filler walks their
        // magnitudes and draws a pattern without a finite positive length solid,
        // so that every stored style can be walked to its end.
        for (int i = 0; i < count; ++i)
            ctl->nLineActLen[i] = lengths[i];
        if (ctl->nLineActLen[0] == 0)
            ctl->nLinePtnCnt = 0;
        return -1;
    });
}

} // extern "C"
