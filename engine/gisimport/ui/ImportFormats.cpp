#include "engine/gisimport/ui/ImportFormats.h"

#include <QApplication>
#include <QFileDialog>

#include "engine/controls/MessageDlg.h"
#include "platform/sys/KelError.h"

#include <filesystem>

namespace kel {

void RegisterImportFormFormat(const char* name, std::vector<std::string> extensions, const char* description,
                              TDwaOpenFileType kind, int32_t helpContext, TImportFormRun run,
                              TFormatSniffer sniff) {
    TExchangeFormat f;
    f.Name = name;
    f.Extensions = std::move(extensions);
    f.Description = description;
    f.OpenKind = kind;
    f.OpenGate = FormatSwitches({fsDebug, fsDm});
    f.HelpContext = helpContext;
    f.Options = foImportDialog;
    f.Sniff = std::move(sniff);
    f.Read = [run = std::move(run)](const TFormatReadArgs& a) {
        TFormatReadResult r{kReaderCancelled, {}};
        const bool named = !a.Dest.empty();
        std::string dov = named ? a.Dest : std::filesystem::path(a.Source).replace_extension(".dov").string();
        if (named) {
            if (run(a.Source, dov, false))
                r = {kReaderOk, dov};
            return r;
        }
        try {
            if (run(a.Source, dov, true))
                r = {kReaderOk, dov};
        } catch (const EKelError& e) {
            dwaMessageDlg(e.what(), mtError, {mbOK}, 0);
            r.Problem = e.what();
        }
        return r;
    };
    RegisterExchangeFormat(std::move(f));
}

void RegisterImportFormConversion(const char* name, TFormatSwitches gate, int32_t helpContext) {
    TExchangeFormat f;
    f.Name = name;
    f.Options = foConversionDialog;
    f.ConvertGate = gate;
    f.ConvertHelpContext = helpContext;
    RegisterExchangeFormat(std::move(f));
}

bool AskDovDestination(std::string& FileName) {
    const QString f =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("図面ファイル保存先"),
                                     QString::fromStdString(FileName), QStringLiteral("図面ファイル(*.dov)"));
    if (f.isEmpty())
        return false;
    FileName = f.toStdString();
    return true;
}

} // namespace kel
