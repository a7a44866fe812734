#pragma once
// Helpers the design-data units share: raw row blocks owned by packed
// records, fixed-width ANSI fields, rounding, the project-file lookup, whole
// file loading and the safe save of a built image.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/roaddata/HostProduct.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace kel::roaddata {

// A zeroed raw block of n rows (nullptr for n <= 0); std::bad_alloc on failure.
template <class T> T* AllocRows(int64_t n) {
    if (n <= 0)
        return nullptr;
    void* p = std::calloc(static_cast<size_t>(n), sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

// Resizes a raw block from oldN to newN rows keeping the leading rows and
// zeroing the added ones; a new size of 0 frees it.
template <class T> T* ResizeRows(T* p, int64_t oldN, int64_t newN) {
    if (newN <= 0) {
        std::free(p);
        return nullptr;
    }
    void* q = std::realloc(p, static_cast<size_t>(newN) * sizeof(T));
    if (!q)
        throw std::bad_alloc();
    if (oldN < 0)
        oldN = 0;
    if (newN > oldN)
        std::memset(static_cast<char*>(q) + oldN * sizeof(T), 0,
                    static_cast<size_t>(newN - oldN) * sizeof(T));
    return static_cast<T*>(q);
}

// Copy of n rows in a fresh block.
template <class T> T* CopyRows(const T* p, int64_t n) {
    T* q = AllocRows<T>(n);
    if (q && p)
        std::memcpy(static_cast<void*>(q), p, static_cast<size_t>(n) * sizeof(T));
    return q;
}

// Reads n rows of T in one piece after checking them against the bytes left.
template <class T> T* ReadRows(TStream& S, int32_t n) {
    if (n < 0)
        throw EReadError("負の件数");
    if (static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)) > BytesLeft(S))
        throw EReadError("ストリームの読み込みエラー");
    T* p = AllocRows<T>(n);
    try {
        if (n > 0)
            S.ReadBuffer(p, static_cast<int64_t>(n) * sizeof(T));
    } catch (...) {
        std::free(p);
        throw;
    }
    return p;
}

// The text of a fixed ANSI field up to its first zero byte, in UTF-8.
std::string FieldText(const char* field, size_t width);
// Clears the field and stores the text in the code page, at most width - 1 bytes.
void SetFieldText(char* field, size_t width, std::string_view utf8);

// Value rounded half away from zero at n decimals, working on the magnitude;
// magnitudes below 1e-8 stay unchanged.
double RoundHalfAway(double v, int n);

// The project-file library's entry of a data file; nullptr when the library
// is absent or does not list the file.
TDataFileCtl* ProjectEntryOf(const std::string& FileName) noexcept;

// The whole file in memory through the process's file cache; raises the file
// system's error.
void LoadWholeFile(const std::string& FileName, TMemoryStream& Stream);
// Saves the image through a temporary beside the target; false on failure.
bool SaveImage(const TMemoryStream& Image, const std::string& FileName) noexcept;

} // namespace kel::roaddata
