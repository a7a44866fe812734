#include "platform/win/OpenFileMark.h"
#include "platform/win/tests/TempDirFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

using namespace kel::win;
namespace fs = std::filesystem;

namespace {

class OpenFileMarkTest : public kel::test::TempDirFixture {
protected:
    OpenFileMarkTest() : TempDirFixture("openmark") {}
    void SetUp() override {
        TempDirFixture::SetUp();
        File = dir_ + "/平面 図.dov";
        std::ofstream(File) << "drawing";
    }
    // A child process that takes the mark and waits until it is killed;
    // its number once it holds the mark.
    pid_t HolderProcess() {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            auto mark = TOpenFileMark::Take(File);
            const char c = mark ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        const bool held = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
        return held ? pid : -1;
    }
    static void Kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    std::string File;
};

} // namespace

// A second window of this process finds the drawing held by this process;
// the mark is a hidden file beside the drawing, gone when it is let go, and
// free for the next one.
TEST_F(OpenFileMarkTest, ASecondWindowOfThisProcessIsTold) {
    std::unique_ptr<TOpenFileMark> first = TOpenFileMark::Take(File);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenFileMarkName(File), dir_ + "/.平面 図.dov.~lock");
    EXPECT_TRUE(fs::exists(OpenFileMarkName(File)));
    std::optional<TMarkHolder> holder;
    EXPECT_EQ(TOpenFileMark::Take(File, &holder), nullptr);
    ASSERT_TRUE(holder.has_value());
    EXPECT_TRUE(holder->ThisProcess());
    ASSERT_TRUE(OpenFileHolder(File).has_value());
    EXPECT_EQ(OpenFileHolder(File)->Pid, long(::getpid()));
    first.reset();
    EXPECT_FALSE(fs::exists(OpenFileMarkName(File)));
    EXPECT_FALSE(OpenFileHolder(File).has_value());
    EXPECT_NE(TOpenFileMark::Take(File), nullptr);
}

// Another process holding the drawing is named; once it died (killed, its
// mark file left behind) the mark is taken over.
TEST_F(OpenFileMarkTest, AnotherProcessIsNamedAndADeadOnesMarkTakenOver) {
    const pid_t other = HolderProcess();
    ASSERT_GT(other, 0);
    std::optional<TMarkHolder> holder;
    EXPECT_EQ(TOpenFileMark::Take(File, &holder), nullptr);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->Pid, long(other));
    EXPECT_FALSE(holder->ThisProcess());
    EXPECT_FALSE(holder->Host.empty());
    Kill(other);
    EXPECT_TRUE(fs::exists(OpenFileMarkName(File))); // left by the dead one
    EXPECT_FALSE(OpenFileHolder(File).has_value());
    std::unique_ptr<TOpenFileMark> mine = TOpenFileMark::Take(File);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(OpenFileHolder(File)->ThisProcess());
}

// Where no mark can be made, none is taken and nobody is named.
TEST_F(OpenFileMarkTest, AClosedFolderGivesNoMark) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into closed folders";
    ::chmod(dir_.c_str(), 0500);
    std::optional<TMarkHolder> holder;
    EXPECT_EQ(TOpenFileMark::Take(File, &holder), nullptr);
    EXPECT_FALSE(holder.has_value());
    ::chmod(dir_.c_str(), 0700);
}
