/*
 * Checks how the colour of an SXF feature is read, set and restored in its raw record. Records are
 * zero-filled byte buffers sized by SxfFeatureRecordSize, and fields are checked at fixed byte
 * offsets, so the tests pin the record layout together with the accessors. A colour change made
 * with a backup list can be undone by RestoreBackups.
 */
#include "engine/sxf/SxfFeature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kel;

namespace {
// A kind without a record has size 0 and yields an empty buffer, which is why callers that index
// into it assert first.
std::vector<uint8_t> Record(int32_t kind) {
    return std::vector<uint8_t>(static_cast<size_t>(SxfFeatureRecordSize(kind)), 0);
}
int32_t At(const std::vector<uint8_t>& r, int off) {
    int32_t v;
    std::memcpy(&v, r.data() + off, 4);
    return v;
}
void Put(std::vector<uint8_t>& r, int off, int32_t v) {
    std::memcpy(r.data() + off, &v, 4);
}
} // namespace

TEST(SxfFeature, ColourFieldByKind) {
    struct {
        int32_t kind;
        int offset; // -1: no colour
    } cases[] = {{fnLINE, 4},
                 {fnTEXT, 4},
                 {fnPOINT_MARKER, 4},
                 {fnSPLINE, 4},
                 {fnEXTERNALLY_DEFINED_SYMBOL, 8},
                 {fnLINEAR_DIMENSION, 4},
                 {fnBALLOON, 4},
                 {fnFILL_AREA_STYLE_COLOUR, 4},
                 {fnEXTERNALLY_DEFINED_HATCH, -1},
                 {fnFILL_AREA_STYLE_TILES, -1},
                 {fnSFIG_LOCATE, -1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.kind);
        auto r = Record(c.kind);
        ASSERT_FALSE(r.empty());
        TYBackupList backup;
        // The four bytes of 0x3010203 differ, so a partial or byte-swapped write would not compare
        // equal.
        SetSxfFeatureColor(c.kind, r.data(), 0x3010203, &backup);
        if (c.offset < 0) {
            EXPECT_EQ(GetFeatureColor(c.kind, r.data()), -1);
            EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](uint8_t b) { return b == 0; }));
            EXPECT_TRUE(backup.empty());
            continue;
        }
        EXPECT_EQ(At(r, c.offset), 0x3010203);
        EXPECT_EQ(GetFeatureColor(c.kind, r.data()), 0x3010203);
        RestoreBackups(backup);
        EXPECT_EQ(At(r, c.offset), 0);
    }
    EXPECT_EQ(SxfFeatureRecordSize(fnNone), 0);
    EXPECT_EQ(SxfFeatureRecordSize(99), 0);
    EXPECT_EQ(SxfFeatureRecordSize(fnTEXT), 336);
}

TEST(SxfFeature, HatchingColoursEveryFamily) {
    auto r = Record(fnFILL_AREA_STYLE_HATCHING);
    EXPECT_EQ(GetFeatureColor(fnFILL_AREA_STYLE_HATCHING, r.data()), -1); // no family
    Put(r, 4, 2);
    Put(r, 8, 5);
    // With a count of 2 the slots at 16 and 20 are spare; 33 and 44 must outlive the colour
    // change.
    Put(r, 16, 33);
    Put(r, 20, 44);
    EXPECT_EQ(GetFeatureColor(fnFILL_AREA_STYLE_HATCHING, r.data()), 5);
    TYBackupList backup;
    SetSxfFeatureColor(fnFILL_AREA_STYLE_HATCHING, r.data(), 9, &backup);
    EXPECT_EQ(At(r, 8), 9);
    EXPECT_EQ(At(r, 12), 9);
    EXPECT_EQ(At(r, 16), 33);
    EXPECT_EQ(At(r, 20), 44);
    EXPECT_EQ(backup.size(), 2u);
    RestoreBackups(backup);
    EXPECT_EQ(At(r, 8), 5);
    // A corrupt family count never writes past the four colour slots.
    Put(r, 4, 1000);
    // The slots fill bytes 8 to 23, so 20 is the last one coloured and 24 must stay 0.
    SetFeatureColor(fnFILL_AREA_STYLE_HATCHING, r.data(), 1);
    EXPECT_EQ(At(r, 20), 1);
    EXPECT_EQ(At(r, 24), 0);
}
