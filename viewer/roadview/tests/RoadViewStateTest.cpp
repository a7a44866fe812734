// Menu and button faces by window mode, the hosted caption, the hidden
// word and debug chord, the partner panel bounds and the outside export.
#include "viewer/roadview/RoadViewState.h"
#include "viewer/roadview/RoadSimExport.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

bool Visible(const TItemFaces& f, const char* n) {
    return f.at(n).Visible.value();
}
bool Enabled(const TItemFaces& f, const char* n) {
    return f.at(n).Enabled.value();
}

TEST(RoadViewState, ViewerModeShowsTheFreeViewItemsOnly) {
    TRoadViewState s;
    const auto f = RoadViewItemFaces(s);
    for (const char* n : {"itmOpen", "btnInitView", "itmRotate3", "itmVMClear2"})
        EXPECT_TRUE(Visible(f, n)) << n;
    for (const char* n : {"itmDrive", "btnStartDrive", "itmSaveVP", "btnSaveModel", "itmURvinRoad",
                          "btnAddPause", "ToolButton8", "ToolButton9", "chkGeneric"})
        EXPECT_FALSE(Visible(f, n)) << n;
    EXPECT_EQ(*f.at("btnSelectRoute").Hint, "図面を開く");
}

TEST(RoadViewState, HostedRoadAndRailwayFaces) {
    TRoadViewState s;
    s.ViewerMode = false;
    s.Granted = OpBit(TRoadOpFunc::rfIC) | OpBit(TRoadOpFunc::rfXML);
    auto f = RoadViewItemFaces(s);
    for (const char* n : {"itmDrive", "btnStartDrive", "itmSaveVP", "btnSaveModel", "itmURvinRoad", "itmRamp",
                          "btnAddPause", "ToolButton9"})
        EXPECT_TRUE(Visible(f, n)) << n;
    for (const char* n : {"itmOpen", "btnInitView", "mnuDebug", "itmPers"})
        EXPECT_FALSE(Visible(f, n)) << n;
    EXPECT_EQ(*f.at("itmRomen").Caption, "路面(&R)");
    EXPECT_EQ(*f.at("btnSelectRoute").Hint, "表示線形設定");

    // The railway host: its own captions, no ramps, no model output.
    s.RoadMode = false;
    s.Granted = 0;
    f = RoadViewItemFaces(s);
    EXPECT_EQ(*f.at("itmRomen").Caption, "鉄道(&R)");
    EXPECT_EQ(*f.at("itmOfkPitch").Caption, "キロ程(&O)");
    EXPECT_EQ(*f.at("itmSelectRoute").Caption, "表示データ設定(&V)...");
    EXPECT_EQ(*f.at("btnSelectRoute").Hint, "表示データ設定");
    for (const char* n :
         {"itmRamp", "btnSaveModel", "itmGuard", "btnAddPause", "ToolButton9", "itmURvinRoad"})
        EXPECT_FALSE(Visible(f, n)) << n;
    // The debug mode grants every option and the model output.
    s.Granted = OpBit(TRoadOpFunc::rfDebug);
    f = RoadViewItemFaces(s);
    for (const char* n : {"mnuDebug", "itmPers", "itmURvinRoad", "btnSaveModel"})
        EXPECT_TRUE(Visible(f, n)) << n;
}

TEST(RoadViewState, ButtonsFollowTheDrive) {
    TRoadViewState s;
    s.ViewerMode = false;
    struct Case {
        bool routes, driving, paused;
        bool start, stop, step;
        const char* hint;
        int image;
    } cases[] = {
        {false, false, false, false, false, false, "開始", 7},
        {true, false, false, true, false, false, "開始", 7},
        {true, true, false, true, true, false, "一時停止", 8},
        {true, true, true, true, true, true, "再開", 12},
    };
    for (const auto& c : cases) {
        s.HasRoute = c.routes;
        s.Driving = c.driving;
        s.Paused = c.paused;
        const auto f = RoadViewItemFaces(s);
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(Enabled(f, "btnStartDrive"), c.start);
        EXPECT_EQ(Enabled(f, "itmStopDrive"), c.stop);
        for (const char* n : {"itmReturn", "itmProceed", "btnAddPause"})
            EXPECT_EQ(Enabled(f, n), c.step) << n;
        for (const char* n : {"itmMoveVP", "itmReadVP", "btnListVP", "itmChgViewPoint", "btnVPRoad"})
            EXPECT_EQ(Enabled(f, n), !c.driving) << n;
        EXPECT_EQ(*f.at("btnStartDrive").Hint, c.hint);
        EXPECT_EQ(*f.at("btnStartDrive").ImageIndex, c.image);
    }
}

TEST(RoadViewState, HostedCaption) {
    EXPECT_EQ(HostedCaption(true, "A路線", 0, false, TACOperation::acoPlan),
              "走行シミュレータ Velmar [A路線] / [新仕様]");
    EXPECT_EQ(HostedCaption(true, "x", 3, true, TACOperation::acoNone),
              "[DEBUG MODE/ZEZIZUZ]走行シミュレータ Velmar [x]");
    EXPECT_EQ(HostedCaption(false, "x", 0, true, TACOperation::acoPlan3D), "[ZEZIZUZ]確認動画 [x]");
    EXPECT_EQ(HostedCaption(true, "", 0, false, TACOperation::acoNormal),
              "走行シミュレータ Velmar [] / [旧仕様]");
}

TEST(RoadViewState, HiddenWordAndDebugChord) {
    THiddenWord w;
    bool rebuilt = false;
    for (char32_t c : std::u32string(U"zezi"))
        rebuilt |= w.KeyPress(c, false);
    // A wrong letter in the middle starts again; it is not compared anew,
    // so the "Z" right after it begins the word.
    w.KeyPress(U'Q', false);
    EXPECT_EQ(w.Index(), 1);
    w.KeyPress(U'Z', false);
    EXPECT_EQ(w.Index(), 2);
    for (char32_t c : std::u32string(U"eziz"))
        w.KeyPress(c, false);
    EXPECT_FALSE(w.HiddenMode());
    EXPECT_FALSE(w.KeyPress(U'u', false));
    EXPECT_FALSE(rebuilt);
    EXPECT_TRUE(w.KeyPress(U'z', false)) << "the last letter switches the mode on and rebuilds";
    EXPECT_TRUE(w.HiddenMode());

    THiddenWord d;
    d.KeyPress(U'k', true);
    d.KeyPress(U'k', true);
    EXPECT_FALSE(d.DebugMode());
    EXPECT_TRUE(d.KeyPress(U'k', true));
    EXPECT_TRUE(d.DebugMode());
    EXPECT_TRUE(d.HiddenMode());
    EXPECT_TRUE(d.KeyPress(U'x', false)) << "rebuilt again while the count stays 3";
    EXPECT_TRUE(d.KeyPress(U'k', true));
    EXPECT_FALSE(d.DebugMode());
    EXPECT_FALSE(d.HiddenMode()) << "the fourth chord switches both off";
    EXPECT_EQ(d.DebugCount(), 0);
}

TEST(RoadViewState, PartnerPanelBounds) {
    struct Case {
        int div;
        TPanelBounds own, partner;
    } cases[] = {
        {0, {0, 150, 401, 300}, {401, 150, 401, 300}},
        {1, {200, 0, 401, 300}, {200, 300, 401, 300}},
        {2, {0, 0, 401, 601}, {401, 0, 401, 601}},
        {3, {0, 0, 803, 300}, {0, 300, 803, 300}},
    };
    for (const auto& c : cases) {
        TPanelBounds a, b;
        SubFormBounds(c.div, 803, 601, a, b);
        EXPECT_EQ(a, c.own) << c.div;
        EXPECT_EQ(b, c.partner) << c.div;
    }
}

// The outside export: calls in order through entries found by name.
std::vector<std::string> gCalls;
void* FakeCreate(void* owner, std::int32_t flag, std::int32_t zero) {
    gCalls.push_back("create " + std::to_string(flag) + " " + std::to_string(zero) + (owner ? " owner" : ""));
    return reinterpret_cast<void*>(0x1234);
}
void FakeProject(void* h, const char* name) {
    gCalls.push_back(std::string("project ") + name + (h == reinterpret_cast<void*>(0x1234) ? "" : " bad"));
}
void FakeAdd(void*, const TLXMLExpData* d) {
    gCalls.push_back(std::string("add ") + d->ARAFile + " " + std::to_string(d->jsfidx) + " " +
                     std::to_string(d->ofkidx) + (d->XMLFile[0] ? " xml" : ""));
}
void FakeShow(void*) {
    gCalls.push_back("show");
}

TEST(RoadSimExport, EntriesInOrderAndTheMissingLibrary) {
    int owner = 0;
    const std::vector<TRoadSimRoute> routes{{"/d/a.ARA", 1, 2}, {"/d/b.ARA", 0, -1}};
    TLoadedEntryLookup fake = [](const std::string& n) -> void* {
        if (n == "ROROZIZE_ExpCreateForm")
            return reinterpret_cast<void*>(&FakeCreate);
        if (n == "ROROZIZE_ExpProjectInfo")
            return reinterpret_cast<void*>(&FakeProject);
        if (n == "ROROZIZE_ExpAddRoadWay")
            return reinterpret_cast<void*>(&FakeAdd);
        if (n == "ROROZIZE_ExpShowForm")
            return reinterpret_cast<void*>(&FakeShow);
        return nullptr;
    };
    gCalls.clear();
    ExportToRoadSimulation(&owner, "データ", routes, fake);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"create 1 0 owner", "project データ", "add /d/a.ARA 1 2",
                                                "add /d/b.ARA 0 -1", "show"}));
    // The library is not in the process (and is not loaded for the call).
    try {
        ExportToRoadSimulation(&owner, "x", routes);
        ADD_FAILURE();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ROROZIZE_ExpCreateFormが見つかりません");
    }
    // A missing later entry: the steps before it stay done.
    gCalls.clear();
    TLoadedEntryLookup noShow = [&](const std::string& n) {
        return n == "ROROZIZE_ExpShowForm" ? nullptr : fake(n);
    };
    EXPECT_THROW(ExportToRoadSimulation(&owner, "x", routes, noShow), EKelError);
    EXPECT_EQ(gCalls.size(), 4u);
    TLXMLExpData d;
    d.Clear();
    EXPECT_EQ(d.jsfidx, -1);
}

} // namespace
} // namespace kel
