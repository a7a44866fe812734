#include "engine/drawing/BrelBuild.h"

#include "core/base/PlotTextHelpers.h"
#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelRenum.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureRuns.h"
#include "engine/drawing/internal/Slots.h"
#include "platform/sys/CBoundary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kel {

namespace {

bool InRange(int32_t no, int32_t count) noexcept {
    return no >= 0 && no < count;
}

// The slot's record, a new zero-filled one placed there when it is free.
template <class T> T* SlotRecord(T** table, int32_t no) {
    T* r = GetSlot(table, no);
    if (!IsTableRecord(r)) {
        r = static_cast<T*>(BrelAllocMem(sizeof(T)));
        SetSlot(table, no, r);
    }
    return r;
}

// The slot's record (created when free) named and numbered, then fill; false
// for a null drawing, a number outside the table or exhausted memory.
template <class T, class Fill>
bool StoreStyle(TPlotCtl* p, T** table, int32_t count, int32_t no, const char* name, Fill fill) {
    if (!p || !InRange(no, count))
        return false;
    T* r = SlotRecord(table, no);
    StoreAnsiName(r->szName, sizeof(r->szName), name);
    r->nNo = no;
    fill(*r);
    return true;
}

void CollectHeaders(THeader* h, const TSearchHeaderRec& c, std::vector<THeader*>& out) {
    for (; h; h = h->lpNext) {
        if (c.nMaxCount != 0 && static_cast<int32_t>(out.size()) >= c.nMaxCount)
            return;
        bool group = (c.nFlag & 4) == 0 || h->nGroupNo == c.nGroupNo;
        bool id = (c.nFlag & 1) == 0 || h->HeaderID == static_cast<uint32_t>(c.HeaderID);
        if (group && id)
            out.push_back(h);
        CollectHeaders(h->lpSubHeader, c, out);
    }
}

// One rule for the table-record exports: a checked number (a negative one is
// replaced by the first blank slot), an engine-owned copy in the slot.
template <class T>
int32_t AddSetRecord(TPlotCtl* p, int32_t no, const T* rec, uint32_t code, T** table, int32_t count) {
    if (!p || !rec)
        return -1;
    if (no < 0) {
        no = code == BREL_SET_POINT ? -1 : GetBlankIdxFrom(p, 0, code);
        if (no < 0)
            return -1;
    }
    if (!InRange(no, count))
        return -1;
    T* slot = GetSlot(table, no);
    if (slot != rec) {
        T* copy = static_cast<T*>(BrelAllocMem(sizeof(T)));
        std::memcpy(static_cast<void*>(copy), rec, sizeof(T));
        if (IsTableRecord(slot))
            FreeTableRecord(code, slot);
        slot = copy;
        SetSlot(table, no, slot);
    }
    std::memcpy(static_cast<void*>(slot), &no, sizeof(no));
    return no;
}

void MarkUsed(THeader* h, std::vector<bool>& lines, std::vector<bool>& texts, std::vector<bool>& layers) {
    auto mark = [](std::vector<bool>& used) {
        return [&used](int32_t& v) {
            if (v >= 0 && v < static_cast<int32_t>(used.size()))
                used[static_cast<size_t>(v)] = true;
        };
    };
    for (; h; h = h->lpNext) {
        VisitFigureRefs(*h, TRefKind::Line, mark(lines));
        VisitFigureRefs(*h, TRefKind::Text, mark(texts));
        VisitFigureRefs(*h, TRefKind::Layer, mark(layers));
        MarkUsed(brelGetSubHeader(h), lines, texts, layers);
    }
}

template <class T> void FreeUnused(T** table, const std::vector<bool>& used, uint32_t code) {
    for (size_t i = 0; i < used.size(); ++i) {
        T* r = GetSlot(table, static_cast<int32_t>(i));
        if (!used[i] && IsTableRecord(r)) {
            FreeTableRecord(code, r);
            SetSlot<T>(table, static_cast<int32_t>(i), nullptr);
        }
    }
}

} // namespace

void ClearUnusedTables(TPlotCtl& p) {
    std::vector<bool> lines(kStyleCount), texts(kStyleCount), layers(kLayerCount);
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext)
        MarkUsed(b->lpTop, lines, texts, layers);
    for (int32_t i = 4087; i <= 4095; ++i)
        layers[static_cast<size_t>(i)] = true; // system layers stay
    FreeUnused(p.lpLayer, layers, BREL_SET_LAYER);
    // The line styles of the remaining layers and of the paper lines, and
    // the text styles of dimension styles, count as used.
    auto use = [](std::vector<bool>& used, int32_t v) {
        if (v >= 0 && v < static_cast<int32_t>(used.size()))
            used[static_cast<size_t>(v)] = true;
    };
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (TSetLayer* l = p.lpLayer[i]; IsTableRecord(l))
            use(lines, l->nLineNo);
    use(lines, p.PaperLine.OutPaperLine.nPenNo);
    use(lines, p.PaperLine.InPaperLine.nPenNo);
    for (int32_t i = 0; i < kStyleCount; ++i)
        if (TSetDStyle* d = p.lpDStyle[i]; IsTableRecord(d))
            use(texts, d->nTextNo);
    FreeUnused(p.lpLine, lines, BREL_SET_LINE);
    FreeUnused(p.lpText, texts, BREL_SET_TEXT);
}

void FreeTableRecord(uint32_t code, void* record) noexcept {
    if (IsTableRecord(record))
        FreeFigureData(code, record);
}

void THeaderAdder::SetHeadAddr(THeader** headAddr) noexcept {
    if (!headAddr)
        return;
    // The head may be a field of a packed record: read and written by value.
    FHeadAddr = headAddr;
    FCurHead = LoadField(headAddr);
    while (FCurHead && FCurHead->lpNext)
        FCurHead = FCurHead->lpNext;
}

void THeaderAdder::AddHead(THeader* h) noexcept {
    if (!h || !FHeadAddr)
        return;
    if (FCurHead)
        FCurHead->lpNext = h;
    else
        StoreField(FHeadAddr, h);
    FCurHead = h;
    NoteChainEdit();
}

THeader* THeaderAdder::AddNewHead() {
    if (!FHeadAddr)
        return nullptr;
    THeader* h = NewHeader();
    AddHead(h);
    return h;
}

THeader* THeaderAdder::AddCopyParamHeader(THeader* org) {
    if (!FHeadAddr || !org)
        return nullptr;
    THeader* h = NewHeader();
    h->nLayer = org->nLayer;
    h->nAttr = org->nAttr;
    h->nColor = org->nColor;
    h->nAlign = org->nAlign;
    h->bPlot = org->bPlot;
    h->nAllowZ = org->nAllowZ;
    h->nGroupNo = org->nGroupNo;
    h->nSurface = org->nSurface;
    h->lpParent = org->lpParent;
    h->lpParentHeader = org;
    AddHead(h);
    return h;
}

bool SetCurrentBlockNo(TPlotCtl* p, int32_t no) {
    if (!p)
        return false;
    if (p->lpCurBlock && p->lpCurBlock->nBlock == no)
        return true;
    bool noList = true;
    TBlock* b = nullptr;
    bool found = p->FindBlockList(no, noList, b);
    if (!noList) {
        if (found)
            p->lpCurBlock = b;
        return found;
    }
    for (b = p->lpTopBlock; b; b = b->lpNext)
        if (b->nBlock == no) {
            p->lpCurBlock = b;
            return true;
        }
    return false;
}

THeader* LinkHeaderToBlock(TPlotCtl* p, TBlock* b, THeader* h) noexcept {
    if (!b || !h)
        return nullptr;
    if (!b->lpTop)
        b->lpCurrent = h;
    LinkAtChainEnd(b, h);
    NoteChainEdit();
    if (p)
        h->HeaderID = p->ID_Current++;
    return h;
}

THeader* AddSubHeader(TPlotCtl* p, THeader* parent) {
    if (!parent)
        return nullptr;
    THeader* h = NewHeader();
    h->lpParent = parent->lpParent;
    h->lpParentHeader = parent;
    if (p)
        h->HeaderID = p->ID_Current++;
    // Header links sit at odd offsets of the packed header: read by value.
    THeader* last = LoadField(&parent->lpSubHeader);
    if (!last) {
        StoreField(&parent->lpSubHeader, h);
    } else {
        while (THeader* next = LoadField(&last->lpNext))
            last = next;
        StoreField(&last->lpNext, h);
    }
    return h;
}

std::vector<THeader*> SearchHeaders(TPlotCtl* p, const TSearchHeaderRec& c) {
    std::vector<THeader*> out;
    if (!p || (c.nFlag & 7) == 0)
        return out;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        if ((c.nFlag & 2) != 0 && b->nBlock != c.nBlock)
            continue;
        CollectHeaders(b->lpTop, c, out);
        if (c.nMaxCount != 0 && static_cast<int32_t>(out.size()) >= c.nMaxCount)
            break;
    }
    return out;
}

} // namespace kel

using namespace kel;

namespace {

// Adds the block of the record, or updates the block of that number; what
// fails on the way leaves the block chain as it was.
bool AddBlockRecord(TPlotCtl* p, const TDiskSetBlock* d) {
    if (!p || !d)
        return false;
    TBlock* top = p->lpTopBlock;
    TBlock* last = p->lpLastBlock;
    TBlock* cur = p->lpCurBlock;
    TBlock* lastNext = last ? last->lpNext : nullptr;
    TBlock* added = nullptr;
    try {
        TBlock* b = nullptr;
        if (SetCurrentBlockNo(p, d->nBlock)) {
            b = p->lpCurBlock;
        } else {
            added = NewBlock();
            b = added;
            if (p->lpLastBlock)
                p->lpLastBlock->lpNext = b;
            else
                p->lpTopBlock = b;
            p->lpLastBlock = p->lpCurBlock = b;
            NoteChainEdit();
        }
        char name[256];
        std::memcpy(name, d->szName, 255);
        name[255] = 0;
        b->AssignDisk(*d);
        StoreAnsiName(b->szName, sizeof(b->szName), name);
        if (added)
            p->AddBlockList(d->nBlock, added);
        return true;
    } catch (...) {
        p->lpTopBlock = top;
        p->lpLastBlock = last;
        p->lpCurBlock = cur;
        if (last)
            last->lpNext = lastNext;
        NoteChainEdit();
        if (added)
            FreeBlock(added);
        throw;
    }
}

} // namespace

extern "C" {

KEL_EXPORT void* brelAllocMem(std::int32_t size) {
    return kel::CBoundary<void*>(nullptr, [&]() -> void* {
        if (size < 0)
            return nullptr;
        return BrelAllocMem(static_cast<size_t>(size));
    });
}

KEL_EXPORT void brelFreeMem(void** p) {
    kel::CBoundaryVoid([&] {
        if (p)
            BrelFreeMem(*p);
    });
}

KEL_EXPORT bool brelReallocMem(void** p, std::int32_t size) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!p || size < 0)
            return false;
        if (size == 0) {
            BrelFreeMem(*p);
            *p = nullptr;
            return true;
        }
        if (!*p) {
            void* n = brelAllocMem(size);
            if (!n)
                return false;
            *p = n;
            return true;
        }
        if (const size_t old = figure_runs::PieceSize(*p)) {
            // A piece of a run of figures moves to a block of its own.
            void* n = brelAllocMem(size);
            if (!n)
                return false;
            std::memcpy(n, *p, std::min(old, static_cast<size_t>(size)));
            BrelFreeMem(*p);
            *p = n;
            return true;
        }
        void* n = std::realloc(*p, static_cast<size_t>(size));
        if (!n)
            return false;
        *p = n;
        return true;
    });
}

KEL_EXPORT TPlotCtl* brelAllocPlotCtl() {
    return kel::CBoundary<TPlotCtl*>(nullptr,
                                     [&] { return static_cast<TPlotCtl*>(brelAllocMem(sizeof(TPlotCtl))); });
}

KEL_EXPORT bool brelAddBlock_mem(TPlotCtl* p, std::int32_t no, const char* name, std::int32_t plotMode) {
    return kel::CBoundary(false, [&] { return brelAddBlockClp_mem(p, no, name, plotMode, 0, 0, 0, 0, 0); });
}

KEL_EXPORT bool brelAddBlockClp_mem(TPlotCtl* p, std::int32_t no, const char* name, std::int32_t plotMode,
                                    std::int32_t clpMode, float x1, float y1, float x2, float y2) {
    return kel::CBoundary(false, [&]() -> bool {
        TDiskSetBlock d{};
        d.nBlock = no;
        StoreAnsiName(d.szName, sizeof(d.szName), name);
        d.nPlotMode = plotMode;
        d.nClpMode = clpMode;
        d.dClpRect[0] = x1;
        d.dClpRect[1] = y1;
        d.dClpRect[2] = x2;
        d.dClpRect[3] = y2;
        d.SFigParam.ratio_x = 1.0;
        d.SFigParam.ratio_y = 1.0;
        return brelAddBlockEx_mem(p, &d);
    });
}

KEL_EXPORT bool brelAddBlockEx_mem(TPlotCtl* p, const TDiskSetBlock* d) {
    return kel::CBoundary(false, [&] { return AddBlockRecord(p, d); });
}

KEL_EXPORT bool brelAddLayerEx_mem(TPlotCtl* p, std::int32_t no, const char* name, std::int32_t color,
                                   std::int32_t lineNo, bool visible, bool autoScale) {
    return kel::CBoundary(false, [&]() -> bool {
        return StoreStyle(p, p ? p->lpLayer : nullptr, kLayerCount, no, name, [&](TSetLayer& l) {
            l.nColor = std::abs(color);
            l.nLineNo = std::abs(lineNo);
            l.bVisible = visible ? -1 : 0;
            l.bNoAutoScale = autoScale ? 0 : 1;
        });
    });
}

KEL_EXPORT bool brelAddLayer_mem(TPlotCtl* p, std::int32_t no, const char* name, std::int32_t color,
                                 std::int32_t lineNo) {
    return kel::CBoundary(false, [&] {
        return brelAddLayerEx_mem(p, no, name, std::abs(color), std::abs(lineNo), color >= 0, true);
    });
}

KEL_EXPORT bool brelAddLineStyle_mem(TPlotCtl* p, std::int32_t no, const char* name, std::int32_t code,
                                     float weight, float len1, float len2, float len3) {
    return kel::CBoundary(false, [&]() -> bool {
        return StoreStyle(p, p ? p->lpLine : nullptr, kStyleCount, no, name, [&](TSetLine& l) {
            l.LineWeight = static_cast<int32_t>(std::trunc(weight));
            int32_t mode = 0, count = 0;
            SplitLineTypeCode(code, mode, count);
            l.LWMode = mode;
            l.PtnCnt = count;
            const double a = std::fabs(len1), b = std::fabs(len2), c = std::fabs(len3);
            const double lens[6] = {a, b, c, b, c, b};
            for (int i = 0; i < 6; ++i)
                l.PtnLen[i] = lens[i];
            if (l.PtnLen[0] == 0)
                l.PtnCnt = 0;
        });
    });
}

KEL_EXPORT bool brelAddSXFLineStyle_mem(TPlotCtl* p, std::int32_t no, const char* name, std::int32_t lwMode,
                                        std::int32_t lineWeight, std::int32_t ptnCnt, const double* ptn) {
    return kel::CBoundary(false, [&]() -> bool {
        if (ptnCnt < 0 || ptnCnt > 10 || (ptnCnt > 0 && !ptn))
            return false;
        return StoreStyle(p, p ? p->lpLine : nullptr, kStyleCount, no, name, [&](TSetLine& l) {
            l.LWMode = lwMode;
            l.PtnCnt = ptnCnt;
            l.LineWeight = lineWeight;
            if (ptnCnt > 0)
                std::memcpy(l.PtnLen, ptn, sizeof(double) * static_cast<size_t>(ptnCnt));
            if (l.PtnLen[0] == 0)
                l.PtnCnt = 0;
        });
    });
}

KEL_EXPORT bool brelAddTextStyle_mem(TPlotCtl* p, std::int32_t no, const char* name, float height,
                                     float width, float spacing) {
    return kel::CBoundary(false, [&]() -> bool {
        return StoreStyle(p, p ? p->lpText : nullptr, kStyleCount, no, name, [&](TSetText& t) {
            t.fHeight = height;
            t.fWidth = width;
            t.fBlank = spacing;
        });
    });
}

KEL_EXPORT THeader* brelAddHeader_mem(TPlotCtl* p, std::int32_t blockNo) {
    return kel::CBoundary<THeader*>(nullptr, [&]() -> THeader* {
        if (!p || !p->lpTopBlock)
            return nullptr;
        TBlock* b = FindBlockByNo(p, blockNo);
        return b ? brelAddHeader_mem2(p, b) : nullptr;
    });
}

KEL_EXPORT THeader* brelAddHeader_mem2(TPlotCtl* p, TBlock* block) {
    return kel::CBoundary<THeader*>(nullptr, [&]() -> THeader* {
        if (!block)
            return nullptr;
        return LinkHeaderToBlock(p, block, NewHeader());
    });
}

KEL_EXPORT std::int32_t brelAddSetBlock(TPlotCtl* p, std::int32_t no, const TBlock* source) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        if (!p || !source)
            return -1;
        if (no < 0)
            no = GetBlockIdx(p);
        if (SetCurrentBlockNo(p, no))
            return -1;
        TBlock* b = NewBlock();
        char name[257] = {};
        std::memcpy(name, source->szName, 256);
        StoreAnsiName(b->szName, sizeof(b->szName), name);
        b->nPlotMode = source->nPlotMode;
        b->nBlock = no;
        if (p->lpLastBlock)
            p->lpLastBlock->lpNext = b;
        else
            p->lpTopBlock = b;
        p->lpLastBlock = p->lpCurBlock = b;
        NoteChainEdit();
        p->AddBlockList(no, b);
        return no;
    });
}

#define KEL_ADD_SET(Export, Type, Code, Table, Count)                                                        \
    KEL_EXPORT std::int32_t Export(TPlotCtl* p, std::int32_t no, const Type* rec) {                          \
        return kel::CBoundary(                                                                               \
            -1, [&] { return AddSetRecord(p, no, rec, Code, p ? p->Table : nullptr, Count); });              \
    }

KEL_ADD_SET(brelAddSetPoint, TSetPoint, BREL_SET_POINT, lpPoint, kStyleCount)
KEL_ADD_SET(brelAddSetLine, TSetLine, BREL_SET_LINE, lpLine, kStyleCount)
KEL_ADD_SET(brelAddSetText, TSetText, BREL_SET_TEXT, lpText, kStyleCount)
KEL_ADD_SET(brelAddSetLayer, TSetLayer, BREL_SET_LAYER, lpLayer, kLayerCount)
KEL_ADD_SET(brelAddSetRoute, TSetRoute, BREL_SET_ROUTE, lpRoute, kRouteCount)
KEL_ADD_SET(brelAddViewAngle, TSetViewAngle, BREL_SET_VIEW, lpViewAngle, kViewCount)
KEL_ADD_SET(brelAddHataInfo, TSetHata, BREL_SET_HATA, lpHataInfo, kStyleCount)
KEL_ADD_SET(brelAddDanInfo, TSetDan, BREL_SET_DAN, lpDanInfo, kStyleCount)

#undef KEL_ADD_SET

KEL_EXPORT std::int32_t brelSearchHeader(TPlotCtl* p, const TSearchHeaderRec* cond, THeader** out,
                                         std::int32_t capacity) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        if (!cond)
            return 0;
        std::vector<THeader*> found = SearchHeaders(p, *cond);
        for (int32_t i = 0; out && i < capacity && i < static_cast<int32_t>(found.size()); ++i)
            out[i] = found[static_cast<size_t>(i)];
        return static_cast<int32_t>(found.size());
    });
}

KEL_EXPORT bool brelClearUnusedTable(TPlotCtl* p) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!p)
            return false;
        ClearUnusedTables(*p);
        return true;
    });
}

KEL_EXPORT THeader* brelSearchID(TPlotCtl* p, std::int32_t id) {
    return kel::CBoundary<THeader*>(nullptr, [&]() -> THeader* {
        TSearchHeaderRec c{1, 1, id, 0, 0};
        THeader* h = nullptr;
        return brelSearchHeader(p, &c, &h, 1) > 0 ? h : nullptr;
    });
}

} // extern "C"
