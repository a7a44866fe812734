// The export library as the engine library reaches it: loaded on first use
// from the engine library's own folder and bound by name.
#include "engine/editwin/EditExchange.h"
#include "platform/sys/CBoundary.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kel {

namespace {

// The folder of the module holding this code, as an absolute path (empty
// when it cannot be found).
std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadExportLibrary), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return {};
    std::string path(resolved);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void* ExportLibraryHandle() {
    static std::once_flag once;
    static void* handle = nullptr;
    std::call_once(once, [] {
        const std::string folder = OwnFolder();
        if (!folder.empty())
            handle = dlopen((folder + "/libquillon.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    });
    return handle;
}

} // namespace

bool LoadExportLibrary() {
    return ExportLibraryHandle() != nullptr;
}

void* ExportLibraryEntry(const char* name) {
    void* lib = ExportLibraryHandle();
    return lib && name ? dlsym(lib, name) : nullptr;
}

int32_t ExchangeClearUnusedTable(TPlotCtl* drawing, int32_t kinds) {
    TEditExchangeServices& ex = EditExchangeServices();
    if (!ex.ClearUnusedTable) {
        using TClear = int32_t (*)(TPlotCtl*, int32_t);
        if (auto clear = reinterpret_cast<TClear>(ExportLibraryEntry("dovClearUnusedTable")))
            ex.ClearUnusedTable = [clear](TPlotCtl* p, int32_t k) { return clear(p, k); };
    }
    if (!ex.ClearUnusedTable || !drawing)
        return 0;
    return CBoundary(int32_t(0), [&] { return ex.ClearUnusedTable(drawing, kinds); });
}

} // namespace kel
