#include "engine/drawing/BrelFind.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/internal/Slots.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

namespace kel {

namespace {

unsigned char FoldAscii(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Case-insensitive key: ASCII letters folded, double-byte characters kept.
std::string FoldName(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (IsAnsiLeadByte(c) && i + 1 < s.size()) {
            out += s[i];
            out += s[++i];
        } else {
            out += static_cast<char>(FoldAscii(c));
        }
    }
    return out;
}

std::atomic<TDrawingInfoReader> gInfoReader{nullptr};

constexpr int32_t kStyleSearchEnd = 256;

// The lowest slot from start (below 256) whose record passes the test.
template <class T, class Pred> int32_t SearchFrom(T* const* table, int32_t start, Pred same) {
    for (int32_t i = std::max(start, 0); i < kStyleSearchEnd; ++i)
        if (T* r = GetSlot(table, i); IsTableRecord(r) && same(*r))
            return i;
    return -1;
}

bool SameLinePattern(const TSetLine& a, const TSetLine& b) noexcept {
    if (a.LWMode != b.LWMode || a.PtnCnt != b.PtnCnt || a.LineWeight != b.LineWeight)
        return false;
    int32_t n = std::clamp(a.PtnCnt, 0, 10);
    return std::memcmp(a.PtnLen, b.PtnLen, sizeof(double) * n) == 0;
}

// Runs fn on a drawing read from the file; -1 when anything throws.
template <class Fn> int32_t OnFile(const char* file, Fn fn) noexcept {
    TPlotCtl* p = nullptr;
    try {
        p = NewPlotCtl();
        if (TDrawingInfoReader reader = gInfoReader.load(); reader && file) {
            try {
                reader(file, p);
            } catch (...) {
                // A file that cannot be read answers like an empty drawing.
                FreePlotCtl(p);
            }
        }
        int32_t r = fn(p);
        DeletePlotCtl(p);
        return r;
    } catch (...) {
        DeletePlotCtl(p);
        return -1;
    }
}

// Name of a block for the uniqueness check, or false for a block without
// one (SXF blocks: their name lives in the SXF shape).
std::atomic<const TSxfBlockNameProcs*> gSxfNames{nullptr};

bool BlockName(const TBlock& b, std::string& name) {
    return BlockNameOf(b, name, nullptr);
}

} // namespace

void SetSxfBlockNameProcs(const TSxfBlockNameProcs* procs) noexcept {
    gSxfNames.store(procs);
}

bool BlockNameOf(const TBlock& b, std::string& name, int32_t* curveTag) {
    if (curveTag)
        *curveTag = 0;
    if (brelBlockSxfState(const_cast<TBlock*>(&b)) == 0) {
        name.assign(b.szName, strnlen(b.szName, sizeof(b.szName)));
        return true;
    }
    const TSxfBlockNameProcs* procs = gSxfNames.load();
    int32_t tag = 0;
    if (!procs || !procs->Name || !procs->Name(b, name, tag))
        return false;
    if (curveTag)
        *curveTag = tag;
    return true;
}

bool SameAnsiName(const char* a, const char* b) noexcept {
    if (!a || !b)
        return false;
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        if (*x == 0 || *y == 0)
            return *x == *y;
        if (IsAnsiLeadByte(*x)) {
            if (*x != *y || x[1] != y[1])
                return false;
            if (x[1] == 0)
                return true;
            x += 2;
            y += 2;
            continue;
        }
        if (FoldAscii(*x) != FoldAscii(*y))
            return false;
        ++x;
        ++y;
    }
}

std::string CutAnsiName(const char* text, size_t maxBytes) {
    if (!text)
        return {};
    std::string_view s(text);
    return std::string(s.substr(0, AnsiPrefixLength(s, maxBytes)));
}

void StoreAnsiName(char* dest, size_t size, const char* text) noexcept {
    std::memset(dest, 0, size);
    if (!text || size == 0)
        return;
    std::string_view s(text);
    std::memcpy(dest, text, AnsiPrefixLength(s, size - 1));
}

void** TableOf(TPlotCtl& p, uint32_t code, int32_t& count) noexcept {
    count = kStyleCount;
    switch (code) {
    case BREL_SET_LINE:
        return reinterpret_cast<void**>(p.lpLine);
    case BREL_SET_TEXT:
        return reinterpret_cast<void**>(p.lpText);
    case BREL_SET_ARROW:
        return reinterpret_cast<void**>(p.lpArrow);
    case BREL_SET_DSTYLE:
        return reinterpret_cast<void**>(p.lpDStyle);
    case BREL_SET_VIEW:
        return reinterpret_cast<void**>(p.lpViewAngle);
    case BREL_SET_HATA:
        return reinterpret_cast<void**>(p.lpHataInfo);
    case BREL_SET_DAN:
        return reinterpret_cast<void**>(p.lpDanInfo);
    case BREL_SET_ROUTE:
        count = kRouteCount;
        return reinterpret_cast<void**>(p.lpRoute);
    case BREL_SET_LAYER:
        count = kLayerCount;
        return reinterpret_cast<void**>(p.lpLayer);
    default:
        count = 0;
        return nullptr;
    }
}

int32_t FirstBlankOf(uint32_t code) noexcept {
    switch (code) {
    case BREL_SET_LINE:
    case BREL_SET_TEXT:
    case BREL_SET_ARROW:
    case BREL_SET_DSTYLE:
        return 10;
    default:
        return 0;
    }
}

int32_t GetBlankIdxFrom(TPlotCtl* p, int32_t start, uint32_t code) {
    if (!p)
        return -1;
    if (code == BREL_SET_BLOCK)
        return GetBlockIdx(p);
    int32_t count = 0;
    void** table = TableOf(*p, code, count);
    if (!table)
        return -1;
    for (int32_t i = std::max({start, FirstBlankOf(code), 0}); i < count; ++i)
        if (GetSlot(table, i) == nullptr)
            return i;
    return -1;
}

int32_t GetBlockIdx(const TPlotCtl* p) {
    std::vector<int32_t> nos;
    nos.reserve(11 + 4900);
    for (int32_t i = 0; i <= 10; ++i)
        nos.push_back(i);
    for (int32_t i = 100; i <= 4999; ++i)
        nos.push_back(i);
    if (p)
        for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            if (b->nBlock > 10)
                nos.push_back(b->nBlock);
    std::sort(nos.begin(), nos.end());
    int32_t prev = nos[0];
    for (size_t i = 1; i < nos.size(); ++i) {
        if (i + 1 == nos.size())
            return nos[i] + 1;
        if (nos[i] >= prev + 2)
            return prev + 1;
        prev = nos[i];
    }
    return prev + 1;
}

int32_t FindLinePtnFrom(TPlotCtl* p, int32_t start, const TSetLine* ptn) {
    if (!p || !ptn)
        return -1;
    return SearchFrom(p->lpLine, start, [&](const TSetLine& r) { return SameLinePattern(r, *ptn); });
}

int32_t FindTextPtnFrom(TPlotCtl* p, int32_t start, const TSetText* ptn) {
    if (!p || !ptn)
        return -1;
    return SearchFrom(p->lpText, start, [&](const TSetText& r) {
        char a[33] = {}, b[33] = {};
        std::memcpy(a, r.szName, 32);
        std::memcpy(b, ptn->szName, 32);
        return SameAnsiName(a, b) && r.fHeight == ptn->fHeight && r.fWidth == ptn->fWidth &&
               r.fBlank == ptn->fBlank;
    });
}

int32_t FindHataInfoFrom(TPlotCtl* p, int32_t start, const TSetHata* rec) {
    if (!p || !rec)
        return -1;
    return SearchFrom(p->lpHataInfo, start, [&](const TSetHata& r) {
        return r.nStaMode == rec->nStaMode && r.nTextMode == rec->nTextMode && r.dLen1 == rec->dLen1 &&
               r.dLen2 == rec->dLen2 && r.nVirtualMode == rec->nVirtualMode &&
               (r.nVirtualMode == 0 || r.dBaseSta == rec->dBaseSta);
    });
}

int32_t FindDanInfoFrom(TPlotCtl* p, int32_t start, const TSetDan* rec) {
    if (!p || !rec)
        return -1;
    return SearchFrom(p->lpDanInfo, start, [&](const TSetDan& r) {
        return r.nKeta == rec->nKeta && r.nMarkType == rec->nMarkType && r.dBlank == rec->dBlank &&
               r.dLen1 == rec->dLen1 && r.dLen2 == rec->dLen2;
    });
}

int32_t FindArrowFrom(TPlotCtl* p, int32_t start, const TSetArrow* rec) {
    if (!p || !rec)
        return -1;
    return SearchFrom(p->lpArrow, start, [&](const TSetArrow& r) {
        return std::memcmp(&r.Arrow, &rec->Arrow, sizeof(TBrelArrowState)) == 0;
    });
}

int32_t FindDStyleFrom(TPlotCtl* p, int32_t start, const TSetDStyle* rec) {
    if (!p || !rec)
        return -1;
    return SearchFrom(p->lpDStyle, start,
                      [&](const TSetDStyle& r) { return std::memcmp(&r, rec, sizeof(TSetDStyle)) == 0; });
}

int32_t FindLayerByName(TPlotCtl* p, const char* name) {
    if (!p || !name)
        return -1;
    std::string cut = CutAnsiName(name, 258);
    for (int32_t i = 0; i < kLayerCount; ++i) {
        TSetLayer* l = brelGetLayer(p, i);
        if (IsTableRecord(l)) {
            char n[260] = {};
            std::memcpy(n, l->szName, sizeof(l->szName));
            if (SameAnsiName(n, cut.c_str()))
                return i;
        }
    }
    return -1;
}

namespace {

template <class T> int32_t FindStyleByName(T* const* table, const char* name) {
    if (!name)
        return -1;
    return SearchFrom(table, 0, [&](const T& r) {
        char n[33] = {};
        std::memcpy(n, r.szName, 32);
        return SameAnsiName(n, name);
    });
}

int32_t FindBlockImpl(TPlotCtl* p, const char* name, int32_t plotMode, const int32_t* clp,
                      const int32_t* sp) {
    if (!p || !name)
        return -1;
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        char n[257] = {};
        std::memcpy(n, b->szName, sizeof(b->szName));
        if (b->nPlotMode == plotMode && (!clp || b->nClpMode == *clp) && (!sp || b->nSpMode == *sp) &&
            SameAnsiName(n, name))
            return b->nBlock;
    }
    return -1;
}

// Position of the last "_" counted by characters, or npos.
size_t LastUnderscore(const std::string& s) {
    size_t pos = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (IsAnsiLeadByte(c) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (c == '_')
            pos = i;
    }
    return pos;
}

struct TNameSet {
    std::set<std::string> Keys;
    void Add(const std::string& s) { Keys.insert(FoldName(s)); }
    bool Has(const std::string& s) const { return Keys.count(FoldName(s)) != 0; }
};

std::string UniqueName(const std::string& name, const TNameSet& used, const TNameSet& all) {
    std::string base = name;
    size_t u = LastUnderscore(base);
    if (u != std::string::npos) {
        if (u + 1 == base.size()) {
            base.erase(u);
        } else {
            bool digits = std::all_of(base.begin() + static_cast<std::ptrdiff_t>(u) + 1, base.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
            if (digits)
                base.erase(u);
        }
    }
    for (int64_t n = 2;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (!used.Has(candidate) && !all.Has(candidate))
            return candidate;
    }
}

} // namespace

std::string MakeUniqueBlockName(const std::string& name, const std::vector<std::string>& used,
                                const std::vector<std::string>& all) {
    TNameSet u, a;
    for (const auto& s : used)
        u.Add(s);
    for (const auto& s : all)
        a.Add(s);
    return UniqueName(name, u, a);
}

void CheckBlockNames(const std::vector<TPlotCtl*>& drawings, const std::vector<std::string>& names) {
    TNameSet used, all;
    for (const auto& s : names) {
        used.Add(s);
        all.Add(s);
    }
    std::string name;
    for (TPlotCtl* p : drawings)
        if (p)
            for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
                if (BlockName(*b, name))
                    all.Add(name);
    for (TPlotCtl* p : drawings) {
        if (!p)
            continue;
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
            if (!BlockName(*b, name))
                continue;
            if (!used.Has(name)) {
                used.Add(name);
                continue;
            }
            std::string fresh = UniqueName(name, used, all);
            used.Add(fresh);
            StoreAnsiName(b->szName, sizeof(b->szName), fresh.c_str());
            if (brelBlockSxfState(b) != 0)
                if (const TSxfBlockNameProcs* procs = gSxfNames.load(); procs && procs->Rename)
                    procs->Rename(*p, *b, name, fresh);
        }
    }
}

void CheckBlockNames(TPlotCtl* p, const std::vector<std::string>& names,
                     const std::vector<int32_t>& curveTags) {
    if (!p)
        return;
    CheckBlockNames(std::vector<TPlotCtl*>{p}, names);
    std::vector<int32_t> tags;
    for (size_t i = 0; i < curveTags.size() && i < names.size(); ++i)
        if (curveTags[i] != 0)
            tags.push_back(curveTags[i]);
    if (const TSxfBlockNameProcs* procs = gSxfNames.load(); procs && procs->RenumberCurves)
        procs->RenumberCurves(*p, tags);
}

void SetDrawingInfoReader(TDrawingInfoReader reader) noexcept {
    gInfoReader.store(reader);
}

TDrawingInfoReader DrawingInfoReader() noexcept {
    return gInfoReader.load();
}

} // namespace kel

using namespace kel;

namespace {

std::vector<std::string> NameList(const char* const* names, int32_t count) {
    std::vector<std::string> out;
    if (names)
        for (int32_t i = 0; i < count; ++i)
            if (names[i])
                out.emplace_back(names[i]);
    return out;
}

} // namespace

extern "C" {

KEL_EXPORT std::int32_t brelGetStyleVector(TPlotCtl* p, std::uint32_t code, std::int32_t* count,
                                           void*** table) {
    return kel::CBoundary(0, [&]() -> std::int32_t {
        int32_t n = 0;
        void** t = p ? TableOf(*p, code, n) : nullptr;
        if (!t)
            n = 0;
        if (count)
            *count = n;
        if (table)
            *table = t;
        return n;
    });
}

KEL_EXPORT std::int32_t brelGetBlankIdx(TPlotCtl* p, std::uint32_t code) {
    return kel::CBoundary(-1, [&] { return GetBlankIdxFrom(p, 0, code); });
}

KEL_EXPORT std::int32_t brelGetBlockIdx(TPlotCtl* p) {
    return kel::CBoundary(-1, [&] { return GetBlockIdx(p); });
}

KEL_EXPORT std::int32_t brelFindBlock(TPlotCtl* p, const char* name, std::int32_t plotMode) {
    return kel::CBoundary(-1, [&] { return FindBlockImpl(p, name, plotMode, nullptr, nullptr); });
}

KEL_EXPORT std::int32_t brelFindBlockEx(TPlotCtl* p, const char* name, std::int32_t plotMode,
                                        std::int32_t clpMode, std::int32_t spMode) {
    return kel::CBoundary(-1, [&] { return FindBlockImpl(p, name, plotMode, &clpMode, &spMode); });
}

KEL_EXPORT std::int32_t brelFindLayer(TPlotCtl* p, const char* name) {
    return kel::CBoundary(-1, [&] { return FindLayerByName(p, name); });
}

KEL_EXPORT std::int32_t brelFindLine(TPlotCtl* p, const char* name) {
    return kel::CBoundary(-1, [&] { return p ? FindStyleByName(p->lpLine, name) : -1; });
}

KEL_EXPORT std::int32_t brelFindText(TPlotCtl* p, const char* name) {
    return kel::CBoundary(-1, [&] { return p ? FindStyleByName(p->lpText, name) : -1; });
}

KEL_EXPORT std::int32_t brelFindLinePtn(TPlotCtl* p, const TSetLine* ptn) {
    return kel::CBoundary(-1, [&] { return FindLinePtnFrom(p, 0, ptn); });
}

KEL_EXPORT std::int32_t brelFindTextPtn(TPlotCtl* p, const TSetText* ptn) {
    return kel::CBoundary(-1, [&] { return FindTextPtnFrom(p, 0, ptn); });
}

KEL_EXPORT std::int32_t brelFindArrowPtnEx(TPlotCtl* p, std::int32_t start, const TSetArrow* rec) {
    return kel::CBoundary(-1, [&] { return FindArrowFrom(p, start, rec); });
}

KEL_EXPORT std::int32_t brelFindArrowPtn(TPlotCtl* p, const TSetArrow* rec) {
    return kel::CBoundary(-1, [&] { return FindArrowFrom(p, 0, rec); });
}

KEL_EXPORT std::int32_t brelFindDStylePtnEx(TPlotCtl* p, std::int32_t start, const TSetDStyle* rec) {
    return kel::CBoundary(-1, [&] { return FindDStyleFrom(p, start, rec); });
}

KEL_EXPORT std::int32_t brelFindDStylePtn(TPlotCtl* p, const TSetDStyle* rec) {
    return kel::CBoundary(-1, [&] { return FindDStyleFrom(p, 0, rec); });
}

KEL_EXPORT void brelCheckBlockName(TPlotCtl* p, const char* const* names, std::int32_t count) {
    kel::CBoundaryVoid([&] { CheckBlockNames(p, NameList(names, count), {}); });
}

KEL_EXPORT void brelCheckBlockName_List(const TBrelPlotCtlList* drawings, const char* const* names,
                                        std::int32_t count) {
    kel::CBoundaryVoid([&] {
        if (!drawings)
            return;
        std::vector<TPlotCtl*> all;
        if (drawings->Items)
            for (int32_t i = 0; i < drawings->Count; ++i)
                all.push_back(drawings->Items[i]);
        CheckBlockNames(all, NameList(names, count));
    });
}

KEL_EXPORT std::int32_t brelGetBlankIdx_File(const char* file, std::uint32_t code) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelGetBlankIdx(p, code); });
    });
}

KEL_EXPORT std::int32_t brelGetBlockIdx_File(const char* file) {
    return kel::CBoundary(
        -1, [&]() -> std::int32_t { return OnFile(file, [&](TPlotCtl* p) { return brelGetBlockIdx(p); }); });
}

KEL_EXPORT std::int32_t brelFindBlock_File(const char* file, const char* name, std::int32_t plotMode) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindBlock(p, name, plotMode); });
    });
}

KEL_EXPORT std::int32_t brelFindBlockEx_File(const char* file, const char* name, std::int32_t plotMode,
                                             std::int32_t clpMode, std::int32_t spMode) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindBlockEx(p, name, plotMode, clpMode, spMode); });
    });
}

KEL_EXPORT std::int32_t brelFindLayer_File(const char* file, const char* name) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindLayer(p, name); });
    });
}

KEL_EXPORT std::int32_t brelFindLine_File(const char* file, const char* name) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindLine(p, name); });
    });
}

KEL_EXPORT std::int32_t brelFindText_File(const char* file, const char* name) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindText(p, name); });
    });
}

KEL_EXPORT std::int32_t brelFindLinePtn_File(const char* file, const TSetLine* ptn) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindLinePtn(p, ptn); });
    });
}

KEL_EXPORT std::int32_t brelFindTextPtn_File(const char* file, const TSetText* ptn) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindTextPtn(p, ptn); });
    });
}

KEL_EXPORT std::int32_t brelFindArrowPtn_File(const char* file, const TSetArrow* rec) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindArrowPtn(p, rec); });
    });
}

KEL_EXPORT std::int32_t brelFindArrowPtnEx_File(const char* file, std::int32_t start, const TSetArrow* rec) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindArrowPtnEx(p, start, rec); });
    });
}

KEL_EXPORT std::int32_t brelFindDStylePtn_File(const char* file, const TSetDStyle* rec) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindDStylePtn(p, rec); });
    });
}

KEL_EXPORT std::int32_t brelFindDStylePtnEx_File(const char* file, std::int32_t start,
                                                 const TSetDStyle* rec) {
    return kel::CBoundary(-1, [&]() -> std::int32_t {
        return OnFile(file, [&](TPlotCtl* p) { return brelFindDStylePtnEx(p, start, rec); });
    });
}

} // extern "C"
