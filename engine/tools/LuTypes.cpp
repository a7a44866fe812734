#include "engine/tools/LuTypes.h"

#include "engine/sxf/SFigShapes.h"
#include "platform/mathul/Mathul.h"

#include <cmath>
#include <cstring>

namespace kel {

bool IsDummyHeight(double z) noexcept {
    return std::fabs(std::fabs(z) - kLuUnknownHeight) < kLuHeightTolerance;
}

bool IsZeroHeight(double z) noexcept {
    return std::fabs(z) < kLuHeightTolerance;
}

bool TLuCalcHeightBase::Execute(bool bShapeClose) {
    BeforeExecute(bShapeClose);
    return bShapeClose && GetCount() >= 3 ? ExecuteClosed() : ExecuteOpen();
}

bool TLuCalcHeightBase::ExecuteOpen() {
    const int32_t n = GetCount();
    int32_t a = -1, s = 0, j = 0;
    double La = 0, Za = 0, Lk = 0, Zk = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (GetChecked(k))
            continue;
        ++j;
        if (a < 0) {
            a = k;
            continue;
        }
        La = GetLen(a), Lk = GetLen(k), Za = GetdZ(a), Zk = GetdZ(k);
        if (s != k)
            for (int32_t idx = s; idx <= k; ++idx)
                SetdZ(idx, nubHDaiked(La, Za, Lk, Zk, GetLen(idx)));
        a = k;
        s = k + 1;
    }
    if (j == 0)
        return false;
    if (j == 1) {
        const double z = GetdZ(a);
        for (int32_t idx = 0; idx < n; ++idx)
            SetdZ(idx, z);
        return true;
    }
    for (int32_t idx = s; idx < n; ++idx)
        SetdZ(idx, nubHDaiked(La, Za, Lk, Zk, GetLen(idx)));
    return true;
}

bool TLuCalcHeightBase::ExecuteClosed() {
    const int32_t n = GetCount();
    int32_t j = 0, a = -1;
    for (int32_t k = 0; k < n; ++k)
        if (!GetChecked(k))
            ++j, a = k;
    if (j == 0 || j == n)
        return false;
    if (j == 1) {
        const double z = GetdZ(a);
        for (int32_t idx = 0; idx < n; ++idx)
            SetdZ(idx, z);
        return true;
    }
    // Which points were known before any is written: a filled point must
    // not become the neighbour of the next one.
    std::vector<char> known(size_t(n), 0);
    for (int32_t k = 0; k < n; ++k)
        known[size_t(k)] = !GetChecked(k);
    const double T = GetTotalLen();
    for (int32_t c = 0; c < n; ++c) {
        if (known[size_t(c)])
            continue;
        int32_t p = -1, nx = -1;
        for (int32_t i = 1; i < n && p < 0; ++i) {
            const int32_t idx = (c - i + n) % n;
            if (known[size_t(idx)])
                p = idx;
        }
        for (int32_t i = 1; i < n && nx < 0; ++i) {
            const int32_t idx = (c + i) % n;
            if (known[size_t(idx)])
                nx = idx;
        }
        const double d1 = p < c ? GetLen(c) - GetLen(p) : T - (GetLen(p) - GetLen(c));
        const double d2 = c < nx ? GetLen(nx) - GetLen(c) : T - (GetLen(c) - GetLen(nx));
        SetdZ(c, nubHDaiked(-d1, GetdZ(p), d2, GetdZ(nx), 0));
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

double PlanDistance(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

TLine LineOf(const THeader* h) {
    TLine l;
    if (h->nType == BREL_LINE)
        std::memcpy(&l, h->lpData, sizeof l);
    else
        std::memcpy(&l, &static_cast<const TBrelLineOffset*>(h->lpData)->Line, sizeof l);
    return l;
}

void StoreLine(THeader* h, const TLine& l) {
    if (h->nType == BREL_LINE)
        std::memcpy(h->lpData, &l, sizeof l);
    else
        std::memcpy(&static_cast<TBrelLineOffset*>(h->lpData)->Line, &l, sizeof l);
}

bool IsLineKind(const THeader* h) {
    return h && h->lpData && (h->nType == BREL_LINE || h->nType == BREL_LINEOFFSET);
}

bool IsPolyKind(const THeader* h) {
    return h && h->lpData && (h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON);
}

} // namespace

TPointX* TQmb_CalcHeight::Points() const noexcept {
    return IsPolyKind(FHeader) ? static_cast<TPolyLine*>(FHeader->lpData)->lpPoint : nullptr;
}

int32_t TQmb_CalcHeight::GetCount() {
    if (IsLineKind(FHeader))
        return 2;
    if (IsPolyKind(FHeader)) {
        const auto* p = static_cast<const TPolyLine*>(FHeader->lpData);
        return p->lpPoint ? std::max<int32_t>(p->nN, 0) : 0;
    }
    return 0;
}

double TQmb_CalcHeight::GetdZ(int32_t nIdx) {
    if (nIdx < 0 || nIdx >= GetCount())
        return 0;
    if (IsLineKind(FHeader)) {
        const TLine l = LineOf(FHeader);
        return nIdx == 0 ? l.dZ1 : l.dZ2;
    }
    return Points()[nIdx].dZ;
}

void TQmb_CalcHeight::SetdZ(int32_t nIdx, double Value) {
    const int32_t n = GetCount();
    if (nIdx < 0 || nIdx >= n)
        return;
    if (TSFigShape* shape = FHeader->OrgSxfShape) {
        SetShapeHeightCount(shape, n);
        if (shape->dHeights && nIdx < shape->HCount)
            shape->dHeights[nIdx] = Value;
    }
    if (IsLineKind(FHeader)) {
        TLine l = LineOf(FHeader);
        (nIdx == 0 ? l.dZ1 : l.dZ2) = Value;
        StoreLine(FHeader, l);
        return;
    }
    Points()[nIdx].dZ = Value;
}

double TQmb_CalcHeight::GetLen(int32_t nIdx) {
    return nIdx >= 0 && nIdx < GetCount() && size_t(nIdx) < FLen.size() ? FLen[size_t(nIdx)] : 0;
}

double TQmb_CalcHeight::GetTotalLen() {
    return FTotal;
}

bool TQmb_CalcHeight::GetChecked(int32_t nIdx) {
    return IsDummyHeight(GetdZ(nIdx));
}

bool TZero_CalcHeight::GetChecked(int32_t nIdx) {
    return IsZeroHeight(GetdZ(nIdx));
}

bool TAll_CalcHeight::GetChecked(int32_t nIdx) {
    const double z = GetdZ(nIdx);
    return IsDummyHeight(z) || IsZeroHeight(z);
}

bool TQmb_CalcHeight::AutoCalc(THeader* AHeader) {
    if (!AHeader)
        return false;
    FHeader = AHeader;
    FTotal = 0;
    const int32_t n = GetCount();
    if (size_t(n) > FLen.size())
        FLen.resize(size_t(n));
    if (IsLineKind(FHeader)) {
        const TLine l = LineOf(FHeader);
        FLen[0] = 0;
        FLen[1] = PlanDistance(l.dX1, l.dY1, l.dX2, l.dY2);
    } else if (n > 0) {
        const TPointX* p = Points();
        FLen[0] = 0;
        for (int32_t i = 1; i < n; ++i)
            FLen[size_t(i)] = FLen[size_t(i) - 1] + PlanDistance(p[i - 1].dX, p[i - 1].dY, p[i].dX, p[i].dY);
        if (FHeader->nType == BREL_POLYGON)
            FTotal = FLen[size_t(n) - 1] + PlanDistance(p[n - 1].dX, p[n - 1].dY, p[0].dX, p[0].dY);
    }
    if (n == 0 || !Execute(FHeader->nType == BREL_POLYGON))
        return false;
    FHeader->nAllowZ = kAllowZEntered;
    return true;
}

void AllCalcHeight(THeader* h) {
    TAll_CalcHeight calc;
    calc.AutoCalc(h);
}

} // namespace kel
