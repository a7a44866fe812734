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
