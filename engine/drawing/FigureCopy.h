#pragma once
// Deep copies of figure and table data records: the record and everything
// it owns (points, texts, sub-lists) from the engine's allocator. Cached
// drawing outlines and work buffers are not copied.
#include <cstdint>

namespace kel {

// A deep copy of the record of the kind, or null for a null record. Throws
// EKelError for kinds whose records belong to other subsystems (SXF texts
// and shapes, rasters, inserted files, mesh data), for division pieces and
// for route table records (their alignment data is not copied here);
// std::bad_alloc when
// memory runs out (nothing is left allocated).
void* CopyFigureData(uint32_t kind, const void* data);

} // namespace kel
