// Road master lists and the road master stream.
#include "viewer/scene3d/RDMST.h"

#include "core/base/Stream.h"

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

// Packed fields are compared as values, never bound to references.
template <class T> T V(T v) {
    return v;
}

template <class L> std::vector<std::uint8_t> SaveList(const L& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}
template <class L> void LoadList(L& l, const std::vector<std::uint8_t>& b) {
    TMemoryStream m;
    if (!b.empty())
        m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    m.SetPosition(0);
    l.LoadFromStream(m);
}

TEST(RoadMasterLists, UniqueNamesIgnoreCase) {
    EXPECT_EQ(MakeUniqueName("A", {"A", "A_1"}), "A_2");
    EXPECT_EQ(MakeUniqueName("A", {"a"}), "A_1");
    EXPECT_EQ(MakeUniqueName("B", {"A"}), "B");
    TMstGuardList g;
    g.Add("A", false);
    g.Add("A", false);
    EXPECT_EQ(g.Count(), 2);
    g.SetCount(5);
    EXPECT_EQ(g.Count(), 5);
    EXPECT_EQ(g.Names()[4], "");
    EXPECT_EQ(V(g.GetItem(4)->GPitch), 0.0);
}

// A colour set written by an older writer: Count, stored names and gradients.
std::vector<std::uint8_t> ColourSetStream(std::int32_t count, double kiri, double mori) {
    TMemoryStream m;
    WriteValue(m, std::int32_t{1});
    WriteString(m, std::string("old"));
    WriteValue(m, count);
    for (int i = 0; i < 100; ++i) {
        WriteString(m, i < 30 ? std::string("stored") : "user" + std::to_string(i));
        WriteValue(m, std::int32_t{i == 8 ? 0x111111 : i == 9 ? 0x222222 : 0x010101 * (i % 200)});
    }
    WriteValue(m, std::uint8_t{2});
    WriteValue(m, std::uint8_t{3});
    WriteValue(m, kiri);
    WriteValue(m, mori);
    WriteReserved(m, 206);
    return m.Bytes();
}

TEST(RoadMasterLists, ColourSetsAreCompletedOnLoad) {
    struct TCase {
        std::int32_t count;
        bool slopesFrom8And9;
    } cases[] = {{24, false}, {11, true}, {30, false}};
    for (const TCase& c : cases) {
        TMstColorList l;
        LoadList(l, ColourSetStream(c.count, 0.0, 2.5));
        const TRDCrolor& s = *l.GetItem(0);
        EXPECT_EQ(s.Count, 30);
        std::string n;
        std::int32_t col = 0;
        TMstColorList::GetDefColorItem(29, n, col);
        EXPECT_EQ(s.Name[29], "ボックス"); // built-in names always
        EXPECT_EQ(s.Name[40], "user40");   // beyond slot 29 they survive
        if (c.count < 30)
            EXPECT_EQ(s.Color[29], 0xD3D3D3); // slots from the stored count: built-in colours
        else
            EXPECT_EQ(s.Color[29], 0x010101 * 29);
        EXPECT_EQ(s.Color[13], c.slopesFrom8And9 ? 0x111111 : 0x010101 * 13);
        EXPECT_EQ(s.Color[14], c.slopesFrom8And9 ? 0x222222 : 0x010101 * 14);
        EXPECT_EQ(s.dSlpKiri, 1.0);
        EXPECT_EQ(s.dSlpMori, 2.5);
    }
}

TEST(RoadMasterLists, L9IsConvertedOnlyInItsSupersededForm) {
    TWLineList l;
    l.InitData();
    ASSERT_EQ(l.Count(), 11);
    const TWLineInfo cur = *l.GetItem(8);
    EXPECT_EQ(cur.LData[wpIn].LStyle, wsSolid);
    EXPECT_EQ(cur.LData[wpOut].LStyle, wsDash);
    struct TCase {
        const char* name;
        double len1;
        bool converted;
    } cases[] = {{"L9", 3.0000000001, true}, {"L9", 3.001, false}, {"l9", 3.0, false}};
    for (const TCase& c : cases) {
        TWLineList w;
        w.Add(c.name, false);
        TWLineInfo& i = *w.GetItem(0);
        i.LData[wpIn] = TOneWLine{wsDash, 0xFFFFFF, 0.15, c.len1, 3.0};
        i.LData[wpOut] = TOneWLine{wsSolid, 0xFFFFFF, 0.15, 0, 0};
        i.LData[wpCent] = TOneWLine{wsNone, 0, 0.15, 0, 0};
        TWLineList back;
        LoadList(back, SaveList(w));
        const std::uint8_t inStyle = back.GetItem(0)->LData[wpIn].LStyle;
        EXPECT_EQ(inStyle, c.converted ? wsSolid : wsDash) << c.name << " " << c.len1;
    }
}

TEST(RoadMasterLists, BarriersReadBothForms) {
    TMstBarrierList b;
    b.InitData();
    TMstBarrierList back;
    LoadList(back, SaveList(b));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(V(back.GetItem(1)->ArcR), 3.0);

    // The older form: count, then name and 28 bytes.
    TMemoryStream m;
    WriteValue(m, std::int32_t{1});
    WriteString(m, std::string("old"));
    WriteValue(m, std::int32_t{0x123456});
    WriteValue(m, 4.0);
    WriteValue(m, 1.0);
    WriteValue(m, 2.0);
    TMstBarrierList old;
    LoadList(old, m.Bytes());
    ASSERT_EQ(old.Count(), 1);
    EXPECT_EQ(V(old.GetItem(0)->Color), 0x123456);
    EXPECT_EQ(V(old.GetItem(0)->HPitch), 0.5);
    EXPECT_EQ(V(old.GetItem(0)->VPitch), 4.0);
    TMstBarrierList empty;
    LoadList(empty, {0, 0, 0, 0});
    EXPECT_EQ(empty.Count(), 0);

    auto v = SaveList(b);
    v[4] = 1; // major 1
    TMstBarrierList bad;
    EXPECT_THROW(LoadList(bad, v), ERDUnknownVersion);
}

TEST(RoadMasterLists, BuiltInEntries) {
    TMstSignList s;
    s.InitData();
    ASSERT_EQ(s.Count(), 9);
    EXPECT_EQ(s.Names()[8], "門型");
    EXPECT_EQ(V(s.GetItem(8)->Scolor), 0xC0C0C0);
    EXPECT_EQ(V(s.GetItem(8)->shw[2]), 7.14);
    s.Add("new", false);
    EXPECT_EQ(V(s.Last()->Sr[0]), 0.114);
    EXPECT_EQ(V(s.Last()->shh[0][1]), 0.2);
    TMstRampList r;
    r.InitData();
    EXPECT_EQ(r.Names()[0], "Z");
    EXPECT_EQ(V(r.GetItem(0)->sit), 0.7853981633974483);
    TMstRampList::InitDataSet(nullptr);
}

TEST(RoadMaster, StreamRoundTripAndUnknownChunks) {
    TRDMST a;
    a.ColorList().GetItem(0)->Color[3] = 0x00ABCD;
    TMemoryStream m;
    a.SaveToStream(m);
    // Chunk order and an unknown tag appended.
    std::int32_t first[2];
    std::memcpy(first, m.Bytes().data(), 8);
    EXPECT_EQ(first[0], kMstColor);
    std::memcpy(first, m.Bytes().data() + 8 + first[1], 8);
    EXPECT_EQ(first[0], kMstLayers);
    WriteValue(m, std::int32_t{4096});
    WriteValue(m, std::int32_t{3});
    WriteReserved(m, 3);
    m.SetPosition(0);
    TRDMST b;
    b.LoadFromStream(m);
    EXPECT_EQ(b.ColorList().GetItem(0)->Color[3], 0x00ABCD);
    EXPECT_EQ(b.GetListCount(kMstLayers), 1);
    EXPECT_EQ(b.GetListCount(kMstSign), 9);
    EXPECT_EQ(b.GetListCount(99), 0);
    EXPECT_EQ(b.GetListNames(99), nullptr);
    TMemoryStream again;
    b.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), std::vector<std::uint8_t>(m.Bytes().begin(), m.Bytes().end() - 11));
}

TEST(RoadMasterLists, SxfLayerSetsBuiltInLoadedToThirteenAndMerged) {
    TRDMST a;
    TSxfLayersList& L = a.LayerList();
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L.Names()[0], "Kel標準値");
    const TCSXFSetLAYERS& def = L.GetItems(0);
    ASSERT_EQ(def.Count(), 13);
    const std::pair<int, const char*> rows[] = {{0, "L_ROAD_%d"}, {4, "L_GEN_%d"}, {12, "L_BOX_%d"}};
    for (auto [k, name] : rows) {
        EXPECT_EQ(def.GetLineName(k), ToAnsi(name)) << k;
        EXPECT_EQ(def.GetMode(k), 4) << k;
    }
    EXPECT_EQ(def.GetLname(9), ToAnsi("ランプ分合流部"));
    EXPECT_THROW(L.GetItems(1), EListError);

    // A short set (5 entries, one renamed) and a long one (15) as stored.
    L.Add("short", false);
    L.GetItems(1).SetCount(5);
    L.GetItems(1).SetLineName(0, ToAnsi("MY_ROAD_%d"));
    L.Add("long", false);
    InitDefLayers(L.GetItems(2));
    L.GetItems(2).SetCount(15);
    TMemoryStream m;
    a.SaveToStream(m);
    m.SetPosition(0);
    TRDMST b;
    b.LoadFromStream(m);
    TSxfLayersList& R = b.LayerList();
    ASSERT_EQ(R.Count(), 3);
    EXPECT_EQ(R.Names()[1], "short");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(R.GetItems(i).Count(), 13) << i;
    EXPECT_EQ(R.GetItems(1).GetLineName(0), ToAnsi("MY_ROAD_%d")) << "stored entries stay";
    EXPECT_EQ(R.GetItems(1).GetLineName(5), ToAnsi("L_GUARD_%d")) << "missing entries built in";

    // Same sets by name and line names; merging adds only the new ones.
    TRDMST user;
    EXPECT_EQ(user.Get_SelfIndex(b, kMstLayers, 0), 0);
    EXPECT_EQ(user.Get_SelfIndex(b, kMstLayers, 1), -2);
    user.Adjust_MST(b, false);
    ASSERT_EQ(user.GetListCount(kMstLayers), 3);
    EXPECT_EQ(user.LayerList().GetItems(1).GetLineName(0), ToAnsi("MY_ROAD_%d"));

    // The user's line styles and widths go into every set.
    TSXFLineWidths w{};
    w[3] = 77;
    R.UpdateUserDefine(b.UserLineStyles, w);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(R.GetItems(i).LineWidths[3], 77);
}

TEST(RoadMaster, SameEntriesAndMerging) {
    TRDMST scene, user;
    EXPECT_EQ(scene.Get_SelfIndex(user, kMstGuard, 1), 1);
    EXPECT_EQ(scene.Get_SelfIndex(user, kMstGuard, 7), 0);
    // A new entry and an edited one in the user's master.
    user.GuardList().Add("新規", false);
    user.GuardList().GetItem(0)->GPitch = 5.0;
    EXPECT_EQ(scene.Get_SelfIndex(user, kMstGuard, 3), -4);
    EXPECT_TRUE(scene.UpdateJudge(user));
    scene.Adjust_MST(user, false);
    ASSERT_EQ(scene.GetListCount(kMstGuard), 5);
    EXPECT_EQ(scene.GuardList().Names()[3], "ガードレール"); // the edited one, appended under its name
    EXPECT_EQ(V(scene.GuardList().GetItem(3)->GPitch), 5.0);
    EXPECT_EQ(scene.GuardList().Names()[4], "新規");
    // Merging again adds nothing.
    scene.Adjust_MST(user, false);
    EXPECT_EQ(scene.GetListCount(kMstGuard), 5);

    // Carrying by name skips names held twice.
    TRDMST s2, u2;
    u2.BarrierList().GetItem(0)->LHeight = 9.0;
    u2.UpdateMst(s2);
    EXPECT_EQ(V(s2.BarrierList().GetItem(0)->LHeight), 9.0);
    s2.BarrierList().Add(s2.BarrierList().Names()[1], false);
    u2.BarrierList().GetItem(1)->LHeight = 7.0;
    u2.UpdateMst(s2);
    EXPECT_EQ(V(s2.BarrierList().GetItem(1)->LHeight), 3.3);
}

TEST(RoadMaster, TruncatedAndMutatedStreamsLeaveTheMaster) {
    TRDMST a;
    TMemoryStream m;
    a.SaveToStream(m);
    const auto b = m.Bytes();
    TRDMST target;
    target.GuardList().Add("mark", false);
    for (std::size_t n = 1; n < b.size(); n += (n < 64 ? 1 : 7)) {
        TMemoryStream c;
        c.WriteBuffer(b.data(), static_cast<int64_t>(n));
        c.SetPosition(0);
        try {
            target.LoadFromStream(c);
            // Only a cut at a chunk end can be complete; the mark is gone then.
            EXPECT_EQ(target.GetListCount(kMstGuard), 3) << n;
            target.GuardList().Add("mark", false);
        } catch (const EReadError&) {
            EXPECT_EQ(target.GuardList().Names().back(), "mark") << n;
        }
    }
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        auto x = b;
        x[rng() % x.size()] = static_cast<std::uint8_t>(rng());
        TMemoryStream c;
        c.WriteBuffer(x.data(), static_cast<int64_t>(x.size()));
        c.SetPosition(0);
        TRDMST t;
        try {
            t.LoadFromStream(c);
        } catch (const EKelError&) {
        }
    }
}

// A master stream of hand-made chunks.
struct TChunks {
    TMemoryStream m;
    void Chunk(std::int32_t tag, const std::vector<std::uint8_t>& payload) {
        WriteValue(m, tag);
        WriteValue(m, static_cast<std::int32_t>(payload.size()));
        if (!payload.empty())
            m.WriteBuffer(payload.data(), static_cast<int64_t>(payload.size()));
    }
};
// A list payload claiming Count entries, of which the named ones are
// complete records of RecSize zero bytes; Cut bytes of one more follow.
std::vector<std::uint8_t> ListPayload(std::int32_t Count, const std::vector<std::string>& Names,
                                      std::size_t RecSize, std::size_t Cut) {
    TMemoryStream m;
    WriteValue(m, Count);
    for (const std::string& n : Names) {
        WriteString(m, n);
        WriteReserved(m, static_cast<int>(RecSize));
    }
    if (Cut > 0) {
        WriteString(m, "cut");
        WriteReserved(m, static_cast<int>(Cut));
    }
    return m.Bytes();
}

// A failure inside the sign-post chunk leaves that list with its nine
// built-in entries; one inside the zebra chunk appends "Z" to what was read;
// both go on with the next chunk. A failure in any other chunk reaches the
// caller.
TEST(RoadMaster, SignAndZebraChunkFailuresAreAbsorbed) {
    TRDMST builtIn;
    const std::vector<std::string> signs = builtIn.SignList().Names();
    ASSERT_EQ(signs.size(), 9u);
    struct TCase {
        const char* what;
        std::int32_t tag;
        std::vector<std::uint8_t> payload;
        std::vector<std::string> signs, zebra;
    } cases[] = {
        {"sign: second entry cut", kMstSign, ListPayload(2, {"S1"}, 960, 100), signs, {"Z"}},
        {"sign: count beyond the data", kMstSign, ListPayload(50, {"S1"}, 960, 0), signs, {"Z"}},
        {"sign: empty payload", kMstSign, {}, signs, {"Z"}},
        {"sign: whole", kMstSign, ListPayload(1, {"S1"}, 960, 0), {"S1"}, {"Z"}},
        {"zebra: second entry cut",
         kMstRamp,
         ListPayload(3, {"Z1", "Z2"}, 348, 10),
         signs,
         {"Z1", "Z2", "Z"}},
        {"zebra: count beyond the data", kMstRamp, ListPayload(9, {}, 348, 0), signs, {"Z"}},
        {"zebra: whole", kMstRamp, ListPayload(1, {"Z1"}, 348, 0), signs, {"Z1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TChunks k;
        k.Chunk(c.tag, c.payload);
        // Read after the failed chunk.
        k.Chunk(kMstGuard, ListPayload(1, {"G"}, 29, 0));
        k.m.SetPosition(0);
        TRDMST mst;
        ASSERT_NO_THROW(mst.LoadFromStream(k.m));
        EXPECT_EQ(mst.SignList().Names(), c.signs);
        EXPECT_EQ(mst.RampList().Names(), c.zebra);
        EXPECT_EQ(mst.GuardList().Names(), std::vector<std::string>{"G"});
    }

    // The same damage in the guardrail chunk is not absorbed; the master
    // stays as it was.
    TChunks k;
    k.Chunk(kMstGuard, ListPayload(2, {"G"}, 29, 5));
    k.m.SetPosition(0);
    TRDMST mst;
    mst.GuardList().Add("mark", false);
    EXPECT_THROW(mst.LoadFromStream(k.m), EReadError);
    EXPECT_EQ(mst.GuardList().Names().back(), "mark");
    // Nor is a sign chunk whose payload runs past the stream.
    TChunks shortSign;
    WriteValue(shortSign.m, std::int32_t{kMstSign});
    WriteValue(shortSign.m, std::int32_t{100});
    WriteReserved(shortSign.m, 10);
    shortSign.m.SetPosition(0);
    EXPECT_THROW(mst.LoadFromStream(shortSign.m), EReadError);
}

// The stored time of the user's master: the file's last-write time, the
// year 2000 with every other field 0 for a missing file.
TEST(RoadMaster, MasterFileTime) {
    const TSystemTime missing = TRDMST::GetRoadMstTime("/nonexistent/kel/TeskROAD.MST");
    const std::uint8_t want[16] = {0xD0, 0x07}; // 2000, then zeros
    EXPECT_EQ(0, std::memcmp(&missing, want, 16));

    const auto dir =
        std::filesystem::temp_directory_path() / ("kel_rdmst_time_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "TeskROAD.MST").string();
    TRDMST().SaveToFile(file);
    const TSystemTime t = TRDMST::GetRoadMstTime(file);
    const TSystemTime f = GetFileWriteTime(file);
    EXPECT_EQ(0, std::memcmp(&t, &f, 16));
    EXPECT_GE(t.wYear, 2020);
    std::filesystem::remove_all(dir);
}

TEST(RoadMaster, TimesCompareToTheSecond) {
    TSystemTime a{2024, 5, 1, 10, 12, 30, 15, 100}, b = a;
    b.wMilliseconds = 900;
    EXPECT_FALSE(SystemTimeBefore(a, b));
    EXPECT_FALSE(SystemTimeBefore(b, a));
    b.wSecond = 16;
    EXPECT_TRUE(SystemTimeBefore(a, b));
    EXPECT_EQ(GetFileWriteTime("/nonexistent/file").wYear, 0);
}

TEST(RoadMaster, ExpandExePathStaysOffTheCurrentDirectory) {
    const auto cwd = std::filesystem::current_path();
    const std::string exe = ExeFolder();
    EXPECT_EQ(ExpandExePath(""), exe);
    EXPECT_EQ(ExpandExePath("TEXTURE\\a\\b.bmp"), exe + "TEXTURE/a/b.bmp");
    EXPECT_EQ(ExpandExePath("/abs/x.bmp"), "/abs/x.bmp");
    EXPECT_EQ(ExpandPathUnder("/base", "sub/../c.bmp"), "/base/c.bmp");
    EXPECT_EQ(std::filesystem::current_path(), cwd);
}

} // namespace
} // namespace kel
