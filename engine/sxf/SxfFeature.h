#pragma once
// SXF feature records as the SXF common library lays them out, addressed by
// kind: record sizes and the colour field of each kind. Records are raw
// little-endian bytes; the caller guarantees that a record is of the kind
// it names and at least that kind's size.
#include "core/values/VoClass.h"

#include <cstdint>

namespace kel {

enum TFeatureType : int32_t {
    fnNone = 0,
    fnLINE,
    fnCIRCLE,
    fnARC,
    fnELLIPSE,
    fnELLIPSE_ARC,
    fnPOLYLINE,
    fnTEXT,
    fnPOINT_MARKER,
    fnSPLINE,
    fnEXTERNALLY_DEFINED_SYMBOL,
    fnLINEAR_DIMENSION,
    fnANGULAR_DIMENSION,
    fnRADIUS_DIMENSION,
    fnDIAMETER_DIMENSION,
    fnLABEL,
    fnBALLOON,
    fnFILL_AREA_STYLE_HATCHING,
    fnEXTERNALLY_DEFINED_HATCH,
    fnFILL_AREA_STYLE_COLOUR,
    fnFILL_AREA_STYLE_TILES,
    fnSFIG_LOCATE,
};

// Byte size of a record of the kind; 0 for fnNone or an unknown kind.
int32_t SxfFeatureRecordSize(int32_t kind) noexcept;

// The colour number of a record: -1 for kinds without a colour field (and a
// hatching without families).
int32_t GetFeatureColor(int32_t kind, const void* record) noexcept;
// Writes the colour into the kind's colour field (every family of a
// hatching, at most four); each old value is saved into backup when given,
// so that RestoreBackups undoes the change.
void SetFeatureColorEx(int32_t kind, void* record, int32_t color, TYBackupList* backup);
inline void SetFeatureColor(int32_t kind, void* record, int32_t color) {
    SetFeatureColorEx(kind, record, color, nullptr);
}
// The drawing layer's name of SetFeatureColorEx.
inline void SetSxfFeatureColor(int32_t kind, void* record, int32_t color, TYBackupList* backup) {
    SetFeatureColorEx(kind, record, color, backup);
}

} // namespace kel
