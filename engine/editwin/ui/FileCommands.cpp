#include "engine/editwin/ui/FileCommands.h"

#include "engine/dov/DovFile.h"
#include "engine/editwin/DrawingConvert.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/LineWeightScript.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/editwin/ui/BatchSaveForm.h"
#include "engine/editwin/ui/EditCommandsUi.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/OpenCommands.h"
#include "engine/editwin/ui/SaveDialogsUi.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SettingsStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace kel {

namespace {

void Inform(QWidget* owner, const std::string& text, TAskIcon icon = TAskIcon::Information) {
    InstallCommandMessageBoxes();
    if (auto& f = EditDialogServices().Inform)
        f(owner, text, icon);
}

std::string Utf8(const AnsiString& a) {
    return FromAnsi(a);
}

std::string PageFile(TEditWindow& m, int32_t i) {
    const TDovFileList& e = m.Pages()[size_t(i)];
    return FromAnsi(std::string_view(e.lpFileName, strnlen(e.lpFileName, sizeof e.lpFileName)));
}

std::string PageComment(TEditWindow& m, int32_t i) {
    const TDovFileList& e = m.Pages()[size_t(i)];
    return FromAnsi(std::string_view(e.lpComment, strnlen(e.lpComment, sizeof e.lpComment)));
}

std::string FileOnly(const std::string& path) {
    const size_t s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t s = path.find_last_of('/');
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

std::string OverwriteText(const std::string& name) {
    return "[" + name + "]を上書きしますか？";
}

bool IsDxf(const std::string& file) {
    return SameExt(win::ExtractFileExt(file), ".dxf");
}

// The lines of a template file in the system code page.
std::vector<std::string> ReadTemplate(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + " を読み込めません");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(FromAnsi(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out.flush());
}

// A name the script quotes: no quote and no line break.
bool Quotable(const std::string& s) {
    return s.find_first_of("\"\r\n") == std::string::npos;
}

} // namespace

TFileCommandHooks& FileCommandHooks() {
    static TFileCommandHooks h = [] {
        TFileCommandHooks x;
        x.AskOverwriteAll = [](const std::string& text) { return AskOverwriteAll(text); };
        x.RunBatchDialog = [](TDwaSaveDialogForm& d) { return d.Execute(); };
        x.ChooseMergeFiles = [](TKelAD00Form& f) {
            std::vector<std::string> files;
            TOtOpenDialog dlg(&f);
            dlg.setFileMode(QFileDialog::ExistingFiles);
            dlg.setWindowTitle(QStringLiteral("図面合成"));
            dlg.SetFilter("Kel 図面ファイル (*.dov)|*.dov");
            const std::string dir = ReadRegFolder("OPENPATH");
            if (!dir.empty())
                dlg.setDirectory(QString::fromStdString(dir));
            TEditWindow& m = f.Model();
            const int32_t host = m.GetGeneHelpContext(mhLuMergeDov);
            if (host > 0) {
                dlg.SetHelpFile(Utf8(m.GetGeneHelpFile()));
                dlg.SetHelpContext(host);
            } else if (m.ToolMgr().IsLuMode()) {
                dlg.SetHelpFile(m.ToolMgr().HelpFile());
                dlg.SetHelpContext(16000);
            }
            dlg.SetShowHelp(dlg.HelpContext() != 0);
            if (dlg.Execute())
                for (const QString& q : dlg.selectedFiles())
                    files.push_back(q.toStdString());
            return files;
        };
        return x;
    }();
    return h;
}

TDxfDialogMode WindowOutputMode(TEditWindow& m) {
    return OutputKindMode(m.GetCadStyle(), m.GetLuVersion(), DwgFilesAllowed());
}

void ResetSaveOption(TKelAD00Form& f, IDxfOpt& opt, const TDxfDialogMode& mode) {
    LoadDxfOptDefaults(opt);
    auto down = [&f](const char* name) {
        QToolButton* b = f.Button(name);
        return b && b->isChecked();
    };
    if (!mode.test(dmTin))
        opt.SetTinMode(down("sbnShowTin") ? 1 : 0);
    if (!mode.test(dmContour))
        opt.SetContourMode(down("sbnShowContour") ? 1 : 0);
}

std::pair<std::string, int32_t> SaveDialogHelp(TEditWindow& m, int request, int32_t luContext,
                                               int32_t engineContext) {
    std::pair<std::string, int32_t> r;
    const int32_t host = m.GetGeneHelpContext(TDwaHelpGene(request));
    if (host > 0) {
        r = {Utf8(m.GetGeneHelpFile()), host};
    } else if (m.ToolMgr().IsLuMode()) {
        r = {m.ToolMgr().HelpFile(), luContext};
    } else {
        r = {m.ToolMgr().HelpFile(), ConvertHelpContext(engineContext)};
    }
    if (!brelGetHelpItemVisible())
        r.first.clear();
    return r;
}

bool SaveAsCommand(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    if (m.ZuIdx() < 0 || m.ZuIdx() >= m.ListNN())
        return false;
    std::string proposed = Utf8(m.GetOutFileName(m.ZuIdx()));
    if (proposed.empty())
        proposed = Utf8(m.CurFileName());
    const TDxfDialogMode mode = WindowOutputMode(m);
    auto opt = std::make_shared<TDxfOption>();
    ResetSaveOption(f, *opt, mode);
    TDwaSaveDialogRec rec;
    rec.DlgOwner = &f;
    rec.FileTypes.set(stDov);
    rec.DxfMode = mode;
    rec.FileName = FileOnly(proposed);
    rec.InOption = opt;
    rec.SelectType = stDov;
    rec.InitialDir = FolderOf(proposed);
    std::tie(rec.HelpFile, rec.HelpContext) = SaveDialogHelp(m, mhSaveDlg, 40000, 22000);
    if (!brelSaveDialog(&rec))
        return false;
    if (rec.OutOption)
        CopyDxfOptions(*opt, *rec.OutOption);
    if (!m.SaveDovFile(rec.FileName, opt.get()))
        return false;
    if (TDovFileList* list = m.GetDovFileList())
        list[m.ZuIdx()].SetData(ToAnsi(rec.FileName), ToAnsi(rec.FileName));
    // The window holds the file it saved under from now on.
    m.MarkShownFile();
    m.TellHostFileShown(ToAnsi(rec.FileName));
    m.GetUndoList()->Clear(0);
    f.RefreshPages();
    return true;
}

bool ExportCommand(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    if (m.ZuIdx() < 0 || m.ZuIdx() >= m.ListNN())
        return false;
    std::string proposed = Utf8(m.GetOutFileName(m.ZuIdx()));
    if (proposed.empty())
        proposed = Utf8(m.CurFileName());
    const TDxfDialogMode mode = WindowOutputMode(m);
    auto opt = std::make_shared<TDxfOption>();
    ResetSaveOption(f, *opt, mode);
    const TBrelStyle style = m.GetCadStyle();
    const bool debug = style.test(csDebug);
    TDwaSaveDialogRec rec;
    rec.DlgOwner = &f;
    rec.DxfMode = mode;
    rec.FileName = FileOnly(proposed);
    rec.InOption = opt;
    const int32_t stored = ReadRegInteger("TeskLu", "SaveSelectType", 0);
    rec.SelectType = stored >= stDov && stored <= stDovV3 ? TDwaSelectType(stored) : stDov;
    rec.FileTypes = EnumSaveFileTypes(debug, debug || style.test(csLuFunctions));
    std::tie(rec.HelpFile, rec.HelpContext) = SaveDialogHelp(m, mhSaveDlg, 40000, 22000);
    if (!brelSaveDialog(&rec))
        return false;
    if (rec.OutOption)
        CopyDxfOptions(*opt, *rec.OutOption);
    WriteRegInteger("TeskLu", "SaveSelectType", int32_t(rec.SelectType));
    const std::string page = PageFile(m, m.ZuIdx());
    if (!m.SaveDovFile(rec.FileName, opt.get()))
        return false;
    if (GetDxfOutVUV() && IsDxf(rec.FileName))
        RunLineWeightStep(&f, {page}, {rec.FileName});
    Inform(&f, "保存しました");
    return true;
}

bool ExportAllCommand(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    if (m.ListNN() <= 0)
        return false;
    TDwaSaveDialogForm* dlg = nullptr;
    for (QObject* c : f.children())
        if (auto* d = dynamic_cast<TDwaSaveDialogForm*>(c))
            dlg = d;
    if (!dlg) {
        dlg = new TDwaSaveDialogForm(&f);
        dlg->setObjectName(QStringLiteral("DwaSaveDialogForm"));
    }
    const TDxfDialogMode mode = WindowOutputMode(m);
    TDxfOption opt;
    ResetSaveOption(f, opt, mode);
    const auto [helpFile, helpContext] = SaveDialogHelp(m, mhSaveAllDlg, 34000, 27500);
    dlg->SetHelp(helpFile, helpContext);
    std::string initial = GetSaveInitialDir("");
    dlg->Clear();
    for (int32_t i = 0; i < m.ListNN(); ++i) {
        std::string out = Utf8(m.GetOutFileName(i));
        if (out.empty())
            out = PageFile(m, i);
        dlg->Add(out, PageComment(m, i));
        if (i == 0 && initial.empty())
            initial = FolderOf(out);
    }
    dlg->SetInitialDir(initial);
    dlg->SetDebug(m.GetCadStyle().test(csDebug));
    dlg->OptForm().SetDlgMode(mode);
    CopyDxfOptions(dlg->DxfOpt(), opt);
    if (!FileCommandHooks().RunBatchDialog(*dlg))
        return false;
    CopyDxfOptions(opt, dlg->DxfOpt());
    SaveDxfOptDefaults(mode, dlg->FileTypes(), opt);
    bool overWrite = dlg->OverWrite();
    std::vector<std::string> dovs, outs;
    bool any = false, last = false;
    for (int32_t i = 0; i < dlg->Count() && i < m.ListNN(); ++i) {
        if (!dlg->GetChecked(i))
            continue;
        const std::string name = dlg->GetFileName(i);
        if (!overWrite && win::FileExists(name)) {
            switch (FileCommandHooks().AskOverwriteAll(OverwriteText(name))) {
            case 0:
                break;
            case 1:
                continue;
            case 2:
                overWrite = true;
                break;
            default:
                Inform(dlg, "保存を中止しました");
                return any;
            }
        }
        any = true;
        last = m.SaveFileCore(i, name, &opt);
        dovs.push_back(PageFile(m, i));
        outs.push_back(name);
    }
    if (!any || !last)
        return any;
    if (GetDxfOutVUV()) {
        std::vector<std::string> d, o;
        for (size_t i = 0; i < outs.size(); ++i)
            if (IsDxf(outs[i]))
                d.push_back(dovs[i]), o.push_back(outs[i]);
        if (!o.empty())
            RunLineWeightStep(&f, d, o);
    }
    Inform(&f, "保存しました");
    WriteRegFolder(dlg->OutDir(), "SAVEPATH");
    return true;
}

bool MergeCommand(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    if (m.ListNN() <= 0)
        return false;
    const std::vector<std::string> files = FileCommandHooks().ChooseMergeFiles(f);
    if (files.empty())
        return false;
    WriteRegFolder(FolderOf(files.front()), "OPENPATH");
    const QString shown = QString::fromStdString(Utf8(m.CurFileName())).toUpper();
    TBrelOpenQuery query;
    if (ILuInterface* lu = m.LuInterface())
        query = lu->GetOpenQuery();
    bool open = false, sxf = false;
    for (const std::string& file : files) {
        bool isOpen = QString::fromStdString(file).toUpper() == shown;
        if (!isOpen) {
            TOpenQueryCode code = m.GetCadStyle().test(csDebug) ? ocOk : ocOpened;
            if (query)
                query(&f, ToAnsi(file), code);
            isOpen = code == ocRefused || code == ocOpened;
        }
        open |= isOpen;
        sxf |= DrawingHoldsSxfShapes(file);
    }
    if (open || sxf) {
        std::string text;
        if (sxf)
            text += "合成する図面ファイルにSXF図形が含まれています\r\n";
        if (open)
            text += "合成する図面ファイルが開かれています\r\n";
        Inform(&f, text + "\r\n合成処理を中止しました", TAskIcon::Error);
        return false;
    }
    InstallCommandMessageBoxes();
    auto& ask = EditDialogServices().Ask;
    if (!ask || !ask(&f,
                     "この機能の実行結果は \"元に戻す\" を使用して\r\n以前の状態に戻す事ができません\r\n\r\n"
                     "実行してよろしいですか?",
                     TAskKind::YesNo, TAskIcon::Warning))
        return false;
    m.GetUndoList()->Clear(0);
    m.CancelSelectHeader();
    bool merged = false;
    for (const std::string& file : files) {
        try {
            merged |= MergeFileWithSurface(m, file);
        } catch (const std::exception& e) {
            Inform(&f, e.what(), TAskIcon::Error);
        }
    }
    m.CutHeightLinesForHost();
    m.SetModified(true);
    m.UpdateDRect();
    m.UpdateLuLines();
    m.AutoScale();
    m.AllRedraw();
    m.GetUndoList()->Clear(0);
    return merged;
}

void RebuildReopenMenu(TKelAD00Form& f) {
    QAction* again = f.Item("itmAgainOpen");
    QMenu* menu = again ? again->menu() : nullptr;
    if (!menu)
        return;
    menu->clear();
    TEditWindow& m = f.Model();
    std::vector<std::string> files;
    if (ILuInterface* lu = m.LuInterface())
        if (TBrelFileHistory history = lu->GetFileHistory())
            history(&f, files);
    again->setEnabled(!files.empty());
    const QString shown = QString::fromStdString(Utf8(m.CurFileName())).toUpper();
    for (size_t i = 0; i < files.size(); ++i) {
        const QString upper = QString::fromStdString(files[i]).toUpper();
        const QString caption = QStringLiteral("&") + QChar(char16_t(48 + i)) + QLatin1Char(' ') + upper;
        QAction* a = menu->addAction(caption);
        a->setObjectName(QStringLiteral("itmAgainOpen_%1").arg(i));
        a->setEnabled(win::FileExists(files[i]) && upper != shown);
        const std::string file = files[i];
        QObject::connect(a, &QAction::triggered, &f, [&f, file] {
            TEditWindow& w = f.Model();
            switch (w.CloseCheck()) {
            case TEditWindow::TCloseAnswer::Save:
                if (!w.SaveCommand())
                    return;
                break;
            case TEditWindow::TCloseAnswer::DontSave:
                break;
            default:
                return;
            }
            w.OpenDov(file, 0);
            f.RefreshPages();
        });
    }
}

void ConnectFileCommands(TKelAD00Form& f) {
    if (QMenu* file = f.Menu("File1"))
        QObject::connect(file, &QMenu::aboutToShow, &f, [&f] { RebuildReopenMenu(f); });
    auto on = [&f](const char* item, auto fn) {
        if (QAction* a = f.Item(item))
            QObject::connect(a, &QAction::triggered, &f, fn);
        if (QToolButton* b = f.Button(item))
            QObject::connect(b, &QToolButton::clicked, &f, fn);
    };
    for (const char* n : {"itmSaveAs", "btnSaveAs"})
        on(n, [&f] { SaveAsCommand(f); });
    for (const char* n : {"itmMerge", "sbnMerge"})
        on(n, [&f] { MergeCommand(f); });
    for (const char* n : {"itmExport", "itmExport_popup", "sbnExport"})
        on(n, [&f] { ExportCommand(f); });
    for (const char* n : {"itmExportAll", "itmExportAll_Popup", "sbnExportAll"})
        on(n, [&f] { ExportAllCommand(f); });
    ConnectOpenCommands(f);
    // The about box is the height-editing host's own; nothing without one.
    on("itmAbout", [&f] {
        if (ILuInterface* lu = f.Model().LuInterface())
            lu->LuAbout(reinterpret_cast<void*>(f.Handle()));
    });
}

// ---- the line-weight step

bool FindAutoCAD(std::string& program) {
    const std::string p = ReadRegString("DXF", "LineWeightProgram", "");
    if (p.empty() || !win::FileExists(p))
        return false;
    program = p;
    return true;
}

std::string LineWeightTemplatePath() {
    const std::string beside = QCoreApplication::applicationDirPath().toStdString() + "/LineWeight.bse";
    if (win::FileExists(beside))
        return beside;
    const std::string own = win::SettingsStore::DefaultFolder() + "/LineWeight.bse";
    if (!win::FileExists(own)) {
        std::error_code ec;
        std::filesystem::create_directories(win::SettingsStore::DefaultFolder(), ec);
        if (!WriteBytes(own, LineWeightScriptBytes(DefaultLineWeightTemplate())))
            throw std::runtime_error(own + " を作成できません");
    }
    return own;
}

void RunLineWeightStep(QWidget* owner, const std::vector<std::string>& dovFiles,
                       const std::vector<std::string>& dxfFiles) {
    if (!GetDxfOutVUV())
        return;
    std::string script;
    try {
        const std::vector<std::string> lines = ReadTemplate(LineWeightTemplatePath());
        std::string program;
        if (!FindAutoCAD(program)) {
            Inform(owner, "AutoCADが導入されていません\r\nスクリプトによる線幅設定は行いませんでした",
                   TAskIcon::Error);
            return;
        }
        const std::optional<std::string> tmp =
            win::CreateUniqueFile(win::AppTempFolder(), "LineWeight", ".scr");
        if (!tmp)
            throw std::runtime_error("スクリプトファイルを作成できません");
        script = *tmp;
        const int32_t limit = std::max(1, ReadRegInteger("DXF", "LineWeightTimeout", 600));
        const size_t n = std::min(dovFiles.size(), dxfFiles.size());
        for (size_t i = 0; i < n; ++i) {
            if (!Quotable(dxfFiles[i]))
                throw std::runtime_error("ファイル名に使用できない文字が含まれています: " + dxfFiles[i]);
            TPlotCtl* plot = NewPlotCtl();
            std::vector<std::string> out;
            try {
                // A drawing that cannot be read has been shown in the error
                // box; its script lines are made from an empty drawing.
                try {
                    ReadDrawingInfo(dovFiles[i], plot);
                } catch (const std::exception&) {
                }
                out = ExpandLineWeightTemplate(lines, plot, dxfFiles[i]);
            } catch (...) {
                DeletePlotCtl(plot);
                throw;
            }
            DeletePlotCtl(plot);
            // A line break in a layer name would add commands to the script.
            for (const std::string& l : out)
                if (l.find_first_of("\r\n") != std::string::npos)
                    throw std::runtime_error("画層名に使用できない文字が含まれています");
            if (!WriteBytes(script, LineWeightScriptBytes(out)))
                throw std::runtime_error(script + " を書き込めません");
            char caption[128];
            std::snprintf(caption, sizeof caption, "DXFに線幅を設定しています(%d/%d)", int(i + 1), int(n));
            QProcess proc;
            proc.start(QString::fromStdString(program),
                       {QStringLiteral("/B"), QString::fromStdString(script)});
            if (!proc.waitForStarted(10000)) {
                Inform(owner, "AutoCADの起動に失敗しました\r\nスクリプトによる線幅設定は行いませんでした",
                       TAskIcon::Error);
                break;
            }
            QProgressDialog progress(QString::fromUtf8(caption), QStringLiteral("キャンセル"), 0, 0, owner);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            QElapsedTimer clock;
            clock.start();
            bool stopped = false;
            while (!proc.waitForFinished(100)) {
                QCoreApplication::processEvents();
                if (progress.wasCanceled() || clock.elapsed() > int64_t(limit) * 1000) {
                    stopped = true;
                    proc.kill();
                    proc.waitForFinished(5000);
                    break;
                }
            }
            if (stopped) {
                Inform(owner, "スクリプトによる線幅設定を中止しました", TAskIcon::Warning);
                break;
            }
        }
    } catch (const std::exception& e) {
        Inform(owner, e.what(), TAskIcon::Error);
    }
    if (!script.empty())
        std::remove(script.c_str());
}

} // namespace kel
