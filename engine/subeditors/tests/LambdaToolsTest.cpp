// The lambda-network tools against a recording host: the order of the
// host's calls for each tool, a refused step that keeps the tool where it
// is, the warnings of the link tool, the route tool's step counter, and the
// editor's own services (opening checks, temporary background, paper).
#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/DwaTool.h"
#include "engine/subeditors/LambdaNetwork.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace kel;

namespace {

// Writes down every call as one line.
class TRecordingHost final : public ILambdaNetworkEvent {
public:
    std::vector<std::string> Calls;
    // Starts at 0 and Release deletes nothing, because the host is a plain member of the fixture.
    // TearDown expects the count to be back at 0.
    int32_t Refs = 0;
    // The host's answers, set by the tests. The defaults let a tool run through: spots can be
    // moved, roads are inflow roads, no spot is denied and a course step is accepted without
    // ending the tool.
    bool Movable = true, Inflow = true, Denied = false, CourseAnswer = true, Finish = false;
    TLambdaSpotMark Mark{};

    // Offers no further interface, and clears the result so that the caller is not left with a
    // stale pointer.
    int32_t QueryInterface(const TKelGuid&, void** out) override {
        *out = nullptr;
        return kNoInterface;
    }
    int32_t AddRef() override { return ++Refs; }
    int32_t Release() override { return --Refs; }
    // The context number is derived from the tool kind: kind 1 gives 101, which the add-spot test
    // reads back through ContextID.
    void GetHelpInfo(IBrelInterface*, int32_t Kind, AnsiString& File, int32_t& Ctx) override {
        Log("GetHelpInfo " + std::to_string(Kind));
        File = "lam.chm";
        Ctx = 100 + Kind;
    }
    void EditorOpened(ILambdaInterface*) override { Log("EditorOpened"); }
    void EditorClosed(ILambdaInterface*) override { Log("EditorClosed"); }
    // The comma operator logs the question first and then yields the prepared answer; the next two
    // methods work the same way.
    bool CanMoveSpot(int32_t g) override { return Log("CanMoveSpot " + std::to_string(g)), Movable; }
    bool IsSpotInfoDenied(int32_t g) override { return Log("IsSpotInfoDenied " + std::to_string(g)), Denied; }
    bool IsInflowRoad(int32_t g) override { return Log("IsInflowRoad " + std::to_string(g)), Inflow; }
    void BeginAddSpot(IBrelInterface*) override { Log("BeginAddSpot"); }
    void EndAddSpot(IBrelInterface*) override { Log("EndAddSpot"); }
    void AddSpot(IBrelInterface*, double X, double Y) override { Log("AddSpot " + Num(X) + " " + Num(Y)); }
    void DeleteSpot(IBrelInterface*, int32_t g) override { Log("DeleteSpot " + std::to_string(g)); }
    void MoveSpot(IBrelInterface*, int32_t g, double X, double Y) override {
        Log("MoveSpot " + std::to_string(g) + " " + Num(X) + " " + Num(Y));
    }
    void GetSpotMark(IBrelInterface*, int32_t g, TLambdaSpotMark& m) override {
        Log("GetSpotMark " + std::to_string(g));
        m = Mark;
    }
    void ConnectLink(IBrelInterface*, int32_t a, int32_t b) override {
        Log("ConnectLink " + std::to_string(a) + " " + std::to_string(b));
    }
    void DisconnectLink(IBrelInterface*, int32_t g) override { Log("DisconnectLink " + std::to_string(g)); }
    void BeginSpotInfo(IBrelInterface*) override { Log("BeginSpotInfo"); }
    void EndSpotInfo(IBrelInterface*) override { Log("EndSpotInfo"); }
    void EditSpotInfo(IBrelInterface*, int32_t g) override { Log("EditSpotInfo " + std::to_string(g)); }
    void EditorShown(IBrelInterface*) override { Log("EditorShown"); }
    void EditorDestroying(IBrelInterface*) override { Log("EditorDestroying"); }
    // Not logged, unlike the other calls: the hint is fetched when a test reads GetHintMessage,
    // and an entry here would show up in the expected call lists.
    void GetCourseHint(IBrelInterface*, int32_t step, AnsiString& hint) override {
        hint = ToAnsi("経路" + std::to_string(step));
    }
    bool SelectCourse(IBrelInterface*, int32_t step, int32_t g, bool& finished) override {
        Log("SelectCourse " + std::to_string(step) + " " + std::to_string(g));
        // Set whatever the answer is, so a test that sets Finish has to choose CourseAnswer as
        // well.
        finished = Finish;
        return CourseAnswer;
    }

private:
    void Log(const std::string& s) { Calls.push_back(s); }
    // The %g format drops trailing zeros, so 103.0 is logged as 103 and 3.5 as 3.5; the expected
    // strings rely on that.
    static std::string Num(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
};

// A window whose overlay holds figures of group numbers at given
// positions; a pick within 1 of a figure's place hits it.
class TFakeWindow final : public IBrelInterface {
public:
    struct TPlace {
        double X, Y;
        // Borrowed pointer, here into the fixture's Figures array.
        THeader* H;
    };
    std::vector<TPlace> Overlay;
    int32_t TempDraws = 0;
    // Starts as true; a tool has to lower it before TempDrawMgr and raise it again afterwards.
    bool DrawTerminated = true;
    // The hit area is a square with its edges included, and the first match in Overlay wins. A
    // pick at (10, 0.5) hits the figure at (10, 0), while (50, 50) hits nothing and leaves
    // req.lpHeader untouched.
    bool HitTestGrpLu(double x, double y, THitTestEx& req) override {
        for (const TPlace& p : Overlay)
            if (std::abs(p.X - x) <= 1 && std::abs(p.Y - y) <= 1) {
                req.lpHeader = p.H;
                return true;
            }
        return false;
    }
    void SetDrawTerminated(bool v) override { DrawTerminated = v; }
    // Counts the call and checks the flag but does not run the drawing callback, so what the
    // rubber band paints is not tested here.
    void TempDrawMgr(gdi::TGdiDevice*, int32_t, int32_t, const std::function<void(TMgrCtrl*)>&) override {
        ++TempDraws;
        EXPECT_FALSE(DrawTerminated) << "the rubber band runs with drawing allowed";
    }
};

class TRecordingDialogs final : public IMessageDialogs {
public:
    std::vector<std::string> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    // Keeps caption and text joined by a colon and returns at once with 1, so no test waits for a
    // user.
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r.Caption + ":" + r.Msg);
        return 1;
    }
};

class LambdaTools : public ::testing::Test {
protected:
    // Puts three figures on the x axis: group 11 at 0, group 22 at 10 and group 33 at 20. The
    // tests pick by these places and expect these numbers in the host's log.
    void SetUp() override {
        RegisterLambdaTools();
        for (int i = 0; i < 3; ++i) {
            Figures[i] = THeader{};
            Figures[i].nGroupNo = 11 * (i + 1);
            // The address stays valid because Figures is a fixed array member of the fixture.
            Window.Overlay.push_back({double(i * 10), 0, &Figures[i]});
        }
        LinkLambdaEditor(&Window, {&Host, nullptr});
        // The former dialogs are kept so that TearDown can put them back before Dialogs is
        // destroyed.
        PrevDialogs = SetMessageDialogs(&Dialogs);
    }
    // The order matters for the last check: destroying the manager ends a tool that may still be
    // running, unlinking lets go of the host, and after that the reference count has to be 0.
    void TearDown() override {
        SetMessageDialogs(PrevDialogs);
        Mgr.reset();
        UnlinkLambdaEditor(&Window);
        EXPECT_EQ(Host.Refs, 0) << "every reference the tools took is given back";
    }
    // A click at (x, y).
    void Pick(double x, double y) {
        THitXYD xyd{};
        xyd.dX = x, xyd.dY = y;
        // Needed as an argument; its value after the call is not looked at.
        bool qs = false;
        Mgr->SetHitXyd(xyd, qs);
    }
    // Empties the log while returning it, so an expectation sees just the calls made since the
    // previous TakeCalls.
    std::vector<std::string> TakeCalls() { return std::exchange(Host.Calls, {}); }

    TRecordingHost Host;
    TFakeWindow Window;
    THeader Figures[3];
    TRecordingDialogs Dialogs;
    IMessageDialogs* PrevDialogs = nullptr;
    // Declared after Window, whose address it takes, so it is built later and destroyed earlier
    // than the window.
    std::unique_ptr<TBrelToolManager> Mgr = std::make_unique<TBrelToolManager>(&Window);
};

using Calls = std::vector<std::string>;

TEST_F(LambdaTools, AddSpotBracketsItsLifeAndHearsEveryRestart) {
    Mgr->SetToolFlg(kToolAddSpot);
    EXPECT_EQ(TakeCalls(), (Calls{"GetHelpInfo 1", "BeginAddSpot", "BeginAddSpot"}))
        << "once when made, once when initialised";
    EXPECT_EQ(Mgr->GetHintMessage(), "地点追加：座標を指示");
    EXPECT_EQ(Mgr->GetGuideMessage(0), Mgr->GetHintMessage());
    EXPECT_EQ(Mgr->ContextID(), 101);
    EXPECT_EQ(Mgr->HelpFile(), "lam.chm");
    Pick(3.5, -2);
    // BeginAddSpot comes again but GetHelpInfo does not: the same tool is initialised anew, not
    // made a second time.
    EXPECT_EQ(TakeCalls(), (Calls{"AddSpot 3.5 -2", "BeginAddSpot"})) << "the tool starts over";
    Mgr->Cancel();
    EXPECT_EQ(Mgr->CurTool(), nullptr);
    EXPECT_EQ(TakeCalls(), (Calls{"EndAddSpot"}));
}

// Runs the one-pick tools. The x of a case chooses the figure, so 10 must reach the host as group
// 22, 20 as 33 and 0 as 11.
TEST_F(LambdaTools, PickingToolsPassTheGroupNumbers) {
    struct Case {
        int32_t tool;
        double x;
        Calls expected;
    } cases[] = {
        {kToolDelSpot, 10, {"GetHelpInfo 2", "DeleteSpot 22"}},
        {kToolDisconnectLink, 20, {"GetHelpInfo 5", "DisconnectLink 33"}},
        {kToolSpotInfo, 0, {"GetHelpInfo 6", "BeginSpotInfo", "IsSpotInfoDenied 11", "EditSpotInfo 11"}},
    };
    for (const Case& c : cases) {
        Mgr->SetToolFlg(c.tool);
        Pick(c.x, 0);
        EXPECT_EQ(TakeCalls(), c.expected) << c.tool;
        Mgr->Cancel();
        // Throws away what cancelling logged, such as EndSpotInfo, so that the next case starts
        // with an empty log.
        TakeCalls();
    }
    Host.Denied = true;
    Mgr->SetToolFlg(kToolSpotInfo);
    Pick(0, 0);
    // Cancelled before the log is read, so EndSpotInfo belongs to the expected list this time.
    Mgr->Cancel();
    EXPECT_EQ(TakeCalls(), (Calls{"GetHelpInfo 6", "BeginSpotInfo", "IsSpotInfoDenied 11", "EndSpotInfo"}))
        << "a denied spot is not edited";
}

TEST_F(LambdaTools, MoveSpotKeepsTheGrabOffsetAndARefusedPickKeepsTheStep) {
    // The mark's centre is deliberately far from the picked figure at (10, 0). A tool that passed
    // on the drop point itself would log 13 4.5 instead of 103 204.
    Host.Mark.X = 100, Host.Mark.Y = 200;
    Mgr->SetToolFlg(kToolMoveSpot);
    TakeCalls();
    Host.Movable = false;
    Pick(10, 0);
    EXPECT_EQ(Mgr->CurTool()->ActionIndex(), 0) << "False keeps the first step";
    EXPECT_EQ(TakeCalls(), (Calls{"CanMoveSpot 22"}));
    EXPECT_EQ(Mgr->GetHintMessage(), "地点移動：移動する地点を指示(1/2)");
    Pick(50, 50);
    EXPECT_EQ(Mgr->CurTool()->ActionIndex(), 0) << "a miss is refused before the host hears of it";
    EXPECT_TRUE(TakeCalls().empty());
    Host.Movable = true;
    // The grab point lies half a unit off the figure's place. The later drop at (13, 4.5)
    // therefore gives the vector (3, 4); measured from the figure's place it would be (3, 4.5).
    Pick(10, 0.5);
    ASSERT_EQ(Mgr->CurTool()->ActionIndex(), 1);
    EXPECT_EQ(Mgr->GetHintMessage(), "地点移動：移動先を指示(2/2)");
    // The rubber band draws the mark displaced, with drawing allowed only meanwhile.
    gdi::TRecordingDevice dev(100, 100);
    THitXYD cur{};
    cur.dX = 13, cur.dY = 4;
    Mgr->DrawShape(&dev, cur);
    EXPECT_EQ(Window.TempDraws, 1);
    // The flag is true again after drawing, while TempDrawMgr itself saw it false.
    EXPECT_TRUE(Window.DrawTerminated);
    // Drops the calls of the accepted pick and of the drawing, so that the drop is examined alone.
    TakeCalls();
    Pick(13, 4.5);
    EXPECT_EQ(TakeCalls(), (Calls{"GetSpotMark 22", "MoveSpot 22 103 204"}))
        << "the drag vector (3, 4) added to the mark's centre";
    // After a move the tool is back at its first step, so these two picks grab and drop at the
    // same place, a vector of (0, 0).
    Pick(10, 0);
    Pick(10, 0);
    EXPECT_EQ(TakeCalls(), (Calls{"CanMoveSpot 22", "GetSpotMark 22", "MoveSpot 22 100 200"}))
        << "a move onto the first pick keeps the mark's own centre";
}

TEST_F(LambdaTools, ConnectLinkWarnsForNoInflowRoadAndForTheSameRoadTwice) {
    Mgr->SetToolFlg(kToolConnectLink);
    TakeCalls();
    // With this answer the pick is refused with a warning and the tool stays at its first step.
    Host.Inflow = false;
    Pick(0, 0);
    EXPECT_EQ(Mgr->CurTool()->ActionIndex(), 0);
    EXPECT_EQ(Dialogs.Shown, (std::vector<std::string>{"警告:流入路ではありません"}));
    Host.Inflow = true;
    Pick(0, 0);
    EXPECT_EQ(Mgr->GetHintMessage(), "リンク接続：流入路2を指示(2/2)");
    Pick(0, 0);
    EXPECT_EQ(Dialogs.Shown.back(), "警告:同一流入路は接続できません");
    // Three questions for three picks: the refused one, the accepted first road, and the second
    // road, which is checked for inflow before the two roads are compared.
    EXPECT_EQ(TakeCalls(), (Calls{"IsInflowRoad 11", "IsInflowRoad 11", "IsInflowRoad 11"}))
        << "no connection of a road with itself";
    // The tool remains usable after the warning: picks of groups 11 and 33 now end in a
    // connection.
    Pick(0, 0);
    Pick(20, 0);
    EXPECT_EQ(TakeCalls(), (Calls{"IsInflowRoad 11", "IsInflowRoad 33", "ConnectLink 11 33"}));
}

// The step number sent to the host rises after an accepted pick. The refused pick and the
// following accepted one are both sent as step 0, the last one as step 1.
TEST_F(LambdaTools, SelectCourseCountsOnlyAcceptedStepsAndEndsWhenTheHostSaysSo) {
    Mgr->SetToolFlg(kToolSelectCourse);
    EXPECT_EQ(TakeCalls(), (Calls{"GetHelpInfo 7"}));
    EXPECT_EQ(Mgr->GetHintMessage(), "経路0");
    Host.CourseAnswer = false;
    Pick(0, 0);
    EXPECT_EQ(Mgr->GetHintMessage(), "経路0") << "the same step's hint after a False answer";
    Host.CourseAnswer = true;
    Pick(10, 0);
    EXPECT_EQ(Mgr->GetHintMessage(), "経路1");
    ASSERT_NE(Mgr->CurTool(), nullptr);
    Host.Finish = true;
    // With Finish set the accepted step closes the tool by itself, without a Cancel.
    Pick(20, 0);
    EXPECT_EQ(TakeCalls(), (Calls{"SelectCourse 0 11", "SelectCourse 0 22", "SelectCourse 1 33"}));
    EXPECT_EQ(Mgr->CurTool(), nullptr) << "Finished ends the tool";
}

TEST_F(LambdaTools, ToolsOfAWindowWithoutHostCallNothing) {
    // TearDown unlinks the same window again, so unlinking has to tolerate a window that is no
    // longer linked.
    UnlinkLambdaEditor(&Window);
    // Relies on the tool numbers from kToolAddSpot to kToolSelectCourse being consecutive. Two
    // picks at different figures are made so that tools with two steps reach their second one.
    for (int32_t t = kToolAddSpot; t <= kToolSelectCourse; ++t) {
        Mgr->SetToolFlg(t);
        Pick(0, 0);
        Pick(10, 0);
        Mgr->Cancel();
    }
    EXPECT_TRUE(Host.Calls.empty());
}

// ---- the editor's services

TEST(LambdaEditor, OpeningChecksGiveTheMessageInsteadOfRaising) {
    const std::string dir = (std::filesystem::temp_directory_path() / "lambda_open_test").string();
    std::filesystem::create_directories(dir);
    const std::string net = dir + "/net.dov";
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before the checks. Its content is no drawing, yet the check accepts it.
    std::ofstream(net) << "x";
    EXPECT_EQ(LambdaOpenError(nullptr, net.c_str()), "");
    EXPECT_EQ(LambdaOpenError("", net.c_str()), "") << "an empty background is none";
    EXPECT_EQ(LambdaOpenError((dir + "/no.dov").c_str(), net.c_str()),
              dir + "/no.dovは存在しないファイルです");
    // A null drawing name has its own message, distinct from the one for a file that does not
    // exist.
    EXPECT_EQ(LambdaOpenError(nullptr, nullptr), "lpDovFileが未設定です");
    EXPECT_EQ(LambdaOpenError(net.c_str(), (dir + "/none.dov").c_str()),
              dir + "/none.dovは存在しないファイルです");
    std::filesystem::remove_all(dir);
}

TEST(LambdaEditor, TemporaryBackgroundIsAnEmptyA3DrawingRemovedWithItsOwner) {
    std::string path;
    {
        TLambdaTempBackground bg;
        path = bg.Path();
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(name.substr(0, 3), "LNT");
        // parent_path gives no trailing slash while the folder name from AppTempFolder ends in
        // one, hence the added character.
        EXPECT_EQ(std::filesystem::path(path).parent_path().string() + "/", win::AppTempFolder());
        TPlotCtl* plot = NewPlotCtl();
        ASSERT_TRUE(LoadDrawingFileChecked(path, plot, nullptr, TBrelReadSkipRec()))
            << "a drawing the reader takes";
        TSetViewAngle* view = nullptr;
        // Copies the pointer out as bytes at the member's offset, which works whatever the
        // member's alignment is; the view is copied the same way below.
        std::memcpy(&view, reinterpret_cast<const char*>(plot) + offsetof(TPlotCtl, lpViewAngle),
                    sizeof view);
        ASSERT_NE(view, nullptr);
        TSetViewAngle v;
        std::memcpy(&v, view, sizeof v);
        const TDiskSetPaper paper = v.PaperSize;
        const int32_t scale = v.nScale;
        EXPECT_EQ(scale, 1000);
        EXPECT_EQ(paper.nWidth, 420);
        EXPECT_EQ(paper.nHeight, 297);
        EXPECT_EQ(paper.nDirect, 1);
        DeletePlotCtl(plot);
        // Releasing the loaded drawing leaves the file alone; it goes when bg leaves this scope.
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    try {
        TLambdaTempBackground bg;
        path = bg.Path();
        // Unwinding destroys bg before the handler runs, so path, assigned just above, must by
        // then name a removed file.
        throw std::runtime_error("the window failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "also removed when the opening fails";
}

TEST(LambdaEditor, PaperRemapMovesTheOriginWithinThePrintableArea) {
    TSetViewAngle v{};
    // The margins leave 297 - 20 - 20 = 257 of the width and 420 - 10 - 10 = 400 of the height,
    // the divisors used in the calculation below.
    v.PaperSize = {297, 420, 10, 10, 20, 20, 1}; // turned: W 297, H 420
    v.dOrgX = 210.3, v.dOrgY = 148.4;
    // Same paper: the origin kept, cut to whole millimetres after adding 0.5.
    TSetViewAngle same = v;
    // Works on a copy, so v still has the uncut origin 210.3, 148.4 for the second remap.
    LambdaRemapPaper(same, TDiskSetPaper(v.PaperSize));
    EXPECT_EQ(double(same.dOrgX), 210);
    EXPECT_EQ(double(same.dOrgY), 148);
    // Onto A4 turned (W 210, H 297) with margins 5:
    // X (210.3 - 20) / 257 * 200 = 148.09, + 0.5 cut to 148, + 5;
    // Y (148.4 - 10) / 400 * 287 = 99.30, cut to 99, + 5.
    const TDiskSetPaper a4{210, 297, 5, 5, 5, 5, 1};
    LambdaRemapPaper(v, a4);
    const TDiskSetPaper now = v.PaperSize;
    EXPECT_EQ(double(v.dOrgX), 153);
    EXPECT_EQ(double(v.dOrgY), 104);
    EXPECT_EQ(now.nWidth, 297);
    // The view takes over the new paper too, not just the moved origin.
    EXPECT_EQ(now.nLeft, 5);
}

} // namespace
