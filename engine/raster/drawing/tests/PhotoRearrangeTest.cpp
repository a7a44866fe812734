// The drawing order of the aerial photos and the choice of photos to delete.
#include "engine/raster/drawing/PhotoRearrange.h"
#include "engine/raster/drawing/tests/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace kel {
namespace {

using namespace kel::test;

TEST(TRearrangePhotoLogic, SortedByZOrderThenNumberAndRenumbered) {
    TPhotos p({{2, 5}, {1, 9}, {2, 3}});
    TRearrangePhotoLogic r;
    r.InitForm(p.Headers);
    ASSERT_EQ(r.Lines().size(), 3u);
    EXPECT_EQ(r.Lines()[0].Header, p.Headers[1]);
    EXPECT_EQ(r.Lines()[1].Header, p.Headers[2]);
    EXPECT_EQ(r.Lines()[2].Header, p.Headers[0]);
    EXPECT_EQ(r.Lines()[0].Text, "航空写真1");
    int sel = 0;
    EXPECT_FALSE(r.MoveUp(sel));
    EXPECT_EQ(sel, 0);
    sel = 2;
    EXPECT_FALSE(r.MoveDown(sel));
    EXPECT_TRUE(r.MoveUp(sel));
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(r.Lines()[1].Header, p.Headers[0]);
    EXPECT_EQ(r.Lines()[1].Text, "航空写真3"); // the text moves with its photo
    r.Apply();
    EXPECT_EQ(PhotoZOrder(p.Headers[1]), 1);
    EXPECT_EQ(PhotoZOrder(p.Headers[0]), 2);
    EXPECT_EQ(PhotoZOrder(p.Headers[2]), 3);
}

TEST(TSelPhotoLogic, TicksAndPositionsOfTheInputList) {
    TPhotos p({{3, 1}, {1, 2}, {2, 3}});
    TSelPhotoLogic s;
    s.InitForm(p.Headers);
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Header(0), p.Headers[1]); // Z order 1 first
    EXPECT_EQ(s.Header(1), p.Headers[2]);
    EXPECT_EQ(s.Header(2), p.Headers[0]);
    EXPECT_EQ(s.LineText(0), "航空写真1");
    EXPECT_TRUE(s.OkEnabled());
    EXPECT_EQ(s.Result(), (std::vector<int>{0, 1, 2}));
    s.UnSelectAll();
    EXPECT_FALSE(s.OkEnabled());
    EXPECT_TRUE(s.Result().empty());
    s.SetChecked(0, true); // line 1 is input photo 2
    s.SetChecked(2, true); // line 3 is input photo 1
    EXPECT_EQ(s.Result(), (std::vector<int>{0, 1}));
    s.SelectRev();
    EXPECT_EQ(s.Result(), (std::vector<int>{2}));
    s.SelectAll();
    EXPECT_EQ(s.Result().size(), 3u);
}

} // namespace
} // namespace kel
