// The height tools' services from modules the tools do not link, installed
// by the start list of the library that holds them all.
#include "engine/editentry/start/HeightToolServices.h"

#include "engine/editentry/EditEntry.h"
#include "engine/editentry/PreviewWindow.h"
#include "engine/glview/ui/LineSetUpDlg.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/tools/SettingsDialogs.h"
#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <cstring>
#include <filesystem>

namespace {

// Each page written to the library's data folder under the drawing's name
// and the line's number.
std::uint64_t OpenSectionPreview(QWidget* owner, kel::IBrelInterface* window,
                                 const std::vector<kel::TDovFileList>& pages) {
    using namespace kel;
    const std::string folder =
        std::filesystem::path(win::ModulePathOf(reinterpret_cast<const void*>(&OpenSectionPreview)))
            .parent_path()
            .string();
    const std::string drawing = window ? FromAnsi(window->CurFileName()) : std::string();
    std::vector<std::string> names;
    for (const TDovFileList& e : pages)
        names.push_back(SectionOutFileName(
            folder, drawing,
            FromAnsi(std::string_view(e.lpComment, strnlen(e.lpComment, sizeof e.lpComment)))));
    return OpenSectionPreviewWindow(owner, pages, names, window ? window->GetHelpInterface() : nullptr);
}

} // namespace

void kel::InstallHeightToolServices() {
    kel::LineStyleDialogService() = [](QWidget* parent, int mode, const std::u16string& title,
                                       kel::TLineStyle& style) {
        kel::TLineStyle chosen{};
        if (!kel::ShowLineSetUpDlgW(mode, style.nStyle, style.nColor, title, chosen, parent))
            return false;
        style = chosen;
        return true;
    };
    kel::JLXMLVersionService() = [] { return kel::JLXMLVersion(); };
    kel::SectionPreviewServices().Open = &OpenSectionPreview;
    kel::SectionPreviewServices().Destroy = [](std::uint64_t handle) { ::brelDestroyEditWindow(handle); };
}
