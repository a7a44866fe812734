/*
 * Drives the state behind the LandXML options without a window: a record is loaded into it,
 * indexes and texts are changed as a user would, and the result is asked for or stored back. The
 * offered criteria depend on the global output version, so tests that count on a certain list set
 * that version first.
 */
#include <gtest/gtest.h>

#include "engine/landxml/ExportOptions.h"
#include "engine/landxml/LandXMLSave.h"

using namespace kel;
using namespace kel::landxml;

namespace {

// Restores the global version in the destructor, which also runs when a failed ASSERT leaves the
// test early; otherwise later tests would see the changed version.
class JLXMLVersionGuard {
public:
    explicit JLXMLVersionGuard(int32_t v) : FOld(JLXMLVersion()) { SetJLXMLVersion(v); }
    ~JLXMLVersionGuard() { SetJLXMLVersion(FOld); }

private:
    int32_t FOld;
};

// The criteria list is built before the record is loaded, because the load picks CriterionIndex
// from it.
TLandXMLOptionsState Loaded(TLandXMLInfo& r) {
    TLandXMLOptionsState s;
    s.BuildCriteriaList();
    s.LoadLandXMLInfo(r);
    return s;
}

} // namespace

// The list runs from newest to oldest: version 0x10500 offers 1.5 down to 1.0, six entries. The
// preselected criterion is not simply the newest; 0x10800 offers 1.8 but starts on 1.7.
TEST(LandXMLOptions, CriteriaOfferedUpToTheOutputVersion) {
    struct Case {
        int32_t v;
        size_t count;
        const char* first;
        int columns;
        bool option;
        const char* defaultCriterion;
    } cases[] = {
        {0x10300, 4, "MlitLandXmlVer.1.3", 2, false, "MlitLandXmlVer.1.0"},
        {0x10500, 6, "MlitLandXmlVer.1.5", 3, false, "MlitLandXmlVer.1.0"},
        {0x10800, 9, "MlitLandXmlVer.1.8", 3, true, "MlitLandXmlVer.1.7"},
    };
    for (const auto& c : cases) {
        JLXMLVersionGuard g(c.v);
        TLandXMLInfo r;
        TLandXMLOptionsState s = Loaded(r);
        ASSERT_EQ(s.Criteria.size(), c.count);
        EXPECT_EQ(s.Criteria.front(), c.first);
        EXPECT_EQ(s.Criteria.back(), "MlitLandXmlVer.1.0");
        EXPECT_EQ(s.CriteriaColumns, c.columns);
        EXPECT_EQ(s.OptionVisible, c.option);
        ASSERT_GE(s.CriterionIndex, 0);
        EXPECT_EQ(s.Criteria[size_t(s.CriterionIndex)], c.defaultCriterion);
    }
}

TEST(LandXMLOptions, AreaPointsFromCriterionSix) {
    JLXMLVersionGuard g(0x10800);
    TLandXMLInfo r;
    // Lower case on purpose: the criterion is matched without regard to case and shown in the
    // list's spelling.
    r.applicationCriterion = "mlitlandxmlver.1.6";
    r.bAreaPnts = true;
    TLandXMLOptionsState s = Loaded(r);
    EXPECT_EQ(s.Criteria[size_t(s.CriterionIndex)], "MlitLandXmlVer.1.6");
    EXPECT_TRUE(s.AreaPntsEnabled());
    s.CriterionIndex = 3; // 1.5
    EXPECT_FALSE(s.AreaPntsEnabled());
    EXPECT_TRUE(s.AreaPnts); // the check state stays
}

TEST(LandXMLOptions, Jgd2024NeedsCriterionSeven) {
    JLXMLVersionGuard g(0x10800);
    TLandXMLInfo r;
    r.horizontalDatum = "JGD2024";
    r.applicationCriterion = "MlitLandXmlVer.1.6";
    TLandXMLOptionsState s = Loaded(r);
    EXPECT_EQ(s.DatumIndex, 0);
    std::string m;
    EXPECT_FALSE(s.CanClose(m));
    EXPECT_EQ(m, kJGD2024Refused);
    // Index 0 is 1.8 in this list, so 1 is 1.7, the lowest criterion that goes with JGD2024.
    s.CriterionIndex = 1; // 1.7
    EXPECT_TRUE(s.CanClose(m));
}

// The expected caption carries the difference as well as the datum name, so both fields of the
// record have to agree with the chosen entry.
TEST(LandXMLOptions, VerticalDatumByItsExactDifference) {
    TLandXMLInfo r;
    r.verticalDatum = "A.P";
    r.differTP = "-0.8333";
    TLandXMLOptionsState s = Loaded(r);
    EXPECT_STREQ(kVerticalDatums[s.VerticalIndex].Caption, "吉野川[A.P(-0.8333)]");
}

TEST(LandXMLOptions, StoreWithoutChangeIsNotAModification) {
    JLXMLVersionGuard g(0x10800);
    TLandXMLInfo r;
    r.projectName = "P";
    r.projectPhase = "詳細";
    r.applicationCriterion = "MlitLandXmlVer.1.7";
    r.createdBy = "a";
    r.company = "b";
    r.horizontalDatum = "JGD2011";
    r.horizontalCoordinateSystemName = "7(X,Y)";
    r.verticalDatum = "T.P";
    r.differTP = "0";
    // Filled in to agree with datum and zone, since a code changed by the store would count as a
    // modification.
    r.EpsgCodeNo = 6675; // JGD2011 zone 7
    TLandXMLOptionsState s = Loaded(r);
    // Zone indexes count from 0, so zone 7 is index 6.
    EXPECT_EQ(s.ZoneIndex, 6);
    EXPECT_FALSE(s.StoreLandXMLInfo(r));
    {
        // Without a datum the record keeps no code either way.
        TLandXMLInfo nd = r;
        nd.horizontalDatum.clear();
        nd.horizontalCoordinateSystemName.clear();
        nd.EpsgCodeNo = 0;
        TLandXMLOptionsState t = Loaded(nd);
        EXPECT_EQ(t.DatumIndex, 4);
        EXPECT_EQ(nd.EpsgCodeNo, 0);
        EXPECT_FALSE(t.StoreLandXMLInfo(nd));
    }
    // ITS stores no phase; "なし" clears the coordinate system.
    s.ProjectPhaseIndex = 10;
    s.ProjectPhase = "ITS";
    s.DatumIndex = 4;
    EXPECT_TRUE(s.StoreLandXMLInfo(r));
    EXPECT_EQ(r.projectPhase, "");
    EXPECT_EQ(r.horizontalDatum, "");
    EXPECT_EQ(r.horizontalCoordinateSystemName, "");
    EXPECT_EQ(r.EpsgCodeNo, 0);
}

// A record with a criterion counts as filled in: its empty author replaces the saved text in the
// edit, and the saved text moves to the Bak field.
TEST(LandXMLOptions, SavedAuthorIsKeptForADocumentWithoutOne) {
    TLandXMLInfo r;
    r.applicationCriterion = "MlitLandXmlVer.1.3";
    TLandXMLOptionsState s;
    s.BuildCriteriaList();
    s.CreatedBy = "saved person";
    s.Company = "saved company";
    s.LoadLandXMLInfo(r);
    EXPECT_EQ(s.CreatedBy, "");
    EXPECT_EQ(s.BakCreatedBy, "saved person");
    EXPECT_EQ(s.BakCompany, "saved company");
    // Without a criterion the saved texts stay in the edits.
    TLandXMLInfo none;
    TLandXMLOptionsState t;
    t.CreatedBy = "saved person";
    t.LoadLandXMLInfo(none);
    EXPECT_EQ(t.CreatedBy, "saved person");
    EXPECT_EQ(t.BakCreatedBy, "");
}
