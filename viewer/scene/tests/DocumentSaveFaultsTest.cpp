// The viewer's two saves of a document, its settings file (上書き保存) and
// its scene file (model output), under the faults a user meets: a full disk
// (a file-size limit), a folder or a file that cannot be written, a folder
// or a link where the file was, and the process killed at the start, in the
// middle and at the end of the write. Each save runs in a child process
// that the fault is set up for. After each: the earlier file as it was or
// the new one whole, the message naming the file and the system's reason,
// and, after the next save, no file of ours left in the folder.
#include "viewer/scene/TeskAPE.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

// One of the document's files: its earlier bytes, the save of the new
// state and the bytes that save writes.
struct TDocFile {
    const char* Name;
    std::string Earlier, New;
    std::function<void(const std::string&)> Save;
};

// What the fault does to the save.
enum class TOutcome { Fails, Killed, Saves };

struct TFault {
    const char* Name;
    TOutcome Outcome;
    const char* Reason; // in the failure message
    // Set up before the save (the folder, the target), in the parent.
    std::function<void(const fs::path&, const fs::path&)> Before;
    // The child's limits before it saves (the new file's size given).
    std::function<void(std::size_t)> InChild;
    // Back to a folder a save can write, in the parent.
    std::function<void(const fs::path&, const fs::path&)> After;
};

void LimitFileSize(rlim_t bytes) {
    const rlimit r{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// The superuser writes everywhere: the read-only cases save as nobody.
void AsOrdinaryUser() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        ::_exit(3);
}

class DocumentSaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kel_docsave_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Root = tmpl;
        ::chmod(Root.c_str(), 0755);
    }
    void TearDown() override {
        for (const auto& e : fs::recursive_directory_iterator(Root))
            ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
        fs::remove_all(Root);
    }
    // Runs Save in a child after InChild; the failure message, "" for a
    // save that succeeded, or nullopt when the child was killed.
    std::optional<std::string> SaveInChild(const TDocFile& f, const TFault& fault,
                                           const std::string& target) {
        int fds[2];
        if (::pipe(fds) != 0)
            return "no pipe";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            fault.InChild(f.New.size());
            std::string message;
            try {
                f.Save(target);
            } catch (const std::exception& e) {
                message = e.what();
                if (message.empty())
                    message = "?";
            }
            if (!message.empty() && ::write(fds[1], message.data(), message.size()) < 0)
                ::_exit(4);
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string message;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            message.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status))
            return std::nullopt;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return message;
    }
    fs::path Root;
};

TEST_F(DocumentSaveFaults, TheEarlierFileStaysOrTheNewOneIsWhole) {
    // The settings: one viewpoint before, three hundred after.
    TTeskAPE settings;
    settings.VPList().emplace_back("視点1", TViewPoint{1, 2, 3, 0, 0, 0});
    TMemoryStream m;
    settings.SaveToStream(m);
    const std::string settingsEarlier(m.Bytes().begin(), m.Bytes().end());
    for (int i = 0; i < 300; ++i)
        settings.VPList().emplace_back("視点" + std::to_string(i + 2), TViewPoint{double(i), 2, 3, 0, 0, 0});
    TMemoryStream n;
    settings.SaveToStream(n);
    // The scene: an empty one before, the sample road after.
    TTeskAPE scene;
    TMemoryStream e;
    scene.Road3DSaveToStream(e);
    scene.Road3DLoadFromFile(KEL_SAMPLE_SCENE_FILE);
    TMemoryStream s;
    scene.Road3DSaveToStream(s);
    const auto bytes = [](TMemoryStream& x) {
        return std::string(x.Bytes().begin(), x.Bytes().begin() + static_cast<std::ptrdiff_t>(x.Size()));
    };
    const TDocFile files[] = {
        {"走行データ.APE", settingsEarlier, bytes(n), [&](const std::string& f) { settings.SaveToFile(f); }},
        {"シーン.orv3d", bytes(e), bytes(s), [&](const std::string& f) { scene.Road3DSaveToFile(f); }},
    };
    const auto none = [](const fs::path&, const fs::path&) {};
    const auto asIs = [](std::size_t) {};
    const TFault faults[] = {
        {"a full disk", TOutcome::Fails, "に書き込めません。ファイルのサイズが上限を超えています。", none,
         [](std::size_t size) {
             std::signal(SIGXFSZ, SIG_IGN);
             LimitFileSize(size / 2);
         },
         none},
        {"a read-only folder", TOutcome::Fails, "アクセスが拒否されました。",
         [](const fs::path& dir, const fs::path&) { ::chmod(dir.c_str(), 0555); },
         [](std::size_t) { AsOrdinaryUser(); },
         [](const fs::path& dir, const fs::path&) { ::chmod(dir.c_str(), 0755); }},
        {"a read-only file", TOutcome::Fails, "に書き込めません。アクセスが拒否されました。",
         [](const fs::path&, const fs::path& t) { ::chmod(t.c_str(), 0444); }, asIs,
         [](const fs::path&, const fs::path& t) { ::chmod(t.c_str(), 0644); }},
        {"a folder where the file was", TOutcome::Fails, "に書き込めません。アクセスが拒否されました。",
         [](const fs::path&, const fs::path& t) {
             fs::remove(t);
             fs::create_directory(t);
             Write(t / "inner", "kept");
         },
         asIs, nullptr},
        {"a link where the file was", TOutcome::Saves, "",
         [this](const fs::path&, const fs::path& t) {
             fs::create_directories(Root / "elsewhere");
             fs::rename(t, Root / "elsewhere" / "linked");
             fs::create_symlink(Root / "elsewhere" / "linked", t);
         },
         asIs, nullptr},
        {"killed at the start of the write", TOutcome::Killed, "", none,
         [](std::size_t) { LimitFileSize(0); }, none},
        {"killed in the middle of the write", TOutcome::Killed, "", none,
         [](std::size_t size) { LimitFileSize(size / 2); }, none},
        {"killed at the end of the write", TOutcome::Killed, "", none,
         [](std::size_t size) { LimitFileSize(size - 1); }, none},
    };
    for (const TDocFile& f : files) {
        ASSERT_NE(f.Earlier, f.New) << f.Name;
        for (const TFault& fault : faults) {
            SCOPED_TRACE(std::string(f.Name) + ", " + fault.Name);
            const fs::path dir = Root / "project";
            fs::remove_all(Root / "elsewhere");
            fs::remove_all(dir);
            fs::create_directories(dir);
            ::chmod(dir.c_str(), 0755);
            const fs::path target = dir / f.Name;
            Write(target, f.Earlier);
            fault.Before(dir, target);
            const std::optional<std::string> message = SaveInChild(f, fault, target.string());
            switch (fault.Outcome) {
            case TOutcome::Killed:
                EXPECT_FALSE(message) << "the child was to be killed";
                EXPECT_EQ(Read(target), f.Earlier);
                break;
            case TOutcome::Fails:
                ASSERT_TRUE(message);
                EXPECT_NE(message->find(target.string()), std::string::npos) << *message;
                EXPECT_NE(message->find(fault.Reason), std::string::npos) << *message;
                if (fs::is_directory(target)) {
                    EXPECT_EQ(Read(target / "inner"), "kept");
                } else {
                    EXPECT_EQ(Read(target), f.Earlier);
                }
                break;
            case TOutcome::Saves:
                ASSERT_TRUE(message);
                EXPECT_EQ(*message, "");
                EXPECT_FALSE(fs::is_symlink(target)) << "the link is replaced, never written through";
                EXPECT_EQ(Read(target), f.New);
                EXPECT_EQ(Read(Root / "elsewhere" / "linked"), f.Earlier);
                break;
            }
            // The next save, where it can write, leaves the file alone in
            // its folder.
            if (fault.After) {
                fault.After(dir, target);
            } else {
                fs::remove_all(target);
                Write(target, f.Earlier);
            }
            f.Save(target.string());
            EXPECT_EQ(Read(target), f.New);
            EXPECT_EQ(Entries(dir), std::set<std::string>{f.Name});
        }
    }
}

} // namespace
} // namespace kel
