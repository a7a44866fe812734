/*
 * Checks the conversion between floating-point values and XML text, then the node wrappers that
 * stand over a parsed tree. Most cases load a short literal document, act through a node or its
 * child list, and compare the serialised XML with the expected text. The recurring theme is how
 * the wrapper list and the tree relate: they normally change together, may differ while an update
 * is open or fast append is on, and are brought back together by EndUpdate or Resync. Error
 * messages are compared word for word, so rewording one in the library breaks these tests.
 */
#include "core/base/XMLNode.h"

#include "core/base/XMLDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace kel;

namespace {

IXMLDocumentPtr Load(std::string_view xml) {
    return LoadXMLData(xml);
}

// Gives a marker for anything that is not a string. A Null therefore never passes for an empty
// string in a comparison, which the attribute tests depend on.
std::string Str(const XmlVar& v) {
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<?>";
}

// Switches the process-wide locale for one scope and puts the former one back on exit, so that a
// loop pass or a failed assertion does not affect later tests.
class LocaleGuard {
public:
    // The old name is copied into a string because a later setlocale call may overwrite the
    // storage behind the returned pointer.
    explicit LocaleGuard(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name);
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    // False when setlocale returned null, in which case the previous locale stayed in force.
    bool ok_ = false;
};

} // namespace

TEST(XmlFloatText, FormatsShortestFifteenDigits) {
    // The cases fix the format: at most 15 significant digits with trailing zeros dropped, so
    // 0.30000000000000004 rounds to 0.3. Plain notation reaches down to 0.00001 and up to 15
    // integer digits; 1E-6 and 1E15 switch to an exponent, written without a plus sign. Negative
    // zero loses its sign.
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {1.5e-7, "1.5E-7"},
        {1e20, "1E20"},
        {1e-5, "0.00001"},
        {1e-6, "1E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {-1234.5678, "-1234.5678"},
        {0.30000000000000004, "0.3"},
        {2.0 / 3.0 * 1e-9, "6.66666666666667E-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlFloatToText(c.v), c.text) << c.v;
    EXPECT_EQ(XmlFloatToText(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(XmlFloatToText(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(XmlFloatToText(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(XmlFloatText, ReadsLocaleFreeAndRejectsComma) {
    // Empty or blank text counts as zero and is not an error.
    EXPECT_EQ(XmlTextToFloat(""), 0.0);
    EXPECT_EQ(XmlTextToFloat("   "), 0.0);
    // The names of the special values are matched without regard to case.
    EXPECT_TRUE(std::isnan(XmlTextToFloat("nan")));
    EXPECT_EQ(XmlTextToFloat("-Inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(XmlTextToFloat("INF"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(XmlTextToFloat("12.5"), 12.5);
    EXPECT_EQ(XmlTextToFloat(" -3.25E2 "), -325.0);
    EXPECT_EQ(XmlTextToFloat("+7"), 7.0);
    // The whole text must be a plain decimal number. The C function strtod would take "infinity"
    // and "0x10" in full, and would read "1.2.3x" as 1.2 and "1e" as 1, so a parser built on it
    // needs further checks to pass this list.
    for (const char* bad : {"12,5", "abc", "1.2.3x", "infinity", "0x10", "--1", "1e"}) {
        try {
            XmlTextToFloat(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' は浮動小数点数ではありません");
        }
    }
    EXPECT_THROW(XmlTextToFloat(" nan"), EConvertError); // compared without trimming
}

TEST(XmlFloatText, RoundTripsUnderEveryLocale) {
    // German writes the decimal separator as a comma, so a conversion that followed the locale
    // would give "1234,5" here.
    for (const char* loc : {"de_DE.UTF-8", "ja_JP.UTF-8", "C"}) {
        LocaleGuard g(loc);
        EXPECT_EQ(XmlFloatToText(1234.5), "1234.5") << loc;
        EXPECT_EQ(XmlTextToFloat("1234.5"), 1234.5) << loc;
        auto doc = Load("<r/>");
        // A double stored as an attribute goes through the same locale-free formatting.
        doc->DocumentElement()->PutAttribute("x", 2.5);
        EXPECT_EQ(Str(doc->DocumentElement()->AttributeValue("x")), "2.5") << loc;
    }
}

TEST(XMLNode, LookupCreatesMissingChildOrRaises) {
    auto doc = Load("<a:Surface xmlns:a=\"urn:land\"><a:Name>x</a:Name></a:Surface>");
    auto root = doc->DocumentElement();
    // Looking up a missing name adds the element to the tree, which is why the count below is 2
    // for a document loaded with one child.
    auto units = root->ChildNodes()->Nodes("Units");
    ASSERT_TRUE(units);
    EXPECT_EQ(units->NodeName(), "a:Units"); // the parent's prefix
    EXPECT_EQ(units->NamespaceURI(), "urn:land");
    EXPECT_EQ(root->ChildNodes()->Count(), 2);
    // The parent's declaration covers it: no new declaration on the child.
    EXPECT_EQ(units->XML(), "<a:Units/>");

    // Without this option the same kind of lookup raises an error and creates nothing.
    doc->SetOptions(doc->Options() & ~doNodeAutoCreate);
    try {
        root->ChildNodes()->Nodes("Missing");
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "ノード \"Missing\" が見つかりません");
    }
}

TEST(XMLNode, DocumentNodeCreatesOnlyWithoutDocumentElement) {
    auto doc = CreateEmptyXMLDocument("1.0");
    auto created = doc->ChildNodes()->Nodes("Root");
    EXPECT_EQ(created->NodeName(), "Root");
    EXPECT_EQ(doc->DocumentElement()->NodeName(), "Root");
    // A document can have only one document element, so a second name is refused although the
    // first was created on demand.
    EXPECT_THROW(doc->ChildNodes()->Nodes("Other"), EXMLDocError);
}

TEST(XMLNode, AttributeNullEmptyAndCreationThroughList) {
    auto doc = Load("<r a=\"\" b=\"1\"/>");
    auto r = doc->DocumentElement();
    EXPECT_TRUE(VarIsNull(r->AttributeValue("missing")));
    EXPECT_EQ(Str(r->AttributeValue("a")), ""); // present but empty is not Null
    // This option decides how a missing attribute reads. With it off, missing and empty both give
    // an empty string, and only AttrExists can tell them apart.
    doc->SetOptions(doc->Options() & ~doAttrNull);
    EXPECT_EQ(Str(r->AttributeValue("missing")), "");

    EXPECT_FALSE(r->AttrExists("x"));
    // Nodes on the attribute list creates a missing attribute with an empty value, just as it does
    // for child elements. AttrExists only asks.
    auto x = r->GetAttrList()->Nodes("x");
    EXPECT_EQ(x->NodeType(), ntAttribute);
    EXPECT_TRUE(r->AttrExists("x"));
    EXPECT_EQ(r->XML(), "<r a=\"\" b=\"1\" x=\"\"/>");

    // Writing Null removes the attribute.
    r->PutAttribute("b", XmlNull());
    EXPECT_FALSE(r->AttrExists("b"));
    r->PutAttribute("t", true);
    r->PutAttribute("n", std::int64_t{-42});
    // Values are kept as text, so a boolean or an integer reads back as a string.
    EXPECT_EQ(Str(r->AttributeValue("t")), "true");
    EXPECT_EQ(Str(r->AttributeValue("n")), "-42");
    // The attribute wrapper held from before stays usable after its removal.
    r->PutAttribute("x", XmlNull());
    EXPECT_EQ(x->NodeName(), "x");
    // A space is not allowed in an XML name.
    EXPECT_THROW(r->PutAttribute("bad name", "v"), EXMLDocError);
}

TEST(XMLNode, TextOfElements) {
    auto doc = Load("<r><two><a/><b/></two><empty/><t>abc</t><c><![CDATA[x<y]]></c></r>");
    auto r = doc->DocumentElement();
    try {
        // This element holds two elements and no text, so there is no single text to return.
        r->ChildNodes()->Nodes("two")->Text();
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "要素 \"two\" に単一のテキスト ノードが含まれていません");
    }
    auto empty = r->ChildNodes()->Nodes("empty");
    EXPECT_EQ(empty->XML(), "<empty/>");
    // Reading Text changes the tree here: the empty element gets an empty text child, and it is
    // then written with separate start and end tags. NodeValue still reports Null.
    EXPECT_EQ(empty->Text(), "");
    EXPECT_EQ(empty->XML(), "<empty></empty>");
    EXPECT_TRUE(VarIsNull(empty->NodeValue()));
    EXPECT_TRUE(r->ChildNodes()->Nodes("t")->IsTextElement());
    // A CDATA section does not make a text element, although Text reads its characters.
    EXPECT_FALSE(r->ChildNodes()->Nodes("c")->IsTextElement());
    EXPECT_EQ(r->ChildNodes()->Nodes("c")->Text(), "x<y");
    r->SetChildValue("t", 1.25);
    EXPECT_EQ(Str(r->ChildValue("t")), "1.25");
    // An unknown name gives Null, whereas an index out of range raises.
    EXPECT_TRUE(VarIsNull(r->ChildValue("nothing")));
    EXPECT_THROW(r->ChildValue(99), EListError);
}

TEST(XMLNode, AutoIndentOnSave) {
    auto doc = Load("<A/>");
    doc->SetOptions(doc->Options() | doNodeAutoIndent);
    auto a = doc->DocumentElement();
    a->AddChild("B");
    auto c = a->AddChild("C");
    c->AddChild("D");
    // Indentation is held as text nodes in the child list, so A has seven children for two
    // elements. B and C have two neighbouring texts between them, at indexes 3 and 4. Code that
    // reads children by position must allow for this.
    EXPECT_EQ(a->ChildNodes()->Count(), 7);
    EXPECT_EQ(a->ChildNodes()->Get(3)->NodeType(), ntText);
    EXPECT_EQ(a->ChildNodes()->Get(4)->NodeType(), ntText);
    EXPECT_EQ(a->XML(), "<A>\n  <B/>\n  <C>\n    <D/>\n  </C>\n</A>");
    std::string bytes;
    doc->SaveToXML(bytes);
    // Line breaks from indenting are a bare \n, while saving ends the document with \r\n.
    EXPECT_EQ(bytes, "<A>\n  <B/>\n  <C>\n    <D/>\n  </C>\n</A>\r\n");
}

TEST(XMLNode, FastAppendKeepsOrderAndResyncShowsTheTree) {
    auto doc = Load("<Faces/>");
    auto faces = doc->DocumentElement();
    auto list = faces->ChildNodes();
    list->BeginUpdate();
    // In this mode the list honours the requested index but the tree only appends. After the
    // insert below the list reads first, 0, 1, 2, 3, 4 and the tree reads 0, 1, 2, 3, 4, first.
    faces->SetDoSpecialInsert(true);
    for (int i = 0; i < 5; ++i)
        faces->AddChild("F")->SetText(std::to_string(i));
    auto first = doc->CreateNode("F");
    first->SetText("first");
    list->Insert(0, first); // fast append: the tree gets it at the end
    list->EndUpdate();
    faces->SetDoSpecialInsert(false);
    ASSERT_EQ(faces->ChildNodes()->Count(), 6);
    EXPECT_EQ(faces->ChildNodes()->Get(0)->Text(), "first");
    EXPECT_EQ(faces->ChildNodes()->Get(1)->Text(), "0");
    // Resync rebuilds the list from the tree, so the tree's order wins and "first" moves from
    // index 0 to 5.
    faces->Resync();
    ASSERT_EQ(faces->ChildNodes()->Count(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(faces->ChildNodes()->Get(i)->Text(), std::to_string(i));
    EXPECT_EQ(faces->ChildNodes()->Get(5)->Text(), "first");
}

TEST(XMLNode, ChildrenAddedInUpdateModeReachTheTreeAtEndUpdate) {
    auto doc = Load("<P><x/></P>");
    auto p = doc->DocumentElement();
    auto list = p->ChildNodes();
    list->BeginUpdate();
    p->AddChild("a");
    auto b = doc->CreateNode("b");
    list->Insert(0, b);
    // The list has gone from x to x, a, then b, x, a, and now becomes b, a. EndUpdate carries that
    // result over to the tree.
    list->Delete("x");
    EXPECT_EQ(p->XML(), "<P><x/></P>"); // nothing reached the tree yet
    list->EndUpdate();
    EXPECT_EQ(p->XML(), "<P><b/><a/></P>");
    // Reading the list afresh from the tree shows that the tree itself holds the new children.
    p->Resync();
    ASSERT_EQ(p->ChildNodes()->Count(), 2);
    EXPECT_EQ(p->ChildNodes()->Get(0)->NodeName(), "b");
    EXPECT_EQ(b->ParentNode().get(), p.get());
}

// A child removed and inserted again inside an update is saved where the
// list has it, as are the children around it.
TEST(XMLNode, ChildrenMovedInUpdateModeAreSavedInListOrder) {
    auto doc = Load("<P><a/><b/><c/><d/></P>");
    auto p = doc->DocumentElement();
    auto list = p->ChildNodes();
    list->BeginUpdate();
    // The wrappers are held here because Remove takes them out of the list before they go back in.
    auto a = list->Get(0), d = list->Get(3);
    list->Remove(d);
    list->Insert(0, d);
    list->Remove(a);
    // The list runs from abcd to dabc after the first move, then to dbc, and with a at index 2 to
    // dbac.
    list->Insert(2, a);
    list->EndUpdate();
    ASSERT_EQ(list->Count(), 4);
    std::string order;
    for (int i = 0; i < list->Count(); ++i)
        order += list->Get(i)->NodeName();
    EXPECT_EQ(order, "dbac");
    EXPECT_EQ(p->XML(), "<P><d/><b/><a/><c/></P>");
    std::string bytes;
    doc->SaveToXML(bytes);
    EXPECT_EQ(bytes, "<P><d/><b/><a/><c/></P>\r\n");
    p->Resync();
    EXPECT_EQ(p->ChildNodes()->Get(0)->NodeName(), "d");
    EXPECT_EQ(p->ChildNodes()->Get(2)->NodeName(), "a");
}

TEST(XMLNode, SiblingsReplaceAndIndexErrors) {
    auto doc = Load("<r><a/><b/></r>");
    auto r = doc->DocumentElement();
    auto list = r->ChildNodes();
    auto b = list->Get(1);
    // The second argument is an offset from the given node. Stepping past either end gives null
    // and no error.
    EXPECT_FALSE(list->FindSibling(b, 1));
    EXPECT_EQ(list->FindSibling(b, -1)->NodeName(), "a");
    EXPECT_EQ(b->PreviousSibling()->NodeName(), "a");
    EXPECT_FALSE(b->NextSibling());
    auto loose = doc->CreateNode("z");
    EXPECT_FALSE(loose->NextSibling());
    auto other = doc->CreateNode("o");
    auto old = list->ReplaceNode(loose, other); // not in the list: appended
    EXPECT_EQ(old.get(), loose.get());
    EXPECT_EQ(r->XML(), "<r><a/><b/><o/></r>");
    list->ReplaceNode(list->Get(0), doc->CreateNode("n"));
    EXPECT_EQ(r->XML(), "<r><n/><b/><o/></r>");
    // A replacement by none fails before the old node leaves the list.
    auto n = list->Get(0);
    EXPECT_THROW(list->ReplaceNode(n, nullptr), EXMLDocError);
    EXPECT_EQ(list->IndexOf(n), 0);
    EXPECT_EQ(r->XML(), "<r><n/><b/><o/></r>");
    try {
        list->Get(7);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(std::string(e.what()), "リストのインデックスが範囲を超えています (7)");
    }
    // Removing a node that is not in the list returns -1 and does not raise.
    EXPECT_EQ(list->Remove(loose), -1);
    EXPECT_EQ(list->IndexOf("b"), 1);
    EXPECT_EQ(list->Delete("b"), 1);
    EXPECT_EQ(r->XML(), "<r><n/><o/></r>");
    list->Clear();
    // Clearing leaves no text behind, so the element is written in its short form again.
    EXPECT_EQ(r->XML(), "<r/>");
    EXPECT_FALSE(r->HasChildNodes());
}

TEST(XMLNode, ReadOnlyAndChangeEvents) {
    // Both handlers add 1 for an added attribute and 0 for other kinds of change, so the counts
    // below ignore unrelated events.
    auto docObj = TXMLDocument::Create();
    docObj->LoadFromXML(std::string_view("<r><c/></r>"));
    int before = 0, after = 0;
    docObj->BeforeNodeChange = [&](const IXMLNodePtr&, TNodeChange k) { before += k == ncAddAttribute; };
    docObj->AfterNodeChange = [&](const IXMLNodePtr&, TNodeChange k) { after += k == ncAddAttribute; };
    auto r = docObj->DocumentElement();
    // Loading does not count as a modification; the first attribute written does.
    EXPECT_FALSE(docObj->Modified());
    r->PutAttribute("a", "1");
    EXPECT_TRUE(docObj->Modified());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // The flag on the element blocks its attributes and its children alike, and a refused call
    // leaves the XML as it was.
    r->SetReadOnly(true);
    try {
        r->PutAttribute("b", "2");
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "ノードは読取専用です");
    }
    EXPECT_FALSE(r->AttrExists("b"));
    EXPECT_THROW(r->AddChild("x"), EXMLDocError);
    EXPECT_EQ(r->XML(), "<r a=\"1\"><c/></r>");
}

TEST(XMLNode, Namespaces) {
    // The prefix p means urn:p1 at the root and urn:p2 inside c, and e drops the default
    // namespace, so each lookup depends on where it starts.
    auto doc = Load("<root xmlns=\"urn:def\" xmlns:p=\"urn:p1\">"
                    "<p:a><p:b/></p:a>"
                    "<c xmlns:p=\"urn:p2\"><p:d p:attr=\"v\" plain=\"w\"/></c>"
                    "<e xmlns=\"\"><f/></e>"
                    "</root>");
    auto root = doc->DocumentElement();
    EXPECT_EQ(root->NamespaceURI(), "urn:def");
    auto a = root->ChildNodes()->FindNode("a", "urn:p1"); // the list looks in urn:def by default
    ASSERT_TRUE(a);
    // With no namespace given the search stays in urn:def, so even the exact qualified name misses
    // an element that belongs to urn:p1.
    EXPECT_FALSE(root->ChildNodes()->FindNode("p:a"));
    EXPECT_EQ(a->NamespaceURI(), "urn:p1");
    EXPECT_EQ(a->LocalName(), "a");
    EXPECT_EQ(a->Prefix(), "p");
    EXPECT_EQ(a->ChildNodes()->First()->NamespaceURI(), "urn:p1");
    auto c = root->ChildNodes()->FindNode("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->NamespaceURI(), "urn:def");
    auto d = c->ChildNodes()->First();
    EXPECT_EQ(d->NamespaceURI(), "urn:p2"); // the redeclared prefix
    // Either a prefixed name or a bare prefix is accepted, and the nearest declaration decides.
    EXPECT_EQ(d->FindNamespaceURI("p:x"), "urn:p2");
    EXPECT_EQ(a->FindNamespaceURI("p"), "urn:p1");
    EXPECT_EQ(d->FindNamespaceURI(""), ""); // the default declaration is never found this way
    auto attrs = d->GetAttrList();
    EXPECT_EQ(attrs->FindNode("attr")->NamespaceURI(), "urn:p2");
    EXPECT_EQ(attrs->FindNode("plain")->NamespaceURI(), ""); // unprefixed attributes have none
    EXPECT_TRUE(d->AttrExists("attr", "urn:p2"));
    EXPECT_FALSE(d->AttrExists("attr", "urn:p1"));
    EXPECT_EQ(Str(d->AttributeValueNS("attr", "urn:p2")), "v");
    auto e = root->ChildNodes()->FindNode("e", ""); // xmlns="" takes it out of urn:def
    ASSERT_TRUE(e);
    EXPECT_FALSE(root->ChildNodes()->FindNode("e"));
    EXPECT_EQ(e->NamespaceURI(), "");
    EXPECT_EQ(e->ChildNodes()->First()->NamespaceURI(), "");
    // Lookups in the list's default namespace.
    EXPECT_TRUE(root->ChildNodes()->FindNode("c", "URN:DEF")); // URIs compare ignoring case
    EXPECT_FALSE(root->ChildNodes()->FindNode("c", "urn:p1"));
    // The search goes by URI and finds the root's declaration even though c redeclares the same
    // prefix. The prefix it returns may therefore mean another namespace at the starting node: at
    // d, p stands for urn:p2.
    auto decl = d->FindNamespaceDecl("urn:p1");
    ASSERT_TRUE(decl);
    EXPECT_EQ(decl->NodeName(), "xmlns:p");
    EXPECT_EQ(decl->NamespaceURI(), "http://www.w3.org/2000/xmlns/");
}

TEST(XMLNode, AddChildDeclaresNamespaces) {
    auto doc = Load("<root xmlns=\"urn:def\" xmlns:p=\"urn:p1\"/>");
    auto root = doc->DocumentElement();
    auto inDefault = root->AddChild("x", "urn:def");
    EXPECT_EQ(inDefault->XML(), "<x/>");
    // The third argument asks for a prefix. One already declared for the URI is reused; otherwise,
    // as for z below, a new one is generated and declared on the child.
    auto prefixed = root->AddChild("y", "urn:p1", true);
    EXPECT_EQ(prefixed->NodeName(), "p:y");
    EXPECT_EQ(prefixed->XML(), "<p:y/>");
    auto fresh = root->AddChild("z", "urn:new", true);
    EXPECT_EQ(fresh->NodeName(), "NS1:z");
    EXPECT_EQ(fresh->XML(), "<NS1:z xmlns:NS1=\"urn:new\"/>");
    EXPECT_EQ(fresh->NamespaceURI(), "urn:new");
    root->DeclareNamespace("NS2", "urn:other");
    EXPECT_EQ(doc->GeneratePrefix(root), "NS3"); // NS2 is declared in scope
    // An attribute takes no part in the default namespace, so it needs a prefix, and the p
    // declared at the root is used.
    fresh->PutAttributeNS("k", "urn:p1", 3.5);
    EXPECT_EQ(Str(fresh->AttributeValueNS("k", "urn:p1")), "3.5");
    EXPECT_EQ(fresh->GetAttrList()->FindNode("p:k")->NodeName(), "p:k");
    // A child of the default-namespace root keeps the namespace after a round trip.
    std::string bytes;
    doc->SaveToXML(bytes);
    auto again = LoadXMLData(bytes);
    auto x = again->DocumentElement()->ChildNodes()->FindNode("x");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->NamespaceURI(), "urn:def");
    EXPECT_EQ(again->DocumentElement()->ChildNodes()->FindNode("z", "urn:new")->NodeName(), "NS1:z");
}

TEST(XMLNode, CloneNormalizeAndTransform) {
    auto doc = Load("<r><a k=\"1\"><b/></a></r>");
    auto a = doc->DocumentElement()->ChildNodes()->First();
    auto deep = a->CloneNode(true);
    auto shallow = a->CloneNode(false);
    // A clone belongs to no parent until it is added to a list. The shallow one keeps its
    // attributes and loses its children.
    EXPECT_FALSE(deep->ParentNode());
    EXPECT_EQ(deep->XML(), "<a k=\"1\"><b/></a>");
    EXPECT_EQ(shallow->XML(), "<a k=\"1\"/>");
    doc->DocumentElement()->ChildNodes()->Add(deep);
    EXPECT_EQ(doc->DocumentElement()->XML(), "<r><a k=\"1\"><b/></a><a k=\"1\"><b/></a></r>");

    auto t = doc->DocumentElement()->AddChild("t");
    t->ChildNodes()->Add(doc->CreateNode("x", ntText));
    t->ChildNodes()->Add(doc->CreateNode("y", ntText));
    EXPECT_EQ(t->ChildNodes()->Count(), 2);
    // Adjacent texts are merged into one, and the child list follows: two children become one that
    // reads "xy".
    t->Normalize();
    EXPECT_EQ(t->ChildNodes()->Count(), 1);
    EXPECT_EQ(t->Text(), "xy");
    // Runs both overloads, without and with an output document; each must report that transforming
    // is not supported.
    for (int withOutput = 0; withOutput < 2; ++withOutput) {
        try {
            if (withOutput)
                a->TransformNode(a, CreateEmptyXMLDocument());
            else
                a->TransformNode(a);
            ADD_FAILURE();
        } catch (const ENotSupportedError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "選択された DOM ベンダーはこのプロパティまたはメソッドをサポートしていません");
        }
    }
}

TEST(XMLNode, NodeOutlivesItsDocument) {
    IXMLNodePtr child;
    IXMLNodePtr root;
    {
        auto doc = Load("<r><c>v</c></r>");
        root = doc->DocumentElement();
        child = root->ChildNodes()->First();
    }
    // The document element keeps the document; the child stays readable too.
    EXPECT_TRUE(root->OwnerDocument());
    EXPECT_EQ(child->Text(), "v");
    // The root held the last reference to the document. The child keeps its text after that but no
    // longer has an owner document.
    root.reset();
    EXPECT_EQ(child->Text(), "v");
    EXPECT_FALSE(child->OwnerDocument());
}

// Wrappers that are not (or no longer) in their parent's list: a list
// rebuilt by Resync, or a collection hosted on the element. Their siblings
// are those of their DOM node, never the first child of the parent.
TEST(XMLNode, SiblingsOfWrappersOutsideTheList) {
    auto doc = Load("<r><a/><b/><c/></r>");
    auto r = doc->DocumentElement();
    auto a = r->ChildNodes()->Get(0);
    auto c = r->ChildNodes()->Get(2);
    // Resync gives the list new wrappers. The old ones still refer to nodes in the tree but are no
    // longer found by IndexOf.
    r->Resync();
    ASSERT_EQ(r->ChildNodes()->IndexOf(a), -1);
    ASSERT_TRUE(a->NextSibling());
    EXPECT_EQ(a->NextSibling()->NodeName(), "b");
    EXPECT_FALSE(a->PreviousSibling());
    EXPECT_FALSE(c->NextSibling()); // the last one: a walk with NextSibling ends
    auto beforeC = c->PreviousSibling();
    ASSERT_TRUE(beforeC);
    EXPECT_EQ(beforeC->NodeName(), "b");
    int steps = 0;
    // The bound of 10 stops the loop should the siblings ever form a cycle. A correct walk visits
    // a, b and c, which makes 3 steps.
    for (auto n = a; n && steps < 10; n = n->NextSibling())
        ++steps;
    EXPECT_EQ(steps, 3);
}
