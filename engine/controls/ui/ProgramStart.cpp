#include "engine/controls/ui/ProgramStart.h"

#include "core/base/FileCache.h"
#include "core/base/ProgramHeap.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "engine/controls/ui/QtTextMetric.h"
#include "platform/gdi/qt/QtGlyphOutline.h"
#include "platform/gdi/qt/QtTextRaster.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SettingsStore.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>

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

namespace {

// Texts of the toolkit that its Japanese translation lacks: the type the
// file dialogs' lists give a folder or a drive.
class TMissingToolkitTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        (void)disambiguation;
        (void)n;
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0) {
            if (qstrcmp(source, "Folder") == 0)
                return QStringLiteral("フォルダー");
            if (qstrcmp(source, "Drive") == 0)
                return QStringLiteral("ドライブ");
        }
        return {};
    }
};

// The file dialogs' detail lists: the size, type and date columns as wide
// as their texts each time a folder has been read, so that no type is cut.
class TFileDialogColumns final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show)
            return false;
        auto* d = qobject_cast<QFileDialog*>(o);
        if (!d || d->property("kelColumnsFitted").toBool())
            return false;
        d->setProperty("kelColumnsFitted", true);
        auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = d->findChild<QFileSystemModel*>();
        if (!tree || !model)
            return false;
        auto fit = [tree] {
            for (int c = 1; c < tree->header()->count(); ++c)
                tree->resizeColumnToContents(c);
        };
        // Queued on the list itself: a dialog closed meanwhile takes the
        // pending fit with it.
        connect(model, &QFileSystemModel::directoryLoaded, tree,
                [tree, fit](const QString&) { QTimer::singleShot(0, tree, fit); });
        QTimer::singleShot(0, tree, fit);
        return false;
    }
};

} // namespace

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
    if (lang == "ja")
        QCoreApplication::installTranslator(new TMissingToolkitTexts(app));
    return installed;
}

namespace {

bool IsValidUtf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t at = pos;
        // U+FFFD stands for a bad sequence too: only its own three bytes are it.
        if (NextUtf8CodePoint(s, pos) == 0xFFFD && s.substr(at, 3) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (const unsigned char c : s)
        AppendUtf8CodePoint(out, c);
    return out;
}

std::string UpperAlnum(std::string_view s) {
    std::string u;
    for (const unsigned char c : s)
        if (std::isalnum(c))
            u += char(std::toupper(c));
    return u;
}

} // namespace

std::string ArgumentAsUtf8(std::string_view Bytes, const std::string& Codeset) {
    if (IsValidUtf8(Bytes))
        return std::string(Bytes);
    const std::string name = UpperAlnum(Codeset);
    if (name.empty() || name == "UTF8" || name == "ANSIX341968" || name == "ASCII" || name == "USASCII")
        return Latin1ToUtf8(Bytes);
    try {
        bool lossy = false;
        std::string text = ConvertEncoding(Bytes, Codeset, "UTF-8", &lossy);
        if (!lossy)
            return text;
    } catch (const EConvertError&) {
        // An encoding iconv does not know: the bytes as they are below.
    }
    return Latin1ToUtf8(Bytes);
}

std::string EnvironmentCodeset() {
    std::string name;
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* c = std::getenv(v); c && *c) {
            name = c;
            break;
        }
    if (name.empty() || name == "C" || name == "POSIX")
        return "ANSI_X3.4-1968";
    // The C library's own answer for an installed locale; the process's
    // setting is left as it was.
    std::string codeset;
    const char* was = std::setlocale(LC_CTYPE, nullptr);
    const std::string before = was ? was : "C";
    if (std::setlocale(LC_CTYPE, name.c_str())) {
        codeset = nl_langinfo(CODESET);
        std::setlocale(LC_CTYPE, before.c_str());
    } else {
        const std::size_t dot = name.find('.');
        if (dot != std::string::npos)
            codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
    }
    return codeset.empty() ? "ANSI_X3.4-1968" : codeset;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    if (argc < 2 || !argv)
        return args;
    const std::string codeset = EnvironmentCodeset();
    for (int i = 1; i < argc && argv[i]; ++i)
        args.push_back(ArgumentAsUtf8(argv[i], codeset));
    return args;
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
    // The master folder's repair notice (a missing folder replaced by the
    // program's own) in a box, and on the terminal as before.
    SetMasterFolderMessageHandler([](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        dwaMessageDlg(text, mtInformation, {mbOK}, 0);
    });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new TFileDialogColumns(app));
    // What the settings store has to tell of its file is shown once the
    // program's loop runs, over the window then open.
    win::SettingsStore::SetNoticeHandler([](const std::string& text) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [text] { dwaMessageDlg(text, mtWarning, {mbOK}, 0); }, Qt::QueuedConnection);
    });
    InstallQtTextMetric();
    gdi::InstallQtTextRasterizer();
    gdi::InstallQtGlyphOutliner();
}

} // namespace kel
