#include "engine/brel/brel.h"
#include "platform/sys/CBoundary.h"

extern "C" {

KEL_EXPORT int LoadFromCache(const char* FileName, kel::TMemoryStream* Stream) {
    return kel::CBoundary<int>(kel::lfcFailed, [&] { return kel::LoadFromCacheEntry(FileName, Stream); });
}

KEL_EXPORT kel::TDataFileCtl* tirpGetFileToDataCtl(const char16_t* FileName) {
    return kel::CBoundary<kel::TDataFileCtl*>(nullptr,
                                              [&] { return kel::ProjectStubGetFileToDataCtl(FileName); });
}

KEL_EXPORT void dwaFreeThreadPool() {
    kel::CBoundaryVoid([&] { kel::dwaFreeThreadPool(); });
}

// The one entry outside the boundary: it reads the last error without
// clearing it, and cannot fail.
KEL_EXPORT const char* brelGetLastErrorMessage() {
    return kel::LastErrorMessage().c_str();
}

} // extern "C"
