#pragma once
// The stations at which a railway track is drawn and modelled (the
// alignment's own stations and every station where the railway data
// change), their reduction to the stations where the evaluated result
// changes, and the offset lines made of the cross-sections at those
// stations.
//
// Station kinds written into the lists: 0x1 plain, 0x2 main point (its row
// index the attribute), 0x20000 widening transition ("W逓減"), 0x40000 cant
// transition ("C逓減"), 0x80000 slack transition ("S逓減"), 0x100000 cant zero
// point or end of a cant range of mode 6, 0x8000000 extended cant range.
#include "core/records/TeskJsf.h"
#include "core/records/TeskNN.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/roaddata/HeiData.h"

#include <cstdint>
#include <memory>

namespace kel {

class TRailData;
class TRailDList;
class TZimSection;
class TZimSectList;

// The offset lines of a track (made by TRailData::MakeHeiData): base, top,
// trolley, rail, clearance and its maxima, bottom clearance and its maxima,
// platform edges; and the section at the alignment's start.
struct TRailHeiLines {
    TRailHeiLines();
    ~TRailHeiLines();
    THeiData BHei, THei, TroHei, RHei, DHei, DHeiMax, BDHei, BDHeiMax, PHei;
    std::unique_ptr<TZimSection> HeiSect;
    bool MakeHeiFlg = false;
};

inline constexpr uint32_t kRailStaPlain = 0x1;
inline constexpr uint32_t kRailStaMain = 0x2;
inline constexpr uint32_t kRailStaWide = 0x20000;
inline constexpr uint32_t kRailStaCant = 0x40000;
inline constexpr uint32_t kRailStaSlack = 0x80000;
inline constexpr uint32_t kRailStaCantZero = 0x100000;
inline constexpr uint32_t kRailStaCantEx = 0x8000000;

// Sta1 equal to Sta2 means the whole alignment; Sta1 > Sta2 is swapped.
// Pitch mode 0 whole multiples of the pitch, 1 every pitch from Sta1, 2
// every pitch from each main point, 3 no pitch stations or range ends.
void MakeRailStaList(TTeskSYU* ASyu, TTeskJSF_BLOCK* AJsf, TRailData* ARail, TTeskNN* ANin, double APitch,
                     double Sta1, double Sta2, int32_t APitMode, TStaList& AList, bool ACross, bool AExMain,
                     bool AExJsf, bool ASkipRail);
// Adds the stations where the track's data change in [Sta1, Sta2].
void AddRailStaList(TRailData& ARail, double Sta1, double Sta2, TStaList& AList, bool ACross, bool AZero);
void MakeSyuStaList(TTeskSYU* ASyu, TRailData* ARail, double Sta1, double Sta2, TStaList& AList);
void AddWideStaList(TRailData& ARail, double Sta1, double Sta2, TStaList& AList);
// Where a widening falling to zero over [s1a, s2a] meets one rising from
// zero over [s1b, s2b] in the plane of station and widening.
bool CrossWideLines(int32_t W1a, int32_t W2a, double s1a, double s2a, int32_t W1b, int32_t W2b, double s1b,
                    double s2b, double& ASta);
bool SameRailD(const TRailD_Rec& A, const TRailD_Rec& B);
// The stations (and results) of the track's alignment stations where the
// evaluated result differs from a neighbour's, with the first and last.
void MakeRailDStaList(TStaList& AStaList, TRailDList& ARailDList, TTeskSYU* ASyu, TRailData& ARail,
                      bool AExtend, double Sta1, double Sta2);
// Targets, each may be null: base, top, trolley, rails, clearance, platform
// edges, clearance maxima, bottom clearance, bottom maxima.
struct TRailHeiTargets {
    THeiData *BHei = nullptr, *THei = nullptr, *TroHei = nullptr, *RHei = nullptr, *DHei = nullptr,
             *PHei = nullptr, *DHeiMax = nullptr, *BDHei = nullptr, *BDHeiMax = nullptr;
};
void MakeRailHei(TTeskSYU* ASyu, TRailData& ARail, bool AExtend, double APitch, double Sta1, double Sta2,
                 int32_t APitMode, const TRailHeiTargets& ATargets);
// Kind 0 base, 1 top, 8 trolley, 2 rails, 3 clearance, 4 platform edges, 5
// clearance maxima, 6 bottom clearance, 7 bottom maxima.
void MakeSectHei(TRailData& ARail, const TStaList& AStaList, const TRailDList& ARailDList,
                 TZimSectList& ASectList, int AKind, THeiData* AHei);
// Block n from the stations and the offsets (point X) of a polyline of the
// same length; an empty polyline gives the block no items.
void StaListToHeiBlock(const TStaList& AStaList, const TMakePolyline& APoly, int n, THeiData& AHei);
void MakeMaxMinPolyline(const TMakePolyline& A, const TMakePolyline& B, bool ALarger, TMakePolyline& AOut);
// The first point of each section's base (bottom) outline with the
// attribute, in metres, and the stations of the sections that have one.
void GetBasePolyAttrPoints(TZimSectList& ASectList, const TStaList& AStaList, int AAttr, TMakePolyline& APoly,
                           TStaList& AHitSta);
void GetBtmPolyAttrPoints(TZimSectList& ASectList, const TStaList& AStaList, int AAttr, TMakePolyline& APoly,
                          TStaList& AHitSta);
// Two blocks "<track>WL" and "<track>WR" at ADist plus the outer widening.
void MakeTouchHei(TTeskSYU* ASyu, TRailData& ARail, double ADist, double APitch, double Sta1, double Sta2,
                  int32_t APitMode, THeiData& AHei);

} // namespace kel
