#pragma once
// Turnouts of a railway route: the eleven kinds of switch and crossing, each
// an object derived from TTurnoutBase that holds its identity, texts,
// drawing style, placement on the main line, flips, point names and the
// parameters of its kind, and the list that holds the turnouts of a route
// with its stream form (the railway settings file carries it).
//
// Stream of one turnout: an Int32 length and that many bytes, which hold the
// common part and the kind's parameters; bytes a newer writer appended are
// skipped. List stream: Int32 count, then per turnout its Int32 kind code and
// its block.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"

#include <array>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kel {

struct TBlock;
struct TPlotCtl;

enum TTurnType : uint8_t {
    ttSimple,
    ttSymmetrical,
    ttAsymmetrical,
    ttScissors,
    ttDiamond,
    ttSingle,
    ttDouble,
    ttOpposite,
    ttSame,
    ttRunOver,
    ttMovable,
};
inline constexpr int kTurnTypeCount = 11;

enum TTurnKind : uint8_t { tpNone, tpGene, tpImprove, tpSide, tpHigh };
enum TTurnHatchPattern : uint8_t { thpNone, thpSolid, thpAnsi31 };
enum TTurnDirection : uint8_t { tdNorm, tdRev };
enum TTurnDispPointType : uint8_t { tdpPI, tdpPH, tdpPT1, tdpPT2, tdpPT3, tdpPT4 };

// Shapes of a turnout in its local frame: x along the main track from the
// toe (negative x) through the intersection point (the origin) to the heel;
// a branch at angle θ leaves toward negative y.
struct TTurnoutBasePoint {
    std::string Name;
    double x = 0, y = 0, Angle = 0;
    TTurnDirection XNorm = tdNorm, YNorm = tdNorm;
};
struct TTurnoutLine {
    std::string Text;
    TLine Line;
    bool IsEditDirect = false;
};
struct TTurnoutArea {
    int32_t Count = 0;
    TPointX Pnt[10];
    TTurnHatchPattern Pattern = thpNone;
};
struct TTurnoutText {
    double x = 0, y = 0, s = 0, h = 0;
    std::string Text;
    int32_t PntIdx = 0, StrBase = 0;
    bool CanYRev = false;
};
struct TTurnoutControlPoint {
    int32_t NameIdx = 0;
    TPointX Pnt;
    std::string Name;
    bool Visible = false;
};
// For each role (TTurnDispPointType) the index of its control point, -1 for
// none.
using TTurnDispPoint = std::array<int32_t, 6>;
// Where and how a turnout is drawn: point, direction and flips.
struct TTurnoutRefPoint {
    double bx = 0, by = 0, bz = 0, bs = 0;
    bool XRev = false, YRev = false;
};
struct TTurnoutDirection {
    int32_t XFlg = 1, YFlg = 1;
    double sinsg = 0, cossg = 1;
};

#pragma pack(push, 1)
struct TShapeStyle {
    int32_t nType = 0, nFont = 0, nLayer = 0, nAttr = 0, nColor = 0, nFontColor = 0;
};
static_assert(sizeof(TShapeStyle) == 24);

struct TTurnPoint {
    bool Valid = false;
    uint8_t Dummy[3] = {0, 0, 0};
    double sta = 0, x = 0, y = 0, z = 0, s = 0, r = 0;
};
static_assert(sizeof(TTurnPoint) == 52);
#pragma pack(pop)

// The drawing properties of a turnout's lines or texts.
struct TTurnDrawProp {
    int32_t nBlock = 0, nLayer = 0, nAttr = 0, nColor = 0, nGroup = 0, StrBase = 0;
    double TextHeight = 0;
    int32_t TextFont = 0;
};

// A prepared drawing of a turnout: where it is drawn and with what.
struct TTurnDrawInfo {
    TPlotCtl* lpPlot = nullptr;
    TBlock* lpBlock = nullptr;
    TTurnoutRefPoint BasePnt;
    TTurnoutDirection TD;
    TTurnDrawProp LineProp, TextProp;
};

// A text in drawing coordinates.
struct TTurnPlotText {
    double X = 0, Y = 0, Angle = 0, h = 0;
    int32_t StrBase = 0;
    std::string Text;
    bool CanYRev = false;
};

// Every shape of a turnout in drawing coordinates, in drawing order:
// tangents, visible control points, lines, arcs, hatched areas (as
// polylines) and, when the style has a font, texts. A host writes the
// figures it wants from these.
struct TTurnDovArea {
    std::vector<TPointX> Pnts;
    TTurnHatchPattern Pattern = thpNone;
};
struct TTurnDovData {
    TTurnDrawInfo DrawInfo;
    std::vector<TLine> Tangents;
    std::vector<TPointX> Points;
    std::vector<TLine> Lines;
    std::vector<TOrvLine2R> Curves;
    std::vector<TTurnDovArea> Areas;
    std::vector<TTurnPlotText> Texts;
};

// The reference record of a turnout that a host places by a node of its own
// (node index other than -2); kept for the host, never interpreted here.
struct TRefCoordBuf {
    int32_t nNodeIdx = 0;
    int32_t nAnsIdx = 0;
    bool UnRegFlg = false;
    uint8_t dmy[19] = {};
};

inline constexpr const char* kTurnAngleFormatError = "「%s」は度分秒の形式ではありません";

class TTurnoutList;

class TTurnoutBase {
public:
    TTurnoutBase(TTurnKind ATurnKind, bool AXRev, bool AYRev);
    virtual ~TTurnoutBase();
    TTurnoutBase(const TTurnoutBase&) = delete;
    TTurnoutBase& operator=(const TTurnoutBase&) = delete;

    virtual TTurnType GetTurnType() const = 0;
    virtual int GetPNameCount() const { return 1; }
    virtual std::string GetTurnName() const = 0;
    // The kind's parameters in their stream form.
    virtual void SaveToStream(TStream& S) = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    // The parameters as one comma-separated line: texts as they are, angles
    // as degree-minute-second text, other numbers with three decimals.
    virtual std::string GetCommaText() const = 0;
    // False, changing nothing, when the field count is not the kind's; an
    // angle field that is no degree-minute-second text raises EConvertError.
    virtual bool SetCommaList(const std::vector<std::string>& List) = 0;
    virtual bool IsDummy() const { return false; }
    // A new turnout of the same class (Create (tpNone, nil, False, False)).
    virtual std::unique_ptr<TTurnoutBase> NewOfClass() const = 0;

    // Rebuilds the shapes from the parameters (the kinds fill them).
    virtual void MakeShapes() {}
    // The flips the kind accepts.
    virtual void AdjustDirection(bool AXRev, bool AYRev, bool& OXRev, bool& OYRev) const {
        OXRev = AXRev, OYRev = AYRev;
    }

    // The label drawn for "%T" (fx, fy: the drawing's flips after turning
    // the text upright), the name of the list entry, the ratio text and the
    // sub-key of the kinds that have one.
    virtual std::string GetTurnLabel(int fx, int fy) const;
    virtual std::string GetName() const;
    virtual std::string GetRatioText() const { return ""; }
    virtual std::string SubKeyTitle() const { return ""; }
    virtual std::string SubKey() const { return ""; }

    void SetCommaText(const std::string& Value);
    // The number text: the first number of No, or the integer before the
    // first "-" of Kind (10 when there is none).
    std::string NumText() const;

    void DoSaveToStream(TStream& S);
    // Bad input raises EReadError; the length is checked against the bytes
    // left before anything is allocated.
    void DoLoadFromStream(TStream& S);
    void SaveToStream_Common(TStream& S);
    void LoadFromStream_Common(TStream& S);
    void SaveToStream_PName(TStream& S);
    void LoadFromStream_PName(TStream& S);
    // The master block: Int32 length, then the identifier, kind and number
    // texts and the kind's parameters; the reader skips what a newer writer
    // appended and checks the length against the bytes left.
    void DoSaveToStream_Mst(TStream& S);
    void DoLoadFromStream_Mst(TStream& S);
    void SaveToStream_MstCommon(TStream& S);
    void LoadFromStream_MstCommon(TStream& S);
    // A copy through the stream form, with the placement marked valid.
    void Assign(const TTurnoutBase& Src);
    // Interlocking, grade, base position, style and flips, then the
    // parameters (the shapes rebuilt) and the number text; identity,
    // placement and point names stay.
    void CopyFrom(const TTurnoutBase& ATurn);
    // The parameters, number text and interlocking of Src.
    void AssignBaseData(const TTurnoutBase& Src);
    // A master of the same class with this turnout's base data.
    std::unique_ptr<TTurnoutBase> CloneMst() const;
    bool Equal(const TTurnoutBase& ATurn) const;

    // Entry Idx of the point names, or "P" and ID + 1 when it is empty.
    std::string GetPName(int Idx) const;
    void SetPName(int Idx, const std::string& Value);
    int PNameLength() const { return static_cast<int>(FPName.size()); }

    TTurnoutList* TurnoutList() const { return FTurnoutList; }
    void SetTurnoutList(TTurnoutList* L) { FTurnoutList = L; }
    int32_t ID() const { return FID; }
    void SetID(int32_t v) { FID = v; }
    int32_t BasePos() const { return FBasePos; }
    void SetBasePos(int32_t v) { FBasePos = v; }
    TShapeStyle& ShapeStyle() { return FShapeStyle; }
    bool Interlocking() const { return FInterlocking; }
    void SetInterlocking(bool v) { FInterlocking = v; }
    TTurnKind TurnKind() const { return FTurnKind; }
    const std::string& TurnID() const { return FTurnID; }
    void SetTurnID(const std::string& v) { FTurnID = v; }
    const std::string& Kind() const { return FKind; }
    void SetKind(const std::string& v) { FKind = v; }
    const std::string& No() const { return FNo; }
    void SetNo(const std::string& v) { FNo = v; }
    bool XRev() const { return FXRev; }
    void SetXRev(bool v) { FXRev = v; }
    bool YRev() const { return FYRev; }
    void SetYRev(bool v) { FYRev = v; }
    TTurnPoint& TurnPnt() { return FTurnPnt; }
    const TRefCoordBuf* RefBuf() const { return FRefBuf.get(); }

    // Shapes.
    void ClearShape();
    void AddBasePoint(const std::string& Name, double x, double y, double Angle, TTurnDirection XNorm,
                      TTurnDirection YNorm);
    void AddTangent(double x1, double y1, double x2, double y2, bool IsEditDirect);
    void AddBaseLine(const std::string& Text, double x1, double y1, double x2, double y2);
    void AddLine(double x1, double y1, double x2, double y2);
    // An arc from (x, y) in direction s with signed radius r and length len.
    void AddCurve(double x, double y, double s, double r, double len);
    void AddFillArea(const TPointX* Pnts, int High, TTurnHatchPattern Pattern);
    void AddPoint(int DataIdx, TTurnDispPointType PntType, double x, double y, const std::string& Name,
                  bool Visible, int32_t NameIdx);
    void AddText(double x, double y, double s, double h, const std::string& Text, int32_t StrBase,
                 bool CanYRev, int32_t PntIdx);
    const std::vector<TTurnoutBasePoint>& BasePoints() const { return FBasePoints; }
    const std::vector<TTurnoutLine>& Tangents() const { return FTangents; }
    const std::vector<TTurnoutLine>& BaseLines() const { return FBaseLines; }
    const std::vector<TLine>& Lines() const { return FLines; }
    const std::vector<TOrvLine2R>& Curves() const { return FCurves; }
    const std::vector<TTurnoutArea>& FillAreas() const { return FFillAreas; }
    const std::vector<TTurnoutText>& Texts() const { return FTexts; }
    const std::vector<TTurnoutControlPoint>& Points() const { return FPoints; }
    const TTurnDispPoint& GetDispPoint(int DataIdx) const { return FDispPoint.at(DataIdx); }
    int IndexOfBasePoint(const std::string& AName) const;

    // Placement and conversion to drawing coordinates.
    void GetBasePnt(TTurnoutRefPoint& BasePnt) const;
    // The placement's radius, 0 when it is not valid.
    double GetBasePntR() const;
    static void GetPlotParam(TTurnoutDirection& TD, const TTurnoutRefPoint& BasePnt);
    void ConvXY(double& X, double& Y, const TTurnoutRefPoint& BasePnt, const TTurnoutDirection& TD, double x,
                double y) const;
    void ConvXYLcl(double& x, double& y, const TTurnoutRefPoint& BasePnt, const TTurnoutDirection& TD,
                   double X, double Y) const;
    // The shapes rebuilt for the flips the kind accepts and the base point's
    // own flips, then a local point placed (the drawing preparation).
    void ConvPoint(const TTurnoutRefPoint& BasePnt, TPointX& APnt);
    // Both ends of a local line placed as ConvPoint places a point.
    void ConvLine(const TTurnoutRefPoint& BasePnt, TLine& ALine);
    // Each base line's text with its index.
    std::vector<std::pair<std::string, int>> GetBaseLinesStrings() const;
    // The control points placed on the main line with their final names:
    // the heels numbered from the right of the direction of travel.
    void GetTurnPoints(std::vector<TTurnoutControlPoint>& APoints);
    // The turnout's points that lie on the alignment, as station entries
    // (attribute the turnout's ID, text "<point name>(<name>)", the
    // alignment's point and direction); nothing without main points.
    // True when a point was added.
    bool GetTurnPointsOnSyuline(TStaList& AStaList, TTeskSYU* ASyu);
    // The same; when a point lies on the alignment, AStaList loses its
    // duplicate stations and ATurnList gains a copy of this turnout.
    void GetTurnPointsOnSyuline(TTurnoutList& ATurnList, TStaList& AStaList, TTeskSYU* ASyu);
    // A turnout placed by the host through its reference object would be
    // placed afresh here; these classes hold none, so the placement stays.
    void UpdateTurnPnt() {}
    // The hit tangent's line and the base line it is measured from: the
    // base line BaseLineIdx, or (BaseLineIdx < 0) the other tangent least
    // turned from it, a zero line when every other is parallel or opposite.
    void GetCalcTangents(int BaseLineIdx, int HitIdx, TLine& BaseLine, TLine& HitLine) const;

    // Layers of the drawn lines and texts (not streamed).
    int32_t nLayerNo() const { return FnLayerNo; }
    void SetnLayerNo(int32_t v) { FnLayerNo = v; }
    int32_t nMojiLayerNo() const { return FnMojiLayerNo; }
    void SetnMojiLayerNo(int32_t v) { FnMojiLayerNo = v; }

    // Drawing: the shapes rebuilt and the placement prepared, then each
    // shape element in drawing coordinates.
    void BeginDraw(TTurnDrawInfo& DrawInfo, TPlotCtl* lpPlot, TBlock* lpBlock, int32_t nLayer,
                   const TTurnoutRefPoint& BasePnt);
    void GetPlotLineData(TLine& ALine, const TTurnDrawInfo& DrawInfo, int Idx) const;
    void GetPlotTangentData(TLine& ALine, const TTurnDrawInfo& DrawInfo, int Idx) const;
    void GetPlotCurveData(TOrvLine2R& ACurve, const TTurnDrawInfo& DrawInfo, int Idx) const;
    void GetPlotPointData(bool& AVisible, TPointX& APoint, const TTurnDrawInfo& DrawInfo, int Idx) const;
    void GetPlotAreaData(TMakePolyline& APoly, TTurnHatchPattern& Pattern, const TTurnDrawInfo& DrawInfo,
                         int Idx) const;
    void GetPlotTextData(TTurnPlotText& AText, const TTurnDrawInfo& DrawInfo, int Idx) const;
    // A text read the right way up on the paper, its label and point name
    // marks resolved.
    void GetPlotTextParam(const TTurnDrawInfo& DrawInfo, const TTurnoutText& AText, double& X, double& Y,
                          double& Angle, int32_t& StrBase, std::string& Text) const;
    void AdjutTurnPointNames(const TTurnoutRefPoint& BasePnt, std::vector<TTurnoutControlPoint>& APoints);
    // The drawing prepared at BasePnt and every shape converted into Out
    // (emptied first); PlotDov does the same at the turnout's own placement.
    void AddDovHeader(TPlotCtl* lpPlot, TBlock* lpBlock, int32_t nLayer, const TTurnoutRefPoint& BasePnt,
                      TTurnDovData& Out);
    void PlotDov(TPlotCtl* lpPlot, TBlock* lpBlock, int32_t nLayer, TTurnDovData& Out);

protected:
    std::string FTurnID, FKind, FNo;
    bool FInterlocking = true;

private:
    friend class TTurnoutList;
    TTurnoutList* FTurnoutList = nullptr;
    int32_t FID = 0;
    int32_t FBasePos = 0;
    TShapeStyle FShapeStyle{};
    int32_t FnLayerNo = 0, FnMojiLayerNo = 0;
    TTurnKind FTurnKind = tpNone;
    std::vector<std::string> FPName;
    bool FXRev = false, FYRev = false;
    TTurnPoint FTurnPnt{};
    std::unique_ptr<TRefCoordBuf> FRefBuf;
    std::vector<TTurnoutBasePoint> FBasePoints;
    std::vector<TLine> FLines;
    std::vector<TOrvLine2R> FCurves;
    std::vector<TTurnoutArea> FFillAreas;
    std::vector<TTurnoutText> FTexts;
    std::vector<TTurnoutControlPoint> FPoints;
    std::vector<TTurnoutLine> FTangents, FBaseLines;
    std::array<TTurnDispPoint, 4> FDispPoint{};
};

// The kinds. Each holds a fixed row of Double parameters in its stream
// order (angles in radians, lengths in metres); the asymmetrical kind adds
// its ratio text.
struct TTurnKindDesc;

class TTurnParamKind : public TTurnoutBase {
public:
    TTurnParamKind(const TTurnKindDesc& ADesc, TTurnKind ATurnKind, bool AXRev, bool AYRev);
    TTurnType GetTurnType() const override;
    int GetPNameCount() const override;
    std::string GetTurnName() const override;
    void SaveToStream(TStream& S) override;
    void LoadFromStream(TStream& S) override;
    std::string GetCommaText() const override;
    bool SetCommaList(const std::vector<std::string>& List) override;
    std::unique_ptr<TTurnoutBase> NewOfClass() const override;
    // The shapes of the kind from its parameters.
    void MakeShapes() override;
    void AdjustDirection(bool AXRev, bool AYRev, bool& OXRev, bool& OYRev) const override;
    std::string GetTurnLabel(int fx, int fy) const override;
    std::string GetName() const override;
    std::string GetRatioText() const override;
    std::string SubKeyTitle() const override;
    std::string SubKey() const override;

    int ParamCount() const;
    double Param(int i) const { return FParams.at(i); }
    void SetParam(int i, double v) { FParams.at(i) = v; }
    const std::string& Ratio() const { return FRatio; }
    void SetRatio(const std::string& v) { FRatio = v; }

private:
    void MakeSimpleShapes(TTurnType t);
    void MakeSplitShapes(TTurnType t);
    void MakeCrossingShapes(TTurnType t);
    void MakeScissorsShapes();
    void MakeCurvedShapes(TTurnType t);

    const TTurnKindDesc& FDesc;
    std::vector<double> FParams;
    std::string FRatio;
};

// The offset H from its tangent of a circle of radius R at the along-distance
// a, and the arc length c from the tangent point; both 0 unless R > 0, R >= a
// and R >= 1e-8.
void TurnArcOffsets(double R, double a, double& H, double& c);

// A kind code that no class serves: its block is read past.
class TTurnDummy : public TTurnoutBase {
public:
    TTurnDummy() : TTurnoutBase(tpNone, false, false) {}
    TTurnType GetTurnType() const override { return ttSimple; }
    std::string GetTurnName() const override { return ""; }
    void SaveToStream(TStream&) override {}
    void LoadFromStream(TStream&) override {}
    std::string GetCommaText() const override { return ""; }
    bool SetCommaList(const std::vector<std::string>&) override { return false; }
    bool IsDummy() const override { return true; }
    std::unique_ptr<TTurnoutBase> NewOfClass() const override { return std::make_unique<TTurnDummy>(); }
};

// The turnout of a kind code's low byte (0 to 10), made with Create (ATurnKind,
// nil, False, False); a TTurnDummy for any greater value.
std::unique_ptr<TTurnoutBase> NewTurnout(uint8_t AKind, TTurnKind ATurnKind = tpGene);

class TTurnoutList {
public:
    explicit TTurnoutList(bool AOwnsObjects = true);

    int Count() const { return static_cast<int>(FList.size()); }
    TTurnoutBase& GetItems(int Idx);
    TTurnoutBase* GetItemsID(int32_t aid);
    int IndexOfID(int32_t aid) const;
    int IndexOfValue(const TTurnoutBase& Item) const;
    // Takes the turnout: gives it the next ID, the list style's attribute
    // and colour and default point names.
    int Add(std::unique_ptr<TTurnoutBase> Value);
    // Adds a copy of Value (no new ID).
    int CopyAdd(const TTurnoutBase& Value);
    void Delete(int Idx);
    // Keeps the next ID and the name counter.
    void Clear() { FList.clear(); }
    int32_t RefID() const { return FRefID; }
    int32_t NameCount() const { return FNameCount; }
    void SetNameCount(int32_t v) { FNameCount = v; }
    TShapeStyle& ShapeStyle() { return FShapeStyle; }

    void SaveToStream(TStream& S);
    // A stream that ends early raises EReadError; the turnouts read before
    // stay in the list.
    void LoadFromStream(TStream& S);
    void SaveToStream_PName(TStream& S);
    void LoadFromStream_PName(TStream& S);
    // The masters: the same entries with master blocks, read as masters
    // (grade none); the next ID and the names are not touched.
    void SaveToStream_Mst(TStream& S);
    void LoadFromStream_Mst(TStream& S);
    // The largest control-point count of the turnouts, 0 for none.
    int MaxTurnPoints() const;
    // The index of this very turnout, -1 when it is not in the list.
    int IndexOf(const TTurnoutBase* Item) const;
    // Each turnout in the list when the call starts adds its points on the
    // alignment to AStaList and, when it has any, its copy to ATurnList.
    void GetTurnPointsOnSyuline(TTurnoutList& ATurnList, TStaList& AStaList, TTeskSYU* ASyu);
    // Called with the list after Add, Delete and Refresh.
    void SetOnChanged(std::function<void(TTurnoutList&)> F) { FOnChanged = std::move(F); }
    void Refresh() { Changed(); }

    static void AssignDefaultPNames(TTurnoutBase& ATurn, int32_t& Counter);

private:
    void Changed() {
        if (FOnChanged)
            FOnChanged(*this);
    }
    bool FOwnsObjects;
    std::function<void(TTurnoutList&)> FOnChanged;
    std::vector<std::unique_ptr<TTurnoutBase>> FList;
    int32_t FRefID = 0;
    TShapeStyle FShapeStyle{};
    int32_t FNameCount = 0;
};

} // namespace kel
