/*
 * Checks how JBD point lists, and the data set that joins a main line, a bearing stratum and soil
 * lines, are stored, read back, queried and edited. Small local helpers fill an item with station
 * and height pairs, read them back in stored order, or turn an item into its saved bytes. The
 * storage tests work on those bytes: they reload them, cut them short or overwrite one of them,
 * then look at what the loader filled in. The other tests edit one item through a chain of calls,
 * so within such a test the order of the steps matters.
 */
#include "engine/roaddata/JbdData.h"
#include "RoadDataTestSupport.h"
#include "engine/roaddata/JsfData.h"

#include <cfloat>
#include <cstring>

namespace kel {
namespace {

using test::V;

// Resizes the item, then writes only sta and jh. Other record fields, such as the comment, have to
// be set by the test that needs them.
void Points(TJBDItem& it, std::initializer_list<std::array<double, 2>> pts) {
    it.SetCount(int(pts.size()));
    int i = 0;
    for (auto& p : pts) {
        it.GetData(i).sta = p[0];
        it.GetData(i).jh = p[1];
        ++i;
    }
}

std::vector<std::array<double, 2>> PointsOf(TJBDItem& it) {
    std::vector<std::array<double, 2>> v;
    for (int i = 0; i < it.Count(); ++i)
        v.push_back({V(it.GetData(i).sta), V(it.GetData(i).jh)});
    return v;
}

// Comparing two images compares everything the stream carries, so a reload can be checked without
// naming each field. The tests also cut or patch the returned bytes to build short and altered
// input.
std::vector<uint8_t> Image(TJBDItem& it) {
    TMemoryStream ms;
    it.SaveToStream(ms);
    return ms.Bytes();
}

TEST(JbdFile, FullRoundTripAndDefaults) {
    TJBDData d;
    EXPECT_EQ("縦断現況", d.DataName);
    EXPECT_EQ("支持層", d.BearingStratum().DataName);
    Points(d, {{0, 10}, {100, 20}});
    d.PreOffset = 1.5;
    d.CreateTinParam.DovFileName = "地表";
    d.CreateTinParam.DistL = 20;
    d.PreIsGetPitch = false;
    Points(d.BearingStratum(), {{0, 1}});
    d.SoilList().Add();
    d.SoilList().Items(0).DataName = "粘土";
    Points(d.SoilList().Items(0), {{5, 2}, {6, 3}});
    const auto img = Image(d);
    TJBDData b;
    TMemoryStream ms(img);
    b.LoadFromStream(ms);
    // Saving the reloaded copy must give the same bytes. A value missing from both saving and
    // loading would slip through that comparison, hence the direct checks after it.
    EXPECT_EQ(img, Image(b));
    EXPECT_EQ("地表", b.CreateTinParam.DovFileName);
    EXPECT_EQ(20.0, b.CreateTinParam.DistL);
    EXPECT_FALSE(b.PreIsGetPitch);
    ASSERT_EQ(1, b.SoilList().Count());
    EXPECT_EQ("粘土", b.SoilList().Items(0).DataName);
    EXPECT_EQ(2, b.SoilList().Items(0).Count());
    EXPECT_EQ(1, b.BearingStratum().Count());
}

TEST(JbdFile, ShortFormsTakeDefaults) {
    TJBDItem item;
    Points(item, {{0, 1}, {10, 2}});
    auto img = Image(item);
    // An item alone read as the whole data: the other lines are empty.
    {
        TJBDData d;
        TMemoryStream ms(img);
        d.LoadFromStream(ms);
        EXPECT_EQ("縦断現況", d.DataName);
        EXPECT_EQ("支持層", d.BearingStratum().DataName);
        EXPECT_EQ(0, d.SoilList().Count());
    }
    // Ending right after the point records.
    img.resize(16 + 8 + 2 * 56);
    // The cut keeps 24 bytes ahead of the points and two records of 56 bytes, 136 in all, so
    // everything after the points has to come from defaults.
    TJBDData d;
    // Set before loading so that the 0.0 expected below proves the load resets a field the stream
    // lacks, rather than leaving the old value in place.
    d.PreOffset = 7;
    TMemoryStream ms(img);
    d.LoadFromStream(ms);
    EXPECT_EQ(2, d.Count());
    EXPECT_EQ(0.0, d.Diagram_HorzZoom);
    EXPECT_TRUE(d.PreDovFile.empty());
    EXPECT_TRUE(d.PreSkipZero());
    EXPECT_EQ(0.0, d.PreOffset);
    EXPECT_EQ(7, d.PreCalcModes().Bits);
    EXPECT_EQ(15.0, d.CreateTinParam.DistR);
    EXPECT_TRUE(d.PreIsGetPitch);
}

// The skip flag is stored twice, as a bool and as bit 0 of the calc modes. Loading takes the flag
// from the bool even when the bits disagree, while the setters afterwards keep the two in step.
TEST(JbdFile, CalcModesKeepTheStoredSkipFlag) {
    TJBDItem item;
    item.SetPreSkipZero(true);
    auto img = Image(item);
    // The calc-mode byte follows SystemName, counts, 2 doubles, string, bool, double.
    const size_t at = 16 + 8 + 16 + 4 + 1 + 8;
    // The item has no points, so no 56-byte records precede the byte and the offset comes to 53.
    // The value 2 leaves bit 0 clear while the stored bool stays true.
    img[at] = 2;
    TJBDItem b;
    TMemoryStream ms(img);
    b.LoadFromStream(ms);
    EXPECT_TRUE(b.PreSkipZero());
    EXPECT_EQ(2, b.PreCalcModes().Bits);
    // Clearing the flag touches bit 0 only, so 2 stays 2; setting it gives 2 | 1 = 3. Assigning
    // the modes as 4 works the other way round: bit 0 is clear, so the flag turns false.
    b.SetPreSkipZero(false);
    EXPECT_EQ(2, b.PreCalcModes().Bits);
    b.SetPreSkipZero(true);
    EXPECT_EQ(3, b.PreCalcModes().Bits);
    b.SetPreCalcModes(TJO_CalcModes(4));
    EXPECT_FALSE(b.PreSkipZero());
}

TEST(JbdFile, SavingRoundsHeightsAndEmptyDeletes) {
    test::TempFolder dir;
    TJBDData d;
    Points(d, {{0, 1.234564}, {1, 1.234566}, {2, -1.234566}, {3, 0.000000001}});
    // Saving replaces the given extension with AJB and rounds the heights of the object itself to
    // five decimals. The tiny height 0.000000001 is kept and not rounded to zero.
    ASSERT_TRUE(d.SaveToFile(dir.File("g.ARA")));
    EXPECT_EQ(1.23456, V(d.GetData(0).jh));
    EXPECT_EQ(1.23457, V(d.GetData(1).jh));
    EXPECT_EQ(-1.23457, V(d.GetData(2).jh));
    EXPECT_EQ(0.000000001, V(d.GetData(3).jh));
    // Holds because the object in memory was rounded along with the file; unrounded heights would
    // differ from what was written.
    EXPECT_FALSE(d.NeedSave(dir.File("g")));
    TJBDData b;
    ASSERT_TRUE(b.LoadFromFile(dir.File("g")));
    EXPECT_EQ(1.23457, V(b.GetData(1).jh));
    b.GetData(1).jh = 5;
    EXPECT_TRUE(b.NeedSave(dir.File("g")));
    EXPECT_TRUE(b.NeedSave(""));
    EXPECT_FALSE(b.LoadFromFile(""));

    auto bytes = test::ReadBytes(dir.File("g.AJB"));
    // Forty bytes cannot hold four point records of 56 bytes. The failed load must also drop the
    // points b held before, not leave a mixture.
    bytes.resize(40);
    test::WriteBytes(dir.File("bad.AJB"), bytes);
    EXPECT_FALSE(b.LoadFromFile(dir.File("bad")));
    EXPECT_EQ(0, b.Count());
    EXPECT_EQ(0, b.BearingStratum().Count());

    // Saving data without points counts as success and removes the existing file instead of
    // writing an empty one.
    b.SetCount(0);
    EXPECT_TRUE(b.SaveToFile(dir.File("g")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("g.AJB")));
}

TEST(JbdData, Heights) {
    TJBDItem it;
    Points(it, {{0, 10}, {100, 20}});
    struct {
        double sta, h;
    } cases[] = {{-5, 10}, {50, 15}, {100, 20}, {150, 20}};
    // Halfway along, 10 + 10 * 50 / 100 = 15. Outside the stations the nearest end height is held,
    // not extrapolated.
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(c.h, it.mjwKeisan(c.sta)) << c.sta;
    TJBDItem none;
    EXPECT_EQ(0.0, none.mjwKeisan(5));
    // With no points the extremes come back as DBL_MAX and -DBL_MAX, so a caller must check for
    // points before using them as heights.
    EXPECT_EQ(DBL_MAX, none.MinH());
    EXPECT_EQ(-DBL_MAX, none.MaxH());

    // The stations run back from 100 to 50, so station 50 has two heights: 15 on the first stretch
    // and 30 at the last point. A station without a height gives one DBL_MAX, not an empty list.
    Points(it, {{0, 10}, {100, 20}, {50, 30}});
    EXPECT_EQ((std::vector<double>{30, 15}), it.CalcHEx(50));
    EXPECT_EQ((std::vector<double>{DBL_MAX}), it.CalcHEx(200));
    EXPECT_EQ(30.0, it.CalcH(50, false));

    Points(it, {{10, 0}, {20, 0}});
    // A miss is negative: 15 would go in at index 1, giving -(1 + 1) = -2, which cannot be
    // mistaken for index 0.
    EXPECT_EQ(-2, it.BinarySearch(15));
    EXPECT_EQ(1, it.BinarySearch(20));
    EXPECT_EQ(1, it.Indexof(20.0000005, 0));
    EXPECT_EQ(-1, it.Indexof(20.1, 0));
    EXPECT_TRUE(it.InRange(15));
    EXPECT_FALSE(it.InRange(25));
}

TEST(JbdData, PointListAndSimplification) {
    TJBDItem it;
    // Heights beyond +-5000000 (missing-value marks) stay out of the list.
    Points(it, {{0, 1}, {10, 6000000}, {20, -5000000}, {30, 5000000}, {40, -5000001}});
    const TMakePolyline pl = it.MakePolyline();
    ASSERT_EQ(3, pl.Count());
    const double want[3][2] = {{0, 1}, {20, -5000000}, {30, 5000000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(want[i][0], pl[i].dX);
        EXPECT_EQ(want[i][1], pl[i].dY);
        EXPECT_EQ(0.0, pl[i].dZ);
    }
    EXPECT_EQ(5, it.Count()); // the item itself is untouched

    // A bump of 1 within the tolerance 1.5 goes; the comments keep their slots.
    Points(it, {{0, 0}, {5, 1}, {10, 0}});
    std::strcpy(it.GetData(0).comment, "a");
    std::strcpy(it.GetData(1).comment, "b");
    std::strcpy(it.GetData(2).comment, "c");
    // The bump of 1 exceeds 0.5, so nothing is removed, yet the result is true: it does not tell
    // whether points were dropped.
    EXPECT_TRUE(it.Simply(0.5));
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {5, 1}, {10, 0}}), PointsOf(it));
    EXPECT_TRUE(it.Simply(1.5));
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {10, 0}}), PointsOf(it));
    EXPECT_STREQ("a", it.GetData(0).comment);
    // The point now at index 1 came from station 10, whose comment was "c"; only station and
    // height moved down.
    EXPECT_STREQ("b", it.GetData(1).comment);
}

TEST(JbdData, Edits) {
    TJBDItem it;
    Points(it, {{0, 0}, {10, 1}, {20, 2}, {30, 5}});
    EXPECT_TRUE(it.OptimizationData());
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {20, 2}, {30, 5}}), PointsOf(it));
    // Points stacked on one station also count as a line: the middle one goes and the two ends
    // stay.
    Points(it, {{0, 0}, {0, 1}, {0, 2}});
    EXPECT_TRUE(it.OptimizationData());
    EXPECT_EQ(2, it.Count());
    Points(it, {{0, 0}, {10, 5}});
    EXPECT_FALSE(it.OptimizationData());

    Points(it, {{0, 0}, {10, 0}, {20, 5}});
    // Both zero heights go, which would leave a single point; the result holds it twice to keep
    // two. When all the heights are zero, the first and last points remain.
    EXPECT_TRUE(it.DeleteDATAX(0, 0));
    EXPECT_EQ((std::vector<std::array<double, 2>>{{20, 5}, {20, 5}}), PointsOf(it));
    Points(it, {{0, 0}, {10, 0}, {20, 0}});
    EXPECT_TRUE(it.DeleteDATAX(0, 0));
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {20, 0}}), PointsOf(it));

    Points(it, {{0, 0}, {10, 10}, {20, 20}, {30, 30}});
    it.ClipData(15, 25);
    // Only points outside beyond the second (second-to-last) station go.
    EXPECT_EQ((std::vector<std::array<double, 2>>{{15, 15}, {20, 20}, {25, 25}}), PointsOf(it));
    // Each station s becomes 0 + 100 - s and the order is turned round, so 25 leads as 75 and the
    // stations still ascend.
    it.ReverseSta(0, 100);
    EXPECT_EQ((std::vector<std::array<double, 2>>{{75, 25}, {80, 20}, {85, 15}}), PointsOf(it));
    it.ShiftSta(0, 10);
    EXPECT_EQ(85.0, V(it.First().sta));

    TJsfBlock blk;
    it.AssignTo(blk);
    EXPECT_EQ(3, blk.DataCount());
    EXPECT_EQ(90.0, V(blk.GetData2(1)->sta));
    EXPECT_EQ(20.0, V(blk.GetData2(1)->hyoko));

    TCreateTinParam p;
    // The name joins the file name, without folder and extension, to the second text, in which the
    // slash and the colon become underscores.
    p.InitParam("/a/b/route.AJB", "a/b:c");
    EXPECT_EQ("route-a_b_c", p.DovFileName);
    EXPECT_EQ(p.DovFileName, p.DovComment);

    TJBDSoilList soil;
    EXPECT_THROW(soil.Delete(0), ERangeError);
}

// Each damaged image must either load into data that can be saved again or be refused with
// EKelError. Another kind of exception is not caught by the callback.
TEST(JbdFile, TruncationAndMutation) {
    TJBDData d;
    Points(d, {{0, 10}, {100, 20}});
    d.PreDovFile = "x.dov";
    Points(d.BearingStratum(), {{0, 1}});
    d.SoilList().Add();
    test::TruncateAndMutate(Image(d), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TJBDData x;
        TMemoryStream ms(b);
        try {
            x.LoadFromStream(ms);
        } catch (const EKelError&) {
            return false;
        }
        out = Image(x);
        return true;
    });
}

} // namespace
} // namespace kel
