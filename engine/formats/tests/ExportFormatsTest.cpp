// The save side of the export library's formats, declared before that
// library loads: the rows the save dialog lists, their gates and order,
// and a declaration that may run after the library filled a writer.
#include "engine/formats/ExportFormats.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

class ExportFormatsFixture : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* n : {kDxfFormat, kDwgFormat, kSxfFormat})
            UnregisterExchangeFormat(n);
    }
    // The offered kinds of these records only (other tests' records aside).
    static std::vector<int32_t> Offered(TFormatSwitches on) {
        std::vector<int32_t> r;
        for (int32_t k : OfferedSaveKinds(on))
            if (const TExchangeFormat* f = FormatOfSaveKind(k); f && f->Has(foExportLibrary))
                r.push_back(k);
        return r;
    }
};

TEST_F(ExportFormatsFixture, SaveRowsAreOfferedBeforeAnyWriter) {
    DeclareExportLibraryFormats();
    const TExchangeFormat* dxf = FindFormat(kDxfFormat);
    const TExchangeFormat* dwg = FindFormat(kDwgFormat);
    const TExchangeFormat* sxf = FindFormat(kSxfFormat);
    ASSERT_TRUE(dxf && dwg && sxf);
    for (const TExchangeFormat* f : {dxf, dwg, sxf}) {
        SCOPED_TRACE(f->Name);
        EXPECT_TRUE(f->Has(foExportLibrary));
        EXPECT_FALSE(f->Write);
        EXPECT_FALSE(f->Read);
    }
    // The writers that draw the paper frame themselves; all three replace
    // their target themselves (no second temporary around theirs).
    EXPECT_TRUE(dxf->Has(foPaperFrame) && dwg->Has(foPaperFrame) && !sxf->Has(foPaperFrame));
    EXPECT_TRUE(sxf->Has(foSavesItself) && dxf->Has(foSavesItself) && dwg->Has(foSavesItself));
    // DXF always; DWG where the host allows it; both SXF forms under the
    // SXF switch; in the list's order.
    EXPECT_EQ(Offered({}), std::vector<int32_t>{stDxf});
    EXPECT_EQ(Offered(FormatSwitches({fsAllowDwg})), (std::vector<int32_t>{stDWG, stDxf}));
    EXPECT_EQ(Offered(FormatSwitches({fsAllowDwg, fsSxf})),
              (std::vector<int32_t>{stDWG, stDxf, stP21, stSfc}));
    EXPECT_EQ(SaveRowOf(stDxf)->Caption, "AutoCAD DXFファイル (*.dxf)");
    EXPECT_EQ(SaveRowOf(stDWG)->Caption, "AutoCAD DWGファイル (*.dwg)");
    EXPECT_EQ(SaveRowOf(stP21)->Caption, "SXFファイル(STEP/AP202) (*.p21)");
    EXPECT_EQ(SaveRowOf(stSfc)->Caption, "SXFファイル (*.sfc)");
    EXPECT_EQ(FormatOfSaveFile("page.SFC"), sxf);
    EXPECT_EQ(FormatOfSaveFile("page.p21"), sxf);
    EXPECT_EQ(FormatOfSaveFile("page.Dwg"), dwg);
}

// The export library may load before the engine declares the formats: it
// declares its own record, and the engine's declaration afterwards leaves
// the writer and the rows as they are.
TEST_F(ExportFormatsFixture, DeclaringAgainKeepsTheWriter) {
    DeclareDxfFormat();
    ASSERT_TRUE(SetFormatWriter(kDxfFormat, [](const TFormatWriteArgs& a) { return a.OutFile == "x"; }));
    DeclareExportLibraryFormats();
    DeclareDxfFormat();
    const TExchangeFormat* dxf = FindFormat(kDxfFormat);
    ASSERT_TRUE(dxf && dxf->Write);
    TFormatWriteArgs a;
    a.OutFile = "x";
    EXPECT_TRUE(dxf->Write(a));
    EXPECT_EQ(dxf->SaveRows.size(), 1u);
    EXPECT_EQ(dxf->Extensions, std::vector<std::string>{".dxf"});
    EXPECT_EQ(FindFormat(kSxfFormat)->SaveRows.size(), 2u);
}

} // namespace
} // namespace kel
