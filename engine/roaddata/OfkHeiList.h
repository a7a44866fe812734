#pragma once
// Offset lines built from cross-section widths: for one width area, one
// offset line per cross-section element (and one for the centre), held in a
// THeiData; a list of them for all areas of a width block; and the combined
// element number split into side and element.
//
// Block order after construction: [centre, left nl-1 .. left 0, right 0 ..
// right nr-1]; the ordered forms move the centre between the sides:
// [left nl-1 .. left 0, centre, right 0 .. right nr-1], the order of the
// combined element number.
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/HeiData.h"

#include <memory>
#include <vector>

namespace kel {

// The offset lines of width area AreaIndex (without a block: one line of
// offset 0 over the whole alignment). An area index outside the block gives
// an object without blocks.
std::unique_ptr<THeiData> MakeHeiDataFromOfk(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex);
// The same with the centre moved between the left and the right lines.
std::unique_ptr<THeiData> MakeOfkHeiData(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex);
// Block Block of MakeOfkHeiData(Syu, Ofk, AreaIndex) alone, as the only
// block of the answer (no block when that has none of that index): one line
// converted instead of the whole area.
std::unique_ptr<THeiData> MakeOfkHeiLine(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, int AreaIndex, int Block);

// An owned list of offset-line objects (one per width area) and one further
// owned object.
class THeiList {
public:
    using TExtraObject = THeiData::TExtraObject;

    THeiList() = default;
    THeiList(const THeiList&) = delete;
    THeiList& operator=(const THeiList&) = delete;
    ~THeiList() { Clear(); }

    int Add(std::unique_ptr<THeiData> Item);
    // Frees every item and the extra object.
    void Clear();
    int Count() const { return int(FItems.size()); }
    // EListError for an index outside the list.
    THeiData& GetHeiData(int Index) const;
    THeiData& HeiData(int Index) const { return GetHeiData(Index); }
    TExtraObject* ExtraObject() const { return FExtraObject.get(); }
    void SetExtraObject(std::unique_ptr<TExtraObject> Obj) { FExtraObject = std::move(Obj); }

private:
    std::vector<std::unique_ptr<THeiData>> FItems;
    std::unique_ptr<TExtraObject> FExtraObject;
};

// Clears the list, then one item per area of the block (one item of no
// block without a block).
void MakeHeiListFromOfk(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, THeiList& List);
// The same with every item in the ordered form.
void MakeOfkHeiList(TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, THeiList& List);

// The combined element number as side (-1 centre, 0 left, 1 right) and the
// element on that side; nr is not used.
void SplitOfkIndex(int nl, int nr, int Index, int& Side, int& Element);

} // namespace kel
