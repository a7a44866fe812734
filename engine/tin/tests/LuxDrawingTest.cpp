// The mesh object travels with drawing files: inside them as a BREL_LUXDATA
// block, or beside them as the mesh side file ".lux".
#include <gtest/gtest.h>

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/tests/LuxTestUtil.h"
#include "platform/sys/Codec.h"

#include <filesystem>

using namespace kel;
using namespace kel::luxtest;

namespace {

struct TVersion3 {
    int32_t old = brelGetDOVFileVer();
    TVersion3() { brelSetDOVFileVer(2); }
    ~TVersion3() { brelSetDOVFileVer(old); }
};

struct TDrawing {
    TPlotCtl* p = NewPlotCtl();
    ~TDrawing() { DeletePlotCtl(p); }
};

void FillMesh(TLuxFile& f) {
    Lattice(f.MeshList().GetItems(f.MeshList().Emplace()), 4, 10, [](double x, double y) { return x - y; });
    f.MeshList().GetAttr(0).Name = "地表";
    f.MeshList().GetAttr(0).Desc = "ExistingGround"; // an empty one reads back as this
    f.Lu3DViewData().ZoomFact = 250;
}

std::string Dir(const char* name) {
    const std::string d = std::string(KEL_TEST_OUTPUT_DIR) + "/lux-drawing/" + name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

TEST(LuxDrawing, MeshContentTravelsInsideTheDrawing) {
    TVersion3 v;
    const std::string dir = Dir("inside");
    const std::string dov = dir + "/a.dov", side = dir + "/a.lux";
    TLuxFile lux;
    FillMesh(lux);
    lux.SaveToFile(side); // an older side file, replaced by the drawing's content
    TDrawing d;
    ASSERT_TRUE(brelMemToFile2(dov.c_str(), d.p, &lux));
    EXPECT_FALSE(std::filesystem::exists(side));

    TLuxFile back;
    TDrawing e;
    ASSERT_TRUE(brelFileToMem2_NoUpdate(dov.c_str(), e.p, &back));
    EXPECT_TRUE(e.p->ReadState(0));
    EXPECT_EQ(Save(back), Save(lux));
    EXPECT_EQ(back.Lu3DViewData().ZoomFact, 250);

    // Without a mesh object the content is carried through a load and a save.
    TDrawing carried;
    ASSERT_TRUE(brelFileToMem2_NoUpdate(dov.c_str(), carried.p, nullptr));
    const std::string again = dir + "/b.dov";
    ASSERT_TRUE(brelMemToFile2(again.c_str(), carried.p, nullptr));
    TLuxFile third;
    TDrawing f;
    ASSERT_TRUE(brelFileToMem2_NoUpdate(again.c_str(), f.p, &third));
    EXPECT_EQ(Save(third), Save(lux));
}

TEST(LuxDrawing, ModelFilesKeepTheirSideFile) {
    TVersion3 v;
    const std::string dir = Dir("model");
    const std::string model = dir + "/m.ORV3D", side = dir + "/m.lux";
    TLuxFile lux;
    FillMesh(lux);
    lux.SaveToFile(side);
    TDrawing d;
    ASSERT_TRUE(brelMemToFile2(model.c_str(), d.p, &lux));
    EXPECT_TRUE(std::filesystem::exists(side));
}

// A drawing without mesh content takes the side file; without one the mesh
// object is cleared or emptied as asked.
TEST(LuxDrawing, SideFileWhenTheDrawingCarriesNoMesh) {
    TVersion3 v;
    const std::string dir = Dir("side");
    const std::string dov = dir + "/s.dov", side = dir + "/s.lux";
    TDrawing d;
    ASSERT_TRUE(brelMemToFile2(dov.c_str(), d.p, nullptr));
    const std::u16string wide = Utf8ToUtf16(dov);

    TLuxFile src;
    FillMesh(src);
    src.SaveToFile(side);
    TLuxFile got;
    TDrawing e;
    ASSERT_TRUE(dwaFileToMem2W_Mesh_NoUpdate(wide.c_str(), e.p, &got, true, true));
    EXPECT_EQ(Save(got), Save(src));

    std::filesystem::remove(side);
    struct Case {
        bool clear;
        uint8_t mode;
    } cases[] = {{true, bmOrvLu}, {false, bmPLAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clear ? "clear" : "empty");
        TLuxFile lux;
        FillMesh(lux);
        TDrawing f;
        ASSERT_TRUE(dwaFileToMem2W_Mesh_NoUpdate(wide.c_str(), f.p, &lux, true, c.clear));
        EXPECT_TRUE(lux.MeshList().IsEmpty());
        EXPECT_EQ(lux.Lu3DViewData().BrowserMode, c.mode);
    }
    // Without the side-file flag the mesh object keeps what it held.
    TLuxFile kept;
    FillMesh(kept);
    TDrawing g;
    ASSERT_TRUE(dwaFileToMem2W_Mesh_NoUpdate(wide.c_str(), g.p, &kept, false, true));
    EXPECT_FALSE(kept.MeshList().IsEmpty());
}

} // namespace
