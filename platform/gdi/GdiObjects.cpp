/*
 * Makes and frees the reference-counted pens, brushes, fonts and regions that a device draws with,
 * and maps font face names to font families. Create functions hand out the first reference;
 * Release deletes the object when the last one goes, unless it is permanent, as the stock objects
 * are. Constructors and destructors of pens, brushes and fonts keep live counts that any thread
 * may change. Regions answer point and bounds queries, combined ones by asking their operands each
 * time. The face map is shared by all threads behind a mutex, and a generation number tells when
 * it was changed.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/sys/Codec.h"
#include "platform/sys/ShardedCount.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace kel::gdi {

namespace {

// Live object counts: objects are made and freed on every thread that
// plots.
using TLiveCount = TShardedCount<int>;

// Each counter starts on a 64-byte boundary of its own, so threads making pens do not contend with
// threads making brushes or fonts over one cache line.
alignas(64) TLiveCount gLivePens;
alignas(64) TLiveCount gLiveBrushes;
alignas(64) TLiveCount gLiveFonts;

char AsciiLower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowerString(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiLower(c);
    return r;
}

// Face names are NUL-terminated within 32 bytes; a full buffer ends at 32.
std::string_view FaceView(const char (&face)[32]) noexcept {
    const void* nul = std::memchr(face, 0, sizeof(face));
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - face) : sizeof(face);
    return std::string_view(face, n);
}

} // namespace

// Compares field by field and the face only up to its NUL, so leftover bytes behind the NUL do not
// make two descriptions differ. ASCII case in the face is ignored: "Arial" and "ARIAL" are the
// same font here.
bool SameLogFont(const TLogFontA& a, const TLogFontA& b) noexcept {
    if (a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
        a.lfOrientation != b.lfOrientation || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
        a.lfUnderline != b.lfUnderline || a.lfStrikeOut != b.lfStrikeOut || a.lfCharSet != b.lfCharSet ||
        a.lfOutPrecision != b.lfOutPrecision || a.lfClipPrecision != b.lfClipPrecision ||
        a.lfQuality != b.lfQuality || a.lfPitchAndFamily != b.lfPitchAndFamily)
        return false;
    const std::string_view fa = FaceView(a.lfFaceName), fb = FaceView(b.lfFaceName);
    if (fa.size() != fb.size())
        return false;
    for (std::size_t i = 0; i < fa.size(); ++i)
        if (AsciiLower(fa[i]) != AsciiLower(fb[i]))
            return false;
    return true;
}

void TGdiObject::Release() noexcept {
    // Permanent objects are never counted down, so any number of releases leaves them alive.
    if (FRefCount.load(std::memory_order_relaxed) >= kPermanent)
        return;
    // fetch_sub gives the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes what other threads wrote to the object before their own
    // release visible to the destructor.
    if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// ---- pens, brushes, fonts ------------------------------------------------

TGdiPen::TGdiPen(int style, int width, TColorRef color) {
    Set(style, width, color);
    gLivePens.Add(1);
}
// Brings any input into range instead of failing: an unknown style becomes solid, a negative width
// 0, and the top byte of the colour is dropped (0x010000FF is kept as 0x0000FF).
void TGdiPen::Set(int style, int width, TColorRef color) noexcept {
    FStyle = style < PS_SOLID || style > PS_NULL ? PS_SOLID : style;
    FWidth = width < 0 ? 0 : width;
    FColor = color & 0xFFFFFF;
}
TGdiPen::~TGdiPen() {
    gLivePens.Add(-1);
}
int TGdiPen::LiveCount() noexcept {
    return gLivePens.Total();
}

TGdiRef<TGdiPen> TGdiPen::Create(int style, int width, TColorRef color) {
    return TGdiRef<TGdiPen>::Adopt(new TGdiPen(style, width, color));
}

TGdiRef<TGdiPen> TGdiPen::Remake(TGdiRef<TGdiPen> pen, int style, int width, TColorRef color) {
    // A pen is rewritten in place only when nobody else holds it; otherwise the other holders
    // would see their pen change. A null or shared pen leads to a new one, and the reference
    // passed in is dropped on return.
    if (pen && pen->Unshared()) { // stock pens are never unshared
        pen->Set(style, width, color);
        return pen;
    }
    return Create(style, width, color);
}

TGdiBrush::TGdiBrush(bool hollow, TColorRef color) : FHollow(hollow), FColor(color & 0xFFFFFF) {
    gLiveBrushes.Add(1);
}
TGdiBrush::~TGdiBrush() {
    gLiveBrushes.Add(-1);
}
int TGdiBrush::LiveCount() noexcept {
    return gLiveBrushes.Total();
}

TGdiRef<TGdiBrush> TGdiBrush::CreateSolid(TColorRef color) {
    return TGdiRef<TGdiBrush>::Adopt(new TGdiBrush(false, color));
}
TGdiRef<TGdiBrush> TGdiBrush::CreateHollow() {
    return TGdiRef<TGdiBrush>::Adopt(new TGdiBrush(true, 0));
}

namespace {

// The face name of the description as UTF-8, in the thread's buffer (valid
// until the thread's next call).
const std::string& ThreadFaceNameOf(const TLogFontA& desc) {
    char face[32];
    std::memcpy(face, desc.lfFaceName, sizeof face);
    // At most 31 bytes of the face count: a buffer filled to its end loses its last byte, which
    // also matches the description TGdiFont::Set keeps.
    face[31] = 0;
    const std::string_view bytes = FaceView(face);
    // Texts select the same few faces over and over: the thread's last
    // conversion (of these bytes in this code page) is the conversion.
    struct TLast {
        int codePage = 0;
        std::string bytes, utf8;
        bool valid = false;
    };
    thread_local TLast last;
    const int codePage = SystemCodePage();
    if (!last.valid || last.codePage != codePage || last.bytes != bytes) {
        // Should an allocation fail midway, utf8 could already hold the new name while bytes still
        // holds the old one. With valid cleared first, the next call converts again instead of
        // returning a mismatched pair.
        last.valid = false; // until the whole conversion is kept
        last.utf8 = FromAnsi(bytes);
        last.bytes.assign(bytes);
        last.codePage = codePage;
        last.valid = true;
    }
    return last.utf8;
}

} // namespace

std::string TGdiFont::FaceNameOf(const TLogFontA& desc) {
    return ThreadFaceNameOf(desc);
}

TGdiFont::TGdiFont(const TLogFontA& desc) {
    // Set may throw, so the live count is raised only after it: no destructor runs for a
    // half-built font, and nothing would take the count back.
    Set(desc);
    gLiveFonts.Add(1);
}
void TGdiFont::Set(const TLogFontA& desc) {
    // The name first: should it fail, the font is as it was.
    const std::string& face = ThreadFaceNameOf(desc);
    FFace.assign(face);
    FDesc = desc;
    FDesc.lfFaceName[31] = 0;
}
TGdiFont::~TGdiFont() {
    gLiveFonts.Add(-1);
}
int TGdiFont::LiveCount() noexcept {
    return gLiveFonts.Total();
}

TGdiRef<TGdiFont> TGdiFont::Create(const TLogFontA& desc) {
    return TGdiRef<TGdiFont>::Adopt(new TGdiFont(desc));
}

TGdiRef<TGdiFont> TGdiFont::Remake(TGdiRef<TGdiFont> font, const TLogFontA& desc) {
    if (font && font->Unshared()) { // the stock font is never unshared
        font->Set(desc);
        return font;
    }
    return Create(desc);
}

// ---- regions -------------------------------------------------------------

TGdiRef<TGdiRegion> TGdiRegion::CreatePolygon(const TGdiPoint* pts, int count, int fillMode) {
    auto r = TGdiRef<TGdiRegion>::Adopt(new TGdiRegion());
    // Fewer than three points enclose nothing, so the region is returned without a polygon shape.
    // Bounds relies on this when it reads the first point unchecked.
    if (pts && count >= 3) {
        r->FShape = EShape::Polygon;
        r->FPoints.assign(pts, pts + count);
        r->FFillMode = fillMode == WINDING ? WINDING : ALTERNATE;
    }
    return r;
}

TGdiRef<TGdiRegion> TGdiRegion::CreateRect(int left, int top, int right, int bottom) {
    auto r = TGdiRef<TGdiRegion>::Adopt(new TGdiRegion());
    // Corners may come in any order: (10, 20, 4, 8) is stored as left 4, top 8, right 10, bottom
    // 20. A rectangle without width or height sets no shape.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left < right && top < bottom) {
        r->FShape = EShape::Rect;
        r->FRect = {left, top, right, bottom};
    }
    return r;
}

// Returns nil for a nil first operand, an unknown mode, or a missing second operand, which only
// RGN_COPY can do without. RGN_COPY shares the first region itself rather than duplicating it. The
// other modes build a node that holds references to both operands, so these live as long as the
// result.
TGdiRef<TGdiRegion> TGdiRegion::Combine(TGdiRegion* a, TGdiRegion* b, int mode) {
    if (!a)
        return {};
    if (mode == RGN_COPY)
        return TGdiRef<TGdiRegion>::Share(a);
    if (!b || mode < RGN_AND || mode > RGN_DIFF)
        return {};
    auto r = TGdiRef<TGdiRegion>::Adopt(new TGdiRegion());
    r->FShape = EShape::Combined;
    r->FMode = mode;
    r->FA = TGdiRef<TGdiRegion>::Share(a);
    r->FB = TGdiRef<TGdiRegion>::Share(b);
    return r;
}

bool TGdiRegion::Contains(int x, int y) const noexcept {
    switch (FShape) {
    case EShape::Empty:
        return false;
    case EShape::Rect:
        return x >= FRect.left && x < FRect.right && y >= FRect.top && y < FRect.bottom;
    case EShape::Polygon: {
        // The pixel's centre is tested by counting the edges that cross a ray to its right.
        // Corners are whole numbers and the centre lies at a half, so the ray never hits a corner.
        // For the square (0,0) (4,0) (4,4) (0,4), pixel (1,1) has centre 1.5: the right edge
        // crosses at 4 and counts, the left one at 0 does not, so one crossing means inside. Pixel
        // (4,1) has none, so the right edge is excluded, as for rectangles.
        const double px = x + 0.5, py = y + 0.5;
        int winding = 0, crossings = 0;
        const std::size_t n = FPoints.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TGdiPoint& a = FPoints[i];
            const TGdiPoint& b = FPoints[(i + 1) % n];
            const bool up = a.y <= py && b.y > py;
            const bool down = a.y > py && b.y <= py;
            if (!up && !down)
                continue;
            // Only edges with ends on opposite sides of the ray get here, so the divisor is never
            // zero. Converting before subtracting keeps large coordinates from overflowing an int.
            const double t = (py - a.y) / (static_cast<double>(b.y) - a.y);
            const double xc = a.x + t * (static_cast<double>(b.x) - a.x);
            if (xc > px) {
                ++crossings;
                winding += up ? 1 : -1;
            }
        }
        // The modes differ where an outline overlaps itself: an area circled twice in the same
        // direction has winding 2 and is inside for WINDING, but its 2 crossings make it outside
        // for ALTERNATE.
        return FFillMode == WINDING ? winding != 0 : (crossings & 1) != 0;
    }
    case EShape::Combined: {
        const bool ia = FA->Contains(x, y), ib = FB->Contains(x, y);
        switch (FMode) {
        case RGN_AND:
            return ia && ib;
        case RGN_OR:
            return ia || ib;
        case RGN_XOR:
            return ia != ib;
        case RGN_DIFF:
            return ia && !ib;
        default:
            return false;
        }
    }
    }
    return false;
}

// The box may be larger than the area Contains accepts, but right and bottom are exclusive in
// every case. A polygon's largest coordinate serves directly as that edge, since the centre of the
// pixel starting there already lies beyond it.
TGdiRect TGdiRegion::Bounds() const noexcept {
    switch (FShape) {
    case EShape::Empty:
        return {0, 0, 0, 0};
    case EShape::Rect:
        return FRect;
    case EShape::Polygon: {
        TGdiRect r{FPoints[0].x, FPoints[0].y, FPoints[0].x, FPoints[0].y};
        for (const auto& p : FPoints) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x);
            r.bottom = std::max(r.bottom, p.y);
        }
        return r;
    }
    case EShape::Combined: {
        const TGdiRect a = FA->Bounds(), b = FB->Bounds();
        const bool ea = a.left >= a.right || a.top >= a.bottom;
        const bool eb = b.left >= b.right || b.top >= b.bottom;
        // Taking a region away never enlarges the first operand, so its box still holds for
        // RGN_DIFF.
        if (FMode == RGN_DIFF || (FMode == RGN_AND && eb))
            return a;
        if (ea)
            return FMode == RGN_AND ? a : b;
        if (eb)
            return a;
        // Operands that do not meet give an inverted box: columns 0 to 2 and 5 to 9 yield left 5,
        // right 2. The emptiness tests above use >=, so an enclosing combination treats it as
        // empty.
        if (FMode == RGN_AND)
            return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    }
    return {0, 0, 0, 0};
}

// ---- stock objects -------------------------------------------------------

namespace {

template <class T> T* Immortal(TGdiRef<T> r) noexcept {
    // Detach gives up the reference without counting it down; marking the object permanent then
    // makes later Release calls do nothing.
    T* p = r.Detach(); // the one reference is never dropped
    if (p)
        p->MakePermanent();
    return p;
}

TLogFontA SystemFontDesc() {
    TLogFontA lf{};
    lf.lfHeight = -16;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    // Seven bytes are the six letters and the NUL; the rest of the buffer is already zero.
    std::memcpy(lf.lfFaceName, "System", 7);
    return lf;
}

} // namespace

// Each stock object is made on the first call, which C++ guarantees happens once even when threads
// race, and later calls return the same pointer. It is never freed, so it stays in its kind's live
// count from then on.
TGdiPen* StockBlackPen() noexcept {
    static TGdiPen* p = Immortal(TGdiPen::Create(PS_SOLID, 1, 0));
    return p;
}
TGdiPen* StockNullPen() noexcept {
    static TGdiPen* p = Immortal(TGdiPen::Create(PS_NULL, 0, 0));
    return p;
}
TGdiBrush* StockHollowBrush() noexcept {
    static TGdiBrush* b = Immortal(TGdiBrush::CreateHollow());
    return b;
}
TGdiBrush* StockWhiteBrush() noexcept {
    static TGdiBrush* b = Immortal(TGdiBrush::CreateSolid(0xFFFFFF));
    return b;
}
TGdiFont* StockSystemFont() noexcept {
    static TGdiFont* f = Immortal(TGdiFont::Create(SystemFontDesc()));
    return f;
}
// Compares identity, not content: a black pen of width 1 made with Create is not a stock object.
// The comparison itself may create stock objects not used before, which raises the live counts.
bool IsStockObject(const TGdiObject* obj) noexcept {
    return obj && (obj == StockBlackPen() || obj == StockNullPen() || obj == StockHollowBrush() ||
                   obj == StockWhiteBrush() || obj == StockSystemFont());
}

// ---- face names ----------------------------------------------------------

namespace {

struct TFaceMap {
    std::mutex lock;
    std::map<std::string, std::string> entries; // lower-cased face -> family
    // Keys must be lower-cased as lookups are, or they would never match. Only ASCII letters
    // change, so the UTF-8 bytes of the Japanese names stay as written.
    TFaceMap() {
        entries[AsciiLowerString("ＭＳ ゴシック")] = "Noto Sans CJK JP";
        entries[AsciiLowerString("ＭＳ Ｐゴシック")] = "Noto Sans CJK JP";
        entries[AsciiLowerString("ＭＳ 明朝")] = "Noto Serif CJK JP";
        entries[AsciiLowerString("ＭＳ Ｐ明朝")] = "Noto Serif CJK JP";
        entries["system"] = "Noto Sans CJK JP";
    }
};

TFaceMap& FaceMap() {
    static TFaceMap m;
    return m;
}

std::atomic<std::uint64_t> gFaceAliasGeneration{0};

} // namespace

void SetFaceAlias(std::string_view face, std::string_view family) {
    auto& m = FaceMap();
    std::lock_guard<std::mutex> g(m.lock);
    if (family.empty())
        m.entries.erase(AsciiLowerString(face));
    else
        m.entries[AsciiLowerString(face)] = std::string(family);
    // Counted up after the change and still under the lock, so whoever sees the new number and
    // then resolves a name gets the changed map. It also rises when the call altered nothing, such
    // as removing an unknown face.
    gFaceAliasGeneration.fetch_add(1);
}

std::uint64_t FaceAliasGeneration() noexcept {
    return gFaceAliasGeneration.load();
}

// Looks up one step only: a family found is not itself resolved again, and an unknown face comes
// back with its spelling unchanged. The result is a copy, because another thread may replace or
// erase the entry once the lock is released.
std::string ResolveFaceName(std::string_view face) {
    auto& m = FaceMap();
    std::lock_guard<std::mutex> g(m.lock);
    const auto it = m.entries.find(AsciiLowerString(face));
    return it == m.entries.end() ? std::string(face) : it->second;
}

} // namespace kel::gdi
