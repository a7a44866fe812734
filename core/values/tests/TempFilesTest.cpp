/*
 * Exercises the helpers that create, name and remove temporary files, and those that look up how a
 * file's name is spelled on disk. The tests work on the real file system inside the fixture
 * directory dir_, under which the temp folder is expected. They call a helper and then ask the
 * file system which files exist, so a returned name is checked together with its effect on disk.
 */
#include "core/values/TempFiles.h"

#include "platform/win/FileSystem.h"
#include "platform/win/tests/TempDirFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

class ViewerFilesTest : public kel::test::TempDirFixture {
protected:
    ViewerFilesTest() : TempDirFixture("vf") {}
};

} // namespace

TEST_F(ViewerFilesTest, TheTempFolderIsKelTempUnderTmpdir) {
    // The trailing slash belongs to the result: the folder is later compared with ExtractFilePath
    // of a full name.
    EXPECT_EQ(GetAppTempFolder(), dir_ + "/Kel_TEMP/");
}

TEST_F(ViewerFilesTest, MakeTempFileNameCreatesTheFileItReturns) {
    const std::string plain = MakeTempFileName();
    EXPECT_TRUE(win::FileExists(plain));
    EXPECT_EQ(win::ExtractFileExt(plain), ".TMP");
    const std::string dov = MakeTempFileName(".dov");
    EXPECT_EQ(win::ExtractFileExt(dov), ".dov");
    EXPECT_EQ(win::ExtractFileName(dov).substr(0, 3), "Kel");
    EXPECT_TRUE(win::FileExists(dov));
    // Asking for an extension of one's own leaves two files with the same stem, the .dov and a
    // .TMP. DeleteFileAndTmp has to remove both.
    EXPECT_TRUE(win::FileExists(win::ChangeFileExt(dov, ".TMP")));
    EXPECT_EQ(fs::file_size(dov), 0u);
    DeleteFileAndTmp(dov);
    EXPECT_FALSE(win::FileExists(dov));
    EXPECT_FALSE(win::FileExists(win::ChangeFileExt(dov, ".TMP")));
}

TEST_F(ViewerFilesTest, AnExtensionWithDelimitersStaysInTheFolder) {
    const std::string name = MakeTempFileName("/../../x");
    EXPECT_EQ(win::ExtractFilePath(name), GetAppTempFolder());
    EXPECT_TRUE(win::FileExists(name));
    const std::string file = win::ExtractFileName(name);
    // The eight characters of "/../../x" end up as "_.._.._x": slashes turn into underscores and
    // dots stay, so the name cannot climb out of the folder.
    EXPECT_EQ(file.substr(file.size() - 8), "_.._.._x");
    EXPECT_FALSE(fs::exists(dir_ + "/x"));
    EXPECT_FALSE(fs::exists(fs::path(dir_).parent_path() / "x"));
}

TEST_F(ViewerFilesTest, DeleteFileAndTmpDoesNothingWhenTheFileIsAbsent) {
    ASSERT_TRUE(win::CreateFileExclusive(dir_ + "/a.Tmp"));
    // The companion goes only together with its main file. It is matched here as .Tmp, while the
    // test above has .TMP.
    DeleteFileAndTmp(dir_ + "/a.dat");
    EXPECT_TRUE(win::FileExists(dir_ + "/a.Tmp"));
    ASSERT_TRUE(win::CreateFileExclusive(dir_ + "/a.dat"));
    DeleteFileAndTmp(dir_ + "/a.dat");
    EXPECT_FALSE(win::FileExists(dir_ + "/a.Tmp"));
}

TEST_F(ViewerFilesTest, OnDiskSpelling) {
    ASSERT_TRUE(win::CreateFileExclusive(dir_ + "/Route.FIX"));
    // The lookup ignores case and returns the spelling on disk. A name without a match comes back
    // as it was given, like other.fix below.
    EXPECT_EQ(FileNameOnDisk(dir_ + "/route.fix"), "Route.FIX");
    EXPECT_EQ(FileNameOnDisk(dir_ + "/Route.FIX"), "Route.FIX");
    EXPECT_EQ(FileNameOnDisk(dir_ + "/other.fix"), "other.fix");
    EXPECT_EQ(FileTitle(dir_ + "/route.fix", true), "Route");
    EXPECT_EQ(FileTitle(dir_ + "/route.fix", false), "route");
    // Two spellings: none is preferred.
    ASSERT_TRUE(win::CreateFileExclusive(dir_ + "/ROUTE.fix"));
    EXPECT_EQ(FileNameOnDisk(dir_ + "/route.fix"), "route.fix");
}
