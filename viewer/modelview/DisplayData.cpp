// Sorting a drawing into the model viewer's draw lists and building the
// vertex batches of its display lists.
#include "viewer/modelview/DisplayData.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/CircleDivision.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/Tessellate.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

bool IsLit(const THeader& h) { return h.GetFillAttr() != mfNotFillAttr && h.GetLighting(); }

bool HeightsValid(const THeader& h, bool RoadModel) {
    const unsigned kind = h.nAllowZ & 3u;
    return kind == kAllowZEntered || (kind == kAllowZNotEntered && RoadModel);
}

int32_t LayerColor(const TPlotCtl& Plot, int32_t Layer) {
    if (Layer >= 0 && Layer < kLayerCount && Plot.lpLayer[Layer])
        return Plot.lpLayer[Layer]->nColor;
    return 0;
}

int32_t ColorNoOf(const TPlotCtl& Plot, const THeader& h) {
    return h.nColor == 256 ? LayerColor(Plot, h.nLayer) : h.nColor;
}

struct TSorter {
    const TPlotCtl& Plot;
    const TVMSortParams& P;
    TVMDrawLists& L;

    TPointX Model(const TPointX& s) const {
        return {s.dY - P.Origin.dY, s.dX - P.Origin.dX, s.dZ - P.Origin.dZ};
    }
    void Range(double z) {
        L.Range.Low = std::min(L.Range.Low, z);
        L.Range.High = std::max(L.Range.High, z);
    }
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
        for (int i = 0; i < n + (closed && n > 0 ? 1 : 0); ++i) {
            const TPointX m = Model(pts[i < n ? i : 0]);
            if (!pl.Pts.empty() && std::fabs(pl.Pts.back().dX - m.dX) < 5e-9 &&
                std::fabs(pl.Pts.back().dY - m.dY) < 5e-9 && std::fabs(pl.Pts.back().dZ - m.dZ) < 5e-9)
                continue;
            pl.Pts.push_back(m);
            Extent(m);
            if (valid)
                Range(pts[i < n ? i : 0].dZ);
        }
        (void)h;
        return pl;
    }
    void FileLine(const THeader& h, TVMPolyline&& pl, bool valid, bool solid, bool hataList) {
        if (pl.Pts.empty())
            return;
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
    void AddPoint(const TPointX& s, int32_t color, bool valid) {
        const TPointX m = Model(s);
        auto& pts = valid ? L.Points : L.PointsNZ;
        auto& col = valid ? L.PointColor : L.PointNZColor;
        if (!pts.empty() && std::fabs(pts.back().dX - m.dX) < 5e-9 && std::fabs(pts.back().dY - m.dY) < 5e-9 &&
            std::fabs(pts.back().dZ - m.dZ) < 5e-9)
            return; // equal to the last one
        pts.push_back(m);
        col.push_back(color);
        Extent(m);
        if (valid)
            Range(s.dZ);
    }

    void Figure(THeader& h) {
        const bool valid = HeightsValid(h, P.RoadModel);
        const int32_t word = FigureColorWord(Plot, h, P);
        const uint32_t type = h.nType;
        const int layer = h.nLayer;
        auto* poly = (type == BREL_POLYLINE || type == BREL_POLYGON) ? static_cast<TPolyLine*>(h.lpData) : nullptr;

        if (layer == LU_TIN && type == BREL_POLYGON &&
            (h.GetFillAttr() == mfNotFillAttr || h.GetFillAttr() == mfOnFill)) {
            if (P.MeshExtents || !poly || poly->nN != 3)
                return;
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
            TVMPolyline pl = Take(h, poly->lpPoint, poly->nN, type == BREL_POLYGON, valid, word);
            (IsLit(h) ? L.OnContour : L.OffContour).push_back(std::move(pl));
            return;
        }
        if (layer == LU_TIN_TRANS) {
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
                const int32_t keep = h.nColor;
                for (int32_t i = 0; i < pc->nN; ++i) {
                    const TPointXColor& q = pc->lpPoint[i];
                    if (!q.bPlot)
                        continue;
                    h.nColor = q.nColor;
                    const unsigned kind = q.nAllowZ & 3u;
                    const bool v = kind == kAllowZEntered || (kind == kAllowZNotEntered && P.RoadModel);
                    AddPoint(q.Pnt, FigureColorWord(Plot, h, P), v);
                }
                h.nColor = keep;
            }
            return;
        case BREL_LINE: {
            const auto* ln = static_cast<TLine*>(h.lpData);
            if (!ln || (ln->dX1 == ln->dX2 && ln->dY1 == ln->dY2 && ln->dZ1 == ln->dZ2))
                return;
            const TPointX two[2] = {{ln->dX1, ln->dY1, ln->dZ1}, {ln->dX2, ln->dY2, ln->dZ2}};
            FileLine(h, Take(h, two, 2, false, valid, word), valid, false, true);
            return;
        }
        case BREL_CIRCLE: {
            // The outline as the engine divides it, at the figure's height;
            // a filled arc is closed through its centre.
            const auto* c = static_cast<TCircle*>(h.lpData);
            if (!c)
                return;
            TCircle copy = *c;
            copy.PlotPoly = TPolyLine();
            if (!DivideCircleToPlotPoly(&copy))
                return;
            std::vector<TPointX> pts;
            const bool solid = h.GetFillAttr() == mfOnFill;
            if (solid && copy.IsArc())
                pts.push_back({c->dX, c->dY, c->dZ});
            for (int i = 0; i < copy.PlotPoly.nN; ++i)
                pts.push_back({copy.PlotPoly.lpPoint[i].dX, copy.PlotPoly.lpPoint[i].dY, c->dZ});
            FreePolyLine(copy.PlotPoly);
            if (solid && copy.IsArc())
                pts.push_back({c->dX, c->dY, c->dZ});
            if (valid)
                Range(c->dZ);
            FileLine(h, Take(h, pts.data(), int(pts.size()), false, valid, word), valid, solid, false);
            return;
        }
        case BREL_TEXT:
        case BREL_SXFTEXT:
            L.Text.push_back(&h);
            return;
        case BREL_POLYLINE:
            if (poly && poly->nN >= 1)
                FileLine(h, Take(h, poly->lpPoint, poly->nN, false, valid, word), valid, false, true);
            return;
        case BREL_POLYGON: {
            if (!poly || poly->nN < 1)
                return;
            const bool keep = !P.RoadModel || IsSystemLayer(layer) || h.GetFillAttr() != mfNotFillAttr;
            if (!keep)
                return; // left to the road-model faces
            FileLine(h, Take(h, poly->lpPoint, poly->nN, true, valid, word), valid, h.GetFillAttr() == mfOnFill,
                     true);
            return;
        }
        case BREL_DIBDATA:
            if (h.lpData)
                L.Dib.push_back(&h);
            return;
        default:
            return;
        }
    }
};

template <class F> void ForShownFigures(TPlotCtl& Plot, F&& f) {
    for (TBlock* b = Plot.lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (brelHeaderVisible(&Plot, h))
                f(*h);
}

} // namespace

void TVMDrawLists::Clear() { *this = TVMDrawLists(); }

TPointX DrawingOrigin(const TPlotCtl& Plot) {
    const TSetViewAngle* v = Plot.lpViewAngle[0];
    return v ? TPointX{v->dX, v->dY, 0} : TPointX{0, 0, 0};
}

int32_t FigureColorWord(const TPlotCtl& Plot, const THeader& H, const TVMSortParams& P) {
    const int32_t no = ColorNoOf(Plot, H);
    uint32_t rgb = 0;
    if (no != 7 && no != 9) {
        const TGlRGB c = ColorNoToGlRGB(no, false);
        rgb = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
    }
    const bool selected = P.Selection && P.Selection->count(&H);
    if (selected)
        return int32_t(rgb);
    int32_t style = P.LineStyleColorNo ? P.LineStyleColorNo(H, no) : (no & 0xFF);
    if (style <= 0 || style > 255)
        style = 255; // the high byte must stay non-zero for a figure that is not selected
    return int32_t(rgb | uint32_t(style) << 24);
}

void MakeDrawLists(TPlotCtl& Plot, const TVMSortParams& P, TVMDrawLists& L) {
    L.Clear();
    L.Range.Low = 1e10;
    L.Range.High = -1e10;
    L.ShapeRect[0] = L.ShapeRect[1] = 1e10;
    L.ShapeRect[2] = L.ShapeRect[3] = -1e10;
    TSorter s{Plot, P, L};
    ForShownFigures(Plot, [&](THeader& h) { s.Figure(h); });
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
    if (L.Range.Low > L.Range.High)
        L.Range.Low = L.Range.High = 0;
    L.Range.SetRecip();
}

void MakeRoadFaceList(TPlotCtl& Plot, TVMDrawLists& L) {
    L.PtHeadTin.clear();
    ForShownFigures(Plot, [&](THeader& h) {
        if (h.nType == BREL_POLYGON && !IsSystemLayer(h.nLayer) && h.GetFillAttr() == mfNotFillAttr)
            L.PtHeadTin.push_back(&h);
    });
}

TVMFHeaderBackup::TVMFHeaderBackup(TPlotCtl& Plot) {
    ForShownFigures(Plot, [&](THeader& h) {
        if (h.nLayer == LU_HATA || (h.nLayer >= LU_TIN_TRANS && h.nLayer <= LU_YOUCHI))
            return;
        TItem it{&h, h.nType, h.nLayer, h.nColor, h.nAttr, -1};
        TColorRef color = 0;
        int32_t pen = 0;
        ResolveHeaderColor(&Plot, &h, h.nColor, h.nAttr, color, pen);
        h.nLayer = LU_YOUCHI;
        h.nColor = int32_t(0x3000000 + (color & 0xFFFFFF));
        h.nAttr = int16_t(pen);
        if (h.nType == BREL_POLYGON && h.GetFillAttr() == mfNotFillAttr && h.lpData) {
            auto* pl = static_cast<TPolyLine*>(h.lpData);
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
        if (it.Count >= 0)
            static_cast<TPolyLine*>(it.Head->lpData)->nN = it.Count;
    }
}

// ---- batches

int TVMBatch::RunCount(TVMPrim p) const {
    return int(std::count_if(Runs.begin(), Runs.end(), [p](const TVMRun& r) { return r.Prim == p; }));
}

void TVMBatch::Add(TVMPrim Prim, const std::vector<TPointX>& Pts, const std::vector<TGlRGB>& Colors, double ZMid,
                   bool Lighting, uint8_t Alpha, float PointSize) {
    if (Pts.empty())
        return;
    TVMRun r;
    r.Prim = Prim;
    r.First = VertexCount();
    r.Count = int(Pts.size());
    r.Lighting = Lighting;
    r.Alpha = Alpha;
    r.PointSize = PointSize;
    for (size_t i = 0; i < Pts.size(); ++i) {
        Xyz.push_back(float(Pts[i].dX));
        Xyz.push_back(float(Pts[i].dY));
        Xyz.push_back(float(Pts[i].dZ - ZMid));
        Rgb.push_back(i < Colors.size() ? Colors[i] : TGlRGB{});
    }
    // Consecutive runs of the same kind of separate triangles merge.
    if (Prim == TVMPrim::Triangles && !Runs.empty() && Runs.back().Prim == Prim &&
        Runs.back().Lighting == Lighting && Runs.back().Alpha == Alpha &&
        Runs.back().First + Runs.back().Count == r.First) {
        Runs.back().Count += r.Count;
        return;
    }
    Runs.push_back(r);
}

namespace {

std::vector<TPointX> TriangleOf(const THeader& h, const TPointX& O) {
    const auto* p = static_cast<const TPolyLine*>(h.lpData);
    std::vector<TPointX> t;
    for (int i = 0; i < 3; ++i)
        t.push_back({p->lpPoint[i].dY - O.dY, p->lpPoint[i].dX - O.dX, p->lpPoint[i].dZ - O.dZ});
    // Counter-clockwise seen from above.
    const double cross = (t[1].dX - t[0].dX) * (t[2].dY - t[0].dY) - (t[1].dY - t[0].dY) * (t[2].dX - t[0].dX);
    if (cross < 0)
        std::swap(t[1], t[2]);
    return t;
}

// Triangles of a face: three points as they are, more through the
// tessellator (concave faces too).
void AddFace(TVMBatch& B, const std::vector<TPointX>& Pts, TGlRGB C, double ZMid, bool Lit, uint8_t Alpha,
             bool Reverse) {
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
        for (int i = 0; i < out.Count(); ++i)
            if (out[i].Count() == 3)
                tri.insert(tri.end(), out[i].Addr(), out[i].Addr() + 3);
    }
    if (Reverse)
        for (size_t i = 0; i + 2 < tri.size(); i += 3)
            std::swap(tri[i + 1], tri[i + 2]);
    B.Add(TVMPrim::Triangles, tri, std::vector<TGlRGB>(tri.size(), C), ZMid, Lit, Alpha);
}

} // namespace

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

TVMDisplayData MakeDisplayData(const TVMBuildInput& In, const TVMSwitches& S) {
    TVMDisplayData D;
    D.BuiltWith = S;
    const TVMDrawLists& L = *In.Lists;
    if (DisplayWorkCount(In, S) == 0)
        return D;
    D.Empty = false;
    D.Range = L.Range;
    D.Range.SetRecip();
    D.ZMid = L.Range.Low + (L.Range.High - L.Range.Low) * 0.5;
    static const std::vector<TVMHeightBand> kNoBands;
    const auto& bands = In.Bands ? *In.Bands : kNoBands;
    const TVMVertexColorCtx ctx{S.ColorMode, S.BackColor, D.Range, &bands};
    const double zm = D.ZMid;
    const float dot = S.DotSize ? 5.f : 2.f;
    const TPointX zero{0, 0, 0};
    auto heightColors = [&](const std::vector<TPointX>& pts) {
        std::vector<TGlRGB> c;
        for (const auto& p : pts)
            c.push_back(ElevationColor(S.ColorMode, p.dZ + In.Origin.dZ, D.Range, bands));
        return c;
    };
    (void)zero;

    // Meshes: one batch each, in height colours.
    auto meshBatch = [&](TDwaDelaunay& m, TVMBatch& b, bool fixed) {
        if (!S.TinDraw)
            return;
        for (const auto& face : m.GetTinListA()) {
            if (face.size() != 3)
                continue;
            std::vector<TPointX> t;
            for (const auto& v : face)
                t.push_back({v.dY - In.Origin.dY, v.dX - In.Origin.dX, v.dZ - In.Origin.dZ});
            if (S.PolygonRev)
                std::swap(t[1], t[2]);
            b.Add(TVMPrim::Triangles, t, fixed ? std::vector<TGlRGB>(3) : heightColors(t), zm, S.Lighting);
        }
    };
    if (In.Meshes)
        for (int i = 0; i < In.Meshes->Count(); ++i) {
            TVMBatch b;
            b.Visible = In.Meshes->GetAttr(i).Visible;
            meshBatch(In.Meshes->GetItems(i), b, false);
            D.Meshes.push_back(std::move(b));
        }
    if (In.Soils)
        for (int i = 0; i < In.Soils->Count(); ++i) {
            const TDwaDelaunayList& layer = In.Soils->GetItems(i);
            TVMBatch b;
            b.FixedColor = true;
            b.Visible = layer.Count() > 0 && layer.GetAttr(0).Visible;
            b.ColorNo = layer.Count() > 0 ? layer.GetAttr(0).Color : 0;
            for (int k = 0; k < layer.Count(); ++k)
                meshBatch(layer.GetItems(k), b, true);
            D.Soils.push_back(std::move(b));
        }

    // The list of all figures.
    TVMBatch& F = D.Figures;
    if (S.TinDraw) {
        auto tins = [&](const std::vector<THeader*>& list, bool lit) {
            for (const THeader* h : list) {
                const auto t = TriangleOf(*h, In.Origin);
                F.Add(TVMPrim::Triangles, t, heightColors(t), zm, lit);
            }
        };
        tins(L.OnTin, S.Lighting);
        tins(L.OffTin, false);
    }
    auto strips = [&](const std::vector<TVMPolyline>& list, TVMPrim prim, unsigned flags, bool lit, bool plain,
                      uint8_t alpha = 255) {
        for (const auto& pl : list) {
            std::vector<TGlRGB> c;
            for (const auto& p : pl.Pts)
                c.push_back(plain ? RGBOf(uint32_t(pl.Tag) & 0xFFFFFF)
                                  : VertexColor(pl.Tag, p.dZ + In.Origin.dZ, flags, ctx));
            F.Add(prim, pl.Pts, c, zm, lit, alpha);
            if (S.PolyDot)
                F.Add(TVMPrim::Points, pl.Pts, std::vector<TGlRGB>(pl.Pts.size(), ColorNoToGlRGB(5, S.BackColor)),
                      zm, false, 255, dot);
        }
    };
    if (S.ShapeDraw) {
        strips(L.OnLine, TVMPrim::LineStrip, vcForeground, S.Lighting, false);
        strips(L.OffLine, TVMPrim::LineStrip, vcForeground, false, false);
        if (!S.ZeroDraw) {
            strips(L.OnLineNZ, TVMPrim::LineStrip, vcForeground | vcNoElevation, S.Lighting, false);
            strips(L.OffLineNZ, TVMPrim::LineStrip, vcForeground | vcNoElevation, false, false);
        }
        strips(L.OnSolid, TVMPrim::Polygon, 0, S.Lighting, true);
        strips(L.OffSolid, TVMPrim::Polygon, 0, false, true);
        if (!S.ZeroDraw) {
            strips(L.OnSolidNZ, TVMPrim::Polygon, 0, S.Lighting, true);
            strips(L.OffSolidNZ, TVMPrim::Polygon, 0, false, true);
        }
    }
    if (S.HataDraw) {
        strips(L.HataLine, TVMPrim::LineStrip, vcFigureColor, false, false);
        strips(L.HataTin, TVMPrim::Polygon, vcFigureColor, false, false);
    }
    if (S.PointDraw && S.DotView) {
        auto points = [&](const std::vector<TPointX>& pts, const std::vector<int32_t>& cols, unsigned flags) {
            std::vector<TGlRGB> c;
            for (size_t i = 0; i < pts.size(); ++i)
                c.push_back(VertexColor(cols[i], pts[i].dZ + In.Origin.dZ, flags, ctx));
            F.Add(TVMPrim::Points, pts, c, zm, false, 255, dot);
        };
        points(L.Points, L.PointColor, 0);
        if (!S.ZeroDraw)
            points(L.PointsNZ, L.PointNZColor, vcNoElevation);
    }
    if (In.ExistedContour && S.ContourDraw) {
        strips(L.OnContour, TVMPrim::LineStrip, vcFigureColor, S.Lighting, false);
        strips(L.OffContour, TVMPrim::LineStrip, vcFigureColor, false, false);
    }
    if (In.RoadModel && In.Plot) {
        for (const THeader* h : L.PtHeadTin) {
            const auto* p = static_cast<const TPolyLine*>(h->lpData);
            if (!p)
                continue;
            std::vector<TPointX> pts;
            for (int i = 0; i < p->nN; ++i) {
                const TPointX m{p->lpPoint[i].dY - In.Origin.dY, p->lpPoint[i].dX - In.Origin.dX,
                                p->lpPoint[i].dZ - In.Origin.dZ};
                if (!pts.empty() && std::fabs(pts.back().dX - m.dX) < 5e-9 && std::fabs(pts.back().dY - m.dY) < 5e-9)
                    continue;
                pts.push_back(m);
            }
            if (pts.size() > 3 && std::fabs(pts.front().dX - pts.back().dX) < 5e-9 &&
                std::fabs(pts.front().dY - pts.back().dY) < 5e-9)
                pts.pop_back();
            const int32_t no = ColorNoOf(*In.Plot, *h);
            const TGlRGB c = no == 7 || no == 9 ? TGlRGB{255, 255, 255} : ColorNoToGlRGB(no, false);
            AddFace(F, pts, c, zm, S.Lighting, S.EnableAlpha ? 225 : 255, S.PolygonRev);
        }
    }
    if (S.TinDraw && S.ShapeDraw && (S.TranslucentFrame || !S.SolidDraw))
        strips(L.Translucent, TVMPrim::LineStrip, vcForeground, false, false);
    if (S.TinDraw && S.SolidDraw) {
        for (const auto& pl : L.Translucent) {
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
            if (pts.size() > 3 && std::fabs(pts.front().dX - pts.back().dX) < 5e-9 &&
                std::fabs(pts.front().dY - pts.back().dY) < 5e-9)
                pts.pop_back();
            AddFace(F, pts, c, zm, false, 128, false);
        }
    }
    return D;
}

bool NeedsRebuild(const TVMSwitches& Built, const TVMSwitches& Now) {
    // Thick lines and guide planes are drawn by the paint alone.
    return !(Built == Now);
}

} // namespace kel
