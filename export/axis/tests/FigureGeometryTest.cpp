// Geometry helpers of the figure writers, in surveying axes (X north, Y
// east, across values positive to the right of travel).
#include "export/axis/FigureGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kel {
namespace {

void FreeLines(int32_t count, TPolyLine* lines) {
    for (int32_t i = 0; i < count; ++i)
        std::free(lines[i].lpPoint);
    std::free(lines);
}

TEST(FigureGeometryTest, OpenDoubleLine) {
    TPointX pts[2] = {{0, 0}, {10, 0}};
    TPolyLine poly{2, pts};
    int32_t count = 0;
    TPolyLine* lines = nullptr;
    MakeDoubleLine(false, &poly, 2, count, lines);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(lines[i].nN, 2) << i;
    // Travelling north along X the right is +Y: the left outline lies at
    // P + (0, 1) by the rule of the offset vector, the right at P - (0, 1).
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(std::fabs(lines[0].lpPoint[j].dY), 1, 1e-12);
        EXPECT_NEAR(lines[0].lpPoint[j].dY, -lines[1].lpPoint[j].dY, 1e-12);
    }
    EXPECT_NEAR(lines[0].lpPoint[1].dX, 10, 1e-12);
    // The caps join the outlines' ends.
    EXPECT_DOUBLE_EQ(lines[2].lpPoint[0].dY, lines[0].lpPoint[0].dY);
    EXPECT_DOUBLE_EQ(lines[2].lpPoint[1].dY, lines[1].lpPoint[0].dY);
    EXPECT_DOUBLE_EQ(lines[3].lpPoint[0].dX, 10);
    FreeLines(count, lines);

    TPolyLine one{1, pts};
    MakeDoubleLine(false, &one, 2, count, lines);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lines, nullptr);
}

TEST(FigureGeometryTest, ClosedSquareIsMitred) {
    TPointX pts[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    TPolyLine poly{5, pts};
    int32_t count = 0;
    TPolyLine* lines = nullptr;
    MakeDoubleLine(true, &poly, 2, count, lines);
    ASSERT_EQ(count, 2);
    // Every corner of both outlines lies 1 from the two sides it joins:
    // at (+-1, +-1) from the square's corner.
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(lines[k].nN, 5);
        for (int i = 0; i < 5; ++i) {
            const double dx = lines[k].lpPoint[i].dX - pts[i].dX, dy = lines[k].lpPoint[i].dY - pts[i].dY;
            EXPECT_NEAR(std::fabs(dx), 1, 1e-9) << k << " " << i;
            EXPECT_NEAR(std::fabs(dy), 1, 1e-9) << k << " " << i;
        }
    }
    // One outline inside the square, the other outside.
    const double x0 = lines[0].lpPoint[1].dX, x1 = lines[1].lpPoint[1].dX;
    EXPECT_NEAR(std::fabs(x0 - x1), 2, 1e-9);
    FreeLines(count, lines);
}

TEST(FigureGeometryTest, Tick) {
    const double rec[4] = {100, 200, 0, 2};
    TPointX out[2];
    MakeTickLine(2, 500, rec, out);
    // Direction north: across is east-west, 1 on each side.
    EXPECT_NEAR(out[0].dX, 100, 1e-12);
    EXPECT_NEAR(out[0].dY, 201, 1e-12);
    EXPECT_NEAR(out[1].dY, 199, 1e-12);
}

TEST(FigureGeometryTest, PointBufferHandsOverItsPoints) {
    TPointXList list;
    for (int i = 0; i < 2500; ++i)
        list.AddPoint(TPointX(i, -i, 0));
    EXPECT_EQ(list.Count(), 2500);
    int32_t n = 0;
    TPointX* p = nullptr;
    list.RemoveData(n, p);
    ASSERT_EQ(n, 2500);
    EXPECT_DOUBLE_EQ(p[2499].dY, -2499);
    std::free(p);
    EXPECT_EQ(list.Count(), 0);
    list.AddPoint(TPointX(1, 2, 3));
    EXPECT_DOUBLE_EQ(list[0].dZ, 3);
}

struct THeiFixture {
    TTeskHEI_DATA items[3];
    TTeskHEI_BLOCK blocks[4];
    TTeskHEI hei;
    // Blocks 0..2 constant offsets -3, 3 and 0 over [0, 100]; block 3 (the
    // last) takes no part.
    THeiFixture() {
        std::memset(this, 0, sizeof *this);
        const double d[3] = {-3, 3, 0};
        for (int i = 0; i < 3; ++i) {
            items[i].lsta1 = 0;
            items[i].lsta2 = 100;
            items[i].d1 = items[i].d2 = d[i];
            blocks[i].NN = 1;
            blocks[i].DATA = &items[i];
        }
        blocks[3].NN = 1;
        blocks[3].DATA = &items[1];
        hei.hnn = 4;
        hei.Block = blocks;
    }
};

TEST(FigureGeometryTest, WidthComposition) {
    THeiFixture f;
    TWidthComposition w;
    ASSERT_EQ(MakeWidthComposition(&f.hei, 50, w), 0);
    EXPECT_EQ(w.Count, 2);
    EXPECT_DOUBLE_EQ(w.Left, -3);
    EXPECT_DOUBLE_EQ(w.Right, 3);
    EXPECT_DOUBLE_EQ(w.Widths[0], 3);
    EXPECT_DOUBLE_EQ(w.Widths[1], 3);
    EXPECT_DOUBLE_EQ(w.Widths[2], 0);
    EXPECT_EQ(MakeWidthComposition(&f.hei, 150, w), 3009);

    // Only -3 and 3 held (the zero line moved away): one width of 6.
    f.items[2].lsta1 = 200;
    f.items[2].lsta2 = 300;
    ASSERT_EQ(MakeWidthComposition(&f.hei, 50, w), 0);
    EXPECT_EQ(w.Count, 1);
    EXPECT_DOUBLE_EQ(w.Widths[0], 6);
    ReverseWidthComposition(w);
    EXPECT_DOUBLE_EQ(w.Left, -3);
    EXPECT_DOUBLE_EQ(w.Right, 3);

    // Three widths 1, 2, 4 come back in reverse order.
    TWidthComposition r;
    std::memset(&r, 0, sizeof r);
    r.Count = 3;
    r.Left = -1;
    r.Right = 6;
    r.Widths[0] = 1, r.Widths[1] = 2, r.Widths[2] = 4;
    ReverseWidthComposition(r);
    EXPECT_DOUBLE_EQ(r.Widths[0], 4);
    EXPECT_DOUBLE_EQ(r.Widths[1], 2);
    EXPECT_DOUBLE_EQ(r.Widths[2], 1);
    EXPECT_DOUBLE_EQ(r.Left, -6);
    EXPECT_DOUBLE_EQ(r.Right, 1);

    double d = 7;
    EXPECT_FALSE(HeiOffsetAtSta(nullptr, 5, d));
    EXPECT_EQ(d, 0);
    // Linear offsets between the ends of an item.
    f.items[0].d2 = -5;
    EXPECT_TRUE(HeiOffsetAtSta(&f.blocks[0], 50, d));
    EXPECT_DOUBLE_EQ(d, -4);
}

TEST(FigureGeometryTest, OffsetRangeOfTheOffsetLines) {
    THeiFixture f;
    f.items[0].d2 = -5; // -3 at 0 to -5 at 100: -4 at 50
    double maxD = 9, minD = 9;
    GetOffsetRangeAt(nullptr, nullptr, &f.hei, 50, maxD, minD);
    EXPECT_DOUBLE_EQ(maxD, 3);
    EXPECT_DOUBLE_EQ(minD, -4);
    // Beyond every item: both 0.
    GetOffsetRangeAt(nullptr, nullptr, &f.hei, 150, maxD, minD);
    EXPECT_DOUBLE_EQ(maxD, 0);
    EXPECT_DOUBLE_EQ(minD, 0);
}

TEST(FigureGeometryTest, TolerantMinAndMax) {
    EXPECT_DOUBLE_EQ(MinTol(1, 2), 1);
    EXPECT_DOUBLE_EQ(MinTol(2, 1), 1);
    EXPECT_DOUBLE_EQ(MinTol(1 + 1e-7, 1), 1 + 1e-7); // within 1e-6: the first
    EXPECT_DOUBLE_EQ(MaxTol(1, 2), 2);
    EXPECT_DOUBLE_EQ(MaxTol(1 - 1e-7, 1), 1 - 1e-7);
}

} // namespace
} // namespace kel
