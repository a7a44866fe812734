// Structure items and lists: station hits, names, counts, copies, sorting,
// reversing, edge stations and the slope-mode helpers.
#include "viewer/structures/CstBase.h"
#include "viewer/structures/CstBox.h"
#include "viewer/structures/CstBridge.h"
#include "viewer/structures/CstTunnel.h"

#include "core/base/AppPaths.h"
#include "engine/render/Lookup3.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <numbers>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

// The stations are stored in the order given, even when a is greater than b; the test of
// ResetRangeSta depends on that.
std::unique_ptr<TCETnlList> OneTunnel(double a, double b) {
    auto l = std::make_unique<TCETnlList>();
    l->GetItems(l->Add("T")).SetdSta1(a);
    l->GetItems(0).SetdSta2(b);
    return l;
}

// With no items both name checks return true, because true means that no fault was found.
// GetNameList must also drop what the caller's vector held before.
TEST(CstList, EmptyListAnswers) {
    TCEBrdList l;
    std::vector<std::string> names{"x"};
    l.GetNameList(names, true);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(l.IsHitSta(0));
    EXPECT_TRUE(l.ChkSameName());
    EXPECT_TRUE(l.ChkSpaceName());
    EXPECT_EQ(l.IndexOf(""), -1);
    EXPECT_THROW(l.GetCustomItems(0), EListError);
}

// An offset of 0.0000004 from an end still counts as a hit on it, while 0.000001 does not. So
// 100.000001 lies inside the range but is no longer the start, and 200.000001 is outside
// altogether.
TEST(CstList, StationHitsWithinHalfTolerance) {
    TCETnlList l;
    l.Add("T");
    l.GetItems(0).SetdSta1(100);
    l.GetItems(0).SetdSta2(200);
    struct {
        double sta;
        bool hit, hit1, hit2;
    } const cases[] = {
        {100, true, true, false},         {200, true, false, true},          {99.999, false, false, false},
        {99.9999996, true, true, false},  {100.0000004, true, true, false},  {100.000001, true, false, false},
        {200.0000004, true, false, true}, {200.000001, false, false, false}, {150, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sta);
        EXPECT_EQ(l.IsHitSta(c.sta), c.hit);
        EXPECT_EQ(l.IsHitSta1(c.sta), c.hit1);
        EXPECT_EQ(l.IsHitSta2(c.sta), c.hit2);
    }
    // A range passes when it lies within the item's stations. The start 100.0000004 is accepted as
    // equal to 100, but 100.000001 fails.
    EXPECT_TRUE(l.CompareRange(0, 100.0000004, 199.9999996));
    EXPECT_FALSE(l.CompareRange(0, 100.000001, 200));
}

// In the table, same is true when all names differ and space is true when no name is empty. Two
// empty names therefore fail both checks.
TEST(CstList, NamesTrimmedAndCaseFolded) {
    struct {
        std::vector<std::string> names;
        bool same, space;
    } const cases[] = {
        {{"Tunnel", "tunnel "}, false, true},
        {{" a", "A\t"}, false, true},
        {{"A", "B"}, true, true},
        {{"", ""}, false, false},
        {{"橋", "橋 "}, false, true},
        {{"Ａ", "ａ"}, true, true}, // full-width letters are not folded
        {{"x", ""}, true, false},
    };
    for (const auto& c : cases) {
        TCEBoxList l;
        for (const auto& n : c.names)
            l.Add(n);
        EXPECT_EQ(l.ChkSameName(), c.same) << c.names[0];
        EXPECT_EQ(l.ChkSpaceName(), c.space) << c.names[0];
    }
    TCEBoxList l;
    l.Add("Box-A");
    l.Add("box-b");
    EXPECT_EQ(l.IndexOf("BOX-B"), 1);
    // IndexOf ignores case but does not trim, unlike ChkSameName, so the trailing blank prevents a
    // match.
    EXPECT_EQ(l.IndexOf("box-b "), -1);
    std::vector<std::string> names;
    l.GetNameList(names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"[1]Box-A", "[2]box-b"}));
    l.GetNameList(names, false);
    EXPECT_EQ(names, (std::vector<std::string>{"Box-A", "box-b"}));
}

TEST(CstList, CountGrowthNamesAndCopies) {
    TCETnlList l;
    l.SetCount(2);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetItems(0).Name(), "トンネル");
    EXPECT_EQ(l.GetItems(1).Name(), "トンネル");
    l.GetItems(0).SetdSta1(10);
    l.GetItems(0).SetdSta2(20);
    // The copy takes over the stations and puts a prefix before the name, but it keeps an identity
    // of its own, so the two items can still be told apart.
    l.Copy(1, 0);
    EXPECT_EQ(l.GetItems(1).Name(), "コピートンネル");
    EXPECT_EQ(l.GetItems(1).dSta2(), 20);
    EXPECT_NE(l.GetItems(1).ID(), l.GetItems(0).ID());
    l.SetCount(1);
    EXPECT_EQ(l.GetItems(0).Name(), "トンネル");
    TCEBrdList b;
    b.SetCount(1);
    EXPECT_EQ(b.GetItems(0).Name(), "橋梁");
    TCEBoxList x;
    x.SetCount(1);
    EXPECT_EQ(x.GetItems(0).Name(), "ボックス");
    EXPECT_TRUE(x.IsBox());
    EXPECT_FALSE(b.IsBox());
}

TEST(CstList, SortInsertDeleteExchange) {
    TCEBoxList l;
    // Each name spells its start station, so the order after sorting can be read from the names.
    for (double s : {300.0, 100.0, 200.0}) {
        TCEBoxData& d = l.GetItems(l.Add(std::to_string(int(s))));
        d.SetdSta1(s);
        d.SetdSta2(s + 10);
    }
    l.Sort();
    EXPECT_EQ(l.GetItems(0).Name(), "100");
    EXPECT_EQ(l.GetItems(2).Name(), "300");
    l.Exchange(0, 2);
    EXPECT_EQ(l.GetItems(0).Name(), "300");
    l.Insert(1, "new");
    EXPECT_EQ(l.GetItems(1).Name(), "new");
    l.Delete(1);
    EXPECT_EQ(l.Count(), 3);
    // Three items remain, so 2 is the last valid index and deleting 3 has to throw.
    EXPECT_THROW(l.Delete(3), EListError);
    EXPECT_THROW(l.Insert(5, "x"), EListError);
}

TEST(CstList, ReverseAndShiftStations) {
    auto lp = OneTunnel(100, 300);
    TCETnlList& l = *lp;
    l.GetItems(0).SetdShiftE(0.25);
    // Each station s becomes 1000 - s and the ends then change places to stay ascending: 100..300
    // turns into 900..700 and is stored as 700..900. The side shift changes sign because left and
    // right swap.
    l.ReverseSta(0, 1000);
    EXPECT_DOUBLE_EQ(l.GetItems(0).dSta1(), 700);
    EXPECT_DOUBLE_EQ(l.GetItems(0).dSta2(), 900);
    EXPECT_DOUBLE_EQ(l.GetItems(0).dShiftE(), -0.25);
    // The stations move by the difference of the arguments, here 150 - 100 = 50.
    l.ShiftSta(100, 150);
    EXPECT_DOUBLE_EQ(l.GetItems(0).dSta1(), 750);
    EXPECT_DOUBLE_EQ(l.GetItems(0).dSta2(), 950);

    TCEBoxList b;
    for (double s : {100.0, 400.0}) {
        TCEBoxData& d = b.GetItems(b.Add(""));
        d.SetdSta1(s);
        d.SetdSta2(s + 50);
    }
    // Reversing also turns the order of the items: 400..450 becomes 550..600 and comes first,
    // 100..150 becomes 850..900 and comes second.
    b.ReverseSta(0, 1000);
    EXPECT_DOUBLE_EQ(b.GetItems(0).dSta1(), 550);
    EXPECT_DOUBLE_EQ(b.GetItems(1).dSta1(), 850);
    EXPECT_DOUBLE_EQ(b.GetItems(1).dSta2(), 900);

    auto rp = OneTunnel(300, 100);
    TCETnlList& r = *rp;
    r.ResetRangeSta();
    EXPECT_EQ(r.GetItems(0).dSta1(), 100);
    EXPECT_EQ(r.GetItems(0).dSta2(), 300);
}

// A route whose skewed lines meet the width edges at fixed offsets from the station.
class TSkewRoute : public TCSTRouteData {
public:
    // Handed back as the outcome of the search. CalcCstLrSta uses the stations on 0 and discards
    // them on 3.
    int result = 0;
    double left = -5, right = 5;
    int calls = 0;
    // The direction and width arguments are ignored, so the edge stations depend only on dSta and
    // the two offsets.
    int CalcDirFkSta(double dSta, double, double ASta[2]) override {
        ++calls;
        ASta[0] = dSta + left;
        ASta[1] = dSta + right;
        return result;
    }
};

TEST(CstItem, EdgeStationsOfSquareAndSkewedEnds) {
    TCEBrdData b;
    b.SetdSta1(100);
    b.SetdSta2(200);
    b.InitData(true, 0);
    TSkewRoute route;
    b.CalcCstLrSta(&route);
    EXPECT_EQ(route.calls, 0) << "square ends need no search";
    for (int lr = 0; lr < 2; ++lr) {
        EXPECT_EQ(b.GetCstLrSta(lr, 0), 100);
        EXPECT_EQ(b.GetCstLrSta(lr, 1), 200);
    }
    // Starts at a value that is no expected answer, which shows that the call really writes -1.
    int zone = 5;
    EXPECT_TRUE(b.CheckRangeLRSta(150, zone));
    EXPECT_EQ(zone, -1);
    EXPECT_TRUE(b.CheckRangeLRSta(100, zone));
    EXPECT_EQ(zone, -1);

    // The start abutment skewed: the left edge meets the width 5 before it.
    b.PierList().First().SetCrossAngle(kPi / 2 + 0.3);
    // The direction is the cross angle less a right angle, so a square end gives 0 and this one
    // 0.3.
    EXPECT_DOUBLE_EQ(b.GetCstDir(0), 0.3);
    EXPECT_EQ(b.GetCstDir(1), 0);
    b.CalcCstLrSta(&route);
    // Just the skewed start needs a search; the square end keeps 200 on both sides.
    EXPECT_EQ(route.calls, 1);
    EXPECT_EQ(b.GetCstLrSta(0, 0), 95);
    EXPECT_EQ(b.GetCstLrSta(1, 0), 105);
    EXPECT_EQ(b.GetCstLrSta(0, 1), 200);
    // Zone 0 is the skewed strip at the start, from 95 on the left edge to 105 on the right. At
    // 105 both edges have begun and the zone returns to -1. The tolerance lets 94.9999996 in but
    // keeps 200.000001 out.
    struct {
        double sta;
        bool in;
        int zone;
    } const cases[] = {{94, false, -1}, {94.9999996, true, 0}, {97, true, 0},   {104.9, true, 0},
                       {105, true, -1}, {150, true, -1},       {200, true, -1}, {200.000001, false, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(b.CheckRangeLRSta(c.sta, zone), c.in) << c.sta;
        EXPECT_EQ(zone, c.zone) << c.sta;
    }
    // A failed search keeps the end's own station on both sides.
    route.result = 3;
    b.CalcCstLrSta(&route);
    EXPECT_EQ(b.GetCstLrSta(0, 0), 100);
    EXPECT_EQ(b.GetCstLrSta(1, 0), 100);
    // Edges crossing over are put in order on each side.
    route.result = 0;
    route.left = 150;
    b.CalcCstLrSta(&route);
    // The left start is now 100 + 150 = 250, beyond the end at 200, so the two stations of that
    // side are swapped.
    EXPECT_EQ(b.GetCstLrSta(0, 0), 200);
    EXPECT_EQ(b.GetCstLrSta(0, 1), 250);
    // Without a route the structure's own stations.
    b.CalcCstLrSta(nullptr);
    EXPECT_EQ(b.GetCstLrSta(0, 0), 100);
    EXPECT_TRUE(b.IsCalcCstLrSta());
}

TEST(CstItem, HashIdIsLookup3OverBothStations) {
    // The shared lookup3 answers its published vectors.
    EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefu);
    // With no bytes to mix, the result is the start constant plus the seed, cut to 32 bits:
    // 0xdeadbeef added to itself gives 0xbd5b7dde.
    EXPECT_EQ(hashlittle("", 0, 0xdeadbeefu), 0xbd5b7ddeu);
    EXPECT_EQ(hashlittle("Four score and seven years ago", 30, 0), 0x17770551u);
    EXPECT_EQ(hashlittle("Four score and seven years ago", 30, 1), 0xcd628161u);
    auto lp = OneTunnel(100, 200);
    TCETnlList& l = *lp;
    const double a = 100, b = 200;
    // The hash of the first station seeds that of the second, so the order counts and 200, 100
    // gives another value. It runs over the raw bytes of the doubles, so stations must match bit
    // for bit.
    const std::uint32_t h1 = hashlittle(&a, 8, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(l.GetItems(0).HashID()), hashlittle(&b, 8, h1));
    EXPECT_NE(l.GetItems(0).HashID(), OneTunnel(200, 100)->GetItems(0).HashID());
    EXPECT_EQ(OneTunnel(100, 200)->GetItems(0).HashID(), l.GetItems(0).HashID());
}

TEST(CstItem, FreshIdentities) {
    TCETnlData a, b;
    EXPECT_NE(a.ID(), b.ID());
    // The high half of this byte holds the GUID version, and 4 marks a randomly generated one.
    EXPECT_EQ(a.ID()[7] >> 4, 4);
    const TCstGuid id = a.ID();
    // Clearing resets the contents but must leave the identity as it was.
    a.Clear();
    EXPECT_EQ(a.ID(), id);
}

TEST(CstUnit, SlopeModes) {
    // Operations 1 to 3 map to the mode one lower, 0 wraps round to 3, and anything outside 0 to 3
    // gives -1.
    const int conv[][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {-1, -1}};
    for (const auto& c : conv)
        EXPECT_EQ(ACOperationToNoriMode(c[0]), c[1]) << c[0];
    // The flag decides which mode number counts: 3 when it is true, 2 when it is false.
    EXPECT_TRUE(IsNoriModePlan3D(3, true));
    EXPECT_TRUE(IsNoriModePlan3D(2, false));
    EXPECT_FALSE(IsNoriModePlan3D(3, false));
    EXPECT_FALSE(IsNoriModePlan3D(0, true));
    EXPECT_FALSE(IsNoriModePlan3D(2, true));
}

TEST(CstUnit, RailDesignHostByFileName) {
    // The program name is shared state, so it is saved here and put back before the result is
    // checked.
    const std::string saved = RailDesignProgramName();
    EXPECT_FALSE(IsRailDesignHost());
    std::string exe = win::ExtractFileName(dwaGetExeName());
    // Upper case shows that the comparison ignores case. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    for (char& c : exe)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetRailDesignProgramName(exe);
    const bool asHost = IsRailDesignHost();
    SetRailDesignProgramName(saved);
    EXPECT_TRUE(asHost);
}

} // namespace
} // namespace kel
