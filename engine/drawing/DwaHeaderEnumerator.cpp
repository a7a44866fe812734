/*
 * Walks the figures of a drawing through the chain of blocks and the chain of figures in each.
 * Init settles on the first figure to report and NextHeader moves on, both through the same
 * stepping and test. Separately, figure-move entries are indexed by number.
 */
#include "engine/drawing/DwaHeaderEnumerator.h"

#include "engine/drawing/BrelSettings.h"

namespace kel {

void TDwaHeaderEnumerator::Step() {
    if (FHeader)
        FHeader = FHeader->lpNext;
    // Passes over blocks without figures; after the last block the figure stays null, which ends
    // the walk.
    while (!FHeader && FBlock && FBlock->lpNext) {
        FBlock = FBlock->lpNext;
        FHeader = FBlock->lpTop;
    }
}

bool TDwaHeaderEnumerator::Accepted() {
    if (FVisibilityProc)
        return FVisibilityProc(FPlotCtl, FBlock, FHeader, FData);
    return brelHeaderVisible(FPlotCtl, FHeader);
}

void TDwaHeaderEnumerator::Advance() {
    if (!FEnumVisibility)
        return Step();
    do
        Step();
    while (FHeader && !Accepted());
}

void TDwaHeaderEnumerator::Init(TPlotCtl* plot, bool onlyVisible, void* data) {
    FPlotCtl = plot;
    FEnumVisibility = onlyVisible;
    FData = data;
    FBlock = plot ? plot->lpTopBlock : nullptr;
    FHeader = FBlock ? FBlock->lpTop : nullptr;
    if (!FEnumVisibility) {
        if (!FHeader)
            Step();
    } else if (!FHeader || !Accepted()) {
        Advance();
    }
}

void TDwaHeaderEnumerator::NextHeader() {
    Advance();
}

TFigInfo* TFigInfoBucketList::Find(int32_t no) const {
    const auto it = FMap.find(no);
    return it == FMap.end() ? nullptr : it->second;
}

void TMoveFigInfo::MakeFindList() {
    if (!FindList)
        FindList = new TFigInfoBucketList();
    FindList->Clear();
    // The list points into lpFigInfo, so it must be rebuilt when that array moves. For a repeated
    // number the last entry wins.
    for (int32_t i = 0; lpFigInfo && i < nFigNum; ++i)
        FindList->Add(lpFigInfo[i].nNo, &lpFigInfo[i]);
}

void TMoveFigInfo::FreeFindList() noexcept {
    delete FindList;
    FindList = nullptr;
}

} // namespace kel
