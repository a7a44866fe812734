// A stand-in for the export library beside the test program: its removal
// of unused tables records what it was given.
#include <cstdint>

namespace {
void* gLastDrawing = nullptr;
int32_t gLastKinds = -1;
int32_t gCalls = 0;
} // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t dovClearUnusedTable(void* drawing, int32_t kinds) {
    gLastDrawing = drawing;
    gLastKinds = kinds;
    ++gCalls;
    return kinds & 5;
}
__attribute__((visibility("default"))) int32_t fakeLastKinds() {
    return gLastKinds;
}
__attribute__((visibility("default"))) void* fakeLastDrawing() {
    return gLastDrawing;
}
__attribute__((visibility("default"))) int32_t fakeCalls() {
    return gCalls;
}
}
