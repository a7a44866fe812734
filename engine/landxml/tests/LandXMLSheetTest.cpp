/*
 * Checks the sheet scale and centre worked out from the corners of an extent, and the choice of
 * index contours, against tables of cases.
 */
#include <gtest/gtest.h>

#include "engine/landxml/LandXMLSheet.h"

using namespace kel::landxml;

TEST(LandXMLSheet, ScaleFitsTheA0Sheet) {
    struct Case {
        double x1, y1, x2, y2;
        int32_t scale;
    } cases[] = {
        {0, 0, 500, 300, 595},   // ceil(500000 / 841) = 595, ceil(300000 / 1189) = 253
        {0, 0, 100, 1189, 1000}, // 119 against 1000
        {5, 5, 5, 5, 1000},      // no extent
        {10, 0, 0, 2378, 2000},  // northing reversed: only the easting counts
    };
    // The larger of the two scales wins, so both directions fit: 595 against 253 gives 595.
    for (const auto& c : cases) {
        const TLandXMLSheet s = CalcLandXMLSheet(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(s.Scale, c.scale) << c.x2 << " " << c.y2;
    }
    const TLandXMLSheet s = CalcLandXMLSheet(0, 0, 500, 300);
    EXPECT_EQ(s.CenterX, 250);
    EXPECT_EQ(s.CenterY, 150);
}

TEST(LandXMLSheet, IndexContours) {
    struct Case {
        double z, interval;
        bool index;
    } cases[] = {
        {10, 5, true},       {12.5, 5, false},  {-15, 5, true},
        {12.5, 2.5, true},   {7.0004, 1, true}, // 7.000 after rounding
        {10, 0.0003, true},                     // the interval rounds to 0.000: the default 5
        {12, 0.0003, false},
    };
    // An index contour lies at a whole multiple of the interval, below zero too, after both are
    // rounded to three decimals.
    for (const auto& c : cases)
        EXPECT_EQ(IsIndexContour(c.z, c.interval), c.index) << c.z << " " << c.interval;
}
