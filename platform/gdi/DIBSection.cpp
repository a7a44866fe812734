/*
 * Hands out off-screen images through one process-wide factory pointer, refusing bad sizes before
 * the factory is called.
 */
#include "platform/gdi/DIBSection.h"

#include <atomic>

namespace kel::gdi {

namespace {
std::atomic<TDIBSectionFactory> gFactory{nullptr};
} // namespace

std::unique_ptr<TDIBSection> CreateDIBSection(int width, int height) {
    if (width < 1 || height < 1 || width > 32768 || height > 32768)
        return nullptr;
    // Loaded once, so the test and the call use the same pointer even if another thread swaps it.
    const TDIBSectionFactory f = gFactory.load();
    return f ? f(width, height) : nullptr;
}

TDIBSectionFactory SetDIBSectionFactory(TDIBSectionFactory factory) noexcept {
    return gFactory.exchange(factory);
}

bool HasDIBSectionFactory() noexcept {
    return gFactory.load() != nullptr;
}

} // namespace kel::gdi
