#include "viewer/scene/SceneDrawingFile.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>

namespace kel {
namespace {

class TPlotCtlSceneDrawing : public IRDDovDrawing {
public:
    TPlotCtlSceneDrawing() : FPlot(NewPlotCtl()) {}
    ~TPlotCtlSceneDrawing() override { DeletePlotCtl(FPlot); }
    TPlotCtlSceneDrawing(const TPlotCtlSceneDrawing&) = delete;
    TPlotCtlSceneDrawing& operator=(const TPlotCtlSceneDrawing&) = delete;

    bool Load(const std::string& FileName) {
        try {
            return LoadDrawingFileChecked(FileName, FPlot, nullptr, TBrelReadSkipRec{});
        } catch (const std::exception&) {
            return false;
        }
    }

    void EnumFigures(const std::function<void(const TDovSceneFigure&)>& Proc) override {
        TDwaHeaderEnumerator e;
        e.Init(FPlot, true, nullptr);
        TDovSceneFigure f;
        for (; e.Header(); e.NextHeader())
            if (Take(*e.Header(), f))
                Proc(f);
    }

    void EnumRasters(const std::function<void(const TKelDibz&)>& Proc) override {
        TDwaHeaderEnumerator e;
        e.Init(FPlot, false, nullptr);
        for (; e.Header(); e.NextHeader())
            if (e.Header()->nType == BREL_DIBDATA)
                if (const auto d = FigureDibz(e.Header()))
                    Proc(*d);
    }

private:
    // The figure's points as the scene reads them; false for kinds it does
    // not take or records without data.
    bool Take(const THeader& h, TDovSceneFigure& f) const {
        f = TDovSceneFigure{};
        f.Type = h.nType;
        f.Layer = h.nLayer;
        f.nAllowZ = h.nAllowZ;
        f.nColor = h.nColor;
        f.nSurface = h.nSurface;
        if (const TSetLayer* l = h.nLayer < kLayerCount ? FPlot->lpLayer[h.nLayer] : nullptr) {
            f.LayerColor = l->nColor;
            f.LayerName = LayerName(h.nLayer, *l);
        }
        if (!h.lpData)
            return false;
        switch (h.nType) {
        case BREL_POINT:
        case BREL_POINTZ:
            f.Points.push_back(*static_cast<const TPointX*>(h.lpData));
            return true;
        case BREL_LINE: {
            const auto& l = *static_cast<const TLine*>(h.lpData);
            f.Points = {{l.dX1, l.dY1, l.dZ1}, {l.dX2, l.dY2, l.dZ2}};
            return true;
        }
        case BREL_POLYLINE:
        case BREL_POLYGON: {
            const auto& p = *static_cast<const TPolyLine*>(h.lpData);
            if (p.nN <= 0 || !p.lpPoint)
                return false;
            f.Points.assign(p.lpPoint, p.lpPoint + p.nN);
            return true;
        }
        case BREL_POINTCLOUD: {
            const TBrelPointCloud* pc = h.PointCloud();
            if (!pc)
                return false;
            for (int32_t i = 0; i < pc->nN; ++i)
                if (pc->lpPoint[i].bPlot) {
                    f.Points.push_back(pc->lpPoint[i].Pnt);
                    f.PointColors.push_back(pc->lpPoint[i].nColor);
                }
            return true;
        }
        // Circles and ellipses without their outline points: those belong
        // to the drawing and go with it.
        case BREL_CIRCLE:
            f.Circle = *static_cast<const TCircle*>(h.lpData);
            f.Circle.PlotPoly = TPolyLine();
            return true;
        case BREL_ELLIPSE:
            f.Ellipse = *static_cast<const TEllipse*>(h.lpData);
            f.Ellipse.PlotPoly = TPolyLine();
            return true;
        default:
            return false;
        }
    }

    // A layer's name as text, converted once for all its figures.
    const std::string& LayerName(uint16_t No, const TSetLayer& Layer) const {
        auto [it, added] = FLayerNames.try_emplace(No);
        if (added)
            it->second = FromAnsi(std::string_view(Layer.szName, strnlen(Layer.szName, sizeof Layer.szName)));
        return it->second;
    }

    TPlotCtl* FPlot;
    mutable std::unordered_map<uint16_t, std::string> FLayerNames;
};

} // namespace

std::unique_ptr<IRDDovDrawing> LoadSceneDrawing(const std::string& FileName) {
    auto d = std::make_unique<TPlotCtlSceneDrawing>();
    if (!d->Load(FileName))
        return nullptr;
    return d;
}

} // namespace kel
