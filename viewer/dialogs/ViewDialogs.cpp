/*
 * Works out what the viewer's dialogs do with typed text, selections and cell moves; its inputs
 * are lists, grid models and remembered cells owned by the caller. Text typed for the view
 * settings is parsed, clamped and written back in display form, so the grid shows what a later
 * read returns. A viewpoint name is meant to pass CheckViewPointName first, whose answer tells the
 * caller whether ApplyViewPointName may add, rename or overwrite. The grid routines take the cell
 * check as a callback, so they decide when a cell is checked and CheckViewSettingsCell or another
 * callback decides how.
 */
#include "viewer/dialogs/ViewDialogs.h"

#include "viewer/scene3d/RDTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kel {

// On false, v may still have been written: "12abc" leaves 12 in it. Callers therefore set their
// fallback after the call and do not rely on a value assigned before it.
bool ParseCellNumber(const std::string& Text, double& v) {
    const std::string t = TrimBlanks(Text);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars accepts a minus sign but no plus sign, so "+5" would be refused without this
    // step.
    if (*b == '+')
        ++b;
    auto r = std::from_chars(b, e, v);
    // The end test refuses trailing text such as "5 m", and isfinite refuses "inf" and "nan",
    // which from_chars reads as numbers.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

std::string FormatFixed(double v, int Decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, v);
    return buf;
}

std::int32_t IndexOfNoCase(const TViewPointList& List, const std::string& Name) {
    for (std::int32_t i = 0; i < List.Count(); ++i)
        if (SameTextNoCase(List.GetName(i), Name))
            return i;
    return -1;
}

TVPNameCheck CheckViewPointName(TVPDialogMode Mode, const TViewPointList& List, const std::string& Name) {
    if (Name.empty())
        return TVPNameCheck::Empty;
    if (IndexOfNoCase(List, Name) < 0)
        return TVPNameCheck::Free;
    // In edit mode the entry being renamed is not exempt, so its own name, even with only the case
    // changed, is a Duplicate.
    return Mode == TVPDialogMode::dmNew ? TVPNameCheck::AskOverwrite : TVPNameCheck::Duplicate;
}

// EyeIdx is used only for a rename, that is in edit mode without Overwrite; a new viewpoint may
// pass -1. VP is not used by a rename, which leaves the stored coordinates alone.
void ApplyViewPointName(TVPDialogMode Mode, TViewPointList& List, const TViewPoint& VP,
                        const std::string& Name, std::int32_t EyeIdx, bool Overwrite) {
    // Tested before Mode, so an overwrite never adds an entry: when the name is not found, the
    // list stays as it is. The entry found keeps the spelling of its own name.
    if (Overwrite) {
        const std::int32_t i = IndexOfNoCase(List, Name);
        if (i >= 0)
            List.GetViewPoint(i) = VP;
        return;
    }
    if (Mode == TVPDialogMode::dmNew)
        List.Add(Name, VP);
    else
        List.SetName(EyeIdx, Name);
}

// Brings a selection into the list: with 3 entries, -1 gives 0 and 7 gives 2. An empty list gives
// -1.
std::int32_t VPListFillSelection(std::int32_t Previous, std::int32_t Count) noexcept {
    if (Count <= 0)
        return -1;
    if (Previous < 0)
        Previous = 0;
    return std::min(Previous, Count - 1);
}

std::int32_t VPListMoveUp(TViewPointList& List, std::int32_t Sel) {
    if (Sel <= 0 || Sel >= List.Count())
        return Sel;
    List.Exchange(Sel, Sel - 1);
    return Sel - 1;
}

std::int32_t VPListMoveDown(TViewPointList& List, std::int32_t Sel) {
    // The last entry has nothing below it. For an empty list Count() - 1 is -1, so this test also
    // stops any Sel from 0 up.
    if (Sel < 0 || Sel >= List.Count() - 1)
        return Sel;
    List.Exchange(Sel, Sel + 1);
    return Sel + 1;
}

std::int32_t VPListDelete(TViewPointList& List, std::int32_t Sel) {
    if (Sel < 0 || Sel >= List.Count())
        return Sel;
    List.Delete(Sel);
    // The next entry has moved into index Sel, so the same index stays selected. Deleting index 2
    // of 3 gives 1, and deleting the only entry gives -1.
    return VPListFillSelection(Sel, List.Count());
}

std::string VPDeleteQuestion(const std::string& Name) {
    return "「" + Name + "」を削除してよろしいですか？";
}

std::string ProposedPauseName(std::size_t PauseCount) {
    return "(新規)" + std::to_string(PauseCount + 1);
}

const char* const kPauseModeNames[3] = {"静止", "首振り(左→右)", "首振り(右→左)"};
const char* const kStopPositionNames[3] = {"停止線", "右折誘導停止線", "左折横断歩道(流出側)"};

TDrivePauseInfo MakePauseInfo(const TPauseDialogValues& V) {
    TDrivePauseInfo P;
    // RouteIdx has two meanings: here it holds the stop position, an index into
    // kStopPositionNames, and otherwise the route. RvinName is filled only in this branch, so
    // whoever reads the record needs it to tell them apart.
    if (V.IsRvin) {
        P.RvinName = V.RvinName;
        P.RouteIdx = V.StopPosition;
        P.Sta = 0;
    } else {
        P.RouteIdx = V.RouteIdx;
        P.Sta = V.Sta;
    }
    P.Name = V.Name;
    P.EnableFlg = V.EnableFlg;
    P.Time = V.Time;
    P.Offset = V.Offset;
    P.Mode = V.Mode;
    P.SwingAngleL = V.SwingAngleL;
    P.SwingAngleR = V.SwingAngleR;
    return P;
}

// The limits are in degrees, so the angle is converted, clamped and converted back: 0.5 degrees
// comes out as the radians of 1 degree.
double ClampViewAngle(double Radians) noexcept {
    const double deg = std::clamp(Radians * 180.0 / kPi, 1.0, 180.0);
    return deg * kPi / 180.0;
}

std::int32_t ClampVisibility(double Metres) noexcept {
    // Clamping comes before rounding, because a huge entry would not fit the integer that lround
    // returns. Halves round away from zero, so 1.5 gives 2.
    return static_cast<std::int32_t>(std::lround(std::clamp(Metres, 1.0, 99999.0)));
}

// The angle is shown with two decimals, so reading the grid back gives it rounded to a hundredth
// of a degree.
void FillViewSettingsGrid(TKelGridModel& Grid, double AngleRadians, std::int32_t Distance) {
    Grid.SetCells(1, 1, FormatFixed(AngleRadians * 180.0 / kPi, 2));
    Grid.SetCells(1, 2, std::to_string(Distance));
}

void CheckViewSettingsCell(TKelGridModel& Grid, std::int32_t ACol, std::int32_t ARow) {
    if (ACol != 1)
        return;
    double v = 0;
    const bool ok = ParseCellNumber(Grid.GetCells(ACol, ARow), v);
    if (ARow == 1) {
        // Text that is no number counts as 1, the lower limit of both rows. "abc" becomes "1.00"
        // here, while "200" is parsed and clamped to "180.00".
        if (!ok)
            v = 1;
        Grid.SetCells(1, 1, FormatFixed(ClampViewAngle(v * kPi / 180.0) * 180.0 / kPi, 2));
    } else if (ARow == 2) {
        Grid.SetCells(1, 2, std::to_string(ClampVisibility(ok ? v : 1)));
    }
}

// Parses and clamps again instead of relying on CheckViewSettingsCell, so the results are in range
// even if the last edited cell was never checked.
void ReadViewSettingsGrid(const TKelGridModel& Grid, double& AngleRadians, std::int32_t& Distance) {
    double deg = 0, dist = 0;
    if (!ParseCellNumber(Grid.GetCells(1, 1), deg))
        deg = 1;
    if (!ParseCellNumber(Grid.GetCells(1, 2), dist))
        dist = 1;
    AngleRadians = ClampViewAngle(deg * kPi / 180.0);
    Distance = ClampVisibility(dist);
}

namespace {

struct TKeyHelpGroup {
    const char* Heading; // nullptr: same heading as before
    const char* Group;
    std::vector<std::vector<const char*>> Runs; // runs of items, a blank line between
};

std::string FormatKeyHelp(const std::vector<TKeyHelpGroup>& groups) {
    std::string out;
    bool firstGroup = true;
    for (const auto& g : groups) {
        // The blank line goes before a group rather than after it, so the text does not end with
        // an empty line. Runs inside a group are parted the same way.
        if (!firstGroup)
            out += "\n";
        if (g.Heading) {
            out += g.Heading;
            out += "\n";
        }
        firstGroup = false;
        out += g.Group;
        out += "\n";
        for (std::size_t r = 0; r < g.Runs.size(); ++r) {
            if (r > 0)
                out += "\n";
            for (const char* line : g.Runs[r]) {
                // Modifier lines under a mouse action sit deeper.
                out += (line[0] == '+') ? "    " : "  ";
                out += line;
                out += "\n";
            }
        }
    }
    return out;
}

// The keys of the walk-through view (a design program hosts the window).
const std::vector<TKeyHelpGroup>& HostedKeyHelp() {
    static const std::vector<TKeyHelpGroup> groups = {
        {"[キーボード操作による視点移動]",
         "●通常",
         {{"↑ : 前進", "↓ : 後退", "← : 左移動", "→ : 右移動"},
          {"[Ctrl]  + ↑ : 高度上げる", "[Ctrl]  + ↓ : 高度下げる"},
          {"[Shift] + ↑ : 上回転", "[Shift] + ↓ : 下回転", "[Shift] + ← : 左回転", "[Shift] + → : 右回転"},
          {"[Shift] + [END] : 後ろを向く"}}},
        {nullptr,
         "●走行一時停止中",
         {{"↑     : 測点進む", "↓     : 測点戻る"}, {"[HOME] : 開始位置へ", "[END]  : 終了位置へ"}}},
        {"[マウスボタン操作による視点移動]",
         "●通常",
         {{"右ボタンドラッグ", "+ なし    : 視点回転(上下左右回転)", "+ [Shift] : 視点移動(前後左右)",
           "+ [Ctrl]  : 高度変更"},
          {"図形を左ボタンダブルクリック", "+ なし    : 図形の座標へ視点移動(高度変更なし)",
           "+ [Ctrl]  : 図形の座標へ視点移動(高度変更あり)"}}},
        {nullptr, "●上空表示", {{"図形を右ボタンドラッグ : 視点移動(前後左右)"}}},
        {"[ホイールマウスによる視点移動]",
         "●通常",
         {{"上回転 : 前進", "下回転 : 後退"},
          {"[Shift] + 上回転 : 左移動", "[Shift] + 下回転 : 右移動"},
          {"[Ctrl] + 上回転 : 高度上げる", "[Ctrl] + 下回転 : 高度下げる"},
          {"[Ctrl] + [Shift] + 上回転 : 左回転", "[Ctrl] + [Shift] + 下回転 : 右回転"}}},
        {nullptr, "●走行一時停止中", {{"上回転 : 測点進む", "下回転 : 測点戻る"}}},
    };
    return groups;
}

// The keys of the free model view of viewer mode: the shortcuts of the
// window's view menu, the drags of the model view and its wheel zoom.
const std::vector<TKeyHelpGroup>& ViewerKeyHelp() {
    static const std::vector<TKeyHelpGroup> groups = {
        {"[キーボード操作による視点移動]",
         "●通常",
         {{"↑ : 上回転", "↓ : 下回転", "← : 左回転", "→ : 右回転"},
          {"[Shift] + ↑ : 上移動", "[Shift] + ↓ : 下移動", "[Shift] + ← : 左移動", "[Shift] + → : 右移動"},
          {"[HOME] : 視点初期化", "[Ctrl]  + [HOME] : 平面", "[Shift] + [HOME] : 正面"}}},
        {"[マウスボタン操作による視点移動]",
         "●通常",
         {{"左ボタンドラッグ、右ボタンドラッグ", "+ なし    : 視点回転(上下左右回転)",
           "+ [Shift] : 視点回転(左右回転)", "+ [Ctrl]  : 視点回転(上下回転)"},
          {"中ボタンドラッグ", "+ なし    : 視点移動(上下左右)", "+ [Shift] : 視点移動(上下又は左右)"},
          {"右ボタンダブルクリック : 視点初期化"}}},
        {"[ホイールマウスによる視点移動]", "●通常", {{"上回転 : 拡大", "下回転 : 縮小"}}},
    };
    return groups;
}

} // namespace

std::string KeyHelpText(bool ViewerMode) {
    return FormatKeyHelp(ViewerMode ? ViewerKeyHelp() : HostedKeyHelp());
}

TGridCoord GridCoord(std::int32_t ACol, std::int32_t ARow) noexcept {
    return {ACol, ARow};
}

// Call this after the grid has moved: its current cell is the new one, and Remembered is the one
// just left, which gets the check. Requiring both coordinates above 0 rules out kNoCell as well as
// row 0 and column 0.
void CheckLeftCellOnClick(TKelGridModel& Grid, const TCellCheck& Check, TGridCoord& Remembered) {
    const TGridCoord cur{Grid.Col(), Grid.Row()};
    if (!(cur == Remembered) && Remembered.X > 0 && Remembered.Y > 0 && Check)
        Check(Grid, Remembered.X, Remembered.Y);
    Remembered = cur;
}

void CheckCellOnExit(TKelGridModel& Grid, const TCellCheck& Check, TGridCoord& Remembered) {
    if (Check)
        Check(Grid, Grid.Col(), Grid.Row());
    // Forgetting the cell keeps the first click after the grid is entered again from checking a
    // cell that was already checked here.
    Remembered = kNoCell;
}

void CheckClipboardCells(TKelGridModel& Grid, TMGClipboardAction Action, const TGridRect& R,
                         const TCellCheck& Check) {
    // A copy leaves the cells as they were, so only the other actions need a check.
    if (Action == maCopy || !Check)
        return;
    for (std::int32_t r = R.Top; r <= R.Bottom; ++r)
        for (std::int32_t c = R.Left; c <= R.Right; ++c)
            Check(Grid, c, r);
}

std::string EscapeBackslash(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        out += c;
        if (c == '\\')
            out += '\\';
    }
    return out;
}

// Turns each pair of backslashes into one and keeps a lone backslash. Skipping the second of a
// pair stops it from starting a new pair, so four become two, not one.
std::string UnescapeBackslash(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\')
            ++i;
    }
    return out;
}

// Reads "$" or "0x" as hexadecimal and anything else as decimal. Empty text, trailing characters,
// a minus sign or a number above 32 bits gives white.
std::uint32_t ColorCellColor(const std::string& Text) noexcept {
    const std::string t = TrimBlanks(Text);
    std::uint32_t v = 0;
    const char* b = t.data();
    const char* e = b + t.size();
    int base = 10;
    if (!t.empty() && t[0] == '$') {
        ++b;
        base = 16;
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        b += 2;
        base = 16;
    }
    if (b == e)
        return 0xFFFFFF;
    auto r = std::from_chars(b, e, v, base);
    if (r.ec != std::errc() || r.ptr != e)
        return 0xFFFFFF;
    // Only the low 24 bits are kept, so "$1FF0000" gives 0xFF0000.
    return v & 0xFFFFFF;
}

bool ColorCellWhitePen(bool Selected, bool Current) noexcept {
    return Selected && !Current;
}

} // namespace kel
