#include "engine/controls/VersionInfo.h"

#include "platform/sys/KelError.h"
#include "platform/win/tests/VersionFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <dlfcn.h>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

TEST(VersionStrToInt, Table) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1.2.3.4", 0x01020304u},
        {"2.10", 0x020A0000u},
        {"300.1", 0x2C010000u},
        {"5.5.0.0", 0x05050000u},
        {"1.3.1.0", 0x01030100u},
        {"1.2.3.4.5", 0x01020304u},
        {"7", 0x07000000u},
        {"", 0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"256.0", 0u},
        {"-1", 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionStrToInt(c.text), c.value) << c.text;
    // Versions compare in order as integers.
    EXPECT_LT(VersionStrToInt("1.3.0.9"), VersionStrToInt("1.3.1.0"));
    EXPECT_LT(VersionStrToInt("5.4.99.0"), VersionStrToInt("5.5.0.0"));
}

TEST(VersionStrToInt, SixtyFourBitParts) {
    EXPECT_EQ(VersionStrToInt64("1.2.3.4"), (1ull << 48) | (2ull << 32) | (3ull << 16) | 4ull);
    EXPECT_EQ(VersionStrToInt64("300.1"), (300ull << 48) | (1ull << 32));
    EXPECT_EQ(VersionStrToInt64("65537.0.0.70000"), (1ull << 48) | (70000ull & 0xFFFF));
}

TEST(VersionStrToInt, PartsThatAreNotNumbersRaise) {
    for (const char* bad : {"1.x", "a", "1..2", "1.2.", " 1", "1.2b", "99999999999"}) {
        EXPECT_THROW(VersionStrToInt(bad), EConvertError) << bad;
        EXPECT_THROW(VersionStrToInt64(bad), EConvertError) << bad;
    }
    // Text after the fourth part is not read.
    EXPECT_EQ(VersionStrToInt("1.2.3.4.x"), 0x01020304u);
}

namespace {

class VersionInfoFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/vi-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::string dir_;
};

} // namespace

TEST_F(VersionInfoFileTest, TextsComeFromTheOwnTableAndVersionsFromTheFixedPart) {
    testfix::VersionSpec s;
    s.file = {3, 1, 0, 25};
    s.product = {3, 1, 2, 0};
    s.tables = {{u"041103a4",
                 {{u"CompanyName", u"  ケル株式会社  "},
                  {u"FileDescription", u"道路ビューア"},
                  {u"FileVersion", u"9.9.9.9"},
                  {u"ProductVersion", u" 3.1 "},
                  {u"InternalName", u"vistrel"},
                  {u"LegalCopyright", u"(C) Kel"},
                  {u"OriginalFilename", u"vistrel.exe"},
                  {u"ProductName", u"Vistrel"}}}};
    const std::string f = Write("v.exe", testfix::MakePe(testfix::MakeVersionBlock(s), 0));
    TVersionInfo vi(f);
    ASSERT_TRUE(vi.ExistVersionInfo());
    EXPECT_EQ(vi.ModuleName(), f);
    EXPECT_EQ(vi.LangKey(), "041103A4");
    EXPECT_EQ(vi.EnglishKey(), "040903A4");
    EXPECT_EQ(vi.CompanyName(), "ケル株式会社");
    EXPECT_EQ(vi.FileDescription(), "道路ビューア");
    EXPECT_EQ(vi.FileVersion(), "3.1.0.25");
    EXPECT_EQ(vi.LangFileVersion(), "9.9.9.9");
    EXPECT_EQ(vi.ProductVersion(), "3.1.2.0");
    EXPECT_EQ(vi.LangProductVersion(), "3.1");
    EXPECT_EQ(vi.InternalName(), "vistrel");
    EXPECT_EQ(vi.LegalCopyright(), "(C) Kel");
    EXPECT_EQ(vi.OriginalFilename(), "vistrel.exe");
    EXPECT_EQ(vi.ProductName(), "Vistrel");
    EXPECT_EQ(vi.GetQueryValue("Comments"), "");
}

TEST_F(VersionInfoFileTest, AnEnglishOnlyTableStillGivesItsTexts) {
    testfix::VersionSpec s;
    s.translations = {{0x0411, 0x04B0}};
    s.tables = {{u"040904B0", {{u"CompanyName", u"Kel"}, {u"ProductName", u"Sorvan"}}}};
    TVersionInfo vi(Write("e.exe", testfix::MakePe(testfix::MakeVersionBlock(s), 0)));
    ASSERT_TRUE(vi.ExistVersionInfo());
    EXPECT_EQ(vi.CompanyName(), "Kel");
    EXPECT_EQ(vi.GetQueryValue("ProductName"), "Sorvan");
}

TEST_F(VersionInfoFileTest, WithoutResourceOrTranslationNothingIsRead) {
    testfix::VersionSpec s;
    s.withTranslation = false;
    s.tables = {{u"041103a4", {{u"CompanyName", u"Kel"}}}};
    TVersionInfo noTr(Write("n.exe", testfix::MakePe(testfix::MakeVersionBlock(s), 0)));
    EXPECT_FALSE(noTr.ExistVersionInfo());
    EXPECT_EQ(noTr.CompanyName(), "");
    EXPECT_EQ(noTr.FileVersion(), "");
    EXPECT_EQ(noTr.GetQueryValue("CompanyName"), "");
    TVersionInfo none(dir_ + "/missing.exe");
    EXPECT_FALSE(none.ExistVersionInfo());
    TVersionInfo self;
    EXPECT_FALSE(self.ExistVersionInfo());
    TVersionInfo nullHandle(TModuleHandle{nullptr});
    EXPECT_FALSE(nullHandle.ExistVersionInfo());
    void* main = ::dlopen(nullptr, RTLD_LAZY);
    TVersionInfo fromHandle(TModuleHandle{main});
    EXPECT_FALSE(fromHandle.ExistVersionInfo());
    ::dlclose(main);
}

TEST_F(VersionInfoFileTest, AnElfFileWithAVersionSectionIsRead) {
    testfix::VersionSpec s;
    s.file = {1, 3, 1, 0};
    s.tables = {{u"041103a4", {{u"ProductName", u"Drafton"}}}};
    TVersionInfo vi(Write("libx.so", testfix::MakeElf(testfix::MakeVersionBlock(s))));
    ASSERT_TRUE(vi.ExistVersionInfo());
    EXPECT_EQ(vi.FileVersion(), "1.3.1.0");
    EXPECT_GE(VersionStrToInt(vi.FileVersion()), VersionStrToInt("1.3.1.0"));
    EXPECT_EQ(vi.ProductName(), "Drafton");
}
