/*
 * Keeps the one factory table, built at its first use, and ties a window's close event to Cancel.
 */
#include "engine/tools/ShapeToolForms.h"

#include "engine/editwin/DwaTool.h"

namespace kel {

TShapeToolFormServices& ShapeToolFormServices() noexcept {
    static TShapeToolFormServices s;
    return s;
}

void CancelOnClose(ILuToolForm& form, TBrelToolManager* mgr) {
    form.OnClose = [mgr] {
        if (mgr)
            mgr->Cancel();
    };
}

} // namespace kel
