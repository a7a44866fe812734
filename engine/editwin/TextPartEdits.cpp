// The edit window's edits of dimension texts and leaders: the texts of flag
// dimensions, line dimensions and lines with texts through the text
// dialogs, the leader of a route dimension and the points of a line with
// texts dragged with the mouse. The "Data" forms change the figure alone
// (tools run them on a detached copy for their preview); the others record
// the figure in one undo item first, keep the area index in step, redraw and
// mark the page modified.
#include "engine/dov/ParaDimRecord.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/Polyline2Expand.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/AreaIndex.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

namespace {

constexpr double kPi = std::numbers::pi;
// The axes of the line-with-texts expansion.
constexpr int32_t kAxes = 2;

double NormRad(double a) {
    a = std::fmod(a, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

std::string FontLine(const TPlotCtl* plot, int32_t no) {
    std::string line = std::to_string(no) + ": ";
    if (plot && no >= 0 && no < 256 && IsTableRecord(plot->lpText[no]))
        line += FromAnsi(std::string_view(plot->lpText[no]->szName, strnlen(plot->lpText[no]->szName, 32)));
    return line;
}

std::string Utf8Of(const char* s) {
    return FromAnsi(std::string_view(s ? s : ""));
}

// A heap copy of a UTF-8 text in the code page; false when out of memory.
bool NewString(const std::string& utf8, char*& out) {
    out = BrelStrAlloc(ToAnsi(utf8));
    return out != nullptr;
}

void ReplaceString(char*& slot, char* fresh) {
    BrelFreeMem(slot);
    slot = fresh;
}

// The block's own plotting context when the block is placed apart from the
// window's view; null for a plain block or a detached figure.
TMgrCtrl* PlacedBlockContext(const THeader* h) {
    const TBlock* b = h ? h->lpParent : nullptr;
    return b && (b->nSpMode != 0 || b->nPlotMode != 0) ? b->BlkCtl : nullptr;
}

// An absolute point put at length along dir from (x0, y0); the record is
// packed, so its fields are written through locals.
void MoveTo(TPolyPnt& q, double x0, double y0, double dir, double length) {
    double x = 0, y = 0;
    nubXY2Gbld(kAxes, x0, y0, dir, length, 0, &x, &y);
    q.Pnt.dX = x;
    q.Pnt.dY = y;
}

} // namespace

void TEditWindow::RecordTextUndo(const std::vector<THeader*>& figures) {
    if (figures.empty())
        return;
    TUndoItem* item = FUndo->AddUndoData(ueText);
    for (THeader* h : figures)
        item->AddUndoHead(static_cast<void*>(h), -1);
}

// ---------------------------------------------------------------------------
// Texts

bool TEditWindow::EditText_ParaDim(THeader* h, int32_t flg) {
    if (!h || h->nType != BREL_PARADIM || !h->lpData || flg < 0 || flg > 47)
        return false;
    const TEditDialogServices& sv = EditDialogServices();
    auto* r = static_cast<TBrelParaDim*>(h->lpData);
    TParaDimFixed f = ParaDimFixed(*r);
    char* fresh[2] = {nullptr, nullptr};
    int32_t slot = -1;
    if (flg < 16) {
        if (!sv.EditParaDimTexts)
            return false;
        TParaDimTextArgs a;
        a.Text1 = Utf8Of(r->lpStr[0]);
        a.Text2 = Utf8Of(r->lpStr[1]);
        a.Height = f.dHeight1;
        a.ColorNo = f.nTextColor;
        if (!sv.EditParaDimTexts(GetForm(), a))
            return false;
        if (!NewString(a.Text1, fresh[0]) || !NewString(a.Text2, fresh[1])) {
            BrelFreeMem(fresh[0]);
            BrelFreeMem(fresh[1]);
            return false;
        }
        f.dHeight1 = f.dHeight2 = a.Height;
        f.nTextColor = f.nTextColor2 = a.ColorNo;
    } else {
        if (!sv.EditOneLineText)
            return false;
        slot = flg < 32 ? 2 : 3;
        TOneLineTextArgs a;
        a.Text = Utf8Of(r->lpStr[slot]);
        a.Height = f.dHeightSta;
        a.ColorNo = f.nTextColor3;
        a.NullOk = true;
        a.ShowUnit = true;
        a.ShowFont = IsDebug();
        a.FontLine = FontLine(FPlot, f.nTextNo3);
        if (!sv.EditOneLineText(GetForm(), a) || !NewString(a.Text, fresh[0]))
            return false;
        f.dHeightSta = a.Height;
        f.nTextColor3 = a.ColorNo;
    }
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    if (slot < 0) {
        ReplaceString(r->lpStr[0], fresh[0]);
        ReplaceString(r->lpStr[1], fresh[1]);
    } else {
        ReplaceString(r->lpStr[slot], fresh[0]);
    }
    SetParaDimFixed(*r, f);
    EndFigureUpdate(h);
    DovPlot();
    FModified = true;
    return true;
}

bool TEditWindow::EditText_LineDim(THeader* h, int32_t) {
    const auto& dialog = EditDialogServices().EditOneLineText;
    if (!h || !dialog || h->nType != BREL_LINEDIM || !h->lpData)
        return false;
    auto* d = static_cast<TBrelLineDim*>(h->lpData);
    TOneLineTextArgs a;
    a.Text = Utf8Of(d->lpStr);
    a.Height = d->dHeight;
    a.ColorNo = d->nStyles[0];
    a.ShowUnit = true;
    a.ShowFont = IsDebug();
    const TSetDStyle* style = FPlot && d->nDimStyle >= 0 && d->nDimStyle < kStyleCount &&
                                      IsTableRecord(FPlot->lpDStyle[d->nDimStyle])
                                  ? FPlot->lpDStyle[d->nDimStyle]
                                  : nullptr;
    a.FontLine = FontLine(FPlot, style ? style->nTextNo : 0);
    char* fresh = nullptr;
    if (!dialog(GetForm(), a) || !NewString(a.Text, fresh))
        return false;
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    ReplaceString(d->lpStr, fresh);
    d->dHeight = a.Height;
    d->nStyles[0] = a.ColorNo;
    EndFigureUpdate(h);
    DovPlot();
    FModified = true;
    return true;
}

bool TEditWindow::EditText_Polyline2(THeader* h, int32_t index) {
    const auto& dialog = EditDialogServices().EditOneLineText;
    if (!h || !dialog || h->nType != BREL_POLYLINE2 || !h->lpData)
        return false;
    auto* p = static_cast<TPolyline2*>(h->lpData);
    if (index < 0 || index >= p->snn || !p->lpText)
        return false;
    TMText& t = p->lpText[index];
    TOneLineTextArgs a;
    a.Text = FromAnsi(std::string_view(t.lpStr ? t.lpStr : "", t.lpStr ? size_t(std::max(t.nn, 0)) : 0));
    a.Height = p->TxtBuf ? p->TxtBuf[index].dHeight : t.dHeight / 100.0;
    a.ColorNo = t.nColor;
    a.ShowFont = IsDebug();
    a.FontLine = FontLine(FPlot, t.nAttr);
    if (!dialog(GetForm(), a))
        return false;
    const AnsiString text = ToAnsi(a.Text);
    char* fresh = BrelStrAlloc(text);
    if (!fresh)
        return false;
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    ReplaceString(t.lpStr, fresh);
    t.nn = int32_t(text.size());
    // Hundredths of a millimetre in a word.
    t.dHeight = uint16_t(std::clamp(std::floor(a.Height * 100 + 0.5), 0.0, 65535.0));
    t.nColor = uint16_t(a.ColorNo);
    EndFigureUpdate(h);
    FModified = true;
    NotifyPoly2Changed(h);
    return true;
}

// ---------------------------------------------------------------------------
// Leaders

bool TEditWindow::EditRouteDimData(THeader* h, int32_t, uint32_t shift, double dX, double dY) {
    if (!h || h->nType != BREL_ROUTEDIM || !h->lpData)
        return false;
    auto* r = static_cast<TRouteDim*>(h->lpData);
    double dir = std::atan2(dY - r->dY, dX - r->dX);
    const double dist = std::hypot(dX - r->dX, dY - r->dY);
    if (shift & kShiftCtrl) {
        // The side of the mouse point relative to the route direction.
        const double ly = -(dX - r->dX) * std::sin(r->dSc) + (dY - r->dY) * std::cos(r->dSc);
        dir = ly >= 0 ? r->dSc + kPi / 2 : r->dSc - kPi / 2;
    }
    const TMgrCtrl* ctx = PlacedBlockContext(h);
    if (!ctx)
        ctx = &FView.GrCtrl();
    r->dAngle = NormRad(dir);
    if (shift & kShiftShift)
        r->dLen = std::fabs(dist - r->dD) * ctx->dscFact[0];
    if (h->lpParent)
        brelUpdateOneDRect(FPlot, ctx->lScale, h);
    return true;
}

bool TEditWindow::EditRouteDim(THeader* h, int32_t part, uint32_t shift, double dX, double dY) {
    if (!h || h->nType != BREL_ROUTEDIM || !h->lpData)
        return false;
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    const bool done = EditRouteDimData(h, part, shift, dX, dY);
    EndFigureUpdate(h);
    FModified = true;
    return done;
}

bool TEditWindow::EditPolyline2Data(THeader* h, int32_t hitIdx, uint32_t shift, double hitX, double hitY,
                                    double dX, double dY) {
    if (!FPlot || !h || h->nType != BREL_POLYLINE2 || !h->lpData)
        return false;
    auto* p = static_cast<TPolyline2*>(h->lpData);
    if (p->nn < 1 || !p->lpPnt || hitIdx + 1 >= p->nn)
        return false;
    // Mouse and grip point in the coordinates of a block placed apart.
    TMgrCtrl* block = PlacedBlockContext(h);
    if (block) {
        double px = 0, py = 0;
        FView.ConvAxis1(hitX, hitY, px, py);
        mgrConvAxis2(block, px, py, &hitX, &hitY);
        FView.ConvAxis1(dX, dY, px, py);
        mgrConvAxis2(block, px, py, &dX, &dY);
    }
    const TMgrCtrl& ctx = block ? *block : FView.GrCtrl();
    const double fact = ctx.dscFact[0];
    if (hitIdx < 0) {
        // The other points are relative to the first one.
        p->lpPnt[0].Pnt.dX += dX - hitX;
        p->lpPnt[0].Pnt.dY += dY - hitY;
    } else {
        if (!p->PntBuf && brelPoly2ToPolyList(FPlot, FView.vScale(), h, &p->PntBuf, &p->TxtBuf) < 0)
            return false;
        const TPolyPnt& from = p->PntBuf[hitIdx];
        const TPolyPnt& now = p->PntBuf[hitIdx + 1];
        const double c = from.Pnt.dX, e = from.Pnt.dY, g = from.Pnt.dS;
        TPolyPnt& q = p->lpPnt[hitIdx + 1];
        const uint8_t flags = q.Edit.EditFlg;
        double f = now.Pnt.dS;
        if (flags & 1) {
            if (shift & kShiftCtrl) {
                double u = 0, v = 0;
                nubXY2Lcld(kAxes, c, e, g, dX, dY, &u, &v);
                f = NormRad(v >= 0 ? g + kPi / 2 : g - kPi / 2);
            } else {
                double dist = 0;
                nubDirectiond(kAxes, c, e, dX, dY, &f, &dist);
            }
            // A folded angle keeps within a half turn; the length's sign
            // carries the other half.
            auto store = [&](TMAngle& angle, std::initializer_list<TMLength*> lengths) {
                double a = f;
                if (angle.nMode == 1 || angle.nMode == 3)
                    a = NormRad(f - g);
                if (angle.nMode == 3) {
                    const bool fold = a > kPi;
                    if (fold) {
                        a -= kPi;
                        f = NormRad(f - kPi);
                    }
                    for (TMLength* l : lengths)
                        l->dLength = fold ? -std::fabs(l->dLength) : std::fabs(l->dLength);
                }
                if (angle.nMode == 0 || angle.nMode == 1 || angle.nMode == 3)
                    angle.dAngle = a;
            };
            switch (q.Mode) {
            case 0:
                MoveTo(q, c, e, f, now.Pnt.dL);
                break;
            case 1:
                store(q.Step.SRec, {&q.Step.LRec});
                break;
            case 3:
                store(q.Step2.SRec1, {&q.Step2.LRec1, &q.Step2.LRec2});
                break;
            default:
                break;
            }
        }
        if ((shift & kShiftShift) && (flags & 2)) {
            double x = 0, across = 0;
            nubXY2Lcld(kAxes, c, e, f, dX, dY, &x, &across);
            // Drawing units to a length of the record's kind; paper
            // millimetres never below 1 in magnitude.
            auto toLength = [fact](TMLength& l, double units) {
                if (l.nMode != 1) {
                    l.dLength = units;
                    return;
                }
                const double mm = units * fact;
                l.dLength = std::fabs(mm) < 1 ? (mm < 0 ? -1.0 : 1.0) : mm;
            };
            switch (q.Mode) {
            case 0:
                MoveTo(q, c, e, f, x);
                break;
            case 1:
                toLength(q.Step.LRec, x);
                break;
            case 3: {
                const TMLength& l1 = q.Step2.LRec1;
                const double first = l1.nMode == 1 && fact != 0 ? l1.dLength / fact : l1.dLength;
                toLength(q.Step2.LRec2, (x < 0 ? -1.0 : 1.0) * (std::fabs(x) - std::fabs(first)));
                break;
            }
            default:
                break;
            }
        }
    }
    if (h->lpParent) {
        brelUpdateOneDRect(FPlot, ctx.lScale, h);
    } else {
        // A detached copy: its points expanded again for drawing.
        BrelFreeMem(p->PntBuf);
        BrelFreeMem(p->TxtBuf);
        p->PntBuf = nullptr;
        p->TxtBuf = nullptr;
        brelPoly2ToPolyList(FPlot, FView.vScale(), h, &p->PntBuf, &p->TxtBuf);
    }
    NotifyPoly2Changed(h);
    return true;
}

bool TEditWindow::EditPolyline2(THeader* h, int32_t hitIdx, uint32_t shift, double hitX, double hitY,
                                double dX, double dY) {
    if (!FPlot || !h || h->nType != BREL_POLYLINE2 || !h->lpData)
        return false;
    const auto* p = static_cast<const TPolyline2*>(h->lpData);
    if (p->nn < 1 || !p->lpPnt || hitIdx + 1 >= p->nn)
        return false;
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    const bool done = EditPolyline2Data(h, hitIdx, shift, hitX, hitY, dX, dY);
    EndFigureUpdate(h);
    FModified = true;
    return done;
}

} // namespace kel
