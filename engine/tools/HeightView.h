#pragma once
// The logic of the ground height check: the undo frame around every edit of
// the cut lines, parallel copies of a cut line, the crossings of every cut
// line with the ground (figures of the base drawing and/or the TIN faces on
// layer 4093) and with the site (layer 4095), the ranges and scales of the
// section drawings, the section drawings themselves and their temporary
// files. The height view window calls these; none of them needs Qt.
//
// Calling order of the results page: CalcHeightResults (crossings stored
// in the lines, areas analysed), then per drawing SectionScales once over
// all lines and MakeSectionDrawing per line into a name from
// TSectionTempFiles.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/drawing/PlotCtl.h"
#include "engine/tin/LuLines.h"
#include "engine/tools/LuMstFile.h"

namespace kel {

struct TPlotCtl;

// Runs the edit on the lines; when they then differ from a snapshot taken
// before (also when the edit raised, which is rethrown afterwards), calls
// recorded with the snapshot and answers true.
bool EditLuLines(TLuLineList& lines, const std::function<void()>& edit,
                 const std::function<void(const TLuLineList& before)>& recorded);

// The direction of the first segment plus a quarter turn, in [0, 2π) plus
// π/2; none for a line of fewer than two points.
std::optional<double> CopyPolyAngle(const TLuPoints& base);
// The copy count after leaving its cell: its absolute value, 1 below 1.
int ClampCopyCount(double v);
// Copy k = 1..CopyCount of line BaseIndex moved by k * CopyPitch along
// CopyAngle, appended with the drawing settings of the line before; the
// count is cut so that the lines do not exceed maxLines. Nothing for a bad
// index or a count of 0 or less.
void CopyPoly(TLuLineList& lines, int BaseIndex, int CopyCount, double CopyPitch, double CopyAngle,
              int maxLines = 999999);
// "L%d:%s" per line, "<コメント未設定>" for an empty comment (UTF-8).
std::vector<std::string> LineCommentList(const TLuLineList& lines);

// For every polyline of the calculator and every layer group, where it
// crosses the drawing's figures of the group's layers (modes: the bits of
// the ground-line calculation), in order along the polyline.
void CalcLuLineHeights(TPlotCtl* plot, uint8_t modes, TInterLinesXyd& lines, bool showProgress);

// The layer groups of the ground and the site by the lines' calculation
// modes: "0-4086", "4093" or both for the ground; "4095" for the site.
std::string GroundLayers(uint8_t modes);
inline constexpr const char* kSiteLayers = "4095";
// The crossings of every line with the ground (result layer 0) and the
// site (result layer 1), only vertices with jocmVertexOnly; then the areas.
void CalcHeightResults(TPlotCtl* plot, TLuLineList& lines, bool showProgress);

struct TDrawRange {
    double d0 = 0, d1 = 0, z0 = 0, z1 = 0;
};
// Heights rounded out to the height pitch (a height on the pitch gets one
// more pitch), at least ten pitches; distances 0 to the length rounded up.
// A pitch of 0 or less counts as 1.
TDrawRange CalcDrawRange(const TLuPoints& line, const TLuMstFile& mst);
// The scale denominators that fit the range on the usable paper; 0 and 0
// for a line without points.
void CalcAutoScale(const TLuPoints& line, const TLuMstFile& mst, int32_t& W, int32_t& H);
// By the master's scale mode, over all lines; never below 1.
void SectionScales(const TLuLineList& lines, const TLuMstFile& mst, int32_t& W, int32_t& H);
// The paper of the master (size by its name, margins, direction); an
// unknown size code counts as A4.
TDiskSetPaper MasterPaper(const TLuMstFile& mst);

// Temporary drawing files: each made exclusively with the ".dov" suffix
// (mkstemps) in the per-user temporary folder, prefix "LUT"; deleted by
// DeleteAll and with the object.
class TSectionTempFiles {
public:
    TSectionTempFiles() = default;
    TSectionTempFiles(const TSectionTempFiles&) = delete;
    TSectionTempFiles& operator=(const TSectionTempFiles&) = delete;
    ~TSectionTempFiles() { DeleteAll(); }
    // EFCreateError when no file can be made.
    std::string Create();
    void DeleteAll() noexcept;
    const std::vector<std::string>& Files() const { return FFiles; }

private:
    std::vector<std::string> FFiles;
};

// The section drawing of line i into FileName (written through the drawing
// canvas): grid, ground and site lines, the site ends, areas and title by
// the master's elements; the frame drawing of the master when it is
// registered and exists. plotAreas also draws each area's outline (colour
// 1 for even, 4 for odd area numbers).
void MakeSectionDrawing(const TLuLineList& lines, int i, const TLuMstFile& mst, int32_t W, int32_t H,
                        const std::string& FileName, bool plotAreas = false);

// The caption of a line's drawing: "L%d - %s" with "<コメント未設定>" for
// a comment that is empty after trimming.
std::string SectionCaption(const TLuLineList& lines, int i);

} // namespace kel
