/*
 * Feeds small hand-made surfaces to LandXMLTriangulate and checks whether they end up as meshes or
 * soil layers, which attributes they keep, and which faces are refused and logged. Square makes
 * the common input, four corners and two triangles, and the tests vary its name, position, file
 * version and extra faces. Results are read from the TLuxFile, messages from the log list of the
 * input data. TestDir is called first in every test.
 */
#include <gtest/gtest.h>

#include "engine/tin/LandXMLSurface.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// Square of 4 points at X offset x0, two faces stored in the TIN's order.
TLandXMLSurfaceData Square(const char* desc, double x0, double z = 1) {
    TLandXMLSurfaceData s;
    s.FLandXML_Name = desc;
    s.FLandXML_Desc = desc;
    s.FLandXML_Feature_MaterialUpper = "up";
    s.FLandXML_Feature_MaterialLower = "low";
    s.FLandXML_Feature_bulkingFactorL = 1.3;
    s.FTIN.FPointList = {{x0, 0, z}, {x0 + 10, 0, z}, {x0 + 10, 10, z}, {x0, 10, z}};
    TLXMLFace f1, f2;
    // The two faces share the diagonal between points 0 and 2 and run along it in opposite
    // directions, as neighbours in a proper mesh do: the first from 2 to 0, the second from 0 to
    // 2.
    const int a[3] = {0, 3, 2}, b[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        f1.GePointIdx[i] = a[i];
        // IDs are the index plus one, so a log line shows whether it printed IDs or indices.
        f1.GePointID[i] = a[i] + 1;
        f2.GePointIdx[i] = b[i];
        f2.GePointID[i] = b[i] + 1;
    }
    s.FTIN.FFaceList = {f1, f2};
    return s;
}

} // namespace

TEST(LandXMLSurface, CountLineOfTheFirstSurface) {
    TestDir();
    TLandXMLData x;
    x.Surfaces.push_back(Square("ExistingGround", 0));
    TLuxFile lux;
    ASSERT_TRUE(LandXMLTriangulate(x, lux, nullptr, nullptr));
    ASSERT_EQ(x.FLogList.size(), 2u);
    EXPECT_EQ(x.FLogList[0], "<LandXMLTriangulate>");
    // The line is compared whole, padding included. All four points and both faces are kept, so
    // the numbers on either side of each arrow agree.
    EXPECT_EQ(x.FLogList[1], "[ 0]:構成点登録     4 →     4    TIN登録     2 →     2");
    ASSERT_EQ(lux.MeshList().Count(), 1);
    const TDwaSurfAttr& a = lux.MeshList().GetAttr(0);
    EXPECT_TRUE(a.IsLandXML);
    // Square sets a factor of 1.3 and two materials, yet the ground mesh has 1.0 and no materials:
    // these values are not taken over for it.
    EXPECT_EQ(a.BulkingFactorL, 1.0);
    EXPECT_TRUE(a.MaterialUpper.empty());
}

TEST(LandXMLSurface, ExistingGroundMergesFromVersionOnePointFour) {
    TestDir();
    struct TCase {
        uint32_t Version;
        int Meshes;
    } cases[] = {{0x010400, 1}, {0x010300, 2}};
    for (const auto& c : cases) {
        TLandXMLData x;
        x.FMergeEG = true;
        x.FVersion = c.Version;
        x.Surfaces.push_back(Square("ExistingGround", 0));
        // The name differs in case only and must still count as the same ground. The square starts
        // at X 20 while the first ends at 10, so no points coincide and a merge gives 4 + 4
        // vertices and 2 + 2 faces.
        x.Surfaces.push_back(Square("existingground", 20));
        TLuxFile lux;
        ASSERT_TRUE(LandXMLTriangulate(x, lux, nullptr, nullptr));
        ASSERT_EQ(lux.MeshList().Count(), c.Meshes) << c.Version;
        if (c.Meshes == 1) {
            EXPECT_EQ(lux.MeshList().GetItems(0).VertexCount(), 8);
            EXPECT_EQ(lux.MeshList().GetItems(0).Tin().FaceCount(), 4);
        } else {
            EXPECT_FALSE(lux.MeshList().GetAttr(0).IsLandXML);
            EXPECT_TRUE(lux.MeshList().GetAttr(1).Desc.empty());
        }
    }
}

TEST(LandXMLSurface, SoilLayerSurfaceBecomesASoilLayerWithItsMaterials) {
    TestDir();
    TLandXMLData x;
    // Both surfaces carry the same materials and factor, so the checks below show that the soil
    // layer keeps them and the ground does not.
    x.Surfaces.push_back(Square("SoilLayer01", 0, -3));
    x.Surfaces.push_back(Square("ExistingGround", 0));
    TLuxFile lux;
    ASSERT_TRUE(LandXMLTriangulate(x, lux, nullptr, nullptr));
    ASSERT_EQ(lux.SoilList().Count(), 1);
    const TDwaSurfAttr& s = lux.SoilList().GetItems(0).GetAttr(0);
    EXPECT_EQ(s.MaterialUpper, "up");
    EXPECT_EQ(s.MaterialLower, "low");
    EXPECT_EQ(s.BulkingFactorL, 1.3);
    ASSERT_EQ(lux.MeshList().Count(), 1);
    EXPECT_TRUE(lux.MeshList().GetAttr(0).MaterialLower.empty());
    EXPECT_TRUE(lux.SoilList().HasLandXmlSoilLayer());
}

TEST(LandXMLSurface, RepeatedAndUnknownPointIndicesAreNeverFaces) {
    TestDir();
    // Such faces must be dropped whether or not the non-manifold check is on.
    for (bool check : {false, true}) {
        TLandXMLData x;
        x.FCheckNonManifold = check;
        TLandXMLSurfaceData s = Square("ExistingGround", 0);
        TLXMLFace same;
        // Uses point 1 twice. This face is dropped without a log line: the three lines expected
        // below leave room for one error, and that one names face 3.
        same.GePointIdx[0] = same.GePointIdx[1] = 1;
        same.GePointIdx[2] = 2;
        TLXMLFace bad;
        bad.GePointIdx[0] = 0;
        bad.GePointIdx[1] = 999999;
        bad.GePointIdx[2] = -4;
        // Only the middle ID is set, so the log shows 0, 77, 0. It prints the IDs, not the indices
        // 0, 999999 and -4.
        bad.GePointID[1] = 77;
        s.FTIN.FFaceList.push_back(same);
        s.FTIN.FFaceList.push_back(bad);
        x.Surfaces.push_back(s);
        TLuxFile lux;
        ASSERT_TRUE(LandXMLTriangulate(x, lux, nullptr, nullptr));
        EXPECT_EQ(lux.MeshList().GetItems(0).Tin().FaceCount(), 2);
        ASSERT_EQ(x.FLogList.size(), 3u) << check;
        EXPECT_EQ(x.FLogList[1], "[ 0][ 3]ERROR-FACE(0, 77, 0)");
    }
}

TEST(LandXMLSurface, RefusedNonManifoldFaceIsLogged) {
    TestDir();
    TLandXMLData x;
    x.FCheckNonManifold = true;
    TLandXMLSurfaceData s = Square("ExistingGround", 0);
    // A third face on the side 3-2, run in the direction a face already uses.
    TLXMLFace f;
    // The side from 2 to 1 repeats a direction as well, that of the second face.
    const int c[3] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        f.GePointIdx[i] = c[i];
        f.GePointID[i] = c[i] + 1;
    }
    s.FTIN.FFaceList.push_back(f);
    x.Surfaces.push_back(s);
    TLuxFile lux;
    ASSERT_TRUE(LandXMLTriangulate(x, lux, nullptr, nullptr));
    EXPECT_EQ(lux.MeshList().GetItems(0).Tin().FaceCount(), 2);
    ASSERT_GE(x.FLogList.size(), 3u);
    // Looked up from the end, so further lines before it would not matter. Face 2 is the added
    // one, and 4, 3, 2 are its indices 3, 2, 1 plus one.
    EXPECT_EQ(x.FLogList[x.FLogList.size() - 2], "[ 0][ 2]ERROR-FACE(4, 3, 2)");
}
