#include "engine/render/GripBoxes.h"

#include "platform/gdi/GdiDevice.h"
#include "platform/gdi/GdiObjects.h"

namespace kel {

namespace {

gdi::TGdiRect BoxAt(TMgrCtrl* ctx, const TPointX& p) {
    int32_t x = 0, y = 0;
    mgrConvAxis1(ctx, p.dX, p.dY, &x, &y);
    return {x - 3, y - 3, x + 4, y + 4};
}

bool Meets(const gdi::TGdiRect& a, const gdi::TGdiRect* r) {
    return !r || (a.left < r->right && r->left < a.right && a.top < r->bottom && r->top < a.bottom);
}

} // namespace

void PlotGripBoxes(TMgrCtrl* ctx, int32_t count, const TPointX* points, int32_t current,
                   gdi::TColorRef colour, gdi::TColorRef otherColour, const gdi::TGdiRect* rect) {
    if (!ctx || !ctx->vphDC || count <= 0 || !points)
        return;
    gdi::TGdiDevice& dc = *ctx->vphDC;
    auto other = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, otherColour);
    auto hollow = gdi::TGdiBrush::CreateHollow();
    const auto oldPen = dc.SelectObject(other.get());
    const auto oldBrush = dc.SelectObject(hollow.get());
    for (int32_t i = 0; i < count; ++i) {
        const gdi::TGdiRect b = BoxAt(ctx, points[i]);
        if (Meets(b, rect))
            dc.Rectangle(b.left, b.top, b.right, b.bottom);
    }
    if (current >= 0 && current < count) {
        auto own = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, colour);
        dc.SelectObject(own.get());
        const gdi::TGdiRect b = BoxAt(ctx, points[current]);
        if (Meets(b, rect))
            dc.Rectangle(b.left, b.top, b.right, b.bottom);
        dc.SelectObject(other.get());
    }
    dc.SelectObject(oldPen.get());
    dc.SelectObject(oldBrush.get());
}

} // namespace kel
