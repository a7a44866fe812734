// The loop over indexes listed while it runs: every index listed is run
// once, none that is not, exceptions reach the caller, and loops inside the
// bodies of another loop finish (those of pool tasks on their threads).
#include "engine/render/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kel {
namespace {

TEST(ParallelForProduced, EveryListedIndexRunsOnce) {
    for (int64_t total : {0, 1, 7, 5000}) {
        std::vector<std::atomic<int>> runs(size_t(total) + 8);
        ParallelForProduced(
            [&](const std::function<void(int64_t)>& publish) {
                for (int64_t n = 1; n <= total; ++n)
                    if (n % 97 == 0 || n == total) {
                        publish(n);
                        publish(n - 1); // never falls back
                        std::this_thread::yield();
                    }
            },
            [&](int64_t i) { runs[size_t(i)].fetch_add(1); });
        for (int64_t i = 0; i < int64_t(runs.size()); ++i)
            EXPECT_EQ(runs[size_t(i)].load(), i < total ? 1 : 0) << total << " listed, index " << i;
    }
}

// The lister waits after each index for a helper to run it: helpers that
// went to sleep while nothing was listed are woken by the listing.
TEST(ParallelForProduced, HelpersWakeForIndexesListedLater) {
    std::atomic<int> ran{0};
    int late = 0;
    ParallelForProduced(
        [&](const std::function<void(int64_t)>& publish) {
            for (int n = 1; n <= 20; ++n) {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                publish(n);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (ran.load() < n && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                late += ran.load() < n;
            }
        },
        [&](int64_t) { ran.fetch_add(1); });
    EXPECT_EQ(late, 0);
    EXPECT_EQ(ran.load(), 20);
}

TEST(ParallelForProduced, ExceptionsReachTheCaller) {
    std::atomic<int> done{0};
    EXPECT_THROW(ParallelForProduced([](const std::function<void(int64_t)>& publish) { publish(100); },
                                     [&](int64_t i) {
                                         if (i == 42)
                                             throw std::runtime_error("body");
                                         done.fetch_add(1);
                                     }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 99);
    EXPECT_THROW(ParallelForProduced(
                     [](const std::function<void(int64_t)>& publish) {
                         publish(3);
                         throw std::runtime_error("listing");
                     },
                     [](int64_t) {}),
                 std::runtime_error);
}

TEST(ParallelForProduced, InsideAnotherLoop) {
    std::atomic<int> sum{0};
    ParallelFor(8, 1, [&](int64_t) {
        ParallelForProduced([](const std::function<void(int64_t)>& publish) { publish(10); },
                            [&](int64_t i) { sum.fetch_add(int(i)); });
    });
    EXPECT_EQ(sum.load(), 8 * 45);
}

} // namespace
} // namespace kel
