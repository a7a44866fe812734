/*
 * Checks the list that gives textures their width and height: code-page text is parsed into lines,
 * sizes are looked up and set by file name, and the list is rebuilt against a set of files and
 * saved. The header stays at index 0, and the entries follow it. Saving is tested in a folder made
 * for that test, the rest on bytes in memory. The last test sends cut and altered bytes along the
 * same path of parsing, lookup and rebuilding.
 */
#include "viewer/dialogs/TextureList.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace kel;

namespace {

// The literals in this source are UTF-8 while the list is stored in the code page, so expected
// bytes have to be converted first.
std::string Ansi(const std::string& utf8) {
    return ToAnsi(utf8).bytes();
}

// Binary mode keeps CR LF as it is in the file, so line ends can be compared exactly.
std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TempFolder : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // The test's own name in the path keeps tests of this fixture apart.
        dir = std::string(KEL_TEST_OUTPUT_DIR) + "/texturelist-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what a run that was cut short may have left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // The write permission has to come back before the removal, because a test may leave the
    // folder at 0555, where its entries cannot be deleted.
    void TearDown() override {
        ::chmod(dir.c_str(), 0755);
        std::filesystem::remove_all(dir);
    }
};

} // namespace

TEST(TextureList, ReadsLinesFieldsAndSizes) {
    // The lines end in CR LF, a lone CR and a lone LF in turn, and each must split. The Ctrl-Z is
    // a string of its own because the d after it is a hex digit and would become part of the
    // escape.
    const std::string bytes =
        Ansi("ファイル名,幅,高さ\r\n\"標識 A.bmp\" , 1.5 ,2\rB.BMP,1.5\nc.bmp,,3,x\r\n") +
        std::string("\x1A") + "d.bmp,9,9\r\n";
    const auto lines = ParseTextureList(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], kTextureListHeader);
    std::string w, h;
    TextureSizeOf(lines, "標識 a.bmp", w, h); // quotes, blanks and letter case
    EXPECT_EQ(w, "1.5");
    EXPECT_EQ(h, "2");
    TextureSizeOf(lines, "b.bmp", w, h); // no third field
    EXPECT_EQ(w, "1.5");
    EXPECT_EQ(h, "0.0");
    TextureSizeOf(lines, "c.bmp", w, h); // four fields: no height read
    EXPECT_EQ(w, "0.0");
    EXPECT_EQ(h, "0.0");
    TextureSizeOf(lines, "d.bmp", w, h); // after Ctrl-Z: not read
    EXPECT_EQ(w, "0.0");
    // The header line is never taken as a file's line.
    EXPECT_EQ(FindTextureLine(lines, "ファイル名"), -1);
}

TEST(TextureList, WritesCodePageCrLfAndShortestNumbers) {
    TTextureLines lines{kTextureListHeader};
    SetTextureSize(lines, "案内.bmp", 0, 2.5);
    SetTextureSize(lines, "a,b.bmp", 1, 1);
    SetTextureSize(lines, "案内.BMP", 3, 0.25); // replaces, ignoring case
    // The third call found its line despite the other letter case and replaced it in place, so
    // there are two entries below the header, and the first now has the new spelling.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "案内.BMP,3,0.25");
    EXPECT_EQ(TextureListBytes(lines), Ansi("ファイル名,幅,高さ\r\n案内.BMP,3,0.25\r\n\"a,b.bmp\",1,1\r\n"));
    std::string w, h;
    // The name contains the separator and is written in quotes; reading the bytes back shows that
    // the quoted comma does not split it.
    TextureSizeOf(ParseTextureList(TextureListBytes(lines)), "a,b.bmp", w, h);
    EXPECT_EQ(w, "1");
    EXPECT_EQ(ShortestNumber(0), "0");
    EXPECT_EQ(ShortestNumber(0.1), "0.1");
}

TEST(TextureList, RebuildAddsZeroLinesDropsVanishedAndSorts) {
    const TTextureLines base{kTextureListHeader, "b.bmp,1,2", "Gone.bmp,3,4", "A.bmp,5,6"};
    const auto out = RebuildTextureList(base, {"a.bmp", "b.bmp", "new.bmp"});
    // The folder's "a.bmp" matches the listed "A.bmp", which keeps its spelling and sizes.
    // "Gone.bmp" has no file and is dropped, and the new file gets zeros in its sorted place.
    EXPECT_EQ(out, (TTextureLines{kTextureListHeader, "A.bmp,5,6", "b.bmp,1,2", "new.bmp,0,0"}));
}

TEST(TextureList, CategoryByFirstKeyword) {
    // The keyword may stand anywhere in the path, so a subfolder takes the category of the folder
    // above it; a path without one gives 0.
    EXPECT_EQ(TextureCategory("/t/TEXTURE/規制標識/sub"), 2);
    EXPECT_EQ(TextureCategory("/t/補助標識/案内標識"), 1);
    EXPECT_EQ(TextureCategory("/t/trees"), 0);
    EXPECT_STREQ(kTextureBaseLists[2], "TXT_HYOKISEI");
}

TEST_F(TempFolder, SavesOnlyChangesAndNeverIntoReadOnlyFolders) {
    TTextureLines lines{kTextureListHeader, "a.bmp,1,2"};
    EXPECT_EQ(SaveTextureList(dir, lines), TTextureListWrite::Written);
    const std::string path = TextureListPath(dir);
    const auto t0 = std::filesystem::last_write_time(path);
    EXPECT_EQ(SaveTextureList(dir, lines), TTextureListWrite::Unchanged);
    // The modification time shows that the file was not rewritten with equal content, which the
    // return value alone would not prove.
    EXPECT_EQ(std::filesystem::last_write_time(path), t0);
    TTextureLines read;
    ASSERT_TRUE(LoadTextureList(dir, read));
    EXPECT_EQ(read, lines);
    ::chmod(dir.c_str(), 0555);
    // The list has to differ from the file here, or the save could answer Unchanged without
    // meeting the read-only folder.
    lines.push_back("b.bmp,0,0");
    EXPECT_EQ(SaveTextureList(dir, lines), TTextureListWrite::ReadOnly);
    EXPECT_EQ(ReadAll(path), Ansi("ファイル名,幅,高さ\r\na.bmp,1,2\r\n"));
}

TEST(TextureList, TruncatedAndMutatedListsReadSafely) {
    TTextureLines lines{kTextureListHeader, "\"q\"\"x.bmp\",1.5,2", "案内標識.bmp,3,4", "z.bmp"};
    const std::string bytes = TextureListBytes(lines);
    // Cuts at each length from nothing to the whole, so the end also falls inside quotes, between
    // CR and LF and within two-byte characters.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const auto l = ParseTextureList(std::string_view(bytes.data(), n));
        std::string w, h;
        TextureSizeOf(l, "z.bmp", w, h);
        (void)RebuildTextureList(l, {"z.bmp"});
        // A cut can shorten or drop lines but must not create more than were written.
        EXPECT_LE(l.size(), lines.size());
    }
    // The fixed seed gives the same 2000 inputs on each run, so a failure can be repeated.
    std::mt19937 rng(44);
    for (int i = 0; i < 2000; ++i) {
        std::string m = bytes;
        for (int k = 0; k < 4; ++k)
            m[rng() % m.size()] = static_cast<char>(rng());
        // Random bytes have no expected sizes, so nothing is compared here: parsing, lookup,
        // rebuilding and writing only have to finish without throwing or crashing.
        const auto l = ParseTextureList(m);
        std::string w, h;
        TextureSizeOf(l, "案内標識.bmp", w, h);
        (void)TextureListBytes(RebuildTextureList(l, {"a.bmp"}));
    }
}
