#pragma once
// The viewer program's main block, in libvistrel.so with the viewer's
// modules: the executable vistrel only hands it its command line.
#include "platform/sys/KelExport.h"

namespace kel {
class TMemoryStream;
}

extern "C" {
// The program's start on the running application, before its first window:
// the toolkit's texts and message dialogs, the road viewer's dialogs and
// icons, the engine's questions, notices, settings stores and font list
// answered on the toolkit, the text metric of drawings.
KEL_EXPORT void StartVistrelProgram();
// Runs the program (the command line as main received it); its exit status.
KEL_EXPORT int VistrelMain(int argc, char** argv);
// A file through the program's own file cache, whatever module asks: the
// executable's LoadFromCache, to which every module of the process
// forwards, hands its requests here. Results as those of LoadFromCache.
KEL_EXPORT int VistrelLoadFromCache(const char* FileName, kel::TMemoryStream* Stream) noexcept;
}
