/*
 * Exercises collections that give typed access to repeated child elements. Two shapes are covered:
 * a list that is itself the parent element of its items, and a hosted list that presents chosen
 * children of another element. The binding classes do their registration in AfterConstruction, and
 * GetDocBinding returns the document element as the bound class, so the tests can cast to it.
 * Changes are made both through the collection and through the host, and item counts, item order
 * and serialised text must then agree.
 */
#include "core/base/XMLNodeCollection.h"

#include "core/base/XMLDocument.h"

#include <gtest/gtest.h>

using namespace kel;

namespace {

// A small binding: <Pnts> holds <P> items; <Surface> holds one <Pnts> and
// repeated <Face> children presented as a collection.
class IPoint : public virtual IXMLNode {};
class TPoint : public TXMLNode, public IPoint {
public:
    using TXMLNode::TXMLNode;
};
class TOther : public TXMLNode {
public:
    using TXMLNode::TXMLNode;
};

class TPointList : public TXMLNodeCollection {
public:
    using TXMLNodeCollection::TXMLNodeCollection;
    void AfterConstruction() override {
        RegisterChildNode("P", NodeClassOf<TPoint>());
        SetItemTag("P");
        // TPoint meets this interface through its IPoint base, while TOther has no such base.
        SetItemInterface(&OffersInterface<IPoint>);
        TXMLNodeCollection::AfterConstruction();
    }
};

// Sets no tag or item interface itself. Both come from the CreateCollection call, which is why one
// class can serve "Face", "A;B" and "F" in these tests.
class TFaceList : public TXMLNodeCollection {
public:
    using TXMLNodeCollection::TXMLNodeCollection;
};

class TSurface : public TXMLNode {
public:
    using TXMLNode::TXMLNode;
    void AfterConstruction() override {
        RegisterChildNode("Pnts", NodeClassOf<TPointList>());
        RegisterChildNode("Face", NodeClassOf<TPoint>());
        // The collection gets no element of its own: it is hosted on the Surface element and picks
        // out the children tagged Face.
        faces = CreateCollection(NodeClassOf<TFaceList>(), &OffersInterface<IPoint>, "Face");
        TXMLNode::AfterConstruction();
    }
    std::shared_ptr<TXMLNodeCollection> faces;
};

} // namespace

TEST(XMLNodeCollection, TypedChildrenAndRegistration) {
    auto doc = LoadXMLData("<Surface><Pnts><P>1</P><P>2</P></Pnts><Face/></Surface>");
    auto root = doc->GetDocBinding("Surface", NodeClassOf<TSurface>());
    ASSERT_TRUE(dynamic_cast<TSurface*>(root.get()));
    auto pnts = root->ChildNodes()->Nodes("Pnts");
    auto list = std::dynamic_pointer_cast<TPointList>(pnts);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_TRUE(dynamic_cast<TPoint*>(list->Items(1).get()));
    EXPECT_EQ(list->Items(1)->Text(), "2");
    // The cast converts the list to the interface that Collection returns, so that both sides
    // compare as the same pointer type.
    EXPECT_EQ(list->Items(0)->Collection().get(), static_cast<IXMLNodeCollection*>(list.get()));

    // Re-registering replaces; registering no class removes the entry.
    auto& access = dynamic_cast<IXMLNodeAccess&>(*pnts);
    access.RegisterChildNode("P", NodeClassOf<TOther>());
    // Items(0) was read above while TPoint was registered, so this shows that a new registration
    // also reaches children that already had a wrapper. Fetch children again after registering.
    EXPECT_TRUE(dynamic_cast<TOther*>(pnts->ChildNodes()->Get(0).get()));
    EXPECT_EQ(access.ChildNodeClasses().size(), 1u);
    access.RegisterChildNode("P", TXMLNodeClass{});
    EXPECT_TRUE(access.ChildNodeClasses().empty());
    // Tags and classes are paired by position, so two tags with one class are refused.
    EXPECT_THROW(access.RegisterChildNodes({"a", "b"}, {NodeClassOf<TPoint>()}), EXMLDocError);
}

TEST(XMLNodeCollection, HostedCollectionFollowsTheChildList) {
    auto doc = LoadXMLData("<Surface><Face/><Face/></Surface>");
    auto root = doc->GetDocBinding("Surface", NodeClassOf<TSurface>());
    auto* surface = dynamic_cast<TSurface*>(root.get());
    ASSERT_TRUE(surface);
    auto faces = surface->faces;
    EXPECT_EQ(faces->ItemCount(), 2);
    EXPECT_EQ(faces->List().get(), root->ChildNodes().get()); // all children are items
    root->AddChild("Pnts");
    EXPECT_NE(faces->List().get(), root->ChildNodes().get()); // now a separate list
    EXPECT_EQ(faces->ItemCount(), 2);
    // An index of -1 appends, so the third item is found at Items(2).
    auto added = faces->AddItem(-1);
    EXPECT_EQ(faces->ItemCount(), 3);
    EXPECT_EQ(faces->Items(2).get(), added.get());
    // Inserted at child index 1 (before Pnts' successor): item order follows child order.
    auto mid = faces->AddItem(1);
    EXPECT_EQ(faces->Items(1).get(), mid.get());
    // Remove returns the index the item had, here 1, and the count drops from 4 to 3.
    EXPECT_EQ(faces->Remove(mid), 1);
    EXPECT_EQ(faces->ItemCount(), 3);
    faces->Delete(0);
    // Clear takes out the items only. Pnts does not carry the item tag, so it stays in the host.
    faces->Clear();
    EXPECT_EQ(faces->ItemCount(), 0);
    EXPECT_EQ(root->XML(), "<Surface><Pnts/></Surface>");
    auto hosted = dynamic_cast<IXMLNodeAccess&>(*root).FindHostedNode(NodeClassOf<TFaceList>());
    EXPECT_EQ(hosted, faces.get());
}

TEST(XMLNodeCollection, SeveralItemTagsAndMissingTag) {
    auto doc = LoadXMLData("<L><A/><B/><C/></L>");
    auto root = doc->DocumentElement();
    auto& access = dynamic_cast<IXMLNodeAccess&>(*root);
    access.RegisterChildNodes({"A", "B", "C"},
                              {NodeClassOf<TPoint>(), NodeClassOf<TPoint>(), NodeClassOf<TPoint>()});
    // A semicolon separates several item tags. A and B match and C does not, which gives 2 items
    // out of 3 children.
    auto coll = access.CreateCollection(NodeClassOf<TFaceList>(), &OffersInterface<IPoint>, "A;B");
    EXPECT_EQ(coll->ItemCount(), 2);
    auto bare = access.CreateCollection(NodeClassOf<TFaceList>(), nullptr, "");
    try {
        // Creating a collection without a tag works. AddItem is what fails, because it has no name
        // to give the new element.
        bare->AddItem(-1);
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "ItemTag プロパティは初期化されていません");
    }
}

TEST(XMLNodeCollection, ItemsUnderDefaultAndNoDeclaration) {
    auto doc = LoadXMLData("<LandXML xmlns=\"urn:landxml\"><Faces/></LandXML>");
    auto faces = doc->DocumentElement()->ChildNodes()->Nodes("Faces");
    auto& access = dynamic_cast<IXMLNodeAccess&>(*faces);
    auto coll = access.CreateCollection(NodeClassOf<TFaceList>(), nullptr, "F");
    coll->AddItem(-1);
    EXPECT_EQ(faces->XML(), "<Faces><F/></Faces>"); // unprefixed, no declaration
    EXPECT_EQ(coll->Items(0)->NamespaceURI(), "urn:landxml");

    auto plain = LoadXMLData("<Root/>");
    // Here the parent is in no namespace, so the child has to carry the declaration itself.
    auto child = plain->DocumentElement()->AddChild("Item", "urn:items");
    EXPECT_EQ(child->XML(), "<Item xmlns=\"urn:items\"/>");
}

TEST(XMLNodeCollection, GetDocBindingOnEmptyDocumentAddsRoot) {
    auto doc = CreateEmptyXMLDocument("1.0");
    doc->SetEncoding("UTF-8");
    auto root = doc->GetDocBinding("Surface", NodeClassOf<TSurface>(), "urn:land");
    ASSERT_TRUE(dynamic_cast<TSurface*>(root.get()));
    EXPECT_EQ(root->NamespaceURI(), "urn:land");
    auto* surface = dynamic_cast<TSurface*>(root.get());
    // The new Face takes the namespace of the root, so the saved text declares it once, on
    // Surface.
    surface->faces->AddItem(-1);
    std::string out;
    doc->SaveToXML(out);
    EXPECT_EQ(
        out,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Surface xmlns=\"urn:land\"><Face/></Surface>\r\n");
}

// A read-only collection refuses changes of its host's children before the
// tree is touched, so the tree and the host's child list stay in step.
TEST(XMLNodeCollection, ReadOnlyCollectionLeavesTheTreeAsItWas) {
    auto doc = LoadXMLData("<Surface><Face/><Face/></Surface>");
    auto root = doc->GetDocBinding("Surface", NodeClassOf<TSurface>());
    auto faces = dynamic_cast<TSurface&>(*root).faces;
    ASSERT_EQ(faces->ItemCount(), 2);
    faces->SetReadOnly(true);
    try {
        // Pnts would not be an item, yet adding it to the host is refused as well while the hosted
        // collection is read-only.
        root->AddChild("Pnts");
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "ノードは読取専用です");
    }
    EXPECT_THROW(faces->AddItem(-1), EXMLDocError);
    EXPECT_THROW(root->ChildNodes()->Delete(0), EXMLDocError);
    EXPECT_EQ(root->XML(), "<Surface><Face/><Face/></Surface>");
    EXPECT_EQ(root->ChildNodes()->Count(), 2);
    EXPECT_EQ(faces->ItemCount(), 2);
    faces->SetReadOnly(false);
    // With the flag cleared the same call succeeds. Exactly three Face elements afterwards show
    // that the refused calls left nothing behind.
    faces->AddItem(-1);
    EXPECT_EQ(root->XML(), "<Surface><Face/><Face/><Face/></Surface>");
    // The collection's siblings are those of the element it is hosted on.
    EXPECT_FALSE(faces->NextSibling());
    EXPECT_FALSE(faces->PreviousSibling());
}
