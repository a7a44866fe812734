// The print-settings record of a process: a module's export counts only
// when the module itself defines it. Loads libdrafton.so, which carries its
// own record, next to this program's statically linked one.
#include "engine/roaddata/PrintSet.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace kel {
namespace {

TEST(PrintShare, LibraryExportIsItsOwnRecordAndTheTestProgramExportsNone) {
    void* lib = dlopen(KEL_DRAFTON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    TTeskMP00Set* libRecord = PrintSetExportOf(lib);
    ASSERT_NE(libRecord, nullptr);
    EXPECT_NE(libRecord, mpGetTeskMP00Set()) << "the library keeps its own record";
    auto libGet = reinterpret_cast<TTeskMP00Set* (*)()>(dlsym(lib, "mpGetTeskMP00Set"));
    ASSERT_NE(libGet, nullptr);
    EXPECT_EQ(libGet(), libRecord);

    void* self = dlopen(nullptr, RTLD_LAZY);
    EXPECT_EQ(PrintSetExportOf(self), nullptr) << "this program does not export the function";
    dlclose(self);
    EXPECT_EQ(LocateSharedPrintSet(), mpGetTeskMP00Set());
    EXPECT_EQ(PrintSetExportOf(nullptr), nullptr);
    dlclose(lib);
}

} // namespace
} // namespace kel
