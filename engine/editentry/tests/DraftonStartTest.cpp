// libdrafton.so's start as a program linking it finds it: the library ran
// its load list when it was loaded, so every hook of the list is in place
// before the program calls anything, and no setting was read yet (the
// program's settings folder, set after the load, is the one the start
// reads); the one start call then gives the edit windows every tool,
// format and service without a window opening; the start called again
// does nothing (a hook a program replaced stays its own).
#include "engine/editentry/start/DraftonStart.h"

#include "core/base/AppPaths.h"
#include "engine/editwin/AreaSelectTool.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditGisServices.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "engine/landxml/LandXMLSave.h"
#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/SakuMstLink.h"
#include "engine/subeditors/CpTools.h"
#include "engine/subeditors/FigureMove.h"
#include "engine/subeditors/InsertCrossPoint.h"
#include "engine/subeditors/LambdaNetwork.h"
#include "engine/subeditors/MeasureTools.h"
#include "engine/subeditors/TextTools.h"
#include "engine/subeditors/ViewTools.h"
#include "engine/subeditors/ui/BoundaryEditor.h"
#include "engine/subeditors/ui/GridForm.h"
#include "engine/tools/LuTools.h"
#include "engine/tools/SettingsDialogs.h"
#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "platform/gdi/DIBSection.h"
#include "platform/win/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// The program's settings folder, set as a host sets it: after the library
// has loaded. First in the program, so that no case before it has started
// the edit windows' lists or read a setting.
class EngineStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = fs::temp_directory_path() / ("drafton_start_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        ::setenv("KEL_CONFIG_HOME", Dir.c_str(), 1);
        static int argc = 1;
        static char name[] = "start";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    static void TearDownTestSuite() { fs::remove_all(Dir); }
    static void Store(const std::string& section, const std::string& name, const std::string& text) {
        win::SettingsStore::Default().SetValue("HKEY_CURRENT_USER\\" + GetAppRegKeyPath() + "\\" + section,
                                               name, win::RegValue::String(text));
    }
    static inline fs::path Dir;
};

TEST_F(EngineStart, TheLoadListReadsNoSettingsAndTheOneCallReadsTheProgramsFolder) {
    // The store is made on its first use: had the load list read a setting,
    // it would be the default folder's.
    ASSERT_EQ(win::SettingsStore::Default().FileName().rfind(Dir.string(), 0), 0u)
        << win::SettingsStore::Default().FileName();
    Store("DXF", "ExtFont2", "0");
    Store("DXFIN", "AdjustFontSize", "1");
    SetOutputSwitch(2, 1);
    SetAdjustFontSize(false);
    StartDraftonEngine();
    EXPECT_EQ(GetOutputSwitch(2), 0) << "the export switch from the stored ExtFont2";
    EXPECT_TRUE(GetAdjustFontSize()) << "the stored font-size adjustment";
}

TEST_F(EngineStart, OneCallGivesTheWindowsTheirToolsFormatsAndServicesWithoutAWindow) {
    StartDraftonEngine();
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
    // One tool of each list that registers tools.
    const struct {
        const char* What;
        int32_t Flag;
    } tools[] = {
        {"the window's area selection", kAreaSelectTool},
        {"zoom all", kToolZoomAll},
        {"height input", kToolHInput},
        {"control points", kToolAddCp},
        {"the boundary sub-editor", kToolEditBoundary},
        {"cross-point insertion", kToolInsertCrossPoint},
        {"the lambda network's spots", kToolAddSpot},
        {"text editing", kToolEditText},
        {"figure move", kToolMoveFig},
        {"measure", kToolMeasure},
        {"grid fitting", kToolGrid},
    };
    for (const auto& t : tools)
        EXPECT_GE(ToolClassManager().IndexOf(t.Flag), 0) << t.What;
    // The readers of the window's open command, and the imports the load
    // list's forms convert.
    for (const char* file : {"a.dxf", "a.dwg", "a.sfc", "a.p21"}) {
        const TExchangeFormat* f = FormatOfFile(file);
        EXPECT_TRUE(f && f->Read) << file;
    }
    for (const char* file : {"a.xml", "a.shp", "a.sim"}) {
        const TExchangeFormat* f = FormatOfFile(file);
        EXPECT_TRUE(f && (f->Read || f->Converts())) << file;
    }
    for (const char* name : {"WMF", "EMF"})
        EXPECT_TRUE(FindFormat(name)) << name << ": the window's own output";
    EXPECT_TRUE(EditDialogServices().OpenPagesWindow);
    EXPECT_TRUE(EditDialogServices().ShowModelView);
    EXPECT_TRUE(EditExchangeServices().ProjectImportDialog);
    EXPECT_TRUE(EditExchangeServices().SxfColorDialog);
    EXPECT_TRUE(EditExchangeServices().EnteredHeightsSwitch);
    EXPECT_TRUE(EditGisServices().MakeDovDM);
    // Called again, nothing is registered or filled anew.
    const int32_t count = ToolClassManager().Count();
    const auto pages = std::move(EditDialogServices().OpenPagesWindow);
    EditDialogServices().OpenPagesWindow = nullptr;
    StartDraftonEngine();
    StartDraftonEngine(TDraftonStart::Loaded);
    EXPECT_EQ(ToolClassManager().Count(), count);
    EXPECT_FALSE(EditDialogServices().OpenPagesWindow);
    EditDialogServices().OpenPagesWindow = pages;
    EXPECT_TRUE(TKelAD00Form::LiveForms().empty());
}

TEST(DraftonStart, TheListRanWhenTheLibraryWasLoaded) {
    EXPECT_TRUE(gdi::HasDIBSectionFactory()) << "the hit tests' image device";
    EXPECT_TRUE(MakeSakuMstAccess()) << "the master choice form's master";
    const TExchangeFormat* landxml = FindFormat(landxml::kLandXMLFormat);
    ASSERT_TRUE(landxml) << "the edit window's LandXML output";
    EXPECT_TRUE(landxml->Write);
    EXPECT_TRUE(ShpPreviewWindow()) << "the shapefile form's preview";
    EXPECT_TRUE(LineStyleDialogService()) << "the height tools' line style dialog";
    EXPECT_TRUE(JLXMLVersionService()) << "the LandXML criteria version";
    EXPECT_TRUE(SectionPreviewServices().Open) << "the section drawings' preview";
}

TEST(DraftonStart, ASecondStartChangesNothing) {
    const TShpPreviewWindow own = ShpPreviewWindow();
    ShpPreviewWindow() = nullptr;
    StartDraftonEngine(TDraftonStart::Loaded);
    EXPECT_FALSE(ShpPreviewWindow());
    ShpPreviewWindow() = own;
}

} // namespace
} // namespace kel
