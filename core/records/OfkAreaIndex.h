#pragma once
// The width area of a width block that holds a station: area i with
// sta(i) <= station < sta(i + 1), clamped to the first and the last area;
// -1 for a block without areas. Header-only beside the width records, so
// that the design-data files and the width data both reach it.
#include "core/records/TeskOfk.h"

namespace kel {

inline int OfkBlockAreaIndex(double station, const TTeskOFK_BLOCK& block) {
    const int n = block.AREA ? block.nn : 0;
    if (n <= 0)
        return -1;
    const TTeskOFK_AREA* a = block.AREA;
    if (!(station > a[0].sta))
        return 0;
    if (station >= a[n - 1].sta)
        return n - 1;
    int lo = 0, hi = n - 1; // a[lo].sta <= station < a[hi].sta
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (a[mid].sta <= station)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

} // namespace kel
