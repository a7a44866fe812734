#include <gtest/gtest.h>

#include "engine/landxml/LandXMLImportTree.h"

using namespace kel::landxml;

namespace {

std::string Surface(const char* name, const char* desc) {
    return std::string("<Surface name=\"") + name + "\" desc=\"" + desc + "\"/>";
}

std::string Document(const std::string& surfaces) {
    return "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\"><Surfaces name=\"s\" desc=\"d\">" +
           surfaces + "</Surfaces></LandXML>";
}

} // namespace

TEST(LandXMLImportTree, LogicalOrderComparesDigitRunsAsNumbers) {
    const struct {
        const char *A, *B;
        int Expected;
    } cases[] = {{"SoilLayer9", "SoilLayer10", -1},
                 {"SoilLayer10", "SoilLayer9", 1},
                 {"a2b", "A2B", 0},
                 {"x007", "x7", 0},
                 {"abc", "abd", -1},
                 {"ab", "abc", -1},
                 {"Layer2a", "Layer2b", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(LogicalCompare(c.A, c.B), c.Expected) << c.A << " " << c.B;
}

TEST(LandXMLImportTree, FlatLayoutBeforeCriterionOne) {
    TLandXMLData d;
    ASSERT_TRUE(d.LoadFromXML(Document(Surface("eg", "ExistingGround") + Surface("fg", "FinishedGrade"))));
    TImportTree t = BuildImportTree(d, -1);
    EXPECT_FALSE(t.Grouped);
    ASSERT_EQ(t.Roots.size(), 1u);
    EXPECT_EQ(t.Roots[0].Text, "Surfaces(1)[s][d]");
    ASSERT_EQ(t.Roots[0].Children.size(), 2u);
    EXPECT_EQ(t.Roots[0].Children[0].Text, "Surface(1)[eg][ExistingGround]");
    EXPECT_EQ(t.Roots[0].Children[1].Surface, 1);
    EXPECT_EQ(t.Roots[0].State, itsOn);
    EXPECT_TRUE(t.CanConvert());
}

TEST(LandXMLImportTree, GroupedLayoutSortsDescriptionsLogically) {
    TLandXMLData d;
    ASSERT_TRUE(d.LoadFromXML(Document(Surface("a", "SoilLayer10") + Surface("b", "SoilLayer9") +
                                       Surface("c", "soillayer10") + Surface("e", "ExistingGround"))));
    TImportTree t = BuildImportTree(d, 4);
    ASSERT_TRUE(t.Grouped);
    const auto& groups = t.Roots.at(0).Children;
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Text, "Surface[desc='ExistingGround(現況地形)']");
    EXPECT_NE(groups[1].Text.find("SoilLayer9"), std::string::npos);
    EXPECT_NE(groups[2].Text.find("SoilLayer10"), std::string::npos);
    // The two SoilLayer10 surfaces (any case) in document order, numbered by
    // their place in the Surfaces element.
    ASSERT_EQ(groups[2].Children.size(), 2u);
    EXPECT_EQ(groups[2].Children[0].Text.rfind("Surface(1)[name='a']", 0), 0u);
    EXPECT_EQ(groups[2].Children[1].Surface, 2);
    EXPECT_EQ(groups[0].Children[0].Surface, 3);

    // Unticking a group: the root is partly on and conversion stays possible;
    // the choice reaches the surfaces.
    t.Toggle(t.Roots[0].Children[2]);
    EXPECT_EQ(t.Roots[0].Children[2].Children[1].State, itsOff);
    EXPECT_EQ(t.Roots[0].State, itsPartly);
    EXPECT_TRUE(t.CanConvert());
    t.Apply(d);
    EXPECT_FALSE(d.GetSurfaceData(0).Checked);
    EXPECT_TRUE(d.GetSurfaceData(1).Checked);
    EXPECT_FALSE(d.GetSurfaceData(2).Checked);
    EXPECT_TRUE(d.GetSurfaceData(3).Checked);
}

TEST(LandXMLImportTree, SelectionItems) {
    TLandXMLData d;
    ASSERT_TRUE(d.LoadFromXML(Document(Surface("eg", "ExistingGround") + Surface("fg", "FinishedGrade"))));
    TImportTree t = BuildImportTree(d, 2);
    t.SelectContaining("FinishedGrade");
    EXPECT_EQ(t.Roots[0].Children[0].State, itsOff);
    EXPECT_EQ(t.Roots[0].Children[1].State, itsOn);
    EXPECT_EQ(t.Roots[0].Children[1].Children[0].State, itsOn);
    EXPECT_EQ(t.Roots[0].State, itsPartly);
    t.SelectContaining("NoSuchWord");
    for (auto* n : t.All())
        EXPECT_EQ(n->State, itsOff);
    EXPECT_FALSE(t.CanConvert());
    t.SetAll(itsOn);
    EXPECT_TRUE(t.CanConvert());
}

TEST(LandXMLImportTree, NoSurfacesGivesOneDisabledRoot) {
    TLandXMLData d;
    ASSERT_TRUE(d.LoadFromXML("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\"/>"));
    const TImportTree t = BuildImportTree(d, 3);
    EXPECT_TRUE(t.Empty);
    ASSERT_EQ(t.Roots.size(), 1u);
    EXPECT_EQ(t.Roots[0].Text, kNoSurfaceData);
    EXPECT_EQ(t.Roots[0].State, itsOff);
    EXPECT_FALSE(t.CanConvert());
}
