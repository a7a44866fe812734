#pragma once
// Small builders of drawings for the model viewer's tests.
#include "engine/dov/DovFile.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/RasterFigure.h"
#include "viewer/modelview/DisplayData.h"

#include <initializer_list>
#include <new>

namespace kel::mvtest {

// A zeroed engine record, freed with the drawing.
template <class T> T* NewRec() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// A figure of block 0 with red colour and the height kind.
inline THeader* AddFigure(TPlotCtl* p, uint32_t type, int layer, void* data, uint16_t allowZ) {
    THeader* h = AppendNewFigure(FindBlockByNo(p, 0));
    h->nType = type;
    h->nLayer = uint16_t(layer);
    h->nColor = 0x3000000 + 0x0000FF;
    h->nAllowZ = allowZ;
    h->lpData = data;
    return h;
}

// A polyline or polygon (closed in memory by a repeated first point).
inline THeader* AddPoly(TPlotCtl* p, uint32_t type, int layer, std::initializer_list<TPointX> pts,
                        uint16_t allowZ) {
    auto* pl = NewRec<TPolyLine>();
    const bool closed = type == BREL_POLYGON;
    AllocPolyLine(*pl, int32_t(pts.size()) + (closed ? 1 : 0));
    pl->nN = int32_t(pts.size());
    int i = 0;
    for (const auto& q : pts)
        pl->lpPoint[i++] = q;
    if (closed)
        pl->lpPoint[i] = *pts.begin();
    return AddFigure(p, type, layer, pl, allowZ);
}

// A placed photo of W x H pixels of one colour (a colour value), each
// pixel Size metres, unturned, pixel (0, 0) centred at the survey point
// NorthWest; the photo has its position.
inline THeader* AddPhoto(TPlotCtl* p, int W, int H, double Size, TPointX NorthWest, uint32_t Color) {
    TKelDibz d;
    d.InitDibzData(1);
    d.OrgDib() = TKelDib(W, H, 24);
    d.OrgDib().Fill(Color);
    d.GetPixPos(1)->X = W;
    *d.GetRealPos(0) = {NorthWest.dX, NorthWest.dY};
    *d.GetRealPos(1) = {NorthWest.dX, NorthWest.dY + W * Size};
    d.CalcParam();
    d.SetPosFlg(true);
    THeader* h = AddFigure(p, BREL_DIBDATA, 0, nullptr, 0);
    SetFigureDibz(h, d);
    return h;
}

// Sorting parameters with the drawing's origin.
inline TVMSortParams OriginParams(const TPlotCtl& p) {
    TVMSortParams s;
    s.Origin = DrawingOrigin(p);
    return s;
}

// A shown layer record when the drawing has none for the layer.
inline void EnsureLayer(TPlotCtl* p, int layer) {
    if (p->lpLayer[layer])
        return;
    auto* r = NewRec<TSetLayer>();
    r->nNo = layer;
    r->bVisible = -1;
    r->nColor = 3;
    p->lpLayer[layer] = r;
}

} // namespace kel::mvtest
