#pragma once
// Slope heads by station: the slope definition of one side at one station
// (earth direction, option flags, earthwork definition, the slope lines
// calculated from it and three cross-section polylines), and the heads of
// one side ordered by station.
#include "engine/drawing/MakePolyline.h"
#include "viewer/earthwork/AOEarth.h"
#include "viewer/earthwork/AONrLine.h"
#include "viewer/earthwork/AOPtnKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TAOComConfig;
class TOrvODNGrdData;
class TOrvODNGLList;
class TAONrHeadList;

// What a head list needs of the model that holds it: the ground data and
// the hooks that keep the model's station lists in step with the heads.
class IAONrHeadOwner {
public:
    virtual ~IAONrHeadOwner() = default;
    virtual TOrvODNGrdData* Grd() = 0;
    virtual void AddHeadSta(int lr, double dSta) = 0;
    virtual void DeleteHeadSta(int lr, double dSta) = 0;
};

#pragma pack(push, 1)
struct TAONrHeadData_Rec {
    double Sta;
    std::int32_t lr;
    Bool8 IsEarthJudge;
    std::int32_t EarthJudge;
    Bool8 IsAutoCalc;
    Bool8 AutoCalc;
    std::int32_t EarthDir;
    Bool8 IsFkEdge;
    Bool8 IsNrInter;
    Bool8 IsUsedMdl;
    Bool8 IsNrMdlEdge;
    Bool8 IsNrMdlShift;
    Bool8 IsManualSetting;

    void InitData();
    // "盛", "切", "平", else "－".
    std::string CurEarthDirName() const;
    std::string szHeadFkEdge() const { return IsFkEdge ? "端" : "－"; }
    std::string szHeadNrInter() const { return IsNrInter ? "交" : "－"; }
};
static_assert(sizeof(TAONrHeadData_Rec) == 29);
#pragma pack(pop)

class TAONrHeadData {
public:
    explicit TAONrHeadData(TAONrHeadList* AOwner);
    ~TAONrHeadData();
    TAONrHeadData(const TAONrHeadData&) = delete;
    TAONrHeadData& operator=(const TAONrHeadData&) = delete;

    TAONrHeadList* Owner() const noexcept { return FOwner; }
    TAONrHeadData_Rec* Data() noexcept { return &FData; }
    const TAONrHeadData_Rec* Data() const noexcept { return &FData; }
    double Sta() const noexcept { return FData.Sta; }
    void SetSta(double v) noexcept { FData.Sta = v; }
    std::int32_t lr() const noexcept { return FData.lr; }
    void Setlr(std::int32_t v) noexcept { FData.lr = v; }
    std::int32_t EarthDir() const noexcept { return FData.EarthDir; }
    void SetEarthDir(std::int32_t v) noexcept { FData.EarthDir = v; }
    bool IsFkEdge() const noexcept { return FData.IsFkEdge; }
    bool IsNrInter() const noexcept { return FData.IsNrInter; }
    bool IsUsedMdl() const noexcept { return FData.IsUsedMdl; }
    bool IsAllAutoEnabled() const noexcept { return FData.IsEarthJudge && FData.IsAutoCalc; }
    TAOEarth& Nori() noexcept { return FNori; }
    const TAOEarth& Nori() const noexcept { return FNori; }
    TAONrLineList& NrLine() noexcept { return FNrLine; }
    const TAONrLineList& NrLine() const noexcept { return FNrLine; }
    TMakePolyline& InterPoly() noexcept { return FInterPoly; }
    TMakePolyline& EarthPoly() noexcept { return FEarthPoly; }
    // The ground polyline as stored, without the refresh of GlPoly.
    TMakePolyline& GrdPolyRaw() noexcept { return FGrdPoly; }
    // The ground polyline, refreshed from the model's ground data when that
    // has an entry at the head's station.
    TMakePolyline& GlPoly();
    TOrvODNGrdData* Grd() const;

    // The model's configuration for the next CalcNrLine; reset by it.
    TAOComConfig* FOdnConfig = nullptr;

    void Clear();
    void SaveToStream(TStream& AStream);
    void LoadFromStream(TStream& AStream);
    void Assign(TAONrHeadData& Source);

    void GetPoly(TMakePolyline& lpPoly, TAOGrdPolyType nMode);
    void GetPoly(TMakePolyline& lpPoly, int nMode);
    // Slope lines down or up to the ground lpPoly (into the head's own
    // lines when lpNrLine is nil); true when the slope reached the ground.
    bool CalcNrLine(const TMakePolyline& lpPoly, TAONrLineList* lpNrLine, bool IsHogoLine, bool IsFarSide,
                    bool IsKInterGen);
    void InitKmEdge(const TPointX& dNrEdge);
    void CalcEdgeConnect(const TPointX& dNrEdge, int nEarth, double dHeight, double dWidth);
    void CalcEdgeClear(const TPointX& dNrEdge);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta) { FData.Sta += NewSta - OldSta; }

private:
    TAONrHeadList* FOwner;
    TAONrHeadData_Rec FData{};
    TAOEarth FNori;
    TAONrLineList FNrLine;
    TMakePolyline FGrdPoly, FInterPoly, FEarthPoly;
};

class TAONrHeadList {
public:
    explicit TAONrHeadList(int ALr, IAONrHeadOwner* AOwner = nullptr) : FLr(ALr), FOwner(AOwner) {}
    TAONrHeadList(const TAONrHeadList&) = delete;
    TAONrHeadList& operator=(const TAONrHeadList&) = delete;

    int Lr() const noexcept { return FLr; }
    IAONrHeadOwner* Owner() const noexcept { return FOwner; }
    void SetOwner(IAONrHeadOwner* v) noexcept { FOwner = v; }
    TOrvODNGrdData* Grd() const { return FOwner ? FOwner->Grd() : nullptr; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }
    // nil outside the list.
    TAONrHeadData* Items(int nIdx) const;
    // EListError on an empty list.
    TAONrHeadData& First() const;
    TAONrHeadData& Last() const;

    void Clear() { FList.clear(); }
    int Add(double dSta);
    void Insert(int nIdx, double dSta);
    void Delete(int nidx);
    bool IndexOfSta(double dSta, int& nIdx) const {
        bool f = false;
        nIdx = IndexOfSta2(dSta, 1e-8, f);
        return f;
    }
    int IndexOfSta(double dSta, bool& bFind) const { return IndexOfSta2(dSta, 1e-8, bFind); }
    int IndexOfSta2(double dSta, double dEps, bool& bFind) const;
    void Sort();
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    void Assign(const TAONrHeadList& Source);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    // Ground entries for the heads whose station the ground data lacks,
    // with the heads' ground polylines (the reader of older models).
    void RebuildGround();

private:
    std::unique_ptr<TAONrHeadData> NewHead(double dSta);
    int FLr;
    IAONrHeadOwner* FOwner;
    std::vector<std::unique_ptr<TAONrHeadData>> FList;
};

} // namespace kel
