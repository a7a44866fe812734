#include "platform/sys/ThreadPool.h"

#include <link.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace kel {

namespace {
thread_local TThreadPool* tCurrentPool = nullptr;

// How long a thread out of work looks for more before it sleeps (a pool
// thread) or waits on a wake-up (a loop's caller): a loop that follows
// soon, or helpers on their last items, then cost no sleep and no wake-up.
constexpr std::chrono::microseconds kSpinBeforeSleep{50};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until AReady() or kSpinBeforeSleep has passed; AReady()'s last value.
template <class F> bool SpinFor(F AReady) {
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    for (int i = 0;; ++i) {
        if (AReady())
            return true;
        // The clock is read only now and then; on a busy machine the
        // processor is given up between looks.
        if ((i & 63) == 63) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::yield();
        }
        CpuRelax();
    }
}
} // namespace

TThreadPool::TThreadPool(int AMaxWorkers) : FMax(std::max(0, AMaxWorkers)) {}

TThreadPool::~TThreadPool() {
    {
        std::lock_guard<std::mutex> g(FLock);
        FStop = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads)
        if (t.joinable())
            t.join();
}

TThreadPool& TThreadPool::Default() {
    static TThreadPool pool;
    return pool;
}

int UsableProcessorCount() {
    // The processors the process may run on (a CPU set or taskset limits
    // them); the machine's count when the mask cannot be read.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}

int TThreadPool::DefaultWorkerCount() {
    // One thread a usable processor, the caller's among them: more only
    // take turns on the same processors.
    const int n = UsableProcessorCount();
    return n > 1 ? n - 1 : 1;
}

int TThreadPool::MinWorkers() const {
    std::lock_guard<std::mutex> g(FLock);
    return FMin;
}
int TThreadPool::MaxWorkers() const {
    std::lock_guard<std::mutex> g(FLock);
    return FMax;
}
int TThreadPool::ThreadCount() const {
    std::lock_guard<std::mutex> g(FLock);
    return FLive;
}

bool TThreadPool::SetMinWorkers(int AValue) {
    std::lock_guard<std::mutex> g(FLock);
    if (AValue < 0 || AValue >= FMax)
        return false;
    FMin = AValue;
    return true;
}

void TThreadPool::SetMaxWorkersDirect(int AValue) {
    {
        std::lock_guard<std::mutex> g(FLock);
        FMax = std::max(0, AValue);
    }
    FWake.notify_all();
}

void TThreadPool::Post(std::function<void()> ATask) {
    bool run_inline = false;
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FMax == 0) {
            run_inline = true;
        } else {
            FQueue.push_back(std::move(ATask));
            FQueued.store(static_cast<int>(FQueue.size()), std::memory_order_release);
            if (FIdle < static_cast<int>(FQueue.size()) && FLive < FMax) {
                ++FLive;
                FThreads.emplace_back([this] { WorkerMain(); });
            }
        }
    }
    if (run_inline) {
        ATask();
        return;
    }
    FWake.notify_one();
}

void TThreadPool::PostCopies(int ACount, const std::function<void()>& ATask) {
    if (ACount <= 0)
        return;
    bool run_inline = false;
    int idle = 0;
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FMax == 0) {
            run_inline = true;
        } else {
            // One shared copy: queueing a run copies a pointer only.
            auto task = std::make_shared<std::function<void()>>(ATask);
            for (int i = 0; i < ACount; ++i) {
                FQueue.emplace_back([task] { (*task)(); });
                if (FIdle < static_cast<int>(FQueue.size()) && FLive < FMax) {
                    ++FLive;
                    FThreads.emplace_back([this] { WorkerMain(); });
                }
            }
            FQueued.store(static_cast<int>(FQueue.size()), std::memory_order_release);
            idle = FIdle;
        }
    }
    if (run_inline) {
        for (int i = 0; i < ACount; ++i)
            ATask();
        return;
    }
    // Every idle thread has a run to take: one call wakes them all.
    if (ACount >= idle)
        FWake.notify_all();
    else
        for (int i = 0; i < ACount; ++i)
            FWake.notify_one();
}

void TThreadPool::WorkerMain() {
    tCurrentPool = this;
    std::unique_lock<std::mutex> g(FLock);
    for (;;) {
        if (!FStop && FQueue.empty() && FLive <= FMax) {
            // Counted idle while it looks, so that work posted meanwhile
            // starts no thread of its own.
            ++FIdle;
            g.unlock();
            SpinFor([this] { return FQueued.load(std::memory_order_acquire) > 0; });
            g.lock();
            --FIdle;
        }
        while (!FStop && FQueue.empty() && FLive <= FMax) {
            ++FIdle;
            FWake.wait(g);
            --FIdle;
        }
        if (FStop || (FQueue.empty() && FLive > FMax))
            break;
        if (FQueue.empty())
            continue;
        auto task = std::move(FQueue.front());
        FQueue.pop_front();
        FQueued.store(static_cast<int>(FQueue.size()), std::memory_order_release);
        g.unlock();
        task();
        g.lock();
        if (FLive > FMax)
            break;
    }
    --FLive;
}

TThreadPool& CurrentThreadPool() {
    return tCurrentPool ? *tCurrentPool : dwaGetThreadPool();
}

void ParallelFor(int64_t ACount, int64_t AStride, TThreadPool* APool,
                 const std::function<void(int64_t)>& ABody) {
    if (ACount <= 0)
        return;
    TThreadPool& pool = APool ? *APool : CurrentThreadPool();
    const int64_t stride = std::max<int64_t>(1, AStride);
    const int64_t chunks = (ACount + stride - 1) / stride;

    // The counters on lines of their own: every chunk taken writes Next,
    // every chunk ended Done.
    struct TLoop {
        alignas(64) std::atomic<int64_t> Next{0};
        alignas(64) std::atomic<int64_t> Done{0};
        std::atomic<bool> Failed{false};
        std::mutex Lock;
        std::condition_variable Finished;
        std::exception_ptr Error;
    };
    auto loop = std::make_shared<TLoop>();
    // Takes chunks until none is left; the caller and the helpers share it.
    auto work = [loop, chunks, stride, ACount, &ABody](TThreadPool* p) {
        TThreadPool* saved = tCurrentPool;
        tCurrentPool = p;
        int64_t c;
        while ((c = loop->Next.fetch_add(1)) < chunks) {
            if (!loop->Failed.load()) {
                try {
                    const int64_t e = std::min(ACount, (c + 1) * stride);
                    for (int64_t i = c * stride; i < e; ++i)
                        ABody(i);
                } catch (...) {
                    std::lock_guard<std::mutex> g(loop->Lock);
                    if (!loop->Error)
                        loop->Error = std::current_exception();
                    loop->Failed = true;
                }
            }
            if (loop->Done.fetch_add(1) + 1 == chunks) {
                std::lock_guard<std::mutex> g(loop->Lock);
                loop->Finished.notify_all();
            }
        }
        tCurrentPool = saved;
    };
    const int64_t helpers = std::min<int64_t>(chunks - 1, pool.MaxWorkers());
    // A helper that starts after the loop ended finds no chunk and returns
    // at once; it never touches ABody then.
    pool.PostCopies(static_cast<int>(helpers), [work, p = &pool] { work(p); });
    work(&pool);
    // The helpers are on their last chunks: a short look spares the caller
    // the sleep and the wake-up in most loops.
    SpinFor([&] { return loop->Done.load() >= chunks; });
    std::unique_lock<std::mutex> g(loop->Lock);
    loop->Finished.wait(g, [&] { return loop->Done.load() >= chunks; });
    if (loop->Error)
        std::rethrow_exception(loop->Error);
}

// ---------------------------------------------------------------------------

namespace {

struct TModulePool {
    TThreadPool* Pool = nullptr;
    bool Chosen = false;
    bool Owned = false;
};
TModulePool gModulePool;

struct TFindModule {
    uintptr_t Addr;
    int Index = 0;
    int Found = -1;
};

int FindModuleCallback(dl_phdr_info* info, size_t, void* data) {
    auto* f = static_cast<TFindModule*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
        if (f->Addr >= lo && f->Addr < lo + ph.p_memsz) {
            f->Found = f->Index;
            return 1;
        }
    }
    ++f->Index;
    return 0;
}

} // namespace

bool ModuleIsMainProgram() {
    // The main program is the first object the dynamic loader lists.
    TFindModule f{reinterpret_cast<uintptr_t>(&gModulePool)};
    dl_iterate_phdr(FindModuleCallback, &f);
    return f.Found == 0;
}

TThreadPool& dwaGetThreadPool() {
    if (!gModulePool.Chosen) {
        if (ModuleIsMainProgram()) {
            gModulePool.Pool = &TThreadPool::Default();
            gModulePool.Owned = false;
        } else {
            gModulePool.Pool = new TThreadPool();
            gModulePool.Owned = true;
        }
        gModulePool.Chosen = true;
    }
    return *gModulePool.Pool;
}

void dwaFreeThreadPool() {
    if (!gModulePool.Chosen)
        return;
    TThreadPool* p = gModulePool.Pool;
    gModulePool.Pool = nullptr;
    if (gModulePool.Owned)
        delete p;
    gModulePool.Owned = false;
    gModulePool.Chosen = false;
}

namespace {

bool ReadInt(const std::string& path, int& v) {
    std::ifstream f(path);
    return static_cast<bool>(f >> v);
}

// Parses a CPU list such as "0-3,8,10-11".
bool ParseCpuList(const std::string& text, std::vector<int>& out) {
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
        if (part.empty() || part == "\n")
            continue;
        int a = 0, b = 0;
        const auto dash = part.find('-');
        try {
            if (dash == std::string::npos) {
                a = b = std::stoi(part);
            } else {
                a = std::stoi(part.substr(0, dash));
                b = std::stoi(part.substr(dash + 1));
            }
        } catch (...) {
            return false;
        }
        if (a < 0 || b < a || b - a > 65536)
            return false;
        for (int i = a; i <= b; ++i)
            out.push_back(i);
    }
    return !out.empty();
}

} // namespace

bool GetCpuCoreCounts(int& ACores, int& ALogical) {
    return GetCpuCoreCounts(ACores, ALogical, "/sys/devices/system/cpu");
}

bool GetCpuCoreCounts(int& ACores, int& ALogical, const std::string& ASysRoot) {
    ACores = 0;
    ALogical = 0;
    std::ifstream online(ASysRoot + "/online");
    std::string text;
    if (!std::getline(online, text))
        return false;
    std::vector<int> cpus;
    if (!ParseCpuList(text, cpus))
        return false;
    // Threads per core, keyed by (package, core).
    std::set<std::pair<int, int>> cores;
    std::vector<std::pair<int, int>> perCpu;
    for (int c : cpus) {
        const std::string base = ASysRoot + "/cpu" + std::to_string(c) + "/topology/";
        int pkg = 0, core = 0;
        if (!ReadInt(base + "physical_package_id", pkg) || !ReadInt(base + "core_id", core))
            return false;
        perCpu.emplace_back(pkg, core);
        cores.insert({pkg, core});
    }
    int cores_n = 0, logical = 0;
    for (const auto& k : cores) {
        const auto threads = std::count(perCpu.begin(), perCpu.end(), k);
        ++cores_n;
        logical += threads >= 2 ? 2 : 1;
    }
    ACores = cores_n;
    ALogical = logical;
    return true;
}

std::pair<int, int> SetPoolWorkerLimits(TThreadPool& APool, int AMin, int AMax) {
    const std::pair<int, int> prev{APool.MinWorkers(), APool.MaxWorkers()};
    if (AMin > 1 && AMax > 1 && AMax >= AMin) {
        APool.SetMinWorkers(AMin); // a refusal is not reported
        APool.SetMaxWorkersDirect(AMax);
    }
    return prev;
}

void dwaSizeThreadPool(bool AUseAll, TThreadPool* APool) {
    int cores = 0, logical = 0;
    if (!GetCpuCoreCounts(cores, logical))
        return;
    dwaSizeThreadPool(AUseAll, APool, cores, logical, 0);
}

void dwaSizeThreadPool(bool AUseAll, TThreadPool* APool, int ACores, int ALogical, int AProcessors) {
    if (ALogical <= 1)
        return;
    TThreadPool& pool = APool ? *APool : CurrentThreadPool();
    const int procs = AProcessors >= 1 ? AProcessors : UsableProcessorCount();
    int n = procs - 1;
    if (ALogical > ACores)
        --n;
    if (AUseAll)
        ++n;
    if (n < 2)
        n = 2;
    SetPoolWorkerLimits(pool, 2, n);
}

} // namespace kel
