#include "engine/editwin/ui/EditCommandsUi.h"

#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/HeightCommands.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/editwin/ui/DovTableForm.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/FigTableForm.h"
#include "engine/editwin/ui/LayerForm.h"
#include "engine/editwin/ui/LineStyleForm.h"
#include "engine/tin/LuxFile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <tuple>

namespace kel {

namespace {

QWidget* OwnerWidget(void* owner) {
    // The window model's form pointer is the model itself; the active
    // window owns the box.
    (void)owner;
    return QApplication::activeWindow();
}

// The window's dialog of that class. The forms have no meta-object of
// their own, so Qt's typed lookup would take any dialog child.
template <class T> T* FindForm(QObject& owner) {
    for (QDialog* d : owner.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (auto* t = dynamic_cast<T*>(d))
            return t;
    return nullptr;
}

} // namespace

void InstallCommandMessageBoxes() {
    TEditDialogServices& sv = EditDialogServices();
    // After an undo or redo an open layer dialog of the window reloads.
    if (!sv.LayerDialogChanged)
        sv.LayerDialogChanged = [](IBrelInterface* window) {
            for (TKelAD00Form* f : TKelAD00Form::LiveForms())
                if (static_cast<IBrelInterface*>(&f->Model()) == window)
                    if (auto* dlg = FindForm<TKelAD01Form>(*f); dlg && dlg->isVisible())
                        dlg->UpdateInsideLayer();
        };
    if (!sv.Ask)
        sv.Ask = [](void* owner, const std::string& text, TAskKind kind, TAskIcon icon) {
            const auto buttons = kind == TAskKind::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                         : QMessageBox::Ok | QMessageBox::Cancel;
            QMessageBox box(icon == TAskIcon::Warning ? QMessageBox::Warning : QMessageBox::Question,
                            QStringLiteral("確認"), QString::fromStdString(text), buttons,
                            OwnerWidget(owner));
            const int answer = box.exec();
            return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
        };
    if (!sv.Inform)
        sv.Inform = [](void* owner, const std::string& text, TAskIcon icon) {
            QMessageBox box(icon == TAskIcon::Warning ? QMessageBox::Warning : QMessageBox::Information,
                            QStringLiteral("情報"), QString::fromStdString(text), QMessageBox::Ok,
                            OwnerWidget(owner));
            box.exec();
        };
}

namespace {

// The undo and redo items and buttons follow the history; clearing it is
// on while it holds anything.
void UpdateUndoItems(TKelAD00Form& f) {
    TUndoManager* u = f.Model().GetUndoList();
    const bool shown = f.Item("itmUndo") && f.Item("itmUndo")->isVisible();
    const bool canUndo = shown && u->CanUndo(), canRedo = shown && u->CanRedo();
    f.Item("itmUndo")->setEnabled(canUndo);
    f.Item("itmRedo")->setEnabled(canRedo);
    // A tool-bar button follows the enabled state of its bar action.
    for (const auto& [name, on] : {std::pair{"sbnUndo", canUndo}, std::pair{"sbnRedo", canRedo}}) {
        if (auto* holder = f.findChild<QAction*>(QString::fromLatin1(name) + QStringLiteral("_holder")))
            holder->setEnabled(on);
        if (QToolButton* b = f.Button(name))
            b->setEnabled(on);
    }
    if (QAction* a = f.Item("itmClearUndoMemory"))
        a->setEnabled(u->Count() > 0);
}

// The item's command: fn runs when the item is triggered.
template <class Fn> void OnItem(TKelAD00Form& f, const char* item, Fn fn) {
    if (QAction* a = f.Item(item))
        QObject::connect(a, &QAction::triggered, &f, fn);
}

// The commands of the menu items that run at once, the window updated after.
void ConnectCommandItems(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    auto after = [&f] {
        UpdateUndoItems(f);
        f.update();
    };
    OnItem(f, "itmUndo", [&m, after] { m.UndoCommand(), after(); });
    OnItem(f, "itmRedo", [&m, after] { m.RedoCommand(), after(); });
    OnItem(f, "itmClearUndoMemory", [&m, after] { m.ClearUndoMemory(), after(); });
    OnItem(f, "itmRemoveDup", [&m, after] { m.RemoveDuplicates(), after(); });
    OnItem(f, "itmDimInsideAll", [&m, after] { m.DimInsideAll(), after(); });
    OnItem(f, "itmToukaku", [&m, after] { m.ProjectSouthWest(false), m.AllRedraw(), after(); });
    OnItem(f, "N23", [&m, after] { m.ProjectSouthWest(true), m.AllRedraw(), after(); });
    OnItem(f, "N1", [&m] { LayerCheck(m); });
    OnItem(f, "itmDelPhoto", [&m, after] { RemovePhotos(m), after(); });
    if (QToolButton* b = f.Button("btnDelPhoto"))
        QObject::connect(b, &QToolButton::clicked, &f, [&m, after] { RemovePhotos(m), after(); });
    OnItem(f, "itmHeadList", [&f, &m] { brelShowDovTable(m.GetPlotCtl(), &f); });
    OnItem(f, "itmMakeTIN", [&m, after] { MakeTinCommand(m), after(); });
    OnItem(f, "itmOffsetCopyTin", [&m, after] { OffsetCopyTinCommand(m), after(); });
    OnItem(f, "itmDelTin", [&m, after] { DeleteTinCommand(m), after(); });
    OnItem(f, "itmMakeContour", [&m, after] { MakeContourCommand(m), after(); });
    OnItem(f, "itmDelContour", [&m, after] { DeleteContourCommand(m), after(); });
    OnItem(f, "itmZero_CalcHeight", [&m, after] { CalcHeights(m, THeightCalcKind::Zero), after(); });
    OnItem(f, "itmQmb_CalcHeight", [&m, after] { CalcHeights(m, THeightCalcKind::Qmb), after(); });
    OnItem(f, "itmZero_RefHeightText", [&m, after] { RefHeightFromTexts(m), after(); });
    OnItem(f, "itmPolyOpt", [&m, after] { PolyOptCommand(m), after(); });
    OnItem(f, "itmMarkInputed", [&m, after] { MarkInputed(m), after(); });
}

void ConnectDisplaySwitches(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    // The display switches: the button's state goes into the drawing's show
    // bit and the popup item's check; the item inverts its check and then
    // clicks the button.
    for (const auto& [button, item, bit] :
         {std::tuple{"sbnShowTin", "itmShowTin", int(kShowSurface)},
          std::tuple{"sbnShowRst", "itmShowRst", int(kShowRaster)},
          std::tuple{"sbnShowContour", "itmShowContour", int(kShowContour)}}) {
        QToolButton* b = f.Button(button);
        QAction* a = f.Item(item);
        if (!b || !a)
            continue;
        // Init-captures: clang before 16 cannot capture a structured binding.
        QObject::connect(b, &QToolButton::clicked, &f, [&m, b, a, showBit = bit] {
            SetSurfaceShowBit(m, showBit, b->isChecked());
            a->setChecked(b->isChecked());
            m.AllRedraw();
        });
        QObject::connect(a, &QAction::triggered, &f, [b, a] {
            // The click toggles the button into the item's new check.
            b->setChecked(!a->isChecked());
            b->click();
        });
    }
}

// The set-up dialogs: layers, figure visibility and the surface's line styles.
void ConnectSetupDialogs(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    OnItem(f, "itmSetLayer", [&f, &m] {
        auto* dlg = FindForm<TKelAD01Form>(f);
        if (!dlg)
            dlg = new TKelAD01Form(m, &f, [&m] {
                m.ToolMgr().UpdateLayerList();
                m.AllRedraw();
                m.SetModified(true);
            });
        const TBrelStyle style = m.GetCadStyle();
        dlg->SetMode(HasStyle(style, kStyleDebug) || HasStyle(style, kStyleLuFunctions)
                         ? TKelAD01Form::lmEdit
                         : TKelAD01Form::lmNorm);
        dlg->UpdateInsideLayer();
        dlg->show();
        dlg->raise();
    });
    OnItem(f, "itmFigVisible", [&f, &m] {
        m.ToolMgr().AllCancel();
        m.AllRedraw();
        auto* dlg = FindForm<TKelAD03Form>(f);
        if (!dlg) {
            dlg = new TKelAD03Form(m, &f, {});
            dlg->setObjectName("KelAD03Form");
        }
        TKelAD03Form* d = dlg;
        // The block refresh: the window's figure-table list, the host's view
        // notice, the tree again, the page redrawn and marked.
        auto refresh = [&m, d] {
            m.MakeFigInfo();
            m.ParamNotify();
            d->UpdateInsideBlock();
            m.AllRedraw();
            m.SetModified(true);
        };
        dlg->SetRefresh(refresh);
        dlg->SetModified(false);
        dlg->UpdateInsideBlock();
        dlg->exec();
    });
    OnItem(f, "itmLuLineStyle", [&f, &m] {
        m.ToolMgr().AllCancel();
        m.AllRedraw();
        TLuLSetupForm dlg(&f);
        dlg.OnApply = [&m] {
            ApplySystemLayerColours(m);
            m.AllRedraw();
            m.SetModified(true);
        };
        dlg.exec();
        // The surface file keeps the styles the user chose.
        if (TLuxFile* lux = m.GetLux())
            lux->LineStyles().GetRegLuLStyle();
    });
}

void ConnectMenuOpening(TKelAD00Form& f) {
    TEditWindow& m = f.Model();
    // Opening the menus: without a page their commands are off. The edit
    // menu then follows the history (the style may have shown or hidden its
    // items meanwhile) and the photo deletion the drawing's rasters.
    auto enableAll = [](QMenu* menu, bool on) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                a->setEnabled(on);
    };
    if (QMenu* edit = f.Menu("itmEdit"))
        QObject::connect(edit, &QMenu::aboutToShow, &f, [&m, edit, enableAll, &f] {
            const bool pages = m.ListNN() > 0;
            enableAll(edit, pages);
            if (!pages)
                return;
            UpdateUndoItems(f);
            if (QAction* a = f.Item("itmDelPhoto")) {
                bool raster = false;
                for (TBlock* b = m.GetPlotCtl() ? m.GetPlotCtl()->lpTopBlock : nullptr; b && !raster;
                     b = b->lpNext)
                    for (THeader* h = b->lpTop; h && !raster; h = h->lpNext)
                        raster = h->nType == BREL_DIBDATA && h->bPlot;
                a->setEnabled(raster);
            }
        });
    for (const char* name : {"itmModify", "itmSetGrid_Parent"})
        if (QMenu* menu = f.Menu(name))
            QObject::connect(menu, &QMenu::aboutToShow, &f,
                             [&m, menu, enableAll] { enableAll(menu, m.ListNN() > 0); });
    if (QMenu* show = f.Menu("Show1"))
        QObject::connect(show, &QMenu::aboutToShow, &f, [&m, &f] {
            const bool pages = m.ListNN() > 0;
            for (const char* n : {"itmReDraw", "itmZoomBase", "itmModelView", "itmShowRaster"})
                if (QAction* a = f.Item(n))
                    a->setEnabled(pages);
            if (QAction* a = f.Item("itmShowRaster")) {
                a->setCheckable(true);
                a->setChecked(pages && m.GetLux() && !m.GetLux()->LuRstList().empty());
            }
        });
    if (QMenu* setup = f.Menu("itmSetup"))
        QObject::connect(setup, &QMenu::aboutToShow, &f, [&m, &f] {
            for (const char* n :
                 {"itmSetLayer", "itmFigVisible", "itmLuLineStyle", "itmDMGrid1", "itmCsInfo"})
                if (QAction* a = f.Item(n))
                    a->setEnabled(m.ListNN() > 0);
        });
}

} // namespace

void ConnectEditCommands(TKelAD00Form& f) {
    InstallCommandMessageBoxes();
    TEditWindow& m = f.Model();
    m.GetUndoList()->OnUpdateUndo = [&f](TUndoManager*) { UpdateUndoItems(f); };
    ConnectCommandItems(f);
    ConnectDisplaySwitches(f);
    ConnectSetupDialogs(f);
    // The buttons click their menu items.
    for (const auto& [button, item] : {std::pair{"sbnUndo", "itmUndo"}, std::pair{"sbnRedo", "itmRedo"}})
        if (QToolButton* b = f.Button(button))
            QObject::connect(b, &QToolButton::clicked, &f, [&f, name = item] { f.Item(name)->trigger(); });
    if (QAction* a = f.Item("itmDimAll"))
        a->setVisible(true);
    if (QAction* a = f.Item("itmDimInsideAll"))
        a->setEnabled(true);
    ConnectMenuOpening(f);
    QObject::connect(f.Item("itmUndo"), &QAction::visibleChanged, &f, [&f] { UpdateUndoItems(f); });
    UpdateUndoItems(f);
}

} // namespace kel
