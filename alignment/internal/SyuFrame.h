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
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/roaddata/SyuElement.h"
#include "engine/roaddata/TeskSyu.h"
#include "engine/roaddata/TeskHei.h"
#include "platform/mathul/Mathul.h"

namespace kel::sorvan {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNoData = 3009;
constexpr double kSnapTol = 5e-7;  // station snap at the alignment's ends
constexpr int kMathAxis = 1;       // the math library's exchanged frame

// Element i of an array at an arbitrary address.
template <class T>
inline T LoadAt(const void* base, std::ptrdiff_t index) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + index * std::ptrdiff_t(sizeof(T)),
                sizeof(T));
    return v;
}
template <class T>
inline void StoreAt(void* base, std::ptrdiff_t index, const T& v) {
    std::memcpy(static_cast<unsigned char*>(base) + index * std::ptrdiff_t(sizeof(T)), &v,
                sizeof(T));
}
// A whole record copied out of caller memory.
template <class T>
inline T LoadRecord(const void* p) {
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

inline double Sgn(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// The alignment record as the calculations see it.
class SyuView {
public:
    explicit SyuView(const TTeskSYU* syu) {
        if (!syu)
            return;
        present_ = true;
        std::memcpy(&nn_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, nn),
                    sizeof nn_);
        std::memcpy(&rows_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, data),
                    sizeof rows_);
        std::memcpy(&ssta_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, ssta),
                    sizeof ssta_);
        std::memcpy(&esta_, reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, esta),
                    sizeof esta_);
        std::memcpy(&curve_,
                    reinterpret_cast<const unsigned char*>(syu) + offsetof(TTeskSYU, curve),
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

    double StaOf(int i) const {
        return LoadAt<double>(RowPtr(i) + offsetof(TTeskSYU_DATA, sta), 0);
    }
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
    // First row i in 1 .. nn-1 whose sta is not less than the station, or -1,
    // by binary search so that the cost does not grow with the alignment.
    // Rows of an element measured against its direction (negative len) can
    // let the stations fall back; a station that then lies on two elements
    // is placed on one of them that holds it.
    int FirstEndAtOrAfter(double sta) const {
        const int n = Count();
        int lo = 1, hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (StaOf(mid) >= sta)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo < n ? lo : -1;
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

private:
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

inline double Interp(const HeiItem& it, double sta) {
    return nubHDaiked(it.lsta1, it.d1, it.lsta2, it.d2, sta);
}

// Runs f and turns any exception into the library's failure code.
template <class F>
inline std::int32_t Guard(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return kNoData;
    }
}

} // namespace kel::sorvan
