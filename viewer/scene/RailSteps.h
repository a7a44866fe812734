#pragma once
// The rail and sleeper steps of a railway route's build. Rails, sleepers,
// track slabs and concrete beds are 2D section polygons in the track's
// cross-section plane (mm, x to the right looking up-station, y up from the
// top of the rail head); TRWConv3DPoly turns them into 3D polylines at a
// station (cant first, then the route's plan point, height and direction),
// and the steps sweep consecutive sections into faces.
#include "engine/drawing/MakePolyline.h"
#include "engine/rail/ZimSection.h"

#include <memory>
#include <vector>

namespace kel {

class TRDRoute;
class TRDRouteData;
class TRailData;
class TStaList;
class TKel3DModel;
struct TRailTrackItem;

class TRWConv3DPoly {
public:
    // The frame at station Sta for a track whose centre lies Offset metres
    // to the right of the route: plan point, height, direction, slack and
    // the section's cant.
    void InitParam(const TRDRouteData& Route, TRailData& RailData, double Sta, double Offset);
    // The frame and cant of another converter.
    void InitParam(const TRWConv3DPoly& AParam);

    // Each conversion keeps the former current section in Poly1.
    void ConvSweep(const TMakePolyline& APoly, double SideW);
    void ConvSlab(const TMakePolyline& APoly, double BtmH);
    void ConvConcrete(const TMakePolyline& APoly, bool IsLeft);
    // APoly placed ALen metres behind (Poly1) and ahead (Poly2) of the station.
    void ConvObj(const TMakePolyline& APoly, double ALen);
    void ConvSweep(double SideW) { ConvSweep(FPolyDan, SideW); }
    void ConvSlab(double BtmH) { ConvSlab(FPolyDan, BtmH); }
    void ConvConcrete(bool IsLeft) { ConvConcrete(FPolyDan, IsLeft); }
    void ConvObj(double ALen) { ConvObj(FPolyDan, ALen); }

    // A slab from a 2-point top line down to -BtmH; nothing for other counts.
    static void MakeSlabPoly(TMakePolyline& Dst, const TMakePolyline& Src, double BtmH);
    // A concrete side wall from a 3-point line; nothing for other counts.
    static void MakeConcretePoly(TMakePolyline& Dst, const TMakePolyline& Src, bool IsLeft);

    TMakePolyline& AddPolyFB();
    TMakePolyline& PolyFB(int Idx) { return *FPolyFB.at(static_cast<std::size_t>(Idx)); }
    int PolyFBCount() const { return static_cast<int>(FPolyFB.size()); }
    void Clear();
    void ClearDan();
    // Move, mirror about x = 0, or reverse the base polygon and the strips.
    void Offset(double mx, double my);
    void FlipX();
    void Reverse();

    double SlackL() const { return FSlackL; }
    double SlackR() const { return FSlackR; }
    TMakePolyline& PolyDan() { return FPolyDan; }
    const TMakePolyline& Poly1() const { return FPoly1; }
    const TMakePolyline& Poly2() const { return FPoly2; }
    TZimSection& Sect() { return FSect; }

private:
    void CantConv(const TMakePolyline& APoly);
    void Place(const TMakePolyline& APoly2D, double Along, TMakePolyline& AOut);
    template <class F> void Convert(F&& F2D);

    TZimSection FSect;
    double Fsinsg = 0, Fcossg = 1;
    double Fxx = 0, Fyy = 0, Fzz = 0, Fhss = 0, Fvss = 0;
    double FSlackL = 0, FSlackR = 0;
    TMakePolyline FPolyDan;
    std::vector<std::unique_ptr<TMakePolyline>> FPolyFB;
    TMakePolyline FPolyCant, FPolyWork, FPoly1, FPoly2;
};

// Sleeper pitch along the track (m).
inline constexpr double kMakuragiPitch = 0.6410256410256411;

// The two rails of each track (offsets in metres; one track when they are
// equal) over the stations of StaList into Model.
void MakeRail(TRDRoute& Route, TKel3DModel& Model, const TStaList& StaList, double Offset1, double Offset2);
void InternalMakeRail(TRDRoute& Route, TKel3DModel& Model, const TStaList& StaList, double Offset);
// Sleepers and slab into SleeperModel, concrete side walls into ConcreteModel.
void MakeMakuragi(TRDRoute& Route, TKel3DModel& SleeperModel, TKel3DModel& ConcreteModel,
                  const TStaList& StaList, double Offset1, double Offset2);
void InternalMakeMakuragi(TRDRoute& Route, TKel3DModel& SleeperModel, TKel3DModel& ConcreteModel,
                          const TStaList& StaList, double Offset);

// The formation-level items of the route's current track, widened by its
// curves; none without rail data.
std::vector<TRailTrackItem> RouteRailItems(TRDRoute& Route);

} // namespace kel

namespace kel {

class TZimAcisSection;
class TKel3DModel_RailData;

// The railway solid of each track offset: per rail line of the route and
// per rail-form group, the base and top parts of its cross-section (when
// PlotRail and the line asks for a 3D track) and the trolley part (when
// PlotTrolley and the line asks for a 3D trolley) swept over the stations.
void MakeRailData(TKel3DModel& Model, TRDRoute& Route, const TStaList& StaList, double Offset1,
                  double Offset2, bool PlotRail, bool PlotTrolley);
void MakeRailSolids(TKel3DModel& Model, TRDRoute& Route, const TStaList& StaList, double Offset,
                    std::uint32_t RailColor, std::uint32_t TrolleyColor, bool PlotRail, bool PlotTrolley);
// The sections of RailData at the stations of Stations within StSta ..
// EdSta (open by half the tolerance) into the three solids.
void MakeSolidRange(const TRDRouteData& Route, const TStaList& Stations, double StSta, double EdSta,
                    double Offset, TRailData& RailData, TZimAcisSection& BaseSolid, TZimAcisSection& TopSolid,
                    TZimAcisSection& TroSolid);

} // namespace kel
