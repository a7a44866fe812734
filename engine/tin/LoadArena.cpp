#include "engine/tin/LoadArena.h"

#include <algorithm>
#include <cstdint>

namespace kel {

void* TLoadArena::Allocate(std::size_t ASize, std::size_t AAlign) {
    const auto fit = [&]() -> std::byte* {
        if (!FAt)
            return nullptr;
        const auto at = reinterpret_cast<std::uintptr_t>(FAt);
        const std::uintptr_t aligned = (at + (AAlign - 1)) & ~(std::uintptr_t{AAlign} - 1);
        if (aligned + ASize > reinterpret_cast<std::uintptr_t>(FEnd))
            return nullptr;
        return FAt + (aligned - at);
    };
    std::byte* p = fit();
    if (!p) {
        // Blocks grow with the reading, up to 1 MiB each.
        const std::size_t n = std::max(FNext, ASize + AAlign);
        FNext = std::min<std::size_t>(FNext * 2, std::size_t{1} << 20);
        FBlocks.emplace_back(new std::byte[n]);
        FAt = FBlocks.back().get();
        FEnd = FAt + n;
        p = fit();
    }
    FAt = p + ASize;
    return p;
}

void TLoadArena::Clear() {
    FBlocks.clear();
    FAt = FEnd = nullptr;
    FNext = 16 * 1024;
}

} // namespace kel
