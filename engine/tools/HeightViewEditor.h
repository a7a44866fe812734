#pragma once
// The cut-line editing of the ground height check window without its
// widgets: the current line and point rows, the mouse modes and the input
// modes of clicked points, the hit search, the rubber-band points, the line
// and point buttons, the calculation options and the rows of the results
// list. Every change of the lines runs inside the undo frame (EditLuLines):
// an operation that changes nothing records nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/tin/LuLines.h"

namespace kel {

enum class THViewInput { Add, Insert, Replace, ReplaceNext }; // "追加", "挿入", "置換", "置換+改行"
enum THViewMode { hvmNone = 0, hvmAdd = 1, hvmEdit = 2, hvmDelete = 3 };

inline constexpr const char* kNoValidCutLine = "有効な切断線が登録されていません";
inline constexpr const char* kNoCrossing = "交点無し";

class TLuHViewEditor {
public:
    using TRecorded = std::function<void(const TLuLineList& before)>;
    TLuHViewEditor(TLuLineList& lines, TRecorded recorded) : FLines(lines), FRecorded(std::move(recorded)) {}

    TLuLineList& Lines() { return FLines; }
    const TRecorded& Recorded() const { return FRecorded; }
    int CurLine = -1; // the current line row (from 0), -1 without lines
    int CurPoint = 0; // the current point row of the current line (from 0)
    THViewInput InputMode = THViewInput::Add;
    int EditMode() const { return FEditMode; }
    // A new mode drops a point picked for moving.
    void SetEditMode(int m);
    int EditIndex() const { return FEditIdx; }
    void SetEditIndex(int v) { FEditIdx = v; }

    // Mouse input at a drawing position (the hit box half-size in drawing
    // units for edit and delete); true when the lines changed.
    bool AddPointData(double x, double y);
    bool EditPointData(double x, double y, double hitHalf);
    bool DeletePointData(double x, double y, double hitHalf);
    // From the last line to the first: the point inside the square box
    // around (x, y) nearest to its centre; false when none.
    bool HitPoint(double x, double y, double hitHalf, int& lineIdx, int& pntIdx) const;
    // The screen's hit test of a point (its distance from the hit box's
    // centre); without it the square box of hitHalf drawing units.
    std::function<bool(double px, double py, double& dist)> InHitBox;
    // The rubber band for the cursor, all points with Z 0.
    std::vector<TPointX> GetWorkDraw(double x, double y) const;

    // Straight lines of two points ("直線入力"): the first click keeps the
    // start, the second makes the line by LineInputMode ("追加" appends,
    // "挿入" inserts before the current line, "置換" gives the current line
    // the two points, "置換+改行" then moves to the next line; without lines
    // every mode appends). True when the lines changed.
    THViewInput LineInputMode = THViewInput::Add;
    bool AddLineData(double x, double y);
    bool LineStartPending() const noexcept { return FHasLineStart; }
    void DropLineStart() noexcept { FHasLineStart = false; }
    // The start kept and the cursor; empty without a start.
    std::vector<TPointX> GetLineWorkDraw(double x, double y) const;
    // One row of the straight-line grid written back: the line becomes its
    // comment and the two points (Z 0, results cleared).
    bool WriteStraightLine(int idx, const AnsiString& comment, double x1, double y1, double x2, double y2);

    // The line buttons.
    bool AddLine();
    bool DeleteLine();
    bool InsertLine();
    bool MoveLine(int delta); // -1 up, +1 down
    bool SetLineCount(int n);
    // The point buttons on the current line (add and insert make a line
    // when there is none).
    bool AddPoint();
    bool InsertPoint();
    bool DeletePoint();
    bool MovePoint(int delta);
    bool SetPointCount(int n);
    // Writes a grid's points back: Z 0 for every point, results cleared.
    bool WriteLine(int idx, const AnsiString& comment, const std::vector<std::pair<double, double>>& pts);

    // The line display settings ("線種設定"): the dialog runs inside one undo
    // frame, so all it applied is one undo item; true when the lines changed.
    bool EditDrawInfos(const std::function<void()>& dialog) { return Edit(dialog); }
    // Each line's display from the dialog's list (nothing unless it holds as
    // many lines); true when one changed.
    bool CopyDrawInfo(const TLuLineList& from);

    // Leaving an input page needs a line of at least two points.
    bool CanLeaveInputPage() const { return FLines.EffectiveCount() > 0; }

private:
    bool Edit(const std::function<void()>& f);
    void ClampRows();
    TLuLineList& FLines;
    TRecorded FRecorded;
    int FEditMode = hvmNone;
    int FEditIdx = 0;
    int FPolyIdx = -1, FPntIdx = -1;
    bool FHasLineStart = false;
    double FLineStartX = 0, FLineStartY = 0;
};

// The calculation options: data 0 "全データ", 1 "元図データのみ", 2 "面データのみ";
// filter 0 "しない", 1 "頂点位置のみ表示" (only with surface data).
uint8_t CalcModesOf(int dataIndex, int filterIndex);
void CalcModeChoices(uint8_t modes, int& dataIndex, int& filterIndex, bool& filterEnabled);

// The rows of the results list below its title row: for one line (i >= 0)
// number, distance, X, Y, Z per crossing of layer v, or one row of "-";
// for all lines (i < 0) a header row per line ("L<n>", comment) followed by
// its crossings or one row with "交点無し". Numbers as the grid formats them.
struct TAnsRow {
    bool Header = false;
    std::array<std::string, 5> Cells;
};
std::vector<TAnsRow> AnsListRows(TLuLineList& lines, int i, int v);

} // namespace kel
