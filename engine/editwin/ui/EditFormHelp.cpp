// The window's help: the help key and the help items, each shown through
// one routine that opens a help file's page or, when the file is missing,
// asks the host program for its own help.
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/Codec.h"

#include <QCoreApplication>

namespace kel {

QObject* FindAppWindow() {
    return QCoreApplication::instance();
}

bool ShowHelpFile(const std::string& file, uint32_t command, int64_t data) {
    if (!file.empty() && THelpFolder::Resolve(file)) {
        if (HelpFileCommand(file, command, data) != 0)
            return true;
        DbgAddStringP("Drafton", ("no help page: " + file + " " + std::to_string(data)).c_str());
        return false;
    }
    // No such help file: the host program may show its own help.
    if (QObject* app = FindAppWindow()) {
        QCoreApplication::postEvent(app, new TEditHostEvent(EWM_APP_HELP, command, intptr_t(data)));
        return true;
    }
    return false;
}

bool TKelAD00Form::ShowHelp(const std::string& file, int32_t context) {
    const bool contents = context == -1;
    return ShowHelpFile(file, contents ? HELP_CONTENTS : HELP_CONTEXT, contents ? 0 : context);
}

bool TKelAD00Form::ShowHelp(const AnsiString& file, int32_t context) {
    return ShowHelp(FromAnsi(file), context);
}

void TKelAD00Form::HelpClick() {
    TBrelToolManager& mgr = FModel->ToolMgr();
    const int32_t context = FModel->GetGeneHelpContext(mgr.GetDwaHelpGeneFlg());
    if (context >= 0) {
        ShowHelp(FModel->GetGeneHelpFile(), context);
        return;
    }
    // The GUI-setup tool has the help its host set on the GUI button.
    if (mgr.ToolFlg() == 21 && (!FModel->GuiHelpFile().empty() || FModel->GuiHelpContext() != 0)) {
        ShowHelp(FModel->GuiHelpFile(), FModel->GuiHelpContext());
        return;
    }
    ShowHelp(mgr.HelpFile(), mgr.ContextID());
}

void TKelAD00Form::ContentsClick() {
    TBrelToolManager& mgr = FModel->ToolMgr();
    const int32_t context = FModel->GetGeneHelpContext(mhContent);
    if (context >= 0) {
        ShowHelp(FModel->GetGeneHelpFile(), context);
        return;
    }
    ShowHelp(mgr.HelpFile(), mgr.IsLuMode() ? 1000 : ConvertHelpContext(1000));
}

} // namespace kel
