// Ready-made pens, brushes and fonts: the 16 standard colours, a most
// recently used cache of one-pixel pens in other colours and one of fonts.
// The caches hold references; an object that leaves a cache lives on while
// a device or a caller still holds it.
#include "platform/sys/CBoundary.h"
#include "plot/internal/MgrInternal.h"

#include <algorithm>
#include <array>

namespace kel::mgr {

namespace {

constexpr std::array<gdi::TColorRef, 16> kStandardColors = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr std::size_t kPenCacheSize = 32;
constexpr std::size_t kFontCacheSize = 64;

struct TStandard {
    gdi::TColorRef color;
    TGdiRef<TGdiPen> pens[5];
    TGdiRef<TGdiBrush> brush;
};

// The one-pixel pens of other colours, least recently used out first: a
// fixed set of slots, each stamped when used (a drawing of many colours
// changes its pen at almost every figure, and most often to a colour not
// kept). The colours and stamps lie in arrays of their own, so that a
// look-up is a short scan of contiguous words; an empty slot has a colour
// no pen has (colours are 24 bits) and stamp 0.
struct TPenSlots {
    static constexpr gdi::TColorRef kEmpty = 0xFFFFFFFFu;
    std::array<gdi::TColorRef, kPenCacheSize> colors;
    std::array<std::uint64_t, kPenCacheSize> used{};
    std::array<TGdiRef<TGdiPen>, kPenCacheSize> pens;
    std::uint64_t clock = 0;
    std::size_t last = 0; // the slot found or filled last
    // Kept pens lent to devices by the thread's select guards (with no
    // reference of the devices'), and the pens put out of the slots
    // meanwhile.
    int lent = 0;
    std::vector<TGdiRef<TGdiPen>> retired;

    TPenSlots() { colors.fill(kEmpty); }
    TGdiPen* Find(gdi::TColorRef color) {
        if (colors[last] == color) {
            used[last] = ++clock;
            return pens[last].get();
        }
        // No two slots hold one colour (a colour is added only when not
        // found), so the first match is the one.
        std::size_t hit = 0;
        while (hit < kPenCacheSize && colors[hit] != color)
            ++hit;
        if (hit == kPenCacheSize)
            return nullptr;
        used[hit] = ++clock;
        last = hit;
        return pens[hit].get();
    }
    // A one-pixel pen of the colour in a slot of its own: the pen that
    // leaves the slot is made over when nothing else holds it and none is
    // lent.
    TGdiPen* Add(gdi::TColorRef color) {
        // The first empty slot, else the least recently used (stamps of
        // used slots differ).
        std::size_t at = 0;
        for (std::size_t i = 1; i < kPenCacheSize && used[at]; ++i)
            if (used[i] < used[at])
                at = i;
        if (lent > 0)
            Retire(pens[at]);
        colors[at] = kEmpty; // an empty slot should the pen not be made
        used[at] = 0;
        pens[at] = TGdiPen::Remake(std::move(pens[at]), gdi::PS_SOLID, 1, color);
        colors[at] = color;
        used[at] = ++clock;
        last = at;
        return pens[at].get();
    }
    void Clear() {
        colors.fill(kEmpty);
        used.fill(0);
        for (auto& p : pens)
            Retire(p);
        last = 0;
    }
    void Retire(TGdiRef<TGdiPen>& pen) {
        if (lent > 0 && pen)
            retired.push_back(std::move(pen));
        else
            pen.reset();
    }
    void EndLoan() noexcept {
        if (--lent == 0)
            retired.clear();
    }
};

struct TCaches {
    std::array<TStandard, 16> standard;
    TPenSlots pens;
    std::vector<std::pair<TGdiRef<gdi::TGdiFont>, gdi::TLogFontA>> fonts; // least recent first
    TCaches() {
        for (std::size_t i = 0; i < kStandardColors.size(); ++i) {
            standard[i].color = kStandardColors[i];
            for (int s = 0; s < 5; ++s)
                standard[i].pens[s] = TGdiPen::Create(s, 1, kStandardColors[i]);
            standard[i].brush = TGdiBrush::CreateSolid(kStandardColors[i]);
        }
    }
};

// Per thread: bands of a plot run on several threads at once.
TCaches& Caches() {
    thread_local TCaches c;
    return c;
}

const TStandard* FindStandard(gdi::TColorRef color) {
    color &= 0xFFFFFF;
    // The colours' own array is scanned: the cache entries are wide.
    for (std::size_t i = 0; i < kStandardColors.size(); ++i)
        if (kStandardColors[i] == color)
            return &Caches().standard[i];
    return nullptr;
}

TGdiPen* CachedPen(gdi::TColorRef color) {
    return Caches().pens.Find(color);
}

} // namespace

int PenStyleOfKind(std::int32_t kind) noexcept {
    switch (kind & 0xFF) {
    case 1:
        return gdi::PS_DASH;
    case 2:
        return gdi::PS_DASHDOT;
    case 3:
        return gdi::PS_DASHDOTDOT;
    case 4:
        return gdi::PS_DOT;
    default:
        return gdi::PS_SOLID;
    }
}

namespace {

// A kept object with a reference of the caller's own.
template <class T> TGdiRef<T> Owned(T* obj, TGdiRef<T>& made) {
    return made ? std::move(made) : TGdiRef<T>::Share(obj);
}

} // namespace

TGdiPen* KeptContextPen(const TMgrCtrl* c, TGdiRef<TGdiPen>& made) {
    const gdi::TColorRef color = c->lColor & 0xFFFFFF;
    if (c->nLineWidth != 1 && !Wide(c)) {
        made = TGdiPen::Create(gdi::PS_SOLID, c->nLineWidth, color);
        return made.get();
    }
    if (const TStandard* s = FindStandard(color))
        return s->pens[0].get();
    if (TGdiPen* p = CachedPen(color))
        return p;
    return Caches().pens.Add(color);
}

TGdiRef<TGdiPen> ContextPen(const TMgrCtrl* c) {
    TGdiRef<TGdiPen> made;
    TGdiPen* p = KeptContextPen(c, made);
    return Owned(p, made);
}

gdi::TGdiBrush* KeptSolidBrush(gdi::TColorRef color, TGdiRef<TGdiBrush>& made) {
    if (const TStandard* s = FindStandard(color))
        return s->brush.get();
    made = TGdiBrush::CreateSolid(color & 0xFFFFFF);
    return made.get();
}

TGdiRef<TGdiBrush> SolidBrush(gdi::TColorRef color) {
    TGdiRef<TGdiBrush> made;
    gdi::TGdiBrush* b = KeptSolidBrush(color, made);
    return Owned(b, made);
}

gdi::TGdiBrush* KeptContextBrush(const TMgrCtrl* c, std::int32_t force, TGdiRef<TGdiBrush>& made) {
    if (force < 0x10000) {
        const bool mm = (c->nLineType & 0x500) != 0;
        if (!mm || (c->nLineType & 0x200))
            return gdi::StockHollowBrush();
    }
    return KeptSolidBrush(c->lColor, made);
}

TGdiRef<TGdiBrush> ContextBrush(const TMgrCtrl* c, std::int32_t force) {
    TGdiRef<TGdiBrush> made;
    gdi::TGdiBrush* b = KeptContextBrush(c, force, made);
    return Owned(b, made);
}

void ResetObjectCaches() {
    Caches().pens.Clear();
    Caches().fonts.clear();
}

// The objects are found (and made) before anything is lent, so that a
// failure leaves the device as it was.
TSelectGuard::TSelectGuard(const TMgrCtrl* c, bool withBrush, std::int32_t brushForce) : FDc(c->vphDC) {
    if (!FDc)
        return;
    TGdiPen* pen = KeptContextPen(c, FPen);
    gdi::TGdiBrush* brush = withBrush ? KeptContextBrush(c, brushForce, FBrush) : nullptr;
    FlushSegmentRun(); // waiting segments are in the pen they were drawn with
    FOldPen = FDc->LendObject(pen);
    // A kept pen lives on while it is lent, though it leave the slots.
    if (!FPen) {
        ++Caches().pens.lent;
        FLentSlotPen = true;
    }
    if (brush)
        FOldBrush = FDc->LendObject(brush);
}

TSelectGuard::TSelectGuard(gdi::TGdiDevice* dc, TGdiRef<TGdiPen> pen, TGdiRef<TGdiBrush> brush)
    : FDc(dc), FPen(std::move(pen)), FBrush(std::move(brush)) {
    if (!FDc)
        return;
    FlushSegmentRun();
    if (FPen)
        FOldPen = FDc->LendObject(FPen.get());
    if (FBrush)
        FOldBrush = FDc->LendObject(FBrush.get());
}

void TSelectGuard::SelectBrush(TGdiRef<TGdiBrush> brush) {
    if (!FDc || !brush)
        return;
    FlushSegmentRun();
    auto old = FDc->LendObject(brush.get());
    if (!FOldBrush)
        FOldBrush = std::move(old);
    FBrush = std::move(brush); // a brush lent before is no longer selected
}

TSelectGuard::~TSelectGuard() noexcept(false) {
    if (!FDc)
        return;
    if (std::uncaught_exceptions() != FUncaught) {
        DropSegmentRun();
        Restore();
        return;
    }
    try {
        FlushSegmentRun();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}

void TSelectGuard::Restore() noexcept {
    if (FOldBrush)
        FDc->EndLoan(std::move(FOldBrush));
    if (FOldPen)
        FDc->EndLoan(std::move(FOldPen));
    if (FLentSlotPen) {
        FLentSlotPen = false;
        Caches().pens.EndLoan();
    }
}

} // namespace kel::mgr

using namespace kel;
using namespace kel::mgr;

extern "C" {

gdi::TGdiPen* GetMgrStockPen(std::int32_t style, std::uint32_t color) {
    return kel::CBoundary<gdi::TGdiPen*>(nullptr, [&]() -> gdi::TGdiPen* {
        if (style < 0 || style > 4)
            return nullptr;
        color &= 0xFFFFFF;
        if (const TStandard* s = FindStandard(color))
            return s->pens[style].get();
        if (style != 0)
            return nullptr;
        return CachedPen(color);
    });
}

gdi::TGdiFont* GetMgrStockFont(const gdi::TLogFontA* font) {
    return kel::CBoundary(gdi::StockSystemFont(), [&]() -> gdi::TGdiFont* {
        if (!font)
            return gdi::StockSystemFont();
        auto& fonts = Caches().fonts;
        // The whole description is the key: weight, italic and character set
        // count as much as size and face.
        for (std::size_t i = fonts.size(); i-- > 0;) {
            if (gdi::SameLogFont(fonts[i].second, *font)) {
                auto hit = std::move(fonts[i]);
                fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i));
                fonts.push_back(std::move(hit));
                return fonts.back().first.get();
            }
        }
        auto f = gdi::TGdiFont::Create(*font);
        if (fonts.size() >= kFontCacheSize)
            fonts.erase(fonts.begin());
        fonts.emplace_back(f, *font);
        return f.get();
    });
}

} // extern "C"
