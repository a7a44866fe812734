#include "viewer/scene/PlotRanges.h"

#include "viewer/scene/RouteUnit.h"

#include "platform/sys/KelError.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kel {

namespace {

constexpr double kSameSta = 1e-6;
constexpr double kSameOffset = 1e-6;

// Excludes from ARange the items of block fk that coincide with those of
// block b (a zero-width element between the two lines).
void ExcludeCoinciding(TStaRange& ARange, const TTeskHEI_BLOCK& fk, const TTeskHEI_BLOCK& b) {
    if (fk.NN != b.NN || !fk.DATA || !b.DATA)
        return;
    for (int32_t k = 0; k < fk.NN; ++k) {
        const TTeskHEI_DATA p = fk.DATA[k], q = b.DATA[k];
        if (std::fabs(p.lsta1 - q.lsta1) < kSameSta && std::fabs(p.lsta2 - q.lsta2) < kSameSta &&
            std::fabs(p.d1 - q.d1) < kSameOffset && std::fabs(p.d2 - q.d2) < kSameOffset)
            ARange.Exclude(p.lsta1, p.lsta2);
    }
}

} // namespace

void MakePlotRage2(const TPlotRangeSource& ARoute, TStaRange& AStaRange, const TTeskHEI* OfkHei, int fkIdx,
                   int Lnn, double ssta, double esta) {
    AStaRange.Clear();
    AStaRange.Add(ssta, esta, 0, 0);
    const int e = JoinHeiIndex(fkIdx, Lnn);
    const int side = e > Lnn ? 1 : 0;
    const auto noseItem = [&](const TStaRangeItem& it) {
        const int lowest = static_cast<int>(static_cast<uint32_t>(it.Attr2()) >> 16);
        const int highest = static_cast<int>(static_cast<uint32_t>(it.Attr1()) >> 16);
        if (e < lowest || e > highest)
            AStaRange.Exclude(it.ssta(), it.esta());
    };
    if (const TNoseStaRangeList* list = ARoute.NoseList[side]) {
        for (int i = 0; i < list->Count(); ++i)
            noseItem(list->GetItems(i));
    } else if (const TStaRange* noses = ARoute.NoseRange[side]) {
        for (int i = 0; i < noses->Count(); ++i)
            noseItem((*noses)[i]);
    }
    const int blocks = OfkHei && OfkHei->Block ? OfkHei->hnn : 0;
    if (fkIdx > 0 && fkIdx < blocks) {
        int p = fkIdx - 1, q = fkIdx + 1;
        if (side == 0)
            std::swap(p, q);
        const auto kind = [&](int i) { return ARoute.WidthKind ? ARoute.WidthKind(i) : -1; };
        const bool lane = kind(fkIdx) == kWidthKindLane;
        if (p > 0 && p < blocks && lane && kind(p) != kWidthKindLane)
            ExcludeCoinciding(AStaRange, OfkHei->Block[fkIdx], OfkHei->Block[p]);
        if (q > 0 && q < blocks && (lane || kind(q) != kWidthKindLane))
            ExcludeCoinciding(AStaRange, OfkHei->Block[fkIdx], OfkHei->Block[q]);
    }
    if (const TStaRange* ex = ARoute.ExcludeRangeRD)
        for (int i = 0; i < ex->Count(); ++i)
            AStaRange.Exclude((*ex)[i].ssta(), (*ex)[i].esta());
}

void OffsetHei(THeiData& AHei, int n, const TTeskHEI_BLOCK& Source, double Distance) {
    if (n < 0 || n >= AHei.BlockCount())
        throw ERangeError("OffsetHei : out of index");
    // The source may be a block of the same data: copy it before resizing.
    const int32_t count = Source.NN > 0 && Source.DATA ? Source.NN : 0;
    std::vector<TTeskHEI_DATA> items(static_cast<std::size_t>(count));
    if (count > 0)
        std::memcpy(static_cast<void*>(items.data()), Source.DATA, items.size() * sizeof(TTeskHEI_DATA));
    char comment[40];
    std::memcpy(comment, Source.Comment, sizeof comment);
    const int32_t flg = Source.Flg;
    const double s1 = Source.Ssta, s2 = Source.Esta;
    TTeskHEI_BLOCK& b = *AHei.GetBlocks(n);
    HeiBlockSetDataCount(b, count);
    std::memcpy(b.Comment, comment, sizeof comment);
    b.Flg = flg;
    b.Ssta = s1;
    b.Esta = s2;
    for (int32_t i = 0; i < count; ++i) {
        TTeskHEI_DATA it = items[static_cast<std::size_t>(i)];
        it.d1 += Distance;
        it.d2 += Distance;
        b.DATA[i] = it;
    }
}

void OffsetHei(THeiData& AHei, const TTeskHEI_BLOCK& Source, const double (&Distance)[3]) {
    // A source inside AHei would move when the blocks are resized.
    TTeskHEI_BLOCK copy{};
    HeiBlockSetDataCount(copy, 0);
    std::memcpy(copy.Comment, Source.Comment, sizeof copy.Comment);
    copy.Flg = Source.Flg;
    copy.Ssta = Source.Ssta;
    copy.Esta = Source.Esta;
    const int32_t count = Source.NN > 0 && Source.DATA ? Source.NN : 0;
    HeiBlockSetDataCount(copy, count);
    if (count > 0)
        std::memcpy(static_cast<void*>(copy.DATA), Source.DATA,
                    static_cast<std::size_t>(count) * sizeof(TTeskHEI_DATA));
    struct Free {
        TTeskHEI_BLOCK& b;
        ~Free() { HeiBlockFree(b); }
    } release{copy};
    AHei.SetBlockCount(3);
    for (int i = 0; i < 3; ++i)
        OffsetHei(AHei, i, copy, Distance[i]);
}

} // namespace kel
