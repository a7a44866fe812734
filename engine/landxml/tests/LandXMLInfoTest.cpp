/*
 * Pins down the LandXML header record by exact bytes and values: how it goes to and from a plain
 * stream, how a mesh file carries it as a chunk, and how codes, labels, criteria versions and date
 * texts are derived from it. Stream tests write, set the position back to 0 and read into a second
 * record. Mesh file tests install the chunk handlers first, then save one TLuxFile and load the
 * bytes into another. The output version and the TZ variable are process-wide, so the tests that
 * change them also set them back.
 */
#include <gtest/gtest.h>

#include "core/base/Stream.h"
#include "engine/gis/LuxChunks.h"
#include "engine/landxml/BuildTime.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/tin/LuxFile.h"

#include <cstring>

using namespace kel;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b)
        v.push_back(uint8_t(x));
    return v;
}

void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& w) {
    v.insert(v.end(), w.begin(), w.end());
}

std::vector<uint8_t> SaveLux(TLuxFile& f) {
    TMemoryStream m;
    f.SaveToStream(m);
    return m.Bytes();
}

void LoadLux(TLuxFile& f, const std::vector<uint8_t>& b) {
    TMemoryStream m;
    m.WriteBuffer(b.data(), int64_t(b.size()));
    m.SetPosition(0);
    f.LoadFromStream(m);
}

// The file without the chunk of that type.
std::vector<uint8_t> WithoutChunk(std::vector<uint8_t> file, uint8_t type) {
    // Chunks follow a 16-byte file header. Each has one type byte, a four-byte size and then that
    // many bytes of content, so a chunk with 10 bytes of content takes 15.
    size_t p = 16;
    // A chunk head of 5 bytes must still fit, or reading the size would run past the end.
    while (p + 5 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &file[p + 1], 4);
        if (file[p] == type) {
            // Removes the head together with the content. Just the first chunk of the type goes,
            // and the 16 header bytes stay as they were.
            file.erase(file.begin() + long(p), file.begin() + long(p + 5 + size));
            return file;
        }
        p += 5 + size;
    }
    return file;
}

// Sets the process-wide output version for one scope and puts the former one back at its end, also
// when the scope is left early.
class JLXMLVersionGuard {
public:
    // FOld is initialised before the body runs, so it holds the version from before the change.
    explicit JLXMLVersionGuard(int32_t v) : FOld(JLXMLVersion()) { SetJLXMLVersion(v); }
    ~JLXMLVersionGuard() { SetJLXMLVersion(FOld); }

private:
    int32_t FOld;
};

} // namespace

TEST(LandXMLInfo, StreamLayoutIsThirteenFieldsInOrder) {
    TLandXMLInfo r;
    r.projectPhase = "P1";
    r.EpsgCodeNo = 6677;
    r.stratumMaindata = "Su";
    r.bAreaPnts = true;
    TMemoryStream m;
    r.SaveToStream(m);
    // A text is a four-byte little-endian count followed by its bytes, with no terminator.
    std::vector<uint8_t> expect = Bytes({2, 0, 0, 0, 'P', '1'});
    for (int i = 0; i < 7; ++i) // the other seven header texts, empty
        Append(expect, Bytes({0, 0, 0, 0}));
    Append(expect, Bytes({0, 0, 0, 0}));                          // project name
    // 0x1A15 is 26 * 256 + 21 = 6677, low byte first.
    Append(expect, Bytes({0x15, 0x1A, 0, 0}));                    // 6677
    // The count here is 2 for four bytes: it counts UTF-16 units, not bytes.
    Append(expect, Bytes({2, 0, 0, 0, 'S', 0, 'u', 0}));          // UTF-16 stratum data
    Append(expect, Bytes({5, 0, 0, 0, '(', 'n', 'o', 'n', ')'})); // original application
    Append(expect, Bytes({1}));
    EXPECT_EQ(m.Bytes(), expect);
    m.SetPosition(0);
    TLandXMLInfo back;
    back.LoadFromStream(m);
    EXPECT_EQ(back, r);
}

TEST(LandXMLInfo, JapaneseTextsTravelAsShiftJis) {
    TLandXMLInfo r;
    r.projectName = "測量";
    TMemoryStream m;
    r.SaveToStream(m);
    // 8 empty texts, then the project name in 4 Shift-JIS bytes.
    const auto& b = m.Bytes();
    // Eight empty texts are 8 * 4 = 32 bytes of counts. The name then takes 4 bytes of count and 4
    // of text, so its first text byte is at 36.
    ASSERT_GE(b.size(), 32u + 8u);
    EXPECT_EQ(b[32], 4);
    EXPECT_EQ(b[36], 0x91); // 測 is 0x91AA
    EXPECT_EQ(b[37], 0xAA);
    m.SetPosition(0);
    TLandXMLInfo back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.projectName, "測量");
}

TEST(LandXMLInfo, OldStreamTakesDefaultsOfTheLaterFields) {
    TMemoryStream m;
    for (int i = 0; i < 8; ++i)
        WriteString(m, std::string(i == 1 ? "MlitLandXmlVer.1.3" : ""));
    m.SetPosition(0);
    TLandXMLInfo r;
    // Filled beforehand to show that loading resets fields the stream lacks instead of keeping
    // their old values.
    r.projectName = "old";
    r.EpsgCodeNo = 5;
    r.LoadFromStream(m);
    EXPECT_EQ(r.applicationCriterion, "MlitLandXmlVer.1.3");
    EXPECT_EQ(r.projectName, "");
    EXPECT_EQ(r.EpsgCodeNo, 0);
    EXPECT_EQ(r.stratumMaindata, "");
    EXPECT_EQ(r.OriginalApplication, "(non)");
    EXPECT_FALSE(r.bAreaPnts);
}

// The stream ends after the first of the eight required texts. A failed load must leave the record
// as it was, so a caller can go on using it.
TEST(LandXMLInfo, TruncatedRequiredFieldRaisesAndKeepsTheRecord) {
    TMemoryStream m;
    WriteString(m, std::string("phase"));
    m.SetPosition(0);
    TLandXMLInfo r;
    r.company = "kept";
    EXPECT_THROW(r.LoadFromStream(m), EKelError);
    EXPECT_EQ(r.company, "kept");
}

TEST(LandXMLInfo, EpsgCodeOfDatumAndZone) {
    struct Case {
        const char* datum;
        const char* zone;
        int32_t code;
    } cases[] = {
        {"JGD2011", "9", 6677}, // zone 1 is 6669
        {"JGD2000", "1", 2443},
        {"TD", "19", 30179},
        {"", "", 0}, // no datum: not determined
    };
    // The zone is added to the datum's first code: JGD2011 zone 9 gives 6669 + 8 = 6677. The
    // result is both returned and stored in the record.
    for (const auto& c : cases) {
        TLandXMLInfo r;
        r.horizontalDatum = c.datum;
        r.horizontalCoordinateSystemName = c.zone;
        EXPECT_EQ(r.MakeEpsgCode(), c.code) << c.datum << " " << c.zone;
        EXPECT_EQ(r.EpsgCodeNo, c.code);
    }
}

// A minor version above the output version gives -1, as does a text without a readable number.
// Under 0x10300 version 1.3 passes and 1.6 does not; under 0x10700 both 1.6 and 1.7 pass. The
// prefix ignores case, and a bare "2" is accepted.
TEST(LandXMLInfo, CriteriaMinorVersionIsCappedByTheOutputVersion) {
    struct Case {
        int32_t highest;
        const char* text;
        int32_t minor;
    } cases[] = {
        {0x10300, "MlitLandXmlVer.1.6", -1},
        {0x10300, "MlitLandXmlVer.1.3", 3},
        {0x10300, "mlitlandxmlver.1.2", 2},
        {0x10700, "MlitLandXmlVer.1.6", 6},
        {0x10700, "MlitLandXmlVer.1.7", 7},
        {0x10300, "Other", -1},
        {0x10300, "", -1},
        {0x10300, "MlitLandXmlVer.1.x", -1},
        {0x10300, "2", 2},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so no case sees the version of the one before.
        JLXMLVersionGuard g(c.highest);
        EXPECT_EQ(GetCriteriaMinorVersion(c.text), c.minor) << c.text << " under " << std::hex << c.highest;
    }
    EXPECT_EQ(JLXMLVersion(), kInitialJLXMLVersion);
}

TEST(LandXMLInfo, SurfaceCodesAndLabels) {
    EXPECT_TRUE(IsSoilLayerName("soillayer3"));
    EXPECT_TRUE(IsSoilLayerName("SoilLayer"));
    EXPECT_FALSE(IsSoilLayerName("Soil"));
    EXPECT_TRUE(IsExistingGroundName("existinggrade"));
    EXPECT_TRUE(IsExistingGroundName("ExistingGround"));
    EXPECT_FALSE(IsExistingGroundName("FinishedGrade"));
    EXPECT_TRUE(IsFinishedGrade("FINISHEDGRADE"));
    struct Case {
        const char* code;
        const char* label;
    } cases[] = {
        {"existinggrade", "現況地形！"},
        {"ExistingGround", "現況地形"},
        {"", ""},
        {"CebterStrip", "中央帯"},
        {"CenterStrip", ""},
        {"SoilLayer12", "地層境界面"},
        {"BermFill", "小段-盛土"},
        {"BermCut", "小段-切土"},
        {"FormationLevel", "施工基面"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SurfaceCodeToLabel(c.code), c.label) << c.code;
}

TEST(LandXMLInfo, MeshFileKeepsTheRecordInChunk13) {
    InstallLandXMLLuxChunks();
    TLuxFile f;
    ASSERT_NE(LuxLandXMLInfo(f), nullptr);
    EXPECT_EQ(LuxLandXMLInfo(f)->OriginalApplication, "(non)");
    LuxLandXMLInfo(f)->applicationCriterion = "MlitLandXmlVer.1.6";
    LuxLandXMLInfo(f)->bAreaPnts = true;
    const auto saved = SaveLux(f);
    TMemoryStream expect;
    LuxLandXMLInfo(f)->SaveToStream(expect);
    // The chunk's content is exactly the record's own stream, so a change to the stream layout
    // also changes the mesh file format.
    EXPECT_EQ(f.ChunkBytes(__LU_LANDXMLINFO__), expect.Bytes());
    TLuxFile g;
    LoadLux(g, saved);
    EXPECT_EQ(*LuxLandXMLInfo(g), *LuxLandXMLInfo(f));
    EXPECT_EQ(SaveLux(g), saved);
}

TEST(LandXMLInfo, FileWithoutCoordinateSystemTakesTheHeaders) {
    InstallLandXMLLuxChunks();
    TLuxFile f;
    // The record and the coordinate system chunk disagree on purpose, so the result shows which of
    // them was used.
    LuxLandXMLInfo(f)->horizontalDatum = "JGD2000";
    LuxLandXMLInfo(f)->horizontalCoordinateSystemName = "7";
    LuxCsInfo(f)->SetEpsgCode(6669); // JGD2011 zone 1, dropped below
    const auto saved = SaveLux(f);
    TLuxFile g;
    LoadLux(g, WithoutChunk(saved, __LU_CSINFO__));
    EXPECT_EQ(LuxCsInfo(g)->GetCSType(), csJGD2000);
    EXPECT_EQ(LuxCsInfo(g)->GetZone(), 7);
    // With its own chunk the file keeps its system.
    TLuxFile h;
    LoadLux(h, saved);
    EXPECT_EQ(LuxCsInfo(h)->GetCSType(), csJGD2011);
    EXPECT_EQ(LuxCsInfo(h)->GetZone(), 1);
}

TEST(LandXMLInfo, DateTimeTextsAreLocalTimeWithDashesAndColons) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2021-03-04 05:06:07 UTC.
    const int64_t t = 1614834367;
    EXPECT_EQ(LandXMLDateTimeText(1, t), "2021-03-04");
    EXPECT_EQ(LandXMLDateTimeText(2, t), "05:06:07");
    EXPECT_EQ(LandXMLDateTimeText(0, t), "2021-03-04T05:06:07");
    // POSIX counts the offset westward, so JST-9 is nine hours ahead of UTC and 05:06:07 becomes
    // 14:06:07. The C library takes up the new zone at tzset.
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(LandXMLDateTimeText(3, t), "2021-03-04T14:06:07");
    unsetenv("TZ");
    tzset();
    // The build time is a moment after this code was written.
    EXPECT_GT(ModuleBuildEpoch(), int64_t(1700000000));
    // Called without a time, so just the length is checked: 10 for the date, 1 for the T and 8 for
    // the time.
    EXPECT_EQ(LandXMLDateTimeText(99).size(), 19u);
}
