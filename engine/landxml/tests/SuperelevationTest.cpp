#include <gtest/gtest.h>

#include "core/base/Stream.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/Superelevation.h"
#include "platform/sys/KelError.h"

#include <cmath>

using namespace kel;
using namespace kel::landxml;

namespace {

struct Alignment {
    pugi::xml_document doc;
    pugi::xml_node a;
    explicit Alignment(const std::string& inner) {
        EXPECT_TRUE(doc.load_string(("<Alignment name=\"A\">" + inner + "</Alignment>").c_str()));
        a = doc.first_child();
    }
};

const std::string kSixStations = R"(<Superelevation><BeginRunoutSta>100</BeginRunoutSta>
    <BeginRunoffSta>110</BeginRunoffSta><FullSuperSta>130</FullSuperSta><RunoffSta>200</RunoffSta>
    <StartofRunoutSta>220</StartofRunoutSta><EndofRunoutSta>230</EndofRunoutSta>
    <FullSuperelev>6</FullSuperelev></Superelevation>)";

} // namespace

TEST(Superelevation, SixStationsGiveEightPointsWithComputedReverseCrowns) {
    Alignment al(kSixStations);
    const auto l = MakeWkList(al.a);
    struct Want {
        TSuperElevationType t;
        double sta, left, right;
    } want[] = {
        {seBeginRunout, 100, -2, -2},  {seBeginRunoff, 110, 0, -2},  {seReverseCrown1, 120, 2, -2},
        {seFullSuper, 130, 6, -6},     {seRunoff, 200, 6, -6},       {seReverseCrown2, 210, 2, -2},
        {seStartofRunout, 220, 0, -2}, {seEndofRunout, 230, -2, -2},
    };
    ASSERT_EQ(l.Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const auto& p = l.Items[size_t(i)];
        EXPECT_EQ(p.seType, want[i].t) << i;
        EXPECT_DOUBLE_EQ(p.Sta, want[i].sta) << i;
        EXPECT_DOUBLE_EQ(p.slope[0], want[i].left) << i;
        EXPECT_DOUBLE_EQ(p.slope[1], want[i].right) << i;
    }
    EXPECT_EQ(l.Items[2].Name, "*-*.ReverseCrown1:計算");
    EXPECT_EQ(l.Items[5].Name, "*-*.ReverseCrown2:計算");
    EXPECT_EQ(l.Items[0].Name, "1-1.BeginRunoutSta");
    EXPECT_FALSE(l.Items[2].XmlNode);
    EXPECT_TRUE(l.Items[3].XmlNode);
}

TEST(Superelevation, NormalCrownAndNegativeFullValue) {
    Alignment al(R"(<Feature name="SuperelevationConfig"><Property label="normalCrown" value="1.5"/></Feature>
        <Superelevation><BeginRunoutSta>0</BeginRunoutSta><BeginRunoffSta>10</BeginRunoffSta>
        <FullSuperelev>-4</FullSuperelev></Superelevation>)");
    const auto l = MakeWkList(al.a);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items[0].Value, -1.5);
    // n = -1.5; a negative full value puts it on the left.
    EXPECT_EQ(l.Items[1].slope[0], -1.5);
    EXPECT_EQ(l.Items[1].slope[1], 0);
}

TEST(Superelevation, ElementWithoutFullValueGivesNoPoint) {
    Alignment al(
        R"(<Superelevation><BeginRunoutSta>0</BeginRunoutSta><FullSuperSta>5</FullSuperSta></Superelevation>)");
    EXPECT_EQ(MakeWkList(al.a).Count(), 0);
}

TEST(Superelevation, FlatPointBetweenOppositeFullValues) {
    for (double second : {-6.0, 6.0}) {
        Alignment al("<Superelevation><FullSuperSta>100</FullSuperSta><RunoffSta>150</RunoffSta>"
                     "<FullSuperelev>4</FullSuperelev></Superelevation><Superelevation><FullSuperSta>200</"
                     "FullSuperSta>"
                     "<RunoffSta>300</RunoffSta><FullSuperelev>" +
                     std::to_string(second) + "</FullSuperelev></Superelevation>");
        const auto l = MakeWkList(al.a);
        if (second < 0) {
            ASSERT_EQ(l.Count(), 5);
            EXPECT_EQ(l.Items[2].seType, seFlat);
            // The straight line from (150, 4) to (200, -6) crosses 0 at 170.
            EXPECT_DOUBLE_EQ(l.Items[2].Sta, 170);
            EXPECT_EQ(l.Items[2].slope[0], 0);
        } else {
            EXPECT_EQ(l.Count(), 4);
        }
    }
}

TEST(Superelevation, StreamRoundTripAndHugeCount) {
    Alignment al(kSixStations);
    const auto l = MakeWkList(al.a);
    TMemoryStream m;
    l.SaveToStream(m);
    m.SetPosition(0);
    TwkSuperElevationList back;
    back.LoadFromStream(m);
    ASSERT_EQ(back.Count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(back.Items[size_t(i)].Sta, l.Items[size_t(i)].Sta);
        EXPECT_EQ(back.Items[size_t(i)].Name, l.Items[size_t(i)].Name);
        EXPECT_EQ(back.Items[size_t(i)].seType, l.Items[size_t(i)].seType);
        EXPECT_EQ(back.Items[size_t(i)].slope[1], l.Items[size_t(i)].slope[1]);
        EXPECT_FALSE(back.Items[size_t(i)].XmlNode);
    }
    // A count the bytes cannot hold, and a negative one: refused, list kept.
    for (int32_t count : {0x7FFFFFFF, -1}) {
        TMemoryStream bad;
        WriteString(bad, std::string("TwkSuperElevationList"));
        WriteValue(bad, count);
        WriteValue(bad, int32_t(0));
        bad.SetPosition(0);
        EXPECT_THROW(back.LoadFromStream(bad), EReadError) << count;
        EXPECT_EQ(back.Count(), 8);
    }
}

TEST(Superelevation, MakeNodeWritesTheStations) {
    Alignment al(kSixStations);
    auto l = MakeWkList(al.a);
    Alignment out("<Superelevation><FullSuperelev>1</FullSuperelev></Superelevation>");
    TwkSuperElevationList one;
    one.Items.push_back(l.Items[0]);
    one.MakeNode(out.a);
    EXPECT_EQ(ElemText(FirstChildNamed(FirstChildNamed(out.a, "Superelevation"), "FullSuperelev")), "1");
    l.MakeNode(out.a);
    int elements = 0;
    ForEachChildNamed(out.a, "Superelevation", [&](const pugi::xml_node&) { ++elements; });
    EXPECT_EQ(elements, 1);
    pugi::xml_node e = FirstChildNamed(out.a, "Superelevation");
    EXPECT_STREQ(e.attribute("staStart").value(), "130");
    EXPECT_STREQ(e.attribute("staEnd").value(), "200");
    EXPECT_EQ(ElemText(FirstChildNamed(e, "EndofRunoutSta")), "230");
    EXPECT_EQ(ElemText(FirstChildNamed(e, "FullSuperelev")), "6");
    // Read back: the same eight points.
    EXPECT_EQ(MakeWkList(out.a).Count(), 8);
}

TEST(Superelevation, ReverseCrownOnTheLinearTransitionIsUnnecessary) {
    // -2 at 100, 0 at 110, 4 at 130: 5 per unit; the crown at 120 is on it.
    const std::string body = R"(<Superelevation><BeginRunoutSta>100</BeginRunoutSta>
        <BeginRunoffSta>110</BeginRunoffSta><FullSuperSta>130</FullSuperSta><RunoffSta>200</RunoffSta>
        <FullSuperelev>4</FullSuperelev><Feature name="ReverseCrown"><Property label="sta" value="120"/></Feature>
        </Superelevation>)";
    {
        Alignment al(body);
        std::vector<std::string> log;
        EXPECT_FALSE(CheckUnnecessaryFeatures(al.a, &log, false));
        EXPECT_EQ(log, std::vector<std::string>{"不要なFeature:1-*.ReverseCrown1"});
        EXPECT_TRUE(FindFeature(FirstChildNamed(al.a, "Superelevation"), "ReverseCrown"));
        EXPECT_TRUE(CheckUnnecessaryFeatures(al.a, nullptr, true));
        // The property and its emptied feature are gone.
        EXPECT_FALSE(FindFeature(FirstChildNamed(al.a, "Superelevation"), "ReverseCrown"));
    }
    {
        std::string off = body;
        off.replace(off.find("value=\"120\""), 11, "value=\"125\"");
        Alignment al(off);
        std::vector<std::string> log;
        EXPECT_FALSE(CheckUnnecessaryFeatures(al.a, &log, false));
        EXPECT_TRUE(log.empty());
    }
}

TEST(Superelevation, BothCrownsChecked) {
    // Full value 4: 5 per unit on both transitions; crowns at 120 and 210
    // lie on them, one at 212 does not.
    struct Case {
        const char* second;
        std::vector<std::string> log;
    } cases[] = {
        {"210", {"不要なFeature:1-*.ReverseCrown1", "不要なFeature:1-*.ReverseCrown2"}},
        {"212", {"不要なFeature:1-*.ReverseCrown1"}},
    };
    for (const auto& c : cases) {
        Alignment al(std::string(R"(<Superelevation><BeginRunoutSta>100</BeginRunoutSta>
            <BeginRunoffSta>110</BeginRunoffSta><FullSuperSta>130</FullSuperSta><RunoffSta>200</RunoffSta>
            <StartofRunoutSta>220</StartofRunoutSta><EndofRunoutSta>230</EndofRunoutSta>
            <FullSuperelev>4</FullSuperelev><Feature name="ReverseCrown"><Property label="sta" value="120"/>
            <Property label="sta" value=")") +
                     c.second + R"("/></Feature></Superelevation>)");
        std::vector<std::string> log;
        EXPECT_FALSE(CheckUnnecessaryFeatures(al.a, &log, false));
        EXPECT_EQ(log, c.log) << c.second;
    }
}
