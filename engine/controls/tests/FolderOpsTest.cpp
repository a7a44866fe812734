#include "engine/controls/FolderOps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace kel;

namespace {
struct FolderFixture : ::testing::Test {
    fs::path root;
    std::string oldData;
    bool hadData = false;
    void SetUp() override {
        root = fs::path(KEL_TEST_OUTPUT_DIR) /
               (std::string("folders-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "work");
        if (const char* d = std::getenv("XDG_DATA_HOME")) {
            hadData = true;
            oldData = d;
        }
        setenv("XDG_DATA_HOME", fs::absolute(root / "data").c_str(), 1);
    }
    void TearDown() override {
        if (hadData)
            setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::string Work() { return (root / "work").string(); }
};
} // namespace

TEST(FolderNames, ForbiddenCharactersAndFilters) {
    for (const char* bad :
         {"a:b", "a/b", "a\\b", "a*", "q?", "\"x\"", "<", ">", "|", "a,b", "a;b", ".", "..", "a\nb"})
        EXPECT_TRUE(HasForbiddenFolderChar(bad)) << bad;
    for (const char* good : {"図面", "a.b", "..x", "space name"})
        EXPECT_FALSE(HasForbiddenFolderChar(good)) << good;
    EXPECT_TRUE(PassesExtFilter("a.DWG", {"dwg", "dxf"}));
    EXPECT_TRUE(PassesExtFilter("b.dxf", {"dwg", "dxf"}));
    EXPECT_FALSE(PassesExtFilter("c.txt", {"dwg", "dxf"}));
    EXPECT_FALSE(PassesExtFilter("dwg", {"dwg"}));
    EXPECT_FALSE(PassesExtFilter("dir.dwg/file", {"dwg"}));
    EXPECT_TRUE(PassesExtFilter("c.txt", {}));
}

TEST_F(FolderFixture, MakeAndRename) {
    std::string p;
    EXPECT_EQ(MakeFolder(Work(), "", p), TFolderResult::Empty);
    EXPECT_EQ(MakeFolder(Work(), "a:b", p), TFolderResult::Forbidden);
    EXPECT_EQ(MakeFolder(Work(), "新規", p), TFolderResult::Ok);
    EXPECT_TRUE(fs::is_directory(fs::u8path(p)));
    EXPECT_EQ(MakeFolder(Work(), "新規", p), TFolderResult::Exists);
    std::string q;
    EXPECT_EQ(RenameFolder(p, "新規", q), TFolderResult::Unchanged);
    fs::create_directories(root / "work" / "Case");
    EXPECT_EQ(RenameFolder(Work() + "/Case", "CASE", q), TFolderResult::Unchanged);
    EXPECT_EQ(RenameFolder(p, "x|y", q), TFolderResult::Forbidden);
    EXPECT_EQ(RenameFolder(p, "Case", q), TFolderResult::Failed); // never replaces an existing folder
    EXPECT_EQ(RenameFolder(p, "改名", q), TFolderResult::Ok);
    EXPECT_TRUE(fs::is_directory(fs::u8path(q)));
    EXPECT_FALSE(fs::exists(fs::u8path(p)));
}

TEST_F(FolderFixture, DeleteMovesToTheTrashWithInfo) {
    fs::create_directories(root / "work" / "old" / "inner");
    std::ofstream(root / "work" / "old" / "inner" / "f.txt") << "keep me";
    std::string trashed;
    ASSERT_TRUE(MoveToTrash(Work() + "/old", &trashed));
    EXPECT_FALSE(fs::exists(root / "work" / "old"));
    EXPECT_TRUE(fs::exists(fs::path(trashed) / "inner" / "f.txt"));
    fs::path info = fs::path(HomeTrashFolder()) / "info" / "old.trashinfo";
    std::ifstream in(info);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().rfind("[Trash Info]\nPath=/", 0), 0u);
    EXPECT_NE(ss.str().find("/work/old\nDeletionDate="), std::string::npos);
    // A second folder of the same name gets a new trash name.
    fs::create_directories(root / "work" / "old");
    std::string second;
    ASSERT_TRUE(MoveToTrash(Work() + "/old", &second));
    EXPECT_NE(second, trashed);
    EXPECT_FALSE(MoveToTrash(Work() + "/missing"));
    EXPECT_FALSE(MoveToTrash("/"));
}

TEST_F(FolderFixture, OrdinaryFolders) {
    EXPECT_TRUE(IsOrdinaryFolder(Work()));
    EXPECT_FALSE(IsOrdinaryFolder("/"));
    EXPECT_FALSE(IsOrdinaryFolder(Work() + "/missing"));
    fs::create_directories(HomeTrashFolder() + "/files/x");
    EXPECT_FALSE(IsOrdinaryFolder(HomeTrashFolder() + "/files/x"));
}
