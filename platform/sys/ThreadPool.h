#pragma once
// Thread pools and the parallel loop over an index range. A loop body for
// index i reads shared inputs and writes only slot i of a result prepared
// beforehand, so no loop takes a lock. The calling thread takes part in
// its own loop, so loops nested inside loop bodies on the same pool cannot
// starve. Every copy of this module holds its own module pool state below:
// a program linking the modules, the engine library (which the export and
// viewer libraries stand on) and each stand-alone library.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kel {

class TThreadPool {
public:
    // At most AMaxWorkers worker threads (0 runs every loop on the caller).
    explicit TThreadPool(int AMaxWorkers = DefaultWorkerCount());
    ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    // The process's default pool of this module; never freed.
    static TThreadPool& Default();
    static int DefaultWorkerCount();

    int MinWorkers() const;
    int MaxWorkers() const;
    // Refuses (false, nothing changed) a minimum below 0 or not below the
    // maximum in force.
    bool SetMinWorkers(int AValue);
    // Sets the upper limit as it stands (equal to the minimum allowed);
    // threads above it leave when idle.
    void SetMaxWorkersDirect(int AValue);
    int ThreadCount() const;

    // Queues a task; the pool starts a thread when none is idle and the
    // limit allows.
    void Post(std::function<void()> ATask);
    // Queues ACount runs of one task (each a run of its own, on any
    // thread) as ACount calls of Post would, under one lock and with one
    // wake-up of the idle threads.
    void PostCopies(int ACount, const std::function<void()>& ATask);

private:
    void WorkerMain();
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FQueue;
    // FQueue's length as last set under FLock, read without it by threads
    // that look for work a while before they sleep.
    std::atomic<int> FQueued{0};
    std::vector<std::thread> FThreads;
    int FMin = 0;
    int FMax = 0;
    int FIdle = 0;
    int FLive = 0;
    bool FStop = false;
};

// The processors the calling process may run on (its affinity mask).
int UsableProcessorCount();

// The pool of the task the calling thread runs, else the module's pool.
TThreadPool& CurrentThreadPool();

// Runs ABody(i) for every i in [0, ACount), handing out AStride consecutive
// indices at a time (a stride below 1 counts as 1), on APool (null: the
// current pool). Returns when every index is done; the first exception of a
// body is raised on the caller once the loop has ended.
void ParallelFor(int64_t ACount, int64_t AStride, TThreadPool* APool,
                 const std::function<void(int64_t)>& ABody);

// ---------------------------------------------------------------------------
// Module pool.

// The module's pool: the default pool in the program, a pool of the module's
// own inside a shared library. Chosen on the first call.
TThreadPool& dwaGetThreadPool();
// Frees the module's own pool (never the default one) and forgets the choice.
void dwaFreeThreadPool();
// Whether the calling module is the main program (for tests).
bool ModuleIsMainProgram();

// Physical cores and logical processors from the processor topology under
// ASysRoot (normally /sys/devices/system/cpu): a core with two or more
// hardware threads counts two logical processors. False, both 0, when the
// topology cannot be read.
bool GetCpuCoreCounts(int& ACores, int& ALogical);
bool GetCpuCoreCounts(int& ACores, int& ALogical, const std::string& ASysRoot);

// Sets the worker limits of APool (null: the current pool) to 2 and the
// processor count less one (less one more with hardware threads, plus one
// with AUseAll), never below 2. Nothing changes when the topology cannot be
// read or reports one logical processor. AProcessors < 1 takes the
// machine's count.
void dwaSizeThreadPool(bool AUseAll, TThreadPool* APool);
void dwaSizeThreadPool(bool AUseAll, TThreadPool* APool, int ACores, int ALogical, int AProcessors);

// Applies both limits when AMin > 1, AMax > 1 and AMax >= AMin; returns the
// previous (minimum, maximum) in either case.
std::pair<int, int> SetPoolWorkerLimits(TThreadPool& APool, int AMin, int AMax);

} // namespace kel
