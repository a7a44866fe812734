// The style word's rules and the snap status text, against the rows and
// texts of the window's command table.
#include <gtest/gtest.h>

#include "engine/drawing/DxfOption.h"
#include "engine/editwin/EditStyle.h"

using namespace kel;

namespace {

// Each item is a bit position, and the word goes through NormalizeStyle before any rule sees it. A
// style in the table can therefore carry more bits than its list names, and a row tests the
// normalised word, not the raw one.
TBrelStyle StyleOf(std::initializer_list<int> items) {
    TBrelStyle s;
    for (int i : items)
        s.set(size_t(i));
    return NormalizeStyle(s);
}

} // namespace

TEST(EditStyle, VisibilityRules) {
    // The default context has WheelConfig on: itmWheelConfig with an empty style shows under this
    // context and is hidden under noWheel.
    const TStyleContext none;
    TStyleContext lu15;
    // The version word holds the major number from bit 24, the minor from bit 16 and the third
    // number from bit 8. 1.5 is 0x01050000 and 1.4.9 is 0x01040900, so a later version is the
    // larger integer as long as each part stays below 256.
    lu15.LuVersion = 1u << 24 | 5u << 16;
    TStyleContext lu14;
    lu14.LuVersion = 1u << 24 | 4u << 16 | 9u << 8;
    TStyleContext help;
    help.HelpItemVisible = true;
    TStyleContext writeAll;
    writeAll.WriteFileAll = true;
    // Hosts just below and at each version that unlocks commands.
    auto host = [](uint32_t a, uint32_t b, uint32_t c) {
        TStyleContext x;
        x.LuVersion = a << 24 | b << 16 | c << 8;
        return x;
    };
    // Most of these hosts stand in pairs around a threshold. The 9 in the third place checks that
    // a late release of the older minor version unlocks nothing: 1.5.9 is 0x01050900, still below
    // 1.6.0 at 0x01060000.
    const TStyleContext lu159 = host(1, 5, 9), lu16 = host(1, 6, 0), lu209 = host(2, 0, 9),
                        lu21 = host(2, 1, 0), lu299 = host(2, 9, 9), lu30 = host(3, 0, 0),
                        lu549 = host(5, 4, 9), lu55 = host(5, 5, 0), lu559 = host(5, 5, 9),
                        lu56 = host(5, 6, 0);
    TStyleContext noWheel;
    noWheel.WheelConfig = false;
    struct Case {
        const char* name;
        TBrelStyle style;
        // Points at one of the contexts above, which have to stay alive until the loop over the
        // table is done.
        const TStyleContext* ctx;
        bool visible;
    } cases[] = {
        {"itmSetLayer", StyleOf({}), &none, false},
        {"itmSetLayer", StyleOf({csLayerSetup}), &none, true},
        {"itmSetLayer", StyleOf({csDebug}), &none, true},
        {"itmLWDisp", StyleOf({}), &none, true}, // csLineWeight is always added
        {"itmUndo", StyleOf({csNetEdit}), &none, true},
        {"sbnDelete", StyleOf({csLuFunctions}), &none, true},
        {"sbnDelete", StyleOf({csFileConv}), &none, false},
        {"itmDebug", StyleOf({csLuFunctions}), &none, false},
        {"sbnDelText", StyleOf({csFontEdit}), &none, true},
        {"sbnDelText", StyleOf({csFontEdit, csLuFunctions}), &none, false},
        {"sbnEditText", StyleOf({csFontEdit, csLuFunctions}), &none, true},
        {"itmExportAll", StyleOf({csFileConv, csPages}), &none, false},
        {"itmExportAll", StyleOf({csFileConv, csPages}), &writeAll, true},
        {"itmExportAll", StyleOf({csFileConv, csPagesTab}), &writeAll, true}, // csPagesTab brings csPages
        {"sbnHVLine", StyleOf({csLuFunctions}), &lu15, true},
        {"sbnHVLine", StyleOf({csLuFunctions}), &lu14, false},
        {"sbnHVLine", StyleOf({csDebug}), &lu14, true},
        {"itmOpen", StyleOf({csLuFunctions}), &none, false}, // no height host
        {"itmHelp", StyleOf({}), &none, false},
        {"itmHelp", StyleOf({}), &help, true},
        {"itmPDF", StyleOf({csNetEdit}), &help, false},
        {"itmAbout", StyleOf({csNetEdit}), &help, true},
        {"itmAbout", StyleOf({csNetEdit}), &none, false},
        {"sbnShowTin", StyleOf({csTinViewBtn}), &none, true},
        // Below 1.5 the polyline commands follow csNetEdit, from 1.5 csLuFunctions;
        // the shape menu goes with them.
        {"sbnMakePoly", StyleOf({csNetEdit}), &lu14, true},
        {"sbnMakePoly", StyleOf({csLuFunctions}), &lu14, false},
        {"itmOffset", StyleOf({csLuFunctions}), &lu15, true},
        {"itmOffset", StyleOf({csNetEdit}), &lu15, false},
        {"itmShape", StyleOf({csNetEdit}), &lu14, true},
        {"itmShape", StyleOf({csLuFunctions}), &lu14, false},
        {"itmCutPoly", StyleOf({csDebug}), &lu14, true},
        {"itmFrameMst", StyleOf({csLuFunctions}), &lu159, false},
        {"itmFrameMst", StyleOf({csLuFunctions}), &lu16, true},
        {"itmRasterSetup", StyleOf({csDebug}), &lu159, true},
        {"itmGetPolyArea", StyleOf({csNetEdit}), &lu16, false},
        {"itmOptPoly", StyleOf({csLuFunctions}), &lu209, false},
        {"itmOptPoly", StyleOf({csLuFunctions}), &lu21, true},
        {"itmMakeTIN", StyleOf({csLuFunctions}), &lu299, false},
        {"itmMakeTIN", StyleOf({csLuFunctions}), &lu30, true},
        {"itmInsPhoto2", StyleOf({csLuFunctions}), &lu30, true},
        {"itmDMGrid1", StyleOf({csLuFunctions}), &lu549, false},
        {"sbnDMGrid1", StyleOf({csLuFunctions}), &lu55, true},
        {"sbnDMGrid2", StyleOf({csLuFunctions}), &lu549, false},
        {"itmCsInfo", StyleOf({csDebug}), &none, true},
        {"itmOffsetCopyTin", StyleOf({csLuFunctions}), &lu559, false},
        {"itmOffsetCopyTin", StyleOf({csLuFunctions}), &lu56, true},
        {"itmWheelConfig", StyleOf({}), &none, true},
        {"itmWheelConfig", StyleOf({}), &noWheel, false},
        {"itmWheelConfig", StyleOf({csDebug}), &noWheel, true},
        {"ZoomAll", StyleOf({}), &none, true}, // not touched by the rules
    };
    // Many names occur in several rows, so the message adds the style bits. Rows such as the two
    // for itmFrameMst differ only in their context; there the expected value in the failure tells
    // which one it was.
    for (const Case& c : cases)
        EXPECT_EQ(StyleControlVisible(c.name, c.style, *c.ctx), c.visible)
            << c.name << " " << c.style.to_string();
    // StyleControlVisible answers true for ZoomAll just as for a styled command that is shown, so
    // only IsStyledControl tells the two apart.
    EXPECT_FALSE(IsStyledControl("ZoomAll"));
    EXPECT_TRUE(IsStyledControl("itmSetLayer"));
}

TEST(EditStyle, ToolFlagsOfTags) {
    // Tags without a flag answer 0, as 1, 100 and 999 do. The flags follow no fixed offset from
    // the tags: 20 gives 19 but 21 gives 16, and 211 gives 218, above its own tag.
    const std::pair<int32_t, int32_t> cases[] = {{1, 0},     {20, 19},   {21, 16},   {22, 20},   {25, 17},
                                                 {26, 18},   {100, 0},   {122, 82},  {143, 104}, {168, 120},
                                                 {204, 148}, {211, 218}, {300, 176}, {999, 0}};
    for (auto [tag, flag] : cases)
        EXPECT_EQ(ToolFlagOfTag(tag), flag) << tag;
}

TEST(EditStyle, SnapStatusText) {
    // One record is changed step by step, so each text below depends on all flags set before it; a
    // step put in between changes the later texts too.
    TSnapRec s = EmptySnapRec();
    EXPECT_EQ(SnapStatusText(s), "スナップ機能OFF");
    // With snapping on but no kind of point chosen, the brackets stay and are empty; the OFF text
    // belongs to bSnap being false.
    s.bSnap = true;
    EXPECT_EQ(SnapStatusText(s), "[]");
    s.bTanten = s.bEnshin = s.bPointZ = true;
    EXPECT_EQ(SnapStatusText(s), "[端/円]") << "points with height have no name";
    s.bSnapOnly = true;
    EXPECT_EQ(SnapStatusText(s), "破棄 [端/円]");
    // These three are set last, yet their names appear between the two already there: the text
    // follows a fixed order, not the order of setting.
    s.bKouten = s.bCP = s.bTouroku = true;
    EXPECT_EQ(SnapStatusText(s), "破棄 [端/交/CP/登/円]");
}
