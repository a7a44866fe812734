// The reading side of DXF and DWG (one reader each for the edit window's
// open command and the conversion dialog), and the raster and PDF kinds of
// the conversion dialog, as exchange-format records.
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/DwgImport.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/RasterImport.h"
#include "engine/raster/DibFormats.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <mutex>

namespace kel {

namespace {

// A DXF file opens with a group code 0 and SECTION (or a 999 comment), a
// binary one with its sentinel.
bool LooksLikeDxf(std::string_view head) {
    if (head.starts_with("AutoCAD Binary DXF"))
        return true;
    size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
        ++i;
    const std::string_view rest = head.substr(i);
    for (std::string_view code : {std::string_view("0"), std::string_view("999")})
        if (rest.starts_with(code) && rest.size() > code.size() &&
            (rest[code.size()] == '\r' || rest[code.size()] == '\n'))
            return code == "999" || rest.find("SECTION") != std::string_view::npos;
    return false;
}

// A DWG file opens with its version text "AC10nn".
bool LooksLikeDwg(std::string_view head) {
    return head.size() >= 6 && head.starts_with("AC10") && head[4] >= '0' && head[4] <= '9' &&
           head[5] >= '0' && head[5] <= '9';
}

// The DXF import, with UTF-8 names.
TFormatReadResult ImportDxf(const TFormatReadArgs& a) {
    TDxfInParams p;
    p.DxfFile = a.Source;
    p.DovFile = a.Dest;
    p.UnitFlg = a.Unit;
    p.SPDivCount = a.SpDivCount;
    p.IProgress = a.Progress;
    p.SimplyCapa = a.Tolerance;
    return {DxfImport(p), {}};
}

std::vector<std::string> RasterExtensions() {
    std::vector<std::string> list;
    for (const TKelDibFileformat* f : {&LibBmpInfo(), &LibTiffInfo(), &LibJpegInfo(), &LibPngInfo()})
        for (const std::string& e : f->Exts())
            list.push_back(e);
    return list;
}

} // namespace

void RegisterDxfImportFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Both read in the open command and the conversion dialog, with a
        // progress window of the caller.
        const uint32_t importOptions = foImportUnit | foSpDivCount | foConvertProgress | foConversionDialog;
        TExchangeFormat dwg;
        dwg.Name = "DWG";
        dwg.Extensions = {".dwg"};
        dwg.Description = "AutoCAD DWGファイル";
        dwg.OpenKind = TDwaOpenFileType::mftDwg;
        dwg.OpenGate = FormatSwitches({fsAllowDwg});
        dwg.Options = importOptions;
        dwg.Sniff = LooksLikeDwg;
        // DXF files take the DWG reader too while DWG files are allowed.
        dwg.ConvertGate = FormatSwitches({fsAllowDwg});
        dwg.Read = [](const TFormatReadArgs& a) {
            TDwgInOptions o;
            o.Millimetres = a.Unit == kReadInMillimetres;
            o.UnionFaces = a.MakeTin;
            o.UnionLuTin = a.HeightMode;
            o.SpDivCount = a.SpDivCount;
            o.Progress = a.Progress;
            o.Tolerance = a.Tolerance;
            TFormatReadResult r;
            r.Code = DwgImportFile(a.Source, a.Dest, o, &r.Reason);
            return r;
        };
        RegisterExchangeFormat(std::move(dwg));

        TExchangeFormat dxf;
        dxf.Name = "DXF";
        dxf.Extensions = {".dxf"};
        dxf.Description = "AutoCAD DXFファイル";
        dxf.OpenKind = TDwaOpenFileType::mftDxf;
        dxf.Options = importOptions;
        dxf.Sniff = LooksLikeDxf;
        // The import takes UTF-8 names: every character of the source and
        // the drawing is kept. It takes the unit only: the dialog's face
        // merging is the DWG reader's.
        dxf.Read = ImportDxf;
        dxf.ConvertVia = "DWG";
        dxf.ConvertViaGate = FormatSwitches({fsAllowDwg});
        RegisterExchangeFormat(std::move(dxf));

        TExchangeFormat raster;
        raster.Name = "Raster";
        raster.Extensions = RasterExtensions();
        raster.Description = "ラスタファイル";
        raster.OpenKind = TDwaOpenFileType::mftRst;
        raster.ConvertGate = FormatSwitches({fsRasterIn});
        raster.Options = foConvertPicture | foConversionDialog | foConversionOnly;
        raster.Read = [](const TFormatReadArgs& a) {
            const TKelDibFileformat* f = FindDibFileFormat(a.Source);
            std::string error;
            if (f && !RasterImport(*f, a.Source, a.Dest, a.Title, nullptr, &error))
                throw EKelError(error);
            return TFormatReadResult{f ? kReaderOk : kReaderBadInput, {}};
        };
        RegisterExchangeFormat(std::move(raster));

        TExchangeFormat pdf;
        pdf.Name = "PDF";
        pdf.Extensions = {".pdf"};
        pdf.Description = "PDFファイル";
        pdf.OpenKind = TDwaOpenFileType::mftPdf;
        pdf.Sniff = [](std::string_view head) { return head.starts_with("%PDF-"); };
        // The page's drawing is named by the import (a page suffix); its
        // reader comes with the dialog's user interface.
        pdf.ConvertGate = FormatSwitches({fsPdfIn});
        pdf.OpenGate = FormatSwitches({fsPdfIn});
        pdf.ConvertHelpContext = 8500;
        pdf.HelpContext = 8500;
        pdf.Options = foConvertPicture | foConvertNamesOutput | foConversionDialog;
        RegisterExchangeFormat(std::move(pdf));
    });
}

} // namespace kel
