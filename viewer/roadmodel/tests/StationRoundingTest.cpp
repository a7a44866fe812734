// Station lists of a route in the plain slope mode.
#include "viewer/roadmodel/StationRounding.h"

#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kel {
namespace {

// An alignment of elements given as (start station, length, curve kind),
// ending in an end point.
class Alignment {
public:
    // Needs at least one element, since the end point is derived from the last row. syu holds raw
    // pointers into this object's own vectors, so a copied Alignment would still point at the rows
    // of the original.
    Alignment(std::initializer_list<std::tuple<double, double, int>> elems) {
        for (auto [sta, len, curve] : elems) {
            TTeskSYU_DATA d{};
            d.sta = sta;
            d.len = len;
            d.curve = curve;
            rows.push_back(d);
        }
        TTeskSYU_DATA end{};
        // The length is taken without its sign, so the end point lies ahead of the last element
        // even when the length is stored as negative.
        end.sta = rows.back().sta + std::fabs(rows.back().len);
        end.curve = 65535;
        rows.push_back(end);
        // Zeroing leaves the break count at 0 until AddBreak is called.
        std::memset(&syu, 0, sizeof syu);
        syu.ssta = rows.front().sta;
        syu.esta = end.sta;
        syu.nn = static_cast<int>(rows.size());
        syu.data = rows.data();
    }
    // Declares that physical station b1 is called b2 from there on.
    void AddBreak(double b1, double b2) {
        TTeskSYU_BREAK b{};
        b.bsta1 = b1;
        b.bsta2 = b2;
        breaks.push_back(b);
        syu.bnn = static_cast<int>(breaks.size());
        // Set again after every push_back, because the vector may have moved its storage.
        syu.break_ = breaks.data();
    }
    TTeskSYU syu;

private:
    std::vector<TTeskSYU_DATA> rows;
    std::vector<TTeskSYU_BREAK> breaks;
};

struct Entry {
    double sta;
    std::uint32_t kinds;
};

std::vector<Entry> Entries(const TStaList& L) {
    std::vector<Entry> v;
    for (int i = 0; i < L.Count(); ++i)
        v.push_back({L.Items(i), L.Kinds(i).Bits});
    return v;
}

std::vector<double> WithKind(const TStaList& L, std::uint32_t kind) {
    std::vector<double> v;
    for (int i = 0; i < L.Count(); ++i)
        if (L.Kinds(i).Bits & kind)
            v.push_back(L.Items(i));
    return v;
}

// Matches within 1e-9, far closer than the distance at which stations merge, so neighbours such as
// 130 and 130.0000006 are told apart. The result 0 also stands for a station that is not in the
// list.
std::uint32_t KindsAt(const TStaList& L, double sta) {
    for (int i = 0; i < L.Count(); ++i)
        if (std::fabs(L.Items(i) - sta) < 1e-9)
            return L.Kinds(i).Bits;
    return 0;
}

class RoundSta : public ::testing::Test {
protected:
    // Straight 0-200, arc 200-300, straight 300-400.
    Alignment al{{0, 200, 1}, {200, 100, 2}, {300, 100, 1}};
    TRDRoundStaRoute route;
    TStaList list;
    void SetUp() override {
        route.Syu = &al.syu;
        route.PlotSSta = 0;
        route.PlotESta = 400;
    }
    // Passes neither a profile nor a width area and marks the range as the last one; tests that
    // need those call GetRoundSta1 themselves.
    void Round(double pitch, double ssta = 0, double esta = 400, bool divLine = false) {
        GetRoundSta1(route, list, nullptr, nullptr, true, divLine, pitch, ssta, esta);
    }
};

TEST_F(RoundSta, PitchStationsRestartAfterAStationBreak) {
    al.AddBreak(250, 260);
    Round(20);
    // Physical stations; after the break they fall on nominal 260, 280, 300.
    EXPECT_EQ(WithKind(list, skPitch), (std::vector<double>{200, 220, 240, 250, 270, 290}));
    EXPECT_DOUBLE_EQ(NominalSta(al.syu, 270), 280);
    EXPECT_DOUBLE_EQ(NominalSta(al.syu, 240), 240);
    EXPECT_EQ(WithKind(list, skElement), (std::vector<double>{0, 200, 300, 400}));
}

TEST_F(RoundSta, StraightsAreDividedOnlyWithDivLine) {
    Round(50);
    // Pitch stations stop short of the element's end, which is an element point.
    EXPECT_EQ(WithKind(list, skPitch), (std::vector<double>{200, 250}));
    Round(50, 0, 400, true);
    EXPECT_EQ(WithKind(list, skPitch), (std::vector<double>{0, 50, 100, 150, 200, 250, 300, 350}));
    // Station 0 collects four kinds in one entry. The nose kind is there because the route has no
    // noses set.
    EXPECT_EQ(KindsAt(list, 0), skPitch | skElement | skRangeEnd | skNose);
}

TEST_F(RoundSta, StationsNearTheRangeEndSnapOrDrop) {
    TStaList extra;
    // Three probes around a range of 100 to 350: 4e-7 before the end must snap onto 350 and bring
    // its kind along, 1e-6 behind the end must vanish, and 120 lies plainly inside.
    extra.Add(350 - 0.0000004, 0, TStaKinds(skNoseAdded));
    extra.Add(350 + 0.000001, 0, TStaKinds(skNamedSta));
    extra.Add(120, 0, TStaKinds(skNoseAdded));
    route.AddStaList = &extra;
    Round(20, 100, 350);
    const auto e = Entries(list);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back().sta, 350.0);
    EXPECT_EQ(e.back().kinds & skNoseAdded, skNoseAdded);
    for (const Entry& x : e) {
        EXPECT_EQ(x.kinds & skNamedSta, 0u) << x.sta;
        EXPECT_GE(x.sta, 100.0);
        EXPECT_LE(x.sta, 350.0);
    }
    // Station 120 is on a straight and straights are not divided here, so the pitch of 20 adds no
    // kind to it.
    EXPECT_EQ(KindsAt(list, 120), skNoseAdded);
    EXPECT_EQ(e.front().sta, 100.0);
}

TEST_F(RoundSta, KindsWithinHalfTheToleranceMerge) {
    TStaList extra;
    // The pairs lie 3e-7 and 6e-7 apart, one on each side of half the tolerance: the first becomes
    // a single entry with both kinds, the second stays two entries.
    extra.Add(120.0, 0, TStaKinds(skNoseAdded));
    extra.Add(120.0000003, 0, TStaKinds(skNamedSta));
    extra.Add(130.0, 0, TStaKinds(skNoseAdded));
    extra.Add(130.0000006, 0, TStaKinds(skNamedSta));
    route.AddStaList = &extra;
    Round(20);
    EXPECT_EQ(KindsAt(list, 120), skNoseAdded | skNamedSta);
    EXPECT_EQ(KindsAt(list, 130), skNoseAdded);
    EXPECT_EQ(KindsAt(list, 130.0000006), skNamedSta);
    // Strictly rising stations also prove that no station is listed twice.
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list.Items(i - 1), list.Items(i));
}

TEST_F(RoundSta, WidthAreaStations) {
    std::vector<double> fk{0, 150}, slp{0, 180}, sfd{260};
    TTeskOFK_AREA area{};
    area.sta = 0;
    area.FK.nn = 2;
    area.FK.sta = fk.data();
    area.SLP.nn = 2;
    area.SLP.sta = slp.data();
    area.SFD.nn = 1;
    area.SFD.sta = sfd.data();
    GetRoundSta1(route, list, nullptr, &area, false, false, 20, 0, 300);
    // The three station lists of the area are united and sorted, with the 0 that two of them share
    // listed once.
    EXPECT_EQ(WithKind(list, skWidthChange), (std::vector<double>{0, 150, 180, 260}));
    EXPECT_EQ(WithKind(list, skAreaStart), (std::vector<double>{0}));
    // Not the last area: a station just before the end as well.
    EXPECT_EQ(KindsAt(list, 300 - 1e-6), skRangeEnd);
    // The stations 300 - 1e-6 and 300 are too far apart to merge, so both stay in the list.
    EXPECT_TRUE(KindsAt(list, 300) & skRangeEnd);
    GetRoundSta1(route, list, nullptr, &area, true, false, 20, 0, 300);
    EXPECT_EQ(KindsAt(list, 300 - 1e-6), 0u);
}

TEST(RoundStaProfile, VerticalCurveEndsAndPitch) {
    Alignment al{{0, 1000, 1}};
    TRDRoundStaRoute route;
    route.Syu = &al.syu;
    route.PlotESta = 1000;
    std::vector<TTeskJSF_DATA> pts(3);
    pts[0].sta = 0;
    pts[0].vcl = 60; // the first point never has a curve
    pts[1].sta = 500;
    pts[1].vcl = 60;
    pts[2].sta = 1000;
    TTeskJSF_BLOCK jsf{};
    jsf.nn = 3;
    jsf.Data = pts.data();
    TStaList list;
    GetRoundSta1(route, list, &jsf, nullptr, true, false, 10, 0, 1000);
    // The curve of length 60 is centred on its point at 500 and so runs from 500 - 30 to 500 + 30.
    // The same length on the first point leaves no trace.
    EXPECT_EQ(WithKind(list, skVertCurve), (std::vector<double>{470, 530}));
    EXPECT_EQ(WithKind(list, skVertPoint), (std::vector<double>{0, 1000}));
    // The route is one undivided straight, so these stations come from the vertical curve; 530 is
    // missing as it is the curve's end.
    EXPECT_EQ(WithKind(list, skPitch), (std::vector<double>{470, 480, 490, 500, 510, 520}));
}

TEST_F(RoundSta, CrossSectionLinesOfARailwayLineEvery100m) {
    route.PlotOfkPitch = true;
    route.OfkPitch = 20;
    route.RoadMode = false;
    Round(20);
    // Without road mode the pitch of 20 is replaced by 100 m. With it, 400 / 20 gives the 20
    // stations 0 to 380; the end is not among them.
    EXPECT_EQ(WithKind(list, skOfkLine), (std::vector<double>{0, 100, 200, 300}));
    route.RoadMode = true;
    Round(20);
    EXPECT_EQ(WithKind(list, skOfkLine).size(), 20u);
}

TEST_F(RoundSta, SlopesAndNoses) {
    TRDNoriOutline nori;
    nori.Heads.push_back({50, 0, {true, true}, {0, 0}});
    nori.Heads.push_back({60, -1, {true, true}, {0, 0}}); // not a station of the route
    nori.Heads.push_back({500, 0, {true, true}, {0, 0}}); // past the alignment
    nori.Sections[1].push_back({310, 330});
    route.Nori = &nori;
    THeiData cut;
    cut.SetBlockCount(1);
    cut.SetDataCounts(0, 2);
    TTeskHEI_DATA* d = cut.GetBlocks(0)->DATA;
    d[0].lsta1 = 10;
    d[0].lsta2 = 20;
    // The first item yields only its start 10 and the second only its end 40 in the slope list
    // below, so this last byte of the comment selects which end becomes a station.
    d[0].comment[39] = 0x01;
    d[1].lsta1 = 30;
    d[1].lsta2 = 40;
    d[1].comment[39] = 0x20;
    route.NoriHei_Kiri[0] = &cut;
    route.NoseStaR[1][0] = 120;
    route.NoseStaR[1][1] = 170;
    route.NoseRange[0].push_back({345, 365});
    Round(10);
    EXPECT_EQ(WithKind(list, skSlope), (std::vector<double>{10, 40, 50}));
    EXPECT_EQ(KindsAt(list, 310) & skRangeEnd, skRangeEnd);
    EXPECT_EQ(KindsAt(list, 330) & skRangeEnd, skRangeEnd);
    EXPECT_EQ(WithKind(list, skNose), (std::vector<double>{0, 120, 170, 345, 365}));
    // The arc is divided as usual, and the nose range 345 to 365 adds 350 and 360 on a straight.
    // The nose stations 120 and 170 cause no division.
    EXPECT_EQ(WithKind(list, skPitch),
              (std::vector<double>{200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 350, 360}));
}

TEST_F(RoundSta, WithoutNosesStationZeroIsANoseStation) {
    Round(20);
    EXPECT_TRUE(KindsAt(list, 0) & skNose);
    // The range now begins at 10, so station 0 is not added for the nose rule.
    Round(20, 10, 400);
    EXPECT_EQ(KindsAt(list, 0), 0u);
}

TEST_F(RoundSta, WithoutElementsOnlyTheOutputRange) {
    // With no elements the call has to get by on PlotSSta and PlotESta, here both 100.
    al.syu.nn = 0;
    route.PlotSSta = 100;
    route.PlotESta = 100;
    Round(20);
    // The two stations of the output range, not merged.
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(RoundSta, TinyPitchesAreRefused) {
    struct Case {
        const char* what;
        double pitch, ofkPitch;
    } cases[] = {
        {"division pitch", 1e-9, 20}, {"cross-section pitch", 20, 1e-12}, {"denormal", 4.9e-324, 20}};
    for (const Case& c : cases) {
        route.PlotOfkPitch = true;
        route.OfkPitch = c.ofkPitch;
        // A leftover entry, so that the count of 0 after the exception shows that the list was
        // emptied and not merely never filled.
        list.Add(1.0);
        try {
            Round(c.pitch, 0, 400, true);
            ADD_FAILURE() << c.what;
        } catch (const EKelError& e) {
            // The limit has to appear in the message, which tells this refusal from other errors
            // of the same class.
            EXPECT_NE(std::string(e.what()).find("1000000"), std::string::npos) << e.what();
        }
        EXPECT_EQ(list.Count(), 0) << c.what;
    }
    // A pitch at the limit still works: 400 m at 0.001 m.
    route.PlotOfkPitch = false;
    Round(0.001, 0, 400, true);
    // 400 / 0.001 gives about 400000 stations, below the limit of 1000000 named in the message.
    EXPECT_GT(list.Count(), 399000);
    // Zero, negative and NaN pitches add no pitch stations.
    for (double p : {0.0, -1.0, std::nan("")}) {
        Round(p, 0, 400, true);
        EXPECT_TRUE(WithKind(list, skPitch).empty()) << p;
    }
}

} // namespace
} // namespace kel
