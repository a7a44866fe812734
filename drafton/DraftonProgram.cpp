// The drawing editor's main block: reads its command line, starts the
// engine as a design program does, opens the files in an edit window and
// runs the message loop. The program is the windows' host: it opens the
// drawings a window hands over in windows of their own and answers the
// windows' help requests when no help file is installed.
#include "drafton/DraftonProgram.h"
#include "drafton/DraftonFormats.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelApplication.h"
#include "engine/controls/ui/ProgramStart.h"
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/DxfOption.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/ui/DxfInForm2.h"
#include "engine/editentry/EditEntry.h"
#include "engine/editentry/start/DraftonStart.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/PrintDlg.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/rasterdrawing/RasterDrawing.h"
#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/HostProduct.h"
#include "platform/sys/Codec.h"
#include "platform/win/DesktopAssoc.h"
#include "platform/win/FileSystem.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <strings.h>

#ifndef KEL_DRAFTON_VERSION
#define KEL_DRAFTON_VERSION "0"
#endif

namespace kel {

namespace {

std::string Absolute(const std::string& file) {
    std::error_code ec;
    const auto p = std::filesystem::absolute(std::filesystem::path(file), ec);
    return ec ? file : p.lexically_normal().string();
}

// The style a height-editing design program gives its drawing windows:
// open, save, export and print, the page controls, the layer, grid, text
// and figure tools, the height functions and the surface, raster, contour
// and 3D views. Left out: the GUI-setting button and network editing, for
// which a host program of its own is needed, and the modal style.
TBrelStyle DraftonStyle() {
    TBrelStyle s;
    for (TBrelStyleItem i :
         {csReadDxf,        csDxfOutMode,  csFileSave,       csFileConv,     csPrint,    csFontViewBtn,
          csArrangementBtn, csRedrawBtn,   csLayerSetup,     csGridSetup,    csMoveFig,  csScale,
          csScaleEdit,      csAngle,       csAngleEdit,      csCenterMove,   csFontEdit, csV4FlagEdit,
          csPagesTab,       csLuFunctions, csMovePitch,      csFactFontSize, csMFigDlg,  csLineWeight,
          csTinViewBtn,     csRstViewBtn,  csContourViewBtn, csModelViewBtn})
        s.set(size_t(i));
    return s;
}

// The version of the height-editing host the windows see: the newest whose
// functions the engine knows, so that every menu item of theirs shows.
constexpr uint32_t kHostVersion = 5u << 24 | 6u << 16;

TKelAD00Form* FormOf(const void* model) {
    for (TKelAD00Form* f : TKelAD00Form::LiveForms())
        if (static_cast<const void*>(&f->Model()) == model)
            return f;
    return nullptr;
}

// The host a height-editing design program gives its edit windows: a
// drawing a window hands over opens in a window of its own; a window the
// user closed (which such a host's last window answers by emptying itself
// and telling the host that it shows no file) is closed for good, so that
// the program ends with its last window.
class TDraftonHost final : public ILuInterface {
public:
    int32_t OpenFileCount() override { return int32_t(TKelAD00Form::LiveForms().size()); }
    void OpenDovFiles(const std::vector<std::string>& files) override {
        for (const std::string& file : files) {
            std::string problem;
            if (!OpenDraftonWindow({file}, problem))
                dwaMessageDlg(problem, mtError, {mbOK}, 0);
        }
    }
    bool GetLuMode() override { return true; }
    // ヘルプ → バージョン情報: the program's own about box.
    void LuAbout(void*) override {
        QMessageBox box(QMessageBox::Information, QStringLiteral("バージョン情報"),
                        QString::fromStdString(DraftonAboutText()), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    }
    uint32_t GetLuVersion() override { return kHostVersion; }
    TBrelOpenedFile GetFileOpen() override {
        return [](void* sender, const AnsiString& file) {
            if (!file.empty())
                return;
            if (TKelAD00Form* form = FormOf(static_cast<TEditWindow*>(sender))) {
                QPointer<TKelAD00Form> alive(form);
                QTimer::singleShot(0, form, [alive] {
                    if (alive)
                        alive->Model().Dispatch(EWM_CLOSE, 1, 0);
                });
            }
        };
    }
};

std::shared_ptr<TDraftonHost>& Host() {
    static auto host = std::make_shared<TDraftonHost>();
    return host;
}

// The windows' help requests that no help file answered reach the
// application object: the user hears that no help is installed.
class THelpListener final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == QCoreApplication::instance() && e->type() == TEditHostEvent::EventType() &&
            static_cast<TEditHostEvent*>(e)->Msg == EWM_APP_HELP) {
            dwaMessageDlg("ヘルプファイルがインストールされていません", mtInformation, {mbOK}, 0);
            return true;
        }
        return false;
    }
};

// A print job's printer when the system has none: Qt's PDF printer writing
// the file the user names (the drawing's name proposed); null when the user
// cancels. The paper dialog and the printer set-up never ask for it.
std::unique_ptr<QPrinter> DraftonPrintToFile() {
    QWidget* owner = QApplication::activeWindow();
    QString proposed;
    if (auto* form = dynamic_cast<TKelAD00Form*>(owner)) {
        const std::string file = FromAnsi(form->Model().CurFileName());
        if (!file.empty())
            proposed = QString::fromStdString(win::ChangeFileExt(file, ".pdf"));
    }
    const QString out = QFileDialog::getSaveFileName(owner, QStringLiteral("PDFファイルに印刷"), proposed,
                                                     QStringLiteral("PDFファイル (*.pdf)"), nullptr,
                                                     QFileDialog::DontUseNativeDialog);
    if (out.isEmpty())
        return nullptr;
    QString file = out.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? out : out + ".pdf";
    // A link the user named is printed through to its file, as a drawing
    // is saved.
    if (const QFileInfo named(file); named.isSymLink())
        file = named.symLinkTarget();
    // The print goes to a temporary beside the file, which replaces it when
    // the document is complete (the printer device's PDF file).
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

// The model viewer's library beside the engine library, loaded by name as
// a design program loads it: it fills the edit windows' 3D view when it is
// loaded. Without it the window's 3D view command says that there is none.
void LoadModelViewer() {
    void* entry = dlsym(RTLD_DEFAULT, "brelWindowInit");
    const std::string engine = entry ? win::ModulePathOf(entry) : std::string();
    const size_t slash = engine.find_last_of('/');
    if (slash == std::string::npos)
        return;
    const std::string viewer = engine.substr(0, slash + 1) + "libvistrel.so";
    if (win::FileExists(viewer) && !dlopen(viewer.c_str(), RTLD_NOW | RTLD_GLOBAL))
        std::fprintf(stderr, "drafton: %s\n", dlerror());
}

// The conversion dialog (現況読み込み) under ファイル(&F), after the two open
// commands: the kinds of file the program reads, converted into a drawing
// that the window then opens as 開く does (the save question first).
void AddConversionCommand(TKelAD00Form* form) {
    QAction* file = form->Item("File1");
    QAction* before = form->Item("itmAgainOpen");
    if (!file || !file->menu() || form->findChild<QAction*>(QStringLiteral("itmDxfIn")))
        return;
    auto* a = new QAction(QString::fromUtf8("現況読み込み(&I)..."), form);
    a->setObjectName("itmDxfIn");
    file->menu()->insertAction(before, a);
    QPointer<TKelAD00Form> alive(form);
    QObject::connect(a, &QAction::triggered, form, [alive] {
        if (!alive)
            return;
        TDxfInForm2 dialog(alive);
        dialog.FormInit(brelGetBmpIn(), brelGetPdfIn());
        dialog.ShowModal();
        const std::string produced = dialog.ConvFileName;
        if (!alive || dialog.ConvFlg == 0 || produced.empty() || !win::FileExists(produced))
            return;
        alive->Model().OpenCommand(produced, ReadRegInteger("DXFIN", "UnitFlg", 0));
        alive->RefreshPages();
    });
}

// An edit window of the program's style on the drawings, with the
// program's own commands.
TKelAD00Form* NewDraftonWindow(const std::vector<std::string>& drawings, std::string* problem = nullptr) {
    TKelAD00Form* form = NewHostEditWindow(drawings, DraftonStyle().to_ullong(), Host(), problem);
    if (form)
        AddConversionCommand(form);
    return form;
}

// A message as one terminal text: its CR LF line breaks as LF.
std::string TerminalText(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

// Whether the problem OpenDraftonWindow gave was shown to the user already
// (an import's own warning): the program then only repeats it on standard
// error.
bool gProblemShown = false;

// A window converting one file of another format through its open command
// (the destination dialog proposes the drawing beside the source; the
// import's progress window and message list show). A conversion that
// failed or was cancelled leaves no empty window: null, with the warning the
// window gave (which file, what failed and why) as the problem.
TKelAD00Form* OpenImportWindow(const TOpenInfo& info, std::string& problem) {
    const std::string& file = info.Path;
    TKelAD00Form* form = NewDraftonWindow({});
    if (!form) {
        problem = "図面ウィンドウを開けませんでした";
        return nullptr;
    }
    form->show();
    if (form->Model().OpenDov(info, ReadRegInteger("DXFIN", "UnitFlg", 0), false, true)) {
        form->RefreshPages();
        return form;
    }
    // The window told its warning; a conversion the user cancelled is
    // not told again in a box either.
    problem = form->Model().OpenProblem();
    if (problem.empty())
        problem = "[" + file + "] の変換を取り消しました";
    gProblemShown = true;
    delete form;
    return nullptr;
}

} // namespace

TDraftonOptions ParseDraftonCommandLine(const std::vector<std::string>& args) {
    TDraftonOptions o;
    bool filesOnly = false;
    for (const std::string& a : args) {
        // Switches in any letter case.
        const auto is = [&a](const char* name) { return strcasecmp(a.c_str(), name) == 0; };
        if (filesOnly || a.size() < 2 || a[0] != '-')
            o.Files.push_back(a);
        else if (is("--"))
            filesOnly = true;
        else if (is("--no-splash"))
            o.NoSplash = true;
        else if (is("--assoc") || is("--remove-assoc")) {
            if (o.Assoc == TDraftonOptions::TAssoc::None)
                o.Assoc = is("--assoc") ? TDraftonOptions::TAssoc::Register : TDraftonOptions::TAssoc::Remove;
        } else if (is("--help") || is("-h"))
            o.Help = true;
        else if (is("--version"))
            o.Version = true;
        else if (o.Error.empty())
            o.Error = "unknown switch: " + a;
    }
    return o;
}

std::string DraftonUsageText() {
    return "usage: drafton [--no-splash] [FILE...]\n"
           "       drafton --assoc | --remove-assoc\n"
           "       drafton --help | --version\n"
           "\n"
           "  FILE          a drawing (.dov) opens in an edit window, several drawings in\n"
           "                one window as its pages; a file of another format the engine\n"
           "                reads (DXF, DWG, SXF .sfc/.p21, LandXML, shapefile, SIMA,\n"
           "                survey points .txt/.csv/.xyz/.las/.pts, digital map .dm) is\n"
           "                converted into a drawing beside it and shown; without FILE an\n"
           "                empty window on a new drawing\n"
           "  --no-splash   no start-up picture\n"
           "  --assoc       make this program the desktop's default for .dov, .sfc and\n"
           "                .p21 files (a MIME package and a desktop entry in the user's\n"
           "                data folder)\n"
           "  --remove-assoc  remove that association again\n"
           "  --help, -h    this text\n"
           "  --version     the program's version\n";
}

namespace {

// The program's file types and its desktop entry.
const win::TDesktopApp& DraftonApp() {
    static const win::TDesktopApp app{"kel-drafton.desktop",
                                      "kel-drafton.xml",
                                      "Drafton",
                                      "Drafton 図面エディタ",
                                      "図面の編集と変換",
                                      "Graphics;Engineering;",
                                      {{"application/x-kel-dov", "Drafton 図面ファイル", {"*.dov"}},
                                       {"application/x-kel-sxf-sfc", "SXFファイル(SFC)", {"*.sfc"}},
                                       {"application/x-kel-sxf-p21", "SXFファイル(STEP/AP202)", {"*.p21"}}}};
    return app;
}

} // namespace

bool RunDraftonAssoc(TDraftonOptions::TAssoc assoc, const std::string& exePath, std::string& message) {
    const std::string where = win::UserDataHome();
    if (assoc == TDraftonOptions::TAssoc::Remove) {
        win::RemoveDesktopApp(DraftonApp());
        message = ".dov, .sfc, .p21 の関連付けを解除しました (" + where + ")";
        return true;
    }
    if (!win::RegisterDesktopApp(DraftonApp(), exePath)) {
        message = ".dov, .sfc, .p21 を関連付けできませんでした (" + where + ")";
        return false;
    }
    message = ".dov, .sfc, .p21 を " + exePath + " に関連付けました (" + where + ")";
    return true;
}

std::string DraftonVersionText() {
    return std::string("drafton Ver.") + KEL_DRAFTON_VERSION;
}

std::string DraftonAboutText() {
    return std::string("Drafton 図面エディタ\nVer.") + KEL_DRAFTON_VERSION;
}

void StartDraftonHost() {
    static bool started = false;
    if (started)
        return;
    started = true;
    QApplication::setApplicationName(QStringLiteral("Drafton"));
    // The toolkit's texts in the user's language, its message dialogs and
    // text measures: the start the viewer makes.
    StartQtProgram();
    // The image-to-drawing conversion of the raster and PDF input.
    InstallDibDrawingWriters();
    // The engine's one start, through the edit windows' lists (its load list
    // ran when the library was loaded): after the program's name, which
    // names its settings, and before the steps below, which change the
    // switches it sets.
    StartDraftonEngine();
    // A design program's input kinds beside SXF, which the engine's start
    // turns on: digital maps, shapefiles, LandXML, survey points, SIMA,
    // raster images and PDF pages.
    brelUseDm();
    brelUseShp();
    brelUseLandXml();
    brelUseTxt();
    brelUseSima();
    brelSetBmpIn(true);
    brelSetPdfIn(true);
    // The export library fills the writers (DXF, DWG, SXF); DWG files are
    // offered when this build reads or writes them.
    LoadExportLibrary();
    RegisterEditWindowFormats();
    const TExchangeFormat* dwg = FindFormat("DWG");
    SetAllowDwgFile(dwg && (dwg->Read || dwg->Write));
    LoadModelViewer();
    // The engine's units ask the host's product number: this program hosts
    // the windows as the height-editing design program does (after the
    // viewer's library, whose start answers by the program's file name).
    roaddata::SetHostProductCodeSource(+[]() -> int32_t { return roaddata::kHeightEditingProductCode; });
    PrintFallbackHook() = DraftonPrintToFile;
    // The print dialog offers the paper of each drawing, and takes it at
    // first: a PDF page or a printer's default sheet smaller than the
    // drawing's paper would show only a corner of it, or nothing.
    brelSetAutoOrientation(true);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new THelpListener(app));
}

TKelAD00Form* OpenDraftonWindow(const std::vector<std::string>& files, std::string& problem) {
    problem.clear();
    gProblemShown = false;
    StartDraftonHost();
    // Each file is looked at once; a file to convert hands that look on to
    // its window's open command.
    std::vector<std::string> drawings;
    std::vector<TOpenInfo> imports;
    for (const std::string& given : files) {
        TOpenInfo info(Absolute(given));
        const TDraftonFile kind = ClassifyDraftonFile(info);
        problem = DraftonFileProblem(kind, info.Path);
        if (!problem.empty())
            return nullptr;
        if (kind == TDraftonFile::dfImport)
            imports.push_back(std::move(info));
        else
            drawings.push_back(info.Path);
    }
    // The drawings as the pages of one window; each file to convert in a
    // window of its own, through that window's open command, whose
    // destination dialog proposes the drawing beside the source.
    TKelAD00Form* first = nullptr;
    if (!drawings.empty() || imports.empty()) {
        std::string why;
        first = NewDraftonWindow(drawings, &why);
        if (!first) {
            // Which file, and why (a newer version, a cut or unreadable file).
            const std::string failed = "図面ファイルの読み込みに失敗しました";
            problem = (drawings.empty() ? std::string() : drawings.front() + "\n") + failed;
            if (!why.empty() && why != failed)
                problem += "\n\n" + why;
            return nullptr;
        }
        first->show();
    }
    // The converters warn of their failures themselves; the problem kept is
    // the last one, reported when nothing opened.
    std::string failed;
    for (const TOpenInfo& file : imports)
        if (TKelAD00Form* form = OpenImportWindow(file, failed); form && !first)
            first = form;
    if (first)
        problem.clear();
    else
        problem = failed.empty() ? std::string("図面ウィンドウを開けませんでした") : failed;
    return first;
}

int DraftonMain(int argc, char** argv) {
    const TDraftonOptions opts = ParseDraftonCommandLine(CommandLineArguments(argc, argv));
    // Usage and version are answered on the terminal, without a window.
    if (!opts.Error.empty()) {
        std::fprintf(stderr, "drafton: %s\n%s", opts.Error.c_str(), DraftonUsageText().c_str());
        return 2;
    }
    if (opts.Help) {
        std::fputs(DraftonUsageText().c_str(), stdout);
        return 0;
    }
    if (opts.Version) {
        std::printf("%s\n", DraftonVersionText().c_str());
        return 0;
    }
    // The association is changed only when asked, and the user is told.
    if (opts.Assoc != TDraftonOptions::TAssoc::None) {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::string message;
        const bool ok = RunDraftonAssoc(opts.Assoc, ec ? Absolute(argv[0]) : self.string(), message);
        std::fprintf(ok ? stdout : stderr, "drafton: %s\n", message.c_str());
        return ok ? 0 : 1;
    }
    // A command that fails says so in a box; the program goes on.
    TKelApplication app(argc, argv);
    StartDraftonHost();
    std::string problem;
    if (!OpenDraftonWindow(opts.Files, problem)) {
        // A file that cannot be opened is reported, never ignored.
        std::fprintf(stderr, "drafton: %s\n", TerminalText(problem).c_str());
        if (!gProblemShown)
            dwaMessageDlg(problem, mtError, {mbOK}, 0);
        return 1;
    }
    return app.exec();
}

} // namespace kel
