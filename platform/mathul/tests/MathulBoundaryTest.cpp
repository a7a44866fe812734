// The entries' boundary: scratch memory that runs out inside an entry gives
// the library's result code for a calculation that could not be completed,
// and the reason is kept as the thread's last error. The allocator of this
// test program refuses allocations on request.
#include "platform/mathul/Mathul.h"
#include "platform/mathul/tests/MathulTestSupport.h"
#include "platform/sys/CBoundary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {
thread_local bool tRefuseAllocations = false;
} // namespace

// The replacement allocator pairs malloc with free; the compiler cannot see
// that operator new and operator delete here are that pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (tRefuseAllocations)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace kel::mathultest {
namespace {

// Refuses every allocation of this thread while in scope.
struct NoMemory {
    NoMemory() { tRefuseAllocations = true; }
    ~NoMemory() { tRefuseAllocations = false; }
};

TEST(MathulBoundary, TransitionPointsWithoutMemoryGiveTheFailureCode) {
    double u = 1, v = 1, a = 1, xm = 1, ym = 1, r = 1;
    ASSERT_EQ(nubKanwad(3, 0, 0, 100, 200, 50, &u, &v, &a, &xm, &ym, &r), kNubOk);
    EXPECT_TRUE(LastErrorMessage().empty());
    std::int32_t rc;
    {
        NoMemory none;
        rc = nubKanwad(3, 0, 0, 100, 200, 50, &u, &v, &a, &xm, &ym, &r);
    }
    EXPECT_EQ(rc, kNubErrorTooLarge);
    EXPECT_EQ(LastErrorMessage(), "out of memory");
}

TEST(MathulBoundary, CrossingSearchesWithoutMemoryGiveTheFailureCodeAndNoCrossings) {
    // An arc wound five times around, crossed by a line through its centre.
    const TSENKEId e = Elem(2, 0, 0, 0, 10, 0, 10, 2 * 3.141592653589793 * 10 * 5);
    std::int32_t n = -1;
    double t[6] = {};
    ASSERT_EQ(nubLineCurved(1, 10, 0, 0, &e, nullptr, &n, t), kNubOk);
    ASSERT_EQ(n, 6);
    std::int32_t rc;
    {
        NoMemory none;
        rc = nubLineCurved(1, 10, 0, 0, &e, nullptr, &n, t);
    }
    EXPECT_EQ(rc, kNubErrorTooLarge);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(LastErrorMessage(), "out of memory");
}

// A thread that cannot have the memory of its element cache still answers,
// building the element for each call: the same bits as with the cache.
TEST(MathulBoundary, PointsWithoutMemoryForTheCacheAreTheCachedOnes) {
    const TSENKEId e = Elem(3, 120.5, -40.25, 0.7, 0, 150, 400, 150.0 * 150.0 / 400);
    kel::THEIKOUd p{};
    p.SetData(0, 2.5, 20, 3.0);
    const double ts[] = {0.0, 3.7, 28.1, 56.25, 70.0};
    double want[5][3], got[5][3];
    std::int32_t wantRc[5], gotRc[5];
    const auto run = [&](double(*out)[3], std::int32_t* rc, bool refuse) {
        std::thread t([&] {
            tRefuseAllocations = refuse;
            for (int i = 0; i < 5; ++i)
                rc[i] =
                    nubSenkeiXYD1d(2, &e, i % 2 ? &p : nullptr, ts[i], &out[i][0], &out[i][1], &out[i][2]);
            tRefuseAllocations = false;
        });
        t.join();
    };
    run(want, wantRc, false);
    run(got, gotRc, true);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gotRc[i], kNubOk);
        EXPECT_EQ(gotRc[i], wantRc[i]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::memcmp(&got[i][k], &want[i][k], sizeof(double)), 0) << i << " " << k;
    }
}

} // namespace
} // namespace kel::mathultest
