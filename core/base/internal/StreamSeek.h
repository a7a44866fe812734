#pragma once
// Position arithmetic shared by the module's streams.
#include "core/base/Stream.h"

#include <cstdint>
#include <limits>

namespace kel::internal {

// a + b, saturating instead of overflowing on wild offsets.
inline int64_t SatAdd(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// The position a seek asks for, from the current position and the size.
inline int64_t SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Current, int64_t Size) noexcept {
    switch (Origin) {
    case soCurrent:
        return SatAdd(Current, Offset);
    case soEnd:
        return SatAdd(Size, Offset);
    case soBeginning:
        break;
    }
    return Offset;
}

} // namespace kel::internal
