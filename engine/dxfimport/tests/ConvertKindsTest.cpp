// Importable file kinds and the conversion run: filters and their indexes,
// kinds by extension, the kinds offered, output names, and the routing of
// files to fake readers (in the records' reading entries) with the dialog's
// warnings and questions.
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/formats/tests/ReaderStandIns.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/raster/DibFormats.h"
#include "engine/raster/KelDib.h"
#include "engine/render/PlotSwitches.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;
using enum TDwaOpenFileType;

// The kinds of the modules above this one (SXF, survey points, the base
// map's archives) come with those modules' records, which pin their texts;
// here stand-ins of them show the list's rules.
void RegisterStandIns() {
    static const bool done = [] {
        const struct {
            const char* Name;
            std::vector<std::string> Exts;
            const char* Desc;
            TDwaOpenFileType Kind;
        } rows[] = {{"SXF", {".p21", ".sfc"}, "SXFファイル", mftSxf},
                    {"Survey points", {".txt", ".las", ".laz"}, "点ファイル", mftTxt},
                    {"Base map elevation model", {".zip"}, "標高モデル", mftZip}};
        for (const auto& r : rows) {
            TExchangeFormat f;
            f.Name = r.Name;
            f.Extensions = r.Exts;
            f.Description = r.Desc;
            f.OpenKind = r.Kind;
            // The conversion dialog offers SXF with its switch on.
            if (r.Kind == mftSxf)
                f.ConvertGate = FormatSwitches({fsSxf});
            RegisterExchangeFormat(f);
        }
        return true;
    }();
    (void)done;
}

// The list's kinds are the formats' records: DXF, DWG, raster and PDF of
// this module, in the order given.
TEST(FileKinds, FilterOfTheKindsGiven) {
    RegisterStandIns();
    TDwaFileExtList l;
    l.Init("全ての現況図ファイル", {mftDwg, mftDxf, mftSxf});
    EXPECT_EQ(l.GetFilter(), "全ての現況図ファイル(*.dwg;*.dxf;*.p21;*.sfc)|*.dwg;*.dxf;*.p21;*.sfc"
                             "|AutoCAD DWGファイル(*.dwg)|*.dwg|AutoCAD DXFファイル(*.dxf)|*.dxf"
                             "|SXFファイル(*.p21;*.sfc)|*.p21;*.sfc");
    l.Init("", {mftDxf, mftPdf});
    EXPECT_EQ(l.GetFilter(), "AutoCAD DXFファイル(*.dxf)|*.dxf|PDFファイル(*.pdf)|*.pdf");
    l.Init("", {mftRst});
    ASSERT_EQ(l.Count(), 1u);
    EXPECT_EQ(l.Item(0).Ext,
              (std::vector<std::string>{".bmp", ".tif", ".tiff", ".jpg", ".jpeg", ".jpe", ".png"}));
    l.Init("x", {mftUnknown, mftExtAll});
    EXPECT_EQ(l.Count(), 0u);
}

TEST(FileKinds, FilterIndexAndFindExt) {
    RegisterStandIns();
    TDwaFileExtList with, without;
    with.Init("全て", {mftDwg, mftDxf});
    without.Init("", {mftDxf, mftRst});
    EXPECT_EQ(with.FilterIndex(mftDxf), 3);
    EXPECT_EQ(with.FilterIndex(mftDwg), 2);
    EXPECT_EQ(with.FilterIndex(mftExtAll), 1);
    EXPECT_EQ(with.FilterIndex(mftSxf), -1);
    EXPECT_EQ(without.FilterIndex(mftDxf), 1);
    EXPECT_EQ(without.FilterIndex(mftExtAll), -1);
    EXPECT_EQ(without.FilterIndex(mftRst), 2);
    TDwaFileExtList all;
    all.Init("全て", {mftSxf, mftRst, mftTxt, mftZip});
    const std::pair<const char*, TDwaOpenFileType> cases[] = {
        {".SFC", mftSxf}, {".p21", mftSxf},     {".jpe", mftRst}, {".TIFF", mftRst},   {".laz", mftTxt},
        {".zip", mftZip}, {".gif", mftUnknown}, {"", mftUnknown}, {".dxf", mftUnknown}};
    for (const auto& [ext, kind] : cases)
        EXPECT_EQ(all.FindExt(ext), kind) << ext;
}

// The kinds offered are the records with a reader whose gate the switches
// open, by open kind; a record without a reader is not offered.
TEST(FileKinds, KindsOffered) {
    RegisterStandIns();
    RegisterDxfImportFormats();
    auto any = [](const TFormatReadArgs&) { return TFormatReadResult{}; };
    TReaderStandIns s;
    for (const char* name : {"DXF", "DWG", "Raster", "PDF", "SXF"})
        s.Set(name, any);
    // The records of the map and survey modules, with their modules' gates.
    s.Register("DM", mftDm, {".dm"}, FormatSwitches({fsDm}), any);
    s.Register("Shapefile", mftShp, {".shp"}, FormatSwitches({fsProjel}), any);
    s.Register("LandXML", mftXml, {".xml"}, FormatSwitches({fsProjel}), any);
    s.Register("SIMA", mftSim, {".sim"}, FormatSwitches({fsProjel}), any);
    struct TCase {
        TDxfInEnvironment Env;
        bool Bmp, Pdf;
        TDwaOpenFileTypeDynArray Kinds;
    };
    const TCase cases[] = {
        {{}, false, false, {mftDxf}},
        {{true, true, true, false}, true, true, {mftDwg, mftDxf, mftSxf, mftDm, mftRst, mftPdf}},
        {{false, false, false, true}, false, true, {mftDxf, mftShp, mftXml, mftSim, mftPdf}},
        {{false, true, false, false}, true, false, {mftDxf, mftSxf, mftRst}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OfferedKinds(c.Env, c.Bmp, c.Pdf), c.Kinds);
    // An empty reader entry: the kind is not offered.
    s.Set("SXF", nullptr);
    s.Set("LandXML", nullptr);
    EXPECT_EQ(OfferedKinds({false, true, false, true}, false, false),
              (TDwaOpenFileTypeDynArray{mftDxf, mftShp, mftSim}));
    // DXF without its own reader is still offered while it goes through DWG.
    s.Set("DXF", nullptr);
    EXPECT_EQ(OfferedKinds({}, false, false), TDwaOpenFileTypeDynArray{});
    EXPECT_EQ(OfferedKinds({true, false, false, false}, false, false),
              (TDwaOpenFileTypeDynArray{mftDwg, mftDxf}));
}

TEST(FileKinds, OutputNames) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/d/a.dxf", "", "/d/a.dov"},         {"/d/a.dxf", "/e/x", "/e/x.dov"},
        {"/d/a.dxf", "/e/x.txt", "/e/x.dov"}, {"/d/a.dxf", "/e/x.dov", "/e/x.dov"},
        {"/d/a.dxf", "/e/x.Dov", "/e/x.Dov"}, {"/d/図.面.sfc", "", "/d/図.面.dov"},
    };
    for (const auto& [in, out, expected] : cases)
        EXPECT_EQ(FinalOutputName(in, out), expected) << in << " " << out;
    EXPECT_EQ(DefaultOutputName("/d/Site.Dxf"), "/d/Site.dov");
    EXPECT_EQ(CleanFileName("  \"/d/a b.dxf\" "), "/d/a b.dxf");
    for (const char* bad :
         {"/d/a*b.dov", "/d/a?.dov", "/d/a<b>.dov", "/d/a|b.dov", "/d/a\\b.dov", "/d/c:x.dov"})
        EXPECT_TRUE(HasForbiddenChar(bad)) << bad;
    EXPECT_FALSE(HasForbiddenChar("/d:x/a b.dov")); // folders may hold them
}

struct TDir {
    fs::path P = fs::temp_directory_path() / ("kel_convkinds_" + std::to_string(::getpid()));
    TDir() { fs::create_directories(P); }
    ~TDir() {
        std::error_code ec;
        fs::remove_all(P, ec);
    }
    std::string operator/(const std::string& n) const { return (P / n).string(); }
    std::string Touch(const std::string& n) const {
        std::ofstream(P / n) << "x";
        return (P / n).string();
    }
};

struct TRun {
    std::vector<std::string> Calls, Warnings, Questions;
    bool Yes = true;
    bool Succeed = true;
    int32_t FailCode = kReaderBadInput;
    TReaderStandIns Im;
    TDwaFileExtList Kinds;
    TDxfInEnvironment Env;
    TRun() {
        RegisterStandIns();
        RegisterDxfImportFormats();
        auto make = [this](const char* name) {
            return [this, name](const TFormatReadArgs& a) {
                Calls.push_back(std::string(name) + " " + a.Source + " > " + a.Dest);
                TFormatReadResult r{Succeed ? kReaderOk : FailCode, {}};
                if (std::string(name) == "pdf")
                    r.Written = fs::path(a.Dest).replace_extension().string() + "-p2.DOV";
                return r;
            };
        };
        Im.Set("DXF", make("dxf"));
        Im.Set("DWG", make("dwg"));
        Im.Set("SXF", make("sxf"));
        Im.Set("PDF", make("pdf"));
        Im.Set("Raster", [this](const TFormatReadArgs&) -> TFormatReadResult {
            Calls.push_back("rst");
            throw EKelError("BMPファイル読み取りエラー(壊れています)");
        });
    }
    TDxfInConvertResult Run(const std::string& in, const std::string& out) {
        Kinds.Init("全て", OfferedKinds(Env, true, true));
        TFormatReadArgs a;
        a.Source = in;
        a.Dest = out;
        TDxfInConvertUi ui;
        ui.Warn = [this](const std::string& w) { Warnings.push_back(w); };
        ui.AskOverwrite = [this](const std::string& q) {
            Questions.push_back(q);
            return Yes;
        };
        return RunConversion(Kinds, ConversionSwitches(Env, true, true), a, ui);
    }
};

TEST(Conversion, RoutesAndChecks) {
    TDir d;
    const std::string dxf = d.Touch("a.dxf"), txt = d.Touch("n.txt"), sfc = d.Touch("s.SFC");
    {
        TRun r;
        const auto res = r.Run(dxf, "");
        EXPECT_EQ(r.Calls, std::vector<std::string>{"dxf " + dxf + " > " + (d / "a.dov")});
        EXPECT_EQ(res.ConvFlg, 1);
        EXPECT_EQ(res.ConvFileName, d / "a.dov");
    }
    {
        TRun r;
        r.Env.AllowDwg = true; // DXF through the DWG importer
        r.Run(" \"" + dxf + "\" ", "");
        EXPECT_EQ(r.Calls, std::vector<std::string>{"dwg " + dxf + " > " + (d / "a.dov")});
    }
    {
        TRun r;
        EXPECT_EQ(r.Run(d / "missing.dxf", "").ConvFlg, 0);
        EXPECT_EQ(r.Warnings, std::vector<std::string>{"入力ファイルが無効です"});
        r.Warnings.clear();
        r.Run(txt, "");
        EXPECT_EQ(r.Warnings, std::vector<std::string>{"[" + txt + "]はサポートされていない形式です"});
        r.Warnings.clear();
        r.Run(sfc, ""); // SXF not switched on
        EXPECT_EQ(r.Warnings.size(), 1u);
        r.Warnings.clear();
        r.Run(dxf, d / "a?.dov");
        EXPECT_EQ(r.Warnings, std::vector<std::string>{kMsgForbiddenChar});
        EXPECT_TRUE(r.Calls.empty());
    }
    {
        TRun r;
        r.Env.SxfOn = true;
        EXPECT_EQ(r.Run(sfc, "").ConvFlg, 1);
        EXPECT_EQ(r.Calls.size(), 1u);
        EXPECT_EQ(r.Calls[0].substr(0, 4), "sxf ");
    }
}

TEST(Conversion, OverwriteQuestionAndResults) {
    TDir d;
    const std::string dxf = d.Touch("a.dxf"), pdf = d.Touch("b.pdf"), bmp = d.Touch("c.bmp");
    d.Touch("a.dov");
    d.Touch("b.dov");
    TRun r;
    r.Yes = false;
    EXPECT_EQ(r.Run(dxf, "").ConvFlg, 0);
    EXPECT_EQ(r.Questions,
              std::vector<std::string>{"[" + (d / "a.dov") + "]は既に存在します\r\n上書きしますか？"});
    EXPECT_TRUE(r.Calls.empty());
    // PDF: no question here (the page decides the name), the written name returned.
    r.Questions.clear();
    const auto p = r.Run(pdf, "");
    EXPECT_TRUE(r.Questions.empty());
    EXPECT_EQ(p.ConvFlg, 2);
    EXPECT_EQ(p.ConvFileName, d / "b-p2.DOV");
    // A raster importer's error: the warning with its text, nothing converted.
    const auto rst = r.Run(bmp, "");
    EXPECT_EQ(rst.ConvFlg, 0);
    EXPECT_EQ(r.Warnings, std::vector<std::string>{"BMPファイル読み取りエラー(壊れています)"});
    r.Succeed = false;
    r.Yes = true;
    EXPECT_EQ(r.Run(dxf, "").ConvFlg, 0);
}

// A reader that ends before its progress window shows anything (a bad
// name, no memory to reload the drawing) is told by the dialog; the other
// failures the reader's own windows tell.
TEST(Conversion, FailuresTheReaderDidNotTellAreWarned) {
    TDir d;
    const std::string dxf = d.Touch("a.dxf");
    const std::string failed = "\r\n\r\n[" + dxf + "] の読み込みに失敗しました";
    const struct {
        int32_t Code;
        std::string Warning; // empty: none
    } cases[] = {
        {kReaderBadInputName, "入力ファイル名が不正" + failed},
        {kReaderBadOutputName, "出力ファイル名が不正" + failed},
        {kReaderNoMemory, "現況読み込みに必要なメモリが不足しています" + failed},
        {kReaderBadInput, ""},
        {kReaderBadDxf, ""},
        {kReaderCancelled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        TRun r;
        r.Succeed = false;
        r.FailCode = c.Code;
        EXPECT_EQ(r.Run(dxf, d / "out.dov").ConvFlg, 0);
        EXPECT_EQ(r.Calls.size(), 1u);
        EXPECT_EQ(r.Warnings,
                  c.Warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Warning});
    }
}

TEST(Conversion, SystemRasterImporter) {
    TDir d;
    TKelDib img;
    CreateDIB(img, 4, 3, 24);
    LibBmpInfo().MakeWriter()->SaveToFile(d / "p.bmp", img);
    const std::string broken = d.Touch("q.png");
    TDwaFileExtList kinds;
    kinds.Init("", {mftRst});
    const TFormatSwitches on = FormatSwitches({fsRasterIn});
    std::vector<std::string> warnings;
    TDxfInConvertUi ui;
    ui.Warn = [&](const std::string& w) { warnings.push_back(w); };
    TFormatReadArgs a;
    a.Source = d / "p.bmp";
    const auto ok = RunConversion(kinds, on, a, ui);
    EXPECT_EQ(ok.ConvFlg, 2);
    EXPECT_TRUE(fs::exists(d / "p.dov"));
    a.Source = broken;
    EXPECT_EQ(RunConversion(kinds, on, a, ui).ConvFlg, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("PNGファイル読み取りエラー(", 0), 0u) << warnings[0];
    EXPECT_FALSE(fs::exists(d / "q.dov"));
}

// With DWG files allowed a DXF file takes the DWG path, which converts
// solids (the DXF import does not); otherwise the DXF import.
TEST(Conversion, DxfTakesTheDwgPathWhenDwgFilesAreAllowed) {
    brelUseSXF(); // drawings of the second version keep filled areas
    TDir d;
    const std::string in = d / "s.dxf";
    std::ofstream(in) << "0\nSECTION\n2\nENTITIES\n0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n"
                         "12\n1\n22\n3\n32\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n0\n"
                         "0\nENDSEC\n0\nEOF\n";
    TDwaFileExtList kinds;
    kinds.Init("", {mftDxf});
    TDxfInConvertUi ui;
    ui.AskOverwrite = [](const std::string&) { return true; };
    auto figures = [&](uint32_t type) {
        TPlotCtl* plot = NewPlotCtl();
        int n = -1;
        if (LoadDrawingFileChecked(d / "s.dov", plot, nullptr, TBrelReadSkipRec())) {
            n = 0;
            for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
                for (THeader* h = b->lpTop; h; h = h->lpNext)
                    n += h->nType == type;
        }
        DeletePlotCtl(plot);
        return n;
    };
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        TDxfInEnvironment env;
        env.AllowDwg = allow;
        TFormatReadArgs a;
        a.Source = in;
        EXPECT_EQ(RunConversion(kinds, ConversionSwitches(env, false, false), a, ui).ConvFlg, 1);
        EXPECT_EQ(figures(BREL_LINE), 1);
        EXPECT_EQ(figures(BREL_HATCHSOLID), allow ? 1 : 0);
    }
}

} // namespace
} // namespace kel
