#pragma once
// Exports of the sub-editors that need no window: a new boundary polyline
// list for a host, and the surface from boring rows.
#include "engine/subeditors/RvPolyline.h"
#include "platform/sys/KelExport.h"

namespace kel {
struct TTeskSYU;
class TJBDItem;
} // namespace kel

extern "C" {

// A new empty list; the caller holds its one reference (null on failure).
KEL_EXPORT kel::IRvPolylineList* brelCreatePolylineList();
// The ribbon surface of the boring rows along the alignment, W_L and W_R
// wide, written as FileName's ".dov" and ".lux"; false (the reason as the
// last error) when an argument is missing or either file failed. The host's
// alignment and rows are not changed.
KEL_EXPORT bool brelCreateJbdTin(const char16_t* FileName, const char16_t* Title, kel::TTeskSYU* Syu,
                                 kel::TJBDItem* JbdItem, double W_L, double W_R);
}
