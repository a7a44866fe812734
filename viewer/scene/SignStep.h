#pragma once
// Road signs built from a route's sign rows: posts (two crossed plates
// each), arms or gantry beams (an upright and a flat plate each) and the
// sign boards, whose fronts carry the texture of the route's image list and
// whose backs are grey. The post type of the road master's sign list fixes
// the structure and member sizes; the row gives station, position, boards.
#include "viewer/scene/InstalledObjects.h"
#include "viewer/scene/RoadModels.h"

#include <array>
#include <cstdint>
#include <string>

namespace kel {

class TRDRoute;
class THeiData;
struct TSignInfoRec;
struct TRDSign;

// The sign model: drawn without lighting.
class TKel3DModel_Sign : public TRDModel {
public:
    explicit TKel3DModel_Sign(TRDGetMstProc p) : TRDModel(std::move(p)) {}
    TRDModelKind Kind() const override { return TRDModelKind::Plain; }
    bool GetLighting() const override { return false; }
};

// The route's sign model, made (or a fresh plain one replaced) as the sign class.
TKel3DModel& SignModelOf(TRDRoute& Route);

// The placement of one element (post plate, arm, beam or panel).
struct TKYOUTUInfoRec {
    std::int32_t Color = 0;
    double Sta = 0;
    std::int32_t fkIdx = 0;
    double Dist = 0;
    double rDist = 0;     // extra shift of the base point
    double rAngle = 0;    // its direction, added to the centre-line direction
    std::int32_t ori = 0; // 0 upright, else flat
    double xyz = 0;       // position along the element's direction
    std::int32_t men = 0; // 1 exchanges the two bottom corners
    double HOffset = 0, Width = 0, Height = 0;
    std::int32_t HPosi = 0; // 0, 1 centred, 2
    double Angle = 0;
    std::string TexFileName;
};

// The sizes of one sign row on its post type: boards, heights of posts,
// arms, beams and panels, arm lengths and sides, and the rise of a gantry's
// higher post base. Heights are relative to the base of the post.
class TSignShape {
public:
    TSignShape(const TSignInfoRec& Row, const TRDSign& Post, TRoadsidePlacer& Placer);

    int Boards() const noexcept { return FBoards; }
    bool Present(int i, int j) const;
    bool TakesPart(int i) const;
    double W(int i, int j) const;
    double H(int i, int j) const;
    double BH(int i) const;
    double MaxBH() const noexcept { return FMaxBH; }
    double MinBH() const noexcept { return FMinBH; }
    double MinW(int i) const;

    double SignTop() const;
    double SignPostHeight(int k) const;
    double SignArmHeight(int i, int k) const;
    double SignPanelBase(int i, int j) const;
    double SignArmLength(int i) const;
    int SignArmSide(int t, int i) const;
    double SignBaseRise(int k) const;
    // The post (0 or 1) on whose side board i of a gantry hangs.
    int GantrySide(int i) const;

private:
    const TSignInfoRec& R;
    const TRDSign& M;
    TRoadsidePlacer& FPlacer;
    int FBoards = 0;
    double FMaxBH = 0, FMinBH = 0;
    double FZ[2] = {0, 0}; // road heights at the two post points
    double FSpan = 0;      // distance between a gantry's posts
};

using TSignCorners = TQuadCorners;

// The corners of one element; false when its point cannot be computed.
bool PlaceSignPart(TRoadsidePlacer& Placer, const TKYOUTUInfoRec& Rec, TSignCorners& Points);
// A post, arm or beam: a black outline and a two-sided face.
void AddSignFrame(TKel3DModel& Model, const TRDRoute& Route, const TKYOUTUInfoRec& Rec,
                  const TSignCorners& Points);
// A panel: the textured front (culled from behind) and a grey back.
void AddSignBoard(TKel3DModel& Model, const TRDRoute& Route, const TKYOUTUInfoRec& Rec,
                  const TSignCorners& Points);

// Appends the signs of area AreaIdx of the route's current width block;
// HeiData holds the area's edge lines.
void MakeSign(TKel3DModel& Model, TRDRoute& Route, int AreaIdx, THeiData& HeiData);

} // namespace kel
