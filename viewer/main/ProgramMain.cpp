// The viewer program's main block: reads its command line, runs the
// association switches, chooses the window by the first bytes of the file
// it is given, shows the splash while the window is prepared and runs the
// message loop.
#include "viewer/main/ProgramMain.h"
#include "viewer/main/HostedScene.h"
#include "viewer/main/SplashForm.h"
#include "viewer/main/VistrelStart.h"

#include "viewer/autocad/ui/AcadTextMetric.h"

#include "viewer/modelview/StartUp.h"
#include "viewer/modelview/ui/KelVM00Form.h"
#include "viewer/modelview/ui/VersionCheck.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadview/RoadViewState.h"
#include "viewer/roadview/ui/RoadViewIcons.h"
#include "viewer/roadview/ui/StandardDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/util/ProgramVersion.h"

#include "core/base/FileCache.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/KelApplication.h"
#include "engine/controls/ui/ProgramStart.h"
#include "engine/editentry/UserHooks.h"
#include "platform/sys/KelError.h"

#include <QApplication>
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

using namespace kel;

namespace {

std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        p = std::filesystem::absolute(argv0, ec);
    return p.string();
}

// The version list's address and the download page are settings of the
// build; an empty address disables the check.
#ifndef KEL_VERSION_LIST_URL
#define KEL_VERSION_LIST_URL ""
#endif
#ifndef KEL_DOWNLOAD_PAGE_URL
#define KEL_DOWNLOAD_PAGE_URL ""
#endif

void StartNewVersionCheck(QWidget* Owner) {
    TVersionCheckConfig c;
    c.ListUrl = KEL_VERSION_LIST_URL;
    c.DownloadUrl = KEL_DOWNLOAD_PAGE_URL;
    c.OwnVersion = ProgramVersion().FullText;
    StartVersionCheck(Owner, c, [Owner, c] {
        auto* notice = new TAppVersionForm(c, Owner);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->show();
    });
}

// A start whose window cannot be shown (no screen, or the window stays
// hidden) ends with a message instead of an invisible process.
bool ShownOnScreen(QWidget& Window) {
    QApplication::processEvents();
    if (Window.isVisible() && Window.screen())
        return true;
    std::fprintf(stderr, "vistrel: ウィンドウを表示できません\n");
    return false;
}

} // namespace

int VistrelLoadFromCache(const char* FileName, TMemoryStream* Stream) noexcept {
    if (!FileName || !Stream)
        return lfcBadArgument;
    try {
        ProcessFileCache().LoadFromFile(FileName, *Stream);
        return lfcOk;
    } catch (const EFOpenError&) {
        return lfcOpenError;
    } catch (const EReadError&) {
        return lfcReadError;
    } catch (...) {
        return lfcFailed;
    }
}

void StartVistrelProgram() {
    // The library's own start (once: the library ran it when it was loaded).
    StartVistrelLibrary();
    // The toolkit's own texts (standard dialogs and their buttons) in the
    // user's language, Japanese unless the locale names another; its
    // message dialogs; texts of drawings measured, drawn and outlined (3D
    // texts) with its fonts: the start the drawing editor makes too.
    StartQtProgram();
    InstallStandardRoadViewDialogs();
    InstallRoadViewIcons();
    QApplication::setApplicationName(QString::fromUtf8(kViewerAppTitle));
    // The engine's questions, notices, settings stores and installed fonts
    // answered on the toolkit, for the viewer's windows as for the edit
    // windows it opens.
    InstallEngineUserHooks();
    InstallAcadTextMetric();
}

int VistrelMain(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    // The arguments as UTF-8 also under a locale that is not UTF-8.
    const std::vector<std::string> args = CommandLineArguments(argc, argv);
    const TStartOptions opts = ParseCommandLine(args);
    // Usage and version are answered on the terminal, without a window.
    if (!opts.Error.empty()) {
        std::fprintf(stderr, "vistrel: %s\n%s", opts.Error.c_str(), UsageText().c_str());
        return 2;
    }
    if (opts.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (opts.Version) {
        std::printf("vistrel %s\n", ProgramVersion().FullText.c_str());
        return 0;
    }
    const std::string& hosted = opts.Hosted;
    // The association is changed only when asked; a start never takes it over.
    if (HandleAssocSwitches(opts, ProgramPath(argv[0])))
        return 0;

    // Hardware acceleration switched off by the user: the OpenGL driver
    // reads this when it loads, so the switch takes effect at a start.
    if (GetGenericDrive())
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The panels of the windows share their OpenGL objects.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A command that fails says so in a box; the program goes on.
    TKelApplication app(argc, argv);
    StartVistrelProgram();

    if (!hosted.empty()) {
        THostedScene host;
        auto form = std::make_unique<TTeskRD00Form>();
        // The scene is built into the panel's OpenGL context, which exists
        // once the window is shown.
        form->show();
        QCoreApplication::processEvents();
        if (!host.Open(*form, hosted, [](TTeskRD00Form*) { QCoreApplication::quit(); }))
            return 1;
        return app.exec();
    }

    std::string file;
    if (!opts.File.empty()) {
        std::error_code ec;
        file = std::filesystem::absolute(opts.File, ec).lexically_normal().string();
        if (ec)
            file = opts.File;
    }
    const TStartFileKind kind = ClassifyStartFile(file);
    const std::string problem = StartFileMessage(kind, file);
    if (!problem.empty()) {
        // A file that cannot be shown is reported, never ignored.
        dwaMessageDlg(problem, mtError, {mbOK}, 0);
        return 1;
    }
    if (kind == TStartFileKind::sfOther || kind == TStartFileKind::sfNone) {
        // Without a file the model viewer opens empty; any other file than a
        // road scene goes to it too. A road scene it is given later is
        // handed to the road viewer, which becomes the main form.
        auto* model = new TKelVM00Form();
        model->setAttribute(Qt::WA_DeleteOnClose);
        model->FormCreate();
        model->HandOverScene = [model](const std::string& scene) {
            auto* road = new TTeskRD00Form();
            road->setAttribute(Qt::WA_DeleteOnClose);
            road->setGeometry(model->geometry());
            road->Init3DBrowser(scene);
            road->show();
            model->close();
        };
        model->Init3DBrowser(file);
        model->show();
        if (!ShownOnScreen(*model))
            return 1;
        StartNewVersionCheck(model);
        return app.exec();
    }

    auto form = std::make_unique<TTeskRD00Form>();
    std::unique_ptr<TBRWSplash00> splash;
    if (!opts.NoSplash) {
        splash = std::make_unique<TBRWSplash00>();
        splash->show();
        splash->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    form->Init3DBrowser(kind == TStartFileKind::sfScene ? file : std::string());
    if (splash) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        if (kSplashMinimumMs - elapsed > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kSplashMinimumMs - elapsed));
        splash.reset();
    }
    form->show();
    if (!ShownOnScreen(*form))
        return 1;
    StartNewVersionCheck(form.get());
    return app.exec();
}
