// Plots in horizontal bands on a thread pool give the pixels of the plot in
// one band, byte for byte; devices that cannot be split plot in one band.
#include "engine/drawing/BrelSettings.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawParam.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/FigureRect.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/tests/QtTestApp.h"
#include "engine/render/tests/SampleSheet.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/gdi/tests/ImageDiff.h"
#include "platform/sys/ThreadPool.h"
#include "plot/PlotanDraw.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace kel::rtest {
namespace {

// The sheet with a few thousand more figures over it and past its edges:
// lines of every slope and length (some along rows that are band edges),
// dashed and wide lines, polylines, polygons, circles and arcs, plain,
// turned and Japanese texts, in black and red, some on the hidden layer.
class PlotBands : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        p_ = NewPlotCtl();
        InitDrawingDefaults(p_);
        BuildSheet(*p_);
        p_->bLWDisp = true;
        p_->lpLine[2]->LineWeight = 5; // style 2 drawn wide
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> x(-5, 110), y(-5, 155), u(0, 1), ang(0, 2 * std::numbers::pi);
        const auto color = [&] { return u(rng) < 0.2 ? kRedNo : kBlackNo; };
        const auto style = [&]() -> int16_t { return int16_t(u(rng) < 0.7 ? 0 : u(rng) < 0.5 ? 1 : 2); };
        const auto layer = [&]() -> uint16_t { return u(rng) < 0.05 ? 5 : 0; };
        for (int i = 0; i < 2500; ++i) {
            const double x1 = x(rng), y1 = y(rng), len = u(rng) < 0.2 ? 60 : 4 * u(rng), a = ang(rng);
            SheetLine(*p_, x1, y1, x1 + len * std::cos(a), y1 + len * std::sin(a), color(), style(), layer());
        }
        // Lines along rows and columns, as long as the sheet.
        for (int i = 0; i < 40; ++i) {
            const double at = 105.0 * i / 40;
            SheetLine(*p_, at, -2, at, 150, color(), style());
            SheetLine(*p_, -2, at * 1.4, 108, at * 1.4, color(), style());
        }
        for (int i = 0; i < 400; ++i) {
            std::vector<TPointX> pts;
            double px = x(rng), py = y(rng);
            for (int k = 0; k < 6; ++k) {
                pts.emplace_back(px, py);
                px += 6 * (u(rng) - 0.5);
                py += 6 * (u(rng) - 0.5);
            }
            const bool closed = i % 4 == 0;
            auto* pl = NewRecord<TPolyLine>();
            AllocPolyLine(*pl, int32_t(pts.size()) + (closed ? 1 : 0));
            for (size_t k = 0; k < pts.size(); ++k)
                pl->lpPoint[k] = pts[k];
            if (closed)
                pl->lpPoint[pts.size()] = pts[0];
            SheetFigure(*p_, closed ? BREL_POLYGON : BREL_POLYLINE, pl, color(), style(), layer());
        }
        for (int i = 0; i < 300; ++i) {
            auto* c = NewRecord<TCircle>();
            c->dX = x(rng);
            c->dY = y(rng);
            c->dR = 0.5 + 8 * u(rng);
            c->dS1 = ang(rng);
            c->dS2 = i % 3 == 0 ? c->dS1 + 2 * std::numbers::pi : c->dS1 + 4 * u(rng);
            SheetFigure(*p_, BREL_CIRCLE, c, color(), style(), layer());
        }
        const char* words[] = {"ABC", "道路", "測点12", "No.3+20"};
        for (int i = 0; i < 300; ++i) {
            THeader* h = SheetText(*p_, words[i % 4], x(rng), y(rng), 1 + 4 * u(rng));
            auto* t = static_cast<TText*>(h->lpData);
            if (i % 3 == 0)
                t->dS = ang(rng);
            h->nColor = color();
            h->nLayer = layer();
        }
        SetFontCellFactor(nullptr);
    }
    void TearDown() override {
        SetPlotBands(0);
        DeletePlotCtl(p_);
    }

    // The plot on a device at dpi, inside frame (null: the whole device),
    // in count bands on pool.
    void PlotOn(gdi::TGdiDevice& dev, double dpi, int count, TThreadPool* pool,
                const gdi::TGdiRect* frame = nullptr) {
        SetPlotBands(count, pool);
        TMgrCtrl ctl{};
        SetupViewCtrl(p_, ctl, &dev, dpi);
        EnsureAreaIndex(p_, ctl.lScale);
        const gdi::TGdiRect whole{0, 0, ctl.lvvPixel[0], ctl.lvvPixel[1]};
        brelPlot(&ctl, p_, frame ? frame : &whole);
        SetPlotBands(0);
    }
    static int Width(double dpi) { return int(std::round(297 * dpi / 25.4)); }
    static int Height(double dpi) { return int(std::round(210 * dpi / 25.4)); }
    QImage Render(double dpi, int count, TThreadPool* pool, const gdi::TGdiRect* frame = nullptr) {
        gdi::TQtImageDevice dev(Width(dpi), Height(dpi), int(dpi));
        PlotOn(dev, dpi, count, pool, frame);
        dev.End();
        return dev.Image().copy();
    }

    TPlotCtl* p_ = nullptr;
};

TEST_F(PlotBands, BandedImagesEqualTheOneBandImage) {
    TThreadPool one(1), four(4);
    for (double dpi : {96.0, 300.0}) {
        const QImage ref = Render(dpi, 1, nullptr);
        ASSERT_FALSE(ref.isNull());
        for (int count : {2, 3, 7, 16})
            for (TThreadPool* pool : {&one, &four}) {
                const TPlotBandStats before = GetPlotBandStats();
                const QImage banded = Render(dpi, count, pool);
                const TPlotBandStats after = GetPlotBandStats();
                EXPECT_EQ(after.Banded, before.Banded + 1);
                EXPECT_EQ(after.Redrawn, before.Redrawn) << dpi << " dpi, " << count << " bands: drawn again";
                EXPECT_EQ(testing::DifferingRows(banded, ref), "")
                    << dpi << " dpi, " << count << " bands, pool " << pool->MaxWorkers();
            }
        // Bands chosen by the pool and the height.
        EXPECT_EQ(testing::DifferingRows(Render(dpi, 0, &four), ref), "") << dpi << " dpi, automatic bands";
    }
}

// Held to one processor, the automatic choice plots without bands (a band
// for the worker would only take turns with the caller); with two it bands.
TEST_F(PlotBands, AutomaticBandsFollowTheUsableProcessors) {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved))
            cpus.push_back(c);
    TThreadPool four(4);
    for (size_t n : {size_t(1), size_t(2)}) {
        if (n > cpus.size())
            continue;
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < n; ++i)
            CPU_SET(cpus[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        const TPlotBandStats before = GetPlotBandStats();
        (void)Render(96, 0, &four);
        const TPlotBandStats after = GetPlotBandStats();
        EXPECT_EQ(after.Banded - before.Banded, n == 1 ? 0u : 1u) << n << " processors";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST_F(PlotBands, WideLinesOverBandEdges) {
    p_->lpLine[2]->LineWeight = 400;
    const QImage ref = Render(96, 1, nullptr);
    TThreadPool four(4);
    EXPECT_EQ(testing::DifferingRows(Render(96, 7, &four), ref), "");
}

TEST_F(PlotBands, FrameSmallerThanTheImage) {
    const gdi::TGdiRect frame{137, 101, 901, 577};
    const QImage ref = Render(96, 1, nullptr, &frame);
    TThreadPool four(4);
    for (int count : {3, 7, 16})
        EXPECT_EQ(testing::DifferingRows(Render(96, count, &four, &frame), ref), "") << count << " bands";
}

TEST_F(PlotBands, OnePercentWindow) {
    // A tenth of the scale: a hundredth of the sheet, the figures far past
    // the image's edges.
    p_->lpViewAngle[0]->nScale = int32_t(kSheetScale / 10);
    const QImage ref = Render(96, 1, nullptr);
    TThreadPool four(4);
    for (int count : {2, 7, 16})
        EXPECT_EQ(testing::DifferingRows(Render(96, count, &four), ref), "") << count << " bands";
}

// The window plotted after the whole sheet (every device rectangle
// renewed, most changed) and plotted again at once (every rectangle found
// as it was) gives the pixels of its first plot, in one band and in
// several.
TEST_F(PlotBands, WindowAfterOtherViewsEqualsItsFirstPlot) {
    const int32_t sheetScale = p_->lpViewAngle[0]->nScale;
    const auto window = [&](int count, TThreadPool* pool) {
        p_->lpViewAngle[0]->nScale = int32_t(kSheetScale / 10);
        const QImage image = Render(96, count, pool);
        p_->lpViewAngle[0]->nScale = sheetScale;
        return image;
    };
    const QImage first = window(1, nullptr);
    TThreadPool three(3);
    for (int count : {1, 5}) {
        const QImage whole = Render(96, count, &three);
        EXPECT_NE(testing::DifferingRows(whole, first), "");
        EXPECT_EQ(testing::DifferingRows(window(count, &three), first), "")
            << count << " bands after the sheet";
        EXPECT_EQ(testing::DifferingRows(window(count, &three), first), "") << count << " bands again";
    }
}

// The scale-dependent figures (texts here) are found near a window through
// a grid of their own: every window, view and turn gives the pixels of the
// plot that walks all of them, and the grid passes over most of them. After
// a change of a text's place (a renewal of its world rectangle) or of the
// list, plotted first with the grid made before the change, the plot still
// equals the walk's.
TEST_F(PlotBands, ScaledFiguresNearTheWindowDrawAsTheWalkDraws) {
    // A drawing of texts and a few lines alone.
    DeletePlotCtl(p_);
    p_ = NewPlotCtl();
    InitDrawingDefaults(p_);
    SheetView(*p_);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(-5, 110), y(-5, 155), u(0, 1), ang(0, 2 * std::numbers::pi);
    for (int i = 0; i < 200; ++i)
        SheetLine(*p_, x(rng), y(rng), x(rng), y(rng));
    std::vector<THeader*> texts;
    const char* words[] = {"W", "道路中心線", "No.12+5.00", "測点"};
    for (int i = 0; i < 1500; ++i) {
        // Long texts reach far from the cell their centre falls in.
        THeader* h = SheetText(*p_, words[i % 4], x(rng), y(rng), i % 50 == 0 ? 12 : 0.5 + 3 * u(rng));
        auto* t = static_cast<TText*>(h->lpData);
        if (i % 4 == 1)
            t->dS = ang(rng);
        if (i % 7 == 0) {
            t->dMvX = 3 * u(rng);
            t->dMvY = -2 * u(rng);
        }
        h->nColor = i % 5 == 0 ? kRedNo : kBlackNo;
        texts.push_back(h);
    }
    texts[3]->UnknownRect = 2; // renewed by the plot as it meets it
    const gdi::TGdiRect frames[] = {{0, 0, 60, 40},       {500, 300, 531, 317}, {1000, 650, 1122, 794},
                                    {200, 100, 700, 500}, {1110, 0, 1122, 794}, {3, 780, 9, 790}};
    const auto walk = [&](const gdi::TGdiRect& frame) {
        SetScaledIndexUse(false);
        const QImage image = Render(96, 1, nullptr, &frame);
        SetScaledIndexUse(true);
        return image;
    };
    const auto frameText = [](const gdi::TGdiRect& f) {
        return std::to_string(f.left) + "," + std::to_string(f.top) + " " + std::to_string(f.right) + "," +
               std::to_string(f.bottom);
    };
    const auto plots = [&](const char* what) {
        SCOPED_TRACE(what);
        uint64_t passed = 0;
        for (const gdi::TGdiRect& frame : frames) {
            const uint64_t before = ScaledFiguresPassedOver();
            const QImage near = Render(96, 1, nullptr, &frame);
            passed += ScaledFiguresPassedOver() - before;
            EXPECT_EQ(testing::DifferingRows(near, walk(frame)), "") << "frame " << frameText(frame);
        }
        EXPECT_GT(passed, 0u);
    };
    TSetViewAngle* view = p_->lpViewAngle[0];
    plots("the sheet");
    view->dAngle = 0.6;
    plots("turned");
    view->dAngle = 0;
    view->nScale = int32_t(kSheetScale / 4);
    plots("at a quarter of the scale");
    view->nScale = int32_t(kSheetScale);
    // Each change made after a plot through the grid, into the frame at
    // (200, 100)-(700, 500) (about X 55..70, Y 26..92 on the sheet).
    const gdi::TGdiRect& middle = frames[3];
    struct TCase {
        const char* what;
        std::function<void()> change;
        bool stepsRun; // whether the rectangle pass renews world rectangles after it
    };
    const TCase cases[] = {
        {"texts moved into the frame by the renewal an edit makes (the list as it was)",
         [&] {
             for (size_t i = 10; i < texts.size(); i += 97) {
                 auto* t = static_cast<TText*>(texts[i]->lpData);
                 t->dX = 60 + 8 * u(rng);
                 t->dY = 40 + 40 * u(rng);
                 brelUpdateOneDRect(p_, int32_t(kSheetScale), texts[i]);
             }
         },
         true},
        {"a record freed (the rectangles renewed as they were)", [] { BrelFreeMem(BrelAllocMem(16)); }, true},
        {"texts of the frame taken out of the list, kept in the chain",
         [&] {
             for (size_t i = 10; i < texts.size(); i += 194)
                 RemoveHeaderArea(p_, texts[i]);
         },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        (void)Render(96, 1, nullptr, &middle);
        c.change();
        const TRectPassStats before = GetRectPassStats();
        const QImage near = Render(96, 1, nullptr, &middle);
        EXPECT_EQ(GetRectPassStats().StepsSkipped - before.StepsSkipped, c.stepsRun ? 0u : 1u);
        EXPECT_EQ(testing::DifferingRows(near, walk(middle)), "");
    }
}

// A device of the split interface that draws nothing and notes each line
// and text it is given, with its points; a band keeps the primitives that
// start on its rows.
class TNotingDevice final : public gdi::TGdiDevice {
public:
    using TNotes = std::vector<std::vector<int64_t>>;
    TNotingDevice(int w, int h, std::map<int, TNotes>* bands = nullptr, std::mutex* lock = nullptr,
                  int top = 0, int bottom = 0)
        : TGdiDevice(gdi::EGdiDeviceKind::Memory), FW(w), FH(h), FBands(bands), FLock(lock), FTop(top),
          FBottom(bottom) {}
    ~TNotingDevice() override {
        if (FBands) {
            std::lock_guard<std::mutex> g(*FLock);
            (*FBands)[FTop] = FNotes;
        }
    }
    bool CanSplitBands() const override { return true; }
    const TNotes& Notes() const { return FNotes; }
    // Bands report every line as ink on all rows.
    bool InkEverywhere = false;
    std::map<int, TNotes> Bands;
    std::mutex Lock;

protected:
    std::unique_ptr<TGdiDevice> DoMakeBand(int top, int bottom) override {
        auto band = std::make_unique<TNotingDevice>(FW, FH, &Bands, &Lock, top, bottom);
        band->InkEverywhere = InkEverywhere;
        return band;
    }
    int DoDeviceCaps(int index) const override {
        switch (index) {
        case gdi::HORZRES:
            return FW;
        case gdi::VERTRES:
            return FH;
        case gdi::LOGPIXELSX:
        case gdi::LOGPIXELSY:
            return 96;
        case gdi::TECHNOLOGY:
            return gdi::DT_RASDISPLAY;
        default:
            return 0;
        }
    }
    void Note(int64_t kind, const gdi::TGdiPoint* pts, int n) {
        if (n <= 0 || (FBands && ((pts[0].y < FTop && FTop > 0) || (pts[0].y >= FBottom && FBottom < FH))))
            return;
        std::vector<int64_t> v{kind, CurrentPen() ? int64_t(CurrentPen()->Color()) : -1};
        for (int i = 0; i < n; ++i) {
            v.push_back(pts[i].x);
            v.push_back(pts[i].y);
        }
        FNotes.push_back(std::move(v));
    }
    void DoLine(gdi::TGdiPoint a, gdi::TGdiPoint b) override {
        const gdi::TGdiPoint p[2] = {a, b};
        if (InkEverywhere)
            NoteInkRows(INT32_MIN, INT32_MAX);
        Note(1, p, 2);
    }
    void DoPolyline(const gdi::TGdiPoint* pts, int n) override { Note(2, pts, n); }
    void DoPolygon(const gdi::TGdiPoint* pts, int n) override { Note(3, pts, n); }
    void DoRectangle(const gdi::TGdiRect&) override {}
    void DoRoundRect(const gdi::TGdiRect&, int, int) override {}
    void DoEllipse(const gdi::TGdiRect&) override {}
    void DoArc(gdi::EArcKind, const gdi::TGdiRect&, gdi::TGdiPoint, gdi::TGdiPoint) override {}
    bool DoSetPixel(int, int, gdi::TColorRef) override { return true; }
    void DoFillRect(const gdi::TGdiRect&, const gdi::TGdiBrush&) override {}
    void DoFillRegion(const gdi::TGdiRegion&, const gdi::TGdiBrush&) override {}
    void DoTextOut(int x, int y, std::uint32_t, const gdi::TGdiRect*, std::u16string_view text,
                   const std::int32_t*) override {
        const gdi::TGdiPoint p[1] = {{x, y}};
        Note(4 + int64_t(text.size()), p, 1);
    }
    int DoDrawText(std::u16string_view, gdi::TGdiRect&, std::uint32_t) override { return 0; }
    gdi::TGdiSize DoTextExtent(std::u16string_view text) override {
        return gdi::SimpleTextExtent(CurrentFont() ? CurrentFont()->Desc() : gdi::TLogFontA{}, text);
    }
    gdi::TGdiTextMetric DoTextMetrics() override { return {16, 13, 3, 8, 16}; }

private:
    int FW, FH;
    TNotes FNotes;
    std::map<int, TNotes>* FBands;
    std::mutex* FLock;
    int FTop, FBottom;
};

TEST_F(PlotBands, EveryBandGetsThePrimitivesOnItsRowsInPlotOrder) {
    const auto plot = [&](TNotingDevice& dev, int count, TThreadPool* pool) { PlotOn(dev, 96, count, pool); };
    const int w = Width(96), h = Height(96);
    TNotingDevice one(w, h);
    plot(one, 1, nullptr);
    ASSERT_GT(one.Notes().size(), 3000u);
    EXPECT_TRUE(one.Bands.empty());
    TThreadPool four(4);
    for (int count : {2, 7, 16}) {
        TNotingDevice banded(w, h);
        plot(banded, count, &four);
        ASSERT_EQ(banded.Bands.size(), size_t(count)) << count;
        EXPECT_TRUE(banded.Notes().empty());
        size_t total = 0;
        auto it = banded.Bands.begin();
        for (; it != banded.Bands.end(); ++it) {
            const int top = it->first;
            const int bottom = std::next(it) == banded.Bands.end() ? h : std::next(it)->first;
            TNotingDevice::TNotes want;
            for (const auto& n : one.Notes())
                if ((n[3] >= top || top == 0) && (n[3] < bottom || bottom == h))
                    want.push_back(n);
            EXPECT_EQ(it->second, want) << count << " bands, rows " << top << ".." << bottom;
            total += it->second.size();
        }
        EXPECT_EQ(total, one.Notes().size());
    }
    // A band asked for ink beyond a figure's rows: the plot is made again
    // on the device itself.
    TNotingDevice wide(w, h);
    wide.InkEverywhere = true;
    const TPlotBandStats before = GetPlotBandStats();
    plot(wide, 7, &four);
    EXPECT_EQ(GetPlotBandStats().Redrawn, before.Redrawn + 1);
    EXPECT_EQ(wide.Notes(), one.Notes());
}

TEST_F(PlotBands, DevicesThatCannotBeSplitPlotInOneBand) {
    gdi::TRecordingDevice rec(1122, 794);
    EXPECT_FALSE(rec.CanSplitBands());
    EXPECT_EQ(rec.MakeBand(0, 10), nullptr);
    const auto record = [&](int count) {
        gdi::TRecordingDevice dev(Width(96), Height(96));
        PlotOn(dev, 96, count, nullptr);
        return dev.Records().size();
    };
    const size_t serial = record(1);
    EXPECT_GT(serial, 3000u);
    EXPECT_EQ(record(7), serial);
    gdi::TNullDevice null(100, 100);
    EXPECT_TRUE(null.CanSplitBands());
    EXPECT_NE(null.MakeBand(0, 50), nullptr);
}

} // namespace
} // namespace kel::rtest
