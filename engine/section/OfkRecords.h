#pragma once
// Operations of the width records (blocks, areas and their width, planned-
// height, cross-fall and surface tables): clear, free, copy, compare, the
// stream form they share with the .AWR file and drawing streams, queries and
// the station transforms. The records themselves are plain packed structs
// that the alignment library reads in place.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/records/OfkAreaIndex.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

namespace kel {

class TStream;

// Diagnostic texts that the system shows in a message box (row dumps); the
// UI installs a handler, the default writes to the debug output.
using TOfkNotice = std::function<void(const std::string&)>;
TOfkNotice SetOfkNoticeHandler(TOfkNotice handler);
void OfkNotice(const std::string& text);

// --- width rows ---
void Clear(TTeskOFK_DATA_FK& fk);
void FreeData(TTeskOFK_DATA_FK& fk);
void Assign(TTeskOFK_DATA_FK& dst, const TTeskOFK_DATA_FK& src);
inline TTeskOFK_MST_BLOCK* GetOfkMst(const TTeskOFK_DATA_FK& fk) {
    return fk.MstBlk;
}
// Reads the row count, a fresh master block and the rows. Counts are checked
// against the bytes left; more than kOfkMaxComponents components on a side
// are refused.
void LoadFromStream(TTeskOFK_DATA_FK& fk, TStream& S);
// An FK without a master block is written with an empty one, so that the
// form always reads back.
void SaveToStream(const TTeskOFK_DATA_FK& fk, TStream& S);

// --- planned-height position ---
void Clear(TTeskOFK_DATA_PH& ph);
void Assign(TTeskOFK_DATA_PH& dst, const TTeskOFK_DATA_PH& src);
void LoadFromStream(TTeskOFK_DATA_PH& ph, TStream& S);
void SaveToStream(const TTeskOFK_DATA_PH& ph, TStream& S);
int Mode1(const TTeskOFK_DATA_PH& ph);
int Mode2(const TTeskOFK_DATA_PH& ph);
std::string Mode1_Str(const TTeskOFK_DATA_PH& ph);
std::string Mode2_Str(const TTeskOFK_DATA_PH& ph);
bool IsInsertFH(const TTeskOFK_DATA_PH& ph);

// --- cross-fall rows (component counts passed in) ---
void Clear(TTeskOFK_DATA_SLP& slp);
void Assign(TTeskOFK_DATA_SLP& dst, const TTeskOFK_DATA_SLP& src, int nL, int nR);
void LoadFromStream(TTeskOFK_DATA_SLP& slp, TStream& S, int nL, int nR);
void SaveToStream(const TTeskOFK_DATA_SLP& slp, TStream& S, int nL, int nR);

// --- surface rows ---
void Clear(TTeskOFK_DATA_SFD& sfd);
void Assign(TTeskOFK_DATA_SFD& dst, const TTeskOFK_DATA_SFD& src);
void LoadFromStream(TTeskOFK_DATA_SFD& sfd, TStream& S);
void SaveToStream(const TTeskOFK_DATA_SFD& sfd, TStream& S);

// --- areas ---
void Clear(TTeskOFK_AREA& area);
void FreeData(TTeskOFK_AREA& area);
void Assign(TTeskOFK_AREA& dst, const TTeskOFK_AREA& src);
void SetComment(TTeskOFK_AREA& area, std::string_view text);
void LoadFromStream(TTeskOFK_AREA& area, TStream& S);
void SaveToStream(const TTeskOFK_AREA& area, TStream& S);
void DumpSLP(const TTeskOFK_AREA& area, int row);
// Component counts of the area's master block (0 without one).
int AreaNL(const TTeskOFK_AREA& area);
int AreaNR(const TTeskOFK_AREA& area);

// --- blocks ---
void Clear(TTeskOFK_BLOCK& block);
void FreeData(TTeskOFK_BLOCK& block);
void Assign(TTeskOFK_BLOCK& dst, const TTeskOFK_BLOCK& src);
bool Compare(const TTeskOFK_BLOCK& a, const TTeskOFK_BLOCK& b);
void SetComment(TTeskOFK_BLOCK& block, std::string_view text);
void LoadFromStream(TTeskOFK_BLOCK& block, TStream& S);
void SaveToStream(const TTeskOFK_BLOCK& block, TStream& S);

// Frees a heap width-data record with everything it owns; false for nullptr.
bool TeskOFK_Free(TTeskOFK*& P);
// OfkBlockAreaIndex (the area of a block that holds a station) is in
// core/records/OfkAreaIndex.h.

// The station range of width area AreaIdx on an alignment: from the area's
// start (the alignment's start for area 0) to the next area's start (the
// alignment's end for the last area), both clamped to the alignment.
void OfkAreaStaRange(const TTeskSYU& Syu, const TTeskOFK_BLOCK& block, int AreaIdx, double range[2]);
inline void GetAreaStaRange(const TTeskSYU& Syu, const TTeskOFK_BLOCK& block, int AreaIdx, double range[2]) {
    OfkAreaStaRange(Syu, block, AreaIdx, range);
}
inline void AreaStaRange(const TTeskSYU& Syu, const TTeskOFK_BLOCK& block, int AreaIdx, double range[2]) {
    OfkAreaStaRange(Syu, block, AreaIdx, range);
}
// A break index of a section (0 at the left edge, L at the centre) as a side
// (-1 at the centre) and the component index on it.
void FkIndexToSide(const TTeskOFK_MST_BLOCK& block, int breakIndex, int& side, int& index);

// --- queries ---
int GetAreaNo(const TTeskOFK_BLOCK& block, double Sta);
// (start, end) of an area; EAbort for an area number out of range.
std::pair<double, double> GetAreaSta(const TTeskOFK_BLOCK& block, int Idx, double ssta, double esta,
                                     double Epsilon);
double GetShift(const TTeskOFK_DATA_FK& fk, int StaNo);
double GetFK_DD(const TTeskOFK_DATA_FK& fk, int StaNo, int LR, int DataNo);
double GetFK_WW(const TTeskOFK_DATA_FK& fk, int StaNo, int LR, int DataNo);
double GetFk_Total(const TTeskOFK_DATA_FK& fk, int StaNo);
double GetMst_Total(const TTeskOFK_DATA_FK& fk);
double GetMaxFk_Roadway(const TTeskOFK_DATA_FK& fk, int StaNo);
double GetMaxFk_Walkway(const TTeskOFK_DATA_FK& fk, int StaNo);
double GetMaxMst_Roadway(const TTeskOFK_DATA_FK& fk);
double GetMaxMst_Walkway(const TTeskOFK_DATA_FK& fk);
int MaxFkIndex(const TTeskOFK_DATA_FK& fk, int lr, bool IsHogoInclude);
double GetMaxSlp(const TTeskOFK_DATA_SLP& slp, const TTeskOFK_MST_BLOCK* MstBlk, int StaNo);
bool IsKataSlp(const TTeskOFK_DATA_SLP& slp, const TTeskOFK_MST_BLOCK* MstBlk, int StaNo);
bool IsRoadwayKind(int kind);
bool IsWalkwayKind(int kind);
int CompareDoubles(double a, double b);

// --- station transforms ---
void ShiftSta(TTeskOFK_DATA_FK& fk, double OldSta, double NewSta);
void ShiftSta(TTeskOFK_DATA_SLP& slp, double OldSta, double NewSta);
void ShiftSta(TTeskOFK_DATA_SFD& sfd, double OldSta, double NewSta);
inline void ShiftSta(TTeskOFK_DATA_PH&, double, double) {}
void ShiftSta(TTeskOFK_AREA& area, double OldSta, double NewSta);
void ShiftSta(TTeskOFK_BLOCK& block, double OldSta, double NewSta);
void ReverseSta(TTeskOFK_DATA_FK& fk, double ssta, double esta, int LNN, int RNN);
void ReverseSta(TTeskOFK_DATA_SLP& slp, double ssta, double esta, int LNN, int RNN);
void ReverseSta(TTeskOFK_DATA_SFD& sfd, double ssta, double esta);
void ReverseSta(TTeskOFK_DATA_PH& ph, double ssta, double esta);
void ReverseSta(TTeskOFK_AREA& area, double ssta, double esta);
void ReverseSta(TTeskOFK_BLOCK& block, double ssta, double esta);

} // namespace kel
