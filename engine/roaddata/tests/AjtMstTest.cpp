/*
 * Tests the vehicle master and the speed model that works on one of its records. The first half
 * runs in the master folder fixture and checks how the list is loaded, cut down to one vehicle,
 * compared and replaced by the built-in vehicles when the data is short. The second half needs no
 * folder: it takes the first built-in vehicle and compares its force, distance and speed results
 * with formulas written out here and with worked numbers.
 */
#include "engine/roaddata/AjtMst.h"

#include "engine/roaddata/tests/MasterFolderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kel {
namespace {

using test::V;

class AjtMstTest : public test::MasterFolderTest {};

TEST_F(AjtMstTest, WithoutMasterFileHoldsTheFiveBuiltInVehicles) {
    TAJTMST m;
    ASSERT_EQ(m.nn(), 5);
    EXPECT_EQ(m.Fv1, 80.0);
    EXPECT_EQ(m.Fv2, 35.0);
    EXPECT_EQ(m.Title(), "**登坂車線・車両マスタ**");
    std::vector<std::string> names;
    EXPECT_EQ(m.GetNameList(names), 5);
    const std::vector<std::string> expected = {"セミトレーラ(11PS/t)", "セミトレーラ(7PS/t)",
                                               "普通トラック(13PS/t)", "普通トラック(10PS/t)",
                                               "乗用車(50PS/t)"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(V(m.GetData(4)->tkeisan), 1);
    // Only indexes 0 to 4 exist, so 9 is brought down to 4, the car.
    EXPECT_EQ(V(m.GetData(9)->W), 1.7) << "an index past the end gives the last vehicle";
}

TEST_F(AjtMstTest, FileOfTheBuiltInVehiclesIs854BytesAndNeedsNoSave) {
    TAJTMST m;
    ASSERT_EQ(m.SaveToFile(), 1);
    // A 54-byte head and five records of 160 bytes give 854.
    EXPECT_EQ(test::ReadBytes(TAJTMST::GetAjtMstFile()).size(), 54u + 5u * 160u);
    TAJTMST fresh;
    // The constructor has read the file just saved, so nothing differs until a name is changed.
    // Loading again drops that change.
    EXPECT_FALSE(fresh.NeedSave());
    fresh.SetName(0, "x");
    EXPECT_TRUE(fresh.NeedSave());
    EXPECT_EQ(fresh.LoadFromFile(), 1);
    TMemoryStream a, b;
    m.SaveToStream(a);
    fresh.SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST_F(AjtMstTest, GetSelectDataKeepsOneVehicleAndFallsBackToTheFirst) {
    TAJTMST m;
    // Position 7 does not exist, so the first vehicle is kept and its index 0 is returned.
    EXPECT_EQ(m.GetSelectData(7), 0);
    ASSERT_EQ(m.nn(), 1);
    EXPECT_EQ(V(m.GetData(0)->PS), 11.0);
    TAJTMST n;
    n.GetSelectData(3);
    EXPECT_EQ(V(n.GetData(0)->PS), 10.0);
}

TEST_F(AjtMstTest, CountBeyondTheRecordsGivesTheBuiltInVehicles) {
    TAJTMST m;
    m.SetNn(2);
    m.SetName(0, "A");
    TMemoryStream s;
    m.SaveToStream(s);
    int32_t three = 3;
    // The record count sits at offset 30. Raising it to 3 while only two records follow makes the
    // read run short.
    std::memcpy(s.Memory() + 30, &three, 4);
    // Saving left the position at the end, so it goes back to the start before reading.
    s.SetPosition(0);
    TAJTMST r(TAJTMST::NoLoad{});
    r.LoadFromStream(s);
    EXPECT_EQ(r.nn(), 5);
    // The name A of the first record is gone too: a short read keeps none of the records it did
    // get.
    EXPECT_EQ(r.GetName(0), "セミトレーラ");
}

TEST_F(AjtMstTest, SetNameKeepsAtMost19Bytes) {
    TAJTMST m;
    m.SetName(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(m.GetName(1), "ABCDEFGHIJKLMNOPQRS");
    // Nine characters take 18 bytes. Byte 19 would be half of the tenth, so the cut falls before
    // it.
    m.SetName(1, "あいうえおかきくけこ"); // 20 bytes: the tenth character does not fit
    EXPECT_EQ(m.GetName(1), "あいうえおかきくけ");
}

TEST_F(AjtMstTest, EqualIndexComparesWholeRecords) {
    TAJTMST a, b;
    EXPECT_EQ(a.GetEqualIndex(b, 3), 3);
    b.GetData(3)->W = 99;
    EXPECT_EQ(a.GetEqualIndex(b, 3), -1);
}

TEST_F(AjtMstTest, TruncatedAndMutatedStreamsGiveVehiclesOrTheBuiltInOnes) {
    TAJTMST m;
    m.SetNn(2);
    TMemoryStream s;
    m.SaveToStream(s);
    test::TruncateAndMutate(s.Bytes(), [](const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
        TMemoryStream in(bytes);
        TAJTMST r(TAJTMST::NoLoad{});
        r.LoadFromStream(in);
        EXPECT_TRUE(r.nn() == 5 || r.nn() == 2);
        TMemoryStream o;
        r.SaveToStream(o);
        out = o.Bytes();
        // This reader refuses nothing: a damaged stream still yields a usable list, so there is
        // always an image to hand back.
        return true;
    });
}

// --- the speed-grade model ---

TTeskAJTMST_DATA SemiTrailer() {
    // NoLoad keeps the master file out of it, so the speed tests get the same vehicle whatever the
    // folder holds. The record is returned by value because the list dies here.
    TAJTMST m(TAJTMST::NoLoad{});
    m.SetDefaultData();
    return *m.GetData(0);
}

// Force minus resistance written out from the model's definition, with the
// gear chosen as the one whose speed range holds v.
double NetForce(const TTeskAJTMST_DATA& d, int k, double i, double v) {
    const double F = 270.0 / d.GIA[k] * d.eta[k] * d.PS;
    // The pull peaks where v is 0.6 of the gear's GIA value. For gear 0 with GIA 12 that is 7.2
    // km/h, where x is 0 and the factor is 1.2.
    const double x = v / d.GIA[k] - 0.6;
    const double T = F * (1.2 - 1.3 * x * x);
    const double R = 1000 * d.Mu + 10 * i + d.lamuda * d.S * v * v / d.W;
    return T - R;
}

// Distance from va to vb in gear k by Simpson's rule over v dv / net force.
double IntegratedDistance(const TTeskAJTMST_DATA& d, int k, double i, double va, double vb) {
    // Simpson's rule needs an even number of steps. The net force must not reach zero between va
    // and vb, or the integrand has no finite value there.
    const int n = 20000;
    const double h = (vb - va) / n;
    double sum = 0;
    for (int j = 0; j <= n; ++j) {
        const double v = va + j * h;
        const double f = v / NetForce(d, k, i, v);
        sum += f * (j == 0 || j == n ? 1 : (j % 2 ? 4 : 2));
    }
    return std::fabs(1000.0 / 120.5 * sum * h / 3.0);
}

TEST(SpeedModelTest, ForceAndResistanceAtTheDocumentedPoints) {
    const auto d = SemiTrailer();
    EXPECT_NEAR(d.SToruku(0, 7.2), 270.0 / 12 * 0.9 * 11 * 1.2, 1e-9);
    EXPECT_NEAR(d.SToruku(0, 7.2), 267.3, 1e-9);
    // At speed 0 the air term vanishes: 10 from rolling plus 10 times the grade of 5 gives 60.
    EXPECT_NEAR(d.STeikou(5, 0), 60.0, 1e-12);
}

TEST(SpeedModelTest, ClosedFormDistanceAgreesWithNumericalIntegration) {
    const auto d = SemiTrailer();
    struct Case {
        int k;
        double i, va, vb;
    };
    // Covers slowing down on a grade and speeding up on the level, in three different gears.
    const Case cases[] = {{5, 2, 80, 75}, {5, 4, 80, 76}, {4, 4, 75, 60}, {5, 0, 80, 100}, {3, 0, 35, 50}};
    for (const auto& c : cases) {
        const double closed = d.SKyori(c.k, c.i, c.va, c.vb);
        const double numeric = IntegratedDistance(d, c.k, c.i, c.va, c.vb);
        EXPECT_NEAR(closed, numeric, 1e-6 * numeric + 1e-6) << "gear " << c.k << " grade " << c.i;
    }
    EXPECT_EQ(d.SKyori(5, 2, 80, 80), 0.0);
    EXPECT_EQ(d.SKyori2(2, 80, 80), 0.0);
}

TEST(SpeedModelTest, WorkedRunsOfTheFirstSemiTrailer) {
    const auto d = SemiTrailer();
    struct Case {
        double grade, length, speed, dist, tol;
    };
    // On grade 2 the speed settles at 75 after 640.5 m, so 1000 m and 3000 m give the same answer.
    // On grade 4 the vehicle is still slowing at the end, so the distance equals the section
    // length and is held to a tighter tolerance.
    const Case cases[] = {
        {0, 1000, 80, 0, 1e-9},     {2, 1000, 75, 640.5, 0.5},    {2, 3000, 75, 640.5, 0.5},
        {4, 500, 64.44, 500, 0.01}, {4, 3000, 50.78, 3000, 0.01},
    };
    for (const auto& c : cases) {
        double dist = -1;
        const double v = d.SKoubaiZU(80, c.grade, c.length, 80, dist);
        EXPECT_NEAR(v, c.speed, c.tol) << "grade " << c.grade << " length " << c.length;
        EXPECT_NEAR(dist, c.dist, c.grade == 4 ? 1e-6 : c.tol)
            << "grade " << c.grade << " length " << c.length;
    }
    int32_t k = -1;
    double vnext = 0, s = 0;
    // One step from 90 km/h on the level: gear 5 is chosen, and the speed rises to 104 over about
    // 1303 m.
    EXPECT_EQ(d.SupDown(0, 90, k, vnext, s), 0);
    EXPECT_EQ(k, 5);
    EXPECT_EQ(vnext, 104.0);
    EXPECT_NEAR(s, 1303, 1.0);
}

TEST(SpeedModelTest, ShortSectionEndsInsideTheFirstStep) {
    const auto d = SemiTrailer();
    double dist = 0;
    // Falling to 75 would take 640.5 m, so a 100 m section ends in between and the speed there is
    // searched for. Putting that speed back into SKyori must give 100 m again.
    const double v = d.SKoubaiZU(80, 2, 100, 80, dist);
    EXPECT_EQ(dist, 100.0);
    EXPECT_GT(v, 75.0);
    EXPECT_LT(v, 80.0);
    EXPECT_NEAR(d.SKyori(5, 2, 80, v), 100.0, 1e-3) << "the bisection stops within 1e-6 km/h";
}

TEST(SpeedModelTest, SteepGradeFallsToTheGearsLowerBound) {
    const auto d = SemiTrailer();
    EXPECT_EQ(d.STorukuV(5, 10), 75.0);
    int32_t k = 0;
    double vnext = 0, s = 0;
    EXPECT_EQ(d.SupDown(10, 80, k, vnext, s), -1) << "still losing speed in the next lower gear";
    EXPECT_EQ(vnext, 75.0);
    EXPECT_GT(s, 0.0);
}

TEST(SpeedModelTest, IncompleteVehiclesEndWithAnAnswer) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto base = SemiTrailer();
    // Zero weight and zero GIA values are divisors, a zero eta leaves a gear without pull, and
    // comparisons with NaN are false. Each could keep a search loop from reaching its end, so the
    // test asks only that the calls return.
    std::vector<TTeskAJTMST_DATA> broken(5, base);
    broken[0].W = 0;
    broken[1].GIA[5] = 0;
    broken[1].eta[3] = 0;
    broken[2].eta[5] = 0;
    broken[3].W = nan;
    broken[4].GIA[2] = nan;
    for (const auto& b : broken)
        for (double grade : {-3.0, 0.0, 2.0, 6.0}) {
            double dist = 0;
            const double v = b.SKoubaiZU(80, grade, 2000, 80, dist);
            (void)v;
            (void)b.SKyori2(grade, 80, 20);
        }
    SUCCEED() << "every call returned";
}

} // namespace
} // namespace kel
