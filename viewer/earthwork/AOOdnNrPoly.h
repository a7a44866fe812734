#pragma once
// Slope polylines: where a section line crosses the offset lines of a
// side's fixed slope heads (shoulder protection, drainage, slope faces and
// berms), the points of those works with their offsets along the line and
// their heights, grouped into one polyline per slope body.
#include "core/records/TeskSyu.h"
#include "engine/drawing/MakePolyline.h"
#include "viewer/earthwork/AOCross.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

struct TAOCalcStd_Rec;
class TAONrFixHeads;
class TAONrFixHeadList;
class THeiData;
class TStaList;
class TAONrMeshLineList;

enum TAOOdnNrPntType : std::uint8_t { opt_Hogo = 0, opt_Rohai = 1, opt_NrKdn = 2 };

struct TAOOdnNrPnt_Rec {
    TAOOdnNrPntType nType = opt_Hogo;
    std::int32_t nSe = 0; // works: 0 start, 1 end; slopes: 0/1 slope start/end, 2/3 berm start/end
    std::int32_t idx = 0; // the tier, or 1 + the line of a protection bottom or ascent point
    TTeskXYD Xyd{};
    double dx = 0;
    double dy = 0;
    std::int32_t EarthDir = 0;

    std::string DebugString() const;
};

struct TAOOdnNrPolyLine_Rec {
    std::int32_t CacheID = 0;
};

class TAOOdnNrPolyLine {
public:
    explicit TAOOdnNrPolyLine(bool AOrtho = false) : FIsOrtho(AOrtho) {}
    TAOOdnNrPolyLine(const TAOOdnNrPolyLine&) = delete;
    TAOOdnNrPolyLine& operator=(const TAOOdnNrPolyLine&) = delete;

    void Clear();
    void Assign(const TAOOdnNrPolyLine& Src);
    // As Assign, moving the points of Src, which is left empty (its used
    // flag stays).
    void TakeFrom(TAOOdnNrPolyLine& Src);
    int Add(const TAOOdnNrPnt_Rec& Rec);
    TAOOdnNrPnt_Rec* GetItems(int idx) { return &FList.at(static_cast<std::size_t>(idx)); }
    const TAOOdnNrPnt_Rec* GetItems(int idx) const { return &FList.at(static_cast<std::size_t>(idx)); }
    TAOOdnNrPnt_Rec* First() { return GetItems(0); }
    const TAOOdnNrPnt_Rec* First() const { return GetItems(0); }
    TAOOdnNrPnt_Rec* Last() { return GetItems(Count() - 1); }
    const TAOOdnNrPnt_Rec* Last() const { return GetItems(Count() - 1); }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOOdnNrPolyLine_Rec* Data() noexcept { return &FData; }
    const TAOOdnNrPolyLine_Rec* Data() const noexcept { return &FData; }
    bool IsOrtho() const noexcept { return FIsOrtho; }
    bool HasUsed() const noexcept { return FHasUsed; }
    void SetHasUsed(bool v) noexcept { FHasUsed = v; }
    int AscCount() const noexcept { return static_cast<int>(FListAsc.size()); }
    const TAOOdnNrPnt_Rec& AscItems(int idx) const { return FListAsc.at(static_cast<std::size_t>(idx)); }

    const TMakePolyline& GetPolyNrKdn();
    const TMakePolyline& GetPolyHogo();
    const TMakePolyline& GetPolyRohai();
    const TMakePolyline& GetPolyAsc();
    std::int32_t GetEarthDir() const { return First()->EarthDir; }

    void CalcHeitoPoly(TAOCalcStd_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3],
                       TAONrFixHeads& FixHead, THeiData& HeiData, TAOOdnNrPntType nHeiType,
                       const TStaList* ClSta);
    void CalcHogoSub(TAOCalcStd_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3],
                     TAONrFixHeads& FixHead, const TStaList* ClSta);
    void calcHogoAsc(TAOCalcStd_Rec& lpRec, const double (&PSta)[2], const double (&PLine)[3],
                     TAONrFixHeads& FixHead, const TStaList* ClSta);
    void xSort();
    void DivLineSort();
    void DivPurgeOrder();

private:
    // The protection's start and end points (indexes), false without both.
    bool HogoEnds(int& s0, int& s1, double (&ab)[2], const double (&PSta)[2]) const;
    TMakePolyline& Poly(TMakePolyline& P, TAOOdnNrPntType t);

    friend class TAOOdnNrPolyLineList;
    TAOOdnNrPolyLine_Rec FData;
    bool FIsOrtho;
    // Points by value: a section makes hundreds of them.
    std::vector<TAOOdnNrPnt_Rec> FList;
    TMakePolyline FPolyNrKdn, FPolyHogo, FPolyAsc, FPolyRohai;
    bool FHasUsed = false;
    std::vector<TAOOdnNrPnt_Rec> FListAsc;
};

// The section of the side at a station from the heads' fixed lines: at a
// head station its own lines, between two heads the blend of both; false
// before the first and after the last head.
bool OdnNrMeshAt(TAOCalcStd_Rec& lpRec, TAONrFixHeads& FixHead, double ASta, TAONrMeshLineList& AMesh);

class TAOOdnNrPolyLineList {
public:
    explicit TAOOdnNrPolyLineList(TAOOdnCalcTypes ACalcMode = {});
    TAOOdnNrPolyLineList(const TAOOdnNrPolyLineList&) = delete;
    TAOOdnNrPolyLineList& operator=(const TAOOdnNrPolyLineList&) = delete;

    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOOdnNrPolyLine* GetItems(int idx) const { return FList.at(static_cast<std::size_t>(idx)).get(); }
    void Clear() { FList.clear(); }
    int Add(std::unique_ptr<TAOOdnNrPolyLine> lpList);
    void AddPolyList(const TAOOdnNrPolyLineList& lpList);
    // The polylines of lpList moved to the end of this list.
    void TakePolyList(TAOOdnNrPolyLineList& lpList);
    void CalcHeadListToOdnPoly(TAOCalcStd_Rec& lpRec, TAONrFixHeadList& FixHead, const double (&PSta)[2],
                               const double (&PLine)[3]);

    // The raw crossings of one group, split into slope bodies and appended;
    // Line is left without points.
    void DivLine(TAOOdnNrPolyLine& Line);

private:
    void CalcHead(TAOCalcStd_Rec& lpRec, TAONrFixHeads& Heads, const double (&PSta)[2],
                  const double (&PLine)[3]);
    void CalcHeadLines(TAOCalcStd_Rec& lpRec, TAONrFixHeads& Heads, const double (&PSta)[2],
                       const double (&PLine)[3], const TStaList* ClSta);

    TAOOdnCalcTypes FCalcMode;
    std::vector<std::unique_ptr<TAOOdnNrPolyLine>> FList;
};

} // namespace kel
