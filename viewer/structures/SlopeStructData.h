#pragma once
// The structures as the structure slopes of viewer/slopegen see them: the
// route's structure data (whether its tunnel, bridge and box lists hold
// anything) and a tunnel portal record. InstallAoCesDataMaker makes the
// structure slope lists read the route's ".AST" through TCESData.
#include "viewer/slopegen/SlopeStructServices.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstTunnel.h"

#include <memory>

namespace kel {

class TAoCesDataOverCes : public IAoCesData {
public:
    bool LoadFromFile(const std::string& FileName) override { return FData.LoadFromFile(FileName); }
    int CstCount() const override { return FData.CstCount(); }
    int CstListCount(int i) const override;
    TCESData& Data() noexcept { return FData; }

private:
    TCESData FData;
};

// A portal record seen through the slope interface (not owned).
class TAoTnlEntranceOverRec : public IAoTnlEntrance {
public:
    explicit TAoTnlEntranceOverRec(const TCETnlEntrance_Rec& ARec) : FRec(ARec) {}
    double SurfSlp() const override { return FRec.GetSurfSlp(); }
    double SurfHig() const override { return FRec.GetSurfHig(); }
    double SideLen(int lr) const override { return FRec.GetWallLen(lr); }
    void calcSurfArea2D(double ACx, double ACy, double ACs, int se, double AW1, double AW2,
                        TMakePolyline A2DWall[2], TMakePolyline A2DFill[2],
                        TAOExPoints A2DFillArc[2]) const override {
        FRec.calcSurfArea2D(ACx, ACy, ACs, se, AW1, AW2, A2DWall, A2DFill, A2DFillArc);
    }

private:
    const TCETnlEntrance_Rec& FRec;
};

// Installs the maker of TAoCesDataOverCes for the structure slopes.
void InstallAoCesDataMaker();

} // namespace kel
