#include "viewer/slopegen/EarthArea.h"

#include "core/base/Stream.h"
#include "engine/render/Lookup3.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/MeshTinVolume.h"
#include "viewer/slopegen/tests/GeneratedSide.h"
#include "viewer/slopegen/tests/NorimenFixture.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace kel {
namespace {

namespace fs = std::filesystem;

double PlanArea(TDwaDelaunay& g) {
    double a = 0;
    for (auto& t : g.GetTinListA())
        a +=
            std::fabs((t[1].dX - t[0].dX) * (t[2].dY - t[0].dY) - (t[2].dX - t[0].dX) * (t[1].dY - t[0].dY)) /
            2;
    return a;
}

// A private cache folder and a level ground held by the loader.
class EarthAreaFixture : public ::testing::Test {
public:
    void SetUp() override {
        FDir = fs::path(KEL_TEST_OUTPUT_DIR) / ("eartharea_" + std::to_string(::getpid()));
        fs::remove_all(FDir);
        fs::create_directories(FDir);
        FOldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        setenv("XDG_CACHE_HOME", (FDir / "cache").c_str(), 1);
        FGround.Emplace();
        LevelGround(FGround.GetItems(0), 0);
        FGrdName = (FDir / "ground.lux").string();
        std::ofstream(FGrdName) << "ground bytes";
    }
    void TearDown() override {
        if (FOldCache.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", FOldCache.c_str(), 1);
        fs::remove_all(FDir);
    }
    TGrdLoadFromFileMethod Loader() {
        return [this](std::int32_t ADataType, const std::string& AName, TDwaDelaunayList*& AList) {
            ++FLoads;
            EXPECT_EQ(ADataType, 16384);
            EXPECT_EQ(AName, FGrdName);
            AList = &FGround;
            return true;
        };
    }
    // The 20 x 20 m square at +2 with fill 1 : 1.5.
    void SquareArea(TOrv3DMergeGrdMesh& M) {
        M.SetGrdFileName(FGrdName);
        TOrv3DMGAreaData& a = M.Items(M.AddData());
        a.SetAreaInputType(aitDirect);
        a.Poly().Points() = {{0, 0, 2}, {20, 0, 2}, {20, 20, 2}, {0, 20, 2}};
        a.SetUniqNrKdn(7, 1.5, 1.5, 0);
    }
    fs::path FDir;
    std::string FOldCache, FGrdName;
    TDwaDelaunayList FGround;
    int FLoads = 0;
};

// The frustum of a 20 x 20 top at +2 over a 26 x 26 base at 0:
// 2 / 3 (400 + 676 + 520) = 1064.
TEST_F(EarthAreaFixture, FillSquareEndsOnTheWiderSquareWithTheFrustumVolume) {
    TOrv3DMergeGrdMesh M;
    SquareArea(M);
    std::vector<std::string> busy;
    SetSlopeBusyTextProc([&](const std::string& t) { busy.push_back(t); });
    const std::uint32_t h = M.MakeMergeGrdMesh(Loader());
    SetSlopeBusyTextProc({});
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(M.IsMergeGrdMesh());
    EXPECT_FALSE(M.UsedCabFile());
    const std::vector<std::string> texts{"現況地形ファイル読み込み中...", "現況地形ファイル読み込み中...",
                                         "土工(造成,整地)計算中...", "土工(造成,整地)計算中..."};
    // The slope generation reports its own steps in between.
    std::erase_if(busy, [&](const std::string& t) { return t != texts[0] && t != texts[2]; });
    EXPECT_EQ(busy, texts);

    TPolylineList outer(true);
    M.Items(0).GrdPolyOuterTin().GetEarthList(0).GetOuter(outer);
    ASSERT_GT(outer.Count(), 0);
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (int i = 0; i < outer.Count(); ++i)
        for (const TPointX& p : outer.Items(i).Points()) {
            x1 = std::min(x1, p.dX), y1 = std::min(y1, p.dY);
            x2 = std::max(x2, p.dX), y2 = std::max(y2, p.dY);
        }
    EXPECT_NEAR(x1, -3, 1e-6);
    EXPECT_NEAR(y1, -3, 1e-6);
    EXPECT_NEAR(x2, 23, 1e-6);
    EXPECT_NEAR(y2, 23, 1e-6);

    TDwaDelaunay& merged = M.MergeGrdMesh().GetItems(0);
    const double ground = PlanArea(FGround.GetItems(0));
    EXPECT_NEAR(PlanArea(merged), ground, 1e-6 * ground);

    TPolylineList tins(true);
    for (auto& t : merged.GetTinListA())
        tins.Items(tins.Add()).Points() = t;
    TCMVolumeMeshTin v;
    v.CalcPrismoidal(FGround.GetItems(0), tins);
    EXPECT_NEAR(v.GetVolume(0), 1064, 1064e-6);
    EXPECT_NEAR(v.GetVolume(1), 0, 1e-6);

    M.CalcVolume(FGround);
    EXPECT_NEAR(M.Items(0).Volume(0), 1064, 1064e-6);
    EXPECT_NEAR(M.Items(0).Volume(1), 0, 1e-6);
    EXPECT_NEAR(M.Items(0).Area(0), 26.0 * 26.0, 1e-6 * 676);
}

std::vector<std::uint8_t> SlopeImage(TAoMGNorimen& N) {
    TMemoryStream m;
    N.SaveToStream(m);
    return m.Bytes();
}

// Areas merged in one run get the slopes and ground pieces each gets when
// merged alone (one height grid of the ground serves them all).
TEST_F(EarthAreaFixture, AreasMergedTogetherGetWhatEachGetsAlone) {
    const struct { double X, Y, Z, G; } areas[] = {{0, 0, 2, 1.5}, {40, 5, -1.5, 1.0}, {10, 45, 0.75, 2.0}};
    auto add = [&](TOrv3DMergeGrdMesh& M, int i) {
        M.SetGrdFileName(FGrdName);
        M.SetIsUsedCached(false);
        TOrv3DMGAreaData& a = M.Items(M.AddData());
        a.SetAreaInputType(aitDirect);
        const auto& c = areas[i];
        a.Poly().Points() = {
            {c.X, c.Y, c.Z}, {c.X + 20, c.Y, c.Z}, {c.X + 20, c.Y + 15, c.Z}, {c.X + 3, c.Y + 18, c.Z}};
        a.SetUniqNrKdn(7, c.G, c.G, 0);
    };
    TOrv3DMergeGrdMesh all;
    for (int i = 0; i < 3; ++i)
        add(all, i);
    ASSERT_NE(all.MakeMergeGrdMesh(Loader()), 0u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TOrv3DMergeGrdMesh alone;
        add(alone, i);
        ASSERT_NE(alone.MakeMergeGrdMesh(Loader()), 0u);
        EXPECT_EQ(SlopeImage(all.Items(i).GrdPolyOuterTin()), SlopeImage(alone.Items(0).GrdPolyOuterTin()));
        EXPECT_EQ(SlopeImage(all.Items(i).GrdPolyInnerTin()), SlopeImage(alone.Items(0).GrdPolyInnerTin()));
        auto coords = [](TaoVertexListList& l) {
            std::vector<double> v;
            for (int k = 0; k < l.Count(); ++k)
                for (int j = 0; j < l[k].Count(); ++j) {
                    const TPointX p = l[k].GetPoints(j);
                    v.insert(v.end(), {p.dX, p.dY, p.dZ});
                }
            return v;
        };
        const std::vector<double> a = coords(all.Items(i).DmyGrdTin());
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, coords(alone.Items(0).DmyGrdTin()));
    }
}

std::vector<std::uint8_t> Image(TOrv3DMergeGrdMesh& M) {
    TMemoryStream m;
    M.SaveToStream(m);
    return m.Bytes();
}

int CacheFiles(const fs::path& ADir) {
    int n = 0;
    if (fs::exists(ADir / "cache" / "kel"))
        for (auto& e : fs::directory_iterator(ADir / "cache" / "kel"))
            n += e.path().extension() == ".dgc" ? 1 : 0;
    return n;
}

// A merge, then its cache written by ClearMergeGrdMesh; the same inputs
// read it back without the loader, and every input change builds anew.
TEST_F(EarthAreaFixture, CacheIsReadForTheSameInputsAndRebuiltForAnyChange) {
    TOrv3DMergeGrdMesh M;
    SquareArea(M);
    const std::uint32_t h = M.MakeMergeGrdMesh(Loader());
    ASSERT_NE(h, 0u);
    const double faces = M.MergeGrdMesh().GetItems(0).Tin().FaceCount();
    const auto built = Image(M);
    M.ClearMergeGrdMesh();
    EXPECT_FALSE(M.IsMergeGrdMesh());
    ASSERT_EQ(CacheFiles(FDir), 1);
    const fs::path folder = FDir / "cache" / "kel";
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    FLoads = 0;
    EXPECT_EQ(M.MakeMergeGrdMesh(Loader()), h);
    EXPECT_TRUE(M.UsedCabFile());
    EXPECT_EQ(FLoads, 0);
    EXPECT_EQ(M.MergeGrdMesh().GetItems(0).Tin().FaceCount(), faces);
    EXPECT_EQ(Image(M), built) << "the areas' generated data come back from the cache";
    const auto stamp = fs::last_write_time(fs::directory_iterator(folder)->path());
    M.ClearMergeGrdMesh();
    EXPECT_EQ(fs::last_write_time(fs::directory_iterator(folder)->path()), stamp)
        << "a cache read is not rewritten";

    struct Change {
        const char* name;
        std::function<void(EarthAreaFixture&, TOrv3DMergeGrdMesh&)> apply;
    } changes[] = {
        {"slope value", [](auto&, auto& M) { M.Items(0).SetUniqNrKdn(7, 1.8, 1.5, 0); }},
        {"polygon point", [](auto&, auto& M) { M.Items(0).Poly().Points()[2].dZ = 2.5; }},
        {"grid spacing", [](auto&, auto& M) { M.SetTinDivLen(4.0); }},
        {"ground content, same size",
         [](auto& F, auto&) {
             const auto t = fs::last_write_time(F.FGrdName);
             std::ofstream(F.FGrdName) << "GROUND bytes";
             fs::last_write_time(F.FGrdName, t);
         }},
        {"ground size", [](auto& F, auto&) { std::ofstream(F.FGrdName, std::ios::app) << "+"; }},
        {"ground time",
         [](auto& F, auto&) {
             fs::last_write_time(F.FGrdName, fs::last_write_time(F.FGrdName) + std::chrono::seconds(5));
         }},
        {"ground name",
         [](auto& F, auto& M) {
             F.FGrdName = (F.FDir / "other.lux").string();
             fs::copy_file(F.FDir / "ground.lux", F.FGrdName);
             M.SetGrdFileName(F.FGrdName);
         }},
    };
    std::uint32_t last = h;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply(*this, M);
        const std::uint32_t before = M.CalcCacheHash();
        EXPECT_NE(before, last);
        FLoads = 0;
        EXPECT_EQ(M.MakeMergeGrdMesh(Loader()), before);
        EXPECT_FALSE(M.UsedCabFile());
        EXPECT_GT(FLoads, 0);
        M.ClearMergeGrdMesh();
        last = before;
    }
    // Caching off changes the hash and neither reads nor writes a file.
    const int files = CacheFiles(FDir);
    M.SetIsUsedCached(false);
    EXPECT_NE(M.CalcCacheHash(), last);
    EXPECT_NE(M.MakeMergeGrdMesh(Loader()), 0u);
    EXPECT_FALSE(M.UsedCabFile());
    M.ClearMergeGrdMesh();
    EXPECT_EQ(CacheFiles(FDir), files);
    // The name of an area is no input.
    M.SetIsUsedCached(true);
    const std::uint32_t named = M.CalcCacheHash();
    M.Items(0).SetName("renamed");
    EXPECT_EQ(M.CalcCacheHash(), named);
}

// A damaged cache of the right head and hash is deleted and the merge is
// built again; the next run writes a sound one.
TEST_F(EarthAreaFixture, DamagedCacheIsDeletedAndRebuilt) {
    TOrv3DMergeGrdMesh M;
    SquareArea(M);
    const std::uint32_t h = M.MakeMergeGrdMesh(Loader());
    M.ClearMergeGrdMesh();
    const std::string name = TOrv3DMergeGrdMesh::CacheFileName(h);
    ASSERT_TRUE(fs::exists(name));
    const auto size = fs::file_size(name);
    for (std::uintmax_t cut : {std::uintmax_t(30), size / 2, size - 1}) {
        SCOPED_TRACE(cut);
        fs::resize_file(name, cut);
        FLoads = 0;
        EXPECT_EQ(M.MakeMergeGrdMesh(Loader()), h);
        EXPECT_FALSE(M.UsedCabFile());
        EXPECT_GT(FLoads, 0);
        EXPECT_FALSE(fs::exists(name));
        M.ClearMergeGrdMesh();
        ASSERT_EQ(fs::file_size(name), size);
    }
    EXPECT_EQ(M.MakeMergeGrdMesh(Loader()), h);
    EXPECT_TRUE(M.UsedCabFile());
}

// Areas that are not valid are left out of generation, merging, volumes
// and listing, and add only their error byte to the hash.
TEST_F(EarthAreaFixture, InvalidAreasAreSkipped) {
    struct Case {
        const char* name;
        std::vector<TPointX> poly;
        bool enabled;
        int err;
    } cases[] = {
        {"two points", {{0, 0, 2}, {20, 0, 2}}, true, 1},
        {"self-crossing", {{0, 0, 2}, {20, 20, 2}, {20, 0, 2}, {0, 20, 2}}, true, 2},
        {"disabled", {{0, 0, 2}, {20, 0, 2}, {20, 20, 2}}, false, 3},
        {"valid", {{0, 0, 2}, {20, 0, 2}, {20, 20, 2}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOrv3DMergeGrdMesh M;
        M.SetIsUsedCached(false);
        M.SetGrdFileName(FGrdName);
        std::vector<TOrvODNnorimenData*> list;
        EXPECT_FALSE(M.MakeNorimenList(list));
        TOrv3DMGAreaData& a = M.Items(M.AddData());
        EXPECT_EQ(a.Name(), "任意領域（〇〇〇0）");
        a.Poly().Points() = c.poly;
        a.FIsEnabled = c.enabled;
        EXPECT_EQ(a.IsErrPolygon(), c.err);
        const std::uint8_t e = 1;
        if (c.err)
            EXPECT_EQ(a.MakeCacheHash(7), hashlittle(&e, 1, 7));
        EXPECT_EQ(M.MakeMergeGrdMesh(Loader()) != 0, c.err == 0);
        M.CalcVolume(FGround);
        EXPECT_EQ(a.Volume(0) > 0, c.err == 0);
        EXPECT_TRUE(M.MakeNorimenList(list));
        EXPECT_EQ(list.size(), c.err ? 0u : 2u);
    }
}

std::vector<std::uint8_t> MeshImage(TDwaDelaunay& g) {
    TMemoryStream m;
    g.SaveToStream(m);
    return m.Bytes();
}

// The merged mesh's height grid: the store indices and boxes of every cell,
// the corner and mate copies of every face, and the walk starts over a
// fine lattice.
std::vector<double> GridImage(TDwaDelaunay& g) {
    TFaceLoopGrid& grid = g.Tin().Grid();
    std::vector<double> v{double(grid.XCount()), double(grid.YCount()), grid.XPitch(), grid.YPitch()};
    for (int i = 0; i < grid.Count(); ++i) {
        const TFaceLoopSquare& sq = grid.Item(i);
        v.push_back(double(sq.FList.size()));
        for (std::size_t k = 0; k < sq.FList.size(); ++k)
            v.insert(v.end(), {double(sq.FList[k]->FStoreIndex), sq.FBox[k].X1, sq.FBox[k].Y1, sq.FBox[k].X2,
                               sq.FBox[k].Y2});
    }
    for (int i = 0; i < g.Tin().FaceCount(); ++i) {
        const TFaceLoopGrid::TTriEntry* e = grid.Entry(i);
        if (!e || !e->face) {
            v.push_back(-1);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            v.insert(v.end(), {e->x[k], e->y[k], e->z[k], double(e->mate[k])});
        v.push_back(e->face->FStoreIndex);
    }
    for (double y = -30; y <= 30; y += 0.7)
        for (double x = -20; x <= 120; x += 0.7)
            v.push_back(grid.Hint(x, y));
    return v;
}

// The merge by the recipe it keeps: the ground copied through its stream,
// the copy clipped by the areas' outlines, and the kept triangles and the
// areas' faces joined at vertices of one rounded position (one table of
// the rounded positions), the grid then built on one thread.
std::unique_ptr<TDwaDelaunay> ReferenceMerge(TOrv3DMergeGrdMesh& M, TDwaDelaunay& AGround) {
    TPolylineList foot(true);
    for (int i = 0; i < M.Count(); ++i) {
        TOrv3DMGAreaData& a = M.Items(i);
        if (a.IsErrPolygon() != 0)
            continue;
        a.GrdPolyOuterTin().RefPoint().ToPolyLine(foot.Items(foot.Add()));
        for (int mk = 0; mk < 2; ++mk) {
            TPolylineList o(true);
            a.GrdPolyOuterTin().GetEarthList(mk).GetOuter(o);
            foot.AddLines(&o);
        }
    }
    for (int i = foot.Count() - 1; i >= 0; --i)
        if (foot.Items(i).Count() < 3)
            foot.Delete(i);
    for (int i = 0; i < foot.Count(); ++i)
        if (foot.Items(i).MensekiRaw() < -1e-6)
            foot.Items(i).Reverse();
    TCMClip2DPolyTin clip(true);
    clip.SetIsClipOut(false);
    clip.SetIsDivTri(true);
    clip.SetChkInValid(true);
    {
        TDwaDelaunay copy;
        copy.Assign(AGround);
        clip.Calc(copy, foot);
    }
    PushVertex3DCompare(true);
    auto merged = std::make_unique<TDwaDelaunay>();
    TDicVertexList keys(8, false);
    keys.SetDblKeta(VertexTolerance());
    std::map<std::array<std::uint64_t, 3>, TVertexItem*> rounded;
    auto triangle = [&](const TPointX* P) {
        TVertexItem* v[3];
        for (int k = 0; k < 3; ++k) {
            const TPointX r = keys.XyzRound(P[k]);
            std::array<std::uint64_t, 3> key;
            std::memcpy(key.data(), &r.dX, 8);
            std::memcpy(key.data() + 1, &r.dY, 8);
            std::memcpy(key.data() + 2, &r.dZ, 8);
            auto [it, made] = rounded.try_emplace(key, nullptr);
            if (made)
                it->second = merged->VertexList().Add(P[k].dX, P[k].dY, P[k].dZ, true, 0);
            v[k] = it->second;
        }
        merged->Tin().AddTriangle(v[0], v[1], v[2], false, 0, true);
    };
    for (int i = 0; i < clip.TinList().Count(); ++i)
        if (clip.TinList().Items(i).Count() >= 3)
            triangle(clip.TinList().Items(i).Points().data());
    for (int i = 0; i < M.Count(); ++i) {
        if (M.Items(i).IsErrPolygon() != 0)
            continue;
        TaoVertexListList& faces = M.Items(i).DmyGrdTin();
        for (int k = 0; k < faces.Count(); ++k) {
            const TaoVertexList& f = faces[k];
            if (f.Count() == 3) {
                const TPointX P[3] = {f.GetPoints(0), f.GetPoints(1), f.GetPoints(2)};
                triangle(P);
            } else if (f.Count() > 3) {
                TPolylineList tri(true);
                f.ToPolyLineTriangle(tri, true);
                for (int j = 0; j < tri.Count(); ++j)
                    if (tri.Items(j).Count() >= 3)
                        triangle(tri.Items(j).Points().data());
            }
        }
    }
    merged->Tin().UpdateLoopGrid();
    PopVertex3DCompare();
    return merged;
}

// The merge clips the ground in place in a batch of height queries; a
// loader that hands over another (equal) ground for the merge gets that one
// clipped, and a ground in a batch of the host's is clipped through a copy.
// Each gives the reference recipe's merged mesh and grid bit for bit, and
// leaves the ground numbered as a copy does.
TEST_F(EarthAreaFixture, MergeIsBitIdenticalToTheReferenceRecipe) {
    TDwaDelaunayList hilly, other;
    GridGround(hilly.GetItems(hilly.Emplace()), [](double x, double y) {
        return 0.5 * std::sin(0.11 * x) + 0.3 * std::cos(0.07 * y) + 0.01 * x;
    });
    other.GetItems(other.Emplace()).Assign(hilly.GetItems(0));
    const struct { double X, Y, Z, G; } areas[] = {{0, -22, 2, 1.5}, {40, -5, -1.5, 1.0}, {80, 2, 0.75, 2.0}};
    enum TWay { inPlace, otherGround, hostBatch };
    for (TWay way : {inPlace, otherGround, hostBatch}) {
        SCOPED_TRACE(way);
        TOrv3DMergeGrdMesh M;
        M.SetGrdFileName(FGrdName);
        M.SetIsUsedCached(false);
        for (const auto& c : areas) {
            TOrv3DMGAreaData& a = M.Items(M.AddData());
            a.SetAreaInputType(aitDirect);
            a.Poly().Points() = {
                {c.X, c.Y, c.Z}, {c.X + 20, c.Y, c.Z}, {c.X + 20, c.Y + 15, c.Z}, {c.X + 3, c.Y + 18, c.Z}};
            a.SetUniqNrKdn(7, c.G, c.G, 0);
        }
        TDwaDelaunay& merging = (way == otherGround ? other : hilly).GetItems(0);
        for (TVertexItem* v : merging.VertexList().Items())
            v->Attr = -7;
        if (way == hostBatch)
            hilly.GetItems(0).Tin().BeginCalcHeight();
        int loads = 0;
        ASSERT_NE(M.MakeMergeGrdMesh([&](std::int32_t, const std::string&, TDwaDelaunayList*& L) {
            L = way != otherGround || loads++ == 0 ? &hilly : &other;
            return true;
        }),
                  0u);
        if (way == hostBatch) {
            EXPECT_EQ(hilly.GetItems(0).Tin().BeginCalcHeightCount(), 1);
            hilly.GetItems(0).Tin().EndCalcHeight();
        }
        const auto& vs = merging.VertexList().Items();
        for (std::size_t i = 0; i < vs.size(); ++i)
            ASSERT_EQ(vs[i]->Attr, static_cast<int>(i));
        EXPECT_EQ(merging.Tin().BeginCalcHeightCount(), 0);
        EXPECT_EQ(merging.Tin().Grid().Count(), 0) << "the batch is closed";
        const std::unique_ptr<TDwaDelaunay> ref = ReferenceMerge(M, merging);
        ASSERT_GT(ref->Tin().FaceCount(), merging.Tin().FaceCount() / 2);
        TDwaDelaunay& m = M.MergeGrdMesh().GetItems(0);
        EXPECT_EQ(MeshImage(m), MeshImage(*ref));
        EXPECT_EQ(GridImage(m), GridImage(*ref));
    }
}

TEST(EarthArea, DerivedValuesAndNames) {
    TOrv3DMergeGrdMesh M;
    EXPECT_DOUBLE_EQ(M.TinMgnLen(), 0.5);
    M.SetTinDivLen(3.0);
    EXPECT_DOUBLE_EQ(M.TinMgnLen(), 0.3);
    TOrv3DMGAreaData lone;
    EXPECT_DOUBLE_EQ(lone.TinDivLen(), 5.0);
    EXPECT_DOUBLE_EQ(lone.TinMgnLen(), 0.5);
    EXPECT_DOUBLE_EQ(lone.TinIdwFact(), 2.0);
    EXPECT_EQ(lone.TinRoundKeta(), 0);
    lone.SetAreaInputIndex(1);
    lone.SetName("北側");
    EXPECT_EQ(lone.ListName(), "座 北側");
    lone.SetAreaInputIndex(5);
    EXPECT_EQ(lone.AreaInputType(), aitDirect);
    lone.SetAreaInputIndex(0);
    EXPECT_EQ(lone.ListName(), "CP 北側");
}

// The record saves and loads to the same bytes, generated data included;
// a newer version gives no areas; cut records leave the object unchanged.
TEST_F(EarthAreaFixture, RecordRoundTripsAndRefusesDamage) {
    test::TProjectScope project;
    test::KnowFile(FGrdName, "ground");
    TOrv3DMergeGrdMesh M;
    M.SetIsUsedCached(false);
    SquareArea(M);
    TOrv3DMGAreaData& b = M.Items(M.AddPoly());
    b.Poly().Points() = {{40, 0, -1}, {50, 0, -1}, {45, 8, -1}};
    ASSERT_NE(M.MakeMergeGrdMesh(Loader()), 0u);
    M.CalcVolume(FGround);
    const auto bytes = Image(M);
    TOrv3DMergeGrdMesh N;
    TMemoryStream in(bytes);
    N.LoadFromStream(in);
    ASSERT_EQ(N.Count(), 2);
    EXPECT_EQ(Image(N), bytes);
    EXPECT_DOUBLE_EQ(N.Items(0).Volume(0), M.Items(0).Volume(0));
    EXPECT_GT(N.Items(1).Volume(1), 0);

    auto newer = bytes;
    newer[0] = 71;
    TMemoryStream nm(newer);
    N.LoadFromStream(nm);
    EXPECT_EQ(N.Count(), 0);

    TOrv3DMergeGrdMesh K;
    K.Assign(M);
    const auto held = Image(K);
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 64) {
        TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_THROW(K.LoadFromStream(s), EKelError) << cut;
        ASSERT_EQ(Image(K), held) << cut;
    }
}

} // namespace
} // namespace kel
