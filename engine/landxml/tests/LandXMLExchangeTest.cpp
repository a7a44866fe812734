#include <gtest/gtest.h>

#include "engine/editwin/EditExchange.h"
#include "engine/landxml/LandXMLSave.h"

#include <filesystem>
#include <memory>

using namespace kel;

std::shared_ptr<TLuxFile> TriangleMeshFile();

// The writing side of the LandXML record: the save dialog's row (offered
// with height editing, listed last) and the writer of the page's surface.
TEST(LandXMLExchange, EditWindowEntryWritesTheMeshFile) {
    landxml::InstallLandXMLExchange();
    const TExchangeFormat* f = FindFormat(landxml::kLandXMLFormat);
    ASSERT_TRUE(f && f->Write);
    EXPECT_TRUE(f->Has(foSurface));
    // The upper-case extension checks that the lookup by file name ignores case.
    EXPECT_EQ(FormatOfSaveFile("plan.XML"), f);
    const TSaveRow* row = SaveRowOf(stLandXML);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, "LandXMLファイル (*.xml)");
    EXPECT_EQ(row->Gate, FormatSwitches({fsHeightEdit}));
    auto write = [f](TLuxFile* surface, const std::string& out) {
        TFormatWriteArgs a;
        a.Surface = surface;
        a.ProjectFile = "/p/plan.dov";
        a.OutFile = out;
        return f->Write(a);
    };
    const auto lux = TriangleMeshFile();
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml-exchange";
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/entry.xml";
    // A file left by an earlier run would let the exists check pass even if nothing was written.
    std::filesystem::remove(out);
    EXPECT_TRUE(write(lux.get(), out));
    EXPECT_TRUE(std::filesystem::exists(out));
    // With no surface the writer must report failure through its return value.
    EXPECT_FALSE(write(nullptr, out));
}

#include "engine/controls/MessageDlg.h"
#include "engine/dxfimport/ConvertKinds.h"
#include "engine/landxml/LandXMLImport.h"

#include <fstream>
#include <vector>

TEST(LandXMLExchange, ImportEntriesRouteXmlFiles) {
    landxml::InstallLandXMLImportEntries();
    const TExchangeFormat* f = FindFormat(landxml::kLandXMLFormat);
    ASSERT_TRUE(f && f->Opens() && f->Converts());
    EXPECT_EQ(f->ConvertHelpContext, 8300);
    EXPECT_TRUE(GateOpen(f->ConvertGate, FormatSwitches({fsProjel})));
    EXPECT_FALSE(GateOpen(f->ConvertGate, FormatSwitches({fsDm, fsSxf})));
    EXPECT_TRUE(f->Has(foImportDialog));
    EXPECT_EQ(f->HelpContext, 7400);
    EXPECT_EQ(f->Description, "LandXMLファイル");
    EXPECT_EQ(FormatOfOpenKind(TDwaOpenFileType::mftXml), f);
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "landxml-import-entries";
    // A site.dov from an earlier run would bring up the overwrite question in the first
    // edit-window read, which expects none.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path xml = dir / "site.xml";
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // it is read.
    std::ofstream(xml) << R"(<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2"><Surfaces>
<Surface name="eg" desc="ExistingGround"><Definition surfType="TIN"><Pnts><P id="1">0 0 1</P><P id="2">10 0 2</P>
<P id="3">0 10 3</P></Pnts><Faces><F>1 2 3</F></Faces></Definition></Surface></Surfaces></LandXML>)";
    // A reference to the hook itself, so assigning to it changes what the importer calls; the copy
    // in old is what gets restored.
    auto& dialog = landxml::LandXMLImportDialog();
    const auto old = dialog;
    int shown = 0;
    dialog = [&](landxml::TLandXMLData&, const std::string&, std::string&, int32_t help,
                 landxml::TLandXMLImportChoice&) {
        ++shown;
        EXPECT_TRUE(help == 8300 || help == 7400);
        return true;
    };
    TFormatReadArgs args;
    args.Source = xml.string();
    args.Dest = (dir / "conv.dov").string();
    args.HelpContext = f->ConvertHelpContext;
    const TFormatReadResult r = ReadFormat(*f, args);
    EXPECT_EQ(r.Code, kReaderOk);
    EXPECT_EQ(r.Written, args.Dest);
    EXPECT_TRUE(std::filesystem::exists(dir / "conv.lux"));

    // The edit window: the drawing beside the source.
    TFormatReadArgs read;
    // Dest stays empty here, so the result is named after the source: site.xml gives site.dov in
    // the same folder.
    read.Source = xml.string();
    read.HelpContext = f->HelpContext;
    EXPECT_EQ(ReadFormat(*f, read).Written, (dir / "site.dov").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "site.dov"));
    EXPECT_EQ(shown, 2);

    // Opened again, the drawing beside it exists: overwritten only when the
    // user answers Yes to the question, not asked through a dialog named.
    struct TAnswer final : IMessageDialogs {
        int Result = mrNo;
        std::vector<std::string> Asked;
        TMessageOwner MessageOwner() override { return nullptr; }
        int ShowMessage(const TMessageRequest& m) override {
            Asked.push_back(m.Msg);
            return Result;
        }
    } answer;
    IMessageDialogs* const before = SetMessageDialogs(&answer);
    // Four known bytes replace the drawing, so its size shows whether a later read touched it.
    std::ofstream(dir / "site.dov", std::ios::binary | std::ios::trunc) << "kept";
    EXPECT_EQ(ReadFormat(*f, read).Code, kReaderCancelled);
    ASSERT_EQ(answer.Asked.size(), 1u);
    EXPECT_EQ(answer.Asked[0], OverwriteQuestion((dir / "site.dov").string()));
    // Still 2: the question comes before the import dialog, and answering No ends the read without
    // showing it.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(std::filesystem::file_size(dir / "site.dov"), 4u);
    answer.Result = mrYes;
    EXPECT_EQ(ReadFormat(*f, read).Written, (dir / "site.dov").string());
    EXPECT_EQ(shown, 3);
    EXPECT_GT(std::filesystem::file_size(dir / "site.dov"), 4u);
    // Both hooks refer to locals of this test, answer and shown, so they must not stay installed
    // after it returns.
    SetMessageDialogs(before);
    dialog = old;
}
