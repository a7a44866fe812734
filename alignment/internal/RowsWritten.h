#pragma once
// A process-wide count of the library's own writes of alignment rows. The
// station lookup keeps facts about an alignment's rows (whether their
// stations ever fall back) across calls; every write of rows by a solver,
// a reversal or the ramp construction counts here, so those facts are
// worked out again afterwards.
#include <atomic>
#include <cstdint>

namespace kel::sorvan {

inline std::atomic<std::uint64_t>& RowsWrittenCount() noexcept {
    static std::atomic<std::uint64_t> n{0};
    return n;
}
inline void NoteRowsWritten() noexcept {
    RowsWrittenCount().fetch_add(1, std::memory_order_relaxed);
}

} // namespace kel::sorvan
