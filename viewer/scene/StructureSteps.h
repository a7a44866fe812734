#pragma once
// The bridge, tunnel and box culvert steps of the route build: the
// structure data of a route turned into named solid bodies (Acis for the
// scene, AcisX for the cut against the ground), their faces in the
// structure model, and a black wireframe of section outlines and
// longitudinal lines.
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TRDRoute;
class TRDMST;
class TStaList;
class TPolylineList;
class TZimAcisSection;
class TCSTRouteData;
class TCESData;
class TKel3DModel;
class TKel3DModel_Brd;
class TKel3DModel_Tnl;
class TKel3DModel_Box;
class TKel3DModel_CLM;
class TCLMData;
class TCLMRouteData;
class TCLM3DList;
template <class T> class TCst3DList;
class TCEBrd3D;
class TCETnl3D;
class TCEBox3D;
class TRDDOVList;
class TDwaDelaunay;

// Entry Index of colour set SetIndex of the master (set 0 when SetIndex is
// out of range); 0 without a master or a set.
std::int32_t GetRouteColor(const TRDMST* Master, int SetIndex, int Index);

// The structure data of the route (through its design-data readers); nil
// before it was read.
TCESData* RouteStructureData(const TRDRoute& Route);
// The ground meshes of every drawing-data item of the list, in order (an
// item without a mesh file adds none): what the structure solids cut.
std::vector<TDwaDelaunay*> DovGroundMeshes(TRDDOVList& List);

// Fills Data from the route; false (Data cleared) when the route lacks its
// data file, alignment, profile or width blocks, or its structure data.
bool InitCSTRouteData(TRDRoute& Route, TCSTRouteData& Data);
// The clearance data of the route (through its design-data readers); nil
// before it was read.
TCLMData* RouteClearanceData(const TRDRoute& Route);
// The same for the clearance envelope: the route's data file, alignment,
// profile and width blocks, indices and clearance data, with the build's
// cross-section cache (nil outside a build).
bool InitCLMRouteData(TRDRoute& Route, TCLMRouteData& Data);

// One body of the sections of List (at least two); X and Y are exchanged
// while it is written and given back afterwards.
void AddSectionBody(TZimAcisSection& Section, TPolylineList& List, const std::string& Name,
                    std::int32_t FaceColor, std::int32_t BodyAttr);

void MakeBrdSolids(TZimAcisSection& Section, TCst3DList<TCEBrd3D>& List, std::int32_t SuperColor,
                   std::int32_t SubColor);
void MakeBrdCrossSolids(TZimAcisSection& Section, TCst3DList<TCEBrd3D>& List, std::int32_t Color);
void MakeBrdLines(TKel3DModel& Model, TCst3DList<TCEBrd3D>& List);
void MakeTnlSolids(TZimAcisSection& Section, TCst3DList<TCETnl3D>& List, std::int32_t BodyColor,
                   std::int32_t WallColor, std::int32_t FillColor);
void MakeTnlCrossSolids(TZimAcisSection& Section, TCst3DList<TCETnl3D>& List, std::int32_t Color);
// The indices of the tunnel stations whose sections are drawn: the first,
// the last, and each one at least 10 beyond the last drawn.
std::vector<int> TnlOutlineStations(const TStaList& L, int SectionCount);
void MakeTnlLines(TKel3DModel& Model, TCst3DList<TCETnl3D>& List);
void MakeBoxSolids(TZimAcisSection& Section, TCst3DList<TCEBox3D>& List, std::int32_t Color);
void MakeBoxLines(TKel3DModel& Model, TCst3DList<TCEBox3D>& List);

// The first and last sections of every envelope's lists and the
// longitudinal lines of each list that holds a solid, in black.
void MakeCLMLines(TKel3DModel& Model, TCLM3DList& List);

// The steps; each adds nothing when the route data is incomplete.
void MakeBrd(TKel3DModel_Brd& Model, TRDRoute& Route, const TStaList& StaList);
void MakeTnl(TKel3DModel_Tnl& Model, TRDRoute& Route, const TStaList& StaList);
// Also appends the plan outline of every box culvert to TnlAreaS.
void MakeBox(TKel3DModel_Box& Model, TRDRoute& Route, const TStaList& StaList, TPolylineList& TnlAreaS);
// Only when the route's clearance data is on: its dimension sets reset for
// the route's widths, the envelope stretches at the stations as solids
// (Acis; AcisX with attribute 0), their faces and wireframe.
void MakeCLM(TKel3DModel_CLM& Model, TRDRoute& Route, const TStaList& StaList);

} // namespace kel
