#pragma once
/* The drawing file's loaders and the few entries a C host needs around them,
 * declared so that C and C++ both include this header. In C the drawing and
 * the mesh object are opaque (TBrelPlotCtl, TBrelLuxFile); in C++ they are
 * kel::TPlotCtl and kel::TLuxFile, so these are the same declarations as
 * those of engine/dov/DovFile.h and engine/render/DrawingLoad.h.
 *
 * Each loader returns true when the whole file was read into the drawing.
 * It returns false for a missing file or a null argument, and for a file it
 * cannot read (truncated, damaged, not a drawing file, a newer version):
 * then the drawing is left empty and brelGetLastErrorMessage tells why.
 *
 * A C host allocates a drawing with brelAllocPlotCtl and brelPlotCtlInit,
 * and releases it with brelFreePlotCtl and brelFreeMem. */
#include "platform/sys/KelExport.h"

#ifdef __cplusplus
#include <cstdint>
#include <cstdio>
namespace kel {
struct TPlotCtl;
class TLuxFile;
} // namespace kel
typedef kel::TPlotCtl TBrelPlotCtl;
typedef kel::TLuxFile TBrelLuxFile;
extern "C" {
#else
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <uchar.h>
typedef struct TBrelPlotCtl TBrelPlotCtl;
typedef struct TBrelLuxFile TBrelLuxFile;
#endif

/* The calling thread's last error: the message (UTF-8) of what made the
 * last failed entry of this library fail, empty after an entry that
 * succeeded. Never null; valid until the thread's next call of an entry. */
KEL_EXPORT const char* brelGetLastErrorMessage(void);

/* Without the rectangle update: ANSI (system code page) or UTF-16 names, or
 * the caller's open file from its current position. */
KEL_EXPORT bool brelFileToMem_NoUpdate(const char* fileName, TBrelPlotCtl* plot);
KEL_EXPORT bool brelFileToMem2_NoUpdate(const char* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W_NoUpdate(const char16_t* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W_Mesh_NoUpdate(const char16_t* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux,
                                             bool loadSideFile, bool clearFlag);
KEL_EXPORT bool dwaFileToMemW_NoUpdate(const char16_t* fileName, TBrelPlotCtl* plot);
KEL_EXPORT bool brelFileToMemH(FILE* f, TBrelPlotCtl* plot);
KEL_EXPORT bool brelFileToMem2H(FILE* f, TBrelPlotCtl* plot, TBrelLuxFile* lux);
/* With the rectangle update at the scale of the drawing's current view. */
KEL_EXPORT bool brelFileToMem(const char* fileName, TBrelPlotCtl* plot);
KEL_EXPORT bool brelFileToMem2(const char* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux);
KEL_EXPORT bool LoadDrawingFile(const char16_t* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W(const char16_t* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux);
KEL_EXPORT bool dwaFileToMem2W_Mesh(const char16_t* fileName, TBrelPlotCtl* plot, TBrelLuxFile* lux,
                                    bool loadSideFile, bool clearFlag);
KEL_EXPORT bool dwaFileToMemW(const char16_t* fileName, TBrelPlotCtl* plot);
/* Tables, blocks and a placeholder per figure only; brelInfoRead also shows
 * a failure in the engine's error box. */
KEL_EXPORT bool brelInfoRead(const char* fileName, TBrelPlotCtl* plot);
KEL_EXPORT bool brelInfoReadH(FILE* f, TBrelPlotCtl* plot);
/* The version number of the file's header; -1 when the file cannot be read
 * or is not a drawing file of a version this library reads. */
KEL_EXPORT int32_t brelGetDovVersion(const char* fileName);

KEL_EXPORT TBrelPlotCtl* brelAllocPlotCtl(void);
KEL_EXPORT bool brelPlotCtlInit(TBrelPlotCtl* plot);
KEL_EXPORT void brelFreePlotCtl(TBrelPlotCtl* plot);
KEL_EXPORT void brelFreeMem(void** p);

#ifdef __cplusplus
} /* extern "C" */
#endif
