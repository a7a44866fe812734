#pragma once
// The drawings of the soil-layer calculation: a drawing file opened with
// the soil layers of its mesh file (.lux beside it), cut along the
// cross-sections of an alignment by the cross-section intersection.
// Installing the loader lets a soil-layer list compute from its own drawing
// name; a caller that holds a drawing and soil layers computes from them.
#include "engine/section/SoilSection.h"

#include <memory>
#include <string>

namespace kel {

class TAowDosouList;
class TDwaSoilLayerList;
struct TPlotCtl;

// A drawing and soil layers held elsewhere (either may be null: no drawing
// pass, no soil layers).
class TDosouPlotDrawing : public IDosouDrawing {
public:
    TDosouPlotDrawing(TPlotCtl* PlotCtl, const TDwaSoilLayerList* SoilLayers) noexcept
        : FPlotCtl(PlotCtl), FSoilLayers(SoilLayers) {}
    bool HasSoilLayers() override;
    std::vector<std::vector<TDosouSurfaceMaterial>> SoilLayerMaterials() override;
    int32_t PolyInter(const TTeskSYU& Aps, double LeftDD, double RightDD, TJO_CalcModes Modes,
                      bool ShowProgress, IPolyInterXyd& Ans) override;

private:
    TPlotCtl* FPlotCtl;
    const TDwaSoilLayerList* FSoilLayers;
};

// Opens the drawing file DovName (UTF-8) with its rectangles and area index,
// and the soil layers of its mesh file when that holds any; null when the
// drawing cannot be loaded.
std::unique_ptr<IDosouDrawing> LoadDosouDrawing(const std::string& DovName);

// Makes LoadDosouDrawing the soil-layer calculation's drawing loader.
void InstallDosouDrawingLoader();

// The soil sections of every enabled station of List anew from a drawing
// and soil layers the caller holds (the list's drawing name and alignment
// are emptied).
bool CalcByDov(TAowDosouList& List, TPlotCtl* PlotCtl, const TDwaSoilLayerList* SoilLayers,
               const TTeskSYU& Aps, double STdd, double EDdd);

} // namespace kel
