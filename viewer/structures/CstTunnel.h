#pragma once
// Tunnels of a route: the station range, a three-circle or a box-shaped
// section, and the start and end portal with portal walls and the backfill
// in front of them. The section shape picks a strategy that sets default
// dimensions from the road's cross-section and streams the shape's own data.
#include "viewer/structures/CstBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kel {

struct TTeskJSF_BLOCK;
struct TTeskOFK_BLOCK;
class TMakePolyline;
class TAOExPoints;

enum TCstTnlShapeType : std::uint8_t { tnlNone = 0, tnl3Circles = 1, tnlCube = 2 };

#pragma pack(push, 1)
struct TCETnlSection_Rec {
    std::uint8_t bInitFlg;
    std::int32_t nType;
    std::uint8_t bInvert;
    double dR1, dR2, dR3, dR4, dR5, dR2Sit;
    double dShiftE;
    double dFH2SL, dFH2FL, dSL2IRY;
    double dThicknessOfLining, dThicknessOfSpraying, dThicknessOfInvert;
    std::uint8_t Reserved[256];
};
static_assert(sizeof(TCETnlSection_Rec) == 366);

// The box-shaped section; the setters clamp.
struct TCETnlCubeSect_Rec {
    std::uint8_t bInitFlg;
    double FdA, FdB, FdT1, FdT2, FdT3, FdDH, FdH1, FdH2;
    double dShiftE;

    void SetdA(double v);
    void SetdB(double v);
    void SetdT1(double v);
    void SetdT2(double v);
    void SetdT3(double v);
    void SetdDH(double v);
    void SetdH1(double v);
    void SetdH2(double v);
};
static_assert(sizeof(TCETnlCubeSect_Rec) == 73);

// One portal. dWallLen[lr][0] wall length of side lr; [0][1] = [1][1] the
// backfill length; [0][2] its slope, [0][3] its height, [0][4] and [0][5]
// the corner radii of the left and right backfill.
struct TCETnlEntrance_Rec {
    std::uint8_t IsWall;
    double dThicknessOfWall;
    double dWallHeight;
    std::int32_t nWallType[2];
    double dWallLen[2][20];
    std::uint8_t bAutoWall[2];
    std::uint8_t Reserved[254];

    double GetWallLen(int lr) const { return dWallLen[lr & 1][0]; }
    void SetWallLen(int lr, double v) { dWallLen[lr & 1][0] = v; }
    double GetSurfLen() const { return dWallLen[0][1]; }
    void SetSurfLen(double v) { dWallLen[0][1] = v, dWallLen[1][1] = v; }
    double GetSurfSlp() const { return dWallLen[0][2]; }
    void SetSurfSlp(double v) { dWallLen[0][2] = v; }
    double GetSurfHig() const { return dWallLen[0][3]; }
    void SetSurfHig(double v) { dWallLen[0][3] = v; }
    double GetSurfR(int lr) const { return dWallLen[0][4 + (lr & 1)]; }
    void SetSurfR(int lr, double v) { dWallLen[0][4 + (lr & 1)] = v; }
    bool AutoWall() const { return bAutoWall[0] != 0; }
    void SetAutoWall(bool v) { bAutoWall[0] = bAutoWall[1] = v ? 1 : 0; }

    // Plan outlines of the portal's wall and backfill on both sides, about
    // the portal point (ACx, ACy) with the tunnel axis direction ACs; se 1
    // the end portal (the backfill lies behind it). AW1, AW2 the wall
    // offsets of the left and right side. A2DFillArc gets the rounded
    // backfill corner of a side with a corner radius of 0.1 or more.
    void calcSurfArea2D(double ACx, double ACy, double ACs, int se, double AW1, double AW2,
                        TMakePolyline A2DWall[2], TMakePolyline A2DFill[2], TAOExPoints A2DFillArc[2]) const;
};
static_assert(sizeof(TCETnlEntrance_Rec) == 601);

struct TCETnlList_Rec {
    std::uint8_t Reserved[128];
};
#pragma pack(pop)

class TCETnlData;

// The road's cross-section at a station, as the defaults need it: the
// first and last point's offsets, the section's own crown shift and its
// horizontal extent (from 0 outwards). Evaluated from the route's
// alignment, vertical and width blocks.
class TTnlRoadSection {
public:
    TTnlRoadSection() = default;
    TTnlRoadSection(TTeskSYU* ASyu, TTeskJSF_BLOCK* AJsf, TTeskOFK_BLOCK* AOfk)
        : Syu(ASyu), Jsf(AJsf), Ofk(AOfk) {}
    virtual ~TTnlRoadSection() = default;
    // False when the section cannot be evaluated at sta.
    virtual bool Extent(double sta, double& xFirst, double& xLast, double& shift, double& width) const;

private:
    TTeskSYU* Syu = nullptr;
    TTeskJSF_BLOCK* Jsf = nullptr;
    TTeskOFK_BLOCK* Ofk = nullptr;
};

class ICstTnlDataStrategy {
public:
    virtual ~ICstTnlDataStrategy() = default;
    virtual void InitData(TCETnlData& ATnlData, const TTnlRoadSection& ARoad, bool AFlg, bool ZimFlg,
                          int ARilType) = 0;
    virtual void SaveToStream(const TCETnlData& ATnlData, TStream& AStream) = 0;
    virtual void LoadFromStream(TCETnlData& ATnlData, TStream& AStream) = 0;
};

class TCETnl3CirclesStrategy : public ICstTnlDataStrategy {
public:
    void InitData(TCETnlData& ATnlData, const TTnlRoadSection& ARoad, bool AFlg, bool ZimFlg,
                  int ARilType) override;
    void SaveToStream(const TCETnlData&, TStream&) override {}
    void LoadFromStream(TCETnlData&, TStream&) override {}
};

class TCETnlCubeStrategy : public ICstTnlDataStrategy {
public:
    void InitData(TCETnlData& ATnlData, const TTnlRoadSection& ARoad, bool AFlg, bool ZimFlg,
                  int ARilType) override;
    void SaveToStream(const TCETnlData& ATnlData, TStream& AStream) override;
    void LoadFromStream(TCETnlData& ATnlData, TStream& AStream) override;
};

class TCETnlData : public TCustomCEData {
public:
    TCETnlData();

    std::unique_ptr<TCustomCEData> Create() const override { return std::make_unique<TCETnlData>(); }
    // Name, range, both sections and portals and the shape; not the identity.
    void Assign(const TCustomCEData& Source) override;
    std::string GetName() const override { return FName; }
    void SetName(const std::string& Value) override { FName = Value; }
    double GetdSta1() const override { return FTnlRane.dSta1; }
    void SetdSta1(double Value) override { FTnlRane.dSta1 = Value; }
    void SetdSta2(double Value) override { FTnlRane.dSta2 = Value; }
    double GetdSta2() const override { return FTnlRane.dSta2; }

    void Clear();
    TCstTnlShapeType ShapeType() const noexcept { return FShapeType; }
    void SetShapeType(int Value);
    bool IsTnl3Circles() const noexcept { return FShapeType == tnl3Circles; }
    bool IsTnlCube() const noexcept { return FShapeType == tnlCube; }

    // Shape-dependent accessors.
    bool bInitFlg() const;
    void SetbInitFlg(bool v);
    double dShiftE() const;
    void SetdShiftE(double v);
    double dFH2SL() const;
    void SetdFH2SL(double v) { FTnlSect.dFH2SL = v; }
    double dFH2FL() const;
    void SetdFH2FL(double v);
    double TnlR2D() const;
    bool GetIsWall(int nIndex) const;

    double dR1() const { return FTnlSect.dR1; }
    void SetdR1(double v) { FTnlSect.dR1 = v; }
    double dR3() const { return FTnlSect.dR3; }
    void SetdR3(double v) { FTnlSect.dR3 = v; }
    double dThicknessOfLining() const { return FTnlSect.dThicknessOfLining; }
    void SetdThicknessOfLining(double v) { FTnlSect.dThicknessOfLining = v; }
    bool AutoWall(int nIndex) const { return FTnlEnt[nIndex & 1].AutoWall(); }

    // Portal accessors (nIndex the portal).
    void SetIsWall(int nIndex, bool Value) { FTnlEnt[nIndex & 1].IsWall = Value ? 1 : 0; }
    double GetdThicknessOfWall(int nIndex) const;
    void SetdThicknessOfWall(int nIndex, double v);
    double GetdWallHeight(int nIndex) const;
    void SetdWallHeight(int nIndex, double v);
    std::int32_t GetnWallType(int nIndex1, int nIndex2) const {
        return FTnlEnt[nIndex1 & 1].nWallType[nIndex2 & 1];
    }
    void SetnWallType(int nIndex1, int nIndex2, std::int32_t v) {
        FTnlEnt[nIndex1 & 1].nWallType[nIndex2 & 1] = v;
    }
    double GetdWallLen(int nIndex1, int nIndex2, int nIndex3) const;
    void SetdWallLen(int nIndex1, int nIndex2, int nIndex3, double v);
    TCETnlEntrance_Rec& GetTnlEnt(int nIndex) { return FTnlEnt[nIndex & 1]; }
    const TCETnlEntrance_Rec& GetTnlEnt(int nIndex) const { return FTnlEnt[nIndex & 1]; }

    TCEStructureRange_Rec& TnlRane() { return FTnlRane; }
    TCETnlSection_Rec& TnlSect() { return FTnlSect; }
    const TCETnlSection_Rec& TnlSect() const { return FTnlSect; }
    TCETnlCubeSect_Rec& TnlCubeSect() { return FTnlCubeSect; }
    const TCETnlCubeSect_Rec& TnlCubeSect() const { return FTnlCubeSect; }

    void ClearTnlSect();
    void ClearTnlCubeSect();
    void ClearTnlEnt();
    // The route is reversed: the portals change places and sides.
    void SwapEnt();
    void InitData(const TTnlRoadSection& ARoad, bool AFlg, bool ZimFlg, int ARilType);

    // ABlockStm: the block form of current files (with identity and shape);
    // otherwise the older form.
    void LoadFromStream(TStream& Stream, bool ABlockStm);
    void SaveToStream(TStream& Stream) const;

private:
    void LoadFromStreamCore(TStream& Stream, bool ABlockStm);

    std::string FName;
    TCEStructureRange_Rec FTnlRane{};
    TCETnlSection_Rec FTnlSect{};
    TCETnlEntrance_Rec FTnlEnt[2]{};
    TCstTnlShapeType FShapeType = tnl3Circles;
    TCETnlCubeSect_Rec FTnlCubeSect{};
    std::unique_ptr<ICstTnlDataStrategy> FStrategy;
};

class TCETnlList : public TCustomCEList {
public:
    TCETnlList() { Clear(); }
    std::unique_ptr<TCustomCEData> NewItem() const override { return std::make_unique<TCETnlData>(); }
    std::string GetDefaultName() const override { return "トンネル"; }
    void Clear() override;

    TCETnlData& GetItems(int nIndex) const { return static_cast<TCETnlData&>(GetCustomItems(nIndex)); }
    TCETnlData& Last() const { return GetItems(Count() - 1); }
    void Assign(const TCETnlList& Source);
    // Defaults of every tunnel; neighbours that touch lose the walls between them.
    void InitData(const TTnlRoadSection& ARoad, bool AFlg);

    // A damaged list ends with the tunnels read in full; in block form the
    // rest of its block is skipped.
    void LoadFromStream(TStream& Stream, bool ABlockStm);
    void SaveToStream(TStream& Stream) const;

protected:
    void ReverseItem(TCustomCEData& Item, double ssta, double esta) override;

private:
    void LoadBody(TStream& S, bool ABlockStm);
};

} // namespace kel
