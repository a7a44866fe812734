#include <gtest/gtest.h>

#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLText.h"
#include "engine/landxml/LandXMLWriter.h"
#include "engine/tin/DwaDelaunay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace kel;
using namespace kel::landxml;

namespace {

std::string Serialize(const IXMLDocumentPtr& doc) {
    std::string s;
    doc->SaveToXML(s);
    return s;
}

// Two triangles sharing the edge b-c: a (0,0), b (10,0), c (0,10), d (10,10).
void TwoTriangles(TDwaDelaunay& m) {
    auto* a = m.AddPoint(10, 10, 4); // d first: sorting changes the order
    auto* b = m.AddPoint(0, 0, 1);
    auto* c = m.AddPoint(10, 0, 2);
    auto* d = m.AddPoint(0, 10, 3);
    m.VertexList().SetAttr_ListIndex();
    m.Tin().AddTriangle(b, c, d, false, 0, true);
    m.Tin().AddTriangle(c, a, d, false, 0, true);
}

struct Written {
    TLandXMLInfo info;
    IXMLDocumentPtr doc;
    pugi::xml_node root, surfaces;
    Written() {
        doc = NewLandXMLDocument(info);
        root = doc->DOMDocument()->doc.document_element();
        surfaces = FirstChildNamed(root, "Surfaces");
    }
};

std::vector<std::string> Texts(const pugi::xml_node& parent, const char* child) {
    std::vector<std::string> v;
    ForEachChildNamed(parent, child, [&](const pugi::xml_node& n) { v.push_back(ElemText(n)); });
    return v;
}

bool HaveXmllint() {
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

} // namespace

TEST(LandXMLWriter, TwoTrianglesNameEachOtherAsNeighbours) {
    TDwaDelaunay m;
    TwoTriangles(m);
    Written w;
    pugi::xml_node s = WriteTinSurface(w.surfaces, "site", "ExistingGround", m);
    pugi::xml_node def = FirstChildNamed(s, "Definition");
    // Sorted by X then Y: (0,0) 1, (0,10) 2, (10,0) 3, (10,10) 4.
    EXPECT_EQ(Texts(FirstChildNamed(def, "Pnts"), "P"),
              (std::vector<std::string>{
                  "0.00000000 0.00000000 1.00000000", "0.00000000 10.00000000 3.00000000",
                  "10.00000000 0.00000000 2.00000000", "10.00000000 10.00000000 4.00000000"}));
    std::vector<std::string> ids;
    ForEachChildNamed(FirstChildNamed(def, "Pnts"), "P",
                      [&](const pugi::xml_node& p) { ids.push_back(p.attribute("id").value()); });
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4"}));
    std::vector<std::string> fs = Texts(FirstChildNamed(def, "Faces"), "F");
    ASSERT_EQ(fs.size(), 2u);
    // Each face starts at its smallest id; faces sorted by their ids.
    EXPECT_EQ(fs[0].substr(0, 2), "1 ");
    EXPECT_EQ(fs[1].substr(0, 2), "2 ");
    std::vector<std::string> ns;
    ForEachChildNamed(FirstChildNamed(def, "Faces"), "F",
                      [&](const pugi::xml_node& f) { ns.push_back(f.attribute("n").value()); });
    for (int i = 0; i < 2; ++i) {
        const std::string other = i == 0 ? "2" : "1";
        int named = 0, zeros = 0;
        ForEachWord(ns[size_t(i)], [&](std::string_view v) {
            named += v == other;
            zeros += v == "0";
        });
        EXPECT_EQ(named, 1) << ns[size_t(i)];
        EXPECT_EQ(zeros, 2) << ns[size_t(i)];
    }
    // Areas: 50 + 50 in plan; elevations 1..4.
    EXPECT_STREQ(def.attribute("surfType").value(), "TIN");
    EXPECT_STREQ(def.attribute("area2DSurf").value(), "100");
    EXPECT_STREQ(def.attribute("elevMax").value(), "4");
    EXPECT_STREQ(def.attribute("elevMin").value(), "1");
}

TEST(LandXMLWriter, WrittenSurfaceReadsBackToTheSameMesh) {
    TDwaDelaunay m;
    TwoTriangles(m);
    Written w;
    WriteTinSurface(w.surfaces, "site", "ExistingGround", m);
    TLandXMLData back;
    ASSERT_TRUE(back.LoadFromXML(Serialize(w.doc)));
    EXPECT_EQ(back.LengthFactor(), 1);
    ASSERT_TRUE(back.MakeSurfDatas());
    auto& s = back.GetSurfaceData(0);
    EXPECT_EQ(s.LandXML_Name, "site");
    EXPECT_EQ(s.LandXML_Desc, "ExistingGround");
    ASSERT_EQ(s.TIN.PointList.Count(), 4);
    ASSERT_EQ(s.TIN.FaceList.size(), 2u);
    // The same triangles as sets of coordinates.
    std::set<std::set<std::pair<double, double>>> got, want;
    for (const auto& f : s.TIN.FaceList) {
        std::set<std::pair<double, double>> t;
        for (int k = 0; k < 3; ++k) {
            const TPointX p = s.TIN.PointList.GetPoint(f.FDATA.PointIdx[k]);
            t.insert({p.dX, p.dY});
        }
        got.insert(t);
    }
    using TTri = std::set<std::pair<double, double>>;
    want.insert(TTri{{0.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}});
    want.insert(TTri{{10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}});
    EXPECT_EQ(got, want);
}

TEST(LandXMLWriter, DecimalsOfCoordinates) {
    EXPECT_EQ(FormatXYZ(12345.123456789, -0.5, 0, 5), "12345.12346 -0.50000 0.00000");
    EXPECT_EQ(FormatXYZ(12345.123456789, 1, 2, 8), "12345.12345679 1.00000000 2.00000000");
    EXPECT_EQ(FormatXY(1e21, 2, 2), "1000000000000000000000.00 2.00");
    EXPECT_EQ(FormatIdTriple(1, -2, 30), "1 -2 30");
    TDwaDelaunay m;
    m.AddPoint(12345.123456789, 0, 0);
    m.AddPoint(12346, 0, 0);
    m.AddPoint(12345, 1, 0);
    m.VertexList().SetAttr_ListIndex();
    m.Tin().AddTriangle(0, 1, 2, false, 0, true);
    for (bool m4 : {true, false}) {
        Written w;
        pugi::xml_node def = AddElement(AddElement(w.surfaces, "Surface"), "Definition");
        TSaveLandXML_TIN t;
        std::vector<TLXMLFace> faces;
        t.MakeTinList(m.Tin(), faces, false);
        t.ExportDefinition(def, m, faces, {}, m4);
        EXPECT_EQ(ElemText(FirstChildNamed(FirstChildNamed(def, "Pnts"), "P")).substr(0, m4 ? 11 : 14),
                  m4 ? "12345.12346" : "12345.12345679");
    }
}

TEST(LandXMLWriter, DuplicatedTriangleKeepsItsListOrder) {
    std::vector<TLXMLFace> f(3);
    const int32_t ids[3][3] = {{5, 2, 9}, {2, 9, 5}, {1, 7, 3}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            f[size_t(i)].FDATA.PointID[k] = ids[i][k];
            f[size_t(i)].FDATA.N[k] = k == 0 ? (i + 1) % 3 : -1;
        }
    SortPointID(f);
    // (1 7 3), then (2 9 5) from position 0, then (2 9 5) from position 1.
    EXPECT_EQ(f[0].FDATA.PointID[0], 1);
    EXPECT_EQ(f[1].FDATA.B, 0);
    EXPECT_EQ(f[2].FDATA.B, 1);
    // Face 0 (now 1) named old face 1 (now 2) across its edge 5-2, which
    // after rotating to start at 2 is its third edge.
    EXPECT_EQ(f[1].FDATA.PointID[1], 9);
    EXPECT_EQ(f[1].FDATA.N[2], 2);
    // Old face 2 (now 0) named old face 0 (now 1).
    EXPECT_EQ(f[0].FDATA.N[0], 1);
}

TEST(LandXMLWriter, BoundaryKindsOfAHole) {
    // A square ring around a square hole.
    TDwaDelaunay m;
    const double o[4][2] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}},
                 n[4][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    for (auto& p : o)
        m.AddPoint(p[0], p[1], 0);
    for (auto& p : n)
        m.AddPoint(p[0], p[1], 0);
    m.VertexList().SetAttr_ListIndex();
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        m.Tin().AddTriangle(i, j, 4 + j, false, 0, true);
        m.Tin().AddTriangle(i, 4 + j, 4 + i, false, 0, true);
    }
    Written w;
    pugi::xml_node s = WriteTinSurface(w.surfaces, "ring", "", m, true, true);
    pugi::xml_node bnds = FirstChildNamed(FirstChildNamed(s, "SourceData"), "Boundaries");
    std::multiset<std::string> kinds, areas;
    ForEachChildNamed(bnds, "Boundary", [&](const pugi::xml_node& b) {
        kinds.insert(b.attribute("bndType").value());
        areas.insert(b.attribute("area").value());
    });
    EXPECT_EQ(kinds, (std::multiset<std::string>{"outer", "void"}));
    EXPECT_EQ(areas, (std::multiset<std::string>{"900", "100"}));
    // Area points of the outer loop only: corners (0,0) 1, (0,30) 2,
    // (30,0) 7, (30,30) 8 after sorting.
    const auto lines = SurfaceAreaPnts(s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 2), "1 ");
    std::set<std::string> idsOfLine;
    ForEachWord(lines[0], [&](std::string_view v) { idsOfLine.insert(std::string(v)); });
    EXPECT_EQ(idsOfLine, (std::set<std::string>{"1", "2", "7", "8"}));
}

TEST(LandXMLWriter, HeaderOrderAndOptionalParts) {
    {
        Written w;
        std::vector<std::string> names;
        for (pugi::xml_node c = w.root.first_child(); c; c = c.next_sibling())
            names.emplace_back(LocalNameOf(c));
        // No datum: no CoordinateSystem; no author data: no Author.
        EXPECT_EQ(names, (std::vector<std::string>{"Units", "Project", "Application", "Surfaces"}));
        EXPECT_FALSE(FirstChildNamed(FirstChildNamed(w.root, "Application"), "Author"));
        EXPECT_STREQ(w.root.attribute("version").value(), "1.2");
        EXPECT_STREQ(w.root.attribute("xmlns").value(), "http://www.landxml.org/schema/LandXML-1.2");
    }
    {
        TLandXMLInfo info;
        info.horizontalDatum = "JGD2011";
        info.horizontalCoordinateSystemName = "9(X,Y)";
        info.applicationCriterion = "MlitLandXmlVer.1.3";
        info.stratumMaindata = "Surface";
        info.company = "測量社";
        info.differTP = "0.5";
        auto doc = NewLandXMLDocument(info);
        pugi::xml_node root = doc->DOMDocument()->doc.document_element();
        pugi::xml_node cs = FirstChildNamed(root, "CoordinateSystem");
        ASSERT_TRUE(cs);
        EXPECT_STREQ(cs.attribute("name").value(), "CRS1");
        EXPECT_STREQ(cs.attribute("epsgCode").value(), "6677");
        EXPECT_EQ(PropertyValue(cs, "", "differTP"), "0.5");
        pugi::xml_node project = FirstChildNamed(root, "Project");
        EXPECT_EQ(PropertyValue(project, "", "applicationCriterion"), "MlitLandXmlVer.1.3");
        // Stratum data only from criterion 4 on.
        EXPECT_FALSE(FindProperty(project, "", "stratumMainData"));
        pugi::xml_node author = FirstChildNamed(FirstChildNamed(root, "Application"), "Author");
        ASSERT_TRUE(author);
        EXPECT_STREQ(author.attribute("company").value(), "測量社");
        EXPECT_FALSE(author.attribute("createdBy"));
    }
}

TEST(LandXMLWriter, WrittenFileIsWellFormedAndValid) {
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    TDwaDelaunay m;
    TwoTriangles(m);
    TLandXMLInfo info;
    info.horizontalDatum = "JGD2011";
    info.horizontalCoordinateSystemName = "9";
    info.applicationCriterion = "MlitLandXmlVer.1.3";
    info.createdBy = "me";
    auto doc = NewLandXMLDocument(info);
    pugi::xml_node surfaces = FirstChildNamed(doc->DOMDocument()->doc.document_element(), "Surfaces");
    pugi::xml_node s = WriteTinSurface(surfaces, "site", "ExistingGround", m, true, true);
    SetPropertyValue(s, "", "alignmentRefs", "Main");
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/two.xml";
    doc->SaveToFile(file);
    const std::string xsd = std::string(KEL_TEST_DATA_DIR) + "/LandXML-1.2-subset.xsd";
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("xmllint --noout --schema '" + xsd + "' '" + file + "' 2>/dev/null").c_str()), 0);
    // And by our reader.
    TLandXMLData back;
    ASSERT_TRUE(back.LoadFromFile(file));
    ASSERT_TRUE(back.MakeSurfDatas());
    EXPECT_EQ(back.GetSurfaceData(0).TIN.FaceList.size(), 2u);
    EXPECT_EQ(back.GetSurfaceData(0).LandXML_Feature_AlignmentRefs, std::vector<std::string>{"Main"});
    EXPECT_EQ(back.GetSurfaceData(0).BoundaryLine3D.size(), 1u);
    EXPECT_EQ(back.GetSurfaceData(0).Feature_AreaPnts.size(), 1u);
}
