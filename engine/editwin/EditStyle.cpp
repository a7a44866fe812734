/*
 * Decides which menu items and buttons of an edit window are visible for a given style word. A
 * name-sorted table, built on first use, ties a control name to a rule and its operands; Find
 * bisects it, and StyleControlVisible evaluates the rule against the style word and the
 * TStyleContext that the caller fills. The word should have passed NormalizeStyle first, since the
 * rules read csPages and not csPagesTab. csDebug satisfies whichever rule applies. Two independent
 * helpers map command tags to tool flags and format the snap status text.
 */
#include "engine/editwin/EditStyle.h"

#include "engine/drawing/DxfOption.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kel {

namespace {

// A new rule needs its own case in StyleControlVisible: the switch there has no default, and a
// value without a case reaches the final return, which shows the control.
enum class TRule : uint8_t {
    Item,         // follows A
    ItemOr,       // follows A or B
    DebugOnly,    // only with csDebug
    ExportAll,    // csFileConv and csPages while the write-all switch is on
    LuHeightMode, // csLuFunctions while the host is in height mode
    LuVersion,    // csLuFunctions; csDebug only below the version
    LuOrNet,      // csLuFunctions; csNetEdit instead below the version
    FontDel,      // csFontEdit without csLuFunctions
    HCalcMode,    // csLuFunctions or csReadDxf while the suppression switch is on
    Help,         // the help switch
    HelpPdf,      // csLuFunctions when the help items show, else csDebug
    HelpAbout,    // csLuFunctions or csNetEdit when they show, else csDebug
    Wheel,        // the wheel-settings switch
};

// One control with the operands of its rule. Name is a view, so it must refer to text that
// outlives the table, as the string literals in Rows do.
struct TRow {
    std::string_view Name;
    TRule Rule;
    // Style item indices for Item and ItemOr. -1 means none, and StyleControlVisible reads it as
    // not set.
    int A = -1, B = -1;
    // Lowest host version for LuVersion and LuOrNet, packed by Ver. The other rules leave it at 0
    // and do not read it.
    uint32_t Version = 0;
};

// Packs four version parts into one number, the first in the highest byte, so that a plain >=
// orders versions: Ver(1, 5, 0, 0) is 0x01050000 and Ver(1, 6, 0, 0) is 0x01060000. A part above
// 255 would spill into its neighbour.
constexpr uint32_t Ver(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

// Builds the table on the first call and returns the same one afterwards. Keep a name in one row:
// the sort does not preserve the order of equal names, so with a duplicate it would be open which
// rule Find picks up.
const std::vector<TRow>& Rows() {
    static const std::vector<TRow> rows = [] {
        std::vector<TRow> r;
        auto item = [&](int a, std::initializer_list<std::string_view> names) {
            for (auto n : names)
                r.push_back({n, TRule::Item, a});
        };
        auto itemOr = [&](int a, int b, std::initializer_list<std::string_view> names) {
            for (auto n : names)
                r.push_back({n, TRule::ItemOr, a, b});
        };
        // For rules that name their style items in StyleControlVisible itself: A and B stay -1,
        // and at most a version is added.
        auto rule = [&](TRule k, std::initializer_list<std::string_view> names, uint32_t v = 0) {
            for (auto n : names)
                r.push_back({n, k, -1, -1, v});
        };
        rule(TRule::DebugOnly, {"itmMarkInputed", "itmMove", "itmDebug", "itmPolyOpt", "itmQmb_CalcHeight",
                                "itmZero_CalcHeight", "itmZero_RefHeightText", "itmAddPhotos", "itmClearMem",
                                "itmOpenGLICD", "itmTestGMAP", "itmTinBoundaryTest"});
        item(csFileSave, {"itmSave"});
        item(csFileConv, {"itmExport", "itmExport_popup", "itmClipOut", "sbnExport"});
        rule(TRule::ExportAll, {"itmExportAll", "itmExportAll_Popup", "sbnExportAll"});
        item(csPrint, {"itmPrinterSetup", "itmPrint", "sbnPrint", "PrinterSetupBtn", "itmPrint_Sub"});
        item(csFontViewBtn, {"sbnMojiDraw"});
        item(csArrangementBtn, {"sbnZuSetup"});
        item(csRedrawBtn, {"sbnRedraw", "itmReDraw"});
        item(csLayerSetup, {"itmSetLayer"});
        item(csGridSetup, {"sbnSetGrid", "itmSetGrid", "sbnFactShapeH", "itmFactShapeH"});
        item(csMoveFig, {"sbnMoveFig", "itmMoveFig"});
        item(csScale, {"ScaleLabel"});
        item(csScaleEdit, {"spbScale"});
        item(csAngle, {"SSLabel"});
        item(csAngleEdit, {"spbRotate", "btnAngle1"});
        item(csCenterMove, {"btnMoveCentW", "btnMoveCentP", "itmCenter"});
        item(csFontEdit,
             {"sbnEditText", "sbnMoveText", "sbnAngleText", "sbnInputText", "itmText", "itmInputText"});
        // Unlike the csFontEdit group above, these two disappear once csLuFunctions is set;
        // itmDelete and sbnDelete below are visible then.
        rule(TRule::FontDel, {"sbnDelText", "itmDelText"});
        item(csV4FlagEdit, {"sbnDimEdit", "sbnDimStrCange", "sbnDimDelete", "sbnDimFontRoll", "itmDim"});
        item(csGuiChangeBtn, {"sbnGui"});
        item(csMovePitch, {"itmMovePitch"});
        item(csFactFontSize, {"sbnFactTextAll", "itmFactTextAll"});
        item(csMFigDlg, {"itmFigVisible"});
        item(csLineWeight, {"itmLWDisp"});
        item(csNetEdit, {"itmNetBG"});
        itemOr(csLuFunctions, csNetEdit,
               {"itmUndo", "itmRedo", "itmDelete", "itmSelCancel", "sbnProperty", "sbnSelMode",
                "itmSelCancel_Sub", "itmSubHorz1", "itmProperty", "itmPropertySub", "itmSubHorz2", "sbnUndo",
                "sbnRedo", "sbnDelete"});
        itemOr(csTinViewBtn, csLuFunctions, {"sbnShowTin", "itmShowTin"});
        itemOr(csRstViewBtn, csLuFunctions, {"sbnShowRst", "itmShowRst"});
        itemOr(csContourViewBtn, csLuFunctions, {"sbnShowContour", "itmShowContour"});
        itemOr(csModelViewBtn, csLuFunctions, {"sbnModelView", "itmModelView"});
        rule(TRule::HCalcMode, {"sbnHCalcMode", "itmHCalcMode"});
        rule(TRule::LuHeightMode, {"itmOpen", "itmNewOpen", "itmAgainOpen", "sbnNew", "sbnOpen"});
        item(csLuFunctions, {"itmDotSize",
                             "sbnSave",
                             "itmSetupDWG",
                             "btnSaveAs",
                             "btnPaper",
                             "itmPaper",
                             "sbnMerge",
                             "btnInsPhoto",
                             "btnDelPhoto",
                             "sbnSnap",
                             "itmMerge",
                             "itmInsPhoto",
                             "itmDelPhoto",
                             "itmSelectAll",
                             "itmSelInner",
                             "itmSelMode",
                             "sbnHIN",
                             "sbnContourInput",
                             "sbnTinHeight",
                             "sbnConnect",
                             "sbnAutoConnect",
                             "itmHInput",
                             "itmContourInput",
                             "itmTinHeight",
                             "itmConnect",
                             "itmAutoConnect",
                             "itmColorMode",
                             "itmLuLineStyle",
                             "itmSaveAs",
                             "sbnMeasure",
                             "sbnPriDisp",
                             "itmPriDisp",
                             "itmRepetition",
                             "itmHistory",
                             "itmRemoveDup",
                             "sbnRemoveDup",
                             "itmRearrangePhoto",
                             "btnRearrangePhoto",
                             "sbnMakeCircle",
                             "itmMakeCircle",
                             "sbnClipExisting",
                             "itmClipExisting",
                             "sbnMakeClipExisting",
                             "itmMakeClipExisting",
                             "sbnMakeArc",
                             "itmMakeArc",
                             "sbnExtendShape",
                             "itmExtendShape",
                             "sbnTrimShape",
                             "itmTrimShape"});
        // A host version of 0 meets none of the LuVersion rows, so without csDebug they stay
        // hidden even when csLuFunctions is set.
        rule(TRule::LuVersion, {"sbnHVLine", "itmHVline", "itmPntMode", "sbnSelectHead", "itmSelectHead"},
             Ver(1, 5, 0, 0));
        // The shape menu shows when its polyline items do.
        rule(TRule::LuOrNet,
             {"sbnMakePoly", "itmMakePoly", "sbnCutPoly", "itmCutPoly", "sbnOffset", "itmOffset", "itmShape"},
             Ver(1, 5, 0, 0));
        rule(TRule::LuVersion,
             {"itmFrameMst", "itmRasterSetup", "itmShowRaster", "sbnGetPolyArea", "itmGetPolyArea"},
             Ver(1, 6, 0, 0));
        rule(TRule::LuVersion, {"itmOptPoly", "sbnOptPoly"}, Ver(2, 1, 0, 0));
        rule(TRule::LuVersion,
             {"itmMakeTIN", "itmDelTin", "sbnMakeTin", "sbnDelTin", "itmMakeContour", "itmDelContour",
              "sbnMakeContour", "sbnDelContour", "sbnCalcHeight", "itmSelCalcHeight", "sbnCrossPntIns",
              "itmInsertCrossPnt", "btnInsPhoto2", "itmInsPhoto2"},
             Ver(3, 0, 0, 0));
        // The map-sheet frame's two buttons stand for their panel.
        rule(TRule::LuVersion, {"sbnDMGrid1", "sbnDMGrid2", "itmDMGrid1", "itmCsInfo"}, Ver(5, 5, 0, 0));
        rule(TRule::LuVersion, {"sbnOffsetCopyTin", "itmOffsetCopyTin"}, Ver(5, 6, 0, 0));
        rule(TRule::Wheel, {"itmWheelConfig"});
        rule(TRule::Help, {"Contents1", "itmHelp"});
        rule(TRule::HelpPdf, {"itmPDF"});
        rule(TRule::HelpAbout, {"itmAbout"});
        // Find relies on this order for its lower_bound. Rows can therefore be added above in any
        // order.
        std::sort(r.begin(), r.end(), [](const TRow& a, const TRow& b) { return a.Name < b.Name; });
        return r;
    }();
    return rows;
}

// Returns the row of a control, or null when the table has none. The match is exact and
// case-sensitive: itmHVline is found, itmHVLine is not.
const TRow* Find(std::string_view name) {
    const auto& r = Rows();
    auto it = std::lower_bound(r.begin(), r.end(), name,
                               [](const TRow& a, std::string_view n) { return a.Name < n; });
    // lower_bound yields the first name not less than the one sought, which may be a different
    // name or the end, hence both checks.
    return it != r.end() && it->Name == name ? &*it : nullptr;
}

} // namespace

// Works on its own copy, and applying it twice gives the same result. The implication runs one
// way: csPages without csPagesTab stays as it is. Since csLineWeight is always set, itmLWDisp
// shows under any normalised word.
TBrelStyle NormalizeStyle(TBrelStyle s) noexcept {
    s.set(csLineWeight);
    if (s.test(csPagesTab))
        s.set(csPages);
    return s;
}

// Tells a control that has a rule from one the table does not know; StyleControlVisible cannot, as
// it answers true for an unknown name as well.
bool IsStyledControl(std::string_view name) noexcept {
    return Find(name) != nullptr;
}

bool StyleControlVisible(std::string_view name, const TBrelStyle& s, const TStyleContext& ctx) {
    const TRow* row = Find(name);
    if (!row)
        return true;
    const bool debug = s.test(csDebug);
    // The i >= 0 test keeps an absent operand of -1 from being cast to a huge size_t index.
    auto has = [&](int i) { return i >= 0 && s.test(size_t(i)); };
    // Includes debug, so the Help rule needs no debug term of its own.
    const bool help = ctx.HelpItemVisible || debug;
    switch (row->Rule) {
    case TRule::Item:
        return has(row->A) || debug;
    case TRule::ItemOr:
        return has(row->A) || has(row->B) || debug;
    case TRule::DebugOnly:
        return debug;
    case TRule::ExportAll:
        return debug || (has(csFileConv) && has(csPages) && ctx.WriteFileAll);
    case TRule::LuHeightMode:
        return debug || (has(csLuFunctions) && ctx.HasLuInterface && ctx.LuMode);
    case TRule::LuVersion:
        return debug || (ctx.LuVersion >= row->Version && has(csLuFunctions));
    // The version picks the one item that counts. With host version 1.4, csNetEdit shows
    // sbnMakePoly and csLuFunctions alone does not; from 1.5 on it is the other way round. Without
    // a host the version is 0, so csNetEdit decides.
    case TRule::LuOrNet:
        return debug || has(ctx.LuVersion >= row->Version ? csLuFunctions : csNetEdit);
    case TRule::Wheel:
        return debug || ctx.WheelConfig;
    case TRule::FontDel:
        return debug || (has(csFontEdit) && !has(csLuFunctions));
    case TRule::HCalcMode:
        return debug || has(csLuFunctions) || (has(csReadDxf) && ctx.ValidZRestrain);
    case TRule::Help:
        return help;
    // help already contains debug, so when help is false debug is false too and the second branch
    // hides the control. The same holds for HelpAbout.
    case TRule::HelpPdf:
        return help ? (has(csLuFunctions) || debug) : debug;
    case TRule::HelpAbout:
        return help ? (has(csLuFunctions) || has(csNetEdit) || debug) : debug;
    }
    return true;
}

// Scans the table for the tag. The flags follow no fixed offset (132 gives 67, 133 gives 66, 205
// gives 105, 206 gives 213), so a new tag needs its own entry. The comparison is made in int, so a
// tag beyond 16 bits matches nothing instead of wrapping onto an entry.
int32_t ToolFlagOfTag(int32_t tag) noexcept {
    // The array size is spelled out and has to grow with an added entry, or the initialiser no
    // longer compiles.
    static constexpr std::array<std::pair<int16_t, int16_t>, 47> kTable{{
        {20, 19},   {21, 16},   {22, 20},   {25, 17},   {26, 18},   {30, 96},   {40, 98},   {105, 42},
        {110, 48},  {120, 80},  {121, 81},  {122, 82},  {130, 64},  {131, 65},  {132, 67},  {133, 66},
        {140, 101}, {141, 102}, {142, 103}, {143, 104}, {149, 111}, {150, 21},  {151, 22},  {160, 112},
        {161, 113}, {162, 114}, {163, 115}, {164, 116}, {165, 117}, {166, 118}, {167, 119}, {168, 120},
        {169, 121}, {180, 128}, {200, 144}, {201, 145}, {202, 146}, {203, 147}, {204, 148}, {205, 105},
        {206, 213}, {207, 214}, {208, 215}, {209, 216}, {210, 217}, {211, 218}, {300, 176},
    }};
    for (const auto& [t, f] : kTable)
        if (t == tag)
            return f;
    return 0;
}

// Joins the enabled kinds in a fixed order: with bTanten and bCP set the text is "[端/CP]", with no
// kind set it is "[]". When bSnap is off the other fields are not looked at, bSnapOnly included.
std::string SnapStatusText(const TSnapRec& snap) {
    if (!snap.bSnap)
        return "スナップ機能OFF";
    std::string kinds;
    auto add = [&](bool on, const char* name) {
        if (!on)
            return;
        // The slash goes in front of a kind unless it is the first one added, so kinds that are
        // off leave no stray separator.
        if (!kinds.empty())
            kinds += "/";
        kinds += name;
    };
    add(snap.bTanten, "端");
    add(snap.bKouten, "交");
    add(snap.bCP, "CP");
    add(snap.bTouroku, "登");
    add(snap.bEnshin, "円");
    std::string text = "[" + kinds + "]";
    return snap.bSnapOnly ? "破棄 " + text : text;
}

} // namespace kel
