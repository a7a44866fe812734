/*
 * Builds edge lists whose coordinates follow from the station, then checks what saving, loading,
 * editing, cutting and hashing do to them. The round trips write a list to a memory stream, rewind
 * it and load it inside a TAOExLoadScope, because points can be looked up by running number just
 * while that scope keeps the cache open. Two tests hold a second, value-by-value writer and reader
 * of the block form and compare the list's bytes and results with theirs. The remaining tests work
 * in memory with stations chosen so that the expected figures can be computed by hand.
 */
#include "viewer/slopefaces/AOExPoints.h"

#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/render/Lookup3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace kel {
namespace {

// Appends an edge owned by L, so the returned reference is good for as long as L keeps that edge.
// A point's values derive from its station: 4 gives x 8, y 12, z 0.4 and slope 0.04, with
// direction 0.5 throughout. Many expected numbers below rest on these factors.
TAOExPoints& Edge(TAOExPointsList& L, const std::vector<double>& Sta) {
    TAOExPoints& e = *L.NewPoints();
    for (double s : Sta) {
        // A stack point will do, since AddPoint stores a copy; Add, in contrast, takes over the
        // pointer it is given.
        TAOExPoint p;
        p.SetData(TPointX{s * 2, s * 3, s / 10}, s, 0.5, s / 100);
        e.AddPoint(&p);
    }
    // front() and back() are undefined on an empty vector, so an empty edge keeps its initial
    // range of 0 to 0.
    if (!Sta.empty())
        e.SetData(Sta.front(), Sta.back());
    return e;
}

std::vector<double> Stations(const TAOExPoints& e) {
    std::vector<double> v;
    for (int i = 0; i < e.Count(); ++i)
        v.push_back(e[i]->dSta);
    return v;
}

TEST(AOExPointsTest, SavingNumbersThePointsAndLoadingFindsThemByNumber) {
    TAOExPointsList L;
    Edge(L, {1, 2});
    Edge(L, {3, 4, 5});
    TMemoryStream s;
    L.BeginSaveStream(s);
    L.EndSaveStream();
    int n = 0;
    // The edge's own Attr becomes its index, while n runs on across edges: 0 and 1 in the first,
    // 2, 3 and 4 in the second.
    for (int e = 0; e < L.Count(); ++e) {
        EXPECT_EQ(L[e]->Attr, e);
        for (int i = 0; i < L[e]->Count(); ++i)
            EXPECT_EQ((*L[e])[i]->Attr, n++);
    }
    // N, then per edge a block of 4 + 28 bytes and a 4 + 57-byte block per point.
    EXPECT_EQ(s.Size(), 4 + 2 * 32 + 5 * 61);
    // Saving leaves the position at the end, so the stream is rewound before reading.
    s.SetPosition(0);
    TAOExPointsList R;
    {
        TAOExLoadScope scope(R, s);
        EXPECT_TRUE(R.CacheOpen());
        // Number 3 is the second point of the second edge, after the two points of the first:
        // station 4, slope 4 / 100. Five points make 4 the last valid number, so 5 raises.
        TAOExPoint* p = R.FindCachePnt(3);
        EXPECT_EQ(p, (*R[1])[1]);
        EXPECT_EQ(p->dSta, 4);
        EXPECT_EQ(p->dSlp, 0.04);
        EXPECT_EQ(p->Owner(), R[1]);
        EXPECT_THROW(R.FindCachePnt(5), ERangeError);
        // The running number is not part of the 57-byte record. A loaded point has Attr 0 and is
        // found by its place in the cache.
        EXPECT_EQ(p->Attr, 0);
    }
    EXPECT_FALSE(R.CacheOpen());
    // Closing the cache drops the lookup, not the edges; they stay usable after the scope.
    EXPECT_EQ(R[1]->ESta(), 5);
}

// Points read from a stream take edits as points made in memory do: added,
// inserted and copied beside the read ones, an edge emptied and refilled,
// the list read again over them; saved afterwards they read back with the
// edits (the leak and address checkers watch the rest).
TEST(AOExPointsTest, ReadPointsTakeEdits) {
    TAOExPointsList L;
    Edge(L, {1, 2, 3});
    Edge(L, {10, 20});
    Edge(L, {});
    TMemoryStream s;
    L.BeginSaveStream(s);
    TAOExPointsList R;
    for (int round = 0; round < 2; ++round) { // the second read goes over an edited list
        s.SetPosition(0);
        // Opening the scope empties R first, so the second round starts from the saved three edges
        // and not from the edits of the first.
        TAOExLoadScope scope(R, s);
        ASSERT_EQ(R.Count(), 3);
        TAOExPoint extra;
        extra.SetData(TPointX{7, 8, 9}, 2.5, 0.25, 0.125);
        R[0]->InsertPoint(2, &extra);
        // The source is a point of the same edge. FItems holds pointers, so its growth does not
        // move the point being copied.
        R[0]->AddPoint(R[0]->Items(0));
        R[1]->Clear();
        R[1]->AddPoint(&extra);
        // Copied after the edits above, so the third edge, empty in the stream, ends with the same
        // five stations as the first.
        R[2]->Copy(*R[0]);
        EXPECT_EQ(Stations(*R[0]), (std::vector<double>{1, 2, 2.5, 3, 1}));
    }
    TMemoryStream again;
    R.BeginSaveStream(again);
    again.SetPosition(0);
    TAOExPointsList B;
    {
        TAOExLoadScope scope(B, again);
        ASSERT_EQ(B.Count(), 3);
        EXPECT_EQ(Stations(*B[0]), (std::vector<double>{1, 2, 2.5, 3, 1}));
        EXPECT_EQ(Stations(*B[1]), (std::vector<double>{2.5}));
        EXPECT_EQ(Stations(*B[2]), (std::vector<double>{1, 2, 2.5, 3, 1}));
        EXPECT_EQ(B[0]->Items(2)->PntX(), (TPointX{7, 8, 9}));
        EXPECT_EQ(B[0]->Items(2)->dSlp, 0.125);
        EXPECT_EQ(B[2]->Items(4)->Owner(), B[2]);
        // The first edge now has five points, numbers 0 to 4, which makes 5 the single point of
        // the second edge.
        EXPECT_EQ(B.FindCachePnt(5), B[1]->Items(0));
    }
    // Clearing a loaded edge after the scope has closed releases its point block with no cache
    // involved.
    B[0]->Clear();
    EXPECT_EQ(B[0]->Count(), 0);
}

// The edges written value by value through block streams, as the stream
// form is defined: the composed bytes are the same, mid points, odd values
// and an empty edge included.
TEST(AOExPointsTest, EdgeBytesAreThoseOfValueByValueBlocks) {
    TAOExPointsList L;
    Edge(L, {1.1, 2.2, 7.0 / 3});
    Edge(L, {});
    TAOExPoints& e = Edge(L, {3, 4, 5, 6});
    // These values show a lossy path in the bytes: a mid flag with its factor, a NaN, and a
    // negative zero, which differs from zero in its sign bit alone.
    e[1]->IsMid = true;
    e[1]->MidFact = 0.37;
    e[2]->dz = std::nan("");
    e[3]->dSlp = -0.0;
    TAOExPoint single;
    single.SetData(TPointX{1e300, -3e-300, 5}, 2.5, 0.25, 0.125);
    single.IsMid = true;
    TMemoryStream ours, ref;
    L.BeginSaveStream(ours);
    L.EndSaveStream();
    single.SaveToStream(ours);
    // The field order is the format: five doubles, a one-byte flag and two more doubles, 5 * 8 + 1
    // + 2 * 8 = 57 bytes. Attr is left out.
    auto point = [](TStream& P, const TAOExPoint& p) {
        WriteValue(P, p.dx);
        WriteValue(P, p.dy);
        WriteValue(P, p.dz);
        WriteValue(P, p.dSta);
        WriteValue(P, p.dSS);
        WriteBoolean(P, p.IsMid);
        WriteValue(P, p.MidFact);
        WriteValue(P, p.dSlp);
    };
    WriteValue(ref, static_cast<std::int32_t>(L.Count()));
    for (int i = 0; i < L.Count(); ++i)
        WriteBlock(ref, [&](TStream& B) {
            const TAOExPoints& x = *L[i];
            WriteValue(B, static_cast<std::int32_t>(x.Count()));
            WriteValue(B, x.SSta());
            WriteValue(B, x.ESta());
            // The reserved double after the two stations. It brings the edge header to 4 + 3 * 8 =
            // 28 bytes.
            WriteValue(B, 0.0);
            for (int k = 0; k < x.Count(); ++k)
                WriteBlock(B, [&](TStream& P) { point(P, *x[k]); });
        });
    // A point saved on its own has no length prefix; the prefix belongs to the block its edge puts
    // around it.
    point(ref, single);
    EXPECT_EQ(ours.Bytes(), ref.Bytes());
}

// Cut and damaged edge lists read as the value-by-value block reader reads
// them: the same points bit for bit, or a refusal by both, ending at the
// same place.
TEST(AOExPointsTest, DamagedEdgesReadAsValueByValueBlocks) {
    TAOExPointsList L;
    Edge(L, {1.1, 2.2, 7.0 / 3});
    Edge(L, {});
    Edge(L, {3, 4});
    TMemoryStream s;
    L.BeginSaveStream(s);
    L.EndSaveStream();
    // 405 bytes: 4 for the count, 3 * 32 for the edges and 5 * 61 for the points.
    const std::vector<std::uint8_t> bytes = s.Bytes();
    // The reference: every edge a block read value by value, every point a
    // block of its own.
    auto refLoad = [](TStream& S, std::vector<std::vector<double>>& out) {
        std::int32_t edges = 0;
        ReadValue(S, edges);
        // An edge takes at least 32 bytes, a 4-byte length and the 28-byte header, so a larger
        // count cannot fit in what is left.
        if (edges < 0 || edges > BytesLeft(S) / 32)
            throw EReadError("edges");
        for (std::int32_t e = 0; e < edges; ++e)
            ReadBlock(S, [&](TStream& B) {
                std::int32_t n = 0;
                std::vector<double> row;
                // The first pass reads the integer count, the other three the start station, end
                // station and reserved value, giving row its four leading entries.
                for (int k = 0; k < 4; ++k) {
                    double v = 0;
                    if (k == 0)
                        ReadValue(B, n);
                    else
                        ReadValue(B, v);
                    row.push_back(k == 0 ? double(n) : v);
                }
                // The smallest point is 49 bytes, the record without its slope, plus a 4-byte
                // length. Dividing the bytes left avoids the overflow that multiplying a damaged n
                // could cause.
                if (n < 0 || n > BytesLeft(B) / (4 + 49))
                    throw EReadError("count");
                for (std::int32_t i = 0; i < n; ++i) {
                    std::uint32_t len = 0;
                    // The length is read ahead to be checked against the 49-byte minimum and the
                    // rest of the edge block, then the stream steps back 4 bytes so that ReadBlock
                    // can read it again.
                    ReadValue(B, len);
                    if (len < 49 || static_cast<std::int64_t>(len) > BytesLeft(B))
                        throw EReadError("len");
                    B.Seek(-4, soCurrent);
                    ReadBlock(B, [&](TStream& P) {
                        TAOExPoint p;
                        p.LoadFromStream(P);
                        for (double v : {p.dx, p.dy, p.dz, p.dSta, p.dSS, double(p.IsMid), p.MidFact, p.dSlp})
                            row.push_back(v);
                    });
                }
                // ourLoad puts 0 in this slot, so a damaged reserved value must not make the rows
                // differ.
                row[3] = 0; // the reserved value is not kept
                out.push_back(row);
            });
    };
    // Flattens the loaded list into rows laid out as in refLoad. The numbers are copied out
    // because R and its points end with this call.
    auto ourLoad = [](TStream& S, std::vector<std::vector<double>>& out) {
        TAOExPointsList R;
        TAOExLoadScope scope(R, S);
        for (int e = 0; e < R.Count(); ++e) {
            const TAOExPoints& x = *R[e];
            std::vector<double> row{double(x.Count()), x.SSta(), x.ESta(), 0};
            for (int i = 0; i < x.Count(); ++i) {
                const TAOExPoint& p = *x[i];
                for (double v : {p.dx, p.dy, p.dz, p.dSta, p.dSS, double(p.IsMid), p.MidFact, p.dSlp})
                    row.push_back(v);
            }
            out.push_back(row);
        }
    };
    // The fixed seed repeats the same damage in each run, so a reported case number can be
    // reproduced.
    std::mt19937 rng(3);
    int accepted = 0, refused = 0;
    for (int t = 0; t < 3000; ++t) {
        std::vector<std::uint8_t> data = bytes;
        // The first 405 cases cut the data to lengths 0 to 404. The later ones keep the full
        // length and overwrite one to three bytes, with 0xFF in every fifth case and otherwise
        // with values below 64, which leave more small, plausible counts and lengths.
        if (t < int(bytes.size()))
            data.resize(size_t(t));
        else
            for (int k = 0; k < 1 + t % 3; ++k)
                data[rng() % data.size()] = static_cast<std::uint8_t>(t % 5 == 0 ? 0xFF : rng() % 64);
        std::vector<std::vector<double>> a, b;
        bool okA = true, okB = true;
        int64_t endA = -1, endB = -1;
        {
            TMemoryStream in(data);
            // EReadError alone counts as a refusal; another exception type leaves the loop and
            // fails the test.
            try {
                ourLoad(in, a);
                endA = in.Position();
            } catch (const EReadError&) {
                okA = false;
            }
        }
        {
            TMemoryStream in(data);
            try {
                refLoad(in, b);
                endB = in.Position();
            } catch (const EReadError&) {
                okB = false;
            }
        }
        ASSERT_EQ(okA, okB) << "case " << t;
        // After a refusal the rows are not compared, since refLoad may already have pushed some
        // edges before it threw.
        if (!okA) {
            ++refused;
            continue;
        }
        ++accepted;
        EXPECT_EQ(endA, endB) << "case " << t;
        ASSERT_EQ(a.size(), b.size()) << "case " << t;
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].size(), b[i].size()) << "case " << t;
            // Bytes are compared because damaged doubles can be NaN, which is unequal to itself
            // under ==, and because == would miss a changed sign of zero.
            EXPECT_EQ(std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)), 0) << "case " << t;
        }
    }
    // Agreement means little if all cases end the same way, so both outcomes have to occur.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}

TEST(AOExPointsTest, APointOfAnOlderWriterLoadsWithoutItsSlope) {
    TMemoryStream s;
    WriteValue(s, std::int32_t{1});
    WriteBlock(s, [](TStream& B) {
        WriteValue(B, std::int32_t{1});
        WriteValue(B, 7.0);
        WriteValue(B, 7.0);
        WriteValue(B, 0.0);
        // This point block ends after MidFact: 5 * 8 + 1 + 8 = 49 bytes. The loader finds no data
        // left for the slope and leaves it at 0.
        WriteBlock(B, [](TStream& P) {
            for (double v : {1.0, 2.0, 3.0, 7.0, 0.25})
                WriteValue(P, v);
            WriteBoolean(P, true);
            WriteValue(P, 0.5);
        });
    });
    s.SetPosition(0);
    TAOExPointsList R;
    TAOExLoadScope scope(R, s);
    const TAOExPoint& p = *R.FindCachePnt(0);
    EXPECT_EQ(p.dz, 3.0);
    EXPECT_TRUE(p.IsMid);
    EXPECT_EQ(p.MidFact, 0.5);
    EXPECT_EQ(p.dSlp, 0.0);
}

TEST(AOExPointsTest, AFailedLoadEmptiesTheListAndTheScopeClosesTheCache) {
    TAOExPointsList L;
    Edge(L, {1, 2});
    Edge(L, {3, 4, 5});
    TMemoryStream s;
    L.BeginSaveStream(s);
    const auto& b = s.Bytes();
    // Lengths run from 0 to 371 of the 373 bytes, so cuts fall in counts, lengths and point values
    // alike.
    for (std::size_t cut = 0; cut + 1 < b.size(); ++cut) {
        TMemoryStream t(std::vector<uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Declared outside the try block so that its state can still be examined once the scope
        // has thrown.
        TAOExPointsList R;
        bool threw = false;
        try {
            TAOExLoadScope scope(R, t);
        } catch (const EReadError&) {
            threw = true;
        }
        // A constructor that throws gets no destructor call, so it is the catch inside
        // TAOExLoadScope's constructor that closes the cache here.
        EXPECT_FALSE(R.CacheOpen()) << cut;
        if (threw)
            EXPECT_EQ(R.Count(), 0) << cut;
    }
    // A point count beyond the block is refused before anything is made.
    TMemoryStream bad;
    WriteValue(bad, std::int32_t{1});
    WriteBlock(bad, [](TStream& B) {
        WriteValue(B, std::int32_t{0x7fffffff});
        for (int i = 0; i < 3; ++i)
            WriteValue(B, 0.0);
    });
    bad.SetPosition(0);
    TAOExPointsList R;
    EXPECT_THROW(TAOExLoadScope(R, bad), EReadError);
    EXPECT_FALSE(R.CacheOpen());
}

TEST(AOExPointsTest, StationsAreInsertedOnlyInsideAndAwayFromPoints) {
    // kinds is a bit set, in which 4 is the bit of kind 2. count includes the three original
    // points, so 4 means one insertion.
    struct Case {
        double sta;
        std::uint32_t kinds;
        std::size_t count;
    };
    const Case cases[] = {
        {20, 0, 3},          // an existing station
        {5, 0, 3},           // before the first point
        {30, 0, 3},          // after the last
        {10 + 0.3e-6, 4, 3}, // kind 2 within the tolerance of a point
        {10 + 0.3e-6, 0, 4}, // without that kind
        {15, 4, 4},
    };
    for (const Case& c : cases) {
        TAOExPointsList L;
        TAOExPoints& e = Edge(L, {10, 20, 25});
        TStaList st;
        st.Add(c.sta, 0, TStaKinds(c.kinds));
        e.AddStaList(st);
        EXPECT_EQ(static_cast<std::size_t>(e.Count()), c.count) << c.sta << " " << c.kinds;
    }
    TAOExPointsList L;
    TAOExPoints& e = Edge(L, {10, 20});
    TStaList st;
    st.Add(12);
    st.Add(15);
    st.Add(18);
    // Three stations fall into one segment, so later ones must be placed relative to points just
    // inserted. Station 12 lies 0.2 of the way from x 20 to x 40, giving 24; station 15 lies
    // midway between z 1 and z 2.
    e.AddStaList(st);
    EXPECT_EQ(Stations(e), (std::vector<double>{10, 12, 15, 18, 20}));
    EXPECT_DOUBLE_EQ(e[1]->dx, 24);
    EXPECT_DOUBLE_EQ(e[2]->dz, 1.5);
}

TEST(AOExPointsTest, StationsRecomputedIn3DAnd2DAndShifted) {
    TAOExPointsList L;
    TAOExPoints& e = *L.NewPoints();
    // The segments are 5 long in plan, zero for the repeated point, and 12 straight up. In 3D the
    // stations from 10 are 10, 15, 15, 27; in 2D the vertical step adds nothing and the end stays
    // 15.
    for (const TPointX p : {TPointX{0, 0, 0}, TPointX{3, 4, 0}, TPointX{3, 4, 0}, TPointX{3, 4, 12}}) {
        TAOExPoint q;
        q.SetDataXyz(p, 0);
        e.AddPoint(&q);
    }
    EXPECT_EQ(e.TestSta(10), 27);
    EXPECT_EQ(Stations(e), (std::vector<double>{10, 15, 15, 27}));
    EXPECT_EQ(e.ESta(), 27);
    EXPECT_EQ(e.ResetStaCalc2D(10), 15);
    EXPECT_EQ(Stations(e), (std::vector<double>{10, 15, 15, 15}));

    // The distances of 10 are kept and the range starts at 100 either way. With rev the numbering
    // runs from the last point back, so the first point gets 120 while SSta remains 100.
    for (bool rev : {false, true}) {
        TAOExPointsList M;
        TAOExPoints& f = Edge(M, {10, 20, 30});
        EXPECT_EQ(f.ResetSta(100, rev), 120);
        EXPECT_EQ(Stations(f),
                  rev ? (std::vector<double>{120, 110, 100}) : (std::vector<double>{100, 110, 120}));
        EXPECT_EQ(f.SSta(), 100);
    }
}

TEST(AOExPointsTest, CopyPointsCutsARangeWithInterpolatedEnds) {
    TAOExPointsList L;
    Edge(L, {10, 15, 20});
    TAOExPointsList out;
    // Neither 12 nor 18 is a point, so both ends are interpolated: y is 3 * 12 = 36 at the start
    // and x is 2 * 18 = 36 at the end. The existing point at 15 is kept between them.
    ASSERT_TRUE(L.CopyPoints(12, 18, out));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(Stations(*out[0]), (std::vector<double>{12, 15, 18}));
    EXPECT_DOUBLE_EQ((*out[0])[0]->dy, 36);
    EXPECT_DOUBLE_EQ((*out[0])[2]->dx, 36);
    TAOExPointsList none;
    EXPECT_FALSE(L.CopyPoints(30, 40, none));
    EXPECT_EQ(none.Count(), 0);
    // Over two edges: the rest of the first and the start of the second.
    TAOExPointsList M;
    Edge(M, {0, 10});
    Edge(M, {10, 20});
    TAOExPointsList two;
    // The cut keeps the split into edges, and the shared station 10 appears in both results.
    ASSERT_TRUE(M.CopyPoints(5, 15, two));
    ASSERT_EQ(two.Count(), 2);
    EXPECT_EQ(Stations(*two[0]), (std::vector<double>{5, 10}));
    EXPECT_EQ(Stations(*two[1]), (std::vector<double>{10, 15}));
}

TEST(AOExPointsTest, RangesSearchesAndNearPoints) {
    TAOExPointsList L;
    // The leading edge without points must not pull the range to its 0 to 0; the range comes out
    // as 3 to 9.
    L.NewPoints();
    Edge(L, {3, 4});
    Edge(L, {6, 9});
    double a = -1, b = -1;
    ASSERT_TRUE(L.GetRange(a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 9);
    TAOExPoint* p = nullptr;
    EXPECT_TRUE(L.SearchPnt(4, p, false));
    EXPECT_EQ(p->dSta, 4);
    // No point lies at 7, so the result is false, yet p is still set: to station 9 with bEnd true
    // and to 6 with bEnd false.
    EXPECT_FALSE(L.SearchPnt(7, p, true));
    EXPECT_EQ(p->dSta, 9);
    EXPECT_FALSE(L.SearchPnt(7, p, false));
    EXPECT_EQ(p->dSta, 6);
    EXPECT_FALSE(L.IsDataErrChk());

    // Plan and height have separate tolerances. A plan offset of 0.000005 passes and 0.00002
    // fails; a height offset of 0.00005 passes and 0.0002 fails, so height is allowed the larger
    // deviation.
    struct Case {
        double plan, height;
        bool near;
    };
    for (const Case c :
         {Case{0.000005, 0.00005, true}, Case{0.000005, 0.0002, false}, Case{0.00002, 0, false}}) {
        TAOExPoint x, y;
        x.SetDataXyz(TPointX{100, 200, 5}, 0);
        y.SetDataXyz(TPointX{100 + c.plan, 200, 5 + c.height}, 0);
        EXPECT_EQ(x.SameDataNear(y), c.near) << c.plan << " " << c.height;
    }
}

TEST(AOExPointsTest, ReversedCopiesMirrorStationsAndTurnDirections) {
    TAOExPointsList L;
    Edge(L, {0, 4, 10});
    TAOExPointsList R;
    R.AddPointsListRvin(L, true, false);
    ASSERT_EQ(R.Count(), 1);
    // A station s becomes 0 + 10 - s and the order turns round: 10, 4, 0 give 0, 6, 10. The first
    // point is thus the source's last, with x 20, and its direction has gained half a turn.
    EXPECT_EQ(Stations(*R[0]), (std::vector<double>{0, 6, 10}));
    EXPECT_DOUBLE_EQ((*R[0])[0]->dx, 20);
    EXPECT_NEAR((*R[0])[0]->dSS, 0.5 + 3.14159265358979323846, 1e-12);
    TAOExPoint p;
    p.SetDataXyz(TPointX{1.23456789, -2.5e-9, 300000.123456785}, 0);
    // Rounding to 8 decimals takes the tiny negative y to zero; the comparison accepts either sign
    // of zero. The trailing 5 in z must round up to ...679 although a double holds that decimal
    // just approximately.
    p.RoundPoint(8);
    EXPECT_EQ(p.dx, 1.23456789);
    EXPECT_EQ(p.dy, -0.0);
    EXPECT_EQ(p.dz, 300000.12345679);
}

// The change hash sees the points' positions in order and nothing else:
// stations, directions, slopes and the split into edges leave it alone.
TEST(AOExPointsTest, TheChangeHashFollowsThePositionsOnly) {
    // With no points the running value stays at its seed, 0.
    TAOExPointsList empty;
    EXPECT_EQ(empty.PntHashCode(), 0);

    TAOExPointsList one;
    Edge(one, {10});
    // Station 10 gives the position 20, 30, 1. One point is a single hash over these 24 bytes with
    // seed 0.
    const double xyz[3] = {20, 30, 1};
    EXPECT_EQ(one.PntHashCode(), static_cast<std::int32_t>(hashlittle(xyz, sizeof xyz, 0)));

    // split has the positions of whole in two edges, moved will differ by the smallest possible
    // step in one z, and swapped has the same positions in another order.
    TAOExPointsList whole, split, moved, swapped;
    Edge(whole, {10, 20, 30});
    Edge(split, {10, 20});
    Edge(split, {30});
    Edge(moved, {10, 20, 30});
    Edge(swapped, {10, 30, 20});
    for (int i = 0; i < split.Count(); ++i)
        for (int k = 0; k < split[i]->Count(); ++k) {
            TAOExPoint& p = *(*split[i])[k];
            p.dSta += 100;
            p.dSS = 2;
            p.dSlp = 1.5;
        }
    (*moved[0])[2]->dz = std::nextafter((*moved[0])[2]->dz, 10.0);
    // The seed carries over from one edge to the next, so the edge boundary leaves no trace in the
    // result.
    EXPECT_EQ(split.PntHashCode(), whole.PntHashCode());
    EXPECT_NE(moved.PntHashCode(), whole.PntHashCode());
    EXPECT_NE(swapped.PntHashCode(), whole.PntHashCode());
}

} // namespace
} // namespace kel
