// The DIB section: layout, clearing and hit tests, rectangle copies with
// overlap, and its BMP files (refusals keep the section).
#include "engine/raster/DibSection.h"
#include "engine/raster/KelDib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace kel {
namespace {

std::string Temp(const std::string& n) {
    return (std::filesystem::temp_directory_path() / ("kel_dibsec_" + std::to_string(::getpid()) + n))
        .string();
}

TEST(DibSection, LayoutOfAThreeByTwoSection) {
    TKelDIBSection s;
    EXPECT_FALSE(s.ExistDIB());
    ASSERT_TRUE(s.CreateDIB(3, 2));
    EXPECT_EQ(s.Pitch(), -12);
    EXPECT_EQ(s.ImageSize(), 24u);
    EXPECT_EQ(s.ImageTop(), s.Addr() + 12);
    EXPECT_FALSE(s.CreateDIB(0, 5));
    EXPECT_FALSE(s.ExistDIB());
    EXPECT_FALSE(s.CreateDIB(40000, 1));
}

TEST(DibSection, HitCheck) {
    TKelDIBSection s;
    ASSERT_TRUE(s.CreateDIB(5, 3));
    s.Clear(0xFF);
    EXPECT_FALSE(s.HitCheck());
    s.Addr()[7] = 0; // one byte of one pixel
    EXPECT_TRUE(s.HitCheck());
    s.Clear(0);
    EXPECT_TRUE(s.HitCheck());
}

TEST(DibSection, CopyRectKeepsOverlappingRows) {
    TKelDIBSection s;
    ASSERT_TRUE(s.CreateDIB(2, 4)); // rows of 8 bytes
    for (int r = 0; r < 4; ++r)
        std::memset(s.Addr() + 8 * r, 10 + r, 6);
    // Rows 0..2 onto rows 1..3 of the same section.
    s.CopyRect({0, 1, 2, 4}, s, {0, 0, 2, 3});
    EXPECT_EQ(s.Addr()[0], 10);
    EXPECT_EQ(s.Addr()[8], 10);
    EXPECT_EQ(s.Addr()[16], 11);
    EXPECT_EQ(s.Addr()[24], 12);
    // And back up: rows 1..3 onto 0..2.
    s.CopyRect({0, 0, 2, 3}, s, {0, 1, 2, 4});
    EXPECT_EQ(s.Addr()[0], 10);
    EXPECT_EQ(s.Addr()[8], 11);
    EXPECT_EQ(s.Addr()[16], 12);
    // Between sections, one column, cut to the smaller one.
    TKelDIBSection d;
    ASSERT_TRUE(d.CreateDIB(1, 1));
    d.CopyRect({0, 0, 5, 5}, s, {1, 2, 6, 7});
    EXPECT_EQ(d.Addr()[0], 12);
}

TEST(DibSection, BmpFiles) {
    TKelDIBSection s;
    ASSERT_TRUE(s.CreateDIB(3, 2));
    for (uint32_t i = 0; i < s.ImageSize(); ++i)
        s.Addr()[i] = uint8_t(i * 7);
    const std::string path = Temp("a.bmp");
    ASSERT_TRUE(s.SaveToFile(path));
    TKelDIBSection t;
    ASSERT_TRUE(t.LoadFromFile(path));
    ASSERT_EQ(t.ImageSize(), 24u);
    EXPECT_EQ(std::memcmp(t.Addr(), s.Addr(), 24), 0);
    // Refusals keep the section, with the warning.
    std::vector<std::string> warnings;
    TKelDIBSection::SetWarningHandler([&](const std::string& w) { warnings.push_back(w); });
    TKelDib eight;
    CreateDIB(eight, 2, 2, 8);
    const std::vector<uint8_t> b = SaveDibToBytes(eight);
    TMemoryStream(b).SaveToFile(path);
    EXPECT_FALSE(t.LoadFromFile(path));
    EXPECT_EQ(t.Width(), 3);
    TMemoryStream(std::vector<uint8_t>{'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).SaveToFile(path);
    EXPECT_FALSE(t.LoadFromFile(path));
    // A size that cannot be made: nothing is written anywhere.
    TKelDib wide;
    CreateDIB(wide, 1, 1, 24);
    std::vector<uint8_t> w = SaveDibToBytes(wide);
    const int32_t huge = 50000;
    std::memcpy(&w[18], &huge, 4);
    TMemoryStream(w).SaveToFile(path);
    EXPECT_FALSE(t.LoadFromFile(path));
    EXPECT_EQ(t.Width(), 3);
    TKelDIBSection none;
    EXPECT_FALSE(none.SaveToFile(path));
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "24bpp以外のBMPファイルは読み込めません");
    EXPECT_EQ(warnings[1], "BMPファイルではありません");
    EXPECT_EQ(warnings[2], "DIBを保持していません");
    TKelDIBSection::SetWarningHandler(nullptr);
    EXPECT_EQ(t.BeginPaintDIB(), nullptr) << "no image factory in this test";
    std::filesystem::remove(path);
}

} // namespace
} // namespace kel
