/*
 * Checks the scene model and its attribute record by driving them through their public methods and
 * comparing stored indexes, lists and packed numbers. The model tests add vertices first and then
 * faces, polylines or colours that refer to them by index, so the order of the adds within a test
 * fixes the expected numbers. The attribute tests pack a record into a group number and unpack it
 * again, for several layouts chosen by Mode. Each test builds its own objects and shares no state
 * with the others.
 */
#include "viewer/scene3d/Kel3DModel.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(Kel3DModel, StartsWithTheDocumentedDefaults) {
    TKel3DModel m;
    EXPECT_EQ(m.VertexCount(), 0);
    EXPECT_EQ(m.Capacity(), 0);
    EXPECT_EQ(m.BreakCount(), 1);
    EXPECT_TRUE(m.ReverseXY());
    EXPECT_FALSE(m.AutoSharePoint());
    EXPECT_EQ(m.ModelType(), TModelType::mtDrawFace);
    EXPECT_EQ(m.DrawType(), TDrawType::dtFace);
    // Index 256 is the last slot of the colour table, so the defaults are seen to reach its end;
    // 204 and 51 are 0.8 and 0.2 of 255.
    EXPECT_EQ(m.GetAMBIENT(256), RGBTriple(204, 204, 204));
    EXPECT_EQ(m.GetDIFFUSE(0), RGBTriple(51, 51, 51));
    EXPECT_DOUBLE_EQ(m.LWFactor(), 1.0);
}

TEST(Kel3DModel, VerticesAreStoredWithXAndYExchanged) {
    TKel3DModel m;
    EXPECT_EQ(m.AddPoint(1, 2, 3, 9), 0);
    EXPECT_DOUBLE_EQ(m.GetVertex(0)->dX, 2);
    EXPECT_DOUBLE_EQ(m.GetVertex(0)->dY, 1);
    EXPECT_DOUBLE_EQ(m.GetVertex(0)->dZ, 3);
    EXPECT_EQ(m.GetAttr(0), 9);
    // The switch acts while a vertex is being added, so the same arguments now give dX 1 instead
    // of 2.
    m.SetReverseXY(false);
    m.AddPoint(1, 2, 3, 0);
    EXPECT_DOUBLE_EQ(m.GetVertex(1)->dX, 1);
}

TEST(Kel3DModel, CapacityGrowsInStepsAndRefusesBadValues) {
    TKel3DModel m;
    m.AddPoint(0, 0, 0, 0);
    EXPECT_EQ(m.Capacity(), 4096);
    // Together with the vertex above this makes exactly 16384, which fills four steps of 4096
    // without starting a fifth.
    for (int i = 1; i < 16384; ++i)
        m.AddPoint(i, 0, 0, 0);
    EXPECT_EQ(m.Capacity(), 16384);
    // Vertex 16385 forces the next growth. A quarter of 16384 is also 4096, so this size cannot
    // tell the two growth rules apart.
    m.AddPoint(-1, 0, 0, 0);
    EXPECT_EQ(m.Capacity(), 20480);
    m.AddPoint(-2, 0, 0, 0);
    // Runs until the count is 20481, one more than fits; a quarter of 20480 is 5120, which does
    // differ from the fixed step.
    for (int i = m.VertexCount(); i < 20481; ++i)
        m.AddPoint(i, 1, 0, 0);
    EXPECT_EQ(m.Capacity(), 20480 + 5120) << "by a quarter beyond 16384";
    // The model holds 20481 vertices, and a capacity below the count is refused rather than
    // dropping vertices.
    EXPECT_THROW(m.SetCapacity(10), EListError);
    try {
        // 0x8000000 is 134217728, the number that the message must repeat.
        m.SetCapacity(0x8000000);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "リストの容量が超えました (134217728)");
    }
}

TEST(Kel3DModel, SharingLooksBackOneHundredVerticesOnly) {
    TKel3DModel m;
    m.SetAutoSharePoint(true);
    // Every vertex gets its own index as attribute, so the checks below can tell which one was
    // kept.
    for (int i = 0; i < 101; ++i)
        m.AddPoint(i, 0, 0, i);
    // Vertex 1 is the 100th newest: shared; vertex 0 is the 101st: added anew.
    EXPECT_EQ(m.AddPoint(1, 0, 0, 77), 1);
    EXPECT_EQ(m.VertexCount(), 101);
    EXPECT_EQ(m.GetAttr(1), 1) << "the shared vertex keeps its attribute";
    // With one break, index 1 lies just past the last break and answers the vertex count; it stays
    // 101 because sharing stored nothing.
    EXPECT_EQ(m.GetDataTop(1), 101);
    // Only indexes 1 to 100 are searched, so the equal point at index 0 is missed and a duplicate
    // is stored at 101.
    EXPECT_EQ(m.AddPoint(0, 0, 0, 0), 101);
    EXPECT_EQ(m.VertexCount(), 102);
    // Equality is the point rule: a difference of 1e-9 is the same point.
    EXPECT_EQ(m.AddPoint(50 + 1e-9, 0, 0, 0), 50);
}

TEST(Kel3DModel, DataBreaksMarkVertexBlocks) {
    TKel3DModel m;
    // A break on an empty model closes block 0 with no vertices; the two points added later belong
    // to block 1.
    m.DataBreak();
    EXPECT_EQ(m.BreakCount(), 2);
    EXPECT_EQ(m.GetDataCount(0), 0);
    m.AddPoint(0, 0, 0, 0);
    m.AddPoint(1, 0, 0, 0);
    // Two breaks exist, so index 2 is the end of the data, and block 1 spans 0 to 2.
    EXPECT_EQ(m.GetDataTop(2), 2);
    EXPECT_EQ(m.GetDataCount(1), 2);
    m.Clear();
    EXPECT_EQ(m.BreakCount(), 1);
}

TEST(Kel3DModel, FacesResolveIndexesAndHonourTheSwitches) {
    TKel3DModel m;
    m.SetReverseXY(false);
    for (int i = 0; i < 6; ++i)
        m.AddPoint(i, 0, 0, 0);
    // A point whose first member is a vertex index is used as it stands and its coordinates are
    // ignored: 5 and 2 resolve to existing vertices despite the 100s. M3DPoint leaves the index at
    // -1, so its coordinates become vertex 6.
    const std::vector<TM3DPoint> pts = {{5, 100, 100, 100}, M3DPoint(7, 7, 7), {2, 0, 0, 0}};
    m.AddFace(pts, 3, -1);
    EXPECT_EQ(m.VertexCount(), 7) << "only the -1 point adds a vertex";
    ASSERT_EQ(m.FaceList(3).size(), 1u);
    EXPECT_EQ(m.FaceList(3)[0]->VertexIdx, (std::vector<std::int32_t>{5, 6, 2}));
    // With the switch on, the indexes are stored backwards, which turns the winding of the face
    // round.
    m.SetReverseFace(true);
    m.AddFace(std::vector<TM3DPoint>{{0}, {1}, {2}, {3}}, 3, 4);
    EXPECT_EQ(m.FaceList(3)[1]->VertexIdx, (std::vector<std::int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(m.FaceList(3)[1]->TextureIdx, 4);
    m.SetReverseFace(false);
    // Stores the face twice with opposite winding, in the list read by FaceListCull. Both switches
    // must read false afterwards, or later AddFace calls would be affected.
    m.AddFaceBoth(std::vector<TM3DPoint>{{0}, {1}, {2}}, 1, -1);
    EXPECT_FALSE(m.CullFace());
    EXPECT_FALSE(m.ReverseFace());
    ASSERT_EQ(m.FaceListCull(1).size(), 2u);
    EXPECT_EQ(m.FaceListCull(1)[1]->VertexIdx, (std::vector<std::int32_t>{2, 1, 0}));
    try {
        // Two points do not make a face; the call throws and the list for colour 0 stays empty.
        m.AddFace(std::vector<TM3DPoint>{{0}, {1}}, 0, -1);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ERROR: Length(Points) <= 2");
    }
    EXPECT_TRUE(m.FaceList(0).empty());
}

// A colour index outside the per-colour lists is refused before anything
// is added (no vertex, face, polyline or text).
TEST(Kel3DModel, ColourIndexesOutsideTheListsAreRefused) {
    TKel3DModel m;
    const std::vector<TM3DPoint> pts = {M3DPoint(0, 0, 0), M3DPoint(1, 0, 0), M3DPoint(0, 1, 0)};
    // The values are one below the range, the first one above it, and one far outside.
    for (const std::int32_t bad : {-1, TKel3DModel::kColorCount, 100000}) {
        EXPECT_THROW(m.AddFace(pts, bad, -1), ERangeError) << bad;
        EXPECT_THROW(m.AddFaceBoth(pts, bad, -1), ERangeError) << bad;
        EXPECT_THROW(m.AddPolyline(bad, 0, 1), ERangeError) << bad;
        EXPECT_THROW(m.AddText(bad, 0, "a", M3DPoint(0, 0, 0)), ERangeError) << bad;
        EXPECT_THROW(m.AddBoderText(1, bad, 0, "a", M3DPoint(0, 0, 0)), ERangeError) << bad;
    }
    // The points carry no index, so a range check made after resolving them would have left
    // vertices behind here.
    EXPECT_EQ(m.VertexCount(), 0);
    m.AddFace(pts, TKel3DModel::kColorCount - 1, -1);
    EXPECT_EQ(m.FaceList(TKel3DModel::kColorCount - 1).size(), 1u);
}

TEST(Kel3DModel, FacesAreGroupedByEqualAttributeRecords) {
    TKel3DModel m;
    const std::vector<TM3DPoint> tri = {M3DPoint(0, 0, 0), M3DPoint(1, 0, 0), M3DPoint(0, 1, 0)};
    m.AddFace(tri, 0, -1); // Mode 0: no group
    // CurAttr gives access to the record that later faces are filed under; changing it leaves
    // faces already added in their group.
    m.CurAttr()->Mode = 1;
    m.CurAttr()->Area = 2;
    m.AddFace(tri, 0, -1);
    m.AddFace(tri, 1, -1);
    m.CurAttr()->Area = 3;
    m.AddFace(tri, 0, -1);
    // Three faces were added with Mode 1: two with Area 2, in colours 0 and 1, and one with Area
    // 3. Groups therefore cut across the colour lists.
    ASSERT_EQ(m.AttrGroupCount(), 2u);
    EXPECT_EQ(m.AttrGroupFaces(0).size(), 2u);
    EXPECT_EQ(int(m.AttrGroupKey(1).Area), 3);
    // The group refers to the same face object that the colour list holds, not to a copy.
    EXPECT_EQ(m.AttrGroupFaces(0)[1], m.FaceList(1)[0].get());
    // Clearing the faces also empties the groups and resets the current record, so its Mode has to
    // be set again before grouping resumes.
    m.ClearFace();
    EXPECT_EQ(m.AttrGroupCount(), 0u);
    EXPECT_EQ(int(m.CurAttr()->Mode), 0);
}

TEST(Kel3DModel, PolylinesGrowByHandle) {
    TKel3DModel m;
    const TPolyHandle h = m.AddPolyline(5, 11, 3);
    EXPECT_EQ(h.ColorIdx, 5);
    EXPECT_EQ(h.PolyIdx, 0);
    const TPolyHandle h2 = m.AddPolyline(5, 0, 1);
    EXPECT_EQ(TPolyHandle::FromInt64(h2.AsInt64()).PolyIdx, 1);
    // The polyline index sits in the upper 32 bits and the colour in the lower 32.
    EXPECT_EQ(h2.AsInt64(), (std::uint64_t{1} << 32) | 5u);
    for (int i = 0; i < 1025; ++i)
        m.AddPolyPoint(h, M3DPoint(i, 0, 0));
    const TM3DPolyline& pl = m.PolyList(5)[0];
    EXPECT_EQ(pl.Count, 1025);
    // The index array grows ahead of need, so Count, not the size of the array, tells how many
    // entries are valid.
    EXPECT_EQ(pl.VertexIdx.size(), 2048u);
    EXPECT_EQ(pl.LineWeight, 3);
    EXPECT_EQ(pl.Attr, 11);
}

TEST(Kel3DModel, TextMaskIsBottomUpWithPaddedRows) {
    gdi::TBitmap b(10, 3, 24);
    b.Fill(0xFFFFFF);
    b.SetPixel(0, 0, 0);        // top-left
    b.SetPixel(9, 2, 0);        // bottom-right
    b.SetPixel(3, 1, 0x010000); // not all three channels 0: white in the mask
    std::vector<std::uint8_t> mask;
    EXPECT_EQ(MakeTextMask(b, mask), 4) << "2 bytes raised to a multiple of 4";
    // Three rows of 4 bytes each.
    ASSERT_EQ(mask.size(), 12u);
    EXPECT_EQ(mask[0], 0x00);
    EXPECT_EQ(mask[1], 0x40) << "bottom row first, pixel 9 is bit 6 of byte 1";
    // Middle row: pixel 3 would be bit 4 (0x10) of this byte, but it is not pure black.
    EXPECT_EQ(mask[4], 0x00);
    EXPECT_EQ(mask[8], 0x80) << "top row last, bit 7 leftmost";
}

TEST(Kel3DModel, ColourTableFillsAndSaturatesAt256) {
    TKel3DModel m;
    // Red is the low byte of the colour number, so 0x0000FF gives (255, 0, 0).
    EXPECT_EQ(m.AddTColor(0x0000FF), 0);
    EXPECT_EQ(m.GetAMBIENT(0), RGBTriple(255, 0, 0));
    EXPECT_EQ(m.GetDIFFUSE(0), RGBTriple(255, 0, 0));
    EXPECT_EQ(m.AddTColor(0x00FF00), 1);
    EXPECT_EQ(m.AddTColor(0x0000FF), 0);
    // Fills slots 2 to 256, which makes 257 entries with the two above.
    for (std::uint32_t c = 2; c < 257; ++c)
        EXPECT_EQ(m.AddTColor(0x100000 + c), static_cast<std::int32_t>(c));
    // With no slot left, a new colour answers the last index and the entry there is kept.
    EXPECT_EQ(m.AddTColor(0xABCDEF), 256);
    EXPECT_EQ(m.GetBaseTColor(256), 0x100000u + 256u) << "a full table adds nothing";
    // A cleared slot is free again, and the next unknown colour takes it.
    m.ClearColorIndex(1);
    EXPECT_EQ(m.AddTColor(0x123456), 1);
}

// ---- attribute record

TEST(ModelAttr, GroupNumberPacksTheRoadLayout) {
    TModelAttr_Rec r;
    r.Mode = 1;
    r.ID = 3;
    r.Area = 2;
    r.Ofk = 5;
    r.RmpSE = 1;
    r.MountUp = 1;
    // Mode bits 0-3, ID 4-9, Area 10-14, Ofk 15-20, RmpID 21-26, RmpSE 27-28, MountUp 29-31.
    const std::uint32_t expect =
        (1u << 0) | (1u << 4) | (1u << 5) | (1u << 11) | (1u << 15) | (1u << 17) | (1u << 27) | (1u << 29);
    EXPECT_EQ(static_cast<std::uint32_t>(r.GetGroupNo()), expect);
    // A road mark is written as 63, all six bits set, in the Ofk field, while Area, RmpSE and
    // MountUp are left out. SetGroupNo recognises it from that value.
    r.RoadMark = 1;
    EXPECT_EQ(static_cast<std::uint32_t>(r.GetGroupNo()), 1u | 3u << 4 | 63u << 15);
    TModelAttr_Rec back;
    back.SetGroupNo(r.GetGroupNo());
    EXPECT_EQ(int(back.Mode), 1);
    EXPECT_TRUE(back.GetIsRoadMark());
}

TEST(ModelAttr, GroupNumberRoundTripsPerLayout) {
    TModelAttr_Rec r4;
    r4.Mode = 4;
    r4.ID = 63;
    r4.Area = 9;
    r4.Kind = 2;
    r4.Attr = 200;
    r4.Idx1 = 15;
    r4.Idx2 = 7;
    TModelAttr_Rec b;
    b.SetGroupNo(r4.GetGroupNo());
    EXPECT_EQ(b, r4);

    TModelAttr_Rec r5;
    r5.Mode = 5;
    r5.ID = 1;
    r5.Kind = 3;
    r5.Attr = 0x31;
    // 0x2D is binary 10 1101: the low four bits, 0xD, return in Idx1 and the upper two, 2, in
    // Idx2.
    r5.Idx1 = 0x2D; // 6 bits written, read back as 4 + 2
    b.SetGroupNo(r5.GetGroupNo());
    EXPECT_EQ(int(b.Idx1), 0xD);
    EXPECT_EQ(int(b.Idx2), 0x2);

    TModelAttr_Rec r6;
    r6.Mode = 6;
    r6.ID = -1;
    r6.Ofk = 4;
    // This layout stores a code for the attribute instead of its value, so a value outside the
    // list cannot come back and reads as 0.
    r6.Attr = 48;  // 7th code
    r6.Attr2 = 99; // not listed
    r6.Kind = 3;
    r6.ModelType = 0x1900000;
    b.SetGroupNo(r6.GetGroupNo());
    EXPECT_EQ(int(b.Attr), 48);
    EXPECT_EQ(int(b.Attr2), 0);
    EXPECT_EQ(int(b.ModelType), 3) << "the 3-bit code comes back";
    EXPECT_EQ(int(b.ID), 31) << "ID -1 masked to 5 bits";

    TModelAttr_Rec r8;
    r8.Mode = 8;
    r8.EarthType = 5;
    r8.NrKdnType = 12;
    // b still holds ID 31 from the previous decoding, so equality also needs SetGroupNo to reset
    // what this layout does not carry.
    b.SetGroupNo(r8.GetGroupNo());
    EXPECT_EQ(b, r8);
}

TEST(ModelAttr, PredicatesAndDivision) {
    TModelAttr_Rec r;
    EXPECT_FALSE(r.GetIsEnabled());
    r.Mode = 4;
    EXPECT_FALSE(r.GetIsEnabled()) << "Mode 4 needs an attribute code";
    r.Kind = 2;
    r.Attr = 0x32;
    EXPECT_TRUE(r.GetIsEnabled());
    EXPECT_TRUE(r.GetIsStructRomen());
    EXPECT_TRUE(r.GetIsOdnCalc());
    EXPECT_FALSE(r.GetIsLandXml());
    // MountUp goes to 2 and then to 3, and neither counts as mounted up; SetIsMountUp(true) writes
    // 1.
    r.DivideFH();
    EXPECT_EQ(int(r.MountUp), 2);
    r.DivideFH();
    EXPECT_EQ(int(r.MountUp), 3);
    EXPECT_FALSE(r.GetIsMountUp());
    r.SetIsMountUp(true);
    EXPECT_TRUE(r.GetIsMountUp());
    // Decimal fields in order: the 1 is MountUp, the 2 is Kind and 50 is Attr 0x32.
    EXPECT_EQ(r.DebugMemo(), "4,0,0,0,0,0,1,2,50,0,0,0");
}

} // namespace
} // namespace kel
