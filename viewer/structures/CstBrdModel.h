#pragma once
// Bridge section models: the decks of every bridge of a route as deck and
// railing sections at the route's stations, derived from the road (or
// railway formation) cross-section there, and the pier bodies below them.
// A skewed bridge end bends its deck sections through the direction list;
// a ramp-nose station inside a bridge splits it into two decks 1e-5 apart.
#include "engine/drawing/MakePolyline.h"
#include "viewer/structures/Cst3D.h"
#include "viewer/structures/CstDirList.h"

namespace kel {

class TCEBrdData;
class TCEBrdPierData;
class TCEBrdPierList;
class TCSTRouteData;
struct TCEBrdSection_Rec;

// One bridge section at one station.
struct TBrdSection {
    double dSta = 0;
    TTeskXYD Xyd{};
    double dZ = 0;
    bool IsPier = false;
    TMakePolyline PolyB2D, PolyB, PolyX;
    TMakePolyline PolyBLR[2], PolyXLR[2];
    void Clear();
};

// The road section of a route at a station, both sides from the left edge
// (railway routes: the formation level, rail level less ARailShift), with
// the planned centre height; false where it cannot be evaluated. On a road
// with a slope model, the sides in ATrimSides (bit 0 left, bit 1 right) end
// at the slope head's width edge, whose height goes to AEdgeH[side] (NaN
// for a side without one).
bool CstRoadSection(TCSTRouteData& ARoute, double ASta, double ARailShift, TMakePolyline& APoly, double& clJH,
                    int ATrimSides = 3, double* AEdgeH = nullptr);

// The edge shape of side s in section coordinates and its clip outline.
void MakeBrdEdgeShape(const TCEBrdSection_Rec& ASect, int s, double X, double Y, double T, double D,
                      TMakePolyline& AShape, TMakePolyline& AClip);

bool GetBrdSection(TBrdSection& ASect, double ASta, TCSTRouteData& ARoute, int nBrd, const TCstDirData* ADir);

// The stations of ASrc within [ASta1, ASta2] and both ends, duplicates merged.
bool ClipStaList(const TStaList& ASrc, double ASta1, double ASta2, TStaList& ADst);
// ClipStaList plus every support station and both side stations of every
// skewed end.
bool MakeBrdStaList(const TStaList& ASrc, const TCEBrdPierList& APiers, const TCstDirList& ADirs,
                    double ASta1, double ASta2, TStaList& ADst);

void MakeBrdDeck3D(const TStaList& APiece, TCSTRouteData& ARoute, int nBrd, TCEBrd3D& ADeck,
                   const TCstDirList& ADirs);
// The body of a pier (and of an abutment without wing points) between the
// first and last deck stations AFirst, ALast.
void MakePier3D(double AFirst, double ALast, TCSTRouteData& ARoute, const TCEBrdData& ABrd,
                const TCEBrdPierData& APier, TCEPier3D& A3D);
// The body of an abutment with wing walls: parapet, seat body and wings as
// vertical prisms, with the plan outlines of the body and of the ground
// beside the wings; any other support is built as a pier.
void MakeAbut3D(double AFirst, double ALast, TCSTRouteData& ARoute, const TCEBrdData& ABrd,
                const TCEBrdPierData& APier, TCEPier3D& A3D);
// The railing sections along both wings of an abutment built by MakeAbut3D,
// at the stations of APiece between the parapet and the wing end.
void MakeAbutWingRail(const TStaList& APiece, TCSTRouteData& ARoute, const TCEBrdData& ABrd,
                      const TCEBrdPierData& APier, TCEPier3D& A3D);
void MakePier3DList(const TStaList& APiece, TCSTRouteData& ARoute, int nBrd, TCEPier3DList& AList);

// All decks of the route's bridges; AStaList holds every bridge's ends.
// Raises "GetBrdSection失敗" where a square section cannot be made.
void MakeBrd3DList(const TStaList& AStaList, TCSTRouteData& ARoute, TCEBrd3DList& AList);

} // namespace kel
