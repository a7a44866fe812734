/*
 * Checks how LandXML surfaces become point and face lists, and how the number readers under them
 * treat good and broken words. The document tests put XML together as strings and load it, which
 * settles the length factor, the surface list and the checked marks; MakeSurfDatas then fills the
 * points and faces that the tests inspect. Small inputs are held against literal values, and large
 * generated ones against slow, plain references written here: a linear search, a simple surface
 * reader and std::from_chars. The generators start from fixed seeds, so a failing input comes back
 * on the next run.
 */
#include <gtest/gtest.h>

#include "core/values/StaText.h"
#include "engine/drawing/BrelColor.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/tin/HalfEdge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::landxml;

namespace {

// The LandXML element is left open here; Doc adds the units, the body and the closing tag.
const char* kHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">)";

// An empty units string leaves the Units element out altogether, which is a different case from an
// empty <Units/>: the tests expect a warning for the first.
std::string Doc(const std::string& units, const std::string& body) {
    return std::string(kHead) + units + body + "</LandXML>";
}

// Metres have the factor 1, so coordinates come out of the reader with the numbers written in the
// XML.
const std::string kMeter = R"(<Units><Metric linearUnit="meter"/></Units>)";

// attrs is pasted in as it stands and must be well-formed attribute text. rest lands behind the
// definition but inside the Surface element, where a Feature belongs.
std::string Surface(const std::string& attrs, const std::string& def, const std::string& rest = "") {
    return "<Surface " + attrs + ">" + def + rest + "</Surface>";
}

// Loads a document and builds the data of its checked surfaces.
struct Loaded {
    TLandXMLData d;
    bool made = false;
    // A fatal ASSERT returns from its function and can't stand in a constructor, so a failed load
    // is only recorded and the build is still tried. Tests that need the build check made
    // themselves.
    explicit Loaded(const std::string& xml) {
        EXPECT_TRUE(d.LoadFromXML(xml));
        made = d.MakeSurfDatas();
    }
};

} // namespace

TEST(LandXMLData, LinearUnitsGiveTheLengthFactor) {
    struct Case {
        const char* units;
        // Compared with EXPECT_EQ, thus to the last bit: 0.30479999999999996 is another double
        // than 0.3048, so replacing the reader's computation by a rounded literal would fail here.
        // Names match whatever their case ("Kilometer" gives 1000), and an unknown unit or an
        // empty Units gives 1.
        double factor;
    } cases[] = {
        {R"(<Units><Metric linearUnit="millimeter"/></Units>)", 0.001},
        {R"(<Units><Metric linearUnit="Kilometer"/></Units>)", 1000},
        {R"(<Units><Metric linearUnit="furlong"/></Units>)", 1},
        {R"(<Units><Imperial linearUnit="foot"/></Units>)", 0.30479999999999996},
        {R"(<Units><Imperial linearUnit="ussurveyfoot"/></Units>)", 0.3048006096012192},
        {R"(<Units><Imperial linearUnit="inch"/></Units>)", 0.0254},
        {R"(<Units><Imperial linearUnit="mile"/></Units>)", 1609.3439999999998},
        {R"(<Units/>)", 1},
    };
    for (const auto& c : cases) {
        TLandXMLData d;
        // The body is empty and MakeSurfDatas is not called: the factor has to be known as soon as
        // the document is loaded.
        ASSERT_TRUE(d.LoadFromXML(Doc(c.units, ""))) << c.units;
        EXPECT_EQ(d.LengthFactor(), c.factor) << c.units;
    }
}

TEST(LandXMLData, FactorBelongsToEachDocument) {
    const std::string pnt = R"(<Surfaces><Surface name="s"><Definition surfType="TIN"><Pnts>
        <P id="1">1000 2000 3000</P><P id="2">1000 2010 3000</P><P id="3">1010 2000 3000</P></Pnts>
        <Faces><F>1 2 3</F></Faces></Definition></Surface></Surfaces>)";
    // Both documents are loaded before either is built. If the factor were shared between objects,
    // the later kilometre load would overwrite the millimetre one, and the first X would be 1000 *
    // 1000 instead of 1000 * 0.001 = 1.
    TLandXMLData mm, km;
    ASSERT_TRUE(mm.LoadFromXML(Doc(R"(<Units><Metric linearUnit="millimeter"/></Units>)", pnt)));
    ASSERT_TRUE(km.LoadFromXML(Doc(R"(<Units><Metric linearUnit="kilometer"/></Units>)", pnt)));
    ASSERT_TRUE(mm.MakeSurfDatas());
    ASSERT_TRUE(km.MakeSurfDatas());
    // dX takes the first word of a P and dY the second, in the order of the text. The factor
    // applies to the height as well: 3000 mm gives a dZ of 3.
    EXPECT_DOUBLE_EQ(mm.GetSurfaceData(0).TIN.PointList.GetPoint(0).dX, 1.0);
    EXPECT_DOUBLE_EQ(mm.GetSurfaceData(0).TIN.PointList.GetPoint(0).dZ, 3.0);
    EXPECT_DOUBLE_EQ(km.GetSurfaceData(0).TIN.PointList.GetPoint(0).dY, 2000000.0);
}

TEST(LandXMLData, MissingUnitsWarnsThroughTheHandlerOrTheLogOnly) {
    TLandXMLData silent;
    ASSERT_TRUE(silent.LoadFromXML(Doc("", "")));
    EXPECT_EQ(silent.LengthFactor(), 1);
    // With no handler set the load still succeeds and the warning is the only log entry. The
    // escape in its text is a carriage return followed by the letter m of the unit.
    ASSERT_EQ(silent.LogList().size(), 1u);
    EXPECT_EQ(silent.LogList()[0], "Units定義が存在しません。\rm単位で読み込みます。");
    TLandXMLData shown;
    std::string seen;
    // The handler has to be in place before the load, since the warning is raised while loading.
    shown.OnWarning = [&](const std::string& t) { seen = t; };
    ASSERT_TRUE(shown.LoadFromXML(Doc("", "")));
    EXPECT_EQ(seen, "Units定義が存在しません。\rm単位で読み込みます。");
}

// Many points, a third of them near an earlier one (some within the
// tolerance, some just outside), merged as a search of every kept point in
// order would merge them: the earliest kept point within the tolerance wins.
TEST(LandXMLData, ManyDuplicatePointsMergeAsTheEarliestKeptPoint) {
    // Everything below is measured in the tolerance in force, so the mixture of merging and
    // separate points stays the same if its default changes.
    const double tol = VertexTolerance();
    struct TP {
        double x, y, z;
    };
    std::vector<TP> pts;
    std::uint32_t seed = 12345;
    const auto next = [&] {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. The
        // low bits of such a generator repeat quickly, so they are dropped; the 24 left over 2^24
        // give a value from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 3000; ++i) {
        // The first such i is 2, so there is already a point to choose from, and next() being
        // below 1 keeps the index inside the vector.
        if (i % 3 == 2) {
            const TP& o = pts[size_t(next() * double(pts.size()))];
            // Each axis moves by at most d either way. A d of 0.6 tol therefore stays within the
            // tolerance of o, while 1.4 tol can land on either side of it. The point o may itself
            // have been merged, so the match can still be with another point or none.
            const double d = (i % 2 ? 0.6 : 1.4) * tol; // within or just outside
            pts.push_back({o.x + d * (next() - 0.5) * 2, o.y + d * (next() - 0.5) * 2, o.z});
        } else {
            // Grid steps of 0.9 tol make chains. With points at 0, 0.9 and 1.8 tol on a line, the
            // second merges into the first and is not kept, so the third is compared with the
            // first only, lies 1.8 tol away and is kept. A merge through the second point would
            // give another result.
            pts.push_back({std::floor(next() * 400) * tol * 0.9, std::floor(next() * 400) * tol * 0.9, 1.0});
        }
    }
    // As the file gives them (eight decimals, Y before X).
    char buf[128];
    // The reference must compare the very doubles the reader will parse. Without this round trip
    // through the text, a pair right at the tolerance could fall on one side here and on the other
    // in the reader.
    for (TP& p : pts) {
        std::snprintf(buf, sizeof buf, "%.8f %.8f", p.x, p.y);
        std::sscanf(buf, "%lf %lf", &p.x, &p.y);
    }
    // The reference: every kept point searched in order.
    std::vector<int> keptIds, mapped(pts.size());
    std::vector<TP> kept;
    for (size_t i = 0; i < pts.size(); ++i) {
        int found = -1;
        // The search stops at the first hit, which makes the earliest kept point win. All heights
        // here are 1.0, so only the plan position decides.
        for (size_t k = 0; k < kept.size() && found < 0; ++k)
            if (std::fabs(kept[k].x - pts[i].x) <= tol && std::fabs(kept[k].y - pts[i].y) <= tol &&
                std::fabs(kept[k].z - pts[i].z) <= 1e-5)
                found = keptIds[k];
        if (found < 0) {
            kept.push_back(pts[i]);
            keptIds.push_back(int(i) + 1);
            found = int(i) + 1;
        }
        mapped[i] = found;
    }
    std::string body = "<Pnts>";
    for (size_t i = 0; i < pts.size(); ++i) {
        // The plan coordinates are swapped in the text, which changes no merge because both axes
        // have the same tolerance. Ids count from 1, matching the i + 1 stored in mapped.
        std::snprintf(buf, sizeof buf, "<P id=\"%zu\">%.8f %.8f %.8f</P>", i + 1, pts[i].y, pts[i].x,
                      pts[i].z);
        body += buf;
    }
    body += "</Pnts><Faces>";
    // The faces use up the 3000 points three at a time, so each point is a corner of exactly one
    // face and the corner ids below show where it was merged.
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        std::snprintf(buf, sizeof buf, "<F>%zu %zu %zu</F>", i + 1, i + 2, i + 3);
        body += buf;
    }
    body += "</Faces>";
    Loaded l(Doc(kMeter, "<Surfaces><Surface name=\"g\"><Definition surfType=\"TIN\">" + body +
                             "</Definition></Surface></Surfaces>"));
    ASSERT_TRUE(l.made);
    const auto& tin = l.d.GetSurfaceData(0).TIN;
    ASSERT_EQ(tin.PointList.Count(), int(kept.size()));
    // More than a hundred points must have merged, or the comparison would say little about
    // merging.
    ASSERT_LT(kept.size(), pts.size() - 100) << "the fixture merges points";
    for (size_t k = 0; k < kept.size(); ++k)
        ASSERT_GE(tin.PointList.PointIDToIndex(keptIds[k]), 0) << keptIds[k];
    // f counts the faces the reader kept and i the points written; they drift apart as soon as a
    // face has been left out.
    size_t f = 0;
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        // Only a face whose three corners merged into the same point disappears. One with two
        // equal corners stays in the list and is compared.
        if (mapped[i] == mapped[i + 1] && mapped[i + 1] == mapped[i + 2])
            continue; // a face of one point is left out
        ASSERT_LT(f, tin.FaceList.size());
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(tin.FaceList[f].FDATA.PointID[c], mapped[i + size_t(c)]) << "face " << i / 3;
        ++f;
    }
}

TEST(LandXMLData, FacesFindIdsSpreadFarApart) {
    // Ids far apart (no array of places over their span) and below zero
    // are found as in a dense numbering; an unknown id drops its face.
    const std::string pnts = R"(<Pnts><P id="7000000">0 0 5</P><P id="-5">10 0 5</P><P id="3">0 10 5</P>
        <P id="1000000">10 10 5</P></Pnts>)";
    const std::string faces =
        R"(<Faces><F>-5 3 1000000</F><F>3 1000000 7000000</F><F>3 7000000 9</F></Faces>)";
    Loaded l(Doc(kMeter, "<Surfaces><Surface name=\"g\"><Definition surfType=\"TIN\">" + pnts + faces +
                             "</Definition></Surface></Surfaces>"));
    ASSERT_TRUE(l.made);
    const auto& tin = l.d.GetSurfaceData(0).TIN;
    ASSERT_EQ(tin.FaceList.size(), 2u);
    // Places follow the sorted ids, not the file: -5, 3, 1000000 and 7000000 stand at 0, 1, 2 and
    // 3, though 7000000 is written first. Face "-5 3 1000000" thus becomes 0 1 2, and the face
    // naming point 9 is gone.
    const int32_t want[2][3] = {{0, 1, 2}, {1, 2, 3}};
    for (size_t f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(tin.FaceList[f].FDATA.PointIdx[k], want[f][k]) << f << " " << k;
}

TEST(LandXMLData, DuplicatePointsMergeAndFacesFollow) {
    // Point 4 repeats point 1 within the tolerance (X, Y) and 1e-5 (Z).
    const std::string pnts = R"(<Pnts><P id="1">0 0 5</P><P id="2">10 0 5</P><P id="3">0 10 5</P>
        <P id="4">0.0004 0.0004 5.000004</P><P id="5">10 10 5</P></Pnts>)";
    const std::string faces = R"(<Faces><F>1 2 3</F><F>4 5 2</F></Faces>)";
    const std::string xml = Doc(kMeter, "<Surfaces><Surface name=\"g\"><Definition surfType=\"TIN\">" + pnts +
                                            faces + "</Definition></Surface></Surfaces>");
    {
        Loaded l(xml);
        ASSERT_TRUE(l.made);
        const auto& tin = l.d.GetSurfaceData(0).TIN;
        ASSERT_EQ(tin.PointList.Count(), 4);
        // A merged id is no longer in the point list. It survives only as a redirection for the
        // faces.
        EXPECT_EQ(tin.PointList.PointIDToIndex(4), -1);
        ASSERT_EQ(tin.FaceList.size(), 2u);
        // The face is written as 4 5 2. Its corner 4 is replaced by 1, the id of the kept point,
        // and the index follows to place 0.
        EXPECT_EQ(tin.FaceList[1].FDATA.PointID[0], 1);
        EXPECT_EQ(tin.FaceList[1].FDATA.PointIdx[0], 0);
        const auto& log = l.d.LogList();
        // The log lines are matched as whole strings: five points read, four kept, and a mark with
        // the number lost. The face lines show 2→2 without a mark, as merging a point costs no
        // face here.
        EXPECT_NE(std::find(log.begin(), log.end(), "TLXMLTIN.MakeTINData(座標登録:5→4)△1"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "TLXMLTIN.MakeTINData(面登録:2→2)"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "TLXMLTIN.MakeTINData(面調整:2→2)"), log.end());
    }
    {
        TLandXMLData d;
        // With merging turned off, the document that gave four points above keeps all five.
        d.noMergePoint = true;
        ASSERT_TRUE(d.LoadFromXML(xml));
        ASSERT_TRUE(d.MakeSurfDatas());
        EXPECT_EQ(d.GetSurfaceData(0).TIN.PointList.Count(), 5);
    }
    {
        // Z apart by more than 1e-5: two points.
        std::string far = xml;
        // The replacement is as long as the text it replaces, eight characters. The height
        // difference grows from 0.000004 to 0.00002, past the limit of 1e-5, while X and Y still
        // match.
        far.replace(far.find("5.000004"), 8, "5.000020");
        Loaded l(far);
        EXPECT_EQ(l.d.GetSurfaceData(0).TIN.PointList.Count(), 5);
    }
    {
        // A tighter tolerance of the thread keeps them apart as well.
        TVertexMatchGuard g(5, false);
        Loaded l(xml);
        EXPECT_EQ(l.d.GetSurfaceData(0).TIN.PointList.Count(), 5);
    }
}

TEST(LandXMLData, GridFacesSplitInvisibleSkippedUnresolvedRemoved) {
    const std::string pnts = R"(<Pnts><P id="1">0 0 1</P><P id="2">10 0 1</P><P id="3">10 10 1</P>
        <P id="4">0 10 1</P></Pnts>)";
    {
        Loaded l(Doc(kMeter, "<Surfaces><Surface name=\"g\"><Definition surfType=\"grid\">" + pnts +
                                 "<Faces><F>1 2 3 4</F></Faces></Definition></Surface></Surfaces>"));
        const auto& f = l.d.GetSurfaceData(0).TIN.FaceList;
        // The four corners 1 2 3 4 are cut along the diagonal from the first to the third, giving
        // 1 2 3 and 1 3 4 with the same turning direction.
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].FDATA.PointID[2], 3);
        EXPECT_EQ(f[1].FDATA.PointID[0], 1);
        EXPECT_EQ(f[1].FDATA.PointID[1], 3);
        EXPECT_EQ(f[1].FDATA.PointID[2], 4);
    }
    {
        // A surface of type "tin", matched in lower case too, uses only the first three ids of an
        // F, so "1 2 3 4" gives one face. The attribute i="1" hides a face and i="0" does not.
        Loaded l(Doc(kMeter, "<Surfaces><Surface name=\"t\"><Definition surfType=\"tin\">" + pnts +
                                 R"(<Faces><F>1 2 3 4</F><F i="1">1 3 4</F><F i="0">1 3 4</F><F>1 3 99</F>
                                 <F>2 2 2</F></Faces></Definition></Surface></Surfaces>)"));
        const auto& s = l.d.GetSurfaceData(0);
        ASSERT_EQ(s.TIN.FaceList.size(), 2u); // 1 2 3 and 1 3 4
        EXPECT_EQ(s.TIN.FaceList[1].FDATA.PointID[2], 4);
        const auto& log = l.d.LogList();
        // Five F: the invisible one and the one of equal ids give no face.
        EXPECT_NE(std::find(log.begin(), log.end(), "TLXMLTIN.MakeTINData(面登録:5→3)△2"), log.end());
        // The face 1 3 99 counts as registered and goes only in the second pass, when point 99
        // can't be found. That is why the two log lines read 5→3 and then 3→2.
        EXPECT_NE(std::find(log.begin(), log.end(), "TLXMLTIN.MakeTINData(面調整:3→2)******"), log.end());
    }
}

TEST(LandXMLData, FaceNeighboursAndColours) {
    Loaded l(Doc(kMeter, R"(<Surfaces><Surface name="c"><Definition surfType="TIN"><Pnts>
        <P id="1">0 0 0</P><P id="2">1 0 0</P><P id="3">0 1 0</P></Pnts><Faces><F>1 2 3</F></Faces>
        </Definition><Feature name="colors"><Property label="2" value="255 0 0 0"/>
        <Property label="3" value="0 0 0 0"/><Property label="1" value="1 2"/></Feature></Surface></Surfaces>)"));
    // Property labels are point ids and come in the order 2, 3, 1, while the list runs by id:
    // pts[1] is point 2 with the value "255 0 0 0", and pts[0] is point 1 with the value "1 2".
    const auto& pts = l.d.GetSurfaceData(0).TIN.PointList.FList;
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].CadColor, 256); // three values: no colour
    EXPECT_EQ(pts[2].CadColor, 256); // all-zero RGB: no colour
    // Ruling out 256 first keeps the next check from passing merely because both sides mean no
    // colour.
    EXPECT_NE(pts[1].CadColor, 256);
    // The first number of the value, 255, belongs in the lowest byte of the colour.
    EXPECT_EQ(pts[1].CadColor, brelRGBToColorNo(0x0000FF));
}

TEST(LandXMLData, SecondSurfacesStartsUncheckedAndCheckedLookup) {
    const std::string s1 = R"(<Surfaces name="A"><Surface name="a1"/><Surface name="a2"/></Surfaces>)";
    const std::string s2 = R"(<Surfaces name="B"><Surface name="b1"/></Surfaces>)";
    TLandXMLData d;
    ASSERT_TRUE(d.LoadFromXML(Doc(kMeter, s1 + s2)));
    // Surfaces are numbered through all the Surfaces elements: a1 and a2 are 0 and 1, b1 is 2.
    // They count even without a Definition.
    ASSERT_EQ(d.Count(), 3);
    EXPECT_TRUE(d.GetSurfaceData(0).Checked);
    EXPECT_TRUE(d.GetSurfaceData(1).Checked);
    EXPECT_FALSE(d.GetSurfaceData(2).Checked);
    EXPECT_EQ(d.SurfaceCheckedCount(), 2);
    // Indexes here run over the checked surfaces only. Comparing addresses shows that the lookup
    // hands out the stored surface and not a copy; an index past the last checked one gives null.
    EXPECT_EQ(d.GetSurfaceCheckedData(1), &d.GetSurfaceData(1));
    EXPECT_EQ(d.GetSurfaceCheckedData(2), nullptr);
    // Counts per Surfaces element, with 0 for an index past the last one.
    EXPECT_EQ(d.GetSurfaceCounts(0), 2);
    EXPECT_EQ(d.GetSurfaceCounts(1), 1);
    EXPECT_EQ(d.GetSurfaceCounts(2), 0);
}

TEST(LandXMLData, GroundSurfacesOfAnAlignment) {
    const std::string refs = R"(<Feature><Property label="alignmentRefs" value="Main"/></Feature>)";
    TLandXMLData d;
    ASSERT_TRUE(
        d.LoadFromXML(Doc(kMeter, "<Surfaces>" + Surface(R"(name="g" desc="ExistingGround")", "") +
                                      Surface(R"(name="m" desc="existinggrade")", "", refs) +
                                      Surface(R"(name="s" desc="SoilLayer2")", "", refs) +
                                      Surface(R"(name="f" desc="FinishedGrade")", "") + "</Surfaces>")));
    // An empty name asks for the ground surfaces that refer to no alignment. Surface 1 is ground
    // too but refers to "Main", so it stays unchecked.
    ASSERT_TRUE(d.SetGrdSurfaceCheck(""));
    EXPECT_TRUE(d.GetSurfaceData(0).Checked);
    EXPECT_FALSE(d.GetSurfaceData(1).Checked);
    EXPECT_FALSE(d.GetSurfaceData(3).Checked);
    // A new call replaces the earlier marks: surface 0 loses its own. Both the alignment name and
    // the description match whatever their case, and SoilLayer2 counts as ground while
    // FinishedGrade does not.
    ASSERT_TRUE(d.SetGrdSurfaceCheck("MAIN"));
    EXPECT_FALSE(d.GetSurfaceData(0).Checked);
    EXPECT_TRUE(d.GetSurfaceData(1).Checked);
    EXPECT_TRUE(d.GetSurfaceData(2).Checked);
    EXPECT_FALSE(d.GetSurfaceData(3).Checked);
    // No surface refers to this name, and the result says so.
    EXPECT_FALSE(d.SetGrdSurfaceCheck("Other"));
}

TEST(LandXMLData, UnreadableInputLeavesNothing) {
    // In the last input a holds 16 characters and each following entity repeats the one before it
    // 16 times, so &g; would stand for 16^7, about 268 million characters. The load has to fail
    // instead of writing them out.
    const char* bad[] = {
        "",
        "<LandXML",
        "<NotLandXML/>",
        // An external entity is refused by the document layer.
        R"(<?xml version="1.0"?><!DOCTYPE LandXML [<!ENTITY x SYSTEM "file:///etc/passwd">]><LandXML>&x;</LandXML>)",
        // Nested entities beyond the layer's bounds.
        R"(<?xml version="1.0"?><!DOCTYPE LandXML [<!ENTITY a "aaaaaaaaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">]><LandXML>&g;</LandXML>)",
    };
    for (const char* b : bad) {
        TLandXMLData d;
        EXPECT_FALSE(d.LoadFromXML(b)) << b;
        // After a failed load the object stays usable: it reports no surfaces and an empty root,
        // and building returns false.
        EXPECT_EQ(d.Count(), 0);
        EXPECT_FALSE(d.Root());
        EXPECT_FALSE(d.MakeSurfDatas());
    }
    TLandXMLData d;
    EXPECT_FALSE(d.LoadFromFile("/nonexistent/x.xml"));
}

TEST(LandXMLData, LimitPointsSpanTheCheckedSurfaces) {
    Loaded l(Doc(kMeter, R"(<Surfaces><Surface name="a"><Definition surfType="TIN"><Pnts>
        <P id="1">-5 2 0</P><P id="2">3 7 0</P><P id="3">0 -1 0</P></Pnts><Faces><F>1 2 3</F></Faces>
        </Definition></Surface></Surfaces><Surfaces><Surface name="b"><Definition surfType="TIN"><Pnts>
        <P id="1">-100 -100 0</P></Pnts></Definition></Surface></Surfaces>)"));
    EXPECT_TRUE(l.made);
    // The limits are the corners of a box, not points of the surface: the lowest X comes from
    // point 1 and the lowest Y from point 3. Surface b lies in the second Surfaces element and is
    // unchecked, so its point at -100 -100 must not widen the box.
    EXPECT_EQ(l.d.LimitPoint1().dX, -5);
    EXPECT_EQ(l.d.LimitPoint1().dY, -1);
    EXPECT_EQ(l.d.LimitPoint2().dX, 3);
    EXPECT_EQ(l.d.LimitPoint2().dY, 7);
}

namespace {

// The surface reader as it was before its fast paths, kept as the reference:
// every point parsed and searched against every kept one, ids sorted stably,
// faces resolved by binary search, the unresolved removed at the end.
struct RefTIN {
    // In file order while reading, which the merge search depends on, then sorted by id before the
    // faces are resolved.
    std::vector<TLXMLPoint_Rec> pts;
    std::vector<TLXMLFace> faces;
};

RefTIN ReadReference(const pugi::xml_node& surface, double factor) {
    RefTIN r;
    // A tolerance of zero or less falls back to 1e-3, so merging still takes place.
    const double tol = VertexTolerance() > 0 ? VertexTolerance() : 1e-3;
    pugi::xml_node def = FirstChildNamed(surface, "Definition");
    const bool isTin = SameAscii(def.attribute("surfType").value(), "TIN");
    // Pairs of the id given up and the id of the kept point, in file order.
    std::vector<std::pair<int32_t, int32_t>> merged;
    ForEachChildNamed(FirstChildNamed(def, "Pnts"), "P", [&](const pugi::xml_node& p) {
        double c[3] = {0, 0, 0};
        int k = 0;
        ForEachWord(p.child_value(), [&](std::string_view w) {
            // Words past the third are ignored, and a missing height stays 0. A word that is no
            // number reads as 0 but still takes its place, so the words after it don't move up.
            if (k < 3) {
                double v = WordToDouble(w) * factor;
                // Scaled first and rounded after, so the tolerance below is applied to rounded
                // metres.
                RoundDecimal(v, 8, 1);
                c[k++] = v;
            }
        });
        int32_t id = 0;
        // A failed parse leaves id as it was, so an id such as "n17" makes a point with the id 0.
        // Several points can share it.
        ParseInt32(p.attribute("id").value(), id);
        // Without a plan position the point is dropped before the search: it is neither kept nor
        // recorded as merged, and faces naming it stay unresolved unless its id is given
        // elsewhere.
        if (k < 2)
            return;
        for (const auto& q : r.pts)
            if (std::fabs(q.xyz.dX - c[0]) <= tol && std::fabs(q.xyz.dY - c[1]) <= tol &&
                std::fabs(q.xyz.dZ - c[2]) <= 1e-5) {
                merged.emplace_back(id, q.ID);
                return;
            }
        TLXMLPoint_Rec rec;
        rec.ID = id;
        rec.xyz = TPointX(c[0], c[1], c[2]);
        rec.CadColor = 256;
        r.pts.push_back(rec);
    });
    // The sort must be stable. Where an id was given twice, the points keep their file order, and
    // the lower_bound in indexOf finds the earliest of them.
    std::stable_sort(r.pts.begin(), r.pts.end(), [](const auto& a, const auto& b) { return a.ID < b.ID; });
    auto indexOf = [&](int32_t id) {
        auto it = std::lower_bound(r.pts.begin(), r.pts.end(), id,
                                   [](const TLXMLPoint_Rec& a, int32_t v) { return a.ID < v; });
        return it == r.pts.end() || it->ID != id ? -1 : int(it - r.pts.begin());
    };
    auto addFace = [&](int32_t a, int32_t b, int32_t c) {
        // Tested after merged ids have been replaced, so a face whose corners all merged into one
        // point is dropped here too. Two equal corners are let through.
        if (a == b && b == c)
            return;
        TLXMLFace f;
        const int32_t ids[3] = {a, b, c};
        f.FDATA.IsOK = true;
        for (int k = 0; k < 3; ++k) {
            f.FDATA.PointID[k] = ids[k];
            f.FDATA.PointIdx[k] = indexOf(ids[k]);
            // One unknown corner is enough to mark the face. It stays in the list until the erase
            // at the end, which keeps the order of the others.
            f.FDATA.IsOK = f.FDATA.IsOK && f.FDATA.PointIdx[k] >= 0;
        }
        r.faces.push_back(f);
    };
    // All Faces elements of the definition are read, whereas only the first Pnts is.
    ForEachChildNamed(def, "Faces", [&](const pugi::xml_node& faces) {
        ForEachChildNamed(faces, "F", [&](const pugi::xml_node& f) {
            int32_t inv = 0;
            // A face counts as visible when i is missing or is an integer equal to 0. An
            // unreadable value such as "yes" hides it, as 1 does.
            if (pugi::xml_attribute i = f.attribute("i"); i && (!ParseInt32(i.value(), inv) || inv != 0))
                return;
            // Missing or unreadable corners become id 0. That need not lose the face, since points
            // with unreadable ids carry the id 0 as well.
            int32_t id[4] = {0, 0, 0, 0};
            int k = 0;
            ForEachWord(f.child_value(), [&](std::string_view w) {
                int32_t v = 0;
                if (k < 4)
                    id[k++] = ParseInt32(w, v) ? v : 0;
            });
            // The first entry for an id wins, and the replacement is not looked up again. Without
            // the break, a later entry for the new id could carry the corner on to another point.
            // An id given to both a kept and a merged point goes to the merged one's target.
            for (auto& v : id)
                for (const auto& m : merged)
                    if (m.first == v) {
                        v = m.second;
                        break;
                    }
            addFace(id[0], id[1], id[2]);
            // Types other than TIN take four corners as two triangles along the first-to-third
            // diagonal. With only three words the second triangle gets the corner 0.
            if (!isTin)
                addFace(id[0], id[2], id[3]);
        });
    });
    r.faces.erase(std::remove_if(r.faces.begin(), r.faces.end(), [](const auto& f) { return !f.FDATA.IsOK; }),
                  r.faces.end());
    return r;
}

// Equality of doubles treats 0.0 and -0.0 as the same; comparing the bits does not. memcpy reads
// them without breaking the aliasing rules.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A surface of rows of points with the damage files carry: points repeated
// within the tolerance, ids with gaps, out of order and twice, points
// without coordinates, words that are no numbers, faces on missing points,
// invisible and one-point faces.
std::string DamagedSurface(const char* surfType, uint32_t seed) {
    const double tol = VertexTolerance();
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string pnts, faces;
    char buf[160];
    // ids and xyz record what has been written so far, including points a reader will skip, so
    // later points and faces can refer back to those as well.
    std::vector<int> ids;
    std::vector<std::array<double, 3>> xyz;
    int id = 1;
    for (int i = 0; i < 1500; ++i) {
        // One draw from 0 to 99 picks at most one kind of damage per point, which keeps the kinds
        // apart and their shares fixed at about one in a hundred for each value of r.
        const unsigned r = next() % 100;
        id += r < 10 ? 2 + int(r % 5) : 1;                                    // gaps
        int pid = r == 10 ? ids.empty() ? id : ids[next() % ids.size()] : id; // an id given twice
        // The running id is not moved on, so it later reaches this number by itself: at id 100 the
        // point gets 140, and unless a gap jumps over it, 140 is given a second time.
        if (r == 11)
            pid = id + 40; // out of order
        // Rows of 40 points, the integer division giving the row. The jitter stays below 0.1,
        // which leaves neighbours in a row at least 1.15 units apart.
        double x = (i % 40) * 1.25 + (next() % 1000) * 1e-4, y = (i / 40) * 1.5,
               z = 10 + (next() % 500) * 0.01;
        if (r >= 12 && r < 22 && i > 0) { // near the last or an earlier point
            // The offset is in the document's unit and is scaled on reading. In metres 0.5 tol
            // merges and 1.5 tol does not, while in feet 1.5 tol shrinks to about 0.46 tol and
            // merges too.
            const double d = (r % 2 ? 0.5 : 1.5) * tol;
            const auto& o = r < 17 ? xyz.back() : xyz[next() % xyz.size()];
            x = o[0] + d;
            y = o[1] - d * 0.5;
            z = o[2];
        }
        xyz.push_back({x, y, z});
        // The odd forms in turn: a single coordinate, a word that is no number followed by surplus
        // words, plus signs with scattered white space, and an unreadable id. The name="i"
        // attribute stands before id, so a reader can't count on id being first.
        if (r == 22)
            std::snprintf(buf, sizeof buf, "<P id=\"%d\">%.8f</P>", pid, y); // no plan position
        else if (r == 23)
            std::snprintf(buf, sizeof buf, "<P name=\"i\" id=\"%d\">%.8f x%.3f %.8f 7 8</P>", pid, y, x, z);
        else if (r == 24)
            std::snprintf(buf, sizeof buf, "<P id=\"+%d\">\n\t%.8f  +%.9f %.8f </P>", pid, y, x, z);
        else if (r == 25)
            std::snprintf(buf, sizeof buf, "<P id=\"n%d\">%.8f %.8f %.8f</P>", pid, y, x, z);
        else
            std::snprintf(buf, sizeof buf, "<P id=\"%d\">%.8f %.8f %.8f</P>", pid, y, x, z);
        pnts += buf;
        ids.push_back(pid);
    }
    for (int i = 0; i < 2500; ++i) {
        const unsigned r = next() % 100;
        int v[4];
        for (int& x : v)
            x = ids[next() % ids.size()];
        // The highest id written is at most id + 40, so this one can't exist. It goes into one of
        // the first three corners, which TIN surfaces use as well.
        if (r < 5)
            v[next() % 3] = id + 1000 + int(r); // a missing point
        // The fourth corner keeps its own id. A TIN surface loses this face, while in a grid the
        // second triangle may survive with two equal corners.
        if (r == 5)
            v[1] = v[2] = v[0];
        // The n attribute holds values that would mean something else under i, so a reader that
        // picks the wrong attribute is noticed.
        const char* attr = r == 6   ? " n=\"1 2 3\" i=\"1\""
                           : r == 7 ? " i=\"0\""
                           : r == 8 ? " i=\"yes\" n=\"0\""
                                    : "";
        if (r == 9)
            std::snprintf(buf, sizeof buf, "<F%s>%d %d</F>", attr, v[0], v[1]);
        else
            std::snprintf(buf, sizeof buf, "<F%s>%d %d %d %d</F>", attr, v[0], v[1], v[2], v[3]);
        faces += buf;
        // Splits the faces over two Faces elements, and both have to be read.
        if (i == 1200)
            faces += "</Faces><Faces>";
    }
    return std::string("<Surfaces><Surface name=\"d\"><Definition surfType=\"") + surfType + "\"><Pnts>" +
           pnts + "</Pnts><Faces>" + faces + "</Faces></Definition></Surface></Surfaces>";
}

} // namespace

TEST(LandXMLData, DamagedSurfacesReadAsTheReferenceReader) {
    const struct Case {
        const char* surfType;
        const char* units;
        uint32_t seed;
    } cases[] = {
        {"TIN", R"(<Units><Metric linearUnit="meter"/></Units>)", 1},
        {"TIN", R"(<Units><Metric linearUnit="millimeter"/></Units>)", 2},
        {"grid", R"(<Units><Imperial linearUnit="foot"/></Units>)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.surfType) + " " + c.units);
        const std::string xml = Doc(c.units, DamagedSurface(c.surfType, c.seed));
        Loaded l(xml);
        ASSERT_TRUE(l.made);
        const auto& tin = l.d.GetSurfaceData(0).TIN;
        // The reference reads a tree of its own: the data's tree holds the
        // lists read from the text empty.
        pugi::xml_document tree;
        ASSERT_TRUE(tree.load_string(xml.c_str()));
        const pugi::xml_node surface =
            FirstChildNamed(FirstChildNamed(tree.document_element(), "Surfaces"), "Surface");
        // The factor is taken from the loaded data, so this comparison covers its use; its value
        // is checked by the test of the units.
        const RefTIN ref = ReadReference(surface, l.d.LengthFactor());
        // Of the 1500 points written, enough must remain to compare and more than fifty must have
        // been merged or skipped, or the generator no longer does its work.
        ASSERT_GT(ref.pts.size(), 1000u);
        ASSERT_LT(ref.pts.size(), 1450u) << "the fixture merges points";
        ASSERT_GT(ref.faces.size(), 1000u);
        ASSERT_EQ(tin.PointList.FList.size(), ref.pts.size());
        for (size_t i = 0; i < ref.pts.size(); ++i) {
            const auto& a = tin.PointList.FList[i];
            const auto& b = ref.pts[i];
            ASSERT_EQ(a.ID, b.ID) << i;
            ASSERT_EQ(a.CadColor, b.CadColor) << i;
            ASSERT_EQ(Bits(a.xyz.dX), Bits(b.xyz.dX)) << i;
            ASSERT_EQ(Bits(a.xyz.dY), Bits(b.xyz.dY)) << i;
            ASSERT_EQ(Bits(a.xyz.dZ), Bits(b.xyz.dZ)) << i;
        }
        ASSERT_EQ(tin.FaceList.size(), ref.faces.size());
        for (size_t i = 0; i < ref.faces.size(); ++i) {
            const auto& a = tin.FaceList[i].FDATA;
            const auto& b = ref.faces[i].FDATA;
            ASSERT_EQ(a.IsOK, b.IsOK) << i;
            // The reference never sets I, B, Flg, N or the areas, so these checks demand that the
            // reader leaves them at the defaults of a new TLXMLFace.
            ASSERT_EQ(a.I, b.I) << i;
            ASSERT_EQ(a.B, b.B) << i;
            ASSERT_EQ(a.Flg, b.Flg) << i;
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(a.PointID[k], b.PointID[k]) << i;
                ASSERT_EQ(a.PointIdx[k], b.PointIdx[k]) << i;
                ASSERT_EQ(a.N[k], b.N[k]) << i;
            }
            ASSERT_EQ(Bits(tin.FaceList[i].FArea2D), Bits(ref.faces[i].FArea2D)) << i;
            ASSERT_EQ(Bits(tin.FaceList[i].FArea3D), Bits(ref.faces[i].FArea3D)) << i;
        }
    }
}

TEST(LandXMLText, IntegersReadAsTheStandardParserAfterOnePlus) {
    // std::from_chars takes a minus but no plus, so a single plus is removed first: "+-12" reads
    // as -12 and "++1" fails. The whole text must be used up, and v is written only on success.
    const auto reference = [](std::string_view t, int32_t& v) {
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        if (t.empty())
            return false;
        int32_t x = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
        if (ec != std::errc() || p != t.data() + t.size())
            return false;
        v = x;
        return true;
    };
    // The limits of the type stand next to the first values beyond them. 4294967296 would wrap to
    // 0 in 32-bit arithmetic, and the 42 behind its long row of zeros is valid although it has
    // more digits than any int32_t.
    std::vector<std::string> texts = {"",
                                      "+",
                                      "-",
                                      "+-",
                                      "-+1",
                                      "++1",
                                      "0",
                                      "-0",
                                      "+0",
                                      "007",
                                      "-007",
                                      "2147483647",
                                      "2147483648",
                                      "-2147483648",
                                      "-2147483649",
                                      "+-12",
                                      "12a",
                                      "a12",
                                      " 12",
                                      "12 ",
                                      "1.5",
                                      "0x10",
                                      "99999999999999999999999",
                                      "00000000000000000000042",
                                      "4294967296",
                                      "-4294967296",
                                      "\xd9\xa1"};
    uint32_t seed = 7;
    const char alphabet[] = "0123456789+- x9\t";
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give a length from 0 to 15, so empty texts turn up as well.
        const int n = int(seed >> 28);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // The size less one leaves out the terminating zero of the array.
            t += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        // Both start from the same value, so comparing them after a failure shows that ParseInt32
        // leaves its target alone.
        int32_t a = 12345, b = 12345;
        const bool okA = ParseInt32(t, a), okB = reference(t, b);
        ASSERT_EQ(okA, okB) << '"' << t << '"';
        ASSERT_EQ(a, b) << '"' << t << '"';
        // The same word read where it lies: 0 when it is no integer.
        const size_t w = std::min(t.find_first_of(" \t\n\v\f\r"), t.size());
        if (w == 0)
            continue;
        const std::string word = t.substr(0, w);
        // Unlike ParseInt32, the word reader stores 0 for a word that is no integer; starting from
        // -7 makes that visible. It also has to step past such a word, which the returned pointer
        // shows.
        int32_t c = -7, d = 0;
        ASSERT_EQ(ReadInt32Word(t.data(), t.data() + t.size(), c), t.data() + w) << '"' << t << '"';
        ASSERT_EQ(c, reference(word, d) ? d : 0) << '"' << t << '"';
    }
}

TEST(LandXMLText, CoordinatesReadAsTheStandardParserBitForBit) {
    const auto reference = [](std::string_view w) {
        if (!w.empty() && w.front() == '+')
            w.remove_prefix(1);
        double v = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // Failures give a positive 0.0: a word not fully used such as "12,5", a value out of range
        // such as "1e400", and "inf" or "nan". The word "-0" does parse and keeps its sign, which
        // the comparison of bits can tell.
        if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v))
            return 0.0;
        return v;
    };
    // 9007199254740991 is 2^53 - 1. From 2^53 on a double can't hold every integer, so the long
    // digit rows test where a reader that gathers digits as an integer could lose the last bit.
    std::vector<std::string> words = {"",
                                      "1.",
                                      ".5",
                                      ".",
                                      "-.5",
                                      "-0",
                                      "-0.0",
                                      "+-1.5",
                                      "1..2",
                                      "00.10",
                                      "9007199254740991",
                                      "9007199254740992",
                                      "900719925474099.3",
                                      "0.1000000000000000000001",
                                      "0.00000000000000000000001",
                                      "123456.78901234",
                                      "-45678.12345678",
                                      "1e5",
                                      "1.5E-3",
                                      "inf",
                                      "nan",
                                      "1e400",
                                      "0x1p3",
                                      "12,5"};
    uint32_t seed = 11;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Digits make up 40 of the 45 characters, so many words are long numbers and few are spoilt by
    // a stray sign, point or exponent.
    const char alphabet[] = "0123456789012345678901234567890123456789..-+e";
    for (int i = 0; i < 50000; ++i) {
        std::string w;
        if (i % 2) { // a coordinate as writers give it
            char buf[64];
            // Gives 0 to 11 decimals and scales by powers of ten from -4 to 4, which spreads the
            // digits widely on both sides of the point.
            std::snprintf(buf, sizeof buf, "%.*f", int(next() % 12),
                          (double(next()) - 8e6) * std::pow(10.0, double(next() % 9) - 4));
            w = buf;
        } else {
            const int n = int(next() % 26);
            for (int k = 0; k < n; ++k)
                w += alphabet[next() % (sizeof alphabet - 1)];
        }
        words.push_back(w);
    }
    for (const std::string& w : words) {
        ASSERT_EQ(Bits(WordToDouble(w)), Bits(reference(w))) << '"' << w << '"';
        // Read where it lies, before a space or at the end of its text.
        if (w.empty() || IsWordSpace(w.front()))
            continue;
        // The reader has to stop both at the end of the text and at a space with more text behind
        // it, and to return the end of the word either way.
        for (const std::string& text : {w, w + " 5"}) {
            double v = -1;
            ASSERT_EQ(ReadDoubleWord(text.data(), text.data() + text.size(), v), text.data() + w.size()) << w;
            ASSERT_EQ(Bits(v), Bits(reference(w))) << '"' << w << '"';
        }
    }
}

TEST(LandXMLText, WordListsReadAsWordByWord) {
    // The list readers against the words read one by one: the same count,
    // the same values bit for bit, and a short decimal's rounding to eight
    // decimals leaving it as it is. The texts put words of every length at
    // every place in and around eight-byte steps and at the text's end, in
    // texts shorter than eight bytes too.
    uint32_t seed = 5;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const char* const spaces[] = {" ", "  ", "\t", "\n ", "\r\n"};
    const char* const pieces[] = {"-", "+", ".", "x", "e5", "0", "00"};
    std::vector<std::string> texts = {"",
                                      " ",
                                      "7",
                                      "-",
                                      "+",
                                      ".",
                                      "-.",
                                      "1.",
                                      ".5",
                                      "12345678",
                                      "123456789",
                                      "99999999 1",
                                      "1234567.12345678",
                                      "12345678.12345678",
                                      "1234567.123456789",
                                      "-0.00000000",
                                      "4294967296 2147483648 -1"};
    for (int i = 0; i < 60000; ++i) {
        std::string t;
        if (next() % 3 == 0)
            t += spaces[next() % 5];
        const int words = 1 + int(next() % 4);
        for (int w = 0; w < words; ++w) {
            if (w)
                t += spaces[next() % 5];
            const unsigned kind = next() % 10;
            if (kind == 0) { // any mixture
                // One word in ten is built from loose pieces, giving things like "--", "1.x" or
                // "e5" that the regular branch can't make.
                const int n = 1 + int(next() % 12);
                for (int k = 0; k < n; ++k)
                    t += next() % 2 ? std::string(1, char('0' + next() % 10)) : pieces[next() % 7];
                continue;
            }
            if (next() % 4 == 0)
                t += next() % 5 ? "-" : "+";
            // A decimals of -1 means no point at all, whereas 0 writes a bare point at the end.
            // Both parts can be empty, leaving a lone sign or point, and up to ten digits take
            // either part past eight.
            const int whole = int(next() % 11), decimals = kind < 4 ? -1 : int(next() % 11);
            for (int k = 0; k < whole; ++k)
                t += char('0' + next() % 10);
            if (decimals >= 0) {
                t += '.';
                for (int k = 0; k < decimals; ++k)
                    t += char('0' + next() % 10);
            }
        }
        if (next() % 3 == 0)
            t += spaces[next() % 5];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        // Exactly the text's bytes in a block of their own, so that a read
        // past either end is caught by the address checker.
        std::vector<char> bytes(t.begin(), t.end());
        const char* b = bytes.data();
        const char* e = b + bytes.size();
        double want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
        int32_t wantId[4] = {0, 0, 0, 0}, gotId[4] = {0, 0, 0, 0};
        // The first max words, one by one.
        const auto byWord = [&](auto* values, int max, auto read) {
            int n = 0;
            for (const char* p = b; n < max;) {
                while (p < e && IsWordSpace(*p))
                    ++p;
                if (p == e)
                    break;
                p = read(p, e, values[n++]);
            }
            return n;
        };
        const int n = byWord(want, 3, ReadDoubleWord);
        const int nId = byWord(wantId, 4, ReadInt32Word);
        unsigned shortWords = 0;
        ASSERT_EQ(ReadDoubleWords(b, e, got, 3, shortWords), n) << '"' << t << '"';
        ASSERT_EQ(ReadInt32Words(b, e, gotId, 4), nId) << '"' << t << '"';
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(Bits(got[k]), Bits(want[k])) << '"' << t << "\" " << k;
            // Bit k speaks for word k. A set bit promises that rounding to eight decimals changes
            // nothing, down to the last bit; nothing is asked of words whose bit is clear.
            if ((shortWords >> k) & 1) {
                double r = got[k];
                RoundDecimal(r, 8, 1);
                ASSERT_EQ(Bits(r), Bits(got[k])) << '"' << t << "\" " << k;
            }
        }
        for (int k = 0; k < nId; ++k)
            ASSERT_EQ(gotId[k], wantId[k]) << '"' << t << "\" " << k;
    }
    // Writers' coordinates are short decimals.
    double v[3];
    unsigned shortWords = 0;
    const std::string coords = "-1234567.12345678 0.5 12345678.1";
    ASSERT_EQ(ReadDoubleWords(coords.data(), coords.data() + coords.size(), v, 3, shortWords), 3);
    // 3 is binary 011: the first two words are marked as short decimals, and 12345678.1, with
    // eight digits before the point, is not.
    EXPECT_EQ(shortWords, 3u);
}
