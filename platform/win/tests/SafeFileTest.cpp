#include "platform/win/SafeFile.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/tests/TempDirFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kel;
using namespace kel::win;
namespace fs = std::filesystem;

namespace {

class SafeFileTest : public kel::test::TempDirFixture {
protected:
    SafeFileTest() : TempDirFixture("safefile") {}

    std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::set<std::string> Entries() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    }
    static mode_t ModeOf(const std::string& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
};

} // namespace

TEST_F(SafeFileTest, ReplacesTheTargetAndKeepsItsMode) {
    const std::string target = dir_ + "/a.txt";
    Write(target, "old content");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    SaveFileSafely(target, "new");
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Entries(), (std::set<std::string>{"a.txt"}));
}

TEST_F(SafeFileTest, ANewFileGetsTheGivenModeUnderTheUmask) {
    const mode_t old = ::umask(022);
    SaveFileSafely(dir_ + "/open.txt", "x");
    SaveFileSafely(dir_ + "/private.txt", "x", 0600);
    ::umask(old);
    EXPECT_EQ(ModeOf(dir_ + "/open.txt"), 0644u);
    EXPECT_EQ(ModeOf(dir_ + "/private.txt"), 0600u);
}

// The content is never written through a link: a link at the target is
// replaced by the saved file and the file it pointed to stays as it was.
TEST_F(SafeFileTest, NeverWritesThroughALink) {
    const std::string victim = dir_ + "/victim.txt";
    Write(victim, "precious");
    const std::string target = dir_ + "/link.txt";
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);
    SaveFileSafely(target, "saved");
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(Read(target), "saved");
}

// Every failure path leaves the target as it was and no temporary behind.
TEST_F(SafeFileTest, FailuresKeepTheTargetAndRemoveTheTemporary) {
    const std::string target = dir_ + "/t.bin";
    Write(target, "before");
    {
        TSafeFileWriter w(target);
        w.Write("partial", 7);
        EXPECT_TRUE(fs::exists(w.TempName()));
        EXPECT_EQ(w.TempName().rfind(dir_ + "/", 0), 0u); // beside the target
    }                                                     // dropped without Commit
    EXPECT_EQ(Read(target), "before");
    EXPECT_EQ(Entries(), (std::set<std::string>{"t.bin"}));

    // The rename fails: the target is a folder.
    const std::string folder = dir_ + "/sub";
    fs::create_directory(folder);
    fs::create_directory(folder + "/inner");
    EXPECT_THROW(SaveFileSafely(folder, "x"), EWriteError);
    EXPECT_EQ(Entries(), (std::set<std::string>{"t.bin", "sub"}));

    // No temporary can be made: the folder is missing or closed.
    EXPECT_THROW(SaveFileSafely(dir_ + "/missing/f.txt", "x"), EFCreateError);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        EXPECT_THROW(SaveFileSafely(folder + "/f.txt", "x"), EFCreateError);
        ::chmod(folder.c_str(), 0700);
    }
    EXPECT_EQ(Read(target), "before");
}

// What a user reads when a save or an open fails: the file and the reason
// in the system's words (they once came in English from the C library).
TEST_F(SafeFileTest, FailureMessagesNameTheFileAndTheReason) {
    const std::string folder = dir_ + "/sub";
    fs::create_directories(folder + "/inner");
    const auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const EKelError& e) {
            return e.what();
        }
        return "no error";
    };
    const std::string missing = dir_ + "/missing/f.txt";
    const struct {
        std::string Got, Expected;
    } cases[] = {
        {message([&] { SaveFileSafely(missing, "x"); }),
         "ファイル \"" + missing + "\" を作成できません。指定されたパスが見つかりません。"},
        {message([&] { SaveFileSafely(folder, "x"); }),
         "ファイル \"" + folder + "\" に書き込めません。アクセスが拒否されました。"},
        {message([&] { SaveFileSafely(folder + "/", "x"); }),
         "ファイル \"" + folder + "/\" を作成できません。ファイル名がありません。"},
        {CannotOpenFileText("a.dov", ENOSPC),
         "ファイル \"a.dov\" を開けません。ディスクに十分な空き領域がありません。"},
        {CannotReadFileText("a.dov"), "ファイル \"a.dov\" を読み取れません。"},
        {CannotWriteFileText("a.dov", EFBIG),
         "ファイル \"a.dov\" に書き込めません。ファイルのサイズが上限を超えています。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got, c.Expected);
    // A number without words of its own is still named.
    EXPECT_NE(OsErrorText(EPROTO).find(std::to_string(EPROTO)), std::string::npos);
}

// Two writers for the same target use different temporaries; the one that
// commits last wins, and neither sees the other's bytes.
TEST_F(SafeFileTest, TemporariesAreUnique) {
    const std::string target = dir_ + "/u.txt";
    TSafeFileWriter a(target), b(target);
    EXPECT_NE(a.TempName(), b.TempName());
    a.Write("aaaa", 4);
    b.Write("bb", 2);
    a.Commit();
    EXPECT_EQ(Read(target), "aaaa");
    b.Commit();
    EXPECT_EQ(Read(target), "bb");
    EXPECT_EQ(a.Handle(), -1);
    EXPECT_EQ(Entries(), (std::set<std::string>{"u.txt"}));
}

// A save removes the temporaries of its target that a process left when it
// ended in the middle of a save, and nothing else: not a save's temporary
// still being written, nor names of other targets or other shapes.
TEST_F(SafeFileTest, ASaveRemovesTheTemporariesAnEndedSaveLeft) {
    const std::string target = dir_ + "/a.txt";
    Write(target, "before");
    // A process killed while it wrote its temporary.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TSafeFileWriter w(target);
        w.Write("half", 4);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<std::string> left = Entries();
    left.erase("a.txt");
    ASSERT_EQ(left.size(), 1u) << "the killed save's temporary";
    const std::set<std::string> others = {".b.txt.0123456789abcdef.tmp", ".a.txt.0123456789abcdeg.tmp",
                                          ".a.txt.0123456789abcdef.tmp.x", "a.txt.0123456789abcdef.tmp"};
    for (const std::string& n : others)
        Write(dir_ + "/" + n, "theirs");
    {
        TSafeFileWriter live(target);
        const std::string liveName = fs::path(live.TempName()).filename().string();
        SaveFileSafely(target, "after");
        EXPECT_EQ(Read(target), "after");
        std::set<std::string> want = others;
        want.insert("a.txt");
        want.insert(liveName);
        EXPECT_EQ(Entries(), want) << "the live save's temporary stays";
    }
    std::set<std::string> want = others;
    want.insert("a.txt");
    EXPECT_EQ(Entries(), want);
}
