// The export library is found beside the module holding the engine code
// (here the test program, beside which a stand-in is built), loaded once
// and bound by name; the table's entry is bound on first use.
#include "engine/editwin/EditExchange.h"

#include "engine/drawing/PlotCtl.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(ExportLibraryTest, BoundByNameFromTheOwnFolder) {
    ASSERT_TRUE(LoadExportLibrary());
    EXPECT_EQ(ExportLibraryEntry("noSuchEntry"), nullptr);
    EXPECT_EQ(ExportLibraryEntry(nullptr), nullptr);
    auto calls = reinterpret_cast<int32_t (*)()>(ExportLibraryEntry("fakeCalls"));
    auto lastKinds = reinterpret_cast<int32_t (*)()>(ExportLibraryEntry("fakeLastKinds"));
    auto lastDrawing = reinterpret_cast<void* (*)()>(ExportLibraryEntry("fakeLastDrawing"));
    ASSERT_TRUE(calls && lastKinds && lastDrawing);

    TEditExchangeServices& ex = EditExchangeServices();
    ex.ClearUnusedTable = nullptr;
    TPlotCtl* p = NewPlotCtl();
    const int32_t before = calls();
    // The answer and the arguments are the library's.
    for (int32_t kinds : {15, 7, 0}) {
        EXPECT_EQ(ExchangeClearUnusedTable(p, kinds), kinds & 5) << kinds;
        EXPECT_EQ(lastKinds(), kinds);
        EXPECT_EQ(lastDrawing(), p);
    }
    EXPECT_EQ(calls(), before + 3);
    EXPECT_TRUE(bool(ex.ClearUnusedTable));
    // No drawing: nothing asked.
    EXPECT_EQ(ExchangeClearUnusedTable(nullptr, 15), 0);
    EXPECT_EQ(calls(), before + 3);
    // A filled entry is used as it is.
    ex.ClearUnusedTable = [](TPlotCtl*, int32_t) { return 2; };
    EXPECT_EQ(ExchangeClearUnusedTable(p, 7), 2);
    EXPECT_EQ(calls(), before + 3);
    ex.ClearUnusedTable = nullptr;
    DeletePlotCtl(p);
}

} // namespace
} // namespace kel
