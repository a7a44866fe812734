#pragma once
// Checked reading helpers of the route records: counts are validated against
// the bytes left before anything is allocated, and a block whose stored
// length runs past the stream is corrupt, not cut short.
#include "core/base/Stream.h"

#include <cstdint>
#include <string>

namespace kel {

// An Int32 count of items of at least MinItemSize bytes each; EReadError
// naming What when it is negative or cannot fit in the bytes left.
std::int32_t ReadCount32(TStream& S, std::int64_t MinItemSize, const char* What);
// The same for an Int16 count.
std::int32_t ReadCount16(TStream& S, std::int64_t MinItemSize, const char* What);
// A length-prefixed block whose length must lie within the stream.
void ReadBlockExact(TStream& S, const TBlockStreamProc& Proc);

} // namespace kel
