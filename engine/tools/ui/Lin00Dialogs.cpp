#include "engine/tools/ui/Lin00Dialogs.h"

#include "engine/editwin/EditExchange.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "engine/tools/ui/HeightToolForms.h"

#include <QWidget>

namespace kel {

void WireLin00Dialogs(TLuLin00Form* f) {
    if (!f)
        return;
    f->PickColor = [](QWidget* owner, int32_t& colour) {
        const auto& dialog = EditExchangeServices().SxfColorDialog;
        return dialog && dialog(colour, true, owner ? uintptr_t(owner->winId()) : 0, 0);
    };
    f->PickLineStyle = [](QWidget* owner, int32_t& style) {
        TLineStyle chosen{};
        if (!ShowLineSetUpDlgW(5, style, 7, u"線種設定", chosen, owner))
            return false;
        style = chosen.nStyle;
        return true;
    };
}

} // namespace kel
