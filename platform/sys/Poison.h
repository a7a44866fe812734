#pragma once
// Memory a block allocator holds but has not handed out (or has taken
// back) made unreadable under the address sanitizer, so that a use after
// free or a second free is still reported; no-ops otherwise.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace kel::poison {

inline void Poison(void* p, std::size_t n) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

inline void Unpoison(void* p, std::size_t n) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

} // namespace kel::poison
