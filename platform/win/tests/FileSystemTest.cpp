#include "platform/win/FileSystem.h"
#include "platform/win/tests/TempDirFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace kel::win;
namespace fs = std::filesystem;

namespace {

// Points TMPDIR at a fresh folder for the test and restores it afterwards.
class TempDirTest : public kel::test::TempDirFixture {
protected:
    TempDirTest() : TempDirFixture("fs") {}
};

mode_t ModeOf(const std::string& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST_F(TempDirTest, AppTempFolderIsPrivateAndUnderTmpdir) {
    EXPECT_EQ(TempFolder(), dir_ + "/");
    std::string f = AppTempFolder();
    EXPECT_EQ(f, dir_ + "/Kel_TEMP/");
    EXPECT_EQ(ModeOf(dir_ + "/Kel_TEMP"), 0700u);
}

TEST_F(TempDirTest, AWidelyOpenTempFolderIsMadePrivate) {
    ASSERT_EQ(::mkdir((dir_ + "/Kel_TEMP").c_str(), 0777), 0);
    ::chmod((dir_ + "/Kel_TEMP").c_str(), 0777);
    EXPECT_EQ(AppTempFolder(), dir_ + "/Kel_TEMP/");
    EXPECT_EQ(ModeOf(dir_ + "/Kel_TEMP"), 0700u);
}

TEST_F(TempDirTest, ALinkInPlaceOfTheTempFolderIsNotFollowed) {
    fs::create_directories(dir_ + "/elsewhere");
    fs::create_directory_symlink(dir_ + "/elsewhere", dir_ + "/Kel_TEMP");
    std::string f = AppTempFolder();
    EXPECT_NE(f, dir_ + "/Kel_TEMP/");
    EXPECT_EQ(f.rfind(dir_ + "/Kel_TEMP-", 0), 0u) << f;
}

TEST_F(TempDirTest, AnUncreatableTempFolderFallsBackToTmpdir) {
    // Files occupy both names the folder could take.
    ASSERT_TRUE(CreateFileExclusive(dir_ + "/Kel_TEMP"));
    ASSERT_TRUE(CreateFileExclusive(dir_ + "/Kel_TEMP-" + std::to_string(::geteuid())));
    EXPECT_EQ(AppTempFolder(), dir_ + "/");
}

TEST_F(TempDirTest, UniqueFilesAreCreatedExclusivelyWithUnpredictableNames) {
    std::string folder = AppTempFolder();
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        auto n = CreateUniqueFile(folder, "Kelvin", ".TMP");
        ASSERT_TRUE(n);
        EXPECT_TRUE(FileExists(*n));
        EXPECT_EQ(ExtractFilePath(*n), folder);
        std::string name = ExtractFileName(*n);
        EXPECT_EQ(name.substr(0, 3), "Kel");
        EXPECT_EQ(name.size(), 3u + 8u + 4u);
        EXPECT_EQ(ModeOf(*n), 0600u);
        names.insert(*n);
    }
    EXPECT_EQ(names.size(), 200u);
    // An existing name is never opened again.
    EXPECT_FALSE(CreateFileExclusive(*names.begin()));
    // A dangling link is not followed.
    fs::create_symlink(dir_ + "/target", folder + "link");
    EXPECT_FALSE(CreateFileExclusive(folder + "link"));
    EXPECT_FALSE(fs::exists(dir_ + "/target"));
}

TEST_F(TempDirTest, APrefixOrExtensionNeverLeadsOutOfTheFolder) {
    const std::string folder = AppTempFolder();
    struct Case {
        const char* prefix;
        const char* extension;
        const char* lead; // the name's expected first characters
        const char* tail; // and its expected end
    } cases[] = {
        {"../", ".TMP", ".._", ".TMP"},
        {"a/b", ".TMP", "a_b", ".TMP"},
        {"Kel", "/../../x", "Kel", "_.._.._x"},
        {"\\..", ".\\y", "_..", "._y"},
        // Three characters, not three bytes: a UTF-8 sequence stays whole.
        {"ab道x", ".TMP", "ab道", ".TMP"},
        {"道路計画", ".TMP", "道路計", ".TMP"},
    };
    for (const auto& c : cases) {
        auto n = CreateUniqueFile(folder, c.prefix, c.extension);
        ASSERT_TRUE(n) << c.prefix;
        EXPECT_EQ(ExtractFilePath(*n), folder) << *n;
        EXPECT_TRUE(FileExists(*n)) << *n;
        const std::string name = n->substr(folder.size());
        const std::string lead = c.lead, tail = c.tail;
        EXPECT_EQ(name.size(), lead.size() + 8 + tail.size()) << name;
        EXPECT_EQ(name.substr(0, lead.size()), lead) << name;
        EXPECT_EQ(name.substr(name.size() - tail.size()), tail) << name;
    }
    // Nothing appeared beside the folder or above it.
    std::vector<std::string> outside;
    for (auto& e : fs::directory_iterator(dir_))
        outside.push_back(e.path().filename());
    EXPECT_EQ(outside, (std::vector<std::string>{"Kel_TEMP"}));
}

TEST_F(TempDirTest, AMissingTemporaryFolderIsCreatedWithItsParents) {
    const std::string deep = dir_ + "/a/b";
    ::setenv("TMPDIR", deep.c_str(), 1);
    EXPECT_EQ(AppTempFolder(), deep + "/Kel_TEMP/");
    EXPECT_TRUE(DirectoryExists(deep + "/Kel_TEMP"));
    EXPECT_EQ(ModeOf(deep + "/Kel_TEMP"), 0700u);
}

TEST_F(TempDirTest, NamesAreFoundWithoutCase) {
    CreateFileExclusive(dir_ + "/Data.TMP");
    CreateFileExclusive(dir_ + "/data.tmp");
    CreateFileExclusive(dir_ + "/data.tmpx");
    auto found = FindNamesNoCase(dir_, "DATA.Tmp");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Data.TMP", "data.tmp"}));
    EXPECT_TRUE(FindNamesNoCase(dir_ + "/missing", "x").empty());
}

TEST_F(TempDirTest, FileTimesRoundTrip) {
    std::string f = dir_ + "/t";
    ASSERT_TRUE(CreateFileExclusive(f));
    const std::int64_t t = 1700000000LL * 1000000000 + 123456789;
    ASSERT_TRUE(SetFileWriteTimeNs(f, t));
    EXPECT_EQ(FileWriteTimeNs(f), t);
    EXPECT_FALSE(FileWriteTimeNs(dir_ + "/none"));
    EXPECT_EQ(FileSizeOf(f), 0u);
}

TEST(FileSystemPaths, NamePartsTakeBothSeparators) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* changed;
    } cases[] = {
        {"C:\\Apps\\Road.exe", "C:\\Apps\\", "Road.exe", ".exe", "C:\\Apps\\Road.dov"},
        {"/a/b.c/d", "/a/b.c/", "d", "", "/a/b.c/d.dov"},
        {"x.tar.gz", "", "x.tar.gz", ".gz", "x.tar.dov"},
        {"/a/", "/a/", "", "", "/a/.dov"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".dov"), c.changed) << c.path;
    }
    EXPECT_EQ(IncludeTrailingDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingDelimiter("/a/"), "/a/");
    EXPECT_EQ(IncludeTrailingDelimiter(""), "");
}

TEST(FileSystemModules, TheTestProgramIsTheMainProgram) {
    std::string exe = ExecutablePath();
    EXPECT_EQ(ExtractFileName(exe), "kel_platform_win_tests");
    static int local = 0;
    EXPECT_TRUE(IsAddressInMainProgram(&local));
    EXPECT_EQ(ModulePathOf(&local), exe);
    // printf lives in the C library, not in the program.
    EXPECT_FALSE(IsAddressInMainProgram(reinterpret_cast<const void*>(&::getpid)));
    EXPECT_NE(ModulePathOf(reinterpret_cast<const void*>(&::getpid)).find("libc"), std::string::npos);
}

TEST(FileSystemData, AppDataFolderFollowsXdg) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    std::string d = std::string(KEL_TEST_OUTPUT_DIR) + "/xdgdata";
    ::setenv("XDG_DATA_HOME", d.c_str(), 1);
    EXPECT_EQ(AppDataFolder(), d + "/kel/");
    EXPECT_TRUE(DirectoryExists(d + "/kel"));
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(d);
}
