#include "engine/sxf/SxfFeature.h"

#include <algorithm>
#include <cstring>

namespace kel {

namespace {

constexpr int32_t kRecordSizes[] = {0,   48,  40,  64,  56,  80,  40,  336, 48, 40,  304,
                                    560, 568, 416, 448, 392, 416, 200, 280, 24, 360, 304};

int32_t ReadInt(const void* record, int offset) {
    int32_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, 4);
    return v;
}

// Offset of the single colour field, or -1.
int ColorOffset(int32_t kind) {
    switch (kind) {
    case fnLINE:
    case fnCIRCLE:
    case fnARC:
    case fnELLIPSE:
    case fnELLIPSE_ARC:
    case fnPOLYLINE:
    case fnTEXT:
    case fnPOINT_MARKER:
    case fnSPLINE:
    case fnLINEAR_DIMENSION:
    case fnANGULAR_DIMENSION:
    case fnRADIUS_DIMENSION:
    case fnDIAMETER_DIMENSION:
    case fnLABEL:
    case fnBALLOON:
    case fnFILL_AREA_STYLE_COLOUR:
        return 4;
    case fnEXTERNALLY_DEFINED_SYMBOL:
        return 8;
    default:
        return -1;
    }
}

// Hatch-line families of a hatching record, held to the four it stores.
int HatchFamilies(const void* record) {
    return std::clamp<int32_t>(ReadInt(record, 4), 0, 4);
}

constexpr int kHatchColors = 8;

} // namespace

int32_t SxfFeatureRecordSize(int32_t kind) noexcept {
    if (kind < 0 || kind > fnSFIG_LOCATE)
        return 0;
    return kRecordSizes[kind];
}

int32_t GetFeatureColor(int32_t kind, const void* record) noexcept {
    if (!record)
        return -1;
    if (kind == fnFILL_AREA_STYLE_HATCHING)
        return HatchFamilies(record) >= 1 ? ReadInt(record, kHatchColors) : -1;
    const int off = ColorOffset(kind);
    return off < 0 ? -1 : ReadInt(record, off);
}

void SetFeatureColorEx(int32_t kind, void* record, int32_t color, TYBackupList* backup) {
    if (!record)
        return;
    auto* bytes = static_cast<uint8_t*>(record);
    if (kind == fnFILL_AREA_STYLE_HATCHING) {
        const int n = HatchFamilies(record);
        for (int k = 0; k < n; ++k)
            SetValueWithBackup(backup, bytes + kHatchColors + 4 * k, 4, color);
        return;
    }
    const int off = ColorOffset(kind);
    if (off >= 0)
        SetValueWithBackup(backup, bytes + off, 4, color);
}

} // namespace kel
