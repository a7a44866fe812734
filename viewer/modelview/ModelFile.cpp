// Model files of the viewer.
#include "viewer/modelview/ModelFile.h"

#include "core/base/ScopedSetter.h"
#include "engine/dov/DovFile.h"
#include "engine/tin/SideSurface.h"
#include "export/dwg/DwgExport.h"
#include "export/options/OutSwitches.h"
#include "platform/sys/Codec.h"

namespace kel {

bool LoadModelFile(const std::string& Path, TPlotCtl*& Plot, std::unique_ptr<TLuxFile>& Lux) {
    TPlotCtl* fresh = NewPlotCtl();
    auto lux = std::make_unique<TLuxFile>();
    bool ok = false;
    try {
        // The path is UTF-8: read through the loader itself, not the export
        // that takes a code-page path.
        ok = LoadDrawingFileChecked(Path, fresh, lux.get(), TBrelReadSkipRec{});
    } catch (const std::exception&) {
        ok = false; // a short or damaged file is a failed read like any other
    }
    if (!ok) {
        DeletePlotCtl(fresh);
        return false;
    }
    // A drawing whose file holds no surfaces shows those of its surface
    // file beside it, as the drawing editor does.
    LoadSideSurface(lux.get(), fresh, Path, true);
    if (Plot)
        DeletePlotCtl(Plot);
    Plot = fresh;
    Lux = std::move(lux);
    return true;
}

std::optional<TVMSaveModes> SaveModesOf(int Item) {
    switch (Item) {
    case 1:
        return TVMSaveModes{bmPLAN, bmdPLAN};
    case 2:
        return TVMSaveModes{bmPLAN, bmdRVIN};
    case 3:
        return TVMSaveModes{bmOrvLu, bmdOrvLu};
    default:
        return std::nullopt;
    }
}

bool SaveModelDxfFile(const std::string& Path, TPlotCtl& Plot) {
    const bool face = OutFlag(TOutSwitch::Conv3DFace), unionFace = OutFlag(TOutSwitch::Union3DFace);
    const TScopeRestore restore([face, unionFace] {
        SetOutFlag(TOutSwitch::Conv3DFace, face);
        SetOutFlag(TOutSwitch::Union3DFace, unionFace);
    });
    SetOutFlag(TOutSwitch::Conv3DFace, true);
    SetOutFlag(TOutSwitch::Union3DFace, false);
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.bSurvey = 2;
    f.TinMode = 1;
    // DXF of the default release through the DWG writer (save type 1).
    return DovToDwgRun(&Plot, TDovList2_p::FromPlot(&Plot), &f, Utf8ToUtf16(Path), 1, 32766) != 0;
}

bool SaveModelFile(const std::string& Path, TPlotCtl& Plot, TLuxFile& Lux, const TVMCamera& Camera,
                   const std::optional<TVMSaveModes>& Modes) {
    TLu3dViewData& v = Lux.Lu3DViewData();
    const uint8_t mode = v.BrowserMode, data = v.BrowserModelData;
    if (Modes) {
        v.BrowserMode = Modes->BrowserMode;
        v.BrowserModelData = Modes->ModelData;
    }
    v.ModelCtl = true;
    v.ZoomFact = Camera.ZoomFact;
    v.VPoint = Camera.VPoint;
    v.Rotate = Camera.Rotate;
    bool ok = false;
    try {
        ok = SaveDrawingToFile(Path, &Plot, &Lux);
    } catch (const std::exception&) {
        ok = false;
    }
    v.BrowserMode = mode;
    v.BrowserModelData = data;
    v.ClearModelCtl();
    return ok;
}

} // namespace kel
