#pragma once
// What the soil-layer calculation needs of a drawing: the materials of the
// soil-layer surfaces stored with its mesh file, and the cut of its ground
// and soil-layer surfaces along the cross-sections of an alignment. The
// drawing and mesh modules sit above this one, so they reach it through
// this narrow interface: a host installs a loader that opens a drawing by
// name (with the soil layers of its .lux mesh file, when there are any).
#include "core/records/TeskSyu.h"
#include "engine/drawing/PolyInterXyd.h"
#include "engine/roaddata/JoCalcModes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// The materials of one surface of a soil layer.
struct TDosouSurfaceMaterial {
    std::string MaterialUpper;
    std::string MaterialLower;
    double BulkingFactorL = 1.0;
};

// A loaded drawing with its soil layers (none when its mesh file has none).
class IDosouDrawing {
public:
    virtual ~IDosouDrawing() = default;
    virtual bool HasSoilLayers() = 0;
    // Per soil layer in order, the materials of its surfaces in order.
    virtual std::vector<std::vector<TDosouSurfaceMaterial>> SoilLayerMaterials() = 0;
    // Cuts the ground surface and every soil layer along the cross-section
    // of every enabled station of Ans between the two offsets; a negative
    // result means it stopped on an error.
    virtual int32_t PolyInter(const TTeskSYU& Aps, double LeftDD, double RightDD, TJO_CalcModes Modes,
                              bool ShowProgress, IPolyInterXyd& Ans) = 0;
};

// Opens the named drawing; null when it cannot be loaded.
using TDosouDrawingLoader = std::function<std::unique_ptr<IDosouDrawing>(const std::string& DovName)>;
// Installs the loader and returns the previous one (none at start).
TDosouDrawingLoader SetDosouDrawingLoader(TDosouDrawingLoader Loader);

} // namespace kel
