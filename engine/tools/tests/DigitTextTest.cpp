// Numbers read from text figures: the accept and reject tables of the two
// patterns, full-width input, the per-figure cache, and the picks of the
// highest height and the nearest numeric text.
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/HitTest.h"
#include "engine/tools/DigitText.h"
#include "engine/tools/RefHeights.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

#include <clocale>
#include <cstring>
#include <optional>

using namespace kel;
using kel::dovtest::NewRecord;

// Each row gives the value expected from the Height pattern (hz) and the Coordinate pattern (xy),
// with nullopt for a rejected text. A plain signed number passes both; an h or z prefix or a w
// suffix passes only Height, an x or y prefix only Coordinate.
TEST(DigitText, HeightAndCoordinatePatterns) {
    struct TCase {
        const char* text;
        std::optional<double> hz, xy;
    };
    const TCase cases[] = {
        {"12.5", 12.5, 12.5},
        {"H=12.5", 12.5, std::nullopt},
        {"z : 12.5", 12.5, std::nullopt},
        {"-3", -3.0, -3.0},
        {"+7.25w", 7.25, std::nullopt},
        {"h=12.5W", 12.5, std::nullopt},
        {"x=100.5", std::nullopt, 100.5},
        {"Y:2", std::nullopt, 2.0},
        {"100.5w", 100.5, std::nullopt},
        {"・12.5", 12.5, 12.5},
        {"・ 4", 4.0, 4.0},
        // Full-width digits, point, letters, signs and an ideographic space.
        {"１２．５", 12.5, 12.5},
        {"Ｈ＝１２．５", 12.5, std::nullopt},
        {"－３", -3.0, -3.0},
        {"ｚ\u3000：\u30001", 1.0, std::nullopt},
        {"12.5m", std::nullopt, std::nullopt},
        {"H 12.5", std::nullopt, std::nullopt},
        {"1,234.5", std::nullopt, std::nullopt},
        {"12.", std::nullopt, std::nullopt},
        {".5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"A-1", std::nullopt, std::nullopt},
        {"12.5 ", std::nullopt, std::nullopt},
        {"ww12", std::nullopt, std::nullopt},
    };
    // The decimal sign must stay a point in a locale that writes a comma. Where de_DE.UTF-8 is not
    // installed, setlocale changes nothing and the second pass repeats the first.
    for (const char* loc : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, loc);
        for (const TCase& c : cases) {
            EXPECT_EQ(ReadDigitText(c.text, TDigitPattern::Height), c.hz) << c.text << " " << loc;
            EXPECT_EQ(ReadDigitText(c.text, TDigitPattern::Coordinate), c.xy) << c.text << " " << loc;
        }
    }
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, "C");
}

TEST(DigitText, HalfWidthMapping) {
    // The first two characters are the ends of the full-width ASCII range; the ideographic space
    // lies outside that range and still becomes a plain space.
    EXPECT_EQ(DigitHalfWidth("！～\u3000Ａｚ０"), "!~ Az0");
    // Hiragana and katakana both end as the same half-width katakana.
    EXPECT_EQ(DigitHalfWidth("あ・ア"), "\uFF71・\uFF71") << "the middle dot stays, so that its prefix reads";
    EXPECT_EQ(DigitHalfWidth("道路・"), "道路・");
}

namespace {

class DigitFigures : public dovtest::DrawingTestBase {
protected:
    THeader* Text(double x, double y, const std::string& utf8) {
        auto* t = NewRecord<TText>();
        t->dX = x, t->dY = y;
        const AnsiString a = ToAnsi(utf8);
        t->lpStr = BrelStrAlloc(a);
        // The length counts the bytes of the converted string, not of the UTF-8 argument.
        t->nLen[0] = int16_t(a.size());
        THeader* h = AddFigure(0, BREL_TEXT, t, 0);
        h->bPlot = true;
        return h;
    }
    THeader* SxfText(double x, double y, const char* s) {
        auto* t = NewRecord<TText_Struct>();
        // strncpy fills the rest of the array with zeros; s has to be shorter than the array to
        // leave a terminator.
        std::strncpy(t->str, s, sizeof t->str);
        t->text_x = x, t->text_y = y;
        THeader* h = AddFigure(0, BREL_SXFTEXT, t, 0);
        h->bPlot = true;
        return h;
    }
};

// An edit window whose hit test answers with fixed figures.
class THitWindow : public IBrelInterface {
public:
    std::vector<THitTestRec> Hits;
    THitTestEx LastRequest;
    // The position is ignored. The request is kept so that a test can check which types and mode
    // the pick asked for.
    bool HitTestEx(double, double, THitTestEx& req, std::vector<THitTestRec>& out) override {
        LastRequest = req;
        out = Hits;
        return !Hits.empty();
    }
};

} // namespace

TEST_F(DigitFigures, ReaderCachesPerFigure) {
    THeader* a = Text(0, 0, "x=100.5");
    THeader* s = SxfText(0, 0, "H=13");
    TGetDigitText reader;
    bool isDigit = false;
    double v = 0;
    ASSERT_TRUE(reader.GetValueXY(a, isDigit, v));
    EXPECT_TRUE(isDigit);
    EXPECT_EQ(v, 100.5);
    // The first reading stands for the figure, whatever pattern asks next.
    ASSERT_TRUE(reader.GetValueHZ(a, isDigit, v));
    EXPECT_TRUE(isDigit);
    EXPECT_EQ(v, 100.5);
    TGetDigitText fresh;
    // A new reader has no earlier value, so the Height pattern now rejects "x=100.5". The call
    // still returns true because the figure is a text; only isDigit and the 0 tell that no number
    // was read.
    ASSERT_TRUE(fresh.GetValueHZ(a, isDigit, v));
    EXPECT_FALSE(isDigit);
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(fresh.GetValueHZ(s, isDigit, v));
    EXPECT_EQ(v, 13);
    // The text that gave no number takes a cache entry too.
    EXPECT_EQ(fresh.CacheCount(), 2);

    // Not a text: false, out-arguments untouched.
    auto* c = NewRecord<TCircle>();
    THeader* circle = AddFigure(0, BREL_CIRCLE, c, 0);
    isDigit = true, v = 42;
    EXPECT_FALSE(fresh.GetValueHZ(circle, isDigit, v));
    EXPECT_TRUE(isDigit);
    EXPECT_EQ(v, 42);
}

TEST_F(DigitFigures, PicksTakeTheHighestCountedValue) {
    THitWindow w;
    THeader* low = Text(0, 0, "12.5");
    THeader* high = Text(0, 0, "H=13");
    THeader* word = Text(0, 0, "A-1");
    // Starts at a value no pick here yields, so a result of 0 must have been written.
    double h = -1;
    w.Hits = {{low, -1}, {high, -1}};
    EXPECT_TRUE(PickTextHeight(&w, 0, 0, h));
    EXPECT_EQ(h, 13);
    EXPECT_EQ(w.LastRequest.nn, 2);
    EXPECT_EQ(w.LastRequest.nType[0], int32_t(BREL_TEXT));
    w.Hits = {{word, -1}};
    EXPECT_TRUE(PickTextHeight(&w, 0, 0, h));
    EXPECT_EQ(h, 0) << "a text that is no number counts as 0";

    // A polyline of height 0 not entered does not count.
    THeader* flat = AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {10, 0, 0}}), 0);
    w.Hits = {{flat, -1}};
    h = -1;
    // The result is true because something was hit, even though no height counted.
    EXPECT_TRUE(PickReferenceHeight(&w, 5, 0, 0, 0, false, h));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(w.LastRequest.HitMode, HitModeBit(hmRefHeight));
    // With the current point: the height at the foot on the segment.
    THeader* slope = AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 10}, {10, 0, 20}}), 0);
    w.Hits = {{slope, -1}, {low, -1}};
    // The foot of (7, 3) on the segment is (7, 0), so the height is 10 + 0.7 * 10 = 17, which
    // beats the 12.5 of the text.
    EXPECT_TRUE(PickReferenceHeight(&w, 0, 0, 7, 3, true, h));
    EXPECT_DOUBLE_EQ(h, 17);
    // Without: the nearest vertex to the click.
    EXPECT_TRUE(PickReferenceHeight(&w, 9, 1, 0, 0, false, h));
    // The click (9, 1) is nearer to (10, 0) than to (0, 0), so the vertex height 20 is taken
    // without interpolation.
    EXPECT_EQ(h, 20);
    w.Hits.clear();
    EXPECT_FALSE(PickReferenceHeight(&w, 0, 0, 0, 0, false, h));
    // With no hit the height is reset to 0, not left at the 20 of the pick before.
    EXPECT_EQ(h, 0);
}

TEST_F(DigitFigures, NearestNumericTextWithin100) {
    struct TCase {
        double distance, want;
    };
    for (const TCase& c : {TCase{99.9, 35}, TCase{100.1, 0}}) {
        // Each case needs an empty drawing: the 35 left at 99.9 would otherwise be found in the
        // 100.1 case. The pair keeps the framework's own SetUp and TearDown balanced.
        TearDown();
        SetUp();
        Text(0, 0, "0");    // zero does not count
        Text(5, 0, "道路"); // nor a word
        Text(c.distance, 0, "35");
        Text(-c.distance, 0, "36"); // as near: the first stays
        TGetDigitText reader;
        EXPECT_EQ(NearestHeightText(p_, 0, 0, reader), c.want) << c.distance;
    }
}

TEST_F(DigitFigures, CollectWalkers) {
    THeader* a = Text(0, 0, "1");
    THeader* pc = AddFigure(0, BREL_POINTCLOUD, nullptr, 0);
    auto* cloud = NewRecord<TBrelPointCloud>();
    cloud->nN = 3;
    cloud->lpPoint = static_cast<TPointXColor*>(BrelAllocMem(sizeof(TPointXColor) * 3));
    for (int i = 0; i < 3; ++i) {
        TPointXColor q;
        q.bPlot = i != 1;
        // The allocated slots hold no constructed objects, so the bytes of a finished point are
        // copied in.
        std::memcpy(static_cast<void*>(&cloud->lpPoint[i]), &q, sizeof q);
    }
    pc->lpData = cloud;
    std::vector<THeader*> heads;
    CollectDrawingHeaders(p_, heads, false, nullptr);
    // The cloud is listed once as a figure, whatever its number of points.
    EXPECT_EQ(heads, (std::vector<THeader*>{a, pc}));
    THitTestRecList recs;
    CollectDrawingHitRecs(p_, recs, false, [&](TPlotCtl*, THeader* h) { return h != a; });
    // The filter drops the text, and the cloud gives one record per shown point. The hidden point
    // 1 is skipped without renumbering, so the indices are 0 and 2.
    EXPECT_EQ(recs, (THitTestRecList{{pc, 0}, {pc, 2}}));
}
