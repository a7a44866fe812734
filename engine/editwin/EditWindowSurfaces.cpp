// The window's surfaces for the height operations: the TINs of its surface
// file, each answered through a TIN surface over its half-edge TIN.
#include "engine/drawing/MakePolyline.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"

namespace kel {

void TTinSurface::BeginCalc() {
    if (FMesh)
        FMesh->Tin().BeginCalcHeight();
}

void TTinSurface::EndCalc() {
    if (FMesh)
        FMesh->Tin().EndCalcHeight();
}

bool TTinSurface::CalcHeight(double x, double y, double& z) {
    double h = 0;
    if (!FMesh || !FMesh->Tin().CalcHeight(TPointX{x, y, z}, h))
        return false;
    z = h;
    return true;
}

std::vector<TPointX> TTinSurface::CalcPolyLineHeight(const std::vector<TPointX>& points, bool insertCrossings,
                                                     bool onlyBelowZero) {
    if (!FMesh || points.empty())
        return points;
    TMakePolyline poly;
    poly.Points() = points;
    // Points off the surface keep their own heights.
    FMesh->Tin().CalcPolyLineHeight(poly, insertCrossings, false, onlyBelowZero);
    return poly.Points();
}

void TTinSurface::CalcInterpHeight(THeader* h) {
    if (FMesh)
        FMesh->Tin().CalcInterpHeight(h);
}

int32_t TEditWindow::SurfaceCount() {
    return FLux ? FLux->MeshList().Count() : 0;
}

IBrelSurface* TEditWindow::Surface(int32_t index) {
    if (index < 0 || index >= SurfaceCount())
        return nullptr;
    if (FSurfaces.size() <= size_t(index))
        FSurfaces.resize(size_t(index) + 1);
    auto& s = FSurfaces[size_t(index)];
    if (!s)
        s = std::make_unique<TTinSurface>();
    // Bound again on every call: the list may have been rebuilt since.
    s->SetMesh(&FLux->MeshList().GetItems(index));
    return s.get();
}

} // namespace kel
