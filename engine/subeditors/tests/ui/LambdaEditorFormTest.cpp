// The lambda-network editor opened through its exports, driven while it
// runs modally: the host's notifications in their order, the tool buttons
// of each mode, a spot deleted by clicking its overlay figure, the route
// pick started by the host, the temporary background gone afterwards, the
// host's references given back, and the opening refusals shown, not raised.
#include "engine/controls/HelpFile.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelColor.h"
#include "engine/editwin/tests/ui/FormFixture.h"
#include "engine/subeditors/ui/LambdaNetworkForm.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <unistd.h>

using namespace kel;
using namespace kel::formtest;

namespace {

class THost final : public ILambdaNetworkEvent {
public:
    std::vector<std::string> Calls;
    int32_t Refs = 0;
    ILambdaInterface* Editor = nullptr;
    int32_t QueryInterface(const TKelGuid&, void** out) override {
        *out = nullptr;
        return kNoInterface;
    }
    int32_t AddRef() override { return ++Refs; }
    int32_t Release() override { return --Refs; }
    std::string HelpFile; // when set, kind k answers it at context 100 + k
    void GetHelpInfo(IBrelInterface*, int32_t k, AnsiString& file, int32_t& context) override {
        Calls.push_back("GetHelpInfo " + std::to_string(k));
        if (!HelpFile.empty()) {
            file = ToAnsi(HelpFile);
            context = 100 + k;
        }
    }
    void EditorOpened(ILambdaInterface* e) override {
        Editor = e;
        Calls.push_back("EditorOpened");
    }
    void EditorClosed(ILambdaInterface*) override {
        Editor = nullptr;
        Calls.push_back("EditorClosed");
    }
    bool CanMoveSpot(int32_t) override { return true; }
    bool IsSpotInfoDenied(int32_t) override { return false; }
    bool IsInflowRoad(int32_t) override { return true; }
    void BeginAddSpot(IBrelInterface*) override {}
    void EndAddSpot(IBrelInterface*) override {}
    void AddSpot(IBrelInterface*, double, double) override {}
    void DeleteSpot(IBrelInterface*, int32_t g) override {
        Calls.push_back("DeleteSpot " + std::to_string(g));
    }
    void MoveSpot(IBrelInterface*, int32_t, double, double) override {}
    void GetSpotMark(IBrelInterface*, int32_t, TLambdaSpotMark&) override {}
    void ConnectLink(IBrelInterface*, int32_t, int32_t) override {}
    void DisconnectLink(IBrelInterface*, int32_t) override {}
    void BeginSpotInfo(IBrelInterface*) override {}
    void EndSpotInfo(IBrelInterface*) override {}
    void EditSpotInfo(IBrelInterface*, int32_t) override {}
    void EditorShown(IBrelInterface*) override { Calls.push_back("EditorShown"); }
    void EditorDestroying(IBrelInterface*) override { Calls.push_back("EditorDestroying"); }
    void GetCourseHint(IBrelInterface*, int32_t, AnsiString&) override {}
    bool SelectCourse(IBrelInterface*, int32_t s, int32_t g, bool& fin) override {
        Calls.push_back("SelectCourse " + std::to_string(s) + " " + std::to_string(g));
        fin = true;
        return true;
    }
};

std::set<std::string> TempBackgrounds() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(win::AppTempFolder(), ec))
        if (e.path().filename().string().rfind("LNT", 0) == 0)
            names.insert(e.path().string());
    return names;
}

class LambdaEditorForm : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        App();
        gdi::InstallQtDIBSections();
        DrawingTestBase::SetUp();
        // The network: two links of groups 11 and 22.
        Link(20, 20, 60, 20, 11);
        Link(20, 60, 60, 60, 22);
        Dir = std::filesystem::temp_directory_path() / ("lambda_form_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        Net = (Dir / "net.dov").string();
        // A temporary folder of this test's own: tests running beside it make
        // backgrounds of their own in the shared one.
        const char* tmp = std::getenv("TMPDIR");
        OldTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        ::setenv("TMPDIR", (Dir / "tmp").c_str(), 1);
        ASSERT_TRUE(SaveDrawingFile(Utf8ToUtf16(Net).c_str(), p_, nullptr));
        Messages.clear();
        LambdaMessageHook() = [this](const std::string& m) { Messages.push_back(m); };
    }
    void TearDown() override {
        LambdaShownHook() = nullptr;
        if (OldTmp)
            ::setenv("TMPDIR", OldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::filesystem::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    void Link(double x1, double y1, double x2, double y2, int32_t group) {
        auto* l = dovtest::NewRecord<TLine>();
        l->dX1 = x1, l->dY1 = y1, l->dX2 = x2, l->dY2 = y2;
        THeader* h = AddFigure(0, BREL_LINE, l, 0);
        h->nGroupNo = group;
        h->nColor = 0x3000000;
    }
    static QPoint At(TLAMNET00FORM* f, double X, double Y) {
        double px = 0, py = 0;
        f->Model().ConvAxis1(X, Y, px, py);
        int32_t sx = 0, sy = 0;
        f->Model().View().ScrollOffset(sx, sy);
        return {int(std::lround(px - sx)), int(std::lround(py - sy))};
    }
    std::filesystem::path Dir;
    std::optional<std::string> OldTmp;
    std::string Net;
    std::vector<std::string> Messages;
    const TDiskSetPaper A3{297, 420, 10, 10, 20, 10, 1};
};

TEST_F(LambdaEditorForm, EditModeDeletesAClickedSpotAndTellsTheHostInOrder) {
    THost host;
    const std::set<std::string> before = TempBackgrounds();
    std::string background;
    bool visible[7] = {};
    LambdaShownHook() = [&](TLAMNET00FORM* f) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        background = FromAnsi(std::string_view(f->Model().GetDovFileList()->lpFileName));
        EXPECT_TRUE(std::filesystem::exists(background)) << "the temporary background while the editor runs";
        EXPECT_EQ(f->windowTitle().toStdString(), "ネットワーク設定");
        QToolButton* b[] = {f->sbnAddSpot,     f->sbnDelSpot,        f->sbnMoveSpot, f->sbnSelectCourse,
                            f->sbnConnectLink, f->sbnDisconnectLink, f->sbnSpotInfo};
        for (int i = 0; i < 7; ++i)
            visible[i] = b[i]->isVisible();
        QTest::mouseClick(f->sbnDelSpot, Qt::LeftButton);
        EXPECT_EQ(f->Model().ToolMgr().ToolFlg(), kToolDelSpot);
        EXPECT_TRUE(f->sbnDelSpot->isChecked());
        QTest::mouseClick(f->PaintBox, Qt::LeftButton, {}, At(f, 40, 60));
        QTest::mouseClick(f->PaintBox, Qt::LeftButton, {}, At(f, 40, 40)); // nothing there
        f->close();
    };
    brelEditLambdaNetwork(nullptr, Net.c_str(), &A3, 7, &host);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"EditorOpened", "EditorShown", "GetHelpInfo 2",
                                                    "DeleteSpot 22", "EditorClosed"}));
    EXPECT_TRUE(visible[0] && visible[1] && visible[2] && visible[4] && visible[5] && visible[6]);
    EXPECT_FALSE(visible[3]) << "the route button stays hidden";
    EXPECT_FALSE(std::filesystem::exists(background)) << "the temporary background is gone";
    EXPECT_EQ(TempBackgrounds(), before);
    EXPECT_EQ(std::filesystem::path(background).parent_path().string() + "/", win::AppTempFolder());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(host.Calls.size(), 7u);
    EXPECT_EQ(host.Calls[5], "EditorDestroying");
    EXPECT_EQ(host.Calls[6], "EditorClosed");
    EXPECT_EQ(host.Refs, 0) << "the window gave back the host's reference";
}

void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// "目次(&C)" opens the host's help; "ヘルプの表示(&O)" the help the running spot
// or link tool got from the host, but the window's own help for the
// spot-information tool (and without a tool).
TEST_F(LambdaEditorForm, HelpItemsOpenTheHostsOrTheWindowsHelp) {
    const std::filesystem::path host = Dir / "lamhelp", own = Dir / "gene";
    WriteText(host / "context.map", "100=contents\n102=delete\n106=info\n");
    for (const char* page : {"contents", "delete", "info"})
        WriteText(host / (std::string(page) + ".htm"), page);
    WriteText(own / "目次.htm", "own");
    THost h;
    h.HelpFile = (Dir / "lamhelp.chm").string();
    TRecordingOpener opener;
    IHelpOpener* old = SetHelpOpener(&opener);
    std::vector<bool> opened;
    LambdaShownHook() = [&](TLAMNET00FORM* f) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        f->Model().Set_HelpFile(ToAnsi((Dir / "gene.chm").string()));
        ASSERT_NE(f->Item("Contents1"), nullptr);
        ASSERT_NE(f->Item("itmHelp"), nullptr);
        f->Item("Contents1")->trigger();
        QTest::mouseClick(f->sbnDelSpot, Qt::LeftButton);
        f->Item("itmHelp")->trigger();
        QTest::mouseClick(f->sbnSpotInfo, Qt::LeftButton);
        ASSERT_EQ(f->Model().ToolMgr().ToolFlg(), kToolSpotInfo);
        f->Item("itmHelp")->trigger();
        f->close();
    };
    brelEditLambdaNetwork(nullptr, Net.c_str(), &A3, 7, &h);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetHelpOpener(old);
    ASSERT_EQ(opener.Urls.size(), 3u);
    const auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(opener.Urls[0], "/lamhelp/contents.htm")) << opener.Urls[0];
    EXPECT_TRUE(endsWith(opener.Urls[1], "/lamhelp/delete.htm")) << opener.Urls[1];
    EXPECT_NE(opener.Urls[2].find("/gene/"), std::string::npos) << opener.Urls[2];
}

TEST_F(LambdaEditorForm, RouteSelectionHasNoButtonsAndStartsWhenTheHostAsks) {
    THost host;
    LambdaShownHook() = [&](TLAMNET00FORM* f) {
        for (QToolButton* b : {f->sbnAddSpot, f->sbnDelSpot, f->sbnMoveSpot, f->sbnSelectCourse,
                               f->sbnConnectLink, f->sbnDisconnectLink, f->sbnSpotInfo})
            EXPECT_FALSE(b->isVisible());
        ASSERT_NE(host.Editor, nullptr);
        host.Editor->StartCourseSelection();
        EXPECT_EQ(f->Model().ToolMgr().ToolFlg(), kToolSelectCourse);
        host.Editor->StartCourseSelection(); // restarts it
        EXPECT_EQ(f->Model().ToolMgr().ToolFlg(), kToolSelectCourse);
        QTest::mouseClick(f->PaintBox, Qt::LeftButton, {}, At(f, 30, 20));
        EXPECT_EQ(f->Model().ToolMgr().CurTool(), nullptr) << "the host finished the route";
        EXPECT_EQ(host.Editor->GetEditInterface(), &f->Model());
        f->close();
    };
    brelLambdaSelectRoute("", Net.c_str(), &A3, 7, &host);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"EditorOpened", "EditorShown", "GetHelpInfo 7",
                                                    "GetHelpInfo 7", "SelectCourse 0 11", "EditorClosed",
                                                    "EditorDestroying", "EditorClosed"}));
    EXPECT_EQ(host.Refs, 0);
}

TEST_F(LambdaEditorForm, RefusedOpeningsShowTheirMessageAndOpenNothing) {
    THost host;
    bool shown = false;
    LambdaShownHook() = [&](TLAMNET00FORM* f) {
        shown = true;
        f->close();
    };
    const std::string missing = (Dir / "none.dov").string();
    const std::set<std::string> before = TempBackgrounds();
    brelEditLambdaNetwork(nullptr, nullptr, &A3, 7, &host);
    brelEditLambdaNetwork(nullptr, missing.c_str(), &A3, 7, &host);
    brelEditLambdaNetwork(missing.c_str(), Net.c_str(), &A3, 7, &host);
    EXPECT_EQ(Messages,
              (std::vector<std::string>{"lpDovFileが未設定です", missing + "は存在しないファイルです",
                                        missing + "は存在しないファイルです"}));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(host.Calls.empty());
    EXPECT_EQ(TempBackgrounds(), before) << "no background made for a refused opening";
}

} // namespace

// The host's colour number is the one colour of every plot: the network's
// links are drawn in it whatever their own colour, and the engine's colour
// mode is the caller's again once the plot is done.
TEST_F(LambdaEditorForm, PlotsDrawInTheHostsColour) {
    THost host;
    const int32_t colorNo = 3;
    const TColorRef want = ColorNoToRGB(colorNo);
    int32_t modeBefore = 0;
    uint32_t fixedBefore = 0;
    brelGetColorMode(&modeBefore, &fixedBefore);
    int32_t hostColoured = 0, otherInk = 0, modeAfter = -1;
    uint32_t palColor = 0;
    LambdaShownHook() = [&](TLAMNET00FORM* f) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        palColor = f->PalColor();
        f->DovPlot();
        brelGetColorMode(&modeAfter, nullptr);
        const QImage shown = f->GrabPaper();
        const QColor host = QColor(int(want & 0xFF), int((want >> 8) & 0xFF), int((want >> 16) & 0xFF));
        const QColor paper = f->BackColor() ? Qt::black : Qt::white;
        // The pixels around both links.
        for (double Y : {20.0, 60.0}) {
            const QPoint a = At(f, 25, Y), b = At(f, 55, Y);
            for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
                for (int y = a.y() - 2; y <= a.y() + 2; ++y) {
                    if (!shown.rect().contains(x, y))
                        continue;
                    const QColor c = shown.pixelColor(x, y);
                    if (c == host)
                        ++hostColoured;
                    else if (c != paper)
                        ++otherInk;
                }
        }
        f->close();
    };
    brelEditLambdaNetwork(nullptr, Net.c_str(), &A3, colorNo, &host);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(palColor, want);
    EXPECT_GE(hostColoured, 5) << "the links are drawn in the host's colour";
    EXPECT_EQ(otherInk, 0) << "no other colour on the links";
    EXPECT_EQ(modeAfter, modeBefore) << "the colour mode is restored after the plot";
    int32_t modeEnd = 0;
    uint32_t fixedEnd = 0;
    brelGetColorMode(&modeEnd, &fixedEnd);
    EXPECT_EQ(modeEnd, modeBefore);
    EXPECT_EQ(fixedEnd, fixedBefore);
}
