/*
 * Runs the height operations on the figures selected in an edit window. The calculating commands
 * and PolyOptCommand first pass HeightCommandAllowed, which refuses while a tool is active or
 * nothing is selected. The calculating commands then record undo before changing a figure, apart
 * from one case in CalcHeights, and end in Finish, which empties the selection. Calculators, and
 * optionally the reading of numbers from texts, come from the shared HeightCalcServices, so
 * CalcHeights returns false until MakeCalc is set.
 */
#include "engine/editwin/HeightCommands.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "plot/PlotanDraw.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kel {

THeightCalcServices& HeightCalcServices() noexcept {
    static THeightCalcServices services;
    return services;
}

namespace {

void Inform(TEditWindow& w, const std::string& text) {
    if (const auto& inform = EditDialogServices().Inform)
        inform(w.GetForm(), text, TAskIcon::Information);
}

std::optional<double> NumberOf(const THeader* h) {
    // An installed reader decides alone: when it finds no number, the plain parsing below is not
    // tried.
    if (const auto& reader = HeightCalcServices().TextNumber)
        return reader(h);
    if (h->nType == BREL_TEXT && h->lpData) {
        const char* s = static_cast<const TText*>(h->lpData)->lpStr;
        return s ? PlainTextNumber(s) : std::nullopt;
    }
    if (h->nType == BREL_SXFTEXT && h->lpData) {
        const auto* t = static_cast<const TText_Struct*>(h->lpData);
        // The length is bounded by the array, so a text that fills str without a terminating zero
        // is still read within it.
        return PlainTextNumber(std::string(t->str, strnlen(t->str, sizeof t->str)));
    }
    return std::nullopt;
}

// The insertion point of a text or SXF text figure.
bool TextPoint(const THeader* h, double& x, double& y) {
    if (!h->lpData)
        return false;
    if (h->nType == BREL_TEXT) {
        const auto* t = static_cast<const TText*>(h->lpData);
        x = t->dX, y = t->dY;
        return true;
    }
    if (h->nType == BREL_SXFTEXT) {
        const auto* t = static_cast<const TText_Struct*>(h->lpData);
        x = t->text_x, y = t->text_y;
        return true;
    }
    return false;
}

// Call this only after the loop over the selected figures, because it empties the list they are
// read from.
void Finish(TEditWindow& w) {
    w.SetModified(true);
    w.SelectList().Clear();
    w.ToolMgr().UpdateSelectShape();
    w.AllRedraw();
}

} // namespace

std::optional<double> PlainTextNumber(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b == e)
        return std::nullopt;
    double v = 0;
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    const char* first = text.data() + b + (text[b] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, text.data() + e, v);
    // The number must fill the whole trimmed text: " 12.5 " gives 12.5, while "12.5m" stops at the
    // m and gives nothing. from_chars also reads "inf" and "nan", which isfinite turns away.
    if (r.ec != std::errc() || r.ptr != text.data() + e || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool HeightCommandAllowed(TEditWindow& w) {
    if (w.ToolMgr().CurTool()) {
        Inform(w, "ツール実行を解除した状態で操作して下さい");
        return false;
    }
    if (w.SelectList().Count() == 0) {
        Inform(w, "選択図形がありません");
        return false;
    }
    return true;
}

bool CalcHeights(TEditWindow& w, THeightCalcKind kind, bool recordUndo) {
    if (!HeightCommandAllowed(w))
        return false;
    const auto& make = HeightCalcServices().MakeCalc;
    std::unique_ptr<IHeightCalc> calc = make ? make(kind, &w) : nullptr;
    if (!calc)
        return false;
    // Only kind All with recordUndo false goes on without an undo record. The calculator is made
    // first, so a missing one leaves no undo entry behind.
    if ((kind != THeightCalcKind::All || recordUndo) && !w.AddUndoBuffer_SelectShape(ueMovePnt))
        return false;
    THeaderList& sel = w.SelectList();
    for (int32_t i = 0; i < sel.Count(); ++i)
        calc->AutoCalc(sel.Headers(i));
    Finish(w);
    return true;
}

bool RefHeightFromTexts(TEditWindow& w) {
    if (!HeightCommandAllowed(w) || !w.AddUndoBuffer_SelectShape(ueMovePnt))
        return false;
    TPlotCtl* p = w.GetPlotCtl();
    THeaderList& sel = w.SelectList();
    for (int32_t i = 0; i < sel.Count(); ++i) {
        THeader* h = sel.Headers(i);
        if (h->nType != BREL_CIRCLE || !h->lpData)
            continue;
        auto* c = static_cast<TCircle*>(h->lpData);
        // A circle that already has a height keeps it and only gets the flag below.
        if (std::fabs(c->dZ) < 1e-6) {
            double best = -1, value = 0;
            // The search covers the texts of every block, not just the selected ones.
            for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
                for (THeader* t = b->lpTop; t; t = t->lpNext) {
                    double x, y;
                    if ((t->nType != BREL_TEXT && t->nType != BREL_SXFTEXT) || !brelHeaderVisible(p, t) ||
                        !TextPoint(t, x, y))
                        continue;
                    const std::optional<double> v = NumberOf(t);
                    if (!v || *v == 0)
                        continue;
                    const double d = std::hypot(x - c->dX, y - c->dY);
                    // A negative best means nothing found yet. On equal distances the text met
                    // first wins.
                    if (best < 0 || d < best)
                        best = d, value = *v;
                }
            // A text 3 across and 4 up lies at distance 5, so its "12.5" becomes the height.
            // Beyond 100, or with no usable text, the height is set to exactly 0.
            c->dZ = best < 0 || best > 100 ? 0 : value;
        }
        // Replaces the low byte with 2 and keeps the high byte: 0x0301 becomes 0x0302.
        h->nAllowZ = uint16_t((h->nAllowZ & 0xFF00) | 2);
    }
    Finish(w);
    return true;
}

bool PolyOptCommand(TEditWindow& w) {
    if (!HeightCommandAllowed(w))
        return false;
    w.ToolMgr().SetToolFlg(kPolyOptTool);
    return true;
}

// Needs no free tool or filled selection, and does not go through Finish.
void MarkInputed(TEditWindow& w) {
    w.SelectList().HInputed_Marker();
    w.SetModified(true);
    w.AllRedraw();
}

} // namespace kel
