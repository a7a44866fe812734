// Canvas output of the 3D model: its faces as 3D triangles (grouped by
// attribute record in the model mode), its polylines and its retained shapes
// as 3D figures of a drawing, in drawing axes (X and Y exchanged back).
#include "viewer/scene3d/Kel3DModel.h"

#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/FigureClip.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/Codec.h"
#include "viewer/scene3d/internal/Kel3DFaces.h"

#include <cmath>

namespace kel {

namespace {

TPointX Exchanged(const TPointX& p) {
    return {p.dY, p.dX, p.dZ};
}

// The triangle's plane: Z at a plan point, from the three corners (false
// when the triangle has no extent in plan).
struct TPlane {
    TPointX a, b, c;
    double det = 0;
    explicit TPlane(const TPointX* t) : a(t[0]), b(t[1]), c(t[2]) {
        det = (b.dX - a.dX) * (c.dY - a.dY) - (c.dX - a.dX) * (b.dY - a.dY);
    }
    bool Valid() const { return std::fabs(det) > 1e-12; }
    double Z(double x, double y) const {
        const double u = ((x - a.dX) * (c.dY - a.dY) - (c.dX - a.dX) * (y - a.dY)) / det;
        const double v = ((b.dX - a.dX) * (y - a.dY) - (x - a.dX) * (b.dY - a.dY)) / det;
        return a.dZ + u * (b.dZ - a.dZ) + v * (c.dZ - a.dZ);
    }
};

// The part of a piece outside a polygon, as polygons without holes. A
// polygon lying wholly inside the piece would leave a hole, which a single
// outline cannot hold: the piece is first halved by the vertical line
// through the polygon's middle, so that the polygon crosses the outline of
// either half, and each half is cut on its own.
void CutPiece(const TMakePolyline& poly, TMakePolyline& piece, std::vector<TMakePolyline>& next) {
    auto take = [&next](TMakePolyLineDynArray& out) {
        for (TMakePolyline*& o : out) {
            next.push_back(std::move(*o));
            delete o;
            o = nullptr;
        }
    };
    TMakePolyLineDynArray out;
    if (!PolygonInPolygon(piece, poly)) {
        ClipPolygonByPolygon(poly, piece, false, out);
        take(out);
        return;
    }
    const TRectX pr = poly.Rect(), r = piece.Rect();
    const double mid = (pr.dX1 + pr.dX2) / 2;
    const double yLo = r.dY1 - 1, yHi = r.dY2 + 1;
    for (const auto& [x1, x2] : {std::pair{r.dX1 - 1, mid}, std::pair{mid, r.dX2 + 1}}) {
        TMakePolyline half;
        half.AddPoint(x1, yLo, 0);
        half.AddPoint(x2, yLo, 0);
        half.AddPoint(x2, yHi, 0);
        half.AddPoint(x1, yHi, 0);
        TMakePolyLineDynArray halves;
        ClipPolygonByPolygon(half, piece, true, halves);
        for (TMakePolyline* h : halves) {
            ClipPolygonByPolygon(poly, *h, false, out);
            take(out);
        }
        FreePolylineArray(halves);
    }
}

// The pieces of the triangle outside every inner polygon, one polygon after
// the other; a piece whose extent misses a polygon passes on unchanged.
std::vector<TMakePolyline> CutByInnerPolygons(const TPointX* tri, const TPolylineList& inner) {
    std::vector<TMakePolyline> pieces(1);
    for (int k = 0; k < 3; ++k)
        pieces[0].AddPoint(tri[k]);
    const TPlane plane(tri);
    if (!plane.Valid())
        return pieces;
    for (int i = 0; i < inner.Count() && !pieces.empty(); ++i) {
        const TMakePolyline& poly = inner[i];
        if (poly.Count() < 3)
            continue;
        const TRectX pr = poly.Rect();
        std::vector<TMakePolyline> next;
        for (TMakePolyline& piece : pieces) {
            if (!piece.Rect().IntersectRect(pr)) {
                next.push_back(std::move(piece));
                continue;
            }
            CutPiece(poly, piece, next);
        }
        pieces = std::move(next);
    }
    // The cut points lie in the triangle's plane.
    for (TMakePolyline& p : pieces)
        for (int k = 0; k < p.Count(); ++k) {
            TPointX q = p.GetPoint(k);
            q.dZ = plane.Z(q.dX, q.dY);
            p.SetPoint(k, q);
        }
    return pieces;
}

} // namespace

TPointX TKel3DModel::DrawingPoint(std::int32_t idx) const {
    const TPointX& p = FVertex[static_cast<std::size_t>(idx)];
    return FReverseXY ? Exchanged(p) : p;
}

void TKel3DModel::CanvasColor(std::int32_t i) {
    if (!FDov)
        return;
    const tagRGBTRIPLE a = FAMBIENT[static_cast<std::size_t>(i)];
    const std::uint32_t rgb = a.rgbtRed | static_cast<std::uint32_t>(a.rgbtGreen) << 8 |
                              static_cast<std::uint32_t>(a.rgbtBlue) << 16;
    const std::int32_t no = rgb == 0xFFFFFF ? 7 : brelRGBToColorNo(rgb);
    FDov->TextNo = 0;
    FDov->Color = no;
    FDov->TextColor = no;
}

void TKel3DModel::CanvasTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    FCanvasTri[0] = DrawingPoint(a);
    FCanvasTri[1] = DrawingPoint(b);
    FCanvasTri[2] = DrawingPoint(c);
    if (!FInnerPolyList || FInnerPolyList->Count() == 0) {
        FDov->PlotPolygonZ(3, FCanvasTri);
        return;
    }
    for (TMakePolyline& piece : CutByInnerPolygons(FCanvasTri, *FInnerPolyList)) {
        if (piece.MensekiRaw() < 0)
            piece.Reverse();
        FDov->PlotPolygonZ(piece);
    }
}

namespace {

// The triangles of a face with three corners or more, in the order the
// faces are written: a fan up to four corners, the tessellator's pieces
// beyond.
template <class F> void ForEachTriangle(const TPointX* vertices, const faces::TCalcedFace& f, F&& tri) {
    if (f.Cnt <= 4) {
        for (std::int32_t k = 2; k < f.Cnt; ++k)
            tri(f.VertexIdx[0], f.VertexIdx[static_cast<std::size_t>(k) - 1],
                f.VertexIdx[static_cast<std::size_t>(k)]);
        return;
    }
    for (const faces::TTessFaceData& piece : faces::TessellateFace(vertices, f))
        faces::SplitTessPiece(piece, tri);
}

} // namespace

void TKel3DModel::CanvasFace(const std::vector<std::int32_t>& indices) {
    if (!FDov)
        return;
    faces::TCalcedFace f;
    faces::CalcFace(FVertex.data(), indices, f);
    if (f.Cnt < 3)
        return;
    ForEachTriangle(FVertex.data(), f,
                    [this](std::int32_t a, std::int32_t b, std::int32_t c) { CanvasTriangle(a, b, c); });
}

void TKel3DModel::CanvasDrawFace() {
    if (!FDov)
        return;
    if (FOutputMode == TOutputMode::omModel) {
        if (FDxfType != TRosenOutputType::rtTriangle)
            return;
        struct Restore {
            TDovCanvas& dov;
            std::int32_t group;
            ~Restore() { dov.GroupNo = group; }
        } restore{*FDov, FDov->GroupNo};
        for (std::size_t g = 0; g < FAttrKeys.size(); ++g) {
            if (FAttrKeys[g].Mode == 0)
                continue;
            FDov->GroupNo = FAttrKeys[g].GetGroupNo();
            SetColor(0);
            for (const TDrawFace* face : FAttrFaces[g])
                if (face->TextureIdx < 0)
                    CanvasFace(face->VertexIdx);
        }
        return;
    }
    ForEachCanvasFace([this](const std::vector<std::int32_t>& idx) { CanvasFace(idx); });
}

void TKel3DModel::ForEachCanvasFace(const std::function<void(const std::vector<std::int32_t>&)>& each) {
    // Untextured and then textured faces of every colour, culled lists first.
    auto pass = [&](const std::array<TFaceList, kColorCount>& lists, bool textured) {
        UnBindTexture();
        for (int i = 0; i < kColorCount; ++i) {
            const TFaceList& list = lists[static_cast<std::size_t>(i)];
            if (list.empty())
                continue;
            SetColor(i);
            for (const auto& face : list) {
                if ((face->TextureIdx >= 0) != textured)
                    continue;
                if (textured)
                    BindTexture(face->TextureIdx);
                each(face->VertexIdx);
            }
        }
        UnBindTexture();
    };
    if (FValidFace_Cull) {
        pass(FFaceList_Cull, false);
        pass(FFaceList_Cull, true);
    }
    if (FValidFace) {
        pass(FFaceList, false);
        pass(FFaceList, true);
    }
}

void TKel3DModel::CanvasFaceOutlines() {
    if (!FDov)
        return;
    auto outline = [this](TMakePolyline piece) {
        if (piece.Count() < 3)
            return;
        piece.AddPoint(piece.GetPoint(0));
        FDov->PlotPolyLineZ(piece);
    };
    ForEachCanvasFace([&](const std::vector<std::int32_t>& indices) {
        faces::TCalcedFace f;
        faces::CalcFace(FVertex.data(), indices, f);
        if (f.Cnt < 3)
            return;
        if (!FInnerPolyList || FInnerPolyList->Count() == 0) {
            TMakePolyline piece;
            for (std::int32_t k = 0; k < f.Cnt; ++k)
                piece.AddPoint(DrawingPoint(f.VertexIdx[static_cast<std::size_t>(k)]));
            outline(std::move(piece));
            return;
        }
        // Cut as the faces are: triangle by triangle.
        ForEachTriangle(FVertex.data(), f, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
            const TPointX tri[3] = {DrawingPoint(a), DrawingPoint(b), DrawingPoint(c)};
            for (TMakePolyline& piece : CutByInnerPolygons(tri, *FInnerPolyList))
                outline(std::move(piece));
        });
    });
}

bool TKel3DModel::HasPolylines() const {
    for (const auto& list : FPolyList)
        for (const TM3DPolyline& pl : list)
            if (pl.Count >= 2)
                return true;
    return false;
}

void TKel3DModel::CanvasPolyline() {
    for (int i = 0; i < kColorCount; ++i) {
        const auto& list = FPolyList[static_cast<std::size_t>(i)];
        if (list.empty())
            continue;
        SetColor(i);
        if (!FDov)
            continue;
        for (const TM3DPolyline& pl : list) {
            if (pl.Count < 2)
                continue;
            if (FCanvasPoints.size() < static_cast<std::size_t>(pl.Count))
                FCanvasPoints.resize(static_cast<std::size_t>(pl.Count));
            for (std::int32_t k = 0; k < pl.Count; ++k)
                FCanvasPoints[static_cast<std::size_t>(k)] =
                    DrawingPoint(pl.VertexIdx[static_cast<std::size_t>(k)]);
            FDov->PlotPolyLineZ(pl.Count, FCanvasPoints.data());
        }
    }
}

void TKel3DModel::CanvasShapeAttrs(const TRetainPolygon& shape, bool lighting, int fill) {
    FDov->Color = shape.Color;
    FDov->SetLayerNo(FDov->addLayer(ToAnsi(shape.LayerName), shape.Color, 0));
    FDov->SetLighting(lighting);
    FDov->SetFillAttr(static_cast<TBrelFillAttr>(fill));
}

void TKel3DModel::CanvasRetained(const TPolygonList& list, int fill, bool lighting, bool polygon) {
    if (!FDov)
        return;
    for (const auto& shape : list) {
        CanvasShapeAttrs(*shape, lighting, fill);
        // A copy: the retained shape stays as it is.
        TMakePolyline p;
        for (const TPointX& q : shape->Polyline.Points())
            p.AddPoint(Exchanged(q));
        if (polygon)
            FDov->PlotPolygonZ(p);
        else
            FDov->PlotPolyLineZ(p);
    }
}

void TKel3DModel::CanvasCircle() {
    if (!FDov)
        return;
    struct L {
        TCircleList* list;
        int fill;
        bool lighting;
    } lists[] = {{&FOnCircleSolid, 1, true},
                 {&FOffCircleSolid, 1, false},
                 {&FOnCircleLine, 2, true},
                 {&FOffCircleLine, 2, false},
                 {&FNotAttrCircle, 0, false}};
    for (const L& l : lists)
        for (const auto& shape : *l.list) {
            CanvasShapeAttrs(*shape, l.lighting, l.fill);
            const TCircle c = shape->OrgRec;
            FDov->PlotArcZ(c.dX, c.dY, c.dZ, c.dR, c.dS1, c.dS2,
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(c.nMode) & 0xFFFF0000u));
        }
}

void TKel3DModel::CanvasEllipse() {
    if (!FDov)
        return;
    struct L {
        TEllipseList* list;
        int fill;
        bool lighting;
    } lists[] = {{&FOnEllipseLine, 2, true},
                 {&FOffEllipseLine, 2, false},
                 {&FOnEllipseSolid, 1, true},
                 {&FOffEllipseSolid, 1, false},
                 {&FNotAttrEllipse, 0, false}};
    for (const L& l : lists)
        for (const auto& shape : *l.list) {
            CanvasShapeAttrs(*shape, l.lighting, l.fill);
            const TEllipse e = shape->OrgRec;
            FDov->PlotEllipseZ(e.dX, e.dY, e.dZ, e.dR1, e.dR2, e.dS1, e.dS2, e.dRad,
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(e.nMode) & 0xFFFF0000u));
        }
}

void TKel3DModel::CanvasLine() {
    CanvasRetained(FOnPolyline, 1, true, false);
    CanvasRetained(FOffPolyline, 2, false, false);
    CanvasRetained(FNotAttrPolygon, 0, true, false);
}

void TKel3DModel::CanvasPolygonList() {
    CanvasRetained(FOnPolygonSolid, 1, true, true);
    CanvasRetained(FOffPolygonSolid, 1, false, true);
    CanvasRetained(FOnPolyline, 2, true, false);
    CanvasRetained(FOffPolyline, 2, false, false);
    CanvasRetained(FNotAttrPolygon, 0, false, false);
}

void TKel3DModel::CanvasPolylineList() {
    CanvasRetained(FOnPolyline, 2, true, false);
    CanvasRetained(FOffPolyline, 2, false, false);
    CanvasRetained(FNotAttrPolygon, 0, false, false);
}

void TKel3DModel::CanvasTranslucent() {
    CanvasRetained(FOnPolygonSolid, 1, true, true);
    CanvasRetained(FOffPolygonSolid, 1, false, true);
    CanvasRetained(FOnPolyline, 2, true, true);
    CanvasRetained(FOffPolyline, 2, false, true);
    CanvasRetained(FNotAttrPolygon, 0, true, true);
}

} // namespace kel
