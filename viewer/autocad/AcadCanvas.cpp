/*
 * Draws the canvas's plotting calls as entities of a CAD document. Coordinates and angles pass
 * through ChangeXY, ChangeS and ChangeSS, which turn the axis mode of the current block into the
 * drawing's axes, and the results go to the wrapper in FAcadDoc. Line types, weights and layers
 * are looked up in tables that MakeAcadTable builds, so it has to run after the line styles are
 * registered and before their names are asked for. Dimensions and polylines that are broken up
 * into lines and texts change the drawing attributes between PushDrawParam and PopDrawParam.
 */
#include "viewer/autocad/AcadCanvas.h"

#include "core/base/PlotTextHelpers.h"
#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/controls/TextMetric.h"
#include "engine/render/LineDimShape.h"
#include "export/axis/AxisExports.h"
#include "platform/dwgate/DwgateWriter.h"
#include "platform/sys/Codec.h"
#include "viewer/autocad/AcLStyleConv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double k2Pi = 6.283185307179586;

std::string U8(const AnsiString& s) {
    return FromAnsi(s);
}

// Folds only a to z and compares all other bytes as unsigned, so multi-byte characters keep one
// fixed order. A name that is a prefix of the other comes first: "abc" is less than "ABCD", while
// "abc" and "ABC" are equal. Sorting and searching must both use this order.
bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// Null, empty, and text made only of spaces and control characters count as blank. The cast
// matters: where char is signed, bytes from 0x80 up would be negative and Japanese text would pass
// for blank.
bool BlankText(const char* s) {
    if (!s)
        return true;
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) > ' ')
            return false;
    return true;
}

} // namespace

std::int32_t AcadLineWeightOf(std::int32_t w) {
    if (w < 0)
        throw EKelError("GetAcLineWeight:LineWeightが不正");
    return GetAcLineWeight(w);
}

// Always throws, because a canvas cannot exist without a document; the constructor that takes one
// is the way in.
std::unique_ptr<TAcadCanvas> TAcadCanvas::Create() {
    throw EKelError("TAcadCanvas.Create2(FAcDoc: IAcadDocument)を使用して下さい");
}

TAcadCanvas::TAcadCanvas(IAcadDocument& AcDoc) {
    FAcadDoc = std::make_unique<TAcadDocumentWrap>(*this, AcDoc);
    FFontFact = GetAcadFontFact("ＭＳ ゴシック", 0);
    LayerInfo().CancelLimit();
    // The tables are registered through a scratch drawing of the canvas's own.
    BeginWriteDataStm(true, new TMemoryStream(), "", "");
}

// Ends the writing that the constructor began, if it is still open. Exceptions stop here, since
// one that left a destructor would end the program.
TAcadCanvas::~TAcadCanvas() {
    try {
        if (Writting())
            EndWriteData();
    } catch (...) {
    }
}

// ---- attributes

std::string TAcadCanvas::GetLineType() const {
    // The by-block mark is tested before the range, so it never reaches the table index.
    // GetLineWeight keeps the same order.
    if (LineNo == kAcadByBlock)
        return "BYBLOCK";
    if (LineNo < 0 || LineNo > 255)
        throw EKelError("線番号が範囲外です (" + std::to_string(LineNo) + ")");
    return FAcadLineType[size_t(LineNo)].Name;
}

std::int32_t TAcadCanvas::GetLineWeight() const {
    // -2 is the by-block line weight in AutoCAD and pairs with the name "BYBLOCK" from
    // GetLineType.
    if (LineNo == kAcadByBlock)
        return -2;
    if (LineNo < 0 || LineNo > 255)
        throw EKelError("線番号が範囲外です (" + std::to_string(LineNo) + ")");
    return FAcadLineWeight[size_t(LineNo)];
}

// The binary search is right only while FLayerList is sorted by LessNoCase, so names must enter
// through AddKnownLayer.
bool TAcadCanvas::KnownLayer(const std::string& name) const {
    return std::binary_search(FLayerList.begin(), FLayerList.end(), name, LessNoCase);
}

void TAcadCanvas::AddKnownLayer(const std::string& name) {
    const auto it = std::lower_bound(FLayerList.begin(), FLayerList.end(), name, LessNoCase);
    // lower_bound gives the first name that is not less than the new one. If the new one is not
    // less than that either, both are equal apart from case and nothing is inserted.
    if (it == FLayerList.end() || LessNoCase(name, *it))
        FLayerList.insert(it, name);
}

// Gives the layer's name and creates the layer in the document the first time the name is met. A
// layer number without an entry gets color 7.
std::string TAcadCanvas::LayerFor(std::int32_t layerNo) {
    // The name in the code page is converted once while it stays the same.
    const AnsiString raw = LayerInfo().GetName(layerNo);
    auto& cached = FLayerNames[layerNo];
    // The empty test also covers a cache entry that was just created, whose raw name could equal
    // an empty layer name.
    if (!(cached.first == raw) || cached.second.empty()) {
        cached.first = raw;
        cached.second = U8(raw);
    }
    const std::string& name = cached.second;
    if (!KnownLayer(name)) {
        const std::int32_t color = LayerInfo().ExistNo(layerNo) ? LayerInfo().GetColorNo(layerNo) : 7;
        FAcadDoc->AddLayer(name, color);
        // Noted only after AddLayer has returned, so a layer whose creation threw is tried again
        // at the next use.
        AddKnownLayer(name);
    }
    return name;
}

std::string TAcadCanvas::GetCurLayer() {
    return LayerFor(LayerNo());
}

std::string TAcadCanvas::GetCurTextLayer() {
    if (TextLayerNo == kAcadByBlock)
        return "BYBLOCK";
    return LayerFor(TextLayerNo);
}

std::string TAcadCanvas::GetCurTextStyle() const {
    // An out-of-range text number gives an empty style name here, where GetLineType and
    // GetLineWeight throw.
    if (TextNo < 0 || TextNo > 255)
        return std::string();
    return FAcadTextStyle[size_t(TextNo)];
}

// Maps the text origin to AutoCAD's alignment numbers. The tens digit is left, center or right,
// the units digit baseline, middle or top: 10 becomes 0 (left), 21 becomes 10 (middle center), 32
// becomes 8 (top right). Any other origin throws.
std::int32_t TAcadCanvas::GetAcadStrBase() const {
    switch (StrBase) {
    case 10:
        return 0;
    case 11:
        return 9;
    case 12:
        return 6;
    case 20:
        return 1;
    case 21:
        return 10;
    case 22:
        return 7;
    case 30:
        return 2;
    case 31:
        return 11;
    case 32:
        return 8;
    default:
        throw EKelError("ERROR : TAcadCanvas.GetAcadStrBase");
    }
}

// ---- tables and state

void TAcadCanvas::AddTextStyleTbl(int ANo, const std::string& StyleName) {
    if (ANo < 0 || ANo > 255)
        throw EKelError("文字スタイル番号が範囲外です (" + std::to_string(ANo) + ")");
    FAcadTextStyle[size_t(ANo)] = StyleName;
}

void TAcadCanvas::AddCommonAttr() {
    TDovCanvas::AddCommonAttr();
    // SXFSetDrawLineParamZero switches to this layer number, so the common attributes have to be
    // added before it is called.
    FZeroLayerNo = addLayer("0", 7, 0);
}

// Besides the base class's work, remembers which SXF line type each line number stands for.
// MakeAcadTable turns that into a name later, so a style added after it keeps the old name until
// the table is built again. Line numbers outside 0 to 255 are not remembered.
bool TAcadCanvas::AddSXFLayerLineStyle(TCSXFSetLAYERS& Layers, std::int32_t Idx) {
    const bool r = TDovCanvas::AddSXFLayerLineStyle(Layers, Idx);
    const std::int32_t no = Layers.GetLineNo(Idx);
    if (no >= 0 && no <= 255)
        FAcadLineType[size_t(no)].SxfLineType = Layers.GetLineType(Idx);
    return r;
}

void TAcadCanvas::SXFSetDrawLineParamZero() {
    SetLayerNo(FZeroLayerNo);
    LineNo = 0;
    Color = 7;
}

// Builds the lookup tables from the document and the two conversion lists, either of which may be
// null. First each SXF line type gets a CAD name, then each of the 256 line numbers takes the name
// of its SXF type, then the known layers are read afresh, and last the line weights are worked
// out.
void TAcadCanvas::MakeAcadTable(const TAcLStyleConvList* ALsConvList,
                                const TAcLStyleConvList* APlanLsConvList) {
    std::vector<std::string> docTypes;
    FAcadDoc->GetLinetypes(docTypes);
    // Sorted with the same comparison that the binary_search below uses; another order would miss
    // names that are there.
    std::sort(docTypes.begin(), docTypes.end(), LessNoCase);
    std::array<std::string, 32> names;
    // SXF types that no conversion covers stay continuous.
    names.fill("CONTINUOUS");
    // The plan list comes second, so where both lists convert the same number its name wins.
    for (const TAcLStyleConvList* list : {ALsConvList, APlanLsConvList}) {
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            const TAcLStyleConv& c = list->GetItems(i);
            if (c.SxfNo() < 0 || c.SxfNo() > 31)
                continue; // beyond the SXF line types
            // A line type the document already has is used as it is; only a missing one is loaded.
            names[size_t(c.SxfNo())] =
                std::binary_search(docTypes.begin(), docTypes.end(), c.LStyle(), LessNoCase)
                    ? c.LStyle()
                    : FAcadDoc->LoadLinetype(c);
        }
    }
    // The range test comes before the index, so a line number with no usable SXF type falls back
    // to "CONTINUOUS".
    for (auto& t : FAcadLineType)
        t.Name = t.SxfLineType >= 0 && t.SxfLineType < 32 ? names[size_t(t.SxfLineType)] : "CONTINUOUS";
    // Emptied before refilling, so layers that are no longer in the document are created again
    // when next used.
    FLayerList.clear();
    std::vector<std::string> layers;
    FAcadDoc->GetLayers(layers);
    for (const auto& l : layers)
        AddKnownLayer(l);
    for (int i = 0; i < 256; ++i) {
        // A line number without an entry gets weight 0.
        std::int32_t w = 0;
        if (LineInfo().ExistNo(i)) {
            switch (LineInfo().GetLWMode(i)) {
            case 0:
                w = 5;
                break;
            case 256:
                // Mode 256 widths count ten times those of mode 1024: a width of 25 is looked up
                // as 250 here and as 25 there.
                w = AcadLineWeightOf(LineInfo().GetWidth(i) * 10);
                break;
            case 1024:
                w = AcadLineWeightOf(LineInfo().GetWidth(i));
                break;
            default:
                throw EKelError("GetLineWeight:LWModeが不正");
            }
        }
        FAcadLineWeight[size_t(i)] = w;
    }
}

// Saves the drawing attributes on a stack, so saves may nest. Every call needs one PopDrawParam,
// and an attribute added to the record has to be written here and read back there.
void TAcadCanvas::PushDrawParam() {
    TDrawParamRec r{};
    r.FLineLayerNo = LineLayerNo;
    r.FTextLayerNo = TextLayerNo;
    r.FBlockNo = BlockNo;
    r.FLineNo = LineNo;
    r.FLineNo2 = LineNo2;
    r.FLineNo3 = LineNo3;
    r.FPointNo = PointNo;
    r.FTextNo = TextNo;
    r.FTextNo2 = TextNo2;
    r.FTextNo3 = TextNo3;
    r.FHataNo = HataNo;
    r.FHataMode = HataMode;
    for (int i = 0; i < 10; ++i)
        r.FArrowState[size_t(i)] = GetArrowState(i);
    r.FAddPaperFrame = AddPaperFrame;
    r.FColor = Color;
    r.FColor2 = Color2;
    r.FBkColor = BkColor;
    r.FTextColor = TextColor;
    r.FTextColor2 = TextColor2;
    r.FTextColor3 = TextColor3;
    r.FStrBase = StrBase;
    r.FStrMode = StrMode;
    FDrawParamStack.push_back(r);
}

void TAcadCanvas::PopDrawParam() {
    if (FDrawParamStack.empty())
        throw EKelError("描画パラメータが保存されていません");
    // Copied, not referenced, because pop_back destroys the stacked record before its fields are
    // read.
    const TDrawParamRec r = FDrawParamStack.back();
    FDrawParamStack.pop_back();
    LineLayerNo = r.FLineLayerNo;
    TextLayerNo = r.FTextLayerNo;
    BlockNo = r.FBlockNo;
    LineNo = r.FLineNo;
    LineNo2 = r.FLineNo2;
    LineNo3 = r.FLineNo3;
    PointNo = r.FPointNo;
    TextNo = r.FTextNo;
    TextNo2 = r.FTextNo2;
    TextNo3 = r.FTextNo3;
    HataNo = r.FHataNo;
    HataMode = r.FHataMode;
    for (int i = 0; i < 10; ++i)
        SetArrowState(i, r.FArrowState[size_t(i)]);
    AddPaperFrame = r.FAddPaperFrame;
    Color = r.FColor;
    Color2 = r.FColor2;
    BkColor = r.FBkColor;
    TextColor = r.FTextColor;
    TextColor2 = r.FTextColor2;
    TextColor3 = r.FTextColor3;
    StrBase = r.FStrBase;
    StrMode = r.FStrMode;
}

// ---- blocks

void TAcadCanvas::GetPlotBlockParam(std::int32_t& AScale, double& AAngle) {
    if (BlockInfo().ExistNo(BlockNo) && BlockInfo().IsSpBlock(BlockNo)) {
        const TBlockSpInfo sp = BlockInfo().GetSpInfo(BlockNo);
        AScale = sp.SpScale;
        AAngle = sp.dSpAngle;
        return;
    }
    AScale = GetCurScale();
    AAngle = GetCurAngle();
}

// Inserts a block and, when Mirror is set, replaces it with its mirror image. The caller must use
// the returned id, since the first reference is erased in that case. An id of 0 means nothing was
// inserted, and mirroring is then skipped.
TAcadId TAcadCanvas::InsertAcBlock2Z(const std::string& szName, double dX, double dY, double dZ, double Angle,
                                     double XScl, double YScl, double ZScl, bool Mirror) {
    const TAcadPoint p = SetAcPoint(dX, dY, FValidElevation ? dZ : 0);
    const double rot = ChangeS(Angle);
    const TAcadId ref = FAcadDoc->InsertBlock2(p, szName, rot, XScl, YScl, ZScl);
    if (ref == 0 || !Mirror)
        return ref;
    double x2 = 0, y2 = 0;
    // The mirror axis runs through the insertion point at a right angle to Angle: its second point
    // lies one unit away in the direction Angle + 90 degrees.
    StaOffsetToXY(dX, dY, Angle + kPi / 2, 1, 0, x2, y2);
    const TAcadPoint a = SetAcPoint(dX, dY, 0), b = SetAcPoint(x2, y2, 0);
    IAcadDocument& doc = FAcadDoc->Document();
    const TAcadId mirrored = doc.Mirror(ref, a, b);
    // Mirror works from the first reference, so that one can be erased only afterwards.
    doc.Erase(ref);
    return mirrored;
}

// ---- conversions

namespace {
// Without a current block the civil axes apply.
TCvsAxisMode AxisModeOf(TDovCanvas& c) {
    return c.BlockInfo().ExistNo(c.BlockNo) ? c.CurBlockMode() : caCivil;
}
} // namespace

// Turns a point of the current axis mode into drawing axes, in place. Civil axes have x pointing
// up, so the two are swapped: (100, 20) becomes (20, 100). The millimetre mode has y pointing down
// and only changes its sign. ChangeS and ChangeSS must follow the same mapping, or angles and
// points would disagree.
void TAcadCanvas::ChangeXY(double& x, double& y) {
    switch (AxisModeOf(*this)) {
    case caCivil:
    case caBlkCivil:
        std::swap(x, y);
        return;
    case caMM:
        y = -y;
        return;
    case caBlkMath:
        return;
    }
    throw EKelError("ERROR : TAcadCanvas.ChangeXY");
}

// Gives the angle that belongs to the mapping in ChangeXY. A direction of 30 degrees becomes 60 in
// civil axes, because swapping x and y turns a into 90 - a, and 330 in the millimetre mode, where
// y is flipped.
double TAcadCanvas::ChangeS(double a) {
    switch (AxisModeOf(*this)) {
    case caCivil:
    case caBlkCivil:
        return NormalizeRad(kPi / 2 - a);
    case caMM:
        return NormalizeRad(k2Pi - a);
    case caBlkMath:
        return NormalizeRad(a);
    }
    throw EKelError("ERROR : TAcadCanvas.ChangeS");
}

// The civil and millimetre mappings reverse the sense of rotation, so the start is taken from s2
// and the end from s1. This keeps the arc running counterclockwise in the drawing: civil 30 to 90
// degrees becomes 0 to 60. Without the exchange the rest of the circle would be drawn.
void TAcadCanvas::ChangeSS(double s1, double s2, double& start, double& end) {
    switch (AxisModeOf(*this)) {
    case caCivil:
    case caBlkCivil:
        start = NormalizeRad(kPi / 2 - s2);
        end = NormalizeRad(kPi / 2 - s1);
        return;
    case caMM:
        start = NormalizeRad(k2Pi - s2);
        end = NormalizeRad(k2Pi - s1);
        return;
    case caBlkMath:
        start = NormalizeRad(s1);
        end = NormalizeRad(s2);
        return;
    }
    throw EKelError("ERROR : TAcadCanvas.ChangeSS");
}

// Only the plane coordinates are mapped; Z passes unchanged, so callers must set it to 0
// themselves when elevations are not in use.
TAcadPoint TAcadCanvas::SetAcPoint(double X, double Y, double Z) {
    ChangeXY(X, Y);
    return {X, Y, Z};
}

std::vector<double> TAcadCanvas::MakeVertices2D(int n, const TPointX* points) {
    std::vector<double> v;
    // A negative count reserves nothing and skips the loop, giving an empty list instead of a huge
    // size.
    v.reserve(size_t(std::max(n, 0)) * 2);
    for (int i = 0; i < n; ++i) {
        double x = points[i].dX, y = points[i].dY;
        ChangeXY(x, y);
        v.push_back(x);
        v.push_back(y);
    }
    return v;
}

// Takes Z from every point without looking at FValidElevation; the callers test it first.
std::vector<double> TAcadCanvas::MakeVertices3D(int n, const TPointX* points) {
    std::vector<double> v;
    v.reserve(size_t(std::max(n, 0)) * 3);
    for (int i = 0; i < n; ++i) {
        double x = points[i].dX, y = points[i].dY;
        ChangeXY(x, y);
        v.push_back(x);
        v.push_back(y);
        v.push_back(points[i].dZ);
    }
    return v;
}

// ---- lines

void TAcadCanvas::PlotLine(double dX1, double dY1, double dX2, double dY2) {
    PlotLineZ(dX1, dY1, 0, dX2, dY2, 0);
}

void TAcadCanvas::PlotLineZ(double dX1, double dY1, double dZ1, double dX2, double dY2, double dZ2) {
    // Without valid elevations both ends are drawn at height 0, whatever the caller passed.
    if (!FValidElevation)
        dZ1 = dZ2 = 0;
    FAcadDoc->AddLine(SetAcPoint(dX1, dY1, dZ1), SetAcPoint(dX2, dY2, dZ2));
}

// The direction is handed over as a second point 10 units along dS, so it goes through the same
// axis mapping as the first point and needs no separate angle conversion.
void TAcadCanvas::PlotLineTo(double dX, double dY, double dS) {
    double x2 = 0, y2 = 0;
    StaOffsetToXYSide(false, dX, dY, dS, 10.0, 0, x2, y2);
    FAcadDoc->AddLineTo(SetAcPoint(dX, dY, 0), SetAcPoint(x2, y2, 0));
}

// Shortens the line by dLen1 at its start and dLen2 at its end; negative lengths extend it. From
// (0, 0) to (10, 0) with 2 and 3 it draws (2, 0) to (7, 0). A nonzero wFlg means that the lengths
// still need the millimetre factor.
void TAcadCanvas::PlotLineOffset(double dX1, double dY1, double dX2, double dY2, uint16_t wFlg, double dLen1,
                                 double dLen2) {
    if (wFlg != 0) {
        dLen1 *= FAcadDoc->mmFact();
        dLen2 *= FAcadDoc->mmFact();
    }
    // For two equal points the direction stays 0, so the lengths are then applied along the x
    // axis.
    double th = 0, dist = 0;
    if (dX1 != dX2 || dY1 != dY2)
        DirectionDistance(dX1, dY1, dX2, dY2, th, dist);
    PlotLine(dX1 + dLen1 * std::cos(th), dY1 + dLen1 * std::sin(th), dX2 - dLen2 * std::cos(th),
             dY2 - dLen2 * std::sin(th));
}

// ---- arcs and circles

void TAcadCanvas::PlotArc(double dX, double dY, double dR, double dS1, double dS2, std::int32_t nMode) {
    PlotArcZ(dX, dY, 0, dR, dS1, dS2, nMode);
}

// Draws an arc, filled when bit 0x10000 of nMode is set. Modes 2 and 3 are modes 0 and 1 with the
// radius in millimetres: 0x10002 scales the radius and goes on as a filled mode 0. Other modes
// throw, and a radius below 1e-8 draws nothing.
void TAcadCanvas::PlotArcZ(double dX, double dY, double dZ, double dR, double dS1, double dS2,
                           std::int32_t nMode) {
    if (std::fabs(dR) < 1e-8)
        return;
    const std::int32_t fill = nMode & 0x10000;
    std::int32_t m = nMode & ~0x10000;
    if (m == 2 || m == 3) {
        dR *= FAcadDoc->mmFact();
        m -= 2;
    }
    if (m != 0 && m != 1) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "TAcadCanvas.PlotArc : 未作成のnMode(%x)", static_cast<unsigned>(m));
        throw EKelError(buf);
    }
    if (!FValidElevation)
        dZ = 0;
    // A full turn has to become a circle, because both angles would reduce to the same value: 0
    // and 360 degrees both give 90 in civil axes. The radius is already scaled here, so the
    // reduced mode is passed on.
    if (std::fabs(dS1 - dS2) >= k2Pi) {
        PlotCircleZ(dX, dY, dZ, dR, m | fill);
        return;
    }
    double s = 0, e = 0;
    ChangeSS(dS1, dS2, s, e);
    const TAcadId arc = FAcadDoc->AddArc(SetAcPoint(dX, dY, dZ), dR, s, e);
    // The hatch needs the arc as its boundary, so an arc that was not created is not filled.
    if (arc != 0 && fill)
        FAcadDoc->AddArcHatch("SOLID", arc, 1.0, 0.0);
}

// Accepts only plain (0) and filled (0x10000), and takes the radius in drawing units. The radius
// test comes first, so a vanishing circle returns without its mode being looked at.
void TAcadCanvas::PlotCircleZ(double dX, double dY, double dZ, double dR, std::int32_t nMode) {
    if (std::fabs(dR) < 1e-8)
        return;
    if (nMode != 0 && nMode != 0x10000)
        throw EKelError("TAcadCanvas.PlotCircleZ : 未作成のnMode");
    if (!FValidElevation)
        dZ = 0;
    const TAcadId c = FAcadDoc->AddCircle(SetAcPoint(dX, dY, dZ), dR);
    if (c != 0 && nMode == 0x10000)
        FAcadDoc->AddHatch("SOLID", c, dZ, 1.0, 0.0);
}

// ---- polylines and faces

void TAcadCanvas::PlotPolyLine(std::int32_t nN, const TPointX* lpPoint) {
    if (nN > 1 && lpPoint)
        FAcadDoc->AddLightWeightPolyline(MakeVertices2D(nN, lpPoint), 0, false);
}

void TAcadCanvas::PlotPolygon(std::int32_t nN, const TPointX* lpPoint) {
    if (nN > 1 && lpPoint)
        FAcadDoc->AddLightWeightPolyline(MakeVertices2D(nN, lpPoint), 0, true);
}

// Uses a 3D polyline only with valid elevations; otherwise the points are drawn flat and their Z
// is dropped.
void TAcadCanvas::PlotPolyLineZ(std::int32_t nN, const TPointX* lpPoint) {
    if (nN <= 1 || !lpPoint)
        return;
    if (FValidElevation)
        FAcadDoc->AddPoly3D(MakeVertices3D(nN, lpPoint), false);
    else
        PlotPolyLine(nN, lpPoint);
}

// Picks the entity in order: a 3D face for three or four points when FConv3DFace is set, then a
// closed 3D polyline when elevations are valid, else a flat closed polyline.
void TAcadCanvas::PlotPolygonZ(std::int32_t nN, const TPointX* lpPoint) {
    if (nN <= 1 || !lpPoint)
        return;
    if (FConv3DFace && (nN == 3 || nN == 4))
        Plot3DFace(nN, lpPoint);
    else if (FValidElevation)
        FAcadDoc->AddPoly3D(MakeVertices3D(nN, lpPoint), true);
    else
        PlotPolygon(nN, lpPoint);
}

void TAcadCanvas::Plot3DFace(std::int32_t nN, const TPointX* lpPoint) {
    if ((nN != 3 && nN != 4) || !lpPoint)
        return;
    // A face has four corners, so a triangle repeats its third point as the fourth.
    const int idx[4] = {0, 1, 2, nN == 4 ? 3 : 2};
    TAcadPoint p[4];
    for (int i = 0; i < 4; ++i) {
        const TPointX& q = lpPoint[idx[i]];
        p[i] = SetAcPoint(q.dX, q.dY, FValidElevation ? q.dZ : 0);
    }
    FAcadDoc->Add3DFace(p[0], p[1], p[2], p[3]);
}

// ---- texts

void TAcadCanvas::PlotTextZ(double dX, double dY, double dZ, double dS, double dHeight, const char* szStr) {
    if (BlankText(szStr))
        return;
    TAcadPoint p = SetAcPoint(dX, dY, FValidElevation ? dZ : 0);
    const double rot = ChangeS(dS);
    // FFontFact enters only the distance moved; the height given to AddText leaves it out.
    const double h = dHeight * FAcadDoc->mmFact() * FFontFact;
    const TScopedSetter keepBase(StrBase);
    const int vert = StrBase % 10;
    if ((StrBase >= 10 && StrBase <= 32) && (vert == 1 || vert == 2)) {
        const double d = vert == 1 ? h / 2 : h;
        // This runs after the mapping, so rot is already the drawing's angle. At rot 0 a top
        // origin simply lowers Y by h.
        p.X += d * std::sin(rot);
        p.Y -= d * std::cos(rot);
        // Drops the units digit, so 22 becomes 20. It must be done before AddText, and keepBase
        // puts the old origin back on leaving.
        StrBase = StrBase / 10 * 10;
    }
    FAcadDoc->AddText(FromAnsi(std::string_view(szStr)), p, dHeight * FAcadDoc->mmFact(), rot);
}

// Draws text moved from (x, y) by mvx along its direction and by mvy across it: at s = 0, offsets
// 2 and 1 give (x + 2, y - 1). With Upward, text that would stand upside down in the current view
// is turned by half a circle.
void TAcadCanvas::PlotTextMvZ(double x, double y, double z, double s, double mvx, double mvy, double fsize,
                              const std::string& Text, bool Upward) {
    if (!FValidElevation)
        z = 0;
    const TScopedSetter keepBase(StrBase);
    if (Upward && NormalizeRad(s + GetCurAngle()) >= kPi) {
        // Turning s by 180 degrees changes the sign of sine and cosine, so both offsets change
        // sign too and the anchor stays where it was. The origin is reversed so that the text
        // covers the same side of it.
        mvx = -mvx;
        mvy = -mvy;
        s = NormalizeRad(s + kPi);
        StrBase = ReverseTextOrigin(StrBase);
    }
    const double tx = x + mvx * std::cos(s) + mvy * std::sin(s);
    const double ty = y + mvx * std::sin(s) - mvy * std::cos(s);
    const AnsiString a = ToAnsi(Text);
    TDovCanvas::PlotTextZ(tx, ty, z, s, fsize, a);
}

void TAcadCanvas::PlotTextMM(double dX, double dY, double dS, double dMvX, double dMvY, double dHeight,
                             std::int32_t, const char* szStr) {
    if (!szStr)
        return;
    // Only the offsets are converted from millimetres here; the height is passed on as given.
    PlotTextMvZ(dX, dY, 0, dS, dMvX * FAcadDoc->mmFact(), dMvY * FAcadDoc->mmFact(), dHeight,
                FromAnsi(std::string_view(szStr)), false);
}

void TAcadCanvas::PlotTextMMZ(double dX, double dY, double dZ, double dS, double dMvX, double dMvY,
                              double dHeight, std::int32_t, const char* szStr) {
    if (!szStr)
        return;
    PlotTextMvZ(dX, dY, FValidElevation ? dZ : 0, dS, dMvX * FAcadDoc->mmFact(), dMvY * FAcadDoc->mmFact(),
                dHeight, FromAnsi(std::string_view(szStr)), false);
}

// ---- hatches

void TAcadCanvas::PlotHatchZ(const std::string& HatchName, double Scl, double Angle, std::int32_t N,
                             const TPointX* Points, double z) {
    if (N <= 2 || !Points)
        return;
    if (!FValidElevation)
        z = 0;
    const double angle = ChangeS(Angle);
    const TAcadId poly = FAcadDoc->AddLightWeightPolyline(MakeVertices2D(N, Points), z, true);
    if (poly != 0)
        FAcadDoc->AddHatch(HatchName, poly, z, Scl, angle);
}

void TAcadCanvas::PlotHatchZ(const std::string& HatchName, double Scl, double Angle,
                             const TMakePolyline& APoly, double z) {
    if (APoly.Menseki() < 1e-8)
        return;
    PlotHatchZ(HatchName, Scl, Angle, APoly.Count(), APoly.Points().data(), z);
}

void TAcadCanvas::PlotSolidZ(std::int32_t N, const TPointX* Points, double z) {
    PlotHatchZ("SOLID", 1, 0, N, Points, z);
}

// Calls the overload for points directly, so the Menseki limit of the polyline overload does not
// apply to solids.
void TAcadCanvas::PlotSolidZ(const TMakePolyline& APoly, double z) {
    PlotHatchZ("SOLID", 1, 0, APoly.Count(), APoly.Points().data(), z);
}

void TAcadCanvas::PlotHatchSolid(const TMakePolyline& OutPoly) {
    PlotSolidZ(OutPoly, 0);
}

// ---- dimensions

void TAcadCanvas::PlotLineDimension(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                    double TextHeight, const char* lpText) {
    if (FExplodeLineDim) {
        PlotLineDimensionExplode(0, dX1, dY1, dX2, dY2, dDimDist, TextHeight, lpText);
        return;
    }
    PlotDim(dX1, dY1, dX2, dY2, dDimDist, TextHeight * FAcadDoc->mmFact(),
            lpText ? FromAnsi(std::string_view(lpText)) : std::string());
}

void TAcadCanvas::PlotLineDimension_Horz(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                         double TextHeight, const char* lpText) {
    if (FExplodeLineDim) {
        PlotLineDimensionExplode(1, dX1, dY1, dX2, dY2, dDimDist, TextHeight, lpText);
        return;
    }
    PlotDimHorz(dX1, dY1, dX2, dY2, dDimDist, TextHeight * FAcadDoc->mmFact(),
                lpText ? FromAnsi(std::string_view(lpText)) : std::string());
}

void TAcadCanvas::PlotLineDimension_Vert(double dX1, double dY1, double dX2, double dY2, double dDimDist,
                                         double TextHeight, const char* lpText) {
    if (FExplodeLineDim) {
        PlotLineDimensionExplode(2, dX1, dY1, dX2, dY2, dDimDist, TextHeight, lpText);
        return;
    }
    PlotDimVert(dX1, dY1, dX2, dY2, dDimDist, TextHeight * FAcadDoc->mmFact(),
                lpText ? FromAnsi(std::string_view(lpText)) : std::string());
}

namespace {
// Equal points have no direction, so the helper is not asked and 0 is returned.
double Dir(double x1, double y1, double x2, double y2) {
    double a = 0, d = 0;
    if (x1 != x2 || y1 != y2)
        DirectionDistance(x1, y1, x2, y2, a, d);
    return a;
}
} // namespace

// The third point, which places the dimension line, lies dD to the side of the first point, at a
// right angle to the measured line. The height is divided by FDimScale, which must therefore not
// be 0.
void TAcadCanvas::PlotDim(double dX1, double dY1, double dX2, double dY2, double dD, double dHeight,
                          const std::string& Text) {
    const double th = Dir(dX1, dY1, dX2, dY2);
    double x3 = 0, y3 = 0;
    StaOffsetToXYSide(true, dX1, dY1, th, 0, dD, x3, y3);
    FAcadDoc->AddDimAligned(SetAcPoint(dX1, dY1, 0), SetAcPoint(dX2, dY2, 0), SetAcPoint(x3, y3, 0),
                            dHeight / FDimScale, Text);
}

// Measures along the horizontal of the current view. The measuring direction is 90 or 270 degrees
// in the view, whichever runs from the first point towards the second, and the view angle v is
// then taken off again. For a line at 60 degrees, v = 30 gives a = 90 and c = 60; at 200 degrees,
// v = 0 gives c = 270.
void TAcadCanvas::PlotDimHorz(double dX1, double dY1, double dX2, double dY2, double dD, double dHeight,
                              const std::string& Text) {
    const double th = Dir(dX1, dY1, dX2, dY2);
    const double v = GetCurAngle();
    const double a = NormalizeRad(th + v);
    const double c = NormalizeRad((a >= kPi ? 3 * kPi / 2 : kPi / 2) - v);
    PlotDimRotated(dX1, dY1, dX2, dY2, dD, dHeight, c, Text);
}

// The same for the vertical of the view, with 0 or 180 degrees. With v = 0 a line at 60 degrees
// gives a = 30 and c = 0; one at 120 degrees gives a = 330 and c = 180.
void TAcadCanvas::PlotDimVert(double dX1, double dY1, double dX2, double dY2, double dD, double dHeight,
                              const std::string& Text) {
    const double th = Dir(dX1, dY1, dX2, dY2);
    const double v = GetCurAngle();
    const double a = NormalizeRad(kPi / 2 - (th + v));
    const double c = NormalizeRad((a >= kPi ? kPi : 0) - v);
    PlotDimRotated(dX1, dY1, dX2, dY2, dD, dHeight, c, Text);
}

// Places the dimension line at a distance dD beyond whichever point lies further out on that side.
// o is how far the second point lies to the side of the first, seen along c.
void TAcadCanvas::PlotDimRotated(double dX1, double dY1, double dX2, double dY2, double dD, double dHeight,
                                 double c, const std::string& Text) {
    double sta = 0, o = 0;
    XYToStaOffsetSide(true, dX1, dY1, c, dX2, dY2, sta, o);
    // With dD = 5, a second point at o = 3 puts the line at 8; at o = -3 it lies on the other
    // side, o becomes 0 and the line stays at 5. Negative dD works the same way mirrored.
    if ((dD >= 0 && o <= 0) || (dD < 0 && o >= 0))
        o = 0;
    double x3 = 0, y3 = 0;
    StaOffsetToXYSide(true, dX1, dY1, c, 0, o + dD, x3, y3);
    FAcadDoc->AddDimRotated(SetAcPoint(dX1, dY1, 0), SetAcPoint(dX2, dY2, 0), SetAcPoint(x3, y3, 0),
                            ChangeS(c), dHeight / FDimScale, Text);
}

// ---- alignment elements

void TAcadCanvas::PlotOrvLine(std::int32_t nCurve, double dX, double dY, double dS, double dR1, double dPara,
                              double dR2, double dL1, double dD1, double dL2, double dD2, double dSta1,
                              double dSta2) {
    TOrvLine2R r{};
    r.nCurve = nCurve;
    r.dX = dX;
    r.dY = dY;
    r.dS = dS;
    r.dR1 = dR1;
    r.dPara = dPara;
    r.dR2 = dR2;
    r.dL1 = dL1;
    r.dD1 = dD1;
    r.dL2 = dL2;
    r.dD2 = dD2;
    r.dSta1 = dSta1;
    r.dSta2 = dSta2;
    TPolyLine* poly = nullptr;
    dovOrvLineToPolyLine(2, &r, 0.5, &poly);
    // Frees the polyline on leaving, also when drawing throws. The points go first, because their
    // pointer is read from the record that is freed next.
    const TScopeRestore release([&p = poly] {
        if (p) {
            dovFreeMem(p->lpPoint);
            dovFreeMem(p);
        }
    });
    if (poly)
        PlotPolyLineZ(poly->nN, poly->lpPoint);
}

// This call and the next draw nothing; the arrow heads of exploded dimensions and polylines come
// from PlotArrowLines instead.
void TAcadCanvas::PlotArrow(std::int32_t, double, double, double) {}
void TAcadCanvas::PlotDib(const THeldBody*) {}

// ---- tables

void TAcadCanvas::PlotIpFig(const TGdCellGrid& Grid, double x, double y, double Angle, double TextH,
                            bool ADispM, double& ww, double& hh) {
    // The quarter turn cancels the one that ChangeS makes in civil axes: Angle 0 gives 90 - 90 =
    // 0, a level table.
    FAcadDoc->AddGrid(Grid, SetAcPoint(x, y, 0), ChangeS(Angle + kPi / 2), TextH, ADispM, ww, hh);
}

void TAcadCanvas::PlotSfigTbl(const std::vector<TAcadSfigRow>& SFigAry, double x, double y, double ColSize,
                              double RowSize) {
    FAcadDoc->AddSFigTable(SFigAry, SetAcPoint(x, y, 0), RowSize, ColSize);
}

// ---- exploded dimensions

void TAcadCanvas::GetCurBlockRec(TBlock& ABlock) {
    if (BlockInfo().ExistNo(BlockNo))
        ABlock.AssignDisk(*BlockInfo().GetItems(BlockNo));
}

// Draws a dimension as separate lines and texts. kind is 0 for aligned, 1 for horizontal and 2 for
// vertical. The block, dimension style and arrow states are collected first, zeroed where no entry
// exists; the shape helper then fills the two lists, and each is drawn only if its layer is
// plotted.
void TAcadCanvas::PlotLineDimensionExplode(std::int32_t kind, double dX1, double dY1, double dX2, double dY2,
                                           double dDimDist, double TextHeight, const char* lpText) {
    TBlock block{};
    GetCurBlockRec(block);
    TSetDStyle style{};
    if (DStyleInfo().ExistNo(DimNo))
        style = *DStyleInfo().GetItems(DimNo);
    std::int32_t scale = 0;
    double angle = 0;
    GetPlotBlockParam(scale, angle);
    const auto arrow = [&](std::int32_t no) {
        TBrelArrowState a{};
        if (ArrowInfo().ExistNo(no))
            a = ArrowInfo().GetItems(no)->Arrow;
        return a;
    };
    const TBrelArrowState a1 = arrow(style.nArrowNo1), a2 = arrow(style.nArrowNo2);
    PushDrawParam();
    TBrelPtrList lines{}, texts{};
    // Runs on every way out, including the early return and exceptions: it frees both lists and
    // restores the attributes saved just above. PopDrawParam can throw, which must not leave a
    // destructor.
    struct TFinish {
        TAcadCanvas& c;
        TBrelPtrList& l;
        TBrelPtrList& t;
        ~TFinish() {
            brelClearLineList(&l);
            brelClearTextList(&t);
            try {
                c.PopDrawParam();
            } catch (...) {
            }
        }
    } finish{*this, lines, texts};
    // A local copy, because lpStr needs writable characters; it has to outlive the helper call
    // below.
    std::string text = lpText ? lpText : "";
    TBrelLineDim dim;
    dim.nDimStyle = DimNo;
    dim.nDirMode = kind;
    dim.nStyle = static_cast<std::int32_t>(DimInvalidFlg);
    dim.Line = TLine{dX1, dY1, 0, dX2, dY2, 0};
    dim.nReserved = 0;
    dim.dDimDist = dDimDist;
    dim.dStyle = DimSlideAngle;
    dim.dHeight = TextHeight;
    dim.nStyles[0] = Color;
    dim.nStyles[1] = TextLayerNo;
    dim.nStyles[2] = DimText_Horz;
    dim.nStyles[3] = DimText_Vert;
    dim.lpStr = text.data();
    // The font name goes over as UTF-16 and is empty when the text number has no entry.
    const std::u16string font = TextInfo().ExistNo(TextNo) ? Utf8ToUtf16(FromAnsi(CurFontName())) : u"";
    if (!brelGetShape_LineDimension(scale, angle, &block, &style, &a1, &a2, &dim, font.c_str(), &lines,
                                    &texts))
        return;
    const auto plotted = [&](std::int32_t layer) {
        return LayerInfo().ExistNo(layer) && LayerInfo().GetbPlot(layer);
    };
    if (plotted(LineLayerNo))
        for (std::int32_t i = 0; i < lines.Count; ++i) {
            // The lists hold untyped pointers, so each cast must match its list: TPolyline2_Line
            // in lines and TPolyline2_Text in texts.
            const auto* l = static_cast<const TPolyline2_Line*>(lines.Items[i]);
            TAcadLineShape shape;
            shape.Color = l->Color;
            shape.LineNo = l->LineNo;
            shape.X1 = l->StX;
            shape.Y1 = l->StY;
            shape.X2 = l->EdX;
            shape.Y2 = l->EdY;
            shape.Angle = l->dS;
            shape.StArrow = l->stArrowNo;
            shape.EdArrow = l->edArrowNo;
            PlotLineShape(scale, shape);
        }
    if (plotted(TextLayerNo))
        for (std::int32_t i = 0; i < texts.Count; ++i) {
            const auto* t = static_cast<const TPolyline2_Text*>(texts.Items[i]);
            TDovCanvas::PlotTextMM(t->dx, t->dy, t->ds, t->MvX, t->MvY, TextHeight, 0,
                                   AnsiString(std::string(t->Text ? t->Text : "")));
        }
}

// Draws a polyline with its arrows and texts as single entities. The conversion to plain points
// works on a private copy, so the caller's polyline stays unchanged. Color, line number, layer and
// text settings are set from the copy as drawing proceeds and restored at the end.
void TAcadCanvas::PlotPolyLine2(const TPolyline2* lpPoly) {
    if (!lpPoly)
        return;
    // A private copy through the stream form; its buffers are its own.
    TPolyline2 copy;
    const TScopeRestore freeCopy([&p = copy] { p.Free(); });
    {
        TMemoryStream m;
        lpPoly->WriteStm(m);
        // Writing leaves the position at the end; without going back to 0 there would be nothing
        // to read.
        m.SetPosition(0);
        copy.ReadStm(m);
    }
    TBlock block{};
    GetCurBlockRec(block);
    brelPoly2ToPolyListCore(GetCurScale(), GetCurAngle(), &block, &copy, &copy.PntBuf, &copy.TxtBuf);
    PushDrawParam();
    TBrelPtrList lines{}, texts{};
    struct TFinish {
        TAcadCanvas& c;
        TBrelPtrList& l;
        TBrelPtrList& t;
        ~TFinish() {
            brelClearLineList(&l);
            brelClearTextList(&t);
            try {
                c.PopDrawParam();
            } catch (...) {
            }
        }
    } finish{*this, lines, texts};
    std::int32_t scale = 0;
    double angle = 0;
    GetPlotBlockParam(scale, angle);
    if (!brelGetShape_PlotPolyLine2Core(0.0, &copy, &lines, &texts))
        return;
    const auto plotted = [&](std::int32_t layer) {
        return LayerInfo().ExistNo(layer) && LayerInfo().GetbPlot(layer);
    };
    // The layer is set before the loop because each line drawn takes the current layer; the texts
    // get their own layer further down.
    SetLayerNo(copy.nLineLayer);
    if (plotted(copy.nLineLayer))
        for (std::int32_t i = 0; i < lines.Count; ++i) {
            const auto* l = static_cast<const TPolyline2_Line*>(lines.Items[i]);
            // Color and line number differ from line to line, so they are set before each
            // PlotLineShape call.
            Color = l->Color;
            LineNo = l->LineNo;
            TAcadLineShape shape;
            shape.X1 = l->StX;
            shape.Y1 = l->StY;
            shape.X2 = l->EdX;
            shape.Y2 = l->EdY;
            shape.Angle = l->dS;
            shape.StArrow = l->stArrowNo;
            shape.EdArrow = l->edArrowNo;
            PlotLineShape(scale, shape);
        }
    SetLayerNo(copy.nTextLayer);
    if (plotted(copy.nTextLayer))
        for (std::int32_t i = 0; i < texts.Count; ++i) {
            const auto* t = static_cast<const TPolyline2_Text*>(texts.Items[i]);
            TextColor = static_cast<std::int32_t>(t->Color);
            TextNo = t->TextNo;
            StrBase = t->StrBase;
            TDovCanvas::PlotText(t->dx, t->dy, t->ds, t->dHeight,
                                 AnsiString(std::string(t->Text ? t->Text : "")));
        }
}

// ---- arrow heads

bool TAcadCanvas::IsUpperWing(bool AtEnd, std::uint8_t Wing) {
    return Wing == awBoth || Wing == awTop || (Wing == awLTop && !AtEnd) || (Wing == awLBottom && AtEnd);
}

bool TAcadCanvas::IsLowerWing(bool AtEnd, std::uint8_t Wing) {
    return Wing == awBoth || Wing == awBottom || (Wing == awLTop && AtEnd) || (Wing == awLBottom && !AtEnd);
}

// Computes the strokes of an arrow head whose tip is at (X, Y) and points along Angle. A nonzero
// FdAngle gives slanted wings that meet at the tip, zero gives two parallel strokes beside the
// line. The result is empty when no wing is wanted.
std::vector<TAcadSegment> TAcadCanvas::ArrowToLines(std::int32_t scale, double X, double Y, double Angle,
                                                    bool AtEnd, const TBrelArrowState& State) {
    std::vector<TAcadSegment> out;
    if (State.lFlg == awNone)
        return out;
    const double th = NormalizeRad(Angle);
    // Arrow sizes are in millimetres on paper and become metres at the scale: at 1:500 the factor
    // is 0.5, so a width of 3 is 1.5 in the drawing.
    const double s = scale / 1000.0;
    const bool upper = IsUpperWing(AtEnd, State.lFlg), lower = IsLowerWing(AtEnd, State.lFlg);
    struct P {
        double x, y;
    };
    const auto U = [](double phi) { return P{std::cos(phi), std::sin(phi)}; };
    if (State.FdAngle != 0) {
        const double a = State.FdAngle / 2 * 0.017453292519943295;
        // FdWidth is measured along the line, so the slanted wing is longer by 1 / cos(a). An
        // FdAngle of 60 gives a = 30 degrees, and a width of 3 gives wings of about 3.46. FdAngle
        // must stay below 180, where the cosine reaches 0.
        const double L = State.FdWidth * s / std::cos(a);
        const P ua = U(AtEnd ? th + a : th - a), ub = U(AtEnd ? th - a : th + a);
        const P A{X - L * ua.x, Y - L * ua.y}, B{X - L * ub.x, Y - L * ub.y}, T{X, Y};
        // The points form one chain through the tip: A, T, B gives two strokes, a single wing
        // gives one, and the tip alone gives none.
        std::vector<P> pts;
        if (upper)
            pts.push_back(A);
        pts.push_back(T);
        if (lower)
            pts.push_back(B);
        if (pts.size() < 2)
            return out;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            out.push_back({pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y});
        // The back can be closed only when both wings are there.
        if (State.nPtn == apClose && pts.size() == 3)
            out.push_back({B.x, B.y, A.x, A.y});
        return out;
    }
    // Parallel strokes: each starts FdDist to one side of the tip and runs back by FdWidth. At
    // scale 1000, angle 0, distance 1 and width 3, one runs from (X, Y + 1) to (X - 3, Y + 1), the
    // other the same at Y - 1. apClose joins their back ends.
    const double d = State.FdDist * s, w = State.FdWidth * s;
    const P right{d * std::sin(th), -d * std::cos(th)};
    const P left{-right.x, -right.y};
    const P offA = AtEnd ? left : right, offB = AtEnd ? right : left;
    const P u = U(th);
    const P a0{X + offA.x, Y + offA.y}, a1{a0.x - w * u.x, a0.y - w * u.y};
    const P b0{X + offB.x, Y + offB.y}, b1{b0.x - w * u.x, b0.y - w * u.y};
    if (upper)
        out.push_back({a0.x, a0.y, a1.x, a1.y});
    if (lower)
        out.push_back({b0.x, b0.y, b1.x, b1.y});
    if (upper && lower && State.nPtn == apClose)
        out.push_back({a1.x, a1.y, b1.x, b1.y});
    return out;
}

void TAcadCanvas::PlotArrowLines(std::int32_t scale, double X, double Y, double Angle, bool AtEnd,
                                 const TBrelArrowState& State) {
    const auto segs = ArrowToLines(scale, X, Y, Angle, AtEnd, State);
    if (segs.empty())
        return;
    // Arrow strokes are drawn with line number 0, whatever the line itself uses; the old number
    // returns on leaving.
    const TScopedSetter keepLine(LineNo, 0);
    for (const auto& g : segs)
        PlotLine(g.X1, g.Y1, g.X2, g.Y2);
}

// Draws the line and then an arrow head at each end whose arrow number has an entry; other numbers
// leave the end bare.
void TAcadCanvas::PlotLineShape(std::int32_t scale, const TAcadLineShape& shape) {
    PlotLine(shape.X1, shape.Y1, shape.X2, shape.Y2);
    const auto state = [&](std::int32_t no, TBrelArrowState& out) {
        if (!ArrowInfo().ExistNo(no))
            return false;
        const TSetArrow* a = ArrowInfo().GetItems(no);
        out = a->Arrow;
        return true;
    };
    TBrelArrowState s;
    if (state(shape.StArrow, s))
        PlotArrowLines(scale, shape.X1, shape.Y1, shape.Angle + kPi, false, s);
    if (state(shape.EdArrow, s))
        PlotArrowLines(scale, shape.X2, shape.Y2, shape.Angle, true, s);
}

} // namespace kel
