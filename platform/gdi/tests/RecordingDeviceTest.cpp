/*
 * Drives a recording device through GDI-style calls and reads the outcome back from its record
 * list instead of from pixels. A drawing call appends a record holding the pen, brush, mode or
 * text state in force at that moment, so state has to be set before the call it should affect.
 * Selecting takes a reference on an object and lending does not, and the tests follow both through
 * reference counts and live counts. The remaining tests cover clipping, text conversion and
 * measuring, and frames at the limits of the coordinate range.
 */
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>

namespace kel::gdi {
namespace {

TEST(RecordingDevice, RecordsPrimitivesWithTheStateInForce) {
    TRecordingDevice dev(640, 480, EGdiDeviceKind::Display);
    EXPECT_EQ(dev.Technology(), DT_RASDISPLAY);
    EXPECT_EQ(dev.GetDeviceCaps(HORZRES), 640);
    EXPECT_EQ(dev.GetDeviceCaps(VERTRES), 480);
    auto pen = TGdiPen::Create(PS_DOT, 1, 0x00FF00);
    auto brush = TGdiBrush::CreateSolid(0x0000FF);
    // The returned references keep the stock objects at hand so they can be selected again at the
    // end.
    auto oldPen = dev.SelectObject(pen.get());
    auto oldBrush = dev.SelectObject(brush.get());
    EXPECT_EQ(oldPen.get(), StockBlackPen());
    EXPECT_EQ(oldBrush.get(), StockWhiteBrush());
    dev.MoveToEx(1, 2, nullptr);
    dev.LineTo(10, 20);
    const TGdiPoint tri[] = {{0, 0}, {5, 0}, {0, 5}};
    dev.SetPolyFillMode(WINDING);
    dev.Polygon(tri, 3);
    dev.Rectangle(9, 9, 1, 1); // corners in any order
    const auto& r = dev.Records();
    // Four drawing calls give four records; selecting objects and setting the fill mode add none.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].op, EGdiOp::MoveTo);
    EXPECT_EQ(r[1].op, EGdiOp::LineTo);
    // The line's record holds both ends: the start comes from the current position left by
    // MoveToEx, here (1, 2).
    EXPECT_EQ(r[1].points, (std::vector<TGdiPoint>{{1, 2}, {10, 20}}));
    EXPECT_EQ(r[1].penStyle, PS_DOT);
    EXPECT_EQ(r[1].penColor, 0x00FF00u);
    EXPECT_EQ(r[2].fillMode, WINDING);
    EXPECT_EQ(r[2].brushColor, 0x0000FFu);
    EXPECT_EQ(r[3].rect, (TGdiRect{1, 1, 9, 9}));
    // Polygon and Rectangle leave the current position alone, so it is still the end of the line.
    EXPECT_EQ(dev.CurrentPosition(), (TGdiPoint{10, 20}));
    // Selecting the old objects back leaves the new ones to their owners.
    dev.SelectObject(oldPen.get());
    dev.SelectObject(oldBrush.get());
    // The device's reference went with the reselection, and the one SelectObject returned died
    // with its statement, leaving just the creator's.
    EXPECT_EQ(pen->RefCount(), 1);
    EXPECT_EQ(brush->RefCount(), 1);
}

TEST(RecordingDevice, SelectedObjectOutlivesItsCreator) {
    TRecordingDevice dev(10, 10);
    // The count covers live pens beyond this test's own, so later checks are relative to this
    // baseline.
    const int before = TGdiPen::LiveCount();
    {
        auto pen = TGdiPen::Create(PS_SOLID, 2, 0x112233);
        dev.SelectObject(pen.get());
    }
    // The creator's reference ended with the block, so the device's reference alone keeps the pen
    // alive.
    EXPECT_EQ(TGdiPen::LiveCount(), before + 1);
    dev.LineTo(3, 3);
    EXPECT_EQ(dev.Records().back().penColor, 0x112233u);
    // The discarded return value carries the last reference to the old pen, which is therefore
    // destroyed at the end of this statement.
    dev.SelectObject(StockBlackPen());
    EXPECT_EQ(TGdiPen::LiveCount(), before);
}

// A lent pen, brush or font is drawn with as a selected one, without a
// count change; whatever is selected meanwhile gets and keeps a reference
// of its own, and ending the loan selects the previous object again.
TEST(RecordingDevice, LentObjectsAreSelectedWithoutAReference) {
    // One row per object kind. The row owns one reference to each of its two objects, so a
    // RefCount of 1 below means nobody else holds one; current reads the device's slot for that
    // kind.
    struct TCase {
        const char* name;
        TGdiRef<TGdiObject> lent, meanwhile;
        TGdiObject* (*current)(const TGdiDevice&);
        TGdiObject* stock;
    };
    TLogFontA lf{};
    lf.lfHeight = -12;
    TCase cases[] = {
        {"pen", TGdiPen::Create(PS_DASH, 1, 0x102030), TGdiPen::Create(PS_SOLID, 2, 0x405060),
         [](const TGdiDevice& d) -> TGdiObject* { return d.CurrentPen(); }, StockBlackPen()},
        {"brush", TGdiBrush::CreateSolid(0x0000FF), TGdiBrush::CreateSolid(0x00FF00),
         [](const TGdiDevice& d) -> TGdiObject* { return d.CurrentBrush(); }, StockWhiteBrush()},
        {"font", TGdiFont::Create(lf), TGdiFont::Create(lf),
         [](const TGdiDevice& d) -> TGdiObject* { return d.CurrentFont(); }, StockSystemFont()},
    };
    for (TCase& c : cases) {
        TRecordingDevice dev(10, 10);
        // Lent and given back.
        TGdiRef<TGdiObject> prev = dev.LendObject(c.lent.get());
        // LendObject hands back what was selected before, and the caller must keep it and move it
        // into EndLoan to restore it.
        EXPECT_EQ(prev.get(), c.stock) << c.name;
        EXPECT_EQ(c.current(dev), c.lent.get()) << c.name;
        EXPECT_EQ(c.lent->RefCount(), 1) << c.name;
        dev.EndLoan(std::move(prev));
        EXPECT_EQ(c.current(dev), c.stock) << c.name;
        EXPECT_EQ(c.lent->RefCount(), 1) << c.name;
        // Selected over during the loan: the lent object comes back with a
        // reference, the one selected then is dropped when the loan ends.
        prev = dev.LendObject(c.lent.get());
        TGdiRef<TGdiObject> back = dev.SelectObject(c.meanwhile.get());
        EXPECT_EQ(back.get(), c.lent.get()) << c.name;
        // One count is the row's and one is held by back. For meanwhile, the second count is the
        // device's own.
        EXPECT_EQ(c.lent->RefCount(), 2) << c.name;
        EXPECT_EQ(c.meanwhile->RefCount(), 2) << c.name;
        // Dropped before the loan ends, so that the final count of 1 shows that EndLoan neither
        // adds nor removes a reference on the lent object.
        back.reset();
        dev.EndLoan(std::move(prev));
        EXPECT_EQ(c.current(dev), c.stock) << c.name;
        EXPECT_EQ(c.lent->RefCount(), 1) << c.name;
        EXPECT_EQ(c.meanwhile->RefCount(), 1) << c.name;
        // A nil object changes nothing.
        EXPECT_FALSE(dev.LendObject(nullptr)) << c.name;
        dev.EndLoan({});
        EXPECT_EQ(c.current(dev), c.stock) << c.name;
    }
    // The lent pen is the one a primitive draws with.
    TRecordingDevice dev(10, 10);
    auto pen = TGdiPen::Create(PS_DOT, 1, 0x00FF00);
    // The device takes no count on a lent pen, so the owner must keep it alive until EndLoan.
    auto prev = dev.LendObject(pen.get());
    dev.LineTo(3, 3);
    dev.EndLoan(std::move(prev));
    dev.LineTo(5, 5);
    const auto lines = dev.Find(EGdiOp::LineTo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->penColor, 0x00FF00u);
    EXPECT_EQ(lines[0]->penStyle, PS_DOT);
    // The second line falls back to the stock black pen, colour 0, while the first record keeps
    // the lent pen's values.
    EXPECT_EQ(lines[1]->penColor, 0u);
}

TEST(RecordingDevice, ClipRegionLimitsPixels) {
    TRecordingDevice dev(100, 100);
    auto clip = TGdiRegion::CreateRect(0, 0, 10, 10);
    EXPECT_EQ(dev.SelectClipRgn(clip.get()), SIMPLEREGION);
    EXPECT_EQ(dev.SetPixel(5, 5, 0xFF), 0xFFu);
    // A pixel outside the clip region returns 0xFFFFFFFF instead of its colour and leaves no
    // record, so the count below stays at 1.
    EXPECT_EQ(dev.SetPixel(50, 5, 0xFF), 0xFFFFFFFFu);
    EXPECT_EQ(dev.Count(EGdiOp::SetPixel), 1u);
    // A null region removes the clip altogether.
    dev.SelectClipRgn(nullptr);
    EXPECT_EQ(dev.ClipRegion(), nullptr);
}

TEST(RecordingDevice, TextInBothEncodingsAndAnyLocale) {
    for (const char* loc : {"C", "de_DE.UTF-8", "ja_JP.UTF-8"}) {
        // setlocale returns null when the locale is not installed; that name is then skipped
        // rather than failed.
        const char* old = std::setlocale(LC_ALL, loc);
        if (!old)
            continue;
        TRecordingDevice dev(100, 100);
        dev.SetTextAlign(TA_BOTTOM | TA_CENTER);
        dev.SetTextColor(0x0000FF);
        // "測点1.5" in code page 932, advances per byte.
        const char sj[] = {'\x91', '\xaa', '\x93', '\x5f', '1', '.', '5'};
        const std::int32_t dx[] = {6, 6, 6, 6, 3, 3, 3};
        ASSERT_TRUE(dev.ExtTextOutA(10, 20, 0, nullptr, sj, 7, dx));
        const auto& r = dev.Records().back();
        EXPECT_EQ(r.text, u"測点1.5");
        // The advances of a two-byte character are added up, 6 + 6 = 12, so seven byte advances
        // become five, one per UTF-16 unit.
        EXPECT_EQ(r.dx, (std::vector<std::int32_t>{12, 12, 3, 3, 3}));
        EXPECT_EQ(r.textAlign, TA_BOTTOM | TA_CENTER);
        EXPECT_EQ(r.textColor, 0x0000FFu);
        ASSERT_TRUE(dev.TextOutW(1, 2, u"ab", 2));
        EXPECT_EQ(dev.Records().back().text, u"ab");
        // Null text with a non-zero length is refused.
        EXPECT_FALSE(dev.ExtTextOutW(0, 0, 0, nullptr, nullptr, 2, nullptr));
        // The simple metric: height 16 by default, half-width 8, full-width 16.
        TGdiSize sz{};
        ASSERT_TRUE(dev.GetTextExtentPoint32W(u"a測", 2, &sz));
        // One half-width and one full-width character: 8 + 16 = 24.
        EXPECT_EQ(sz.cx, 24);
        EXPECT_EQ(sz.cy, 16);
        // The locale is process-wide, so it is put back before the next one is tried.
        std::setlocale(LC_ALL, "C");
    }
}

TEST(RecordingDevice, DrawTextCalcRect) {
    TRecordingDevice dev(100, 100);
    TLogFontA lf{};
    lf.lfHeight = -10;
    auto font = TGdiFont::Create(lf);
    dev.SelectObject(font.get());
    TGdiRect rc{5, 5, 0, 0};
    EXPECT_EQ(dev.DrawTextW(u"abcd", 4, &rc, DT_CALCRECT), 10);
    // Height 10 makes a half-width character 5 wide: right is 5 + 4 * 5 = 25 and bottom is 5 + 10
    // = 15. The incoming right and bottom are overwritten.
    EXPECT_EQ(rc, (TGdiRect{5, 5, 25, 15}));
    EXPECT_TRUE(dev.Records().empty()); // measuring draws nothing
    // A length of -1 means the text runs to its terminator.
    EXPECT_EQ(dev.DrawTextW(u"abcd", -1, &rc, DT_CENTER), 10);
    EXPECT_EQ(dev.Count(EGdiOp::DrawText), 1u);
    // Near the end of the coordinate range the measured rectangle stops there.
    TGdiRect far{INT32_MAX - 5, INT32_MAX - 3, 0, 0};
    EXPECT_EQ(dev.DrawTextW(u"abcd", 4, &far, DT_CALCRECT), 10);
    // Unlimited, right would be INT32_MAX + 15 and bottom INT32_MAX + 7, both past what 32 bits
    // can hold.
    EXPECT_EQ(far, (TGdiRect{INT32_MAX - 5, INT32_MAX - 3, INT32_MAX, INT32_MAX}));
}

TEST(RecordingDevice, FrameRectOverTheWholeRange) {
    TRecordingDevice dev(100, 100);
    auto b = TGdiBrush::CreateSolid(0x00FF00);
    // This rectangle's width and height do not fit in 32 signed bits, so the strips must be found
    // without computing either one that way.
    EXPECT_EQ(dev.FrameRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, b.get()), 1);
    const auto strips = dev.Find(EGdiOp::FillRect);
    ASSERT_EQ(strips.size(), 4u);
    EXPECT_EQ(strips[0]->rect, (TGdiRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN + 1}));
    // The right strip starts one below the top and ends one above the bottom, so the corners are
    // not filled twice.
    EXPECT_EQ(strips[3]->rect, (TGdiRect{INT32_MAX - 1, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1}));
}

TEST(RecordingDevice, FrameRectIsFourStrips) {
    TRecordingDevice dev(100, 100);
    auto b = TGdiBrush::CreateSolid(0x00FF00);
    EXPECT_EQ(dev.FrameRect({0, 0, 10, 5}, b.get()), 1);
    EXPECT_EQ(dev.Count(EGdiOp::FillRect), 4u);
    EXPECT_EQ(dev.FrameRect({0, 0, 10, 5}, nullptr), 0);
    dev.Clear();
    // A null brush is a failure and returns 0, whereas a hollow brush succeeds with nothing drawn.
    // Clear comes first so that the empty list proves it.
    EXPECT_EQ(dev.FrameRect({0, 0, 10, 5}, StockHollowBrush()), 1);
    EXPECT_TRUE(dev.Records().empty());
}

} // namespace
} // namespace kel::gdi
