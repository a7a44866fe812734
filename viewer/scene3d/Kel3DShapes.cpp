// Shape builders of the 3D model: cylinders, pipes, cubes, extrusions and
// the retained shapes taken from drawing figures.
#include "viewer/scene3d/AcisSolidModel.h"
#include "viewer/scene3d/Kel3DModel.h"

#include "platform/mathul/Mathul.h"

namespace kel {

namespace {

// Keeps the culling switch forced on for a builder and puts it back on every exit.
class TCullGuard {
public:
    // FSaved is initialised before the body sets the flag, so it holds the caller's value. Guards
    // on the same flag can be nested, each putting back what it found.
    explicit TCullGuard(bool& flag) : FFlag(flag), FSaved(flag) { flag = true; }
    ~TCullGuard() { FFlag = FSaved; }

private:
    bool& FFlag;
    bool FSaved;
};

} // namespace

// Builds 72 faces: 24 for each cap and 24 for the side. cz is the height of the bottom cap and cz
// + h that of the top.
void TKel3DModel::AddCylinder(double cx, double cy, double cz, double r, double h, std::int32_t ColorIndex) {
    TCullGuard guard(FCullFace);
    const auto& circle = UnitTables().Circle;
    TM3DPoint top[25], bottom[25];
    for (int i = 0; i < 24; ++i) {
        // The table is walked backwards, from entry 23 to 0, which sets the turning direction that
        // the point order of the faces below depends on.
        const TPointX& c = circle[static_cast<std::size_t>(23 - i)];
        top[i] = M3DPoint(cx + r * c.dX, cy + r * c.dY, cz + h);
        bottom[i] = M3DPoint(cx + r * c.dX, cy + r * c.dY, cz);
    }
    // A copy of the first point closes the ring, so the loops can use i + 1 up to i = 23 and the
    // last face meets the first one exactly.
    top[24] = top[0];
    bottom[24] = bottom[0];
    const TM3DPoint T = M3DPoint(cx, cy, cz + h), B = M3DPoint(cx, cy, cz);
    // Each cap piece is a triangle from the centre, given as four points with the centre repeated
    // at the end.
    for (int i = 0; i < 24; ++i)
        AddFace({T, top[i], top[i + 1], T}, ColorIndex, -1);
    // The ring points are taken in the opposite order to the top cap, so that the bottom faces the
    // other way. With culling on, the order decides which side is seen.
    for (int i = 0; i < 24; ++i)
        AddFace({B, bottom[i + 1], bottom[i], B}, ColorIndex, -1);
    for (int i = 0; i < 24; ++i)
        AddFace({bottom[i], bottom[i + 1], top[i + 1], top[i]}, ColorIndex, -1);
}

// Joins two rings of 24 points by quads. Each end has its own centre and its own direction, s1 or
// s2, while the radius is the same for both.
void TKel3DModel::AddPipe(double x1, double y1, double z1, double s1, double x2, double y2, double z2,
                          double s2, double r, std::int32_t ColorIndex, std::uint8_t EdgeColse) {
    TCullGuard guard(FCullFace);
    const auto& circle = UnitTables().Circle;
    auto ring = [&](double x, double y, double z, double s, TM3DPoint out[25]) {
        for (int i = 0; i < 24; ++i) {
            const TPointX& c = circle[static_cast<std::size_t>(23 - i)];
            double X = 0, Y = 0;
            // The table's X is the sideways offset, placed in plan by nubXY2Gbld from x, y and s.
            // The table's Y goes straight into the height, so the ring stands upright.
            nubXY2Gbld(2, x, y, s, 0.0, r * c.dX, &X, &Y);
            out[i] = M3DPoint(X, Y, z + r * c.dY);
        }
        out[24] = out[0];
    };
    TM3DPoint ring1[25], ring2[25];
    ring(x1, y1, z1, s1, ring1);
    ring(x2, y2, z2, s2, ring2);
    for (int i = 0; i < 24; ++i)
        AddFace({ring1[i], ring1[i + 1], ring2[i + 1], ring2[i]}, ColorIndex, -1);
    // Bit 1 closes the first end and bit 2 the second: 0 leaves the pipe open, 3 closes both. The
    // two ends list their ring points in opposite order so that they face away from each other.
    if (EdgeColse & 1) {
        const TM3DPoint C1 = M3DPoint(x1, y1, z1);
        for (int i = 0; i < 24; ++i)
            AddFace({C1, ring1[i], ring1[i + 1], C1}, ColorIndex, -1);
    }
    if (EdgeColse & 2) {
        const TM3DPoint C2 = M3DPoint(x2, y2, z2);
        for (int i = 0; i < 24; ++i)
            AddFace({C2, ring2[i + 1], ring2[i], C2}, ColorIndex, -1);
    }
}

// Index 0 and 1 of the arrays are the two ends of the body. x1, y1 and x2, y2 are its two sides,
// z1 the heights used for the top face and z2 those for the bottom face.
void TKel3DModel::AddCube(int idx, const double x1[2], const double x2[2], const double y1[2],
                          const double y2[2], const double z1[2], const double z2[2], std::int32_t ColorIndex,
                          TDrawCubeFaces DrawFaces) {
    // idx 0 gives a = 0 and b = 1, any other value the reverse. Exchanging the ends also reverses
    // the direction in which the faces below are wound.
    const int a = idx == 0 ? 0 : 1, b = 1 - a;
    auto A = [&](int k, double z) { return M3DPoint(x1[k], y1[k], z); };
    auto Bp = [&](int k, double z) { return M3DPoint(x2[k], y2[k], z); };
    // Each face is added only if its bit is set, so a caller can leave out sides that are hidden.
    if (DrawFaces & FaceBit(dfTop))
        AddFace({A(b, z1[b]), Bp(b, z1[b]), Bp(a, z1[a]), A(a, z1[a])}, ColorIndex, -1);
    if (DrawFaces & FaceBit(dfBottom))
        AddFace({Bp(b, z2[b]), A(b, z2[b]), A(a, z2[a]), Bp(a, z2[a])}, ColorIndex, -1);
    if (DrawFaces & FaceBit(dfLeft))
        AddFace({A(b, z2[b]), A(b, z1[b]), A(a, z1[a]), A(a, z2[a])}, ColorIndex, -1);
    if (DrawFaces & FaceBit(dfRight))
        AddFace({Bp(b, z1[b]), Bp(b, z2[b]), Bp(a, z2[a]), Bp(a, z1[a])}, ColorIndex, -1);
    // The front closes end b and the back closes end a, so idx also decides which end counts as
    // the front.
    if (DrawFaces & FaceBit(dfFront))
        AddFace({A(b, z1[b]), A(b, z2[b]), Bp(b, z2[b]), Bp(b, z1[b])}, ColorIndex, -1);
    if (DrawFaces & FaceBit(dfBack))
        AddFace({A(a, z1[a]), Bp(a, z1[a]), Bp(a, z2[a]), A(a, z2[a])}, ColorIndex, -1);
}

void TKel3DModel::AddExtrude(const TMakePolyline& Sect1, const TMakePolyline& Sect2, std::int32_t ColorIndex,
                             TDrawExtrudeFaces DrawFaces) {
    const int n1 = Sect1.Count();
    if (DrawFaces & FaceBit(defFront)) {
        // FwkFace is a work array shared by several builders. It is resized before each use and
        // its contents do not last beyond the next one.
        FwkFace.resize(static_cast<std::size_t>(n1));
        for (int i = 0; i < n1; ++i)
            FwkFace[static_cast<std::size_t>(i)] = M3DPointOf(Sect1.GetPoint(i));
        AddFace(FwkFace, ColorIndex, -1);
    }
    if (DrawFaces & FaceBit(defBack)) {
        const int n2 = Sect2.Count();
        FwkFace.resize(static_cast<std::size_t>(n2));
        // The second section is taken from its last point to its first, so the back faces away
        // from the front.
        for (int i = 0; i < n2; ++i)
            FwkFace[static_cast<std::size_t>(i)] = M3DPointOf(Sect2.GetPoint(n2 - 1 - i));
        AddFace(FwkFace, ColorIndex, -1);
    }
    if (DrawFaces & FaceBit(defExtFace)) {
        // With 5 points the loop makes 4 side faces, or 3 when the last one is hidden. There is no
        // step from the last point back to the first, so a closed side needs a section that
        // repeats its first point. Sect2 must have a point for each index used.
        const int n = (DrawFaces & FaceBit(defHideLastExtFace)) ? n1 - 1 : n1;
        for (int i = 0; i <= n - 2; ++i)
            AddFace({M3DPointOf(Sect1.GetPoint(i)), M3DPointOf(Sect2.GetPoint(i)),
                     M3DPointOf(Sect2.GetPoint(i + 1)), M3DPointOf(Sect1.GetPoint(i + 1))},
                    ColorIndex, -1);
    }
}

void TKel3DModel::AddAcisModel(const IAcisSolidModel& AAcis, std::int32_t /*ColorIndex*/, double dZ) {
    const std::int32_t keepAttr = FCurAttr.Attr;
    for (int k = 0; k < AAcis.BodyCount(); ++k) {
        // The body attribute packs four values. For W = 0x31245, Area is 3, Idx1 is 1, Idx2 is 2
        // and Attr is 0x45. They are set before the body's faces are added.
        const std::int32_t W = AAcis.BodyAttr(k);
        FCurAttr.Area = (W >> 16) & 15;
        FCurAttr.Idx1 = (W >> 12) & 15;
        FCurAttr.Idx2 = (W >> 8) & 15;
        FCurAttr.Attr = W & 255;
        for (int f = 0; f < AAcis.BodyFaceCount(k); ++f) {
            FWkPoly.Clear();
            AAcis.BodyFacePolyLine(k, f, FWkPoly);
            const std::int32_t color = AAcis.BodyFaceColor(k, f);
            // Fewer than three points do not span a face, so such outlines are left out.
            if (FWkPoly.Count() < 3)
                continue;
            FwkFace.resize(static_cast<std::size_t>(FWkPoly.Count()));
            for (int i = 0; i < FWkPoly.Count(); ++i) {
                const TPointX& p = FWkPoly.Points()[static_cast<std::size_t>(i)];
                // X and Y are exchanged on the way into the model, and dZ lifts the whole solid.
                FwkFace[static_cast<std::size_t>(i)] = M3DPoint(p.dY, p.dX, p.dZ + dZ);
            }
            AddFace(FwkFace, AddTColor(static_cast<std::uint32_t>(color)), -1);
        }
    }
    FCurAttr.Attr = keepAttr;
}

// ---- retained shapes

int TKel3DModel::RetainListOf(const TShapeFigure& fig, bool solid) {
    if (fig.GetFillAttr() == TFillAttr::mfNotFillAttr)
        return 4;
    if (fig.GetLighting())
        return solid ? 0 : 2;
    return solid ? 1 : 3;
}

namespace {
// Lines and polylines: no fill attribute, or the lit / unlit outline list.
int LineListOf(const TShapeFigure& fig) {
    if (fig.GetFillAttr() == TFillAttr::mfNotFillAttr)
        return 4;
    // The same numbers as RetainListOf gives with solid false.
    return fig.GetLighting() ? 2 : 3;
}
} // namespace

namespace {
// A retained outline of the figure's points, X and Y exchanged, repeated
// points skipped; closed when asked.
std::unique_ptr<TKel3DModel::TRetainPolygon> OutlineOf(const TShapeFigure& fig, std::size_t count,
                                                       bool closed) {
    // count must not exceed the number of points, and a closed outline needs at least one point
    // because front() is used.
    auto shape = std::make_unique<TKel3DModel::TRetainPolygon>();
    shape->SetColor(fig);
    shape->SetLayerName(fig);
    // Set before the first AddPoint, since it governs how repeated points are recognised while
    // adding.
    shape->Polyline.CheckMode = mdpCube;
    for (std::size_t i = 0; i < count; ++i)
        shape->Polyline.AddPoint(fig.Points[i].dY, fig.Points[i].dX, fig.Points[i].dZ);
    if (closed)
        shape->Polyline.AddPoint(fig.Points.front().dY, fig.Points.front().dX, fig.Points.front().dZ);
    shape->Polyline.Tag = shape->Color;
    return shape;
}
} // namespace

void TKel3DModel::AddPolygon(const TShapeFigure& fig) {
    if (fig.Points.empty())
        return;
    auto shape = OutlineOf(fig, fig.Points.size(), true);
    // The points also go to the model itself, here in the figure's own X, Y order, unlike the
    // outline.
    for (const TPointX& p : fig.Points)
        AddPoint(p.dX, p.dY, p.dZ, 0);
    // Only mfOnFill counts as solid; other fill attributes lead to an outline list or to list 4.
    const bool filled = fig.GetFillAttr() == TFillAttr::mfOnFill;
    PolygonList(RetainListOf(fig, filled)).push_back(std::move(shape));
}

void TKel3DModel::AddLine(const TShapeFigure& fig) {
    if (fig.Points.size() < 2)
        return;
    // Only the first two points of the figure are used, and the line stays open.
    auto shape = OutlineOf(fig, 2, false);
    // Two equal points collapse into one in the outline, and such a line is dropped.
    if (shape->Polyline.Count() < 2)
        return;
    PolygonList(LineListOf(fig)).push_back(std::move(shape));
}

void TKel3DModel::AddPolylineList(const TShapeFigure& fig) {
    if (fig.Points.empty())
        return;
    // Left open, in contrast to AddPolygon.
    auto shape = OutlineOf(fig, fig.Points.size(), false);
    for (const TPointX& p : fig.Points)
        AddPoint(p.dX, p.dY, p.dZ, 0);
    PolygonList(LineListOf(fig)).push_back(std::move(shape));
}

namespace {

template <class Shape, class Model, class Divide>
std::unique_ptr<Shape> RetainArc(Model& model, const TShapeFigure& fig, std::int32_t nMode, double cx,
                                 double cy, double cz, Divide divide) {
    // Common to circles and ellipses; divide is the one step that differs. It is called only when
    // the figure brings no points of its own.
    auto shape = std::make_unique<Shape>();
    shape->Polyline.CheckMode = mdpCube;
    shape->SetColor(fig);
    shape->SetLayerName(fig);
    shape->Polyline.Tag = shape->Color;
    if (!fig.Points.empty()) {
        for (const TPointX& p : fig.Points) {
            // The outline lies flat at cz, whatever height the figure's points have; the model's
            // own points keep p.dZ.
            shape->Polyline.AddPoint(p.dY, p.dX, cz);
            model.AddPoint(p.dX, p.dY, p.dZ, 0);
        }
    } else {
        divide(shape->Polyline);
        // divide works in the figure's axes, so X and Y are exchanged afterwards to match the
        // outline made from given points.
        shape->Polyline.ExchangeXY();
        for (TPointX& p : shape->Polyline.Points())
            p.dZ = cz;
    }
    // The low half of nMode is the form, the high half tells the callers whether the shape is
    // solid. For nMode = 0x10003 the form is 3 and the shape is solid.
    const std::int16_t form = static_cast<std::int16_t>(nMode & 0xFFFF);
    if (shape->Polyline.Count() > 0 && (form == 1 || form == 3 || form == 5)) {
        // For forms 1, 3 and 5 the outline starts and ends at the centre, which turns an arc into
        // a closed sector. The centre is given as cy, cx because the other points are already
        // exchanged.
        shape->Polyline.Points().insert(shape->Polyline.Points().begin(), TPointX{cy, cx, cz});
        shape->Polyline.Points().push_back(TPointX{cy, cx, cz});
    }
    shape->Polyline.AdjustCapacity();
    return shape;
}

} // namespace

void TKel3DModel::AddCircle(const TShapeFigure& fig) {
    const TCircle& R = fig.Circle;
    auto shape = RetainArc<TRetainCircle>(*this, fig, R.nMode, R.dX, R.dY, R.dZ, [&](TMakePolyline& pl) {
        pl.ArcToPolyLine(R.dX, R.dY, R.dR, R.dS1, R.dS2);
    });
    // The original record is kept next to the outline, and the stream code saves both.
    shape->OrgRec = R;
    shape->OrgRec.PlotPoly = {}; // the figure keeps its outline; the copy refers to none
    // The shift is done unsigned, so a negative nMode brings in no sign bits; any non-zero high
    // half means solid.
    const bool solid = static_cast<std::int16_t>(static_cast<std::uint32_t>(R.nMode) >> 16) != 0;
    CircleList(RetainListOf(fig, solid)).push_back(std::move(shape));
}

void TKel3DModel::AddEllipse(const TShapeFigure& fig) {
    const TEllipse& R = fig.Ellipse;
    // The lambda captures R by reference, which is enough because RetainArc calls it before
    // returning and does not store it in the shape.
    auto shape = RetainArc<TRetainEllipse>(*this, fig, R.nMode, R.dX, R.dY, R.dZ, [&](TMakePolyline& pl) {
        pl.EllipseToPolyLine(R.dX, R.dY, R.dR1, R.dR2, R.dRad, R.dS1, R.dS2);
    });
    shape->OrgRec = R;
    shape->OrgRec.PlotPoly = {}; // the figure keeps its outline; the copy refers to none
    const bool solid = static_cast<std::int16_t>(static_cast<std::uint32_t>(R.nMode) >> 16) != 0;
    EllipseList(RetainListOf(fig, solid)).push_back(std::move(shape));
}

} // namespace kel
