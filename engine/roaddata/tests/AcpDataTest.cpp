#include "engine/roaddata/AcpData.h"

#include "LandXmlTestSupport.h"
#include "RoadDataTestSupport.h"
#include "core/base/XMLDocument.h"
#include "platform/win/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace kel {
namespace {

std::vector<uint8_t> Image(const TACPData& d) {
    TMemoryStream ms;
    d.SaveToStream(ms);
    return ms.Bytes();
}

void Load(TACPData& d, const std::vector<uint8_t>& b) {
    TMemoryStream ms(b);
    d.LoadFromStream(ms);
}

TEST(AcpData, EmptySetIs98Bytes) {
    test::TempFolder dir;
    TACPData d;
    auto b = Image(d);
    // 78 head + 4 zero + parts 4, 6, 7, 8 as empty strings (4 bytes each)
    ASSERT_EQ(b.size(), 98u);
    EXPECT_EQ(std::memcmp(b.data() + 1, "<ARAV55>", 8), 0);
    EXPECT_EQ(b[65], 9); // AXISNO
    ASSERT_TRUE(d.SaveToFile(dir.File("a.txt"), true));
    EXPECT_EQ(test::ReadBytes(dir.File("a.ACP")).size(), 98u);
    ASSERT_TRUE(d.SaveToFile(dir.File("a.txt"), false));
    EXPECT_FALSE(win::FileExists(dir.File("a.ACP")));
    EXPECT_EQ(d.LastFileName(), dir.File("a.txt"));
}

TEST(AcpData, LongNamesAndRoundTrip) {
    TACPData d;
    const std::string longName(30, 'N');
    d.Add(longName, 1.5, 2.5, 3.5, 4.5, 5.5);
    d.GetData(0).desc = "説明";
    d.Add("", -10, 20, 0, 0, 0);
    d.DovFileName = "plan.dov";
    d.AlignmentRefs = "本線";
    d.CgPoint_Name = "Ctrl";
    d.CgPoint_Desc = "基準点";
    d.SetAxisName("平面直角");
    d.SetKind(ackBorder);
    d.Setmode(2);
    auto b = Image(d);
    // part 3: the name cut to 19 bytes and a zero
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 82), 20), std::string(19, 'N') + '\0');
    double v;
    std::memcpy(&v, b.data() + 82 + 20 + 16, 8);
    EXPECT_EQ(v, 3.5);
    TACPData r;
    Load(r, b);
    EXPECT_EQ(r.GetDataNames(0), longName);
    EXPECT_EQ(r.GetData(0).desc, "説明");
    EXPECT_EQ(r.AlignmentRefs, "本線");
    EXPECT_EQ(r.AxisName(), "平面直角");
    EXPECT_EQ(r.Kind(), ackBorder);
    EXPECT_EQ(r.mode(), 2);
    EXPECT_EQ(Image(r), b);

    // a file that ends after the point records keeps the 19-byte names
    std::vector<uint8_t> cut(b.begin(), b.begin() + 82 + 2 * 60);
    TACPData c;
    Load(c, cut);
    EXPECT_EQ(c.GetDataNames(0), std::string(19, 'N'));
    EXPECT_EQ(c.DovFileName, "");
    EXPECT_EQ(c.CgPoint_Desc, "");
    EXPECT_EQ(c.GetData(0).desc, "");
}

TEST(AcpData, RepairsOnReading) {
    TACPData d;
    d.Add("a", 0, 0, 1e16, 0, std::nan(""));
    d.Add("b", 0, 0, 1e-16, 0, -2);
    d.SetAxisName("x");
    d.SetAxisType(3);
    d.SetKind(ackBorder);
    struct Case {
        uint8_t axis;
        int32_t mode;
        uint8_t wantAxis;
        int32_t wantMode;
    } cases[] = {{0, 3, 9, 1}, {20, -1, 9, 1}, {19, 2, 19, 2}, {1, 0, 1, 0}};
    for (auto c : cases) {
        auto b = Image(d);
        b[65] = c.axis;
        std::memcpy(b.data() + 70, &c.mode, 4);
        TACPData r;
        Load(r, b);
        EXPECT_EQ(r.AXISNO(), c.wantAxis);
        EXPECT_EQ(r.mode(), c.wantMode);
        EXPECT_EQ(r.GetData(0).ph, 0);
        EXPECT_EQ(r.GetData(0).dat, 0);
        EXPECT_EQ(r.GetData(1).ph, 0);
        EXPECT_EQ(r.GetData(1).dat, -2);
    }
    // an older header mark (any case counts as the same) resets the new fields
    for (const char* mark : {"<arav55>", "<ARAV54>"}) {
        auto b = Image(d);
        std::memcpy(b.data() + 1, mark, 8);
        TACPData r;
        Load(r, b);
        const bool same = mark[1] == 'a';
        EXPECT_EQ(r.AxisType(), same ? 3 : 0) << mark;
        EXPECT_EQ(r.AxisName(), same ? "x" : "") << mark;
        EXPECT_EQ(r.Kind(), ackBorder);
        EXPECT_EQ(std::memcmp(Image(r).data() + 1, same ? mark : "<ARAV55>", 8), 0);
    }
}

TEST(AcpData, DamagedStreamLeavesSetUnchanged) {
    TACPData d;
    d.Add("a", 1, 2, 3, 4, 5);
    auto b = Image(d);
    int32_t big = 1 << 30;
    std::memcpy(b.data() + 74, &big, 4);
    TACPData r;
    r.Add("keep", 0, 0, 0, 0, 0);
    EXPECT_THROW(Load(r, b), EReadError);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r.GetDataNames(0), "keep");
}

TEST(AcpData, FileFunctions) {
    test::TempFolder dir;
    TACPData d;
    d.Add("p", 1, 2, 3, 0, 0);
    EXPECT_TRUE(d.NeedSave(dir.File("f.acp")));
    ASSERT_TRUE(d.SaveToFile(dir.File("f.acp"), false));
    EXPECT_FALSE(d.NeedSave(dir.File("f.x")));
    TACPData r;
    ASSERT_TRUE(r.LoadFromFile(dir.File("f.z")));
    EXPECT_EQ(r.OpenName, dir.File("f.ACP"));
    EXPECT_EQ(r.GetDataNames(0), "p");
    r.MergeFromFile(dir.File("f"));
    EXPECT_EQ(r.Count(), 2);
    EXPECT_FALSE(r.LoadFromFile(dir.File("missing")));
    EXPECT_EQ(r.Count(), 2); // a missing file changes nothing
    test::WriteBytes(dir.File("bad.ACP"), {0, 1, 2});
    EXPECT_FALSE(r.LoadFromFile(dir.File("bad")));
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.LastFileName(), dir.File("bad.ACP"));
}

TEST(AcpData, HeightInterpolation) {
    TACPData d;
    const double z[4] = {10, 0, 0, 20};
    for (int i = 0; i < 4; ++i)
        d.Add("", 10.0 * i, 0, z[i], 0, 0);
    d.GetZZ();
    EXPECT_DOUBLE_EQ(d.GetData(1).ph, 10 + 10.0 / 3);
    EXPECT_DOUBLE_EQ(d.GetData(2).ph, 10 + 20.0 / 3);
    EXPECT_EQ(d.GetData(3).ph, 20);

    TACPData a;
    a.Add("", 0, 0, 0, 0, 0);
    a.Add("", 10, 0, 5, 0, 0);
    try {
        a.GetZZ();
        FAIL();
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "Error:GtePrevZ");
    }
    EXPECT_EQ(a.GetData(0).ph, 0);
    TACPData b;
    b.Add("", 0, 0, 5, 0, 0);
    b.Add("", 10, 0, 0, 0, 0);
    EXPECT_THROW(b.GetZZ(), EAbort);
}

TEST(AcpData, RadiiUniqRoundAndRect) {
    TACPData d;
    d.Add("", 0, 0, 0, 0, 0);
    d.Add("", 0, 0, 0, 0, 0);
    EXPECT_EQ(d.GetKIKAR(), (std::vector<double>{0, 0}));
    TACPData c;
    // three points of a circle of radius 50 about (0, 0)
    c.Add("", 50, 0, 0, 0, 0);
    c.Add("", 0, 50, 0, 0, 0);
    c.Add("", -50, 0, 0, 0, 0);
    auto r = c.GetKIKAR();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[1], 50, 1e-9);
    EXPECT_EQ(r[0], 0);

    TACPData u;
    u.Add("", 1, 2, 0, 0, 0);
    u.Add("", 1, 2, 5, 0, 0);
    u.Add("", 1 + 1e-13, 2, 0, 0, 0);
    u.Add("", 3, 2, 0, 0, 0);
    u.Add("", 1, 2, 0, 0, 0);
    EXPECT_TRUE(u.Uniq());
    EXPECT_EQ(u.Count(), 3);
    EXPECT_FALSE(u.Uniq());

    TACPData k;
    k.Add("", 1.123456789, -2.0000005, 3.123456, 4.0000004, 1.000005);
    k.RoundData(false);
    EXPECT_DOUBLE_EQ(k.GetData(0).xx, 1.123457);
    EXPECT_DOUBLE_EQ(k.GetData(0).yy, -2.000001);
    EXPECT_DOUBLE_EQ(k.GetData(0).ph, 3.12346);
    EXPECT_DOUBLE_EQ(k.GetData(0).dd, 4.0);
    EXPECT_DOUBLE_EQ(k.GetData(0).dat, 1.00001);
    k.SetCpdd(0, -3);
    EXPECT_EQ(k.GetCpdd(0), 0);

    u.GetRect();
    EXPECT_EQ(u.Rect().Min.dX, 1);
    EXPECT_EQ(u.Rect().Max.dX, 3);
    EXPECT_EQ(u.Rect().Max.dZ, 0);
    std::vector<int> idx;
    TACPData n;
    n.Add("", 0, 0, 0, 0, 0);
    n.Add("", 0, 0, 0, 0, 0);
    n.Add("B", 0, 0, 0, 0, 0);
    n.GetNameXIndex(idx);
    EXPECT_EQ(idx, (std::vector<int>{0, 2}));
    EXPECT_FALSE(n.isZPntsEnable());
}

std::string SaveXml(const std::shared_ptr<TXMLDocument>& doc) {
    std::string out;
    doc->SaveToXML(out);
    return out;
}

TEST(AcpData, LandXmlOutput) {
    auto doc = TXMLDocument::Create();
    doc->SetActive(true);
    auto root = doc->AddChild("LandXML");
    TACPData d;
    d.CgPoint_Name = "WidthStakePnts-1";
    d.Setmode(2);
    d.Add("P1", 1.5, -2.25, 0, 0, 0);
    d.Add("", 3, 4, 0, 0, 0);
    d.GetData(1).desc = "二";
    d.ExportToLandXML1(root);
    TACPData z;
    z.CgPoint_Name = "intermediatePnts";
    z.AlignmentRefs = "本線";
    z.Add("Z", 1, 2, 3.5, 0, 0);
    z.ExportToLandXML2(root);
    const std::string xml = SaveXml(doc);
    EXPECT_NE(xml.find("<CgPoint name=\"P1\">1.50000000 -2.25000000</CgPoint>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CgPoint name=\"\" desc=\"二\">3.00000000 4.00000000</CgPoint>"), std::string::npos);
    EXPECT_NE(xml.find("<CgPoint name=\"Z\">1.00000000 2.00000000 3.50000000</CgPoint>"), std::string::npos);
    EXPECT_EQ(
        test::XmlLint(
            xml, "string(//CgPoints[1]/Feature[@name=\"WidthStakePnts\"]/Property[@label=\"type\"]/@value)"),
        "close");
    EXPECT_EQ(test::XmlLint(xml, "count(//CgPoints[1]/Feature/Property)"), "1");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[2]/Feature[@name=\"IntermediatePnts\"]/Property/@value)"),
              "本線");
    EXPECT_EQ(test::XmlLint(xml, "string(//CgPoints[2]/@name)"), "intermediatePnts");
}

struct TRecordingCanvas : IAcpCanvas {
    std::vector<TPointX> points;
    std::vector<std::vector<TPointX>> lines, faces;
    void PlotPointZ(double X, double Y, double Z, int) override { points.emplace_back(X, Y, Z); }
    void PlotPolyLineZ(const std::vector<TPointX>& p) override { lines.push_back(p); }
    void PlotPolygonZ(const std::vector<TPointX>& p) override { faces.push_back(p); }
};

TEST(AcpData, DrawingOutput) {
    TACPData d;
    d.Add("", 0, 0, 1, 0, 0);
    d.Add("", 10, 0, 2, 0, 0);
    d.Setmode(2);
    TRecordingCanvas c;
    d.PlotLineExToDOV(c);
    ASSERT_EQ(c.points.size(), 2u);
    ASSERT_EQ(c.lines.size(), 1u);
    ASSERT_EQ(c.lines[0].size(), 3u); // closed: the first point again
    EXPECT_DOUBLE_EQ(c.lines[0][2].dZ, 1.1);
    TRecordingCanvas p;
    d.PlotPntExToDOV(p);
    ASSERT_EQ(p.faces.size(), 12u);
    // the top face of the first post, and its bottom face reversed
    EXPECT_DOUBLE_EQ(p.faces[0][0].dX, 0.03);
    EXPECT_DOUBLE_EQ(p.faces[0][1].dY, -0.03);
    EXPECT_DOUBLE_EQ(p.faces[0][0].dZ, 1.15);
    EXPECT_DOUBLE_EQ(p.faces[1][0].dX, -0.03);
    EXPECT_DOUBLE_EQ(p.faces[1][0].dY, 0.03);
    EXPECT_DOUBLE_EQ(p.faces[1][0].dZ, 0.55);
}

TEST(AcpData, TruncationAndMutation) {
    TACPData d;
    d.Add("点1", 1, 2, 3, 4, 5);
    d.Add("p2", 6, 7, 0, 0, 0);
    d.GetData(1).desc = "d";
    d.CgPoint_Name = "c";
    test::TruncateAndMutate(Image(d), [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TACPData x;
        try {
            Load(x, b);
        } catch (const EKelError&) {
            EXPECT_EQ(x.Count(), 0);
            return false;
        }
        out = Image(x);
        return true;
    });
}

} // namespace
} // namespace kel
