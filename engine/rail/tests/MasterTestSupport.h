#pragma once
// Helpers of the railway tests: byte images and a reader probe that checks
// a refused input leaves the object as it was.
#include "core/base/Stream.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kel::railtest {

inline std::vector<uint8_t> Bytes(const std::function<void(TStream&)>& Writer) {
    TMemoryStream m;
    Writer(m);
    return m.Bytes();
}

inline void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

} // namespace kel::railtest
