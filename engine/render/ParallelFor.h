#pragma once
// The process's default pool of worker threads and a parallel loop over an
// index range on it. The pool starts its workers on first use (at least the
// minimum count); a loop called from inside a pool task runs on the calling
// thread, so nested loops never wait for themselves.
#include <cstdint>
#include <functional>

namespace kel {

// Raises the pool's minimum worker count (it never shrinks).
void SetDefaultPoolMinWorkers(int count);
int DefaultPoolWorkerCount();
// Runs body(i) for i in [0, count), handing out runs of `run` indexes, and
// returns when all are done. The first exception a body raises is passed on
// after the others have finished.
void ParallelFor(int64_t count, int64_t run, const std::function<void(int64_t)>& body);
// The same with one call per run of indexes [start, end).
void ParallelForRuns(int64_t count, int64_t run, const std::function<void(int64_t, int64_t)>& body);
// Runs body(i) for the indexes the calling thread lists as it goes:
// produce(publish) calls publish(n) whenever indexes [0, n) are ready (n
// never falls) and returns when all are; the pool's workers run the bodies
// of ready indexes meanwhile, the caller joins them after. The first
// exception of a body is passed on once all are done.
void ParallelForProduced(const std::function<void(const std::function<void(int64_t)>&)>& produce,
                         const std::function<void(int64_t)>& body);

} // namespace kel
