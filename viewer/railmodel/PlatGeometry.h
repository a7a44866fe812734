#pragma once
// Plan geometry of platforms over the alignment library: a station's point
// on a track or one of its offset lines, the crossing of a straight line
// with a track (or offset line) inside a station range, the crossing of one
// track's normal with another, the signed distance between two evaluated
// points and the two platform-edge offset lines of a track.
//
// The crossing searches never raise: a failed search answers false with the
// evaluated point zeroed. The trailing `dx` of a crossing result carries the
// distance along the search line from its point to the crossing.
#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"

#include <vector>

namespace kel {

class TRailData;
class THeiData;
class TStaList;
struct TRailD_Rec;

// The point at ASta (the offset-line point with a block); always true.
bool GetRailXyd(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double ASta, TTeskXYD& AXyd);
// The candidate whose centre-line point lies nearest to (X, Y); ties keep
// the earlier one. The first candidate for an empty distance race; 0 for
// no candidates.
double NearestSyuSta(TTeskSYU* ASyu, double X, double Y, const std::vector<double>& AStas);
// The first candidate whose (offset-line) point lies on the line through
// (X, Y) in direction ADir, within 1e-6.
bool FindStaOnLine(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double X, double Y, double ADir,
                   const std::vector<double>& AStas, double& ASta);
// Sta1 equal to Sta2 (within 1e-8) searches the whole alignment; otherwise
// the range in ascending order widened by 1e-4 on each side.
bool SyuLineCross(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double Sta1, double Sta2, double X, double Y,
                  double ADir, TTeskXYD& AXyd);
// The crossing found on the centre line first, then refined on the offset
// line near it; AXyd.dx is the distance along the line.
bool SyuLineCrossEx(TTeskSYU* ASyu, TTeskHEI_BLOCK* ABlock, double Sta1, double Sta2, double X, double Y,
                    double ADir, TTeskXYD& AXyd);
// A's point at AStaA and where A's normal there crosses B's offset line (or
// centre line) within BSta1 .. BSta2.
bool GetCrossXyd(TTeskSYU* ASyuA, TTeskSYU* ASyuB, TTeskHEI_BLOCK* ABlockB, double BSta1, double BSta2,
                 double AStaA, TTeskXYD& AXydA, TTeskXYD& AXydB);
// Plan distance between the centre points, positive when B lies on the
// right of A's direction.
double GetSignedDistance(const TTeskXYD& A, const TTeskXYD& B);
// Near edge: the rail data's platform edge on the side (left for 0, right
// otherwise); far: AWidth beyond it, to the right for a non-zero side flag.
void GetPlatEdgeOffsets(int ASide, double AWidth, const TRailD_Rec& ARec, double& ANear, double& AFar);
// Writes item AItem of block ABlock, offsets rounded to 5 and stations to 6
// decimals; linear when the rounded offsets differ.
void SetHeiItem(THeiData& AHei, int ABlock, int AItem, double Sta1, double D1, double Sta2, double D2);
// Two blocks, near and far edge, one item per consecutive pair of stations;
// no blocks for fewer than two stations.
void MakePlatHeiBlocks(TRailData& ARail, int ASide, double AWidth, const TStaList& AStaList, THeiData& AHei);

} // namespace kel
