#pragma once
/* Drafton, the CAD engine: the exported interface of libdrafton.so.
 *
 * Every entry is extern "C" and hands its body to the C boundary of
 * platform/sys/CBoundary.h, so that no exception crosses into the caller.
 * What an entry's body throws (a damaged file's read error, a failed
 * allocation, anything else) ends there: the entry returns its failure
 * value (false, a null pointer, -1 or the status code it documents; nothing
 * for an entry without a result) and keeps the error's message as the
 * calling thread's last error, which brelGetLastErrorMessage reads. Each
 * entry clears the last error when it starts, so after an entry that
 * succeeded it is empty. The loaders also name the reason when they fail
 * without an error being raised (a missing file, a null argument).
 *
 * This header is C-compatible: in C it declares the last error, the drawing
 * file's loaders (DrawingLoaders.h) and the thread pool's release; the
 * entries that take the engine's C++ types are declared for C++ only. */
#include "engine/brel/DrawingLoaders.h"
#include "platform/sys/KelExport.h"

#ifdef __cplusplus
#include "core/base/FileCache.h"
#include "core/base/ProjectLib.h"
#include "platform/sys/ThreadPool.h"

extern "C" {
#endif

/* Frees the library's own thread pool; the next parallel loop of the
 * library makes a new one. */
KEL_EXPORT void dwaFreeThreadPool(void);

#ifdef __cplusplus
// Replaces Stream's content with the whole file FileName (UTF-8), through the
// main program's file cache when the program exports one, else directly
// (position 0). Result: lfcOk (0), lfcOpenError, lfcReadError, lfcBadArgument
// or lfcFailed (see core/base/FileCache.h).
KEL_EXPORT int LoadFromCache(const char* FileName, kel::TMemoryStream* Stream);

// The engine's stand-in for the project-file library's entry of that name:
// the record kept for an existing file (names compared without case), or
// null for a null or empty name or a missing file.
KEL_EXPORT kel::TDataFileCtl* tirpGetFileToDataCtl(const char16_t* FileName);

} // extern "C"
#endif
