/*
 * Walks a run of samples that each carry two heights and collects the points where the heights
 * agree. Filling an item with InitData stores the heights and classifies their difference as -1, 0
 * or 1 in FRelZ. EnumEqualZ then compares each item with its neighbour and asks the derived list,
 * through GetItemPoint and GetCrossPoint, for the point to add. Items must be filled before the
 * walk, as it reads FRelZ and does not recompute it.
 */
#include "engine/tin/ElevationList.h"

#include <cmath>

#include "core/base/ScopedSetter.h"
#include "engine/drawing/MakePolyline.h"

namespace kel {

// With FEpsZ 0.00001, heights 10 and 10.000005 give 0, and 10 and 10.1 give -1. Call it again
// after changing a height or FEpsZ directly.
void TElevationItemBase::CheckRelationZ() {
    FDifZ = FZ1 - FZ2;
    FRelZ = std::fabs(FDifZ) <= FEpsZ ? 0 : (FDifZ > 0 ? 1 : -1);
}

void TElevationItemBase::CopyData(const TElevationItemBase& s) {
    FEpsZ = s.FEpsZ;
    FZ1 = s.FZ1;
    FZ2 = s.FZ2;
    FDifZ = s.FDifZ;
    FRelZ = s.FRelZ;
}

void TElevationPnt::InitData(double AX, double AY, double AZ1, double AZ2) {
    FX = AX;
    FY = AY;
    FZ1 = AZ1;
    FZ2 = AZ2;
    CheckRelationZ();
}

void TElevationPnt::CopyData(const TElevationItemBase& s) {
    TElevationItemBase::CopyData(s);
    if (auto* p = dynamic_cast<const TElevationPnt*>(&s)) {
        FX = p->FX;
        FY = p->FY;
    }
}

void TElevationLen::InitData(double ALen, double AZ1, double AZ2) {
    FLen = ALen;
    FZ1 = AZ1;
    FZ2 = AZ2;
    CheckRelationZ();
}

void TElevationLen::CopyData(const TElevationItemBase& s) {
    TElevationItemBase::CopyData(s);
    if (auto* p = dynamic_cast<const TElevationLen*>(&s))
        FLen = p->FLen;
}

int TElevationListBase::Add() {
    auto item = NewItem();
    item->FEpsZ = FEpsZ;
    FList.push_back(std::move(item));
    return Count() - 1;
}

bool TElevationListBase::EnumEqualZ(TMakePolyline* APoly) {
    if (!APoly)
        return false;
    APoly->Clear();
    if (FList.empty())
        return false;
    TPointX p;
    if (Count() == 1) {
        if (FList[0]->FRelZ == 0 && GetItemPoint(0, p))
            APoly->AddPoint(p);
        return APoly->Count() > 0;
    }
    const TScopedSetter cube(APoly->CheckMode, mdpCube);
    const int last = Count() - 1;
    // Relations 0, 0, 0 add the first and last points and leave out the middle one. For 1, 0, -1
    // both pairs offer the middle point to AddPoint.
    for (int i = 0; i < last; ++i) {
        const int r0 = FList[static_cast<size_t>(i)]->FRelZ, r1 = FList[static_cast<size_t>(i) + 1]->FRelZ;
        if (r0 == r1) {
            if (i == 0 && r0 == 0 && GetItemPoint(i, p))
                APoly->AddPoint(p);
            if (i + 1 == last && r1 == 0 && GetItemPoint(i + 1, p))
                APoly->AddPoint(p);
        } else if (r0 == 0) {
            if (GetItemPoint(i, p))
                APoly->AddPoint(p);
        } else if (r1 == 0) {
            if (GetItemPoint(i + 1, p))
                APoly->AddPoint(p);
        } else if (GetCrossPoint(i, i + 1, p)) {
            APoly->AddPoint(p);
        }
    }
    APoly->AdjustCapacity();
    return APoly->Count() > 0;
}

bool TElevationPntList::GetItemPoint(int Idx, TPointX& APnt) const {
    APnt = TPointX(0, 0, 0);
    if (!IsValidIndex(Idx))
        return false;
    APnt = GetItems(Idx).AsPointX1();
    return true;
}

bool TElevationPntList::GetCrossPoint(int Idx1, int Idx2, TPointX& APnt) const {
    APnt = TPointX(0, 0, 0);
    if (!IsValidIndex(Idx1) || !IsValidIndex(Idx2))
        return false;
    const TElevationPnt& a = GetItems(Idx1);
    const TElevationPnt& b = GetItems(Idx2);
    // Segments (0, Z1a)-(1, Z1b) and (0, Z2a)-(1, Z2b) in a (t, z) plane.
    const double d1 = b.FZ1 - a.FZ1, d2 = b.FZ2 - a.FZ2;
    const double den = d1 - d2;
    if (std::fabs(den) < 1e-8)
        return false;
    // Heights (0, 2) at a and (4, 0) at b give den 6 and t 1/3, where both lines stand at 1.333.
    const double t = (a.FZ2 - a.FZ1) / den;
    if (t < -1e-8 || t > 1 + 1e-8)
        return false;
    APnt = TPointX(a.FX + (b.FX - a.FX) * t, a.FY + (b.FY - a.FY) * t, a.FZ1 + d1 * t);
    return true;
}

} // namespace kel
