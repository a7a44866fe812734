#pragma once
// The one conversion of entities into figures that both import routes use:
// the DXF import (its entities read into the typed field records of
// platform/dwgfile DwgRecords.h) and the DWG path (the values Dwgate gives,
// DwgImport). One call a kind writes the figures of one entity through the
// drawing canvas, after the caller set the entity's layer, line style,
// colour and, for circles and arcs, its object axes on it. Points come in
// the file's axes (x east, y north) and angles in radians counter-clockwise
// from x; the drawing's axes (first axis north) and angles are made here.
// What the two routes make differently is said by the options, each named
// after what it does.
#include "engine/drawing/BrelPoint.h"
#include "platform/dwgate/Dwgate.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kel {

class TDovCanvas;
class TMesList;

// A single-line text (TEXT, and the texts the DWG path makes of others):
// its text in the system code page, its first point, its alignment point
// (the first when none), rotation, height and width factor, the DXF codes
// of its horizontal (72) and vertical (73) alignment and of its mirroring
// (71: 2 backwards, 4 upside down).
struct TEntityText {
    AnsiString Text;
    TDwgPoint Pos, Pos2;
    double Angle = 0, Height = 0, Width = 1;
    int32_t Horizontal = 0, Vertical = 0, Generation = 0;
};

// A paragraph text (MTEXT): its text with its format codes, in the system
// code page; its insertion point, height, line spacing factor, attachment
// (1 to 9 from the top left), and its direction (used when not 0) or else
// its rotation.
struct TEntityParagraph {
    AnsiString Text;
    TDwgPoint Pos;
    double Height = 0, SpacingFactor = 1, Rotation = 0;
    double Direction[2] = {0, 0};
    int32_t Attachment = 1;
};

// A hatch's outer boundary (its first path marked external, else its
// first path) as one of the kinds the DWG path converts: Boundary is
// kDwgHatchPolyline (Points, with one bulge a point or none),
// kDwgHatchCircle (Centre, Radius) or kDwgHatchEllipse (Centre, Axis,
// Ratio); any other boundary converts nothing.
struct TEntityHatch {
    int32_t Boundary = 0;
    std::vector<TDwgPoint> Points;
    std::vector<double> Bulges;
    TDwgPoint Centre, Axis;
    double Radius = 0, Ratio = 1;
};

// An image (IMAGE): the file name the drawing stores, its insertion point
// (its lower left corner) and the vectors of its whole width (U) and
// height (V).
struct TEntityImage {
    std::u16string Stored;
    TDwgPoint Origin, U, V;
};

struct TEntityFigureOptions {
    // The points of a layer gather into one point-cloud figure, written by
    // PlotPointClouds at the end; otherwise every point is a point figure.
    bool PointClouds = false;
    // A circle, arc or ellipse whose centre lies 1e15 or more off in x or y,
    // or whose radius is that large, is left out and told.
    bool LeaveOutHugeValues = false;
    // A three-cornered 3D face shows its edges when any of its four edge
    // flags is set; otherwise only the flags of its three edges count.
    bool TriangleEdgesByAnyFlag = false;
    // An ellipse that is not round is divided into a polyline (told), its
    // range turned over when the canvas's object axes look from below;
    // otherwise it is an ellipse figure.
    bool DividedEllipses = false;
    // A closed polyline on the system layer of the surface's outer boundary
    // is written with the canvas's height calculation off.
    bool OuterBoundaryKeepsHeights = false;
    // Texts are plain texts of the canvas's font placed at their
    // alignment, mirrorings told and made, their height and place set by
    // the font adjustment when it is on; otherwise a text is set on its
    // base line at its left end, moved by its font's base spacing, and
    // one whose style is not TrueType or whose width factor is not 1 is an
    // SXF text of its measured width.
    bool PlainTextsByAlignment = false;
    // How a spline is divided: points a knot span, and the tolerance the
    // polyline is simplified with (none at 0 or below).
    int32_t SplineDivisions = 20;
    double SplineTolerance = 0;
    // A hatch, solid or patterned alike, is the filled area of its outer
    // boundary (its pattern lines are not drawn), a circle's or an
    // ellipse's whole; otherwise hatches are not converted.
    bool FilledHatches = false;
    // An image is its raster file placed by its corners, the stored name
    // looked up against the folder of DrawingFile; otherwise images are not
    // converted.
    bool PlacedImages = false;
    std::string DrawingFile;
    // A polyface mesh's faces go to MergeFace (faces of vertex numbers out
    // of range left out and told); otherwise polyface meshes are not
    // converted.
    bool MergedMeshFaces = false;
    // Called before each figure is written (a limit of figures counts them).
    std::function<void()> Counted;
    // A 3D face the caller merges into its surface (three or four corners).
    std::function<void(int32_t n, const TDwgPoint* p)> MergeFace;
};

class TEntityFigures {
public:
    TEntityFigures(TMesList& messages, TEntityFigureOptions options);
    ~TEntityFigures();
    const TEntityFigureOptions& Options() const noexcept { return FOptions; }

    // LINE: a 3D line in world coordinates.
    void Line(TDovCanvas& c, const TDwgPoint& a, const TDwgPoint& b);
    // POINT: a point figure, or a point of its layer's cloud.
    void Point(TDovCanvas& c, const TDwgPoint& p);
    // CIRCLE and ARC (from start to end counter-clockwise) in the canvas's
    // object axes; mode is the figure's (0x10000 for a flagged entity).
    void Circle(TDovCanvas& c, const TDwgPoint& centre, double radius, int32_t mode);
    void Arc(TDovCanvas& c, const TDwgPoint& centre, double radius, double start, double end, int32_t mode);
    // XLINE (both ways) and RAY (one way from its base point).
    void ConstructionLine(TDovCanvas& c, const TDwgPoint& base, const TDwgPoint& dir, bool ray);
    // 3DFACE: a polygon of its corners (merged when merge is asked), or its
    // edges not flagged invisible as lines; three corners when the third
    // and the fourth coincide.
    void Face(TDovCanvas& c, const TDwgPoint (&p)[4], int32_t invisible, bool merge);

    // ELLIPSE: centre, major axis, ratio of the minor axis and the range of
    // its parameter; an arc when round. Mode as for circles.
    void Ellipse(TDovCanvas& c, const TDwgPoint& centre, const TDwgPoint& axis, double ratio, double start,
                 double end, int32_t mode);
    // LWPOLYLINE and POLYLINE: bulges one a point (or none), arcs between the
    // points as the bulges make them, the straight runs as 3D polylines, a
    // closed one without arcs a polygon (a triangle merged when asked); in
    // the canvas's object axes. Fewer than two points give nothing.
    void Polyline(TDovCanvas& c, const std::vector<TDwgPoint>& pts, const std::vector<double>& bulges,
                  bool closed, bool mergeTriangle);

    // SPLINE by its control points, knots and weights: a polyline (told),
    // raised to the height of the first fit point, else of the first
    // control point, off the plane, a polygon when closed. A mismatch of
    // control points and knots writes nothing (told with the messages' line).
    void Spline(TDovCanvas& c, const TDwgSpline& sp, const std::vector<TDwgPoint>& fit);

    // TEXT: trueType says whether its style's font is a TrueType one, width
    // measures its extent along the writing direction (SXF texts).
    void Text(TDovCanvas& c, const TEntityText& t, bool trueType, const std::function<double()>& width);

    // MTEXT: one plain text a line of its text without format codes, the
    // lines a line pitch apart, set by the attachment, the font adjustment
    // applied when it is on. (The DWG path's backend gives paragraph texts
    // as single-line texts, laid out and measured as the DWG library does.)
    void Paragraph(TDovCanvas& c, const TEntityParagraph& p);

    // SOLID and TRACE (the DXF import does not convert them): a filled area
    // of the corners in the order 1, 2, 4, 3, a triangle when the third
    // and the fourth coincide; other than four corners give nothing.
    void Solid(TDovCanvas& c, const std::vector<TDwgPoint>& p);

    // HATCH (FilledHatches): a filled area of a polyline boundary of three
    // points or more without bulges; a filled circle of a polyline of two
    // points and two bulges (the circle its first arc lies on), of a circle
    // or an ellipse (whole, as ellipses are made); other boundaries give
    // nothing. Huge values are left out as for circles. Returns whether
    // hatches are converted.
    bool Hatch(TDovCanvas& c, const TEntityHatch& h);
    // IMAGE (PlacedImages): a raster figure of the image's file, its pixel
    // centres placed by the corners; a file not found or of no readable
    // format is told. Returns whether images are converted.
    bool Image(TDovCanvas& c, const TEntityImage& image);
    // The image file of a stored name: against the folder of DrawingFile,
    // else its file name beside the drawing; regular files only (empty:
    // none).
    std::string ImageFile(const std::u16string& stored) const;
    // A polyface mesh (MergedMeshFaces): its vertices and its faces of
    // vertex numbers from 1 (a negative number hides its edge), three
    // corners when the fourth is 0 or the first. Returns whether polyface
    // meshes are converted.
    bool PolyfaceMesh(const std::vector<TDwgPoint>& vertices, const std::vector<TOdaFace>& faces);

    // Whether a centre and a radius are to be written (LeaveOutHugeValues).
    bool ValueOk(const TDwgPoint& centre, double radius);
    // The gathered point clouds, one figure a layer in the order the layers
    // got their first point; emptied.
    void PlotPointClouds(TDovCanvas& c);

private:
    void Count() {
        if (FOptions.Counted)
            FOptions.Counted();
    }

    // A text style's font name (code-page bytes) in UTF-8: the last one
    // asked for is kept, texts mostly following each other in one style.
    const std::string& FontOfStyle(const AnsiString& ansi);

    TMesList& FMessages;
    TEntityFigureOptions FOptions;
    AnsiString FFontAnsi;
    std::string FFont;
    int FFontPage = 0;
    bool FFontKnown = false;
    std::vector<std::pair<int32_t, std::vector<TPointXColor>>> FPointCloud;
    std::map<int32_t, size_t> FPointLayer;
};

} // namespace kel
