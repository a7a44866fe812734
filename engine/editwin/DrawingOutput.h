#pragma once
// Metafiles of a drawing without a window: the drawing's paper recorded at
// the screen resolution (three times it for fine output) and written as a
// Windows metafile (by this module) or an enhanced metafile (by the
// exchange table's writer). The metafile resolution is raised only for the
// output and restored on every way out; a paper too large for the kind is
// refused with its message; the file is replaced only when complete.
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/gdi/MetafileDevice.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// Pixels per inch of the screen the metafiles refer to.
inline constexpr int32_t kScreenDpi = 96;
// The largest paper side in pixels of each kind.
inline constexpr int64_t kWmfMaxPixels = 32767, kEmfMaxPixels = 2147483647;

// The paper of the drawing's first view in metafile pixels at dpi.
void MetafilePaperPixels(const TPlotCtl* plot, int32_t dpi, int64_t& width, int64_t& height);

// The further drawings a host hands to the metafile exports: Count
// pointers at Items (the placed rasters of its window).
struct TBrelDrawingList {
    int32_t Count;
    TPlotCtl* const* Items;
};
// The list's drawings; none for a null list, a negative count or no items.
std::vector<TPlotCtl*> DrawingsOf(const void* list);

// Writes the drawing's paper as a metafile, the further drawings under it
// (an enhanced one through the exchange table's writer, which takes both);
// false (and the message for a too large paper) when it cannot be written.
bool DrawingToMetafile(TPlotCtl* plot, const std::string& outFile, const TBrelOutInfo& info, bool enhanced,
                       const std::vector<TPlotCtl*>& under = {});

// The header's millimetre sizes as the reference device at dpi sees its
// device size.
void SetEmfReferenceResolution(gdi::TEmfHeaderFields& header, int32_t dpi) noexcept;
// The frame (hundredths of a millimetre) widened by mm on every side.
void WidenEmfFrame(gdi::TEmfHeaderFields& header, double mm) noexcept;

// The metafile behind a handle given out by brelGetDovEnhMetaFile, handed
// back to its new owner once; null for any other pointer.
std::unique_ptr<gdi::TMetafileDevice> TakeEnhMetafile(void* handle);

} // namespace kel

extern "C" {
// List (a TBrelDrawingList or null): further drawings drawn under the
// drawing in a Windows metafile.
KEL_EXPORT bool brelDovToWmf(kel::TPlotCtl* PlotCtl, const void* List, const char* OutFile,
                             const kel::TBrelOutInfo* OutInfo, bool Enhanced);
KEL_EXPORT bool brelDovToMetaFile_Size(const char* DovFile, const char* OutFile, std::int32_t PixWidth,
                                       std::int32_t PixHeight, bool Enhanced, bool Fine,
                                       std::int32_t Reserved);
// The drawing's paper recorded as an enhanced metafile for output target
// Mode (2 and 3 at the metafile resolution), clipped to the frame; the
// drawing's background colour is 0 for the recording unless it is 255.
// The handle is the library's until taken back (TakeEnhMetafile); null on
// failure. List (a TBrelDrawingList or null) is drawn under the drawing.
KEL_EXPORT void* brelGetDovEnhMetaFile(std::int32_t Mode, kel::TPlotCtl* PlotCtl, const void* List,
                                       const kel::TBrelOutInfo* OutInfo);
KEL_EXPORT bool brelDovToMetaFile(const char* DovFile, const char* OutFile, bool Enhanced, bool Fine,
                                  std::int32_t Reserved);
}
