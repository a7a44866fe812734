#pragma once
// Memory the heap holds after a large structure was freed goes back to the
// system: the heap keeps freed pages for later requests, so that a process
// that built and freed a drawing of a gigabyte stays that large while it
// goes on with something smaller.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kel {

inline void ReleaseFreedMemory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace kel
