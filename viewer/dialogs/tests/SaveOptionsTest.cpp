/*
 * Checks the saved picture options, the list of video codecs and the rules that enable the save
 * controls. Picture records go out as bytes and come back through a reading step that clamps or
 * defaults bad values, both in memory and by way of a settings store. The codec list is compared
 * with a literal byte image, then read from input cut at each shorter length. The tests share no
 * state; the one that needs a store makes its own file and removes it.
 */
#include "viewer/dialogs/SaveOptions.h"

#include <gtest/gtest.h>

#include "platform/sys/KelError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kel {
namespace {

// Pins the 32-byte little-endian layout, so a moved field or a changed default fails here. The
// 0x60 at offset 12 is the DPI of 96; the eight bytes from offset 16 are the double 640 and the
// last eight are 480.
TEST(SaveOptions, DefaultPictureRecordIsTheDocumentedBytes) {
    const auto b = PictureInfoToBytes(TSavePictureInfo{});
    const std::array<std::uint8_t, 32> want = {0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0x60, 0, 0,    0,
                                               0, 0, 0, 0, 0, 0, 0x84, 0x40, 0, 0, 0, 0, 0,    0, 0x7E, 0x40};
    EXPECT_EQ(b, want);
}

TEST(SaveOptions, StoredRecordIsReadBackClampedOrDefaulted) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("s45opt_" + std::to_string(::getpid()) + ".txt")).string();
    {
        // The store lives in this inner block so that it is destroyed before its file and lock
        // file are removed.
        win::SettingsStore store(file);
        const std::string key = "Software\\Kel\\TeskRD";
        EXPECT_EQ(LoadReg_Picture(store, key).DPI, 96); // first start
        TSavePictureInfo i;
        i.SizeMode = 1;
        i.UnitMode = 2;
        i.LineWeight = 3;
        i.DPI = 300;
        i.Width = 12.5;
        SaveReg_Picture(store, key, i);
        const TSavePictureInfo r = LoadReg_Picture(store, key);
        EXPECT_EQ(r.UnitMode, 2);
        EXPECT_EQ(r.DPI, 300);
        EXPECT_DOUBLE_EQ(r.Width, 12.5);
        // A short value gives the defaults.
        store.SetValue(key, kSavePictureInfoValue, win::RegValue::Binary({1, 2, 3}));
        // SizeMode was saved as 1 above, so 0 shows that nothing of the earlier record is used
        // once the three bytes replace it.
        EXPECT_EQ(LoadReg_Picture(store, key).SizeMode, 0);
    }
    std::remove(file.c_str());
    std::remove((file + ".lock").c_str());
    // Values out of range are brought back into range.
    TSavePictureInfo bad;
    bad.SizeMode = 7;
    bad.UnitMode = 9;
    bad.LineWeight = -2;
    bad.DPI = 1 << 30;
    bad.Width = 1e300;
    bad.Height = std::nan("");
    auto bytes = PictureInfoToBytes(bad);
    const TSavePictureInfo c = PictureInfoFromBytes({bytes.begin(), bytes.end()});
    // Two ways of repair: SizeMode 7 goes to the nearest allowed value, while UnitMode 9 falls
    // back to 0 rather than to 2, which was accepted above.
    EXPECT_EQ(c.SizeMode, 1);
    EXPECT_EQ(c.UnitMode, 0);
    EXPECT_EQ(c.LineWeight, 0);
    EXPECT_EQ(c.DPI, kMaxPictureDPI);
    EXPECT_EQ(c.Width, kMaxPictureSide);
    // NaN compares false with both bounds, so a plain clamp would let it through; it has to be
    // caught apart and gives the default height.
    EXPECT_EQ(c.Height, 480.0);
}

TEST(SaveOptions, CodecListHoldsOnlyUncompressedAndStreams) {
    TVfwCodecList list;
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Names()[0], "無圧縮");
    const std::uint32_t handler = list.Last().fccHandler; // a copy: the record is packed
    EXPECT_EQ(handler, kFccDIB);
    // Add returns the entry's index. A name already in the list gives its existing index and adds
    // no entry, which is why "x" gets 1 next.
    EXPECT_EQ(list.Add("無圧縮"), 0);
    EXPECT_EQ(list.Add("x"), 1);
    list.GetItem(1).Quality = 7500;
    const auto bytes = list.SaveToBytes();
    // count, then 6 name bytes (code page 932) + 4 + 17 and 1 + 4 + 17.
    EXPECT_EQ(bytes.size(), 4u + (4 + 6 + 17) + (4 + 1 + 17));
    TVfwCodecList back;
    back.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(back.Count(), 2);
    const std::int32_t quality = back.GetItem(1).Quality;
    EXPECT_EQ(quality, 7500);
    // Every proper prefix has to throw, from no bytes at all (not even the count) up to one byte
    // short of the whole.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(back.LoadFromBytes(bytes.data(), n), EReadError) << n;
    EXPECT_EQ(back.Count(), 2); // a failed read leaves the list
    const TAviCompressOptions o = GetAviOpt(list.GetItem(0));
    EXPECT_EQ(o.fccType, kFccVids);
    // Entry 0 has no quality switched on, so the options carry all bits set, -1 when read as
    // signed, and not the stored number.
    EXPECT_EQ(o.dwQuality, 0xFFFFFFFFu);
}

// The stored list: names as code-page-932 bytes with their byte count, each
// followed by its packed 17-byte record.
TEST(SaveOptions, CodecListByteImageHoldsCodePageNames) {
    TVfwCodecList list;
    list.Add("コーデック");
    list.Last().fccHandler = 0x44495658; // "XVID"
    list.Last().EnableQuality = true;
    list.Last().Quality = 5000;
    const std::vector<std::uint8_t> want = {
        2,   0,   0,   0,                                                               // two entries
        6,   0,   0,   0,   0x96, 0xB3, 0x88, 0xB3, 0x8F, 0x6B,                         // "無圧縮"
        0,   0,   0,   0,   0,    0,    0,    0,                                        // no open compressor
        'D', 'I', 'B', ' ', 0,    0,    0,    0,    0,                                  // "DIB ", no quality
        10,  0,   0,   0,   0x83, 0x52, 0x81, 0x5B, 0x83, 0x66, 0x83, 0x62, 0x83, 0x4E, // "コーデック"
        0,   0,   0,   0,   0,    0,    0,    0,                                        //
        'X', 'V', 'I', 'D', 1,    0x88, 0x13, 0,    0,                                  // quality 5000
    };
    EXPECT_EQ(list.SaveToBytes(), want);

    // Read back from the bytes alone: the names come back as text, a stored
    // handle is not taken over.
    std::vector<std::uint8_t> stored = want;
    // Offset 14 is 4 bytes of count, 4 of name length and 6 of name, so this is the low byte of
    // the first record's handle.
    stored[14] = 0x55; // a handle of another session
    TVfwCodecList back;
    // A new list already holds one entry; clearing it makes sure that the names checked below come
    // from the bytes.
    back.Clear();
    back.LoadFromBytes(stored.data(), stored.size());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Names(), (std::vector<std::string>{"無圧縮", "コーデック"}));
    const std::uint64_t ic = back.GetItem(0).IC;
    const std::uint32_t fcc = back.GetItem(1).fccHandler;
    const std::int32_t quality = back.GetItem(1).Quality;
    EXPECT_EQ(ic, 0u);
    EXPECT_EQ(fcc, 0x44495658u);
    EXPECT_EQ(quality, 5000);
    // Equal to the image with a zero handle, not to the altered bytes that were read: the dropped
    // handle does not return on writing.
    EXPECT_EQ(back.SaveToBytes(), want);
}

TEST(SaveOptions, ControlStatesByTypeAndUnit) {
    EXPECT_TRUE(ModelOptionsEnabled(1));
    EXPECT_TRUE(ModelOptionsEnabled(2));
    EXPECT_FALSE(ModelOptionsEnabled(3));
    // A first argument of 0 switches off the whole group, and DPI with it, although the same unit
    // 1 enables DPI in the next case.
    const auto off = PicControlStates(0, 1);
    EXPECT_FALSE(off.Group);
    EXPECT_FALSE(off.DPI);
    const auto mm = PicControlStates(1, 1);
    EXPECT_TRUE(mm.DPI);
    EXPECT_EQ(mm.Decimals, 2);
    // Unit 0 counts in whole pixels: the sizes stay editable without decimals, and DPI has no use.
    const auto px = PicControlStates(1, 0);
    EXPECT_FALSE(px.DPI);
    EXPECT_TRUE(px.XSize);
    EXPECT_EQ(px.Decimals, 0);
}

} // namespace
} // namespace kel
