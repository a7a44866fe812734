// The pages and files of the edit window: the page list, the page switch
// with its save question, reload, the close query, the save core over the
// output kinds and the whole-page transformation.
#include "core/base/ScopedSetter.h"
#include "core/base/Stream.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/OutputMessages.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/DrawingMeasures.h"
#include "engine/editwin/DrawingOutput.h"
#include "engine/editwin/DwgSaveSettings.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/editwin/internal/PageLux.h"
#include "engine/editwin/internal/WriteBeside.h"
#include "engine/render/BlockLayout.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/DrawingMove.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/FreedMemory.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/OpenFileMark.h"
#include "platform/win/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

std::string EntryText(const char* bytes, size_t max) {
    return FromAnsi(std::string_view(bytes, strnlen(bytes, max)));
}

// Runs the body; an exception becomes false and a log line.
template <class F> bool Guarded(const char* what, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        SetLastErrorMessage(std::string(what) + ": " + e.what());
    } catch (...) {
        SetLastErrorMessage(std::string(what) + ": unknown error");
    }
    std::fprintf(stderr, "%s\n", LastErrorMessage().c_str());
    return false;
}

// A loaded drawing shows view number 1 (the first numbered view when it has
// none): slot 0 becomes an alias of it. A drawing written without any sheet
// gets one in memory, an A0 sheet at the scale that holds its figures, so
// that it opens fitted to them (the file is not changed).
void SelectCurrentView(TPlotCtl* p) {
    if (!p || IsTableRecord(p->lpViewAngle[0]))
        return;
    p->lpViewAngle[0] = nullptr;
    for (int i = 1; i < kViewCount; ++i)
        if (IsTableRecord(p->lpViewAngle[i])) {
            p->lpViewAngle[0] = p->lpViewAngle[i];
            return;
        }
    const TDiskSetPaper a0{1189, 841, 0, 0, 0, 0, 1};
    {
        TDovCanvas cv;
        cv.BeginAppendDataMem(p);
        cv.addViewAngle(1, 1000, "A0横", 594.5, 420.5, 0, 0, 0, &a0);
        cv.EndWriteData();
    }
    for (int i = 1; i < kViewCount && !p->lpViewAngle[0]; ++i)
        if (IsTableRecord(p->lpViewAngle[i]))
            p->lpViewAngle[0] = p->lpViewAngle[i];
    if (p->lpViewAngle[0])
        AutoScaleDrawing(p, true, 10);
}

// The file a save of file writes: the end of its chain of symbolic links
// (a link relative to its own folder), else file itself.
std::string LinkTarget(const std::string& file) {
    namespace fs = std::filesystem;
    fs::path p(file);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec)
            return p.string();
        const fs::path to = fs::read_symlink(p, ec);
        if (ec)
            return p.string();
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

// "<file> は開けません" and who holds it.
std::string InUseText(const std::string& file, const win::TMarkHolder& holder) {
    std::string who;
    if (holder.ThisProcess())
        who = "このプログラムの別のウィンドウで開かれています。";
    else if (holder.Pid > 0)
        who = "別のプログラム(プロセス番号 " + std::to_string(holder.Pid) +
              (holder.Host.empty() ? std::string() : "、" + holder.Host) + ")で開かれています。";
    else
        who = "別のウィンドウで開かれています。";
    return file + " は開けません" + "\r\n\r\n" + who;
}

} // namespace

TEditExchangeServices& EditExchangeServices() noexcept {
    static TEditExchangeServices services;
    return services;
}

// ---------------------------------------------------------------------------
// Page list

int32_t TEditWindow::SetDovList(int32_t nn, const TDovFileList* list) {
    FPages.clear();
    FDefScaleAry.clear();
    FOpeParamAry.clear();
    FTextTransparentAry.clear();
    FOutFileNameAry.clear();
    FZuIdx = -1;
    if (nn > 0 && list) {
        FPages.assign(list, list + nn);
        FDefScaleAry.assign(size_t(nn), 0);
        FOpeParamAry.assign(size_t(nn), TOperateParamRec{false, 0});
        FTextTransparentAry.assign(size_t(nn), 1);
        FOutFileNameAry.assign(size_t(nn), AnsiString());
    }
    FHost->PagesChanged();
    return 0;
}

TEditWindow::TCloseAnswer TEditWindow::CloseCheck() {
    if (FZuIdx < 0 || !FCadStyle.test(size_t(csFileSave)))
        return TCloseAnswer::DontSave;
    if (FSaveState == msWrite)
        return FModified ? TCloseAnswer::Save : TCloseAnswer::DontSave;
    if (FSaveState == msIgnore || !FModified)
        return TCloseAnswer::DontSave;
    std::string file, comment;
    if (FZuIdx < int32_t(FPages.size())) {
        const TDovFileList& e = FPages[size_t(FZuIdx)];
        file = win::ExtractFileName(EntryText(e.lpFileName, sizeof e.lpFileName));
        comment = EntryText(e.lpComment, sizeof e.lpComment);
    }
    const int32_t answer = FHost->AskYesNoCancel("ファイル名:" + file + "\r\n" + "コメント:" + comment +
                                                 "\r\n\r\n" + "変更を保存しますか？");
    return answer == int32_t(mrYes)  ? TCloseAnswer::Save
           : answer == int32_t(mrNo) ? TCloseAnswer::DontSave
                                     : TCloseAnswer::Cancel;
}

void TEditWindow::CloseDov() {
    FToolMgr->AllCancel();
    FUndo->Clear(0);
    FSelectList.Clear();
    FreeMoveFigInfo(FFigInfo);
    if (FPlot) {
        FreePlotCtl(FPlot);
        FView.SetView(FPlot->lpViewAngle[0]);
    }
    ClearLuxFile(FLux);
    FSurfaces.clear();
    ReleaseShownFile();
    FPages.clear();
    FDefScaleAry.clear();
    FOpeParamAry.clear();
    FTextTransparentAry.clear();
    FOutFileNameAry.clear();
    FModified = false;
    FZuIdx = -1;
    FHost->PagesChanged();
}

namespace {

bool IsExt(const std::string& file, const char* ext) {
    return strcasecmp(win::ExtractFileExt(file).c_str(), ext) == 0;
}

// What makes a source unreadable before any reader runs; empty when nothing.
std::string SourceProblem(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(file), ec))
        return "ファイルが見つかりません";
    if (std::filesystem::file_size(std::filesystem::path(file), ec) == 0 && !ec)
        return "ファイルが空です(0バイト)";
    return {};
}

// Why the drawing cannot be written at dest; empty when it can. A file is
// made and removed again in the folder, as the permissions alone do not
// tell for every user and file system.
std::string DestinationProblem(const std::string& dest) {
    std::string folder = win::ExtractFilePath(dest);
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::path(folder), ec))
        return "フォルダー[" + folder + "]がありません";
    const std::optional<std::string> probe = win::CreateUniqueFile(folder, "~kw", ".dov");
    if (!probe)
        return std::string("フォルダーに書き込めません: ") + std::strerror(errno);
    ::unlink(probe->c_str());
    if (::access(dest.c_str(), F_OK) == 0 && ::access(dest.c_str(), W_OK) != 0)
        return std::string("ファイルに書き込めません: ") + std::strerror(errno);
    return {};
}

// The reason of a reader's failure, made specific where the code alone
// would mislead: the cause the reader ended with, an input the DWG reader
// refused, an import that stopped on its own (a broken file, not the
// user), and the lines the import's message list gave at its error end
// (the cause itself once).
std::string ReadFailureReason(const TFormatReadResult& read, const std::string& file,
                              const IConversionProgress* progress) {
    const int32_t code = read.Code;
    std::string reason = ReaderReason(code);
    if (!read.Reason.empty()) {
        reason = read.Reason;
    } else if (code == kReaderBadInputName && IsExt(file, ".dwg")) {
        char head[7] = {};
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            const size_t n = std::fread(head, 1, 6, f);
            std::fclose(f);
            head[n] = 0;
        }
        reason = std::string_view(head).starts_with("AC10")
                     ? std::string("この版のDWGファイル(") + head + ")は読み込めません"
                     : std::string("DWGファイルではありません");
    } else if (code == kReaderCancelled) {
        reason = "ファイルの構成が不正です(読み込みを途中で中止しました)";
    }
    if (progress) {
        int shown = 0;
        for (const std::string& line : progress->ErrorLog())
            if (line != "現況読み取りを中断しました" &&
                (read.Reason.empty() || !std::string_view(line).ends_with(" " + read.Reason)) && shown++ < 8)
                reason += "\r\n" + line;
    }
    return reason;
}

} // namespace

void TEditWindow::OpenWarning(const std::string& text) {
    FOpenProblem = text;
    FHost->ShowWarning(text);
}

std::string TEditWindow::MakeOpenable(const std::string& file, int32_t unit, bool chooseFolder,
                                      bool enteredHeights) {
    return MakeOpenable(TOpenInfo(file), unit, chooseFolder, enteredHeights);
}

std::string TEditWindow::MakeOpenable(const TOpenInfo& info, int32_t unit, bool chooseFolder,
                                      bool enteredHeights) {
    RegisterEditWindowFormats();
    const std::string& file = info.Path;
    FOpenProblem.clear();
    const std::string failedRead = ReadFailedLine(file);
    // By the extension, else by the content (as the programs classify files).
    const TExchangeFormat* format = FormatToOpen(info);
    if (format && format->Has(foDrawingFile))
        return file;
    // A kind no reader of this build knows: nothing is opened.
    if (!format || !format->Opens()) {
        OpenWarning(std::string(kMsgUnsupportedFile) + "\r\n[" + file + "]");
        return {};
    }
    // A DXF file goes through the DWG reader while DWG files are allowed,
    // as the conversion dialog sends it.
    TFormatSwitches on;
    on.set(fsAllowDwg, DwgFilesAllowed());
    const TExchangeFormat& f = OpenRoute(*format, on);
    if (const std::string problem = SourceProblem(file); !problem.empty()) {
        OpenWarning(problem + failedRead);
        return {};
    }
    std::string result;
    Guarded("conversion", [&]() -> bool {
        TFormatReadArgs args;
        args.Source = file;
        args.HelpContext = f.HelpContext;
        if (f.Has(foImportDialog)) {
            // The reader's own dialog names the drawing it writes; it told
            // its failure itself, which is kept as the open's problem.
            const TFormatReadResult read = ReadFormat(f, args);
            result = read.Written;
            if (!read.Problem.empty())
                FOpenProblem = read.Problem;
            return true;
        }
        const std::string proposed = win::ChangeFileExt(file, ".dov");
        std::string dest;
        if (chooseFolder) {
            // The user's dialog asks before it overwrites.
            dest = FHost->AskConvertedFile(proposed);
            if (dest.empty())
                return false;
        } else {
            dest = proposed;
            if (!MayOverwrite(dest, [&](const std::string& q) {
                    return AskUser(*this, q, TAskKind::YesNo, TAskIcon::Warning);
                }))
                return false;
        }
        // A drawing that cannot be written is a failed write, never told
        // as a failed read of the source.
        if (const std::string problem = DestinationProblem(dest); !problem.empty()) {
            OpenWarning("図面ファイル[" + dest + "]を書き込めません\r\n" + problem + "\r\n\r\n[" + file +
                        "] を変換できませんでした");
            return false;
        }
        // A reader that takes names in the system code page gets none it
        // cannot spell: it would read or write another file.
        if (f.CodePage == TCodePageRule::SystemCodePageNames) {
            bool lossy = false, lossyDest = false;
            ToAnsi(file, &lossy);
            ToAnsi(dest, &lossyDest);
            if (lossy || lossyDest) {
                OpenWarning(kMsgNameOutsideCodePage);
                return false;
            }
        }
        const TEditExchangeServices& ex = EditExchangeServices();
        // The elevation switch holds for this conversion only.
        const bool heightsWere = ex.EnteredHeightsSwitch ? ex.EnteredHeightsSwitch(enteredHeights) : false;
        const TScopeRestore heights([&] {
            if (ex.EnteredHeightsSwitch)
                ex.EnteredHeightsSwitch(heightsWere);
        });
        FHost->SetConverting(true);
        const TScopeRestore converting([this] { FHost->SetConverting(false); });
        args.Dest = dest;
        args.Unit = unit;
        args.HeightMode = FToolMgr->IsLuMode();
        args.SpDivCount = ReadRegInteger("TeskLu", "SpLineDivCount", 20);
        args.Tolerance = ReadRegBool("TeskLu", "SpLineOptimization", true)
                             ? ReadRegDouble("TeskLu", "SpLineOptimizationCapacity", 0.01)
                             : -1.0;
        // The readers that report progress do so in a progress window of
        // this window, which shows their message list at the end (what was
        // skipped, what was changed), as the conversion dialog does.
        std::unique_ptr<IConversionProgress> progress;
        if (f.Has(foConvertProgress) && ex.ConversionProgress)
            progress = ex.ConversionProgress(this);
        args.Progress = progress ? progress->Progress() : nullptr;
        TFormatReadResult read;
        try {
            // A file known by its content is read under its format's extension.
            const TReadableFile readable(*format, info);
            args.Source = readable.Path();
            read = ReadFormat(f, args);
        } catch (const std::exception& e) {
            OpenWarning(e.what() + failedRead);
            return false;
        }
        // A reader that tells its own outcome leaves it to the drawing.
        if (read.Code != kReaderOk && !f.Has(foTellsOutcome)) {
            // Only the user's own stop goes untold.
            if (read.Code != kReaderCancelled || !progress || !progress->StopAsked())
                OpenWarning(ReadFailureReason(read, file, progress.get()) + failedRead);
            return false;
        }
        const std::string written = read.Written.empty() ? dest : read.Written;
        if (win::FileExists(written))
            result = written;
        else
            OpenWarning("図面ファイル[" + written + "]ができませんでした" + failedRead);
        return true;
    });
    return result;
}

bool TEditWindow::OpenDov(const std::string& file, int32_t unit, bool newWindow, bool chooseFolder,
                          bool enteredHeights) {
    return OpenDov(TOpenInfo(file), unit, newWindow, chooseFolder, enteredHeights);
}

bool TEditWindow::OpenDov(const TOpenInfo& info, int32_t unit, bool newWindow, bool chooseFolder,
                          bool enteredHeights) {
    const std::string& file = info.Path;
    // The host may refuse a file (one it has open elsewhere, say).
    if (FLuInterface)
        if (const TBrelOpenQuery query = FLuInterface->GetOpenQuery()) {
            TOpenQueryCode code = ocOk;
            const bool asked = Guarded("open query", [&] {
                query(this, ToAnsi(file), code);
                return true;
            });
            if (!asked || (code != ocOk && code != ocCancelRst))
                return false;
        }
    const std::string dov = MakeOpenable(info, unit, chooseFolder, enteredHeights);
    if (dov.empty())
        return false;
    if (newWindow) {
        if (!FLuInterface)
            return false;
        return Guarded("open in a new window", [&] {
            FLuInterface->OpenDovFiles({dov});
            return true;
        });
    }
    FUndo->Clear(0);
    FSelectList.Clear();
    CloseDov();
    const AnsiString ansi = ToAnsi(dov);
    if (ansi.size() >= 260) {
        OpenWarning("ファイル名(フォルダ名)が長すぎます\r\n[" + dov + "]");
        return false;
    }
    TDovFileList entry{};
    entry.SetData(ansi, ansi);
    SetDovList(1, &entry);
    const bool shown = Guarded("open", [&] { return SetZuIdx(0); });
    // The converter's freed drawing goes back to the system once the
    // drawing it wrote is in (before, the read would take fresh pages
    // instead of those the heap holds).
    if (dov != file)
        ReleaseFreedMemory();
    if (!shown) {
        CloseDov();
        OpenWarning("無効なファイルです\r\n[" + dov + "]");
        return false;
    }
    TellHostFileShown(ansi);
    return true;
}

void TEditWindow::TellHostFileShown(const AnsiString& file) {
    if (!FLuInterface)
        return;
    if (const TBrelOpenedFile opened = FLuInterface->GetFileOpen())
        Guarded("opened file", [&] {
            opened(this, file);
            return true;
        });
}

bool TEditWindow::KeepOpenForHost(bool hostAsked, bool panelVisible) {
    if (!FLuInterface || hostAsked || !GetHostLuMode() || FCadStyle.test(size_t(csNetEdit)) || !panelVisible)
        return false;
    if (FLuInterface->OpenFileCount() > 1)
        return false;
    CloseDov();
    TellHostFileShown(AnsiString());
    return true;
}

bool TEditWindow::OpenCommand(const std::string& file, int32_t unit, bool chooseFolder, bool enteredHeights) {
    switch (CloseCheck()) {
    case TCloseAnswer::Save:
        if (!SaveDovFile(FromAnsi(CurFileName()), nullptr))
            return false;
        FModified = false;
        break;
    case TCloseAnswer::DontSave:
        break;
    default:
        return false;
    }
    return OpenDov(file, unit, false, chooseFolder, enteredHeights);
}

bool TEditWindow::SetZuIdx(int32_t value) {
    if (FPages.empty()) {
        if (value < 0)
            return false;
        // An empty list: the window is emptied; both events fire.
        const int32_t old = FZuIdx;
        CloseDov();
        if (FPageChangingEvent)
            FPageChangingEvent(this, value, old);
        FZuIdx = value;
        if (FPageChangedEvent)
            FPageChangedEvent(this, value, old);
        return true;
    }
    if (value < 0 || value >= int32_t(FPages.size()))
        return false;
    const std::string path = EntryText(FPages[size_t(value)].lpFileName, sizeof FPages[0].lpFileName);
    if (!win::FileExists(path))
        return false;
    if (value == FZuIdx) {
        FHost->PagesChanged();
        return false;
    }
    int32_t keepZoom = 0, keepH = 0, keepV = 0;
    FView.GetViewPos(keepZoom, keepH, keepV);
    FreeMoveFigInfo(FFigInfo);
    FToolMgr->AllCancel();
    switch (CloseCheck()) {
    case TCloseAnswer::Save:
        // The page is left only when it was written: a failed save keeps it
        // with its changes.
        if (FModified &&
            !SaveDovFile(CurFileName().empty() ? std::string() : FromAnsi(CurFileName()), nullptr)) {
            FHost->PagesChanged();
            return false;
        }
        FModified = false;
        break;
    case TCloseAnswer::DontSave:
        FModified = false;
        break;
    default:
        FHost->PagesChanged();
        return false;
    }
    const int32_t old = FZuIdx;
    if (FPageChangingEvent)
        FPageChangingEvent(this, value, old);
    FZuIdx = value;
    const bool notify = FEnableParamNotify;
    FEnableParamNotify = false;
    FUndo->Clear(0);
    FSelectList.Clear();
    if (!FPlot) {
        FPlot = NewPlotCtl();
        FOwned = true;
    }
    FreePlotCtl(FPlot);
    ClearLuxFile(FLux);
    FSurfaces.clear();
    ReleaseShownFile();
    bool loaded = false;
    try {
        TBrelReadSkipRec options;
        loaded = LoadDrawingFileChecked(path, FPlot, FLux, options);
        if (loaded) {
            LoadSideSurface(FLux, FPlot, path, FToolMgr->IsLuMode());
            CutHeightLinesForHost();
            SelectCurrentView(FPlot);
            UpdateLoadedDrawing(FPlot);
        }
    } catch (...) {
        // The page stays empty, never half loaded.
        FreePlotCtl(FPlot);
        FView.SetView(FPlot->lpViewAngle[0]);
        FEnableParamNotify = notify;
        FHost->PagesChanged();
        throw;
    }
    if (loaded) {
        MarkShownFile();
        TSetViewAngle* view = FPlot->lpViewAngle[0];
        if (view && FDefScaleAry[size_t(value)] == 0)
            FDefScaleAry[size_t(value)] = view->nScale;
        FOpeParam = size_t(value) < FOpeParamAry.size() && !FOpeParamAry[size_t(value)].opMainParam
                        ? FOpeParamAry[size_t(value)]
                        : TOperateParamRec{true, 0};
    }
    ChangeViewNum(loaded ? keepZoom : 0, keepH, keepV);
    FEnableParamNotify = notify;
    FHost->PagesChanged();
    AllRedraw();
    if (FPageChangedEvent)
        FPageChangedEvent(this, value, old);
    return true;
}

void TEditWindow::CutHeightLinesForHost() {
    if (FLuInterface && FLuInterface->GetLuVersion() < 0x01060000)
        CutLuLinesToTwoPoints(FLux);
}

void TEditWindow::DovReload() {
    if ((FToolMgr->CurTool() && FToolMgr->IsExecuting()) || FInParamNotify) {
        FCallDovReload = true;
        return;
    }
    FToolMgr->AllCancel();
    const int32_t keep = FZuIdx < 0 ? 0 : FZuIdx;
    FModified = false;
    FZuIdx = -1;
    SetZuIdx(keep);
    AllRedraw();
}

void TEditWindow::DelayDovReload() {
    if (!FCallDovReload)
        return;
    FCallDovReload = false;
    DovReload();
}

bool TEditWindow::FormCloseQuery(int32_t* answer) {
    if (FWaitFlg)
        return false;
    const TCloseAnswer a = CloseCheck();
    if (answer)
        *answer = int32_t(a);
    switch (a) {
    case TCloseAnswer::Save:
        if (!SaveDovFile(FromAnsi(CurFileName()), nullptr))
            return false;
        FModified = false;
        return true;
    case TCloseAnswer::DontSave:
        FModified = false;
        return true;
    default:
        return false;
    }
}

bool TEditWindow::SaveCommand() {
    if (FZuIdx < 0)
        return false;
    FUndo->Clear(0);
    if (!SaveDovFile(FromAnsi(CurFileName()), nullptr))
        return false;
    FModified = false;
    return true;
}

// ---------------------------------------------------------------------------
// Save core

bool TEditWindow::CheckFileAttr(const std::string& fileName) {
    // A link is saved through to its file: that file's attributes count.
    const std::string target = LinkTarget(fileName);
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    const std::string name = win::ExtractFileName(fileName);
    if (win::IsReadOnlyFile(target)) {
        FHost->ShowWarning("\"" + fileName + "\"は読み取り専用ファイルです。\r\n保存に失敗しました。");
        return false;
    }
    if (!name.empty() && name[0] == '.') {
        FHost->ShowWarning("\"" + fileName + "\"は非表示ファイルです。\r\n保存に失敗しました。");
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        FHost->ShowWarning("\"" + fileName + "\"はフォルダーです。\r\n保存に失敗しました。");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        FHost->ShowWarning("\"" + fileName + "\"はシステムファイルです。\r\n保存に失敗しました。");
        return false;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        FHost->ShowWarning(fileName + " は開けません" + "\r\n\r\n" + OsErrorText(errno));
        return false;
    }
    ::close(fd);
    return true;
}

std::optional<TEditWindow::TFileStamp> TEditWindow::StampOf(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return TFileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
                      int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void TEditWindow::ReleaseShownFile() {
    FShownMark.reset();
    FShownFile.clear();
    FShownStamp.reset();
}

void TEditWindow::MarkShownFile() {
    ReleaseShownFile();
    if (FZuIdx < 0 || FZuIdx >= int32_t(FPages.size()))
        return;
    const std::string file = EntryText(FPages[size_t(FZuIdx)].lpFileName, sizeof FPages[0].lpFileName);
    FShownFile = LinkTarget(file);
    FShownStamp = StampOf(FShownFile);
    std::optional<win::TMarkHolder> holder;
    FShownMark = win::TOpenFileMark::Take(FShownFile, &holder);
    if (!FShownMark && holder)
        FHost->ShowWarning(InUseText(file, *holder) + "\r\n読み取り専用で開きます(上書き保存はできません)。");
}

bool TEditWindow::MaySaveOver(const std::string& outFile, const std::string& target, bool shown) {
    const bool ownFile = shown && !FShownFile.empty() && target == FShownFile;
    if (!(ownFile && FShownMark)) {
        if (const std::optional<win::TMarkHolder> holder = win::OpenFileHolder(target)) {
            FHost->ShowWarning(InUseText(outFile, *holder) + "\r\n保存に失敗しました。");
            return false;
        }
        // The window that held it let it go: the shown page's file is this
        // window's from now on.
        if (ownFile)
            FShownMark = win::TOpenFileMark::Take(target);
    }
    if (ownFile && FShownStamp) {
        const std::optional<TFileStamp> now = StampOf(target);
        if (now && *now != *FShownStamp &&
            !AskUser(*this,
                     "[" + outFile +
                         "]は読み込んだ後に他のプログラムで変更されています。\r\n上書きしますか？",
                     TAskKind::YesNo, TAskIcon::Warning))
            return false;
    }
    return true;
}

bool TEditWindow::GetDivArcFlg(const IDxfOpt& opt) {
    if (HasStyle(FCadStyle, kStyleDebug) || FCadStyle.test(size_t(csDxfDivArc)))
        return opt.DivArc();
    const intptr_t n = FHost->SendToHost(EWM_HOST_DIVIDEARC, 0, 0);
    if (n > 0)
        return n - 1 != 0;
    return (FArcFlg & 1) != 0;
}

TBrelOutInfo TEditWindow::MakeOutInfo(bool print, bool monochrome) const {
    TBrelOutInfo info{};
    info.ColorMode = print && monochrome ? 16 : 64;
    info.TextTransparent = FZuIdx >= 0 && FZuIdx < int32_t(FTextTransparentAry.size())
                               ? FTextTransparentAry[size_t(FZuIdx)] != 0
                               : true;
    info.WmfFine = true;
    return info;
}

namespace {

// Runs a writer on a temporary file beside the target and renames it over
// the target only when the writer reports success: a failed or interrupted
// write leaves the old file as it was. The writer may see a name without
// the target's extension.
template <class W> bool WriteBeside(const std::string& target, W&& writer) {
    // The safe saver's temporary (hidden, locked while written, removed by
    // the next save when a killed one left it), written by its name.
    std::optional<win::TSafeFileWriter> file;
    try {
        file.emplace(target, 0644);
    } catch (const EKelError& e) {
        OutputMessage(e.what(), "");
        return false;
    }
    if (!writer(file->TempName()))
        return false;
    try {
        file->Commit();
    } catch (const EKelError& e) {
        OutputMessage(e.what(), "");
        return false;
    }
    return true;
}

// The failure notice of a save: the file, and the writers' reason when
// they gave one.
std::string SaveFailureText(const std::string& outFile, const std::string& reason) {
    std::string text = "出力に失敗しました\r\n[" + outFile + "]";
    if (!reason.empty())
        text += "\r\n\r\n" + reason;
    return text;
}
} // namespace

bool WriteFileBeside(const std::string& target, const std::function<bool(const std::string& temp)>& writer) {
    return WriteBeside(target, writer);
}

bool TEditWindow::SaveFileCore(int32_t nIdx, const std::string& outFile, const IDxfOpt* opt) {
    if (nIdx < 0 || nIdx >= int32_t(FPages.size()) || outFile.empty())
        return false;
    if (!CheckFileAttr(outFile))
        return false;
    // Through a link to its file; the messages name the file the user gave.
    const std::string target = LinkTarget(outFile);
    if (!MaySaveOver(outFile, target, nIdx == FZuIdx))
        return false;
    // The format whose save row has the extension; any other extension is
    // the own drawing format.
    RegisterEditWindowFormats();
    const TExchangeFormat* found = FormatOfSaveFile(outFile);
    const TExchangeFormat* own = FindFormat(kOwnDrawingFormat);
    const TExchangeFormat& format = found ? *found : *own;
    const bool shown = nIdx == FZuIdx;
    TPlotCtl* plot = shown ? FPlot : nullptr;
    TLuxFile* lux = shown ? FLux : nullptr;
    std::unique_ptr<TPlotCtl, void (*)(TPlotCtl*)> scratch(nullptr, [](TPlotCtl* p) { DeletePlotCtl(p); });
    TLuxPtr scratchLux;
    if (!shown) {
        scratch.reset(NewPlotCtl());
        scratchLux = NewLuxFile();
        const std::string path = EntryText(FPages[size_t(nIdx)].lpFileName, sizeof FPages[0].lpFileName);
        const bool loaded = Guarded("page load for output", [&] {
            TBrelReadSkipRec options;
            if (!LoadDrawingFileChecked(path, scratch.get(), scratchLux.get(), options))
                return false;
            LoadSideSurface(scratchLux.get(), scratch.get(), path, FToolMgr->IsLuMode());
            SelectCurrentView(scratch.get());
            UpdateLoadedDrawing(scratch.get());
            return true;
        });
        if (!loaded)
            return false;
        plot = scratch.get();
        lux = scratchLux.get();
    }
    if (!plot)
        return false;
    TDxfOption defaults;
    const IDxfOpt& o = opt ? *opt : defaults;
    bool ok = false;
    bool refused = false, cancelled = false;
    // What the writers say of a failure, shown with the failure notice.
    TOutputMessageScope messages;
    if (!format.Has(foDrawingFile) && !opt) {
        // Every format but the own one reads its options.
        ok = false;
    } else if (format.Has(foSurface) && LuxFileEmpty(lux)) {
        FHost->ShowWarning("面データが存在しないため、" + format.Name + "保存を中止します");
        return false;
    } else {
        ok = Guarded("save", [&]() -> bool {
            try {
                // The writer as it stands now, called outside the registry's lock.
                const TFormatWriter write = FormatWriterReady(format) ? WriterOf(format) : TFormatWriter{};
                if (!write) {
                    // No writer of the format in this build: refused, never a
                    // silent failure.
                    FHost->ShowWarning("[" + outFile + "]はこの形式では書き出せません");
                    refused = true;
                    return false;
                }
                TFormatWriteArgs args;
                args.Drawings = {plot};
                args.Surface = lux;
                args.Options = &o;
                args.Cancelled = &cancelled;
                for (const TSaveRow& row : format.SaveRows)
                    if (SameExt(row.Ext, win::ExtractFileExt(outFile)))
                        args.SaveKind = row.Kind;
                if (format.Has(foSurface))
                    args.ProjectFile = FromAnsi(CurFileName());
                // The resolution raised for the output only, the page's own
                // text background.
                TBrelOutInfo info;
                if (format.Has(foOutInfo)) {
                    info = MakeOutInfo(false, false);
                    info.TextTransparent =
                        nIdx < int32_t(FTextTransparentAry.size()) && FTextTransparentAry[size_t(nIdx)] != 0;
                    info.WmfFine = o.WmfFine();
                    args.OutInfo = &info;
                }
                // Without a paper frame the output omits the paper lines; the
                // drawing keeps them.
                const bool noFrame = o.NoPlotFrame() && format.Has(foPaperFrame);
                std::optional<TScopedSetter<decltype(plot->PaperLine.OutPaperLine.nFlg)>> outerFrame,
                    innerFrame;
                if (noFrame) {
                    outerFrame.emplace(plot->PaperLine.OutPaperLine.nFlg, 0);
                    innerFrame.emplace(plot->PaperLine.InPaperLine.nFlg, 0);
                }
                // The DWG and DXF outputs take the font and circle switches and
                // the default DWG version as this window's mode asks.
                std::optional<TDwgSaveSwitches> dwgSwitches;
                if (format.Has(foExportSwitches))
                    dwgSwitches.emplace(DwgFilesAllowed(), FToolMgr->IsLuMode());
                if (format.Has(foSavesItself)) {
                    args.OutFile = target;
                    if (!write(args))
                        return false;
                } else if (!WriteBeside(target, [&](const std::string& temp) {
                               args.OutFile = temp;
                               return write(args);
                           })) {
                    return false;
                }
                if (format.Has(foDrawingFile) && FModified)
                    FIsWriteDov = true;
                // The shown page's file as this window wrote it.
                if (shown && target == FShownFile)
                    FShownStamp = StampOf(target);
                return true;
            } catch (const std::bad_alloc&) {
                // The program survives it; the user hears what ran out.
                messages.Add("メモリが不足しました(図面がこのコンピューターで書き出すには大きすぎます)");
                throw;
            } catch (const std::exception& e) {
                // The reason goes with the failure notice.
                messages.Add(e.what());
                throw;
            }
        });
    }
    // A settings dialog the user cancelled writes nothing and says nothing.
    if (!ok && !refused && !cancelled)
        FHost->ShowWarning(SaveFailureText(outFile, messages.Text()));
    return ok;
}

// ---------------------------------------------------------------------------
// Pages for printing

TPlotCtl* TEditWindow::PageDrawing(int32_t i) {
    if (i < 0 || i >= int32_t(FPages.size()))
        return nullptr;
    if (i == FZuIdx && FPlot)
        return FPlot;
    TPlotCtl* p = NewPlotCtl();
    const std::string path = EntryText(FPages[size_t(i)].lpFileName, sizeof FPages[0].lpFileName);
    const bool loaded = Guarded("page load for printing", [&] {
        TBrelReadSkipRec options;
        if (!LoadDrawingFileChecked(path, p, nullptr, options))
            return false;
        SelectCurrentView(p);
        UpdateLoadedDrawing(p);
        return true;
    });
    if (!loaded) {
        DeletePlotCtl(p);
        return nullptr;
    }
    return p;
}

void TEditWindow::ReleasePageDrawing(TPlotCtl* plot) noexcept {
    if (plot && plot != FPlot)
        DeletePlotCtl(plot);
}

TPagePaper PagePaperOfFile(const std::string& path) {
    TPagePaper paper;
    TPlotCtl* p = NewPlotCtl();
    const bool loaded = Guarded("page paper", [&] {
        TBrelReadSkipRec options;
        if (!LoadDrawingFileChecked(path, p, nullptr, options))
            return false;
        SelectCurrentView(p);
        return true;
    });
    if (loaded && p->lpViewAngle[0])
        paper = PagePaperOf(p);
    DeletePlotCtl(p);
    return paper;
}

std::vector<TPagePaper> TEditWindow::MakePaperList() const {
    std::vector<TPagePaper> out;
    for (const TDovFileList& e : FPages)
        out.push_back(PagePaperOfFile(EntryText(e.lpFileName, sizeof e.lpFileName)));
    return out;
}

// ---------------------------------------------------------------------------
// Whole-page transformation

void TEditWindow::Filter(double x0, double y0, double mx, double my, double ss, double scl) {
    if (!FPlot)
        return;
    FSelectList.Clear();
    const TMatrixd m = Make2DFilterMatrix(x0, y0, mx, my, ss, scl);
    TransformDrawing(FPlot, m, ss, scl);
    if (TSetViewAngle* view = FPlot->lpViewAngle[0])
        FView.MoveViewCenter(view->dX, view->dY);
    // The history's items hold coordinates from before the transformation:
    // undoing one of them would bring them into the transformed page (the
    // view's move just recorded with them).
    FUndo->Clear(0);
    FView.SetUpdateRectFlag();
    FModified = true;
    AllRedraw();
}

} // namespace kel
