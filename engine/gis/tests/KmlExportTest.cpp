// Lines to a KMZ: the document's placemarks and coordinates, the archive
// read back, and the opener called with it.
#include "engine/gis/KmlExport.h"

#include "engine/gis/ZipFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kel;

TEST(KmlExport, PlacemarksPerListWithLongitudeFirst) {
    // The origin of zone 9 (36 N, 139 50 E) and 1 km east of it, JGD2011.
    const TXYBLLists lists = {{{0, 0, 0}, {0, 1000, 0}}, {{0, 0, 0}}};
    const std::string k = KmlLinesText(2, 9, lists);
    EXPECT_NE(k.find("<name>KmlTest</name>"), std::string::npos);
    EXPECT_NE(k.find("<name>LineBase1</name>"), std::string::npos);
    EXPECT_NE(k.find("<name>LineBase2</name>"), std::string::npos);
    EXPECT_EQ(k.find("LineBase3"), std::string::npos);
    EXPECT_NE(k.find("<altitudeMode>clampToGround</altitudeMode>"), std::string::npos);
    EXPECT_NE(k.find("139.83333333,36.00000000\r\n"), std::string::npos);
    // 1 km east at 36 N is about 0.01110 degrees of longitude.
    const auto at = k.find("139.8444");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(k.compare(at + 12, 9, ",35.99999"), 0);
}

TEST(KmlExport, ArchiveHoldsTheDocumentAndIsHandedToTheOpener) {
    std::string opened;
    const TOpenDocumentProc old = SetOpenDocumentProc([&](const std::string& f) { opened = f; });
    const TXYBLLists lists = {{{0, 0, 0}, {100, 100, 0}}};
    ASSERT_TRUE(ExportKmlLines(2, 9, lists));
    SetOpenDocumentProc(old);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(std::filesystem::path(opened).extension(), ".KMZ");
    TZipFile zip;
    zip.Open(opened, zmRead);
    ASSERT_EQ(zip.FileCount(), 1);
    EXPECT_EQ(std::filesystem::path(zip.FileName(0)).extension(), ".KML");
    EXPECT_EQ(zip.Read(0), KmlLinesText(2, 9, lists));
    zip.Close();
    // Other programs read the archive as well.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + opened + "' >/dev/null 2>&1").c_str()), 0);
    }
    std::filesystem::remove(opened);
}

TEST(KmlExport, AFailingOpenerDoesNotFailTheExport) {
    const TOpenDocumentProc old =
        SetOpenDocumentProc([](const std::string&) { throw std::runtime_error("no desktop"); });
    EXPECT_TRUE(ExportKmlLines(2, 9, {{{0, 0, 0}, {1, 1, 0}}}));
    SetOpenDocumentProc(old);
}
