#include "core/base/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/reg-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        store_ = std::make_unique<win::SettingsStore>(dir_ + "/settings.txt");
    }
    void TearDown() override {
        store_.reset();
        fs::remove_all(dir_);
    }
    std::string dir_;
    std::unique_ptr<win::SettingsStore> store_;
};

} // namespace

TEST_F(RegistryTest, TypedValuesSurviveClosingAndReopening) {
    {
        TRegistry r(store_.get());
        ASSERT_TRUE(r.OpenKey("\\Software\\Kel\\VISTREL\\Form", true));
        r.WriteString("Caption", "道路");
        r.WriteInteger("Left", -12);
        r.WriteBool("Max", true);
        r.WriteFloat("Ratio", 0.1);
        r.WriteBinaryData("Blob", {1, 2, 3});
        r.CloseKey();
    }
    win::SettingsStore fresh(dir_ + "/settings.txt");
    TRegistry r(&fresh);
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Kel\\vistrel\\form"));
    EXPECT_EQ(r.ReadString("caption"), "道路");
    EXPECT_EQ(r.ReadInteger("LEFT"), -12);
    EXPECT_TRUE(r.ReadBool("Max"));
    EXPECT_EQ(r.ReadFloat("Ratio"), 0.1);
    EXPECT_EQ(r.ReadBinaryData("Blob"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(r.GetDataType("Left"), TRegDataType::rdInteger);
    EXPECT_EQ(r.GetDataType("Caption"), TRegDataType::rdString);
    EXPECT_EQ(r.GetDataType("Ratio"), TRegDataType::rdBinary);
    EXPECT_EQ(r.GetDataSize("Ratio"), 8);
    EXPECT_EQ(r.GetDataType("None"), TRegDataType::rdUnknown);
    // A read-only key refuses writes.
    EXPECT_THROW(r.WriteInteger("Left", 1), ERegistryException);
}

TEST_F(RegistryTest, MissingAndMistypedValues) {
    TRegistry r(store_.get());
    ASSERT_TRUE(r.OpenKey("Software\\Kel\\X", true));
    EXPECT_EQ(r.ReadString("Absent"), "");
    EXPECT_THROW(r.ReadInteger("Absent"), ERegistryException);
    EXPECT_THROW(r.ReadFloat("Absent"), ERegistryException);
    r.WriteString("Text", "12");
    EXPECT_THROW(r.ReadInteger("Text"), ERegistryException);
    r.WriteInteger("Number", 5);
    EXPECT_THROW(r.ReadString("Number"), ERegistryException);
    // Double written as binary of 8 bytes reads as a float.
    double d = 2.5;
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &d, 8);
    r.WriteBinaryData("Bin", bytes);
    EXPECT_EQ(r.ReadFloat("Bin"), 2.5);
}

TEST_F(RegistryTest, KeysOpenRelativeToTheCurrentKey) {
    TRegistry r(store_.get());
    EXPECT_FALSE(r.OpenKey("Software\\Kel\\A", false));
    ASSERT_TRUE(r.OpenKey("Software\\Kel", true));
    ASSERT_TRUE(r.OpenKey("A\\B", true));
    EXPECT_EQ(r.CurrentPath(), "Software\\Kel\\A\\B");
    ASSERT_TRUE(r.OpenKey("\\Software\\Kel", false));
    EXPECT_TRUE(r.HasSubKeys());
    EXPECT_EQ(r.GetKeyNames(), std::vector<std::string>{"A"});
    EXPECT_TRUE(r.DeleteKey("A"));
    EXPECT_FALSE(r.KeyExists("A\\B"));
    // The two roots are separate.
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(r.KeyExists("\\Software\\Kel"));
}

TEST_F(RegistryTest, IniFileViewsSectionsAsSubkeys) {
    {
        TRegistryIniFile ini("Software\\Kel\\ROAD.EXE", store_.get());
        ini.WriteString("SYSCONFIG", "MstPath", "../Masters");
        ini.WriteInteger("Tesk4", "Count", 3);
        ini.WriteBool("Tesk4", "On", true);
        ini.WriteFloat("Tesk4", "Pitch", 20.5);
    }
    win::SettingsStore fresh(dir_ + "/settings.txt");
    TRegistryIniFile ini("Software\\Kel\\road.exe", &fresh);
    EXPECT_EQ(ini.ReadString("sysconfig", "mstpath", "x"), "../Masters");
    EXPECT_EQ(ini.ReadString("SYSCONFIG", "none", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Tesk4", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("Tesk4", "Count", ""), "3");
    EXPECT_TRUE(ini.ReadBool("Tesk4", "On", false));
    EXPECT_EQ(ini.ReadFloat("Tesk4", "Pitch", 0), 20.5);
    // Numbers kept as text read as numbers; text that is no number gives the default.
    ini.WriteString("S", "N", " 42 ");
    ini.WriteString("S", "F", "1.25");
    ini.WriteString("S", "Bad", "4x");
    EXPECT_EQ(ini.ReadInteger("S", "N", -1), 42);
    EXPECT_EQ(ini.ReadFloat("S", "F", -1), 1.25);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", -1), -1);
    auto sections = ini.ReadSections();
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, (std::vector<std::string>{"S", "SYSCONFIG", "Tesk4"}));
    ini.EraseSection("s");
    EXPECT_FALSE(ini.SectionExists("S"));
    ini.DeleteKey("Tesk4", "COUNT");
    EXPECT_FALSE(ini.ValueExists("Tesk4", "Count"));
}
