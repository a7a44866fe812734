#include "engine/gisimport/DmIn.h"

#include "engine/formats/ExchangeFormats.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"

#include <filesystem>

namespace kel {

namespace {

TDmInForm& Form() {
    static TDmInForm f;
    return f;
}

} // namespace

void SetDmInForm(TDmInForm AForm) {
    Form() = std::move(AForm);
}

bool RunDmInForm(const std::string& DmFile, std::string& DovFile, const TDmSaveDialogRun* ADialog) {
    TDmHeadCtrl ctrl;
    if (!ctrl.CreateDmList(DmFile) || !Form())
        return false;
    TDmInChoice choice;
    choice.Opt.Init();
    choice.HasDialog = ADialog && *ADialog;
    if (!Form()(ctrl, choice))
        return false;
    if (choice.HasDialog) {
        if (choice.Folder) {
            if (!(*ADialog)(DovFile))
                return false;
        } else {
            DovFile = std::filesystem::path(DmFile).replace_extension(".dov").string();
            if (!MayOverwrite(DovFile)) {
                DovFile.clear();
                return false;
            }
        }
    }
    choice.Opt.IsSpRead = true;
    choice.Opt.IsNotMergin = true;
    // The adjustment's own result is not the import's.
    const std::unique_ptr<IDmConvertProgress> progress = NewDmProgress();
    ConvertDmFiles(ctrl.HeadList(), DovFile, &choice.Opt, progress.get());
    return true;
}

bool DmInToFile(const std::string& DmFile, const std::string& DovFile) {
    std::string dov = DovFile;
    return RunDmInForm(DmFile, dov, nullptr);
}

} // namespace kel

extern "C" KEL_EXPORT std::uint8_t brelDmIn(const char* DmFile, const char* DovFile) {
    if (!DmFile || !DovFile)
        return 0;
    return kel::CBoundary(std::uint8_t(0), [&]() -> std::uint8_t {
        return kel::DmInToFile(kel::AnsiFileName(DmFile), kel::AnsiFileName(DovFile)) ? 1 : 0;
    });
}
