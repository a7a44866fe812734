#pragma once
// Small helpers of the drawing model tests: byte buffers, streams over them,
// and the truncation and mutation runs every stored-form reader gets.
#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace kel::test {

using Bytes = std::vector<uint8_t>;

// Little-endian byte builder.
class ByteWriter {
public:
    ByteWriter& i8(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    ByteWriter& i16(int16_t v) { return raw(&v, 2); }
    ByteWriter& i32(int32_t v) { return raw(&v, 4); }
    ByteWriter& u32(uint32_t v) { return raw(&v, 4); }
    ByteWriter& f32(float v) { return raw(&v, 4); }
    ByteWriter& f64(double v) { return raw(&v, 8); }
    ByteWriter& zeros(size_t n) {
        b_.insert(b_.end(), n, 0);
        return *this;
    }
    ByteWriter& str(const char* s, size_t n) { return raw(s, n); }
    ByteWriter& raw(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b_.insert(b_.end(), c, c + n);
        return *this;
    }
    const Bytes& bytes() const { return b_; }

private:
    Bytes b_;
};

template <class Rec> Bytes WriteToBytes(const Rec& r) {
    TMemoryStream m;
    r.WriteStm(m);
    return m.Bytes();
}

inline TMemoryStream StreamOf(const Bytes& b) {
    return TMemoryStream(b);
}

// Every prefix shorter than the whole must raise EReadError (and nothing
// else); seeded byte mutations may raise EReadError or read, never crash.
// read() builds, reads and frees one record from the stream.
inline void TruncationAndMutation(const Bytes& valid, const std::function<void(TStream&)>& read,
                                  bool everyPrefixFails = true) {
    for (size_t n = 0; n < valid.size(); ++n) {
        TMemoryStream m(valid.data(), n);
        if (everyPrefixFails)
            EXPECT_THROW(read(m), EReadError) << "prefix of " << n << " bytes";
        else
            try {
                read(m);
            } catch (const EReadError&) {
            }
    }
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        Bytes b = valid;
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int c = 0; c < changes && !b.empty(); ++c)
            b[rng() % b.size()] = static_cast<uint8_t>(rng());
        TMemoryStream m(b);
        try {
            read(m);
        } catch (const EReadError&) {
        }
    }
}

} // namespace kel::test
