/*
 * Checks a grid index of polylines and a map of points keyed by rounded coordinates. Objects go in
 * through AddData or AddList, and rectangle queries then have to return each match once, although
 * one object may sit in several cells. The tests also compare cell keys, the order of results and
 * a scan counter that shows whether a query walked the cells or used its cache.
 */
#include "viewer/tinclip/KelClipRectBuket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace kel;

namespace {

TMakePolyline Pt(double x, double y) {
    TMakePolyline p;
    p.AddPoint(x, y, 0);
    return p;
}

// Gathers the cell keys into an ordered set, so a comparison does not depend on the order in which
// Blocks() yields them.
std::set<std::pair<double, double>> Keys(const TAOBuketBlocks& b) {
    std::set<std::pair<double, double>> k;
    for (const auto& [key, blk] : b.Blocks())
        k.insert({key.dX, key.dY});
    return k;
}

TRectX Rect(double x1, double y1, double x2, double y2) {
    TRectX r;
    r.dX1 = x1, r.dY1 = y1, r.dX2 = x2, r.dY2 = y2;
    return r;
}

} // namespace

TEST(BuketBlocks, SnapFloorsAndMovesNegativeMultiplesDown) {
    TAOBuketBlocks b;
    EXPECT_EQ(b.SnapBuket(15), 10);
    EXPECT_EQ(b.SnapBuket(-5), -10);
    // An exact negative multiple goes one whole cell further down: -10 gives -20, where a plain
    // floor would stay at -10. Zero is not moved.
    EXPECT_EQ(b.SnapBuket(-10), -20);
    EXPECT_EQ(b.SnapBuket(0), 0);
}

TEST(BuketBlocks, PointObjectEntersFourCellsAndIsFoundOnce) {
    TAOBuketBlocks b;
    TMakePolyline p = Pt(15, 15);
    // The tag starts at a value other than zero, so the zero checked below must come from AddData.
    p.Tag = 77;
    b.AddData(&p);
    EXPECT_EQ(p.Tag, 0);
    const std::set<std::pair<double, double>> want{{10, 10}, {10, 20}, {20, 10}, {20, 20}};
    EXPECT_EQ(Keys(b), want);
    std::vector<void*> found;
    // The rectangle has no extent and the point sits in four cells, yet it may appear in the list
    // only once.
    b.GetRectToList(Rect(15, 15, 15, 15), found, false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &p);

    TAOBuketBlocks o;
    TMakePolyline z = Pt(0, 0);
    o.AddData(&z);
    // Coordinate 0 gives the cells -10 and 0 on each axis, whereas 15 above gives 10 and 20.
    const std::set<std::pair<double, double>> wantZ{{-10, -10}, {-10, 0}, {0, -10}, {0, 0}};
    EXPECT_EQ(Keys(o), wantZ);
}

TEST(BuketBlocks, EmptyObjectIsSkippedAndKeepsItsTag) {
    TAOBuketBlocks b;
    TMakePolyline e;
    e.Tag = 5;
    b.AddData(&e);
    EXPECT_EQ(e.Tag, 5);
    EXPECT_EQ(b.Count(), 0);
}

TEST(BuketBlocks, WideObjectReportedOnceInWalkOrder) {
    TAOBuketBlocks b;
    TMakePolyline a = Pt(55, 5), wide;
    wide.AddPoint(0, 0, 0);
    wide.AddPoint(100, 30, 0);
    b.AddData(&a);
    b.AddData(&wide);
    std::vector<PAOBuketData_Rec> recs;
    b.GetRectToListBuket(Rect(0, 0, 100, 30), recs, false);
    ASSERT_EQ(recs.size(), 2u);
    // The wide one sits in the first cell of the walk (lowest X), the point
    // only from X 50 on.
    EXPECT_EQ(recs[0]->PtData, &wide);
    EXPECT_EQ(recs[1]->PtData, &a);
    EXPECT_EQ(recs[0]->PtRect->dX2, 100);
}

TEST(BuketBlocks, CachedQueryInSameCellsDoesNotWalkAgain) {
    TAOBuketBlocks b;
    TMakePolyline p = Pt(15, 15);
    b.AddData(&p);
    std::vector<PAOBuketData_Rec> r1, r2;
    b.GetRectToListBuket(Rect(15, 15, 15, 15), r1, true);
    const int scans = b.ScanCount();
    // This rectangle differs from the first but touches the same cells, so an unchanged counter
    // means that the stored result was used.
    b.GetRectToListBuket(Rect(16, 16, 17, 17), r2, true);
    EXPECT_EQ(b.ScanCount(), scans);
    EXPECT_EQ(r1, r2);
    // Without the cache: walks, and the cache stays for the next cached query.
    std::vector<PAOBuketData_Rec> r3;
    b.GetRectToListBuket(Rect(-100, -100, -100, -100), r3, false);
    EXPECT_TRUE(r3.empty());
    // Read after the uncached walk, so that only the next query is measured.
    const int after = b.ScanCount();
    b.GetRectToListBuket(Rect(15, 15, 15, 15), r2, true);
    EXPECT_EQ(b.ScanCount(), after);
    // The other query kind returns objects, not records.
    std::vector<void*> objs;
    b.GetRectToList(Rect(15, 15, 15, 15), objs, true);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0], &p);
}

TEST(BuketBlocks, HugeAndNonFiniteObjectsStayBounded) {
    TAOBuketBlocks b;
    b.SetBuketSize(1.0);
    TMakePolyline huge, inf, nan;
    // At cell size 1 this box would span 2e12 cells along each axis.
    huge.AddPoint(-1e12, -1e12, 0);
    huge.AddPoint(1e12, 1e12, 0);
    inf.AddPoint(std::numeric_limits<double>::infinity(), 0, 0);
    nan.AddPoint(std::nan(""), 1, 0);
    b.AddData(&huge);
    b.AddData(&inf);
    b.AddData(&nan);
    EXPECT_EQ(b.Count(), 0); // no cells were made for any of them
    std::vector<void*> found;
    // The huge object has no cell, so a query must also look at objects held outside the cells.
    b.GetRectToList(Rect(3, 3, 4, 4), found, false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &huge);
    b.GetRectToList(Rect(-1e300, -1e300, 1e300, 1e300), found, false);
    EXPECT_EQ(found.size(), 1u);
    // A corner that is not a number matches nothing, and the previous result is cleared from the
    // list.
    b.GetRectToList(Rect(std::nan(""), 0, 1, 1), found, false);
    EXPECT_TRUE(found.empty());
    // A size of zero is refused and the earlier size stays in force.
    b.SetBuketSize(0);
    EXPECT_EQ(b.BuketSize(), 1.0);
}

TEST(PointMap, NeighbourKeysAcrossADecimalBoundary) {
    TAOPointMapObject m;
    // Only 0.00002 apart, yet at four decimals one rounds to 1.0000 and the other to 1.0001. A
    // search from either must still return both.
    const TPointX a(1.00004, 2, 0), c(1.00006, 2, 0);
    EXPECT_EQ(m.GetMapKey(a).dX, 1.0);
    EXPECT_EQ(m.GetMapKey(c).dX, 1.0001);
    m.AddMapData(a, &a);
    m.AddMapData(c, &c);
    EXPECT_EQ(m.Count(), 2);
    std::vector<TMakePolyline*> f;
    m.GetPointToList(a, f, false);
    EXPECT_EQ(f.size(), 2u);
    m.GetPointToList(c, f, true);
    EXPECT_EQ(f.size(), 2u);
    // Far from a boundary: one key, one object.
    const TPointX far(5.00005, 7.00005, 0);
    m.AddMapData(far, &far);
    m.GetPointToList(far, f, true);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0]->Count(), 1);
    // The stored vertex keeps the coordinates it was given, not the rounded key.
    EXPECT_EQ(f[0]->PointAry()[0].dX, 5.00005);
}

TEST(PointMap, MapKetaSetsNearSize) {
    TAOPointMapObject m;
    // The near size is a fifth of the key's last decimal: 0.0001 gives 0.00002, and three decimals
    // give 0.0002.
    EXPECT_NEAR(m.NearSize(), 0.00002, 1e-12);
    m.SetMapKeta(3);
    EXPECT_NEAR(m.NearSize(), 0.0002, 1e-12);
}

TEST(Buket, CellSizesThatAreNotBinaryFractionsFindEveryObject) {
    // Triangles of a 1 m grid far from the origin, indexed with cell sizes
    // such as 0.3 and 2.0347: a query around each triangle's own rectangle
    // finds it, however the cells' keys were reached.
    const double sizes[] = {0.3, 2.0347, 0.7, 10};
    for (double s : sizes) {
        TPolylineList tris(true);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                // With a cell size of 0.3 this X lies about 400,000 cells from zero, so tiny
                // errors per step could add up to another key.
                const double x = -120010.0 + i * 1.0, y = 250000.0 - 10 + j * 1.0;
                tris.Items(tris.Add()).Points() = {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}};
            }
        TAOBuketBlocks b;
        b.SetBuketSize(s);
        b.AddList(tris);
        int missed = 0;
        for (TMakePolyline* t : tris.List()) {
            std::vector<PAOBuketData_Rec> recs;
            b.GetRectToListBuket(t->Rect(), recs, false);
            bool found = false;
            // Neighbouring triangles may be returned as well, so the test looks for its own
            // triangle instead of counting records.
            for (PAOBuketData_Rec r : recs)
                found = found || r->PtData == t;
            missed += !found;
        }
        EXPECT_EQ(missed, 0) << s;
    }
}
