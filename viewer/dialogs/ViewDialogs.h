#pragma once
// The logic of the road viewer's small dialogs: viewpoint names and the
// viewpoint list, the pause record, the view settings checks, the key help
// text, and the grid routines that check cells as the user leaves or
// pastes into them.
#include "core/values/StaText.h"
#include "engine/controls/GridModel.h"
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/ViewPointList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kel {

// ---- texts
// The entry named Name with ASCII letters compared without case, or -1.
std::int32_t IndexOfNoCase(const TViewPointList& List, const std::string& Name);

// A number as text with Decimals places (C locale), and read back from a
// cell or edit text (blanks around it allowed); false when there is none.
std::string FormatFixed(double v, int Decimals);
bool ParseCellNumber(const std::string& Text, double& v);

// ---- viewpoint name dialog
enum class TVPNameCheck {
    Empty,        // "名称を入力して下さい"
    Free,         // not in the list: store it
    AskOverwrite, // new mode, the name exists: ask
    Duplicate,    // edit mode, the name exists: "同一名称の視点が存在します"
};
inline constexpr const char* kVPNameEmpty = "名称を入力して下さい";
inline constexpr const char* kVPNameDuplicate = "同一名称の視点が存在します";
inline constexpr const char* kVPNameOverwrite = "同一名称の視点が存在します\r\n上書きしてよろしいですか？";
TVPNameCheck CheckViewPointName(TVPDialogMode Mode, const TViewPointList& List, const std::string& Name);
// Stores the checked name: Free appends (new) or renames EyeIdx (edit);
// Overwrite replaces the viewpoint of the existing entry.
void ApplyViewPointName(TVPDialogMode Mode, TViewPointList& List, const TViewPoint& VP,
                        const std::string& Name, std::int32_t EyeIdx, bool Overwrite);

// ---- viewpoint list dialog; each returns the new selection (-1 none)
std::int32_t VPListFillSelection(std::int32_t Previous, std::int32_t Count) noexcept;
std::int32_t VPListMoveUp(TViewPointList& List, std::int32_t Sel);
std::int32_t VPListMoveDown(TViewPointList& List, std::int32_t Sel);
std::int32_t VPListDelete(TViewPointList& List, std::int32_t Sel);
std::string VPDeleteQuestion(const std::string& Name);

// ---- pause dialog
inline constexpr const char* kPauseNameEmpty = "名称が未設定です";
std::string ProposedPauseName(std::size_t PauseCount);
// What the pause dialog holds.
struct TPauseDialogValues {
    bool IsRvin = false;
    std::int32_t RouteIdx = 0;
    double Sta = 0;
    std::string Name;
    std::int32_t Mode = 0;
    bool EnableFlg = true;
    double Time = 3.0;
    double Offset = 0.0;
    double SwingAngleL = 30.0, SwingAngleR = 30.0;
    std::string RvinName;
    std::int32_t StopPosition = 0; // 0 停止線, 1 右折誘導停止線, 2 左折横断歩道(流出側)
};
TDrivePauseInfo MakePauseInfo(const TPauseDialogValues& V);
extern const char* const kPauseModeNames[3];
extern const char* const kStopPositionNames[3];

// ---- view settings
inline constexpr double kPi = 3.14159265358979323846;
// Angle of view in radians, kept between 1 and 180 degrees.
double ClampViewAngle(double Radians) noexcept;
std::int32_t ClampVisibility(double Metres) noexcept;
// The cell check of the view settings grid (column 1: row 1 the angle in
// degrees, row 2 the distance).
void CheckViewSettingsCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow);
void FillViewSettingsGrid(TKelGridModel& Grid, double AngleRadians, std::int32_t Distance);
void ReadViewSettingsGrid(const TKelGridModel& Grid, double& AngleRadians, std::int32_t& Distance);

// ---- key help
// The table of the window's mode: the walk-through keys of the hosted
// window, or the model-view keys of viewer mode.
std::string KeyHelpText(bool ViewerMode = false);

// ---- grid routines
using TCellCheck = std::function<void(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow)>;
inline constexpr TGridCoord kNoCell{-1, -1};
TGridCoord GridCoord(std::int32_t ACol, std::int32_t ARow) noexcept;
void CheckLeftCellOnClick(TKelGridModel& Grid, const TCellCheck& Check, TGridCoord& Remembered);
void CheckCellOnExit(TKelGridModel& Grid, const TCellCheck& Check, TGridCoord& Remembered);
void CheckClipboardCells(TKelGridModel& Grid, TMGClipboardAction Action, const TGridRect& R,
                         const TCellCheck& Check);
std::string EscapeBackslash(const std::string& s);
std::string UnescapeBackslash(const std::string& s);
// A colour cell: the colour its text names (white when not a number), and
// the frame pen: black unless selected and not current.
std::uint32_t ColorCellColor(const std::string& Text) noexcept;
bool ColorCellWhitePen(bool Selected, bool Current) noexcept;

} // namespace kel
