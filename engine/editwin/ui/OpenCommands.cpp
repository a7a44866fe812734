#include "engine/editwin/ui/OpenCommands.h"

#include "engine/controls/ui/ControlState.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/editwin/ui/SaveDialogsUi.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QToolButton>

#include <algorithm>

namespace kel {

namespace {

std::string FolderOfFile(const std::string& file) {
    const size_t at = file.find_last_of('/');
    return at == std::string::npos ? std::string() : file.substr(0, at + 1);
}

bool Contains(const std::vector<int32_t>& v, int32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

std::string TKelAD00Form::AskConvertedFile(const std::string& proposed) {
    TOtSaveDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("図面ファイル保存先"));
    dlg.SetFilter("Kel 図面ファイル(*.dov)|*.dov");
    dlg.setDefaultSuffix(QStringLiteral("dov"));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    const std::string folder = FolderOfFile(proposed);
    if (!folder.empty())
        dlg.setDirectory(QString::fromStdString(folder));
    dlg.SetFileName(proposed.substr(folder.size()));
    if (!dlg.Execute())
        return {};
    // A file the converter cannot write is its output-name error.
    return dlg.FileName();
}

void TKelAD00Form::SetConverting(bool on) {
    if (on) {
        FConvertingHadFocus = isActiveWindow();
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (FConvertingHadFocus)
        activateWindow();
    FConvertingHadFocus = false;
}

bool OpenFileCommand(TKelAD00Form& f, bool newWindow) {
    TEditWindow& m = f.Model();
    const TOpenDialogFilter filter = OpenDialogFilter(m.GetCadStyle().test(size_t(csDebug)));
    TLuOpenDialog dlg(&f);
    dlg.setWindowTitle(newWindow ? QStringLiteral("図面を新しいウィンドウで開く")
                                 : QStringLiteral("図面を開く"));
    dlg.SetFilter(filter.Filter);
    dlg.SetUnitIndex(ReadRegInteger("DXFIN", "UnitFlg", 0));
    dlg.SetChecked(ReadRegBool("DXFIN", "EqualFolder", true));
    dlg.SetSpDivCount(ReadRegInteger("TeskLu", "SpLineDivCount", 20));
    dlg.SetSpRead(ReadRegBool("DXFIN", "SpRead", true));
    dlg.SetSplineOptUse(ReadRegBool("TeskLu", "SpLineOptimization", true));
    dlg.SetSplineOptCapa(ReadRegDouble("TeskLu", "SpLineOptimizationCapacity", 0.01));
    dlg.SetFilterIndex(std::max(1, ReadRegInteger("TeskLu", "OpenDlgFilterIndex", 0)));
    auto enable = [&] {
        dlg.SetControlEnabled(Contains(filter.OptionIndexes, dlg.FilterIndex()));
        dlg.SetSpDivCountEnabled(Contains(filter.SpDivIndexes, dlg.FilterIndex()));
    };
    enable();
    dlg.OnTypeChange = enable;
    const std::string dir = ReadRegFolder("OPENPATH");
    if (!dir.empty())
        dlg.setDirectory(QString::fromStdString(dir));
    const int32_t host = m.GetGeneHelpContext(newWindow ? mhLuOpnNew : mhLuOpn);
    if (host > 0) {
        dlg.SetHelpFile(FromAnsi(m.GetGeneHelpFile()));
        dlg.SetHelpContext(host);
    } else if (m.ToolMgr().IsLuMode()) {
        dlg.SetHelpFile(m.ToolMgr().HelpFile());
        dlg.SetHelpContext(newWindow ? 8000 : 7000);
    }
    dlg.SetShowHelp(dlg.HelpContext() != 0);
    if (!dlg.Execute())
        return false;
    // The dialog's choices reach the settings file in one write.
    TRegWriteBatch batch;
    WriteRegInteger("DXFIN", "UnitFlg", dlg.UnitIndex());
    WriteRegBool("DXFIN", "EqualFolder", dlg.Checked());
    WriteRegInteger("TeskLu", "SpLineDivCount", dlg.SpDivCount());
    WriteRegBool("DXFIN", "SpRead", dlg.SpRead());
    WriteRegBool("TeskLu", "SpLineOptimization", dlg.SplineOptUse());
    WriteRegDouble("TeskLu", "SpLineOptimizationCapacity", dlg.SplineOptCapa());
    WriteRegInteger("TeskLu", "OpenDlgFilterIndex", dlg.FilterIndex());
    const std::string file = dlg.FileName();
    bool opened = false;
    if (newWindow) {
        // The new window opens where this one is now.
        SaveFormPosition(&f);
        opened = m.OpenDov(file, dlg.UnitIndex(), true, dlg.Checked(), dlg.SpRead());
    } else {
        // The save question first: a failed save or Cancel keeps the page.
        opened = m.OpenCommand(file, dlg.UnitIndex(), dlg.Checked(), dlg.SpRead());
    }
    WriteRegFolder(FolderOfFile(file), "OPENPATH");
    f.RefreshPages();
    return opened;
}

void ConnectOpenCommands(TKelAD00Form& f) {
    auto on = [&f](const char* item, bool newWindow) {
        if (QAction* a = f.Item(item))
            QObject::connect(a, &QAction::triggered, &f, [&f, newWindow] { OpenFileCommand(f, newWindow); });
        if (QToolButton* b = f.Button(item))
            QObject::connect(b, &QToolButton::clicked, &f,
                             [&f, newWindow] { OpenFileCommand(f, newWindow); });
    };
    on("itmOpen", false);
    on("sbnOpen", false);
    on("itmNewOpen", true);
    on("sbnNew", true);
}

} // namespace kel
