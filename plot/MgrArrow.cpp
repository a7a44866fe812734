// Arrow lines and straight lines carrying a text label along them.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrDraw.h"

namespace kel::mgr {

namespace {

void ArrowLine(TMgrCtrl* c, double x1, double y1, double x2, double y2) {
    if (ExtentMode(c))
        mgrLimLine(c, x1, y1, x2, y2);
    else
        mgrLine(c, x1, y1, x2, y2);
    double s = x1 > x2 ? -1.0 : 1.0;
    double g = kPi / 2;
    if (x1 != x2)
        g = std::atan((y2 - y1) / (x2 - x1));
    else if (y1 > y2)
        s = -1.0;
    if (c->nArrowVisible[0])
        DrawArrowHead(c, x1, y1, s > 0 ? g + kPi : g);
    if (c->nArrowVisible[1])
        DrawArrowHead(c, x2, y2, s > 0 ? g : g + kPi);
}

template <class Ch>
std::int32_t LabelledLine(TMgrCtrl* c, double x1, double y1, double x2, double y2, std::int32_t position,
                          const Ch* label, bool arrows) {
    if (!c || position < 0 || position > 2)
        return 0;
    if (arrows)
        ArrowLine(c, x1, y1, x2, y2);
    else
        mgrLine(c, x1, y1, x2, y2);
    if (ExtentMode(c))
        return -1;
    double a;
    if (x1 != x2)
        a = std::atan((y2 - y1) / (x2 - x1));
    else
        a = y1 > y2 ? -kPi / 2 : kPi / 2;
    if (x1 > x2)
        a += kPi;
    const double savedAngle = c->dFontSeta;
    const std::int16_t savedBase = c->nStrBase;
    mgrPrintAngle(c, a);
    double x = x1, y = y1;
    if (position == 0) {
        c->nStrBase = 10;
    } else if (position == 1) {
        c->nStrBase = 20;
        x = (x1 + x2) / 2;
        y = (y1 + y2) / 2;
    } else {
        c->nStrBase = 30;
        x = x2;
        y = y2;
    }
    if constexpr (sizeof(Ch) == 1)
        mgrPrint(c, x, y, label);
    else
        mgrPrintW(c, x, y, label);
    mgrPrintAngle(c, savedAngle);
    c->nStrBase = savedBase;
    return -1;
}

} // namespace

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

std::int32_t mgrArrowSize(TMgrCtrl* ctl, double length, std::int32_t angle, std::int32_t atStart,
                          std::int32_t atEnd) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl || angle < 0 || !(length >= 0))
            return 0;
        ctl->dArrowWidth = length;
        ctl->nArrowSeta = angle % 360;
        ctl->nArrowVisible[0] = atStart != 0 ? 1 : 0;
        ctl->nArrowVisible[1] = atEnd != 0 ? 1 : 0;
        return -1;
    });
}

std::int32_t mgrArrowLine(TMgrCtrl* ctl, double x1, double y1, double x2, double y2) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!ctl)
            return 0;
        ArrowLine(ctl, x1, y1, x2, y2);
        return -1;
    });
}

std::int32_t mgrLineString(TMgrCtrl* ctl, double x1, double y1, double x2, double y2, std::int32_t position,
                           const char* label) {
    return kel::CBoundary(0, [&] { return LabelledLine(ctl, x1, y1, x2, y2, position, label, false); });
}

std::int32_t mgrLineStringA(TMgrCtrl* ctl, double x1, double y1, double x2, double y2, std::int32_t position,
                            const char* label) {
    return kel::CBoundary(0, [&] { return LabelledLine(ctl, x1, y1, x2, y2, position, label, false); });
}

std::int32_t mgrLineStringW(TMgrCtrl* ctl, double x1, double y1, double x2, double y2, std::int32_t position,
                            const char16_t* label) {
    return kel::CBoundary(0, [&] { return LabelledLine(ctl, x1, y1, x2, y2, position, label, false); });
}

std::int32_t mgrArrowLineString(TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                std::int32_t position, const char* label) {
    return kel::CBoundary(0, [&] { return LabelledLine(ctl, x1, y1, x2, y2, position, label, true); });
}

std::int32_t mgrArrowLineStringA(TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                 std::int32_t position, const char* label) {
    return kel::CBoundary(0, [&] { return LabelledLine(ctl, x1, y1, x2, y2, position, label, true); });
}

std::int32_t mgrArrowLineStringW(TMgrCtrl* ctl, double x1, double y1, double x2, double y2,
                                 std::int32_t position, const char16_t* label) {
    return kel::CBoundary(0, [&] { return LabelledLine(ctl, x1, y1, x2, y2, position, label, true); });
}

} // extern "C"
