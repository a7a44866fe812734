#pragma once
// Drafton, the CAD engine: the exported interface of libdrafton.so.
// Every entry is extern "C", catches everything and returns its result.
#include "core/base/FileCache.h"
#include "core/base/ProjectLib.h"
#include "platform/sys/KelExport.h"
#include "platform/sys/ThreadPool.h"

extern "C" {

// Replaces Stream's content with the whole file FileName (UTF-8), through the
// main program's file cache when the program exports one, else directly
// (position 0). Result: lfcOk (0), lfcOpenError, lfcReadError, lfcBadArgument
// or lfcFailed (see core/base/FileCache.h).
KEL_EXPORT int LoadFromCache(const char* FileName, kel::TMemoryStream* Stream);

// The engine's stand-in for the project-file library's entry of that name:
// the record kept for an existing file (names compared without case), or
// null for a null or empty name or a missing file.
KEL_EXPORT kel::TDataFileCtl* tirpGetFileToDataCtl(const char16_t* FileName);

// Frees the library's own thread pool; the next parallel loop of the
// library makes a new one.
KEL_EXPORT void dwaFreeThreadPool();

} // extern "C"
