// The structure data of a route and its ".AST" file: the exact layout,
// versions, defaults of the host, refused and damaged files, round trips.
#include "viewer/structures/CesData.h"

#include "core/base/Stream.h"
#include "core/values/StaList.h"
#include "platform/sys/Codec.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace kel {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Saved(TCESData& d) {
    TMemoryStream m;
    EXPECT_TRUE(d.SaveToStream(m));
    return m.Bytes();
}

bool Load(TCESData& d, const std::vector<std::uint8_t>& b) {
    TMemoryStream m(b);
    return d.LoadFromStream(m);
}

template <class T> void Put(std::vector<std::uint8_t>& b, const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
}

void PutZeros(std::vector<std::uint8_t>& b, std::size_t n) {
    b.insert(b.end(), n, 0);
}

void PutName(std::vector<std::uint8_t>& b, const std::string& ascii) {
    Put(b, static_cast<std::uint32_t>(ascii.size()));
    b.insert(b.end(), ascii.begin(), ascii.end());
}

void PutRange(std::vector<std::uint8_t>& b, double s1, double s2) {
    Put(b, s1);
    Put(b, s2);
    PutZeros(b, 128);
}

// A header and version as the file starts.
std::vector<std::uint8_t> Head(std::int32_t version, bool autoData) {
    std::vector<std::uint8_t> b;
    TMemoryStream m;
    WriteString(m, std::string(kCesFileHeader));
    b = m.Bytes();
    Put(b, version);
    b.push_back(autoData ? 1 : 0);
    PutZeros(b, 255);
    return b;
}

void Fill(TCESData& d) {
    TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("トンネル1"));
    t.SetdSta1(100);
    t.SetdSta2(300);
    t.SetdR1(6);
    TCETnlData& c = d.TnlList().GetItems(d.TnlList().Add("box tunnel"));
    c.SetShapeType(tnlCube);
    c.SetdSta1(400);
    c.SetdSta2(450);
    c.TnlCubeSect().SetdA(8);
    TCEBrdData& b = d.BrdList().GetItems(d.BrdList().Add("橋1"));
    b.SetdSta1(500);
    b.SetdSta2(565);
    b.InitData(true, 2);
    TCEBrdData& v = d.BrdList().GetItems(d.BrdList().Add("高架"));
    v.SetnBrdType(1);
    v.SetdSta1(600);
    v.SetdSta2(625);
    v.InitData(true, 0);
    TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("BOX"));
    x.SetdSta1(140);
    x.SetdSta2(160);
    x.SetdL(0, 0, 0.5);
    d.InitAutoData();
    d.SetdTnlLen(75);
}

TEST(CesFile, EmptyDataIs1156Bytes) {
    TCESData d;
    const auto b = Saved(d);
    ASSERT_EQ(b.size(), 1156u);
    std::uint32_t headLen;
    std::memcpy(&headLen, b.data(), 4);
    EXPECT_EQ(headLen, 43u);
    EXPECT_EQ(ToAnsi(kCesFileHeader).view().size(), 43u);
    std::int32_t ver;
    std::memcpy(&ver, b.data() + 47, 4);
    EXPECT_EQ(ver, 101);
    EXPECT_EQ(b[51], 1); // the automatic-setting values follow
    std::uint32_t blk;
    std::memcpy(&blk, b.data() + 307, 4);
    EXPECT_EQ(blk, 132u);
    std::memcpy(&blk, b.data() + 307 + 136, 4);
    EXPECT_EQ(blk, 4u);
    std::memcpy(&blk, b.data() + 307 + 136 + 8 + 569, 4);
    EXPECT_EQ(blk, 132u);
    // Read back: empty lists and the values stored (zero), not the defaults.
    TCESData e;
    Fill(e);
    ASSERT_TRUE(Load(e, b));
    EXPECT_EQ(e.TnlCount() + e.BrdList().Count() + e.BoxCount(), 0);
    EXPECT_EQ(e.dTnlHeight(), 0);
    EXPECT_EQ(e.dBrdPit(), 0);
}

TEST(CesFile, FullRoundTripIsByteIdentical) {
    TCESData d;
    Fill(d);
    const auto b = Saved(d);
    TCESData e;
    ASSERT_TRUE(Load(e, b));
    EXPECT_EQ(Saved(e), b);
    EXPECT_EQ(e.TnlCount(), 2);
    EXPECT_TRUE(e.TnlList().GetItems(1).IsTnlCube());
    EXPECT_EQ(+e.TnlList().GetItems(1).TnlCubeSect().FdA, 8);
    EXPECT_EQ(e.BridgeCount(), 1);
    EXPECT_EQ(e.ViaductCount(), 1);
    EXPECT_EQ(e.GetBridge(0)->PierList().Count(), 4);
    EXPECT_EQ(e.GetViaduct(0)->PierList().GetItems(1).Name(), "P2橋脚");
    EXPECT_EQ(e.BoxList().GetItems(0).ID(), d.BoxList().GetItems(0).ID());
    EXPECT_EQ(e.TnlList().GetItems(0).ID(), d.TnlList().GetItems(0).ID());
    EXPECT_EQ(e.dTnlLen(), 75);
    EXPECT_FALSE(e.IsModified(&d));
}

TEST(CesFile, VersionsAndHostDefaults) {
    // Newer than 101: refused, the data held before kept.
    TCESData d;
    Fill(d);
    auto b = Head(102, true);
    TCESData e;
    Fill(e);
    const auto before = Saved(e);
    EXPECT_FALSE(Load(e, b));
    EXPECT_EQ(Saved(e), before);
    TCESData fresh;
    EXPECT_FALSE(Load(fresh, b));
    EXPECT_EQ(fresh.TnlCount(), 0);

    // No automatic-setting record: the defaults of the host (not the
    // railway design program here).
    b = Head(101, false);
    Put(b, std::uint32_t(132));
    PutZeros(b, 132);
    Put(b, std::uint32_t(4));
    PutZeros(b, 4);
    TCESData g;
    ASSERT_TRUE(Load(g, b));
    EXPECT_EQ(g.dTnlHeight(), 10);
    EXPECT_EQ(g.dBrdHeight1(), 10);
    EXPECT_EQ(g.dTnlLen(), 50);
    EXPECT_EQ(g.dBrdPit(), 5);

    // Version 100: lists without blocks, items without identity, no box block.
    b = Head(100, false);
    PutZeros(b, 128);
    Put(b, std::int32_t(1));
    PutName(b, "T0");
    PutRange(b, 10, 60);
    PutZeros(b, 366 + 1202);
    Put(b, std::int32_t(1));
    PutName(b, "B0");
    PutRange(b, 70, 90);
    PutZeros(b, 593);
    Put(b, 70.0);
    Put(b, 90.0);
    PutZeros(b, 256);
    Put(b, std::int32_t(2));
    for (double s : {70.0, 90.0}) {
        PutName(b, "P");
        Put(b, s - 70);
        Put(b, s);
        Put(b, std::int32_t(0));
        PutZeros(b, 160 + 256);
    }
    TCESData h;
    ASSERT_TRUE(Load(h, b));
    ASSERT_EQ(h.TnlCount(), 1);
    EXPECT_EQ(h.TnlList().GetItems(0).Name(), "T0");
    EXPECT_EQ(h.TnlList().GetItems(0).dSta2(), 60);
    ASSERT_EQ(h.BrdList().Count(), 1);
    EXPECT_EQ(h.BrdList().GetItems(0).PierList().Count(), 2);
    EXPECT_EQ(h.BrdList().GetItems(0).PierList().GetItems(1).dSta(), 90);
    EXPECT_EQ(h.BoxCount(), 0);
    EXPECT_EQ(h.dTnlHeight(), 10);
    // Saved again it is a current file that reads to the same data.
    const auto cur = Saved(h);
    TCESData k;
    ASSERT_TRUE(Load(k, cur));
    EXPECT_EQ(Saved(k), cur);
}

TEST(CesFile, DamagedListsEndWithTheItemsRead) {
    TCESData d;
    Fill(d);
    auto b = Saved(d);
    // The tunnel count (after the 128 reserved bytes of the list block) made
    // huge: no more tunnels than the block holds in full, and everything
    // after the block still reads.
    const std::size_t count = 307 + 4 + 128;
    std::int32_t n = 0x7fffffff;
    std::memcpy(b.data() + count, &n, 4);
    TCESData e;
    ASSERT_TRUE(Load(e, b));
    EXPECT_EQ(e.TnlCount(), 2);
    EXPECT_EQ(e.BrdList().Count(), 2);
    EXPECT_EQ(e.BoxCount(), 1);
    // The second tunnel's block length cut: the list ends after the first.
    const std::size_t second = count + 4 + 4 + (4 + 9) + 144 + 366 + 1202 + 16 + 1 + 4;
    std::uint32_t len = 20;
    std::memcpy(b.data() + second, &len, 4);
    ASSERT_TRUE(Load(e, b));
    EXPECT_EQ(e.TnlCount(), 1);
    EXPECT_EQ(e.TnlList().GetItems(0).Name(), "トンネル1");
    EXPECT_EQ(e.BrdList().Count(), 2);
    b = Saved(d);
    n = -1;
    std::memcpy(b.data() + count, &n, 4);
    ASSERT_TRUE(Load(e, b));
    EXPECT_EQ(e.TnlCount(), 0);
    // A count one larger than held: the list keeps the tunnels read in full.
    n = 3;
    std::memcpy(b.data() + count, &n, 4);
    ASSERT_TRUE(Load(e, b));
    EXPECT_EQ(e.TnlCount(), 2);
    EXPECT_EQ(e.BrdList().Count(), 2);
}

TEST(CesFile, TruncationAndMutationsNeverCorrupt) {
    TCESData d;
    Fill(d);
    const auto b = Saved(d);
    for (std::size_t cut = 0; cut < b.size(); ++cut) {
        std::vector<std::uint8_t> t(b.begin(), b.begin() + static_cast<long>(cut));
        TCESData e;
        Fill(e);
        const auto held = Saved(e);
        if (!Load(e, t)) {
            EXPECT_EQ(Saved(e), held) << cut;
            continue;
        }
        // What loads saves to bytes that load and save to themselves.
        const auto s = Saved(e);
        TCESData f;
        ASSERT_TRUE(Load(f, s)) << cut;
        EXPECT_EQ(Saved(f), s) << cut;
    }
    std::mt19937 rng(74);
    for (int round = 0; round < 300; ++round) {
        auto m = b;
        for (int k = 0; k < 4; ++k)
            m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
        TCESData e;
        if (Load(e, m)) {
            const auto s = Saved(e);
            TCESData f;
            ASSERT_TRUE(Load(f, s));
            EXPECT_EQ(Saved(f), s);
        }
    }
}

TEST(CesFile, FilesBesideTheRoute) {
    const fs::path dir = fs::temp_directory_path() / ("ces_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string route = (dir / "route.ARA").string();
    TCESData d;
    Fill(d);
    EXPECT_EQ(TCESData::ChangeExt(route), (dir / "route.AST").string());
    EXPECT_EQ(TCESData::ChangeExt((dir / "route").string()), (dir / "route.AST").string());
    TCESData e;
    Fill(e);
    e.TnlList().Clear();
    const auto before = Saved(e);
    EXPECT_FALSE(e.LoadFromFile(route)) << "no file yet";
    EXPECT_EQ(Saved(e), before);
    ASSERT_TRUE(d.SaveToFile(route));
    EXPECT_EQ(fs::file_size(dir / "route.AST"), Saved(d).size());
    ASSERT_TRUE(e.LoadFromFile((dir / "route.xyz").string()));
    EXPECT_EQ(e.TnlCount(), 2);
    // A refused file leaves the data.
    {
        std::ofstream f(dir / "bad.AST", std::ios::binary);
        f << "garbage";
    }
    EXPECT_FALSE(e.LoadFromFile((dir / "bad").string()));
    EXPECT_EQ(e.TnlCount(), 2);
    // A failed save reports failure and keeps the file.
    fs::create_directories(dir / "blocked.AST");
    EXPECT_FALSE(d.SaveToFile((dir / "blocked").string()));
    fs::remove_all(dir);
}

TEST(CesData, StationHitsCountsAndComparison) {
    TCESData d;
    TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("t"));
    t.SetdSta1(100);
    t.SetdSta2(200);
    TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("x"));
    x.SetdSta1(140);
    x.SetdSta2(160);
    EXPECT_TRUE(d.IsHitSta(150, {0, 1}));
    EXPECT_TRUE(d.IsHitSta(150, {2}));
    EXPECT_TRUE(d.IsHitSta(150, {}));
    EXPECT_FALSE(d.IsHitSta(250, {}));
    EXPECT_FALSE(d.IsHitSta(150, {1}));
    EXPECT_EQ(d.GetCstList(3), nullptr);
    EXPECT_EQ(d.GetCstList(-1), nullptr);
    EXPECT_EQ(d.CstCount(), 3);

    // Boxes copy their identity, tunnels and bridges do not.
    TCESData boxes;
    boxes.BoxList().Assign(d.BoxList());
    TCESData copy;
    copy.Assign(boxes);
    EXPECT_FALSE(copy.IsModified(&boxes));
    copy.Assign(d);
    EXPECT_TRUE(copy.IsModified(&d));
    EXPECT_TRUE(d.IsModified(nullptr));
    EXPECT_FALSE(TCESData().IsModified(nullptr));

    TCESData b;
    for (int type : {0, 1, 0}) {
        TCEBrdData& r = b.BrdList().GetItems(b.BrdList().Add(""));
        r.SetnBrdType(type);
    }
    EXPECT_EQ(b.BridgeCount(), 2);
    EXPECT_EQ(b.ViaductCount(), 1);
    EXPECT_EQ(b.GetViaduct(1), nullptr);
    EXPECT_EQ(b.GetBridge(1), &b.BrdList().GetItems(2));
}

TEST(CesData, StationListsOfEditedStructures) {
    TCESData pre, now;
    for (TCESData* d : {&pre, &now}) {
        TCEBoxData& x = d->BoxList().GetItems(d->BoxList().Add("x"));
        x.SetdSta1(140);
        x.SetdSta2(160);
    }
    TCETnlData& t = pre.TnlList().GetItems(pre.TnlList().Add("t"));
    t.SetdSta1(100);
    t.SetdSta2(200);
    pre.CalcCstArea(nullptr);
    now.CalcCstArea(nullptr);
    EXPECT_TRUE(now.IsCalcCstLrSta());
    std::vector<double> add, del;
    now.GetStaList(add, del, &pre);
    EXPECT_EQ(add, (std::vector<double>{140, 160, 140, 160, 140, 160}));
    EXPECT_EQ(del, (std::vector<double>{100, 200, 100, 200, 100, 200}));
    now.GetStaList(add, del, nullptr);
    EXPECT_TRUE(del.empty());
}

TEST(CesData, ReverseAndShiftAllLists) {
    TCESData d;
    Fill(d);
    const auto before = Saved(d);
    d.ReverseSta(0, 1000);
    EXPECT_EQ(d.TnlList().GetItems(0).dSta1(), 550);
    EXPECT_EQ(d.BoxList().GetItems(0).dSta1(), 840);
    d.ReverseSta(0, 1000);
    // Twice reversed: the file is the same, support lengths included once reset.
    for (int i = 0; i < d.BrdList().Count(); ++i)
        d.BrdList().GetItems(i).ResetLength();
    EXPECT_EQ(Saved(d), before);
    d.ShiftSta(0, 5);
    EXPECT_EQ(d.BrdList().GetItems(0).PierList().First().dSta(), 505);
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// Slope heads at these stations (type 0), one of type 9 at 150; named
// no-slope intervals on both sides matching the structures before an edit.
struct SlopeFile {
    fs::path dir = fs::temp_directory_path() / ("ces_nori_" + std::to_string(::getpid()));
    std::string file = (dir / "route.ANR").string();
    SlopeFile() {
        fs::create_directories(dir);
        TNorimen n;
        const std::vector<double> st = {50, 120, 150, 180, 250, 450, 705, 800};
        n.SetCount(static_cast<std::int32_t>(st.size()));
        for (std::size_t i = 0; i < st.size(); ++i) {
            n.GetNoriHead(int(i)).Setsta(st[i]);
            n.GetNoriHead(int(i)).SetstaType(st[i] == 150 ? 9 : 0);
        }
        for (int lr = 0; lr < 2; ++lr) {
            n.kukanDataLR().GetData(lr).Add("橋A", 100, 200);
            n.kukanDataLR().GetData(lr).Add("t1", 400, 500);
            n.kukanDataLR().GetData(lr).Add("B1", 700, 710);
        }
        EXPECT_TRUE(n.SaveToFile(file, false));
    }
    ~SlopeFile() { fs::remove_all(dir); }
};

void Structures(TCESData& d, double brd1, double brd2, bool tunnel) {
    d.Clear();
    TCEBrdData& b = d.BrdList().GetItems(d.BrdList().Add("橋A"));
    b.SetdSta1(brd1);
    b.SetdSta2(brd2);
    if (tunnel) {
        TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("T1"));
        t.SetdSta1(400);
        t.SetdSta2(500);
    }
    TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("B1"));
    x.SetdSta1(700);
    x.SetdSta2(710);
    d.CalcCstArea(nullptr);
}

TEST(CesData, SlopeIntervalsFollowEditedStructures) {
    SlopeFile f;
    TCESData before, after;
    Structures(before, 100, 200, true);
    // The bridge moves to 150..260, the tunnel goes, a culvert comes.
    Structures(after, 150, 260, false);
    TCEBoxData& x = after.BoxList().GetItems(after.BoxList().Add("B2"));
    x.SetdSta1(900);
    x.SetdSta2(910);
    after.CalcCstArea(nullptr);

    std::vector<double> calc{1, 2};
    ASSERT_TRUE(after.SaveNoriData(f.file, &before, calc));
    // Slopes change where the bridge was and no longer is, and where the
    // tunnel was; the head of type 9 never counts.
    EXPECT_EQ(calc, (std::vector<double>{120, 450}));

    TNorimen n;
    ASSERT_TRUE(n.LoadFromFile(f.file));
    for (int lr = 0; lr < 2; ++lr) {
        const TkukanData& k = n.kukanDataLR().GetData(lr);
        ASSERT_EQ(k.Count(), 3) << lr;
        EXPECT_EQ(k.IndexOf("T1"), -1);
        const int b = k.IndexOf("橋A");
        ASSERT_GE(b, 0);
        EXPECT_EQ(k.Getsta(b, 0), 150);
        EXPECT_EQ(k.Getsta(b, 1), 260);
        const int c = k.IndexOf("B2");
        ASSERT_GE(c, 0);
        EXPECT_EQ(k.Getsta(c, 0), 900);
    }
    // Heads inside the structures lose their slopes on both sides.
    for (int i = 0; i < n.Count(); ++i) {
        const TNoriHead& h = n.GetNoriHead(i);
        const bool inside = h.sta() == 180 || h.sta() == 250 || h.sta() == 705;
        for (int lr = 0; lr < 2; ++lr)
            EXPECT_EQ(h.GetPata(lr) == 2, inside) << h.sta();
    }

    // Without the file, or without heads, nothing is written.
    EXPECT_FALSE(after.SaveNoriData((f.dir / "none.ANR").string(), &before, calc));
    EXPECT_TRUE(calc.empty());
    EXPECT_FALSE(fs::exists(f.dir / "none.ANR"));
    TNorimen empty;
    const std::string e = (f.dir / "empty.ANR").string();
    ASSERT_TRUE(empty.SaveToFile(e, false));
    const auto stamp = fs::file_size(e);
    EXPECT_FALSE(after.SaveNoriData(e, &before, calc));
    EXPECT_EQ(fs::file_size(e), stamp);
}

TEST(CesData, ResetWithoutThePreviousList) {
    // A structure of no length gets no interval; without the list before
    // the edit, intervals of gone structures stay.
    SlopeFile f;
    TNorimen n;
    ASSERT_TRUE(n.LoadFromFile(f.file));
    TCESData d;
    Structures(d, 100, 200, false);
    TCEBrdData& z = d.BrdList().GetItems(d.BrdList().Add("零"));
    z.SetdSta1(300);
    z.SetdSta2(300);
    d.CalcCstArea(nullptr);
    TStaList st;
    d.BrdList().Reset(n, nullptr, &st);
    d.TnlList().Reset(n, nullptr, &st);
    EXPECT_EQ(st.Count(), 0) << "the bridge kept its stretch";
    EXPECT_EQ(n.kukanDataLR().GetData(0).IndexOf("零"), -1);
    EXPECT_GE(n.kukanDataLR().GetData(1).IndexOf("T1"), 0);
}

} // namespace
} // namespace kel
