// The viewer program vistrel: its main block lives in libvistrel.so.
#include "viewer/main/ProgramMain.h"

// The process's file cache is the program's: every module (the viewer's
// library, the engine's when loaded) forwards LoadFromCache to the main
// program's export of that name.
extern "C" KEL_EXPORT int LoadFromCache(const char* FileName, kel::TMemoryStream* Stream) {
    return VistrelLoadFromCache(FileName, Stream);
}

int main(int argc, char** argv) {
    return VistrelMain(argc, argv);
}
