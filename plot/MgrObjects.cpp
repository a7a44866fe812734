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

// A fixed set of slots, each stamped when used, the least recently used
// out first (a use stamps its slot instead of moving it in a list). The
// stamps of used slots differ; an empty slot's is 0.
template <std::size_t N> struct TUseStamps {
    std::array<std::uint64_t, N> used{};
    std::uint64_t clock = 0;
    std::size_t last = 0; // the slot found or filled last

    // The first empty slot, else the least recently used: the first of the
    // smallest stamps (an empty slot's 0 is below every used slot's, and
    // these differ).
    std::size_t Oldest() const noexcept {
        std::size_t at = 0;
        std::uint64_t least = used[0];
        for (std::size_t i = 1; i < N; ++i) {
            const bool less = used[i] < least;
            least = less ? used[i] : least;
            at = less ? i : at;
        }
        return at;
    }
    // The slot whose key is key and that confirm takes, stamped, or N: the
    // last one found is tried first, then the slots whose keys agree (one
    // pass over the keys into a mask), in slot order. No two slots match
    // (one is filled only when none matches), so the first match is the one.
    template <class TKey, class TConfirm>
    std::size_t FindKey(const std::array<TKey, N>& keys, TKey key, TConfirm confirm) {
        static_assert(N <= 64);
        std::size_t at = last;
        if (!(keys[at] == key && confirm(at))) {
            std::uint64_t agree = 0;
            for (std::size_t i = 0; i < N; ++i)
                agree |= std::uint64_t(keys[i] == key) << i;
            for (;; agree &= agree - 1) {
                if (!agree)
                    return N;
                at = static_cast<std::size_t>(__builtin_ctzll(agree));
                if (confirm(at))
                    break;
            }
        }
        Use(at);
        return at;
    }
    void Use(std::size_t at) noexcept {
        used[at] = ++clock;
        last = at;
    }
    void Clear() noexcept {
        used.fill(0);
        last = 0;
    }
};

// The one-pixel pens of other colours, least recently used out first (a
// drawing of many colours changes its pen at almost every figure, and
// most often to a colour not kept). The colours and stamps lie in arrays
// of their own, so that a look-up is a short scan of contiguous words; an
// empty slot has a colour no pen has (colours are 24 bits) and stamp 0.
struct TPenSlots {
    static constexpr gdi::TColorRef kEmpty = 0xFFFFFFFFu;
    std::array<gdi::TColorRef, kPenCacheSize> colors;
    TUseStamps<kPenCacheSize> stamps;
    std::array<TGdiRef<TGdiPen>, kPenCacheSize> pens;
    // Kept pens lent to devices by the thread's select guards (with no
    // reference of the devices'), and the pens put out of the slots
    // meanwhile.
    int lent = 0;
    std::vector<TGdiRef<TGdiPen>> retired;

    TPenSlots() { colors.fill(kEmpty); }
    TGdiPen* Find(gdi::TColorRef color) {
        // An empty slot's colour is no pen's: the colour is the whole match.
        const std::size_t at = stamps.FindKey(colors, color, [](std::size_t) { return true; });
        return at == kPenCacheSize ? nullptr : pens[at].get();
    }
    // A one-pixel pen of the colour in a slot of its own: the pen that
    // leaves the slot is made over when nothing else holds it and none is
    // lent.
    TGdiPen* Add(gdi::TColorRef color) {
        const std::size_t at = stamps.Oldest();
        if (lent > 0)
            Retire(pens[at]);
        colors[at] = kEmpty; // an empty slot should the pen not be made
        stamps.used[at] = 0;
        pens[at] = TGdiPen::Remake(std::move(pens[at]), gdi::PS_SOLID, 1, color);
        colors[at] = color;
        stamps.Use(at);
        return pens[at].get();
    }
    void Clear() {
        colors.fill(kEmpty);
        stamps.Clear();
        for (auto& p : pens)
            Retire(p);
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

// The fonts of the descriptions last asked for, least recently used out
// first, in the way of the pens: the descriptions' hashes in an array of
// their own (a look-up scans contiguous words and compares a description
// only where the hash agrees), and the font that leaves a slot made over
// when nothing else holds it (a plan's turned labels each ask for a font
// of their own turn).
struct TFontSlots {
    std::array<std::uint64_t, kFontCacheSize> hashes{};
    TUseStamps<kFontCacheSize> stamps;
    std::array<gdi::TLogFontA, kFontCacheSize> descs{};
    std::array<TGdiRef<gdi::TGdiFont>, kFontCacheSize> fonts;

    // Equal for descriptions SameLogFont takes as one: every field, and
    // the face up to its end with ASCII letters in lower case.
    static std::uint64_t Hash(const gdi::TLogFontA& d) noexcept {
        std::uint64_t h = 14695981039346656037ull;
        const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        mix(std::uint32_t(d.lfHeight));
        mix(std::uint32_t(d.lfWidth));
        mix(std::uint32_t(d.lfEscapement));
        mix(std::uint32_t(d.lfOrientation));
        mix(std::uint32_t(d.lfWeight));
        mix(std::uint64_t(d.lfItalic) | std::uint64_t(d.lfUnderline) << 8 |
            std::uint64_t(d.lfStrikeOut) << 16 | std::uint64_t(d.lfCharSet) << 24 |
            std::uint64_t(d.lfOutPrecision) << 32 | std::uint64_t(d.lfClipPrecision) << 40 |
            std::uint64_t(d.lfQuality) << 48 | std::uint64_t(d.lfPitchAndFamily) << 56);
        for (const char ch : d.lfFaceName) {
            if (ch == 0)
                break;
            mix(std::uint8_t(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch));
        }
        return h;
    }
    gdi::TGdiFont* Find(const gdi::TLogFontA& desc, std::uint64_t hash) {
        const std::size_t at = stamps.FindKey(hashes, hash, [&](std::size_t i) {
            return stamps.used[i] != 0 && gdi::SameLogFont(descs[i], desc);
        });
        return at == kFontCacheSize ? nullptr : fonts[at].get();
    }
    // A font of the description in a slot of its own.
    gdi::TGdiFont* Add(const gdi::TLogFontA& desc, std::uint64_t hash) {
        const std::size_t at = stamps.Oldest();
        stamps.used[at] = 0; // an empty slot should the font not be made
        fonts[at] = gdi::TGdiFont::Remake(std::move(fonts[at]), desc);
        descs[at] = desc;
        hashes[at] = hash;
        stamps.Use(at);
        return fonts[at].get();
    }
    void Clear() {
        stamps.Clear();
        for (auto& f : fonts)
            f.reset();
    }
};

struct TCaches {
    std::array<TStandard, 16> standard;
    TPenSlots pens;
    TFontSlots fonts;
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
    Caches().fonts.Clear();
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
        const std::uint64_t hash = TFontSlots::Hash(*font);
        if (gdi::TGdiFont* f = fonts.Find(*font, hash))
            return f;
        return fonts.Add(*font, hash);
    });
}

} // extern "C"
