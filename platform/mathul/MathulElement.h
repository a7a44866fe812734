#pragma once
// Element evaluation for our own libraries, beside the exports.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/mathul/Mathul.h"

namespace kel::mathul {

// nubSenkeiXYD2d at one position T of an element without a piece (X, Y,
// direction into XYD, its code into CentreCode) and with the piece P (into
// OXYD, its code returned): the same values and codes as the two calls, to
// the bit, the element's set-up and, where the law allows, its evaluation at
// T shared. Writes what the two calls write (nothing for a missing element).
// nubSenkeiXYD2d for our own libraries, without its C boundary (a failure
// that throws gives kNubErrorTooLarge, as the export returns).
std::int32_t SenkeiXYD(std::int32_t Mode, const TSENKEId* E, const THEIKOUd* P, double T, double* X,
                       double* Y, double* Dir) noexcept;

std::int32_t SenkeiXYDPair(std::int32_t Mode, const TSENKEId* E, const THEIKOUd* P, double T, double* XYD,
                           double* OXYD, std::int32_t* CentreCode) noexcept;

// The fields of an element record that describe the element (its first 60
// bytes): kind, start point and direction, radii, parameter and length.
// Left unset when made: the caller fills every field.
struct TElementKey {
    std::int32_t kind;
    double x1, y1, s1, rs, para, re, len;
};

// The record of a key (zero beyond its 60 bytes).
inline TSENKEId RecordOf(const TElementKey& k) {
    TSENKEId e{};
    e.mode = k.kind;
    e.x1 = k.x1;
    e.y1 = k.y1;
    e.s1 = k.s1;
    e.rs = k.rs;
    e.para = k.para;
    e.re = k.re;
    e.len = k.len;
    return e;
}

// Where a caller's record holds the fields of an element's key: their byte
// offsets from the record's start (the kind a 32-bit integer, the others
// doubles, at any alignment).
struct TElementKeyLayout {
    std::size_t kind, x1, y1, s1, rs, para, re, len;
};

// The key of a record laid out as L, read field by field.
template <TElementKeyLayout L> TElementKey KeyOfRecord(const void* Rec) {
    const unsigned char* b = static_cast<const unsigned char*>(Rec);
    const auto d = [b](std::size_t off) {
        double v;
        std::memcpy(&v, b + off, sizeof v);
        return v;
    };
    TElementKey k;
    std::memcpy(&k.kind, b + L.kind, sizeof k.kind);
    k.x1 = d(L.x1);
    k.y1 = d(L.y1);
    k.s1 = d(L.s1);
    k.rs = d(L.rs);
    k.para = d(L.para);
    k.re = d(L.re);
    k.len = d(L.len);
    return k;
}

// The bits of the key an entry of a table was built from (unbuilt non-zero
// while it holds none), kept beside the entries so that a caller's record
// is checked against them where it lies; one cache line each.
struct alignas(64) TElementKeyBits {
    std::uint32_t kind;
    std::uint32_t unbuilt;
    std::uint64_t w[7]; // x1, y1, s1, rs, para, re, len
};

struct CurveTableEntries;

// Elements a caller keeps by number (one per alignment row, say) and
// evaluates again and again, in place of the thread's cache, which finds
// an element by a hash of its record: entry I is built the first time it
// is asked for and again whenever the key given differs (bit for bit) from
// the one it was built from, so it is never stale, and it is built as the
// cache builds it, so XYD and XYDPair give what SenkeiXYD and SenkeiXYDPair
// give for the record of the key, to the bit. One thread at a time.
class TElementTable {
public:
    // Count entries, none built, for axis mode Mode (throws when out of memory).
    TElementTable(std::int32_t Mode, int Count);
    ~TElementTable();
    TElementTable(const TElementTable&) = delete;
    TElementTable& operator=(const TElementTable&) = delete;
    int Count() const noexcept;
    // SenkeiXYD(Mode, record of K, nullptr, T, ...); an I outside the
    // table is served by the thread's cache.
    std::int32_t XYD(int I, const TElementKey& K, double T, double* X, double* Y, double* Dir) noexcept;
    // SenkeiXYDPair(Mode, record of K, P, T, ...).
    std::int32_t XYDPair(int I, const TElementKey& K, const THEIKOUd* P, double T, double* XYD, double* OXYD,
                         std::int32_t* CentreCode) noexcept;

    // The same for the key held in the caller's record Rec (laid out as L),
    // checked against entry I's key in place, without a copy of the key:
    // XYD(I, KeyOfRecord<L>(Rec), ...) and XYDPair(I, KeyOfRecord<L>(Rec), ...).
    template <TElementKeyLayout L>
    std::int32_t XYDOfRecord(int I, const void* Rec, double T, double* X, double* Y, double* Dir) noexcept {
        if (Holds<L>(I, Rec)) [[likely]]
            return BuiltXYD(I, T, X, Y, Dir);
        return XYD(I, KeyOfRecord<L>(Rec), T, X, Y, Dir);
    }
    template <TElementKeyLayout L>
    std::int32_t XYDPairOfRecord(int I, const void* Rec, const THEIKOUd* P, double T, double* XYD,
                                 double* OXYD, std::int32_t* CentreCode) noexcept {
        if (Holds<L>(I, Rec)) [[likely]]
            return BuiltXYDPair(I, P, T, XYD, OXYD, CentreCode);
        return XYDPair(I, KeyOfRecord<L>(Rec), P, T, XYD, OXYD, CentreCode);
    }

private:
    // Entry I is in the table and was built from the key in Rec, bit for
    // bit (each field read by one scalar load: the caller may just have
    // stored it).
    template <TElementKeyLayout L> bool Holds(int I, const void* Rec) const noexcept {
        if (unsigned(I) >= FCount)
            return false;
        const unsigned char* b = static_cast<const unsigned char*>(Rec);
        const TElementKeyBits& k = FBits[unsigned(I)];
        std::uint32_t kind;
        std::memcpy(&kind, b + L.kind, sizeof kind);
        std::uint64_t diff = std::uint64_t(kind ^ k.kind) | k.unbuilt;
        const std::size_t at[7] = {L.x1, L.y1, L.s1, L.rs, L.para, L.re, L.len};
        for (int i = 0; i < 7; ++i) {
            std::uint64_t v;
            std::memcpy(&v, b + at[i], sizeof v);
            diff |= v ^ k.w[i];
        }
        return diff == 0;
    }
    // Entry I, known to be built from the key asked for.
    std::int32_t BuiltXYD(int I, double T, double* X, double* Y, double* Dir) noexcept;
    std::int32_t BuiltXYDPair(int I, const THEIKOUd* P, double T, double* XYD, double* OXYD,
                              std::int32_t* CentreCode) noexcept;

    std::int32_t FMode;
    CurveTableEntries* FEntries;
    unsigned FCount;
    const TElementKeyBits* FBits;
};

} // namespace kel::mathul
