/*
 * Exercises the start-station data that a TTeskSYU can carry as an extension: its text form, the
 * copy of its fields and the ownership of the block. TTeskSYU_GetStartStaInfo creates the block on
 * first access, while TTeskSYU_ExtendedDataOf only looks and may return null. A record that got a
 * block has to be released with TTeskSYU_ClearData.
 */
#include "core/values/TeskSyuExt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

TTeskSYU_StartStaInfo SampleInfo() {
    TTeskSYU_StartStaInfo i;
    i.FMode = 2;
    i.FOldSta = 12.5;
    i.FNewSta = -3.25;
    i.FPointX = 1000.125;
    i.FPointY = 0;
    i.FSyuIdx = 7;
    // Smaller than six decimals can show: the text form prints 0.000000, yet AssignTo has to carry
    // the exact value.
    i.FStaOfOtherAra = 0.0000004;
    i.FOtherAraFileName = "C:\\路線\\A.ARA";
    return i;
}

TEST(TeskSyuExt, DebugStringListsTheFieldsOnCrSeparatedLines) {
    // A lone carriage return separates the fields and none follows the last one.
    EXPECT_EQ(SampleInfo().DebugString(), "Fmode=2\rFOldSta=12.500000\rFNewSta=-3.250000\rFPointX=1000.125000"
                                          "\rFPointY=0.000000\rFSyuIdx=7\rFStaOfOtherAra=0.000000"
                                          "\rFOtherAraFileName=C:\\路線\\A.ARA");
    EXPECT_EQ(TTeskSYU_StartStaInfo().DebugString(),
              "Fmode=0\rFOldSta=0.000000\rFNewSta=0.000000\rFPointX=0.000000"
              "\rFPointY=0.000000\rFSyuIdx=0\rFStaOfOtherAra=0.000000"
              "\rFOtherAraFileName=");
}

TEST(TeskSyuExt, AssignToCopiesEveryField) {
    const TTeskSYU_StartStaInfo src = SampleInfo();
    TTeskSYU_StartStaInfo dst;
    // The target starts with other values, so a field that AssignTo skipped would be noticed.
    dst.FOtherAraFileName = "old";
    dst.FSyuIdx = 99;
    src.AssignTo(dst);
    EXPECT_EQ(dst.FMode, 2);
    EXPECT_EQ(dst.FOldSta, 12.5);
    EXPECT_EQ(dst.FNewSta, -3.25);
    EXPECT_EQ(dst.FPointX, 1000.125);
    EXPECT_EQ(dst.FPointY, 0);
    EXPECT_EQ(dst.FSyuIdx, 7);
    EXPECT_EQ(dst.FStaOfOtherAra, 0.0000004);
    EXPECT_EQ(dst.FOtherAraFileName, src.FOtherAraFileName);
    // Onto itself nothing changes.
    dst.AssignTo(dst);
    EXPECT_EQ(dst.FOtherAraFileName, src.FOtherAraFileName);
}

// The copy of a record's extension data is its own: changing or freeing one
// leaves the other; a source without extension data frees the target's.
TEST(TeskSyuExt, CopyOfTheExtensionDataIsIndependent) {
    TTeskSYU a{}, b{};
    TTeskSYU_GetStartStaInfo(a) = SampleInfo();
    TTeskSYU_GetStartStaInfo(b).FMode = 5;
    b.nn = 4; // other fields stay
    TTeskSYU_CopyExtendedData(a, b);
    ASSERT_NE(TTeskSYU_ExtendedDataOf(b), nullptr);
    EXPECT_NE(TTeskSYU_ExtendedDataOf(b), TTeskSYU_ExtendedDataOf(a));
    // The text form covers all eight fields, so equal texts stand for equal contents down to six
    // decimals.
    EXPECT_EQ(TTeskSYU_GetStartStaInfo(b).DebugString(), SampleInfo().DebugString());
    EXPECT_EQ(b.nn, 4);
    TTeskSYU_GetStartStaInfo(a).FMode = 9;
    EXPECT_EQ(TTeskSYU_GetStartStaInfo(b).FMode, 2);
    TTeskSYU_ClearData(a);
    EXPECT_EQ(TTeskSYU_GetStartStaInfo(b).FSyuIdx, 7);

    TTeskSYU none{};
    // The source must not go through TTeskSYU_GetStartStaInfo beforehand, as that access would
    // give it a block.
    TTeskSYU_CopyExtendedData(none, b);
    EXPECT_EQ(TTeskSYU_ExtendedDataOf(b), nullptr);
    TTeskSYU_ClearData(b);
}

} // namespace
} // namespace kel
