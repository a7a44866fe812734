// Width composition of a route: building from the width master, default line
// styles and run indices, comparisons and the block streams.
#include "viewer/scene3d/FukuInfo.h"

#include "core/base/Stream.h"
#include "core/records/TeskOfk.h"
#include "platform/sys/Codec.h"

#include "viewer/scene3d/tests/StreamRobustness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace kel {
namespace {

// One width item of a side: kind, name, width.
struct Item {
    std::int32_t kind;
    std::string name;
    double dd;
};

using Area = std::pair<std::vector<Item>, std::vector<Item>>;

// Width master blocks and a cross-section block over them, as the width
// data holds them (the names NUL-padded 20-byte ANSI fields).
class OfkFixture {
public:
    // One area per entry: left items (from the centre out) and right items.
    explicit OfkFixture(const std::vector<Area>& areas) {
        mst_.resize(areas.size());
        kinds_.resize(areas.size() * 2);
        names_.resize(areas.size() * 2);
        widths_.resize(areas.size() * 2);
        area_.resize(areas.size());
        for (std::size_t a = 0; a < areas.size(); ++a) {
            std::memset(&mst_[a], 0, sizeof(TTeskOFK_MST_BLOCK));
            std::memset(&area_[a], 0, sizeof(TTeskOFK_AREA));
            const std::vector<Item>* sides[2] = {&areas[a].first, &areas[a].second};
            TTeskOFK_MST_DATA d[2]{};
            for (int lr = 0; lr < 2; ++lr) {
                const std::size_t s = a * 2 + static_cast<std::size_t>(lr);
                for (const Item& it : *sides[lr]) {
                    kinds_[s].push_back(it.kind);
                    widths_[s].push_back(it.dd);
                    std::string field(20, '\0');
                    const AnsiString an = ToAnsi(it.name);
                    std::memcpy(field.data(), an.data(), std::min<std::size_t>(an.size(), 20));
                    names_[s] += field;
                }
                d[lr].nl = static_cast<std::int32_t>(sides[lr]->size());
                d[lr].AWRTP = kinds_[s].data();
                d[lr].Name = names_[s].data();
                d[lr].dd = widths_[s].data();
            }
            std::memcpy(reinterpret_cast<char*>(&mst_[a]) + offsetof(TTeskOFK_MST_BLOCK, DATA), d, sizeof d);
            TTeskOFK_MST_BLOCK* p = &mst_[a];
            std::memcpy(reinterpret_cast<char*>(&area_[a]) + offsetof(TTeskOFK_AREA, FK) +
                            offsetof(TTeskOFK_DATA_FK, MstBlk),
                        &p, sizeof p);
        }
        std::memset(&block_, 0, sizeof block_);
        block_.nn = static_cast<std::int32_t>(areas.size());
        block_.AREA = area_.data();
    }
    const TTeskOFK_BLOCK* Block() const { return &block_; }

private:
    std::vector<TTeskOFK_MST_BLOCK> mst_;
    std::vector<std::vector<std::int32_t>> kinds_;
    std::vector<std::string> names_;
    std::vector<std::vector<double>> widths_;
    std::vector<TTeskOFK_AREA> area_;
    TTeskOFK_BLOCK block_;
};

constexpr std::int32_t kLane = 16, kShoulder = 32, kStrip = 19;

// Packed fields compared as values.
template <class T> T V(T v) {
    return v;
}

std::vector<std::string> Names(const TFukuInfo& a) {
    return a.Names();
}
std::vector<std::pair<int, int>> Styles(const TFukuInfo& a) {
    std::vector<std::pair<int, int>> s;
    for (int i = 0; i < a.Count(); ++i)
        s.emplace_back(V(a.GetItem(i)->LStyle), V(a.GetItem(i)->LPos));
    return s;
}

TEST(FukuInfo, NoWidthItemsGiveTheTwoCentres) {
    OfkFixture f({Area{{}, {}}});
    TFukuBlock b;
    b.MakeFkList(f.Block(), true);
    b.InitRunIdx(true);
    ASSERT_EQ(b.Count(), 1);
    const TFukuInfo& a = b.GetItems(0);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"中心線", "幅員中心"}));
    EXPECT_EQ(a.RunIdx(), 1);
    EXPECT_EQ(a.RunIdxRev(), 1);
    EXPECT_EQ(V(a.GetItem(0)->fkIdx), -1);
    EXPECT_EQ(V(a.GetItem(1)->fkIdx), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(V(a.GetItem(i)->MstAttr), -1);
        EXPECT_EQ(V(a.GetItem(i)->MstLR), -1);
        EXPECT_EQ(V(a.GetItem(i)->MstIdx), -1);
        EXPECT_EQ(V(a.GetItem(i)->LPos), 1);
    }
}

TEST(FukuInfo, DuplicateNamesAreNumbered) {
    std::vector<std::string> n{"A", "B", "A", "A"};
    NumberDuplicateNames(n);
    EXPECT_EQ(n, (std::vector<std::string>{"A (1)", "B", "A (2)", "A (3)"}));

    OfkFixture f({Area{{{1, "A", 1.0}, {2, "B", 2.0}, {3, "B", 3.0}}, {{kLane, "車線", 3.25}}}});
    TFukuBlock b;
    b.MakeFkList(f.Block(), true);
    const TFukuInfo& a = b.GetItems(0);
    EXPECT_EQ(Names(a),
              (std::vector<std::string>{"中心線", "左:B (2)", "左:B (1)", "左:A", "幅員中心", "右:車線"}));
    EXPECT_EQ(a.Lnn(), 3);
    EXPECT_EQ(a.Rnn(), 1);
    // Left lines stand at list index = fkIdx, from the outermost item in.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(V(a.GetItem(i)->fkIdx), i);
        EXPECT_EQ(V(a.GetItem(i)->MstIdx), 3 - i);
        EXPECT_EQ(V(a.GetItem(i)->MstLR), 0);
        EXPECT_EQ(V(a.GetItem(i)->MstDD), 4.0 - i);
        EXPECT_EQ(V(a.GetItem(i)->MstAttr), 4 - i);
    }
    EXPECT_EQ(V(a.GetItem(5)->fkIdx), 4);
    EXPECT_EQ(V(a.GetItem(5)->MstLR), 1);
    EXPECT_EQ(V(a.GetItem(5)->MstDD), 3.25);
    EXPECT_EQ(a.IndexOfFkIdx(0), 4);
    EXPECT_EQ(a.IndexOfFkIdx(-1), 0);
    EXPECT_EQ(a.IndexOfFkIdx(9), -1);
}

TEST(FukuInfo, NamesAreCutAtTwentyBytes) {
    // 10 double-byte characters fill the field with no NUL after them.
    const std::string ten = "一二三四五六七八九十";
    OfkFixture f({Area{{{kLane, ten + "超", 3.0}}, {}}});
    TFukuBlock b;
    b.MakeFkList(f.Block(), true);
    EXPECT_EQ(b.GetItems(0).Names()[1], std::string("左:") + ten);
}

// Line styles by hand from the rules: centre between lanes of 5.5 m or more
// solid yellow; a lane's outer edge next to a non-lane solid white; between
// lanes dashed white; a strip towards the centre solid white on its inner side.
TEST(FukuInfo, DefaultLineStyles) {
    struct Case {
        const char* what;
        std::vector<Item> left, right;
        std::vector<std::pair<int, int>> styles;
    } cases[] = {
        {"one lane each side 2.75",
         {{kLane, "L", 2.75}},
         {{kLane, "R", 2.75}},
         {{0, 0}, {0, 1}, {-2, 1}, {0, 1}}},
        {"one lane each side 2.7",
         {{kLane, "L", 2.7}},
         {{kLane, "R", 2.7}},
         {{0, 0}, {0, 1}, {0, 1}, {0, 1}}},
        {"lanes and shoulders",
         {{kLane, "L", 3.5}, {kShoulder, "S", 0.75}},
         {{kLane, "L", 3.5}, {kShoulder, "S", 0.75}},
         {{0, 0}, {0, 1}, {-4, 2}, {-2, 1}, {-4, 2}, {0, 1}}},
        {"two lanes a side",
         {{kLane, "a", 3.5}, {kLane, "b", 3.5}, {kShoulder, "S", 0.75}},
         {{kLane, "a", 3.5}, {kLane, "b", 3.5}, {kShoulder, "S", 0.75}},
         {{0, 0}, {0, 1}, {-4, 2}, {-3, 1}, {-2, 1}, {-3, 1}, {-4, 2}, {0, 1}}},
        {"strip at the centre",
         {{kStrip, "C", 0.25}, {kLane, "L", 3.5}},
         {{kStrip, "C", 0.25}, {kLane, "L", 3.5}},
         {{0, 0}, {0, 1}, {-4, 0}, {0, 1}, {-4, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfkFixture f({Area{c.left, c.right}});
        TFukuBlock b;
        b.MakeFkList(f.Block(), true);
        auto s = Styles(b.GetItems(0));
        // The centre line (index 0) is never visited; MakeFkList left it 0/1.
        s[0] = {0, 0};
        EXPECT_EQ(s, c.styles);
    }
}

TEST(FukuInfo, RunIndicesFollowTheLanesFromFiveAndAHalfMetres) {
    for (double w : {2.7, 2.75}) {
        OfkFixture f({Area{{{kLane, "L", w}, {kShoulder, "S", 1}}, {{kLane, "R", w}}}});
        TFukuBlock road, rail;
        road.MakeFkList(f.Block(), true);
        road.InitRunIdx(true);
        rail.MakeFkList(f.Block(), false);
        rail.InitRunIdx(false);
        const TFukuInfo& a = road.GetItems(0);
        // List: centre line, 左:S, 左:L, 幅員中心, 右:R.
        if (w < 2.75) {
            EXPECT_EQ(a.RunIdx(), 3);
            EXPECT_EQ(a.RunIdxRev(), 3);
        } else {
            EXPECT_EQ(a.RunIdx(), 2);
            EXPECT_EQ(a.RunIdxRev(), 4);
            EXPECT_EQ(a.RunFkIdx(), 2);
            EXPECT_EQ(a.RunFkIdxRev(), 3);
        }
        EXPECT_EQ(rail.GetItems(0).Names()[3], "軌道中心");
        EXPECT_EQ(rail.GetItems(0).RunIdx(), 3);
        EXPECT_EQ(rail.GetItems(0).RunIdxRev(), 3);
    }
    TFukuInfo empty;
    EXPECT_THROW(empty.RunFkIdx(), EListError);
}

TEST(FukuInfo, EqualAndEqualStruct) {
    OfkFixture f({Area{{{kLane, "L", 3.5}}, {{kLane, "R", 3.5}}}, {{}, {}}});
    TFukuData a, b;
    for (TFukuData* d : {&a, &b}) {
        d->GetItems(d->Add()).MakeFkList(f.Block(), true);
        d->GetItems(0).InitRunIdx(true);
    }
    EXPECT_TRUE(a.Equal(b));
    b.GetItems(0).GetItems(0).GetItem(2)->LStyle = -3;
    b.GetItems(0).GetItems(0).SetRunIdx(0);
    EXPECT_FALSE(a.Equal(b));
    EXPECT_TRUE(a.Equal_Struct(b));
    b.GetItems(0).GetItems(0).GetItem(1)->MstDD = 3.5000000001;
    EXPECT_FALSE(a.Equal_Struct(b));
    b.GetItems(0).GetItems(0).GetItem(1)->MstDD = 3.5;
    b.GetItems(0).GetItems(0).SetName(1, "左:l");
    EXPECT_FALSE(a.Equal_Struct(b));
    b.GetItems(0).Delete(1);
    EXPECT_FALSE(a.Equal_Struct(b));

    // Assignment copies records with their reserved bytes, not the header.
    TFukuData c;
    a.GetItems(0).GetItems(0).GetItem(1)->Reserved[7] = 0x5A;
    a.AssignTo(c);
    EXPECT_TRUE(c.Equal(a));
    EXPECT_EQ(V(c.GetItems(0).GetItems(0).GetItem(1)->Reserved[7]), 0x5A);
    c.GetItems(0).GetItems(0).GetItem(1)->MstIdx = 7;
    EXPECT_EQ(V(a.GetItems(0).GetItems(0).GetItem(1)->MstIdx), 0);
}

std::vector<std::uint8_t> Save(const TFukuData& d) {
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

// A route of two blocks with edited styles and reserved bytes.
void FillRoute(TFukuData& d) {
    static OfkFixture f(
        {Area{{{kLane, "車線", 3.5}, {kShoulder, "路肩", 0.75}}, {{kLane, "車線", 3.5}}}, {{}, {}}});
    d.Clear();
    for (int k = 0; k < 2; ++k) {
        TFukuBlock& b = d.GetItems(d.Add());
        b.MakeFkList(f.Block(), k == 0);
        b.InitRunIdx(true);
    }
    d.GetItems(0).GetItems(0).GetItem(1)->LStyle = 3;
    d.GetItems(0).GetItems(0).GetItem(1)->Reserved[119] = 0xEE;
}

TEST(FukuInfo, BlockStreamLayout) {
    TFukuData d;
    FillRoute(d);
    const auto bytes = Save(d);
    TMemoryStream m(bytes);
    std::int32_t blocks = 0;
    ReadValue(m, blocks);
    EXPECT_EQ(blocks, 2);
    std::uint8_t head[8];
    m.ReadBuffer(head, 8);
    const std::uint8_t want[8] = {'F', 'K', 'L', 0x1A, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(head, want, 8), 0);
    std::int32_t areas = 0, lnn = 0, rnn = 0, run = 0, rev = 0, count = 0;
    ReadValue(m, areas);
    ReadValue(m, lnn);
    ReadValue(m, rnn);
    ReadValue(m, run);
    ReadValue(m, rev);
    ReadValue(m, count);
    EXPECT_EQ(areas, 2);
    EXPECT_EQ(lnn, 2);
    EXPECT_EQ(rnn, 1);
    EXPECT_EQ(run, 2);
    EXPECT_EQ(rev, 4);
    EXPECT_EQ(count, 5);
    // "中心線" in code page 932 is six bytes, then the 152 record bytes.
    std::uint32_t len = 0;
    ReadValue(m, len);
    EXPECT_EQ(len, 6u);
    std::uint8_t name[6];
    m.ReadBuffer(name, 6);
    const std::uint8_t cp932[6] = {0x92, 0x86, 0x90, 0x53, 0x90, 0xFC};
    EXPECT_EQ(std::memcmp(name, cp932, 6), 0);
    std::int32_t rec[6];
    m.ReadBuffer(rec, sizeof rec);
    EXPECT_EQ(rec[0], -1);
    EXPECT_EQ(rec[2], 1);
    ReadSkip(m, 152 - 24);
    // The second record keeps its reserved byte at its end.
    ReadValue(m, len);
    ReadSkip(m, len);
    std::uint8_t r2[152];
    m.ReadBuffer(r2, 152);
    EXPECT_EQ(r2[4], 3);
    EXPECT_EQ(r2[151], 0xEE);

    TMemoryStream in(bytes);
    TFukuData back;
    back.LoadFromStream(in);
    EXPECT_TRUE(back.Equal(d));
    EXPECT_EQ(Save(back), bytes);
    EXPECT_EQ(back.GetItems(0).GetItems(0).Head().Hi, 1);
}

// A block stream of the earlier version: no reverse run index in the areas.
std::vector<std::uint8_t> BlockVersion(std::uint16_t hi, std::uint32_t magic = kFukuBlockMagic) {
    TMemoryStream m;
    const TFKHEAD h{magic, 0, hi};
    m.WriteBuffer(&h, sizeof h);
    WriteValue(m, std::int32_t{1});
    for (std::int32_t v : {0, 0, 5})
        WriteValue(m, v);
    if (hi >= 1)
        WriteValue(m, std::int32_t{6});
    WriteValue(m, std::int32_t{1});
    WriteString(m, std::string("x"));
    TFukuInfoRec r{};
    r.fkIdx = 9;
    m.WriteBuffer(&r, sizeof r);
    return m.Bytes();
}

TEST(FukuInfo, BlockVersions) {
    {
        TMemoryStream m(BlockVersion(0));
        TFukuBlock b;
        b.LoadFromStream(m);
        EXPECT_EQ(m.Position(), m.Size());
        EXPECT_EQ(b.GetItems(0).RunIdx(), 5);
        EXPECT_EQ(b.GetItems(0).RunIdxRev(), 5);
        EXPECT_EQ(V(b.GetItems(0).GetItem(0)->fkIdx), 9);
        EXPECT_EQ(b.GetItems(0).Head().Hi, 0);
    }
    {
        TMemoryStream m(BlockVersion(1));
        TFukuBlock b;
        b.LoadFromStream(m);
        EXPECT_EQ(b.GetItems(0).RunIdxRev(), 6);
    }
    struct Bad {
        std::vector<std::uint8_t> bytes;
        const char* message;
    } bad[] = {{BlockVersion(2), "ReadError:TFukuBlock:Unknown Version"},
               {BlockVersion(1, 0x1A4C4B47), "ReadError:TFukuBlock"}};
    for (const Bad& c : bad) {
        TFukuData d;
        FillRoute(d);
        const auto before = Save(d);
        TMemoryStream m(c.bytes);
        try {
            d.GetItems(0).LoadFromStream(m);
            ADD_FAILURE() << "accepted";
        } catch (const EKelError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(Save(d), before);
    }
}

TEST(FukuInfo, AreaFileKeepsTheReverseRunIndex) {
    const auto dir = std::filesystem::temp_directory_path() / ("fuku_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "area.fk").string();
    TFukuData d;
    FillRoute(d);
    TFukuInfo& a = d.GetItems(0).GetItems(0);
    a.SetRunIdx(1);
    a.SetRunIdxRev(3);
    a.SaveToFile(file);
    TFukuInfo back;
    back.LoadFromFile(file);
    EXPECT_TRUE(back.Equal(a));
    EXPECT_EQ(back.RunIdxRev(), 3);
    // The same through the plain stream form.
    TMemoryStream m;
    a.SaveToStream(m);
    m.SetPosition(0);
    TFukuInfo s;
    s.LoadFromStream(m);
    EXPECT_TRUE(s.Equal(a));
    EXPECT_THROW(back.LoadFromFile((dir / "missing").string()), EKelError);
    EXPECT_TRUE(back.Equal(a));
    std::filesystem::remove_all(dir);
}

TEST(FukuInfo, ListOperations) {
    TFukuInfo a;
    a.Add("a");
    a.Insert("b", 0);
    a.Add("c");
    EXPECT_EQ(Names(a), (std::vector<std::string>{"b", "a", "c"}));
    a.Exchange(0, 2);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"c", "a", "b"}));
    a.GetItem(0)->MstDD = 1.5;
    a.Delete(1);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(V(a.GetItem(0)->MstDD), 1.5);
    a.SetCount(4);
    EXPECT_EQ(a.Names()[3], "");
    EXPECT_EQ(V(a.Last()->MstDD), 0.0);
    a.SetCount(1);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"c"}));
    EXPECT_THROW(a.GetItem(1), EListError);
    EXPECT_THROW(a.Insert("x", 3), EListError);
    EXPECT_THROW(a.Exchange(0, -1), EListError);
}

// Every prefix of a valid stream is refused and leaves the held data; seeded
// mutations either load or are refused, and what loads saves and loads to
// the same bytes.
TEST(FukuInfo, TruncationAndMutation) {
    TFukuData src;
    FillRoute(src);
    const auto bytes = Save(src);
    TFukuData held;
    FillRoute(held);
    held.GetItems(1).Delete(0);
    test::CheckTruncationAndMutation(bytes, held, 1234);
}

} // namespace
} // namespace kel
