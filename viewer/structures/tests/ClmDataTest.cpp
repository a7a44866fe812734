// Clearance dimensions and their ".CLM" file: defaults by road class, sizes,
// a byte-for-byte round trip, damaged files and the reset rule.
#include "viewer/structures/ClmData.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace kel;

namespace {

// Tests the clearance dimension record, its container and the file they are saved to. The helpers
// here give a test its own directory and move raw bytes in and out of files, so that the layout
// can be checked without the class's own reader. The file tests save through the class, then
// inspect or alter the bytes and load them again. The others work in memory on defaults, on the
// handling of signs and side indices, and on when a reset discards edits.
std::filesystem::path TempDir() {
    static int serial = 0;
    auto d = std::filesystem::temp_directory_path() /
             ("kelclm-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(d);
    return d;
}

// Binary mode keeps the bytes unchanged on every platform; a file that can't be opened gives an
// empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before the next load. An existing file is replaced.
void WriteAll(const std::filesystem::path& p, const std::string& b) {
    std::ofstream(p, std::ios::binary) << b;
}

TEST(ClmDim, DefaultsByRoadClassAndSubClass) {
    // In these rows sub-class 0 goes with height 4.8 and sub-class 1 with 3.0. Classes 16 to 18
    // are the ones whose W1 differs between left (index 0) and right (index 1).
    const struct {
        int cls, sub;
        double h, w1l, w1r, h1, w2, h2;
    } cases[] = {
        {0, 0, 4.8, 1.0, 1.0, 0.7, 1.0, 0.7},    {1, 1, 3.0, 0.5, 0.5, 0.2, 0.5, 0.2},
        {3, 0, 4.8, 0.75, 0.75, 0.7, 0.75, 0.7}, {5, 1, 3.0, 0.5, 0.5, 0.2, 0.5, 0.2},
        {10, 0, 4.8, 0.5, 0.5, 0.7, 0.5, 0.7},   {15, 1, 3.0, 1.0, 1.0, 0.7, 0.75, 0.2},
        {16, 0, 4.8, 1.0, 0.75, 0.7, 0.75, 0.7}, {17, 1, 3.0, 1.0, 0.75, 0.7, 0.75, 0.2},
        {18, 0, 4.8, 1.0, 0.5, 0.7, 0.5, 0.7},   {25, 0, 4.8, 1.0, 1.0, 0.7, 1.0, 0.7}, // as index 0
    };
    for (const auto& c : cases) {
        TCLMDim d;
        d.InitData(c.cls, c.sub);
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(d.dHeight(), c.h);
        EXPECT_EQ(d.dSlope(), 2.0);
        EXPECT_FALSE(d.bOverLay());
        EXPECT_EQ(d.dOverLayS(), 0.2);
        EXPECT_EQ(d.dOverLayR(), 0.05);
        EXPECT_EQ(d.GetConerCutW1(0), c.w1l);
        EXPECT_EQ(d.GetConerCutW1(1), c.w1r);
        EXPECT_EQ(d.GetConerCutH1(1), c.h1);
        EXPECT_EQ(d.GetConerCutW2(0), c.w2);
        EXPECT_EQ(d.GetConerCutH2(0), c.h2);
        EXPECT_EQ(d.GetCurbW1(0), 0);
        EXPECT_EQ(d.GetCurbW2(1), 0.25);
        EXPECT_EQ(d.GetCurbH2(1), 0.25);
    }
}

TEST(ClmDim, SidesAreAbsoluteValues) {
    TCLMDim d;
    d.SetCurbW1(0, -0.3);
    EXPECT_EQ(d.GetCurbW1(0), 0.3);
    TCLMDim_Rec r = d.Data(); // packed: fields are read into locals
    const double w = r.dCurbW1[0];
    EXPECT_EQ(w, 0.3);
    r.dCurbH1[1] = -0.4; // as read from a file
    // Assigning the whole record bypasses the setters, so the negative value is stored and the
    // getter has to take the absolute value.
    d.Data() = r;
    EXPECT_EQ(d.GetCurbH1(1), 0.4);
    EXPECT_EQ(d.GetCurbH1(2), 0); // outside the sides
    // A side index outside 0 and 1 must write nothing; the raw record is read to see that side 0
    // is still 0.
    d.SetCurbH1(-1, 5);
    r = d.Data();
    const double h0 = r.dCurbH1[0];
    EXPECT_EQ(h0, 0);
}

TEST(ClmFile, SizesAndByteLayout) {
    const auto dir = TempDir();
    TCLMData c;
    ASSERT_TRUE(c.SaveToFile((dir / "route.xyz").string()));
    // A file without sets is the header alone: 4 + 4 + 1 + 254 + 4 = 267 bytes for class,
    // sub-class, enabled flag, zero reserve and set count.
    EXPECT_EQ(std::filesystem::file_size(dir / "route.CLM"), 267u);
    c.ResetData(3, 2, 2);
    c.SetEnabled(true);
    c.DIMList().GetItems(1).SetdHeight(5.5);
    TCLMDim_Rec r = c.DIMList().GetItems(1).Data();
    r.dSta1 = 123.25;
    c.DIMList().GetItems(1).Data() = r;
    ASSERT_TRUE(c.SaveToFile((dir / "route.xyz").string()));
    const std::string b = ReadAll(dir / "route.CLM");
    ASSERT_EQ(b.size(), 267u + 2 * 432u);
    std::int32_t v = 0;
    std::memcpy(&v, b.data(), 4);
    EXPECT_EQ(v, 3);
    std::memcpy(&v, b.data() + 4, 4);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(b[8], 1);
    EXPECT_EQ(b.substr(9, 254), std::string(254, '\0'));
    // The count sits at 4 + 4 + 1 + 254 = 263, which is not aligned for an int, hence the memcpy.
    std::memcpy(&v, b.data() + 263, 4);
    EXPECT_EQ(v, 2);
    double h = 0, sta = 0;
    // The second set starts at 267 + 432 = 699, with its first station at once and its height 16
    // bytes on, at 715.
    std::memcpy(&sta, b.data() + 267 + 432, 8);
    std::memcpy(&h, b.data() + 267 + 432 + 16, 8);
    EXPECT_EQ(sta, 123.25);
    EXPECT_EQ(h, 5.5);
    // Each set has 177 bytes of fields and 255 of reserve, 432 together; the reserve must be
    // written as zeros.
    EXPECT_EQ(b.substr(267 + 177, 255), std::string(255, '\0'));
    // Read back and written again: the same bytes.
    TCLMData d;
    ASSERT_TRUE(d.LoadFromFile((dir / "route.CLM").string()));
    EXPECT_TRUE(d.Enabled());
    EXPECT_EQ(d.DIMList().Count(), 2);
    ASSERT_TRUE(d.SaveToFile((dir / "again.CLM").string()));
    EXPECT_EQ(ReadAll(dir / "again.CLM"), b);
    std::filesystem::remove_all(dir);
}

TEST(ClmFile, DamagedFilesAreRefused) {
    const auto dir = TempDir();
    TCLMData c;
    c.ResetData(0, 0, 3);
    ASSERT_TRUE(c.SaveToFile((dir / "a.CLM").string()));
    const std::string good = ReadAll(dir / "a.CLM");
    // Returns a copy of the good file with only the set count replaced, leaving its three sets in
    // place.
    auto withCount = [&](std::int32_t n) {
        std::string b = good;
        std::memcpy(b.data() + 263, &n, 4);
        return b;
    };
    // The good file has 267 + 3 * 432 = 1563 bytes. The cuts end inside the first field, the
    // reserve, the count (263 to 266) and the last set; the altered counts disagree with the bytes
    // that follow.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"record cut", good.substr(0, 5)},
        {"reserve cut", good.substr(0, 100)},
        {"no count", good.substr(0, 265)},
        {"last set cut", good.substr(0, good.size() - 1)},
        {"negative count", withCount(-1)},
        {"count beyond the bytes", withCount(4)},
        {"huge count", withCount(0x7FFFFFFF)},
    };
    for (const auto& k : cases) {
        WriteAll(dir / "b.CLM", k.bytes);
        TCLMData d;
        EXPECT_FALSE(d.LoadFromFile((dir / "b.CLM").string())) << k.what;
        // A refused load may leave sets behind, but no more than the file really held.
        EXPECT_LE(d.DIMList().Count(), 3) << k.what;
    }
    // A smaller count than the sets present reads that many.
    WriteAll(dir / "b.CLM", withCount(1));
    TCLMData d;
    EXPECT_TRUE(d.LoadFromFile((dir / "b.CLM").string()));
    EXPECT_EQ(d.DIMList().Count(), 1);
    EXPECT_FALSE(d.LoadFromFile((dir / "missing.CLM").string()));
    std::filesystem::remove_all(dir);
}

TEST(ClmData, ResetKeepsEditsUntilClassOrAreasChange) {
    TCLMData c;
    c.ResetData(4, 5, 2); // sub-class 5 counts as 1
    EXPECT_EQ(c.Syubetu(), 4);
    EXPECT_EQ(c.SyuSub(), 1);
    ASSERT_EQ(c.DIMList().Count(), 2);
    EXPECT_EQ(c.DIMList().GetItems(0).dHeight(), 3.0);
    c.DIMList().GetItems(0).SetdHeight(9);
    // Sub-class 5 was stored as 1, so this call changes nothing and the edited height 9 stays.
    c.ResetData(4, 1, 2);
    EXPECT_EQ(c.DIMList().GetItems(0).dHeight(), 9);
    // One more area rebuilds the whole list, so the first set is back at its default of 3.0 as
    // well.
    c.ResetData(4, 1, 3);
    ASSERT_EQ(c.DIMList().Count(), 3);
    EXPECT_EQ(c.DIMList().GetItems(0).dHeight(), 3.0);
    c.ResetData(40, 0, 3); // outside 0..18: index 0
    EXPECT_EQ(c.Syubetu(), 0);
    EXPECT_EQ(c.DIMList().GetItems(2).GetConerCutW1(0), 1.0);
    EXPECT_FALSE(c.Enabled());
    // Three sets have the indices 0 to 2; 3 raises the list's error.
    EXPECT_THROW(c.DIMList().GetItems(3), EListError);
}

} // namespace
