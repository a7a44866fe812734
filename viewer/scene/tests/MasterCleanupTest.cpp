// Master entries and texture images no route uses are removed and every
// reference renumbered to the same entry.
#include "viewer/scene/MasterCleanup.h"

#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"

#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

struct Scene {
    TTeskAPE doc;
    // Bound to the document's own lists, so doc has to be declared, and thus constructed, before
    // it.
    TRDMST& mst = *doc.RDMST();
    // Appends at the end, so routes stand in the list in the order in which the test creates them.
    TRDRoute* Route() { return doc.RouteList()->Insert(doc.RouteList()->Count()); }
    // Names of a list, to see which entries survived.
    static std::vector<std::string> Names(TMstListBase& l) { return l.Names(); }
};

// Kept entries close up in their old order and each route index moves with its entry: c1 goes from
// 1 to 0, c3 from 3 to 1.
TEST(MasterCleanup, UnusedColoursGoAndIndicesFollow) {
    Scene s;
    for (const char* n : {"c1", "c2", "c3", "c4"})
        s.mst.ColorList().Add(n, false);
    // The list already holds one entry before the four are added, so c1 to c4 sit at 1 to 4.
    ASSERT_EQ(s.mst.ColorList().Count(), 5);
    TRDRoute* a = s.Route();
    TRDRoute* b = s.Route();
    a->FColorIdx = 1;
    b->FColorIdx = 3;
    DelDisusedMstdata(*s.doc.RouteList(), s.mst);
    EXPECT_EQ(Scene::Names(s.mst.ColorList()), (std::vector<std::string>{"c1", "c3"}));
    EXPECT_EQ(a->FColorIdx, 0);
    EXPECT_EQ(b->FColorIdx, 1);
}

// The same references are set up in both modes, and only the mode decides whether the plan file's
// indices count as uses. In plan-3D its colour 2 keeps c2 and becomes 1, and its layer 1 keeps l1
// and becomes 0.
TEST(MasterCleanup, PlanDataKeepsItsColourAndLayerInPlan3D) {
    for (bool plan3D : {false, true}) {
        Scene s;
        for (const char* n : {"c1", "c2"})
            s.mst.ColorList().Add(n, false);
        s.mst.LayerList().Add("l1", false);
        s.mst.LayerList().Add("l2", false);
        if (plan3D)
            s.doc.SetACOperation(TACOperation::acoPlan3D);
        TRDRoute* a = s.Route();
        a->FColorIdx = 1;
        a->FLayerIdx = 2;
        s.doc.RDPlanFile().FColorIdx = 2;
        s.doc.RDPlanFile().FLayerIdx = 1;
        DelDisusedMstdata(*s.doc.RouteList(), s.mst);
        if (plan3D) {
            EXPECT_EQ(Scene::Names(s.mst.ColorList()), (std::vector<std::string>{"c1", "c2"}));
            EXPECT_EQ(Scene::Names(s.mst.LayerList()), (std::vector<std::string>{"l1", "l2"}));
            EXPECT_EQ(s.doc.RDPlanFile().FColorIdx, 1);
            EXPECT_EQ(s.doc.RDPlanFile().FLayerIdx, 0);
            EXPECT_EQ(a->FLayerIdx, 1);
        } else {
            EXPECT_EQ(Scene::Names(s.mst.ColorList()), (std::vector<std::string>{"c1"}));
            EXPECT_EQ(Scene::Names(s.mst.LayerList()), (std::vector<std::string>{"l2"}));
            // The index stays at 2 although a single colour is left, since the plan file is
            // neither counted nor renumbered here.
            EXPECT_EQ(s.doc.RDPlanFile().FColorIdx, 2) << "not a reference outside plan-3D";
        }
        EXPECT_EQ(a->FColorIdx, 0);
    }
}

// Width rows store a line style as list index plus one, with 0 for none and negatives for built-in
// lines, while Hojo_Idx is the plain list index. Entries 2, 4 and 5 survive as 0, 1 and 2, so
// style 3 becomes 1, style 6 becomes 3 and Hojo_Idx 4 becomes 1.
TEST(MasterCleanup, WhiteLinesFromWidthRowsAndValidNosesOnly) {
    Scene s;
    const auto names = Scene::Names(s.mst.WLineList()); // L1 .. L11
    ASSERT_GE(names.size(), 6u);
    TRDRoute* a = s.Route();
    TFukuBlock& blk = a->FukuData().GetItems(a->FukuData().Add());
    TFukuInfo& area = blk.GetItems(blk.Add());
    const std::int32_t styles[] = {0, 3, -2, 6}; // none, line index 2, built-in, line index 5
    for (std::int32_t st : styles)
        area.GetItem(area.Add("x"))->LStyle = st;
    a->RampData().SetCount(2);
    a->RampData().GetItem(0)->Hojo_Idx = 4; // valid nose: keeps line index 4
    a->RampData().GetItem(0)->Zebra_Idx = 0;
    a->RampData().GetItem(1)->Hojo_Idx = 0; // nose not valid: keeps nothing
    a->RampData().GetItem(1)->Zebra_Idx = 7;
    // Validity is set apart from the nose's data; nose 1 is left unmarked, so its indices must
    // come through unchanged.
    a->SetValidNose(0, true);
    DelDisusedMstdata(*s.doc.RouteList(), s.mst);
    EXPECT_EQ(Scene::Names(s.mst.WLineList()), (std::vector<std::string>{names[2], names[4], names[5]}));
    EXPECT_EQ(area.GetItem(0)->LStyle, 0);
    EXPECT_EQ(area.GetItem(1)->LStyle, 1);
    EXPECT_EQ(area.GetItem(2)->LStyle, -2);
    EXPECT_EQ(area.GetItem(3)->LStyle, 3);
    EXPECT_EQ(a->RampData().GetItem(0)->Hojo_Idx, 1);
    EXPECT_EQ(a->RampData().GetItem(1)->Hojo_Idx, 0) << "not renumbered";
    EXPECT_EQ(a->RampData().GetItem(1)->Zebra_Idx, 7) << "not renumbered";
    EXPECT_EQ(s.mst.RampList().Count(), 1);
}

// Two kinds of bad index are treated differently. A barrier style equal to the count is one past
// the end; it is set to 0 and so keeps the first entry, while the second goes. A guardrail style
// of 99 is left as it is and keeps no entry, so that list ends up empty.
TEST(MasterCleanup, BarrierBeyondTheListIsRepairedToTheFirst) {
    Scene s;
    const std::int32_t n = s.mst.BarrierList().Count();
    ASSERT_EQ(n, 2);
    TRDRoute* a = s.Route();
    TBarrierBlock& b = a->BarrierData().GetItems(a->BarrierData().Add());
    TBarrierInfo& rows = b.GetItems(b.Add());
    rows.GetItem(rows.Add())->BStyle = n;
    // Guardrail and sign references outside their lists keep nothing and stay.
    TGuardBlock& g = a->GuardData().GetItems(a->GuardData().Add());
    TGuardInfo& grows = g.GetItems(g.Add());
    grows.GetItem(grows.Add())->GStyle = 99;
    DelDisusedMstdata(*s.doc.RouteList(), s.mst);
    EXPECT_EQ(rows.GetItem(0)->BStyle, 0);
    EXPECT_EQ(s.mst.BarrierList().Count(), 1);
    EXPECT_EQ(s.mst.GuardList().Count(), 0);
    EXPECT_EQ(grows.GetItem(0)->GStyle, 99);
}

// File names match without regard to case: a.BMP keeps A.bmp and B.bmp keeps b.BMP, each in the
// spelling of the image list. No row names c.bmp, and D.bmp is named only in a slot that is not in
// use, so both go.
TEST(MasterCleanup, TexturesOfSignsAndObjectsStayWhateverTheirState) {
    Scene s;
    TRDIMGList& img = *s.doc.RDIMG();
    for (const char* n : {"A.bmp", "b.BMP", "c.bmp", "D.bmp"})
        img.Add(n, false);
    TRDRoute* a = s.Route();
    TSignBlock& sb = a->SignRows().GetItems(a->SignRows().Add());
    TSignInfo& signs = sb.GetItems(sb.Add());
    TSignInfoRec& sign = *signs.GetItem(signs.Add());
    sign.chk = false; // switched off: still keeps its images
    sign.nn = 1;
    sign.TexFileName[0][1] = ToAnsi("a.BMP");
    // With nn at 1 only first index 0 of TexFileName counts; this name sits at first index 1.
    sign.TexFileName[1][0] = ToAnsi("D.bmp"); // beyond nn: not in use
    TSecchiBlock& ob = a->SecchiRows().GetItems(a->SecchiRows().Add());
    TSecchiInfo& objs = ob.GetItems(ob.Add());
    TSecchiInfoRec& obj = *objs.GetItem(objs.Add());
    obj.bErase = true;
    obj.TexFileName = "B.bmp";
    DelDisusedRDIMGList(*s.doc.RouteList(), img);
    ASSERT_EQ(img.Count(), 2);
    EXPECT_EQ(img.GetName(0), "A.bmp");
    EXPECT_EQ(img.GetName(1), "b.BMP");
}

} // namespace
} // namespace kel
