// The generated LandXML element binding: new documents, attributes and
// lists, round trips through the XML layer, written documents checked by
// xmllint against the schema subset and read back by the import's loader,
// and the Feature/Property members.
#include "engine/landxml/LandXMLBinding.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLWriter.h"
#include "engine/landxml/Superelevation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kel;
using namespace kel::landxml;

namespace {

// The whole document as text. Several tests compare two such strings to show that a call changed
// nothing at all.
std::string Bytes(const IXMLDocumentPtr& Doc) {
    std::string s;
    Doc->SaveToXML(s);
    return s;
}

// True when the shell can run xmllint. Without the tool the schema checks are skipped and the rest
// of each test still runs.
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
    // The empty first argument addresses the Feature without a name, which is where this property
    // is kept.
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
        // The loop relies on Make_Pnts handing back the Pnts made in the first pass, so the four
        // points share one parent. Ids start at 1 because the face texts below refer to them that
        // way.
        IXMLPPtr pt = def->Make_Pnts()->Get_P()->Add();
        pt->Set_Id(i + 1);
        pt->Set_Text(pts[i]);
    }
    IXMLFacesPtr faces = def->Make_Faces();
    faces->Get_F()->Add()->Set_Text("1 2 3");
    faces->Get_F()->Add()->Set_Text("1 3 4");
    // Later tests count on this one reference being present.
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

// Getters on something absent must not fail: texts read empty, numbers 0, a single child null and
// a child list has no entries. Callers can therefore read optional parts without asking first, but
// have to check a single child for null.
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
    // Small enough to be lost by a fixed number of decimals; it must come back exactly equal.
    al->Set_Length(1e-7);
    IXMLCoordGeomPtr g = al->Make_CoordGeom();
    IXMLSpiralPtr sp = g->Get_Spiral()->Add();
    sp->Set_RadiusStart(0); // a straight end: "INF"
    sp->Set_RadiusEnd(250);
    sp->Set_Rot("cw");
    sp->Make_Start()->Set_Text("100 200");
    IXMLCurvePtr cv = g->Get_Curve()->Add();
    // NaN is a legal value for the setter and has to survive the text form. The check below uses
    // isnan because NaN does not equal itself, so EXPECT_EQ would fail on a correct result.
    cv->Set_Radius(std::nan(""));
    IXMLCrossSectPtr cs = al->Make_CrossSects()->Get_CrossSect()->Add();
    cs->Set_Sta(20);
    cs->Get_DesignCrossSectSurf()->Add()->Get_CrossSectPnt()->Add()->Set_Text("-3.5 0.02");

    const std::string bytes = Bytes(d.Document);
    // The radius is written as INF but read back as 0, so code using the binding sees 0 for a
    // straight end in both directions.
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

// Insert takes a position from 0 up to Count, where Count means append. From b the steps give a b,
// then a b d, then a b c d, since the second Insert(2) pushes d back by one.
TEST(LandXMLBinding, ListsAddInsertAndIndex) {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    IXMLSurfacesPtr ss = d.Root->Get_Surfaces()->Add();
    // The feature is added before there is any surface, so the surfaces must be placed ahead of it
    // instead of simply at the end of the parent.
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
    // Finds the position of the last Feature among the children; it equals the last index just
    // when no surface was put behind it.
    for (int i = 0; i < kids->Count(); ++i)
        if (kids->Get(i)->LocalName() == "Feature")
            last = i;
    EXPECT_EQ(last, kids->Count() - 1);
    EXPECT_THROW(l->Get_Item(4), ERangeError);
    EXPECT_THROW(l->Get_Item(-1), ERangeError);
    // With four surfaces 4 would still append, so 5 is the first position out of range.
    EXPECT_THROW(l->Insert(5), ERangeError);
    // Names are compared without case, and a miss gives -1 instead of an exception.
    EXPECT_EQ(l->IndexOfName("C"), 2);
    EXPECT_EQ(l->IndexOfName("z"), -1);
    // The Surfaces element has no name attribute; an absent name reads as empty and so matches the
    // empty text.
    EXPECT_EQ(d.Root->Get_Surfaces()->IndexOfName(""), 0);
}

// New elements have to take over the prefix of the element they are added to. Without it they
// would fall outside the LandXML namespace in a document that declares no default one.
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
    // A root that is not LandXML yields null, so callers must check the result before using it.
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
    // Feature names and labels are matched without case, so this overwrites the value written one
    // line above instead of adding a second property.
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
    // The first material feature has just upper, so the search goes on to the second one, which
    // holds lower. Neither a feature nor a property is added.
    f->SetPropertyValue("material", "lower", "y");
    EXPECT_EQ(f->Count(), 2);
    EXPECT_EQ(second->Get_Property()->FindByLabel("LOWER")->Get_Value(), "y");
    // With two features of one name FindFeature returns the first in document order; comparing
    // their XML shows which one it was.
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

// Checks the binding's output in two independent ways: against the schema subset when xmllint is
// there, and through the import's own loader, which has to find the same surface, its two faces
// and its reference.
TEST(LandXMLBinding, WrittenDocumentValidatesAndReadsBackThroughTheImport) {
    TLandXMLBindingDoc d = TwoTriangleDocument();
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/binding.xml";
    d.Document->SaveToFile(file);
    if (HaveXmllint()) {
        // The paths go through the shell, and the single quotes keep blanks in the directory names
        // from splitting them.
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

// An absent code reads as the text "(null)" so that it can be told from a code that is present but
// empty. A state is an index into four fixed words, and -1 stands for an absent or unknown one.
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
    // The words are matched exactly: "existing" is 2, while "Existing" with a capital gives -1,
    // unlike the names and labels of features.
    for (const auto& c : cases) {
        p->Node()->PutAttribute("state", std::string(c.text));
        EXPECT_EQ(p->Get_State(), c.index) << c.text;
    }
    p->Set_State(3);
    EXPECT_EQ(XmlVarToText(p->Node()->AttributeValue("state")), "proposed");
    // An index outside the four words writes an empty text, which reads back as -1.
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

namespace {

// A new document with the header the schema wants.
TLandXMLBindingDoc NewHeaderDocument() {
    TLandXMLBindingDoc d = NewLandXMLBinding();
    d.Root->Set_Date("2026-12-29");
    d.Root->Set_Time("10:20:30");
    d.Root->Set_Version("1.2");
    return d;
}

// Appends a property without looking for the label first. SetPropertyValue would overwrite an
// existing one, so lists that repeat a label have to be built this way.
IXMLPropertyPtr AddProperty(const IXMLFeaturePtr& F, const char* Label, const char* Value) {
    IXMLPropertyPtr p = F->Get_Property()->Add();
    p->Set_Label(Label);
    p->Set_Value(Value);
    return p;
}

// Appends even when a feature of that name exists, which lets tests build documents with two
// features of one name.
IXMLFeaturePtr AddFeature(const IXMLFeatureListPtr& L, const char* Name) {
    IXMLFeaturePtr f = L->Add();
    f->Set_Name(Name);
    return f;
}

// An alignment the schema subset accepts: a straight spiral start and end.
IXMLAlignmentPtr NewAlignment(TLandXMLBindingDoc& D) {
    // Each call adds an Alignments element of its own, so on a fresh document the alignment is
    // found at index 0 of both lists.
    IXMLAlignmentPtr al = D.Root->Get_Alignments()->Add()->Get_Alignment()->Add();
    al->Set_Name("本線");
    al->Set_Length(100);
    al->Set_StaStart(0);
    IXMLSpiralPtr sp = al->Make_CoordGeom()->Get_Spiral()->Add();
    sp->Set_Length(100);
    sp->Set_RadiusStart(0);
    sp->Set_RadiusEnd(300);
    sp->Set_Rot("cw");
    sp->Set_SpiType("clothoid");
    sp->Make_Start()->Set_Text("0 0");
    sp->Make_PI()->Set_Text("50 0");
    sp->Make_End()->Set_Text("100 5");
    return al;
}

// Saves the document and checks it against the schema subset. The file is written even without
// xmllint, because some tests load it afterwards through the import. On a failure the message
// carries the whole document.
void ExpectValid(const IXMLDocumentPtr& Doc, const std::string& Name) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/" + Name;
    Doc->SaveToFile(file);
    if (!HaveXmllint())
        return;
    const std::string xsd = std::string(KEL_TEST_DATA_DIR) + "/LandXML-1.2-subset.xsd";
    EXPECT_EQ(std::system(("xmllint --noout --schema '" + xsd + "' '" + file + "'").c_str()), 0)
        << Bytes(Doc);
}

} // namespace

// Reads slopes and widenings from repeated properties whose values are fields separated by single
// blanks. Other labels in the same feature are skipped, and list order is document order.
TEST(LandXMLBinding, SlopeWideningAndCrownOfAnAlignment) {
    TLandXMLBindingDoc d = TwoTriangleDocument();
    IXMLAlignmentPtr al = NewAlignment(d);
    TXMLFeature_SlopeList::TSlopeList slopes;
    // Index 0 takes the left widenings and index 1 the right ones, chosen by the property's label.
    TXMLFeature_WideningList::TWideningList widenings[2];
    // Nothing written: no entries, crown 0.
    al->GetSlopeList(slopes);
    al->GetWideningList(widenings);
    EXPECT_TRUE(slopes.empty());
    EXPECT_TRUE(widenings[0].empty() && widenings[1].empty());
    EXPECT_EQ(al->GetNormalCrown(), 0.0);

    IXMLFeatureListPtr f = al->Get_Feature();
    // The crown sits in a feature of the alignment itself, the same place from which MakeWkList
    // reads it.
    f->SetPropertyValue("SuperelevationConfig", "normalCrown", "-0.02");
    IXMLFeaturePtr sl = AddFeature(f, "SLOPELIST"); // names ignore case
    AddProperty(sl, "slopeValue", "100.5 2.5");
    AddProperty(sl, "other", "x");
    AddProperty(sl, "SlopeValue", "120 1.5 3.0");
    IXMLFeaturePtr wl = AddFeature(f, "WideningList");
    AddProperty(wl, "widthLeftValue", "10 0.5");
    AddProperty(wl, "widthRightValue", "20 1.25 3");
    AddProperty(wl, "widthOther", "30 9");
    AddProperty(wl, "widthLeftValue", "40 0.75 260"); // the flag keeps its low byte
    ExpectValid(d.Document, "alignment-features.xml");

    // The same values after a round trip through the XML layer.
    IXMLLandXMLPtr back = GetLandXMLBinding(LoadXMLData(Bytes(d.Document)));
    ASSERT_TRUE(back);
    IXMLAlignmentPtr a2 = back->Get_Alignments()->Get_Item(0)->Get_Alignment()->Get_Item(0);
    EXPECT_DOUBLE_EQ(a2->GetNormalCrown(), -0.02);
    a2->GetSlopeList(slopes);
    ASSERT_EQ(slopes.size(), 2u);
    EXPECT_EQ(slopes[0].Sta, 100.5);
    EXPECT_EQ(slopes[0].Value1, 2.5);
    // The first entry gives one slope, so the second is its negative: 2.5 becomes -2.5. The next
    // entry states both, and 3.0 is taken as it stands.
    EXPECT_EQ(slopes[0].Value2, -2.5);
    EXPECT_EQ(slopes[1].Sta, 120.0);
    EXPECT_EQ(slopes[1].Value1, 1.5);
    EXPECT_EQ(slopes[1].Value2, 3.0);
    a2->GetWideningList(widenings);
    ASSERT_EQ(widenings[0].size(), 2u);
    ASSERT_EQ(widenings[1].size(), 1u);
    EXPECT_EQ(widenings[0][0].Sta, 10.0);
    EXPECT_EQ(widenings[0][0].Value[0], 0.5);
    // A left-out second width and a left-out flag read as 0.
    EXPECT_EQ(widenings[0][0].Value[1], 0.0);
    EXPECT_EQ(widenings[0][0].Flg, 0);
    EXPECT_EQ(widenings[0][1].Flg, 4); // 260 in one byte
    EXPECT_EQ(widenings[1][0].Sta, 20.0);
    EXPECT_EQ(widenings[1][0].Value[0], 1.25);
    EXPECT_EQ(widenings[1][0].Flg, 3);

    // A field that is not a number is a conversion error.
    struct {
        const char* feature;
        const char* label;
        const char* value;
    } const bad[] = {{"SlopeList", "slopeValue", "100 x"},
                     {"SlopeList", "slopeValue", "100"},
                     {"SlopeList", "slopeValue", "100  2"},
                     {"WideningList", "widthRightValue", "1,5 2"},
                     {"WideningList", "widthLeftValue", "1 2 z"}};
    for (const auto& c : bad) {
        // A fresh document per case, so that one bad value cannot hide behind another.
        TLandXMLBindingDoc e = NewLandXMLBinding();
        IXMLAlignmentPtr a = NewAlignment(e);
        AddProperty(AddFeature(a->Get_Feature(), c.feature), c.label, c.value);
        if (std::string(c.feature) == "SlopeList") {
            EXPECT_THROW(a->GetSlopeList(slopes), EConvertError) << c.value;
            a->GetWideningList(widenings); // the other list reads on
        } else {
            EXPECT_THROW(a->GetWideningList(widenings), EConvertError) << c.value;
            a->GetSlopeList(slopes);
        }
    }
}

TEST(LandXMLBinding, SlopeListFromTheSuperelevationPoints) {
    // Without a SlopeList feature the cross slopes come from the
    // Superelevation elements: left as is, right negated.
    TLandXMLBindingDoc d = NewHeaderDocument();
    IXMLAlignmentPtr al = NewAlignment(d);
    // No crown is given, so MakeWkList works with 2. It adds a reverse crown at 20 + (20 - 10) =
    // 30 and another at 80 - (90 - 80) = 70, which makes eight points from six stations.
    IXMLSuperelevationPtr se = al->Get_Superelevation()->Add();
    se->Set_StaStart(0);
    se->Set_StaEnd(100);
    se->Get_BeginRunoutSta()->Add()->Set_Text("10");
    se->Get_BeginRunoffSta()->Add()->Set_Text("20");
    se->Get_FullSuperSta()->Add()->Set_Text("40");
    se->Get_FullSuperelev()->Add()->Set_Text("-6");
    se->Get_RunoffSta()->Add()->Set_Text("60");
    se->Get_StartofRunoutSta()->Add()->Set_Text("80");
    se->Get_EndofRunoutSta()->Add()->Set_Text("90");
    ExpectValid(d.Document, "alignment-superelevation.xml");
    // MakeWkList wants the pugixml element, so the node is asked for the interface that exposes
    // it.
    auto access = std::dynamic_pointer_cast<IXMLNodeAccess>(al->Node());
    ASSERT_TRUE(access);
    const TwkSuperElevationList points = MakeWkList(access->DOMElement());
    // Guards the loop below, which would pass without checking anything if both lists were empty.
    ASSERT_GT(points.Count(), 2);
    TXMLFeature_SlopeList::TSlopeList slopes;
    al->GetSlopeList(slopes);
    ASSERT_EQ(slopes.size(), points.Items.size());
    bool sloped = false;
    for (size_t i = 0; i < slopes.size(); ++i) {
        EXPECT_EQ(slopes[i].Sta, points.Items[i].Sta);
        EXPECT_EQ(slopes[i].Value1, points.Items[i].slope[0]);
        // The list uses one sign for both sides: at full slope MakeWkList holds -6 and 6, and the
        // entry reads -6 and -6.
        EXPECT_EQ(slopes[i].Value2, -points.Items[i].slope[1]);
        // At least one right slope must differ from 0, otherwise the negation above would go
        // untested.
        sloped = sloped || points.Items[i].slope[1] != 0;
    }
    EXPECT_TRUE(sloped);
    // A SlopeList feature wins, even one without entries.
    AddFeature(al->Get_Feature(), "SlopeList");
    // The vector still holds the entries of the first call, so an empty result also shows that
    // GetSlopeList clears what it is given.
    al->GetSlopeList(slopes);
    EXPECT_TRUE(slopes.empty());
}

TEST(LandXMLBinding, MaterialsAndAreaPointsOfASurface) {
    TLandXMLBindingDoc d = TwoTriangleDocument();
    IXMLSurfacePtr s = d.Root->Get_Surfaces()->Get_Item(0)->Get_Surface()->Get_Item(0);
    EXPECT_EQ(s->GetMaterialUpper(), "");
    EXPECT_EQ(s->GetBulkingFactorL(), 1.0);
    EXPECT_TRUE(s->GetAreaPnts().empty());
    // Defaults and empty texts write nothing.
    const std::string before = Bytes(d.Document);
    // A factor of 1 is the value read when nothing is stored. The setter skips it, 0, and a number
    // that differs from 1 by no more than rounding.
    s->SetBulkingFactorL(1);
    s->SetBulkingFactorL(0);
    s->SetBulkingFactorL(1 + 1e-14);
    s->SetMaterialUpper("");
    s->SetMaterialLower("");
    s->SetAreaPnts({});
    EXPECT_EQ(Bytes(d.Document), before);

    s->SetMaterialUpper("砂質土");
    s->SetMaterialLower("粘性土");
    s->SetBulkingFactorL(1.25);
    s->SetMaterialUpper(""); // keeps the old value
    IXMLFeaturePtr ap = AddFeature(s->Get_Feature(), "AreaPnts");
    for (const char* line : {"1 2 3", "2 3 4", "3 4 1"})
        AddProperty(ap, "areaList", line);
    // Replaces the lines instead of adding to them: the feature held three and must hold two
    // afterwards, in the order given.
    s->SetAreaPnts({"1 2 3 4", "4 3 2"});
    EXPECT_EQ(ap->Get_Property()->Count(), 2);
    ExpectValid(d.Document, "surface-features.xml");

    IXMLLandXMLPtr back = GetLandXMLBinding(LoadXMLData(Bytes(d.Document)));
    IXMLSurfacePtr s2 = back->Get_Surfaces()->Get_Item(0)->Get_Surface()->Get_Item(0);
    EXPECT_EQ(s2->GetMaterialUpper(), "砂質土");
    EXPECT_EQ(s2->GetMaterialLower(), "粘性土");
    EXPECT_EQ(s2->GetBulkingFactorL(), 1.25);
    EXPECT_EQ(s2->GetAreaPnts(), (std::vector<std::string>{"1 2 3 4", "4 3 2"}));
    // A second AreaPnts feature adds its lines after the first one's.
    AddProperty(AddFeature(s2->Get_Feature(), "areapnts"), "AREALIST", "9 8 7");
    EXPECT_EQ(s2->GetAreaPnts(), (std::vector<std::string>{"1 2 3 4", "4 3 2", "9 8 7"}));
    // An empty bulking factor reads 0.
    s2->Get_Feature()->FindProperty("material", "bulkingFactorL")->Set_Value("");
    EXPECT_EQ(s2->GetBulkingFactorL(), 0.0);

    // The import's reader sees what the binding wrote.
    const std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml/surface-features.xml";
    TLandXMLData data;
    ASSERT_TRUE(data.LoadFromFile(file));
    ASSERT_TRUE(data.MakeSurfDatas());
    ASSERT_EQ(data.Count(), 1);
    const auto& sd = data.GetSurfaceData(0);
    EXPECT_EQ(sd.LandXML_Feature_MaterialUpper, "砂質土");
    EXPECT_EQ(sd.LandXML_Feature_MaterialLower, "粘性土");
    EXPECT_EQ(sd.LandXML_Feature_bulkingFactorL, 1.25);
    EXPECT_TRUE(data.HasAreaPnts());
}

TEST(LandXMLBinding, CrossSectionValuesAndTheirOrder) {
    TLandXMLBindingDoc d = NewHeaderDocument();
    IXMLAlignmentPtr al = NewAlignment(d);
    IXMLCrossSectListPtr l = al->Make_CrossSects()->Get_CrossSect();
    struct {
        double sta;
        const char* name;
    } const in[] = {{30, "c"}, {10, "a1"}, {20, "b"}, {10 + 1e-12, "a2"}, {-5, "z"}};
    for (const auto& c : in) {
        IXMLCrossSectPtr cs = l->Add();
        cs->Set_Sta(c.sta);
        cs->Set_Name(c.name);
    }
    // This is the section named c at station 30; the values set on it must travel with it when
    // sorting moves it to the end.
    IXMLCrossSectPtr first = l->Get_Item(0);
    EXPECT_EQ(first->GetFormationClOffset(), 0.0);
    first->Get_Feature()->SetPropertyValue("formation", "clOffset", "1.5");
    // The capital letter must not start a second feature; both offsets are read from the same one.
    first->Get_Feature()->SetPropertyValue("Formation", "fhOffset", "-0.25");
    IXMLCrossSectSurfPtr surf = first->Get_CrossSectSurf()->Add();
    surf->Set_Name("ground");
    surf->Make_PntList2D()->Set_Text("-5 0 5 0");
    // Cross-section surfaces share the rule of terrain surfaces: no stored factor reads as 1.
    EXPECT_EQ(surf->GetBulkingFactorL(), 1.0);
    surf->Get_Feature()->SetPropertyValue("material", "upper", "岩");
    surf->Get_Feature()->SetPropertyValue("material", "lower", "土");
    surf->Get_Feature()->SetPropertyValue("material", "bulkingFactorL", "0.9");
    IXMLDesignCrossSectSurfPtr design = first->Get_DesignCrossSectSurf()->Add();
    design->Get_CrossSectPnt()->Add()->Set_Text("-3.5 0.02");
    EXPECT_EQ(design->GetHeightType(), "");
    design->Get_Feature()->SetPropertyValue("", "heightType", "relative");

    EXPECT_TRUE(l->SortBySta());
    std::string names;
    for (int i = 0; i < l->Count(); ++i)
        names += l->Get_Item(i)->Get_Name() + " ";
    EXPECT_EQ(names, "z a1 a2 b c "); // equal stations keep their order
    ExpectValid(d.Document, "cross-sections.xml");

    IXMLLandXMLPtr back = GetLandXMLBinding(LoadXMLData(Bytes(d.Document)));
    IXMLCrossSectListPtr l2 =
        back->Get_Alignments()->Get_Item(0)->Get_Alignment()->Get_Item(0)->Get_CrossSects()->Get_CrossSect();
    ASSERT_EQ(l2->Count(), 5);
    // The largest station, 30, is last after the sort, so index 4 is the section that was filled
    // above.
    IXMLCrossSectPtr c = l2->Get_Item(4);
    EXPECT_EQ(c->Get_Name(), "c");
    EXPECT_EQ(c->GetFormationClOffset(), 1.5);
    EXPECT_EQ(c->GetFormationFhOffset(), -0.25);
    IXMLCrossSectSurfPtr s2 = c->Get_CrossSectSurf()->Get_Item(0);
    EXPECT_EQ(s2->GetMaterialUpper(), "岩");
    EXPECT_EQ(s2->GetMaterialLower(), "土");
    EXPECT_EQ(s2->GetBulkingFactorL(), 0.9);
    EXPECT_EQ(c->Get_DesignCrossSectSurf()->Get_Item(0)->GetHeightType(), "relative");
    // Sorting a sorted list changes no byte.
    const std::string sorted = Bytes(back->Node()->OwnerDocument());
    // Sorting is repeated on the reloaded list to show that an ordered one is left alone,
    // including the equal pair.
    EXPECT_TRUE(l2->SortBySta());
    EXPECT_EQ(Bytes(back->Node()->OwnerDocument()), sorted);
}

TEST(LandXMLBinding, ProjectCoordinateAndPointGroupValues) {
    TLandXMLBindingDoc d = NewHeaderDocument();
    IXMLProjectPtr p = d.Root->Make_Project();
    p->Set_Name("p");
    EXPECT_EQ(p->GetApplicationCriterion(), "");
    p->SetApplicationCriterion("MlitLandXmlVer.1.2");
    p->SetProjectPhase("設計");
    p->SetStratumMainData("Surface");
    p->SetProjectPhase(""); // keeps "設計"
    IXMLCoordinateSystemPtr cs = d.Root->Make_CoordinateSystem();
    cs->SetDifferTP("0.5");
    // An empty text is ignored, so the 0.5 set before it is still there after the reload.
    cs->SetDifferTP("");
    IXMLSurfacePtr s = d.Root->Get_Surfaces()->Add()->Get_Surface()->Add();
    s->Set_Name("s");
    // The surface has no criterion itself; the number comes from the project of its document,
    // where 1.2 gives 2.
    EXPECT_EQ(s->GetCriteriaVersion(), 2);
    ExpectValid(d.Document, "project-values.xml");

    IXMLLandXMLPtr back = GetLandXMLBinding(LoadXMLData(Bytes(d.Document)));
    EXPECT_EQ(back->Get_Project()->GetApplicationCriterion(), "MlitLandXmlVer.1.2");
    EXPECT_EQ(back->Get_Project()->GetProjectPhase(), "設計");
    EXPECT_EQ(back->Get_Project()->GetStratumMainData(), "Surface");
    EXPECT_EQ(back->Get_CoordinateSystem()->GetDifferTP(), "0.5");
    // The criterion number follows the project; above the offered version,
    // without a criterion and without a project it is -1; a surface that is
    // no document's is 0.
    struct {
        const char* criterion;
        int number;
    } const cases[] = {{"MlitLandXmlVer.1.3", 3}, {"MlitLandXmlVer.1.7", -1}, {"other", -1}};
    for (const auto& c : cases) {
        back->Get_Project()->SetApplicationCriterion(c.criterion);
        EXPECT_EQ(back->Get_Surfaces()->Get_Item(0)->Get_Surface()->Get_Item(0)->GetCriteriaVersion(),
                  c.number)
            << c.criterion;
    }
    // Takes the Project element out, which leaves the surface in its document but without a
    // criterion to look up.
    back->Node()->ChildNodes()->Remove(back->Get_Project()->Node());
    EXPECT_EQ(back->Get_Surfaces()->Get_Item(0)->Get_Surface()->Get_Item(0)->GetCriteriaVersion(), -1);
    // Here the surface is the root itself, so there is no LandXML element above it.
    IXMLDocumentPtr lone =
        LoadXMLData("<Surface xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" name=\"x\"/>");
    EXPECT_EQ(TXMLSurface(lone->DocumentElement()).GetCriteriaVersion(), 0);

    // Spiral parameter and width-stake groups.
    IXMLSpiralPtr sp = NewAlignment(d)->Get_CoordGeom()->Get_Spiral()->Get_Item(0);
    EXPECT_EQ(sp->GetA(), 0.0);
    sp->Get_Feature()->SetPropertyValue("", "A", "173.2");
    EXPECT_EQ(sp->GetA(), 173.2);
    IXMLCgPointsPtr g = d.Root->Get_CgPoints()->Add();
    // The value is compared as a whole word without case, so "closed" does not count as "close".
    // The null entry has to come first: it stands for a group without the property, and the later
    // rounds leave one behind.
    struct {
        const char* value;
        bool closed;
    } const stakes[] = {
        {nullptr, false}, {"close", true}, {"CLOSE", true}, {"open", false}, {"closed", false}};
    for (const auto& c : stakes) {
        if (c.value)
            g->Get_Feature()->SetPropertyValue("WidthStakePnts", "type", c.value);
        EXPECT_EQ(g->IsWidthStakeClosed(), c.closed) << (c.value ? c.value : "(none)");
    }
}

TEST(LandXMLBinding, AlignmentReferencesOfASurface) {
    TLandXMLBindingDoc d = TwoTriangleDocument(); // holds the reference "Main"
    IXMLSurfacePtr s = d.Root->Get_Surfaces()->Get_Item(0)->Get_Surface()->Get_Item(0);
    // The object reads the surface anew on each call, not a copy: features added below through
    // other handles show up in its count.
    TXMLAlignmentRefs refs = s->GetAlignmentRefs();
    ASSERT_EQ(refs.GetCount(), 1);
    // Add returns the index of the new reference, and -1 for an empty text, which is not stored.
    EXPECT_EQ(refs.Add(""), -1);
    EXPECT_EQ(refs.GetCount(), 1);
    EXPECT_EQ(refs.Add("ramp-a"), 1);
    EXPECT_EQ(refs.Add("Main"), 2); // duplicates are kept
    // A second unnamed feature's references follow the first one's; named
    // features and other labels count for nothing.
    IXMLFeaturePtr second = s->Get_Feature()->Add();
    AddProperty(second, "alignmentRefs", "ramp-b");
    AddProperty(second, "heightType", "h");
    AddProperty(AddFeature(s->Get_Feature(), "material"), "alignmentRefs", "not-one");
    ASSERT_EQ(refs.GetCount(), 4);
    const char* const want[] = {"Main", "ramp-a", "Main", "ramp-b"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(refs.GetItems(i), want[i]);
    try {
        refs.GetItems(4);
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError& e) {
        // The message names the index asked for, and this text is part of what is tested.
        EXPECT_STREQ(e.what(), "IXMLStrings.GetItems[4]");
    }
    EXPECT_THROW(refs.GetItems(-1), ERangeError);
    EXPECT_EQ(refs.IndexOf("RAMP-B"), 3);
    // Case is ignored and the first match wins: "Main" stands at 0 and again at 2.
    EXPECT_EQ(refs.IndexOf("main"), 0);
    EXPECT_EQ(refs.IndexOf("none"), -1);
    std::vector<int> visited;
    // The callback's result decides whether the walk goes on. It returns true for 0 and false for
    // 1, so 1 is still visited and 2 is not.
    refs.ForEachAlignmentRef([&](int i, const std::string&) {
        visited.push_back(i);
        return i < 1;
    });
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    ExpectValid(d.Document, "alignment-refs.xml");

    // The import's reader sees the same references.
    TLandXMLData data;
    // Loads the file ExpectValid has just written, before the assignments and the clearing below
    // change the document.
    ASSERT_TRUE(data.LoadFromFile(std::string(KEL_TEST_OUTPUT_DIR) + "/landxml/alignment-refs.xml"));
    ASSERT_TRUE(data.MakeSurfDatas());
    EXPECT_EQ(data.GetSurfaceData(0).LandXML_Feature_AlignmentRefs,
              (std::vector<std::string>{"Main", "ramp-a", "Main", "ramp-b"}));

    // Assigned from another surface, and from itself.
    IXMLSurfacePtr other = d.Root->Get_Surfaces()->Get_Item(0)->Get_Surface()->Add();
    other->Set_Name("o");
    TXMLAlignmentRefs otherRefs = other->GetAlignmentRefs();
    // Copies the texts of both unnamed features, so the target ends up with all four in the same
    // order.
    otherRefs.Assign(refs);
    EXPECT_EQ(otherRefs.GetCount(), 4);
    // Source and target are the same element here. The texts must be taken before the old ones are
    // removed, or the list would end up empty.
    otherRefs.Assign(otherRefs);
    EXPECT_EQ(otherRefs.GetCount(), 4);
    EXPECT_EQ(otherRefs.GetItems(3), "ramp-b");
    // Replaces the four references; the empty text in the middle is skipped, which leaves two.
    otherRefs.Assign(std::vector<std::string>{"x", "", "y"});
    EXPECT_EQ(otherRefs.GetCount(), 2);

    // Cleared: the unnamed feature that held only references goes, the one
    // with another value stays.
    refs.Clear();
    EXPECT_EQ(refs.GetCount(), 0);
    IXMLFeaturePtr unnamed = s->Get_Feature()->FindFeature("");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->Get_Property()->Count(), 1);
    EXPECT_EQ(unnamed->Get_Property()->Get_Item(0)->Get_Label(), "heightType");
    // The property with the same label in the material feature is not a reference and has to
    // survive the clearing.
    EXPECT_TRUE(s->Get_Feature()->FindProperty("material", "alignmentRefs"));
}
