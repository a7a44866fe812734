// The control-point tools driven through the tool manager over a window
// whose screen is the drawing scaled by 2 (one drawing unit, two pixels):
// the 6.5-pixel pick with the earlier point winning, refused picks, and
// each tool's edit of the set.
#include <gtest/gtest.h>

#include "engine/subeditors/CpTools.h"

using namespace kel;

namespace {

struct TScaledWindow : IBrelInterface {
    THeader Figure{};
    bool FigureUnderCursor = true;
    void ConvAxis1(double X, double Y, double& px, double& py) override {
        px = 2 * X;
        py = -2 * Y;
    }
    bool GetTanten(double dX, double dY, THeader*, int32_t, THitInfo& info) override {
        info.HitXYD.dX = dX;
        info.HitXYD.dY = dY;
        return true;
    }
    bool HitTest(double, double, THitTestEx& req) override {
        if (!FigureUnderCursor)
            return false;
        req.lpHeader = &Figure;
        return true;
    }
};

struct CpTools : ::testing::Test {
    TScaledWindow Win;
    TBrelToolManager Mgr{&Win};
    TCP Cp;
    void SetUp() override {
        RegisterCpTools();
        for (auto [name, x, y] : {std::tuple{"A", 0.0, 0.0}, {"B", 2.0, 0.0}, {"C", 10.0, 0.0}})
            Cp.Add(name, x, y, 1, 0, 0);
    }
    TToolBaseCp* Use(int32_t flag) {
        Mgr.SetToolFlg(flag);
        auto* t = dynamic_cast<TToolBaseCp*>(Mgr.CurTool());
        EXPECT_NE(t, nullptr);
        if (t)
            t->lpCpData = &Cp;
        return t;
    }
    bool Click(double x, double y) {
        THitXYD h{};
        h.dX = x;
        h.dY = y;
        bool q = false;
        return Mgr.SetHitXyd(h, q);
    }
    std::string Names() {
        std::string s;
        for (const TCP_Data& d : Cp.DataAry)
            s += d.Name.empty() ? "-" : d.Name;
        return s;
    }
};

} // namespace

TEST_F(CpTools, PickWithinSixAndAHalfPixelsEarlierWins) {
    TToolBaseCp* t = Use(kToolDelCp);
    ASSERT_NE(t, nullptr);
    struct Case {
        double x, y; // drawing position of the click
        int32_t expected;
    } cases[] = {
        {1.5, 0, 0},  // 3 px from A, 1 px from B: A is earlier
        {3.3, 0, 1},  // 6.6 px from A, 2.6 px from B
        {3.25, 0, 0}, // exactly 6.5 px from A
        {0, 3.3, -1}, // 6.6 px above A
        {10, -3, 2},  // 6 px below C
        {20, 20, -1},
    };
    for (const Case& c : cases) {
        double px = 0, py = 0;
        Win.ConvAxis1(c.x, c.y, px, py);
        EXPECT_EQ(t->HitCpData(px, py), c.expected) << c.x << ", " << c.y;
    }
    t->lpCpData = nullptr;
    EXPECT_EQ(t->HitCpData(0, 0), -1);
}

TEST_F(CpTools, DeleteRefusesMissesAndStaysCurrent) {
    Use(kToolDelCp);
    Click(20, 20);
    EXPECT_EQ(Names(), "ABC") << "a miss changes nothing";
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 0);
    Click(1.5, 0);
    EXPECT_EQ(Names(), "BC") << "A, the earlier of A and B, is deleted";
    ASSERT_EQ(Mgr.ToolFlg(), kToolDelCp) << "the tool stays current";
    Click(2, 0);
    Click(10, 0);
    EXPECT_EQ(Cp.cnn(), 0);
}

TEST_F(CpTools, AddMoveInsertExchange) {
    TToolBaseCp* add = Use(kToolAddCp);
    Click(7, 8);
    ASSERT_EQ(Cp.cnn(), 4);
    EXPECT_EQ(add->HitIdx1, 3);
    const TCP_Data& n = Cp.DataAry[3];
    EXPECT_TRUE(n.Name.empty() && n.desc.empty());
    EXPECT_EQ(n.xx, 7);
    EXPECT_EQ(n.yy, 8);
    EXPECT_EQ(n.ph + n.dd + n.dat, 0);

    Use(kToolMoveCp);
    Click(10, 0); // C
    Click(5, 5);
    EXPECT_EQ(Cp.DataAry[2].xx, 5);
    EXPECT_EQ(Cp.DataAry[2].yy, 5);
    EXPECT_EQ(Cp.DataAry[2].ph, 1) << "only the plan position moves";

    // Inserting at the first point puts the new point at index 0.
    Use(kToolIsnCp);
    Click(0, 0);
    Click(-4, -4);
    EXPECT_EQ(Names(), "-ABC-");
    EXPECT_EQ(Cp.DataAry[0].xx, -4);

    Use(kToolExchangeCp);
    Click(5, 5); // C
    Click(5, 5); // with itself
    EXPECT_EQ(Names(), "-ABC-");
    Click(5, 5);
    Click(7, 8); // the added point
    EXPECT_EQ(Names(), "-AB-C");
    // A refused second pick keeps the first.
    Click(7, 8);
    Click(50, 50);
    EXPECT_EQ(Mgr.CurTool()->ActionIndex(), 1);
}

TEST(CpExtendedHost, KindsAndVersions) {
    struct Case {
        int32_t kind;
        uint32_t version;
        bool extended;
    } cases[] = {
        {114, 0xA0002, false}, {114, 0xA0003, true}, {150, 0x80002, false},  {150, 0x80003, true},
        {152, 0x50002, false}, {152, 0x60000, true}, {113, 0xFFFFFF, false}, {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCpExtendedHost(c.kind, c.version), c.extended) << c.kind << " " << c.version;
}
