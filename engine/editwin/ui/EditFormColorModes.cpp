/*
 * Works out the colour mode an edit window draws its figures in, sets it on the engine for a plot,
 * and connects the menu items that change it. GetShapeColorMode reduces the style word, the
 * checked items and the tool state to a small number, which UpdatePlotColorMode translates into
 * the engine's value when PlotColorScope asks for it. ConnectColorModes looks its items up by
 * name, so the menus must be built before it runs.
 */
#include "engine/editwin/ui/EditFormColorModes.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/editwin/internal/DrawPassScope.h"
#include "engine/editwin/ui/EditForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <string>

namespace kel {

namespace {

constexpr int32_t kHeightSuppressionTool = 115;

bool Checked(const TKelAD00Form& f, const char* name) {
    const QAction* a = f.Item(name);
    return a && a->isChecked();
}

} // namespace

// Without csLuFunctions and csDebug the first branch gives 1 whatever is checked; otherwise the
// checked item decides, itmColorEle giving 3. This version never returns 2, but an override may.
int32_t TKelAD00Form::GetShapeColorMode() {
    const TBrelStyle s = Style();
    const bool debug = s.test(csDebug);
    if (debug || !brelGetValidZRestrain() || !s.test(csReadDxf)) {
        if ((!s.test(csLuFunctions) && !debug) || Checked(*this, "itmColorShape"))
            return 1;
        return Checked(*this, "itmColorEle") ? 3 : 0;
    }
    // The suppression mode: levels only while its tool runs or waits.
    const TBrelToolManager& tools = FModel->ToolMgr();
    // The waiting tool counts too, so the level colours stay while another tool runs in front of
    // it.
    const bool suppressing = tools.ToolFlg() == kHeightSuppressionTool ||
                             (tools.BkTool() && tools.BkTool()->ToolFlg() == kHeightSuppressionTool);
    return suppressing ? 0 : 1;
}

void TKelAD00Form::SetShapeColorMode(int32_t mode) {
    // Any mode other than 1 or 3, so also 2, checks itmColorNorm. setChecked does not emit
    // triggered, so the menu handler stays silent: the redraw is made here and the registry value
    // is left alone.
    const char* name = mode == 1 ? "itmColorShape" : mode == 3 ? "itmColorEle" : "itmColorNorm";
    if (QAction* a = Item(name))
        a->setChecked(true);
    FModel->AllRedraw();
}

// The caller must hold the result in a local variable for the whole plot; a discarded one restores
// the old mode before anything is drawn.
TColorModeRestore TKelAD00Form::PlotColorScope() {
    int32_t mode = 0;
    uint32_t colour = 0;
    UpdatePlotColorMode(mode, colour);
    return TColorModeRestore{mode, colour};
}

void TKelAD00Form::UpdatePlotColorMode(int32_t& mode, uint32_t& colour) {
    // Read before the set below, because the scope restores exactly these two values; an override
    // has to fill them as well.
    brelGetColorMode(&mode, &colour);
    int32_t value = 160;
    switch (GetShapeColorMode()) {
    case 1:
        value = ColorMode;
        break;
    case 2:
        value = 17;
        break;
    case 3:
        value = 162;
        break;
    default:
        // These are the conditions under which GetShapeColorMode follows the tool, so its 0
        // becomes 161 there and 160 when it came from the menu.
        value = !Style().test(csDebug) && brelGetValidZRestrain() && Style().test(csReadDxf) ? 161 : 160;
        break;
    }
    brelSetColorMode(value, palColor);
}

void ConnectColorModes(TKelAD00Form& f) {
    auto on = [&f](const char* name, auto fn) {
        if (QAction* a = f.Item(name))
            QObject::connect(a, &QAction::triggered, &f, fn);
    };
    // One shape colour mode at a time, as the user last chose it (the
    // window is not shown yet: nothing to redraw).
    auto* modes = new QActionGroup(&f);
    for (const char* name : {"itmColorNorm", "itmColorEle", "itmColorShape"})
        if (QAction* a = f.Item(name)) {
            a->setCheckable(true);
            modes->addAction(a);
            // Qt updates the check marks before triggered, so GetShapeColorMode already sees the
            // new choice.
            on(name, [&f] {
                f.Model().AllRedraw();
                WriteRegInteger("ZUROZADUZ", "ShapeColorMode", f.GetShapeColorMode());
            });
        }
    {
        const int32_t stored = ReadRegInteger("ZUROZADUZ", "ShapeColorMode", 0);
        // A missing or unknown stored value falls back to itmColorNorm.
        const char* name = stored == 1 ? "itmColorShape" : stored == 3 ? "itmColorEle" : "itmColorNorm";
        if (QAction* a = f.Item(name))
            a->setChecked(true);
    }

    // "単色表示(黒)" (tag 1) and "カラー(8色)": the figure-colour display.
    const std::pair<const char*, int32_t> kColours[] = {{"N21", 17}, {"N22", 64}};
    // The init capture copies mode, since C++17 lambdas cannot capture a structured binding by
    // name.
    for (const auto& [name, mode] : kColours)
        on(name, [&f, mode = mode] {
            f.ColorMode = mode;
            f.palColor = 0;
            f.DovPlot();
        });

    // The window's own text transparency: every page at once.
    on("itmTextTransparent", [&f] {
        const bool on = f.Item("itmTextTransparent")->isChecked();
        f.Model().Dispatch(EWM_SETPARAM, 207, on ? 0xFF : 0);
        f.Model().AllRedraw();
    });
    if (QMenu* debug = f.Menu("itmDebug"))
        QObject::connect(debug, &QMenu::aboutToShow, &f, [&f] {
            // Read back at each opening so that the tick follows the model's value; any nonzero
            // value counts as on.
            if (QAction* a = f.Item("itmTextTransparent"))
                a->setChecked(f.Model().Dispatch(EWM_GETPARAM, 207, 0) != 0);
        });

    // The master files behind the setup menu's two registration items.
    if (QMenu* setup = f.Menu("itmSetup"))
        QObject::connect(setup, &QMenu::aboutToShow, &f, [&f] {
            if (!f.Model().IsDebug() && !f.Model().IsKelMode())
                return;
            const TWindowViewServices& sv = WindowViewServices();
            const std::pair<const char*, const std::function<std::string()>*> kItems[] = {
                {"itmFrameMst", &sv.FrameMasterFile}, {"itmRasterSetup", &sv.RasterMasterFile}};
            for (const auto& [name, file] : kItems) {
                QAction* a = f.Item(name);
                if (!a || !a->isVisible())
                    continue;
                // An unset service leaves the brackets empty.
                const QString path = *file ? QString::fromStdString((*file)()) : QString();
                a->setText(std::string_view(name) == "itmFrameMst"
                               ? QStringLiteral("図枠登録[%1](&Z)...").arg(path)
                               : QStringLiteral("ラスタ図形登録[%1](&R)...").arg(path));
            }
        });
}

} // namespace kel
