#include "core/base/XMLNodeView.h"

#include "core/base/XMLDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kel;

namespace {

// Names of the child elements a view walks, in order.
std::vector<std::string> ChildNames(const TXMLNodeView& v) {
    std::vector<std::string> out;
    for (TXMLNodeView c = v.FirstChild(); c; c = c.NextSibling())
        out.emplace_back(c.NodeName());
    return out;
}

} // namespace

// A view walks the elements the node lists hold, skipping texts, comments
// and instructions, and reads texts and attributes as the nodes do.
TEST(XMLNodeView, WalksElementsAndReadsTextsAsTheNodesDo) {
    auto doc = LoadXMLData("<?xml version=\"1.0\"?><r xmlns:a=\"urn:a\">text<!--c--><a:p id=\"7\">1 2 3</a:p>"
                           "<?pi x?><q/><s><![CDATA[x<y]]></s><m><b/><c/></m></r>");
    auto root = doc->DocumentElement();
    const TXMLNodeView r(*root);
    ASSERT_TRUE(r);
    EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"a:p", "q", "s", "m"}));
    const TXMLNodeView p = r.Child("p"); // by local name, as the node lists look up
    ASSERT_TRUE(p);
    EXPECT_EQ(p.NodeName(), "a:p");
    EXPECT_EQ(p.LocalName(), "p");
    EXPECT_EQ(r.Child("a:p").NodeName(), "a:p");
    EXPECT_FALSE(r.Child("zz"));
    EXPECT_EQ(p.Text(), root->ChildNodes()->Nodes("p")->Text());
    EXPECT_EQ(p.Text(), "1 2 3");
    EXPECT_EQ(r.Child("s").Text(), "x<y");
    EXPECT_TRUE(p.AttrExists("id"));
    EXPECT_EQ(p.Attribute("id"), "7");
    EXPECT_FALSE(p.AttrExists("no"));
    EXPECT_EQ(p.Attribute("no"), "");
    // An empty element reads as empty text and, unlike Text of its node, is
    // left as it is (a view never changes the tree).
    EXPECT_EQ(r.Child("q").Text(), "");
    EXPECT_EQ(root->ChildNodes()->Nodes("q")->XML(), "<q/>");
    try {
        (void)r.Child("m").Text();
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "要素 \"m\" に単一のテキスト ノードが含まれていません");
    }
    // Past the last element, and views of nothing, are empty.
    EXPECT_FALSE(r.Child("m").NextSibling());
    EXPECT_FALSE(TXMLNodeView().FirstChild());
    EXPECT_EQ(TXMLNodeView().Text(), "");
}

// Nodes removed from the tree are parked beside the document element; a
// view of the document's top level never shows them.
TEST(XMLNodeView, RemovedNodesStayHidden) {
    auto doc = LoadXMLData("<r><a/><b/></r>");
    auto root = doc->DocumentElement();
    root->ChildNodes()->Delete("a");
    const TXMLNodeView r(*root);
    EXPECT_EQ(ChildNames(r), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(r.NextSibling());
    // Views only wrap elements.
    auto text = doc->CreateNode("t", ntText);
    EXPECT_FALSE(TXMLNodeView(*text));
}

// TextView gives Text's characters without a copy, for every kind of node.
TEST(XMLNode, TextViewAgreesWithText) {
    auto doc = LoadXMLData(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r k=\"v\"><t>abc</t><e/><c><![CDATA[z]]></c></r>");
    auto r = doc->DocumentElement();
    std::vector<IXMLNodePtr> nodes = {r->ChildNodes()->Nodes("t"), r->ChildNodes()->Nodes("c"),
                                      r->GetAttrList()->Nodes("k"), doc->Node()->ChildNodes()->Get(0),
                                      r->ChildNodes()->Nodes("t")->ChildNodes()->Get(0)};
    for (const auto& n : nodes) {
        SCOPED_TRACE(n->NodeName());
        EXPECT_EQ(std::string(n->TextView()), n->Text());
    }
    EXPECT_EQ(doc->Node()->ChildNodes()->Get(0)->TextView(), "version=\"1.0\" encoding=\"UTF-8\"");
    // As Text, the view of an empty element gives it an empty text child.
    auto e = r->ChildNodes()->Nodes("e");
    EXPECT_EQ(e->TextView(), "");
    EXPECT_EQ(e->XML(), "<e></e>");
    EXPECT_THROW((void)r->TextView(), EXMLDocError);
}
