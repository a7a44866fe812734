#pragma once
// Tunnel model strategies and section models. A strategy turns a tunnel's
// section dimensions into the 2D lining section (left and right halves,
// upper and lower quarter and floor band each) and an intersection outline
// around it; the section model places that section at every station on the
// tunnel's centre line and builds the portal walls with their floor bands
// and backfill top.
#include "engine/drawing/MakePolyline.h"
#include "platform/mathul/Mathul.h"
#include "viewer/structures/Cst3D.h"

#include <memory>

namespace kel {

class TCETnlData;
class TCSTRouteData;

// [side][part]: side 0 left, 1 right; part 0 upper quarter, 1 lower
// quarter, 2 floor band.
class TTnlSectionPolyline {
public:
    static constexpr int Count_D1 = 2, Count_D2 = 3;
    void Clear();
    void Assign(const TTnlSectionPolyline& Source);
    TMakePolyline& GetItems(int lr, int iy) { return FData[lr & 1][iy < 0 ? 0 : (iy > 2 ? 2 : iy)]; }
    const TMakePolyline& GetItems(int lr, int iy) const {
        return FData[lr & 1][iy < 0 ? 0 : (iy > 2 ? 2 : iy)];
    }

private:
    TMakePolyline FData[2][3];
};

class ITnlModelStrategy {
public:
    virtual ~ITnlModelStrategy() = default;
    virtual bool Make2DProc(const TCETnlData& Tnl, TTnlSectionPolyline& DstPoly, TMakePolyline& aPolyX,
                            bool DivPoly) = 0;
};

class TTnlModel3CirclesStrategy : public ITnlModelStrategy {
public:
    bool Make2DProc(const TCETnlData& Tnl, TTnlSectionPolyline& DstPoly, TMakePolyline& aPolyX,
                    bool DivPoly) override;
};

class TTnlModelCubeStrategy : public ITnlModelStrategy {
public:
    bool Make2DProc(const TCETnlData& Tnl, TTnlSectionPolyline& DstPoly, TMakePolyline& aPolyX,
                    bool DivPoly) override;
};

struct TTnlMDStrategyFactory {
    // tnlCube a box strategy, every other value three circles. Always true.
    static bool CreateModelStrategy(int AShapeType, std::unique_ptr<ITnlModelStrategy>& AStrategy);
};

bool MakeTnl2DSection(const TCETnlData& Tnl, TTnlSectionPolyline& DstPoly, TMakePolyline& aPolyX,
                      bool DivPoly);

// Crown and side arc of the three-circle shape (of the outer line with the
// lining added); false for radii below 0.1 or a spring height h outside
// 0.1 <= h < R3.
bool MakeTnl3CircleElements(const TCETnlData& Tnl, bool AOuter, bool ARight, TSENKEId& E1, TSENKEId& E2);
void SampleElement(const TSENKEId& E, double APitch, TMakePolyline& APoly);
void ProjectOnElement(const TSENKEId& E, const TMakePolyline& ASrc, TMakePolyline& ADst);
void MirrorPolylineX(TMakePolyline& APoly);
void MakeTnlFloorBand(bool ARight, const TPointX& P, TMakePolyline& APoly);

struct TTnlSection {
    double dSta = 0;
    TTeskXYD Xyd{};
    double dZ = 0, dCLD = 0, dFH = 0;
    TTnlSectionPolyline PolyD2D, PolyD;
    TMakePolyline PolyX;
    void Clear();
};

bool GetTnlSection(TTnlSection& ASect, const TTnlSectionPolyline& A2D, const TMakePolyline& APolyX,
                   double ASta, TCSTRouteData& ARoute, int nTnl);
bool MakeTnlEntSection(const TCETnlData& Tnl, int se, TMakePolyline& W, TMakePolyline& F0, TMakePolyline& F1,
                       TMakePolyline& X);
void MakeTnlEnt3D(const TStaList* AStaList, TCSTRouteData& ARoute, TCETnlData& Tnl, int se, TCETnl3D& A3D);
// Raises "GetTnlSection失敗" where a body section cannot be made.
void MakeTnl3D(const TStaList& AStaList, TCSTRouteData& ARoute, int nTnl, TCETnl3D& A3D);
void MakeTnl3DList(const TStaList& AStaList, TCSTRouteData& ARoute, TCETnl3DList& AList);

} // namespace kel
