/*
 * Checks glyph outlines from the fixed-point numbers up to real fonts. One half writes a small
 * outline by hand and decodes it, so that each expected point can be worked out on paper. The
 * other half has an outliner fill a byte buffer for a font and a character, decodes that buffer
 * into contours, and compares them with the toolkit's own drawing or with each other at two sizes.
 * The font tests share one fixture, which supplies the application and the font description.
 */
#include "platform/gdi/GlyphOutline.h"

#include "platform/gdi/qt/QtGlyphOutline.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/gdi/tests/GuiApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>

namespace kel::gdi {
namespace {

TEST(GlyphOutlineTest, FixedPointValuesConvertBothWays) {
    struct Case {
        double v;
        std::int16_t value;
        std::uint16_t fract;
    };
    // value is the integer below, fract the remaining 65536ths.
    const Case cases[] = {
        {1.5, 1, 32768}, {-1.25, -2, 49152}, {0, 0, 0}, {-0.5, -1, 32768}, {1e9, 32767, 65535}};
    for (const Case& c : cases) {
        const TFixed f = DoubleToFixed(c.v);
        EXPECT_EQ(f.value, c.value) << c.v;
        EXPECT_EQ(f.fract, c.fract) << c.v;
    }
    // Exact equality is fair here, since -3.75 is -4 plus 16384/65536, with nothing lost to
    // rounding.
    EXPECT_EQ(FixedToDouble(DoubleToFixed(-3.75)), -3.75);
}

TEST(GlyphOutlineTest, DecoderFollowsTheRecordsAndClosesContours) {
    TGlyphOutlineWriter w;
    w.BeginContour(0, 0);
    w.LineTo(10, 0);
    w.CubicTo(10, 5, 5, 10, 0, 10);
    w.QSplineTo({{-4, 8}, {-4, 2}, {0, 0.5}});
    // The first contour gets no EndContour of its own; starting the next must be enough to
    // complete it.
    w.BeginContour(20, 0);
    w.LineTo(21, 0);
    w.EndContour();
    const std::vector<std::uint8_t> buf = w.Buffer();

    std::vector<TGlyphContour> raw, fine;
    // Zero steps leaves curves unflattened, so their control points come back as written.
    DecodeGlyphOutline(buf, 0, raw);
    ASSERT_EQ(raw.size(), 2u);
    // Control points as they are, then the start repeated.
    ASSERT_EQ(raw[0].size(), 1u + 1 + 3 + 3 + 1);
    EXPECT_EQ(raw[0][2].y, 5);
    EXPECT_EQ(raw[0].back().x, 0);
    EXPECT_EQ(raw[0].back().y, 0);
    EXPECT_EQ(raw[1].size(), 2u) << "two points stay open";

    // Four steps turn each curve into four points: the start is 0, the line's end 1, the cubic 2
    // to 5, which puts its middle at 3.
    DecodeGlyphOutline(buf, 4, fine);
    ASSERT_EQ(fine.size(), 2u);
    // The cubic's middle point: (a + 3 k1 + 3 k2 + e) / 8.
    EXPECT_NEAR(fine[0][3].x, (10 + 30 + 15 + 0) / 8.0, 1e-4);
    EXPECT_NEAR(fine[0][3].y, (0 + 15 + 30 + 10) / 8.0, 1e-4);
    // The quadratic run's implied on-curve point half-way between its
    // controls, after four steps from the cubic's end (point 5).
    EXPECT_NEAR(fine[0][9].x, -4, 1e-4);
    EXPECT_NEAR(fine[0][9].y, 5, 1e-4);

    // A buffer cut anywhere gives at most what stands before the cut.
    for (std::size_t n = 0; n < buf.size(); ++n) {
        std::vector<std::uint8_t> cut(buf.begin(), buf.begin() + std::ptrdiff_t(n));
        std::vector<TGlyphContour> c;
        DecodeGlyphOutline(cut, 4, c);
        EXPECT_LE(c.size(), 1u);
    }
    std::vector<std::uint8_t> bad = buf;
    bad[4] = 7; // not a polygon header
    std::vector<TGlyphContour> none;
    DecodeGlyphOutline(bad, 4, none);
    EXPECT_TRUE(none.empty());
}

class QtGlyphOutlineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kel::testing::EnsureGuiApp(); }
    static TLogFontA Font(int px) {
        TLogFontA lf{};
        // A negative height asks for the character height, without the internal leading.
        lf.lfHeight = -px;
        lf.lfWeight = 400;
        lf.lfCharSet = 128;
        const char face[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"; // ＭＳ ゴシック
        std::memcpy(lf.lfFaceName, face, sizeof face);
        return lf;
    }
};

TEST_F(QtGlyphOutlineTest, EveryContourPointLiesOnTheEdgeOfTheDrawnGlyph) {
    constexpr int kPx = 160, kX0 = 60, kBase = 220;
    TQtGlyphOutliner outliner;
    for (char16_t ch : std::u16string(u"Ag8測")) {
        std::vector<std::uint8_t> buf;
        ASSERT_TRUE(outliner.Outline(Font(kPx), ch, buf));
        std::vector<TGlyphContour> contours;
        // The curves must be flattened here, as raw control points may lie well off the glyph's
        // edge.
        DecodeGlyphOutline(buf, 8, contours);
        ASSERT_FALSE(contours.empty());

        // The same character drawn by the toolkit, without smoothing.
        QImage img(320, 320, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the white ground has to be painted.
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            QFont f = TQtPainterDevice::MakeFont(Font(kPx));
            f.setStyleStrategy(QFont::NoAntialias);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(kX0, kBase, QString(QChar(ch)));
        }
        auto ink = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
        };
        int points = 0, onEdge = 0;
        for (const TGlyphContour& c : contours)
            for (const TGlyphPoint& g : c) {
                // Outline y runs up from the baseline.
                const int x = kX0 + int(std::lround(g.x)), y = kBase - int(std::lround(g.y));
                // A point is on the edge when the 5 by 5 pixels around it hold both ink and blank,
                // which allows two pixels for rounding. Pixels beyond the image count as blank.
                bool in = false, out = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        (ink(x + dx, y + dy) ? in : out) = true;
                ++points;
                onEdge += in && out;
            }
        EXPECT_GT(points, 8);
        EXPECT_EQ(onEdge, points) << "character " << int(ch);
    }
}

TEST_F(QtGlyphOutlineTest, BlankHasNoContoursAndOutlinesScaleWithTheHeight) {
    TQtGlyphOutliner outliner;
    std::vector<std::uint8_t> buf;
    // A blank is a success with nothing to draw, not a failure.
    EXPECT_TRUE(outliner.Outline(Font(100), u' ', buf));
    std::vector<TGlyphContour> c;
    DecodeGlyphOutline(buf, 8, c);
    EXPECT_TRUE(c.empty());

    auto height = [&](int px) {
        std::vector<std::uint8_t> b;
        EXPECT_TRUE(outliner.Outline(Font(px), u'H', b));
        std::vector<TGlyphContour> cs;
        DecodeGlyphOutline(b, 8, cs);
        // With no contours these starting values give a negative height, which fails the check
        // against 50 below.
        double lo = 1e9, hi = -1e9;
        for (const auto& k : cs)
            for (const auto& g : k) {
                lo = std::min(lo, g.y);
                hi = std::max(hi, g.y);
            }
        return hi - lo;
    };
    const double h100 = height(100), h400 = height(400);
    EXPECT_GT(h100, 50);
    EXPECT_LT(h100, 100) << "a capital stands within the character height";
    EXPECT_NEAR(h400 / h100, 4, 0.05);
}

} // namespace
} // namespace kel::gdi
