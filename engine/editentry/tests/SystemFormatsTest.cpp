// The exchange formats as the library's start leaves them, with the entries
// the deliverable's start list installs before it: the open dialog's filter (its
// texts, its order, the entries of the import options), the save dialog's
// kinds in their order, and every record reachable from a dialog's list.
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/editentry/EditEntry.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/SaveDialogs.h"
#include "engine/gisimport/ui/start/ShpSimaForms.h"
#include "engine/landxml/LandXMLExport.h"
#include "engine/landxml/LandXMLImport.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/render/PlotSwitches.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace kel {
namespace {

class SystemFormats : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "formats";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        // The LandXML entries and the import forms, in the order of the
        // engine library's start list.
        InstallLandXMLLuxChunks();
        landxml::InstallLandXMLExchange();
        landxml::InstallLandXMLImportEntries();
        InstallShpSimaForms();
        StartEditLibrary();
    }
    void TearDown() override { SetAllowDwgFile(false); }
};

TEST_F(SystemFormats, OpenDialogFilter) {
    struct Case {
        const char* What;
        bool Debug, AllowDwg;
        std::string Filter;
        std::vector<int32_t> Options, SpDiv;
    };
    const std::string all =
        "*.dov;*.dwg;*.dxf;*.p21;*.sfc;*.dm;*.shp;*.xml;*.sim;*.txt;*.xyz;*.csv;*.las;*.laz;*.pts;*.zip";
    const Case cases[] = {
        {"plain",
         false,
         false,
         "すべてのファイル(*.dov;*.dxf;*.p21;*.sfc)|*.dov;*.dxf;*.p21;*.sfc|Kel 図面ファイル(*.dov)|*.dov"
         "|AutoCAD DXFファイル(*.dxf)|*.dxf|SXFファイル(*.p21;*.sfc)|*.p21;*.sfc",
         {1, 3},
         {1, 3, 4}},
        {"debug with DWG",
         true,
         true,
         "すべてのファイル(" + all + ")|" + all +
             "|Kel 図面ファイル(*.dov)|*.dov|AutoCAD DWGファイル(*.dwg)|*.dwg|AutoCAD "
             "DXFファイル(*.dxf)|*.dxf"
             "|SXFファイル(*.p21;*.sfc)|*.p21;*.sfc|DMファイル(*.dm)|*.dm|シェープファイル(*.shp)|*.shp"
             "|LandXMLファイル(*.xml)|*.xml|SIMAフォーマットファイル(*.sim)|*.sim"
             "|テキストファイル(*.txt;*.xyz;*.csv;*.las;*.laz;*.pts)|*.txt;*.xyz;*.csv;*.las;*.laz;*.pts"
             "|基盤地図情報(数値標高モデル)(*.zip)|*.zip",
         {1, 3, 4},
         {1, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetAllowDwgFile(c.AllowDwg);
        const TOpenDialogFilter f = OpenDialogFilter(c.Debug);
        EXPECT_EQ(f.Filter, c.Filter);
        EXPECT_EQ(f.OptionIndexes, c.Options);
        EXPECT_EQ(f.SpDivIndexes, c.SpDiv);
    }
}

TEST_F(SystemFormats, SaveKindsInOrder) {
    auto listed = [](TDwaSelectTypes t) {
        std::string s;
        for (TDwaSelectType k : ListedSaveFileTypes(t))
            s += SaveFileTypeOf(k).Ext;
        return s;
    };
    brelSetSxfFlg(false);
    // Enhanced metafiles only with a writer of them: none in this build.
    EXPECT_EQ(listed(EnumSaveFileTypes(false, false)), ".dxf.wmf");
    EditExchangeServices().EmfOut = [](TPlotCtl*, const std::vector<TPlotCtl*>&, const std::string&,
                                       const TBrelOutInfo&) { return true; };
    EXPECT_EQ(listed(EnumSaveFileTypes(false, false)), ".dxf.wmf.emf");
    EXPECT_EQ(listed(EnumSaveFileTypes(false, true)), ".dov.dxf.wmf.emf.xml");
    brelSetSxfFlg(true);
    SetAllowDwgFile(true);
    EXPECT_EQ(listed(EnumSaveFileTypes(true, true)), ".dov.dwg.dxf.p21.sfc.wmf.emf.dov.dov.dov.xml");
    EXPECT_EQ(EnumSaveFileTypes(true, true).count(), 11u);
    EXPECT_EQ(SaveDialogFilter({stLandXML, stSfc}),
              "LandXMLファイル (*.xml)|*.xml|SXFファイル (*.sfc)|*.sfc");
    EditExchangeServices().EmfOut = nullptr;
}

// Every record is offered by a dialog: the window's open dialog, the
// conversion dialog (its stored kind) or the save dialog; no extension
// belongs to two records, so the look-up by extension finds each.
TEST_F(SystemFormats, EveryRecordReachableFromADialog) {
    TFormatSwitches on;
    on.set();
    const std::vector<const TExchangeFormat*> open = OpenFormats(on);
    const std::vector<int32_t> saved = OfferedSaveKinds(on);
    std::map<std::string, std::string> owner;
    std::vector<std::string> names;
    for (const TExchangeFormat* f : ExchangeFormats()) {
        names.push_back(f->Name);
        const bool inOpen = std::find(open.begin(), open.end(), f) != open.end();
        TDwaFileExtList conversion;
        conversion.Init("", {f->OpenKind});
        const bool inConversion = conversion.FilterIndex(f->OpenKind) == 1;
        bool inSave = false;
        for (const TSaveRow& row : f->SaveRows)
            inSave = inSave || std::find(saved.begin(), saved.end(), row.Kind) != saved.end();
        EXPECT_TRUE(inOpen || inConversion || inSave) << f->Name;
        for (const std::string& e : f->Extensions) {
            EXPECT_TRUE(owner.emplace(e, f->Name).second) << e << " of " << f->Name << " and " << owner[e];
            EXPECT_EQ(FormatOfFile("a" + e), f) << e;
        }
    }
    EXPECT_EQ(names.size(), 14u) << ::testing::PrintToString(names);
}

// Content sniffing where the first bytes tell the format, as a program that
// opens any file by its record asks for it.
TEST_F(SystemFormats, FirstBytesTellTheFormat) {
    const struct {
        std::string Head;
        const char* Format; // null: none
    } cases[] = {
        {"Kel_Dov_FILE\x01", "Kel"},
        {"  0\r\nSECTION\r\n  2\r\nHEADER\r\n", "DXF"},
        {"999\nwritten by hand\n0\nSECTION\n", "DXF"},
        {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "DXF"},
        {"AC1032\0\0\0", "DWG"},
        {"%PDF-1.7\n", "PDF"},
        {"ISO-10303-21;\nHEADER;\n", "SXF"},
        {"<?xml version=\"1.0\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">", "LandXML"},
        {std::string("\0\0\x27\x0A\0\0", 6), "Shapefile"},
        {"PK\x03\x04\x14\0", "Base map elevation model"},
        {"LASF\0\0", "Survey points"},
        {"0\nEOF\n", nullptr},
        {"X,Y,Z\n1,2,3\n", nullptr},
        {"AC10", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Head);
        const TExchangeFormat* f = SniffFormat(c.Head);
        EXPECT_EQ(f ? f->Name : std::string("none"), c.Format ? c.Format : "none");
    }
    // A file named for no format is found by its content.
    const std::string misnamed =
        (std::filesystem::temp_directory_path() / ("system-formats-" + std::to_string(::getpid()) + ".bin"))
            .string();
    {
        std::ofstream out(misnamed, std::ios::binary);
        out << "  0\nSECTION\n  0\nENDSEC\n  0\nEOF\n";
    }
    EXPECT_EQ(&RequireReader(misnamed), FindFormat("DXF"));
    std::filesystem::remove(misnamed);
}

} // namespace
} // namespace kel
