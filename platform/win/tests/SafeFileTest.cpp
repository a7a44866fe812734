#include "platform/win/SafeFile.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/tests/FileLimitChild.h"
#include "platform/win/tests/TempDirFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <csignal>
#include <sys/resource.h>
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

namespace {

// The save in a child process whose files may grow to limit bytes
// (RunWithFileLimit): 0 saved, 1 failed with the file's name and the
// reason (in *message), 2 another failure, 128 + the signal that ended it.
int SaveInChild(const std::string& target, const std::string& bytes, rlim_t limit, bool killed,
                std::string* message = nullptr) {
    return kel::testing::RunWithFileLimit(
        limit, killed,
        [&](int fd) {
            try {
                SaveFileSafely(target, bytes);
            } catch (const EKelError& e) {
                const std::string m = e.what();
                (void)!::write(fd, m.data(), m.size());
                return 1;
            } catch (...) {
                return 2;
            }
            return 0;
        },
        message);
}

} // namespace

// A save killed at its start, in its middle and at its last byte leaves the
// earlier file byte for byte, and its temporary, which the next save of the
// file removes; a full disk fails the save with the file and the reason and
// leaves nothing of the save behind.
TEST_F(SafeFileTest, KilledAndFullSavesKeepTheFileAndTheNextSaveCleansUp) {
    const std::string target = dir_ + "/図面.dov";
    const std::string before(5000, 'o'), after(20000, 'n');
    for (const rlim_t at : {rlim_t(0), rlim_t(1), rlim_t(10000), rlim_t(19999)}) {
        Write(target, before);
        EXPECT_EQ(SaveInChild(target, after, at, true), 128 + SIGXFSZ) << at;
        EXPECT_EQ(Read(target), before) << at;
        EXPECT_EQ(Entries().size(), 2u) << at; // the killed save's temporary
        SaveFileSafely(target, after);
        EXPECT_EQ(Read(target), after) << at;
        EXPECT_EQ(Entries(), (std::set<std::string>{"図面.dov"})) << at;
    }
    Write(target, before);
    std::string message;
    EXPECT_EQ(SaveInChild(target, after, 10000, false, &message), 1);
    EXPECT_EQ(message, CannotWriteFileText(target, EFBIG));
    EXPECT_NE(message.find("上限を超えて"), std::string::npos) << message;
    EXPECT_EQ(Read(target), before);
    EXPECT_EQ(Entries(), (std::set<std::string>{"図面.dov"}));
}

// A temporary another writer still holds is left alone by a save of the
// same file; names that only look alike, and other files' temporaries,
// are never touched.
TEST_F(SafeFileTest, TheCleanUpSparesLiveWritersAndOtherFiles) {
    const std::string target = dir_ + "/a.dxf";
    TSafeFileWriter live(target);
    live.Write("live", 4);
    const std::string other = dir_ + "/.b.dxf.0123456789abcdef.tmp", alike = dir_ + "/.a.dxf.0123.tmp",
                      user = dir_ + "/.a.dxf.0123456789ABCDEF.tmp";
    for (const std::string& f : {other, alike, user})
        Write(f, "keep");
    SaveFileSafely(target, "second");
    EXPECT_EQ(Read(target), "second");
    EXPECT_TRUE(fs::exists(live.TempName()));
    for (const std::string& f : {other, alike, user})
        EXPECT_EQ(Read(f), "keep") << f;
    live.Commit();
    EXPECT_EQ(Read(target), "live");
}

// A writer that writes the temporary by its name, replacing the file, is
// committed with what it wrote.
TEST_F(SafeFileTest, AWriterByNameIsCommitted) {
    const std::string target = dir_ + "/n.xml";
    Write(target, "old");
    ::chmod(target.c_str(), 0640);
    TSafeFileWriter w(target);
    const std::string other = dir_ + "/other";
    Write(other, "written by name");
    ASSERT_EQ(::rename(other.c_str(), w.TempName().c_str()), 0);
    w.Commit();
    EXPECT_EQ(Read(target), "written by name");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Entries(), (std::set<std::string>{"n.xml"}));
}
