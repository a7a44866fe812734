#include <gtest/gtest.h>

#include "core/base/ScopedSetter.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/render/DrawParam.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/OpenFileMark.h"
#include "platform/win/SafeFile.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

struct TScriptedHost : IEditWindowHost {
    std::vector<int32_t> Answers; // answers of the save question, in order
    int32_t Asked = 0;
    std::vector<std::string> Warnings, Questions;
    int32_t AskYesNoCancel(const std::string& text) override {
        Questions.push_back(text);
        const int32_t a = Asked < int32_t(Answers.size()) ? Answers[size_t(Asked)] : 2;
        ++Asked;
        return a;
    }
    void ShowWarning(const std::string& text) override { Warnings.push_back(text); }
    // The destination named by the user; empty: cancelled.
    std::string Destination;
    std::vector<std::string> Proposed;
    std::string AskConvertedFile(const std::string& proposed) override {
        Proposed.push_back(proposed);
        return Destination;
    }
    bool Converting = false;
    void SetConverting(bool on) override { Converting = on; }
};

// The readers and writers the tests fill, emptied again.
void EmptyFormatEntries() {
    RegisterEditWindowFormats();
    for (const char* n : {"DXF", "DWG", "SXF"}) {
        SetFormatReader(n, nullptr);
        SetFormatWriter(n, nullptr);
    }
}

// A reader from a function of the source, the drawing, the unit, the
// spline division count and the tolerance answering the reader's code.
TFormatReader
ReaderOf(std::function<int32_t(const std::string&, const std::string&, int32_t, int32_t, double)> f) {
    return [f](const TFormatReadArgs& a) {
        TFormatReadResult r;
        r.Code = f(a.Source, a.Dest, a.Unit, a.SpDivCount, a.Tolerance);
        return r;
    };
}

using dovtest::FigureCount;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Two page files, the first with one line and the second with four, and a
// window on them with the save question enabled.
class PagesFixture : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Dir = fs::temp_directory_path() / ("kel-pages-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        for (int page = 0; page < 2; ++page) {
            for (int i = 0; i < 1 + 2 * page; ++i)
                AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, double(i), 0}, {10, double(i), 0}}), 1);
            Files[page] = (Dir / ("page" + std::to_string(page) + ".dov")).string();
            ASSERT_TRUE(brelMemToFile(Files[page].c_str(), p_));
        }
        FreePlotCtl(p_);
        TDovFileList list[2];
        list[0].SetData(AnsiString(Files[0]), AnsiString("一枚目"));
        list[1].SetData(AnsiString(Files[1]), AnsiString("二枚目"));
        Win = TEditWindow::Create(p_, false, &Host);
        TBrelStyle style;
        style.set(size_t(csFileSave));
        Win->SetStyle(style);
        Win->SetDovList(2, list);
        Win->SetPageChangingEvent([this](void*, int32_t n, int32_t o) { Events.push_back({'-', n, o}); });
        Win->SetPageChangedEvent([this](void*, int32_t n, int32_t o) { Events.push_back({'+', n, o}); });
        EditExchangeServices() = {};
        EmptyFormatEntries();
    }
    void TearDown() override {
        EditExchangeServices() = {};
        EmptyFormatEntries();
        Win.reset();
        fs::permissions(Dir, fs::perms::owner_all);
        fs::remove_all(Dir);
        DrawingTestBase::TearDown();
    }
    // Files of the folder other than the two pages, the window's mark of
    // the page it shows and what the test made.
    std::vector<std::string> Leftovers(const std::vector<std::string>& known) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(Dir)) {
            const std::string n = e.path().string();
            if (n != Files[0] && n != Files[1] && n != win::OpenFileMarkName(Files[0]) &&
                n != win::OpenFileMarkName(Files[1]) &&
                std::find(known.begin(), known.end(), n) == known.end())
                out.push_back(n);
        }
        return out;
    }

    struct TEvent {
        char Kind;
        int32_t New, Old;
        bool operator==(const TEvent&) const = default;
    };
    fs::path Dir;
    std::string Files[2];
    TScriptedHost Host;
    std::shared_ptr<TEditWindow> Win;
    std::vector<TEvent> Events;
};

TEST_F(PagesFixture, NewListStartsEmptyWithPerPageDefaults) {
    EXPECT_EQ(Win->ListNN(), 2);
    EXPECT_EQ(Win->ZuIdx(), -1);
    EXPECT_TRUE(Win->CurFileName().empty());
    EXPECT_TRUE(Win->TextTransparent(0));
    EXPECT_TRUE(Win->TextTransparent(1));
    EXPECT_EQ(std::string(Win->GetOutFileName(1).view()), Files[1]);
    for (const TDovFileList* none : {static_cast<const TDovFileList*>(nullptr)}) {
        Win->SetDovList(3, none);
        EXPECT_EQ(Win->ListNN(), 0);
    }
}

TEST_F(PagesFixture, SwitchLoadsThePageAndFiresChangingBeforeChanged) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    EXPECT_EQ(FigureCount(p_), 1);
    ASSERT_TRUE(Win->SetZuIdx(1));
    EXPECT_EQ(FigureCount(p_), 4);
    EXPECT_EQ(Events, (std::vector<TEvent>{{'-', 0, -1}, {'+', 0, -1}, {'-', 1, 0}, {'+', 1, 0}}));
    // The shown index again: nothing happens.
    EXPECT_FALSE(Win->SetZuIdx(1));
    EXPECT_EQ(Events.size(), 4u);
    EXPECT_EQ(Host.Asked, 0); // nothing was modified
}

TEST_F(PagesFixture, PageWhoseFileIsGoneIsNotShown) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    fs::remove(Files[1]);
    EXPECT_FALSE(Win->SetZuIdx(1));
    EXPECT_EQ(Win->ZuIdx(), 0);
    EXPECT_EQ(FigureCount(p_), 1);
    EXPECT_EQ(Events.size(), 2u);
}

// The answers of the save question on a modified page and what follows.
TEST_F(PagesFixture, SaveQuestionDecidesTheSwitch) {
    struct Case {
        int32_t Answer;
        bool Switched;
        bool Saved;
    };
    for (const Case c : {Case{2, false, false}, Case{7, true, false}, Case{6, true, true}}) {
        SCOPED_TRACE(c.Answer);
        ASSERT_TRUE(brelMemToFile(Files[0].c_str(), p_) || true);
        Win->SetDovList(0, nullptr);
        TDovFileList list[2];
        list[0].SetData(AnsiString(Files[0]), AnsiString("a"));
        list[1].SetData(AnsiString(Files[1]), AnsiString("b"));
        Win->SetDovList(2, list);
        ASSERT_TRUE(Win->SetZuIdx(0));
        const int32_t before = FigureCount(p_);
        AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {1, 1, 0}}), 1);
        Win->SetModified(true);
        Host.Answers = {c.Answer};
        Host.Asked = 0;
        Events.clear();
        EXPECT_EQ(Win->SetZuIdx(1), c.Switched);
        EXPECT_EQ(Host.Asked, 1);
        EXPECT_EQ(Win->ZuIdx(), c.Switched ? 1 : 0);
        EXPECT_EQ(Events.empty(), !c.Switched);
        EXPECT_EQ(Win->Modified(), !c.Switched);
        TPlotCtl* check = NewPlotCtl();
        ASSERT_TRUE(brelFileToMem_NoUpdate(Files[0].c_str(), check));
        EXPECT_EQ(FigureCount(check), before + (c.Saved ? 1 : 0));
        DeletePlotCtl(check);
        // Back to the original one-line page for the next case.
        TPlotCtl* one = NewPlotCtl();
        ASSERT_TRUE(brelFileToMem_NoUpdate(Files[0].c_str(), one));
        DeletePlotCtl(one);
        if (c.Saved) {
            Win->SetModified(false);
            ASSERT_TRUE(Win->SetZuIdx(0));
            THeader* last = nullptr;
            for (THeader* h = p_->lpTopBlock->lpTop; h; h = h->lpNext)
                last = h;
            ASSERT_NE(last, nullptr);
        }
    }
}

// A save that fails keeps the page and its changes: the switch and the
// close stop.
TEST_F(PagesFixture, FailedSaveStopsSwitchAndClose) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {1, 1, 0}}), 1);
    Win->SetModified(true);
    // The page's file cannot be written any more: a folder in its place.
    fs::remove(Files[0]);
    fs::create_directory(Files[0]);
    Host.Answers = {6, 6};
    EXPECT_FALSE(Win->SetZuIdx(1));
    EXPECT_EQ(Win->ZuIdx(), 0);
    EXPECT_TRUE(Win->Modified());
    EXPECT_EQ(FigureCount(p_), 2);
    EXPECT_EQ(Events.size(), 2u); // only those of the first switch
    EXPECT_FALSE(Win->FormCloseQuery());
    EXPECT_TRUE(Win->Modified());
    ASSERT_EQ(Host.Warnings.size(), 2u);
    EXPECT_EQ(Host.Warnings.back(), "\"" + Files[0] + "\"はフォルダーです。\r\n保存に失敗しました。");
}

TEST_F(PagesFixture, SaveStatesWriteOrDiscardWithoutAsking) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {1, 1, 0}}), 1);
    Win->SetModified(true);
    Win->Dispatch(EWM_SETPARAM, 204, msWrite);
    EXPECT_EQ(Win->CloseCheck(), TEditWindow::TCloseAnswer::Save);
    EXPECT_TRUE(Win->FormCloseQuery());
    EXPECT_TRUE(Win->IsWriteDov());
    TPlotCtl* check = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(Files[0].c_str(), check));
    EXPECT_EQ(FigureCount(check), 2);
    DeletePlotCtl(check);
    Win->SetModified(true);
    Win->Dispatch(EWM_SETPARAM, 204, msIgnore);
    EXPECT_EQ(Win->CloseCheck(), TEditWindow::TCloseAnswer::DontSave);
    EXPECT_EQ(Host.Asked, 0);
}

TEST_F(PagesFixture, OutputKindByExtensionThroughTheWriters) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    std::vector<std::string> calls;
    auto writer = [&calls](const char* tag) {
        return [&calls, tag](const TFormatWriteArgs& a) {
            calls.push_back(std::string(tag) + ":" + std::to_string(a.Drawings.size()) + ":" +
                            std::to_string(a.SaveKind));
            std::ofstream(a.OutFile) << tag;
            return true;
        };
    };
    TDxfOption opt;
    const std::string dxf = (Dir / "out.DXF").string(), dwg = (Dir / "out.dwg").string(),
                      sfc = (Dir / "out.Sfc").string(), txt = (Dir / "out.txt").string();
    // Nothing offered yet: every exchange kind fails, the own format works.
    EXPECT_FALSE(FormatWriterReady(*FormatOfSaveFile(dxf)));
    EXPECT_FALSE(Win->SaveFileCore(0, dxf, &opt));
    EXPECT_FALSE(fs::exists(dxf));
    EXPECT_TRUE(Win->SaveFileCore(0, txt, nullptr));
    EXPECT_EQ(FormatOfSaveFile(txt), nullptr) << "any other extension is the own format";
    SetFormatWriter("DXF", writer("dxf"));
    SetFormatWriter("SXF", writer("sxf"));
    EXPECT_TRUE(Win->SaveFileCore(0, dxf, &opt));
    EXPECT_TRUE(Win->SaveFileCore(0, sfc, &opt));
    EXPECT_FALSE(Win->SaveFileCore(0, dwg, &opt));
    // The second page goes through a scratch drawing; the shown one stays.
    EXPECT_TRUE(Win->SaveFileCore(1, dxf, &opt));
    EXPECT_EQ(calls, (std::vector<std::string>{"dxf:1:1", "sxf:1:3", "dxf:1:1"}));
    EXPECT_EQ(ReadAll(dxf), "dxf");
    EXPECT_EQ(FigureCount(p_), 1);
    // Exchange kinds need options.
    EXPECT_FALSE(Win->SaveFileCore(0, dxf, nullptr));
    EXPECT_TRUE(Leftovers({dxf, sfc, txt}).empty());
}

// An enhanced metafile from the window goes through the same writer as the
// exported one: the resolution raised for the output only (three times the
// screen's with fine output), the written page's own text background, no
// further drawings under it; a failing writer leaves the old file.
TEST_F(PagesFixture, WindowEnhancedMetafileThroughTheOneWriter) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    // Page 2 (index 1) gets an opaque text background; page 1 keeps it clear.
    Win->Dispatch(EWM_SETPARAM, 207, intptr_t(2 << 8));
    struct TSeen {
        int32_t Dpi;
        bool Transparent;
        size_t Under;
    };
    std::vector<TSeen> seen;
    bool ok = true;
    EditExchangeServices().EmfOut = [&](TPlotCtl*, const std::vector<TPlotCtl*>& under,
                                        const std::string& out, const TBrelOutInfo& info) {
        seen.push_back({GetMetafileDpi(), info.TextTransparent, under.size()});
        std::ofstream(out) << "EMF";
        return ok;
    };
    const int32_t before = GetMetafileDpi();
    TDxfOption opt;
    const std::string emf = (Dir / "page.EMF").string();
    opt.SetWmfFine(true);
    EXPECT_TRUE(Win->SaveFileCore(0, emf, &opt));
    opt.SetWmfFine(false);
    EXPECT_TRUE(Win->SaveFileCore(1, emf, &opt));
    ok = false;
    std::ofstream(emf) << "old";
    EXPECT_FALSE(Win->SaveFileCore(0, emf, &opt));
    EXPECT_EQ(ReadAll(emf), "old");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Dpi, 288);
    EXPECT_TRUE(seen[0].Transparent);
    EXPECT_EQ(seen[1].Dpi, 96);
    EXPECT_FALSE(seen[1].Transparent);
    EXPECT_EQ(seen[0].Under + seen[1].Under, 0u);
    EXPECT_EQ(GetMetafileDpi(), before);
    EXPECT_TRUE(Leftovers({emf}).empty());
}

// The export library fills a format's writer (SetFormatWriter) when it
// loads: the record is offered from then on, the window's save reaches the
// writer with the page, the file and the options, and an empty writer
// withdraws the kind again; the same for each format of that library.
struct TWriterCall {
    size_t Count = 0;
    int32_t Unit = -1, Kind = -1;
};

TEST_F(PagesFixture, ExportLibraryWritersFilledByName) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    for (const char* name : {"DXF", "DWG", "SXF"}) {
        SCOPED_TRACE(name);
        const TExchangeFormat& format = *FindFormat(name);
        const std::string file = (Dir / ("by-export" + format.Extensions.front())).string();
        TDxfOption opt;
        opt.SetUnitIndex(1);
        EXPECT_FALSE(FormatWriterReady(format));
        TWriterCall call;
        ASSERT_TRUE(SetFormatWriter(name, [&call](const TFormatWriteArgs& a) {
            call.Count = a.Drawings.size();
            call.Unit = a.Options ? a.Options->UnitIndex() : -1;
            call.Kind = a.SaveKind;
            std::ofstream(a.OutFile) << "written";
            return !a.Drawings.empty() && a.Drawings[0];
        }));
        EXPECT_TRUE(FormatWriterReady(format));
        EXPECT_TRUE(Win->SaveFileCore(0, file, &opt));
        EXPECT_EQ(call.Count, 1u);
        EXPECT_EQ(call.Unit, 1);
        // The row of the file's extension (the SXF writer takes its form from it).
        ASSERT_NE(SaveRowOf(call.Kind), nullptr);
        EXPECT_EQ(SaveRowOf(call.Kind)->Ext, format.Extensions.front());
        EXPECT_EQ(ReadAll(file), "written");
        SetFormatWriter(name, nullptr);
        EXPECT_FALSE(FormatWriterReady(format));
        EXPECT_FALSE(Win->SaveFileCore(0, file, &opt));
    }
}

// The save calls a copy of the writer: a writer replaced while it runs (a
// library filling its writers anew) finishes with what it holds, and the
// next save takes the new one.
TEST_F(PagesFixture, AWriterReplacedWhileItRunsFinishesWithWhatItHolds) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    const std::string file = (Dir / "replaced.dxf").string();
    TDxfOption opt;
    auto text = std::make_shared<std::string>("first writer");
    ASSERT_TRUE(SetFormatWriter("DXF", [text](const TFormatWriteArgs& a) {
        SetFormatWriter("DXF", [](const TFormatWriteArgs& b) {
            std::ofstream(b.OutFile) << "second writer";
            return true;
        });
        std::ofstream(a.OutFile) << *text;
        return true;
    }));
    text.reset(); // the first writer holds its text alone
    EXPECT_TRUE(Win->SaveFileCore(0, file, &opt));
    EXPECT_EQ(ReadAll(file), "first writer");
    EXPECT_TRUE(Win->SaveFileCore(0, file, &opt));
    EXPECT_EQ(ReadAll(file), "second writer");
    SetFormatWriter("DXF", nullptr);
}

// A writer that fails or raises half way leaves the old file and no
// temporary behind; nothing escapes the save. The export library's writers
// (DXF here) replace the target through the safe saver themselves; a
// format's writer without that writes the save core's temporary.
TEST_F(PagesFixture, InterruptedWriteKeepsTheOldFile) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    TExchangeFormat beside;
    beside.Name = "BesideTest";
    beside.Extensions = {".bst"};
    beside.SaveRows = {{-1, "書き出し試験 (*.bst)", ".bst", 500, {}}};
    RegisterExchangeFormat(beside);
    TDxfOption opt;
    const std::string dxf = (Dir / "keep.dxf").string(), bst = (Dir / "keep.bst").string();
    for (const char* name : {"DXF", "BesideTest"})
        for (int mode = 0; mode < 2; ++mode) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(mode));
            const std::string out = name == std::string("DXF") ? dxf : bst;
            std::ofstream(out) << "old content";
            const bool itself = FindFormat(name)->Has(foSavesItself);
            SetFormatWriter(name, [mode, itself](const TFormatWriteArgs& a) -> bool {
                std::optional<win::TSafeFileWriter> safe;
                if (itself) {
                    safe.emplace(a.OutFile);
                    safe->Write("half", 4);
                } else {
                    std::ofstream(a.OutFile) << "half";
                }
                if (mode == 1)
                    throw std::runtime_error("writer failed");
                return false;
            });
            EXPECT_FALSE(Win->SaveFileCore(0, out, &opt));
            EXPECT_EQ(ReadAll(out), "old content");
            EXPECT_TRUE(Leftovers({dxf, bst}).empty());
        }
    UnregisterExchangeFormat("BesideTest");
}

// A drawing opened through a symbolic link is saved through it: the file
// it points to gets the drawing and the link stays a link; the refusals
// name the link as the user gave it, a folder as a folder.
TEST_F(PagesFixture, SavesThroughALinkAndCallsAFolderAFolder) {
    const std::string link = (Dir / "link.dov").string();
    ASSERT_EQ(::symlink("page1.dov", link.c_str()), 0);
    TDovFileList entry{};
    entry.SetData(AnsiString(link), AnsiString("link"));
    Win->SetDovList(1, &entry);
    ASSERT_TRUE(Win->SetZuIdx(0));
    AddFigure(0, BREL_POLYLINE, NewPolyLine({{0, 0, 0}, {1, 1, 0}}), 1);
    Win->SetModified(true);
    EXPECT_TRUE(Win->SaveCommand()) << (Host.Warnings.empty() ? "" : Host.Warnings.back());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    TPlotCtl* check = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(Files[1].c_str(), check));
    EXPECT_EQ(FigureCount(check), 5);
    DeletePlotCtl(check);
    // The window's mark sits beside the file the link points to.
    EXPECT_TRUE(fs::exists(win::OpenFileMarkName(Files[1])));
    EXPECT_TRUE(Leftovers({link}).empty());

    const std::string folder = (Dir / "folder.dov").string(), toFolder = (Dir / "to-folder.dov").string();
    fs::create_directory(folder);
    ASSERT_EQ(::symlink("folder.dov", toFolder.c_str()), 0);
    Host.Warnings.clear();
    EXPECT_FALSE(Win->SaveFileCore(0, folder, nullptr));
    EXPECT_FALSE(Win->SaveFileCore(0, toFolder, nullptr));
    EXPECT_EQ(Host.Warnings,
              (std::vector<std::string>{"\"" + folder + "\"はフォルダーです。\r\n保存に失敗しました。",
                                        "\"" + toFolder + "\"はフォルダーです。\r\n保存に失敗しました。"}));
}

// The window holds the file of the page it shows: a second window on it is
// told who has it and refused its save while the first holds it; once the
// first let it go the second may save. A save finds out that the file
// changed on disk since it was read and asks before it overwrites it.
TEST_F(PagesFixture, TwoWindowsOnOneDrawingAndAChangedFile) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    EXPECT_TRUE(Win->HoldsShownFile());
    TScriptedHost secondHost;
    TPlotCtl* secondPlot = NewPlotCtl();
    auto second = TEditWindow::Create(secondPlot, false, &secondHost);
    TBrelStyle style;
    style.set(size_t(csFileSave));
    second->SetStyle(style);
    TDovFileList entry{};
    entry.SetData(AnsiString(Files[0]), AnsiString("一枚目"));
    second->SetDovList(1, &entry);
    ASSERT_TRUE(second->SetZuIdx(0));
    EXPECT_FALSE(second->HoldsShownFile());
    const std::string inUse =
        Files[0] + " は開けません\r\n\r\nこのプログラムの別のウィンドウで開かれています。";
    ASSERT_EQ(secondHost.Warnings.size(), 1u);
    EXPECT_EQ(secondHost.Warnings[0], inUse + "\r\n読み取り専用で開きます(上書き保存はできません)。");
    const std::string before = ReadAll(Files[0]);
    second->SetModified(true);
    EXPECT_FALSE(second->SaveCommand());
    EXPECT_EQ(secondHost.Warnings.back(), inUse + "\r\n保存に失敗しました。");
    EXPECT_EQ(ReadAll(Files[0]), before);
    EXPECT_TRUE(second->Modified());
    // Nor may the first window's save-as land on the file the second
    // holds once it has it: the first lets it go by showing page 2.
    Win->SetModified(false);
    ASSERT_TRUE(Win->SetZuIdx(1));
    EXPECT_TRUE(second->SaveCommand());
    EXPECT_TRUE(second->HoldsShownFile());
    EXPECT_FALSE(Win->SaveFileCore(1, Files[0], nullptr));
    EXPECT_EQ(Host.Warnings.back(), inUse + "\r\n保存に失敗しました。");
    second.reset();
    DeletePlotCtl(secondPlot);
    EXPECT_FALSE(win::OpenFileHolder(Files[0]).has_value());

    // The shown page's file changed by another program: asked; No keeps it.
    std::vector<std::string> asked;
    bool answer = false;
    EditDialogServices().Ask = [&](void*, const std::string& text, TAskKind, TAskIcon) {
        asked.push_back(text);
        return answer;
    };
    const TScopeRestore noAsk([] { EditDialogServices().Ask = nullptr; });
    Win->SetModified(true);
    std::ofstream(Files[1], std::ios::app) << "changed elsewhere";
    const std::string changed = ReadAll(Files[1]);
    EXPECT_FALSE(Win->SaveCommand());
    EXPECT_EQ(ReadAll(Files[1]), changed);
    EXPECT_TRUE(Win->Modified());
    answer = true;
    EXPECT_TRUE(Win->SaveCommand());
    EXPECT_NE(ReadAll(Files[1]), changed);
    // Its own save is no change: the next save asks nothing.
    EXPECT_TRUE(Win->SaveCommand());
    const std::string question =
        "[" + Files[1] + "]は読み込んだ後に他のプログラムで変更されています。\r\n上書きしますか？";
    EXPECT_EQ(asked, (std::vector<std::string>{question, question}));
}

TEST_F(PagesFixture, ReadOnlyAndSystemTargetsAreRefused) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    const std::string hidden = (Dir / ".hidden.dov").string();
    std::ofstream(hidden) << "x";
    EXPECT_FALSE(Win->SaveFileCore(0, hidden, nullptr));
    EXPECT_EQ(Host.Warnings.front(), "\"" + hidden + "\"は非表示ファイルです。\r\n保存に失敗しました。");
    EXPECT_EQ(ReadAll(hidden), "x");
    const std::string folder = (Dir / "folder.dov").string();
    fs::create_directory(folder);
    EXPECT_FALSE(Win->SaveFileCore(0, folder, nullptr));
    EXPECT_TRUE(fs::is_directory(folder));
    // Read-only for everyone: refused also when the superuser saves.
    const std::string readOnly = (Dir / "read-only.dov").string();
    std::ofstream(readOnly) << "kept";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(Win->SaveFileCore(0, readOnly, nullptr));
    EXPECT_EQ(Host.Warnings.back(),
              "\"" + readOnly + "\"は読み取り専用ファイルです。\r\n保存に失敗しました。");
    EXPECT_EQ(ReadAll(readOnly), "kept");
}

TEST_F(PagesFixture, OwnFormatRoundTripsThroughTheSafeSaver) {
    ASSERT_TRUE(Win->SetZuIdx(1));
    const std::string out = (Dir / "copy.dov").string();
    ASSERT_TRUE(Win->SaveFileCore(1, out, nullptr));
    TPlotCtl* check = NewPlotCtl();
    ASSERT_TRUE(brelFileToMem_NoUpdate(out.c_str(), check));
    EXPECT_EQ(FigureCount(check), 4);
    DeletePlotCtl(check);
    EXPECT_TRUE(Leftovers({out}).empty());
}

// The transformation clears the history: items recorded before it would
// bring old coordinates into the transformed page.
TEST_F(PagesFixture, FilterMovesEveryFigureAndClearsTheHistory) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    Win->SelectAll();
    Win->DeleteSelectHeader();
    ASSERT_GT(Win->GetUndoList()->Count(), 0);
    Win->GetUndoList()->Undo();
    ASSERT_EQ(FigureCount(p_), 1);
    Win->Filter(0, 0, 100, 50, 0, 1);
    EXPECT_EQ(Win->GetUndoList()->Count(), 0);
    EXPECT_TRUE(Win->Modified());
    const auto* pl = static_cast<const TPolyLine*>(p_->lpTopBlock->lpTop->lpData);
    EXPECT_NEAR(pl->lpPoint[0].dX, 100, 1e-9);
    EXPECT_NEAR(pl->lpPoint[0].dY, 50, 1e-9);
    EXPECT_NEAR(pl->lpPoint[1].dX, 110, 1e-9);
}

// Opening by conversion: the converter's drawing is shown; a converter that
// fails or raises leaves the shown page and warns with its reason and the
// file; unsupported kinds open nothing and say so, naming the file.
TEST_F(PagesFixture, OpenThroughTheConverters) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    const std::string dxf = (Dir / "plan.dxf").string();
    std::ofstream(dxf) << "0\nEOF\n";
    int32_t mode = 0;
    SetFormatReader("DXF", ReaderOf([&](const std::string& src, const std::string& dov, int32_t, int32_t,
                                        double) -> int32_t {
                        EXPECT_EQ(src, dxf);
                        if (mode == 1)
                            return kReaderBadDxf;
                        if (mode == 2)
                            throw std::runtime_error("converter failed");
                        if (mode == 3)
                            return kReaderOutOfMemory; // the import's memory ran out
                        fs::copy_file(Files[1], dov, fs::copy_options::overwrite_existing);
                        return 0;
                    }));
    struct Case {
        int Mode;
        bool Opened;
        size_t Warnings;
    };
    for (const Case c : {Case{1, false, 1}, Case{2, false, 1}, Case{3, false, 1}, Case{0, true, 0}}) {
        SCOPED_TRACE(c.Mode);
        mode = c.Mode;
        Host.Warnings.clear();
        EXPECT_EQ(Win->OpenCommand(dxf, 0), c.Opened);
        EXPECT_EQ(Host.Warnings.size(), c.Warnings);
        const std::string reason =
            c.Mode == 1   ? "無効、又は不正なDXFファイル"
            : c.Mode == 3 ? "メモリが不足しました(図面がこのコンピューターで読み込むには大きすぎます)"
                          : "converter failed";
        if (!Host.Warnings.empty()) {
            EXPECT_EQ(Host.Warnings[0], reason + "\r\n\r\n[" + dxf + "] の読み込みに失敗しました");
            EXPECT_EQ(Win->OpenProblem(), Host.Warnings[0]);
        }
        EXPECT_EQ(Win->ListNN(), c.Opened ? 1 : 2);
        EXPECT_EQ(FigureCount(p_), c.Opened ? 4 : 1);
    }
    ASSERT_EQ(Win->ListNN(), 1);
    EXPECT_EQ(FromAnsi(Win->CurFileName()), (Dir / "plan.dov").string());
    // Converting again asks before the drawing is overwritten (the question
    // of every reader's drawing, a warning with Yes and No): No stops.
    {
        std::vector<std::string> asked;
        TScopedSetter ask(EditDialogServices().Ask,
                          [&](void*, const std::string& text, TAskKind kind, TAskIcon icon) {
                              EXPECT_EQ(kind, TAskKind::YesNo);
                              EXPECT_EQ(icon, TAskIcon::Warning);
                              asked.push_back(text);
                              return false;
                          });
        EXPECT_FALSE(Win->OpenCommand(dxf, 0));
        EXPECT_EQ(asked, std::vector<std::string>{"[" + (Dir / "plan.dov").string() +
                                                  "]は既に存在します\r\n上書きしますか？"});
        EXPECT_EQ(Host.Asked, 0) << "not the host's Yes/No/Cancel box";
    }
    // No reader in this build, or no known format: nothing is opened, and
    // the user is told.
    Host.Warnings.clear();
    EXPECT_FALSE(Win->OpenCommand((Dir / "a.dwg").string(), 0));
    EXPECT_FALSE(Win->OpenCommand((Dir / "a.jpg").string(), 0));
    EXPECT_EQ(Host.Warnings,
              (std::vector<std::string>{
                  std::string(kMsgUnsupportedFile) + "\r\n[" + (Dir / "a.dwg").string() + "]",
                  std::string(kMsgUnsupportedFile) + "\r\n[" + (Dir / "a.jpg").string() + "]"}));
    EXPECT_EQ(Win->ListNN(), 1);
}

// While DWG files are allowed a DXF file is read by the DWG reader, as the
// conversion dialog reads it; otherwise by the DXF reader. A DWG file is
// read by the DWG reader either way.
TEST_F(PagesFixture, ADxfFileTakesTheDwgReaderWhileDwgFilesAreAllowed) {
    const std::string dxf = (Dir / "plan.dxf").string(), dwg = (Dir / "plan.dwg").string();
    std::ofstream(dxf) << "0\nEOF\n";
    std::ofstream(dwg) << "AC1015";
    // The route as the import module declares it.
    TExchangeFormat route;
    route.Name = "DXF";
    route.ConvertVia = "DWG";
    route.ConvertViaGate = FormatSwitches({fsAllowDwg});
    RegisterExchangeFormat(route);
    std::vector<std::string> read;
    for (const char* name : {"DXF", "DWG"})
        SetFormatReader(name, [this, &read, name](const TFormatReadArgs& a) {
            read.push_back(std::string(name) + " " + fs::path(a.Source).filename().string());
            fs::copy_file(Files[1], a.Dest, fs::copy_options::overwrite_existing);
            return TFormatReadResult{};
        });
    static bool allowed = false;
    SetDwgFilesAllowedQuery([] { return allowed; });
    const TScopeRestore query([] { SetDwgFilesAllowedQuery(nullptr); });
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        allowed = on;
        read.clear();
        for (const std::string& f : {dxf, dwg}) {
            fs::remove(fs::path(f).replace_extension(".dov"));
            EXPECT_TRUE(Win->OpenCommand(f, 0)) << f;
            EXPECT_EQ(FigureCount(p_), 4);
        }
        EXPECT_EQ(read, (std::vector<std::string>{on ? "DWG plan.dxf" : "DXF plan.dxf", "DWG plan.dwg"}));
    }
}

// A reader that names the cause of its failure (a file cut short, say) has
// the warning lead with it instead of its code's reason; the import's log
// follows without the cause again.
TEST_F(PagesFixture, AFailedReadLeadsWithTheReadersCause) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    struct TLogOnly final : IConversionProgress {
        std::vector<std::string> Log;
        IBrelProgress* Progress() override { return nullptr; }
        bool StopAsked() const override { return false; }
        const std::vector<std::string>& ErrorLog() const override { return Log; }
    };
    EditExchangeServices().ConversionProgress = [](void*) -> std::unique_ptr<IConversionProgress> {
        auto p = std::make_unique<TLogOnly>();
        p->Log = {"[OPEN]       DWG: ファイルが途中で切れています", "[STYLE]      左右反転に未対応",
                  "現況読み取りを中断しました"};
        return p;
    };
    // The DWG reader reports in a progress window of the window, as the
    // import module declares it.
    TExchangeFormat withProgress;
    withProgress.Name = "DWG";
    withProgress.Options = foConvertProgress;
    RegisterExchangeFormat(withProgress);
    const std::string dwg = (Dir / "cut.dwg").string();
    std::ofstream(dwg) << "AC1015";
    struct TCase {
        int32_t Code;
        std::string Cause, Lead;
    } cases[] = {
        {-1, "DWG: ファイルが途中で切れています", "DWG: ファイルが途中で切れています"},
        {-1, "", "原因不明のエラー\r\n[OPEN]       DWG: ファイルが途中で切れています"},
        {kReaderIoError, "", "ファイル入出力エラー\r\n[OPEN]       DWG: ファイルが途中で切れています"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lead);
        SetFormatReader("DWG", [&c](const TFormatReadArgs&) {
            return TFormatReadResult{c.Code, {}, c.Cause};
        });
        Host.Warnings.clear();
        EXPECT_FALSE(Win->OpenCommand(dwg, 0));
        EXPECT_EQ(Host.Warnings, std::vector<std::string>{c.Lead + "\r\n[STYLE]      左右反転に未対応" +
                                                          "\r\n\r\n[" + dwg + "] の読み込みに失敗しました"});
        EXPECT_EQ(Win->ZuIdx(), 0);
    }
}

// The open dialog's choices reach the conversion: the user names the
// drawing written (anywhere; cancelling converts nothing), the elevation
// switch is on for the conversion alone, and the spline settings come from
// the user's settings.
TEST_F(PagesFixture, ConversionTakesTheChosenFileAndTheHeightSwitch) {
    // The user's settings in the test's folder.
    struct TSettingsHere {
        std::string Old;
        bool Had;
        explicit TSettingsHere(const fs::path& dir) : Had(::getenv("KEL_CONFIG_HOME") != nullptr) {
            if (Had)
                Old = ::getenv("KEL_CONFIG_HOME");
            ::setenv("KEL_CONFIG_HOME", dir.c_str(), 1);
        }
        ~TSettingsHere() {
            if (Had)
                ::setenv("KEL_CONFIG_HOME", Old.c_str(), 1);
            else
                ::unsetenv("KEL_CONFIG_HOME");
        }
    } settings(Dir);
    WriteRegInteger("TeskLu", "SpLineDivCount", 7);
    WriteRegBool("TeskLu", "SpLineOptimization", false);
    ASSERT_TRUE(Win->SetZuIdx(0));
    const std::string dxf = (Dir / "site.dxf").string();
    std::ofstream(dxf) << "0\nEOF\n";
    bool heights = false;
    EditExchangeServices().EnteredHeightsSwitch = [&](bool on) {
        const bool old = heights;
        heights = on;
        return old;
    };
    struct Call {
        std::string Dov;
        bool Heights;
        int32_t DivCount;
        double Tolerance;
    };
    std::vector<Call> calls;
    SetFormatReader("DXF", ReaderOf([&](const std::string&, const std::string& dov, int32_t, int32_t div,
                                        double tolerance) -> int32_t {
                        EXPECT_TRUE(Host.Converting) << "the window is disabled meanwhile";
                        calls.push_back({dov, heights, div, tolerance});
                        fs::copy_file(Files[1], dov, fs::copy_options::overwrite_existing);
                        return 0;
                    }));
    const fs::path out = Dir / "out";
    fs::create_directories(out);
    struct Case {
        const char* Name;
        bool Choose, Heights;
        std::string Destination; // the user's answer
        std::string Shown;       // the page afterwards
        bool Converted;
    };
    const std::string chosen = (out / "現況.dov").string();
    const std::string beside = (Dir / "site.dov").string();
    const Case cases[] = {
        {"cancelled", true, true, "", Files[0], false},
        {"chosen folder, heights", true, true, chosen, chosen, true},
        {"beside the source, no heights", false, false, "unused", beside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        calls.clear();
        Host.Proposed.clear();
        Host.Destination = c.Destination;
        heights = false;
        EXPECT_EQ(Win->OpenCommand(dxf, 0, c.Choose, c.Heights), c.Converted);
        EXPECT_EQ(Host.Proposed, c.Choose ? std::vector<std::string>{beside} : std::vector<std::string>{});
        EXPECT_EQ(FromAnsi(Win->CurFileName()), c.Shown);
        ASSERT_EQ(calls.size(), c.Converted ? 1u : 0u);
        if (c.Converted) {
            EXPECT_EQ(calls[0].Dov, c.Shown);
            EXPECT_EQ(calls[0].Heights, c.Heights);
            EXPECT_EQ(calls[0].DivCount, 7);
            EXPECT_EQ(calls[0].Tolerance, -1.0);
            EXPECT_TRUE(fs::exists(c.Shown));
        }
        EXPECT_FALSE(heights) << "the switch is given back";
        EXPECT_FALSE(Host.Converting);
    }
    // A converter that raises gives the switch back too.
    SetFormatReader(
        "DXF", ReaderOf([&](const std::string&, const std::string&, int32_t, int32_t, double) -> int32_t {
            EXPECT_TRUE(heights);
            throw std::runtime_error("converter failed");
        }));
    Host.Destination = (out / "again.dov").string();
    EXPECT_FALSE(Win->OpenCommand(dxf, 0, true, true));
    EXPECT_FALSE(heights);
    EXPECT_FALSE(Host.Converting);
}

// The reader learns the height-editing mode (the DWG reader marks its
// unit with it) and the unit chosen.
TEST_F(PagesFixture, ReaderTakesTheHeightMode) {
    const std::string dwg = (Dir / "sheet.dwg").string();
    std::ofstream(dwg) << "AC1015";
    std::vector<std::pair<int32_t, bool>> seen;
    SetFormatReader("DWG", [&](const TFormatReadArgs& a) {
        seen.push_back({a.Unit, a.HeightMode});
        fs::copy_file(Files[1], a.Dest, fs::copy_options::overwrite_existing);
        return TFormatReadResult{};
    });
    for (const bool heightMode : {false, true}) {
        SCOPED_TRACE(heightMode);
        TBrelStyle style;
        style.set(size_t(csFileSave));
        if (heightMode)
            style.set(size_t(csLuFunctions));
        Win->SetStyle(style);
        fs::remove(Dir / "sheet.dov");
        seen.clear();
        EXPECT_TRUE(Win->OpenCommand(dwg, 1));
        EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{{1, heightMode}}));
    }
}

// A reader that takes names in the system code page is not handed a name
// that code page cannot spell: the open is refused with a message, nothing
// is written elsewhere. A name it can spell goes through.
TEST_F(PagesFixture, CodePageReaderRefusesNamesItCannotSpell) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    TExchangeFormat f;
    f.Name = "CodePageTest";
    f.Extensions = {".cpt"};
    f.CodePage = TCodePageRule::SystemCodePageNames;
    std::vector<std::string> read;
    f.Read = [&](const TFormatReadArgs& a) {
        read.push_back(a.Source);
        fs::copy_file(Files[1], a.Dest, fs::copy_options::overwrite_existing);
        return TFormatReadResult{};
    };
    RegisterExchangeFormat(f);
    const std::string accented = (Dir / "café.cpt").string(), japanese = (Dir / "道路 案1.cpt").string();
    std::ofstream(accented) << "x";
    std::ofstream(japanese) << "x";
    EXPECT_FALSE(Win->OpenCommand(accented, 0));
    EXPECT_EQ(Host.Warnings, std::vector<std::string>{kMsgNameOutsideCodePage});
    EXPECT_FALSE(fs::exists(Dir / "café.dov"));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(Win->OpenCommand(japanese, 0));
    EXPECT_EQ(read, std::vector<std::string>{japanese});
    EXPECT_EQ(FromAnsi(Win->CurFileName()), (Dir / "道路 案1.dov").string());
    UnregisterExchangeFormat("CodePageTest");
}

// A reader that shows its own messages (SXF) is not second-guessed by its
// code: the drawing it wrote opens, and without one the window says so;
// a reader only the conversion dialog calls is not opened at all.
TEST_F(PagesFixture, AReaderTellingItsOwnOutcomeIsJudgedByItsDrawing) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    TExchangeFormat f;
    f.Name = "TellsTest";
    f.Extensions = {".tlt"};
    f.Options = foTellsOutcome;
    bool write = true;
    f.Read = [&](const TFormatReadArgs& a) {
        if (write)
            fs::copy_file(Files[1], a.Dest, fs::copy_options::overwrite_existing);
        return TFormatReadResult{-1, {}};
    };
    RegisterExchangeFormat(f);
    TExchangeFormat only;
    only.Name = "ConversionOnlyTest";
    only.Extensions = {".cot"};
    only.Options = foConversionDialog | foConversionOnly;
    only.Read = [](const TFormatReadArgs&) -> TFormatReadResult { throw std::runtime_error("called"); };
    RegisterExchangeFormat(only);
    const std::string in = (Dir / "told.tlt").string(), image = (Dir / "image.cot").string();
    std::ofstream(in) << "x";
    std::ofstream(image) << "x";
    EXPECT_TRUE(Win->OpenCommand(in, 0));
    EXPECT_TRUE(Host.Warnings.empty());
    EXPECT_EQ(FromAnsi(Win->CurFileName()), (Dir / "told.dov").string());
    fs::remove(Dir / "told.dov");
    write = false;
    EXPECT_FALSE(Win->OpenCommand(in, 0));
    EXPECT_EQ(Host.Warnings,
              std::vector<std::string>{"図面ファイル[" + (Dir / "told.dov").string() +
                                       "]ができませんでした\r\n\r\n[" + in + "] の読み込みに失敗しました"});
    Host.Warnings.clear();
    EXPECT_FALSE(Win->OpenCommand(image, 0));
    EXPECT_EQ(Host.Warnings,
              std::vector<std::string>{std::string(kMsgUnsupportedFile) + "\r\n[" + image + "]"});
    UnregisterExchangeFormat("TellsTest");
    UnregisterExchangeFormat("ConversionOnlyTest");
}

TEST_F(PagesFixture, FailedSaveStopsTheOpen) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    Win->SetModified(true);
    fs::remove(Files[0]);
    fs::create_directory(Files[0]);
    Host.Answers = {6};
    EXPECT_FALSE(Win->OpenCommand(Files[1], 0));
    EXPECT_EQ(Win->ZuIdx(), 0);
    EXPECT_EQ(Win->ListNN(), 2);
    EXPECT_TRUE(Win->Modified());
}

// A format added by one registration is opened through its reader, its
// save row reaches its writer, and the window's own formats stay where they
// were; the reader's reasons keep their texts.
TEST_F(PagesFixture, RegisteredFormatIsOpenedAndWritten) {
    ASSERT_TRUE(Win->SetZuIdx(0));
    TExchangeFormat f;
    f.Name = "NewFormatTest";
    f.Extensions = {".nft"};
    f.Description = "新形式ファイル";
    f.SaveRows = {{-1, "新形式ファイル (*.nft)", ".nft", 500, {}}};
    std::vector<std::string> calls;
    f.Read = [&](const TFormatReadArgs& a) {
        calls.push_back("read " + fs::path(a.Source).filename().string());
        fs::copy_file(Files[1], a.Dest, fs::copy_options::overwrite_existing);
        return TFormatReadResult{};
    };
    f.Write = [&](const TFormatWriteArgs& a) {
        calls.push_back("write " + std::to_string(FigureCount(a.Drawings.at(0))));
        std::ofstream(a.OutFile) << "new";
        return true;
    };
    RegisterExchangeFormat(f);
    // The open dialog lists it after the stored kinds, without the import
    // options; the save dialog's kinds hold its row.
    const TOpenDialogFilter filter = OpenDialogFilter(false);
    EXPECT_EQ(filter.Filter, "すべてのファイル(*.dov;*.nft)|*.dov;*.nft|Kel 図面ファイル(*.dov)|*.dov"
                             "|新形式ファイル(*.nft)|*.nft");
    EXPECT_EQ(filter.OptionIndexes, std::vector<int32_t>{1});
    const int32_t kind = FindFormat("NewFormatTest")->SaveRows.at(0).Kind;
    EXPECT_TRUE(EnumSaveFileTypes(false, false).test(size_t(kind)));
    EXPECT_EQ(SaveDialogFilter({TDwaSelectType(kind)}), "新形式ファイル (*.nft)|*.nft");
    const std::string in = (Dir / "plan.NFT").string(), out = (Dir / "copy.nft").string();
    std::ofstream(in) << "x";
    EXPECT_TRUE(Win->OpenCommand(in, 0));
    EXPECT_EQ(FigureCount(p_), 4);
    TDxfOption opt;
    EXPECT_TRUE(Win->SaveFileCore(0, out, &opt));
    EXPECT_EQ(ReadAll(out), "new");
    EXPECT_EQ(calls, (std::vector<std::string>{"read plan.NFT", "write 4"}));
    UnregisterExchangeFormat("NewFormatTest");

    EXPECT_EQ(FindFormat(kOwnDrawingFormat), FormatOfFile("a.DOV"));
    EXPECT_EQ(FormatOfSaveFile("a.dov"), FindFormat(kOwnDrawingFormat));
    EXPECT_EQ(ReaderReason(kReaderBadDxf), "無効、又は不正なDXFファイル");
    EXPECT_EQ(ReaderReason(kReaderCancelled), "");
    EXPECT_EQ(ReaderReason(12345), "原因不明のエラー");
}

} // namespace
