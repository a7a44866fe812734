#include "engine/editwin/ui/WindowSwitchesUi.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/EditSwitches.h"
#include "engine/editwin/MapSheetCommands.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/render/PlotSwitches.h"
#include "engine/roaddata/DovSyuLine.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

#include <functional>
#include <utility>

namespace kel {

void ConnectWindowSwitches(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    auto item = [&f](const char* name) { return f.Item(name); };
    auto checkable = [&](const char* name, bool on) {
        if (QAction* a = item(name)) {
            a->setCheckable(true);
            a->setChecked(on);
        }
    };
    auto on = [&f](const char* name, auto fn) {
        if (QAction* a = f.Item(name))
            QObject::connect(a, &QAction::triggered, &f, fn);
    };

    // "表示座標系": a radio group of the three systems, checked from the
    // window when it opens; a choice stores the system without a redraw.
    auto* systems = new QActionGroup(&f);
    const std::pair<const char*, int32_t> kSystems[] = {{"itmCivil", 0}, {"itmMath", 1}, {"itmMM", 2}};
    for (const auto& [name, tag] : kSystems)
        if (QAction* a = item(name)) {
            a->setCheckable(true);
            a->setChecked(tag == 0);
            systems->addAction(a);
            on(name, [&m, tag = tag] { m.SetPlotAxisMode(tag); });
        }
    if (QMenu* n16 = f.Menu("N16"))
        QObject::connect(n16, &QMenu::aboutToShow, &f, [&f, &m] {
            const int32_t mode = m.GetPlotAxisMode();
            const char* name = mode == 0 ? "itmCivil" : mode == 1 ? "itmMath" : mode == 2 ? "itmMM" : nullptr;
            if (name && f.Item(name))
                f.Item(name)->setChecked(true);
        });

    // The switches of "状態設定": the first two only keep their check.
    checkable("itmProgress", true);
    checkable("itmClip", true);
    for (const char* name :
         {"itmExtFont2", "itmPrintOffset", "itmGrayScale", "itmWriteDxf", "itmBmpIn", "itmPdfIn",
          "itmMFontMode", "itmZoomLimit", "itmDrawOrder", "itmDrawOrder2", "itmIsScalePitch", "itmPieIA",
          "itmTextTransparent", "itmAutoOrientation", "itmValidLineDim", "itmValidZRestrain", "itmDivRect"})
        checkable(name, false);
    auto library = [&](const char* name, void (*set)(bool)) {
        on(name, [&f, name, set] { set(f.Item(name)->isChecked()); });
    };
    library("itmPieIA", &brelSetPieIAFlg);
    library("itmValidLineDim", &brelSetValidLineDim);
    library("itmValidZRestrain", &brelSetValidZRestrain);
    on("itmDivRect", [&m] { m.AllRedraw(); });
    // Opening the Debug menu reads the switches again (the height-suppression
    // check follows only its own clicks).
    if (QMenu* debug = f.Menu("itmDebug"))
        QObject::connect(debug, &QMenu::aboutToShow, &f, [&f, &m] {
            const std::pair<const char*, bool> marks[] = {
                {"itmBmpIn", brelGetBmpIn()},
                {"itmPdfIn", brelGetPdfIn()},
                {"itmZoomLimit", brelGetZoomLimit()},
                {"itmDrawOrder", brelGetDrawOrder()},
                {"itmDrawOrder2", m.GetDrawOrder()},
                {"itmIsScalePitch", HasStyle(m.GetCadStyle(), kStyleScalePitch)},
                {"itmMFontMode", brelGetMFontMode()},
                {"itmPieIA", brelGetPieIAFlg()},
                {"itmAutoOrientation", brelGetAutoOrientation()},
                {"itmValidLineDim", brelGetValidLineDim()},
                {"itmExtFont2", ReadRegExtFont2()},
            };
            for (const auto& [name, value] : marks)
                if (QAction* a = f.Item(name))
                    a->setChecked(value);
        });

    // Reload and the fixed window sizes (left and top kept).
    on("N4", [&m] { m.DovReload(); });
    const std::pair<const char*, QSize> kSizes[] = {
        {"N6004001", {600, 400}}, {"N6404801", {640, 480}}, {"N8006001", {800, 600}}};
    for (const auto& [name, size] : kSizes)
        on(name, [&f, size = size] {
            const QRect g = f.geometry();
            f.setGeometry(g.left(), g.top(), size.width(), size.height());
        });

    // "テーブル整理".
    const std::pair<const char*, int32_t> kTables[] = {{"N7", 1}, {"N10", 2}, {"N12", 4}};
    for (const auto& [name, kinds] : kTables)
        on(name, [&m, kinds = kinds] { TableCleanUpCommand(m, kinds); });

    // The background map: grey and brightness redraw; one brightness at a
    // time, "100%(&0)" first.
    checkable("itmGray_NetBG", false);
    on("itmGray_NetBG", [&m] { m.AllRedraw(); });
    auto* bright = new QActionGroup(&f);
    for (const char* name :
         {"itmNetBr050", "itmNetBr060", "itmNetBr070", "itmNetBr080", "itmNetBr090", "itmNetBr100"})
        if (QAction* a = item(name)) {
            a->setCheckable(true);
            a->setChecked(std::string_view(name) == "itmNetBr100");
            bright->addAction(a);
            on(name, [&m] { m.AllRedraw(); });
        }

    // The duplicate-removal button runs its menu item.
    if (QToolButton* b = f.Button("sbnRemoveDup"))
        QObject::connect(b, &QToolButton::clicked, &f, [&f] {
            if (QAction* a = f.Item("itmRemoveDup"))
                a->trigger();
        });
}

} // namespace kel
