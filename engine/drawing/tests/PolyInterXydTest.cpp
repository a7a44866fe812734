// Section intersection results: point lists, profiles, sections, the
// container's interfaces and the division of a row at surface gaps.
#include "engine/drawing/PolyInterXyd.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel::test {
namespace {

TEST(InterXYDListTest, NearlyEqualPointsAreAddedOnceAndSortedByKey) {
    TInterXYDList list;
    EXPECT_EQ(list.AddXyd(10.000000001, 1, 2, 5), 0);
    EXPECT_EQ(list.AddXyd(10.0, 9, 9, 5), 0);
    EXPECT_EQ(list.AddXyd(10.0, 1, 2, 5 + 1e-7), 1);
    EXPECT_EQ(list.AddXyd(-3, 0, 0, 0), 2);
    list.Sort();
    EXPECT_EQ(list.GetKey(0), -3.0);
    EXPECT_EQ(list.GetItems(1)->Pnt.dX, 1.0);
    EXPECT_THROW(list.GetItems(3), EListError);
    EXPECT_THROW(list.GetItems(-1), EListError);
}

TEST(InterXydContainerTest, SectionsProfilesAndSoilLayersThroughTheInterfaces) {
    IPolyInterXyd* xyd = nullptr;
    ASSERT_TRUE(brelCreateInterXydObject(&xyd));
    ASSERT_NE(xyd, nullptr);
    auto* self = static_cast<TPolyInterXyd*>(xyd->GetSelf());
    xyd->AddSectSta(0, true);
    xyd->AddSectSta(20, false);
    xyd->AddSectSta2(40, 1.5, true);
    EXPECT_EQ(xyd->GetCount(), 3);
    EXPECT_TRUE(std::isnan(xyd->GetDirectionAngle(0)));
    EXPECT_EQ(xyd->GetDirectionAngle(2), 1.5);
    EXPECT_FALSE(xyd->GetEnabled(1));
    EXPECT_EQ(xyd->GetSta(1), 20.0);
    EXPECT_THROW(xyd->GetSta(3), EListError);
    EXPECT_THROW(xyd->GetInterCount(0), EListError); // no first piece yet
    self->AdjustEmptyData();
    EXPECT_EQ(xyd->GetInterCount(0), 0);

    // The calculation fills the ground profile of section 0.
    auto ground = std::make_unique<TInterXYDList>();
    ground->AddXyd(5, 1, 0, 10);
    ground->AddXyd(-5, -1, 0, 11);
    ground->Sort();
    self->ClearAnsData();
    ASSERT_TRUE(self->Item(0).MeshPoly().AddXydList(std::move(ground), true));
    self->AdjustEmptyData();
    EXPECT_EQ(xyd->GetInterCount(0), 2);
    EXPECT_EQ(xyd->Getdd(0, 0), -5.0);
    self->Setdd(0, 1, 6);
    EXPECT_EQ(xyd->GetXyd(0, 1)->Key, 6.0);

    std::vector<TSurfaceAttrInfo> layers(2);
    layers[0].Name = "clay";
    layers[1].Name = "rock";
    layers[1].AlignmentRefs = {"Main"};
    self->SetSoilAttrs(&layers);
    EXPECT_EQ(xyd->GetSoilCount(), 2);
    IPolyInterSection* s = xyd->GetSection(2);
    ASSERT_EQ(s->GetSoilCount(), 2);
    ILXMLSurfaceAttr* rock = s->GetSoilPoly(1)->GetAttr();
    EXPECT_EQ(rock, xyd->GetSoilAttr(1));
    EXPECT_STREQ(rock->GetName(), "rock");
    EXPECT_EQ(rock->GetAlignmentRefCount(), 1);
    EXPECT_STREQ(rock->GetAlignmentRef(0), "Main");
    EXPECT_EQ(s->GetSoilPoly(0)->GetCount(), 0);
    EXPECT_STREQ(s->GetMeshPoly()->GetAttr()->GetName(), ""); // the default attributes

    // Queries answer the interfaces the objects implement.
    void* out = nullptr;
    EXPECT_EQ(s->QueryInterface(IID_IPolyInterSection, &out), 0);
    EXPECT_EQ(out, s);
    EXPECT_EQ(s->QueryInterface(IID_IPolyInterXyd, &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(xyd->QueryInterface(IID_IPolyInterXyd, &out), 0);
    EXPECT_EQ(xyd->Release(), 1); // the reference the query added
    xyd->SetCount(1);
    EXPECT_EQ(xyd->GetCount(), 1);
    // The last release frees every section, profile and point (ASan).
    EXPECT_EQ(xyd->Release(), 0);
    EXPECT_FALSE(brelCreateInterXydObject(nullptr));
}

TEST(InterXydDividerTest, RowsSplitWhereTheSectionLeavesTheSurface) {
    auto row = [] {
        auto l = std::make_unique<TInterXYDList>();
        for (int i = 0; i < 4; ++i)
            l->AddXyd(i, i, 0, 0);
        return l;
    };
    // Off the surface around x = 1.5 (the second midpoint).
    auto gapAt = [](double gap) {
        return [gap](double x, double, double& z) {
            z = 0;
            return std::fabs(x - gap) > 0.1;
        };
    };
    TPolyInterXYDListDivider d;
    auto a = row();
    ASSERT_EQ(d.Divide(a, gapAt(1.5)), 1);
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.GetItems(0)->GetCount(), 2);
    EXPECT_EQ(d.GetItems(1)->GetKey(0), 2.0);
    a->ForceClear();

    auto b = row();
    ASSERT_EQ(d.Divide(b, gapAt(2.5)), 1); // the last segment is not tested
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetItems(0)->GetCount(), 4);
    // A piece taken away survives the next division.
    std::unique_ptr<TInterXYDList> kept = d.Take(0);
    b->ForceClear();

    auto c = std::make_unique<TInterXYDList>();
    c->AddXyd(0, 0, 0, 0);
    ASSERT_EQ(d.Divide(c, gapAt(9)), 0);
    EXPECT_EQ(c, nullptr); // the divider holds the list itself now
    EXPECT_EQ(d.GetItems(0)->GetCount(), 1);
    std::unique_ptr<TInterXYDList> none;
    EXPECT_EQ(d.Divide(none, gapAt(9)), 2);
    EXPECT_EQ(kept->GetCount(), 4);

    TPolyInterPolyline soil;
    EXPECT_FALSE(soil.AddXydList(std::make_unique<TInterXYDList>(), false));
    EXPECT_TRUE(soil.AddXydList(std::move(kept), false));
    EXPECT_EQ(soil.GetCount(), 1);
}

} // namespace
} // namespace kel::test
