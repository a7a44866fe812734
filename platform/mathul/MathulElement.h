#pragma once
// Element evaluation for our own libraries, beside the exports.
#include <cstdint>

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

private:
    std::int32_t FMode;
    CurveTableEntries* FEntries;
};

} // namespace kel::mathul
