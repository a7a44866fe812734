// The crossing pick on a drawing shown at 10 pixels a unit, hit bitmaps
// through the Qt image backend.
#include "engine/dovcalc/PointPick.h"

#include "engine/controls/ui/ProgressForm.h"
#include "engine/dovcalc/DovCalc.h"
#include "engine/dovcalc/ui/CalcProgressQt.h"

#include "DovCalcFixture.h"
#include "engine/render/AreaIndex.h"
#include "platform/gdi/qt/QtDIBSection.h"
#include "platform/gdi/qt/QtPainterDevice.h"
#include "plot/Plotan.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kel {
namespace {

using dctest::DrawingFixture;
using dctest::NewRecord;

QApplication& App() {
    static int argc = 1;
    static char name[] = "dovcalc_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class InterPick : public DrawingFixture {
protected:
    void SetUp() override {
        App();
        gdi::InstallQtDIBSections();
        DrawingFixture::SetUp();
        p_->lpViewAngle[0]->nScale = 1000;
        dev_ = std::make_unique<gdi::TQtImageDevice>(1000, 1000);
        mgrInit(&ctl_, dev_.get());
        mgrSetVVPort(&ctl_, 1000, 1000);
        mgrSetVVSize(&ctl_, 100, 100);
        mgrSetVPort(&ctl_, 0, 0, 1000, 1000);
        mgrSetAxis(&ctl_, 0);
        mgrSetScale(&ctl_, 1000);
        mgrSetV0Point(&ctl_, 0, 0, 0, 0, 0);
    }
    void Ready() {
        brelUpdateDRect(p_, 1000);
        brelCalcRect(&ctl_, p_);
    }
    gdi::TGdiRect Box(double x, double y, int half = 3) {
        int32_t px = 0, py = 0;
        mgrConvAxis1(&ctl_, x, y, &px, &py);
        return {px - half, py - half, px + half, py + half};
    }
    bool Pick(double x, double y, THitTestEx& hit, TPointX& p) {
        const gdi::TGdiRect r = Box(x, y);
        TPlotCtl* plots[1] = {p_};
        return brelGetInterPoint(&ctl_, 1, plots, &r, &hit, &p);
    }
    std::unique_ptr<gdi::TQtImageDevice> dev_;
    TMgrCtrl ctl_{};
};

TEST_F(InterPick, CrossingOfTwoLinesWithEachFiguresHeight) {
    THeader* a = AddLine({10, 10, 5}, {50, 50, 5});
    THeader* b = AddLine({10, 50, 1}, {50, 10, 9});
    Ready();
    THitTestEx hit;
    TPointX p;
    ASSERT_TRUE(Pick(30.2, 29.8, hit, p));
    EXPECT_NEAR(p.dX, 30, 1e-9);
    EXPECT_NEAR(p.dY, 30, 1e-9);
    // Both candidates lie at the same pixel: the higher height wins.
    EXPECT_NEAR(p.dZ, 5, 1e-9);
    EXPECT_EQ(static_cast<THeader*>(hit.lpHeader), a);
    EXPECT_EQ(hit.BlockNo, 0);
    b->nAllowZ = 1;
    // Far from the crossing: nothing (the lines are hit, but do not cross there).
    THitTestEx none;
    EXPECT_FALSE(Pick(15, 15, none, p));
    EXPECT_EQ(static_cast<THeader*>(none.lpHeader), nullptr);
    EXPECT_EQ(none.BlockNo, -1);
}

TEST_F(InterPick, PolylineVertexCountsAsCrossing) {
    THeader* pl = AddPoly({{10, 10, 2}, {30, 30, 4}, {50, 10, 6}});
    Ready();
    THitTestEx hit;
    TPointX p;
    ASSERT_TRUE(Pick(30, 29.9, hit, p));
    EXPECT_EQ(p, TPointX(30, 30, 4));
    EXPECT_EQ(static_cast<THeader*>(hit.lpHeader), pl);
}

// The virtual extension of a line meets another figure off its end: the
// answer names the real line, not the freed virtual copy.
TEST_F(InterPick, VirtualExtensionReportsTheRealFigure) {
    THeader* shortLine = AddLine({10, 30, 3}, {20, 30, 3}); // ends well before x = 40
    THeader* vertical = AddLine({40, 10, 0}, {40, 50, 0});  // no height: the tie goes by number
    shortLine->HeaderID = 1;
    vertical->HeaderID = 2;
    Ready();
    THitTestEx hit;
    hit.HitMode = HitModeBit(hmVirtual);
    TPointX p;
    ASSERT_TRUE(Pick(40, 30, hit, p));
    EXPECT_NEAR(p.dX, 40, 1e-9);
    EXPECT_NEAR(p.dY, 30, 1e-9);
    // The virtual copy carries the short line's number, the lower one: it
    // wins, and the answer is the short line itself.
    ASSERT_LT(shortLine->HeaderID, vertical->HeaderID);
    EXPECT_EQ(static_cast<THeader*>(hit.lpHeader), shortLine);
    EXPECT_EQ(static_cast<TBlock*>(hit.lpBlock), shortLine->lpParent);
    // Without virtual figures the short line is not hit there.
    THitTestEx plain;
    EXPECT_FALSE(Pick(40, 30, plain, p));
}

// The area-index walk and the chain walk find the same crossing.
TEST_F(InterPick, IndexedWalkAgreesWithChainWalk) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(5, 95), d(-8, 8);
    std::vector<std::pair<TPointX, TPointX>> lines;
    for (int i = 0; i < 300; ++i) {
        const double x = u(rng), y = u(rng);
        lines.push_back({{x, y, double(i % 7)}, {x + d(rng), y + d(rng), double(i % 5)}});
        AddLine(lines.back().first, lines.back().second);
    }
    Ready();
    // Boxes at crossings of the lines (found here by brute force) and at
    // random places.
    std::vector<std::pair<double, double>> centres;
    for (size_t i = 0; i < lines.size() && centres.size() < 40; ++i)
        for (size_t j = i + 1; j < lines.size() && centres.size() < 40; ++j) {
            const TPointX &a = lines[i].first, &b = lines[i].second, &c = lines[j].first,
                          &e = lines[j].second;
            const double rX = b.dX - a.dX, rY = b.dY - a.dY, sX = e.dX - c.dX, sY = e.dY - c.dY;
            const double den = rX * sY - rY * sX;
            if (std::fabs(den) < 1e-9)
                continue;
            const double t = ((c.dX - a.dX) * sY - (c.dY - a.dY) * sX) / den;
            const double w = ((c.dX - a.dX) * rY - (c.dY - a.dY) * rX) / den;
            if (t > 0.05 && t < 0.95 && w > 0.05 && w < 0.95)
                centres.push_back({a.dX + t * rX, a.dY + t * rY});
        }
    for (int k = 0; k < 20; ++k)
        centres.push_back({u(rng), u(rng)});
    int found = 0;
    for (size_t k = 0; k < centres.size(); ++k) {
        const auto [x, y] = centres[k];
        THitTestEx a, b;
        TPointX pa, pb;
        const bool ra = Pick(x, y, a, pa);
        TAreaHedArray* index = p_->AreaHed;
        p_->AreaHed = nullptr;
        const bool rb = Pick(x, y, b, pb);
        p_->AreaHed = index;
        ASSERT_EQ(ra, rb) << k;
        if (!ra)
            continue;
        ++found;
        EXPECT_EQ(static_cast<THeader*>(a.lpHeader), static_cast<THeader*>(b.lpHeader)) << k;
        EXPECT_EQ(pa, pb) << k;
    }
    EXPECT_GE(found, 35);
}

// In a widget program the calculations report to the shared progress
// window; a longitudinal run frees it at its end, also one opened before.
TEST_F(InterPick, CalculationsUseTheSharedProgressWindow) {
    AddLine({50, -5, 1}, {50, 5, 1});
    Ready();
    std::vector<std::pair<double, double>> path = {{0, 0}, {100, 0}};
    dctest::TTestSyu ara(path);
    InstallQtCalcProgress();
    CalcProgressCreate();
    ASSERT_NE(ProgressForm(), nullptr);
    ASSERT_NE(CalcProgressWindow(), nullptr);
    int32_t nn = -1;
    TInterXYD* buf = nullptr;
    EXPECT_EQ(brelDovInter_AJW4(p_, ara.Get(), (jocmShapeVect | JocmHideProgress).Bits, 0, &nn, &buf), 1);
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_EQ(CalcProgressWindow(), nullptr);
    BrelFreeMem(buf);
    SetCalcProgressFactory({});
}

} // namespace
} // namespace kel
