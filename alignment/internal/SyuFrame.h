#pragma once
// Read-only views of the caller's records for the library's calculations.
//
// The math library works in an exchanged frame (X and Y of every point
// swapped). Instead of converting the caller's rows in place and back, the
// views hand out converted private copies of just the rows a calculation
// reads, so the caller's record is never written and the cost of a call does
// not grow with the number of rows. Every field is read through memcpy:
// nothing binds a reference to a misaligned member of a packed record.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "alignment/internal/RowsWritten.h"
#include "core/records/SyuElement.h"
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "platform/mathul/Mathul.h"
#include "platform/mathul/MathulElement.h"

namespace kel::sorvan {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNoData = 3009;
constexpr double kSnapTol = 5e-7; // station snap at the alignment's ends
constexpr int kMathAxis = 1;      // the math library's exchanged frame

// Element i of an array at an arbitrary address.
template <class T> inline T LoadAt(const void* base, std::ptrdiff_t index) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + index * std::ptrdiff_t(sizeof(T)), sizeof(T));
    return v;
}
template <class T> inline void StoreAt(void* base, std::ptrdiff_t index, const T& v) {
    std::memcpy(static_cast<unsigned char*>(base) + index * std::ptrdiff_t(sizeof(T)), &v, sizeof(T));
}
// A whole record copied out of caller memory.
template <class T> inline T LoadRecord(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Exchanges two doubles of a packed record, given by their byte offsets.
inline void SwapDoubles(void* rec, std::size_t offA, std::size_t offB) {
    unsigned char* p = static_cast<unsigned char*>(rec);
    double a, b;
    std::memcpy(&a, p + offA, sizeof a);
    std::memcpy(&b, p + offB, sizeof b);
    std::memcpy(p + offA, &b, sizeof b);
    std::memcpy(p + offB, &a, sizeof a);
}
#define KEL_SWAP_FIELDS(rec, T, a, b) ::kel::sorvan::SwapDoubles(&(rec), offsetof(T, a), offsetof(T, b))

inline double Sgn(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// The calling thread's search state of the station lookup (SyuView): a plain
// per-thread pointer, reached through a TLS descriptor (see CMakeLists.txt).
extern __thread void* tSyuSearchState;

// The alignment record as the calculations see it.
class SyuView {
public:
    explicit SyuView(const TTeskSYU* syu) {
        if (!syu)
            return;
        present_ = true;
        std::memcpy(&nn_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, nn), sizeof nn_);
        std::memcpy(&rows_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, data),
                    sizeof rows_);
        std::memcpy(&ssta_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, ssta),
                    sizeof ssta_);
        std::memcpy(&esta_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, esta),
                    sizeof esta_);
        std::memcpy(&curve_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, curve),
                    sizeof curve_);
        if (!rows_)
            nn_ = 0;
    }
    bool Present() const { return present_; }
    bool HasData() const { return present_ && rows_ != nullptr; }
    // Row count (0 without rows).
    int Count() const { return nn_ > 0 ? nn_ : 0; }
    double Ssta() const { return ssta_; }
    double Esta() const { return esta_; }
    std::int32_t Curve() const { return curve_; }

    double StaOf(int i) const { return LoadAt<double>(RowPtr(i) + offsetof(TTeskSYU_DATA, sta), 0); }
    // Row i as stored (surveying order).
    TTeskSYU_DATA RawRow(int i) const { return LoadRecord<TTeskSYU_DATA>(RowPtr(i)); }
    // Row i with the points exchanged into the math library's frame.
    TTeskSYU_DATA Row(int i) const {
        TTeskSYU_DATA r = RawRow(i);
        KEL_SWAP_FIELDS(r, TTeskSYU_DATA, x1, y1);
        KEL_SWAP_FIELDS(r, TTeskSYU_DATA, x2, y2);
        KEL_SWAP_FIELDS(r, TTeskSYU_DATA, xm1, ym1);
        KEL_SWAP_FIELDS(r, TTeskSYU_DATA, xm2, ym2);
        return r;
    }
    // Element record of row i in the frame the row is given in.
    static TSENKEId ElementOf(const TTeskSYU_DATA& r) { return SyuRowElement(r); }
    TSENKEId Element(int i) const { return ElementOf(Row(i)); }
    // The same element read from the row field by field (no copy of the
    // whole row) into e, with the row's sta and len. Each field is stored
    // once, where its reader loads it (a copy of the record made in wider
    // pieces would wait on these stores).
    void MathElement(int i, TSENKEId& e, double& sta, double& len) const {
        const unsigned char* p = RowPtr(i);
        const auto d = [p](std::size_t off) { return LoadAt<double>(p + off, 0); };
        e = TSENKEId{};
        e.mode = LoadAt<std::int32_t>(p + offsetof(TTeskSYU_DATA, curve), 0);
        LoadKeyFields(p, e);
        e.x2 = d(offsetof(TTeskSYU_DATA, y2));
        e.y2 = d(offsetof(TTeskSYU_DATA, x2));
        e.s2 = d(offsetof(TTeskSYU_DATA, s2));
        if (e.mode == kNubKindArc) {
            e.xm = d(offsetof(TTeskSYU_DATA, ym1));
            e.ym = d(offsetof(TTeskSYU_DATA, xm1));
        }
        sta = d(offsetof(TTeskSYU_DATA, sta));
        len = e.len;
    }

    // Where a row holds the fields its element is built from, in the math
    // library's frame (the points exchanged): MathElement's first 60 bytes.
    static constexpr mathul::TElementKeyLayout kMathKeyLayout{
        offsetof(TTeskSYU_DATA, curve), offsetof(TTeskSYU_DATA, y1), offsetof(TTeskSYU_DATA, x1),
        offsetof(TTeskSYU_DATA, s1),    offsetof(TTeskSYU_DATA, sr), offsetof(TTeskSYU_DATA, para),
        offsetof(TTeskSYU_DATA, er),    offsetof(TTeskSYU_DATA, len)};
    // Row i's bytes, laid out as kMathKeyLayout says (for the element
    // tables, which check an entry against the row in place).
    const void* RowBytes(int i) const { return RowPtr(i); }
    // Row i's key read through kMathKeyLayout into k, with the row's sta.
    void MathKey(int i, mathul::TElementKey& k, double& sta) const {
        k = mathul::KeyOfRecord<kMathKeyLayout>(RowPtr(i));
        sta = StaOf(i);
    }
    double LenOf(int i) const { return LoadAt<double>(RowPtr(i) + offsetof(TTeskSYU_DATA, len), 0); }

    // The thread's table of this alignment's elements, one entry per row
    // (mathul::TElementTable: each entry checked against its row's fields
    // on every use, so a row changed in place is built again), or null:
    // the elements are then found in the math library's own cache. A
    // table is made for an alignment of up to kTableRows rows once
    // kTableStreak lookups in a row have asked for it, and kept for the
    // kTables alignments that had one last, so that alternating between
    // many alignments never makes a table per call.
    mathul::TElementTable* RowElements() const {
        const int n = Count();
        if (n > kTableRows || !RowTablesOn().load(std::memory_order_relaxed))
            return nullptr;
        RowTables& r = State().tables;
        RowTable& last = r.at[r.last];
        if (last.rows == rows_ && last.n == n) [[likely]]
            return last.table.get();
        return OtherRowElements(r, n);
    }
    // Row tables on (the default) or off (tests compare the two).
    static std::atomic<bool>& RowTablesOn() {
        static std::atomic<bool> on{true};
        return on;
    }

    // Station snap against the first and the last row.
    double SnapToRows(double sta) const {
        int n = Count();
        if (n <= 0)
            return sta;
        double first = StaOf(0);
        double last = StaOf(n - 1);
        if (std::fabs(sta - first) < kSnapTol && !(sta > first))
            sta = first;
        if (std::fabs(sta - last) < kSnapTol && !(sta < last))
            sta = last;
        return sta;
    }
    // First row j in 1 .. nn-1 whose sta is not less than the station, or -1.
    //
    // Alignments of up to kScanRows rows are read row by row. Longer ones
    // whose stations fall back somewhere (an element measured against its
    // direction, negative len) are read row by row too, since only a full
    // scan finds the first such row there. On the usual longer alignment,
    // whose stations never fall back, the rows are searched by bisection;
    // the element found last on this thread is tried first, checked against
    // the rows themselves (the station lies after its start and at or
    // before its end), which on ascending rows proves it is the first.
    // Whether the stations fall back is worked out once per alignment
    // (RowsAscend) and kept per thread.
    int FirstEndAtOrAfter(double sta) const {
        const int n = Count();
        if (n <= kScanRows || !RowsAscend())
            return Scan(sta, n);
        Hint& h = LastFound();
        if (h.rows == rows_ && h.n == n) {
            // The element found last, then the one after it (stations taken in order).
            for (int j = h.j; j <= h.j + 1 && j < n; ++j)
                if (StaOf(j) >= sta && StaOf(j - 1) < sta) {
                    h.j = j;
                    return j;
                }
        }
        const int j = n > kIndexRows ? IndexedSearch(sta, n) : Bisect(sta, n);
        if (j > 0) {
            h.rows = rows_;
            h.n = n;
            h.j = j;
        }
        return j;
    }
    // Element holding a station: i in 0 .. nn-2 whose end row's sta is not
    // less than the station, else nn-1. False outside ssta .. esta.
    bool ElementIndexAt(double sta, int& index) const {
        const int n = Count();
        if (n <= 0 || sta > esta_ || sta < ssta_ || std::isnan(sta))
            return false;
        const int e = FirstEndAtOrAfter(sta);
        index = e > 0 ? e - 1 : n - 1;
        return true;
    }

    // Station copies this thread has dropped since it began, found not to
    // match their rows (only rows changed behind the copy should do that).
    static std::uint64_t StationCopiesDropped() { return Index().dropped; }

    // True when no row's sta is less than the one before (rows 0 .. nn-1).
    // Worked out by one pass over the rows the first time an alignment is
    // met on this thread and kept for the few alignments met last, keyed by
    // the row array, the row count, the record's ssta and esta and the
    // first and last row's sta; the library's own writes of rows drop what
    // is kept (NoteRowsWritten).
    bool RowsAscend() const {
        const int n = Count();
        if (n < 2)
            return true;
        const double first = StaOf(0), last = StaOf(n - 1);
        const std::uint64_t gen = RowsWrittenCount().load(std::memory_order_relaxed);
        AscendCache& c = Ascends();
        for (AscendEntry& e : c.entries)
            if (e.rows == rows_ && e.n == n && e.gen == gen && SameBits(e.ssta, ssta_) &&
                SameBits(e.esta, esta_) && SameBits(e.first, first) && SameBits(e.last, last))
                return e.ascend;
        bool ascend = true;
        double prev = first;
        for (int i = 1; i < n && ascend; ++i) {
            const double v = StaOf(i);
            ascend = !(v < prev) && !std::isnan(v);
            prev = v;
        }
        AscendEntry& e = c.entries[c.next];
        c.next = (c.next + 1) % kAscendEntries;
        e = {rows_, n, gen, ssta_, esta_, first, last, ascend};
        return ascend;
    }

private:
    // The seven doubles of the element's key from the row at p into e (an
    // element record or a key), the points exchanged into the math frame.
    template <class T> static void LoadKeyFields(const unsigned char* p, T& e) {
        const auto d = [p](std::size_t off) { return LoadAt<double>(p + off, 0); };
        e.x1 = d(offsetof(TTeskSYU_DATA, y1));
        e.y1 = d(offsetof(TTeskSYU_DATA, x1));
        e.s1 = d(offsetof(TTeskSYU_DATA, s1));
        e.rs = d(offsetof(TTeskSYU_DATA, sr));
        e.para = d(offsetof(TTeskSYU_DATA, para));
        e.re = d(offsetof(TTeskSYU_DATA, er));
        e.len = d(offsetof(TTeskSYU_DATA, len));
    }
    static constexpr int kScanRows = 64;
    int Scan(double sta, int n) const {
        for (int j = 1; j < n; ++j)
            if (StaOf(j) >= sta)
                return j;
        return -1;
    }
    static bool SameBits(double a, double b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }
    static constexpr int kAscendEntries = 8;
    struct AscendEntry {
        const TTeskSYU_DATA* rows = nullptr;
        int n = 0;
        std::uint64_t gen = 0;
        double ssta = 0, esta = 0, first = 0, last = 0;
        bool ascend = true;
    };
    struct AscendCache {
        AscendEntry entries[kAscendEntries];
        int next = 0;
    };
    static AscendCache& Ascends() { return State().ascends; }
    struct Hint {
        const TTeskSYU_DATA* rows = nullptr;
        int n = 0;
        int j = 1; // always 1 .. n-1 of the rows it was found in
    };
    static Hint& LastFound() { return State().hint; }
    // Branch-free lower bound over rows 1 .. n-1 (n > 1), fetching the rows of
    // both possible next probes ahead.
    int Bisect(double sta, int n) const {
        int base = 1, len = n - 1;
        while (len > 1) {
            const int half = len / 2;
            __builtin_prefetch(RowPtr(base + half / 2) + offsetof(TTeskSYU_DATA, sta));
            __builtin_prefetch(RowPtr(base + half + half / 2) + offsetof(TTeskSYU_DATA, sta));
            base = StaOf(base + half) < sta ? base + half : base;
            len -= half;
        }
        base += StaOf(base) < sta ? 1 : 0;
        return base < n ? base : -1;
    }
    // Long alignments: the rows are far apart in memory (232 bytes each), so
    // a bisection over them misses the cache at every step. A compact copy
    // of the station column of the alignment searched most on this thread
    // is bisected instead, and its answer is only taken when the rows
    // themselves bracket the station, so a copy that no longer matches
    // them can never give a wrong element (it is dropped, and the rows are
    // bisected). The copy is made after kIndexStreak searches in a row on
    // one alignment, so that alternating between alignments never copies
    // on every call.
    static constexpr int kIndexRows = 256;
    static constexpr int kIndexStreak = 16;
    static constexpr int kBlock = 32;
    // Lookups in a row on one alignment (rows, row count): something made
    // for an alignment is made only once it has been asked for often.
    struct Streak {
        const TTeskSYU_DATA* rows = nullptr;
        int n = 0, count = 0;
        // Counts a lookup on rows, n; the length of the streak it extends.
        int Ask(const TTeskSYU_DATA* r, int rn) {
            if (rows == r && n == rn)
                return ++count;
            rows = r;
            n = rn;
            return count = 1;
        }
        void Reset() { count = 0; }
    };
    struct StaIndex {
        const TTeskSYU_DATA* rows = nullptr; // the alignment the copy is of
        int n = 0;
        std::vector<double> sta; // rows 0 .. n-1
        std::vector<double> top; // last station of each block of rows 1 .. n-1
        // The blocks by station: first[b] is the first block whose last
        // station falls in bucket b or a later one (buckets of equal width
        // from the first block's last station to the last one's), so the
        // block of a station in bucket b is one of first[b] .. first[b+1].
        std::vector<int> first;
        double lo = 0, scale = 0;
        Streak asked;
        std::uint64_t dropped = 0; // copies found not to match their rows
    };
    static StaIndex& Index() { return State().index; }
    static constexpr int kTableRows = 1024;
    static constexpr int kTables = 4;
    static constexpr int kTableStreak = 16;
    struct RowTable {
        const TTeskSYU_DATA* rows = nullptr;
        int n = 0;
        std::unique_ptr<mathul::TElementTable> table;
    };
    struct RowTables {
        RowTable at[kTables];
        int last = 0, next = 0;
        Streak asked;
    };
    [[gnu::noinline]] mathul::TElementTable* OtherRowElements(RowTables& r, int n) const {
        for (int k = 0; k < kTables; ++k)
            if (r.at[k].rows == rows_ && r.at[k].n == n) {
                r.last = k;
                return r.at[k].table.get();
            }
        if (r.asked.Ask(rows_, n) < kTableStreak)
            return nullptr;
        RowTable& t = r.at[r.next];
        t.rows = nullptr;
        try {
            t.table = std::make_unique<mathul::TElementTable>(kMathAxis, n);
        } catch (...) {
            t.table.reset();
            return nullptr;
        }
        t.rows = rows_;
        t.n = n;
        r.last = r.next;
        r.next = (r.next + 1) % kTables;
        r.asked.Reset();
        return t.table.get();
    }
    // What the lookup keeps per thread: made on the heap at a thread's first
    // search and freed at its end (a spare of the thread's own when there is
    // no memory for it).
    struct SearchState {
        AscendCache ascends;
        Hint hint;
        StaIndex index;
        RowTables tables;
    };
    static SearchState& State() {
        if (void* p = tSyuSearchState) [[likely]]
            return *static_cast<SearchState*>(p);
        return MakeState();
    }
    [[gnu::noinline]] static SearchState& MakeState() {
        thread_local std::unique_ptr<SearchState> owner;
        if (!owner) {
            try {
                owner = std::make_unique<SearchState>();
            } catch (...) {
                thread_local SearchState spare;
                return spare;
            }
        }
        tSyuSearchState = owner.get();
        return *owner;
    }
    int IndexedSearch(double sta, int n) const {
        StaIndex& x = Index();
        if (x.rows != rows_ || x.n != n) {
            if (x.asked.Ask(rows_, n) < kIndexStreak)
                return Bisect(sta, n);
            const int blocks = (n - 1 + kBlock - 1) / kBlock;
            try {
                x.sta.resize(std::size_t(n));
                x.top.resize(std::size_t(blocks));
                x.first.resize(std::size_t(blocks) + 1);
            } catch (...) {
                x.rows = nullptr;
                x.sta.clear();
                x.top.clear();
                x.first.clear();
                return Bisect(sta, n);
            }
            for (int i = 0; i < n; ++i)
                x.sta[std::size_t(i)] = StaOf(i);
            for (int k = 0; k < blocks; ++k)
                x.top[std::size_t(k)] = x.sta[std::size_t(std::min(1 + (k + 1) * kBlock, n) - 1)];
            // One bucket per block; without a finite span of stations, one
            // bucket holds them all.
            x.lo = x.top.front();
            const double span = x.top.back() - x.lo;
            x.scale = std::isfinite(x.lo) && std::isfinite(span) && span > 0 ? blocks / span : 0.0;
            for (int b = 0, k = 0; b <= blocks; ++b) {
                while (k < blocks && BucketOf(x, blocks, x.top[std::size_t(k)]) < b)
                    ++k;
                x.first[std::size_t(b)] = k;
            }
            x.rows = rows_;
            x.n = n;
        }
        // The first block whose last station reaches the station: among the
        // few blocks of the station's bucket (the buckets and the block ends
        // stay in the nearest caches), then the rows of that block below the
        // station, counted without branches.
        const double* top = x.top.data();
        const int blocks = int(x.top.size());
        int k = 0, len = blocks;
        if (!std::isnan(sta)) {
            const int b = BucketOf(x, blocks, sta);
            k = x.first[std::size_t(b)];
            len = x.first[std::size_t(b) + 1] - k; // the block is one of k .. k+len
        }
        while (len > 1) {
            const int half = len / 2;
            k = top[k + half - 1] < sta ? k + half : k;
            len -= half;
        }
        if (len > 0)
            k += top[k] < sta ? 1 : 0;
        int base = n;
        if (k < blocks) {
            const int first = 1 + k * kBlock, last = std::min(first + kBlock, n);
            base = first + CountBelow(x.sta.data() + first, last - first, sta);
        }
        if (base < n)
            PrefetchElementRows(base);
        const bool brackets =
            base < n ? (StaOf(base) >= sta && (base == 1 || StaOf(base - 1) < sta)) : !(StaOf(n - 1) >= sta);
        if (brackets)
            return base < n ? base : -1;
        x.rows = nullptr; // the rows have changed since the copy was made
        x.asked.Reset();
        ++x.dropped;
        return Bisect(sta, n);
    }
    // The bucket of a station (not NaN): never less for a greater one.
    static int BucketOf(const StaIndex& x, int buckets, double v) {
        if (!(v > x.lo))
            return 0;
        const double t = (v - x.lo) * x.scale;
        return t < buckets ? int(t) : buckets - 1;
    }
    // Fetches, all at once, the lines that the check below and the element
    // evaluation then read: the station of row j and the fields of row j-1
    // from its station to the centre of its start radius. Rows lie far
    // apart in memory; left to the reads themselves, each line would be
    // asked for only once the one before had come.
    void PrefetchElementRows(int j) const {
        const unsigned char* e = RowPtr(j - 1);
        constexpr std::size_t from = offsetof(TTeskSYU_DATA, sta);
        constexpr std::size_t to = offsetof(TTeskSYU_DATA, ym1) + sizeof(double);
        for (std::size_t off = from; off < to; off += 64)
            __builtin_prefetch(e + off);
        __builtin_prefetch(e + to - 1);
        __builtin_prefetch(RowPtr(j) + offsetof(TTeskSYU_DATA, sta));
    }
    // How many of the n stations at a lie below sta: two at a time where
    // the processor compares pairs (the scalar loop kept the station in
    // memory and waited on each count).
    static int CountBelow(const double* a, int n, double sta) noexcept {
        int i = 0;
        std::int64_t below = 0;
#if defined(__SSE2__)
        const __m128d s = _mm_set1_pd(sta);
        __m128i acc = _mm_setzero_si128();
        for (; i + 2 <= n; i += 2)
            acc = _mm_sub_epi64(acc, _mm_castpd_si128(_mm_cmplt_pd(_mm_loadu_pd(a + i), s)));
        below = _mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc));
#endif
        for (; i < n; ++i)
            below += a[i] < sta ? 1 : 0;
        return int(below);
    }
    const unsigned char* RowPtr(int i) const {
        return reinterpret_cast<const unsigned char*>(rows_) + std::ptrdiff_t(i) * sizeof(TTeskSYU_DATA);
    }
    bool present_ = false;
    std::int32_t nn_ = 0;
    const TTeskSYU_DATA* rows_ = nullptr;
    double ssta_ = 0, esta_ = 0;
    std::int32_t curve_ = 0;
};

struct HeiItem {
    std::int32_t mode;
    double lsta1, d1, lsta2, d2;
};

// An offset-line block; a null block, or one without items, is absent.
class HeiView {
public:
    explicit HeiView(const TTeskHEI_BLOCK* b) {
        if (!b)
            return;
        TTeskHEI_BLOCK h = LoadRecord<TTeskHEI_BLOCK>(b);
        given_ = true;
        flg_ = h.Flg;
        ssta_ = h.Ssta;
        esta_ = h.Esta;
        items_ = h.DATA;
        nn_ = (h.DATA && h.NN > 0) ? h.NN : 0;
    }
    bool Given() const { return given_; }
    bool Present() const { return nn_ > 0; }
    int Count() const { return nn_; }
    std::int32_t Flg() const { return flg_; }
    double Ssta() const { return ssta_; }
    double Esta() const { return esta_; }
    HeiItem Item(int i) const {
        TTeskHEI_DATA d = LoadRecord<TTeskHEI_DATA>(reinterpret_cast<const unsigned char*>(items_) +
                                                    std::ptrdiff_t(i) * sizeof(TTeskHEI_DATA));
        return {d.mode, d.lsta1, d.d1, d.lsta2, d.d2};
    }

private:
    bool given_ = false;
    std::int32_t flg_ = 0;
    double ssta_ = 0, esta_ = 0;
    const TTeskHEI_DATA* items_ = nullptr;
    int nn_ = 0;
};

// The offset of an item at a station: nubHDaiked's interpolation, without
// its C boundary (a library's own calls do not go through its exports).
inline double Interp(const HeiItem& it, double sta) {
    const double dx = it.lsta2 - it.lsta1;
    if (!(std::fabs(dx) >= 1e-12))
        return it.d1;
    return it.d1 + (it.d2 - it.d1) * (sta - it.lsta1) / dx;
}

} // namespace kel::sorvan
