#pragma once
// Reshaping and making figures point by point: thinning polyline vertices
// within a tolerance, cutting a polyline between two of its vertices,
// parallel copies at a signed distance with a height difference, and
// circles and arcs from clicked points at a typed elevation.
//
// Each operation has a plain core (index tables, point lists, the arc
// from its clicks) and a run on the edit window that makes the new figures
// and replaces the old ones in one ueDelete undo step: the new figure
// hidden and recorded, the old recorded and hidden, the new shown. The
// tools hold the values of their small windows (tolerance, distance,
// elevation, arc type) themselves; messages go through their Warn/Ask
// callbacks, which tests replace.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/ShapeToolForms.h"

#include <functional>
#include <string>
#include <vector>

namespace kel {

inline constexpr int32_t kToolPolyOptId = kToolPolyOpt;
inline constexpr int32_t kToolCutLineId = kToolCutLine;
inline constexpr int32_t kToolOffsetId = kToolOffset;

// ---------------------------------------------------------------------------
// Vertex clean-up.

// Simplifies the points in plan within tolerance e (a closed ring keeps its
// first vertex, an open list whose ends coincide keeps them coinciding);
// true when a point was dropped.
bool SimplifyPointList(std::vector<TPointX>& pts, double e, bool closed);

// Replaces every visible polyline and polygon of figs that can lose a
// vertex by a thinned copy, all in one undo item (none when nothing
// changed). Returns the number replaced. progress gets each figure's index
// before the figure.
int32_t PolyOptRun(IBrelInterface* w, const std::vector<THeader*>& figs, double e,
                   const std::function<void(int32_t)>& progress = {});

class TToolPolyOpt : public TBrelTool {
public:
    TToolPolyOpt(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolPolyOpt() override;
    bool IsShapeSelect() override { return true; }
    int32_t ContextID() override { return 22250; }
    void Created() override;
    void InitTool() override;
    // The run of "実行(&A)" with the window's tolerance.
    void Execute() override;
    double OptEPS = 0.01;
    // Confirmation (OK or Cancel); true for OK. Tests replace it.
    std::function<bool(const std::string&)> AskOk;
    IPolyOptForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    std::unique_ptr<IPolyOptForm> FView;
};

// ---------------------------------------------------------------------------
// Polyline cut.

// The parts left of an open polyline of n points cut between vertices a
// and b: the index ranges 0..lo and hi..n-1 that hold two points or more.
std::vector<std::vector<int32_t>> CutOpenParts(int32_t n, int32_t a, int32_t b);
// The open polyline left of a ring of n points cut from vertex a forward
// to vertex b: b, b+1, ... wrapping to a.
std::vector<int32_t> CutClosedPart(int32_t n, int32_t a, int32_t b);
// Cuts the figure (open or closed polyline) and replaces it by its parts in
// one undo step; the cut figure is hidden even when nothing is left. The
// new figures (possibly none).
std::vector<THeader*> CutPolyline(IBrelInterface* w, THeader* h, int32_t a, int32_t b);

class TToolCutLine : public TBrelTool {
public:
    TToolCutLine(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolCutLine() override;
    void Created() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    bool CanCancel() override { return FCnt <= 0; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "折れ線切断"; }
    std::string GetHintMessage() override;
    void GetMouseCursor(THitXYD& xyd, int32_t& cursor, bool& showLine) override;

    int32_t Cnt() const noexcept { return FCnt; }
    int32_t SelectCnt() const noexcept { return FSelectCnt; }
    // The vertex hit at (x, y): the window's GetChoten with the contour and
    // surface layers hidden; info names the figure the vertex must lie on.
    std::function<bool(double x, double y, THitInfo& info)> PickVertex;
    // The figures the last cut made.
    std::vector<THeader*> LastMade;

private:
    bool Pick(double x, double y, THitInfo& info, bool hideSystem);
    int32_t FCnt = 0;
    THitInfo FHitInfo[2]{};
    int32_t FSelectCnt = 0;
};

// ---------------------------------------------------------------------------
// Offset.

// The parallel copy's points: right of the figure's direction for d > 0,
// every Z raised by dz; a line gives two points. Empty for other kinds.
std::vector<TPointX> OffsetCopyPoints(const THeader* h, double d, double dz);
// The copy as a new figure (nothing for |d| < 1e-8), with the picked
// figure's attributes and height state, recorded so that undo hides it.
THeader* MakeOffset(IBrelInterface* w, THeader* h, double d, double dz);

class TToolOffset : public TBrelTool {
public:
    TToolOffset(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    // The window's two values stay in the value cache for the next start.
    ~TToolOffset() override;
    void Created() override;
    void InitTool() override;
    // The window is shown exactly while a figure is picked.
    void StepChanged() override;
    void Execute() override;
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    bool IsUpdateDRect() override { return true; }
    bool CursorSnaps() override { return ActionIndex() == 1; }
    std::string GetGuideMessage(uint32_t) override { return "折れ線のオフセット"; }
    std::string GetHintMessage() override;
    // Signed distance of a point from the figure: positive on its right.
    bool OffsetOfPoint(THeader* h, double x, double y, double& d);
    // The window's buttons: "右側に作成" (right) and "左側に作成".
    void OffsetFromForm(bool right);
    double DistValue = 0;
    double OffsetZ = 0;
    std::function<void(const std::string&)> Error;
    IOffsetForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    // The window's values into DistValue and OffsetZ.
    void ReadForm();
    std::unique_ptr<IOffsetForm> FView;
};

// ---------------------------------------------------------------------------
// Circles and arcs.

enum TMakeArcType : uint8_t { MAKE_ARC_3POINT, MAKE_ARC_CENTER };

// The arc through three points (start, passing, end) at elevation z: empty
// message and the arc, or the warning to show.
std::string MakeArc3Point(const TPointX& p0, const TPointX& p1, const TPointX& p2, double z, TCircle& arc);

class TToolMakeCircle : public TBrelTool {
public:
    TToolMakeCircle(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    void Created() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool ShowToolPopup(int32_t X, int32_t Y) override;
    bool CanCancel() override { return Points.empty(); }
    int32_t ContextID() override { return 80000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "円作成"; }
    std::string GetHintMessage() override { return "円を作成する位置を指示"; }
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    // A clicked point; makes the circle on the second one.
    void MouseClick(double x, double y, double z);

    std::vector<TPointX> Points;
    double Height = 0;
    int32_t LayerNo = 0;
    TLineStyle LineStyle{256, 256};
    std::function<void(const std::string&)> Warn;
    THeader* LastMade = nullptr;
    IMakeCircleForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    void Apply(const TCircle& c);
    std::unique_ptr<IMakeCircleForm> FView;
};

class TToolMakeArc : public TBrelTool {
public:
    TToolMakeArc(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    void Created() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool ShowToolPopup(int32_t X, int32_t Y) override;
    bool CanCancel() override { return Points.empty(); }
    int32_t ContextID() override { return 81000; }
    std::string HelpFile() override { return GetHeightEditHelpFileName(); }
    std::string GetGuideMessage(uint32_t) override { return "円弧作成"; }
    std::string GetHintMessage() override;
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    void MouseClick(double x, double y, double z);
    // Changing the type forgets the points.
    void SetArcType(TMakeArcType t);
    TMakeArcType ArcType() const noexcept { return FArcType; }
    double CalcR() const;
    double CalcS1() const;
    double CalcS2() const;

    std::vector<TPointX> Points;
    double Height = 0;
    int32_t LayerNo = 0;
    TLineStyle LineStyle{256, 256};
    std::function<void(const std::string&)> Warn;
    THeader* LastMade = nullptr;
    IMakeCircleForm* View() const noexcept { return FView.get(); }
    void* SubForm() override { return FView ? FView->Widget() : nullptr; }

private:
    TMakeArcType FArcType = MAKE_ARC_3POINT;
    std::unique_ptr<IMakeCircleForm> FView;
};

// The figure-making tail shared by the circle and arc tools: height entered,
// style, colour and layer, one undo step.
THeader* MakeStyledCircle(IBrelInterface* w, const TCircle& c, const TLineStyle& style, int32_t layer);

} // namespace kel
