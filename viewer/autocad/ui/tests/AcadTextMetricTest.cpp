// Text extents of the DXF document from the toolkit's font metrics.
#include "viewer/autocad/ui/AcadTextMetric.h"
#include "core/base/ScopedSetter.h"

#include "viewer/autocad/AcadDxfDocument.h"

#include "platform/gdi/tests/GuiApp.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

// Adds a fresh text at (10, 20) on each call, checks that its box starts there and is exactly one
// height tall, and returns the box width.
double BoxWidth(TAcadDxfDocument& doc, const std::string& text, double height, double factor = 1.0) {
    const TAcadId id = doc.AddText(doc.ModelSpace(), text, {10, 20, 0}, height);
    if (factor != 1.0)
        doc.Set(id, "ScaleFactor", factor);
    TAcadPoint lo, hi;
    doc.GetBoundingBox(id, lo, hi);
    EXPECT_DOUBLE_EQ(lo.X, 10);
    EXPECT_DOUBLE_EQ(lo.Y, 20);
    EXPECT_DOUBLE_EQ(hi.Y, 20 + height);
    return hi.X - lo.X;
}

TEST(AcadTextMetric, TextBoxesTakeTheFacesWidths) {
    kel::testing::EnsureGuiApp();
    TAcadDxfDocument doc;
    // Without the metrics: half a height per display column.
    EXPECT_DOUBLE_EQ(BoxWidth(doc, "iiii", 4), 8);
    // Four columns at half of height 4 give 8, whatever the letters.
    EXPECT_DOUBLE_EQ(BoxWidth(doc, "WWWW", 4), 8);
    InstallAcadTextMetric();
    // The sizer outlives this document, so it is taken out again when the test ends, even early.
    const TScopeRestore reset([] { SetAcadTextSizer(nullptr); });
    const double narrow = BoxWidth(doc, "iiii", 4), wide = BoxWidth(doc, "WWWW", 4);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 1.5 * narrow);
    // Glyph metrics need not scale exactly with height, hence the 10% tolerance; the width factor
    // below is plain multiplication and is held to 1e-9.
    EXPECT_NEAR(BoxWidth(doc, "WWWW", 8), 2 * wide, 0.1 * wide);
    EXPECT_NEAR(BoxWidth(doc, "WWWW", 4, 0.5), wide / 2, 1e-9);
    EXPECT_GT(BoxWidth(doc, "測量", 4), BoxWidth(doc, "ii", 4));
    EXPECT_DOUBLE_EQ(BoxWidth(doc, "", 4), 0);
}

} // namespace
} // namespace kel
