#pragma once
// Deep copies of figure and table data records: the record and everything
// it owns (points, texts, sub-lists) from the engine's allocator. Cached
// drawing outlines and work buffers are not copied.
#include <cstdint>

namespace kel {

// A deep copy of the record of the kind, or null for a null record. Kinds
// whose records belong to other subsystems are copied by the copier those
// subsystems register (route table records: by the drawing file module).
// Throws EKelError for a kind without a copy (SXF texts and shapes, rasters,
// inserted files, mesh data, and a registered kind whose
// owner is not linked in); std::bad_alloc when memory runs out (nothing is
// left allocated).
void* CopyFigureData(uint32_t kind, const void* data);

// A deep copy of a record owned by another subsystem: a new record freed by
// the disposer that subsystem registered for the kind; throws on failure.
using TFigureDataCopier = void* (*)(const void* data);
void SetFigureDataCopier(uint32_t kind, TFigureDataCopier copier) noexcept;
bool HasFigureDataCopier(uint32_t kind) noexcept;

} // namespace kel
