#include "viewer/slopegen/OrvODNNorimen20.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "viewer/slopegen/tests/NorimenFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <thread>
#include <unistd.h>

namespace kel {
namespace {

using test::BuildRoute;
using test::Image;
using test::LoadImage;

class NorimenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = std::filesystem::temp_directory_path() /
               ("n3dara_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }
    std::string Ara() const { return (FDir / "ROUTE1.ARA").string(); }
    std::string Result() const { return (FDir / "ROUTE1.N3DARA").string(); }
    std::vector<std::uint8_t> FileBytes(const std::string& Name) const {
        std::ifstream in(Name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& Name, const std::vector<std::uint8_t>& B) const {
        std::ofstream o(Name, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
    }
    // The list as InitData leaves it, with the defaults of a new list.
    static void ExpectDefaults(TOrvODNnorimenList& L) {
        ASSERT_EQ(L.Count(), 2);
        EXPECT_EQ(L.Items(0).LR(), 0);
        EXPECT_EQ(L.Items(1).LR(), 1);
        EXPECT_EQ(L.ConfigRef().Count(), 0);
        EXPECT_TRUE(L.IsNoneData());
        EXPECT_EQ(L.FFileHead, 0);
        EXPECT_FALSE(L.FIsReCalc);
        for (int lr = 0; lr < 2; ++lr) {
            EXPECT_EQ(L.Items(lr).GetEarthList(0).Count(), 0);
            EXPECT_EQ(L.Items(lr).GetEarthList(1).Count(), 0);
            EXPECT_EQ(L.Items(lr).RefPoint().Count(), 0);
            EXPECT_EQ(L.Items(lr).ConfigPtnNorimen().Count(), 0);
            EXPECT_EQ(L.Items(lr).ConfigMstNorimen().Count(), 7);
        }
        EXPECT_DOUBLE_EQ(L.ConfigInfo().FLPit, 20);
    }
    test::TProjectScope FProject;
    std::filesystem::path FDir;
};

TEST_F(NorimenFileTest, RoundTripIsByteIdentical) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    const std::vector<std::uint8_t> first = Image(a);
    TOrvODNnorimenList b;
    LoadImage(b, first);
    EXPECT_EQ(Image(b), first);
    // What was built is what came back.
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.FID, a.FID);
    EXPECT_TRUE(b.FIsReCalc);
    EXPECT_EQ(b.ConfigRef().Count(), 2);
    EXPECT_EQ(b.ConfigRef().Items(0).Comment(), "ground1");
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& s = b.Items(lr);
        EXPECT_EQ(s.LR(), lr);
        EXPECT_EQ(s.FHashCode, 1234 + lr);
        EXPECT_EQ(s.HogoRound().Count(), 2);
        EXPECT_EQ(s.NoneNorimen().Count(), 1);
        EXPECT_EQ(s.ConfigNoneNorimen().Count(), 1);
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& l = s.GetEarthList(mk);
            ASSERT_EQ(l.Count(), 3);
            EXPECT_EQ(l.FMk, mk);
            EXPECT_EQ(l.FLr, lr);
            // Four points, one separated back line, one made line.
            const TaoStdEarthArea& hogo = l.Items(0).EarthFace();
            ASSERT_EQ(hogo.Count(), 5);
            EXPECT_TRUE(hogo.Items(4).IsDmyPnt());
            EXPECT_DOUBLE_EQ(hogo.Items(4).Sta(), 5.0);
            EXPECT_EQ(hogo.Items(4).Pnt()->Owner(), l.Items(0).PointsList().Items(0));
            EXPECT_EQ(hogo.Items(0).AttachLine().size(), 2u);
            EXPECT_EQ(hogo.Items(0).AttachFace().Count(), 1);
            const TaoStdEarthArea& nori = l.Items(1).EarthFace();
            ASSERT_EQ(nori.Count(), 5);
            EXPECT_TRUE(nori.Items(3).FIsSeparate);
            EXPECT_EQ(nori.Items(0).Face().Count(), 2);
            EXPECT_TRUE(nori.Items(0).Face().Items(1).IsExData());
            // Links resolve to the neighbouring lines.
            EXPECT_EQ(nori.Items(1).Face().FPrev, &nori.Items(0));
            EXPECT_EQ(nori.Items(1).Face().FNext, &nori.Items(2));
            // Neighbouring lines share their vertices through the dictionary.
            EXPECT_EQ(nori.Items(0).Face().Items(0).AddrOrigin()[0].GetVertexRec(2), nori.Items(1).Last());
            EXPECT_TRUE(l.Items(0).EarthInfoList().Items(1).IsSeparate());
        }
    }
}

TEST_F(NorimenFileTest, CopiesHaveValueSemantics) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    TOrvODNnorimenList b;
    b.Assign(a);
    EXPECT_EQ(Image(b), Image(a));
    a.Items(0).GetEarthList(0).Clear();
    EXPECT_EQ(b.Items(0).GetEarthList(0).Count(), 3);
    TOrvODNnorimenData side;
    side.Assign(b.Items(1));
    EXPECT_EQ(side.GetEarthList(1).Count(), 3);
    EXPECT_EQ(side.LR(), 1);
}

TEST_F(NorimenFileTest, SaveAndLoadByRouteName) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    a.FFileHead = 7;
    ASSERT_TRUE(a.SaveToFile(Ara()));
    EXPECT_EQ(a.FFileHead, 110);
    ASSERT_TRUE(std::filesystem::exists(Result()));
    // Only the result file is left in the folder: the temporary was renamed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), std::filesystem::directory_iterator()),
              1);
    const std::vector<std::uint8_t> bytes = FileBytes(Result());
    EXPECT_EQ(bytes, Image(a));
    TOrvODNnorimenList b;
    ASSERT_TRUE(b.LoadFromFile(Ara())) << b.LastError();
    EXPECT_TRUE(b.LastError().empty());
    ASSERT_TRUE(b.SaveToFile(Ara()));
    EXPECT_EQ(FileBytes(Result()), bytes);
}

TEST_F(NorimenFileTest, ExtensionsAndWindowsPathsAreMapped) {
    EXPECT_EQ(TOrvODNnorimenList::ResultFileName("/d/R.ARA"), "/d/R.N3DARA");
    EXPECT_EQ(TOrvODNnorimenList::ResultFileName("\\d\\R.ara"), "/d/R.N3DARA");
    TOrvODNnorimenList a;
    BuildRoute(a);
    Write((FDir / "ROUTE1.n3dara").string(), Image(a));
    TOrvODNnorimenList b;
    EXPECT_TRUE(b.LoadFromFile(Ara())) << b.LastError();
    EXPECT_EQ(Image(b), Image(a));
}

TEST_F(NorimenFileTest, MissingFileGivesTwoDefaultSides) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    EXPECT_FALSE(a.LoadFromFile(Ara()));
    EXPECT_FALSE(a.LastError().empty());
    ExpectDefaults(a);
}

TEST_F(NorimenFileTest, RecalculationByteAndHead) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    std::vector<std::uint8_t> b = Image(a);
    ASSERT_EQ(b.back(), 1);
    // A different head is kept as read and replaced by 110 on saving.
    b[0] = 99;
    TOrvODNnorimenList c;
    LoadImage(c, b);
    EXPECT_EQ(c.FFileHead, 99);
    EXPECT_TRUE(c.FIsReCalc);
    b.pop_back();
    LoadImage(c, b);
    EXPECT_FALSE(c.FIsReCalc);
    EXPECT_EQ(Image(c)[0], 110);
}

TEST_F(NorimenFileTest, FailedLoadKeepsNothingReadBeforeTheFailure) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    std::vector<std::uint8_t> b = Image(a);
    b[0] = 55; // a head that would otherwise be kept
    b.resize(b.size() - 40);
    Write(Result(), b);
    TOrvODNnorimenList c;
    const TGUID own = c.FID;
    EXPECT_FALSE(c.LoadFromFile(Ara()));
    ExpectDefaults(c);
    EXPECT_EQ(c.FID, own);
    // The file itself is left as it was.
    EXPECT_EQ(FileBytes(Result()), b);
}

// Every shorter stream fails; the list then holds the defaults.
TEST_F(NorimenFileTest, TruncationAtEveryByteFails) {
    TOrvODNnorimenList a;
    BuildRoute(a, false);
    a.FIsReCalc = false;
    std::vector<std::uint8_t> full = Image(a);
    full.pop_back(); // the optional byte: the rest is required
    int loaded = 0;
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        TMemoryStream in(cut);
        TOrvODNnorimenList c;
        c.FFileHead = 3;
        if (c.TryLoadFromStream(in)) {
            // Only a cut at the end of the last side's optional items loads;
            // it then saves again to what it read.
            ++loaded;
            TOrvODNnorimenList d;
            LoadImage(d, Image(c));
            EXPECT_EQ(Image(d), Image(c)) << n;
            continue;
        }
        EXPECT_FALSE(c.LastError().empty());
        ASSERT_NO_FATAL_FAILURE(ExpectDefaults(c)) << n;
    }
    EXPECT_EQ(loaded, 0);
    EXPECT_GT(full.size(), 4000u);
}

// Bytes in memory are read in place, others through the stream: both give
// the same list, the same error and the same end position, whole, cut at
// every byte and mutated.
TEST_F(NorimenFileTest, BytesReadInPlaceReadAsThroughAStream) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    const std::vector<std::uint8_t> full = Image(a);
    const auto same = [](const std::vector<std::uint8_t>& B, const std::string& AWhat) {
        TMemoryStream mem(B); // read in place
        TOrvODNnorimenList viaMemory;
        const bool okMemory = viaMemory.TryLoadFromStream(mem);
        TMemoryStream base(B); // read through a window, which is no memory stream
        TStreamWrapper window;
        window.BeginRead(base, static_cast<std::int64_t>(B.size()));
        TOrvODNnorimenList viaStream;
        const bool okStream = viaStream.TryLoadFromStream(window);
        ASSERT_EQ(okMemory, okStream) << AWhat;
        EXPECT_EQ(viaMemory.LastError(), viaStream.LastError()) << AWhat;
        EXPECT_EQ(mem.Position(), window.Position()) << AWhat;
        if (okMemory)
            EXPECT_EQ(Image(viaMemory), Image(viaStream)) << AWhat;
        else
            EXPECT_FALSE(viaMemory.LastError().empty()) << AWhat;
    };
    ASSERT_NO_FATAL_FAILURE(same(full, "whole"));
    // A file is read whole and then in place: as its bytes in memory.
    for (std::size_t n = 0; n <= full.size(); n += 1 + full.size() / 40) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        Write(Result(), cut);
        TOrvODNnorimenList viaFile;
        TMemoryStream mem(cut);
        TOrvODNnorimenList viaMemory;
        ASSERT_EQ(viaFile.LoadFromFile(Ara()), viaMemory.TryLoadFromStream(mem)) << n;
        if (viaMemory.LastError().empty())
            EXPECT_EQ(Image(viaFile), Image(viaMemory)) << n;
        else
            EXPECT_EQ(viaFile.LastError(), Result() + ": " + viaMemory.LastError()) << n;
    }
    Write(Result(), full);
    TOrvODNnorimenList viaFile;
    ASSERT_TRUE(viaFile.LoadFromFile(Ara()));
    EXPECT_EQ(Image(viaFile), full);
    {
        TMemoryStream mem(full);
        TOrvODNnorimenList b;
        ASSERT_TRUE(b.TryLoadFromStream(mem));
        EXPECT_EQ(Image(b), full);
        EXPECT_EQ(mem.Position(), static_cast<std::int64_t>(full.size()));
    }
    for (std::size_t n = 0; n < full.size(); n += 1 + n / 64)
        ASSERT_NO_FATAL_FAILURE(
            same(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)),
                 "cut at " + std::to_string(n)));
    std::mt19937 rng(41);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> m = full;
        for (int e = 0; e < 3; ++e) {
            const std::size_t at = rng() % m.size();
            if (rng() % 2 == 0) {
                m[at] = static_cast<std::uint8_t>(rng());
            } else if (at + 4 <= m.size()) {
                const std::int32_t v = static_cast<std::int32_t>(rng() % 3 == 0 ? -1 : rng() % 100000);
                std::memcpy(&m[at], &v, 4);
            }
        }
        ASSERT_NO_FATAL_FAILURE(same(m, "round " + std::to_string(round)));
    }
}

TEST_F(NorimenFileTest, SeededMutationsNeverCrash) {
    TOrvODNnorimenList a;
    BuildRoute(a, false);
    const std::vector<std::uint8_t> full = Image(a);
    std::mt19937 rng(68);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> m = full;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !m.empty(); ++e) {
            const std::size_t at = rng() % m.size();
            switch (rng() % 4) {
            case 0:
                m[at] = static_cast<std::uint8_t>(rng());
                break;
            case 1: // a count, number or link made large or negative
                if (at + 4 <= m.size()) {
                    const std::int32_t v = static_cast<std::int32_t>(rng() % 3 == 0 ? -1 : rng() % 100000);
                    std::memcpy(&m[at], &v, 4);
                }
                break;
            case 2:
                m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            default:
                m.resize(at);
                break;
            }
        }
        TMemoryStream in(m);
        TOrvODNnorimenList c;
        if (!c.TryLoadFromStream(in)) {
            ++refused;
            ASSERT_NO_FATAL_FAILURE(ExpectDefaults(c)) << round;
            continue;
        }
        // What loads saves to bytes that load and save to themselves.
        const std::vector<std::uint8_t> again = Image(c);
        TOrvODNnorimenList d;
        LoadImage(d, again);
        ASSERT_EQ(Image(d), again) << round;
    }
    EXPECT_GT(refused, 500);
}

TEST_F(NorimenFileTest, UnknownReferencesAreDropped) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    a.ConfigRef().AddFile("/data/elsewhere.lux", 16384, true);
    ASSERT_EQ(a.ConfigRef().Count(), 3);
    TOrvODNnorimenList b;
    LoadImage(b, Image(a));
    EXPECT_EQ(b.ConfigRef().Count(), 2);
    EXPECT_EQ(b.ConfigRef().IndexOfName("/data/elsewhere.lux"), -1);
}

TEST_F(NorimenFileTest, SideItemsTenToFourteenAreOptional) {
    TOrvODNnorimenData s;
    s.InitData();
    s.FHashCode = 77;
    s.FIsCalcBezier = true;
    s.ConfigNoneNorimen().Add(1, 2);
    TMemoryStream m;
    s.SaveToStream(m);
    std::vector<std::uint8_t> b = m.Bytes();
    // Items 10 to 14: Int32, byte, block, Int32, block.
    TMemoryStream cfgNone;
    s.ConfigNoneNorimen().SaveToStream(cfgNone);
    TMemoryStream genNone;
    s.NoneNorimen().SaveToStream(genNone);
    const std::size_t tail = 4 + 1 + (4 + genNone.Bytes().size()) + 4 + (4 + cfgNone.Bytes().size());
    // Ending after item 9: hash 0, no configured ranges without slope.
    std::vector<std::uint8_t> cut(b.begin(), b.end() - static_cast<std::ptrdiff_t>(tail));
    TOrvODNnorimenData r;
    r.AddNoneNorimen(5, 6);
    r.FIsCalcBezier = false;
    TMemoryStream in(cut);
    r.LoadFromStream(in);
    EXPECT_EQ(r.FHashCode, 0);
    EXPECT_EQ(r.ConfigNoneNorimen().Count(), 0);
    // Items the stream lacks keep what the object held.
    EXPECT_FALSE(r.FIsCalcBezier);
    EXPECT_EQ(r.NoneNorimen().Count(), 1);
    // The whole stream gives every item back.
    TMemoryStream all(b);
    r.LoadFromStream(all);
    EXPECT_EQ(r.FHashCode, 77);
    EXPECT_TRUE(r.FIsCalcBezier);
    EXPECT_EQ(r.ConfigNoneNorimen().Count(), 1);
}

TEST_F(NorimenFileTest, BoundedEnumerationsAndSides) {
    TOrvODNnorimenData s;
    s.InitData();
    TMemoryStream m;
    s.SaveToStream(m);
    std::vector<std::uint8_t> b = m.Bytes();
    // The data kind is the Int32 before the last block.
    TMemoryStream cfgNone;
    s.ConfigNoneNorimen().SaveToStream(cfgNone);
    const std::size_t kindAt = b.size() - (4 + cfgNone.Bytes().size()) - 4;
    for (const std::int32_t kind : {0, 1, 2, 3, -1}) {
        std::memcpy(&b[kindAt], &kind, 4);
        TOrvODNnorimenData r;
        TMemoryStream in(b);
        if (kind >= 0 && kind <= 2) {
            r.LoadFromStream(in);
            EXPECT_EQ(r.FDataType, kind);
        } else {
            EXPECT_THROW(r.LoadFromStream(in), EReadError) << kind;
        }
    }
}

TEST_F(NorimenFileTest, AssignConfigTellsWhetherAnythingChanged) {
    TOrvODNnorimenList a, b;
    BuildRoute(a);
    BuildRoute(b);
    for (int i = 0; i < 2; ++i)
        b.Items(i).FHashCode = 9;
    EXPECT_FALSE(b.AssignConfig(a));
    EXPECT_EQ(b.Items(0).FHashCode, 9);
    a.ConfigInfo().FLPit = 15;
    EXPECT_TRUE(b.AssignConfig(a));
    EXPECT_EQ(b.Items(0).FHashCode, 0);
    EXPECT_EQ(b.Items(1).FHashCode, 0);
    EXPECT_DOUBLE_EQ(b.ConfigInfo().FLPit, 15);
    // A side's configuration alone.
    b.Items(1).FHashCode = 9;
    a.Items(1).ConfigPtnNorimen().Add(40, 50);
    EXPECT_TRUE(b.AssignConfig(a));
    EXPECT_EQ(b.Items(1).FHashCode, 0);
    EXPECT_EQ(b.Items(1).ConfigPtnNorimen().Count(), 2);
}

TEST_F(NorimenFileTest, ReverseStaMirrorsAndKeepsTheLeftSideFirst) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    TOrvODNnorimenData* left = &a.Items(0);
    a.ReverseSta(0, 1000);
    EXPECT_EQ(&a.Items(1), left);
    EXPECT_EQ(a.Items(0).LR(), 0);
    EXPECT_EQ(a.Items(1).LR(), 1);
    EXPECT_EQ(a.Items(1).GetEarthList(0).FLr, 1);
    EXPECT_DOUBLE_EQ(a.ConfigInfo().FSta1, 700);
    EXPECT_DOUBLE_EQ(a.ConfigInfo().FSta2, 900);
    EXPECT_DOUBLE_EQ(a.Items(0).ConfigPtnNorimen().GetItems(0)->Sta1(), 980);
    EXPECT_DOUBLE_EQ(a.Items(0).ConfigPtnNorimen().GetItems(0)->Sta2(), 990);
    a.ShiftSta(0, 5);
    EXPECT_DOUBLE_EQ(a.ConfigInfo().FSta1, 705);
    EXPECT_DOUBLE_EQ(a.Items(0).ConfigPtnNorimen().GetItems(0)->Sta1(), 985);
}

TEST_F(NorimenFileTest, ReverseStaTwiceRestoresASide) {
    TOrvODNnorimenData s;
    s.InitData();
    s.ConfigPtnNorimen().Add(100, 300);
    s.ReverseSta(0, 1000);
    s.ReverseSta(0, 1000);
    EXPECT_DOUBLE_EQ(s.ConfigPtnNorimen().GetItems(0)->Sta1(), 100);
    EXPECT_DOUBLE_EQ(s.ConfigPtnNorimen().GetItems(0)->Sta2(), 300);
    EXPECT_EQ(s.LR(), 0);
}

TEST_F(NorimenFileTest, GroundMeshesOfVisibleReferencesOnly) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    std::vector<std::string> asked;
    std::vector<TDwaDelaunay*> grd;
    a.LoadGrdMesh(
        [&](std::int32_t t, const std::string& n, TDwaDelaunayList*& l) {
            asked.push_back(n);
            EXPECT_EQ(t, 16384);
            l = nullptr;
            return false;
        },
        grd);
    EXPECT_EQ(asked, std::vector<std::string>{"/data/ground1.lux"});
    EXPECT_TRUE(grd.empty());
    TDwaDelaunayList* l = nullptr;
    EXPECT_FALSE(a.LoadFromGrdFile(1, "/data/ground1.lux", l));
    EXPECT_FALSE(a.LoadFromGrdFile(16384, (FDir / "none.lux").string(), l));
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(a.CacheGrdCount(), 0);
}

TEST_F(NorimenFileTest, FaceLoopsHangingOnAGenerationPoint) {
    TOrvODNnorimenList a;
    BuildRoute(a);
    TOrvODNnorimenData& s = a.Items(0);
    const TAOExPoint& p = *s.RefPoint().Items(0)->Items(0);
    TaoVertexListList loops(false);
    bool split = true;
    TPointX at(-1, -1, -1);
    ASSERT_TRUE(s.GetPntTinAddr(p, 0, loops, split, at));
    EXPECT_FALSE(split);
    EXPECT_EQ(at, TPointX(0, 5, 10));
    // The first strip of the shoulder, of the slope tier and of the berm:
    // one enabled clip loop each.
    EXPECT_EQ(loops.Count(), 3);
    TaoStdEarthList& fill = s.GetEarthList(0);
    EXPECT_EQ(&loops[0], &fill.Items(0).EarthFace().Items(0).Face().Items(0).AddrClipData()[0]);
    EXPECT_EQ(&loops[2], &fill.Items(2).EarthFace().Items(0).Face().Items(0).AddrClipData()[0]);
    TAOExPoint far;
    far.SetData(TPointX(999, 999, 999), 0, 0);
    TaoVertexListList none(false);
    at = TPointX(1, 2, 3);
    EXPECT_FALSE(s.GetPntTinAddr(far, -1, none, split, at));
    EXPECT_EQ(at, TPointX(1, 2, 3));
}

TEST_F(NorimenFileTest, StationsThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::function<void(TOrvODNnorimenList&)> damage[] = {
        [&](TOrvODNnorimenList& L) { L.Items(1).RefPoint().Items(0)->Items(2)->dSta = nan; },
        [&](TOrvODNnorimenList& L) {
            L.Items(0).GetEarthList(1).Items(2).PointsList().Items(0)->Items(0)->dSta = inf;
        },
        [&](TOrvODNnorimenList& L) {
            L.Items(0).GetEarthList(0).Items(0).EarthFace().Items(4).Pnt()->dSta = nan;
        },
        [&](TOrvODNnorimenList& L) {
            L.Items(0).GetEarthList(0).Items(1).EarthInfoList().Items(0).FSta = nan;
        },
        [&](TOrvODNnorimenList& L) { L.Items(1).HogoRound().Items(0).FSta2 = -inf; },
        [&](TOrvODNnorimenList& L) { L.Items(0).ConfigPtnNorimen().GetItems(0)->SetSta1(nan); },
        [&](TOrvODNnorimenList& L) { L.ConfigInfo().FSta2 = inf; },
    };
    int i = 0;
    for (const auto& d : damage) {
        TOrvODNnorimenList a;
        BuildRoute(a);
        d(a);
        TMemoryStream m(Image(a));
        TOrvODNnorimenList b;
        EXPECT_FALSE(b.TryLoadFromStream(m)) << i;
        EXPECT_NE(b.LastError().find("finite"), std::string::npos) << i << b.LastError();
        ++i;
    }
}

// A route whose generation points carry awkward values: negatives, zeros,
// large and tiny magnitudes, many decimals.
void BuildAwkwardRoute(TOrvODNnorimenList& L) {
    L.InitData();
    L.FID = TGUID{0x89abcdefu, 0x0123, 0xfedc, {1, 2, 3, 4, 5, 6, 7, 8}}; // a fresh list's is random
    const double xs[] = {-0.0, 1e-300, 0.1234567890123456, 1e9 + 0.5, -123456.789012345678};
    const double zs[] = {0.0, -1e-7, 9876.54321098765, -0.3333333333333333, 4.9e-324};
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& s = L.Items(lr);
        TAOExPoints* e = s.RefPoint().NewPoints();
        double sta = 0;
        for (int i = 0; i < 5; ++i) {
            test::AddPoint(*e, xs[i], lr == 0 ? -7.000000001 : 1e-12, zs[i], sta);
            sta += 0.1 + 1.0 / 3.0 + i * 1e5;
        }
        e->SetData(0, sta);
        for (int mk = 0; mk < 2; ++mk)
            test::BuildLayers(s.GetEarthList(mk), s.RefPoint(), mk == 0 ? 0.7071067811865476 : -1e-9);
    }
}

// The file of that route as an earlier writer made it: saving writes these
// bytes, and loading them saves them again.
TEST_F(NorimenFileTest, AwkwardValuesSaveTheStoredBytes) {
    const std::string stored = std::string(KEL_TEST_DATA_DIR) + "/awkward_values.n3dara";
    TOrvODNnorimenList a;
    BuildAwkwardRoute(a);
    const std::vector<std::uint8_t> image = Image(a);
    if (std::getenv("KEL_WRITE_FIXTURES")) {
        Write(stored, image);
        GTEST_SKIP() << "wrote " << stored;
    }
    const std::vector<std::uint8_t> want = FileBytes(stored);
    ASSERT_FALSE(want.empty()) << stored;
    EXPECT_EQ(image, want);
    TOrvODNnorimenList b;
    LoadImage(b, want);
    EXPECT_EQ(Image(b), want);
    ASSERT_EQ(b.Items(0).GetEarthList(0).Count(), 3);
    EXPECT_EQ(b.Items(0).GetEarthList(0).Vertex().Count(), a.Items(0).GetEarthList(0).Vertex().Count());
}

// A long road's file as an earlier writer made it (its loops of three to
// nine corners): saving writes these bytes, and loading them saves them
// again.
TEST_F(NorimenFileTest, ALongRoadSavesTheStoredBytes) {
    const std::string stored = std::string(KEL_TEST_DATA_DIR) + "/long_road.n3dara";
    TOrvODNnorimenList a;
    test::BuildLongRoute(a, 16);
    const std::vector<std::uint8_t> image = Image(a);
    if (std::getenv("KEL_WRITE_FIXTURES")) {
        Write(stored, image);
        GTEST_SKIP() << "wrote " << stored;
    }
    const std::vector<std::uint8_t> want = FileBytes(stored);
    ASSERT_FALSE(want.empty()) << stored;
    EXPECT_EQ(image, want);
    TOrvODNnorimenList b;
    LoadImage(b, want);
    EXPECT_EQ(Image(b), want);
    // The loops came back with their corners.
    TaoStdEarthArea& area = b.Items(1).GetEarthList(0).Items(2).EarthFace();
    ASSERT_EQ(area.Count(), 16);
    const TaoVertexListList& clip = area.Items(10).Face().Items(0).AddrClipData();
    ASSERT_EQ(clip.Count(), 1);
    EXPECT_EQ(clip[0].Count(), 4 + 1 + 10 % 6);
    EXPECT_EQ(area.Items(11).Face().Items(0).AddrClipData()[0].Count(), 4);
    EXPECT_EQ(area.Items(10).Face().Items(0).AddrOrigin().Count(), 2);
}

// A face list's links may name any line of its area: the next one, one
// further ahead, one behind, its own line or none. Each comes back to the
// line of that number; a link to a line the area does not have is refused,
// the first one in the lines' order named.
TEST_F(NorimenFileTest, FaceListLinksOfEveryReachAreReadBack) {
    TOrvODNnorimenList a;
    test::BuildLongRoute(a, 8);
    TaoStdEarthArea& area = a.Items(1).GetEarthList(0).Items(1).EarthFace();
    ASSERT_EQ(area.Count(), 8);
    struct Case {
        int line;
        bool attach, next;
        int to; // -1 none
    } cases[] = {{0, false, true, 5},  {1, true, true, 7}, {3, true, false, 3}, {6, false, false, 1},
                 {7, false, true, -1}, {4, true, true, 2}, {2, false, true, 6}};
    for (const Case& c : cases) {
        TaoStdFaceList& f = c.attach ? area.Items(c.line).MutableAttachFace() : area.Items(c.line).Face();
        (c.next ? f.FNext : f.FPrev) = c.to < 0 ? nullptr : &area.Items(c.to);
    }
    // Every line's four links as line numbers (-1 none).
    const auto numbers = [](const TaoStdEarthArea& A) {
        std::vector<int> out;
        const auto at = [&](const TaoStdEarthLine* L) {
            for (int i = 0; i < A.Count(); ++i)
                if (&A.Items(i) == L)
                    return i;
            return L ? -2 : -1;
        };
        for (int i = 0; i < A.Count(); ++i)
            for (const TaoStdFaceList* f :
                 {static_cast<const TaoStdFaceList*>(&A.Items(i).Face()), &A.Items(i).AttachFace()})
                out.insert(out.end(), {at(f->FPrev), at(f->FNext)});
        return out;
    };
    const std::vector<int> want = numbers(area);
    const std::vector<std::uint8_t> image = Image(a);
    TOrvODNnorimenList b;
    LoadImage(b, image);
    EXPECT_EQ(numbers(b.Items(1).GetEarthList(0).Items(1).EarthFace()), want);
    EXPECT_EQ(Image(b), image);
    // Links to lines 20 and 30 of an area of eight lines.
    TaoStdEarthLine far20(&area), far30(&area);
    far20.FIOattr = 20;
    far30.FIOattr = 30;
    area.Items(6).MutableAttachFace().FNext = &far30;
    area.Items(4).Face().FNext = &far20;
    area.Items(5).Face().FPrev = &far30;
    TMemoryStream bad;
    a.SaveToStream(bad);
    TOrvODNnorimenList c;
    TMemoryStream in(bad.Bytes());
    EXPECT_FALSE(c.TryLoadFromStream(in));
    EXPECT_NE(c.LastError().find("face link to line 20 outside the area"), std::string::npos)
        << c.LastError();
    area.Items(6).MutableAttachFace().FNext = area.Items(4).Face().FNext = area.Items(5).Face().FPrev =
        nullptr;
}

// Faces and loops read into an area's arena take edits as those built in
// memory do: loops replaced and cut off, lists refilled, faces added to a
// read list and read lists emptied; the file saved afterwards reads back
// with the edits (the leak and address checkers watch the rest).
TEST_F(NorimenFileTest, FacesReadFromAFileTakeEdits) {
    const std::vector<std::uint8_t> stored = FileBytes(std::string(KEL_TEST_DATA_DIR) + "/long_road.n3dara");
    ASSERT_FALSE(stored.empty());
    TOrvODNnorimenList b;
    LoadImage(b, stored);
    TaoStdEarthArea& area = b.Items(0).GetEarthList(1).Items(3).EarthFace();
    ASSERT_GE(area.Count(), 4);
    TaoStdEarthLine& l0 = area.Items(0);
    TaoStdEarthLine& l1 = area.Items(1);
    TaoStdEarthLineFace& f0 = l0.Face().Items(0);
    f0.AddrOrigin().Replace(0, new TaoVertexList(false));
    f0.AddrOrigin()[0].AddItem(l0.First());
    f0.AddrOrigin()[0].AddItem(l1.Last());
    f0.AddrOrigin()[0].AddItem(l1.First());
    f0.AddrOrigin().Truncate(1);
    f0.AddrClipData().Clear();
    f0.AddrClipData().AddTin(l0.First(), l0.Last(), l1.Last());
    TaoStdEarthLineFace& more = area.Items(1).Face().Add();
    more.AddTin(l1.First(), l1.Last(), area.Items(2).Last());
    area.Items(2).Face().Clear();
    area.Items(2).Face().Add().AddTin(area.Items(2).First(), area.Items(2).Last(), area.Items(3).Last());
    // Extra clip and removal loops given to a read face (lists it holds
    // only once asked for).
    ASSERT_GE(area.Count(), 5);
    TaoStdEarthLineFace& f3 = area.Items(3).Face().Items(0);
    ASSERT_EQ(f3.AddrExClipData().Count(), 0);
    f3.AddExClipPoly_Copy(f3.AddrOrigin()[0]);
    f3.AddrRemoveData().AddTin(area.Items(3).First(), area.Items(3).Last(), area.Items(4).Last());
    const std::vector<std::uint8_t> edited = Image(b);
    TOrvODNnorimenList c;
    LoadImage(c, edited);
    EXPECT_EQ(Image(c), edited);
    TaoStdEarthArea& back = c.Items(0).GetEarthList(1).Items(3).EarthFace();
    EXPECT_EQ(back.Items(0).Face().Items(0).AddrOrigin().Count(), 1);
    EXPECT_EQ(back.Items(0).Face().Items(0).AddrClipData().Count(), 1);
    EXPECT_EQ(back.Items(1).Face().Count(), 2);
    EXPECT_EQ(back.Items(2).Face().Count(), 1);
    EXPECT_EQ(back.Items(2).Face().Items(0).AddrClipData().Count(), 0);
    const TaoStdEarthLineFace& b3 = back.Items(3).Face().Items(0);
    EXPECT_TRUE(b3.IsExData());
    ASSERT_EQ(b3.AddrExClipData().Count(), 1);
    EXPECT_EQ(b3.AddrExClipData()[0].Count(), b3.AddrOrigin()[0].Count());
    EXPECT_EQ(b3.AddrRemoveData().Count(), 1);
    EXPECT_EQ(back.Items(4).Face().Items(0).AddrExClipData().Count(), 0);
    EXPECT_EQ(back.Items(4).Face().Items(0).AddrRemoveData().Count(), 0);
}

// The loops of a file's faces are kept as read and made when first asked
// for, on whichever thread asks: threads asking for the same faces at once
// all see the faces one thread alone sees (strips of two faces and of none,
// removal and extra clip loops among them), and the file saved before and
// after the asking is the file read.
TEST_F(NorimenFileTest, FaceLoopsKeptAsReadAreMadeOnceOnAnyThread) {
    const std::vector<std::uint8_t> stored = FileBytes(std::string(KEL_TEST_DATA_DIR) + "/long_road.n3dara");
    ASSERT_FALSE(stored.empty());
    TOrvODNnorimenList a;
    LoadImage(a, stored);
    TaoStdEarthArea& area = a.Items(0).GetEarthList(1).Items(3).EarthFace();
    ASSERT_GE(area.Count(), 5);
    area.Items(1).Face().Add().AddTin(area.Items(1).First(), area.Items(1).Last(), area.Items(2).Last());
    area.Items(2).Face().Clear();
    TaoStdEarthLineFace& f3 = area.Items(3).Face().Items(0);
    f3.AddExClipPoly_Copy(f3.AddrOrigin()[0]);
    f3.AddrRemoveData().AddTin(area.Items(3).First(), area.Items(3).Last(), area.Items(4).Last());
    const std::vector<std::uint8_t> file = Image(a);

    // Every face's switches and loops (vertex coordinates), the lines of
    // every area taken from AFrom on (threads start at different lines).
    using TFaces = std::vector<double>;
    const auto faces = [](TOrvODNnorimenList& L, std::size_t AFrom) {
        TFaces out;
        for (int lr = 0; lr < L.Count(); ++lr)
            for (int mk = 0; mk < 2; ++mk) {
                TaoStdEarthList& E = L.Items(lr).GetEarthList(mk);
                for (int i = 0; i < E.Count(); ++i) {
                    const TaoStdEarthArea& A = E.Items(i).EarthFace();
                    const auto n = static_cast<std::size_t>(A.Count());
                    for (std::size_t k = 0; k < n; ++k) {
                        const TaoStdEarthLine& line = A.Items(static_cast<int>((k + AFrom) % n));
                        const TaoStdFaceList& F = line.Face();
                        out.push_back(F.Count());
                        for (int f = 0; f < F.Count(); ++f) {
                            const TaoStdEarthLineFace& face = F.Items(f);
                            out.push_back(face.IsRemove());
                            out.push_back(face.IsExData());
                            for (const TaoModelType t :
                                 {amt_Origin, amt_ClipData, amt_RemoveData, amt_ExClipData}) {
                                const TaoVertexListList& set = face.ByType(t);
                                out.push_back(set.Count());
                                for (int q = 0; q < set.Count(); ++q) {
                                    out.push_back(set[q].IsEnabled);
                                    for (int v = 0; v < set[q].Count(); ++v) {
                                        const TPointX p = set[q].GetPoints(v);
                                        out.insert(out.end(), {p.dX, p.dY, p.dZ});
                                    }
                                }
                            }
                        }
                    }
                }
            }
        return out;
    };
    TOrvODNnorimenList alone;
    LoadImage(alone, file);
    const TFaces expected = faces(alone, 0);
    ASSERT_GT(expected.size(), 1000u);

    TOrvODNnorimenList shared;
    LoadImage(shared, file);
    EXPECT_EQ(Image(shared), file); // saved with no face asked for
    TOrvODNnorimenList asked;
    LoadImage(asked, file);
    constexpr int kThreads = 6;
    std::vector<TFaces> seen(kThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                seen[static_cast<std::size_t>(t)] = faces(asked, 7u * static_cast<std::size_t>(t));
            });
        for (std::thread& t : threads)
            t.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        // Rotated back: each area's lines from its first on.
        TOrvODNnorimenList one;
        LoadImage(one, file);
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], faces(one, 7u * static_cast<std::size_t>(t))) << t;
    }
    EXPECT_EQ(faces(asked, 0), expected);
    EXPECT_EQ(Image(asked), file);
}

// Lines and edge points read from a file take edits as those built in
// memory do: a line's vertices grown past the few kept in the line, an
// attach line filled, a line end moved, a line emptied and refilled, points
// added to a read edge and an edge copied; the file saved afterwards reads
// back with the edits.
TEST_F(NorimenFileTest, LinesAndEdgePointsReadFromAFileTakeEdits) {
    const std::vector<std::uint8_t> stored = FileBytes(std::string(KEL_TEST_DATA_DIR) + "/long_road.n3dara");
    ASSERT_FALSE(stored.empty());
    TOrvODNnorimenList b;
    LoadImage(b, stored);
    TaoStdEarthList& list = b.Items(1).GetEarthList(0);
    TaoStdEarthData& layer = list.Items(2);
    TaoStdEarthArea& area = layer.EarthFace();
    TDicVertexList& dict = list.Vertex();
    ASSERT_GE(area.Count(), 8);
    const auto coords = [](const TVertexRow& R) {
        std::vector<double> v;
        for (const TVertexItem* p : R)
            v.insert(v.end(), {p->Vertex.x, p->Vertex.y, p->Vertex.z});
        return v;
    };
    for (int k = 0; k < 5; ++k)
        area.Items(3).MutableVertices().push_back(dict.AddPoint(-19000 - k, 31000 + k, 50 + k));
    for (int k = 0; k < 3; ++k)
        area.Items(4).MutableAttachLine().push_back(area.Items(4).Items(k % 2));
    area.MoveLineEnd(area.Items(5), TPointX(-19990.5, 30020.25, 33.125));
    area.Items(6).MutableVertices().clear();
    area.Items(6).MutableVertices().push_back(dict.AddPoint(-1, -2, -3));
    area.Items(6).MutableVertices().push_back(dict.AddPoint(-4, -5, -6));
    TAOExPoints& edge = *layer.PointsList().Items(0);
    const int points = edge.Count();
    TAOExPoint extra;
    extra.SetData(TPointX(-19999, 30001, 41), edge.LastPoint()->dSta + 0.5, 0.25);
    edge.AddPoint(&extra);
    layer.PointsList().AddCopy(&edge);
    std::vector<std::vector<double>> want;
    for (int i = 3; i <= 6; ++i)
        for (const TVertexRow* r : {&area.Items(i).Vertices(), &area.Items(i).AttachLine()})
            want.push_back(coords(*r));
    EXPECT_EQ(area.Items(3).Count(), 7);
    const std::vector<std::uint8_t> edited = Image(b);
    TOrvODNnorimenList c;
    LoadImage(c, edited);
    EXPECT_EQ(Image(c), edited);
    TaoStdEarthData& back = c.Items(1).GetEarthList(0).Items(2);
    std::vector<std::vector<double>> got;
    for (int i = 3; i <= 6; ++i)
        for (const TVertexRow* r :
             {&back.EarthFace().Items(i).Vertices(), &back.EarthFace().Items(i).AttachLine()})
            got.push_back(coords(*r));
    EXPECT_EQ(got, want);
    ASSERT_EQ(back.PointsList().Count(), 2);
    EXPECT_EQ(back.PointsList().Items(0)->Count(), points + 1);
    EXPECT_EQ(back.PointsList().Items(1)->Count(), points + 1);
    EXPECT_EQ(back.PointsList().Items(1)->LastPoint()->PntX(), TPointX(-19999, 30001, 41));
    EXPECT_EQ(back.EarthFace().Items(5).Pnt(), back.PointsList().Items(0)->Items(5));
}

} // namespace
} // namespace kel
