#include "platform/sys/ThreadPool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kel {
namespace {

TEST(ParallelFor, EveryIndexOnceForStridesAndPools) {
    TThreadPool none(0), four(4);
    for (TThreadPool* pool : {&none, &four, static_cast<TThreadPool*>(nullptr)}) {
        for (int stride : {0, 1, 3, 1000}) {
            std::vector<std::atomic<int>> hits(1001);
            ParallelFor(1001, stride, pool, [&](int64_t i) { hits[static_cast<size_t>(i)]++; });
            for (auto& h : hits)
                ASSERT_EQ(h.load(), 1);
        }
    }
}

TEST(ParallelFor, NestedLoopsOnOnePoolEnd) {
    TThreadPool pool(2);
    std::atomic<int> sum{0};
    ParallelFor(8, 1, &pool, [&](int64_t) { ParallelFor(100, 7, &pool, [&](int64_t) { sum++; }); });
    EXPECT_EQ(sum.load(), 800);
}

TEST(ParallelFor, BodyRunsOnItsPoolAndExceptionReachesCaller) {
    TThreadPool pool(3);
    std::atomic<int> wrong{0};
    ParallelFor(200, 1, &pool, [&](int64_t) {
        if (&CurrentThreadPool() != &pool)
            wrong++;
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_THROW(ParallelFor(100, 1, &pool,
                             [](int64_t i) {
                                 if (i == 57)
                                     throw std::runtime_error("x");
                             }),
                 std::runtime_error);
}

// Copies posted at once are each run once, by as many threads as the limit
// allows; idle threads all wake (three copies that wait for one another
// end only when three threads run them), and a pool without workers runs
// them on the caller before returning.
TEST(ThreadPool, PostedCopiesRunOnceEachAndWakeEveryIdleThread) {
    TThreadPool none(0);
    int inline_runs = 0;
    none.PostCopies(5, [&] { ++inline_runs; });
    EXPECT_EQ(inline_runs, 5);
    none.PostCopies(0, [&] { ++inline_runs; });
    EXPECT_EQ(inline_runs, 5);

    TThreadPool pool(3);
    auto waitFor = [](const std::atomic<int>& n, int want) {
        for (int i = 0; i < 5000 && n.load() < want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return n.load();
    };
    for (int round = 0; round < 3; ++round) {
        // Three copies that meet: each waits (boundedly) for the other two.
        std::atomic<int> arrived{0}, met{0};
        pool.PostCopies(3, [&] {
            ++arrived;
            if (waitFor(arrived, 3) == 3)
                ++met;
        });
        EXPECT_EQ(waitFor(met, 3), 3) << round;
        EXPECT_LE(pool.ThreadCount(), 3);
        // The threads are idle between rounds: the next copies wake them.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::atomic<int> runs{0};
    pool.PostCopies(200, [&] { ++runs; });
    EXPECT_EQ(waitFor(runs, 200), 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(runs.load(), 200);
    EXPECT_LE(pool.ThreadCount(), 3);
}

// A thread out of work looks for more a while before it sleeps: work posted
// right after a run, a little later (while it looks) and long after (once
// it sleeps) all runs, on no more threads than the limit, loops that
// follow one another at those gaps each cover their range once, and the
// threads are idle ones afterwards.
TEST(ThreadPool, WorkPostedWhileAThreadLooksOrSleepsRuns) {
    TThreadPool pool(2);
    auto waitFor = [](const std::atomic<int>& n, int want) {
        for (int i = 0; i < 200000 && n.load() < want; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        return n.load();
    };
    std::atomic<int> runs{0};
    int want = 0;
    for (int gap : {0, 5, 20, 40, 80, 500, 3000})
        for (int round = 0; round < 20; ++round) {
            pool.Post([&] { ++runs; });
            ++want;
            ASSERT_EQ(waitFor(runs, want), want) << gap;
            std::this_thread::sleep_for(std::chrono::microseconds(gap));
            std::vector<std::atomic<int>> seen(64);
            ParallelFor(64, 1, &pool, [&](int64_t i) { ++seen[static_cast<size_t>(i)]; });
            for (const auto& v : seen)
                ASSERT_EQ(v.load(), 1) << gap;
            std::this_thread::sleep_for(std::chrono::microseconds(gap));
        }
    // Threads that looked and slept are idle ones still: two copies that
    // meet find two threads.
    std::atomic<int> arrived{0}, met{0};
    pool.PostCopies(2, [&] {
        ++arrived;
        if (waitFor(arrived, 2) == 2)
            ++met;
    });
    EXPECT_EQ(waitFor(met, 2), 2);
    EXPECT_LE(pool.ThreadCount(), 2);
}

TEST(ModulePool, ProgramUsesDefaultPoolAndFreeForgetsChoice) {
    ASSERT_TRUE(ModuleIsMainProgram());
    dwaFreeThreadPool(); // nothing chosen yet: no effect
    TThreadPool& a = dwaGetThreadPool();
    EXPECT_EQ(&a, &TThreadPool::Default());
    EXPECT_EQ(&dwaGetThreadPool(), &a);
    dwaFreeThreadPool();
    EXPECT_EQ(&dwaGetThreadPool(), &TThreadPool::Default());
}

TEST(WorkerLimits, InvalidLimitsChangeNothingAndReturnPrevious) {
    struct Case {
        int min, max;
        bool applied;
    } cases[] = {{1, 5, false}, {2, 1, false}, {3, 2, false}, {2, 2, true}, {2, 6, true}};
    for (const auto& c : cases) {
        TThreadPool pool(9);
        pool.SetMinWorkers(1);
        const auto prev = SetPoolWorkerLimits(pool, c.min, c.max);
        EXPECT_EQ(prev, std::make_pair(1, 9));
        if (c.applied) {
            EXPECT_EQ(pool.MinWorkers(), c.min);
            EXPECT_EQ(pool.MaxWorkers(), c.max);
        } else {
            EXPECT_EQ(pool.MinWorkers(), 1);
            EXPECT_EQ(pool.MaxWorkers(), 9);
        }
    }
}

// A process held to some processors (a CPU set, taskset) gets a worker for
// each of them but its own thread, not one for every processor the machine
// has, which only take turns on the allowed ones.
TEST(WorkerLimits, DefaultFollowsTheProcessorsTheProcessMayUse) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved))
            allowed.push_back(c);
    EXPECT_EQ(UsableProcessorCount(), static_cast<int>(allowed.size()));
    struct Case {
        size_t cpus;
        int workers;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}};
    for (const auto& c : cases) {
        if (c.cpus > allowed.size())
            continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < c.cpus; ++i)
            CPU_SET(allowed[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        EXPECT_EQ(UsableProcessorCount(), static_cast<int>(c.cpus));
        EXPECT_EQ(TThreadPool::DefaultWorkerCount(), c.workers) << c.cpus;
        EXPECT_EQ(TThreadPool().MaxWorkers(), c.workers) << c.cpus;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST(WorkerLimits, SizingFromTopology) {
    struct Case {
        int cores, logical, procs;
        bool useAll;
        int max;
    } cases[] = {{4, 4, 4, false, 3},
                 {4, 8, 8, false, 6},
                 {2, 4, 4, false, 2},
                 {2, 2, 2, false, 2},
                 {4, 8, 8, true, 7}};
    for (const auto& c : cases) {
        TThreadPool pool(20);
        dwaSizeThreadPool(c.useAll, &pool, c.cores, c.logical, c.procs);
        EXPECT_EQ(pool.MinWorkers(), 2);
        EXPECT_EQ(pool.MaxWorkers(), c.max) << c.cores << " " << c.logical;
    }
    TThreadPool one(20);
    dwaSizeThreadPool(false, &one, 1, 1, 1);
    EXPECT_EQ(one.MaxWorkers(), 20);
}

void WriteFile(const std::filesystem::path& p, const std::string& s) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << s;
}

TEST(CpuCounts, ReadsTopologyAndRefusesMissingTree) {
    const auto root = std::filesystem::temp_directory_path() / "kel_cpu_topology_test";
    std::filesystem::remove_all(root);
    // Two cores with two threads each, one core with one thread.
    WriteFile(root / "online", "0-4\n");
    const int core[] = {0, 0, 1, 1, 2};
    for (int c = 0; c < 5; ++c) {
        WriteFile(root / ("cpu" + std::to_string(c)) / "topology/physical_package_id", "0\n");
        WriteFile(root / ("cpu" + std::to_string(c)) / "topology/core_id", std::to_string(core[c]) + "\n");
    }
    int cores = -1, logical = -1;
    ASSERT_TRUE(GetCpuCoreCounts(cores, logical, root.string()));
    EXPECT_EQ(cores, 3);
    EXPECT_EQ(logical, 5);
    std::filesystem::remove(root / "cpu3/topology/core_id");
    EXPECT_FALSE(GetCpuCoreCounts(cores, logical, root.string()));
    EXPECT_EQ(cores, 0);
    EXPECT_EQ(logical, 0);
    EXPECT_FALSE(GetCpuCoreCounts(cores, logical, (root / "missing").string()));
    std::filesystem::remove_all(root);
    EXPECT_TRUE(GetCpuCoreCounts(cores, logical));
    EXPECT_GE(logical, cores);
    EXPECT_GE(cores, 1);
}

} // namespace
} // namespace kel

#include <dlfcn.h>

namespace kel {
namespace {

TEST(ModulePool, LibraryCreatesItsOwnPoolAndFreesIt) {
    void* lib = ::dlopen(KEL_POOL_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto get = reinterpret_cast<void* (*)()>(::dlsym(lib, "PoolProbeGet"));
    auto free_ = reinterpret_cast<void (*)()>(::dlsym(lib, "PoolProbeFree"));
    auto isMain = reinterpret_cast<int (*)()>(::dlsym(lib, "PoolProbeIsMain"));
    auto def = reinterpret_cast<void* (*)()>(::dlsym(lib, "PoolProbeDefault"));
    ASSERT_TRUE(get && free_ && isMain && def);
    EXPECT_EQ(isMain(), 0);
    free_(); // before any choice: nothing happens
    void* first = get();
    EXPECT_NE(first, def());
    EXPECT_NE(first, static_cast<void*>(&TThreadPool::Default()));
    EXPECT_EQ(get(), first);
    free_();
    void* second = get();
    EXPECT_NE(second, def());
    free_();
    ::dlclose(lib);
}

} // namespace
} // namespace kel
