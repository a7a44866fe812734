#pragma once
// The large bench drawing shared by the rendering and hit-test benchmarks:
// 1 M figures over 10 x 10 km (700k lines, 200k polylines of 10 vertices,
// 50k arcs, 50k texts, a fifth of the texts turned; 64 layers, solid and
// dashed styles), shown on 4000 x 3000 pixels; beside it the road plan and
// the clustered site of BenchDrawings.h as drawings.
#include "BenchDrawings.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/FigurePages.h"
#include "engine/render/AreaIndex.h"
#include "platform/sys/Codec.h"
#include "plot/Plotan.h"

#include <QGuiApplication>

#include <cmath>
#include <numbers>
#include <random>

namespace kel::bench {

inline constexpr int kW = 4000, kH = 3000;

inline QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "kel_bench";
    static char* argv[] = {name, nullptr};
    // Headless unless a platform is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

template <class T> T* Rec() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

struct TBig {
    TPlotCtl* plot = nullptr;
    double extent = 10000;
};

// A drawing of the bench's view (1:1000 on A4) with layers 0 .. layers - 1.
inline TBig NewBenchDrawing(int layers) {
    TBig b;
    b.plot = NewPlotCtl();
    InitDrawingDefaults(b.plot);
    for (int i = 0; i < 5; ++i)
        b.plot->lpLine[i]->LineWeight = 0;
    auto* v = Rec<TSetViewAngle>();
    v->nScale = 1000;
    v->PaperSize.nWidth = 297;
    v->PaperSize.nHeight = 210;
    b.plot->lpViewAngle[0] = b.plot->lpViewAngle[1] = v;
    for (int l = 2; l < layers; ++l) {
        auto* layer = Rec<TSetLayer>();
        layer->nNo = l;
        layer->bVisible = -1;
        b.plot->lpLayer[l] = layer;
    }
    return b;
}

// Rectangles and index of a built drawing, as a loaded drawing has them.
inline void SettleBenchDrawing(TBig& b) {
    brelUpdateDRect(b.plot, 1000);
    // Timed plots meet the records on the huge pages the index asked for.
    figure_pages::WaitSettled();
}

inline TBig Build(int64_t total) {
    TBig b = NewBenchDrawing(64);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> pos(0, b.extent), step(-20, 20), ang(0, 2 * std::numbers::pi);
    TBlock* block = FindBlockByNo(b.plot, 0);
    const int64_t lines = total * 70 / 100, polys = total * 20 / 100, arcs = total * 5 / 100;
    const AnsiString label = ToAnsi("測点12");
    for (int64_t i = 0; i < total; ++i) {
        THeader* h = AppendNewFigure(block);
        h->nLayer = uint16_t(i % 64);
        h->nColor = 0x3000000 | int32_t(i * 2654435761u % 0xFFFFFF);
        h->nAttr = int16_t(i % 2); // SOLID, DASH
        const double x = pos(rng), y = pos(rng);
        if (i < lines) {
            auto* l = Rec<TLine>();
            l->dX1 = x;
            l->dY1 = y;
            l->dX2 = x + step(rng);
            l->dY2 = y + step(rng);
            h->nType = BREL_LINE;
            h->lpData = l;
        } else if (i < lines + polys) {
            auto* p = Rec<TPolyLine>();
            AllocPolyLine(*p, 10);
            double px = x, py = y;
            for (int k = 0; k < 10; ++k) {
                p->lpPoint[k] = TPointX(px, py);
                px += step(rng);
                py += step(rng);
            }
            h->nType = BREL_POLYLINE;
            h->lpData = p;
        } else if (i < lines + polys + arcs) {
            auto* c = Rec<TCircle>();
            c->dX = x;
            c->dY = y;
            c->dR = 5 + std::fabs(step(rng));
            c->dS1 = ang(rng);
            c->dS2 = c->dS1 + 1.5;
            h->nType = BREL_CIRCLE;
            h->lpData = c;
        } else {
            auto* t = Rec<TText>();
            t->lpStr = BrelStrAlloc(label);
            t->dX = x;
            t->dY = y;
            t->dHeight = 2.5;
            t->nBase = 10;
            t->dS = i % 5 == 0 ? ang(rng) : std::numbers::pi / 2;
            h->nType = BREL_TEXT;
            h->lpData = t;
        }
    }
    SettleBenchDrawing(b);
    return b;
}

// The sink of BenchDrawings.h that appends each figure to a drawing's
// block.
struct TPlotSink {
    TBlock* Block;
    THeader* Figure(const TBenchStyle& s, uint32_t type, void* data) {
        THeader* h = AppendNewFigure(Block);
        h->nLayer = s.Layer;
        h->nColor = s.Color;
        h->nAttr = s.Attr;
        h->nType = type;
        h->lpData = data;
        return h;
    }
    static void Points(TPolyLine& p, const double* xy, int n) {
        for (int k = 0; k < n; ++k)
            p.lpPoint[k] = TPointX(xy[2 * k], xy[2 * k + 1]);
    }
    void Line(const TBenchStyle& s, double x1, double y1, double x2, double y2) {
        auto* l = Rec<TLine>();
        l->dX1 = x1, l->dY1 = y1, l->dX2 = x2, l->dY2 = y2;
        Figure(s, BREL_LINE, l);
    }
    void Poly(const TBenchStyle& s, const double* xy, int n) {
        auto* p = Rec<TPolyLine>();
        AllocPolyLine(*p, n);
        Points(*p, xy, n);
        Figure(s, BREL_POLYLINE, p);
    }
    // In memory a polygon repeats its first point after its last.
    void Polygon(const TBenchStyle& s, const double* xy, int n) {
        auto* p = Rec<TPolyLine>();
        AllocPolyLine(*p, n + 1);
        Points(*p, xy, n);
        p->lpPoint[n] = p->lpPoint[0];
        p->nN = n;
        Figure(s, BREL_POLYGON, p);
    }
    void Fill(const TBenchStyle& s, const double* xy, int n) {
        auto* f = Rec<THatchSolid>();
        AllocPolyLine(f->Outer, n);
        Points(f->Outer, xy, n);
        Figure(s, BREL_HATCHSOLID, f);
    }
    void Circle(const TBenchStyle& s, double x, double y, double r, double s1, double s2) {
        auto* c = Rec<TCircle>();
        c->dX = x, c->dY = y, c->dR = r, c->dS1 = s1, c->dS2 = s2;
        Figure(s, BREL_CIRCLE, c);
    }
    void Text(const TBenchStyle& s, double x, double y, double height, double angle,
              const AnsiString& label) {
        auto* t = Rec<TText>();
        t->lpStr = BrelStrAlloc(label);
        t->dX = x, t->dY = y, t->dHeight = height, t->nBase = 10, t->dS = angle;
        Figure(s, BREL_TEXT, t);
    }
};

// The road plan and the clustered site of BenchDrawings.h as drawings.
inline TBig BuildDrawing(TBenchDrawing kind, int64_t total) {
    if (kind == TBenchDrawing::Uniform)
        return Build(total);
    TBig b = NewBenchDrawing(kind == TBenchDrawing::Site ? 1002 : 64);
    TPlotSink sink{FindBlockByNo(b.plot, 0)};
    if (kind == TBenchDrawing::RoadPlan)
        MakeRoadPlan(sink, total, b.extent);
    else
        MakeSite(sink, total, b.extent);
    SettleBenchDrawing(b);
    return b;
}

inline TBig& Big() {
    static TBig b = Build(1000000);
    return b;
}

// The bench drawing of the given kind, 10^6 figures, built at first use.
inline TBig& BenchDrawing(TBenchDrawing kind) {
    if (kind == TBenchDrawing::Uniform)
        return Big();
    if (kind == TBenchDrawing::RoadPlan) {
        static TBig road = BuildDrawing(kind, 1000000);
        return road;
    }
    static TBig site = BuildDrawing(kind, 1000000);
    return site;
}

// The whole extent (or a part of it) fitted into the image.
inline void FitCtrl(TMgrCtrl& ctl, gdi::TGdiDevice* dev, double x0, double y0, double size) {
    mgrInit(&ctl, dev);
    mgrSetVVPort(&ctl, kW, kH);
    mgrSetVVSize(&ctl, kW * 25.4 / 96, kH * 25.4 / 96);
    mgrSetVPort(&ctl, 0, 0, kW, kH);
    mgrSetAxis(&ctl, 1);
    const double paperMm = kH * 25.4 / 96;
    mgrSetScale(&ctl, int32_t(std::ceil(size * 1000 / paperMm)));
    mgrSetV0Point(&ctl, 0, 0, x0, y0, 0);
}

} // namespace kel::bench
