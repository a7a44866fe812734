#pragma once
// A platform beside railway tracks, computed section by section.
//
// TRailRoad is one railway line with the platform settings that apply on
// it (side, edge band, surface width and slope, slab thickness, station
// range and pitch) and its two platform edge lines (PlatHei: block 0 the
// near edge, block 1 the band end). TPlatDData is the platform section at
// one station: line A's record (TPlatD_Rec: edge, band end and far end in
// the section frame and in plan), for a two-edge platform two records of
// line B where A's normal crosses B's edge lines, and the closed slab
// outline in 3D (Poly3D) and in A's section plane (Poly2D), one attribute
// per point (0 normal, -2 folded because the bands meet, -1 because they
// overlap). TPlatDList holds the sections of one platform in station order.
//
// Calling order: load or set up the lines, MakePlatHei on each, then
// MakePlatD per station. Section positions are (lateral, height above the
// rail level); the lateral axis is positive on the right of the line.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/rail/RailRangeSta.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TRailLineData;
class TRailData;
class TRailList;
class THeiData;
class TJsfData;
class TStaList;
struct TTeskJSF_BLOCK;
struct TTeskNN;

// The reference values of one edge at one station, millimetres.
class TPlatERValue {
public:
    double D_PreValue = 0, D_Value = 0, H_PreValue = 0, H_Value = 0;
    void Clear() { D_PreValue = D_Value = H_PreValue = H_Value = 0; }
    void Assign(const TPlatERValue& Source);
    // The four Doubles, 32 bytes.
    void SaveToStream(TStream& AStm) const;
    void LoadFromStream(TStream& AStm);
};

// One line's cross-section result at one station.
struct TPlatD_Rec {
    bool Succeed = false;
    TTeskXYD Xyd{};
    double RL = 0, H = 0, HL = 0, L = 0;
    TRailD_Rec RailD{};
    double Rail_Sit = 0, Rail_CX = 0, Rail_CY = 0, Rail_LX = 0, Rail_LY = 0, Rail_RX = 0, Rail_RY = 0;
    double Plat_X[3] = {0, 0, 0};
    double Plat_Y[3] = {0, 0, 0};
    TPointX Pnt[3];
    void Clear() { *this = TPlatD_Rec{}; }
};

// Resolves the data-file name of a line record to the project's control;
// nullptr when the project does not know it.
using TPlatFileResolver = std::function<TDataFileCtl*(const std::string& FileName)>;

class TRailRoad {
public:
    // Bytes of the line record after its file name.
    static constexpr int kFixedSize = 1085;
    static constexpr int kFillSize = 1011;

    TRailRoad();
    virtual ~TRailRoad();
    TRailRoad(const TRailRoad&) = delete;
    TRailRoad& operator=(const TRailRoad&) = delete;

    virtual void Clear();
    void init();
    // File name, then the fixed 1085 bytes; the fields as they stand.
    virtual void SaveToStream(TStream& AStm);
    // Resolves the file name (resolver, else the project library) and loads
    // the line from it; an unknown name clears the line. EReadError for a
    // record cut short, before any setting changes.
    virtual void LoadFromStream(TStream& AStm);
    bool LoadFromDataFileCtl(TDataFileCtl* ADataFile);
    void SetResolver(TPlatFileResolver R) { FResolver = std::move(R); }

    bool GetPlatD(double ASta, TPlatD_Rec& Rec);
    bool MakePlatStaList(TStaList& AStaL);
    bool MakePlatHei();

    // --- properties
    TRailLineData& RPTLine() { return *FRPTLine; }
    TDataFileCtl* DataFileCtl() const;
    std::string Name() const;
    TTeskSYU* Syu() const;
    TTeskSYU* BaseSyu() const;
    TRailList& Rail() const;
    TRailData* CurRail();
    TJsfData* Jsf() const;
    TTeskJSF_BLOCK* CurJsf();
    TTeskNN* CurNin();
    bool IsSyu() const;
    bool IsRail() const;
    bool IsJsf() const;
    bool IsNin() const;
    bool IsRoad() const { return IsSyu() && IsRail() && IsJsf(); }
    double SyuSSta() const;
    double SyuESta() const;
    double SSta();
    void SetSSta(double v) { FSSta = v; }
    double ESta();
    void SetESta(double v) { FESta = v; }
    int32_t RailIdx();
    void SetRailIdx(int32_t v);
    int32_t JsfIdx();
    void SetJsfIdx(int32_t v);
    int32_t NinIdx();
    void SetNinIdx(int32_t v);
    int32_t nPit();
    void SetnPit(int32_t v) { FnPit = v < 0 ? -v : v; }
    double dPit();
    void SetdPit(double v) { FdPit = v < 0 ? -v : v; }
    int32_t RoundFlg();
    void SetRoundFlg(int32_t v) { FRoundFlg = v; }
    bool bAxis() const { return FbAxis; }
    void SetbAxis(bool v) { FbAxis = v; }
    bool DispWidth() const { return FDispWidth; }
    void SetDispWidth(bool v) { FDispWidth = v; }
    bool ExcludeSyuSta() const { return FExcludeSyuSta; }
    void SetExcludeSyuSta(bool v) { FExcludeSyuSta = v; }
    bool ExcludeJyuSta() const { return FExcludeJyuSta; }
    void SetExcludeJyuSta(bool v) { FExcludeJyuSta = v; }
    bool SkipRailSta() const { return FSkipRailSta; }
    void SetSkipRailSta(bool v) { FSkipRailSta = v; }
    int32_t PF_Posi() const { return FPF_Posi; }
    void SetPF_Posi(int32_t v) { FPF_Posi = v; }
    int32_t PF_Sgn() const { return FPF_Posi != 0 ? 1 : -1; }
    int32_t PF_Block() const { return FPF_Block; }
    void SetPF_Block(int32_t v) { FPF_Block = v < 0 ? -v : v; }
    int32_t PF_Wide();
    void SetPF_Wide(int32_t v) { FPF_Wide = v < 0 ? -v : v; }
    double PF_Slope() const { return FPF_Slope; }
    void SetPF_Slope(double v) { FPF_Slope = v; }
    int32_t PF_Atu() const { return FPF_Atu; }
    void SetPF_Atu(int32_t v) { FPF_Atu = v < 0 ? -v : v; }
    THeiData& PlatHei() { return *FPlatHei; }
    bool bPit() const { return FbPit; }
    // The stored fields, unclamped (what the record holds).
    double RawSSta() const { return FSSta; }
    double RawESta() const { return FESta; }
    int32_t RawPF_Wide() const { return FPF_Wide; }

private:
    std::unique_ptr<TRailLineData> FRPTLine;
    bool FbPit = true;
    double FdPit = 5.0;
    bool FbAxis = false, FDispWidth = false, FExcludeSyuSta = false, FExcludeJyuSta = false,
         FSkipRailSta = false;
    std::array<uint8_t, kFillSize> Fill{};
    double FSSta = 0, FESta = 0;
    int32_t FRailIdx = 0, FJsfIdx = 0, FNinIdx = -1, FnPit = 0, FRoundFlg = 1, FPF_Posi = 0, FPF_Block = 1200,
            FPF_Wide = 2000;
    double FPF_Slope = 1.0;
    int32_t FPF_Atu = 100;
    std::unique_ptr<THeiData> FPlatHei;
    TPlatFileResolver FResolver;
};

class TPlatDData {
public:
    TPlatDData();
    virtual ~TPlatDData();
    TPlatDData(const TPlatDData&) = delete;
    TPlatDData& operator=(const TPlatDData&) = delete;

    int32_t PF_TYPE = 0;
    TRailRoad* ALine = nullptr; // not owned
    TRailRoad* BLine = nullptr; // not owned
    TMakePolyline Poly3D;
    std::vector<int32_t> Attr3D;
    TMakePolyline Poly2D;
    std::vector<int32_t> Attr2D;
    TPlatD_Rec APlatD;
    TPlatD_Rec BPlatD[2];
    TPlatERValue A_ERValue, B_ERValue;
    std::string Comment;
    double ADist = 0, BDist = 0, Plat_L = 0, Plat_FullL = 0, Plat_Slope = 0;

    virtual void Clear();
    bool MakePlatD(int32_t AType, TRailRoad* LineA, TRailRoad* LineB, double ASta);
    bool MakePlatD(double ASta);
    bool Make3DPoly();
    bool Make2DPoly();
    void Reverse3DPoly();
    void Reverse2DPoly();
    void Add3DPoint(double dX, double dY, double dZ, int32_t dAattr);
    void Add3DPoint(const TPointX& dPnt, int32_t dAattr) { Add3DPoint(dPnt.dX, dPnt.dY, dPnt.dZ, dAattr); }
    void Add2DPoint(double dX, double dY, int32_t dAattr);
    TPointX GetPoly3D(int Idx) const;
    TPointX GetAPnt(int nIndex) const { return APlatD.Pnt[nIndex]; }
    TPointX GetBPnt(int nIndex) const { return BPlatD[nIndex].Pnt[nIndex]; }
    void GetERValueArray(std::vector<double>& VALUEARY_D, std::vector<double>& VALUEARY_H,
                         bool GetAValue) const;

    double ABlock() const;
    double AWide() const;
    double AAtu() const;
    double ASlope() const;
    double BBlock() const;
    double BWide() const;
    double BAtu() const;
    double BSlope() const;
    // 0 the band ends meet, 1 A's band end is nearer to A's centre, -1 the
    // bands overlap.
    int InterChk() const;

    double A_STA() const { return APlatD.Xyd.sta; }
    double B_STA() const { return BPlatD[0].Xyd.sta; }
    double A_X() const { return APlatD.Xyd.xx; }
    double A_Y() const { return APlatD.Xyd.yy; }
    double A_RL() const { return APlatD.RL; }
    double A_HL() const { return APlatD.HL; }
    double A_H() const { return APlatD.H; }
    double A_L() const { return APlatD.L; }
    double B_RL() const { return BPlatD[0].RL; }
    double B_HL() const { return BPlatD[0].HL; }
    double B_H() const { return BPlatD[0].H; }
    double B_L() const { return BPlatD[0].L; }
};

class TPlatDList {
public:
    TPlatDList() = default;
    virtual ~TPlatDList() = default;
    TPlatDList(const TPlatDList&) = delete;
    TPlatDList& operator=(const TPlatDList&) = delete;

    virtual void Clear() { FList.clear(); }
    int Add();
    void Delete(int nIndex);
    // ERangeError for an index outside the list.
    TPlatDData& GetItem(int nIndex) const;
    int Count() const { return static_cast<int>(FList.size()); }
    void SetCount(int Value);

private:
    std::vector<std::unique_ptr<TPlatDData>> FList;
};

} // namespace kel
