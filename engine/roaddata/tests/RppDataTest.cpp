/*
 * Checks the master list of plot paper sizes: its built-in records, the file image, the upgrade of
 * older files, comments, conversion to a printer paper record and list editing. A TRppData starts
 * with six built-in TTeskRPP_DATA records, and loading replaces them. The image is a 36-byte
 * title, the version at offset 36, four more bytes and then 228 bytes per record. Unlike the
 * stream reader, which raises on damage, LoadFromFile falls back to the built-in list and still
 * answers 1.
 */
#include "engine/roaddata/RppData.h"

#include "engine/roaddata/tests/MasterFolderFixture.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kel {
namespace {

class RppDataTest : public test::MasterFolderTest {};

TEST_F(RppDataTest, BuiltInListAndFileImage) {
    TRppData m;
    EXPECT_EQ(m.LoadFromFile(), 1);
    ASSERT_EQ(m.Count(), 6);
    EXPECT_EQ(m.GetComment(5), "Ａ１サイズ(余白20mm)(とじ代あり)");
    // An index just outside either end gives an empty comment instead of an exception.
    EXPECT_EQ(m.GetComment(-1), "");
    EXPECT_EQ(m.GetComment(6), "");
    ASSERT_EQ(m.SaveToFile(), 1);
    const auto bytes = test::ReadBytes(TRppData::GetDefaultFileName());
    ASSERT_EQ(bytes.size(), 36u + 4u + 4u + 6u * 228u);
    // Building the string from a char pointer stops at the first zero byte, so only the title is
    // compared and not the padding of its field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())),
              ToAnsi("線形図出力用紙設定ファイル").view());
    uint32_t ver = 0;
    std::memcpy(&ver, bytes.data() + 36, 4);
    EXPECT_EQ(ver, 12u);
    EXPECT_FALSE(m.NeedSaveToFile());
}

TEST_F(RppDataTest, Version11FileGetsTheTwoMarginPapersAppended) {
    TRppData m;
    // The higher index goes first, since deleting 4 would move the record at 5. The added record
    // then stands for one of the user's own, which leaves five.
    m.Delete(5);
    m.Delete(4);
    m.Add();
    TMemoryStream s;
    m.SaveToStream(s);
    uint32_t eleven = 11;
    // The version is patched in place to turn the current image into an older one. Loading it must
    // put the two margin papers behind the five stored records, at 5 and 6.
    std::memcpy(s.Memory() + 36, &eleven, 4);
    s.SetPosition(0);
    TRppData r;
    r.LoadFromStream(s);
    ASSERT_EQ(r.Count(), 7);
    EXPECT_EQ(r.GetComment(5), "Ａ１サイズ(余白20mm)");
    EXPECT_EQ(r.GetComment(6), "Ａ１サイズ(余白20mm)(とじ代あり)");
    const uint32_t twelve = 12;
    std::memcpy(s.Memory() + 36, &twelve, 4);
    s.SetPosition(0);
    r.LoadFromStream(s);
    EXPECT_EQ(r.Count(), 5) << "a version 12 file is taken unchanged";
}

TEST_F(RppDataTest, CommentsAndPaperRect) {
    TTeskRPP_DATA d;
    d.Clear();
    d.Cutline[2] = 1030;
    d.Cutline[3] = 728;
    EXPECT_EQ(d.MakeDefComment(), "1,030mm × 728mm");
    // An empty comment means that the text is made from the cut line size, and bDefComment reports
    // this.
    d.SetComment("");
    EXPECT_EQ(d.GetComment(), "1,030mm × 728mm");
    EXPECT_TRUE(d.bDefComment());
    d.Cutline[2] = 1234567;
    EXPECT_EQ(d.MakeDefComment(), "1,234,567mm × 728mm");
    d.Cutline[2] = 0;
    EXPECT_EQ(d.MakeDefComment(), "0mm × 728mm");

    // The packed paper record's fields by value, in their order.
    auto PaperFields = [](const TDiskSetPaper& q) {
        return std::vector<double>{q.nHeight, q.nWidth, q.nTop,           q.nBottom,
                                   q.nLeft,   q.nRight, double(q.nDirect)};
    };
    TRppData m;
    struct Case {
        int index;
        TDiskSetPaper p; // height, width, top, bottom, left, right, direction
        double cx, cy;
    };
    // The centre is that of the area inside the margins. For index 1 the left margin is 25 and the
    // right 10, so cx = 25 + (841 - 35) / 2 = 428; equal top and bottom margins leave cy at 594 /
    // 2 = 297.
    const Case cases[] = {
        {1, {841, 594, 10, 10, 25, 10, 1}, 428, 297},
        {3, {297, 210, 10, 10, 10, 10, 1}, 148.5, 105},
        {5, {841, 594, 20, 20, 40, 20, 1}, 430.5, 297},
    };
    for (const auto& c : cases) {
        TDiskSetPaper p;
        double cx = 0, cy = 0;
        m.RppToPaperRect(c.index, p, cx, cy);
        EXPECT_EQ(PaperFields(p), PaperFields(c.p));
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
    }
    TTeskRPP_DATA landscape = *m.Getdata2(1);
    // Swapping the two cut line sizes changes only the direction, from 1 to 0; height stays the
    // longer side, 841.
    landscape.Cutline[2] = 594;
    landscape.Cutline[3] = 841;
    TDiskSetPaper p;
    double cx, cy;
    landscape.RppToPaperRect(p, cx, cy);
    EXPECT_EQ(PaperFields(p), (std::vector<double>{841, 594, 10, 10, 25, 10, 0}));
}

TEST_F(RppDataTest, ListOperations) {
    TRppData m;
    m.Insert(0);
    EXPECT_EQ(m.GetComment(0), "0mm × 0mm");
    EXPECT_EQ(m.GetComment(1), "Ｂ１サイズ");
    m.Copy(2);
    EXPECT_EQ(m.GetComment(7), "Ａ１サイズ");
    // Both searches compare contents, so the copy at 7 is found at the first equal record, 2.
    EXPECT_EQ(m.IndexOf(m.Getdata2(7)), 2);
    EXPECT_EQ(m.FindData(*m.Getdata2(7)), 2);
    TRppData one;
    one.SetCount(1);
    one.Delete(0);
    EXPECT_EQ(one.Count(), 1) << "the last record stays";
    TRppData other;
    // Merge answers whether it added something. The two lists share all built-in records until one
    // margin is changed below.
    EXPECT_FALSE(m.Merge(other));
    other.Getdata2(0)->Margin[0] = 5;
    EXPECT_TRUE(m.Merge(other));
    // The insertion at 0 shifted the records of m by one, so its index 2 matches index 1 of other.
    EXPECT_TRUE(SameRppData(*m.Getdata2(2), *other.Getdata2(1)));
    EXPECT_FALSE(SameRppData(*m.Getdata2(1), *other.Getdata2(1)));
}

TEST_F(RppDataTest, BadFileGivesTheBuiltInList) {
    test::WriteBytes(TRppData::GetDefaultFileName(), {1, 2, 3});
    TRppData m;
    // The shortened list must not survive the failed read: all six built-in records come back.
    m.SetCount(1);
    EXPECT_EQ(m.LoadFromFile(), 1);
    EXPECT_EQ(m.Count(), 6);
}

TEST_F(RppDataTest, EmbeddedFormAndFuzz) {
    TRppData m;
    TMemoryStream f;
    WriteValue(f, int32_t(7));
    m.SaveToFilefp(f);
    // The embedded form starts at the current stream position, here behind the four bytes of the
    // leading integer.
    f.SetPosition(4);
    TRppData r;
    r.SetCount(0);
    r.LoadFromFilefp(f);
    EXPECT_TRUE(r.SameMstFile(m));

    TMemoryStream s;
    m.SaveToStream(s);
    test::TruncateAndMutate(s.Bytes(), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        TMemoryStream in(bytes);
        TRppData r;
        try {
            r.LoadFromStream(in);
        } catch (const EReadError&) {
            // A rejected image must leave the six built-in records in place; the false below tells
            // the loop that there is nothing to reload.
            EXPECT_EQ(r.Count(), 6);
            return false;
        }
        TMemoryStream o;
        r.SaveToStream(o);
        out = o.Bytes();
        return true;
    });
}

} // namespace
} // namespace kel
