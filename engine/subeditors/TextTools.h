#pragma once
// The text tools of the edit window: edit (101), delete (103), move (102,
// with the group of the picked text by the text-move mode, and polyline-2
// figures when the window edits them), flip the output angle (104), apply
// the text size factor to every text (111) and create a text at a point
// (105); and the flag-label tools: leader angle and length (64), flip (65),
// text (66) and delete (67). They change the drawing only through the
// window's interface.
#include "engine/editwin/DwaTool.h"

#include <cstdint>
#include <vector>

namespace kel {

inline constexpr int32_t kToolEditText = 101, kToolMoveText = 102, kToolDelText = 103, kToolAngleText = 104,
                         kToolFactTextAll = 111, kToolInputText = 105;
inline constexpr int32_t kToolDimEdit = 64, kToolDimRevAngle = 65, kToolDimStrEdit = 66, kToolDimDelete = 67;
// The type codes of the texts and flag parts of polyline-2 figures.
inline constexpr uint32_t kPoly2FlagPart = 0x70003, kPoly2TextPart = 0x70004;

// The process-wide text-move mode: 0 the picked text alone, 1 with the
// figures of its block sharing its non-zero group number (unless Shift is
// held at the pick), anything else nothing.
uint8_t TextMoveMode() noexcept;
void SetTextMoveMode(uint8_t mode) noexcept;

// The figures a move of the picked text moves by the mode and the shift
// state of the pick.
std::vector<THeader*> TextMoveSet(THeader* picked, uint8_t mode, uint32_t shift);

// A drawing displacement turned into the coordinates of the figure's block
// (special placement, paper blocks) with the window's view angle and scale.
void BlockDisplacement(const TBlock* block, double viewAngle, int32_t scale, double& dX, double& dY);

// The text position of the SXF feature a moved SXF text still carries,
// moved with it: the displacement exchanged (the exchange's axes), turned
// and scaled back through the text's composite-figure placements from the
// last to the first, and added to the feature's text position. Features
// without a text position are left as they are.
void MoveSxfFeatureText(const TPlotCtl* plot, THeader* h, double dX, double dY);

struct TParaDimFlag;

// The flag figure's part that a text move moves, by the hit's part code: 1
// the upper text, 2 the lower text, 17 the station text at the first
// station, 33 that at the second; the index of its placement value in the
// figure's record (0, 2, 4, 6), -1 for any other code.
int32_t FlagPartPlacement(int32_t part) noexcept;
// The placement value (ten-thousandths of its line) that puts the part at
// the destination (x, y): the texts of the dimension line at the station of
// the flag line nearest to it, measured along the flag line; a station
// text at the destination's foot on its station line, measured from the
// line's inner end. q turns paper millimetres into drawing units. (px, py)
// receives the place on the line. False for another part code, a line of
// no length or an end station the alignment cannot evaluate.
bool FlagPartRatio(const TParaDimFlag& flag, int32_t part, double q, double x, double y, int32_t& ratio,
                   double& px, double& py);

// Registers the text tools (101, 103, 102, 104, 111, 105) and the flag
// tools (64 to 67); a second call does nothing.
void RegisterTextTools();

} // namespace kel

extern "C" {
KEL_EXPORT void brelSetTextMoveMode(int32_t mode);
}
