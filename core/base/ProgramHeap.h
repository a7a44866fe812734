#pragma once
// The heap settings of a program that loads and saves project files of
// hundreds of megabytes, one after another: freed memory stays with the
// process for the next file instead of going back to the kernel and being
// faulted in afresh page by page.

namespace kel {

// Freed memory below a high mark stays in the heap (no trimming), large
// blocks come from the heap rather than from mappings of their own (which
// are unmapped at every free), and the heap grows in large steps.
// Made once; later calls do nothing. Returns whether the settings hold
// (false where the allocator takes none, such as under a sanitizer).
bool KeepProgramHeap();

} // namespace kel
