// Sorting a drawing into the model viewer's draw lists and building the
// vertex batches of its display lists.
#include "viewer/modelview/DisplayData.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/glview/RstDrape.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterFigure.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/Codec.h"
#include "platform/sys/ThreadPool.h"
#include "plot/PlotanDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kel {

namespace {

// An unfilled figure counts as unlit even when its lighting flag is set, so FileLine puts its
// outline into an Off list. Surface triangles follow another rule in Figure: there an unfilled one
// goes to OnTin.
bool IsLit(const THeader& h) {
    return h.GetFillAttr() != mfNotFillAttr && h.GetLighting();
}

// The low two bits of nAllowZ hold the height state. A height that was not entered is accepted
// only for a road model; a state other than these two is invalid in both modes.
bool HeightsValid(const THeader& h, bool RoadModel) {
    const unsigned kind = h.nAllowZ & 3u;
    return kind == kAllowZEntered || (kind == kAllowZNotEntered && RoadModel);
}

// A layer number out of range or a missing layer entry gives colour 0, so callers need no check of
// their own.
int32_t LayerColor(const TPlotCtl& Plot, int32_t Layer) {
    if (Layer >= 0 && Layer < kLayerCount && Plot.lpLayer[Layer])
        return Plot.lpLayer[Layer]->nColor;
    return 0;
}

// Colour number 256 stands for the colour of the figure's layer; other numbers are taken as they
// are.
int32_t ColorNoOf(const TPlotCtl& Plot, const THeader& h) {
    return h.nColor == 256 ? LayerColor(Plot, h.nLayer) : h.nColor;
}

// A triangle of three corners: three points, or four whose last repeats
// the first (as the surface commands close each triangle they write).
bool IsTriangle(const TPolyLine& p) {
    // The closing point is compared exactly, without a tolerance: a fourth point that differs by
    // the last bit makes the figure a quadrilateral, and Figure then leaves it out of the surface
    // lists.
    if (!p.lpPoint)
        return false;
    if (p.nN == 3)
        return true;
    const TPointX& a = p.lpPoint[0];
    const TPointX& d = p.lpPoint[3];
    return p.nN == 4 && a.dX == d.dX && a.dY == d.dY && a.dZ == d.dZ;
}

// Files the shown figures into the lists of L and widens the height range and the plan extent on
// the way. Range and Extent only widen, so MakeDrawLists must seed the limits before the first
// figure.
struct TSorter {
    const TPlotCtl& Plot;
    const TVMSortParams& P;
    TVMDrawLists& L;

    // Swaps the axes: the drawing's Y becomes the model's X. With the origin (90, 200, 0) the
    // point (100, 250, 12) becomes (50, 10, 12). The swap mirrors the plan and so reverses the
    // winding of a face, which is why TriangleOf and ModelTriangle test it afterwards.
    TPointX Model(const TPointX& s) const {
        return {s.dY - P.Origin.dY, s.dX - P.Origin.dX, s.dZ - P.Origin.dZ};
    }
    // Takes heights of the drawing, not of the model: the origin's height must not be subtracted.
    // The batch builder adds it back to model heights before it asks for a colour in this range.
    void Range(double z) {
        L.Range.Low = std::min(L.Range.Low, z);
        L.Range.High = std::max(L.Range.High, z);
    }
    // Takes model coordinates, unlike Range. ShapeRect holds the smallest X and Y, then the
    // largest X and Y.
    void Extent(const TPointX& m) {
        L.ShapeRect[0] = std::min(L.ShapeRect[0], m.dX);
        L.ShapeRect[1] = std::min(L.ShapeRect[1], m.dY);
        L.ShapeRect[2] = std::max(L.ShapeRect[2], m.dX);
        L.ShapeRect[3] = std::max(L.ShapeRect[3], m.dY);
    }
    // Points of a figure into a polyline: model coordinates, the range and
    // the extent widened. Repeated consecutive points are dropped.
    TVMPolyline Take(const THeader& h, const TPointX* pts, int n, bool closed, bool valid, int32_t tag) {
        TVMPolyline pl;
        pl.Tag = tag;
        // A closed figure takes one more step, whose index n wraps to point 0: four points are
        // read as 0, 1, 2, 3, 0. If the figure already ends on its first point, the test below
        // drops the extra one.
        for (int i = 0; i < n + (closed && n > 0 ? 1 : 0); ++i) {
            const TPointX m = Model(pts[i < n ? i : 0]);
            // Compared with the point kept last, not the one read last, so small steps add up: of
            // three points 3e-9 apart in a row the second goes and the third, 6e-9 from the first,
            // stays. All three axes must agree, so a vertical step is kept.
            if (!pl.Pts.empty() && std::fabs(pl.Pts.back().dX - m.dX) < 5e-9 &&
                std::fabs(pl.Pts.back().dY - m.dY) < 5e-9 && std::fabs(pl.Pts.back().dZ - m.dZ) < 5e-9)
                continue;
            pl.Pts.push_back(m);
            Extent(m);
            // Without a valid height a figure still widens the extent but not the range, so its
            // placeholder height cannot stretch the height colours.
            if (valid)
                Range(pts[i < n ? i : 0].dZ);
        }
        (void)h;
        return pl;
    }
    // Moves the polyline into a single list, chosen by solid, valid height and lighting; the lists
    // ending in NZ take the figures without a valid height. An empty polyline is dropped.
    void FileLine(const THeader& h, TVMPolyline&& pl, bool valid, bool solid, bool hataList) {
        if (pl.Pts.empty())
            return;
        // Hatches are told apart only by solid or line; their height state and lighting are lost
        // here. Curves and shape figures pass hataList as false and go to the ordinary lists even
        // on this layer.
        if (hataList && h.nLayer == LU_HATA) {
            (solid ? L.HataTin : L.HataLine).push_back(std::move(pl));
            return;
        }
        const bool lit = IsLit(h);
        std::vector<TVMPolyline>* list;
        if (solid)
            list = valid ? (lit ? &L.OnSolid : &L.OffSolid) : (lit ? &L.OnSolidNZ : &L.OffSolidNZ);
        else
            list = valid ? (lit ? &L.OnLine : &L.OffLine) : (lit ? &L.OnLineNZ : &L.OffLineNZ);
        list->push_back(std::move(pl));
    }
    // An arc, circle or ellipse: its outline at the figure's height (a
    // division made here runs the other way round); a filled one whose size
    // kind is odd or whose start angle is positive is closed through its
    // centre.
    void Curve(const THeader& h, const TPolyLine& outline, bool divided, double cx, double cy, double cz,
               int32_t kind, double start, bool valid, int32_t word) {
        const bool solid = h.GetFillAttr() == mfOnFill;
        // For example, a filled figure of kind 0 starting at 0.5 begins and ends at its centre and
        // becomes a sector, while one of kind 4 starting at 0 is the bare outline.
        const bool centre = solid && (kind == 1 || kind == 3 || kind == 5 || start > 0);
        std::vector<TPointX> pts;
        pts.reserve(size_t(outline.nN) + 2);
        if (centre)
            pts.push_back({cx, cy, cz});
        for (int i = 0; i < outline.nN; ++i) {
            // A division made here is read from its end: with five points, step 0 takes point 4.
            // An outline stored with the figure is read forwards.
            const TPointX& q = outline.lpPoint[divided ? outline.nN - 1 - i : i];
            // The outline's own heights are ignored: every point gets cz, so the figure is level.
            pts.push_back({q.dX, q.dY, cz});
        }
        if (centre)
            pts.push_back({cx, cy, cz});
        if (valid)
            Range(cz);
        // Passed as open: with the centre at both ends the point list is closed already.
        FileLine(h, Take(h, pts.data(), int(pts.size()), false, valid, word), valid, solid, false);
    }
    void AddPoint(const TPointX& s, int32_t color, bool valid) {
        const TPointX m = Model(s);
        // Positions and colours lie in two lists that must grow in step: the batch builder reads
        // the colour of point i at the same index. Hence a repeated point must return before
        // either list is touched.
        auto& pts = valid ? L.Points : L.PointsNZ;
        auto& col = valid ? L.PointColor : L.PointNZColor;
        if (!pts.empty() && std::fabs(pts.back().dX - m.dX) < 5e-9 &&
            std::fabs(pts.back().dY - m.dY) < 5e-9 && std::fabs(pts.back().dZ - m.dZ) < 5e-9)
            return; // equal to the last one
        pts.push_back(m);
        col.push_back(color);
        Extent(m);
        if (valid)
            Range(s.dZ);
    }

    // The layer decides before the type. Contour and translucent layers are finished before the
    // switch; on the surface layer only polygons that are unfilled or filled with mfOnFill are,
    // and its other figures go on to the switch. The header is not const because a point cloud
    // lends its colour field for a moment.
    void Figure(THeader& h) {
        const bool valid = HeightsValid(h, P.RoadModel);
        const int32_t word = FigureColorWord(Plot, h, P);
        const uint32_t type = h.nType;
        const int layer = h.nLayer;
        // Null for other types, so the tests of poly below are tests of the type as well.
        auto* poly =
            (type == BREL_POLYLINE || type == BREL_POLYGON) ? static_cast<TPolyLine*>(h.lpData) : nullptr;

        if (layer == LU_TIN && type == BREL_POLYGON &&
            (h.GetFillAttr() == mfNotFillAttr || h.GetFillAttr() == mfOnFill)) {
            // With MeshExtents the triangles are left out altogether, and MakeDrawLists takes the
            // range and extent from the mesh vertices instead.
            if (P.MeshExtents || !poly || !IsTriangle(*poly))
                return;
            // Three corners are enough, since a fourth point repeats the first. The range is
            // widened whatever the height state says. The lists keep pointers to the headers, so
            // the figures must outlive them.
            for (int i = 0; i < 3; ++i) {
                Range(poly->lpPoint[i].dZ);
                Extent(Model(poly->lpPoint[i]));
            }
            (h.GetFillAttr() == mfNotFillAttr || h.GetLighting() ? L.OnTin : L.OffTin).push_back(&h);
            return;
        }
        if (layer == LU_HICN || layer == LU_LWCN) {
            if (!poly || poly->nN < 1)
                return;
            // A polygon is closed here, a polyline stays open. Contours have no separate list for
            // invalid heights; validity only decides whether they widen the range.
            TVMPolyline pl = Take(h, poly->lpPoint, poly->nN, type == BREL_POLYGON, valid, word);
            (IsLit(h) ? L.OnContour : L.OffContour).push_back(std::move(pl));
            return;
        }
        if (layer == LU_TIN_TRANS) {
            // The tag is the plain colour number here, not the colour word: the builder's
            // Translucent turns it into a colour with ColorNoToGlRGB.
            const int32_t tag = ColorNoOf(Plot, h);
            TVMPolyline pl;
            if (type == BREL_LINE) {
                const auto* ln = static_cast<TLine*>(h.lpData);
                const TPointX two[2] = {{ln->dX1, ln->dY1, ln->dZ1}, {ln->dX2, ln->dY2, ln->dZ2}};
                pl = Take(h, two, 2, false, valid, tag);
            } else if (poly && poly->nN > 1) {
                pl = Take(h, poly->lpPoint, poly->nN, poly->nN > 2, valid, tag);
            } else {
                return;
            }
            // Counted after repeated points are gone and the closing point is added. Three points
            // or more are an outline that can bear a face, two are filed as an ordinary line, and
            // a single point is dropped.
            if (pl.Pts.size() >= 3)
                L.Translucent.push_back(std::move(pl));
            else if (pl.Pts.size() == 2)
                FileLine(h, std::move(pl), valid, false, false);
            return;
        }
        switch (type) {
        case BREL_POINT:
        case BREL_POINTZ:
            if (h.lpData)
                AddPoint(*static_cast<TPointX*>(h.lpData), word, valid);
            return;
        case BREL_POINTCLOUD:
            if (const TBrelPointCloud* pc = h.PointCloud()) {
                // FigureColorWord reads the colour from the header, so each point's colour is lent
                // to it and the figure's own put back after the loop. Using the same header keeps
                // the selection test, which goes by its address, valid for the whole cloud.
                const int32_t keep = h.nColor;
                for (int32_t i = 0; i < pc->nN; ++i) {
                    const TPointXColor& q = pc->lpPoint[i];
                    if (!q.bPlot)
                        continue;
                    h.nColor = q.nColor;
                    const unsigned kind = q.nAllowZ & 3u;
                    // The rule of HeightsValid, applied to the point's own state: one cloud can
                    // feed both Points and PointsNZ.
                    const bool v = kind == kAllowZEntered || (kind == kAllowZNotEntered && P.RoadModel);
                    AddPoint(q.Pnt, FigureColorWord(Plot, h, P), v);
                }
                h.nColor = keep;
            }
            return;
        case BREL_LINE: {
            const auto* ln = static_cast<TLine*>(h.lpData);
            // A line without length is dropped; a vertical one differs in height and stays.
            if (!ln || (ln->dX1 == ln->dX2 && ln->dY1 == ln->dY2 && ln->dZ1 == ln->dZ2))
                return;
            const TPointX two[2] = {{ln->dX1, ln->dY1, ln->dZ1}, {ln->dX2, ln->dY2, ln->dZ2}};
            FileLine(h, Take(h, two, 2, false, valid, word), valid, false, true);
            return;
        }
        case BREL_CIRCLE: {
            const auto* c = static_cast<TCircle*>(h.lpData);
            if (!c)
                return;
            // Works on a copy, so that the radius and the division do not reach the drawing. The
            // copy's outline is emptied first: otherwise it would share the drawing's points, and
            // FreePolyLine below would release them.
            TCircle copy = *c;
            copy.PlotPoly = TPolyLine();
            copy.dR = CircleRadius(*c, P.Scale);
            const int32_t kind = c->nMode & 0xFFFF;
            // An outline stored with the figure is preferred and read in its own order; the
            // division is the fallback and is passed as divided, which reverses it.
            if (c->PlotPoly.nN > 0 && c->PlotPoly.lpPoint) {
                Curve(h, c->PlotPoly, false, c->dX, c->dY, c->dZ, kind, c->dS1, valid, word);
            } else if (DivideCircleToPlotPoly(&copy)) {
                Curve(h, copy.PlotPoly, true, c->dX, c->dY, c->dZ, kind, c->dS1, valid, word);
                FreePolyLine(copy.PlotPoly);
            }
            return;
        }
        case BREL_ELLIPSE: {
            const auto* e = static_cast<TEllipse*>(h.lpData);
            if (!e)
                return;
            const int32_t kind = e->nMode & 0xFFFF;
            if (e->PlotPoly.nN > 0 && e->PlotPoly.lpPoint) {
                Curve(h, e->PlotPoly, false, e->dX, e->dY, e->dZ, kind, e->dS1, valid, word);
            } else {
                TEllipse copy = *e;
                // Emptied for the same reason as for the circle: what FreePolyLine releases must
                // have been made here.
                copy.PlotPoly = TPolyLine();
                DivideEllipseToPlotPoly(copy, DivArcMode());
                Curve(h, copy.PlotPoly, true, e->dX, e->dY, e->dZ, kind, e->dS1, valid, word);
                FreePolyLine(copy.PlotPoly);
            }
            return;
        }
        case BREL_TEXT:
        case BREL_SXFTEXT:
            // Only the header is noted. TextLabels reads position and height later, so text widens
            // neither the range nor the extent.
            L.Text.push_back(&h);
            return;
        case BREL_POLYLINE:
            if (poly && poly->nN >= 1)
                FileLine(h, Take(h, poly->lpPoint, poly->nN, false, valid, word), valid, false, true);
            return;
        case BREL_POLYGON: {
            if (!poly || poly->nN < 1)
                return;
            // What is refused here must be exactly what MakeRoadFaceList collects: unfilled
            // polygons off the system layers. If the two tests drift apart, a polygon is drawn
            // twice or not at all.
            const bool keep = !P.RoadModel || IsSystemLayer(layer) || h.GetFillAttr() != mfNotFillAttr;
            if (!keep)
                return; // left to the road-model faces
            FileLine(h, Take(h, poly->lpPoint, poly->nN, true, valid, word), valid,
                     h.GetFillAttr() == mfOnFill, true);
            return;
        }
        case BREL_DIBDATA:
            if (h.lpData)
                L.Dib.push_back(&h);
            return;
        default:
            // Shape figures: their outline points as a line.
            if (type == BREL_ORVLINE2R) {
                const auto* o = static_cast<TOrvLine2R*>(h.lpData);
                // Curve kinds outside 1 to 14 and figures without a stored outline are left out.
                if (o && o->nCurve >= 1 && o->nCurve <= 14 && o->PlotPoly.nN > 0 && o->PlotPoly.lpPoint)
                    FileLine(h, Take(h, o->PlotPoly.lpPoint, o->PlotPoly.nN, false, valid, word), valid,
                             false, false);
            }
            return;
        }
    }
};

// Visits the figures in drawing order, block by block. Visibility is tested just before f runs, so
// f may rewrite the header, as TVMFHeaderBackup does. The link to the next figure is read after f
// returns, so f must not unlink or free the figure.
template <class F> void ForShownFigures(TPlotCtl& Plot, F&& f) {
    for (TBlock* b = Plot.lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (brelHeaderVisible(&Plot, h))
                f(*h);
}

} // namespace

void TVMDrawLists::Clear() {
    *this = TVMDrawLists();
}

// The origin's height is 0, so model heights equal drawing heights as long as this origin is used.
// Without a first view the drawing's own zero serves.
TPointX DrawingOrigin(const TPlotCtl& Plot) {
    const TSetViewAngle* v = Plot.lpViewAngle[0];
    return v ? TPointX{v->dX, v->dY, 0} : TPointX{0, 0, 0};
}

// At least 1: a missing or non-positive scale would otherwise shrink the circles sized on paper or
// screen to nothing or turn their radius negative.
int32_t DrawingScale(const TPlotCtl& Plot) {
    const TSetViewAngle* v = Plot.lpViewAngle[0];
    return v && v->nScale > 0 ? v->nScale : 1;
}

// Turns the radius into drawing units by the low half of nMode. Kinds 2 and 3 hold paper
// millimetres: 5 at scale 500 gives 5 * 500 * 0.001 = 2.5. Kinds 4 and 5 hold pixels: 10 of them
// at 0.25 mm each give 1.25 at that scale.
double CircleRadius(const TCircle& C, int32_t Scale) {
    switch (C.nMode & 0xFFFF) {
    case 2:
    case 3:
        return C.dR * Scale * 0.001;
    case 4:
    case 5:
        return C.dR * ScreenMMPerPixel() * Scale * 0.001;
    default:
        return C.dR;
    }
}

// True when the whole text, apart from blanks around it, is one finite number. V is written only
// then, so callers keep their value on failure.
bool TextAsNumber(const char* S, size_t MaxLen, double& V) {
    if (!S)
        return false;
    // The length is bounded because a fixed character array may be full and lack its terminator.
    std::string t(S, strnlen(S, MaxLen));
    const auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return false;
    // For two blanks, 12.5 and a line end, b is 2 and the last character kept is at 5, so 5 - 2 +
    // 1 = 4 characters remain.
    t = t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
    // Digits, sign, point and exponent only: no locale, no hex or inf.
    if (t.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    // The end must be reached, which refuses texts that pass the character test but are no single
    // number, such as 1-2 or 12e. A number too large, such as 1e999, comes back infinite and is
    // refused too.
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    V = v;
    return true;
}

// Makes the labels in model coordinates. Texts without data and headers of other types are
// skipped, so the result can be shorter than Texts and its indices need not match.
std::vector<TVMTextLabel> TextLabels(const std::vector<THeader*>& Texts, const TPointX& Origin,
                                     bool ZeroDraw) {
    std::vector<TVMTextLabel> out;
    for (const THeader* h : Texts) {
        if (!h->lpData)
            continue;
        double x = 0, y = 0, z = 0;
        const char* str = nullptr;
        size_t len = 0;
        bool sxf = false;
        if (h->nType == BREL_TEXT) {
            const auto* t = static_cast<const TText*>(h->lpData);
            x = t->dX;
            y = t->dY;
            z = t->dZ;
            str = t->lpStr;
            len = t->lpStr ? std::strlen(t->lpStr) : 0;
            // A text at height 0 is lifted to the number it shows: 12.50 written at height 0 is
            // placed at 12.5. A text that is no number stays at 0.
            if (z == 0 && !TextAsNumber(str, len, z))
                z = 0;
        } else if (h->nType == BREL_SXFTEXT) {
            const auto* t = static_cast<const TText_Struct*>(h->lpData);
            x = t->text_x;
            y = t->text_y;
            str = t->str;
            // The array's full size, not the text's length; the terminator is looked for where the
            // text is read.
            len = sizeof t->str;
            sxf = true;
            if (!TextAsNumber(str, len, z))
                z = 0;
        } else {
            continue;
        }
        // Tested on the drawing's height, before the origin is subtracted. ZeroDraw hides what has
        // no height, so these labels are left out when it is on.
        if (std::fabs(z) < 1e-8) {
            if (ZeroDraw)
                continue;
            if (sxf)
                z = 0;
        }
        TVMTextLabel l;
        // The same swap of axes as in TSorter::Model.
        l.X = y - Origin.dY;
        l.Y = x - Origin.dX;
        l.Z = z - Origin.dZ;
        // Cut at the first terminator, since len may be the size of the whole array; a missing
        // string gives an empty label.
        l.Text = str ? FromAnsi(std::string_view(str, strnlen(str, len))) : std::string();
        out.push_back(std::move(l));
    }
    return out;
}

// Packs a figure's colour into one number: red in the lowest byte, then green and blue, and the
// line style in the highest. Pure red with style 3 gives 0x030000FF. A highest byte of 0 marks a
// selected figure.
int32_t FigureColorWord(const TPlotCtl& Plot, const THeader& H, const TVMSortParams& P) {
    const int32_t no = ColorNoOf(Plot, H);
    uint32_t rgb = 0;
    // Numbers 7 and 9 keep the colour part 0. They are not fixed here; RoadFaces, for one, settles
    // them only when the batches are built, in polygon mode from the background.
    if (no != 7 && no != 9) {
        const TGlRGB c = ColorNoToGlRGB(no, false);
        rgb = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
    }
    const bool selected = P.Selection && P.Selection->count(&H);
    if (selected)
        return int32_t(rgb);
    // Without a style function the low byte of the colour number serves. Number 0 would give style
    // 0 and make the figure look selected, so it is raised to 255.
    int32_t style = P.LineStyleColorNo ? P.LineStyleColorNo(H, no) : (no & 0xFF);
    if (style <= 0 || style > 255)
        style = 255; // the high byte must stay non-zero for a figure that is not selected
    return int32_t(rgb | uint32_t(style) << 24);
}

// Rebuilds the lists from nothing: Clear empties PtHeadTin too, so MakeRoadFaceList has to run
// after this.
void MakeDrawLists(TPlotCtl& Plot, const TVMSortParams& P, TVMDrawLists& L) {
    L.Clear();
    // The limits start inverted, so the first value sets both ends.
    L.Range.Low = 1e10;
    L.Range.High = -1e10;
    L.ShapeRect[0] = L.ShapeRect[1] = 1e10;
    L.ShapeRect[2] = L.ShapeRect[3] = -1e10;
    TSorter s{Plot, P, L};
    ForShownFigures(Plot, [&](THeader& h) { s.Figure(h); });
    // Stands in for the surface triangles that Figure skipped. Every mesh and soil layer counts,
    // shown or not.
    if (P.MeshExtents) {
        auto list = [&](const TDwaDelaunayList& ml) {
            for (int i = 0; i < ml.Count(); ++i) {
                TDwaDelaunay& m = ml.GetItems(i);
                for (int k = 0; k < m.VertexCount(); ++k) {
                    const auto* v = m.GetVertex(k);
                    s.Extent(s.Model({v->x, v->y, v->z}));
                    s.Range(v->z);
                }
            }
        };
        if (P.Meshes)
            list(*P.Meshes);
        if (P.Soils)
            for (int i = 0; i < P.Soils->Count(); ++i)
                list(P.Soils->GetItems(i));
    }
    // No height was found: the inverted seeds become the range 0 to 0. ShapeRect has no such step
    // and stays inverted, from 1e10 to -1e10, when no point was met.
    if (L.Range.Low > L.Range.High)
        L.Range.Low = L.Range.High = 0;
    L.Range.SetRecip();
}

// Replaces only its own list. It takes the polygons that Figure refuses for a road model.
void MakeRoadFaceList(TPlotCtl& Plot, TVMDrawLists& L) {
    L.PtHeadTin.clear();
    ForShownFigures(Plot, [&](THeader& h) {
        if (h.nType == BREL_POLYGON && !IsSystemLayer(h.nLayer) && h.GetFillAttr() == mfNotFillAttr)
            L.PtHeadTin.push_back(&h);
    });
}

// Rewrites the headers of the shown figures for as long as the object lives; the destructor puts
// them back. The figures must not be freed in between, because FList points at them.
TVMFHeaderBackup::TVMFHeaderBackup(TPlotCtl& Plot) {
    ForShownFigures(Plot, [&](THeader& h) {
        if (h.nLayer == LU_HATA || (h.nLayer >= LU_TIN_TRANS && h.nLayer <= LU_YOUCHI))
            return;
        // Noted before anything is changed. A Count of -1 means that the point count was left
        // alone.
        TItem it{&h, h.nType, h.nLayer, h.nColor, h.nAttr, -1};
        TColorRef color = 0;
        int32_t pen = 0;
        // Resolved while the header still names its own layer, colour and attribute; the lines
        // below overwrite all three.
        ResolveHeaderColor(&Plot, &h, h.nColor, h.nAttr, color, pen);
        h.nLayer = LU_YOUCHI;
        h.nColor = int32_t(0x3000000 + (color & 0xFFFFFF));
        h.nAttr = int16_t(pen);
        if (h.nType == BREL_POLYGON && h.GetFillAttr() == mfNotFillAttr && h.lpData) {
            auto* pl = static_cast<TPolyLine*>(h.lpData);
            // An unfilled polygon becomes an open polyline with one more point, so that its last
            // edge is still drawn: four corners are counted as five points.
            it.Count = pl->nN;
            h.nType = BREL_POLYLINE;
            ++pl->nN; // the closing point the polygon keeps in memory
        }
        FList.push_back(it);
    });
}

TVMFHeaderBackup::~TVMFHeaderBackup() {
    for (const TItem& it : FList) {
        it.Head->nType = it.nType;
        it.Head->nLayer = it.Layer;
        it.Head->nColor = it.Color;
        it.Head->nAttr = it.Attr;
        // Only polygons turned into polylines carry a count; for other figures lpData may be of
        // another type and must not be touched.
        if (it.Count >= 0)
            static_cast<TPolyLine*>(it.Head->lpData)->nN = it.Count;
    }
}

// ---- batches

int TVMBatch::RunCount(TVMPrim p) const {
    // Counts runs after merging: a thousand triangles added one by one in the same style count as
    // one.
    return int(std::count_if(Runs.begin(), Runs.end(), [p](const TVMRun& r) { return r.Prim == p; }));
}

// Appends vertices to the batch and describes them by a run. Xyz takes three floats and Rgb one
// entry per vertex, so the two must grow together.
void TVMBatch::Add(TVMPrim Prim, const std::vector<TPointX>& Pts, const std::vector<TGlRGB>& Colors,
                   double ZMid, bool Lighting, uint8_t Alpha, float PointSize, bool Colored) {
    if (Pts.empty())
        return;
    TVMRun r;
    r.Prim = Prim;
    // Read before the loop appends, so it is the number of the run's first vertex.
    r.First = VertexCount();
    r.Count = int(Pts.size());
    r.Lighting = Lighting;
    r.Alpha = Alpha;
    r.PointSize = PointSize;
    r.Colored = Colored;
    for (size_t i = 0; i < Pts.size(); ++i) {
        Xyz.push_back(float(Pts[i].dX));
        Xyz.push_back(float(Pts[i].dY));
        // Subtracted in double, before narrowing to float, so that large heights keep their fine
        // digits: 1234.567 about a middle of 1230 is stored as 4.567.
        Xyz.push_back(float(Pts[i].dZ - ZMid));
        // Missing colours are filled with the default, so Rgb never falls behind Xyz.
        Rgb.push_back(i < Colors.size() ? Colors[i] : TGlRGB{});
    }
    // Consecutive runs of the same kind of separate triangles merge.
    if (Prim == TVMPrim::Triangles && !Runs.empty() && Runs.back().Prim == Prim &&
        Runs.back().Lighting == Lighting && Runs.back().Alpha == Alpha && Runs.back().Colored == Colored &&
        Runs.back().First + Runs.back().Count == r.First) {
        // A run of vertices 0 to 2 followed by one of 3 to 5 becomes one run of 6. Strips and
        // polygons cannot merge like this, because their vertices would be joined across the seam.
        // Points do not merge, so the differing point size needs no test.
        Runs.back().Count += r.Count;
        return;
    }
    Runs.push_back(r);
}

namespace {

// Expects a header that passed IsTriangle, as those in OnTin and OffTin did: neither the data
// pointer nor the point count is tested again.
std::vector<TPointX> TriangleOf(const THeader& h, const TPointX& O) {
    const auto* p = static_cast<const TPolyLine*>(h.lpData);
    std::vector<TPointX> t;
    for (int i = 0; i < 3; ++i)
        t.push_back({p->lpPoint[i].dY - O.dY, p->lpPoint[i].dX - O.dX, p->lpPoint[i].dZ - O.dZ});
    // Counter-clockwise seen from above.
    const double cross =
        (t[1].dX - t[0].dX) * (t[2].dY - t[0].dY) - (t[1].dY - t[0].dY) * (t[2].dX - t[0].dX);
    // A negative product means clockwise: for (0,0), (0,1), (1,0) it is -1, and the last two
    // corners change places. A triangle with no area in plan keeps its order.
    if (cross < 0)
        std::swap(t[1], t[2]);
    return t;
}

// Triangles of a face: three points as they are, more through the
// tessellator (concave faces too).
void AddFace(TVMBatch& B, const std::vector<TPointX>& Pts, TGlRGB C, double ZMid, bool Lit, uint8_t Alpha,
             bool Reverse) {
    // Fewer than three points bear no face. Callers remove the closing point first, so the count
    // is that of the corners.
    if (Pts.size() < 3)
        return;
    std::vector<TPointX> tri;
    if (Pts.size() == 3) {
        tri = Pts;
    } else {
        TMakePolyline poly;
        poly.AddPoints(int(Pts.size()), Pts.data());
        TPolylineList out;
        TessellatePolygon(poly, out);
        // Results with another count than three points are skipped, as the run below is read three
        // by three.
        for (int i = 0; i < out.Count(); ++i)
            if (out[i].Count() == 3)
                tri.insert(tri.end(), out[i].Addr(), out[i].Addr() + 3);
    }
    // Swapping two corners turns each triangle over without moving it.
    if (Reverse)
        for (size_t i = 0; i + 2 < tri.size(); i += 3)
            std::swap(tri[i + 1], tri[i + 2]);
    B.Add(TVMPrim::Triangles, tri, std::vector<TGlRGB>(tri.size(), C), ZMid, Lit, Alpha);
}

} // namespace

// Counts the items the switches let through; MakeDisplayData only asks whether the sum is 0.
// Texts, contours and translucent outlines are not counted, so a drawing of these alone gives 0.
int64_t DisplayWorkCount(const TVMBuildInput& In, const TVMSwitches& S) {
    const TVMDrawLists& L = *In.Lists;
    int64_t n = 0;
    if (S.TinDraw) {
        n += int64_t(L.OnTin.size() + L.OffTin.size());
        n += In.Meshes ? In.Meshes->Count() : 0;
        n += In.Soils ? In.Soils->Count() : 0;
    }
    n += int64_t(L.OnLine.size() + L.OffLine.size() + L.OnSolid.size() + L.OffSolid.size() + L.Points.size());
    if (!S.ZeroDraw)
        n += int64_t(L.OnLineNZ.size() + L.OffLineNZ.size() + L.OnSolidNZ.size() + L.OffSolidNZ.size() +
                     L.PointsNZ.size());
    if (S.HataDraw)
        n += int64_t(L.HataLine.size() + L.HataTin.size());
    n += int64_t(L.PtHeadTin.size());
    return n;
}

namespace {

// A survey triangle in model coordinates, counter-clockwise from above.
std::vector<TPointX> ModelTriangle(const TPointX* p, const TPointX& O) {
    std::vector<TPointX> t;
    for (int i = 0; i < 3; ++i)
        t.push_back({p[i].dY - O.dY, p[i].dX - O.dX, p[i].dZ - O.dZ});
    const double cross =
        (t[1].dX - t[0].dX) * (t[2].dY - t[0].dY) - (t[1].dY - t[0].dY) * (t[2].dX - t[0].dX);
    // Same winding rule as in TriangleOf, for three bare points instead of a header.
    if (cross < 0)
        std::swap(t[1], t[2]);
    return t;
}

// Moves every triangle of per-tile lists (X east, Y north) into model
// coordinates.
void ToModel(std::vector<std::unique_ptr<TPolylineList>>& Lists, const TPointX& O) {
    // Only the origin is subtracted: the lists already have X east, so X loses the origin's Y. It
    // works in place, so a list must pass through once only; a second pass would shift it again.
    // Empty slots are skipped.
    for (auto& l : Lists)
        for (int i = 0; l && i < l->Count(); ++i) {
            TMakePolyline& pl = l->Items(i);
            for (int k = 0; k < pl.Count(); ++k) {
                TPointX& q = pl.Addr()[k];
                q.dX -= O.dY;
                q.dY -= O.dX;
                q.dZ -= O.dZ;
            }
        }
}

void AddTiles(TVMBatch& B, const TVMRstData& R, const std::vector<std::unique_ptr<TPolylineList>>& Xyz,
              const std::vector<std::unique_ptr<TPolylineList>>& Uv) {
    // Stops at the shortest of the three lists. The tiles hold pointers to the file name and the
    // triangle lists, so the rasters and textures must outlive the batch and keep these lists
    // unchanged.
    for (int t = 0; t < R.Count() && t < int(Xyz.size()) && t < int(Uv.size()); ++t)
        if (Xyz[size_t(t)] && Xyz[size_t(t)]->Count() > 0)
            B.Tiles.push_back({&R.GetItems(t).FileName[0], Xyz[size_t(t)].get(), Uv[size_t(t)].get()});
}

} // namespace

bool IsExistingGroundLayer(const TDwaDelaunayList& Layer) {
    // Judged by the name of the layer's first mesh alone; an empty layer is not existing ground.
    return Layer.Count() > 0 && IsExistingGroundName(Layer.GetAttr(0).Desc);
}

// Prepares the photos and the triangles to be draped, and tells whether there is a photo. The
// triangles stay in survey coordinates here; DrapeTextures does the cutting into tiles.
bool MakeTextures(const TVMBuildInput& In, int Magni, int32_t MaxTexSize, bool BackWhite) {
    TVMRstList* R = In.Rasters;
    if (!R || !In.Lists)
        return false;
    // The magnification is the key of the prepared data: asked again with the same one, nothing is
    // redone.
    if (Magni != R->RstMagni()) {
        R->Clear();
        // The draped triangles belong to the old photos, so both sets of textures go together with
        // them.
        for (auto* texs : {In.MeshTex, In.SoilTex})
            if (texs)
                for (TVMTexData& t : *texs)
                    t.Clear();
        R->SetBackColorField(BackWhite ? 1 : 0);
        // The photos and the triangles to drape are independent: made side
        // by side on the thread pool.
        const auto photos = [&] {
            // The photos that have a position, in the drawing order of rasters.
            struct TPhoto {
                std::unique_ptr<TKelDibz> Dibz;
                uint32_t Id;
            };
            std::vector<TPhoto> list;
            for (const THeader* h : In.Lists->Dib)
                if (auto d = FigureDibz(h); d && d->PosFlg() && d->OrgWidth() > 0 && d->OrgHeight() > 0)
                    list.push_back({std::move(d), h->HeaderID});
            // Stable, so photos that rank equal keep the order of the drawing's list.
            std::stable_sort(list.begin(), list.end(), [](const TPhoto& a, const TPhoto& b) {
                return DrawPhotoBefore(*a.Dibz, a.Id, *b.Dibz, b.Id);
            });
            for (TPhoto& ph : list) {
                TKelDibz& d = *ph.Dibz;
                // Saved first, because the next call sets the rotation to 0.
                const double bangle = d.Data().BAngle;
                // Corners of the unrotated image at scale 1, then the image
                // resampled to the magnification with its own rotation.
                d.ChangeParam(1, 0.0, 1.0, 1, d.Data().Dpi);
                const int32_t w = d.OrgWidth(), hgt = d.OrgHeight();
                // Corner pixels are counted from 0: an image of 100 by 50 has its far corner at
                // (99, 49).
                const int32_t px[4][2] = {{0, 0}, {0, hgt - 1}, {w - 1, hgt - 1}, {w - 1, 0}};
                std::array<TPointX, 4> c{};
                for (size_t k = 0; k < 4; ++k)
                    d.OrgPixToXy(px[k][0], px[k][1], c[k].dX, c[k].dY);
                // The magnification is a percentage: 50 gives the factor 0.5. The corners were
                // taken above, before this change.
                d.ChangeParam(0, bangle, Magni / 100.0, 1, 0);
                d.MutableData().Dpi = d.Data().BmpDpi;
                // Ownership of the photo passes to the raster list, so d must not be used after
                // this.
                R->Add(std::move(ph.Dibz), c, MaxTexSize);
            }
        };
        const auto triangles = [&] {
            // Storage of exactly three points: the lists hold millions.
            const auto add = [](TPolylineList& out, const TPointX* p) {
                TMakePolyline& t = out.Items(out.Add());
                t.Points().assign(p, p + 3);
            };
            TPolylineList& xyz = R->XYZList();
            for (const auto* list : {&In.Lists->OnTin, &In.Lists->OffTin})
                for (const THeader* h : *list)
                    add(xyz, static_cast<const TPolyLine*>(h->lpData)->lpPoint);
            auto faces = [&](TDwaDelaunay& m, TPolylineList& out) {
                for (const auto& f : m.GetTinListA())
                    if (f.size() == 3)
                        add(out, f.data());
            };
            // A mesh without a texture entry of its own is passed over and later drawn in plain
            // height colours.
            if (In.Meshes && In.MeshTex)
                for (int i = 0; i < In.Meshes->Count() && i < int(In.MeshTex->size()); ++i)
                    faces(In.Meshes->GetItems(i), (*In.MeshTex)[size_t(i)].XYZList());
            if (In.Soils && In.SoilTex)
                for (int i = 0; i < In.Soils->Count() && i < int(In.SoilTex->size()); ++i) {
                    const TDwaDelaunayList& layer = In.Soils->GetItems(i);
                    // Only existing ground is draped. Soils applies the same test when it looks
                    // for a texture, so the two must agree.
                    if (IsExistingGroundLayer(layer))
                        for (int k = 0; k < layer.Count(); ++k)
                            faces(layer.GetItems(k), (*In.SoilTex)[size_t(i)].XYZList());
                }
        };
        // The two jobs run at once and must stay apart: one adds photos to the raster list, the
        // other fills its triangle list and the textures of meshes and soils.
        ParallelFor(2, 1, nullptr, [&](int64_t k) { k == 0 ? photos() : triangles(); });
        // Noted last, so an exception above does not leave the new magnification marked as done.
        R->SetRstMagni(Magni);
    }
    return R->Count() > 0;
}

// Cuts the prepared triangles into photo tiles, once per set. Only the tiles are moved into model
// coordinates; the triangles left over stay in survey coordinates, since Remainder converts them
// itself.
void DrapeTextures(const TVMBuildInput& In) {
    TVMRstList* R = In.Rasters;
    if (!R || !R->Enabled())
        return;
    auto drape = [&](TVMTexData& t) {
        // Besides saving the work, this keeps tiles already converted from being shifted by the
        // origin a second time.
        if (t.Cached())
            return;
        R->MakeTextureData2(t);
        for (auto& [key, item] : t.CachedDic()) {
            ToModel(item->XYZList(), In.Origin);
            (void)key;
        }
    };
    if (In.MeshTex)
        for (TVMTexData& t : *In.MeshTex)
            drape(t);
    if (In.SoilTex)
        for (TVMTexData& t : *In.SoilTex)
            drape(t);
    // The same for the triangles of the figure list, whose tiles lie in the raster items
    // themselves.
    if (!R->IsCache()) {
        R->MakeTextureData();
        for (int i = 0; i < R->Count(); ++i)
            ToModel(R->GetItems(i).XYZList(), In.Origin);
    }
}

namespace {

const std::vector<TVMHeightBand>& BandsOf(const TVMBuildInput& In) {
    // Static, because the caller keeps the reference for the whole build.
    static const std::vector<TVMHeightBand> kNoBands;
    return In.Bands ? *In.Bands : kNoBands;
}

// The vertex batches of one build into D: the input and the switches with
// what every batch shares (the height colours, the middle height, the dot
// size, whether the photos drape the surfaces).
class TBatchBuilder {
public:
    // Copies the middle height and sets up the colour context from D, so D.Range and D.ZMid must
    // be final before the builder is made. It also keeps references to In, S and D, which must
    // outlive it.
    TBatchBuilder(const TVMBuildInput& In, const TVMSwitches& S, TVMDisplayData& D, bool raster)
        : In(In), S(S), D(D), L(*In.Lists), F(D.Figures),
          bands(BandsOf(In)), ctx{S.ColorMode, S.BackColor, D.Range, &bands}, zm(D.ZMid),
          dot(S.DotSize ? 5.f : 2.f), raster(raster) {}

    // Meshes: one batch each, in height colours.
    void Meshes() {
        if (In.Meshes)
            for (int i = 0; i < In.Meshes->Count(); ++i) {
                // A batch is made for every mesh, hidden or empty ones too, so batch i stays mesh
                // i. Visibility is carried as a flag rather than by leaving the batch out.
                TVMBatch b;
                b.Visible = In.Meshes->GetAttr(i).Visible;
                TVMTexData* tex =
                    In.MeshTex && i < int(In.MeshTex->size()) ? &(*In.MeshTex)[size_t(i)] : nullptr;
                if (!Textured(tex, b))
                    MeshBatch(In.Meshes->GetItems(i), b, false);
                D.Meshes.push_back(std::move(b));
            }
    }
    // The soil layers: one batch each, in the layer's colour.
    void Soils() {
        if (In.Soils)
            for (int i = 0; i < In.Soils->Count(); ++i) {
                const TDwaDelaunayList& layer = In.Soils->GetItems(i);
                TVMBatch b;
                // The colour is a number held by the batch, and MeshBatch stores default vertex
                // colours. Visibility and colour come from the layer's first mesh and hold for all
                // of its meshes.
                b.FixedColor = true;
                b.Visible = layer.Count() > 0 && layer.GetAttr(0).Visible;
                b.ColorNo = layer.Count() > 0 ? layer.GetAttr(0).Color : 0;
                TVMTexData* tex = In.SoilTex && i < int(In.SoilTex->size()) && IsExistingGroundLayer(layer)
                                      ? &(*In.SoilTex)[size_t(i)]
                                      : nullptr;
                // Draping covers the whole layer at once; only without it are the layer's meshes
                // added one by one.
                if (!Textured(tex, b))
                    for (int k = 0; k < layer.Count(); ++k)
                        MeshBatch(layer.GetItems(k), b, true);
                D.Soils.push_back(std::move(b));
            }
    }
    // Faces of the road model: repeated points dropped, three points as a
    // triangle, more through the tessellator.
    void RoadFaces(bool foreground) {
        for (const THeader* h : L.PtHeadTin) {
            const auto* p = static_cast<const TPolyLine*>(h->lpData);
            if (!p || !In.Plot)
                continue;
            std::vector<TPointX> pts;
            for (int i = 0; i < p->nN; ++i) {
                const TPointX m{p->lpPoint[i].dY - In.Origin.dY, p->lpPoint[i].dX - In.Origin.dX,
                                p->lpPoint[i].dZ - In.Origin.dZ};
                // Compared in plan only, unlike in Take: of two points above one another the
                // second is dropped even if its height differs.
                if (!pts.empty() && std::fabs(pts.back().dX - m.dX) < 5e-9 &&
                    std::fabs(pts.back().dY - m.dY) < 5e-9)
                    continue;
                pts.push_back(m);
            }
            // The closing point goes, but only from more than three points, so that a triangle is
            // never cut down to two: A, B, C, A becomes A, B, C.
            if (pts.size() > 3 && std::fabs(pts.front().dX - pts.back().dX) < 5e-9 &&
                std::fabs(pts.front().dY - pts.back().dY) < 5e-9)
                pts.pop_back();
            const int32_t no = ColorNoOf(*In.Plot, *h);
            // Numbers 7 and 9 follow the background in polygon mode and are plain white within the
            // list of figures.
            const TGlRGB c = no == 7 || no == 9
                                 ? (foreground ? ColorNoToGlRGB(no, S.BackColor) : TGlRGB{255, 255, 255})
                                 : ColorNoToGlRGB(no, false);
            AddFace(F, pts, c, zm, S.Lighting, S.EnableAlpha ? 225 : 255, S.PolygonRev);
        }
    }
    // The triangles of the figure list: those no tile covers, or the
    // surface's in height colours.
    void Triangles() {
        if (raster) {
            // This list holds the lit and the unlit triangles together, so the lighting switch
            // alone decides for all of them.
            Remainder(In.Rasters->XYZList(), F, S.Lighting);
        } else if (S.TinDraw) {
            auto tins = [&](const std::vector<THeader*>& list, bool lit) {
                for (const THeader* h : list) {
                    const auto t = TriangleOf(*h, In.Origin);
                    F.Add(TVMPrim::Triangles, t, HeightColors(t), zm, lit);
                }
            };
            tins(L.OnTin, S.Lighting);
            tins(L.OffTin, false);
        }
    }
    // The lines, solids, hatches, points and contours the switches show.
    void Lines() {
        if (S.ShapeDraw) {
            Strips(L.OnLine, TVMPrim::LineStrip, vcForeground, S.Lighting, false);
            Strips(L.OffLine, TVMPrim::LineStrip, vcForeground, false, false);
            // ZeroDraw hides the figures without a valid height; it guards their solids, points
            // and labels in the same way.
            if (!S.ZeroDraw) {
                Strips(L.OnLineNZ, TVMPrim::LineStrip, vcForeground | vcNoElevation, S.Lighting, false);
                Strips(L.OffLineNZ, TVMPrim::LineStrip, vcForeground | vcNoElevation, false, false);
            }
            // Solids are plain: they keep the colour of the figure's word, with no regard to
            // height.
            Strips(L.OnSolid, TVMPrim::Polygon, 0, S.Lighting, true);
            Strips(L.OffSolid, TVMPrim::Polygon, 0, false, true);
            if (!S.ZeroDraw) {
                Strips(L.OnSolidNZ, TVMPrim::Polygon, 0, S.Lighting, true);
                Strips(L.OffSolidNZ, TVMPrim::Polygon, 0, false, true);
            }
        }
        if (S.HataDraw) {
            Strips(L.HataLine, TVMPrim::LineStrip, vcFigureColor, false, false);
            Strips(L.HataTin, TVMPrim::Polygon, vcFigureColor, false, false);
        }
        if (S.PointDraw && S.DotView) {
            auto points = [&](const std::vector<TPointX>& pts, const std::vector<int32_t>& cols,
                              unsigned flags) {
                std::vector<TGlRGB> c;
                // The origin's height is added back, since the colour range is in drawing heights.
                for (size_t i = 0; i < pts.size(); ++i)
                    c.push_back(VertexColor(cols[i], pts[i].dZ + In.Origin.dZ, flags, ctx));
                F.Add(TVMPrim::Points, pts, c, zm, false, 255, dot);
            };
            points(L.Points, L.PointColor, 0);
            if (!S.ZeroDraw)
                points(L.PointsNZ, L.PointNZColor, vcNoElevation);
        }
        if (In.ExistedContour && S.ContourDraw) {
            Strips(L.OnContour, TVMPrim::LineStrip, vcFigureColor, S.Lighting, false);
            Strips(L.OffContour, TVMPrim::LineStrip, vcFigureColor, false, false);
        }
    }
    // The photos' tiles.
    void PhotoTiles() {
        if (raster) {
            // Marks the tiles' place among the runs: what Triangles and Lines added comes before
            // it. This is why the call stands between those two and the road faces.
            F.TilesAt = int(F.Runs.size());
            for (int r = 0; r < In.Rasters->Count(); ++r) {
                TVMRstData& R = In.Rasters->GetItems(r);
                AddTiles(F, R, R.XYZList(), R.TexList());
            }
        }
    }
    // The translucent outlines and, with solids, their faces.
    void Translucent() {
        // The outlines are drawn when asked for, and also whenever the faces are switched off, so
        // the figure does not vanish altogether.
        if (S.TinDraw && S.ShapeDraw && (S.TranslucentFrame || !S.SolidDraw))
            Strips(L.Translucent, TVMPrim::LineStrip, vcForeground, false, false);
        if (S.TinDraw && S.SolidDraw) {
            for (const auto& pl : L.Translucent) {
                // Twice the signed area in plan, summed over the edges with the last joined to the
                // first: a square of side 2 gives 8. A closing point that repeats the first adds
                // nothing. A face of area 0, such as one standing upright, is skipped.
                double area = 0;
                for (size_t i = 0; i < pl.Pts.size(); ++i) {
                    const auto& a = pl.Pts[i];
                    const auto& b = pl.Pts[(i + 1) % pl.Pts.size()];
                    area += a.dX * b.dY - b.dX * a.dY;
                }
                if (area == 0)
                    continue;
                const TGlRGB c = Contrast(ColorNoToGlRGB(pl.Tag, false), S.BackColor);
                std::vector<TPointX> pts = pl.Pts;
                // Take closed these outlines, so a triangle arrives with four points and leaves
                // with three, which AddFace uses without the tessellator.
                if (pts.size() > 3 && std::fabs(pts.front().dX - pts.back().dX) < 5e-9 &&
                    std::fabs(pts.front().dY - pts.back().dY) < 5e-9)
                    pts.pop_back();
                AddFace(F, pts, c, zm, false, 128, false);
            }
        }
    }

private:
    std::vector<TGlRGB> HeightColors(const std::vector<TPointX>& pts) const {
        std::vector<TGlRGB> c;
        for (const auto& p : pts)
            c.push_back(ElevationColor(S.ColorMode, p.dZ + In.Origin.dZ, D.Range, bands));
        return c;
    }
    // The triangles that no tile covers, in height colours.
    void Remainder(const TPolylineList& list, TVMBatch& b, bool lit) const {
        for (int i = 0; i < list.Count(); ++i)
            if (list[i].Count() == 3) {
                const auto t = ModelTriangle(list[i].Addr(), In.Origin);
                // The last argument marks the run as Colored: its vertices carry height colours
                // even in a soil batch with a fixed colour. It also keeps the run from merging
                // with triangles added without the mark.
                b.Add(TVMPrim::Triangles, t, HeightColors(t), zm, lit, 255, 0, true);
            }
    }
    // A draped surface: its tiles of every raster, then the rest.
    bool Textured(TVMTexData* tex, TVMBatch& b) const {
        // False sends the caller to the plain triangles, so nothing may be added to the batch
        // before this test.
        if (!raster || !tex || !tex->Cached())
            return false;
        // The tiles come before any run of this batch.
        b.TilesAt = 0;
        for (int r = 0; r < In.Rasters->Count(); ++r)
            if (TVMTexSortedItem* item = tex->GetItems(r))
                AddTiles(b, In.Rasters->GetItems(r), item->XYZList(), item->UVList());
        Remainder(tex->XYZList(), b, S.Lighting);
        return true;
    }
    void MeshBatch(TDwaDelaunay& m, TVMBatch& b, bool fixed) const {
        // With the surfaces switched off the batch stays empty, but its caller still adds it to
        // the list.
        if (!S.TinDraw)
            return;
        for (const auto& face : m.GetTinListA()) {
            if (face.size() != 3)
                continue;
            std::vector<TPointX> t;
            for (const auto& v : face)
                t.push_back({v.dY - In.Origin.dY, v.dX - In.Origin.dX, v.dZ - In.Origin.dZ});
            // The faces are taken in the mesh's own order without a winding test; this switch
            // turns them all over.
            if (S.PolygonRev)
                std::swap(t[1], t[2]);
            b.Add(TVMPrim::Triangles, t, fixed ? std::vector<TGlRGB>(3) : HeightColors(t), zm, S.Lighting);
        }
    }
    void Strips(const std::vector<TVMPolyline>& list, TVMPrim prim, unsigned flags, bool lit, bool plain,
                uint8_t alpha = 255) {
        for (const auto& pl : list) {
            std::vector<TGlRGB> c;
            for (const auto& p : pl.Pts)
                c.push_back(plain ? RGBOf(uint32_t(pl.Tag) & 0xFFFFFF)
                                  : VertexColor(pl.Tag, p.dZ + In.Origin.dZ, flags, ctx));
            F.Add(prim, pl.Pts, c, zm, lit, alpha);
            // The same points once more as dots, directly after their line, in one colour for the
            // whole build.
            if (S.PolyDot)
                F.Add(TVMPrim::Points, pl.Pts,
                      std::vector<TGlRGB>(pl.Pts.size(), ColorNoToGlRGB(5, S.BackColor)), zm, false, 255,
                      dot);
        }
    }

    const TVMBuildInput& In;
    const TVMSwitches& S;
    TVMDisplayData& D;
    const TVMDrawLists& L;
    TVMBatch& F;
    const std::vector<TVMHeightBand>& bands;
    // Must stay declared after bands: it takes their address, and members are initialised in the
    // order of declaration.
    const TVMVertexColorCtx ctx;
    const double zm;
    const float dot;
    const bool raster;
};

} // namespace

// Turns the sorted lists into batches. The result points into the rasters and textures of In when
// photos are draped, so these must outlive it.
TVMDisplayData MakeDisplayData(const TVMBuildInput& In, const TVMSwitches& S) {
    TVMDisplayData D;
    // Set before the early return, so that NeedsRebuild can compare even a result without content.
    D.BuiltWith = S;
    const TVMDrawLists& L = *In.Lists;
    // The polygon mode always makes its list; the figure mode needs work.
    if (!S.Polygon && DisplayWorkCount(In, S) == 0)
        return D;
    D.Empty = false;
    D.Range = L.Range;
    D.Range.SetRecip();
    // Heights from 10 to 30 give 20. Batches store heights relative to this, so whoever reads the
    // vertices has to add it back.
    D.ZMid = L.Range.Low + (L.Range.High - L.Range.Low) * 0.5;
    // Polygon mode never drapes. Draping also needs the raster list enabled and filled beforehand
    // by MakeTextures.
    const bool raster = !S.Polygon && RasterDisplay(In, S) && In.Rasters && In.Rasters->Enabled();
    if (raster) {
        In.Rasters->SetBackColor(S.BackColor ? 0 : 1);
        // Has to come before the builder runs: Textured looks for finished tiles, and Remainder
        // for what they left over.
        DrapeTextures(In);
    }
    TBatchBuilder B(In, S, D, raster);
    B.Meshes();
    B.Soils();
    if (S.DrawText)
        D.Texts = TextLabels(L.Text, In.Origin, S.ZeroDraw);
    if (S.Polygon) {
        // Polygon mode ends with the road faces; lines, points, photos and translucent figures
        // belong to the figure mode.
        B.RoadFaces(true);
        return D;
    }
    // The list of all figures.
    B.Triangles();
    B.Lines();
    B.PhotoTiles();
    if (In.RoadModel)
        B.RoadFaces(false);
    // Last, because translucent faces blend with what has been drawn before them.
    B.Translucent();
    return D;
}

// Built is the BuiltWith of the display data in use. A switch left out of the comparison of
// TVMSwitches would not cause a rebuild.
bool NeedsRebuild(const TVMSwitches& Built, const TVMSwitches& Now) {
    // Thick lines and guide planes are drawn by the paint alone.
    return !(Built == Now);
}

} // namespace kel
