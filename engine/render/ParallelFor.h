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

} // namespace kel
