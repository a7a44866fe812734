// The soil-layer list: management, change rules and its stream.
#include "GenkyouTestSupport.h"
#include "core/base/ProjectLib.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Lists are compared here through their serialized bytes: ListImage saves a list to memory and the
// bytes stand for its whole state. Most tests start from the list FillList builds, change one
// thing, and check what stays of the calculation and the route's attribute names. The stream tests
// reuse the same image for round trips, shortened input and damaged input.
std::vector<uint8_t> ListImage(const TAowDosouList& l) {
    TMemoryStream ms;
    l.SaveToStream(ms);
    return ms.Bytes();
}

// A list of three stations, the first calculated with lines, areas and cuts.
void FillList(TAowDosouList& l) {
    // Filling a list that already has these stations adds none, because AddSta returns the index
    // of a station it finds.
    for (double s : {0.0, 20.0, 40.0})
        l.AddSta(s);
    // The range is set before the station is marked calculated, since a change of EdDD clears the
    // calculation.
    l.SetStDD(-30);
    l.SetEdDD(30);
    l.SetIsSkipZero(false);
    TAowDosouData& d = l.Items(0);
    d.IsCalced = true;
    d.GenLine().AddPoint(TPointX{10, -10, 0});
    d.GenLine().AddPoint(TPointX{10, 10, 0});
    const int32_t k = d.SoilLines().AddLine();
    TAowDosouLine& s = d.SoilLines().Items(k);
    s.Name = "層1";
    s.Desc = "説明";
    s.Upper = "砂";
    s.Lower = "粘土";
    s.SoilLine().AddPoint(TPointX{5, -10, 0});
    s.SoilLine().AddPoint(TPointX{5, 10, 0});
    // The areas are made from the lines, so both lines need their points first.
    d.MakeArea();
    d.DoryouData().AddCutData("砂");
    d.DoryouData().Cut(0).CutArea().Add();
    d.DoryouData().Cut(0).CutArea().Items(0).AddPoint(TPointX{1, 2, 0});
    // Brings the station's two names, 砂 and 粘土, into the list's own AttrList, which the tests
    // below count.
    l.AddStaAttr(0);
}

TEST(DosouList, CountAddStaAndSearch) {
    TAowDosouList l;
    l.SetCount(3);
    EXPECT_EQ(3, l.Count());
    EXPECT_EQ(0.0, l.Items(2).dSta);
    EXPECT_TRUE(l.Items(2).StaEnabled());
    EXPECT_FALSE(l.Items(2).IsCalced);
    l.SetCount(0);
    EXPECT_EQ(0, l.Count());
    EXPECT_EQ(0, l.AddSta(10));
    EXPECT_EQ(1, l.AddSta(30));
    EXPECT_EQ(2, l.AddSta(20)); // appended at the end whatever its station
    // A difference of 1e-7 counts as the same station: index 0 comes back and the count stays 3.
    EXPECT_EQ(0, l.AddSta(10.0000001));
    EXPECT_EQ(3, l.Count());
    EXPECT_THROW(l.Items(3), ERangeError);
    EXPECT_THROW(l.Items(-1), ERangeError);
    // Reversal goes by position, not by value: 10, 30, 20 becomes 20, 30, 10.
    l.Reverse();
    EXPECT_EQ(20.0, l.Items(0).dSta);
}

TEST(DosouList, EnablingMaintainsTheRouteAttributes) {
    TAowDosouList one;
    FillList(one);
    one.SetCount(1);
    ASSERT_EQ(2, one.AttrList().Count());
    one.SetStaEnabled(0, false);
    EXPECT_EQ(0, one.AttrList().Count());
    one.SetStaEnabled(0, true);
    EXPECT_EQ(2, one.AttrList().Count());

    TAowDosouList l;
    FillList(l);
    l.Items(2).AttrList() = {"砂"};
    l.SetStaEnabled(2, false); // disabled items still hold their names
    l.SetStaEnabled(0, false);
    // 砂 survives because item 2 still holds it, while 粘土 came from item 0 alone and goes with it.
    EXPECT_EQ(0, l.AttrList().SearchAttrName("砂"));
    EXPECT_EQ(-1, l.AttrList().SearchAttrName("粘土"));
}

TEST(DosouList, ChangesThatClearTheCalculation) {
    TAowDosouList l;
    FillList(l);
    // A change of 0.00001 is treated as none, so the old 30.0 is kept and nothing is cleared; a
    // change of 1 below does clear.
    l.SetEdDD(30.00001);
    EXPECT_TRUE(l.Items(0).IsCalced);
    EXPECT_EQ(30.0, l.EdDD());
    l.SetEdDD(31);
    EXPECT_FALSE(l.Items(0).IsCalced);
    EXPECT_EQ(0, l.Items(0).SoilLines().Count());
    EXPECT_EQ(0, l.Items(0).GenLine().Count());
    EXPECT_EQ(1, l.Items(0).DoryouData().CutCount()); // earth volumes stay

    TAowDosouList x;
    FillList(x);
    x.SetNameToLXML("", "surface");
    x.SetIsMakeFromLandXML(true);
    // Filled again so that calculated data is present whatever the two setters did to it.
    FillList(x);
    x.SetDovName("other.dov"); // LandXML: the data stay
    EXPECT_EQ("other.dov", x.DovName());
    EXPECT_TRUE(x.Items(0).IsCalced);
    EXPECT_EQ(2, x.AttrList().Count());

    TAowDosouList y;
    FillList(y);
    y.SetDovName("a.dov"); // an unlisted file keeps the given name
    EXPECT_EQ("a.dov", y.DovName());
    EXPECT_EQ(0, y.AttrList().Count());
    FillList(y);
    // Letter case is ignored when names are compared, so this is no change and the calculation
    // stays.
    y.SetDovName("A.DOV"); // the same file by name
    EXPECT_TRUE(y.Items(0).IsCalced);
}

TEST(DosouList, StreamRoundTripAndOptionalTrailingItems) {
    TAowDosouList l;
    FillList(l);
    const auto b = ListImage(l);
    TMemoryStream ms(b);
    TAowDosouList back;
    back.LoadFromStream(ms);
    EXPECT_EQ(b, ListImage(back));
    // Equal images alone would not reveal a field that is never written, so a few values are read
    // back directly.
    EXPECT_EQ(-30.0, back.StDD());
    EXPECT_FALSE(back.IsSkipZero());
    ASSERT_EQ(3, back.Count());
    EXPECT_EQ("説明", back.Items(0).SoilLines().Items(0).Desc);
    EXPECT_EQ(1, back.Items(0).DoryouData().Cut(0).CutArea().Count());

    // A station without earth volumes and an area without its validity flag.
    TAowDosouData d;
    d.Assign(l.Items(0));
    TMemoryStream full;
    d.SaveToStream(full);
    TMemoryStream areas;
    d.AttrArea().SaveToStream(areas);
    std::vector<uint8_t> s = full.Bytes();
    // Drop the trailing earth-volume block: its length and content.
    TMemoryStream dor;
    d.DoryouData().SaveToStream(dor);
    // The block is last in the station's stream, a 4-byte length and then the content; content of
    // 100 bytes would mean cutting 104.
    s.resize(s.size() - 4 - size_t(dor.Size()));
    TMemoryStream shortStation(s);
    TAowDosouData e;
    // A cut is present beforehand, so the zero below shows that loading removes old cuts when the
    // block is absent.
    e.DoryouData().AddCutData("x");
    e.LoadFromStream(shortStation);
    EXPECT_EQ(0, e.DoryouData().CutCount());
    EXPECT_EQ(2u, e.AttrList().size());

    TAowAttrAreaData& a = d.AttrArea().Items(0);
    TMemoryStream oneArea;
    a.SaveToStream(oneArea);
    std::vector<uint8_t> ab = oneArea.Bytes();
    // The validity flag is the final byte; without it the load still succeeds and the flag reads
    // false.
    ab.pop_back();
    TMemoryStream shortArea(ab);
    TAowAttrAreaData a2;
    a2.LoadFromStream(shortArea);
    EXPECT_FALSE(a2.ValidAttrArea());
    EXPECT_EQ(a.AttrAreaList().Count(), a2.AttrAreaList().Count());
}

TEST(DosouList, AssignLeavesExactlyTheSourcesNamesAndCuts) {
    TAowDosouList l;
    FillList(l);
    TAowDosouData d;
    // The target starts with more names and cuts than the source, three against two and two
    // against one, so any leftover would show.
    d.AttrList() = {"a", "b", "c"};
    d.DoryouData().AddCutData("q");
    d.DoryouData().AddCutData("r");
    d.Assign(l.Items(0));
    EXPECT_EQ(l.Items(0).AttrList(), d.AttrList());
    ASSERT_EQ(1, d.DoryouData().CutCount());
    EXPECT_EQ("砂", d.DoryouData().Cut(0).AttrName);
}

TEST(DosouList, ChangedAlignmentIsNoticedRowByRow) {
    test::ScratchDir dir;
    TARAData a;
    a.Setnn(3);
    for (int i = 0; i < 3; ++i) {
        a.GetData(i)->sta = 100.0 * i;
        a.GetData(i)->curve = 1;
    }
    a.Memory().ssta = 0;
    a.Memory().esta = 200;
    ASSERT_TRUE(a.SaveToFile(dir.File("r.ARA")));
    TAowDosouList l;
    l.SetARAData(dir.File("r.ARA"));
    EXPECT_FALSE(l.ARAData().IsEmpty());
    EXPECT_FALSE(l.ChkChangeARA(dir.File("r.ARA")));
    // Only the middle row moves, from 100 to 100.5; row count and end stations stay equal, so the
    // rows themselves must be compared.
    a.GetData(1)->sta = 100.5;
    ASSERT_TRUE(a.SaveToFile(dir.File("s.ARA")));
    EXPECT_TRUE(l.ChkChangeARA(dir.File("s.ARA")));
    // The alignment travels in the list's stream.
    const auto b = ListImage(l);
    TMemoryStream ms(b);
    TAowDosouList back;
    back.LoadFromStream(ms);
    // No SetARAData was called on this list, so the comparison rests on the alignment read from
    // the stream.
    EXPECT_FALSE(back.ChkChangeARA(dir.File("r.ARA")));
    EXPECT_EQ(dir.File("r.ARA"), back.ARAName());
}

TEST(DosouList, TruncationsAndMutationsFailCleanly) {
    TAowDosouList l;
    FillList(l);
    const auto b = ListImage(l);
    TAowDosouList keep;
    FillList(keep);
    const auto keepImage = ListImage(keep);
    // Tries every proper prefix, from empty to one byte short.
    for (size_t n = 0; n < b.size(); ++n) {
        TMemoryStream ms(std::vector<uint8_t>(b.begin(), b.begin() + std::ptrdiff_t(n)));
        try {
            keep.LoadFromStream(ms);
            // A prefix that loads replaces the contents, so the list is rebuilt to match keepImage
            // for the next length.
            keep.Clear();
            FillList(keep);
        } catch (const EKelError&) {
            // A failed load must leave the earlier contents unchanged, byte for byte.
            ASSERT_EQ(keepImage, ListImage(keep)) << n;
        }
    }
    // The fixed seed gives the same mutations on each run.
    std::mt19937 rng(170);
    for (int round = 0; round < 300; ++round) {
        auto m = b;
        for (int k = 0; k < 3; ++k)
            m[rng() % m.size()] = uint8_t(rng());
        TMemoryStream ms(m);
        TAowDosouList g;
        try {
            // Success and EKelError are both accepted; any other exception escapes and fails the
            // test.
            g.LoadFromStream(ms);
        } catch (const EKelError&) {
        }
    }
}

} // namespace
} // namespace kel
