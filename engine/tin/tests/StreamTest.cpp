#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/KelError.h"

using namespace kel;

namespace {

// Faces as sorted triples of coordinates with the corner order kept up to rotation.
using TFaceKey = std::vector<std::tuple<double, double, double>>;
std::map<int, TFaceKey> FaceSet(TDwaDelaunay& d) {
    std::map<int, TFaceKey> r;
    for (TFaceLoop* F : d.Tin().Faces()) {
        TFaceKey k;
        for (int i = 0; i < F->EdgeCount(); ++i) {
            const dVertex& v = F->Edge(i)->FStart->Vertex;
            k.emplace_back(v.x, v.y, v.z);
        }
        std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
        r[F->FID] = k;
    }
    return r;
}

int Mates(TDwaDelaunay& d) {
    int n = 0;
    for (TFaceLoop* F : d.Tin().Faces())
        for (int i = 0; i < F->EdgeCount(); ++i)
            n += F->Edge(i)->FMate != nullptr;
    return n;
}

void Build(TDwaDelaunay& d, int n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < n; ++i)
        d.AddPoint(-120000 + u(g), 250000 + u(g), u(g), true);
    d.Mesh2(nullptr);
}

std::vector<uint8_t> Save(TDwaDelaunay& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    std::vector<uint8_t> b(static_cast<size_t>(m.Size()));
    m.SetPosition(0);
    m.ReadBuffer(b.data(), m.Size());
    return b;
}

bool Load(TDwaDelaunay& d, const std::vector<uint8_t>& b) {
    TMemoryStream m;
    m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    try {
        d.LoadFromStream(m);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}

} // namespace

TEST(TinStream, RoundTripKeepsFacesIdsMatesAndIdCount) {
    TDwaDelaunay d;
    Build(d, 200, 1);
    // Deleting a face leaves a gap in the IDs; FIDCount stays above it.
    d.Tin().DeleteTriangle(d.Tin().Face(3));
    const auto faces = FaceSet(d);
    const int idc = d.Tin().FIDCount;
    TDwaDelaunay e;
    ASSERT_TRUE(Load(e, Save(d)));
    e.CheckTin();
    EXPECT_EQ(FaceSet(e), faces);
    EXPECT_EQ(Mates(e), Mates(d));
    EXPECT_EQ(e.Tin().FIDCount, idc);
    EXPECT_EQ(e.VertexCount(), d.VertexCount());
    TFaceLoop* F = e.Tin().AddTriangle(0, 1, 2, true, 0, true);
    ASSERT_NE(F, nullptr);
    if (F->FID != idc) {
        EXPECT_LT(F->FID, idc); // an existing face may be found
    }
}

// The compact copy (the undo history's) reads back as the surface it was
// made of: one built by the sweep (IDs in place), one with a face deleted
// (IDs listed) and one with a four-corner face (its faces in the stream
// form). Read without the flag it is refused, as is every cut of it.
TEST(TinStream, CompactCopyReadsBackAsTheSurface) {
    auto compact = [](TDwaDelaunay& d) {
        TMemoryStream m;
        d.SaveToStream(m, true);
        std::vector<uint8_t> b(static_cast<size_t>(m.Size()));
        m.SetPosition(0);
        m.ReadBuffer(b.data(), m.Size());
        return b;
    };
    auto load = [](TDwaDelaunay& d, const std::vector<uint8_t>& b, bool flag) {
        TMemoryStream m;
        m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
        m.SetPosition(0);
        try {
            d.LoadFromStream(m, flag);
            return true;
        } catch (const EReadError&) {
            return false;
        }
    };
    TDwaDelaunay swept, deleted, quad;
    Build(swept, 300, 5);
    Build(deleted, 300, 6);
    deleted.Tin().DeleteTriangle(deleted.Tin().Face(7));
    {
        // A four-corner face in the stream form: a face and its mate made
        // one in the record, read back.
        TDwaDelaunay d;
        Build(d, 300, 7);
        std::vector<uint8_t> b = Save(d);
        TFaceLoop* F = nullptr;
        for (TFaceLoop* G : d.Tin().Faces())
            if (G->Edge(0)->FMate) {
                F = G;
                break;
            }
        ASSERT_NE(F, nullptr);
        THalfEdge* e = F->Edge(0);
        TVertexItem* corners[4] = {e->FStart, e->FMate->FNext->FNext->FStart, e->FNext->FStart,
                                   e->FNext->FNext->FStart};
        d.Tin().DeleteTriangle(e->FMate->FLoop);
        F->SetLoop(corners, 4);
        ASSERT_TRUE(Load(quad, Save(d)));
        ASSERT_EQ(quad.Tin().TriangleCount() + 1, size_t(quad.Tin().FaceCount()));
    }
    struct TCase {
        const char* name;
        TDwaDelaunay& surface;
    };
    for (const TCase& c :
         {TCase{"swept", swept}, TCase{"a face deleted", deleted}, TCase{"a four-corner face", quad}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> full = Save(c.surface), copy = compact(c.surface);
        EXPECT_LT(copy.size(), full.size());
        TDwaDelaunay back;
        ASSERT_TRUE(load(back, copy, true));
        EXPECT_EQ(Save(back), full);
        EXPECT_EQ(Mates(back), Mates(c.surface));
        TDwaDelaunay plain;
        EXPECT_FALSE(load(plain, copy, false)) << "read as the stream form";
        for (const size_t cut : {size_t(8), copy.size() / 3, copy.size() / 2, copy.size() - 4})
            EXPECT_FALSE(
                load(plain, std::vector<uint8_t>(copy.begin(), copy.begin() + std::ptrdiff_t(cut)), true))
                << cut;
    }
}

TEST(TinStream, EmptyTinIsCountThenIdCount) {
    TDwaDelaunay d;
    const auto b = Save(d);
    // Vertex block: length 4 + count 0; TIN block: length 4 + (count 0, FIDCount 0).
    ASSERT_EQ(b.size(), 4u + 4u + 4u + 8u);
    TDwaDelaunay e;
    EXPECT_TRUE(Load(e, b));
}

TEST(TinStream, TruncationAndMutationGiveAnErrorOrASoundSurface) {
    TDwaDelaunay d;
    Build(d, 12, 5);
    const auto good = Save(d);
    const auto reference = FaceSet(d);
    for (size_t len = 0; len < good.size(); ++len) {
        TDwaDelaunay e;
        Build(e, 5, 9);
        const auto before = FaceSet(e);
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(len));
        if (Load(e, cut)) {
            e.CheckTin();
        } else {
            EXPECT_EQ(FaceSet(e), before) << "partial surface at " << len;
        }
    }
    std::mt19937 g(17);
    for (int round = 0; round < 3000; ++round) {
        auto bad = good;
        const int flips = 1 + round % 4;
        for (int k = 0; k < flips; ++k) {
            const size_t at = g() % bad.size();
            bad[at] = static_cast<uint8_t>(round % 3 == 0 ? 0xFF : g());
        }
        TDwaDelaunay e;
        if (Load(e, bad)) {
            e.CheckTin();
            for (TFaceLoop* F : e.Tin().Faces())
                EXPECT_GE(F->EdgeCount(), 3);
            EXPECT_GE(e.Tin().FIDCount, 0);
        }
    }
    (void)reference;
}

TEST(TinStream, IdCountIsRaisedAboveTheHighestId) {
    TDwaDelaunay d;
    Build(d, 10, 2);
    auto b = Save(d);
    // FIDCount is the last Int32 of the record.
    b[b.size() - 4] = b[b.size() - 3] = b[b.size() - 2] = b[b.size() - 1] = 0;
    TDwaDelaunay e;
    ASSERT_TRUE(Load(e, b));
    int maxId = -1;
    for (TFaceLoop* F : e.Tin().Faces())
        maxId = std::max(maxId, F->FID);
    EXPECT_EQ(e.Tin().FIDCount, maxId + 1);
}

TEST(MergeTIN, SharesEqualVerticesAndSkipsCollapsedFaces) {
    TDwaDelaunay a, b;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {0, 10}, {10, 10}})
        a.AddPoint(x, y, 1, true);
    a.Mesh2(nullptr);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{10, 0}, {20, 0}, {10, 10}, {20, 10}})
        b.AddPoint(x + 1e-9, y, 1 + 1e-9, true);
    b.Mesh2(nullptr);
    // A sliver whose corners merge within 1e-8.
    TVertexItem* p = b.AddPoint(30, 30, 0, true);
    TVertexItem* q = b.AddPoint(30 + 5e-9, 30, 0, true);
    TVertexItem* r = b.AddPoint(40, 30, 0, true);
    b.Tin().AddTriangle(p, q, r, true, 0, false);
    a.MergeTIN(b);
    EXPECT_EQ(a.Tin().FaceCount(), 4);
    EXPECT_EQ(a.VertexCount(), 8); // b's two new corners and the sliver's p and r
    a.CheckTin();
    int mates = 0;
    for (TFaceLoop* F : a.Tin().Faces())
        for (int k = 0; k < 3; ++k)
            mates += F->Edge(k)->FMate != nullptr;
    EXPECT_GE(mates, 4); // the two diagonals and the shared side
}

TEST(AssignPolyLineList, SharesCornersWithinTheTolerance) {
    TDwaDelaunay d;
    d.AssignPolyLineList({{{0, 0, 1}, {10, 0, 1}, {0, 10, 1}},
                          {{10, 0, 1}, {10, 10, 1}, {0, 10 + 5e-9, 1}},
                          {{0, 0, 0}, {1, 1}}});
    EXPECT_EQ(d.VertexCount(), 4);
    EXPECT_EQ(d.Tin().FaceCount(), 2);
    d.CheckTin();
}

// Records are read in large pieces: a surface larger than one piece reads
// back whole; bytes after the values inside a vertex or face block are
// passed over; a vertex list followed by other data leaves the stream at
// the list's end.
TEST(TinStream, LongerBlocksLargeSurfacesAndDataAfterTheList) {
    TDwaDelaunay big;
    Build(big, 40000, 3);
    TDwaDelaunay e;
    ASSERT_TRUE(Load(e, Save(big)));
    EXPECT_EQ(FaceSet(e), FaceSet(big));
    EXPECT_EQ(Mates(e), Mates(big));

    // Two vertices with 8 spare bytes each, one face with 4 spare bytes.
    auto put = [](std::vector<uint8_t>& b, const auto& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + sizeof v);
    };
    std::vector<uint8_t> verts;
    put(verts, int32_t(3));
    const double xyz[3][3] = {{0, 0, 1}, {0, 10, 2}, {10, 0, 3}};
    for (const auto& v : xyz) {
        put(verts, uint32_t(32));
        for (double c : v)
            put(verts, c);
        put(verts, int64_t(-1));
    }
    std::vector<uint8_t> tin;
    put(tin, int32_t(1));
    put(tin, uint32_t(24));
    for (int32_t x : {7, 3, 0, 1, 2, 0x55})
        put(tin, x);
    put(tin, int32_t(9));
    std::vector<uint8_t> file;
    put(file, uint32_t(verts.size()));
    file.insert(file.end(), verts.begin(), verts.end());
    put(file, uint32_t(tin.size()));
    file.insert(file.end(), tin.begin(), tin.end());
    TDwaDelaunay f;
    ASSERT_TRUE(Load(f, file));
    ASSERT_EQ(f.Tin().FaceCount(), 1);
    EXPECT_EQ(f.Tin().Face(0)->FID, 7);
    EXPECT_EQ(f.Tin().FIDCount, 9);
    EXPECT_EQ(f.Tin().Face(0)->Edge(2)->FStart->Vertex.z, 3.0);

    TMemoryStream m;
    m.WriteBuffer(verts.data(), int64_t(verts.size()));
    put(verts, int32_t(1234));
    m.WriteBuffer(&verts[verts.size() - 4], 4);
    m.SetPosition(0);
    TVertexList L;
    L.LoadFromStream(m);
    EXPECT_EQ(L.Count(), 3);
    EXPECT_EQ(m.Position(), int64_t(verts.size() - 4));
}
