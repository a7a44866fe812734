#include "engine/controls/ValueList.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace kel;

namespace {
std::vector<double> Values(const TValueList& l) {
    std::vector<double> v;
    for (int i = 0; i < l.Count(); ++i)
        v.push_back(l[i]);
    return v;
}
} // namespace

TEST(ValueList, SortedAdding) {
    TValueList l;
    EXPECT_TRUE(l.Sorted());
    l.Add(3);
    l.Add(1);
    l.Add(2);
    EXPECT_EQ(Values(l), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(l.Add(0.5), 3); // its place before sorting
    EXPECT_EQ(l[0], 0.5);
    EXPECT_EQ(l.IndexOf(2), 2);
    EXPECT_EQ(l.IndexOf(2.0000001), -1);
    l.SetSorted(false);
    l.Add(-1);
    EXPECT_EQ(Values(l), (std::vector<double>{0.5, 1, 2, 3, -1}));
    l.Exchange(0, 4);
    EXPECT_EQ(l[0], -1);
    l.SetSorted(true);
    EXPECT_EQ(Values(l), (std::vector<double>{-1, 0.5, 1, 2, 3}));
    EXPECT_THROW(l.GetValues(5), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    l.Insert(5, -7);
    EXPECT_EQ(l[0], -7);
}

TEST(ValueList, CustomSortAndEquality) {
    TValueList l;
    l.SetSorted(false);
    for (double v : {1.0, 3.0, 2.0})
        l.Add(v);
    l.CustomSort(nullptr, false);
    EXPECT_EQ(Values(l), (std::vector<double>{3, 2, 1}));
    TValueList c;
    c.Assign(l);
    EXPECT_TRUE(c.Equals(l));
    EXPECT_FALSE(c.Sorted());
    c.SetSorted(true);
    EXPECT_FALSE(c.Equals(l)); // Sorted flag and order differ
    TValueList e;
    e.CustomSort(nullptr, true);
    EXPECT_EQ(e.Count(), 0);
}

TEST(ValueList, StreamForm) {
    TValueList l;
    l.Add(2.5);
    l.Add(-1);
    TMemoryStream s;
    l.SaveToStream(s);
    ASSERT_EQ(s.Size(), 21);
    EXPECT_EQ(s.Bytes()[20], 1);
    s.SetPosition(0);
    TValueList r;
    r.Add(99);
    r.LoadFromStream(s);
    EXPECT_TRUE(r.Equals(l));
    EXPECT_EQ(Values(r), (std::vector<double>{-1, 2.5}));
}

TEST(ValueList, StreamTruncationAndMutation) {
    TValueList l;
    l.SetSorted(false);
    for (double v : {3.0, 1.0, 2.0})
        l.Add(v);
    TMemoryStream good;
    l.SaveToStream(good);
    const auto bytes = good.Bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream t(bytes.data(), cut);
        TValueList r;
        r.Add(42);
        EXPECT_THROW(r.LoadFromStream(t), EReadError) << cut;
        EXPECT_EQ(Values(r), (std::vector<double>{42})) << cut; // untouched
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        auto m = bytes;
        m[rng() % m.size()] = static_cast<uint8_t>(rng());
        if (round % 3 == 0)
            m[rng() % 4] = static_cast<uint8_t>(rng()); // the count
        TMemoryStream t(m.data(), m.size());
        TValueList r;
        try {
            r.LoadFromStream(t);
            EXPECT_LE(r.Count(), 3);
        } catch (const EReadError&) {
        }
    }
}

TEST(GridValues, RangesAndEquality) {
    TGridValues a, b;
    EXPECT_THROW(a.StationValues().GetStaValue(256), ERangeError);
    try {
        a.StationValues().GetStaValue(256);
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range Error [StaAry]");
    }
    try {
        a.OtherValues().GetOtherValue(-1);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range Error [OtherAry]");
    }
    EXPECT_TRUE(a.Equals(b));
    a.StationValues().GetStaValue(255).Add(20);
    a.OtherValues().GetOtherValue(31) = {"x", "y"};
    a.LengthValues().Add(1.5);
    a.MojiValues().push_back("文字");
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    EXPECT_TRUE(a.Equals(b));
    TGridOtherValues o1, o2;
    o1.SetOtherValue(3, {"a"});
    o2.Assign(o1);
    EXPECT_TRUE(o1.Equals(&o2));
    EXPECT_FALSE(o1.Equals(nullptr));
    EXPECT_FALSE(a.StationValues().Equals(nullptr));
}

TEST(GridValues, FontNameListOrder) {
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    SetFontEnumerator([] {
        return std::vector<TFontNameInfo>{{"zeta", false, false},          {"Tahoma", false, false},
                                          {"@Vertical", true, true},       {"Alpha", true, false},
                                          {"MS Sans Serif", false, false}, {"alpha2", false, false},
                                          {"Alpha", true, false}};
    });
    TGridOtherValues o;
    EXPECT_FALSE(o.FixedOnly());
    EXPECT_EQ(o.FontNameList(), (TGridStrings{"Tahoma", "MS Sans Serif", "Alpha", "alpha2", "zeta"}));
    o.SetFixedOnly(true);
    o.UpdateFontNameList();
    EXPECT_EQ(o.FontNameList(), (TGridStrings{"Alpha"}));
    o.SetPriorityFontName({"zeta"});
    EXPECT_EQ(o.FontNameList(), (TGridStrings{"Alpha"}));
    SetFontEnumerator(nullptr);
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(ComparePriorityFontNames("b", "a", {"b"}), -1);
    EXPECT_EQ(ComparePriorityFontNames("B", "a", {}), 1);
}
