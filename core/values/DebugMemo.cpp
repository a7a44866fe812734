/*
 * Keeps one process-wide receiver under a mutex and calls a copy of it after unlocking, so a sink
 * may itself write or install another without deadlock.
 */
#include "core/values/DebugMemo.h"

#include <mutex>

namespace kel {

namespace {
std::mutex gMemoMutex;
TDebugMemoSink gMemoSink;
} // namespace

TDebugMemoSink SetDebugMemoSink(TDebugMemoSink Sink) {
    std::lock_guard<std::mutex> lock(gMemoMutex);
    std::swap(gMemoSink, Sink);
    return Sink;
}

void DebugMemoOutput(const std::string& Text) {
    TDebugMemoSink sink;
    {
        std::lock_guard<std::mutex> lock(gMemoMutex);
        sink = gMemoSink;
    }
    if (sink)
        sink(Text);
}

} // namespace kel
