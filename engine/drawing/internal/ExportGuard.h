#pragma once
// The exports' catch-all: fn's result, or failure when it throws.
namespace kel {

template <class Fn> auto ExportGuard(Fn fn, decltype(fn()) failure) noexcept -> decltype(fn()) {
    try {
        return fn();
    } catch (...) {
        return failure;
    }
}

} // namespace kel
