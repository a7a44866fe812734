#pragma once
// The edit window's surface commands: building and deleting the TINs of its
// surface file with their faces on layer 4093, the soil-layer surfaces, the
// contours with their labels, the display switches of faces, photos and
// contours, and the colours of the system layers. The three settings
// dialogs come from the height tools through the table below; an empty
// entry answers Cancel. Questions and messages go through the window's
// dialog table (EditCommands.h).
#include "engine/tin/MeshMaking.h"
#include "engine/tin/SurfaceList.h"

#include <functional>
#include <string>
#include <vector>

namespace kel {

class TEditWindow;
class TMakeContourInfo;

struct TSurfaceDialogServices {
    // The TIN settings ("面データ作成設定"): OK or Cancel, applied set when
    // the Apply button stored settings; info is the record to build with.
    std::function<bool(TEditWindow& window, TMakeMeshInfoRec& info, bool& applied, int32_t help)> TinSettings;
    // The soil-layer definitions ("土層面データ作成") edited in place.
    std::function<bool(TEditWindow& window, TLuSoilItemList& list, int32_t help)> SoilSettings;
    // The contour settings ("等高線データ作成設定").
    std::function<bool(TEditWindow& window, TMakeContourInfo& info, bool& applied, int32_t help)>
        ContourSettings;
    // An open 3D view of the window hears that its TINs were deleted.
    std::function<void(TEditWindow& window)> TinDeleted;
    // The photo choice "削除する航空写真の選択" over count photos: the chosen
    // numbers ascending, empty for Cancel.
    std::function<std::vector<int32_t>(TEditWindow& window, int32_t count, int32_t help)> ChoosePhotos;
    // An open 3D view hears that photos were deleted.
    std::function<void(TEditWindow& window)> RasterDeleted;
};

TSurfaceDialogServices& SurfaceDialogServices() noexcept;

// Messages of the commands.
inline constexpr const char* kLandXmlRebuildMsg =
    "J-LandXMLの地層境界面保持しているため、再作成は実行できません";
inline constexpr const char* kLandXmlDeleteMsg =
    "J-LandXMLの地層境界面を保持しているため、削除は実行できません";
inline constexpr const char* kLandXmlSoilMsg =
    "J-LandXMLの地層境界面保持しているため、土層面データ作成は実行できません";

// Whether the window holds TINs or faces on layer 4093; contour figures.
bool WindowHasTinData(TEditWindow& w);
bool WindowHasContours(TEditWindow& w);
// The TINs, soil layers and faces removed and freed; with record, one
// surface undo item first. False when there was nothing to remove.
bool RemoveTinData(TEditWindow& w, bool record = true);
// The contour lines and labels removed and freed (no undo item).
bool RemoveContourData(TEditWindow& w);
// Protected soil layers: false when the command must stop (outside the
// debug style always, with its message; in it unless the user lets the
// soil layers go, which empties them).
bool PassLandXmlSoilLayers(TEditWindow& w, const std::string& message);

// The commands; each answers whether it changed the window.
bool MakeTinCommand(TEditWindow& w);
bool OffsetCopyTinCommand(TEditWindow& w);
bool DeleteTinCommand(TEditWindow& w);
bool MakeContourCommand(TEditWindow& w);
bool DeleteContourCommand(TEditWindow& w);

// The photo deletion: the chosen raster figures (the only one outside the
// debug style) taken out and freed after the question; no undo item.
bool RemovePhotos(TEditWindow& w);
// The placed rasters (photos) of a drawing, in file order.
std::vector<THeader*> RasterFigures(TPlotCtl* p);
// Every raster figure moves one place back in the drawing order, so that
// photos added next come first.
void RaisePhotoZOrder(TEditWindow& w);

// The display switches: bit 1 faces, 2 photos, 3 contours of ShowBitFlg.
void SetSurfaceShowBit(TEditWindow& w, int bit, bool on);
// The colours of layers 4088..4094 from the height line-style table, in
// the debug and height-tool styles only; true when a colour changed.
bool ApplySystemLayerColours(TEditWindow& w);

} // namespace kel
