#pragma once
// The cross-section calculation: a straight section line cut across every
// route taking part (the normal of one route at a station, or any line in
// plan), giving per route the calculated lines met on it, each with its
// width polyline and the slope polylines of both sides, and optionally the
// cross-section result record of each route.
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AOOdnFkPoly.h"
#include "viewer/earthwork/AOOdnNrPoly.h"
#include "viewer/slope/TeskOW3H.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TTeskOdnNrCacheList;
class TTeskOdnNrCache;
class TTeskOdnCache;
class TOfkMstData;

enum TAOAddHalfMode : std::uint8_t { ahmDelete = 0, ahmAdd = 1, ahmCLOnly = 2 };

class TAOOdnCalcLine {
public:
    TAOOdnCalcLine() = default;
    TAOOdnFkPolyLine& FkPoly() noexcept { return FFkPoly; }
    TAOOdnNrPolyLine& GetNrPoly(int lr) { return FNrPoly[lr ? 1 : 0]; }
    std::string FszName, FszSta;

private:
    TAOOdnFkPolyLine FFkPoly;
    TAOOdnNrPolyLine FNrPoly[2];
};

class TAOOdnCalcLines {
public:
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    TAOOdnCalcLine& Items(int i) const { return *FList.at(static_cast<std::size_t>(i)); }
    void Add(std::unique_ptr<TAOOdnCalcLine> L) { FList.push_back(std::move(L)); }
    void Clear() { FList.clear(); }
    // By the absolute offset of the centre-line point, nearest first.
    void SortList();

private:
    std::vector<std::unique_ptr<TAOOdnCalcLine>> FList;
};

class TAOOdnCalcInfo {
public:
    explicit TAOOdnCalcInfo(std::int32_t aid);
    ~TAOOdnCalcInfo();
    TAOOdnCalcInfo(const TAOOdnCalcInfo&) = delete;
    TAOOdnCalcInfo& operator=(const TAOOdnCalcInfo&) = delete;

    std::int32_t Id() const noexcept { return FID; }
    TTeskOdnNrCache* AraData() const noexcept { return FAraData; }
    double Sta1() const noexcept { return FSta[0]; }
    double Sta2() const noexcept { return FSta[1]; }
    void SetSta(double s1, double s2) noexcept {
        FSta[0] = s1;
        FSta[1] = s2;
    }
    TAOOdnCalcLines& OdnLine() noexcept { return FOdnLine; }
    int Count() const noexcept { return FOdnLine.Count(); }
    // std::out_of_range outside the lines.
    TAOOdnCalcLine& GetOdnLineItems(int idx) const { return FOdnLine.Items(idx); }
    bool IsCalc() const noexcept { return FIsCalc; }
    bool IsFkCalc() const noexcept { return FIsFkCalc; }
    bool IsNrCalc() const noexcept { return FisNrCalc; }
    const TM4_OP3_Kekka_Data& Ok() const noexcept { return FOk; }

    void InitCalc(TTeskOdnNrCacheList* AList);
    void DoneCalc();
    void CalcPoly(const double (&PLine)[3], TAOOdnFkPolyLineList& FkList, TAOOdnNrPolyLineList& NrList);
    // ATake moves the lines out of the lists (which the caller then drops)
    // instead of copying them.
    void MakeOdnLine(TAOOdnFkPolyLineList& FkList, TAOOdnNrPolyLineList& NrList, bool ATake = false);
    void MakeOkData();
    // A deep copy of the record to POK; this route's record is emptied.
    void SetOKdata(TM4_OP3_Kekka_Data& POK);

    bool FIsHogoinclude = true;
    bool FIsMakeOkShift = true;
    TAOAddHalfMode FAddHalfMode = ahmDelete;
    bool FIsSimpliMode = false;
    double FSimpleDist = 0;
    bool FIsSectMode = false;
    bool FIsLandXMLMode = false;
    bool FIsOdnNr = true;

private:
    TAOOdnNrPolyLine* FindNrPoly(TAOOdnNrPolyLineList& NrList, std::int32_t id, const TAOOdnFkPnt_Rec& e);

    std::int32_t FID;
    double FSta[2] = {0, 0};
    TTeskOdnNrCache* FAraData = nullptr;
    TAOCalcFk_Rec FFkRec;
    TAOCalcStd_Rec FNrRec[2];
    bool FIsCalc = false, FIsFkCalc = false, FisNrCalc = false;
    TAOOdnCalcLines FOdnLine;
    TM4_OP3_Kekka_Data FOk;
};

class TAOOdnCalc {
public:
    TAOOdnCalc(TTeskOdnNrCacheList* AList, bool AIsFHExecute, bool AIsHogoInclude);
    ~TAOOdnCalc();
    TAOOdnCalc(const TAOOdnCalc&) = delete;
    TAOOdnCalc& operator=(const TAOOdnCalc&) = delete;

    int Count() const noexcept { return static_cast<int>(FCalcList.size()); }
    TAOOdnCalcInfo& Items(int i) const { return *FCalcList.at(static_cast<std::size_t>(i)); }
    bool IsFHExecute() const noexcept { return FIsFHExecute; }
    void SetIsFHExecute(bool v) noexcept { FIsFHExecute = v; }
    bool IsHogoInclude() const noexcept { return FIsHogoInclude; }
    void SetIsHogoInclude(bool v);
    bool IsMakeOkShift() const noexcept { return FIsMakeOkShift; }
    void SetIsMakeOkShift(bool v);
    TAOAddHalfMode AddHalfMode() const noexcept { return FAddHalfMode; }
    void SetAddHalfMode(TAOAddHalfMode v) noexcept { FAddHalfMode = v; }
    bool IsSimpliMode() const noexcept { return FIsSimpliMode; }
    void SetIsSimpliMode(bool v) noexcept { FIsSimpliMode = v; }
    double SimpleDist() const noexcept { return FSimpleDist; }
    void SetSimpleDist(double v) noexcept { FSimpleDist = v; }
    bool IsSectMode() const noexcept { return FIsSectMode; }
    void SetIsSectMode(bool v) noexcept { FIsSectMode = v; }
    bool IsLandXMLMode() const noexcept { return FIsLandXMLMode; }
    void SetIsLandXMLMode(bool v) noexcept { FIsLandXMLMode = v; }
    // The results of Calc(PLine) and CalcOdn take the lines of their own
    // work lists instead of copying them (off: copies, as Calc with the
    // caller's lists does).
    bool IsTakeLines() const noexcept { return FIsTakeLines; }
    void SetIsTakeLines(bool v) noexcept { FIsTakeLines = v; }

    void ClearCalcList() { FCalcList.clear(); }
    int AddCalcID(std::int32_t nId, bool AIsOdnNr);
    void BeginCalc();
    void EndCalc();
    void Calc(const double (&PLine)[3]);
    void Calc(const double (&PLine)[3], TAOOdnFkPolyLineList& FkPoly, TAOOdnNrPolyLineList& NrPoly);
    void CalcOdn(TTeskOdnCache& AraCache, double dSta);

private:
    void ExecCalc(const double (&PLine)[3], TAOOdnFkPolyLineList& FkList, TAOOdnNrPolyLineList& NrList,
                  bool AMakeOk, bool ATake);

    TTeskOdnNrCacheList* FAraList;
    std::vector<std::unique_ptr<TAOOdnCalcInfo>> FCalcList;
    bool FIsCalc = false;
    bool FIsFHExecute;
    bool FIsHogoInclude;
    bool FIsMakeOkShift = true;
    TAOAddHalfMode FAddHalfMode = ahmDelete;
    bool FIsSimpliMode = false;
    double FSimpleDist = 0;
    bool FIsSectMode = false;
    bool FIsLandXMLMode = false;
    bool FIsTakeLines = true;
};

// Width rows of both sides of a result record from a width polyline.
void MakeSakuzuData(TAOOdnFkPolyLine& P, TM4_OP3_Kekka_Data& R);
// A one-block width master from the width rows of a result record.
std::unique_ptr<TOfkMstData> OkDataToOfkMst(const TM4_OP3_Kekka_Data& R);

} // namespace kel
