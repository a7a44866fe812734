#pragma once
// Tables the SXF import fills while it reads a file and uses while it
// writes the drawing: SXF line types (codes 1 to 15 standard, 17 to 32 user
// defined) and line widths (1 to 9 standard, 11 to 16 user defined) with the
// drawing line styles made from pairs of them (TSXFLineManager, numbers 10
// to 255 handed out once each), the SXF layers (TSxfLayerList) and the
// placement records (TSFigLocateList). Also the paper size of an SXF sheet
// and the height initialisation of shapes that the expansion uses.
//
// Codes come from files: every table index is range-checked here, and the
// clamps of layer, colour and font codes (out of range: layer 0, colour 7,
// font 0) are logged to the debug output.
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/sxf/SxfFeature.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

// The drawing side of GetLineNo: which line-style numbers the drawing
// already holds, and the adding of a style from SXF pitches (the canvas).
class ISxfLineStyleTarget {
public:
    virtual ~ISxfLineStyleTarget() = default;
    virtual bool ExistLineNo(int32_t no) = 0;
    virtual void AddSXFLineStyle(int32_t nNo, const AnsiString& name, int32_t LWMode, int32_t LineWeight,
                                 int32_t PtnCnt, const double* PtnLen, int32_t nStyle) = 0;
};

struct TSxfLineTypeEntry {
    char name[257] = {};
    int32_t segment = 0;
    double pitch[10] = {};
};

class TSXFLineManager {
public:
    static constexpr int32_t kLineTypes = 32;
    static constexpr int32_t kLineWidths = 16;
    static constexpr int32_t kFirstLineNo = 10;
    static constexpr int32_t kLineNoLimit = 256;

    TSXFLineManager();

    // Empties the registered styles and restores both tables to the
    // standard entries (the next number is kept).
    void InitTables();
    // User line types 17 to 32; other codes are ignored.
    void AddLineStyle(int32_t code, const TUserdefined_Linetype_Struct& rec);
    // User widths 11 to 16 (mm); other codes are ignored.
    void AddLineWeight(int32_t code, double widthMm);
    int32_t IndexOf(int32_t lineType, int32_t lineWidth) const;
    // The drawing line-style number of the pair, registering a new style
    // when needed; 0 (the default line) when the numbers are used up or a
    // code lies outside 1..32 / 1..16.
    int32_t GetLineNo(ISxfLineStyleTarget& canvas, int32_t lineType, int32_t lineWidth);

    const TSxfLineTypeEntry& LineStyle(int32_t code) const;
    int32_t LineWeight(int32_t code) const;
    int32_t RegNo() const noexcept { return FLRegNo; }

private:
    struct TTriple {
        int32_t no, type, width;
    };
    TSxfLineTypeEntry FLineStyle[kLineTypes];
    int32_t FLineWeight[kLineWidths] = {};
    std::vector<TTriple> FLineList;
    int32_t FLRegNo = kFirstLineNo;
};

struct TSxfLayerRec {
    TLayer_Struct LayerData{};
    int32_t Number = 0;
};

class TSxfLayerList {
public:
    void Clear() { FList.clear(); }
    int32_t Add(const TLayer_Struct& rec, int32_t number);
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    const TSxfLayerRec& GetItems(int32_t index) const;
    void AssignTo(TSxfLayerList& dest) const;

private:
    std::vector<TSxfLayerRec> FList;
};

class TSFigLocateList {
public:
    void Clear() { FList.clear(); }
    int32_t Add(const TSfigloc_Struct& rec);
    int32_t Count() const noexcept { return int32_t(FList.size()); }
    const TSfigloc_Struct& GetItems(int32_t index) const;
    void AssignTo(TSFigLocateList& dest) const;

private:
    std::vector<TSfigloc_Struct> FList;
};

// The paper of an SXF sheet and its half extents along x and y (hx2, hy2:
// the same again, as the import keeps both).
void GetSxfPaperSize(const TSheet_Struct& sheet, TDiskSetPaper& paper, double& hx, double& hy, double& hx2,
                     double& hy2);

// Heights of a curve-kind shape set to height (two for a line, one for a
// circle, arc, ellipse, elliptic arc or spline, one per polyline vertex);
// false for other shapes and for shapes without HState bit 0.
bool InitShapeHeights(TSFigShape* shape, double height);

void SwapInt(int32_t& a, int32_t& b) noexcept;

// Codes from SXF files as table indices: layers 1 to 256, colours 1 to 256,
// fonts 1 to 1024; outside that, layer 0, colour 7 and font 0 (logged).
int32_t CheckedSxfLayer(int32_t code);
int32_t CheckedSxfColor(int32_t code);
int32_t CheckedSxfFont(int32_t code);

} // namespace kel
