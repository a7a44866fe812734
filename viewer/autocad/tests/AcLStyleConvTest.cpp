// Line-style conversion lists: the standard table, stream round trips with
// Japanese names, and refused streams that leave the list as it was.
#include "viewer/autocad/AcLStyleConv.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(AcLStyleConv, InitSxfGivesTheFifteenStandardRows) {
    TAcLStyleConvList l;
    l.Add().SetLStyle("old");
    l.InitSxf();
    ASSERT_EQ(l.Count(), 15);
    EXPECT_TRUE(l.GetItems(0).IsSolid());
    EXPECT_EQ(l.GetItems(0).LStyle(), "Continuous");
    EXPECT_EQ(l.GetItems(0).FileName(), "");
    EXPECT_EQ(l.GetItems(14).SxfNo(), 14);
    EXPECT_EQ(l.GetItems(14).LStyle(), "SXF_三点二短鎖線");
    EXPECT_EQ(l.GetItems(7).FileName(), "sxf.lin");
    EXPECT_THROW(l.GetItems(15), EListError);
    EXPECT_THROW(l.GetItems(-1), EListError);
    TAcLStyleConv c;
    c.SetSxfNo(3);
    c.Clear();
    EXPECT_EQ(c.SxfNo(), 0);
    EXPECT_EQ(c.LStyle(), "Continuous");
}

TEST(AcLStyleConv, StreamRoundTripWithJapaneseNames) {
    TAcLStyleConvList l;
    l.SetName("鉄道平面");
    l.SetProtect(true);
    auto& c = l.Add();
    c.SetSxfNo(9);
    c.SetFileName("線種/sxf.lin");
    c.SetLStyle("SXF_一点短鎖線");
    TMemoryStream m;
    l.SaveToStream(m);
    // Name, protect, count, then the conversion; strings in the code page.
    const AnsiString name = ToAnsi("鉄道平面");
    ASSERT_EQ(m.Size(), 4 + int64_t(name.size()) + 1 + 4 + 4 + 4 + int64_t(ToAnsi("線種/sxf.lin").size()) +
                            4 + int64_t(ToAnsi("SXF_一点短鎖線").size()));
    m.SetPosition(0);
    TAcLStyleConvList back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.Name(), "鉄道平面");
    EXPECT_TRUE(back.Protect());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetItems(0).SxfNo(), 9);
    EXPECT_EQ(back.GetItems(0).FileName(), "線種/sxf.lin");
    EXPECT_EQ(back.GetItems(0).LStyle(), "SXF_一点短鎖線");

    // Count 0 reads back empty, with its name and mark.
    TAcLStyleConvList empty;
    empty.SetName("空");
    TMemoryStream e;
    empty.SaveToStream(e);
    e.SetPosition(0);
    back.LoadFromStream(e);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.Name(), "空");
    EXPECT_FALSE(back.Protect());

    TAcLStyleConvList copy;
    copy.Assign(l);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetItems(0).LStyle(), "SXF_一点短鎖線");
}

TEST(AcLStyleConv, ShortOrCorruptStreamsLeaveTheListAsItWas) {
    TAcLStyleConvList src;
    src.InitSxf();
    src.SetName("標準");
    TMemoryStream m;
    src.SaveToStream(m);
    const auto bytes = m.Bytes();
    TAcLStyleConvList held;
    held.Add().SetLStyle("held");
    held.SetName("held");
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s(bytes.data(), cut);
        EXPECT_THROW(held.LoadFromStream(s), EReadError) << cut;
        ASSERT_EQ(held.Count(), 1) << cut;
        EXPECT_EQ(held.GetItems(0).LStyle(), "held");
        EXPECT_EQ(held.Name(), "held");
    }
    // A count beyond what the bytes can hold is refused before reading on.
    TMemoryStream big;
    WriteString(big, std::string("x"));
    WriteBoolean(big, false);
    WriteValue(big, int32_t{0x7FFFFFFF});
    big.SetPosition(0);
    EXPECT_THROW(held.LoadFromStream(big), EReadError);
    EXPECT_EQ(held.Count(), 1);
}

} // namespace
} // namespace kel
