#pragma once
// Surfaces as figures of a drawing: triangles on layer 4093, main and sub
// contour lines on 4091 and 4092 with their labels on 4088 and 4089; their
// removal and tests; placed aerial photos. The routines work through the
// edit window's interface.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawing/BrelInterface.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/AnsiString.h"

namespace kel {

class TLuxFile;
class TDwaDelaunay;
struct TPlotCtl;
struct THeader;
struct TSetViewAngle;

inline constexpr uint32_t kAngleModeNoneXTurn = 1;

// Polygon figures (layer 4093, colour 256, height mode 2) of the triangles
// of a surface, in face order.
void MakeTinShapes(TDwaDelaunay& AMesh, std::vector<THeader*>& AList);
// Appends the figures to the end of block 0; false (figures freed) without one.
bool AppendHeadersToBlock0(TPlotCtl& APlot, std::vector<THeader*>& AList);

bool MakeTinPlotHeaders(IBrelInterface* mIF);
// After a change of the meshes' heights alone: where the drawing's surface
// figures are those MakeTinPlotHeaders would make again (the same faces in
// the same order as the tail of block 0, nowhere else, in the plan the
// faces have, with the attributes a new figure gets), their heights are
// taken from the faces in place and each gets the drawing's next number, as
// the rebuilt figures would; true. Otherwise false with the drawing's next
// number unchanged; the surface figures may then hold new heights in part,
// and the caller rebuilds them (ClearTinPlotHeaders, MakeTinPlotHeaders).
bool RenewTinPlotHeights(IBrelInterface* mIF);
// The drawing's surface figures when they can take new faces in place:
// all of them the tail of block 0, nowhere else, each with the attributes
// a new figure gets (its plan and heights aside), with the figure before
// them (null: none); false (AFigures empty) otherwise. Nothing is changed.
bool CollectTinTail(IBrelInterface* mIF, std::vector<THeader*>& AFigures, THeader*& ABefore);
// The figures of CollectTinTail become those MakeTinPlotHeaders would
// append after their removal: in face order each takes a face's corners
// and the drawing's next number, zeroed otherwise as a new figure; figures
// for faces beyond them are added, those beyond the faces leave the chain
// and are freed, or with ASpare handed to the caller to free (for an area
// index that still lists them). AList: the figures standing, in order, for
// the caller to register or to renew in the index in place of AOld.
void RenewTinPlotFigures(IBrelInterface* mIF, const std::vector<THeader*>& AOld, THeader* ABefore,
                         std::vector<THeader*>& AList, std::vector<THeader*>* ASpare = nullptr);
bool PlotMeshesToDrawing(TLuxFile& Lux, TPlotCtl& PlotCtl);
void ClearTinPlotHeaders(IBrelInterface* mIF);
void ClearTinPlotHeaders(TPlotCtl& PlotCtl);
void ClearTin(IBrelInterface* mIF);
bool HasTinData(IBrelInterface* mIF);
void MakeContourHeaders(IBrelInterface* mIF);
void ClearContourHeaders(IBrelInterface* mIF);
bool HasContourHeaders(IBrelInterface* mIF);
// Value and Pitch at 3 decimals: floor(|Value| x 1000) mod floor(|Pitch| x
// 1000) = 0; false for a pitch below 0.001 (no divisor).
bool IsPitchMultiple(double Value, double Pitch);
void DeletePhotoHeader(IBrelInterface* mIF, int Index);
bool HasPhotoHeader(IBrelInterface* mIF);

// Every figure of the drawing on one of the layers; removed figures are freed.
int RemoveLayerFigures(TPlotCtl& APlot, std::initializer_list<int> ALayers);
bool HasLayerFigure(const TPlotCtl& APlot, std::initializer_list<int> ALayers);

} // namespace kel
