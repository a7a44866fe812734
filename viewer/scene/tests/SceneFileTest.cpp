// The road scene document and its "RERU3VA" scene file.
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include "viewer/scene3d/RDIMGList.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace kel {
namespace {

std::vector<std::uint8_t> Save(TTeskAPE& doc) {
    TMemoryStream m;
    doc.Road3DSaveToStream(m);
    return m.Bytes();
}

void Load(TTeskAPE& doc, const std::vector<std::uint8_t>& b) {
    TMemoryStream m;
    if (!b.empty())
        m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    doc.Road3DLoadFromStream(m);
}

struct TKinds {
    std::size_t romen, wline, kiri, mori, gen, barrier;
    bool secchi, sign, ramp;
    bool operator==(const TKinds&) const = default;
};
TKinds KindsOf(const TRDRoute& r) {
    return {r.RomenModel.size(),
            r.WLineModel.size(),
            r.NoriModel_Kiri.size(),
            r.NoriModel_Mori.size(),
            static_cast<std::size_t>((r.GenModel[0] != nullptr) + (r.GenModel[1] != nullptr)),
            r.BarrierModel.size(),
            r.SecchiModel != nullptr,
            r.SignModel != nullptr,
            r.RampModel != nullptr};
}

std::vector<TPointX> Vertices(const TTeskAPE& doc) {
    std::vector<TPointX> v;
    const TRDRouteList& L = *const_cast<TTeskAPE&>(doc).RouteList();
    for (int i = 0; i < L.Count(); ++i)
        L.Items(i)->ForEachModel([&](const TKel3DModel& m) {
            for (std::int32_t k = 0; k < m.VertexCount(); ++k)
                v.push_back(*m.GetVertex(k));
        });
    return v;
}

class SceneFile : public ::testing::Test {
protected:
    void SetUp() override {
        TSampleSceneParams p;
        p.Length = 60;
        p.Step = 10;
        BuildSampleScene(doc, p);
        TRDRoute* r = doc.RouteList()->Items(0);
        // A second route with models of the flagged kinds and its rows.
        TRDRoute* r2 = doc.RouteList()->Insert(1);
        r2->SetName("second");
        r2->SecchiModel = std::make_unique<TKel3DModel>();
        r2->SecchiModel->AddPoint(1, 2, 3, 0);
        r2->SecchiData().Bytes = {1, 2, 3, 4, 5};
        r2->SignModel = std::make_unique<TKel3DModel>();
        r2->SignData().Bytes = {9, 8};
        r2->RampModel = std::make_unique<TKel3DModel>();
        r2->GenModel[1] = std::make_unique<TKel3DModel_Gen>(r2->MstGetter());
        r2->BarrierModel.push_back(nullptr);
        r2->BarrierModel.push_back(std::make_unique<TKel3DModel_Barrier>(r2->MstGetter()));
        (void)r;
    }
    TTeskAPE doc;
};

TEST_F(SceneFile, RoundTripKeepsRoutesModelsTexturesAndVertices) {
    const auto bytes = Save(doc);
    ASSERT_EQ(std::memcmp(bytes.data(), "RERU3VA\0\1\0\0\0\0\0\0\0", 16), 0);
    TTeskAPE back;
    TRDRouteList* const list = back.RouteList();
    TRDIMGList* const images = back.RDIMG();
    Load(back, bytes);
    // The window's pointers to the lists stay valid across a load.
    EXPECT_EQ(back.RouteList(), list);
    EXPECT_EQ(back.RDIMG(), images);
    ASSERT_EQ(back.RouteList()->Count(), 2);
    EXPECT_EQ(back.RouteList()->Items(1)->ParentList(), list);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(KindsOf(*back.RouteList()->Items(i)), KindsOf(*doc.RouteList()->Items(i))) << i;
    const TRDRoute& r2 = *back.RouteList()->Items(1);
    EXPECT_EQ(r2.SecchiData().Bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r2.SignData().Bytes, (std::vector<std::uint8_t>{9, 8}));
    EXPECT_EQ(r2.BarrierModel[0], nullptr); // an absent entry stays absent
    ASSERT_NE(r2.BarrierModel[1], nullptr);
    EXPECT_EQ(back.RDIMG()->Count(), 1);
    EXPECT_EQ(back.RDIMG()->GetName(0), "TEXTURE/sample_sign.bmp");
    // The held image survives although its file exists nowhere: mode 1.
    EXPECT_EQ(back.RDIMG()->GetItem(0)->nTexMode, 1);
    EXPECT_EQ(back.RDIMG()->GetItemIMG(0)->Width(), 32);
    const auto a = Vertices(doc), b = Vertices(back);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(a[i].dX == b[i].dX && a[i].dY == b[i].dY && a[i].dZ == b[i].dZ) << i;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(back.RouteList()->Items(i)->ViewerMode());
        EXPECT_EQ(back.RouteList()->Items(i)->RDIMG(), back.RDIMG());
    }
    EXPECT_EQ(back.RouteList()->RDIMG(), back.RDIMG());
    // The model classes come back by field.
    EXPECT_NE(dynamic_cast<TKel3DModel_Romen*>(back.RouteList()->Items(0)->RomenModel[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TKel3DModel_Gen*>(r2.GenModel[1].get()), nullptr);
    // What was read saves to bytes that read back to the same bytes (the
    // texture's state is now 1, so the first generation differs there).
    const auto again = Save(back);
    TTeskAPE third;
    Load(third, again);
    EXPECT_EQ(Save(third), again);
}

// The route block begins with the lists of fields 1 to 4 after its length.
TEST_F(SceneFile, SwitchedOffListsAndFlagsWriteTheirMarkers) {
    TTeskAPE d;
    TRDRoute* r = d.RouteList()->Insert(0);
    r->NoriModel_Kiri.push_back({std::make_unique<TKel3DModel_Nori>(nullptr), nullptr});
    r->FPlotNori = false;
    TMemoryStream m;
    r->Road3DSaveToStream(m);
    const auto& b = m.Bytes();
    std::int32_t h[4];
    std::memcpy(h, b.data() + 4, sizeof h);
    EXPECT_EQ(h[0], -1); // no road surfaces
    EXPECT_EQ(h[1], -1); // no white lines
    EXPECT_EQ(h[2], -1); // cut slopes hidden
    EXPECT_EQ(h[3], -1); // fill slopes hidden

    // A sleeper model with sleepers hidden writes flag 0; the concrete bed after it reads correctly.
    r->FPlotNori = true;
    r->MakuragiModel = std::make_unique<TKel3DModel_Romen>(nullptr);
    r->SetPlotBit(pbMakuragi, false);
    r->ConcreteModel = std::make_unique<TKel3DModel_Romen>(nullptr);
    r->ConcreteModel->AddPoint(5, 6, 7, 0);
    TMemoryStream m2;
    r->Road3DSaveToStream(m2);
    m2.SetPosition(0);
    TRDRoute back(d.RouteList(), nullptr, "");
    back.Road3DLoadFromStream(m2);
    EXPECT_EQ(back.MakuragiModel, nullptr);
    ASSERT_NE(back.ConcreteModel, nullptr);
    EXPECT_EQ(back.ConcreteModel->VertexCount(), 1);
    ASSERT_EQ(back.NoriModel_Kiri.size(), 1u);
    EXPECT_EQ(back.NoriModel_Kiri[0][1], nullptr);
    EXPECT_TRUE(back.ViewerMode());
}

TEST_F(SceneFile, BlockWithoutBoxCulvertsReadsWithNone) {
    TRDRoute* r = doc.RouteList()->Items(0);
    TMemoryStream m;
    r->Road3DSaveToStream(m);
    auto b = m.Bytes();
    // Drop field 23 (its Int32 -1: no boxes) and shorten the block.
    ASSERT_GE(b.size(), 8u);
    b.resize(b.size() - 4);
    const std::uint32_t len = static_cast<std::uint32_t>(b.size() - 4);
    std::memcpy(b.data(), &len, 4);
    TMemoryStream in;
    in.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    in.SetPosition(0);
    TRDRoute back(doc.RouteList(), nullptr, "");
    back.Road3DLoadFromStream(in);
    EXPECT_TRUE(back.BoxModel.empty());
    EXPECT_EQ(back.RomenModel.size(), 1u);
}

TEST_F(SceneFile, ExistingGroundAboveTwoIsRefused) {
    TTeskAPE d;
    TRDRoute* r = d.RouteList()->Insert(0);
    TMemoryStream m;
    r->Road3DSaveToStream(m);
    auto b = m.Bytes();
    // Fields 1-7 are seven Int32 -1 (nothing built); field 8 follows.
    std::int32_t h8 = 0;
    std::memcpy(&h8, b.data() + 4 + 7 * 4, 4);
    ASSERT_EQ(h8, 1); // existing ground shown: the fixed pair, both absent
    h8 = 2;
    std::memcpy(b.data() + 4 + 7 * 4, &h8, 4);
    TMemoryStream in;
    in.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    in.SetPosition(0);
    TRDRoute back(d.RouteList(), nullptr, "");
    EXPECT_THROW(back.Road3DLoadFromStream(in), EReadError);
}

// An existing-ground model as the ground step leaves it: strips of points
// (data blocks) joined by mesh lines, attributes per point.
void FillGen(TKel3DModel_Gen& m, int strips, double x0) {
    for (int s = 0; s < strips; ++s) {
        for (int k = 0; k < 3 + s; ++k)
            m.AddPoint(x0 + s * 10, k * 2.5, 100 + s + k, (s + k) % 3);
        if (s > 0)
            m.AddMeshLine(m.BreakCount() - 2, m.BreakCount() - 1);
        m.DataBreak();
    }
    m.AddMeshLine(1, 0); // last before first: draws nothing, still kept
}

struct TGenState {
    std::int32_t vertices;
    std::vector<std::int32_t> tops, attrs;
    std::vector<std::pair<std::int32_t, std::int32_t>> lines;
    bool operator==(const TGenState&) const = default;
};
TGenState StateOf(const TKel3DModel_Gen& m) {
    TGenState g{m.VertexCount(), {}, {}, {}};
    for (std::int32_t i = 0; i <= m.BreakCount(); ++i)
        g.tops.push_back(m.GetDataTop(i));
    for (std::int32_t i = 0; i < m.VertexCount(); ++i)
        g.attrs.push_back(m.GetAttr(i));
    for (std::int32_t i = 0; i < m.MeshCount(); ++i)
        g.lines.push_back(m.MeshLine(i));
    return g;
}

// The existing-ground models keep their data blocks, mesh lines and point
// attributes through the scene file: saved, reopened, equal.
TEST_F(SceneFile, ExistingGroundMeshLinesRoundTrip) {
    TRDRoute* r = doc.RouteList()->Items(1);
    r->GenModel[0] = std::make_unique<TKel3DModel_Gen>(r->MstGetter());
    FillGen(*r->GenModel[0], 4, 0);
    FillGen(*r->GenModel[1], 2, 50);
    const TGenState left = StateOf(*r->GenModel[0]), right = StateOf(*r->GenModel[1]);
    // Worked out from FillGen: 3 + 4 + 5 + 6 points in four blocks (and the
    // empty one the last break opens), lines (0,1) (1,2) (2,3) and (1,0).
    EXPECT_EQ(left.tops, (std::vector<std::int32_t>{0, 3, 7, 12, 18, 18}));
    EXPECT_EQ(left.lines.size(), 4u);
    EXPECT_EQ(left.lines[2], (std::pair<std::int32_t, std::int32_t>{2, 3}));

    TTeskAPE back;
    Load(back, Save(doc));
    const TRDRoute& b = *back.RouteList()->Items(1);
    ASSERT_TRUE(b.GenModel[0] && b.GenModel[1]);
    EXPECT_EQ(StateOf(*b.GenModel[0]), left);
    EXPECT_EQ(StateOf(*b.GenModel[1]), right);
    for (std::int32_t i = 0; i < left.vertices; ++i)
        ASSERT_EQ(*b.GenModel[0]->GetVertex(i), *r->GenModel[0]->GetVertex(i)) << i;
}

// The model block of an existing-ground model: its record, then the block of
// breaks, lines and attributes. A block without it (an older writer) reads
// as one data block without mesh lines; a damaged one is refused.
TEST_F(SceneFile, ExistingGroundMeshBlockOlderAndDamaged) {
    TKel3DModel_Gen g(nullptr);
    FillGen(g, 3, 0);
    TMemoryStream rec;
    g.Road3DSaveToStream(rec);
    TMemoryStream mesh;
    g.SaveMeshToStream(mesh);
    // Hand-made: 5 tops {0,3,7,12,12}, 3 lines, 12 attributes.
    const std::vector<std::uint8_t> mb = mesh.Bytes();
    ASSERT_EQ(mb.size(), 4u + 5 * 4 + 4 + 3 * 8 + 4 + 12 * 4);
    auto at = [&](std::size_t off) {
        std::int32_t v;
        std::memcpy(&v, mb.data() + off, 4);
        return v;
    };
    EXPECT_EQ(at(0), 5);
    EXPECT_EQ(at(4 + 3 * 4), 12);
    EXPECT_EQ(at(24), 3);
    EXPECT_EQ(at(52), 12);

    // A route block holding the pair with the given content of entry 0's
    // model block (entry 1 absent).
    auto route = [&](const std::vector<std::uint8_t>& content) {
        TMemoryStream m;
        WriteBlock(m, [&](TStream& S) {
            for (int i = 0; i < 7; ++i)
                WriteValue(S, std::int32_t{-1});
            WriteValue(S, std::int32_t{1});
            WriteValue(S, static_cast<std::uint32_t>(content.size()));
            S.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
            WriteValue(S, std::uint32_t{1});
            WriteValue(S, std::uint8_t{0});
            for (int i = 0; i < 2; ++i)
                WriteValue(S, std::int32_t{-1});
            for (int i = 0; i < 11; ++i)
                WriteValue(S, std::uint8_t{0});
            for (int i = 0; i < 2; ++i)
                WriteValue(S, std::int32_t{-1});
        });
        m.SetPosition(0);
        return m.Bytes();
    };
    auto content = [&](const std::vector<std::uint8_t>& meshBytes, bool withMesh) {
        std::vector<std::uint8_t> c = rec.Bytes();
        if (withMesh) {
            const auto n = static_cast<std::uint32_t>(meshBytes.size());
            const auto* p = reinterpret_cast<const std::uint8_t*>(&n);
            c.insert(c.end(), p, p + 4);
            c.insert(c.end(), meshBytes.begin(), meshBytes.end());
        }
        return c;
    };
    auto read = [&](const std::vector<std::uint8_t>& bytes) {
        TMemoryStream in(bytes);
        auto r = std::make_unique<TRDRoute>(doc.RouteList(), nullptr, "");
        r->Road3DLoadFromStream(in);
        return r;
    };

    const auto whole = read(route(content(mb, true)));
    ASSERT_TRUE(whole->GenModel[0]);
    EXPECT_EQ(StateOf(*whole->GenModel[0]), StateOf(g));
    EXPECT_EQ(whole->GenModel[1], nullptr);

    const auto older = read(route(content(mb, false)));
    ASSERT_TRUE(older->GenModel[0]);
    EXPECT_EQ(older->GenModel[0]->VertexCount(), 12);
    EXPECT_EQ(older->GenModel[0]->BreakCount(), 1);
    EXPECT_EQ(older->GenModel[0]->MeshCount(), 0);

    struct TDamage {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    } damages[] = {
        {"tops beyond the vertices", 4 + 4 * 4, 13},
        {"tops descending", 4 + 2 * 4, 1},
        {"first top not 0", 4, 1},
        {"line beyond the blocks", 28 + 2 * 8 + 4, 4},
        {"line before the first block", 28, -1},
        {"attribute count", 52, 11},
        {"line count beyond the data", 24, 1000},
    };
    for (const TDamage& d : damages) {
        std::vector<std::uint8_t> bad = mb;
        std::memcpy(bad.data() + d.offset, &d.value, 4);
        EXPECT_THROW(read(route(content(bad, true))), EReadError) << d.what;
    }
    // A cut mesh block is refused as well.
    EXPECT_THROW(read(route(content(std::vector<std::uint8_t>(mb.begin(), mb.end() - 4), true))), EReadError);
}

TEST_F(SceneFile, EmptySceneWritesRouteListWithCountZero) {
    TTeskAPE d;
    d.RouteList()->Clear();
    const auto b = Save(d);
    // head, scene block length, texture block {4: count 0}, route list block {4: count 0}.
    const std::uint8_t want[] = {4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(b.size(), 20u + sizeof want);
    EXPECT_EQ(std::memcmp(b.data() + 20, want, sizeof want), 0);
}

TEST_F(SceneFile, UnsupportedHeadsAreRefusedWithTheMessage) {
    auto b = Save(doc);
    for (int c = 0; c < 2; ++c) {
        auto x = b;
        if (c == 0)
            x[8] = 2; // major 2
        else
            x[0] = 'X';
        TTeskAPE other;
        BuildSampleScene(other, {});
        try {
            Load(other, x);
            ADD_FAILURE() << "accepted";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "未対応の形式です");
        }
        EXPECT_EQ(other.RouteList()->Count(), 1);
    }
}

// Truncation at every offset gives a clean error and leaves the previous document.
TEST_F(SceneFile, TruncationAtEveryOffsetLeavesPreviousDocument) {
    const auto b = Save(doc);
    TTeskAPE target;
    TSampleSceneParams p;
    p.Length = 30;
    p.Step = 10;
    BuildSampleScene(target, p);
    const auto before = Save(target);
    for (std::size_t n = 0; n < b.size(); ++n) {
        std::vector<std::uint8_t> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Load(target, cut), EReadError) << n;
    }
    EXPECT_EQ(Save(target), before);
}

TEST_F(SceneFile, SeededMutationsNeverCrash) {
    const auto b = Save(doc);
    std::mt19937 rng(1234);
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        auto x = b;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
            x[16 + rng() % (x.size() - 16)] = static_cast<std::uint8_t>(rng());
        TTeskAPE t;
        try {
            Load(t, x);
            ++accepted;
        } catch (const EKelError&) {
        }
    }
    SUCCEED() << accepted << " mutated files were accepted";
}

// Offset of the platform block inside a saved scene: after the head, the
// scene block's length, the texture block and the route-list block.
std::size_t PlatformBlockAt(const std::vector<std::uint8_t>& b) {
    std::size_t at = 20;
    for (int k = 0; k < 2; ++k) {
        std::uint32_t n = 0;
        std::memcpy(&n, b.data() + at, 4);
        at += 4 + n;
    }
    return at;
}

std::vector<std::uint8_t> PlatformBytes(const TRDPFormList& l) {
    TMemoryStream m;
    l.Road3DSaveToStream(m);
    return m.Bytes();
}

TEST_F(SceneFile, DrawingsPlanDataAndPlatformsRoundTripAndAppendedBytesSkipped) {
    doc.RDDovList().Add();
    doc.RDDovList().Add();
    EXPECT_TRUE(doc.HasDov());
    // No platforms: the block holds the count 0.
    auto b = Save(doc);
    std::size_t at = PlatformBlockAt(b);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + long(at), b.begin() + long(at) + 8),
              (std::vector<std::uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));
    // Two platforms with models, and bytes no reader knows at the end of
    // the scene block.
    for (int k = 0; k < 2; ++k) {
        TPFromData& p = doc.PFormList().GetItems(doc.PFormList().Add());
        p.Model().SetModelType(TModelType::mtDrawFace);
        p.Model().AddCylinder(100 + k, 200, 3, 0.5, 1.0, 1);
        p.EdgeModel().SetModelType(TModelType::mtPolyline);
        const TPolyHandle h = p.EdgeModel().AddPolyline(0, 0, 1);
        p.EdgeModel().AddPolyPoint(h, M3DPoint(100 + k, 200, 3));
        p.EdgeModel().AddPolyPoint(h, M3DPoint(110 + k, 200, 3));
    }
    const auto platforms = PlatformBytes(doc.PFormList());
    b = Save(doc);
    at = PlatformBlockAt(b);
    std::uint32_t n = 0;
    std::memcpy(&n, b.data() + at, 4);
    const auto written = PlatformBytes(doc.PFormList());
    ASSERT_EQ(n, written.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), b.begin() + long(at) + 4));
    b.insert(b.end(), {0xEE, 0xEE, 0xEE});
    const std::uint32_t len = static_cast<std::uint32_t>(b.size() - 20);
    std::memcpy(b.data() + 16, &len, 4);
    TTeskAPE back;
    Load(back, b);
    EXPECT_EQ(back.RouteList()->Count(), 2);
    ASSERT_EQ(back.PFormList().Count(), 2);
    EXPECT_TRUE(back.PFormList().Names(0).empty());
    EXPECT_EQ(PlatformBytes(back.PFormList()), platforms);
    EXPECT_EQ(back.RDDovList().Count(), 2);
    EXPECT_TRUE(back.HasDov());
    EXPECT_EQ(back.PlnLinkList().Count(), 0);
    // Moved to the origin for display, the file still gets world
    // coordinates; rewritten without the unknown tail.
    back.Road3DInitOrgPoint({10, 20, 1});
    back.PFormList().IsViewerMode = true; // as the viewer reads scenes: models kept
    back.PFormList().RecreateObj(true, false, TDrawType::dtFace);
    EXPECT_NE(PlatformBytes(back.PFormList()), platforms);
    const auto again = Save(back);
    EXPECT_NE(PlatformBytes(back.PFormList()), platforms); // still at the origin
    TTeskAPE third;
    Load(third, again);
    EXPECT_EQ(PlatformBytes(third.PFormList()), platforms);
    EXPECT_EQ(Save(third), again) << "read and written again, the scene keeps its bytes";
    EXPECT_EQ(third.RDDovList().Count(), 2);
    // A damaged platform block refuses the whole scene.
    auto bad = again;
    at = PlatformBlockAt(bad);
    bad[at + 4] = 0x7F; // the platform count
    TTeskAPE fourth;
    EXPECT_THROW(Load(fourth, bad), EKelError);
    EXPECT_EQ(fourth.PFormList().Count(), 0);
}

TEST_F(SceneFile, EmptyDrawingBlocksOfOlderFilesReadAsEmptyLists) {
    auto b = Save(doc);
    // Older files end with four empty blocks.
    const std::size_t at = PlatformBlockAt(b);
    b.resize(at);
    b.insert(b.end(), 16, 0);
    const std::uint32_t len = static_cast<std::uint32_t>(b.size() - 20);
    std::memcpy(b.data() + 16, &len, 4);
    TTeskAPE back;
    back.RDDovList().Add();
    Load(back, b);
    EXPECT_EQ(back.RouteList()->Count(), 2);
    EXPECT_FALSE(back.HasDov());
    EXPECT_EQ(back.PFormList().Count(), 0);
    // A file that ends after the route list reads as well.
    b.resize(at);
    const std::uint32_t len2 = static_cast<std::uint32_t>(b.size() - 20);
    std::memcpy(b.data() + 16, &len2, 4);
    TTeskAPE short_;
    Load(short_, b);
    EXPECT_EQ(short_.RouteList()->Count(), 2);
}

TEST(SampleScene, GeneratedFileLoadsFarFromTheOrigin) {
    ASSERT_TRUE(IsRoad3DFile(KEL_SAMPLE_SCENE_FILE));
    TTeskAPE d;
    d.Road3DLoadFromFile(KEL_SAMPLE_SCENE_FILE);
    ASSERT_EQ(d.RouteList()->Count(), 1);
    const TRDRoute& r = *d.RouteList()->Items(0);
    EXPECT_EQ(r.RomenModel.size(), 1u);
    EXPECT_EQ(r.WLineModel.size(), 1u);
    EXPECT_GT(r.RomenModel[0]->VertexCount(), 100);
    EXPECT_TRUE(r.ViewerMode());
    d.InitOrgPoint();
    EXPECT_NEAR(d.OrgPoint()->dX, -30000, 400);
    EXPECT_NEAR(d.OrgPoint()->dY, 15000, 400);
    EXPECT_FALSE(IsRoad3DFile(KEL_SAMPLE_SCENE_FILE ".missing"));
    EXPECT_THROW(d.Road3DLoadFromFile(KEL_SAMPLE_SCENE_FILE ".missing"), EFOpenError);
    EXPECT_EQ(d.RouteList()->Count(), 1);
}

// ---- origin

TEST(SceneOrigin, RouteStationIsRoundedHalvesToEven) {
    TTeskAPE d;
    TPointX p{7, 7, 7};
    EXPECT_FALSE(d.RouteList()->GetOrgPoint(p));
    EXPECT_TRUE(p.dX == 0 && p.dY == 0 && p.dZ == 0);
    d.InitOrgPoint();
    EXPECT_EQ(d.OrgPoint()->dX, 0.0);

    TRDRoute* r = d.RouteList()->Insert(0);
    auto syu = std::make_shared<TTeskSYU>();
    syu->ssta = 100;
    syu->esta = 300;
    r->SetSyu(syu);
    double asked = 0;
    d.RouteList()->SetStationEval([&](const TRDRoute&, double sta, TPointX& out) {
        asked = sta;
        out = {1234.6, -55.4, 10.5};
        return true;
    });
    d.InitOrgPoint();
    EXPECT_EQ(asked, 200.0);
    EXPECT_EQ(d.OrgPoint()->dX, 1235.0);
    EXPECT_EQ(d.OrgPoint()->dY, -55.0);
    EXPECT_EQ(d.OrgPoint()->dZ, 10.0);
}

TEST(SceneOrigin, SceneRouteGivesTheMiddleOfItsModelsInPlaneAxes) {
    TTeskAPE d;
    BuildSampleScene(d, {});
    d.InitOrgPoint();
    // The sample lies near X -30000 (north), Y 15000 (east).
    EXPECT_NEAR(d.OrgPoint()->dX, -30000, 400);
    EXPECT_NEAR(d.OrgPoint()->dY, 15000, 400);
    EXPECT_EQ(d.OrgPoint()->dX, std::nearbyint(d.OrgPoint()->dX));
}

TEST(SceneOrigin, ShiftMinusThenPlusRestoresAndShiftsOnceOnRecreate) {
    TTeskAPE d;
    BuildSampleScene(d, {});
    d.InitOrgPoint();
    const auto real = Vertices(d);
    const auto realBytes = Save(d);
    d.OffsetModelAll(-1);
    const auto shifted = Vertices(d);
    // Models hold east in x and north in y.
    EXPECT_DOUBLE_EQ(shifted[0].dX, real[0].dX - d.OrgPoint()->dY);
    EXPECT_DOUBLE_EQ(shifted[0].dY, real[0].dY - d.OrgPoint()->dX);
    // Saving a shifted scene still writes real coordinates and keeps the shift.
    EXPECT_EQ(Save(d), realBytes);
    EXPECT_EQ(Vertices(d)[0].dX, shifted[0].dX);
    d.OffsetModelAll(+1);
    const auto back = Vertices(d);
    ASSERT_EQ(back.size(), real.size());
    for (std::size_t i = 0; i < real.size(); ++i)
        ASSERT_TRUE(back[i].dX == real[i].dX && back[i].dY == real[i].dY && back[i].dZ == real[i].dZ) << i;

    // After a load, the window's RecreateObj moves the models once only.
    TTeskAPE v;
    Load(v, realBytes);
    v.InitOrgPoint();
    v.RouteList()->SetIsViewerMode(true);
    v.RouteList()->RecreateObj(true, TDrawType::dtFace);
    v.RouteList()->RecreateObj(true, TDrawType::dtFace);
    const auto once = Vertices(v);
    EXPECT_DOUBLE_EQ(once[0].dX, real[0].dX - v.OrgPoint()->dY);
}

// ---- options

// Packed fields are compared as values, never bound to references.
template <class T> T V(T v) {
    return v;
}

TEST(SceneOptions, DefaultsMirroredColoursAndOperationMode) {
    TTeskAPE d;
    const TAPEOPTION& o = d.Option();
    EXPECT_EQ(V(o.DrawType), static_cast<std::uint8_t>(TDrawType::dtFace));
    EXPECT_EQ(V(o.BackColor), 0xFFB220);
    EXPECT_EQ(V(o.VisibilityLength), 2000);
    EXPECT_DOUBLE_EQ(V(o.AngleOfView), 0.7853981633974483);
    EXPECT_FALSE(V(o.PlotCLM));
    EXPECT_FALSE(V(o.PlotPlatform));
    EXPECT_TRUE(V(o.PlotBox));
    EXPECT_EQ(d.RouteList()->FBackColor, 0xFFB220);
    d.SetOfkPitchColor(0x123456);
    EXPECT_EQ(d.RouteList()->FOfkPitchColor, 0x123456);
    d.SetMakerColor(0x11);
    EXPECT_EQ(V(d.Option().MakerColor), 0x11);

    d.Option().bACOperation = 7;
    EXPECT_EQ(d.ACOperation(), TACOperation::acoNone);
    d.SetACOperation(static_cast<TACOperation>(7));
    EXPECT_EQ(V(d.Option().bACOperation), 7);
    d.SetACOperation(TACOperation::acoPlan3D);
    EXPECT_EQ(d.ACOperation(), TACOperation::acoPlan3D);
    EXPECT_EQ(d.RouteList()->ACOperation(), TACOperation::acoPlan3D);
}

TEST(SceneOptions, ColourTexts) {
    EXPECT_EQ(ColorToHexText(0x12345678), "$345678");
    EXPECT_EQ(HexTextToColor("$FFB220"), 0xFFB220);
    EXPECT_EQ(HexTextToColor("$12345678"), 0x345678);
    EXPECT_THROW(HexTextToColor("$"), EConvertError);
    EXPECT_THROW(HexTextToColor("zz"), EConvertError);
}

} // namespace
} // namespace kel
