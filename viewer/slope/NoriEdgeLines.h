#pragma once
// The result of converting the slope heads of one side: per tier seven edge
// lines (slope start, slope foot, five berm points) as offset-line blocks
// with their height profiles; and the head accessors the converters share
// (tier point offsets and heights, zero slopes, kind changes, the road edge
// at a station, the walk over the heads in a station range).
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "platform/sys/KelError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TNoriHead;
class TNorimen;
class THeiData;
class TJsfData;

// A tier point index outside 0 to 6.
class ENoriDDError : public EKelError {
public:
    ENoriDDError() : EKelError("GetNoriDD") {}
};

// Offset of point Index (0 slope start, 1 slope foot, 2 to 6 the berm
// points) of tier Tier (0-based) on side lr, plus the head's shift. Without
// tiers: the road-edge offset; a tier beyond the last: the last slope foot.
double GetNoriDD(const TNoriHead& Head, int Tier, int Index, int lr);
// Height of the same point (no shift); Base receives the first tier's slope
// start height. Without tiers both are 0.
double GetNoriDH(const TNoriHead& Head, int Tier, int Index, int lr, double& Base);
// The same for row Row of the output (tier Row / 7, point Row % 7).
double GetNoriDHRow(const TNoriHead& Head, int Row, int lr, double& Base);
// The tiers of side lr have neither height nor width (both below 1e-5).
bool IsZeroNori(const TNoriHead& Head, int lr);
// Cut and fill heads of different kind (with bZero also a change between a
// slope and a slope of no extent).
bool IsNoriChange(const TNoriHead* Head, const TNoriHead* Other, int lr, bool bZero);
// Road-edge offset OD and planned height OH of side lr at Sta. Without a
// width block both stay; without a profile block OH stays.
void GetRoadEdge(int lr, TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, double Sta,
                 double& OH, double& OD);
// While one is alive, GetRoadEdge on this thread keeps the offset lines it
// builds per width area instead of building them at every call; the width
// data must not change meanwhile. Scopes nest.
class TRoadEdgeCacheScope {
public:
    TRoadEdgeCacheScope();
    ~TRoadEdgeCacheScope();
    TRoadEdgeCacheScope(const TRoadEdgeCacheScope&) = delete;
    TRoadEdgeCacheScope& operator=(const TRoadEdgeCacheScope&) = delete;
    struct TCache;

private:
    std::unique_ptr<TCache> FCache;
    TCache* FPrev;
};

// The first head from Start that is valid (ValidStaType2 when bStrict) and
// lies in [Sta1, Sta2] (equal ends: anywhere); -1 when none.
int NextNoriHeadInRange(const TNorimen& Nori, double Sta1, double Sta2, int Start, bool bStrict);

// Names of the output: block of tier t (1-based) and line k; item name of a
// segment by the kinds of its two ends (0 cut, else fill).
std::string NoriEdgeBlockName(int Tier1, int Line);
std::string NoriKiriMoriName(int StartKind, int EndKind);

// The growing result of one side. Rows are 7 per tier; each row gathers its
// items and profile points and is turned into the record and profile
// object at the end.
class TNoriEdgeLines {
public:
    // maxTiers 0 still gives one row.
    TNoriEdgeLines(int MaxTiers, double Sta1, double Sta2, bool WithProfiles);

    int Rows() const noexcept { return static_cast<int>(FItems.size()); }
    bool WithProfiles() const noexcept { return FProfiles; }
    // An item of row Row named by the two kinds with item code Code in the
    // comment's last byte; mode 1 exactly when the offsets differ.
    void AddItem(int Row, double Sta1, double D1, double Sta2, double D2, int KindP, int KindC,
                 std::uint8_t Code);
    std::vector<TTeskHEI_DATA>& Items(int Row) { return FItems[static_cast<std::size_t>(Row)]; }
    // Profile points of a row after the reserved first one.
    std::vector<TTeskJSF_DATA>& Points(int Row) { return FPoints[static_cast<std::size_t>(Row)]; }
    void AddPoint(int Row, double Sta, double Hyoko, std::int32_t InpFlg, double Vcl = 0);

    // Puts the first point at Ssta and the last at Esta into every row now
    // (heights of their neighbours); MakeJsf then takes the points as they
    // are. Point j of a closed row is Points(Row)[j].
    void Close(double Ssta, double Esta);
    bool Closed() const noexcept { return FClosed; }

    // The record (hnn = rows, blocks named, range Sta1..Sta2, Flg 0).
    std::unique_ptr<THeiData> MakeHei() const;
    // The profiles: per row a first point at Ssta with the height of the
    // next, the row's points, a last point at Esta with the height of the
    // one before; vcl, vcr and slope 0. Nil without profiles.
    std::unique_ptr<TJsfData> MakeJsf(double Ssta, double Esta) const;

private:
    double FSta1, FSta2;
    bool FProfiles;
    bool FClosed = false;
    std::vector<std::vector<TTeskHEI_DATA>> FItems;
    std::vector<std::vector<TTeskJSF_DATA>> FPoints;
};

} // namespace kel
