#pragma once
// Route table entries of the drawing file: the alignment, offset-line and
// width records a drawing carries for its route figures, in the framed form
// of 3.x files (each record in its owner's stream form inside its own
// block) and in the embedded sub-record form of older files and of the
// brelWriteSyu/brelWriteHei/brelWriteOfk exports.
#include "core/base/Stream.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <cstdio>

namespace kel {

// The current route body: nNo, then one block each for the alignment (the
// alignment file's stream form), the offset lines and the widths (the data
// objects' stream forms). The entry read into must be zeroed; on failure
// whatever was read is freed again and the entry is left zeroed.
struct TSetRouteHelper {
    static void ReadStm(TSetRoute& entry, TStream& S);
    static void WriteStm(const TSetRoute& entry, TStream& S);
};

// The older route body: nNo, the three embedded sub-records, three int32
// for the design data drawings never carry and 8 reserved bytes.
void ReadLegacyRouteEntry(TSetRoute& entry, TStream& S);
void WriteLegacyRouteEntry(const TSetRoute& entry, TStream& S);

// Embedded sub-records: an int32 presence flag (0 absent, 1 present), then
// the record. Readers answer a new record or null; every count is checked
// against the bytes left before anything is allocated.
TTeskSYU* ReadEmbeddedSyu(TStream& S);
void WriteEmbeddedSyu(TStream& S, const TTeskSYU* syu);
TTeskHEI* ReadEmbeddedHei(TStream& S);
void WriteEmbeddedHei(TStream& S, const TTeskHEI* hei);
TTeskOFK* ReadEmbeddedOfk(TStream& S);
void WriteEmbeddedOfk(TStream& S, const TTeskOFK* ofk);

// A zeroed entry of the drawing allocator, and its disposer: frees the
// records the entry owns, then the entry.
TSetRoute* NewRouteEntry();
void FreeRouteEntry(void* entry) noexcept;
// A deep copy of an entry: the alignment with its rows, breaks and
// extension data, the offset lines and the widths; the design data drawings
// never carry (JSF, NIN, HAB) stays absent. Registered as the route records'
// copier of the drawing model, so that merging drawings copies routes.
void* CopyRouteEntry(const void* entry);

// Block index of an entry's offset lines or widths; null without the record
// or for an index outside 0..count-1.
TTeskHEI_BLOCK* GetRouteHeiBlock(const TSetRoute* entry, int32_t index) noexcept;
TTeskOFK_BLOCK* GetRouteOfkBlock(const TSetRoute* entry, int32_t index) noexcept;

} // namespace kel

extern "C" {
// Write one record to the caller's open file at its position in the embedded
// sub-record form; false when writing failed.
KEL_EXPORT bool brelWriteSyu(std::FILE* f, const kel::TTeskSYU* syu);
KEL_EXPORT bool brelWriteHei(std::FILE* f, const kel::TTeskHEI* hei);
KEL_EXPORT bool brelWriteOfk(std::FILE* f, const kel::TTeskOFK* ofk);
}
