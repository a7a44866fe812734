// Any file opened as the programs open it, through the exchange-format
// records (engine/formats ExchangeFormats.h): the record by the file's
// extension, else by its first bytes; the own drawing format loads as it
// is, another format goes through its record's reader into a drawing. The
// drawing is then saved through every save row of every writer the records
// offer, and what a writer wrote is opened again through its own record
// where that has a reader. A format registered later is fuzzed here
// without a target of its own. Readers that ask their own dialog (the map
// and survey forms) are left to their own targets.
//
// The input: its first byte chooses the file's extension (0: none, so
// that the content decides; k: the k-th extension of the readers' records
// in registration order), the rest are the file's bytes.
#include "engine/dov/DovFile.h"
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/editwin/EditExchange.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/formats/ExportFormats.h"
#include "engine/landxml/LandXMLSave.h"
#include "engine/render/PlotSwitches.h"
#include "engine/sxf/P21File.h"
#include "engine/sxf/SfcFile.h"
#include "engine/sxfimport/SxfIn.h"
#include "export/dwg/DwgExport.h"
#include "export/dxf/DxfExport.h"
#include "export/sxf/SxfExport.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SxfSeedDocument.h"
#include "platform/sys/KelError.h"

#include <filesystem>

namespace {

using namespace kel;
namespace fs = std::filesystem;

// What the programs register when they start: the edit window's formats,
// the readers of DXF, DWG and SXF, LandXML's writer, and the export
// library's writers filled in.
void RegisterAsTheProgramsDo() {
    static const bool done = [] {
        brelUseSXF();
        RegisterEditWindowFormats();
        RegisterDxfImportFormats();
        RegisterSxfImportFormat();
        landxml::InstallLandXMLExchange();
        SetFormatWriter(kDxfFormat, DxfFormatWriter());
        SetFormatWriter(kDwgFormat, DwgFormatWriter());
        SetFormatWriter(kSxfFormat, SxfFormatWriter());
        SetDxfInFigureLimit(200000);
        return true;
    }();
    (void)done;
}

bool Fuzzed(const TExchangeFormat& f) {
    return f.Opens() && !f.Has(foImportDialog);
}

// The extensions the first byte chooses from.
std::vector<std::string> ReaderExtensions() {
    std::vector<std::string> exts;
    for (const TExchangeFormat* f : ExchangeFormats())
        if (Fuzzed(*f))
            exts.insert(exts.end(), f->Extensions.begin(), f->Extensions.end());
    return exts;
}

// The file opened as the window opens it (a file known by its content read
// under its format's extension); the drawing file to load, empty when none
// was made.
std::string Open(const std::string& file, const std::string& dov, bool mustRead) {
    const TExchangeFormat* f = FormatToOpen(file);
    if (!f || !Fuzzed(*f))
        return {};
    if (f->Has(foDrawingFile))
        return file;
    std::error_code ec;
    fs::remove(dov, ec);
    TFormatReadArgs a;
    a.Dest = dov;
    a.SpDivCount = 10;
    a.HelpContext = f->HelpContext;
    TFormatReadResult r;
    try {
        const TReadableFile readable(*f, file);
        a.Source = readable.Path();
        r = ReadFormat(*f, a);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(!mustRead);
        return {};
    }
    // As the window does: a reader that tells its own outcome is judged by
    // its drawing.
    if (f->Has(foTellsOutcome))
        r.Code = kReaderOk;
    KEL_FUZZ_CHECK(!mustRead || r.Code == 0);
    if (r.Code != 0) {
        KEL_FUZZ_CHECK(!fs::exists(dov)); // a refused file leaves no drawing
        return {};
    }
    return fs::exists(dov) ? dov : std::string();
}

// The drawing loaded; null when the file does not load (only a file that
// was not made by our own reader may be refused).
TPlotCtl* Load(const std::string& dov, bool ours) {
    TPlotCtl* plot = NewPlotCtl();
    bool loaded = false;
    try {
        loaded = LoadDrawingFileChecked(dov, plot, nullptr, TBrelReadSkipRec());
    } catch (const EKelError&) {
        loaded = false; // a damaged drawing file: the loader's error
    }
    if (!loaded) {
        KEL_FUZZ_CHECK(!ours);
        DeletePlotCtl(plot);
        return nullptr;
    }
    return plot;
}

void SaveThroughEveryWriter(TPlotCtl* plot, const std::string& dir, const std::string& source) {
    TDxfOption options;
    TBrelOutInfo info{};
    info.ZoomValue = 1;
    info.PixWidth = info.PixHeight = 64;
    for (const TExchangeFormat* w : FormatWriters())
        for (const TSaveRow& row : w->SaveRows) {
            const std::string out = dir + "/saved-" + std::to_string(row.Kind) + row.Ext;
            std::error_code ec;
            fs::remove(out, ec);
            TFormatWriteArgs a;
            a.Drawings = {plot};
            a.ProjectFile = source;
            a.OutFile = out;
            a.Options = &options;
            a.OutInfo = &info;
            a.SaveKind = row.Kind;
            bool written = false;
            try {
                written = w->Write(a);
            } catch (const EKelError&) {
                written = false;
            }
            if (!written || !fs::exists(out))
                continue;
            // What our writer wrote opens again through its record.
            // What our writer wrote opens again through its record, by its
            // name and, under no extension, by its content alike (our DXF
            // always).
            const TExchangeFormat* back = FormatOfFile(out);
            if (back && Fuzzed(*back)) {
                const bool dxf = back->Name == "DXF";
                const std::string named = Open(out, dir + "/again.dov", dxf);
                KEL_FUZZ_CHECK(!dxf || !named.empty());
                if (!named.empty() && named != out)
                    if (TPlotCtl* again = Load(named, true))
                        DeletePlotCtl(again);
                if (back->Sniff && !back->Has(foDrawingFile)) {
                    const std::string unnamed = dir + "/saved-by-content";
                    fs::copy_file(out, unnamed, fs::copy_options::overwrite_existing, ec);
                    KEL_FUZZ_CHECK(FormatToOpen(unnamed) == back);
                    const std::string byContent = Open(unnamed, dir + "/again-by-content.dov", dxf);
                    KEL_FUZZ_CHECK(byContent.empty() == named.empty());
                    fs::remove(unnamed, ec);
                    fs::remove(dir + "/again-by-content.dov", ec);
                }
            }
            fs::remove(out, ec);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegisterAsTheProgramsDo();
    if (size == 0)
        return 0;
    static const std::vector<std::string> exts = ReaderExtensions();
    const size_t choice = data[0] % (exts.size() + 1);
    const std::string dir = fuzz::ScratchFolder();
    const std::string file = dir + "/in" + (choice == 0 ? std::string(".bin") : exts[choice - 1]);
    fuzz::WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string dov = Open(file, dir + "/in-read.dov", false);
    if (!dov.empty()) {
        const bool ours = dov != file; // our reader wrote it
        if (TPlotCtl* plot = Load(dov, ours)) {
            SaveThroughEveryWriter(plot, dir, file);
            DeletePlotCtl(plot);
        }
    }
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(dir + "/in-read.dov", ec);
    return 0;
}

namespace kel::fuzz {

// A small DXF drawing and what our writers make of it (the drawing file,
// DXF and whatever else writes it), and the SXF library's SFC and P21 of
// its seed document; each under its own extension and unnamed.
void Seeds(std::vector<std::string>& out) {
    RegisterAsTheProgramsDo();
    const std::vector<std::string> exts = ReaderExtensions();
    auto select = [&](const std::string& ext) {
        for (size_t i = 0; i < exts.size(); ++i)
            if (exts[i] == ext)
                return char(i + 1);
        return char(0);
    };
    const std::string dxf =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nRoad\n62\n3\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nRoad\n10\n1\n20\n2\n11\n30\n21\n4\n0\nCIRCLE\n8\n0\n10\n5\n20\n"
        "5\n"
        "40\n2\n0\nTEXT\n8\nRoad\n10\n0\n20\n0\n40\n2.5\n1\nRoad "
        "1\n0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n"
        "10\n10\n20\n0\n10\n10\n20\n10\n0\nENDSEC\n0\nEOF\n";
    out.push_back(select(".dxf") + dxf);
    out.push_back(std::string(1, '\0') + dxf);
    {
        TSfcDocument doc;
        FillSxfSeedDocument(doc, "seed");
        out.push_back(select(".sfc") + WriteSfc(doc));
        const std::string p21 = WriteP21(doc);
        out.push_back(select(".p21") + p21);
        out.push_back(std::string(1, '\0') + p21);
    }
    const std::string dir = ScratchFolder() + "/seeds";
    fs::create_directories(dir);
    const std::string in = dir + "/seed.dxf", dov = dir + "/seed.dov";
    WriteWholeFile(in, dxf);
    TDxfInParams p;
    p.DxfFile = in;
    p.DovFile = dov;
    p.SPDivCount = 10;
    if (DxfImport(p) != kDxfInOk)
        return;
    std::string bytes;
    if (ReadWholeFile(dov, bytes)) {
        out.push_back(select(".dov") + bytes);
        out.push_back(std::string(1, '\0') + bytes);
    }
    TPlotCtl* plot = NewPlotCtl();
    if (LoadDrawingFileChecked(dov, plot, nullptr, TBrelReadSkipRec())) {
        TDxfOption options;
        for (const TExchangeFormat* w : FormatWriters())
            for (const TSaveRow& row : w->SaveRows) {
                if (w->Has(foOutInfo) || w->Has(foSurface) || w->Name == "DWG")
                    continue;
                const std::string file = dir + "/seed-" + std::to_string(row.Kind) + row.Ext;
                TFormatWriteArgs a;
                a.Drawings = {plot};
                a.ProjectFile = dov;
                a.OutFile = file;
                a.Options = &options;
                a.SaveKind = row.Kind;
                if (w->Write(a) && ReadWholeFile(file, bytes) && row.Ext != ".dov") {
                    out.push_back(select(row.Ext) + bytes);
                    out.push_back(std::string(1, '\0') + bytes);
                }
            }
    }
    DeletePlotCtl(plot);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace kel::fuzz
