/*
 * Collects what a text move of a flag figure needs. The geometry query first settles whether the
 * figure can be used; the figure's settings, the style's lengths and modes and the computed side
 * and offsets are then copied together. All of it goes into a local record assigned at the end, so
 * a false return leaves the caller's record as it was.
 */
#include "engine/render/ParaDimFlag.h"

#include "alignment/Sorvan.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelFigure.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// A direction mode with the figure's reversal: 0 and 1 trade places, and
// so do 2 and 3.
int32_t Reversed(int32_t mode, bool rev) {
    // Flipping the lowest bit swaps each pair; a mode outside 0 to 3 passes unchanged.
    return rev && mode >= 0 && mode <= 3 ? mode ^ 1 : mode;
}

} // namespace

bool PrepareParaDimFlag(THeader* header, TPlotCtl* plot, TParaDimFlag& out) {
    TParaDimGeometry g;
    if (!GetParaDimGeometry(plot, header, g) || !g.Style || !g.Syu || g.Syu->nn <= 0 || !g.Syu->data)
        return false;
    const auto& rec = *static_cast<const TBrelParaDim*>(header->lpData);
    const TParaDimFixed f = ParaDimFixed(rec);
    if (!std::isfinite(f.dSta1) || !std::isfinite(f.dSta2))
        return false;
    const TSetHata& st = *g.Style;
    TParaDimFlag r;
    TMgrHata2& h = r.HInfo2;
    h.StaType = f.nStaType;
    h.StaFont = f.nTextNo3;
    h.StaHeight = f.dHeightSta;
    h.StaPen = f.nTextColor3;
    h.StrFont[0] = f.nTextNo;
    h.StrFont[1] = f.nTextNo2;
    h.StrHeight[0] = f.dHeight1;
    h.StrHeight[1] = f.dHeight2;
    h.StrPen[0] = f.nTextColor;
    h.StrPen[1] = f.nTextColor2;
    h.nWidth = f.nLineNo;
    h.LPen = f.nColor;
    h.L1 = f.dBlank1;
    h.L2 = st.dLen1;
    h.L3 = st.dLen2;
    h.dx = g.Base;
    h.HozSSMode = Reversed(st.nTextMode, ParaRev(rec));
    h.VerSSMode1 = Reversed(st.nStaMode, StStaRev(rec));
    h.VerSSMode2 = Reversed(st.nStaMode, EdStaRev(rec));
    h.nVirMode = st.nVirtualMode;
    h.dBaseSta = st.dBaseSta;
    r.lpSyu = g.Syu;
    r.LRFlg = g.Side;
    r.nLevel = f.nLevel;
    r.dx = g.Base;
    r.dx_S = g.Edge1;
    r.dx_E = g.Edge2;
    r.Blank[0] = f.dBlank1;
    r.Blank[1] = f.dBlank2;
    r.Sta[0] = f.dSta1;
    r.Sta[1] = f.dSta2;
    const double first = g.Syu->data[0].sta, last = g.Syu->data[g.Syu->nn - 1].sta;
    // std::clamp needs its low bound not above its high one, hence the min and max of the end
    // stations. On an alignment from 0 to 100, stations 120 and 30 give hSta 30 and eSta 100.
    r.hSta = std::clamp(std::min(f.dSta1, f.dSta2), std::min(first, last), std::max(first, last));
    r.eSta = std::clamp(std::max(f.dSta1, f.dSta2), std::min(first, last), std::max(first, last));
    out = r;
    return true;
}

} // namespace kel
