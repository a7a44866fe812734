#pragma once
// Hit tests and area selection of the edit window. A figure is hit when
// drawing it with its ordinary plot procedure into an off-screen bitmap
// covering exactly the pick rectangle (device pixels) leaves any pixel that
// is not white. Area selection draws each candidate into a tile and compares
// it with the filled selection polygon. Also: select-all, figure showing and
// hiding, and the request and result records the point picks build on.
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/gdi/DIBSection.h"
#include "platform/sys/KelExport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

// Hit modes (bits of THitTestEx::HitMode).
enum TObjHitMode : uint8_t { hmVirtual = 0, hmRefHeight = 1 };
inline constexpr uint8_t HitModeBit(TObjHitMode m) noexcept {
    return uint8_t(1u << m);
}

// Block filter: called once per block with the block and the address of the
// THitTestEx; false skips the block's figures.
using TCanHitBlockProc = bool (*)(TBlock* lpBlock, void* data);

// Hit-test request and result (4-byte aligned: pointers follow the int32
// fields without gaps).
#pragma pack(push, 4)
struct THitTestEx {
    int32_t BlockNo = -1;        // out: nBlock of the hit figure's block
    TBlock* lpBlock = nullptr;   // out: its block
    THeader* lpHeader = nullptr; // out: the hit figure
    int32_t MinBlockNo = -1;     // in: lowest block number (negative: open)
    int32_t MaxBlockNo = -1;     // in: highest block number (negative: open)
    int32_t nn = 0;              // in: count of wanted type codes (0: every type)
    int32_t nType[16] = {};      // in: wanted codes; out: nType[15] the hit part (Cord)
    uint8_t HitMode = 0;         // in: set of TObjHitMode
    uint8_t Filler[3] = {};
    TCanHitBlockProc CanHitProc = nullptr; // in: nil = CanHitBlockDefault
    void* Data = nullptr;                  // in: the block filter's context

    int32_t Cord() const noexcept { return nType[15]; }
    void SetCord(int32_t v) noexcept { nType[15] = v; }
};
// The short request of brelHitTest: the first five fields of THitTestEx.
struct THitTest {
    int32_t BlockNo = -1;
    TBlock* lpBlock = nullptr;
    THeader* lpHeader = nullptr;
    int32_t MinBlockNo = -1;
    int32_t MaxBlockNo = -1;
};
#pragma pack(pop)
static_assert(sizeof(THitTestEx) == 116);
static_assert(offsetof(THitTestEx, lpBlock) == 4 && offsetof(THitTestEx, nType) == 32 &&
              offsetof(THitTestEx, HitMode) == 96 && offsetof(THitTestEx, CanHitProc) == 100 &&
              offsetof(THitTestEx, Data) == 108);
static_assert(sizeof(THitTest) == 28);

// The bitmap pair of an area test: WakuBmp receives the figure, PolyBmp the
// filled selection polygon (winding rule), both 514 x 514 pixels.
class THitAreaInfo {
public:
    static constexpr int kBmpSize = 514;
    static constexpr int kTile = 512;

    // Raises EKelError when no image can be made.
    THitAreaInfo();
    ~THitAreaInfo();
    THitAreaInfo(const THitAreaInfo&) = delete;
    THitAreaInfo& operator=(const THitAreaInfo&) = delete;

    // Keeps the caller's array (not copied); HitBox := its bounding box
    // inflated by 1.
    void SetHitPoly(int32_t ACnt, const gdi::TGdiPoint* APoly);
    void ClearHitBmp(gdi::TDIBSection& ABmp);
    void ClearBmpAll();
    // Fills the polygon shifted by (-OrgX, -OrgY) in black on the device.
    void DrawPoly(gdi::TGdiDevice& ACanvas, int32_t OrgX, int32_t OrgY);
    void UpdatePolyBmp(int32_t OrgX, int32_t OrgY);

    std::unique_ptr<gdi::TDIBSection> WakuBmp;
    std::unique_ptr<gdi::TDIBSection> PolyBmp;
    gdi::TGdiRect HitBox{};
    int32_t PolyCnt = 0;
    const gdi::TGdiPoint* Poly = nullptr;
    std::vector<gdi::TGdiPoint> DrawPolyData;
    // True when the polygon is an axis-parallel rectangle (its filled image
    // is its box less the inflation): the tile test then needs no polygon
    // image.
    bool IsRectPoly = false;
};

// The default block filter: nBlock within [MinBlockNo, MaxBlockNo], a
// negative bound being open.
bool CanHitBlockDefault(TBlock* lpBlock, void* data);
// Whether a figure may be hit under the hit modes.
bool IsHittableHeader(const TPlotCtl* plot, const THeader* h, uint8_t hitMode) noexcept;
// The figure-type filter: the first of the nn wanted codes that accepts the
// figure gives matched and true; none: matched 0 and false.
bool MatchHitType(uint32_t type, const int32_t* curveKind, const THitTestEx& hit, int32_t& matched) noexcept;
// The alignment-element code of a curve kind (0 for none).
int32_t CurveKindHitCode(int32_t curveKind) noexcept;

// First figure of the list that is hit, -1 when none.
int32_t HitTestList(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect,
                    const std::vector<THeader*>& list);
// Area selection with a polygon of device points; false and nothing done for
// fewer than 3 points. selMode 0 crossing, 1 window; selFilter 0 all, 1
// unselected only, 2 selected only.
bool HitAreaPolygon(TMgrCtrl* ctx, TPlotCtl* plot, int32_t count, const gdi::TGdiPoint* points,
                    int32_t selMode, int32_t selFilter, THitTestRecList* hitList, gdi::TGdiRect* unionRect);
// Appends the figure and returns its device rectangle (composite SXF
// shapes carry no member list in this build: the figure stands for itself).
void CollectVisibleHeaders(std::vector<THeader*>& list, TPlotCtl* plot, THeader* h, gdi::TGdiRect& rect);
// Select-all: every top-level figure that is hittable, visible and not
// selected; the second form lists a point cloud's shown, unselected points.
void brelSelectHeaderAll(TPlotCtl* plot, std::vector<THeader*>& list);
void brelSelectHeaderAll2(TPlotCtl* plot, THitTestRecList& hitList);
// Shows or hides a figure (a point of a cloud for pointIndex >= 0), with its
// sub-figures.
void SetHeaderPlot(THeader* h, bool plot, int32_t pointIndex);

// Figure-by-figure test used by the point picks: the figure to report (h,
// a sub-figure with subMode, or an owner), or null.
THeader* HitHeader(gdi::TDIBSection& bmp, TMgrCtrl* blockCtx, TPlotCtl* plot, THeader* h,
                   const gdi::TGdiRect& rect, THitTestEx& hit, bool subMode);

// Sets up a hit test on an image exactly the rectangle (origin at its top
// left, Plotan's clip at the rectangle +-1, block regions rebuilt, block
// contexts on the image's device) and restores origin and clip when it ends;
// block contexts left on the image are put back on the context's device.
class THitTestScope {
public:
    // Raises EKelError when no image can be made.
    THitTestScope(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect& rect, bool pointBlocks = true);
    ~THitTestScope();
    THitTestScope(const THitTestScope&) = delete;
    THitTestScope& operator=(const THitTestScope&) = delete;
    gdi::TDIBSection& Bitmap() noexcept { return *FBmp; }

private:
    void Restore() noexcept;
    std::unique_ptr<gdi::TDIBSection> FBmp;
    TPlotCtl* FPlot;
    gdi::TGdiDevice* FDisplay = nullptr;
    int32_t FOrgX = 0, FOrgY = 0;
    gdi::TGdiRect FClip{};
};

} // namespace kel

extern "C" {
KEL_EXPORT bool brelHitTest(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                            std::int32_t nType, kel::THitTest* hitItem);
KEL_EXPORT bool brelHitTestEx(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                              kel::THitTestEx* hitItem);
KEL_EXPORT bool brelHitTestEx2(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                               kel::THitTestEx* hitItem, kel::THitTestRecAry* hitList);
KEL_EXPORT bool brelGetHitHeaders(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                                  std::int32_t selMode, std::int32_t selFilter, std::int64_t spare,
                                  kel::THitTestRecList* hitList, kel::gdi::TGdiRect* unionRect);
}
