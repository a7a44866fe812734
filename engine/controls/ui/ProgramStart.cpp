#include "engine/controls/ui/ProgramStart.h"

#include "core/base/ProgramHeap.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "engine/controls/ui/QtTextMetric.h"
#include "platform/gdi/qt/QtGlyphOutline.h"
#include "platform/gdi/qt/QtTextRaster.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kel {

std::string UiLanguage(const char* LcAll, const char* LcMessages, const char* Lang) {
    std::string v;
    for (const char* c : {LcAll, LcMessages, Lang})
        if (c && *c) {
            v = c;
            break;
        }
    std::string code = v.substr(0, v.find_first_of("_.@"));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (code.empty() || code == "c" || code == "posix")
        return "ja";
    return code;
}

std::string InstallToolkitTranslation() {
    static std::string installed;
    static bool tried = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (tried || !app)
        return installed;
    tried = true;
    const std::string lang =
        UiLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // Owned by the application: it lives as long as the texts it gives.
    auto* texts = new QTranslator(app);
    if (texts->load(QLocale(QString::fromStdString(lang)), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(texts))
        installed = lang;
    else
        delete texts;
    return installed;
}

void StartQtProgram() {
    static bool started = false;
    if (started || !QCoreApplication::instance())
        return;
    started = true;
    // Project files of hundreds of megabytes loaded one after another keep
    // their freed memory in the process.
    KeepProgramHeap();
    InstallToolkitTranslation();
    InstallQtMessageDialogs();
    InstallQtTextMetric();
    gdi::InstallQtTextRasterizer();
    gdi::InstallQtGlyphOutliner();
}

} // namespace kel
