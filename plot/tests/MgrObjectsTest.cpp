#include "PlotFixture.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kel {
namespace {

using ObjectsTest = test::PlotFixture;

TEST_F(ObjectsTest, StandardPensAndStyles) {
    mgr::ResetObjectCaches();
    gdi::TGdiPen* red = GetMgrStockPen(0, 0x000000FF);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Style(), gdi::PS_SOLID);
    EXPECT_EQ(red->Color(), 0x0000FFu);
    gdi::TGdiPen* dashed = GetMgrStockPen(1, 0xFF0000FF); // high bits ignored
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->Style(), gdi::PS_DASH);
    EXPECT_EQ(GetMgrStockPen(5, 0xFF), nullptr);
    EXPECT_EQ(GetMgrStockPen(-1, 0xFF), nullptr);
    // A non-standard colour appears once a context has drawn with it.
    EXPECT_EQ(GetMgrStockPen(0, 0x123456), nullptr);
    mgrSetColor(&ctl, 0x123456);
    mgrLine(&ctl, 1, 1, 2, 2);
    gdi::TGdiPen* cached = GetMgrStockPen(0, 0x123456);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Color(), 0x123456u);
    EXPECT_EQ(GetMgrStockPen(1, 0x123456), nullptr); // only style 0 is cached
    EXPECT_EQ(dev.Records().back().penColor, 0x123456u);
}

TEST_F(ObjectsTest, ThirtyThirdColourEvictsTheLeastRecentlyUsedPen) {
    mgr::ResetObjectCaches();
    const auto colour = [](int k) { return 0x010203u + static_cast<std::uint32_t>(k) * 0x100u; };
    const auto draw = [&](int k) {
        mgrSetColor(&ctl, colour(k));
        mgrLine(&ctl, 1, 1, 2, 2);
    };
    draw(0);
    auto held = gdi::TGdiRef<gdi::TGdiPen>::Share(GetMgrStockPen(0, colour(0)));
    ASSERT_TRUE(held);
    for (int k = 1; k < 32; ++k)
        draw(k);
    draw(1);  // colour 1 is used again: 0, 2, 3, ... 31, 1
    draw(32); // the 33rd colour: colour 0 goes
    draw(33); // then colour 2, not colour 1
    EXPECT_EQ(GetMgrStockPen(0, colour(0)), nullptr);
    EXPECT_EQ(GetMgrStockPen(0, colour(2)), nullptr);
    EXPECT_NE(GetMgrStockPen(0, colour(1)), nullptr);
    EXPECT_NE(GetMgrStockPen(0, colour(3)), nullptr);
    EXPECT_NE(GetMgrStockPen(0, colour(33)), nullptr);
    // The evicted pen lives on for whoever still holds it.
    EXPECT_EQ(held->Color(), colour(0));
    EXPECT_EQ(held->RefCount(), 1);
}

// A long run of colours, some again and again and most once (as a drawing
// of many colours plots them): after each line the kept pens are exactly
// the 32 colours of a plain most-recently-used list, each the pen it drew
// with.
TEST_F(ObjectsTest, KeptPensFollowTheMostRecentlyUsedColours) {
    mgr::ResetObjectCaches();
    std::vector<std::uint32_t> recent; // most recent last
    std::uint32_t seed = 12345;
    std::uint32_t drawn = 0;
    for (int step = 0; step < 2000; ++step) {
        seed = seed * 1103515245u + 12345u;
        // A colour of a small set a third of the time, else a fresh one;
        // never a standard colour (those have pens of their own).
        const std::uint32_t c = (seed >> 16) % 3 == 0 ? 0x010101u * (1 + (seed >> 8) % 40) + 0x000203u
                                                      : 0x200000u + static_cast<std::uint32_t>(step) * 0x11u;
        mgrSetColor(&ctl, c);
        mgrLine(&ctl, 1, 1, 2, 2);
        const auto at = std::find(recent.begin(), recent.end(), c);
        if (at != recent.end())
            recent.erase(at);
        recent.push_back(c);
        if (recent.size() > 32)
            recent.erase(recent.begin());
        gdi::TGdiPen* kept = GetMgrStockPen(0, c);
        ASSERT_NE(kept, nullptr) << step;
        EXPECT_EQ(kept->Color(), c) << step;
        EXPECT_EQ(dev.Records().back().penColor, c) << step;
        // Now and then: which colours of the small set are kept (asking
        // for a kept pen uses it again, so the list moves it up too).
        if (step % 97 == 0) {
            int wrong = 0;
            for (std::uint32_t k = 0; k < 40; ++k) {
                const std::uint32_t small = 0x010101u * (1 + k) + 0x000203u;
                const auto in = std::find(recent.begin(), recent.end(), small);
                const bool want = in != recent.end();
                wrong += (GetMgrStockPen(0, small) != nullptr) != want;
                if (want) {
                    recent.erase(in);
                    recent.push_back(small);
                }
            }
            EXPECT_EQ(wrong, 0) << step;
        }
        drawn = c;
    }
    for (const std::uint32_t c : recent)
        EXPECT_NE(GetMgrStockPen(0, c), nullptr);
    EXPECT_EQ(GetMgrStockPen(0, 0x200000u), nullptr);
    EXPECT_EQ(GetMgrStockPen(0, drawn)->Color(), drawn);
}

// Figures one after another, each in the pen and brush of its own context
// whatever the figure before drew with: the same colour again, a standard
// and a kept colour in turn, wide pens of one width in different colours
// (each made and freed, the next perhaps where the last one lay), a filled
// figure between lines. After each the device has its earlier pen and
// brush back, and a kept pen is held by the cache alone.
TEST_F(ObjectsTest, EachFigureDrawsInItsOwnPen) {
    mgr::ResetObjectCaches();
    struct TFigure {
        std::int32_t width;
        std::uint32_t color;
        bool filled;
    };
    const TFigure figures[] = {
        {1, 0x0000FF, false}, {1, 0x0000FF, false}, {1, 0x123456, false}, {1, 0x123456, false},
        {1, 0x0000FF, false}, {1, 0x654321, false}, {3, 0x654321, false}, {3, 0x112233, false},
        {3, 0x112233, false}, {1, 0x112233, false}, {1, 0x00FF00, true},  {1, 0x00FF00, false},
        {1, 0x123456, true},  {1, 0xFF0000, false}, {2, 0xFF0000, false}, {1, 0x123456, false},
    };
    const int livePens = gdi::TGdiPen::LiveCount();
    int k = 0;
    for (const TFigure& f : figures) {
        mgrSetPen(&ctl, f.width, f.color);
        const std::size_t from = dev.Records().size();
        const double y = 10 + 5 * k;
        if (f.filled) {
            const TMgrPointX ring[] = {{10, y, 0}, {30, y, 0}, {30, y + 3, 0}};
            mgrPolygon_Fill(&ctl, 3, ring);
        } else {
            mgrLine(&ctl, 10, y, 60, y + 2);
        }
        ASSERT_GT(dev.Records().size(), from) << k;
        for (std::size_t r = from; r < dev.Records().size(); ++r) {
            const gdi::TGdiRecord& rec = dev.Records()[r];
            EXPECT_EQ(rec.penColor, f.color) << k;
            EXPECT_EQ(rec.penWidth, f.width) << k;
            if (f.filled) {
                EXPECT_FALSE(rec.brushHollow) << k;
                EXPECT_EQ(rec.brushColor, f.color) << k;
            }
        }
        EXPECT_EQ(dev.CurrentPen(), gdi::StockBlackPen()) << k;
        EXPECT_EQ(dev.CurrentBrush(), gdi::StockWhiteBrush()) << k;
        if (gdi::TGdiPen* kept = GetMgrStockPen(0, f.color)) {
            EXPECT_EQ(kept->RefCount(), 1) << k;
        }
        ++k;
    }
    // The three kept colours; the wide pens are gone.
    EXPECT_EQ(gdi::TGdiPen::LiveCount(), livePens + 3);
}

// A pen lent to the device lives on while its guard is open, though the
// figures drawn meanwhile put it out of the cache (many other colours, and
// then the caches emptied); it goes when the guard closes.
TEST_F(ObjectsTest, LentPenOutlivesItsPlaceInTheCache) {
    mgr::ResetObjectCaches();
    const int livePens = gdi::TGdiPen::LiveCount();
    mgrSetColor(&ctl, 0x0A0B0C);
    {
        mgr::TSelectGuard outer(&ctl, true);
        const gdi::TGdiPen* lent = dev.CurrentPen();
        ASSERT_EQ(lent, GetMgrStockPen(0, 0x0A0B0C));
        for (std::uint32_t c = 0; c < 40; ++c) {
            mgrSetColor(&ctl, 0x200000u + c);
            mgrLine(&ctl, 1, 1, 20, 20);
            EXPECT_EQ(dev.Records().back().penColor, 0x200000u + c);
        }
        EXPECT_EQ(GetMgrStockPen(0, 0x0A0B0C), nullptr);
        mgr::ResetObjectCaches();
        EXPECT_EQ(dev.CurrentPen(), lent);
        mgr::GdiSegment(&dev, 2, 2, 9, 9);
        EXPECT_EQ(dev.Records().back().penColor, 0x0A0B0Cu);
        // The 40 pens made live on until the guard closes.
        EXPECT_EQ(gdi::TGdiPen::LiveCount(), livePens + 41);
    }
    EXPECT_EQ(dev.CurrentPen(), gdi::StockBlackPen());
    EXPECT_EQ(gdi::TGdiPen::LiveCount(), livePens);
}

// A drawing whose every figure has a colour of its own: the pen that leaves
// the cache is made over for the new colour when nothing holds it (no pen
// made or freed), and one held elsewhere keeps its colour.
TEST_F(ObjectsTest, PenLeavingTheCacheIsMadeOverWhenNothingHoldsIt) {
    mgr::ResetObjectCaches();
    const int livePens = gdi::TGdiPen::LiveCount();
    const auto draw = [&](std::uint32_t c) {
        mgrSetColor(&ctl, c);
        mgrLine(&ctl, 1, 1, 20, 20);
        EXPECT_EQ(dev.Records().back().penColor, c);
    };
    draw(0x300000u);
    auto held = gdi::TGdiRef<gdi::TGdiPen>::Share(GetMgrStockPen(0, 0x300000u));
    for (std::uint32_t c = 1; c < 32; ++c)
        draw(0x300000u + c);
    EXPECT_EQ(gdi::TGdiPen::LiveCount(), livePens + 32);
    for (std::uint32_t c = 32; c < 200; ++c) {
        draw(0x300000u + c);
        EXPECT_EQ(gdi::TGdiPen::LiveCount(), livePens + 33) << c;
        EXPECT_EQ(GetMgrStockPen(0, 0x300000u + c - 32), nullptr) << c;
    }
    EXPECT_EQ(held->Color(), 0x300000u);
    EXPECT_EQ(held->RefCount(), 1);
    for (std::uint32_t c = 200 - 32; c < 200; ++c)
        EXPECT_EQ(GetMgrStockPen(0, 0x300000u + c)->Color(), 0x300000u + c);
}

TEST_F(ObjectsTest, WidePenForWidthThreeIsNotCachedAndIsFreed) {
    const int before = gdi::TGdiPen::LiveCount();
    mgrSetPen(&ctl, 3, 0x0000FF);
    mgrLine(&ctl, 1, 1, 20, 20);
    EXPECT_EQ(dev.Records().back().penWidth, 3);
    EXPECT_EQ(gdi::TGdiPen::LiveCount(), before);
    EXPECT_EQ(dev.CurrentPen(), gdi::StockBlackPen()); // the previous pen is back
}

TEST_F(ObjectsTest, ContextBrushRules) {
    struct {
        std::int32_t type;
        std::int32_t force;
        bool hollow;
    } cases[] = {{0, 0, true}, {0x400, 0, false}, {0x100, 0, false}, {0x600, 0, true}, {0, 0x10000, false}};
    mgrSetColor(&ctl, 0x00FF00);
    for (const auto& k : cases) {
        ctl.nLineType = k.type;
        auto b = mgr::ContextBrush(&ctl, k.force);
        EXPECT_EQ(b->Hollow(), k.hollow) << k.type;
        if (!k.hollow) {
            EXPECT_EQ(b->Color(), 0x00FF00u);
        }
    }
}

TEST_F(ObjectsTest, FontCacheKeysOnTheWholeDescription) {
    mgr::ResetObjectCaches();
    gdi::TLogFontA lf{};
    lf.lfHeight = -20;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    std::memcpy(lf.lfFaceName, "Face", 5);
    gdi::TGdiFont* regular = GetMgrStockFont(&lf);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(GetMgrStockFont(&lf), regular);
    gdi::TLogFontA bold = lf;
    bold.lfWeight = 700;
    gdi::TGdiFont* b = GetMgrStockFont(&bold);
    EXPECT_NE(b, regular);
    EXPECT_EQ(b->Desc().lfWeight, 700);
    gdi::TLogFontA italic = lf;
    italic.lfItalic = 1;
    EXPECT_NE(GetMgrStockFont(&italic), regular);
    gdi::TLogFontA other = lf;
    other.lfCharSet = 0;
    EXPECT_NE(GetMgrStockFont(&other), regular);
    gdi::TLogFontA upper = lf;
    std::memcpy(upper.lfFaceName, "FACE", 5); // case of the face does not count
    EXPECT_EQ(GetMgrStockFont(&upper), regular);
    EXPECT_EQ(GetMgrStockFont(nullptr), gdi::StockSystemFont());
}

TEST_F(ObjectsTest, FontCacheHoldsSixtyFour) {
    mgr::ResetObjectCaches();
    gdi::TLogFontA lf{};
    std::memcpy(lf.lfFaceName, "Face", 5);
    lf.lfHeight = 1;
    auto first = gdi::TGdiRef<gdi::TGdiFont>::Share(GetMgrStockFont(&lf));
    for (int h = 2; h <= 65; ++h) {
        lf.lfHeight = h;
        GetMgrStockFont(&lf);
    }
    lf.lfHeight = 1;
    EXPECT_NE(GetMgrStockFont(&lf), first.get()); // evicted, made again
    EXPECT_EQ(first->Desc().lfHeight, 1);         // the held one is alive
}

// The least recently used font leaves for a new description: made over in
// its slot when nothing else holds it (no font made or freed), a new one
// when a caller keeps it (the kept one unchanged); those still kept are
// found again, by their whole description.
TEST_F(ObjectsTest, FontLeavingTheCacheIsMadeOverWhenNothingHoldsIt) {
    mgr::ResetObjectCaches();
    gdi::TLogFontA lf{};
    lf.lfHeight = -20;
    std::memcpy(lf.lfFaceName, "Face", 5);
    std::vector<gdi::TGdiFont*> made;
    for (int turn = 0; turn < 64; ++turn) {
        lf.lfEscapement = turn * 10;
        made.push_back(GetMgrStockFont(&lf));
    }
    const int live = gdi::TGdiFont::LiveCount();
    lf.lfEscapement = 640; // the first leaves: nothing holds it
    gdi::TGdiFont* next = GetMgrStockFont(&lf);
    EXPECT_EQ(next, made[0]);
    EXPECT_EQ(next->Desc().lfEscapement, 640);
    EXPECT_EQ(gdi::TGdiFont::LiveCount(), live);
    auto kept = gdi::TGdiRef<gdi::TGdiFont>::Share(made[1]);
    lf.lfEscapement = 650; // the second leaves, kept by the caller
    gdi::TGdiFont* other = GetMgrStockFont(&lf);
    EXPECT_NE(other, made[1]);
    EXPECT_EQ(other->Desc().lfEscapement, 650);
    EXPECT_EQ(kept->Desc().lfEscapement, 10);
    EXPECT_EQ(gdi::TGdiFont::LiveCount(), live + 1);
    lf.lfEscapement = 640;
    EXPECT_EQ(GetMgrStockFont(&lf), next);
    for (int turn = 2; turn < 64; ++turn) {
        lf.lfEscapement = turn * 10;
        EXPECT_EQ(GetMgrStockFont(&lf), made[std::size_t(turn)]) << turn;
    }
    gdi::TLogFontA upper = lf;
    std::memcpy(upper.lfFaceName, "FACE", 5);
    EXPECT_EQ(GetMgrStockFont(&upper), made[63]);
    gdi::TLogFontA bold = lf;
    bold.lfWeight = 700;
    EXPECT_NE(GetMgrStockFont(&bold), made[63]);
}

// The kept fonts follow a plain most-recently-used list of 64 descriptions
// through a run of turns asked for (a few again and again, most once, as a
// plan's turned labels ask): a font kept is found, each the one made for
// its turn; a new turn takes over the slot of the least recently asked
// (made over in it, as nothing else holds it: no font made or freed).
TEST_F(ObjectsTest, KeptFontsFollowTheMostRecentlyAskedDescriptions) {
    mgr::ResetObjectCaches();
    gdi::TLogFontA lf{};
    lf.lfHeight = -20;
    std::memcpy(lf.lfFaceName, "Face", 5);
    std::vector<std::pair<int, gdi::TGdiFont*>> recent; // most recent last
    const auto ask = [&](int turn) {
        lf.lfEscapement = turn;
        gdi::TGdiFont* f = GetMgrStockFont(&lf);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Desc().lfEscapement, turn);
        const auto kept =
            std::find_if(recent.begin(), recent.end(), [&](const auto& r) { return r.first == turn; });
        if (kept != recent.end()) {
            EXPECT_EQ(f, kept->second) << turn;
            recent.erase(kept);
        } else if (recent.size() == 64) {
            EXPECT_EQ(f, recent.front().second) << turn; // the least recent slot, made over
            recent.erase(recent.begin());
        }
        recent.emplace_back(turn, f);
    };
    for (int turn = 0; turn < 64; ++turn)
        ask(turn * 10);
    for (int k = 0; k < 64; ++k)
        ask((k * 37 + 11) % 64 * 10); // each again, in another order
    const int live = gdi::TGdiFont::LiveCount();
    std::uint32_t seed = 777;
    for (int step = 0; step < 1500; ++step) {
        seed = seed * 1103515245u + 12345u;
        ask((seed >> 16) % 3 == 0 ? int((seed >> 8) % 80) * 10 : 10000 + step);
    }
    EXPECT_EQ(gdi::TGdiFont::LiveCount(), live);
}

TEST(MgrObjects, PenStyleOfKind) {
    EXPECT_EQ(mgr::PenStyleOfKind(1), gdi::PS_DASH);
    EXPECT_EQ(mgr::PenStyleOfKind(2), gdi::PS_DASHDOT);
    EXPECT_EQ(mgr::PenStyleOfKind(3), gdi::PS_DASHDOTDOT);
    EXPECT_EQ(mgr::PenStyleOfKind(0x104), gdi::PS_DOT);
    EXPECT_EQ(mgr::PenStyleOfKind(5), gdi::PS_SOLID);
}

} // namespace
} // namespace kel
