/*
 * Finds the table numbers that figures hold and rewrites them, either to merge one drawing into
 * another or to move a single table entry. The reading side is a set of visitors: VisitFigureRefs
 * picks one by reference kind, and it hands each number to a callback and stores back what the
 * callback leaves. For a merge, MakeRenumber must first fill the pairs of a table, and
 * RenumberHeader then maps one figure through them. For a move, brelRenumber changes the table
 * first, then the numbers that other tables hold, then the figures of the blocks.
 */
#include "engine/drawing/BrelRenum.h"

#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/internal/Slots.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/KelError.h"

#include <atomic>
#include <cstring>
#include <string>

namespace kel {

namespace {

// Copies through memcpy because the offset is a raw byte position that need not suit T's
// alignment. A uint16_t field arrives as 0 to 65535, never negative, and what fn leaves has to fit
// T again.
template <class T> void VisitField(void* data, size_t offset, const std::function<void(int32_t&)>& fn) {
    auto* at = static_cast<unsigned char*>(data) + offset;
    T raw;
    std::memcpy(&raw, at, sizeof(T));
    int32_t v = raw;
    fn(v);
    raw = static_cast<T>(v);
    std::memcpy(at, &raw, sizeof(T));
}

void VisitI32(void* data, size_t offset, const std::function<void(int32_t&)>& fn) {
    VisitField<int32_t>(data, offset, fn);
}

// The callback works on an int32 copy, so one callback signature serves fields of other integer
// widths too.
template <class T> void VisitValue(T& field, const std::function<void(int32_t&)>& fn) {
    int32_t v = field;
    fn(v);
    field = static_cast<T>(v);
}

// Tells for which figures the header's nAttr is a line number. In other types the same field means
// something else: VisitFigureRefs treats it as a Hata number for BREL_PARADIM and a Dan number for
// BREL_DANMEN, and VisitText as a text number. A type must not be listed under two kinds, or its
// nAttr would be mapped twice.
bool IsLineAttrKind(uint32_t t) noexcept {
    switch (t) {
    case BREL_POINTZ:
    case BREL_POINTCLOUD:
    case BREL_POINTCLOUD_DIV:
    case BREL_LINE:
    case BREL_TYUPOINT:
    case BREL_LINE2:
    case BREL_LINEOFFSET:
    case BREL_LINEDIM:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
    case BREL_RECT:
    case BREL_ORVLINE2R:
    case BREL_POLYLINE:
    case BREL_POLYLINE_DIV:
    case BREL_NURBS:
    case BREL_POLYGON:
    case BREL_ROUTEDIM:
    case BREL_HATCHSOLID:
    case BREL_ROUTE:
        return true;
    default:
        return false;
    }
}

// The kind decides which number, if any, lies at a given offset of a route record, so callers read
// it before touching offsets 28, 32 or 36. The data must not be null.
int32_t RouteKind(const void* data) {
    int32_t k = 0;
    std::memcpy(&k, static_cast<const unsigned char*>(data) + offsetof(TBrelRoute, nKind), sizeof(k));
    return k;
}

// BREL_DANMEN records start with an int32 that selects between two layouts; the callers test it
// against 0. The data must not be null.
int32_t FirstInt(const void* data) {
    int32_t v = 0;
    std::memcpy(&v, data, sizeof(v));
    return v;
}

// Offsets of the paper-line record (two line states of four int32).
constexpr size_t kPaperLayer[2] = {offsetof(TPaperLine, OutPaperLine) + offsetof(TLineState, nLayer),
                                   offsetof(TPaperLine, InPaperLine) + offsetof(TLineState, nLayer)};
// Index 0 is the outer line and 1 the inner one, as in kPaperLayer. Each offset is the line
// state's place in the record plus the field's place in that state.
constexpr size_t kPaperPen[2] = {offsetof(TPaperLine, OutPaperLine) + offsetof(TLineState, nPenNo),
                                 offsetof(TPaperLine, InPaperLine) + offsetof(TLineState, nPenNo)};

// The header number is visited before the null test, so a figure without data still has its nAttr
// renumbered.
void VisitLine(THeader& h, const std::function<void(int32_t&)>& fn) {
    void* d = h.lpData;
    if (IsLineAttrKind(h.nType))
        VisitValue(h.nAttr, fn);
    if (!d)
        return;
    switch (h.nType) {
    case BREL_POLYLINE2: {
        auto* p = static_cast<TPolyline2*>(d);
        // Both point arrays are walked with the same count nn and either may be null. They are
        // visited together so that their line numbers stay in step.
        for (int32_t i = 0; i < p->nn; ++i) {
            if (p->lpPnt)
                VisitValue(p->lpPnt[i].nAttr, fn);
            if (p->PntBuf)
                VisitValue(p->PntBuf[i].nAttr, fn);
        }
        break;
    }
    case BREL_ROUTE:
        // Only kind 0 keeps a line number at offset 32. In kinds 10 and 12 the same offset holds a
        // text number, which VisitText handles.
        if (RouteKind(d) == 0)
            VisitI32(d, 32, fn);
        break;
    case BREL_PARADIM:
        VisitI32(d, 48, fn);
        break;
    case BREL_AXISLINE: {
        auto* a = static_cast<TBrelAxisLine*>(d);
        VisitValue(a->nAttr1, fn);
        VisitValue(a->nAttr2, fn);
        break;
    }
    case BREL_DANMEN:
        VisitI32(d, 24, fn);
        // The second line number moves with the layout: it is at offset 80 when the first int32 is
        // not 0, and at 56 when it is 0.
        VisitI32(d, FirstInt(d) != 0 ? 80 : 56, fn);
        break;
    case BREL_PAPERLINE:
        VisitI32(d, kPaperPen[0], fn);
        VisitI32(d, kPaperPen[1], fn);
        break;
    default:
        break;
    }
}

void VisitText(THeader& h, const std::function<void(int32_t&)>& fn) {
    void* d = h.lpData;
    if (h.nType == BREL_TEXT || h.nType == BREL_SXFTEXT)
        VisitValue(h.nAttr, fn);
    if (!d)
        return;
    switch (h.nType) {
    case BREL_POLYLINE2: {
        auto* p = static_cast<TPolyline2*>(d);
        for (int32_t i = 0; p->lpText && i < p->snn; ++i)
            VisitValue(p->lpText[i].nAttr, fn);
        break;
    }
    case BREL_ROUTE: {
        // Kind 10 has a 16-bit text number at offset 32, kind 12 a 32-bit one there, and kinds 20
        // to 25 and 30 to 35 one at offset 28. For other kinds, such as 26, nothing is passed,
        // since those bytes are not known here as a text number.
        int32_t k = RouteKind(d);
        if (k == 10)
            VisitField<uint16_t>(d, 32, fn);
        else if (k == 12)
            VisitI32(d, 32, fn);
        else if ((k >= 20 && k <= 25) || (k >= 30 && k <= 35))
            VisitI32(d, 28, fn);
        break;
    }
    case BREL_PARADIM:
        for (size_t off : {60u, 76u, 92u})
            VisitI32(d, off, fn);
        break;
    case BREL_ROUTEDIM:
        VisitI32(d, 12, fn);
        break;
    case BREL_AXISLINE:
        VisitValue(static_cast<TBrelAxisLine*>(d)->nTxtAttr, fn);
        break;
    case BREL_DANMEN:
        VisitI32(d, 32, fn);
        // The text number at 88 is visited only in the layout whose first int32 is not 0.
        if (FirstInt(d) != 0)
            VisitI32(d, 88, fn);
        break;
    default:
        break;
    }
}

// The header layer is visited for each figure type, with or without data; the switch adds the
// layers that some records hold besides it.
void VisitLayer(THeader& h, const std::function<void(int32_t&)>& fn) {
    VisitValue(h.nLayer, fn);
    void* d = h.lpData;
    if (!d)
        return;
    switch (h.nType) {
    case BREL_LINEDIM:
        VisitI32(d, 92, fn);
        break;
    case BREL_POLYLINE2: {
        auto* p = static_cast<TPolyline2*>(d);
        VisitValue(p->nLineLayer, fn);
        VisitValue(p->nTextLayer, fn);
        break;
    }
    case BREL_ROUTE: {
        int32_t k = RouteKind(d);
        if (k == 0) {
            // Stored as layer + 1; 0 means no layer.
            VisitI32(d, 36, [&](int32_t& v) {
                // The callback must see the real layer, so the shift is undone and redone around
                // it. A stored 5 is passed as 4, and if fn turns that into 9, 10 is stored. A 0
                // stays 0 and never reaches fn.
                if (v == 0)
                    return;
                int32_t layer = v - 1;
                fn(layer);
                v = layer + 1;
            });
        } else if (k == 10) {
            // Unlike kind 0, this 16-bit layer is stored without the shift by one.
            VisitField<uint16_t>(d, 36, fn);
        }
        break;
    }
    case BREL_PAPERLINE:
        VisitI32(d, kPaperLayer[0], fn);
        VisitI32(d, kPaperLayer[1], fn);
        break;
    default:
        break;
    }
}

void VisitRoute(THeader& h, const std::function<void(int32_t&)>& fn) {
    void* d = h.lpData;
    if (!d)
        return;
    switch (h.nType) {
    case BREL_ROUTE:
        VisitI32(d, 0, fn);
        break;
    case BREL_PARADIM:
        VisitI32(d, 20, fn);
        break;
    case BREL_ROUTEDIM:
        VisitI32(d, 0, fn);
        break;
    case BREL_DANMEN:
        VisitI32(d, 8, fn);
        break;
    default:
        break;
    }
}

// Arrow numbers sit at both ends of each BREL_POLYLINE2 point. Dimension figures have none here:
// they refer to a dimension style, whose arrow numbers RewriteTableRefs changes.
void VisitArrow(THeader& h, const std::function<void(int32_t&)>& fn) {
    if (h.nType != BREL_POLYLINE2 || !h.lpData)
        return;
    auto* p = static_cast<TPolyline2*>(h.lpData);
    for (int32_t i = 0; p->lpPnt && i < p->nn; ++i) {
        VisitValue(p->lpPnt[i].stArrowNo, fn);
        VisitValue(p->lpPnt[i].edArrowNo, fn);
    }
}

constexpr TRefKind kAllKinds[] = {TRefKind::Line, TRefKind::Text, TRefKind::Layer, TRefKind::Route,
                                  TRefKind::Hata, TRefKind::Dan,  TRefKind::Arrow, TRefKind::DStyle};

// Visits a figure before its sub-figures, to any depth. lpNext is read after fn returns, so fn
// must not free or unlink the figure it is given.
void ForEachFigure(THeader* h, const std::function<void(THeader&)>& fn) {
    for (; h; h = h->lpNext) {
        fn(*h);
        ForEachFigure(brelGetSubHeader(h), fn);
    }
}

} // namespace

namespace {
// Null until a visitor is installed; until then the shape records of composite figures are passed
// over.
std::atomic<TSFigRefsVisitor> gSFigRefs{nullptr};
} // namespace

void SetSFigRefsVisitor(TSFigRefsVisitor visitor) noexcept {
    gSFigRefs.store(visitor);
}

void VisitFigureRefs(THeader& h, TRefKind kind, const std::function<void(int32_t&)>& fn) {
    // The pointer is loaded once, so a change made meanwhile cannot turn it null between test and
    // call. The switch below still runs for the composite, which is how its header layer gets
    // visited.
    if (h.nType == BREL_SFIGSHAPES && h.lpData &&
        (kind == TRefKind::Line || kind == TRefKind::Text || kind == TRefKind::Layer))
        if (TSFigRefsVisitor v = gSFigRefs.load())
            v(h.lpData, kind, fn);
    switch (kind) {
    case TRefKind::Line:
        VisitLine(h, fn);
        break;
    case TRefKind::Text:
        VisitText(h, fn);
        break;
    case TRefKind::Layer:
        VisitLayer(h, fn);
        break;
    case TRefKind::Route:
        VisitRoute(h, fn);
        break;
    case TRefKind::Hata:
        if (h.nType == BREL_PARADIM)
            VisitValue(h.nAttr, fn);
        break;
    case TRefKind::Dan:
        if (h.nType == BREL_DANMEN)
            VisitValue(h.nAttr, fn);
        break;
    case TRefKind::Arrow:
        VisitArrow(h, fn);
        break;
    case TRefKind::DStyle:
        if (h.nType == BREL_LINEDIM && h.lpData)
            VisitI32(h.lpData, 0, fn);
        break;
    }
}

// On false, kind is left unset, so callers must test the result before using it.
bool RefKindOfCode(uint32_t code, TRefKind& kind) noexcept {
    switch (code) {
    case BREL_SET_LINE:
        kind = TRefKind::Line;
        return true;
    case BREL_SET_TEXT:
        kind = TRefKind::Text;
        return true;
    case BREL_SET_LAYER:
        kind = TRefKind::Layer;
        return true;
    case BREL_SET_ROUTE:
        kind = TRefKind::Route;
        return true;
    case BREL_SET_HATA:
        kind = TRefKind::Hata;
        return true;
    case BREL_SET_DAN:
        kind = TRefKind::Dan;
        return true;
    case BREL_SET_ARROW:
        kind = TRefKind::Arrow;
        return true;
    case BREL_SET_DSTYLE:
        kind = TRefKind::DStyle;
        return true;
    default:
        return false;
    }
}

// Each kind's pair array has kLayerCount places, so no capacity returned here may exceed that.
int32_t TEnumRenum::Capacity(TRefKind kind) noexcept {
    switch (kind) {
    case TRefKind::Layer:
        return kLayerCount;
    case TRefKind::Route:
        return kRouteCount;
    default:
        return kStyleCount;
    }
}

void TEnumRenum::Add(TRefKind kind, int32_t oldNo, int32_t newNo) noexcept {
    int32_t& n = FCount[Index(kind)];
    if (n >= Capacity(kind))
        return;
    FPairs[Index(kind)][static_cast<size_t>(n)] = {oldNo, newNo};
    ++n;
}

// The first match wins: with pairs (3, 7) and (3, 9), 3 becomes 7.
int32_t TEnumRenum::Conv(TRefKind kind, int32_t value) const noexcept {
    // Over the whole capacity, as unused pairs are (0, 0).
    const auto& pairs = FPairs[Index(kind)];
    for (int32_t i = 0; i < Capacity(kind); ++i)
        if (pairs[static_cast<size_t>(i)].OldNum == value)
            return pairs[static_cast<size_t>(i)].NewNum;
    return value;
}

// The bound is the capacity, not Count, so an index past the last added pair still yields a pair.
const TRenum* TEnumRenum::Get(TRefKind kind, int32_t i) const noexcept {
    if (i < 0 || i >= Capacity(kind))
        return nullptr;
    return &FPairs[Index(kind)][static_cast<size_t>(i)];
}

// Walks the added table upwards and gives each record a number in base: that of an equal entry if
// there is one, else a free slot. Only pairs are recorded; neither table is changed here.
void TEnumRenum::MakeRenumber(TPlotCtl* base, TPlotCtl* add, uint32_t code) {
    TRefKind kind;
    if (!base || !add || !RefKindOfCode(code, kind))
        return;
    int32_t count = 0;
    void** table = TableOf(*add, code, count);
    // How an equal entry is found in a drawing (-1: none).
    auto find = [&](TPlotCtl* p, void* rec) -> int32_t {
        switch (kind) {
        case TRefKind::Line:
            return FindLinePtnFrom(p, 0, static_cast<TSetLine*>(rec));
        case TRefKind::Text:
            return FindTextPtnFrom(p, 0, static_cast<TSetText*>(rec));
        case TRefKind::Layer: {
            // The name field is copied into a zeroed buffer so that a name filling the whole field
            // still ends in a zero; this needs szName to be shorter than the buffer.
            char name[260] = {};
            std::memcpy(name, static_cast<TSetLayer*>(rec)->szName, sizeof(TSetLayer::szName));
            return FindLayerByName(p, name);
        }
        // Routes never count as equal, so each one gets a free slot of its own.
        case TRefKind::Route:
            return -1;
        case TRefKind::Hata:
            return FindHataInfoFrom(p, 0, static_cast<TSetHata*>(rec));
        case TRefKind::Dan:
            return FindDanInfoFrom(p, 0, static_cast<TSetDan*>(rec));
        case TRefKind::Arrow:
            return FindArrowFrom(p, 0, static_cast<TSetArrow*>(rec));
        case TRefKind::DStyle:
            return FindDStyleFrom(p, 0, static_cast<TSetDStyle*>(rec));
        }
        return -1;
    };
    const bool hasFallback = kind == TRefKind::Line || kind == TRefKind::Text || kind == TRefKind::Layer;
    int32_t s = 0;
    for (int32_t i = 0; i < count; ++i) {
        void* rec = GetSlot(table, i);
        if (!IsTableRecord(rec))
            continue;
        int32_t b = find(base, rec);
        int32_t c = find(add, rec);
        // Layers 4087 to 4095 keep their number, whether or not base has a layer of that name.
        if (kind == TRefKind::Layer && c >= 4087 && c <= 4095)
            b = c;
        // True for the first of several equal entries, or when no equal one is found. Only these
        // need a slot in base.
        if (c < 0 || c == i) {
            if (b < 0) {
                b = GetBlankIdxFrom(base, s, code);
                if (b >= 0) {
                    // The slot found is not filled here, so the next search has to start behind
                    // it; otherwise two new entries would get the same number.
                    s = b + 1;
                } else if (hasFallback) {
                    b = 0;
                } else {
                    throw EKelError(std::string("TEnumRenum.MakeRenumber(") + KindName(code) + ")");
                }
            }
            Add(kind, i, b);
        } else {
            // A later duplicate takes the number of its first equal. If entries 2 and 5 are equal
            // and 2 was mapped to 8, then c is 2 for entry 5 and Conv gives 8 again.
            Add(kind, i, Conv(kind, c));
        }
    }
}

// Each pass reads only its own kind's pairs, so the passes do not depend on one another. An
// exception in one leaves the later tables without new pairs.
void TEnumRenum::MakeAllRenumbers(TPlotCtl* base, TPlotCtl* add) {
    for (uint32_t code : {BREL_SET_LAYER, BREL_SET_ROUTE, BREL_SET_TEXT, BREL_SET_LINE, BREL_SET_HATA,
                          BREL_SET_DAN, BREL_SET_ARROW, BREL_SET_DSTYLE})
        MakeRenumber(base, add, code);
}

// Handles this one figure; sub-figures have to be passed separately. Run it once per figure: with
// pairs 2 to 8 and 8 to 3, a second run would turn an original 2 into 3.
void TEnumRenum::RenumberHeader(THeader& h) const {
    for (TRefKind kind : kAllKinds)
        VisitFigureRefs(h, kind, [&](int32_t& v) { v = Conv(kind, v); });
}

} // namespace kel

using namespace kel;

namespace {

// Moves a table entry; false when the move is not possible.
bool MoveEntry(TPlotCtl& p, uint32_t code, int32_t oldNo, int32_t newNo) {
    int32_t count = 0;
    void** table = code == BREL_SET_POINT ? reinterpret_cast<void**>(p.lpPoint) : TableOf(p, code, count);
    if (code == BREL_SET_POINT)
        count = kStyleCount;
    if (!table || oldNo < 0 || oldNo >= count || newNo < 0 || newNo >= count)
        return false;
    // Counts as success; the caller's rewriting then replaces a number by itself.
    if (oldNo == newNo)
        return true;
    if (GetSlot(table, newNo) != nullptr)
        return false; // would lose the entry there
    void* entry = GetSlot(table, oldNo);
    SetSlot(table, newNo, entry);
    SetSlot<void>(table, oldNo, nullptr);
    // The record carries its own number in its first int32, which must follow the slot. The test
    // keeps the write away from slot values that are not records.
    if (IsTableRecord(entry))
        std::memcpy(entry, &newNo, sizeof(newNo));
    return true;
}

// Both conditions are checked before anything changes, so two blocks never end up sharing a number
// through this call.
void RenumberBlock(TPlotCtl& p, int32_t oldNo, int32_t newNo) {
    if (FindBlockByNo(&p, newNo) || !FindBlockByNo(&p, oldNo))
        return;
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext) {
        if (b->nBlock == oldNo) {
            b->nBlock = newNo;
            // The list is optional and keyed by block number, so the block is taken out under the
            // old number and entered under the new one.
            if (p.FBlockList) {
                p.FBlockList->Remove(oldNo);
                p.FBlockList->Add(newNo, b);
            }
        }
        // Every child of the block follows it, wherever it sits in the chain.
        if (oldNo != 0 && b->ParentBlock == oldNo)
            b->ParentBlock = newNo;
    }
}

void RewriteTableRefs(TPlotCtl& p, uint32_t code, int32_t oldNo, int32_t newNo) {
    // Despite its name this exchanges nothing: it replaces oldNo, and a value already equal to
    // newNo stays.
    auto swap = [&](int32_t& v) {
        if (v == oldNo)
            v = newNo;
    };
    switch (code) {
    case BREL_SET_TEXT:
        for (int32_t i = 0; i < kStyleCount; ++i)
            if (TSetDStyle* d = p.lpDStyle[i]; IsTableRecord(d))
                swap(d->nTextNo);
        break;
    case BREL_SET_ARROW:
        for (int32_t i = 0; i < kStyleCount; ++i)
            if (TSetDStyle* d = p.lpDStyle[i]; IsTableRecord(d)) {
                swap(d->nArrowNo1);
                swap(d->nArrowNo2);
            }
        break;
    case BREL_SET_LINE:
        for (int32_t i = 0; i < kLayerCount; ++i)
            if (TSetLayer* l = p.lpLayer[i]; IsTableRecord(l))
                swap(l->nLineNo);
        // The drawing's own paper lines are not figures, so the figure walk in brelRenumber would
        // not reach them.
        swap(p.PaperLine.OutPaperLine.nPenNo);
        swap(p.PaperLine.InPaperLine.nPenNo);
        break;
    case BREL_SET_LAYER:
        swap(p.PaperLine.OutPaperLine.nLayer);
        swap(p.PaperLine.InPaperLine.nLayer);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" {

KEL_EXPORT std::int32_t brelRenumber(TPlotCtl* p, std::uint32_t code, std::int32_t oldNo,
                                     std::int32_t newNo) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!p)
            return 0;
        if (code == BREL_SET_BLOCK) {
            RenumberBlock(*p, oldNo, newNo);
            return 0;
        }
        if (code == BREL_SET_NO)
            return 0;
        // The move comes first because it is also the check: if it is refused, no reference may
        // change.
        if (!MoveEntry(*p, code, oldNo, newNo))
            return 0;
        RewriteTableRefs(*p, code, oldNo, newNo);
        TRefKind kind;
        // Codes without a reference kind, such as BREL_SET_POINT, are finished once the table
        // entry has moved.
        if (!RefKindOfCode(code, kind))
            return 0;
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            ForEachFigure(b->lpTop, [&](THeader& h) {
                if (h.nType == BREL_SFIGSHAPES)
                    return;
                VisitFigureRefs(h, kind, [&](int32_t& v) {
                    if (v == oldNo)
                        v = newNo;
                });
            });
        return 0;
    });
}

} // extern "C"
