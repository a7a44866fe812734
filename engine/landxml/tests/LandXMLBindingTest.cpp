// The generated LandXML element binding: new documents, attributes and
// lists, round trips through the XML layer, written documents checked by
// xmllint against the schema subset and read back by the import's loader,
// and the Feature/Property members.
#include "engine/landxml/LandXMLBinding.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kel;
using namespace kel::landxml;

namespace {

std::string Bytes(const IXMLDocumentPtr& Doc) {
    std::string s;
    Doc->SaveToXML(s);
    return s;
}

bool HaveXmllint() {
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

// Two triangles over four points, the header the schema wants, a project
// criterion and an alignment reference.
TLandXMLBindingDoc TwoTriangleDocument() {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLLandXMLPtr r = d.Root;
    r->Set_Date("2026-12-29");
    r->Set_Time("10:20:30");
    r->Set_Version("1.2");
    IXMLMetricPtr m = r->Make_Units()->Make_Metric();
    m->Set_AreaUnit("squareMeter");
    m->Set_LinearUnit("meter");
    m->Set_VolumeUnit("cubicMeter");
    m->Set_TemperatureUnit("celsius");
    m->Set_PressureUnit("HPA");
    IXMLCoordinateSystemPtr cs = r->Make_CoordinateSystem();
    cs->Set_HorizontalDatum("JGD2011");
    cs->Set_HorizontalCoordinateSystemName("9(X,Y)");
    IXMLProjectPtr p = r->Make_Project();
    p->Set_Name("試験");
    p->Get_Feature()->SetPropertyValue("", "applicationCriterion", "MlitLandXmlVer.1.3");
    IXMLApplicationPtr a = r->Make_Application();
    a->Set_Name("kel");
    a->Get_Author()->Add()->Set_CreatedBy("測量者");
    IXMLSurfacePtr s = r->Get_Surfaces()->Add()->Get_Surface()->Add();
    s->Set_Name("site");
    s->Set_Desc("ExistingGround");
    IXMLDefinitionPtr def = s->Make_Definition();
    def->Set_SurfType("TIN");
    const char* pts[] = {"0 0 10", "0 10 11", "10 10 12", "10 0 13"};
    for (int i = 0; i < 4; ++i) {
        IXMLPPtr pt = def->Make_Pnts()->Get_P()->Add();
        pt->Set_Id(i + 1);
        pt->Set_Text(pts[i]);
    }
    IXMLFacesPtr faces = def->Make_Faces();
    faces->Get_F()->Add()->Set_Text("1 2 3");
    faces->Get_F()->Add()->Set_Text("1 3 4");
    s->Get_Feature()->SetPropertyValue("", "alignmentRefs", "Main");
    return d;
}

} // namespace

TEST(LandXMLBinding, NewDocumentHasTheNamespacedRootInUtf8) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    ASSERT_TRUE(d.Root);
    EXPECT_EQ(d.Root->Node()->LocalName(), "LandXML");
    EXPECT_EQ(d.Root->Node()->NamespaceURI(), kLandXMLNamespace);
    const std::string s = Bytes(d.Document);
    EXPECT_NE(s.find("encoding=\"UTF-8\""), std::string::npos) << s;
    EXPECT_NE(s.find("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\""), std::string::npos) << s;
    // Children are made in the root's namespace without a prefix.
    d.Root->Make_Project();
    EXPECT_EQ(d.Root->Get_Project()->Node()->NamespaceURI(), kLandXMLNamespace);
    EXPECT_NE(Bytes(d.Document).find("<Project/>"), std::string::npos) << Bytes(d.Document);
}

TEST(LandXMLBinding, AbsentValuesReadEmptyOrZero) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLSpiralPtr sp =
        d.Root->Get_Alignments()->Add()->Get_Alignment()->Add()->Make_CoordGeom()->Get_Spiral()->Add();
    EXPECT_EQ(sp->Get_Rot(), "");
    EXPECT_EQ(sp->Get_Length(), 0.0);
    EXPECT_EQ(sp->Get_RadiusEnd(), 0.0);
    EXPECT_EQ(sp->Get_Start(), nullptr);
    EXPECT_EQ(sp->Get_Feature()->Count(), 0);
    IXMLPPtr p =
        d.Root->Get_Surfaces()->Add()->Get_Surface()->Add()->Make_Definition()->Make_Pnts()->Get_P()->Add();
    EXPECT_EQ(p->Get_Id(), 0);
    EXPECT_EQ(p->Get_Text(), "");
    // A text that is not a number is a conversion error, not a silent 0.
    p->Node()->PutAttribute("id", std::string("x1"));
    EXPECT_THROW(p->Get_Id(), EConvertError);
}

TEST(LandXMLBinding, ValuesRoundTripThroughTheXmlLayer) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLAlignmentPtr al = d.Root->Get_Alignments()->Add()->Get_Alignment()->Add();
    al->Set_Name("本線");
    al->Set_StaStart(-12.5);
    al->Set_Length(1e-7);
    IXMLCoordGeomPtr g = al->Make_CoordGeom();
    IXMLSpiralPtr sp = g->Get_Spiral()->Add();
    sp->Set_RadiusStart(0); // a straight end: "INF"
    sp->Set_RadiusEnd(250);
    sp->Set_Rot("cw");
    sp->Make_Start()->Set_Text("100 200");
    IXMLCurvePtr cv = g->Get_Curve()->Add();
    cv->Set_Radius(std::nan(""));
    IXMLCrossSectPtr cs = al->Make_CrossSects()->Get_CrossSect()->Add();
    cs->Set_Sta(20);
    cs->Get_DesignCrossSectSurf()->Add()->Get_CrossSectPnt()->Add()->Set_Text("-3.5 0.02");

    const std::string bytes = Bytes(d.Document);
    EXPECT_NE(bytes.find("radiusStart=\"INF\""), std::string::npos) << bytes;
    IXMLLandXMLPtr back = GetLandXMLBinding(LoadXMLData(bytes));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Get_Alignments()->Count(), 1);
    IXMLAlignmentPtr a2 = back->Get_Alignments()->Get_Item(0)->Get_Alignment()->Get_Item(0);
    EXPECT_EQ(a2->Get_Name(), "本線");
    EXPECT_EQ(a2->Get_StaStart(), -12.5);
    EXPECT_EQ(a2->Get_Length(), 1e-7);
    IXMLSpiralPtr s2 = a2->Get_CoordGeom()->Get_Spiral()->Get_Item(0);
    EXPECT_EQ(s2->Get_RadiusStart(), 0.0);
    EXPECT_EQ(s2->Get_RadiusEnd(), 250.0);
    EXPECT_EQ(s2->Get_Rot(), "cw");
    EXPECT_EQ(s2->Get_Start()->Get_Text(), "100 200");
    EXPECT_TRUE(std::isnan(a2->Get_CoordGeom()->Get_Curve()->Get_Item(0)->Get_Radius()));
    IXMLCrossSectPtr c2 = a2->Get_CrossSects()->Get_CrossSect()->Get_Item(0);
    EXPECT_EQ(c2->Get_Sta(), 20.0);
    EXPECT_EQ(c2->Get_DesignCrossSectSurf()->Get_Item(0)->Get_CrossSectPnt()->Get_Item(0)->Get_Text(),
              "-3.5 0.02");
    // The same bytes again.
    EXPECT_EQ(Bytes(back->Node()->OwnerDocument()), bytes);
}

TEST(LandXMLBinding, ListsAddInsertAndIndex) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLSurfacesPtr ss = d.Root->Get_Surfaces()->Add();
    ss->Get_Feature()->Add()->Set_Name("after");
    IXMLSurfaceListPtr l = ss->Get_Surface();
    l->Add()->Set_Name("b");
    l->Insert(0)->Set_Name("a");
    l->Insert(2)->Set_Name("d");
    l->Insert(2)->Set_Name("c");
    ASSERT_EQ(l->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l->Get_Item(i)->Get_Name(), std::string(1, char('a' + i)));
    // Surfaces stay together ahead of the feature that followed them.
    IXMLNodeListPtr kids = ss->Node()->ChildNodes();
    int last = -1;
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->LocalName() == "Feature")
            last = i;
    EXPECT_EQ(last, kids->Count() - 1);
    EXPECT_THROW(l->Get_Item(4), ERangeError);
    EXPECT_THROW(l->Get_Item(-1), ERangeError);
    EXPECT_THROW(l->Insert(5), ERangeError);
    EXPECT_EQ(l->IndexOfName("C"), 2);
    EXPECT_EQ(l->IndexOfName("z"), -1);
    EXPECT_EQ(d.Root->Get_Surfaces()->IndexOfName(""), 0);
}

TEST(LandXMLBinding, PrefixedDocumentsReadAndGrowInTheirNamespace) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<lx:LandXML xmlns:lx=\"http://www.landxml.org/schema/LandXML-1.2\">"
                            "<lx:Surfaces><lx:Surface name=\"s1\"/></lx:Surfaces></lx:LandXML>";
    IXMLDocumentPtr doc = LoadXMLData(xml);
    IXMLLandXMLPtr r = GetLandXMLBinding(doc);
    ASSERT_TRUE(r);
    IXMLSurfaceListPtr l = r->Get_Surfaces()->Get_Item(0)->Get_Surface();
    EXPECT_EQ(l->Get_Item(0)->Get_Name(), "s1");
    l->Add()->Set_Name("s2");
    EXPECT_NE(Bytes(doc).find("<lx:Surface name=\"s2\"/>"), std::string::npos) << Bytes(doc);
    EXPECT_EQ(GetLandXMLBinding(LoadXMLData("<Other/>")), nullptr);
}

TEST(LandXMLBinding, FeatureValues) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLSurfacePtr s = d.Root->Get_Surfaces()->Add()->Get_Surface()->Add();
    IXMLFeatureListPtr f = s->Get_Feature();
    // An empty value creates nothing.
    f->SetPropertyValue("material", "upper", "");
    EXPECT_EQ(f->Count(), 0);
    // Twice the same label: one feature, one property, the second value.
    f->SetPropertyValue("material", "upper", "a");
    f->SetPropertyValue("MATERIAL", "Upper", "b");
    ASSERT_EQ(f->Count(), 1);
    ASSERT_EQ(f->Get_Item(0)->Get_Property()->Count(), 1);
    EXPECT_EQ(f->FindProperty("material", "upper")->Get_Value(), "b");
    // With two "material" features the first one holding the label is set.
    IXMLFeaturePtr second = f->Add();
    second->Set_Name("material");
    IXMLPropertyPtr lower = second->Get_Property()->Add();
    lower->Set_Label("lower");
    lower->Set_Value("x");
    f->SetPropertyValue("material", "lower", "y");
    EXPECT_EQ(f->Count(), 2);
    EXPECT_EQ(second->Get_Property()->FindByLabel("LOWER")->Get_Value(), "y");
    EXPECT_EQ(f->FindFeature("Material")->Node()->XML(), f->Get_Item(0)->Node()->XML());
    EXPECT_EQ(f->FindFeature("none"), nullptr);
    EXPECT_EQ(f->FindProperty("material", "none"), nullptr);

    // The unnamed feature: set without a name attribute.
    f->SetPropertyValue("", "alignmentRefs", "Main");
    IXMLFeaturePtr unnamed = f->FindFeature("");
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->Node()->AttrExists("name"));
    unnamed->Set_Name(""); // writes nothing
    EXPECT_FALSE(unnamed->Node()->AttrExists("name"));
    f->SetPropertyValue("", "heightType", "h");
    // Deleting the references keeps an unnamed feature with other values...
    f->DeleteProperty("", "alignmentRefs");
    ASSERT_TRUE(f->FindFeature(""));
    EXPECT_EQ(f->FindProperty("", "alignmentRefs"), nullptr);
    EXPECT_EQ(f->FindProperty("", "heightType")->Get_Value(), "h");
    // ...removes one left empty, and one that was already empty.
    f->Add();
    f->DeleteProperty("", "heightType");
    EXPECT_EQ(f->FindFeature(""), nullptr);
    EXPECT_EQ(f->Count(), 2);
    // Other names are untouched; a named feature left empty goes too.
    f->DeleteProperty("material", "upper");
    ASSERT_EQ(f->Count(), 1);
    EXPECT_EQ(f->Get_Item(0)->Get_Property()->Get_Item(0)->Get_Label(), "lower");
    f->DeleteProperty("material", "lower");
    EXPECT_EQ(f->Count(), 0);
}

TEST(LandXMLBinding, WrittenDocumentValidatesAndReadsBackThroughTheImport) {
    TLandXMLBindingDoc d = TwoTriangleDocument();
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/binding.xml";
    d.Document->SaveToFile(file);
    if (HaveXmllint()) {
        const std::string xsd = std::string(KEL_TEST_DATA_DIR) + "/LandXML-1.2-subset.xsd";
        EXPECT_EQ(std::system(("xmllint --noout --schema '" + xsd + "' '" + file + "' 2>/dev/null").c_str()),
                  0);
    }
    TLandXMLData back;
    ASSERT_TRUE(back.LoadFromFile(file));
    ASSERT_TRUE(back.MakeSurfDatas());
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetSurfaceData(0).TIN.FaceList.size(), 2u);
    EXPECT_EQ(back.GetSurfaceData(0).LandXML_Feature_AlignmentRefs, std::vector<std::string>{"Main"});
}

TEST(LandXMLBinding, PointCodeAndState) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLCgPointPtr p = d.Root->Get_CgPoints()->Add()->Get_CgPoint()->Add();
    EXPECT_EQ(p->Get_Code(), "(null)");
    EXPECT_EQ(p->Get_State(), -1);
    p->Set_Code("");
    EXPECT_EQ(p->Get_Code(), "");
    struct {
        const char* text;
        int index;
    } const cases[] = {{"abandoned", 0}, {"destroyed", 1}, {"existing", 2}, {"proposed", 3},
                       {"Existing", -1}, {"", -1},         {"other", -1}};
    for (const auto& c : cases) {
        p->Node()->PutAttribute("state", std::string(c.text));
        EXPECT_EQ(p->Get_State(), c.index) << c.text;
    }
    p->Set_State(3);
    EXPECT_EQ(XmlVarToText(p->Node()->AttributeValue("state")), "proposed");
    p->Set_State(7);
    EXPECT_EQ(XmlVarToText(p->Node()->AttributeValue("state")), "");
    IXMLStartPtr s = d.Root->Get_Alignments()
                         ->Add()
                         ->Get_Alignment()
                         ->Add()
                         ->Make_CoordGeom()
                         ->Get_Line()
                         ->Add()
                         ->Make_Start();
    EXPECT_EQ(s->Get_Code(), "(null)");
}
