#include "engine/drawing/BrelSettings.h"

#include "engine/drawing/BrelColor.h"
#include "platform/sys/CBoundary.h"
#include "plot/Plotan.h"

#include <cmath>
#include <cstring>

namespace kel {

namespace {

struct TSettings {
    uint8_t FileVer = 0;
    int32_t FigMask = 10;
    bool WmfNumberMode = false;
    bool ZoomLimit = true;
};

TSettings& Settings() {
    static TSettings s;
    return s;
}

int32_t EffectiveMask() noexcept {
    const int32_t m = Settings().FigMask;
    return m > 0 ? m : 1;
}

// The AllowZ word of the figure or of point index of a point cloud.
uint16_t AllowZWord(THeader* h, int32_t index) {
    return h->GetAllowZ(index);
}

void MirrorShapeBit(THeader* h, uint32_t bit, bool on) {
    if (TSFigShape* s = h->OrgSxfShape) {
        if (on)
            s->HState |= bit;
        else
            s->HState &= ~bit;
    }
}

} // namespace

THeader* GetOwnerHeader(THeader* h) noexcept {
    if (h && h->bNotFree && h->lpParentHeader)
        return h->lpParentHeader;
    return h;
}

TFigureVisibility::TFigureVisibility(TPlotCtl* plot) : FPlot(plot) {
    std::memset(FLayerShown, -1, sizeof FLayerShown);
}

void TFigureVisibility::MeetBlock(TBlock* b) {
    FBlock = b;
    FBlockShown = brelBlockVisible(FPlot, b);
}

int8_t TFigureVisibility::LayerShown(int32_t layer) const {
    return LayerVisible(brelGetLayer(FPlot, layer)) ? 1 : 0;
}

uint8_t GetSelectFlag(THeader* h, int32_t index) {
    h = GetOwnerHeader(h);
    return h ? h->GetAlign(index) : 0;
}

TSetLayer* GetLayerRec(const TPlotCtl* p, int32_t layer, bool withHidden) noexcept {
    if (!p || layer < 0 || layer >= kLayerCount)
        return nullptr;
    TSetLayer* rec = p->lpLayer[layer];
    if (IsTableRecord(rec) && rec->nNo < 0 && !withHidden)
        return nullptr;
    return rec;
}

bool LayerVisible(const TSetLayer* layer) noexcept {
    return IsTableRecord(layer) && layer->bVisible != 0;
}

void SetWmfNumberMode(bool on) noexcept {
    Settings().WmfNumberMode = on;
}

bool WmfNumberMode() noexcept {
    return Settings().WmfNumberMode;
}

int32_t GetZoomLimitValue() noexcept {
    return Settings().ZoomLimit ? 800 : 99999;
}

uint16_t GetHeightMode(THeader* h, int32_t index) {
    if (!h)
        return 0;
    const uint16_t w = AllowZWord(h, index);
    return (w & kAllowZCalc) ? 0 : (w & 0xFF);
}

uint16_t GetHeaderAllowZ(THeader* h) {
    return GetHeightMode(h, -1);
}

void SetHeightMode(THeader* h, uint16_t value, int32_t index) {
    if (!h)
        return;
    const uint16_t old = AllowZWord(h, index);
    const uint16_t w = value >= 256 ? static_cast<uint16_t>(value | old)
                                    : static_cast<uint16_t>((old & 0xFF00) | (value & 0xFF));
    h->SetAllowZ(w, index);
    MirrorShapeBit(h, 4, value == 2);
}

void SetHeaderAllowZ(THeader* h, uint16_t value) {
    SetHeightMode(h, value, -1);
}

void SetAllowZFlag(THeader* h, bool on, uint16_t mask, int32_t index) {
    if (!h || mask != kAllowZCalc)
        return;
    const uint16_t old = AllowZWord(h, index);
    h->SetAllowZ(static_cast<uint16_t>(on ? (old | kAllowZCalc) : (old & ~kAllowZCalc)), index);
    MirrorShapeBit(h, 2, on);
}

bool IsHeightValid(THeader* h, double z) {
    return GetHeightMode(h, -1) == 2 || std::fabs(z) >= 1e-6;
}

bool HasSxfShape(const THeader* h) noexcept {
    return h && h->OrgSxfShape;
}

bool IsHeaderUsable(THeader* h, bool withTexts) noexcept {
    if (!h)
        return false;
    if (h->nType == BREL_TEXT && !withTexts)
        return false;
    if (h->OrgSxfShape && (h->OrgSxfShape->HState & 1) == 0)
        return false;
    return true;
}

bool IsNotTinLayerFigure(const THeader* h) noexcept {
    if (!h)
        return false;
    const int32_t l = h->nLayer;
    return !(l >= LU_HICN && l <= LU_TIN_OUTER);
}

double FracOfRatio(double a, double b) noexcept {
    const double r = b / a;
    return std::fabs(r - std::trunc(r));
}

bool IsMultipleOf(double a, double b) noexcept {
    return FracOfRatio(a, b) < 1e-8;
}

bool IsPositiveMultiple(double a, double b) noexcept {
    return a > 0 && IsMultipleOf(a, b);
}

uint32_t DovVersionNumber(int32_t fileVer) noexcept {
    switch (fileVer) {
    case 0:
        return 0x10030;
    case 1:
        return 0x20002;
    case 2:
        return 0x30001;
    default:
        return 0;
    }
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT void brelSetDOVFileVer(std::int32_t ver) {
    kel::CBoundaryVoid([&] { Settings().FileVer = static_cast<uint8_t>(ver); });
}

KEL_EXPORT std::int32_t brelGetDOVFileVer() {
    return kel::CBoundary(0, [&] { return Settings().FileVer; });
}

KEL_EXPORT std::int32_t MFIG_MASK() {
    return kel::CBoundary(0, [&] { return Settings().FigMask; });
}

KEL_EXPORT void brelSetMFigMask(std::int32_t mask) {
    kel::CBoundaryVoid([&] { Settings().FigMask = mask; });
}

KEL_EXPORT std::int32_t MFigParentBlock(std::int32_t blockNo) {
    return kel::CBoundary(blockNo, [&]() -> std::int32_t {
        const int32_t m = EffectiveMask();
        return static_cast<int32_t>(static_cast<int64_t>(m) * (blockNo / m));
    });
}

KEL_EXPORT std::int32_t MFigChildBlock(std::int32_t blockNo) {
    return kel::CBoundary(blockNo, [&] { return blockNo % EffectiveMask(); });
}

KEL_EXPORT bool brelIsMoveBlock(TBlock* block) {
    return kel::CBoundary(false,
                          [&] { return block && (IsFigureBlockNo(block->nBlock) || block->bMoveBlock); });
}

KEL_EXPORT bool brelBlockVisible(TPlotCtl* plot, TBlock* block) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!block || (block->nStateFlg & 1))
            return false;
        if (plot && !WmfNumberMode() && IsFigureBlockNo(block->nBlock))
            if (const TBlock* parent = FindBlockByNo(plot, MFigParentBlock(block->nBlock)))
                return (parent->nStateFlg & 1) == 0;
        return true;
    });
}

KEL_EXPORT void brelSetBlockVisible(TPlotCtl*, TBlock* block, bool visible) {
    kel::CBoundaryVoid([&] {
        if (!block)
            return;
        if (visible)
            block->nStateFlg &= ~1u;
        else
            block->nStateFlg |= 1u;
    });
}

KEL_EXPORT std::int32_t brelBlockSxfState(TBlock* block) {
    return kel::CBoundary(0,
                          [&] { return block ? static_cast<int32_t>((block->nStateFlg >> 28) & 0xF) : 0; });
}

KEL_EXPORT std::int32_t brelBlockClipState(TBlock* block) {
    return kel::CBoundary(0,
                          [&] { return block ? static_cast<int32_t>((block->nStateFlg >> 24) & 0x3) : 0; });
}

KEL_EXPORT bool brelHeaderVisible(TPlotCtl* plot, THeader* header) {
    return kel::CBoundary(false, [&]() -> bool {
        THeader* h = GetOwnerHeader(header);
        if (!h || !h->bPlot || !brelBlockVisible(plot, h->lpParent))
            return false;
        if (h->nType == BREL_LINEDIM || h->nType == BREL_POLYLINE2)
            return true;
        return LayerVisible(brelGetLayer(plot, h->nLayer));
    });
}

KEL_EXPORT bool brelExistHeader(TPlotCtl* plot, THeader* header) {
    return kel::CBoundary(false, [&]() -> bool {
        THeader* h = GetOwnerHeader(header);
        return h && h->bPlot && brelGetLayer(plot, h->nLayer) != nullptr;
    });
}

KEL_EXPORT THeader* brelGetSubHeader(THeader* header) {
    return kel::CBoundary<THeader*>(nullptr, [&] { return header ? header->lpSubHeader : nullptr; });
}

KEL_EXPORT TSetLayer* brelGetLayer(TPlotCtl* plot, std::int32_t layer) {
    return kel::CBoundary<TSetLayer*>(nullptr, [&] { return GetLayerRec(plot, layer, false); });
}

KEL_EXPORT std::int32_t brelGetAttr(TPlotCtl* plot, std::int32_t attr, THeader* header) {
    return kel::CBoundary(attr, [&]() -> std::int32_t {
        THeader* h = GetOwnerHeader(header);
        const int32_t mode = CurrentColorMode();
        if ((mode == 160 || mode == 162) && h)
            return GetHeightColorEntry(HeightCheckClassOf(h, mode, -1)).nPenNo;
        if (attr == 256 && h) {
            const TSetLayer* l = GetLayerRec(plot, h->nLayer, false);
            if (IsTableRecord(l))
                return l->nLineNo;
        }
        return attr;
    });
}

KEL_EXPORT void brelSetZoomLimit(bool on) {
    kel::CBoundaryVoid([&] { Settings().ZoomLimit = on; });
}

KEL_EXPORT bool brelGetZoomLimit() {
    return kel::CBoundary(false, [&] { return Settings().ZoomLimit; });
}

KEL_EXPORT void brelSetDrawOrg(std::int32_t x, std::int32_t y) {
    kel::CBoundaryVoid([&] { mgrSetMgrOrg(x, y); });
}

KEL_EXPORT void brelGetDrawOrg(std::int32_t* x, std::int32_t* y) {
    kel::CBoundaryVoid([&] { mgrGetMgrOrg(x, y); });
}

} // extern "C"
