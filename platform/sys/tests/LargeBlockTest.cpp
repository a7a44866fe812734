#include "platform/sys/LargeBlock.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

using namespace kel::largeblock;

namespace {

// Whether every page of [p, p + bytes) is mapped in this process.
bool Mapped(const void* p, size_t bytes) {
    std::vector<unsigned char> v((bytes + 4095) / 4096);
    return mincore(const_cast<void*>(p), bytes, v.data()) == 0;
}

bool Unmapped(const void* p, size_t bytes) {
    std::vector<unsigned char> v((bytes + 4095) / 4096);
    return mincore(const_cast<void*>(p), bytes, v.data()) != 0 && errno == ENOMEM;
}

struct TLimit {
    size_t old;
    explicit TLimit(size_t bytes) : old(SetKeptLimit(0)) { SetKeptLimit(bytes); }
    ~TLimit() { SetKeptLimit(old); }
};

} // namespace

// A released block serves the next request; a smaller request takes the
// smallest block that fits, cut to size, and the rest stays kept for the
// next one. Released again, the pieces of a cut block join into one.
TEST(LargeBlock, ReleasedBlocksAreReusedCutToSizeAndJoinedAgain) {
    constexpr size_t kMiB = size_t(1) << 20;
    TLimit limit(64 * kMiB);
    char* big = static_cast<char*>(Map(16 * kMiB));
    std::memset(big, 1, 16 * kMiB);
    Unmap(big, 16 * kMiB);
    EXPECT_EQ(KeptBytes(), 16 * kMiB);
    // 3 MiB rounds to 4: cut from the block, its last 12 MiB kept.
    char* a = static_cast<char*>(Map(3 * kMiB));
    EXPECT_EQ(a, big);
    EXPECT_EQ(KeptBytes(), 12 * kMiB);
    EXPECT_TRUE(Mapped(big + 4 * kMiB, 12 * kMiB));
    char* b = static_cast<char*>(Map(2 * kMiB));
    EXPECT_EQ(b, big + 4 * kMiB);
    EXPECT_EQ(KeptBytes(), 10 * kMiB);
    // Kept now: [0, 4) and [6, 16) of the block.
    Unmap(a, 3 * kMiB);
    EXPECT_EQ(KeptBytes(), 14 * kMiB);
    // The smallest block that fits, not a cut of the larger one.
    char* c = static_cast<char*>(Map(4 * kMiB));
    EXPECT_EQ(c, big);
    EXPECT_EQ(KeptBytes(), 10 * kMiB);
    // Writable end to end.
    std::memset(c, 2, 4 * kMiB);
    std::memset(b, 3, 2 * kMiB);
    Unmap(c, 4 * kMiB);
    Unmap(b, 2 * kMiB);
    EXPECT_EQ(KeptBytes(), 16 * kMiB);
    // One block again: the whole serves a request of the whole.
    char* whole = static_cast<char*>(Map(16 * kMiB));
    EXPECT_EQ(whole, big);
    EXPECT_EQ(KeptBytes(), 0u);
    std::memset(whole, 4, 16 * kMiB);
    Unmap(whole, 16 * kMiB);
    // None fits: a fresh block.
    char* fresh = static_cast<char*>(Map(24 * kMiB));
    EXPECT_EQ(KeptBytes(), 16 * kMiB);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) % kHuge, 0u);
    std::memset(fresh, 5, 24 * kMiB);
    Unmap(fresh, 24 * kMiB);
}

// Blocks beyond the limit go back to the system at once; lowering the
// limit gives kept blocks back.
TEST(LargeBlock, KeptBytesStayWithinTheLimit) {
    TLimit limit(size_t(8) << 20);
    char* a = static_cast<char*>(Map(size_t(6) << 20));
    char* b = static_cast<char*>(Map(size_t(4) << 20));
    Unmap(a, size_t(6) << 20);
    Unmap(b, size_t(4) << 20); // 6 + 4 > 8
    EXPECT_EQ(KeptBytes(), size_t(6) << 20);
    EXPECT_TRUE(Unmapped(b, size_t(4) << 20));
    EXPECT_TRUE(Mapped(a, size_t(6) << 20));
    SetKeptLimit(0);
    EXPECT_EQ(KeptBytes(), 0u);
    EXPECT_TRUE(Unmapped(a, size_t(6) << 20));
}

// Threads taking and releasing blocks at once never share one.
TEST(LargeBlock, ThreadsNeverShareABlock) {
    TLimit limit(size_t(64) << 20);
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &bad] {
            for (int r = 0; r < 50; ++r) {
                const size_t bytes = (size_t(1 + (t + r) % 3)) << 20;
                auto* p = static_cast<unsigned char*>(Map(bytes));
                std::memset(p, t + 1, bytes);
                std::this_thread::yield();
                for (size_t i = 0; i < bytes; i += 4096)
                    bad[static_cast<size_t>(t)] += p[i] != t + 1;
                Unmap(p, bytes);
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(bad[static_cast<size_t>(t)], 0) << t;
}

// A container's block of the threshold and more is mapped on a huge-page
// boundary; released, it is kept for the next Map or, for an allocator that
// does not keep, given back at once. Below the threshold the heap serves it.
TEST(LargeBlock, ContainerBlocksAreKeptOrGivenBackAsTheAllocatorSays) {
    using TKeeping = TBlockAllocator<uint64_t>;
    using TFresh = TBlockAllocator<uint64_t, kHuge, false>;
    static_assert(std::is_same_v<std::allocator_traits<TFresh>::rebind_alloc<char>,
                                 TBlockAllocator<char, kHuge, false>>);
    TLimit limit(size_t(64) << 20);
    const size_t n = (size_t(3) << 20) / sizeof(uint64_t);
    const void* kept = nullptr;
    const void* fresh = nullptr;
    {
        std::vector<uint64_t, TKeeping> a(n, 1);
        std::vector<uint64_t, TFresh> b(n, 2);
        // 1.5 MiB: mapped for the keeping allocator (half a huge page and
        // more), from the heap for the other (2 MiB and more).
        std::vector<uint64_t, TKeeping> c((size_t(3) << 19) / sizeof(uint64_t), 3);
        std::vector<uint64_t, TFresh> d((size_t(3) << 19) / sizeof(uint64_t), 4);
        kept = a.data();
        fresh = b.data();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(kept) % kHuge, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fresh) % kHuge, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c.data()) % kHuge, 0u);
        EXPECT_EQ(KeptBytes(), 0u);
        EXPECT_EQ(a[n - 1] + b[n - 1] + c.back() + d.back(), 10u);
    }
    // a's 4 MiB and c's 2 MiB are kept; b went back to the system.
    EXPECT_EQ(KeptBytes(), size_t(6) << 20);
    EXPECT_TRUE(Mapped(kept, size_t(4) << 20));
    EXPECT_TRUE(Unmapped(fresh, size_t(4) << 20));
}

// Room made at once: every page of a fresh mapping is there afterwards, and
// what a block of the heap held already stays as it was, up to its ends
// (which need not fall on page boundaries).
TEST(LargeBlock, PopulateMakesThePagesAndKeepsWhatIsThere) {
    const size_t page = size_t(sysconf(_SC_PAGE_SIZE));
    const size_t bytes = 64 * page;
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(m, MAP_FAILED);
    std::vector<unsigned char> in(bytes / page);
    ASSERT_EQ(mincore(m, bytes, in.data()), 0);
    EXPECT_EQ(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }), 0);
    Populate(m, bytes);
    ASSERT_EQ(mincore(m, bytes, in.data()), 0);
    EXPECT_EQ(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }),
              std::ptrdiff_t(in.size()));
    const auto* z = static_cast<const unsigned char*>(m);
    EXPECT_EQ(std::count(z, z + bytes, 0), std::ptrdiff_t(bytes));
    munmap(m, bytes);
    // A heap block with a ragged start and end.
    std::vector<unsigned char> held(10 * page + 123);
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = static_cast<unsigned char>(i * 7 + 1);
    Populate(held.data() + 5, held.size() - 9);
    size_t changed = 0;
    for (size_t i = 0; i < held.size(); ++i)
        changed += held[i] != static_cast<unsigned char>(i * 7 + 1);
    EXPECT_EQ(changed, 0u);
}
