// The viewer's hosted mode without a hosting design program, as
// `vistrel --hosted` opens the sample design project: the project's
// surfaced drawing becomes the scene's existing-ground object, hidden at
// first, kept by name in the settings' existing-ground block, and, once the
// user shows it, built from the surface's triangles into a display list of
// the window's panel (under a virtual X server).
#include "viewer/autocad/SceneGenkyo.h"
#include "viewer/main/HostedScene.h"
#include "viewer/main/tests/ViewerTestApp.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/scene/DrawingDataModel.h"
#include "viewer/scene/SampleProject.h"
#include "viewer/scene/TeskAPE.h"

#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

using viewertest::EnsureApp;

// The records of an existing-ground block: name and checked flag.
std::vector<std::pair<std::string, bool>> GenInfoRecords(TMemoryStream& M) {
    std::vector<std::pair<std::string, bool>> out;
    const auto& b = M.Bytes();
    std::int32_t count = 0;
    std::memcpy(&count, b.data(), 4);
    std::size_t at = 4;
    for (std::int32_t i = 0; i < count && at + 4 <= b.size(); ++i) {
        std::uint32_t len = 0;
        std::memcpy(&len, b.data() + at, 4);
        at += 4;
        const std::string name =
            FromAnsi(std::string_view(reinterpret_cast<const char*>(b.data() + at), len));
        at += len + 4; // the name, the colour mode
        out.emplace_back(name, b.at(at) != 0);
        at += 1 + 1024;
    }
    return out;
}

// A block of one record as a settings file carries it: the object shown.
void WriteShownRecord(TMemoryStream& m, const std::string& Name) {
    const AnsiString name = ToAnsi(Name);
    const std::int32_t count = 1, mode = 1;
    const std::uint32_t len = static_cast<std::uint32_t>(name.size());
    m.WriteBuffer(&count, 4);
    m.WriteBuffer(&len, 4);
    m.WriteBuffer(name.data(), len);
    m.WriteBuffer(&mode, 4);
    const std::uint8_t checked = 1;
    m.WriteBuffer(&checked, 1);
    const std::vector<std::uint8_t> reserved(1024, 0);
    m.WriteBuffer(reserved.data(), 1024);
    m.SetPosition(0);
}

std::size_t Faces(const TKel3DModel& m) {
    std::size_t n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += m.FaceList(c).size() + m.FaceListCull(c).size();
    return n;
}

TEST(HostedScene, TheProjectsGroundIsTheScenesExistingGround) {
    EnsureApp();
    if (!QOpenGLContext().create())
        GTEST_SKIP() << "no OpenGL context for the window's panel";
    const fs::path dir = fs::temp_directory_path() / ("vistrel-hosted-" + std::to_string(::getpid()));
    const std::string ape = WriteSampleProject(dir.string());
    {
        THostedScene hosted;
        TTeskRD00Form form;
        form.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(hosted.Open(form, ape, [](TTeskRD00Form*) {}));
        ISceneGenkyo* g = form.APEDATA()->Genkyo();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->Count(), 1);
        EXPECT_TRUE(g->CheckedNames().empty());
        const std::string name = fs::path(kSampleGroundName).stem().string();
        TMemoryStream saved;
        g->SaveGenInfo(saved);
        EXPECT_EQ(GenInfoRecords(saved), (std::vector<std::pair<std::string, bool>>{{name, false}}));

        // Shown: the surface's triangles, as many as its mesh file holds.
        TMemoryStream shown;
        WriteShownRecord(shown, name);
        g->ReadGenInfo(shown)();
        EXPECT_EQ(g->CheckedNames(), std::vector<std::string>{name});
        g->RecreateObj(true, TDrawType::dtFace);
        TDwaDelaunayList meshes;
        ASSERT_TRUE(LoadLuxMeshes((dir / kSampleGroundName).string(), meshes));
        std::size_t triangles = 0;
        for (int i = 0; i < meshes.Count(); ++i)
            triangles += meshes.GetItems(i).GetTinListA().size();
        ASSERT_GT(triangles, 0u);
        auto& list = static_cast<TSceneGenkyo*>(g)->List();
        EXPECT_EQ(Faces(list.GetItems(0).ModelFace()), triangles);
        EXPECT_NE(g->GLLists().at(0), 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace kel
