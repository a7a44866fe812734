// The 3D slope plan file: its stream and file forms with every kind of road
// part, blends and earthwork areas; cut and damaged files; the slope data by
// type and route filter; structure slope files named in the plan; the plan
// clip on any pool size; names and blends taken over by rebuilt lines and
// lines removed with a route; structures found on a slope line.
#include "viewer/slopegen/SlopePlan.h"

#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/SideClip2D.h"
#include "viewer/slopegen/tests/GeneratedSide.h"
#include "viewer/slopegen/tests/SlopeLineFixture.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace kel {
namespace {

namespace fs = std::filesystem;
using namespace test;

std::vector<std::uint8_t> Bytes(TOrv3DNorimenFile& P) {
    TMemoryStream m;
    P.SaveToStream(m);
    return m.Bytes();
}

TOrv3DNorimenLineData& AddLine(TOrv3DNorimenLineList& L,
                               std::vector<std::unique_ptr<TOrv3DNorimenAreaBase>> AParts, int ALR = 0) {
    TOrv3DNorimenLineData& l = L.Add();
    l.SetLR(ALR);
    for (auto& p : AParts)
        l.AddArea(*p);
    l.AreaLine().ResetLenInfo();
    return l;
}

template <class... T> std::vector<std::unique_ptr<TOrv3DNorimenAreaBase>> Parts(std::unique_ptr<T>... p) {
    std::vector<std::unique_ptr<TOrv3DNorimenAreaBase>> v;
    (v.push_back(std::move(p)), ...);
    return v;
}

void RefLine(TOrv3DNorimenLineData& l, double a, double b) {
    TAOExPoints* p = l.RefLine().NewPoints();
    AddPoint(*p, a, 0, 0, a);
    AddPoint(*p, b, 0, 0, b);
    p->SetData(a, b);
}

// The slope data of every line, each datum's own stream (the lists' random
// identifiers left out).
std::vector<std::vector<std::uint8_t>> LineData(TOrv3DNorimenFile& P) {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < P.LineList().Count(); ++i) {
        TMemoryStream m;
        TOrvODNnorimenList& n = P.LineList().Items(i).Norimen();
        for (int k = 0; k < n.Count(); ++k)
            n.Items(k).SaveToStream(m);
        out.push_back(m.Bytes());
    }
    return out;
}

// A folder of its own with a project that knows the routes and the files
// put there.
class SlopePlanFixture : public ::testing::Test {
public:
    void SetUp() override {
        FDir = fs::path(KEL_TEST_OUTPUT_DIR) / ("slopeplan_" + std::to_string(::getpid()));
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::string Known(const std::string& AName) {
        const std::string n = (FDir / AName).string();
        KnowFile(n, AName);
        return n;
    }
    // Lines of every road-part kind, a named line, blends, route and
    // reference files and two earthwork areas.
    void Fill(TOrv3DNorimenFile& P) {
        P.AraFileList().AddFile("/data/route1.ARA", 0, true);
        P.AraFileList().AddFile("/data/route2.ARA", 0, false);
        P.RefFileList().AddFile(Known("road.N3DOBJ"), kStructRefDataType, true);
        P.RefFileList().AddFile("/data/ground1.lux", 16384, true);
        TOrv3DNorimenLineData& a =
            AddLine(P.LineList(),
                    Parts(Single(1, 0, 0, 100, true), Crossing(1, 100, 110, 2, 0, 10, 5),
                          Lane(2, 3, 1, 10, 40), Lane(2, 3, 0, 40, 60, true)),
                    1);
        a.SetName("本線左③");
        RefLine(a, 0, 80);
        a.AddRvinNone(40, 60);
        TOrv3DNorimenLineData& b = AddLine(P.LineList(), Parts(Single(4, 1, 0, 10)));
        b.Norimen().Add();
        AddLine(P.LineList(), Parts(Single(5, 0, 20, 30)));
        const int i = P.BlendList().AddData(true);
        P.BlendList().Items(i).GetLineInfo(0).SetLineIdx(0);
        P.BlendList().Items(i).GetLineInfo(1).SetLineIdx(2);
        P.BlendList().Items(i).GetLineInfo(1).SetbRange(true);
        P.BlendList().Items(i).GetLineInfo(1).SetSta2(7.5);
        P.BlendList().AddData(false);
        P.BlendList().UpdateLineHash(P.LineList());
        TOrv3DMergeGrdMesh& M = P.MergeGrd();
        M.SetGrdFileName("/data/ground1.lux");
        M.SetTinDivLen(2.5);
        TOrv3DMGAreaData& s = M.Items(M.AddData());
        s.SetAreaInputType(aitDirect);
        s.Poly().Points() = {{0, 0, 2}, {20, 0, 2}, {20, 20, 2}, {0, 20, 2}};
        s.SetUniqNrKdn(7, 1.5, 1.5, 0);
        TOrv3DMGAreaData& t = M.Items(M.AddPoly());
        t.Poly().Points() = {{40, 0, -1}, {50, 0, -1}, {45, 8, -1}};
    }
    fs::path FDir;
};

TEST_F(SlopePlanFixture, StreamAndFileRoundTripsKeepEveryByte) {
    TRouteProject project;
    TOrv3DNorimenFile P;
    Fill(P);
    P.FFileHead = 77;
    const auto bytes = Bytes(P);
    ASSERT_EQ(bytes[0], 77) << "the head is written as held";
    TOrv3DNorimenFile Q;
    TMemoryStream in(bytes);
    Q.LoadFromStream(in);
    EXPECT_EQ(Q.FFileHead, 77) << "any head is read";
    EXPECT_EQ(Bytes(Q), bytes);
    ASSERT_EQ(Q.LineList().Count(), 3);
    EXPECT_EQ(Q.LineList().Items(0).AreaLine().Count(), 4);
    EXPECT_EQ(Q.LineList().Items(0).Name(), "本線左③");
    EXPECT_EQ(Q.BlendList().Count(), 2);
    EXPECT_EQ(Q.MergeGrd().Count(), 2);
    EXPECT_EQ(Q.RefFileList().Count(), 2);
    EXPECT_EQ(Q.AraFileList().Count(), 2);

    // By file: any extension names the plan file; the head becomes 110.
    const std::string project_file = (FDir / "site.APE").string();
    ASSERT_TRUE(P.SaveToFile(project_file));
    EXPECT_EQ(P.FFileHead, 110);
    const fs::path file = FDir / "site.N3DPLN";
    ASSERT_TRUE(fs::exists(file));
    for (const auto& e : fs::directory_iterator(FDir))
        EXPECT_TRUE(e.path() == file || e.path().extension() != ".tmp") << e.path();
    TOrv3DNorimenFile R;
    ASSERT_TRUE(R.LoadFromFile((FDir / "site.xyz").string()));
    EXPECT_EQ(R.FileName(), file.string());
    EXPECT_EQ(Bytes(R), Bytes(P));
    EXPECT_TRUE(R.LastError().empty());

    // A missing file: false, cleared, the name kept.
    EXPECT_FALSE(R.LoadFromFile((FDir / "none.APE").string()));
    EXPECT_EQ(R.FileName(), (FDir / "none.N3DPLN").string());
    EXPECT_EQ(R.LineList().Count(), 0);
    EXPECT_EQ(R.MergeGrd().Count(), 0);
}

TEST_F(SlopePlanFixture, CutAndDamagedPlansAreRefusedWhole) {
    TRouteProject project;
    TOrv3DNorimenFile P;
    Fill(P);
    const auto bytes = Bytes(P);
    // The block lengths: head, then four blocks and the area block.
    std::vector<std::size_t> starts;
    std::size_t at = 4;
    for (int k = 0; k < 5; ++k) {
        starts.push_back(at);
        std::uint32_t len = 0;
        std::memcpy(&len, &bytes[at], 4);
        at += 4 + len;
    }
    ASSERT_EQ(at, bytes.size());

    // Ending after the blends: loads with no areas.
    {
        TOrv3DNorimenFile Q;
        TMemoryStream s(
            std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(starts[4])));
        Q.LoadFromStream(s);
        EXPECT_EQ(Q.MergeGrd().Count(), 0);
        EXPECT_EQ(Q.LineList().Count(), 3);
    }
    // Cut anywhere else: refused, the held plan unchanged; by file: false
    // and a cleared plan, the file untouched.
    TOrv3DNorimenFile held;
    {
        TMemoryStream s(bytes);
        held.LoadFromStream(s);
    }
    const auto heldBytes = Bytes(held);
    // Every offset around the plan's own framing (the head, the reference
    // blocks, the blends and each block boundary); strided inside the large
    // slope-data blocks, whose readers are cut at every offset by their own
    // tests.
    const auto near = [&](std::size_t cut) {
        if (cut < starts[2] + 16 || (cut + 16 > starts[3] && cut < starts[4] + 16) || cut + 16 > bytes.size())
            return true;
        return std::any_of(starts.begin(), starts.end(),
                           [cut](std::size_t b) { return cut + 8 > b && cut < b + 8; });
    };
    for (std::size_t cut = 0; cut < bytes.size(); cut += near(cut) ? 1 : 1 + cut / 256) {
        if (cut == starts[4])
            continue;
        TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_THROW(held.LoadFromStream(s), EKelError) << cut;
        ASSERT_EQ(Bytes(held), heldBytes) << cut;
    }
    const fs::path file = FDir / "cut.N3DPLN";
    for (std::size_t cut : {std::size_t{2}, starts[2] + 3, starts[3] + 9, bytes.size() - 5}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(cut));
        TOrv3DNorimenFile Q;
        {
            TMemoryStream s(bytes);
            Q.LoadFromStream(s);
        }
        EXPECT_FALSE(Q.LoadFromFile(file.string())) << cut;
        EXPECT_FALSE(Q.LastError().empty());
        EXPECT_EQ(Q.LineList().Count(), 0);
        EXPECT_EQ(Q.BlendList().Count(), 0);
        EXPECT_EQ(Q.MergeGrd().Count(), 0);
        EXPECT_EQ(Q.RefFileList().Count(), 0);
        EXPECT_EQ(fs::file_size(file), cut);
    }
    // Counts made huge or negative inside each block.
    for (std::size_t k = 0; k < 4; ++k)
        for (std::int32_t n : {-1, 0x7fffffff, 1000}) {
            auto bad = bytes;
            std::memcpy(&bad[starts[k] + 4], &n, 4);
            TMemoryStream s(bad);
            TOrv3DNorimenFile Q;
            try {
                Q.LoadFromStream(s);
                // A count the reader can take: what it read saves stably.
                const auto once = Bytes(Q);
                TOrv3DNorimenFile R;
                TMemoryStream t(once);
                R.LoadFromStream(t);
                EXPECT_EQ(Bytes(R), once);
            } catch (const EKelError&) {
                EXPECT_EQ(Q.LineList().Count(), 0);
            }
        }
}

TEST_F(SlopePlanFixture, StructureFilesLoadOnFirstUseAndBadOnesAreLeftOut) {
    TRouteProject project;
    TAoStructList S;
    TAoStructData& d = S.Items(S.AddData());
    d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    d.Add().InitData(0, 0, stBRD);
    d.Items(0).Add();
    const std::string good = Known("good.ARA");
    S.SaveToFile(good);
    const std::string bad = Known("bad.N3DOBJ");
    std::ofstream(bad) << "not a structure file";
    const std::string folder = Known("folder.N3DOBJ");
    fs::create_directories(folder);
    const std::string missing = Known("missing.N3DOBJ");

    TOrv3DNorimenFile P;
    for (const std::string& n : {bad, good, folder, missing})
        P.RefFileList().AddFile(n, kStructRefDataType, true);
    P.RefFileList().AddFile(good, 3, true);
    EXPECT_FALSE(P.IsInitStructFile());
    TAoStructFiles* files = nullptr;
    ASSERT_NO_THROW(files = &P.StructFile());
    ASSERT_EQ(files->Count(), 1) << "only the readable file of type 2";
    EXPECT_EQ(files->Items(0).Count(), 1);
    EXPECT_TRUE(P.IsInitStructFile());
    TPolylineList clip;
    clip.Add();
    EXPECT_TRUE(P.MakeClipInnerList(clip));
    EXPECT_EQ(clip.Count(), 1) << "emptied first, then the item's polygon";
    // Loaded once until cleared.
    fs::remove(FDir / "good.N3DOBJ");
    EXPECT_EQ(P.StructFile().Count(), 1);
    P.ClearStruct();
    EXPECT_EQ(P.StructFile().Count(), 0);
    EXPECT_FALSE(P.MakeClipInnerList(clip));
}

TEST_F(SlopePlanFixture, SlopeDataByTypeAndRoute) {
    TRouteProject project;
    TOrv3DNorimenFile P;
    Fill(P);
    // The structure file of route 1 with one piece of two side data.
    TAoStructList S;
    TAoStructData& d = S.Items(S.AddData());
    TAoStructNorimen& piece = d.Add();
    piece.InitData(0, 0, stNORMAL);
    piece.Add();
    piece.Add();
    S.SaveToFile((FDir / "road.ARA").string());
    TFakeAraCacheList caches;
    caches.AddCache("/data/route4.ARA");
    caches.AddCache((FDir / "road.ARA").string());

    std::vector<TOrvODNnorimenData*> all, lines, structs, grd;
    ASSERT_TRUE(P.MakeNorimenList(all));
    ASSERT_TRUE(P.MakeNorimenList(lines, nullptr, kPlanLines));
    ASSERT_TRUE(P.MakeNorimenList(structs, nullptr, kPlanStructs));
    ASSERT_TRUE(P.MakeNorimenList(grd, nullptr, kPlanMergeGrd));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], &P.LineList().Items(1).Norimen().Items(0));
    EXPECT_EQ(structs.size(), 2u);
    EXPECT_EQ(structs[1], &P.StructFile().Items(0).Items(0).Items(0).Items(1));
    ASSERT_EQ(grd.size(), 4u) << "planned surface and slopes of both areas";
    EXPECT_EQ(grd[0], &P.MergeGrd().Items(0).GrdPolyInnerTin());
    EXPECT_EQ(grd[3], &P.MergeGrd().Items(1).GrdPolyOuterTin());
    // All three in order: lines, structures, merged ground.
    std::vector<TOrvODNnorimenData*> joined = lines;
    joined.insert(joined.end(), structs.begin(), structs.end());
    joined.insert(joined.end(), grd.begin(), grd.end());
    EXPECT_EQ(all, joined);
    std::vector<TOrvODNnorimenData*> scene;
    ASSERT_TRUE(P.MakeNorimenList(scene, &caches, kPlanLines | kPlanStructs));
    EXPECT_EQ(scene.size(), 3u);
    caches.Cache(0).Visible = false;
    caches.Cache(1).Visible = false;
    EXPECT_FALSE(P.MakeNorimenList(scene, &caches, kPlanLines | kPlanStructs));
    EXPECT_TRUE(scene.empty()) << "emptied first";
    ASSERT_TRUE(P.MakeNorimenList(scene, &caches, kPlanMergeGrd));
    EXPECT_EQ(scene, grd) << "the merged ground is not filtered by route";
    P.MergeGrd().ClearPoly();
    EXPECT_FALSE(P.MakeNorimenList(scene, &caches, kPlanMergeGrd));
}

TEST_F(SlopePlanFixture, PlanClipIsAlikeForAnyPoolSizeAndTakesBoundBoxes) {
    TRouteProject project;
    TDwaDelaunay g;
    LevelGround(g, -3);
    TThreadPool& pool = dwaGetThreadPool();
    const int oldMin = pool.MinWorkers(), oldMax = pool.MaxWorkers();
    std::vector<std::vector<std::vector<std::uint8_t>>> images;
    std::vector<std::vector<std::uint8_t>> unclipped;
    TAoStructList S;
    auto& box = static_cast<TAoStructDataBoxLite&>(S.Items(S.AddDataBoxLite(0, 0)));
    box.LineID() = {1, 7, -2};
    box.PolyList2DBox().Points() = {{70, -20, 0}, {80, -20, 0}, {80, 20, 0}, {70, 20, 0}};
    S.SaveToFile((FDir / "box.ARA").string());
    const std::string boxFile = Known("box.N3DOBJ");
    TPolylineList noneAll;
    noneAll.Items(noneAll.Add()).Points() = {{30, -20, 0}, {60, -20, 0}, {60, 20, 0}, {30, 20, 0}};
    // One far from every face, and one just touching the faces' extent.
    noneAll.Items(noneAll.Add()).Points() = {{500, 0, 0}, {510, 0, 0}, {510, 10, 0}};
    noneAll.Items(noneAll.Add()).Points() = {{95, -40, 0}, {130, -40, 0}, {130, 40, 0}, {95, 40, 0}};
    // 0: the calling thread alone; 7: eight threads in all.
    for (int workers : {0, 7, 8, 0}) {
        pool.SetMinWorkers(0);
        pool.SetMaxWorkersDirect(workers);
        TOrv3DNorimenFile P;
        P.RefFileList().AddFile(boxFile, kStructRefDataType, true);
        for (int i = 0; i < 3; ++i) {
            TOrv3DNorimenLineData& l = AddLine(P.LineList(), Parts(Single(i, i % 2, 0, 100)), i % 2);
            for (int k = 0; k < 2; ++k)
                GeneratedSide(l.Norimen().Items(l.Norimen().Add()), (i + k) % 2, (i + k) % 2 == 0 ? -5 : 5,
                              g);
        }
        TPolylineList none;
        none.AddLines(&noneAll);
        if (unclipped.empty())
            unclipped = LineData(P);
        P.Norimen3DClip2DPoly(none);
        EXPECT_EQ(none.Count(), 3) << "the polygons are only read";
        images.push_back(LineData(P));
    }
    pool.SetMaxWorkersDirect(oldMax);
    pool.SetMinWorkers(oldMin);
    EXPECT_NE(images[0], unclipped);
    // The same as every datum cut by every polygon of its line, one after
    // another (the plan passes each datum only the polygons near it).
    {
        TOrv3DNorimenFile R;
        R.RefFileList().AddFile(boxFile, kStructRefDataType, true);
        for (int i = 0; i < 3; ++i) {
            TOrv3DNorimenLineData& l = AddLine(R.LineList(), Parts(Single(i, i % 2, 0, 100)), i % 2);
            for (int k = 0; k < 2; ++k)
                GeneratedSide(l.Norimen().Items(l.Norimen().Add()), (i + k) % 2, (i + k) % 2 == 0 ? -5 : 5,
                              g);
        }
        for (int i = 0; i < 3; ++i) {
            TPolylineList all(false);
            for (int k = 0; k < noneAll.Count(); ++k)
                all.Add_NoCopy(&noneAll.Items(k));
            if (i == 1)
                all.Add_NoCopy(&box.PolyList2DBox());
            TOrvODNnorimenList& n = R.LineList().Items(i).Norimen();
            for (int k = 0; k < n.Count(); ++k) {
                SideBeginMakeClipList2D(n.Items(k), -1);
                SideMakeClipList2D(n.Items(k), &all, -1);
                SideEndMakeClipList2D(n.Items(k), -1);
            }
        }
        EXPECT_TRUE(LineData(R) == images[0]);
    }
    for (std::size_t i = 1; i < images.size(); ++i)
        EXPECT_TRUE(images[i] == images[0]) << i;

    // The box outline cuts line 1 only: a plan without it differs there.
    TOrv3DNorimenFile P;
    for (int i = 0; i < 3; ++i) {
        TOrv3DNorimenLineData& l = AddLine(P.LineList(), Parts(Single(i, i % 2, 0, 100)), i % 2);
        for (int k = 0; k < 2; ++k)
            GeneratedSide(l.Norimen().Items(l.Norimen().Add()), (i + k) % 2, (i + k) % 2 == 0 ? -5 : 5, g);
    }
    P.Norimen3DClip2DPoly(noneAll);
    const auto plain = LineData(P);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(plain[i], unclipped[i]) << i;
        EXPECT_EQ(plain[i] == images[0][i], i != 1) << i;
    }
    // No polygons and no boxes: begin, clip and end still run.
    TOrv3DNorimenFile E;
    TOrv3DNorimenLineData& l = AddLine(E.LineList(), Parts(Single(1, 0, 0, 100)));
    GeneratedSide(l.Norimen().Items(l.Norimen().Add()), 0, -5, g);
    EXPECT_NO_THROW(E.Norimen3DClip2DPoly(TPolylineList{}));
}

// Two lines of two generated sides each, fill and cut by turns.
std::vector<TOrvODNnorimenData*> TwoLinesOfSides(TOrv3DNorimenFile& P, TDwaDelaunay& g) {
    std::vector<TOrvODNnorimenData*> sides;
    for (int i = 0; i < 2; ++i) {
        TOrv3DNorimenLineData& l = AddLine(P.LineList(), Parts(Single(i, i % 2, 0, 100)), i % 2);
        for (int k = 0; k < 2; ++k) {
            TOrvODNnorimenData& d = l.Norimen().Items(l.Norimen().Add());
            GeneratedSide(d, (i + k) % 2, (i + k) % 2 == 0 ? -5 : 5, g);
            sides.push_back(&d);
        }
    }
    return sides;
}

// Two no-slope polygons across both sides of the lines above.
void TwoPolygonsAcross(TPolylineList& ANone) {
    ANone.Items(ANone.Add()).Points() = {{30, -20, 0}, {60, -20, 0}, {60, 20, 0}, {30, 20, 0}};
    ANone.Items(ANone.Add()).Points() = {{95, -40, 0}, {130, -40, 0}, {130, 40, 0}, {95, 40, 0}};
}

// Every face of both kinds of a side, with the earth area it lies in.
void EachFace(TOrvODNnorimenData& ASide,
              const std::function<void(TaoStdEarthArea&, TaoStdEarthLineFace&)>& AFace) {
    for (int mk = 0; mk < 2; ++mk) {
        TaoStdEarthList& L = ASide.GetEarthList(mk);
        for (int i = 0; i < L.Count(); ++i) {
            TaoStdEarthArea& area = L.Items(i).EarthFace();
            for (int a = 0; a < area.Count(); ++a)
                for (int j = 0; j < area.Items(a).Face().Count(); ++j)
                    AFace(area, area.Items(a).Face().Items(j));
        }
    }
}

// The points of every loop of a list.
std::vector<std::vector<TPointX>> LoopPoints(const TaoVertexListList& AList) {
    std::vector<std::vector<TPointX>> out;
    for (int i = 0; i < AList.Count(); ++i) {
        out.emplace_back();
        for (int k = 0; k < AList[i].Count(); ++k)
            out.back().push_back(AList[i].GetPoints(k));
    }
    return out;
}

bool SamePoints(const std::vector<std::vector<TPointX>>& a, const std::vector<std::vector<TPointX>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() ||
            std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(TPointX)) != 0)
            return false;
    return true;
}

// The plan clip split into faces (as the plan runs it on a pool) equals
// the one-step clip of each datum whatever order the faces clip in: each
// face reads only itself and the outlines until the pieces go through the
// dictionaries in order.
TEST_F(SlopePlanFixture, FaceJobsInAnyOrderEqualTheOneStepClip) {
    TRouteProject project;
    TDwaDelaunay g;
    LevelGround(g, -3);
    TPolylineList none;
    TwoPolygonsAcross(none);
    // The same polygon twice counts once; one far from every face.
    none.Items(none.Add()).Points() = {{30, -20, 0}, {60, -20, 0}, {60, 20, 0}, {30, 20, 0}};
    none.Items(none.Add()).Points() = {{500, 0, 0}, {510, 0, 0}, {510, 10, 0}};
    auto make = [&](TOrv3DNorimenFile& P) { TwoLinesOfSides(P, g); };
    TOrv3DNorimenFile one;
    make(one);
    const auto unclipped = LineData(one);
    for (int i = 0; i < one.LineList().Count(); ++i) {
        TOrvODNnorimenList& n = one.LineList().Items(i).Norimen();
        for (int k = 0; k < n.Count(); ++k) {
            SideBeginMakeClipList2D(n.Items(k), -1);
            SideMakeClipList2D(n.Items(k), &none, -1);
            SideEndMakeClipList2D(n.Items(k), -1);
        }
    }
    const auto expected = LineData(one);
    EXPECT_NE(expected, unclipped);
    // Faces forwards, backwards and from the middle out; one kind at a time.
    for (int order = 0; order < 3; ++order) {
        TOrv3DNorimenFile P;
        make(P);
        int faces = 0;
        for (int i = 0; i < P.LineList().Count(); ++i) {
            TOrvODNnorimenList& n = P.LineList().Items(i).Norimen();
            for (int k = 0; k < n.Count(); ++k) {
                TSideClip2DJob job;
                job.Prepare(n.Items(k), &none, -1);
                const int m = job.FaceCount();
                faces += m;
                for (int f = 0; f < m; ++f)
                    job.ClipFace(order == 0 ? f : order == 1 ? m - 1 - f : (f + m / 2) % m);
                job.Finish();
            }
        }
        EXPECT_GT(faces, 8);
        EXPECT_TRUE(LineData(P) == expected) << order;
    }
    // Jobs left after their faces and before Finish (a failed round): the
    // new points go in as Finish would enter them, no loop keeps a hole.
    {
        TOrv3DNorimenFile P, Q;
        make(P);
        make(Q);
        int holes = 0;
        for (int i = 0; i < P.LineList().Count(); ++i) {
            TOrvODNnorimenList& n = P.LineList().Items(i).Norimen();
            TOrvODNnorimenList& m = Q.LineList().Items(i).Norimen();
            for (int k = 0; k < n.Count(); ++k) {
                TSideClip2DJob left, done;
                left.Prepare(n.Items(k), &none, -1);
                done.Prepare(m.Items(k), &none, -1);
                for (int f = 0; f < left.FaceCount(); ++f) {
                    left.ClipFace(f);
                    done.ClipFace(f);
                }
                EachFace(n.Items(k), [&](TaoStdEarthArea&, TaoStdEarthLineFace& f) {
                    const TaoVertexListList& loops = f.AddrRemoveData();
                    for (int l = 0; l < loops.Count(); ++l)
                        for (int v = 0; v < loops[l].Count(); ++v)
                            holes += loops[l][v] ? 0 : 1;
                });
                done.Finish();
            }
        }
        EXPECT_GT(holes, 0) << "the faces wait for new points";
        for (int i = 0; i < P.LineList().Count(); ++i)
            for (int k = 0; k < P.LineList().Items(i).Norimen().Count(); ++k) {
                std::vector<std::vector<std::vector<TPointX>>> left, done;
                EachFace(P.LineList().Items(i).Norimen().Items(k),
                         [&](TaoStdEarthArea&, TaoStdEarthLineFace& f) {
                             left.push_back(LoopPoints(f.AddrRemoveData()));
                         });
                EachFace(Q.LineList().Items(i).Norimen().Items(k),
                         [&](TaoStdEarthArea&, TaoStdEarthLineFace& f) {
                             done.push_back(LoopPoints(f.AddrRemoveData()));
                         });
                ASSERT_EQ(left.size(), done.size());
                for (std::size_t f = 0; f < left.size(); ++f)
                    EXPECT_TRUE(SamePoints(left[f], done[f])) << i << " " << k << " " << f;
            }
    }
    // Each kind on its own, the job beside the one-step form.
    for (int mk = 0; mk < 2; ++mk) {
        TOrv3DNorimenFile A, B;
        make(A);
        make(B);
        for (int i = 0; i < A.LineList().Count(); ++i)
            for (int k = 0; k < A.LineList().Items(i).Norimen().Count(); ++k) {
                TOrvODNnorimenData& a = A.LineList().Items(i).Norimen().Items(k);
                TOrvODNnorimenData& b = B.LineList().Items(i).Norimen().Items(k);
                SideBeginMakeClipList2D(a, mk);
                SideMakeClipList2D(a, &none, mk);
                SideEndMakeClipList2D(a, mk);
                TSideClip2DJob job;
                job.Prepare(b, &none, mk);
                for (int f = job.FaceCount() - 1; f >= 0; --f)
                    job.ClipFace(f);
                job.Finish();
            }
        EXPECT_TRUE(LineData(A) == LineData(B)) << mk;
    }
    // Fill slopes with a plan polygon of their own, on ground that gives
    // fill below x = 75 and cut beyond: the two kinds of a side are given
    // different polygons and each merges its own (the fill's polygon, from
    // x = 65 to 85, reaches fill faces only).
    {
        TDwaDelaunay g2;
        GridGround(g2, [](double x, double) { return x < 75 ? -3.0 : 3.0; });
        TOrv3DNorimenFile A, B, C;
        for (TOrv3DNorimenFile* X : {&A, &B, &C})
            TwoLinesOfSides(*X, g2);
        for (TOrv3DNorimenFile* X : {&A, &B})
            for (int i = 0; i < X->LineList().Count(); ++i)
                for (int k = 0; k < X->LineList().Items(i).Norimen().Count(); ++k) {
                    TPolylineList& own =
                        X->LineList().Items(i).Norimen().Items(k).GetEarthList(0).PolyList2D();
                    own.Items(own.Add()).Points() = {{65, -12, 0}, {85, -12, 0}, {85, 12, 0}, {65, 12, 0}};
                }
        for (int i = 0; i < A.LineList().Count(); ++i)
            for (int k = 0; k < A.LineList().Items(i).Norimen().Count(); ++k) {
                for (TOrv3DNorimenFile* X : {&A, &C}) {
                    TOrvODNnorimenData& a = X->LineList().Items(i).Norimen().Items(k);
                    SideBeginMakeClipList2D(a, -1);
                    SideMakeClipList2D(a, &none, -1);
                    SideEndMakeClipList2D(a, -1);
                }
                TSideClip2DJob job;
                job.Prepare(B.LineList().Items(i).Norimen().Items(k), &none, -1);
                for (int f = 0; f < job.FaceCount(); ++f)
                    job.ClipFace(f);
                job.Finish();
            }
        EXPECT_TRUE(LineData(A) == LineData(B));
        // The fill's own polygon took something away.
        EXPECT_FALSE(LineData(A) == LineData(C));
    }
}

// A face's plan pieces equal those of the clipper run on each origin's
// begin-step pieces, as the pieces were always worked out (the pieces far
// from every outline are taken without the clipper): outlines across some
// faces, far from all, and beyond the faces' extent, kept outside and
// inside.
TEST_F(SlopePlanFixture, FacePiecesEqualTheClipperOnEveryOrigin) {
    TRouteProject project;
    TDwaDelaunay g;
    LevelGround(g, -3);
    TOrv3DNorimenFile P;
    const std::vector<TOrvODNnorimenData*> sides = TwoLinesOfSides(P, g);
    struct TCase {
        const char* Name;
        std::vector<std::vector<TPointX>> Polys;
    };
    const std::vector<TCase> cases = {
        {"across", {{{30, -20, 0}, {60, -20, 0}, {60, 20, 0}, {30, 20, 0}}}},
        {"two across",
         {{{30, -20, 0}, {60, -20, 0}, {60, 20, 0}, {30, 20, 0}},
          {{95, -40, 0}, {130, -40, 0}, {130, 40, 0}, {95, 40, 0}}}},
        {"far", {{{500, 0, 0}, {510, 0, 0}, {510, 10, 0}}}},
        {"one side's edge", {{{40, -9, 0}, {48, -9, 0}, {48, -4, 0}, {40, -4, 0}}}},
    };
    int far = 0, near = 0;
    for (const TCase& c : cases) {
        TPolylineList polys, outer(true), holes(true);
        for (const auto& pts : c.Polys)
            polys.Items(polys.Add()).Points() = pts;
        aoMergeOuterCategory(polys, outer, holes, 12);
        // One index of the outlines for every face, as the face jobs share it.
        const TClipOutlineIndex shared(outer);
        for (bool keepInside : {false, true})
            for (TOrvODNnorimenData* d : sides)
                EachFace(*d, [&](TaoStdEarthArea& area, TaoStdEarthLineFace& f) {
                    f.BeginMakeClipList2D();
                    TaoStdEarthLineFace::TClipPieces2D got, want, withShared;
                    f.ClipPieces2D(area.Vertex(), outer, holes, keepInside, got);
                    f.ClipPieces2D(area.Vertex(), outer, shared, holes, keepInside, withShared);
                    ASSERT_EQ(withShared.Ends, got.Ends) << c.Name;
                    ASSERT_EQ(withShared.Keys.size(), got.Keys.size()) << c.Name;
                    for (std::size_t k = 0; k < got.Keys.size(); ++k)
                        ASSERT_EQ(std::memcmp(&withShared.Keys[k], &got.Keys[k], sizeof(TPointX)), 0)
                            << c.Name;
                    // The clipper on every origin, whatever its pieces.
                    const auto& groups = f.Clip2DPieces();
                    const TClipOutlineIndex index(outer);
                    for (int o = 0; o < f.AddrOrigin().Count() && o < static_cast<int>(groups.size()); ++o) {
                        (index.FarFromAll(*groups[o]) ? far : near)++;
                        TMakePolyline tri;
                        f.AddrOrigin()[o].ToPolyLine(tri);
                        TCMClip2DPolyTin clip(true);
                        clip.SetKeta(12);
                        clip.SetIsClipOut(keepInside);
                        clip.SetIsDivTri(false);
                        clip.SetChkInValid(true);
                        clip.Calc(*groups[o], outer, &holes, true, &tri);
                        for (const TMakePolyline* p : clip.TinList().List()) {
                            std::vector<TPointX> pts = p->Points();
                            if (p->MensekiRaw() < -1e-8)
                                std::reverse(pts.begin(), pts.end());
                            for (const TPointX& q : pts)
                                want.Keys.push_back(area.Vertex().XyzRound(q));
                            want.Ends.push_back(want.Keys.size());
                        }
                    }
                    // The one-call form (which ends the begin step too).
                    TaoStdEarthLineFace::TClipPieces2D inOne;
                    f.ClipPieces2DInOne(area.Vertex(), outer, shared, holes, keepInside, inOne);
                    EXPECT_TRUE(f.Clip2DPieces().empty());
                    f.EndMakeClipList2D();
                    ASSERT_EQ(inOne.Ends, got.Ends) << c.Name;
                    ASSERT_EQ(inOne.Keys.size(), got.Keys.size()) << c.Name;
                    for (std::size_t k = 0; k < got.Keys.size(); ++k)
                        ASSERT_EQ(std::memcmp(&inOne.Keys[k], &got.Keys[k], sizeof(TPointX)), 0) << c.Name;
                    ASSERT_EQ(got.Ends, want.Ends) << c.Name << " " << keepInside;
                    ASSERT_EQ(got.Keys.size(), want.Keys.size()) << c.Name;
                    for (std::size_t k = 0; k < got.Keys.size(); ++k)
                        ASSERT_EQ(std::memcmp(&got.Keys[k], &want.Keys[k], sizeof(TPointX)), 0)
                            << c.Name << " " << keepInside << " " << k;
                });
    }
    // Both kinds of origin came up.
    EXPECT_GT(far, 0);
    EXPECT_GT(near, 0);
}

// A second clip refills the removal loops the first one left: the result
// is that of the loops made anew (the old ones taken away first), with
// faces that come to more loops than before and faces that come to fewer.
TEST_F(SlopePlanFixture, ASecondClipOverOldRemovalLoopsEqualsOneOnNewLoops) {
    TRouteProject project;
    TDwaDelaunay g;
    LevelGround(g, -3);
    TPolylineList first, second, outer1(true), holes1(true), outer2(true), holes2(true);
    TwoPolygonsAcross(first);
    // A strip across the faces left whole, and a band over all that the
    // first clip left between its polygons.
    second.Items(second.Add()).Points() = {{11, -40, 0}, {14, -40, 0}, {14, 40, 0}, {11, 40, 0}};
    second.Items(second.Add()).Points() = {{58, -40, 0}, {97, -40, 0}, {97, 40, 0}, {58, 40, 0}};
    aoMergeOuterCategory(first, outer1, holes1, 12);
    aoMergeOuterCategory(second, outer2, holes2, 12);
    int more = 0, fewer = 0;
    auto clip = [&](TOrv3DNorimenFile& P, bool fresh) {
        for (TOrvODNnorimenData* d : TwoLinesOfSides(P, g))
            EachFace(*d, [&](TaoStdEarthArea& area, TaoStdEarthLineFace& f) {
                for (int round = 0; round < 2; ++round) {
                    f.BeginMakeClipList2D();
                    TaoStdEarthLineFace::TClipPieces2D pieces;
                    f.ClipPieces2D(area.Vertex(), round == 0 ? outer1 : outer2, round == 0 ? holes1 : holes2,
                                   false, pieces);
                    const int before = f.AddrRemoveData().Count();
                    // The reference: the old loops dropped from a
                    // list that does not own them, the new ones made
                    // afresh and then owned again.
                    TaoVertexListList old(false);
                    if (fresh && round == 1) {
                        for (int k = 0; k < before; ++k)
                            old.Add(&f.AddrRemoveData().Items(k));
                        old.Swap(f.AddrRemoveData());
                    }
                    f.TakeClipPieces2D(area.Vertex(), pieces);
                    f.EndMakeClipList2D();
                    if (fresh && round == 1) {
                        TaoVertexListList made(true);
                        made.Swap(f.AddrRemoveData());
                        for (int k = 0; k < made.Count(); ++k)
                            f.AddrRemoveData().Add(&made.Items(k));
                    }
                    if (!fresh && round == 1) {
                        more += f.AddrRemoveData().Count() > before;
                        fewer += f.AddrRemoveData().Count() < before;
                    }
                }
            });
    };
    TOrv3DNorimenFile A, B;
    clip(A, false);
    clip(B, true);
    EXPECT_TRUE(LineData(A) == LineData(B));
    EXPECT_GT(more, 0);
    EXPECT_GT(fewer, 0);
}

// A face's removal loops taken from its pieces in two steps (the vertices
// the dictionary holds first, on every face before any new point goes in;
// then the new points entered face by face) equal the loops and dictionary
// of the pieces entered point by point: pieces of points the dictionary
// holds and new ones, points repeated in a row, a piece closing on its
// first point, pieces of two points and with a point twice (not kept, their
// new points entered all the same), long pieces, and a new point shared by
// the faces of an area.
TEST_F(SlopePlanFixture, PiecesTakenInTwoStepsEqualThePiecesEnteredPointByPoint) {
    TRouteProject project;
    TDwaDelaunay g;
    LevelGround(g, -3);
    // The pieces of face f of area a: p known points of the face, q new
    // ones of its own, s a new one of its area.
    auto pieces = [](const TDicVertexList& dic, TaoStdEarthLineFace& f, int a, int n) {
        const TaoVertexList& l = f.ClipData()[0];
        auto p = [&](int i) { return dic.XyzRound(l.GetPoints(i % l.Count())); };
        auto q = [&](int i) { return dic.XyzRound(TPointX(0.37 * n + 0.011 * i, 0.013 * i, 100 + i)); };
        const TPointX s = dic.XyzRound(TPointX(1000, 1000 + a, 200));
        std::vector<std::vector<TPointX>> table = {
            {p(0), p(1), p(2)},
            {p(0), q(1), p(1), q(2)},
            {p(0), p(0), q(3), q(3), p(1)},
            {q(4), p(1), p(2), q(4)},
            {p(0), q(5)},
            {p(0), q(6), p(1), q(6)},
            {p(1), s, p(2)},
            {s, q(7), s},
        };
        std::vector<TPointX> ring, twice;
        for (int i = 0; i < 20; ++i)
            ring.push_back(q(10 + i));
        twice = ring;
        twice.push_back(ring[4]);
        twice.push_back(q(40));
        table.push_back(ring);
        table.push_back(twice);
        TaoStdEarthLineFace::TClipPieces2D out;
        for (const auto& piece : table) {
            out.Keys.insert(out.Keys.end(), piece.begin(), piece.end());
            out.Ends.push_back(out.Keys.size());
        }
        return out;
    };
    // Every clipped face of every area of the sides, with its area.
    struct TFaceAt {
        TaoStdEarthArea* Area;
        TaoStdEarthLineFace* Face;
    };
    auto faces = [](const std::vector<TOrvODNnorimenData*>& ASides) {
        std::vector<TFaceAt> out;
        for (TOrvODNnorimenData* d : ASides)
            EachFace(*d, [&](TaoStdEarthArea& area, TaoStdEarthLineFace& f) {
                if (f.ClipData().Count() > 0)
                    out.push_back({&area, &f});
            });
        return out;
    };
    TOrv3DNorimenFile A, B, C;
    const std::vector<TFaceAt> a = faces(TwoLinesOfSides(A, g)), b = faces(TwoLinesOfSides(B, g)),
                               c = faces(TwoLinesOfSides(C, g));
    ASSERT_GT(a.size(), 8u);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    auto areaNo = [&](const std::vector<TFaceAt>& F, std::size_t i) {
        return static_cast<int>(
            std::find_if(F.begin(), F.end(), [&](const TFaceAt& x) { return x.Area == F[i].Area; }) -
            F.begin());
    };
    // A: the pieces' points entered one by one, each piece a loop when the
    // dictionary keeps it.
    std::vector<std::vector<std::vector<TPointX>>> want(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        TDicVertexList& dic = a[i].Area->Vertex();
        const auto p = pieces(dic, *a[i].Face, areaNo(a, i), static_cast<int>(i));
        std::size_t begin = 0;
        for (std::size_t end : p.Ends) {
            TaoVertexList loop(false);
            if (dic.RoundedToVertexPolygon(p.Keys.data() + begin, end - begin, loop)) {
                want[i].emplace_back();
                for (int k = 0; k < loop.Count(); ++k)
                    want[i].back().push_back(loop.GetPoints(k));
            }
            begin = end;
        }
    }
    // B: the one-call take face by face.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i].Face->TakeClipPieces2D(
            b[i].Area->Vertex(), pieces(b[i].Area->Vertex(), *b[i].Face, areaNo(b, i), static_cast<int>(i)));
    // C: every face takes what its dictionary holds (last face first), then
    // the new points go in face by face.
    std::vector<std::vector<TaoStdEarthLineFace::TPendingPoint2D>> pending(c.size());
    int holes = 0;
    for (std::size_t i = c.size(); i-- > 0;) {
        c[i].Face->TakeKnownClipPieces2D(
            c[i].Area->Vertex(), pieces(c[i].Area->Vertex(), *c[i].Face, areaNo(c, i), static_cast<int>(i)),
            pending[i]);
        for (const auto& h : pending[i])
            holes += h.Loop ? 1 : 0;
    }
    EXPECT_GT(holes, 0);
    for (std::size_t i = 0; i < c.size(); ++i)
        TaoStdEarthLineFace::EnterClipPieces2D(c[i].Area->Vertex(), pending[i]);
    int kept = 0, areas = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        kept += static_cast<int>(want[i].size());
        EXPECT_TRUE(SamePoints(LoopPoints(b[i].Face->AddrRemoveData()), want[i])) << i;
        EXPECT_TRUE(SamePoints(LoopPoints(c[i].Face->AddrRemoveData()), want[i])) << i;
        // Every vertex of the loops is the dictionary's own.
        for (const std::vector<TFaceAt>* F : {&b, &c}) {
            const TaoVertexListList& loops = (*F)[i].Face->AddrRemoveData();
            for (int l = 0; l < loops.Count(); ++l)
                for (int k = 0; k < loops[l].Count(); ++k) {
                    TVertexItem* held = nullptr;
                    ASSERT_NE(loops[l][k], nullptr);
                    ASSERT_TRUE((*F)[i].Area->Vertex().TryGetVertex(loops[l][k], held));
                    EXPECT_EQ(held, loops[l][k]);
                }
        }
        if (areaNo(a, i) != static_cast<int>(i))
            continue;
        // The dictionaries took the same points in the same order.
        ++areas;
        const auto& keys = a[i].Area->Vertex().Keys();
        for (const std::vector<TFaceAt>* F : {&b, &c}) {
            const auto& other = (*F)[i].Area->Vertex().Keys();
            ASSERT_EQ(other.size(), keys.size());
            EXPECT_EQ(std::memcmp(other.data(), keys.data(), keys.size() * sizeof(TPointX)), 0);
        }
    }
    // Six of the ten pieces of each face hold.
    EXPECT_EQ(kept, 6 * static_cast<int>(a.size()));
    EXPECT_GT(areas, 1);
}

TEST_F(SlopePlanFixture, OneRoundOfFaceJobsEqualsTheOneStepClipHoweverThePreparationsRun) {
    TRouteProject project;
    TDwaDelaunay g;
    LevelGround(g, -3);
    TPolylineList none;
    TwoPolygonsAcross(none);
    auto make = [&](TOrv3DNorimenFile& P) {
        std::vector<TOrvODNnorimenData*> sides = TwoLinesOfSides(P, g);
        // A side never generated: a job without faces.
        TOrv3DNorimenLineData& l = AddLine(P.LineList(), Parts(Single(2, 0, 0, 100)));
        sides.push_back(&l.Norimen().Items(l.Norimen().Add()));
        return sides;
    };
    TOrv3DNorimenFile one;
    const std::vector<TOrvODNnorimenData*> oneSides = make(one);
    const auto unclipped = LineData(one);
    for (TOrvODNnorimenData* d : oneSides) {
        SideBeginMakeClipList2D(*d, -1);
        SideMakeClipList2D(*d, &none, -1);
        SideEndMakeClipList2D(*d, -1);
    }
    const auto expected = LineData(one);
    EXPECT_NE(expected, unclipped);
    TThreadPool& pool = dwaGetThreadPool();
    const int oldMin = pool.MinWorkers(), oldMax = pool.MaxWorkers();
    pool.SetMinWorkers(0);
    std::atomic<int> prepared{0};
    auto run = [&](TOrv3DNorimenFile& P, const std::function<void(std::size_t)>& ABefore) {
        const std::vector<TOrvODNnorimenData*> sides = make(P);
        std::vector<TSideClip2DJob> jobs(sides.size());
        std::vector<int> faces;
        for (TOrvODNnorimenData* d : sides)
            faces.push_back(TSideClip2DJob::CountFaces(*d, -1));
        EXPECT_EQ(faces.back(), 0);
        prepared = 0;
        RunSideClip2DJobs(
            jobs, faces,
            [&](std::size_t i) {
                ABefore(i);
                jobs[i].Prepare(*sides[i], &none, -1);
                EXPECT_EQ(jobs[i].FaceCount(), faces[i]);
                ++prepared;
            },
            &pool);
        EXPECT_EQ(prepared.load(), static_cast<int>(sides.size()));
    };
    // The caller alone, and with helpers while the first preparation is
    // slow: faces come to a job still being prepared and, while they wait,
    // prepare every later job, those handed out with the slow one among
    // them (the first preparation lasts, boundedly, until they have).
    for (int workers : {0, 3, 7}) {
        pool.SetMaxWorkersDirect(workers);
        TOrv3DNorimenFile P;
        const int jobs = static_cast<int>(oneSides.size());
        bool othersFirst = false;
        run(P, [&](std::size_t i) {
            if (i != 0 || workers == 0)
                return;
            for (int k = 0; k < 3000 && prepared.load() + 1 < jobs; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            othersFirst = prepared.load() + 1 == jobs;
        });
        EXPECT_TRUE(LineData(P) == expected) << workers;
        EXPECT_EQ(othersFirst, workers > 0) << workers;
    }
    // A preparation that fails ends the loop with its error; no face waits
    // for it.
    pool.SetMaxWorkersDirect(7);
    TOrv3DNorimenFile F;
    EXPECT_THROW(run(F,
                     [](std::size_t i) {
                         if (i == 1)
                             throw std::runtime_error("no polygons");
                     }),
                 std::runtime_error);
    pool.SetMaxWorkersDirect(oldMax);
    pool.SetMinWorkers(oldMin);
}

TEST_F(SlopePlanFixture, RebuiltLinesTakeOverNamesAndBlendsAndRoutesGo) {
    TRouteProject project;
    TOrv3DNorimenFile P;
    AddLine(P.LineList(), Parts(Single(1, 0, 0, 100))).SetName("北");
    AddLine(P.LineList(), Parts(Single(1, 0, 200, 300))).SetName("南");
    AddLine(P.LineList(), Parts(Single(2, 1, 0, 50)));
    for (auto [a, b] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{2, -1}}) {
        const int i = P.BlendList().AddData(false);
        P.BlendList().Items(i).GetLineInfo(0).SetLineIdx(a);
        P.BlendList().Items(i).GetLineInfo(1).SetLineIdx(b);
    }
    P.BlendList().UpdateLineHash(P.LineList());
    P.StructFile();
    ASSERT_TRUE(P.IsInitStructFile());

    // Rebuilt in another order with shifted stations: equal chains are told
    // apart by their stations.
    TOrv3DNorimenLineList rebuilt;
    AddLine(rebuilt, Parts(Single(2, 1, 0, 55)));
    AddLine(rebuilt, Parts(Single(1, 0, 190, 310)));
    AddLine(rebuilt, Parts(Single(1, 0, 0, 90)));
    TOrv3DBlendList blends;
    blends.AddData(true);
    P.TakeOverData(rebuilt, blends);
    EXPECT_FALSE(P.IsInitStructFile());
    EXPECT_EQ(rebuilt.Items(1).Name(), "南");
    EXPECT_EQ(rebuilt.Items(2).Name(), "北");
    ASSERT_EQ(blends.Count(), 3);
    EXPECT_EQ(blends.Items(0).GetLineInfo(0).LineIdx(), 2);
    EXPECT_EQ(blends.Items(0).GetLineInfo(1).LineIdx(), 0);
    EXPECT_EQ(blends.Items(1).GetLineInfo(0).LineIdx(), 1);
    EXPECT_EQ(blends.Items(2).GetLineInfo(1).LineIdx(), -1);

    // Stations of the rebuilt lines come over by hash and stations.
    P.UpdateLineAreaInfo(rebuilt);
    EXPECT_EQ(static_cast<TOrv3DNorimenAreaAra&>(P.LineList().Items(0).AreaLine().Items(0)).FSta2, 90);
    EXPECT_EQ(static_cast<TOrv3DNorimenAreaAra&>(P.LineList().Items(1).AreaLine().Items(0)).FSta1, 190);

    // Removing route 1: the later line keeps its blends under its new index.
    EXPECT_FALSE(P.DeleteRef(9));
    ASSERT_TRUE(P.DeleteRef(1));
    ASSERT_EQ(P.LineList().Count(), 1);
    EXPECT_EQ(P.BlendList().Items(0).GetLineInfo(0).LineIdx(), -1);
    EXPECT_EQ(P.BlendList().Items(0).GetLineInfo(1).LineIdx(), 0);
    EXPECT_EQ(P.BlendList().Items(2).GetLineInfo(0).LineIdx(), 0);
    TOrv3DNorimenFile E;
    EXPECT_FALSE(E.DeleteRef(1));
}

TEST_F(SlopePlanFixture, StructuresOnALine) {
    TRouteProject project;
    TOrv3DNorimenLineList lines;
    TOrv3DNorimenLineData& a = AddLine(lines, Parts(Single(1, 0, 0, 100)));
    TOrv3DNorimenLineData& b = AddLine(lines, Parts(Single(2, 1, 50, 150)), 1);
    RefLine(b, 10, 90);
    TAoStructList S;
    S.LoadFromFile("/data/route2.ARA");
    TAoStructData& d = S.Items(S.AddData());
    TAoStructNorimen& left = d.Add();
    left.InitData(0, 0, stBRD);
    left.SetArea(80, 90);
    TAoStructNorimen& right = d.Add();
    right.InitData(0, 1, stBRD);
    right.SetArea(60, 70);
    TAoStructNorimen& across = d.Add();
    across.InitData(0, -1, stCnt);
    std::vector<TPtStructNorimenRec> recs;
    EXPECT_FALSE(IsIncludeStruct(a, d, recs)) << "another route";
    ASSERT_TRUE(IsIncludeStruct(b, d, recs));
    ASSERT_EQ(recs.size(), 2u) << "the item of the line's side and the one across the road";
    EXPECT_EQ(recs[0].PtNorimen, &right);
    EXPECT_EQ(recs[1].PtNorimen, &across);
    EXPECT_DOUBLE_EQ(recs[0].ASta1, 10);
    EXPECT_DOUBLE_EQ(recs[0].ASta2, 20);
    EXPECT_EQ(recs[0].PtStruct, &d);

    auto& box = static_cast<TAoStructDataBoxLite&>(S.Items(S.AddDataBoxLite(0, 1)));
    box.Add().InitData(1, 0, stBOX);
    box.LineID() = {1};
    recs.clear();
    EXPECT_FALSE(IsIncludeStruct(a, box, recs)) << "bound by number to line 1 only";
    ASSERT_TRUE(IsIncludeStruct(b, box, recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_DOUBLE_EQ(recs[0].ASta1, 10);
    EXPECT_DOUBLE_EQ(recs[0].ASta2, 90);
    box.LineID() = {0};
    recs.clear();
    EXPECT_FALSE(IsIncludeStruct(a, box, recs)) << "a line without reference points";
    EXPECT_TRUE(recs.empty());
}

} // namespace
} // namespace kel
