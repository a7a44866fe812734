#pragma once
// One CAD document and the block that receives new entities (model space
// at first). Every entity takes its layer, colour, line type, line weight
// and line-type scale from the parent canvas (texts their style, alignment,
// layer and colour); dimensions are made in model space and copied into the
// current block; tables are filled cell by cell.
#include "viewer/autocad/AcadDocument.h"

#include <string>
#include <vector>

namespace kel {

class TAcadCanvas;
class TAcLStyleConv;
class TGdCellGrid;

struct TAcadSfigRow {
    std::string Title, Name, Sta, X, Y, Para, Len;
};

class TAcadDocumentWrap {
public:
    TAcadDocumentWrap(TAcadCanvas& AParentCanvas, IAcadDocument& AcDoc);

    IAcadDocument& Document() { return FAcDoc; }
    double mmFact() const { return FmmFact; }
    TAcadId PlotAcBlock() const { return FAcBlock; }
    double LastTextWidth() const { return FLastTextWidth; }
    double LastTextHeight() const { return FLastTextHeight; }
    const TAcadPoint* LastTextMinPnt() const { return &FLastTextMinPnt; }
    const TAcadPoint* LastTextMaxPnt() const { return &FLastTextMaxPnt; }
    TAcadId LastText() const { return FLastText; }

    void SetCurBlock(TAcadId AcadBlock, double mmFact);
    // Empty name: model space; an unknown name creates the block at the origin.
    void SetCurBlock(const std::string& szName, double mmFact);
    TAcadId CurAcadBlockObjectID() const { return FAcBlock; }
    // 0 when there is no such block and CreateNew is false.
    TAcadId GetAcBlock(const std::string& szName, bool CreateNew);
    void GetLayers(std::vector<std::string>& Layers);
    void GetLinetypes(std::vector<std::string>& Linetypes);
    void AddLayer(const std::string& szName, std::int32_t Color);
    std::string LoadLinetype(const TAcLStyleConv& ALStyle);
    bool GetTrueTypeFont(const std::string& szStyleName, std::string& ATrueTypeFont);

    // Each returns the new entity, 0 when nothing was made.
    TAcadId AddLine(const TAcadPoint& StartPoint, const TAcadPoint& EndPoint);
    TAcadId AddLineTo(const TAcadPoint& StartPoint, const TAcadPoint& EndPoint);
    TAcadId AddPoly3D(const std::vector<double>& VerticesList, bool Closed);
    TAcadId AddLightWeightPolyline(const std::vector<double>& VerticesList, double Elevation, bool Closed);
    TAcadId Add3DFace(const TAcadPoint& p1, const TAcadPoint& p2, const TAcadPoint& p3, const TAcadPoint& p4);
    TAcadId AddArc(const TAcadPoint& Center, double Radius, double StartAngle, double EndAngle);
    TAcadId AddCircle(const TAcadPoint& Center, double Radius);
    TAcadId AddText(const std::string& TextString, const TAcadPoint& InsertionPoint, double Height,
                    double Rotation);
    TAcadId AddHatch(const std::string& PatternName, const std::vector<TAcadId>& OuterLoop, double Elevation,
                     double PatternScale, double PatternAngle);
    TAcadId AddHatch(const std::string& PatternName, TAcadId OuterLoop, double Elevation, double PatternScale,
                     double PatternAngle);
    void AddArcHatch(const std::string& PatternName, TAcadId OuterArc, double PatternScale,
                     double PatternAngle);
    TAcadId AddDimAligned(const TAcadPoint& ExtLine1Point, const TAcadPoint& ExtLine2Point,
                          const TAcadPoint& TextPosition, double dHeight, const std::string& Text);
    TAcadId AddDimRotated(const TAcadPoint& ExtLine1Point, const TAcadPoint& ExtLine2Point,
                          const TAcadPoint& TextPosition, double dAngle, double dHeight,
                          const std::string& Text);
    TAcadId InsertBlock2(const TAcadPoint& InsertionPoint, const std::string& szName, double Angle,
                         double XScl, double YScl, double ZScl);
    TAcadId InsertBlock(const TAcadPoint& InsertionPoint, const std::string& szName, double Angle,
                        double XScl, double YScl, double ZScl);
    // A grid sheet as a table; ww and hh its width and height.
    void AddGrid(const TGdCellGrid& Grid, const TAcadPoint& InsertionPoint, double Angle, double TextH,
                 bool ADispM, double& ww, double& hh);
    void AddGrid(const TGdCellGrid& Grid, const TAcadPoint& InsertionPoint, double Angle, double TextH,
                 double& ww, double& hh) {
        AddGrid(Grid, InsertionPoint, Angle, TextH, false, ww, hh);
    }
    void AddSFigTable(const std::vector<TAcadSfigRow>& SFigAry, const TAcadPoint& InsertionPoint,
                      double RowHeight, double ColWidth);
    void SetEntityParam(TAcadId Ent);
    void ClearCnt() {}
    void DispCnt() {}

private:
    void SetTextParam(TAcadId Text, const TAcadPoint& InsertionPoint);
    void SetDimParam(TAcadId Dim, double dHeight, const std::string& Text);

    TAcadCanvas& FParentCanvas;
    IAcadDocument& FAcDoc;
    TAcadId FAcBlock = 0;
    double FmmFact = 0;
    double FLastTextHeight = 0, FLastTextWidth = 0;
    TAcadPoint FLastTextMinPnt, FLastTextMaxPnt;
    TAcadId FLastText = 0;
};

} // namespace kel
