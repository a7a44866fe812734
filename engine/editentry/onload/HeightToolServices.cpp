// The height tools' services from modules the tools do not link, installed
// when the library that holds them all is loaded: the line style dialog of
// the 3D view support for the cut-line and section drawing dialogs, and
// the LandXML criteria version that decides the soil-layer dialog's
// change-rate column.
#include "engine/glview/ui/LineSetUpDlg.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/tools/SettingsDialogs.h"
#include "engine/tools/ui/CutLineSetupForm.h"

namespace {
const bool gInstalled = [] {
    kel::LineStyleDialogService() = [](QWidget* parent, int mode, const std::u16string& title,
                                       kel::TLineStyle& style) {
        kel::TLineStyle chosen{};
        if (!kel::ShowLineSetUpDlgW(mode, style.nStyle, style.nColor, title, chosen, parent))
            return false;
        style = chosen;
        return true;
    };
    kel::JLXMLVersionService() = [] { return kel::JLXMLVersion(); };
    return true;
}();
} // namespace
