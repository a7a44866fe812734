/*
 * Exercises the path helpers against the real file system: naming, creating and deleting temporary
 * files, comparing extensions, expanding names and choosing the name behind the settings key. The
 * fixture tests run with TMPDIR on a fresh folder, and the calls under test add what they create
 * to a list that outlives a single test, so the fixture clears it on both sides. The plain tests
 * work on strings or on the running program, except the CAD host test, which builds and removes a
 * folder of its own.
 */
#include "core/base/AppPaths.h"

#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/tests/TempDirFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// TMPDIR points at a fresh folder during each test.
class TempFilesTest : public kel::test::TempDirFixture {
protected:
    TempFilesTest() : TempDirFixture("paths") {}
    void SetUp() override {
        TempDirFixture::SetUp();
        // The list of registered files belongs to the process, not to the fixture, so entries left
        // by earlier code would otherwise show up in the checks on RegisteredTempFiles.
        DeleteRegisteredTempFiles();
    }
    void TearDown() override {
        // Runs before the base class tears down, while the test's own folder is still in force;
        // afterwards the list holds no path of this test.
        DeleteRegisteredTempFiles();
        TempDirFixture::TearDown();
    }
};

} // namespace

TEST_F(TempFilesTest, TheTempFolderIsPrivateAndKeepsItsCase) {
    EXPECT_EQ(GetTempDir(), dir_ + "/");
    EXPECT_EQ(GetAppTempDir(), dir_ + "/Kel_TEMP/");
    struct stat st {};
    // GetAppTempDir has to create the folder, not just name it, or stat fails here.
    ASSERT_EQ(::stat((dir_ + "/Kel_TEMP").c_str(), &st), 0);
    // The mask drops the file type bits. Exactly 0700 means that group and others have no access
    // at all.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempFilesTest, AnExtensionGivesACreatedFileAndItsTmpTwin) {
    std::string name = GetTempFileNameExt(".dov");
    EXPECT_EQ(win::ExtractFileExt(name), ".dov");
    EXPECT_EQ(win::ExtractFilePath(name), GetAppTempDir());
    EXPECT_EQ(win::ExtractFileName(name).substr(0, 3), "Kel");
    // The returned name is a file this call made, and so is its twin.
    EXPECT_TRUE(win::FileExists(name));
    // Only the extension changes, so both files share one stem: a name ending in .dov has its twin
    // at the same path ending in .TMP.
    std::string twin = win::ChangeFileExt(name, ".TMP");
    EXPECT_TRUE(win::FileExists(twin));
    auto listed = RegisteredTempFiles();
    // The twin must be in the list itself, because the later cleanup works from that list.
    EXPECT_NE(std::find(listed.begin(), listed.end(), twin), listed.end());
    // Unload deletes what was registered.
    DeleteRegisteredTempFiles();
    EXPECT_FALSE(win::FileExists(twin));
    EXPECT_FALSE(win::FileExists(name));
    EXPECT_TRUE(RegisteredTempFiles().empty());
}

TEST_F(TempFilesTest, PrefixAndDefaultNames) {
    // An empty prefix falls back to "Kel", while a longer one is cut to three characters, so
    // "Xyzzy" gives "Xyz".
    std::string a = GetTempFileNameEx("", "");
    std::string b = GetTempFileNameEx("Xyzzy", "");
    std::string c = GetTempFileNameDef();
    EXPECT_EQ(win::ExtractFileName(a).substr(0, 3), "Kel");
    EXPECT_EQ(win::ExtractFileName(b).substr(0, 3), "Xyz");
    EXPECT_EQ(win::ExtractFileExt(c), ".TMP");
    EXPECT_NE(a, c);
    for (auto& n : {a, b, c})
        EXPECT_TRUE(win::FileExists(n));
}

TEST_F(TempFilesTest, PrefixAndExtensionStayInsideTheTempFolder) {
    const std::string folder = GetAppTempDir();
    // Separators in either argument become underscores before the name is joined to the folder.
    // "../" turns into ".._", and the 12 characters of "/../../x.dov" turn into "_.._.._x.dov", so
    // no ".." is left as a path step of its own.
    const std::string name = GetTempFileNameEx("../", "/../../x.dov");
    EXPECT_EQ(win::ExtractFilePath(name), folder);
    EXPECT_TRUE(win::FileExists(name));
    const std::string file = win::ExtractFileName(name);
    EXPECT_EQ(file.substr(0, 3), ".._");
    EXPECT_EQ(file.substr(file.size() - 12), "_.._.._x.dov");
    // Nothing was made beside the folder.
    std::vector<std::string> outside;
    for (auto& e : fs::directory_iterator(dir_))
        outside.push_back(e.path().filename());
    EXPECT_EQ(outside, (std::vector<std::string>{"Kel_TEMP"}));
}

TEST_F(TempFilesTest, DeleteTempFileRemovesTheTwinInAnyCase) {
    std::string name = GetTempFileNameExt(".dov");
    std::string twin = win::ChangeFileExt(name, ".TMP");
    ASSERT_TRUE(win::FileExists(twin));
    DeleteTempFile(name);
    EXPECT_FALSE(win::FileExists(name));
    EXPECT_FALSE(win::FileExists(twin));
    // A twin spelt ".Tmp", and a file of another stem that stays.
    std::string f = dir_ + "/Data.dat";
    ASSERT_TRUE(win::CreateFileExclusive(f));
    // These two names differ only in case, so the test needs a file system that keeps them apart.
    // The extension is matched without case but the stem exactly: "Data.Tmp" goes with "Data.dat",
    // "data.tmp" does not.
    ASSERT_TRUE(win::CreateFileExclusive(dir_ + "/Data.Tmp"));
    ASSERT_TRUE(win::CreateFileExclusive(dir_ + "/data.tmp"));
    DeleteTempFile(f);
    EXPECT_FALSE(win::FileExists(f));
    EXPECT_FALSE(win::FileExists(dir_ + "/Data.Tmp"));
    EXPECT_TRUE(win::FileExists(dir_ + "/data.tmp"));
}

TEST_F(TempFilesTest, NoUsableFolderRaisesInsteadOfReturningAName) {
    // A file where TMPDIR's folder should be: nothing can be created below it.
    std::string blocked = dir_ + "/file";
    ASSERT_TRUE(win::CreateFileExclusive(blocked));
    ::setenv("TMPDIR", blocked.c_str(), 1);
    // TMPDIR changed after SetUp, so the folder has to be looked up at the time of the call. The
    // failure must surface as an exception, since a returned name promises an existing file.
    EXPECT_THROW(GetTempFileNameDef(), EInOutError);
}

TEST_F(TempFilesTest, DeleteListedFilesGoesFromLastToFirstAndEmptiesTheList) {
    // Going from last to first, the missing entry comes between the two real ones. That "a" is
    // gone as well shows that a failed deletion does not end the walk.
    std::vector<std::string> files = {dir_ + "/a", dir_ + "/missing", dir_ + "/b"};
    ASSERT_TRUE(win::CreateFileExclusive(files[0]));
    ASSERT_TRUE(win::CreateFileExclusive(files[2]));
    DeleteListedFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(win::FileExists(dir_ + "/a"));
    EXPECT_FALSE(win::FileExists(dir_ + "/b"));
}

TEST(AppPaths, FileExtensionsCompareWithoutCase) {
    EXPECT_EQ(CompareFileExt("A.CHM", ".chm"), 0);
    EXPECT_TRUE(SameFileExt("/x/y.Dov", ".DOV"));
    // The whole extension has to match; ".do" being a prefix of ".dov" is not enough.
    EXPECT_FALSE(SameFileExt("y.dov", ".do"));
    EXPECT_LT(CompareFileExt("y.a", ".b"), 0);
    EXPECT_FALSE(SameFileExt("noext", ".x"));
}

TEST(AppPaths, InvalidFileNameCharactersBecomeUnderscores) {
    EXPECT_EQ(ReplaceInvalidFileNameChars("a:b?c"), "a_b_c");
    // Nine invalid characters give nine underscores: the replacement is one for one, so the length
    // stays the same.
    EXPECT_EQ(ReplaceInvalidFileNameChars("\\/:*?\"<>|"), "_________");
    EXPECT_EQ(ReplaceInvalidFileNameChars("道路 計画.txt"), "道路 計画.txt");
}

TEST(AppPaths, ExpandFileNameInResolvesAgainstTheFolder) {
    // Kept for the last check: expansion must work on the text alone and not change the process's
    // current folder to get its answer.
    const auto cwd = fs::current_path();
    EXPECT_EQ(ExpandFileNameIn("/srv/work/", ""), "");
    // A backslash counts as a separator, and ".." climbs from the given folder: /srv/work/.. is
    // /srv, then Masters is added.
    EXPECT_EQ(ExpandFileNameIn("/srv/work/", "..\\Masters"), "/srv/Masters");
    EXPECT_EQ(ExpandFileNameIn("/srv/work", "./a/../b.txt"), "/srv/work/b.txt");
    EXPECT_EQ(ExpandFileNameIn("/srv/work", "/abs/x"), "/abs/x");
    EXPECT_EQ(ExpandFileNameIn("/srv/work", "sub/"), "/srv/work/sub/");
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST(AppPaths, SettingsKeyNamesTheHostProgramWithoutChangingItsCase) {
    const std::string exe = dwaGetExeName();
    // glibc's record of the program's name, independent of /proc.
    const std::string shortName = program_invocation_short_name;
    EXPECT_EQ(win::ExtractFileName(exe), shortName);
    EXPECT_EQ(GetAppRegKeyPath(), "Software\\Kel\\" + shortName);
    EXPECT_FALSE(IsHostCadProgram());
    // The engine here is linked into the test program itself.
    EXPECT_EQ(dwaGetModuleName(), exe);
    EXPECT_EQ(dwaGetModulePath(), win::ExtractFilePath(exe));
}

TEST(AppPaths, InsideACadHostTheRailwayProgramBesideTheLibraryNamesTheSettings) {
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    // mkdtemp overwrites the six X characters in place, which is why the template is a writable
    // string and tmpl holds the real folder name afterwards.
    std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/suite-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::string suite = tmpl + "/";
    const std::string lib = suite + "libdrafton.so";
    // One row per situation. A program that is no CAD host keeps its own name; for a host the
    // folder of the module decides. A null module stands for lib, and a .krx module names itself
    // unless ignorePlugIn is set, which leads back to TeskRW.EXE.
    struct Case {
        const char* exe;
        const char* variantOnDisk; // the variant's file as installed, or none
        bool ignorePlugIn;
        const char* module;
        std::string expected;
    } cases[] = {
        {"/apps/Road", nullptr, false, nullptr, "/apps/Road"},
        {"/cad/acad.exe", nullptr, false, nullptr, suite + "TeskRW.EXE"},
        {"/cad/ACAD.EXE", "TeskRW_PV.EXE", false, nullptr, suite + "TeskRW_PV.EXE"},
        {"/cad/revit.EXE", "TeskRW_PV.EXE", false, nullptr, suite + "TeskRW_PV.EXE"},
        // The variant's name is told without case, as the program's own is.
        {"/cad/ACAD.EXE", "teskrw_pv.exe", false, nullptr, suite + "teskrw_pv.exe"},
        {"/cad/ACAD.EXE", nullptr, false, "Tool.KRX", suite + "Tool.KRX"},
        {"/cad/ACAD.EXE", nullptr, true, "Tool.krx", suite + "TeskRW.EXE"},
    };
    for (const auto& c : cases) {
        // Both spellings are removed before each row, or the variant placed for one row would
        // still be found in the next and change its result.
        for (const char* n : {"TeskRW_PV.EXE", "teskrw_pv.exe"})
            fs::remove(suite + n);
        if (c.variantOnDisk)
            win::CreateFileExclusive(suite + c.variantOnDisk);
        const std::string module = c.module ? suite + c.module : lib;
        EXPECT_EQ(AppFileNameFor(c.exe, module, c.ignorePlugIn, kRailwayProgramName), c.expected) << c.exe;
    }
    fs::remove_all(tmpl);
}

TEST(AppPaths, SpecialFolders) {
    const char* home = std::getenv("HOME");
    // HOME may be unset in a bare environment, so this check applies only when there is a value to
    // compare with.
    if (home && *home) {
        EXPECT_EQ(dwaGetSpecialFolder(0x05), win::IncludeTrailingDelimiter(home));
    }
    EXPECT_EQ(dwaGetSpecialFolder(0x7F), "");
    EXPECT_TRUE(dwaDirExists("/"));
    EXPECT_FALSE(dwaDirExists("/no/such/folder"));
    EXPECT_EQ(GetAssocExecutable(".txt", "open"), "");
}
