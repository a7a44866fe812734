/*
 * Tests reading and writing of the alignment record TTeskSYU as a binary image, as a file and as
 * bytes in memory. MakeSyu builds a record, Image writes it and Read reads it back, and tests edit
 * the bytes between these steps to form older or damaged images. Offsets written as 8 plus a
 * number count from the record, which follows an 8-byte header. Records come from the library as
 * raw pointers, so each test has to release its own with TeskSYU_Free.
 */
#include "engine/roaddata/AraFile.h"
#include "RoadDataTestSupport.h"
#include "core/values/DebugMemo.h"
#include "core/values/TeskSyuExt.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <filesystem>

namespace kel {
namespace {

using test::V;

// An alignment of nn straight rows and bnn breaks with start-station info.
TTeskSYU* MakeSyu(int nn, int bnn) {
    TTeskSYU* r = TeskSYU_New();
    std::strcpy(r->comment, "route");
    r->syubetu = 3;
    r->kmh = 4;
    r->sokpit = 100;
    r->ssta = 0;
    r->esta = 100.0 * (nn > 0 ? nn - 1 : 0);
    r->AxisType = 4;
    r->AXISNO = 9;
    r->inputflg = 0;
    r->TrafficVolume = 1234;
    // Reading fills in defaults for a record that lacks these version marks, so they must be set
    // for the values here to come back unchanged.
    InitAraV50(*r);
    InitAraV55(*r);
    r->nn = nn;
    r->data = roaddata::AllocRows<TTeskSYU_DATA>(nn);
    for (int i = 0; i < nn; ++i) {
        TTeskSYU_DATA& d = r->data[i];
        std::snprintf(d.sokmei, sizeof d.sokmei, "P%d", i);
        d.sta = 100.0 * i;
        // The last row only closes the line, with length 0 and the end kind. Three rows stand at
        // 0, 100 and 200 with lengths 100, 100 and 0, which agrees with the end station of 200.
        d.len = i + 1 < nn ? 100 : 0;
        d.curve = i + 1 < nn ? 1 : kSyuEndKind;
        d.x1 = 100.0 * i;
        d.y1 = 5;
        d.x2 = 100.0 * (i + 1);
        d.y2 = 5;
    }
    r->bnn = bnn;
    r->break_ = roaddata::AllocRows<TTeskSYU_BREAK>(bnn);
    for (int i = 0; i < bnn; ++i) {
        std::snprintf(r->break_[i].name, 20, "B%d", i);
        r->break_[i].bsta1 = 50.0 + i;
        r->break_[i].bsta2 = 60.0 + i;
        // Starts at 1, so that a flag lost on the way, which reads as 0, is noticed.
        r->break_[i].correct = uint8_t(i + 1);
    }
    // These values travel in the extension block at the end of the image, not in the record or its
    // rows.
    TTeskSYU_StartStaInfo& info = TTeskSYU_GetStartStaInfo(*r);
    info.FMode = 2;
    info.FOldSta = 1.5;
    info.FNewSta = 2.5;
    info.FSyuIdx = 7;
    info.FOtherAraFileName = "他.ARA";
    return r;
}

// A failed write is reported but the bytes so far are still returned, so a test goes on after it.
std::vector<uint8_t> Image(TTeskSYU& r) {
    TMemoryStream ms;
    EXPECT_TRUE(TeskSYU_WriteStream(ms, r));
    return ms.Bytes();
}

// Returns null when the read is refused; otherwise the caller owns the record. Pass ok where a
// refusal is an expected result.
TTeskSYU* Read(const std::vector<uint8_t>& bytes, bool* ok = nullptr) {
    TMemoryStream ms(bytes);
    TTeskSYU* r = nullptr;
    const bool b = TeskSYU_ReadStream(ms, r, "x.ARA");
    if (ok)
        *ok = b;
    return r;
}

TEST(AraFile, ImageLayoutAndByteIdenticalRoundTrip) {
    TTeskSYU* r = MakeSyu(3, 2);
    const auto img = Image(*r);
    const uint8_t header[8] = {0x00, 0x41, 0x52, 0x41, 0x30, 0x37, 0x30, 0x00};
    ASSERT_GE(img.size(), 8u);
    EXPECT_EQ(0, std::memcmp(img.data(), header, 8));
    // 8 + 652 + rows + 36-byte breaks + flags, then the framed extension.
    const size_t fixed = 8 + 652 + 232 * 3 + 37 * 2;
    uint32_t outer = 0, inner = 0;
    std::memcpy(&outer, img.data() + fixed, 4);
    std::memcpy(&inner, img.data() + fixed + 4, 4);
    // Nothing may follow the extension. The outer length also counts the four bytes of the inner
    // length word, hence the difference of 4.
    EXPECT_EQ(img.size(), fixed + 4 + outer);
    EXPECT_EQ(outer, inner + 4);
    // The reference slots are zero on disk.
    for (size_t o : {size_t(8 + 219), size_t(8 + 640), size_t(8 + 648)})
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(0, img[o + k]);
    // The two counts stand directly before the slots at 640 and 648 and tell the reader how many
    // rows and breaks to expect.
    int32_t nn = 0, bnn = 0;
    std::memcpy(&nn, img.data() + 8 + 636, 4);
    std::memcpy(&bnn, img.data() + 8 + 644, 4);
    EXPECT_EQ(3, nn);
    EXPECT_EQ(2, bnn);

    bool ok = false;
    TTeskSYU* back = Read(img, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(3, V(back->nn));
    EXPECT_EQ(1234, V(back->TrafficVolume));
    EXPECT_EQ(200.0, V(back->data[2].sta));
    EXPECT_EQ(2, V(back->break_[1].correct));
    EXPECT_EQ(61.0, V(back->break_[1].bsta1 + 10));
    const TTeskSYU_StartStaInfo& info = TTeskSYU_GetStartStaInfo(*back);
    EXPECT_EQ(2, info.FMode);
    EXPECT_EQ(7, info.FSyuIdx);
    EXPECT_EQ("他.ARA", info.FOtherAraFileName);
    EXPECT_EQ(img, Image(*back));
    TeskSYU_Free(r);
    TeskSYU_Free(back);
    // Freeing also sets the caller's pointer to null.
    EXPECT_EQ(nullptr, back);
}

TEST(AraFile, OldFormsRead) {
    TTeskSYU* r = MakeSyu(2, 2);
    const auto img = Image(*r);
    // An image may stop here, before the flags, or after them, before the extension. The reader
    // has to accept both.
    const size_t afterBreaks = 8 + 652 + 232 * 2 + 36 * 2;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t correct1;
        bool ext;
    } cases[] = {
        {"no header", std::vector<uint8_t>(img.begin() + 8, img.end()), 2, true},
        {"ends after breaks", std::vector<uint8_t>(img.begin(), img.begin() + long(afterBreaks)), 0, false},
        {"ends after flags", std::vector<uint8_t>(img.begin(), img.begin() + long(afterBreaks + 2)), 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        TTeskSYU* b = Read(c.bytes, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(2, V(b->nn));
        EXPECT_EQ(c.correct1, V(b->break_[1].correct));
        EXPECT_EQ(c.ext, TTeskSYU_ExtendedDataOf(*b) != nullptr);
        TeskSYU_Free(b);
    }
    TeskSYU_Free(r);
}

TEST(AraFile, UnknownVersionIsRefusedWithTheNotice) {
    TTeskSYU* r = MakeSyu(2, 0);
    auto img = Image(*r);
    // Alters a single character of the header, which is enough to have the whole image refused.
    img[6] = '1';
    std::vector<std::string> memo;
    auto old = SetDebugMemoSink([&](const std::string& t) { memo.push_back(t); });
    TMemoryStream ms(img);
    TTeskSYU* b = nullptr;
    EXPECT_FALSE(TeskSYU_ReadStream(ms, b, "a.ARA"));
    // The sink refers to the local memo, so it is taken out again before the checks that could
    // leave the test early.
    SetDebugMemoSink(old);
    EXPECT_EQ(nullptr, b);
    ASSERT_EQ(1u, memo.size());
    EXPECT_EQ(std::string(kAraUnknownVersionText) + "a.ARA)", memo[0]);
    TeskSYU_Free(r);
}

TEST(AraFile, NormalisationsAfterReading) {
    struct Case {
        uint8_t axisNo;
        int32_t axisType;
        uint8_t wantAxisNo;
        int32_t wantType;
        const char* wantName; // UTF-8
    } cases[] = {
        {0, 1, 9, 1, "JGD2000"},      {20, 4, 9, 4, "JGD2011"}, {5, 5, 5, 5, "JGD2024"},
        {19, 2, 19, 2, "日本測地系"}, {3, 3, 3, 3, "keep"},     {3, 7, 3, 0, "keep"},
    };
    for (const Case& c : cases) {
        TTeskSYU* r = MakeSyu(2, 0);
        r->AXISNO = c.axisNo;
        r->AxisType = c.axisType;
        roaddata::SetFieldText(r->AxisName, 40, "keep");
        TTeskSYU* b = Read(Image(*r));
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(c.wantAxisNo, V(b->AXISNO));
        EXPECT_EQ(c.wantType, V(b->AxisType));
        EXPECT_EQ(c.wantName, roaddata::FieldText(b->AxisName, 40));
        if (c.axisType == 2) {
            // The field holds two bytes for each of the five characters, not the UTF-8 form used
            // in the table above.
            EXPECT_EQ(10u, std::strlen(b->AxisName));
        }
        TeskSYU_Free(r);
        TeskSYU_Free(b);
    }
}

// A record whose coordinate system reading would change (an empty route's
// zone 0, an unknown datum, a known datum under another name) is written
// as reading holds it: written, read and written again, the same bytes.
TEST(AraFile, AxisIsWrittenAsReadingHoldsIt) {
    const struct {
        uint8_t axisNo;
        int32_t axisType;
    } cases[] = {{0, 0}, {20, 4}, {255, 1}, {19, 2}, {3, 7}, {3, 3}, {9, 5}};
    for (const auto& c : cases) {
        // Packs both values into one number for the failure message: zone 20 with type 4 shows as
        // 2004.
        SCOPED_TRACE(int(c.axisNo) * 100 + c.axisType);
        TTeskSYU* r = MakeSyu(2, 0);
        r->AXISNO = c.axisNo;
        r->AxisType = c.axisType;
        roaddata::SetFieldText(r->AxisName, 40, "keep");
        const std::vector<uint8_t> first = Image(*r);
        TTeskSYU* b = Read(first);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(first, Image(*b));
        TeskSYU_Free(r);
        TeskSYU_Free(b);
    }
    // The record written from keeps its own fields.
    TTeskSYU* empty = TeskSYU_New();
    (void)Image(*empty);
    EXPECT_EQ(0, V(empty->AXISNO));
    TeskSYU_Free(empty);
}

TEST(AraFile, MissingVersionMarksGetDefaultsAndRailwayHostHidesIpNumbers) {
    for (bool railway : {false, true}) {
        TTeskSYU* r = MakeSyu(2, 0);
        auto img = Image(*r);
        std::memset(img.data() + 8 + 121, 0, 8); // V50HEAD
        std::memset(img.data() + 8 + 143, 0, 8); // V55HEAD
        img[8 + 171] = 4;                        // AxisType, cleared by the 5.5 defaults
        // The plus sign turns the lambda into a plain function pointer; without it the two
        // branches would have no common type. The source is asked while the defaults are filled
        // in, so it has to be in place before Read, and it is put back directly afterwards.
        auto old = roaddata::SetHostProductCodeSource(railway ? +[]() -> int32_t { return 214; } : nullptr);
        TTeskSYU* b = Read(img);
        roaddata::SetHostProductCodeSource(old);
        ASSERT_NE(nullptr, b);
        EXPECT_TRUE(IsAraV50(*b));
        EXPECT_TRUE(IsAraV55(*b));
        // The numbering starts at 1 with one digit for either host. Only the name type and the
        // hiding of numbers depend on the railway setting.
        EXPECT_EQ(1, V(b->SyuNameRule.StartIPNo));
        EXPECT_EQ(1, V(b->SyuNameRule.KetaIPNo));
        EXPECT_EQ(railway ? 1 : 0, V(b->SyuNameRule.NameType));
        EXPECT_EQ(railway ? 1 : 0, V(b->SyuNameRule.HideIpNo));
        EXPECT_EQ(0, V(b->AxisType));
        TeskSYU_Free(r);
        TeskSYU_Free(b);
    }
}

TEST(AraFile, EmptyAlignmentAndCopy) {
    TTeskSYU* r = MakeSyu(0, 0);
    TTeskSYU* c = nullptr;
    // An empty record copies to a new record with no row table, whereas a null source gives a null
    // result.
    TeskSYU_Copy(r, c);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0, V(c->nn));
    EXPECT_EQ(nullptr, V(c->data));
    EXPECT_EQ(Image(*r), Image(*c));
    TTeskSYU* none = nullptr;
    TeskSYU_Copy(nullptr, none);
    EXPECT_EQ(nullptr, none);
    TeskSYU_Free(r);
    TeskSYU_Free(c);
}

// A record held by value without extension data: writing it leaves it
// without one (nothing for its holder to free), and the image reads back
// with an empty extension.
TEST(AraFile, WritingAttachesNoExtensionData) {
    TTeskSYU held{};
    const std::vector<uint8_t> bytes = Image(held);
    EXPECT_EQ(nullptr, TTeskSYU_ExtendedDataOf(held));
    TTeskSYU* back = Read(bytes);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0, TTeskSYU_GetStartStaInfo(*back).FMode);
    TeskSYU_Free(back);
}

TEST(AraFile, FilesAndParSibling) {
    test::TempFolder dir;
    TTeskSYU* r = MakeSyu(3, 1);
    r->ExtInputFlg = 1;
    // The extension given is replaced on writing and on reading, so road.xyz, road.AHR and
    // road.ARA all mean the same file.
    ASSERT_TRUE(TeskSYU_WriteFile(dir.File("road.xyz"), *r));
    TTeskSYU* b = nullptr;
    // Projel is absent here: the project lookup must not fail the read.
    ASSERT_TRUE(TeskSYU_ReadFile(dir.File("road.AHR"), b));
    EXPECT_EQ(0, V(b->ExtInputFlg)); // no .PAR beside it
    EXPECT_EQ("route", roaddata::FieldText(b->comment, 80));
    // The content does not matter for this check; with the file present the stored flag is kept,
    // and without it the flag reads as 0.
    test::WriteBytes(dir.File("road.PAR"), {1});
    ASSERT_TRUE(TeskSYU_ReadFile(dir.File("road.ARA"), b));
    EXPECT_EQ(1, V(b->ExtInputFlg));
    TTeskSYU* keep = b;
    EXPECT_FALSE(TeskSYU_ReadFile(dir.File("missing.ARA"), b));
    // A failed read, whether the file is missing or empty, leaves the caller's record in place, so
    // b can still be used and must still be freed.
    EXPECT_EQ(keep, b);
    test::WriteBytes(dir.File("empty.ARA"), {});
    EXPECT_FALSE(TeskSYU_ReadFile(dir.File("empty.ARA"), b));
    EXPECT_EQ(keep, b);
    TeskSYU_Free(r);
    TeskSYU_Free(b);
}

// An image without the 1.01 mark (an older writer) and with the
// extended-input flag: read, saved and read again, the record stays the one
// the first reading gave, with and without the .PAR beside the file.
TEST(AraFile, ExtendedInputFlagKeepsAcrossOpenings) {
    test::TempFolder dir;
    for (bool withPar : {false, true}) {
        SCOPED_TRACE(withPar ? "with .PAR" : "without .PAR");
        TTeskSYU* r = MakeSyu(2, 1);
        auto img = Image(*r);
        img[8 + 216] = 0; // V101Flg
        img[8 + 217] = 1; // ExtInputFlg
        test::WriteBytes(dir.File("old.ARA"), img);
        // Removing a file that is not there is no error, so this also works on the first pass.
        std::filesystem::remove(dir.File("old.PAR"));
        if (withPar)
            test::WriteBytes(dir.File("old.PAR"), {1});
        TTeskSYU* first = nullptr;
        ASSERT_TRUE(TeskSYU_ReadFile(dir.File("old.ARA"), first));
        EXPECT_EQ(withPar ? 1 : 0, V(first->ExtInputFlg));
        // Reading adds the missing mark, so the save below stores it and the second read starts
        // from a marked record.
        EXPECT_EQ(1, V(first->V101Flg));
        const auto firstImage = Image(*first);
        // Overwrites the old image with the record as it was read. The .PAR beside it is
        // untouched, so both reads meet the same surroundings.
        ASSERT_TRUE(TeskSYU_WriteFile(dir.File("old.ARA"), *first));
        TTeskSYU* second = nullptr;
        ASSERT_TRUE(TeskSYU_ReadFile(dir.File("old.ARA"), second));
        EXPECT_EQ(V(first->ExtInputFlg), V(second->ExtInputFlg));
        EXPECT_EQ(firstImage, Image(*second));
        TeskSYU_Free(r);
        TeskSYU_Free(first);
        TeskSYU_Free(second);
    }
}

TEST(AraFile, ByteHeldRecords) {
    TTeskSYU* r = MakeSyu(3, 1);
    const auto bytes = AraRecordToBytes(*r);
    EXPECT_EQ(Image(*r), bytes);
    TTeskSYU* b = nullptr;
    ASSERT_TRUE(AraRecordFromBytes(bytes.data(), bytes.size(), b));
    EXPECT_EQ(bytes, AraRecordToBytes(*b));
    // 100 bytes end inside the fixed record. Unlike a failed TeskSYU_ReadFile, this leaves b null,
    // so only r is released below.
    EXPECT_FALSE(AraRecordFromBytes(bytes.data(), 100, b));
    EXPECT_EQ(nullptr, b);
    TeskSYU_Free(r);
}

TEST(AraFile, SiblingNames) {
    // The number selects the extension, which replaces the one in the name or is added when there
    // is none. An empty name stays empty.
    EXPECT_EQ("/d/r.KAT", AraFileNameOf(1, "/d/r.ARA"));
    EXPECT_EQ("/d/r.ARG", AraFileNameOf(8, "/d/r.ARA"));
    EXPECT_EQ("/d/r.ORE", AraFileNameOf(13, "/d/r"));
    EXPECT_EQ("", AraFileNameOf(1, ""));
}

TEST(AraFile, TruncationAndMutation) {
    TTeskSYU* r = MakeSyu(2, 2);
    test::TruncateAndMutate(Image(*r), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        bool ok = false;
        TTeskSYU* b = Read(bytes, &ok);
        // Success and a record must go together: a refused image may not leave a half-read record
        // behind.
        EXPECT_EQ(ok, b != nullptr);
        if (ok)
            out = Image(*b);
        // Also runs after a refusal, when b is null.
        TeskSYU_Free(b);
        return ok;
    });
    TeskSYU_Free(r);
}

} // namespace
} // namespace kel
