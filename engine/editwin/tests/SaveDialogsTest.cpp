// The save dialogs' rules without widgets: the pattern extension of a

#include "platform/win/FileSystem.h"
// filter entry, the kinds offered per switch, the options a window's style
// offers, the output options' defaults written only where the dialog showed
// them, the last folders, the name rules of the save driver and the output
// panel's layout per kind.
#include <gtest/gtest.h>

#include "core/base/AppPaths.h"
#include "engine/editwin/DwgSaveSettings.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/render/PlotSwitches.h"
#include "platform/win/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace kel;

namespace {

bool GAllowDwg = false;
bool AllowDwg() {
    return GAllowDwg;
}

class SaveDialogsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = std::filesystem::temp_directory_path() / ("editwin_savedlg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        ::setenv("KEL_CONFIG_HOME", Dir.c_str(), 1);
    }
    static void TearDownTestSuite() {
        SetDwgFilesAllowedQuery(nullptr);
        std::filesystem::remove_all(Dir);
    }
    void SetUp() override {
        win::SettingsStore& s = win::SettingsStore::Default();
        ASSERT_EQ(win::SettingsStore::DefaultFolder().rfind(Dir.string(), 0), 0u);
        s.DeleteKey("HKEY_CURRENT_USER\\" + GetAppRegKeyPath());
        GAllowDwg = false;
        SetDwgFilesAllowedQuery(&AllowDwg);
    }
    static bool Has(const std::string& section, const std::string& name) {
        return win::SettingsStore::Default()
            .GetValue("HKEY_CURRENT_USER\\" + GetAppRegKeyPath() + "\\" + section, name)
            .has_value();
    }
    static inline std::filesystem::path Dir;
};

TDxfDialogMode ModeOf(std::initializer_list<TDxfDialogItem> items) {
    TDxfDialogMode m;
    for (TDxfDialogItem i : items)
        m.set(size_t(i));
    return m;
}

TBrelStyle StyleOf(std::initializer_list<TBrelStyleItem> items) {
    TBrelStyle s;
    for (TBrelStyleItem i : items)
        s.set(size_t(i));
    return s;
}

} // namespace

TEST(SaveDialogs, FilterExtOfEntries) {
    const struct {
        const char* Filter;
        int32_t Index;
        const char* Ext;
    } cases[] = {
        {"図面 (*.dov)|*.dov|DXF (*.dxf)|*.dxf", 2, ".dxf"},
        {"図面 (*.dov)|*.dov|DXF (*.dxf)|*.dxf", 1, ".dov"},
        {"図面 (*.dov)|*.dov|DXF (*.dxf)|*.dxf", 3, ""}, // no such entry
        {"図面|*.dov;*.dxf", 1, ""},                     // several masks
        {"図面 (*.dov)|*.dov|DXF (*.dxf)|*.dxf", 0, ""}, // below the first
        {"Kel 図面ファイル (*.dov)|*.DOV", 1, ".DOV"},   // as written
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFilterExt(c.Filter, c.Index), c.Ext) << c.Filter << " " << c.Index;
}

// The kinds offered per switch, in listing order. The LandXML row comes
// with the LandXML module (its tests pin it); a row registered here, gated
// by height editing, takes its place in the list by its order and its
// caption reaches the filter.
TEST_F(SaveDialogsFixture, KindsOfferedPerSwitch) {
    auto listed = [](TDwaSelectTypes t) {
        std::string s;
        for (TDwaSelectType k : ListedSaveFileTypes(t))
            s += SaveFileTypeOf(k).Ext;
        return s;
    };
    TExchangeFormat extra;
    extra.Name = "SaveRowTest";
    extra.Extensions = {".srt"};
    extra.SaveRows = {{-1, "試験形式 (*.srt)", ".srt", 55, FormatSwitches({fsHeightEdit})}};
    const TDwaSelectType kind = TDwaSelectType(RegisterExchangeFormat(extra).SaveRows.at(0).Kind);
    brelSetSxfFlg(false);
    // Enhanced metafiles only with a writer of them: none by default.
    EditExchangeServices().EmfOut = nullptr;
    EXPECT_EQ(listed(EnumSaveFileTypes(false, false)), ".dxf.wmf");
    EditExchangeServices().EmfOut = [](TPlotCtl*, const std::vector<TPlotCtl*>&, const std::string&,
                                       const TBrelOutInfo&) { return true; };
    EXPECT_EQ(listed(EnumSaveFileTypes(false, false)), ".dxf.wmf.emf");
    EXPECT_EQ(listed(EnumSaveFileTypes(false, true)), ".dov.dxf.wmf.srt.emf");
    brelSetSxfFlg(true);
    GAllowDwg = true;
    // Listing order: own, DWG, DXF, SXF, metafiles, the variants.
    EXPECT_EQ(listed(EnumSaveFileTypes(true, true)), ".dov.dwg.dxf.p21.sfc.wmf.srt.emf.dov.dov.dov");
    EXPECT_EQ(EnumSaveFileTypes(true, true).count(), 11u);
    EXPECT_EQ(listed(EnumSaveFileTypes(true, false)), ".dov.dwg.dxf.p21.sfc.wmf.emf.dov.dov.dov");
    EXPECT_EQ(SaveDialogFilter({stDxf, stWmf, kind}),
              "AutoCAD DXFファイル (*.dxf)|*.dxf|Windowsメタファイル (*.wmf)|*.wmf|試験形式 (*.srt)|*.srt");
    EXPECT_EQ(SaveFileTypeOf(stDovV2).Caption, "Kel 図面ファイル V2 SXF対応 (*.dov)");
    UnregisterExchangeFormat("SaveRowTest");
    EXPECT_EQ(SaveFileTypeOf(kind).Ext, "");
    brelSetSxfFlg(true);
    EditExchangeServices().EmfOut = nullptr;
}

TEST(SaveDialogs, OutputKindModePerStyle) {
    const struct {
        TBrelStyle Style;
        uint32_t Lu;
        bool Dwg;
        TDxfDialogMode Want;
    } cases[] = {
        {StyleOf({csDebug}), 0, false, TDxfDialogMode(0x1FFF)},
        {StyleOf({csDebug, csDxfUnselectUnit}), 0, false, TDxfDialogMode(0x1FFF)},
        {StyleOf({}), 0, false, ModeOf({dmUnit, dmAdjustFont, dmExtFont2})},
        {StyleOf({csDxfUnselectUnit}), 0, false, ModeOf({dmAdjustFont, dmExtFont2})},
        {StyleOf({csDxfOutMode, csDxfDivArc}), 0x01050000, false,
         ModeOf({dmSetup, dmUnit, dmHVLine, dmArcMode, dmAdjustFont, dmExtFont2})},
        {StyleOf({csLuFunctions}), 0x02000000, true,
         ModeOf({dmUnit, dmHVLine, dmNoPlotFrame, dmAdjustFont, dmExtFont2, dmTin, dmContour, dmNShape,
                 dmHatchSolid})},
        {StyleOf({csTinViewBtn, csDxfHatchSolid}), 0x01040000, false,
         ModeOf({dmUnit, dmAdjustFont, dmExtFont2, dmTin, dmContour, dmNShape, dmHatchSolid})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputKindMode(c.Style, c.Lu, c.Dwg), c.Want) << c.Style << " " << c.Lu;
}

TEST_F(SaveDialogsFixture, DefaultsLoadedAndWrittenOnlyWhereShown) {
    TDxfOption o;
    LoadDxfOptDefaults(o);
    // The store's defaults.
    EXPECT_TRUE(o.WmfFine());
    EXPECT_EQ(o.TinMode(), 1);
    EXPECT_EQ(o.ContourMode(), 0);
    EXPECT_EQ(o.NShapeMode(), -1);
    EXPECT_TRUE(o.HatchSolid());
    EXPECT_FALSE(o.DivArc());
    EXPECT_TRUE(o.ExtFont2());
    EXPECT_EQ(o.AdjustFontSizeTypes(), TDwaAdjustFontSizeTypes(1 << atDwg));

    o.SetWmfFine(false);
    o.SetTinMode(0);
    o.SetContourMode(1);
    o.SetNShapeMode(2);
    o.SetDivArc(true);
    o.SetHatchSolid(false);
    o.SetConv3DFace(true);
    // A DXF-only dialog without TIN choices: nothing of those is written.
    TDwaSelectTypes dxf;
    dxf.set(stDxf);
    SaveDxfOptDefaults(ModeOf({dmUnit, dmArcMode}), dxf, o);
    EXPECT_FALSE(Has("ZUROZADUZ", "WMFFINE"));
    EXPECT_FALSE(Has("TeskLu", "TINMODE"));
    EXPECT_FALSE(Has("TeskLu", "HATCHSOLIDMODE"));
    EXPECT_TRUE(Has("TeskLu", "DIVARCMODE"));
    TDwaSelectTypes all = dxf;
    all.set(stEmf);
    SaveDxfOptDefaults(ModeOf({dmTin, dmContour, dmNShape, dmHatchSolid}), all, o);
    TDxfOption back;
    LoadDxfOptDefaults(back);
    EXPECT_FALSE(back.WmfFine());
    EXPECT_EQ(back.TinMode(), 0);
    EXPECT_EQ(back.ContourMode(), 1);
    EXPECT_EQ(back.NShapeMode(), 2);
    EXPECT_TRUE(back.DivArc());
    EXPECT_FALSE(back.HatchSolid());
    EXPECT_FALSE(back.Conv3DFace()); // never stored
}

// A dialog's choices reach the settings file in one write, not one each;
// a single setting written outside a dialog still reaches it at once.
TEST_F(SaveDialogsFixture, ADialogsChoicesAreWrittenOnce) {
    win::SettingsStore& s = win::SettingsStore::Default();
    TDxfOption o;
    LoadDxfOptDefaults(o);
    o.SetTinMode(0);
    o.SetNShapeMode(3);
    TDwaSelectTypes kinds;
    kinds.set(stDxf);
    kinds.set(stEmf);
    const TDxfDialogMode every = ModeOf(
        {dmAdjustFont, dmDisconnectARA, dmExtFont2, dmHatchSolid, dmArcMode, dmTin, dmContour, dmNShape});
    struct Step {
        const char* What;
        std::function<void()> Run;
        std::vector<std::pair<const char*, const char*>> Written; // section, name
    } steps[] = {
        {"the export dialog's nine choices",
         [&] { SaveDxfOptDefaults(every, kinds, o); },
         {{"ZUROZADUZ", "WMFFINE"},
          {"DXFIN", "AdjustFontSize"},
          {"DXF", "DisconnectARA"},
          {"DXF", "ExtFont2"},
          {"TeskLu", "HATCHSOLIDMODE"},
          {"TeskLu", "DIVARCMODE"},
          {"TeskLu", "TINMODE"},
          {"TeskLu", "CONTOURMODE"},
          {"TeskLu", "NSHAPEMODE"}}},
        {"the batch save's folders",
         [] {
             SaveBatchSaveHistory({"/a/", "/b/", "/c/"}, true);
         },
         {{"ZUROZADUZ", "OutDir0"}, {"ZUROZADUZ", "OutDir2"}, {"ZUROZADUZ", "OverWrite"}}},
        {"the DWG settings",
         [] { WriteDwgSaveSettings({}); },
         {{"DWGOUT", "DwgFileVer"}, {"DWGOUT", "DwgConvTriCir"}}},
        {"the SXF user and company",
         [] { brelWriteRegSxfUserInfo("user", "company"); },
         {{"SXFIO", "SXF_USERNAME"}, {"SXFIO", "SXF_COMPANY"}}},
        {"one setting alone", [] { WriteRegBool("TeskLu", "Single", true); }, {{"TeskLu", "Single"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        const std::size_t before = s.FileWrites();
        step.Run();
        EXPECT_EQ(s.FileWrites(), before + 1);
        // In the file: another store reading it finds every value.
        win::SettingsStore other(s.FileName());
        for (const auto& [section, name] : step.Written)
            EXPECT_TRUE(other.GetValue("HKEY_CURRENT_USER\\" + GetAppRegKeyPath() + "\\" + section, name))
                << section << "/" << name;
    }
}

TEST_F(SaveDialogsFixture, FoldersAndInitialDir) {
    const struct {
        const char* Written;
        const char* Read;
    } cases[] = {{"/data/Plans", "/data/Plans/"}, {"/data/Plans///", "/data/Plans/"}, {"", ""}, {"/", ""}};
    for (const auto& c : cases) {
        WriteRegFolder(c.Written, "OPENPATH");
        EXPECT_EQ(ReadRegFolder("OPENPATH"), c.Read) << c.Written;
    }
    // No stored folder: the name's own folder.
    EXPECT_EQ(GetSaveInitialDir("/x/y/plan.dov"), "/x/y/");
    EXPECT_EQ(GetSaveInitialDir("plan.dov"), "");
    EXPECT_EQ(GetSaveInitialDir(""), "");
    // A stored folder that exists wins; a missing one does not.
    WriteRegFolder(Dir.string(), "SAVEPATH");
    EXPECT_EQ(GetSaveInitialDir("/x/y/plan.dov"), Dir.string() + "/");
    WriteRegFolder((Dir / "gone").string(), "SAVEPATH");
    EXPECT_EQ(GetSaveInitialDir("/x/y/plan.dov"), "/x/y/");
}

TEST(SaveDialogs, NameRules) {
    EXPECT_EQ(NameWithKindExt("/d/plan", ".dxf"), "/d/plan.dxf");
    EXPECT_EQ(NameWithKindExt("/d/PLAN.DXF", ".dxf"), "/d/PLAN.DXF");
    EXPECT_EQ(NameWithKindExt("/d/plan.dov", ".dxf"), "/d/plan.dov.dxf");
    EXPECT_EQ(NameWithKindExt("/d.x/plan", ".dxf"), "/d.x/plan.dxf");
    EXPECT_EQ(win::ChangeFileExt("plan.dxf", ".wmf"), "plan.wmf");
    EXPECT_EQ(win::ChangeFileExt("plan", ".wmf"), "plan.wmf");
}

namespace {

TDxfOptLayoutInput PanelInput(TDxfDialogMode mode) {
    TDxfOptLayoutInput in;
    in.Design[ocUnit] = {8, 4, 110, 56};
    in.Design[ocXRotate] = {122, 4, 130, 56};
    in.Design[ocOutAxis] = {122, 62, 130, 74};
    in.Design[ocWmfFine] = {8, 4, 110, 56};
    in.Design[ocTinMode] = {8, 0, 110, 56};
    in.Design[ocContourMode] = {8, 0, 110, 56};
    in.Design[ocNShapeMode] = {122, 0, 130, 74};
    for (int c = ocWriteHVLine; c <= ocUnion3DFace; ++c)
        in.Design[size_t(c)] = {0, 0, 290, 16};
    in.Mode = mode;
    in.AdjustFontSizeTypes.set(atDwg);
    return in;
}

} // namespace

TEST(SaveDialogs, PanelLayoutFromDxfToWmf) {
    TDxfOptLayoutInput in = PanelInput(ModeOf({dmSetup, dmUnit, dmHVLine, dmNoPlotFrame, dmArcMode,
                                               dmAdjustFont, dmExtFont2, dmTin, dmContour, dmHatchSolid}));
    in.ControlEnabled = true;
    const TDxfOptLayout dxf = LayoutDxfOptPanel(in);
    for (int c : {ocUnit, ocXRotate, ocOutAxis, ocTinMode, ocContourMode, ocWriteHVLine, ocNoPlotFrame,
                  ocAdjustFont, ocExtFont2, ocHatchSolid, ocArcMode})
        EXPECT_TRUE(dxf.Visible[size_t(c)]) << c;
    for (int c : {ocWmfFine, ocNShapeMode, ocDisconnectARA, ocConv3DFace, ocUnion3DFace})
        EXPECT_FALSE(dxf.Visible[size_t(c)]) << c;
    // The rotation group 4 px right of the unit group, the origin under it;
    // TIN and contour stacked 2 px apart under the lowest top group; the
    // check boxes a column 16 px apart, 4 px under the rotation group and
    // 8 px right of the origin group.
    EXPECT_EQ(dxf.Place[ocXRotate].Left, 122);
    EXPECT_EQ(dxf.Place[ocTinMode].Top, 62 + 74 + 2);
    EXPECT_EQ(dxf.Place[ocContourMode].Top, 138 + 56 + 2);
    EXPECT_EQ(dxf.Place[ocWriteHVLine].Top, 4 + 56 + 4);
    EXPECT_EQ(dxf.Place[ocWriteHVLine].Left, 122 + 130 + 8);
    EXPECT_EQ(dxf.Place[ocArcMode].Top, 64 + 16 * 5);
    EXPECT_EQ(dxf.Height, 196 + 56 + 4);

    in.ControlEnabled = false;
    in.SelWmf = true;
    const TDxfOptLayout wmf = LayoutDxfOptPanel(in);
    for (int c : {ocWmfFine, ocTinMode, ocContourMode, ocWriteHVLine, ocNoPlotFrame})
        EXPECT_TRUE(wmf.Visible[size_t(c)]) << c;
    for (int c :
         {ocUnit, ocXRotate, ocOutAxis, ocAdjustFont, ocExtFont2, ocHatchSolid, ocArcMode, ocNShapeMode})
        EXPECT_FALSE(wmf.Visible[size_t(c)]) << c;
    EXPECT_EQ(wmf.Place[ocWmfFine].Top, 4);
    EXPECT_EQ(wmf.Place[ocTinMode].Top, 4 + 56 + 2);
    // Without the rotation group the column starts 8 px from the top.
    EXPECT_EQ(wmf.Place[ocWriteHVLine].Top, 8);
    EXPECT_TRUE(wmf.Enabled[ocTinMode]);
    EXPECT_FALSE(wmf.Enabled[ocNoPlotFrame]);
    // The panel keeps the greatest height of every kind.
    EXPECT_EQ(MaxDxfOptPanelHeight(in), dxf.Height);
    EXPECT_GT(dxf.Height, wmf.Height);
}

TEST(SaveDialogs, PanelEnablingPerKind) {
    TDxfOptLayoutInput in = PanelInput(TDxfDialogMode(0x1FFF));
    in.SxfControlEnabled = true;
    in.AdjustFontSizeTypes.reset();
    in.AdjustFontSizeTypes.set(atSxf);
    TDxfOptLayout l = LayoutDxfOptPanel(in);
    EXPECT_FALSE(l.Enabled[ocUnit]);
    EXPECT_TRUE(l.Enabled[ocAdjustFont]); // SXF and the SXF types
    EXPECT_TRUE(l.Enabled[ocHatchSolid]);
    EXPECT_FALSE(l.Enabled[ocExtFont2]);
    in.SxfControlEnabled = false;
    in.ControlEnabled = true;
    l = LayoutDxfOptPanel(in);
    EXPECT_FALSE(l.Enabled[ocAdjustFont]); // DXF but only SXF adjusts
    EXPECT_TRUE(l.Enabled[ocExtFont2]);
    EXPECT_TRUE(l.Visible[ocExtFont2]);
    in.DwgAllowed = true;
    l = LayoutDxfOptPanel(in);
    EXPECT_FALSE(l.Enabled[ocExtFont2]);
    EXPECT_FALSE(l.Visible[ocExtFont2]);
    // The source-data group's bottom lines up with the stack's.
    EXPECT_EQ(l.Place[ocNShapeMode].Bottom(), l.Place[ocContourMode].Bottom());
}
