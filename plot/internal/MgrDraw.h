#pragma once
// What the drawing units of the plotting library share inside: the sampler
// of alignment elements, the growable point array of main lines, and the
// text helpers (character counts, face names).
#include "plot/PlotanDraw.h"
#include "plot/internal/MgrInternal.h"

#include <string_view>
#include <vector>

namespace kel::mgr {

// ---- alignment elements
// Mathul's axis mode for the context's axes: surveying order (2) for every
// non-zero axis type, as the context's transforms read it, else mathematical
// axes (0). Every Mathul call of the element and main-line drawing takes its
// mode from here, so that curves, their visible part, arrowheads and extents
// agree.
inline std::int32_t ElementAxisMode(const TMgrCtrl* c) noexcept {
    return c->nAxisType != 0 ? 2 : 0;
}
// Types whose stations are converted to an abscissa before evaluation.
bool IsTclType(std::int32_t type) noexcept;
// The abscissa type of such a type (7 -> 9, 8 -> 10, 11 -> 13, 12 -> 14).
std::int32_t AbscissaType(std::int32_t type) noexcept;
// Points along an element between stations a and b (flag 2: a station
// range is given for an unbounded straight). Offset may be nil.
std::vector<TMgrPointX> SampleElement(const TMgrCtrl* c, const TSENKEId& element, const THEIKOUd* offset,
                                      std::int32_t flags, double a, double b);
// Draws an element (flags: 1 arrowheads, 2 station range) over c..e.
void DrawElement(TMgrCtrl* c, const TSENKEId& element, const THEIKOUd* offset, std::int32_t flags,
                 double from, double to);
// Extends the extent by an element with an offset (nil: none).
void ElementExtent(TMgrCtrl* c, const TSENKEId& element, const THEIKOUd* offset);

// ---- growable point array of main lines (records of 24 bytes)
class TSyuPointArray {
public:
    TSyuPointArray();
    void Append(const TMgrPointX* pts, int n);
    // Removes a point closer than 1e-6 to its successor (the last of a run survives).
    void RemoveNearDuplicates();
    void Clear() noexcept { FCount = 0; }
    int Count() const noexcept { return FCount; }
    int Capacity() const noexcept { return FCapacity; }
    const TMgrPointX* Data() const noexcept { return FData.data(); }

private:
    int FCapacity;
    int FCount;
    std::vector<TMgrPointX> FData;
};

// ---- texts
// True for characters of East Asian width Wide, Fullwidth or Ambiguous
// (the Japanese setting, in which ambiguous characters are full width).
bool IsFullWidthCodePoint(char32_t cp) noexcept;
// Counts of double-byte (D) and single-byte (S) characters of code-page-932 bytes.
void CountAnsiChars(std::string_view bytes, int& doubles, int& singles) noexcept;
// Counts of full-width (D) and other (S) characters of UTF-16 text.
void CountWideChars(std::u16string_view text, int& doubles, int& singles) noexcept;
// Copies a code-page-932 face name into a 32-byte field: zero-filled, at
// most 31 bytes, never ending in the lead byte of a split character; reads
// at most maxBytes of the source.
void CopyFaceName(char (&dst)[32], const char* src, std::size_t maxBytes) noexcept;
// Floor of a value as an int32, clamped to +-2^30 (NaN gives 0).
std::int32_t FloorInt(double v) noexcept;

} // namespace kel::mgr
