#pragma once
// Point picking of the edit window: the point of a kind under the cursor
// within the pick rectangle (device pixels) — an end point, a vertex, the
// centre of a circle or arc, a point figure, the crossing of two figures or
// one of the caller's points. Among candidates the one nearest to the
// rectangle's centre wins (in pixels), with fixed tie-breaks.
#include "engine/drawing/EditRecords.h"
#include "engine/render/HitTest.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TTanRecList {
public:
    virtual ~TTanRecList() = default;
    virtual void Clear() { FList.clear(); }
    // Negative when item i is to be preferred to item j.
    virtual int32_t CompareItems(int32_t i, int32_t j) const;
    void Add(THeader* lpHeader, const TPointX& pnt, double len, double dSS, int32_t flg);
    TTanRec* GetItems(int32_t index) const { return FList.at(size_t(index)).get(); }
    int32_t Count() const noexcept { return static_cast<int32_t>(FList.size()); }
    // The chosen item (passing over the one of lpHead with iFlg), or null.
    TTanRec* GetNearestPnt(const THeader* lpHead, int32_t iFlg) const;

private:
    std::vector<std::unique_ptr<TTanRec>> FList;
};

// Pixel distance of a plan point from the rectangle's centre (3 decimals),
// false when the point lies outside the rectangle.
bool PixelDistance(TMgrCtrl* ctx, const gdi::TGdiRect& rect, double x, double y, double& dist);
// Index of the chosen point, -1 when none lies in the rectangle.
int32_t HitPointIndex(TMgrCtrl* ctx, int32_t count, const TPointX* points, const gdi::TGdiRect& rect,
                      double* distance = nullptr);

bool PickEndPoint(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TTanRec& tan);
bool PickVertex(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TTanRec& tan);
bool PickCircleCentre(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit,
                      TPointX& pnt);
bool PickPointZ(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, THitTestEx& hit, TPointX& pnt);
// The crossing point of two hit figures over several drawings.
bool GetInterPoint(TMgrCtrl* ctx, int32_t plotCount, TPlotCtl* const* plots, const gdi::TGdiRect& rect,
                   THitTestEx& hit, TPointX& pnt);

// The defining points of a figure (mode 0/1 all, 2 inner points).
void GetHeaderVertices(const THeader* h, std::vector<TPointX>& points, int32_t mode);
struct THeaderEndPoints {
    THeader* Head = nullptr;
    TPointX First;
    TPointX Last;
};
bool GetHeaderEndPoints(THeader* h, THeaderEndPoints& rec);
// Height of a figure at a plan position.
double FigureZAtPoint(THeader* h, double x, double y);

} // namespace kel

extern "C" {
KEL_EXPORT bool brelGetPoint(kel::TMgrCtrl* ctx, std::int32_t count, const kel::TPointX* points,
                             const kel::gdi::TGdiRect* rect, kel::TPointX* point);
KEL_EXPORT bool brelGetTanten(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                              kel::THitTestEx* hitItem, kel::TPointX* point);
KEL_EXPORT bool brelGetInterPoint(kel::TMgrCtrl* ctx, std::int32_t plotCount, kel::TPlotCtl** plots,
                                  const kel::gdi::TGdiRect* rect, kel::THitTestEx* hitItem,
                                  kel::TPointX* point);
}
