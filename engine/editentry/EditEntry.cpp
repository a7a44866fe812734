#include "engine/editentry/EditEntry.h"
#include "engine/editwin/SaveDialogs.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/ui/DxfInForm2.h"
#include "engine/editentry/PreviewWindow.h"
#include "engine/editentry/RasterWindows.h"
#include "engine/editentry/UserHooks.h"
#include "engine/editwin/DrawingMeasures.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditGisServices.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/gis/KmlExport.h"
#include "engine/gis/MapDrawing.h"
#include "engine/gis/ui/DMGridForm.h"
#include "engine/gis/ui/Tky2JGDForm.h"
#include "engine/rasterdrawing/ui/PhotoDialogs.h"
#include "engine/render/PlotSwitches.h"
#include "engine/subeditors/ui/LambdaNetworkForm.h"
#include "engine/subeditors/ui/SubEditorFrame.h"
#include "engine/sxfimport/ui/SxfColorForm.h"
#include "engine/sxfimport/ui/SxfInLogForm.h"
#include "engine/tools/ui/EditWindowToolServices.h"
#include "engine/tools/ui/HeightToolForms.h"
#include "engine/tools/ui/InputForms.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

namespace kel {

namespace {

// The style words of the opening exports.
constexpr uint64_t kStyleEditWindow = 8371428, kStyleEditWindowRvin = 274882084068ull,
                   kStyleEditWindowAJW = 2176224, kStyleEditWindowAOW = 2208992, kStyleViewWindow = 2047104;
constexpr uint64_t kPagesBit = uint64_t(1) << csPages;
// The styles of the data-file openers; the single-file one is modal (the
// suite's own hosts, which add the model view button, are not listed in
// this build).
constexpr uint64_t kStyleOpenDovForm = 1340166077670ull, kStyleNoneTirp = 240654450406ull;

void Log(const std::string& what) {
    SetLastErrorMessage(what);
    std::fprintf(stderr, "%s\n", what.c_str());
}

std::string Field(const char* bytes, size_t max) {
    return std::string(bytes, strnlen(bytes, max));
}

bool SamePages(const std::vector<TDovFileList>& a, const std::vector<TDovFileList>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (strcasecmp(Field(a[i].lpFileName, 260).c_str(), Field(b[i].lpFileName, 260).c_str()) != 0)
            return false;
        if (Field(a[i].lpComment, 80) != Field(b[i].lpComment, 80))
            return false;
    }
    return true;
}

// The window set-up shared by the opening exports; null and a log line when
// anything fails (the half-made window is freed).
TKelAD00Form* SetUpWindow(const std::vector<TDovFileList>& pages, uint64_t style, int32_t uID, int32_t arcFlg,
                          const TModifiedProcRef* proc, uint64_t parentWnd = 0,
                          std::string* problem = nullptr) {
    StartEditLibrary();
    auto* form = new TKelAD00Form(NewPlotCtl(), true);
    try {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->SetParentWnd(parentWnd);
        TEditWindow& w = form->Model();
        w.SetUId(uID);
        w.SetArcFlg(arcFlg);
        if (proc && proc->Code) {
            const TModifiedProcRef ref = *proc;
            w.SetModifiedProc([ref](int32_t id, TMoveFigInfo* info) { ref.Code(ref.Data, id, info); });
        }
        w.SetDovList(int32_t(pages.size()), pages.data());
        TBrelStyle s(style);
        s.reset(size_t(csDebug));
        form->SetStyle(s);
        w.SetPlotAxisMode(1);
        if (!w.SetZuIdx(0) && !pages.empty())
            throw EInOutError("図面ファイルの読み込みに失敗しました");
        // The user's last placement, then the host's when it gives one.
        LoadFormPosition(form);
        form->SetUserWndPos();
        return form;
    } catch (const std::exception& e) {
        Log(std::string("edit window set-up: ") + e.what());
        if (problem)
            *problem = e.what();
    } catch (...) {
        Log("edit window set-up failed");
    }
    delete form;
    return nullptr;
}

// Opening on a page list: an open window on the same pages comes to the
// front; a missing first file is reported; otherwise a new window.
uint64_t OpenOn(const std::vector<TDovFileList>& pages, uint64_t style, int32_t uID, int32_t arcFlg,
                const TModifiedProcRef* proc) {
    if (TKelAD00Form* open = FindOpenEditWindow(pages)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open->Handle();
    }
    const std::string first = FromAnsi(Field(pages.front().lpFileName, 260));
    if (!win::FileExists(first)) {
        Log(first + " は開けませんでした");
        return 0;
    }
    TKelAD00Form* form = SetUpWindow(pages, style, uID, arcFlg, proc);
    if (!form)
        return 0;
    form->show();
    return form->Handle();
}

// The note a converter leaves as a drawing's title (`DXFIN from "a.dxf"`,
// `DWGIN from "b.dwg"`): it names the source, not the drawing.
bool IsConverterTitle(const AnsiString& title) {
    const std::string t(title.data(), title.size());
    const size_t from = t.find(" from \"");
    if (from == 0 || from == std::string::npos || t.back() != '"' || t.size() < from + 8)
        return false;
    return std::all_of(t.begin(), t.begin() + long(from),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::vector<TDovFileList> OnePage(const char* fileName) {
    TDovFileList e{};
    // The file's title names the page when it holds one of fewer than 80
    // bytes; a converter's note names the source, so the file names it.
    AnsiString title;
    try {
        title = DrawingFileTitle(AnsiFileName(fileName));
    } catch (const std::exception&) {
    }
    const bool hasComment = !title.empty() && title.size() < 80 && !IsConverterTitle(title);
    e.SetData(AnsiString(fileName), hasComment ? title : AnsiString(fileName));
    return {e};
}

void OpenFile(const char* fileName, uint64_t style, int32_t uID, int32_t arcFlg, const TModifiedProcRef* proc,
              uint64_t* wnd) {
    CBoundaryVoid([&] {
        if (!fileName || !*fileName) {
            if (wnd)
                *wnd = 0;
            return;
        }
        const uint64_t h = OpenOn(OnePage(fileName), style, uID, arcFlg, proc);
        if (wnd)
            *wnd = h;
    });
}

void OpenList(int32_t n, const TDovFileList* list, uint64_t style, int32_t uID, int32_t arcFlg,
              const TModifiedProcRef* proc, uint64_t* wnd) {
    CBoundaryVoid([&] {
        if (n <= 0 || !list)
            return;
        const uint64_t h =
            OpenOn(std::vector<TDovFileList>(list, list + n), style | kPagesBit, uID, arcFlg, proc);
        if (wnd)
            *wnd = h;
    });
}

// Ends a modal run when its window has been closed (hidden for good).
class TModalEnd : public QObject {
public:
    explicit TModalEnd(QEventLoop& loop) : FLoop(loop) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // Looked at once the hiding is over (a minimised window stays visible).
        if (e->type() == QEvent::Hide) {
            QPointer<QWidget> w(static_cast<QWidget*>(o));
            QEventLoop* loop = &FLoop;
            QMetaObject::invokeMethod(
                loop,
                [w, loop] {
                    if (!w || !w->isVisible())
                        loop->quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QEventLoop& FLoop;
};

// Shows the window modally: returns when it has closed, with its modal
// result (0 when it went another way), and frees it.
int32_t RunModal(TKelAD00Form* form) {
    QPointer<TKelAD00Form> alive(form);
    form->setWindowModality(Qt::ApplicationModal);
    // Freed here, after its result was read.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->show();
    if (!alive)
        return 0;
    QEventLoop loop;
    TModalEnd end(loop);
    form->installEventFilter(&end);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (form->isVisible())
        loop.exec();
    if (!alive)
        return 0;
    form->removeEventFilter(&end);
    const int32_t result = form->ModalResult();
    delete form;
    return result;
}

// The one-entry page list of a data file: its name, and its text as the
// comment (the file's stored comment when it has none).
std::vector<TDovFileList> PagesOfDataFile(const TDataFileCtl& d) {
    const AnsiString name = ToAnsi(d.lpName ? Utf16ToUtf8(d.lpName) : std::string());
    if (d.lpText && d.lpText[0]) {
        TDovFileList e{};
        e.SetData(name, ToAnsi(Utf16ToUtf8(d.lpText)));
        return {e};
    }
    return OnePage(name.c_str());
}

// The names an import gave the project's records, kept for the library's
// lifetime: the caller's old strings are the project library's, not ours
// to free.
std::u16string& ImportedName(const TDataFileCtl* d, int which) {
    static std::map<std::pair<const TDataFileCtl*, int>, std::u16string> names;
    return names[{d, which}];
}

std::string BaseNameOf(const std::string& file) {
    std::string name = win::ExtractFileName(file);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Opening on a data file: an open window on it comes to the front;
// otherwise a new window on the existing file (modal with csModal), or the
// raster placement window for a raster file while raster input is on. A
// missing file runs the import dialog with csReadDxf when one is installed,
// else it is reported and opens nothing. record is the caller's own data
// file (null for the library's one-call record): a failed open cancels it,
// a window closes it when destroyed, an import renames it.
bool OpenDataFile(const TDataFileCtl& d, uint64_t style, const TWindowCreatedProcRef* created, uint64_t* wnd,
                  TDataFileCtl* record = nullptr) {
    std::vector<TDovFileList> pages = PagesOfDataFile(d);
    std::string file = d.lpName ? Utf16ToUtf8(d.lpName) : std::string();
    const auto fail = [&] {
        if (record)
            ProjectLibCancelDataFile(record);
        if (wnd)
            *wnd = 0;
        return false;
    };
    if (TKelAD00Form* open = FindOpenEditWindow(pages)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        if (wnd)
            *wnd = open->Handle();
        return true;
    }
    if (const uint64_t raster = RaiseRasterWindow(file)) {
        if (wnd)
            *wnd = raster;
        return true;
    }
    bool imported = false;
    if (file.empty() || !win::FileExists(file)) {
        const auto& import = EditExchangeServices().ProjectImportDialog;
        if (!(style & (uint64_t(1) << csReadDxf)) || !import) {
            // The user hears of the missing drawing once; the open then fails
            // without a further message.
            dwaMessageDlg(file + " は開けませんでした", mtWarning, {mbOK}, 0);
            return fail();
        }
        const std::string source = d.lpText ? Utf16ToUtf8(d.lpText) : std::string();
        const std::string produced = import(source);
        if (produced.empty() || !win::FileExists(produced))
            return fail();
        file = produced;
        std::string comment = source;
        if (record) {
            std::u16string& name = ImportedName(record, 0);
            name = Utf8ToUtf16(produced);
            record->lpName = name.data();
            // An entry still to be named takes the produced file's name.
            if (source == "*") {
                std::u16string& text = ImportedName(record, 1);
                text = Utf8ToUtf16(BaseNameOf(produced));
                record->lpText = text.data();
                comment = BaseNameOf(produced);
                // The project tree shows the new name too.
                ProjectLibSetNodeText(record, text);
            }
        } else if (source == "*") {
            comment = BaseNameOf(produced);
        }
        TDovFileList e{};
        e.SetData(ToAnsi(produced), ToAnsi(comment));
        pages = {e};
        imported = true;
    }
    if (DrawingFileKind(file) == 2) {
        if (!GetBmpIn()) {
            Log("このバージョンでラスタ現況を表示する事はできません");
            return fail();
        }
        const std::string comment = d.lpText ? Utf16ToUtf8(d.lpText) : std::string();
        const uint64_t r = OpenRasterWindow(
            file, comment,
            [&](uint64_t h) {
                if (!imported && created && created->Code)
                    created->Code(created->Data, h);
            },
            record);
        if (wnd)
            *wnd = r;
        return true;
    }
    TKelAD00Form* form = SetUpWindow(pages, style, 0, 0, nullptr);
    if (!form)
        return fail();
    CloseDataFileWithWindow(form, record);
    if (!imported && created && created->Code)
        created->Code(created->Data, form->Handle());
    if (style & (uint64_t(1) << csModal)) {
        const int32_t result = RunModal(form);
        if (wnd)
            *wnd = result == 6 ? 1 : 0;
        return true;
    }
    form->show();
    if (wnd)
        *wnd = form->Handle();
    return true;
}

// Asks the window to close; true when it did.
bool ClosePolitely(TKelAD00Form* form) {
    form->show();
    if (!form->isMaximized())
        form->showNormal();
    form->raise();
    // Freed here rather than later, so that the handle is gone on return.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool closed = form->close();
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    if (!closed)
        return false;
    delete form;
    return true;
}

} // namespace

bool StartEditLibrary() {
    static std::once_flag once;
    bool ran = false;
    std::call_once(once, [&] {
        ran = true;
        // The settings start first: the engine's switches and the user's
        // font settings as the tools and dialogs below find them, and the
        // window model's own tool first in the tool list.
        EnsureLibraryStarted();
        // The tools in the order the windows' lists have them: the
        // sub-editors' (the view and height tools among them), then the
        // lambda-network editor's, each the part its own windows run when
        // they open in a program that links the modules one by one.
        RegisterSubEditorTools();
        RegisterLambdaEditorTools();
        RegisterHeightToolForms();
        RegisterToolForms();
        InstallEditWindowToolServices();
        // The importers fit their new drawings on the paper with the
        // library's automatic scale.
        if (!GetDxfInAutoScale())
            SetDxfInAutoScale(&brelAutoScale_Mem);
        // The save dialogs offer DWG when the import library allows it.
        SetDwgFilesAllowedQuery([] { return kel::GetAllowDwgFile(); });
        // The layer check's window on its pages.
        if (!EditDialogServices().OpenPagesWindow)
            EditDialogServices().OpenPagesWindow = [](IBrelInterface*, const std::vector<TDovFileList>& pages,
                                                      uint64_t style) {
                brelOpenWindow(0, int32_t(pages.size()), pages.data(), 0, 0, style, nullptr, nullptr);
            };
        // The model view of the window's services (the import previews):
        // the viewer's export when the host has loaded it.
        if (!EditDialogServices().ShowModelView)
            EditDialogServices().ShowModelView = [](void* owner, TPlotCtl* drawing,
                                                    const std::string& fileName) {
                if (!ShowLoadedModelViewer(static_cast<QWidget*>(owner), drawing, fileName))
                    throw EKelError("3DModelViewを起動できませんでした。");
            };
        // The import dialog of a project's drawing still to be made.
        if (!EditExchangeServices().ProjectImportDialog)
            EditExchangeServices().ProjectImportDialog = [](const std::string& source) {
                TDxfInForm2 form(nullptr);
                form.FormInit(brelGetBmpIn(), brelGetPdfIn());
                form.tirpMode = true;
                // "*" names nothing yet: the drawing takes no comment from it.
                if (source != "*")
                    form.szComment = source;
                form.ShowModal();
                return form.ConvFileName;
            };
        // The GIS services of the window.
        TEditGisServices& gis = EditGisServices();
        if (!gis.ShowDMGridDialog)
            gis.ShowDMGridDialog = [](void* owner, TDMCalc_Rec& grid, TLuCSInfo& cs) {
                return ExecuteDMGridDialog(static_cast<QWidget*>(owner), grid, cs);
            };
        if (!gis.ShowTky2JGDSelectDialog)
            gis.ShowTky2JGDSelectDialog = [](void* owner, std::uint8_t& datum, std::uint8_t& zone) {
                return ShowTky2JGDForm(static_cast<QWidget*>(owner), datum, zone);
            };
        if (!gis.MakeDovDM)
            gis.MakeDovDM = [](TDMCalc_Rec& grid, void* window, TDovCanvas& canvas, const TLuCSInfo& cs,
                               const TPointX& p1, const TPointX& p2,
                               TPlotCtl* plot) { MakeDovDM(grid, window, canvas, cs, p1, p2, plot); };
        if (!gis.ExportKmlLines)
            gis.ExportKmlLines = [](std::int32_t datum, std::int32_t zone, const TXYBLLists& lists) {
                return ExportKmlLines(datum, zone, lists);
            };
        // The exchange formats of the window and of the DXF import; the
        // other reading modules register theirs below.
        RegisterEditWindowFormats();
        RegisterDxfImportFormats();
        // PDF pages through the page dialog, in the open command as in the
        // conversion dialog.
        RegisterPdfConversion();
        TEditExchangeServices& ex = EditExchangeServices();
        // The importers' 3D switch: nonzero elevations read as entered
        // heights.
        if (!ex.EnteredHeightsSwitch)
            ex.EnteredHeightsSwitch = [](bool on) {
                const bool old = GetDxfIn3DSwitch();
                SetDxfIn3DSwitch(on);
                return old;
            };
        // The SXF reader and colour dialog, and SXF in the conversion dialog.
        InstallSxfImportUi();
        // The text forms' "..." colour buttons: the line-or-text colour
        // dialog, its by-layer button where the form offers the layer colour.
        if (!ToolFormsColorChooser())
            ToolFormsColorChooser() = [](QWidget* owner, int32_t& colorNo, bool offerLayerColor) {
                return ShowSxfColorDialogEx(owner, colorNo, offerLayerColor, 0, 0);
            };
        // The map-sheet form's "変更...": the coordinate-system dialog.
        if (!CoordSystemDialogHook())
            CoordSystemDialogHook() = [](QWidget* owner, TLuCSInfo& cs) {
                return ShowCoordSystemDialog(owner, cs);
            };
        // The engine's questions, notices, stores, fonts and progress
        // windows, answered on the toolkit.
        InstallEngineUserHooks();
    });
    return ran;
}

TKelAD00Form* NewHostEditWindow(const std::vector<std::string>& files, uint64_t style,
                                std::shared_ptr<ILuInterface> host, std::string* problem) {
    StartEditLibrary();
    std::vector<TDovFileList> pages;
    for (const std::string& file : files) {
        // The pages hold their names in the system code page.
        bool lossy = false;
        const AnsiString ansi = ToAnsi(file, &lossy);
        if (lossy || ansi.size() >= 260) {
            Log(file + " は開けませんでした");
            if (problem)
                *problem = file + " は開けませんでした";
            return nullptr;
        }
        pages.push_back(OnePage(ansi.c_str()).front());
    }
    TKelAD00Form* form =
        SetUpWindow(pages, pages.size() > 1 ? style | kPagesBit : style, 0, 0, nullptr, 0, problem);
    if (form && host) {
        form->Model().SetLuInterface(std::move(host));
        form->SetStyle(form->Style());
    }
    return form;
}

TKelAD00Form* FindOpenEditWindow(const std::vector<TDovFileList>& pages) {
    for (TKelAD00Form* f : TKelAD00Form::LiveForms())
        if (SamePages(f->Model().Pages(), pages))
            return f;
    return nullptr;
}

} // namespace kel

using namespace kel;

extern "C" {

void brelWindowInit(uint64_t, uint64_t) {
    CBoundaryVoid([] { StartEditLibrary(); });
}

int64_t brelOpenWindow(uint64_t ParentWnd, int32_t ListNN, const TDovFileList* lpList, int32_t uID,
                       int32_t ArcFlg, uint64_t Style, const TModifiedProcRef* ModifiedProc,
                       const TWindowCreatedProcRef* CreatedProc) {
    return CBoundary(int64_t(0), [&]() -> int64_t {
        std::vector<TDovFileList> pages;
        if (ListNN > 0 && lpList)
            pages.assign(lpList, lpList + ListNN);
        TKelAD00Form* form = SetUpWindow(pages, Style, uID, ArcFlg, ModifiedProc, ParentWnd);
        if (!form)
            return 0;
        if (CreatedProc && CreatedProc->Code)
            CreatedProc->Code(CreatedProc->Data, form->Handle());
        // A modal window answers whether it closed with Yes (saved).
        if (Style & (uint64_t(1) << csModal))
            return RunModal(form) == 6 ? 1 : 0;
        form->show();
        return int64_t(form->Handle());
    });
}

void brelOpenWindow_Interface(IBrelInterface** Result, uint64_t ParentWnd, int32_t ListNN,
                              const TDovFileList* lpList, int32_t uID, int32_t ArcFlg, uint64_t Style,
                              const TModifiedProcRef* ModifiedProc,
                              const TWindowCreatedProcRef* CreatedProc) {
    CBoundaryVoid([&] {
        if (!Result)
            return;
        *Result = nullptr;
        const int64_t h =
            brelOpenWindow(ParentWnd, ListNN, lpList, uID, ArcFlg, Style, ModifiedProc, CreatedProc);
        // A modal window's result is no handle.
        if (Style & (uint64_t(1) << csModal))
            return;
        if (TKelAD00Form* form = TKelAD00Form::FromHandle(uint64_t(h)))
            *Result = &form->Model();
    });
}

void brelOpenEditWindow(const char* FileName, int32_t uID, int32_t ArcFlg,
                        const TModifiedProcRef* ModifiedProc, uint64_t* Wnd) {
    OpenFile(FileName, kStyleEditWindow, uID, ArcFlg, ModifiedProc, Wnd);
}
void brelOpenEditWindow_Rvin(const char* FileName, int32_t uID, const TModifiedProcRef* ModifiedProc,
                             uint64_t* Wnd) {
    OpenFile(FileName, kStyleEditWindowRvin, uID, 0, ModifiedProc, Wnd);
}
void brelOpenEditWindow_AJW(const char* FileName, int32_t uID, const TModifiedProcRef* ModifiedProc,
                            uint64_t* Wnd) {
    OpenFile(FileName, kStyleEditWindowAJW, uID, 0, ModifiedProc, Wnd);
}
void brelOpenEditWindow_AOW(const char* FileName, int32_t uID, const TModifiedProcRef* ModifiedProc,
                            uint64_t* Wnd) {
    OpenFile(FileName, kStyleEditWindowAOW, uID, 0, ModifiedProc, Wnd);
}
void brelOpenEditWindowList(int32_t ListNN, const TDovFileList* lpList, int32_t uID, int32_t ArcFlg,
                            const TModifiedProcRef* ModifiedProc, uint64_t* Wnd) {
    OpenList(ListNN, lpList, kStyleEditWindow, uID, ArcFlg, ModifiedProc, Wnd);
}
void brelOpenEditWindowList_Rvin(int32_t ListNN, const TDovFileList* lpList, int32_t uID,
                                 const TModifiedProcRef* ModifiedProc, uint64_t* Wnd) {
    OpenList(ListNN, lpList, kStyleEditWindowRvin, uID, 0, ModifiedProc, Wnd);
}
void brelOpenEditWindowList_AJW(int32_t ListNN, const TDovFileList* lpList, int32_t uID,
                                const TModifiedProcRef* ModifiedProc, uint64_t* Wnd) {
    OpenList(ListNN, lpList, kStyleEditWindowAJW, uID, 0, ModifiedProc, Wnd);
}
void brelOpenEditWindowList_AOW(int32_t ListNN, const TDovFileList* lpList, int32_t uID,
                                const TModifiedProcRef* ModifiedProc, uint64_t* Wnd) {
    OpenList(ListNN, lpList, kStyleEditWindowAOW, uID, 0, ModifiedProc, Wnd);
}
void brelOpenViewWindow(const char* FileName, uint64_t* Wnd) {
    OpenFile(FileName, kStyleViewWindow, 0, 0, nullptr, Wnd);
}

bool brelCloseEditWindow(uint64_t Wnd) {
    return CBoundary(false, [&] {
        TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd);
        return !form || ClosePolitely(form);
    });
}

bool brelDestroyEditWindow(uint64_t Wnd) {
    CBoundaryVoid([&] {
        if (TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd))
            delete form;
    });
    return true;
}

bool CloseDovForm() {
    return CBoundary(false, [] {
        bool all = true;
        // Every window is asked, also after one refused: the edit windows,
        // then the raster placement windows.
        const std::vector<TKelAD00Form*> forms = TKelAD00Form::LiveForms();
        for (TKelAD00Form* f : forms)
            if (TKelAD00Form::FromHandle(f->Handle()) && !ClosePolitely(f))
                all = false;
        if (!CloseRasterWindows())
            all = false;
        return all;
    });
}

void brelGetInterface(IBrelInterface** Result, uint64_t Wnd) {
    CBoundaryVoid([&] {
        if (!Result)
            return;
        TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd);
        *Result = form ? static_cast<IBrelInterface*>(&form->Model()) : nullptr;
    });
}
}

namespace kel {
void brelSetHelpEvent(uint64_t Wnd, const char* HelpFile, TGetBrelHelpContextEvent Event) {
    TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd);
    IBrelHelpContext* help = form ? form->Model().GetHelpInterface() : nullptr;
    if (!help)
        return;
    help->Set_HelpFile(AnsiString(HelpFile ? HelpFile : ""));
    help->Set_RequestHelpConText(std::move(Event));
}
} // namespace kel

namespace {

intptr_t Send(uint64_t wnd, uint32_t msg, uintptr_t code, intptr_t arg, intptr_t notWindow = 0) {
    return CBoundary(notWindow, [&] {
        TKelAD00Form* form = TKelAD00Form::FromHandle(wnd);
        return form ? form->Model().Dispatch(msg, code, arg) : notWindow;
    });
}
intptr_t Get(uint64_t wnd, uintptr_t code, intptr_t arg = 0, intptr_t notWindow = 0) {
    return Send(wnd, EWM_GETPARAM, code, arg, notWindow);
}
intptr_t Set(uint64_t wnd, uintptr_t code, intptr_t arg) {
    return Send(wnd, EWM_SETPARAM, code, arg);
}
template <class F> void WithWindow(uint64_t wnd, F&& body) {
    CBoundaryVoid([&] {
        if (TKelAD00Form* form = TKelAD00Form::FromHandle(wnd))
            body(form->Model());
    });
}
intptr_t Ptr(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

} // namespace

extern "C" {

intptr_t brelGetFileName(uint64_t Wnd) {
    return Get(Wnd, 0);
}
intptr_t brelSetFileName(uint64_t Wnd, const char* FileName) {
    return Set(Wnd, 0, Ptr(FileName));
}
intptr_t brelGetTitleFormat(uint64_t Wnd) {
    return Get(Wnd, 2);
}
intptr_t brelSetTitleFormat(uint64_t Wnd, const char* Format) {
    return Set(Wnd, 2, Ptr(Format));
}
intptr_t brelGetPrintTitle(uint64_t Wnd) {
    return Get(Wnd, 3);
}
intptr_t brelSetPrintTitle(uint64_t Wnd, const char16_t* Title) {
    return Set(Wnd, 3, Ptr(Title));
}
intptr_t brelGetMovePitch(uint64_t Wnd) {
    return Get(Wnd, 100);
}
intptr_t brelSetMovePitch(uint64_t Wnd, int32_t Pitch) {
    return Set(Wnd, 100, Pitch);
}
intptr_t brelSetZoom(uint64_t Wnd, int32_t Zoom) {
    return Set(Wnd, 101, Zoom);
}
intptr_t brelSetViewPos(uint64_t Wnd, const int32_t* Pos) {
    return Set(Wnd, 102, Ptr(Pos));
}
int32_t brelGetZuIdx(uint64_t Wnd) {
    return int32_t(Get(Wnd, 200, 0, -1));
}
int32_t brelSetZuIdx(uint64_t Wnd, int32_t Index) {
    return int32_t(Send(Wnd, EWM_SETPARAM, 200, Index, -1));
}
int32_t brelGetID(uint64_t Wnd) {
    return int32_t(Get(Wnd, 201, 0, -1));
}
intptr_t brelWriteLineWidth(uint64_t Wnd, uint8_t Value) {
    return Set(Wnd, 202, Value);
}
intptr_t brelGetGuiBtnDown(uint64_t Wnd) {
    return Get(Wnd, 203);
}
intptr_t brelSetGuiBtnDown(uint64_t Wnd, uint8_t Value) {
    return Set(Wnd, 203, Value);
}
intptr_t brelSetSaveState(uint64_t Wnd, uint8_t State) {
    return Set(Wnd, 204, State);
}
intptr_t brelSetPageChangeState(uint64_t Wnd, uint8_t State) {
    return Set(Wnd, 205, State);
}
intptr_t brelGetAutoScalePitch(uint64_t Wnd) {
    return Get(Wnd, 206);
}
intptr_t brelSetAutoScalePitch(uint64_t Wnd, uint32_t Pitch) {
    return Set(Wnd, 206, intptr_t(Pitch));
}
intptr_t brelGetTextTransparent(uint64_t Wnd) {
    return Get(Wnd, 207);
}
intptr_t brelSetTextTransparent(uint64_t Wnd, uint8_t Value) {
    return Set(Wnd, 207, Value);
}
bool brelGetTextTransparentIdx(uint64_t Wnd, int32_t Index) {
    return Get(Wnd, 207, intptr_t(uint64_t(uint32_t(Index + 1)) << 8)) != 0;
}
intptr_t brelSetTextTransparentIdx(uint64_t Wnd, int32_t Index, uint8_t Value) {
    return Set(Wnd, 207, intptr_t((uint64_t(uint32_t(Index + 1)) << 8) | Value));
}
intptr_t brelReplaceDov(uint64_t Wnd, const void* Block) {
    return Set(Wnd, 300, Ptr(Block));
}
intptr_t brelRedraw(uint64_t Wnd) {
    return Send(Wnd, EWM_PLOT, 0, 0);
}
intptr_t brelAutoscale(uint64_t Wnd) {
    return Send(Wnd, EWM_PLOT, 1, 0);
}
void brelDovReload(uint64_t Wnd) {
    WithWindow(Wnd, [](TEditWindow& w) { w.DovReload(); });
}
void brelSetPrintDlgMode(uint64_t Wnd, int32_t Mode) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetPrintDlgMode(Mode); });
}
void brelSetOutFileName(uint64_t Wnd, int32_t Index, const char* FileName) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetOutFileName(Index, AnsiString(FileName)); });
}
int32_t brelGetMainBlockNo(uint64_t Wnd, int32_t ZuIdx) {
    int32_t r = 0;
    WithWindow(Wnd, [&](TEditWindow& w) { r = w.GetMainBlockNo(ZuIdx); });
    return r;
}
void brelSetMainBlockNo(uint64_t Wnd, int32_t ZuIdx, int32_t BlkNo) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetMainBlockNo(ZuIdx, BlkNo); });
}
void brelSetAllowDwgFile(bool Value) {
    // Only with a DWG reader or writer in this build.
    const TExchangeFormat* dwg = FindFormat("DWG");
    kel::SetAllowDwgFile(Value && dwg && (dwg->Read || dwg->Write));
}
bool brelGetAllowDwgFile() {
    return kel::GetAllowDwgFile();
}
bool brelSetDrawProc(uint64_t Wnd, const TDrawProcRef* Proc) {
    return CBoundary(true, [&] {
        TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd);
        if (!form)
            return true;
        TDrawProc proc;
        if (Proc && Proc->Code) {
            const TDrawProcRef ref = *Proc;
            proc = [ref](TMgrCtrl* ctx, const gdi::TGdiRect* rect) { ref.Code(ref.Data, ctx, rect); };
        }
        return form->Model().Dispatch(EWM_SETPARAM, 999, Ptr(&proc)) == 0;
    });
}
void brelDxfClipFlg(uint64_t Wnd, bool Value) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetDxfClip(Value); });
}
void brelSetDCS(uint64_t Wnd, int32_t Value) {
    CBoundaryVoid([&] {
        if (TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd))
            form->Model().SetPlotAxisMode(Value != 0 ? 0 : 1);
        else
            SetRasterWindowAxisMode(Wnd, Value);
    });
}
void brelGetDCS(uint64_t Wnd, int32_t* Value) {
    CBoundaryVoid([&] {
        if (!Value)
            return;
        *Value = 1;
        if (TKelAD00Form* form = TKelAD00Form::FromHandle(Wnd))
            *Value = form->Model().GetPlotAxisMode() != 0 ? 0 : 1;
        else
            GetRasterWindowAxisMode(Wnd, *Value);
    });
}
void brelSetScalePitch(uint64_t Wnd, int32_t Value) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetScalePitch(Value); });
}
bool brelGetViewAngle(uint64_t Wnd, TSetViewAngle* View) {
    bool r = false;
    if (View)
        WithWindow(Wnd, [&](TEditWindow& w) { r = w.GetViewAngle(*View); });
    return r;
}
void brelSetViewAngle(uint64_t Wnd, const TSetViewAngle* View) {
    if (View)
        WithWindow(Wnd, [&](TEditWindow& w) {
            w.SetViewAngle(*View);
            w.AllRedraw();
        });
}
void brelSetRotatePitch(uint64_t Wnd, int32_t Value) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetRotatePitch(Value); });
}
int32_t brelGetRotatePitch(uint64_t Wnd) {
    int32_t r = 0;
    WithWindow(Wnd, [&](TEditWindow& w) { r = w.GetRotatePitch(); });
    return r;
}
void brelSetAutoScalePass(uint64_t Wnd, bool Value) {
    WithWindow(Wnd, [&](TEditWindow& w) { w.SetAutoScalePass(Value); });
}
bool brelGetAutoScalePass(uint64_t Wnd) {
    bool r = false;
    WithWindow(Wnd, [&](TEditWindow& w) { r = w.GetAutoScalePass(); });
    return r;
}
void* brelAddButton(uint64_t Wnd) {
    void* r = nullptr;
    WithWindow(Wnd, [&](TEditWindow& w) { r = w.AddButton(0, std::string()); });
    return r;
}
void* brelSearchButton(uint64_t Wnd, int32_t Tag) {
    void* r = nullptr;
    WithWindow(Wnd, [&](TEditWindow& w) { r = w.SearchButton(Tag); });
    return r;
}
void brelSetNotifyGuiEdit(uint64_t Wnd, const TNotifyGuiEditRef* Proc) {
    WithWindow(Wnd, [&](TEditWindow& w) {
        TBrelNotifyGuiEdit f;
        if (Proc && Proc->Code)
            f = [ref = *Proc](void* sender, int32_t group) { ref.Code(ref.Data, sender, group); };
        w.SetNotifyGuiEdit(std::move(f));
    });
}
void brelSetGetGuiCursor(uint64_t Wnd, const TGetGuiCursorRef* Proc) {
    WithWindow(Wnd, [&](TEditWindow& w) {
        TBrelGetGuiCursor f;
        if (Proc && Proc->Code)
            f = [ref = *Proc](int32_t group) { return ref.Code(ref.Data, group); };
        w.SetGetGuiCursor(std::move(f));
    });
}
void brelSetNotifyEdit(uint64_t Wnd, const TNotifyEditRef* Proc) {
    WithWindow(Wnd, [&](TEditWindow& w) {
        TBrelNotifyEdit f;
        if (Proc && Proc->Code)
            f = [ref = *Proc](int32_t id, IBrelNotifyEdit* data) { ref.Code(ref.Data, id, data); };
        w.SetNotifyEdit(std::move(f));
    });
}
void brelSetHelpGuiEdit(uint64_t Wnd, const char* Help, int32_t Context, const char* Hint) {
    WithWindow(Wnd, [&](TEditWindow& w) {
        w.SetHelp_GuiBtn(AnsiString(Help ? Help : ""), Context, AnsiString(Hint ? Hint : ""));
    });
}
void brelSetHelpEvent(uint64_t Wnd, const char* HelpFile, const THelpContextEventRef* Event) {
    CBoundaryVoid([&] {
        TGetBrelHelpContextEvent f;
        if (Event && Event->Code)
            f = [ref = *Event](TDwaHelpGene request) { return ref.Code(ref.Data, uint8_t(request)); };
        kel::brelSetHelpEvent(Wnd, HelpFile, std::move(f));
    });
}

int64_t brelOpenWindowOnTirp(uint64_t ParentWnd, TDataFileCtl* DataFile, int32_t uID, int32_t ArcFlg,
                             uint64_t Style, const TModifiedProcRef* ModifiedProc) {
    return CBoundary(int64_t(0), [&]() -> int64_t {
        TKelAD00Form* form = SetUpWindow({}, Style, uID, ArcFlg, ModifiedProc, ParentWnd);
        if (!form)
            return 0;
        CloseDataFileWithWindow(form, DataFile);
        if (Style & (uint64_t(1) << csModal))
            return RunModal(form) == 6 ? 1 : 0;
        form->show();
        return int64_t(form->Handle());
    });
}

bool OpenDovForm(TDataFileCtl* DataFile) {
    return CBoundary(false, [&] {
        StartEditLibrary();
        if (!DataFile || !BindProjectLibEntries()) {
            Log("OpenDovForm: the project-file library is not there");
            return false;
        }
        return OpenDataFile(*DataFile, kStyleOpenDovForm, nullptr, nullptr, DataFile);
    });
}

bool NoneTirp_OpenDovForm(const char* FileName, const TWindowCreatedProcRef* CreatedProc) {
    return CBoundary(false, [&] {
        if (!FileName || !*FileName)
            return false;
        StartEditLibrary();
        std::u16string name = Utf8ToUtf16(AnsiFileName(FileName));
        TDataFileCtl d{};
        d.lpName = name.data();
        return OpenDataFile(d, kStyleNoneTirp, CreatedProc, nullptr);
    });
}

bool NoneTirp_OpenDxfinForm(char* FileName) {
    return CBoundary(false, [&] {
        StartEditLibrary();
        TDxfInForm2 form(nullptr);
        form.FormInit(brelGetBmpIn(), brelGetPdfIn());
        form.tirpMode = true;
        form.ShowModal();
        const std::string produced = form.ConvFileName;
        if (produced.empty() || !win::FileExists(produced))
            return false;
        if (FileName) {
            // Cut on a character boundary of the code page.
            TDovFileList entry{};
            entry.SetData(ToAnsi(produced), AnsiString());
            std::memcpy(FileName, entry.lpFileName, sizeof entry.lpFileName);
        }
        return true;
    });
}

void CreateDxfinForm() {
    CBoundaryVoid([] {
        StartEditLibrary();
        TDxfInForm2 form(nullptr);
        form.FormInit(brelGetBmpIn(), brelGetPdfIn());
        form.tirpMode = false;
        form.ShowModal();
    });
}
}
