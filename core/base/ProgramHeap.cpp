#include "core/base/ProgramHeap.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kel {

bool KeepProgramHeap() {
    static const bool kept = [] {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
        // A free trims the heap only above 1 GiB of free memory at its top;
        // no block gets a mapping of its own (each would be unmapped at its
        // free and faulted in afresh at the next: a stream of a 70 MB file
        // grown by doubling, the vertex blocks of a slope file), so large
        // blocks are reused like small ones; the heap grows 64 MiB at a
        // time, so that a load does not stop at the kernel every few pages.
        const bool trim = mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
        const bool maps = mallopt(M_MMAP_MAX, 0) == 1;
        const bool pad = mallopt(M_TOP_PAD, 64 << 20) == 1;
        return trim && maps && pad;
#else
        return false;
#endif
    }();
    return kept;
}

} // namespace kel
