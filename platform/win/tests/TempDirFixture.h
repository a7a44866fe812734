#pragma once
// Test fixture shared by the tests of the temporary-folder helpers: TMPDIR
// points at a fresh folder under the test output folder during each test and
// is restored afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace kel::test {

class TempDirFixture : public ::testing::Test {
protected:
    // The folder's name starts with prefix, which tells whose it was.
    explicit TempDirFixture(const char* prefix) : prefix_(prefix) {}

    void SetUp() override {
        std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
        std::string tmpl = std::string(KEL_TEST_OUTPUT_DIR) + "/" + prefix_ + "-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const char* old = std::getenv("TMPDIR");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        ::setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("TMPDIR", old_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        if (dir_.empty())
            return;
        // A test may have closed the folder to its owner.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;

private:
    std::string prefix_, old_;
    bool hadOld_ = false;
};

} // namespace kel::test
