/*
 * Builds the figures drawn along a road axis and evaluates cross-section offsets at a station.
 * MakeDoubleLine collects two outlines in TPointXList buffers and hands those buffers over as
 * polylines. HeiOffsetAtSta is the common lookup behind the width composition and the offset
 * range. Stations are compared with a tolerance, so one lying on a boundary is not lost to
 * rounding.
 */
#include "export/axis/FigureGeometry.h"

#include "core/values/ToleranceMath.h"
#include "engine/roaddata/OfkHeiList.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace kel {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr int32_t kStep = 1024;
} // namespace

TPointXList::TPointXList() {
    SetCapacity(kStep);
}

TPointXList::~TPointXList() {
    std::free(FData);
}

void TPointXList::SetCapacity(int32_t n) {
    // At least one element is kept, because realloc with size 0 may free the block and return
    // null.
    n = std::max(n, 1);
    auto* p = static_cast<TPointX*>(std::realloc(FData, size_t(n) * sizeof(TPointX)));
    // After a failed realloc the old block is still valid and still in FData, so the list stays
    // usable and the destructor frees it.
    if (!p)
        throw std::bad_alloc();
    FData = p;
    FCap = n;
    FCount = std::min(FCount, n);
}

void TPointXList::AddPoint(const TPointX& p) {
    // Grows one point early: with capacity 1024, the call that finds 1023 points extends it to
    // 2048.
    if (FCount + 1 >= FCap)
        SetCapacity(FCap + kStep);
    FData[FCount++] = p;
}

// Hands the buffer to the caller, who releases it with free, and leaves the list empty but ready
// for use. An empty list gives a null pointer and keeps its buffer.
void TPointXList::RemoveData(int32_t& N, TPointX*& P) {
    N = FCount;
    if (FCount == 0) {
        P = nullptr;
    } else {
        auto* q = static_cast<TPointX*>(std::realloc(FData, size_t(FCount) * sizeof(TPointX)));
        // If trimming fails, the larger block is still good and is handed out as it is.
        P = q ? q : FData;
        // With FData null, the realloc in SetCapacity below allocates a new block instead of
        // resizing the one given away.
        FData = nullptr;
    }
    FCount = 0;
    FCap = 0;
    SetCapacity(kStep);
}

namespace {

double Direction(const TPointX& a, const TPointX& b) {
    double dir = 0, dist = 0;
    nubDirectiond(2, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dir;
}

void OffsetVector(double dir, double across, double& dx, double& dy) {
    // The point is computed from the origin, so its coordinates are the offset vector itself.
    dx = dy = 0;
    nubXY2Gbld(2, 0, 0, dir, 0, across, &dx, &dy);
}

// Each call adds one point to both sides, so equal indexes in Left and Right are opposite points.
struct TOutline {
    TPointXList Left, Right;
    void Offset(const TPointX& p, double dx, double dy) {
        Left.AddPoint(TPointX(p.dX + dx, p.dY + dy, p.dZ));
        Right.AddPoint(TPointX(p.dX - dx, p.dY - dy, p.dZ));
    }
    // Places a corner where the offset edges of two legs meet; s1 and s2 are their directions in
    // radians and width is the full width. For width 2 and a turn from 0 to 90 degrees, t is 2 and
    // f is 2.83, so each corner lies 1.41 from p, across the mean direction of 45 degrees. On a
    // straight run t is 0 and f equals width.
    void Mitre(const TPointX& p, double s1, double s2, double width) {
        const double a = NormalizeRad((s1 + s2 - kPi) / 2);
        const double t = width * std::tan(kPi / 2 - (s1 - a));
        const double f = std::sqrt(t * t + width * width);
        double h = a + kPi / 2;
        // The mean of two angles can point backwards: 350 and 10 degrees give 180. Turning it by
        // half a circle gives 0 and keeps Left and Right from changing sides.
        if (NormalizeRad(h - s1) >= kPi)
            h -= kPi;
        double dx, dy;
        OffsetVector(h, f / 2, dx, dy);
        Offset(p, dx, dy);
    }
};

} // namespace

void MakeDoubleLine(bool Closed, const TPolyLine* Poly, double Width, int32_t& Count, TPolyLine*& Lines) {
    // Unusable input returns with these values: no lines and a null pointer.
    Count = 0;
    Lines = nullptr;
    if (!Poly || !Poly->lpPoint || Poly->nN < 2)
        return;
    const int32_t n = Poly->nN;
    const TPointX* pt = Poly->lpPoint;
    TOutline o;
    double in = 0, first = 0;
    // A closed line must repeat its first point as its last: the leg arriving at pt[0] is taken
    // from pt[n - 2], and pt[n - 1] later gets the same corner. With fewer than 3 points the line
    // is treated as open.
    if (Closed && n >= 3) {
        in = Direction(pt[n - 2], pt[0]);
        const double out = Direction(pt[0], pt[1]);
        o.Mitre(pt[0], in, out, Width);
        first = out;
        in = out;
    } else {
        in = Direction(pt[0], pt[1]);
        double dx, dy;
        // An open end is cut square at half the width; Mitre halves the width itself.
        OffsetVector(in, Width / 2, dx, dy);
        o.Offset(pt[0], dx, dy);
    }
    // The end points are copied now because RemoveData empties both lists before the caps are
    // built.
    const TPointX start[2] = {o.Left[0], o.Right[0]};
    for (int32_t i = 1; i <= n - 2; ++i) {
        const double out = Direction(pt[i], pt[i + 1]);
        o.Mitre(pt[i], in, out, Width);
        in = out;
    }
    const bool closed = Closed && n >= 3;
    if (closed) {
        o.Mitre(pt[n - 1], in, first, Width);
    } else {
        double dx, dy;
        OffsetVector(in, Width / 2, dx, dy);
        o.Offset(pt[n - 1], dx, dy);
    }
    const TPointX end[2] = {o.Left[o.Left.Count() - 1], o.Right[o.Right.Count() - 1]};
    // A closed line gives the two outlines; an open one adds a cap at the start (index 2) and at
    // the end (index 3).
    const int32_t count = closed ? 2 : 4;
    // The array and each lpPoint are separate blocks of the C heap, and the caller owns them all.
    auto* lines = static_cast<TPolyLine*>(std::calloc(size_t(count), sizeof(TPolyLine)));
    if (!lines)
        throw std::bad_alloc();
    for (int k = 0; k < 2; ++k) {
        int32_t n = 0;
        TPointX* p = nullptr;
        (k == 0 ? o.Left : o.Right).RemoveData(n, p);
        lines[k].nN = n;
        lines[k].lpPoint = p;
    }
    if (!closed) {
        for (int k = 0; k < 2; ++k) {
            const TPointX* cap = k == 0 ? start : end;
            auto* p = static_cast<TPointX*>(std::malloc(2 * sizeof(TPointX)));
            if (!p)
                throw std::bad_alloc();
            p[0] = cap[0];
            p[1] = cap[1];
            lines[2 + k].nN = 2;
            lines[2 + k].lpPoint = p;
        }
    }
    Count = count;
    Lines = lines;
}

void MakeTickLine(int32_t AxisMode, int32_t Scale, const double* Rec, TPointX* Out) {
    if (!Rec || !Out)
        return;
    // This is the reach to each side: 5 at scale 500 gives 2.5, so the whole tick is 5 long. Out
    // must have room for two points.
    const double half = Rec[3] * Scale / 1000.0;
    double x = Rec[0], y = Rec[1];
    nubXY2Gbld(AxisMode, Rec[0], Rec[1], Rec[2], 0, half, &x, &y);
    Out[0] = TPointX(x, y, 0);
    // x and y hold the first end by now and are set back to the centre.
    x = Rec[0], y = Rec[1];
    nubXY2Gbld(AxisMode, Rec[0], Rec[1], Rec[2], 0, -half, &x, &y);
    Out[1] = TPointX(x, y, 0);
}

// Both ends of a piece count as inside. Where two pieces share a station the first one in the
// array wins; when none matches, D is 0 and the result false.
bool HeiOffsetAtSta(const TTeskHEI_BLOCK* Block, double Sta, double& D) {
    D = 0;
    if (!Block || !Block->DATA)
        return false;
    for (int32_t i = 0; i < Block->NN; ++i) {
        const TTeskHEI_DATA& d = Block->DATA[i];
        if (CompareValueTol(Sta, d.lsta1, -1) >= 0 && CompareValueTol(Sta, d.lsta2, -1) <= 0) {
            D = nubHDaiked(d.lsta1, d.d1, d.lsta2, d.d2, Sta);
            return true;
        }
    }
    return false;
}

int32_t MakeWidthComposition(const TTeskHEI* Hei, double Sta, TWidthComposition& W) {
    std::vector<double> off;
    // The last block is left out: with hnn 5, blocks 0 to 3 are read. At most 100 offsets are
    // taken, which makes at most 99 widths.
    if (Hei && Hei->Block)
        for (int32_t b = 0; b + 1 < Hei->hnn && off.size() < 100; ++b) {
            double d = 0;
            if (HeiOffsetAtSta(&Hei->Block[b], Sta, d))
                off.push_back(d);
        }
    // W is left untouched on this return.
    if (off.empty())
        return 3009;
    // An exchange sort, as the widths are few.
    for (size_t i = 0; i < off.size(); ++i)
        for (size_t j = i + 1; j < off.size(); ++j)
            if (off[j] < off[i])
                std::swap(off[i], off[j]);
    std::memset(static_cast<void*>(&W), 0, sizeof W);
    // n offsets enclose n - 1 widths: -3, 0 and 4 give Count 2, Left -3, Right 4 and widths 3 and
    // 4. A single offset gives Count 0 with Left equal to Right.
    W.Count = int32_t(off.size()) - 1;
    W.Left = off.front();
    W.Right = off.back();
    for (int32_t i = 0; i < W.Count; ++i)
        W.Widths[i] = off[size_t(i) + 1] - off[size_t(i)];
    return 0;
}

namespace {
// Fields of the packed record are exchanged by their bytes.
void SwapBytes(void* a, void* b, size_t n) noexcept {
    // The buffer limits n to 8 bytes, enough for the int32_t and double fields swapped below.
    unsigned char t[8];
    std::memcpy(t, a, n);
    std::memcpy(a, b, n);
    std::memcpy(b, t, n);
}
} // namespace

// Mirrors the section about the axis: Left -3, Right 4 with widths 3, 4 becomes Left -4, Right 3
// with widths 4, 3. The middle entry of an odd count stays in place.
int32_t ReverseWidthComposition(TWidthComposition& W) {
    for (int32_t i = 0; W.Count / 2 > i; ++i) {
        const int32_t j = W.Count - 1 - i;
        SwapBytes(&W.Flags[i], &W.Flags[j], sizeof(int32_t));
        SwapBytes(&W.Widths[i], &W.Widths[j], sizeof(double));
        SwapBytes(&W.Extra[i], &W.Extra[j], sizeof(double));
    }
    const double l = W.Left;
    W.Left = -W.Right;
    W.Right = -l;
    W.Z = -W.Z;
    return 0;
}

void GetOffsetRangeAt(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, const TTeskHEI* Hei, double Sta, double& MaxD,
                      double& MinD) {
    // Starting at 0 keeps the axis inside the range: offsets 2 and 5 give MinD 0 and MaxD 5. All
    // blocks are read here, including the last.
    MaxD = 0;
    MinD = 0;
    if (Hei && Hei->Block)
        for (int32_t b = 0; b < Hei->hnn; ++b) {
            double d = 0;
            if (HeiOffsetAtSta(&Hei->Block[b], Sta, d)) {
                MaxD = MaxTol(MaxD, d);
                MinD = MinTol(MinD, d);
            }
        }
    if (!Ofk || !Syu || !Ofk->AREA || Ofk->nn <= 0)
        return;
    auto ge = [](double a, double b) { return CompareValueTol(a, b, -1) >= 0; };
    auto lt = [](double a, double b) { return CompareValueTol(a, b, -1) < 0; };
    auto le = [](double a, double b) { return CompareValueTol(a, b, -1) <= 0; };
    const int32_t n = Ofk->nn;
    int32_t area = -1;
    if (n == 1) {
        if (ge(Sta, Syu->ssta) && le(Sta, Syu->esta))
            area = 0;
    } else {
        for (int32_t i = 0; i < n && area < 0; ++i) {
            // An area reaches up to, but not including, the start of the next, and the last one
            // includes esta. With starts at 0, 100 and 200, station 100 belongs to area 1. The
            // first area begins at ssta whatever its own sta says.
            const double from = i == 0 ? double(Syu->ssta) : double(Ofk->AREA[i].sta);
            if (i + 1 < n) {
                if (ge(Sta, from) && lt(Sta, Ofk->AREA[i + 1].sta))
                    area = i;
            } else if (ge(Sta, from) && le(Sta, Syu->esta)) {
                area = i;
            }
        }
    }
    if (area < 0)
        return;
    const std::unique_ptr<THeiData> hei = MakeHeiDataFromOfk(Syu, Ofk, area);
    // Block 0 is not used, so at least one more is needed. With exactly two blocks, both lookups
    // below read block 1.
    if (!hei || hei->BlockCount() < 2)
        return;
    double d = 0;
    if (HeiOffsetAtSta(hei->GetBlocks(1), Sta, d))
        MinD = MinTol(MinD, d);
    if (HeiOffsetAtSta(hei->GetBlocks(hei->BlockCount() - 1), Sta, d))
        MaxD = MaxTol(MaxD, d);
}

// Values equal within the tolerance return A, so a running minimum does not move for rounding
// noise; MaxTol does the same.
double MinTol(double A, double B) noexcept {
    return CompareValueTol(A, B, -1) > 0 ? B : A;
}

double MaxTol(double A, double B) noexcept {
    return CompareValueTol(A, B, -1) < 0 ? B : A;
}

} // namespace kel
