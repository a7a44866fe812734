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
