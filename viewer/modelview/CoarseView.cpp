// The coarse copy's build on the thread pool and its lists.
#include "viewer/modelview/CoarseView.h"

#include "platform/sys/ThreadPool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kel {

// Shared by the window and the task that builds the copy.
struct TVMCoarseView::TState {
    std::atomic<bool> Cancel{false};
    mutable std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    std::unique_ptr<TVMCoarseData> Result;
};

TVMCoarseView::~TVMCoarseView() {
    Drop(false);
}

void TVMCoarseView::Start(const TVMDisplayData& D, std::function<void()> OnReady) {
    if (FState)
        return;
    auto st = std::make_shared<TState>();
    FState = st;
    const int64_t budget = FBudget;
    auto task = [st, &D, budget, ready = std::move(OnReady)] {
        std::unique_ptr<TVMCoarseData> got;
        try {
            got = MakeCoarseData(D, budget, nullptr, &st->Cancel);
        } catch (...) {
            got.reset(); // no memory for the copy: the full lists stay
        }
        const bool made = got && !st->Cancel;
        {
            std::lock_guard<std::mutex> g(st->Lock);
            st->Result = std::move(got);
        }
        // Before the end is signalled: the owner waits for this call too.
        if (made && ready)
            ready();
        std::lock_guard<std::mutex> g(st->Lock);
        st->Done = true;
        st->Ended.notify_all();
    };
    // A pool without workers would never run it: built here then.
    TThreadPool& pool = dwaGetThreadPool();
    if (pool.MaxWorkers() > 0)
        pool.Post(std::move(task));
    else
        task();
}

void TVMCoarseView::Wait() {
    if (!FState)
        return;
    std::unique_lock<std::mutex> g(FState->Lock);
    FState->Ended.wait(g, [&] { return FState->Done; });
}

void TVMCoarseView::Drop(bool ContextCurrent) {
    if (FState) {
        FState->Cancel = true;
        Wait();
        FState.reset();
    }
    if (ContextCurrent)
        FLists.Free();
    else
        FLists = TVMGLLists();
    FLastCoarse = false;
}

bool TVMCoarseView::Ready() const {
    return Data() != nullptr;
}

const TVMCoarseData* TVMCoarseView::Data() const {
    if (!FState)
        return nullptr;
    std::lock_guard<std::mutex> g(FState->Lock);
    return FState->Result.get();
}

bool TVMCoarseView::Upload(const TVMGLLists& Full, bool Light, bool Solid) {
    if (FLists.Valid)
        return true;
    const TVMCoarseData* d = Data();
    if (!d || !Full.Valid)
        return false;
    UploadDisplayData(d->Data, Light, Solid, FLists, &Full);
    return true;
}

const TVMGLLists& TVMCoarseView::Lists(bool Coarse, const TVMGLLists& Full, bool Light, bool Solid) {
    FLastCoarse = Coarse && Upload(Full, Light, Solid);
    return FLastCoarse ? FLists : Full;
}

} // namespace kel
