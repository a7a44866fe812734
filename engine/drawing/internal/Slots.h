#pragma once
// Table slots of the packed drawing record sit at 4-byte offsets: they are
// read and written through these, never through a pointer or reference.
#include <cstdint>
#include <cstring>

namespace kel {

template <class T> T* GetSlot(T* const* table, int32_t i) noexcept {
    T* v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(table) + sizeof(T*) * static_cast<size_t>(i),
                sizeof v);
    return v;
}

template <class T> void SetSlot(T** table, int32_t i, T* v) noexcept {
    std::memcpy(reinterpret_cast<unsigned char*>(table) + sizeof(T*) * static_cast<size_t>(i), &v, sizeof v);
}

// A pointer field of a packed record, read and written by value.
template <class T> T LoadField(const T* field) noexcept {
    T v;
    std::memcpy(&v, field, sizeof v);
    return v;
}

template <class T> void StoreField(T* field, T v) noexcept {
    std::memcpy(field, &v, sizeof v);
}

} // namespace kel
