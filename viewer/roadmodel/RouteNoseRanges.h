#pragma once
// Nose station ranges: the record of one nose's stations on the ramp and on
// the main line, and the nose range list in which a route keeps, piece by
// piece along its stations, which ramps join it on its left and right.
#include "core/values/StaRange.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TRDRouteData;
struct TNOSE_OUT;
struct TNoseHeiData;

struct TNoseStaRange {
    double stRmp = 0, edRmp = 0; // on the ramp, ordered
    double stCL = 0, edCL = 0;   // on the main line, ordered
    double BpStaC = 0, BpStaR = 0;
    double NpStaC = 0, NpStaR = 0;
};

// Fills r from the nose's points and height settings; a height mode of 0 or
// less leaves it unchanged. In height mode 2 the main-line range runs from
// the nose point to the taper end.
void SetNoseStaRange(TNoseStaRange& r, const TNOSE_OUT& o, const TNoseHeiData& h);

class TNoseStaRangeItem : public TStaRangeItem {
public:
    enum : std::int32_t { kLeft = 1, kRight = 2 };
    std::int32_t FMode = 0;
    std::int32_t FFB[2] = {0, 0};
    TRDRouteData* FRouteData[2] = {nullptr, nullptr};

    void Assign(const TStaRangeItem& Source) override;
    std::unique_ptr<TNoseStaRangeItem> Clone() const;
    // Side 0 left, 1 right; other sides raise EListError.
    std::int32_t GetFB(int lr) const;
    void SetFB(int lr, std::int32_t v);
    TRDRouteData* GetRamp(int lr) const;
    void SetRamp(int lr, TRDRouteData* r);
    bool IsLeft() const noexcept { return (FMode & kLeft) != 0; }
    bool IsRight() const noexcept { return (FMode & kRight) != 0; }
    void SetIsLeft(bool v) noexcept { FMode = v ? (FMode | kLeft) : (FMode & ~kLeft); }
    void SetIsRight(bool v) noexcept { FMode = v ? (FMode | kRight) : (FMode & ~kRight); }
    bool IsSelf() const noexcept { return FMode == 0; }
};

// Items sorted by station, not overlapping. Held in chunks so that a merge
// costs its own pieces, not the length of the list.
class TNoseStaRangeList {
public:
    TNoseStaRangeList() = default;
    TNoseStaRangeList(const TNoseStaRangeList&) = delete;
    TNoseStaRangeList& operator=(const TNoseStaRangeList&) = delete;

    std::int32_t Count() const noexcept { return FCount; }
    // EListError for an index out of range.
    TNoseStaRangeItem& GetItems(std::int32_t nIdx);
    const TNoseStaRangeItem& GetItems(std::int32_t nIdx) const;
    void Clear();
    void Assign(const TNoseStaRangeList& Source);
    // Appends a copy of N at the end, unmerged (the caller keeps the order).
    void Append(const TNoseStaRangeItem& N);
    // Merges a copy of N: pieces it covers gain its sides (a side already
    // there keeps its nose index and ramp), pieces are split at its ends and
    // the stations it covers outside every piece become pieces of their own.
    void AddNoseRange(const TNoseStaRangeItem& N);

private:
    using TItems = std::vector<std::unique_ptr<TNoseStaRangeItem>>;
    static constexpr std::size_t kChunk = 256;
    // First global index whose item satisfies a predicate that is false
    // then true along the list; Count() when none.
    template <class Pred> std::int32_t FirstWhere(Pred p) const;
    void Locate(std::int32_t p, std::size_t& b, std::size_t& o) const;
    // Moves items [p, q) out, leaving empty slots for Replace to drop.
    void TakeRun(std::int32_t p, std::int32_t q, TItems& Out);
    // Items [p, q) are replaced by Items.
    void Replace(std::int32_t p, std::int32_t q, TItems Items);
    void Reindex();

    std::vector<TItems> FChunks;
    std::vector<std::int32_t> FStart; // global index of each chunk's first item
    std::int32_t FCount = 0;
};

} // namespace kel
