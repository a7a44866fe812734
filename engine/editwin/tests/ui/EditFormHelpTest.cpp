// The window's help on the real form: the help key and "ヘルプの表示" ask the
// host for the current tool's request and fall back to the GUI button's
// help or the tools' help; "目次" likewise for the contents; a help file
// that does not exist becomes a request posted to the application.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/controls/HelpFile.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/ui/BrelSpeedButton.h"

#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kel::formtest {
namespace {

// Records the opened addresses with their percent escapes decoded.
struct TDecodingOpener : IHelpOpener {
    std::vector<std::string> Urls;
    bool OpenUrl(const std::string& Url) override {
        Urls.push_back(QUrl::fromPercentEncoding(QByteArray::fromStdString(Url)).toStdString());
        return true;
    }
};

// Records the help requests posted to the application.
struct TAppHelpSpy : QObject {
    std::vector<std::pair<uintptr_t, intptr_t>> Requests;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == QCoreApplication::instance() && e->type() == TEditHostEvent::EventType()) {
            auto* h = static_cast<TEditHostEvent*>(e);
            if (h->Msg == EWM_APP_HELP)
                Requests.emplace_back(h->WParam, h->LParam);
        }
        return false;
    }
};

class HelpFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        RegisterCommandTools();
        Root = std::filesystem::temp_directory_path() /
               ("editform_help_" + std::to_string(QCoreApplication::applicationPid()));
        // Every help folder maps context N to the page "<folder>_N".
        const int32_t first = ConvertHelpContext(1000);
        Folder("host", {7, 55, 99});
        Folder("gui", {31});
        Folder("toolhelp", {kToolContext});
        Folder("Drafton", {first});
        Folder("TeskLu", {1000});
        OldRoot = HelpRoot();
        SetHelpRoot(Root.string() + "/");
        OldOpener = SetHelpOpener(&Opener);
        QCoreApplication::instance()->installEventFilter(&Spy);
        Form->Model().Set_RequestHelpConText([this](TDwaHelpGene r) {
            Asked.push_back(r);
            return HostAnswer;
        });
    }
    void TearDown() override {
        QCoreApplication::instance()->removeEventFilter(&Spy);
        SetHelpOpener(OldOpener);
        SetHelpRoot(OldRoot);
        std::filesystem::remove_all(Root);
        FormFixture::TearDown();
    }
    void Folder(const std::string& name, std::initializer_list<int32_t> contexts) {
        const std::filesystem::path dir = Root / name;
        std::filesystem::create_directories(dir);
        std::string map;
        for (int32_t c : contexts) {
            map += std::to_string(c) + "=" + name + "_" + std::to_string(c) + "\n";
            std::fclose(std::fopen((dir / (name + "_" + std::to_string(c) + ".htm")).c_str(), "w"));
        }
        std::FILE* f = std::fopen((dir / "context.map").c_str(), "w");
        std::fputs(map.c_str(), f);
        std::fclose(f);
        std::fclose(std::fopen((dir / "目次.htm").c_str(), "w"));
    }
    // The page opened by one request (empty when none) and the requests
    // posted to the application meanwhile.
    std::string Run(const std::function<void()>& request) {
        Opener.Urls.clear();
        Spy.Requests.clear();
        Asked.clear();
        request();
        QCoreApplication::processEvents();
        if (Opener.Urls.empty())
            return {};
        EXPECT_EQ(Opener.Urls.size(), 1u);
        const std::string& u = Opener.Urls.back();
        const size_t slash = u.find_last_of('/');
        return u.substr(slash + 1);
    }
    void F1(Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Form.get(), Qt::Key_F1, m); }
    void Item(const char* name) {
        QAction* a = Form->Item(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    std::filesystem::path Root;
    std::string OldRoot;
    IHelpOpener* OldOpener = nullptr;
    TDecodingOpener Opener;
    TAppHelpSpy Spy;
    std::vector<TDwaHelpGene> Asked;
    int32_t HostAnswer = -1;
};

TEST_F(HelpFixture, TheHelpKeyAndItemFollowTheHostThenTheGuiButtonThenTheTools) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    const std::string first = "Drafton_" + std::to_string(ConvertHelpContext(1000)) + ".htm";
    struct TCase {
        const char* What;
        int32_t Tool;    // 0: none
        int32_t Host;    // the host's answer
        const char* Gui; // GUI button's help file, nullptr: none set
        int32_t GuiContext;
        TDwaHelpGene Asked; // the request the host sees
        std::string Page;
    } cases[] = {
        {"no tool, the host's contents context", 0, 55, nullptr, 0, mhContent, "host_55.htm"},
        {"the host's context 0 is still its own", 0, 0, nullptr, 0, mhContent, "host_0"},
        {"no tool, no host answer: the tools' first page", 0, -1, nullptr, 0, mhContent, first},
        {"window zoom with the host's context", 16, 7, nullptr, 0, mhZoomRect, "host_7.htm"},
        {"window zoom without: the tool's own help", 16, -1, nullptr, 0, mhZoomRect,
         "toolhelp_" + std::to_string(kToolContext) + ".htm"},
        {"GUI setup: the GUI button's help", 21, -1, "gui.chm", 31, mhGuiSetup, "gui_31.htm"},
        {"GUI setup: its contents", 21, -1, "gui.chm", -1, mhGuiSetup, "目次.htm"},
        {"GUI setup, host first", 21, 99, "gui.chm", 31, mhGuiSetup, "host_99.htm"},
        {"GUI setup without GUI help: the tool's", 21, -1, "", 0, mhGuiSetup,
         "toolhelp_" + std::to_string(kToolContext) + ".htm"},
    };
    Form->Model().Set_HelpFile(AnsiString("host.chm"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        mgr.FreeCurTool();
        if (c.Tool)
            mgr.SetToolFlg(c.Tool);
        ASSERT_EQ(mgr.ToolFlg(), c.Tool);
        if (c.Gui)
            Form->Model().SetHelp_GuiBtn(AnsiString(c.Gui), c.GuiContext, AnsiString("GUI"));
        HostAnswer = c.Host;
        // The key, the key with Shift and the menu item all ask alike.
        for (int way = 0; way < 3; ++way) {
            const std::string page = Run([&] {
                if (way == 0)
                    F1();
                else if (way == 1)
                    F1(Qt::ShiftModifier);
                else
                    Item("itmHelp");
            });
            ASSERT_EQ(Asked.size(), 1u) << way;
            EXPECT_EQ(Asked[0], c.Asked) << way;
            if (c.Page == "host_0") {
                // The host's folder has no page for context 0: nothing is
                // opened and nothing falls back to the tools' help.
                EXPECT_EQ(page, "") << way;
                EXPECT_TRUE(Spy.Requests.empty()) << way;
            } else {
                EXPECT_EQ(page, c.Page) << way;
            }
        }
    }
    mgr.FreeCurTool();
    // With Ctrl held the help key asks nothing and opens nothing.
    HostAnswer = 55;
    EXPECT_EQ(Run([&] { F1(Qt::ControlModifier | Qt::ShiftModifier); }), "");
    EXPECT_TRUE(Asked.empty());
    EXPECT_TRUE(Spy.Requests.empty());
}

TEST_F(HelpFixture, TheContentsItemAsksTheHostThenOpensTheToolsFirstPage) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    Form->Model().Set_HelpFile(AnsiString("host.chm"));
    HostAnswer = 55;
    EXPECT_EQ(Run([&] { Item("Contents1"); }), "host_55.htm");
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], mhContent);
    HostAnswer = -1;
    EXPECT_EQ(Run([&] { Item("Contents1"); }),
              "Drafton_" + std::to_string(ConvertHelpContext(1000)) + ".htm");
    // The height tools' help mode: their own file at 1000, never renumbered.
    mgr.SetHelpMode(hmLU);
    EXPECT_EQ(Run([&] { Item("Contents1"); }), "TeskLu_1000.htm");
    mgr.SetHelpMode(hmNorm);
}

TEST_F(HelpFixture, AMissingHelpFileIsAskedOfTheHostProgram) {
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    struct TCase {
        const char* What;
        const char* File;
        int32_t Host;
        std::optional<std::pair<uintptr_t, intptr_t>> Posted;
    } cases[] = {
        {"a context of a missing file", "nohelp.chm", 55, std::make_pair(uintptr_t(1), intptr_t(55))},
        {"the contents of a missing file", "nohelp.chm", -1 /* GUI contents */,
         std::make_pair(uintptr_t(3), intptr_t(0))},
        {"no file at all", "", 7, std::make_pair(uintptr_t(1), intptr_t(7))},
        {"an existing file is opened, not posted", "host.chm", 7, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        mgr.FreeCurTool();
        if (c.Host == -1) {
            // The GUI button's contents, its file missing.
            mgr.SetToolFlg(21);
            Form->Model().SetHelp_GuiBtn(AnsiString(c.File), -1, AnsiString("GUI"));
        }
        Form->Model().Set_HelpFile(AnsiString(c.File));
        HostAnswer = c.Host;
        const std::string page = Run([&] { F1(); });
        if (c.Posted) {
            EXPECT_EQ(page, "");
            ASSERT_EQ(Spy.Requests.size(), 1u);
            EXPECT_EQ(Spy.Requests[0], *c.Posted);
        } else {
            EXPECT_EQ(page, "host_7.htm");
            EXPECT_TRUE(Spy.Requests.empty());
        }
    }
    mgr.FreeCurTool();
    // An added button whose help file is missing asks the host for its context.
    TBrelSpeedButton* b = Form->AddSpeedButton(778, QStringLiteral("ボタン"));
    QApplication::processEvents();
    Form->Model().SetHelp_AddBtn(778, AnsiString("nobutton.chm"), 123);
    ASSERT_TRUE(PointTo(b, QPoint(5, 5)));
    HostAnswer = 55;
    EXPECT_EQ(Run([&] { F1(); }), "");
    ASSERT_EQ(Spy.Requests.size(), 1u);
    EXPECT_EQ(Spy.Requests[0], std::make_pair(uintptr_t(1), intptr_t(123)));
    EXPECT_TRUE(Asked.empty()) << "the button's help, not the window's";
}

// Ctrl+F1 belongs to "条件指定による図形選択": it starts that tool and asks
// for no help; where the item is hidden the key does nothing at all.
TEST_F(HelpFixture, CtrlF1StartsTheConditionSelectionAndAsksNoHelp) {
    constexpr int32_t kSelectHeadFlag = kSelectHeadTool;
    RegisterCommandTools();
    TBrelToolManager& mgr = Form->Model().ToolMgr();
    Form->Model().Set_HelpFile(AnsiString("host.chm"));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    HostAnswer = 55;
    for (const bool shown : {false, true}) {
        TBrelStyle s;
        if (shown)
            s.set(csDebug);
        Form->SetStyle(s);
        ASSERT_EQ(Form->Item("itmSelectHead")->isVisible(), shown);
        EXPECT_EQ(Run([&] { F1(Qt::ControlModifier); }), "") << shown;
        EXPECT_TRUE(Asked.empty()) << shown;
        EXPECT_TRUE(Spy.Requests.empty()) << shown;
        TBrelTool* tool = mgr.CurTool();
        if (shown) {
            ASSERT_NE(tool, nullptr);
            EXPECT_EQ(tool->ToolFlg(), kSelectHeadFlag);
        } else {
            EXPECT_EQ(tool, nullptr);
        }
    }
    // The plain key still opens the running tool's help.
    EXPECT_EQ(Run([&] { F1(); }), "host_55.htm");
    mgr.FreeCurTool();
}

} // namespace
} // namespace kel::formtest
