/*
 * Typed heights along a reference polyline become a result polyline. Init measures the cumulative
 * plan lengths; a change of the positions or of the insert mode then ends in CalcPolylineHeight,
 * which merges vertices and inserted positions by length and rebuilds FAnsPoly from nothing. The
 * reference is a bare pointer read again at each rebuild, so it must outlive its use here and keep
 * its point count until the next Init.
 */
#include "engine/tools/HeightPositions.h"

#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cmath>

namespace kel {

int32_t TLenList::IndexOfLen(double dLen) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (std::fabs(FList[i].dLen - dLen) < 1e-6)
            return int32_t(i);
    return -1;
}

void TLenList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const TLenListRec& a, const TLenListRec& b) { return a.dLen < b.dLen; });
}

// On a closed shape number n wraps to vertex 0, so the closing segment reads like the others;
// other numbers outside 0 to n - 1 raise.
TPointX THIN10List::Vertex(int32_t i) const {
    const int32_t n = FPoly && FPoly->lpPoint ? FPoly->nN : 0;
    if (FShapeClose && i == n && n > 0)
        i = 0;
    if (i < 0 || i >= n)
        throw EKelError("範囲外アクセス(THIN10List)");
    return FPoly->lpPoint[i];
}

void THIN10List::Init(const TPolyLine* lpPoly) {
    FList.clear();
    FPoly = lpPoly;
    FdLen.clear();
    const int32_t n = FPoly && FPoly->lpPoint ? FPoly->nN : 0;
    // A closed shape gets one more length, for the way back to the start: a 10 by 10 square has n
    // = 4 and FdLen 0, 10, 20, 30, 40.
    const int32_t m = n > 0 && FShapeClose ? n + 1 : n;
    for (int32_t i = 0; i < m; ++i) {
        if (i == 0) {
            FdLen.push_back(0);
            continue;
        }
        const TPointX a = Vertex(i - 1), b = Vertex(i);
        FdLen.push_back(FdLen.back() + std::hypot(b.dX - a.dX, b.dY - a.dY));
    }
    CalcPolylineHeight();
}

TPointX THIN10List::CalcPointXY(double len) const {
    // The first matching segment wins: on a 10 by 10 square, length 10 still belongs to segment 0,
    // and 15 is halfway along segment 1.
    for (size_t i = 0; i + 1 < FdLen.size(); ++i)
        if (FdLen[i] <= len && len <= FdLen[i + 1]) {
            const TPointX a = Vertex(int32_t(i)), b = Vertex(int32_t(i) + 1);
            return TPointX(nubHDaiked(FdLen[i], a.dX, FdLen[i + 1], b.dX, len),
                           nubHDaiked(FdLen[i], a.dY, FdLen[i + 1], b.dY, len), 0);
        }
    throw EKelError("CalcPointXY:見つからない??");
}

void THIN10List::Insert(const THeightRec_HIN10& r) {
    FList.push_back(r);
    // Indexes of later positions shift here, so an index held by a caller may name another record
    // afterwards.
    std::stable_sort(FList.begin(), FList.end(),
                     [](const THeightRec_HIN10& a, const THeightRec_HIN10& b) { return a.dSta < b.dSta; });
    CalcPolylineHeight();
}

void THIN10List::AddLen(double dSta, double dHeight) {
    THeightRec_HIN10 r;
    r.nType = dtLen;
    r.nNo = -1;
    r.dSta = dSta;
    r.dHeight = dHeight;
    r.Point = CalcPointXY(dSta);
    r.Point.dZ = dHeight;
    Insert(r);
}

void THIN10List::AddPnt(int32_t nNo, double dHeight) {
    if (nNo < 0 || size_t(nNo) >= FdLen.size())
        throw EKelError("範囲外アクセス(THIN10List)");
    THeightRec_HIN10 r;
    r.nType = dtPnt;
    r.nNo = nNo;
    r.dSta = FdLen[size_t(nNo)];
    r.dHeight = dHeight;
    r.Point = Vertex(nNo);
    Insert(r);
}

void THIN10List::Delete(int32_t nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        return;
    FList.erase(FList.begin() + nIdx);
    CalcPolylineHeight();
}

void THIN10List::Clear() {
    FList.clear();
    CalcPolylineHeight();
}

void THIN10List::SetHeights(int32_t nIdx, double h) {
    if (nIdx < 0 || nIdx >= Count())
        return;
    FList[size_t(nIdx)].dHeight = h;
    FList[size_t(nIdx)].Point.dZ = h;
    CalcPolylineHeight();
}

void THIN10List::SetInsMode(bool on) {
    FInsMode = on;
    CalcPolylineHeight();
}

const THeightRec_HIN10* THIN10List::Items(int32_t i) const {
    return i >= 0 && i < Count() ? &FList[size_t(i)] : nullptr;
}

// Needs at least one position, since the nearest is read without a check; CalcPolylineHeight
// returns early on an empty list.
double THIN10List::HeightAt(double len) const {
    const THeightRec_HIN10 *r = nullptr, *q = nullptr;
    for (const THeightRec_HIN10& p : FList)
        if (!r || std::fabs(p.dSta - len) < std::fabs(r->dSta - len)) {
            q = r;
            r = &p;
        }
    const THeightRec_HIN10* a = r;
    const THeightRec_HIN10* b = q ? q : a;
    return nubHDaiked(a->dSta, a->dHeight, b->dSta, b->dHeight, len);
}

void THIN10List::CalcPolylineHeight() {
    FInsIndex = -1;
    FAnsPoly.clear();
    if (FList.empty())
        return;
    const int32_t n = FPoly && FPoly->lpPoint ? FPoly->nN : 0;
    TLenList lens;
    for (int32_t i = 0; i < n; ++i)
        lens.Add(i, FdLen[size_t(i)]);
    for (size_t k = 0; k < FList.size(); ++k)
        if (FList[k].nType == dtLen)
            lens.Add(-(int32_t(k) + 1), FList[k].dSta);
    lens.Sort();
    for (int32_t i = 0; i < lens.Count(); ++i) {
        const TLenList::TLenListRec& e = lens.Items(i);
        TPointX p = e.nNo >= 0 ? Vertex(e.nNo) : CalcPointXY(e.dLen);
        if (FInsMode) {
            if (e.nNo < 0)
                p.dZ = FList[size_t(-e.nNo - 1)].dHeight;
        } else {
            p.dZ = HeightAt(e.dLen);
        }
        FAnsPoly.push_back(p);
    }
    for (const THeightRec_HIN10& r : FList) {
        if (r.nType != dtLen)
            continue;
        const int32_t idx = lens.IndexOfLen(r.dSta);
        // FAnsPoly has one point per entry of lens in the same order, so the index fits both.
        if (idx >= 0 && FAnsPoly[size_t(idx)].dZ > 1e-4) {
            FInsIndex = idx;
            break;
        }
    }
}

} // namespace kel
