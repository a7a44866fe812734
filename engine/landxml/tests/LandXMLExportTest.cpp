#include <gtest/gtest.h>

#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLExport.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"

#include <filesystem>

using namespace kel;
using namespace kel::landxml;

namespace {

std::unique_ptr<TDwaDelaunay> Triangle(double x0, int points = 3) {
    auto m = std::make_unique<TDwaDelaunay>();
    m->AddPoint(x0, 0, 1);
    m->AddPoint(x0 + 10, 0, 2);
    if (points > 2)
        m->AddPoint(x0, 10, 3);
    m->VertexList().SetAttr_ListIndex();
    if (points > 2)
        m->Tin().AddTriangle(0, 1, 2, false, 0, true);
    return m;
}

struct Doc {
    TLandXMLInfo info;
    IXMLDocumentPtr doc;
    pugi::xml_node surfaces;
    explicit Doc(const std::string& criterion = "") {
        info.applicationCriterion = criterion;
        doc = NewLandXMLDocument(info);
        surfaces = FirstChildNamed(doc->DOMDocument()->doc.document_element(), "Surfaces");
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        ForEachChildNamed(surfaces, "Surface", [&](const pugi::xml_node& s) {
            v.push_back(AttrText(s, "name") + "|" + AttrText(s, "desc"));
        });
        return v;
    }
};

class JLXMLVersionGuard {
public:
    explicit JLXMLVersionGuard(int32_t v) : FOld(JLXMLVersion()) { SetJLXMLVersion(v); }
    ~JLXMLVersionGuard() { SetJLXMLVersion(FOld); }

private:
    int32_t FOld;
};

std::string OutDir() {
    const std::string d = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml-export";
    std::filesystem::create_directories(d);
    return d;
}

} // namespace

// A mesh file of one triangle, for the units that cannot see the mesh-file
// headers.
std::shared_ptr<TLuxFile> TriangleMeshFile() {
    auto lux = std::make_shared<TLuxFile>();
    lux->MeshList().Add(Triangle(0));
    return lux;
}

TEST(LandXMLExport, UnnamedMeshesAreNamedAfterTheDrawing) {
    struct Case {
        int meshes;
        std::vector<std::string> names;
    } cases[] = {
        {1, {"site|ExistingGround"}},
        {3, {"site-1|ExistingGround", "site-2|ExistingGround", "site-3|ExistingGround"}},
    };
    for (const auto& c : cases) {
        TDwaDelaunayList list;
        for (int i = 0; i < c.meshes; ++i)
            list.Add(Triangle(100.0 * i));
        Doc d;
        MeshListToLandXML(d.surfaces, "site", "ExistingGround", list, false);
        EXPECT_EQ(d.Names(), c.names);
    }
}

TEST(LandXMLExport, TwoVertexMeshIsNeitherNumberedNorWritten) {
    TDwaDelaunayList list;
    list.Add(Triangle(0));
    list.Add(Triangle(100, 2));
    Doc d;
    MeshListToLandXML(d.surfaces, "site", "ExistingGround", list, false);
    EXPECT_EQ(d.Names(), std::vector<std::string>{"site|ExistingGround"});
}

TEST(LandXMLExport, LandXmlMeshKeepsItsOwnEvenEmptyNames) {
    TDwaDelaunayList list;
    list.Add(Triangle(0));
    list.Add(Triangle(100));
    list.GetAttr(0).IsLandXML = true;
    list.GetAttr(1).Name = "own";
    list.GetAttr(1).Desc = "FinishedGrade";
    list.Add(Triangle(200));
    Doc d;
    MeshListToLandXML(d.surfaces, "site", "ExistingGround", list, false);
    // One mesh left to number: it takes the bare name.
    EXPECT_EQ(d.Names(), (std::vector<std::string>{"|", "own|FinishedGrade", "site|ExistingGround"}));
}

TEST(LandXMLExport, AttributesFromCriterionFourAndBulkingFromFive) {
    JLXMLVersionGuard g(0x10800);
    for (const char* crit : {"MlitLandXmlVer.1.4", "MlitLandXmlVer.1.5"}) {
        TDwaDelaunayList list;
        list.Add(Triangle(0));
        auto& a = list.GetAttr(0);
        a.Name = "f";
        a.AlignmentRefs = {"Main", "Ramp"};
        a.MaterialUpper = "土砂";
        a.BulkingFactorL = 1.2;
        Doc d(crit);
        MeshListToLandXML(d.surfaces, "site", "", list, true);
        pugi::xml_node s = FirstChildNamed(d.surfaces, "Surface");
        EXPECT_EQ(SurfaceAlignmentRefs(s), (std::vector<std::string>{"Main", "Ramp"}));
        EXPECT_EQ(SurfaceMaterialUpper(s), "土砂");
        EXPECT_EQ(SurfaceMaterialLower(s), "");
        EXPECT_EQ(SurfaceBulkingFactorL(s), std::string(crit).back() == '5' ? 1.2 : 1.0) << crit;
    }
}

TEST(LandXMLExport, SoilLayerBelowCriterionFourGivesOnlyExistingGround) {
    TDwaDelaunayList layer;
    layer.Add(Triangle(0));
    layer.Add(Triangle(100));
    layer.GetAttr(0).Name = "eg";
    layer.GetAttr(0).Desc = "existingground";
    layer.GetAttr(0).MaterialUpper = "x";
    layer.GetAttr(1).Name = "s1";
    layer.GetAttr(1).Desc = "SoilLayer1";
    {
        Doc d;
        SoilLayerToLandXML(d.surfaces, layer, false);
        EXPECT_EQ(d.Names(), std::vector<std::string>{"eg|existingground"});
    }
    {
        Doc d;
        SoilLayerToLandXML(d.surfaces, layer, true);
        EXPECT_EQ(d.Names(), (std::vector<std::string>{"eg|existingground", "s1|SoilLayer1"}));
        // Existing ground never carries its materials.
        EXPECT_EQ(SurfaceMaterialUpper(FirstChildNamed(d.surfaces, "Surface")), "");
    }
}

TEST(LandXMLExport, MeshFileToFileWithTheJgd2024Rule) {
    InstallLandXMLLuxChunks();
    struct Case {
        int32_t highest;
        const char* criterion;
        bool written;
    } cases[] = {
        {0x10800, "MlitLandXmlVer.1.6", false},
        {0x10800, "MlitLandXmlVer.1.7", true},
        {0x10300, "MlitLandXmlVer.1.7", false}, // above the offered version: -1
    };
    for (const auto& c : cases) {
        JLXMLVersionGuard g(c.highest);
        TLuxFile lux;
        lux.MeshList().Add(Triangle(0));
        LuxLandXMLInfo(lux)->applicationCriterion = c.criterion;
        LuxLandXMLInfo(lux)->horizontalDatum = "JGD2024";
        LuxLandXMLInfo(lux)->horizontalCoordinateSystemName = "9";
        const std::string out = OutDir() + "/jgd2024.xml";
        std::filesystem::remove(out);
        std::string message;
        EXPECT_EQ(SaveLuxAsLandXML(lux, "/d/ground.dov", out, [&](const std::string& m) { message = m; }),
                  c.written)
            << c.criterion;
        EXPECT_EQ(std::filesystem::exists(out), c.written);
        EXPECT_EQ(message.empty(), c.written);
        if (c.written) {
            TLandXMLData back;
            ASSERT_TRUE(back.LoadFromFile(out));
            ASSERT_TRUE(back.MakeSurfDatas());
            EXPECT_EQ(back.GetSurfaceData(0).LandXML_Name, "ground");
            EXPECT_EQ(back.GetSurfaceData(0).TIN.FaceList.size(), 1u);
        }
    }
}

TEST(LandXMLExport, EmptyMeshFileWritesNothing) {
    TLuxFile lux;
    const std::string out = OutDir() + "/empty.xml";
    std::filesystem::remove(out);
    EXPECT_FALSE(SaveLuxAsLandXML(lux, "/d/x.dov", out));
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(LandXMLExport, DrawingsMeshFileIntoACallersSurfaces) {
    InstallLandXMLLuxChunks();
    const std::string dir = OutDir();
    {
        TLuxFile lux;
        lux.MeshList().Add(Triangle(0));
        lux.SaveToFile(dir + "/plan.lux");
    }
    Doc d;
    auto root = d.doc->DocumentElement();
    IXMLNodePtr surfaces = root->ChildNodes()->FindNode("Surfaces");
    ASSERT_TRUE(surfaces);
    EXPECT_TRUE(brelDovToLandXMLSurface((dir + "/plan.dov").c_str(), surfaces.get()));
    EXPECT_EQ(surfaces->ChildNodes()->Count(), 1);
    EXPECT_EQ(d.Names(), std::vector<std::string>{"plan|ExistingGround"});
    EXPECT_FALSE(brelDovToLandXMLSurface((dir + "/none.dov").c_str(), surfaces.get()));
    EXPECT_FALSE(brelDovToLandXMLSurface(nullptr, surfaces.get()));
}
