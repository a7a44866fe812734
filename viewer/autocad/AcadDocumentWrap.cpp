#include "viewer/autocad/AcadDocumentWrap.h"

#include "core/values/AnsiValueText.h"
#include "engine/controls/GdCellGrid.h"
#include "platform/sys/Codec.h"
#include "viewer/autocad/AcLStyleConv.h"
#include "viewer/autocad/AcadCanvas.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

} // namespace

TAcadDocumentWrap::TAcadDocumentWrap(TAcadCanvas& AParentCanvas, IAcadDocument& AcDoc)
    : FParentCanvas(AParentCanvas), FAcDoc(AcDoc) {
    FAcBlock = FAcDoc.ModelSpace();
}

void TAcadDocumentWrap::SetCurBlock(TAcadId AcadBlock, double mmFact) {
    FmmFact = mmFact;
    FAcBlock = AcadBlock;
}

void TAcadDocumentWrap::SetCurBlock(const std::string& szName, double mmFact) {
    FmmFact = mmFact;
    FAcBlock = szName.empty() ? FAcDoc.ModelSpace() : GetAcBlock(szName, true);
}

TAcadId TAcadDocumentWrap::GetAcBlock(const std::string& szName, bool CreateNew) {
    try {
        return FAcDoc.BlocksItem(szName);
    } catch (const EAcadError&) {
        if (!CreateNew)
            return 0;
    }
    return FAcDoc.BlocksAdd(szName, TAcadPoint{});
}

void TAcadDocumentWrap::GetLayers(std::vector<std::string>& Layers) {
    Layers = FAcDoc.LayerNames();
}

void TAcadDocumentWrap::GetLinetypes(std::vector<std::string>& Linetypes) {
    Linetypes = FAcDoc.LinetypeNames();
}

void TAcadDocumentWrap::AddLayer(const std::string& szName, std::int32_t Color) {
    FAcDoc.LayersAdd(szName, Color);
}

std::string TAcadDocumentWrap::LoadLinetype(const TAcLStyleConv& ALStyle) {
    return ALStyle.LoadAcad(&FAcDoc);
}

bool TAcadDocumentWrap::GetTrueTypeFont(const std::string& szStyleName, std::string& ATrueTypeFont) {
    ATrueTypeFont.clear();
    try {
        const std::string face = FAcDoc.TextStyleFont(TrimBlanks(szStyleName));
        if (TrimBlanks(face).empty())
            return false;
        ATrueTypeFont = face;
        return true;
    } catch (const EKelError&) {
        return false;
    }
}

void TAcadDocumentWrap::SetEntityParam(TAcadId Ent) {
    if (Ent == 0)
        return;
    FAcDoc.Set(Ent, "Linetype", FParentCanvas.GetLineType());
    // The layer may be added to the document when first used: before the
    // properties are set, as when they are set one by one.
    const TAcadProperty props[] = {{"Layer", FParentCanvas.GetCurLayer()},
                                   {"color", FParentCanvas.GetColor()},
                                   {"Lineweight", FParentCanvas.GetLineWeight()},
                                   {"LinetypeScale", FmmFact}};
    FAcDoc.SetMany(Ent, props);
}

TAcadId TAcadDocumentWrap::AddLine(const TAcadPoint& StartPoint, const TAcadPoint& EndPoint) {
    const TAcadId e = FAcDoc.AddLine(FAcBlock, StartPoint, EndPoint);
    SetEntityParam(e);
    return e;
}

TAcadId TAcadDocumentWrap::AddLineTo(const TAcadPoint& StartPoint, const TAcadPoint& EndPoint) {
    const TAcadId e = FAcDoc.AddXline(FAcBlock, StartPoint, EndPoint);
    SetEntityParam(e);
    return e;
}

TAcadId TAcadDocumentWrap::AddPoly3D(const std::vector<double>& VerticesList, bool Closed) {
    const TAcadId e = FAcDoc.Add3DPoly(FAcBlock, VerticesList);
    FAcDoc.Set(e, "Closed", Closed);
    SetEntityParam(e);
    return e;
}

TAcadId TAcadDocumentWrap::AddLightWeightPolyline(const std::vector<double>& VerticesList, double Elevation,
                                                  bool Closed) {
    const TAcadId e = FAcDoc.AddLightWeightPolyline(FAcBlock, VerticesList);
    FAcDoc.Set(e, "Elevation", Elevation);
    FAcDoc.Set(e, "Closed", Closed);
    FAcDoc.Set(e, "LinetypeGeneration", true);
    SetEntityParam(e);
    return e;
}

TAcadId TAcadDocumentWrap::Add3DFace(const TAcadPoint& p1, const TAcadPoint& p2, const TAcadPoint& p3,
                                     const TAcadPoint& p4) {
    const TAcadId e = FAcDoc.Add3DFace(FAcBlock, p1, p2, p3, p4);
    SetEntityParam(e);
    return e;
}

TAcadId TAcadDocumentWrap::AddArc(const TAcadPoint& Center, double Radius, double StartAngle,
                                  double EndAngle) {
    if (!(Radius > 0))
        return 0;
    const TAcadId e = FAcDoc.AddArc(FAcBlock, Center, Radius, StartAngle, EndAngle);
    SetEntityParam(e);
    return e;
}

TAcadId TAcadDocumentWrap::AddCircle(const TAcadPoint& Center, double Radius) {
    if (!(Radius > 0))
        return 0;
    const TAcadId e = FAcDoc.AddCircle(FAcBlock, Center, Radius);
    SetEntityParam(e);
    return e;
}

void TAcadDocumentWrap::SetTextParam(TAcadId Text, const TAcadPoint& InsertionPoint) {
    FLastText = Text;
    const std::string style = FParentCanvas.GetCurTextStyle();
    if (!style.empty())
        FAcDoc.Set(Text, "StyleName", style);
    TAcadPoint a, b;
    FAcDoc.GetBoundingBox(Text, a, b);
    FLastTextMinPnt = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)};
    FLastTextMaxPnt = {std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)};
    FLastTextWidth = FLastTextMaxPnt.X - FLastTextMinPnt.X;
    FLastTextHeight = FLastTextMaxPnt.Y - FLastTextMinPnt.Y;
    FAcDoc.Set(Text, "Alignment", FParentCanvas.GetAcadStrBase());
    if (FParentCanvas.StrBase != 10)
        FAcDoc.Set(Text, "TextAlignmentPoint", InsertionPoint);
    FAcDoc.Set(Text, "Layer", FParentCanvas.GetCurTextLayer());
    FAcDoc.Set(Text, "color", FParentCanvas.GetTextColor());
}

TAcadId TAcadDocumentWrap::AddText(const std::string& TextString, const TAcadPoint& InsertionPoint,
                                   double Height, double Rotation) {
    if (!(Height > 0))
        return 0;
    const TAcadId e = FAcDoc.AddText(FAcBlock, TextString, InsertionPoint, Height);
    SetTextParam(e, InsertionPoint);
    FAcDoc.Set(e, "Rotation", Rotation);
    return e;
}

TAcadId TAcadDocumentWrap::AddHatch(const std::string& PatternName, const std::vector<TAcadId>& OuterLoop,
                                    double Elevation, double PatternScale, double PatternAngle) {
    const TAcadId h = FAcDoc.AddHatch(FAcBlock, 1, PatternName, true, 0);
    FAcDoc.AppendOuterLoop(h, OuterLoop);
    FAcDoc.Set(h, "Elevation", Elevation);
    FAcDoc.Set(h, "PatternScale", PatternScale);
    FAcDoc.Set(h, "PatternAngle", PatternAngle);
    FAcDoc.Evaluate(h);
    SetEntityParam(h);
    return h;
}

TAcadId TAcadDocumentWrap::AddHatch(const std::string& PatternName, TAcadId OuterLoop, double Elevation,
                                    double PatternScale, double PatternAngle) {
    return AddHatch(PatternName, std::vector<TAcadId>{OuterLoop}, Elevation, PatternScale, PatternAngle);
}

void TAcadDocumentWrap::AddArcHatch(const std::string&, TAcadId OuterArc, double, double) {
    if (OuterArc == 0 || FAcDoc.ObjectName(OuterArc) != "AcDbArc")
        return;
    const auto point = [&](const char* name) { return std::get<TAcadPoint>(FAcDoc.Get(OuterArc, name)); };
    const TAcadPoint e = point("EndPoint"), c = point("Center"), s = point("StartPoint");
    const std::vector<double> v{e.X, e.Y, c.X, c.Y, s.X, s.Y};
    const TAcadId poly = AddLightWeightPolyline(v, c.Z, false);
    if (poly == 0)
        return;
    AddHatch("SOLID", std::vector<TAcadId>{OuterArc, poly}, c.Z, 1.0, 0.0);
    FAcDoc.Delete(poly);
}

void TAcadDocumentWrap::SetDimParam(TAcadId Dim, double dHeight, const std::string& Text) {
    SetEntityParam(Dim);
    FAcDoc.Set(Dim, "ScaleFactor", FParentCanvas.DimScale());
    FAcDoc.Set(Dim, "TextColor", FParentCanvas.GetTextColor());
    const std::uint32_t f = FParentCanvas.DimInvalidFlg;
    FAcDoc.Set(Dim, "DimLine1Suppress", (f & 4) != 0);
    FAcDoc.Set(Dim, "DimLine2Suppress", (f & 8) != 0);
    FAcDoc.Set(Dim, "ExtLine1Suppress", (f & 1) != 0);
    FAcDoc.Set(Dim, "ExtLine2Suppress", (f & 2) != 0);
    const std::int32_t h = FParentCanvas.DimText_Horz;
    FAcDoc.Set(Dim, "HorizontalTextPosition", std::int32_t(h == 0 ? 1 : h == 1 ? 2 : 0));
    FAcDoc.Set(Dim, "VerticalTextPosition", std::int32_t(FParentCanvas.DimText_Vert == 0 ? 1 : 2));
    FAcDoc.Set(Dim, "TextHeight", dHeight);
    if (Text != "<>")
        FAcDoc.Set(Dim, "TextOverride", Text);
}

namespace {

// Makes the dimension in model space, then moves it into the current block.
template <class F> TAcadId DimInBlock(IAcadDocument& doc, TAcadId block, F make) {
    const TAcadId dim = make(doc.ModelSpace());
    if (block == doc.ModelSpace())
        return dim;
    const auto copies = doc.CopyObjects({dim}, block);
    doc.Delete(dim);
    return copies.empty() ? 0 : copies.front();
}

} // namespace

TAcadId TAcadDocumentWrap::AddDimAligned(const TAcadPoint& ExtLine1Point, const TAcadPoint& ExtLine2Point,
                                         const TAcadPoint& TextPosition, double dHeight,
                                         const std::string& Text) {
    return DimInBlock(FAcDoc, FAcBlock, [&](TAcadId ms) {
        const TAcadId d = FAcDoc.AddDimAligned(ms, ExtLine1Point, ExtLine2Point, TextPosition);
        SetDimParam(d, dHeight, Text);
        return d;
    });
}

TAcadId TAcadDocumentWrap::AddDimRotated(const TAcadPoint& ExtLine1Point, const TAcadPoint& ExtLine2Point,
                                         const TAcadPoint& TextPosition, double dAngle, double dHeight,
                                         const std::string& Text) {
    return DimInBlock(FAcDoc, FAcBlock, [&](TAcadId ms) {
        const TAcadId d = FAcDoc.AddDimRotated(ms, ExtLine1Point, ExtLine2Point, TextPosition, dAngle);
        SetDimParam(d, dHeight, Text);
        return d;
    });
}

TAcadId TAcadDocumentWrap::InsertBlock2(const TAcadPoint& InsertionPoint, const std::string& szName,
                                        double Angle, double XScl, double YScl, double ZScl) {
    if (GetAcBlock(szName, false) == 0)
        return 0;
    const TAcadId r = FAcDoc.InsertBlock(FAcBlock, InsertionPoint, szName, XScl, YScl, ZScl, Angle);
    SetEntityParam(r);
    return r;
}

TAcadId TAcadDocumentWrap::InsertBlock(const TAcadPoint& InsertionPoint, const std::string& szName,
                                       double Angle, double XScl, double YScl, double ZScl) {
    return InsertBlock2(InsertionPoint, szName, Angle, XScl, YScl, ZScl);
}

namespace {

// The table's closing step, run also when filling it failed; its own
// failure is ignored.
struct TTableFinish {
    IAcadDocument& doc;
    TAcadId table;
    ~TTableFinish() {
        try {
            doc.Set(table, "RegenerateTableSuppressed", false);
            doc.RecomputeTableBlock(table, true);
        } catch (...) {
        }
    }
};

void SuppressTitles(IAcadDocument& doc, TAcadId t) {
    doc.Set(t, "RegenerateTableSuppressed", true);
    doc.Set(t, "TitleSuppressed", true);
    doc.Set(t, "HeaderSuppressed", true);
}

void UnmergeAll(IAcadDocument& doc, TAcadId t, int rows, int cols) {
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            TAcadCellRange r;
            if (doc.IsMergedCell(t, i, j, r))
                doc.UnmergeCells(t, r);
        }
}

} // namespace

void TAcadDocumentWrap::AddGrid(const TGdCellGrid& Grid, const TAcadPoint& InsertionPoint, double Angle,
                                double TextH, bool ADispM, double& ww, double& hh) {
    ww = 0;
    hh = 0;
    const int rows = Grid.RowCount(), cols = Grid.ColCount();
    const TAcadId t = FAcDoc.AddTable(FAcBlock, InsertionPoint, rows, cols, 1.0, 40.0);
    SetEntityParam(t);
    TTableFinish finish{FAcDoc, t};
    SuppressTitles(FAcDoc, t);
    FAcDoc.Set(t, "VertCellMargin", 0.0);
    FAcDoc.Set(t, "HorzCellMargin", FmmFact);
    UnmergeAll(FAcDoc, t, rows, cols);
    FAcDoc.SetTextHeight(t, 1, TextH);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const TGdCell& c = Grid.GetOrgCells(j, i);
            std::string value;
            if (c.EditType != gtText) {
                value = FromAnsi(FloatToAnsiFmt(c.Value(), c.SKeta(), false, false, false));
                if (ADispM)
                    std::replace(value.begin(), value.end(), '.', 'M');
            } else {
                value = c.StrValue();
            }
            FAcDoc.SetCellValue(t, i, j, value);
            FAcDoc.SetCellGridVisibility(t, i, j, 15, false);
            std::int32_t mask = 0;
            if (c.KeisenLeft())
                mask |= 8;
            if (c.KeisenTop())
                mask |= 1;
            if (c.KeisenRight())
                mask |= 2;
            if (c.KeisenBottom())
                mask |= 4;
            if (mask)
                FAcDoc.SetCellGridVisibility(t, i, j, mask, true);
            int a = c.VAlign == gaTop ? 2 : c.VAlign == gaVCenter ? 5 : c.VAlign == gaBottom ? 8 : 0;
            if (a != 0) {
                if (c.HAlign == gaLeft)
                    a -= 1;
                else if (c.HAlign == gaRight)
                    a += 1;
                else if (c.HAlign != gaCenter && c.HAlign != gaFit)
                    a = 0;
            }
            if (a != 0)
                FAcDoc.SetCellAlignment(t, i, j, a);
        }
    for (int k = 0; k < Grid.MRects().Count(); ++k) {
        const TGdRect r = Grid.MRects().GetRects(k).Normalized();
        if (r.Empty() || !Grid.InSheet(r.Left, r.Top) || !Grid.InSheet(r.Right, r.Bottom))
            continue;
        FAcDoc.MergeCells(t, TAcadCellRange{r.Top, r.Bottom, r.Left, r.Right});
    }
    for (int j = 0; j < cols; ++j)
        FAcDoc.SetColumnWidth(t, j, Grid.GetColWidth(j));
    for (int i = 0; i < rows; ++i)
        FAcDoc.SetRowHeight(t, i, Grid.GetRowHeight(0));
    ww = std::get<double>(FAcDoc.Get(t, "Width"));
    hh = std::get<double>(FAcDoc.Get(t, "Height"));
    FAcDoc.Rotate(t, InsertionPoint, Angle);
}

void TAcadDocumentWrap::AddSFigTable(const std::vector<TAcadSfigRow>& SFigAry,
                                     const TAcadPoint& InsertionPoint, double, double) {
    const int n = static_cast<int>(SFigAry.size());
    const TAcadId t = FAcDoc.AddTable(FAcBlock, InsertionPoint, n, 6, 1.0, 70.0);
    TTableFinish finish{FAcDoc, t};
    SuppressTitles(FAcDoc, t);
    const double h = FAcDoc.GetTextHeight(t, 1);
    UnmergeAll(FAcDoc, t, n, 6);
    for (int k = 0; k < n; ++k) {
        const TAcadSfigRow& r = SFigAry[size_t(k)];
        if (k >= 2) {
            FAcDoc.SetCellAlignment(t, k, 0, 7);
            for (int j = 1; j <= 3; ++j)
                FAcDoc.SetCellAlignment(t, k, j, 9);
            FAcDoc.SetCellValue(t, k, 0, r.Name);
            FAcDoc.SetCellValue(t, k, 1, r.Sta);
            FAcDoc.SetCellValue(t, k, 2, r.X);
            FAcDoc.SetCellValue(t, k, 3, r.Y);
            if (k != n - 1) {
                FAcDoc.SetCellAlignment(t, k, 4, 7);
                FAcDoc.SetCellAlignment(t, k, 5, 9);
                FAcDoc.SetCellTextHeight(t, k, 4, h);
                FAcDoc.SetCellTextHeight(t, k, 5, h);
                FAcDoc.SetCellValue(t, k, 4, r.Para);
                FAcDoc.SetCellValue(t, k, 5, r.Len);
            }
        } else if (!r.Title.empty()) {
            FAcDoc.MergeCells(t, TAcadCellRange{k, k, 0, 5});
            FAcDoc.SetCellAlignment(t, k, 0, 7);
            FAcDoc.SetCellValue(t, k, 0, r.Title);
        } else {
            for (int j = 0; j < 6; ++j)
                FAcDoc.SetCellAlignment(t, k, j, 5);
            const std::string* v[6] = {&r.Name, &r.Sta, &r.X, &r.Y, &r.Para, &r.Len};
            for (int j = 0; j < 6; ++j)
                FAcDoc.SetCellValue(t, k, j, *v[j]);
        }
    }
}

} // namespace kel
