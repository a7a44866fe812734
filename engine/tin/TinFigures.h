#pragma once
// Surfaces as figures of a drawing: triangles on layer 4093, main and sub
// contour lines on 4091 and 4092 with their labels on 4088 and 4089; their
// removal and tests; placed aerial photos. Also the edit window's interface
// that these routines and the mesh maker use.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/AnsiString.h"

namespace kel {

class TLuxFile;
class TDwaDelaunay;
struct TPlotCtl;
struct THeader;
struct TSetViewAngle;

// The drawing edit window as the surface tools see it.
class IBrelInterface : public ITinEditWindow {
public:
    virtual void* GetHWND() = 0;
    virtual TPlotCtl* GetPlotCtl() = 0;
    virtual TLuxFile* GetLux() = 0;
    virtual TMgrCtrl* GetGrCtl() = 0;
    // The current view; false when the window has none.
    virtual bool GetViewAngle(TSetViewAngle& AView) = 0;
    // A text figure already placed in block ABlock of the drawing; null on failure.
    virtual THeader* MakeText(double X, double Y, double AAngle, double AHeight, uint32_t AAngleModes,
                              const AnsiString& AText, int32_t ABasePoint, int32_t ABlock,
                              int32_t ASurface) = 0;
    // Gives figures appended to the drawing their rectangles and their
    // entries in the window's figure index.
    virtual void RegisterFigures(const std::vector<THeader*>& AHeaders) = 0;
};

inline constexpr uint32_t kAngleModeNoneXTurn = 1;

// Polygon figures (layer 4093, colour 256, height mode 2) of the triangles
// of a surface, in face order.
void MakeTinShapes(TDwaDelaunay& AMesh, std::vector<THeader*>& AList);
// Appends the figures to the end of block 0; false (figures freed) without one.
bool AppendHeadersToBlock0(TPlotCtl& APlot, std::vector<THeader*>& AList);

bool MakeTinPlotHeaders(IBrelInterface* mIF);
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
