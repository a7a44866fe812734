#pragma once
// Railway cross-sections: the clearance envelope of one track at one station
// in the plane across the track (mm, x to the right, y up from rail level,
// origin at the track centre before cant).
//
// An outline is first a closed list of vertices joined by straight lines and
// circular arcs (TNubItemList), each vertex carrying an attribute that tells
// its role; the list is widened per side, rotated by the cant, turned into
// plane elements and densified into a TZimPolyline whose point Z holds the
// vertex attribute. A TZimSection builds its four outlines (base, bottom
// band, top, trolley) from a clearance-limit set and a station result of the
// track.
#include "engine/drawing/MakePolyline.h"
#include "engine/rail/Housen.h"
#include "engine/rail/RailRangeSta.h"
#include "engine/rail/ZimConst.h"
#include "platform/mathul/Mathul.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

class TZimLimData;

enum TNubItemAttr : uint8_t {
    NUBKEN_NP = 0,      // plain vertex
    NUBKEN_CL = 1,      // on the track centre line
    NUBKEN_WP = 2,      // centre-line vertex moved by widening; every dummy vertex
    NUBKEN_LN = 3,      // marked vertex of the lower outline (subway G and M)
    NUBKEN_HTOP_L = 4,  // upper end of the left outermost vertical edge
    NUBKEN_HBTM_L = 5,  // lower end of it
    NUBKEN_HTOP_R = 6,  // upper end of the right outermost vertical edge
    NUBKEN_HBTM_R = 7,  // lower end of it
    NUBKEN_HTOP_BL = 8, // upper outer corner of the left bottom band
    NUBKEN_HBTM_BL = 9, // lower outer corner of it
    NUBKEN_HTOP_BR = 10,
    NUBKEN_HBTM_BR = 11,
};

#pragma pack(push, 1)
struct TNubAttrRec {
    TNubItemAttr Attr1 = NUBKEN_NP;
    TNubItemAttr Attr2 = NUBKEN_NP;
    uint8_t fill[2] = {0, 0};
    int32_t DivCount = 0;
};
#pragma pack(pop)
static_assert(sizeof(TNubAttrRec) == 8);

// The length of arc over which the circumscribed tangent polygon of a circle
// of radius R (mm) stays within 1 mm of it.
double ArcDivLength(double R);

class TNubItemList {
public:
    void AddPoint(double dX, double dY, double dR, int DivCount, TNubItemAttr Attr);
    void AddPoints(const TNubItemList& AList, int Idx1, int Idx2);
    // Appends the source's vertices; attributes and division counts become
    // the source's. Elements are not copied.
    void Assign(const TNubItemList& Src);
    void Clear();

    int Count() const { return FPoly.Count(); }
    double X(int i) const { return FPoly.GetPoint(i).dX; }
    double Y(int i) const { return FPoly.GetPoint(i).dY; }
    double R(int i) const { return FPoly.GetPoint(i).dZ; }
    void SetR(int i, double r);
    TNubItemAttr GetAttr(int i) const { return static_cast<TNubItemAttr>(FAttr.at(i)); }
    void SetAttr(int i, TNubItemAttr v) { FAttr.at(i) = v; }
    int GetDivCount(int i) const { return FDivCount.at(i); }
    void SetDivCount(int i, int v) { FDivCount.at(i) = v; }

    // Appends one element per pair of consecutive vertices.
    void MakeNubSenkei();
    // Densifies the elements into APoly (appended); point Z is the attribute.
    void GetPolyline(TMakePolyline& APoly);
    int NubCount() const { return static_cast<int>(FSen.size()); }
    TSENKEId* GetNubSen(int i) { return &FSen.at(i); }
    const TSENKEId* GetNubSen(int i) const { return &FSen.at(i); }
    TNubAttrRec* GetNubAttr(int i) { return &FSenAttr.at(i); }
    const TNubAttrRec* GetNubAttr(int i) const { return &FSenAttr.at(i); }

    void Wide(double Value) { Wide(Value, 0, Count() - 1, true, true); }
    void Wide(double Value, int Index1, int Index2, bool flg1, bool flg2);
    void Rotate(double cx, double cy, double dx, double dy, double Angle);
    void Rotate(double cx, double cy, double dx, double dy, double SinValue, double CosValue);

    bool CalcDD1(double d2, double h, double& dd) const;
    bool CalcDD2(double d2, double& dd, double& hh) const;
    // Zero-length WP elements at the centre-line joints where the outline was
    // not widened.
    void SetDummyNubSen();

private:
    void InsertSen(int Index, const TSENKEId& E, TNubItemAttr A1, TNubItemAttr A2);

    TMakePolyline FPoly;
    std::vector<uint8_t> FAttr;
    std::vector<int32_t> FDivCount;
    std::vector<TSENKEId> FSen;
    std::vector<TNubAttrRec> FSenAttr;
};

class TZimPolyline : public TMakePolyline {
public:
    int GetAttr(int Idx) const;
    int AttrToIdx(int nAttr, int nIndex) const;
    bool AttrToIdx3(int nAttr, int (&Idx)[3]) const;
    void SetDummyPoint();
};

enum TCantType : int32_t { ctNormal = 0, ctPropeller = 1 };

#pragma pack(push, 1)
struct TZimConvParam3D {
    double cx = 0, cy = 0, cz = 0;
    double cs = 0;
    double sinsg = 0, cossg = 1;
    THousen Housen{};
};
#pragma pack(pop)
static_assert(sizeof(TZimConvParam3D) == 96);

inline constexpr const char* kMakeSectionRailTypeError = "MakeSection: 不正なRailType";

class TZimSection {
public:
    TZimSection();
    TZimSection(const TZimSection&) = delete;
    TZimSection& operator=(const TZimSection&) = delete;

    void SetRailD(TRailCalcMode ACalcMode, const TRailD_Rec& Rec);
    void SetRailD(const TZimSection& ASect);
    // Builds every outline for the current settings; the item lists must be
    // empty (a new section or one after Clear). An unknown rail type raises
    // EKelError with the outlines empty.
    void MakeSection(const TZimLimData& ALimData);
    void Clear();
    void SetDummyPoint();

    void CalcCantXY(double x, double y, double& ax, double& ay);
    void Get3DPolyline(TMakePolyline& ABasePoly, TMakePolyline& ATopPoly, THousen& AHousen, double cx,
                       double cy, double cz, double cs);
    void Get3DPolyline(TMakePolyline& ABasePoly, TMakePolyline& ATopPoly, TMakePolyline& ATroPoly,
                       THousen& AHousen, double cx, double cy, double cz, double cs);
    static void Polyline2Dto3D(const TMakePolyline& APoly2D, const TZimConvParam3D& Param3D,
                               TMakePolyline& APoly3D);
    static void InitConvParam3D(double cx, double cy, double cz, double cs, TZimConvParam3D& Param);

    bool CalcDD1(double d2, double h, double& dd) const;
    bool CalcDD2(double d2, double& dd, double& hh) const;
    bool ptInBase(double x, double y) const { return FBasePoly.PtInPolygon(x, y); }
    bool ptInTop(double x, double y) const { return FTopPoly.PtInPolygon(x, y); }

    int GetBaseAttr(int i) const { return FBasePoly.GetAttr(i); }
    int GetTopAttr(int i) const { return FTopPoly.GetAttr(i); }
    int GetTroAttr(int i) const { return FTroPoly.GetAttr(i); }
    int GetBaseNubIdx(int i) const { return FBaseNubIdx.at(i); }
    int GetTopNubIdx(int i) const { return FTopNubIdx.at(i); }
    int GetTroNubIdx(int i) const { return FTroNubIdx.at(i); }
    int BaseNubIdxCnt() const { return static_cast<int>(FBaseNubIdx.size()); }
    int TopNubIdxCnt() const { return static_cast<int>(FTopNubIdx.size()); }
    int TroNubIdxCnt() const { return static_cast<int>(FTroNubIdx.size()); }

    const TZimPolyline& BasePoly() const { return FBasePoly; }
    const TZimPolyline& TopPoly() const { return FTopPoly; }
    const TZimPolyline& BtmPoly() const { return FBtmPoly; }
    const TZimPolyline& TroPoly() const { return FTroPoly; }
    const TNubItemList& BaseNub() const { return FBaseNub; }
    const TNubItemList& TopNub() const { return FTopNub; }
    const TNubItemList& BtmNub() const { return FBtmNub; }
    const TNubItemList& TroNub() const { return FTroNub; }
    bool NeedWideTro() const { return FNeedWideTro; }

    double C() const { return FC; }
    void SetC(double v) { FC = v, FChangeFlg = true; }
    double H() const { return FH; }
    void SetH(double v) { FH = v; }
    double G() const { return FG; }
    void SetG(double v) { FG = v, FChangeFlg = true; }
    double S() const { return FS; }
    void SetS(double v) { FS = v, FChangeFlg = true; }
    TCantType CType() const { return FCType; }
    void SetCType(TCantType v) { FCType = v, FChangeFlg = true; }
    bool CHoldCenter() const { return FCHoldCenter; }
    void SetCHoldCenter(bool v) { FCHoldCenter = v, FChangeFlg = true; }
    TRailCalcMode CalcMode() const { return FCalcMode; }
    void SetCalcMode(TRailCalcMode v) { FCalcMode = v, FChangeFlg = true; }
    bool IsFormL() const { return FIsFormL; }
    bool IsFormR() const { return FIsFormR; }
    void SetIsForm(bool L, bool R) { FIsFormL = L, FIsFormR = R; }
    // Widening of a side (0 left, 1 right) for the body (1), upper part (2)
    // and lower part (3).
    void SetWide(int lr, int part, double v);
    double GetWide(int lr, int part) const;
    double CantRad() { return UpdateCant(), FCantRad; }

private:
    struct Half;
    void UpdateCant();
    void MergeHalves(TNubItemList& Target, const TNubItemList& Left, const TNubItemList& Right);
    // Six emptied working lists for the halves and bands of one outline,
    // kept with the section so that their storage is reused.
    TNubItemList* Work();
    // The base and bottom outlines of the DC and AC types: W holds the left
    // and right halves in 0 and 1 and the left and right bands in 2 and 3;
    // the left ones are mirrored into 4 and 5, the outer widths applied from
    // row 4 (right) or LeftOuterFrom (left) to Last, the inner ones from row
    // 0 to 3 (right) or LeftInnerTo (left), and the halves joined.
    void JoinWidenedHalves(TNubItemList* W, int Last, int LeftOuterFrom, int LeftInnerTo);
    void MakeBaseDC(const TZimLimData& L);
    void MakeBaseAC(const TZimLimData& L);
    void MakeBaseSS(const TZimLimData& L);
    void MakeBaseG(const TZimLimData& L);
    void MakeBaseM(const TZimLimData& L);
    void MakeBaseH(const TZimLimData& L);
    void MakeTopDC(const TZimLimData& L);
    void MakeTopAC(const TZimLimData& L);
    void MakeTrolleyDC(const TZimLimData& L);
    void MakeTrolleyAC(const TZimLimData& L);

    TRailCalcMode FCalcMode = RCM_Zim;
    bool FNeedWideTro = false;
    TZimPolyline FBasePoly, FTopPoly, FBtmPoly, FTroPoly;
    TNubItemList FBaseNub, FTopNub, FBtmNub, FTroNub;
    TNubItemList FWork[6];
    std::vector<int32_t> FBaseNubIdx, FTopNubIdx, FTroNubIdx, FBtmNubIdx;
    bool FIsFormL = false, FIsFormR = false;
    TCantType FCType = ctNormal;
    bool FCHoldCenter = true;
    double FC = 0, FH = 0, FG = 1067.0, FS = 0;
    double FWL1 = 0, FWR1 = 0, FWL2 = 0, FWR2 = 0, FWL3 = 0, FWR3 = 0;
    bool FChangeFlg = true;
    double FCantRad = 0, FCantSin = 0, FCantCos = 1;
    double FCx = 0, FCMvX = 0;
};

// One section per station; owns its sections.
class TZimSectList {
public:
    virtual ~TZimSectList() = default;
    virtual void Clear() { FList.clear(); }
    TZimSection& GetItem(int nIndex);
    int Add();
    void Delete(int nIndex);
    int Count() const { return static_cast<int>(FList.size()); }
    void SetCount(int n);

private:
    std::vector<std::unique_ptr<TZimSection>> FList;
};

// Helpers of the section builders, in the section's axes.
// Height above x of the circle of radius R whose highest point is (0, yTop);
// yTop − R where the vertical line misses it.
double ArcHeightAt(double x, double yTop, double R);
// The upper crossing (xv, yv) of the circle centred (0, yc) with radius R
// with x = xv and the right-hand crossing xh of it with y = yh.
bool CircleCrossXY(double xv, double yh, double yc, double R, double& yv, double& xh);
// Division count of the arc from (0, yTop) with radius +R to the circle's
// point above x.
int CalcArcDivCount(double R, double x, double yTop);

} // namespace kel
