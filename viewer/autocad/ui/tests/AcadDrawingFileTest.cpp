// Saving a CAD output drawing where the user chooses, and opening it.
#include "viewer/autocad/ui/AcadDrawingFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kel {
namespace {

namespace fs = std::filesystem;

fs::path OutDir() {
    const fs::path d = fs::path(KEL_TEST_OUTPUT_DIR) / "autocad-ui";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(AcadDrawingFile, SavesWhereChosenAndOpensOnRequest) {
    const fs::path dir = OutDir();
    TAcadDxfDocument doc;
    doc.AddLine(doc.ModelSpace(), {0, 0, 0}, {10, 0, 0});
    std::vector<std::string> opened;
    bool openAnswer = true;
    std::string choice;
    TAcadDrawingFileProcs procs;
    procs.ChooseFile = [&](QWidget*) { return choice; };
    procs.OpenFile = [&](const std::string& f) {
        opened.push_back(f);
        return openAnswer;
    };
    // Cancelled: nothing written, nothing opened.
    EXPECT_EQ(SaveAcadDrawing(nullptr, doc, true, procs), "");
    EXPECT_TRUE(fs::is_empty(dir));
    // A name without extension gets ".dxf"; saving without opening.
    choice = (dir / "平面").string();
    EXPECT_EQ(SaveAcadDrawing(nullptr, doc, false, procs), choice + ".dxf");
    EXPECT_TRUE(fs::exists(choice + ".dxf"));
    EXPECT_TRUE(opened.empty());
    choice = (dir / "b.DXF").string();
    EXPECT_EQ(SaveAcadDrawing(nullptr, doc, true, procs), choice);
    ASSERT_EQ(opened, std::vector<std::string>{choice});
    // A file that cannot be opened is reported; it stays saved.
    openAnswer = false;
    choice = (dir / "c.dxf").string();
    EXPECT_THROW(SaveAcadDrawing(nullptr, doc, true, procs), EKelError);
    EXPECT_TRUE(fs::exists(choice));
    // A folder that does not exist: the save fails and nothing is opened.
    openAnswer = true;
    opened.clear();
    choice = (dir / "none" / "d.dxf").string();
    EXPECT_THROW(SaveAcadDrawing(nullptr, doc, true, procs), EKelError);
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace kel
