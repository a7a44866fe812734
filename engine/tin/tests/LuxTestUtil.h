#pragma once
// Shared pieces of the mesh-file tests: a private settings folder, chunk
// images built by hand, small surfaces.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"

namespace kel::luxtest {

// A settings folder of the test process's own, so that no user file counts.
inline std::string TestDir() {
    static const std::string dir = [] {
        std::string d =
            std::filesystem::temp_directory_path().string() + "/kel_lux_test_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        ::setenv("KEL_CONFIG_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
}

using Bytes = std::vector<uint8_t>;

inline Bytes MemBytes(TMemoryStream& m) {
    return m.Bytes();
}

inline void Put(Bytes& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
template <class T> void PutV(Bytes& b, T v) {
    Put(b, &v, sizeof v);
}

inline Bytes Magic() {
    return Bytes(kLuxMagic, kLuxMagic + 16);
}
inline void Chunk(Bytes& b, uint8_t type, const Bytes& payload) {
    PutV<uint8_t>(b, type);
    PutV<uint32_t>(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}

// A lattice surface of n x n points with heights given by f.
template <class F> void Lattice(TDwaDelaunay& d, int n, double step, F f) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d.AddPoint(i * step, j * step, f(i * step, j * step));
    d.Mesh2(nullptr);
}

inline Bytes Save(TLuxFile& f) {
    TMemoryStream m;
    f.SaveToStream(m);
    return m.Bytes();
}

inline void Load(TLuxFile& f, const Bytes& b, TLuxExistsMap* e = nullptr) {
    TMemoryStream m(b);
    f.LoadFromStream(m, e);
}

} // namespace kel::luxtest
