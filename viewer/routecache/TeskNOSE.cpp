// The nose object: creation, clearing, width links through the dummy width
// data, the nose-point properties and the line-number conversions.
#include "viewer/routecache/TeskNOSE.h"

#include <algorithm>
#include <cmath>

namespace kel {

TCNoseData::TCNoseData()
    : HeiC(std::make_unique<THeiData>()), HeiR(std::make_unique<THeiData>()),
      HeiT(std::make_unique<THeiData>()), FDmyOfkR(std::make_unique<TOfkData>()),
      FDmyOfkC(std::make_unique<TOfkData>()) {
    ClearDAT();
}

TCNoseData::~TCNoseData() {
    FreeSyuRows(DAT.SyuO);
}

void TCNoseData::ClearDAT() {
    FreeSyuRows(DAT.SyuO);
    DAT = TNoseData{};
}

void TCNoseData::Clear() {
    FIsDmyOfkR = FIsDmyOfkC = false;
    FDmyOfkR->SetBlockCount(0);
    FDmyOfkC->SetBlockCount(0);
    HeiC->SetBlockCount(0);
    HeiR->SetBlockCount(0);
    HeiT->SetBlockCount(0);
    ClearDAT();
}

TTeskOFK_BLOCK* TCNoseData::OfkR() const {
    if (!FOfkR)
        return nullptr;
    if (FIsDmyOfkR && FDmyOfkR->BlockCount() > 0)
        return FDmyOfkR->GetBlocks(0);
    return FOfkR;
}

TTeskOFK_BLOCK* TCNoseData::OfkC() const {
    if (!FOfkC)
        return nullptr;
    if (FIsDmyOfkC && FDmyOfkC->BlockCount() > 0)
        return FDmyOfkC->GetBlocks(0);
    return FOfkC;
}

namespace {
double LimitToSyu(const TTeskSYU* Syu, double s) {
    if (!Syu)
        return s;
    const double a = std::min(double(Syu->ssta), double(Syu->esta)),
                 b = std::max(double(Syu->ssta), double(Syu->esta));
    return std::clamp(s, a, b);
}
} // namespace

double TCNoseData::ZebraExtendStaC() const {
    return LimitToSyu(SyuC, NpStaC() + 10.0 * SgnLC());
}
double TCNoseData::ZebraExtendStaR() const {
    return LimitToSyu(SyuR, NpStaR() + 10.0 * SgnLR());
}

int TCNoseData::LineNoToBlock(int LineNo, int nL, int nR) {
    if (LineNo == 0)
        return nL;
    if (LineNo >= 1 && LineNo <= nL)
        return LineNo - 1;
    if (LineNo > nL && LineNo <= nL + nR)
        return LineNo;
    return -1;
}

int TCNoseData::BlockToLineNo(int Block, int nL) {
    if (Block < nL)
        return Block + 1;
    if (Block > nL)
        return Block;
    return 0;
}

void TCNoseData::BlockToSide(int Block, int nL, int& Side, int& Elem) {
    if (Block < nL) {
        Side = 0;
        Elem = nL - Block - 1;
    } else if (Block > nL) {
        Side = 1;
        Elem = Block - nL - 1;
    } else {
        Side = -1;
        Elem = 0;
    }
}

int TCNoseData::SideElemToBlock(int Side, int Elem, int nL) {
    if (Side == 0)
        return nL - 1 - Elem;
    if (Side == 1)
        return nL + 1 + Elem;
    return nL;
}

void TMakeNosePolyline::Simply(double Tol) {
    if (FPts.size() < 3)
        return;
    std::vector<TNosePolyPoint> out;
    out.push_back(FPts.front());
    for (std::size_t i = 1; i + 1 < FPts.size(); ++i) {
        const TNosePolyPoint& a = out.back();
        const TNosePolyPoint& b = FPts[i];
        const TNosePolyPoint& c = FPts[i + 1];
        const double dx = c.x - a.x, dy = c.y - a.y, len = std::hypot(dx, dy);
        const double dist =
            len > 0 ? std::fabs((b.x - a.x) * dy - (b.y - a.y) * dx) / len : std::hypot(b.x - a.x, b.y - a.y);
        if (dist >= Tol)
            out.push_back(b);
    }
    out.push_back(FPts.back());
    FPts.swap(out);
}

namespace {
TCollectNoseStaFn gCollectNoseSta = nullptr;
}

TCollectNoseStaFn SetCollectNoseSta(TCollectNoseStaFn fn) {
    TCollectNoseStaFn old = gCollectNoseSta;
    gCollectNoseSta = fn;
    return old;
}

void CollectNoseSta(void* CacheList, int CacheID, void* FkEdge, TStaList& StaList, bool bOffset,
                    bool bWidthChange, double dOffset) {
    if (gCollectNoseSta)
        gCollectNoseSta(CacheList, CacheID, FkEdge, StaList, bOffset, bWidthChange, dOffset);
}

} // namespace kel
