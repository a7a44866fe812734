#include "viewer/util/HostVersion.h"

#include "platform/sys/KelError.h"
#include "platform/win/tests/VersionFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

TEST(HostVersion, VersionTexts) {
    struct Case {
        uint16_t v[4];
        const char* shortText;
        const char* longText;
        const char* fullText;
        uint32_t versionNo;
        uint32_t packed;
    } cases[] = {
        {{5, 3, 2, 17}, "Ver.5.32", "Version.5.32", "Ver.5.3.2.17", 0x00050003, 5 * 65536 + 3 * 256 + 2},
        {{5, 3, 12, 0}, "Ver.5.3C", "Version.5.3C", "Ver.5.3.12.0", 0x00050003, 5 * 65536 + 3 * 256 + 12},
        {{5, 3, 10, 0}, "Ver.5.3A", "Version.5.3A", "Ver.5.3.10.0", 0x00050003, 5 * 65536 + 3 * 256 + 10},
        {{5, 3, 90, 4}, "Ver.5.4α", "Version.5.4α(4)", "Ver.5.3.90.4", 0x00050004, 5 * 65536 + 4 * 256},
        {{5, 9, 99, 1}, "Ver.6.0β", "Version.6.0β(1)", "Ver.5.9.99.1", 0x00060000, 6 * 65536},
        {{1, 0, 0, 0}, "Ver.1.00", "Version.1.00", "Ver.1.0.0.0", 0x00010000, 65536},
    };
    for (const auto& c : cases) {
        TModuleVersion v = MakeModuleVersion(c.v[0], c.v[1], c.v[2], c.v[3]);
        EXPECT_EQ(v.ShortText, c.shortText);
        EXPECT_EQ(v.LongText, c.longText);
        EXPECT_EQ(v.FullText, c.fullText);
        EXPECT_EQ(v.VersionNo, c.versionNo) << c.shortText;
        EXPECT_EQ(v.PackedVersion, c.packed) << c.shortText;
    }
    EXPECT_EQ(ReleaseMark(9), "9");
    EXPECT_EQ(ReleaseMark(35), "Z");
}

TEST(HostVersion, ProductCodesComeFromTheProgramName) {
    EXPECT_EQ(ProductCodeOf("/opt/suite/TeskRW.EXE"), 214);
    EXPECT_EQ(ProductCodeOf("C:\\Suite\\teskrw_pv.exe"), 214);
    EXPECT_EQ(ProductCodeOf("/usr/bin/teskrw"), 214);
    EXPECT_EQ(ProductCodeOf("/usr/bin/vistrel"), -1);
    EXPECT_EQ(ProductCodeOf(""), -1);
    SetHostNameOverride("/x/TESKRW.EXE");
    EXPECT_EQ(HostExeName(), "/x/TESKRW.EXE");
    EXPECT_EQ(GetHostProductCode(), 214);
    SetHostNameOverride("");
    EXPECT_EQ(GetHostProductCode(), -1);
}

namespace {

class VersionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/ver-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz)
            tz_ = tz;
    }
    void TearDown() override {
        if (hadTz_)
            ::setenv("TZ", tz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        SetHostNameOverride("");
        fs::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::string dir_, tz_;
    bool hadTz_ = false;
};

} // namespace

TEST_F(VersionFileTest, TextsComeFromTheFilesFixedVersion) {
    testfix::VersionSpec fields;
    fields.file = {5, 3, 90, 4};
    const std::string exe = Write("Road.exe", testfix::MakePe(testfix::MakeVersionBlock(fields), 0));
    EXPECT_EQ(VersionText(exe), "Ver.5.4α");
    SetHostNameOverride(exe);
    EXPECT_EQ(VersionText(), "Ver.5.4α");
    InitVersionInfo();
    EXPECT_EQ(ModuleVersion().LongText, "Version.5.4α(4)");
    // A file without version information clears the values.
    const std::string plain = Write("plain.bin", std::vector<uint8_t>(200, 1));
    EXPECT_EQ(VersionText(plain), "");
    InitVersionInfo(plain);
    EXPECT_EQ(ModuleVersion(), TModuleVersion{});
}

TEST_F(VersionFileTest, BuildTimeIsTheLinkTimeInStandardLocalTime) {
    // 2021-01-01 00:00:00 UTC is 1609459200 s, day 44197 since 1899-12-30.
    const std::string exe = Write("Road.exe", testfix::MakePe({}, 1609459200u));
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    EXPECT_NEAR(FileBuildTime(exe), 44197.0 + 9.0 / 24.0, 1e-9);
    // Daylight saving is not applied: a zone with summer time still uses its standard bias.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    EXPECT_NEAR(UTCToLocal(44400.5), 44400.5 + 1.0 / 24.0, 1e-9);
}

TEST_F(VersionFileTest, ShortOrMissingFilesRaise) {
    EXPECT_THROW(FileBuildTime(dir_ + "/none.exe"), EFOpenError);
    const std::string shortFile = Write("short.exe", {'M', 'Z', 0, 0});
    EXPECT_THROW(FileBuildTime(shortFile), EReadError);
    // A PE header offset beyond the end.
    std::vector<uint8_t> dos(64, 0);
    dos[0] = 'M';
    dos[1] = 'Z';
    dos[60] = 0xFF;
    dos[61] = 0xFF;
    EXPECT_THROW(FileBuildTime(Write("cut.exe", dos)), EReadError);
}

TEST_F(VersionFileTest, AnElfProgramUsesItsWriteTime) {
    std::vector<uint8_t> elf(64, 0);
    elf[0] = 0x7F;
    elf[1] = 'E';
    const std::string p = Write("prog", elf);
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    struct timespec ts[2] = {{0, UTIME_OMIT}, {1609459200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), ts, 0), 0);
    EXPECT_NEAR(FileBuildTime(p), 44197.0, 1e-9);
}
