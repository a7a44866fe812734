/*
 * Tests a list of 19 line styles that is kept both in the registry and in a binary stream.
 * Constructing a list reads the stored settings, so the tests clear the key first and later use
 * fresh temporary lists to see what was stored. Entries and Stream lay out the raw bytes by hand,
 * which lets the tests offer values that are too long, too short or under the older name. The last
 * test cuts and alters a saved stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"
#include "engine/tin/LuLineStyle.h"
#include "engine/tin/tests/LuxTestUtil.h"
#include "platform/sys/KelError.h"

using namespace kel;

namespace {

const std::string kKey = [] { return GetAppRegKeyPath() + "\\TeskLu"; }();

class LuLineStyle : public ::testing::Test {
protected:
    // Some tests also call this midway, to drop the settings that an earlier step has stored.
    void SetUp() override {
        luxtest::TestDir();
        TRegistry r;
        r.DeleteKey(kKey);
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper only, not
    // the calling test.
    static void WriteValue(const char* name, const std::vector<uint8_t>& bytes) {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(kKey, true));
        r.WriteBinaryData(name, bytes);
    }
    // n entries whose value is 1000 + i, style i % 5, colour 10 + i.
    static std::vector<uint8_t> Entries(int n) {
        // An entry takes 16 bytes: the double at 0, the style at 8, the colour at 12. Entry 3
        // holds 1003, 3 and 13.
        std::vector<uint8_t> b(size_t(n) * 16);
        for (int i = 0; i < n; ++i) {
            const double v = 1000 + i;
            const int32_t st = i % 5, col = 10 + i;
            std::memcpy(&b[size_t(i) * 16], &v, 8);
            std::memcpy(&b[size_t(i) * 16 + 8], &st, 4);
            std::memcpy(&b[size_t(i) * 16 + 12], &col, 4);
        }
        return b;
    }
    // The count is written as given and not worked out from the entries.
    static std::vector<uint8_t> Stream(int32_t count, int entries) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &count, 4);
        const auto e = Entries(entries);
        b.insert(b.end(), e.begin(), e.end());
        return b;
    }
};

TEST_F(LuLineStyle, FreshListHoldsTheBuiltInEntries) {
    const struct {
        int idx;
        double value;
        int32_t color;
    } want[] = {{0, 5.0, 1},  {1, 0, 73},   {2, 0, 253},  {4, 0, 150},
                {5, 10, 130}, {10, 60, 20}, {16, 0, 171}, {18, 0, 30}};
    TLuLineStyleList l;
    EXPECT_EQ(l.Count(), 19);
    for (const auto& w : want) {
        EXPECT_EQ(l.GetItems(w.idx).dValue, w.value) << w.idx;
        EXPECT_EQ(l.GetItems(w.idx).LStyle.nColor, w.color) << w.idx;
        EXPECT_EQ(l.GetItems(w.idx).LStyle.nStyle, 0) << w.idx;
    }
    // 19 is the first index past the end, so both limits are covered.
    EXPECT_THROW(l.GetItems(19), EListError);
    EXPECT_THROW(l.GetItems(-1), EListError);
}

TEST_F(LuLineStyle, StoredValuesOfAnyLengthAndTheOlderName) {
    struct Case {
        const char* name;
        int entries;
        int changed; // entries taken from the value
    } cases[] = {{"LuLStyleX", 20, 19}, {"LuLStyleX", 19, 19}, {"LuLStyleX", 3, 3}, {"LuLStyle", 19, 19}};
    for (const Case& c : cases) {
        // Without a clean key, the newer name written by the first three cases would hide the
        // older one in the last case.
        SetUp();
        WriteValue(c.name, Entries(c.entries));
        TLuLineStyleList l;
        for (int i = 0; i < 19; ++i) {
            // With three stored entries, entry 2 must be 1002 with style 2 and colour 12, while
            // entry 3 is still the default.
            const TLuLineStyle want = i < c.changed ? TLuLineStyle{1000.0 + i, {i % 5, 10 + i}}
                                                    : TLuLineStyleList::Defaults()[size_t(i)];
            EXPECT_EQ(l.GetItems(i).dValue, want.dValue) << c.name << " " << c.entries << " " << i;
            EXPECT_EQ(l.GetItems(i).LStyle.nColor, want.LStyle.nColor);
            EXPECT_EQ(l.GetItems(i).LStyle.nStyle, want.LStyle.nStyle);
        }
    }
    // The newer name wins over the older one.
    SetUp();
    WriteValue("LuLStyle", Entries(19));
    // A single entry of zeros under the newer name. Entry 0 would be 1000 if the older value were
    // used and 5 if the default were; entry 1 would be 1001 from the older value.
    WriteValue("LuLStyleX", std::vector<uint8_t>(16, 0));
    EXPECT_EQ(TLuLineStyleList().GetItems(0).dValue, 0.0);
    EXPECT_EQ(TLuLineStyleList().GetItems(1).dValue, 0.0); // the default: the older value is not read
}

TEST_F(LuLineStyle, StreamCountsAndWhatTheyChange) {
    // Count 25 reads 19 entries; count 5 changes entries 0 to 4 and keeps 5
    // until the next save, which writes 19 again.
    {
        TLuLineStyleList l;
        TMemoryStream m(Stream(25, 25));
        l.LoadFromStream(m);
        EXPECT_EQ(l.Count(), 19);
        // Reading stops after 308 bytes and leaves the six surplus entries in the stream.
        EXPECT_EQ(m.Position(), 4 + 19 * 16);
        EXPECT_EQ(l.GetItems(18).dValue, 1018.0);
    }
    // The load above has stored its entries in the settings, and a new list would start from them
    // instead of the defaults.
    SetUp();
    {
        TLuLineStyleList l;
        TMemoryStream m(Stream(5, 5));
        l.LoadFromStream(m);
        EXPECT_EQ(l.Count(), 5);
        EXPECT_EQ(l.GetItems(4).LStyle.nColor, 14);
        // Count is 5 here, but index 5 can still be read: a lower count does not shorten the range
        // GetItems accepts.
        EXPECT_EQ(l.GetItems(5).dValue, 10.0); // default kept
        TMemoryStream out;
        l.SaveToStream(out);
        EXPECT_EQ(l.Count(), 19);
        // 4 bytes of count and 19 entries of 16 bytes.
        ASSERT_EQ(out.Size(), 308);
        int32_t n = 0;
        std::memcpy(&n, out.Bytes().data(), 4);
        EXPECT_EQ(n, 19);
        // The loaded entries went to the user's settings too.
        EXPECT_EQ(TLuLineStyleList().GetItems(4).LStyle.nColor, 14);
    }
}

TEST_F(LuLineStyle, SavedStreamReadsBackByteForByteAndAssignWritesTheSettings) {
    TLuLineStyleList a;
    for (int i = 0; i < 19; ++i)
        a.SetItems(i, {i * 0.5, {i % 5, 200 - i}});
    TMemoryStream m;
    a.SaveToStream(m);
    // Cleared after the first save, so colour 197 of entry 3 (200 - 3), found at the end, must
    // have been stored after this point.
    SetUp(); // settings back to the defaults
    TLuLineStyleList b;
    a.AssignTo(b);
    TMemoryStream m2;
    b.SaveToStream(m2);
    EXPECT_EQ(m.Bytes(), m2.Bytes());
    EXPECT_EQ(TLuLineStyleList().GetItems(3).LStyle.nColor, 197);
}

TEST_F(LuLineStyle, TruncatedOrMutatedStreamsFailOrReadWhole) {
    TLuLineStyleList a;
    TMemoryStream m;
    a.SaveToStream(m);
    const std::vector<uint8_t> good = m.Bytes();
    // Tries each cut from the empty stream up to one byte short of the whole.
    for (size_t len = 0; len < good.size(); ++len) {
        TLuLineStyleList r;
        // A marker that differs from the default 5. A load that filled entries while reading would
        // overwrite it as soon as the first entry was complete, even if a later one was cut.
        r.SetItems(0, {77, {1, 2}});
        TMemoryStream c(std::vector<uint8_t>(good.begin(), good.begin() + long(len)));
        EXPECT_THROW(r.LoadFromStream(c, false), EReadError) << len;
        EXPECT_EQ(r.GetItems(0).dValue, 77.0) << len; // left as it was
        EXPECT_EQ(r.Count(), 19);
    }
    std::mt19937 g(11);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bad = good;
        // The new byte may equal the old one, and most changes only alter a value, so both
        // outcomes count: an EReadError, or a full read within the limits below. Another kind of
        // exception fails the test.
        bad[g() % bad.size()] = uint8_t(g());
        TLuLineStyleList r;
        TMemoryStream c(bad);
        try {
            r.LoadFromStream(c, false);
        } catch (const EReadError&) {
            continue;
        }
        EXPECT_GE(r.Count(), 0);
        EXPECT_LE(r.Count(), 19);
        EXPECT_LE(c.Position(), int64_t(bad.size()));
    }
}

} // namespace
