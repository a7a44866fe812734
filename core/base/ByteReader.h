#pragma once
// Values taken from bytes in memory as a stream over those bytes reads
// them: a read past the end fails with the short read's EReadError.
#include "platform/sys/KelError.h"

#include <cstdint>
#include <cstring>

namespace kel {

class TByteReader {
public:
    // The bytes before AEnd, read from APos on.
    TByteReader(const std::uint8_t* AData, std::int64_t AEnd, std::int64_t APos = 0)
        : FP(AData), FEnd(AEnd), FPos(APos) {}
    std::int64_t Pos() const { return FPos; }
    std::int64_t Left() const { return FEnd > FPos ? FEnd - FPos : 0; }
    void SetPos(std::int64_t APos) { FPos = APos; }
    void Skip(std::int64_t n) { FPos += n; }
    template <class T> T Get() {
        if (Left() < static_cast<std::int64_t>(sizeof(T))) [[unlikely]]
            ShortRead();
        T v;
        std::memcpy(&v, FP + FPos, sizeof(T));
        FPos += static_cast<std::int64_t>(sizeof(T));
        return v;
    }

private:
    // Out of line, so that Get stays small enough to be inlined.
    [[noreturn, gnu::cold, gnu::noinline]] static void ShortRead() { throw EReadError("Stream read error"); }
    const std::uint8_t* FP;
    std::int64_t FEnd, FPos;
};

} // namespace kel
