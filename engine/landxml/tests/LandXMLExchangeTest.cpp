#include <gtest/gtest.h>

#include "engine/editwin/EditExchange.h"
#include "engine/landxml/LandXMLSave.h"

#include <filesystem>
#include <memory>

using namespace kel;

std::shared_ptr<TLuxFile> TriangleMeshFile();

TEST(LandXMLExchange, EditWindowEntryWritesTheMeshFile) {
    landxml::InstallLandXMLExchange();
    ASSERT_TRUE(EditExchangeServices().LandXmlOut);
    const auto lux = TriangleMeshFile();
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/landxml-exchange";
    std::filesystem::create_directories(dir);
    const std::string out = dir + "/entry.xml";
    std::filesystem::remove(out);
    EXPECT_TRUE(EditExchangeServices().LandXmlOut(lux.get(), "/p/plan.dov", out));
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_FALSE(EditExchangeServices().LandXmlOut(nullptr, "/p/plan.dov", out));
}

#include "engine/dxfimport/ConvertKinds.h"
#include "engine/landxml/LandXMLImport.h"

#include <fstream>

TEST(LandXMLExchange, ImportEntriesRouteXmlFiles) {
    landxml::InstallLandXMLImportEntries();
    ASSERT_TRUE(bool(SystemDxfInImporters().Xml));
    ASSERT_TRUE(bool(EditExchangeServices().ImportDialog));
    const std::filesystem::path dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "landxml-import-entries";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path xml = dir / "site.xml";
    std::ofstream(xml) << R"(<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2"><Surfaces>
<Surface name="eg" desc="ExistingGround"><Definition surfType="TIN"><Pnts><P id="1">0 0 1</P><P id="2">10 0 2</P>
<P id="3">0 10 3</P></Pnts><Faces><F>1 2 3</F></Faces></Definition></Surface></Surfaces></LandXML>)";
    auto& dialog = landxml::LandXMLImportDialog();
    const auto old = dialog;
    int shown = 0;
    dialog = [&](landxml::TLandXMLData&, const std::string&, std::string&, int32_t help,
                 landxml::TLandXMLImportChoice&) {
        ++shown;
        EXPECT_TRUE(help == 8300 || help == 7400);
        return true;
    };
    TDxfInCallArgs args;
    args.Input = xml.string();
    args.Output = (dir / "conv.dov").string();
    std::string written;
    EXPECT_TRUE(SystemDxfInImporters().Xml(args, written));
    EXPECT_EQ(written, args.Output);
    EXPECT_TRUE(std::filesystem::exists(dir / "conv.lux"));

    // The edit window: the drawing beside the source; other kinds are not
    // taken.
    EXPECT_EQ(EditExchangeServices().ImportDialog(".XML", xml.string(), 7400), (dir / "site.dov").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "site.dov"));
    EXPECT_EQ(EditExchangeServices().ImportDialog(".dm", (dir / "a.dm").string(), 7200), "");
    EXPECT_EQ(shown, 2);
    dialog = old;
}
