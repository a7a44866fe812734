// What the window asks and tells a height-editing host, on the real form:
// the open query before a file opens (a refusal opens nothing), the file
// shown after an open, opening in a new window through the host, the host
// keeping its last drawing window (a close empties it instead), the about
// box, and two-point height lines for hosts older than version 1.6 on a page
// switch and after a merge.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/dov/DovFile.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/ui/EditCommandsUi.h"
#include "engine/editwin/ui/FileCommands.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QAction>

#include <fstream>
#include <map>
#include <unistd.h>

namespace kel::formtest {
// HostLuxFixture.cpp: a surface file with one height line of n points, and
// the point counts of a surface's height lines.
void WriteLuxWithLine(const std::string& path, int points);
std::vector<int> HeightLinePoints(TLuxFile* lux);
} // namespace kel::formtest

using namespace kel;
using namespace kel::formtest;

namespace {

class RecordingHost : public ILuInterface {
public:
    uint32_t Version = 0x01060000;
    bool Mode = true;
    int32_t Open = 1;
    std::map<std::string, TOpenQueryCode> Answers;
    std::vector<std::string> Asked, Opened, NewWindows;
    std::vector<void*> AboutOwners;
    TBrelOpenedFile GetFileOpen() override {
        return [this](void*, const AnsiString& file) { Opened.push_back(FromAnsi(file)); };
    }
    TBrelOpenQuery GetOpenQuery() override {
        return [this](void*, const AnsiString& file, TOpenQueryCode& code) {
            Asked.push_back(FromAnsi(file));
            auto it = Answers.find(FromAnsi(file));
            if (it != Answers.end())
                code = it->second;
        };
    }
    void LuAbout(void* senderWnd) override { AboutOwners.push_back(senderWnd); }
    int32_t OpenFileCount() override { return Open; }
    void OpenDovFiles(const std::vector<std::string>& files) override {
        NewWindows.insert(NewWindows.end(), files.begin(), files.end());
    }
    bool GetLuMode() override { return Mode; }
    uint32_t GetLuVersion() override { return Version; }
};

// Pages a, b and c, each with a surface of one four-point height line
// beside it; the window shows a.
class HostCallsTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("editwin_hostcalls_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        for (const char* n : {"a", "b", "c"}) {
            const std::string f = (Dir / (std::string(n) + ".dov")).string();
            ASSERT_TRUE(brelMemToFile(f.c_str(), p_));
            WriteLuxWithLine(win::ChangeFileExt(f, ".lux"), 4);
            Files.push_back(f);
        }
        TBrelStyle s;
        s.set(size_t(csDebug));
        Form->SetStyle(s);
        Host = std::make_shared<RecordingHost>();
        Form->Model().SetLuInterface(Host);
        ASSERT_TRUE(Form->Model().OpenDov(Files[0], 0));
        Host->Asked.clear();
        Host->Opened.clear();
    }
    void TearDown() override {
        Form->Model().SetLuInterface(nullptr);
        FormFixture::TearDown();
        std::filesystem::remove_all(Dir);
    }
    std::filesystem::path Dir;
    std::vector<std::string> Files;
    std::shared_ptr<RecordingHost> Host;
};

} // namespace

// The host is asked before every open: a refusal of its own (1) or "open
// elsewhere" (2) opens nothing; "ok" (0) and 3 open, and the host hears of
// the file shown. In a new window the host opens the file itself.
TEST_F(HostCallsTest, OpenQueryOpenedFileAndNewWindow) {
    TEditWindow& m = Form->Model();
    Host->Answers = {{Files[1], ocRefused}, {Files[2], ocOpened}};
    EXPECT_FALSE(m.OpenDov(Files[1], 0));
    EXPECT_FALSE(m.OpenDov(Files[2], 0));
    EXPECT_EQ(FromAnsi(m.CurFileName()), Files[0]) << "the shown page stays";
    EXPECT_TRUE(Host->Opened.empty());
    Host->Answers = {{Files[1], ocCancelRst}};
    EXPECT_TRUE(m.OpenDov(Files[1], 0));
    EXPECT_TRUE(m.OpenDov(Files[2], 0));
    EXPECT_EQ(Host->Asked, (std::vector<std::string>{Files[1], Files[2], Files[1], Files[2]}));
    EXPECT_EQ(Host->Opened, (std::vector<std::string>{Files[1], Files[2]}));

    EXPECT_TRUE(m.OpenDov(Files[0], 0, true));
    EXPECT_EQ(Host->NewWindows, std::vector<std::string>{Files[0]});
    EXPECT_EQ(FromAnsi(m.CurFileName()), Files[2]) << "this window keeps its page";
    EXPECT_EQ(Host->Opened.size(), 2u);
    Host->Answers = {{Files[1], ocOpened}};
    EXPECT_FALSE(m.OpenDov(Files[1], 0, true));
    EXPECT_EQ(Host->NewWindows.size(), 1u);
    m.SetLuInterface(nullptr);
    EXPECT_FALSE(m.OpenDov(Files[1], 0, true)) << "without a host no new window";
    EXPECT_TRUE(m.OpenDov(Files[1], 0)) << "without a host nothing is asked";
}

// The host's last drawing window: a user's close empties it and tells the
// host no file is shown. The window closes when the host has other drawing
// windows, is not in height-editing mode (without the debug style) or
// closes it itself.
TEST_F(HostCallsTest, HostKeepsItsLastDrawingWindow) {
    Host->Open = 1;
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Model().ListNN(), 0);
    EXPECT_EQ(Host->Opened, std::vector<std::string>{""});

    struct Case {
        bool Debug, Mode;
        int32_t Open;
        bool HostCloses, Closes;
    } cases[] = {
        {true, true, 2, false, true},
        {false, false, 1, false, true},
        {false, true, 1, false, false},
        {true, true, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Open);
        TBrelStyle s;
        if (c.Debug)
            s.set(size_t(csDebug));
        Form->SetStyle(s);
        Host->Mode = c.Mode;
        Host->Open = c.Open;
        ASSERT_TRUE(Form->Model().OpenDov(Files[1], 0));
        Form->show();
        const bool closed =
            c.HostCloses ? Form->Model().Dispatch(EWM_CLOSE, 0, 0) == 0 && !Form->isVisible() : Form->close();
        EXPECT_EQ(closed, c.Closes);
        EXPECT_EQ(Form->Model().ListNN(), c.Closes ? 1 : 0);
    }
}

// The about item shows the host's about box with the window as owner;
// without a host it does nothing.
TEST_F(HostCallsTest, AboutBoxIsTheHosts) {
    QAction* about = Form->Item("itmAbout");
    ASSERT_NE(about, nullptr);
    about->setEnabled(true);
    about->trigger();
    EXPECT_EQ(Host->AboutOwners, std::vector<void*>{reinterpret_cast<void*>(Form->Handle())});
    Form->Model().SetLuInterface(nullptr);
    about->trigger();
    EXPECT_EQ(Host->AboutOwners.size(), 1u);
}

// Hosts before version 1.6 read two-point height lines: a page switch and a
// merge cut the surface's lines so; newer hosts and no host keep them.
TEST_F(HostCallsTest, OldHostsGetTwoPointHeightLines) {
    TEditWindow& m = Form->Model();
    EXPECT_EQ(HeightLinePoints(m.GetLux()), std::vector<int>{4});
    Host->Version = 0x01050300;
    ASSERT_TRUE(m.OpenDov(Files[1], 0));
    EXPECT_EQ(HeightLinePoints(m.GetLux()), std::vector<int>{2});

    // The merge adds c's line, cut as well; the page's own was cut on load.
    FileCommandHooks().ChooseMergeFiles = [this](TKelAD00Form&) {
        return std::vector<std::string>{Files[2]};
    };
    InstallCommandMessageBoxes();
    auto savedAsk = EditDialogServices().Ask;
    EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
    EXPECT_TRUE(MergeCommand(*Form));
    EXPECT_EQ(HeightLinePoints(m.GetLux()), (std::vector<int>{2, 2}));

    Host->Version = 0x01060000;
    ASSERT_TRUE(m.OpenDov(Files[1], 0));
    EXPECT_TRUE(MergeCommand(*Form));
    EXPECT_EQ(HeightLinePoints(m.GetLux()), (std::vector<int>{4, 4}));
    m.SetLuInterface(nullptr);
    ASSERT_TRUE(m.OpenDov(Files[1], 0));
    EXPECT_EQ(HeightLinePoints(m.GetLux()), std::vector<int>{4});
    EditDialogServices().Ask = savedAsk;
    FileCommandHooks().ChooseMergeFiles = {};
}

// A page reads the surface file beside it when the drawing holds none; a
// side file that does not read leaves the surface empty and the page opens.
TEST_F(HostCallsTest, SideSurfaceReadOrSkippedWhenBroken) {
    TEditWindow& m = Form->Model();
    EXPECT_EQ(HeightLinePoints(m.GetLux()), std::vector<int>{4});
    {
        std::ofstream bad(win::ChangeFileExt(Files[1], ".lux"), std::ios::binary | std::ios::trunc);
        bad << "not a surface file";
    }
    ASSERT_TRUE(m.OpenDov(Files[1], 0));
    EXPECT_EQ(FromAnsi(m.CurFileName()), Files[1]);
    EXPECT_TRUE(HeightLinePoints(m.GetLux()).empty());
    std::filesystem::remove(win::ChangeFileExt(Files[1], ".lux"));
    ASSERT_TRUE(m.OpenDov(Files[0], 0));
    ASSERT_TRUE(m.OpenDov(Files[1], 0));
    EXPECT_TRUE(HeightLinePoints(m.GetLux()).empty()) << "no side file: no surface";
}
