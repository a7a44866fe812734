#include "engine/brel/brel.h"

extern "C" {

KEL_EXPORT int LoadFromCache(const char* FileName, kel::TMemoryStream* Stream) {
    return kel::LoadFromCacheEntry(FileName, Stream);
}

KEL_EXPORT kel::TDataFileCtl* tirpGetFileToDataCtl(const char16_t* FileName) {
    return kel::ProjectStubGetFileToDataCtl(FileName);
}

KEL_EXPORT void dwaFreeThreadPool() {
    try {
        kel::dwaFreeThreadPool();
    } catch (...) {
    }
}

} // extern "C"
