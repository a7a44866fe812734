#include "viewer/roadmodel/RoadStream.h"

namespace kel {

namespace {
std::int32_t CheckCount(TStream& S, std::int64_t n, std::int64_t MinItemSize, const char* What) {
    if (n < 0)
        throw EReadError(std::string(What) + ": negative count (" + std::to_string(n) + ")");
    if (MinItemSize > 0 && n > BytesLeft(S) / MinItemSize)
        throw EReadError(std::string(What) + ": count past the end of the data (" + std::to_string(n) + ")");
    return static_cast<std::int32_t>(n);
}
} // namespace

std::int32_t ReadCount32(TStream& S, std::int64_t MinItemSize, const char* What) {
    std::int32_t n = 0;
    ReadValue(S, n);
    return CheckCount(S, n, MinItemSize, What);
}

std::int32_t ReadCount16(TStream& S, std::int64_t MinItemSize, const char* What) {
    std::int16_t n = 0;
    ReadValue(S, n);
    return CheckCount(S, n, MinItemSize, What);
}

void ReadBlockExact(TStream& S, const TBlockStreamProc& Proc) {
    const std::int64_t start = S.Position();
    std::uint32_t len = 0;
    ReadValue(S, len);
    if (static_cast<std::int64_t>(len) > BytesLeft(S))
        throw EReadError("block length past the end of the data (" + std::to_string(len) + ")");
    S.SetPosition(start);
    ReadBlock(S, Proc);
}

} // namespace kel
