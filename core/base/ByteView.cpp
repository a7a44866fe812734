/*
 * Serves a fixed block of memory as a stream: Read copies from the current position, Seek moves
 * it, and attempts to write or resize leave the bytes untouched.
 */
#include "core/base/ByteView.h"

#include "core/base/internal/StreamSeek.h"

#include <algorithm>
#include <cstring>

namespace kel {

int64_t TByteViewStream::Read(void* Buffer, int64_t Count) {
    if (Count <= 0 || FPosition < 0 || FPosition >= FSize)
        return 0;
    // Positive after the check above: 10 bytes at position 8 give at most 2.
    const int64_t n = std::min(Count, FSize - FPosition);
    std::memcpy(Buffer, FData + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TByteViewStream::Write(const void*, int64_t) {
    return 0;
}

int64_t TByteViewStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    FPosition = internal::SeekTarget(Offset, Origin, FPosition, FSize);
    return FPosition;
}

void TByteViewStream::SetSize(int64_t) {
    throw ENotSupportedError("A byte view cannot change its size");
}

} // namespace kel
