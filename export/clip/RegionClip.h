#pragma once
// Cutting of output figures to the visible part of their block: inside the
// field window (ClipRect while ClipFlg is set), inside the sub window
// (SubClip, for blocks of clip state 0 or 2) and outside every clip-out
// window of the item. Every window is a convex quadrilateral in the
// block's figure coordinates, tested in plan. A figure is parametrised by a
// length along it; its ends and its crossings with window edges become
// vertices ordered by that length, and each piece between two vertices is
// judged by a test point in its middle. Results replace the output arrays;
// nothing raises, and a crossing the math library cannot compute counts as
// none.
#include "export/clip/BlockField.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kel {

// An endless line: a point on it and its direction.
struct TXLine {
    double X = 0, Y = 0, Z = 0;
    double Angle = 0;
};

// A window transform applied to every window point before cutting.
using TClipWindowTransform = void (*)(const void* data, double& x, double& y);

bool dclpPointVisible(const TBlockFieldItem& item, const TPointX& p);
bool dclpLineClpFull(const TBlockFieldItem& item, const TLine& line, std::vector<TLine>& out);
// The same for a segment the clear cells do not hold (the item having a
// field window): the cells not asked again.
bool dclpLineClpBeyondCells(const TBlockFieldItem& item, const TLine& line, std::vector<TLine>& out);
// A segment within clear cells passes every window as it is (the check
// fails for coordinates that are not numbers), as every segment does
// without a field window; any other takes the full test.
inline bool dclpLineClp(const TBlockFieldItem& item, const TLine& line, std::vector<TLine>& out) {
    const TFieldWindows& w = item.Windows();
    if (w.Clear.Reaches(line.dX1, line.dY1, line.dX2, line.dY2) || w.Whole ||
        w.Clear.Sums(line.dX1, line.dY1, line.dX2, line.dY2)) {
        out.assign(1, line);
        return true;
    }
    return dclpLineClpBeyondCells(item, line, out);
}
// A run of lines at once, each as dclpLineClp gives it: the pieces of
// lines[i] are pieces[ends[i - 1], ends[i]) (from 0 for the first). Results
// replace both arrays; a caller that clips run after run keeps their room.
void dclpLinesClp(const TBlockFieldItem& item, std::span<const TLine> lines, std::vector<TLine>& pieces,
                  std::vector<uint32_t>& ends);
// The same over the lines' addresses (a figure chain's own data).
void dclpLinesClp(const TBlockFieldItem& item, std::span<const TLine* const> lines,
                  std::vector<TLine>& pieces, std::vector<uint32_t>& ends);
// Lines cut one after the other as a walk meets them, into pieces and ends
// as dclpLinesClp gives them for the run of those lines. A line within the
// large rectangle of clear cells the last lines lay in is stored as it is
// (four comparisons, made while the walk waits for its next figure); any
// other takes the line-by-line rule. The pieces go into room made at the
// start for one piece of every line to come, grown only when a line gives
// more, so that a line within clear cells is stored without a test of room.
class TLinePiecesCut {
public:
    // A new run of at most most lines cut by item (the pieces and ends of
    // the last run dropped; their room is kept).
    void Start(const TBlockFieldItem& item, size_t most) {
        FItem = &item;
        FWindows = &item.Windows();
        if (FRoom.size() < most)
            FRoom.resize(most);
        if (FEndRoom.size() < most)
            FEndRoom.resize(most);
        FTo = FRoom.data();
        FEnd = FEndRoom.data();
        FN = FCount = 0;
        FMost = most;
        FRect = TClearRect{};
    }
    // The first line of the run: judged by the clear cells about its first
    // end (a bit table, no rectangle to wait for), the rectangle of the
    // lines after it those cells.
    [[gnu::always_inline]] void AddFirst(const TLine& l) {
        if (FWindows->Clear.Near(l.dX1, l.dY1, l.dX2, l.dY2, FRect)) [[likely]] {
            FTo[FN++] = l;
            FEnd[FCount++] = uint32_t(FN);
            return;
        }
        AddOther(l);
    }
    // The next line of the run (at most most of them since Start).
    [[gnu::always_inline]] void Add(const TLine& l) {
        if (TClearGrid::Within(FRect, l.dX1, l.dY1, l.dX2, l.dY2)) [[likely]] {
            FTo[FN++] = l;
            FEnd[FCount++] = uint32_t(FN);
            return;
        }
        AddOther(l);
    }
    // The lines added since Start, and the pieces of each: those of line i
    // are Pieces()[Ends()[i - 1], Ends()[i]) (from 0 for the first).
    size_t Count() const noexcept { return FCount; }
    std::span<const TLine> Pieces() const noexcept { return {FTo, FN}; }
    std::span<const uint32_t> Ends() const noexcept { return {FEnd, FCount}; }
    std::span<const TLine> Pieces(size_t i) const noexcept {
        const uint32_t from = i ? FEnd[i - 1] : 0;
        return {FTo + from, FEnd[i] - from};
    }

private:
    void AddOther(const TLine& l);
    // The pieces of the line in FCut after those stored.
    void AddCut();
    const TBlockFieldItem* FItem = nullptr;
    const TFieldWindows* FWindows = nullptr;
    TLine* FTo = nullptr;
    uint32_t* FEnd = nullptr;
    size_t FN = 0, FCount = 0, FMost = 0;
    TClearRect FRect;
    std::vector<TLine> FRoom, FCut;
    std::vector<uint32_t> FEndRoom;
};
bool dclpXLineClp(const TBlockFieldItem& item, const TXLine& line, std::vector<TLine>& out);
bool dclpArcClp(const TBlockFieldItem& item, const TCircle& arc, std::vector<TCircle>& out,
                TClipWindowTransform transform = nullptr, const void* data = nullptr);
bool dclpEllipseClp(const TBlockFieldItem& item, const TEllipse& ellipse, std::vector<TEllipse>& out);
// Pieces with newly allocated points (free with dclpFreePolyLines); true
// when the polyline met a window boundary.
bool dclpPolyLineClp(const TBlockFieldItem& item, const TPolyLine& poly, std::vector<TPolyLine>& out);
bool dclpAreaClp(const TBlockFieldItem& item, const TPolyLine& area, std::vector<TPolyLine>& out);
bool dclpRectVisible(const TBlockFieldItem& item, const TPointX* corners);
void dclpFreePolyLines(std::vector<TPolyLine>& polys) noexcept;

// Parameter along an arc: the sweep from base b to angle a counter-clockwise.
double dclpAngleFrom(double b, double a) noexcept;

} // namespace kel
