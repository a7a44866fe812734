#pragma once
// Kept elements of the plane-geometry library: the thread's element cache
// and the callers' element tables (TElementTable) hold entries of one kind,
// built by one function, so that a point is the same to the bit whichever
// of them served it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/mathul/internal/Curve.h"

namespace kel::mathul {

// Only the record's first 60 bytes describe the element (kind, start point
// and direction, radii, parameter, length).
constexpr std::size_t kKeyBytes = 60;
static_assert(offsetof(TSENKEId, x2) == kKeyBytes);

// The 60 bytes read field by field (the kind, then seven doubles at offsets
// 4 .. 52), so that each load matches the caller's store of that field.
struct CurveKey {
    std::uint32_t kind = 0;
    std::uint64_t w[7] = {};
    std::int32_t mode = 0;
    void Load(std::int32_t m, const TSENKEId* e) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(e);
        std::memcpy(&kind, b, sizeof kind);
        for (int i = 0; i < 7; ++i)
            std::memcpy(&w[i], b + sizeof kind + 8 * i, 8);
        mode = m;
    }
    // Byte-for-byte equality with the record's 60 bytes and the mode, read
    // in place, field by field: the caller has often just written the
    // record, and a load spanning two of its stores (as a vector compare
    // would make) waits for both to reach the cache.
    bool Same(std::int32_t m, const TSENKEId* e) const {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(e);
        std::uint32_t k;
        std::memcpy(&k, b, sizeof k);
        std::uint64_t diff = std::uint64_t(k ^ kind) | std::uint64_t(std::uint32_t(m ^ mode));
        for (int i = 0; i < 7; ++i) {
            std::uint64_t v;
            std::memcpy(&v, b + sizeof k + 8 * i, 8);
            asm("" : "+r"(v)); // one scalar load per field
            diff |= v ^ w[i];
        }
        return diff == 0;
    }
    // The same for the fields of a key, each read by one scalar load (the
    // caller has just stored them one by one).
    bool Same(std::int32_t m, const TElementKey& k) const {
        std::uint64_t diff =
            std::uint64_t(std::uint32_t(k.kind) ^ kind) | std::uint64_t(std::uint32_t(m ^ mode));
        const double* f[7] = {&k.x1, &k.y1, &k.s1, &k.rs, &k.para, &k.re, &k.len};
        for (int i = 0; i < 7; ++i) {
            std::uint64_t v;
            std::memcpy(&v, f[i], 8);
            asm("" : "+r"(v)); // one scalar load per field
            diff |= v ^ w[i];
        }
        return diff == 0;
    }
    void Load(std::int32_t m, const TElementKey& k) {
        kind = std::uint32_t(k.kind);
        const double f[7] = {k.x1, k.y1, k.s1, k.rs, k.para, k.re, k.len};
        std::memcpy(w, f, sizeof f);
        mode = m;
    }
    // Byte-for-byte equality of the 60 bytes and the mode, without a call.
    bool operator==(const CurveKey& o) const {
        std::uint64_t diff = std::uint64_t(kind ^ o.kind) | std::uint64_t(std::uint32_t(mode ^ o.mode));
        for (int i = 0; i < 7; ++i)
            diff |= w[i] ^ o.w[i];
        return diff == 0;
    }
    // The fields mixed side by side (independent products, not a chain of
    // eight): the slot is asked for on every call that misses the last
    // element.
    unsigned Slot(unsigned bits) const {
        constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full,
                                k3 = 0x165667B19E3779F9ull, k4 = 0xD6E8FEB86659FD93ull;
        const std::uint64_t a = (std::uint64_t(kind) << 32 | std::uint32_t(mode)) ^ w[0];
        std::uint64_t h = (a * k1) ^ ((w[1] ^ w[2]) * k2) ^ ((w[3] ^ w[4]) * k3) ^ ((w[5] ^ w[6]) * k4);
        h = (h ^ (h >> 29)) * k1;
        return unsigned(h >> (64 - bits));
    }
};
static_assert(sizeof(std::uint32_t) + 7 * sizeof(double) == kKeyBytes);

struct CurveCacheEntry {
    bool valid = false;
    bool recent = false; // the one of its pair found or built last
    CurveKey key{};
    std::int32_t rc = 0;
    Curve c;
    std::unique_ptr<LawSeries> series; // of c's law, where it has one
};

// Builds an entry for the record e of the key (with the law's series where
// it has one).
void BuildEntry(CurveCacheEntry& s, std::int32_t mode, const TSENKEId* e, const CurveKey& key);

// The entry's curve with the offset piece p set, and its code with that
// piece.
inline const Curve* WithPiece(CurveCacheEntry& s, const THEIKOUd* p, std::int32_t& rc) {
    Curve& c = s.c;
    c.pc = Piece::Read(p);
    rc = PieceCode(s.rc, c.pc);
    return &c;
}

struct CurveCache;

// The calling thread's element cache and the entry it found or built last,
// tried first by every evaluation (both null before the thread's first;
// last is always the cache's own last entry), in one per-thread record so
// that an evaluation reaches both through one address.
struct CurveCacheHead {
    CurveCache* cache;
    CurveCacheEntry* last;
};
extern __thread CurveCacheHead tCurveHead;

// CachedCurve once the cache's last entry was found not to hold e: the
// element is looked for among the others.
const Curve* CachedCurveBesideLast(CurveCache& cache, std::int32_t mode, const TSENKEId* e, const THEIKOUd* p,
                                   std::int32_t& rc);

// CachedCurve, the last element's check made in the caller.
inline const Curve* LastOrCachedCurve(std::int32_t mode, const TSENKEId* e, const THEIKOUd* p,
                                      std::int32_t& rc) {
    CurveCacheHead& head = tCurveHead;
    CurveCacheEntry* hit = head.last;
    if (!hit) [[unlikely]]
        return CachedCurve(mode, e, p, rc);
    if (hit->valid && hit->key.Same(mode, e)) [[likely]]
        return WithPiece(*hit, p, rc);
    return CachedCurveBesideLast(*head.cache, mode, e, p, rc);
}

// The entries of a caller's table: one per number, each built when first
// asked for and again whenever its record changes.
struct CurveTableEntries {
    std::int32_t mode = 1;
    unsigned count = 0; // entries.size()
    std::vector<CurveCacheEntry> entries;
    // The key of each entry as it was built, for the checks a caller's
    // record gets in place (TElementTable::XYDOfRecord): marked unbuilt
    // before an entry is built, written once it is.
    std::vector<TElementKeyBits> bits;
};

// Builds entry s of the table for the key k.
void BuildTableEntry(CurveTableEntries& t, CurveCacheEntry& s, const TElementKey& k);

// Entry i (inside the table) for the record of k with the piece p set,
// built anew when k differs (bit for bit) from what it was built from; its
// code into rc.
inline const Curve* TableCurve(CurveTableEntries& t, int i, const TElementKey& k, const THEIKOUd* p,
                               std::int32_t& rc) {
    CurveCacheEntry& s = t.entries[std::size_t(i)];
    if (!s.valid || !s.key.Same(t.mode, k)) [[unlikely]]
        BuildTableEntry(t, s, k);
    return WithPiece(s, p, rc);
}

} // namespace kel::mathul
