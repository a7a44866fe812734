#pragma once
// What the cross-section and slope calculations need around one station of
// a route: the cross-section result record with its drawing points, tiers,
// protective lines and extra results; the planned-height offset lines of a
// width block; the offset lines of every width component per area; the
// points where a section line meets the planned-height lines; the 3D slope
// polylines of a station.
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "viewer/slope/NoriHead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TOrvPrec;
class THeiData;
class TPolylineList;
class TMakePolyline;
struct TRectX;

// The value of a Double field that has none.
inline constexpr double kOW3HMissing = -1e11;

#pragma pack(push, 1)
// One drawing point of a cross-section side.
struct TM4_OP3_Sakuzu_Data {
    std::int32_t AWRTP;  // kind of the width component
    double d;            // offset from the centre
    double h1, h2;       // heights before and after a step
    double Slp;          // cross-fall
    bool FHFLG;          // the planned-height (FH) point
    char Name[20];       // component name (system code page), flag byte last
    double mh;           // a height of the point
    std::int32_t ofkIdx; // indexes into the width data
    std::int32_t LOfkIdx;

    // d, h1, h2, Slp and mh at the XY precision (the shared one when nil).
    void Round(const TOrvPrec* Prec = nullptr);
    std::string DebugText() const;
};
#pragma pack(pop)
static_assert(sizeof(TM4_OP3_Sakuzu_Data) == 73);

enum class TM4_OP3_LineAttr { la_None, la_HogoUnder, la_HogoOver };

// The 3D slope polylines of a station (both lists borrowed).
struct T3dNorimenOP3Data {
    TPolylineList* PCurPoly = nullptr;
    TPolylineList* POtherPoly = nullptr;

    // The plan box of PCurPoly's points; false when it has none.
    bool GetRect(TRectX& dRect) const;
    // The end point of the polylines of both lists whose offset lies nearest
    // to dHaba, counting only ends on dHaba's side of the centre.
    bool SearchNrKdnEdge(double dHaba, double& dx, double& dy) const;
};

// The cross-section result of one station. A copy is deep: it owns its own
// points, tiers, extra results and protective lines.
class TM4_OP3_Kekka_Data {
public:
    TM4_OP3_Kekka_Data();
    TM4_OP3_Kekka_Data(const TM4_OP3_Kekka_Data& Src);
    TM4_OP3_Kekka_Data& operator=(const TM4_OP3_Kekka_Data& Src);
    ~TM4_OP3_Kekka_Data();

    double sta = 0;
    double PH = 0;
    double PHD[2] = {0, 0};
    double Shift = 0;
    double CenH = 0;
    double Hanare = 0;
    double x = 0, y = 0;
    std::int32_t num[2] = {0, 0};
    std::vector<TM4_OP3_Sakuzu_Data> data[2];
    std::int32_t nnum[2] = {0, 0};
    std::vector<TNoriData> ndata[2];
    double GH = 0;
    double LRPH[2] = {0, 0};
    std::int32_t AreaNo = 0;
    bool InterFlg = false;
    char HabName[160] = {};
    double HabW[2] = {0, 0}, HabH[2] = {0, 0};
    double StaFH[2] = {0, 0};
    bool DrawFukuFlg = false, InterRangeFlg = false;
    std::int32_t EXnum = 0;
    std::vector<TM4_OP3_Kekka_Data> EXdata;
    bool CorrectFlg = false;
    T3dNorimenOP3Data* Pt3dNorimen = nullptr; // not owned
    std::unique_ptr<TPolylineList> HogoLine[2];

    // Cleared, 100 zeroed points a side, two empty protective-line lists.
    void InitOudan();
    // Points, tiers, extra results and protective lines released.
    void FreeOudan() noexcept;
    // A deep copy of ASrc.
    void Assign(const TM4_OP3_Kekka_Data& ASrc);
    void Round(const TOrvPrec* Prec = nullptr);
    // False when a side's road-edge height and its first tier's start
    // height differ by more than 1e-6.
    bool IsNoriOK() const;
    double GetRoadEdgeH(int lr) const;
    int AddHogoLine(int lr, TM4_OP3_LineAttr Attr, const TMakePolyline& ALine);
    std::string DebugText() const;

    // The point count of a side, never beyond the points held.
    int Count(int lr) const;
    // Gives a side room for n points (zeroed) and count n.
    void SetRoom(int lr, int n);
    // Cuts a side's points to its count.
    void CutToCount(int lr);
};

// The planned-height offset lines of a width block: block 0 left, block 1
// right (an object without blocks when fewer than two stations are found).
std::unique_ptr<THeiData> MakePhHei(TTeskSYU* Syu, TTeskOFK_BLOCK* OfkBlock);

// One offset-line set per width area: block 0 the centre line, blocks 1 to
// nL the left components (nL the outermost), blocks nL+1 to nL+nR the right
// ones. An area without a master keeps an empty set.
void MakeAreaHeiList(TTeskSYU* Syu, TTeskOFK_BLOCK* OfkBlock,
                     std::vector<std::unique_ptr<THeiData>>& HeiList);
void FreeAreaHeiList(std::vector<std::unique_ptr<THeiData>>& HeiList) noexcept;

// The station of the crossing nearest to APnt (x, y, direction) of the line
// through APnt with the offset line Line, within StaRange (equal ends: the
// whole alignment). 0, 2001 without alignment data, or the alignment
// library's error. Sta is unchanged when no crossing evaluates.
std::int32_t NearestCrossSta(TTeskSYU* Syu, TTeskHEI_BLOCK* Line, const double (&StaRange)[2],
                             const double (&APnt)[3], double& Sta);

// PHD, LRPH and StaFH of both sides where the section line through APnt
// (the centre point and the section direction) meets the planned-height
// lines PhHei; kOW3HMissing for a side that has none.
void CalcFhPoints(TTeskSYU* Syu, TTeskJSF_BLOCK* JsfBlock, TTeskOFK_BLOCK* OfkBlock, TTeskHEI* PhHei,
                  const double (&APnt)[3], TM4_OP3_Kekka_Data& Kekka);

} // namespace kel
