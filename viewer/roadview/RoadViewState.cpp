#include "viewer/roadview/RoadViewState.h"

#include "core/base/AppPaths.h"
#include "core/base/Registry.h"

#include <cctype>

namespace kel {

namespace {

// Shown only in viewer mode.
const char* const kViewerOnly[] = {"itmOpen",    "itmNewOpen",  "itmReOpen",  "btnNewOpen", "btnInitView",
                                   "itmZoom1",   "itmZoom2",    "itmTranse1", "itmTranse2", "itmTranse3",
                                   "itmTranse4", "itmRotate1",  "itmRotate2", "itmRotate3", "itmRotate4",
                                   "itmVMClear", "itmVMClear1", "itmVMClear2"};
// Hidden in viewer mode.
const char* const kHostedOnly[] = {"btnSaveModel",
                                   "btnSavePicture",
                                   "btnPrint",
                                   "btnPrintSetup",
                                   "btnOption",
                                   "btnSaveVP",
                                   "btnListVP",
                                   "ToolButton7",
                                   "itmSelectRoute",
                                   "N2",
                                   "itmSaveModel",
                                   "itmSavePicture",
                                   "N10",
                                   "N26",
                                   "itmURvinRoad",
                                   "itmPrint",
                                   "itmPrintSetup",
                                   "itmSaveVP",
                                   "itmListVP",
                                   "N5",
                                   "itmSep2",
                                   "itmDrive",
                                   "btnStartDrive",
                                   "btnReturn",
                                   "btnProceed",
                                   "btnStopDrive",
                                   "ToolButton3",
                                   "btnBirdView",
                                   "btnVPRoad",
                                   "itmInitViewPoint",
                                   "itmChgViewPoint",
                                   "itmBirdView",
                                   "btnReadVP",
                                   "itmReadVP",
                                   "N6",
                                   "itmHorz",
                                   "itmMoveVP",
                                   "chkGeneric",
                                   "btnSave",
                                   "A1"};
// Disabled while a drive runs.
const char* const kNotWhileDriving[] = {"itmMoveVP",       "itmInitViewPoint", "itmReadVP", "itmListVP",
                                        "itmChgViewPoint", "btnVPRoad",        "btnReadVP", "btnListVP"};
// Shown only in road mode.
const char* const kRoadOnly[] = {"btnSaveModel", "itmSaveModel", "itmRamp", "itmWLine",
                                 "itmSign",      "itmBarrier",   "itmGuard"};

} // namespace

TItemFaces RoadViewItemFaces(const TRoadViewState& S) {
    TItemFaces f;
    for (const char* n : kViewerOnly)
        f[n].Visible = S.ViewerMode;
    for (const char* n : kHostedOnly)
        f[n].Visible = !S.ViewerMode;
    const bool hostedRoad = !S.ViewerMode && S.RoadMode;
    for (const char* n : kRoadOnly)
        f[n].Visible = S.RoadMode;
    f["btnSaveModel"].Visible = hostedRoad || (!S.ViewerMode && S.DebugMode());
    f["itmSaveModel"].Visible = hostedRoad || (!S.ViewerMode && S.DebugMode());
    f["btnAddPause"].Visible = hostedRoad;
    f["ToolButton9"].Visible = hostedRoad;
    f["ToolButton8"].Visible = !S.ViewerMode;

    f["itmRomen"].Caption = S.RoadMode ? "路面(&R)" : "鉄道(&R)";
    f["itmOfkPitch"].Caption = S.RoadMode ? "横断線(&O)" : "キロ程(&O)";
    f["itmSelectRoute"].Caption = S.RoadMode ? "表示線形設定(&V)..." : "表示データ設定(&V)...";
    f["btnSelectRoute"].Hint = S.ViewerMode ? "図面を開く" : (S.RoadMode ? "表示線形設定" : "表示データ設定");

    // Granted options.
    f["mnuDebug"].Visible = S.CheckOP(TRoadOpFunc::rfDebug);
    f["itmPers"].Visible = S.CheckOP(TRoadOpFunc::rfPers);
    f["itmRamp"].Visible = S.RoadMode && (S.ViewerMode || S.CheckOP(TRoadOpFunc::rfIC));
    f["itmURvinRoad"].Visible = !S.ViewerMode && S.CheckOP(TRoadOpFunc::rfXML);

    // The drive.
    for (const char* n : kNotWhileDriving)
        f[n].Enabled = !S.Driving;
    f["itmStartDrive"].Enabled = S.HasRoute;
    f["btnStartDrive"].Enabled = S.HasRoute;
    f["itmStopDrive"].Enabled = S.Driving;
    f["btnStopDrive"].Enabled = S.Driving;
    const bool paused = S.Driving && S.Paused;
    for (const char* n : {"itmReturn", "itmProceed", "btnReturn", "btnProceed", "btnAddPause"})
        f[n].Enabled = paused;
    auto& start = f["btnStartDrive"];
    if (!S.Driving) {
        start.Hint = "開始";
        start.ImageIndex = 7;
    } else if (S.Paused) {
        start.Hint = "再開";
        start.ImageIndex = 12;
    } else {
        start.Hint = "一時停止";
        start.ImageIndex = 8;
    }
    return f;
}

std::string HostedCaption(bool RoadMode, const std::string& DataName, int DebugCount, bool HiddenMode,
                          TACOperation Aco) {
    std::string base = (RoadMode ? "走行シミュレータ Velmar [" : "確認動画 [") + DataName + "]";
    std::string marker;
    if (DebugCount == 3)
        marker = "DEBUG MODE";
    if (HiddenMode)
        marker += (marker.empty() ? "" : "/") + std::string(kHiddenWord);
    if (!marker.empty())
        marker = "[" + marker + "]";
    std::string suffix;
    if (RoadMode) {
        switch (Aco) {
        case TACOperation::acoNormal:
            suffix = " / [旧仕様]";
            break;
        case TACOperation::acoPlan:
            suffix = " / [新仕様]";
            break;
        case TACOperation::acoPlan3D:
            suffix = " / [3D仕様]";
            break;
        default:
            break;
        }
    }
    return marker + base + suffix;
}

bool THiddenWord::KeyPress(char32_t Ch, bool Chord) {
    bool rebuild = false;
    char32_t c = Ch;
    if (c >= U'a' && c <= U'z')
        c = c - U'a' + U'A';
    const int n = static_cast<int>(FText.size());
    if (FIdx <= n && c == static_cast<char32_t>(FText[static_cast<std::size_t>(FIdx - 1)])) {
        ++FIdx;
        if (FIdx > n && !FHiddenMode) {
            FHiddenMode = true;
            rebuild = true;
        }
    } else {
        // A mismatch starts again; this character is not compared anew.
        FIdx = 1;
    }
    if (Chord)
        ++FDebugCount;
    if (FDebugCount == 3) {
        FDebug = true;
        FHiddenMode = true;
        rebuild = true;
    } else if (FDebugCount >= 4) {
        FDebug = false;
        FHiddenMode = false;
        FDebugCount = 0;
        rebuild = true;
    }
    return rebuild;
}

void SubFormBounds(int Division, int W, int H, TPanelBounds& Own, TPanelBounds& Partner) {
    switch (Division) {
    case 0:
        Own = {0, H / 4, W / 2, H / 2};
        Partner = {W / 2, H / 4, W / 2, H / 2};
        break;
    case 1:
        Own = {W / 4, 0, W / 2, H / 2};
        Partner = {W / 4, H / 2, W / 2, H / 2};
        break;
    case 2:
        Own = {0, 0, W / 2, H};
        Partner = {W / 2, 0, W / 2, H};
        break;
    default:
        Own = {0, 0, W, H / 2};
        Partner = {0, H / 2, W, H / 2};
        break;
    }
}

bool GetGenericDrive() {
    TRegistryIniFile ini(GetAppRegKeyPath());
    return ini.ReadBool("Velmar", "GenericDrive", false);
}

void SetGenericDrive(bool v) {
    TRegistryIniFile ini(GetAppRegKeyPath());
    ini.WriteBool("Velmar", "GenericDrive", v);
    ini.UpdateFile();
}

} // namespace kel
