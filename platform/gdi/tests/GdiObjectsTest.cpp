#include "platform/gdi/GdiObjects.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace kel::gdi {
namespace {

// Objects made on many threads and freed on others are counted exactly.
TEST(GdiObjects, LiveCountsAddUpAcrossThreads) {
    const int pens = TGdiPen::LiveCount(), brushes = TGdiBrush::LiveCount();
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::vector<TGdiRef<TGdiPen>>> made(kThreads);
    std::vector<TGdiRef<TGdiBrush>> kept(kThreads);
    {
        std::vector<std::thread> t;
        for (int i = 0; i < kThreads; ++i)
            t.emplace_back([&, i] {
                for (int k = 0; k < kEach; ++k)
                    made[size_t(i)].push_back(TGdiPen::Create(PS_SOLID, 1, TColorRef(k)));
                kept[size_t(i)] = TGdiBrush::CreateSolid(TColorRef(i));
            });
        for (auto& th : t)
            th.join();
    }
    EXPECT_EQ(TGdiPen::LiveCount(), pens + kThreads * kEach);
    EXPECT_EQ(TGdiBrush::LiveCount(), brushes + kThreads);
    {
        // Each thread frees the pens another thread made.
        std::vector<std::thread> t;
        for (int i = 0; i < kThreads; ++i)
            t.emplace_back([&, i] { made[size_t((i + 1) % kThreads)].clear(); });
        for (auto& th : t)
            th.join();
    }
    EXPECT_EQ(TGdiPen::LiveCount(), pens);
    kept.clear();
    EXPECT_EQ(TGdiBrush::LiveCount(), brushes);
}

TEST(GdiObjects, ReferenceCountKeepsSharedObjectAlive) {
    const int before = TGdiPen::LiveCount();
    TGdiRef<TGdiPen> holder;
    {
        TGdiRef<TGdiPen> made = TGdiPen::Create(PS_DASH, 3, 0x123456);
        EXPECT_EQ(TGdiPen::LiveCount(), before + 1);
        holder = made; // a second holder
        EXPECT_EQ(made->RefCount(), 2);
    }
    // The creator's reference is gone; the holder's keeps the pen.
    EXPECT_EQ(TGdiPen::LiveCount(), before + 1);
    EXPECT_EQ(holder->Style(), PS_DASH);
    EXPECT_EQ(holder->Width(), 3);
    EXPECT_EQ(holder->Color(), 0x123456u);
    holder.reset();
    EXPECT_EQ(TGdiPen::LiveCount(), before);
}

TEST(GdiObjects, PenClampsBadArguments) {
    auto p = TGdiPen::Create(99, -4, 0xFF123456);
    EXPECT_EQ(p->Style(), PS_SOLID);
    EXPECT_EQ(p->Width(), 0);
    EXPECT_EQ(p->Color(), 0x123456u); // only the colour bits count
}

// A pen is made over in place only through its one reference: a pen held
// twice, a stock pen and none give a new pen, and the others keep theirs.
TEST(GdiObjects, PenIsMadeOverOnlyWhenNothingElseHoldsIt) {
    const int before = TGdiPen::LiveCount();
    auto alone = TGdiPen::Create(PS_DASH, 3, 0x123456);
    TGdiPen* at = alone.get();
    auto remade = TGdiPen::Remake(std::move(alone), 99, -4, 0xFF654321);
    EXPECT_EQ(remade.get(), at);
    EXPECT_EQ(remade->Style(), PS_SOLID); // clamped as Create clamps
    EXPECT_EQ(remade->Width(), 0);
    EXPECT_EQ(remade->Color(), 0x654321u);
    EXPECT_EQ(remade->RefCount(), 1);
    EXPECT_EQ(TGdiPen::LiveCount(), before + 1);

    TGdiRef<TGdiPen> other = remade;
    auto fresh = TGdiPen::Remake(std::move(remade), PS_DOT, 1, 0x0000FF);
    EXPECT_NE(fresh.get(), at);
    EXPECT_EQ(fresh->Style(), PS_DOT);
    EXPECT_EQ(fresh->Color(), 0x0000FFu);
    EXPECT_EQ(other->Color(), 0x654321u);
    EXPECT_EQ(other->RefCount(), 1);
    EXPECT_EQ(TGdiPen::LiveCount(), before + 2);

    auto fromStock = TGdiPen::Remake(TGdiRef<TGdiPen>::Share(StockBlackPen()), PS_SOLID, 1, 0x00FF00);
    EXPECT_NE(fromStock.get(), StockBlackPen());
    EXPECT_EQ(StockBlackPen()->Color(), 0u);
    auto fromNone = TGdiPen::Remake({}, PS_SOLID, 2, 0x00FF00);
    EXPECT_EQ(fromNone->Width(), 2);
}

// A font likewise: made over in place through its one reference (its
// description and face name as Create gives them), else a new font.
TEST(GdiObjects, FontIsMadeOverOnlyWhenNothingElseHoldsIt) {
    const int saved = SystemCodePage();
    SetSystemCodePage(932);
    const int before = TGdiFont::LiveCount();
    TLogFontA a{};
    a.lfHeight = -12;
    std::memcpy(a.lfFaceName, "Arial", 6);
    TLogFontA b{};
    b.lfHeight = -30;
    b.lfEscapement = 450;
    b.lfWeight = 700;
    const std::string mincho932("\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9");
    std::memcpy(b.lfFaceName, mincho932.data(), mincho932.size());
    b.lfFaceName[31] = 'x'; // a full buffer: ended at 32 as Create ends it
    auto alone = TGdiFont::Create(a);
    TGdiFont* at = alone.get();
    auto remade = TGdiFont::Remake(std::move(alone), b);
    EXPECT_EQ(remade.get(), at);
    const auto made = TGdiFont::Create(b);
    EXPECT_EQ(std::memcmp(&remade->Desc(), &made->Desc(), sizeof(TLogFontA)), 0);
    EXPECT_EQ(remade->FaceName(), made->FaceName());
    EXPECT_EQ(remade->FaceName(), "ＭＳ 明朝");
    EXPECT_EQ(remade->RefCount(), 1);
    EXPECT_EQ(TGdiFont::LiveCount(), before + 2);

    TGdiRef<TGdiFont> other = remade;
    auto fresh = TGdiFont::Remake(std::move(remade), a);
    EXPECT_NE(fresh.get(), at);
    EXPECT_EQ(fresh->FaceName(), "Arial");
    EXPECT_EQ(other->Desc().lfHeight, -30);
    EXPECT_EQ(other->FaceName(), "ＭＳ 明朝");
    EXPECT_EQ(other->RefCount(), 1);

    const std::string stockFace = StockSystemFont()->FaceName();
    auto fromStock = TGdiFont::Remake(TGdiRef<TGdiFont>::Share(StockSystemFont()), a);
    EXPECT_NE(fromStock.get(), StockSystemFont());
    EXPECT_EQ(StockSystemFont()->FaceName(), stockFace);
    auto fromNone = TGdiFont::Remake({}, a);
    EXPECT_EQ(fromNone->Desc().lfHeight, -12);
    SetSystemCodePage(saved);
}

TEST(GdiObjects, SameLogFontComparesEveryFieldAndFaceIgnoringCase) {
    TLogFontA a{};
    a.lfHeight = -12;
    a.lfWeight = 400;
    std::memcpy(a.lfFaceName, "Arial", 6);
    TLogFontA b = a;
    std::memcpy(b.lfFaceName, "ARIAL", 6);
    EXPECT_TRUE(SameLogFont(a, b));
    TLogFontA c = a;
    c.lfWeight = 700;
    EXPECT_FALSE(SameLogFont(a, c));
    c = a;
    c.lfItalic = 1;
    EXPECT_FALSE(SameLogFont(a, c));
    c = a;
    c.lfCharSet = 128;
    EXPECT_FALSE(SameLogFont(a, c));
    c = a;
    std::memcpy(c.lfFaceName, "Arial2", 7);
    EXPECT_FALSE(SameLogFont(a, c));
    // A face name filling all 32 bytes without a terminator is read safely.
    TLogFontA d = a, e = a;
    std::memset(d.lfFaceName, 'x', 32);
    std::memset(e.lfFaceName, 'X', 32);
    EXPECT_TRUE(SameLogFont(d, e));
}

TEST(GdiObjects, FontFaceIsConvertedFromCodePage932) {
    TLogFontA lf{};
    // "ＭＳ 明朝" in code page 932.
    const unsigned char face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x96, 0xBE, 0x92, 0xA9, 0};
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    auto f = TGdiFont::Create(lf);
    EXPECT_EQ(f->FaceName(), "ＭＳ 明朝");
    EXPECT_EQ(ResolveFaceName(f->FaceName()), "Noto Serif CJK JP");
    EXPECT_EQ(ResolveFaceName("ＭＳ ゴシック"), "Noto Sans CJK JP");
    EXPECT_EQ(ResolveFaceName("Some Face"), "Some Face");
}

// A font's face name is the conversion of its bytes in the code page of the
// moment, however the fonts before it were named: the same bytes under
// another code page, other bytes after them, and a face filling all 32
// bytes (its last byte taken as the end).
TEST(GdiObjects, FontFaceFollowsItsBytesAndTheCodePage) {
    const int saved = SystemCodePage();
    const std::string mincho932 = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
    const std::string full(32, 'A');
    struct TCase {
        int codePage;
        std::string bytes;
        std::string face; // empty: FromAnsi of the bytes (32 bytes: of the first 31)
    } cases[] = {
        {932, mincho932, "ＭＳ 明朝"},
        {932, mincho932, "ＭＳ 明朝"},
        {936, mincho932, ""},
        {932, mincho932, "ＭＳ 明朝"},
        {932, "Arial", "Arial"},
        {932, full, std::string(31, 'A')},
        {932, "", ""},
        {932, mincho932, "ＭＳ 明朝"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.codePage);
        SCOPED_TRACE(c.bytes);
        SetSystemCodePage(c.codePage);
        TLogFontA lf{};
        std::memcpy(lf.lfFaceName, c.bytes.data(), std::min<std::size_t>(c.bytes.size(), 32));
        const std::string expected =
            !c.face.empty() || c.bytes.empty() ? c.face : FromAnsi(std::string_view(c.bytes).substr(0, 31));
        EXPECT_EQ(TGdiFont::Create(lf)->FaceName(), expected);
        EXPECT_EQ(TGdiFont::FaceNameOf(lf), expected);
    }
    SetSystemCodePage(saved);
    // The bytes under 936 are not the 932 face.
    SetSystemCodePage(936);
    TLogFontA lf{};
    std::memcpy(lf.lfFaceName, mincho932.data(), mincho932.size());
    EXPECT_NE(TGdiFont::FaceNameOf(lf), "ＭＳ 明朝");
    SetSystemCodePage(saved);
}

TEST(GdiObjects, FaceAliasesAreConfigurable) {
    SetFaceAlias("My Face", "DejaVu Sans");
    EXPECT_EQ(ResolveFaceName("MY FACE"), "DejaVu Sans");
    SetFaceAlias("My Face", "");
    EXPECT_EQ(ResolveFaceName("My Face"), "My Face");
}

TEST(GdiRegion, PolygonFillModes) {
    // A pentagram: its centre is inside with winding fill, outside with alternate fill.
    const TGdiPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    auto alt = TGdiRegion::CreatePolygon(star, 5, ALTERNATE);
    auto win = TGdiRegion::CreatePolygon(star, 5, WINDING);
    EXPECT_FALSE(alt->Contains(50, 50));
    EXPECT_TRUE(win->Contains(50, 50));
    EXPECT_TRUE(alt->Contains(50, 20)); // a point of the star
    EXPECT_FALSE(win->Contains(0, 0));
}

TEST(GdiRegion, CombineModes) {
    auto a = TGdiRegion::CreateRect(0, 0, 10, 10);
    auto b = TGdiRegion::CreateRect(5, 0, 15, 10);
    struct Case {
        int mode;
        bool at2, at7, at12;
    } cases[] = {
        {RGN_AND, false, true, false},
        {RGN_OR, true, true, true},
        {RGN_XOR, true, false, true},
        {RGN_DIFF, true, false, false},
    };
    for (const auto& c : cases) {
        auto r = TGdiRegion::Combine(a.get(), b.get(), c.mode);
        ASSERT_TRUE(r) << c.mode;
        EXPECT_EQ(r->Contains(2, 5), c.at2) << c.mode;
        EXPECT_EQ(r->Contains(7, 5), c.at7) << c.mode;
        EXPECT_EQ(r->Contains(12, 5), c.at12) << c.mode;
    }
    EXPECT_FALSE(TGdiRegion::Combine(a.get(), b.get(), 99));
    EXPECT_FALSE(TGdiRegion::Combine(nullptr, b.get(), RGN_OR));
    // Rectangles exclude their right and bottom edges.
    EXPECT_TRUE(a->Contains(9, 9));
    EXPECT_FALSE(a->Contains(10, 5));
}

TEST(GdiRegion, CombinedRegionKeepsOperandsAlive) {
    TGdiRef<TGdiRegion> c;
    {
        auto a = TGdiRegion::CreateRect(0, 0, 4, 4);
        auto b = TGdiRegion::CreateRect(2, 2, 6, 6);
        c = TGdiRegion::Combine(a.get(), b.get(), RGN_OR);
    }
    EXPECT_TRUE(c->Contains(5, 5));
    EXPECT_TRUE(c->Contains(0, 0));
}

TEST(GdiRegion, DegenerateInputsGiveEmptyRegions) {
    const TGdiPoint two[] = {{0, 0}, {5, 5}};
    EXPECT_EQ(TGdiRegion::CreatePolygon(two, 2, WINDING)->Shape(), TGdiRegion::EShape::Empty);
    EXPECT_EQ(TGdiRegion::CreatePolygon(nullptr, 5, WINDING)->Shape(), TGdiRegion::EShape::Empty);
    EXPECT_EQ(TGdiRegion::CreateRect(3, 3, 3, 9)->Shape(), TGdiRegion::EShape::Empty);
    // Corners in any order make the same rectangle.
    EXPECT_EQ(TGdiRegion::CreateRect(9, 8, 1, 2)->Rect(), (TGdiRect{1, 2, 9, 8}));
}

} // namespace
} // namespace kel::gdi
