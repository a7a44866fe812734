#pragma once
// A count that many threads change at once, kept in slots of their own
// cache line that threads share by a hash of their id: changes made on
// different threads rarely wait for one line. A change made on one thread
// and undone on another moves the count between slots; the sum stays right.
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace kel {

template <class T> class TShardedCount {
public:
    void Add(T delta) noexcept { Slot().fetch_add(delta, std::memory_order_relaxed); }
    T Total() const noexcept {
        T n = 0;
        for (const auto& s : FSlots)
            n += s.v.load(std::memory_order_relaxed);
        return n;
    }

private:
    static constexpr std::size_t kSlots = 32;
    struct alignas(64) TSlot {
        std::atomic<T> v{0};
    };
    std::atomic<T>& Slot() noexcept {
        static thread_local const std::size_t index =
            std::hash<std::thread::id>{}(std::this_thread::get_id()) % kSlots;
        return FSlots[index].v;
    }
    TSlot FSlots[kSlots];
};

} // namespace kel
