/*
 * Serves arena requests that the current block cannot hold, and releases every block at once.
 */
#include "engine/tin/LoadArena.h"

#include <algorithm>
#include <cstdint>

namespace kel {

// The added AAlign leaves room for rounding the start up. Whatever remained of the previous block
// is abandoned, and its objects stay valid.
void* TLoadArena::AllocateInNewBlock(std::size_t ASize, std::size_t AAlign) {
    // Blocks grow with the reading, up to 1 MiB each.
    const std::size_t n = std::max(FNext, ASize + AAlign);
    FNext = std::min<std::size_t>(FNext * 2, std::size_t{1} << 20);
    FBlocks.emplace_back(new std::byte[n]);
    std::byte* start = FBlocks.back().get();
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = (at + (AAlign - 1)) & ~(std::uintptr_t{AAlign} - 1);
    std::byte* p = start + (aligned - at);
    FAt = p + ASize;
    FEnd = start + n;
    return p;
}

void TLoadArena::Clear() {
    if (FSide)
        FSide->Clear();
    FBlocks.clear();
    FAt = FEnd = nullptr;
    FNext = 16 * 1024;
}

} // namespace kel
