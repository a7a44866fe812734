#pragma once
// Extending and trimming figures against a set of boundary figures.
//
// The user gathers a shape set (lines, polylines, polygons, circles and
// ellipses, arcs included) and then clicks a set figure. The extend
// calculator moves the clicked end of a line, polyline or arc to the
// nearest crossing ahead of it with any other set figure; the trim
// calculator finds the nearest crossings before and after the click along
// the figure and keeps what lies outside them. Both keep the best crossing
// over successive boundary calls (Clear, then one Calc per boundary), and
// both replace the figure in one undo step (DoApply).
//
// Boundaries are divided into point lists: arcs by a chord deviation of
// 1e-6 for the extend search, by the polyline builder's division for the
// trim search. A TShapePointCache keeps these lists per figure so that a
// preview repeated at every mouse move divides each boundary once per set.
#include "engine/drawing/BrelInterface.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/editwin/DwaTool.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kel {

// The figure types a shape set may hold, in the order the tools accept them.
extern const uint32_t kShapeSetTypes[5];

inline constexpr double kShapeLenEps = 1e-6;
inline constexpr double kShapeAngEps = 1e-8;

// A boundary arc (centre, radii a and b, rotation, angles) divided so that
// no chord strays more than kShapeLenEps from it; empty for a radius at or
// below kShapeLenEps. The count is capped at kMaxBoundaryPoints.
inline constexpr int32_t kMaxBoundaryPoints = 1 << 22;
std::vector<TPointX> DivideBoundaryArc(double cx, double cy, double cz, double a, double b, double rot,
                                       double s1, double s2);

// Divided point lists of figures, kept until Clear (set changes).
class TShapePointCache {
public:
    using TMaker = std::vector<TPointX> (*)(const THeader*);
    const std::vector<TPointX>& Get(const THeader* h, TMaker make);
    void Clear() { FList.clear(); }

private:
    std::unordered_map<const THeader*, std::vector<TPointX>> FList;
    TMaker FMaker = nullptr;
};

// The extend search's points of a boundary: arcs by DivideBoundaryArc,
// other figures by their outline, a polygon closed.
std::vector<TPointX> ExtendBoundaryPoints(const THeader* h);
// The trim search's points of a figure: arcs by the polyline builder at
// their height, other figures by their outline, closed figures closed.
std::vector<TPointX> TrimFigurePoints(const THeader* h);

enum TExtendSide : uint8_t { esStart, esEnd };

class TLUExtendShape {
public:
    explicit TLUExtendShape(TBrelToolManager* AToolMgr = nullptr) : FToolMgr(AToolMgr) {}
    void Clear() {
        FIsCrossPnt = false;
        FExtendAmount = 0;
    }
    // One boundary's contribution; true once any boundary gave a crossing
    // since Clear.
    bool CalcExtendCross(THeader* lpSrcHead, THeader* lpBndHead, const TPointX& AClickPnt);
    bool MakeExtendShape(THeader* lpHead, TMakePolyline& APoly) const;
    // Creates the extended figure through the window, hides the old one,
    // records both in one ueDelete undo item.
    bool DoApply(IBrelInterface* w, THeader* lpHead, THeader*& ANewHead);

    bool IsCrossPnt() const noexcept { return FIsCrossPnt; }
    TExtendSide ExtendSide() const noexcept { return FExtendSide; }
    const TPointX& CrossPnt() const noexcept { return FCrossPnt; }
    double ExtendAmount() const noexcept { return FExtendAmount; }
    // Divided boundaries are taken from here when set.
    TShapePointCache* Cache = nullptr;

private:
    void Offer(double amount, const TPointX& p);
    TBrelToolManager* FToolMgr;
    bool FIsCrossPnt = false;
    TExtendSide FExtendSide = esStart;
    TPointX FCrossPnt{0, 0, 0};
    double FExtendAmount = 0;
};

struct TCrossPnt {
    bool Valid = false;
    double Dist = 0;
    int32_t Index = 0;
    TPointX Pnt{0, 0, 0};
};

class TLUTrimShape {
public:
    explicit TLUTrimShape(TBrelToolManager* AToolMgr = nullptr) : FToolMgr(AToolMgr) {}
    void Clear() {
        FCrossPntS = {};
        FCrossPntE = {};
    }
    static bool IsClosedShape(const THeader* lpHead);
    bool CalcTrimCross(THeader* lpSrcHead, THeader* lpBndHead, const TPointX& AClickPnt);
    bool MakeTrimShape(THeader* lpHead, TMakePolyline* APoly1, TMakePolyline* APoly2) const;
    bool DoApply(IBrelInterface* w, THeader* lpHead, THeader*& ANewHead1, THeader*& ANewHead2);

    const TCrossPnt& CrossPntS() const noexcept { return FCrossPntS; }
    const TCrossPnt& CrossPntE() const noexcept { return FCrossPntE; }
    TShapePointCache* Cache = nullptr;

private:
    TBrelToolManager* FToolMgr;
    TCrossPnt FCrossPntS, FCrossPntE;
};

// The station of a point on a polyline: the nearest segment of at least
// kShapeLenEps (the first on ties), the clamped foot's distance along the
// polyline from its first point; 0 without such a segment.
double StationOnPolyline(const std::vector<TPointX>& pts, double x, double y);

// The shell both tools share: step 0 gathers the set (a click toggles a
// figure, a right click with two or more goes on), step 1 applies clicks on
// set figures, replacing them in the set.
class TToolShapeSet : public TBrelTool {
public:
    TToolShapeSet(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    ~TToolShapeSet() override;
    void InitTool() override;
    bool SetHitInfo(const THitInfo& AHitInfo, bool& QuerySelect) override;
    bool ShowToolPopup(int32_t X, int32_t Y) override;
    void DrawShape(gdi::TGdiDevice* canvas, const THitXYD& xyd, bool backup) override;
    bool CanCancel() override { return ActionIndex() == 0; }
    std::string HelpFile() override;
    bool IsShapeSelect() override { return false; }

    const std::vector<THeader*>& ShapeList() const noexcept { return FShapeList; }
    // Messages (warning, OK); tests replace it.
    std::function<void(const std::string&)> Warn;

    // The search and the replacement for one click on a set figure at p;
    // true when a preview exists (polys filled).
    virtual bool Search(THeader* src, const TPointX& p) = 0;
    virtual bool Preview(THeader* src, std::vector<TMakePolyline>& polys) = 0;
    // Applies the pending result: the replacing figures, or a message.
    virtual void ApplyClick(THeader* src) = 0;

protected:
    virtual bool Step1AcceptsPolygon() const = 0;
    virtual std::string TooFewMessage() const = 0;
    virtual int32_t PreviewPenWidth() const = 0;
    virtual bool PreviewDotted() const = 0;
    void RebuildSelection();
    void ReplaceInSet(THeader* old, THeader* n1, THeader* n2);
    std::vector<THeader*> FShapeList;
    TShapePointCache FCache;
};

class TToolExtendShape : public TToolShapeSet {
public:
    TToolExtendShape(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    int32_t ContextID() override { return 83000; }
    std::string GetGuideMessage(uint32_t) override { return "図形延長"; }
    std::string GetHintMessage() override;
    bool Search(THeader* src, const TPointX& p) override;
    bool Preview(THeader* src, std::vector<TMakePolyline>& polys) override;
    void ApplyClick(THeader* src) override;
    TLUExtendShape& Calc() noexcept { return FExtendShape; }

protected:
    bool Step1AcceptsPolygon() const override { return false; }
    std::string TooFewMessage() const override { return "延長するには図形を2つ以上選択してください"; }
    int32_t PreviewPenWidth() const override { return 1; }
    bool PreviewDotted() const override { return true; }

private:
    TLUExtendShape FExtendShape;
};

class TToolTrimShape : public TToolShapeSet {
public:
    TToolTrimShape(int32_t nFlg, IBrelInterface* mIF, TBrelToolManager* mgr);
    int32_t ContextID() override { return 84000; }
    std::string GetGuideMessage(uint32_t) override { return "図形トリム"; }
    std::string GetHintMessage() override;
    bool Search(THeader* src, const TPointX& p) override;
    bool Preview(THeader* src, std::vector<TMakePolyline>& polys) override;
    void ApplyClick(THeader* src) override;
    TLUTrimShape& Calc() noexcept { return FTrimShape; }

protected:
    bool Step1AcceptsPolygon() const override { return true; }
    std::string TooFewMessage() const override { return "トリムするには図形を2つ以上選択してください"; }
    int32_t PreviewPenWidth() const override { return 2; }
    bool PreviewDotted() const override { return false; }

private:
    TLUTrimShape FTrimShape;
};

} // namespace kel
