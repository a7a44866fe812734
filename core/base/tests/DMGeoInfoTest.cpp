#include "core/base/DMGeoInfo.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace kel {
namespace {

struct SheetCase {
    const char* text;
    bool ok;
    int32_t lv;
    const char* code;
    bool validAxis;
    int32_t axis;
    double x, y, w, h;
};

// Expected rectangles computed by hand from the frame (north-west corner
// X 300000, Y -160000; 1:50000 sheets 40000 x 30000 m).
const SheetCase kSheets[] = {
    // LD: row L = 11, column D = 3; 5000 cell row 3 column 5; quadrant 2 (north-east).
    {"09LD352.tif", true, 2500, "LD352", true, 9, 300000 - 11 * 30000 - 3 * 3000,
     -160000 + 3 * 40000 + 5 * 4000 + 2000, 2000, 1500},
    {"LD35", true, 5000, "LD35", false, 9, 300000 - 11 * 30000 - 3 * 3000, -160000 + 3 * 40000 + 5 * 4000,
     4000, 3000},
    // 500 sheet: row 1, column 2 inside 5000 cell 34.
    {"09LD3412", true, 500, "LD3412", true, 9, 300000 - 11 * 30000 - 3 * 3000 - 1 * 300,
     -160000 + 3 * 40000 + 4 * 4000 + 2 * 400, 400, 300},
    // No zone: read as the 1250 division, quadrants 1 (north-west) then 2 (north-east).
    {"LD3412", true, 1250, "LD3412", false, 9, 300000 - 11 * 30000 - 3 * 3000,
     -160000 + 3 * 40000 + 4 * 4000 + 1000, 1000, 750},
    // 1000: row 2, column C = 2 of a 5 x 5 division.
    {"map_13ab572c.png", true, 1000, "ab572c", true, 13, 300000 - 0 - 5 * 3000 - 2 * 600,
     -160000 + 1 * 40000 + 7 * 4000 + 2 * 800, 800, 600},
    // 2500 quadrant 4: south-east.
    {"x 07TH994", true, 2500, "TH994", true, 7, 300000 - 19 * 30000 - 9 * 3000 - 1500,
     -160000 + 7 * 40000 + 9 * 4000 + 2000, 2000, 1500},
    {"09ld352", true, 2500, "ld352", true, 9, 300000 - 11 * 30000 - 3 * 3000,
     -160000 + 3 * 40000 + 5 * 4000 + 2000, 2000, 1500}, // letters in either case
    {"XLD35", false, 0, "", false, 0, 0, 0, 0, 0},
    {"LD3", false, 0, "", false, 0, 0, 0, 0, 0},
    {"UA35", false, 0, "", false, 0, 0, 0, 0, 0}, // row letter beyond T
    {"LI35", false, 0, "", false, 0, 0, 0, 0, 0}, // column letter beyond H
    {"", false, 0, "", false, 0, 0, 0, 0, 0},
    {"123LD35", true, 5000, "LD35", false, 9, 300000 - 11 * 30000 - 3 * 3000, -160000 + 3 * 40000 + 5 * 4000,
     4000, 3000}, // three digits are no zone
};

TEST(DMGeoInfoTest, AnalyzeSheetCodes) {
    for (const auto& c : kSheets) {
        TDMGeoInfo g;
        g.Lv = 77; // overwritten or cleared
        g.Analyze(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(g.Succeeded, c.ok);
        EXPECT_EQ(g.Lv, c.lv);
        EXPECT_EQ(g.Text, c.code);
        EXPECT_EQ(g.ValidAxisNo, c.validAxis);
        EXPECT_EQ(g.AxisNo, c.axis);
        EXPECT_DOUBLE_EQ(g.x, c.x);
        EXPECT_DOUBLE_EQ(g.y, c.y);
        EXPECT_DOUBLE_EQ(g.w, c.w);
        EXPECT_DOUBLE_EQ(g.h, c.h);
    }
}

TEST(DMGeoInfoTest, AnalyzeSurvivesMutatedNames) {
    // Truncations and random byte changes of a valid name: a hit always
    // gives a sheet of a known level inside the frame, never a crash.
    const std::string base = "scan_09LD3412_v2.tif";
    std::vector<std::string> inputs;
    for (size_t n = 0; n <= base.size(); ++n)
        inputs.push_back(base.substr(0, n));
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdz_. \x80\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string s = base;
        for (int k = 0; k < 3; ++k)
            s[next() % s.size()] = alphabet[(next() >> 8) % (sizeof alphabet - 1)];
        inputs.push_back(s);
    }
    for (const std::string& s : inputs) {
        TDMGeoInfo g;
        g.Analyze(s);
        if (!g.Succeeded) {
            EXPECT_EQ(g.Lv, 0);
            EXPECT_TRUE(g.Text.empty());
            continue;
        }
        EXPECT_TRUE(g.Lv == 500 || g.Lv == 1000 || g.Lv == 1250 || g.Lv == 2500 || g.Lv == 5000) << s;
        EXPECT_GE(g.AxisNo, 0);
        EXPECT_LE(g.AxisNo, 99);
        EXPECT_LE(g.x, 300000);
        EXPECT_GE(g.x - g.h, -300000 - 1e-6);
        EXPECT_GE(g.y, -160000);
        EXPECT_LE(g.y + g.w, 160000 + 1e-6);
    }
}

TEST(DMGeoInfoTest, Divide) {
    TDMGeoInfo g;
    g.x = 100;
    g.y = 0;
    g.w = 40;
    g.h = 30;
    g.Divide(2, 3, 1, 2);
    EXPECT_EQ(g.w, 20);
    EXPECT_EQ(g.h, 10);
    EXPECT_EQ(g.x, 80);
    EXPECT_EQ(g.y, 20);
}

TEST(DMGeoInfoTest, FloatToPreciseStr) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {12.5, "12.5"},
        {3, "3.0"},
        {0, "0.0"},
        {-0.0, "0.0"},
        {std::numeric_limits<double>::infinity(), "0.0"},
        {-std::numeric_limits<double>::infinity(), "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {-1, "-1.0"},
        {0.1, "0.1"},
        {-39000.5, "-39000.5"},
        {1.0 / 3, "0.33333333333333"},          // 14 decimals
        {-17999.0 / 3, "-5999.66666666667"},    // 11 decimals
        {123456789012345.0, "123456789012345"}, // no decimals left
        {1e-20, "0.0"},
        {-1e-20, "0.0"},
        {0.5, "0.5"},
        {299999.5, "299999.5"},
        // Rounded once at the 14th decimal: the exact value is
        // 1.2345678901234549140..., so the 15th decimal 4 rounds down (a first
        // rounding to 16 digits would make it ...455 and round up).
        {1.2345678901234549, "1.23456789012345"},
        {12345.678901234549, "12345.6789012345"}, // exact ...345489..., 10 decimals
        // 2^-15 = 0.000030517578125 exactly: a true half at the 15th decimal, away from zero.
        {0.000030517578125, "0.00003051757813"},
        {-0.000030517578125, "-0.00003051757813"},
        // 20 integer digits: 16 significant digits, the rest zeros
        // (the Double is 12345678901234567168).
        {12345678901234567890.0, "12345678901234570000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToPreciseStr(c.v), c.text) << c.v;
}

TEST(DMGeoInfoTest, WorldFileOfAScannedSheet) {
    TDMGeoInfo g;
    g.Analyze("LD35");
    ASSERT_TRUE(g.Succeeded);
    std::vector<std::string> lines;
    g.MakeWorldFile(lines, 4000, 3000);
    // 1 m pixels; the upper-left pixel centre half a pixel inside the corner.
    const std::vector<std::string> expect = {"1.0", "0.0", "0.0", "-1.0", "-19999.5", "-39000.5"};
    EXPECT_EQ(lines, expect);
    EXPECT_EQ(g.y + 0.5, -19999.5);
    EXPECT_EQ(g.x - 0.5, -39000.5);

    g.MakeWorldFile(lines, 8000, 6000);
    EXPECT_EQ(lines[0], "0.5");
    EXPECT_EQ(lines[3], "-0.5");
    EXPECT_EQ(lines[4], "-19999.75");
}

TEST(DMGeoInfoTest, ZeroImageSizeIsRefused) {
    TDMGeoInfo g;
    g.Analyze("09LD352");
    std::vector<std::string> lines{"keep"};
    EXPECT_THROW(g.MakeWorldFile(lines, 0, 100), ERangeError);
    EXPECT_THROW(g.MakeWorldFile(lines, 100, 0), ERangeError);
    EXPECT_THROW(g.MakeWorldFile(lines, -5, 100), ERangeError);
    EXPECT_EQ(lines, std::vector<std::string>{"keep"});
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dmgeo";
    std::filesystem::create_directories(dir);
    const auto file = dir / "zero.tfw";
    std::filesystem::remove(file);
    EXPECT_THROW(g.SaveWorldFile(file.string(), 0, 0), ERangeError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DMGeoInfoTest, SaveWorldFileWritesSixLines) {
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "dmgeo";
    std::filesystem::create_directories(dir);
    const auto file = dir / "09LD352.tfw";
    TDMGeoInfo g;
    g.Analyze(file.filename().string());
    g.SaveWorldFile(file.string(), 2000, 1500);
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "1.0\r\n0.0\r\n0.0\r\n-1.0\r\n-17999.5\r\n-39000.5\r\n");
    // No temporary file is left beside it.
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        count += e.path().filename().string().rfind("09LD352.tfw", 0) == 0;
    EXPECT_EQ(count, 1);
    EXPECT_THROW(g.SaveWorldFile((dir / "missing" / "x.tfw").string(), 10, 10), EFCreateError);
}

TEST(DMGeoInfoTest, WorldFileTextDoesNotDependOnLocale) {
    TDMGeoInfo g;
    g.Analyze("09LD352");
    std::vector<std::string> base;
    g.MakeWorldFile(base, 3000, 1000);
    const std::string old = std::setlocale(LC_ALL, nullptr);
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr) << loc << " is not installed";
        std::vector<std::string> lines;
        g.MakeWorldFile(lines, 3000, 1000);
        EXPECT_EQ(lines, base) << loc;
        EXPECT_EQ(FloatToPreciseStr(1234.25), "1234.25") << loc;
    }
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(base[0], "0.66666666666667");
}

} // namespace
} // namespace kel
