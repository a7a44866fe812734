/*
 * Checks how a TAjtData study is turned into its binary image and back. A test fills a study,
 * takes its bytes with Image, and reads them into another study, either unchanged or after
 * patching or cutting them at known offsets. Equality is mostly judged on bytes: the study that
 * was read is saved again and the two images are compared. Patched and cut images reach forms that
 * saving itself does not produce, such as files with old cases or files that stop early. The
 * remaining tests cover control points, station changes and the file functions.
 */
#include "engine/roaddata/AjtData.h"

#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/tests/MasterFolderFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kel {
namespace {

using test::V;

class AjtDataTest : public test::MasterFolderTest {
protected:
    void SetUp() override {
        MasterFolderTest::SetUp();
        // The handler captures this, so it must not stay installed once the fixture object is
        // gone; TearDown puts the earlier handler back.
        old_ = SetDataNoticeHandler([this](TDataNoticeKind, const std::string&) { ++notices_; });
    }
    void TearDown() override { SetDataNoticeHandler(old_); }
    // Takes the study by non-const reference because saving can change it: old cases are gone from
    // a study after this call. Check such parts before taking the image.
    static std::vector<uint8_t> Image(TAjtData& d) {
        TMemoryStream s;
        d.SaveToStream(s);
        return s.Bytes();
    }
    TDataNoticeHandler old_;
    int notices_ = 0;
};

// A study that fills every part of the file.
void Fill(TAjtData& d) {
    d.SetFileName1("路線.ARA");
    d.SetFileName2("路線.AHR");
    d.CheckCP = 1;
    d.SekkeiIndex[3] = 9;
    d.SeikaFlg[9] = 4;
    d.SKSta[0] = 100;
    d.SKSta[1] = 900;
    d.AddJcp("P1", 300, 12.5);
    d.AddJcp("P2", 200, 11.0);
    d.JCP[1].yoyu2 = 0.25;
    d.KousaInfos.Add("X.ARA", "", 2);
    d.KousaInfos.Add("Y.ARA", "", 1);
    d.KousaInfos.GetInfo(1)->OfkIndex = 3;
    d.JsfEx.SetCount(3);
    d.OfkVData.AddSta(150);
    d.OfkVData.GetList(0)->Text[0] = "左";
    d.OfkVData.SetFKIdx(1, 1, 2);
    d.CalMode5 = false;
    d.ParallelInfo.AddFileName("Z.ARA");
}

TEST_F(AjtDataTest, FreshStudyImageHasTheFixedPartAndReadsBackIdentically) {
    TAjtData d;
    const auto bytes = Image(d);
    ASSERT_GT(bytes.size(), size_t(kAjtFixedSize + 4));
    int32_t n = -1, c = -1, kousa = -1;
    // With no control points the crossing count follows the fixed part directly, and with no
    // crossings the ramp block's length comes next. The bytes are copied out because offsets such
    // as 702 and 606 are not aligned for the types read.
    std::memcpy(&n, bytes.data() + 702, 4);
    std::memcpy(&c, bytes.data() + 706, 4);
    std::memcpy(&kousa, bytes.data() + 710, 4);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(kousa, 0);
    uint32_t rmpBlock = 0;
    std::memcpy(&rmpBlock, bytes.data() + 714, 4);
    EXPECT_EQ(rmpBlock, 44u + 1912u) << "the embedded ramp master holds one set";
    double pit = 0;
    std::memcpy(&pit, bytes.data() + 606, 8);
    EXPECT_EQ(pit, 20.0);
    TAjtData r;
    TMemoryStream in(bytes);
    r.LoadFromStream(in);
    // CheckData answers true for a difference, so false is the wanted result here.
    EXPECT_FALSE(r.CheckData(d));
}

TEST_F(AjtDataTest, FullStudyRoundTripsByteForByte) {
    TAjtData d;
    Fill(d);
    const auto bytes = Image(d);
    TAjtData r;
    TMemoryStream in(bytes);
    r.LoadFromStream(in);
    // Comparing whole images also covers the stored fields that have no expectation of their own
    // below.
    EXPECT_EQ(Image(r), bytes);
    EXPECT_EQ(r.FileName1(), "路線.ARA");
    ASSERT_EQ(r.JCPCount(), 2);
    EXPECT_EQ(V(r.JCP[1].yoyu2), 0.25);
    EXPECT_EQ(V(r.JCP[0].hmode), 1);
    ASSERT_EQ(r.KousaInfos.Count(), 2);
    EXPECT_EQ(r.KousaInfos.GetMSType(0), 2);
    EXPECT_EQ(r.KousaInfos.GetInfo(1)->OfkIndex, 3);
    EXPECT_EQ(r.OfkVData.GetList(0)->Text[0], "左");
    EXPECT_FALSE(r.CalMode5);
    EXPECT_EQ(r.ParallelInfo.Count(), 1);
    TAjtData copy;
    copy.Assign(d);
    EXPECT_EQ(Image(copy), bytes);
}

TEST_F(AjtDataTest, FileEndingAfterTheControlPointsTakesTheNamedMasterRecords) {
    TAjtData d;
    d.AddJcp("A", 10, 1);
    d.SekkeiIndex[0] = 1;
    d.SKIndex = 3;
    auto bytes = Image(d);
    // Both indexes are patched into the image itself, so what the reader gets does not depend on
    // what saving stored for them.
    std::memcpy(bytes.data() + 530, &(d.SekkeiIndex[0] = 1), 4);
    const int32_t three = 3;
    std::memcpy(bytes.data() + 654, &three, 4);
    // Cuts right after the single control point, so the crossings, the ramp master and all later
    // parts are absent.
    bytes.resize(kAjtFixedSize + kAjtJcpFileSize);
    TAjtData r;
    r.CalMode5 = false;
    TMemoryStream in(bytes);
    r.LoadFromStream(in);
    EXPECT_EQ(r.JCPCount(), 1);
    EXPECT_EQ(r.KOUSA.nn(), 0);
    // Index 1 selects the vertical-check set. It becomes the only set held, so the index that
    // pointed at it has to become 0.
    ASSERT_EQ(r.RMData.Count(), 1);
    EXPECT_EQ(r.RMData.GetNames(0), "設計条件(縦断検討)");
    EXPECT_EQ(r.SekkeiIndex[0], 0);
    ASSERT_EQ(r.AJTMST.nn(), 1);
    // SKIndex 3 names the fourth vehicle, the 10 PS/t truck. Kept alone it sits at position 0,
    // hence SKIndex 0 below.
    EXPECT_EQ(V(r.AJTMST.GetData(0)->PS), 10.0);
    EXPECT_EQ(r.SKIndex, 0);
    EXPECT_FALSE(r.CalMode5) << "CalMode5 keeps its value";
}

// A file ending before the ramp master takes the selected set of the master
// file together with the check set that reading a master adds: saved and
// read again, the study saves the same bytes.
TEST_F(AjtDataTest, FileEndingBeforeTheRampMasterHoldsWhatItsSaveReadsAs) {
    for (int32_t selected : {0, 1}) {
        SCOPED_TRACE(selected);
        TAjtData d;
        d.AddJcp("A", 10, 1);
        auto bytes = Image(d);
        std::memcpy(bytes.data() + 530, &selected, 4);
        bytes.resize(kAjtFixedSize + kAjtJcpFileSize);
        TAjtData r;
        TMemoryStream in(bytes);
        r.LoadFromStream(in);
        // Index 0 takes the ramp set and the check set is added behind it, giving two. Index 1
        // takes the check set itself, so nothing is added and one remains.
        ASSERT_EQ(r.RMData.Count(), selected == 0 ? 2 : 1);
        EXPECT_EQ(r.RMData.GetNames(r.RMData.Count() - 1), "設計条件(縦断検討)");
        const auto once = Image(r);
        TAjtData again;
        TMemoryStream in2(once);
        again.LoadFromStream(in2);
        EXPECT_EQ(Image(again), once);
    }
}

TEST_F(AjtDataTest, OldCasesAreReadAndDroppedOnWrite) {
    TAjtData d;
    d.AddJcp("A", 10, 1);
    auto bytes = Image(d);
    // Old cases come straight after the control points, so the image is cut there and the case
    // data is appended by hand.
    bytes.resize(kAjtFixedSize + kAjtJcpFileSize);
    const int32_t two = 2;
    std::memcpy(bytes.data() + 706, &two, 4);
    const int32_t points[2] = {1, 2};
    for (int k = 0; k < 2; ++k) {
        // One case head is 38 bytes: the name at the start and the number of points at offset 30.
        uint8_t head[38] = {};
        std::memcpy(head, k == 0 ? "CASE0" : "CASE1", 5);
        std::memcpy(head + 30, &points[k], 4);
        bytes.insert(bytes.end(), head, head + 38);
    }
    // The points of all cases follow after the last head, in case order. With counts 1 and 2, the
    // first point goes to case 0 and the other two to case 1, so the second point of case 1 has
    // station 200.
    for (int k = 0; k < 3; ++k) {
        TTeskAJT_JSF_Data p{};
        p.sta = 100.0 * k;
        const auto* b = reinterpret_cast<const uint8_t*>(&p);
        bytes.insert(bytes.end(), b, b + sizeof p);
    }
    TAjtData r;
    TMemoryStream in(bytes);
    r.LoadFromStream(in);
    ASSERT_EQ(r.zCaseNN(), 2);
    ASSERT_EQ(r.ZJSF[1].Data.size(), 2u);
    EXPECT_EQ(V(r.ZJSF[1].Data[1].sta), 200.0);
    // The image must be taken before the last check: it is the save that empties the case list in
    // the study as well as in the bytes.
    const auto out = Image(r);
    int32_t c = -1;
    std::memcpy(&c, out.data() + 706, 4);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r.zCaseNN(), 0);
}

TEST_F(AjtDataTest, CrossingListNamingOneFileTwiceStillReads) {
    TAjtData d;
    d.KousaInfos.Add("A.ARA", "", 0);
    d.KousaInfos.Add("B.ARA", "", 0);
    auto bytes = Image(d);
    // Rename the second crossing in the unframed list to the first one's name.
    const size_t second = kAjtFixedSize + 4 + 268;
    // Six bytes include the ending null. The new name differs from A.ARA only in letter case.
    std::memcpy(bytes.data() + second, "a.ara", 6);
    TAjtData r;
    TMemoryStream in(bytes);
    ASSERT_NO_THROW(r.LoadFromStream(in));
    EXPECT_EQ(r.KousaInfos.Count(), 2);
}

TEST_F(AjtDataTest, ControlPointsNamesReverseAndShift) {
    TAjtData d;
    d.AddJcp("P", 10, 1);
    d.AddJcp("P", 20, 2);
    // Adding a name that is already there updates that point, so the station becomes 20 and the
    // count stays 1.
    EXPECT_EQ(d.JCPCount(), 1);
    EXPECT_EQ(V(d.JCP[0].sta), 20.0);
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTU";
    d.AddJcp(longName, 5, 0);
    d.AddJcp(longName, 6, 0);
    EXPECT_EQ(d.JCPCount(), 3) << "a name cut to 18 bytes is not found again";
    d.SortJcp();
    EXPECT_EQ(V(d.JCP[0].sta), 5.0);
    d.SKSta[0] = 1;
    d.SKSta[1] = 30;
    d.SKflg1 = 0;
    d.OfkVData.AddSta(4);
    // Each station becomes 100 minus itself. The sorted points 5, 6 and 20 become 95, 94 and 80
    // and the list is turned round, so 80 comes first. The range 1 to 30 becomes 70 to 99 with its
    // ends swapped, and SKflg1 flips. A second call undoes all of it.
    d.ReverseSta(0, 100);
    EXPECT_EQ(V(d.JCP[0].sta), 80.0);
    EXPECT_EQ(d.SKSta[0], 70.0);
    EXPECT_EQ(d.SKSta[1], 99.0);
    EXPECT_EQ(d.SKflg1, 1);
    d.ReverseSta(0, 100);
    EXPECT_EQ(V(d.JCP[0].sta), 5.0);
    EXPECT_EQ(V(d.JCP[2].sta), 20.0);
    EXPECT_EQ(d.SKSta[0], 1.0);
    EXPECT_EQ(d.SKflg1, 0);
    EXPECT_EQ(d.OfkVData.GetList(0)->Sta, 4.0);
    d.ShiftSta(0, 10);
    EXPECT_EQ(V(d.JCP[0].sta), 15.0);
    EXPECT_EQ(d.SKSta[1], 40.0);
}

TEST_F(AjtDataTest, FilesMissingAndWritten) {
    TAjtData d;
    d.AddJcp("keep", 1, 1);
    EXPECT_FALSE(d.LoadFromFile(Master("none.AJT")));
    EXPECT_FALSE(d.LoadFromFile(""));
    EXPECT_EQ(d.JCPCount(), 1);
    // Saving and loading both replace the extension, so study.txt and study.xyz reach the same
    // file.
    ASSERT_TRUE(d.SaveToFile(Master("study.txt")));
    TAjtData r;
    EXPECT_TRUE(r.LoadFromFile(Master("study.xyz")));
    EXPECT_EQ(r.JCPCount(), 1);
    test::WriteBytes(Master("bad.AJT"), {1, 2, 3});
    // A damaged file clears the study, whereas a missing file or an empty name leaves it alone,
    // and so does a failed LoadFromStream.
    EXPECT_FALSE(r.LoadFromFile(Master("bad.AJT")));
    EXPECT_EQ(r.JCPCount(), 0) << "a damaged file leaves the study cleared";
}

// Every truncation and seeded mutations: a read succeeds or fails leaving the
// study as it was; an accepted image saves and reloads. The embedded ramp
// master gains the vertical-check set on a read when it lacks it, so the
// image settles after at most two cycles.
TEST_F(AjtDataTest, TruncatedAndMutatedImagesReadOrFailCleanly) {
    TAjtData d;
    Fill(d);
    const auto valid = Image(d);
    // Answers false only for EKelError; another kind of exception escapes and fails the test.
    auto read = [](const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
        TAjtData r;
        r.AddJcp("before", 1, 1);
        TMemoryStream s(in);
        try {
            r.LoadFromStream(s);
        } catch (const EKelError&) {
            EXPECT_EQ(r.JCPCount(), 1) << "a failed read leaves the study as it was";
            return false;
        }
        out = Image(r);
        return true;
    };
    // Compares the second and third images, not the first and second, because the first reload may
    // still add the check set. The lambda returns nothing, as the ASSERT macros require.
    auto check = [&](const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> a, b, c;
        if (!read(bytes, a))
            return;
        ASSERT_TRUE(read(a, b)) << "an accepted image did not reload after saving";
        ASSERT_TRUE(read(b, c));
        EXPECT_EQ(b, c);
    };
    for (size_t n = 0; n < valid.size(); ++n)
        check(std::vector<uint8_t>(valid.begin(), valid.begin() + long(n)));
    // The fixed seed repeats the same mutations on each run, so a failure can be reproduced. Each
    // image gets one to four random byte writes.
    std::mt19937 rng(31);
    for (int k = 0; k < 300; ++k) {
        std::vector<uint8_t> m = valid;
        for (int f = 0, flips = 1 + int(rng() % 4); f < flips; ++f)
            m[rng() % m.size()] = uint8_t(rng());
        check(m);
    }
}

TEST_F(AjtDataTest, RampSetStudyGainsTheCheckSetOnRead) {
    TAjtData d;
    // Leaves only the ramp set in the study, so the image lacks the check set. Reading appends it,
    // and the ramp set keeps index 0.
    d.RMData.GetSelectData(0);
    auto bytes = Image(d);
    TAjtData r;
    TMemoryStream in(bytes);
    r.LoadFromStream(in);
    ASSERT_EQ(r.RMData.Count(), 2);
    EXPECT_EQ(r.RMData.GetNames(0), "設計条件(ランプ)");
    EXPECT_EQ(r.RMData.GetNames(1), "設計条件(縦断検討)");
}

} // namespace
} // namespace kel
