#include "engine/drawing/FigurePages.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
#endif

namespace kel::figure_pages {

namespace {

// The ranges asked for and the requests waiting for the system, with the
// thread that makes them. Never destroyed: the thread may still be making
// a request while the process ends.
struct TState {
    std::mutex M;
    std::condition_variable Idle;
    std::vector<uintptr_t> Asked;                     // sorted
    std::deque<std::pair<uintptr_t, size_t>> Waiting; // start, bytes
    bool Working = false;
};
TState& State() {
    static TState* s = new TState;
    return *s;
}
std::atomic<size_t> gAskedCount{0};

// Whether the system takes the request (a request of no bytes is refused
// only for an advice it does not know).
bool Supported() {
    static const bool ok = [] {
#ifdef __linux__
        alignas(4096) static char probe[4096];
        return madvise(probe, 0, MADV_COLLAPSE) == 0;
#else
        return false;
#endif
    }();
    return ok;
}

#ifdef __linux__
// The process's private anonymous writable mappings (the heaps among them),
// by address.
std::vector<std::pair<uintptr_t, uintptr_t>> AnonymousMappings() {
    std::vector<std::pair<uintptr_t, uintptr_t>> out;
    FILE* f = std::fopen("/proc/self/maps", "re");
    if (!f)
        return out;
    char* line = nullptr;
    size_t room = 0;
    while (getline(&line, &room, f) > 0) {
        unsigned long lo = 0, hi = 0, inode = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %n", &lo, &hi, perms, &inode, &pathAt) < 4)
            continue;
        const char* path = line + pathAt;
        const bool anonymous =
            inode == 0 && (*path == '\n' || *path == '\0' || std::strncmp(path, "[heap]", 6) == 0);
        if (anonymous && std::strncmp(perms, "rw-p", 4) == 0)
            out.emplace_back(uintptr_t(lo), uintptr_t(hi));
    }
    std::free(line);
    std::fclose(f);
    return out;
}
#endif

} // namespace

#ifdef __linux__
namespace {

// Makes the waiting requests, a few huge pages at a time, until none waits.
void Work() {
    TState& st = State();
    std::unique_lock<std::mutex> lock(st.M);
    while (!st.Waiting.empty()) {
        const auto [lo, bytes] = st.Waiting.front();
        st.Waiting.pop_front();
        lock.unlock();
        // A range the system cannot collapse now (no huge page free, a
        // page it cannot move, memory given back meanwhile) stays as it is.
        (void)madvise(reinterpret_cast<void*>(lo), bytes, MADV_COLLAPSE);
        lock.lock();
    }
    st.Working = false;
    st.Idle.notify_all();
}

} // namespace
#endif

namespace {

size_t SettleRanges(const std::vector<uintptr_t>& noted) {
#ifdef __linux__
    std::vector<uintptr_t> ranges(noted);
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    if (ranges.size() < kMinRanges || !Supported())
        return 0;
    TState& st = State();
    std::vector<uintptr_t> fresh;
    {
        std::lock_guard<std::mutex> lock(st.M);
        std::set_difference(ranges.begin(), ranges.end(), st.Asked.begin(), st.Asked.end(),
                            std::back_inserter(fresh));
        if (fresh.empty())
            return 0;
        std::vector<uintptr_t> merged;
        merged.reserve(st.Asked.size() + fresh.size());
        std::merge(st.Asked.begin(), st.Asked.end(), fresh.begin(), fresh.end(), std::back_inserter(merged));
        st.Asked.swap(merged);
        gAskedCount.store(st.Asked.size(), std::memory_order_relaxed);
    }
    const auto maps = AnonymousMappings();
    constexpr uintptr_t kSize = uintptr_t(1) << kRangeShift;
    // Runs of ranges side by side within one mapping, up to eight huge
    // pages a request.
    constexpr size_t kPerRequest = 8;
    std::vector<std::pair<uintptr_t, size_t>> requests;
    size_t asked = 0, m = 0;
    for (size_t i = 0; i < fresh.size();) {
        const uintptr_t lo = fresh[i] << kRangeShift;
        while (m < maps.size() && maps[m].second <= lo)
            ++m;
        if (m == maps.size())
            break;
        if (maps[m].first > lo || maps[m].second < lo + kSize) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < fresh.size() && j - i < kPerRequest && fresh[j] == fresh[j - 1] + 1 &&
               (fresh[j] << kRangeShift) + kSize <= maps[m].second)
            ++j;
        requests.emplace_back(lo, (j - i) * kSize);
        asked += j - i;
        i = j;
    }
    if (requests.empty())
        return 0;
    // The requests take the system a while (it may first have to gather
    // free huge pages): a thread of their own makes them, so that the
    // figures are there at once and their plots grow quicker as it goes.
    std::lock_guard<std::mutex> lock(st.M);
    st.Waiting.insert(st.Waiting.end(), requests.begin(), requests.end());
    if (!st.Working) {
        try {
            std::thread(Work).detach();
            st.Working = true;
        } catch (const std::system_error&) {
            st.Waiting.clear(); // no thread: the pages stay as they are
            return 0;
        }
    }
    return asked;
#else
    (void)noted;
    return 0;
#endif
}

} // namespace

size_t Settle(const std::vector<uintptr_t>& noted) noexcept {
    try {
        return SettleRanges(noted);
    } catch (...) {
        return 0; // no memory for the requests: the pages stay as they are
    }
}

void WaitSettled() {
    TState& st = State();
    std::unique_lock<std::mutex> lock(st.M);
    st.Idle.wait(lock, [&] { return !st.Working; });
}

bool CollapseSupported() {
    return Supported();
}

size_t SettledRanges() noexcept {
    return gAskedCount.load(std::memory_order_relaxed);
}

} // namespace kel::figure_pages
