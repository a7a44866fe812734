#pragma once
// Puts state back at the end of a scope, however the scope is left (a
// return, an exception): `TScopedSetter` gives a variable or a field back the
// value it had; `TScopeRestore` runs the call that puts back a state kept
// behind a setter (a device's colour mode, a module's switch) or frees what
// the scope got from a C-style allocator (a drawing, a polyline's points).
#include <type_traits>
#include <utility>

namespace kel {

template <class T> class TScopedSetter {
public:
    // Keeps the value; the scope may change the target freely.
    explicit TScopedSetter(T& target) : FTarget(target), FOld(target) {}
    // Keeps the value and sets `value` for the scope.
    TScopedSetter(T& target, std::type_identity_t<T> value) : FTarget(target), FOld(std::move(target)) {
        FTarget = std::move(value);
    }
    ~TScopedSetter() { FTarget = std::move(FOld); }
    TScopedSetter(const TScopedSetter&) = delete;
    TScopedSetter& operator=(const TScopedSetter&) = delete;

    const T& Old() const noexcept { return FOld; }

private:
    T& FTarget;
    T FOld;
};

template <class F> class TScopeRestore {
public:
    explicit TScopeRestore(F restore) : FRestore(std::move(restore)) {}
    ~TScopeRestore() { FRestore(); }
    TScopeRestore(const TScopeRestore&) = delete;
    TScopeRestore& operator=(const TScopeRestore&) = delete;

private:
    F FRestore;
};

} // namespace kel
