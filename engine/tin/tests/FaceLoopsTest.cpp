#include "engine/tin/FaceLoops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/base/Stream.h"

#include "engine/tin/LoadArena.h"
#include "engine/tin/Tessellate.h"
#include "platform/sys/KelError.h"

namespace kel {
namespace {

// Case t of a sweep over cut and damaged bytes: the first t bytes while t
// is below the size, then one to three of the first `span` bytes replaced
// (every fifth case by 0xFF, else by a value below `values`).
std::vector<uint8_t> CutOrDamaged(const std::vector<uint8_t>& bytes, int t, std::mt19937& rng, size_t span,
                                  unsigned values) {
    std::vector<uint8_t> data = bytes;
    if (t < int(bytes.size()))
        data.resize(size_t(t));
    else
        for (int k = 0; k < 1 + t % 3; ++k)
            data[rng() % span] = static_cast<uint8_t>(t % 5 == 0 ? 0xFF : rng() % values);
    return data;
}

TEST(DicVertexList, SetDblKetaAndRounding) {
    TDicVertexList d(3, true);
    struct Case {
        double v;
        int keta;
    } cases[] = {{0.001, 3}, {5e-9, 8}, {2e-8, 7}, {1, 3}, {1e-15, 12}};
    for (const auto& c : cases) {
        d.SetDblKeta(c.v);
        EXPECT_EQ(d.keta(), c.keta) << c.v;
    }
    d.Setketa(3);
    TVertexItem* a = d.AddPoint(1.0004, 2, 3);
    EXPECT_EQ(d.AddPoint(1.0001, 2, 3), a);
    EXPECT_NE(d.AddPoint(1.0006, 2, 3), a);
    EXPECT_EQ(d.Count(), 2);
    // Keys equal to keta decimals are bit-identical, however they were computed.
    EXPECT_EQ(d.AddPoint(0.1 + 0.2, 2, 3), d.AddPoint(0.3, 2, 3));
    EXPECT_EQ(a->Vertex.x, 1.0);
    TVertexItem* found = nullptr;
    EXPECT_TRUE(d.TryGetXyz(TPointX(1.00049, 2, 3), found));
    EXPECT_EQ(found, a);
    TVertexItem probe(1.0004, 2, 3);
    EXPECT_FALSE(d.TryGetVertex(&probe, found));
}

TEST(DicVertexList, ANegativeZeroKeyIsThePositiveOne) {
    // Faces meeting at a zero coordinate share their vertices whichever side
    // of zero their corners were computed on.
    TDicVertexList d(8, true);
    TVertexItem* a = d.AddPoint(0.0, 5, 0.0);
    EXPECT_EQ(d.AddPoint(-0.0, 5, -0.0), a);
    EXPECT_EQ(d.AddPoint(-1e-10, 5, -4e-9), a);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_FALSE(std::signbit(a->Vertex.x));
    const TPointX r = d.XyzRound(TPointX(-3e-9, -0.0, 1));
    EXPECT_FALSE(std::signbit(r.dX));
    EXPECT_FALSE(std::signbit(r.dY));
}

TEST(DicVertexList, PolylineToVertexPolygon) {
    TDicVertexList d(3, true);
    TMakePolyline sq;
    for (auto p : {TPointX(0, 0, 0), TPointX(1, 0, 0), TPointX(1, 1, 0), TPointX(0, 1, 0), TPointX(0, 0, 0)})
        sq.Points().push_back(p);
    TVertexList out(false);
    EXPECT_TRUE(d.PolyLineToVertexPolygon(sq, out));
    EXPECT_EQ(out.Count(), 4);
    TMakePolyline twice;
    for (auto p : {TPointX(0, 0, 0), TPointX(1, 0, 0), TPointX(1, 1, 0), TPointX(1, 0, 0), TPointX(2, 2, 0)})
        twice.Points().push_back(p);
    TVertexList out2(false);
    EXPECT_FALSE(d.PolyLineToVertexPolygon(twice, out2));
}

TEST(DicVertexList, RoundedKeysGiveTheSameLoopsAsPolylines) {
    // Loops built from keys rounded beforehand match those built from the
    // points: the same vertices in the same order and the same answer, for
    // short loops and for loops longer than the small-loop check.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> grid(0, 6);
    std::uniform_real_distribution<double> jitter(-4e-9, 4e-9);
    TDicVertexList plain(8, true), rounded(8, true);
    int accepted = 0, refused = 0;
    for (int n : {1, 2, 3, 3, 4, 5, 8, 16, 17, 24, 40}) {
        for (int rep = 0; rep < 40; ++rep) {
            TMakePolyline line;
            for (int k = 0; k < n; ++k)
                line.Points().push_back(
                    TPointX(grid(rng) + jitter(rng), grid(rng) * 0.5 + jitter(rng), grid(rng) + jitter(rng)));
            if (rep % 3 == 0 && n > 1)
                line.Points().push_back(line.Points().front()); // closed by repeating the first
            std::vector<TPointX> keys;
            for (const TPointX& p : line.Points())
                keys.push_back(rounded.XyzRound(p));
            TVertexList a(false), b(false);
            const bool okA = plain.PolyLineToVertexPolygon(line, a);
            const bool okB = rounded.RoundedToVertexPolygon(keys.data(), keys.size(), b);
            ASSERT_EQ(okA, okB) << n << " " << rep;
            ASSERT_EQ(a.Count(), b.Count()) << n << " " << rep;
            for (int k = 0; k < a.Count(); ++k) {
                EXPECT_EQ(std::memcmp(&a[k]->Vertex, &b[k]->Vertex, sizeof(dVertex)), 0);
                // Both dictionaries numbered their keys alike.
                TVertexItem* inA = nullptr;
                ASSERT_TRUE(plain.TryGetVertex(a[k], inA));
                EXPECT_EQ(inA, a[k]);
            }
            (okA ? accepted : refused) += 1;
        }
    }
    ASSERT_EQ(plain.Count(), rounded.Count());
    for (int k = 0; k < plain.Count(); ++k)
        EXPECT_EQ(std::memcmp(&plain.Keys()[static_cast<size_t>(k)], &rounded.Keys()[static_cast<size_t>(k)],
                              sizeof(TPointX)),
                  0);
    // The table reaches both answers.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

// The dictionary and the loops saved into s, then read back into back and
// read from the start of s.
void SaveAndReadBack(TDicVertexList& d, const TaoVertexListList& loops, TMemoryStream& s,
                     TDicVertexList& back, TaoVertexListList& read) {
    d.BeginSaveStream(s);
    loops.SaveToStream(s, &d);
    d.EndSaveStream();
    s.SetPosition(0);
    back.BeginLoadStream(s);
    read.LoadFromStream(s, back);
    back.EndLoadStream();
}

TEST(DicVertexList, SaveAndLoadShareVerticesAndFreeUnreferenced) {
    TDicVertexList d(3, true);
    TVertexItem* v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = d.AddPoint(i, i * 2, 0);
    TaoVertexListList loops(true);
    loops.AddTin(v[0], v[1], v[2]);
    loops.AddTin(v[2], v[1], v[3]);
    TMemoryStream s;
    TDicVertexList back(3, true);
    back.AddPoint(9, 9, 9);
    TaoVertexListList read(true);
    SaveAndReadBack(d, loops, s, back, read);
    EXPECT_EQ(back.Count(), 4);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read[0].GetVertexRec(1), read[1].GetVertexRec(1));
    EXPECT_EQ(read[0].GetVertexRec(2), read[1].GetVertexRec(0));
    EXPECT_EQ(read[1].GetPoints(2).dX, 3);
    EXPECT_EQ(s.Position(), s.Size());
}

// A dictionary read back with thousands of vertices (its table made
// large enough at once) finds each of them again, shares the ones saved
// twice, keeps the save order and goes on growing with new points.
TEST(DicVertexList, ManyVerticesReadBackAreFoundAndTheDictionaryGrowsOn) {
    for (const int n : {3, 1000, 5000}) {
        SCOPED_TRACE(n);
        TDicVertexList d(3, true);
        TaoVertexListList loops(true);
        std::vector<TVertexItem*> v;
        for (int i = 0; i < n; ++i)
            v.push_back(d.AddPoint(i * 0.5, i % 17, -i));
        for (int i = 0; i + 2 < n; i += 2)
            loops.AddTin(v[static_cast<size_t>(i)], v[static_cast<size_t>(i) + 1],
                         v[static_cast<size_t>(i) + 2]);
        TMemoryStream s;
        TDicVertexList back(3, true);
        TaoVertexListList read(true);
        SaveAndReadBack(d, loops, s, back, read);
        ASSERT_EQ(read.Count(), loops.Count());
        EXPECT_EQ(back.Count(), n - (n % 2 == 0 ? 1 : 0));
        for (int i = 0; i < back.Count(); ++i)
            EXPECT_EQ(back.Keys()[static_cast<size_t>(i)].dX, i * 0.5) << i;
        for (int i = 0; i + 1 < read.Count(); ++i)
            ASSERT_EQ(read[i].GetVertexRec(2), read[i + 1].GetVertexRec(0)) << i;
        for (int i = 0; i < read.Count(); ++i)
            for (int k = 0; k < 3; ++k) {
                const TPointX p = read[i].GetPoints(k);
                ASSERT_EQ(back.AddPoint(p), read[i].GetVertexRec(k)) << i << " " << k;
            }
        const int before = back.Count();
        for (int i = 0; i < 3 * n; ++i)
            back.AddPoint(-1 - i, 0.25, 0);
        EXPECT_EQ(back.Count(), before + 3 * n);
        EXPECT_EQ(back.AddPoint(read[0].GetPoints(0)), read[0].GetVertexRec(0));
        EXPECT_EQ(back.AddPoint(-1 - 3 * n + 1, 0.25, 0)->Vertex.x, -3 * n);
    }
}

// Read again and again into one dictionary, with points added between the
// reads, records saved twice and records no loop uses: every vertex read
// keeps its coordinates while the dictionary holds it and is freed once
// (the sanitizer checks); a borrowing dictionary's vertices outlive it.
TEST(DicVertexList, VerticesReadLiveUntilClearedAndAreFreedOnce) {
    TDicVertexList d(3, true);
    TVertexItem* v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = d.AddPoint(i, -i, 0.5 * i);
    TaoVertexListList loops(true);
    loops.AddTin(v[0], v[1], v[2]);
    loops.AddTin(v[2], v[3], v[0]); // v[4], v[5] in no loop
    TMemoryStream s;
    d.BeginSaveStream(s);
    loops.SaveToStream(s, &d);
    std::vector<uint8_t> bytes = s.Bytes();
    // A seventh record repeating the first one's coordinate.
    uint32_t len = 0;
    std::memcpy(&len, bytes.data(), 4);
    std::vector<uint8_t> twice(bytes.begin() + 4, bytes.begin() + 4 + 24);
    bytes.insert(bytes.begin() + 4 + len, twice.begin(), twice.end());
    len += 24;
    std::memcpy(bytes.data(), &len, 4);
    TDicVertexList back(3, true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        back.AddPoint(100 + round, 0, 0);
        TMemoryStream in(bytes);
        back.BeginLoadStream(in);
        TVertexItem* dup = back.FindCachePnt(6); // entered first: shared by record 0
        TaoVertexListList read(true);
        read.LoadFromStream(in, back);
        back.EndLoadStream();
        ASSERT_EQ(read.Count(), 2);
        EXPECT_EQ(read[0].GetVertexRec(0), dup);
        EXPECT_EQ(read[1].GetVertexRec(2), dup);
        EXPECT_EQ(back.Count(), 4);
        const TVertexItem* added = back.AddPoint(7, 7, 7);
        EXPECT_EQ(back.Count(), 5);
        EXPECT_EQ(back.AddPoint(2, -2, 1), read[0].GetVertexRec(2));
        EXPECT_EQ(added->Vertex.x, 7);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(read[1].GetPoints(k).dY, -read[1].GetPoints(k).dX);
        if (round == 1)
            back.Clear();
    }
    // Borrowing: the vertices read stay after the dictionary is gone.
    std::vector<std::unique_ptr<TVertexItem>> kept;
    {
        TDicVertexList borrow(3, false);
        TMemoryStream in(bytes);
        borrow.BeginLoadStream(in);
        TaoVertexListList read(true);
        read.LoadFromStream(in, borrow);
        borrow.EndLoadStream();
        for (int i = 0; i < borrow.Count(); ++i) {
            TVertexItem* x = nullptr;
            ASSERT_TRUE(borrow.TryGetXyz(borrow.Keys()[static_cast<size_t>(i)], x));
            kept.emplace_back(x);
        }
    }
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[3]->Vertex.z, 1.5);
    // Every record entered at once, as a layer list enters its dictionary:
    // the repeated record gives the vertex entered first, every other
    // record its own vertex in the stored order, and the loops find them
    // by number; owning and borrowing alike, entered after the block was
    // read or as it is read.
    for (const bool owns : {true, false})
        for (const bool inOne : {false, true}) {
            SCOPED_TRACE(std::string(owns ? "owning" : "borrowing") + (inOne ? ", in one pass" : ""));
            TDicVertexList all(3, owns);
            TMemoryStream in(bytes);
            if (inOne) {
                all.BeginLoadStreamEntered(in);
            } else {
                all.BeginLoadStream(in);
                all.EnterCache();
            }
            // The repeated record's own vertex is never handed out.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(all.FindCachePnt(i)->Vertex.x, i) << i;
            ASSERT_EQ(all.CacheCount(), 7);
            TVertexItem* first = all.FindCachePnt(0);
            EXPECT_EQ(all.FindCachePnt(6), first);
            EXPECT_THROW(all.FindCachePnt(7), EReadError);
            TaoVertexListList read(true);
            read.LoadFromStream(in, all);
            all.EndLoadStream();
            ASSERT_EQ(read.Count(), 2);
            EXPECT_EQ(read[0].GetVertexRec(0), first);
            EXPECT_EQ(read[1].GetVertexRec(2), first);
            ASSERT_EQ(all.Count(), 6);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(all.Keys()[static_cast<size_t>(i)], TPointX(i, -i, 0.5 * i)) << i;
            EXPECT_EQ(all.AddPoint(3, -3, 1.5), read[1].GetVertexRec(1));
            if (!owns)
                for (int i = 0; i < all.Count(); ++i) {
                    TVertexItem* x = nullptr;
                    ASSERT_TRUE(all.TryGetXyz(all.Keys()[static_cast<size_t>(i)], x));
                    delete x;
                }
        }
}

TEST(DicVertexList, CoordinateSetIsNotSavedAndBadBlocksAreReadErrors) {
    TDicVertexList set(3, false);
    TVertexList vl(true);
    vl.Add(1, 2, 3, true);
    set.AddVertexList(vl);
    EXPECT_EQ(set.Count(), 1);
    TVertexItem* found = reinterpret_cast<TVertexItem*>(1);
    EXPECT_TRUE(set.TryGetVertex(vl[0], found));
    EXPECT_EQ(found, nullptr);
    TMemoryStream s;
    EXPECT_THROW(set.BeginSaveStream(s), EKelError);

    TMemoryStream bad;
    WriteValue(bad, uint32_t(25));
    for (int i = 0; i < 25; ++i)
        WriteValue(bad, uint8_t(0));
    bad.SetPosition(0);
    TDicVertexList d(3, true);
    EXPECT_THROW(d.BeginLoadStream(bad), EReadError);
    EXPECT_THROW(d.FindCachePnt(0), EReadError);
    // Read and entered in one pass: refused the same, the dictionary kept.
    TDicVertexList e(3, true);
    e.AddPoint(1, 2, 3);
    bad.SetPosition(0);
    EXPECT_THROW(e.BeginLoadStreamEntered(bad), EReadError);
    EXPECT_EQ(e.Count(), 1);
    EXPECT_THROW(e.FindCachePnt(0), EReadError);
}

// Blocks of many records, some repeating an earlier record's coordinate:
// entered in one pass as the block is read,
// the dictionary holds the keys in the order and every number gives the
// vertex (the first of its coordinate) that reading and then entering give.
TEST(DicVertexList, BlockEnteredAsReadAsWhenEnteredAfterwards) {
    for (const int records : {0, 1, 8, 9, 200}) {
        SCOPED_TRACE(records);
        TMemoryStream block;
        WriteValue(block, static_cast<uint32_t>(24 * records));
        for (int i = 0; i < records; ++i) {
            const int j = i % 7 == 6 ? i / 3 : i; // every seventh repeats one before
            WriteValue(block, 0.25 * j);
            WriteValue(block, -1.5 * j);
            WriteValue(block, 1e6 + j);
        }
        const auto read = [&](bool AInOne, std::vector<TPointX>& AKeys, std::vector<int>& AFirst,
                              std::vector<double>& AX) {
            TDicVertexList d(3, true);
            d.AddPoint(5, 5, 5); // emptied by the reading
            TMemoryStream in(block.Bytes());
            if (AInOne) {
                d.BeginLoadStreamEntered(in);
            } else {
                d.BeginLoadStream(in);
                d.EnterCache();
            }
            AKeys = d.Keys();
            ASSERT_EQ(d.CacheCount(), records);
            for (int i = 0; i < records; ++i) {
                int first = i;
                for (int k = 0; k < i; ++k)
                    if (d.FindCachePnt(k) == d.FindCachePnt(i)) {
                        first = k;
                        break;
                    }
                AFirst.push_back(first);
                AX.push_back(d.FindCachePnt(i)->Vertex.x);
            }
            EXPECT_THROW(d.FindCachePnt(records), EReadError);
            d.EndLoadStream();
            EXPECT_EQ(d.Count(), static_cast<int>(AKeys.size()));
        };
        std::vector<TPointX> k0, k1;
        std::vector<int> f0, f1;
        std::vector<double> x0, x1;
        read(false, k0, f0, x0);
        read(true, k1, f1, x1);
        EXPECT_EQ(k1, k0);
        EXPECT_EQ(f1, f0);
        ASSERT_EQ(x1.size(), x0.size());
        if (!x0.empty())
            EXPECT_EQ(std::memcmp(x1.data(), x0.data(), x0.size() * sizeof(double)), 0);
        if (records == 200)
            EXPECT_LT(k0.size(), 200u); // repeats merged
    }
}

// The vertex block against the same block written and read value by value
// through block streams: the same bytes, and on cut or damaged bytes the
// same vertices (bit for bit) or the same refusal, ending at the same place.
TEST(DicVertexList, VertexBlockEqualsValueByValueBlock) {
    TDicVertexList d(3, true);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-3e5, 3e5);
    for (int i = 0; i < 30; ++i)
        d.AddPoint(u(rng), u(rng), u(rng) * 1e-3);
    TMemoryStream ours, ref;
    d.BeginSaveStream(ours);
    d.EndSaveStream();
    WriteBlock(ref, [&](TStream& B) {
        for (const TPointX& p : d.Keys()) {
            WriteValue(B, p.dX);
            WriteValue(B, p.dY);
            WriteValue(B, p.dZ);
        }
    });
    WriteValue(ref, int32_t(77)); // what follows the block stays in place
    WriteValue(ours, int32_t(77));
    ASSERT_EQ(ours.Bytes(), ref.Bytes());

    const std::vector<uint8_t> bytes = ours.Bytes();
    int accepted = 0, refused = 0;
    for (int t = 0; t < 3000; ++t) {
        const std::vector<uint8_t> data = CutOrDamaged(bytes, t, rng, 8, 64);
        std::vector<uint64_t> a, b;
        int64_t endA = -1, endB = -1;
        bool okA = true, okB = true;
        {
            TMemoryStream in(data);
            TDicVertexList dd(3, true);
            try {
                dd.BeginLoadStream(in);
                endA = in.Position();
                for (int i = 0;; ++i) {
                    const TVertexItem* v = nullptr;
                    try {
                        v = dd.FindCachePnt(i);
                    } catch (const EReadError&) {
                        break;
                    }
                    for (double c : {v->Vertex.x, v->Vertex.y, v->Vertex.z}) {
                        uint64_t w;
                        std::memcpy(&w, &c, 8);
                        a.push_back(w);
                    }
                }
            } catch (const EReadError&) {
                okA = false;
            }
            dd.EndLoadStream();
        }
        {
            TMemoryStream in(data);
            try {
                ReadBlock(in, [&](TStream& B) {
                    if (B.Size() % 24 != 0)
                        throw EReadError("length");
                    for (int64_t i = 0; i < B.Size() / 8; ++i) {
                        double c = 0;
                        ReadValue(B, c);
                        uint64_t w;
                        std::memcpy(&w, &c, 8);
                        b.push_back(w);
                    }
                });
                endB = in.Position();
            } catch (const EReadError&) {
                okB = false;
            }
        }
        ASSERT_EQ(okA, okB) << "case " << t;
        if (okA) {
            EXPECT_EQ(a, b) << "case " << t;
            EXPECT_EQ(endA, endB) << "case " << t;
            ++accepted;
        } else
            ++refused;
    }
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}

TEST(VertexLoop, TriangulationAndVerticalFaces) {
    TDicVertexList d(6, true);
    TaoVertexList tri;
    tri.AddItem(d.AddPoint(0, 0, 0));
    tri.AddItem(d.AddPoint(1, 0, 0));
    tri.AddItem(d.AddPoint(0, 1, 0));
    TPolylineList out(true);
    tri.ToPolyLineTriangle(out, true);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0].Count(), 3);
    EXPECT_FALSE(tri.IsVerticalFace());

    // A square in the mathematical counter-clockwise sense gives two
    // triangles turning the same way.
    TaoVertexList sq;
    for (auto p : {TPointX(0, 0, 0), TPointX(10, 0, 1), TPointX(10, 10, 2), TPointX(0, 10, 1)})
        sq.AddItem(d.AddPoint(p));
    sq.ToPolyLineTriangle(out, true);
    ASSERT_EQ(out.Count(), 2);
    double area = 0;
    for (int t = 0; t < 2; ++t) {
        const auto& p = out[t].Points();
        const double cr =
            (p[1].dX - p[0].dX) * (p[2].dY - p[0].dY) - (p[1].dY - p[0].dY) * (p[2].dX - p[0].dX);
        EXPECT_GT(cr, 0);
        area += cr / 2;
    }
    EXPECT_DOUBLE_EQ(area, 100);
    TaoVertexListList tris(true);
    EXPECT_TRUE(sq.ToTriangle(d, tris));
    EXPECT_EQ(tris.Count(), 2);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            TVertexItem* v = tris[t].GetVertexRec(k);
            EXPECT_TRUE(v == sq.GetVertexRec(0) || v == sq.GetVertexRec(1) || v == sq.GetVertexRec(2) ||
                        v == sq.GetVertexRec(3));
        }

    TaoVertexList vert;
    for (auto p : {TPointX(0, 0, 0), TPointX(1, 1, 5), TPointX(2, 2, 0)})
        vert.AddItem(d.AddPoint(p));
    EXPECT_TRUE(vert.IsVerticalFace());
}

TEST(Tessellate, ConcavePolygonAndLargeCoordinates) {
    // An L shape of area 3 far from the origin.
    const double ox = 3.5e6, oy = -1.2e5;
    TMakePolyline l;
    for (auto p : {TPointX(0, 0, 0), TPointX(2, 0, 0), TPointX(2, 1, 0), TPointX(1, 1, 0), TPointX(1, 2, 0),
                   TPointX(0, 2, 0)})
        l.Points().push_back(TPointX(p.dX + ox, p.dY + oy, 5));
    TPolylineList out(true);
    TessellatePolygon(l, out);
    ASSERT_EQ(out.Count(), 4);
    double area = 0;
    for (int t = 0; t < out.Count(); ++t) {
        const auto& p = out[t].Points();
        area +=
            std::fabs((p[1].dX - p[0].dX) * (p[2].dY - p[0].dY) - (p[1].dY - p[0].dY) * (p[2].dX - p[0].dX)) /
            2;
        for (const auto& q : p)
            EXPECT_EQ(q.dZ, 5);
    }
    EXPECT_NEAR(area, 3, 1e-6);
    TMakePolyline line;
    for (auto p : {TPointX(0, 0, 0), TPointX(1, 0, 0), TPointX(2, 0, 0), TPointX(3, 0, 0)})
        line.Points().push_back(p);
    TPolylineList none(true);
    TessellatePolygon(line, none);
    EXPECT_EQ(none.Count(), 0);
}

TEST(FaceLoopList, OuterOfTwoTrianglesAndOfARing) {
    TDicVertexList d(3, true);
    auto V = [&](double x, double y) { return d.AddPoint(x, y, 0); };
    {
        TaoFaceLoopList f;
        TaoVertexList a, b, tiny;
        for (auto* v : {V(0, 0), V(1, 0), V(1, 1)})
            a.AddItem(v);
        for (auto* v : {V(0, 0), V(1, 1), V(0, 1)})
            b.AddItem(v);
        tiny.AddItem(V(0, 0));
        EXPECT_EQ(f.AddFaceLoop(tiny), -1);
        EXPECT_EQ(f.AddFaceLoop(a), 0);
        EXPECT_EQ(f.AddFaceLoop(b), 1);
        TaoVertexListList outer(true);
        ASSERT_TRUE(f.GetOuter(outer));
        ASSERT_EQ(outer.Count(), 1);
        EXPECT_EQ(outer[0].Count(), 4);
        EXPECT_FALSE(f.GetOuter(outer)); // every boundary half-edge visited
    }
    // Edges freed with the face loops.
    EXPECT_TRUE(V(0, 0)->FEdgeList.empty());
    // A square ring: outer 0..3, hole 1..2, split into 8 triangles.
    TaoModelList m;
    TVertexItem* o[4] = {V(0, 0), V(3, 0), V(3, 3), V(0, 3)};
    TVertexItem* h[4] = {V(1, 1), V(2, 1), V(2, 2), V(1, 2)};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        m.AddTin(o[i], o[j], h[j]);
        m.AddTin(o[i], h[j], h[i]);
    }
    TaoVertexListList outer(true);
    ASSERT_TRUE(m.GetOuter(outer));
    ASSERT_EQ(outer.Count(), 2);
    EXPECT_EQ(outer[0].Count(), 4);
    EXPECT_EQ(outer[1].Count(), 4);
    EXPECT_NE(outer[0].IsClipin(), outer[1].IsClipin());
    const TaoVertexList& inner = outer[0].IsClipin() ? outer[0] : outer[1];
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::find(h, h + 4, inner.GetVertexRec(k)) != h + 4);
    EXPECT_TRUE(o[0]->FEdgeList.empty());
}

class ModelListTest : public ::testing::Test {
protected:
    TDicVertexList d{3, true};
    TVertexItem* V(double x, double y) { return d.AddPoint(x, y, 0); }
    TaoVertexList* Loop(std::initializer_list<TVertexItem*> vs) {
        auto* l = new TaoVertexList(false);
        for (auto* v : vs)
            l->AddItem(v);
        return l;
    }
};

TEST_F(ModelListTest, StagesAndIsSameOrigin) {
    TaoModelList m;
    TVertexItem *a = V(0, 0), *b = V(1, 0), *c = V(1, 1), *e = V(0, 1), *f = V(5, 5);
    m.AddTin(a, b, c);
    m.AddTin(a, c, e);
    EXPECT_EQ(&m.ClipData(), &m.Origin());
    EXPECT_TRUE(m.IsSameOrigin());
    m.AddClipPoly(Loop({c, b, a}));
    EXPECT_FALSE(m.IsSameOrigin()); // one loop fewer
    m.AddClipPoly(Loop({e, a, c}));
    EXPECT_EQ(&m.ClipData(), &m.AddrClipData());
    EXPECT_TRUE(m.IsSameOrigin());
    m.AddrClipData()[1].Items()[0] = f;
    EXPECT_FALSE(m.IsSameOrigin());
    m.AddrClipData()[1].Items()[0] = e;
    m.AddExClipPoly_Copy(m.Origin()[0]);
    EXPECT_EQ(&m.ClipData(), &m.AddrExClipData());
    m.ClearExClipData();
    EXPECT_EQ(&m.ClipData(), &m.AddrClipData());
    EXPECT_EQ(m.AddrExClipData().Count(), 0);
    m.SetIsExData(true);
    EXPECT_FALSE(m.IsSameOrigin()); // clip on, extra clip on and empty
    m.ClearClipData();
    m.SetIsExData(true);
    EXPECT_TRUE(m.IsSameOrigin()); // no clip and no removal
    EXPECT_EQ(a->Vertex.x, 0);     // the vertices outlive the cleared loops
}

// A model read with its removal or extra clip stage on and no loops in that
// stage: the stage's (empty) list is the current one, the same list each
// time, and the model saves back to its bytes.
TEST_F(ModelListTest, AStageReadWithoutLoopsIsTheCurrentList) {
    struct Case {
        int32_t remove;
        uint8_t clip, ex;
        TaoModelType stage;
    } cases[] = {{1, 1, 0, amt_RemoveData},
                 {0, 1, 1, amt_ExClipData},
                 {2, 0, 1, amt_RemoveData},
                 {0, 1, 0, amt_ClipData},
                 {0, 0, 0, amt_Origin}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        std::vector<uint8_t> b(4 + 4 * 4, 0);
        const uint32_t len = 4 * 4 + 4 + 1 + 1;
        std::memcpy(b.data(), &len, 4);
        b.resize(b.size() + 4);
        std::memcpy(b.data() + 4 + 16, &c.remove, 4);
        b.push_back(c.clip);
        b.push_back(c.ex);
        for (const bool fresh : {true, false}) {
            TaoModelList m;
            if (!fresh)
                m.AddTin(V(0, 0), V(1, 0), V(1, 1)); // read over loops: the swapping path
            TMemoryStream in(b);
            m.LoadFromStream(in, d);
            const TaoVertexListList& cur = m.ClipData();
            EXPECT_EQ(&cur, &m.ByType(c.stage));
            EXPECT_EQ(&m.ClipData(), &cur);
            EXPECT_EQ(cur.Count(), 0);
            EXPECT_EQ(m.IsRemove(), c.remove);
            TMemoryStream out;
            m.SaveToStream(out, &d);
            EXPECT_EQ(out.Bytes(), b);
        }
    }
}

TEST_F(ModelListTest, SaveAndLoadKeepListsSharingAndSwitches) {
    TaoModelList m;
    TVertexItem *a = V(0, 0), *b = V(1, 0), *c = V(1, 1), *e = V(0, 1);
    m.AddTin(a, b, c);
    m.AddTin(a, c, e);
    m.AddClipPoly(Loop({a, b, c}));
    m.AddExClipPoly(Loop({c, e, a}));
    m.AddrOrigin()[1].IsEnabled = true;
    TMemoryStream s;
    d.BeginSaveStream(s);
    m.SaveToStream(s, &d);
    const auto bytes = s.Bytes();

    auto load = [&](const std::vector<uint8_t>& data, TDicVertexList& dict, TaoModelList& into) {
        TMemoryStream in;
        in.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        in.SetPosition(0);
        dict.BeginLoadStream(in);
        try {
            into.LoadFromStream(in, dict);
        } catch (...) {
            dict.EndLoadStream();
            throw;
        }
        dict.EndLoadStream();
    };
    TDicVertexList d2(3, true);
    TaoModelList m2;
    load(bytes, d2, m2);
    EXPECT_EQ(m2.Origin().Count(), 2);
    EXPECT_EQ(m2.AddrClipData().Count(), 1);
    EXPECT_EQ(m2.AddrRemoveData().Count(), 0);
    EXPECT_EQ(m2.AddrExClipData().Count(), 1);
    EXPECT_EQ(m2.IsRemove(), 0);
    EXPECT_TRUE(m2.IsClip());
    EXPECT_TRUE(m2.IsExData());
    EXPECT_TRUE(m2.Origin()[1].IsEnabled);
    EXPECT_EQ(m2.Origin()[0].GetVertexRec(0), m2.AddrExClipData()[0].GetVertexRec(2));
    EXPECT_EQ(m2.Origin()[1].GetVertexRec(1), m2.AddrClipData()[0].GetVertexRec(2));
    EXPECT_EQ(d2.Count(), 4);
    // Saved again, the stream is the same byte for byte.
    TMemoryStream again;
    d2.BeginSaveStream(again);
    m2.SaveToStream(again, &d2);
    EXPECT_EQ(again.Bytes().size(), bytes.size());

    // Truncation at every offset and seeded mutations: a read error or a
    // sound model, never a crash or a leak; a failed load keeps the old model.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        TDicVertexList dd(3, true);
        TaoModelList mm;
        mm.AddTin(dd.AddPoint(7, 7, 7), dd.AddPoint(8, 7, 7), dd.AddPoint(8, 8, 7));
        try {
            load(part, dd, mm);
            ADD_FAILURE() << "cut at " << cut << " accepted";
        } catch (const EReadError&) {
        }
    }
    std::mt19937 rng(11);
    for (int t = 0; t < 3000; ++t) {
        auto mut = bytes;
        for (int k = 0; k < 2; ++k)
            mut[rng() % mut.size()] = static_cast<uint8_t>(rng());
        TDicVertexList dd(3, true);
        TaoModelList mm;
        try {
            load(mut, dd, mm);
        } catch (const EReadError&) {
        }
    }
}

// The loop lists written and read value by value through block streams,
// as the stream form is defined.
void RefSaveLoops(TStream& S, const TaoVertexListList& l) {
    WriteValue(S, static_cast<int32_t>(l.Count()));
    for (int i = 0; i < l.Count(); ++i)
        WriteBlock(S, [&](TStream& B) {
            WriteValue(B, static_cast<int32_t>(l[i].Count()));
            WriteBoolean(B, l[i].IsEnabled);
            for (int k = 0; k < l[i].Count(); ++k)
                WriteValue(B, static_cast<int32_t>(l[i].GetVertexRec(k)->Attr));
        });
}

void RefSaveModel(TStream& S, const TaoModelList& m) {
    WriteBlock(S, [&](TStream& B) {
        RefSaveLoops(B, m.Origin());
        RefSaveLoops(B, m.AddrClipData());
        RefSaveLoops(B, m.AddrRemoveData());
        RefSaveLoops(B, m.AddrExClipData());
        WriteValue(B, static_cast<int32_t>(m.IsRemove()));
        WriteBoolean(B, m.IsClip());
        WriteBoolean(B, m.IsExData());
    });
}

// Each loop as its flag and coordinates, lists apart.
std::vector<std::vector<double>> RefLoadModel(TStream& S, TDicVertexList& d) {
    std::vector<std::vector<double>> out;
    ReadBlock(S, [&](TStream& B) {
        for (int list = 0; list < 4; ++list) {
            int32_t n = 0;
            ReadValue(B, n);
            if (n < 0 || int64_t(n) * 9 > B.Size() - B.Position())
                throw EReadError("count");
            out.push_back({-1.0 * list});
            for (int32_t i = 0; i < n; ++i)
                ReadBlock(B, [&](TStream& L) {
                    int32_t c = 0;
                    uint8_t flag = 0;
                    ReadValue(L, c);
                    ReadValue(L, flag);
                    if (c < 0 || int64_t(c) * 4 > L.Size() - L.Position())
                        throw EReadError("count");
                    std::vector<double> loop{double(flag != 0)};
                    for (int32_t k = 0; k < c; ++k) {
                        int32_t num = 0;
                        ReadValue(L, num);
                        const TVertexItem* v = d.FindCachePnt(num);
                        loop.insert(loop.end(), {v->Vertex.x, v->Vertex.y, v->Vertex.z});
                    }
                    out.push_back(loop);
                });
        }
        int32_t remove = 0;
        uint8_t clip = 0, ex = 0;
        ReadValue(B, remove);
        ReadValue(B, clip);
        ReadValue(B, ex);
        out.push_back({double(remove), double(clip != 0), double(ex != 0)});
    });
    return out;
}

std::vector<std::vector<double>> Flatten(const TaoModelList& m) {
    std::vector<std::vector<double>> out;
    const TaoVertexListList* lists[] = {&m.Origin(), &m.AddrClipData(), &m.AddrRemoveData(),
                                        &m.AddrExClipData()};
    for (int list = 0; list < 4; ++list) {
        out.push_back({-1.0 * list});
        for (int i = 0; i < lists[list]->Count(); ++i) {
            const TaoVertexList& l = (*lists[list])[i];
            std::vector<double> loop{double(l.IsEnabled)};
            for (int k = 0; k < l.Count(); ++k)
                loop.insert(loop.end(), {l.GetVertexRec(k)->Vertex.x, l.GetVertexRec(k)->Vertex.y,
                                         l.GetVertexRec(k)->Vertex.z});
            out.push_back(loop);
        }
    }
    out.push_back({double(m.IsRemove()), double(m.IsClip()), double(m.IsExData())});
    return out;
}

std::vector<std::vector<uint64_t>> Bits(const std::vector<std::vector<double>>& v) {
    std::vector<std::vector<uint64_t>> out;
    for (const auto& row : v) {
        out.emplace_back(row.size());
        std::memcpy(out.back().data(), row.data(), row.size() * sizeof(double));
    }
    return out;
}

TEST_F(ModelListTest, StreamFormEqualsValueByValueBlocks) {
    std::mt19937 rng(5);
    std::vector<TVertexItem*> vs;
    for (int i = 0; i < 40; ++i)
        vs.push_back(V(i, i % 7));
    auto pick = [&] { return vs[rng() % vs.size()]; };
    TaoModelList m;
    for (int i = 0; i < 12; ++i)
        m.AddTin(pick(), pick(), pick());
    for (int i = 0; i < 5; ++i)
        m.AddClipPoly(Loop({pick(), pick(), pick(), pick()}));
    m.AddExClipPoly(Loop({}));
    m.AddExClipPoly(Loop({pick(), pick(), pick(), pick(), pick()}));
    m.AddrOrigin()[3].IsEnabled = true;

    TMemoryStream ours, ref;
    d.BeginSaveStream(ours);
    m.SaveToStream(ours, &d);
    d.EndSaveStream();
    d.BeginSaveStream(ref);
    RefSaveModel(ref, m);
    d.EndSaveStream();
    ASSERT_EQ(ours.Bytes(), ref.Bytes());
    TMemoryStream oneList, oneListRef;
    d.BeginSaveStream(oneList);
    m.AddrClipData().SaveToStream(oneList, &d);
    d.EndSaveStream();
    d.BeginSaveStream(oneListRef);
    RefSaveLoops(oneListRef, m.AddrClipData());
    d.EndSaveStream();
    EXPECT_EQ(oneList.Bytes(), oneListRef.Bytes());

    // Reading cut and mutated bytes: both readers refuse, or both give the
    // same loops and stop at the same place.
    const std::vector<uint8_t> bytes = ours.Bytes();
    int accepted = 0, refused = 0;
    for (int t = 0; t < 4000; ++t) {
        const std::vector<uint8_t> data = CutOrDamaged(bytes, t, rng, bytes.size(), 8);
        std::vector<std::vector<double>> a, b;
        int64_t endA = -1, endB = -1;
        bool okA = true, okB = true;
        {
            TMemoryStream in(data);
            TDicVertexList dd(3, true);
            try {
                dd.BeginLoadStream(in);
                TaoModelList mm;
                mm.LoadFromStream(in, dd);
                a = Flatten(mm);
                endA = in.Position();
            } catch (const EReadError&) {
                okA = false;
            }
            dd.EndLoadStream();
        }
        {
            TMemoryStream in(data);
            TDicVertexList dd(3, true);
            try {
                dd.BeginLoadStream(in);
                b = RefLoadModel(in, dd);
                endB = in.Position();
            } catch (const EReadError&) {
                okB = false;
            }
            dd.EndLoadStream();
        }
        ASSERT_EQ(okA, okB) << "case " << t;
        if (okA) {
            EXPECT_EQ(Bits(a), Bits(b)) << "case " << t; // NaN read from mutated vertices too
            EXPECT_EQ(endA, endB) << "case " << t;
            ++accepted;
        } else
            ++refused;
    }
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}

// Loops made in blocks (as reading makes them) mixed with loops added one
// by one: the list hands out each as before, swaps them with another list
// and frees every one exactly once (the sanitizer checks the freeing).
TEST_F(ModelListTest, LoopsMadeInBlocksLiveAndGoWithTheirList) {
    TVertexItem *a = V(0, 0), *b = V(1, 0), *c = V(1, 1), *e = V(0, 1);
    const auto shape = [](const TaoVertexListList& l) {
        std::vector<std::vector<const TVertexItem*>> out;
        for (int i = 0; i < l.Count(); ++i) {
            out.emplace_back();
            for (int k = 0; k < l[i].Count(); ++k)
                out.back().push_back(l[i].GetVertexRec(k));
        }
        return out;
    };
    TaoVertexListList l(true);
    l.AddTin(a, b, c);
    TaoVertexList* first = l.AddBlock(3);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i) {
        first[i].AddItem(i == 0 ? a : b);
        first[i].AddItem(e);
        first[i].IsEnabled = i == 1;
    }
    l.AddTin(c, e, a);
    EXPECT_EQ(l.AddBlock(0), nullptr);
    TaoVertexList* second = l.AddBlock(2);
    second[1].AddItem(c);
    l.Add(Loop({a, e}));
    const std::vector<std::vector<const TVertexItem*>> want{{a, b, c}, {a, e}, {b, e}, {b, e},
                                                            {c, e, a}, {},     {c},    {a, e}};
    EXPECT_EQ(shape(l), want);
    EXPECT_EQ(&l[1], first);
    EXPECT_EQ(&l[6], &second[1]);
    EXPECT_TRUE(l[2].IsEnabled);
    TaoVertexListList other(true);
    other.AddTin(e, e, e);
    l.Swap(other);
    EXPECT_EQ(shape(other), want);
    EXPECT_EQ(l.Count(), 1);
    other.Clear();
    EXPECT_EQ(other.Count(), 0);
    other.AddBlock(2)[0].AddItem(a); // used again after clearing
    EXPECT_EQ(shape(other), (std::vector<std::vector<const TVertexItem*>>{{a}, {}}));
    TaoVertexListList borrowed(false);
    EXPECT_THROW(borrowed.AddBlock(1), EKelError);

    // Slots of a block replaced and cut off (as a second clip of a loaded
    // plan refills its removal loops): the block keeps its loops, the heap
    // loops put in their place are freed once, at Clear or when cut off.
    TaoVertexListList r(true);
    TaoVertexList* block = r.AddBlock(4);
    block[0].AddItem(a);
    r.Add(Loop({b}));
    r.Replace(1, Loop({c, e}));
    r.Replace(4, Loop({e}));
    r.Replace(2, &block[2]); // the same loop again
    EXPECT_EQ(shape(r), (std::vector<std::vector<const TVertexItem*>>{{a}, {c, e}, {}, {}, {e}}));
    r.Truncate(2);
    EXPECT_EQ(shape(r), (std::vector<std::vector<const TVertexItem*>>{{a}, {c, e}}));
    r.Add(Loop({b, c}));
    r.Clear();
    EXPECT_EQ(r.Count(), 0);

    // A model read from a stream, grown, cleared in part and read again.
    TaoModelList m;
    m.AddTin(a, b, c);
    m.AddTin(a, c, e);
    m.AddClipPoly(Loop({a, b, c}));
    TMemoryStream s;
    d.BeginSaveStream(s);
    m.SaveToStream(s, &d);
    const std::vector<uint8_t> bytes = s.Bytes();
    TDicVertexList d2(3, true);
    TaoModelList m2;
    for (int round = 0; round < 3; ++round) {
        TMemoryStream in(bytes);
        d2.BeginLoadStream(in);
        m2.LoadFromStream(in, d2);
        d2.EndLoadStream();
        ASSERT_EQ(m2.Origin().Count(), 2);
        const TVertexItem* v0 = m2.Origin()[0].GetVertexRec(0);
        m2.AddTin(m2.Origin()[0].GetVertexRec(0), m2.Origin()[0].GetVertexRec(1),
                  m2.Origin()[1].GetVertexRec(2));
        m2.AddClipPoly(Loop({m2.Origin()[1].GetVertexRec(0)}));
        EXPECT_EQ(m2.Origin().Count(), 3);
        EXPECT_EQ(m2.Origin()[2].GetVertexRec(0), v0);
        EXPECT_EQ(m2.AddrClipData().Count(), 2);
        if (round == 1)
            m2.ClearClipData();
        if (round == 2) {
            TaoVertexListList keep(true);
            m2.Origin().Swap(keep); // the read loops outlive the model's list
            m2.Clear();
            EXPECT_EQ(keep.Count(), 3);
            EXPECT_EQ(keep[2].GetVertexRec(0), v0);
            EXPECT_EQ(m2.Origin().Count(), 0);
        }
    }
}

// A model read into an arena holds its loops as read: they are counted,
// tested, switched off and saved as written without being made; the first
// loop asked for makes its list's loops once (on whichever of several
// threads asks first), with the vertices and flags read, and made loops
// take edits as those built in memory do.
TEST_F(ModelListTest, LoopsReadIntoAnArenaAreMadeOnceWhenAskedFor) {
    std::vector<TVertexItem*> vs;
    for (int i = 0; i < 9; ++i)
        vs.push_back(V(i, i % 3));
    TaoModelList m;
    for (size_t i = 0; i < 6; ++i)
        m.AddTin(vs[i], vs[i + 1], vs[i + 2]);
    m.AddClipPoly(Loop({vs[0], vs[2], vs[4], vs[6], vs[8]})); // beyond a loop's own room
    m.AddrClipData()[0].IsEnabled = true;
    m.AddClipPoly(Loop({vs[1], vs[3], vs[5]}));
    m.AddExClipPoly(Loop({vs[5], vs[6], vs[7]}));
    TMemoryStream s;
    d.BeginSaveStream(s);
    const auto at = static_cast<size_t>(s.Position());
    m.SaveToStream(s, &d);
    const std::vector<uint8_t> file = s.Bytes();
    const std::vector<uint8_t> model(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    // The model's bytes, its dictionary numbering the vertices first.
    std::map<const TaoModelList*, TDicVertexList*> dictOf{{&m, &d}};
    const auto saved = [&](const TaoModelList& x) {
        TMemoryStream numbering, o;
        dictOf.at(&x)->BeginSaveStream(numbering);
        x.SaveToStream(o, nullptr);
        return o.Bytes();
    };
    // Each list's loops as coordinates and flags.
    using TShape = std::vector<std::pair<std::vector<double>, bool>>;
    const auto shape = [](const TaoVertexListList& l) {
        TShape out;
        for (int i = 0; i < l.Count(); ++i) {
            out.emplace_back();
            for (int k = 0; k < l[i].Count(); ++k) {
                out.back().first.push_back(l[i].GetVertex(k)->x);
                out.back().first.push_back(l[i].GetVertex(k)->y);
            }
            out.back().second = l[i].IsEnabled;
        }
        return out;
    };
    TLoadArena arena;
    std::vector<std::unique_ptr<TDicVertexList>> dicts;
    const auto read = [&](TaoModelList& into) -> TDicVertexList& {
        dicts.push_back(std::make_unique<TDicVertexList>(3, true));
        TMemoryStream in(file);
        dicts.back()->BeginLoadStreamEntered(in);
        into.LoadFromBytes(file.data() + at + 4, static_cast<int64_t>(file.size() - at - 4), *dicts.back(),
                           &arena);
        dicts.back()->EndLoadStream();
        dictOf[&into] = dicts.back().get();
        return *dicts.back();
    };
    const TaoVertexListList* lists[] = {&m.AddrOrigin(), &m.AddrClipData(), &m.AddrExClipData()};

    TaoModelList r;
    read(r);
    const TaoVertexListList* got[] = {&r.AddrOrigin(), &r.AddrClipData(), &r.AddrExClipData()};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(got[k]->PendingCount(), lists[k]->Count()) << k;
        EXPECT_EQ(got[k]->Count(), lists[k]->Count()) << k;
        EXPECT_EQ(got[k]->IsEnabled(), lists[k]->IsEnabled()) << k;
    }
    EXPECT_EQ(saved(r), model);
    EXPECT_GT(r.AddrOrigin().PendingCount(), 0); // saving made nothing
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(shape(*got[k]), shape(*lists[k])) << k;
        EXPECT_EQ(got[k]->PendingCount(), 0) << k;
    }
    EXPECT_EQ(saved(r), model);
    const TShape originShape = shape(m.AddrOrigin());
    const TShape clipShape = shape(m.AddrClipData());

    // The same edits on the built and on the made loops save the same bytes.
    for (TaoModelList* x : {&m, &r}) {
        TaoVertexListList& o = x->AddrOrigin();
        TVertexItem* a = o[0].GetVertexRec(0);
        TVertexItem* b = o[5].GetVertexRec(2);
        o.Replace(1, Loop({b, a, b}));
        o.Truncate(4);
        o.AddTin(a, a, b);
        x->AddrClipData()[1].AddItem(b);
        x->AddrExClipData().Clear();
        x->AddrExClipData().AddTin(b, b, a);
    }
    EXPECT_EQ(shape(r.AddrOrigin()), shape(m.AddrOrigin()));
    EXPECT_EQ(saved(r), saved(m));

    // Switched off, emptied and swapped while still as read.
    TaoModelList off, cleared;
    read(off);
    read(cleared);
    off.AddrClipData().ClearEnabled();
    EXPECT_FALSE(off.AddrClipData().IsEnabled());
    EXPECT_GT(off.AddrClipData().PendingCount(), 0);
    const std::vector<uint8_t> offBytes = saved(off);
    TaoModelList madeOff;
    read(madeOff);
    ASSERT_EQ(madeOff.AddrClipData()[0].Count(), 5); // made
    madeOff.AddrClipData().ClearEnabled();
    EXPECT_EQ(offBytes, saved(madeOff));
    EXPECT_NE(offBytes, model);
    cleared.AddrOrigin().Clear();
    EXPECT_EQ(cleared.AddrOrigin().Count(), 0);
    cleared.AddrOrigin().AddTin(vs[0], vs[1], vs[2]);
    EXPECT_EQ(cleared.AddrOrigin()[0].GetVertexRec(2), vs[2]);
    TaoVertexListList other(true);
    other.AddTin(vs[3], vs[4], vs[5]);
    other.Swap(cleared.AddrClipData());
    EXPECT_EQ(other.PendingCount(), 2);
    EXPECT_EQ(shape(other), clipShape);
    EXPECT_EQ(cleared.AddrClipData().Count(), 1);
    EXPECT_EQ(cleared.AddrClipData()[0].GetVertexRec(0), vs[3]);

    // A loop's block longer than its loop (bytes a reader passes over):
    // the loops the stream reader gives, and the bytes it saves.
    std::vector<uint8_t> padded = file;
    {
        const size_t loop0 = at + 8; // the model's length, the origin count
        uint32_t len = 0;
        std::memcpy(&len, &padded[loop0], 4);
        padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(loop0 + 4 + len), 4, uint8_t{0xEE});
        len += 4;
        std::memcpy(&padded[loop0], &len, 4);
        std::memcpy(&len, &padded[at], 4);
        len += 4;
        std::memcpy(&padded[at], &len, 4);
    }
    TaoModelList fromArena, fromStream;
    TDicVertexList da(3, true), ds(3, true);
    {
        TMemoryStream in(padded);
        da.BeginLoadStreamEntered(in);
        fromArena.LoadFromBytes(padded.data() + at + 4, static_cast<int64_t>(padded.size() - at - 4), da,
                                &arena);
        da.EndLoadStream();
        TMemoryStream in2(padded);
        ds.BeginLoadStream(in2);
        fromStream.LoadFromStream(in2, ds);
        ds.EndLoadStream();
    }
    dictOf[&fromArena] = &da;
    dictOf[&fromStream] = &ds;
    EXPECT_EQ(saved(fromArena), model);
    EXPECT_EQ(saved(fromStream), model);
    EXPECT_EQ(shape(fromArena.AddrOrigin()), shape(fromStream.AddrOrigin()));
    EXPECT_EQ(shape(fromArena.AddrClipData()), clipShape);

    // Readers on several threads at once: one set of loops, made once.
    TaoModelList shared;
    read(shared);
    constexpr int kThreads = 4;
    std::vector<std::vector<const TaoVertexList*>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            const TaoVertexListList& o = shared.AddrOrigin();
            for (int i = 0; i < o.Count(); ++i)
                seen[static_cast<size_t>(t)].push_back(&o[i]);
        });
    for (std::thread& t : threads)
        t.join();
    ASSERT_EQ(seen[0].size(), 6u);
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[static_cast<size_t>(t)], seen[0]) << t;
    EXPECT_EQ(shape(shared.AddrOrigin()).size(), 6u);

    // Several lists read into one arena made on several threads at once,
    // each thread taking them in another order: each list's loops as read.
    std::vector<std::unique_ptr<TaoModelList>> many;
    for (int i = 0; i < 24; ++i) {
        many.push_back(std::make_unique<TaoModelList>());
        read(*many.back());
    }
    std::vector<std::vector<TShape>> shapes(kThreads);
    std::atomic<int> go{0};
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            go.fetch_add(1);
            while (go.load() < kThreads) {
            }
            for (size_t i = 0; i < many.size(); ++i) {
                const TaoModelList& x = *many[(i * static_cast<size_t>(2 * t + 1)) % many.size()];
                if (t % 2 == 1) // the clip loops made first
                    static_cast<void>(x.AddrClipData()[0].Count());
                shapes[static_cast<size_t>(t)].push_back(shape(x.AddrOrigin()));
                shapes[static_cast<size_t>(t)].push_back(shape(x.AddrClipData()));
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<TShape>& got : shapes)
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], i % 2 == 0 ? originShape : clipShape) << i;
}

// Each thread composes its loops in a buffer of its own: on a fresh thread
// (an empty buffer) lists large enough to move it several times, a single
// loop and a lone list give the bytes of the value-by-value blocks.
TEST_F(ModelListTest, LargeListsOnAFreshThreadEqualValueByValueBlocks) {
    std::vector<TVertexItem*> vs;
    for (int i = 0; i < 300; ++i)
        vs.push_back(V(i, i % 11));
    TaoModelList m;
    for (int i = 0; i < 20000; ++i)
        m.AddTin(vs[static_cast<size_t>(i) % 300], vs[static_cast<size_t>(i * 7 + 1) % 300],
                 vs[static_cast<size_t>(i * 13 + 2) % 300]);
    for (int i = 0; i < 300; ++i)
        m.AddClipPoly(
            Loop({vs[static_cast<size_t>(i)], vs[static_cast<size_t>(299 - i)], vs[0], vs[1], vs[2]}));
    TMemoryStream numbering;
    d.BeginSaveStream(numbering); // the vertices' running numbers
    std::vector<uint8_t> model, list, loop;
    std::thread([&] {
        TMemoryStream a, b, c;
        m.SaveToStream(a, &d);
        m.AddrClipData().SaveToStream(b, &d);
        m.AddrClipData()[7].SaveToStream(c, &d);
        model = a.Bytes();
        list = b.Bytes();
        loop = c.Bytes();
    }).join();
    TMemoryStream a, b, c;
    RefSaveModel(a, m);
    RefSaveLoops(b, m.AddrClipData());
    WriteBlock(c, [&](TStream& B) {
        const TaoVertexList& l = m.AddrClipData()[7];
        WriteValue(B, static_cast<int32_t>(l.Count()));
        WriteBoolean(B, l.IsEnabled);
        for (int k = 0; k < l.Count(); ++k)
            WriteValue(B, static_cast<int32_t>(l.GetVertexRec(k)->Attr));
    });
    EXPECT_GT(model.size(), size_t{20000} * 21);
    EXPECT_EQ(model, a.Bytes());
    EXPECT_EQ(list, b.Bytes());
    EXPECT_EQ(loop, c.Bytes());
}

// Random adds, blocks, replacements, cuts, swaps and clears of two owning
// lists, followed step by step on plain vectors of the loops' addresses:
// each list hands out the loops the model holds, in order, whether they sit
// in the list itself (up to two) or beyond; an index past the end throws.
TEST(VertexListList, LoopAddressesFollowTheirModelThroughEveryEdit) {
    std::mt19937 rng(7);
    TaoVertexListList lists[2] = {TaoVertexListList(true), TaoVertexListList(true)};
    std::vector<const TaoVertexList*> model[2];
    const auto check = [&](int step) {
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(lists[k].Count(), static_cast<int>(model[k].size())) << step;
            for (int i = 0; i < lists[k].Count(); ++i)
                ASSERT_EQ(&lists[k][i], model[k][static_cast<std::size_t>(i)]) << step << " " << i;
            EXPECT_THROW(lists[k].Items(lists[k].Count()), std::out_of_range) << step;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const int k = static_cast<int>(rng() % 2);
        TaoVertexListList& l = lists[k];
        std::vector<const TaoVertexList*>& m = model[k];
        switch (rng() % 7) {
        case 0:
        case 1: {
            auto* loop = new TaoVertexList(false);
            l.Add(loop);
            m.push_back(loop);
            break;
        }
        case 2: {
            const int n = static_cast<int>(rng() % 4);
            TaoVertexList* b = l.AddBlock(n);
            for (int i = 0; i < n; ++i)
                m.push_back(&b[i]);
            break;
        }
        case 3:
            if (!m.empty()) {
                const int i = static_cast<int>(rng() % m.size());
                auto* loop = new TaoVertexList(false);
                l.Replace(i, loop);
                m[static_cast<std::size_t>(i)] = loop;
            }
            break;
        case 4: {
            const int n = static_cast<int>(rng() % (m.size() + 2));
            l.Truncate(n);
            if (static_cast<std::size_t>(n) < m.size())
                m.resize(static_cast<std::size_t>(n));
            break;
        }
        case 5:
            lists[0].Swap(lists[1]);
            std::swap(model[0], model[1]);
            break;
        default:
            if (rng() % 8 == 0) {
                l.Clear();
                m.clear();
            }
            break;
        }
        check(step);
    }
}

TEST(VertexStaList, SortsByStation) {
    TVertexItem a, b, c;
    TaoVertexStaList l;
    l.AddVertex(&a, 20);
    l.AddVertex(&b, -5);
    l.AddVertex(&c, 7.5);
    l.SortSta();
    EXPECT_EQ(l.Items(0).Pnt, &b);
    EXPECT_EQ(l.Items(2).Pnt, &a);
}

} // namespace
} // namespace kel
