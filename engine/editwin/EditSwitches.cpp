/*
 * Holds the process-wide switches in one object and exposes them through C exports that read or
 * write its fields directly. The setters notify nobody, so a change takes effect when a reader
 * next looks. The raster exports at the end work on a TPlotCtl passed by the host instead and
 * ignore a null one.
 */
#include "engine/editwin/EditSwitches.h"

#include "engine/render/DrawPlot.h"
#include "platform/gdi/GdiColors.h"
#include "platform/sys/CBoundary.h"

namespace kel {

// The object is created on the first call, so an export does not depend on the start-up order of
// other static objects.
TEditSwitches& EditSwitches() noexcept {
    static TEditSwitches s;
    return s;
}

// 0x80000005 asks for system colour 5, while 0x01FF8040 becomes 0xFF8040. Both paths clear the top
// byte.
uint32_t ResolveColorValue(uint32_t color) noexcept {
    if ((color & 0xFF000000u) == 0x80000000u)
        return uint32_t(gdi::GetSysColor(int(color & 0xFF))) & 0xFFFFFFu;
    return color & 0xFFFFFFu;
}

} // namespace kel

using kel::EditSwitches;

void brelSetEnableWheelConfig(bool Value) {
    EditSwitches().EnableWheelConfig = Value;
}
bool brelGetEnableWheelConfig() {
    return EditSwitches().EnableWheelConfig;
}
void brelSetWriteFileAll(bool Value) {
    EditSwitches().WriteFileAll = Value;
}
void brelSetOffsetPrintArea(bool Value) {
    EditSwitches().OffsetPrintArea = Value;
}
bool brelGetOffsetPrintArea() {
    return EditSwitches().OffsetPrintArea;
}
void brelSetAutoOrientation(bool Value) {
    EditSwitches().AutoOrientation = Value;
}
bool brelGetAutoOrientation() {
    return EditSwitches().AutoOrientation;
}
void brelSetPaperSizeVisible(bool Value) {
    EditSwitches().PaperSizeVisible = Value;
}
bool brelGetPaperSizeVisible() {
    return EditSwitches().PaperSizeVisible;
}
void brelSetHelpItemVisible(bool Value) {
    EditSwitches().HelpItemVisible = Value;
}
bool brelGetHelpItemVisible() {
    return EditSwitches().HelpItemVisible;
}
void brelSetValidLineDim(bool Value) {
    EditSwitches().ValidLineDim = Value;
}
bool brelGetValidLineDim() {
    return EditSwitches().ValidLineDim;
}
void brelSetValidZRestrain(bool Value) {
    EditSwitches().ValidZRestrain = Value;
}
bool brelGetValidZRestrain() {
    return EditSwitches().ValidZRestrain;
}
void brelSetAllowDMGrid(bool Value) {
    EditSwitches().AllowDMGrid = Value;
}
bool brelGetAllowDMGrid() {
    return EditSwitches().AllowDMGrid;
}
// Copying the title can allocate and so throw, hence CBoundaryVoid here and not in the setters
// that store a bool. The new string is complete before it is assigned, so the pointer from
// brelGetGBLPrintTitle may be passed back in.
void brelSetGBLPrintTitle(const char16_t* Title) {
    kel::CBoundaryVoid([&] { EditSwitches().GBLPrintTitle = Title ? std::u16string(Title) : u"図面出力"; });
}
const char16_t* brelGetGBLPrintTitle() {
    return EditSwitches().GBLPrintTitle.c_str();
}
bool brelGetDrawOrder() {
    return brelGetDrawOrderType() != 0;
}
void brelSetRstBkColor(kel::TPlotCtl* PlotCtl, uint8_t Value) {
    if (PlotCtl)
        PlotCtl->nBkColor = Value;
}
// Shares nGrayScale with brelSetRstMonoColor (1 for gray, 2 for one colour), so the later call
// wins: Gray false also ends the one-colour mode.
void brelSetRstGrayScale(kel::TPlotCtl* PlotCtl, bool Gray) {
    if (PlotCtl)
        PlotCtl->nGrayScale = Gray ? 1 : 0;
}
// The colour is stored even when Mono is false. A system colour is looked up now, so a later
// change of it needs another call.
void brelSetRstMonoColor(kel::TPlotCtl* PlotCtl, bool Mono, uint32_t Color) {
    if (!PlotCtl)
        return;
    PlotCtl->nGrayScale = Mono ? 2 : 0;
    PlotCtl->MonoColor = kel::ResolveColorValue(Color);
}
void brelSetRstBrightness(kel::TPlotCtl* PlotCtl, int32_t Index) {
    if (PlotCtl)
        PlotCtl->nBrightIdx = Index;
}
