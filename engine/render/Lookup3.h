#pragma once
// The published lookup3 hash, little-endian form (hashlittle): a 32-bit
// hash of a byte string with a 32-bit seed.
#include <cstddef>
#include <cstdint>

namespace kel {

uint32_t hashlittle(const void* key, size_t length, uint32_t initval) noexcept;

// hashlittle of exactly 24 bytes (three doubles, say): the same value
// without the general length handling, for hashing long point lists.
uint32_t hashlittle24(const void* key, uint32_t initval) noexcept;

} // namespace kel
