/*
 * Checks how colour numbers become colour values under the different colour modes, and how values
 * are matched back to numbers. A number may be looked up alone, or together with a drawing and a
 * figure, whose layer, alignment, height or parent can then override it. Mode, basic table, route
 * override and height table are set through calls that take no drawing, so they carry over from
 * one test to the next. The fixture resets them after its tests; the palette test at the end runs
 * without it.
 */
#include "engine/drawing/BrelColor.h"

#include "DrawingFixture.h"
#include "engine/drawing/BrelSettings.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::test;
using gdi::Rgb;

namespace {

class Colors : public DrawingFixture {
protected:
    // These settings live outside the drawing, so deleting the drawing would not undo them.
    // Setting mode 64 also rebuilds the basic table, which drops entries a test has changed.
    void TearDown() override {
        brelSetColorMode(64, 0);
        SetRouteColorOverride(false);
        THeightColorEntry none[kHeightColorCount] = {};
        SetHeightColorTable(none);
        DrawingFixture::TearDown();
    }
    // A flat polyline at height z on layer 0 with height mode 2.
    THeader* FlatFigure(double z) {
        // The block is made at the first call and shared by all later figures of the same test.
        if (!block_)
            block_ = AddBlock(11);
        THeader* h = AddFigure(block_, BREL_POLYLINE, sizeof(TPolyLine));
        auto* pl = static_cast<TPolyLine*>(h->lpData);
        AllocPolyLine(*pl, 2);
        pl->lpPoint[0] = TPointX(0, 0, z);
        pl->lpPoint[1] = TPointX(1, 0, z);
        h->nAllowZ = 2;
        return h;
    }
    TBlock* block_ = nullptr;
};

TColorRef RefOf(TPlotCtl* p, THeader* h, int32_t no) {
    return brelColorNoToRef(p, h, no);
}

} // namespace

TEST_F(Colors, NumberTable) {
    // The top byte tells how to read the number: 3 returns the low 24 bits as they are, 1 picks a
    // basic colour. A plain number past 255 gives white.
    EXPECT_EQ(ColorNoToRGB(0x3123456), 0x123456u);
    EXPECT_EQ(ColorNoToRGB(300), 0xFFFFFFu);
    EXPECT_EQ(ColorNoToRGB(256), 0xFFFFFFu);
    EXPECT_EQ(ColorNoToRGB(0x1000005), 0xFF0000u); // basic 5, blue
    EXPECT_EQ(ColorNoToRGB(0), 0u);
    // Red sits in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(ColorNoToRGB(1), 0x0000FFu);
}

TEST_F(Colors, PaletteColours) {
    // The tens pick the hue and the units the shade. 10 is full red, 11 a pale red and 12 a red
    // darkened to 0.8 * 255 = 204. Four steps of ten lead from red (10) to yellow (50), so 20 has
    // a quarter of full green, 63.
    struct {
        int32_t no;
        int r, g, b;
    } cases[] = {{10, 255, 0, 0},     {11, 255, 127, 127}, {12, 204, 0, 0},   {20, 255, 63, 0},
                 {21, 255, 159, 127}, {50, 255, 255, 0},   {90, 0, 255, 0},   {130, 0, 255, 255},
                 {170, 0, 0, 255},    {210, 255, 0, 255},  {250, 51, 51, 51}, {255, 255, 255, 255}};
    for (auto c : cases)
        EXPECT_EQ(ColorNoToRGB(c.no), Rgb(c.r, c.g, c.b)) << c.no;
}

TEST_F(Colors, BasicTablesPerMode) {
    brelSetColorMode(64, 0);
    EXPECT_EQ(ColorNoToRGB(8), 0x808080u);
    EXPECT_EQ(ColorNoToRGB(9), 0xC0C0C0u);
    brelSetColorTable(8, 0x123456); // only 1..7 in this mode
    EXPECT_EQ(ColorNoToRGB(8), 0x808080u);
    brelSetColorTable(2, 0x123456);
    EXPECT_EQ(ColorNoToRGB(2), 0x123456u);
    brelSetColorMode(64, 0); // rebuilding drops the change
    EXPECT_EQ(ColorNoToRGB(2), 0x00FFFFu);

    // Mode 48 has its own table: 8 is white instead of grey, and here entry 9 can be changed.
    brelSetColorMode(48, 0);
    EXPECT_EQ(ColorNoToRGB(8), 0xFFFFFFu);
    EXPECT_EQ(ColorNoToRGB(9), 0x000080u);
    brelSetColorTable(9, 0x111111);
    EXPECT_EQ(ColorNoToRGB(9), 0x111111u);

    brelSetColorMode(32, 0);
    const uint32_t* table = brelColorTableInit();
    EXPECT_EQ(table[7], table[6]);
    EXPECT_EQ(table[9], 0xFFFFFFu);
    // In mode 32 a change to entry 7 also shows through numbers 8 and 9.
    brelSetColorTable(7, 0x224466);
    EXPECT_EQ(ColorNoToRGB(8), 0x224466u);
    EXPECT_EQ(ColorNoToRGB(9), 0x224466u);

    int32_t mode = 0;
    // Starts at 1 so that a call that leaves the output alone would fail the check below. The
    // fixed colour comes back both as the result and through the pointer.
    uint32_t fixed = 1;
    brelSetColorMode(17, 0xABCDEF);
    EXPECT_EQ(brelGetColorMode(&mode, &fixed), 0xABCDEFu);
    EXPECT_EQ(mode, 17);
    EXPECT_EQ(fixed, 0xABCDEFu);
}

TEST_F(Colors, NearestNumbers) {
    brelSetColorMode(64, 0);
    EXPECT_EQ(brelRGBToColorNo(0x0000FF), 1);
    // Red is both number 1 and palette 10: equal distances go to the lower.
    EXPECT_EQ(brelRGBToColorNo(Rgb(254, 0, 0)), 1);
    EXPECT_EQ(brelRGBToColorNo(Rgb(204, 0, 0)), 12);
    // The high bit marks a system colour index, which must be resolved before the search; both
    // sides then look for the same colour.
    EXPECT_EQ(brelRGBToColorNo(0x80000000u | gdi::COLOR_WINDOW),
              brelRGBToColorNo(gdi::GetSysColor(gdi::COLOR_WINDOW)));
    // No exact entry is expected for this colour, so only the range of the answer is checked.
    const int32_t nearest = brelRGBToColorNo(0x123456);
    EXPECT_GE(nearest, 1);
    EXPECT_LE(nearest, 255);
    brelSetColorMode(80, 0);
    // Mode 80 does not settle for a near match: the colour is returned directly as 0x3000000 +
    // 0x123456. An exact basic colour still gets its small number.
    EXPECT_EQ(brelRGBToColorNo(0x123456), 0x3123456);
    EXPECT_EQ(brelRGBToColorNo(0x0000FF), 1);
}

TEST_F(Colors, ColoursOfFigures) {
    EXPECT_EQ(RefOf(nullptr, nullptr, 0), 0u); // 0 is drawn as 7, black
    TBlock* b = AddBlock(11);
    AddLayer(2, 5, 3, true);
    THeader* h = AddFigure(b, BREL_LINE, sizeof(TLine), 2);
    // 256 stands for the colour of the layer, so the figure's layer 2 must have a record.
    EXPECT_EQ(RefOf(p_, h, 256), 0xFF0000u); // the layer's colour 5
    EXPECT_EQ(RefOf(p_, h, 1), 0x0000FFu);
    // A non-zero nAlign replaces the requested number in these three modes, even the fixed colour
    // of mode 17. In mode 16 the result is black all the same.
    h->nAlign = 1;
    for (int32_t mode : {17, 64, 160}) {
        brelSetColorMode(mode, 0x00AA00);
        EXPECT_EQ(RefOf(p_, h, 1), 0xFF3F00u) << mode;
    }
    brelSetColorMode(16, 0);
    EXPECT_EQ(RefOf(p_, h, 1), 0u);
    EXPECT_EQ(RefOf(nullptr, nullptr, 3), 0u);
    brelSetColorMode(64, 0);
    h->nAlign = 2;
    EXPECT_EQ(RefOf(p_, h, 1), 0xFF00FFu);
    h->nAlign = 0;
    brelSetColorMode(17, 0x00AA00);
    EXPECT_EQ(RefOf(p_, h, 1), 0x00AA00u);
    EXPECT_EQ(RefOf(nullptr, nullptr, 1), 0x00AA00u);

    brelSetColorMode(161, 0);
    EXPECT_EQ(RefOf(p_, h, 1), 0x808080u);
    // Mode 161 gives grey until the 0x8000 bit of nAllowZ is set, which turns the figure green.
    h->nAllowZ = 0x8000;
    EXPECT_EQ(RefOf(p_, h, 1), 0x00FF00u);

    // Points: white on a white background becomes black, black on black white.
    THeader* pt = AddFigure(b, BREL_POINTZ, sizeof(TPointX), 2);
    // Mode 48 is used because number 8 is white there; in mode 64 it would be grey and the swap
    // could not be seen.
    brelSetColorMode(48, 0);
    EXPECT_EQ(RefOf(p_, pt, 8), 0u);
    p_->nBkColor = 1;
    EXPECT_EQ(RefOf(p_, pt, 7), 0xFFFFFFu);
}

TEST_F(Colors, RouteSubFiguresUnderTheOverride) {
    TBlock* b = AddBlock(11);
    THeader* route = AddFigure(b, BREL_ROUTE, sizeof(TBrelRoute));
    // The sub-figure is a local that is in no block. Its only tie to the route is lpParentHeader,
    // which is how the override finds out that it applies.
    THeader sub{};
    sub.nType = BREL_LINE;
    sub.lpParentHeader = route;
    brelSetColorMode(17, 0x00AA00);
    EXPECT_EQ(RefOf(p_, &sub, 1), 0x00AA00u);
    SetRouteColorOverride(true);
    EXPECT_EQ(RefOf(p_, &sub, 1), 0u); // colour 7
}

TEST_F(Colors, HeightCheckClasses) {
    // Entry 0 holds the interval and entries 4 to 10 the rising band limits. A height on a
    // multiple of the interval gets class 0 before any band is tried, as 10 does with interval 5.
    THeightColorEntry t[kHeightColorCount] = {};
    t[0].dThreshold = 5.0;
    const double bands[] = {0, 5, 10, 11, 12, 13, 20}; // entries 4..10
    for (int i = 0; i < 7; ++i)
        t[4 + i].dThreshold = bands[i];
    for (int i = 0; i < kHeightColorCount; ++i) {
        // Pen and colour carry the entry's index, so class 8 shows up below as pen 108 and colour
        // 18.
        t[i].nPenNo = 100 + i;
        t[i].nColorNo = 10 + i;
    }
    SetHeightColorTable(t);
    THeader* at10 = FlatFigure(10.0);
    THeader* at12 = FlatFigure(12.0);
    EXPECT_EQ(HeightCheckClassOf(at10, 160, -1), 0); // on a multiple of the interval
    EXPECT_EQ(HeightCheckClassOf(at12, 160, -1), 8); // 12 is below entries 10 and 9, not below 8
    THeader* low = FlatFigure(-3.0);
    // -3 is below the lowest limit, 0 in entry 4, and so falls to class 3.
    EXPECT_EQ(HeightCheckClassOf(low, 160, -1), 3);
    brelSetColorMode(160, 0);
    EXPECT_EQ(brelGetAttr(p_, 1, at12), 108);
    EXPECT_EQ(RefOf(p_, at12, 1), ColorNoToRGB(18));

    THeader* varying = FlatFigure(1.0);
    // Unequal point heights make the figure not flat: class 3 in mode 160, and 18 instead of 17 in
    // mode 162.
    static_cast<TPolyLine*>(varying->lpData)->lpPoint[1].dZ = 2;
    EXPECT_EQ(HeightCheckClassOf(varying, 160, -1), 3);
    EXPECT_EQ(HeightCheckClassOf(varying, 162, -1), 18);
    EXPECT_EQ(HeightCheckClassOf(at10, 162, -1), 17);

    at10->nAllowZ = 0x8002;
    EXPECT_EQ(HeightCheckClassOf(at10, 160, -1), 1);
    at10->nAllowZ = 1;
    EXPECT_EQ(HeightCheckClassOf(at10, 160, -1), 2);
    // The layer decides ahead of nAllowZ, which is still 1 here and gave class 2 just before.
    at10->nLayer = LU_TIN;
    EXPECT_EQ(HeightCheckClassOf(at10, 160, -1), 12);
    at10->nLayer = LU_TIN_TRANS;
    EXPECT_EQ(HeightCheckClassOf(at10, 160, -1), 16);
    TSFigShape unusable;
    at12->OrgSxfShape = &unusable;
    EXPECT_EQ(HeightCheckClassOf(at12, 160, -1), 11);
    // The figure lives until TearDown but the shape ends with this test body, so the pointer is
    // cleared first.
    at12->OrgSxfShape = nullptr;
    EXPECT_THROW(GetHeightColorEntry(19), ERangeError);
}

TEST(Palette, TwoHundredTenEntries) {
    // Mode and fixed colour are set to other values first, to show that making the palette leaves
    // mode 64 and fixed colour 0 behind.
    brelSetColorMode(32, 0x123);
    gdi::HPALETTE pal = brelMakePalette();
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->EntryCount(), 210);
    EXPECT_EQ(pal->Version(), 0x300);
    int32_t mode = 0;
    uint32_t fixed = 9;
    brelGetColorMode(&mode, &fixed);
    EXPECT_EQ(mode, 64);
    EXPECT_EQ(fixed, 0u);
    const auto& e = pal->Entries();
    // The default basic table first (number 8 white, not the mode-64 grey).
    EXPECT_EQ(e[0].peRed, 255);
    EXPECT_EQ(e[7].peRed, 255);
    EXPECT_EQ(e[7].peGreen, 255);
    // Then 10..17, 20..27, ...: entry 15 is palette 10, entry 23 palette 20.
    EXPECT_EQ(e[15].peRed, 255);
    EXPECT_EQ(e[15].peGreen, 0);
    EXPECT_EQ(e[23].peGreen, 63);
    // From entry 15 on, 24 groups of 8 take 192 entries and end at 15 + 191 = 206, palette 247.
    // Three more fill it up to 209.
    EXPECT_EQ(e[206].peRed, (ColorNoToRGB(247) & 0xFF));
    EXPECT_EQ(e[209].peRed, 214); // palette 254
    gdi::DeletePalette(pal);
}
