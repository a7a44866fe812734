// The writing side of LandXML: the save dialog's row and the writer of
// the page's surface.
#include "engine/editwin/EditExchange.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLSave.h"

#include <filesystem>

namespace kel::landxml {

TLandXMLOptionsDialog& LandXMLOptionsDialog() {
    static TLandXMLOptionsDialog dialog;
    return dialog;
}

void InstallLandXMLExchange() {
    TExchangeFormat f;
    f.Name = kLandXMLFormat;
    f.Extensions = {".xml"};
    f.SaveRows = {{stLandXML, "LandXMLファイル (*.xml)", ".xml", 100, FormatSwitches({fsHeightEdit})}};
    f.Options = foSurface;
    f.Write = [](const TFormatWriteArgs& a) {
        try {
            if (!a.Surface)
                return false;
            // A document without a project name is named after the page's
            // drawing; the user confirms the header in the settings dialog.
            InstallLandXMLLuxChunks();
            if (TLandXMLInfo* info = LuxLandXMLInfo(*a.Surface); info && info->projectName.empty())
                info->projectName = std::filesystem::path(a.ProjectFile).stem().string();
            if (const TLandXMLOptionsDialog& ask = LandXMLOptionsDialog(); ask && !ask(*a.Surface)) {
                if (a.Cancelled)
                    *a.Cancelled = true;
                return false;
            }
            return SaveLuxAsLandXML(*a.Surface, a.ProjectFile, a.OutFile);
        } catch (const std::exception&) {
            return false;
        }
    };
    RegisterExchangeFormat(std::move(f));
}

} // namespace kel::landxml

// The LandXML reader: the conversion dialog's .xml import and the edit
// window's import of .xml files, both through the settings dialog.
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/landxml/LandXMLImport.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLSave.h"

#include "engine/landxml/LandXMLText.h"

#include <filesystem>

namespace kel::landxml {

void InstallLandXMLImportEntries() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The edit window opens .xml files through the settings dialog, the
    // drawing beside the source; the conversion dialog (with the project
    // library) into the drawing it names.
    TExchangeFormat f;
    f.ConvertGate = FormatSwitches({fsProjel});
    f.ConvertHelpContext = kLandXMLImportHelpContext;
    f.Name = kLandXMLFormat;
    f.Extensions = {".xml"};
    f.Description = "LandXMLファイル";
    f.OpenKind = TDwaOpenFileType::mftXml;
    f.OpenGate = FormatSwitches({fsDebug, fsDm});
    f.HelpContext = 7400;
    f.Options = foImportDialog | foConversionDialog;
    f.Sniff = [](std::string_view head) { return head.find("<LandXML") != std::string_view::npos; };
    f.Read = [](const TFormatReadArgs& args) {
        TLandXMLImportArgs a;
        a.XmlFile = args.Source;
        a.DovFile = args.Dest.empty() ? std::filesystem::path(args.Source).replace_extension(".dov").string()
                                      : args.Dest;
        a.Silent = false;
        a.HelpContext = args.HelpContext;
        TFormatReadResult r{kReaderCancelled, {}};
        // The drawing beside the source is named here, not by a dialog that
        // asks: a drawing already there is overwritten only when the user
        // says so.
        if (args.Dest.empty() && !MayOverwrite(a.DovFile))
            return r;
        if (LandXMLInEx(a))
            r = {kReaderOk, a.DovFile};
        return r;
    };
    RegisterExchangeFormat(std::move(f));
}

} // namespace kel::landxml
