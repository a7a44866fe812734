// A small shared library holding its own copy of the module pool state, so
// that the tests can watch the choice a library makes.
#include "platform/sys/ThreadPool.h"

extern "C" {
__attribute__((visibility("default"))) void* PoolProbeGet() {
    return &kel::dwaGetThreadPool();
}
__attribute__((visibility("default"))) void PoolProbeFree() {
    kel::dwaFreeThreadPool();
}
__attribute__((visibility("default"))) int PoolProbeIsMain() {
    return kel::ModuleIsMainProgram() ? 1 : 0;
}
__attribute__((visibility("default"))) void* PoolProbeDefault() {
    return &kel::TThreadPool::Default();
}
}
