#pragma once
// The formation level widened on canted curves. TZimKimenKakuList holds
// the widening of every curve of a railway list over the curve's range
// (transitions included): the larger side gets the formation entries'
// widening at the curve's cant. The widened formation list repeats the
// track's formation entries, cut at the alignment's ends, with the
// widening over each range added to its widths (widening mm / 1000).
#include "core/values/StaRange.h"
#include "engine/rail/RailLists.h"

#include <memory>
#include <utility>
#include <vector>

namespace kel {

class TRailList;
class TRailData;
class TOfkData;
class TOfkMstData;

struct TZimKimenKakuItem {
    double sta1 = 0, sta2 = 0;   // sta1 <= sta2
    double KakuL = 0, KakuR = 0; // mm
};

class TZimKimenKakuList {
public:
    void Clear() { FList.clear(); }
    void Add(double ASta1, double ASta2, double ALKaku, double ARKaku);
    int Count() const { return static_cast<int>(FList.size()); }
    const TZimKimenKakuItem& Item(int i) const { return FList.at(static_cast<size_t>(i)); }
    // The largest widening of each side over the items meeting [ASta1,
    // ASta2] (touching counts); false, both 0, when none does.
    bool GetKaku(double ASta1, double ASta2, double& ALKaku, double& ARKaku) const;
    // Rebuilt from the curves of the list and its current track.
    void MakeKakuList(TRailList* ARailList);

private:
    std::vector<TZimKimenKakuItem> FList;
};

// A widened copy of ASrc over ASta1 .. ASta2; nothing for a zero range.
void AddKimenKakuItem(double ASta1, double ASta2, const TZimKimenKakuList& AList, const TRailKimen_Rec& ASrc,
                      TRailKimen& ADest);
void MakeKimenKakuData(TRailKimen& ADest, TRailList& AList, TRailData& ATrack, TRailKimen& ASrc);
// The widened formation of the list's current track (of ATrack) into AKimen.
void MakeKakuData(TRailKimen& AKimen, TRailList& AList);
void MakeKakuDataOf(TRailKimen& AKimen, TRailList& AList, TRailData* ATrack);

// The formation level as a cross-section width master: one block, one
// component a side (type 16, the first formation entry's Width, height
// -KimenH / 1000).
std::unique_ptr<TOfkMstData> MakeKimenOfkMst(TRailData& ATrack);
// (width, height) pairs of one side of a master block.
using TKimenFkPairs = std::vector<std::pair<double, double>>;
void AddFkRec(TKimenFkPairs& APairs, double AWidth, double AHeight);
void SetKimenFK(TOfkMstData& AMst, int ABlock, int ASide, const TKimenFkPairs& APairs);
// Block ABlock of AOfk as the widened formation of the list's current
// track: 1 built, 0 without a current track.
int MakeKimenBlock(TOfkData& AOfk, int ABlock, TRailList& AList);

// One set of section solids per platform side: group 0 the clearance
// ranges without platform, 1 left, 2 right, 3 both.
struct TRailFormGroup {
    TStaRange StaRange;
    TRailFormRange FormRange;
    void Clear() {
        StaRange.Clear();
        FormRange.Clear();
    }
};
// Fills groups 0 .. n (AGroups points at n + 1 of them) over ASta1 .. ASta2.
void SplitFormGroups(TRailFormGroup* AGroups, int n, double ASta1, double ASta2, TRailData& ATrack);

} // namespace kel
