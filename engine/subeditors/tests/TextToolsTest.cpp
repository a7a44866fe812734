// The text tools' calculations: the SXF feature's text position moved with
// its text (axes exchanged, placements turned back from the last), the
// figures a text move takes by mode and Shift, and the displacement scaled
// into a specially placed block.
#include "engine/subeditors/TextTools.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kel;

namespace {

class TextToolsLogic : public dovtest::DrawingTestBase {
protected:
    // An SXF text carrying its feature of the kind.
    THeader* SxfText(TFeatureType kind, void* feature) {
        THeader* h = AddFigure(0, BREL_SXFTEXT, nullptr, 0);
        Shape = std::make_unique<TSFigShape>();
        SxfFeatureTypeToName(Shape->FeatureName, kind);
        Shape->lpStruct = feature;
        h->OrgSxfShape = Shape.get();
        return h;
    }
    void TearDown() override {
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                h->OrgSxfShape = nullptr;
                h->SFigLocList = nullptr;
                h->SFigLocCount = 0;
            }
        DrawingTestBase::TearDown();
    }
    std::unique_ptr<TSFigShape> Shape;
};

TEST_F(TextToolsLogic, SxfFeatureTextFollowsWithExchangedAxesAndPlacementsTurnedBack) {
    TText_Struct text{};
    text.text_x = 10, text.text_y = 20;
    THeader* h = SxfText(fnTEXT, &text);
    MoveSxfFeatureText(p_, h, 3, 1);
    EXPECT_DOUBLE_EQ(text.text_x, 11) << "the exchange's axes: the drawing's Y is the feature's X";
    EXPECT_DOUBLE_EQ(text.text_y, 23);
    // One placement turned a quarter turn and scaled 2: the displacement
    // (1, 3) turned by -90 degrees and halved.
    TSFigParam loc{};
    loc.angle = 90, loc.ratio_x = 2, loc.ratio_y = 2;
    int32_t index = RegisterSfigLocParam(p_, loc);
    h->SFigLocList = &index;
    h->SFigLocCount = 1;
    MoveSxfFeatureText(p_, h, 3, 1);
    EXPECT_NEAR(text.text_x, 11 + 1.5, 1e-12);
    EXPECT_NEAR(text.text_y, 23 - 0.5, 1e-12);
}

TEST_F(TextToolsLogic, FeaturesWithATextPartMoveItOthersStay) {
    TLabel_Struct label{};
    label.text.text_x = 1;
    MoveSxfFeatureText(p_, SxfText(fnLABEL, &label), 0, 2);
    EXPECT_DOUBLE_EQ(label.text.text_x, 3);
    TLine_Struct line{};
    line.start_x = 5;
    MoveSxfFeatureText(p_, SxfText(fnLINE, &line), 4, 4);
    EXPECT_EQ(line.start_x, 5) << "a line has no text position";
    // A plain text has no feature to move.
    MoveSxfFeatureText(p_, AddFigure(0, BREL_TEXT, nullptr, 0), 1, 1);
}

TEST_F(TextToolsLogic, TextMoveSetByModeAndShift) {
    THeader* a = AddFigure(0, BREL_TEXT, nullptr, 0);
    THeader* b = AddFigure(0, BREL_TEXT, nullptr, 0);
    THeader* c = AddFigure(0, BREL_LINE, nullptr, 0);
    THeader* d = AddFigure(0, BREL_TEXT, nullptr, 0);
    a->nGroupNo = b->nGroupNo = c->nGroupNo = 7;
    using V = std::vector<THeader*>;
    EXPECT_EQ(TextMoveSet(a, 0, 0), (V{a}));
    EXPECT_EQ(TextMoveSet(a, 1, 0), (V{a, b, c})) << "every figure of the group, texts or not";
    EXPECT_EQ(TextMoveSet(a, 1, kShiftShift), (V{a}));
    EXPECT_EQ(TextMoveSet(d, 1, 0), (V{d})) << "group 0 moves alone";
    EXPECT_TRUE(TextMoveSet(a, 2, 0).empty());
    b->bPlot = false;
    EXPECT_EQ(TextMoveSet(a, 1, 0), (V{a, c})) << "a deleted member stays";
}

TEST(TextBlockDisplacement, ScaledIntoTheBlock) {
    struct Case {
        int32_t spMode, plotMode, spScale, scale;
        double factor;
    } cases[] = {{1, 0, 500, 1000, 0.5}, {1, 1, 2000, 1000, 2}, {0, 1, 0, 500, 2}, {0, 0, 0, 1000, 1}};
    for (const Case& c : cases) {
        TBlock b{};
        b.nSpMode = c.spMode, b.nPlotMode = c.plotMode;
        TBlockSpInfo sp{};
        sp.SpScale = c.spScale, sp.dSpAngle = 0.3;
        b.SpInfo = sp;
        double dX = 3, dY = 4;
        BlockDisplacement(&b, 0.2, c.scale, dX, dY);
        EXPECT_NEAR(std::hypot(dX, dY), 5 * c.factor, 1e-9) << c.spMode << c.plotMode;
    }
}

} // namespace
