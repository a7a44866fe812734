#pragma once
// Mesh-file exports: one chunk of a .lux file handed to a caller's stream
// procedure, a whole file written around a caller's mesh chunk, and two
// questions about a file. The name is a UTF-8 path whose extension is
// replaced by ".lux". Nothing is thrown across: every failure gives false.
#include "core/base/Stream.h"
#include "platform/sys/KelExport.h"

extern "C" {
// True when the file has a mesh chunk (also an empty one); Proc is called
// once with the chunk's payload when it is not empty.
KEL_EXPORT bool MeshList_LoadFromLux(const char* FileName, void* AContext, kel::TBlockStreamPlainProc Proc);
// The same for the soil-layer chunk.
KEL_EXPORT bool brelLoadFormLux_SoilLayers(const char* FileName, void* AContext,
                                           kel::TBlockStreamPlainProc Proc);
// A complete mesh file whose mesh chunk is what Proc writes; Proc runs twice
// (measure, write) and must write the same bytes both times.
KEL_EXPORT bool MeshList_SaveToLux(const char* FileName, void* AContext, kel::TBlockStreamPlainProc Proc);
// The file holds at least one mesh; false for a missing or damaged file.
KEL_EXPORT bool brelValidLux_TIN(const char* FileName);
// The file holds soil layers; false for a missing or damaged file.
KEL_EXPORT bool brelLux_HasSoilLayer(const char* FileName);
}
