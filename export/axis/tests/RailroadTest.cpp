// Railway main-point kinds, IP groups and names on hand-made rows: only
// sta, sr, para and er decide the kinds.
#include "export/axis/Railroad.h"

#include "export/axis/AxisExports.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kel {
namespace {

struct TRow {
    double sta, sr, para, er;
};

struct TRows {
    std::vector<TTeskSYU_DATA> data;
    TTeskSYU syu;
    explicit TRows(const std::vector<TRow>& rows) : data(rows.size()) {
        std::memset(&syu, 0, sizeof syu);
        for (size_t i = 0; i < rows.size(); ++i) {
            std::memset(&data[i], 0, sizeof data[i]);
            data[i].sta = rows[i].sta;
            data[i].sr = rows[i].sr;
            data[i].para = rows[i].para;
            data[i].er = rows[i].er;
        }
        syu.nn = int32_t(rows.size());
        syu.data = data.data();
        syu.ssta = rows.empty() ? 0 : rows[0].sta;
    }
};

// Straight, entry transition, arc, exit transition, straight, end point.
const std::vector<TRow> kSimpleCurve = {{0, 0, 0, 0},      {100, 0, 60, 300}, {160, 300, 0, 300},
                                        {260, 300, 60, 0}, {320, 0, 0, 0},    {420, 0, 0, 0}};

TEST(RailroadTest, SimpleCurve) {
    TRows r(kSimpleCurve);
    const auto k = GetSpKinds_Railroad(r.syu);
    const uint8_t kinds[] = {spBP, spBTC, spBCC, spECC, spETC, spEP};
    const int32_t groups[] = {0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(k[size_t(i)].flg, kinds[i]) << i;
        EXPECT_EQ(k[size_t(i)].IpNo, groups[i]) << i;
    }
    std::vector<TARASPKind> viaExport(6);
    ::dovGetSpKinds_Railroad(&r.syu, viaExport.data());
    EXPECT_EQ(std::memcmp(viaExport.data(), k.data(), 6 * sizeof(TARASPKind)), 0);
}

TEST(RailroadTest, NamesOfTheSimpleCurve) {
    TRows r(kSimpleCurve);
    char** names = nullptr;
    int32_t count = 0;
    ::dovSyuName_Railroad(&r.syu, 1, 2, "R", &names, &count);
    ASSERT_EQ(count, 6);
    const char* expected[] = {"RBP", "RBTC 01-0", "RBCC 01-0", "RECC 01-0", "RETC 01-0", "REP"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(names[i], expected[i]) << i;
        EXPECT_STREQ(r.data[size_t(i)].sokmei, expected[i]) << i;
        ::dovFreeMem(names[i]);
    }
    ::dovFreeMem(names);
    // Digits 0 counts as 1.
    const auto one = SyuName_Railroad(r.syu, 1, 0, "R");
    EXPECT_EQ(one[1], "RBTC 1-0");
}

TEST(RailroadTest, BrokenStraightAndTwoArcs) {
    // Two straights in a row: a break point, a new IP group.
    TRows s({{0, 0, 0, 0}, {50, 0, 0, 0}, {100, 0, 0, 0}});
    auto k = GetSpKinds_Railroad(s.syu);
    EXPECT_EQ(k[1].flg, spXXX);
    EXPECT_EQ(k[1].IpNo, 1);
    const auto names = SyuName_Railroad(s.syu, 1, 2, "");
    EXPECT_EQ(names[1], ToAnsi("折れ02-0").bytes());

    // Arcs turning the same way: a compound point in the same group.
    TRows same({{0, 0, 0, 0}, {10, 300, 0, 300}, {60, 500, 0, 500}, {90, 0, 0, 0}, {100, 0, 0, 0}});
    k = GetSpKinds_Railroad(same.syu);
    EXPECT_EQ(k[2].flg, spPCC);
    EXPECT_EQ(k[2].IpNo, k[1].IpNo);
    // Turning opposite ways: a reverse point and a new group.
    TRows opposite({{0, 0, 0, 0}, {10, 300, 0, 300}, {60, -500, 0, -500}, {90, 0, 0, 0}, {100, 0, 0, 0}});
    k = GetSpKinds_Railroad(opposite.syu);
    EXPECT_EQ(k[2].flg, spPRC);
    EXPECT_EQ(k[2].IpNo, k[1].IpNo + 1);
}

TEST(RailroadTest, NameIsCutOnACharacterBoundary) {
    TRows r(kSimpleCurve);
    // Ten double-byte characters (20 bytes): 19 bytes would end inside the
    // tenth, which is left out whole.
    const std::string header = ToAnsi("あいうえおかきくけこ").bytes();
    const auto names = SyuName_Railroad(r.syu, 1, 2, header);
    EXPECT_EQ(std::strlen(r.data[1].sokmei), 18u);
    EXPECT_EQ(std::string(r.data[1].sokmei), header.substr(0, 18));
    EXPECT_EQ(names[1].substr(0, 20), header); // the list keeps the whole name
}

TEST(RailroadTest, NearestMainPoint) {
    TRows r(kSimpleCurve);
    const struct {
        double sta;
        int32_t no;
    } cases[] = {
        {-5, 0},  {0, 0},   {40, 0},  {50, 0}, // 50 lies halfway: the earlier point
        {60, 1},  {100, 1}, {130, 1},          // 130 halfway between 100 and 160
        {131, 2}, {420, 5}, {999, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(::dovGetNearSyuNo(&r.syu, c.sta), c.no) << c.sta;
    EXPECT_EQ(::dovGetNearSyuNo(nullptr, 10), 0);
}

} // namespace
} // namespace kel
