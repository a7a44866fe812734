#pragma once
// Huge pages under the records of a large drawing. Figure records come from
// the heap a few dozen bytes at a time, and a plot of a window meets figures
// from all over it: with 4 KiB pages nearly every figure met costs a walk of
// the page tables. The 2 MiB ranges a walk of the figures noted (headers,
// records, point arrays) are collapsed into huge pages, each once, where
// they lie wholly in the process's private anonymous memory; the contents
// stay as they are, only the pages holding them change.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kel::figure_pages {

inline constexpr int kRangeShift = 21; // 2 MiB

// The ranges of the addresses noted, each once in a row (records made one
// after the other lie in one range).
class TRangeNotes {
public:
    // Without memory for a note the range is left out (its pages stay as
    // they are).
    void Note(const void* p) noexcept {
        const uintptr_t r = reinterpret_cast<uintptr_t>(p) >> kRangeShift;
        if (r != FLast) {
            FLast = r;
            try {
                FRanges.push_back(r);
            } catch (...) {
            }
        }
    }
    // Notes the first and last byte of an array of bytes.
    void NoteArray(const void* p, size_t bytes) noexcept {
        if (!p || bytes == 0)
            return;
        Note(p);
        Note(static_cast<const char*>(p) + (bytes - 1));
    }
    void Clear() noexcept {
        FRanges.clear();
        FLast = ~uintptr_t(0);
    }
    // Takes the other's ranges after these.
    void Append(const TRangeNotes& o) noexcept {
        try {
            FRanges.insert(FRanges.end(), o.FRanges.begin(), o.FRanges.end());
        } catch (...) {
        }
    }
    const std::vector<uintptr_t>& Ranges() const noexcept { return FRanges; }

private:
    std::vector<uintptr_t> FRanges;
    uintptr_t FLast = ~uintptr_t(0);
};

// Drawings whose records span fewer ranges stay as they are: their pages
// fit the processor's address cache anyway.
inline constexpr size_t kMinRanges = 16;

// Asks for huge pages under the noted ranges not asked for before, where
// they lie wholly in private anonymous memory; returns how many ranges were
// asked for now. The system's work (it may first have to gather free huge
// pages) runs on a thread of its own, so that the caller goes on at once;
// where the system offers no huge pages nothing changes. Ranges are asked
// for once per process: a range that was given back and mapped again
// meanwhile stays as the system maps it. Nothing is asked for where memory
// for the requests runs short.
size_t Settle(const std::vector<uintptr_t>& ranges) noexcept;
// Returns once the system has taken every request made so far.
void WaitSettled();

// How many ranges have been asked for so far (they only grow).
size_t SettledRanges() noexcept;

// Whether the system collapses ranges on request at all.
bool CollapseSupported();

} // namespace kel::figure_pages
