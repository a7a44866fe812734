/*
 * These are the edit window's figure commands plus a few free helpers they share. User input comes
 * through the callbacks in EditDialogServices, and a command whose callback is empty returns
 * before touching the drawing. Creation runs in two stages: AddFigure links a header that owns its
 * data, then PlaceNewFigure computes the rectangles and the index entry. An in-place edit of one
 * figure is bracketed by BeginFigureUpdate and EndFigureUpdate, which must see the old and the new
 * geometry respectively. Deleting only clears a figure's bPlot flag, so undo items can go on
 * pointing at the header.
 */
#include "engine/editwin/EditCommands.h"

#include "engine/dov/RouteExpand.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/FigureCopy.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/editwin/NotifyDwaEdit.h"
#include "engine/editwin/SxfFeatureText.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawingMove.h"
#include "engine/render/DrawingProjection.h"
#include "engine/render/DuplicateHide.h"
#include "engine/render/HitTest.h"
#include "engine/render/TextZoom.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kel {

// The table is a function-local static, built on the first call, so code that fills it during
// library start cannot run ahead of its construction. Callers get a reference to the one shared
// object, and a callback set here takes effect for every edit window.
TEditDialogServices& EditDialogServices() noexcept {
    static TEditDialogServices services;
    return services;
}

// The emptiness test has to come before the call, because calling an empty std::function throws
// std::bad_function_call.
bool AskUser(IBrelInterface& w, const std::string& text, TAskKind kind, TAskIcon icon) {
    const auto& ask = EditDialogServices().Ask;
    return ask && ask(w.GetForm(), text, kind, icon);
}

namespace {

constexpr double kPi = std::numbers::pi;

// Brings an angle in radians into one turn starting at 0. fmod keeps the sign of its first
// argument, so a negative angle needs the added turn: -π/2 stays -π/2 after fmod and becomes 3π/2.
double NormRad(double a) {
    a = std::fmod(a, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// The order of the tests matters: kReservedSlot is a marker pointer that is compared but not read,
// so both pointer tests must pass before nNo is looked at. A negative nNo also counts as no layer.
bool LayerExists(const TSetLayer* l) noexcept {
    return l && l != kReservedSlot && l->nNo >= 0;
}

// The length is bounded by the array size, so a name that fills szName without a terminating zero
// is still read correctly. The pointer must already have passed LayerExists.
std::string LayerName(const TSetLayer* l) {
    return FromAnsi(std::string_view(l->szName, strnlen(l->szName, sizeof l->szName)));
}

void Inform(IBrelInterface* w, const std::string& text, TAskIcon icon) {
    if (const auto& inform = EditDialogServices().Inform)
        inform(w->GetForm(), text, icon);
}

void RecordCommand(IBrelInterface* w, int32_t flag) {
    if (const auto& record = EditDialogServices().RecordCommand)
        record(w, flag);
}

// Visits every header of every block, hidden ones included, so callbacks test bPlot themselves
// where it matters. A null drawing gives no calls. The next pointer is read after f returns, so f
// must not unlink or free the header it was given.
template <class F> void ForEachFigure(TPlotCtl* p, F f) {
    for (TBlock* b = p ? p->lpTopBlock : nullptr; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            f(b, h);
}

} // namespace

// The two direction bits change places on the way: input 2 is stored as 4 and input 4 as 2.
// Testing input 4 first makes it win when both are set, so modes 7 gives 1 | 2 = 3, while modes 3
// gives 1 | 4 = 5.
uint16_t TextAngleModeWord(uint32_t modes) noexcept {
    uint16_t w = (modes & 1) ? 1 : 0;
    if (modes & 4)
        w |= 2;
    else if (modes & 2)
        w |= 4;
    return w;
}

// Each exchanged pair adds up to 42 (10 + 32, 11 + 31, 12 + 30, 20 + 22), which is why 21 maps to
// itself. Applying the function twice gives the starting code back.
int32_t MirrorTextBase(int32_t base) noexcept {
    switch (base) {
    case 10:
        return 32;
    case 32:
        return 10;
    case 11:
        return 31;
    case 31:
        return 11;
    case 12:
        return 30;
    case 30:
        return 12;
    case 20:
        return 22;
    case 22:
        return 20;
    default:
        return base;
    }
}

bool ReplaceSectionPair(std::string& text, const std::string& oldName, const std::string& newName) {
    // An empty old name would make the search pattern a bare "-", and every hyphen in the text
    // would be replaced.
    if (oldName.empty())
        return false;
    const std::string from = oldName + "-" + oldName, to = newName + "-" + newName;
    bool any = false;
    // The search resumes behind the inserted text. Renaming "A" to "AA" turns "A-A" into "AA-AA",
    // which contains "A-A" again; searching from the same position would never end.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
        any = true;
    }
    return any;
}

// Hidden figures do not count, so a deletion or its undoing shows up as a difference between two
// calls. Both loops stop as soon as all three bits are set; a single shown raster figure on layer
// 4090 is enough for that, giving 1 + 2 + 4 = 7.
int32_t DrawingContentFlags(const TPlotCtl* plot) {
    int32_t flags = 0;
    for (TBlock* b = plot ? plot->lpTopBlock : nullptr; b && flags != 7; b = b->lpNext)
        for (THeader* h = b->lpTop; h && flags != 7; h = h->lpNext) {
            if (!h->bPlot)
                continue;
            flags |= 1;
            if (h->nType == BREL_DIBDATA)
                flags |= 2;
            if (h->nLayer == 4090 || h->nLayer == 4093)
                flags |= 4;
        }
    return flags;
}

TNamedNumbers MakeLayerList(const TPlotCtl* plot, bool wide, bool special) {
    TNamedNumbers list;
    if (!plot)
        return list;
    const int32_t last = wide ? 4095 : 4086;
    for (int32_t i = 0; i <= last; ++i)
        if (LayerExists(plot->lpLayer[i]))
            list.emplace_back(LayerName(plot->lpLayer[i]), i);
    // Layers are collected in ascending number, and the stable sort keeps that order among layers
    // that share a name.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Appended after the sort, so these entries stay at the end in the order of the table whatever
    // their names are. Each still needs an existing layer, and it shows the fixed caption in place
    // of the layer's own name.
    if (special) {
        static const std::pair<int32_t, const char*> kSpecial[] = {
            {4094, "<面データ作成境界として登録>"},
            {4095, "<用地として登録>"},
            {4090, "<透過面データとして登録>"},
        };
        for (const auto& [no, name] : kSpecial)
            if (LayerExists(plot->lpLayer[no]))
                list.emplace_back(name, no);
    }
    return list;
}

// ---------------------------------------------------------------------------
// The update protocol around a changed figure

void TEditWindow::BeginFigureUpdate(THeader* h) {
    // Must run before the figure is changed: the index entry is removed and the device rectangle
    // taken while the old geometry is still there, so the place the figure is about to leave gets
    // replotted. Without an index (AreaHed null) only the replot remains.
    if (!FPlot || !h)
        return;
    if (FPlot->AreaHed)
        RemoveHeaderArea(FPlot, h);
    const gdi::TGdiRect r = FigureDeviceRect(FPlot, h);
    PlotAround(r);
}

void TEditWindow::EndFigureUpdate(THeader* h) {
    // The counterpart, called after the change. The drawing rectangle is renewed before the figure
    // goes back into the index, and the device rectangle before the replot, so that neither step
    // works from the old bounds. Skipping this call after BeginFigureUpdate would leave the figure
    // out of the index.
    if (!FPlot || !h)
        return;
    brelUpdateOneDRect(FPlot, FView.vScale(), h);
    if (FPlot->AreaHed)
        RegisterHeaderArea(FPlot, h);
    UpdateOneIRect(FPlot, h);
    const gdi::TGdiRect r = FigureDeviceRect(FPlot, h);
    PlotAround(r);
}

void TEditWindow::NotifyTextChanged(THeader* h) {
    // Filters by type and group number itself, so callers may pass any figure. Group number 0 is
    // not reported, and neither is an SXF text, whose type differs from BREL_TEXT.
    if (h && h->nType == BREL_TEXT && h->nGroupNo != 0 && FChangedTextEvent)
        FChangedTextEvent(GetHWND(), h->nGroupNo, static_cast<TText*>(h->lpData));
}

void TEditWindow::NotifyPoly2Changed(THeader* h) {
    if (h && h->nType == BREL_POLYLINE2 && h->nGroupNo != 0 && FChangedPoly2Event)
        FChangedPoly2Event(GetHWND(), h->nGroupNo, static_cast<TPolyline2*>(h->lpData));
}

// ---------------------------------------------------------------------------
// Creation

THeader* TEditWindow::AddFigure(int32_t blockNo, uint32_t type, void* data, uint16_t allowZ,
                                int32_t surface) {
    // Takes ownership of data in every case: on success the header holds it, on failure it is
    // freed here. Callers must therefore not free it after a null result. The header comes back
    // without rectangles or index entry, which PlaceNewFigure supplies.
    THeader* h = FPlot ? brelAddHeader_mem(FPlot, blockNo) : nullptr;
    if (!h) {
        FreeFigureData(type, data);
        return nullptr;
    }
    h->nType = type;
    h->nLayer = 0;
    h->nAttr = 0;
    h->nColor = 7;
    h->nAllowZ = allowZ;
    h->nGroupNo = 0;
    h->nSurface = surface;
    h->bPlot = true;
    h->lpData = data;
    FModified = true;
    return h;
}

// Accepts null, so creators can pass on AddFigure's result unchecked. A non-null header implies a
// drawing, hence no test of FPlot. With deviceRect false, as in the _none variants, the device
// rectangle is left uncomputed. Nothing is replotted or recorded for undo here; InputText does
// both for itself.
void TEditWindow::PlaceNewFigure(THeader* h, bool deviceRect) {
    if (!h)
        return;
    brelUpdateOneDRect(FPlot, FView.vScale(), h);
    if (FPlot->AreaHed)
        RegisterHeaderArea(FPlot, h);
    if (deviceRect)
        UpdateOneIRect(FPlot, h);
}

// Builds the text record and links it, without placing it. AAngle is in radians and is stored as
// given.
THeader* TEditWindow::NewText(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                              const AnsiString& text, int32_t base, int32_t block, int32_t surface) {
    auto* t = static_cast<TText*>(BrelAllocMem(sizeof(TText)));
    if (!t)
        return nullptr;
    t->nBase = base;
    t->dX = X;
    t->dY = Y;
    t->dS = AAngle;
    // The stored length is a signed 16-bit value, so it is capped: a text of 40000 bytes gets
    // 32767 here, although the whole string is handed to BrelStrAlloc.
    t->nLen[0] = int16_t(std::min<size_t>(text.size(), 32767));
    // The second element of nLen is no length: it carries the angle-mode word that RevTextAngle
    // later reads and flips.
    t->nLen[1] = TextAngleModeWord(modes);
    t->dHeight = AHeight;
    t->lpStr = BrelStrAlloc(text);
    if (!t->lpStr) {
        FreeFigureData(BREL_TEXT, t);
        return nullptr;
    }
    return AddFigure(block, BREL_TEXT, t, 0, surface);
}

// The bare variant: the text is linked on surface 0 but gets neither rectangles nor an index
// entry.
THeader* TEditWindow::MakeText_core(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                                    const AnsiString& text, int32_t base, int32_t block) {
    return NewText(X, Y, AAngle, AHeight, modes, text, base, block, 0);
}

THeader* TEditWindow::MakeText(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                               const AnsiString& text, int32_t base, int32_t block, int32_t surface) {
    THeader* h = NewText(X, Y, AAngle, AHeight, modes, text, base, block, surface);
    PlaceNewFigure(h, true);
    return h;
}

THeader* TEditWindow::MakeText_none(double X, double Y, double AAngle, double AHeight, uint32_t modes,
                                    const AnsiString& text, int32_t base, int32_t block) {
    THeader* h = NewText(X, Y, AAngle, AHeight, modes, text, base, block, 0);
    PlaceNewFigure(h, false);
    return h;
}

// A byte-for-byte copy, so pointers inside the record still refer to the source's memory. Any
// owned pointer has to be reset in the copy, as MakeCircle and MakeEllipse do. Returns null when
// memory runs out.
template <class T> static T* CopyRecord(const T& source) {
    auto* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    if (r)
        std::memcpy(static_cast<void*>(r), &source, sizeof(T));
    return r;
}

// A failed copy skips AddFigure, and the null header then passes harmlessly through PlaceNewFigure
// to the caller.
THeader* TEditWindow::NewLine(const TLine& line, uint16_t allowZ, int32_t block, bool deviceRect) {
    TLine* l = CopyRecord(line);
    THeader* h = l ? AddFigure(block, BREL_LINE, l, allowZ, 0) : nullptr;
    PlaceNewFigure(h, deviceRect);
    return h;
}

THeader* TEditWindow::MakeLine(const TLine& line, uint16_t allowZ, int32_t block) {
    return NewLine(line, allowZ, block, true);
}

THeader* TEditWindow::MakeLine_none(const TLine& line, uint16_t allowZ, int32_t block) {
    return NewLine(line, allowZ, block, false);
}

THeader* TEditWindow::NewPolyline(const TPolyLine& poly, uint16_t allowZ, bool closed, bool deviceRect) {
    // Everything is checked before the first allocation. At least two points are needed, and block
    // 0 must exist because the figure always goes there.
    if (!FPlot || poly.nN < 2 || !poly.lpPoint || !FindBlockByNo(FPlot, 0))
        return nullptr;
    auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
    if (!pl)
        return nullptr;
    // A polygon keeps a spare entry after its points holding the first one.
    const int32_t n = poly.nN;
    pl->lpPoint = static_cast<TPointX*>(BrelAllocMem(int32_t(sizeof(TPointX)) * (closed ? n + 1 : n)));
    if (!pl->lpPoint) {
        BrelFreeMem(pl);
        return nullptr;
    }
    // The count excludes the closing entry. A closed triangle has nN = 3 but four allocated
    // points, with lpPoint[3] equal to lpPoint[0]; code that copies or resizes a polygon has to
    // keep room for the extra one.
    pl->nN = n;
    std::memcpy(static_cast<void*>(pl->lpPoint), poly.lpPoint, sizeof(TPointX) * size_t(n));
    if (closed)
        pl->lpPoint[n] = pl->lpPoint[0];
    THeader* h = AddFigure(0, closed ? BREL_POLYGON : BREL_POLYLINE, pl, allowZ, 0);
    PlaceNewFigure(h, deviceRect);
    return h;
}

THeader* TEditWindow::MakePolyline(const TPolyLine& poly, uint16_t allowZ, bool closed) {
    return NewPolyline(poly, allowZ, closed, true);
}

THeader* TEditWindow::MakePolyline_none(const TPolyLine& poly, uint16_t allowZ, bool closed) {
    return NewPolyline(poly, allowZ, closed, false);
}

THeader* TEditWindow::MakeCircle(const TCircle& circle, uint16_t allowZ, int32_t block) {
    TCircle* c = CopyRecord(circle);
    if (!c)
        return nullptr;
    c->PlotPoly = TPolyLine{}; // the work polyline belongs to the source
    THeader* h = AddFigure(block, BREL_CIRCLE, c, allowZ, 0);
    PlaceNewFigure(h, true);
    return h;
}

THeader* TEditWindow::MakeEllipse(const TEllipse& ellipse, uint16_t allowZ, int32_t block) {
    TEllipse* e = CopyRecord(ellipse);
    if (!e)
        return nullptr;
    // Cleared for the same reason as in MakeCircle: otherwise two records would refer to one point
    // buffer.
    e->PlotPoly = TPolyLine{};
    THeader* h = AddFigure(block, BREL_ELLIPSE, e, allowZ, 0);
    PlaceNewFigure(h, true);
    return h;
}

// ---------------------------------------------------------------------------
// Text edits

// An SXF text: the new height scales the width too.
static void ApplySxfText(THeader* h, const TOneLineTextArgs& a) {
    auto* t = static_cast<TText_Struct*>(h->lpData);
    const AnsiString text = ToAnsi(a.Text);
    // Height 4 changed to 6 gives a ratio of 1.5, and a width of 3 becomes 4.5. An old height of 0
    // or less cannot be divided by, so the ratio is then 1 and both sizes stay as they were.
    const double ratio = t->height > 0 ? a.Height / t->height : 1.0;
    t->height *= ratio;
    t->width *= ratio;
    // Clearing the whole field first keeps the tail of a longer old text from showing up behind a
    // shorter new one. The copy is limited to 256 bytes.
    std::memset(t->str, 0, sizeof t->str);
    std::memcpy(t->str, text.data(), AnsiPrefixLength(std::string_view(text.data(), text.size()), 256));
    t->color = a.ColorNo;
    h->nColor = a.ColorNo;
    t->angle = a.AngleDeg;
    // The feature it was imported from keeps its own copy of the text.
    TSxfFeatureText f;
    if (ReadSxfFeatureText(h, f)) {
        f.Str.fill(0);
        std::memcpy(f.Str.data(), t->str, 256);
        // Scaled by the same ratio, not set to the dialog's height, so the feature's own sizes
        // keep their proportion to each other.
        f.Part.height *= ratio;
        f.Part.width *= ratio;
        f.Color = a.ColorNo;
        WriteSxfFeatureText(h, f);
    }
}

// Serves both text kinds through one dialog. The dialog edits the copy in a, so Cancel leaves the
// figure untouched.
bool TEditWindow::EditText(THeader* h, int32_t) {
    const auto& dialog = EditDialogServices().EditOneLineText;
    if (!h || !dialog || (h->nType != BREL_TEXT && h->nType != BREL_SXFTEXT) || !h->lpData)
        return false;
    const bool sxf = h->nType == BREL_SXFTEXT;
    // Both casts view the same lpData, but only the pointer that matches the figure's type may be
    // read; sxf decides which.
    auto* t = static_cast<TText*>(h->lpData);
    auto* st = static_cast<TText_Struct*>(h->lpData);
    TOneLineTextArgs a;
    if (sxf) {
        a.Text = FromAnsi(std::string_view(st->str, strnlen(st->str, sizeof st->str)));
        a.Height = st->height;
        a.AngleDeg = st->angle;
    } else {
        a.Text = FromAnsi(std::string_view(t->lpStr ? t->lpStr : ""));
        a.Height = t->dHeight;
        a.ShowUnit = true;
        // Plain texts store radians, while SXF texts and the dialog use degrees. A dS of π/2 is
        // shown as 90 and converted back the same way after the dialog.
        a.AngleDeg = t->dS * 180.0 / kPi;
    }
    a.ColorNo = h->nColor;
    a.ShowFont = IsDebug();
    a.FontLine = std::to_string(h->nAttr) + ": ";
    // The attribute number is checked against the 256 table entries before it is used as an index.
    // If it is out of range or its entry is no record, the font line shows the number alone.
    if (h->nAttr >= 0 && h->nAttr < 256 && IsTableRecord(FPlot->lpText[h->nAttr]))
        a.FontLine += FromAnsi(
            std::string_view(FPlot->lpText[h->nAttr]->szName, strnlen(FPlot->lpText[h->nAttr]->szName, 32)));
    a.AllowAngleEdit = true;
    // The SXF branch divides and scales by height, so only a positive one is accepted; written as
    // a negated comparison, the test turns away NaN as well.
    if (!dialog(GetForm(), a) || (sxf && !(a.Height > 0)))
        return false;
    if (sxf) {
        RecordTextUndo({h});
        BeginFigureUpdate(h);
        ApplySxfText(h, a);
        EndFigureUpdate(h);
        FModified = true;
        return true;
    }
    const AnsiString text = ToAnsi(a.Text);
    // Allocated before anything is recorded or changed, so running out of memory leaves the text
    // as it was and adds no undo step.
    char* s = BrelStrAlloc(text);
    if (!s)
        return false;
    // The undo copy has to be taken first, while the old string, height, colour and angle are
    // still in the record.
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    BrelFreeMem(t->lpStr);
    t->lpStr = s;
    t->nLen[0] = int16_t(std::min<size_t>(text.size(), 32767));
    t->dHeight = a.Height;
    h->nColor = a.ColorNo;
    t->dS = a.AngleDeg * kPi / 180.0;
    EndFigureUpdate(h);
    FModified = true;
    NotifyTextChanged(h);
    return true;
}

// Renames a section figure and, with it, the texts in blocks 300 to 499 that quote its name as a
// pair. Names are compared and replaced as ANSI bytes on both sides; only the dialog sees
// converted text.
bool TEditWindow::EditText_Danmen(THeader* h, int32_t) {
    const auto& dialog = EditDialogServices().EditOneLineText;
    if (!h || !dialog || h->nType != BREL_DANMEN || !h->lpData)
        return false;
    auto* d = static_cast<TBrelDanmen*>(h->lpData);
    const std::string oldName(d->szName, strnlen(d->szName, sizeof d->szName));
    if (oldName.empty())
        return false;
    TOneLineTextArgs a;
    a.Text = FromAnsi(oldName);
    a.Height = d->dHeight;
    a.ColorNo = d->nTextColor;
    a.ShowUnit = true;
    a.ShowFont = IsDebug();
    a.FontLine = std::to_string(d->nTextAttr) + ": ";
    if (!dialog(GetForm(), a))
        return false;
    AnsiString newAnsi = ToAnsi(a.Text);
    // The cut to 31 bytes comes before the check for duplicates, so two long names that differ
    // only beyond that point count as the same name.
    std::string newName(newAnsi.data(),
                        AnsiPrefixLength(std::string_view(newAnsi.data(), newAnsi.size()), 31));
    bool taken = false;
    // The figure itself is skipped, so keeping the old name passes. Hidden sections are skipped
    // too: a deleted section does not block its name.
    ForEachFigure(FPlot, [&](TBlock*, THeader* o) {
        if (o != h && o->nType == BREL_DANMEN && o->bPlot && o->lpData) {
            auto* od = static_cast<TBrelDanmen*>(o->lpData);
            taken = taken || std::string(od->szName, strnlen(od->szName, sizeof od->szName)) == newName;
        }
    });
    if (taken) {
        ShowWarning("同一の断面名称が存在します");
        return false;
    }
    // The texts of the section blocks that name the section as "A-A".
    std::vector<THeader*> changed{h};
    // Runs parallel to changed with an offset of one: changed[0] is the section, so renamed[i]
    // belongs to changed[i + 1]. The two push_back calls below must stay together.
    std::vector<std::string> renamed;
    if (newName != oldName)
        ForEachFigure(FPlot, [&](TBlock* b, THeader* o) {
            if (o->nType != BREL_TEXT || b->nBlock < 300 || b->nBlock > 499 || !o->lpData)
                return;
            auto* t = static_cast<TText*>(o->lpData);
            std::string s(t->lpStr ? t->lpStr : "");
            if (ReplaceSectionPair(s, oldName, newName)) {
                changed.push_back(o);
                renamed.push_back(std::move(s));
            }
        });
    // One undo step covers the section and all its texts, and it is recorded before the first of
    // them is written.
    RecordTextUndo(changed);
    std::memset(d->szName, 0, sizeof d->szName);
    std::memcpy(d->szName, newName.data(), newName.size());
    d->dHeight = a.Height;
    d->nTextColor = a.ColorNo;
    // The second height follows the text height: 3.0 gives 3.3.
    d->dHeightDan = 1.1 * a.Height;
    for (size_t i = 0; i < renamed.size(); ++i) {
        auto* t = static_cast<TText*>(changed[i + 1]->lpData);
        if (char* n = BrelStrAlloc(AnsiString(renamed[i]))) {
            BrelFreeMem(t->lpStr);
            t->lpStr = n;
            t->nLen[0] = int16_t(std::min<size_t>(renamed[i].size(), 32767));
        }
    }
    // Figures in several blocks may have changed, so all rectangles are renewed in one pass
    // instead of bracketing each figure.
    UpdateDRect();
    DovPlot();
    FModified = true;
    return true;
}

bool TEditWindow::EditText_RouteDim(THeader* h, int32_t) {
    const auto& dialog = EditDialogServices().EditTwoStrings;
    if (!h || !dialog || h->nType != BREL_ROUTEDIM || !h->lpData)
        return false;
    auto* r = static_cast<TRouteDim*>(h->lpData);
    TTwoStringArgs a;
    a.Upper = FromAnsi(std::string_view(r->szStr1 ? r->szStr1 : ""));
    a.Lower = FromAnsi(std::string_view(r->szStr2 ? r->szStr2 : ""));
    if (!dialog(GetForm(), a))
        return false;
    char* s1 = BrelStrAlloc(ToAnsi(a.Upper));
    char* s2 = BrelStrAlloc(ToAnsi(a.Lower));
    // Both strings must exist before the record is touched; if one allocation fails, the other is
    // released and the old texts stay.
    if (!s1 || !s2) {
        BrelFreeMem(s1);
        BrelFreeMem(s2);
        return false;
    }
    RecordTextUndo({h});
    BeginFigureUpdate(h);
    BrelFreeMem(r->szStr1);
    BrelFreeMem(r->szStr2);
    r->szStr1 = s1;
    r->szStr2 = s2;
    EndFigureUpdate(h);
    FModified = true;
    return true;
}

// Flips a figure's text to read the other way, by a rule that depends on the type. flg matters
// only to parallel dimensions, where it picks the text. Types without a case return false before
// the drawing is marked as modified.
bool TEditWindow::RevTextAngle(THeader* h, int32_t flg) {
    if (!h || !h->lpData)
        return false;
    switch (h->nType) {
    case BREL_TEXT: {
        auto* t = static_cast<TText*>(h->lpData);
        BeginFigureUpdate(h);
        const uint16_t mode = uint16_t(t->nLen[1]);
        // With exactly one direction bit set, the flip exchanges 2 and 4 and keeps the other bits:
        // mode 3 becomes 5. With neither or both set, the angle itself is turned instead.
        if ((mode & 6) == 2 || (mode & 6) == 4) {
            t->nLen[1] = int16_t((mode & ~uint16_t(6)) | ((mode & 6) == 2 ? 4 : 2));
        } else {
            // The turn is π, or π/2 when FExtendPoly2Edit is set, and the sum is brought back into
            // one turn: 3π/2 + π gives π/2. The base code is mirrored with it (10 becomes 32) and
            // the offsets change sign.
            t->dS = NormRad(t->dS + (FExtendPoly2Edit ? kPi / 2 : kPi));
            t->nBase = MirrorTextBase(t->nBase);
            t->dMvX = -t->dMvX;
            t->dMvY = -t->dMvY;
        }
        EndFigureUpdate(h);
        break;
    }
    case BREL_SXFTEXT: {
        auto* t = static_cast<TText_Struct*>(h->lpData);
        BeginFigureUpdate(h);
        // The same half turn in degrees: 270 + 180 = 450 becomes 90. fmod can return a negative
        // value for a negative angle, hence the correction after it.
        t->angle = std::fmod(t->angle + 180.0, 360.0);
        if (t->angle < 0)
            t->angle += 360.0;
        // Base points run from 1 to 9, and the opposite one is 10 minus the number: 1 and 9 change
        // places, 2 and 8 too, 5 stays. Values outside the range are left alone.
        if (t->b_pnt >= 1 && t->b_pnt <= 9)
            t->b_pnt = 10 - t->b_pnt;
        TSxfFeatureText f;
        if (ReadSxfFeatureText(h, f)) {
            // The imported feature's copy is turned from its own angle and base point, not
            // overwritten with the figure's values.
            f.Part.angle = std::fmod(f.Part.angle + 180.0, 360.0);
            if (f.Part.angle < 0)
                f.Part.angle += 360.0;
            if (f.Part.b_pnt >= 1 && f.Part.b_pnt <= 9)
                f.Part.b_pnt = 10 - f.Part.b_pnt;
            WriteSxfFeatureText(h, f);
        }
        EndFigureUpdate(h);
        break;
    }
    case BREL_ROUTEDIM: {
        auto* r = static_cast<TRouteDim*>(h->lpData);
        BeginFigureUpdate(h);
        // Switches between 0 and 1.
        r->ssFlg = 1 - r->ssFlg;
        EndFigureUpdate(h);
        break;
    }
    case BREL_PARADIM: {
        auto* d = static_cast<TBrelParaDim*>(h->lpData);
        // Picks the flag of the text that was hit: 1 or 2 selects nValue[0], 17 selects nValue[1]
        // and 33 selects nValue[2]. Any other value changes no flag, yet the notification below is
        // still sent, with state 0.
        int32_t* f = flg == 1 || flg == 2 ? &d->nValue[0]
                     : flg == 17          ? &d->nValue[1]
                     : flg == 33          ? &d->nValue[2]
                                          : nullptr;
        BeginFigureUpdate(h);
        if (f)
            *f = *f == 0 ? 1 : 0;
        EndFigureUpdate(h);
        // flg / 16 turns the hit code into the text's index (1 gives 0, 17 gives 1, 33 gives 2).
        // The last argument is the state after the switch, so this has to follow the assignment.
        SendNotifyDwaEdit(FNotifyDwaEdit, FuID, uint32_t(h->nGroupNo), h->nType, etAngleRev,
                          uint32_t(flg / 16), f && *f != 0 ? 1 : 0);
        break;
    }
    default:
        return false;
    }
    FModified = true;
    NotifyTextChanged(h);
    return true;
}

bool TEditWindow::FactTextAll() {
    const auto& dialog = EditDialogServices().InputFact;
    if (!FPlot || !dialog)
        return false;
    double factor = 0;
    const int32_t help = GetGeneHelpContext(mhFontSizeAll);
    // A factor of 1 would change nothing, and the negated comparison rejects 0 (Cancel), negative
    // values and NaN alike. The callback lets the dialog replot the drawing while it is open.
    if (!dialog(
            GetForm(), factor, [this] { DovPlot(); }, help) ||
        factor == 1.0 || !(factor > 0))
        return false;
    brelZoomFontSize(FPlot, factor);
    // Only the rectangles that read text sizes can have changed: those are
    // renewed where the index can vouch for the rest, else the full pass.
    FView.PrepareContext(FView.GrCtrl());
    if (RenewTextSizeRects(FPlot, FView.vScale()))
        brelCalcRect(&FView.GrCtrl(), FPlot);
    else
        UpdateDRect();
    DovPlot();
    FModified = true;
    return true;
}

// ---------------------------------------------------------------------------
// Moves and deletions

bool TEditWindow::MoveHeader(THeader* h, double mx, double my) {
    // A zero shift counts as nothing done: it returns false and does not mark the drawing as
    // modified.
    if (!FPlot || !h || (mx == 0 && my == 0))
        return false;
    BeginFigureUpdate(h);
    const bool ok = ShiftHeader(FPlot, h, mx, my);
    EndFigureUpdate(h);
    FModified = true;
    NotifyTextChanged(h);
    return ok;
}

bool TEditWindow::MoveFigBlock(int32_t st, int32_t ed, double mx, double my) {
    // The numbers of the range that name a block, each once: a wide range
    // costs no more than the drawing's blocks.
    std::vector<int32_t> blocks;
    for (const TBlock* b = FPlot ? FPlot->lpTopBlock : nullptr; b; b = b->lpNext)
        if (b->nBlock >= st && b->nBlock <= ed)
            blocks.push_back(b->nBlock);
    // std::unique drops only neighbouring repeats, so the sort is required. Blocks numbered 310,
    // 305, 310 become 305, 310; without this, 310 would be handed on twice.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return MoveFigBlock(blocks, mx, my);
}

bool TEditWindow::MoveFigBlock(const std::vector<int32_t>& blocks, double mx, double my) {
    return MoveBlocksOnPaper(FPlot, GetGrCtl(), blocks, mx, my);
}

void TEditWindow::DeleteHeader(THeader* h) {
    // A figure that is already hidden is left alone, so deleting it twice adds no second undo
    // step.
    if (!FPlot || !h || !h->bPlot)
        return;
    // The undo item must take the header while it is still shown; taken after SetHeaderPlot, it
    // would remember the hidden state and undoing would bring nothing back. The header itself
    // stays linked in its block.
    FUndo->AddUndoData(ueDelete)->AddUndoHead(static_cast<void*>(h), -1);
    SetHeaderPlot(h, false, -1);
    const gdi::TGdiRect r = FigureDeviceRect(FPlot, h);
    PlotAround(r);
    FModified = true;
}

void TEditWindow::DeleteCommand() {
    // DeleteSelectHeader's result is not used here; a moved history index is the sign that
    // something was deleted. An empty selection thus leaves no entry in the command history.
    const int32_t before = FUndo->Index();
    DeleteSelectHeader();
    if (FUndo->Index() != before)
        RecordCommand(this, 48);
}

void TEditWindow::InputText(double dX, double dY) {
    const auto& dialog = EditDialogServices().InputText;
    if (!FPlot || !dialog)
        return;
    TInputTextArgs a;
    GetLayerListSpc(a.Layers);
    // The list is sorted by name, so the preselected layer is the first by name, not the one with
    // the lowest number. Without layers the dialog starts with -1.
    a.LayerNo = a.Layers.empty() ? -1 : a.Layers.front().second;
    if (!dialog(GetForm(), a))
        return;
    // The dialog's degrees become radians. Mode 1 sets only the no-turning bit, 11 is the base
    // code, and the text goes to block 0 on surface 0.
    THeader* h = MakeText(dX, dY, a.AngleDeg * kPi / 180.0, a.Height, 1, ToAnsi(a.Text), 11, 0, 0);
    if (!h)
        return;
    h->nColor = a.ColorNo;
    // A layer number of -1 would wrap to 65535 in the unsigned field, so it becomes layer 0.
    h->nLayer = uint16_t(std::max(0, a.LayerNo));
    // Recorded as not yet there, so that undoing hides it again.
    h->bPlot = false;
    FUndo->AddUndoData(ueDelete)->AddUndoHead(static_cast<void*>(h), -1);
    h->bPlot = true;
    const gdi::TGdiRect r = FigureDeviceRect(FPlot, h);
    PlotAround(r);
    FModified = true;
}

// ---------------------------------------------------------------------------
// Undo and redo

bool TEditWindow::UndoRedoCommand(bool redo) {
    if (redo ? !FUndo->CanRedo() : !FUndo->CanUndo())
        return false;
    // Tools are cancelled before the step, so that no half-finished operation carries on with
    // figures the step shows, hides or changes.
    FToolMgr->AllCancel();
    const TEditDialogServices& sv = EditDialogServices();
    // The content flags matter only to an open 3D view; a window that keeps
    // its view commands' state and has no view open does not scan.
    const bool view = sv.ModelViewChanged && (!FOverlays || FOverlays->ModelView);
    const int32_t before = view ? DrawingContentFlags(FPlot) : 0;
    if (redo)
        FUndo->Redo();
    else
        FUndo->Undo();
    const int32_t after = view ? DrawingContentFlags(FPlot) : 0;
    FToolMgr->UpdateSelectShape();
    if (sv.LayerDialogChanged)
        sv.LayerDialogChanged(this);
    if (view) {
        // Losing the last surface figure takes precedence: flags 7 before and 3 after send kind 1.
        // If a raster figure is there on both sides (3 and 3), kind 2 is sent. A raster that only
        // appears or disappears (1 and 3) sends nothing.
        if ((before & 4) && !(after & 4))
            sv.ModelViewChanged(this, 1);
        else if ((before & 2) && (after & 2))
            sv.ModelViewChanged(this, 2);
    }
    FModified = true;
    AllRedraw();
    return true;
}

bool TEditWindow::ClearUndoMemory() {
    // An empty history returns before the question, so the user is not asked about nothing.
    if (FUndo->Count() == 0)
        return false;
    if (!AskUser(*this, "この操作を行うと、編集前の状態へ戻せなくなります\r\n実行してよろしいですか？",
                 TAskKind::OkCancel, TAskIcon::Warning))
        return false;
    FUndo->Clear(0);
    return true;
}

// ---------------------------------------------------------------------------
// Whole-page commands

int32_t TEditWindow::RemoveDuplicates() {
    if (!FPlot || !AskUser(*this, "重複している図形を削除します。\r\n\r\nよろしいですか？", TAskKind::YesNo,
                           TAskIcon::Question))
        return 0;
    if (!FPlot->AreaHed)
        UpdateDRect();
    // Remembers which figures were visible beforehand, so that the count after the pass covers
    // only those it has hidden, not those hidden earlier.
    std::vector<THeader*> shown;
    // The item is built outside the history and takes every figure, because which ones will be
    // hidden is not known until the pass has run. It must be filled before that pass, while the
    // old visibility still stands.
    auto item = FUndo->CreateUndoItem(ueDelete);
    auto* del = static_cast<TDeleteUndo*>(item.get());
    ForEachFigure(FPlot, [&](TBlock*, THeader* h) {
        del->_AddUndoHead(h, -1);
        if (h->bPlot)
            shown.push_back(h);
    });
    del->Sort();
    FView.PrepareContext(FView.GrCtrl());
    HideDuplicateHeaders(&FView.GrCtrl(), FPlot, nullptr);
    const auto hidden =
        int32_t(std::count_if(shown.begin(), shown.end(), [](const THeader* h) { return !h->bPlot; }));
    // A pass that found nothing records nothing and keeps the redo steps.
    if (hidden > 0) {
        FUndo->AddUndoData2(std::move(item));
        FModified = true;
        AllRedraw();
    }
    // Reached even when nothing was hidden; the return value is what tells the two cases apart.
    RecordCommand(this, 219);
    Inform(this, "削除しました。", TAskIcon::Information);
    return hidden;
}

int32_t TEditWindow::DimInsideAll() {
    if (!FPlot)
        return 0;
    // The routes are gathered first and replaced later, because adding headers during the walk
    // would change the lists being walked.
    std::vector<THeader*> routes;
    ForEachFigure(FPlot, [&](TBlock*, THeader* h) {
        if (h->nType != BREL_ROUTE || !h->bPlot || !h->lpData)
            return;
        const int32_t kind = static_cast<TBrelRoute*>(h->lpData)->nKind;
        // Accepts 20 to 25 and 30 to 35 except 32, the kind the command produces. A second run
        // therefore finds nothing to convert.
        if ((kind >= 20 && kind <= 25) || (kind >= 30 && kind <= 35))
            if (kind != 32)
                routes.push_back(h);
    });
    if (routes.empty())
        return 0;
    // Each route figure is replaced by a copy of kind 32 built afresh; the
    // one delete item shows the old figures again and hides the new ones.
    std::vector<std::pair<THeader*, THeader*>> pairs;
    for (THeader* h : routes) {
        // A route that cannot be copied or given a header is skipped and stays as it is; the
        // others are still converted.
        void* data = CopyFigureData(BREL_ROUTE, h->lpData);
        if (!data)
            continue;
        THeader* n = brelAddHeader_mem2(FPlot, h->lpParent);
        if (!n) {
            FreeFigureData(BREL_ROUTE, data);
            continue;
        }
        // CopyHead overwrites the whole identity of the new header, so its own ID is saved and put
        // back; otherwise old and new figure would share one.
        const uint32_t id = n->HeaderID;
        n->CopyHead(*h, false, true);
        n->HeaderID = id;
        n->lpData = data;
        // The copied pointer would refer to the old route's sub-figures. The new route starts
        // without any and gets its own from ExpandPlotRoute.
        n->lpSubHeader = nullptr;
        n->bPlot = false;
        static_cast<TBrelRoute*>(data)->nKind = 32;
        pairs.emplace_back(h, n);
    }
    if (pairs.empty())
        return 0;
    // Recorded while the old figures are shown and the new ones still hidden; that state is what
    // undo returns to. The loop that swaps them must come afterwards.
    TUndoItem* item = FUndo->AddUndoData(ueDelete);
    for (auto& [old, fresh] : pairs) {
        item->AddUndoHead(static_cast<void*>(old), -1);
        item->AddUndoHead(static_cast<void*>(fresh), -1);
    }
    for (auto& [old, fresh] : pairs) {
        // The old route leaves the index before it is hidden, so that it is no longer found there.
        if (FPlot->AreaHed)
            RemoveHeaderArea(FPlot, old);
        SetHeaderPlot(old, false, -1);
        fresh->bPlot = true;
        try {
            ExpandPlotRoute(FPlot, fresh);
        } catch (const std::exception&) {
            // A route whose table entry is gone keeps no sub-figures.
        }
        SetHeaderPlot(fresh, true, -1);
    }
    UpdateDRect();
    FModified = true;
    AllRedraw();
    return int32_t(pairs.size());
}

void TEditWindow::ProjectSouthWest(bool perspective) {
    if (!FPlot)
        return;
    if (perspective)
        PerspectiveView(FPlot);
    else
        IsometricView(FPlot);
    // The history's items hold coordinates from before the projection.
    FUndo->Clear(0);
    // The projection moves the coordinates, so the rectangles are renewed before AutoScale fits
    // the view.
    UpdateDRect();
    FModified = true;
    AutoScale();
}

void TEditWindow::GetLayerList(TNamedNumbers& list) {
    const uint32_t lu = GetLuVersion();
    // The wide range up to 4095 is used only with an interface present that reports a version
    // below 0x01060000; otherwise the list ends at 4086.
    list = MakeLayerList(FPlot, FLuInterface && lu < 0x01060000, false);
}

void TEditWindow::GetLayerListSpc(TNamedNumbers& list) {
    GetLayerList(list);
    // Built with wide off, this second list holds ordinary layers only up to 4086. Everything from
    // 4090 on is therefore a special entry, and the filter appends just those behind the sorted
    // names.
    const TNamedNumbers spc = MakeLayerList(FPlot, false, true);
    for (const auto& e : spc)
        if (e.second >= 4090)
            list.push_back(e);
}

} // namespace kel
