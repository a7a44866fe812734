#pragma once
// Polyline and polygon figures made many at a time (a surface's triangles):
// the header, polyline record and point array of each figure come from one
// allocation per run of figures instead of three each, zero-filled as
// BrelAllocMem leaves them. Each piece still goes back on its own, through
// BrelFreeMem, FreeHeader or brelReallocMem, so that holders may free, edit
// or replace single figures or records of a run as any other; the run's
// memory is freed with its last piece. Under the address sanitizer the gaps
// between pieces and every freed piece are poisoned; freeing a piece twice,
// or an address inside a piece, stops the program.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel {

struct THeader;

// Appends count new headers of the given kind (BREL_POLYLINE or
// BREL_POLYGON) to out, each with its polyline record of points zeroed
// points as lpData; every other header field is zero. On std::bad_alloc
// nothing is appended.
void NewPolyFigures(uint32_t kind, int32_t points, size_t count, std::vector<THeader*>& out);

namespace figure_runs {

// For BrelFreeMem: true when p is a piece of a run (then freed).
bool FreePiece(void* p) noexcept;
// For FreeHeader: true when h, its polyline record and its points are all
// pieces of one figure of a run, with nothing else owned (sub-figures or a
// placement list); then all three are freed and pieces gives their count.
bool FreeFigure(THeader* h, int& pieces) noexcept;
// The size of the piece at p, 0 when p is no piece of a run.
size_t PieceSize(const void* p) noexcept;
// Adds n blocks to BrelFreedCount.
void CountFreed(uint64_t n) noexcept;
// How many runs hold pieces not yet freed.
size_t LiveRuns() noexcept;

} // namespace figure_runs
} // namespace kel
