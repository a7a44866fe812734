#pragma once
// A record in the drawing's own memory, value-initialised: what the test
// drawings are built from.
#include "engine/dov/DovFile.h"

#include <new>

namespace kel::dovtest {

template <class T> T* NewRecord() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

} // namespace kel::dovtest
