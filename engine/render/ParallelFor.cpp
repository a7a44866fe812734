/*
 * Runs loops over index ranges on a shared pool of worker threads, with the calling thread taking
 * part. Threads claim indices from an atomic counter, so each index is taken once. The caller
 * returns only after the helpers it posted have counted themselves out; they refer to the caller's
 * body, and this wait keeps that reference valid. In a parallel loop the first exception from a
 * body is kept and rethrown at the end.
 */
#include "engine/render/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kel {

namespace {

// Set for a worker's whole life. Workers that waited for helpers queued behind them could leave no
// thread to run those, so a loop started on a worker stays inline. The calling thread is not
// marked, even while it runs bodies.
thread_local bool tInPoolTask = false;

class TPool {
public:
    // Workers empty the queue before they leave. FStop is set under the lock so that no worker can
    // test it, miss the change and then sleep through the wake.
    ~TPool() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        for (auto& t : FThreads)
            t.join();
    }
    void EnsureWorkers(int count) {
        std::lock_guard<std::mutex> lock(FMutex);
        while (int(FThreads.size()) < count)
            FThreads.emplace_back([this] { Work(); });
    }
    int Count() {
        std::lock_guard<std::mutex> lock(FMutex);
        return int(FThreads.size());
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FJobs.push_back(std::move(job));
        }
        FWake.notify_one();
    }

private:
    void Work() {
        tInPoolTask = true;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
                if (FStop && FJobs.empty())
                    return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            // Runs outside the lock, so other workers can fetch jobs meanwhile.
            job();
        }
    }
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    bool FStop = false;
};

TPool& Pool() {
    static TPool pool;
    return pool;
}

std::atomic<int> gMinWorkers{2};

// Posts count helpers that each run drain and then count themselves out of
// the loop state's Pending, waking the caller with the last.
template <class TState, class TDrain>
void PostHelpers(TPool& pool, int count, const std::shared_ptr<TState>& state, const TDrain& drain) {
    // Set before the first post, or an early helper would count down from the wrong number. Each
    // job shares ownership of the state, so its mutex outlives a caller that returns once Pending
    // is 0.
    state->Pending = count;
    for (int k = 0; k < count; ++k)
        pool.Post([state, drain] {
            drain();
            std::lock_guard<std::mutex> lock(state->Mutex);
            if (--state->Pending == 0)
                state->Finished.notify_all();
        });
}

} // namespace

// Raises the minimum and never lowers it: a failed exchange reloads cur, so 4 and 8 arriving
// together end at 8. The threads themselves start with the next parallel loop.
void SetDefaultPoolMinWorkers(int count) {
    int cur = gMinWorkers.load();
    while (count > cur && !gMinWorkers.compare_exchange_weak(cur, count)) {
    }
}

int DefaultPoolWorkerCount() {
    return Pool().Count();
}

void ParallelFor(int64_t count, int64_t run, const std::function<void(int64_t)>& body) {
    ParallelForRuns(count, run, [&body](int64_t start, int64_t end) {
        for (int64_t i = start; i < end; ++i)
            body(i);
    });
}

void ParallelForRuns(int64_t count, int64_t run, const std::function<void(int64_t, int64_t)>& body) {
    if (count <= 0)
        return;
    run = std::max<int64_t>(1, run);
    // Rounds up: count 10 with run 4 makes 3 runs, starting at 0, 4 and 8, the last one 2 long.
    const int64_t runs = (count + run - 1) / run;
    // Here body gets the whole range in one call, so it must not rely on a range being at most run
    // long.
    if (tInPoolTask || runs == 1) {
        body(0, count);
        return;
    }
    TPool& pool = Pool();
    pool.EnsureWorkers(gMinWorkers.load());
    struct TState {
        std::atomic<int64_t> Next{0};
        std::mutex Mutex;
        std::condition_variable Finished;
        int Pending = 0;
        std::exception_ptr Error;
    };
    auto state = std::make_shared<TState>();
    const auto drain = [state, count, run, &body] {
        for (;;) {
            const int64_t start = state->Next.fetch_add(run);
            if (start >= count)
                return;
            const int64_t end = std::min(count, start + run);
            // A throwing run does not stop the loop: the remaining runs are still taken, and later
            // errors are dropped.
            try {
                body(start, end);
            } catch (...) {
                std::lock_guard<std::mutex> lock(state->Mutex);
                if (!state->Error)
                    state->Error = std::current_exception();
            }
        }
    };
    // The caller drains as well, so one helper fewer than there are runs is enough.
    PostHelpers(pool, int(std::min<int64_t>(runs - 1, pool.Count())), state, drain);
    drain();
    std::unique_lock<std::mutex> lock(state->Mutex);
    state->Finished.wait(lock, [&] { return state->Pending == 0; });
    if (state->Error)
        std::rethrow_exception(state->Error);
}

// produce runs on the calling thread and publishes the total of ready indices, not an increment; a
// total no higher than the last is ignored. Ready is read and stored in separate steps, so totals
// must be published by one thread at a time.
void ParallelForProduced(const std::function<void(const std::function<void(int64_t)>&)>& produce,
                         const std::function<void(int64_t)>& body) {
    // Inline, the bodies start only after produce has returned.
    if (tInPoolTask) {
        int64_t ready = 0;
        produce([&](int64_t n) { ready = std::max(ready, n); });
        for (int64_t i = 0; i < ready; ++i)
            body(i);
        return;
    }
    TPool& pool = Pool();
    pool.EnsureWorkers(gMinWorkers.load());
    struct TState {
        std::atomic<int64_t> Next{0}, Ready{0};
        std::atomic<bool> Done{false};
        // Helpers asleep on Wake: a publish wakes one per new index while
        // any sleep, and takes no lock when none does.
        std::atomic<int> Sleepers{0};
        std::mutex Mutex;
        std::condition_variable Wake, Finished;
        int Pending = 0;
        std::exception_ptr Error;
    };
    auto state = std::make_shared<TState>();
    // An index is taken only once it is ready, so any woken helper can
    // take any ready index.
    const auto drain = [state, &body] {
        for (;;) {
            int64_t i = state->Next.load();
            for (int spins = 0;;) {
                if (i < state->Ready.load()) {
                    // A failed exchange, whether another thread took i or it failed spuriously,
                    // reloads i, and the test starts over.
                    if (state->Next.compare_exchange_weak(i, i + 1))
                        break;
                    continue;
                }
                if (state->Done.load()) {
                    // Done is stored after the last total, so this second look at Ready catches
                    // indices published between the two tests.
                    if (i < state->Ready.load())
                        continue;
                    return; // all are listed and taken
                }
                if (++spins < 64) {
                    std::this_thread::yield();
                    i = state->Next.load();
                    continue;
                }
                std::unique_lock<std::mutex> lock(state->Mutex);
                state->Sleepers.fetch_add(1);
                state->Wake.wait(
                    lock, [&] { return state->Next.load() < state->Ready.load() || state->Done.load(); });
                state->Sleepers.fetch_sub(1);
                spins = 0;
                i = state->Next.load();
            }
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(state->Mutex);
                if (!state->Error)
                    state->Error = std::current_exception();
            }
        }
    };
    PostHelpers(pool, pool.Count(), state, drain);
    const auto finish = [&] {
        // The empty lock after this store waits out a helper that has tested but not yet gone to
        // sleep, which would otherwise miss the wake.
        state->Done.store(true);
        { std::lock_guard<std::mutex> lock(state->Mutex); }
        state->Wake.notify_all();
    };
    const auto join = [&] {
        std::unique_lock<std::mutex> lock(state->Mutex);
        state->Finished.wait(lock, [&] { return state->Pending == 0; });
    };
    try {
        produce([&](int64_t n) {
            const int64_t was = state->Ready.load();
            if (n <= was)
                return;
            state->Ready.store(n);
            // A helper about to sleep either sees the new count in its
            // wait's test or is counted here (both are sequentially
            // consistent); the lock orders the wake after its wait began.
            const int sleepers = state->Sleepers.load();
            if (sleepers == 0)
                return;
            { std::lock_guard<std::mutex> lock(state->Mutex); }
            // With 3 new indices and 8 sleepers three wakes are sent; with 2 sleepers all are
            // woken.
            if (n - was >= sleepers)
                state->Wake.notify_all();
            else
                for (int64_t k = was; k < n; ++k)
                    state->Wake.notify_one();
        });
    } catch (...) {
        // The helpers still finish the published indices and must be done before the exception
        // leaves, as they refer to body. produce's exception takes precedence over one from a
        // body.
        finish();
        join();
        throw;
    }
    finish();
    drain();
    join();
    if (state->Error)
        std::rethrow_exception(state->Error);
}

} // namespace kel
