// libdrafton.so's start as a program linking it finds it: the library ran
// its start list when it was loaded, so every hook of the list is in place
// before the program calls anything; the start entry called again does
// nothing (a hook a program replaced stays its own).
#include "engine/editentry/start/DraftonStart.h"

#include "engine/formats/ExchangeFormats.h"
#include "engine/gisimport/ui/KelSHP02Form.h"
#include "engine/landxml/LandXMLSave.h"
#include "engine/roaddata/SakuMstLink.h"
#include "engine/tools/SettingsDialogs.h"
#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "platform/gdi/DIBSection.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(DraftonStart, TheListRanWhenTheLibraryWasLoaded) {
    EXPECT_TRUE(gdi::HasDIBSectionFactory()) << "the hit tests' image device";
    EXPECT_TRUE(MakeSakuMstAccess()) << "the master choice form's master";
    const TExchangeFormat* landxml = FindFormat(landxml::kLandXMLFormat);
    ASSERT_TRUE(landxml) << "the edit window's LandXML output";
    EXPECT_TRUE(landxml->Write);
    EXPECT_TRUE(ShpPreviewWindow()) << "the shapefile form's preview";
    EXPECT_TRUE(LineStyleDialogService()) << "the height tools' line style dialog";
    EXPECT_TRUE(JLXMLVersionService()) << "the LandXML criteria version";
    EXPECT_TRUE(SectionPreviewServices().Open) << "the section drawings' preview";
}

TEST(DraftonStart, ASecondStartChangesNothing) {
    const TShpPreviewWindow own = ShpPreviewWindow();
    ShpPreviewWindow() = nullptr;
    StartDraftonLibrary();
    EXPECT_FALSE(ShpPreviewWindow());
    ShpPreviewWindow() = own;
}

} // namespace
} // namespace kel
