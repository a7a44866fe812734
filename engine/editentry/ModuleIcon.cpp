#include "engine/editentry/ModuleIcon.h"

#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/KelError.h"

#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

// The icons of this library are compiled into it; registering them is what
// loading the module does for them.
static void RegisterEngineIcons() {
    Q_INIT_RESOURCE(editentry_icons);
}

namespace kel {

namespace {

struct TModuleCloser {
    void operator()(void* h) const noexcept { dlclose(h); }
};

bool IsRunningProgram(const std::string& file) {
    std::error_code ec;
    const auto self = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec)
        return false;
    const auto other = std::filesystem::canonical(file, ec);
    return !ec && other == self;
}

std::string Format1(const char* format, const std::string& arg) {
    const int n = std::snprintf(nullptr, 0, format, arg.c_str());
    std::string s(size_t(n > 0 ? n : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, format, arg.c_str());
    return s;
}

} // namespace

QIcon LoadModuleIcon(const std::string& ModuleFile, const std::string& ResourceName) {
    static const bool registered = (RegisterEngineIcons(), true);
    (void)registered;
    // Only absolute paths are loaded: never a search through the library path.
    void* handle = nullptr;
    if (!ModuleFile.empty() && std::filesystem::path(ModuleFile).is_absolute())
        handle =
            IsRunningProgram(ModuleFile) ? dlopen(nullptr, RTLD_NOW) : dlopen(ModuleFile.c_str(), RTLD_NOW);
    if (!handle)
        throw EKelError(Format1("%sをロードできません", ModuleFile));
    const std::unique_ptr<void, TModuleCloser> module(handle);
    QPixmap pixmap;
    const QString base = QStringLiteral(":/drafton/icons/") + QString::fromStdString(ResourceName);
    for (const char* ext : {".png", ".svg"}) {
        const QString path = base + QLatin1String(ext);
        if (!ResourceName.empty() && QFile::exists(path) && pixmap.load(path))
            break;
    }
    if (pixmap.isNull())
        throw EKelError("存在しないアイコンリソース");
    return QIcon(pixmap);
}

void SetWindowIcon(std::uint64_t Window, const QIcon& Icon) {
    // Edit windows by their own handles, any other window by its system id.
    QWidget* w = TKelAD00Form::FromHandle(Window);
    if (!w && Window != 0)
        w = QWidget::find(WId(Window));
    if (w)
        w->setWindowIcon(Icon);
}

} // namespace kel
