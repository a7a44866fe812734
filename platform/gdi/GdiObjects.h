#pragma once
// Drawing objects of the device layer: pens, brushes, fonts and regions, and
// the plain records that cross interfaces with them (points, rectangles, the
// ANSI logical-font description). Objects are reference counted: whoever
// keeps an object (a device that has it selected, a cache, a caller) holds a
// reference, so dropping an object from a cache never frees what someone
// else still uses. Handles handed across C interfaces are plain pointers to
// these objects.
//
// This part of the layer uses no toolkit; the QPainter backend turns the
// descriptions into its own objects.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kel::gdi {

// Colour as 0x00BBGGRR.
using TColorRef = std::uint32_t;
constexpr int GetRValue(TColorRef c) noexcept {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(TColorRef c) noexcept {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(TColorRef c) noexcept {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr TColorRef Rgb(int r, int g, int b) noexcept {
    return static_cast<TColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Device point as in point arrays: int32 x, int32 y.
struct TGdiPoint {
    std::int32_t x;
    std::int32_t y;
    friend bool operator==(const TGdiPoint&, const TGdiPoint&) = default;
};
static_assert(sizeof(TGdiPoint) == 8);

// Rectangle, right and bottom exclusive where the primitive says so.
struct TGdiRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
    friend bool operator==(const TGdiRect&, const TGdiRect&) = default;
};
static_assert(sizeof(TGdiRect) == 16);

struct TGdiSize {
    std::int32_t cx;
    std::int32_t cy;
};

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment flags.
constexpr std::uint32_t TA_NOUPDATECP = 0;
constexpr std::uint32_t TA_UPDATECP = 1;
constexpr std::uint32_t TA_LEFT = 0;
constexpr std::uint32_t TA_RIGHT = 2;
constexpr std::uint32_t TA_CENTER = 6;
constexpr std::uint32_t TA_TOP = 0;
constexpr std::uint32_t TA_BOTTOM = 8;
constexpr std::uint32_t TA_BASELINE = 24;

// Text output options.
constexpr std::uint32_t ETO_OPAQUE = 2;
constexpr std::uint32_t ETO_CLIPPED = 4;

// Formatted text flags.
constexpr std::uint32_t DT_LEFT = 0x0;
constexpr std::uint32_t DT_CENTER = 0x1;
constexpr std::uint32_t DT_RIGHT = 0x2;
constexpr std::uint32_t DT_VCENTER = 0x4;
constexpr std::uint32_t DT_BOTTOM = 0x8;
constexpr std::uint32_t DT_WORDBREAK = 0x10;
constexpr std::uint32_t DT_SINGLELINE = 0x20;
constexpr std::uint32_t DT_NOCLIP = 0x100;
constexpr std::uint32_t DT_CALCRECT = 0x400;

// Region combination modes and region kinds.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// ANSI logical-font description (60 bytes): the face name is code-page-932
// bytes, NUL-terminated.
#pragma pack(push, 1)
struct TLogFontA {
    std::int32_t lfHeight;     // < 0: character height in pixels; > 0: cell height; 0: default
    std::int32_t lfWidth;      // average character width, 0: the font's own aspect
    std::int32_t lfEscapement; // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation;
    std::int32_t lfWeight; // 0 default, 400 normal, 700 bold
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality; // 3: not antialiased
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
#pragma pack(pop)
static_assert(sizeof(TLogFontA) == 60);

// True when the two descriptions are equal in every field, the face names
// compared ignoring ASCII letter case.
bool SameLogFont(const TLogFontA& a, const TLogFontA& b) noexcept;

enum class EGdiObjectKind { Pen, Brush, Font, Region };

// Base of every drawing object: an intrusive reference count. A new object
// starts with one reference, owned by its creator. The count is atomic:
// objects are shared by devices plotting bands on several threads.
class TGdiObject {
public:
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    virtual ~TGdiObject() = default;

    virtual EGdiObjectKind Kind() const noexcept = 0;
    void AddRef() noexcept {
        if (FRefCount.load(std::memory_order_relaxed) < kPermanent)
            FRefCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Drops one reference; frees the object with the last one.
    void Release() noexcept;
    int RefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }
    // Makes the object live to the end of the process: references are no
    // longer counted (stock objects, shared by every thread, are not
    // fought over).
    void MakePermanent() noexcept { FRefCount.store(kPermanent, std::memory_order_relaxed); }

protected:
    TGdiObject() = default;
    // True when the caller's reference is the only one: then no other
    // thread can see the object, and everything others did with it before
    // dropping theirs is seen here.
    bool Unshared() const noexcept { return FRefCount.load(std::memory_order_acquire) == 1; }

private:
    // A count this high marks a permanent object (no thread writes it).
    static constexpr int kPermanent = 1 << 30;
    std::atomic<int> FRefCount{1};
};

// Owning smart pointer over the intrusive count.
template <class T> class TGdiRef {
public:
    TGdiRef() = default;
    // Takes over a reference the caller owns (a new object).
    static TGdiRef Adopt(T* p) noexcept {
        TGdiRef r;
        r.FPtr = p;
        return r;
    }
    // Adds a reference of its own.
    static TGdiRef Share(T* p) noexcept {
        if (p)
            p->AddRef();
        return Adopt(p);
    }
    TGdiRef(const TGdiRef& o) noexcept : FPtr(o.FPtr) {
        if (FPtr)
            FPtr->AddRef();
    }
    TGdiRef(TGdiRef&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
    template <class U> TGdiRef(TGdiRef<U>&& o) noexcept : FPtr(o.Detach()) {}
    TGdiRef& operator=(TGdiRef o) noexcept {
        std::swap(FPtr, o.FPtr);
        return *this;
    }
    ~TGdiRef() {
        if (FPtr)
            FPtr->Release();
    }
    T* get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    T& operator*() const noexcept { return *FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }
    // Hands the reference to the caller.
    T* Detach() noexcept { return std::exchange(FPtr, nullptr); }
    void reset() noexcept { *this = TGdiRef(); }

private:
    T* FPtr = nullptr;
};

class TGdiPen final : public TGdiObject {
public:
    static TGdiRef<TGdiPen> Create(int style, int width, TColorRef color);
    // A pen as Create makes it: `pen` itself, changed, when the reference
    // handed in is its only one (a cache's pen that nothing else holds, so
    // that a cache of pens of ever new colours does not make and free one
    // each time), else a new pen.
    static TGdiRef<TGdiPen> Remake(TGdiRef<TGdiPen> pen, int style, int width, TColorRef color);
    EGdiObjectKind Kind() const noexcept override { return EGdiObjectKind::Pen; }
    int Style() const noexcept { return FStyle; }
    int Width() const noexcept { return FWidth; }
    TColorRef Color() const noexcept { return FColor; }
    // Pens alive in the process (for leak and lifetime checks).
    static int LiveCount() noexcept;
    ~TGdiPen() override;

private:
    TGdiPen(int style, int width, TColorRef color);
    void Set(int style, int width, TColorRef color) noexcept;
    int FStyle;
    int FWidth;
    TColorRef FColor;
};

class TGdiBrush final : public TGdiObject {
public:
    static TGdiRef<TGdiBrush> CreateSolid(TColorRef color);
    static TGdiRef<TGdiBrush> CreateHollow();
    EGdiObjectKind Kind() const noexcept override { return EGdiObjectKind::Brush; }
    bool Hollow() const noexcept { return FHollow; }
    TColorRef Color() const noexcept { return FColor; }
    static int LiveCount() noexcept;
    ~TGdiBrush() override;

private:
    TGdiBrush(bool hollow, TColorRef color);
    bool FHollow;
    TColorRef FColor;
};

class TGdiFont final : public TGdiObject {
public:
    // From the ANSI description; the face name is converted from code page 932.
    static TGdiRef<TGdiFont> Create(const TLogFontA& desc);
    // A font as Create makes it: `font` itself, changed, when the reference
    // handed in is its only one (a cache's font that nothing else holds,
    // so that a cache of fonts of ever new turns does not make and free one
    // each time), else a new font.
    static TGdiRef<TGdiFont> Remake(TGdiRef<TGdiFont> font, const TLogFontA& desc);
    EGdiObjectKind Kind() const noexcept override { return EGdiObjectKind::Font; }
    const TLogFontA& Desc() const noexcept { return FDesc; }
    // The face name as UTF-8.
    const std::string& FaceName() const noexcept { return FFace; }
    // The face name a font of that description has (its 32nd byte taken
    // as the end), without making the font.
    static std::string FaceNameOf(const TLogFontA& desc);
    static int LiveCount() noexcept;
    ~TGdiFont() override;

private:
    explicit TGdiFont(const TLogFontA& desc);
    void Set(const TLogFontA& desc);
    TLogFontA FDesc;
    std::string FFace;
};

// A region: a polygon, a rectangle, or a combination of two regions. Held
// as an immutable tree; combining makes a new region sharing its operands.
class TGdiRegion final : public TGdiObject {
public:
    enum class EShape { Empty, Rect, Polygon, Combined };

    static TGdiRef<TGdiRegion> CreatePolygon(const TGdiPoint* pts, int count, int fillMode);
    static TGdiRef<TGdiRegion> CreateRect(int left, int top, int right, int bottom);
    // mode: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY (b ignored). Nil for
    // a bad mode or a missing operand.
    static TGdiRef<TGdiRegion> Combine(TGdiRegion* a, TGdiRegion* b, int mode);

    EGdiObjectKind Kind() const noexcept override { return EGdiObjectKind::Region; }
    EShape Shape() const noexcept { return FShape; }
    const TGdiRect& Rect() const noexcept { return FRect; }
    const std::vector<TGdiPoint>& Points() const noexcept { return FPoints; }
    int FillMode() const noexcept { return FFillMode; }
    int CombineMode() const noexcept { return FMode; }
    TGdiRegion* First() const noexcept { return FA.get(); }
    TGdiRegion* Second() const noexcept { return FB.get(); }

    // Whether the pixel (x, y) belongs to the region (its centre is tested).
    bool Contains(int x, int y) const noexcept;
    // Bounding box of what the region can cover (empty when it covers nothing).
    TGdiRect Bounds() const noexcept;

private:
    TGdiRegion() = default;
    EShape FShape = EShape::Empty;
    TGdiRect FRect{0, 0, 0, 0};
    std::vector<TGdiPoint> FPoints;
    int FFillMode = ALTERNATE;
    int FMode = 0;
    TGdiRef<TGdiRegion> FA;
    TGdiRef<TGdiRegion> FB;
};

// Stock objects: alive for the life of the process, never freed.
TGdiPen* StockBlackPen() noexcept;
TGdiPen* StockNullPen() noexcept;
TGdiBrush* StockHollowBrush() noexcept;
TGdiBrush* StockWhiteBrush() noexcept;
TGdiFont* StockSystemFont() noexcept;
bool IsStockObject(const TGdiObject* obj) noexcept;

// Face names as callers give them to the families installed here. The two
// Japanese default faces map to the Noto CJK fonts; callers may add or
// change entries. Matching ignores ASCII case; unknown names pass through.
void SetFaceAlias(std::string_view face, std::string_view family);
std::string ResolveFaceName(std::string_view face);
// Counts the changes of the face aliases: while it stays, a face resolves
// to the family it resolved to before.
std::uint64_t FaceAliasGeneration() noexcept;

} // namespace kel::gdi
