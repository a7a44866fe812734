#include "core/values/RowAccess.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kel;

TEST(RowAccess, RoundDecimalsHalfAwayFromZero) {
    struct Case {
        double v;
        int n;
        double want;
    } cases[] = {{-2.5, 0, -3}, {2.5, 0, 3}, {1.23456, 3, 1.235}, {-1.23449, 4, -1.2345}, {0.0, 6, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundDecimals(c.v, c.n), c.want) << c.v << " " << c.n;
    // Far beyond the 64-bit range the value passes unchanged.
    EXPECT_EQ(RoundDecimals(1e300, 6), 1e300);
    EXPECT_TRUE(IsEqualRound6(1.0000004, 1.0));
    EXPECT_FALSE(IsEqualRound6(1.0000006, 1.0));
}

TEST(RowAccess, RowsAreClampedAndEmptyRecordsRefused) {
    TTeskSYU syu;
    std::memset(&syu, 0, sizeof syu);
    EXPECT_THROW(GetSyuDataRow(0, syu), ERangeError);
    EXPECT_THROW(GetSyuBreakRow(0, syu), ERangeError);
    std::vector<TTeskSYU_DATA> rows(3);
    std::vector<TTeskSYU_BREAK> brk(2);
    for (int i = 0; i < 3; ++i)
        rows[i].sta = 100.0 * i;
    brk[0].bsta1 = 1;
    brk[1].bsta1 = 2;
    syu.nn = 3;
    syu.data = rows.data();
    EXPECT_EQ(double(GetSyuDataRow(1, syu).sta), 100.0);
    EXPECT_EQ(double(GetSyuDataRow(99, syu).sta), 200.0);
    EXPECT_THROW(GetSyuDataRow(-1, syu), ERangeError);
    syu.bnn = 2;
    EXPECT_THROW(GetSyuBreakRow(0, syu), ERangeError); // count without a row block
    syu.break_ = brk.data();
    EXPECT_EQ(double(GetSyuBreakRow(7, syu).bsta1), 2.0);

    TTeskIPL2 ipl;
    std::memset(&ipl, 0, sizeof ipl);
    EXPECT_THROW(GetIPL2Row(0, ipl), ERangeError);
    std::vector<TTeskIPL2_DATA> ip(2);
    ipl.ipnn = 2;
    ipl.DATA = ip.data();
    EXPECT_EQ(&GetIPL2Row(5, ipl), &ip[1]);
    EXPECT_EQ(&GetIpl2DataRow(0, ipl), &ip[0]);
}
