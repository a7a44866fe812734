#include "viewer/scene/DrawingDataModel.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/roadmodel/RDDOVList.h"

#include <vector>

namespace kel {

void MakeRDDov2(TKel3DModel_RDDOV& Model, const std::string& /*FileName*/, IRDDovDrawing& Drawing) {
    std::int32_t mode = 0;
    std::uint32_t fixed = 0;
    brelGetColorMode(&mode, &fixed);
    struct TRestore {
        std::int32_t m;
        std::uint32_t c;
        ~TRestore() { brelSetColorMode(m, c); }
    } restore{mode, fixed};
    brelSetColorMode(80, fixed);

    Model.FlpPlotCtl = &Drawing;
    Model.FTinXYZList1.Clear();
    Drawing.EnumFigures([&](const TDovSceneFigure& f) {
        if (f.Type != kDovPolygon || f.Points.empty())
            return;
        TMakePolyline& p = Model.FTinXYZList1[Model.FTinXYZList1.Add()];
        p.Tag = f.nColor;
        // A point equal to the one before it is not added.
        p.CheckMode = mdpCube;
        for (const TPointX& q : f.Points)
            p.AddPoint(q);
        p.AdjustCapacity();
    });
    std::vector<TM3DPoint> face;
    for (int i = 0; i < Model.FTinXYZList1.Count(); ++i) {
        const TMakePolyline& p = Model.FTinXYZList1[i];
        if (p.Count() <= 2)
            continue;
        face.clear();
        for (int k = 0; k < p.Count(); ++k)
            face.push_back(M3DPointOf(p[k]));
        const auto no = static_cast<std::int32_t>(p.Tag);
        const std::uint32_t color = no == 7 ? 0xFFFFFFu : static_cast<std::uint32_t>(ColorNoToRGB(no));
        Model.AddFace(face, Model.AddTColor(color), -1);
    }
}

}  // namespace kel
